// The radio group on the headless display: ItemIndex clamped, values and
// captions mapped case-sensitively, the default value and caption, a
// read-only group, the tab order with nothing checked, deleting an item
// before the checked one, a click checking a button, and items with
// variant values streamed out and back to the same bytes.
#include <gtest/gtest.h>

#include <limits>

#include <set>

#include "editors/cxFilterControlUtils.h"
#include "editors/cxRadioGroup.h"
#include "platform/framework/ActnList.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/controls/Button.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace radiotest {

// The filter row's editor: a plain editor with a combo box's properties.
class TComboStandIn : public editors::TcxCustomEdit {
  RTL_DECLARE_CLASS(TComboStandIn, editors::TcxCustomEdit)
 public:
  using editors::TcxCustomEdit::TcxCustomEdit;
  editors::TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return editors::TcxComboBoxProperties::StaticPropertiesClass();
  }
};

// An action carried out on the radio group buttons it is offered, as an
// edit action is on the focused control.
class TButtonAction : public gui::TAction {
  RTL_DECLARE_CLASS(TButtonAction, gui::TAction)
 public:
  using gui::TAction::TAction;
  bool Wanted = true;
  std::vector<rtl::TObject*> Executed, Updated;
  bool HandlesTarget(rtl::TObject* Target) override {
    return Wanted && dynamic_cast<editors::TcxCustomRadioGroupButton*>(Target);
  }
  void ExecuteTarget(rtl::TObject* Target) override { Executed.push_back(Target); }
  void UpdateTarget(rtl::TObject* Target) override { Updated.push_back(Target); }
};

}  // namespace radiotest

RTL_IMPLEMENT_CLASS(radiotest::TComboStandIn)
RTL_IMPLEMENT_CLASS(radiotest::TButtonAction)

namespace {

using namespace editors;

struct TRadioCounter : rtl::TObject {
  int Clicks = 0;
  int FocusChanges = 0;
  void Clicked(rtl::TObject*) { ++Clicks; }
  void FocusChanged(rtl::TObject*) { ++FocusChanges; }
};

class RadioGroupTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("RadioGroupForm", {100, 100, 500, 400});
    Group = rtl::Create<TcxRadioGroup>(Form);
    Group->SetName("Group");
    Group->SetCaption("Format");
    Group->SetBounds(10, 10, 185, 105);
    Group->SetParent(Form);
    for (const char* c : {"Yes", "No", "Maybe"}) Group->Properties()->Items()->Add()->SetCaption(c);
    Group->SetOnClick(rtl::TNotifyEvent(&Count, &TRadioCounter::Clicked));
    Other = NewControl(Form, "Other", {250, 10, 290, 30});
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    FoundationTest::TearDown();
  }
  TcxRadioGroupProperties* Props() { return Group->Properties(); }
  int CheckedChildren() {
    int n = 0;
    for (int i = 0; i < Group->ButtonCount(); ++i) n += Group->RadioButton(i)->Checked();
    return n;
  }
  void ClickItem(int I) {
    gui::TControl* b = Group->RadioButton(I);
    Click(b, 6, b->Height() / 2);
  }
  // The colours the display shows in a control's rectangle R.
  std::set<win::COLORREF> ColoursIn(gui::TControl* C, const TRect& R) {
    Settle();
    win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    const std::vector<uint32_t> screen = Display->ReadScreen();
    std::set<win::COLORREF> colours;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) {
        const win::POINT p = At(C, x, y);
        const uint32_t v = screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)];
        colours.insert((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF));
      }
    return colours;
  }

  gui::TForm* Form = nullptr;
  TcxRadioGroup* Group = nullptr;
  fwtest::TTestControl* Other = nullptr;
  TRadioCounter Count;
};

TEST_F(RadioGroupTest, AChildPerItemInColumns) {
  ASSERT_EQ(Group->ButtonCount(), 3);
  EXPECT_EQ(Group->RadioButton(2)->Caption(), "Maybe");
  EXPECT_EQ(Group->ItemIndex(), -1);
  EXPECT_TRUE(Group->EditValue().IsNull());
  // 4 items in 3 columns: 2 rows, the width split in 3.
  Props()->Items()->Add()->SetCaption("Never");
  Props()->SetColumns(3);
  Settle();
  EXPECT_EQ(Props()->GetColumnCount(), 3);
  EXPECT_EQ(Props()->GetRowCount(), 2);
  EXPECT_EQ(Group->RadioButton(2)->Left(), Group->RadioButton(0)->Left() + Group->RadioButton(0)->Width());
  EXPECT_EQ(Group->RadioButton(2)->Top(), Group->RadioButton(0)->Top());
}

