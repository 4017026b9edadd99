// The group box on the headless display: the frame and caption of the top
// left place with the caption's height, the 13 caption places, side
// captions turned and without prefixes, the centred caption inside an
// unbroken frame, no shadow at the bottom or right, the accelerator
// focusing the first child; then the button group: balanced columns, row
// heights, children made and freed with the items, no items laying out
// nothing, and the arrow keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "editors/cxGroupBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace grouptest {

using namespace editors;

class TTestGroupBox : public TcxCustomGroupBox {
  RTL_DECLARE_CLASS(TTestGroupBox, TcxCustomGroupBox)
 public:
  using TcxCustomGroupBox::TcxCustomGroupBox;
};

// A child of an item: a focusable control that joins the group's list.
class TItemControl : public fwtest::TTestControl {
  RTL_DECLARE_CLASS(TItemControl, fwtest::TTestControl)
 public:
  using fwtest::TTestControl::TTestControl;
  TcxCustomButtonGroup* Group = nullptr;

 protected:
  void Destruct() override {
    if (Group) Group->RemoveButton(this);
    inherited::Destruct();
  }
};

class TTestButtonGroup : public TcxCustomButtonGroup {
  RTL_DECLARE_CLASS(TTestButtonGroup, TcxCustomButtonGroup)
 public:
  using TcxCustomButtonGroup::TcxCustomButtonGroup;
  gui::TWinControl* CreateButton() override {
    auto* c = rtl::Create<TItemControl>(this);
    c->Group = this;
    AddButton(c);
    return c;
  }
};

}  // namespace grouptest

RTL_IMPLEMENT_CLASS(grouptest::TTestGroupBox)
RTL_IMPLEMENT_CLASS(grouptest::TItemControl)
RTL_IMPLEMENT_CLASS(grouptest::TTestButtonGroup)

namespace {

using namespace editors;
using grouptest::TTestButtonGroup;
using grouptest::TTestGroupBox;

class GroupBoxTest : public fdtest::DistinctColoursTest {
 protected:
  void SetUp() override {
    DistinctColoursTest::SetUp();
    Form = NewForm("GroupForm", {100, 100, 500, 400});
    Box = rtl::Create<TTestGroupBox>(Form);
    Box->SetName("Box");
    Box->SetCaption("&Output");
    Box->SetBounds(10, 10, 200, 120);
    Box->Style()->SetBorderStyle(ebsSingle);
    Box->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    DistinctColoursTest::TearDown();
  }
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
  int QqHeight() {
    TcxCanvas* canvas = GetScreenCanvas();
    canvas->SetFont(Box->CaptionFont());
    return canvas->TextHeight("Qq");
  }
  TRect Extent(bool Client) {
    TcxCustomEditViewData* data = Box->CreateViewData();
    rtl::TFinally freed([&] { data->Free(); });
    TRect r;
    if (Client)
      data->GetClientExtent(Box->ViewInfo(), r);
    else
      data->GetBorderExtent(r);
    return r;
  }

