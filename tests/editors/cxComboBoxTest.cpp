// The combo box on the headless display: its popup of DropDownRows rows
// with a bar, at least as wide as the editor; an empty list never opening;
// the list styles (a fixed list opening on a click in the text, its text
// highlighted); whole-row fitting of a resized popup; the Revertable
// double click; the popup above an editor near the bottom of the screen;
// owner-drawn rows measured and drawn, also in the editor itself; choosing
// by keys and by the mouse; and the combo box read from a form.
#include <gtest/gtest.h>

#include <utility>

#include <cstdlib>
#include <string>
#include <vector>

#include "editors/cxDropDownEdit.h"
#include "editors/cxFilterControlUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/SystemMetrics.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace combotest {

using namespace editors;

// Records the closing reasons and what the owner-draw events were asked.
class TRecorder : public rtl::TObject {
  RTL_DECLARE_CLASS(TRecorder, rtl::TObject)
 public:
  std::vector<rtl::Integer> Reasons;
  std::vector<rtl::Integer> Drawn;
  std::vector<gui::TOwnerDrawState> States;
  int Clicks = 0;
  void Closed(rtl::TObject*, rtl::Integer AReason) { Reasons.push_back(AReason); }
  void Clicked(rtl::TObject*) { ++Clicks; }
  void Measure(gui::TWinControl*, rtl::Integer AIndex, rtl::Integer& AHeight) { AHeight = 10 + AIndex; }
  void Draw(TcxCustomComboBox*, TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& R,
            gui::TOwnerDrawState AState) {
    Drawn.push_back(AIndex);
    States.push_back(AState);
    ACanvas->SetBrushColor(gui::clRed);
    ACanvas->FillArea(R);
  }
};
RTL_IMPLEMENT_CLASS(combotest::TRecorder)

// Keeps what the combo box posts.
class TPostBinding : public TcxEditDataBinding {
  RTL_DECLARE_CLASS(TPostBinding, TcxEditDataBinding)
 public:
  using TcxEditDataBinding::TcxEditDataBinding;
  void WriteStoredValue(const rtl::Variant& V) override { Posted.push_back(rtl::VarToStr(V)); }
  std::vector<std::string> Posted;
};
RTL_IMPLEMENT_CLASS(combotest::TPostBinding)

class TPostCombo : public TcxComboBox {
  RTL_DECLARE_CLASS(TPostCombo, TcxComboBox)
 public:
  using TcxComboBox::TcxComboBox;
  TcxEditDataBindingClass GetDataBindingClass() override { return &cxMakeDataBinding<TPostBinding>; }
  TPostBinding* Binding() { return static_cast<TPostBinding*>(DataBinding()); }
};
RTL_IMPLEMENT_CLASS(combotest::TPostCombo)


class ComboBoxTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("ComboForm", {100, 100, 500, 400});
    Combo = NewCombo("Combo", {10, 10, 170, 31}, 20);
    Recorder = rtl::Create<TRecorder>();
    Combo->Properties()->OnPopupClosed = TcxEditClosePopupEvent(Recorder, &TRecorder::Closed);
    Form->Show();
    Settle();
    Combo->SetFocus();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    Recorder->Free();
    FoundationTest::TearDown();
  }
  TcxComboBox* NewCombo(const char* Name, TRect Bounds, int Count) {
    auto* combo = rtl::Create<TcxComboBox>(Form);
    combo->SetName(Name);
    combo->SetBoundsRect(Bounds);
    combo->SetParent(Form);
    for (int i = 0; i < Count; ++i) combo->Properties()->Items()->Add("Item " + std::to_string(i));
    return combo;
  }
  void Key(uint8_t Vk, uint8_t Modifier = 0) {
    if (Modifier) Display->InjectKeyDown(Modifier);
    Display->InjectKey(Vk);
    if (Modifier) Display->InjectKeyUp(Modifier);
    Settle();
  }
  bool Open() { return Combo->DroppedDown(); }
  TcxComboBoxListBox* List() { return dynamic_cast<TcxComboBoxListBox*>(Combo->LookupData()->List()); }
  rtl::Integer RowHeight() { return List()->GetItemHeight(0); }
  // The editor's frame, which the popup is aligned to, on the screen.
  TRect Frame() {
    const TRect r = Combo->PopupOwnerRect();
    const TPoint topLeft = Form->ClientToScreen({r.left, r.top});
    return {topLeft.x, topLeft.y, topLeft.x + r.right - r.left, topLeft.y + r.bottom - r.top};
  }
  std::string Value() { return rtl::VarToStr(Combo->EditValue()); }

  gui::TForm* Form = nullptr;
  TcxComboBox* Combo = nullptr;
  TRecorder* Recorder = nullptr;
};

