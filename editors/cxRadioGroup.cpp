/*
 * Paints a radio button by hand and builds on it a group editor whose value is one of a list of
 * items. An edit value becomes a checked button through GetItemIndexByValue and ApplyItemIndex; a
 * button that takes the focus goes the other way through ButtonEntered, SetItemIndex and
 * TextToEditValue. The item index is the link between the two directions and is read from the
 * buttons, not stored. The child buttons ask their group about style, background and leave to
 * change. While the group is loading, an index set is parked in FPendingItemIndex and applied in
 * Loaded. Many calls reach user handlers that may free the control, so a TObjectWatch is asked
 * before members are touched again.
 */
#include "editors/cxRadioGroup.h"
#include "editors/foundation/cxEndSteps.h"

#include <algorithm>

#include "editors/cxEditPaintUtils.h"
#include "editors/cxEditUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxVariants.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Messages.h"
#include "editors/foundation/cxContainer.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Button.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxRadioButton)

namespace {
// The states the painter draws the glyph in, by the button's state.
constexpr TcxPainterButtonState kPainterStates[] = {pbsDisabled, pbsHot, pbsNormal, pbsPressed};
// These values index kPainterStates, so both must keep the same order: kPressed = 3 picks
// pbsPressed. The group's view info numbers its button states differently (there 3 picks pbsHot),
// so a state from one must not be passed to the other.
constexpr uint8_t kDisabled = 0, kHot = 1, kNormal = 2, kPressed = 3;

// Growing is deflating by the negated amount: with D = 1 the rectangle {10, 10, 20, 20} becomes
// {9, 9, 21, 21}.
TRect Inflated(const TRect& R, rtl::Integer D) { return cxRectDeflate(R, -D); }
}  // namespace

// Shared by the button's painting and the group's layout, so the room kept for a glyph matches the
// glyph drawn. The fallback names the base painter class in the call, which passes by whatever
// size the ultra flat painter may define for itself.
void GetRadioButtonGlyphSize(bool NativeStyle, win::SIZE& Size) {
  if (NativeThemeUsable(NativeStyle, tcButton))
    Size = cxPainterClass<TcxWinXPLookAndFeelPainter>()->RadioButtonSize();
  else
    Size = cxPainterClass<TcxUltraFlatLookAndFeelPainter>()->TcxCustomLookAndFeelPainter::RadioButtonSize();
}

// The button's own interfaces are tried first, and an identifier that matches neither goes on to
// the inherited lookup.
rtl::HRESULT TcxRadioButton::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxLookAndFeelHost, IcxMouseTrackingCaller>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxRadioButton::Construct() {
  inherited::Construct();
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csDoubleClicks});
  // The control canvas comes first because FCanvas is built over it and draws through it. Destruct
  // frees the two in the opposite order for the same reason.
  FControlCanvas = rtl::Create<gui::TControlCanvas>();
  FControlCanvas->SetControl(this);
  FCanvas = rtl::Create<TcxCanvas>(FControlCanvas);
  FLookAndFeel = rtl::Create<TcxLookAndFeel>(this);
  // From here on a change of the look and feel repaints the button. The handler points at this
  // object, so the look and feel must not outlive it; Destruct frees it before the canvases.
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxRadioButton::LookAndFeelChanged);
  SetParentBackground(true);
  GetRadioButtonImages();
}

