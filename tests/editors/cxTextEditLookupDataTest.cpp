// The text editors' lookup data: the prefix search over the lookup items,
// what a failed search does to the current item in each editing mode, the
// moves by keys and wheel, choosing an item (with the editor's flag up
// meanwhile), following the editor's text, and the edit list box a
// drop-down attaches: its selection, hot tracking and lifetime.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "editors/cxFilterSummaryFormats.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace lookuptest {

using namespace editors;

// Text properties whose editing mode a test chooses.
class TModeProperties : public TcxTextEditProperties {
  RTL_DECLARE_CLASS(TModeProperties, TcxTextEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  rtl::Integer Mode = 0;
  rtl::Integer Page = 8;
  rtl::Integer EditingMode() const override { return Mode; }
  // A drop-down's rows, which its user may set as high as int goes.
  rtl::Integer GetListPageSize() override { return Page; }
};
RTL_IMPLEMENT_CLASS(lookuptest::TModeProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TModeProperties, TcxEditStyle, TcxCustomTextEditViewData, TcxCustomTextEditViewInfo,
                             TcxTextEditPropertiesValues)

// An editor with a plain text and the lookup owner's flag, which records
// how it stood whenever an item was chosen.
class TLookupEdit : public TcxCustomEdit, public IcxTextEditLookupOwner {
  RTL_DECLARE_CLASS(TLookupEdit, TcxCustomEdit)
 public:
  using TcxCustomEdit::TcxCustomEdit;
  TModeProperties* Props() const { return static_cast<TModeProperties*>(Properties()); }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TModeProperties::StaticPropertiesClass(); }
  void GetDisplayText(std::string& AText) override { AText = Text; }
  bool LookupTextChanging() override { return Changing; }
  void SetLookupTextChanging(bool Value) override { Changing = Value; }
  std::string Text;
  bool Changing = false;
};
RTL_IMPLEMENT_CLASS(lookuptest::TLookupEdit)

// An edit list box whose rows, once measured, are told to OnMeasureItem,
// as a drop-down's list tells its editor's handler.
class TMeasuredListBox : public TcxCustomEditListBox {
  RTL_DECLARE_CLASS(TMeasuredListBox, TcxCustomEditListBox)
 public:
  using TcxCustomEditListBox::TcxCustomEditListBox;

 protected:
  void MeasureItem(rtl::Integer Index, rtl::Integer& Height) override {
    inherited::MeasureItem(Index, Height);
    if (OnMeasureItem()) OnMeasureItem()(this, Index, Height);
  }
};
RTL_IMPLEMENT_CLASS(lookuptest::TMeasuredListBox)

// Lookup data that show their items in an edit list box.
class TListLookupData : public TcxCustomTextEditLookupData {
  RTL_DECLARE_CLASS(TListLookupData, TcxCustomTextEditLookupData)
 public:
  using TcxCustomTextEditLookupData::TcxCustomTextEditLookupData;
  TcxCustomEditListBoxClass GetListClass() override { return &TMeasuredListBox::StaticClass(); }
};
RTL_IMPLEMENT_CLASS(lookuptest::TListLookupData)

// Counts the chosen items and keeps the editor's flag as it stood then.
class TChoiceLog : public rtl::TObject {
  RTL_DECLARE_CLASS(TChoiceLog, rtl::TObject)
 public:
  TLookupEdit* Edit = nullptr;
  int Count = 0;
  bool FlagUp = false;
  bool Throw = false;
  void Chosen(rtl::TObject*) {
    ++Count;
    FlagUp = Edit->Changing;
    if (Throw) throw std::runtime_error("handler failed");
  }
};
RTL_IMPLEMENT_CLASS(lookuptest::TChoiceLog)

class LookupDataTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Edit = rtl::Create<TLookupEdit>(nullptr);
    SetItems({"Alpha", "Alto", "Beta", "alpine"});
    Lookup = TcxCustomTextEditLookupData::CreateOf(&TcxCustomTextEditLookupData::StaticClass(), Edit);
    Log = rtl::Create<TChoiceLog>();
    Log->Edit = Edit;
    Lookup->SetOnItemChosen(rtl::TNotifyEvent(Log, &TChoiceLog::Chosen));
  }
  void TearDown() override {
    Lookup->Free();
    Edit->Free();
    Log->Free();
    FoundationTest::TearDown();
  }
  void SetItems(std::initializer_list<const char*> Items) {
    rtl::TStrings* items = Edit->Props()->LookupItems();
    items->Clear();
    for (const char* item : Items) items->Add(item);
  }
  void SetItemCount(int N) {
    rtl::TStrings* items = Edit->Props()->LookupItems();
    items->Clear();
    for (int i = 0; i < N; ++i) items->Add("Item" + std::to_string(i));
  }
  TLookupEdit* Edit = nullptr;
  TcxCustomTextEditLookupData* Lookup = nullptr;
  TChoiceLog* Log = nullptr;
};

