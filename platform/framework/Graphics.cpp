// Colours, fonts, pens, brushes and the canvas.
#include "platform/framework/Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"

RTL_IMPLEMENT_CLASS(gui::TGraphicsObject)
RTL_IMPLEMENT_CLASS(gui::TFont)
RTL_IMPLEMENT_CLASS(gui::TPen)
RTL_IMPLEMENT_CLASS(gui::TBrush)
RTL_IMPLEMENT_CLASS(gui::TCanvas)

namespace gui {

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, then divides rounding to
// nearest with halves away from zero. A caller cannot tell the -1 of a failure from a true result
// of -1.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
  if (Denominator == 0) return -1;
  const int64_t p = int64_t(Number) * Numerator;
  // Division truncates toward zero, so half the divisor is first added to the product's magnitude.
  // For -11 * 72 / 96 the product is -792, half is 48, and -840 / 96 gives -8; 8 * 96 / 72 gives
  // (768 + 36) / 72 = 11.
  const int64_t half = (Denominator < 0 ? -int64_t(Denominator) : int64_t(Denominator)) / 2;
  const int64_t q = ((p < 0) != (Denominator < 0)) ? (p - (p < 0 ? half : -half)) / Denominator
                                                   : (p + (p < 0 ? -half : half)) / Denominator;
  // A result the 32 bits cannot hold is -1, as a zero denominator is.
  if (q < INT32_MIN || q > INT32_MAX) return -1;
  return Integer(q);
}

// ------------------------------------------------------------------ colours

namespace {

struct TColorName {
  TColor Value;
  const char* Name;
};

// Searched from the top in both directions, by value and by name. Should two names share a value,
// ColorToIdent gives the earlier one.
const TColorName kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

}  // namespace

// A TColor with its top bit set is negative and stands for a system colour whose index is the low
// byte: 0x8000000F asks GetSysColor for index 15. The lookup is made at each call, so the result
// follows the system's current colours. Other values pass through unchanged.
win::COLORREF ColorToRGB(TColor Color) {
  if (Color < 0) return win::GetSysColor(Color & 0xFF);
  return win::COLORREF(Color);
}

// Matches the exact value, so a system colour is not found by the RGB it currently shows as. Ident
// is left untouched when the result is false.
bool ColorToIdent(Integer Color, std::string& Ident) {
  for (const auto& e : kColors)
    if (e.Value == Color) {
      Ident = e.Name;
      return true;
    }
  return false;
}

// Color is written only when the name is found; StringToColor relies on the result before it reads
// its uninitialised variable.
bool IdentToColor(std::string_view Ident, Integer& Color) {
  for (const auto& e : kColors)
    if (rtl::SameText(e.Name, Ident)) {
      Color = e.Value;
      return true;
    }
  return false;
}

// A colour without a name becomes a dollar sign and eight hex digits, so 0x123456 gives
// "$00123456". That is nine characters and a terminator, which the 16-byte buffer holds.
std::string ColorToString(TColor Color) {
  std::string s;
  if (ColorToIdent(Color, s)) return s;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", unsigned(Color));
  return buf;
}

// Names are tried first; other text goes to StrToInt, whose error for text that is no number
// reaches the caller.
TColor StringToColor(std::string_view S) {
  Integer c;
  if (IdentToColor(S, c)) return c;
  return TColor(rtl::StrToInt(S));
}

const rtl::TTypeInfo* TColorType() {
  // The range is the whole signed 32-bit one, since system colours are negative. The lower bound
  // is written as a subtraction because the literal 0x80000000 does not fit a signed int.
  static constexpr rtl::TTypeInfo kInfo =
      rtl::MakeIntegerType("TColor", rtl::otSLong, -0x7FFFFFFF - 1, 0x7FFFFFFF);
  return &kInfo;
}

// ---------------------------------------------------------- graphics objects

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