  gui::TForm* Form = nullptr;
  TTestGroupBox* Box = nullptr;
  std::vector<uint32_t> Screen;
};

// A caption 13 pixels high: the border extent 7 at the top, the line at
// y = 6, the caption from x = 8, children from y = 16.
TEST_F(GroupBoxTest, TopLeftWithAThirteenPixelCaption) {
  int size = 6;
  for (; size <= 14; ++size) {
    Box->Style()->Font()->SetSize(size);
    Settle();
    if (QqHeight() == 13) break;
  }
  ASSERT_EQ(QqHeight(), 13) << "no font size gives a 13-pixel caption";
  auto* child = NewControl(Box, "Child", {0, 0, 10, 10});
  child->SetAlign(gui::alClient);
  Shoot();
  EXPECT_EQ(Extent(false).top, 7);
  EXPECT_EQ(Extent(true).top, 16);
  EXPECT_EQ(child->Top(), 16);
  EXPECT_EQ(Box->ViewInfo()->CaptionRect.left, 8);
  EXPECT_EQ(Box->ViewInfo()->CaptionRect.top, 0);
  const win::COLORREF line = gui::ColorToRGB(Box->Style()->BorderColor());
  EXPECT_EQ(Pixel(Box, 3, 6), line);
  EXPECT_EQ(Pixel(Box, Box->Width() - 2, 6), line);
  EXPECT_NE(Pixel(Box, 3, 5), line);
  EXPECT_NE(Pixel(Box, 3, 7), line);
  // The caption breaks the line.
  bool gap = false;
  for (int x = 8; x < Box->ViewInfo()->CaptionRect.right; ++x) gap |= Pixel(Box, x, 6) != line;
  EXPECT_TRUE(gap);
}

TEST_F(GroupBoxTest, CaptionPlacesOverTheThirteen) {
  const int h = QqHeight();
  for (int a = alTopLeft; a <= alCenterCenter; ++a) {
    const auto align = TcxCaptionAlignment(a);
    Box->SetAlignment(align);
    Settle();
    const TRect r = Box->ViewInfo()->CaptionRect;
    const int w = Box->Width(), ht = Box->Height();
    SCOPED_TRACE(a);
    ASSERT_FALSE(cxRectIsEmpty(r));
    if (a <= alTopRight) EXPECT_EQ(r.top, 0);
    if (a >= alBottomLeft && a <= alBottomRight) EXPECT_EQ(r.bottom, ht - 2);
    if (a == alTopLeft || a == alBottomLeft) EXPECT_EQ(r.left, 8);
    if (a == alTopRight || a == alBottomRight) EXPECT_EQ(r.right, w - 8);
    if (a == alTopCenter || a == alCenterCenter) EXPECT_LE(std::abs((r.left + r.right) - w), 1);
    if (IsVerticalCaption(align)) {
      EXPECT_EQ(r.right - r.left, h) << "across the edge: the text height";
      EXPECT_GT(r.bottom - r.top, h) << "along the edge: the text";
      EXPECT_EQ(Box->ShownCaption(), "Output") << "no prefix on the sides";
      EXPECT_EQ(Box->CaptionFont()->Orientation(), a <= alLeftBottom ? 900 : 2700);
      if (a <= alLeftBottom) EXPECT_EQ(r.left, -1);
      else EXPECT_EQ(r.right, w + 1);
    } else {
      EXPECT_EQ(Box->ShownCaption(), "&Output");
      EXPECT_EQ(Box->CaptionFont()->Orientation(), 0);
    }
    if (a == alLeftTop || a == alRightTop) EXPECT_EQ(r.top, 8);
    if (a == alRightBottom) EXPECT_EQ(r.bottom, ht - 8);
  }
}

// Every place, with and without a shadow, on a box of odd sides: the
// caption's rectangle as the placing rules give it from the caption's
// extent (W along the text, H across it), and the children past the whole
// caption on its side.
TEST_F(GroupBoxTest, CaptionPlacesFollowThePlacingRules) {
  Box->SetBounds(10, 10, 201, 121);
  auto* child = NewControl(Box, "Child", {0, 0, 10, 10});
  child->SetAlign(gui::alClient);
  for (const bool shadow : {false, true}) {
    Box->Style()->SetShadow(shadow);
    Box->SetAlignment(alTopLeft);
    Settle();
    const TRect first = Box->ViewInfo()->CaptionRect;
    const int W = first.right - first.left, H = first.bottom - first.top, S = shadow ? 3 : 0;
    const int w = Box->Width(), h = Box->Height();
    ASSERT_EQ(first.left, 8);
    const int centreLeft = (w - S - W) / 2, rightRight = w - 8 - S, b = (h - S) - (h - S - W) / 2, t = (h - W) / 2;
    const TRect expected[] = {
        {8, 0, 8 + W, H},                                       // alTopLeft
        {centreLeft, 0, centreLeft + W, H},                     // alTopCenter
        {rightRight - W, 0, rightRight, H},                     // alTopRight
        {8, h - H - 2, 8 + W, h - 2},                           // alBottomLeft
        {centreLeft, h - H - 2, centreLeft + W, h - 2},         // alBottomCenter
        {rightRight - W, h - H - 2, rightRight, h - 2},         // alBottomRight
        {-1, 8, H - 1, 8 + W},                                  // alLeftTop
        {-1, b - W, H - 1, b},                                  // alLeftCenter
        {-1, h - S - 8 - W, H - 1, h - S - 8},                  // alLeftBottom
        {w - H + 1, 8, w + 1, 8 + W},                           // alRightTop
        {w - H + 1, t, w + 1, t + W},                           // alRightCenter
        {w - H + 1, h - 8 - W, w + 1, h - 8},                   // alRightBottom
        {centreLeft, (h - S - H) / 2, centreLeft + W, (h - S - H) / 2 + H},  // alCenterCenter
    };
    for (int a = alTopLeft; a <= alCenterCenter; ++a) {
      SCOPED_TRACE(std::to_string(a) + (shadow ? " with a shadow" : ""));
      Box->SetAlignment(TcxCaptionAlignment(a));
      Settle();
      EXPECT_EQ(Box->ViewInfo()->CaptionRect, expected[a]);
      const TRect c = child->BoundsRect();
      if (a <= alTopRight) EXPECT_EQ(c.top, H + 3);
      else if (a <= alBottomRight) EXPECT_EQ(h - c.bottom, H + 3);
      else if (a <= alLeftBottom) EXPECT_EQ(c.left, H + 3);
      else if (a <= alRightBottom) EXPECT_EQ(w - c.right, H + 3);
      else EXPECT_LT(c.top, H) << "the children start inside the frame";
    }
  }
}

// The caption's rectangle and the children's place follow what they are
// made from: the caption, the caption's font, the box's size.
TEST_F(GroupBoxTest, CaptionAndChildrenFollowWhatTheyAreMadeFrom) {
  auto* child = NewControl(Box, "Child", {0, 0, 10, 10});
  child->SetAlign(gui::alClient);
  Box->SetAlignment(alTopRight);
  Settle();
  const TRect before = Box->ViewInfo()->CaptionRect;
  Box->SetCaption("&Output of the whole tiling run");
  Settle();
  EXPECT_LT(Box->ViewInfo()->CaptionRect.left, before.left) << "a longer caption";
  for (const int size : {20, 6}) {
    Box->Style()->Font()->SetSize(size);
    Settle();
    EXPECT_EQ(Box->ViewInfo()->CaptionRect.bottom, QqHeight()) << size;
    EXPECT_EQ(child->Top(), QqHeight() + 3) << size;
  }
  Box->SetWidth(Box->Width() + 40);
  Settle();
  EXPECT_EQ(Box->ViewInfo()->CaptionRect.right, Box->Width() - 8) << "a wider box";
}

// Turned captions read along the edge: their ink is taller than wide.
TEST_F(GroupBoxTest, SideCaptionsAreTurned) {
  for (TcxCaptionAlignment a : {alLeftCenter, alRightCenter}) {
    Box->SetAlignment(a);
    Shoot();
    const TRect r = Box->ViewInfo()->CaptionRect;
    const win::COLORREF back = Pixel(Box, Box->Width() / 2, Box->Height() / 2);
    TRect ink{1000, 1000, -1, -1};
    for (int y = std::max(0, int(r.top)); y < std::min(Box->Height(), int(r.bottom)); ++y)
      for (int x = std::max(0, int(r.left)); x < std::min(Box->Width(), int(r.right)); ++x)
        if (Pixel(Box, x, y) != back)
          ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    ASSERT_GT(ink.right, ink.left) << int(a);
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left)) << int(a);
  }
}

