/*
 * Extends the framework's combo box with a data provider as the source of its rows, a placeholder
 * text, a read-only mode, a limit of the text's width and a choice of when items are measured. In
 * normal mode the strings live in the window; in provider mode they are parked in an internal list
 * while the window holds one blank entry per row of the consumer's view. ConsumerChanged makes
 * that switch and remakes the window, and SyncWindowItemCount keeps the number of entries in step.
 * Text, search, measuring and drawing then ask the provider's items instead of the window.
 * Handlers and item answers may free the box, so many methods watch an object's life across such
 * calls and stop when it has ended.
 */
#include "controls/JvCombobox.h"

#include <algorithm>
#include <utility>

#include "controls/JvCaret.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvComboBoxStrings)
RTL_IMPLEMENT_CLASS(controls::TJvCustomComboBox)
RTL_IMPLEMENT_CLASS(controls::TJvComboBox)

namespace controls {

namespace {

[[noreturn]] void IndexError(Integer Index) {
  throw rtl::EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

std::string LowerText(std::string s) {
  // Folds the letters A to Z alone ('A' is 65, 'a' is 97) and leaves other bytes as they are, so
  // accented letters still differ by case in a search.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

std::string TextOfItem(IJvDataItem* Item) {
  IPtr<IJvDataItemText> text;
  // A null item and one without the text interface both give the fixed text kNoItemTextInterface,
  // not an empty string.
  if (Item && rtl::Supports(Item, text)) return text->Text();
  return kNoItemTextInterface;
}

// The consumer's context is the provider's until the scope ends.
// It leaves the provider it entered, which it holds: the items' answers
// inside may free the box, and its consumer with it.
auto AccessScope(TJvDataConsumer* Consumer) {
  IPtr<IJvDataProvider> provider = Consumer->Provider();
  Consumer->BeginAccess();
  return rtl::TFinally([provider] { LeaveConsumerContext(provider.Get()); });
}

}  // namespace

// ------------------------------------------------------------ strings

void TJvComboBoxStrings::Construct() {
  inherited::Construct();
  // The parking place for the strings in provider mode. FUseInternal tells whether reads go to it
  // or to the framework's storage.
  FInternalList = rtl::Create<rtl::TStringList>();
}

void TJvComboBoxStrings::Destruct() {
  rtl::FreeAndNil(FInternalList);
  inherited::Destruct();
}

// The cast is unchecked: these strings must belong to a TJvCustomComboBox.
TJvCustomComboBox* TJvComboBoxStrings::Combo() const { return static_cast<TJvCustomComboBox*>(ComboBox); }

bool TJvComboBoxStrings::Loading() const { return Combo()->ComponentState().Contains(rtl::csLoading); }

// Editing the strings leaves provider mode.
void TJvComboBoxStrings::LeaveProviderMode() {
  // Taking the provider away leads to ConsumerChanged, which puts the parked strings back, so the
  // edit that follows works on the box's own strings.
  if (TJvDataConsumer* consumer = Combo()->Provider()) consumer->AssignProvider(nullptr);
}

Integer TJvComboBoxStrings::Add(const std::string& S) {
  // While the form is loading with a provider set, streamed strings go to the parked list and the
  // provider stays. An edit at another time ends provider mode first. Insert, Delete and Clear
  // follow the same rule.
  if (Loading() && FUseInternal) return FInternalList->Add(S);
  LeaveProviderMode();
  return inherited::Add(S);
}

void TJvComboBoxStrings::Insert(Integer Index, const std::string& S) {
  if (Loading() && FUseInternal) {
    FInternalList->Insert(Index, S);
    return;
  }
  LeaveProviderMode();
  inherited::Insert(Index, S);
}

void TJvComboBoxStrings::Delete(Integer Index) {
  if (Loading() && FUseInternal) {
    FInternalList->Delete(Index);
    return;
  }
  LeaveProviderMode();
  inherited::Delete(Index);
}

void TJvComboBoxStrings::Clear() {
  // DestroyWnd raises DestroyCount while a provider-mode window goes away. A clear arriving then
  // must not wipe the parked strings, which are needed when provider mode ends.
  if (DestroyCount > 0 && FUseInternal) return;
  if (Loading() && FUseInternal) {
    FInternalList->Clear();
    return;
  }
  LeaveProviderMode();
  // The text shown before is put back: the placeholder too, which the box
  // reads as no text.
  TJvCustomComboBox* combo = Combo();
  const bool placeholder = combo->IsEmptyValueShown();
  const rtl::TObjectWatch alive(combo);
  inherited::Clear();
  if (placeholder && alive.Alive() && combo->IsEmptyValueShown() && combo->HandleAllocated()) combo->ShowEmptyValue();
}

std::string TJvComboBoxStrings::Get(Integer Index) {
  if (FUseInternal) return FInternalList->Strings(Index);
  return inherited::Get(Index);  // read with the item's own length
}

Integer TJvComboBoxStrings::GetCount() {
  // During the destruction of a provider-mode window the list reports itself empty, so the parked
  // strings are not taken for the contents of that window.
  if (DestroyCount > 0 && FUseInternal) return 0;
  if (FUseInternal) return FInternalList->Count();
  return inherited::GetCount();
}

rtl::TObject* TJvComboBoxStrings::GetObject(Integer Index) {
  if (FUseInternal) return FInternalList->Objects(Index);
  return inherited::GetObject(Index);
}

void TJvComboBoxStrings::PutObject(Integer Index, rtl::TObject* AObject) {
  if (FUseInternal) FInternalList->SetObjects(Index, AObject);
  else inherited::PutObject(Index, AObject);
}

Integer TJvComboBoxStrings::IndexOf(const std::string& S) {
  if (FUseInternal) return FInternalList->IndexOf(S);
  return inherited::IndexOf(S);
}

void TJvComboBoxStrings::SetUpdateState(bool Updating) {
  // Remembered because the two Move methods switch redrawing off and on themselves: inside an
  // update they leave it off for the update's end to restore.
  FUpdating = Updating;
  inherited::SetUpdateState(Updating);
}

// Without a window the framework keeps the strings in a list of its own
// (and puts them into the next window): they are parked from there, and
// put back there, so a mode switch while the box has no window keeps them.
void TJvComboBoxStrings::MoveItemsToList() {
  // Whatever was parked earlier goes first, so the list ends up with just the present strings.
  FInternalList->Clear();
  if (!ComboBox->HandleAllocated()) {
    // Taking entry 0 until none is left keeps the order: a, b, c are parked as a, b, c, with their
    // objects.
    while (inherited::GetCount() > 0) {
      FInternalList->AddObject(inherited::Get(0), inherited::GetObject(0));
      inherited::Delete(0);
    }
    FUseInternal = true;
    return;
  }
  const win::HWND h = ComboBox->Handle();
  win::SendMessageA(h, win::WM_SETREDRAW, 0, 0);
  // CB_GETCOUNT gives a negative value on failure, which ends the loop as an empty box does.
  while (win::SendMessageA(h, win::CB_GETCOUNT, 0, 0) > 0) {
    const std::string text = inherited::Get(0);
    FInternalList->AddObject(text, inherited::GetObject(0));
    win::SendMessageA(h, win::CB_DELETESTRING, 0, 0);
  }
  // Set after the loop. The loop reads through the inherited methods, and from here on readers are
  // sent to the parked list.
  FUseInternal = true;
  if (!FUpdating) win::SendMessageA(h, win::WM_SETREDRAW, 1, 0);
}

void TJvComboBoxStrings::MoveItemsToWindow() {
  if (!ComboBox->HandleAllocated()) {
    // The object is put at the index Add returns, which need not be i.
    for (Integer i = 0; i < FInternalList->Count(); ++i)
      inherited::PutObject(inherited::Add(FInternalList->Strings(i)), FInternalList->Objects(i));
    FInternalList->Clear();
    FUseInternal = false;
    return;
  }
  const win::HWND h = ComboBox->Handle();
  win::SendMessageA(h, win::WM_SETREDRAW, 0, 0);
  {
    FInternalList->BeginUpdate();
    rtl::TFinally updated([&] { FInternalList->EndUpdate(); });
    // Removes what the window still holds, so that the parked strings do not land behind older
    // entries.
    win::SendMessageA(h, win::CB_RESETCONTENT, 0, 0);
    for (Integer i = 0; i < FInternalList->Count(); ++i) {
      // A sorted box chooses the place itself, so the object goes to the returned index. If "pear"
      // is in and "apple" is added, the index is 0 although i is 1.
      const win::LRESULT at =
          win::SendMessageA(h, win::CB_ADDSTRING, 0, win::LPARAM(FInternalList->Strings(i).c_str()));
      // CB_ERR and CB_ERRSPACE are both negative.
      if (at < 0) throw gui::EOutOfResources("Unable to insert a line");
      win::SendMessageA(h, win::CB_SETITEMDATA, win::WPARAM(at), win::LPARAM(FInternalList->Objects(i)));
    }
    FInternalList->Clear();
  }
  FUseInternal = false;
  if (!FUpdating) win::SendMessageA(h, win::WM_SETREDRAW, 1, 0);
}

// ------------------------------------------------------------ combo box

void TJvCustomComboBox::Construct() {
  inherited::Construct();
  FConsumer = rtl::Create<TJvDataConsumer>(this, std::vector<Integer>{1, 3});
  // From here on the consumer reports a new or removed provider, and changes of its data, to
  // ConsumerChanged.
  FConsumer->AfterConsumerChange = TJvDataConsumerChangeEvent(this, &TJvCustomComboBox::ConsumerChanged);
  FConsumer->AfterCreateExtension =
      TJvDataConsumerAfterCreateExtensionEvent(this, &TJvCustomComboBox::ViewListCreated);
  // The limit measures with this box, and a change of its length or font is applied to the present
  // text at once.
  FMaxPixel = rtl::Create<TJvMaxPixel>(this);
  FMaxPixel->SetOnChanged(rtl::TNotifyEvent(this, &TJvCustomComboBox::ApplyMaxPixel));
  FEmptyFontColor = gui::clGrayText;
}

void TJvCustomComboBox::Destruct() {
  // The inherited part goes first and the helpers last: methods that may still run during it, such
  // as SyncWindowItemCount, use FConsumer without testing it for null.
  inherited::Destruct();
  rtl::FreeAndNil(FMaxPixel);
  rtl::FreeAndNil(FConsumer);
}

void TJvCustomComboBox::SetMaxPixel(TJvMaxPixel* Value) { FMaxPixel->Assign(Value); }

void TJvCustomComboBox::ApplyMaxPixel(rtl::TObject*) {
  // Without a parent there is no window to measure with.
  if (Style() == gui::csDropDownList || !Parent()) return;
  // The text is written back only when it was cut, which spares a needless change. The caret goes
  // to the end in either case.
  std::string text = Text();
  FMaxPixel->FitText(text, Font());
  if (text != Text()) SetText(text);
  SetSelStart(Integer(Text().size()));
}

void TJvCustomComboBox::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (HandleAllocated() && EditHandle()) win::SendMessageA(EditHandle(), win::EM_SETREADONLY, Value ? 1 : 0, 0);
  // A list left open would still take the user's choice (its selection
  // reaches the window though the box no longer hears of it): it closes.
  if (Value && HandleAllocated() && !ComponentState().Contains(rtl::csDesigning) && DroppedDown())
    SetDroppedDown(false);
}

void TJvCustomComboBox::SetEmptyValue(const std::string& Value) {
  // The placeholder shown goes first, with its own text: a new one (or
  // none) then shows in its place, and the font's colour is the user's.
  if (FIsEmptyValue && Value != FEmptyValue) HideEmptyValue();
  // Assigned after the hiding, because HideEmptyValue returns at once when FEmptyValue is empty.
  // Setting "" first would leave the old placeholder standing in the box as if it were text.
  FEmptyValue = Value;
  if (!HandleAllocated()) return;
  if (Focused()) HideEmptyValue();
  else ShowEmptyValue();
}

void TJvCustomComboBox::SetDropDownWidth(Integer Value) {
  // Negative widths become 0, the value for which CreateWnd leaves the window's own width alone.
  Value = std::max(0, Value);
  if (Value == FDropDownWidth) return;
  FDropDownWidth = Value;
  if (HandleAllocated() && !ComponentState().Contains(rtl::csDesigning))
    win::SendMessageA(Handle(), win::CB_SETDROPPEDWIDTH, win::WPARAM(Value), 0);
}

void TJvCustomComboBox::SetMeasureStyle(TJvComboBoxMeasureStyle Value) {
  if (Value == FMeasureStyle) return;
  FMeasureStyle = Value;
  // The window is made anew so that its items are measured under the new style.
  RecreateWnd();
}

void TJvCustomComboBox::SetItemHeight(Integer Value) {
  // Kept as the starting height for measuring: an item without a greater height of its own gets
  // this one, not the height last given to another item.
  FLastSetItemHeight = Value;
  inherited::SetItemHeight(Value);
}

void TJvCustomComboBox::Loaded() {
  // Making the window again runs the box's handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  inherited::Loaded();
  // The index waits until the window has been made again, so the selection is put into the window
  // that stays.
  if (alive.Alive()) RecreateWnd();
  if (!alive.Alive()) return;
  // -2 means that nothing was streamed. -1 is a real value, the empty selection, and is applied
  // like an index.
  if (FPendingItemIndex >= -1) SetItemIndex(FPendingItemIndex);
  FPendingItemIndex = -2;
}

void TJvCustomComboBox::SetStreamedItemIndex(Integer Value) {
  // During loading the items may not be there yet, so the index is kept for Loaded.
  if (ComponentState().Contains(rtl::csLoading)) FPendingItemIndex = Value;
  else SetItemIndex(Value);
}

// To callers the placeholder is no text. Code that needs what the window really shows calls
// inherited::GetText.
std::string TJvCustomComboBox::GetText() { return FIsEmptyValue ? std::string() : inherited::GetText(); }

std::string TJvCustomComboBox::ReadText() { return GetText(); }

void TJvCustomComboBox::ShowEmptyValue() {
  // A placeholder already shown also reads as empty text, so this can be called again and writes
  // it anew, for instance into a new window.
  if (FEmptyValue.empty() || !ReadText().empty()) return;
  {
    // WndProc takes a WM_SETTEXT over a shown placeholder for the user's text and would drop the
    // placeholder; the flag marks this write as the box's own. The former value is put back, not
    // false, so nested writes keep the mark.
    const bool writing = std::exchange(FWritingEmptyValue, true);
    rtl::TFinally written([&] { FWritingEmptyValue = writing; });
    TControl::SetText(FEmptyValue);
  }
  // Shown again (a new window, a new placeholder): the colour saved is
  // still the user's, not the placeholder's.
  if (std::exchange(FIsEmptyValue, true)) return;
  if (!ComponentState().Contains(rtl::csDesigning)) {
    // The user's colour is saved for DropEmptyValue. At design time the font is left alone, or the
    // placeholder's colour would become the published one.
    FOldFontColor = Font()->Color();
    Font()->SetColor(FEmptyFontColor);
  }
}

void TJvCustomComboBox::HideEmptyValue() {
  if (FEmptyValue.empty() || !FIsEmptyValue) return;
  // The font's change is told round: a handler may free the box.
  const rtl::TObjectWatch alive(this);
  // The state and the colour go back first; the text is cleared afterwards, and only if the box
  // has lived through the font's change.
  DropEmptyValue();
  if (!alive.Alive()) return;
  const bool writing = std::exchange(FWritingEmptyValue, true);
  rtl::TFinally written([&] { FWritingEmptyValue = writing; });
  TControl::SetText("");
}

void TJvCustomComboBox::DropEmptyValue() {
  // The exchange makes a second call harmless: the colour is restored once for each time the
  // placeholder was shown. Unlike HideEmptyValue this leaves the text in place, for callers that
  // replace it.
  if (!std::exchange(FIsEmptyValue, false)) return;
  // A colour given to the font while the placeholder showed is the user's.
  if (!ComponentState().Contains(rtl::csDesigning) && Font()->Color() == FEmptyFontColor)
    Font()->SetColor(FOldFontColor);
}

// A text written over the placeholder is the box's text (it read empty and
// went on entry); an empty one leaves the placeholder shown.
void TJvCustomComboBox::WriteText(const std::string& Value) {
  const bool shown = FIsEmptyValue;
  // The font's and the text's changes are told round: a handler may free
  // the box.
  const rtl::TObjectWatch alive(this);
  DropEmptyValue();
  if (alive.Alive()) TControl::SetText(Value);
  // ShowEmptyValue tests the text itself, so after a non-empty Value it does nothing. A focused
  // box stays empty, ready for typing.
  if (shown && alive.Alive() && HandleAllocated() && !Focused()) ShowEmptyValue();
}

void TJvCustomComboBox::DoEnter() {
  // Hidden before the inherited call, so an OnEnter handler finds an empty box without the
  // placeholder.
  HideEmptyValue();
  inherited::DoEnter();
}

void TJvCustomComboBox::DoExit() {
  const rtl::TObjectWatch alive(this);
  // The exit handler runs first, so a text it writes is there when ShowEmptyValue decides.
  inherited::DoExit();
  if (alive.Alive()) ShowEmptyValue();
}

void TJvCustomComboBox::KeyPress(char& Key) {
  // 8 is Backspace; a key of 0 counts as no key.
  if (FReadOnly && Key == 8) Key = 0;
  inherited::KeyPress(Key);
}

void TJvCustomComboBox::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FProviderMode) {
    // Sorting would move the window's entries away from the view's rows, whose indexes must match.
    // Without CBS_HASSTRINGS the window keeps no texts of its own, which Windows allows only for
    // an owner-drawn box, hence the forced style below.
    Params.Style &= ~(win::CBS_SORT | win::CBS_HASSTRINGS);
    if (!(Params.Style & (win::CBS_OWNERDRAWFIXED | win::CBS_OWNERDRAWVARIABLE)))
      Params.Style |= win::CBS_OWNERDRAWFIXED;
  }
  // Read from the final style, after provider mode has had its say. Measuring and drawing rely on
  // it.
  FIsFixedHeight = !(Params.Style & win::CBS_OWNERDRAWVARIABLE);
}

