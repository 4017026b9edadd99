/*
 * Checks text measuring and drawing by comparing the numbers the text calls report with the pixels
 * they leave on a small in-memory surface. The usual path is to create a font, select it, measure
 * a string, draw it on a white surface and compare the bounds of the non-white pixels with the
 * measured box. An opaque black background often turns text cells into solid boxes, so positions
 * can be compared exactly. Font, alignment, spacing and background mode stay in the device context
 * between calls, so the tests restore them where later steps depend on it. The last test compares
 * wrapping and ellipses with a slow reference written out in the test.
 */
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <random>
#include <string>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"

using namespace win;
using gditest::SurfaceDC;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// The one angle, in tenths of a degree, serves as both escapement and orientation, so glyphs turn
// with their line. A negative height asks for a character height, a positive one for a cell
// height. The caller must select the font out again and delete it.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, BYTE quality = DEFAULT_QUALITY, int escapement = 0,
           bool underline = false) {
  return CreateFont(height, 0, escapement, escapement, weight, 0, underline, 0, DEFAULT_CHARSET, 0, 0, quality, 0,
                    face);
}

// Gives the face actually in use after substitution, not the name the font was created with.
std::string FaceOf(HDC dc) {
  char name[64] = {};
  GetTextFace(dc, sizeof name, name);
  return name;
}

}  // namespace