TEST_F(GroupBoxTest, CentredCaptionLeavesTheFrameWhole) {
  Box->SetAlignment(alCenterCenter);
  Shoot();
  const TRect plainBorder = Extent(false), client = Extent(true);
  EXPECT_TRUE(win::EqualRect(&plainBorder, &client));
  const win::COLORREF line = gui::ColorToRGB(Box->Style()->BorderColor());
  const int top = Box->ViewInfo()->InnerRect.top - 1;
  for (int x = 8; x < Box->Width() - 8; ++x) EXPECT_EQ(Pixel(Box, x, top), line) << x;
  // An empty caption: no gap either.
  Box->SetAlignment(alTopLeft);
  Box->SetCaption("");
  Shoot();
  EXPECT_TRUE(cxRectIsEmpty(Box->ViewInfo()->CaptionRect));
  const int y = Box->ViewInfo()->InnerRect.top - 1;
  for (int x = 8; x < 40; ++x) EXPECT_EQ(Pixel(Box, x, y), line) << x;
}

// A 3D frame: shadow outside and highlight inside where the box is 3D
// (Ctl3D), else a window-frame line with the box's fill colour inside it.
TEST_F(GroupBoxTest, AThreeDFrameFollowsCtl3D) {
  Box->Style()->SetBorderStyle(ebs3D);
  const struct {
    bool Ctl3D;
    win::COLORREF Outer, Inner;
  } cases[] = {{true, fdtest::RGBOf(gui::clBtnShadow), fdtest::RGBOf(gui::clBtnHighlight)},
               {false, fdtest::RGBOf(gui::clWindowFrame), fdtest::RGBOf(Box->ViewInfo()->FillColor)}};
  for (const auto& c : cases) {
    Box->SetCtl3D(c.Ctl3D);
    Shoot();
    const TRect inner = Box->ViewInfo()->InnerRect;
    const int y = (inner.top + inner.bottom) / 2;
    EXPECT_EQ(Pixel(Box, inner.left - 2, y), c.Outer) << c.Ctl3D;
    EXPECT_EQ(Pixel(Box, inner.left - 1, y), c.Inner) << c.Ctl3D;
  }
}

TEST_F(GroupBoxTest, NoShadowAtTheBottomOrRight) {
  Box->Style()->SetShadow(true);
  const struct {
    TcxCaptionAlignment Align;
    bool Shadow;
  } cases[] = {{alTopLeft, true},     {alLeftTop, true},     {alCenterCenter, true},
               {alBottomLeft, false}, {alBottomRight, false}, {alRightCenter, false}};
  for (const auto& c : cases) {
    Box->SetAlignment(c.Align);
    Settle();
    EXPECT_EQ(Box->ViewInfo()->ShadowShown, c.Shadow) << int(c.Align);
  }
}

