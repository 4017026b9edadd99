// The edit popup window on the headless display with a small editor of the
// tests' own: the grip's corner by where the popup ends up, the sizing hit
// test, dragging by the grip and by the frame (only the two sides at the
// grip resize), the minimum size, the outline shown on the screen while
// dragging and gone after, the close button with CloseQuery, and the
// shadow's hole above the editor.
#include <gtest/gtest.h>

#include <climits>

#include <optional>
#include <string>
#include <vector>

#include "editors/cxDropDownEdit.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// An editor that answers what its popup asks and records what it is told.
class TTestPopupEditor : public fwtest::TTestControl, public editors::TcxEditPopupWindowOwner {
  RTL_DECLARE_CLASS(TTestPopupEditor, fwtest::TTestControl)
 public:
  explicit TTestPopupEditor(rtl::TComponent* AOwner) : fwtest::TTestControl(AOwner) {}
  editors::TcxCustomEditPopupWindow* Popup = nullptr;
  std::vector<editors::TcxPopupCloseReason> Closes;
  int SizeChanges = 0;
  bool AllowClose = true;

  // Where set, the rectangle the editor answers for itself (a caller's, at
  // int's limits too).
  std::optional<gui::TRect> OwnerRect;

  gui::TRect PopupOwnerRect() override {
    if (OwnerRect) return *OwnerRect;
    gui::TRect r = BoundsRect();
    if (Popup && Popup->ShadowShown()) r.right += 3;
    return r;
  }
  win::SIZE PopupContentSize() override { return {100, 60}; }
  editors::TcxLookAndFeelKind PopupControlLookAndFeelKind() override { return editors::lfStandard; }
  void DeinitPopup() override {}
  void ClosePopup(editors::TcxPopupCloseReason AReason) override {
    Closes.push_back(AReason);
    Popup->CloseUp();
  }
  void PopupSizeChangedByUser() override { ++SizeChanges; }
  void PositionPopupContent(const gui::TRect&) override {}
  void CloseQuery(rtl::TObject*, bool& CanClose) { CanClose = AllowClose; }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TTestPopupEditor)

namespace {

using editors::TcxCustomEditPopupWindow;
using fdtest::TTestPopupEditor;

class EditPopupWindowTest : public fdtest::FoundationTest {
 protected:
  void TearDown() override {
    if (Popup) Popup->Free();
    if (Form) Form->Free();
    FoundationTest::TearDown();
  }

  // A form with the editor at (20, 20) of its client area, 120 by 21; a
  // single-framed, shadowed, sizeable popup with a panel and a close button.
  void Make(gui::TRect FormBounds, int PopupWidth = 160, int PopupHeight = 120) {
    Form = NewForm("PopupForm", FormBounds);
    Editor = rtl::Create<TTestPopupEditor>(Form);
    Editor->SetName("Editor");
    Editor->SetBoundsRect({20, 20, 140, 41});
    Editor->SetParent(Form);
    Form->Show();
    Settle();
    Popup = rtl::Create<TcxCustomEditPopupWindow>(Editor);
    Editor->Popup = Popup;
    Popup->SetTakesFocus(false);
    Popup->SetFrameStyle(editors::epbsSingle);
    Popup->SetShadowShown(true);
    Popup->SetResizable(true);
    Popup->SetHasPanel(true);
    Popup->SetHasCloseButton(true);
    Popup->SetPreferredWidth(PopupWidth);
    Popup->SetPreferredHeight(PopupHeight);
    Popup->SetOnCloseQuery(gui::TCloseQueryEvent(Editor, &TTestPopupEditor::CloseQuery));
  }
  void Open() {
    Popup->Popup(Editor);
    Settle();
  }
  // Ends one case of a table: the next makes its own form and popup.
  void CloseAndFree() {
    Popup->CloseUp();
    Popup->Free();
    Popup = nullptr;
    Form->Free();
    Form = nullptr;
    Settle();
  }
  win::POINT EditorScreen() { return Editor->ClientToScreen({0, 0}); }
  win::POINT On(int X, int Y) { return Popup->ClientToScreen({X, Y}); }
  void Press(win::POINT P) {
    Display->InjectMouseMove(P.x, P.y);
    Settle();
    Display->InjectMouseDown(P.x, P.y);
    Settle();
  }
  void MoveTo(win::POINT P) {
    Display->InjectMouseMove(P.x, P.y);
    Settle();
  }
  void Release(win::POINT P) {
    Display->InjectMouseUp(P.x, P.y);
    Settle();
  }
  uint32_t Pixel(const std::vector<uint32_t>& Screen, int X, int Y) { return Screen[size_t(Y) * 1280 + size_t(X)] & 0xFFFFFF; }
  std::vector<uint32_t> Capture() {
    win::GdiFlushToDisplay();
    return Display->ReadScreen();
  }

