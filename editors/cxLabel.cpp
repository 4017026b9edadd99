// The label editor: its properties, style, view data and view info with
// the cached content drawing and the text effects, the control, and the
// unit's start-up.
#include "editors/cxLabel.h"
#include "editors/foundation/cxEndSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "editors/cxEditUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxSetterUtils.h"
#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxGraphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"
#include "platform/win/gdi/Gdi.h"

namespace editors {

// Draws and sizes a text label that can be rotated, given depth copies, raised, lowered, outlined
// or filled with a bitmap, and ties the label's caption to its edit value. The properties hold the
// settings, and the view data copies them into the view info on Calculate and measures the text
// with the same font and angle rules as the drawing. The view info paints into a cached bitmap and
// copies that to the target until something marks it for redrawing. Several calls can run handlers
// that free the label or its view info, so object watches are checked before members are touched
// again.
RTL_IMPLEMENT_CLASS(editors::TcxCustomLabelProperties)
RTL_IMPLEMENT_CLASS(editors::TcxLabelProperties)
RTL_IMPLEMENT_CLASS(editors::TcxLabelEditStyle)
RTL_IMPLEMENT_CLASS(editors::TcxCustomLabelViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomLabelViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxCustomLabel)
RTL_IMPLEMENT_CLASS(editors::TcxLabel)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomLabelProperties, TcxLabelEditStyle, TcxCustomLabelViewData,
                             TcxCustomLabelViewInfo)
const rtl::TClassInfo* TcxCustomLabelProperties::ContainerClass() { return &TcxLabel::StaticClass(); }
CX_IMPLEMENT_EDIT_PROPERTIES(TcxLabelProperties, TcxLabelEditStyle, TcxCustomLabelViewData, TcxCustomLabelViewInfo)

namespace {

// Serves as "no real value": an in-place rectangle reaching this far is not laid out, and a cached
// origin of this value matches no real one.
constexpr rtl::Integer kMaxInt = 2147483647;
constexpr double kPi = 3.14159265358979323846;
// The view data's paint option and the view info's paint flag of an end
// ellipsis.
constexpr rtl::Integer kPaintEndEllipsis = 8;
const char* const kLabelDescription = "Label|Represents a Label";

// Folds an angle into 0..359. The remainder of a negative number is negative in C++, hence the
// added turn: -90 gives -90 + 360 = 270, and 450 gives 90.
rtl::Integer NormalAngle(rtl::Integer Angle) { return ((Angle % 360) + 360) % 360; }

// An inverted rectangle counts as empty, so the cache bitmap is never asked for a negative size.
rtl::Integer RectWidth(const TRect& R) { return std::max<rtl::Integer>(R.right - R.left, 0); }
rtl::Integer RectHeight(const TRect& R) { return std::max<rtl::Integer>(R.bottom - R.top, 0); }

// 1 for raised and lowered text under 12 points, 2 from 12 points, else 0.
rtl::Integer StyleOffsetOf(TcxLabelStyle Style, gui::TFont* Font) {
  // Only the two relief styles draw shifted copies of the text and so need room for them; outlined
  // text takes none here.
  if (Style != cxlsRaised && Style != cxlsLowered) return 0;
  return Font->Size() >= 12 ? 2 : 1;
}

// Turns a depth delta into a one-pixel step in the same direction, leaving 0 as 0 so that an axis
// without depth stays still.
rtl::Integer Sign(rtl::Integer V) { return V > 0 ? 1 : V < 0 ? -1 : 0; }

// The nearest integer, halves to the even one.
rtl::Integer RoundEven(double V) { return rtl::Integer(std::nearbyint(V)); }

// A style in direct access mode gives its own font, otherwise the resolved one is used. The sizing
// code relies on this choice.
gui::TFont* StyleFont(TcxCustomEditStyle* AStyle) {
  return AStyle->DirectAccessMode() ? AStyle->Font() : AStyle->ResolvedFont();
}

// Keeps the canvas font and gives it back on every exit.
// The canvas's font, given back unless the canvas went meanwhile (with the
// editor a handler freed).
class TSavedFont {
 public:
  explicit TSavedFont(TcxCanvas* ACanvas)
      : FCanvas(ACanvas), FAlive(ACanvas), FSaved(rtl::Create<gui::TFont>()) {
    // The font's content is copied, not its pointer, because PrepareRotatedFont changes the canvas
    // font afterwards.
    FSaved->Assign(ACanvas->Font());
  }
  ~TSavedFont() {
    // The watch is asked before the canvas is touched; the saved font belongs to this object and
    // is freed either way.
    if (FAlive.Alive()) FCanvas->Font()->Assign(FSaved);
    FSaved->Free();
  }
  // A copy would free FSaved a second time and restore the font twice.
  TSavedFont(const TSavedFont&) = delete;
  TSavedFont& operator=(const TSavedFont&) = delete;

 private:
  TcxCanvas* FCanvas;
  rtl::TObjectWatch FAlive;
  gui::TFont* FSaved;
};

}  // namespace

