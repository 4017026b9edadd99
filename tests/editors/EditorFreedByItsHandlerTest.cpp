// An editor freed by its own handler on the paths that fire it: a typed
// character, a value set from code, a value posted on leaving, a list
// choice, a toggled check box, a chosen radio button, a popup opened and
// closed. Nothing of the editor may run after the handler (the sanitizer
// stage sees any read of it), the handler runs once, the form goes on
// working, and a repository item's handler is not asked for the freed
// editor.
#include <gtest/gtest.h>

#include <string>

#include "editors/cxCheckBox.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxFormats.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace freedtest {

// A repository item of text edit properties.
class TTextItem : public editors::TcxEditRepositoryItem {
  // Each RTL_DECLARE_CLASS in this namespace is paired with an RTL_IMPLEMENT_CLASS further down,
  // at global scope; a class added here needs both.
  RTL_DECLARE_CLASS(TTextItem, editors::TcxEditRepositoryItem)
 public:
  using editors::TcxEditRepositoryItem::TcxEditRepositoryItem;
  editors::TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return editors::TcxTextEditProperties::StaticPropertiesClass();
  }
};

// A repository item of combo box properties.
class TComboItem : public editors::TcxEditRepositoryItem {
  RTL_DECLARE_CLASS(TComboItem, editors::TcxEditRepositoryItem)
 public:
  using editors::TcxEditRepositoryItem::TcxEditRepositoryItem;
  editors::TcxCustomEditPropertiesClass GetPropertiesClass() override {
    // ComboWithItem casts the item's Properties() to TcxComboBoxProperties without a check, so
    // this must go on returning that class or one derived from it.
    return editors::TcxComboBoxProperties::StaticPropertiesClass();
  }
};

// A popup edit whose popup leaves the focus in the editor (the popup edit's
// own runs a loop of its own until it closes).
class TPopupProperties : public editors::TcxPopupEditProperties {
  RTL_DECLARE_CLASS(TPopupProperties, editors::TcxPopupEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using editors::TcxPopupEditProperties::TcxPopupEditProperties;
  // OpenAndClose sends its second F4 to whatever holds the focus. With the focus kept in the
  // editor, that key reaches the editor and closes the popup from there.
  bool PopupTakesFocus() override { return false; }
};

class TPopupEdit : public editors::TcxPopupEdit {
  RTL_DECLARE_CLASS(TPopupEdit, editors::TcxPopupEdit)
 public:
  using editors::TcxPopupEdit::TcxPopupEdit;
  editors::TcxCustomEditPropertiesClass GetPropertiesClass() override {
    // Ties the editor to the properties class above; with the inherited class the PopupTakesFocus
    // override would not be in effect.
    return TPopupProperties::StaticPropertiesClass();
  }
};

// A mask edit whose descendant hears every change of its inner control,
// those its mode makes a character or a key at a time included.
class TInnerChangeMask : public editors::TcxMaskEdit {
  RTL_DECLARE_CLASS(TInnerChangeMask, editors::TcxMaskEdit)
 public:
  using editors::TcxMaskEdit::TcxMaskEdit;
  // Set by the OnInnerChange wiring function below; while it is empty the edit behaves as its base
  // class does.
  rtl::TNotifyEvent OnInnerChange;
  // The handler is called before the inherited processing, so a handler that frees the edit does
  // so while the mask mode is still in the middle of its own step.
  void InnerEditChanged(rtl::TObject* Sender) override {
    // The watch has to be taken before the handler runs: afterwards this may be gone, and only a
    // local object can still tell.
    const rtl::TObjectWatch self(this);
    // Called through a local copy, because the member is destroyed together with the edit that the
    // handler frees.
    if (const rtl::TNotifyEvent changed = OnInnerChange) changed(this);
    // The inherited code works on the edit's own state, so it is reached only if the edit outlived
    // the handler.
    if (self.Alive()) inherited::InnerEditChanged(Sender);
  }
};

}  // namespace freedtest

// These stand outside the namespace and name their classes in full, while
// CX_IMPLEMENT_EDIT_PROPERTIES below is placed inside freedtest, where the using directive lets it
// name the editors' types without a prefix.
RTL_IMPLEMENT_CLASS(freedtest::TInnerChangeMask)
RTL_IMPLEMENT_CLASS(freedtest::TTextItem)
RTL_IMPLEMENT_CLASS(freedtest::TComboItem)
RTL_IMPLEMENT_CLASS(freedtest::TPopupProperties)
RTL_IMPLEMENT_CLASS(freedtest::TPopupEdit)
namespace freedtest {
using namespace editors;
CX_IMPLEMENT_EDIT_PROPERTIES(TPopupProperties, TcxEditStyle, TcxCustomDropDownEditViewData, TcxCustomTextEditViewInfo,
                             TcxTextEditPropertiesValues)
}  // namespace freedtest