TEST_F(ComboBoxTest, TwentyItemsShowEightRowsAndABarAtLeastAsWideAsTheEditor) {
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  TcxCustomEditPopupWindow* popup = Combo->PopupWindow();
  TRect e;
  popup->ViewInfo()->GetClientExtents(e);
  EXPECT_EQ(List()->Height(), 8 * RowHeight());
  EXPECT_EQ(popup->Height(), 8 * RowHeight() + e.top + e.bottom);
  const TRect frame = Frame();
  EXPECT_GE(popup->Width(), frame.right - frame.left);
  EXPECT_GE(frame.right - frame.left, Combo->Width() - 2);
  EXPECT_EQ(List()->Parent(), popup);
  EXPECT_TRUE(List()->VScrollBar() && List()->VScrollBar()->Visible()) << "20 items in 8 rows scroll";
  // Opens below the editor's frame, left-aligned with it.
  EXPECT_EQ(popup->Left(), frame.left);
  EXPECT_EQ(popup->Top(), frame.bottom);
  Key(win::VK_ESCAPE);
  EXPECT_FALSE(Open());

  // Few items: as many rows as items, no bar, and still the editor's width.
  Combo->Properties()->Items()->Clear();
  Combo->Properties()->Items()->Add("a");
  Combo->Properties()->Items()->Add("b");
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(List()->Height(), 2 * RowHeight());
  EXPECT_EQ(popup->Width(), frame.right - frame.left);
  Key(win::VK_ESCAPE);
}

// A combo box freed while its list is about to open closes it up first,
// and OnCloseUp may raise there: the box still ends whole (its popup and
// its list go with it) and the raise goes on to the caller.
TEST_F(ComboBoxTest, AComboBoxFreedAsItsListOpensEndsWholeWhenItsCloseUpRaises) {
  struct TRaise : rtl::TObject {
    void CloseUp(rtl::TObject*) { throw rtl::Exception("raised by OnCloseUp"); }
  } raise;
  Combo->Properties()->OnCloseUp = rtl::TNotifyEvent(&raise, &TRaise::CloseUp);
  Combo->SetDroppedDown(true);  // the opening is posted, not yet shown
  ASSERT_NE(Combo->PopupWindow(), nullptr);
  const rtl::TObjectWatch popup(Combo->PopupWindow()), list(List());
  const rtl::Integer owned = Form->ComponentCount();
  EXPECT_THROW(std::exchange(Combo, nullptr)->Free(), rtl::Exception);
  EXPECT_EQ(Form->ComponentCount(), owned - 1);
  EXPECT_FALSE(popup.Alive());
  EXPECT_FALSE(list.Alive());
  Settle();  // the posted opening finds nothing
}

TEST_F(ComboBoxTest, PropertySettersAndAnEmptyListThatNeverOpens) {
  TcxComboBoxProperties* p = Combo->Properties();
  p->SetDropDownRows(0);
  EXPECT_EQ(p->DropDownRows(), 8) << "0 is ignored";
  p->SetDropDownRows(-3);
  EXPECT_EQ(p->DropDownRows(), 8);
  p->SetDropDownRows(5);
  EXPECT_EQ(p->DropDownRows(), 5);
  EXPECT_EQ(p->GetListPageSize(), 5);
  struct Case {
    TcxEditDropDownListStyle Style;
    rtl::Integer Mode;
    bool OpensOnClick;
  };
  for (const Case& c : {Case{lsEditFixedList, 1, false}, Case{lsEditList, 0, false}, Case{lsFixedList, 2, true}}) {
    p->SetDropDownListStyle(c.Style);
    EXPECT_EQ(p->EditingMode(), c.Mode) << int(c.Style);
    EXPECT_EQ(p->DropsDownOnClick(), c.OpensOnClick) << int(c.Style);
  }
  p->SetDropDownListStyle(lsEditList);

  p->Items()->Clear();
  Key(win::VK_F4);
  EXPECT_FALSE(Open()) << "F4";
  const win::POINT button = At(Combo, Combo->Width() - 6, Combo->Height() / 2);
  Display->InjectClick(button.x, button.y);
  Settle();
  EXPECT_FALSE(Open()) << "the button";
  Display->InjectText("x");
  Settle();
  EXPECT_FALSE(Open()) << "typing";
}