// The unnamed parameter only picks the overload by its type; its value is not read. The tables are
// static so that the returned pointer stays valid after the call. The two functions below work the
// same way.
const rtl::TTypeInfo* TypeInfoOf(TcxLabelEffect) {
  static constexpr const char* kNames[] = {"cxleNormal", "cxleFun", "cxleExtrude", "cxleCool"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxLabelEffect", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxLabelStyle) {
  static constexpr const char* kNames[] = {"cxlsNormal", "cxlsRaised", "cxlsLowered", "cxlsOutLine"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxLabelStyle", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxLabelOrientation) {
  static constexpr const char* kNames[] = {"cxoLeft",       "cxoRight",      "cxoTop",      "cxoBottom",
                                           "cxoLeftTop",    "cxoLeftBottom", "cxoRightTop", "cxoRightBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxLabelOrientation", kNames);
  return &kInfo;
}

// ----------------------------------------------------------------- routines

rtl::Cardinal MakeTextFlags(rtl::Cardinal Flags, gui::TAlignment Horz, TcxEditVertAlignment Vert, bool EndEllipsis,
                            bool WordBreak, rtl::Integer TabCount, bool AsDrawTextFlags, bool ShowPrefix) {
  // Both branches add to the flags passed in and clear none of them. The alignment enums index the
  // small tables directly, so the entries must stay in the enums' order: left, right, centre, and
  // top, bottom, centre.
  if (AsDrawTextFlags) {
    static constexpr rtl::Cardinal kHorz[] = {win::DT_LEFT, win::DT_RIGHT, win::DT_CENTER};
    static constexpr rtl::Cardinal kVert[] = {win::DT_TOP, win::DT_BOTTOM, win::DT_VCENTER};
    Flags |= kHorz[Horz] | kVert[Vert];
    if (EndEllipsis) Flags |= win::DT_END_ELLIPSIS;
    if (WordBreak) Flags |= win::DT_WORDBREAK;
    if (TabCount > 0) Flags |= win::DT_EXPANDTABS | win::DT_TABSTOP;
    // The two flag sets say this in opposite ways: DrawText handles prefixes unless told not to,
    // while the suite's flags need dtfShowPrefix to ask for it.
    if (!ShowPrefix) Flags |= win::DT_NOPREFIX;
    return Flags;
  }
  static constexpr rtl::Cardinal kHorz[] = {dtfAlignLeft, dtfAlignRight, dtfAlignHCenter};
  static constexpr rtl::Cardinal kVert[] = {dtfAlignTop, dtfAlignBottom, dtfAlignVCenter};
  Flags |= kHorz[Horz] | kVert[Vert];
  if (EndEllipsis) Flags |= dtfEndEllipsis;
  if (WordBreak) Flags |= dtfWordBreak;
  if (TabCount > 0) Flags |= dtfExpandTabs;
  if (ShowPrefix) Flags |= dtfShowPrefix;
  return Flags;
}

// Selects the font and turns it by the angle. The result tells whether the face is TrueType; on
// false the callers take the angle as 0 and draw level text. The canvas keeps the changed font, so
// a caller that needs the old one must save it first.
bool PrepareRotatedFont(TcxCanvas* ACanvas, gui::TFont* AFont, rtl::Integer AAngle) {
  // A view never calculated (a label painted before it had a window) has
  // no font yet: the canvas keeps its own.
  if (AFont) ACanvas->SetFont(AFont);
  win::TEXTMETRICA metrics{};
  // The metrics describe the font selected in the DC, so the font has to be set before they are
  // read.
  win::GetTextMetrics(ACanvas->Handle(), &metrics);
  if (!(metrics.tmPitchAndFamily & win::TMPF_TRUETYPE)) return false;
  const rtl::Integer angle = NormalAngle(AAngle);
  if (angle == 0) return true;
  win::LOGFONTA logFont{};
  GetCanvasLogFont(ACanvas, logFont);
  // GDI counts escapement in tenths of a degree, anticlockwise: 45 degrees becomes 450.
  logFont.lfEscapement = win::LONG(angle * 10);
  SetCanvasFontIndirect(ACanvas, logFont);
  return true;
}

// --------------------------------------------------------------- properties

void TcxCustomLabelProperties::Destruct() {
  rtl::FreeAndNil(FGlyph);
  inherited::Destruct();
}

// The angle is kept as given, even outside 0..359, and folded by NormalAngle where it is used.
// Here and in the setters below, Changed runs only when StoreChanged reports a new value.
void TcxCustomLabelProperties::SetAngle(rtl::Integer Value) {
  if (StoreChanged(FAngle, Value)) Changed();
}
void TcxCustomLabelProperties::SetDepth(rtl::Word Value) {
  if (StoreChanged(FDepth, Value)) Changed();
}
void TcxCustomLabelProperties::SetLabelEffect(TcxLabelEffect Value) {
  if (StoreChanged(FLabelEffect, Value)) Changed();
}
void TcxCustomLabelProperties::SetLabelStyle(TcxLabelStyle Value) {
  if (StoreChanged(FLabelStyle, Value)) Changed();
}
void TcxCustomLabelProperties::SetOrientation(TcxLabelOrientation Value) {
  if (StoreChanged(FOrientation, Value)) Changed();
}
void TcxCustomLabelProperties::SetPenWidth(rtl::Integer Value) {
  if (StoreChanged(FPenWidth, Value)) Changed();
}
void TcxCustomLabelProperties::SetShadowedColor(TColor Value) {
  if (StoreChanged(FShadowedColor, Value)) Changed();
}
void TcxCustomLabelProperties::SetShowAccelChar(bool Value) {
  if (StoreChanged(FShowAccelChar, Value)) Changed();
}
void TcxCustomLabelProperties::SetShowEndEllipsis(bool Value) {
  if (StoreChanged(FShowEndEllipsis, Value)) Changed();
}
void TcxCustomLabelProperties::SetWordWrap(bool Value) {
  if (StoreChanged(FWordWrap, Value)) Changed();
}

// Creates the bitmap on first use, so merely reading the glyph leaves an empty one behind. Code
// that only wants to look takes FGlyph or GlyphIfAny instead.
gui::TBitmap* TcxCustomLabelProperties::Glyph() {
  if (!FGlyph) {
    FGlyph = rtl::Create<gui::TBitmap>();
    // Edits made to the bitmap itself, not just its replacement through SetGlyph, are heard this
    // way.
    FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TcxCustomLabelProperties::GlyphChanged));
  }
  return FGlyph;
}

// The glyph tells of its change as it takes the picture; whoever hears it
// may free these properties.
void TcxCustomLabelProperties::SetGlyph(gui::TBitmap* Value) {
  const rtl::TObjectWatch self(this);
  // A null value drops the bitmap altogether; another one is copied, and the caller keeps its own.
  if (!Value)
    rtl::FreeAndNil(FGlyph);
  else
    Glyph()->Assign(Value);
  if (self.Alive()) Changed();
}

void TcxCustomLabelProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomLabelProperties*>(Source);
  // A source of another kind is left to the base class, which knows no label settings.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  // Runs on every exit, an exception included, so the update lock taken just above cannot stay on.
  // The setters' change calls fall between the two.
  rtl::TFinally done([&] { EndUpdate(true); });
  inherited::Assign(Source);
  SetLabelEffect(source->LabelEffect());
  SetLabelStyle(source->LabelStyle());
  SetOrientation(source->Orientation());
  SetDepth(source->Depth());
  SetShadowedColor(source->ShadowedColor());
  SetAngle(source->Angle());
  SetPenWidth(source->PenWidth());
  // Reads the source's field rather than Glyph(), which would create an empty bitmap in the
  // source. A source without a glyph passes null and so removes this one's.
  SetGlyph(source->FGlyph);
  SetShowAccelChar(source->ShowAccelChar());
  SetWordWrap(source->WordWrap());
}