// A grid painting the group in a cell asks its size: in a free width the
// widest caption with its glyph per column and a glyph-high row per item;
// in a given width the captions wrap and the rows grow to the tallest.
TEST_F(RadioGroupTest, ItsSizeForUseInPlace) {
  auto* props = rtl::Create<TcxRadioGroupProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  rtl::TFinally freed([&] {
    styles->Free();
    props->Free();
  });
  fdtest::TPixelBitmap bmp(10, 10);
  TcxCanvas* canvas = bmp.Canvas();
  const auto sizeFor = [&](rtl::Integer AWidth, bool AInPlace = true) {
    TcxCustomEditViewData* data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), AInPlace);
    rtl::TFinally done([&] { data->Free(); });
    TcxEditSizeProperties request;
    request.Width = AWidth;
    win::SIZE size{};
    data->GetEditSize(canvas, rtl::Null(), request, size);
    return size;
  };
  // Without items: one line of text.
  canvas->SetFont(styles->NormalStyle()->ResolvedFont());
  const rtl::Integer line = canvas->TextHeight("Zg");
  EXPECT_EQ(sizeFor(-1).cx, 0);
  EXPECT_GE(sizeFor(-1).cy, line);

  for (const char* c : {"Yes", "No", "Perhaps later"}) props->Items()->Add()->SetCaption(c);
  win::SIZE glyph;
  GetRadioButtonGlyphSize(false, glyph);
  canvas->SetFont(styles->NormalStyle()->ResolvedFont());
  const rtl::Integer widest = canvas->TextWidth("Perhaps later");
  const win::SIZE free = sizeFor(-1);
  // Caption extra 7, in place an outer padding of 1.
  EXPECT_EQ(free.cx, widest + 7 + glyph.cx + 1);
  const rtl::Integer row = free.cy / 3;
  EXPECT_EQ(free.cy, 3 * row);
  EXPECT_GE(row, std::max<rtl::Integer>(glyph.cy, line));
  // Two columns: two rows, each column as wide as the widest caption.
  props->SetColumns(2);
  const win::SIZE two = sizeFor(-1);
  EXPECT_EQ(two.cx, 2 * (widest + 7 + glyph.cx) + 1);
  EXPECT_EQ(two.cy, 2 * row);
  // A given width keeps its width; wrapped captions make taller rows.
  props->SetColumns(1);
  EXPECT_EQ(sizeFor(40).cx, 40);
  EXPECT_EQ(sizeFor(40).cy, 3 * row) << "no word wrap: one line per caption";
  props->SetWordWrap(true);
  const win::SIZE wrapped = sizeFor(40);
  EXPECT_EQ(wrapped.cx, 40);
  EXPECT_GT(wrapped.cy, 3 * row) << "the long caption wraps";
  EXPECT_EQ(wrapped.cy % 3, 0) << "every row as tall as the tallest";
  // Outside a cell the frame's extents are added to the rows.
  EXPECT_GT(sizeFor(40, false).cy, wrapped.cy);
  // Columns and captions too wide for any width: the widest there is.
  props->SetWordWrap(false);
  props->Items()->Items(2)->SetCaption(std::string(300000, 'W'));
  for (int i = 0; i < 1000; ++i) props->Items()->Add()->SetCaption("x");
  props->SetColumns(1000);
  EXPECT_EQ(sizeFor(-1).cx, std::numeric_limits<rtl::Integer>::max());
  // Rows too tall for any height: a caption wrapped into a line a word in
  // every one of many rows.
  std::string words;
  for (int i = 0; i < 200000; ++i) words += "W ";
  props->Items()->Items(2)->SetCaption(words);
  props->SetColumns(1);
  props->SetWordWrap(true);
  EXPECT_EQ(sizeFor(40).cy, std::numeric_limits<rtl::Integer>::max());
}

// A grid paints the group in a cell from its view info alone: a glyph and
// a caption per item, the item of the value drawn checked.
TEST_F(RadioGroupTest, PaintedInACellEachItemHasAGlyphAndTheValuesItemIsChecked) {
  auto* props = rtl::Create<TcxRadioGroupProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  auto* info = static_cast<TcxCustomRadioGroupViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
  TcxCustomEditViewData* data = nullptr;
  rtl::TFinally freed([&] {
    if (data) data->Free();
    info->Free();
    styles->Free();
    props->Free();
  });
  for (const char* c : {"Yes", "No", "Maybe"}) props->Items()->Add()->SetCaption(c);
  const win::COLORREF white = 0xFFFFFF;
  fdtest::TPixelBitmap bmp(120, 90, white);
  data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
  styles->NormalStyle()->SetColor(gui::clWhite);
  data->Calculate(bmp.Canvas(), {0, 0, 120, 90}, {-1, -1}, -1, {}, info, false);
  data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("No")), info);
  ASSERT_EQ(info->ItemIndex, 1);
  ASSERT_EQ(info->ButtonCount(), 3);
  info->Paint(bmp.Canvas());
  win::SIZE glyph;
  GetRadioButtonGlyphSize(false, glyph);
  // What each button's glyph and caption areas show, as sets of colours.
  std::vector<std::set<win::COLORREF>> glyphs, captions;
  std::vector<std::vector<win::COLORREF>> glyphPixels;
  for (rtl::Integer i = 0; i < 3; ++i) {
    auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(info->ButtonInfo(i));
    TRect g;
    button->GlyphRectFor(bmp.Canvas(), glyph, g, false, info->ButtonAlignment);
    std::set<win::COLORREF> inGlyph, inCaption;
    std::vector<win::COLORREF> pixels;
    for (int y = g.top; y < g.bottom; ++y)
      for (int x = g.left; x < g.right; ++x) {
        inGlyph.insert(bmp.At(x, y));
        pixels.push_back(bmp.At(x, y));
      }
    for (int y = button->Bounds.top; y < button->Bounds.bottom; ++y)
      for (int x = g.right; x < button->Bounds.right; ++x) inCaption.insert(bmp.At(x, y));
    glyphs.push_back(inGlyph);
    captions.push_back(inCaption);
    glyphPixels.push_back(pixels);
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(glyphs[i].size(), 1u) << "a glyph is drawn for item " << i;
    EXPECT_TRUE(captions[i].count(fdtest::RGBOf(gui::clWindowText))) << "a caption is drawn for item " << i;
  }
  EXPECT_EQ(glyphPixels[0], glyphPixels[2]) << "both unchecked";
  EXPECT_NE(glyphPixels[0], glyphPixels[1]) << "the value's item checked";
  // A preview shows the first item checked, whatever the value.
  data->PreviewMode = true;
  data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("No")), info);
  EXPECT_EQ(info->ItemIndex, 0);
}

