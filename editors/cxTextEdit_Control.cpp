// The text edit: the text as the edit value, shown by the inner edit while
// it is visible and by the view info otherwise, clipboard operations
// limited by the maximum length, the incremental search in the lookup
// items with completion of the typed prefix, moves through the items by
// keys and wheel, and the window-text messages.
#include <algorithm>
#include <cstring>

#include "editors/cxEditUtils.h"
#include "editors/cxTextEdit.h"
#include "editors/cxTextEditControlProps.h"
#include "editors/cxVariants.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace editors {

// Keeps the text in an inner edit reached through an interface and converts between it and the
// edit value. Incoming text passes the properties' check, is shown through the data binding and,
// outside an operation, is reconciled into the edit value; an incoming value is formatted and
// shown with the modified flags saved. While the inner edit is hidden, the view info draws the
// text. Typed characters and movement keys go to the lookup data, which may be absent, and a
// completed tail is left selected. Handlers may free the editor on the way, so methods hold an
// object watch and test it before touching members.
RTL_IMPLEMENT_CLASS(editors::TcxCustomTextEdit)
RTL_IMPLEMENT_CLASS(editors::TcxTextEdit)

namespace {

// The directions are held as plain integers because LookupMove and LookupMoveTo take an Integer;
// LookupMoveTo casts them back to TcxLookupDirection just before the lookup data is called.
constexpr rtl::Integer kMoveFirst = ldFirst, kMoveLast = ldLast, kMoveNext = ldNext, kMovePrevious = ldPrevious,
                       kMovePageUp = ldPageUp, kMovePageDown = ldPageDown;

}  // namespace

// ------------------------------------------------------------ construction

void TcxCustomTextEdit::Initialize() {
  inherited::Initialize();
  FBeepOnEnter = true;
  FAutoCompleteSelection = false;
  // Both lookups of the inner edit can come back null, since the inner control need not offer the
  // interface or be of the expected class, so each is tested on its own.
  if (TcxCustomInnerTextEdit* inner = InnerTextEditControl()) inner->SetColor(gui::clWindow);
  if (FInnerTextEdit)
    FInnerTextEdit->SetOnSelectionChange(rtl::TNotifyEvent(this, &TcxCustomTextEdit::InnerSelectionChanged));
  SetBounds(Left(), Top(), 121, 21);
  // The properties choose the lookup class and may yield no object. FLookupData can therefore be
  // null for the whole life of the editor, which is why its users test it first.
  FLookupData = TcxCustomTextEditLookupData::CreateOf(ActiveProperties()->GetLookupDataClass(), this);
  if (FLookupData) FLookupData->SetOnItemChosen(rtl::TNotifyEvent(this, &TcxCustomTextEdit::LookupSelectItem));
  GetFormatController()->AddListener(this);
  // Remembers that the listener was added, so that Destruct removes it once and does nothing if
  // initialization never got this far.
  FListening = true;
}

void TcxCustomTextEdit::Destruct() {
  // The text is saved while the properties and the inner edit still exist. WM_GETTEXT and
  // WM_GETTEXTLENGTH can still arrive during the teardown, and they answer from this copy once
  // Properties() is null.
  if (TcxCustomEdit::Properties()) FTextAtDestruction = GetEditText();
  if (FListening) {
    // FindFormatController is used here and may answer null, so a controller that is already gone
    // is simply skipped.
    if (TcxFormatController* controller = FindFormatController()) controller->RemoveListener(this);
    FListening = false;
  }
  rtl::FreeAndNil(FLookupData);
  inherited::Destruct();
  // Cleared after the inherited teardown, so that code running during it still finds the
  // interface, and code running later finds null instead of a dangling pointer.
  FInnerTextEdit = nullptr;
}

rtl::TComponent* TcxCustomTextEdit::MakeInnerEdit() {
  auto* edit = rtl::Create<TcxCustomInnerTextEdit>(this);
  edit->SetParent(this);
  return edit;
}

void TcxCustomTextEdit::InitializeInnerEdit() {
  inherited::InitializeInnerEdit();
  FInnerTextEdit = nullptr;
  void* obj = nullptr;
  // The interface is asked for at run time, so an inner control that does not support it leaves
  // FInnerTextEdit null and the text methods fall back to an empty text.
  if (InnerEdit()->GetControl()->QueryInterface(IcxInnerTextEdit::IID, &obj) == rtl::S_OK && obj) {
    FInnerTextEdit = static_cast<IcxInnerTextEdit*>(obj);
    // QueryInterface added a reference. It is given back at once, and the pointer kept is a plain
    // one that must not be used after the inner edit is destroyed.
    FInnerTextEdit->Release();  // the editor owns the inner edit
  }
}

TcxCustomInnerTextEdit* TcxCustomTextEdit::InnerTextEditControl() const {
  return FInnerTextEdit ? dynamic_cast<TcxCustomInnerTextEdit*>(FInnerTextEdit->GetControl()) : nullptr;
}

void TcxCustomTextEdit::Loaded() {
  inherited::Loaded();
  RefreshAtCursor(false);
}

// -------------------------------------------------------------- the text

std::string TcxCustomTextEdit::GetEditText() {
  std::string text;
  GetDisplayText(text);
  return text;
}

bool TcxCustomTextEdit::SetEditText(const std::string& AText) { return TrySetDisplayText(AText); }

void TcxCustomTextEdit::GetDisplayText(std::string& AText) {
  AText = FInnerTextEdit ? FInnerTextEdit->GetText() : std::string();
}

void TcxCustomTextEdit::SetDisplayValue(const rtl::Variant& AValue) {
  if (FInnerTextEdit) FInnerTextEdit->SetEditValue(AValue);
}

bool TcxCustomTextEdit::TrySetDisplayText(const std::string& AText) {
  rtl::Variant value(AText);
  // The check comes before DoEditing, so a refused text does not start an edit. False means that
  // the text shown has not been replaced.
  if (!ActiveProperties()->IsTextAllowed(value)) return false;
  if (InOperation() && !DoEditing()) return false;
  ApplyDisplayValue(value);
  return true;
}

// Showing a text fires the change events, whose handlers may free the
// editor: nothing of it is touched after one that did.
void TcxCustomTextEdit::ApplyDisplayValue(const rtl::Variant& AValue) {
  const rtl::TObjectWatch self(this);
  DataBinding()->SetDisplayText(rtl::VarToStr(AValue));
  // While an operation runs, the work ends with showing the text. Otherwise the completion state
  // is dropped, the edit value is taken over from the text, and the modified flag is cleared last,
  // because a text set by code is not a change by the user.
  if (!self.Alive() || InOperation()) return;
  ResetAutoComplete();
  ReconcileEditValue();
  if (self.Alive()) SetModified(false);
}

void TcxCustomTextEdit::ApplyValidatedDisplayValue(const rtl::Variant& AValue) {
  // In mode 0 a text outside the lookup items is accepted, so it is announced first through
  // OnNewLookupDisplayText. The handler may free the editor, hence the watch before the inherited
  // call.
  if (ActiveProperties()->EditingMode() == 0 && FLookupData) {
    const std::string text = rtl::VarToStr(AValue);
    const rtl::TObjectWatch self(this);
    if (!ActiveProperties()->IsLookupItem(text)) DoNewLookupDisplayText(text);
    if (!self.Alive()) return;
  }
  inherited::ApplyValidatedDisplayValue(AValue);
}

