// The text editors' view data and view info: the display text placed in
// the client area with its text-output flags and highlight, laid out at
// the first paint, and painted over the edit frame.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "editors/cxEditUtils.h"
#include "editors/cxTextEdit.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"

namespace editors {

// Turns an edit value into display text, decides where and how that text goes, and paints it from
// a view info that holds the results. PrepareDrawValue puts text and selection into the view info;
// Calculate derives the text rectangle and flags, and may measure that text, so the text has to be
// there first. Calculate also marks the row layout as stale; the next DrawText builds it, later
// paints reuse it and MoveBy shifts it. GetContentSize answers size questions from the same text,
// offsets and flags without a view info, and NeedsTextHint makes a layout of its own to find out
// whether text is cut.
RTL_IMPLEMENT_CLASS(editors::TcxCustomTextEditViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomTextEditViewInfo)

namespace {

// A height no text of an editor reaches.
constexpr rtl::Integer kUnlimited = 30000;
// No bound at all: an editor's size for its whole text, however long.
constexpr rtl::Integer kNoBound = std::numeric_limits<rtl::Integer>::max();
// The view data's paint options.
constexpr rtl::Integer kOptionAllowZeroHeight = 1, kOptionAutoHeight = 2, kOptionEndEllipsis = 8;
// The properties' special feature of automatic multi-line text.
constexpr rtl::Integer kFeatureAutoHeight = 2;
// Clearing both bits leaves the rows starting at the top.
constexpr TcxTextOutFlags kVertAlignMask = tfCenterVert | tfBottom;

// Moved as the view info's other rectangles are (win::OffsetRect): one
// that would pass the limits of int stays where it is.
TRect cxRectOffset(TRect R, rtl::Integer DX, rtl::Integer DY) {
  win::OffsetRect(&R, DX, DY);
  return R;
}

bool IsListMode(rtl::Integer AMode) { return AMode == 2 || AMode == 3; }

// A size of a text too long for an integer stays at the largest one.
rtl::Integer ClampedProduct(rtl::Integer A, rtl::Integer B) {
  // The product is taken in 64 bits before it is clamped: 70,000 rows of 40,000 would be
  // 2,800,000,000 and comes back as 2,147,483,647. A negative product comes back as 0.
  return rtl::Integer(std::clamp<int64_t>(int64_t(A) * B, 0, kNoBound));
}
rtl::Integer ClampedSum(rtl::Integer A, rtl::Integer B) {
  // Unlike the product, a sum may stay negative; only the limits of int hold it.
  return rtl::Integer(std::clamp<int64_t>(int64_t(A) + B, std::numeric_limits<rtl::Integer>::min(), kNoBound));
}

gui::TFont* StyleFont(TcxCustomEditStyle* AStyle) {
  return AStyle->DirectAccessMode() ? AStyle->Font() : AStyle->ResolvedFont();
}

}  // namespace

// --------------------------------------------------------------- view data

void TcxCustomTextEditViewData::InitCacheData() {
  inherited::InitCacheData();
  // Kept here so that GetDisplayText need not ask the properties for each value.
  ProviderFormatting = Properties->UsesProviderFormatting();
}

// Painting without an editor shows the text itself.
bool TcxCustomTextEditViewData::IsInnerEditVisible() { return Edit && Edit->IsInnerEditVisible(); }

// R is not a rectangle but four margins, one for each side of the client area. In the list modes
// outside a grid-like in-place use, one more pixel goes to the side the text leans on (centred
// text counts as left), and top-aligned text gets one above and one below. Margins of 2 all round
// with left and top alignment become left 3, top 3, right 2, bottom 3.
void TcxCustomTextEditViewData::GetTextOffsets(TRect& R) {
  R = ContentParams.Offsets;
  if (IsInplace || !IsListMode(TextProperties()->EditingMode())) return;
  if (VertAlignment == taTopJustify) {
    ++R.top;
    ++R.bottom;
  }
  if (HorzAlignment == gui::taRightJustify)
    ++R.right;
  else
    ++R.left;
}

TcxTextOutFlags TcxCustomTextEditViewData::GetDrawTextFlags() {
  // Both tables are indexed by the alignment values themselves, so their order must follow the
  // enumerations: right comes before centre, and bottom before centre.
  static constexpr TcxTextOutFlags kHorz[] = {tfLeft, tfRight, tfCenterHorz};
  static constexpr TcxTextOutFlags kVert[] = {tfTop, tfBottom, tfCenterVert};
  return kHorz[HorzAlignment] | kVert[VertAlignment] | tfSingleLine | tfKeepTopInside | tfKeepLeftInside;
}

// Leaves the style's font set on the canvas. GetContentSize depends on that: it measures its rows
// and widths after this call without setting a font itself.
rtl::Integer TcxCustomTextEditViewData::TextLineHeight(TcxCanvas* ACanvas) {
  ACanvas->SetFont(StyleFont(Style()));
  return ACanvas->TextHeight("Zg");
}

void TcxCustomTextEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                          rtl::Integer Button, gui::TShiftState Shift,
                                          TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  // AViewInfo must be a TcxCustomTextEditViewInfo or a descendant, as the cast is not checked. The
  // base's calculation comes first because the text rectangle is cut from the ClientArea that
  // stands after it.
  auto* viewInfo = static_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  viewInfo->Selected = false;
  viewInfo->EditingMode = rtl::Byte(TextProperties()->EditingMode());
  viewInfo->InnerEditVisible = IsInnerEditVisible();
  // Read when painting: while this is set, DrawBackground draws no focus frame.
  viewInfo->ListOpen = AViewInfo->Edit && AViewInfo->Edit->InnerControlWantsAllKeys();
  TRect offsets;
  GetTextOffsets(offsets);
  const TRect& client = AViewInfo->ClientArea;
  TRect& text = viewInfo->TextRect;
  // A client area anywhere in int: the sides held at its limits.
  const auto moved = [](rtl::Integer Edge, rtl::Int64 By) {
    // By is 64 bits wide, so the addition cannot wrap before the clamp. For the same reason the
    // right and bottom offsets are widened before they are negated.
    return rtl::Integer(std::clamp<rtl::Int64>(Edge + By, INT32_MIN, INT32_MAX));
  };
  text = TRect{moved(client.left, offsets.left), moved(client.top, offsets.top),
               moved(client.right, -rtl::Int64(offsets.right)), moved(client.bottom, -rtl::Int64(offsets.bottom))};
  if (!IsInplace) {
    const rtl::Integer lineHeight = TextLineHeight(ACanvas);
    // A rectangle too low for one line grows downwards only, and not past the client area. With a
    // client area from 0 to 18, margins of 3 and a line height of 16, the text spans 3 to 15; it
    // is then extended to 18, not to 19.
    if (rtl::Int64(text.bottom) - text.top < lineHeight)
      text.bottom = std::min(moved(text.top, lineHeight), client.bottom);
  }
  viewInfo->MaxLineCount = GetMaxLineCount();
  // Forces the next paint to lay the text out again. Without it DrawTextOutData would go on
  // painting rows made for the earlier text, flags or rectangle.
  viewInfo->TextOutData.Calculated = false;
  CalcTextFlags(ACanvas, viewInfo);
}