namespace {

using namespace editors;

// The handlers: the editor's frees it, once; its repository item's counts.
struct TFreer : rtl::TObject {
  // Armed by the fixture's Make and cleared by FreeVictim, so null at the end of a test means that
  // the freeing handler ran.
  TcxCustomEdit* Victim = nullptr;
  // Calls grows on every call of a freeing handler, even with no victim left, so a second call
  // after the free shows up as 2. ItemCalls counts the repository item's handlers separately.
  int Calls = 0, ItemCalls = 0;
  // The common body of the freeing handlers; Notify, Validate, Measure and Draw only adapt it to
  // the signatures of the different events.
  void FreeVictim() {
    ++Calls;
    if (!Victim) return;
    TcxCustomEdit* victim = Victim;
    // Cleared before Free, so an event fired again from within the destruction finds null, is
    // counted and returns instead of freeing the editor a second time.
    Victim = nullptr;
    victim->Free();
  }
  void Notify(rtl::TObject*) { FreeVictim(); }
  // The value, error text and error flag are left as they came: the case is about the editor
  // vanishing, not about the outcome of the validation.
  void Validate(rtl::TObject*, rtl::Variant&, std::string&, bool&) { FreeVictim(); }
  void Measure(gui::TWinControl*, rtl::Integer, rtl::Integer&) { FreeVictim(); }
  void Draw(TcxCustomComboBox*, TcxCanvas*, rtl::Integer, const TRect&, gui::TOwnerDrawState) { FreeVictim(); }
  void ItemNotify(rtl::TObject*) { ++ItemCalls; }
  void ItemMeasure(gui::TWinControl*, rtl::Integer, rtl::Integer&) { ++ItemCalls; }
  void ItemDraw(TcxCustomComboBox*, TcxCanvas*, rtl::Integer, const TRect&, gui::TOwnerDrawState) { ++ItemCalls; }
};

// Declared ahead because TFreeCase holds functions taking the fixture, while the fixture needs
// TFreeCase complete for its parameter.
class EditorFreedByItsHandlerTest;
using T = EditorFreedByItsHandlerTest;

// A case: the editor made ready, its handler that frees it, and what the
// user or the program does then.
struct TFreeCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only.
  const char* Name;
  // Runs before Wire, so the events of the preparation are not heard: the SetText("set") in
  // FocusedText, for example, does not reach the OnChange handler that frees the editor.
  TcxCustomEdit* (*Make)(T&);
  void (*Wire)(T&, TcxCustomEdit*);
  // The editor passed in may be freed by any step that fires the wired event. An action reads what
  // it needs from it before that step and afterwards works only through the fixture.
  void (*Act)(T&, TcxCustomEdit*);
};

// Holds the form, a second edit to receive the focus, and the handlers' object. The case functions
// take the fixture by reference and reach all of it, which is why its members are public.
class EditorFreedByItsHandlerTest : public fdtest::FoundationTest, public ::testing::WithParamInterface<TFreeCase> {
 public:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("FreedForm", {100, 100, 500, 400});
    Other = rtl::Create<TcxTextEdit>(Form);
    Other->SetName("Other");
    // Starts at x 250, clear of the tested editor, which Make places from 10 to 190, so clicks
    // meant for one cannot land on the other.
    Other->SetBounds(250, 10, 120, 21);
    Other->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    FoundationTest::TearDown();
  }

  // Creates the tested editor on the form and arms the freeing handlers with it. Freer remembers a
  // single victim, so a second call in the same test would replace the first.
  template <class E>
  E* Make(int Height = 21) {
    auto* e = rtl::Create<E>(Form);
    e->SetName("Victim");
    e->SetBounds(10, 10, 180, Height);
    e->SetParent(Form);
    Freer.Victim = e;
    Settle();
    return e;
  }
  // The event is bound to the fixture's Freer and not to the editor, so the handler's own object
  // stays alive when the editor is freed under it.
  rtl::TNotifyEvent Frees() { return rtl::TNotifyEvent(&Freer, &TFreer::Notify); }
  void Focus(gui::TWinControl* C) {
    C->SetFocus();
    Settle();
  }
  // The modifier is held around the key and released again before settling, as in Ctrl down,
  // Delete, Ctrl up; left down, it would alter the text typed later into Other.
  void Key(uint8_t Vk, uint8_t Modifier = 0) {
    if (Modifier) Display->InjectKeyDown(Modifier);
    Display->InjectKey(Vk);
    if (Modifier) Display->InjectKeyUp(Modifier);
    Settle();
  }
  void Type(const std::string& Text) {
    Display->InjectText(Text);
    Settle();
  }
  using FoundationTest::Click;
  using FoundationTest::Settle;

  gui::TForm* Form = nullptr;
  TcxTextEdit* Other = nullptr;
  // Each test gets a fixture of its own, so the counters start from zero in every case.
  TFreer Freer;
};