// The edit value becomes the text itself.
void TcxCustomTextEdit::ReconcileEditValue() {
  rtl::Variant value;
  TextToEditValue(rtl::Variant(GetEditText()), value, false);
  const rtl::Variant old = EditValue();
  TcxCustomTextEditProperties* props = ActiveProperties();
  // The comparison must precede StoreEditValue, which replaces the old value. The types are
  // compared too, so the integer 5 and the string 5 count as different even if VariantsEqual would
  // call them equal.
  const bool changed = props->ComparesEditValues() && (old.VarType() != value.VarType() || !VariantsEqual(old, value));
  StoreEditValue(value);
  if (InOperation())
    SetModifiedAfterEnter(true);
  else
    SetModified(false);
  // The events are fired last, when the value and the flags are already settled, so handlers see a
  // consistent editor and nothing is touched after them.
  if (changed) FireValueChangeEvents(props);
}

// The edit value shown: formatted when valid (or while focused), else
// its date text or plain string.
void TcxCustomTextEdit::SynchronizeDisplayValue() {
  TcxCustomTextEditProperties* props = ActiveProperties();
  const rtl::Variant editValue = EditValue();
  const bool focused = Focused();
  rtl::Variant display;
  // Validity is judged with the focus taken into account. An invalid value shows the empty value
  // while focused; without focus it is shown as raw text, so that the user can still see what is
  // stored.
  if (props->IsEditValueValid(editValue, focused)) {
    PrepareDisplayValue(editValue, display, focused);
  } else if (focused) {
    display = props->GetEmptyValue();
  } else if (editValue.VarType() == rtl::varDate) {
    display = rtl::Variant(rtl::DateTimeToStr(rtl::VarToDateTime(editValue)));
  } else {
    // Not every variant converts to a string. A failed conversion shows an empty text instead of
    // letting the exception leave a mere refresh of the display.
    try {
      display = rtl::Variant(rtl::VarToStr(editValue));
    } catch (const rtl::Exception&) {
      display = rtl::Variant(std::string());
    }
  }
  const rtl::TObjectWatch self(this);
  {
    // Showing the value sets off change notifications that would mark the editor as modified. The
    // flags are saved before and restored after, so a refresh does not look like an edit.
    PushModifiedFlags();
    rtl::TFinally pop([&] {
      if (self.Alive()) PopModifiedFlags();
    });
    // Cleared again before the flags are popped, because scope guards run in reverse order of
    // declaration. Both guards test the watch, since the editor may be gone by then.
    FSynchronizing = true;
    rtl::TFinally done([&] {
      if (self.Alive()) FSynchronizing = false;
    });
    DataBinding()->SetDisplayText(rtl::VarToStr(display));
  }
  if (!self.Alive()) return;
  ResetAutoComplete();
  UpdateDrawValue();
}

void TcxCustomTextEdit::UpdateDrawValue() {
  {
    // CreateViewData returns an object that the caller must free. The inner scope releases it
    // before the repaint below starts.
    auto* data = static_cast<TcxCustomTextEditViewData*>(CreateViewData());
    rtl::TFinally freed([&] { data->Free(); });
    data->SetViewInfoText(rtl::Variant(GetEditText()), ViewInfo());
  }
  // The view info's text is updated even without a window; the refresh and the invalidation need a
  // handle.
  if (!HandleAllocated()) return;
  RefreshAtCursor(false);
  UpdateListHighlight();
  TRect r{0, 0, Width(), gui::TControl::Height()};
  win::InvalidateRect(Handle(), &r, win::FALSE);
}

void TcxCustomTextEdit::UpdateListHighlight() {
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  if (mode != 2 && mode != 3) return;
  TcxCustomTextEditViewInfo* vi = ViewInfo();
  // Partial highlighting applies to mode 2 with an active completion and FixedListSelection. In
  // the other cases reached here the range is reset, so an old highlight does not linger.
  if (mode == 3 || !FAutoCompleteSelection || !ActiveProperties()->FixedListSelection()) {
    vi->SelStart = vi->SelLength = 0;
    return;
  }
  const rtl::Integer length = rtl::Integer(GetEditText().size());
  const rtl::Integer selLength = FInnerTextEdit ? FInnerTextEdit->GetSelLength() : 0;
  // With Berlin completed from Be, the inner selection starts at 2 and is 4 long. In the selected
  // state the typed part is marked instead, from 0 with length 6 - 4 = 2, in swapped colors;
  // otherwise the completed tail from 2 with length 4 is marked.
  if (vi->Selected) {
    vi->SelStart = 0;
    vi->SelLength = length - selLength;
    vi->SelBkColor = gui::clHighlightText;
    vi->SelTextColor = gui::clHighlight;
  } else {
    vi->SelStart = FInnerTextEdit ? FInnerTextEdit->GetSelStart() : 0;
    vi->SelLength = selLength;
    vi->SelBkColor = gui::clHighlight;
    vi->SelTextColor = gui::clHighlightText;
  }
}

void TcxCustomTextEdit::SetTextIfEditing(const std::string& AText) {
  // DoEditing may refuse the edit, and then neither the text nor the flag changes. The flag is set
  // after the text, because showing a text outside an operation clears the modified state.
  if (!DoEditing()) return;
  const rtl::TObjectWatch self(this);
  SetEditText(AText);
  if (self.Alive()) SetModifiedAfterEnter(true);
}

void TcxCustomTextEdit::InnerEditChanged(rtl::TObject* Sender) {
  const rtl::TObjectWatch self(this);
  {
    // The change events are held back until the inherited handling is complete. The unlock is
    // skipped if the editor was freed, as the lock count went with it.
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    inherited::InnerEditChanged(Sender);
  }
  if (!self.Alive()) return;
  if (!IsInnerEditVisible()) UpdateDrawValue();
  TcxCustomTextEditProperties* props = ActiveProperties();
  // Regrouping is limited to a focused numeric editor and comes last, since it writes to the inner
  // edit and can set off another change.
  if (Focused() && props->HasNumericValue() && props->UsesThousandSeparators(true)) RegroupThousands();
}

void TcxCustomTextEdit::RegroupThousands() {
  std::string text = GetEditText();
  GroupThousands(text);
  // A text that is no number, such as a half-typed one, is left alone. A text already grouped also
  // ends here, which stops the change caused by the write below from regrouping again.
  if (!IsFloatText(text) || text == GetEditText() || !FInnerTextEdit) return;
  const char separator = rtl::FormatSettings.ThousandSeparator;
  const std::string old = GetEditText();
  const rtl::Integer caret = FInnerTextEdit->GetSelStart();
  // The caret is remembered as the number of characters before it that are not separators, because
  // separators may appear or vanish to its left.
  rtl::Integer digits = 0;
  for (rtl::Integer i = 0; i < caret && i < rtl::Integer(old.size()); ++i)
    if (old[size_t(i)] != separator) ++digits;
  const rtl::TObjectWatch self(this);
  FInnerTextEdit->SetEditValue(rtl::Variant(text));
  if (!self.Alive() || !FInnerTextEdit) return;
  rtl::Integer pos = 0;
  // Walks the new text until the same number of characters is passed. With the caret after 2 in
  // 1234, two are counted; in 1,234 the walk takes 1, the separator and 2, and stops at position
  // 3, again after the 2.
  while (digits > 0 && pos < rtl::Integer(text.size())) {
    if (text[size_t(pos)] != separator) --digits;
    ++pos;
  }
  FInnerTextEdit->SetSelStart(pos);
  FInnerTextEdit->SetSelLength(0);
}

