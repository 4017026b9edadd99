// The edit control through a small editor family of the tests' own: a text
// held as the display value, validated by the properties' OnValidate. Its
// value and modified flags, batched change events, validation with the
// error, focus, selection and beep, an editor freed while a failed
// validation runs the message loop, repository items, automatic sizing and
// the size streamed as defined properties; then its input: the clear and
// default-button keys, Tab, Enter, Escape, the navigation keys, a double
// click on a button, clipboard messages and activation in place.
#include <gtest/gtest.h>

#include <functional>

#include "editors/cxEdit.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace editctl {

using namespace editors;

// Validates and can give the value at entry back.
class TTestProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TTestProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxCustomEditProperties::TcxCustomEditProperties;
  bool CanValidate() override { return true; }
  bool CanResetEditValue() override { return true; }
  bool ComparesEditValues() override { return Compares; }
  bool Compares = false;
};

// A family whose content is one line of the style's font.
class TTestViewData : public TcxCustomEditViewData {
  RTL_DECLARE_CLASS(TTestViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  void GetEditContentSizeCore(TcxCanvas*, const rtl::Variant&, const TcxEditSizeProperties&, win::SIZE& ASize) override {
    ASize = {40, 13};
  }
};


// Event handlers as the framework's methods, each calling a function.
class TSink : public rtl::TObject {
  RTL_DECLARE_CLASS(TSink, rtl::TObject)
 public:
  std::function<void()> Fn;
  std::function<void(rtl::Variant&, std::string&, bool&)> ValidateFn;
  std::function<void(bool&)> EditingFn;
  std::function<void(rtl::Integer)> ButtonFn;
  std::function<void(rtl::Word&)> KeyFn;
  void Notify(rtl::TObject*) { Fn(); }
  void Validate(rtl::TObject*, rtl::Variant& V, std::string& T, bool& E) { ValidateFn(V, T, E); }
  void Editing(rtl::TObject*, bool& B) { EditingFn(B); }
  void Button(rtl::TObject*, rtl::Integer I) { ButtonFn(I); }
  void Key(rtl::TObject*, rtl::Word& K, gui::TShiftState) { KeyFn(K); }
  void Draw(TcxCustomEditViewInfo*, TcxCanvas*, bool& Handled) { Handled = true; }
  void DrawButton(TcxCustomEditViewInfo*, TcxCanvas*, bool&, rtl::Integer) { Fn(); }
  void DrawButtonBackground(TcxCustomEditViewInfo*, TcxCanvas*, bool&, rtl::Integer, const TRect&) { Fn(); }
  void Mouse(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { Fn(); }
};

// Each handler made lives until the test ends.
inline std::vector<TSink*> gSinks;
inline TSink* NewSink() {
  gSinks.push_back(rtl::Create<TSink>());
  return gSinks.back();
}
inline rtl::TNotifyEvent Notify(std::function<void()> F) {
  TSink* s = NewSink();
  s->Fn = std::move(F);
  return rtl::TNotifyEvent(s, &TSink::Notify);
}
inline TcxEditValidateEvent Validate(std::function<void(rtl::Variant&, std::string&, bool&)> F) {
  TSink* s = NewSink();
  s->ValidateFn = std::move(F);
  return TcxEditValidateEvent(s, &TSink::Validate);
}
inline TcxEditEditingEvent Editing(std::function<void(bool&)> F) {
  TSink* s = NewSink();
  s->EditingFn = std::move(F);
  return TcxEditEditingEvent(s, &TSink::Editing);
}
inline TcxEditButtonClickEvent ButtonClick(std::function<void(rtl::Integer)> F) {
  TSink* s = NewSink();
  s->ButtonFn = std::move(F);
  return TcxEditButtonClickEvent(s, &TSink::Button);
}
inline gui::TMouseEvent MouseDown(std::function<void()> F) {
  TSink* s = NewSink();
  s->Fn = std::move(F);
  return gui::TMouseEvent(s, &TSink::Mouse);
}
inline TcxEditAfterKeyDownEvent AfterKey(std::function<void(rtl::Word&)> F) {
  TSink* s = NewSink();
  s->KeyFn = std::move(F);
  return TcxEditAfterKeyDownEvent(s, &TSink::Key);
}

inline int gSetDisplayValueCalls = 0;

// Keeps what the editor posts.
class TRecordingBinding : public TcxEditDataBinding {
  RTL_DECLARE_CLASS(TRecordingBinding, TcxEditDataBinding)
 public:
  using TcxEditDataBinding::TcxEditDataBinding;
  void WriteStoredValue(const rtl::Variant& V) override {
    if (FailWrites) throw rtl::Exception("The data refused the value");
    Posted.push_back(rtl::VarToStr(V));
  }
  std::vector<std::string> Posted;
  bool FailWrites = false;
};

// The editor: its display value is a text that follows the edit value.
class TTestEdit : public TcxCustomEdit {
  RTL_DECLARE_CLASS(TTestEdit, TcxCustomEdit)
 public:
  using TcxCustomEdit::TcxCustomEdit;
  TTestProperties* Properties() const { return static_cast<TTestProperties*>(TcxCustomEdit::Properties()); }
  void SetProperties(TTestProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TTestProperties::StaticPropertiesClass(); }
  void GetDisplayText(std::string& AText) override { AText = Text; }
  void SetDisplayValue(const rtl::Variant& AValue) override {
    ++gSetDisplayValueCalls;
    Text = rtl::VarToStr(AValue);
  }
  void SynchronizeDisplayValue() override { Text = rtl::VarToStr(EditValue()); }
  void ApplyDisplayValue(const rtl::Variant& AValue) override { InternalSetEditValue(AValue); }
  void SelectAll() override { ++SelectAllCalls; }
  TcxEditDataBindingClass GetDataBindingClass() override { return &cxMakeDataBinding<TRecordingBinding>; }
  TRecordingBinding* Binding() const { return static_cast<TRecordingBinding*>(DataBinding()); }
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override {
    Presses.push_back({X, Y});
    TcxCustomEdit::MouseDown(Button, Shift, X, Y);
  }
  std::vector<TPoint> Presses;
  void CopyToClipboard() override { Log += "copy "; }
  void CutToClipboard() override { Log += std::string("cut") + (IsUserEditing() ? "(editing) " : " "); }
  void PasteFromClipboard() override { Log += std::string("paste") + (IsUserEditing() ? "(editing) " : " "); }
  void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) override {
    const rtl::TObjectWatch self(this);
    TcxCustomEdit::DoEditKeyDown(Key, Shift);
    if (self.Alive()) LastKeyAfter = Key;
  }
  void DoEditKeyPress(char& Key) override {
    Typed += Key;
    TcxCustomEdit::DoEditKeyPress(Key);
  }
  // The user types a new text.
  void Type(const std::string& AText) {
    SetUserEditing(true);
    rtl::TFinally done([&] { SetUserEditing(false); });
    SetEditValue(rtl::Variant(AText));
  }
  bool AutoSizeProp() const { return AutoSize(); }
  void SetAutoSizeProp(bool Value) { SetAutoSize(Value); }

