// The standard controls' unit: what its controls share, the label, the
// items of list windows, and the unit's start-up. The window controls have
// a file a family: StdCtrls_Edit.cpp, StdCtrls_Buttons.cpp,
// StdCtrls_ListBox.cpp, StdCtrls_ComboBox.cpp.
#include "platform/framework/StdCtrls.h"

#include "platform/framework/StdCtrlsInternal.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

// Measures and paints a windowless text label, serves the strings of list windows, and publishes
// the properties of seven controls. Label setters change a field or style flag, then repaint,
// refit the bounds or do both; painting and measuring share DoDrawText, so both use the same text
// and font. The strings live in the native window once a control has one or has a parent to make
// one under, and in a saved list before that. InitializeStdCtrls hands the property tables at the
// end to the runtime and has to run before these classes are looked up there.
RTL_IMPLEMENT_CLASS(gui::TCustomLabel)
RTL_IMPLEMENT_CLASS(gui::TLabel)
RTL_IMPLEMENT_CLASS(gui::TItemWindowStrings)

namespace gui {

using namespace win;
using namespace detail;

namespace detail {

// Answers a colour request from a native control: WParam carries the device context about to be
// painted, and the result has to be a brush handle, which Windows uses for the background. The
// text background is set to the same brush colour so that no differently coloured boxes show
// behind the letters.
void AnswerCtlColor(TWinControl* c, TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  // ColorToRGB is needed because a control's colour may be a system colour constant, which GDI
  // does not accept as an RGB value.
  SetTextColor(dc, ColorToRGB(c->Font()->Color()));
  SetBkColor(dc, ColorToRGB(c->Brush()->Color()));
  m.Result = LRESULT(c->Brush()->Handle());
}

// Relies on the colour messages being numbered consecutively, from the message box one up to the
// static one, so a single range test covers them all.
bool IsCtlColor(UINT msg) { return msg >= CN_CTLCOLORMSGBOX && msg <= CN_CTLCOLORSTATIC; }

// Reads one item's text from a list window; the two message numbers are passed in so that the same
// code serves different window classes. A negative length is the window's way of refusing the
// index, and it becomes an exception before a buffer is sized from it.
std::string ListText(HWND h, UINT lenMsg, UINT textMsg, Integer i) {
  const LRESULT len = SendMessageA(h, lenMsg, WPARAM(i), 0);
  if (len < 0) throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", {i}));
  // The window also writes a terminating zero, which its reported length leaves out. For a length
  // of 5 the buffer is 6 bytes, and the resize below cuts it back to 5.
  std::string s(size_t(len) + 1, '\0');
  SendMessageA(h, textMsg, WPARAM(i), LPARAM(s.data()));
  s.resize(size_t(len));
  return s;
}

// Lends the canvas the device context of a WM_DRAWITEM request for the length of one item,
// prepares font, brush and selection colours, and leaves the item itself to the draw callback. The
// context belongs to the sender, so the canvas must let go of it before returning.
void DrawOwnerItem(TWinControl* control, TCanvas* canvas, TMessage& m,
                   const std::function<void(Integer, TRect, TOwnerDrawState)>& draw) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
  if (!dis) return;
  const TOwnerDrawState state = OwnerDrawStateOf(dis->itemState);
  canvas->SetHandle(dis->hDC);
  canvas->SetFont(control->Font());
  canvas->SetBrush(control->Brush());
  // An itemID of -1 means there is no item, as when an empty list has the focus; the cast to int
  // turns the unsigned field back into -1. The highlight colours have to come after SetFont and
  // SetBrush, which would otherwise put the control's own colours back.
  if (int(dis->itemID) >= 0 && state.Contains(odSelected)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  }
  // OnDrawItem may free the control, and its canvas with it.
  const rtl::TObjectWatch alive(canvas);
  if (int(dis->itemID) >= 0)
    draw(Integer(dis->itemID), dis->rcItem, state);
  else
    canvas->FillRect(dis->rcItem);
  // After the callback only the message's own structure is used here, since the control may be
  // gone. The edit part of a combo box gets no focus rectangle from this code. DrawFocusRect works
  // by XOR, so a handler that draws the same rectangle itself would erase this one.
  if (state.Contains(odFocused) && !state.Contains(odComboBoxEdit)) DrawFocusRect(dis->hDC, &dis->rcItem);
  if (alive.Alive()) canvas->SetHandle(nullptr);
  // Tells Windows that the message was handled.
  m.Result = 1;
}

// True as well when the window does not exist yet but a parent does, because asking for the handle
// then creates it. Callers that take the window path on this answer may therefore cause the window
// to be made.
bool ItemsInWindow(const TWinControl* c) { return c->HandleAllocated() || c->Parent(); }

// Does not return; SendItemMessage depends on that, as it has no return statement after the call.
void RaiseListFreed() { throw rtl::EInvalidOperation("The list was freed by its own handlers"); }

}  // namespace detail

