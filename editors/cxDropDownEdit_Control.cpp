// The drop-down edit and the popup edit: the open and close cycle of the
// popup with its reasons and events, the keys and clicks that drive it,
// and the popup edit's control taken into the popup and given back.
#include <algorithm>
#include <string>

#include "editors/cxDropDownEdit.h"
#include "editors/foundation/cxEndSteps.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

// Runs an edit's popup from request to close. Keys, clicks, typing, pasting and activation lead
// through SetDroppedDown to DropDown, which prepares and places the popup window and then posts
// CXM_POPUPSHOW, so the popup appears later and PopupShowed finishes the opening. CloseUp takes
// over the choice, may post the value and records the reason; PopupClosed then fires the closing
// events, and also ends an opening that was withdrawn before it showed. Handlers may free the
// editor along the way, so an rtl::TObjectWatch is asked before members are touched again. The
// popup edit adds the saving and restoring of the hosted control's state around this cycle.
RTL_IMPLEMENT_CLASS(editors::TcxCustomDropDownEditData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomDropDownInnerEdit)
RTL_IMPLEMENT_CLASS(editors::TcxEditPopupControlLookAndFeel)
RTL_IMPLEMENT_CLASS(editors::TcxCustomDropDownEditViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomDropDownEdit)
RTL_IMPLEMENT_CLASS(editors::TcxCustomPopupEdit)
RTL_IMPLEMENT_CLASS(editors::TcxPopupEdit)

namespace editors {

using rtl::Integer;

// --------------------------------------------------- popup look and feel

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit)
    : TcxLookAndFeel(AEdit), FEdit(AEdit) {}

// In place, the popup follows the look of the edit's style. Standalone, it is derived from the
// first button: a btsHotFlat button gives lfFlat, and an edit without view info or buttons gives
// lfStandard.
TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::EffectiveKind() const {
  if (!FEdit) return lfStandard;
  if (FEdit->IsInplace()) return FEdit->Style()->LookAndFeel()->Kind();
  TcxCustomEditViewInfo* info = FEdit->ViewInfo();
  if (!info || info->ButtonsInfo.empty()) return lfStandard;
  switch (info->ButtonsInfo[0]->Data.Style) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

bool TcxEditPopupControlLookAndFeel::EffectiveNativeStyle() const {
  return FEdit && FEdit->IsNativeStyle();
}

// Compares the values last told with those the edit yields now, and reports just the differences.
// RefreshViewState calls this on each refresh, so an unchanged look must not raise a change.
void TcxEditPopupControlLookAndFeel::Refresh() {
  TcxLookAndFeelValues changed;
  if (EffectiveKind() != Kind()) changed.Include(lfvKind);
  if (EffectiveNativeStyle() != NativeStyle()) changed.Include(lfvNativeStyle);
  if (!changed.Empty()) Changed(changed);
}

// ------------------------------------------------------ drop-down view data

bool TcxCustomDropDownEditViewData::CanPressButton(TcxCustomEditViewInfo*, Integer AIndex) {
  auto* props = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  return !(AIndex == props->GlyphButtonIndex() && HotAndPopup);
}

void TcxCustomDropDownEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                              Integer Button, gui::TShiftState Shift,
                                              TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  auto* info = static_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  // An auto-completed selection marks just a part of the text; drawing the whole edit as selected
  // would hide which part was completed.
  const bool completing = edit && edit->AutoCompleteSelection() && TextProperties()->FixedListSelection();
  // The whole edit is drawn selected just for a focused, opaque, standalone edit in mode 2 with
  // its popup closed. With the popup open this highlight is dropped.
  info->Selected = !IsInplace && TextProperties()->EditingMode() == 2 && Focused && !AViewInfo->Transparent &&
                   !DroppedDown && !completing;
}

bool TcxCustomDropDownEditViewData::IsButtonPressed(TcxCustomEditViewInfo* AViewInfo, Integer AIndex) {
  if (inherited::IsButtonPressed(AViewInfo, AIndex)) return true;
  auto* props = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  // The glyph button also looks pressed without the mouse on it, as long as the popup is open or
  // the press that closed it is still being handled, provided the properties ask for it.
  return AIndex == props->GlyphButtonIndex() && Edit && (DroppedDown || HotAndPopup) &&
         props->ArrowPressedWhileDropped();
}

// ----------------------------------------------------------- drop-down edit

void TcxCustomDropDownEdit::Initialize() {
  inherited::Initialize();
  // At design time no window is made, so FPopupWindow stays null; this is why the methods below
  // test it before use.
  if (!IsDesigning()) CreatePopupWindow();
  FPopupControlLookAndFeel = rtl::Create<TcxEditPopupControlLookAndFeel>(this);
  FPopupControlLookAndFeel->OnChanged =
      TcxLookAndFeelChangedEvent(this, &TcxCustomDropDownEdit::PopupLookAndFeelChanged);
}