// Gives how far the depth reaches on each axis, without a sign; DrawLabel turns it round for the
// right and bottom orientations. With Depth 3, cxoTop gives {0, 3} and a corner gives {3, 3}. The
// normal effect has no depth, whatever Depth holds.
TPoint TcxCustomLabelProperties::GetDepthDeltas() const {
  if (FLabelEffect == cxleNormal) return {0, 0};
  switch (FOrientation) {
    case cxoLeft:
    case cxoRight: return {FDepth, 0};
    case cxoTop:
    case cxoBottom: return {0, FDepth};
    default: return {FDepth, FDepth};
  }
}

void TcxCustomLabelProperties::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                                   bool) {
  ADisplayValue = rtl::Variant(rtl::VarToStr(AEditValue));
}

void TcxCustomLabelProperties::GetDisplayTextW(const rtl::Variant& AEditValue, bool, std::string& AText, bool) {
  rtl::Variant display;
  // Goes through PrepareDisplayValue instead of converting by itself, so both ways of asking give
  // the same text.
  PrepareDisplayValue(AEditValue, display, false);
  AText = rtl::VarToStr(display);
}

// -------------------------------------------------------------------- style

TcxContainerBorderStyle TcxLabelEditStyle::DefaultBorderStyle() {
  // Only the base style defaults to no border; the others take the inherited default.
  return IsBaseStyle() ? cbsNone : inherited::DefaultBorderStyle();
}

// ---------------------------------------------------------------- view data

// The suite's text flags pass through the DrawText flags they stand for
// before the table into text-output flags, which reads DrawText flags:
// read directly, the vertical centre would mean a single line and word
// breaking a measuring request.
TcxTextOutFlags TcxCustomLabelViewData::GetDrawTextFlags() {
  const rtl::Integer angle = NormalAngle(LabelProperties()->Angle());
  // Wrapping is asked for only when the text is level, as rotated text goes out as a single run.
  // The ellipsis comes from the paint options, not from the properties.
  const auto flags =
      TcxDrawTextFlags(MakeTextFlags(0, HorzAlignment, VertAlignment, (PaintOptions & kPaintEndEllipsis) != 0,
                                     LabelProperties()->WordWrap() && angle == 0, 0, false, false));
  return DrawTextFlagsToTextOutFlags(ConvertTextFlags(flags));
}

void TcxCustomLabelViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                       rtl::Integer Button, gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo,
                                       bool AIsMouseEvent) {
  // The inherited calculation comes first: the client area, border style and theme flag it leaves
  // in the view info are read or corrected below.
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  // Bounds this large have no real right or bottom edge to lay out against, so the label's own
  // fields keep what they had.
  if (IsInplace && (ABounds.right >= kMaxInt || ABounds.bottom >= kMaxInt)) return;
  auto* vi = static_cast<TcxCustomLabelViewInfo*>(AViewInfo);
  vi->Selected = false;
  vi->ListOpen = false;
  vi->InnerEditVisible = false;
  vi->DrawTextFlags = GetDrawTextFlags();
  if (vi->UseTheme && NativeThemeUsable(true, tcButton) && vi->EditBorderStyle == ebsNone) vi->UseTheme = false;
  // A standalone label takes transparency from its control; in place, the value already in the
  // view info stands.
  if (!IsInplace) vi->Transparent = Edit && Edit->Transparent();
  TcxCustomLabelProperties* props = LabelProperties();
  vi->LabelEffect = props->LabelEffect();
  vi->LabelStyle = props->LabelStyle();
  vi->Orientation = props->Orientation();
  vi->Depth = props->Depth();
  vi->ShadowedColor = props->ShadowedColor();
  vi->ShowAccelChar = props->ShowAccelChar();
  vi->Angle = props->Angle();
  vi->PenWidth = props->PenWidth();
  vi->WordWrap = props->WordWrap();
  // The alignment is copied into an object the view info owns, while the glyph below is only
  // pointed at and still belongs to the properties. The view info must therefore never free the
  // glyph.
  vi->Alignment->Assign(props->Alignment());
  vi->Glyph = props->GlyphIfAny();
  vi->DepthDelta = props->GetDepthDeltas();
  vi->TextRect = vi->ClientArea;
  vi->ContentRect = vi->ClientArea;
  vi->ContentMargins = ContentParams.Offsets;
  // The cached bitmap was drawn with the earlier settings, so none of it may be reused after a
  // calculation.
  vi->SetNeedsRedraw();
}

void TcxCustomLabelViewData::EditValueToDisplayText(const rtl::Variant& AEditValue, std::string& AText) {
  AText = rtl::VarToStr(AEditValue);
}

void TcxCustomLabelViewData::PrepareDrawValue(TcxCanvas*, const rtl::Variant& AEditValue,
                                              TcxCustomEditViewInfo* AViewInfo) {
  std::string text;
  PrepareDisplayText(AEditValue, text);
  // A host may give a calculated view info one value after another: the
  // cached drawing holds the text it was drawn with.
  auto* info = static_cast<TcxCustomLabelViewInfo*>(AViewInfo);
  // The comparison must come before the text is stored. An unchanged text keeps the cache usable.
  if (info->Text != text) info->SetNeedsRedraw();
  info->Text = text;
}

