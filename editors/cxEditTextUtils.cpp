/*
 * Breaks text into rows, places them in a rectangle and paints them with GDI, including
 * justification, a highlighted selection and a closing "...". PrepareTextOutData runs the layout
 * in order: MakeTextParams turns flags and font metrics into parameters, CalcTextRows cuts and
 * measures the rows, PlaceTextRows gives them positions. DrawTextRows then paints from those
 * results. Rows hold offsets into the text, not copies, so drawing needs the text that was laid
 * out. The DC-based metrics use the font selected in the DC, so the same font must be in place for
 * layout and drawing.
 */
#include "editors/cxEditTextUtils.h"

#include <algorithm>
#include <limits>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxGraphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Locale.h"

namespace editors {

using rtl::Integer;

namespace {

// A caller's rectangle may span more than int holds: text is laid out
// within the part of it 2^29 each way of the origin (the drawing layer
// reaches less), so every extent and offset of the layout fits in int.
gui::TRect Reachable(const gui::TRect& R) {
  // Sides within 2^29 keep a width or height at no more than 2^30; right - left of a rectangle
  // spanning the whole int range would overflow.
  constexpr Integer kFar = Integer(1) << 29;
  return {std::clamp(R.left, -kFar, kFar), std::clamp(R.top, -kFar, kFar), std::clamp(R.right, -kFar, kFar),
          std::clamp(R.bottom, -kFar, kFar)};
}

constexpr char kEllipsis[] = "...";
constexpr Integer kEllipsisLength = 3;

// The length of the character at Text[I]: two for a lead byte of a
// double-byte locale.
Integer CharLength(std::string_view Text, Integer I, bool FarEast) {
  // A lead byte that ends the text has no second byte to pair with and counts as one, so a scan
  // cannot step past the end.
  if (FarEast && win::IsDBCSLeadByte(win::BYTE(Text[size_t(I)])) && size_t(I) + 1 < Text.size()) return 2;
  return 1;
}

bool IsJustified(const TcxTextLayoutParams& P) { return P.HorzAlign == tfJustify || P.HorzAlign == tfDistribute; }

// Justified and distributed text wraps even with the word-break flag off; a single line overrides
// both.
bool Wraps(const TcxTextLayoutParams& P) { return !P.SingleLine && (P.WordBreak || IsJustified(P)); }

// The text up to its terminating zero, as a zero-terminated string ends.
std::string_view UpToZero(std::string_view Text) { return Text.substr(0, Text.find('\0')); }

Integer Measure(TcxTextMetrics& Metrics, std::string_view Text, Integer Offset, Integer Count, bool ExpandTabs) {
  win::SIZE size;
  MeasureText(Metrics, Text.data() + Offset, Count, size, ExpandTabs);
  return size.cx;
}

void MeasureRow(TcxTextMetrics& Metrics, std::string_view Text, const TcxTextLayoutParams& P, TcxTextRowInfo& Row) {
  win::SIZE size;
  MeasureText(Metrics, Text.data() + Row.TextOffset, Row.Length, size, P.ExpandTabs);
  Row.Width = size.cx;
  Row.Height = size.cy;
}

// A guess at how many characters fit in MaxWidth, from halving and then
// bisecting, so the row scan measures only what is past it. A text more
// than eight times too wide is not worth it: one character, width 0.
Integer EstimateFitCount(TcxTextMetrics& Metrics, const TcxTextLayoutParams& P, std::string_view Text, Integer Offset,
                         Integer Count, Integer MaxWidth, Integer& Width) {
  const Integer whole = Measure(Metrics, Text, Offset, Count, false);
  // The product is 64-bit because MaxWidth can reach 2^30, and eight times that is past int.
  if (MaxWidth >= 0 && int64_t(whole) > 8 * int64_t(MaxWidth)) {
    Width = 0;
    return 1;
  }
  // With characters 10 wide, Count 10 and MaxWidth 45, halving goes 10, 5, 2 and stops at width
  // 20. The bisection between 2 and 10 then tries 6, 3, 4 and 5 and ends on 5 at width 50; the
  // step back after it gives 4 characters and width 40.
  Integer lo = Count;
  Width = Measure(Metrics, Text, Offset, lo, P.ExpandTabs);
  while (lo > 1 && Width > MaxWidth) {
    lo /= 2;
    Width = Measure(Metrics, Text, Offset, lo, P.ExpandTabs);
  }
  Integer hi = Count, n = lo;
  while (lo <= hi) {
    n = (lo + hi) / 2;
    Width = Measure(Metrics, Text, Offset, n, P.ExpandTabs);
    // Once the range is down to one count, d is forced to 0, so the loop ends with n and Width
    // describing the same count.
    const Integer d = lo == hi ? 0 : Width - MaxWidth;
    if (d < 0) {
      lo = n + 1;
    } else {
      hi = n - 1;
      if (d == 0) break;
    }
  }
  if (Width > MaxWidth && n > 1) {
    --n;
    Width = Measure(Metrics, Text, Offset, n, P.ExpandTabs);
  }
  return n;
}

// Lays out the row that starts at Pos and moves Pos past it and past what
// separates it from the next row.
void CalcTextRow(TcxTextMetrics& Metrics, std::string_view Text, Integer& Pos, TcxTextRowInfo& Row,
                 const TcxTextLayoutParams& P, bool IsLastRow, Integer MaxWidth) {
  Row = {};
  const Integer remaining = Integer(Text.size()) - Pos;
  if (remaining <= 0) return;
  const bool farEast = IsFarEastLocale();
  Integer width = 0;
  const Integer fit = EstimateFitCount(Metrics, P, Text, Pos, remaining, MaxWidth, width);
  Integer lastBreak = -1;
  // This row runs on through line breaks until a character overflows or the text ends. The
  // overflowing character stays in the row, so its width exceeds the rectangle and DrawTextRows
  // can tell that "..." is needed.
  const bool ellipsisRow = P.EndEllipsis && IsLastRow && !P.WholeRowsOnly && !P.NoClip && !IsJustified(P);
  // With none of these the row ends only at a line break or the end of the text, whatever its
  // width.
  const bool tracksWidth = Wraps(P) || ellipsisRow || P.SingleLine;
  for (Integer i = 0; i < remaining;) {
    const Integer length = CharLength(Text, Pos + i, farEast);
    const char c = Text[size_t(Pos + i)];
    Row.Length = i + length;
    // Recorded before the width test, so a space that itself overflows still ends its own row
    // instead of sending the word before it to the next one.
    if (c == P.BreakChar || c == '\t') {
      ++Row.BreakCount;
      lastBreak = i;
    }
    if ((c == '\r' || c == '\n') && !ellipsisRow && !P.SingleLine) {
      Row.Length = i;
      // A line break closes the paragraph, so its last row is not stretched; tfDistribute keeps
      // the count and is stretched here too.
      if (P.HorzAlign == tfJustify) Row.BreakCount = 0;
      break;
    }
    // The characters below fit are already in width. A tab's width depends on where it falls, so
    // with tabs expanded the row is measured again from its start; otherwise just the one
    // character is added.
    if (tracksWidth && i >= fit) {
      if (P.ExpandTabs)
        width = Measure(Metrics, Text, Pos, i + length, true);
      else
        width += Measure(Metrics, Text, Pos + i, length, false);
      if (width > MaxWidth) {
        if (ellipsisRow || P.SingleLine) break;
        // "hello world" at 10 per character and MaxWidth 80: fit is 8, the character at index 8
        // makes 90, and the break at 5 gives Length 6, leaving "world" for the next row. With no
        // break so far and no breaking between characters, the scan goes on and a long word
        // overflows up to the next break or line end.
        if (lastBreak != -1) {
          Row.Length = lastBreak + 1;
          break;
        }
        if (P.CharBreak || farEast) {
          // At i == 0 the one character stays though it is too wide: an empty row would leave Pos
          // where it was, and the caller could lay out the same row again and again.
          if (i > 0) Row.Length = i;
          break;
        }
      }
    }
    i += length;
  }
  Row.TextOffset = Pos;
  if (IsJustified(P))
    while (Row.Length > 0) {
      // Trailing breaks go before the row is measured, so spare width is shared only among the
      // breaks between words: "hello " becomes "hello" and its BreakCount drops from 1 to 0.
      const char c = Text[size_t(Row.TextOffset + Row.Length - 1)];
      if (c != P.BreakChar && c != '\t') break;
      --Row.Length;
      if (Row.BreakCount > 0) --Row.BreakCount;
    }
  MeasureRow(Metrics, Text, P, Row);
  Pos += Row.Length;
  // Break characters, then one tab, then one line break are dropped between rows, so a wrapped row
  // does not begin with a space. CR LF counts as one line break: "a\r\n\r\nb" gives "a", an empty
  // row and "b".
  const Integer size = Integer(Text.size());
  while (Pos < size && Text[size_t(Pos)] == P.BreakChar) ++Pos;
  if (Pos < size && Text[size_t(Pos)] == '\t') ++Pos;
  // A CR may also follow a row that wrapping ended, where the scan stopped before it reached the
  // line break.
  bool skippedCR = false;
  if (Pos < size && Text[size_t(Pos)] == '\r') {
    ++Pos;
    skippedCR = true;
  }
  if (Pos < size && Text[size_t(Pos)] == '\n') ++Pos;
  // The last row of a paragraph is not stretched.
  if (P.HorzAlign == tfJustify && (skippedCR || Pos >= size)) Row.BreakCount = 0;
}

// RowBottom is 64-bit: rows laid out in a height without bound add up
// past the largest integer.
bool IsLastTextRow(const TcxTextLayoutParams& P, int64_t RowBottom, Integer MaxHeight, Integer MaxLineCount,
                   Integer RowCount) {
  if (P.SingleLine) return true;
  // Here the height sets no limit, only MaxLineCount does, and a MaxLineCount of 0 means no limit
  // at all.
  if (P.VertAlign != 0 || P.CalcRect) return MaxLineCount >= 1 && RowCount == MaxLineCount;
  // With pitch 16 and height 40, row 2 ends at 32 and a third would reach 48, so row 2 is the
  // last. Without whole rows the next test makes row 3 the last, and it sticks out at the bottom.
  if (P.WholeRowsOnly && !P.NoClip) return RowBottom + P.RowPitch > MaxHeight;
  return RowBottom > MaxHeight;
}

// Cuts the row so that it and "..." fit in W, keeping at least one
// character; answers the width left for the row.
Integer CutRowForEllipsis(TcxTextMetrics& Metrics, std::string_view Text, const TcxTextLayoutParams& P,
                          TcxTextRowInfo& Row, Integer W) {
  // A width of 100 and a "..." of 12 leave 88. At 10 per character 8 fit, and the row's new width
  // of 80 is where DrawEllipsis puts the dots.
  const Integer available = std::max(W - P.EllipsisWidth, 0);
  Integer fit = 0;
  std::vector<int> dx(size_t(std::max(Row.Length, 1)));
  if (Row.Length <= 0 || !Metrics.FitCount(Text.data() + Row.TextOffset, Row.Length, available, fit, dx.data()))
    fit = 0;
  if (fit == 0 && size_t(Row.TextOffset) < Text.size()) fit = CharLength(Text, Row.TextOffset, IsFarEastLocale());
  Row.Length = fit;
  MeasureRow(Metrics, Text, P, Row);
  return available;
}

// Whether a caller's row lies within the text it is said to be of.
bool RowInText(std::string_view Text, const TcxTextRowInfo& Row) {
  // The sum is 64-bit since a caller's offset and length may each be near the largest int.
  return Row.TextOffset >= 0 && Row.Length >= 0 && int64_t(Row.TextOffset) + Row.Length <= int64_t(Text.size());
}

void DrawRowText(win::HDC DC, std::string_view Text, const TcxTextLayoutParams& P, const TcxTextRowInfo& Row) {
  if (!RowInText(Text, Row)) return;
  const char* text = Text.data() + Row.TextOffset;
  // The origin passed last is Row.X, so tab stops count from the start of the row, as they do when
  // TabbedExtent measures it.
  if (P.ExpandTabs)
    win::TabbedTextOut(DC, Row.X, Row.Y, text, Row.Length, 0, nullptr, Row.X);
  else
    win::TextOut(DC, Row.X, Row.Y, text, Row.Length);
}

// The selection's part of a row, highlighted and drawn again in its colour.
void DrawRowSelection(win::HDC DC, TcxTextMetrics& Metrics, std::string_view Text, const TcxTextLayoutParams& P,
                      const TcxTextRowInfo& Row, Integer SelStart, Integer SelLength, win::HBRUSH Brush,
                      gui::TColor SelTextColor) {
  // A caller's row and selection may lie anywhere, past the text or the
  // largest integer: only the selection's part within the row is drawn.
  if (!RowInText(Text, Row)) return;
  // For a row at offset 6 with 5 characters and a selection from 8 of length 10, the ends are 18
  // and 11, so first is 2 and last is 5.
  const int64_t selEnd = int64_t(SelStart) + SelLength, rowEnd = int64_t(Row.TextOffset) + Row.Length;
  const int64_t first = std::max<int64_t>(SelStart, Row.TextOffset) - Row.TextOffset;
  const int64_t last = std::min<int64_t>(selEnd, rowEnd) - Row.TextOffset;
  if (first >= last) return;
  // Both within [0, Row.Length] now, so they hold in an Integer.
  const Integer s = Integer(first), e = Integer(last);
  std::vector<int> dx(size_t(Row.Length));
  Integer fit = 0;
  // The largest extent lets the whole row fit, so dx is filled to its end. dx[i] is the width up
  // to and including character i, which puts the left edge of character s at dx[s - 1]: at 10 per
  // character, 2 to 5 spans 20 to 50.
  if (!Metrics.FitCount(Text.data() + Row.TextOffset, Row.Length, 0x7FFFFFFF, fit, dx.data())) return;
  const Integer xs = s > 0 ? dx[size_t(s - 1)] : 0, xe = e > 0 ? dx[size_t(e - 1)] : 0;
  gui::TRect band{Row.X + xs, Row.Y, Row.X + xe, Row.Y + P.RowPitch};
  // For such text the band is mirrored from the row's right end: in a row 50 wide, 20 to 50
  // becomes 0 to 30.
  if (IsComplexScriptText(P.CharSet, std::string(Text.substr(size_t(Row.TextOffset), size_t(Row.Length)))))
    band = {Row.X + Row.Width - xe, Row.Y, Row.X + Row.Width - xs, Row.Y + P.RowPitch};
  if (cxRectIsEmpty(band)) return;
  // The whole row is drawn again through this clip, so the selected characters land on those
  // already drawn. Intersecting, rather than replacing, keeps the clip DrawTextRows may have set
  // for the row.
  win::HRGN saved = SaveAndIntersectClip(DC, band);
  win::FillRect(DC, &band, Brush);
  const win::COLORREF oldColor = win::SetTextColor(DC, gui::ColorToRGB(SelTextColor));
  DrawRowText(DC, Text, P, Row);
  win::SetTextColor(DC, oldColor);
  RestoreClip(DC, saved);
}

void DrawEllipsis(win::HDC DC, const gui::TRect& Rect, const TcxTextLayoutParams& P, const TcxTextRowInfo& Row) {
  gui::TRect band{Rect.left + Row.Width, Row.Y, Rect.right, Row.Y + P.RowPitch};
  if (band.left >= Rect.right) return;
  // Dots 12 wide that start at 90 would reach 102, so with a right edge of 100 they are cut there;
  // dots that fit need no clipping.
  const bool clip = !P.NoClip && band.left + P.EllipsisWidth > Rect.right;
  win::ExtTextOut(DC, band.left, Row.Y, clip ? win::ETO_CLIPPED : 0, &band, kEllipsis, kEllipsisLength, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- metrics

void TcxDCTextMetrics::GetMetrics(win::TEXTMETRICA& Metrics) { win::GetTextMetrics(FDC, &Metrics); }

win::SIZE TcxDCTextMetrics::Extent(const char* Text, int Count) {
  win::SIZE size{0, 0};
  win::GetTextExtentPoint32(FDC, Text, Count, &size);
  return size;
}

win::SIZE TcxDCTextMetrics::TabbedExtent(const char* Text, int Count) {
  // The width comes back in the low word and the height in the high word, so neither exceeds
  // 65535. With no tab stops given, the platform's default spacing applies.
  const win::DWORD extent = win::GetTabbedTextExtent(FDC, Text, Count, 0, nullptr);
  return {win::LONG(win::LOWORD(extent)), win::LONG(win::HIWORD(extent))};
}

bool TcxDCTextMetrics::FitCount(const char* Text, int Count, int MaxExtent, int& Fit, int* Dx) {
  win::SIZE size;
  return win::GetTextExtentExPoint(FDC, Text, Count, MaxExtent, &Fit, Dx, &size);
}

void MeasureText(TcxTextMetrics& Metrics, const char* Text, Integer Count, win::SIZE& Size, bool ExpandTabs) {
  Size = ExpandTabs ? Metrics.TabbedExtent(Text, Count) : Metrics.Extent(Text, Count);
}

// ---------------------------------------------------------------- layout

void MakeTextParams(TcxTextMetrics& Metrics, TcxTextOutFlags Flags, TcxTextLayoutParams& Params) {
  win::TEXTMETRICA tm;
  Metrics.GetMetrics(tm);
  Params = {};
  Params.FontHeight = tm.tmHeight;
  Params.ExternalLeadingUsed = Flags & tfExternalLeading;
  Params.ExternalLeading = Params.ExternalLeadingUsed ? tm.tmExternalLeading : 0;
  Params.RowPitch = Params.FontHeight + Params.ExternalLeading;
  Params.EndEllipsis = Flags & tfEndEllipsis;
  // Left at 0 when no ellipsis is asked for, which saves a measurement.
  Params.EllipsisWidth = Params.EndEllipsis ? Metrics.Extent(kEllipsis, kEllipsisLength).cx : 0;
  Params.BreakChar = char(tm.tmBreakChar);
  Params.HorzAlign = uint8_t(Flags & 7);
  // Bits 4 and 5. PlaceTextRows takes 0 as top, 1 as centre, 2 as bottom and 3 as rows spread over
  // the height.
  Params.VertAlign = uint8_t((Flags >> 4) & 3);
  Params.WordBreak = Flags & tfWordBreak;
  Params.SingleLine = Flags & tfSingleLine;
  Params.ExpandTabs = Flags & tfExpandTabs;
  Params.WholeRowsOnly = Flags & tfWholeRowsOnly;
  Params.NoClip = Flags & tfNoClip;
  Params.KeepLeftInside = Flags & tfKeepLeftInside;
  Params.KeepTopInside = Flags & tfKeepTopInside;
  Params.CharBreak = (Flags & tfCharBreak) || IsFarEastLocale();
  Params.CalcRect = Flags & tfCalcRect;
  Params.CharSet = tm.tmCharSet;
}

void MakeTextParams(win::HDC DC, TcxTextOutFlags Flags, TcxTextLayoutParams& Params) {
  TcxDCTextMetrics metrics(DC);
  MakeTextParams(metrics, Flags, Params);
}

void MakeCanvasTextParams(gui::TCanvas* Canvas, TcxTextOutFlags Flags, TcxTextLayoutParams& Params) {
  MakeTextParams(Canvas->Handle(), Flags, Params);
}

bool CalcTextRows(TcxTextMetrics& Metrics, std::string_view Text, const gui::TRect& ARect, Integer MaxLineCount,
                  Integer& RowCount, TcxTextRows& Rows, const TcxTextLayoutParams& Params) {
  const gui::TRect Rect = Reachable(ARect);
  Rows.clear();
  RowCount = 0;
  Text = UpToZero(Text);
  if (Text.empty()) return true;
  const Integer maxWidth = Rect.right - Rect.left, maxHeight = Rect.bottom - Rect.top;
  // Here the whole text becomes one row, line breaks included, measured without regard to the
  // rectangle.
  if (Params.CalcRect && Params.SingleLine) {
    TcxTextRowInfo row;
    row.Length = Integer(Text.size());
    MeasureRow(Metrics, Text, Params, row);
    Rows.push_back(row);
    RowCount = 1;
    return true;
  }
  Integer pos = 0;
  int64_t height = 0;
  bool last = false;
  while (pos < Integer(Text.size()) && !last) {
    ++RowCount;
    height += Params.RowPitch;
    // Decided before the row is laid out, because CalcTextRow treats the last row differently when
    // it may end in "...". The height already includes this row.
    last = IsLastTextRow(Params, height, maxHeight, MaxLineCount, RowCount);
    TcxTextRowInfo row;
    CalcTextRow(Metrics, Text, pos, row, Params, last, maxWidth);
    Rows.push_back(row);
    if (pos >= Integer(Text.size())) last = true;
  }
  // With MaxLineCount 2, a third row, or two rows with text left over, counts as text past the
  // limit; two rows that use up the text do not.
  const bool textAfterLimit =
      MaxLineCount >= 1 && (RowCount > MaxLineCount || (RowCount == MaxLineCount && pos < Integer(Text.size())));
  return !(textAfterLimit && !Params.SingleLine && !Params.CalcRect);
}

bool CalcTextRows(win::HDC DC, std::string_view Text, const gui::TRect& Rect, Integer MaxLineCount, Integer& RowCount,
                  TcxTextRows& Rows, const TcxTextLayoutParams& Params) {
  TcxDCTextMetrics metrics(DC);
  return CalcTextRows(metrics, Text, Rect, MaxLineCount, RowCount, Rows, Params);
}

bool CalcCanvasTextRows(gui::TCanvas* Canvas, std::string_view Text, const gui::TRect& Rect, Integer MaxLineCount,
                        Integer& RowCount, TcxTextRows& Rows, const TcxTextLayoutParams& Params) {
  return CalcTextRows(Canvas->Handle(), Text, Rect, MaxLineCount, RowCount, Rows, Params);
}

void PlaceTextRows(const gui::TRect& ARect, TcxTextLayoutParams& Params, Integer RowCount, TcxTextRows& Rows) {
  const gui::TRect Rect = Reachable(ARect);
  // The row count, pitch and widths are the caller's: places are worked
  // out in 64 bits and held within int.
  const auto at = [](int64_t V) {
    return Integer(std::clamp<int64_t>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  };
  // A negative count places nothing and one above Rows.size() is cut, so the loop stays inside the
  // vector.
  RowCount = std::clamp(RowCount, Integer(0), Integer(std::min<size_t>(Rows.size(), size_t(std::numeric_limits<Integer>::max()))));
  const int64_t width = int64_t(Rect.right) - Rect.left, height = int64_t(Rect.bottom) - Rect.top;
  int64_t extra = 0;
  if (Params.VertAlign == 3 && RowCount > 1) {
    // The last row needs only its font height; the rest is divided among the gaps. Height 102,
    // font height 16 and 4 rows give 86 / 3 = 28 with 2 left over, which widen the first two gaps:
    // from a top of 0 the rows start at 0, 29, 58 and 86, and the last ends at 102.
    const int64_t space = height - Params.FontHeight;
    if (double(Params.FontHeight) < double(space) / (RowCount - 1)) {
      // Written back to the caller's Params, as DrawTextRows sizes its clips and selection bands
      // by RowPitch.
      Params.RowPitch = at(space / (RowCount - 1));
      extra = space % (RowCount - 1);
    }
  }
  const int64_t pitch = Params.RowPitch;
  int64_t y = Rect.top;
  // Rows taller than the rectangle stick out evenly: two rows of pitch 16 in a height of 20 start
  // at (20 - 32) / 2 = -6 from the top. For bottom alignment the external leading is added back,
  // since the last row needs none below it.
  if (Params.VertAlign == 1)
    y = Rect.top + (height - RowCount * pitch) / 2;
  else if (Params.VertAlign == 2)
    y = Rect.bottom - RowCount * pitch + Params.ExternalLeading;
  // Gives up the alignment when the rows are too tall, so that the start of the text stays
  // visible.
  if (Params.KeepTopInside) y = std::max<int64_t>(y, Rect.top);
  for (Integer i = 0; i < RowCount; ++i) {
    TcxTextRowInfo& row = Rows[size_t(i)];
    int64_t x = Rect.left;
    if (Params.HorzAlign == tfCenterHorz)
      x = Rect.left + (width - row.Width) / 2;
    else if (Params.HorzAlign == tfRight)
      x = int64_t(Rect.right) - row.Width;
    // The same for a row wider than the rectangle when centred or right-aligned: it starts at the
    // left edge and overflows on the right.
    if (Params.KeepLeftInside) x = std::max<int64_t>(x, Rect.left);
    row.X = at(x);
    row.Y = at(y);
    y += pitch;
    if (extra > 0) {
      ++y;
      --extra;
    }
  }
}

// ---------------------------------------------------------------- drawing

void DrawTextRows(win::HDC DC, TcxTextMetrics& Metrics, std::string_view Text, const gui::TRect& ARect,
                  const TcxTextLayoutParams& Params, TcxTextRows& Rows, Integer RowCount, Integer SelStart,
                  Integer SelLength, gui::TColor SelBkColor, gui::TColor SelTextColor, bool Truncated) {
  const gui::TRect Rect = Reachable(ARect);
  // Must match the cut made at layout, or the row offsets would be checked against a different
  // length.
  Text = UpToZero(Text);
  RowCount = std::min(RowCount, Integer(Rows.size()));
  // Otherwise each character cell would be filled with the background colour, covering the
  // selection band when its text is drawn over it.
  const int oldMode = win::SetBkMode(DC, win::TRANSPARENT);
  win::HBRUSH selBrush = SelLength > 0 ? win::CreateSolidBrush(gui::ColorToRGB(SelBkColor)) : nullptr;
  rtl::TFinally restore([&] {
    win::SetBkMode(DC, oldMode);
    if (selBrush) win::DeleteObject(selBrush);
  });
  Integer w = Rect.right - Rect.left;
  for (Integer i = 0; i < RowCount; ++i) {
    TcxTextRowInfo& row = Rows[size_t(i)];
    // As size_t a negative offset becomes huge, so it ends the loop as well.
    if (size_t(row.TextOffset) > Text.size()) break;  // rows of a longer text
    row.Length = std::min(row.Length, Integer(Text.size()) - row.TextOffset);
    const bool lastRow = i == RowCount - 1;
    const bool ellipsis = Params.EndEllipsis && lastRow && (Truncated || row.Width > w);
    if (row.Length <= 0) {
      // Only a truncated text's empty last row shows anything: "...".
      if (ellipsis && Truncated) {
        w = CutRowForEllipsis(Metrics, Text, Params, row, w);
        DrawEllipsis(DC, Rect, Params, row);
      }
      continue;
    }
    // Stretching needs breaks and spare width: 30 left over with a BreakCount of 3 adds 10 to each
    // break. A row that gets "..." is to be cut, so it is not stretched.
    const bool justify = IsJustified(Params) && !ellipsis && row.BreakCount > 0 && w - row.Width > 0;
    if (justify) win::SetTextJustification(DC, w - row.Width, row.BreakCount);
    win::HRGN savedClip = nullptr;
    bool clipped = false;
    // Clipping is set up only for a row that sticks out of the rectangle, and is limited to that
    // row's own strip.
    if (!Params.NoClip && (row.Width > w || row.Y < Rect.top || row.Y + Params.RowPitch > Rect.bottom)) {
      savedClip = SaveAndIntersectClip(DC, {Rect.left, std::max(row.Y, Rect.top), Rect.right,
                                            std::min(row.Y + Params.RowPitch, Rect.bottom)});
      clipped = true;
    }
    // The cut comes after the clip was chosen from the full width, so one kept character wider
    // than the rectangle is still clipped. It is written into the caller's Rows, so drawing them
    // again starts from the shortened row.
    if (ellipsis) w = CutRowForEllipsis(Metrics, Text, Params, row, w);
    DrawRowText(DC, Text, Params, row);
    if (SelLength > 0) DrawRowSelection(DC, Metrics, Text, Params, row, SelStart, SelLength, selBrush, SelTextColor);
    if (ellipsis) DrawEllipsis(DC, Rect, Params, row);
    // Left in place, this strip would be intersected with the next row's and hide it.
    if (clipped) RestoreClip(DC, savedClip);
    // The DC remembers the extra spacing, so without this reset it would carry over to later text.
    if (justify) win::SetTextJustification(DC, 0, 0);
  }
}

void DrawTextRows(win::HDC DC, std::string_view Text, const gui::TRect& Rect, const TcxTextLayoutParams& Params,
                  TcxTextRows& Rows, Integer RowCount, Integer SelStart, Integer SelLength, gui::TColor SelBkColor,
                  gui::TColor SelTextColor, bool Truncated) {
  TcxDCTextMetrics metrics(DC);
  DrawTextRows(DC, metrics, Text, Rect, Params, Rows, RowCount, SelStart, SelLength, SelBkColor, SelTextColor,
               Truncated);
}

// -------------------------------------------------------------- helpers

Integer MaxRowWidth(const TcxTextRows& Rows, Integer Count) {
  Integer result = 0;
  for (Integer i = 0; i < std::min(Count, Integer(Rows.size())); ++i) result = std::max(result, Rows[size_t(i)].Width);
  return result;
}

// RightIndent is widened before it is negated, because the negative of the lowest int does not fit
// in int.
gui::TRect ApplyTextIndents(const gui::TRect& Rect, Integer LeftIndent, Integer RightIndent) {
  // Indents a caller gives at the limits of int hold the edges there.
  return {cxMovedEdge(Rect.left, LeftIndent), Rect.top, cxMovedEdge(Rect.right, -int64_t(RightIndent)), Rect.bottom};
}

win::HRGN SaveAndIntersectClip(win::HDC DC, const gui::TRect& Rect) {
  win::HRGN saved = win::CreateRectRgn(0, 0, 0, 0);
  // An answer of 1 means the DC had a clip region. Otherwise null is returned, which RestoreClip
  // passes on to remove clipping altogether. The caller owns the region until RestoreClip deletes
  // it, and nested pairs must be undone in reverse order.
  if (win::GetClipRgn(DC, saved) != 1) {
    win::DeleteObject(saved);
    saved = nullptr;
  }
  win::IntersectClipRect(DC, Rect.left, Rect.top, Rect.right, Rect.bottom);
  return saved;
}

void RestoreClip(win::HDC DC, win::HRGN& Region) {
  win::SelectClipRgn(DC, Region);
  // Selecting a clip region copies it, so the handle can be deleted at once.
  if (Region) win::DeleteObject(Region);
  Region = nullptr;
}

// ----------------------------------------------------------- text-out data

void PrepareTextOutData(TcxTextMetrics& Metrics, TcxTextOutData& Data, std::string_view Text, Integer RightIndent,
                        Integer LeftIndent, Integer MaxLineCount, gui::TColor SelTextColor, gui::TColor SelBkColor,
                        Integer SelLength, Integer SelStart, TcxTextOutFlags Flags, const gui::TRect& Rect) {
  // Cleared before the early returns, so empty text or an empty rectangle leaves no rows to draw
  // from an earlier call.
  Data.RowCount = 0;
  Data.Rows.clear();
  Text = UpToZero(Text);
  if (Text.empty()) return;
  MakeTextParams(Metrics, Flags, Data.Params);
  Data.TextRect = ApplyTextIndents(Rect, LeftIndent, RightIndent);
  if (cxRectIsEmpty(Data.TextRect)) return;
  Data.Truncated = !CalcTextRows(Metrics, Text, Data.TextRect, MaxLineCount, Data.RowCount, Data.Rows, Data.Params);
  if (Data.RowCount == 0) return;
  if (MaxLineCount <= 0 || Data.RowCount < MaxLineCount) {
    Data.Truncated = false;
  } else {
    // Drops rows laid out beyond the limit from the count, though they stay in Data.Rows.
    // Truncated survives only if both end-ellipsis and whole-rows flags are set and the text is
    // not a single line.
    Data.RowCount = MaxLineCount;
    Data.Truncated = Data.Truncated && (Flags & tfEndEllipsis) && (Flags & tfWholeRowsOnly) && !(Flags & tfSingleLine);
  }
  // Placed only after the count is final, since centring, bottom alignment and spreading depend on
  // it.
  PlaceTextRows(Data.TextRect, Data.Params, Data.RowCount, Data.Rows);
  // A selection that starts outside the text is dropped, and one that runs past the end is
  // shortened: start 7 and length 5 in a text of 10 leave 3.
  if (SelStart < 0 || SelStart >= Integer(Text.size()))
    SelLength = 0;
  else
    SelLength = std::min(SelLength, Integer(Text.size()) - SelStart);
  Data.SelStart = SelStart;
  Data.SelLength = SelLength;
  Data.SelTextColor = SelTextColor;
  Data.SelBkColor = SelBkColor;
}

void PrepareTextOutData(gui::TCanvas* Canvas, TcxTextOutData& Data, std::string_view Text, Integer RightIndent,
                        Integer LeftIndent, Integer MaxLineCount, gui::TColor SelTextColor, gui::TColor SelBkColor,
                        Integer SelLength, Integer SelStart, TcxTextOutFlags Flags, const gui::TRect& Rect) {
  TcxDCTextMetrics metrics(Canvas->Handle());
  PrepareTextOutData(metrics, Data, Text, RightIndent, LeftIndent, MaxLineCount, SelTextColor, SelBkColor, SelLength,
                     SelStart, Flags, Rect);
}

}  // namespace editors