TEST_F(ComboBoxTest, AFixedListOpensOnAClickInTheTextAndHighlightsItWhileFocused) {
  Combo->Properties()->SetDropDownListStyle(lsFixedList);
  Combo->SetFocus();
  Combo->SetItemIndexProp(3);
  Settle();
  EXPECT_EQ(Value(), "Item 3");
  Combo->RefreshAtCursor();
  EXPECT_TRUE(Combo->ViewInfo()->Selected) << "focused, closed: highlighted";
  const win::POINT text = At(Combo, 20, Combo->Height() / 2);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectClick(text.x, text.y);
  Settle();
  ASSERT_TRUE(Open());
  Combo->RefreshAtCursor();
  EXPECT_FALSE(Combo->ViewInfo()->Selected) << "no highlight while open";
  Key(win::VK_ESCAPE);
  // An editable list does not open on a click in the text.
  Combo->Properties()->SetDropDownListStyle(lsEditList);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectClick(text.x, text.y);
  Settle();
  EXPECT_FALSE(Open());
  Combo->RefreshAtCursor();
  EXPECT_FALSE(Combo->ViewInfo()->Selected);
}

TEST_F(ComboBoxTest, ChoosingByKeys) {
  Combo->SetItemIndexProp(2);
  Combo->SetOnClick(rtl::TNotifyEvent(Recorder, &TRecorder::Clicked));
  Key(win::VK_DOWN, win::VK_MENU);
  ASSERT_TRUE(Open());
  EXPECT_EQ(List()->ItemIndex(), 2) << "the list opens at the value";
  Key(win::VK_DOWN);
  Key(win::VK_DOWN);
  EXPECT_EQ(List()->ItemIndex(), 4);
  EXPECT_EQ(Value(), "Item 2") << "nothing is taken before the list closes";
  Key(win::VK_ESCAPE);
  EXPECT_EQ(Value(), "Item 2") << "Escape keeps the value";
  Key(win::VK_F4);
  EXPECT_EQ(List()->ItemIndex(), 2) << "the list went back to the value";
  Key(win::VK_NEXT);
  EXPECT_EQ(List()->ItemIndex(), 9) << "a page of DropDownRows";
  Key(win::VK_RETURN);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Value(), "Item 9");
  EXPECT_EQ(Combo->ItemIndex(), 9);
  EXPECT_EQ(Recorder->Clicks, 1);
  // F4 closing keeps the list's choice too.
  Key(win::VK_F4);
  Key(win::VK_UP);
  Key(win::VK_F4);
  EXPECT_EQ(Value(), "Item 8");
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrCancel, pcrAccept, pcrCloseKey}));
  // Typing opens the list and moves it to the first item the text starts.
  Combo->SetEditValueProp(rtl::Variant(std::string()));
  Display->InjectText("Item 1");
  Settle();
  ASSERT_TRUE(Open());
  EXPECT_EQ(List()->ItemIndex(), 1);
  Display->InjectText("5");
  Settle();
  EXPECT_EQ(List()->ItemIndex(), 15);
  Key(win::VK_RETURN);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Combo->Text(), "Item 15");
  EXPECT_EQ(Combo->ItemIndex(), 15);
}

// A paste that changes the text opens the list at the item the text names;
// one that leaves the text as it was opens nothing.
TEST_F(ComboBoxTest, APasteOpensTheListAtThePastedItem) {
  Combo->SetEditValueProp(rtl::Variant(std::string()));
  Settle();
  win::SetClipboardText("Item 12");
  Combo->PasteFromClipboard();
  Settle();
  ASSERT_TRUE(Open());
  EXPECT_EQ(List()->ItemIndex(), 12);
  EXPECT_EQ(Combo->Text(), "Item 12");
  Key(win::VK_RETURN);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Combo->ItemIndex(), 12);
  Combo->SelectAll();
  Combo->PasteFromClipboard();
  Settle();
  EXPECT_FALSE(Open());
  EXPECT_EQ(Combo->Text(), "Item 12");
}