void TcxCustomLabelViewData::GetEditContentSizeCore(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                                                    const TcxEditSizeProperties&, win::SIZE& ASize) {
  // Measures the text as DrawLabel will draw it, then adds the room the depth, relief, border and
  // in-place margins take. The font is set on the caller's canvas, which gets its own back at the
  // end.
  TcxCustomLabelProperties* props = LabelProperties();
  TSavedFont saved(ACanvas);
  std::string text;
  PrepareDisplayText(AEditValue, text);
  // An empty text is measured as one space, so the label keeps the height of a line.
  if (text.empty()) text.assign(1, ' ');
  const bool trueType = PrepareRotatedFont(ACanvas, StyleFont(Style()), props->Angle());
  // A face that cannot be turned is measured level, just as it is drawn.
  const rtl::Integer angle = NormalAngle(trueType ? props->Angle() : 0);
  const rtl::Integer styleOffset = StyleOffsetOf(props->LabelStyle(), ACanvas->Font());
  const TPoint delta = props->GetDepthDeltas();
  const TRect& margins = ContentParams.Offsets;
  const bool border = !IsInplace && GetEditBorderStyle() != ebsNone;
  rtl::Integer width = SizeWidth;
  bool wordBreak = props->WordWrap() && angle == 0;
  // A negative width means that none was given; an in-place label then stays on one line, having
  // nothing to wrap against.
  if (width < 0) {
    if (IsInplace) wordBreak = false;
  } else {
    // Takes off beforehand what is added back at the end, so wrapped text fits the given width.
    // With width 100, a depth of 4, a style offset of 1 and a border, the text gets 100 - 5 - 2 =
    // 93, and 93 + 5 + 2 is 100 again.
    width -= delta.x + styleOffset;
    if (border) width -= 2;
    if (IsInplace) width -= margins.left;
  }
  win::UINT flags = win::DT_CALCRECT | win::DT_LEFT | win::DT_TOP;
  if (wordBreak) flags |= win::DT_WORDBREAK;
  if (!(props->ShowAccelChar() && angle == 0)) flags |= win::DT_NOPREFIX;
  // Prefixes are not interpreted for rotated text, so an accelerator mark left in the string would
  // be measured as a character.
  if (angle != 0 && props->ShowAccelChar()) text = RemoveAccelChars(text);
  win::RECT r{0, 0, std::max<rtl::Integer>(width, 0), 0};
  win::DrawText(ACanvas->Handle(), text.c_str(), int(text.size()), &r, flags);
  rtl::Integer w = r.right - r.left, h = r.bottom - r.top;
  if (angle != 0) {
    const double a = angle * kPi / 180;
    // The upright box around the turned text, rounded to the nearest pixel. Text of 100 by 20 at
    // 30 degrees needs 86.6 + 10 = 96.6, so 97 across, and 50 + 17.3 = 67.3, so 67 down. The
    // absolute values make it hold in all four quadrants.
    const auto rw = rtl::Integer(std::trunc(std::fabs(std::cos(a) * w) + std::fabs(std::sin(a) * h) + 0.5));
    const auto rh = rtl::Integer(std::trunc(std::fabs(std::sin(a) * w) + std::fabs(std::cos(a) * h) + 0.5));
    w = rw;
    h = rh;
  }
  // The border adds to the width only. In place, only the left and top margins are counted.
  ASize.cx = w + delta.x + styleOffset + (border ? 2 : 0) + (IsInplace ? margins.left : 0);
  ASize.cy = h + delta.y + styleOffset + (IsInplace ? margins.top : 0);
}

// ---------------------------------------------------------------- view info

void TcxCustomLabelViewInfo::Construct() {
  inherited::Construct();
  Alignment = rtl::Create<TcxEditAlignment>();
  FCache = rtl::Create<gui::TBitmap>();
  // No real origin equals this one, so the first painting fills the cache.
  FCachedOrigin = TPoint{kMaxInt, kMaxInt};
}

void TcxCustomLabelViewInfo::Destruct() {
  rtl::FreeAndNil(FCache);
  rtl::FreeAndNil(Alignment);
  inherited::Destruct();
}

void TcxCustomLabelViewInfo::SetBackgroundColor(TColor Value) {
  inherited::SetBackgroundColor(Value);
  // The background is part of the cached bitmap, so a new colour makes it stale.
  FNeedsRedraw = true;
}

void TcxCustomLabelViewInfo::MoveBy(rtl::Integer DX, rtl::Integer DY) {
  inherited::MoveBy(DX, DY);  // ContentRect moves with it
  // A transparent drawing holds what lay beneath its old place. An opaque one does not depend on
  // its surroundings, so no redraw is asked for here.
  if (Transparent) FNeedsRedraw = true;
}

// The frame and buttons, the content area left to the content drawing.
// The custom draw, and the parent painted under a transparent label, may
// free the view info (with its editor): the painting ends there.
void TcxCustomLabelViewInfo::Paint(TcxCanvas* ACanvas) {
  const rtl::TObjectWatch alive(this);
  DrawEditFrame(ACanvas, this, false, 0);
  if (alive.Alive()) DrawContent(ACanvas);
}

bool TcxCustomLabelViewInfo::IsPaintingCopy() const {
  // A view info without a control is never painting a copy.
  return Edit && Edit->ControlState().Contains(gui::csPaintCopy);
}

