// The up-down and the track bar.
#include "platform/framework/ComCtrls.h"

#include <algorithm>

#include "platform/framework/ComCtrlsInternal.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"

// Presents the Win32 up-down and track bar controls. In both, the properties are kept in fields,
// sent on while a window exists, and replayed by CreateWnd into each new one; properties that
// become window styles recreate the window instead. The user's moves come back to Dispatch as
// scroll messages, which store the new position in FPosition and call the handlers. The up-down
// also asks its handlers beforehand, through a notification they can refuse, while the track bar
// only reports a change already made.
RTL_IMPLEMENT_CLASS(gui::TUpDown)
RTL_IMPLEMENT_CLASS(gui::TTrackBar)

namespace gui {

using namespace win;

// The names must stand in the order of the enumeration's values, here and in the four tables that
// follow, since a value is matched to its name by position.
const rtl::TTypeInfo* TypeInfoOf(TUDAlignButton) {
  static constexpr const char* kNames[] = {"udLeft", "udRight"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TUDAlignButton", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TUDOrientation) {
  static constexpr const char* kNames[] = {"udHorizontal", "udVertical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TUDOrientation", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TTrackBarOrientation) {
  static constexpr const char* kNames[] = {"trHorizontal", "trVertical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTrackBarOrientation", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TTickMark) {
  static constexpr const char* kNames[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTickMark", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TTickStyle) {
  static constexpr const char* kNames[] = {"tsNone", "tsAuto", "tsManual"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTickStyle", kNames);
  return &kInfo;
}

// ================================================================ up-down

void TUpDown::Construct() {
  inherited::Construct();
  // Sized like the arrows of a vertical scroll bar: one bar wide and two arrow buttons high.
  SetBounds(Left(), Top(), GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL) * 2);
  // Without csSetCaption the control's text does not follow its name.
  FControlStyle.Exclude(csSetCaption);
}

void TUpDown::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, UPDOWN_CLASSA);
  // With this style the window writes its position into the associated control's text by itself.
  Params.Style |= UDS_SETBUDDYINT;
  if (FAlignButton == udLeft) Params.Style |= UDS_ALIGNLEFT;
  else Params.Style |= UDS_ALIGNRIGHT;
  if (FArrowKeys) Params.Style |= UDS_ARROWKEYS;
  // The window style switches the thousands separator off, so it is the negation of the property.
  if (!FThousands) Params.Style |= UDS_NOTHOUSANDS;
  if (FWrap) Params.Style |= UDS_WRAP;
  if (FOrientation == udHorizontal) Params.Style |= UDS_HORZ;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TUpDown::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  UpdateWindow();
}

void TUpDown::UpdateWindow() {
  if (!HandleAllocated()) return;
  const HWND h = Handle();
  // The range goes first, because the window holds a position to the range it has at that moment.
  // The minimum may lie above the maximum, in which case the arrows run the other way.
  SendMessageA(h, UDM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
  // Each pair is the number of seconds an arrow has been held and the step from then on. With an
  // increment of 1 the steps are 1 at first, 5 after two seconds and 20 after five.
  const UDACCEL accel[] = {{0, UINT(FIncrement)}, {2, UINT(FIncrement * 5)}, {5, UINT(FIncrement * 20)}};
  SendMessageA(h, UDM_SETACCEL, 3, LPARAM(accel));
  // The associated control is set before the position, so that the position's text is written into
  // the right one. A null handle detaches it.
  SendMessageA(h, UDM_SETBUDDY, WPARAM(FAssociate ? FAssociate->Handle() : nullptr), 0);
  SendMessageA(h, UDM_SETPOS32, 0, FPosition);
}

rtl::SmallInt TUpDown::Position() {
  if (HandleAllocated()) {
    BOOL error = FALSE;
    const LRESULT pos = SendMessageA(Handle(), UDM_GETPOS32, 0, LPARAM(&error));
    // The window works the position out from the associated control's text, which may not be a
    // valid number. On an error the last good position stands, and otherwise it is stored in
    // FPosition.
    if (!error) FPosition = rtl::SmallInt(pos);
  }
  return FPosition;
}

void TUpDown::SetPosition(rtl::SmallInt Value) {
  // The bounds are sorted first because the range may be reversed and std::clamp needs the lower
  // one first. With FMin 100 and FMax 0, a value of 150 is held between 0 and 100 and becomes 100.
  FPosition = std::clamp<rtl::SmallInt>(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  if (HandleAllocated()) SendMessageA(Handle(), UDM_SETPOS32, 0, FPosition);
}

void TUpDown::SetMin(rtl::SmallInt Value) {
  FMin = Value;
  UpdateWindow();
}

void TUpDown::SetMax(rtl::SmallInt Value) {
  FMax = Value;
  UpdateWindow();
}

void TUpDown::SetIncrement(Integer Value) {
  // Zero and negative steps become 1; direction is expressed by the range, not by the sign of the
  // increment.
  FIncrement = std::max<Integer>(1, Value);
  UpdateWindow();
}

void TUpDown::SetAssociate(TWinControl* Value) {
  if (FAssociate == Value) return;
  // The control cannot be its own companion, so such a value counts as none.
  if (Value == this) Value = nullptr;
  FAssociate = Value;
  // Asks to be told when the other control is freed, so that Notification can drop the pointer.
  if (FAssociate) FAssociate->FreeNotification(this);
  if (HandleAllocated()) RecreateWnd();
}

// Makes setters for properties that exist in the window only as styles. The field must be assigned
// before RecreateWnd, since CreateParams reads it for the new window, and CreateWnd then restores
// range and position.
#define RECREATING_SETTER(Name, Type, Field) \
  void TUpDown::Set##Name(Type Value) {      \
    if (Field == Value) return;              \
    Field = Value;                           \
    if (HandleAllocated()) RecreateWnd();    \
  }
RECREATING_SETTER(AlignButton, TUDAlignButton, FAlignButton)
RECREATING_SETTER(ArrowKeys, bool, FArrowKeys)
RECREATING_SETTER(Thousands, bool, FThousands)
RECREATING_SETTER(Wrap, bool, FWrap)
RECREATING_SETTER(Orientation, TUDOrientation, FOrientation)
#undef RECREATING_SETTER

void TUpDown::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FAssociate) {
    FAssociate = nullptr;
    // The window only has to forget its companion here, so no recreation is needed; and when this
    // control is itself being destroyed, its window is left alone.
    if (HandleAllocated() && !FComponentState.Contains(rtl::csDestroying))
      SendMessageA(Handle(), UDM_SETBUDDY, 0, 0);
  }
}

bool TUpDown::CanChange() {
  // The answer starts as true and the handler receives it by reference, so a missing or passive
  // handler allows the change.
  bool allow = true;
  if (FOnChanging) FOnChanging(this, allow);
  return allow;
}

bool TUpDown::DoCanChange(rtl::SmallInt NewVal, rtl::SmallInt Delta) {
  const rtl::TObjectWatch alive(this);
  bool allow = CanChange();
  if (!alive.Alive()) return false;  // OnChanging freed it
  // OnChangingEx is asked only when OnChanging has agreed, and has the last word. The sign of
  // Delta gives the direction.
  if (allow && FOnChangingEx) FOnChangingEx(this, allow, NewVal, Delta > 0 ? updUp : Delta < 0 ? updDown : updNone);
  return allow;
}

void TUpDown::Click(TUDBtnType Button) {
  if (FOnClick) FOnClick(this, Button);
}

void TUpDown::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: {
      const auto* nm = reinterpret_cast<const NMUPDOWN*>(Message.LParam);
      if (nm && nm->hdr.code == UDN_DELTAPOS) {
        // The notification comes before the move: iPos is the current position and iDelta the
        // proposed step, so 5 and 1 announce 6. A result of 0 lets the window go ahead, and 1
        // refuses the change.
        Message.Result = DoCanChange(rtl::SmallInt(nm->iPos + nm->iDelta), rtl::SmallInt(nm->iDelta)) ? 0 : 1;
        return;
      }
      break;
    }
    case CN_HSCROLL:
    case CN_VSCROLL:
      if (LOWORD(Message.WParam) == SB_THUMBPOSITION) {
        // The position arrives as an unsigned 16-bit half of WParam, and the cast restores its
        // sign: 0xFFFB becomes -5.
        const auto pos = rtl::SmallInt(HIWORD(Message.WParam));
        // The old position is kept to find the direction. In a range of 0 to 100, going from 5 to
        // 6 gives btNext and from 5 to 4 btPrev. In one of 100 to 0 the upper end is the lower
        // number, so going from 5 to 4 gives btNext.
        const rtl::SmallInt old = FPosition;
        FPosition = pos;
        // Up and right step toward the upper end of the range.
        if ((pos > old) == (FMax >= FMin)) Click(btNext);
        else if (pos != old) Click(btPrev);
      }
      return;
    default: break;
  }
  inherited::Dispatch(Message);
}