// The combo box clicks when its item changes, not when the text or the
// frame is clicked.
TEST_F(ComboBoxTest, AClickInTheTextIsNoClickOfTheComboBox) {
  Combo->SetOnClick(rtl::TNotifyEvent(Recorder, &TRecorder::Clicked));
  for (const TPoint p : {TPoint{20, 10}, TPoint{1, 1}}) {
    const TPoint at = Combo->ClientToScreen(p);
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectClick(at.x, at.y);
    Settle();
  }
  EXPECT_EQ(Recorder->Clicks, 0);
  Key(win::VK_F4);
  Key(win::VK_DOWN);
  Key(win::VK_RETURN);
  EXPECT_EQ(Recorder->Clicks, 1);
}

TEST_F(ComboBoxTest, ChoosingByTheMouseAndTheWheel) {
  const win::POINT button = At(Combo, Combo->Width() - 6, Combo->Height() / 2);
  Display->InjectClick(button.x, button.y);
  Settle();
  ASSERT_TRUE(Open());
  // The wheel over the editor scrolls the open list.
  EXPECT_EQ(List()->TopIndex(), 0);
  const win::POINT text = At(Combo, 20, Combo->Height() / 2);
  Display->InjectWheel(text.x, text.y, -120);
  Settle();
  EXPECT_GT(List()->TopIndex(), 0);
  EXPECT_TRUE(Open());
  // Hovering selects, a click takes the item and closes.
  const rtl::Integer top = List()->TopIndex();
  const TRect row = List()->ItemRect(top + 2);
  const win::POINT item = At(List(), 10, (row.top + row.bottom) / 2);
  Display->InjectMouseMove(item.x, item.y);
  Display->InjectMouseMove(item.x + 1, item.y);
  Settle();
  EXPECT_EQ(List()->ItemIndex(), top + 2);
  Display->InjectClick(item.x + 1, item.y);
  Settle();
  EXPECT_FALSE(Open());
  EXPECT_EQ(Value(), "Item " + std::to_string(top + 2));
  EXPECT_EQ(Recorder->Reasons, (std::vector<rtl::Integer>{pcrAccept}));
}

// In place (a grid's cell) with the list closed, the keys leave the items
// alone but the wheel moves through them.
TEST_F(ComboBoxTest, InPlaceTheWheelMovesThroughTheItemsWithTheListClosed) {
  auto* cell = rtl::Create<TcxComboBox>(Form, true);
  cell->SetBoundsRect({10, 60, 170, 81});
  cell->SetParent(Form);
  for (const char* s : {"one", "two", "three"}) cell->Properties()->Items()->Add(s);
  cell->SetItemIndexProp(0);
  cell->SetFocus();
  Settle();
  ASSERT_FALSE(cell->DroppedDown());
  EXPECT_FALSE(cell->LookupKeysEnabled(0));
  EXPECT_TRUE(cell->LookupKeysEnabled(1));
  const win::POINT p = At(cell, 20, cell->Height() / 2);
  Display->InjectWheel(p.x, p.y, -120);
  Settle();
  EXPECT_EQ(rtl::VarToStr(cell->EditValue()), "two");
  EXPECT_FALSE(cell->DroppedDown());
}

// An open list with both bars shows the square between them in the face
// colour, also after the popup was resized.
TEST_F(ComboBoxTest, TheCornerBetweenTheListsBarsIsPainted) {
  Combo->Properties()->Items()->Add("An item far wider than the list that shows it, so it scrolls sideways");
  Combo->Properties()->SetDropDownAutoWidth(false);
  Combo->Properties()->SetDropDownWidth(120);
  Combo->Properties()->SetDropDownSizeable(true);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  TcxCustomEditPopupWindow* popup = Combo->PopupWindow();
  popup->SetBounds(popup->Left(), popup->Top(), popup->Width(), popup->Height() + RowHeight());
  Settle();
  ASSERT_TRUE(List()->HScrollBar() && List()->HScrollBar()->Visible());
  ASSERT_TRUE(List()->VScrollBar() && List()->VScrollBar()->Visible());
  TRect corner;
  List()->ScrollCornerRect(corner);
  ASSERT_LT(corner.left, corner.right);
  const std::vector<uint32_t> screen = Display->ReadScreen();
  win::RECT window{};
  win::GetWindowRect(List()->Handle(), &window);
  const int x = window.left + (corner.left + corner.right) / 2, y = window.top + (corner.top + corner.bottom) / 2;
  const uint32_t v = screen[size_t(y) * size_t(gui::Screen->Width()) + size_t(x)];
  EXPECT_EQ(win::COLORREF((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF)), fdtest::RGBOf(gui::clBtnFace));
  Key(win::VK_ESCAPE);
}

