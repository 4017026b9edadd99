// The text layout and output engine: breaks a text into rows inside a
// rectangle (word wrap at the font's break character, breaks between
// characters, hard line breaks, tab expansion), places the rows by the
// horizontal and vertical alignment (justified, distributed, centred),
// and draws them on a device context with clipping, an end ellipsis and a
// highlighted selection. It measures through a narrow text-metrics
// interface, the device context's font behind the real one.
//
// Rows hold offsets into the text they were laid out from, never
// pointers: the text edits keep rows across paints while their text
// changes, so each caller hands the current text to the drawing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/Graphics.h"

namespace win {
struct TEXTMETRICA;
}

namespace editors {

// The text-output flag word.
using TcxTextOutFlags = rtl::Cardinal;
constexpr TcxTextOutFlags tfLeft = 0, tfCenterHorz = 1, tfRight = 2, tfJustify = 3, tfDistribute = 4;
constexpr TcxTextOutFlags tfTop = 0x00, tfCenterVert = 0x10, tfBottom = 0x20, tfDistributeVert = 0x30;
constexpr TcxTextOutFlags tfKeepLeftInside = 0x40, tfKeepTopInside = 0x80, tfWordBreak = 0x100,
                          tfSingleLine = 0x200, tfExpandTabs = 0x400, tfEndEllipsis = 0x800,
                          tfExternalLeading = 0x2000, tfWholeRowsOnly = 0x4000, tfNoClip = 0x8000,
                          tfCharBreak = 0x20000, tfCalcRect = 0x100000;

// What the engine asks of a font.
class TcxTextMetrics {
 public:
  virtual void GetMetrics(win::TEXTMETRICA& Metrics) = 0;
  virtual win::SIZE Extent(const char* Text, int Count) = 0;
  // Tabs expanded to the default stops (eight average characters).
  virtual win::SIZE TabbedExtent(const char* Text, int Count) = 0;
  // How many characters fit in MaxExtent, with the extent after each of
  // the Count characters in Dx; false when it cannot tell.
  virtual bool FitCount(const char* Text, int Count, int MaxExtent, int& Fit, int* Dx) = 0;

 protected:
  ~TcxTextMetrics() = default;
};

// The font selected into a device context.
class TcxDCTextMetrics final : public TcxTextMetrics {
 public:
  explicit TcxDCTextMetrics(win::HDC DC) : FDC(DC) {}
  void GetMetrics(win::TEXTMETRICA& Metrics) override;
  win::SIZE Extent(const char* Text, int Count) override;
  win::SIZE TabbedExtent(const char* Text, int Count) override;
  bool FitCount(const char* Text, int Count, int MaxExtent, int& Fit, int* Dx) override;