void TcxCustomDropDownEdit::Destruct() {
  // The popup's and the look and feel's ends run handlers, which may
  // raise: the rest of the end runs all the same.
  TcxEndSteps end;
  end([this] { CancelPendingOpening(); });  // closes up: OnCloseUp
  if (FPopupWindow) {
    // Detached first, so that freeing an open window does not call PopupClosed on an editor that
    // is already ending.
    FPopupWindow->OnClosed = nullptr;
    // The field is emptied before the Free, so a handler that runs during it sees DroppedDown() as
    // false instead of reaching a half-destroyed window.
    end([this] { std::exchange(FPopupWindow, nullptr)->Free(); });
  }
  if (FPopupControlLookAndFeel) end([this] { std::exchange(FPopupControlLookAndFeel, nullptr)->Free(); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

rtl::TComponent* TcxCustomDropDownEdit::MakeInnerEdit() {
  auto* edit = rtl::Create<TcxCustomDropDownInnerEdit>(this);
  edit->SetParent(this);
  return edit;
}

// The inner edit is a window of its own and gets its own hint request, so the outer edit's test
// does not cover it. Result 1 suppresses the hint and 0 lets it show; the base does not see this
// message.
void TcxCustomDropDownInnerEdit::Dispatch(win::TMessage& Message) {
  if (Message.Msg == win::CM_HINTSHOW) {
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(Owner());
    Message.Result = edit && edit->DroppedDown() ? 1 : 0;
    return;
  }
  inherited::Dispatch(Message);
}

void TcxCustomDropDownEdit::CreatePopupWindow() {
  FPopupWindow = ActiveProperties()->GetPopupWindowClass()(this);
  FPopupWindow->SetTakesFocus(ActiveProperties()->PopupTakesFocus());
  // A standalone popup follows the topmost state of its surroundings; an in-place one does not.
  FPopupWindow->SetFollowTopmost(!IsInplace());
  FPopupWindow->SetBiDiMode(BiDiMode());
  FPopupWindow->OnClosed = rtl::TNotifyEvent(this, &TcxCustomDropDownEdit::PopupClosed);
  FPopupWindow->OnClosing = rtl::TNotifyEvent(this, &TcxCustomDropDownEdit::NothingHandler);
  FPopupWindow->OnBeforeShow = rtl::TNotifyEvent(this, &TcxCustomDropDownEdit::NothingHandler);
  FPopupWindow->OnShowed = rtl::TNotifyEvent(this, &TcxCustomDropDownEdit::PopupShowed);
  FPopupWindow->SetOnCloseQuery(gui::TCloseQueryEvent(this, &TcxCustomDropDownEdit::PopupCloseQuery));
}

bool TcxCustomDropDownEdit::DroppedDown() { return FPopupWindow && IsShownPopup(FPopupWindow); }

// Setting true merely starts an opening: DroppedDown() is still false on return, until the posted
// message has been handled. Setting false closes with pcrUnknown, which takes no choice from the
// list.
void TcxCustomDropDownEdit::SetDroppedDown(bool Value) {
  if (Value == DroppedDown()) return;
  if (!Value) {
    CloseUp(pcrUnknown);
    return;
  }
  // An opening already asked for is not asked for again.
  if (FPopupWindow && FPopupWindow->HandleAllocated()) {
    // The message is looked at with PM_NOREMOVE, so it stays queued. Without this test, two calls
    // in a row would prepare the popup and post its opening twice, because DroppedDown() is false
    // in both.
    win::MSG msg{};
    if (win::PeekMessageA(&msg, FPopupWindow->Handle(), CXM_POPUPSHOW, CXM_POPUPSHOW, win::PM_NOREMOVE)) return;
  }
  DropDown();
}

// The edit counts as focused while its popup is open, since a popup that takes the focus has it
// instead of the edit.
bool TcxCustomDropDownEdit::IsFocusedTest() { return inherited::IsFocusedTest() || DroppedDown(); }

// Prepares an opening and posts it. The edit must have a visible window and a popup window, else
// nothing happens and no event fires.
void TcxCustomDropDownEdit::DropDown() {
  if (!HandleAllocated() || !win::IsWindowVisible(Handle()) || !FPopupWindow) return;
  // OnInitPopup may free the editor.
  const rtl::TObjectWatch self(this);
  InitPopup();
  if (!self.Alive()) return;
  // Asked after InitPopup, so that OnInitPopup can still supply the content that decides whether
  // there is anything to drop down. A refusal is paired with DeinitPopup, so OnFinalizePopup
  // follows OnInitPopup here too.
  if (!CanDropDown()) {
    DeinitPopup();
    return;
  }
  PositionPopup();
  if (!self.Alive()) return;
  // The post below needs a window handle, and the popup may not have one before its first opening.
  FPopupWindow->HandleNeeded();
  FPopupWindow->SetPopupFocusedControl(GetPopupFocusedControl());
  win::PostMessageA(FPopupWindow->Handle(), CXM_POPUPSHOW, 0, 0);
}

// Takes a posted opening back out of the queue. If there was one, PopupClosed runs as after a real
// closing, so that the initialised popup is finalised and a popup edit gives its control back.
void TcxCustomDropDownEdit::CancelPendingOpening() {
  if (FPopupWindow && FPopupWindow->HandleAllocated() &&
      FlushMessages(FPopupWindow->Handle(), CXM_POPUPSHOW, CXM_POPUPSHOW, false))
    PopupClosed(FPopupWindow);
}

// The popup's events may free the editor: a handler that did ends the
// editor's part.

void TcxCustomDropDownEdit::InitPopup() {
  // The flag pairs the events: OnInitPopup fires once until DeinitPopup clears it. It is set
  // before the event, so a handler that asks for the popup again does not start a second
  // initialisation.
  if (FPopupInitialized) return;
  FPopupInitialized = true;
  const rtl::TObjectWatch self(this);
  try {
    FirePropertiesEvent(&TcxCustomDropDownEditProperties::OnInitPopup);
  } catch (...) {
    // A handler that raised has not initialised anything, so the next opening must fire the event
    // again.
    if (self.Alive()) FPopupInitialized = false;
    throw;
  }
}

void TcxCustomDropDownEdit::DeinitPopup() {
  if (!FPopupInitialized) return;
  // Cleared before the event for the same reason as in InitPopup: a nested call returns at once,
  // and OnFinalizePopup does not fire twice for one opening. Several paths call this, and the
  // later ones find the flag down.
  FPopupInitialized = false;
  if (LookupData()) LookupData()->SyncListToCurrent();
  FirePropertiesEvent(&TcxCustomDropDownEditProperties::OnFinalizePopup);
}

void TcxCustomDropDownEdit::DoPopup() {
  // The reason of the previous closing is dropped here. If the window closes without passing
  // through CloseUp or ClosePopupWith, OnPopupClosed then reports pcrUnknown.
  FClosingReason = pcrUnknown;
  FirePropertiesEvent(&TcxCustomDropDownEditProperties::OnPopup);
}

void TcxCustomDropDownEdit::DoCloseUp() {
  // OnPopupClosed, which carries the reason, comes first; OnCloseUp follows it just when the first
  // call returns true.
  if (FirePropertiesEvent(&TcxCustomDropDownEditProperties::OnPopupClosed, rtl::Integer(FClosingReason)))
    FirePropertiesEvent(&TcxCustomDropDownEditProperties::OnCloseUp);
}

void TcxCustomDropDownEdit::PopupCloseQuery(rtl::TObject*, bool& CanClose) {
  FirePropertiesEvent(&TcxCustomDropDownEditProperties::OnCloseQuery, CanClose);
}

// Picks the control that gets the keys in the open popup: the list if it is the content and the
// popup takes the focus, otherwise the inner edit, so that typing goes on in the text. It may be
// null, and the callers that send characters test for that.
gui::TWinControl* TcxCustomDropDownEdit::GetPopupFocusedControl() {
  TcxCustomDropDownEditProperties* props = ActiveProperties();
  if (LookupData() && props->UsesLookupData() && props->ListIsPopupContent() && props->PopupTakesFocus())
    return LookupData()->ListControl();
  return InnerTextEdit() ? InnerTextEdit()->GetControl() : nullptr;
}

bool TcxCustomDropDownEdit::PopupListIsContent() {
  return LookupData() && ActiveProperties()->UsesLookupData() && ActiveProperties()->ListIsPopupContent();
}

bool TcxCustomDropDownEdit::AllowsPopupListResize(win::SIZE& Size, Integer MaxHeight) {
  return !PopupListIsContent() || LookupData()->AllowsListResize(Size, MaxHeight);
}

// Called from PositionPopup and again from CreateHandle, since the list has to be attached to the
// popup window anew once the edit's window has been made again.
void TcxCustomDropDownEdit::AttachPopupContent() {
  if (FPopupWindow && !IsDesigning() && PopupListIsContent()) LookupData()->AttachList(FPopupWindow);
}

void TcxCustomDropDownEdit::PositionPopupContent(const TRect& R) {
  if (LookupData()) LookupData()->PlaceList(R);
}

// Brings the list to the item that matches the edit text. It does nothing while the popup is
// closed, so a caller has to let a posted opening be handled first.
void TcxCustomDropDownEdit::SyncPopupSelection() {
  if (!DroppedDown() || !LookupData()) return;
  const rtl::Variant oldKey = LookupData()->CurrentKey();
  {
    // Clicks are held back while the list moves, and one click is raised afterwards just if the
    // key really changed. Without the lock, a handler could see steps in between or be told of a
    // choice that is the same as before.
    LockClick(true);
    rtl::TFinally unlock([&] { LockClick(false); });
    LookupData()->EditTextChanged();
  }
  if (!VariantsMatchExactly(oldKey, LookupData()->CurrentKey())) {
    // OnClick may free the editor.
    const rtl::TObjectWatch self(this);
    SetModifiedAndClick();
    if (!self.Alive()) return;
  }
  TcxCustomTextEditProperties* props = ActiveProperties();
  if (props->EditingMode() == 0) {
    const std::string text = GetEditText();
    // Completion counts in mode 0 when the caret is behind the last character and the text is an
    // item's. With "Red" the size is 3, so a selection start of 3 qualifies and 1 does not.
    const bool atEnd = InnerTextEdit() && InnerTextEdit()->GetSelStart() == Integer(text.size());
    SetAutoCompleteSelection(atEnd && LookupData()->IsItemText(text));
  } else if (props->EditingMode() == 2) {
    SetAutoCompleteSelection(true);
  }
}

// In place with the popup closed, just kind 1 is allowed, which leaves the other keys to the
// container. A standalone edit, or one with an open popup, allows each kind.
bool TcxCustomDropDownEdit::LookupKeysEnabled(Integer AKind) {
  if (rtl::TComponent::ComponentState().Contains(rtl::csDestroying) || !InnerEdit()) return false;
  return !(IsInplace() && !DroppedDown() && AKind != 1);
}

bool TcxCustomDropDownEdit::DoMouseWheel(gui::TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!LookupKeysEnabled(1) || !DroppedDown() || !PopupListIsContent() || LookupData()->IsEmpty()) return false;
  if (gui::TWinControl* list = LookupData()->ListControl()) list->DoMouseWheel(Shift, WheelDelta, MousePos);
  // The wheel counts as handled even without a list control, so that an open, filled list keeps it
  // from scrolling what lies behind.
  return true;
}

win::SIZE TcxCustomDropDownEdit::PopupContentSize() {
  win::SIZE size{0, 0};
  GetPopupContentSize(size);
  return size;
}

TRect TcxCustomDropDownEdit::PopupOwnerRect() {
  TRect r;
  HotTrackBounds(r);
  if (ViewInfo() && ViewInfo()->ShadowShown) r.right += 3;
  // The bounds are relative to the edit; adding Left and Top turns them into the parent's
  // coordinates, the parent being the popup's anchor. With bounds 0 to 100, a shadow and Left 10,
  // the result runs from 10 to 113.
  r = {r.left + Left(), r.top + Top(), r.right + Left(), r.bottom + Top()};
  return r;
}

// Copies the settings to the window anew for each placing, so that changes to the properties or
// the style since the last opening take effect. The view info must exist.
void TcxCustomDropDownEdit::SetupPopupWindow() {
  TcxCustomDropDownEditProperties* props = ActiveProperties();
  TcxCustomEditPopupWindow* p = FPopupWindow;
  p->SetAnchorParent(Parent());
  p->SetDirection(props->OpenDirection());
  p->SetAlignHorz(props->OpenAlignHorz());
  p->SetAlignVert(props->OpenAlignVert());
  p->SetHasClientEdge(props->PopupClientEdge());
  p->SetMinPopupHeight(props->PopupMinHeight());
  p->SetMinPopupWidth(props->PopupMinWidth());
  p->SetAutoSizeToContent(props->PopupAutoSize());
  p->SetResizable(props->PopupSizeable());
  p->SetHasPanel(props->PopupSysPanelStyle());
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData());
  // An in-place edit with a sizeable popup takes the size from its edit data, where PopupClosed
  // stored it. Otherwise the size comes from the properties.
  if (IsInplace() && props->PopupSizeable() && data) {
    p->SetPreferredWidth(data->Width);
    p->SetPreferredHeight(data->Height);
  } else {
    p->SetPreferredWidth(props->PopupWidth());
    p->SetPreferredHeight(props->PopupHeight());
  }
  p->SetHasCloseButton(Style()->Popup());
  TcxCustomEditViewInfo* info = ViewInfo();
  p->SetFrameStyle(info->PopupBorderStyle == epbsDefault ? epbsSingle : info->PopupBorderStyle);
  p->SetThemed(IsNativeStyle());
  p->SetShadowShown(info->ShadowShown);
}

// The order matters: the content is attached before it is measured, the size is settled before the
// position is computed, and the client area is recalculated from the final bounds before the
// content is laid into it. Also run on an open popup when the properties change.
void TcxCustomDropDownEdit::PositionPopup() {
  FPopupWindow->SetTakesFocus(ActiveProperties()->PopupTakesFocus());
  // Attaching the content (its list's window made, its selection told) and
  // measuring it (OnMeasureItem) may free the editor.
  const rtl::TObjectWatch self(this);
  AttachPopupContent();
  if (!self.Alive()) return;
  SetupPopupWindow();
  FPopupWindow->AutoSizeToControls();
  if (!self.Alive()) return;
  TPoint p;
  FPopupWindow->CalcPosition(p);
  FPopupWindow->FitToWorkArea(p);
  FPopupWindow->SetBounds(p.x, p.y, FPopupWindow->Width(), FPopupWindow->Height());
  FPopupWindow->RecalculateViewInfo();
  PositionPopupContent(FPopupWindow->ViewInfo()->ClientArea);
  FPopupWindow->Invalidate();
  // The popup shows through as its form does.
  if (gui::TCustomForm* form = gui::GetParentForm(this)) {
    FPopupWindow->SetAlphaBlend(form->AlphaBlend());
    FPopupWindow->SetAlphaBlendValue(form->AlphaBlendValue());
    FPopupWindow->SetTransparentColor(form->TransparentColor());
    FPopupWindow->SetTransparentColorValue(form->TransparentColorValue());
  }
}

// The choice taken, its OnClick and change events, the value posted and
// the popup's closing events may free the editor: nothing of it is touched
// after that.
void TcxCustomDropDownEdit::CloseUp(TcxPopupCloseReason AReason) {
  if (!DroppedDown()) return;
  const rtl::TObjectWatch self(this);
  {
    // Change events are held until the choice and the posting are done, so handlers do not see a
    // new key with an old value. The release is skipped if a handler freed the editor.
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    // Tab, the close key and an explicit accept take over the list's choice. With pcrCancel or
    // pcrUnknown the popup closes and the choice is neither committed nor posted here.
    const bool accepting = AReason == pcrTab || AReason == pcrCloseKey || AReason == pcrAccept;
    if (accepting && ActiveProperties()->UsesLookupData() && LookupData()) {
      const rtl::Variant oldKey = LookupData()->CurrentKey();
      {
        LockClick(true);
        rtl::TFinally unlockClick([&] {
          if (self.Alive()) LockClick(false);
        });
        LookupData()->CommitListChoice();
      }
      if (!self.Alive()) return;
      if (ModifiedAfterEnter() && !VariantsMatchExactly(oldKey, LookupData()->CurrentKey())) SetModifiedAndClick();
      if (!self.Alive()) return;
    }
    // Posts before the window closes, unless the properties want it after; then PopupClosed does
    // it. ValidateEdit returning false skips the post, but the popup still closes.
    if (accepting && !ActiveProperties()->PostsAfterClose() && ActiveProperties()->ImmediatePost() &&
        NeedsPost() && ValidateEdit(true))
      PostEditValue(false);
  }
  if (!self.Alive()) return;
  // Must be set before the window closes, because PopupClosed reads it and passes it on to
  // OnPopupClosed.
  FClosingReason = AReason;
  FPopupWindow->CloseUp();
}

// The common end of a shown popup and of an opening withdrawn by CancelPendingOpening. The size is
// read first, while the window still has it; then the popup is finalised, the closing events fire,
// and a late post comes last.
void TcxCustomDropDownEdit::PopupClosed(rtl::TObject*) {
  const rtl::TObjectWatch self(this);
  TcxCustomDropDownEditProperties* props = ActiveProperties();
  // A size is kept just if the popup was resized while open. In place it goes to the edit data,
  // standalone into the properties, and SetupPopupWindow reads it from there at the next opening.
  if (props->PopupSizeable() && FResizedInPopup) {
    auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData());
    if (IsInplace() && data) {
      data->SizeKept = true;
      data->Width = FPopupWindow->Width();
      data->Height = FPopupWindow->Height();
    } else {
      props->SetPopupWidth(FPopupWindow->Width());
      props->SetPopupHeight(FPopupWindow->Height());
    }
  }
  DeinitPopup();
  if (!self.Alive()) return;
  if (props->EditingMode() == 2) RefreshAtCursor();
  DoCloseUp();
  if (!self.Alive()) return;
  {
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    if (props->PostsAfterClose() && props->ImmediatePost() && NeedsPost() && ValidateEdit(true))
      PostEditValue(false);
  }
  if (!self.Alive()) return;
  // The flag keeps a press on the editor that closed the popup from opening
  // it again; a popup closed by a key or its content had no such press, and
  // the next press on the button opens it, even with the mouse not moved.
  if (FClosingReason != pcrUnknown) FHotAndPopup = false;
  RefreshAtCursor();
  if (!HandleAllocated()) FHotAndPopup = false;
}