void TcxCustomTextEditViewData::CalcTextFlags(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  if (!TextProperties()->IsMultiLine() && (Properties->GetSpecialFeatures() & kFeatureAutoHeight) &&
      (PaintOptions & kOptionAutoHeight))
    CalcAutoMultiLine(ACanvas, AViewInfo);
  else
    AViewInfo->DrawTextFlags = GetDrawTextFlags();
  // Added last, since both branches above assign DrawTextFlags outright and would drop it.
  if (AViewInfo->PaintFlags & kOptionEndEllipsis) AViewInfo->DrawTextFlags |= tfEndEllipsis;
  AViewInfo->NativeLook = HasNativeLook();
}

// Text that does not fit one line of the client width wraps; rows taller
// than the text rectangle start at its top.
void TcxCustomTextEditViewData::CalcAutoMultiLine(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  TcxTextOutFlags flags = GetDrawTextFlags();
  // Stored before the early returns, so that without a font, or with text that fits one row, the
  // view info still has its single-line flags.
  AViewInfo->DrawTextFlags = flags;
  gui::TFont* font = StyleFont(Style());
  if (!font || !(PaintOptions & kOptionAutoHeight)) return;
  TRect offsets;
  GetTextOffsets(offsets);
  const TRect& text = AViewInfo->TextRect;
  // The offsets added and the content offsets taken away cancel out except for the list modes'
  // extra pixel. With a text rectangle 100 wide, content offsets 2 and 2, and text offsets 3 and
  // 2, the wrapping width is 100 + 5 - 4 = 101.
  rtl::Integer width = text.right - text.left + offsets.left + offsets.right -
                       (ContentParams.Offsets.left + ContentParams.Offsets.right);
  if (HorzAlignment == gui::taRightJustify) ++width;
  ACanvas->SetFont(font);
  TcxTextLayoutParams params;
  const TcxTextOutFlags wrapped = (flags & ~tfSingleLine) | tfWordBreak | tfWholeRowsOnly;
  MakeCanvasTextParams(ACanvas->Canvas(), wrapped, params);
  rtl::Integer rowCount = 0;
  TcxTextRows rows;
  CalcCanvasTextRows(ACanvas->Canvas(), AViewInfo->Text, TRect{0, 0, width, kUnlimited}, 0, rowCount, rows, params);
  if (rowCount <= 1) return;
  flags = wrapped;
  // Three rows of 16 need 48: in a rectangle 40 high they lose their vertical alignment, in one 60
  // high they keep it.
  if (rowCount * params.FontHeight > text.bottom - text.top) flags &= ~kVertAlignMask;
  AViewInfo->DrawTextFlags = flags;
}

