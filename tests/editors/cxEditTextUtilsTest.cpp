// The text layout engine over a font of fixed advances (every character 7
// pixels, rows 13 high, tabs every 56): word and character breaks, hard
// line breaks, justification, line limits, whole rows, vertical placement
// and measuring, as a table; then drawing with a real fixed-pitch face:
// the end ellipsis, a selection over two rows and justified against
// distributed rows, read back from the pixels.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/cxEditTextUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using gui::TRect;

// Every character 7 pixels wide, 13 high with 2 of external leading.
class TFixedFont final : public TcxTextMetrics {
 public:
  static constexpr int Advance = 7, Height = 13;
  // Clearing the structure first makes the fields not set here read as zero.
  void GetMetrics(win::TEXTMETRICA& M) override {
    M = {};
    M.tmHeight = Height;
    M.tmExternalLeading = 2;
    M.tmAveCharWidth = Advance;
    M.tmBreakChar = ' ';
    M.tmCharSet = win::ANSI_CHARSET;
  }
  win::SIZE Extent(const char*, int Count) override { return {Advance * Count, Height}; }
  win::SIZE TabbedExtent(const char* Text, int Count) override {
    int x = 0;
    // A tab moves to the next multiple of 56, even from a position already on one. For "ab\tcd" x
    // runs 7, 14, 56, 63, 70, which is why the table's tab case fits exactly into 10 * A.
    for (int i = 0; i < Count; ++i) x = Text[i] == '\t' ? (x / (8 * Advance) + 1) * 8 * Advance : x + Advance;
    return {x, Height};
  }
  // Dx gets a cumulative width for each of the Count characters, also those past MaxExtent, so it
  // needs room for Count entries. Fit is the longest prefix not wider than MaxExtent: 28 gives at
  // most 4, while 1, 0 or a negative extent gives 0.
  bool FitCount(const char*, int Count, int MaxExtent, int& Fit, int* Dx) override {
    Fit = 0;
    for (int i = 0; i < Count; ++i) {
      Dx[i] = Advance * (i + 1);
      if (Dx[i] <= MaxExtent) Fit = i + 1;
    }
    return true;
  }
};

// Count is passed separately because the array may hold more entries than there are rows. A row
// starting past the end of the text would make substr throw.
std::vector<std::string> RowTexts(std::string_view Text, const TcxTextRows& Rows, int Count) {
  std::vector<std::string> out;
  for (int i = 0; i < Count; ++i) {
    const TcxTextRowInfo& row = Rows[size_t(i)];
    out.emplace_back(Text.substr(size_t(row.TextOffset), size_t(row.Length)));
  }
  return out;
}

constexpr int A = TFixedFont::Advance;