void TJvCustomComboBox::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  // A new window knows nothing of the settings kept here, so the read-only state, the list's
  // width, the row count and the placeholder are given to it again.
  if (EditHandle()) win::SendMessageA(EditHandle(), win::EM_SETREADONLY, FReadOnly ? 1 : 0, 0);
  if (FDropDownWidth > 0 && !ComponentState().Contains(rtl::csDesigning))
    win::SendMessageA(Handle(), win::CB_SETDROPPEDWIDTH, win::WPARAM(FDropDownWidth), 0);
  SyncWindowItemCount();
  if (Focused()) HideEmptyValue();
  else ShowEmptyValue();
}

void TJvCustomComboBox::DestroyWnd() {
  auto* strings = static_cast<TJvComboBoxStrings*>(Items());
  // A provider-mode window holds placeholders only: nothing of it is kept.
  if ((FProviderMode || FClearOnDestroy) && HandleAllocated()) win::SendMessageA(Handle(), win::CB_RESETCONTENT, 0, 0);
  // The window's last messages run handlers (the parent's too), which may
  // free the box, its strings with it.
  const rtl::TObjectWatch alive(this);
  // The mode is read once, so that the raising and the lowering of DestroyCount match even if a
  // handler changes the mode in between.
  const bool counted = FProviderMode;
  if (counted) ++strings->DestroyCount;
  rtl::TFinally destroyed([&] {
    if (counted && alive.Alive()) --strings->DestroyCount;
  });
  inherited::DestroyWnd();
}