  std::string Text, Log, Typed;
  int SelectAllCalls = 0;
  rtl::Word LastKeyAfter = 0xFFFF;
};

// A native edit as the inner control of an editor.
class TInnerTestEdit : public gui::TEdit, public IcxCustomInnerEdit {
  RTL_DECLARE_CLASS(TInnerTestEdit, gui::TEdit)
 public:
  using gui::TEdit::TEdit;
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<IcxCustomInnerEdit>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  gui::TWinControl* GetControl() override { return this; }
  void SafeSetFocus() override {
    if (CanFocus()) SetFocus();
  }
  void SetEditor(TcxCustomEdit* AEditor) override { Editor = AEditor; }
  void SetOnChange(const rtl::TNotifyEvent& Value) override { gui::TEdit::SetOnChange(Value); }
  void SetReadOnly(bool Value) override { gui::TEdit::SetReadOnly(Value); }
  void WndProc(win::TMessage& Message) override {
    inherited::WndProc(Message);
    if (Message.Msg == win::WM_SETFOCUS || Message.Msg == win::WM_KILLFOCUS)
      if (Editor) Editor->FocusChanged();
  }
  TcxCustomEdit* Editor = nullptr;
};

// The family with an inner edit.
class TFramedEdit : public TTestEdit {
  RTL_DECLARE_CLASS(TFramedEdit, TTestEdit)
 public:
  using TTestEdit::TTestEdit;
  bool HasInnerEditClass() override { return true; }
  rtl::TComponent* MakeInnerEdit() override {
    auto* e = rtl::Create<TInnerTestEdit>(this);
    e->SetParent(this);
    return e;
  }
  void InnerEditWindowProc(win::TMessage& Message) override {
    if (Message.Msg == win::WM_CHAR) ++InnerCharsSeen;
    TcxCustomEdit::InnerEditWindowProc(Message);
  }
  TInnerTestEdit* Inner() const { return dynamic_cast<TInnerTestEdit*>(FramedControl()); }
  int InnerCharsSeen = 0;
};

// Its view data asks the hook for the width of a button without one.
class TWidthAskingEdit : public TTestEdit {
  RTL_DECLARE_CLASS(TWidthAskingEdit, TTestEdit)
 public:
  using TTestEdit::TTestEdit;
  std::function<void(rtl::Integer&)> AskHook;
  void InitializeViewData(TcxCustomEditViewData* AViewData) override {
    TTestEdit::InitializeViewData(AViewData);
    AViewData->OnGetDefaultButtonWidth = TcxEditGetDefaultButtonWidthEvent(this, &TWidthAskingEdit::Ask);
  }

 private:
  void Ask(TcxCustomEditViewData*, rtl::Integer, rtl::Integer& AWidth) {
    AWidth = 25;
    if (AskHook) AskHook(AWidth);
  }
};

}  // namespace editctl

RTL_IMPLEMENT_CLASS(editctl::TWidthAskingEdit)
RTL_IMPLEMENT_CLASS(editctl::TSink)
RTL_IMPLEMENT_CLASS(editctl::TRecordingBinding)
RTL_IMPLEMENT_CLASS(editctl::TTestProperties)
RTL_IMPLEMENT_CLASS(editctl::TTestViewData)
RTL_IMPLEMENT_CLASS(editctl::TTestEdit)
RTL_IMPLEMENT_CLASS(editctl::TInnerTestEdit)
RTL_IMPLEMENT_CLASS(editctl::TFramedEdit)
namespace editctl {
CX_IMPLEMENT_EDIT_PROPERTIES(TTestProperties, TcxEditStyle, TTestViewData)
}

namespace {

using namespace editors;
using editctl::TTestEdit;
using editctl::Notify;
using editctl::Validate;
using editctl::Editing;
using editctl::ButtonClick;
using editctl::AfterKey;
using editctl::MouseDown;

// A repository item of the family.
class TTestItem : public TcxEditRepositoryItem {
  RTL_DECLARE_CLASS(TTestItem, TcxEditRepositoryItem)
 public:
  using TcxEditRepositoryItem::TcxEditRepositoryItem;
  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return editctl::TTestProperties::StaticPropertiesClass();
  }
};

// An item that settles which properties it speaks for only after it was
// made: its properties stay those it was made with.
class TLateItem : public TcxEditRepositoryItem {
  RTL_DECLARE_CLASS(TLateItem, TcxEditRepositoryItem)
 public:
  using TcxEditRepositoryItem::TcxEditRepositoryItem;
  bool Settled = false;
  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return Settled ? editctl::TTestProperties::StaticPropertiesClass() : inherited::GetPropertiesClass();
  }
};

constexpr rtl::TPropInfo kTestEditProps[] = {
    rtl::Prop<&TTestEdit::AutoSizeProp, &TTestEdit::SetAutoSizeProp>("AutoSize", true),
    rtl::Prop<&TTestEdit::Left, &TTestEdit::SetLeft>("Left"),
    rtl::Prop<&TTestEdit::Top, &TTestEdit::SetTop>("Top"),
};

class EditControlTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    static bool registered = false;
    if (!registered) {
      registered = true;
      rtl::RegisterProperties(TTestEdit::StaticClass(), kTestEditProps);
      rtl::RegisterClasses({&TTestEdit::StaticClass()});
    }
    editctl::gSetDisplayValueCalls = 0;
    Form = NewForm("EditForm", {100, 100, 400, 300});
    Form->Show();
    Edit = NewEdit("Edit1", {10, 10, 120, 21});
    Other = NewEdit("Edit2", {10, 50, 120, 21});
    Settle();
  }
  void TearDown() override {
    Form->Free();
    for (editctl::TSink* sink : editctl::gSinks) sink->Free();
    editctl::gSinks.clear();
    FoundationTest::TearDown();
  }
  TTestEdit* NewEdit(const char* Name, TRect Bounds, gui::TWinControl* Parent = nullptr, bool InPlace = false) {
    auto* e = rtl::Create<TTestEdit>(Form, InPlace);
    e->SetName(Name);
    e->SetAutoSize(false);
    e->SetBounds(Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);  // left, top, width, height
    e->SetParent(Parent ? Parent : Form);
    return e;
  }
  uint64_t Bells() const { return Display->BellCount(); }
  // A key pressed on the focused window, as the user types it.
  void Key(rtl::Word VK, gui::TShiftState Shift = {}) {
    if (Shift.Contains(gui::ssCtrl)) Display->InjectKeyDown(win::VK_CONTROL);
    if (Shift.Contains(gui::ssShift)) Display->InjectKeyDown(win::VK_SHIFT);
    Display->InjectKey(uint8_t(VK));
    if (Shift.Contains(gui::ssShift)) Display->InjectKeyUp(win::VK_SHIFT);
    if (Shift.Contains(gui::ssCtrl)) Display->InjectKeyUp(win::VK_CONTROL);
    Settle();
  }

  gui::TForm* Form = nullptr;
  TTestEdit* Edit = nullptr;
  TTestEdit* Other = nullptr;
};

// ------------------------------------------------------------------ value

TEST_F(EditControlTest, ValueAndModifiedFlags) {
  EXPECT_TRUE(Edit->EditValue().IsNull());
  Edit->SetEditValueProp(rtl::Variant(std::string("abc")));
  EXPECT_EQ(Edit->Text, "abc");
  EXPECT_FALSE(Edit->EditModified());
  EXPECT_FALSE(Edit->ModifiedAfterEnter());
  Edit->Type("abd");
  EXPECT_TRUE(Edit->EditModified());
  EXPECT_TRUE(Edit->ModifiedAfterEnter());
  EXPECT_FALSE(Edit->Validated());
  Edit->SetModified(false);
  EXPECT_FALSE(Edit->ModifiedAfterEnter());
  // The pushed flags come back.
  Edit->SetModifiedAfterEnter(true);
  Edit->PushModifiedFlags();
  Edit->SetModified(false);
  Edit->PopModifiedFlags();
  EXPECT_TRUE(Edit->EditModified());
  EXPECT_TRUE(Edit->ModifiedAfterEnter());
  // OnEditing refuses the user's change.
  Edit->SetModified(false);
  Edit->OnEditing = Editing([](bool& CanEdit) { CanEdit = false; });
  Edit->Type("zzz");
  EXPECT_EQ(Edit->Text, "abd");
  EXPECT_FALSE(Edit->ModifiedAfterEnter());
}

TEST_F(EditControlTest, EditValueChangedOnlyForADifferentValueWhenTheFamilyCompares) {
  Edit->Properties()->Compares = true;
  int changed = 0, changes = 0;
  Edit->Properties()->OnEditValueChanged = Notify([&] { ++changed; });
  Edit->Properties()->OnChange = Notify([&] { ++changes; });
  Edit->SetEditValueProp(rtl::Variant(std::string("x")));
  Edit->SetEditValueProp(rtl::Variant(std::string("x")));
  Edit->SetEditValueProp(rtl::Variant(rtl::Integer(5)));
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(changes, 2);
}