// ================================================================ track bar

void TTrackBar::Construct() {
  inherited::Construct();
  SetBounds(Left(), Top(), 150, 45);
  SetTabStop(true);
  FControlStyle.Exclude(csSetCaption);
}

void TTrackBar::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, TRACKBAR_CLASSA);
  if (FOrientation == trVertical) Params.Style |= TBS_VERT;
  // tsManual sets neither of these flags, which leaves the marks between the ends to SetTick.
  if (FTickStyle == tsNone) Params.Style |= TBS_NOTICKS;
  if (FTickStyle == tsAuto) Params.Style |= TBS_AUTOTICKS;
  if (FTickMarks == tmTopLeft) Params.Style |= TBS_TOP;
  if (FTickMarks == tmBoth) Params.Style |= TBS_BOTH;
  if (!FSliderVisible) Params.Style |= TBS_NOTHUMB;
  // The window accepts a thumb length only with the first style and a selection range only with
  // the second. CreateWnd and UpdateSelection depend on them.
  Params.Style |= TBS_FIXEDLENGTH | TBS_ENABLESELRANGE;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TTrackBar::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  const HWND h = Handle();
  SendMessageA(h, TBM_SETTHUMBLENGTH, WPARAM(FThumbLength), 0);
  SendMessageA(h, TBM_SETLINESIZE, 0, FLineSize);
  SendMessageA(h, TBM_SETPAGESIZE, 0, FPageSize);
  // The range precedes the ticks, the selection and the position, which the window checks against
  // it. FALSE puts off the redraw, and the final TBM_SETPOS asks for it once everything is in
  // place.
  SendMessageA(h, TBM_SETRANGEMIN, FALSE, FMin);
  SendMessageA(h, TBM_SETRANGEMAX, FALSE, FMax);
  SendMessageA(h, TBM_SETPAGESIZE, 0, FPageSize);
  SendMessageA(h, TBM_SETTICFREQ, WPARAM(FFrequency), 0);
  // Ticks set by hand are lost with the old window, so they are replayed from FTicks.
  for (Integer t : FTicks) SendMessageA(h, TBM_SETTIC, 0, t);
  UpdateSelection();
  SendMessageA(h, TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::UpdateSelection() {
  if (!HandleAllocated()) return;
  // Only the second message asks for a redraw, so both ends of the selection change in one
  // repaint.
  SendMessageA(Handle(), TBM_SETSELSTART, FALSE, FSelStart);
  SendMessageA(Handle(), TBM_SETSELEND, TRUE, FSelEnd);
}

void TTrackBar::SetPosition(Integer Value) {
  // The upper bound is never let below the lower one, as std::clamp requires. With FMin 20 and
  // FMax 10 both bounds are 20, and so is the result.
  Value = std::clamp(Value, FMin, std::max(FMin, FMax));
  // Returning here keeps OnChange for real changes. It also stops a handler that sets the same
  // position again from calling itself without end.
  if (FPosition == Value) return;
  FPosition = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETPOS, TRUE, FPosition);
  // Comes last, when field and window already agree, so the handler sees the new position and
  // nothing here touches the control after it has run.
  Changed();
}

