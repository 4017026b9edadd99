// The check box editor on the headless display: a fresh box, clicks through
// the states with and without grayed, the value rules, the three values
// assigned as a set however they overlap, the space bar
// (pressed, released, cancelled by leaving), the caption's accelerator, the
// action link both ways, Null drawn by each null style, where glyph,
// caption and focus rectangle go, and the properties streamed.
#include <gtest/gtest.h>

#include <limits>

#include "editors/cxCheckBox.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxVariants.h"
#include "platform/framework/ActnList.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace checktest {

// The filter row's editor: a plain editor with a combo box's properties.
class TComboStandIn : public editors::TcxCustomEdit {
  RTL_DECLARE_CLASS(TComboStandIn, editors::TcxCustomEdit)
 public:
  using editors::TcxCustomEdit::TcxCustomEdit;
  editors::TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return editors::TcxComboBoxProperties::StaticPropertiesClass();
  }
};

}  // namespace checktest

RTL_IMPLEMENT_CLASS(checktest::TComboStandIn)

namespace {

using namespace editors;

struct TCounter : rtl::TObject {
  int Clicks = 0, Changes = 0;
  void Clicked(rtl::TObject*) { ++Clicks; }
  void Changed(rtl::TObject*) { ++Changes; }
};

class CheckBoxTest : public fdtest::DistinctColoursTest {
 protected:
  void SetUp() override {
    DistinctColoursTest::SetUp();
    Form = NewForm("CheckForm", {100, 100, 400, 300});
    Box = NewBox("Box", "&Tiles", {10, 10, 121, 21});
    Other = NewControl(Form, "Other", {10, 100, 50, 120});
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    DistinctColoursTest::TearDown();
  }
  TcxCheckBox* NewBox(const char* Name, const char* Caption, TRect Bounds) {
    auto* b = rtl::Create<TcxCheckBox>(Form);
    b->SetName(Name);
    b->SetCaption(Caption);
    b->SetBounds(Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);
    b->SetParent(Form);
    b->SetOnClick(rtl::TNotifyEvent(&Count, &TCounter::Clicked));
    b->Properties()->OnEditValueChanged = rtl::TNotifyEvent(&Count, &TCounter::Changed);
    return b;
  }
  // Everything pending painted, then a pixel of a control as a COLORREF.
  void Shoot() {
    Settle();
    win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    Screen = Display->ReadScreen();
  }
  win::COLORREF Pixel(gui::TControl* c, int x, int y) const {
    const win::POINT p = At(c, x, y);
    const uint32_t v = Screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)];
    return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
  }
  void ClickBox() {
    const TRect g = Box->ViewInfo()->CheckBoxRect;
    Click(Box, (g.left + g.right) / 2, (g.top + g.bottom) / 2);
  }

  gui::TForm* Form = nullptr;
  TcxCheckBox* Box = nullptr;
  fwtest::TTestControl* Other = nullptr;
  TCounter Count;
  std::vector<uint32_t> Screen;
};

TEST_F(CheckBoxTest, AFreshBoxIsUncheckedFalseAnd121Wide) {
  EXPECT_EQ(Box->State(), cbsUnchecked);
  EXPECT_FALSE(Box->Checked());
  const rtl::Variant v = Box->EditValue();
  EXPECT_EQ(v.VarType(), rtl::varBoolean);
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_EQ(Box->Width(), 121);
  EXPECT_FALSE(Box->ControlStyle().Contains(gui::csDoubleClicks));
  EXPECT_EQ(Count.Clicks, 0);
  // The properties' defaults.
  TcxCheckBoxProperties* p = Box->Properties();
  EXPECT_EQ(p->DisplayChecked(), "True");
  EXPECT_EQ(p->DisplayUnchecked(), "False");
  EXPECT_EQ(p->DisplayGrayed(), "");
  EXPECT_EQ(p->GlyphCount(), 6);
  EXPECT_EQ(p->NullStyle(), nssGrayedChecked);
  EXPECT_TRUE(p->ValueGrayed().IsNull());
}