TEST_F(ComboBoxTest, ARevertableDoubleClickMovesToTheNextItemWrapping) {
  Combo->Properties()->Items()->Clear();
  for (const char* s : {"one", "two", "three"}) Combo->Properties()->Items()->Add(s);
  Combo->SetItemIndexProp(1);
  Combo->DblClick();
  EXPECT_EQ(Value(), "two") << "not revertable";
  Combo->Properties()->SetRevertable(true);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    Combo->DblClick();
    Settle();
    seen.push_back(Value());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"three", "one", "two"}));
  EXPECT_FALSE(Open());
}

// With ImmediatePost a choice is posted as it is made: Enter in the list,
// a Revertable double click; Escape posts nothing.
TEST_F(ComboBoxTest, WithImmediatePostAChoiceIsPostedAtOnce) {
  auto* combo = rtl::Create<TPostCombo>(Form);
  combo->SetBoundsRect({10, 100, 170, 121});
  combo->SetParent(Form);
  for (const char* s : {"one", "two", "three"}) combo->Properties()->Items()->Add(s);
  combo->Properties()->SetImmediatePost(true);
  combo->SetFocus();
  Settle();
  Key(win::VK_F4);
  Key(win::VK_DOWN);
  Key(win::VK_RETURN);
  EXPECT_EQ(combo->Binding()->Posted, (std::vector<std::string>{"one"}));
  Key(win::VK_F4);
  Key(win::VK_DOWN);
  Key(win::VK_ESCAPE);
  EXPECT_EQ(combo->Binding()->Posted.size(), 1u) << "Escape keeps the value and posts nothing";
  combo->Properties()->SetRevertable(true);
  combo->DblClick();
  Settle();
  EXPECT_EQ(combo->Binding()->Posted, (std::vector<std::string>{"one", "two"}));
}

TEST_F(ComboBoxTest, GripResizingEndsOnWholeRows) {
  Combo->Properties()->SetDropDownSizeable(true);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  TcxComboBoxLookupData* data = dynamic_cast<TcxComboBoxLookupData*>(Combo->LookupData());
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(Combo->PopupWindow()->HasPanel()) << "the panel with the grip shows with DropDownSizeable";
  const rtl::Integer h = RowHeight();
  ASSERT_EQ(List()->Height(), 8 * h);
  const rtl::Integer w = List()->Width();
  struct Case {
    rtl::Integer Asked, MaxHeight, Expected;
    const char* What;
  };
  for (const Case& c : {Case{8 * h + h / 2, 0, 8 * h, "enlarging snaps down"},
                        Case{10 * h + 1, 0, 10 * h, "enlarging by rows and a bit"},
                        Case{6 * h + 1, 0, 7 * h, "shrinking keeps the row the edge cuts"},
                        Case{12 * h, 0, 12 * h, "an exact fit"},
                        Case{12 * h, 9 * h + 2, 9 * h, "out of room snaps down"},
                        Case{30 * h, 0, 20 * h, "never more than the items"}}) {
    win::SIZE size{w, c.Asked};
    EXPECT_TRUE(data->AllowsListResize(size, c.MaxHeight));
    EXPECT_EQ(size.cy, c.Expected) << c.What;
    EXPECT_GE(size.cx, w);
  }
  // The popup itself: a drag to a height between rows ends on a row.
  TcxCustomEditPopupWindow* popup = Combo->PopupWindow();
  TRect e;
  popup->ViewInfo()->GetClientExtents(e);
  popup->SetBounds(popup->Left(), popup->Top(), popup->Width(), popup->Height() + 2 * h + h / 3);
  Settle();
  EXPECT_EQ(popup->Height() - e.top - e.bottom, 10 * h);
  Key(win::VK_ESCAPE);
}

