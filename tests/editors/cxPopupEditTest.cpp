// The drop-down framework through the popup edit on the headless display:
// the keys that open and close the popup with their reasons, opening on
// the button's press, the popup's size from its control or from the
// properties and the size the user gave it, no hint while open; the popup
// control taken into the popup and given back (a form with its border
// style), a circular control refused, a control whose parent is freed
// while the popup shows given back hidden without a parent, a control freed
// before the posted opening comes never used; a dock drag closes the popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editors/cxDropDownEdit.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace popuptest {

using namespace editors;

// Records the closing reasons.
class TRecorder : public rtl::TObject {
  RTL_DECLARE_CLASS(TRecorder, rtl::TObject)
 public:
  std::vector<rtl::Integer> Reasons;
  std::vector<rtl::Word> Keys;
  void Closed(rtl::TObject*, rtl::Integer AReason) { Reasons.push_back(AReason); }
  void KeyDown(rtl::TObject*, rtl::Word& Key, gui::TShiftState) { Keys.push_back(Key); }
};
RTL_IMPLEMENT_CLASS(popuptest::TRecorder)

// The framework's keys are tried on a popup that leaves the focus in the
// editor; the popup edit's own popup takes it and runs its own loop.
class TKeyProperties : public TcxPopupEditProperties {
  RTL_DECLARE_CLASS(TKeyProperties, TcxPopupEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxPopupEditProperties::TcxPopupEditProperties;
  bool PopupTakesFocus() override { return false; }
};
RTL_IMPLEMENT_CLASS(popuptest::TKeyProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TKeyProperties, TcxEditStyle, TcxCustomDropDownEditViewData, TcxCustomTextEditViewInfo,
                             TcxTextEditPropertiesValues)

class TKeyPopupEdit : public TcxPopupEdit {
  RTL_DECLARE_CLASS(TKeyPopupEdit, TcxPopupEdit)
 public:
  using TcxPopupEdit::TcxPopupEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TKeyProperties::StaticPropertiesClass(); }
};
RTL_IMPLEMENT_CLASS(popuptest::TKeyPopupEdit)

// Runs checks while the popup shows, then closes it.
class TShowChecker : public rtl::TObject {
  RTL_DECLARE_CLASS(TShowChecker, rtl::TObject)
 public:
  std::function<void()> Check;
  TcxCustomDropDownEdit* Edit = nullptr;
  int Shown = 0;
  void Popup(rtl::TObject*) {
    ++Shown;
    if (Check) Check();
    Edit->CloseUp(pcrCancel);
  }
};
RTL_IMPLEMENT_CLASS(popuptest::TShowChecker)

// Records a field's text at its first change and closes the popup then:
// the end of a focus-taking popup's loop from inside it.
class TFieldWatcher : public rtl::TObject {
  RTL_DECLARE_CLASS(TFieldWatcher, rtl::TObject)
 public:
  TcxCustomDropDownEdit* Edit = nullptr;
  gui::TEdit* Field = nullptr;
  std::string FirstText;
  int Changes = 0;
  void Changed(rtl::TObject*) {
    if (Changes++ == 0) FirstText = Field->Text();
    if (Edit->DroppedDown()) Edit->CloseUp(pcrCancel);
  }
  // Shown: a character of its own queued for the field, after whatever the
  // editor queued before; it ends the loop should nothing else reach it.
  void Shown(rtl::TObject*) { win::PostMessageA(Field->Handle(), win::WM_CHAR, win::WPARAM('z'), 0); }
};
RTL_IMPLEMENT_CLASS(popuptest::TFieldWatcher)

class PopupEditTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("PopupForm", {100, 100, 500, 400});
    Edit = rtl::Create<TKeyPopupEdit>(Form);
    Edit->SetName("Edit");
    Edit->SetBoundsRect({10, 10, 210, 31});
    Edit->SetParent(Form);
    Holder = rtl::Create<gui::TPanel>(Form);
    Holder->SetName("Holder");
    Holder->SetBoundsRect({10, 100, 310, 280});
    Holder->SetParent(Form);
    Content = rtl::Create<gui::TPanel>(Form);
    Content->SetName("Content");
    Content->SetBoundsRect({5, 6, 165, 126});
    Content->SetAlign(gui::alNone);
    Content->SetVisible(false);
    Content->SetParent(Holder);
    Recorder = rtl::Create<TRecorder>();
    Edit->Properties()->OnPopupClosed = TcxEditClosePopupEvent(Recorder, &TRecorder::Closed);
    Edit->Properties()->SetPopupControl(Content);
    Form->Show();
    Settle();
    Edit->SetFocus();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    Recorder->Free();
    FoundationTest::TearDown();
  }
  void Key(uint8_t Vk, uint8_t Modifier = 0) {
    if (Modifier) Display->InjectKeyDown(Modifier);
    Display->InjectKey(Vk);
    if (Modifier) Display->InjectKeyUp(Modifier);
    Settle();
  }
  bool Open() { return Edit->DroppedDown(); }
  // A second popup edit beside the first whose popup is Content with a
  // text field in it.
  TcxPopupEdit* EditWithField(const char* Name, gui::TEdit*& Field) {
    auto* edit = rtl::Create<TcxPopupEdit>(Form);
    edit->SetName(Name);
    edit->SetBoundsRect({220, 10, 380, 31});
    edit->SetParent(Form);
    Field = rtl::Create<gui::TEdit>(Form);
    Field->SetName("Field");
    Field->SetBoundsRect({10, 10, 100, 31});
    Field->SetParent(Content);
    edit->Properties()->SetPopupControl(Content);
    return edit;
  }

  gui::TForm* Form = nullptr;
  TKeyPopupEdit* Edit = nullptr;
  gui::TPanel* Holder = nullptr;
  gui::TPanel* Content = nullptr;
  TRecorder* Recorder = nullptr;
};

TEST_F(PopupEditTest, KeysOpenAndCloseWithTheirReasons) {
  Key(win::VK_DOWN);
  EXPECT_FALSE(Open()) << "Down alone goes to the text";
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Content->Parent(), Edit->PopupWindow());
  Key(win::VK_F4);
  EXPECT_FALSE(Open());
  Key(win::VK_DOWN, win::VK_MENU);
  ASSERT_TRUE(Open());
  Edit->SetEditValueProp(rtl::Variant(std::string("kept")));
  Key(win::VK_ESCAPE);
  EXPECT_FALSE(Open());
  EXPECT_EQ(rtl::VarToStr(Edit->EditValue()), "kept");
  Key(win::VK_F4);
  Key(win::VK_RETURN);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrCloseKey, pcrCancel, pcrAccept}));
}

// A program closes the popup: through the control in it, with the reason
// it gives (after the messages), or by the dropped-down state, with none.
TEST_F(PopupEditTest, AProgramClosesThePopupWithItsReason) {
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Edit->ClosePopupWith(Content, pcrAccept);
  Settle();
  EXPECT_FALSE(Open());
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Edit->SetDroppedDown(false);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrAccept, pcrUnknown}));
  // Designed, an editor has no popup to close.
  auto designer = rtl::CreateOwned<rtl::TComponent>(nullptr);
  designer->SetDesigning(true);
  auto* designed = rtl::Create<TcxPopupEdit>(designer.get());
  ASSERT_EQ(designed->PopupWindow(), nullptr);
  designed->ClosePopupWith(nullptr, pcrCancel);
  EXPECT_FALSE(designed->DroppedDown());
}

// Tab leaves an open popup for the next control: with PostPopupValueOnTab
// the popup closes for the Tab first (its reason kept by the editor until
// it opens again); without, it closes as the focus leaves.
TEST_F(PopupEditTest, TabClosesThePopupAndMovesOn) {
  auto* next = rtl::Create<gui::TEdit>(Form);
  next->SetName("Next");
  next->SetBoundsRect({220, 10, 300, 31});
  next->SetParent(Form);
  Settle();
  Edit->Properties()->SetPostPopupValueOnTab(true);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Key(win::VK_TAB);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(next->Focused());
  EXPECT_EQ(Edit->ClosingReason(), pcrTab);
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrTab}));
  Edit->SetFocus();
  Settle();
  Edit->Properties()->SetPostPopupValueOnTab(false);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Edit->ClosingReason(), pcrUnknown);
  Key(win::VK_TAB);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(next->Focused());
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrTab, pcrUnknown}));
}