void TcxCustomTextEdit::FormatChanged() {
  ActiveProperties()->Changed();
  SynchronizeDisplayValue();
}

// ------------------------------------------------------------- selection

rtl::Integer TcxCustomTextEdit::SelStart() {
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  // In mode 3, and in mode 2 without a completion, the text is treated as a whole, so no partial
  // selection is reported even if the inner edit has one. SelLength follows the same rule.
  if ((mode == 2 && !FAutoCompleteSelection) || mode == 3 || !FInnerTextEdit) return 0;
  return FInnerTextEdit->GetSelStart();
}

void TcxCustomTextEdit::SetSelStart(rtl::Integer Value) {
  // Setting is refused in mode 3 alone, so in mode 2 a position can be set that SelStart reports
  // as 0 until a completion is active.
  if (ActiveProperties()->EditingMode() == 3 || !FInnerTextEdit) return;
  FInnerTextEdit->SetSelStart(Value);
}

rtl::Integer TcxCustomTextEdit::SelLength() {
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  if ((mode == 2 && !FAutoCompleteSelection) || mode == 3 || !FInnerTextEdit) return 0;
  return FInnerTextEdit->GetSelLength();
}

void TcxCustomTextEdit::SetSelLength(rtl::Integer Value) {
  if (ActiveProperties()->EditingMode() == 3 || !FInnerTextEdit) return;
  FInnerTextEdit->SetSelLength(Value);
}

std::string TcxCustomTextEdit::SelText() { return FInnerTextEdit ? FInnerTextEdit->GetSelText() : std::string(); }

// Replacing the selection goes through InsertText, so the text check and, during an operation, the
// length limit apply to it.
void TcxCustomTextEdit::SetSelText(const std::string& Value) { InsertText(Value); }

void TcxCustomTextEdit::SelectAll() {
  if (FInnerTextEdit) FInnerTextEdit->SelectAll();
}

rtl::Integer TcxCustomTextEdit::CaretCharIndex() {
  TcxCustomInnerTextEdit* inner = InnerTextEditControl();
  return inner ? inner->CaretCharIndex() : 0;
}

// ------------------------------------------------- inserts and clipboard

// The selection, the text and the check reach the user's handlers, which
// may free the editor: it answers false then, and its callers touch nothing.
bool TcxCustomTextEdit::GetTextAfterInsert(const std::string& AInsert, std::string& ANewText,
                                           rtl::Integer& ANewSelStart) {
  const rtl::TObjectWatch self(this);
  TcxCustomTextEditProperties* props = ActiveProperties();
  const rtl::Integer mode = props->EditingMode();
  const bool operation = InOperation();
  if (operation && mode == 3) return false;
  // In these modes an insert replaces the whole text, so everything is selected first. SelectAll
  // and GetEditText can reach handlers, hence a test of the watch after each.
  if ((mode == 2 || mode == 3) && FInnerTextEdit) FInnerTextEdit->SelectAll();
  if (!self.Alive()) return false;
  const std::string text = GetEditText();
  if (!self.Alive()) return false;
  // The inner edit's selection is clamped to the text just read, because substr throws when its
  // start lies beyond the end.
  const rtl::Integer selStart = std::clamp<rtl::Integer>(FInnerTextEdit ? FInnerTextEdit->GetSelStart() : 0, 0,
                                                         rtl::Integer(text.size()));
  const rtl::Integer selLength = std::clamp<rtl::Integer>(FInnerTextEdit ? FInnerTextEdit->GetSelLength() : 0, 0,
                                                          rtl::Integer(text.size()) - selStart);
  const std::string before = text.substr(0, size_t(selStart));
  const std::string after = text.substr(size_t(selStart + selLength));
  const rtl::Integer maxLength = props->MaxLength();
  // The length limit is applied here just for an operation in modes 0 and 3, of which 3 has
  // already been refused. Outside an operation, and in the list modes, the text is joined uncut.
  if (!operation || mode == 1 || mode == 2 || maxLength <= 0) {
    ANewText = mode == 2 ? AInsert : before + AInsert + after;
    ANewSelStart = selStart + rtl::Integer(AInsert.size());
  } else {
    // MaxLength counts characters: a double-byte one is one.
    const std::string head = CopyCharacters(before + AInsert, maxLength);
    // With a limit of 5, XY inserted after ab in abcd gives the head abXY, a caret at 4 and the
    // text abXYc: the end of the old text gives way. If the text before the caret alone exceeds
    // the limit, the insert is refused, as it would shorten what precedes the caret.
    if (head.size() < before.size()) return false;
    ANewSelStart = rtl::Integer(head.size());
    ANewText = CopyCharacters(head + after, maxLength);
  }
  rtl::Variant value(ANewText);
  if (!props->IsTextAllowed(value) || !self.Alive()) return false;
  // The text is read back from the variant given to the check, so the caller receives the value as
  // the check left it. DoEditing is asked last, when the insert is known to be acceptable.
  ANewText = rtl::VarToStr(value);
  return !operation || DoEditing();
}

void TcxCustomTextEdit::InsertText(const std::string& AText) {
  std::string text;
  rtl::Integer selStart = 0;
  if (!GetTextAfterInsert(AText, text, selStart)) return;
  const rtl::TObjectWatch self(this);
  ApplyDisplayValue(rtl::Variant(text));
  // Applying the text may move the caret, so the computed position is set afterwards. Without a
  // window there is no caret to place.
  if (self.Alive() && FInnerTextEdit && HandleAllocated()) {
    FInnerTextEdit->SetSelStart(selStart);
    FInnerTextEdit->SetSelLength(0);
  }
}

void TcxCustomTextEdit::DeleteSelection() {
  if (!FInnerTextEdit || FInnerTextEdit->GetSelLength() == 0) return;
  const std::string text = GetEditText();
  // Both ends are clamped to the text for substr. Deleting 3 characters from 2 in abcdef joins ab
  // and f, and the caret returns to 2.
  const rtl::Integer start = std::clamp<rtl::Integer>(FInnerTextEdit->GetSelStart(), 0, rtl::Integer(text.size()));
  const rtl::Integer length = std::min<rtl::Integer>(FInnerTextEdit->GetSelLength(), rtl::Integer(text.size()) - start);
  const rtl::TObjectWatch self(this);
  if (!TrySetDisplayText(text.substr(0, size_t(start)) + text.substr(size_t(start + length))) || !self.Alive() ||
      !FInnerTextEdit)
    return;
  FInnerTextEdit->SetSelStart(start);
  FInnerTextEdit->SetSelLength(0);
}