TEST_F(CheckBoxTest, ClicksCycleWithAndWithoutGrayed) {
  struct Case {
    bool AllowGrayed;
    TcxCheckBoxState From;
    std::vector<TcxCheckBoxState> Then;
  };
  const Case cases[] = {
      {false, cbsUnchecked, {cbsChecked, cbsUnchecked, cbsChecked}},
      {false, cbsGrayed, {cbsChecked, cbsUnchecked}},
      {true, cbsUnchecked, {cbsGrayed, cbsChecked, cbsUnchecked}},
  };
  for (const Case& c : cases) {
    Box->Properties()->SetAllowGrayed(c.AllowGrayed);
    Box->SetState(c.From);
    Count.Clicks = Count.Changes = 0;
    int n = 0;
    for (TcxCheckBoxState expected : c.Then) {
      ClickBox();
      ++n;
      EXPECT_EQ(Box->State(), expected) << "grayed " << c.AllowGrayed << " from " << int(c.From) << " click " << n;
    }
    EXPECT_EQ(Count.Clicks, n) << "one OnClick a click";
    EXPECT_EQ(Count.Changes, n);
  }
  // A press dragged off the box and released elsewhere does not toggle.
  const TcxCheckBoxState before = Box->State();
  const win::POINT in = At(Box, 5, 8), out = At(Other, 5, 5);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectMouseDown(in.x, in.y);
  Settle();
  EXPECT_EQ(Box->ViewInfo()->CheckBoxState, cpsPressed);
  Display->InjectMouseMove(out.x, out.y);
  Display->InjectMouseUp(out.x, out.y);
  Settle();
  EXPECT_EQ(Box->State(), before);
}

TEST_F(CheckBoxTest, ValueRules) {
  TcxCheckBoxProperties* p = Box->Properties();
  p->SetValueChecked(rtl::Null());  // refused
  EXPECT_TRUE(p->ValueChecked().AsBoolean());
  p->SetValueChecked(p->ValueUnchecked());  // already the unchecked value
  EXPECT_TRUE(p->ValueChecked().AsBoolean());
  p->SetValueUnchecked(rtl::Null());
  EXPECT_EQ(p->ValueUnchecked().VarType(), rtl::varBoolean);
  p->SetValueGrayed(rtl::Variant(int32_t(2)));
  EXPECT_EQ(p->ValueGrayed().AsInteger(), 2);
  p->SetValueGrayed(rtl::Null());  // Null is fine for grayed
  EXPECT_TRUE(p->ValueGrayed().IsNull());

  p->SetValueChecked(rtl::Variant(std::string("Y")));
  p->SetValueUnchecked(rtl::Variant(std::string("N")));
  struct Case {
    rtl::Variant Value;
    TcxCheckBoxState State;
    const char* Text;
  };
  const Case cases[] = {
      {rtl::Variant(std::string("Y")), cbsChecked, "True"},
      {rtl::Variant(std::string("N")), cbsUnchecked, "False"},
      {rtl::Variant(std::string("maybe")), cbsGrayed, ""},
      {rtl::Null(), cbsGrayed, ""},
      {rtl::Unassigned(), cbsGrayed, ""},
  };
  for (const Case& c : cases) {
    Box->SetEditValueProp(c.Value);
    EXPECT_EQ(Box->State(), c.State) << rtl::VarToStr(c.Value);
    std::string text;
    p->GetDisplayTextW(c.Value, false, text, false);
    EXPECT_EQ(text, c.Text);
  }
  // The state written gives the value of that state.
  Box->SetChecked(true);
  EXPECT_EQ(rtl::VarToStr(Box->EditValue()), "Y");
  Box->SetState(cbsUnchecked);
  EXPECT_EQ(rtl::VarToStr(Box->EditValue()), "N");
  // Valid only as one of the three values, of the same type.
  EXPECT_TRUE(p->IsEditValueValid(rtl::Variant(std::string("Y")), false));
  EXPECT_TRUE(p->IsEditValueValid(rtl::Null(), false));
  EXPECT_FALSE(p->IsEditValueValid(rtl::Variant(std::string("maybe")), false));
  EXPECT_TRUE(p->CompareDisplayValues(rtl::Null(), rtl::Variant(std::string("maybe"))));
  EXPECT_FALSE(p->CompareDisplayValues(rtl::Null(), rtl::Variant(std::string("Y"))));
  // Clear unchecks.
  Box->SetChecked(true);
  Box->Clear();
  EXPECT_EQ(Box->State(), cbsUnchecked);
}

