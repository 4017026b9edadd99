// The "Webdings" face's window-button symbols, drawn from lines: the
// minimize bar, the maximize window, the two windows of restore and the
// close cross, each a square standing on the baseline.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"

using namespace win;
using gditest::SurfaceDC;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000;

// The symbol written at (2, 2) in a 13-pixel Webdings, and where its ink lies.
struct TSymbol {
  SurfaceDC Surface{30, 24};
  RECT Ink{};
  int Advance = 0;
  TEXTMETRICA Metrics;
  explicit TSymbol(char c) {
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Webdings");
    HGDIOBJ old = SelectObject(Surface.DC, font);
    SetBkMode(Surface.DC, TRANSPARENT);
    SetTextColor(Surface.DC, kBlack);
    TextOut(Surface.DC, 2, 2, &c, 1);
    SIZE s;
    GetTextExtentPoint32(Surface.DC, &c, 1, &s);
    Advance = s.cx;
    GetTextMetrics(Surface.DC, &Metrics);
    SelectObject(Surface.DC, old);
    DeleteObject(font);
    Ink = Surface.InkBox(kWhite);
  }
  bool InkAt(int x, int y) const { return Surface.At(Ink.left + x, Ink.top + y) == kBlack; }
  int Side() const { return Ink.right - Ink.left; }
};

TEST(Webdings, TheWindowButtonSymbolsAreDrawnFromLines) {
  const TSymbol minimize('0'), maximize('1'), restore('2'), close('r');
  // All four a square of about three quarters of the em, standing on the
  // baseline, one em apart.
  const int baseline = 2 + maximize.Metrics.tmAscent;
  for (const TSymbol* s : {&maximize, &restore, &close}) {
    EXPECT_EQ(s->Side(), 9);
    EXPECT_EQ(s->Ink.bottom - s->Ink.top, 9);
    EXPECT_EQ(s->Ink.bottom, baseline);
    EXPECT_EQ(s->Advance, 13);
  }
  // Minimize: a bar along the bottom.
  EXPECT_EQ(minimize.Ink.bottom, baseline);
  EXPECT_EQ(minimize.Ink.bottom - minimize.Ink.top, 2);
  EXPECT_GE(minimize.Ink.right - minimize.Ink.left, 6);
  // Maximize: a window with a thick top, hollow inside.
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(maximize.InkAt(i, 0) && maximize.InkAt(i, 1) && maximize.InkAt(i, 8)) << i;
    EXPECT_TRUE(maximize.InkAt(0, i) && maximize.InkAt(8, i)) << i;
  }
  EXPECT_FALSE(maximize.InkAt(4, 4));
  EXPECT_FALSE(maximize.InkAt(4, 2));
  // Restore: a front window at the bottom left over a back one at the top
  // right, whose lines stop at the front one.
  EXPECT_TRUE(restore.InkAt(8, 0) && restore.InkAt(0, 8));
  EXPECT_FALSE(restore.InkAt(0, 0));
  EXPECT_FALSE(restore.InkAt(8, 8));
  EXPECT_FALSE(restore.InkAt(2, 6));
  // Close: two diagonals crossing in the middle, the same both ways round.
  EXPECT_TRUE(close.InkAt(0, 0) && close.InkAt(8, 0) && close.InkAt(4, 4) && close.InkAt(0, 8));
  EXPECT_FALSE(close.InkAt(4, 0));
  EXPECT_FALSE(close.InkAt(0, 4));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(close.InkAt(x, y), close.InkAt(8 - x, y)) << x << "," << y;
}

}  // namespace