void TcxCustomTextEdit::CopyToClipboard() {
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  if (!FInnerTextEdit) return;
  const rtl::TObjectWatch self(this);
  // In modes 2 and 3 a copy takes the whole text, so it is selected first; the selection stays
  // after the copy.
  if (mode == 2 || mode == 3) FInnerTextEdit->SelectAll();
  if (self.Alive() && FInnerTextEdit->GetSelLength() > 0) FInnerTextEdit->CopyToClipboard();
}

void TcxCustomTextEdit::CutToClipboard() {
  if (!FInnerTextEdit || FInnerTextEdit->GetSelLength() == 0) return;
  // During a clipboard or keyboard operation the method just checks the result of the cut and lets
  // the edit window carry it out through its default procedure. Otherwise it copies the selection
  // itself and removes it by inserting an empty text.
  if (FClipboardOperation || FKeyboardOperation) {
    std::string text;
    rtl::Integer selStart = 0;
    if (GetTextAfterInsert("", text, selStart)) FInnerTextEdit->CallDefWndProc(win::WM_CUT, 0, 0);
    return;
  }
  const rtl::TObjectWatch self(this);
  FInnerTextEdit->CopyToClipboard();
  if (self.Alive()) InsertText("");
}

void TcxCustomTextEdit::PasteFromClipboard() {
  if (!FInnerTextEdit || !win::IsClipboardFormatAvailable(win::CF_TEXT)) return;
  const std::string clip = win::GetClipboardText();
  // As with the cut, an operation uses the computed text for the check alone and leaves the paste
  // to the window procedure, while a call from code applies the text through InsertText.
  if (FClipboardOperation || FKeyboardOperation) {
    std::string text;
    rtl::Integer selStart = 0;
    if (GetTextAfterInsert(clip, text, selStart)) FInnerTextEdit->CallDefWndProc(win::WM_PASTE, 0, 0);
    return;
  }
  InsertText(clip);
}

// ------------------------------------------------------- inner edit place

bool TcxCustomTextEdit::IsInnerEditVisible() {
  // Forcing overrides every other condition, and shown wins over hidden if both are set.
  if (FForceInnerEditShown || FForceInnerEditHidden) return FForceInnerEditShown;
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  if (mode != 0 && mode != 1) return false;
  if (IsDestroying() || ComponentState().Contains(rtl::csDestroying) || !FInnerTextEdit || IsDesigning())
    return false;
  // An unfocused editor keeps the inner edit just for left alignment; for other alignments the
  // view info draws the text until the focus arrives.
  return IsFocusedWithin() || ActiveProperties()->Alignment()->Horz() == gui::taLeftJustify;
}

void TcxCustomTextEdit::SetInnerEditForcing(bool AShown, bool AHidden) {
  FForceInnerEditShown = AShown;
  FForceInnerEditHidden = AHidden;
  PlaceInnerControl();
}

rtl::Integer TcxCustomTextEdit::GetInnerEditHeight() {
  TcxCustomInnerTextEdit* inner = InnerTextEditControl();
  if (!inner) return 0;
  TcxCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(inner->Font());
  // The sample pairs a tall capital with a letter that has a descender, so the height suits a full
  // line of the inner edit's font and not the current text.
  return canvas->TextHeight("Wg");
}

void TcxCustomTextEdit::UpdateInnerControlBounds() {
  TcxCustomInnerTextEdit* inner = InnerTextEditControl();
  // Moving or showing the inner edit can lead back into this method. The flag turns the nested
  // call into a no-op and is reset by the guard on every way out.
  if (!inner || FPlacingInnerEdit) return;
  FPlacingInnerEdit = true;
  rtl::TFinally placed([&] { FPlacingInnerEdit = false; });
  const rtl::Integer height = GetInnerEditHeight();
  const TRect client = ViewInfo()->ClientArea;
  // The text's margins in the view info, so that the text stays where it
  // was when the inner edit takes over.
  TRect offsets;
  {
    auto* data = static_cast<TcxCustomTextEditViewData*>(CreateViewData());
    rtl::TFinally freed([&] { data->Free(); });
    data->GetTextOffsets(offsets);
  }
  rtl::Integer y = client.top + offsets.top;
  switch (ActiveProperties()->Alignment()->Vert()) {
    case taTopJustify: break;
    case taBottomJustify: y = client.bottom - height - offsets.bottom; break;
    case taVCenter:
      // Centers the line between the margins: with a client area from 0 to 21, a height of 13 and
      // margins of 2, y is 2 + (21 - 13 - 2 - 2) / 2 = 4.
      y = client.top + offsets.top + (client.bottom - client.top - height - offsets.top - offsets.bottom) / 2;
      break;
  }
  // If the line is taller than the room, centering or bottom alignment would give a y above the
  // top margin. The text then starts at the margin and is cut off below.
  y = std::max(y, client.top + offsets.top);
  const TRect bounds{client.left + offsets.left, y, client.right - offsets.right + 1, y + height};
  // Bounds and visibility are written just when they differ, which avoids needless moves and
  // repaints of the inner window.
  if (inner->BoundsRect() != bounds) inner->SetBoundsRect(bounds);
  TRect align = client;
  if (IsInplace()) {
    ++align.top;
    --align.bottom;
  }
  if (ViewInfo()->NativeLook && ActiveProperties()->EditingMode() < 2) {
    --align.right;
    --align.bottom;
  }
  AlignControls(inner, align);
  const bool visible = IsInnerEditVisible();
  if (inner->Visible() != visible) ShowInnerControl(inner, visible);
}

void TcxCustomTextEdit::GetChildVisibleArea(const TRect& ClipRect, gui::TControl* AControl,
                                            TcxContainerInnerControlBounds& Info) {
  if (IsInnerEditVisible()) {
    inherited::GetChildVisibleArea(ClipRect, AControl, Info);
    return;
  }
  // A hidden inner edit takes up no area, so the whole client area is left for the view info to
  // paint.
  Info.Whole = false;
  Info.Rect = TRect{0, 0, 0, 0};
}

bool TcxCustomTextEdit::RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift,
                                         bool AIsMouseEvent) {
  if (!HandleAllocated() || IsDestroying() || ComponentState().Contains(rtl::csDestroying)) return false;
  // The refresh may free the editor (a button clicked, a handler of the
  // view calculation).
  const rtl::TObjectWatch self(this);
  const bool result = inherited::RefreshViewState(P, Button, Shift, AIsMouseEvent);
  if (!self.Alive()) return false;
  if (result) SyncInnerEditAppearance();
  // Double buffering is used while the editor draws the text itself and is switched off while the
  // inner edit is visible.
  SetDoubleBuffered(!IsInnerEditVisible());
  return result;
}