// A value that equals nothing, itself included, could be set but never read
// back as its state: checked or unchecked refuse it; as grayed it reads back,
// as every other value does.
TEST_F(CheckBoxTest, AValueThatEqualsNothingIsNoCheckedOrUncheckedValue) {
  TcxCheckBoxProperties* p = Box->Properties();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const rtl::Variant& v : {rtl::Variant(nan), rtl::Variant(float(nan)), rtl::VarArrayOf({rtl::Variant(nan)})}) {
    p->SetValueChecked(v);
    p->SetValueUnchecked(v);
    EXPECT_EQ(p->ValueChecked().VarType(), rtl::varBoolean) << int(v.VarType());
    EXPECT_EQ(p->ValueUnchecked().VarType(), rtl::varBoolean) << int(v.VarType());
    Box->SetChecked(true);
    EXPECT_EQ(Box->State(), cbsChecked);
    Box->SetChecked(false);
    EXPECT_EQ(Box->State(), cbsUnchecked);
    p->SetValueGrayed(v);
    Box->SetState(cbsGrayed);
    EXPECT_EQ(Box->State(), cbsGrayed);
    p->SetValueGrayed(rtl::Null());
  }
}

// Assign takes the three values as a set, whichever of the target's own
// values they meet in another state, and the box then shows each state.
TEST_F(CheckBoxTest, AssignTakesTheThreeValuesWhereverTheyOverlap) {
  using V = rtl::Variant;
  const V yes(std::string("Y")), no(std::string("N")), x(std::string("X")), one(int32_t(1)), zero(int32_t(0));
  struct Values {
    V Checked, Grayed, Unchecked;
  };
  const struct {
    const char* Name;
    Values Target, Source;
  } cases[] = {
      {"source checked = target grayed", {V(true), x, V(false)}, {x, rtl::Null(), V(false)}},
      {"source grayed = target unchecked", {V(true), rtl::Null(), x}, {V(true), x, V(false)}},
      {"source unchecked = target checked", {yes, rtl::Null(), V(false)}, {V(true), rtl::Null(), yes}},
      {"checked and unchecked swapped", {one, rtl::Null(), zero}, {zero, rtl::Null(), one}},
      {"every value moved on", {yes, x, no}, {x, no, yes}},
      {"nothing shared", {V(true), rtl::Null(), V(false)}, {yes, x, no}},
  };
  const auto put = [](TcxCheckBoxProperties* p, const Values& v) {
    // Cleared first, so the setters take any three distinct values.
    p->SetValueGrayed(V(std::string("cleared g")));
    p->SetValueChecked(V(std::string("cleared c")));
    p->SetValueUnchecked(V(std::string("cleared u")));
    p->SetValueGrayed(v.Grayed);
    p->SetValueChecked(v.Checked);
    p->SetValueUnchecked(v.Unchecked);
  };
  auto* source = rtl::Create<TcxCheckBoxProperties>(nullptr);
  rtl::TFinally freeSource([&] { source->Free(); });
  TcxCheckBoxProperties* target = Box->Properties();
  for (const auto& c : cases) {
    put(source, c.Source);
    put(target, c.Target);
    ASSERT_TRUE(VariantsEqual(target->ValueGrayed(), c.Target.Grayed)) << c.Name << ": the fixture";
    target->Assign(source);
    EXPECT_TRUE(VariantsEqual(target->ValueChecked(), c.Source.Checked)) << c.Name;
    EXPECT_TRUE(VariantsEqual(target->ValueGrayed(), c.Source.Grayed)) << c.Name;
    EXPECT_TRUE(VariantsEqual(target->ValueUnchecked(), c.Source.Unchecked)) << c.Name;
    Box->SetEditValueProp(c.Source.Checked);
    EXPECT_EQ(Box->State(), cbsChecked) << c.Name;
    Box->SetEditValueProp(c.Source.Unchecked);
    EXPECT_EQ(Box->State(), cbsUnchecked) << c.Name;
    Box->SetEditValueProp(c.Source.Grayed);
    EXPECT_EQ(Box->State(), cbsGrayed) << c.Name;
  }
}

