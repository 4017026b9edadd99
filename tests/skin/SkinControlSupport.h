// What the tests of skinned controls share: a small skin written for them
// (sections by transparency, gradient and contours), a panel that keeps
// skin state and passes its messages through the common handlers, and a
// form to put controls on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/FileUtils.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinStatePanel.h"
#include "tests/skin/SkinTestSupport.h"

namespace skintest {

// Colours of the sections, as RGB values.
constexpr uint32_t SolidColor = 0x0000FF;  // red
constexpr uint32_t HalfColor = 0xFFFFFF;
constexpr uint32_t QuarterColor = 0x00FF00;

inline const char* TestSkinDescription() {
  return "[GLOBALINFO]\nVERSION=7.31\nCOLOR=8421504\nFONTCOLOR=0\n"
         "[SOLID]\nSTATES=2\nCOLOR=255\nFONTCOLOR=65280\nHOTCOLOR=16711680\nHOTFONTCOLOR=16711935\n"
         "TCLEFT=255\nTCTOP=-1\nTCRIGHT=-1\nTCBOTTOM=16711680\n"
         "[HALF]\nCOLOR=16777215\nTRANSPARENCY=50\n"
         "[QUARTER]\nCOLOR=65280\nTRANSPARENCY=25\n"
         "[THREEQUARTER]\nCOLOR=65280\nTRANSPARENCY=75\n"
         "[CLEAR]\nCOLOR=0\nTRANSPARENCY=100\n"
         "[GRAD]\nCOLOR=8421504\nGRADIENTPERCENT=100\nGRADIENTDATA=16777215;0;100;0;0\n";
}

// The test skin loaded from a scratch folder by a manager of its own
// (the default manager when it is the first one).
class TTestSkin {
 public:
  TTestSkin() {
    rtl::ForceDirectories(Folder / "Test");
    testsupport::WriteFileBytes(Folder / "Test/Options.dat", TestSkinDescription());
    Manager = LoadSkin(Folder.Path(), "Test");
  }
  skin::TsSkinManager* operator->() const { return Manager.get(); }
  skin::TsSkinManager* get() const { return Manager.get(); }

  testsupport::ScratchFolder Folder;
  TManagerPtr Manager;
};

// The default skin copied into Folder (as "Default"); Keys adds lines
// ("NAME=value", several joined by new lines) at the top of the section
// each names.
inline void CopyDefaultSkin(const testsupport::ScratchFolder& Folder,
                            const std::vector<std::pair<std::string, std::string>>& Keys = {}) {
  const std::string to = Folder / "Default/";
  rtl::ForceDirectories(to);
  testsupport::RunTool("cp", "coreutils", "-r " + SkinsFolder() + "Default/. " + to);
  if (Keys.empty()) return;
  std::string options = testsupport::ReadFileBytes(to + "Options.dat");
  for (const auto& [section, lines] : Keys) {
    const std::string head = "[" + section + "]";
    options.insert(options.find(head) + head.size(), "\n" + lines);
  }
  testsupport::WriteFileBytes(to + "Options.dat", options);
}

// A panel with skin state: skin commands and common messages go through
// the common handlers first. Records every skin command it hears.
class TSkinnedPanel : public TSkinStatePanel {
  RTL_DECLARE_CLASS(TSkinnedPanel, TSkinStatePanel)
 public:
  using TSkinStatePanel::TSkinStatePanel;
  std::vector<uint16_t> Commands;
  // Published as "SkinData" (registered by the test program).
  skin::TsCommonData* GetSkinData() const { return SkinData; }

 protected:
  void Heard(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage) Commands.push_back(skin::SkinCommandOf(Message.WParam));
  }
};

// Serves the queued messages (paints included).
inline void Pump() {
  win::MSG m;
  while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
}

// A window's rectangle on the screen.
inline win::RECT WindowRect(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r;
}

// Whether the window has a region holding the point (window coordinates).
inline bool RegionHas(win::HWND Wnd, int X, int Y) {
  win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
  const bool has = win::GetWindowRgn(Wnd, r) != win::ERROR && win::PtInRegion(r, X, Y);
  win::DeleteObject(r);
  return has;
}

// The left button pressed at From on the headless display, held Hold ms,
// moved by (Dx, Dy), held again and released there; then the queue served.
inline void InjectDrag(win::POINT From, int Dx, int Dy, uint32_t Hold) {
  auto& display = win::display::Headless();
  display.InjectMouseDown(From.x, From.y);
  display.InjectAfter(Hold);
  display.InjectMouseMove(From.x + Dx, From.y + Dy);
  display.InjectAfter(Hold);
  display.InjectMouseUp(From.x + Dx, From.y + Dy);
  display.InjectAfter(0);
  Pump();
}

// A shown form for the controls of a test, freed with the test.
class TTestForm {
 public:
  TTestForm() {
    Form = rtl::Create<gui::TForm>(gui::Application);
    Form->SetBounds(50, 50, 320, 240);
  }
  ~TTestForm() { Form->Free(); }
  TTestForm(const TTestForm&) = delete;
  TTestForm& operator=(const TTestForm&) = delete;

  template <class T>
  T* Add(gui::TWinControl* Parent, const std::string& Section, rtl::Integer Left, rtl::Integer Top,
         rtl::Integer Width = 60, rtl::Integer Height = 40) {
    T* control = rtl::Create<T>(Form);
    control->SetParent(Parent ? Parent : Form);
    control->SetBounds(Left, Top, Width, Height);
    if constexpr (requires { control->SkinData; })
      if (!Section.empty()) control->SkinData->SetSkinSection(Section);
    control->HandleNeeded();
    return control;
  }

  gui::TForm* Form;
};

}  // namespace skintest