TEST(TextLayout, RowsOverATableOfBreaksAndLimits) {
  const struct {
    const char* Name;
    // A std::string and not a plain pointer, because one case holds a zero in the middle and needs
    // its length of 5 to show that the layout stops there.
    std::string Text;
    // Rows are 13 high, so with a height of 30 the third row, from 26 to 39, is cut. Without
    // tfWholeRowsOnly it is kept and ends the layout; with it two rows remain. Centring and
    // measuring do not stop at the height, so 10 still gives three rows there.
    int Width, Height;
    TcxTextOutFlags Flags;
    // Zero sets no limit. With a limit of 2 and a third line left over, the top-aligned case still
    // reports that third row while the centred one stops at two.
    int MaxLines;
    std::vector<std::string> Rows;
    // False in the two cases where text remains beyond the line limit. Rows lost to the height do
    // not make it false: four lines cut to two whole rows still answer true.
    bool Result;
  } cases[] = {
      {"word break keeps the blank", "a b", 2 * A, 100, tfWordBreak, 0, {"a ", "b"}, true},
      {"justify drops it", "a b", 2 * A, 100, tfJustify, 0, {"a", "b"}, true},
      {"a long word overflows", "abcdefghij", 4 * A, 100, tfWordBreak, 0, {"abcdefghij"}, true},
      {"character break splits it", "abcdefghij", 4 * A, 100, tfWordBreak | tfCharBreak, 0, {"abcd", "efgh", "ij"},
       true},
      {"never an empty row", "abc", 1, 100, tfWordBreak | tfCharBreak, 0, {"a", "b", "c"}, true},
      {"CR LF is one break", "x\r\n\r\ny", 100, 100, 0, 0, {"x", "", "y"}, true},
      {"a lone LF breaks", "x\ny", 100, 100, tfWordBreak, 0, {"x", "y"}, true},
      {"blanks after a hard break stay", "a\r\n  b", 100, 100, tfWordBreak, 0, {"a", "  b"}, true},
      // The blank that overflows stays in the row; those after it go.
      {"blanks after a wrap go", "ab   cd", 3 * A, 100, tfWordBreak, 0, {"ab  ", "cd"}, true},
      {"single line ignores breaks", "a\r\nb", 100, 100, tfSingleLine, 0, {"a\r\nb"}, true},
      {"single line ends at the overflow", "abc def", 2 * A, 100, tfSingleLine | tfEndEllipsis, 0, {"abc"}, true},
      {"zero width gives up estimating", "ab cd", 0, 100, tfWordBreak, 0, {"ab ", "cd"}, true},
      {"negative width", "ab cd", -7, 100, tfWordBreak, 0, {"ab ", "cd"}, true},
      {"tabs expand while measuring", "ab\tcd", 10 * A, 100, tfWordBreak | tfExpandTabs, 0, {"ab\tcd"}, true},
      {"the cut row is the last", "1\n2\n3\n4", 100, 30, tfWordBreak, 0, {"1", "2", "3"}, true},
      {"whole rows only", "1\n2\n3\n4", 100, 30, tfWordBreak | tfWholeRowsOnly, 0, {"1", "2"}, true},
      {"a line limit with text after it", "1\n2\n3", 100, 100, tfEndEllipsis | tfWholeRowsOnly, 2, {"1", "2", "3"},
       false},
      {"a line limit the text meets", "1\n2", 100, 100, 0, 2, {"1", "2"}, true},
      {"centred rows stop at the limit", "1\n2\n3", 100, 10, tfCenterVert, 2, {"1", "2"}, false},
      {"centred rows ignore the height", "1\n2\n3", 100, 10, tfCenterVert, 0, {"1", "2", "3"}, true},
      {"measuring ignores the height", "1\n2\n3", 100, 10, tfCalcRect, 0, {"1", "2", "3"}, true},
      {"measuring a single line", "ab\r\ncd", 1, 1, tfCalcRect | tfSingleLine, 0, {"ab\r\ncd"}, true},
      {"the text ends at a zero", std::string("ab\0cd", 5), 100, 100, 0, 0, {"ab"}, true},
  };
  TFixedFont font;
  for (const auto& c : cases) {
    TcxTextLayoutParams params;
    MakeTextParams(font, c.Flags, params);
    TcxTextRows rows;
    // No layout yields -1, so a call that leaves the count unset shows up as an empty list against
    // the expected rows.
    int count = -1;
    const bool result = CalcTextRows(font, c.Text, {0, 0, c.Width, c.Height}, c.MaxLines, count, rows, params);
    EXPECT_EQ(RowTexts(c.Text, rows, count), c.Rows) << c.Name;
    EXPECT_EQ(result, c.Result) << c.Name;
  }
  TcxTextLayoutParams params;
  MakeTextParams(font, tfWordBreak, params);
  TcxTextRows rows;
  int count = -1;
  EXPECT_TRUE(CalcTextRows(font, "", {0, 0, 100, 100}, 0, count, rows, params));
  EXPECT_EQ(count, 0);
}

TEST(TextLayout, JustifyLeavesEachParagraphsLastRowAndDistributeStretchesIt) {
  TFixedFont font;
  // Eight characters fit in the 56 pixels used below. "aa bb cc" fills them exactly, the blank
  // after it goes, and "dd ee" ends the paragraph at the hard break, so there are two last rows to
  // check.
  const std::string text = "aa bb cc dd ee\r\nff gg";
  for (const auto& [flags, lastBreaks] : {std::pair{tfJustify, 0}, std::pair{tfDistribute, 1}}) {
    TcxTextLayoutParams params;
    MakeTextParams(font, flags, params);
    TcxTextRows rows;
    int count = 0;
    CalcTextRows(font, text, {0, 0, 8 * A, 100}, 0, count, rows, params);
    ASSERT_EQ(RowTexts(text, rows, count), (std::vector<std::string>{"aa bb cc", "dd ee", "ff gg"}));
    // The two blanks between three words are the places where spare width can go. A count of zero
    // leaves a row at its natural width.
    EXPECT_EQ(rows[0].BreakCount, 2);
    EXPECT_EQ(rows[1].BreakCount, lastBreaks) << "the paragraph's last row";
    EXPECT_EQ(rows[2].BreakCount, lastBreaks) << "the text's last row";
    EXPECT_EQ(rows[0].Width, 8 * A);
  }
}