TEST_F(GroupBoxTest, TheAcceleratorFocusesTheFirstChild) {
  auto* first = NewControl(Box, "First", {10, 30, 50, 50});
  NewControl(Box, "Second", {60, 30, 100, 50});
  auto* outside = NewControl(Form, "Outside", {250, 10, 290, 30});
  outside->SetFocus();
  Settle();
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('O');
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  EXPECT_TRUE(first->Focused());
  EXPECT_FALSE(Box->Focused());
}

// The first child's OnEnter, run by the accelerator, frees the box: nothing
// of the box is touched after it (the sanitizer stage sees any write).
TEST_F(GroupBoxTest, ABoxFreedWhileItsAcceleratorFocusesIsLeftAlone) {
  struct TFreer : rtl::TObject {
    gui::TControl* Victim = nullptr;
    int Calls = 0;
    void Entered(rtl::TObject*) {
      ++Calls;
      if (Victim) std::exchange(Victim, nullptr)->Free();
    }
  } freer;
  auto* first = NewControl(Box, "First", {10, 30, 50, 50});
  first->SetOnEnter(rtl::TNotifyEvent(&freer, &TFreer::Entered));
  freer.Victim = Box;
  auto* outside = NewControl(Form, "Outside", {250, 10, 290, 30});
  outside->SetFocus();
  Settle();
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('O');
  Display->InjectKeyUp(win::VK_MENU);
  Settle();
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(freer.Victim, nullptr);
  Box = nullptr;
}

// The box painted into a bitmap at its origin and at an offset of a larger
// one looks the same, and leaves what lies outside it alone.
TEST_F(GroupBoxTest, PaintedAtAnOffsetItLooksAsAtTheOrigin) {
  Box->Style()->SetShadow(true);
  const int w = Box->Width(), h = Box->Height(), dx = 13, dy = 7;
  for (const TcxEditBorderStyle border : {ebsSingle, ebsThick, ebsFlat, ebs3D})
    for (const TcxCaptionAlignment a : {alTopLeft, alBottomCenter, alLeftCenter, alRightBottom, alCenterCenter}) {
      SCOPED_TRACE(std::to_string(int(border)) + " " + std::to_string(int(a)));
      Box->Style()->SetBorderStyle(border);
      Box->SetAlignment(a);
      Settle();
      fdtest::TPixelBitmap atOrigin(w, h), atOffset(w + 2 * dx, h + 2 * dy);
      Box->ViewInfo()->Paint(atOrigin.Canvas());
      atOffset.Canvas()->WriteWindowOrigin({-dx, -dy});
      Box->ViewInfo()->Paint(atOffset.Canvas());
      int differing = 0;
      for (int y = 0; y < atOffset.Height(); ++y)
        for (int x = 0; x < atOffset.Width(); ++x) {
          const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
          const win::COLORREF want = inside ? atOrigin.At(x - dx, y - dy) : fdtest::kSentinel;
          if (atOffset.At(x, y) != want && differing++ < 5) ADD_FAILURE() << "at " << x << "," << y;
        }
      EXPECT_EQ(differing, 0);
    }
}

// A transparent box paints its parent under the frame and again under the
// caption; the parent's painting may free the parent, and the box with it:
// the box's painting ends there.
TEST_F(GroupBoxTest, ABoxFreedWhileItsParentPaintsUnderItIsLeftAlone) {
  for (const int when : {1, 2}) {
    SCOPED_TRACE(when == 1 ? "under the frame" : "under the caption");
    auto* parent = rtl::Create<fdtest::TFreedWhenPaintedForAChild>(Form);
    parent->SetBounds(220, 10, 150, 150);
    parent->SetParent(Form);
    auto* box = rtl::Create<TTestGroupBox>(parent);
    box->SetCaption("Inside");
    box->SetBounds(5, 5, 120, 100);
    box->Style()->SetBorderStyle(ebsSingle);
    box->SetTransparent(true);
    box->SetParent(parent);
    Settle();
    const rtl::TObjectWatch boxAlive(box);
    parent->FreeOnCopy = when;
    win::InvalidateRect(box->Handle(), nullptr, true);
    Shoot();
    EXPECT_FALSE(boxAlive.Alive());
  }
}

// A child laid out again as the caption moves or its font changes runs its
// OnResize, which may free the box: the change ends there.
TEST_F(GroupBoxTest, ABoxFreedByAChildItLaysOutIsLeftAlone) {
  struct TFreer : rtl::TObject {
    gui::TControl* Victim = nullptr;
    void Resized(rtl::TObject*) {
      if (Victim) std::exchange(Victim, nullptr)->Free();
    }
  };
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    auto* box = rtl::Create<TTestGroupBox>(Form);
    box->SetCaption("&Inner");
    box->SetBounds(220, 10, 150, 120);
    box->SetParent(Form);
    auto* child = NewControl(box, "Child", {0, 0, 10, 10});
    child->SetAlign(gui::alClient);
    Settle();
    TFreer freer;
    child->SetOnResize(rtl::TNotifyEvent(&freer, &TFreer::Resized));
    freer.Victim = box;
    const rtl::TObjectWatch alive(box);
    if (step == 0) box->SetAlignment(alLeftTop);
    else if (step == 1) box->Style()->Font()->SetSize(24);
    else box->Font()->SetSize(24);
    Settle();
    EXPECT_FALSE(alive.Alive());
  }
}