 private:
  win::HDC FDC;
};

struct TcxTextLayoutParams {
  rtl::Integer FontHeight = 0;
  rtl::Integer ExternalLeading = 0;
  // The height of each row's band; vertical distribution may widen it.
  rtl::Integer RowPitch = 0;
  rtl::Integer EllipsisWidth = 0;
  char BreakChar = ' ';
  uint8_t HorzAlign = 0;  // tfLeft .. tfDistribute
  uint8_t VertAlign = 0;  // 0 top, 1 centred, 2 bottom, 3 distributed
  bool WordBreak = false, SingleLine = false, ExpandTabs = false, EndEllipsis = false, ExternalLeadingUsed = false,
       WholeRowsOnly = false, NoClip = false, KeepLeftInside = false, KeepTopInside = false, CharBreak = false,
       CalcRect = false;
  win::BYTE CharSet = 0;
};

// One laid-out row: the characters [TextOffset, TextOffset + Length) of
// the text, their measured extent, the breaks handed to justification,
// and the top-left place.
struct TcxTextRowInfo {
  rtl::Integer Length = 0;
  rtl::Integer Width = 0, Height = 0;
  rtl::Integer BreakCount = 0;
  rtl::Integer X = 0, Y = 0;
  rtl::Integer TextOffset = 0;
};
using TcxTextRows = std::vector<TcxTextRowInfo>;

// What a text edit's view info keeps between paints.
struct TcxTextOutData {
  bool Truncated = false;  // an ellipsis is due on the last row even if it fits
  bool Calculated = false;
  rtl::Integer RowCount = 0;  // may be less than Rows holds
  rtl::Integer SelStart = 0, SelLength = 0;
  gui::TColor SelBkColor = gui::clHighlight, SelTextColor = gui::clHighlightText;
  TcxTextLayoutParams Params;
  gui::TRect TextRect;
  TcxTextRows Rows;
};

void MakeTextParams(TcxTextMetrics& Metrics, TcxTextOutFlags Flags, TcxTextLayoutParams& Params);
void MakeTextParams(win::HDC DC, TcxTextOutFlags Flags, TcxTextLayoutParams& Params);
void MakeCanvasTextParams(gui::TCanvas* Canvas, TcxTextOutFlags Flags, TcxTextLayoutParams& Params);

// Lays Text out in Rect (MaxLineCount 0 or less: no limit). False only
// when a line limit was given and text remains after its last row, neither
// single line nor measuring.
bool CalcTextRows(TcxTextMetrics& Metrics, std::string_view Text, const gui::TRect& Rect, rtl::Integer MaxLineCount,
                  rtl::Integer& RowCount, TcxTextRows& Rows, const TcxTextLayoutParams& Params);
bool CalcTextRows(win::HDC DC, std::string_view Text, const gui::TRect& Rect, rtl::Integer MaxLineCount,
                  rtl::Integer& RowCount, TcxTextRows& Rows, const TcxTextLayoutParams& Params);
bool CalcCanvasTextRows(gui::TCanvas* Canvas, std::string_view Text, const gui::TRect& Rect, rtl::Integer MaxLineCount,
                        rtl::Integer& RowCount, TcxTextRows& Rows, const TcxTextLayoutParams& Params);
// Sets each row's place; vertical distribution may widen Params.RowPitch.
void PlaceTextRows(const gui::TRect& Rect, TcxTextLayoutParams& Params, rtl::Integer RowCount, TcxTextRows& Rows);
// Draws the rows of Text in the DC's font and text colour, the selection
// [SelStart, SelStart + SelLength) in its own colours.
void DrawTextRows(win::HDC DC, TcxTextMetrics& Metrics, std::string_view Text, const gui::TRect& Rect,
                  const TcxTextLayoutParams& Params, TcxTextRows& Rows, rtl::Integer RowCount, rtl::Integer SelStart,
                  rtl::Integer SelLength, gui::TColor SelBkColor, gui::TColor SelTextColor, bool Truncated);
void DrawTextRows(win::HDC DC, std::string_view Text, const gui::TRect& Rect, const TcxTextLayoutParams& Params,
                  TcxTextRows& Rows, rtl::Integer RowCount, rtl::Integer SelStart, rtl::Integer SelLength,
                  gui::TColor SelBkColor, gui::TColor SelTextColor, bool Truncated);
// The widest of the first Count rows; 0 for none.
rtl::Integer MaxRowWidth(const TcxTextRows& Rows, rtl::Integer Count);
void MeasureText(TcxTextMetrics& Metrics, const char* Text, rtl::Integer Count, win::SIZE& Size, bool ExpandTabs);
gui::TRect ApplyTextIndents(const gui::TRect& Rect, rtl::Integer LeftIndent, rtl::Integer RightIndent);
// A copy of the DC's clip region (nil without one), then the clip cut to
// Rect; RestoreClip puts the copy back and deletes it.
win::HRGN SaveAndIntersectClip(win::HDC DC, const gui::TRect& Rect);
void RestoreClip(win::HDC DC, win::HRGN& Region);

// The text-out data for Text in Rect: rows laid out and placed, the line
// limit applied, the selection clamped to the text.
void PrepareTextOutData(TcxTextMetrics& Metrics, TcxTextOutData& Data, std::string_view Text,
                        rtl::Integer RightIndent, rtl::Integer LeftIndent, rtl::Integer MaxLineCount,
                        gui::TColor SelTextColor, gui::TColor SelBkColor, rtl::Integer SelLength, rtl::Integer SelStart,
                        TcxTextOutFlags Flags, const gui::TRect& Rect);
void PrepareTextOutData(gui::TCanvas* Canvas, TcxTextOutData& Data, std::string_view Text, rtl::Integer RightIndent,
                        rtl::Integer LeftIndent, rtl::Integer MaxLineCount, gui::TColor SelTextColor,
                        gui::TColor SelBkColor, rtl::Integer SelLength, rtl::Integer SelStart, TcxTextOutFlags Flags,
                        const gui::TRect& Rect);

}  // namespace editors