void TcxCustomDropDownEdit::PopupShowed(rtl::TObject*) {
  RefreshAtCursor();
  // The window's real client area is known now, so the content is laid out again before OnPopup
  // lets handlers see it.
  FPopupWindow->RecalculateViewInfo();
  PositionPopupContent(FPopupWindow->ViewInfo()->ClientArea);
  const rtl::TObjectWatch self(this);
  DoPopup();
  if (!self.Alive()) return;
  UpdateDrawValue();
  // Cleared last, so that size changes made during the opening do not count as a resize that
  // PopupClosed would store.
  FResizedInPopup = false;
}

TcxCustomEditDataClass TcxCustomDropDownEdit::GetEditDataClass() {
  return [](TcxCustomEdit* AEdit) -> TcxCustomEditData* { return rtl::Create<TcxCustomDropDownEditData>(AEdit); };
}

TcxCustomEditViewData* TcxCustomDropDownEdit::CreateViewData() {
  TcxCustomEditViewData* data = inherited::CreateViewData();
  if (auto* d = dynamic_cast<TcxCustomDropDownEditViewData*>(data)) {
    d->DroppedDown = DroppedDown();
    d->HotAndPopup = FHotAndPopup;
  }
  return data;
}

void TcxCustomDropDownEdit::UpdateHotAndPopup() {
  // Set if the popup is open with the mouse over the edit. A press there closes the popup before
  // the edit handles the press, and this flag is what remains to tell that it did.
  FHotAndPopup = DroppedDown() && ViewInfo() && ViewInfo()->ViewState.Contains(cvsHot);
}