TEST_F(PopupEditTest, TypingOpensAndTheButtonOpensOnItsPress) {
  Display->InjectText("a");
  Settle();
  EXPECT_TRUE(Open()) << "ImmediateDropDown";
  Key(win::VK_ESCAPE);
  Edit->Properties()->SetImmediateDropDown(false);
  Display->InjectText("b");
  Settle();
  EXPECT_FALSE(Open());
  // The button is at the right end of the editor.
  const win::POINT p = At(Edit, Edit->Width() - 6, Edit->Height() / 2);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectMouseDown(p.x, p.y);
  Settle();
  EXPECT_TRUE(Open()) << "open on the press";
  Display->InjectMouseUp(p.x, p.y);
  Settle();
  EXPECT_TRUE(Open());
  // No hint for the editor, nor for its edit window, while its popup is
  // open.
  win::TMessage hint{win::CM_HINTSHOW, 0, 0, 0};
  Edit->Dispatch(hint);
  EXPECT_NE(hint.Result, 0);
  gui::TWinControl* inner = Edit->InnerTextEdit()->GetControl();
  win::TMessage innerHint{win::CM_HINTSHOW, 0, 0, 0};
  inner->Dispatch(innerHint);
  EXPECT_NE(innerHint.Result, 0);
  Key(win::VK_ESCAPE);
  innerHint.Result = 0;
  inner->Dispatch(innerHint);
  EXPECT_EQ(innerHint.Result, 0);
}

// The popup reads as the editor does, and shows through as its form does.
TEST_F(PopupEditTest, ThePopupTakesTheEditorsBiDiModeAndTheFormsTransparency) {
  Edit->SetBiDiMode(gui::bdRightToLeft);
  EXPECT_EQ(Edit->PopupWindow()->BiDiMode(), gui::bdRightToLeft);
  Form->SetAlphaBlend(true);
  Form->SetAlphaBlendValue(200);
  Form->SetTransparentColor(true);
  Form->SetTransparentColorValue(gui::clFuchsia);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  TcxCustomEditPopupWindow* popup = Edit->PopupWindow();
  EXPECT_TRUE(popup->AlphaBlend());
  EXPECT_EQ(popup->AlphaBlendValue(), 200);
  EXPECT_TRUE(popup->TransparentColor());
  EXPECT_EQ(popup->TransparentColorValue(), gui::clFuchsia);
  Key(win::VK_ESCAPE);
}

TEST_F(PopupEditTest, ThePopupsSize) {
  // PopupAutoSize: the control's own size, never below 100 x 100.
  Key(win::VK_F4);
  TcxCustomEditPopupWindow* popup = Edit->PopupWindow();
  TRect e;
  popup->ViewInfo()->GetClientExtents(e);
  EXPECT_EQ(popup->Width(), 160 + e.left + e.right);
  EXPECT_EQ(popup->Height(), 120 + e.top + e.bottom);
  Key(win::VK_ESCAPE);
  Content->SetBoundsRect({0, 0, 40, 30});
  Key(win::VK_F4);
  EXPECT_EQ(popup->Width(), 100);
  EXPECT_EQ(popup->Height(), 100);
  Key(win::VK_ESCAPE);
  // Without it: PopupWidth x PopupHeight, and the user's size is kept.
  Edit->Properties()->SetPopupAutoSize(false);
  Key(win::VK_F4);
  EXPECT_EQ(popup->Width(), 250);
  EXPECT_EQ(popup->Height(), 200);
  popup->SetBounds(popup->Left(), popup->Top(), 300, 220);
  Edit->PopupSizeChangedByUser();
  Key(win::VK_ESCAPE);
  EXPECT_EQ(Edit->Properties()->PopupWidth(), 300);
  EXPECT_EQ(Edit->Properties()->PopupHeight(), 220);
  Key(win::VK_F4);
  EXPECT_EQ(popup->Width(), 300);
  EXPECT_EQ(popup->Height(), 220);
  Key(win::VK_ESCAPE);
}

