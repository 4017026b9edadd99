// Tab control and page adapters with the default skin: the tab geometry
// for every position and kind, the body frame with the selected tab drawn
// over it larger, later rows of tabs over earlier ones, labels of side
// tabs turned, only the body and labels with a skin without tab sections,
// the scroller's spin adapter (made again as controls come and go and
// following the tab list), and the pages of a page control showing the body.
#include "skin/windows/acTabWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/windows/acSpinWnd.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;
using skintest::SameRect;
using skintest::TBox;

TEST(TabGeometry, StyleGivesPositionAndKind) {
  struct TCase {
    win::DWORD Style;
    skin::TacTabPosition Position;
    int Kind;
  } cases[] = {{0, skin::tabTop, 0},
               {win::TCS_BOTTOM, skin::tabBottom, 0},
               {win::TCS_VERTICAL, skin::tabLeft, 0},
               {win::TCS_VERTICAL | win::TCS_RIGHT, skin::tabRight, 0},
               {win::TCS_BUTTONS, skin::tabTop, 1},
               {win::TCS_BUTTONS | win::TCS_FLATBUTTONS, skin::tabTop, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Style);
    EXPECT_EQ(skin::TabPositionOf(c.Style), c.Position);
    EXPECT_EQ(skin::TabKindOf(c.Style), c.Kind);
  }
}

TEST(TabGeometry, TabRectanglesPerPositionAndKind) {
  const win::RECT item{10, 2, 60, 22};
  struct TCase {
    skin::TacTabPosition Position;
    int Kind;
    bool Active;
    win::RECT Expected;
  } cases[] = {
      {skin::tabTop, 0, true, {8, 0, 62, 24}},     {skin::tabTop, 0, false, {10, 2, 59, 26}},
      {skin::tabBottom, 0, true, {8, -1, 62, 23}}, {skin::tabBottom, 0, false, {10, 0, 59, 22}},
      {skin::tabLeft, 0, true, {9, 0, 63, 23}},    {skin::tabLeft, 0, false, {10, 1, 63, 22}},
      {skin::tabRight, 0, true, {7, 0, 61, 24}},   {skin::tabRight, 0, false, {8, 1, 59, 22}},
      {skin::tabTop, 1, true, item},               {skin::tabLeft, 2, false, item},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Position << " kind " << c.Kind << (c.Active ? " active" : ""));
    EXPECT_TRUE(SameRect(skin::AdjustTabRect(item, c.Position, c.Kind, c.Active), c.Expected));
  }
  // An empty item rectangle stays as it is.
  const win::RECT none = skin::AdjustTabRect({}, skin::tabTop, 0, true);
  EXPECT_TRUE(win::IsRectEmpty(&none));
}

TEST(TabGeometry, BodyRowAndRows) {
  const win::RECT page{4, 30, 196, 146};
  EXPECT_TRUE(SameRect(skin::TabBodyRect(200, 150, page, skin::tabTop, true), {0, 26, 200, 150}));
  EXPECT_TRUE(SameRect(skin::TabRowRect(200, 150, page, skin::tabTop, true), {0, 0, 200, 26}));
  EXPECT_TRUE(SameRect(skin::TabBodyRect(200, 150, page, skin::tabBottom, true), {0, 0, 200, 147}));
  EXPECT_TRUE(SameRect(skin::TabRowRect(200, 150, page, skin::tabLeft, true), {0, 0, 3, 150}));
  EXPECT_TRUE(SameRect(skin::TabBodyRect(200, 150, page, skin::tabRight, true), {0, 0, 197, 150}));
  EXPECT_TRUE(SameRect(skin::TabBodyRect(200, 150, page, skin::tabTop, false), {0, 0, 200, 150}));
  // Rows of 20-pixel tabs on top: the second row's tabs lie below the
  // first's; one row only is always row 1.
  const win::RECT row{0, 0, 200, 44};
  EXPECT_EQ(skin::TabRowOf({0, 2, 50, 22}, row, 2, skin::tabTop), 1);
  EXPECT_EQ(skin::TabRowOf({0, 22, 50, 42}, row, 2, skin::tabTop), 2);
  EXPECT_EQ(skin::TabRowOf({0, 22, 50, 42}, row, 1, skin::tabTop), 1);
  // At the bottom the row next to the body is the first.
  const win::RECT low{0, 100, 200, 144};
  EXPECT_EQ(skin::TabRowOf({0, 100, 50, 120}, low, 2, skin::tabBottom), 2);
  EXPECT_EQ(skin::TabRowOf({0, 120, 50, 140}, low, 2, skin::tabBottom), 1);
}