// A cell away from the canvas's origin shows what the cell at the origin
// shows, moved by the offset.
TEST_F(RadioGroupTest, PaintedInACellAtAnOffsetItLooksAsAtTheOrigin) {
  auto* props = rtl::Create<TcxRadioGroupProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  rtl::TFinally freed([&] {
    styles->Free();
    props->Free();
  });
  for (const char* c : {"Yes", "No", "Maybe", "Never"}) props->Items()->Add()->SetCaption(c);
  props->SetColumns(2);
  styles->NormalStyle()->SetColor(gui::clWhite);
  const int w = 150, h = 70, dx = 37, dy = 23;
  const auto paint = [&](fdtest::TPixelBitmap& bmp, int X, int Y) {
    auto* info = static_cast<TcxCustomRadioGroupViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
    TcxCustomEditViewData* data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
    rtl::TFinally done([&] {
      data->Free();
      info->Free();
    });
    data->Calculate(bmp.Canvas(), {X, Y, X + w, Y + h}, {-1, -1}, -1, {}, info, false);
    data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("Maybe")), info);
    info->Paint(bmp.Canvas());
  };
  fdtest::TPixelBitmap atOrigin(w + dx + 5, h + dy + 5, 0x00FF00), atOffset(w + dx + 5, h + dy + 5, 0x00FF00);
  paint(atOrigin, 0, 0);
  paint(atOffset, dx, dy);
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differing += atOrigin.At(x, y) != atOffset.At(x + dx, y + dy);
  EXPECT_EQ(differing, 0);
}

// Activated by a click in place (a grid's cell, the point in the parent's
// coordinates), the group hands the press to the button under it, which
// the release then checks.
TEST_F(RadioGroupTest, ActivatedByAClickThePressGoesToTheButtonUnderIt) {
  for (const int item : {2, 1}) {
    TcxCustomEditData* data = nullptr;
    rtl::TFinally freeData([&] {
      if (data) data->Free();
    });
    gui::TControl* b = Group->RadioButton(item);
    const TPoint at{Group->Left() + b->Left() + b->Width() / 2, Group->Top() + b->Top() + b->Height() / 2};
    Group->ActivateByMouse({gui::ssLeft}, at.x, at.y, data);
    Settle();
    const TPoint screen = Form->ClientToScreen(at);
    Display->InjectMouseUp(screen.x, screen.y);
    Settle();
    EXPECT_EQ(Group->ItemIndex(), item);
  }
}

TEST_F(RadioGroupTest, ItemIndexIsClamped) {
  const struct {
    int Set, Get;
  } cases[] = {{1, 1}, {10, 2}, {-5, -1}, {0, 0}, {3, 2}};
  for (const auto& c : cases) {
    Group->SetItemIndex(c.Set);
    EXPECT_EQ(Group->ItemIndex(), c.Get) << c.Set;
    EXPECT_EQ(CheckedChildren(), c.Get < 0 ? 0 : 1) << c.Set;
    const rtl::Variant v = Group->EditValue();
    if (c.Get < 0)
      EXPECT_TRUE(v.IsNull());
    else
      EXPECT_EQ(rtl::VarToStr(v), Props()->Items()->Items(c.Get)->Caption());
  }
}

TEST_F(RadioGroupTest, ValuesAndCaptionsMapCaseSensitively) {
  Props()->Items()->Items(2)->SetValue(rtl::Variant(int32_t(7)));
  const struct {
    rtl::Variant Value;
    int Index;
  } cases[] = {
      {rtl::Variant(std::string("Yes")), 0}, {rtl::Variant(std::string("yes")), -1},
      {rtl::Variant(std::string("No")), 1},  {rtl::Variant(std::string("Maybe")), -1},  // found by its value only
      {rtl::Variant(int32_t(7)), 2},         {rtl::Null(), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Props()->GetItemIndexByValue(c.Value), c.Index) << rtl::VarToStr(c.Value);
    Group->SetEditValueProp(c.Value);
    EXPECT_EQ(Group->ItemIndex(), c.Index) << rtl::VarToStr(c.Value);
  }
  Group->SetItemIndex(2);
  EXPECT_EQ(Group->EditValue().AsInteger(), 7) << "an item with a value gives its value";
}

// An item's value that equals nothing, itself included, could be stored but
// its item never found by it: the group would uncheck the item its own value
// names. It is refused; the item keeps the value it had.
TEST_F(RadioGroupTest, AnItemValueThatEqualsNothingIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TcxRadioGroupItem* item = Props()->Items()->Items(1);
  for (const rtl::Variant& v : {rtl::Variant(nan), rtl::VarArrayOf({rtl::Variant(nan)})}) {
    item->SetValue(v);
    EXPECT_TRUE(item->Value().IsNull()) << int(v.VarType());
    Group->SetItemIndex(1);
    Group->SetEditValueProp(Group->EditValue());
    EXPECT_EQ(Group->ItemIndex(), 1) << "its own value finds the item";
    std::string text;
    Props()->GetDisplayTextW(Group->EditValue(), false, text, false);
    EXPECT_EQ(text, "No");
    Group->SetItemIndex(-1);
  }
}