// In these overloads the unnamed parameter only selects the type and its value is never read. The
// enum tables give names by position alone, so a new or moved enumerator needs the same change in
// its table.
const rtl::TTypeInfo* TypeInfoOf(TFontStyle) {
  static constexpr const char* kNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TFontStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TFontStyles) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TFontStyle>("TFontStyles");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TFontPitch) {
  static constexpr const char* kNames[] = {"fpDefault", "fpVariable", "fpFixed"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TFontPitch", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TPenStyle) {
  static constexpr const char* kNames[] = {"psSolid", "psDash",  "psDot",        "psDashDot",
                                           "psDashDotDot", "psClear", "psInsideFrame"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TPenStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TPenMode) {
  static constexpr const char* kNames[] = {"pmBlack",      "pmWhite",      "pmNop",        "pmNot",
                                           "pmCopy",       "pmNotCopy",    "pmMergePenNot", "pmMaskPenNot",
                                           "pmMergeNotPen", "pmMaskNotPen", "pmMerge",      "pmNotMerge",
                                           "pmMask",       "pmNotMask",    "pmXor",        "pmNotXor"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TPenMode", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TBrushStyle) {
  static constexpr const char* kNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                           "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBrushStyle", kNames);
  return &kInfo;
}

// -------------------------------------------------------------------- TFont

TFont::TFont() = default;
TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  if (FHandle) win::DeleteObject(FHandle);
  FHandle = nullptr;
}

void TFont::Changed() {
  // The old handle goes first, so whoever is told of the change and asks
  // for Handle gets one of the new description.
  FreeHandle();
  inherited::Changed();
}

// An equal source changes nothing and raises no notification, so the current handle survives. A
// source that is not a TFont is left to the base class.
void TFont::Assign(rtl::TPersistent* Source) {
  if (Source && Source->Is<TFont>()) {
    auto* f = static_cast<TFont*>(Source);
    if (f == this) return;
    if (Equals(f)) return;
    FName = f->FName;
    FHeight = f->FHeight;
    FOrientation = f->FOrientation;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FPitch = f->FPitch;
    FCharset = f->FCharset;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// Compares the same fields that Assign copies; a field added to one must be added to the other, or
// Assign would skip a real difference. The argument must not be null.
bool TFont::Equals(const TFont* o) const {
  return FName == o->FName && FHeight == o->FHeight && FOrientation == o->FOrientation && FColor == o->FColor &&
         FStyle == o->FStyle && FPitch == o->FPitch && FCharset == o->FCharset;
}

// The handle is made on first use and kept until Changed or the destructor frees it. The font owns
// it, so a caller must not delete it or keep it past a change.
win::HFONT TFont::Handle() {
  if (!FHandle) {
    win::LOGFONTA lf;
    lf.lfHeight = FHeight;
    // Escapement tilts the line of text and orientation the single characters; giving both the
    // same value turns them together.
    lf.lfEscapement = FOrientation;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? win::FW_BOLD : win::FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed ? win::FIXED_PITCH : FPitch == fpVariable ? win::VARIABLE_PITCH
                                                                                      : win::DEFAULT_PITCH;
    // A face name longer than LF_FACESIZE - 1 characters is cut to fit.
    std::strncpy(lf.lfFaceName, FName.c_str(), win::LF_FACESIZE - 1);
    FHandle = win::CreateFontIndirect(&lf);
  }
  return FHandle;
}

// Takes over the description and not the handle: Value stays the caller's to delete, and Handle
// later builds the font's own. A null or unreadable handle leaves the font as it was.
void TFont::SetHandle(win::HFONT Value) {
  win::LOGFONTA lf;
  if (!Value || win::GetObject(Value, sizeof lf, &lf) == 0) return;
  FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  FOrientation = lf.lfEscapement;
  FStyle = {};
  // Weights collapse to two steps here. A font of weight 800 becomes fsBold and is rebuilt at
  // FW_BOLD, while one of 600 is read as normal.
  if (lf.lfWeight >= win::FW_BOLD) FStyle.Include(fsBold);
  if (lf.lfItalic) FStyle.Include(fsItalic);
  if (lf.lfUnderline) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  // The low two bits hold the pitch and the rest the font family, which is masked off and not
  // kept.
  FPitch = (lf.lfPitchAndFamily & 3) == win::FIXED_PITCH      ? fpFixed
           : (lf.lfPitchAndFamily & 3) == win::VARIABLE_PITCH ? fpVariable
                                                              : fpDefault;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  Changed();
}
void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // The colour is not part of the handle.
  inherited::Changed();
}
void TFont::SetHeight(Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}
void TFont::SetName(const std::string& Value) {
  // An empty name is ignored, so the font keeps the face it had.
  if (FName == Value || Value.empty()) return;
  FName = Value;
  Changed();
}
void TFont::SetOrientation(Integer Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  Changed();
}
void TFont::SetPitch(TFontPitch Value) {
  if (FPitch == Value) return;
  FPitch = Value;
  Changed();
}
// Points are 1/72 inch, and a positive size goes with a negative height, which GDI takes as
// character height without internal leading. At 96 pixels per inch a height of -11 reads as size
// 8, and SetSize(8) gives -11 again.
Integer TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(Integer Value) {
  // Only sizes whose height an Integer holds: a larger one wrapped into a
  // height of the other sign, a size read back with its sign turned.
  if (FPixelsPerInch > 0) {
    // At 96 pixels per inch the limit is 2147483647 * 72 / 96 = 1610612735, which MulDiv turns
    // into a height that still fits. The product is taken in 64 bits, as it would overflow an
    // Integer.
    const int64_t limit = int64_t(std::numeric_limits<Integer>::max()) * 72 / FPixelsPerInch;
    Value = Integer(std::clamp<int64_t>(Value, -limit, limit));
  }
  SetHeight(-MulDiv(Value, FPixelsPerInch, 72));
}
void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

// --------------------------------------------------------------------- TPen

TPen::~TPen() {
  if (FHandle) win::DeleteObject(FHandle);
}

// The stale handle is dropped before the owner is told, so the next call to Handle builds one from
// the new fields.
void TPen::Changed() {
  if (FHandle) win::DeleteObject(FHandle);
  FHandle = nullptr;
  inherited::Changed();
}

// There is no test for equality here as there is in TFont, so assigning an identical pen still
// drops the handle and notifies.
void TPen::Assign(rtl::TPersistent* Source) {
  if (Source && Source->Is<TPen>()) {
    auto* p = static_cast<TPen*>(Source);
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

win::HPEN TPen::Handle() {
  if (!FHandle) {
    // Indexed by TPenStyle, so the order must follow the enum: psClear is sixth in both lists and
    // gives PS_NULL, a pen that draws nothing.
    static constexpr int kStyles[] = {win::PS_SOLID,   win::PS_DASH,       win::PS_DOT,        win::PS_DASHDOT,
                                      win::PS_DASHDOTDOT, win::PS_NULL, win::PS_INSIDEFRAME};
    FHandle = win::CreatePen(kStyles[FStyle], FWidth, ColorToRGB(FColor));
  }
  return FHandle;
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}
// The mode is the DC's mix mode, not part of the handle.
void TPen::SetMode(TPenMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  // The base version keeps the handle; the notification makes the canvas run CreatePen again,
  // which is where the mode reaches the DC.
  inherited::Changed();
}
void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}
void TPen::SetWidth(Integer Value) {
  // A negative width is ignored, while zero is accepted.
  if (Value < 0 || FWidth == Value) return;
  FWidth = Value;
  Changed();
}

// ------------------------------------------------------------------- TBrush

TBrush::~TBrush() {
  if (FHandle) win::DeleteObject(FHandle);
}

void TBrush::Changed() {
  if (FHandle) win::DeleteObject(FHandle);
  FHandle = nullptr;
  inherited::Changed();
}

void TBrush::Assign(rtl::TPersistent* Source) {
  if (Source && Source->Is<TBrush>()) {
    auto* b = static_cast<TBrush*>(Source);
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    // Both brushes now refer to the same bitmap. The destructor frees only the brush handle, never
    // the bitmap.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// A bitmap that is not empty wins over style and colour. An empty one is passed over, and the
// style decides as if no bitmap were set.
win::HBRUSH TBrush::Handle() {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty()) {
      FHandle = win::CreatePatternBrush(FBitmap->Handle());
    } else if (FStyle == bsSolid) {
      FHandle = win::CreateSolidBrush(ColorToRGB(FColor));
    } else if (FStyle == bsClear) {
      win::LOGBRUSH lb;
      lb.lbStyle = win::BS_NULL;
      FHandle = win::CreateBrushIndirect(&lb);
    } else {
      // Hatch styles follow bsHorizontal in the order of GDI's own hatch numbers, so the
      // difference is the GDI index: bsCross is 6 and bsHorizontal 2, giving 4, HS_CROSS.
      FHandle = win::CreateHatchBrush(int(FStyle) - int(bsHorizontal), ColorToRGB(FColor));
    }
  }
  return FHandle;
}

// Has no early return for an unchanged pointer, so setting the same bitmap again rebuilds the
// pattern from its present contents.
void TBrush::SetBitmap(TBitmap* Value) {
  FBitmap = Value;
  Changed();
}
void TBrush::SetColor(TColor Value) {
  // A colour given to a clear brush makes it solid, the same colour too:
  // a canvas kept from one painting to the next paints alike each time.
  if (FColor == Value && FStyle != bsClear && !FBitmap) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
  // With a bitmap set, even the same style has work to do: the bitmap must go, or Handle would go
  // on choosing it over the style.
  if (FStyle == Value && !FBitmap) return;
  FStyle = Value;
  FBitmap = nullptr;
  Changed();
}

// ------------------------------------------------------------------- TCanvas

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// The three objects report changes to the canvas, which takes the outdated one out of the DC; the
// next drawing call selects it anew. These handler slots belong to the canvas, so replacing one
// would leave the DC with old settings.
void TCanvas::Construct() {
  inherited::Construct();
  FFont = rtl::Create<TFont>();
  FFont->SetOnChange(rtl::TNotifyEvent(this, &TCanvas::FontChanged));
  FPen = rtl::Create<TPen>();
  FPen->SetOnChange(rtl::TNotifyEvent(this, &TCanvas::PenChanged));
  FBrush = rtl::Create<TBrush>();
  FBrush->SetOnChange(rtl::TNotifyEvent(this, &TCanvas::BrushChanged));
}

void TCanvas::Destruct() {
  // Must come first: it puts stock objects into the DC while the font, pen and brush still exist.
  // GDI does not delete a pen or brush that is still selected.
  SetHandle(nullptr);
  rtl::FreeAndNil(FFont);
  rtl::FreeAndNil(FPen);
  rtl::FreeAndNil(FBrush);
  inherited::Destruct();
}

// Drawing methods call Changing before they touch the DC and Changed when done. MoveTo and the
// methods that only read call neither.
void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}
void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}

// This version has no DC to offer, so such a canvas draws only after SetHandle has given it one. A
// replacement must set FHandle, which RequiredState checks after the call.
void TCanvas::CreateHandle() { throw rtl::EInvalidOperation("Canvas does not allow drawing"); }

win::HDC TCanvas::Handle() {
  // Whoever draws on the handle directly gets the canvas's font, pen and
  // brush selected into it, as the framework's canvas does.
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  return FHandle;
}

// The canvas does not release either DC; it only clears its own objects out of the old one. The
// font, pen and brush flags are cleared along with it, so the next drawing call selects all it
// needs into the new DC.
void TCanvas::SetHandle(win::HDC Value) {
  if (FHandle == Value) return;
  if (FHandle) {
    DeselectHandles();
    FPenPos = {};
    FHandle = nullptr;
    FState.Exclude(csHandleValid);
  }
  if (Value) {
    FState.Include(csHandleValid);
    FHandle = Value;
  }
}

// Puts stock objects in place of the canvas's own, which can then be deleted freely. What the DC
// held before the canvas used it is not restored. The flags are cleared so that RequiredState
// selects again.
void TCanvas::DeselectHandles() {
  if (FHandle && !(FState * TCanvasStates{csPenValid, csBrushValid, csFontValid}).Empty()) {
    win::SelectObject(FHandle, win::GetStockObject(win::BLACK_PEN));
    win::SelectObject(FHandle, win::GetStockObject(win::HOLLOW_BRUSH));
    win::SelectObject(FHandle, win::GetStockObject(win::SYSTEM_FONT));
    FState -= TCanvasStates{csPenValid, csBrushValid, csFontValid};
  }
}

// Does only the work still missing: with handle and font valid, a request for handle, font and
// brush runs CreateBrush alone. The handle comes first because the other steps select into it. A
// drawing method must name each state it relies on, or it may draw with a stock object.
void TCanvas::RequiredState(TCanvasStates ReqState) {
  const TCanvasStates needed = ReqState - FState;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    if (!FHandle) throw rtl::EInvalidOperation("Canvas does not allow drawing");
    FState.Include(csHandleValid);
  }
  if (needed.Contains(csFontValid)) CreateFont();
  if (needed.Contains(csPenValid)) CreatePen();
  if (needed.Contains(csBrushValid)) CreateBrush();
}

