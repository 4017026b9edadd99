// What the framework's units share about controls and nobody else needs:
// the control whose window is being created, the control holding the
// mouse, the key CN_KEYDOWN gave to KeyDown already.
#pragma once

#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"

namespace gui::detail {

// The window property holding a framework window's control.
inline constexpr const char* kControlProp = "GuiControlObject";

extern TWinControl* CreationControl;
extern TControl* CaptureControl;

// The key the focused control's KeyDown saw during CN_KEYDOWN: the
// WM_KEYDOWN of the same message then does not run KeyDown again, and the
// window gets the key KeyDown left. The message loop clears it after
// dispatching.
struct TKeyDownSeen {
  TWinControl* Control = nullptr;
  Word Key = 0;
  Word Result = 0;
};
extern TKeyDownSeen KeyDownSeen;

// Forgets a control that is being freed wherever the framework keeps it.
void ControlGone(TControl* Control);
bool IsAnchorsStored(TControl* Control);

// Runs paint with Canvas drawing on DC, the canvas locked against other
// threads for the time.
template <class F>
void PaintOnCanvas(TCanvas* Canvas, win::HDC DC, F&& paint) {
  // A control's end frees its canvas before its window goes: a paint that a
  // handler of that end lets through (a message loop run there) paints
  // nothing.
  if (!Canvas) return;
  // OnPaint may free the control, and its canvas with it.
  const rtl::TObjectWatch alive(Canvas);
  Canvas->Lock();
  rtl::TFinally unlock([Canvas, &alive] {
    if (alive.Alive()) Canvas->Unlock();
  });
  Canvas->SetHandle(DC);
  rtl::TFinally release([Canvas, &alive] {
    if (alive.Alive()) Canvas->SetHandle(nullptr);
  });
  paint();
}

// The control of a child window ID, for WM_MEASUREITEM (which names only
// the ID, even while the child is inside its own CreateWindow).
TWinControl* ControlOfId(win::WORD Id);

}  // namespace gui::detail
