// A form with the extended controls on the X11 display: XP buttons (default,
// normal, disabled), XP progress bars at several positions, title panels
// (solid and gradient titles, one collapsed) and a status bar in simple
// mode. Once everything is shown and painted it writes, one per line,
//
//   AT <name> <x> <y>      screen points the test looks at in a screenshot
//   READY
//
// and then runs until it is closed (or for ten minutes at most).
#include <cstdio>
#include <string>

#include "controls/ControlsUnits.h"
#include "controls/JvStatusBar.h"
#include "controls/JvXPButtons.h"
#include "controls/JvXPProgressBar.h"
#include "controls/xpPanel.h"
#include "platform/display/x11/X11Display.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

namespace {

using namespace controls;

void At(const char* name, gui::TControl* c, int x, int y) {
  const gui::TPoint p = c->ClientToScreen({x, y});
  std::printf("AT %s %d %d\n", name, int(p.x), int(p.y));
}

// The point (x, y) of a windowed control's window, its non-client area
// included.
void AtWindow(const char* name, gui::TWinControl* c, int x, int y) {
  win::RECT r;
  win::GetWindowRect(c->Handle(), &r);
  std::printf("AT %s %d %d\n", name, int(r.left + x), int(r.top + y));
}

TxpPanel* Panel(gui::TForm* form, const char* title, gui::TRect bounds) {
  auto* p = rtl::Create<TxpPanel>(form);
  p->SetBoundsRect(bounds);
  p->SetTitle(title);
  p->SetTitleHeight(15);
  p->TitleFont()->SetHeight(-11);
  p->SetTitleTextShadow(false);
  p->SetBorderColor(gui::clWhite);
  p->SetFillDirection(fdRightToLeft);
  p->SetParent(form);
  return p;
}

TJvXPButton* Button(TxpPanel* panel, const char* caption, int x, int y) {
  auto* b = rtl::Create<TJvXPButton>(panel->Owner());
  b->SetBounds(x, y, 73, 21);
  b->SetCaption(caption);
  b->SetParent(panel);
  return b;
}

}  // namespace

int main() {
  try {
    win::display::UseX11Display();
  } catch (const win::display::EDisplayUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  rtl::TUnitRunner rtlUnits(rtl::RtlUnits());
  rtl::TUnitRunner frameworkUnits(gui::FrameworkUnits());
  rtl::TUnitRunner controlUnits(controls::ControlsUnitList());
  rtlUnits.Initialize();
  frameworkUnits.Initialize();
  controlUnits.Initialize();
  gui::Application->Initialize();

  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetCaption("Extended controls");
  form->SetBounds(40, 40, 560, 330);
  form->SetColor(gui::clBtnFace);

  TxpPanel* buttons = Panel(form, "Buttons", gui::Rect(10, 10, 270, 120));
  buttons->SetTitleGradient(false);
  buttons->SetTitleColor(0x00F0BDAA);
  buttons->TitleFont()->SetColor(gui::clNavy);
  TJvXPButton* split = Button(buttons, "Split", 8, 10);
  split->SetDefault(true);
  TJvXPButton* view = Button(buttons, "View", 90, 10);
  view->SetEnabled(false);
  Button(buttons, "Stop", 8, 45);
  Button(buttons, "About", 90, 45);

  TxpPanel* levels = Panel(form, "Zoom levels", gui::Rect(280, 10, 540, 120));
  levels->SetTitleButtons({tbClose, tbMinimize});
  TJvXPProgressBar* bars[3];
  const int positions[3] = {0, 40, 100};
  for (int i = 0; i < 3; ++i) {
    bars[i] = rtl::Create<TJvXPProgressBar>(form);
    bars[i]->SetBounds(8, 8 + 25 * i, 240, 10);
    bars[i]->SetPosition(positions[i]);
    bars[i]->SetParent(levels);
  }

  TxpPanel* collapsed = Panel(form, "Collapsed (click to expand)", gui::Rect(10, 130, 270, 230));
  collapsed->SetAnimation(false);
  collapsed->SetRoundedCorner({rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight});
  collapsed->SetMinimized(true);

  auto* status = rtl::Create<TJvStatusBar>(form);
  status->SetParent(form);
  status->SetHeight(19);
  status->SetColor(0x00F0CDBA);
  status->SetSimplePanel(true);
  status->SetSizeGrip(false);
  status->SetSimpleText("Level 3 of 7: 1.234 tiles written");

  form->Show();
  for (int i = 0; i < 20; ++i) gui::Application->ProcessMessages();
  win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  for (int i = 0; i < 20; ++i) gui::Application->ProcessMessages();

  auto* timer = rtl::Create<gui::TTimer>(form);
  struct TQuit : rtl::TObject {
    void Tick(rtl::TObject*) { gui::Application->Terminate(); }
  } quit;
  // Ends a demo its test left running (the test ends it itself): long enough
  // for any test on any machine.
  timer->SetInterval(600000);
  timer->SetOnTimer(rtl::TNotifyEvent(&quit, &TQuit::Tick));
  // The form is no main form (it has no description to be made from), so
  // the application's messages are handled here until it is told to stop.
  // Once the queue is idle everything painted has been presented.
  bool announced = false;
  while (!gui::Application->Terminated()) {
    win::MSG m;
    if (!announced && !win::PeekMessageA(&m, nullptr, 0, 0, win::PM_NOREMOVE)) {
      announced = true;
      At("button-border", split, 36, 0);
      At("disabled-border", view, 36, 0);
      At("bar-empty", bars[0], 20, 4);
      At("bar-block-top", bars[1], 5, 3);
      At("bar-block-middle", bars[1], 5, 4);
      At("bar-full-end", bars[2], 230, 4);
      AtWindow("panel-title", buttons, 3, 8);
      AtWindow("panel-border", buttons, 0, 60);
      At("status", status, 500, 9);
      std::printf("READY\n");
      std::fflush(stdout);
    }
    gui::Application->HandleMessage();
  }
  controlUnits.Finalize();
  frameworkUnits.Finalize();
  rtlUnits.Finalize();
  return 0;
}