void TCanvas::CreateFont() {
  win::SelectObject(FHandle, FFont->Handle());
  win::SetTextColor(FHandle, ColorToRGB(FFont->Color()));
  FState.Include(csFontValid);
}

void TCanvas::CreatePen() {
  // Indexed by TPenMode, so the order must follow that enum; pmCopy, the fifth, gives R2_COPYPEN.
  static constexpr int kModes[] = {win::R2_BLACK,       win::R2_WHITE,       win::R2_NOP,        win::R2_NOT,
                                   win::R2_COPYPEN,     win::R2_NOTCOPYPEN,  win::R2_MERGEPENNOT, win::R2_MASKPENNOT,
                                   win::R2_MERGENOTPEN, win::R2_MASKNOTPEN,  win::R2_MERGEPEN,  win::R2_NOTMERGEPEN,
                                   win::R2_MASKPEN,     win::R2_NOTMASKPEN,  win::R2_XORPEN,    win::R2_NOTXORPEN};
  win::SelectObject(FHandle, FPen->Handle());
  win::SetROP2(FHandle, kModes[FPen->Mode()]);
  FState.Include(csPenValid);
}

void TCanvas::CreateBrush() {
  win::SelectObject(FHandle, FBrush->Handle());
  // The brush also decides what lies behind text and in the gaps of dashed lines. That is why text
  // and line methods ask for csBrushValid although they fill nothing.
  if (FBrush->Style() == bsSolid) {
    win::SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
    win::SetBkMode(FHandle, win::OPAQUE);
  } else {
    // Nothing uses the background colour in transparent mode; keep it
    // unlike the brush's so hatches always show.
    win::SetBkColor(FHandle, ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
    win::SetBkMode(FHandle, win::TRANSPARENT);
  }
  FState.Include(csBrushValid);
}

// Acts only while the font is selected, which also means FHandle is set. Nothing is rebuilt here,
// so several changes in a row cost one reselection at the next drawing call. PenChanged and
// BrushChanged work alike.
void TCanvas::FontChanged(rtl::TObject*) {
  if (FState.Contains(csFontValid)) {
    FState.Exclude(csFontValid);
    win::SelectObject(FHandle, win::GetStockObject(win::SYSTEM_FONT));
  }
}
void TCanvas::PenChanged(rtl::TObject*) {
  if (FState.Contains(csPenValid)) {
    FState.Exclude(csPenValid);
    win::SelectObject(FHandle, win::GetStockObject(win::BLACK_PEN));
  }
}
void TCanvas::BrushChanged(rtl::TObject*) {
  if (FState.Contains(csBrushValid)) {
    FState.Exclude(csBrushValid);
    win::SelectObject(FHandle, win::GetStockObject(win::HOLLOW_BRUSH));
  }
}

// The DC stays attached; only the selections are dropped, and the next drawing call makes them
// again.
void TCanvas::Refresh() { DeselectHandles(); }

// Stretches when the two rectangles differ in size, and FCopyMode is the raster operation. The
// font and brush are required for the colours they set, which GDI uses when converting from a
// monochrome source, and the brush for operations that mix in a pattern. Canvas must not be null.
void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  win::HDC src = Canvas->Handle();
  Canvas->RequiredState({csHandleValid, csBrushValid});
  win::StretchBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, src, Source.left,
                  Source.top, Source.right - Source.left, Source.bottom - Source.top, win::DWORD(FCopyMode));
  Changed();
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  // Nothing to draw means no notifications either. StretchDraw tests only for null and passes an
  // empty graphic on to its own Draw.
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic) return;
  Changing();
  RequiredState({csHandleValid});
  Graphic->Draw(this, R);
  Changed();
}