// A caller's row count, pitch and widths at the limits of int: the rows
// named are placed, in order, at places held within int.
TEST(TextLayout, PlacesRowsFromACallersCountAndPitchAtTheLimits) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct TCase {
    int Count, Pitch, Width;
    uint8_t HorzAlign, VertAlign;
    // Wider than int, so that the expected place can be worked out without overflow: the centred
    // case gives 100 + (100 - 4294967294) / 2 = -2147483497, which still fits an int.
    int64_t FirstX, FirstY;
  };
  const TRect r{0, 100, 40, 200};
  // Vertical alignment 1 centres and 2 aligns to the bottom. At the bottom, two rows of pitch kMax
  // would begin at 200 - 4294967294 and are held at kMin; with pitch kMin the sum leaves int
  // upward and is held at kMax. Centring a width of kMin gives (40 + 2147483648) / 2 = 1073741844.
  for (const TCase& c : {TCase{kMin, 13, 8, 0, 1, 0, 0}, TCase{2, kMax, 8, 0, 2, 0, kMin},
                         TCase{2, kMax, 8, 0, 1, 0, 100 + (100 - 2 * int64_t(kMax)) / 2}, TCase{2, kMin, 8, 0, 2, 0, kMax},
                         TCase{1, 13, kMin, tfCenterHorz, 0, 1073741844, 100}, TCase{1, 13, kMin, tfRight, 0, kMax, 100},
                         TCase{kMax, 13, kMax, tfRight, 0, 40 - kMax, 100}}) {
    SCOPED_TRACE(testing::Message() << "count " << c.Count << ", pitch " << c.Pitch << ", width " << c.Width);
    TcxTextLayoutParams params;
    params.RowPitch = c.Pitch;
    params.HorzAlign = c.HorzAlign;
    params.VertAlign = c.VertAlign;
    // Two entries whatever the count, so the case with a count of kMax also checks that placing
    // stops at the end of the array.
    TcxTextRows rows(2);
    for (TcxTextRowInfo& row : rows) row.Width = c.Width, row.X = row.Y = -7;
    PlaceTextRows(r, params, c.Count, rows);
    if (c.Count <= 0) {
      EXPECT_EQ(rows[0].Y, -7) << "no row is placed";
      continue;
    }
    EXPECT_EQ(rows[0].X, c.FirstX);
    EXPECT_EQ(rows[0].Y, c.FirstY);
    // Equal places are accepted, since holding rows at a limit can put two on the same one. A
    // negative pitch runs upward and is left out.
    if (c.Count > 1 && c.Pitch > 0) EXPECT_GE(rows[1].Y, rows[0].Y) << "the rows stay in order";
  }
}

