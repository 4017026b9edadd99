// The common controls' demo MDI frame on a real X server (Xvfb): each
// control drawn where the demo says it is in a screenshot taken with
// ImageMagick's import, and xdotool working the page control's tabs, the
// up-down and track bar, a tree's nodes, the list, the tool bar, the
// frame's window menu and a maximized child's buttons in the menu bar.
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/DemoUnderXvfb.h"

namespace {

using testsupport::Hex;
using testsupport::TBox;

// The classic colours the controls draw with.
constexpr uint32_t kWhite = 0xFFFFFF, kFace = 0xD4D0C8, kShadow = 0x808080, kText = 0x000000,
                   kHighlight = 0x0A246A, kAppWorkspace = 0x808080, kGreen = 0x008000, kNavy = 0x000080;

using testsupport::TShot;

// Greys from an inactive caption's gradient (and its white text).
int CountGrey(const TShot& shot, const TBox& b) {
  int n = 0;
  for (int y = b.Top; y < b.Bottom; ++y)
    for (int x = b.Left; x < b.Right; ++x) {
      const uint32_t c = shot.At(x, y), r = c >> 16, g = (c >> 8) & 0xFF, bl = c & 0xFF;
      n += r == g && g == bl && r >= 0x80;
    }
  return n;
}

class CommCtlDemoTest : public testsupport::TDemoUnderXvfb {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_COMMCTL_DEMO));
    for (const std::string& line : Demo.Lines()) Note(line);
    for (const char* name : {"frame", "client", "toolbar", "toolTile", "toolMax", "toolBold", "bar0", "bar1",
                             "controls", "tree", "list", "pages", "page0", "page1", "edit", "updown", "track",
                             "thumb", "ok", "help", "treeview", "listview", "header", "item0", "item1"})
      ASSERT_TRUE(Rects.count(name)) << name;
    ASSERT_TRUE(Nodes.count("Pictures"));
  }

  // RECT, NODE and POPUP lines, kept by name.
  void Note(const std::string& line) {
    std::istringstream in(line);
    std::string word, name;
    TBox b;
    if (!(in >> word >> name >> b.Left >> b.Top >> b.Right >> b.Bottom)) return;
    if (word == "RECT") Rects[name] = b;
    if (word == "NODE") Nodes[name] = b;
    if (word == "POPUP") Popup[std::stoi(name)] = b;
  }
  // The lines after the one awaited, up to `count` of them, noted.
  void NoteNext(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string line = Demo.WaitFor("");
      if (line.empty()) return;
      Note(line);
    }
  }
  std::map<std::string, TBox> Rects, Nodes;
  std::map<int, TBox> Popup;
};

TEST_F(CommCtlDemoTest, ScreenshotShowsEachControl) {
  const auto& r = Rects;
  const TBox &edit = r.at("edit"), &updown = r.at("updown"), &track = r.at("track"), &thumb = r.at("thumb"),
             &header = r.at("header"), &client = r.at("client"), &controls = r.at("controls"), &tree = r.at("tree");
  struct TPoint {
    const char* What;
    int X, Y;
    uint32_t Colour;
  };
  const TPoint points[] = {
      {"MDI client's empty room", client.Right - 6, client.Bottom - 6, kAppWorkspace},
      {"edit's field", edit.Right - 4, edit.MidY(), kWhite},
      {"track bar's thumb face", thumb.MidX(), thumb.Top + 4, kFace},
      {"track bar's channel above the thumb's row", track.Left + 20, thumb.Top - 1, kFace},
      {"header's face", header.Right - 20, header.MidY(), kFace},
      {"list's field", r.at("listview").Right - 20, r.at("listview").Bottom - 10, kWhite},
      {"tree's field", r.at("treeview").Right - 20, r.at("treeview").Bottom - 20, kWhite},
  };
  // Captions, texts and glyphs.
  const std::pair<const char*, TBox> texts[] = {
      {"menu bar's File", r.at("bar0")},
      {"tool button's caption", r.at("toolTile")},
      {"first page's tab", r.at("page0")},
      {"second page's tab", r.at("page1")},
      {"edit's number", edit},
      {"up-down's arrows", updown},
      {"track bar's ticks", {track.Left, thumb.Bottom, track.Right, track.Bottom}},
      {"header's captions", header},
      {"list's first item", r.at("item0")},
      {"tree's first node", Nodes.at("Pictures")},
  };
  const TBox& pictures = Nodes.at("Pictures");
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    for (const TPoint& p : points) c.Colour(p.X, p.Y, p.Colour, p.What);
    for (const auto& [what, box] : texts) c.More(box, kText, 4, what);
    // The channel is sunken; the plus box of a closed node is grey.
    c.More(track, kShadow, 100, "track bar's channel");
    c.More({pictures.Left - 18, pictures.Top, pictures.Left - 1, pictures.Bottom}, kShadow, 8, "tree's plus box");
    // The bitmap buttons' glyphs: a green tick, a navy question mark.
    c.More(r.at("ok"), kGreen, 10, "OK button's tick");
    c.More(r.at("help"), kNavy, 10, "Help button's question mark");
    // The active child's caption in the active colour; the others' not.
    c.More({controls.Left, controls.Top, controls.Left + 40, controls.Top + 24}, kHighlight, 20,
           "the active child's caption");
    c.Fewer({tree.Left, tree.Top, tree.Left + 40, tree.Top + 24}, kHighlight, 1, "an inactive child's caption");
  });
}