TEST_F(RadioGroupTest, DefaultValueAndCaptionWhenNothingIsChecked) {
  EXPECT_EQ(Props()->DefaultCaption(), "");
  Props()->SetDefaultValue(rtl::Variant(std::string("none")));
  Props()->SetDefaultCaption("(none)");
  Group->SetItemIndex(1);
  Group->SetItemIndex(-1);
  EXPECT_EQ(rtl::VarToStr(Group->EditValue()), "none");
  std::string text;
  Props()->GetDisplayTextW(Group->EditValue(), false, text, false);
  EXPECT_EQ(text, "(none)");
  Props()->GetDisplayTextW(rtl::Variant(std::string("No")), false, text, false);
  EXPECT_EQ(text, "No");
}

// Two values display alike when they name the same item (by its value, or
// by its caption when it has none), or when neither names one (both show
// the default caption).
TEST_F(RadioGroupTest, ValuesOfOneItemDisplayAlike) {
  Props()->Items()->Items(0)->SetValue(rtl::Variant(1));
  const rtl::Variant one(1), oneAgain(1.0), no(std::string("No")), yes(std::string("Yes")),
      other(std::string("other"));
  const struct {
    rtl::Variant A, B;
    bool Alike;
  } cases[] = {{one, oneAgain, true}, {no, no, true}, {one, no, false}, {yes, other, true}, {yes, no, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Props()->CompareDisplayValues(c.A, c.B), c.Alike) << rtl::VarToStr(c.A) << " / " << rtl::VarToStr(c.B);
}

// The caption's accelerator takes the focus into the group, to the button
// of its tab order (the checked one); a group that cannot take the focus
// (hidden) leaves it, and neither can its buttons then.
TEST_F(RadioGroupTest, TheCaptionsAcceleratorFocusesTheCheckedButton) {
  Group->SetCaption("&Format");
  Group->SetItemIndex(1);
  Other->SetFocus();
  Settle();
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('F');
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  EXPECT_TRUE(Group->RadioButton(1)->Focused());
  Other->SetFocus();
  Group->SetVisible(false);
  Settle();
  EXPECT_FALSE(Group->RadioButton(1)->CanFocus());
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('F');
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  EXPECT_TRUE(Other->Focused());
}

TEST_F(RadioGroupTest, AClickChecksAndAReadOnlyGroupIgnoresIt) {
  ClickItem(1);
  EXPECT_EQ(Group->ItemIndex(), 1);
  EXPECT_EQ(rtl::VarToStr(Group->EditValue()), "No");
  EXPECT_GE(Count.Clicks, 1);
  Props()->SetReadOnly(true);
  ClickItem(2);
  EXPECT_EQ(Group->ItemIndex(), 1) << "read-only";
  EXPECT_EQ(rtl::VarToStr(Group->EditValue()), "No");
  // Space typed on a button is swallowed.
  Group->RadioButton(1)->SetFocus();
  Settle();
  Display->InjectKey(win::VK_SPACE);
  Settle();
  EXPECT_EQ(Group->ItemIndex(), 1);
}

TEST_F(RadioGroupTest, NothingCheckedLeavesTheGroupOutOfTheTabOrder) {
  std::vector<gui::TWinControl*> list;
  Form->GetTabOrderList(list);
  const auto has = [&](gui::TWinControl* c) { return std::find(list.begin(), list.end(), c) != list.end(); };
  EXPECT_FALSE(has(Group));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(has(Group->RadioButton(i))) << i;
  EXPECT_TRUE(has(Other));
  Group->SetItemIndex(1);
  list.clear();
  Form->GetTabOrderList(list);
  EXPECT_FALSE(has(Group));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(has(Group->RadioButton(i))) << i;
}

TEST_F(RadioGroupTest, DeletingBeforeTheCheckedItemKeepsThePlace) {
  Group->SetItemIndex(1);
  Props()->Items()->Delete(0);
  Settle();
  ASSERT_EQ(Group->ButtonCount(), 2);
  EXPECT_EQ(Group->ItemIndex(), 1);
  EXPECT_EQ(Group->RadioButton(1)->Caption(), "Maybe");
  EXPECT_EQ(rtl::VarToStr(Group->EditValue()), "Maybe");
}

TEST_F(RadioGroupTest, ItemsWithVariantValuesStreamBackToTheSameBytes) {
  Props()->Items()->Items(0)->SetValue(rtl::Variant(int32_t(1)));
  Props()->Items()->Items(1)->SetValue(rtl::Variant(std::string("n")));
  Props()->Items()->Items(2)->SetValue(rtl::Variant(2.5));
  Props()->Items()->Items(2)->SetTag(9);
  Props()->SetDefaultValue(rtl::Variant(int32_t(0)));
  Props()->SetColumns(2);
  Group->SetItemIndex(1);
  Group->SetTabOrder(0);  // as the copy, alone on its form
  const std::string bytes = fwtest::WrittenComponent(Group);

  gui::TForm* other = NewForm("CopyForm");
  rtl::TFinally freed([&] { other->Free(); });
  auto* copy = rtl::Create<TcxRadioGroup>(other);
  copy->SetParent(other);
  auto* s = rtl::Create<rtl::TMemoryStream>();
  rtl::TFinally freedStream([&] { s->Free(); });
  s->Write(bytes.data(), rtl::Integer(bytes.size()));
  s->SetPosition(0);
  s->ReadComponent(copy);
  ASSERT_EQ(copy->Properties()->Items()->Count(), 3);
  EXPECT_EQ(copy->Properties()->Items()->Items(0)->Value().AsInteger(), 1);
  EXPECT_EQ(rtl::VarToStr(copy->Properties()->Items()->Items(1)->Value()), "n");
  EXPECT_EQ(copy->Properties()->Items()->Items(2)->Value().VarType(), rtl::varDouble);
  EXPECT_EQ(copy->Properties()->Items()->Items(2)->Tag(), 9);
  EXPECT_EQ(copy->ButtonCount(), 3);
  EXPECT_EQ(copy->ItemIndex(), 1);
  EXPECT_EQ(fwtest::WrittenComponent(copy), bytes);
}

// The buttons are the group's inner controls: a disabled one shows its
// caption plainly in the disabled style's text colour, not embossed as a
// stand-alone button would.
TEST_F(RadioGroupTest, ADisabledButtonTakesTheDisabledStylesTextColour) {
  TcxCustomRadioGroupButton* b = Group->RadioButton(1);
  void* inner = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IcxContainerInnerControl, &inner), rtl::S_OK);
  auto* control = static_cast<IcxContainerInnerControl*>(inner);
  EXPECT_EQ(control->GetControl(), b);
  EXPECT_EQ(control->GetControlContainer(), Group);
  control->Release();

  const win::COLORREF green = 0x00A000;
  Group->StyleDisabled()->SetTextColor(TColor(green));
  Props()->Items()->Items(1)->SetEnabled(false);
  Settle();
  ASSERT_FALSE(b->Enabled());
  const std::set<win::COLORREF> ink = ColoursIn(b, {b->GlyphRect().right + 1, 0, b->Width(), b->Height()});
  EXPECT_TRUE(ink.count(green));
  EXPECT_FALSE(ink.count(fdtest::RGBOf(gui::clBtnShadow))) << "embossed";
  EXPECT_FALSE(ink.count(fdtest::RGBOf(gui::clBtnHighlight))) << "embossed";
}