TEST(TextLayout, PlacesRowsByAlignment) {
  TFixedFont font;
  // CalcTextRows finds the rows and PlaceTextRows then fills in X and Y, so both get the same
  // rectangle and params.
  const auto place = [&](const std::string& Text, TcxTextOutFlags Flags, TRect R) {
    TcxTextLayoutParams params;
    MakeTextParams(font, Flags, params);
    TcxTextRows rows;
    int count = 0;
    CalcTextRows(font, Text, R, 0, count, rows, params);
    PlaceTextRows(R, params, count, rows);
    std::vector<std::pair<int, int>> at;
    for (int i = 0; i < count; ++i) at.push_back({rows[size_t(i)].X, rows[size_t(i)].Y});
    return at;
  };
  using P = std::vector<std::pair<int, int>>;
  // The rectangle is 30 wide and "ab" 14: centred it starts at 10 + 16 / 2 = 18, right-aligned at
  // 40 - 14 = 26. "abcdef" is 42 wide in 20, so centring puts it 11 left of the edge, at -1, until
  // tfKeepLeftInside holds it at 10.
  EXPECT_EQ(place("ab", tfCenterHorz, {10, 0, 40, 100}), (P{{18, 0}}));
  EXPECT_EQ(place("ab", tfRight, {10, 0, 40, 100}), (P{{26, 0}}));
  EXPECT_EQ(place("abcdef", tfCenterHorz, {10, 0, 30, 100}), (P{{-1, 0}}));
  EXPECT_EQ(place("abcdef", tfCenterHorz | tfKeepLeftInside, {10, 0, 30, 100}), (P{{10, 0}}));
  // One row of 13 in a height of 40 leaves 27; half of it, rounded down, puts the row at 5 + 13 =
  // 18.
  EXPECT_EQ(place("ab", tfCenterVert, {0, 5, 40, 45}), (P{{0, 18}}));
  EXPECT_EQ(place("ab", tfBottom, {0, 5, 40, 45}), (P{{0, 32}}));
  EXPECT_EQ(place("ab", tfBottom | tfExternalLeading, {0, 5, 40, 45}), (P{{0, 32}}));  // 45 - 15 + 2
  // Taller than the rectangle: above it, unless kept inside.
  EXPECT_EQ(place("1\n2\n3\n4", tfCenterVert, {0, 0, 40, 26}), (P{{0, -13}, {0, 0}, {0, 13}, {0, 26}}));
  EXPECT_EQ(place("1\n2\n3\n4", tfCenterVert | tfKeepTopInside, {0, 0, 40, 26}).front(), (std::pair{0, 0}));
  // Distributed: the remainder goes to the first gaps.
  EXPECT_EQ(place("1\n2\n3", tfDistributeVert, {0, 0, 40, 53}), (P{{0, 0}, {0, 20}, {0, 40}}));
  // Three rows take 39 of 54, so 15 is shared by two gaps as 8 and 7. With 53 the 14 divides
  // evenly.
  EXPECT_EQ(place("1\n2\n3", tfDistributeVert, {0, 0, 40, 54}), (P{{0, 0}, {0, 21}, {0, 41}}));
  EXPECT_EQ(place("1\n2\n3", tfDistributeVert, {0, 0, 40, 30}), (P{{0, 0}, {0, 13}, {0, 26}}));  // no room to spread
}

TEST(TextLayout, TextOutDataAppliesTheLineLimitAndClampsTheSelection) {
  TFixedFont font;
  TcxTextOutData data;
  const TcxTextOutFlags flags = tfWordBreak | tfEndEllipsis | tfWholeRowsOnly;
  // The selection's length comes before its start: 100 characters from 5. The text has 15
  // characters counting both CR LF pairs, so the length is cut to 10.
  PrepareTextOutData(font, data, "one\r\ntwo\r\nthree", 0, 0, 2, gui::clWhite, gui::clNavy, 100, 5, flags,
                     {0, 0, 100, 100});
  EXPECT_EQ(data.RowCount, 2);
  EXPECT_TRUE(data.Truncated);  // the second row gets "..." although it fits
  EXPECT_EQ(data.SelStart, 5);
  EXPECT_EQ(data.SelLength, 10);
  // The third line would be 35 wide; 21 shows that it is not measured.
  EXPECT_EQ(MaxRowWidth(data.Rows, data.RowCount), 3 * A);
  EXPECT_EQ(MaxRowWidth(data.Rows, 0), 0);
  // Without whole rows the cut is not announced; a selection outside the
  // text is none.
  PrepareTextOutData(font, data, "one\r\ntwo\r\nthree", 0, 0, 2, gui::clWhite, gui::clNavy, 3, 15,
                     tfWordBreak | tfEndEllipsis, {0, 0, 100, 100});
  EXPECT_FALSE(data.Truncated);
  EXPECT_EQ(data.SelLength, 0);
  // Indents narrow the rectangle; an empty one lays nothing out.
  PrepareTextOutData(font, data, "abc", 40, 60, 0, gui::clWhite, gui::clNavy, 0, 0, 0, {0, 0, 100, 100});
  EXPECT_EQ(data.RowCount, 0);
  // Indents at the limits of int hold the edges there.
  EXPECT_EQ(ApplyTextIndents({10, 1, 20, 2}, INT32_MAX, INT32_MIN), (gui::TRect{INT32_MAX, 1, INT32_MAX, 2}));
  // Here the right edge needs no holding: 20 - 2147483647 = -2147483627 is within int.
  EXPECT_EQ(ApplyTextIndents({-10, 1, 20, 2}, INT32_MIN, INT32_MAX), (gui::TRect{INT32_MIN, 1, -2147483627, 2}));
  PrepareTextOutData(font, data, "abc", INT32_MIN, INT32_MAX, 0, gui::clWhite, gui::clNavy, 0, 0, 0, {0, 0, 100, 100});
  EXPECT_EQ(data.RowCount, 0);
  // Indents that widen the rectangle past what int spans: laid out within it.
  PrepareTextOutData(font, data, "abc", INT32_MIN, INT32_MIN, 0, gui::clWhite, gui::clNavy, 0, 0, 0, {0, 0, 100, 100});
  EXPECT_EQ(data.RowCount, 1);
}