TEST_F(CheckBoxTest, SpacePressedAndReleasedTogglesOnceLeavingCancels) {
  Box->SetFocus();
  Settle();
  Count.Clicks = Count.Changes = 0;
  Display->InjectKeyDown(win::VK_SPACE);
  Settle();
  EXPECT_TRUE(Box->PressedBySpace());
  EXPECT_EQ(Box->ViewInfo()->CheckBoxState, cpsPressed);
  EXPECT_EQ(Box->State(), cbsUnchecked) << "nothing yet while held";
  Display->InjectKeyUp(win::VK_SPACE);
  Settle();
  EXPECT_FALSE(Box->PressedBySpace());
  EXPECT_EQ(Box->State(), cbsChecked);
  EXPECT_EQ(Count.Clicks, 1);

  // Held, then the focus goes elsewhere: no toggle, the press is gone.
  Display->InjectKeyDown(win::VK_SPACE);
  Settle();
  ASSERT_TRUE(Box->PressedBySpace());
  Other->SetFocus();
  Settle();
  Display->InjectKeyUp(win::VK_SPACE);
  Settle();
  EXPECT_FALSE(Box->PressedBySpace());
  EXPECT_EQ(Box->State(), cbsChecked);
  EXPECT_NE(Box->ViewInfo()->CheckBoxState, cpsPressed);
  EXPECT_EQ(Count.Clicks, 1);
}

// In place (a grid's cell) a space toggles the box once, by its character
// or by its press and release, whichever comes first.
TEST_F(CheckBoxTest, InPlaceASpaceTogglesOnce) {
  auto* cell = rtl::Create<TcxCheckBox>(Form, true);
  cell->SetBounds(10, 120, 80, 21);
  cell->SetParent(Form);
  cell->SetFocus();
  Settle();
  for (const TcxCheckBoxState expected : {cbsChecked, cbsUnchecked}) {
    Display->InjectKey(win::VK_SPACE);
    Settle();
    EXPECT_EQ(cell->State(), expected);
  }
}

TEST_F(CheckBoxTest, TheAcceleratorFocusesAndToggles) {
  Other->SetFocus();
  Settle();
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('T');
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  EXPECT_TRUE(Box->Focused());
  EXPECT_EQ(Box->State(), cbsChecked);
  EXPECT_EQ(Count.Clicks, 1);
}

TEST_F(CheckBoxTest, TheActionLinkTiesCheckedBothWays) {
  auto* action = rtl::Create<gui::TAction>(Form);
  action->SetCaption("&Tiles");
  action->SetAutoCheck(true);
  action->SetChecked(true);
  Box->SetOnClick({});
  Box->SetAction(action);
  EXPECT_TRUE(Box->Checked()) << "the action's Checked taken";
  EXPECT_FALSE(Box->IsStateStored()) << "the action decides it";
  action->SetChecked(false);
  EXPECT_FALSE(Box->Checked());
  EXPECT_EQ(Count.Changes, 0) << "set through the link silently";
  // The user's click reaches the action, which follows.
  ClickBox();
  EXPECT_TRUE(Box->Checked());
  EXPECT_TRUE(action->Checked());
  ClickBox();
  EXPECT_FALSE(Box->Checked());
  EXPECT_FALSE(action->Checked());
  // A grayed box is not linked.
  EXPECT_TRUE(Box->ActionLink()->IsCheckedLinked());
  Box->LockClick(true);  // no click, so the action does not run
  Box->SetState(cbsGrayed);
  Box->LockClick(false);
  ASSERT_EQ(Box->State(), cbsGrayed);
  EXPECT_FALSE(Box->ActionLink()->IsCheckedLinked());
  Box->SetAction(nullptr);
}

// Null under each null style, ultra-flat: the interior's fill and where
// the tick goes.
TEST_F(CheckBoxTest, NullIsDrawnByTheNullStyle) {
  Box->Style()->SetBorderStyle(ebsUltraFlat);
  Box->Style()->SetHotTrack(false);
  Box->SetEditValueProp(rtl::Null());
  ASSERT_EQ(Box->State(), cbsGrayed);
  struct Case {
    TcxCheckBoxNullValueShowingStyle Null;
    TColor Face;
    bool Tick;
  };
  const Case cases[] = {
      {nssUnchecked, gui::clWindow, false},
      {nssInactive, gui::clBtnFace, false},
      {nssGrayedChecked, gui::clWindow, true},
  };
  gui::TBitmap* mask = CheckTickMask();
  for (const Case& c : cases) {
    Box->Properties()->SetNullStyle(c.Null);
    Shoot();
    const TRect g = Box->ViewInfo()->CheckBoxRect;
    const TRect inner = cxRectDeflate(g, 2);
    int ticks = 0, faces = 0, wrong = 0;
    for (int y = inner.top; y < inner.bottom; ++y)
      for (int x = inner.left; x < inner.right; ++x) {
        const win::COLORREF px = Pixel(Box, x, y);
        const bool black = mask->Canvas()->Pixels(x - g.left, y - g.top) == gui::clBlack;
        if (c.Tick && black) {
          ticks += px == gui::ColorToRGB(gui::clBtnShadow);
          wrong += px != gui::ColorToRGB(gui::clBtnShadow);
        } else {
          faces += px == gui::ColorToRGB(c.Face);
          wrong += px != gui::ColorToRGB(c.Face);
        }
      }
    EXPECT_EQ(wrong, 0) << "null style " << int(c.Null);
    EXPECT_GT(faces, 0);
    if (c.Tick) EXPECT_GT(ticks, 6);
  }
}