TEST_F(CommCtlDemoTest, TabsRangesTreeAndListFollowTheMouseAndKeys) {
  const auto& r = Rects;
  // The page control by mouse, its tab control, then Ctrl+Tab.
  Click(r.at("page1"));
  Expect("PAGE Tabs");
  NoteNext(4);
  ASSERT_TRUE(Rects.count("tab2"));
  Click(Rects.at("tab2"));
  Expect("TAB 2");
  Xdotool("key ctrl+Tab");
  Expect("PAGE Ranges");
  // The up-down's upper arrow; the track bar's thumb dragged right.
  const TBox& updown = r.at("updown");
  Click(updown.MidX(), updown.Top + 4);
  Expect("UPDOWN 6");
  const TBox& thumb = r.at("thumb");
  Xdotool("mousemove " + std::to_string(thumb.MidX()) + " " + std::to_string(thumb.MidY()) + " mousedown 1");
  Xdotool("mousemove " + std::to_string(thumb.MidX() + 40) + " " + std::to_string(thumb.MidY()));
  Xdotool("mousemove " + std::to_string(thumb.MidX() + 80) + " " + std::to_string(thumb.MidY()) + " mouseup 1");
  EXPECT_FALSE(Demo.WaitFor("TRACK 6").empty()) << "the thumb did not go three steps";
  // A bitmap button and a check button of the tool bar.
  Click(r.at("ok"));
  Expect("BITBTN OK");
  Click(r.at("toolBold"));
  Expect("CHECK Bold 1");

  // The tree: its plus box opens Pictures (activating the child), a click
  // chooses a node, the keyboard the next one.
  const TBox& pictures = Nodes.at("Pictures");
  Click(pictures.Left - 9, pictures.MidY());
  Expect("ACTIVE Tree");
  Expect("EXPAND Pictures");
  NoteNext(5);
  ASSERT_TRUE(Nodes.count("Family"));
  Click(Nodes.at("Holidays"));
  Expect("SELECT Holidays");
  Xdotool("key Down");
  Expect("SELECT Family");
  const TBox& family = Nodes.at("Family");
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.More(family, kHighlight, 50, "the chosen node highlighted");
    c.More(family, kWhite, 5, "the chosen node's text");
  });

  // The list: a click on the second row, in the child it activates.
  Click(r.at("item1").Left + 30, r.at("item1").MidY());
  Expect("ACTIVE List");
  Expect("LIST photo.jpg");
}

TEST_F(CommCtlDemoTest, TheWindowMenuAndAMaximizedChildsButtonsWorkTheChildren) {
  const auto& r = Rects;
  // The window menu lists the children; the third is chosen by mouse.
  Click(r.at("bar1"));
  NoteNext(6);
  ASSERT_EQ(Popup.size(), 6u) << "the window menu did not open with its six items";
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Colour(Popup.at(5).Left + 30, Popup.at(5).MidY(), kFace, "the window menu's face");
    c.More(Popup.at(3), kText, 20, "&1 Controls");
    c.More(Popup.at(5), kText, 10, "&3 List");
  });
  // Pointed at first, and chosen once it shows lit: a click that reaches
  // the menu before it tracks the mouse (a slow start under load) would
  // choose nothing.
  Xdotool("mousemove " + std::to_string(Popup.at(5).MidX()) + " " + std::to_string(Popup.at(5).MidY()));
  ASSERT_TRUE(ShowsColour(Popup.at(5).Left + 4, Popup.at(5).MidY(), kHighlight));
  Click(Popup.at(5));
  Expect("ACTIVE List");
  // Ctrl+F6 goes on to another child.
  Xdotool("key ctrl+F6");
  EXPECT_FALSE(Demo.WaitFor("ACTIVE").empty());
  // The window menu by keys: Alt+W, then the third child's number.
  Xdotool("key alt+w");
  NoteNext(6);
  Xdotool("key 3");
  Expect("ACTIVE List");

  // Maximized, the child fills the client and its buttons join the bar.
  Click(r.at("toolMax"));
  Expect("TOOL Max");
  Expect("MAXIMIZED List");
  NoteNext(6);
  ASSERT_TRUE(Rects.count("bar5")) << "no minimize, restore and close buttons in the bar";
  const TBox &close = Rects.at("bar5"), &restore = Rects.at("bar4"), &client = r.at("client");
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Colour(client.Right - 6, client.Bottom - 6, kWhite, "the list filling the client");
    c.More(close, kText, 8, "the close button's cross");
    c.More(Rects.at("bar0"), kText, 0, "the child's window-menu icon");
  });
  // Restored by its button in the bar: the others' captions show whole again.
  Click(restore);
  const TBox& tree = r.at("tree");
  const TBox caption{tree.Left + 4, tree.Top + 4, tree.Right - 60, tree.Top + 20};
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Colour(client.Right - 6, client.Bottom - 6, kAppWorkspace, "the client's empty room");
    c.True(CountGrey(c.Shot, caption) > (caption.Right - caption.Left) * (caption.Bottom - caption.Top) * 4 / 5,
           "the tree child's inactive caption");
    c.More({tree.Right - 60, tree.Top + 4, tree.Right - 4, tree.Top + 20}, kText, 10, "its caption buttons");
  });
}

}  // namespace