  gui::TForm* Form = nullptr;
  TTestPopupEditor* Editor = nullptr;
  TcxCustomEditPopupWindow* Popup = nullptr;
};

TEST_F(EditPopupWindowTest, TheGripGoesToTheCornerAwayFromTheEditor) {
  struct {
    const char* where;
    gui::TRect form;
    editors::TcxPopupGripCorner corner;
  } cases[] = {
      {"below", {100, 100, 500, 400}, editors::pgcBottomRight},
      {"above", {100, 880, 500, 1000}, editors::pgcTopRight},
      {"pushed left", {1150, 100, 1270, 400}, editors::pgcBottomLeft},
      {"above, pushed left", {1150, 880, 1270, 1000}, editors::pgcTopLeft},
  };
  for (const auto& c : cases) {
    Make(c.form);
    Open();
    ASSERT_TRUE(Popup->Visible()) << c.where;
    EXPECT_EQ(Popup->ViewInfo()->GripCorner, c.corner) << c.where;
    const win::POINT e = EditorScreen();
    const auto& grip = Popup->ViewInfo()->GripHitRect;
    const auto& inner = Popup->ViewInfo()->InnerBounds;
    if (c.corner == editors::pgcBottomRight || c.corner == editors::pgcBottomLeft) {
      EXPECT_EQ(Popup->Top(), e.y + Editor->Height()) << c.where;
      EXPECT_EQ(grip.bottom, inner.bottom) << c.where;
    } else {
      // The shadow would leave a gap: the popup moves down so that its
      // frame touches the editor.
      EXPECT_EQ(Popup->Top() + Popup->Height() - 3, e.y) << c.where;
      EXPECT_EQ(grip.top, inner.top) << c.where;
    }
    if (c.corner == editors::pgcBottomLeft || c.corner == editors::pgcTopLeft) {
      EXPECT_EQ(grip.left, inner.left) << c.where;
      EXPECT_GT(Popup->ViewInfo()->CloseBoxRect.left, grip.right) << c.where;
    } else {
      EXPECT_EQ(grip.right, inner.right) << c.where;
      EXPECT_LT(Popup->ViewInfo()->CloseBoxRect.right, grip.left) << c.where;
    }
    CloseAndFree();
  }
}

TEST_F(EditPopupWindowTest, OnlyTheTwoSidesAtTheGripResize) {
  Make({100, 100, 500, 400});
  Open();
  editors::TcxCustomEditPopupWindowViewInfo* vi = Popup->ViewInfo();
  const int w = Popup->Width(), h = Popup->Height();
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 120);
  // Inside the frame: the single frame's pixel, then the shadow.
  struct {
    int x, y;
    bool hit;
    int dx, dy;
  } cases[] = {
      {w / 2, h / 2, false, 0, 0},           // the client area
      {vi->GripHitRect.left + 1, vi->GripHitRect.top + 1, true, 1, 1},
      {w - 4, h / 2, true, 1, 0},            // the right frame
      {w / 2, h - 4, true, 0, 1},            // the bottom frame
      {0, h / 2, true, 0, 0},                // the left frame: no side moves
      {w / 2, 0, true, 0, 0},                // the top frame
      {w, h / 2, false, 0, 0},               // outside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vi->HitTestSizing(c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(vi->SizingDX, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(vi->SizingDY, c.dy) << c.x << "," << c.y;
  }