void TcxRadioButton::Destruct() {
  // The look and feel's end tells its listeners, which may raise: the rest
  // of the end runs all the same.
  TcxEndSteps end;
  // Tracking was started with this object as the caller to be told, so it ends before any member
  // goes.
  EndMouseTracking(this);
  end([this] { rtl::FreeAndNil(FLookAndFeel); });
  // The wrapper goes before the control canvas it was made over. Each member has a step of its
  // own, so that one that raises does not keep the next from running.
  end([this] { rtl::FreeAndNil(FCanvas); });
  end([this] { rtl::FreeAndNil(FControlCanvas); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxRadioButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // The menu is another component and can be freed before the button. Dropping the pointer here
  // keeps the shortcut test and the context menu from using a menu that is gone.
  if (Operation == rtl::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// Owner-drawn: the window never paints itself; everything comes through
// CN_DRAWITEM. The framework's alignment bit stays.
void TcxRadioButton::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The type bits hold one number, not separate flags, so the old type has to be cleared before
  // the new one is put in. Without the mask BS_RADIOBUTTON (4) combined with BS_OWNERDRAW (11)
  // would give 15, which is a different type.
  Params.Style = (Params.Style & ~win::DWORD(win::BS_TYPEMASK)) | win::BS_OWNERDRAW;
}

void TcxRadioButton::CreateHandle() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateHandle();
  if (!alive.Alive()) return;
  // A state worked out before the window existed took the pointer to be outside. The new window
  // may come up right under the pointer, so the state is worked out again.
  RefreshButtonState();
}

// Without a window there is nothing to repaint, so setters can call this at any time, loading
// included. The background is not marked for erasing, since WM_ERASEBKGND draws nothing here and
// Paint covers the area itself.
void TcxRadioButton::Invalidate() {
  if (HandleAllocated()) win::InvalidateRect(Handle(), nullptr, win::FALSE);
}

// At design time the button never counts as focused, so neither the glyph nor the caption shows
// the focus there.
bool TcxRadioButton::Focused() const { return !IsDesigning() && inherited::Focused(); }

void TcxRadioButton::SetPopupMenu(rtl::TComponent* Value) {
  // The framework's own popup menu field may hold the same menu.
  ReplaceFreeNotified(this, FPopupMenu, IsPopupMenu(Value) ? Value : nullptr, gui::TControl::GetPopupMenu());
}

void TcxRadioButton::SetTransparent(bool Value) {
  // An unchanged value ends here, which saves a repaint.
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

// ------------------------------------------------------------------ styles

bool TcxRadioButton::IsInPlaceMode() { return false; }

bool TcxRadioButton::IsNativeStyle() { return NativeThemeUsable(FLookAndFeel->NativeStyle(), tcButton); }

// True when the parent's themed background is to show behind the button. A button made transparent
// by FTransparent is left out, because Paint has another way of drawing the parent for it, and
// only one of the two may run.
bool TcxRadioButton::IsNativeBackground() {
  return IsNativeStyle() && ParentBackground() && !IsInPlaceMode() && !FTransparent;
}

bool TcxRadioButton::IsTransparent() { return FTransparent && !IsInPlaceMode(); }

// Either answer means that the parent's image already lies under the button. DrawBackground then
// fills nothing, and the glyph painter is given clDefault in place of a colour.
bool TcxRadioButton::IsTransparentBackground() { return IsNativeBackground() || IsTransparent(); }

void TcxRadioButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

// ---------------------------------------------------------------- painting

void TcxRadioButton::DrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct) {
  // The painting may free the button, its canvas with it.
  const rtl::TObjectWatch alive(this);
  // The device context belongs to the message and is valid only while it is handled. The canvas
  // borrows it for this one painting and gives it up afterwards, even when Paint raises, so no
  // later drawing uses a stale handle.
  FControlCanvas->SetHandle(DrawItemStruct.hDC);
  rtl::TFinally reset([&] {
    if (alive.Alive()) FControlCanvas->SetHandle(nullptr);
  });
  Paint();
}

void TcxRadioButton::DrawBackground() {
  // Filling here would wipe out the parent's image that Paint has just put down.
  if (IsTransparentBackground()) return;
  const TRect r = ClientRect();
  win::FillRect(FCanvas->Handle(), &r, GetSolidBrush(FCanvas, Color()));
}

void TcxRadioButton::Paint() {
  const TRect client{0, 0, Width(), Height()};
  // The parent painted under the button may free the button: the painting
  // ends there.
  const rtl::TObjectWatch alive(this);
  // The parent goes down first, as everything else is drawn over it. IsTransparent and
  // IsNativeBackground cannot both hold in this class, but a child button takes its answers from
  // its group, so the order of the tests decides there.
  if (IsTransparent())
    PaintParentInto(this, FCanvas, client, true);
  else if (IsNativeBackground())
    DrawParentBackground(this, FCanvas, client);
  if (!alive.Alive()) return;
  const bool native = IsNativeStyle();
  // A themed glyph can have see-through parts, so its background must be there before it. The
  // other style works the other way round: the glyph is drawn, cut out of the clip region, and the
  // fill then goes around it.
  if (native) DrawBackground();
  win::SIZE size;
  GetRadioButtonGlyphSize(native, size);
  // The glyph is centred vertically: a height of 17 and a glyph 13 high give top 2 and bottom 15.
  // The rectangle is kept in a member because DrawCaption lays the text out beside it, and
  // SetButtonState and BM_SETCHECK repaint only that area.
  FGlyphRect.top = (Height() - size.cy) / 2;
  FGlyphRect.bottom = FGlyphRect.top + size.cy;
  // The alignment tells the side of the caption, not of the glyph: taRightJustify puts the glyph
  // at the left edge. Outside in-place mode an unthemed glyph stands one pixel in, so with a width
  // of 13 it runs from 1 to 14.
  if (Alignment() == gui::taRightJustify) {
    FGlyphRect.left = native || IsInPlaceMode() ? 0 : 1;
    FGlyphRect.right = FGlyphRect.left + size.cx;
  } else {
    FGlyphRect.right = Width();
    FGlyphRect.left = Width() - size.cx;
  }
  const TColor background = IsTransparentBackground() ? gui::clDefault : Color();
  FLookAndFeel->SelectPainter(tcButton)->PaintRadioButton(FCanvas, FGlyphRect.left, FGlyphRect.top,
                                                          kPainterStates[FButtonState], Checked(), Focused(),
                                                          background, IsDesigning());
  // From here on nothing drawn can touch the glyph, neither the fill below nor a caption that
  // reaches too far.
  FCanvas->ExcludeFromClip(FGlyphRect);
  if (!native) DrawBackground();
  DrawCaption(native);
}

// The margins are left, top, right and bottom, and a negative one moves the edge outwards. A plain
// unthemed caption to the right of its glyph uses {5, -1, 0, 0}: a rectangle {14, 0, 100, 20}
// becomes {19, -1, 100, 20}. In-place buttons are tested first and ignore both alignment and word
// wrap.
void TcxRadioButton::AdjustCaptionRect(TRect& R, bool IsNative) {
  TRect margins;
  const bool left = Alignment() == gui::taLeftJustify;
  if (IsInPlaceMode())
    margins = IsNative ? TRect{3, 0, 0, 0} : TRect{5, 0, 1, 0};
  else if (!IsNative)
    margins = WordWrap() ? (left ? TRect{2, -1, 6, 0} : TRect{5, -1, 2, 0})
                         : (left ? TRect{2, -1, 1, 0} : TRect{5, -1, 0, 0});
  else
    margins = WordWrap() ? (left ? TRect{0, -1, 3, 0} : TRect{3, -1, 0, 0})
                         : (left ? TRect{0, -1, 1, 0} : TRect{3, -1, 0, 0});
  DeflateRectBy(R, margins);
}

void TcxRadioButton::DrawCaption(bool IsNative) {
  // A radio group's buttons (inner controls of their group) keep their
  // colours when disabled.
  const bool inner = rtl::Supports(this, IID_IcxContainerInnerControl);
  FCanvas->SetFont(Font());
  if (!Enabled() && !inner) FCanvas->Font()->SetColor(gui::clBtnShadow);
  TRect r{0, 0, Width(), Height()};
  // The caption gets the whole height and all the width on its side of the glyph. This reads
  // FGlyphRect, so Paint has to set that rectangle before it calls here.
  if (Alignment() == gui::taRightJustify)
    r.left = FGlyphRect.right;
  else
    r.right = FGlyphRect.left;
  // With a clear brush the text is drawn without a filled box behind it, which would otherwise
  // cover the parent's image. The solid style is put back as soon as the text is out.
  FCanvas->Brush()->SetStyle(gui::bsClear);
  AdjustCaptionRect(r, IsNative);
  const TcxDrawTextFlags flags = dtfAlignLeft | dtfAlignVCenter | dtfShowPrefix |
                                 (WordWrap() ? dtfDontClip | dtfWordBreak : dtfSingleLine);
  if (IsNativeBackground()) FControlCanvas->Refresh();
  const std::string caption = Caption();
  FCanvas->DrawTextInRect(caption, r, flags, inner || IsNative || Enabled());
  FCanvas->Brush()->SetStyle(gui::bsSolid);
  // The focus is shown around the text alone, so a button without a caption shows no focus
  // rectangle.
  if (!Focused() || caption.empty()) return;
  TRect focus = r;
  // The rectangle is fitted to the text with the flags it was drawn with, then grown by one pixel
  // on each side and by one more at the bottom. Text measured at {19, 3, 60, 16} gives {18, 2, 61,
  // 18}, which is then limited to the button.
  FCanvas->CalcTextRect(caption, focus, flags);
  focus = Inflated(focus, 1);
  ++focus.bottom;
  // In place, one pixel is kept free at the top and at the bottom. Elsewhere the rectangle may
  // reach the button's edges.
  if (IsInPlaceMode()) {
    focus.top = std::max<rtl::Integer>(focus.top, 1);
    focus.bottom = std::min(focus.bottom, Height() - 1);
    focus.right = std::min(focus.right, Width());
  } else {
    focus.left = std::max<rtl::Integer>(focus.left, 0);
    focus.top = std::max<rtl::Integer>(focus.top, 0);
    focus.right = std::min(focus.right, Width());
    focus.bottom = std::min(focus.bottom, Height());
    // Here the glyph stands to the right of the text, so the rectangle must stop where the glyph
    // begins.
    if (Alignment() == gui::taLeftJustify) focus.right = std::min(focus.right, FGlyphRect.left);
  }
  FCanvas->Brush()->SetColor(Color());
  FCanvas->Font()->SetColor(Font()->Color());
  FControlCanvas->DrawFocusRect(focus);
}

// ----------------------------------------------------------- button state

void TcxRadioButton::UpdateButtonState(rtl::Integer, gui::TShiftState AShift, const TPoint& P) {
  const TRect client = ClientRect();
  // The order of the tests is the rule: disabled wins over design time, and that over the mouse.
  // While the button holds the mouse capture it looks pressed with the pointer inside and hot with
  // it outside. Without the capture it is hot only when no key or mouse button is in the shift
  // state, so a pointer dragged in with the left button down leaves it normal.
  const bool inside = win::PtInRect(&client, P) != 0;
  if (!Enabled())
    SetButtonState(kDisabled);
  else if (IsDesigning())
    SetButtonState(kNormal);
  else if (HandleAllocated() && win::GetCapture() == Handle())
    SetButtonState(inside ? kPressed : kHot);
  else
    SetButtonState(inside && AShift.Empty() ? kHot : kNormal);
}

void TcxRadioButton::SetButtonState(uint8_t Value) {
  // Mouse moves come here one after another. Leaving when nothing changed keeps each of them from
  // causing a repaint.
  if (FButtonState == Value) return;
  FButtonState = Value;
  if (!HandleAllocated()) return;
  // In Paint only the glyph depends on this state, so the glyph and one pixel around it are enough
  // to repaint.
  const TRect r = Inflated(FGlyphRect, 1);
  win::InvalidateRect(Handle(), &r, win::FALSE);
}

void TcxRadioButton::RefreshButtonState() {
  // Without its window (no parent yet, or one without a window) the
  // pointer is over no part of it, and none is made to ask.
  if (!HandleAllocated()) {
    UpdateButtonState(0, gui::KeyboardStateToShiftState(), TPoint{-1, -1});
    return;
  }
  // The pointer is asked for afresh, in screen coordinates, because callers such as EnabledChanged
  // and CreateHandle have no mouse message to take a position from.
  TPoint p;
  GetCursorPosition(p);
  UpdateButtonState(0, gui::KeyboardStateToShiftState(), ScreenToClient(p));
}

void TcxRadioButton::EnabledChanged() {
  RefreshButtonState();
  // RefreshButtonState repaints the glyph at most, but the caption's colour can depend on Enabled
  // too, so the whole button is repainted.
  Invalidate();
}

// The inherited handling raises the button's mouse events, which may free
// it: its look follows only while it is there.
void TcxRadioButton::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch self(this);
  inherited::MouseDown(Button, Shift, X, Y);
  // The button passed is not used: whether the glyph looks pressed depends on who holds the
  // capture at this moment. That is why the state is taken after the inherited handling and not
  // before it.
  if (self.Alive()) UpdateButtonState(Button, Shift, {X, Y});
}

void TcxRadioButton::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch self(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (self.Alive()) UpdateButtonState(Button, Shift, {X, Y});
}

void TcxRadioButton::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch self(this);
  inherited::MouseMove(Shift, X, Y);
  if (!self.Alive()) return;
  UpdateButtonState(-1, Shift, {X, Y});
  // Tracking is asked for again on each move, with the client rectangle as it is now. MouseLeave
  // and Destruct end it.
  BeginMouseTracking(this, ClientRect(), this);
}

void TcxRadioButton::MouseEnter(gui::TControl*) {
  RefreshButtonState();
  BeginMouseTracking(this, ClientRect(), this);
}