TEST_F(EditControlTest, ChangeEventsBatchedWhileLocked) {
  int changes = 0, valueChanges = 0;
  Edit->Properties()->OnChange = Notify([&] { ++changes; });
  Edit->Properties()->OnEditValueChanged = Notify([&] { ++valueChanges; });
  Edit->LockChangeEvents(true);
  for (int i = 0; i < 3; ++i) Edit->FireChange();
  EXPECT_EQ(changes, 0);
  Edit->LockChangeEvents(false, true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(valueChanges, 1);  // a change is also a value change here

  Edit->LockChangeEvents(true);
  Edit->FireChange();
  Edit->LockChangeEvents(false, false);
  EXPECT_EQ(changes, 1);
  // The next lock drops what the last one left pending.
  Edit->LockChangeEvents(true);
  Edit->LockChangeEvents(false, true);
  EXPECT_EQ(changes, 1);
  // Nested locks fire at the outermost release only.
  Edit->LockChangeEvents(true);
  Edit->LockChangeEvents(true);
  Edit->FireChange();
  Edit->LockChangeEvents(false, true);
  EXPECT_EQ(changes, 1);
  Edit->LockChangeEvents(false, true);
  EXPECT_EQ(changes, 2);
}

// ------------------------------------------------------------- validation

TEST_F(EditControlTest, FailedValidationRaisesKeepsFocusSelectsAndBeepsOnlyWhenAsked) {
  Edit->Properties()->OnValidate = Validate([](rtl::Variant&, std::string&, bool& Error) { Error = true; });
  for (bool beep : {false, true}) {
    SCOPED_TRACE(beep ? "BeepOnError" : "no beep");
    Edit->Properties()->SetBeepOnError(beep);
    Other->SetFocus();
    Settle();
    Edit->Type("bad");
    const int selects = Edit->SelectAllCalls;
    const uint64_t bells = Bells();
    try {
      Edit->ValidateEdit(true);
      ADD_FAILURE() << "no exception";
    } catch (const EcxEditValidationError& e) {
      EXPECT_STREQ(e.Message.c_str(), "Invalid input value. Use escape key to abandon changes");
    }
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->SelectAllCalls, selects + 1);
    EXPECT_EQ(Bells(), bells + (beep ? 1 : 0));
    EXPECT_FALSE(Edit->Validated());
  }
  // Without raising, the value is simply refused.
  EXPECT_FALSE(Edit->ValidateEdit(false));
  // A good value passes once and stays validated.
  Edit->Properties()->OnValidate = nullptr;
  EXPECT_TRUE(Edit->ValidateEdit(true));
  EXPECT_TRUE(Edit->Validated());
}

TEST_F(EditControlTest, AHandlerThatChangesTheTextHasItShownAfterTheError) {
  Edit->Properties()->OnValidate = Validate([](rtl::Variant& V, std::string& Text, bool& Error) {
    V = rtl::Variant(std::string("fixed"));
    Text = "Not a number";
    Error = true;
  });
  Edit->SetFocus();
  Edit->Type("bad");
  EXPECT_THROW(
      {
        try {
          Edit->ValidateEdit(true);
        } catch (const EcxEditValidationError& e) {
          EXPECT_EQ(e.Message, "Not a number");
          throw;
        }
      },
      EcxEditValidationError);
  EXPECT_EQ(Edit->Text, "fixed");
}

// The editor's own OnValidate may free its repository item: the item's
// handler is then not asked, and the error still stands.
TEST_F(EditControlTest, AnOwnValidateHandlerThatFreesTheRepositoryItemLeavesItAlone) {
  TcxEditRepositoryItem* item = rtl::Create<TTestItem>(Form);
  int itemCalls = 0;
  item->Properties()->OnValidate = Validate([&](rtl::Variant&, std::string&, bool&) { ++itemCalls; });
  Edit->SetRepositoryItem(item);
  Edit->Properties()->OnValidate = Validate([&](rtl::Variant&, std::string&, bool& Error) {
    std::exchange(item, nullptr)->Free();
    Error = true;
  });
  Edit->SetFocus();
  Edit->Type("bad");
  EXPECT_FALSE(Edit->ValidateEdit(false));
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(Edit->RepositoryItem(), nullptr);
  EXPECT_EQ(itemCalls, 0);
}

// A message that the failed validation's message loop handles frees the
// editor: nothing touches it afterwards, and the error still reaches the
// caller.
TEST_F(EditControlTest, AnEditorFreedWhileAFailedValidationRunsMessagesIsLeftAlone) {
  auto* killer = rtl::Create<fwtest::TTestControl>(Form);
  killer->SetParent(Form);
  TTestEdit* victim = Edit;
  killer->Spy = [&](fwtest::TTestControl*, win::TMessage& M) {
    if (M.Msg == win::WM_USER + 7 && victim) {
      victim->Free();
      victim = nullptr;
    }
  };
  const win::HWND killerWnd = killer->Handle();
  Edit->Properties()->OnValidate = Validate([&](rtl::Variant& V, std::string&, bool& Error) {
    V = rtl::Variant(std::string("other"));  // would be shown if the editor lived
    Error = true;
    win::PostMessageA(killerWnd, win::WM_USER + 7, 0, 0);
  });
  Edit->SetFocus();
  Edit->Type("bad");
  Edit = nullptr;
  EXPECT_THROW(victim->ValidateEdit(true), EcxEditValidationError);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(editctl::gSetDisplayValueCalls, 0);
}

// A handler that frees the editor ends the editor's own work: OnMouseDown,
// OnExit, and an edit button's OnEditButtonClick, whose repository item's
// handler then does not fire.
TEST_F(EditControlTest, AnEditorFreedByItsMouseExitOrButtonHandlerIsLeftAlone) {
  TTestEdit* pressed = Other;
  pressed->SetOnMouseDown(MouseDown([&] {
    pressed->Free();
    pressed = nullptr;
  }));
  Other = NewEdit("Edit3", {10, 90, 120, 21});
  Settle();
  const TPoint at = pressed->ClientToScreen({5, 5});
  Display->InjectClick(at.x, at.y);
  Settle();
  EXPECT_EQ(pressed, nullptr);

  TTestEdit* victim = Edit;
  victim->SetFocus();
  victim->SetOnExit(Notify([&] {
    victim->Free();
    victim = nullptr;
  }));
  Edit = nullptr;
  Other->SetFocus();
  Settle();
  EXPECT_EQ(victim, nullptr);
  EXPECT_TRUE(Other->Focused());

  auto* repository = rtl::Create<TcxEditRepository>(Form);
  TcxEditRepositoryItem* item = repository->CreateItem(&TTestItem::StaticClass());
  int itemClicks = 0;
  item->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer) { ++itemClicks; });
  victim = Other;
  Other = nullptr;
  victim->SetRepositoryItem(item);
  victim->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer) {
    victim->Free();
    victim = nullptr;
  });
  victim->DoButtonClick(0);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(itemClicks, 0);
}

