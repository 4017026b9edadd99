// Tab controls as a user works them and as the skinned adapters read them:
// tabs on each side, rows and their order, the display area, the scroller
// of a row too long, buttons, images and owner-drawn tabs, and choosing a
// tab by mouse and keys with the notifications in order.
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

const char* const kNames[] = {"General", "Advanced", "Output", "Tiles", "Viewer", "Filters", "About"};

class TabControlTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Parent = [this](UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m != WM_NOTIFY) return false;
      const auto* nm = reinterpret_cast<NMHDR*>(l);
      const int sel = int(SendMessageA(nm->hwndFrom, TCM_GETCURSEL, 0, 0));
      if (nm->code == TCN_SELCHANGING) Events.push_back("changing " + std::to_string(sel));
      else if (nm->code == TCN_SELCHANGE) Events.push_back("change " + std::to_string(sel));
      else return false;
      *r = nm->code == TCN_SELCHANGING ? Refuse : 0;
      return true;
    };
  }
  HWND MakeTabs(DWORD style, RECT r, int count) {
    HWND t = Make(WC_TABCONTROLA, "", style | WS_TABSTOP, r, 500);
    for (int i = 0; i < count; ++i) {
      TCITEMA it;
      it.mask = TCIF_TEXT | TCIF_PARAM;
      it.pszText = const_cast<char*>(kNames[i]);
      it.lParam = 100 + i;
      SendMessageA(t, TCM_INSERTITEMA, i, LPARAM(&it));
    }
    return t;
  }
  RECT ItemRect(HWND t, int i) {
    RECT r{};
    SendMessageA(t, TCM_GETITEMRECT, i, LPARAM(&r));
    return r;
  }
  RECT DisplayArea(HWND t) {
    RECT r;
    GetClientRect(t, &r);
    SendMessageA(t, TCM_ADJUSTRECT, FALSE, LPARAM(&r));
    return r;
  }
  void ClickTab(HWND t, int i) {
    const RECT r = ItemRect(t, i);
    Click(t, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
  int Sel(HWND t) { return int(SendMessageA(t, TCM_GETCURSEL, 0, 0)); }
  static int LineHeight() {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, DefaultControlFont());
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    return tm.tmHeight;
  }
  LRESULT Refuse = 0;
};

TEST_F(TabControlTest, TabsOnEachSideLeaveTheirDisplayArea) {
  const int h = LineHeight() + 6;  // a row: the label and its padding
  struct Case {
    DWORD Style;
    // Where the first tab lies across its row, and the display area.
    int Across;
    RECT Display;
  };
  const int W = 240, H = 160;
  const Case cases[] = {
      {0, 2, {4, 2 + h + 4, W - 4, H - 4}},
      {TCS_BOTTOM, H - 2 - h, {4, 4, W - 4, H - 2 - h - 4}},
      {TCS_VERTICAL, 2, {2 + h + 4, 4, W - 4, H - 4}},
      {TCS_VERTICAL | TCS_RIGHT, W - 2 - h, {4, 4, W - 2 - h - 4, H - 4}},
      {TCS_BUTTONS, 0, {0, h + 3, W, H}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << std::hex << c.Style);
    HWND t = MakeTabs(c.Style, {10, 10, 10 + W, 10 + H}, 3);
    const RECT first = ItemRect(t, 0), second = ItemRect(t, 1);
    const bool vert = c.Style & TCS_VERTICAL;
    EXPECT_EQ(vert ? first.left : first.top, c.Across);
    EXPECT_EQ(vert ? first.right - first.left : first.bottom - first.top, h);
    // The tabs follow each other along the side (buttons 3 pixels apart).
    EXPECT_EQ(vert ? second.top : second.left, (vert ? first.bottom : first.right) + (c.Style & TCS_BUTTONS ? 3 : 0));
    const RECT d = DisplayArea(t);
    EXPECT_EQ(std::vector<LONG>({d.left, d.top, d.right, d.bottom}),
              std::vector<LONG>({c.Display.left, c.Display.top, c.Display.right, c.Display.bottom}));
    // And back: the window a display area needs.
    RECT back = d;
    SendMessageA(t, TCM_ADJUSTRECT, TRUE, LPARAM(&back));
    EXPECT_EQ(std::vector<LONG>({back.left, back.top, back.right, back.bottom}), std::vector<LONG>({0, 0, W, H}));
    DestroyWindow(t);
  }
  // No tabs: the body fills the control.
  HWND empty = MakeTabs(0, {10, 10, 110, 60}, 0);
  EXPECT_EQ(DisplayArea(empty).top, 4);
  EXPECT_EQ(SendMessageA(empty, TCM_GETROWCOUNT, 0, 0), 0);
}