// A button's press (opening the popup with its OnInitPopup) and closing
// the popup may free the editor.
bool TcxCustomDropDownEdit::RefreshViewState(const TPoint& P, Integer Button, gui::TShiftState Shift,
                                            bool AIsMouseEvent) {
  const rtl::TObjectWatch self(this);
  const bool result = inherited::RefreshViewState(P, Button, Shift, AIsMouseEvent);
  if (!self.Alive()) return false;
  // A press on the drop-down button of an open popup closes it.
  if (DroppedDown() && ViewInfo()->PressedOrCaptured && ViewInfo()->PressedButton == -1) CloseUp(pcrUnknown);
  if (!self.Alive()) return false;
  // The flag is left alone while the left button is held down in such an event: the popup may be
  // closed by then, and an update would clear the flag before the press that closed it is over.
  if (AIsMouseEvent && !(Button == 1 && (win::GetKeyState(win::VK_LBUTTON) & 0x8000))) UpdateHotAndPopup();
  if (FPopupControlLookAndFeel) FPopupControlLookAndFeel->Refresh();
  return result;
}

void TcxCustomDropDownEdit::DoButtonDown(Integer AIndex) {
  inherited::DoButtonDown(AIndex);
  // Opens but does not toggle; a press that should close an open popup is dealt with in
  // RefreshViewState.
  if (AIndex == ActiveProperties()->GlyphButtonIndex()) SetDroppedDown(true);
}