void TcxRadioButton::MouseLeave(gui::TControl*) {
  // The point {-1, -1} lies outside any client rectangle, so an enabled button goes back to
  // normal, or to hot while it still holds the capture.
  UpdateButtonState(-1, {}, {-1, -1});
  EndMouseTracking(this);
}

// Entering by the keyboard checks the button and clicks it once; a mouse
// press comes here with clicks suppressed and clicks through BN_CLICKED.
void TcxRadioButton::DoEnter() {
  // OnEnter may free the button.
  const rtl::TObjectWatch self(this);
  inherited::DoEnter();
  // The tests follow the inherited call because OnEnter may have freed the button or checked it.
  // With clicks disabled, a mouse press is on its way and will click by itself.
  if (!self.Alive() || Checked() || ClicksDisabled()) return;
  // Checking the button would raise a click of its own. Clicks are off while it is checked and one
  // is raised below, so the handler runs once.
  SetClicksDisabled(true);
  {
    rtl::TFinally enable([&] { SetClicksDisabled(false); });
    SetChecked(true);
  }
  if (!ComponentState().Contains(rtl::csLoading)) Click();
}

// ------------------------------------------------------------ popup menus

bool TcxRadioButton::DoShowPopupMenu(rtl::TComponent* AMenu, rtl::Integer X, rtl::Integer Y) {
  return ShowPopupMenu(this, AMenu, X, Y);
}

void TcxRadioButton::DoContextPopup(TPoint MousePos, bool& Handled) {
  // A point comes back only when the menu is still to be shown. In that case Handled becomes
  // whether the button's own menu really came up.
  if (const std::optional<TPoint> p =
          RaiseContextPopup(this, MousePos, Handled, [&] { inherited::DoContextPopup(MousePos, Handled); }))
    Handled = DoShowPopupMenu(FPopupMenu, p->x, p->y);
}

// At design time, or outside the client area, the framework's own handling.
void TcxRadioButton::WMContextMenu(gui::TWMContextMenu& Message) {
  // A result already set means that the message was dealt with before it came here.
  if (Message.Result != 0) return;
  TPoint p;
  bool handled = false;
  const rtl::TObjectWatch self(this);
  if (!IsDesigning() && GetContextMenuPoint(this, Message, p)) DoContextPopup(p, handled);
  // A freed button counts as handled. This is what keeps the next line from dispatching to an
  // object that no longer exists.
  Message.Result = handled || !self.Alive();
  if (!Message.Result) inherited::Dispatch(Message.Raw);
}

// ---------------------------------------------------------------- messages

void TcxRadioButton::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    // Answering 1 tells Windows that the background is erased. Nothing is drawn at this point
    // because Paint covers the button, and erasing first would make it flicker.
    case win::WM_ERASEBKGND: Message.Result = 1; return;
    case win::WM_CONTEXTMENU: {
      gui::TWMContextMenu m(Message);
      WMContextMenu(m);
      return;
    }
    case win::WM_WINDOWPOSCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // Windows moves the old pixels along with the window, but the parent looks different at the
      // new place. A button that shows its parent must therefore be painted anew.
      if (!ComponentState().Contains(rtl::csDestroying) && IsTransparentBackground()) Invalidate();
      return;
    case win::BM_SETCHECK:
      // The window's own handling keeps the check state. The mark itself is drawn by Paint, so the
      // glyph has to be invalidated here to show the change.
      DefaultHandler(Message);
      if (HandleAllocated()) win::InvalidateRect(Handle(), &FGlyphRect, win::FALSE);
      return;
    case win::CM_ENABLEDCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      EnabledChanged();
      return;
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE: {
      // OnMouseEnter and OnMouseLeave may free the button, or destroy its
      // window with its parent's: its look follows only while both are
      // there (a window made again under a parent window gone fails).
      const rtl::TObjectWatch self(this);
      const bool windowed = HandleAllocated();
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // A button that had no window to begin with still goes on, since RefreshButtonState copes
      // without one. Only a window lost during the handlers stops the update.
      if (!self.Alive() || (windowed && !HandleAllocated())) return;
      if (Message.Msg == win::CM_MOUSEENTER)
        MouseEnter(MouseMessageControl(Message, this));
      else
        MouseLeave(MouseMessageControl(Message, this));
      return;
    }
    case win::CM_SYSCOLORCHANGE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      Invalidate();
      return;
    case win::CN_DRAWITEM:
      // During destruction the canvases may already be freed, so a late request to draw is
      // dropped.
      if (!ComponentState().Contains(rtl::csDestroying) && Message.LParam)
        DrawItem(*reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam));
      return;
    case win::CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<win::MEASUREITEMSTRUCT*>(Message.LParam);
      if (!mis) return;
      // The button reports the size it already has, so being owner-drawn does not change its
      // measures.
      mis->itemWidth = win::UINT(Width());
      mis->itemHeight = win::UINT(Height());
      return;
    }
    case win::CN_KEYDOWN:
    case win::CN_SYSKEYDOWN: {
      gui::TWMKey key(Message);
      // A shortcut of the popup menu is used up here, before the framework sees the key. Any other
      // key leaves the switch and takes the usual way.
      if (IsPopupMenuShortCut(FPopupMenu, key)) {
        Message.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------- items

RTL_IMPLEMENT_CLASS(editors::TcxRadioGroupItem)
RTL_IMPLEMENT_CLASS(editors::TcxRadioGroupItems)
RTL_IMPLEMENT_CLASS(editors::TcxCustomRadioGroupProperties)
RTL_IMPLEMENT_CLASS(editors::TcxRadioGroupProperties)
RTL_IMPLEMENT_CLASS(editors::TcxCustomRadioGroupViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxCustomRadioGroupViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomRadioGroupButton)
RTL_IMPLEMENT_CLASS(editors::TcxCustomRadioGroup)
RTL_IMPLEMENT_CLASS(editors::TcxRadioGroup)
RTL_IMPLEMENT_CLASS(editors::TcxFilterRadioGroupHelper)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomRadioGroupProperties, TcxEditStyle, TcxCustomRadioGroupViewData,
                             TcxCustomRadioGroupViewInfo)
CX_IMPLEMENT_EDIT_PROPERTIES(TcxRadioGroupProperties, TcxEditStyle, TcxCustomRadioGroupViewData,
                             TcxCustomRadioGroupViewInfo)

namespace {

bool SameExactly(const rtl::Variant& A, const rtl::Variant& B) {
  return A.VarType() == B.VarType() && VariantsEqual(A, B);
}

// Construct and IsDefaultCaptionStored both look the text up here. As long as the lookup gives the
// same text, a caption nobody changed compares equal and is not stored.
std::string LocalizedDefaultCaption() {
  std::string text;
  SetLocalizedResString("", text);
  return text;
}

}  // namespace

void TcxRadioGroupItem::Construct() {
  // Null means that the item has no value of its own: its caption then stands for the value in
  // GetItemIndexByValue and in TextToEditValue.
  FValue = rtl::Null();
  inherited::Construct();
}

// A value that equals nothing, itself included (NaN), would never find its
// item again: refused.
void TcxRadioGroupItem::SetValue(const rtl::Variant& Value) {
  if (SameExactly(FValue, Value) || !VariantsEqual(Value, Value)) return;
  FValue = Value;
  // An item outside a collection has nobody to tell, so the value is changed without a notice.
  if (TcxButtonGroupItems* items = Items()) items->ItemChanged(this, -1, bgcChanged);
}

void TcxRadioGroupItem::Assign(rtl::TPersistent* Source) {
  // A source of another class has no value to copy, and the item keeps its own. The rest is left
  // to the inherited method in either case.
  if (auto* source = dynamic_cast<TcxRadioGroupItem*>(Source)) SetValue(source->FValue);
  inherited::Assign(Source);
}

// -------------------------------------------------------------- properties

void TcxCustomRadioGroupProperties::Construct() {
  inherited::Construct();
  FDefaultCaption = LocalizedDefaultCaption();
  FDefaultValue = rtl::Null();
}

TcxButtonGroupItems* TcxCustomRadioGroupProperties::CreateItems() {
  return rtl::Create<TcxRadioGroupItems>(this, &TcxRadioGroupItem::StaticClass());
}

void TcxCustomRadioGroupProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomRadioGroupProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The whole copy is one update. The end runs through TFinally so that the count stays balanced
  // when the inherited copy raises.
  BeginUpdate();
  rtl::TFinally ended([&] { EndUpdate(true); });
  inherited::Assign(Source);
  FDefaultCaption = source->FDefaultCaption;
  SetDefaultValue(source->FDefaultValue);
  SetWordWrap(source->WordWrap());
}