// Translates the ODS_ bits of a draw request into a set, bit by bit; bits without a line here are
// dropped. For example 0x0011, ODS_SELECTED with ODS_FOCUS, gives odSelected and odFocused.
TOwnerDrawState OwnerDrawStateOf(UINT s) {
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  if (s & ODS_DEFAULT) r.Include(odDefault);
  if (s & ODS_HOTLIGHT) r.Include(odHotLight);
  if (s & ODS_INACTIVE) r.Include(odInactive);
  if (s & ODS_NOACCEL) r.Include(odNoAccel);
  if (s & ODS_NOFOCUSRECT) r.Include(odNoFocusRect);
  if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
  return r;
}

// ================================================================ TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csOpaque is the flag that SetTransparent turns on and off, so a new label starts out painting
  // its own background.
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  // The fields are written directly, so the starting size does not go through SetBounds.
  FWidth = 65;
  FHeight = 17;
}

void TCustomLabel::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // Without this the label would keep a dangling pointer and use it at the next accelerator key.
  if (Operation == rtl::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// Asks the new control to report its destruction, which Notification then uses to clear the field.
// The request made to an earlier control is not withdrawn; its notice is ignored, because
// Notification compares the component with the current field. Null simply unlinks the label.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

// Draws the caption, or with DT_CALCRECT only measures it and leaves the size in Rect. Paint and
// AdjustBounds both come through here, so a change to text, flags or font affects the measured
// size and the picture alike.
void TCustomLabel::DoDrawText(TRect& Rect, Integer Flags) {
  std::string text = Caption();
  // Empty text would measure as nothing and collapse an auto-sized label. A lone "&" is a prefix
  // with no letter after it and has the same effect, so a space is added to get the height of one
  // line. This is done for measuring only.
  if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
  // Without this flag DrawText would swallow each "&" and underline the next character.
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  // A disabled label is drawn twice for an etched look: first in the highlight colour, one pixel
  // right and down, then in the shadow colour at the original place. Rect is moved back in
  // between, so a measurement also ends at the origin it started from.
  if (!Enabled()) {
    OffsetRect(&Rect, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text.c_str(), int(text.size()), &Rect, UINT(Flags));
    OffsetRect(&Rect, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(Font()->Color()));
  }
  DrawText(dc, text.c_str(), int(text.size()), &Rect, UINT(Flags));
}

void TCustomLabel::Paint() {
  // Indexed by FAlignment, so the order must stay left, right, centre, as in TAlignment.
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // The clear brush keeps text output from filling in behind the letters, which a transparent
  // label needs to let its background show.
  c->Brush()->SetStyle(bsClear);
  Integer flags = Integer(DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | kAlign[FAlignment]);
  // The vertical place is worked out by measuring a copy of the rectangle first and then shifting
  // the real one. With a client height of 40 and text 13 high, tlBottom moves it down 27 and
  // tlCenter 13. Top layout needs no measuring.
  if (FLayout != tlTop) {
    TRect calc = r;
    DoDrawText(calc, flags | Integer(DT_CALCRECT));
    const Integer h = calc.bottom - calc.top;
    if (FLayout == tlBottom) OffsetRect(&r, 0, r.bottom - r.top - h);
    else OffsetRect(&r, 0, (r.bottom - r.top - h) / 2);
  }
  DoDrawText(r, flags);
}

// Fits the label to its caption when AutoSize is on. It measures on a screen device context, so it
// needs neither a parent nor a visible label. While the component is loading it does nothing, as
// text, font and width may still change; Loaded makes up for it.
void TCustomLabel::AdjustBounds() {
  static constexpr UINT kWordWraps[] = {0, DT_WORDBREAK};
  if (FComponentState.Contains(rtl::csLoading) || !FAutoSize) return;
  // The current client rectangle goes in because its width is the limit at which wrapped text
  // breaks; unwrapped text may extend it to the right.
  TRect r = ClientRect();
  HDC dc = GetDC(nullptr);
  Canvas()->SetHandle(dc);
  DoDrawText(r, Integer(DT_EXPANDTABS | DT_CALCRECT | kWordWraps[FWordWrap]));
  // The canvas has to drop the handle before the context is released, or it would go on holding
  // one that is no longer valid.
  Canvas()->SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  Integer x = Left();
  // Keeps the edge the text is aligned to in place. At left 10 and width 65 with a new width of
  // 40, right alignment moves the left side to 35, so the right edge stays at 75; centring moves
  // it to 22. The client rectangle starts at zero, so r.right is the width.
  if (FAlignment == taRightJustify) x += Width() - r.right;
  else if (FAlignment == taCenter) x += (Width() - r.right) / 2;
  SetBounds(x, Top(), r.right, r.bottom);
}

// AdjustBounds returns at once while csLoading is set, so the order relies on the inherited call
// having ended that state.
void TCustomLabel::Loaded() {
  inherited::Loaded();
  AdjustBounds();
}

// Alignment does not alter the measured size, so a repaint is enough; the bounds stay put until
// the next AdjustBounds.
void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// Turning it off leaves the label at its last fitted size, because AdjustBounds then returns
// early.
void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  // Needed besides AdjustBounds, which does nothing with AutoSize off although the lines now break
  // differently.
  Invalidate();
}