// In place (a grid's cell) the background is the custom draw's; a handler
// that frees the box and leaves the drawing undone ends the painting.
TEST_F(GroupBoxTest, AnInPlaceBoxFreedByItsCustomDrawIsLeftAlone) {
  struct TFreer : rtl::TObject {
    gui::TControl* Victim = nullptr;
    int Calls = 0;
    void Draw(TcxCustomEditViewInfo*, TcxCanvas*, bool& AHandled) {
      ++Calls;
      AHandled = false;
      if (Victim) std::exchange(Victim, nullptr)->Free();
    }
  } freer;
  auto* cell = rtl::Create<TTestGroupBox>(Form, true);
  cell->SetBounds(250, 60, 140, 80);
  cell->ViewInfo()->OnCustomDraw = TcxEditDrawEvent(&freer, &TFreer::Draw);
  cell->SetParent(Form);
  const rtl::TObjectWatch alive(cell);
  freer.Victim = cell;
  Shoot();
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freer.Calls, 1);
}

// A click inside the frame leaves the focus where it was.
TEST_F(GroupBoxTest, AClickLeavesTheFocusWhereItWas) {
  auto* outside = NewControl(Form, "Outside", {250, 10, 290, 30});
  outside->SetFocus();
  Settle();
  Click(Box, 100, 60);
  EXPECT_TRUE(outside->Focused());
  EXPECT_FALSE(Box->Focused());
}

// An item's glyph: centred across its bounds (the odd pixel rounded toward
// zero), at their left for taRightJustify, else at their right; bounds and
// sizes at the limits of int are held there.
TEST(GroupBoxButtonViewInfo, GlyphRectFor) {
  const struct {
    TRect Bounds;
    win::SIZE Glyph;
    gui::TAlignment Alignment;
    TRect Want;
  } cases[] = {
      {{10, 20, 110, 41}, {13, 13}, gui::taRightJustify, {10, 24, 23, 37}},
      {{10, 20, 110, 41}, {13, 13}, gui::taLeftJustify, {97, 24, 110, 37}},
      {{0, 0, 50, 5}, {8, 8}, gui::taRightJustify, {0, -1, 8, 7}},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}, gui::taLeftJustify,
       {0, 1073741823, INT32_MAX, -1073741825}},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, gui::taRightJustify,
       {INT32_MIN, -1073741824, -1, 1073741823}},
  };
  for (const auto& c : cases) {
    auto* button = rtl::Create<TcxGroupBoxButtonViewInfo>();
    button->Bounds = c.Bounds;
    TRect r{};
    button->GlyphRectFor(nullptr, c.Glyph, r, false, c.Alignment);
    EXPECT_EQ(r, c.Want) << c.Bounds.left << " " << c.Glyph.cx;
    button->Free();
  }
}

// ------------------------------------------------------------ button group

class ButtonGroupTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("ButtonForm", {100, 100, 500, 400});
    Group = rtl::Create<TTestButtonGroup>(Form);
    Group->SetName("Group");
    Group->SetBounds(10, 10, 240, 120);
    Group->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    FoundationTest::TearDown();
  }
  TcxCustomButtonGroupProperties* Props() { return Group->ActiveProperties(); }
  void SetItems(int N, int Columns) {
    Props()->Items()->Clear();
    for (int i = 0; i < N; ++i) Props()->Items()->Add()->SetCaption("Item " + std::to_string(i));
    Props()->SetColumns(Columns);
    Settle();
  }
  gui::TForm* Form = nullptr;
  TTestButtonGroup* Group = nullptr;
};