// A button's focus is the group's: OnFocusChanged fires as the focus comes
// to the group's buttons and as it leaves them.
TEST_F(RadioGroupTest, AButtonsFocusChangesTheGroups) {
  Group->SetOnFocusChanged(rtl::TNotifyEvent(&Count, &TRadioCounter::FocusChanged));
  Other->SetFocus();
  Settle();
  Count.FocusChanges = 0;
  Group->RadioButton(0)->SetFocus();
  Settle();
  EXPECT_EQ(Count.FocusChanges, 1);
  EXPECT_TRUE(Group->Focused());
  Other->SetFocus();
  Settle();
  EXPECT_EQ(Count.FocusChanges, 2);
  EXPECT_FALSE(Group->Focused());
}

// The group's handlers may free it while it moves the focus between its
// buttons: the arrow key's button entered is checked and clicked (OnClick),
// and a focused button whose item is disabled takes the focus out of the
// group (OnExit). The group's part ends there.
TEST_F(RadioGroupTest, AGroupFreedByTheHandlersItsButtonsRunIsLeftAlone) {
  struct TKiller : rtl::TObject {
    rtl::TObject* Victim = nullptr;
    void Kill(rtl::TObject*) {
      if (rtl::TObject* v = std::exchange(Victim, nullptr)) v->Free();
    }
  };
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "arrow key" : "item disabled");
    Group->RadioButton(byKey ? 0 : 2)->SetFocus();
    Settle();
    TKiller killer;
    killer.Victim = Group;
    if (byKey) {
      Group->SetOnClick(rtl::TNotifyEvent(&killer, &TKiller::Kill));
      Display->InjectKey(win::VK_DOWN);
    } else {
      Group->SetOnExit(rtl::TNotifyEvent(&killer, &TKiller::Kill));
      Props()->Items()->Items(2)->SetEnabled(false);
    }
    Settle();
    EXPECT_EQ(killer.Victim, nullptr);
    EXPECT_EQ(Form->FindComponent("Group"), nullptr);
    Group = rtl::Create<TcxRadioGroup>(Form);
    Group->SetName("Group");
    Group->SetBounds(10, 10, 185, 105);
    Group->SetParent(Form);
    for (const char* c : {"Yes", "No", "Maybe"}) Group->Properties()->Items()->Add()->SetCaption(c);
    Settle();
  }
}

// A click on the frame leaves the focus on the button that had it, so the
// arrow keys go on moving between the buttons.
TEST_F(RadioGroupTest, AClickOnTheFrameLeavesTheFocusOnTheButton) {
  Group->RadioButton(0)->SetFocus();
  Settle();
  ASSERT_TRUE(Group->RadioButton(0)->Focused());
  ASSERT_EQ(Group->ItemIndex(), 0);
  Click(Group, 2, Group->Height() - 3);
  EXPECT_TRUE(Group->RadioButton(0)->Focused());
  Display->InjectKey(win::VK_DOWN);
  Settle();
  EXPECT_TRUE(Group->RadioButton(1)->Focused());
  EXPECT_EQ(Group->ItemIndex(), 1);
}