void TcxCustomRadioGroupProperties::SetDefaultCaption(const std::string& Value) {
  if (FDefaultCaption == Value) return;
  FDefaultCaption = Value;
  Changed();
}

bool TcxCustomRadioGroupProperties::IsDefaultCaptionStored() const {
  return FDefaultCaption != LocalizedDefaultCaption();
}

void TcxCustomRadioGroupProperties::SetDefaultValue(const rtl::Variant& Value) {
  if (SameExactly(FDefaultValue, Value)) return;
  FDefaultValue = Value;
  Changed();
}

// Finds the first item that stands for a value, so of two items with equal values the later one is
// never found. An item without a value is matched by its caption. With the items {Null, "Yes"} and
// {2, "No"}, the value "Yes" gives 0 and 2 gives 1, but "No" gives -1, because the second item is
// known only by its value.
rtl::Integer TcxCustomRadioGroupProperties::GetItemIndexByValue(const rtl::Variant& AValue) {
  TcxRadioGroupItems* items = Items();
  for (rtl::Integer i = 0; i < items->Count(); ++i) {
    TcxRadioGroupItem* item = items->Items(i);
    if (item->Value().IsNull() ? item->Caption() == rtl::VarToStr(AValue) : VariantsEqual(AValue, item->Value()))
      return i;
  }
  return -1;
}

bool TcxCustomRadioGroupProperties::CompareDisplayValues(const rtl::Variant& AEditValue1,
                                                         const rtl::Variant& AEditValue2) {
  // Two values look the same when they lead to the same item. Two different values that match no
  // item both give -1 and also count as equal, since both show the default caption.
  return GetItemIndexByValue(AEditValue1) == GetItemIndexByValue(AEditValue2);
}

void TcxCustomRadioGroupProperties::GetDisplayTextW(const rtl::Variant& AEditValue, bool, std::string& AText, bool) {
  const rtl::Integer index = GetItemIndexByValue(AEditValue);
  AText = index == -1 ? FDefaultCaption : Items()->Items(index)->Caption();
}

void TcxCustomRadioGroupProperties::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                                        bool) {
  // The display value of this editor is an item index and not a text. TextToEditValue turns such
  // an index back into a value, and ApplyFilterValue reads it as an integer.
  ADisplayValue = rtl::Variant(int32_t(GetItemIndexByValue(AEditValue)));
}

rtl::Integer TcxCustomRadioGroupProperties::GetColumnCount() {
  // There are never more columns than items, and never fewer than one: 3 columns with 2 items give
  // 2, and a group without items gives 1 where the minimum alone would give 0.
  const rtl::Integer c = std::min(Columns(), Items()->Count());
  return c == 0 ? 1 : c;
}

// --------------------------------------------------------------- view info

TcxCustomRadioGroupViewInfo::TcxCustomRadioGroupViewInfo() { GetRadioButtonImages(); }

bool TcxCustomRadioGroupViewInfo::IsButtonGlyphTransparent(TcxGroupBoxButtonViewInfo* AButton) {
  // The first test answers for the whole group. Otherwise a glyph shows what is behind it only
  // when a theme draws it and the theme says that this state is partly transparent; a ThemeState
  // of 0 means that no theme state was set.
  if (IsBackgroundTransparent()) return true;
  return AButton->Data.NativeStyle && AButton->Data.ThemeState != 0 &&
         IsThemeBackgroundPartiallyTransparent(AcquireThemeHandle(tcButton), win::BP_RADIOBUTTON,
                                               AButton->Data.ThemeState);
}

namespace {

// Styles without a case of their own are drawn as lfStandard.
TcxLookAndFeelKind KindOfButtonStyle(TcxEditButtonStyle AStyle) {
  switch (AStyle) {
    case btsFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

}  // namespace

void TcxCustomRadioGroupViewInfo::DrawButtonGlyph(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButton,
                                                  const TRect& AGlyphRect) {
  // The clip region is put back on every way out, the early return of the themed drawing included.
  // Clipping to the button's bounds keeps a glyph from running into its neighbour.
  TcxRegion* saved = ACanvas->CopyClipRegion();
  rtl::TFinally restore([&] { ACanvas->ApplyClipRegion(saved); });
  ACanvas->IntersectWithClip(AButton->Bounds);
  if (AButton->Data.NativeStyle && AButton->Data.ThemeState != 0) {
    win::RECT r = AGlyphRect;
    DrawThemeBackground(AcquireThemeHandle(tcButton), ACanvas->Handle(), win::BP_RADIOBUTTON,
                        AButton->Data.ThemeState, &r);
    return;
  }
  // This order belongs to Data.State and differs from kPainterStates above: 1 is normal, 2 pressed
  // and 3 hot. The theme tables in CalculateButtonNativeState follow the same order, so all of
  // them must change together.
  static constexpr TcxPainterButtonState kStates[] = {pbsDisabled, pbsNormal, pbsPressed, pbsHot};
  TcxCustomLookAndFeelPainterClass painter = PainterForKind(false, KindOfButtonStyle(AButton->Data.Style));
  // The mark follows the view info's ItemIndex and not a live button, so the group can be painted
  // without any child buttons. Focus is passed as false because DrawButtonCaption draws it around
  // the text.
  painter->PaintRadioButton(ACanvas, AGlyphRect.left, AGlyphRect.top, kStates[AButton->Data.State],
                            AButton->Index == ItemIndex, false,
                            IsBackgroundTransparent() ? gui::clDefault : FillColor, Designing);
}

void TcxCustomRadioGroupViewInfo::DrawButtonCaption(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButton,
                                                    const TRect& AGlyphRect) {
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(TextColor);
  PrepareCanvas(ACanvas);
  TRect r = AButton->Bounds;
  if (ButtonAlignment == gui::taRightJustify)
    r.left = AGlyphRect.right;
  else
    r.right = AGlyphRect.left;
  ACanvas->Brush()->SetStyle(gui::bsClear);
  // The text starts 3 pixels from a themed glyph and 5 from a plain one: with the glyph ending at
  // 20 it starts at 23 or 25. These are the left margins an in-place child button uses in
  // AdjustCaptionRect, and they should stay equal so that text does not jump between painting and
  // editing.
  if (AButton->Data.NativeStyle) {
    r.left += 3;
    r.top -= 1;
    r.bottom += 1;
  } else {
    r.left += 5;
    r.right -= 1;
  }
  if (PaintingCopy) {
    r.top -= 1;
    r.bottom -= 1;
  }
  ACanvas->DrawTextInRect(AButton->Caption, r, DrawTextFlags, true);
  ACanvas->Brush()->SetStyle(gui::bsSolid);
  // In place, no focus rectangle is drawn here. Otherwise r is measured again around the text,
  // grown by one pixel on each side and by one more at the bottom, as the single button does it.
  if (IsInplace || !Focused) return;
  ACanvas->CalcTextRect(AButton->Caption, r, DrawTextFlags);
  r = cxRectDeflate(r, -1);
  r.bottom += 1;
  ACanvas->SetBrushColor(FillColor);
  ACanvas->Canvas()->DrawFocusRect(r);
}

// --------------------------------------------------------------- view data

void TcxCustomRadioGroupViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                            rtl::Integer Button, gui::TShiftState Shift,
                                            TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  auto* vi = static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo);
  // Set before the inherited calculation, so that the layout done there already sees on which side
  // the glyphs stand.
  vi->ButtonAlignment = gui::taRightJustify;
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  GetRadioButtonGlyphSize(IsButtonNativeStyle(Style()->LookAndFeel()), vi->GlyphSize);
  vi->SetBackgroundColor(Style()->Color());
  // With a live editor the index comes from its checked button. Without one, PrepareDrawValue
  // finds it from the value to be painted.
  if (Edit) vi->ItemIndex = static_cast<TcxCustomRadioGroup*>(Edit)->ItemIndex();
}

void TcxCustomRadioGroupViewData::PrepareDrawValue(TcxCanvas*, const rtl::Variant& AEditValue,
                                                   TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo);
  // A preview has no meaningful value, so the first item is shown as checked.
  vi->ItemIndex = PreviewMode ? 0 : static_cast<TcxCustomRadioGroupProperties*>(Properties)->GetItemIndexByValue(AEditValue);
  if (PaintOptions & 2) vi->PaintFlags |= 2;
}