void TcxCustomTextEdit::SyncInnerEditAppearance() {
  TcxCustomInnerTextEdit* inner = InnerTextEditControl();
  if (!inner || IsCreating()) return;
  // Changing the font can make an edit control resize itself. The bounds are locked meanwhile, so
  // that the place computed by UpdateInnerControlBounds holds.
  inner->LockBounds(true);
  rtl::TFinally unlock([&] { inner->LockBounds(false); });
  TcxCustomTextEditViewInfo* vi = ViewInfo();
  if (inner->Color() != vi->FillColor) inner->SetColor(vi->FillColor);
  gui::TFont* font = ActiveStyle()->Font();
  if (!font) return;
  // The text color comes from the view info, not from the style, so it is set on a temporary copy
  // and the style's shared font stays unchanged. Comparing before assigning avoids a font change
  // on each refresh.
  gui::TFont* copy = rtl::Create<gui::TFont>();
  rtl::TFinally freed([&] { copy->Free(); });
  copy->Assign(font);
  copy->SetColor(vi->TextColor);
  if (!inner->Font()->Equals(copy)) inner->Font()->Assign(copy);
}

void TcxCustomTextEdit::GetEditSizeProperties(TcxEditSizeProperties& AProps) {
  inherited::GetEditSizeProperties(AProps);
  if (!ViewInfo()) return;
  AProps = TcxEditSizeProperties{};
  AProps.MaxLineCount = 1;
}

// -------------------------------------------------------------- properties

// Checking the text against the new properties may change the value and
// fire the change events, whose handlers may free the editor.
void TcxCustomTextEdit::PropertiesChanged(rtl::TObject* Sender) {
  const rtl::TObjectWatch self(this);
  TcxCustomTextEditProperties* props = ActiveProperties();
  if (FInnerTextEdit) FInnerTextEdit->SetAlignment(props->Alignment()->Horz());
  if (FLookupData) {
    FLookupData->RefreshItems();
    // The lookup data is told of the text unless the lookup itself is changing that text, which
    // would feed the change back to it.
    if (!FLookupTextChanging) FLookupData->EditTextChanged();
  }
  const bool ready = !IsDestroying() && !ComponentState().Contains(rtl::csDestroying) && FInnerTextEdit;
  if (ready && !IsInnerEditVisible()) UpdateDrawValue();
  if (FInnerTextEdit) {
    SetImeMode(props->ImeMode());
    SetImeName(props->ImeName());
    FInnerTextEdit->SetAlignment(props->Alignment()->Horz());
    // Automatic selection by the inner edit is turned off in place, where Activate does the
    // selecting.
    FInnerTextEdit->SetAutoSelect(props->AutoSelect() && !IsInplace());
    FInnerTextEdit->SetCharCase(props->CharCase());
    FInnerTextEdit->SetEchoMode(props->EchoMode());
    FInnerTextEdit->SetHideSelection(props->HideSelection());
    FInnerTextEdit->SetImeMode(props->ImeMode());
    FInnerTextEdit->SetImeName(props->ImeName());
    FInnerTextEdit->SetMaxLength(props->MaxLength());
    FInnerTextEdit->SetOEMConvert(props->OEMConvert());
    FInnerTextEdit->SetPasswordChar(props->PasswordChar());
    // The range check, then the list check, may replace the text. Each is followed by a test of
    // the watch, and the drawing text is updated after both so that it shows the final one.
    CheckRangeAfterChange();
    if (!self.Alive()) return;
    if (!IsPosting()) CheckListText();
    if (!self.Alive()) return;
    UpdateDrawValue();
  }
  inherited::PropertiesChanged(Sender);
  if (!self.Alive()) return;
  if (TcxCustomInnerTextEdit* inner = InnerTextEditControl()) inner->Invalidate();
}

void TcxCustomTextEdit::CheckRangeAfterChange() {
  TcxCustomTextEditProperties* props = ActiveProperties();
  if (DataBinding()->CanPostEditValue() && props->HasNumericValue() && FInnerTextEdit &&
      props->IsValueRangeDefined())
    RangeChanged();
}

bool TcxCustomTextEdit::ChecksTextWithoutData() {
  return !IsInplace() && !DataBinding()->ProviderInterface()->HasDataStore();
}

// In list modes a text that is no item gives way to the empty value.
void TcxCustomTextEdit::CheckListText() {
  if (IsDestroying() || !FInnerTextEdit) return;
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  // Outside modes 1 and 2 a text needs no matching item, so it is enough to have the data binding
  // refresh the display.
  if (mode != 1 && mode != 2) {
    DataBinding()->UpdateDisplayValue();
    return;
  }
  // An editor that is in place or has a data store is left alone here, so that a change of
  // properties does not overwrite its value.
  if (!ChecksTextWithoutData()) return;
  rtl::Variant value(GetEditText());
  if (ActiveProperties()->IsTextAllowed(value)) {
    SynchronizeDisplayValue();
    return;
  }
  const rtl::TObjectWatch self(this);
  // Replacing the text counts as a consequence of the new properties and not as an edit, so the
  // modified flags are put back afterwards.
  PushModifiedFlags();
  rtl::TFinally pop([&] {
    if (self.Alive()) PopModifiedFlags();
  });
  DataBinding()->SetDisplayText(rtl::VarToStr(ActiveProperties()->GetEmptyValue()));
  if (self.Alive()) ReconcileEditValue();
}

void TcxCustomTextEdit::DoNewLookupDisplayText(const std::string& AText) {
  FirePropertiesEvent(&TcxCustomTextEditProperties::OnNewLookupDisplayText, AText);
}

bool TcxCustomTextEdit::IsValidChar(char Key) {
  return inherited::IsValidChar(Key) || ActiveProperties()->EditCharSet().test(static_cast<unsigned char>(Key));
}

// ------------------------------------------------------------------ keys

bool TcxCustomTextEdit::IsEditingKey(rtl::Word Key, gui::TShiftState Shift) {
  if (inherited::IsEditingKey(Key, Shift) || Key == win::VK_DELETE) return true;
  // Movement keys count as editing just when they would move through lookup items, because such a
  // move changes the value. With Alt held, Up and Down do not count.
  if (!FLookupData || !LookupKeysEnabled(0) || !HasLookupItems()) return false;
  switch (Key) {
    case win::VK_PRIOR:
    case win::VK_NEXT: return !InnerControlWantsAllKeys();
    case win::VK_UP:
    case win::VK_DOWN: return !InnerControlWantsAllKeys() && !Shift.Contains(gui::ssAlt);
    default: return false;
  }
}

bool TcxCustomTextEdit::IsEditingChar(char Key) {
  const auto c = static_cast<unsigned char>(Key);
  // Besides printable characters, Backspace (8), Ctrl+V (22) and Ctrl+X (24) change the text. The
  // unsigned cast matters where char is signed: the byte 228 would otherwise be -28 and fail the
  // test against 32.
  return c == 8 || c == 22 || c == 24 || c >= 32;
}