// The view data asks for the width of a button without one while it lays
// the buttons out. The handler changes the buttons (the refresh they cause
// runs inside the calculation when it came from the mouse), or frees the
// editor: the view info ends as a fresh calculation of the buttons as they
// became makes it, and a freed editor is left alone.
TEST_F(EditControlTest, ButtonsChangedOrTheEditorFreedWhileButtonWidthsAreAsked) {
  auto* edit = rtl::Create<editctl::TWidthAskingEdit>(Form);
  edit->SetName("Asking");
  edit->SetAutoSize(false);
  edit->SetBounds(10, 90, 150, 21);
  edit->SetParent(Form);
  TcxEditButtons* buttons = edit->Properties()->Buttons();
  auto matchesAFreshCalculation = [&](const char* AWhat) {
    ASSERT_EQ(edit->ViewInfo()->ButtonCount(), buttons->VisibleCount()) << AWhat;
    std::vector<TRect> bounds;
    for (TcxEditButtonViewInfo* b : edit->ViewInfo()->ButtonsInfo) bounds.push_back(b->Bounds);
    edit->CalculateEditViewInfo({-1, -1}, 0, {}, false);
    for (size_t i = 0; i < bounds.size(); ++i) EXPECT_EQ(edit->ViewInfo()->ButtonsInfo[i]->Bounds, bounds[i]) << AWhat;
  };
  const struct {
    const char* Name;
    std::vector<bool> Visible;
    std::function<void()> Change;
  } kChanges[] = {
      {"a hidden one shown", {false, true}, [&] { buttons->Items(0)->SetVisible(true); }},
      {"the last one deleted", {true, true, true}, [&] { buttons->Items(2)->Free(); }},
      {"all deleted", {true, true}, [&] { buttons->Clear(); }},
  };
  for (const auto& c : kChanges) {
    for (bool fromTheMouse : {false, true}) {
      edit->AskHook = nullptr;
      buttons->Clear();
      for (bool visible : c.Visible) buttons->Add()->SetVisible(visible);
      bool changed = false;
      edit->AskHook = [&](rtl::Integer&) {
        if (!std::exchange(changed, true)) c.Change();
      };
      if (fromTheMouse)
        edit->RefreshViewState({5, 5}, 0, {}, true);
      else
        edit->Properties()->SetReadOnly(!edit->Properties()->ReadOnly());
      EXPECT_TRUE(changed) << c.Name;
      matchesAFreshCalculation(c.Name);
    }
  }

  // Freed by the handler while refreshing after a change of its
  // properties, and while sizing itself.
  for (bool sizing : {false, true}) {
    if (!edit) {
      edit = rtl::Create<editctl::TWidthAskingEdit>(Form);
      edit->SetAutoSize(false);
      edit->SetBounds(10, 90, 150, 21);
      edit->SetParent(Form);
    }
    editctl::TWidthAskingEdit* victim = std::exchange(edit, nullptr);
    victim->AskHook = nullptr;
    victim->Properties()->Buttons()->Clear();
    victim->Properties()->Buttons()->Add();
    victim->AskHook = [&](rtl::Integer&) {
      if (victim) std::exchange(victim, nullptr)->Free();
    };
    if (sizing)
      victim->SetAutoSize(true);
    else
      victim->Properties()->SetReadOnly(!victim->Properties()->ReadOnly());
    EXPECT_EQ(victim, nullptr) << sizing;
    Settle();
  }
  Other->SetFocus();
  Other->Type("still here");
  EXPECT_EQ(Other->Text, "still here");
}

// A glyph button's glyph, or the button, goes while the properties hold
// their change back: the editor painted meanwhile draws no freed glyph.
TEST_F(EditControlTest, AGlyphGoneWhileChangesAreHeldBackIsNotDrawn) {
  for (bool deleteButton : {false, true}) {
    TTestEdit* edit = NewEdit("Glyphs", {10, 90, 150, 21});
    TcxEditButton* button = edit->Properties()->Buttons()->Add();
    button->SetKind(bkGlyph);
    button->Glyph()->SetSize(8, 8);
    button->Glyph()->Canvas()->FillRect({0, 0, 8, 8});
    Settle();
    ASSERT_EQ(edit->ViewInfo()->ButtonCount(), 1);
    edit->Properties()->BeginUpdate();
    if (deleteButton)
      button->Free();
    else
      button->SetGlyph(nullptr);
    edit->Invalidate();
    Settle();  // painted with the layout of before
    edit->Properties()->EndUpdate();
    Settle();
    EXPECT_EQ(edit->ViewInfo()->ButtonCount(), deleteButton ? 0 : 1);
    edit->Free();
  }
}

// The view info's custom-draw handlers of a button change the buttons
// (which lays the view info out again) or free the editor while it paints.
TEST_F(EditControlTest, ButtonsChangedOrTheEditorFreedWhileAButtonIsPainted) {
  for (int action = 0; action < 4; ++action) {
    TTestEdit* edit = NewEdit("Painted", {10, 90, 150, 21});
    for (int i = 0; i < 3; ++i) edit->Properties()->Buttons()->Add()->SetKind(i == 1 ? bkGlyph : bkEllipsis);
    gui::TBitmap* glyph = edit->Properties()->Buttons()->Items(1)->Glyph();
    glyph->SetSize(8, 8);
    glyph->Canvas()->FillRect({0, 0, 8, 8});
    Settle();
    bool done = false;
    editctl::TSink* sink = editctl::NewSink();
    sink->Fn = [&] {
      if (std::exchange(done, true)) return;
      if (action % 2 == 0)
        edit->Properties()->Buttons()->Clear();
      else
        std::exchange(edit, nullptr)->Free();
    };
    if (action < 2)
      edit->ViewInfo()->OnCustomDrawButton = TcxEditDrawButtonEvent(sink, &editctl::TSink::DrawButton);
    else
      edit->ViewInfo()->OnCustomDrawButtonBackground =
          TcxEditDrawButtonBackgroundEvent(sink, &editctl::TSink::DrawButtonBackground);
    edit->Invalidate();
    Settle();
    EXPECT_TRUE(done) << action;
    if (edit) {
      EXPECT_EQ(edit->ViewInfo()->ButtonCount(), 0) << action;
      edit->Free();
    }
    Settle();
  }
}

// ------------------------------------------------------------- repository

// Editors sharing a repository item hear of its changes last first; one
// whose refresh frees another editor, or the item, leaves the others to
// hear once each, and nobody hears from a freed item.
TEST_F(EditControlTest, AnEditorFreeingAnotherOrTheItemWhileTheItemTellsItsEditors) {
  for (bool freeItem : {false, true}) {
    auto* item = rtl::Create<TTestItem>(Form);
    item->Properties()->Buttons()->Add();
    std::vector<editctl::TWidthAskingEdit*> edits;
    std::vector<int> asked(4, 0);
    for (int i = 0; i < 4; ++i) {
      auto* e = rtl::Create<editctl::TWidthAskingEdit>(Form);
      e->SetAutoSize(false);
      e->SetBounds(10, 90 + 25 * i, 120, 21);
      e->SetParent(Form);
      e->SetRepositoryItem(item);
      edits.push_back(e);
    }
    Settle();
    bool done = false;
    for (int i = 0; i < 4; ++i)
      edits[size_t(i)]->AskHook = [&, i](rtl::Integer&) {
        ++asked[size_t(i)];
        if (i != 3 || std::exchange(done, true)) return;
        if (freeItem)
          std::exchange(item, nullptr)->Free();
        else
          std::exchange(edits[1], nullptr)->Free();  // one not told yet
      };
    item->Properties()->SetReadOnly(true);
    EXPECT_EQ(asked[3], 1) << freeItem;
    EXPECT_EQ(asked[2], freeItem ? 0 : 1) << freeItem;
    EXPECT_EQ(asked[1], 0) << freeItem;
    EXPECT_EQ(asked[0], freeItem ? 0 : 1) << freeItem;
    for (editctl::TWidthAskingEdit* e : edits)
      if (e) {
        EXPECT_EQ(e->RepositoryItem(), item) << freeItem;
        e->Free();
      }
    if (item) item->Free();
  }
}

// A description holds a repository's items as its children: those the
// root being written owns (the repository's own when it is written alone,
// the form's when the form is).
TEST_F(EditControlTest, ADescriptionHoldsTheRepositorysItemsItsRootOwns) {
  auto* form = NewForm("RepositoryForm");
  rtl::TFinally freed([&] { form->Free(); });
  auto* repository = rtl::Create<TcxEditRepository>(form);
  repository->SetName("Repository");
  repository->CreateItem(&TTestItem::StaticClass())->SetName("Own");
  repository->CreateItemEx(&TTestItem::StaticClass(), form)->SetName("Forms");
  const std::string alone = rtl::ObjectBinaryToText(fwtest::WrittenComponent(repository));
  EXPECT_NE(alone.find("object Own: TTestItem"), std::string::npos) << alone;
  EXPECT_EQ(alone.find("object Forms: TTestItem"), std::string::npos) << alone;
  const std::string whole = rtl::ObjectBinaryToText(fwtest::WrittenComponent(form));
  const size_t at = whole.find("object Repository: TcxEditRepository");
  ASSERT_NE(at, std::string::npos) << whole;
  EXPECT_NE(whole.find("object Forms: TTestItem", at), std::string::npos) << whole;
  EXPECT_EQ(whole.find("object Own: TTestItem"), std::string::npos) << whole;
}