TEST_F(ButtonGroupTest, BalancedColumnsAndRows) {
  const struct {
    int Items, Columns, ColumnCount, Rows;
  } cases[] = {{7, 3, 3, 3}, {4, 3, 2, 2}, {3, 1, 1, 3}, {2, 5, 2, 1}, {0, 3, 0, 0}};
  for (const auto& c : cases) {
    SetItems(c.Items, c.Columns);
    EXPECT_EQ(Props()->GetColumnCount(), c.ColumnCount) << c.Items << " in " << c.Columns;
    EXPECT_EQ(Props()->GetRowCount(), c.Rows) << c.Items << " in " << c.Columns;
  }
  SetItems(7, 3);
  const int expected[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
  for (int i = 0; i < 7; ++i) {
    auto* info = static_cast<TcxGroupBoxButtonViewInfo*>(Group->ViewInfo()->ButtonsInfo[size_t(i)]);
    EXPECT_EQ(info->Column, expected[i][0]) << i;
    EXPECT_EQ(info->Row, expected[i][1]) << i;
  }
  Props()->SetColumns(0);
  EXPECT_EQ(Props()->Columns(), 1);
  Props()->SetColumns(-4);
  EXPECT_EQ(Props()->Columns(), 1);
}

TEST_F(ButtonGroupTest, RowHeightsSplitTheClientHeight) {
  SetItems(3, 1);
  const TRect client = Group->ViewInfo()->ClientArea;
  Group->SetHeight(Group->Height() + 50 - (client.bottom - client.top));
  Settle();
  const TRect area = Group->ViewInfo()->ClientArea;
  ASSERT_EQ(area.bottom - area.top, 50);
  for (int i = 0; i < 3; ++i) {
    const TRect& b = Group->ViewInfo()->ButtonsInfo[size_t(i)]->Bounds;
    EXPECT_EQ(b.bottom - b.top, 16) << i;
    EXPECT_EQ(b.top, area.top + 1 + 16 * i) << i;
    // The child takes the item's bounds.
    EXPECT_EQ(Group->Buttons(i)->Top(), b.top) << i;
    EXPECT_EQ(Group->Buttons(i)->Height(), 16) << i;
  }
}

TEST_F(ButtonGroupTest, ChildrenComeAndGoWithTheItems) {
  SetItems(3, 1);
  ASSERT_EQ(Group->ButtonCount(), 3);
  gui::TWinControl* first = Group->Buttons(0);
  gui::TWinControl* third = Group->Buttons(2);
  Props()->Items()->Delete(1);
  Settle();
  ASSERT_EQ(Group->ButtonCount(), 2);
  EXPECT_EQ(Group->Buttons(0), first);
  EXPECT_EQ(Group->Buttons(1), third) << "exactly the second child went";
  Props()->Items()->Add()->SetCaption("New");
  EXPECT_EQ(Group->ButtonCount(), 3);
  Props()->Items()->Items(0)->SetEnabled(false);
  EXPECT_FALSE(Group->Buttons(0)->Enabled());
  EXPECT_TRUE(Group->Buttons(1)->Enabled());
  // Without items nothing is laid out, and nothing divides by zero.
  Props()->Items()->Clear();
  Settle();
  EXPECT_EQ(Group->ButtonCount(), 0);
  EXPECT_EQ(Group->ViewInfo()->ButtonCount(), 0);
  Group->SetHeight(Group->Height() + 10);
  Settle();
  // The properties going with their items signal nothing.
  auto* props = rtl::Create<TcxCustomButtonGroupProperties>(nullptr);
  int changes = 0;
  struct TCount : rtl::TObject {
    int* N;
    void Changed(rtl::TObject*) { ++*N; }
  } counter;
  counter.N = &changes;
  props->Items()->Add();
  props->OnPropertiesChanged = rtl::TNotifyEvent(&counter, &TCount::Changed);
  props->Free();
  EXPECT_EQ(changes, 0);
}

// An item tells its properties of its change; their handlers may free them,
// the items with them: the item's change, and an item's removal inside the
// collection's update, end without touching the freed collection.
TEST_F(ButtonGroupTest, PropertiesFreedByTheChangeAnItemTellsOfAreLeftAlone) {
  struct TFreeing : rtl::TObject {
    rtl::TObject* Victim = nullptr;
    void Changed(rtl::TObject*) {
      if (rtl::TObject* v = std::exchange(Victim, nullptr)) v->Free();
    }
  } freeing;
  const std::function<void(TcxButtonGroupItems*)> changes[] = {
      [](TcxButtonGroupItems* items) { items->Items(0)->SetCaption("Changed"); },
      [](TcxButtonGroupItems* items) { items->Items(0)->SetEnabled(false); },
      [](TcxButtonGroupItems* items) { items->Items(1)->Free(); },
  };
  for (const auto& change : changes) {
    auto* props = rtl::Create<TcxCustomButtonGroupProperties>(nullptr);
    for (const char* caption : {"A", "B"}) props->Items()->Add()->SetCaption(caption);
    freeing.Victim = props;
    props->OnPropertiesChanged = rtl::TNotifyEvent(&freeing, &TFreeing::Changed);
    change(props->Items());
    EXPECT_EQ(freeing.Victim, nullptr);
  }
}

// An item's addition tells its properties of the change; a handler that
// frees them frees the collection, and the item in it, while the item is
// still being made: the addition raises, and nothing touches the freed item.
TEST_F(ButtonGroupTest, AnItemFreedWithItsCollectionByItsOwnAdditionIsNotHandedBack) {
  struct TFreeing : rtl::TObject {
    rtl::TObject* Victim = nullptr;
    void Changed(rtl::TObject*) {
      if (rtl::TObject* v = std::exchange(Victim, nullptr)) v->Free();
    }
  } freeing;
  for (int before : {0, 2}) {
    auto* props = rtl::Create<TcxCustomButtonGroupProperties>(nullptr);
    for (int i = 0; i < before; ++i) props->Items()->Add();
    freeing.Victim = props;
    props->OnPropertiesChanged = rtl::TNotifyEvent(&freeing, &TFreeing::Changed);
    EXPECT_THROW(props->Items()->Add(), rtl::EInvalidOperation) << before;
    EXPECT_EQ(freeing.Victim, nullptr) << before;
  }
}

// Items copied into another group's properties: captions, enabled states
// and tags; an item takes only another item.
TEST_F(ButtonGroupTest, ItemsAreCopiedWhole) {
  SetItems(3, 1);
  Props()->Items()->Items(1)->SetEnabled(false);
  Props()->Items()->Items(2)->SetTag(7);
  auto other = rtl::CreateOwned<TcxCustomButtonGroupProperties>(nullptr);
  other->Items()->Add()->SetCaption("gone");
  other->SetItems(Props()->Items());
  ASSERT_EQ(other->Items()->Count(), 3);
  EXPECT_EQ(other->Items()->Items(0)->Caption(), "Item 0");
  EXPECT_FALSE(other->Items()->Items(1)->Enabled());
  EXPECT_EQ(other->Items()->Items(2)->Tag(), 7);
  EXPECT_THROW(other->Items()->Items(0)->Assign(other.get()), rtl::EConvertError);
  EXPECT_EQ(other->Items()->Items(0)->Caption(), "Item 0");
  // A sample of the class (as a designer shows one) has items of its own,
  // not the source's.
  rtl::TOwnedPtr<TcxCustomEditProperties> same(Props()->CreateSameClass());
  auto* sample = dynamic_cast<TcxCustomButtonGroupProperties*>(same.get());
  ASSERT_NE(sample, nullptr);
  ASSERT_EQ(sample->Items()->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sample->Items()->Items(i)->Caption(), std::string(1, char('A' + i)));
  EXPECT_EQ(sample->Columns(), 3);
  EXPECT_EQ(Props()->Items()->Count(), 3);
}

// The group of a family that makes no children (the base class's own
// answers): its items are laid out, no child is made for them; painted in
// a cell, an item shows its background only, for the family draws no
// glyph and no caption. Sized in a cell, an empty caption adds no height.
TEST_F(ButtonGroupTest, AFamilyWithoutChildrenLaysOutItemsAndDrawsNothingOfThem) {
  auto* bare = rtl::Create<TcxCustomButtonGroup>(Form);
  bare->SetBounds(10, 150, 240, 100);
  bare->SetParent(Form);
  for (const char* c : {"One", "Two", "Three"}) bare->ActiveProperties()->Items()->Add()->SetCaption(c);
  bare->ActiveProperties()->SetColumns(2);
  Settle();
  EXPECT_EQ(bare->ButtonCount(), 0);
  ASSERT_EQ(bare->ViewInfo()->ButtonCount(), 3);
  EXPECT_EQ(static_cast<TcxGroupBoxButtonViewInfo*>(bare->ViewInfo()->ButtonsInfo[2])->Column, 1);
  EXPECT_EQ(bare->GetButtonDC(0), nullptr);

  auto* props = rtl::Create<TcxCustomButtonGroupProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  auto* info = static_cast<TcxButtonGroupViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
  TcxCustomEditViewData* data = nullptr;
  rtl::TFinally freed([&] {
    if (data) data->Free();
    info->Free();
    styles->Free();
    props->Free();
  });
  for (const char* c : {"Yes", "", "Maybe"}) props->Items()->Add()->SetCaption(c);
  const win::COLORREF white = 0xFFFFFF;
  fdtest::TPixelBitmap bmp(120, 90, white);
  styles->NormalStyle()->SetColor(gui::clWhite);
  data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
  data->Calculate(bmp.Canvas(), {0, 0, 120, 90}, {-1, -1}, -1, {}, info, false);
  ASSERT_EQ(info->ButtonCount(), 3);
  info->Paint(bmp.Canvas());
  for (rtl::Integer i = 0; i < 3; ++i) {
    const TRect& b = info->ButtonInfo(i)->Bounds;
    for (int y = std::max(0, int(b.top)); y < std::min(90, int(b.bottom)); ++y)
      for (int x = std::max(0, int(b.left)); x < std::min(120, int(b.right)); ++x)
        ASSERT_EQ(bmp.At(x, y), white) << "item " << i << " at " << x << "," << y;
  }
  data->Free();
  data = nullptr;
  const auto heightFor = [&](bool AWrap) {
    props->SetWordWrap(AWrap);
    TcxCustomEditViewData* d = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
    rtl::TFinally done([&] { d->Free(); });
    TcxEditSizeProperties request;
    request.Width = 200;
    win::SIZE size{};
    d->GetEditSize(bmp.Canvas(), rtl::Null(), request, size);
    return size.cy;
  };
  EXPECT_EQ(heightFor(true), heightFor(false)) << "short captions wrap to one line each";
}

TEST_F(ButtonGroupTest, TheItemsCaptionsAreReadThroughTheirInterface) {
  SetItems(3, 1);
  rtl::IPtr<IcxButtonGroupItemCaptions> captions;
  ASSERT_TRUE(rtl::Supports(static_cast<rtl::TObject*>(Props()->Items()), captions));
  EXPECT_EQ(captions->GetCount(), 3);
  EXPECT_EQ(captions->GetCaption(2), "Item 2");
}

// The group passes a child's press on as its own, an arrow key moves the
// focus to another child, and an item disabled takes the focus from its
// child: the user's handlers run there (the group's OnMouseDown; the
// entered child's, as a radio button's entering clicks it; the group's
// OnExit), and one that frees the group ends the group's part.
TEST_F(ButtonGroupTest, AGroupFreedByTheHandlersOfItsChildrenIsLeftAlone) {
  struct TKiller : rtl::TObject {
    rtl::TObject* Victim = nullptr;
    void Kill() {
      if (rtl::TObject* v = std::exchange(Victim, nullptr)) v->Free();
    }
    void Mouse(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { Kill(); }
    void Notify(rtl::TObject*) { Kill(); }
  };
  enum { Press, ArrowKey, ItemDisabled, ItemDeleted, ItemsCleared };
  for (const int how : {Press, ArrowKey, ItemDisabled, ItemDeleted, ItemsCleared}) {
    SCOPED_TRACE(how);
    SetItems(3, 1);
    TKiller killer;
    killer.Victim = Group;
    if (how >= ItemDisabled) {
      // The focused child disabled or freed leaves the group: its OnExit.
      Group->Buttons(2)->SetFocus();
      Settle();
      Group->SetOnExit(rtl::TNotifyEvent(&killer, &TKiller::Notify));
      if (how == ItemDisabled) Props()->Items()->Items(2)->SetEnabled(false);
      if (how == ItemDeleted) Props()->Items()->Delete(2);
      if (how == ItemsCleared) Props()->Items()->Clear();
    } else if (how == ArrowKey) {
      Group->Buttons(0)->SetFocus();
      Settle();
      Group->Buttons(1)->SetOnEnter(rtl::TNotifyEvent(&killer, &TKiller::Notify));
      rtl::Word key = win::VK_DOWN;
      Group->DoEditKeyDown(key, {});
    } else {
      Group->SetOnMouseDown(gui::TMouseEvent(&killer, &TKiller::Mouse));
      const win::POINT p = At(Group->Buttons(1), 3, 3);
      Display->InjectMouseDown(p.x, p.y);
      Display->InjectMouseUp(p.x, p.y);
    }
    Settle();
    EXPECT_EQ(killer.Victim, nullptr);
    EXPECT_EQ(Form->FindComponent("Group"), nullptr);
    Group = rtl::Create<TTestButtonGroup>(Form);
    Group->SetName("Group");
    Group->SetBounds(10, 10, 240, 120);
    Group->SetParent(Form);
    Settle();
  }
}

TEST_F(ButtonGroupTest, ArrowsMoveBetweenChildrenWithoutWrapping) {
  SetItems(7, 3);  // columns of 3, 3 and 1
  const struct {
    int From;
    rtl::Word Key;
    int To;  // -1: the key stays
  } cases[] = {
      {0, win::VK_DOWN, 1},  {1, win::VK_RIGHT, 4}, {4, win::VK_LEFT, 1},  {1, win::VK_UP, 0},
      {0, win::VK_UP, -1},   {2, win::VK_DOWN, -1}, {3, win::VK_RIGHT, 6}, {6, win::VK_RIGHT, -1},
      {6, win::VK_DOWN, -1}, {0, win::VK_LEFT, -1},
  };
  for (const auto& c : cases) {
    Group->Buttons(c.From)->SetFocus();
    Settle();
    rtl::Word key = c.Key;
    Group->DoEditKeyDown(key, {});
    Settle();
    const int to = c.To < 0 ? c.From : c.To;
    EXPECT_TRUE(Group->Buttons(to)->Focused()) << c.From << " key " << c.Key;
  }
  // No button focused: the arrows do nothing.
  NewControl(Form, "Outside", {300, 10, 340, 30})->SetFocus();
  Settle();
  rtl::Word key = win::VK_DOWN;
  Group->DoEditKeyDown(key, {});
  EXPECT_EQ(key, win::VK_DOWN);
}

}  // namespace
