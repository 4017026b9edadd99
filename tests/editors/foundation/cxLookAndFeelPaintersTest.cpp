// The painters' drawing as pixel maps on bitmaps pre-filled with a sentinel
// colour, one table per element over painters and states, and the metrics
// each painter answers.
#include <gtest/gtest.h>

#include <climits>

#include <functional>
#include <variant>

#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using fdtest::ExpectMap;
using fdtest::RGBOf;
using fdtest::SystemLegend;
using fdtest::TPixelBitmap;
using gui::TColor;

// These helpers return a painter's class reference, a pointer the tests call through with ->, so
// no painter object is made or freed here. Where a test needs getters that only the Office11
// painter declares, it casts the result of Office11() to const TcxOffice11LookAndFeelPainter*.
TcxCustomLookAndFeelPainterClass Default() { return cxPainterClass<TcxCustomLookAndFeelPainter>(); }
TcxCustomLookAndFeelPainterClass Standard() { return cxPainterClass<TcxStandardLookAndFeelPainter>(); }
TcxCustomLookAndFeelPainterClass Flat() { return cxPainterClass<TcxFlatLookAndFeelPainter>(); }
TcxCustomLookAndFeelPainterClass UltraFlat() { return cxPainterClass<TcxUltraFlatLookAndFeelPainter>(); }
TcxCustomLookAndFeelPainterClass Office11() { return cxPainterClass<TcxOffice11LookAndFeelPainter>(); }
// The values expected of this painter are those it answers when the theme library is absent, so
// they would not hold on a display with themes switched on.
TcxCustomLookAndFeelPainterClass Themed() { return cxPainterClass<TcxWinXPLookAndFeelPainter>(); }

// One drawing and the map it must leave.
struct TCase {
  // Handed to ExpectMap with the map, so that a mismatch names the table row it came from.
  const char* Name;
  // Size in pixels of the bitmap made for the case. Map has H strings of W letters, so changing
  // one means changing the other.
  int W, H;
  // Receives the canvas of a bitmap nothing else has drawn on. Edge cases read their rectangle
  // from that canvas; most other cases pass a rectangle of their own.
  std::function<void(TcxCanvas*)> Draw;
  // One string a row from the top, one letter a pixel, looked up in the legend given to Check. A
  // dot marks a pixel the drawing must leave at the sentinel colour, which is how drawing outside
  // the expected area is noticed.
  std::vector<std::string> Map;
};

// Compares drawings with letter maps. The base fixture matters: maps can tell one system colour
// from another only while those colours differ.
class cxPaintersTest : public fdtest::DistinctColoursTest {
 protected:
  // Draws and compares the cases one after another. Letters beyond the system legend need a legend
  // built with With.
  void Check(const std::vector<TCase>& Cases, const std::map<char, TColor>& Legend = SystemLegend()) {
    for (const TCase& c : Cases) {
      // A new bitmap for each case, so that nothing drawn by the case before can fill a gap in
      // this one.
      TPixelBitmap bmp(c.W, c.H);
      c.Draw(bmp.Canvas());
      ExpectMap(bmp, 0, 0, c.Map, Legend, c.Name);
    }
  }
  // The system legend with more letters.
  static std::map<char, TColor> With(std::map<char, TColor> More) {
    std::map<char, TColor> legend = SystemLegend();
    // insert leaves a key that is already there untouched, so More can add letters but not change
    // one of the system legend. A letter reused by mistake would keep its system colour.
    legend.insert(More.begin(), More.end());
    return legend;
  }
};

// The width of the ring in these maps is the one MetricsOfEachPainter expects from
// ButtonEdgeWidth: three pixels for a standard default button, two for a standard normal one, two
// and one for the flat kinds. A change to an edge has to be made in both tests.
TEST_F(cxPaintersTest, ButtonEdgesByPainterAndState) {
  const auto edge = [](TcxCustomLookAndFeelPainterClass P, TcxPainterButtonState S) {
    // P and S are captured by value, because the returned function runs inside Check, long after
    // the parameters of edge are gone.
    return [=](TcxCanvas* C) {
      // The clip rectangle of a new bitmap is its full area, so W and H of the case alone decide
      // how large the button is.
      const TRect all = C->Canvas()->ClipRect();
      P->PaintButtonEdge(C, all, S);
    };
  };
  // A standard default edge is the normal edge with one more ring round it: the 10 by 8 map
  // without its outer K pixels is the 8 by 6 map above it. The two-pixel ultra-flat default ring
  // takes a 6 by 5 button down to 2 by 1 untouched pixels.
  Check({
      {"standard normal", 8, 6, edge(Standard(), pbsNormal),
       {"HHHHHHHD", "HLLLLLSD", "HL....SD", "HL....SD", "HSSSSSSD", "DDDDDDDD"}},
      {"standard default", 10, 8, edge(Standard(), pbsDefault),
       {"KKKKKKKKKK", "KHHHHHHHDK", "KHLLLLLSDK", "KHL....SDK", "KHL....SDK", "KHSSSSSSDK", "KDDDDDDDDK",
        "KKKKKKKKKK"}},
      {"standard pressed", 8, 6, edge(Standard(), pbsPressed),
       {"KKKKKKKK", "KSSSSSSK", "KS....SK", "KS....SK", "KSSSSSSK", "KKKKKKKK"}},
      {"flat normal", 6, 4, edge(Flat(), pbsNormal), {"HHHHHS", "H....S", "H....S", "SSSSSS"}},
      {"flat hot", 6, 4, edge(Flat(), pbsHot), {"HHHHHS", "H....S", "H....S", "SSSSSS"}},
      {"flat default", 8, 6, edge(Flat(), pbsDefault),
       {"KKKKKKKK", "KHHHHHSK", "KH....SK", "KH....SK", "KSSSSSSK", "KKKKKKKK"}},
      {"flat pressed", 6, 4, edge(Flat(), pbsPressed), {"SSSSSH", "S....H", "S....H", "HHHHHH"}},
      {"ultra-flat normal", 4, 3, edge(UltraFlat(), pbsNormal), {"TTTT", "T..T", "TTTT"}},
      {"ultra-flat hot", 4, 3, edge(UltraFlat(), pbsHot), {"RRRR", "R..R", "RRRR"}},
      {"ultra-flat pressed", 4, 3, edge(UltraFlat(), pbsPressed), {"RRRR", "R..R", "RRRR"}},
      {"ultra-flat disabled", 4, 3, edge(UltraFlat(), pbsDisabled), {"SSSS", "S..S", "SSSS"}},
      {"ultra-flat default", 6, 5, edge(UltraFlat(), pbsDefault), {"MMMMMM", "MMMMMM", "MM..MM", "MMMMMM", "MMMMMM"}},
      {"office11 normal", 4, 3, edge(Office11(), pbsNormal), {"TTTT", "T..T", "TTTT"}},
      {"office11 disabled", 4, 3, edge(Office11(), pbsDisabled), {"GGGG", "G..G", "GGGG"}},
      {"office11 hot", 4, 3, edge(Office11(), pbsHot), {"RRRR", "R..R", "RRRR"}},
      {"office11 default", 6, 5, edge(Office11(), pbsDefault), {"MMMMMM", "MMMMMM", "MM..MM", "MMMMMM", "MMMMMM"}},
      {"default draws nothing", 4, 3, edge(Default(), pbsNormal), {"....", "....", "...."}},
  });
}

TEST_F(cxPaintersTest, FramesAndCheckFrames) {
  // The rectangle is fixed at 6 by 4, the size of the frame cases' bitmaps. A standard frame is
  // two pixels wide, so its upper and lower halves meet and the map has no dots; the one-pixel
  // frames leave a hole of 4 by 2.
  const auto frame = [](TcxCustomLookAndFeelPainterClass P) {
    return [=](TcxCanvas* C) { P->PaintFrame(C, {0, 0, 6, 4}); };
  };
  // Check frames are two pixels wide, so 6 by 6 leaves a hole of 2 by 2. For the flat painter only
  // the inner ring depends on the state: W when normal, F when pressed.
  const auto check = [](TcxCustomLookAndFeelPainterClass P, TcxPainterButtonState S) {
    return [=](TcxCanvas* C) { P->PaintCheckFrame(C, {0, 0, 6, 6}, S); };
  };
  Check({
      // The standard frame: shadow outside, dark shadow inside; its check
      // frame the reverse.
      {"standard frame", 6, 4, frame(Standard()), {"SSSSSH", "SDDDLH", "SLLLLH", "HHHHHH"}},
      {"flat frame", 6, 4, frame(Flat()), {"SSSSSH", "S....H", "S....H", "HHHHHH"}},
      {"ultra-flat frame", 6, 4, frame(UltraFlat()), {"SSSSSS", "S....S", "S....S", "SSSSSS"}},
      {"office11 frame", 6, 4, frame(Office11()), {"SSSSSS", "S....S", "S....S", "SSSSSS"}},
      {"default frame", 6, 4, frame(Default()), {"......", "......", "......", "......"}},
      {"standard check", 6, 6, check(Standard(), pbsNormal),
       {"DDDDDL", "DSSSHL", "DS..HL", "DS..HL", "DHHHHL", "LLLLLL"}},
      {"flat check", 6, 6, check(Flat(), pbsNormal), {"SSSSSH", "SWWWWH", "SW..WH", "SW..WH", "SWWWWH", "HHHHHH"}},
      {"flat check pressed", 6, 6, check(Flat(), pbsPressed),
       {"SSSSSH", "SFFFFH", "SF..FH", "SF..FH", "SFFFFH", "HHHHHH"}},
      {"ultra-flat check", 6, 6, check(UltraFlat(), pbsNormal),
       {"TTTTTT", "TWWWWT", "TW..WT", "TW..WT", "TWWWWT", "TTTTTT"}},
  });
}