// OnAfterKeyDown, and what the key does, may free the editor: the key is
// then spent.
void TcxCustomTextEdit::DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::TObjectWatch self(this);
  TcxCustomTextEditProperties* props = ActiveProperties();
  const rtl::Integer mode = props->EditingMode();
  const auto afterKeyDown = [&] {
    if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
    Key = 0;
  };
  // In mode 2 these keys would move the caret or delete within a text that is handled as a whole.
  // They end the completion and are spent before the inherited handling sees them.
  if (mode == 2 && !IsClearOrClickKey(Key, Shift) &&
      (Key == win::VK_LEFT || Key == win::VK_RIGHT || Key == win::VK_DELETE)) {
    FAutoCompleteSelection = false;
    afterKeyDown();
    return;
  }
  if (FInnerTextEdit) FInnerTextEdit->SetKeyConsumed(true);
  // Read before the inherited handling, which may reset it, so that Return is judged by the state
  // in which the key was pressed.
  const bool completing = FAutoCompleteSelection;
  inherited::DoEditKeyDown(Key, Shift);
  if (!self.Alive()) {
    Key = 0;
    return;
  }
  if (Key == win::VK_RETURN && completing) SelectAll();
  if (Key >= win::VK_PRIOR && Key <= win::VK_DELETE) {
    switch (Key) {
      case win::VK_LEFT:
      case win::VK_RIGHT:
        // A selection is collapsed to the side of the arrow: with start 2 and length 3, Left puts
        // the caret at 2 and Right at 5. The key is then spent, or the caret would move one step
        // further.
        if (!Shift.Contains(gui::ssShift) && FInnerTextEdit && FInnerTextEdit->GetSelLength() > 0) {
          const rtl::Integer start = FInnerTextEdit->GetSelStart();
          const rtl::Integer caret = Key == win::VK_LEFT ? start : start + FInnerTextEdit->GetSelLength();
          FInnerTextEdit->SetSelStart(caret);
          FInnerTextEdit->SetSelLength(0);
          Key = 0;
        }
        FAutoCompleteSelection = false;
        break;
      case win::VK_DELETE:
        if (mode == 1)
          afterKeyDown();
        else
          FAutoCompleteSelection = false;
        if (!self.Alive()) return;
        break;
      case win::VK_PRIOR:
      case win::VK_NEXT:
      case win::VK_END:
      case win::VK_HOME:
      case win::VK_UP:
      case win::VK_DOWN: {
        const bool homeOrEnd = Key == win::VK_HOME || Key == win::VK_END;
        // Home and End move through the items in mode 2 alone; elsewhere they keep moving the
        // caret in the text. The other keys move the items in each mode, provided there are any.
        if (!(homeOrEnd && mode != 2) && FLookupData && LookupKeysEnabled(0) && HasLookupItems()) {
          rtl::Integer direction = kMoveNext;
          switch (Key) {
            case win::VK_PRIOR: direction = Shift.Contains(gui::ssCtrl) ? kMoveFirst : kMovePageUp; break;
            case win::VK_NEXT: direction = Shift.Contains(gui::ssCtrl) ? kMoveLast : kMovePageDown; break;
            case win::VK_END: direction = kMoveLast; break;
            case win::VK_HOME: direction = kMoveFirst; break;
            case win::VK_UP: direction = kMovePrevious; break;
            default: break;
          }
          // The key is spent before the move, because the move may free the editor and the method
          // then returns at once.
          Key = 0;
          LookupMove(direction);
          if (!self.Alive()) return;
        }
        if (Key != 0 && !homeOrEnd && !(FInnerTextEdit && FInnerTextEdit->IsMultiLine())) afterKeyDown();
        if (!self.Alive()) return;
        break;
      }
      default: break;
    }
  }
  if (Key == win::VK_END && mode != 2 && FInnerTextEdit && FInnerTextEdit->GetSelLength() == 0)
    FAutoCompleteSelection = false;
  if (Key != 0 && FInnerTextEdit) FInnerTextEdit->SetKeyConsumed(false);
}

// A move through the lookup items by key or wheel, as a click of the user.
bool TcxCustomTextEdit::LookupMove(rtl::Integer ADirection) {
  // The key of the current item is kept to tell afterwards whether the move had any effect; at the
  // end of the list it may have none, and then no click is reported.
  const rtl::Variant oldKey = LookupCurrentKey();
  const rtl::TObjectWatch self(this);
  {
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    FLookupScrolling = true;
    // Clicks are locked during the move, so that Click below reports the whole move once, after
    // the text and the current item are settled.
    LockClick(true);
    rtl::TFinally unlockClick([&] {
      if (!self.Alive()) return;
      LockClick(false);
      FLookupScrolling = false;
    });
    LookupMoveTo(ADirection);
  }
  if (!self.Alive()) return true;
  const rtl::Variant newKey = LookupCurrentKey();
  const bool changed = newKey.VarType() != oldKey.VarType() || !VariantsEqual(newKey, oldKey);
  if (!changed) return false;
  SetModifiedAfterEnter(true);
  Click();
  // With ImmediatePost the new value is posted at once, but just if a post is due and the
  // validation accepts it. The watch is tested first, as the click handler may have freed the
  // editor.
  if (self.Alive() && NeedsPost() && ActiveProperties()->ImmediatePost() && ValidateEdit(true)) PostEditValue(false);
  return true;
}

bool TcxCustomTextEdit::CanAutoComplete() {
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  if (mode == 1 || mode == 2) return true;
  if (!FInnerTextEdit) return false;
  const rtl::Integer selLength = FInnerTextEdit->GetSelLength();
  const bool atEnd = FInnerTextEdit->GetSelStart() == rtl::Integer(GetEditText().size());
  // In the remaining modes, completing in the middle of a text would overwrite what follows the
  // caret. It is therefore allowed at the end, with a selection to replace, or while a completion
  // is going on.
  return (atEnd && selLength == 0) || selLength > 0 || FAutoCompleteSelection;
}

// The text shown fires the change events, which may free the editor: the
// caller looks whether it lives.
bool TcxCustomTextEdit::LocateTyped(std::string& AText) {
  const char pending = FInnerTextEdit ? FInnerTextEdit->PendingImeByte() : '\0';
  std::string searched = AText;
  // A byte the input method still holds back is not part of the text yet, but has to take part in
  // the search to find the right item.
  if (pending) searched += pending;
  std::string tail;
  const bool found = LookupSearch(searched, tail);
  if (found && pending && !searched.empty()) {
    // The held-back byte returns to the tail, as it is not typed yet: if ab plus the byte P finds
    // a tail cd, the typed part is ab again and the tail becomes Pcd.
    tail.insert(tail.begin(), searched.back());
    searched.pop_back();
  }
  FAutoCompleteSelection = found;
  const rtl::Integer mode = ActiveProperties()->EditingMode();
  const rtl::TObjectWatch self(this);
  // With nothing typed, the display is cleared first and the completion ends, even if the search
  // for an empty text found an item.
  if (AText.empty() && mode != 2) {
    DataBinding()->SetDisplayText("");
    if (!self.Alive()) return found;
    FAutoCompleteSelection = false;
  }
  if (found) {
    AText = searched;
    DataBinding()->SetDisplayText(searched + tail);
    if (!self.Alive()) return found;
    if (FInnerTextEdit) {
      // The completed tail is selected so that the next character replaces it: Be completed to
      // Berlin gives start 2 and length 4.
      FInnerTextEdit->SetSelStart(rtl::Integer(searched.size()));
      FInnerTextEdit->SetSelLength(rtl::Integer(tail.size()));
    }
  }
  UpdateDrawValue();
  return found;
}