TEST_F(EditControlTest, RepositoryItemsOfTheFamilyOnly) {
  auto* foreign = rtl::Create<TcxEditRepositoryItem>(Form);
  auto* item = rtl::Create<TTestItem>(Form);
  Edit->SetRepositoryItem(item);
  try {
    Edit->SetRepositoryItem(foreign);
    ADD_FAILURE() << "accepted";
  } catch (const EcxEditError& e) {
    EXPECT_EQ(e.Message, "The repository item is not acceptable");
  }
  // What decides is the class of the properties the item holds, not what
  // it answers now.
  auto* late = rtl::Create<TLateItem>(Form);
  late->Settled = true;
  EXPECT_THROW(Edit->SetRepositoryItem(late), EcxEditError);
  EXPECT_EQ(late->ListenerCount(), 0);
  EXPECT_EQ(Edit->RepositoryItem(), item);
  EXPECT_EQ(Edit->ActiveProperties(), item->Properties());
  EXPECT_EQ(item->ListenerCount(), 1);
  // The item's properties speak for the editor: their OnChange fires too.
  int changes = 0;
  static_cast<TcxCustomEditProperties*>(item->Properties())->OnChange = Notify([&] { ++changes; });
  Edit->FireChange();
  EXPECT_EQ(changes, 1);
  // Freeing the item leaves the editor on its own properties.
  item->Free();
  EXPECT_EQ(Edit->RepositoryItem(), nullptr);
  EXPECT_EQ(Edit->ActiveProperties(), Edit->Properties());
}

TEST_F(EditControlTest, ATransparentPropertiesMakeTheEditorTransparentButNotBack) {
  Edit->Properties()->SetTransparent(true);
  EXPECT_TRUE(Edit->Transparent());
  Edit->Properties()->SetTransparent(false);
  EXPECT_TRUE(Edit->Transparent());
}

// A property change repaints the whole editor without an inner control.
TEST_F(EditControlTest, APropertiesChangeInvalidatesTheEditor) {
  win::ValidateRect(Edit->Handle(), nullptr);
  Edit->Properties()->SetButtonsMode(0);  // unchanged: nothing
  Edit->Properties()->Buttons()->Add();
  TRect r;
  ASSERT_TRUE(win::GetUpdateRect(Edit->Handle(), &r, false));
  EXPECT_EQ(r, (TRect{0, 0, 120, 21}));
}

// The calculation that enters a state already draws with that state's
// style: a first hover shows the hot colour without a second refresh; the
// hot area is the editor's hot-tracking bounds.
TEST_F(EditControlTest, TheCalculationEnteringAStateTakesThatStatesStyle) {
  Edit->Style()->SetHotTrack(true);
  Edit->StyleHot()->SetColor(gui::clYellow);
  Edit->CalculateEditViewInfo(TPoint{-5, -5}, 0, {}, false);
  ASSERT_FALSE(Edit->ViewInfo()->ViewState.Contains(cvsHot));
  Edit->CalculateEditViewInfo(TPoint{30, 10}, 0, {}, true);
  ASSERT_TRUE(Edit->ViewInfo()->ViewState.Contains(cvsHot));
  EXPECT_EQ(Edit->ViewInfo()->FillColor, gui::clYellow);

  // The shadow, three pixels at the right and bottom, is not hot.
  Edit->Style()->SetShadow(true);
  Edit->CalculateEditViewInfo(TPoint{118, 10}, 0, {}, true);
  EXPECT_FALSE(Edit->ViewInfo()->ViewState.Contains(cvsHot));
  Edit->CalculateEditViewInfo(TPoint{115, 10}, 0, {}, true);
  EXPECT_TRUE(Edit->ViewInfo()->ViewState.Contains(cvsHot));
}

// -------------------------------------------------------------- auto size

TEST_F(EditControlTest, AutoSizeByAlignment) {
  const struct {
    gui::TAlign Align;
    rtl::Byte ButtonsMode;
    bool KeepsHeight, KeepsWidth;
  } kCases[] = {
      {gui::alNone, 0, false, true},
      {gui::alTop, 2, false, true},
      {gui::alLeft, 2, true, false},
      {gui::alClient, 2, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.Align));
    auto* host = rtl::Create<gui::TPanel>(Form);
    host->SetBoundsRect({0, 0, 200, 150});
    host->SetParent(Form);
    TTestEdit* e = NewEdit("Sized", {5, 5, 150, 60}, host);
    e->Properties()->SetButtonsMode(c.ButtonsMode);
    e->SetAlign(c.Align);
    const rtl::Integer w = e->Width(), h = e->gui::TControl::Height();
    e->SetAutoSize(true);
    const win::SIZE size = e->CalculateEditSize();
    EXPECT_EQ(e->gui::TControl::Height(), c.KeepsHeight ? h : size.cy);
    EXPECT_EQ(e->Width(), c.KeepsWidth ? w : size.cx);
    host->Free();
  }
}

TEST_F(EditControlTest, SizeStreamedAsDefinedPropertiesAndReadBackToTheSameBytes) {
  for (bool autoSize : {false, true}) {
    SCOPED_TRACE(autoSize ? "auto size" : "fixed size");
    Edit->SetAutoSize(autoSize);
    if (!autoSize) Edit->SetBounds(10, 10, 130, 37);
    const std::string bytes = fwtest::WrittenComponent(Edit);
    EXPECT_EQ(bytes.find("Height") != std::string::npos, !autoSize);
    EXPECT_NE(bytes.find("Width"), std::string::npos);
    auto* copy = rtl::Create<TTestEdit>(nullptr);
    rtl::TFinally freed([&] { copy->Free(); });
    auto* s = rtl::Create<rtl::TMemoryStream>();
    rtl::TFinally freedStream([&] { s->Free(); });
    s->WriteBuffer(bytes.data(), rtl::Integer(bytes.size()));
    s->SetPosition(0);
    copy->SetParent(Form);
    s->ReadComponent(copy);
    if (!autoSize) {
      EXPECT_EQ(copy->gui::TControl::Height(), 37);
      EXPECT_EQ(copy->Width(), 130);
    }
    EXPECT_EQ(fwtest::WrittenComponent(copy), bytes);
  }
}

// ------------------------------------------------------------------ input

TEST_F(EditControlTest, ClearKeyEmptiesTheValue) {
  Edit->Properties()->SetClearKey(gui::ShortCut(win::VK_DELETE, {}));
  Edit->SetEditValueProp(rtl::Variant(std::string("abc")));
  Edit->SetFocus();
  Settle();
  Key(win::VK_DELETE);
  EXPECT_TRUE(Edit->EditValue().IsNull());
  EXPECT_EQ(Edit->Text, "");
  EXPECT_TRUE(Edit->Validated());
  EXPECT_TRUE(Edit->ModifiedAfterEnter());
  EXPECT_EQ(Edit->LastKeyAfter, 0);
}

// OnEditing, asked whether the user may change the value, frees the
// editor: the change is refused and nothing of the editor is touched.
TEST_F(EditControlTest, AnEditorFreedByOnEditingIsLeftAlone) {
  TTestEdit* victim = Edit;
  Edit = nullptr;
  victim->Properties()->SetClearKey(gui::ShortCut(win::VK_DELETE, {}));
  victim->SetEditValueProp(rtl::Variant(std::string("abc")));
  int changes = 0;
  victim->Properties()->OnChange = Notify([&] { ++changes; });
  victim->OnEditing = Editing([&](bool&) { std::exchange(victim, nullptr)->Free(); });
  victim->SetFocus();
  Settle();
  Key(win::VK_DELETE);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(changes, 0);
  Other->SetFocus();
  Other->Type("x");
  EXPECT_EQ(Other->Text, "x");
}