void TcxCustomDropDownEdit::DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const bool alt = Shift.Contains(gui::ssAlt);
  // Alt with Up or Down, or F4 without Alt, toggles the popup. Alt+F4 is left out because it
  // closes the window. The key is set to 0 so nobody handles it a second time.
  if (((Key == win::VK_UP || Key == win::VK_DOWN) && alt) || (Key == win::VK_F4 && !alt)) {
    if (DroppedDown())
      CloseUp(pcrCloseKey);
    else
      SetDroppedDown(true);
    Key = 0;
    return;
  }
  if ((Key == win::VK_RETURN || Key == win::VK_ESCAPE) && !alt && DroppedDown()) {
    // OnEditing and the closing may free the editor: the key is then spent.
    const rtl::TObjectWatch self(this);
    SetPopupJustClosed(true);
    SetUserEditing(true);
    {
      rtl::TFinally done([&] {
        if (self.Alive()) SetUserEditing(false);
      });
      // Enter accepts just if DoEditing() agrees; if it returns false, Enter closes like Escape,
      // with pcrCancel.
      const TcxPopupCloseReason reason = Key == win::VK_RETURN && DoEditing() ? pcrAccept : pcrCancel;
      if (self.Alive()) CloseUp(reason);
    }
    if (!self.Alive()) {
      Key = 0;
      return;
    }
    // Once closed, the key is used up, so that Enter or Escape does not also reach the form's
    // default or cancel handling. If a close query kept the popup open, the key goes on to the
    // base.
    if (!DroppedDown()) {
      if (Key == win::VK_ESCAPE && win::GetCapture()) win::ReleaseCapture();
      Key = 0;
      return;
    }
  }
  inherited::DoEditKeyDown(Key, Shift);
}

void TcxCustomDropDownEdit::DoEditKeyPress(char& Key) {
  TcxCustomDropDownEditProperties* props = ActiveProperties();
  // The cast matters where char is signed: a character with code 233 would be -23 and fail the
  // test. Codes below 32, such as Backspace (8) and Enter (13), do not open the popup.
  if (rtl::Byte(Key) >= 32 && !DroppedDown() && props->ImmediateDropDown()) {
    // OnInitPopup may free the editor: the key is then spent.
    const rtl::TObjectWatch self(this);
    SetDroppedDown(true);
    if (!self.Alive()) {
      Key = 0;
      return;
    }
    if (props->PopupTakesFocus() && Key != '\r' && CanDropDown() && GetPopupFocusedControl()) {
      // The character that opened the popup belongs to its focused control. It is posted after
      // CXM_POPUPSHOW to the same window, so it arrives when the popup has already been handled as
      // opened.
      win::PostMessageA(FPopupWindow->Handle(), CXM_SENDCHARTOFOCUSED, win::WPARAM(rtl::Byte(Key)), 0);
      Key = 0;
      return;
    }
  }
  inherited::DoEditKeyPress(Key);
}