class TabAdapterTest : public skintest::AdapterTest {
 protected:
  win::HWND MakeTabs(win::DWORD Style, int W, int H, int Count) {
    const win::HWND wnd = win::CreateWindowExA(0, win::WC_TABCONTROLA, "", win::WS_CHILD | win::WS_VISIBLE | Style,
                                               10, 10, W, H, Form.Form->Handle(), nullptr, nullptr, nullptr);
    for (int i = 0; i < Count; ++i) {
      std::string text = "Tab " + std::to_string(i + 1);
      win::TCITEMA item;
      item.mask = win::TCIF_TEXT;
      item.pszText = text.data();
      win::SendMessageA(wnd, win::TCM_INSERTITEMA, win::WPARAM(i), win::LPARAM(&item));
    }
    return wnd;
  }
  static constexpr uint32_t kFrame = 0x89919C, kBody = 0xF6F6F6, kTabFace = 0xE4E8EE, kText = 0x404040,
                            kSelectedText = 0x003399;
};

TEST_F(TabAdapterTest, TheSelectedTabIsDrawnLastAndLargerOverTheBody) {
  const win::HWND wnd = MakeTabs(0, 240, 120, 3);
  win::SendMessageA(wnd, win::TCM_SETCURSEL, 1, 0);
  auto* adapter = rtl::Create<skin::TacTabControlWnd>(wnd, true, "", Skin.get(), nullptr);
  EXPECT_EQ(adapter->CommonData->SkinSection(), "PAGECONTROL");
  auto image = skintest::Print(wnd);
  const win::RECT body = adapter->BodyRect();
  const win::RECT selected = adapter->TabRect(1, true), other = adapter->TabRect(0, false);
  // PAGE.PNG's grey line round the body, its face inside.
  EXPECT_EQ(At(image.get(), body.left, (body.top + body.bottom) / 2) & 0xFFFFFF, kFrame);
  EXPECT_EQ(At(image.get(), (body.left + body.right) / 2, body.bottom - 1) & 0xFFFFFF, kFrame);
  EXPECT_EQ(At(image.get(), 20, body.bottom - 20) & 0xFFFFFF, kBody);
  // The selected tab is wider than the one beside it and reaches higher,
  // its face running into the body's; under the tab beside it the body's
  // top line stays.
  EXPECT_GT(selected.right - selected.left, other.right - other.left);
  EXPECT_LT(selected.top, other.top);
  const int mid = (selected.left + selected.right) / 2;
  EXPECT_EQ(At(image.get(), mid, body.top - 1) & 0xFFFFFF, kBody);
  EXPECT_EQ(At(image.get(), mid, selected.top) & 0xFFFFFF, kFrame);
  EXPECT_EQ(At(image.get(), (other.left + other.right) / 2, body.top) & 0xFFFFFF, kFrame);
  // An unselected tab's face in TABTOP's colour, its label inside it.
  EXPECT_EQ(At(image.get(), other.left + 5, other.top + 5) & 0xFFFFFF, kTabFace);
  // Labels in TABTOP's font colours: hot for the selected tab.
  const std::pair<win::RECT, uint32_t> labels[] = {{selected, kSelectedText}, {other, kText}};
  for (const auto& [r, color] : labels) {
    const TBox label = skintest::ColorBox(image.get(), {r.left + 3, r.top + 3, r.right - 3, r.bottom}, color);
    ASSERT_FALSE(label.Empty());
    EXPECT_GT(label.Right - label.Left, label.Bottom - label.Top);
  }
  adapter->Free();
  win::DestroyWindow(wnd);
}

