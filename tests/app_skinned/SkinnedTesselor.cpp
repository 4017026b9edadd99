// Tesselor with its windows skinned, for the tests that look at it under
// Xvfb: the program's own main block, with a skin manager on the default
// skin and a form provider per window made before the message loop runs.
// The shipped program stays as it is.
#include <cstdio>
#include <cstdlib>

#include "app/About.h"
#include "app/AppUnits.h"
#include "app/Main.h"
#include "app/RawInfo.h"
#include "platform/display/x11/X11Display.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "tests/app/SkinnedWindowsFixture.h"

int main(int argc, char** argv) {
  rtl::SetCommandLine(argc, argv);
  try {
    win::display::UseX11Display();
  } catch (const win::display::EDisplayUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rtl::TUnitRunner units(app::ProgramUnits());
  units.Initialize();
  gui::Application->Initialize();
  gui::Application->CreateForm(app::Form1);
  gui::Application->CreateForm(app::Form2);
  gui::Application->CreateForm(app::FrmRawInfo);
  {
    apptest::TSkinnedWindows skinned;
    // With TESSELOR_SKIN_BY_HOOK set, no window gets a provider made here:
    // the skin manager's hook gives each one its own.
    skinned.Apply(TESSELOR_SOURCE_DIR "/skin/skins/", std::getenv("TESSELOR_SKIN_BY_HOOK") == nullptr);
    gui::Application->Run();
  }
  units.Finalize();
  return 0;
}