// Takes the value's plain text with the text style applied; neither FormatValue nor NoDisplayText
// plays a part, unlike on the way through PrepareDrawValue.
void TcxCustomTextEditViewData::SetViewInfoText(const rtl::Variant& AValue, TcxCustomTextEditViewInfo* AViewInfo) {
  AViewInfo->Text = rtl::VarToStr(AValue);
  TextProperties()->ApplyTextStyle(AViewInfo->Text);
}

void TcxCustomTextEditViewData::GetDisplayText(const rtl::Variant& AValue, std::string& AText) {
  // Runs on leaving by either return, so the text style is applied to the final text whether or
  // not FormatValue produced it.
  rtl::TFinally styled([&] { TextProperties()->ApplyTextStyle(AText); });
  if (ProviderFormatting) {
    AText = rtl::VarToStr(AValue);
    return;
  }
  AText = rtl::VarToStr(AValue);
  rtl::Variant display;
  TextProperties()->FormatValue(AValue, ShowsEditText(), display);
  AText = rtl::VarToStr(display);
}

void TcxCustomTextEditViewData::EditValueToDisplayText(const rtl::Variant& AEditValue, std::string& AText) {
  GetDisplayText(AEditValue, AText);
}

void TcxCustomTextEditViewData::PrepareDrawValue(TcxCanvas*, const rtl::Variant& AEditValue,
                                                 TcxCustomEditViewInfo* AViewInfo) {
  std::string text;
  PrepareDisplayText(AEditValue, text);
  ApplyDisplayValue(text, static_cast<TcxCustomTextEditViewInfo*>(AViewInfo));
}

void TcxCustomTextEditViewData::ApplyDisplayValue(const std::string& ADisplayValue,
                                                  TcxCustomTextEditViewInfo* AViewInfo) {
  // The selection is copied even when the text is withheld.
  AViewInfo->Text = NoDisplayText ? std::string() : ADisplayValue;
  AViewInfo->SelStart = SelStart;
  AViewInfo->SelLength = SelLength;
  // With nothing selected the highlight colours in the view info are left as they were. Otherwise
  // a colour that is set wins, and a missing partner is made by inverting it. With neither set the
  // system highlight pair serves, except on an editor already in the highlight colour, where the
  // selection would not show: black behind white is used there.
  if (SelLength == 0) return;
  if (SelBkColor != gui::clDefault) {
    AViewInfo->SelBkColor = SelBkColor;
    AViewInfo->SelTextColor = SelTextColor != gui::clDefault ? SelTextColor : InvertColor(SelBkColor);
  } else if (SelTextColor != gui::clDefault) {
    AViewInfo->SelTextColor = SelTextColor;
    AViewInfo->SelBkColor = InvertColor(SelTextColor);
  } else if (Style()->Color() == gui::clHighlight) {
    AViewInfo->SelBkColor = TColor(0);
    AViewInfo->SelTextColor = TColor(0xFFFFFF);
  } else {
    AViewInfo->SelBkColor = gui::clHighlight;
    AViewInfo->SelTextColor = gui::clHighlightText;
  }
}

