// The definitions of the extension layer's template, for the library's own
// explicit instantiations (JvExControls.cpp, JvExComCtrls.cpp). Not for
// other includers.
#pragma once

#include "controls/JvExControls.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace controls {

// Base::WndProc is called by its qualified name, so the call bypasses this layer's override; a
// virtual call would route the message to the same handler again without end. Result starts at 0,
// so a message the framework leaves unanswered reads as false in the handlers that return bool.
template <class Base>
win::LRESULT TJvExControl<Base>::InheritedMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  TMessage m{};
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  m.Result = 0;
  Base::WndProc(m);
  return m.Result;
}

// --- default handlers ---

template <class Base>
void TJvExControl<Base>::TextChanged() {
  InheritedMessage(win::CM_TEXTCHANGED, 0, 0);
}

template <class Base>
bool TJvExControl<Base>::AcceptsDialogChar(rtl::Word Key, TShiftState Shift) {
  return InheritedMessage(win::CM_DIALOGCHAR, Key, KeyDataFromShift(Shift)) != 0;
}

// The casts to 16 bits keep a negative X from spilling its sign into the half that holds Y: X =
// -1, Y = 5 packs to 0x0005FFFF, which RouteNotification's signed casts would read back as -1 and
// 5.
template <class Base>
bool TJvExControl<Base>::HitTest(Integer X, Integer Y) {
  const win::LPARAM lp = win::LPARAM((uint32_t(uint16_t(X))) | (uint32_t(uint16_t(Y)) << 16));
  return InheritedMessage(win::CM_HITTEST, 0, lp) != 0;
}

template <class Base>
void TJvExControl<Base>::FocusReceived(win::HWND PreviousWnd) {
  InheritedMessage(win::WM_SETFOCUS, win::WPARAM(PreviousWnd), 0);
}

template <class Base>
void TJvExControl<Base>::FocusLost(win::HWND NextWnd) {
  InheritedMessage(win::WM_KILLFOCUS, win::WPARAM(NextWnd), 0);
}

// Canvas must not be null. Its handle is the DC that RouteEraseBackground attached, so the
// framework erases on the same surface an override would draw on.
template <class Base>
bool TJvExControl<Base>::EraseBackground(gui::TCanvas* Canvas, Integer Param) {
  return InheritedMessage(win::WM_ERASEBKGND, win::WPARAM(Canvas->Handle()), Param) != 0;
}

template <class Base>
void TJvExControl<Base>::FocusChanged(TControl* Control) {
  InheritedMessage(win::CM_FOCUSCHANGED, 0, win::LPARAM(Control));
}