TEST(Text, FacesAreSubstitutedAndHeightsFollowTheSignRule) {
  SurfaceDC s(10, 10);
  struct {
    const char* face;
    const char* used;
  } faces[] = {{"MS Sans Serif", "Liberation Sans"}, {"Tahoma", "Liberation Sans"},
               {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},   {"No Such Face", "Liberation Sans"},
               {"DejaVu Sans", "DejaVu Sans"}};
  for (const auto& f : faces) {
    for (int height : {-11, -20, 13, 24}) {
      HFONT h = Font(f.face, height);
      HGDIOBJ old = SelectObject(s.DC, h);
      EXPECT_EQ(FaceOf(s.DC), f.used) << f.face;
      TEXTMETRICA tm;
      ASSERT_TRUE(GetTextMetrics(s.DC, &tm));
      EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
      // For -11, the cell height less its internal leading must be exactly 11. For 24, the whole
      // cell must be 24, give or take one pixel.
      if (height < 0) EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height) << f.face << " " << height;
      else EXPECT_NEAR(tm.tmHeight, height, 1) << f.face << " " << height;
      EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
      EXPECT_EQ(tm.tmBreakChar, ' ');
      // The font has to leave the device context before it is deleted.
      SelectObject(s.DC, old);
      DeleteObject(h);
    }
  }
  // The mono face is fixed pitch (the flag is clear for fixed pitch).
  HFONT mono = Font("Courier New", -13), sans = Font("Tahoma", -13);
  SelectObject(s.DC, mono);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  SIZE i, w;
  // Three narrow and three wide letters measure the same only when all advances are equal.
  GetTextExtentPoint32(s.DC, "iii", 3, &i);
  GetTextExtentPoint32(s.DC, "WWW", 3, &w);
  EXPECT_EQ(i.cx, w.cx);
  SelectObject(s.DC, sans);
  GetTextMetrics(s.DC, &tm);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  GetTextExtentPoint32(s.DC, "iii", 3, &i);
  GetTextExtentPoint32(s.DC, "WWW", 3, &w);
  EXPECT_LT(i.cx, w.cx);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(mono);
  DeleteObject(sans);
  // The logical font reads back unchanged.
  LOGFONTA lf;
  HFONT bold = Font("Tahoma", -11, FW_BOLD);
  // GetObject returns the number of bytes it copied. The face must still be the requested Tahoma,
  // although drawing uses a substitute.
  ASSERT_EQ(GetObject(bold, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  DeleteObject(bold);
}

TEST(Text, ExtentsAgreeWithDrawTextAndWithThePixels) {
  // The last string holds bytes above 127, so characters outside ASCII are measured and drawn too.
  const char* strings[] = {"Hello, World", "Tesselor 1.0", "iiiWWW", "Fix me: 12345", "\xC4pfel \x80 caf\xE9"};
  struct {
    const char* face;
    int height, weight;
  } fonts[] = {{"Tahoma", -11, FW_NORMAL}, {"Arial", -16, FW_BOLD}, {"Courier New", -13, FW_NORMAL},
               {"Times New Roman", 20, FW_NORMAL}};
  for (const auto& f : fonts) {
    SurfaceDC s(300, 60);
    HFONT h = Font(f.face, f.height, f.weight);
    SelectObject(s.DC, h);
    TEXTMETRICA tm;
    GetTextMetrics(s.DC, &tm);
    for (const char* text : strings) {
      const int n = int(std::strlen(text));
      SIZE ext;
      ASSERT_TRUE(GetTextExtentPoint32(s.DC, text, n, &ext));
      EXPECT_EQ(ext.cy, tm.tmHeight);
      // An empty rectangle away from the origin shows that DT_CALCRECT keeps left and top and sets
      // only right and bottom.
      RECT calc{10, 10, 10, 10};
      EXPECT_EQ(DrawText(s.DC, text, -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX), tm.tmHeight);
      EXPECT_EQ(calc, (RECT{10, 10, 10 + ext.cx, 10 + ext.cy})) << text;
      INT fit = -1;
      std::vector<INT> dx(static_cast<size_t>(n));
      SIZE ex2;
      // dx holds running widths from the start of the string, and fit is how many characters stay
      // within half the total width. So dx[fit - 1] is the last width within the limit and dx[fit]
      // the first beyond it; both indexes are valid only while fit is above 0 and below n.
      GetTextExtentExPoint(s.DC, text, n, ext.cx / 2, &fit, dx.data(), &ex2);
      EXPECT_EQ(ex2, ext);
      EXPECT_EQ(dx.back(), ext.cx);
      EXPECT_LE(dx[size_t(fit - 1)], ext.cx / 2);
      EXPECT_GT(dx[size_t(fit)], ext.cx / 2);
      // The ink lies inside the extent box at the reference point.
      s.Fill(0xFFFFFF);
      SetBkMode(s.DC, TRANSPARENT);
      TextOut(s.DC, 20, 15, text, n);
      const RECT ink = s.InkBox(kWhite);
      // Glyphs may hang over their advance by one pixel on the left and right, but not above or
      // below the cell.
      EXPECT_GE(ink.left, 20 - 1) << text;
      EXPECT_LE(ink.right, 20 + ext.cx + 1) << text;
      EXPECT_GE(ink.top, 15);
      EXPECT_LE(ink.bottom, 15 + ext.cy);
      // Opaque output paints exactly the extent box.
      s.Fill(0xFFFFFF);
      SetBkMode(s.DC, OPAQUE);
      SetBkColor(s.DC, RGB(0, 0, 255));
      TextOut(s.DC, 20, 15, text, n);
      EXPECT_EQ(s.InkBox(kWhite), (RECT{20, 15, 20 + ext.cx, 15 + ext.cy})) << text;
    }
    SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(h);
  }
}

TEST(Text, GlyphsAreUnsmoothedUnlessAsked) {
  for (BYTE quality : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY}) {
    SurfaceDC s(120, 30);
    HFONT h = Font("Arial", -16, FW_NORMAL, quality);
    SelectObject(s.DC, h);
    SetBkMode(s.DC, TRANSPARENT);
    TextOut(s.DC, 2, 2, "Roundish Oo", 11);
    const int black = s.Count(0), white = s.Count(kWhite);
    // Without this, a surface left blank would pass the unsmoothed check below, as all its pixels
    // are white.
    EXPECT_GT(black, 30);
    // Smoothing leaves shades between black and white, so the two counts fall short of all 3600
    // pixels. Unsmoothed text leaves no other colour and they add up exactly.
    if (quality == ANTIALIASED_QUALITY) EXPECT_LT(black + white, 120 * 30);
    else EXPECT_EQ(black + white, 120 * 30);
    SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(h);
  }
}