void TcxCustomTextEditViewData::GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) {
  inherited::GetClientExtent(AViewInfo, R);
  if (!IsInplace && HasNativeLook() && IsNativeStyle(Style()->LookAndFeel())) ++R.right;
}

void TcxCustomTextEditViewData::GetEditContentSizeCore(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                                                       const TcxEditSizeProperties& ASizeProperties,
                                                       win::SIZE& ASize) {
  ASize = GetContentSize(ACanvas, AEditValue, ASizeProperties.Width, ASizeProperties.MaxLineCount);
}

win::SIZE TcxCustomTextEditViewData::GetContentSize(TcxCanvas* ACanvas, const rtl::Variant& AValue,
                                                    rtl::Integer AWidth, rtl::Integer ALineLimit) {
  win::SIZE inheritedSize{0, 0};
  // Called on the base explicitly: this class's own GetEditContentSizeCore leads back here and
  // would recurse without end. The base's size serves as a lower bound for the result.
  inherited::GetEditContentSizeCore(ACanvas, AValue, TcxEditSizeProperties{}, inheritedSize);
  std::string text;
  PrepareDisplayText(AValue, text);
  const TcxTextOutFlags flags = GetDrawTextFlags();
  const bool adjust = !IsInplace && IsListMode(TextProperties()->EditingMode());
  const rtl::Integer lineHeight = TextLineHeight(ACanvas);
  // Zero only for empty text with the option set; in a width too small for any text, non-empty
  // text still counts as one line.
  const rtl::Integer emptyHeight = text.empty() && (PaintOptions & kOptionAllowZeroHeight) ? 0 : lineHeight;
  TRect offsets;
  GetTextOffsets(offsets);
  win::SIZE size{0, 0};
  if (AWidth >= 0) {
    // At most one of the two deductions applies, since adjust requires an editor that is not
    // in-place. A width of 100 leaves 98 in-place, 99 in a list mode and 100 otherwise.
    const rtl::Integer available = AWidth - (IsInplace ? 2 : 0) - (adjust ? 1 : 0);
    if (available < 1) {
      size = {0, emptyHeight};
    } else if (text.empty()) {
      size = {AWidth, emptyHeight};
    } else {
      TcxTextLayoutParams params;
      MakeCanvasTextParams(ACanvas->Canvas(), (flags & ~(tfSingleLine | kVertAlignMask)) | tfWordBreak | tfWholeRowsOnly,
                           params);
      rtl::Integer rowCount = 0;
      TcxTextRows rows;
      CalcCanvasTextRows(ACanvas->Canvas(), text, TRect{0, 0, available, kNoBound}, 0, rowCount, rows, params);
      // A limit of 0 or less means no limit. Five rows with a limit of 3 and a line height of 16
      // give 48, before the offsets are added. The width returned is the one asked for, however
      // narrow the rows.
      if (ALineLimit > 0 && ALineLimit < rowCount) rowCount = ALineLimit;
      size = {AWidth, ClampedProduct(rowCount, lineHeight)};
    }
  } else {
    // A negative AWidth asks for the text's natural width, with no wrapping to a given one.
    if (flags & tfSingleLine) {
      size = {ACanvas->TextWidth(text), lineHeight};
    } else {
      TcxTextLayoutParams params;
      MakeCanvasTextParams(ACanvas->Canvas(), flags | tfCalcRect, params);
      rtl::Integer rowCount = 0;
      TcxTextRows rows;
      CalcCanvasTextRows(ACanvas->Canvas(), text, TRect{0, 0, kNoBound, kNoBound}, 0, rowCount, rows, params);
      if (ALineLimit > 0 && ALineLimit < rowCount) rowCount = ALineLimit;
      size = {MaxRowWidth(rows, rowCount), lineHeight};
    }
    if (adjust) size.cx = ClampedSum(size.cx, 1);
    // Only the natural width needs the margins added; a width given by the caller is returned as
    // it came. Text 50 wide in a list mode with offsets 3 and 2 comes to 50 + 1 + 5 = 56.
    size.cx = ClampedSum(size.cx, offsets.left + offsets.right);
  }
  // A height of 0 must stay 0, or the margins would undo kOptionAllowZeroHeight.
  if (size.cy > 0) size.cy = ClampedSum(size.cy, offsets.top + offsets.bottom);
  return {std::max(size.cx, inheritedSize.cx), std::max(size.cy, inheritedSize.cy)};
}