// Windows draws this rectangle by XOR, so a second call with the same R removes it.
void TCanvas::DrawFocusRect(const TRect& R) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  win::DrawFocusRect(FHandle, &R);
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  win::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::FillRect(const TRect& R) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  win::FillRect(FHandle, &R, FBrush->Handle());
  Changed();
}

void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  // A scan-line fill with the brush over the pixels of the colour
  // (fsSurface) or up to the border colour (fsBorder).
  const win::COLORREF key = ColorToRGB(Color);
  win::RECT clip;
  win::GetClipBox(FHandle, &clip);
  // Bounds are tested before the pixel is read. With an empty clip box it is false everywhere, so
  // the fill ends before the work array is sized.
  auto inside = [&](Integer x, Integer y) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return false;
    const win::COLORREF c = win::GetPixel(FHandle, x, y);
    return FillStyle == fsSurface ? c == key : c != key;
  };
  if (!inside(X, Y)) {
    Changed();
    return;
  }
  const int w = clip.right - clip.left, h = clip.bottom - clip.top;
  // One byte per pixel of the clip box, row by row. With left 10, top 20 and width 100, pixel (12,
  // 21) is at 1 * 100 + 2 = 102. Colour alone cannot show what is finished, since a painted pixel
  // may still pass the test, and the loop would not end.
  std::vector<uint8_t> done(size_t(w) * size_t(h), 0);
  std::vector<TPoint> stack{{X, Y}};
  win::HBRUSH brush = FBrush->Handle();
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    // A run pushes a seed for each open pixel next to it, so many seeds lie in one neighbouring
    // run. The first one popped fills that run and the others stop here.
    if (done[size_t(p.y - clip.top) * size_t(w) + size_t(p.x - clip.left)]) continue;
    Integer l = p.x, r = p.x;
    while (l - 1 >= clip.left && inside(l - 1, p.y)) --l;
    while (r + 1 < clip.right && inside(r + 1, p.y)) ++r;
    for (Integer x = l; x <= r; ++x) done[size_t(p.y - clip.top) * size_t(w) + size_t(x - clip.left)] = 1;
    for (int dy : {-1, 1}) {
      const Integer y = p.y + dy;
      if (y < clip.top || y >= clip.bottom) continue;
      for (Integer x = l; x <= r; ++x)
        if (!done[size_t(y - clip.top) * size_t(w) + size_t(x - clip.left)] && inside(x, y)) stack.push_back({x, y});
    }
    // FillRect leaves out the right and bottom edges, hence the + 1: a run from 3 to 5 on row 7
    // becomes {3, 7, 6, 8}.
    const TRect line{l, p.y, r + 1, p.y + 1};
    win::FillRect(FHandle, &line, brush);
  }
  Changed();
}