// Drawing with a real fixed-pitch face on a white bitmap.
class TextDrawing : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    FBmp = std::make_unique<fdtest::TPixelBitmap>(200, 60, kPaper);
    gui::TFont* font = FBmp->Canvas()->Font();
    font->SetName("Courier New");
    font->SetHeight(-13);
    font->SetColor(gui::clBlack);
    FDC = FBmp->Canvas()->Handle();
    win::SetTextColor(FDC, 0);
    TcxDCTextMetrics metrics(FDC);
    Adv = metrics.Extent("a", 1).cx;
    // The tests address characters as multiples of Adv, which needs equal advances. A fatal
    // failure in SetUp keeps gtest from running the test body.
    ASSERT_EQ(metrics.Extent("abcdefgh", 8).cx, 8 * Adv) << "not a fixed-pitch face";
  }
  // Lays out, places and draws Text in R; answers the rows as drawn.
  TcxTextRows Draw(const std::string& Text, TRect R, TcxTextOutFlags Flags, int SelStart = 0, int SelLength = 0) {
    TcxTextOutData data;
    // Length and start change places between this helper and the call.
    PrepareTextOutData(FBmp->Canvas()->Canvas(), data, Text, 0, 0, 0, gui::clWhite, TColor(kSelection), SelLength,
                       SelStart, Flags, R);
    DrawTextRows(FDC, Text, data.TextRect, data.Params, data.Rows, data.RowCount, data.SelStart, data.SelLength,
                 data.SelBkColor, data.SelTextColor, data.Truncated);
    data.Rows.resize(size_t(data.RowCount));
    Pitch = data.Params.RowPitch;
    return data.Rows;
  }
  // Columns [X0, X1) of rows [Y0, Y1) holding any pixel of the colour.
  bool Any(int X0, int X1, int Y0, int Y1, win::COLORREF Color) const {
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x)
        if (FBmp->At(x, y) == Color) return true;
    return false;
  }
  // An empty area answers true, so checks on the second row depend on Pitch having been set by
  // Draw.
  bool All(int X0, int X1, int Y0, int Y1, std::initializer_list<win::COLORREF> Colors) const {
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x)
        if (std::find(Colors.begin(), Colors.end(), FBmp->At(x, y)) == Colors.end()) return false;
    return true;
  }
  // Grey paper differs from the white of selected text, so All with the selection's two colours
  // fails on bare paper, and on smoothed glyph edges too.
  static constexpr win::COLORREF kPaper = 0xE0E0E0, kSelection = 0xFF0000, kWhite = 0xFFFFFF;
  std::unique_ptr<fdtest::TPixelBitmap> FBmp;
  win::HDC FDC = nullptr;
  int Adv = 0, Pitch = 0;
};