TEST_F(LookupDataTest, PrefixSearchSpellsTheItemAndNeverWraps) {
  const struct {
    const char* Typed;
    bool FromCurrent;
    bool Found;
    const char* Text;
    const char* Tail;
    int Current;
  } kSteps[] = {
      {"al", false, true, "Al", "pha", 0},       // the first item, spelled as in the list
      {"AL", true, true, "Al", "to", 1},         // after the current item
      {"alp", true, true, "alp", "ine", 3},      // letter case ignored
      {"al", true, false, "al", "", 3},          // from the last item: no wrap-around, the key stays (typing)
      {"Beta", false, true, "Beta", "", 2},      // a whole item leaves no tail
      {"Betamax", false, false, "Betamax", "", -1},
      {"", false, false, "", "", -1},            // an empty text finds nothing
  };
  for (const auto& s : kSteps) {
    std::string text = s.Typed, tail = "x";
    // Mode 2 keeps the current item when typing finds nothing.
    Edit->Props()->Mode = s.Current == 3 && !s.Found ? 2 : 0;
    EXPECT_EQ(Lookup->Locate(text, tail, s.FromCurrent), s.Found) << s.Typed;
    EXPECT_EQ(text, s.Text) << s.Typed;
    EXPECT_EQ(tail, s.Tail) << s.Typed;
    EXPECT_EQ(Lookup->CurrentIndex(), s.Current) << s.Typed;
    EXPECT_EQ(Lookup->CurrentKey().AsInteger(), s.Current) << s.Typed;
  }
  std::string text;
  Lookup->ItemText(rtl::Variant(1), text);
  EXPECT_EQ(text, "Alto");
  Lookup->ItemText(rtl::Variant(9), text);
  EXPECT_EQ(text, "");
  Lookup->ItemText(rtl::Variant(std::string("one")), text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Lookup->IsItemText("BETA"));
  EXPECT_FALSE(Lookup->IsItemText("Bet"));
  EXPECT_FALSE(Lookup->IsEmpty());
  EXPECT_EQ(Lookup->ListControl(), nullptr);
}

TEST_F(LookupDataTest, FailedSearchKeepsTheCurrentItemOnlyWhileTypingInListModes) {
  const struct {
    int Mode;
    const char* Text;
    bool TextChange;
    bool EmptyItem;
    int Current;
  } kCases[] = {
      {0, "zz", false, false, -1}, {0, "", false, false, -1},
      {1, "zz", false, false, 1},  {1, "", false, false, -1},  {1, "", false, true, 1},
      {1, "zz", true, false, -1},  {2, "zz", false, false, 1}, {2, "", false, false, 1},
      {2, "zz", true, false, -1},
  };
  for (const auto& c : kCases) {
    if (c.EmptyItem) SetItems({"Alpha", "Alto", ""});
    else SetItems({"Alpha", "Alto"});
    Edit->Props()->Mode = c.Mode;
    Lookup->ChooseKey(rtl::Variant(1));
    ASSERT_EQ(Lookup->CurrentIndex(), 1);
    std::string text = c.Text, tail;
    EXPECT_FALSE(Lookup->Search(text, tail, c.TextChange, false));
    EXPECT_EQ(Lookup->CurrentIndex(), c.Current) << "mode " << c.Mode << " '" << c.Text << "' change " << c.TextChange;
  }
  // No items at all.
  SetItems({});
  std::string text = "a", tail;
  EXPECT_FALSE(Lookup->Locate(text, tail, false));
  EXPECT_TRUE(Lookup->IsEmpty());
}