// FillArrow is called on the default painter. The corners seen here are those
// ArrowTrianglesFollowTheirRuleOnAnyRectangle expects for a 9 by 9 rectangle: the upward arrow has
// its tip at (4, 3) and its base from (2, 5) to (6, 5).
TEST_F(cxPaintersTest, ArrowsOfEachDirection) {
  const auto arrow = [](TcxPainterArrowDirection D) {
    return [=](TcxCanvas* C) { Default()->FillArrow(C, {0, 0, 9, 9}, D, gui::clBtnText); };
  };
  // In the last case 13 by 9 becomes the 9 by 9 square starting at x 2, so the base runs from x 4
  // to 8 and the tip is at (6, 5). Without squaring, the base would run from 3 to 9 and the tip
  // would sit a row lower.
  Check({
      {"down", 9, 9, arrow(padDown),
       {".........", ".........", ".........", "..TTTTT..", "...TTT...", "....T....", ".........", ".........",
        "........."}},
      {"up", 9, 9, arrow(padUp),
       {".........", ".........", ".........", "....T....", "...TTT...", "..TTTTT..", ".........", ".........",
        "........."}},
      {"left", 9, 9, arrow(padLeft),
       {".........", ".........", ".....T...", "....TT...", "...TTT...", "....TT...", ".....T...", ".........",
        "........."}},
      {"right", 9, 9, arrow(padRight),
       {".........", ".........", "...T.....", "...TT....", "...TTT...", "...TT....", "...T.....", ".........",
        "........."}},
      // A wide rectangle is made square and centred first.
      {"down in a wide rectangle", 13, 9,
       [](TcxCanvas* C) { Default()->FillArrow(C, {0, 0, 13, 9}, padDown, gui::clBtnText); },
       {".............", ".............", ".............", "....TTTTT....", ".....TTT.....", "......T......",
        ".............", ".............", "............."}},
  });
}

TEST_F(cxPaintersTest, ExpandBoxesAndTreeExpanders) {
  // The boxes take their frame colour as an argument. Red is used for it so that the frame cannot
  // be mistaken for one of the system colours in the map.
  const std::map<char, TColor> legend = With({{'r', gui::clRed}});
  // The flag is true for an expanded node, which gets a minus, and false for a collapsed one,
  // which gets a plus. clDefault means different things to the two methods: PaintExpandBox leaves
  // the inside unpainted, while the ultra-flat PaintTreeExpander fills it with F.
  Check(
      {
          {"collapsed", 9, 9,
           [](TcxCanvas* C) { Default()->PaintExpandBox(C, {0, 0, 9, 9}, false, gui::clRed, gui::clWhite); },
           {"rrrrrrrrr", "rwwwwwwwr", "rwwwTwwwr", "rwwwTwwwr", "rwTTTTTwr", "rwwwTwwwr", "rwwwTwwwr", "rwwwwwwwr",
            "rrrrrrrrr"}},
          {"expanded", 9, 9,
           [](TcxCanvas* C) { Default()->PaintExpandBox(C, {0, 0, 9, 9}, true, gui::clRed, gui::clWhite); },
           {"rrrrrrrrr", "rwwwwwwwr", "rwwwwwwwr", "rwwwwwwwr", "rwTTTTTwr", "rwwwwwwwr", "rwwwwwwwr", "rwwwwwwwr",
            "rrrrrrrrr"}},
          {"clDefault keeps the inside", 9, 9,
           [](TcxCanvas* C) { Default()->PaintExpandBox(C, {0, 0, 9, 9}, true, gui::clRed, gui::clDefault); },
           {"rrrrrrrrr", "r.......r", "r.......r", "r.......r", "r.TTTTT.r", "r.......r", "r.......r", "r.......r",
            "rrrrrrrrr"}},
          {"ultra-flat expander", 9, 9,
           [](TcxCanvas* C) { UltraFlat()->PaintTreeExpander(C, {0, 0, 9, 9}, false, gui::clDefault); },
           {"SSSSSSSSS", "SFFFFFFFS", "SFFFFFFFS", "SFFFTFFFS", "SFFTTTFFS", "SFFFTFFFS", "SFFFFFFFS", "SFFFFFFFS",
            "SSSSSSSSS"}},
          {"standard expander", 9, 9,
           [](TcxCanvas* C) { Standard()->PaintTreeExpander(C, {0, 0, 9, 9}, true, gui::clWhite); },
           {"HHHHHHHHD", "HwwwwwwSD", "HwwwwwwSD", "HwwwwwwSD", "HwwTTTwSD", "HwwwwwwSD", "HwwwwwwSD", "HSSSSSSSD",
            "DDDDDDDDD"}},
      },
      legend);
}

TEST_F(cxPaintersTest, ScrollBarPagesTakeEightByEightPatternsAnchoredAtTheOrigin) {
  // The four painters share one expectation, since their page areas look alike in both states.
  for (const auto& painter : {Standard(), Flat(), UltraFlat(), Office11()})
    for (const bool pressed : {false, true}) {
      // Larger than the 8 by 8 part on all four sides, so that a pattern running past the
      // rectangle shows up against the sentinel.
      TPixelBitmap bmp(14, 16);
      painter->PaintScrollBarPart(bmp.Canvas(), false, {3, 5, 11, 13}, sbpPageUp, pressed ? pbsPressed : pbsNormal);
      // The two colours of the chequered pattern. Pixels whose x and y add up to an even number
      // take the first: (3, 5) adds up to 8 and is even, (4, 5) adds up to 9 and is odd.
      const win::COLORREF even = RGBOf(pressed ? gui::clBlack : gui::clBtnFace),
                          odd = RGBOf(pressed ? gui::cl3DDkShadow : gui::clBtnHighlight);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 14; ++x) {
          // Right and bottom are exclusive, so column 11 and row 13 must still hold the sentinel.
          const bool inside = x >= 3 && x < 11 && y >= 5 && y < 13;
          const win::COLORREF expected = !inside ? fdtest::kSentinel : (x + y) % 2 == 0 ? even : odd;
          // An assertion, not an expectation: it ends the test at the first wrong pixel, where a
          // shifted pattern could otherwise report dozens.
          ASSERT_EQ(bmp.At(x, y), expected) << painter->ClassName() << " pressed " << pressed << " at " << x << ","
                                            << y;
        }
      // The pattern must be taken off the canvas's brush again. The brush belongs to the caller's
      // canvas, and a pattern left on it would show in the caller's next fill.
      EXPECT_EQ(bmp.Canvas()->Brush()->Bitmap(), nullptr);
    }
}

// Arrow positions follow from the rectangle handed to the arrow. The ultra-flat one uses the full
// 9 by 9 button and has its base in row 3, columns 2 to 6. The flat one uses the 9 by 9 inside of
// an 11 by 11 button, so the same arrow lies one pixel further right and down.
TEST_F(cxPaintersTest, ScrollBarThumbsAndButtons) {
  Check({
      {"standard thumb", 8, 6,
       [](TcxCanvas* C) { Standard()->PaintScrollBarPart(C, false, {0, 0, 8, 6}, sbpThumb, pbsNormal); },
       {"FFFFFFFD", "FHHHHHSD", "FHFFFFSD", "FHFFFFSD", "FSSSSSSD", "DDDDDDDD"}},
      {"disabled thumbs draw nothing", 6, 4,
       [](TcxCanvas* C) {
         // The three painters draw on the same bitmap in turn, so a single pixel from one of them
         // is enough to fail the case.
         for (auto p : {Standard(), Flat(), UltraFlat()})
           p->PaintScrollBarPart(C, true, {0, 0, 6, 4}, sbpThumb, pbsDisabled);
       },
       {"......", "......", "......", "......"}},
      {"ultra-flat thumb", 6, 4,
       [](TcxCanvas* C) { UltraFlat()->PaintScrollBarPart(C, false, {0, 0, 6, 4}, sbpThumb, pbsHot); },
       {"TTTTTT", "TFFFFT", "TFFFFT", "TTTTTT"}},
      {"flat thumb", 6, 4,
       [](TcxCanvas* C) { Flat()->PaintScrollBarPart(C, false, {0, 0, 6, 4}, sbpThumb, pbsNormal); },
       {"HHHHHS", "HFFFFS", "HFFFFS", "SSSSSS"}},
      // The ultra-flat arrow fills the whole button; the flat one sits
      // inside the edge.
      {"ultra-flat arrow", 9, 9,
       [](TcxCanvas* C) { UltraFlat()->PaintScrollBarPart(C, false, {0, 0, 9, 9}, sbpLineDown, pbsNormal); },
       {"TTTTTTTTT", "TFFFFFFFT", "TFFFFFFFT", "TFTTTTTFT", "TFFTTTFFT", "TFFFTFFFT", "TFFFFFFFT", "TFFFFFFFT",
        "TTTTTTTTT"}},
      {"flat arrow", 11, 11,
       [](TcxCanvas* C) { Flat()->PaintScrollBarPart(C, false, {0, 0, 11, 11}, sbpLineDown, pbsNormal); },
       {"HHHHHHHHHHS", "HFFFFFFFFFS", "HFFFFFFFFFS", "HFFFFFFFFFS", "HFFTTTTTFFS", "HFFFTTTFFFS", "HFFFFTFFFFS",
        "HFFFFFFFFFS", "HFFFFFFFFFS", "HFFFFFFFFFS", "SSSSSSSSSSS"}},
  });
  // A pressed standard arrow: a shadow ring, then a face ring, the arrow
  // flat inside.
  TPixelBitmap bmp(17, 17);
  // Checked by sampling rather than by a map: the 17 by 17 button is compared only along the lines
  // that tell the two rings apart.
  Standard()->PaintScrollBarPart(bmp.Canvas(), false, {0, 0, 17, 17}, sbpLineUp, pbsPressed);
  // Runs along the top row and down the right column together, corners included.
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(bmp.At(i, 0), RGBOf(gui::clBtnShadow)) << i;
    EXPECT_EQ(bmp.At(16, i), RGBOf(gui::clBtnShadow)) << i;
  }
  // Column 1 from row 1 to 15. Rows 0 and 16 are left out because there the column crosses the
  // outer shadow ring.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(bmp.At(1, i), RGBOf(gui::clBtnFace)) << i;
}