// Alt with a button's accelerator clicks the button only while it is shown
// and not disabled: not a hidden button, not one of a disabled editor.
TEST_F(EditControlTest, AnAcceleratorClicksOnlyAButtonShownAndEnabled) {
  TcxEditButton* hidden = Edit->Properties()->Buttons()->Add();
  hidden->SetCaption("&Hid");
  hidden->SetVisible(false);
  Edit->Properties()->Buttons()->Add()->SetCaption("&Go");
  std::vector<rtl::Integer> clicked;
  Edit->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer I) { clicked.push_back(I); });
  Settle();
  auto press = [&](char C) { return Form->Perform(win::CM_DIALOGCHAR, win::WPARAM(C), 0x20000000); };
  press('G');
  press('H');
  EXPECT_EQ(clicked, (std::vector<rtl::Integer>{1}));
  clicked.clear();
  Edit->SetEnabled(false);
  Settle();
  press('G');
  EXPECT_TRUE(clicked.empty());
  Edit->SetEnabled(true);
  Settle();
  press('G');
  EXPECT_EQ(clicked, (std::vector<rtl::Integer>{1}));
}

TEST_F(EditControlTest, CtrlEnterClicksTheDefaultButtonAndTypesNothing) {
  Edit->Properties()->Buttons()->Add();
  Edit->Properties()->Buttons()->Add()->SetDefault(true);
  std::vector<rtl::Integer> clicks;
  Edit->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer I) { clicks.push_back(I); });
  Edit->SetFocus();
  Settle();
  Key(win::VK_RETURN, {gui::ssCtrl});
  EXPECT_EQ(clicks, std::vector<rtl::Integer>{1});
  EXPECT_EQ(Edit->Typed, "");
  // A disabled default button is not clicked, as the mouse cannot click it.
  Edit->Properties()->Buttons()->Items(1)->SetEnabled(false);
  Key(win::VK_RETURN, {gui::ssCtrl});
  EXPECT_EQ(clicks.size(), 1u);
  Edit->Properties()->Buttons()->Items(1)->SetEnabled(true);
  // Without a default button Ctrl+Enter is an ordinary key.
  Edit->Properties()->Buttons()->Items(1)->SetDefault(false);
  Key(win::VK_RETURN, {gui::ssCtrl});
  EXPECT_EQ(clicks.size(), 1u);
}

// Dropping the character Ctrl+Enter makes (a line feed, as the system
// translates the key; the hook below posts it) runs the message hooks of
// the thread, which may free the editor or move its default button: the
// click goes to the default button as it is then, and a freed editor is
// left alone.
std::function<void()> gOnCharHooked;
win::LRESULT CharHook(int Code, win::WPARAM W, win::LPARAM L) {
  const auto* m = reinterpret_cast<const win::MSG*>(L);
  if (Code == win::HC_ACTION && W == win::PM_REMOVE && m->message == win::WM_KEYDOWN && m->wParam == win::VK_RETURN)
    win::PostMessageA(m->hwnd, win::WM_CHAR, '\n', m->lParam);
  if (Code == win::HC_ACTION && m->message == win::WM_CHAR && gOnCharHooked) std::exchange(gOnCharHooked, nullptr)();
  return win::CallNextHookEx(nullptr, Code, W, L);
}

TEST_F(EditControlTest, CtrlEnterClicksTheDefaultButtonAsTheMessageHooksLeaveIt) {
  win::HHOOK hook = win::SetWindowsHookEx(win::WH_GETMESSAGE, &CharHook, nullptr, win::GetCurrentThreadId());
  rtl::TFinally unhook([&] {
    win::UnhookWindowsHookEx(hook);
    gOnCharHooked = nullptr;
  });
  TcxEditButtons* buttons = Edit->Properties()->Buttons();
  buttons->Add();
  buttons->Add()->SetDefault(true);
  std::vector<rtl::Integer> clicks;
  Edit->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer I) { clicks.push_back(I); });
  Edit->SetFocus();
  Settle();
  gOnCharHooked = [&] { buttons->Items(0)->SetDefault(true); };
  Key(win::VK_RETURN, {gui::ssCtrl});
  EXPECT_EQ(clicks, std::vector<rtl::Integer>{0});
  clicks.clear();
  gOnCharHooked = [&] { buttons->Items(0)->SetDefault(false); };
  Key(win::VK_RETURN, {gui::ssCtrl});
  EXPECT_TRUE(clicks.empty());

  buttons->Items(1)->SetDefault(true);
  TTestEdit* victim = Edit;
  Edit = nullptr;
  gOnCharHooked = [&] { std::exchange(victim, nullptr)->Free(); };
  Key(win::VK_RETURN, {gui::ssCtrl});
  EXPECT_EQ(victim, nullptr);
  EXPECT_TRUE(clicks.empty());
}

// The editor's own rule, for a family that asks for the Tab key (else the
// form moves the focus before the editor sees the key).
TEST_F(EditControlTest, TabMovesTheFocusUnlessHandledAfterTheKey) {
  Edit->SetWantedKeys(Edit->WantedKeys() + TcxWantedKeys{wkTab});
  Other->SetWantedKeys(Other->WantedKeys() + TcxWantedKeys{wkTab});
  Edit->SetFocus();
  Settle();
  Key(win::VK_TAB);
  EXPECT_TRUE(Other->Focused());
  Key(win::VK_TAB, {gui::ssShift});
  EXPECT_TRUE(Edit->Focused());
  // A host that takes the Tab itself keeps the focus where it is.
  Edit->OnAfterKeyDown = AfterKey([](rtl::Word& K) { K = 0; });
  Key(win::VK_TAB);
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(EditControlTest, EnterValidatesAndPostsOnlyWithValidateOnEnter) {
  Edit->SetFocus();
  Settle();
  Edit->Type("first");
  Key(win::VK_RETURN);
  EXPECT_EQ(Edit->LastKeyAfter, win::VK_RETURN);
  EXPECT_TRUE(Edit->Binding()->Posted.empty());
  Edit->Properties()->SetValidateOnEnter(true);
  int changes = 0;
  Edit->Properties()->OnChange = Notify([&] { ++changes; });
  Key(win::VK_RETURN);
  EXPECT_EQ(Edit->LastKeyAfter, 0);
  EXPECT_TRUE(Edit->Validated());
  EXPECT_EQ(Edit->Binding()->Posted, std::vector<std::string>{"first"});
}

TEST_F(EditControlTest, EscapeRestoresTheValueOnEntryAndSwallowsItsCharacter) {
  Edit->SetEditValueProp(rtl::Variant(std::string("start")));
  Edit->SetFocus();
  Settle();
  Edit->Type("changed");
  Key(win::VK_ESCAPE);
  EXPECT_EQ(rtl::VarToStr(Edit->EditValue()), "start");
  EXPECT_EQ(Edit->Text, "start");
  EXPECT_FALSE(Edit->ModifiedAfterEnter());
  EXPECT_TRUE(Edit->EditModified());
  EXPECT_GE(Edit->SelectAllCalls, 1);
  EXPECT_EQ(Edit->Typed, "");
  // With nothing to undo the Escape character comes through.
  Key(win::VK_ESCAPE);
  EXPECT_EQ(Edit->Typed, "\x1b");
}

TEST_F(EditControlTest, NavigationKeysConsumedAfterOnAfterKeyDown) {
  std::vector<rtl::Word> seen;
  Edit->OnAfterKeyDown = AfterKey([&](rtl::Word& K) { seen.push_back(K); });
  Edit->SetWantedKeys(Edit->WantedKeys() + TcxWantedKeys{wkArrows});
  Edit->SetFocus();
  Settle();
  for (rtl::Word vk = win::VK_PRIOR; vk <= win::VK_DOWN; ++vk) {
    Key(vk);
    EXPECT_EQ(Edit->LastKeyAfter, 0) << vk;
  }
  EXPECT_EQ(seen, (std::vector<rtl::Word>{33, 34, 35, 36, 37, 38, 39, 40}));
  Key(win::VK_F2);
  EXPECT_EQ(Edit->LastKeyAfter, win::VK_F2);
}

TEST_F(EditControlTest, ADoubleClickOnAButtonIsASecondPress) {
  Edit->Properties()->Buttons()->Add()->SetWidth(16);
  std::vector<rtl::Integer> clicks;
  Edit->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer I) { clicks.push_back(I); });
  int doubleClicks = 0;
  Edit->SetOnDblClick(Notify([&] { ++doubleClicks; }));
  Settle();
  ASSERT_EQ(Edit->ViewInfo()->ButtonCount(), 1);
  const TRect b = Edit->ViewInfo()->ButtonsInfo[0]->Bounds;
  const win::POINT p = At(Edit, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectClick(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  Settle();
  EXPECT_EQ(clicks, (std::vector<rtl::Integer>{0, 0}));
  EXPECT_EQ(doubleClicks, 0);
  // Off the buttons it is a double click.
  const win::POINT q = At(Edit, 5, 5);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectClick(q.x, q.y);
  Display->InjectClick(q.x, q.y);
  Settle();
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EditControlTest, ClipboardMessagesAsUserEdits) {
  const struct {
    win::UINT Msg;
    bool ReadOnly;
    const char* Log;
  } kCases[] = {
      {win::WM_COPY, false, "copy "},
      {win::WM_CUT, false, "cut(editing) "},
      {win::WM_PASTE, false, "paste(editing) "},
      {win::WM_COPY, true, "copy "},
      {win::WM_CUT, true, "copy "},
      {win::WM_PASTE, true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.Msg) + (c.ReadOnly ? " read-only" : ""));
    Edit->Properties()->SetReadOnly(c.ReadOnly);
    Edit->Log.clear();
    win::SendMessageA(Edit->Handle(), c.Msg, 0, 0);
    EXPECT_EQ(Edit->Log, c.Log);
    EXPECT_FALSE(Edit->IsUserEditing());
  }
}