void TCanvas::FrameRect(const TRect& R) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  win::FrameRect(FHandle, &R, FBrush->Handle());
  Changed();
}

void TCanvas::LineTo(Integer X, Integer Y) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  win::LineTo(FHandle, X, Y);
  FPenPos = {X, Y};
  Changed();
}

void TCanvas::MoveTo(Integer X, Integer Y) {
  RequiredState({csHandleValid});
  win::MoveToEx(FHandle, X, Y, nullptr);
  FPenPos = {X, Y};
}

// Asks the DC instead of returning FPenPos, so moves made directly on the handle are seen too.
TPoint TCanvas::PenPos() {
  RequiredState({csHandleValid});
  TPoint p;
  win::GetCurrentPositionEx(FHandle, &p);
  return p;
}

void TCanvas::Polygon(const TPoint* Points, Integer Count) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  win::Polygon(FHandle, Points, Count);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, Integer Count) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  win::Polyline(FHandle, Points, Count);
  Changed();
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  win::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  Changing();
  RequiredState({csHandleValid, csBrushValid, csPenValid});
  win::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

// Measures with the canvas's font selected. The length is passed in bytes, so the text needs no
// terminator.
win::SIZE TCanvas::TextExtent(const std::string& Text) {
  RequiredState({csHandleValid, csFontValid});
  win::SIZE s;
  win::GetTextExtentPoint32(FHandle, Text.data(), Integer(Text.size()), &s);
  return s;
}