TEST_F(cxPaintersTest, HeaderAndFooterBorders) {
  // The sides on which another header adjoins. The painter then changes its side columns: in the
  // first map below, the rows next to the top and bottom edges carry F instead of H or S.
  const TcxNeighbors both{bLeft, bRight};
  // The fourth argument of PaintHeaderBorder asks for borders by side, but the ultra-flat painter
  // treats it as a minimum: with an empty set it still draws the right column and the bottom row.
  // Its footer takes no such set and draws the same two sides in S.
  Check({
      {"standard header with neighbours", 8, 6,
       [&](TcxCanvas* C) { Standard()->PaintHeaderBorder(C, {0, 0, 8, 6}, both, cxBordersAll); },
       {"HHHHHHHH", "F......F", "H......S", "H......S", "F......F", "SSSSSSSS"}},
      {"flat header alone", 6, 4, [](TcxCanvas* C) { Flat()->PaintHeaderBorder(C, {0, 0, 6, 4}, {}, cxBordersAll); },
       {"HHHHHS", "H....S", "H....S", "SSSSSS"}},
      {"ultra-flat header, all borders", 6, 4,
       [](TcxCanvas* C) { UltraFlat()->PaintHeaderBorder(C, {0, 0, 6, 4}, {}, cxBordersAll); },
       {"TTTTTT", "T....T", "T....T", "TTTTTT"}},
      {"ultra-flat header, right and bottom always", 6, 4,
       [](TcxCanvas* C) { UltraFlat()->PaintHeaderBorder(C, {0, 0, 6, 4}, {}, {}); },
       {".....T", ".....T", ".....T", "TTTTTT"}},
      {"ultra-flat footer", 6, 4, [](TcxCanvas* C) { UltraFlat()->PaintFooterBorder(C, {0, 0, 6, 4}); },
       {".....S", ".....S", ".....S", "SSSSSS"}},
      {"standard footer cell", 6, 4, [](TcxCanvas* C) { Standard()->PaintFooterCellBorder(C, {0, 0, 6, 4}); },
       {"SSSSSH", "S....H", "S....H", "HHHHHH"}},
      {"standard header section", 6, 6,
       [](TcxCanvas* C) { Standard()->PaintHeaderSectionBorder(C, {0, 0, 6, 6}, cxBordersAll, pbsNormal); },
       {"HHHHHD", "HLLLSD", "HL..SD", "HL..SD", "HSSSSD", "DDDDDD"}},
      {"standard header section pressed", 4, 3,
       [](TcxCanvas* C) { Standard()->PaintHeaderSectionBorder(C, {0, 0, 4, 3}, cxBordersAll, pbsPressed); },
       {"SSSS", "S..S", "SSSS"}},
  });
}

TEST_F(cxPaintersTest, Office11HeaderBorderBlendsItsCorners) {
  // The header's four colours are getters of the Office11 painter only, hence the cast. Reading
  // them here keeps the map valid whichever colour set is in use.
  auto* office = static_cast<const TcxOffice11LookAndFeelPainter*>(Office11());
  const TColor top = office->HeaderTopColor(), bottom = office->HeaderBottomColor(),
               edge = office->HeaderEdgeColor();
  // m and n are the half-way colours at the two ends of the right column: m between the top and
  // bottom colours in row 0, n between the edge and bottom colours in row 8.
  const std::map<char, TColor> legend = {{'t', top},
                                         {'b', bottom},
                                         {'l', office->HeaderLeftColor()},
                                         {'e', edge},
                                         {'m', MixColorsByPercent(top, bottom, 50)},
                                         {'n', MixColorsByPercent(edge, bottom, 50)}};
  TPixelBitmap bmp(20, 10);
  // No neighbours and full borders, so the side columns run from the top row to the bottom row:
  // rows 1 to 7 in the plain side colours, row 8 in the edge colours and row 9 as one solid line.
  office->PaintHeaderBorder(bmp.Canvas(), {0, 0, 20, 10}, {}, cxBordersAll);
  std::vector<std::string> rows = {"ttttttttttttttttttttm"};
  // Cut to 19 letters before the m is added, so that the row is exactly as wide as the bitmap.
  rows[0].resize(19);
  rows[0] += 'm';
  for (int y = 1; y <= 7; ++y) rows.push_back("l" + std::string(18, '.') + "b");
  rows.push_back("e" + std::string(18, '.') + "n");
  rows.push_back(std::string(20, 'b'));
  ExpectMap(bmp, 0, 0, rows, legend, "no neighbours");
  // With neighbours on both sides the columns stop short of the corners.
  TPixelBitmap next(6, 10);
  // Six by ten is just enough to show the columns change: t in row 1, the side colours in rows 2
  // to 6, the 25 percent blend q in row 7 and the edge colour in row 8, the same on both sides but
  // for l and b.
  office->PaintHeaderBorder(next.Canvas(), {0, 0, 6, 10}, {bLeft, bRight}, cxBordersAll);
  const std::map<char, TColor> more = [&] {
    auto l = legend;
    // Assignment on a copy, so the legend used for the first bitmap stays as it was.
    l['q'] = MixColorsByPercent(top, edge, 25);
    return l;
  }();
  ExpectMap(next, 0, 0,
            {"tttttt", "t....t", "l....b", "l....b", "l....b", "l....b", "l....b", "q....q", "e....e", "bbbbbb"},
            more, "neighbours");
}

TEST_F(cxPaintersTest, Office11HotCaptionCellHasAnUnderlineReachingPastTheCell) {
  // Ten pixels of margin on each side of the cell leave room for the underline to reach outside it
  // and for the loop below to find out exactly how far.
  TPixelBitmap bmp(60, 40);
  // Content and bounds are the same rectangle. The last argument chooses between a header cell, as
  // here, and a footer cell, as in the second call.
  Office11()->DrawCaptionCell(bmp.Canvas(), {10, 10, 50, 30}, {10, 10, 50, 30}, pbsHot, gui::taLeftJustify, vaTop,
                              false, false, "", nullptr, gui::clBlack, gui::clWhite, nullptr, false);
  const win::COLORREF c1 = RGBOf(Office11HotColor1), c2 = RGBOf(Office11HotColor2);
  // Works out one colour channel of the middle underline row: the byte at the given shift, half
  // way from c1 to c2. Channels of 100 and 110 give 100 + MulDiv(1, 10, 2) = 105, moved back to
  // its place. The bytes are kept in int because the difference may be negative.
  const auto mid = [&](int shift) {
    const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    return win::COLORREF(a + gui::MulDiv(1, b - a, 2)) << shift;
  };
  // Goes over the full bitmap, so it checks the untouched margin as well as the cell.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      win::COLORREF expected = fdtest::kSentinel;
      if (y >= 10 && y <= 27 && x >= 10 && x < 50) expected = RGBOf(Office11GradientLight);
      // Three rows: c1, the blend, c2. Row 30 lies below the cell, whose bottom is exclusive, and
      // column 9 lies to the left of it; on the right the line stops with the cell at column 49. A
      // caller that clips to the cell would lose the outer part.
      if (y >= 28 && y <= 30 && x >= 9 && x < 50)
        expected = y == 28 ? c1 : y == 30 ? c2 : mid(0) | mid(8) | mid(16);
      ASSERT_EQ(bmp.At(x, y), expected) << x << "," << y;
    }
  // A footer cell is flat, in the header's top colour.
  TPixelBitmap footer(10, 8);
  Office11()->DrawCaptionCell(footer.Canvas(), {0, 0, 10, 8}, {0, 0, 10, 8}, pbsNormal, gui::taLeftJustify, vaTop,
                              false, false, "", nullptr, gui::clBlack, gui::clWhite, nullptr, true);
  auto* office = static_cast<const TcxOffice11LookAndFeelPainter*>(Office11());
  for (int y = 0; y < 8; ++y) EXPECT_EQ(footer.At(5, y), RGBOf(office->HeaderTopColor())) << y;
}