void TcxCustomLabelViewInfo::DrawContent(TcxCanvas* ACanvas) {
  // The font is restored even when the drawing ends early or throws.
  TSavedFont saved(ACanvas);
  const rtl::TObjectWatch alive(this);
  // While the label is drawn into the cache, DrawLabelBackground still needs the real surface to
  // copy what lies under a transparent cell. The pointer is valid only during this call, so it is
  // cleared again, unless the view info has gone.
  FPaintTarget = ACanvas;
  rtl::TFinally forget([&] {
    if (alive.Alive()) FPaintTarget = nullptr;
  });
  const TRect r = ContentRect;
  const TPoint topLeft{r.left, r.top};
  // A transparent label painted as a copy goes straight onto the target, whose content serves as
  // its background; a bitmap copied over it would cover that content.
  if (!IsInplace && Transparent && IsPaintingCopy()) {
    DrawLabel(ACanvas, r, topLeft);
    return;
  }
  // A transparent label is redrawn every time, since what lies under it may have changed without
  // notice.
  if (Origin.x != FCachedOrigin.x || Origin.y != FCachedOrigin.y || FNeedsRedraw || Transparent) {
    FCachedOrigin = Origin;
    const rtl::Integer w = RectWidth(r), h = RectHeight(r);
    FCache->SetSize(w, h);
    auto* canvas = rtl::Create<TcxCanvas>(FCache->Canvas());
    rtl::TFinally freeCanvas([&] { canvas->Free(); });
    // Within the bitmap the label starts at 0, 0; topLeft tells the background code where it sits
    // on the real surface.
    DrawLabel(canvas, TRect{0, 0, w, h}, topLeft);
    // Once the view info is gone the cache is gone with it, so neither the flag nor the copy below
    // may be reached. The flag is cleared only after the drawing, so one that throws is repeated
    // next time.
    if (!alive.Alive()) return;
    FNeedsRedraw = false;
  }
  win::BitBlt(ACanvas->Handle(), r.left, r.top, FCache->Width(), FCache->Height(), FCache->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
}

std::string TcxCustomLabelViewInfo::TextWithoutAccel() const {
  return ShowAccelChar ? RemoveAccelChars(Text) : Text;
}

// True when a custom draw handler painted instead.
// True as well when a handler there freed the view info: nothing more is
// drawn.
bool TcxCustomLabelViewInfo::DrawLabelBackground(TcxCanvas* C, const TRect& R, const TPoint& Origin) {
  const rtl::TObjectWatch alive(this);
  // Custom drawing is offered to in-place labels only, and before anything is painted. The watch
  // is asked even when the handler reports that it drew nothing.
  if (IsInplace && (DoCustomDrawAt(C, Origin) || !alive.Alive())) return true;
  // A focused in-place label is filled even when transparent.
  if (!Transparent || (IsInplace && Focused)) {
    FillRectWithColor(C, R, FillColor);
  } else if (IsInplace) {
    // What the target of the paint already holds under the cell.
    TcxCanvas* target = FPaintTarget ? FPaintTarget : C;
    // Source and destination have the same size: R lies in the bitmap, the other rectangle at the
    // cell's place on the target.
    C->CopyArea(R, target->Canvas(), TRect{Origin.x, Origin.y, Origin.x + RectWidth(R), Origin.y + RectHeight(R)});
  } else if (!IsPaintingCopy() && Edit) {
    const TRect parentRect{Origin.x, Origin.y, Origin.x + RectWidth(R), Origin.y + RectHeight(R)};
    const win::HDC dc = C->Handle();
    win::POINT old{0, 0};
    // Shifts the coordinates so that the parent can paint in its own: for a label at 50, 30 and R
    // at 0, 0, what the parent draws at 50, 30 lands in the bitmap's corner. The old origin must
    // come back before the text is drawn.
    win::OffsetWindowOrgEx(dc, Origin.x - R.left, Origin.y - R.top, &old);
    rtl::TFinally back([&] { win::SetWindowOrgEx(dc, old.x, old.y, nullptr); });
    PaintParentInto(Edit, C, parentRect, true);
    return !alive.Alive();
  }
  return false;
}

void TcxCustomLabelViewInfo::DrawLabel(TcxCanvas* C, TRect R, const TPoint& Origin) {
  if (DrawLabelBackground(C, R, Origin)) return;
  if (IsInplace)
    R = TRect{R.left + ContentMargins.left, R.top + ContentMargins.top, R.right - ContentMargins.right,
              R.bottom - ContentMargins.bottom};
  // Must precede StyleOffsetOf and the measuring below, both of which depend on the font now in
  // the canvas.
  const bool trueType = PrepareRotatedFont(C, Font, Angle);
  const rtl::Integer a = NormalAngle(trueType ? Angle : 0);
  // One pixel at each side is kept free for the frame, matching the 2 that the sizing adds.
  if (!IsInplace && EditBorderStyle != ebsNone) {
    ++R.left;
    --R.right;
  }
  const rtl::Integer styleOffset = StyleOffsetOf(LabelStyle, C->Font());
  // Where the text starts and which way the depth copies step.
  TPoint p{0, 0}, step{0, 0};
  if (a != 0) {
    // Rotated text is always centred.
    const TRect r1{R.left, R.top, R.right - DepthDelta.x, R.bottom - DepthDelta.y};
    const std::string text = TextWithoutAccel();
    win::RECT calc{0, 0, 0, 0};
    win::DrawText(C->Handle(), text.c_str(), int(text.size()), &calc, win::DT_CALCRECT | win::DT_NOPREFIX);
    const double w = calc.right - calc.left, h = calc.bottom - calc.top, rad = a * kPi / 180;
    // Steps back from the centre by half the turned text to reach the corner where output starts.
    // For text of 40 by 10 at 90 degrees around 50, 50, it is x = 50 - 5 = 45 and y = 50 + 20 =
    // 70: the text starts low and runs upwards.
    p.x = RoundEven((r1.left + r1.right) / 2.0 - (w / 2) * std::cos(rad) - (h / 2) * std::sin(rad));
    p.y = RoundEven((r1.top + r1.bottom) / 2.0 + (w / 2) * std::sin(rad) - (h / 2) * std::cos(rad));
  }
  const bool withDepth = LabelEffect != cxleNormal && Depth > 0;
  if (withDepth) {
    step = DepthDelta;
    // For these orientations the copies start at the far side and step back. With Depth 4,
    // cxoRight, cxleExtrude and a style offset of 1, they are drawn at 5, 4, 3 and 2, leaving p.x
    // at 1. The offset is taken off after the loop, so the main text starts from 0.
    if (Orientation == cxoRight || Orientation == cxoRightTop || Orientation == cxoRightBottom) {
      p.x += styleOffset + DepthDelta.x;
      step.x = -step.x;
    }
    if (Orientation == cxoBottom || Orientation == cxoLeftBottom || Orientation == cxoRightBottom) {
      p.y += styleOffset + DepthDelta.y;
      step.y = -step.y;
    }
    // These two effects fill the depth pixel by pixel. cxleCool keeps the full step and so draws a
    // single detached copy.
    if (LabelEffect == cxleFun || LabelEffect == cxleExtrude) step = TPoint{Sign(step.x), Sign(step.y)};
  }
  // With a solid brush each copy could paint a box over the ones drawn before it.
  C->Brush()->SetStyle(gui::bsClear);
  rtl::TFinally solid([&] { C->Brush()->SetStyle(gui::bsSolid); });
  if (withDepth) {
    // A nonzero step divides the depth into the number of copies: Depth 4 gives 4 copies at one
    // pixel each, or 1 at the full step. With an effect and a positive depth at least one axis
    // moves, so the divisor is never 0.
    const rtl::Integer count = step.x != 0 ? Depth / std::abs(step.x) : Depth / std::abs(step.y);
    if (LabelEffect == cxleExtrude || LabelEffect == cxleCool) C->Font()->SetColor(ShadowedColor);
    // The ramp runs between real colours: the shadow colour defaults to a
    // system colour.
    const win::COLORREF back = gui::ColorToRGB(FillColor), shadow = gui::ColorToRGB(ShadowedColor);
    for (rtl::Integer i = 1; i <= count; ++i) {
      if (LabelEffect == cxleFun) {
        // Mixes one colour channel at the given shift. From background 200 to shadow 100 over 4
        // copies, the values are 175, 150, 125 and 100, so the copy next to the main text has the
        // full shadow colour.
        const auto blend = [&](int shift) {
          const int b = int((back >> shift) & 0xFF), s = int((shadow >> shift) & 0xFF);
          return win::COLORREF(rtl::Integer(std::trunc(double(i) * (s - b) / count + b)) & 0xFF) << shift;
        };
        C->Font()->SetColor(TColor(blend(0) | blend(8) | blend(16)));
      }
      DrawTextOnce(C, R, p, a);
      p.x += step.x;
      p.y += step.y;
    }
  }
  // Undoes the style offset added above for the axes that step backwards; p is now the base for
  // the relief and the main text.
  if (step.x < 0) p.x -= styleOffset;
  if (step.y < 0) p.y -= styleOffset;
  C->Font()->SetColor(TextColor);
  const bool large = styleOffset == 2;
  switch (LabelStyle) {
    // The highlight goes to the upper left and, for large fonts, a shadow to the lower right. The
    // text comes last, between them, so that it covers both.
    case cxlsRaised:
      C->Font()->SetColor(gui::clBtnHighlight);
      DrawTextOnce(C, R, p, a);
      if (large) {
        C->Font()->SetColor(gui::clBtnShadow);
        DrawTextOnce(C, R, TPoint{p.x + 2, p.y + 2}, a);
      }
      C->Font()->SetColor(TextColor);
      DrawMainText(C, R, TPoint{p.x + 1, p.y + 1}, a, trueType, false);
      break;
    // The reverse of the raised look: the highlight lies at the lower right, and the shadow at the
    // upper left appears only for large fonts.
    case cxlsLowered:
      if (large) {
        C->Font()->SetColor(gui::clBtnShadow);
        DrawTextOnce(C, R, p, a);
      }
      C->Font()->SetColor(gui::clBtnHighlight);
      DrawTextOnce(C, R, TPoint{p.x + 2, p.y + 2}, a);
      C->Font()->SetColor(TextColor);
      DrawMainText(C, R, TPoint{p.x + 1, p.y + 1}, a, trueType, false);
      break;
    case cxlsOutLine:
      DrawMainText(C, R, p, a, trueType, trueType);
      if (trueType) {
        // Between BeginPath and EndPath the text output paints nothing but records the letters'
        // outlines, which the pen then strokes. A glyph fill drawn before stays visible inside
        // them.
        win::BeginPath(C->Handle());
        DrawTextOnce(C, R, p, a);
        win::EndPath(C->Handle());
        C->Pen()->SetColor(TextColor);
        C->Pen()->SetWidth(PenWidth);
        // The canvas keeps its pen, so the width has to go back for whatever is drawn next.
        rtl::TFinally thin([&] { C->Pen()->SetWidth(1); });
        win::StrokePath(C->Handle());
      } else {
        DrawTextOnce(C, R, p, a);
      }
      break;
    default:
      DrawMainText(C, R, p, a, trueType, false);
      break;
  }
}

void TcxCustomLabelViewInfo::DrawTextOnce(TcxCanvas* C, const TRect& R, const TPoint& P, rtl::Integer A) {
  // P has two meanings: for rotated text it is the absolute start point, for level text a shift of
  // the rectangle. ExtTextOut interprets no prefixes, hence the text without accelerator marks.
  if (A != 0) {
    const std::string text = TextWithoutAccel();
    const win::HDC dc = C->Handle();
    // This output bypasses the canvas's text routine, so the background mode and the font colour
    // have to be put into the DC here.
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, gui::ColorToRGB(C->Font()->Color()));
    win::ExtTextOut(dc, P.x, P.y, 0, nullptr, text.c_str(), win::UINT(text.size()), nullptr);
    return;
  }
  // Narrowed by the depth and then shifted, the rectangle stays within R at either end: with R
  // from 0 to 100 and a depth of 4, it runs 0 to 96 at P.x 0 and 4 to 100 at P.x 4.
  const TRect r{R.left + P.x, R.top + P.y, R.right - DepthDelta.x + P.x, R.bottom - DepthDelta.y + P.y};
  const auto flags = TcxDrawTextFlags(MakeTextFlags(0, Alignment->Horz(), Alignment->Vert(),
                                                    IsInplace && (PaintFlags & kPaintEndEllipsis) != 0, WordWrap, 0,
                                                    false, ShowAccelChar));
  C->DrawTextInRect(Text, r, flags, true);
}