void TTrackBar::SetMin(Integer Value) {
  FMin = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETRANGEMIN, TRUE, FMin);
  // A position left below the new minimum is pulled up through SetPosition, so OnChange fires:
  // with the position at 0, a minimum of 5 moves it to 5. SetMax does the same from above.
  if (FPosition < FMin) SetPosition(FMin);
}

void TTrackBar::SetMax(Integer Value) {
  FMax = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETRANGEMAX, TRUE, FMax);
  if (FPosition > FMax) SetPosition(FMax);
}

void TTrackBar::SetFrequency(Integer Value) {
  FFrequency = Value;
  // The interval matters only with tsAuto, where the window draws the ticks itself.
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETTICFREQ, WPARAM(FFrequency), 0);
}

void TTrackBar::SetLineSize(Integer Value) {
  FLineSize = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETLINESIZE, 0, FLineSize);
}

void TTrackBar::SetPageSize(Integer Value) {
  FPageSize = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETPAGESIZE, 0, FPageSize);
}

void TTrackBar::SetSelStart(Integer Value) {
  FSelStart = Value;
  UpdateSelection();
}

void TTrackBar::SetSelEnd(Integer Value) {
  FSelEnd = Value;
  UpdateSelection();
}

void TTrackBar::SetThumbLength(Integer Value) {
  FThumbLength = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETTHUMBLENGTH, WPARAM(FThumbLength), 0);
}