TEST(Text, AlignmentJustificationAndClipping) {
  SurfaceDC s(200, 40);
  HFONT h = Font("Tahoma", -11);
  SelectObject(s.DC, h);
  SetBkMode(s.DC, OPAQUE);
  // Black behind black text makes each drawn string a solid box, whose bounds are the text cell.
  SetBkColor(s.DC, 0);
  SIZE ext;
  GetTextExtentPoint32(s.DC, "a b c", 5, &ext);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  // Each box is where the cell must land for the reference point (100, 20). When centring an odd
  // width the spare pixel goes left: a width of 25 spans 87 to 112.
  struct {
    UINT align;
    RECT box;
  } cases[] = {
      {TA_LEFT | TA_TOP, {100, 20, 100 + ext.cx, 20 + ext.cy}},
      {TA_RIGHT | TA_TOP, {100 - ext.cx, 20, 100, 20 + ext.cy}},
      {TA_CENTER | TA_BOTTOM, {100 - ext.cx / 2 - (ext.cx & 1), 20 - ext.cy, 100 + ext.cx / 2, 20}},
      {TA_LEFT | TA_BASELINE, {100, 20 - tm.tmAscent, 100 + ext.cx, 20 + tm.tmDescent}},
  };
  for (const auto& c : cases) {
    s.Fill(0xFFFFFF);
    SetTextAlign(s.DC, c.align);
    TextOut(s.DC, 100, 20, "a b c", 5);
    EXPECT_EQ(s.InkBox(kWhite), c.box) << c.align;
  }
  SetTextAlign(s.DC, TA_LEFT | TA_TOP);
  // Justification spreads the extra pixels over the break characters.
  SetTextJustification(s.DC, 11, 2);
  SIZE wide;
  GetTextExtentPoint32(s.DC, "a b c", 5, &wide);
  EXPECT_EQ(wide.cx, ext.cx + 11);
  // The justification stays in the device context and would widen the text drawn below.
  SetTextJustification(s.DC, 0, 0);
  // ETO_OPAQUE fills the rectangle in the background colour; ETO_CLIPPED keeps the text inside it.
  s.Fill(0xFFFFFF);
  SetBkMode(s.DC, TRANSPARENT);
  SetBkColor(s.DC, RGB(0, 255, 0));
  RECT r{10, 10, 25, 20};
  // The text starts outside the rectangle at (5, 5) and is far wider than it, so without clipping
  // the ink would spill over the edges. The black count below shows that some text was still
  // drawn.
  ExtTextOut(s.DC, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW", 8, nullptr);
  EXPECT_EQ(s.InkBox(kWhite), r);
  EXPECT_GT(s.Count(0), 0);
  s.Fill(0xFFFFFF);
  // With no text at all, only the fill remains: 15 by 10 pixels.
  ExtTextOut(s.DC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  EXPECT_EQ(s.Count(RGB(0, 255, 0)), 15 * 10);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(h);
}

TEST(Text, RotatedTextRunsAlongItsEscapement) {
  SurfaceDC s(200, 200);
  // 900 is a quarter turn anticlockwise, so the text climbs the surface, and -900 makes it
  // descend. 1800 turns it upside down, running left from the reference point.
  for (int esc : {900, -900, 0, 1800}) {
    HFONT h = Font("Arial", -14, FW_NORMAL, DEFAULT_QUALITY, esc);
    SelectObject(s.DC, h);
    TEXTMETRICA tm;
    GetTextMetrics(s.DC, &tm);
    SIZE ext;
    GetTextExtentPoint32(s.DC, "Rotated text", 12, &ext);
    s.Fill(0xFFFFFF);
    SetBkMode(s.DC, TRANSPARENT);
    TextOut(s.DC, 100, 100, "Rotated text", 12);
    const RECT ink = s.InkBox(kWhite);
    // The text runs from the reference point along the escapement, its
    // cell on the side the rotated "down" points to.
    RECT expect;
    // For 900 the line goes up by its width, while the cell's down direction points right, so the
    // box is tmHeight wide and ends at the reference point's row.
    switch (esc) {
      case 900: expect = RECT{100, 100 - ext.cx, 100 + tm.tmHeight, 100}; break;
      case -900: expect = RECT{100 - tm.tmHeight, 100, 100, 100 + ext.cx}; break;
      case 1800: expect = RECT{100 - ext.cx, 100 - tm.tmHeight, 100, 100}; break;
      default: expect = RECT{100, 100, 100 + ext.cx, 100 + tm.tmHeight}; break;
    }
    // Two pixels of slack on each side allow for rounding and overhang of the rotated glyphs.
    EXPECT_GE(ink.left, expect.left - 2) << esc;
    EXPECT_LE(ink.right, expect.right + 2) << esc;
    EXPECT_GE(ink.top, expect.top - 2) << esc;
    EXPECT_LE(ink.bottom, expect.bottom + 2) << esc;
    // And it is long in that direction.
    const bool vertical = esc == 900 || esc == -900;
    // Lying inside the box is not enough, as a few stray pixels would do that; the ink must also
    // cover at least about 80 percent of the measured width.
    EXPECT_GT(vertical ? ink.bottom - ink.top : ink.right - ink.left, ext.cx * 8 / 10) << esc;
    SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(h);
  }
}

TEST(Text, DrawTextPlacesLinesByItsFlags) {
  SurfaceDC s(200, 100);
  HFONT h = Font("Tahoma", -11);
  SelectObject(s.DC, h);
  SetBkMode(s.DC, OPAQUE);
  SetBkColor(s.DC, 0);  // the text cells show as black boxes
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  SIZE ext;
  GetTextExtentPoint32(s.DC, "Label", 5, &ext);
  const RECT rc{10, 10, 110, 60};
  // The result is the distance from the rectangle's top to the bottom of the text, not just the
  // text height. With DT_BOTTOM that is 60 - 10 = 50; centred with a height of 13 it is (50 - 13)
  // / 2 + 13 = 31.
  struct {
    UINT flags;
    RECT box;
    int result;
  } cases[] = {
      {DT_SINGLELINE, {10, 10, 10 + ext.cx, 10 + ext.cy}, ext.cy},
      {DT_SINGLELINE | DT_RIGHT, {110 - ext.cx, 10, 110, 10 + ext.cy}, ext.cy},
      {DT_SINGLELINE | DT_CENTER | DT_VCENTER,
       {10 + (100 - ext.cx) / 2, 10 + (50 - ext.cy) / 2, 10 + (100 - ext.cx) / 2 + ext.cx, 10 + (50 - ext.cy) / 2 + ext.cy},
       (50 - ext.cy) / 2 + ext.cy},
      {DT_SINGLELINE | DT_BOTTOM, {10, 60 - ext.cy, 10 + ext.cx, 60}, 50},
      {DT_VCENTER, {10, 10, 10 + ext.cx, 10 + ext.cy}, ext.cy},  // ignored without DT_SINGLELINE
  };
  for (const auto& c : cases) {
    s.Fill(0xFFFFFF);
    RECT r = rc;
    EXPECT_EQ(DrawText(s.DC, "Label", 5, &r, c.flags), c.result) << c.flags;
    EXPECT_EQ(s.InkBox(kWhite), c.box) << c.flags;
  }
  // Word breaking: lines no wider than the rectangle, and DT_CALCRECT
  // reports their size; explicit line breaks count without word breaking.
  const char* para = "The quick brown fox jumps over the lazy dog";
  RECT calc{0, 0, 80, 0};
  // The width of 80 is the limit for wrapping; the height of 0 is only a starting value that the
  // measured one replaces.
  const int height = DrawText(s.DC, para, -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(height % tm.tmHeight, 0);
  EXPECT_GE(height / tm.tmHeight, 3);
  EXPECT_LE(calc.right, 80);
  EXPECT_EQ(calc.bottom, height);
  s.Fill(0xFFFFFF);
  RECT box{0, 0, 80, 100};
  DrawText(s.DC, para, -1, &box, DT_WORDBREAK);
  // Drawing must break the lines exactly where measuring did, or the black cells would not fill
  // the measured box.
  EXPECT_EQ(s.InkBox(kWhite), (RECT{0, 0, calc.right, height}));
  RECT lines{0, 0, 200, 0};
  // A carriage return with a line feed is one break, and the break at the very end starts no
  // fourth line.
  EXPECT_EQ(DrawText(s.DC, "one\r\ntwo\nthree\n", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
  // A word too long for the line is broken only in edit-control style.
  RECT narrow{0, 0, 20, 0};
  EXPECT_EQ(DrawText(s.DC, "Extraordinary", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), tm.tmHeight);
  // The measuring call wrote its result into the rectangle, so the limit of 20 must be set again.
  narrow = RECT{0, 0, 20, 0};
  EXPECT_GT(DrawText(s.DC, "Extraordinary", -1, &narrow, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT), tm.tmHeight);
  EXPECT_LE(narrow.right, 20);
  // Empty text is nothing at all.
  RECT empty{5, 5, 50, 50};
  EXPECT_EQ(DrawText(s.DC, "", -1, &empty, DT_CALCRECT), 0);
  // The rectangle shrinks to its top-left corner even though it came in with a size.
  EXPECT_EQ(empty, (RECT{5, 5, 5, 5}));
  // Tabs expand to eight average characters.
  RECT tab{0, 0, 0, 0};
  DrawText(s.DC, "a\tb", -1, &tab, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX);
  SIZE b;
  GetTextExtentPoint32(s.DC, "b", 1, &b);
  // The letter before the tab is narrower than the first stop, so the second letter starts exactly
  // at eight average widths.
  EXPECT_EQ(tab.right, 8 * tm.tmAveCharWidth + b.cx);
  // DT_TABSTOP takes the tab size from the second byte (and so cannot
  // be combined with the flags living there, DT_CALCRECT among them).
  s.Fill(0xFFFFFF);
  RECT tab4{0, 0, 200, 40};
  // 4 << 8 is 0x400, the very bit of DT_CALCRECT. With DT_TABSTOP it must count as a tab size, so
  // the text is really drawn and leaves ink to measure.
  DrawText(s.DC, "a\tb", -1, &tab4, DT_EXPANDTABS | DT_TABSTOP | (4 << 8) | DT_SINGLELINE);
  EXPECT_EQ(s.InkBox(kWhite).right, 4 * tm.tmAveCharWidth + b.cx);
  // Rectangles at the ends of int: the text lands far away (nothing on the
  // surface), and a measured rectangle stops at the end of int.
  s.Fill(0xFFFFFF);
  for (const UINT flags : {UINT(DT_SINGLELINE | DT_VCENTER | DT_CENTER), UINT(DT_SINGLELINE | DT_BOTTOM | DT_RIGHT),
                           UINT(DT_WORDBREAK | DT_EDITCONTROL), UINT(DT_WORDBREAK | DT_END_ELLIPSIS)}) {
    // The rectangles include reversed ones and one as wide as the whole int range, whose width of
    // 4294967295 does not fit in an int. They are copied per call because DrawText takes a
    // rectangle it may change.
    for (RECT far : {RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                     RECT{INT_MAX - 1, -INT_MAX, INT_MAX, INT_MAX}, RECT{0, 30, 100, INT_MIN}})
      DrawText(s.DC, "Label\r\nTwo", -1, &far, flags);
  }
  EXPECT_EQ(s.Count(0), 0);
  // Only two pixels are left before the end of int, less than the text needs both across and down,
  // so both edges must stop there.
  RECT measured{INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX};
  DrawText(s.DC, "Label", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(measured.right, INT_MAX);
  EXPECT_EQ(measured.bottom, INT_MAX);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(h);
}

TEST(Text, PrefixAndEllipsisRules) {
  SurfaceDC s(300, 40);
  HFONT h = Font("Tahoma", -11);
  SelectObject(s.DC, h);
  SetBkMode(s.DC, TRANSPARENT);
  // The width of the plain string, with ampersands counted as ordinary characters; the reference
  // for the prefix cases.
  auto width = [&](const char* t) {
    SIZE e;
    GetTextExtentPoint32(s.DC, t, int(std::strlen(t)), &e);
    return int(e.cx);
  };
  // Starts from a rectangle at 0, so the right edge that comes back is the width itself.
  auto calc = [&](const char* t, UINT flags) {
    RECT r{0, 0, 0, 0};
    DrawText(s.DC, t, -1, &r, flags | DT_CALCRECT | DT_SINGLELINE);
    return int(r.right);
  };
  // Prefixes: "&x" shows x underlined, "&&" shows one ampersand, a final "&" nothing.
  struct {
    const char* text;
    const char* shown;
  } prefixes[] = {{"&File", "File"}, {"Save &As", "Save As"}, {"R&&D", "R&D"}, {"End&", "End"}, {"&&&x", "&x"}};
  for (const auto& p : prefixes) {
    // In "&&&x" the first two ampersands show as one and the third marks the x, so the width is
    // that of "&x".
    EXPECT_EQ(calc(p.text, 0), width(p.shown)) << p.text;
    // Hiding the underline must still remove the prefix characters, so the width does not change.
    EXPECT_EQ(calc(p.text, DT_HIDEPREFIX), width(p.shown)) << p.text;
    EXPECT_EQ(calc(p.text, DT_NOPREFIX), width(p.text)) << p.text;
  }
  // The underline shows below the prefixed letter, except with DT_HIDEPREFIX.
  auto inkBelowBaseline = [&](UINT flags) {
    s.Fill(0xFFFFFF);
    RECT r{0, 0, 300, 40};
    DrawText(s.DC, "&Fix", -1, &r, flags | DT_SINGLELINE);
    TEXTMETRICA tm;
    GetTextMetrics(s.DC, &tm);
    // The text starts at row 0, so its baseline is at tmAscent. The first letter has no part below
    // that, and six columns stay near it, so black pixels found here belong to the underline.
    int n = 0;
    for (int y = tm.tmAscent; y < 40; ++y)
      for (int x = 0; x < 6; ++x) n += s.At(x, y) == 0;
    return n;
  };
  EXPECT_GT(inkBelowBaseline(0), 0);
  EXPECT_EQ(inkBelowBaseline(DT_HIDEPREFIX), 0);
  EXPECT_EQ(inkBelowBaseline(DT_NOPREFIX), 0);
  s.Fill(0xFFFFFF);
  RECT r{0, 0, 300, 40};
  DrawText(s.DC, "&Fix", -1, &r, DT_PREFIXONLY | DT_SINGLELINE);
  // Some ink, but no more than two rows of it: the underline alone, without the letters.
  EXPECT_GT(s.Count(0), 0);
  EXPECT_LE(s.InkBox(kWhite).bottom - s.InkBox(kWhite).top, 2);

  // Ellipses: the shown text (written back with DT_MODIFYSTRING) fits.
  struct {
    const char* text;
    UINT flags;
    int room;
    const char* starts;
    const char* ends;
  } cases[] = {
      {"Abcdefghijklmnopqrstuvwxyz", DT_END_ELLIPSIS, 60, "Abc", "..."},
      {"C:\\Program Files\\Tesselor\\tiles.txt", DT_PATH_ELLIPSIS, 110, "C:\\", "...\\tiles.txt"},
      {"/home/user/pictures/large image.tif", DT_PATH_ELLIPSIS, 120, "/home", ".../large image.tif"},
      {"Short", DT_END_ELLIPSIS, 200, "Short", "Short"},
  };
  for (const auto& c : cases) {
    // The buffer holds the text, a terminator and a marker. DrawText stops reading at the
    // terminator, and the marker shows whether the text written back ran past it.
    std::string buf = c.text;
    buf.push_back('\0');
    buf += "GUARD";
    RECT room{0, 0, c.room, 20};
    DrawText(s.DC, buf.data(), -1, &room, c.flags | DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING);
    const std::string shown = buf.c_str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(shown.rfind(c.starts, 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - std::strlen(c.ends)), c.ends) << shown;
    EXPECT_LE(width(shown.c_str()), c.room) << shown;
    EXPECT_EQ(buf.substr(buf.size() - 5), "GUARD");
  }
  // Never written past what was given, even when "..." is longer.
  char tiny[3] = {'W', 'W', '#'};
  // The length passed is 2 and there is no terminator. Three dots do not fit in two characters, so
  // the third element must stay as it was.
  RECT room{0, 0, 3, 20};
  DrawText(s.DC, tiny, 2, &room, DT_END_ELLIPSIS | DT_SINGLELINE | DT_MODIFYSTRING);
  EXPECT_EQ(tiny[2], '#');
  // Word-wrapped text that runs out of room ends its last line in "...".
  s.Fill(0xFFFFFF);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  RECT two{0, 0, 100, 2 * tm.tmHeight};
  const int drawn = DrawText(s.DC, "one two three four five six seven eight nine ten eleven twelve", -1, &two,
                             DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL);
  EXPECT_EQ(drawn, 2 * tm.tmHeight);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(h);
}

TEST(Text, UnderlineStrikeoutAndPathOutlines) {
  SurfaceDC s(120, 40);
  HFONT plain = Font("Arial", -16), under = Font("Arial", -16, FW_NORMAL, DEFAULT_QUALITY, 0, true);
  SetBkMode(s.DC, TRANSPARENT);
  SelectObject(s.DC, plain);
  // With no letter reaching below the baseline, a lower bottom edge in the second drawing can only
  // come from the underline.
  TextOut(s.DC, 2, 2, "ace", 3);  // no descenders
  const RECT a = s.InkBox(kWhite);
  s.Fill(0xFFFFFF);
  SelectObject(s.DC, under);
  TextOut(s.DC, 2, 2, "ace", 3);
  const RECT b = s.InkBox(kWhite);
  EXPECT_GT(b.bottom, a.bottom);
  // Text recorded in a path fills to roughly the same ink.
  s.Fill(0xFFFFFF);
  SelectObject(s.DC, plain);
  // Until EndPath the text call records glyph outlines instead of painting, so the surface stays
  // white until FillPath fills them with the selected brush.
  BeginPath(s.DC);
  TextOut(s.DC, 2, 2, "ace", 3);
  EndPath(s.DC);
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  SetPolyFillMode(s.DC, WINDING);
  FillPath(s.DC);
  const RECT c = s.InkBox(kWhite);
  // Filling outlines and drawing glyphs may round differently, so each edge may differ by one
  // pixel.
  EXPECT_NEAR(c.left, a.left, 1);
  EXPECT_NEAR(c.right, a.right, 1);
  EXPECT_NEAR(c.top, a.top, 1);
  EXPECT_NEAR(c.bottom, a.bottom, 1);
  // Clipped to an empty rectangle, text paints nothing: neither its opaque
  // band nor its underline.
  SelectObject(s.DC, under);
  SetBkMode(s.DC, OPAQUE);
  SetBkColor(s.DC, RGB(0, 255, 0));
  // One rectangle has no width and the other no height. Both lie where the text would otherwise
  // paint.
  for (const RECT empty : {RECT{10, 2, 10, 30}, RECT{2, 12, 60, 12}}) {
    s.Fill(0xFFFFFF);
    ExtTextOut(s.DC, 2, 2, ETO_CLIPPED, &empty, "ace", 3, nullptr);
    EXPECT_EQ(s.Count(kWhite), 120 * 40) << empty.left << "," << empty.top << "," << empty.right << "," << empty.bottom;
  }
  SetBkMode(s.DC, TRANSPARENT);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(plain);
  DeleteObject(under);
}

// Wrapping and shortening measure each candidate from earlier ones instead of
// anew; what they give must be what the rules give when every candidate is
// measured on its own: the longest run of words that fits, or of characters
// for an edit control's long word, and the longest head (before a path's last
// part) that fits with "...". Texts with tabs, spaces and separators, under
// character spacing (negative too) and justification, which weights break
// characters by their place in what is measured.
TEST(Text, WrappingAndEllipsesGiveWhatMeasuringEachCandidateGives) {
  // The surface can be tiny because this test only looks at measurements and at the strings
  // written back, not at pixels.
  SurfaceDC s(10, 10);
  HFONT h = Font("Arial", -13);
  SelectObject(s.DC, h);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  std::mt19937 rng(20261217);
  // Gives 0 to n - 1. Taking the remainder of the generator's own output keeps the sequence the
  // same on every standard library, so the round number in a failure can be reproduced.
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int round = 0; round < 300; ++round) {
    const char alphabet[] = "aWil.  \\/\t";
    std::string t;
    // The last array element is the terminator and is left out, which leaves ten characters. The
    // space is listed twice and so comes up twice as often.
    for (int n = 1 + pick(40); n-- > 0;) t += alphabet[pick(int(sizeof alphabet) - 1)];
    if (pick(4) == 0) t += std::string(size_t(60 + pick(60)), 'm');  // one long word
    const UINT tabs = pick(2) ? DT_EXPANDTABS : 0;
    // From -1 to 3 pixels are added per character. This and the justification must be set before
    // anything is measured, as the width helper depends on both.
    SetTextCharacterExtra(s.DC, pick(5) - 1);
    if (pick(2)) SetTextJustification(s.DC, 1 + pick(9), 1 + pick(4));
    else SetTextJustification(s.DC, 0, 0);
    const int max = pick(200);
    // Measures a piece on its own, as one line with the same tab setting, so spacing,
    // justification and tabs count as they do from the start of a line.
    const auto width = [&](const std::string& piece) {
      RECT r{0, 0, 0, 0};
      DrawText(s.DC, piece.c_str(), int(piece.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | tabs);
      return r.right;
    };
    SCOPED_TRACE(testing::Message() << "text \"" << t << "\" room " << max << " round " << round);

    // Wrapping, plain and as an edit control does.
    for (const UINT edit : {0u, UINT(DT_EDITCONTROL)}) {
      int lines = 0, widest = 0;
      // Each pass finds one line: i is its first character, best the end of the longest run of
      // whole words that fits, or npos while not even the first word does.
      for (size_t i = 0; i < t.size();) {
        size_t best = std::string::npos;
        for (size_t j = i; j < t.size();) {
          // Moves past any spaces and then to the end of the next word. In "aW il" from 0, e is 2
          // and then 5. Only spaces separate words here; tabs and slashes belong to them.
          size_t e = t.find_first_not_of(' ', j);
          e = e == std::string::npos ? t.size() : t.find(' ', e);
          if (e == std::string::npos) e = t.size();
          if (width(t.substr(i, e - i)) > max) break;
          best = j = e;
        }
        // The first word alone is too wide. It takes the line whole, or for an edit control is cut
        // after the last character that fits. At least one character is always taken, so the loop
        // advances even with no room.
        if (best == std::string::npos) {
          size_t e = t.find_first_not_of(' ', i);
          e = e == std::string::npos ? t.size() : t.find(' ', e);
          if (e == std::string::npos) e = t.size();
          if (edit) {
            size_t k = i + 1;
            while (k < e && width(t.substr(i, k + 1 - i)) <= max) ++k;
            e = k;
          }
          best = e;
        }
        // Spaces at the end of a line do not count towards its width.
        std::string line = t.substr(i, best - i);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        widest = std::max(widest, width(line));
        ++lines;
        // Spaces at a break are dropped, so the next line starts with a word, and trailing spaces
        // at the end of the text add no line.
        i = t.find_first_not_of(' ', best);
        if (i == std::string::npos) i = t.size();
      }
      RECT r{0, 0, max, 0};
      EXPECT_EQ(DrawText(s.DC, t.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | tabs | edit),
                lines * tm.tmHeight)
          << (edit ? "edit control" : "plain");
      EXPECT_EQ(r.right, widest) << (edit ? "edit control" : "plain");
    }

    // Ellipses at the end and in a path, written back.
    const auto shortened = [&](std::string text, bool path) {
      if (width(text) <= max) return text;
      // A path keeps everything from its last separator, of either kind. A separator at index 0
      // has no head before it to shorten, so such text is handled like any other.
      const size_t sep = text.find_last_of("\\/");
      if (path && sep != std::string::npos && sep > 0) {
        const std::string tail = "..." + text.substr(sep);
        // Tries heads from the longest down to the empty one, so the first that fits is the
        // answer.
        for (size_t k = sep; k-- > 0;)
          if (width(text.substr(0, k) + tail) <= max) return text.substr(0, k) + tail;
        if (width(tail) <= max) return tail;
        // Even the last part behind its dots is too wide, so that string is itself shortened at
        // the end below.
        text = tail;
      }
      // With no characters left the dots are given even when they are wider than the room.
      for (size_t k = text.size(); k-- > 0;)
        if (k == 0 || width(text.substr(0, k) + "...") <= max) return text.substr(0, k) + "...";
      return std::string("...");
    };
    for (const bool path : {false, true}) {
      std::string buf = t;
      RECT r{0, 0, max, 20};
      DrawText(s.DC, buf.data(), int(buf.size()), &r,
               (path ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS) | DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING | tabs);
      // No more than the text's own length is written back, ended where shorter.
      std::string want = t;
      const std::string shown = shortened(t, path);
      // If "..." replaces a text of two characters, only ".." is written and no terminator. If six
      // characters replace ten, a terminator follows at index 6 and the last three keep their old
      // values.
      want.replace(0, std::min(shown.size(), t.size()), shown.substr(0, t.size()));
      if (shown.size() < t.size()) want[shown.size()] = '\0';
      EXPECT_EQ(buf, want) << (path ? "path" : "end");
    }
  }
  SetTextCharacterExtra(s.DC, 0);
  SetTextJustification(s.DC, 0, 0);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(h);
}