TEST_F(LookupDataTest, MovesThroughTheItems) {
  const struct {
    int Count;
    int From;  // -1: no item
    TcxLookupDirection Direction;
    bool Circular;
    int Target;
  } kCases[] = {
      {20, -1, ldPageDown, false, 7},   {5, -1, ldPageDown, false, 4},   {20, 3, ldPageDown, false, 10},
      {20, 19, ldPageDown, false, 19},  {20, 19, ldPageDown, true, 0},   {20, 15, ldPageDown, true, 19},
      {20, 10, ldPageUp, false, 3},     {20, 2, ldPageUp, false, 0},     {20, 0, ldPageUp, true, 19},
      {20, -1, ldPageUp, false, -1},    {20, -1, ldPageUp, true, 19},    {5, 4, ldNext, false, 4},
      {5, 4, ldNext, true, 0},          {5, -1, ldNext, false, 0},       {5, 0, ldPrevious, false, 0},
      {5, 0, ldPrevious, true, 4},      {5, 3, ldPrevious, false, 2},    {5, 2, ldFirst, false, 0},
      {5, 2, ldLast, false, 4},
  };
  for (const auto& c : kCases) {
    SetItemCount(c.Count);
    Lookup->ChooseKey(rtl::Variant(-1));
    Lookup->ChooseKey(rtl::Variant(c.From));
    ASSERT_EQ(Lookup->CurrentIndex(), c.From);
    Lookup->MoveTo(c.Direction, c.Circular);
    EXPECT_EQ(Lookup->CurrentIndex(), c.Target)
        << c.Count << " items, from " << c.From << " direction " << int(c.Direction) << " circular " << c.Circular;
    EXPECT_EQ(Lookup->ItemIndex(), c.Target);
  }
  // Without items nothing moves.
  SetItems({});
  Log->Count = 0;
  Lookup->MoveTo(ldFirst, false);
  EXPECT_EQ(Log->Count, 0);
}

TEST_F(LookupDataTest, ChoosingAnItemTellsTheEditorWithItsFlagUp) {
  Lookup->ChooseKey(rtl::Variant(1));
  EXPECT_EQ(Log->Count, 1);
  EXPECT_TRUE(Log->FlagUp);
  EXPECT_FALSE(Edit->Changing);
  // The same item again: told only when the editor's text differs from it
  // (letter case counts).
  Edit->Text = "Alto";
  Lookup->ChooseKey(rtl::Variant(1));
  EXPECT_EQ(Log->Count, 1);
  Edit->Text = "alto";
  Lookup->ChooseKey(rtl::Variant(1));
  EXPECT_EQ(Log->Count, 2);
  // Out of range: nothing changes and nothing is told.
  Lookup->ChooseKey(rtl::Variant(7));
  EXPECT_EQ(Lookup->CurrentIndex(), 1);
  EXPECT_EQ(Log->Count, 2);
  // The flag comes down even when the handler fails.
  Log->Throw = true;
  EXPECT_THROW(Lookup->ChooseKey(rtl::Variant(2)), std::runtime_error);
  EXPECT_FALSE(Edit->Changing);
}

TEST_F(LookupDataTest, TheCurrentItemFollowsTheEditorsText) {
  Edit->Text = "bet";
  Lookup->EditTextChanged();
  EXPECT_EQ(Lookup->CurrentIndex(), 2) << "a prefix is enough";
  Edit->Props()->SetMatchWholeTextOnChange(true);
  Lookup->EditTextChanged();
  EXPECT_EQ(Lookup->CurrentIndex(), -1) << "only a whole item counts";
  Edit->Text = "ALTO";
  Lookup->EditTextChanged();
  EXPECT_EQ(Lookup->CurrentIndex(), 1);
  // Nothing is searched while the editor takes its text from an item.
  Edit->Text = "Beta";
  Edit->Changing = true;
  Lookup->EditTextChanged();
  EXPECT_EQ(Lookup->CurrentIndex(), 1);
}

// A page as long as int goes (a drop-down's rows set that high) lands on
// the last item; keys past int name no item, as keys past the items do.
TEST_F(LookupDataTest, PagesAndKeysAtTheLimitsOfInt) {
  SetItemCount(5);
  Edit->Props()->Page = INT32_MAX;
  for (const int from : {-1, 0, 1, 3}) {
    Lookup->ChooseKey(rtl::Variant(from));
    Lookup->MoveTo(ldPageDown, false);
    EXPECT_EQ(Lookup->CurrentIndex(), 4) << from;
    Lookup->ChooseKey(rtl::Variant(from));
    Lookup->MoveTo(ldPageUp, false);
    EXPECT_EQ(Lookup->CurrentIndex(), from == -1 ? -1 : 0) << from;
  }
  Lookup->ChooseKey(rtl::Variant(2));
  Log->Count = 0;
  for (const rtl::Variant& key : {rtl::Variant(rtl::Int64(1) << 32 | 1), rtl::Variant(rtl::Int64(INT32_MIN) - 1),
                                  rtl::Variant(rtl::UInt64(UINT64_MAX))}) {
    std::string text = "x";
    EXPECT_NO_THROW(Lookup->ItemText(key, text));
    EXPECT_EQ(text, "");
    EXPECT_NO_THROW(Lookup->ChooseKey(key));
    EXPECT_EQ(Lookup->CurrentIndex(), 2);
  }
  EXPECT_EQ(Log->Count, 0);
}