TEST_F(cxPaintersTest, Office11TreeExpanderBlendsItsCornersWithWhatLiesBeneath) {
  // Filled with a known colour instead of the sentinel, because the corner pixels depend on what
  // was there before and the expected blends have to be computed from it.
  TPixelBitmap bmp(11, 11, 0x0000FF);
  Office11()->PaintTreeExpander(bmp.Canvas(), {0, 0, 11, 11}, true, gui::clDefault);
  // The top left corner blends with the first button colour, the other three with the second,
  // since the button is shaded from one to the other.
  EXPECT_EQ(bmp.At(0, 0), RGBOf(MixColorsByPercent(Office11ExpandButtonColor1, 0x0000FF, 25)));
  const win::COLORREF corner = RGBOf(MixColorsByPercent(Office11ExpandButtonColor2, 0x0000FF, 25));
  EXPECT_EQ(bmp.At(10, 10), corner);
  EXPECT_EQ(bmp.At(0, 10), corner);
  EXPECT_EQ(bmp.At(10, 0), corner);
  EXPECT_EQ(bmp.At(5, 5), 0u);  // the minus sign
  // Compared with the shared minus bitmap at the same coordinates, which holds because 11 by 11 is
  // the expander's own size and the picture is neither moved nor stretched.
  EXPECT_EQ(bmp.At(5, 3), RGBOf(Office11ExpandMinusBitmap->Canvas()->Pixels(5, 3)));
}

TEST_F(cxPaintersTest, PushButtonsFaceAndCaption) {
  // A pressed ultra-flat button: highlight frame, the pressed face.
  TPixelBitmap pressed(10, 8);
  // The empty inside of the map is the pressed face colour, which is computed by GetLightDownColor
  // and not a system colour, so the legend below needs a letter of its own.
  UltraFlat()->PaintButton(pressed.Canvas(), {0, 0, 10, 8}, "", pbsPressed);
  const std::map<char, TColor> legend = With({{'p', GetLightDownColor()}});
  ExpectMap(pressed, 0, 0,
            {"RRRRRRRRRR", "RppppppppR", "RppppppppR", "RppppppppR", "RppppppppR", "RppppppppR", "RppppppppR",
             "RRRRRRRRRR"},
            legend, "pressed");
  EXPECT_EQ(UltraFlat()->ButtonGlyphColor(pbsPressed), gui::clHighlightText);
  // The caption of an odd-height button sits as in a rectangle one lower.
  const auto ink = [](int height) {
    // Returns the smallest rectangle round the black pixels of a button's caption. Face and text
    // are passed as white and black so that the caption can be told from the button by the value 0
    // alone.
    TPixelBitmap bmp(60, 24);
    Standard()->PaintButton(bmp.Canvas(), {0, 0, 60, height}, "Ab", pbsNormal, false, gui::clWhite, gui::clBlack);
    // Starts inside out: the first black pixel replaces all four sides. With no black pixel it
    // stays {60, 24, -1, -1}.
    TRect box{60, 24, -1, -1};
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 60; ++x)
        if (bmp.At(x, y) == 0)
          box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                 std::max<int>(box.bottom, y + 1)};
    return box;
  };
  // Equal boxes alone would prove little, as two captions that were never drawn also compare
  // equal. The check of the right side after it rules that out, because an empty box keeps -1
  // there.
  EXPECT_EQ(ink(21), ink(20));
  EXPECT_GT(ink(20).right, 0);
  // Standard captions shift when pressed, ultra-flat ones do not.
  EXPECT_EQ(Standard()->ButtonCaptionPressShift(), 1);
  EXPECT_EQ(UltraFlat()->ButtonCaptionPressShift(), 0);
  // An ultra-flat tool button has no border until it is hot.
  TPixelBitmap tool(6, 4);
  // Normal state: the rectangle is filled with the face colour and nothing more, so the tool
  // button is invisible on a bar of that colour.
  UltraFlat()->PaintToolButton(tool.Canvas(), {0, 0, 6, 4}, pbsNormal);
  ExpectMap(tool, 0, 0, {"FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF"}, SystemLegend(), "tool button");
  // A disabled check box ticks in the grey text colour.
  TPixelBitmap box(13, 13);
  // The box is painted on its system size of 13 by 13, in the disabled state and checked.
  Default()->PaintCheckBox(box.Canvas(), {0, 0, 13, 13}, pbsDisabled, true);
  int grey = 0, text = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      // Each comparison adds 1 or 0. The tick's exact shape is left open: more than 6 grey pixels
      // must be there and not one in the normal text colour.
      grey += box.At(x, y) == RGBOf(gui::clGrayText);
      text += box.At(x, y) == RGBOf(gui::clBtnText);
    }
  EXPECT_GT(grey, 6);
  EXPECT_EQ(text, 0);
}

TEST_F(cxPaintersTest, UltraFlatGroupButtons) {
  // Normal: a frame in the border colour inside one row at top and bottom
  // (and one column at the group's outer ends).
  TPixelBitmap normal(8, 6);
  // The numbers after the state are the size of the group and the button's index in it. A single
  // button is both first and last, so it keeps a free column at either end, and 8 by 6 leaves a
  // frame of 6 by 4.
  UltraFlat()->PaintGroupButton(normal.Canvas(), {0, 0, 8, 6}, pbsNormal, 1, 0, gui::clBtnText);
  ExpectMap(normal, 0, 0, {"........", ".TTTTTT.", ".TFFFFT.", ".TFFFFT.", ".TTTTTT.", "........"}, SystemLegend());
  // Hot in the middle of a group: highlight columns on both sides.
  TPixelBitmap hot(8, 5);
  // Index 1 of 3 has a neighbour on both sides, so no column is left free: the highlight stands in
  // columns 0 and 7, and only the top and bottom rows keep the sentinel.
  UltraFlat()->PaintGroupButton(hot.Canvas(), {0, 0, 8, 5}, pbsHot, 3, 1, gui::clBtnText);
  const std::map<char, TColor> legend = With({{'h', GetLightHotColor()}});
  ExpectMap(hot, 0, 0, {"........", "RhhhhhhR", "RhhhhhhR", "RhhhhhhR", "........"}, legend);
}

// Draws a background of its own and says so.
struct TBackground : rtl::TObject {
  // Adds up over the whole test. It is 1 after the first cell and must still be 1 after the
  // Office11 header, which is how not being asked is shown.
  int Calls = 0;
  // The result true tells the painter that the background is done, so it must not fill the cell
  // over the red.
  bool Draw(TcxCanvas* C, const TRect& R) {
    ++Calls;
    C->SetBrushColor(gui::clRed);
    C->FillArea(R);
    return true;
  }
};

TEST_F(cxPaintersTest, BackgroundEventsAndMonthHeaders) {
  TBackground background;
  // The event holds a pointer to background, which therefore has to outlive the painter calls that
  // take it.
  const TcxDrawBackgroundEvent event(&background, &TBackground::Draw);
  // The default cell lets the event paint; Office11 header cells never ask.
  TPixelBitmap cell(10, 6);
  Default()->DrawCaptionCell(cell.Canvas(), {0, 0, 10, 6}, {0, 0, 10, 6}, pbsNormal, gui::taLeftJustify, vaTop, false,
                             false, "", nullptr, gui::clBlack, gui::clWhite, event, false);
  EXPECT_EQ(background.Calls, 1);
  EXPECT_EQ(cell.At(5, 3), RGBOf(gui::clRed));
  TPixelBitmap header(10, 8);
  // The event is passed although it must be ignored. The count staying at 1 shows that it was not
  // called, and the colour check below that red did not get in by another way.
  Office11()->PaintHeader(header.Canvas(), {0, 0, 10, 8}, {0, 0, 10, 8}, {}, cxBordersAll, pbsNormal,
                          gui::taLeftJustify, vaTop, false, false, "", nullptr, gui::clBlack, gui::clWhite, event);
  EXPECT_EQ(background.Calls, 1);
  EXPECT_NE(header.At(5, 3), RGBOf(gui::clRed));
  // The Office11 month header fills only inside its outer ring.
  TPixelBitmap month(40, 16);
  // One set of view parameters for both month headers; only the colour is set, which is what the
  // fill is compared with.
  TcxViewParams params;
  params.Color = gui::clWindow;
  Office11()->PaintMonthHeader(month.Canvas(), {0, 0, 40, 16}, "", {}, params, haNone, 0, nullptr);
  // The ring is checked along rows 0 and 15. The two pixels after the loop, (1, 1) and (38, 14),
  // are opposite corners of the inside and show that the fill starts right next to the ring.
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(month.At(x, 0), fdtest::kSentinel) << x;
    EXPECT_EQ(month.At(x, 15), fdtest::kSentinel) << x;
  }
  EXPECT_EQ(month.At(1, 1), RGBOf(gui::clWindow));
  EXPECT_EQ(month.At(38, 14), RGBOf(gui::clWindow));
  // The standard month header frames its outer sides in black but the one
  // towards a right neighbour, and draws both arrows.
  TPixelBitmap standard(40, 16);
  // The right side is given as a neighbour, so column 39 must not be black while the left column
  // and the top row are.
  Standard()->PaintMonthHeader(standard.Canvas(), {0, 0, 40, 16}, "", {bRight}, params, haBoth, 6, nullptr);
  EXPECT_EQ(standard.At(0, 8), 0u);
  EXPECT_EQ(standard.At(20, 0), 0u);
  EXPECT_NE(standard.At(39, 8), 0u);
  int arrows = 0;
  // Looks only inside the one-pixel frame, so that the frame cannot be counted as part of an
  // arrow.
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 39; ++x) arrows += standard.At(x, y) == RGBOf(gui::clWindowText);
  EXPECT_GT(arrows, 8);
}