void TCanvas::TextOut(Integer X, Integer Y, const std::string& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  win::ExtTextOut(FHandle, X, Y, win::UINT(FTextFlags), nullptr, Text.data(), win::UINT(Text.size()), nullptr);
  // The pen goes to the text's end, held at the coordinates' limit.
  const int64_t end = int64_t(X) + TextWidth(Text);
  MoveTo(Integer(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX)), Y);
  Changed();
}

// Text outside R is clipped. A solid brush fills all of R with its colour through ETO_OPAQUE, and
// a clear one leaves what was there. Unlike TextOut, the pen position is not moved.
void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, const std::string& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  win::UINT options = win::ETO_CLIPPED | win::UINT(FTextFlags);
  if (FBrush->Style() != bsClear) options |= win::ETO_OPAQUE;
  win::ExtTextOut(FHandle, X, Y, options, &R, Text.data(), win::UINT(Text.size()), nullptr);
  Changed();
}

TRect TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  TRect r;
  win::GetClipBox(FHandle, &r);
  return r;
}

// Outside the clipping region GetPixel returns CLR_INVALID, which becomes -1 as a TColor.
TColor TCanvas::Pixels(Integer X, Integer Y) {
  RequiredState({csHandleValid});
  return TColor(win::GetPixel(FHandle, X, Y));
}

// A system colour is resolved before it is written, so Pixels reads back its RGB value and not the
// constant.
void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  win::SetPixel(FHandle, X, Y, ColorToRGB(Value));
  Changed();
}

// The count changes only while the lock is held, here after taking it and in Unlock before
// releasing it. The drawing methods do not lock by themselves; threads sharing a canvas must do so
// around their calls.
void TCanvas::Lock() {
  FLock.lock();
  ++FLockCount;
}

// Does not wait. Only a true result calls for a matching Unlock.
bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

}  // namespace gui