void TcxCustomRadioGroupViewData::GetButtonMetrics(bool, TcxCanvas* ACanvas, TcxButtonGroupMetrics& AMetrics) {
  const rtl::Integer inPlace = IsInplace ? 1 : 0;
  AMetrics = TcxButtonGroupMetrics{};
  // inPlace is 0 or 1 and switches between two sets of numbers: the left indent is 6 in a group of
  // its own and 1 in place, the layout correction -6 and -2, the outer padding 6 and 1, and the
  // wrap correction -6 and -5.
  AMetrics.LeftIndent = 6 - 5 * inPlace;
  AMetrics.LayoutWidthCorrection = 4 * inPlace - 6;
  AMetrics.ColumnSpacing = 0;
  // Without a canvas only the indents, corrections and spacing above are filled in. The glyph and
  // caption measures keep their initial values, so a caller that needs them has to pass a canvas.
  if (!ACanvas) return;
  const bool native = IsButtonNativeStyle(Style()->LookAndFeel());
  win::SIZE glyph;
  GetRadioButtonGlyphSize(native, glyph);
  AMetrics.GlyphWidth = glyph.cx;
  AMetrics.GlyphHeight = glyph.cy;
  AMetrics.CaptionExtra = native ? 5 : 7;
  AMetrics.CaptionIndent = native ? 1 : 3;
  AMetrics.OuterPadding = 6 - 5 * inPlace;
  AMetrics.WrapWidthCorrection = inPlace - 6;
}

void TcxCustomRadioGroupViewData::CalculateButtonNativeState(TcxCustomEditViewInfo* AViewInfo,
                                                             TcxGroupBoxButtonViewInfo* AButton) {
  // Zero stands for no theme state. DrawButtonGlyph and IsButtonGlyphTransparent test for it
  // before they ask the theme anything.
  AButton->Data.ThemeState = 0;
  if (!AButton->Data.NativeStyle) return;
  // Both tables are indexed by Data.State in the order disabled, normal, pressed, hot. The theme
  // counts normal, hot, pressed, disabled from 1 for unchecked and from 5 for checked buttons, so
  // a checked hot button (state 3) gives 6 and an unchecked disabled one (state 0) gives 4.
  static constexpr int kUnchecked[] = {4, 1, 3, 2}, kChecked[] = {8, 5, 7, 6};
  const bool checked = AButton->Index == static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo)->ItemIndex;
  AButton->Data.ThemePart = win::BP_RADIOBUTTON;
  AButton->Data.ThemeState = (checked ? kChecked : kUnchecked)[AButton->Data.State];
}

// ----------------------------------------------------------- child button

TcxCustomRadioGroup* TcxCustomRadioGroupButton::RadioGroup() const {
  // Null when the owner is not a radio group. The methods of this class test for that before they
  // use the result.
  return dynamic_cast<TcxCustomRadioGroup*>(Owner());
}

rtl::HRESULT TcxCustomRadioGroupButton::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  // Answering to this interface is what marks the button as a group's own.
  // TcxRadioButton::DrawCaption asks for it to decide how a disabled caption is coloured.
  if (rtl::GetInterfaces<IcxContainerInnerControl>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

TcxContainer* TcxCustomRadioGroupButton::GetControlContainer() { return RadioGroup(); }

void TcxCustomRadioGroupButton::Construct() {
  inherited::Construct();
  if (TcxCustomRadioGroup* group = RadioGroup()) {
    // The button enters itself in the group's list and Destruct takes it out again. With the
    // group's look and feel as master, it follows the style of the group.
    group->AddButton(this);
    LookAndFeel()->SetMaster(group->Style()->LookAndFeel());
  }
}

void TcxCustomRadioGroupButton::Destruct() {
  TcxEndSteps end;
  // The group must forget the button before the base class takes it apart. As a step of its own,
  // it cannot keep the inherited end from running.
  if (TcxCustomRadioGroup* group = RadioGroup()) end([&] { group->RemoveButton(this); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

// The painting inherited from TcxRadioButton asks these questions, so answering them from the
// group makes its buttons look like one control. Without a group each answer is false.
bool TcxCustomRadioGroupButton::IsInPlaceMode() { return RadioGroup() && RadioGroup()->IsInPlaceMode(); }
bool TcxCustomRadioGroupButton::IsNativeBackground() {
  return RadioGroup() && RadioGroup()->IsParentBackgroundUsed();
}
bool TcxCustomRadioGroupButton::IsNativeStyle() { return RadioGroup() && RadioGroup()->HasNativeButtons(); }
bool TcxCustomRadioGroupButton::IsTransparent() { return RadioGroup() && RadioGroup()->IsTransparent(); }

bool TcxCustomRadioGroupButton::GroupDrawsBackground() {
  TcxCustomRadioGroup* group = RadioGroup();
  // The call without a canvas serves only as a question here. The drawing itself is done by
  // DoCustomDrawAt in DrawBackground.
  return group && group->ViewInfo() && group->ViewInfo()->DoCustomDraw(nullptr);
}

bool TcxCustomRadioGroupButton::IsTransparentBackground() {
  return inherited::IsTransparentBackground() || GroupDrawsBackground();
}

// The group's custom drawing paints under the button as it does under the
// group: the button's canvas is moved to the group's origin for it.
void TcxCustomRadioGroupButton::DrawBackground() {
  if (GroupDrawsBackground())
    RadioGroup()->ViewInfo()->DoCustomDrawAt(ButtonCanvas(), TPoint{Left(), Top()});
  else
    inherited::DrawBackground();
}

bool TcxCustomRadioGroupButton::CanFocus() {
  TcxCustomRadioGroup* group = RadioGroup();
  // A button in a group that cannot take the focus cannot take it either, whatever its own state.
  return group ? group->CanFocus() && inherited::CanFocus() : inherited::CanFocus();
}

void TcxCustomRadioGroupButton::Click() {
  inherited::Click();
  TcxCustomRadioGroup* group = RadioGroup();
  // A click on a button is also a click on the group. Buttons checked while the group loads must
  // not raise its OnClick.
  if (group && !group->ComponentState().Contains(rtl::csLoading)) group->Click();
}

// The group decides: taking the focus checks the button when the group
// may change (the arrows move the focus, so they check as a click does).
void TcxCustomRadioGroupButton::DoEnter() {
  // This goes past TcxRadioButton::DoEnter on purpose: that method would check and click the
  // button without asking, even in a group that may not be changed.
  gui::TRadioButton::DoEnter();
  if (TcxCustomRadioGroup* group = RadioGroup()) group->ButtonEntered(this);
}

void TcxCustomRadioGroupButton::DoExit() {
  inherited::DoExit();
  if (TcxCustomRadioGroup* group = RadioGroup()) group->RefreshAtCursor(false);
}

void TcxCustomRadioGroupButton::KeyPress(char& Key) {
  inherited::KeyPress(Key);
  TcxCustomRadioGroup* group = RadioGroup();
  // Space would check the button through the window's own handling, so it is cleared when the
  // group may not change, and Backspace with it.
  if ((Key == 8 || Key == ' ') && group && !group->CanModify()) Key = 0;
}

bool TcxCustomRadioGroupButton::ExecuteAction(gui::TBasicAction* Action) {
  // The base's handlers may free the editor, and this control with it.
  const rtl::TObjectWatch alive(this);
  if (inherited::ExecuteAction(Action)) return true;
  if (!alive.Alive()) return false;
  TcxCustomRadioGroup* group = RadioGroup();
  // An action the button does not take itself is offered to the group's data binding.
  return group && group->BindingExecutesAction(Action);
}

bool TcxCustomRadioGroupButton::UpdateAction(gui::TBasicAction* Action) {
  // The base's handlers may free the editor, and this control with it.
  const rtl::TObjectWatch alive(this);
  if (inherited::UpdateAction(Action)) return true;
  if (!alive.Alive()) return false;
  TcxCustomRadioGroup* group = RadioGroup();
  return group && group->BindingUpdatesAction(Action);
}

// Keys go to the group's popup menus first; a press starts the group's
// automatic drag.
void TcxCustomRadioGroupButton::WndProc(win::TMessage& Message) {
  TcxCustomRadioGroup* group = RadioGroup();
  if (group && (group->ForwardKeyMessage(Message) || group->BeginAutoDragOnPress(Message))) return;
  inherited::WndProc(Message);
}

void TcxCustomRadioGroupButton::DefaultHandler(win::TMessage& Message) {
  TcxCustomRadioGroup* group = RadioGroup();
  if (group && group->InnerControlDefaultHandler(Message)) return;
  inherited::DefaultHandler(Message);
}

void TcxCustomRadioGroupButton::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::CN_COMMAND: CNCommand(Message); return;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS: WMFocusMessage(Message); return;
    case win::WM_GETDLGCODE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // In place, the dialog keyboard handling would take the arrows and Tab to move between
      // controls. Asking for them makes them arrive here as ordinary keys.
      if (RadioGroup() && RadioGroup()->IsInPlaceMode()) Message.Result |= win::DLGC_WANTARROWS | win::DLGC_WANTTAB;
      return;
    default: inherited::Dispatch(Message);
  }
}

// The focus moving between a button and anything but the group itself is
// the group's focus change.
void TcxCustomRadioGroupButton::WMFocusMessage(win::TMessage& Message) {
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  if (!self.Alive() || ComponentState().Contains(rtl::csDestroying)) return;
  TcxCustomRadioGroup* group = RadioGroup();
  // WParam names the other window in the change: the one that loses the focus for WM_SETFOCUS, the
  // one that gets it for WM_KILLFOCUS. HandleAllocated is asked first so that reading Handle does
  // not create a window.
  if (!group || (group->HandleAllocated() && win::HWND(Message.WParam) == group->Handle())) return;
  group->FocusChanged();
}

void TcxCustomRadioGroupButton::CNCommand(win::TMessage& Message) {
  // The handlers called below can lead to another command for the same button while this one still
  // runs. The flag drops it, so that one press is not handled twice.
  if (FInCommand) return;
  // The group's OnEditing, OnClick and change events may free the group,
  // and this button with it.
  const rtl::TObjectWatch self(this);
  FInCommand = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FInCommand = false;
  });
  const win::WORD code = win::HIWORD(Message.WParam);
  if (code != win::BN_CLICKED && code != win::BN_DOUBLECLICKED) return;
  TcxCustomRadioGroup* group = RadioGroup();
  // A read-only group leaves an unchecked button unchecked.
  try {
    // A checked button changes nothing, so it passes without asking the group. Otherwise CanModify
    // comes before DoEditing, so a read-only group raises no OnEditing. The watch is asked last,
    // because DoEditing may have freed the button.
    if (Checked() || !group || (group->CanModify() && group->DoEditing() && self.Alive()))
      inherited::Dispatch(Message);
  } catch (...) {
    if (gui::Application) gui::Application->HandleException(this);
  }
}