// Disabling the group at run time disables its buttons, and enabling it
// gives back each button the state of its item; its cursor is theirs.
TEST_F(RadioGroupTest, TheGroupsEnabledStateAndCursorReachItsButtons) {
  Props()->Items()->Items(2)->SetEnabled(false);
  Group->SetEnabled(false);
  Settle();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Group->RadioButton(i)->Enabled()) << i;
  Group->SetEnabled(true);
  Settle();
  EXPECT_TRUE(Group->RadioButton(0)->Enabled());
  EXPECT_TRUE(Group->RadioButton(1)->Enabled());
  EXPECT_FALSE(Group->RadioButton(2)->Enabled());
  Group->SetCursor(gui::crHandPoint);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Group->RadioButton(i)->Cursor(), gui::crHandPoint) << i;
}

// A group, and a radio button, disabled before they have a parent are
// placed and shown as ones disabled once placed: their buttons have no
// window to ask where the pointer is.
TEST_F(RadioGroupTest, DisabledBeforeItHasAParentItIsPlacedDisabled) {
  auto* group = rtl::Create<TcxRadioGroup>(Form);
  for (const char* c : {"Yes", "No"}) group->Properties()->Items()->Add()->SetCaption(c);
  auto* button = rtl::Create<TcxRadioButton>(Form);
  for (gui::TWinControl* c : std::initializer_list<gui::TWinControl*>{group, button}) {
    SCOPED_TRACE(c->ClassName());
    c->SetBounds(10, 150, 185, 60);
    EXPECT_NO_THROW(c->SetEnabled(false));
    EXPECT_NO_THROW(c->SetParent(Form));
    Settle();
    EXPECT_FALSE(c->Enabled());
    EXPECT_TRUE(c->HandleAllocated());
  }
  ASSERT_EQ(group->ButtonCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(group->RadioButton(i)->Enabled()) << i;
}

// A drag over a button is a drag over the group, in the group's
// coordinates; with DragMode dmAutomatic a press on a button drags the
// group. The buttons follow the group's drag settings and background.
TEST_F(RadioGroupTest, TheButtonsDragAndShowAsTheGroup) {
  struct TDrags : rtl::TObject {
    TPoint Over{-1, -1};
    void DragOver(rtl::TObject*, rtl::TObject*, rtl::Integer X, rtl::Integer Y, gui::TDragState, bool& Accept) {
      Over = {X, Y};
      Accept = true;
    }
  } drags;
  Group->SetOnDragOver(gui::TDragOverEvent(&drags, &TDrags::DragOver));
  TcxCustomRadioGroupButton* b = Group->RadioButton(1);
  Other->BeginDrag(true);
  const win::POINT p = At(b, 10, 5);
  Display->InjectMouseMove(p.x, p.y);
  Settle();
  Other->EndDrag(false);
  Settle();
  EXPECT_EQ(drags.Over, (TPoint{b->Left() + 10, b->Top() + 5}));

  Group->SetDragMode(gui::dmAutomatic);
  Group->SetDragKind(gui::dkDock);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Group->RadioButton(i)->DragMode(), gui::dmAutomatic) << i;
    EXPECT_EQ(Group->RadioButton(i)->DragKind(), gui::dkDock) << i;
  }
  const win::POINT q = At(Group->RadioButton(0), 6, 5);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectMouseMove(q.x, q.y);
  Display->InjectMouseDown(q.x, q.y);
  Settle();
  EXPECT_TRUE(Group->Dragging());
  Display->InjectMouseUp(q.x, q.y);
  Settle();
  EXPECT_FALSE(Group->Dragging());
  EXPECT_EQ(Group->ItemIndex(), -1) << "the press started a drag, not a click";

  Group->SetParentBackground(false);
  Settle();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Group->RadioButton(i)->ParentBackground()) << i;
}

// In place (a grid's cell), the buttons want the arrows and Tab, and a
// custom-drawn background shows under them as under the group.
TEST_F(RadioGroupTest, InPlaceButtonsWantArrowsAndShowTheCustomBackground) {
  const win::COLORREF green = 0x00A000;
  struct TPainter : rtl::TObject {
    void Draw(TcxCustomEditViewInfo*, TcxCanvas* ACanvas, bool& AHandled) {
      if (ACanvas) {
        ACanvas->SetBrushColor(TColor(0x00A000));
        ACanvas->FillArea(TRect{0, 0, 1000, 1000});
      }
      AHandled = true;
    }
  } painter;
  auto* cell = rtl::Create<TcxRadioGroup>(Form, true);
  cell->SetBounds(250, 60, 140, 80);
  for (const char* c : {"Left", "Right"}) cell->Properties()->Items()->Add()->SetCaption(c);
  cell->ViewInfo()->OnCustomDraw = TcxEditDrawEvent(&painter, &TPainter::Draw);
  cell->SetParent(Form);
  Settle();
  ASSERT_EQ(cell->ButtonCount(), 2);
  TcxCustomRadioGroupButton* b = cell->RadioButton(1);
  const auto wanted = [](gui::TWinControl* c) {
    return win::SendMessageA(c->Handle(), win::WM_GETDLGCODE, 0, 0) & (win::DLGC_WANTARROWS | win::DLGC_WANTTAB);
  };
  EXPECT_EQ(wanted(b), win::DLGC_WANTARROWS | win::DLGC_WANTTAB);
  EXPECT_EQ(wanted(Group->RadioButton(1)), 0) << "stand-alone";
  const std::set<win::COLORREF> background = ColoursIn(b, {b->Width() - 4, 0, b->Width(), b->Height()});
  EXPECT_EQ(background, std::set<win::COLORREF>{green});
}