// Fewer items than the current item's index: every move then goes as it
// goes on lookup data made with the new items and the editor's text.
TEST_F(LookupDataTest, MovesAfterTheItemsShrinkGoAsWithTheNewItems) {
  for (const TcxLookupDirection direction : {ldNext, ldPrevious, ldPageUp, ldPageDown}) {
    SetItems({"one", "two", "three", "four", "five", "six"});
    Lookup->ChooseKey(rtl::Variant(-1));
    Lookup->MoveTo(ldPageDown, false);
    ASSERT_EQ(Lookup->CurrentIndex(), 5);
    Edit->Text = "six";
    // The properties changed: the lookup data hear of the items and of the
    // editor's text, as the text edit tells them.
    SetItems({"one", "two"});
    Lookup->RefreshItems();
    Lookup->EditTextChanged();
    Lookup->MoveTo(direction, false);

    auto* fresh = TcxCustomTextEditLookupData::CreateOf(&TcxCustomTextEditLookupData::StaticClass(), Edit);
    rtl::TFinally freeFresh([&] { fresh->Free(); });
    fresh->EditTextChanged();
    fresh->MoveTo(direction, false);
    EXPECT_EQ(Lookup->CurrentIndex(), fresh->CurrentIndex()) << "direction " << int(direction);
    EXPECT_EQ(Lookup->ItemIndex(), fresh->ItemIndex()) << "direction " << int(direction);
  }
}

// ----------------------------------------------------------- edit list box

class EditListBoxTest : public LookupDataTest {
 protected:
  void SetUp() override {
    LookupDataTest::SetUp();
    Lookup->Free();
    Lookup = TcxCustomTextEditLookupData::CreateOf(&TListLookupData::StaticClass(), Edit);
    Lookup->SetOnItemChosen(rtl::TNotifyEvent(Log, &TChoiceLog::Chosen));
    Form = NewForm("ListHost", {100, 100, 400, 400});
    Form->Show();
    Settle();
  }
  void TearDown() override {
    if (Form) Form->Free();
    LookupDataTest::TearDown();
  }
  TcxCustomEditListBox* Attach() {
    Lookup->AttachList(Form);
    auto* list = static_cast<TcxCustomEditListBox*>(Lookup->ListControl());
    list->SetStyle(gui::lbOwnerDrawFixed);
    list->SetBounds(10, 10, 150, 100);
    Settle();
    return list;
  }
  gui::TForm* Form = nullptr;
};

TEST_F(EditListBoxTest, TheListShowsTheItemsAndTellsItsSelection) {
  Lookup->ChooseKey(rtl::Variant(2));
  Edit->Text = "Beta";
  TcxCustomEditListBox* list = Attach();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Parent(), Form);
  EXPECT_EQ(list->Owner(), Form);
  EXPECT_EQ(list->BorderStyle(), gui::bsNone);
  EXPECT_EQ(list->Items()->Count(), 4);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->Edit(), Edit);
  EXPECT_TRUE(Lookup->IsPointOverList(list->ClientToScreen({5, 5})));
  EXPECT_FALSE(Lookup->IsPointOverList(list->ClientToScreen({-1, 5})));

  // With the list shown the keys move only its selection; the commit
  // makes it the current item.
  Log->Count = 0;
  Lookup->MoveTo(ldNext, false);
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_EQ(Lookup->ItemIndex(), 3);
  EXPECT_EQ(Lookup->CurrentIndex(), 2);
  EXPECT_EQ(Log->Count, 0);
  Lookup->CommitListChoice();
  EXPECT_EQ(Lookup->CurrentIndex(), 3);
  EXPECT_EQ(Log->Count, 2) << "told by the choice and once more for the commit";
  // A selection made in the list reaches the lookup data.
  list->SetItemIndex(0);
  EXPECT_EQ(Lookup->ItemIndex(), 0);
  Lookup->SyncListToCurrent();
  EXPECT_EQ(list->ItemIndex(), 3);

  // The items change: the rows follow.
  SetItems({"One", "Two"});
  Lookup->RefreshItems();
  EXPECT_EQ(list->Items()->Count(), 2);
  Lookup->PlaceList({20, 30, 120, 90});
  EXPECT_EQ(list->BoundsRect(), (TRect{20, 30, 120, 90}));
  EXPECT_EQ(list->GetHeight(3), 3 * list->GetItemHeight());
  EXPECT_GT(list->GetItemHeight(), 0);
}