TEST_F(ComboBoxTest, NearTheBottomOfTheScreenThePopupOpensAbove) {
  Form->SetBounds(100, gui::Screen->Height() - 120, 400, 100);
  Settle();
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  TcxCustomEditPopupWindow* popup = Combo->PopupWindow();
  EXPECT_EQ(popup->Top() + popup->Height(), Frame().top) << "above, touching the editor";
  EXPECT_EQ(List()->Height(), 8 * RowHeight()) << "the room above holds all rows";
  Key(win::VK_ESCAPE);
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAreMeasuredAndDrawn) {
  Combo->Properties()->OnMeasureItem = gui::TMeasureItemEvent(Recorder, &TRecorder::Measure);
  Combo->Properties()->OnDrawItem = TcxEditDrawItemEvent(Recorder, &TRecorder::Draw);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(List()->Style(), gui::lbOwnerDrawVariable);
  // Rows 10, 11, ... 17 pixels high.
  EXPECT_EQ(List()->Height(), 8 * 10 + (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7));
  EXPECT_EQ(List()->ItemRect(3).bottom - List()->ItemRect(3).top, 13);
  Recorder->Drawn.clear();
  List()->Invalidate();
  List()->Update();
  Settle();
  EXPECT_FALSE(Recorder->Drawn.empty());
  for (rtl::Integer index : Recorder->Drawn) EXPECT_LT(index, 8) << "only visible rows";
  Key(win::VK_ESCAPE);

  // A fixed list draws its item in the editor with the event too.
  Combo->Properties()->SetDropDownListStyle(lsFixedList);
  Combo->SetFocus();
  Combo->SetItemIndexProp(5);
  Recorder->Drawn.clear();
  Recorder->States.clear();
  Combo->Invalidate();
  Combo->Update();
  Settle();
  ASSERT_FALSE(Recorder->Drawn.empty());
  EXPECT_EQ(Recorder->Drawn.back(), 5);
  EXPECT_TRUE(Recorder->States.back().Contains(gui::odComboBoxEdit));
  EXPECT_TRUE(Recorder->States.back().Contains(gui::odFocused));
}

// Rows measured as high as int allows: the list's height is summed
// without wrapping (it overflowed) and the list opens within the screen.
TEST_F(ComboBoxTest, RowsMeasuredAsHighAsIntAllowsOpenAListWithinTheScreen) {
  struct TTallest : rtl::TObject {
    void Measure(gui::TWinControl*, rtl::Integer, rtl::Integer& AHeight) { AHeight = INT32_MAX; }
  } tallest;
  Combo->Properties()->OnMeasureItem = gui::TMeasureItemEvent(&tallest, &TTallest::Measure);
  Key(win::VK_F4);
  if (Open()) {
    EXPECT_GT(List()->Height(), 0);
    EXPECT_LE(List()->Height(), gui::Screen->Height());
    Key(win::VK_ESCAPE);
  }
  Combo->Properties()->OnMeasureItem = {};
}

// The mouse over the editor while the list is open, the list closed by a
// key: the drop-down button opens it again at the first click, the mouse
// not moved.
TEST_F(ComboBoxTest, AfterAKeyClosedTheListTheButtonOpensIt) {
  const win::POINT button = Combo->ClientToScreen({Combo->Width() - 6, Combo->Height() / 2});
  for (uint8_t close : {uint8_t(win::VK_ESCAPE), uint8_t(win::VK_F4), uint8_t(win::VK_RETURN)}) {
    Key(win::VK_F4);
    ASSERT_TRUE(Open());
    Display->InjectMouseMove(button.x - 20, button.y);
    Settle();
    Display->InjectMouseMove(button.x, button.y);
    Settle();
    Key(close);
    ASSERT_FALSE(Open()) << int(close);
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseDown(button.x, button.y);
    Settle();
    Display->InjectMouseUp(button.x, button.y);
    Settle();
    EXPECT_TRUE(Open()) << int(close);
    Key(win::VK_ESCAPE);
    Display->InjectMouseMove(button.x, button.y + 200);
    Settle();
  }
  // A press on the button of the open list still only closes it.
  const auto click = [&] {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseMove(button.x, button.y);
    Settle();
    Display->InjectMouseDown(button.x, button.y);
    Settle();
    Display->InjectMouseUp(button.x, button.y);
    Settle();
  };
  click();
  ASSERT_TRUE(Open());
  click();
  EXPECT_FALSE(Open());
}