TEST_F(RadioGroupTest, TheFilterHelperListsTheCaptions) {
  TcxCustomFilterEditHelperClass helper =
      FilterEditsController()->FindHelper(TcxRadioGroupProperties::StaticPropertiesClass());
  ASSERT_NE(dynamic_cast<const TcxFilterRadioGroupHelper*>(helper), nullptr);
  Props()->Items()->Items(1)->SetValue(rtl::Variant(int32_t(0)));
  Props()->SetDefaultValue(rtl::Variant(int32_t(-1)));
  Props()->SetDefaultCaption("(any)");
  auto* edit = rtl::Create<radiotest::TComboStandIn>(Form);
  auto* combo = static_cast<TcxComboBoxProperties*>(edit->ActiveProperties());
  helper->InitializeProperties(combo, Props(), true);
  ASSERT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->Items()->Strings(2), "Maybe");
  EXPECT_EQ(combo->DropDownListStyle(), lsFixedList);
  EXPECT_EQ(helper->GetSupportedOperators(combo, nullptr, false), 0x0606);
  EXPECT_EQ(helper->GetSupportedOperators(combo, nullptr, true), 0x6606);
  const struct {
    rtl::Variant Value;
    const char* Line;
    const char* Back;
    const char* Text;
  } cases[] = {
      {rtl::Variant(std::string("Yes")), "Yes", "", "Yes"},  // no value: Null comes back
      {rtl::Variant(int32_t(0)), "No", "0", "No"},
      {rtl::Variant(std::string("none of them")), "", "-1", "(any)"},  // nothing chosen: the default
  };
  for (const auto& c : cases) {
    helper->ApplyFilterValue(edit, Props(), c.Value);
    EXPECT_EQ(rtl::VarToStr(edit->EditValue()), c.Line) << c.Line;
    rtl::Variant value;
    std::string text;
    helper->GetFilterValue(edit, Props(), value, text);
    EXPECT_EQ(rtl::VarToStr(value), c.Back) << c.Line;
    EXPECT_EQ(text, c.Text) << c.Line;
  }
}

// A stand-alone group draws its buttons in the look its border style
// stands for (not its button style): Office 2003 and ultra-flat borders
// their own, a single, thick or flat border the flat look, none or 3D the
// standard one; the children take that look for their glyphs.
TEST_F(RadioGroupTest, TheButtonsLookFollowsTheGroupsBorderStyle) {
  const struct {
    TcxEditBorderStyle Border;
    TcxEditButtonStyle Button;
    TcxLookAndFeelKind Kind;
  } cases[] = {{ebsOffice11, btsOffice11, lfOffice11}, {ebsUltraFlat, btsUltraFlat, lfUltraFlat},
               {ebsSingle, btsFlat, lfFlat},           {ebsThick, btsFlat, lfFlat},
               {ebsFlat, btsFlat, lfFlat},             {ebs3D, bts3D, lfStandard},
               {ebsNone, bts3D, lfStandard}};
  for (const auto& c : cases) {
    Group->Style()->SetBorderStyle(c.Border);
    Settle();
    ASSERT_EQ(Group->ViewInfo()->ButtonCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Group->ViewInfo()->ButtonsInfo[size_t(i)]->Data.Style, c.Button) << int(c.Border) << " item " << i;
      EXPECT_EQ(Group->RadioButton(i)->LookAndFeel()->Kind(), c.Kind) << int(c.Border) << " child " << i;
    }
  }
}

// The group's message for focusing an item's button: the button of an
// item in range that can take the focus gets it (and, as the arrows do,
// checks it); any other index changes nothing.
TEST_F(RadioGroupTest, TheFocusItemMessageFocusesAnItemsButton) {
  constexpr win::UINT kFocusItem = win::WM_APP + 106;
  Props()->Items()->Items(2)->SetEnabled(false);
  Settle();
  const win::HWND before = win::GetFocus();
  for (const win::WPARAM index : {win::WPARAM(3), win::WPARAM(-1), win::WPARAM(2)}) {
    win::SendMessageA(Group->Handle(), kFocusItem, index, 0);
    Settle();
    EXPECT_EQ(win::GetFocus(), before) << "index " << rtl::Integer(index);
    EXPECT_EQ(Group->ItemIndex(), -1) << "index " << rtl::Integer(index);
  }
  win::SendMessageA(Group->Handle(), kFocusItem, 1, 0);
  Settle();
  EXPECT_TRUE(Group->RadioButton(1)->Focused());
  EXPECT_EQ(Group->ItemIndex(), 1);
}

struct TEditingGate : rtl::TObject {
  bool Allow = true;
  int Asked = 0;
  void Editing(rtl::TObject*, bool& CanEdit) {
    ++Asked;
    CanEdit = Allow;
  }
};