TEST_F(EditListBoxTest, HotTrackingFollowsTheMouseUnlessCaptured) {
  TcxCustomEditListBox* list = Attach();
  list->SetItemIndex(0);
  const rtl::Integer row = list->ItemRect(2).top + 2;
  list->MouseMove({}, 5, row);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(Lookup->ItemIndex(), 2);
  list->SetItemIndex(0);
  win::SetCapture(list->Handle());
  list->MouseMove({}, 5, row);
  win::ReleaseCapture();
  EXPECT_EQ(list->ItemIndex(), 0);
  list->SetHotTrack(false);
  list->MouseMove({}, 5, row);
  EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(EditListBoxTest, TheListMayGoBeforeTheLookupDataAndAfterIt) {
  Attach();
  // The popup (here the form) frees the list: the lookup data forget it.
  Form->Free();
  Form = nullptr;
  EXPECT_EQ(Lookup->ListControl(), nullptr);
  Lookup->MoveTo(ldNext, false);
  EXPECT_EQ(Lookup->CurrentIndex(), 0);

  // The lookup data go first: the list stays with its owner and no longer
  // calls back.
  Form = NewForm("ListHost2", {100, 100, 400, 400});
  TcxCustomEditListBox* list = Attach();
  Lookup->Free();
  Lookup = TcxCustomTextEditLookupData::CreateOf(&TcxCustomTextEditLookupData::StaticClass(), Edit);
  list->SetItemIndex(1);
  EXPECT_EQ(list->ItemIndex(), 1);
}

// The wheel scrolls the list by the mouse's lines a notch, up and down,
// unless a handler of the wheel took it.
class TWheelTaker : public rtl::TObject {
 public:
  int Heard = 0;
  void Wheel(rtl::TObject*, gui::TShiftState, rtl::Integer, TPoint, bool& Handled) {
    ++Heard;
    Handled = true;
  }
};

TEST_F(EditListBoxTest, TheWheelScrollsTheListByLinesBothWays) {
  SetItemCount(40);
  TcxCustomEditListBox* list = Attach();
  ASSERT_EQ(list->Items()->Count(), 40);
  const rtl::Integer lines = gui::Mouse->WheelScrollLines();
  ASSERT_GT(lines, 0);
  const TPoint at = list->ClientToScreen({5, 5});
  const auto wheel = [&](int Delta) {
    win::SendMessageA(list->Handle(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, win::WORD(short(Delta))),
                      win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y)));
  };
  list->SetTopIndex(10);
  wheel(-120);
  EXPECT_EQ(list->TopIndex(), 10 + lines);
  wheel(120);
  wheel(120);
  EXPECT_EQ(list->TopIndex(), 10 - lines);
  // A handler that takes the wheel leaves the list where it is.
  TWheelTaker taker;
  list->SetOnMouseWheel(gui::TMouseWheelEvent(&taker, &TWheelTaker::Wheel));
  wheel(-120);
  EXPECT_EQ(taker.Heard, 1);
  EXPECT_EQ(list->TopIndex(), 10 - lines);
  list->SetOnMouseWheel(nullptr);
}

// Without lookup data the list's editor is its owner, if that is one.
TEST_F(EditListBoxTest, WithoutLookupDataTheEditorIsTheOwner) {
  auto* owned = rtl::Create<TcxCustomEditListBox>(Edit);
  EXPECT_EQ(owned->Edit(), Edit);
  owned->Free();
  TcxCustomEditListBox* list = Attach();
  EXPECT_EQ(list->Edit(), Edit);
  Lookup->Free();
  Lookup = TcxCustomTextEditLookupData::CreateOf(&TcxCustomTextEditLookupData::StaticClass(), Edit);
  EXPECT_EQ(list->Edit(), nullptr) << "owned by the form";
}