// A usable glyph tiles the letters through their path as the clip; without
// one, or without a TrueType face, the text is drawn plainly unless only
// the glyph was wanted.
void TcxCustomLabelViewInfo::DrawMainText(TcxCanvas* C, const TRect& R, const TPoint& P, rtl::Integer A,
                                          bool TrueType, bool GlyphOnly) {
  if (Glyph && !Glyph->Empty() && Glyph->Width() > 0 && Glyph->Height() > 0 && TrueType) {
    const win::HDC dc = C->Handle();
    win::BeginPath(dc);
    DrawTextOnce(C, R, P, A);
    win::EndPath(dc);
    // The letters' path becomes the clip region, so the tiles filled over the whole of R show only
    // inside the letters.
    win::SelectClipPath(dc, win::RGN_COPY);
    // Left in place, the clip would confine all later drawing on this DC to the letters.
    rtl::TFinally unclip([&] { win::SelectClipRgn(dc, nullptr); });
    C->FillArea(R, Glyph);
    return;
  }
  if (!GlyphOnly) DrawTextOnce(C, R, P, A);
}

// -------------------------------------------------------------------- label

void TcxCustomLabel::Initialize() {
  inherited::Initialize();
  // Without this style a mouse press on the label does not capture the mouse.
  SetControlStyle(ControlStyle() - gui::TControlStyle{gui::csCaptureMouse});
  SetWidth(121);
  SetHeight(21);
}