TEST_F(EditControlTest, AValueRefusedWithoutAMessageKeepsOnExitFromFiring) {
  int exits = 0;
  Edit->SetOnExit(Notify([&] { ++exits; }));
  Edit->SetFocus();
  Settle();
  Edit->Type("good");
  Other->SetFocus();
  Settle();
  EXPECT_EQ(exits, 1);
  Edit->Properties()->OnValidate = Validate([](rtl::Variant&, std::string& Text, bool& Error) {
    Text.clear();
    Error = true;
  });
  Edit->SetFocus();
  Settle();
  Edit->Type("bad");
  Other->SetFocus();
  Settle();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(Edit->Focused());
}

// A host shows a hidden in-place editor over a cell and hands it the key
// or the press that started the editing.
TEST_F(EditControlTest, InPlaceActivationByKeyAndMouse) {
  auto* host = rtl::Create<fwtest::TTestControl>(Form);
  host->SetBounds(150, 10, 120, 100);
  host->SetParent(Form);
  TTestEdit* cell = NewEdit("Cell", {20, 30, 80, 20}, host, true);
  cell->SetVisible(false);
  Settle();
  EXPECT_FALSE(cell->AutoSize());
  EXPECT_TRUE(cell->WantedKeys().Contains(wkTab));

  TcxCustomEditData* data = nullptr;
  cell->Type("old");
  cell->ActivateByKey('x', data);
  EXPECT_TRUE(cell->Visible());
  EXPECT_TRUE(cell->Focused());
  EXPECT_EQ(cell->Typed, "x");
  EXPECT_EQ(cell->SelectAllCalls, 1);  // AutoSelect
  EXPECT_FALSE(cell->EditModified());

  cell->SetVisible(false);
  Other->SetFocus();
  Settle();
  cell->ActivateByMouse({gui::ssLeft}, 25, 35, data);  // the host's coordinates
  EXPECT_TRUE(cell->Focused());
  ASSERT_FALSE(cell->Presses.empty());
  EXPECT_EQ(cell->Presses.back(), (TPoint{5, 5}));
  EXPECT_TRUE(cell->DblClickTimer()->Enabled());
  // A second press within the double-click time is the double click.
  int doubleClicks = 0;
  cell->SetOnDblClick(Notify([&] { ++doubleClicks; }));
  const win::POINT p = At(cell, 5, 5);
  Display->InjectMouseUp(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  Settle();
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_FALSE(cell->DblClickTimer()->Enabled());
}

// The activation data the editor made is the host's: once the host frees
// it, the editor no longer holds it.
class TDataEdit : public TTestEdit {
  RTL_DECLARE_CLASS(TDataEdit, TTestEdit)
 public:
  using TTestEdit::TTestEdit;
  TcxCustomEditDataClass GetEditDataClass() override {
    return [](TcxCustomEdit* E) -> TcxCustomEditData* { return rtl::Create<TcxCustomEditData>(E); };
  }
};
RTL_IMPLEMENT_CLASS(TDataEdit)

TEST_F(EditControlTest, ActivationDataFreedByTheHostIsForgotten) {
  auto* cell = rtl::Create<TDataEdit>(Form, true);
  cell->SetBounds(10, 90, 80, 20);
  cell->SetParent(Form);
  TcxCustomEditData* data = nullptr;
  cell->ActivateByKey('x', data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(cell->CurrentEditData(), data);
  data->Free();
  EXPECT_EQ(cell->CurrentEditData(), nullptr);
  // And data whose editor went forgets the editor.
  data = nullptr;
  cell->ActivateByKey('y', data);
  cell->Free();
  EXPECT_EQ(data->Edit(), nullptr);
  data->Free();
}

// An editor whose end raises (a look and feel that depends on the editor's
// own raises as it is handed to the root) still ends whole: the activation
// data the host keeps hears of it, and its freeing later touches no freed
// editor.
TEST_F(EditControlTest, ActivationDataOfAnEditorWhoseEndRaisesForgetsTheEditor) {
  struct TRaise : rtl::TObject {
    void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) { throw rtl::Exception("raised by a dependent"); }
  } raise;
  auto* cell = rtl::Create<TDataEdit>(Form, true);
  cell->SetBounds(10, 90, 80, 20);
  cell->SetParent(Form);
  cell->LookAndFeel()->SetKind(lfStandard);
  auto dependent = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  dependent->SetMaster(cell->LookAndFeel());
  dependent->OnChanged = TcxLookAndFeelChangedEvent(&raise, &TRaise::Changed);
  TcxCustomEditData* data = nullptr;
  cell->ActivateByKey('x', data);
  ASSERT_NE(data, nullptr);
  const rtl::Integer owned = Form->ComponentCount();
  EXPECT_THROW(cell->Free(), rtl::Exception);
  EXPECT_EQ(Form->ComponentCount(), owned - 1);
  EXPECT_EQ(data->Edit(), nullptr);
  data->Free();
}

TEST_F(EditControlTest, BackgroundPaintingStyles) {
  auto* host = rtl::Create<fwtest::TTestControl>(Form);
  host->SetBounds(150, 10, 120, 100);
  host->SetParent(Form);
  TTestEdit* cell = NewEdit("Cell", {20, 30, 80, 20}, host, true);
  Settle();
  const auto styleOf = [](TTestEdit* E) {
    E->RefreshAtCursor();
    return E->ViewInfo()->GetBackgroundPaintingStyle();
  };
  EXPECT_EQ(styleOf(Edit), 1);  // the edit frame
  EXPECT_FALSE(Edit->ViewInfo()->IsBackgroundTransparent());
  Edit->SetTransparent(true);
  EXPECT_EQ(styleOf(Edit), 4);  // the parent painted behind it
  EXPECT_TRUE(Edit->ViewInfo()->IsBackgroundTransparent());
  EXPECT_EQ(styleOf(cell), 3);  // in place: a fill
  cell->SetTransparent(true);   // not for an editor in place
  EXPECT_EQ(styleOf(cell), 3);
  cell->ViewInfo()->Transparent = true;
  EXPECT_EQ(cell->ViewInfo()->GetBackgroundPaintingStyle(), 2);
  cell->ViewInfo()->OnCustomDraw = TcxEditDrawEvent(editctl::NewSink(), &editctl::TSink::Draw);
  EXPECT_EQ(cell->ViewInfo()->GetBackgroundPaintingStyle(), 0);
}

// The inner control is bound to the editor, placed in its client area,
// read-only with it, and its changes are the user's.
TEST_F(EditControlTest, AnInnerEditWorksForTheEditor) {
  auto* framed = rtl::Create<editctl::TFramedEdit>(Form);
  framed->SetName("Framed");
  framed->SetAutoSize(false);
  framed->SetBounds(10, 90, 150, 24);
  framed->SetParent(Form);
  Settle();
  editctl::TInnerTestEdit* inner = framed->Inner();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(framed->InnerEdit(), static_cast<IcxCustomInnerEdit*>(inner));
  EXPECT_EQ(inner->Editor, framed);
  EXPECT_FALSE(inner->ParentShowHint());
  framed->RefreshAtCursor();
  EXPECT_EQ(inner->BoundsRect(), framed->ViewInfo()->ClientArea);

  int changes = 0;
  framed->Properties()->OnChange = Notify([&] { ++changes; });
  framed->SetFocus();
  Settle();
  EXPECT_TRUE(inner->Focused());
  inner->SetText("typed");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(framed->ModifiedAfterEnter());

  framed->Properties()->SetReadOnly(true);
  EXPECT_TRUE(inner->ReadOnly());
  EXPECT_FALSE(framed->ModifiedAfterEnter());  // nothing to keep in a read-only editor
  framed->Properties()->SetReadOnly(false);
  EXPECT_FALSE(inner->ReadOnly());

  // Activated by a key, the editor sees the inner control's messages while
  // the key goes in, and only then.
  Other->SetFocus();
  Settle();
  TcxCustomEditData* data = nullptr;
  framed->ActivateByKey('q', data);
  EXPECT_EQ(framed->InnerCharsSeen, 1);
  win::SendMessageA(inner->Handle(), win::WM_CHAR, 'r', 0);
  EXPECT_EQ(framed->InnerCharsSeen, 1);
}

// The size asked for: the frame around the family's content (one line of
// 40 x 13 here), taller for a taller glyph button, a width too narrow for
// the frame kept as given, and the editor's constraints last.
TEST_F(EditControlTest, EditSizeFromTheFrameTheContentAndTheConstraints) {
  const auto sizeOf = [&](rtl::Integer Width = -1) {
    TcxCustomEditViewData* data = Edit->CreateViewData();
    rtl::TFinally freed([&] { data->Free(); });
    TcxEditSizeProperties props;
    props.Width = Width;
    win::SIZE size{0, 0};
    data->GetEditSize(GetScreenCanvas(), Edit->EditValue(), props, size, Edit);
    return size;
  };
  const win::SIZE plain = sizeOf();
  EXPECT_EQ(plain.cx, 40 + 4);  // a border extent of 2 on each side
  EXPECT_EQ(plain.cy, 13 + 4);
  EXPECT_EQ(sizeOf(3).cx, 3);

  gui::TBitmap* glyph = Edit->Properties()->Buttons()->Add()->Glyph();
  glyph->SetWidth(8);
  glyph->SetHeight(30);
  Edit->Properties()->Buttons()->Items(0)->SetKind(bkGlyph);
  EXPECT_GT(sizeOf().cy, 30);
  Edit->Properties()->Buttons()->Clear();

  Edit->Constraints()->SetMaxHeight(12);
  EXPECT_EQ(sizeOf().cy, 12);
  Edit->Constraints()->SetMaxHeight(0);
  Edit->Constraints()->SetMinHeight(40);
  Edit->Constraints()->SetMinWidth(90);
  EXPECT_EQ(sizeOf().cy, 40);
  EXPECT_EQ(sizeOf().cx, 90);
}

// A post that fails re-focuses a stand-alone editor and raises; an editor
// in place drops the failure.
TEST_F(EditControlTest, AFailedPostRaisesOnlyForAStandAloneEditor) {
  Edit->Binding()->FailWrites = true;
  Edit->SetFocus();
  Settle();
  Edit->Type("v");
  Other->SetFocus();
  Settle();
  Edit->SetModifiedAfterEnter(true);
  const int selects = Edit->SelectAllCalls;
  EXPECT_THROW(Edit->PostEditValue(false), rtl::Exception);
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelectAllCalls, selects + 1);
  EXPECT_FALSE(Edit->IsPosting());

  TTestEdit* cell = NewEdit("Cell", {10, 120, 80, 20}, nullptr, true);
  int posts = 0;
  cell->OnPostEditValue = Notify([&] {
    ++posts;
    throw rtl::Exception("refused");
  });
  cell->SetModifiedAfterEnter(true);
  EXPECT_NO_THROW(cell->PostEditValue(false));
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(cell->IsPosting());
}

}  // namespace