// The three summary tables speak of the same kind at the same index: each
// format and template starts with its kind's caption.
// A list box's own handler frees it: while its window is made for a
// selection, on a click, as the mouse moves over it, or for the wheel.
// What the edit list box does after the base's work is left undone, and
// the handler runs once.
struct TListFreer : rtl::TObject {
  TcxCustomEditListBox* Victim = nullptr;
  int Calls = 0;
  void FreeVictim() {
    ++Calls;
    if (TcxCustomEditListBox* v = std::exchange(Victim, nullptr)) v->Free();
  }
  void Notify(rtl::TObject*) { FreeVictim(); }
  void Measure(gui::TWinControl*, rtl::Integer, rtl::Integer&) { FreeVictim(); }
  void Move(rtl::TObject*, gui::TShiftState, rtl::Integer, rtl::Integer) { FreeVictim(); }
  void Wheel(rtl::TObject*, gui::TShiftState, rtl::Integer, TPoint, bool&) { FreeVictim(); }
};

TEST_F(EditListBoxTest, AListFreedByItsOwnHandlerIsLeftAlone) {
  const struct {
    const char* Name;
    bool Unmade;  // its window not made yet
    void (*Wire)(TcxCustomEditListBox*, TListFreer&);
    void (*Act)(TcxCustomEditListBox*);
  } cases[] = {
      {"selection, the window made for it", true,
       [](TcxCustomEditListBox* l, TListFreer& f) {
         l->SetOnMeasureItem(gui::TMeasureItemEvent(&f, &TListFreer::Measure));
         l->SetOnResize(rtl::TNotifyEvent(&f, &TListFreer::Notify));
       },
       [](TcxCustomEditListBox* l) { l->SetItemIndex(1); }},
      {"click", false, [](TcxCustomEditListBox* l, TListFreer& f) { l->SetOnClick(rtl::TNotifyEvent(&f, &TListFreer::Notify)); },
       [](TcxCustomEditListBox* l) { l->Click(); }},
      {"mouse move", false,
       [](TcxCustomEditListBox* l, TListFreer& f) {
         l->SetHotTrack(true);
         l->SetOnMouseMove(gui::TMouseMoveEvent(&f, &TListFreer::Move));
       },
       [](TcxCustomEditListBox* l) { win::SendMessageA(l->Handle(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(5, 20)); }},
      {"wheel", false,
       [](TcxCustomEditListBox* l, TListFreer& f) {
         l->SetOnMouseWheel(gui::TMouseWheelEvent(&f, &TListFreer::Wheel));
       },
       [](TcxCustomEditListBox* l) { win::SendMessageA(l->Handle(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -120), 0); }},
  };
  gui::TForm* hidden = NewForm("HiddenListHost", {100, 100, 300, 300});
  rtl::TFinally freeHidden([&] { hidden->Free(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TListFreer freer;
    auto* list = rtl::Create<TcxCustomEditListBox>(Form);
    list->SetStyle(gui::lbOwnerDrawVariable);
    list->SetBounds(10, 10, 150, 100);
    list->SetParent(Form);
    for (const char* item : {"Alpha", "Beta", "Gamma"}) list->Items()->Add(item);
    // Taken off its form its window goes (the items kept); on a hidden one
    // it is made again only when needed.
    if (c.Unmade) {
      list->SetParent(nullptr);
      list->SetParent(hidden);
    }
    ASSERT_EQ(list->HandleAllocated(), !c.Unmade);
    c.Wire(list, freer);
    freer.Victim = list;
    c.Act(list);
    EXPECT_EQ(freer.Victim, nullptr);
    EXPECT_EQ(freer.Calls, 1);
    Settle();
  }
}

// The list's rows are measured as the lookup data change them (its items
// refreshed, its selection dropped while its window is made): a handler
// there that frees the list, or the lookup data, ends the change.
struct TLookupFreer : rtl::TObject {
  rtl::TObject* Victim = nullptr;
  int Calls = 0;
  void FreeVictim() {
    if (!Victim) return;
    ++Calls;
    std::exchange(Victim, nullptr)->Free();
  }
  void Measure(gui::TWinControl*, rtl::Integer, rtl::Integer& Height) {
    Height = 16;
    FreeVictim();
  }
  void Resized(rtl::TObject*) { FreeVictim(); }
};

TEST_F(EditListBoxTest, AListOrLookupDataFreedWhileTheRowsChangeAreLeftAlone) {
  gui::TForm* hidden = NewForm("HiddenLookupHost", {100, 100, 300, 300});
  rtl::TFinally freeHidden([&] { hidden->Free(); });
  for (const bool freeList : {true, false})
    for (const bool refresh : {true, false}) {
      SCOPED_TRACE(std::string(freeList ? "the list" : "the lookup data") + (refresh ? ", refreshed" : ", cleared"));
      if (!Lookup) Lookup = TcxCustomTextEditLookupData::CreateOf(&TListLookupData::StaticClass(), Edit);
      SetItems({"Alpha", "Beta"});
      TcxCustomEditListBox* list = Attach();
      list->SetStyle(gui::lbOwnerDrawVariable);
      if (!refresh) {
        // Taken off its form its window goes; on a hidden one it is made
        // again only when needed.
        list->SetParent(nullptr);
        list->SetParent(hidden);
        ASSERT_FALSE(list->HandleAllocated());
      }
      TLookupFreer freer;
      list->SetOnMeasureItem(gui::TMeasureItemEvent(&freer, &TLookupFreer::Measure));
      list->SetOnResize(rtl::TNotifyEvent(&freer, &TLookupFreer::Resized));
      freer.Victim = freeList ? static_cast<rtl::TObject*>(list) : Lookup;
      const rtl::TObjectWatch listAlive(list), lookupAlive(Lookup);
      if (refresh) SetItems({"Alpha", "Beta", "Gamma", "Delta"});
      const auto act = [&] {
        if (refresh) Lookup->RefreshItems();
        else Lookup->SetItemIndex(-1);
      };
      // A row asked of a list freed meanwhile ends in the list's error.
      if (freeList) EXPECT_THROW(act(), rtl::EInvalidOperation);
      else act();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(listAlive.Alive(), !freeList);
      EXPECT_EQ(lookupAlive.Alive(), freeList);
      if (freeList) EXPECT_EQ(Lookup->ListControl(), nullptr);
      else Lookup = nullptr;
      if (listAlive.Alive()) list->Free();
      Settle();
    }
  if (!Lookup) Lookup = TcxCustomTextEditLookupData::CreateOf(&TListLookupData::StaticClass(), Edit);
}

// Rows for any count a caller asks, and a place as wide as int goes: the
// sizes are held at the limit of int.
TEST_F(EditListBoxTest, SizesAtTheLimitsOfIntAreHeld) {
  TcxCustomEditListBox* list = Attach();
  EXPECT_EQ(list->GetHeight(INT32_MAX), INT32_MAX);
  Lookup->PlaceList({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  Lookup->PlaceList({INT32_MAX, 0, INT32_MIN, 10});
}

// The list taken over by other lookup data is no longer the first one's:
// freed, it leaves neither holding it.
TEST_F(EditListBoxTest, AListTakenOverByOtherLookupDataIsLetGoByTheFirst) {
  TcxCustomEditListBox* list = Attach();
  auto* other = TcxCustomTextEditLookupData::CreateOf(&TListLookupData::StaticClass(), Edit);
  rtl::TFinally freeOther([&] { other->Free(); });
  list->AttachLookupData(other);
  EXPECT_EQ(Lookup->ListControl(), nullptr);
  // Attached to none, it tells no one of its selection.
  list->AttachLookupData(nullptr);
  list->SetItemIndex(1);
  EXPECT_EQ(other->ItemIndex(), -1);
  list->Free();
  Lookup->MoveTo(ldNext, false);
  EXPECT_EQ(Lookup->CurrentIndex(), 0);
  // Attached again, the first lookup data make a list of their own.
  Lookup->AttachList(Form);
  EXPECT_NE(Lookup->ListControl(), nullptr);
  EXPECT_NE(Lookup->ListControl(), list);
}

TEST(SummaryFormats, TablesAgreeByIndex) {
  for (int i = 0; i < 10; ++i) {
    const std::string caption = cxSummaryCaptions[i];
    EXPECT_EQ(std::string(cxSummaryDefaultFormats[i]).substr(0, caption.size()), caption) << i;
    EXPECT_EQ(std::string(cxSummaryFormatTemplates[i]).substr(0, caption.size()), caption) << i;
  }
  EXPECT_STREQ(cxSummaryDefaultFormats[5], "0.00;-0.00");
}

}  // namespace lookuptest