void TcxCustomDropDownEdit::BeforeTabNavigation(gui::TShiftState Shift) {
  const rtl::TObjectWatch self(this);
  // Closing with pcrTab takes the choice over before the focus moves. Without that setting the
  // popup is left to DoExit, whose pcrUnknown discards the choice.
  if (DroppedDown() && ActiveProperties()->PostPopupValueOnTab()) CloseUp(pcrTab);
  if (self.Alive()) inherited::BeforeTabNavigation(Shift);
}

// Tells whether the key that activated the edit goes to the edit itself. It does not when typing
// opens a popup that takes the focus, except for Enter; ActivateByKey then sends it to the popup.
bool TcxCustomDropDownEdit::ForwardsActivationKey(char Key) {
  TcxCustomDropDownEditProperties* props = ActiveProperties();
  if (!props->ImmediateDropDown()) return true;
  return !(props->PopupTakesFocus() && Key != '\r');
}

void TcxCustomDropDownEdit::ActivateByKey(char Key, TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  inherited::ActivateByKey(Key, AEditData);
  if (!self.Alive()) return;
  TcxCustomDropDownEditProperties* props = ActiveProperties();
  if (ForwardsActivationKey(Key)) return;
  // With ImmediatePopup, Activate has already asked for the opening, so it is not asked for here.
  if (rtl::Byte(Key) >= 32 && props->ImmediateDropDown() && !props->ImmediatePopup()) SetDroppedDown(true);
  if (self.Alive() && CanDropDown() && GetPopupFocusedControl() && FPopupWindow->HandleAllocated())
    win::PostMessageA(FPopupWindow->Handle(), CXM_SENDCHARTOFOCUSED, win::WPARAM(rtl::Byte(Key)), 0);
}

void TcxCustomDropDownEdit::PasteFromClipboard() {
  const std::string before = InnerTextEdit() ? InnerTextEdit()->GetText() : std::string();
  // The change events of the pasted text, and OnInitPopup, may free the
  // editor.
  const rtl::TObjectWatch self(this);
  SetUserEditing(true);
  {
    rtl::TFinally done([&] {
      if (self.Alive()) SetUserEditing(false);
    });
    inherited::PasteFromClipboard();
  }
  if (!self.Alive()) return;
  const std::string after = InnerTextEdit() ? InnerTextEdit()->GetText() : std::string();
  if (before != after && ActiveProperties()->ImmediateDropDown() && !DroppedDown()) {
    SetDroppedDown(true);
    // Posted rather than called, because the opening is itself still a posted message and
    // SyncPopupSelection does nothing until the popup is open.
    if (self.Alive() && LookupData() && HandleAllocated()) win::PostMessageA(Handle(), CXM_SYNCPOPUPSELECTION, 0, 0);
  }
}

bool TcxCustomDropDownEdit::IsClickKey(rtl::Word Key, gui::TShiftState Shift) {
  if (inherited::IsClickKey(Key, Shift)) return true;
  if (!IsInplace() || !DroppedDown()) return false;
  // In place with an open popup, keys that are not plain characters count too. Tab (9) does, while
  // the key A (65) does so just with Alt or Ctrl.
  return Shift.Contains(gui::ssAlt) || Shift.Contains(gui::ssCtrl) || Key < 32 || Key > 255;
}

void TcxCustomDropDownEdit::Activate(TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  inherited::Activate(AEditData);
  if (!self.Alive()) return;
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(AEditData);
  FSizeKept = data && data->SizeKept && ActiveProperties()->PopupSizeable();
  if (ActiveProperties()->ImmediatePopup()) SetDroppedDown(true);
}

void TcxCustomDropDownEdit::ActivateByMouse(gui::TShiftState Shift, Integer X, Integer Y,
                                            TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  // Tells MouseDown that this click is the one activating the edit, so it does not also open the
  // popup by DropsDownOnClick.
  FActivatingByMouse = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FActivatingByMouse = false;
  });
  inherited::ActivateByMouse(Shift, X, Y, AEditData);
}

void TcxCustomDropDownEdit::EditDataCleared() {
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData())) {
    data->SizeKept = false;
    data->Width = ActiveProperties()->PopupWidth();
    data->Height = ActiveProperties()->PopupHeight();
  }
}

bool TcxCustomDropDownEdit::Deactivate() {
  const rtl::TObjectWatch self(this);
  if (DroppedDown()) CloseUp(pcrUnknown);
  if (!self.Alive()) return false;
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData())) data->SizeKept = FSizeKept;
  const bool result = inherited::Deactivate();
  if (!self.Alive()) return false;
  // An opening asked for during activation may still be queued; left there, it would show the
  // popup of an edit that is no longer active.
  CancelPendingOpening();
  return result;
}

void TcxCustomDropDownEdit::PropertiesChanged(rtl::TObject* Sender) {
  if (!ActiveProperties()->PopupSizeable()) FSizeKept = false;
  // Measuring the list may free the editor (OnMeasureItem).
  const rtl::TObjectWatch self(this);
  // An open popup is placed and measured again at once, so that it shows the new settings without
  // being closed.
  if (DroppedDown()) PositionPopup();
  if (self.Alive()) inherited::PropertiesChanged(Sender);
}

void TcxCustomDropDownEdit::ContainerStyleChanged(rtl::TObject* Sender) {
  if (HandleAllocated() && FPopupControlLookAndFeel) FPopupControlLookAndFeel->Refresh();
  inherited::ContainerStyleChanged(Sender);
}