// ------------------------------------------------------------- the editors

TcxCustomEdit* Text(T& t) { return t.Make<TcxTextEdit>(); }
// Serves several cases: the text gives the clear key something to remove, Ctrl+Delete is the key
// that PressClearKey sends, and validation on Enter is what PressEnter relies on.
TcxCustomEdit* FocusedText(T& t) {
  auto* e = t.Make<TcxTextEdit>();
  e->SetText("set");
  e->Properties()->SetClearKey(gui::ShortCut(win::VK_DELETE, gui::TShiftState{gui::ssCtrl}));
  e->Properties()->SetValidateOnEnter(true);
  t.Focus(e);
  return e;
}
// The character is typed before any handler is wired, so the editor holds a pending edit that
// leaving, Enter or Escape then has to deal with.
TcxCustomEdit* TypedText(T& t) {
  TcxCustomEdit* e = FocusedText(t);
  t.Type("a");
  return e;
}
// With a repository item whose AEvent counts.
TcxCustomEdit* TextWithItem(T& t, rtl::TNotifyEvent TcxCustomEditProperties::*AEvent) {
  auto* item = rtl::Create<freedtest::TTextItem>(t.Form);
  // The member pointer selects which event of the item's properties counts. The freeing handler is
  // set later, by Wire, on the editor's Properties(); the test expects the item's count to stay at
  // 0.
  item->Properties()->*AEvent = rtl::TNotifyEvent(&t.Freer, &TFreer::ItemNotify);
  auto* e = t.Make<TcxTextEdit>();
  e->SetRepositoryItem(item);
  t.Focus(e);
  return e;
}
TcxCustomEdit* TextWithChangeItem(T& t) { return TextWithItem(t, &TcxCustomEditProperties::OnChange); }
TcxCustomEdit* TextWithValueItem(T& t) { return TextWithItem(t, &TcxCustomEditProperties::OnEditValueChanged); }
TcxCustomEdit* Masked(T& t, TcxEditMaskKind AKind, const char* AMask) {
  auto* e = t.Make<TcxMaskEdit>();
  e->Properties()->SetMaskKind(AKind);
  e->Properties()->SetEditMask(AMask);
  return e;
}
// A mask of three digits: "123" fills it, while the "12" from SendOwnText leaves the last position
// open.
TcxCustomEdit* StandardMask(T& t) { return Masked(t, emkStandard, "000;1;_"); }
// The text is sent before the handler is wired, so the later change of regional settings finds
// text to apply the mask to again.
TcxCustomEdit* StandardMaskWithSentText(T& t) {
  TcxCustomEdit* e = StandardMask(t);
  static_cast<TcxCustomMaskEdit*>(e)->SendOwnText("12");
  return e;
}
// Filled before it is focused, so that a typed digit or Backspace works on existing text.
TcxCustomEdit* FocusedStandardMask(T& t) {
  TcxCustomEdit* e = StandardMask(t);
  e->SetEditValueProp(rtl::Variant(std::string("123")));
  t.Focus(e);
  return e;
}
TcxCustomEdit* FocusedExpressionMask(T& t) {
  TcxCustomEdit* e = Masked(t, emkRegExprEx, "[0-9]+");
  t.Focus(e);
  return e;
}
// A mask edit that hears its inner changes, focused after Prepare.
template <void (*Prepare)(T&, TcxCustomEdit*)>
TcxCustomEdit* InnerChangeMask(T& t) {
  // Prepare is a template parameter, not an argument, so each instantiation is a plain function
  // that fits the Make column of the table.
  auto* e = t.Make<freedtest::TInnerChangeMask>();
  Prepare(t, e);
  t.Focus(e);
  return e;
}
// A literal the pattern forces after each digit, typed with it.
void LiteralMask(T&, TcxCustomEdit* E) {
  auto* p = static_cast<TcxMaskEdit*>(E)->Properties();
  p->SetMaskKind(emkRegExprEx);
  p->SetEditMask("\\d-\\d");
}
// Typing "12" gives "1-2", and Home puts the caret before the 1, so that Delete removes a digit
// with the forced literal right behind it.
void LiteralMaskTyped(T& t, TcxCustomEdit* E) {
  LiteralMask(t, E);
  t.Focus(E);
  t.Type("12");
  t.Key(win::VK_HOME);
}
void StandardMaskFilled(T&, TcxCustomEdit* E) {
  auto* p = static_cast<TcxMaskEdit*>(E)->Properties();
  p->SetMaskKind(emkStandard);
  p->SetEditMask("000;1;_");
  E->SetEditValueProp(rtl::Variant(std::string("123")));
}
// Five items, a button closing its sizeable popup, focused.
TcxCustomEdit* Combo(T& t) {
  auto* combo = t.Make<TcxComboBox>();
  // The items run from "Item 0" to "Item 4": the letter typed by TypeI begins each of them, and
  // the row with index 2 that ChooseByTheMouse clicks exists.
  for (int i = 0; i < 5; ++i) combo->Properties()->Items()->Add("Item " + std::to_string(i));
  combo->Properties()->SetPopupSizeable(true);
  combo->Style()->SetPopup(true);
  t.Focus(combo);
  return combo;
}
// Its popup shows a panel of the form.
TcxCustomEdit* Popup(T& t) {
  auto* content = rtl::Create<gui::TPanel>(t.Form);
  content->SetBounds(10, 200, 160, 120);
  // Hidden before it gets its parent, so the panel does not show on the form itself before the
  // popup takes it.
  content->SetVisible(false);
  content->SetParent(t.Form);
  auto* e = t.Make<freedtest::TPopupEdit>();
  e->Properties()->SetPopupControl(content);
  t.Focus(e);
  return e;
}
// With a repository item whose owner-draw events count.
TcxCustomEdit* ComboWithItem(T& t) {
  auto* item = rtl::Create<freedtest::TComboItem>(t.Form);
  auto* properties = static_cast<TcxComboBoxProperties*>(item->Properties());
  properties->OnMeasureItem = gui::TMeasureItemEvent(&t.Freer, &TFreer::ItemMeasure);
  properties->OnDrawItem = TcxEditDrawItemEvent(&t.Freer, &TFreer::ItemDraw);
  TcxCustomEdit* combo = Combo(t);
  combo->SetRepositoryItem(item);
  return combo;
}
// With immediate posting the choice is posted as it is made, so OnEditValueChanged fires while the
// keys of ChooseByKeys are being handled and not on leaving the editor.
TcxCustomEdit* PostingCombo(T& t) {
  TcxCustomEdit* combo = Combo(t);
  static_cast<TcxComboBox*>(combo)->Properties()->SetImmediatePost(true);
  return combo;
}
TcxCustomEdit* Check(T& t) {
  auto* box = t.Make<TcxCheckBox>();
  // The ampersand makes T the accelerator that PressTheAccelerator presses together with Alt.
  box->SetCaption("&Tiles");
  return box;
}
TcxCustomEdit* FocusedCheck(T& t) {
  TcxCustomEdit* box = Check(t);
  t.Focus(box);
  return box;
}
TcxCustomEdit* PostingCheck(T& t) {
  auto* box = t.Make<TcxCheckBox>();
  box->Properties()->SetImmediatePost(true);
  return box;
}
TcxCustomEdit* Group(T& t) {
  auto* group = t.Make<TcxRadioGroup>(105);
  for (const char* c : {"One", "Two", "Three"}) group->Properties()->Items()->Add()->SetCaption(c);
  // The buttons come from items added after Make has already settled, so the group is given
  // another turn before a case clicks or focuses one.
  t.Settle();
  return group;
}