TEST_F(cxPaintersTest, FramedAreasAndFocusFrames) {
  TPixelBitmap bmp(8, 6);
  TcxViewParams params;
  params.Color = gui::clWindow;
  // Only the left and top borders are asked for, so the fill takes over the space of the other
  // two: the row below the top border is one S followed by five W, and the last row is filled as
  // well.
  bmp.Canvas()->FillFramedArea({1, 1, 7, 5}, params, {bLeft, bTop}, gui::clBtnShadow, 1);
  ExpectMap(bmp, 0, 0, {"........", ".SSSSSS.", ".SWWWWW.", ".SWWWWW.", ".SWWWWW.", "........"}, SystemLegend());
  // A focus frame inverts a dotted outline and leaves the inside alone.
  TPixelBitmap focus(8, 6, 0xFFFFFF);
  // White beneath, so that an inverted pixel is sure to differ from its background.
  focus.Canvas()->DrawFocusFrame({0, 0, 8, 6});
  int changed = 0;
  // A dotted line changes about every second pixel, which makes 4 of 8. From 3 to 5 are accepted,
  // so the test does not depend on where the dots begin.
  for (int x = 0; x < 8; ++x) changed += focus.At(x, 0) != 0xFFFFFF;
  EXPECT_GE(changed, 3);
  EXPECT_LE(changed, 5);
  EXPECT_EQ(focus.At(3, 2), 0xFFFFFFu);
}

// The shared glyphs and strips, pixel for pixel: sort triangles (the left
// side dark, the right light, the base light under an upward one), the
// close button's two-pixel cross (moved when pressed), chevrons, month
// arrows, tab borders with their corner pixels and a splitter's two pairs
// of lines.
TEST_F(cxPaintersTest, SharedGlyphsAndStrips) {
  // Glyphs are centred by their metric size. The flat sort arrow is 8 by 7, so in 12 by 11 it
  // starts at (2, 2) and ends in column 9 and row 8. The tab and splitter cases use bitmaps larger
  // than their rectangles, because those drawings reach outside them: the horizontal tab's corner
  // pixels lie in row 2, below the rectangle's bottom.
  Check({
      {"flat sort, ascending", 12, 11, [](TcxCanvas* C) { Flat()->PaintSortArrow(C, {0, 0, 12, 11}, true); },
       {"............", "............", ".....SH.....", "....SSHH....", "....S..H....", "...SS..HH...", "...S....H...",
        "..SS....HH..", "..SHHHHHHH..", "............", "............"}},
      {"flat sort, descending", 12, 11, [](TcxCanvas* C) { Flat()->PaintSortArrow(C, {0, 0, 12, 11}, false); },
       {"............", "............", "..SSSSSSSS..", "..SS....HH..", "...S....H...", "...SS..HH...", "....S..H....",
        "....SSHH....", ".....SH.....", "............", "............"}},
      {"standard close button, pressed", 16, 14,
       [](TcxCanvas* C) { Standard()->PaintFilterCloseButton(C, {0, 0, 16, 14}, pbsPressed); },
       {"KKKKKKKKKKKKKKKK", "KSSSSSSSSSSSSSSK", "KSFFFFFFFFFFFFSK", "KSFFFFFFFFFFFFSK", "KSFFFTTFFFFTTFSK",
        "KSFFFFTTFFTTFFSK", "KSFFFFFTTTTFFFSK", "KSFFFFFFTTFFFFSK", "KSFFFFFTTTTFFFSK", "KSFFFFTTFFTTFFSK",
        "KSFFFTTFFFFTTFSK", "KSFFFFFFFFFFFFSK", "KSSSSSSSSSSSSSSK", "KKKKKKKKKKKKKKKK"}},
      {"group expander, expanded", 11, 11,
       [](TcxCanvas* C) { Default()->PaintGroupExpander(C, {0, 0, 11, 11}, true, pbsNormal); },
       {"FFFFFFFFFFF", "FFFFFTFFFFF", "FFFFTTTFFFF", "FFFTTFTTFFF", "FFTTFFFTTFF", "FFFFFTFFFFF", "FFFFTTTFFFF",
        "FFFTTFTTFFF", "FFTTFFFTTFF", "FFFFFFFFFFF", "FFFFFFFFFFF"}},
      {"month arrows", 30, 12,
       [](TcxCanvas* C) { Default()->DrawMonthArrows(C, {0, 0, 30, 12}, haBoth, 5, gui::clBtnText); },
       {"..............................", "..............................", "....T.....................T...",
        "...TT.....................TT..", "..TTT.....................TTT.", ".TTTT.....................TTTT",
        "..TTT.....................TTT.", "...TT.....................TT..", "....T.....................T...",
        "..............................", "..............................", ".............................."}},
      {"standard tab top, horizontal", 8, 3,
       [](TcxCanvas* C) { Standard()->PaintTabBorder(C, {1, 1, 7, 2}, bTop, cxBordersAll, false); },
       {"........", "..HHHH..", ".H....H."}},
      {"standard tab left, vertical", 3, 7,
       [](TcxCanvas* C) { Standard()->PaintTabBorder(C, {1, 1, 2, 7}, bLeft, cxBordersAll, true); },
       {"...", "...", "..H", ".H.", ".H.", "..H", "..."}},
      {"standard splitter", 10, 10,
       [](TcxCanvas* C) {
         TcxViewParams params;
         params.Color = gui::clWindow;
         // The rectangle covers columns 2 to 7, yet the H and S lines run from 1 to 8 and the W
         // lines from 0 to 9. A splitter thus paints up to two pixels beyond each end, which the
         // surrounding area has to allow for.
         Standard()->PaintSplitter(C, {2, 2, 8, 8}, true, params);
       },
       {"..........", "..........", "..FFFFFF..", ".HHHHHHHH.", "WWWWWWWWWW", "WWWWWWWWWW", ".SSSSSSSS.",
        "..DDDDDD..", "..........", ".........."}},
  });
}

// A table of what each painter answers without drawing. Layout code depends on these numbers
// agreeing with the pixels painted, so a change here usually goes with a change to one of the maps
// above.
TEST_F(cxPaintersTest, MetricsOfEachPainter) {
  struct TMetrics {
    TcxCustomLookAndFeelPainterClass Painter;
    TcxPainterStyle Style;
    // Values in the order of the initializers below; they are positional, so a new metric has to
    // be put at the same place in each row.
    int FrameWidth, DefaultEdge, NormalEdge, CaptionOffset, TreeExpander, HeaderBorder, FooterInset;
    TPoint SortArrow;
    bool HotTrack;
  };
  const TMetrics cases[] = {
      {Default(), pstStandard, 0, 0, 0, 0, 0, 0, 0, {0, 0}, false},
      {Standard(), pstStandard, 2, 3, 2, 1, 12, 1, 1, {8, 7}, false},
      {Flat(), pstFlat, 1, 2, 1, 1, 11, 1, 1, {8, 7}, false},
      {UltraFlat(), pstUltraFlat, 1, 2, 1, 2, 11, 1, 2, {7, 8}, true},
      {Office11(), pstOffice11, 1, 2, 1, 2, 11, 1, 2, {7, 8}, true},
      // Without the theme library the themed painter falls back.
      {Themed(), pstNative, 2, 2, 2, 2, 12, 1, 1, {7, 8}, true},
  };
  for (const TMetrics& m : cases) {
    // Taken from the class itself, so that a failed comparison says which painter it was.
    const std::string name = m.Painter->ClassName();
    EXPECT_EQ(m.Painter->StyleId(), m.Style) << name;
    EXPECT_EQ(m.Painter->FrameWidth(), m.FrameWidth) << name;
    EXPECT_EQ(m.Painter->ButtonEdgeWidth(pbsDefault), m.DefaultEdge) << name;
    EXPECT_EQ(m.Painter->ButtonEdgeWidth(pbsNormal), m.NormalEdge) << name;
    EXPECT_EQ(m.Painter->ButtonCaptionOffset(), m.CaptionOffset) << name;
    EXPECT_EQ(m.Painter->TreeExpanderSize(), m.TreeExpander) << name;
    EXPECT_EQ(m.Painter->HeaderBorderWidth(), m.HeaderBorder) << name;
    EXPECT_EQ(m.Painter->FooterCellInset(), m.FooterInset) << name;
    EXPECT_EQ(m.Painter->SortArrowSize(), m.SortArrow) << name;
    EXPECT_EQ(m.Painter->HotTrackButtons(), m.HotTrack) << name;
  }
  // A group of one ultra-flat button: left edge 2, right edge 1.
  EXPECT_EQ(UltraFlat()->GroupButtonEdgeWidths(1, 0), (TRect{2, 2, 1, 2}));
  // The rectangle holds four edge widths, not coordinates. Index 2 is the last of 3 (count less
  // one), so its right edge is 2 wide. In the case after it, INT32_MIN less one would wrap to
  // INT32_MAX in 32 bits and equal the index, giving a right edge of 2 by mistake.
  EXPECT_EQ(UltraFlat()->GroupButtonEdgeWidths(3, 2), (TRect{1, 2, 2, 2}));
  // A count at the limit of int has no last button before it.
  EXPECT_EQ(UltraFlat()->GroupButtonEdgeWidths(INT32_MIN, INT32_MAX), (TRect{1, 2, 1, 2}));
  // A standard button does not join its neighbours, so the width is 2 on all sides, the same as
  // its normal edge.
  EXPECT_EQ(Standard()->GroupButtonEdgeWidths(2, 0), (TRect{2, 2, 2, 2}));
  // Disabled wins over a colour passed by the caller: red goes in and the shadow colour comes out.
  EXPECT_EQ(Default()->ButtonGlyphColor(pbsDisabled, gui::clRed), gui::clBtnShadow);
  EXPECT_EQ(Default()->ButtonGlyphColor(pbsNormal), gui::clBtnText);
  EXPECT_EQ(Default()->ButtonFocusArea(nullptr, {0, 0, 8, 20}), (TRect{0, 0, 8, 20}));
  // The focus area is the button less 4 pixels on each side: {0, 0, 10, 20} gives {4, 4, 6, 16}. A
  // button 8 wide would have nothing left between 4 and 4, so the case before it gets its
  // rectangle back unchanged. Neither case needs a canvas.
  EXPECT_EQ(Default()->ButtonFocusArea(nullptr, {0, 0, 10, 20}), (TRect{4, 4, 6, 16}));
  EXPECT_EQ(UltraFlat()->FilterDismissButtonSize(), (TPoint{16, 15}));
  // The header width adds the left border and takes off the right one.
  TPixelBitmap bmp(4, 4);
  // Measured once as the base for the next two checks, since the width of the text itself depends
  // on the font. The steps of one pixel are the standard header's border width.
  const int text = Standard()->HeaderWidth(bmp.Canvas(), {}, "Level", nullptr);
  EXPECT_EQ(Standard()->HeaderWidth(bmp.Canvas(), {bLeft}, "Level", nullptr), text + 1);
  EXPECT_EQ(Standard()->HeaderWidth(bmp.Canvas(), {bRight}, "Level", nullptr), text - 1);
  // A palette colour follows the one it is defined by.
  EXPECT_EQ(Office11()->PaletteColor25(), Office11()->PaletteColor12());
  // Office11 gives colour 15 a value of its own, and 19 must follow it without being set
  // separately.
  EXPECT_EQ(Office11()->PaletteColor19(), Office11()->PaletteColor15());
  EXPECT_EQ(Standard()->PaletteColor33(), gui::clWindow);
  EXPECT_EQ(Themed()->PaletteColor33(), 0xD5FFFF);
}