// Closing the popup first may free the editor.

void TcxCustomDropDownEdit::FocusChanged() {
  const rtl::TObjectWatch self(this);
  // A popup that leaves the focus in the inner edit has no reason to stay once that edit has lost
  // it. A popup that takes the focus must stay, as its opening is what moved the focus away.
  if (!ActiveProperties()->PopupTakesFocus() && InnerTextEdit() && !InnerTextEdit()->GetControl()->Focused())
    CloseUp(pcrUnknown);
  if (self.Alive()) inherited::FocusChanged();
}

void TcxCustomDropDownEdit::DoExit() {
  const rtl::TObjectWatch self(this);
  CloseUp(pcrUnknown);
  if (self.Alive()) inherited::DoExit();
}

void TcxCustomDropDownEdit::DoStartDock(gui::TDragDockObject*& DragObject) {
  const rtl::TObjectWatch self(this);
  CloseUp(pcrUnknown);
  if (self.Alive()) inherited::DoStartDock(DragObject);
}

void TcxCustomDropDownEdit::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch self(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!self.Alive() || FActivatingByMouse || !ActiveProperties()->DropsDownOnClick()) return;
  // The right and bottom edges are outside: with a client area from 0 to 100, X 99 opens the popup
  // and 100 does not. FHotAndPopup rules out the press that has just closed it.
  const TRect& c = ViewInfo()->ClientArea;
  if (Button == gui::mbLeft && X >= c.left && X < c.right && Y >= c.top && Y < c.bottom && !DroppedDown() &&
      !FHotAndPopup)
    SetDroppedDown(true);
}

void TcxCustomDropDownEdit::CreateHandle() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateHandle();
  if (!alive.Alive()) return;
  AttachPopupContent();
}

void TcxCustomDropDownEdit::DestroyWnd() {
  if (FPopupWindow) {
    const rtl::TObjectWatch self(this);
    CloseUp(pcrUnknown);
    // CloseUp does nothing for an opening that was initialised but not yet shown, so the popup is
    // finalised here. After a normal closing the flag is already down and this has no effect.
    if (self.Alive()) DeinitPopup();
    if (!self.Alive()) return;
    FPopupWindow->DestroyHandle();
  }
  inherited::DestroyWnd();
}

void TcxCustomDropDownEdit::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  // No hint while the popup is open.
  if (Message.Msg == win::CM_HINTSHOW && DroppedDown()) {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == CXM_SYNCPOPUPSELECTION) {
    SyncPopupSelection();
    return;
  }
  inherited::Dispatch(Message);
  if (!dispatched.Alive()) return;
  // Passed on after the base has handled the message, so that BiDiMode() already gives the new
  // value.
  if (Message.Msg == win::CM_BIDIMODECHANGED && FPopupWindow) FPopupWindow->SetBiDiMode(BiDiMode());
}

// -------------------------------------------------------------- popup edit

namespace {

const char* const kCircularReference = "Circular referencing is not allowed";

}  // namespace

void TcxCustomPopupEdit::Construct() {
  inherited::Construct();
  // Watches the hosted control and its former parent, neither of which this edit owns, so that no
  // saved pointer outlives its object.
  FParentNotificator = rtl::Create<TcxFreeNotificator>(nullptr);
  FParentNotificator->OnComponentFreed = rtl::TMethod<rtl::TComponent*>(this, &TcxCustomPopupEdit::SavedParentFreed);
}

void TcxCustomPopupEdit::Destruct() {
  // Also when an opening never showed: the control would go with the popup.
  RestorePopupControl();
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] {
    if (FParentNotificator) FParentNotificator->Free();
    FParentNotificator = nullptr;
  });
  inherited::Destruct();
}

// A parent freed while its control is in the popup is never used again:
// the control then goes back hidden, without a parent. A control freed
// there takes its saved state with it.
void TcxCustomPopupEdit::SavedParentFreed(rtl::TComponent* AComponent) {
  if (AComponent == FSavedParent) FSavedParent = nullptr;
  if (AComponent != FSavedControl) return;
  // The parent is still alive but no longer needed once the control is gone; without this, the
  // edit would go on being told of its end.
  if (FSavedParent) FParentNotificator->RemoveSender(FSavedParent);
  FSavedControl = nullptr;
  FSavedParent = nullptr;
  FStateSaved = false;
}

// A control cannot be placed inside itself, so the edit, its popup window and each parent up the
// chain are refused. The check comes before the base call: a refusal leaves the popup
// uninitialised and OnInitPopup unfired.
void TcxCustomPopupEdit::InitPopup() {
  gui::TControl* control = ActiveProperties()->PopupControl();
  bool circular = control == this || (PopupWindow() && control == PopupWindow());
  for (gui::TWinControl* p = Parent(); p && !circular; p = p->Parent()) circular = p == control;
  if (circular) throw EcxEditError(cxGetResourceString(kCircularReference));
  inherited::InitPopup();
}

gui::TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl() {
  return dynamic_cast<gui::TWinControl*>(ActiveProperties()->PopupControl());
}

void TcxCustomPopupEdit::GetPopupContentSize(win::SIZE& ASize) {
  gui::TControl* control = ActiveProperties()->PopupControl();
  ASize = control ? win::SIZE{control->Width(), control->Height()} : win::SIZE{0, 0};
}

void TcxCustomPopupEdit::PositionPopupContent(const TRect& R) {
  gui::TControl* control = ActiveProperties()->PopupControl();
  if (!control) return;
  control->SetLeft(R.left);
  control->SetTop(R.top);
  control->SetWidth(R.right - R.left);
  control->SetHeight(R.bottom - R.top);
}