// Its first button chosen and focused.
TcxCustomEdit* FocusedGroup(T& t) {
  // The first button is chosen before the handler is wired, so the Down key that follows makes the
  // only change heard, from index 0 to 1.
  auto* group = static_cast<TcxRadioGroup*>(Group(t));
  group->SetItemIndex(0);
  t.Focus(group->RadioButton(0));
  return group;
}

// ------------------------------------------------------------ the handlers

TcxCustomDropDownEditProperties* DropDownProperties(TcxCustomEdit* E) {
  // An unchecked cast: the popup events may be wired only to editors made by Combo or Popup.
  return static_cast<TcxCustomDropDownEditProperties*>(E->Properties());
}
void OnChange(T& t, TcxCustomEdit* E) { E->Properties()->OnChange = t.Frees(); }
void OnFocusChanged(T& t, TcxCustomEdit* E) { E->SetOnFocusChanged(t.Frees()); }
void OnEditValueChanged(T& t, TcxCustomEdit* E) { E->Properties()->OnEditValueChanged = t.Frees(); }
// Valid only for editors made by InnerChangeMask, since the event exists on that test class alone.
void OnInnerChange(T& t, TcxCustomEdit* E) { static_cast<freedtest::TInnerChangeMask*>(E)->OnInnerChange = t.Frees(); }
void OnValidate(T& t, TcxCustomEdit* E) {
  E->Properties()->OnValidate = TcxEditValidateEvent(&t.Freer, &TFreer::Validate);
}
void OnClick(T& t, TcxCustomEdit* E) { E->SetOnClick(t.Frees()); }
void OnInitPopup(T& t, TcxCustomEdit* E) { DropDownProperties(E)->OnInitPopup = t.Frees(); }
void OnPopup(T& t, TcxCustomEdit* E) { DropDownProperties(E)->OnPopup = t.Frees(); }
void OnCloseUp(T& t, TcxCustomEdit* E) { DropDownProperties(E)->OnCloseUp = t.Frees(); }
void OnMeasureItem(T& t, TcxCustomEdit* E) {
  static_cast<TcxComboBox*>(E)->Properties()->OnMeasureItem = gui::TMeasureItemEvent(&t.Freer, &TFreer::Measure);
}
void OnDrawItem(T& t, TcxCustomEdit* E) {
  static_cast<TcxComboBox*>(E)->Properties()->OnDrawItem = TcxEditDrawItemEvent(&t.Freer, &TFreer::Draw);
}