// --------------------------------------------------------------- view info

void TcxCustomTextEditViewInfo::DrawText(TcxCanvas* ACanvas) {
  if (Text.empty()) {
    // Rows left from an earlier text are dropped, as their offsets point into that text.
    TextOutData.RowCount = 0;
    TextOutData.Rows.clear();
    return;
  }
  // The font has to be on the canvas before the call below, which may measure the text as well as
  // paint it.
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(Selected ? gui::clHighlightText : TextColor);
  DrawTextOutData(ACanvas, this, Text, 0, 0, MaxLineCount, SelTextColor, SelBkColor, SelLength, SelStart,
                  DrawTextFlags, TextRect);
}

void CalcTextOutData(gui::TCanvas* ACanvas, TcxTextOutData& AData, const std::string& AText, rtl::Integer ARightIndent,
                     rtl::Integer ALeftIndent, rtl::Integer AMaxLineCount, TColor ASelTextColor, TColor ASelBkColor,
                     rtl::Integer ASelLength, rtl::Integer ASelStart, TcxTextOutFlags AFlags, const TRect& ARect) {
  AData.Calculated = true;
  PrepareTextOutData(ACanvas, AData, AText, ARightIndent, ALeftIndent, AMaxLineCount, ASelTextColor, ASelBkColor,
                     ASelLength, ASelStart, AFlags, ARect);
}

void DrawTextOutData(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo, const std::string& AText,
                     rtl::Integer ARightIndent, rtl::Integer ALeftIndent, rtl::Integer AMaxLineCount,
                     TColor ASelTextColor, TColor ASelBkColor, rtl::Integer ASelLength, rtl::Integer ASelStart,
                     TcxTextOutFlags AFlags, const TRect& ARect) {
  if (!ACanvas || !AViewInfo) return;
  TcxTextOutData& data = AViewInfo->TextOutData;
  // Once laid out, the rectangle, flags and selection come from the stored data, and the arguments
  // for them are ignored. Only AText is still read, and the rows hold offsets into it, so a
  // changed text needs Calculated reset first.
  if (!data.Calculated)
    CalcTextOutData(ACanvas->Canvas(), data, AText, ARightIndent, ALeftIndent, AMaxLineCount, ASelTextColor,
                    ASelBkColor, ASelLength, ASelStart, AFlags, ARect);
  if (data.RowCount == 0) return;
  DrawTextRows(ACanvas->Handle(), AText, data.TextRect, data.Params, data.Rows, data.RowCount, data.SelStart,
               data.SelLength, data.SelBkColor, data.SelTextColor, data.Truncated);
}

void TcxCustomTextEditViewInfo::DrawBackground(TcxCanvas* ACanvas) {
  DrawEditFrame(ACanvas, this, !Transparent && !Selected, 0);
  TRect r = ClientArea;
  if (!IsInplace) {
    // The rectangle shrinks by one pixel below whether or not this edge is painted, so the later
    // fill, text and focus frame stay inside it.
    if (!((NativeLook && !Selected) || Transparent || EditingMode == 3)) ACanvas->FrameSides(r, FillColor);
    r = cxRectDeflate(r, 1);
  }
  // The program's drawing may free the editor, and this view info with it.
  const rtl::TObjectWatch alive(this);
  // The program's drawing replaces both the selection fill and the text, but the focus frame may
  // still follow it.
  if (CustomDraw && DrawProc) {
    DrawProc(DrawData, ACanvas, r);
  } else {
    if (Selected) FillRectWithColor(ACanvas, r, gui::clHighlight);
    // A visible inner editor shows the text itself, so it is painted here only when there is none
    // or when a copy is being painted.
    if (PaintingCopy || !InnerEditVisible) DrawText(ACanvas);
  }
  // Alive is tested first because the other conditions are members of an object that may be gone.
  if (!alive.Alive() || InnerEditVisible || !Focused || IsInplace || ListOpen) return;
  ACanvas->Font()->SetColor(Selected ? gui::clHighlightText : gui::clBtnText);
  ACanvas->SetBrushColor(Selected ? gui::clHighlight : FillColor);
  ACanvas->DrawFocusFrame(r);
}