// ------------------------------------------------------------- radio group

void TcxCustomRadioGroup::Initialize() {
  inherited::Initialize();
  // The style set is replaced as a whole below, so this flag is read first and put back
  // afterwards.
  const bool parentBackground = ControlStyle().Contains(gui::csParentBackground);
  gui::TControlStyle style{gui::csCaptureMouse, gui::csClickEvents, gui::csSetCaption, gui::csDoubleClicks,
                           gui::csReplicatable};
  if (parentBackground) style.Include(gui::csParentBackground);
  SetControlStyle(style);
  // Minus one means that nothing is checked. Loaded applies it when no index was set during
  // loading.
  FPendingItemIndex = -1;
  SetWidth(185);
  SetHeight(105);
}

// A group resized while designing shows its parent's background anew.
void TcxCustomRadioGroup::Resize() {
  inherited::Resize();
  if (IsDesigning() && IsParentBackgroundUsed() && HandleAllocated()) win::InvalidateRect(Handle(), nullptr, win::TRUE);
}

// The buttons are the group's own, as its scroll bars are: it never gives
// them a window region.
bool TcxCustomRadioGroup::IsOwnScrollControl(gui::TControl* AControl) {
  if (!AControl) return false;
  if (inherited::IsOwnScrollControl(AControl)) return true;
  const auto& buttons = InternalButtons();
  return std::find(buttons.begin(), buttons.end(), AControl) != buttons.end();
}

void TcxCustomRadioGroup::ParentBackgroundChanged() {
  // The buttons are windows of their own and would keep the old setting, so it is passed on to
  // each. Drag mode, drag kind and cursor are handled the same way below.
  for (rtl::Integer i = 0; i < ButtonCount(); ++i) RadioButton(i)->SetParentBackground(ParentBackground());
}

void TcxCustomRadioGroup::SetDragMode(gui::TDragMode Value) {
  inherited::SetDragMode(Value);
  for (rtl::Integer i = 0; i < ButtonCount(); ++i) RadioButton(i)->SetDragMode(Value);
}

void TcxCustomRadioGroup::SetDragKind(gui::TDragKind Value) {
  inherited::SetDragKind(Value);
  for (rtl::Integer i = 0; i < ButtonCount(); ++i) RadioButton(i)->SetDragKind(Value);
}

void TcxCustomRadioGroup::CursorChanged() {
  inherited::CursorChanged();
  for (rtl::Integer i = 0; i < ButtonCount(); ++i) RadioButton(i)->SetCursor(Cursor());
}

TcxCustomRadioGroupButton* TcxCustomRadioGroup::RadioButton(rtl::Integer Index) const {
  // The cast is unchecked and relies on CreateButton making only this class. A descendant that
  // creates other buttons has to override both.
  return static_cast<TcxCustomRadioGroupButton*>(Buttons(Index));
}

gui::TWinControl* TcxCustomRadioGroup::CreateButton() { return rtl::Create<TcxCustomRadioGroupButton>(this); }

// The index is searched for each time because the buttons themselves hold the answer. The first
// checked one counts, and -1 means that none is.
rtl::Integer TcxCustomRadioGroup::ItemIndex() {
  for (rtl::Integer i = 0; i < ButtonCount(); ++i)
    if (RadioButton(i)->Checked()) return i;
  return -1;
}

void TcxCustomRadioGroup::SetItemIndex(rtl::Integer Value) {
  // During loading the items and their buttons may not be there yet, so the limit below would turn
  // a good index into -1. The index is kept as it is and Loaded applies it.
  if (ComponentState().Contains(rtl::csReading) || ComponentState().Contains(rtl::csLoading)) {
    FPendingItemIndex = Value;
    return;
  }
  // An index out of range is moved to the nearest valid one: with 3 buttons 7 becomes 2 and -5
  // becomes -1. Without buttons only -1 is left.
  Value = std::clamp<rtl::Integer>(Value, -1, ButtonCount() - 1);
  rtl::Variant value;
  TextToEditValue(rtl::Variant(int32_t(Value)), value, ShowsEditText());
  ApplyItemIndex(value, Value);
}

// The change events, and OnClick of the button checked, may free the
// group: nothing of it is touched after that.
void TcxCustomRadioGroup::ApplyItemIndex(const rtl::Variant& AEditValue, rtl::Integer AIndex) {
  const rtl::TObjectWatch self(this);
  // The base class's method is named outright, because this class's own InternalSetEditValue would
  // call back into ApplyItemIndex. The value is stored before any button changes, so an OnClick
  // handler already finds the new one.
  TcxCustomEdit::InternalSetEditValue(AEditValue);
  if (!self.Alive()) return;
  const rtl::Integer checked = ItemIndex();
  if (checked != AIndex) {
    if (AIndex < 0) {
      // There is no button for "nothing", so the checked one has to be unchecked by hand.
      if (checked >= 0) RadioButton(checked)->SetChecked(false);
    } else if (AIndex < ButtonCount()) {
      // Clicks may still be turned off on the button. They are enabled so that checking it raises
      // its OnClick.
      RadioButton(AIndex)->EnableClicks();
      RadioButton(AIndex)->SetChecked(true);
    }
    if (!self.Alive()) return;
    // A value set during loading would otherwise be undone when Loaded applies the older pending
    // index.
    if (ComponentState().Contains(rtl::csLoading)) FPendingItemIndex = ItemIndex();
    FireChange();
    if (!self.Alive()) return;
  } else if (!IsUserEditing()) {
    // The same index set by code and not by the user leaves nothing to post, so the editor no
    // longer counts as modified.
    SetModified(false);
  }
  RefreshAtCursor(false);
}

void TcxCustomRadioGroup::InternalSetEditValue(const rtl::Variant& AValue) {
  ApplyItemIndex(AValue, ActiveProperties()->GetItemIndexByValue(AValue));
}

// The incoming value is an item index.
void TcxCustomRadioGroup::TextToEditValue(const rtl::Variant& ADisplayValue, rtl::Variant& AEditValue, bool) {
  const rtl::Integer index = ADisplayValue.IsNull() || ADisplayValue.IsEmpty() ? -1 : ADisplayValue.AsInteger();
  TcxRadioGroupItems* items = ActiveProperties()->Items();
  // An index without an item, which is where Null and empty values end up as well, gives the
  // default value.
  if (index < 0 || index >= items->Count()) {
    AEditValue = ActiveProperties()->DefaultValue();
    return;
  }
  TcxRadioGroupItem* item = items->Items(index);
  // The inverse of GetItemIndexByValue: an item without a value gives its caption. The item {Null,
  // "Yes"} at index 0 gives "Yes", which that method finds at 0 again.
  AEditValue = item->Value().IsNull() ? rtl::Variant(item->Caption()) : item->Value();
}