// Typing into the list styles: a fixed list takes only what starts an
// item (a letter alone moves to the next item it starts), Left, Right and
// Delete change nothing there, and Backspace shortens what is typed; an
// editable fixed list completes what is typed and refuses what no item
// starts.
TEST_F(ComboBoxTest, TypingIntoTheListStyles) {
  auto* combo = NewCombo("Fruit", {10, 60, 170, 81}, 0);
  for (const char* item : {"Apple", "Apricot", "Banana", "Cherry"}) combo->Properties()->Items()->Add(item);
  const auto type = [&](const char* Text) {
    Display->InjectText(Text);
    Settle();
  };
  const auto expect = [&](const char* Text, rtl::Integer Index, const char* What) {
    EXPECT_EQ(combo->Text(), Text) << What;
    EXPECT_EQ(combo->ItemIndex(), Index) << What;
  };
  combo->Properties()->SetDropDownListStyle(lsFixedList);
  combo->SetFocus();
  Settle();
  type("b");
  expect("Banana", 2, "a letter");
  type("x");
  expect("Banana", 2, "no item starts it");
  for (uint8_t key : {uint8_t(win::VK_LEFT), uint8_t(win::VK_RIGHT), uint8_t(win::VK_DELETE)}) {
    Key(key);
    expect("Banana", 2, "a key that edits nothing in a fixed list");
  }
  type("an");
  expect("Banana", 2, "typed on from the completion");
  EXPECT_EQ(combo->SelStart(), 3);
  Key(win::VK_BACK);
  expect("Banana", 2, "backspace shortens what is typed");
  EXPECT_EQ(combo->SelStart(), 2);
  type("c");
  expect("Banana", 2, "the completion held: a letter no item goes on with is refused");
  // Without the completion held such a letter alone finds its item.
  combo->Properties()->SetFixedListSelection(false);
  type("c");
  expect("Cherry", 3, "a letter alone");
  type("a");
  expect("Apple", 0, "a letter alone again");
  type("pr");
  expect("Apricot", 1, "typed on");
  Key(win::VK_BACK);
  expect("Apricot", 1, "backspace is spent");

  combo->Properties()->SetDropDownListStyle(lsEditFixedList);
  combo->SetItemIndexProp(-1);
  Settle();
  expect("", -1, "cleared");
  type("ch");
  expect("Cherry", 3, "completed");
  EXPECT_EQ(combo->SelStart(), 2);
  EXPECT_EQ(combo->SelLength(), 4);
  type("z");
  expect("Cherry", 3, "refused");
}

// A value that is no item of a fixed list shows as its text while the
// editor is unfocused (a date in the date format) and as nothing while it
// is focused, where only items can be shown.
TEST_F(ComboBoxTest, AValueThatIsNoItemOfAFixedList) {
  auto* combo = NewCombo("Fixed", {10, 60, 170, 81}, 3);
  combo->Properties()->SetDropDownListStyle(lsFixedList);
  Settle();
  combo->SetEditValueProp(rtl::Variant(std::string("Zebra")));
  EXPECT_EQ(combo->Text(), "Zebra");
  const rtl::TDateTime date = rtl::EncodeDate(2026, 12, 17);
  combo->SetEditValueProp(rtl::VarFromDateTime(date));
  EXPECT_EQ(combo->Text(), rtl::DateTimeToStr(date));
  combo->SetFocus();
  Settle();
  combo->SetEditValueProp(rtl::Variant(std::string("Zebra")));
  EXPECT_EQ(combo->Text(), "");
  combo->SetEditValueProp(rtl::Variant(std::string("Item 1")));
  EXPECT_EQ(combo->Text(), "Item 1");
}

// Backspace in an editable fixed list: with the completion selected it
// shortens what is typed; with the caret inside a text it selects the
// rest first; emptied, the text and the item go.
TEST_F(ComboBoxTest, BackspaceInAnEditableFixedList) {
  auto* combo = NewCombo("EditFixed", {10, 60, 170, 81}, 0);
  for (const char* item : {"Apple", "Apricot", "Banana"}) combo->Properties()->Items()->Add(item);
  combo->Properties()->SetDropDownListStyle(lsEditFixedList);
  combo->SetFocus();
  Settle();
  Display->InjectText("apr");
  Settle();
  EXPECT_EQ(combo->Text(), "Apricot");
  Key(win::VK_BACK);
  EXPECT_EQ(combo->Text(), "Apple");
  EXPECT_EQ(combo->SelStart(), 2);
  Key(win::VK_BACK);
  Key(win::VK_BACK);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndexProp(2);
  Settle();
  win::SendMessageA(combo->InnerTextEditControl()->Handle(), win::EM_SETSEL, 3, 3);
  Key(win::VK_BACK);
  EXPECT_EQ(combo->Text(), "Banana");
  EXPECT_EQ(combo->SelStart(), 2);
  EXPECT_EQ(combo->SelLength(), 4);
}