// In place, the size the user gives a sizeable popup is kept in the host's
// editing data, not in the properties: the next activation with that data
// opens it at that size, an activation with new data at the properties'.
// The host ending the editing closes an open popup.
TEST_F(PopupEditTest, InPlaceTheUsersPopupSizeIsKeptInTheHostsData) {
  auto* cell = rtl::Create<TKeyPopupEdit>(Form, true);
  cell->SetName("Cell");
  cell->SetBoundsRect({10, 50, 210, 71});
  cell->SetParent(Form);
  cell->Properties()->SetPopupControl(Content);
  cell->Properties()->SetPopupAutoSize(false);
  cell->Properties()->SetPopupSizeable(true);
  cell->Properties()->SetImmediateDropDown(false);
  Settle();
  const auto open = [&](TcxCustomEditData*& AData) {
    cell->Activate(AData);
    Settle();
    cell->SetDroppedDown(true);
    Settle();
    return cell->PopupWindow();
  };
  TcxCustomEditData* data = nullptr;
  TcxCustomEditPopupWindow* popup = open(data);
  ASSERT_TRUE(cell->DroppedDown());
  EXPECT_EQ(popup->Width(), 250);
  popup->SetBounds(popup->Left(), popup->Top(), 300, 220);
  cell->PopupSizeChangedByUser();
  cell->SetDroppedDown(false);
  cell->Deactivate();
  Settle();
  EXPECT_EQ(cell->Properties()->PopupWidth(), 250);
  EXPECT_EQ(cell->Properties()->PopupHeight(), 200);
  popup = open(data);
  EXPECT_EQ(popup->Width(), 300);
  EXPECT_EQ(popup->Height(), 220);
  // While its popup is open the cell keeps control keys from the host's key
  // handler; closed, the host hears them again.
  cell->SetOnKeyDown(gui::TKeyEvent(Recorder, &TRecorder::KeyDown));
  Key(win::VK_BACK);
  EXPECT_TRUE(cell->DroppedDown());
  EXPECT_TRUE(Recorder->Keys.empty());
  cell->SetDroppedDown(false);
  Key(win::VK_BACK);
  EXPECT_EQ(Recorder->Keys, std::vector<rtl::Word>{win::VK_BACK});
  cell->SetDroppedDown(true);
  Settle();
  cell->Deactivate();  // the host ends the editing: the popup closes
  Settle();
  EXPECT_FALSE(cell->DroppedDown());
  EXPECT_FALSE(popup->Visible());
  TcxCustomEditData* fresh = nullptr;
  popup = open(fresh);
  EXPECT_EQ(popup->Width(), 250);
  EXPECT_EQ(popup->Height(), 200);
  cell->SetDroppedDown(false);
  cell->Deactivate();
  fresh->Free();
  data->Free();
}

TEST_F(PopupEditTest, TheControlIsGivenBack) {
  Content->SetAlign(gui::alBottom);
  const TRect bounds = Content->BoundsRect();
  Key(win::VK_F4);
  EXPECT_EQ(Content->Parent(), Edit->PopupWindow());
  EXPECT_EQ(Content->Align(), gui::alClient);
  EXPECT_TRUE(Content->Visible());
  Key(win::VK_ESCAPE);
  EXPECT_EQ(Content->Parent(), Holder);
  EXPECT_EQ(Content->Align(), gui::alBottom);
  EXPECT_EQ(Content->BoundsRect(), bounds);
  EXPECT_FALSE(Content->Visible());

  // A form loses its border while inside and gets it back.
  auto* form = NewForm("Inner", {0, 0, 150, 110});
  form->SetBorderStyle(gui::bsSizeable);
  Edit->Properties()->SetPopupControl(form);
  Key(win::VK_F4);
  EXPECT_EQ(form->BorderStyle(), gui::bsNone);
  Key(win::VK_ESCAPE);
  EXPECT_EQ(form->BorderStyle(), gui::bsSizeable);
  EXPECT_EQ(form->Parent(), nullptr);
  // Freeing the control forgets it: the popup no longer opens.
  form->Free();
  EXPECT_EQ(Edit->Properties()->PopupControl(), nullptr);
  Key(win::VK_F4);
  EXPECT_FALSE(Open());
}

TEST_F(PopupEditTest, ACircularControlIsRefused) {
  for (gui::TControl* circular : {static_cast<gui::TControl*>(Edit), static_cast<gui::TControl*>(Form)}) {
    Edit->Properties()->SetPopupControl(circular);
    try {
      Edit->SetDroppedDown(true);
      FAIL() << "no error";
    } catch (const EcxEditError& error) {
      EXPECT_EQ(std::string(error.what()), "Circular referencing is not allowed");
    }
    Settle();
    EXPECT_FALSE(Open());
  }
}