void TcxCustomRadioGroup::Loaded() {
  inherited::Loaded();
  if (!DataBinding()->ProviderInterface()->HasDataStore()) TcxCustomEdit::InternalSetEditValue(ActiveProperties()->DefaultValue());
  // Showing the loaded index is not a change made by the user, so change events and clicks are
  // locked while it is applied.
  LockChangeEvents(true);
  LockClick(true);
  rtl::TFinally done([&] {
    LockClick(false);
    LockChangeEvents(false, false);
  });
  // The inherited Loaded has cleared the loading state, so this call now applies the index and
  // does not park it again.
  SetItemIndex(FPendingItemIndex);
}

void TcxCustomRadioGroup::Activate(TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  inherited::Activate(AEditData);
  if (!self.Alive() || ButtonCount() == 0) return;
  // With nothing checked the first button gets the focus. Taking it leads to ButtonEntered, which
  // checks that button if the group may change.
  const rtl::Integer index = std::max<rtl::Integer>(ItemIndex(), 0);
  if (RadioButton(index)->CanFocus()) RadioButton(index)->SetFocus();
}

bool TcxCustomRadioGroup::IsFocusedTest() {
  if (FocusedButton() != -1) return false;
  return inherited::IsFocusedTest();
}

// With nothing checked neither the group nor its buttons take a Tab stop.
void TcxCustomRadioGroup::GetTabOrderList(std::vector<gui::TWinControl*>& List) {
  inherited::GetTabOrderList(List);
  std::erase(List, static_cast<gui::TWinControl*>(this));
  if ((TabStop() || Focused()) && ItemIndex() != -1)
    for (rtl::Integer i = 0; i < ButtonCount(); ++i)
      if (RadioButton(i)->Enabled()) List.push_back(RadioButton(i));
}

void TcxCustomRadioGroup::ArrangeButtons() {
  inherited::ArrangeButtons();
  // The buttons and their view infos are separate lists and may differ in length for a moment, so
  // the loop stops at the shorter one.
  for (rtl::Integer i = 0; i < ButtonCount() && i < ViewInfo()->ButtonCount(); ++i) {
    auto* info = static_cast<TcxGroupBoxButtonViewInfo*>(ViewInfo()->ButtonsInfo[size_t(i)]);
    RadioButton(i)->SetColumn(info->Column);
    RadioButton(i)->SetRow(info->Row);
  }
}

win::HDC TcxCustomRadioGroup::GetButtonDC(rtl::Integer AIndex) {
  TcxCanvas* canvas = RadioButton(AIndex)->ButtonCanvas();
  // A device context is returned only when the canvas already has one, so asking does not create
  // any.
  return canvas && canvas->Canvas()->HandleAllocated() ? canvas->Handle() : nullptr;
}

void TcxCustomRadioGroup::ApplyStyleToButtons() {
  inherited::ApplyStyleToButtons();
  // All buttons take their style from the first view info, so without one there is nothing to
  // read.
  if (ViewInfo()->ButtonCount() == 0) return;
  const TcxLookAndFeelKind kind = KindOfButtonStyle(ViewInfo()->ButtonsInfo[0]->Data.Style);
  for (rtl::Integer i = 0; i < ButtonCount(); ++i) {
    TcxCustomRadioGroupButton* b = RadioButton(i);
    b->LookAndFeel()->SetKind(kind);
    // DrawCaption does not grey a disabled button that belongs to a group. The disabled colour has
    // to reach it through its font, which happens here.
    if (!b->Enabled()) b->Font()->SetColor(StyleDisabled()->ResolvedFont()->Color());
    b->SetTransparent(Transparent());
  }
}

// The checked place stays at its index across item changes; while the group
// is loaded, the index read waits for Loaded (setting it here would replace
// the pending index with the unchecked buttons' -1).
void TcxCustomRadioGroup::SynchronizeButtons() {
  // Read before the inherited call, which may add or remove buttons. If the last of three items
  // was checked and is deleted, index 2 is set again on two buttons and becomes 1.
  const rtl::Integer index = ItemIndex();
  // A focused button disabled or freed moves the focus out (OnExit), and
  // checking the index again may fire the change events: either may free
  // the group.
  const rtl::TObjectWatch self(this);
  inherited::SynchronizeButtons();
  if (!self.Alive() || ComponentState().Contains(rtl::csReading)) return;
  if (!ComponentState().Contains(rtl::csLoading)) SetItemIndex(index);
  if (!self.Alive()) return;
  TcxRadioGroupItems* items = ActiveProperties()->Items();
  for (rtl::Integer i = 0; i < ButtonCount() && i < items->Count(); ++i) {
    RadioButton(i)->SetCaption(items->Items(i)->Caption());
    RadioButton(i)->SetWordWrap(ActiveProperties()->WordWrap());
  }
}

// OnEditing, OnClick, the change events, validation and posting may free
// the group: nothing of it is touched after that.
void TcxCustomRadioGroup::ButtonEntered(TcxCustomRadioGroupButton* AButton) {
  RefreshAtCursor(false);
  if (AButton->Checked()) return;
  // Focus tells a user's action from a change made by code. Without it the group neither asks
  // DoEditing nor counts the change as the user's.
  const bool focused = AButton->Focused();
  const rtl::TObjectWatch self(this);
  {
    // The value and the checked button change one after the other. The change events wait until
    // both are done, so a handler does not see them disagree.
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false, true);
    });
    if (!focused || DoEditing()) {
      if (!self.Alive()) return;
      const bool saved = IsUserEditing();
      // ApplyItemIndex looks at this flag to decide whether it may clear the modified state. The
      // old value is put back because an outer edit may be running.
      SetUserEditing(focused);
      rtl::TFinally restore([&] {
        if (self.Alive()) SetUserEditing(saved);
      });
      const auto& buttons = InternalButtons();
      const auto it = std::find(buttons.begin(), buttons.end(), static_cast<gui::TWinControl*>(AButton));
      // The button's place in the group's list is its item index, so both lists must keep the same
      // order.
      SetItemIndex(rtl::Integer(it - buttons.begin()));
    }
  }
  // Posting comes after the block above, when the change events have been let out. Validation
  // stands last in the test, so it runs only when there is a modified value to post.
  if (self.Alive() && focused && ActiveProperties()->ImmediatePost() && !IsDesigning() && DataBinding()->IsEditorModified() &&
      ValidateEdit(true))
    PostEditValue(false);
}

void TcxCustomRadioGroup::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::CM_DIALOGCHAR:
      if (gui::IsAccel(rtl::Word(Message.WParam), Caption()) && CanFocus()) {
        SelectFirst();
        Message.Result = 1;
        return;
      }
      break;
    case win::CM_CTL3DCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      RefreshAtCursor(false);
      return;
    case win::WM_APP + 106: {
      const rtl::Integer index = rtl::Integer(Message.WParam);
      // The index arrives in WParam and is checked against the present count, since the buttons
      // may have changed since it was chosen.
      if (index >= 0 && index < ButtonCount() && RadioButton(index)->CanFocus()) RadioButton(index)->SetFocus();
      return;
    }
    default: break;
  }
  inherited::Dispatch(Message);
}

// ------------------------------------------------------------ filter helper

// The captions only: the base preparation of a combo box is not run.
void TcxFilterRadioGroupHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* AEditProperties, bool) const {
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
  // With a pair of other classes the list is left as it is.
  if (!combo || !radio) return;
  PrepareFixedList(combo);
  // The captions go in by item order, so an index chosen in the combo box is also the index of the
  // item. GetFilterValue relies on that.
  for (rtl::Integer i = 0; i < radio->Items()->Count(); ++i) combo->Items()->Add(radio->Items()->Items(i)->Caption());
}

void TcxFilterRadioGroupHelper::GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                               rtl::Variant& AValue, std::string& AText) const {
  auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
  if (!radio) return;
  const rtl::Integer index = ItemIndexOf(AEdit);
  // No choice, or an index past the items, stands for the group's default value and caption.
  if (index < 0 || index >= radio->Items()->Count()) {
    AValue = radio->DefaultValue();
    AText = radio->DefaultCaption();
    return;
  }
  AValue = radio->Items()->Items(index)->Value();
  AText = radio->Items()->Items(index)->Caption();
}

void TcxFilterRadioGroupHelper::ApplyFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                                 const rtl::Variant& AValue) const {
  auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
  if (!radio) return;
  rtl::Variant display;
  // The value is turned into an index by the same search the group uses. A value that matches no
  // item gives -1, so nothing is selected.
  radio->PrepareDisplayValue(AValue, display, AEdit && AEdit->Focused());
  SetItemIndexOf(AEdit, display.AsInteger());
}

// ---------------------------------------------------------- unit start-up

