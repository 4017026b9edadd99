// The link control as a user drives it: links read from their tags (any
// case, with their attributes), drawn in the hot-light colour, a click on
// one telling the parent its index, id and URL, and the keyboard moving
// from link to link within the control before leaving it.
#include "platform/win/controls/SysLink.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; *s; ++s) out += char(*s);
  return out;
}

class SysLinkTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Parent = [this](UINT m, WPARAM, LPARAM l, LRESULT*) {
      if (m != WM_NOTIFY) return false;
      const auto* n = reinterpret_cast<const NMLINK*>(l);
      if (n->hdr.code != NM_CLICK && n->hdr.code != NM_RETURN) return false;
      Events.push_back(std::string(n->hdr.code == NM_CLICK ? "click " : "return ") +
                       std::to_string(n->item.iLink) + " " + Narrow(n->item.szID) + " " + Narrow(n->item.szUrl));
      return true;
    };
  }

  static constexpr const char* kText =
      "See <a href=\"https://example.org/\" id=\"site\">the site</a> or <A HREF='file:///tmp'>a folder</A>.";

  // The first and last pixel drawn in the link colour, on the text's rows.
  std::pair<POINT, POINT> LinkEnds(HWND h) {
    const COLORREF link = GetSysColor(COLOR_HOTLIGHT);
    RECT c;
    GetClientRect(h, &c);
    UpdateWindow(h);
    HDC dc = GetDC(h);
    POINT first{-1, -1}, last{-1, -1};
    for (int x = 0; x < c.right; ++x)
      for (int y = 0; y < c.bottom; ++y)
        if (GetPixel(dc, x, y) == link) {
          if (first.x < 0) first = {x, y};
          last = {x, y};
          break;
        }
    ReleaseDC(h, dc);
    return {first, last};
  }
};

TEST_F(SysLinkTest, AClickOnALinkTellsTheParentItsIndexIdAndUrl) {
  HWND h = Make(WC_LINKA, kText, WS_TABSTOP, {10, 10, 400, 40});
  char text[200] = {};
  GetWindowTextA(h, text, sizeof text);
  EXPECT_STREQ(kText, text);  // the markup is kept as the text
  const auto [first, last] = LinkEnds(h);
  ASSERT_GE(first.x, 0);
  EXPECT_GT(last.x, first.x + 40);  // two links with plain text between

  // A few pixels in: a glyph may reach a pixel past its word's edge.
  Click(h, first.x + 3, first.y + 2);
  Click(h, last.x - 3, last.y);
  Click(h, 1, 5);  // plain text
  // Pressed on a link, released off it: nothing.
  Press(h, {first.x + 3, first.y + 2});
  Release(h, {first.x + 3, 35});
  EXPECT_EQ(Events, (std::vector<std::string>{"click 0 site https://example.org/", "click 1  file:///tmp"}));
  EXPECT_EQ(h, GetFocus());

  // New text, new links: other tags are text, and make none.
  SetWindowTextA(h, "plain <b>text</b>");
  EXPECT_EQ(-1, LinkEnds(h).first.x);
}

// A line end puts the link at the start of the next row, written as LF,
// CR LF or CR.
TEST_F(SysLinkTest, LineEndsOfEveryKindBreakTheRow) {
  HWND h = Make(WC_LINKA, "First row\n<a>link</a>", 0, {10, 10, 400, 60});
  const auto [first, last] = LinkEnds(h);
  ASSERT_GE(first.x, 0);
  EXPECT_LT(first.x, 4);
  EXPECT_GT(first.y, 8);
  for (const char* text : {"First row\r\n<a>link</a>", "First row\r<a>link</a>"}) {
    SetWindowTextA(h, text);
    const auto [f, l] = LinkEnds(h);
    EXPECT_EQ(f.x, first.x) << text;
    EXPECT_EQ(f.y, first.y) << text;
    EXPECT_EQ(l.x, last.x) << text;
  }
}

TEST_F(SysLinkTest, TabMovesFromLinkToLinkBeforeLeavingAndEnterFollowsTheFocusedOne) {
  DialogForPump = Host;
  HWND before = Make("Edit", "", WS_TABSTOP | WS_BORDER, {10, 50, 100, 70}, 101);
  HWND h = Make(WC_LINKA, kText, WS_TABSTOP, {10, 10, 400, 40}, 102);
  HWND after = Make("Button", "OK", WS_TABSTOP, {10, 80, 80, 100}, 103);
  SetWindowPos(before, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(after, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(before);
  Key(VK_TAB);
  EXPECT_EQ(h, GetFocus());
  Key(VK_RETURN);
  Key(VK_TAB);
  EXPECT_EQ(h, GetFocus());
  Key(VK_RETURN);
  Key(VK_TAB);
  EXPECT_EQ(after, GetFocus());
  // Back in from behind: at the last link.
  Chord({VK_SHIFT}, VK_TAB);
  EXPECT_EQ(h, GetFocus());
  Key(VK_RETURN);
  EXPECT_EQ(Events, (std::vector<std::string>{"return 0 site https://example.org/", "return 1  file:///tmp",
                                              "return 1  file:///tmp"}));
  // With LWS_IGNORERETURN, Enter is not the link's.
  Events.clear();
  SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) | LWS_IGNORERETURN);
  Key(VK_RETURN);
  EXPECT_TRUE(Events.empty());
}

}  // namespace
}  // namespace wintest