void TcxCustomLabel::Destruct() {
  TcxEndSteps end;
  // The link to the focus control is dropped ahead of the inherited part, while this component can
  // still end its notification.
  end([this] { SetFocusControl(nullptr); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

TcxCustomEditViewData* TcxCustomLabel::CreateViewData() {
  TcxCustomEditViewData* data = inherited::CreateViewData();
  // Passes the width the label has to keep to the view data, where GetEditContentSizeCore wraps
  // the text in it. View data of another class has no such field and is returned as it is.
  if (auto* labelData = dynamic_cast<TcxCustomLabelViewData*>(data)) {
    TcxEditSizeProperties size;
    GetEditSizeProperties(size);
    labelData->SizeWidth = size.Width;
  }
  return data;
}

void TcxCustomLabel::SetFocusControl(gui::TWinControl* Value) {
  // A label cannot be its own focus control; such a request is ignored and the earlier control
  // stays.
  if (Value != this) ReplaceFreeNotified(this, FFocusControl, Value);
}

void TcxCustomLabel::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // Clears the pointer when the focus control is removed, so that CMDialogChar never reaches a
  // freed control.
  if (Operation == rtl::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// Writes the event properties after the ordinary ones. The property table marks them as not
// stored, which keeps them from being written twice; any that do count as stored are passed over
// here. OnClick also needs IsOnClickStored to agree.
void TcxCustomLabel::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* writer = dynamic_cast<rtl::TWriter*>(Filer);
  // Only writing needs this extra step; a reader or another filer gets just the inherited part.
  if (!writer) return;
  for (const rtl::TPropInfo* prop : rtl::GetPropList(this, rtl::TTypeKinds{rtl::tkMethod}))
    if (!rtl::IsStoredProp(this, prop) && (std::string_view(prop->Name) != "OnClick" || IsOnClickStored()))
      writer->WriteProperty(this, prop);
}

// Only a label used in place can take the focus; a standalone one hands it to its focus control.
bool TcxCustomLabel::CanFocus() { return IsInPlaceMode() && inherited::CanFocus(); }

bool TcxCustomLabel::CanFocusOnClick() { return inherited::CanFocusOnClick() && IsInPlaceMode(); }

// The change events the value fires, and the caption's, may free the label.
void TcxCustomLabel::InternalSetEditValue(const rtl::Variant& AValue) {
  const rtl::TObjectWatch self(this);
  inherited::InternalSetEditValue(AValue);
  if (!self.Alive()) return;
  // The flag is set while TextChanged passes the caption on as the value. Setting the caption
  // again then would send the change round in a circle.
  if (!FSynchronizing) {
    SetCaption(rtl::VarToStr(AValue));
    if (!self.Alive()) return;
  }
  // The shown text is taken from the caption, not from AValue, so the painting follows what the
  // caption really holds.
  SetDisplayValue(rtl::Variant(Caption()));
}

void TcxCustomLabel::SetDisplayValue(const rtl::Variant& AValue) {
  ViewInfo()->Text = rtl::VarToStr(AValue);
  // The text is put into the view info directly, without PrepareDrawValue and its comparison, so
  // the cache has to be marked here.
  ViewInfo()->SetNeedsRedraw();
  RefreshAtCursor(false);
}

// The caption sets the edit value, which does not set the caption again.
void TcxCustomLabel::TextChanged() {
  const rtl::TObjectWatch self(this);
  inherited::TextChanged();
  if (!self.Alive()) return;
  // Set only after the inherited call, so a value assigned by a handler there still reaches the
  // caption. The reset runs on every exit, but not on a freed label.
  FSynchronizing = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FSynchronizing = false;
  });
  ChangeEditValue(rtl::Variant(Caption()));
}

void TcxCustomLabel::Dispatch(win::TMessage& Message) {
  if (Message.Msg == win::CM_DIALOGCHAR) {
    // The message ends here and does not reach the inherited dispatch, even when the accelerator
    // does not match.
    CMDialogChar(Message);
    return;
  }
  inherited::Dispatch(Message);
}

void TcxCustomLabel::CMDialogChar(win::TMessage& Message) {
  // The null check must come first, as the last test calls into the control. With ShowAccelChar
  // off the caption has no accelerator, and a control that cannot take the focus leaves the key
  // unclaimed.
  if (FFocusControl && Enabled() && ActiveProperties()->ShowAccelChar() &&
      gui::IsAccel(rtl::Word(Message.WParam), Caption()) && FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    // A nonzero result tells the sender that the key was used, so no other control acts on it.
    Message.Result = 1;
  }
}

// ----------------------------------------------------------------- start-up

namespace {

using LP = TcxLabelProperties;
using L = TcxLabel;

// A value equal to the default given here is not written to the form, so each default must match
// the value a new object starts with; otherwise a saved label comes back changed. Entries marked
// NotStored can be set but are not written.
constexpr rtl::TPropInfo kLabelPropertiesProps[] = {
    rtl::Prop<&LP::Alignment, &LP::SetAlignment>("Alignment").StoredIf<&LP::IsAlignmentStored>(),
    rtl::Prop<&LP::Angle, &LP::SetAngle>("Angle", 0),
    rtl::Prop<&LP::Depth, &LP::SetDepth>("Depth", 0),
    rtl::Prop<&LP::Glyph, &LP::SetGlyph>("Glyph").StoredIf<&LP::IsGlyphStored>(),
    rtl::Prop<&LP::LabelEffect, &LP::SetLabelEffect>("LabelEffect", cxleNormal),
    rtl::Prop<&LP::LabelStyle, &LP::SetLabelStyle>("LabelStyle", cxlsNormal),
    rtl::Prop<&LP::Orientation, &LP::SetOrientation>("Orientation", cxoRightBottom),
    rtl::Prop<&LP::PenWidth, &LP::SetPenWidth>("PenWidth", 1),
    rtl::Prop<&LP::ShadowedColor, &LP::SetShadowedColor>("ShadowedColor", gui::clGrayText)
        .WithType(&gui::TColorType),
    rtl::Prop<&LP::ShowAccelChar, &LP::SetShowAccelChar>("ShowAccelChar", true),
    rtl::Prop<&LP::ShowEndEllipsis, &LP::SetShowEndEllipsis>("ShowEndEllipsis").NotStored(),
    rtl::Prop<&LP::Transparent, &LP::SetTransparent>("Transparent").NotStored(),
    rtl::Prop<&LP::WordWrap, &LP::SetWordWrap>("WordWrap", false),
};

// In the order forms hold them; the events are written after the size
// (DefineProperties).
constexpr rtl::TPropInfo kLabelProps[] = {
    rtl::Prop<&L::Align, &L::SetAlign>("Align", gui::alNone),
    rtl::Prop<&L::Anchors, &L::SetAnchors>("Anchors").StoredIf<&L::IsAnchorsStored>(),
    rtl::Prop<&L::AutoSize, &L::SetAutoSize>("AutoSize", true),
    rtl::Prop<&L::Caption, &L::SetCaption>("Caption").StoredIf<&L::IsCaptionStored>(),
    rtl::Prop<&L::Constraints, &L::SetConstraints>("Constraints"),
    rtl::Prop<&L::DragCursor, &L::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&L::DragKind, &L::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&L::DragMode, &L::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&L::Enabled, &L::SetEnabled>("Enabled", true).StoredIf<&L::IsEnabledStored>(),
    rtl::Prop<&L::FocusControl, &L::SetFocusControl>("FocusControl"),
    rtl::Prop<&L::ParentColor, &L::SetParentColor>("ParentColor", true),
    rtl::Prop<&L::ParentFont, &L::SetParentFont>("ParentFont", true),
    rtl::Prop<&L::ParentShowHint, &L::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&L::ShowHint, &L::SetShowHint>("ShowHint").StoredIf<&L::IsShowHintStored>(),
    rtl::Prop<&L::PopupMenu, &L::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&L::Properties, &L::SetProperties>("Properties"),
    rtl::Prop<&L::Style, &L::SetStyle>("Style"),
    rtl::Prop<&L::StyleDisabled, &L::SetStyleDisabled>("StyleDisabled"),
    rtl::Prop<&L::StyleFocused, &L::SetStyleFocused>("StyleFocused"),
    rtl::Prop<&L::StyleHot, &L::SetStyleHot>("StyleHot"),
    rtl::Prop<&L::TabOrder, &L::SetTabOrder>("TabOrder").NotStored(),
    rtl::Prop<&L::Transparent, &L::SetTransparent>("Transparent", false),
    rtl::Prop<&L::Visible, &L::SetVisible>("Visible", true).StoredIf<&L::IsVisibleStored>(),
    rtl::Prop<&L::OnClick, &L::SetOnClick>("OnClick").NotStored(),
    rtl::Prop<&L::OnContextPopup, &L::SetOnContextPopup>("OnContextPopup").NotStored(),
    rtl::Prop<&L::OnDblClick, &L::SetOnDblClick>("OnDblClick").NotStored(),
    rtl::Prop<&L::OnDragDrop, &L::SetOnDragDrop>("OnDragDrop").NotStored(),
    rtl::Prop<&L::OnDragOver, &L::SetOnDragOver>("OnDragOver").NotStored(),
    rtl::Prop<&L::OnEndDock, &L::SetOnEndDock>("OnEndDock").NotStored(),
    rtl::Prop<&L::OnEndDrag, &L::SetOnEndDrag>("OnEndDrag").NotStored(),
    rtl::Prop<&L::OnEnter, &L::SetOnEnter>("OnEnter").NotStored(),
    rtl::Prop<&L::OnExit, &L::SetOnExit>("OnExit").NotStored(),
    rtl::Prop<&L::OnKeyDown, &L::SetOnKeyDown>("OnKeyDown").NotStored(),
    rtl::Prop<&L::OnKeyPress, &L::SetOnKeyPress>("OnKeyPress").NotStored(),
    rtl::Prop<&L::OnKeyUp, &L::SetOnKeyUp>("OnKeyUp").NotStored(),
    rtl::Prop<&L::OnMouseDown, &L::SetOnMouseDown>("OnMouseDown").NotStored(),
    rtl::Prop<&L::OnMouseEnter, &L::SetOnMouseEnter>("OnMouseEnter").NotStored(),
    rtl::Prop<&L::OnMouseLeave, &L::SetOnMouseLeave>("OnMouseLeave").NotStored(),
    rtl::Prop<&L::OnMouseMove, &L::SetOnMouseMove>("OnMouseMove").NotStored(),
    rtl::Prop<&L::OnMouseUp, &L::SetOnMouseUp>("OnMouseUp").NotStored(),
    rtl::Prop<&L::OnStartDock, &L::SetOnStartDock>("OnStartDock").NotStored(),
    rtl::Prop<&L::OnStartDrag, &L::SetOnStartDrag>("OnStartDrag").NotStored(),
};

}  // namespace

// Makes the label known to streaming, to the registry of edit properties and to the filter
// editors. It has to run before a form holding a label is loaded by class name.
void InitializecxLabel() {
  rtl::RegisterProperties(TcxLabelProperties::StaticClass(), kLabelPropertiesProps);
  rtl::RegisterProperties(TcxLabel::StaticClass(), kLabelProps);
  rtl::RegisterClasses({&TcxLabel::StaticClass()});
  GetEditPropertiesRegistry()->Register(&TcxLabelProperties::StaticClass(), cxGetResourceString(kLabelDescription));
  FilterEditsController()->Register(TcxLabelProperties::StaticPropertiesClass(),
                                    cxFilterEditHelper<TcxFilterTextEditHelper>());
}

// Takes back the two controller registrations in reverse order. The filter helper has to be the
// same one as was registered; the property tables and the class registration stay.
void FinalizecxLabel() {
  FilterEditsController()->Unregister(TcxLabelProperties::StaticPropertiesClass(),
                                      cxFilterEditHelper<TcxFilterTextEditHelper>());
  GetEditPropertiesRegistry()->Unregister(&TcxLabelProperties::StaticClass());
}

}  // namespace editors