// Two popup edits, each the other's popup control: each opens inside the
// other's popup, and once both are closed each is home as it was.
TEST_F(PopupEditTest, TwoEditsThatAreEachOthersPopupControlBothGoHome) {
  auto* second = rtl::Create<TKeyPopupEdit>(Form);
  second->SetName("Second");
  second->SetBoundsRect({220, 10, 380, 31});
  second->SetParent(Form);
  Edit->Properties()->SetPopupControl(second);
  second->Properties()->SetPopupControl(Edit);
  Edit->SetDroppedDown(true);
  Settle();
  ASSERT_TRUE(Edit->DroppedDown());
  EXPECT_EQ(second->Parent(), Edit->PopupWindow());
  second->SetDroppedDown(true);
  Settle();
  for (TcxCustomDropDownEdit* e : {static_cast<TcxCustomDropDownEdit*>(second), static_cast<TcxCustomDropDownEdit*>(Edit)})
    if (e->DroppedDown()) e->CloseUp(pcrCancel);
  Settle();
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_FALSE(second->DroppedDown());
  EXPECT_EQ(Edit->Parent(), Form);
  EXPECT_EQ(second->Parent(), Form);
  EXPECT_EQ(Edit->BoundsRect(), (TRect{10, 10, 210, 31}));
  EXPECT_EQ(second->BoundsRect(), (TRect{220, 10, 380, 31}));
  EXPECT_TRUE(Edit->Visible());
  EXPECT_TRUE(second->Visible());
}

TEST_F(PopupEditTest, AParentFreedWhileShownIsNeverUsed) {
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Holder->Free();
  Holder = nullptr;
  Key(win::VK_ESCAPE);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Content->Parent(), nullptr);
  EXPECT_FALSE(Content->Visible());
  Content->Free();
}

// The state given back is the state of the control taken, and to it: a
// control swapped for another while shown goes home on closing, the other
// untouched; a control freed while shown leaves nothing to the next one.
TEST_F(PopupEditTest, EachControlGetsItsOwnStateBack) {
  auto* other = rtl::Create<gui::TPanel>(Form);
  other->SetBoundsRect({1, 2, 91, 72});
  other->SetParent(Form);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Edit->Properties()->SetPopupControl(other);
  Key(win::VK_ESCAPE);
  EXPECT_EQ(Content->Parent(), Holder);
  EXPECT_EQ(Content->BoundsRect(), (TRect{5, 6, 165, 126}));
  EXPECT_FALSE(Content->Visible());
  EXPECT_EQ(other->Parent(), Form);
  EXPECT_EQ(other->BoundsRect(), (TRect{1, 2, 91, 72}));
  EXPECT_TRUE(other->Visible());
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(other->Parent(), Edit->PopupWindow());
  other->Free();
  Key(win::VK_ESCAPE);
  Edit->Properties()->SetPopupControl(Content);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Key(win::VK_ESCAPE);
  EXPECT_EQ(Content->Parent(), Holder);
  EXPECT_EQ(Content->BoundsRect(), (TRect{5, 6, 165, 126}));
  EXPECT_FALSE(Content->Visible());
}

// The opening is posted: a popup control freed before it comes is never
// used, and the popup opens without it.
TEST_F(PopupEditTest, AControlFreedBeforeThePopupOpensIsNeverUsed) {
  Edit->SetDroppedDown(true);
  EXPECT_EQ(Edit->PopupWindow()->FocusedControl(), Content);
  Content->Free();
  Content = nullptr;
  EXPECT_EQ(Edit->PopupWindow()->FocusedControl(), nullptr);
  Settle();
  EXPECT_TRUE(Open());
  EXPECT_EQ(Edit->PopupWindow()->FocusedControl(), nullptr);
  Edit->CloseUp(pcrCancel);
  EXPECT_FALSE(Open());
}

// The posted opening finds the editor disabled meanwhile: its popup is
// finalized, and an OnFinalizePopup that frees the editor, with its popup
// and the control to focus, ends the opening.
TEST_F(PopupEditTest, AnEditorFreedByItsFinalizingWhenThePostedOpeningComesEndsIt) {
  struct TFreer : rtl::TObject {
    TcxCustomDropDownEdit** Edit = nullptr;
    void Free(rtl::TObject*) {
      if (*Edit) std::exchange(*Edit, nullptr)->Free();
    }
  } freer;
  TcxCustomDropDownEdit* edit = Edit;
  freer.Edit = &edit;
  Edit->Properties()->OnFinalizePopup = rtl::TNotifyEvent(&freer, &TFreer::Free);
  Edit->SetDroppedDown(true);
  ASSERT_NE(Edit->PopupWindow()->FocusedControl(), nullptr);
  Edit->SetEnabled(false);
  Edit = nullptr;
  Settle();
  EXPECT_EQ(edit, nullptr);
  EXPECT_EQ(Form->FindComponent("Edit"), nullptr);
}