TEST_F(TextDrawing, TheEndEllipsisKeepsAtLeastOneCharacter) {
  TcxTextRows rows = Draw("abcdefghijkl", {0, 0, 6 * Adv, 20}, tfSingleLine | tfEndEllipsis);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Length, 3);  // "abc" and "..." in six characters
  EXPECT_TRUE(Any(3 * Adv, 6 * Adv, 0, 20, 0x000000)) << "the ellipsis";
  EXPECT_FALSE(Any(6 * Adv, 200, 0, 20, 0x000000)) << "nothing past the rectangle";
  FBmp->Fill(kPaper);
  // Two characters of room are less than the three dots need, yet one character of text stays.
  rows = Draw("abcdefghijkl", {0, 0, 2 * Adv, 20}, tfSingleLine | tfEndEllipsis);
  EXPECT_EQ(rows[0].Length, 1);
  FBmp->Fill(kPaper);
  rows = Draw("abc", {0, 0, 6 * Adv, 20}, tfSingleLine | tfEndEllipsis);
  EXPECT_EQ(rows[0].Length, 3) << "a row that fits keeps its text";
}

TEST_F(TextDrawing, ASelectionOverTwoRowsIsHighlightedInBoth) {
  // "abc  " (the overflowing blank kept, cut by the rectangle) and "def",
  // with the third blank skipped between them; "c" to "e" selected.
  TcxTextRows rows = Draw("abc   def", {0, 0, 4 * Adv, 60}, tfWordBreak, 2, 6);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].TextOffset, 6);
  EXPECT_TRUE(All(2 * Adv, 4 * Adv, 0, Pitch, {kSelection, kWhite})) << "\"c \" of the first row";
  // The check above would also pass on a solid block of highlight; this one needs the glyph.
  EXPECT_TRUE(Any(2 * Adv, 3 * Adv, 0, Pitch, kWhite)) << "\"c\" in the selection's colour";
  EXPECT_FALSE(Any(0, 2 * Adv, 0, Pitch, kSelection));
  EXPECT_FALSE(Any(4 * Adv, 200, 0, Pitch, kSelection)) << "cut at the rectangle";
  EXPECT_TRUE(All(0, 2 * Adv, Pitch, 2 * Pitch, {kSelection, kWhite})) << "\"de\" of the second row";
  EXPECT_FALSE(Any(2 * Adv, 200, Pitch, 2 * Pitch, kSelection));
  EXPECT_TRUE(Any(2 * Adv, 3 * Adv, Pitch, 2 * Pitch, 0x000000)) << "\"f\" in the text colour";
  // A caller's selection running to the largest length reaches the end of
  // the text without wrapping round.
  FBmp->Fill(kPaper);
  TcxTextOutData data;
  // Nothing is selected while preparing, so the clamping done there does not touch the raw length
  // handed to DrawTextRows below: 2 + 0x7FFFFFFF does not fit an int.
  PrepareTextOutData(FBmp->Canvas()->Canvas(), data, "abc   def", 0, 0, 0, gui::clWhite, TColor(kSelection), 0, 0,
                     tfWordBreak, {0, 0, 4 * Adv, 60});
  DrawTextRows(FDC, "abc   def", data.TextRect, data.Params, data.Rows, data.RowCount, 2, 0x7FFFFFFF,
               TColor(kSelection), gui::clWhite, false);
  EXPECT_TRUE(All(0, 3 * Adv, Pitch, 2 * Pitch, {kSelection, kWhite})) << "\"def\" selected";
}

TEST_F(TextDrawing, DistributeStretchesTheLastRowAndJustifyDoesNot) {
  const std::string text = "aa bb cc dd ee";
  for (const auto& [flags, stretched] : {std::pair{tfJustify, false}, std::pair{tfDistribute, true}}) {
    FBmp->Fill(kPaper);
    TcxTextRows rows = Draw(text, {0, 0, 8 * Adv, 60}, flags);
    ASSERT_EQ(rows.size(), 2u);
    // The first row reaches the right edge either way.
    EXPECT_TRUE(Any(7 * Adv, 8 * Adv, 0, Pitch, 0x000000));
    // Unstretched, "dd ee" ends after five columns, so ink past the sixth means that its blank was
    // widened.
    EXPECT_EQ(Any(6 * Adv, 8 * Adv, Pitch, 2 * Pitch, 0x000000), stretched) << (stretched ? "distribute" : "justify");
  }
}

}  // namespace