// Not sized to its content, the list is as wide as the editor's frame;
// resizable with a height set, it opens at that height in whole rows.
TEST_F(ComboBoxTest, AListNotSizedToItsContentTakesTheFramesWidthOrTheHeightSet) {
  Combo->Properties()->SetDropDownAutoWidth(false);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Combo->PopupWindow()->Width(), Frame().right - Frame().left);
  Key(win::VK_ESCAPE);
  Combo->Properties()->SetDropDownSizeable(true);
  Combo->Properties()->SetPopupHeight(123);
  Key(win::VK_F4);
  ASSERT_TRUE(Open());
  // Whole rows: the nearest to the height set.
  EXPECT_LT(std::abs(Combo->PopupWindow()->Height() - 123), RowHeight());
  EXPECT_EQ(List()->Height() % RowHeight(), 0);
  Key(win::VK_ESCAPE);
}

// A filter row edits a combo box's column in a combo box of its own: an
// editable list of eight rows that opens only when asked, whatever the
// column's editor does.
TEST_F(ComboBoxTest, TheFilterHelperMakesAnEditableListOfEightRows) {
  TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindHelper(Combo->Properties()->PropertiesClass());
  ASSERT_NE(dynamic_cast<const TcxFilterComboBoxHelper*>(helper), nullptr);
  EXPECT_EQ(helper->GetFilterEditClass(), &TcxComboBox::StaticClass());
  Combo->Properties()->SetDropDownListStyle(lsFixedList);
  Combo->Properties()->SetDropDownRows(3);
  Combo->Properties()->SetImmediateDropDown(true);
  Combo->Properties()->SetRevertable(true);
  auto* filter = rtl::Create<TcxComboBox>(Form);
  TcxComboBoxProperties* p = filter->Properties();
  helper->InitializeProperties(p, Combo->Properties(), true);
  EXPECT_EQ(p->DropDownListStyle(), lsEditList);
  EXPECT_EQ(p->DropDownRows(), 8);
  EXPECT_FALSE(p->ImmediateDropDown());
  EXPECT_FALSE(p->Revertable());
  EXPECT_EQ(p->PopupAlignment(), gui::taLeftJustify);
}

TEST_F(ComboBoxTest, AFormDescriptionSetsItUp) {
  Combo->Properties()->SetDropDownListStyle(lsFixedList);
  Combo->Properties()->SetDropDownRows(5);
  Combo->Properties()->SetRevertable(true);
  Combo->SetItemIndexProp(4);
  auto* form = NewForm("CopyForm");
  rtl::TFinally freed([&] { form->Free(); });
  auto* copy = rtl::Create<TcxComboBox>(form);
  const std::string first = fdtest::ReadInto(Combo, copy);
  copy->SetParent(form);
  const std::string text = rtl::ObjectBinaryToText(first);
  for (const char* line : {"object Combo: TcxComboBox", "Properties.DropDownListStyle = lsFixedList",
                           "Properties.DropDownRows = 5", "Properties.Revertable = True", "'Item 19'",
                           "Text = 'Item 4'"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("ItemIndex"), std::string::npos) << "ItemIndex is not stored";
  EXPECT_EQ(copy->Properties()->Items()->Count(), 20);
  EXPECT_EQ(copy->Properties()->DropDownRows(), 5);
  EXPECT_EQ(copy->ItemIndex(), 4);
  EXPECT_EQ(fwtest::WrittenComponent(copy), first);
  EXPECT_NE(rtl::FindClass("TcxComboBox"), nullptr);
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  const rtl::Integer index = registry->IndexOfClass(&TcxComboBoxProperties::StaticClass());
  ASSERT_GE(index, 0);
  EXPECT_EQ(registry->GetDescription(index), "ComboBox");
}

}  // namespace combotest