// Rows of tabs are painted from the first to the last, the selected tab
// last of all: each tab's top edge shows as a first-row tab's, which
// nothing covers, though the row before reaches over it.
TEST_F(TabAdapterTest, LaterRowsOfTabsLieOverEarlierOnes) {
  const win::HWND wnd = MakeTabs(win::TCS_MULTILINE, 150, 140, 7);
  win::SendMessageA(wnd, win::TCM_SETCURSEL, 2, 0);
  const int rows = int(win::SendMessageA(wnd, win::TCM_GETROWCOUNT, 0, 0));
  ASSERT_GE(rows, 3);
  auto* adapter = rtl::Create<skin::TacTabControlWnd>(wnd, true, "", Skin.get(), nullptr);
  auto image = skintest::Print(wnd);
  const int selected = int(win::SendMessageA(wnd, win::TCM_GETCURSEL, 0, 0));
  const win::RECT page = adapter->PageRect();
  const win::RECT row = skin::TabRowRect(150, 140, page, skin::tabTop, true);
  // A first-row tab: the picture of a top edge nobody covers.
  int first = -1;
  for (int i = 0; i < 7 && first < 0; ++i) {
    win::RECT item{};
    win::SendMessageA(wnd, win::TCM_GETITEMRECT, win::WPARAM(i), win::LPARAM(&item));
    if (i != selected && skin::TabRowOf(item, row, rows, skin::tabTop) == 1) first = i;
  }
  ASSERT_GE(first, 0);
  const win::RECT top = adapter->TabRect(first, false);
  const auto edge = [&](const win::RECT& R) {
    std::vector<uint32_t> line;
    for (int y = R.top; y < R.top + 3; ++y) line.push_back(At(image.get(), (R.left + R.right) / 2, y) & 0xFFFFFF);
    return line;
  };
  int checked = 0;
  for (int i = 0; i < 7; ++i) {
    win::RECT item{};
    win::SendMessageA(wnd, win::TCM_GETITEMRECT, win::WPARAM(i), win::LPARAM(&item));
    if (i == selected || skin::TabRowOf(item, row, rows, skin::tabTop) == 1) continue;
    EXPECT_EQ(edge(adapter->TabRect(i, false)), edge(top)) << "tab " << i;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // The selected tab lies over the row before it too.
  const win::RECT sel = adapter->TabRect(selected, true);
  EXPECT_EQ(At(image.get(), (sel.left + sel.right) / 2, sel.top) & 0xFFFFFF, kFrame);
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(TabAdapterTest, SideLabelsAreTurned) {
  for (const win::DWORD style : {win::TCS_VERTICAL, win::TCS_VERTICAL | win::TCS_RIGHT}) {
    SCOPED_TRACE(style);
    const win::HWND wnd = MakeTabs(style | win::TCS_MULTILINE, 200, 200, 2);
    win::SendMessageA(wnd, win::TCM_SETCURSEL, 0, 0);
    auto* adapter = rtl::Create<skin::TacTabControlWnd>(wnd, true, "", Skin.get(), nullptr);
    auto image = skintest::Print(wnd);
    const win::RECT body = adapter->BodyRect();
    // The unselected tab's label: taller than wide.
    const win::RECT tab = adapter->TabRect(1, false);
    ASSERT_FALSE(win::IsRectEmpty(&tab));
    const win::RECT within = style & win::TCS_RIGHT ? win::RECT{body.right, tab.top, 200, tab.bottom}
                                                    : win::RECT{0, tab.top, body.left, tab.bottom};
    const TBox label = skintest::ColorBox(image.get(), within, kText);
    ASSERT_FALSE(label.Empty());
    EXPECT_GT(label.Bottom - label.Top, 2 * (label.Right - label.Left));
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

TEST_F(TabAdapterTest, ASkinWithoutTabSectionsShowsTheBodyAndTheLabels) {
  testsupport::ScratchFolder folder;
  rtl::ForceDirectories(folder / "Plain");
  testsupport::WriteFileBytes(folder / "Plain/Options.dat",
                              "[GLOBALINFO]\nVERSION=7.31\nCOLOR=15790320\nFONTCOLOR=0\n"
                              "[PAGECONTROL]\nSTATES=1\nCOLOR=13421772\nFONTCOLOR=255\n");
  skintest::TManagerPtr plain = skintest::LoadSkin(folder.Path(), "Plain");
  const win::HWND wnd = MakeTabs(0, 240, 120, 2);
  win::SendMessageA(wnd, win::TCM_SETCURSEL, 0, 0);
  auto* adapter = rtl::Create<skin::TacTabControlWnd>(wnd, true, "", plain.get(), nullptr);
  adapter->CommonData->SetSkinManager(plain.get());
  auto image = skintest::Print(wnd);
  const win::RECT body = adapter->BodyRect();
  EXPECT_EQ(At(image.get(), 20, (body.top + body.bottom) / 2) & 0xFFFFFF, 0xCCCCCCu);
  EXPECT_FALSE(skintest::HasColor(image.get(), {0, 0, 240, 120}, kTabFace));
  // Both labels, in the body section's font colour.
  for (int i = 0; i < 2; ++i) {
    const win::RECT tab = adapter->TabRect(i, i == 0);
    EXPECT_TRUE(skintest::HasColor(image.get(), tab, 0xFF0000)) << i;
  }
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(TabAdapterTest, TheScrollerGetsASpinAdapter) {
  const win::HWND wnd = MakeTabs(0, 120, 80, 8);
  auto* adapter = rtl::Create<skin::TacTabControlWnd>(wnd, true, "", Skin.get(), nullptr);
  const win::HWND scroller = win::FindWindowExA(wnd, nullptr, win::UPDOWN_CLASSA, nullptr);
  ASSERT_NE(scroller, nullptr);
  skintest::Print(wnd);
  ASSERT_NE(adapter->SpinAdapter, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(scroller), adapter->SpinAdapter);
  EXPECT_EQ(adapter->SpinAdapter->CommonData->SkinSection(), "UPDOWNBTN");
  // Unskinned, the scroller has its own look back and no adapter.
  win::SendMessageA(wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRemoved),
                    win::LPARAM(Skin.get()));
  EXPECT_EQ(adapter->SpinAdapter, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(scroller), nullptr);
  adapter->Free();
  EXPECT_EQ(skin::GetAdapterOfWindow(scroller), nullptr);
  win::DestroyWindow(wnd);
}

// The scroller's spin adapter is made again when a control comes into or
// leaves a framework tab control, and follows the scroller as the tab list
// takes it away, brings it back, or it is destroyed from outside.
TEST_F(TabAdapterTest, TheSpinAdapterFollowsTheTabListAndTheControls) {
  auto* tabs = Form.Add<gui::TTabControl>(nullptr, "", 10, 10, 120, 80);
  for (int i = 0; i < 8; ++i) tabs->Tabs()->Add("Tab " + std::to_string(i + 1));
  const win::HWND wnd = tabs->Handle();
  // As the control adapter gives it: skin state owned by the control.
  skintest::TAdapted<skin::TacTabControlWnd> adapted(tabs);
  skin::TacTabControlWnd* adapter = adapted.Adapter;
  const auto scroller = [wnd] { return win::FindWindowExA(wnd, nullptr, win::UPDOWN_CLASSA, nullptr); };
  // The adapter now on the scroller, checked to be the tab adapter's.
  const auto spinOnScroller = [&]() -> skin::TacMainWnd* {
    const win::HWND spin = scroller();
    if (!spin || !adapter->SpinAdapter) return nullptr;
    EXPECT_EQ(skin::GetAdapterOfWindow(spin), adapter->SpinAdapter);
    EXPECT_EQ(adapter->SpinAdapter->CommonData->SkinSection(), "UPDOWNBTN");
    return adapter->SpinAdapter;
  };
  skintest::Print(wnd);
  ASSERT_NE(spinOnScroller(), nullptr);
  gui::TPanel* panel = nullptr;
  for (bool adding : {true, false}) {
    SCOPED_TRACE(adding ? "control added" : "control removed");
    const rtl::TObjectWatch old(adapter->SpinAdapter);
    if (adding) {
      panel = rtl::Create<gui::TPanel>(Form.Form);
      panel->SetBounds(10, 30, 40, 20);
      panel->SetParent(tabs);
    } else {
      panel->Free();
    }
    EXPECT_FALSE(old.Alive());
    EXPECT_NE(spinOnScroller(), nullptr);
  }
  // No tabs, no scroller: no adapter left behind.
  tabs->Tabs()->Clear();
  skintest::Print(wnd);
  EXPECT_EQ(scroller(), nullptr);
  EXPECT_EQ(adapter->SpinAdapter, nullptr);
  // Tabs again: the new scroller gets one.
  for (int i = 0; i < 8; ++i) tabs->Tabs()->Add("Tab " + std::to_string(i + 1));
  skintest::Print(wnd);
  ASSERT_NE(spinOnScroller(), nullptr);
  // The scroller destroyed from outside, then the control painted.
  win::DestroyWindow(scroller());
  skintest::Print(wnd);
  if (scroller()) EXPECT_NE(spinOnScroller(), nullptr);
  else EXPECT_EQ(adapter->SpinAdapter, nullptr);
  // Destroyed again with the tab adapter going before any paint.
  tabs->Tabs()->Clear();
  for (int i = 0; i < 8; ++i) tabs->Tabs()->Add("Tab " + std::to_string(i + 1));
  skintest::Print(wnd);
  if (const win::HWND spin = scroller()) win::DestroyWindow(spin);
  adapted.Release();
}

TEST_F(TabAdapterTest, PagesShowTheBody) {
  auto* pages = Form.Add<gui::TPageControl>(nullptr, "", 10, 10, 240, 160);
  skintest::AddTwoSheets(pages, Form.Form);
  skintest::TAdapted<skin::TacPageControlWnd> adapted(pages);
  skin::TacMainWnd* first = skin::GetAdapterOfWindow(pages->Pages(0)->Handle());
  skin::TacMainWnd* second = skin::GetAdapterOfWindow(pages->Pages(1)->Handle());
  ASSERT_NE(dynamic_cast<skin::TacPageWnd*>(first), nullptr);
  ASSERT_NE(dynamic_cast<skin::TacPageWnd*>(second), nullptr);
  EXPECT_EQ(static_cast<skin::TacPageWnd*>(first)->Page, pages->Pages(0));
  gui::TTabSheet* page = pages->Pages(0);
  EXPECT_EQ(skin::SendSkinCommand(page->Handle(), skin::scIsSkinned, 0), 1);
  auto image = skintest::Print(page->Handle());
  // The body's colour, and at the top the body frame's lines running on.
  EXPECT_EQ(At(image.get(), page->Width() / 2, page->Height() / 2) & 0xFFFFFF, kBody);
  EXPECT_EQ(At(image.get(), page->Width() / 2, page->Height() - 1) & 0xFFFFFF, kBody);
  // A second attach skips pages already skinned.
  adapted.Adapter->AttachPageAdapters();
  EXPECT_EQ(skin::GetAdapterOfWindow(pages->Pages(0)->Handle()), first);
  EXPECT_EQ(skin::GetAdapterOfWindow(pages->Pages(1)->Handle()), second);
}

}  // namespace

namespace {
gui::TTabSheet* gSheetToFree = nullptr;
win::WNDPROC gPagesProc = nullptr;
win::LRESULT FreesTheSheetWhenAsked(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == skin::SkinCommandMessage && gSheetToFree) std::exchange(gSheetToFree, nullptr)->Free();
  return win::CallWindowProcA(gPagesProc, Wnd, Msg, W, L);
}
}  // namespace

// The page control asked for the background under its sheet frees the
// sheet as it answers: the sheet's painting reads nothing of it after.
TEST_F(TabAdapterTest, ASheetFreedByThePageControlAskedForItsBackgroundEndsThePainting) {
  auto* pages = Form.Add<gui::TPageControl>(nullptr, "", 10, 10, 240, 160);
  skintest::AddTwoSheets(pages, Form.Form);
  skintest::TAdapted<skin::TacPageControlWnd> adapted(pages);
  gui::TTabSheet* page = pages->Pages(0);
  const win::HWND sheet = page->Handle();
  gPagesProc = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(
      pages->Handle(), win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&FreesTheSheetWhenAsked)));
  gSheetToFree = page;
  auto image = skintest::Filled32(240, 160, 0xFF000000);
  win::SendMessageA(sheet, win::WM_ERASEBKGND, win::WPARAM(image->Canvas()->Handle()), 0);
  EXPECT_EQ(gSheetToFree, nullptr);
  win::SetWindowLongPtrA(pages->Handle(), win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(gPagesProc));
}