  // The left frame: nothing changes.
  Press(On(0, h / 2));
  MoveTo(On(-30, h / 2 + 10));
  Release(On(-30, h / 2 + 10));
  EXPECT_EQ(Popup->Width(), w);
  EXPECT_EQ(Popup->Height(), h);
  EXPECT_EQ(Editor->SizeChanges, 0);

  // The right frame: the width only, once the mouse has left the window.
  const int left = Popup->Left(), top = Popup->Top();
  Press(On(w - 4, h / 2));
  MoveTo(On(w - 2, h / 2 + 5));
  Release(On(w - 2, h / 2 + 5));
  EXPECT_EQ(Popup->Width(), w);
  Press(On(w - 4, h / 2));
  MoveTo(On(w + 16, h / 2 + 5));
  Release(On(w + 16, h / 2 + 5));
  EXPECT_EQ(Popup->Width(), w + 20);
  EXPECT_EQ(Popup->Height(), h);
  EXPECT_EQ(Popup->Left(), left);
  EXPECT_EQ(Popup->Top(), top);
  EXPECT_GT(Editor->SizeChanges, 0);

  // The grip: both, at once; the grip stays in its corner.
  const gui::TRect grip = Popup->ViewInfo()->GripHitRect;
  const win::POINT from = On(grip.left + 2, grip.top + 2);
  Press(from);
  MoveTo({from.x + 10, from.y + 7});
  Release({from.x + 10, from.y + 7});
  EXPECT_EQ(Popup->Width(), w + 30);
  EXPECT_EQ(Popup->Height(), h + 7);
  EXPECT_EQ(Popup->ViewInfo()->GripHitRect.right, Popup->ViewInfo()->InnerBounds.right);

  // Never below the minimum: the frame, the close button, the grip and 10.
  const gui::TRect g2 = Popup->ViewInfo()->GripHitRect;
  const win::POINT from2 = On(g2.left + 2, g2.top + 2);
  Press(from2);
  MoveTo({from2.x - 400, from2.y - 400});
  Release({from2.x - 400, from2.y - 400});
  win::SIZE m;
  Popup->GetMinSize(m);
  const auto& close = Popup->ViewInfo()->CloseBoxRect;
  EXPECT_EQ(m.cx, 1 + 1 + 3 + (close.right - close.left) + (g2.right - g2.left) + 10);
  EXPECT_EQ(Popup->Width(), m.cx);
  EXPECT_EQ(Popup->Height(), m.cy);
  EXPECT_FALSE(Popup->Sizing());
}