void TcxCustomTextEditViewInfo::MoveBy(rtl::Integer DX, rtl::Integer DY) {
  inherited::MoveBy(DX, DY);
  TextRect = cxRectOffset(TextRect, DX, DY);
  // Before the first layout there are no rows to shift; they will be built from the TextRect just
  // moved.
  if (!TextOutData.Calculated) return;
  // The rows go with their rectangle, and stay where it stays.
  if (!win::OffsetRect(&TextOutData.TextRect, DX, DY)) return;
  for (TcxTextRowInfo& row : TextOutData.Rows) {
    row.X = gui::OffsetEdge(row.X, DX);
    row.Y = gui::OffsetEdge(row.Y, DY);
  }
}

// Answers true only when the point is over the visible part of the text and some of the text is
// cut off. The output arguments are written only in that case.
bool TcxCustomTextEditViewInfo::NeedsTextHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect,
                                              bool& AIsMultiLine, std::string& AText, const TRect& AVisibleBounds) {
  TRect visible = TextRect;
  // Empty visible bounds mean that the whole text rectangle is visible. The bounds and the point
  // come in coordinates that include Origin, while TextRect does not: with Origin at (100, 50),
  // the point (110, 60) is tested as (10, 10).
  if (!cxRectIsEmpty(AVisibleBounds)) {
    const TRect moved = cxRectOffset(AVisibleBounds, -Origin.x, -Origin.y);
    visible = TRect{std::max(moved.left, TextRect.left), std::max(moved.top, TextRect.top),
                    std::min(moved.right, TextRect.right), std::min(moved.bottom, TextRect.bottom)};
  }
  const TPoint p{P.x - Origin.x, P.y - Origin.y};
  if (cxRectIsEmpty(visible) || p.x < visible.left || p.x >= visible.right || p.y < visible.top ||
      p.y >= visible.bottom || Text.empty())
    return false;
  const TcxTextOutFlags flags = DrawTextFlags & ~kVertAlignMask;
  const bool wraps = (flags & tfWordBreak) && !(flags & tfSingleLine);
  // Wrapped text keeps its real right edge so that it breaks as when painted; other text gets a
  // far one, so that its full length is measured. The height is left open in both cases, and the
  // visible bottom is checked row by row below.
  const TRect layout{TextRect.left, TextRect.top, wraps ? TextRect.right : kUnlimited, kUnlimited};
  if (Font) ACanvas->SetFont(Font);
  TcxTextLayoutParams params;
  MakeCanvasTextParams(ACanvas->Canvas(), flags, params);
  rtl::Integer rowCount = 0;
  TcxTextRows rows;
  bool cut = !CalcTextRows(ACanvas->Handle(), Text, layout, MaxLineCount, rowCount, rows, params);
  // The rows stand where they are painted: a right-aligned or centred row
  // placed in the unlimited width would lie past any visible area.
  PlaceTextRows({TextRect.left, TextRect.top, TextRect.right, kUnlimited}, params, rowCount, rows);
  for (rtl::Integer i = 0; !cut && i < rowCount; ++i) {
    const TcxTextRowInfo& row = rows[size_t(i)];
    std::string_view rowText(Text.data() + row.TextOffset, size_t(row.Length));
    while (!rowText.empty() && rowText.back() == ' ') rowText.remove_suffix(1);
    const rtl::Integer width = ACanvas->TextWidth(std::string(rowText));
    // The width is tested apart from the right edge, so a row 100 wide in a rectangle 80 wide
    // counts as cut wherever its X lies. The other two tests catch rows that fit the text
    // rectangle but run past its visible part.
    cut = width > TextRect.right - TextRect.left || row.X + width > visible.right || row.Y + row.Height > visible.bottom;
  }
  if (!cut) return false;
  AIsMultiLine = wraps;
  AText = Text;
  // Moved back by Origin, into the coordinates the caller's point came in.
  ATextRect = cxRectOffset(TextRect, Origin.x, Origin.y);
  return true;
}

}  // namespace editors
