// Small pieces the child window adapters share: a device context that is
// the message's or the window's own, the faded face of a disabled control,
// and following the control under the mouse.
#pragma once

#include "platform/framework/Graphics.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "skin/engine/sSkinCommands.h"

namespace skin {

class TsSkinManager;

// The section's corner images (top-right and bottom-right) drawn at the
// right and bottom edges of Last, the client rectangle before it shrank,
// painted again.
void InvalidateCornerImages(win::HWND Wnd, TsSkinManager* Manager, rtl::Integer SectionIndex, const win::RECT& Last,
                            bool Erase);

// The message's DC when it carries one, else the window's client DC
// (Window true: its whole-window DC), released when it goes.
class TOwnDC {
 public:
  TOwnDC(win::HWND Wnd, win::HDC Given, bool Window = false)
      : FWnd(Wnd), FDC(Given ? Given : Window ? win::GetWindowDC(Wnd) : win::GetDC(Wnd)), FOwn(!Given) {}
  ~TOwnDC() {
    if (FOwn && FDC) win::ReleaseDC(FWnd, FDC);
  }
  TOwnDC(const TOwnDC&) = delete;
  TOwnDC& operator=(const TOwnDC&) = delete;
  operator win::HDC() const { return FDC; }

 private:
  win::HWND FWnd;
  win::HDC FDC;
  bool FOwn;
};

// A DC's state saved at once and restored with the guard.
class TSavedDC {
 public:
  explicit TSavedDC(win::HDC DC) : FDC(DC), FSaved(win::SaveDC(DC)) {}
  ~TSavedDC() { win::RestoreDC(FDC, FSaved); }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  win::HDC FDC;
  int FSaved;
};

// A disabled control's face over its parent: the parent's image at the
// control's place (Origin in the parent's client area) laid over the cache
// so that the face keeps 40 %, fuchsia left out, or each pixel mixed with
// the parent's colour in the same shares.
void FadeDisabledFace(gui::TBitmap* Cache, const TParentBgInfo& Background, const win::POINT& Origin,
                      const win::SIZE& Size);

// A paint that only asks for an erase of the whole window, where windows
// that draw during their erase do it.
void PaintDuringErase(win::HWND Wnd);

// The window becomes the default manager's active control while the
// cursor is inside it, and stops being it when the cursor left.
void TrackActiveControl(win::HWND Wnd);

}  // namespace skin
