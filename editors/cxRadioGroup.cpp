#include "editors/cxRadioGroup.h"

#include "editors/cxEditPaintUtils.h"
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
constexpr uint8_t kDisabled = 0, kHot = 1, kNormal = 2, kPressed = 3;

TRect Inflated(const TRect& R, rtl::Integer D) { return cxRectDeflate(R, -D); }
}  // namespace

void GetRadioButtonGlyphSize(bool NativeStyle, win::SIZE& Size) {
  if (NativeThemeUsable(NativeStyle, tcButton))
    Size = cxPainterClass<TcxWinXPLookAndFeelPainter>()->RadioButtonSize();
  else
    Size = cxPainterClass<TcxUltraFlatLookAndFeelPainter>()->TcxCustomLookAndFeelPainter::RadioButtonSize();
}

rtl::HRESULT TcxRadioButton::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxLookAndFeelHost, IcxMouseTrackingCaller>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxRadioButton::Construct() {
  inherited::Construct();
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csDoubleClicks});
  FControlCanvas = rtl::Create<gui::TControlCanvas>();
  FControlCanvas->SetControl(this);
  FCanvas = rtl::Create<TcxCanvas>(FControlCanvas);
  FLookAndFeel = rtl::Create<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxRadioButton::LookAndFeelChanged);
  SetParentBackground(true);
  GetRadioButtonImages();
}

void TcxRadioButton::Destruct() {
  EndMouseTracking(this);
  rtl::FreeAndNil(FLookAndFeel);
  rtl::FreeAndNil(FCanvas);
  rtl::FreeAndNil(FControlCanvas);
  inherited::Destruct();
}

void TcxRadioButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// Owner-drawn: the window never paints itself; everything comes through
// CN_DRAWITEM. The framework's alignment bit stays.
void TcxRadioButton::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Style = (Params.Style & ~win::DWORD(win::BS_TYPEMASK)) | win::BS_OWNERDRAW;
}

void TcxRadioButton::CreateHandle() {
  inherited::CreateHandle();
  RefreshButtonState();
}

void TcxRadioButton::Invalidate() {
  if (HandleAllocated()) win::InvalidateRect(Handle(), nullptr, win::FALSE);
}

bool TcxRadioButton::Focused() const { return !IsDesigning() && inherited::Focused(); }

void TcxRadioButton::SetPopupMenu(rtl::TComponent* Value) {
  if (!IsPopupMenu(Value)) Value = nullptr;
  if (Value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TcxRadioButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

// ------------------------------------------------------------------ styles

bool TcxRadioButton::IsInPlaceMode() { return false; }

bool TcxRadioButton::IsNativeStyle() { return NativeThemeUsable(FLookAndFeel->NativeStyle(), tcButton); }

bool TcxRadioButton::IsNativeBackground() {
  return IsNativeStyle() && ParentBackground() && !IsInPlaceMode() && !FTransparent;
}

bool TcxRadioButton::IsTransparent() { return FTransparent && !IsInPlaceMode(); }

bool TcxRadioButton::IsTransparentBackground() { return IsNativeBackground() || IsTransparent(); }

void TcxRadioButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

// ---------------------------------------------------------------- painting

void TcxRadioButton::DrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct) {
  FControlCanvas->SetHandle(DrawItemStruct.hDC);
  rtl::TFinally reset([&] { FControlCanvas->SetHandle(nullptr); });
  Paint();
}

void TcxRadioButton::DrawBackground() {
  if (IsTransparentBackground()) return;
  const TRect r = ClientRect();
  win::FillRect(FCanvas->Handle(), &r, GetSolidBrush(FCanvas, Color()));
}

void TcxRadioButton::Paint() {
  const TRect client{0, 0, Width(), Height()};
  if (IsTransparent())
    PaintParentInto(this, FCanvas, client, true);
  else if (IsNativeBackground())
    DrawParentBackground(this, FCanvas, client);
  const bool native = IsNativeStyle();
  if (native) DrawBackground();
  win::SIZE size;
  GetRadioButtonGlyphSize(native, size);
  FGlyphRect.top = (Height() - size.cy) / 2;
  FGlyphRect.bottom = FGlyphRect.top + size.cy;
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
  FCanvas->ExcludeFromClip(FGlyphRect);
  if (!native) DrawBackground();
  DrawCaption(native);
}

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
  if (Alignment() == gui::taRightJustify)
    r.left = FGlyphRect.right;
  else
    r.right = FGlyphRect.left;
  FCanvas->Brush()->SetStyle(gui::bsClear);
  AdjustCaptionRect(r, IsNative);
  const TcxDrawTextFlags flags = dtfAlignLeft | dtfAlignVCenter | dtfShowPrefix |
                                 (WordWrap() ? dtfDontClip | dtfWordBreak : dtfSingleLine);
  if (IsNativeBackground()) FControlCanvas->Refresh();
  const std::string caption = Caption();
  FCanvas->DrawTextInRect(caption, r, flags, inner || IsNative || Enabled());
  FCanvas->Brush()->SetStyle(gui::bsSolid);
  if (!Focused() || caption.empty()) return;
  TRect focus = r;
  FCanvas->CalcTextRect(caption, focus, flags);
  focus = Inflated(focus, 1);
  ++focus.bottom;
  if (IsInPlaceMode()) {
    focus.top = std::max<rtl::Integer>(focus.top, 1);
    focus.bottom = std::min(focus.bottom, Height() - 1);
    focus.right = std::min(focus.right, Width());
  } else {
    focus.left = std::max<rtl::Integer>(focus.left, 0);
    focus.top = std::max<rtl::Integer>(focus.top, 0);
    focus.right = std::min(focus.right, Width());
    focus.bottom = std::min(focus.bottom, Height());
    if (Alignment() == gui::taLeftJustify) focus.right = std::min(focus.right, FGlyphRect.left);
  }
  FCanvas->Brush()->SetColor(Color());
  FCanvas->Font()->SetColor(Font()->Color());
  FControlCanvas->DrawFocusRect(focus);
}