// The posted opening finds the editor disabled (or hidden) meanwhile: the
// popup stays closed, and the control taken for it is home again at once,
// not left in the hidden popup, where freeing the editor would free it too.
TEST_F(PopupEditTest, AnOpeningThatNeverShowsGivesTheControlBack) {
  Content->SetAlign(gui::alBottom);
  const TRect bounds = Content->BoundsRect();
  const rtl::TObjectWatch content(Content);
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    Edit->SetDroppedDown(true);
    ASSERT_EQ(Content->Parent(), Edit->PopupWindow());
    if (hide)
      Edit->SetVisible(false);
    else
      Edit->SetEnabled(false);
    Settle();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Content->Parent(), Holder);
    EXPECT_EQ(Content->Align(), gui::alBottom);
    EXPECT_EQ(Content->BoundsRect(), bounds);
    EXPECT_FALSE(Content->Visible());
    Edit->SetVisible(true);
    Edit->SetEnabled(true);
    Settle();
  }
  Edit->SetDroppedDown(true);
  Edit->SetEnabled(false);
  Settle();
  Edit->Free();
  Edit = nullptr;
  ASSERT_TRUE(content.Alive());
  EXPECT_EQ(Content->Parent(), Holder);
}

// A dock drag of the editor closes its popup first.
TEST_F(PopupEditTest, ADockDragClosesThePopup) {
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  Recorder->Reasons.clear();
  Edit->SetDragKind(gui::dkDock);
  Edit->BeginDrag(true);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrUnknown}));
  Edit->EndDrag(false);
  EXPECT_FALSE(Edit->Dragging());
}

TEST_F(PopupEditTest, TheFocusTakingPopupHasTheControlFocused) {
  gui::TEdit* field = nullptr;
  auto* edit = EditWithField("Focusing", field);
  auto* checker = rtl::Create<TShowChecker>();
  rtl::TFinally freeChecker([&] { checker->Free(); });
  checker->Edit = edit;
  bool inside = false, focused = false;
  checker->Check = [&] {
    inside = Content->Parent() == edit->PopupWindow();
    focused = edit->PopupWindow()->Focused();
  };
  edit->Properties()->OnPopup = rtl::TNotifyEvent(checker, &TShowChecker::Popup);
  edit->SetFocus();
  Settle();
  Key(win::VK_F4);
  EXPECT_EQ(checker->Shown, 1);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(focused);
  EXPECT_FALSE(edit->DroppedDown());
  EXPECT_EQ(Content->Parent(), Holder);
}

// A character typed into an editor whose popup opens on typing and takes
// the focus goes on to the popup's focused control, once, and not into the
// editor.
TEST_F(PopupEditTest, ACharacterTypedIntoAFocusTakingPopupsEditorReachesItsField) {
  gui::TEdit* field = nullptr;
  auto* edit = EditWithField("Typed", field);
  ASSERT_TRUE(edit->Properties()->ImmediateDropDown());
  auto* watcher = rtl::Create<TFieldWatcher>();
  rtl::TFinally freeWatcher([&] { watcher->Free(); });
  watcher->Edit = edit;
  watcher->Field = field;
  field->SetOnChange(rtl::TNotifyEvent(watcher, &TFieldWatcher::Changed));
  edit->Properties()->OnPopup = rtl::TNotifyEvent(watcher, &TFieldWatcher::Shown);
  edit->SetFocus();
  Settle();
  Display->InjectText("a");
  Settle();
  EXPECT_FALSE(edit->DroppedDown());
  EXPECT_EQ(watcher->FirstText, "a");
  EXPECT_EQ(edit->Text(), "");

  // In place, the key a host activates the editor with goes the same way.
  auto* cell = rtl::Create<TcxPopupEdit>(Form, true);
  cell->SetName("TypedCell");
  cell->SetBoundsRect({220, 50, 380, 71});
  cell->SetParent(Form);
  cell->Properties()->SetPopupControl(Content);
  cell->Properties()->OnPopup = rtl::TNotifyEvent(watcher, &TFieldWatcher::Shown);
  watcher->Edit = cell;
  watcher->Changes = 0;
  watcher->FirstText.clear();
  field->SetText("");
  watcher->Changes = 0;
  Settle();
  TcxCustomEditData* data = nullptr;
  cell->ActivateByKey('b', data);
  Settle();
  EXPECT_FALSE(cell->DroppedDown());
  EXPECT_EQ(watcher->FirstText, "b");
  EXPECT_EQ(cell->Text(), "");
  cell->Deactivate();
  if (data) data->Free();
}