// The caption 3 px beside the glyph on either side; centred, no caption
// and the focus rectangle round the client area less 1.
// The parent painted under a transparent box may free itself, and the box
// with it: the box's painting ends there.
TEST_F(CheckBoxTest, ABoxFreedWhileItsParentPaintsUnderItIsLeftAlone) {
  auto* parent = rtl::Create<fdtest::TFreedWhenPaintedForAChild>(Form);
  parent->SetBounds(150, 10, 140, 60);
  parent->SetParent(Form);
  auto* box = rtl::Create<TcxCheckBox>(parent);
  box->SetCaption("Under");
  box->SetBounds(5, 5, 121, 21);
  box->SetTransparent(true);
  box->SetParent(parent);
  Settle();
  const rtl::TObjectWatch alive(box);
  parent->FreeOnCopy = 1;
  win::InvalidateRect(box->Handle(), nullptr, true);
  Shoot();
  EXPECT_FALSE(alive.Alive());
}

TEST_F(CheckBoxTest, GlyphCaptionAndFocusRectangle) {
  Box->SetFocus();
  Settle();
  TcxCustomCheckBoxViewInfo* vi = Box->ViewInfo();
  const win::SIZE glyph = CalcEditCheckSize(nullptr, 0, false);
  EXPECT_EQ(vi->CheckBoxRect.left, vi->ClientArea.left + 2);
  EXPECT_EQ(vi->CheckBoxRect.right - vi->CheckBoxRect.left, glyph.cx);
  EXPECT_EQ(vi->TextRect.left, vi->CheckBoxRect.right + 3);
  EXPECT_FALSE(cxRectIsEmpty(vi->FocusRect));
  EXPECT_GE(vi->FocusRect.left, vi->TextRect.left - 1);

  Box->Properties()->SetGlyphAlignment(gui::taRightJustify);
  Settle();
  EXPECT_EQ(vi->CheckBoxRect.right, vi->ClientArea.right - 2);
  EXPECT_EQ(vi->TextRect.right, vi->CheckBoxRect.left - 3);

  Box->Properties()->SetGlyphAlignment(gui::taCenter);
  Settle();
  EXPECT_EQ(vi->CheckBoxRect.left,
            vi->ClientArea.left + 2 + (vi->ClientArea.right - vi->ClientArea.left - 4 - glyph.cx) / 2);
  const TRect client = cxRectDeflate(vi->ClientArea, 1);
  EXPECT_TRUE(win::EqualRect(&vi->FocusRect, &client));
  // No caption ink in a centred box: beside the glyph is all background.
  Shoot();
  const win::COLORREF back = Pixel(Box, 1, 1);
  for (int x = 3; x < vi->CheckBoxRect.left - 1; ++x)
    EXPECT_EQ(Pixel(Box, x, Box->Height() / 2), back) << x;
}