// The state is saved before the first change to the control, as the parent, visibility and
// alignment set here would otherwise be saved as its own. alClient comes last: the base must first
// measure the control at its own size, and from then on the control follows the window.
void TcxCustomPopupEdit::PositionPopup() {
  gui::TControl* control = ActiveProperties()->PopupControl();
  if (!control) return;
  SavePopupControlState();
  control->SetParent(PopupWindow());
  control->SetVisible(true);
  inherited::PositionPopup();
  control->SetAlign(gui::alClient);
}

void TcxCustomPopupEdit::SavePopupControlState() {
  gui::TControl* control = ActiveProperties()->PopupControl();
  // Called for each placing, also with the popup open. The state is then already saved, and saving
  // again would record the popup as the control's home.
  if (!control || (FStateSaved && FSavedControl == control)) return;
  // Another control is in the popup: it goes back first.
  RestorePopupControl();
  // A control shared with another popup edit may be in that one's popup:
  // its home is the one that edit saved, which this edit takes over, so
  // that the control goes home once both popups are closed, in either order.
  if (TakePopupControlState(control)) return;
  FSavedControl = control;
  FParentNotificator->AddSender(control);
  FSavedAlign = control->Align();
  // A form shown inside the popup loses its border. This comes before the bounds are read, and
  // RestorePopupControl sets the style back after the bounds.
  if (auto* form = dynamic_cast<gui::TCustomForm*>(control)) {
    FSavedBorderStyle = form->BorderStyle();
    form->SetBorderStyle(gui::bsNone);
  }
  FSavedBounds = control->BoundsRect();
  FSavedParent = control->Parent();
  if (FSavedParent) FParentNotificator->AddSender(FSavedParent);
  FSavedVisible = control->Visible();
  FStateSaved = true;
}

bool TcxCustomPopupEdit::TakePopupControlState(gui::TControl* Control) {
  auto* popup = dynamic_cast<TcxCustomEditPopupWindow*>(Control->Parent());
  auto* holder = popup ? dynamic_cast<TcxCustomPopupEdit*>(popup->OwnerControl()) : nullptr;
  // Taken over just from another popup edit whose saved state is for this very control. In other
  // cases the caller saves the control's present state as its home.
  if (!holder || holder == this || !holder->FStateSaved || holder->FSavedControl != Control) return false;
  FSavedControl = Control;
  FSavedAlign = holder->FSavedAlign;
  FSavedBorderStyle = holder->FSavedBorderStyle;
  FSavedBounds = holder->FSavedBounds;
  FSavedParent = holder->FSavedParent;
  FSavedVisible = holder->FSavedVisible;
  FStateSaved = true;
  FParentNotificator->AddSender(Control);
  if (FSavedParent) FParentNotificator->AddSender(FSavedParent);
  // The other edit no longer holds the control: closing its popup leaves
  // the control where it is.
  holder->ForgetPopupControl();
  return true;
}

// Drops the saved state without touching the control, unlike RestorePopupControl.
void TcxCustomPopupEdit::ForgetPopupControl() {
  if (!FStateSaved) return;
  if (FSavedControl) FParentNotificator->RemoveSender(FSavedControl);
  if (FSavedParent) FParentNotificator->RemoveSender(FSavedParent);
  FSavedControl = nullptr;
  FSavedParent = nullptr;
  FStateSaved = false;
}

void TcxCustomPopupEdit::RestorePopupControl() {
  gui::TControl* control = FSavedControl;
  if (!control || !FStateSaved) return;
  // The state is given up before the control is moved, so a handler run by the steps below that
  // comes back here finds nothing to restore. Repeated calls are harmless for the same reason.
  FStateSaved = false;
  FSavedControl = nullptr;
  FParentNotificator->RemoveSender(control);
  // Hidden first, so that it does not flicker through the move. The alignment comes before the
  // bounds, since a control still aligned to alClient would not keep the bounds given to it.
  control->SetVisible(false);
  control->SetParent(FSavedParent);
  control->SetAlign(FSavedAlign);
  control->SetBoundsRect(FSavedBounds);
  if (auto* form = dynamic_cast<gui::TCustomForm*>(control)) form->SetBorderStyle(FSavedBorderStyle);
  // Without its parent the control stays hidden.
  if (FSavedParent) {
    FParentNotificator->RemoveSender(FSavedParent);
    control->SetVisible(FSavedVisible);
  }
  FSavedParent = nullptr;
}

void TcxCustomPopupEdit::PopupClosed(rtl::TObject* Sender) {
  // The control goes home before the closing events fire, so that handlers find it with its own
  // parent, and before anything there can free the editor.
  RestorePopupControl();
  inherited::PopupClosed(Sender);
}

// An opening given up (the editor hidden or disabled before the posted
// opening came) shows nothing: the control taken for it goes home, unless
// another opening is on its way.
void TcxPopupEditPopupWindow::Popup(gui::TWinControl* AFocusedControl) {
  const rtl::TObjectWatch popup(this);
  inherited::Popup(AFocusedControl);
  if (!popup.Alive()) return;
  auto* edit = dynamic_cast<TcxCustomPopupEdit*>(OwnerControl());
  if (!edit || edit->DroppedDown()) return;
  win::MSG pending{};
  // A newer opening in the queue still needs the control in the popup; sending it home now would
  // show that popup empty.
  if (HandleAllocated() && win::PeekMessageA(&pending, Handle(), CXM_POPUPSHOW, CXM_POPUPSHOW, win::PM_NOREMOVE)) return;
  edit->RestorePopupControl();
}

void TcxCustomPopupEdit::ClosePopupWith(rtl::TObject*, TcxPopupCloseReason AReason) {
  // A designed editor has no popup.
  if (!PopupWindow()) return;
  // Stored before the closing is posted: when the window closes later, PopupClosed passes this
  // reason to OnPopupClosed. Posting lets a control inside the popup call this from its own
  // handler and return before the popup closes.
  SetClosingReason(AReason);
  PopupWindow()->PostCloseUp();
}

}  // namespace editors