// ----------------------------------------------------------- button state

void TcxRadioButton::UpdateButtonState(rtl::Integer, gui::TShiftState AShift, const TPoint& P) {
  const TRect client = ClientRect();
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
  if (FButtonState == Value) return;
  FButtonState = Value;
  if (!HandleAllocated()) return;
  const TRect r = Inflated(FGlyphRect, 1);
  win::InvalidateRect(Handle(), &r, win::FALSE);
}

void TcxRadioButton::RefreshButtonState() {
  TPoint p;
  GetCursorPosition(p);
  UpdateButtonState(0, gui::KeyboardStateToShiftState(), ScreenToClient(p));
}

void TcxRadioButton::EnabledChanged() {
  RefreshButtonState();
  Invalidate();
}

void TcxRadioButton::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  UpdateButtonState(Button, Shift, {X, Y});
}

void TcxRadioButton::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  UpdateButtonState(Button, Shift, {X, Y});
}

void TcxRadioButton::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  UpdateButtonState(-1, Shift, {X, Y});
  BeginMouseTracking(this, ClientRect(), this);
}

void TcxRadioButton::MouseEnter(gui::TControl*) {
  RefreshButtonState();
  BeginMouseTracking(this, ClientRect(), this);
}

void TcxRadioButton::MouseLeave(gui::TControl*) {
  UpdateButtonState(-1, {}, {-1, -1});
  EndMouseTracking(this);
}

// Entering by the keyboard checks the button and clicks it once; a mouse
// press comes here with clicks suppressed and clicks through BN_CLICKED.
void TcxRadioButton::DoEnter() {
  inherited::DoEnter();
  if (Checked() || ClicksDisabled()) return;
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
  inherited::DoContextPopup(MousePos, Handled);
  if (Handled) return;
  const TPoint p = ContextPopupScreenPoint(this, MousePos);
  Handled = DoShowPopupMenu(FPopupMenu, p.x, p.y);
}

// At design time, or outside the client area, the framework's own handling.
void TcxRadioButton::WMContextMenu(gui::TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  TPoint p;
  bool handled = false;
  if (!IsDesigning() && GetContextMenuPoint(this, Message, p)) DoContextPopup(p, handled);
  Message.Result = handled;
  if (!handled) inherited::Dispatch(Message.Raw);
}

// ---------------------------------------------------------------- messages

void TcxRadioButton::Dispatch(win::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_ERASEBKGND: Message.Result = 1; return;
    case win::WM_CONTEXTMENU: {
      gui::TWMContextMenu m(Message);
      WMContextMenu(m);
      return;
    }
    case win::WM_WINDOWPOSCHANGED:
      inherited::Dispatch(Message);
      if (!ComponentState().Contains(rtl::csDestroying) && IsTransparentBackground()) Invalidate();
      return;
    case win::BM_SETCHECK:
      DefaultHandler(Message);
      if (HandleAllocated()) win::InvalidateRect(Handle(), &FGlyphRect, win::FALSE);
      return;
    case win::CM_ENABLEDCHANGED:
      inherited::Dispatch(Message);
      EnabledChanged();
      return;
    case win::CM_MOUSEENTER:
      inherited::Dispatch(Message);
      MouseEnter(MouseMessageControl(Message, this));
      return;
    case win::CM_MOUSELEAVE:
      inherited::Dispatch(Message);
      MouseLeave(MouseMessageControl(Message, this));
      return;
    case win::CM_SYSCOLORCHANGE:
      inherited::Dispatch(Message);
      Invalidate();
      return;
    case win::CN_DRAWITEM:
      if (!ComponentState().Contains(rtl::csDestroying))
        DrawItem(*reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam));
      return;
    case win::CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<win::MEASUREITEMSTRUCT*>(Message.LParam);
      mis->itemWidth = win::UINT(Width());
      mis->itemHeight = win::UINT(Height());
      return;
    }
    case win::CN_KEYDOWN:
    case win::CN_SYSKEYDOWN: {
      gui::TWMKey key(Message);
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

// ---------------------------------------------------------- unit start-up

namespace {
constexpr rtl::TPropInfo kRadioButtonProps[] = {
    rtl::Prop<&TcxRadioButton::LookAndFeel, &TcxRadioButton::SetLookAndFeel>("LookAndFeel"),
    rtl::Prop<&TcxRadioButton::ParentBackground, &TcxRadioButton::SetParentBackground>("ParentBackground", true),
    rtl::Prop<&TcxRadioButton::PopupMenu, &TcxRadioButton::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&TcxRadioButton::Transparent, &TcxRadioButton::SetTransparent>("Transparent", false),
};
}  // namespace

void InitializecxRadioGroup() {
  rtl::RegisterProperties(TcxRadioButton::StaticClass(), kRadioButtonProps);
  rtl::RegisterClass(&TcxRadioButton::StaticClass());
}

}  // namespace editors