// A focused box that hot-tracks shows the focused style's frame, however
// its view is worked out: a view data calculated twice (as a host reusing
// one does) paints what a fresh one paints, and the focused style already
// holds the stronger frame, so the box adds no step of its own to it.
TEST_F(CheckBoxTest, AReusedViewDataPaintsAsAFreshOne) {
  Box->Style()->SetHotTrack(true);
  Box->SetFocus();
  Settle();
  const TRect bounds{0, 0, Box->Width(), Box->Height()};
  const TcxContainerViewInfoClass viClass = Box->Properties()->PropertiesClass()->GetViewInfoClass();
  for (const auto& [normal, shown] : {std::pair{ebsNone, ebsFlat}, std::pair{ebsSingle, ebsThick},
                                      std::pair{ebsFlat, ebs3D}, std::pair{ebs3D, ebs3D}}) {
    Box->Style()->SetBorderStyle(normal);
    Settle();
    fdtest::TPixelBitmap fresh(bounds.right, bounds.bottom), reused(bounds.right, bounds.bottom);
    auto* freshInfo = static_cast<TcxCustomCheckBoxViewInfo*>(viClass());
    auto* reusedInfo = static_cast<TcxCustomCheckBoxViewInfo*>(viClass());
    TcxCustomEditViewData* once = Box->CreateViewData();
    TcxCustomEditViewData* twice = Box->CreateViewData();
    const TPoint away{-1, -1};
    once->Calculate(fresh.Canvas(), bounds, away, -1, {}, freshInfo, false);
    twice->Calculate(reused.Canvas(), bounds, away, -1, {}, reusedInfo, false);
    twice->Calculate(reused.Canvas(), bounds, away, -1, {}, reusedInfo, false);
    EXPECT_EQ(freshInfo->CheckBorderStyle, shown) << int(normal);
    EXPECT_EQ(reusedInfo->CheckBorderStyle, shown) << int(normal);
    freshInfo->Paint(fresh.Canvas());
    reusedInfo->Paint(reused.Canvas());
    int differing = 0;
    for (int y = 0; y < bounds.bottom; ++y)
      for (int x = 0; x < bounds.right; ++x) differing += fresh.At(x, y) != reused.At(x, y);
    EXPECT_EQ(differing, 0) << int(normal);
    once->Free();
    twice->Free();
    freshInfo->Free();
    reusedInfo->Free();
  }
}

// In a cell without a caption the glyph is centred, or placed by its
// alignment two pixels in from the side when asked to; a single check
// frame is drawn in the button shadow colour; the size a host asks is the
// glyph's and four more.
TEST_F(CheckBoxTest, InACellTheGlyphIsPlacedByItsAlignmentWhenAsked) {
  auto* cell = rtl::Create<TcxCheckBox>(Form, true);
  cell->SetBounds(10, 120, 80, 21);
  cell->SetParent(Form);
  Settle();
  TcxCustomCheckBoxViewInfo* vi = cell->ViewInfo();
  const win::SIZE glyph = CalcEditCheckSize(nullptr, 0, false);
  const TRect client = vi->ClientArea;
  EXPECT_EQ(vi->CheckBoxRect.left, client.left + (client.right - client.left - glyph.cx) / 2) << "centred";
  cell->Properties()->SetUseAlignmentWhenInplace(true);
  cell->Properties()->SetGlyphAlignment(gui::taLeftJustify);
  Settle();
  EXPECT_EQ(vi->CheckBoxRect.left, vi->ClientArea.left + 2);
  cell->Properties()->SetGlyphAlignment(gui::taRightJustify);
  Settle();
  EXPECT_EQ(vi->CheckBoxRect.right, vi->ClientArea.right - 2);
  cell->Style()->SetBorderStyle(ebsSingle);
  Settle();
  EXPECT_EQ(vi->CheckBorderStyle, ebsSingle);
  EXPECT_EQ(vi->LineColor, gui::clBtnShadow);

  TcxCustomEditViewData* data = cell->CreateViewData();
  TcxEditSizeProperties request;
  request.Width = -1;
  win::SIZE size{};
  fdtest::TPixelBitmap bmp(10, 10);
  data->GetEditSize(bmp.Canvas(), rtl::Null(), request, size);
  EXPECT_EQ(size.cx, glyph.cx + 4);
  // A preview draws the box checked, whatever the value.
  auto* preview = static_cast<TcxCustomCheckBoxViewInfo*>(cell->Properties()->PropertiesClass()->GetViewInfoClass()());
  data->PreviewMode = true;
  data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(false), preview);
  EXPECT_EQ(preview->State, cbsChecked);
  preview->Free();
  data->Free();
}

TEST_F(CheckBoxTest, ADisabledCaptionIsEmbossedUnlessTheTextColourIsSet) {
  Box->SetCaption("WWW");
  Box->SetEnabled(false);
  Shoot();
  const TRect t = Box->ViewInfo()->TextRect;
  auto count = [&](TColor Colour) {
    int n = 0;
    for (int y = t.top; y < t.bottom; ++y)
      for (int x = t.left; x < t.right; ++x) n += Pixel(Box, x, y) == gui::ColorToRGB(Colour);
    return n;
  };
  EXPECT_GT(count(gui::clBtnHighlight), 0) << "the light copy";
  EXPECT_GT(count(gui::clBtnShadow), 0) << "the dark one";
  Box->StyleDisabled()->SetTextColor(gui::clRed);
  Shoot();
  EXPECT_GT(count(gui::clRed), 0);
  EXPECT_EQ(count(gui::clBtnHighlight), 0);
}