// A form description sets a popup edit up by its published properties.
TEST_F(PopupEditTest, AFormDescriptionSetsItUp) {
  auto* edit = rtl::Create<TcxPopupEdit>(Form);
  edit->SetName("Stored");
  edit->SetParent(Form);
  edit->Properties()->SetPopupAutoSize(false);
  edit->Properties()->SetPopupWidth(300);
  edit->Properties()->SetPopupAlignment(gui::taRightJustify);
  edit->SetText("shown");
  edit->SetTabOrder(0);
  auto* form = NewForm("CopyForm");
  rtl::TFinally freed([&] { form->Free(); });
  auto* copy = rtl::Create<TcxPopupEdit>(form);
  const std::string first = fdtest::ReadInto(edit, copy);
  copy->SetParent(form);
  const std::string text = rtl::ObjectBinaryToText(first);
  for (const char* line : {"object Stored: TcxPopupEdit", "Properties.PopupAutoSize = False",
                           "Properties.PopupWidth = 300", "Properties.PopupAlignment = taRightJustify",
                           "Text = 'shown'"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_FALSE(copy->Properties()->PopupAutoSize());
  EXPECT_EQ(copy->Properties()->PopupWidth(), 300);
  EXPECT_EQ(copy->Properties()->PopupAlignment(), gui::taRightJustify);
  EXPECT_EQ(copy->Text(), "shown");
  EXPECT_EQ(fwtest::WrittenComponent(copy), first);
  EXPECT_NE(rtl::FindClass("TcxPopupEdit"), nullptr);
}

}  // namespace popuptest

namespace popuptest {

// One popup control shared by two popup edits: the second drops down while
// the first's popup holds the control. Whichever popup closes first, once
// both are closed the control is home as it was, and each edit shows it
// again on its next drop-down, as an edit of its own would.
TEST_F(PopupEditTest, AControlSharedByTwoEditsGoesHomeAndShowsAgain) {
  Content->SetAlign(gui::alBottom);
  const TRect bounds = Content->BoundsRect();
  auto* second = rtl::Create<TKeyPopupEdit>(Form);
  second->SetName("Second");
  second->SetBoundsRect({220, 10, 380, 31});
  second->SetParent(Form);
  second->Properties()->SetPopupControl(Content);
  const auto home = [&] {
    EXPECT_EQ(Content->Parent(), Holder);
    EXPECT_EQ(Content->Align(), gui::alBottom);
    EXPECT_EQ(Content->BoundsRect(), bounds);
    EXPECT_FALSE(Content->Visible());
  };
  const auto close = [&](TcxCustomDropDownEdit* E) {
    if (E->DroppedDown()) E->CloseUp(pcrCancel);
    Settle();
  };
  for (const bool firstClosesFirst : {true, false}) {
    SCOPED_TRACE(firstClosesFirst ? "the first closes first" : "the second closes first");
    Edit->SetDroppedDown(true);
    Settle();
    ASSERT_EQ(Content->Parent(), Edit->PopupWindow());
    second->SetDroppedDown(true);
    Settle();
    ASSERT_TRUE(second->DroppedDown());
    EXPECT_EQ(Content->Parent(), second->PopupWindow());
    EXPECT_TRUE(Content->Visible());
    close(firstClosesFirst ? static_cast<TcxCustomDropDownEdit*>(Edit) : second);
    close(firstClosesFirst ? static_cast<TcxCustomDropDownEdit*>(second) : Edit);
    home();
    for (TcxCustomDropDownEdit* edit : {static_cast<TcxCustomDropDownEdit*>(Edit), static_cast<TcxCustomDropDownEdit*>(second)}) {
      edit->SetDroppedDown(true);
      Settle();
      ASSERT_TRUE(edit->DroppedDown());
      EXPECT_EQ(Content->Parent(), edit->PopupWindow());
      EXPECT_TRUE(Content->Visible());
      close(edit);
      home();
    }
  }
}

}  // namespace popuptest