TEST_F(TabControlTest, TheSelectedTabStandsOutAndOpensIntoTheBody) {
  HWND t = MakeTabs(0, {10, 10, 250, 170}, 3);
  SendMessageA(t, TCM_SETCURSEL, 1, 0);
  const RECT sel = ItemRect(t, 1), other = ItemRect(t, 0);
  const int bodyTop = other.bottom;
  // The selected tab's top edge two pixels higher than the others'.
  EXPECT_EQ(Pixel(t, (sel.left + sel.right) / 2, sel.top - 2), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(t, (other.left + other.right) / 2, other.top), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(t, (other.left + other.right) / 2, other.top - 2), GetSysColor(COLOR_BTNFACE));
  // The body's top line runs under the others but not under the selected one.
  EXPECT_EQ(Pixel(t, (other.left + other.right) / 2, bodyTop), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(t, (sel.left + sel.right) / 2, bodyTop), GetSysColor(COLOR_BTNFACE));
  // Its right edge in the dark shadow colour, grown by two pixels.
  EXPECT_EQ(Pixel(t, sel.right + 1, (sel.top + sel.bottom) / 2), GetSysColor(COLOR_3DDKSHADOW));
  // A focused tab control frames the selected label with dots.
  const COLORREF dot = GetSysColor(COLOR_BTNFACE) ^ 0xFFFFFF;
  EXPECT_EQ(CountPixels(t, sel, dot), 0);
  SetFocus(t);
  EXPECT_GT(CountPixels(t, sel, dot), 20);
}

// A parent painting the control into a memory DC sends WM_PAINT with the
// DC; the control paints there and leaves its window as it was.
TEST_F(TabControlTest, WMPaintWithADCPaintsIntoThatDC) {
  HWND t = MakeTabs(0, {10, 10, 250, 170}, 3);
  UpdateWindow(t);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, CreateCompatibleBitmap(screen, 240, 160));
  ReleaseDC(nullptr, screen);
  RECT all{0, 0, 240, 160};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  DeleteObject(red);
  InvalidateRect(t, nullptr, FALSE);  // an update region BeginPaint would take
  SendMessageA(t, WM_PAINT, WPARAM(mem), 0);
  const RECT tab = ItemRect(t, 1);  // not the selected one
  EXPECT_EQ(GetPixel(mem, 120, 100), GetSysColor(COLOR_BTNFACE));  // the body
  EXPECT_EQ(GetPixel(mem, (tab.left + tab.right) / 2, tab.top), GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT update;
  EXPECT_TRUE(GetUpdateRect(t, &update, FALSE));  // still to be painted on screen
  DeleteObject(SelectObject(mem, old));
  DeleteDC(mem);
}

TEST_F(TabControlTest, ClicksAndKeysChooseATabAskingTheParentFirst) {
  HWND t = MakeTabs(0, {10, 10, 300, 150}, 4);
  EXPECT_EQ(Sel(t), 0);  // the first tab inserted is selected
  ClickTab(t, 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing 0", "change 2"}));
  EXPECT_EQ(GetFocus(), t);
  Events.clear();
  Key(VK_RIGHT);
  Key(VK_RIGHT);  // already the last: nothing
  Key(VK_HOME);
  Key(VK_LEFT);
  Key(VK_END);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing 2", "change 3", "changing 3", "change 0", "changing 0",
                                              "change 3"}));
  // A parent that refuses keeps the tab; setting it from code tells nobody.
  Refuse = 1;
  Events.clear();
  ClickTab(t, 1);
  Key(VK_HOME);
  EXPECT_EQ(Sel(t), 3);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing 3", "changing 3"}));
  Events.clear();
  EXPECT_EQ(SendMessageA(t, TCM_SETCURSEL, 1, 0), 3);
  EXPECT_TRUE(Events.empty());
  // Hit testing finds the tab under a point, and nothing in the body.
  const RECT r = ItemRect(t, 2);
  TCHITTESTINFO hit;
  hit.pt = {r.left + 3, r.top + 3};
  EXPECT_EQ(SendMessageA(t, TCM_HITTEST, 0, LPARAM(&hit)), 2);
  EXPECT_EQ(hit.flags, TCHT_ONITEM);
  hit.pt = {50, 80};
  EXPECT_EQ(SendMessageA(t, TCM_HITTEST, 0, LPARAM(&hit)), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);
}

TEST_F(TabControlTest, RowsWrapAndTheSelectedRowMovesNextToTheBody) {
  HWND t = MakeTabs(TCS_MULTILINE, {10, 10, 180, 200}, 7);
  const LRESULT rows = SendMessageA(t, TCM_GETROWCOUNT, 0, 0);
  ASSERT_GE(rows, 2);
  const int bodyTop = DisplayArea(t).top - 4;
  EXPECT_EQ(ItemRect(t, 0).bottom, bodyTop);  // the first row, selected, lies at the body
  const RECT last = ItemRect(t, 6);
  EXPECT_LT(last.bottom, bodyTop);
  // Rows reach across the control (but for the selected tab's margin).
  EXPECT_EQ(last.right, 180 - 10 - 2);
  ClickTab(t, 6);
  EXPECT_EQ(ItemRect(t, 6).bottom, bodyTop);
  EXPECT_LT(ItemRect(t, 0).bottom, bodyTop);
  // Upright tabs always wrap.
  HWND v = MakeTabs(TCS_VERTICAL, {200, 10, 300, 120}, 7);
  EXPECT_GE(SendMessageA(v, TCM_GETROWCOUNT, 0, 0), 2);
}