void TTrackBar::SetTick(Integer Value) {
  // Each tick is remembered even when there is no window yet, because CreateWnd adds them all to
  // the next one.
  FTicks.push_back(Value);
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETTIC, 0, Value);
}

// As with the up-down, these properties are window styles read by CreateParams, so a change stores
// the field and then rebuilds the window; CreateWnd sends the rest of the settings again.
#define RECREATING_SETTER(Name, Type, Field) \
  void TTrackBar::Set##Name(Type Value) {    \
    if (Field == Value) return;              \
    Field = Value;                           \
    if (HandleAllocated()) RecreateWnd();    \
  }
RECREATING_SETTER(Orientation, TTrackBarOrientation, FOrientation)
RECREATING_SETTER(SliderVisible, bool, FSliderVisible)
RECREATING_SETTER(TickMarks, TTickMark, FTickMarks)
RECREATING_SETTER(TickStyle, TTickStyle, FTickStyle)
#undef RECREATING_SETTER

void TTrackBar::Changed() {
  if (FOnChange) FOnChange(this);
}

void TTrackBar::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL) {
    // The position is asked of the window because the scroll message carries it only for some of
    // its codes, and then in just 16 bits.
    const Integer pos = Integer(SendMessageA(Handle(), TBM_GETPOS, 0, 0));
    // One move can send several messages, the last merely saying that it has ended. Comparing with
    // FPosition gives one OnChange for each new position.
    if (pos != FPosition) {
      FPosition = pos;
      Changed();
    }
    Message.Result = 0;
    return;
  }
  inherited::Dispatch(Message);
}