// Above the editor and pushed left, the grip is at the top left: the left
// and the top side resize, the right and the bottom do not.
TEST_F(EditPopupWindowTest, AtTheTopLeftGripTheLeftAndTopSidesResize) {
  Make({1150, 880, 1270, 1000});
  Open();
  editors::TcxCustomEditPopupWindowViewInfo* vi = Popup->ViewInfo();
  ASSERT_EQ(vi->GripCorner, editors::pgcTopLeft);
  const int w = Popup->Width() - 3, h = Popup->Height() - 3;  // less the shadow
  struct {
    int x, y;
    bool hit;
    int dx, dy;
  } cases[] = {
      {vi->GripHitRect.left + 1, vi->GripHitRect.top + 1, true, -1, -1},
      {0, h / 2, true, -1, 0},       // the left frame
      {w / 2, 0, true, 0, -1},       // the top frame
      {w - 1, h / 2, true, 0, 0},    // the right frame: no side moves
      {w / 2, h - 1, true, 0, 0},    // the bottom frame
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vi->HitTestSizing(c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(vi->SizingDX, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(vi->SizingDY, c.dy) << c.x << "," << c.y;
  }
}

// At each corner the grip follows the mouse outward and the two sides away
// from it stay; its two frame sides do the same, each in its own direction.
TEST_F(EditPopupWindowTest, AtEveryCornerADragGrowsThePopupAwayFromTheEditor) {
  struct {
    const char* where;
    gui::TRect form;
    editors::TcxPopupGripCorner corner;
    int sx, sy;  // outward: -1 left or up, 1 right or down
  } cases[] = {
      {"above", {100, 880, 500, 1000}, editors::pgcTopRight, 1, -1},
      {"pushed left", {1150, 100, 1270, 400}, editors::pgcBottomLeft, -1, 1},
      {"above, pushed left", {1150, 880, 1270, 1000}, editors::pgcTopLeft, -1, -1},
  };
  for (const auto& c : cases) {
    Make(c.form);
    Open();
    ASSERT_EQ(Popup->ViewInfo()->GripCorner, c.corner) << c.where;
    const gui::TRect before = Popup->BoundsRect();
    const gui::TRect grip = Popup->ViewInfo()->GripHitRect;
    const win::POINT from = On((grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2);
    Press(from);
    MoveTo({from.x + 15 * c.sx, from.y + 10 * c.sy});
    MoveTo({from.x + 30 * c.sx, from.y + 20 * c.sy});
    Release({from.x + 30 * c.sx, from.y + 20 * c.sy});
    const gui::TRect after = Popup->BoundsRect();
    EXPECT_EQ(after.right - after.left, before.right - before.left + 30) << c.where;
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20) << c.where;
    if (c.sx < 0)
      EXPECT_EQ(after.right, before.right) << c.where;
    else
      EXPECT_EQ(after.left, before.left) << c.where;
    if (c.sy < 0)
      EXPECT_EQ(after.bottom, before.bottom) << c.where;
    else
      EXPECT_EQ(after.top, before.top) << c.where;
    EXPECT_EQ(Popup->ViewInfo()->GripCorner, c.corner) << c.where;

    // The frame side at the grip's column: the width only; the side across
    // from it: nothing.
    const int w = Popup->Width(), h = Popup->Height();
    const int sideX = c.sx < 0 ? 0 : w - 4, otherX = c.sx < 0 ? w - 4 : 0;
    const gui::TRect b2 = Popup->BoundsRect();
    Press(On(sideX, h / 2));
    MoveTo(On(sideX + 10 * c.sx, h / 2 + 4));
    Release(On(sideX + 10 * c.sx, h / 2 + 4));
    EXPECT_EQ(Popup->Width(), w + 10) << c.where;
    EXPECT_EQ(Popup->Height(), h) << c.where;
    EXPECT_EQ(c.sx < 0 ? Popup->BoundsRect().right : Popup->Left(), c.sx < 0 ? b2.right : b2.left) << c.where;
    Press(On(otherX, h / 2));
    MoveTo(On(otherX - 10 * c.sx, h / 2 + 4));
    Release(On(otherX - 10 * c.sx, h / 2 + 4));
    EXPECT_EQ(Popup->Width(), w + 10) << c.where;

    CloseAndFree();
  }
}

// A client edge lies inside the frame and around the client area, not
// around the panel: two more pixels on each side, the outer ring shadow
// and highlight, the inner dark shadow and light.
TEST_F(EditPopupWindowTest, AClientEdgeSitsBetweenTheFrameAndTheClientArea) {
  Make({100, 100, 500, 400});
  Popup->SetHasClientEdge(true);
  ASSERT_TRUE(Popup->HasClientEdge());
  ASSERT_TRUE(Popup->HasCloseButton());
  ASSERT_EQ(Popup->FrameStyle(), editors::epbsSingle);
  Open();
  gui::TRect e;
  Popup->ViewInfo()->GetClientExtents(e);
  EXPECT_EQ(e.left, 1 + 2);
  EXPECT_EQ(e.top, 1 + 2);
  const std::vector<uint32_t> screen = Capture();
  const auto rgb = [](gui::TColor C) {  // the screen holds 0xRRGGBB
    const win::COLORREF c = fdtest::RGBOf(C);
    return uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
  };
  const int x = Popup->Left(), y = Popup->Top() + 20;
  EXPECT_EQ(Pixel(screen, x + 1, y), rgb(gui::clBtnShadow));
  EXPECT_EQ(Pixel(screen, x + 2, y), rgb(gui::cl3DDkShadow));
  const int right = Popup->Left() + Popup->Width() - 3 - 1;  // the frame's column, left of the shadow
  EXPECT_EQ(Pixel(screen, right - 1, y), rgb(gui::clBtnHighlight));
  EXPECT_EQ(Pixel(screen, right - 2, y), rgb(gui::cl3DLight));
}

TEST_F(EditPopupWindowTest, TheOutlineShowsWhileDraggingAndIsGoneAfter) {
  Make({100, 100, 500, 400});
  Open();
  const int w = Popup->Width(), h = Popup->Height();
  const std::vector<uint32_t> before = Capture();
  const gui::TRect grip = Popup->ViewInfo()->GripHitRect;
  const win::POINT from = On(grip.left + 2, grip.top + 2);
  Press(from);
  MoveTo({from.x + 40, from.y + 30});
  ASSERT_TRUE(Popup->Sizing());
  const std::vector<uint32_t> during = Capture();
  // The outline's right side, 40 pixels right of the popup's frame, over
  // the form: dotted, every other pixel inverted; the shadow is left out.
  const win::POINT o = On(0, 0);
  const int right = o.x + w - 3 + 40 - 1;
  int inverted = 0, kept = 0;
  for (int y = o.y + 10; y < o.y + 30; ++y) {
    const uint32_t b = Pixel(before, right, y), d = Pixel(during, right, y);
    if (d == (b ^ 0xFFFFFF)) ++inverted;
    else if (d == b) ++kept;
  }
  EXPECT_EQ(inverted, 10);
  EXPECT_EQ(kept, 10);
  EXPECT_EQ(Pixel(during, right + 3, o.y + 20), Pixel(before, right + 3, o.y + 20));
  EXPECT_EQ(Popup->Width(), w);  // the popup itself changes at the release

  Release({from.x + 40, from.y + 30});
  EXPECT_EQ(Popup->Width(), w + 40);
  EXPECT_EQ(Popup->Height(), h + 30);
  // Inside the frame the popup's own face, without a dot of the outline.
  const std::vector<uint32_t> after = Capture();
  const win::COLORREF f = win::GetSysColor(win::COLOR_BTNFACE);  // 0x00BBGGRR; the screen is 0xRRGGBB
  const uint32_t face = ((f & 0xFF) << 16) | (f & 0xFF00) | ((f >> 16) & 0xFF);
  for (int x = o.x + 2; x < o.x + w + 30; ++x) ASSERT_EQ(Pixel(after, x, o.y + 1), face) << x;

  // Closing while dragging takes the outline away. The area right of the
  // grown popup showed the form before; the outline crosses it.
  const auto region = [&](const std::vector<uint32_t>& Screen) {
    std::vector<uint32_t> out;
    for (int y = o.y; y < o.y + h + 100; ++y)
      for (int x = o.x + w + 41; x < o.x + w + 120; ++x) out.push_back(Pixel(Screen, x, y));
    return out;
  };
  Press(On(Popup->ViewInfo()->GripHitRect.left + 2, Popup->ViewInfo()->GripHitRect.top + 2));
  MoveTo(On(Popup->Width() + 50, Popup->Height() + 50));
  ASSERT_NE(region(Capture()), region(before));
  Popup->CloseUp();
  Settle();
  Release(On(Popup->Width() + 50, Popup->Height() + 50));
  EXPECT_EQ(region(Capture()), region(before));
}

// Another window taking the mouse ends a drag: the popup neither keeps
// sizing to a mouse no longer held nor leaves the outline on the screen.
TEST_F(EditPopupWindowTest, ADragEndsWhenTheMouseIsTakenAway) {
  Make({100, 100, 500, 400});
  Open();
  const int w = Popup->Width(), h = Popup->Height();
  const std::vector<uint32_t> before = Capture();
  const gui::TRect grip = Popup->ViewInfo()->GripHitRect;
  const win::POINT from = On(grip.left + 2, grip.top + 2);
  Press(from);
  MoveTo({from.x + 40, from.y + 30});
  ASSERT_TRUE(Popup->Sizing());
  win::SetCapture(Form->Handle());
  win::ReleaseCapture();
  Settle();
  EXPECT_FALSE(Popup->Sizing());
  Release({from.x + 40, from.y + 30});
  MoveTo({from.x + 60, from.y + 50});
  MoveTo({from.x + 10, from.y + 5});
  EXPECT_FALSE(Popup->Sizing());
  EXPECT_EQ(Popup->Width(), w);
  EXPECT_EQ(Popup->Height(), h);
  const win::POINT o = On(0, 0);
  const std::vector<uint32_t> after = Capture();
  int differ = 0;
  for (int y = o.y + h; y < o.y + h + 60; ++y)
    for (int x = o.x + w; x < o.x + w + 60; ++x) differ += Pixel(after, x, y) != Pixel(before, x, y);
  EXPECT_EQ(differ, 0) << "outline left on the screen";
}

TEST_F(EditPopupWindowTest, TheCloseButtonAsksCloseQuery) {
  Make({100, 100, 500, 400});
  Open();
  const gui::TRect box = Popup->ViewInfo()->CloseBoxRect;
  const win::POINT c = On((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  // Moving off the pressed button before the release leaves the popup open.
  Press(c);
  EXPECT_EQ(Popup->ViewInfo()->CloseBoxState, editors::pbsPressed);
  MoveTo(On(box.right + 20, box.top - 20));
  EXPECT_EQ(Popup->ViewInfo()->CloseBoxState, editors::pbsNormal);
  Release(On(box.right + 20, box.top - 20));
  EXPECT_TRUE(Popup->Visible());

  Editor->AllowClose = false;
  MoveTo(c);
  EXPECT_EQ(Popup->ViewInfo()->CloseBoxState, editors::pbsHot);
  Press(c);
  Release(c);
  EXPECT_TRUE(Popup->Visible());
  EXPECT_EQ(Popup->ViewInfo()->CloseBoxState, editors::pbsHot);
  EXPECT_TRUE(Editor->Closes.empty());

  Editor->AllowClose = true;
  Press(c);
  Release(c);
  EXPECT_FALSE(Popup->Visible());
  EXPECT_EQ(Editor->Closes, std::vector<editors::TcxPopupCloseReason>{editors::pcrUnknown});
}

TEST_F(EditPopupWindowTest, AboveTheEditorTheShadowLeavesItUncovered) {
  Make({100, 880, 500, 1000});
  Open();
  ASSERT_EQ(Popup->ViewInfo()->GripCorner, editors::pgcTopRight);
  win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(win::GetWindowRgn(Popup->Handle(), rgn), 0);
  const int h = Popup->Height(), w = Popup->Width();
  const int editorLeft = EditorScreen().x - Popup->Left();
  const int editorRight = editorLeft + Editor->Width();
  // The bottom 3 rows lie over the editor: a hole from its left edge to
  // its right edge less 3; the shadow stays right of that.
  EXPECT_FALSE(win::PtInRegion(rgn, editorLeft + 5, h - 2));
  EXPECT_FALSE(win::PtInRegion(rgn, editorRight - 4, h - 1));
  EXPECT_TRUE(win::PtInRegion(rgn, editorRight - 2, h - 2));
  EXPECT_TRUE(win::PtInRegion(rgn, w - 2, h / 2));   // the right shadow
  EXPECT_FALSE(win::PtInRegion(rgn, w - 2, 1));      // its top corner is cut
  EXPECT_TRUE(win::PtInRegion(rgn, 1, h - 4));       // the frame
  win::DeleteObject(rgn);
}

}  // namespace

namespace {

class EditPopupFrameTest : public fdtest::DistinctColoursTest {};

// Each ring of the frame, outside in: the left and the right side's colour.
TEST_F(EditPopupFrameTest, FramesByBorderStyle) {
  using gui::TColor;
  struct TRing {
    TColor leftTop, rightBottom;
  };
  struct {
    const char* what;
    editors::TcxEditPopupBorderStyle style;
    bool clientEdge, themed;
    std::vector<TRing> rings;
    bool popupEdit = false;  // the popup edit's own view info
  } cases[] = {
      {"single", editors::epbsSingle, false, false, {{gui::clBtnText, gui::clBtnText}}},
      {"themed", editors::epbsFrame3D, false, true, {{gui::clBtnText, gui::clBtnText}}},
      {"flat",
       editors::epbsFlat,
       false,
       false,
       {{gui::cl3DLight, gui::cl3DDkShadow}, {gui::clBtnHighlight, gui::clBtnShadow}}},
      {"3D",
       editors::epbsFrame3D,
       false,
       false,
       {{gui::cl3DLight, gui::cl3DDkShadow},
        {gui::clBtnHighlight, gui::clBtnShadow},
        {gui::clBtnFace, gui::clBtnFace},
        {gui::clBtnShadow, gui::clBtnHighlight}}},
      {"3D with a client edge",
       editors::epbsFrame3D,
       true,
       false,
       {{gui::cl3DLight, gui::cl3DDkShadow},
        {gui::clBtnHighlight, gui::clBtnShadow},
        {gui::clInactiveBorder, gui::clInactiveBorder},
        {gui::clBtnFace, gui::clBtnFace}}},
      {"a popup edit's 3D, its inner rings flat",
       editors::epbsFrame3D,
       false,
       false,
       {{gui::cl3DLight, gui::cl3DDkShadow},
        {gui::clBtnHighlight, gui::clBtnShadow},
        {gui::clInactiveBorder, gui::clInactiveBorder},
        {gui::clBtnFace, gui::clBtnFace}},
       true},
      {"a popup edit's single", editors::epbsSingle, false, false, {{gui::clBtnText, gui::clBtnText}}, true},
  };
  for (const auto& c : cases) {
    editors::TcxCustomEditPopupWindowViewInfo* vi =
        c.popupEdit ? rtl::Create<editors::TcxPopupEditPopupWindowViewInfo>()
                    : rtl::Create<editors::TcxCustomEditPopupWindowViewInfo>();
    vi->FrameStyle = c.style;
    vi->HasClientEdge = c.clientEdge;
    vi->Themed = c.themed;
    fdtest::TPixelBitmap bmp(20, 16);
    gui::TRect r{0, 0, 20, 16};
    vi->DrawPopupBorder(bmp.Canvas(), r);
    const int n = int(c.rings.size());
    EXPECT_EQ(vi->FrameWidth(), n) << c.what;
    EXPECT_EQ(r.left, n) << c.what;
    EXPECT_EQ(r.bottom, 16 - n) << c.what;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(bmp.At(i, 8), fdtest::RGBOf(c.rings[size_t(i)].leftTop)) << c.what << " ring " << i;
      EXPECT_EQ(bmp.At(10, i), fdtest::RGBOf(c.rings[size_t(i)].leftTop)) << c.what << " ring " << i;
      EXPECT_EQ(bmp.At(19 - i, 8), fdtest::RGBOf(c.rings[size_t(i)].rightBottom)) << c.what << " ring " << i;
      EXPECT_EQ(bmp.At(10, 15 - i), fdtest::RGBOf(c.rings[size_t(i)].rightBottom)) << c.what << " ring " << i;
    }
    EXPECT_EQ(bmp.At(n, 8), fdtest::kSentinel) << c.what << ": nothing inside";
    vi->Free();
  }
}

// The grip's lines point into its corner: the glyph of a top-left grip is
// that of a bottom-right one turned both ways.
TEST_F(EditPopupFrameTest, TheGripGlyphPointsIntoItsCorner) {
  const auto draw = [](editors::TcxPopupGripCorner Corner, fdtest::TPixelBitmap& Bmp) {
    auto* vi = rtl::Create<editors::TcxCustomEditPopupWindowViewInfo>();
    vi->FrameStyle = editors::epbsSingle;
    vi->HasPanel = true;
    vi->Resizable = true;
    vi->GripCorner = Corner;
    vi->ControlRect = {0, 0, Bmp.Width(), Bmp.Height()};
    vi->CalculateLayout();
    vi->DrawBackground(Bmp.Canvas());
    const gui::TRect grip = vi->GripRect;
    vi->Free();
    return grip;
  };
  fdtest::TPixelBitmap br(80, 60), tl(80, 60);
  const gui::TRect a = draw(editors::pgcBottomRight, br);
  const gui::TRect b = draw(editors::pgcTopLeft, tl);
  const int w = a.right - a.left, h = a.bottom - a.top;
  ASSERT_EQ(b.right - b.left, w);
  ASSERT_EQ(b.bottom - b.top, h);
  EXPECT_EQ(a.right, 80 - 1 - 2);  // inside the frame, moved in by 2 at its outer sides
  EXPECT_EQ(b.left, 1 + 2);
  int lines = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const win::COLORREF p = br.At(a.left + x, a.top + y);
      ASSERT_EQ(tl.At(b.left + w - 1 - x, b.top + h - 1 - y), p) << x << "," << y;
      if (p != fdtest::RGBOf(gui::clBtnFace)) ++lines;
    }
  EXPECT_GT(lines, 0) << "no glyph";
}

// The editor's rectangle is the caller's: at int's limits the popup takes
// its width from it, is placed beside it and puts its grip in a corner,
// all within int.
TEST_F(EditPopupWindowTest, AnEditorAtTheLimitsOfIntPlacesItsPopupWithinInt) {
  Make({100, 100, 500, 400}, 0, 120);
  const gui::TRect rects[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                              {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
                              {INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 5}};
  for (const gui::TRect& r : rects) {
    SCOPED_TRACE(testing::Message() << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom);
    Editor->OwnerRect = r;
    Popup->AutoSizeToControls();
    EXPECT_GT(Popup->Width(), 0);
    EXPECT_EQ(Popup->Height(), 120);
    for (const bool above : {false, true}) {
      Popup->SetAlignVert(above ? 0 : 2);
      gui::TPoint p;
      Popup->CalcPosition(p);
    }
  }
}

TEST_F(EditPopupWindowTest, ItsSizeFollowsTheContentOrTheSettings) {
  Make({100, 100, 500, 400});
  Popup->SetHasPanel(false);
  Popup->SetResizable(false);
  Popup->SetShadowShown(false);
  Popup->SetHasClientEdge(true);  // single: 1 + 2 a side
  struct {
    bool autoSize;
    int preferredW, preferredH, minW, minH;
    bool resizable;
    int w, h;
  } cases[] = {
      {true, 0, 0, 0, 0, false, 100 + 6, 60 + 6},  // the content and the extents
      {false, 0, 0, 0, 0, false, 120, 6},           // the editor's width; the minimum height
      {false, 150, 90, 0, 0, false, 150, 90},
      {false, 0, 0, 0, 40, false, 120, 40},         // no preferred height: the minimum
      {false, 150, 90, 200, 100, false, 150, 90},   // minimums count only when sizeable
      {false, 150, 90, 200, 100, true, 200, 100},
  };
  for (const auto& c : cases) {
    Popup->SetAutoSizeToContent(c.autoSize);
    Popup->SetPreferredWidth(c.preferredW);
    Popup->SetPreferredHeight(c.preferredH);
    Popup->SetMinPopupWidth(c.minW);
    Popup->SetMinPopupHeight(c.minH);
    Popup->SetResizable(c.resizable);
    Open();
    EXPECT_EQ(Popup->Width(), c.w) << c.autoSize << " " << c.preferredW << " " << c.minW << " " << c.resizable;
    EXPECT_EQ(Popup->Height(), c.h) << c.autoSize << " " << c.preferredH << " " << c.minH << " " << c.resizable;
    Popup->CloseUp();
    Settle();
  }
}

TEST_F(EditPopupWindowTest, ModalResultsCloseWithTheirReasonsAndCharactersReachTheFocus) {
  Make({100, 100, 500, 400});
  Editor->SetFocus();
  Open();
  win::SendMessageA(Popup->Handle(), editors::CXM_SENDCHARTOFOCUSED, 'x', 0);
  EXPECT_EQ(Editor->Keys, "Px ");
  for (auto [result, reason] : {std::pair{gui::mrOk, editors::pcrAccept}, std::pair{gui::mrCancel, editors::pcrCancel},
                                std::pair{gui::mrAbort, editors::pcrUnknown}}) {
    Open();
    Popup->SetModalResult(result);
    Popup->CloseByModalResult();
    EXPECT_FALSE(Popup->Visible());
    EXPECT_EQ(Editor->Closes.back(), reason);
  }
  // Hidden, the popup passes nothing on.
  win::SendMessageA(Popup->Handle(), editors::CXM_SENDCHARTOFOCUSED, 'y', 0);
  EXPECT_EQ(Editor->Keys, "Px ");
}

}  // namespace