// Transparency has no field of its own here; it is the absence of csOpaque in the control style,
// which also decides whether Paint fills the background.
void TCustomLabel::SetTransparent(bool Value) {
  if (Transparent() == Value) return;
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  Invalidate();
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      Invalidate();
      AdjustBounds();
      return;
    case CM_FONTCHANGED:
      // The inherited handling comes first so that the measurement is made after the font change
      // has been dealt with.
      inherited::Dispatch(Message);
      AdjustBounds();
      return;
    // An accelerator in the caption moves the focus to the linked control, since a label has no
    // window to take it. Result 1 marks the key as used. If any condition fails, the message goes
    // on to the inherited handler.
    case CM_DIALOGCHAR:
      if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Word(Message.WParam), Caption()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// =========================================================== TItemWindowStrings

namespace {
// LB_ERR and CB_ERR.
constexpr LRESULT kItemError = -1;
}  // namespace

bool TItemWindowStrings::HasItemWindow() const { return ItemsInWindow(ItemControl()); }

// The window is made on demand, and an item added, inserted or deleted is
// measured or told of to the control: each runs the control's handlers,
// which may free the control and these items with it. Then nothing of them
// is touched again, and the caller's step ends in an error rather than go on
// with the items it held (as AddObject goes on to set the object).
LRESULT TItemWindowStrings::SendItemMessage(UINT TItemMessages::*Msg, WPARAM WParam, LPARAM LParam) {
  // Looked up before the handle is requested, because making the window may free this object, and
  // ItemMessages could not be called on it afterwards.
  const UINT msg = ItemMessages().*Msg;
  const rtl::TObjectWatch alive(this);
  const HWND wnd = ItemControl()->Handle();
  if (alive.Alive() && wnd) {
    const LRESULT r = SendMessageA(wnd, msg, WParam, LParam);
    // The window's answer is passed on unchanged, error codes included; callers that care about a
    // refused index or failed insertion test it themselves.
    if (alive.Alive()) return r;
  }
  RaiseListFreed();
}

Integer TItemWindowStrings::GetCount() {
  if (!HasItemWindow()) return SavedItems()->Count();
  return Integer(SendItemMessage(&TItemMessages::GetCount, 0, 0));
}

// Works like ListText, but each of the two steps goes through SendItemMessage and so ends in an
// exception if the items are freed on the way.
std::string TItemWindowStrings::Get(Integer Index) {
  if (!HasItemWindow()) return SavedItems()->Strings(Index);
  const LRESULT len = SendItemMessage(&TItemMessages::GetTextLen, WPARAM(Index), 0);
  if (len < 0) throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", {Index}));
  std::string s(size_t(len) + 1, '\0');
  SendItemMessage(&TItemMessages::GetText, WPARAM(Index), LPARAM(s.data()));
  s.resize(size_t(len));
  return s;
}

// The object is kept as the item's data value in the window. An answer of -1 is taken as a bad
// index, so that value cannot be stored as data and read back.
TObject* TItemWindowStrings::GetObject(Integer Index) {
  if (!HasItemWindow()) return SavedItems()->Objects(Index);
  const LRESULT r = SendItemMessage(&TItemMessages::GetItemData, WPARAM(Index), 0);
  if (r == kItemError) throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", {Index}));
  return reinterpret_cast<TObject*>(r);
}

void TItemWindowStrings::PutObject(Integer Index, TObject* AObject) {
  if (!HasItemWindow()) {
    SavedItems()->SetObjects(Index, AObject);
    return;
  }
  SendItemMessage(&TItemMessages::SetItemData, WPARAM(Index), LPARAM(AObject));
}

Integer TItemWindowStrings::Add(const std::string& S) {
  if (!HasItemWindow()) return SavedItems()->Add(S);
  const LRESULT r = SendItemMessage(&TItemMessages::AddString, 0, LPARAM(S.c_str()));
  // Any negative answer counts as failure, which takes in both the general error, -1, and the
  // out-of-space code, -2. Otherwise the answer is the item's index, which in a sorted list need
  // not be the last one.
  if (r < 0) throw EOutOfResources("Unable to insert a line");
  return Integer(r);
}

void TItemWindowStrings::Insert(Integer Index, const std::string& S) {
  if (!HasItemWindow()) {
    SavedItems()->Insert(Index, S);
    return;
  }
  if (SendItemMessage(&TItemMessages::InsertString, WPARAM(Index), LPARAM(S.c_str())) < 0)
    throw EOutOfResources("Unable to insert a line");
}

void TItemWindowStrings::Delete(Integer Index) {
  if (!HasItemWindow()) {
    SavedItems()->Delete(Index);
    return;
  }
  SendItemMessage(&TItemMessages::DeleteString, WPARAM(Index), 0);
}

Integer TItemWindowStrings::IndexOf(const std::string& S) {
  if (!HasItemWindow()) return SavedItems()->IndexOf(S);
  // The start index -1 makes the search cover the whole list from its first item. The window's
  // not-found answer is also -1, so it can be returned as it is. The window compares without
  // regard to case.
  return Integer(SendItemMessage(&TItemMessages::FindStringExact, WPARAM(-1), LPARAM(S.c_str())));
}

// Switches the window's painting off for a batch of changes and on again afterwards. It tests
// HandleAllocated rather than HasItemWindow, so that starting an update does not create the
// window.
void TItemWindowStrings::SetUpdateState(bool Updating) {
  TWinControl* c = ItemControl();
  if (!c->HandleAllocated()) return;
  SendMessageA(c->Handle(), WM_SETREDRAW, !Updating, 0);
  // Changes made while redrawing was off were not painted, so the control is repainted once at the
  // end.
  if (!Updating) c->Refresh();
}

// ================================================================== start-up

const rtl::TTypeInfo* TypeInfoOf(TAlignment) {
  static constexpr const char* kNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TAlignment", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TTextLayout) {
  static constexpr const char* kNames[] = {"tlTop", "tlCenter", "tlBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTextLayout", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TEditCharCase) {
  static constexpr const char* kNames[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TEditCharCase", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TCheckBoxState) {
  static constexpr const char* kNames[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TCheckBoxState", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TComboBoxStyle) {
  static constexpr const char* kNames[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                           "csOwnerDrawVariable"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TComboBoxStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TScrollBarKind) {
  static constexpr const char* kNames[] = {"sbHorizontal", "sbVertical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TScrollBarKind", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TListBoxStyle) {
  static constexpr const char* kNames[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                           "lbVirtualOwnerDraw"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TListBoxStyle", kNames);
  return &kInfo;
}
// The two reserved names hold places 10 and 11, so that odComboBoxEdit falls on 12, matching
// ODS_COMBOBOXEDIT, which is bit 12 (0x1000). Removing them would shift it.
const rtl::TTypeInfo* TypeInfoOf(TOwnerDrawStateItem) {
  static constexpr const char* kNames[] = {"odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused",
                                           "odDefault", "odHotLight", "odInactive", "odNoAccel", "odNoFocusRect",
                                           "odReserved1", "odReserved2", "odComboBoxEdit"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TOwnerDrawStateItem", kNames);
  return &kInfo;
}
// A set type is described through its element type, so its members get their names from the
// overload above.
const rtl::TTypeInfo* TypeInfoOf(TOwnerDrawState) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TOwnerDrawStateItem>("TOwnerDrawState");
  return &kInfo;
}

namespace {

// The properties each class publishes, as the framework's own controls do.
#define COMMON_CONTROL_PROPS(C)                                                                          \
  rtl::Prop<&C::Align, &C::SetAlign>("Align", alNone),                                                  \
      rtl::Prop<&C::Anchors, &C::SetAnchors>("Anchors").StoredIf<&C::IsAnchorsStored>(),                \
      rtl::Prop<&C::Color, &C::SetColor>("Color").WithType(&TColorType).StoredIf<&C::IsColorStored>(),  \
      rtl::Prop<&C::Constraints, &C::SetConstraints>("Constraints"),                                    \
      rtl::Prop<&C::DragCursor, &C::SetDragCursor>("DragCursor", crDrag).WithType(&TCursorType),        \
      rtl::Prop<&C::DragKind, &C::SetDragKind>("DragKind", dkDrag),                                     \
      rtl::Prop<&C::DragMode, &C::SetDragMode>("DragMode", dmManual),                                   \
      rtl::Prop<&C::Enabled, &C::SetEnabled>("Enabled", true).StoredIf<&C::IsEnabledStored>(),          \
      rtl::Prop<&C::Font, &C::SetFont>("Font").StoredIf<&C::IsFontStored>(),                            \
      rtl::Prop<&C::ParentColor, &C::SetParentColor>("ParentColor"),                                    \
      rtl::Prop<&C::ParentFont, &C::SetParentFont>("ParentFont", true),                                 \
      rtl::Prop<&C::ParentShowHint, &C::SetParentShowHint>("ParentShowHint", true),                     \
      rtl::Prop<&C::ShowHint, &C::SetShowHint>("ShowHint").StoredIf<&C::IsShowHintStored>(),            \
      rtl::Prop<&C::Visible, &C::SetVisible>("Visible", true).StoredIf<&C::IsVisibleStored>(),          \
      rtl::Prop<&C::OnClick, &C::SetOnClick>("OnClick").StoredIf<&C::IsOnClickStored>(),               \
      rtl::Prop<&C::OnContextPopup, &C::SetOnContextPopup>("OnContextPopup"),                           \
      rtl::Prop<&C::OnDblClick, &C::SetOnDblClick>("OnDblClick"),                                       \
      rtl::Prop<&C::OnMouseDown, &C::SetOnMouseDown>("OnMouseDown"),                                    \
      rtl::Prop<&C::OnMouseEnter, &C::SetOnMouseEnter>("OnMouseEnter"),                                 \
      rtl::Prop<&C::OnMouseLeave, &C::SetOnMouseLeave>("OnMouseLeave"),                                 \
      rtl::Prop<&C::OnMouseMove, &C::SetOnMouseMove>("OnMouseMove"),                                    \
      rtl::Prop<&C::OnMouseUp, &C::SetOnMouseUp>("OnMouseUp")

// For controls with a window of their own: keyboard, focus and tab order. The label's table leaves
// it out. Like the macro above it ends without a comma, so the table using it has to supply one.
#define WIN_CONTROL_PROPS(C)                                                                 \
  rtl::Prop<&C::Ctl3D, &C::SetCtl3D>("Ctl3D", true),                                         \
      rtl::Prop<&C::ParentCtl3D, &C::SetParentCtl3D>("ParentCtl3D", true),                   \
      rtl::Prop<&C::TabOrder, &C::SetTabOrder>("TabOrder", -1),                              \
      rtl::Prop<&C::TabStop, &C::SetTabStop>("TabStop"),                                     \
      rtl::Prop<&C::OnEnter, &C::SetOnEnter>("OnEnter"), rtl::Prop<&C::OnExit, &C::SetOnExit>("OnExit"), \
      rtl::Prop<&C::OnKeyDown, &C::SetOnKeyDown>("OnKeyDown"),                               \
      rtl::Prop<&C::OnKeyPress, &C::SetOnKeyPress>("OnKeyPress"),                            \
      rtl::Prop<&C::OnKeyUp, &C::SetOnKeyUp>("OnKeyUp")

// The entries refer to TCustomLabel's accessors, but the table is registered for TLabel; the edit,
// check box, list box and combo box tables are split between base and final class in the same way.
constexpr rtl::TPropInfo kLabelProps[] = {
    COMMON_CONTROL_PROPS(TCustomLabel),
    rtl::Prop<&TCustomLabel::Alignment, &TCustomLabel::SetAlignment>("Alignment", taLeftJustify),
    rtl::Prop<&TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize>("AutoSize", true),
    rtl::Prop<&TCustomLabel::Caption, &TCustomLabel::SetCaption>("Caption").StoredIf<&TCustomLabel::IsCaptionStored>(),
    rtl::Prop<&TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl>("FocusControl"),
    rtl::Prop<&TCustomLabel::Layout, &TCustomLabel::SetLayout>("Layout", tlTop),
    rtl::Prop<&TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar>("ShowAccelChar", true),
    rtl::Prop<&TCustomLabel::Transparent, &TCustomLabel::SetTransparent>("Transparent", false),
    rtl::Prop<&TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kEditProps[] = {
    COMMON_CONTROL_PROPS(TCustomEdit), WIN_CONTROL_PROPS(TCustomEdit),
    rtl::Prop<&TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize>("AutoSize", true),
    rtl::Prop<&TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle>("BorderStyle", bsSingle).WithType(&TBorderStyleType),
    rtl::Prop<&TCustomEdit::CharCase, &TCustomEdit::SetCharCase>("CharCase", ecNormal),
    rtl::Prop<&TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection>("HideSelection", true),
    rtl::Prop<&TCustomEdit::ImeMode, &TCustomEdit::SetImeMode>("ImeMode", imDontCare),
    rtl::Prop<&TCustomEdit::ImeName, &TCustomEdit::SetImeName>("ImeName"),
    rtl::Prop<&TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength>("MaxLength", 0),
    rtl::Prop<&TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar>("PasswordChar", '\0'),
    rtl::Prop<&TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly>("ReadOnly", false),
    rtl::Prop<&TCustomEdit::Text, &TCustomEdit::SetText>("Text"),
    rtl::Prop<&TCustomEdit::OnChange, &TCustomEdit::SetOnChange>("OnChange"),
};

constexpr rtl::TPropInfo kButtonProps[] = {
    COMMON_CONTROL_PROPS(TButton), WIN_CONTROL_PROPS(TButton),
    rtl::Prop<&TButton::Cancel, &TButton::SetCancel>("Cancel", false),
    rtl::Prop<&TButton::Caption, &TButton::SetCaption>("Caption").StoredIf<&TButton::IsCaptionStored>(),
    rtl::Prop<&TButton::Default, &TButton::SetDefault>("Default", false),
    rtl::Prop<&TButton::ModalResult, &TButton::SetModalResult>("ModalResult", 0),
    rtl::Prop<&TButton::WordWrap, &TButton::SetWordWrap>("WordWrap", false),
};

// Checked and State are both published, and their defaults, false and cbUnchecked, have to agree.
constexpr rtl::TPropInfo kCheckBoxProps[] = {
    COMMON_CONTROL_PROPS(TCustomCheckBox), WIN_CONTROL_PROPS(TCustomCheckBox),
    rtl::Prop<&TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment>("Alignment", taRightJustify),
    rtl::Prop<&TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed>("AllowGrayed", false),
    rtl::Prop<&TCustomCheckBox::Caption, &TCustomCheckBox::SetCaption>("Caption")
        .StoredIf<&TCustomCheckBox::IsCaptionStored>(),
    rtl::Prop<&TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked>("Checked", false),
    rtl::Prop<&TCustomCheckBox::State, &TCustomCheckBox::SetState>("State", cbUnchecked),
    rtl::Prop<&TCustomCheckBox::WordWrap, &TCustomCheckBox::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kRadioProps[] = {
    COMMON_CONTROL_PROPS(TRadioButton), WIN_CONTROL_PROPS(TRadioButton),
    rtl::Prop<&TRadioButton::Alignment, &TRadioButton::SetAlignment>("Alignment", taRightJustify),
    rtl::Prop<&TRadioButton::Caption, &TRadioButton::SetCaption>("Caption").StoredIf<&TRadioButton::IsCaptionStored>(),
    rtl::Prop<&TRadioButton::Checked, &TRadioButton::SetChecked>("Checked", false),
    rtl::Prop<&TRadioButton::WordWrap, &TRadioButton::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kListBoxProps[] = {
    COMMON_CONTROL_PROPS(TCustomListBox), WIN_CONTROL_PROPS(TCustomListBox),
    rtl::Prop<&TCustomListBox::AutoComplete, &TCustomListBox::SetAutoComplete>("AutoComplete", true),
    rtl::Prop<&TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle>("BorderStyle", bsSingle)
        .WithType(&TBorderStyleType),
    rtl::Prop<&TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect>("ExtendedSelect", true),
    rtl::Prop<&TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight>("IntegralHeight", false),
    rtl::Prop<&TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight>("ItemHeight", 16),
    rtl::Prop<&TCustomListBox::Items, &TCustomListBox::SetItems>("Items"),
    rtl::Prop<&TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect>("MultiSelect", false),
    rtl::Prop<&TCustomListBox::Sorted, &TCustomListBox::SetSorted>("Sorted", false),
    rtl::Prop<&TCustomListBox::Style, &TCustomListBox::SetStyle>("Style", lbStandard),
    rtl::Prop<&TCustomListBox::OnData, &TCustomListBox::SetOnData>("OnData"),
    rtl::Prop<&TCustomListBox::OnDrawItem, &TCustomListBox::SetOnDrawItem>("OnDrawItem"),
    rtl::Prop<&TCustomListBox::OnMeasureItem, &TCustomListBox::SetOnMeasureItem>("OnMeasureItem"),
};

// Items stands before ItemIndex, so a reader that applies the entries in table order has the items
// in place before one is selected.
constexpr rtl::TPropInfo kComboBoxProps[] = {
    COMMON_CONTROL_PROPS(TCustomComboBox), WIN_CONTROL_PROPS(TCustomComboBox),
    rtl::Prop<&TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete>("AutoComplete", true),
    rtl::Prop<&TCustomComboBox::Style, &TCustomComboBox::SetStyle>("Style", csDropDown),
    rtl::Prop<&TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase>("CharCase", ecNormal),
    rtl::Prop<&TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount>("DropDownCount", 8),
    rtl::Prop<&TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight>("ItemHeight"),
    rtl::Prop<&TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength>("MaxLength", 0),
    rtl::Prop<&TCustomComboBox::Sorted, &TCustomComboBox::SetSorted>("Sorted", false),
    rtl::Prop<&TCustomComboBox::Text, &TCustomComboBox::SetText>("Text"),
    rtl::Prop<&TCustomComboBox::Items, &TCustomComboBox::SetItems>("Items"),
    rtl::Prop<&TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex>("ItemIndex", -1),
    rtl::Prop<&TCustomComboBox::OnChange, &TCustomComboBox::SetOnChange>("OnChange"),
    rtl::Prop<&TCustomComboBox::OnCloseUp, &TCustomComboBox::SetOnCloseUp>("OnCloseUp"),
    rtl::Prop<&TCustomComboBox::OnDrawItem, &TCustomComboBox::SetOnDrawItem>("OnDrawItem"),
    rtl::Prop<&TCustomComboBox::OnDropDown, &TCustomComboBox::SetOnDropDown>("OnDropDown"),
    rtl::Prop<&TCustomComboBox::OnMeasureItem, &TCustomComboBox::SetOnMeasureItem>("OnMeasureItem"),
    rtl::Prop<&TCustomComboBox::OnSelect, &TCustomComboBox::SetOnSelect>("OnSelect"),
};

}  // namespace

// Registers the property tables first and then the classes, so that a class is already described
// when it enters the class registry. The tables have static storage and outlive the call. A new
// control needs a line in both steps.
void InitializeStdCtrls() {
  rtl::RegisterProperties(TLabel::StaticClass(), kLabelProps);
  rtl::RegisterProperties(TEdit::StaticClass(), kEditProps);
  rtl::RegisterProperties(TButton::StaticClass(), kButtonProps);
  rtl::RegisterProperties(TCheckBox::StaticClass(), kCheckBoxProps);
  rtl::RegisterProperties(TRadioButton::StaticClass(), kRadioProps);
  rtl::RegisterProperties(TListBox::StaticClass(), kListBoxProps);
  rtl::RegisterProperties(TComboBox::StaticClass(), kComboBoxProps);
  rtl::RegisterClasses({&TLabel::StaticClass(), &TEdit::StaticClass(), &TButton::StaticClass(),
                        &TCheckBox::StaticClass(), &TRadioButton::StaticClass(), &TListBox::StaticClass(),
                        &TComboBox::StaticClass()});
}

}  // namespace gui