// ------------------------------------------------------------- the actions

void TypeA(T& t, TcxCustomEdit*) { t.Type("a"); }
void TypeOne(T& t, TcxCustomEdit*) { t.Type("1"); }
void TypeI(T& t, TcxCustomEdit*) { t.Type("I"); }
void SetValue(T&, TcxCustomEdit* E) { E->SetEditValueProp(rtl::Variant(std::string("123"))); }
void SetTextFromCode(T&, TcxCustomEdit* E) { static_cast<TcxTextEdit*>(E)->SetText("456"); }
void InsertFromCode(T&, TcxCustomEdit* E) { static_cast<TcxCustomTextEdit*>(E)->InsertText("789"); }
void SendTextFromCode(T&, TcxCustomEdit* E) { static_cast<TcxCustomMaskEdit*>(E)->SendOwnText("12"); }
void Enter(T& t, TcxCustomEdit* E) { t.Focus(E); }
// The regional settings changed, as the system tells the format controller
// (whose listeners the text editors' properties are).
void ChangeTheRegionalSettings(T&, TcxCustomEdit*) {
  // WM_SETTINGCHANGE names the changed section in its last parameter. SendMessage returns only
  // after the message has been handled, so a local buffer lives long enough.
  char intl[] = "intl";
  win::SendMessageA(GetFormatController()->WindowHandle(), win::WM_SETTINGCHANGE, 0, win::LPARAM(intl));
}
void Leave(T& t, TcxCustomEdit*) { t.Focus(t.Other); }
// A focused editor disabled: the focus leaves it while the change is handled.
void Disable(T& t, TcxCustomEdit* E) {
  // The handler may free the editor inside this call, so the next line goes through the fixture.
  E->SetEnabled(false);
  t.Settle();
}
void PressEnter(T& t, TcxCustomEdit*) { t.Key(win::VK_RETURN); }
void PressEscape(T& t, TcxCustomEdit*) { t.Key(win::VK_ESCAPE); }
void PressBackspace(T& t, TcxCustomEdit*) { t.Key(win::VK_BACK); }
void PressDelete(T& t, TcxCustomEdit*) { t.Key(win::VK_DELETE); }
void PressClearKey(T& t, TcxCustomEdit*) { t.Key(win::VK_DELETE, win::VK_CONTROL); }
void PressDown(T& t, TcxCustomEdit*) { t.Key(win::VK_DOWN); }
void Open(T& t, TcxCustomEdit*) { t.Key(win::VK_F4); }
// F4 toggles the popup: the first press opens it and the second closes it, which is where
// OnCloseUp frees the editor.
void OpenAndClose(T& t, TcxCustomEdit*) {
  t.Key(win::VK_F4);
  t.Key(win::VK_F4);
}
// The keys go through the display and not through the editor, so it does not matter whether Down
// or Return is the one that frees it; a key left over goes to whatever has the focus then.
void ChooseByKeys(T& t, TcxCustomEdit*) {
  t.Key(win::VK_F4);
  t.Key(win::VK_DOWN);
  t.Key(win::VK_RETURN);
}
void ChooseByTheMouse(T& t, TcxCustomEdit* E) {
  t.Key(win::VK_F4);
  // The cast is checked because the row's rectangle comes from the list box. A failed ASSERT
  // leaves only this function; the test body looks for it afterwards.
  auto* list = dynamic_cast<TcxComboBoxListBox*>(static_cast<TcxComboBox*>(E)->LookupData()->List());
  ASSERT_NE(list, nullptr);
  const TRect row = list->ItemRect(2);
  // The middle of the row: a row from 32 to 48 would be clicked at y 40. The click may free the
  // editor, so neither it nor the list is used after it.
  t.Click(list, 10, (row.top + row.bottom) / 2);
}
void RevertByADoubleClick(T&, TcxCustomEdit* E) {
  static_cast<TcxComboBox*>(E)->Properties()->SetRevertable(true);
  E->DblClick();
}
void CloseByTheDropDownButton(T& t, TcxCustomEdit* E) {
  t.Key(win::VK_F4);
  // Six pixels in from the right edge, so x is 174 for the width of 180. The editor is still read
  // after the popup opens, so this action suits OnCloseUp but not a handler that fires on opening.
  t.Click(E, E->Width() - 6, E->Height() / 2);
}
void CloseByThePopupsCloseButton(T& t, TcxCustomEdit* E) {
  t.Key(win::VK_F4);
  TcxCustomEditPopupWindow* popup = static_cast<TcxComboBox*>(E)->PopupWindow();
  ASSERT_TRUE(popup->Visible());
  const TRect box = popup->ViewInfo()->CloseBoxRect;
  // An empty rectangle would mean that the popup shows no close button, and the click would land
  // somewhere meaningless.
  ASSERT_LT(box.left, box.right);
  t.Click(popup, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}
void ClickTheBox(T& t, TcxCustomEdit* E) { t.Click(E, 8, E->Height() / 2); }
// What the combo box's list asks as it measures and draws a row.
void MeasureARow(T&, TcxCustomEdit* E) {
  // Passed by reference to the event. It is a local variable, so it can still be written to after
  // the handler has freed the combo box; the height that comes back is not examined.
  rtl::Integer height = 16;
  static_cast<TcxComboBox*>(E)->FireMeasureItem(0, height);
}
void DrawARow(T& t, TcxCustomEdit* E) {
  // Built on the form's canvas, not the editor's, so it is still valid when the call returns
  // without the editor and can be freed here.
  auto* canvas = rtl::Create<TcxCanvas>(t.Form->Canvas());
  static_cast<TcxComboBox*>(E)->FireDrawItem(canvas, 0, TRect{0, 0, 80, 16}, gui::TOwnerDrawState{});
  canvas->Free();
}
// An item added once the list was shown and closed again.
void AddAnItem(T&, TcxCustomEdit* E) { static_cast<TcxComboBox*>(E)->Properties()->Items()->Add("More"); }
void AddAnItemAfterShowing(T& t, TcxCustomEdit* E) {
  // Opening the list asks for item heights too, as the ComboOpened_OnMeasureItem case shows. With
  // no victim set the handler only counts during that phase.
  t.Freer.Victim = nullptr;
  OpenAndClose(t, E);
  t.Freer.Victim = E;
  // Drops the calls made while the list was shown, so the single call the test expects is the one
  // caused by the added item.
  t.Freer.Calls = 0;
  AddAnItem(t, E);
}
void PressSpace(T& t, TcxCustomEdit*) { t.Key(win::VK_SPACE); }
// The virtual key of a letter is its capital's character code, and VK_MENU is Alt, so this is
// Alt+T for the caption "&Tiles".
void PressTheAccelerator(T& t, TcxCustomEdit*) { t.Key('T', win::VK_MENU); }
void CheckFromCode(T&, TcxCustomEdit* E) { static_cast<TcxCheckBox*>(E)->SetChecked(true); }
void ChooseFromCode(T&, TcxCustomEdit* E) { static_cast<TcxRadioGroup*>(E)->SetItemIndex(2); }
// Made the cell being edited by a press on its second button.
void ActivateByAPress(T&, TcxCustomEdit* E) {
  // Filled by the activation and released here by the caller, who holds it in a local variable and
  // so does not need the editor, freed by then, to reach it.
  TcxCustomEditData* data = nullptr;
  E->ActivateByMouse({gui::ssLeft}, 10, 40, data);
  rtl::FreeObj(data);
}
void ClickTheSecondButton(T& t, TcxCustomEdit* E) {
  gui::TControl* b = static_cast<TcxRadioGroup*>(E)->RadioButton(1);
  // The button belongs to the group that the handler frees; its height is read before the click,
  // and it is not used afterwards.
  t.Click(b, 6, b->Height() / 2);
}

// The functions of a row must agree on the editor's class, because Wire and Act cast without a
// check: SendTextFromCode, for instance, needs a mask edit from Make, and ClickTheSecondButton a
// radio group.
const TFreeCase kCases[] = {
    {"TextTyped_OnChange", FocusedText, OnChange, TypeA},
    {"TextTyped_OnChange_RepositoryItem", TextWithChangeItem, OnChange, TypeA},
    {"TextSetFromCode_OnChange", Text, OnChange, SetTextFromCode},
    {"TextInsertedFromCode_OnChange", Text, OnChange, InsertFromCode},
    {"TextValueSetFromCode_OnChange", Text, OnChange, SetValue},
    {"TextValueSetFromCode_OnEditValueChanged", Text, OnEditValueChanged, SetValue},
    {"TextValueSetFromCode_OnEditValueChanged_RepositoryItem", TextWithValueItem, OnEditValueChanged, SetValue},
    {"TextPostedOnLeaving_OnEditValueChanged", TypedText, OnEditValueChanged, Leave},
    {"TextDisabledWhileFocused_OnFocusChanged", FocusedText, OnFocusChanged, Disable},
    {"TextValidatedOnLeaving_OnValidate", TypedText, OnValidate, Leave},
    {"TextValidatedByEnter_OnEditValueChanged", TypedText, OnEditValueChanged, PressEnter},
    {"TextResetByEscape_OnChange", TypedText, OnChange, PressEscape},
    {"TextClearedByItsKey_OnChange", FocusedText, OnChange, PressClearKey},
    {"MaskEntered_OnChange", StandardMask, OnChange, Enter},
    {"MaskTyped_OnChange", FocusedStandardMask, OnChange, TypeOne},
    {"MaskTypedByAnExpression_OnChange", FocusedExpressionMask, OnChange, TypeOne},
    {"MaskDeletedByBackspace_OnChange", FocusedStandardMask, OnChange, PressBackspace},
    {"MaskValueSetFromCode_OnChange", StandardMask, OnChange, SetValue},
    {"MaskTextSentFromCode_OnChange", StandardMask, OnChange, SendTextFromCode},
    {"MaskValueSetFromCode_OnEditValueChanged", StandardMask, OnEditValueChanged, SetValue},
    {"MaskReappliedForNewRegionalSettings_OnChange", StandardMaskWithSentText, OnChange, ChangeTheRegionalSettings},
    // Freed inside the mode's step, by the first of the changes it sends
    // the inner control: the step sends nothing more.
    {"MaskTypedWithTheLiteralAfter_OnInnerChange", InnerChangeMask<LiteralMask>, OnInnerChange, TypeOne},
    {"MaskDeletedWithTheLiteralAfter_OnInnerChange", InnerChangeMask<LiteralMaskTyped>, OnInnerChange, PressDelete},
    {"MaskTypedOverItsSelection_OnInnerChange", InnerChangeMask<StandardMaskFilled>, OnInnerChange, TypeOne},
    {"ComboChosenByKeys_OnChange", Combo, OnChange, ChooseByKeys},
    {"ComboChosenByKeys_OnClick", Combo, OnClick, ChooseByKeys},
    {"ComboChosenByKeysAndPosted_OnEditValueChanged", PostingCombo, OnEditValueChanged, ChooseByKeys},
    {"ComboChosenByTheMouse_OnChange", Combo, OnChange, ChooseByTheMouse},
    {"ComboMovedByADownKey_OnChange", Combo, OnChange, PressDown},
    {"ComboTyped_OnChange", Combo, OnChange, TypeI},
    {"ComboTyped_OnClick", Combo, OnClick, TypeI},
    {"ComboRevertedByADoubleClick_OnChange", Combo, OnChange, RevertByADoubleClick},
    {"ComboOpened_OnInitPopup", Combo, OnInitPopup, Open},
    {"ComboOpened_OnPopup", Combo, OnPopup, Open},
    {"ComboClosedByKey_OnCloseUp", Combo, OnCloseUp, OpenAndClose},
    {"ComboClosedByTheDropDownButton_OnCloseUp", Combo, OnCloseUp, CloseByTheDropDownButton},
    {"ComboClosedByThePopupsCloseButton_OnCloseUp", Combo, OnCloseUp, CloseByThePopupsCloseButton},
    {"ComboOpened_OnMeasureItem", Combo, OnMeasureItem, Open},
    {"ComboItemAddedAfterShowing_OnMeasureItem", Combo, OnMeasureItem, AddAnItemAfterShowing},
    {"ComboRowMeasured_OnMeasureItem_RepositoryItem", ComboWithItem, OnMeasureItem, MeasureARow},
    {"ComboRowDrawn_OnDrawItem_RepositoryItem", ComboWithItem, OnDrawItem, DrawARow},
    {"PopupOpened_OnPopup", Popup, OnPopup, Open},
    {"PopupClosedByKey_OnCloseUp", Popup, OnCloseUp, OpenAndClose},
    {"CheckClicked_OnChange", Check, OnChange, ClickTheBox},
    {"CheckClicked_OnClick", Check, OnClick, ClickTheBox},
    {"CheckClicked_OnEditValueChanged", Check, OnEditValueChanged, ClickTheBox},
    {"CheckClickedAndPosted_OnEditValueChanged", PostingCheck, OnEditValueChanged, ClickTheBox},
    {"CheckToggledBySpace_OnChange", FocusedCheck, OnChange, PressSpace},
    {"CheckToggledByItsAccelerator_OnChange", Check, OnChange, PressTheAccelerator},
    {"CheckSetFromCode_OnChange", Check, OnChange, CheckFromCode},
    {"CheckSetFromCode_OnClick", Check, OnClick, CheckFromCode},
    {"RadioChosenByAClick_OnChange", Group, OnChange, ClickTheSecondButton},
    {"RadioChosenByAClick_OnClick", Group, OnClick, ClickTheSecondButton},
    {"RadioMovedByAnArrow_OnChange", FocusedGroup, OnChange, PressDown},
    {"RadioSetFromCode_OnChange", Group, OnChange, ChooseFromCode},
    {"RadioSetFromCode_OnClick", Group, OnClick, ChooseFromCode},
    {"RadioGroupActivatedByAPress_OnFocusChanged", Group, OnFocusChanged, ActivateByAPress},
};

// Runs one row of the table: make, wire, act, then check from the fixture alone, since the editor
// pointer is dangling by then.
TEST_P(EditorFreedByItsHandlerTest, IsLeftAloneAfterIt) {
  const TFreeCase& c = GetParam();
  TcxCustomEdit* editor = c.Make(*this);
  c.Wire(*this, editor);
  c.Act(*this, editor);
  // An ASSERT that fails inside an action ends only that action, so the test has to stop here
  // itself instead of adding misleading failures.
  if (HasFatalFailure()) return;
  Settle();
  EXPECT_EQ(Freer.Victim, nullptr) << "the handler never ran";
  // Together with the null victim, this tells a handler that ran once from one called again after
  // the editor was gone.
  EXPECT_EQ(Freer.Calls, 1);
  EXPECT_EQ(Freer.ItemCalls, 0);
  // The form goes on working.
  Focus(Other);
  // The character goes through the real input path, so it arrives in Other only if focus and
  // message handling survived the loss of the editor.
  Type("x");
  EXPECT_EQ(Other->Text(), "x");
}

// The generator puts the case's name into the test's, as in
// Paths/EditorFreedByItsHandlerTest.IsLeftAloneAfterIt/TextTyped_OnChange, so a single path can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Paths, EditorFreedByItsHandlerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TFreeCase>& I) { return std::string(I.param.Name); });

}  // namespace
