// Tesselor's main block: the units start in order, the application and its
// three windows are made, the message loop runs until the main window
// closes, and the units finish in reverse order.
#include <cstdio>

#include "app/About.h"
#include "app/AppUnits.h"
#include "app/Main.h"
#include "app/RawInfo.h"
#include "platform/display/x11/X11Display.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/SysUtils.h"

int main(int argc, char** argv) {
  rtl::SetCommandLine(argc, argv);
  // The program's windows are X windows; without a display it says how to get one.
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
  gui::Application->Run();
  units.Finalize();
  return 0;
}