TEST_F(cxPaintersTest, SharedResourcesMadeAtStartUp) {
  // An assertion, because the checks after it use the pointer.
  ASSERT_NE(cxIndicatorImages(), nullptr);
  EXPECT_EQ(cxIndicatorImages()->Count(), 6);
  EXPECT_EQ(cxIndicatorImages()->Width(), 5);
  EXPECT_EQ(cxIndicatorImages()->Height(), 9);
  EXPECT_EQ(CheckBoxSizeOfSystem(), (win::SIZE{13, 13}));
  EXPECT_EQ(Standard()->CheckBoxSize(), (win::SIZE{13, 13}));
  // The two states have separate bitmaps; both must exist and have the same size, so that
  // switching does not move the layout.
  for (const bool on : {true, false}) {
    ASSERT_NE(cxAutoHideBitmap(on), nullptr);
    EXPECT_EQ(cxAutoHideBitmap(on)->Width(), 12);
    EXPECT_EQ(cxAutoHideBitmap(on)->Height(), 12);
  }
  // The arrow indicator drawn in a header cell: black on the cell, centred.
  TPixelBitmap bmp(15, 17);
  // The images are 5 by 9, so in a 15 by 17 cell the glyph starts at ((15 - 5) / 2, (17 - 9) / 2)
  // = (5, 4). Its point is in the last column, 9, and the middle row, 4 + 4 = 8.
  UltraFlat()->PaintIndicatorItem(bmp.Canvas(), {0, 0, 15, 17}, ikArrow, gui::clBtnFace, nullptr);
  EXPECT_EQ(bmp.At(5, 4), 0u);    // the triangle's back, at the glyph's top-left
  EXPECT_EQ(bmp.At(9, 8), 0u);    // its point
  // One row above the point, still within the glyph's 5 by 9 area but outside the triangle.
  EXPECT_EQ(bmp.At(9, 7), RGBOf(gui::clBtnFace));  // white is transparent
}

}  // namespace

// The arrow triangle of each direction, made square first or not, against
// the points a model of its rule, written apart from this code, gives: odd
// and even sizes,
// empty and inverted rectangles, left of the origin, and far enough from
// it that the sums of the sides need more than 32 bits.
TEST_F(cxPaintersTest, ArrowTrianglesFollowTheirRuleOnAnyRectangle) {
  // Local to this test; it hides the drawing cases' type of the same name.
  struct TCase {
    TRect R;
    // Turned into a TcxPainterArrowDirection at the call. As the points show, 0 is up, 1 down, 2
    // left and 3 right, so reordering that enumeration breaks the table.
    int Direction;
    // True to make the rectangle square and centre it before the points are worked out.
    bool Proportional;
    // The order counts as well as the positions: tip first for up and left, tip last for down and
    // right, and the base from left to right or from top to bottom.
    TPoint Points[3];
  };
  // In the rows near -2147483000 the left and right sides add up to -4294965990, which 32 bits
  // cannot hold. Half of it is -2147482995, the x of the upward tip; a wrapped sum would put the
  // arrow near x 653 instead. The empty and inverted rectangles also have fixed answers, so they
  // must not be turned away.
  const TCase kCases[] = {
    {{0, 0, 13, 9}, 0, false, {{6, 3}, {3, 6}, {9, 6}}},
    {{0, 0, 13, 9}, 0, true, {{6, 3}, {4, 5}, {8, 5}}},
    {{0, 0, 13, 9}, 1, false, {{3, 3}, {9, 3}, {6, 6}}},
    {{0, 0, 13, 9}, 1, true, {{4, 3}, {8, 3}, {6, 5}}},
    {{0, 0, 13, 9}, 2, false, {{5, 4}, {7, 2}, {7, 6}}},
    {{0, 0, 13, 9}, 2, true, {{5, 4}, {7, 2}, {7, 6}}},
    {{0, 0, 13, 9}, 3, false, {{5, 2}, {5, 6}, {7, 4}}},
    {{0, 0, 13, 9}, 3, true, {{5, 2}, {5, 6}, {7, 4}}},
    {{3, 2, 12, 11}, 0, false, {{7, 5}, {5, 7}, {9, 7}}},
    {{3, 2, 12, 11}, 0, true, {{7, 5}, {5, 7}, {9, 7}}},
    {{3, 2, 12, 11}, 1, false, {{5, 5}, {9, 5}, {7, 7}}},
    {{3, 2, 12, 11}, 1, true, {{5, 5}, {9, 5}, {7, 7}}},
    {{3, 2, 12, 11}, 2, false, {{6, 6}, {8, 4}, {8, 8}}},
    {{3, 2, 12, 11}, 2, true, {{6, 6}, {8, 4}, {8, 8}}},
    {{3, 2, 12, 11}, 3, false, {{6, 4}, {6, 8}, {8, 6}}},
    {{3, 2, 12, 11}, 3, true, {{6, 4}, {6, 8}, {8, 6}}},
    {{0, 0, 0, 0}, 0, false, {{0, -1}, {0, -1}, {0, -1}}},
    {{0, 0, 0, 0}, 0, true, {{0, -1}, {0, -1}, {0, -1}}},
    {{0, 0, 0, 0}, 1, false, {{0, -1}, {0, -1}, {0, -1}}},
    {{0, 0, 0, 0}, 1, true, {{0, -1}, {0, -1}, {0, -1}}},
    {{0, 0, 0, 0}, 2, false, {{0, 0}, {0, -1}, {0, -1}}},
    {{0, 0, 0, 0}, 2, true, {{0, 0}, {0, -1}, {0, -1}}},
    {{0, 0, 0, 0}, 3, false, {{0, -1}, {0, -1}, {0, 0}}},
    {{0, 0, 0, 0}, 3, true, {{0, -1}, {0, -1}, {0, 0}}},
    {{5, 5, 4, 4}, 0, false, {{4, 4}, {5, 4}, {3, 4}}},
    {{5, 5, 4, 4}, 0, true, {{4, 4}, {5, 4}, {3, 4}}},
    {{5, 5, 4, 4}, 1, false, {{5, 4}, {3, 4}, {4, 4}}},
    {{5, 5, 4, 4}, 1, true, {{5, 4}, {3, 4}, {4, 4}}},
    {{5, 5, 4, 4}, 2, false, {{4, 4}, {4, 5}, {4, 3}}},
    {{5, 5, 4, 4}, 2, true, {{4, 4}, {4, 5}, {4, 3}}},
    {{5, 5, 4, 4}, 3, false, {{4, 5}, {4, 3}, {4, 4}}},
    {{5, 5, 4, 4}, 3, true, {{4, 5}, {4, 3}, {4, 4}}},
    {{-10, -7, -1, 4}, 0, false, {{-6, -3}, {-8, -1}, {-4, -1}}},
    {{-10, -7, -1, 4}, 0, true, {{-6, -3}, {-8, -1}, {-4, -1}}},
    {{-10, -7, -1, 4}, 1, false, {{-8, -3}, {-4, -3}, {-6, -1}}},
    {{-10, -7, -1, 4}, 1, true, {{-8, -3}, {-4, -3}, {-6, -1}}},
    {{-10, -7, -1, 4}, 2, false, {{-7, -1}, {-5, -4}, {-5, 0}}},
    {{-10, -7, -1, 4}, 2, true, {{-7, -1}, {-5, -4}, {-5, 0}}},
    {{-10, -7, -1, 4}, 3, false, {{-7, -4}, {-7, 0}, {-5, -1}}},
    {{-10, -7, -1, 4}, 3, true, {{-7, -4}, {-7, 0}, {-5, -1}}},
    {{-2147483000, 0, -2147482990, 10}, 0, false, {{-2147482995, 4}, {-2147482997, 6}, {-2147482993, 6}}},
    {{-2147483000, 0, -2147482990, 10}, 0, true, {{-2147482995, 4}, {-2147482997, 6}, {-2147482993, 6}}},
    {{-2147483000, 0, -2147482990, 10}, 1, false, {{-2147482997, 4}, {-2147482993, 4}, {-2147482995, 6}}},
    {{-2147483000, 0, -2147482990, 10}, 1, true, {{-2147482997, 4}, {-2147482993, 4}, {-2147482995, 6}}},
    {{-2147483000, 0, -2147482990, 10}, 2, false, {{-2147482996, 5}, {-2147482994, 3}, {-2147482994, 7}}},
    {{-2147483000, 0, -2147482990, 10}, 2, true, {{-2147482996, 5}, {-2147482994, 3}, {-2147482994, 7}}},
    {{-2147483000, 0, -2147482990, 10}, 3, false, {{-2147482996, 3}, {-2147482996, 7}, {-2147482994, 5}}},
    {{-2147483000, 0, -2147482990, 10}, 3, true, {{-2147482996, 3}, {-2147482996, 7}, {-2147482994, 5}}},
  };
  for (const TCase& c : kCases) {
    TPoint p[3];
    // Called on the class, with no canvas: the rule is plain arithmetic and is tested apart from
    // the filling.
    TcxCustomLookAndFeelPainter::CalcArrowPoints(c.R, p, TcxPainterArrowDirection(c.Direction), c.Proportional);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(p[i], c.Points[i]) << c.R.left << "," << c.R.top << "," << c.R.right << "," << c.R.bottom << " "
                                   << c.Direction << (c.Proportional ? " square" : "") << " point " << i;
  }
}