namespace {
// The value after a name is its default and has to match what a new button really has, because a
// property at its default is not written out. ParentBackground has true here since Construct sets
// it.
constexpr rtl::TPropInfo kRadioButtonProps[] = {
    rtl::Prop<&TcxRadioButton::Action, &TcxRadioButton::SetAction>("Action"),
    rtl::Prop<&TcxRadioButton::LookAndFeel, &TcxRadioButton::SetLookAndFeel>("LookAndFeel"),
    rtl::Prop<&TcxRadioButton::ParentBackground, &TcxRadioButton::SetParentBackground>("ParentBackground", true),
    rtl::Prop<&TcxRadioButton::PopupMenu, &TcxRadioButton::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&TcxRadioButton::Transparent, &TcxRadioButton::SetTransparent>("Transparent", false),
    rtl::Prop<&TcxRadioButton::OnDragDrop, &TcxRadioButton::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&TcxRadioButton::OnDragOver, &TcxRadioButton::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&TcxRadioButton::OnEndDock, &TcxRadioButton::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&TcxRadioButton::OnEndDrag, &TcxRadioButton::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&TcxRadioButton::OnStartDock, &TcxRadioButton::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&TcxRadioButton::OnStartDrag, &TcxRadioButton::SetOnStartDrag>("OnStartDrag"),
};

using RI = TcxRadioGroupItem;
// Value has no fixed default, so IsValueStored decides whether it is written.
constexpr rtl::TPropInfo kRadioGroupItemProps[] = {
    rtl::Prop<&RI::Caption, &RI::SetCaption>("Caption"),
    rtl::Prop<&RI::Value, &RI::SetValue>("Value").StoredIf<&RI::IsValueStored>(),
    rtl::Prop<&RI::Tag, &RI::SetTag>("Tag", 0),
};

using RP = TcxRadioGroupProperties;
// The default caption comes from a localized text and cannot be a constant here, so
// IsDefaultCaptionStored compares it when needed.
constexpr rtl::TPropInfo kRadioGroupProps[] = {
    rtl::Prop<&RP::AssignedValues, &RP::SetAssignedValues>("AssignedValues"),
    rtl::Prop<&RP::ClearKey, &RP::SetClearKey>("ClearKey", 0),
    rtl::Prop<&RP::Columns, &RP::SetColumns>("Columns", 1),
    rtl::Prop<&RP::DefaultCaption, &RP::SetDefaultCaption>("DefaultCaption").StoredIf<&RP::IsDefaultCaptionStored>(),
    rtl::Prop<&RP::DefaultValue, &RP::SetDefaultValue>("DefaultValue").StoredIf<&RP::IsDefaultValueStored>(),
    rtl::Prop<&RP::ImmediatePost, &RP::SetImmediatePost>("ImmediatePost", false),
    rtl::Prop<&RP::Items, &RP::SetItems>("Items"),
    rtl::Prop<&RP::ReadOnly, &RP::SetReadOnly>("ReadOnly").StoredIf<&RP::IsReadOnlyStored>(),
    rtl::Prop<&RP::WordWrap, &RP::SetWordWrap>("WordWrap", false),
    rtl::Prop<&RP::OnChange, &RP::OnChange>("OnChange"),
    rtl::Prop<&RP::OnEditValueChanged, &RP::OnEditValueChanged>("OnEditValueChanged"),
};

using RG = TcxRadioGroup;
// ItemIndex can be read before the Properties whose items it points at. This works because
// SetItemIndex parks the index until Loaded. Its default of -1 agrees with the one Initialize
// gives FPendingItemIndex.
constexpr rtl::TPropInfo kRadioGroupControlProps[] = {
    rtl::Prop<&RG::Align, &RG::SetAlign>("Align", gui::alNone),
    rtl::Prop<&RG::Alignment, &RG::SetAlignment>("Alignment", alTopLeft),
    rtl::Prop<&RG::Anchors, &RG::SetAnchors>("Anchors").StoredIf<&RG::IsAnchorsStored>(),
    rtl::Prop<&RG::BiDiMode, &RG::SetBiDiMode>("BiDiMode").StoredIf<&RG::IsBiDiModeStored>(),
    rtl::Prop<&RG::Caption, &RG::SetCaption>("Caption"),
    rtl::Prop<&RG::Constraints, &RG::SetConstraints>("Constraints"),
    rtl::Prop<&RG::Ctl3D, &RG::SetCtl3D>("Ctl3D", true),
    rtl::Prop<&RG::DragCursor, &RG::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&RG::DragKind, &RG::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&RG::DragMode, &RG::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&RG::Enabled, &RG::SetEnabled>("Enabled", true).StoredIf<&RG::IsEnabledStored>(),
    rtl::Prop<&RG::ItemIndex, &RG::SetItemIndex>("ItemIndex", -1),
    rtl::Prop<&RG::ParentBackground, &RG::SetParentBackground>("ParentBackground", true),
    rtl::Prop<&RG::ParentBiDiMode, &RG::SetParentBiDiMode>("ParentBiDiMode", true),
    rtl::Prop<&RG::ParentColor, &RG::SetParentColor>("ParentColor", true),
    rtl::Prop<&RG::ParentCtl3D, &RG::SetParentCtl3D>("ParentCtl3D", true),
    rtl::Prop<&RG::ParentFont, &RG::SetParentFont>("ParentFont", true),
    rtl::Prop<&RG::ParentShowHint, &RG::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&RG::PopupMenu, &RG::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&RG::Properties, &RG::SetProperties>("Properties"),
    rtl::Prop<&RG::ShowHint, &RG::SetShowHint>("ShowHint").StoredIf<&RG::IsShowHintStored>(),
    rtl::Prop<&RG::Style, &RG::SetStyle>("Style"),
    rtl::Prop<&RG::StyleDisabled, &RG::SetStyleDisabled>("StyleDisabled"),
    rtl::Prop<&RG::StyleFocused, &RG::SetStyleFocused>("StyleFocused"),
    rtl::Prop<&RG::StyleHot, &RG::SetStyleHot>("StyleHot"),
    rtl::Prop<&RG::TabOrder, &RG::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&RG::TabStop, &RG::SetTabStop>("TabStop", true),
    rtl::Prop<&RG::Transparent, &RG::SetTransparent>("Transparent", false),
    rtl::Prop<&RG::Visible, &RG::SetVisible>("Visible", true).StoredIf<&RG::IsVisibleStored>(),
    rtl::Prop<&RG::OnClick, &RG::SetOnClick>("OnClick"),
    rtl::Prop<&RG::OnContextPopup, &RG::SetOnContextPopup>("OnContextPopup"),
    rtl::Prop<&RG::OnDragDrop, &RG::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&RG::OnDragOver, &RG::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&RG::OnEditing, &RG::OnEditing>("OnEditing"),
    rtl::Prop<&RG::OnEndDock, &RG::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&RG::OnEndDrag, &RG::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&RG::OnEnter, &RG::SetOnEnter>("OnEnter"),
    rtl::Prop<&RG::OnExit, &RG::SetOnExit>("OnExit"),
    rtl::Prop<&RG::OnStartDock, &RG::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&RG::OnStartDrag, &RG::SetOnStartDrag>("OnStartDrag"),
};

const char* const kRadioGroupDescription = "RadioGroup|Represents a group of radio buttons";

}  // namespace

void InitializecxRadioGroup() {
  // Each component's property table is registered before its class. The item and properties
  // classes get tables alone, as they live inside the group and its properties.
  rtl::RegisterProperties(TcxRadioButton::StaticClass(), kRadioButtonProps);
  rtl::RegisterClass(&TcxRadioButton::StaticClass());
  rtl::RegisterProperties(TcxRadioGroupItem::StaticClass(), kRadioGroupItemProps);
  rtl::RegisterProperties(TcxRadioGroupProperties::StaticClass(), kRadioGroupProps);
  rtl::RegisterProperties(TcxRadioGroup::StaticClass(), kRadioGroupControlProps);
  rtl::RegisterClass(&TcxRadioGroup::StaticClass());
  GetEditPropertiesRegistry()->Register(&TcxRadioGroupProperties::StaticClass(),
                                        cxGetResourceString(kRadioGroupDescription));
  // The pair ties the properties class to the helper that builds its filter editor.
  // FinalizecxRadioGroup has to name the same two to remove it.
  FilterEditsController()->Register(TcxRadioGroupProperties::StaticPropertiesClass(),
                                    cxFilterEditHelper<TcxFilterRadioGroupHelper>());
}

// The properties class stays in the registry; only the filter pair goes.
void FinalizecxRadioGroup() {
  FilterEditsController()->Unregister(TcxRadioGroupProperties::StaticPropertiesClass(),
                                      cxFilterEditHelper<TcxFilterRadioGroupHelper>());
}

}  // namespace editors