// The incremental search: typed text completed from the first lookup item
// it starts.
void TcxCustomTextEdit::DoEditKeyPress(char& Key) {
  if (FInnerTextEdit) FInnerTextEdit->SetKeyConsumed(true);
  // OnEditing, the change events of the completed text and OnClick may
  // free the editor: the key is then spent.
  const rtl::TObjectWatch self(this);
  const auto gone = [&] {
    if (self.Alive()) return false;
    Key = '\0';
    return true;
  };
  inherited::DoEditKeyPress(Key);
  if (gone() || Key == '\0') return;
  TcxCustomTextEditProperties* props = ActiveProperties();
  const rtl::Integer mode = props->EditingMode();
  FLookupTextChanging = false;
  FKeyboardOperation = true;
  bool found = false;
  // The current item is noted before the search moves it, for the comparison at the end that
  // decides on the click.
  const rtl::Variant oldKey = LookupCurrentKey();
  {
    LockClick(true);
    rtl::TFinally unlockClick([&] {
      if (!self.Alive()) return;
      LockClick(false);
      FKeyboardOperation = false;
    });
    if (mode == 2 && !props->FixedListSelection() && Key == '\b') {
      Key = '\0';
      FAutoCompleteSelection = false;
    }
    const bool searchAllowed = FLookupData && FInnerTextEdit && (mode != 0 || props->IncrementalSearch());
    const auto key = static_cast<unsigned char>(Key);
    if (Key == '\b' && searchAllowed) {
      const std::string text = GetEditText();
      // In mode 1 without a completion, the part from the caret on is treated as a completed tail.
      // With Berlin and the caret at 3, the selection becomes 3 long, and the code below then
      // works on Ber.
      if (mode == 1 && !text.empty() && !FAutoCompleteSelection) {
        const rtl::Integer caret = FInnerTextEdit->GetSelStart();
        FInnerTextEdit->SetSelLength(rtl::Integer(text.size()) - caret);
        FAutoCompleteSelection = true;
      }
      if (FAutoCompleteSelection) {
        // Removes the selected tail and then one typed character: Berlin with 4 selected gives Be,
        // then B, and the search completes B anew. Deleting just the selection would leave a text
        // that completes to the same item again.
        std::string typed = text.substr(0, text.size() - size_t(std::max<rtl::Integer>(0, FInnerTextEdit->GetSelLength())));
        if (!typed.empty()) typed.pop_back();
        found = LocateTyped(typed);
        Key = '\0';
        if (gone()) return;
      }
      if (mode == 2) Key = '\0';
    } else if (key >= 32 && searchAllowed && CanAutoComplete()) {
      const std::string text = GetEditText();
      const rtl::Integer selStart = std::clamp<rtl::Integer>(FInnerTextEdit->GetSelStart(), 0,
                                                             rtl::Integer(text.size()));
      const rtl::Integer selLength = FInnerTextEdit->GetSelLength();
      const bool completing = FAutoCompleteSelection;
      std::string candidate;
      if (selLength > 0) {
        // The character replaces the selection and whatever follows it: in Berlin with start 2,
        // typing r gives the candidate Ber.
        candidate = text.substr(0, size_t(selStart)) + Key;
      } else if (mode != 2) {
        candidate = text;
        candidate.insert(size_t(selStart), 1, Key);
      } else if (completing) {
        candidate = text + Key;
        // In mode 2 with a completion active but nothing selected, the character first extends the
        // whole text. If no item fits, the search starts over with the character alone.
        found = LocateTyped(candidate);
        if (gone()) return;
        if (!found) candidate = std::string(1, Key);
      } else {
        candidate = std::string(1, Key);
      }
      if (!found) found = LocateTyped(candidate);
      if (gone()) return;
      if (!found && mode == 2 && !props->FixedListSelection()) {
        candidate = std::string(1, Key);
        found = LocateTyped(candidate);
        if (gone()) return;
      }
      // In modes 1 and 2 the text has to be an item, so a character that leads to none is
      // swallowed and the text stays as it was.
      if (!found && (mode == 1 || mode == 2)) Key = '\0';
      if (mode == 1 && !GetEditText().empty()) FAutoCompleteSelection = true;
      if (mode == 2 && props->FixedListSelection() && completing) FAutoCompleteSelection = true;
    }
  }
  if (FLookupData) {
    const rtl::Variant newKey = LookupCurrentKey();
    // This comes after the click lock is released, so one click is reported for the key press, and
    // just if the current item has changed.
    if (newKey.VarType() != oldKey.VarType() || !VariantsEqual(newKey, oldKey)) {
      SetModifiedAfterEnter(true);
      Click();
      if (gone()) return;
    }
  }
  // A successful search has already put the character into the text. Passing the key on would
  // insert it a second time.
  if (found) Key = '\0';
  if (Key != '\0' && FInnerTextEdit) FInnerTextEdit->SetKeyConsumed(false);
}

void TcxCustomTextEdit::KeyPress(char& Key) {
  if (Key == '\x1b' && FPopupJustClosed && !InnerControlWantsAllKeys()) FPopupJustClosed = false;
  inherited::KeyPress(Key);
}

void TcxCustomTextEdit::DoExit() {
  const rtl::TObjectWatch self(this);
  inherited::DoExit();
  // The completion ends with the focus, so that the next visit does not take an old selection for
  // a completed tail.
  if (self.Alive()) SetAutoCompleteSelection(false);
}

void TcxCustomTextEdit::ResetAutoComplete() {
  if (FLookupData) SetAutoCompleteSelection(false);
}

bool TcxCustomTextEdit::DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) {
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!LookupKeysEnabled(1) || InnerControlWantsAllKeys() || !FLookupData || !HasLookupItems() ||
      !IsMouseWheelAllowed(Shift))
    return false;
  // A positive delta, the wheel turned away from the user, moves to the previous item. The wheel
  // counts as handled even if the edit is refused, so it does not go on to scroll a parent.
  if (DoEditing()) LookupMove(WheelDelta > 0 ? kMovePrevious : kMoveNext);
  return true;
}

// --------------------------------------------------------------- lookup

bool TcxCustomTextEdit::HasLookupItems() { return FLookupData && !FLookupData->IsEmpty(); }

rtl::Variant TcxCustomTextEdit::LookupCurrentKey() {
  // Without lookup data the key is -1, so ItemIndex reads -1 and comparisons of the key before and
  // after find no change.
  return FLookupData ? FLookupData->CurrentKey() : rtl::Variant(rtl::Integer(-1));
}

bool TcxCustomTextEdit::LookupSearch(std::string& AText, std::string& ATail) {
  return FLookupData && FLookupData->Locate(AText, ATail, false);
}

void TcxCustomTextEdit::LookupMoveTo(rtl::Integer ADirection) {
  if (FLookupData) FLookupData->MoveTo(TcxLookupDirection(ADirection), false);
}

gui::TWinControl* TcxCustomTextEdit::LookupListControl() { return FLookupData ? FLookupData->ListControl() : nullptr; }