// A button's click and double-click notifications reach it when the group
// may be edited (its OnEditing asked): a click checks it, a double click
// is its OnDblClick; every other notification is dropped.
TEST_F(RadioGroupTest, OnlyAClickOrDoubleClickNotificationReachesAButton) {
  TEditingGate gate;
  TRadioCounter doubles;
  Group->OnEditing = TcxEditEditingEvent(&gate, &TEditingGate::Editing);
  Group->RadioButton(2)->SetOnDblClick(rtl::TNotifyEvent(&doubles, &TRadioCounter::Clicked));
  const auto notify = [&](int I, win::WORD Code) {
    gui::TWinControl* b = Group->RadioButton(I);
    win::SendMessageA(b->Handle(), win::CN_COMMAND, win::MAKEWPARAM(0, Code), win::LPARAM(b->Handle()));
    Settle();
  };
  for (const win::WORD code : {win::BN_HILITE, win::BN_SETFOCUS, win::BN_KILLFOCUS}) {
    notify(0, code);
    EXPECT_EQ(Group->ItemIndex(), -1) << code;
  }
  EXPECT_EQ(gate.Asked, 0);
  gate.Allow = false;
  notify(0, win::BN_CLICKED);
  notify(2, win::BN_DOUBLECLICKED);
  EXPECT_EQ(Group->ItemIndex(), -1) << "editing refused";
  EXPECT_EQ(doubles.Clicks, 0) << "editing refused";
  EXPECT_EQ(gate.Asked, 2);
  gate.Allow = true;
  notify(2, win::BN_DOUBLECLICKED);
  EXPECT_EQ(doubles.Clicks, 1);
  notify(0, win::BN_CLICKED);
  EXPECT_TRUE(Group->RadioButton(0)->Checked());
  EXPECT_EQ(Group->ItemIndex(), 0);
}

// Assigned from another radio group's settings a group takes its items,
// columns, word wrap, default caption and default value; from another
// editor's settings only what all editors share.
TEST_F(RadioGroupTest, AssignTakesTheRadioSettingsOnlyFromARadioGroup) {
  auto* source = rtl::Create<TcxRadioGroupProperties>(nullptr);
  auto* text = rtl::Create<TcxTextEditProperties>(nullptr);
  rtl::TFinally freed([&] {
    text->Free();
    source->Free();
  });
  source->Items()->Add()->SetCaption("Left");
  source->Items()->Add()->SetCaption("Right");
  source->SetColumns(2);
  source->SetWordWrap(true);
  source->SetDefaultCaption("(none)");
  source->SetDefaultValue(rtl::Variant(int32_t(7)));
  text->SetReadOnly(true);
  Props()->Assign(text);
  Settle();
  EXPECT_TRUE(Props()->ReadOnly());
  EXPECT_EQ(Props()->Items()->Count(), 3) << "the items stay";
  EXPECT_TRUE(Props()->DefaultValue().IsNull());
  Props()->Assign(source);
  Settle();
  ASSERT_EQ(Props()->Items()->Count(), 2);
  EXPECT_EQ(Props()->Items()->Items(1)->Caption(), "Right");
  EXPECT_EQ(Props()->Columns(), 2);
  EXPECT_TRUE(Props()->WordWrap());
  EXPECT_EQ(Props()->DefaultCaption(), "(none)");
  EXPECT_EQ(rtl::VarToStr(Props()->DefaultValue()), "7");
  ASSERT_EQ(Group->ButtonCount(), 2);
  EXPECT_EQ(Group->RadioButton(1)->Caption(), "Right");
  EXPECT_TRUE(Group->RadioButton(1)->WordWrap());
  EXPECT_EQ(rtl::VarToStr(Group->EditValue()), "7") << "nothing checked: the default value";
}

// An action offered to the form reaches the focused button of a group, and
// one that no button handles is declined (the group's data binding, with
// no data source, carries out none).
TEST_F(RadioGroupTest, AnActionReachesTheFocusedButton) {
  auto* action = rtl::Create<radiotest::TButtonAction>(Form);
  ClickItem(1);
  ASSERT_TRUE(Group->RadioButton(1)->Focused());
  EXPECT_TRUE(action->Execute());
  EXPECT_TRUE(action->Update());
  ASSERT_EQ(action->Executed.size(), 1u);
  EXPECT_EQ(action->Executed[0], Group->RadioButton(1));
  ASSERT_FALSE(action->Updated.empty());  // the application's idle updates may add more
  EXPECT_EQ(action->Updated.back(), Group->RadioButton(1));
  action->Wanted = false;
  EXPECT_FALSE(Group->RadioButton(1)->ExecuteAction(action));
  EXPECT_FALSE(Group->RadioButton(1)->UpdateAction(action));
  EXPECT_EQ(action->Executed.size(), 1u);
}

// A 3D frame follows Ctl3D as a group box's does: shadow outside and
// highlight inside while 3D, a window-frame line otherwise.
TEST_F(RadioGroupTest, AThreeDFrameFollowsCtl3D) {
  Group->Style()->SetBorderStyle(ebs3D);
  for (const bool ctl3D : {true, false, true}) {
    Group->SetCtl3D(ctl3D);
    Settle();
    const TRect inner = Group->ViewInfo()->InnerRect;
    const int y = (inner.top + inner.bottom) / 2;
    const auto outer = ColoursIn(Group, {inner.left - 2, y, inner.left - 1, y + 1});
    EXPECT_EQ(outer, (std::set<win::COLORREF>{fdtest::RGBOf(ctl3D ? gui::clBtnShadow : gui::clWindowFrame)})) << ctl3D;
  }
}

}  // namespace