namespace {

using U = TUpDown;
// These defaults should match the values a new control starts with. TabStop is false here but true
// for the track bar, whose Construct switches it on.
constexpr rtl::TPropInfo kUpDownProps[] = {
    rtl::Prop<&U::AlignButton, &U::SetAlignButton>("AlignButton", udRight),
    rtl::Prop<&U::Anchors, &U::SetAnchors>("Anchors").StoredIf<&U::IsAnchorsStored>(),
    rtl::Prop<&U::Associate, &U::SetAssociate>("Associate"),
    rtl::Prop<&U::ArrowKeys, &U::SetArrowKeys>("ArrowKeys", true),
    rtl::Prop<&U::Enabled, &U::SetEnabled>("Enabled", true).StoredIf<&U::IsEnabledStored>(),
    rtl::Prop<&U::Increment, &U::SetIncrement>("Increment", 1),
    rtl::Prop<&U::Max, &U::SetMax>("Max", 100),
    rtl::Prop<&U::Min, &U::SetMin>("Min", 0),
    rtl::Prop<&U::Orientation, &U::SetOrientation>("Orientation", udVertical),
    rtl::Prop<&U::Position, &U::SetPosition>("Position", 0),
    rtl::Prop<&U::TabOrder, &U::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&U::TabStop, &U::SetTabStop>("TabStop", false),
    rtl::Prop<&U::Thousands, &U::SetThousands>("Thousands", true),
    rtl::Prop<&U::Visible, &U::SetVisible>("Visible", true).StoredIf<&U::IsVisibleStored>(),
    rtl::Prop<&U::Wrap, &U::SetWrap>("Wrap", false),
    rtl::Prop<&U::OnChanging, &U::SetOnChanging>("OnChanging"),
    rtl::Prop<&U::OnChangingEx, &U::SetOnChangingEx>("OnChangingEx"),
    rtl::Prop<&U::OnClick, &U::SetOnClick>("OnClick"),
};

using T = TTrackBar;
// Max and Min stand before Position, whose setter holds the value to the range: a position of 50
// set while the maximum was still 10 would end up as 10.
constexpr rtl::TPropInfo kTrackBarProps[] = {
    rtl::Prop<&T::Align, &T::SetAlign>("Align", alNone),
    rtl::Prop<&T::Anchors, &T::SetAnchors>("Anchors").StoredIf<&T::IsAnchorsStored>(),
    rtl::Prop<&T::Enabled, &T::SetEnabled>("Enabled", true).StoredIf<&T::IsEnabledStored>(),
    rtl::Prop<&T::Frequency, &T::SetFrequency>("Frequency", 1),
    rtl::Prop<&T::LineSize, &T::SetLineSize>("LineSize", 1),
    rtl::Prop<&T::Max, &T::SetMax>("Max", 10),
    rtl::Prop<&T::Min, &T::SetMin>("Min", 0),
    rtl::Prop<&T::Orientation, &T::SetOrientation>("Orientation", trHorizontal),
    rtl::Prop<&T::PageSize, &T::SetPageSize>("PageSize", 2),
    rtl::Prop<&T::Position, &T::SetPosition>("Position", 0),
    rtl::Prop<&T::SelEnd, &T::SetSelEnd>("SelEnd", 0),
    rtl::Prop<&T::SelStart, &T::SetSelStart>("SelStart", 0),
    rtl::Prop<&T::SliderVisible, &T::SetSliderVisible>("SliderVisible", true),
    rtl::Prop<&T::TabOrder, &T::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&T::TabStop, &T::SetTabStop>("TabStop", true),
    rtl::Prop<&T::ThumbLength, &T::SetThumbLength>("ThumbLength", 20),
    rtl::Prop<&T::TickMarks, &T::SetTickMarks>("TickMarks", tmBottomRight),
    rtl::Prop<&T::TickStyle, &T::SetTickStyle>("TickStyle", tsAuto),
    rtl::Prop<&T::Visible, &T::SetVisible>("Visible", true).StoredIf<&T::IsVisibleStored>(),
    rtl::Prop<&T::OnChange, &T::SetOnChange>("OnChange"),
    rtl::Prop<&T::OnEnter, &T::SetOnEnter>("OnEnter"),
    rtl::Prop<&T::OnExit, &T::SetOnExit>("OnExit"),
};

}  // namespace

namespace detail {
void InitializeComCtrlsRanges() {
  rtl::RegisterProperties(TUpDown::StaticClass(), kUpDownProps);
  rtl::RegisterProperties(TTrackBar::StaticClass(), kTrackBarProps);
  rtl::RegisterClasses({&TUpDown::StaticClass(), &TTrackBar::StaticClass()});
}
}  // namespace detail

}  // namespace gui