rtl::Integer TcxCustomTextEdit::GetItemIndex() { return LookupKeyToItemIndex(LookupCurrentKey()); }

rtl::Integer TcxCustomTextEdit::LookupKeyToItemIndex(const rtl::Variant& AKey) {
  // Null and empty keys stand for no item and become -1, which keeps AsInteger from being called
  // on them.
  return rtl::VarIsNull(AKey) || rtl::VarIsEmpty(AKey) ? -1 : AKey.AsInteger();
}

rtl::Variant TcxCustomTextEdit::LookupKeyToEditValue(const rtl::Variant& AKey) {
  const rtl::Integer index = LookupKeyToItemIndex(AKey);
  rtl::TStrings* items = ActiveProperties()->LookupItems();
  // An index outside the items gives an empty string, so setting ItemIndex to -1 clears the text
  // instead of failing.
  if (index < 0 || index >= items->Count()) return rtl::Variant(std::string());
  return rtl::Variant(items->Strings(index));
}

void TcxCustomTextEdit::SetItemIndex(rtl::Integer Value) {
  const rtl::TObjectWatch self(this);
  LockClick(true);
  rtl::TFinally unlock([&] {
    if (self.Alive()) LockClick(false);
  });
  const rtl::Integer old = GetItemIndex();
  const rtl::Variant value = LookupKeyToEditValue(ItemIndexToLookupKey(Value));
  const rtl::Variant current = EditValue();
  if (current.VarType() != value.VarType() || !VariantsEqual(current, value)) SetEditValue(value);
  if (!self.Alive()) return;
  // The click depends on the index really having changed, not on the value asked for: one that is
  // out of range may leave the index as it was.
  if (GetItemIndex() != old) {
    SetModified(false);
    Click();
  }
}

void TcxCustomTextEdit::LookupSelectItem(rtl::TObject*) {
  const rtl::Variant value = LookupKeyToEditValue(LookupCurrentKey());
  const rtl::Variant current = EditValue();
  const bool differs = current.VarType() != value.VarType() || !VariantsEqual(current, value);
  const rtl::TObjectWatch self(this);
  if (differs || DoEditing()) {
    PushModifiedFlags();
    rtl::TFinally pop([&] {
      if (self.Alive()) PopModifiedFlags();
    });
    ChangeEditValue(value);
  }
  if (!self.Alive()) return;
  // Set after the saved flags are restored, since the restore would otherwise undo it.
  if (differs) SetModifiedAfterEnter(true);
  SelectAll();
  RefreshAtCursor(false);
}

// --------------------------------------------------------- in place, focus

void TcxCustomTextEdit::Activate(TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  inherited::Activate(AEditData);
  if (!self.Alive() || !HandleAllocated() || !FInnerTextEdit) return;
  // The caret goes to the start and any selection left from the last activation is dropped, before
  // AutoSelect may select everything.
  FInnerTextEdit->SetSelStart(0);
  FInnerTextEdit->SetSelLength(0);
  if (ActiveProperties()->AutoSelect()) FInnerTextEdit->SelectAll();
}

void TcxCustomTextEdit::SubclassInnerEdit() {
  inherited::SubclassInnerEdit();
  FSubclassed = InnerEdit() != nullptr;
}

void TcxCustomTextEdit::UnsubclassInnerEdit() {
  // The flag is read and cleared before the inherited call, so the focus message below is sent
  // just once for each subclassing.
  const bool was = FSubclassed;
  FSubclassed = false;
  inherited::UnsubclassInnerEdit();
  TcxCustomInnerTextEdit* inner = InnerTextEditControl();
  if (!was || !inner || !inner->HandleAllocated() || IsDestroying()) return;
  // The focus news may free the editor, and its inner edit with it.
  const rtl::TObjectWatch alive(inner);
  const bool saved = inner->AutoSelect();
  // The message below must not select the text, which would lose the user's caret, so automatic
  // selection is off while it runs and is then restored.
  inner->SetAutoSelect(false);
  rtl::TFinally restore([&] {
    if (alive.Alive()) inner->SetAutoSelect(saved);
  });
  inner->Perform(win::WM_SETFOCUS, 0, 0);
}

void TcxCustomTextEdit::InnerEditWindowProc(win::TMessage& Message) {
  if (Message.Msg == win::WM_SETFOCUS) {
    // While subclassed, the focus message is consumed here after the optional selection and does
    // not reach the inherited procedure.
    if (FInnerTextEdit && FInnerTextEdit->GetAutoSelect()) FInnerTextEdit->SelectAll();
    return;
  }
  inherited::InnerEditWindowProc(Message);
}

// -------------------------------------------------------------- messages

void TcxCustomTextEdit::WMGetText(win::TMessage& Message) {
  const auto size = rtl::Integer(Message.WParam);
  if (size < 1 || !Message.LParam) {
    Message.Result = 0;
    return;
  }
  std::string text = TcxCustomEdit::Properties() ? GetEditText() : FTextAtDestruction;
  // The size includes the closing null: with a size of 5, Berlin is cut to Berl, 5 bytes are
  // copied and the result is 4.
  if (rtl::Integer(text.size()) > size - 1) text.resize(size_t(size - 1));
  std::memcpy(reinterpret_cast<char*>(Message.LParam), text.c_str(), text.size() + 1);
  Message.Result = win::LRESULT(text.size());
}

void TcxCustomTextEdit::WMSetText(win::TMessage& Message) {
  // Setting the text can send WM_SETTEXT again. The nested message goes to the inherited handling
  // instead of starting another round.
  if (FSettingText) {
    inherited::Dispatch(Message);
    return;
  }
  Message.Result = 0;
  // The new text fires the change events, which may free the editor.
  const rtl::TObjectWatch self(this);
  FSettingText = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FSettingText = false;
  });
  const char* text = reinterpret_cast<const char*>(Message.LParam);
  // A null pointer is taken as an empty text. The result stays 0 if the text is refused.
  if (SetEditText(text ? text : "")) Message.Result = 1;
}

void TcxCustomTextEdit::WMClear(win::TMessage&) {
  if (ActiveProperties()->ReadOnly() || !DataBinding()->HasProviderData()) return;
  const rtl::TObjectWatch self(this);
  // The deletion is marked as a keyboard operation, like one made by the user, and the mark is
  // removed on leaving if the editor still lives.
  FKeyboardOperation = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FKeyboardOperation = false;
  });
  DeleteSelection();
}

void TcxCustomTextEdit::Dispatch(win::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_GETTEXT: WMGetText(Message); return;
    case win::WM_GETTEXTLENGTH:
      // The length leaves out the closing null, so a caller has to ask WM_GETTEXT with one byte
      // more to receive the whole text.
      Message.Result = win::LRESULT((TcxCustomEdit::Properties() ? GetEditText() : FTextAtDestruction).size());
      return;
    case win::WM_SETTEXT: WMSetText(Message); return;
    case win::WM_CLEAR: WMClear(Message); return;
    default: inherited::Dispatch(Message);
  }
}

void RegisterTextEditControlProperties() { RegisterTextEditorControlProperties<TcxTextEdit>(); }

}  // namespace editors