template <class Base>
void TJvExControl<Base>::VisibleChanged() {
  InheritedMessage(win::CM_VISIBLECHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::EnabledChanged() {
  InheritedMessage(win::CM_ENABLEDCHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::ColorChanged() {
  InheritedMessage(win::CM_COLORCHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::FontChanged() {
  InheritedMessage(win::CM_FONTCHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::ParentFontChanged() {
  InheritedMessage(win::CM_PARENTFONTCHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::ParentColorChanged() {
  const rtl::TObjectWatch alive(this);
  InheritedMessage(win::CM_PARENTCOLORCHANGED, 0, 0);
  // The watch is tested first because the framework's handling may have freed the control, and the
  // event field is then no longer readable.
  if (alive.Alive() && FOnParentColorChange) FOnParentColorChange(this);
}

template <class Base>
void TJvExControl<Base>::ParentShowHintChanged() {
  InheritedMessage(win::CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// Colour and window class go in before the framework sees the record, so its handling works with
// them and can still replace them. The record is passed by address, so such changes reach the
// sender.
template <class Base>
bool TJvExControl<Base>::HintShow(gui::THintInfo& HintInfo) {
  ResolveHintColor(HintInfo, this, FHintColor);
  if (FHintWindowClass) HintInfo.HintWindowClass = FHintWindowClass;
  return InheritedMessage(win::CM_HINTSHOW, 0, win::LPARAM(&HintInfo)) != 0;
}

// The flag is set before the event, so a handler that reads MouseOver gets true. The event comes
// before the framework's handling here and after it in MouseLeave; in both, the watch guards
// whatever follows the first call.
template <class Base>
void TJvExControl<Base>::MouseEnter(TControl* Control) {
  FMouseOver = true;
  const rtl::TObjectWatch alive(this);
  if (FOnMouseEnter) FOnMouseEnter(this);
  if (alive.Alive()) InheritedMessage(win::CM_MOUSEENTER, 0, win::LPARAM(Control));
}

template <class Base>
void TJvExControl<Base>::MouseLeave(TControl* Control) {
  FMouseOver = false;
  const rtl::TObjectWatch alive(this);
  InheritedMessage(win::CM_MOUSELEAVE, 0, win::LPARAM(Control));
  if (alive.Alive() && FOnMouseLeave) FOnMouseLeave(this);
}

template <class Base>
void TJvExControl<Base>::CursorChanged() {
  InheritedMessage(win::CM_CURSORCHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::ShowingChanged() {
  InheritedMessage(win::CM_SHOWINGCHANGED, 0, 0);
}

template <class Base>
void TJvExControl<Base>::ShowHintChanged() {
  InheritedMessage(win::CM_SHOWHINTCHANGED, 0, 0);
}

// The framework announces an insertion with CM_CONTROLLISTCHANGE before and
// CM_CONTROLCHANGE after it, and a removal the other way round.
template <class Base>
void TJvExControl<Base>::ChildListChanging(TControl* Child, bool Inserting) {
  // The Inserting flag travels as LParam, 1 or 0, which is what RouteNotification tests to tell
  // the two directions apart.
  InheritedMessage(Inserting ? win::CM_CONTROLLISTCHANGE : win::CM_CONTROLCHANGE, win::WPARAM(Child), Inserting);
}

template <class Base>
void TJvExControl<Base>::ChildListChanged(TControl* Child, bool Inserting) {
  InheritedMessage(Inserting ? win::CM_CONTROLCHANGE : win::CM_CONTROLLISTCHANGE, win::WPARAM(Child), Inserting);
}

// --- routing ---

template <class Base>
rtl::HRESULT TJvExControl<Base>::QueryInterface(const rtl::TGUID& iid, void** obj) {
  if (rtl::GetInterfaces<IExtendedControl>(this, iid, obj)) return rtl::S_OK;
  return Base::QueryInterface(iid, obj);
}

// True means the message is finished: WndProc then does not call the framework, since the default
// handlers have already passed it on. An override that skips its inherited handler therefore keeps
// the message from the framework. Handlers without a return value leave Message.Result as it was.
template <class Base>
bool TJvExControl<Base>::RouteNotification(TMessage& Message) {
  auto control = [](win::LPARAM p) { return reinterpret_cast<TControl*>(p); };
  switch (Message.Msg) {
    case win::CM_DIALOGCHAR:
      Message.Result = AcceptsDialogChar(rtl::Word(Message.WParam & 0xFFFF), gui::KeyDataToShiftState(Message.LParam));
      return true;
    case win::CM_FOCUSCHANGED: FocusChanged(control(Message.LParam)); return true;
    case win::CM_PARENTFONTCHANGED: ParentFontChanged(); return true;
    case win::CM_PARENTCOLORCHANGED: ParentColorChanged(); return true;
    case win::CM_HITTEST:
      // Each half is widened as a signed 16-bit number, so points left of or above the control
      // stay negative.
      Message.Result = HitTest(int16_t(Message.LParam & 0xFFFF), int16_t((Message.LParam >> 16) & 0xFFFF));
      return true;
    case win::CM_VISIBLECHANGED: VisibleChanged(); return true;
    case win::CM_ENABLEDCHANGED: EnabledChanged(); return true;
    case win::CM_COLORCHANGED: ColorChanged(); return true;
    case win::CM_FONTCHANGED: FontChanged(); return true;
    case win::CM_TEXTCHANGED: TextChanged(); return true;
    case win::CM_MOUSEENTER: MouseEnter(control(Message.LParam)); return true;
    case win::CM_MOUSELEAVE: MouseLeave(control(Message.LParam)); return true;
    case win::CM_PARENTSHOWHINTCHANGED: ParentShowHintChanged(); return true;
    case win::CM_HINTSHOW:
      // Without a hint record there is nothing to show.
      if (!Message.LParam) {
        Message.Result = 1;
        return true;
      }
      Message.Result = HintShow(*reinterpret_cast<gui::THintInfo*>(Message.LParam));
      return true;
    case CM_NOSUBCLASSQUERY: {
      // A successful query hands out a counted reference; only the yes or no is wanted, so it is
      // released at once.
      void* intf = nullptr;
      Message.Result = this->QueryInterface(INoSubclass::IID, &intf) == rtl::S_OK;
      if (intf) static_cast<INoSubclass*>(intf)->Release();
      return true;
    }
  }
  if constexpr (!kWindowed) return false;
  switch (Message.Msg) {
    case win::CM_CURSORCHANGED: CursorChanged(); return true;
    case win::CM_SHOWINGCHANGED: ShowingChanged(); return true;
    case win::CM_SHOWHINTCHANGED: ShowHintChanged(); return true;
    // The same message means different moments: with a nonzero LParam it comes before an
    // insertion, with 0 after a removal. CM_CONTROLCHANGE below is the mirror image, so overrides
    // see Changing before Changed either way.
    case win::CM_CONTROLLISTCHANGE:
      if (Message.LParam) ChildListChanging(reinterpret_cast<TControl*>(Message.WParam), true);
      else ChildListChanged(reinterpret_cast<TControl*>(Message.WParam), false);
      return true;
    case win::CM_CONTROLCHANGE:
      if (Message.LParam) ChildListChanged(reinterpret_cast<TControl*>(Message.WParam), true);
      else ChildListChanging(reinterpret_cast<TControl*>(Message.WParam), false);
      return true;
  }
  return false;
}

// The canvas is built for every erase with a DC, whether or not a class
// overrides EraseBackground: the default handler hands the same DC on, so
// the difference is only the saved and restored DC state around it.
template <class Base>
void TJvExControl<Base>::RouteEraseBackground(TMessage& Message) {
  const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  // Without a DC there is nothing to attach a canvas to, so EraseBackground is not called and the
  // framework gets the message unchanged.
  if (!dc) {
    Base::WndProc(Message);
    return;
  }
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  auto canvas = rtl::CreateOwned<gui::TCanvas>();
  canvas->SetHandle(dc);
  // Locals unwind in reverse: the DC is detached from the canvas first, then the canvas is
  // destroyed, and last the DC state is restored. The DC belongs to the sender, so the canvas must
  // not still hold it when it goes.
  rtl::TFinally release([&] { canvas->SetHandle(nullptr); });
  Message.Result = EraseBackground(canvas.get(), Integer(Message.LParam));
}

// The window answers first and Native is added to its codes. An override must remove Native for
// its set to count; otherwise the window's answer stands, unmapped bits included. For example,
// 0x89 with WantTab added and Native removed becomes 0x8B.
template <class Base>
void TJvExControl<Base>::RouteDialogCode(TMessage& Message) {
  const rtl::TObjectWatch alive(this);
  Base::WndProc(Message);
  if (!alive.Alive()) return;
  DialogCodeSet codes = DialogCodesFromDlgc(Message.Result);
  codes.Include(TDialogCode::Native);
  AdjustDialogCodes(codes);
  if (!codes.Contains(TDialogCode::Native)) Message.Result = DlgcFromDialogCodes(codes);
}

// Draws over the whole window, border included, so the screen rectangle is moved to the origin of
// the window DC: 300,200,420,221 becomes 0,0,120,21. It must run after the message is handled,
// because the colour depends on the new focus and mouse-over state.
template <class Base>
void TJvExControl<Base>::PaintFlatFrame(win::UINT Msg) {
  if constexpr (kWindowed) {
    if (this->ComponentState().Contains(rtl::csDesigning) || !this->HandleAllocated()) return;
    const win::HWND wnd = this->Handle();
    win::RECT r;
    win::GetWindowRect(wnd, &r);
    win::OffsetRect(&r, -r.left, -r.top);
    {
      const win::HDC dc = win::GetWindowDC(wnd);
      rtl::TFinally released([&] { win::ReleaseDC(wnd, dc); });
      DrawFlatFrame(dc, r, this->Color(), this->Focused() || FMouseOver);
    }
    // Once the mouse has left, a band along the edges is also marked for repainting, without
    // erasing; cutting b out of a spares the middle. InvalidateRgn does not take the region over,
    // so both are deleted here.
    if (Msg == win::CM_MOUSELEAVE) {
      const Integer w = this->Width(), h = this->Height();
      win::HRGN a = win::CreateRectRgn(0, 0, w - 1, h - 1);
      win::HRGN b = win::CreateRectRgn(2, 2, w - 3, h - 3);
      win::CombineRgn(a, a, b, win::RGN_DIFF);
      win::InvalidateRgn(wnd, a, win::FALSE);
      win::DeleteObject(a);
      win::DeleteObject(b);
    }
  } else {
    (void)Msg;
  }
}

// Each message goes to a typed handler or straight to the framework, and the highlight frame is
// painted last, over the result. Graphic controls have no window messages or frame, so they need
// just the notification routing.
template <class Base>
void TJvExControl<Base>::WndProc(TMessage& Message) {
  if (IsDesignerMessage(this, Message)) return;
  if constexpr (!kWindowed) {
    if (!RouteNotification(Message)) Base::WndProc(Message);
  } else {
    // The framework's handling may fire a handler that frees the control.
    const rtl::TObjectWatch alive(this);
    switch (Message.Msg) {
      case win::WM_MOVE:
      case win::WM_SIZE:
        // The framework goes first, so that PositionOrSizeChanged runs once it has dealt with the
        // new bounds.
        Base::WndProc(Message);
        if (alive.Alive()) PositionOrSizeChanged();
        break;
      case win::WM_SETFOCUS: FocusReceived(reinterpret_cast<win::HWND>(Message.WParam)); break;
      case win::WM_KILLFOCUS: FocusLost(reinterpret_cast<win::HWND>(Message.WParam)); break;
      case win::WM_ERASEBKGND: RouteEraseBackground(Message); break;
      case win::WM_GETDLGCODE: RouteDialogCode(Message); break;
      case win::WM_PRINT:
      case win::WM_PRINTCLIENT: {
        const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
        // The DC is the sender's and may be used for more drawing afterwards, so changes the
        // painting makes to its state are undone.
        const int saved = win::SaveDC(dc);
        rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
        Base::WndProc(Message);
        break;
      }
      default: {
        if constexpr (kEdit) {
          TJvClipboardCommand needed;
          bool filtered = true;
          switch (Message.Msg) {
            case win::EM_UNDO:
            case win::WM_UNDO: needed = caUndo; break;
            case win::WM_CUT: needed = caCut; break;
            case win::WM_COPY: needed = caCopy; break;
            case win::WM_PASTE: needed = caPaste; break;
            case win::WM_CLEAR: needed = caClear; break;
            default: filtered = false; needed = caCopy;
          }
          // A command missing from the set never reaches the window: with only caCopy allowed,
          // WM_PASTE returns 1 and inserts nothing. Both undo messages depend on caUndo. The break
          // leaves the outer switch, so the frame step below still runs.
          if (filtered) {
            if (FClipboardCommands.Contains(needed)) Base::WndProc(Message);
            else Message.Result = 1;
            break;
          }
        }
        if (!RouteNotification(Message)) Base::WndProc(Message);
      }
    }
    // The frame step reads members, so it is skipped for a freed control. WM_NCPAINT is among its
    // messages because repainting the border draws over the frame.
    if (!alive.Alive()) return;
    switch (Message.Msg) {
      case win::WM_SETFOCUS:
      case win::WM_KILLFOCUS:
      case win::WM_NCPAINT:
      case win::CM_MOUSEENTER:
      case win::CM_MOUSELEAVE:
        if (FDotNetHighlighting) PaintFlatFrame(Message.Msg);
        break;
    }
  }
}

}  // namespace controls