TEST_F(TabControlTest, ARowTooLongScrollsUnderAnUpDown) {
  HWND t = MakeTabs(0, {10, 10, 200, 100}, 7);
  HWND scroller = FindWindowExA(t, nullptr, UPDOWN_CLASSA, nullptr);
  ASSERT_NE(scroller, nullptr);
  RECT sr;
  GetWindowRect(scroller, &sr);
  MapWindowPoints(nullptr, t, reinterpret_cast<POINT*>(&sr), 2);
  EXPECT_EQ(sr.right, 190);
  EXPECT_EQ(SendMessageA(t, TCM_GETROWCOUNT, 0, 0), 1);
  const LONG secondLeft = ItemRect(t, 1).left;
  // Its right arrow brings the next tab to the front.
  Click(scroller, sr.right - sr.left - 3, 3);
  EXPECT_EQ(ItemRect(t, 1).left, 2);
  EXPECT_LT(ItemRect(t, 0).right, 3);
  EXPECT_GT(secondLeft, 2);
  // Choosing a tab out of sight scrolls it into view.
  SetFocus(t);
  Key(VK_END);
  EXPECT_LE(ItemRect(t, 6).right, sr.left);
  // Once everything fits the scroller goes.
  SetWindowPos(t, nullptr, 0, 0, 600, 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(FindWindowExA(t, nullptr, UPDOWN_CLASSA, nullptr), nullptr);
  EXPECT_EQ(ItemRect(t, 0).left, 2);
}

TEST_F(TabControlTest, ButtonsImagesOwnerDrawnAndTurnedLabels) {
  // Buttons: the selected one pushed in.
  HWND b = MakeTabs(TCS_BUTTONS, {10, 10, 250, 60}, 3);
  const RECT sel = ItemRect(b, 0), other = ItemRect(b, 1);
  EXPECT_EQ(Pixel(b, sel.left, sel.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(b, other.left, other.top), GetSysColor(COLOR_3DLIGHT));
  // An image list's images lie before the labels, and make the tabs longer.
  const LONG plain = ItemRect(b, 1).right - ItemRect(b, 1).left;
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 16, 16);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 16, 16};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  SelectObject(mem, old);
  ImageList_Add(il, bmp, nullptr);
  SendMessageA(b, TCM_SETIMAGELIST, 0, LPARAM(il));
  TCITEMA it;
  it.mask = TCIF_IMAGE;
  it.iImage = 0;
  SendMessageA(b, TCM_SETITEMA, 1, LPARAM(&it));
  EXPECT_EQ(ItemRect(b, 1).right - ItemRect(b, 1).left, plain + 16 + 3);
  EXPECT_EQ(CountPixels(b, ItemRect(b, 1), RGB(255, 0, 0)), 16 * 16);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(b, TCM_GETIMAGELIST, 0, 0)), il);
  // Owner-drawn tabs: the parent draws each, with its data.
  std::vector<std::pair<UINT, ULONG_PTR>> drawn;
  Parent = [&](UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    const auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    EXPECT_EQ(dis->CtlType, ODT_TAB);
    drawn.emplace_back(dis->itemID, dis->itemData);
    *r = TRUE;
    return true;
  };
  HWND od = MakeTabs(TCS_OWNERDRAWFIXED, {10, 70, 250, 120}, 2);
  UpdateWindow(od);
  EXPECT_EQ(drawn, (std::vector<std::pair<UINT, ULONG_PTR>>{{1, 101}, {0, 100}}));
  // Labels of upright tabs run along them: their ink is taller than wide.
  HWND v = MakeTabs(TCS_VERTICAL, {260, 10, 360, 200}, 2);
  const RECT vr = ItemRect(v, 1);
  UpdateWindow(v);
  HDC dc = GetDC(v);
  int top = 1000, bottom = -1, left = 1000, right = -1;
  for (int y = vr.top + 3; y < vr.bottom - 3; ++y)
    for (int x = vr.left + 3; x < vr.right - 3; ++x)
      if (GetPixel(dc, x, y) == GetSysColor(COLOR_BTNTEXT)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  ReleaseDC(v, dc);
  ASSERT_GE(bottom, 0);
  EXPECT_GT(bottom - top, 2 * (right - left));
  DeleteObject(red);
  DeleteObject(bmp);
  DeleteDC(mem);
  DestroyWindow(b);
  ImageList_Destroy(il);
}

}  // namespace
}  // namespace wintest
