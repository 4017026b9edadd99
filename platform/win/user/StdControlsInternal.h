// Pieces the standard window classes share, for their source files only:
// per-window state kept in the window's extra bytes, the painting and font
// messages they answer alike, notifications to the parent, colours asked of
// the parent, fonts, and class registration.
#pragma once

#include <optional>
#include <string>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Window.h"

namespace win::detail {

// Registers every standard class; the window manager calls it once when it
// starts.
void RegisterSystemClasses();

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClasses();
void RegisterScrollBarClass();
void RegisterStatusBarClass();
void RegisterTooltipsClass();
void RegisterMenuClass();
void RegisterDialogClass();

// The combo box's drop-down list ("ComboLBox") reports a click on an item
// (accept) or elsewhere (point in its client coordinates) to its combo box.
void ComboListDone(HWND combo, bool accept, POINT listPoint);
void ComboListReset(HWND list);

// A class whose windows keep a state pointer in their first extra bytes.
void RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, int background);

template <class T>
T* ControlData(HWND h) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(h, 0));
}
template <class T>
T* CreateControlData(HWND h) {
  T* d = new T();
  SetWindowLongPtrA(h, 0, LONG_PTR(d));
  return d;
}
template <class T>
void FreeControlData(HWND h) {
  delete ControlData<T>(h);
  SetWindowLongPtrA(h, 0, 0);
}

// State a class's layout and painting keep using while they ask the parent
// for data (texts it keeps itself), in the middle of work that cannot stop
// there. The parent may destroy the control while it answers: state whose
// window goes while a request of it is answered (Asking, counted by
// TAskingParent around the send) outlives the window until the outermost
// message of such a class is done (TAskingProcedure around each one), and
// the paths stop where they can (Alive). State released at any other time
// goes at once (ReleaseAskingState at WM_NCDESTROY).
struct TAskingState {
  virtual ~TAskingState() = default;
  int Asking = 0;
};
class TAskingParent {
 public:
  explicit TAskingParent(TAskingState* s) : FState(s) { ++FState->Asking; }
  ~TAskingParent() { --FState->Asking; }
  TAskingParent(const TAskingParent&) = delete;
  TAskingParent& operator=(const TAskingParent&) = delete;

 private:
  TAskingState* FState;
};
class TAskingProcedure {
 public:
  TAskingProcedure();
  ~TAskingProcedure();
  TAskingProcedure(const TAskingProcedure&) = delete;
  TAskingProcedure& operator=(const TAskingProcedure&) = delete;
};
void ReleaseAskingState(TAskingState* s);
template <class T>
void ReleaseAskingState(HWND h) {
  T* d = ControlData<T>(h);
  SetWindowLongPtrA(h, 0, 0);
  ReleaseAskingState(static_cast<TAskingState*>(d));
}

// The painting and font messages the standard classes answer alike. The
// class paints its whole client area, so WM_ERASEBKGND erases nothing;
// WM_PAINT paints between BeginPaint and EndPaint and WM_PRINTCLIENT into
// the DC it brings (as WM_PAINT does with a DC in wParam), both through
// Paint. A class whose state keeps a Font
// takes WM_SETFONT's there, then reacts in FontChanged (Redraw: whether the
// sender asked for it); WM_GETFONT answers it. The result of one of these
// messages, or nothing for the class to handle itself.
template <class T>
std::optional<LRESULT> PaintOrFontMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, T* d,
                                          void (*Paint)(HWND h, HDC dc, T* d),
                                          void (*FontChanged)(HWND h, T* d, bool Redraw) = nullptr) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // A DC in wParam is painted into as it is (parents paint controls
      // into memory DCs so).
      if (wParam) {
        Paint(h, reinterpret_cast<HDC>(wParam), d);
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, dc, d);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(h, reinterpret_cast<HDC>(wParam), d);
      return 0;
    default:
      break;
  }
  if constexpr (requires { d->Font; }) {
    if (msg == WM_GETFONT) return LRESULT(d->Font);
    if (msg == WM_SETFONT) {
      d->Font = reinterpret_cast<HFONT>(wParam);
      if (FontChanged) FontChanged(h, d, LOWORD(uintptr_t(lParam)) != 0);
      return 0;
    }
  }
  return std::nullopt;
}

int ControlId(HWND h);
// The window that hears a control's notifications: its parent, or the
// owner of a pop-up.
HWND NotifyTarget(HWND h);

// ---- what a control sends ----
// A parent may destroy a control from anything the control sends it (a
// notification, WM_COMMAND, a scroll report, an owner-draw, measure,
// compare or delete request, a colour question, a callback), and so may
// whoever hears of a focus change or of a message the control sends one of
// its own children; the control's state goes with its window. So each of a
// control's paths goes on after a send only while its window outlived it:
// the sends below answer that, and Alive says it after any other.
[[nodiscard]] inline bool Alive(HWND h) { return IsWindow(h) != FALSE; }
// `msg` to the window that hears the control (NotifyTarget of `teller`,
// the control itself when nil); its answer in *answer (0 when nobody
// hears). False when the control is gone after it.
[[nodiscard]] bool SendToParent(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* answer = nullptr,
                                HWND teller = nullptr);
// WM_COMMAND(id, code) to the parent; false when the control is gone after it.
[[nodiscard]] bool NotifyParent(HWND h, WORD code);
// Asks the parent for the control's colours (WM_CTLCOLOR*), leaving text
// colour and background set in the DC; *brush is the default when it does
// not answer. False when the control is gone after it.
[[nodiscard]] bool ControlColorBrush(HWND h, HDC dc, UINT ctlColorMsg, HBRUSH* brush);
// The parent draws an owner-drawn item (WM_DRAWITEM) into the record's DC,
// whose state it finds as it left it; `teller` as for SendToParent. False
// when the control is gone after it.
[[nodiscard]] bool ParentDrawsItem(HWND h, DRAWITEMSTRUCT& dis, HWND teller = nullptr);
// The control's font, or the default one.
inline HFONT ControlFont(HFONT set) { return set ? set : DefaultControlFont(); }
// Height of a line of text in the font.
int FontLineHeight(HFONT font);
SIZE TextExtent(HDC dc, const std::string& text);
// Text without the '&' prefix marks ("&&" stays one '&').
std::string StripPrefix(const std::string& text);
// The character after '&' in a caption, upper-cased, or 0.
char MnemonicOf(const std::string& text);

// Rectangle helpers by value.
inline bool RectHas(const RECT& r, POINT p) { return PtInRect(&r, p) != 0; }
inline RECT RectOffset(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}
inline RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r;
  IntersectRect(&r, &a, &b);
  return r;
}
inline bool RectEmpty(const RECT& r) { return IsRectEmpty(&r) != 0; }

// Lower-case in the system code page, for prefix searches.
char FoldCase(char c);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace win::detail