RTL_IMPLEMENT_CLASS(TTestItem)
RTL_IMPLEMENT_CLASS(TLateItem)

// The mouse moves over an editor, enters it or clicks one of its buttons,
// and the refresh that follows frees the editor: the width handler of the
// view data, or the button's OnEditButtonClick on the release. The
// container's mouse handling stops there.
TEST_F(EditControlTest, AnEditorFreedByTheRefreshAMouseEventRunsIsLeftAlone) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    auto* victim = rtl::Create<editctl::TWidthAskingEdit>(Form);
    victim->SetAutoSize(false);
    victim->SetBounds(10, 90, 150, 21);
    victim->SetParent(Form);
    victim->Properties()->Buttons()->Add()->SetWidth(how == 2 ? 16 : 0);
    Settle();
    ASSERT_EQ(victim->ViewInfo()->ButtonCount(), 1);
    const TRect b = victim->ViewInfo()->ButtonsInfo[0]->Bounds;
    const win::POINT over = At(victim, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    const win::POINT inside = At(victim, 5, 5);
    Display->InjectMouseMove(inside.x - 200, inside.y - 200);
    Settle();
    auto freeIt = [&] {
      if (victim) std::exchange(victim, nullptr)->Free();
    };
    if (how == 2)
      victim->Properties()->OnEditButtonClick = ButtonClick([&](rtl::Integer) { freeIt(); });
    else
      victim->AskHook = [&](rtl::Integer&) { freeIt(); };
    if (how == 0) {  // entering
      Display->InjectMouseMove(inside.x, inside.y);
    } else if (how == 1) {  // moving inside once entered
      victim->AskHook = nullptr;
      Display->InjectMouseMove(inside.x, inside.y);
      Settle();
      victim->AskHook = [&](rtl::Integer&) { freeIt(); };
      Display->InjectMouseMove(inside.x + 1, inside.y);
    } else {
      Display->InjectClick(over.x, over.y);
    }
    Settle();
    EXPECT_EQ(victim, nullptr);
  }
  Other->SetFocus();
  Other->Type("still here");
  EXPECT_EQ(Other->Text, "still here");
}

// A style value changed, the editor enabled or disabled, or its font set:
// the refresh that follows runs the width handler, which frees the editor.
// What the change does after the refresh is left undone.
TEST_F(EditControlTest, AnEditorFreedByTheRefreshAChangeRunsIsLeftAlone) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    auto* victim = rtl::Create<editctl::TWidthAskingEdit>(Form);
    victim->SetAutoSize(false);
    victim->SetBounds(10, 90, 150, 21);
    victim->SetParent(Form);
    victim->Properties()->Buttons()->Add();
    Settle();
    victim->AskHook = [&](rtl::Integer&) {
      if (victim) std::exchange(victim, nullptr)->Free();
    };
    if (how == 0) victim->Style()->SetColor(gui::clYellow);
    if (how == 1) victim->SetEnabled(false);
    if (how == 2) victim->Font()->SetSize(13);
    Settle();
    EXPECT_EQ(victim, nullptr);
  }
}