TEST_F(CheckBoxTest, PropertiesStreamWhatDiffers) {
  Box->Properties()->SetValueChecked(rtl::Variant(int32_t(1)));
  Box->Properties()->SetDisplayChecked("Yes");
  Box->Properties()->SetNullStyle(nssInactive);
  Box->SetChecked(true);
  const std::string bytes = fwtest::WrittenComponent(Box);
  auto* copy = rtl::Create<TcxCheckBox>(nullptr);
  rtl::TFinally freed([&] { copy->Free(); });
  auto* s = rtl::Create<rtl::TMemoryStream>();
  rtl::TFinally freedStream([&] { s->Free(); });
  s->Write(bytes.data(), rtl::Integer(bytes.size()));
  s->SetPosition(0);
  s->ReadComponent(copy);
  EXPECT_EQ(copy->Properties()->ValueChecked().AsInteger(), 1);
  EXPECT_EQ(copy->Properties()->DisplayChecked(), "Yes");
  EXPECT_EQ(copy->Properties()->DisplayUnchecked(), "False");
  EXPECT_EQ(copy->Properties()->NullStyle(), nssInactive);
  EXPECT_EQ(copy->State(), cbsChecked);
  EXPECT_EQ(copy->Caption(), "&Tiles");
  EXPECT_EQ(bytes.find("ValueUnchecked"), std::string::npos) << "a default is not written";
}

// The filter helper: a fixed list of the two values' texts, no provider,
// the operators, and the list's item to a value and back.
TEST_F(CheckBoxTest, TheFilterHelperListsCheckedThenUnchecked) {
  TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindHelper(TcxCheckBoxProperties::StaticPropertiesClass());
  ASSERT_NE(helper, nullptr);
  ASSERT_NE(dynamic_cast<const TcxFilterCheckBoxHelper*>(helper), nullptr);
  TcxCheckBoxProperties* check = Box->Properties();
  check->SetDisplayChecked("Yes");
  check->SetDisplayUnchecked("No");
  check->SetValueChecked(rtl::Variant(std::string("Y")));
  check->SetValueUnchecked(rtl::Variant(std::string("N")));
  auto* edit = rtl::Create<checktest::TComboStandIn>(Form);
  auto* combo = static_cast<TcxComboBoxProperties*>(edit->ActiveProperties());
  combo->Items()->Add("stale");
  combo->OnChange = rtl::TNotifyEvent(&Count, &TCounter::Changed);
  helper->InitializeProperties(combo, check, false);
  ASSERT_EQ(combo->Items()->Count(), 2);
  EXPECT_EQ(combo->Items()->Strings(0), "Yes");
  EXPECT_EQ(combo->Items()->Strings(1), "No");
  EXPECT_EQ(combo->DropDownListStyle(), lsFixedList);
  EXPECT_EQ(combo->EditingMode(), 2);
  EXPECT_EQ(combo->DefaultValuesProvider(), nullptr);
  EXPECT_FALSE(bool(combo->OnChange));
  EXPECT_EQ(helper->GetSupportedOperators(combo, nullptr, true), 0x0606);
  EXPECT_TRUE(helper->ShowsDisplayValue());

  const struct {
    rtl::Variant Value;
    const char* Shown;  // the list's line, "" for none
    const char* Back;   // the value read back
  } cases[] = {
      {rtl::Variant(std::string("Y")), "Yes", "Y"},
      {rtl::Variant(std::string("N")), "No", "N"},
      {rtl::Null(), "", ""},
  };
  for (const auto& c : cases) {
    helper->ApplyFilterValue(edit, check, c.Value);
    EXPECT_EQ(rtl::VarToStr(edit->EditValue()), c.Shown);
    rtl::Variant value;
    std::string text;
    helper->GetFilterValue(edit, check, value, text);
    EXPECT_EQ(rtl::VarToStr(value), c.Back);
    EXPECT_EQ(text, c.Shown);
  }
}

}  // namespace