namespace {

// Every colour getter and metric of the default, Office11 and themed
// painters (the themed one as it is without the theme library), against
// tables written from what each painter answers.
TEST_F(cxPaintersTest, EveryPaletteColourAndMetricOfTheDefaultOffice11AndThemedPainters) {
  using TGetter = TColor (TcxCustomLookAndFeelPainter::*)() const;
  // A getter with its name and the default painter's answer. Office11's answers are kept in a
  // separate map, holding little more than the differences.
  struct TColour {
    const char* Name;
    // Points to a member of the base class, yet called on another painter it reaches that
    // painter's override, so one table serves them all.
    TGetter Get;
    TColor Default;
  };
// The name is made from the identifier, so it is spelt exactly like the getter. The Office11 map
// below is searched by that same text.
#define COLOUR(N, V) {#N, &TcxCustomLookAndFeelPainter::N, V}
  const TColour colours[] = {
      COLOUR(PaletteColor05, gui::clWindow),     COLOUR(PaletteColor06, gui::clWindowText),
      COLOUR(PaletteColor07, gui::clBtnShadow),  COLOUR(PaletteColor08, gui::clBtnHighlight),
      COLOUR(PaletteColor09, gui::clBtnText),    COLOUR(PaletteColor10, gui::clBtnFace),
      COLOUR(PaletteColor11, gui::clBtnText),    COLOUR(PaletteColor12, gui::clBtnShadow),
      COLOUR(PaletteColor13, gui::clBtnFace),    COLOUR(PaletteColor14, gui::clBtnText),
      COLOUR(PaletteColor15, gui::clBtnShadow),  COLOUR(PaletteColor16, gui::clBtnFace),
      COLOUR(PaletteColor17, gui::clBtnFace),    COLOUR(PaletteColor18, gui::clBtnText),
      COLOUR(PaletteColor19, gui::clBtnShadow),  COLOUR(PaletteColor20, gui::clBtnFace),
      COLOUR(PaletteColor21, 0xFF0000),          COLOUR(PaletteColor22, gui::clBtnFace),
      COLOUR(PaletteColor23, gui::clBtnText),    COLOUR(PaletteColor24, 0xFF0000),
      COLOUR(PaletteColor25, gui::clBtnShadow),  COLOUR(PaletteColor26, gui::clBtnFace),
      COLOUR(PaletteColor27, gui::clHighlight),  COLOUR(PaletteColor28, gui::clHighlightText),
      COLOUR(PaletteColor29, gui::clWindow),     COLOUR(PaletteColor30, gui::clWindowText),
      COLOUR(FrameLineColor, 0x0000FF),          COLOUR(PaletteColor32, gui::clBtnFace),
      COLOUR(PaletteColor33, 0xD5FFFF),          COLOUR(PaletteColor34, gui::clWindowText),
      COLOUR(PaletteColor35, gui::clHighlight),  COLOUR(PaletteColor36, gui::clHighlightText),
      COLOUR(PaletteColor37, gui::clBtnFace),    COLOUR(PaletteColor38, gui::clBtnFace),
      COLOUR(PaletteColor39, gui::clBtnText),    COLOUR(PaletteColor40, gui::clBtnFace),
      COLOUR(PaletteColor41, 0xFFFFFF),          COLOUR(PaletteColor42, 0),
      COLOUR(PaletteColor43, gui::clBtnFace),    COLOUR(PaletteColor44, gui::clBtnText),
      COLOUR(PaletteColor45, 0xFFFFFF),          COLOUR(PaletteColor46, 0),
      COLOUR(PaletteColor47, 0),                 COLOUR(PaletteColor48, 0),
      COLOUR(PaletteColor49, 0xCFCFCF),          COLOUR(PaletteColor50, 0xFFFFFF),
      COLOUR(PaletteColor51, gui::clBtnShadow),  COLOUR(PaletteColor52, 0xF0CAA6),
      COLOUR(PaletteColor53, 0x800000),          COLOUR(PaletteColor54, gui::clBtnShadow),
      COLOUR(PaletteColor55, gui::clBtnShadow),
  };
#undef COLOUR
  // Office11 answers from its colour set; the rest are the defaults.
  const TColor headerTop = MixColorsByPercent(Office11GradientLight, Office11GradientDark, 50);
  // Looked up by getter name. A name missing here means that Office11 gives the default answer; a
  // misspelt key would never be found, and its getter would then be compared with the default.
  const std::map<std::string, TColor> office11 = {
      {"PaletteColor07", Office11ShadowColor},   {"PaletteColor08", Office11HighlightColor},
      {"PaletteColor10", Office11FaceColor},     {"PaletteColor26", Office11FaceColor},
      {"PaletteColor43", Office11FaceColor},     {"PaletteColor11", gui::clBtnText},
      {"PaletteColor13", Office11BackgroundColor}, {"PaletteColor15", Office11MidShadowColor},
      {"PaletteColor16", Office11GradientLight}, {"PaletteColor17", headerTop},
      {"PaletteColor19", Office11MidShadowColor}, {"PaletteColor27", Office11SelectionColor},
      {"PaletteColor28", gui::clWindowText},     {"FrameLineColor", Office11FrameLineColor},
      {"PaletteColor32", Office11ContentColor},  {"PaletteColor38", Office11LightFaceColor},
      {"PaletteColor40", Office11LightFaceColor}, {"PaletteColor45", Office11ContentColor},
      {"PaletteColor25", gui::clBtnShadow},
  };
  for (const TColour& c : colours) {
    EXPECT_EQ((Default()->*c.Get)(), c.Default) << "default " << c.Name;
    // Falls back to the default colour when there is no entry, so a new override in the Office11
    // painter fails here until it is added to the map.
    const auto o = office11.find(c.Name);
    EXPECT_EQ((Office11()->*c.Get)(), o != office11.end() ? o->second : c.Default) << "Office11 " << c.Name;
  }
  EXPECT_EQ(Themed()->PaletteColor33(), 0xD5FFFF);

  // Metrics: the default painter's and the themed painter's values without
  // the theme library (Office11's own below), a row a metric.
  using TValue = std::variant<rtl::Integer, bool, TPoint>;
  // One table for metrics of three different types, which is why the values are variants.
  struct TMetric {
    const char* Name;
    // A plain function pointer is enough, since the lambdas made by METRIC capture nothing.
    TValue (*Get)(TcxCustomLookAndFeelPainterClass);
    TValue Default, Themed;
  };
// The type of the call's result picks the variant's alternative, and two variants are equal only
// if they hold the same one. A bool metric must therefore be written as true or false: 1 would not
// match it. Points stand in parentheses because the comma in their braces would otherwise split
// the macro's argument.
#define METRIC(Call, Default, Themed) \
  TMetric{#Call, [](TcxCustomLookAndFeelPainterClass P) { return TValue(P->Call); }, TValue(Default), TValue(Themed)}
  const TMetric metrics[] = {
      METRIC(FrameWidth(), 0, 2),
      METRIC(ButtonCaptionOffset(), 0, 2),
      METRIC(ButtonCaptionPressShift(), 0, 0),
      METRIC(TreeExpanderSize(), 0, 12),
      METRIC(GroupExpanderSize(), 15, 15),
      METRIC(SmallExpanderSize(), 9, 9),
      METRIC(CheckFrameWidth(), 2, 2),
      METRIC(ExpanderFirst(), true, false),
      METRIC(HotTrackButtons(), false, true),
      METRIC(HeaderBorderWidth(), 0, 1),
      METRIC(HeaderSectionBorderWidth(pbsNormal), 1, 1),
      METRIC(HeaderSectionBorderWidth(pbsPressed), 1, 1),
      METRIC(HeaderOptionFlag(), true, false),
      METRIC(HeaderSortOptionFlag(), false, true),
      METRIC(SortArrowSize(), (TPoint{0, 0}), (TPoint{7, 8})),
      METRIC(SortArrowArea(), (TPoint{16, 0}), (TPoint{16, 8})),
      METRIC(FooterBorderWidth(), 0, 1),
      METRIC(FooterCellBorderWidth(), 0, 1),
      METRIC(FooterCellInset(), 0, 1),
      METRIC(FooterSeparatorWidth(), 1, 1),
      METRIC(FooterOptionFlag(), true, false),
      METRIC(FilterToggleButtonSize(), (TPoint{13, 13}), (TPoint{13, 13})),
      METRIC(FilterDismissButtonSize(), (TPoint{16, 14}), (TPoint{16, 14})),
      METRIC(FilterListButtonSize(), (TPoint{15, 0}), (TPoint{15, 0})),
      METRIC(TabExtentA(), 0, 0),
      METRIC(TabExtentB(), 0, 0),
      METRIC(TabBorderWidth(false), 0, 1),
      METRIC(TabBorderWidth(true), 0, 1),
      METRIC(FilterOptionFlag(), true, true),
      METRIC(IndicatorOptionFlag(), true, true),
      METRIC(SplitterWidth(), 1, 1),
  };
#undef METRIC
  for (const TMetric& m : metrics) {
    EXPECT_EQ(m.Get(Default()), m.Default) << "default " << m.Name;
    EXPECT_EQ(m.Get(Themed()), m.Themed) << "themed " << m.Name;
  }
  // Runs the same formulas with two different border widths, 0 for the default painter and 1 for
  // the themed one, so that a forgotten border term shows up.
  for (const auto& [painter, name] : {std::pair{Default(), "default"}, {Themed(), "themed"}}) {
    SCOPED_TRACE(name);
    const TcxCustomLookAndFeelPainterClass P = painter;
    EXPECT_EQ(P->FooterCellBorders(), cxBordersAll);
    // The rects the metrics give.
    const int h = P->HeaderBorderWidth();
    // The text height, a border above and below, and 4 pixels of space: 17 for the default painter
    // and 19 for the themed one.
    EXPECT_EQ(P->HeaderHeight(13), 13 + 2 * h + 4);
    // Only the sides named in the set lose a border's width. With a border of 1 that gives {11,
    // 10, 50, 29}; top and right stay where they are.
    EXPECT_EQ(P->HeaderContentRect({10, 10, 50, 30}, {bLeft, bBottom}), (TRect{10 + h, 10, 50, 30 - h}));
    // Pressing moves the text one pixel right and down without changing its size; the hot state on
    // the next line does not move it.
    EXPECT_EQ(P->HeaderSectionTextRect({10, 10, 50, 30}, pbsPressed), (TRect{11, 11, 51, 31}));
    EXPECT_EQ(P->HeaderSectionTextRect({10, 10, 50, 30}, pbsHot), (TRect{10, 10, 50, 30}));
    const int f = P->FooterCellBorderWidth();
    EXPECT_EQ(P->FooterCellContentRect({0, 0, 40, 20}), (TRect{f, f, 40 - f, 20 - f}));
    // Two more pixels of space inside the content rectangle on each side: for a border of 1, {1,
    // 1, 39, 19} becomes {3, 3, 37, 17}.
    EXPECT_EQ(P->FooterCellTextRect({0, 0, 40, 20}), (TRect{f + 2, f + 2, 38 - f, 18 - f}));
  }
  // A caller's rectangle at int's limits: its edges held by a header's
  // border, not wrapped.
  {
    const TcxCustomLookAndFeelPainterClass P = Standard();
    // A precondition: with a border of 0 nothing would be added to the limits, and the two checks
    // below would pass without testing anything.
    ASSERT_GT(P->HeaderBorderWidth(), 0);
    // Taking a border off moves the left side up from INT_MAX and the right side down from
    // INT_MIN, both past the end of the type. The sides must stop at the limit.
    EXPECT_EQ(P->HeaderContentRect({INT_MAX, INT_MAX, INT_MIN, INT_MIN}, cxBordersAll),
              (TRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}));
    // The opposite direction: the full rectangle grows outwards, so here it is INT_MIN that would
    // be lowered and INT_MAX raised.
    EXPECT_EQ(P->HeaderFullRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {}, cxBordersAll),
              (TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
  }
  EXPECT_EQ(Default()->HeaderBorderSides({bLeft, bRight}), cxBordersAll);
  EXPECT_EQ(Default()->FooterSeparatorColor(), gui::clBtnShadow);
  EXPECT_EQ(Default()->GroupButtonContentRect({1, 2, 30, 40}, 3, 1), (TRect{1, 2, 30, 40}));
  EXPECT_EQ(Default()->GroupButtonEdgeWidths(3, 1), (TRect{0, 0, 0, 0}));
  // Right and bottom are outside: (9, 9) is the last point that hits a 10 by 10 area and x 10
  // already misses it.
  EXPECT_TRUE(Default()->IsOverGroupExpander({0, 0, 10, 10}, {9, 9}));
  EXPECT_FALSE(Default()->IsOverGroupExpander({0, 0, 10, 10}, {10, 9}));
  for (const TcxPainterButtonState s : {pbsDefault, pbsNormal, pbsHot, pbsPressed, pbsDisabled}) {
    EXPECT_EQ(Default()->ButtonFaceColor(s), gui::clBtnFace) << s;
    // Relies on the order of the states, in which pressed and disabled come last: those two take
    // the button face, the three before them the window colour.
    EXPECT_EQ(Default()->CheckFaceColor(s), s >= pbsPressed ? gui::clBtnFace : gui::clWindow) << s;
    EXPECT_EQ(Default()->ButtonGlyphState(s), s) << s;
    EXPECT_EQ(Default()->ButtonEdgeWidth(s), 0) << s;
  }

  // Office11's own metrics and state colours.
  const auto* o11 = static_cast<const TcxOffice11LookAndFeelPainter*>(Office11());
  EXPECT_EQ(o11->HeaderEdgeColor(), Office11GradientDark);
  EXPECT_EQ(o11->HeaderBottomColor(), Office11HeaderBottomColor);
  EXPECT_EQ(o11->HeaderLeftColor(), Office11HeaderLeftColor);
  EXPECT_EQ(o11->HeaderTopColor(), headerTop);
  EXPECT_EQ(o11->TreeExpanderSize(), 11);
  EXPECT_EQ(o11->SmallExpanderSize(), 11);
  EXPECT_FALSE(o11->ExpanderFirst());
  EXPECT_EQ(o11->HeaderBorderWidth(), 1);
  EXPECT_TRUE(o11->HeaderSortOptionFlag());
  EXPECT_EQ(o11->HeaderBorderSides({}), cxBordersAll);
  EXPECT_EQ(o11->FooterSeparatorColor(), Office11HeaderBottomColor);
  EXPECT_EQ(o11->TabBorderColor(), Office11HeaderBottomColor);
  EXPECT_EQ(o11->TabDarkBorderColor(), gui::clBtnText);
  EXPECT_EQ(o11->FrameHighlightColor(), Office11SelectedBorderColor);
  // Indexed by the state itself, so the five entries have to follow the enumeration: default,
  // normal, hot, pressed, disabled.
  const TColor faces[] = {Office11FaceColor, Office11FaceColor, Office11HotColor1, Office11PressedColor1,
                          gui::clBtnFace};
  for (const TcxPainterButtonState s : {pbsDefault, pbsNormal, pbsHot, pbsPressed, pbsDisabled}) {
    EXPECT_EQ(o11->ButtonFaceColor(s), faces[s]) << s;
    // From the hot state on, a check box has the same face as a button; before that it has the
    // window colour.
    EXPECT_EQ(o11->CheckFaceColor(s), s >= pbsHot ? faces[s] : gui::clWindow) << s;
    EXPECT_EQ(o11->ButtonBorderColor(s), s == pbsNormal ? Office11HeaderBottomColor : Office11SelectedBorderColor) << s;
    // Disabled is decided first. A pressed glyph is in the highlight text colour only while the
    // scheme is not a themed one, so the expectation asks for the scheme and holds in both
    // situations. The red passed in must have no effect in any state.
    const TColor glyph = s == pbsDisabled                                  ? Office11DisabledColor
                         : s == pbsPressed && !IsOffice11SchemeThemed()    ? gui::clHighlightText
                                                                           : Office11SymbolColor;
    EXPECT_EQ(o11->ButtonGlyphColor(s, gui::clRed), glyph) << s;
  }
}

}  // namespace