void TJvCustomComboBox::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Ctl3D is the reverse of Flat: a streamed True gives SetFlat(false). Both names are read but
  // have no writer, so they are not stored.
  Filer->DefineProperty("Ctl3D", [this](rtl::TReader* r) { SetFlat(!r->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty("ParentCtl3D", [this](rtl::TReader* r) { SetParentFlat(r->ReadBoolean()); }, nullptr, false);
}

// ------------------------------------------------------------ read-only

bool TJvCustomComboBox::SwallowedWhileReadOnly(rtl::TMessage& Message) {
  // Returning true means that the message goes no further. At design time nothing is held back.
  if (!FReadOnly || ComponentState().Contains(rtl::csDesigning)) return false;
  const win::WPARAM key = Message.WParam;
  switch (Message.Msg) {
    case win::WM_KEYDOWN:
      // Keys that would move the selection, open the list or change the text. Others, such as Tab,
      // pass.
      return key == win::VK_UP || key == win::VK_DOWN || key == win::VK_LEFT || key == win::VK_RIGHT ||
             key == win::VK_F4 || key == win::VK_PRIOR || key == win::VK_NEXT || key == win::VK_HOME ||
             key == win::VK_END || key == win::VK_BACK || key == win::VK_DELETE;
    case win::WM_CHAR:
      return true;
    case win::WM_SYSKEYDOWN:
      // Alt with Up or Down opens or closes the list.
      return key == win::VK_UP || key == win::VK_DOWN;
    case win::WM_COMMAND:
    case win::CN_COMMAND:
      // The notification code is in the high word of WParam. Dropping it keeps a selection change
      // in the window from reaching the box's handlers.
      return win::HIWORD(key) == win::CBN_SELCHANGE;
    case win::CN_KEYDOWN:
      if (key == win::VK_F4) {
        // A result of 1 reports the key as handled.
        Message.Result = 1;
        return true;
      }
      return false;
    case win::CN_SYSKEYDOWN:
      if (key == win::VK_UP || key == win::VK_DOWN) {
        Message.Result = 1;
        return true;
      }
      return false;
    case win::WM_LBUTTONDOWN:
      // Only focuses: the list does not open.
      if (CanFocus()) SetFocus();
      return true;
    case win::WM_LBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

void TJvCustomComboBox::WndProc(rtl::TMessage& Message) {
  if (SwallowedWhileReadOnly(Message)) return;
  // Only a box showing its placeholder needs the handling below, and the box's own writes of it
  // are let through.
  if (!FIsEmptyValue || FWritingEmptyValue) {
    inherited::WndProc(Message);
    return;
  }
  // A text or a selection put over the placeholder replaces it: the box
  // reads it then, in the user's colour (a change told round, which may
  // free the box).
  const rtl::TObjectWatch alive(this);
  if (Message.Msg == win::WM_SETTEXT) DropEmptyValue();
  if (!alive.Alive()) return;
  const bool selecting = Message.Msg == win::CB_SETCURSEL || Message.Msg == win::CB_SELECTSTRING;
  inherited::WndProc(Message);
  // A selection can change the edit's text without a WM_SETTEXT to the box, so the texts are
  // compared afterwards. With the placeholder "Choose" and the item "Red" selected, the inherited
  // text is "Red", and the placeholder state ends.
  if (selecting && alive.Alive() && FIsEmptyValue && HandleAllocated() &&
      inherited::GetText() != FEmptyValue)
    DropEmptyValue();
}

void TJvCustomComboBox::EditWndProc(rtl::TMessage& Message) {
  // A press of the left button still reaches the edit, so a read-only text can be clicked into;
  // the other messages follow the box's rules.
  if (Message.Msg != win::WM_LBUTTONDOWN && SwallowedWhileReadOnly(Message)) return;
  inherited::EditWndProc(Message);
}

// ------------------------------------------------------------ provider mode

IJvDataConsumerView* TJvCustomComboBox::View() {
  // Looked up at each call and not kept, because the consumer owns the view and may drop it. Null
  // until the extension exists.
  auto* view = FConsumer ? FConsumer->FindExtension<TJvCustomDataConsumerViewList>() : nullptr;
  return view ? static_cast<IJvDataConsumerView*>(view) : nullptr;
}

IPtr<IJvDataItem> TJvCustomComboBox::RowItem(Integer Row) {
  IJvDataConsumerView* view = View();
  return view ? view->RowItem(Row) : nullptr;
}

void TJvCustomComboBox::ConsumerChanged(TJvDataConsumer*, TJvConsumerChangeReason Reason) {
  // Data changes that arrive in the middle of a mode switch are ignored; the switch brings the row
  // count up to date at its end.
  if (Reason != crcProvider && FProviderSwitching) return;
  // Making the window again runs the box's handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  if (Reason == crcProvider && !FProviderSwitching) {
    auto* strings = static_cast<TJvComboBoxStrings*>(Items());
    const bool entering = !FProviderMode;
    const bool hasWindow = HandleAllocated();
    FProviderSwitching = true;
    // Resets both flags when the switch ends early by an exception. If the box was freed, its
    // fields are not touched. After success it is dismissed, and FProviderSwitching stays set
    // until the rows are counted and redrawn.
    rtl::TFinally undo([this, &alive] {
      if (!alive.Alive()) return;
      FProviderSwitching = false;
      FClearOnDestroy = false;
    });
    // The strings are parked from the window of the normal mode and put
    // back into the new one, which keeps strings again.
    if (entering) {
      // The strings are read while the window still keeps them, and the mode is set before the
      // window is remade, since CreateParams chooses the styles by it.
      strings->MoveItemsToList();
      FProviderMode = true;
      if (hasWindow) RecreateWnd();
      if (!alive.Alive()) return;
    } else {
      // The mode goes off first so that CreateParams gives a window that keeps strings.
      // FClearOnDestroy then tells DestroyWnd to empty the old window, which it would otherwise do
      // only in provider mode.
      FProviderMode = false;
      FClearOnDestroy = true;
      if (hasWindow) RecreateWnd();
      if (!alive.Alive()) return;
      FClearOnDestroy = false;
      // Comes after RecreateWnd, so the strings go into the new window; without a window they go
      // to the framework's own list.
      if (strings->UseInternal()) strings->MoveItemsToWindow();
    }
    undo.Dismiss();
  }
  SyncWindowItemCount();
  if (alive.Alive() && HandleAllocated()) Refresh();
  if (alive.Alive() && Reason == crcProvider) FProviderSwitching = false;
}

void TJvCustomComboBox::ViewListCreated(TJvDataConsumer*, TJvDataConsumerAggregatedObject* Extension) {
  // Held uncounted and watched: the load runs the items' answers, which may
  // free the box, and with its consumer the view.
  auto* view = dynamic_cast<TJvCustomDataConsumerViewList*>(Extension);
  if (!view) return;
  const rtl::TObjectWatch alive(view);
  // Both settings are made before Reload, so that the load already runs under them.
  view->SetRevealNewItems(true);
  if (alive.Alive()) view->SetInitialExpandDepth(-1);
  if (alive.Alive()) view->Reload();
}

void TJvCustomComboBox::SyncWindowItemCount() {
  if (!HandleAllocated() || !FProviderMode) return;
  // Without a provider or a view the target stays 0 and the window is emptied.
  Integer rows = 0;
  if (FConsumer->Provider()) {
    const auto access = AccessScope(FConsumer);
    if (IJvDataConsumerView* view = View()) rows = view->RowCount();
  }
  const win::HWND h = Handle();
  Integer count = Integer(win::SendMessageA(h, win::CB_GETCOUNT, 0, 0));
  // The entries are alike, so it does not matter which are added or removed, only how many: 3
  // entries for 5 rows get two more, and 3 for 1 row lose two.
  for (; count < rows; ++count) win::SendMessageA(h, win::CB_ADDSTRING, 0, win::LPARAM(""));
  for (; count > rows; --count) win::SendMessageA(h, win::CB_DELETESTRING, 0, 0);
}

Integer TJvCustomComboBox::GetCount() {
  if (!FProviderMode) return inherited::GetCount();
  IJvDataConsumerView* view = View();
  return view ? view->RowCount() : 0;
}

std::string TJvCustomComboBox::ItemText(Integer Index) {
  // In normal mode the strings check the index. In provider mode a missing provider or view gives
  // an empty text, and an index outside 0 to the row count less one raises EStringListError.
  if (!FProviderMode) return Items()->Strings(Index);
  if (!FConsumer->Provider()) return {};
  IJvDataConsumerView* view = View();
  if (!view) return {};
  if (Index < 0 || Index >= view->RowCount()) IndexError(Index);
  const auto access = AccessScope(FConsumer);
  return TextOfItem(view->RowItem(Index).Get());
}

Integer TJvCustomComboBox::FindItemText(Integer Start, const std::string& Text, bool Exact) {
  IJvDataConsumerView* view = View();
  if (!view || !FConsumer->Provider()) return -1;
  // An item's text may free the box, or its view with it: the search ends
  // there, unanswered.
  const rtl::TObjectWatch viewAlive(FConsumer->FindExtension<TJvCustomDataConsumerViewList>());
  // View and row count are used inside the scope, in which the consumer's context is the
  // provider's.
  const auto access = AccessScope(FConsumer);
  Integer found = -1;
  const Integer count = view->RowCount();
  // Like the window's own search this starts behind Start and wraps round. With 4 rows and Start 2
  // the order is 3, 0, 1, 2; a Start out of range counts as -1 and gives 0, 1, 2, 3. With no rows
  // the loop does not run, so there is no division by zero.
  if (Start < -1 || Start >= count) Start = -1;
  const std::string wanted = LowerText(Text);
  for (Integer n = 0; n < count && found < 0; ++n) {
    const Integer i = (Start + 1 + n) % count;
    IPtr<IJvDataItemText> text;
    TJvDataItemRef item = view->RowItem(i);
    if (!item || !rtl::Supports(item.Get(), text)) continue;
    const std::string t = LowerText(text->Text());
    // Tested right after the item's answer, before the view is used for the next row.
    if (!viewAlive.Alive()) return -1;
    // Exact wants the whole text, otherwise its beginning is enough: "re" finds "Red". An empty
    // text without Exact matches the first item that has a text.
    if (Exact ? t == wanted : t.compare(0, wanted.size(), wanted) == 0) found = i;
  }
  return found;
}

void TJvCustomComboBox::Dispatch(rtl::TMessage& Message) {
  if (FProviderMode) {
    switch (Message.Msg) {
      case win::CN_COMMAND:
        // The window holds blank entries, so the framework could not find the chosen text. The
        // steps it would take are done here: the item's text goes into the edit, then come Click
        // and OnSelect, and last the consumer is told.
        if (win::HIWORD(Message.WParam) == win::CBN_SELCHANGE) {
          const Integer index = ItemIndex();
          TJvDataItemRef item;
          if (FConsumer->Provider()) {
            const auto access = AccessScope(FConsumer);
            item = RowItem(index);
          }
          // The item's text answer, the text's change (OnChange) and either
          // handler may free the combo box, or the item (its reference then
          // ends).
          const rtl::TObjectWatch alive(this);
          const std::string text = item ? TextOfItem(item.Get()) : std::string();
          if (!alive.Alive()) return;
          TControl::SetText(text);
          if (!alive.Alive()) return;
          // Tells "no item was chosen" from "the item was freed by a handler", as the reference is
          // empty in both cases. The first is reported as a null selection, the second is not
          // reported.
          const bool hadItem = bool(item);
          Click();
          if (alive.Alive() && OnSelect()) OnSelect()(this);
          if (alive.Alive() && FConsumer->Provider() && (!hadItem || item))
            FConsumer->ReportSelection(item.Get());
          return;
        }
        break;
      case win::CB_FINDSTRING:
      case win::CB_FINDSTRINGEXACT:
      case win::CB_SELECTSTRING: {
        // The window's blank entries would match nothing useful, so the search runs over the
        // items' texts. A null pointer counts as an empty text, and a result of -1 equals CB_ERR.
        const std::string text = Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "";
        const rtl::TObjectWatch alive(this);
        Message.Result = FindItemText(Integer(Message.WParam), text, Message.Msg == win::CB_FINDSTRINGEXACT);
        // CB_SELECTSTRING also selects what it finds; the search may have freed the box before
        // that.
        if (Message.Msg == win::CB_SELECTSTRING && Message.Result >= 0 && alive.Alive())
          SetItemIndex(Integer(Message.Result));
        return;
      }
      default:
        break;
    }
  }
  if (Message.Msg == win::WM_INITDIALOG) {
    inherited::Dispatch(Message);
    // Provider rows are measured here under other styles too, except with cmsBeforeDraw and
    // variable heights, where DrawItem measures each row as it is painted.
    if (FMeasureStyle == cmsAfterCreate ||
        (FProviderMode && !(FMeasureStyle == cmsBeforeDraw && !FIsFixedHeight)))
      MeasureAllItems();
    return;
  }
  inherited::Dispatch(Message);
}

// ------------------------------------------------------------ measuring and drawing

void TJvCustomComboBox::MeasureItem(Integer Index, Integer& Height) {
  // Answers the framework's own request only for the standard style outside provider mode;
  // otherwise heights are set by MeasureAllItems or DrawItem.
  if (ComponentState().Contains(rtl::csLoading) || FMeasureStyle != cmsStandard || FProviderMode) return;
  MeasureOneItem(Index, Height);
}

void TJvCustomComboBox::MeasureOneItem(Integer Index, Integer& Height) {
  const bool ownerDraw = Style() == gui::csOwnerDrawFixed || Style() == gui::csOwnerDrawVariable;
  // A handler on an owner-drawn box has the last word, and the provider is not asked.
  if (OnMeasureItem() && ownerDraw) {
    OnMeasureItem()(this, Index, Height);
    return;
  }
  if (!FProviderMode || !FConsumer->Provider()) return;
  const auto access = AccessScope(FConsumer);
  win::SIZE size{0, 0};
  bool measured = false;
  // Index -1 is the edit field, which belongs to no row. For it, for rows of equal height and
  // without a window, the provider's average size serves. Otherwise the item measures itself, or
  // else the painter found for it does.
  if (Index == -1 || FIsFixedHeight || !HandleAllocated()) {
    IPtr<IJvDataItemsPainter> painter;
    if (rtl::Supports(FConsumer->Provider(), painter)) {
      size = painter->AverageSize(Canvas());
      measured = true;
    }
  } else if (TJvDataItemRef item = RowItem(Index)) {
    IPtr<IJvDataItemPainter> self;
    if (rtl::Supports(item.Get(), self)) {
      size = self->MeasureSelf(Canvas());
      measured = true;
    } else if (IPtr<IJvDataItemsPainter> painter = FindItemsPainter(item.Get())) {
      size = painter->SizeOfItem(Canvas(), item.Get());
      measured = true;
    }
  }
  // The height only grows: from 16, a size of 20 gives 20 and a size of 12 leaves 16.
  if (measured && size.cy > Height) Height = size.cy;
}

void TJvCustomComboBox::MeasureAllItems() {
  // A measuring handler may free the box, take its window or change its
  // items: the count is read afresh for every item.
  const rtl::TObjectWatch alive(this);
  for (Integer i = -1; alive.Alive() && HandleAllocated(); ++i) {
    // CB_SETITEMHEIGHT sets the edit field with index -1 and, with fixed heights, the whole list
    // with index 0. So 5 fixed rows need -1 and 0, an empty box -1 alone, and 5 variable rows -1
    // to 4.
    const Integer last = FIsFixedHeight ? std::min(0, GetCount() - 1) : GetCount() - 1;
    if (i > last) break;
    // Each item starts from the height the user set, so a tall item does not raise those after it.
    Integer height = FLastSetItemHeight;
    MeasureOneItem(i, height);
    if (!alive.Alive() || !HandleAllocated()) return;
    win::SendMessageA(Handle(), win::CB_SETITEMHEIGHT, win::WPARAM(i), win::LPARAM(height));
  }
}

void TJvCustomComboBox::DrawItem(Integer Index, gui::TRect Rect, gui::TOwnerDrawState State) {
  if (ComponentState().Contains(rtl::csDestroying)) return;
  // With this style a row's height is brought up to date just before it is painted.
  if (FMeasureStyle == cmsBeforeDraw && !FIsFixedHeight) {
    // The measuring handler may free the box or take its window: nothing
    // is drawn then.
    const rtl::TObjectWatch alive(this);
    Integer height = FLastSetItemHeight;
    MeasureOneItem(Index, height);
    if (!alive.Alive() || !HandleAllocated()) return;
    win::SendMessageA(Handle(), win::CB_SETITEMHEIGHT, win::WPARAM(Index), win::LPARAM(height));
    if (!alive.Alive()) return;
  }
  const bool ownerDraw = Style() == gui::csOwnerDrawFixed || Style() == gui::csOwnerDrawVariable;
  // The handler paints instead of the box, in provider mode as well.
  if (OnDrawItem() && ownerDraw) {
    OnDrawItem()(this, Index, Rect, State);
    return;
  }
  TJvProviderDrawStates states = ToProviderDrawStates(State);
  if (!Enabled()) states += TJvProviderDrawStates{pdsGrayed, pdsDisabled};
  gui::TCanvas* canvas = Canvas();
  if (FProviderMode && FConsumer->Provider()) {
    const auto access = AccessScope(FConsumer);
    if (TJvDataItemRef item = RowItem(Index)) {
      IJvDataConsumerView* view = View();
      // RowItem found an item, so there is a view. A row at level 2 with an indent of 16 starts 32
      // pixels further right.
      Rect.left += view->RowLevel(Index) * view->LevelIndent();
      // The box's font is copied first and the highlight colour set after it; the other way round
      // the copy would undo the colour.
      canvas->Font()->Assign(Font());
      const bool selected = State.Contains(gui::odSelected);
      canvas->Brush()->SetColor(selected ? gui::clHighlight : Color());
      if (selected) canvas->Font()->SetColor(gui::clHighlightText);
      canvas->FillRect(Rect);
      IPtr<IJvDataItemPainter> self;
      // The most specific painter wins: the item itself, then the painter found for it, then its
      // plain text.
      if (rtl::Supports(item.Get(), self)) self->PaintSelf(canvas, Rect, states);
      else if (IPtr<IJvDataItemsPainter> painter = FindItemsPainter(item.Get()))
        painter->PaintItem(canvas, Rect, item.Get(), states);
      else {
        // The item's text answer may free the box, its canvas with it.
        const rtl::TObjectWatch alive(this);
        const std::string text = TextOfItem(item.Get());
        if (alive.Alive()) canvas->TextRect(Rect, Rect.left, Rect.top, text);
      }
      return;
    }
  }
  canvas->FillRect(Rect);
  // The background is enough for index -1 and for a row that has gone since; ItemText would raise
  // an error for them.
  if (Index < 0 || Index >= GetCount()) return;
  const rtl::TObjectWatch alive(this);
  const std::string text = ItemText(Index);
  if (alive.Alive()) canvas->TextOut(Rect.left + 2, Rect.top, text);
}

// ------------------------------------------------------------ published

const rtl::TTypeInfo* TypeInfoOf(TJvComboBoxMeasureStyle) {
  // The names stand in the order of the enumeration's values; a new value needs its name at the
  // same place.
  static constexpr const char* kNames[] = {"cmsStandard", "cmsAfterCreate", "cmsBeforeDraw"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvComboBoxMeasureStyle", kNames);
  return &kInfo;
}

namespace {
using C = TJvComboBox;
// ItemIndex is bound to StreamedItemIndex, so that a value read from a form waits in
// SetStreamedItemIndex until Loaded.
constexpr rtl::TPropInfo kComboProps[] = {
    rtl::Prop<&C::Align, &C::SetAlign>("Align", gui::alNone),
    rtl::Prop<&C::Anchors, &C::SetAnchors>("Anchors").StoredIf<&C::IsAnchorsStored>(),
    rtl::Prop<&C::AutoComplete, &C::SetAutoComplete>("AutoComplete", true),
    rtl::Prop<&C::CharCase, &C::SetCharCase>("CharCase", gui::ecNormal),
    rtl::Prop<&C::Color, &C::SetColor>("Color").WithType(&gui::TColorType).StoredIf<&C::IsColorStored>(),
    rtl::Prop<&C::Constraints, &C::SetConstraints>("Constraints"),
    rtl::Prop<&C::DragCursor, &C::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&C::DragKind, &C::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&C::DragMode, &C::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&C::DropDownCount, &C::SetDropDownCount>("DropDownCount", 8),
    rtl::Prop<&C::DropDownWidth, &C::SetDropDownWidth>("DropDownWidth", 0),
    rtl::Prop<&C::EmptyValue, &C::SetEmptyValue>("EmptyValue"),
    rtl::Prop<&C::EmptyFontColor, &C::SetEmptyFontColor>("EmptyFontColor", gui::clGrayText)
        .WithType(&gui::TColorType),
    rtl::Prop<&C::Enabled, &C::SetEnabled>("Enabled", true).StoredIf<&C::IsEnabledStored>(),
    rtl::Prop<&C::Flat, &C::SetFlat>("Flat").StoredIf<&C::IsFlatStored>(),
    rtl::Prop<&C::Font, &C::SetFont>("Font").StoredIf<&C::IsFontStored>(),
    rtl::Prop<&C::HintColor, &C::SetHintColor>("HintColor", gui::clDefault).WithType(&gui::TColorType),
    rtl::Prop<&C::ItemHeight, &C::SetItemHeight>("ItemHeight"),
    rtl::Prop<&C::Items, &C::SetItems>("Items"),
    rtl::Prop<&C::MaxLength, &C::SetMaxLength>("MaxLength", 0),
    rtl::Prop<&C::MaxPixel, &C::SetMaxPixel>("MaxPixel"),
    rtl::Prop<&C::MeasureStyle, &C::SetMeasureStyle>("MeasureStyle", cmsStandard),
    rtl::Prop<&C::ParentColor, &C::SetParentColor>("ParentColor"),
    rtl::Prop<&C::ParentFlat, &C::SetParentFlat>("ParentFlat", true),
    rtl::Prop<&C::ParentFont, &C::SetParentFont>("ParentFont", true),
    rtl::Prop<&C::ParentShowHint, &C::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&C::Provider, &C::SetProvider>("Provider"),
    rtl::Prop<&C::ReadOnly, &C::SetReadOnly>("ReadOnly", false),
    rtl::Prop<&C::ShowHint, &C::SetShowHint>("ShowHint").StoredIf<&C::IsShowHintStored>(),
    rtl::Prop<&C::Sorted, &C::SetSorted>("Sorted", false),
    rtl::Prop<&C::Style, &C::SetStyle>("Style", gui::csDropDown),
    rtl::Prop<&C::TabOrder, &C::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&C::TabStop, &C::SetTabStop>("TabStop"),
    rtl::Prop<&C::Text, &C::SetText>("Text"),
    rtl::Prop<&C::Visible, &C::SetVisible>("Visible", true).StoredIf<&C::IsVisibleStored>(),
    rtl::Prop<&C::StreamedItemIndex, &C::SetStreamedItemIndex>("ItemIndex", -1),
    rtl::Prop<&C::OnChange, &C::SetOnChange>("OnChange"),
    rtl::Prop<&C::OnClick, &C::SetOnClick>("OnClick").StoredIf<&C::IsOnClickStored>(),
    rtl::Prop<&C::OnCloseUp, &C::SetOnCloseUp>("OnCloseUp"),
    rtl::Prop<&C::OnContextPopup, &C::SetOnContextPopup>("OnContextPopup"),
    rtl::Prop<&C::OnDblClick, &C::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&C::OnDrawItem, &C::SetOnDrawItem>("OnDrawItem"),
    rtl::Prop<&C::OnDropDown, &C::SetOnDropDown>("OnDropDown"),
    rtl::Prop<&C::OnEnter, &C::SetOnEnter>("OnEnter"),
    rtl::Prop<&C::OnExit, &C::SetOnExit>("OnExit"),
    rtl::Prop<&C::OnKeyDown, &C::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&C::OnKeyPress, &C::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&C::OnKeyUp, &C::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&C::OnMeasureItem, &C::SetOnMeasureItem>("OnMeasureItem"),
    rtl::Prop<&C::OnMouseDown, &C::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&C::OnMouseEnter, &C::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&C::OnMouseLeave, &C::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&C::OnMouseMove, &C::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&C::OnMouseUp, &C::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&C::OnParentColorChange, &C::SetOnParentColorChange>("OnParentColorChange"),
    rtl::Prop<&C::OnSelect, &C::SetOnSelect>("OnSelect"),
};
}  // namespace

void InitializeJvCombobox() {
  // The class itself is registered as well, so that it can be found by its name;
  // FinalizeJvCombobox takes that registration back.
  rtl::RegisterProperties(TJvComboBox::StaticClass(), kComboProps);
  rtl::RegisterClass(&TJvComboBox::StaticClass());
}

void FinalizeJvCombobox() { rtl::UnRegisterClass(&TJvComboBox::StaticClass()); }

}  // namespace controls
