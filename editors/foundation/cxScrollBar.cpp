/*
 * Implements a scroll bar that computes its own geometry, handles the mouse itself and draws
 * through the look-and-feel painter. Range changes meet in SetScrollParams, which checks the
 * values, recomputes the thumb and raises OnChange when the position moved. Steps from the mouse,
 * the repeat timer and scroll messages go through Scroll, where OnScroll may adjust the target.
 * The rectangles build on one another in a fixed order: minimum thumb size, arrows, thumb, page
 * areas. FState holds the pressed part until CancelPress ends the press. Event handlers may free
 * the bar, so a TObjectWatch guards the code that follows them.
 */
#include "editors/foundation/cxScrollBar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "editors/foundation/cxControls.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/SystemMetrics.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxScrollBar)

namespace {
// Doubles as a marker: RepeatTick knows the first tick by finding the timer still at this
// interval, so MouseDown has to put it back for a new press.
constexpr rtl::Integer kInitialRepeatDelay = 400;
constexpr rtl::Integer kRepeatInterval = 60;
// How far the mouse may leave the bar while dragging the thumb before the
// bar snaps back: along the bar and across it.
constexpr rtl::Integer kTrackingSlackAlong = 34;
constexpr rtl::Integer kTrackingSlackAcross = 136;

const char* const kOutOfRange = "Scrollbar property out of range";

// Max not below Min, and the page no larger than Max counted from 0, or
// from Min when the range reaches below 0 (a range wholly below 0 holds a
// page too).
bool RangeFits(rtl::Integer AMin, rtl::Integer AMax, rtl::Integer APageSize) {
  // Widened to 64 bits because the difference can exceed an Integer. With Min 0 and Max 100 a page
  // of 100 fits and 101 does not. With Min 10 and Max 20 a page of 20 still fits although the
  // range spans 10, a case CalcThumb has to handle. With Min -50 and Max -10 the limit is 40.
  return AMax >= AMin && int64_t(AMax) - std::min(AMin, 0) >= APageSize;
}
}  // namespace

// Asks the system on each call and keeps nothing, so a changed metric takes effect the next time
// CalcArrowRects runs.
void GetSystemScrollBarSize(win::SIZE& Size) {
  Size.cx = win::GetSystemMetrics(win::SM_CXVSCROLL);
  Size.cy = win::GetSystemMetrics(win::SM_CYHSCROLL);
}

// The order matters: the bitmap exists before the size is set, since SetBounds returns early
// without one, and the look-and-feel exists before CalcMinThumbSize, which asks it for the
// painter.
void TcxScrollBar::Construct() {
  inherited::Construct();
  FBitmap = rtl::Create<gui::TBitmap>();
  FBitmap->SetPixelFormat(gui::pfDevice);
  FBitmapCanvas = rtl::Create<TcxCanvas>(FBitmap->Canvas());
  FLookAndFeel = rtl::Create<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxScrollBar::LookAndFeelChanged);
  SetWidth(121);
  SetControlStyle({gui::csCaptureMouse, gui::csFramed, gui::csOpaque});
  win::SIZE size;
  GetSystemScrollBarSize(size);
  SetHeight(size.cy);
  FThemeNotificator = rtl::Create<TdxThemeChangedNotificator>();
  FThemeNotificator->OnThemeChanged = rtl::TNotifyEvent(this, &TcxScrollBar::ThemeChanged);
  // Made without an owner, so Destruct has to free it. It stays off until an arrow or page area is
  // pressed.
  FTimer = rtl::Create<TcxTimer>(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(kInitialRepeatDelay);
  FTimer->SetOnTimer(rtl::TNotifyEvent(this, &TcxScrollBar::RepeatTick));
  CalcMinThumbSize();
  CalcArrowRects();
}

void TcxScrollBar::Destruct() {
  ClearObjectLinks(this);
  rtl::FreeAndNil(FTimer);
  rtl::FreeAndNil(FThemeNotificator);
  rtl::FreeAndNil(FLookAndFeel);
  // Freed before the bitmap, whose canvas it was made on.
  rtl::FreeAndNil(FBitmapCanvas);
  rtl::FreeAndNil(FBitmap);
  inherited::Destruct();
}

TcxCustomLookAndFeelPainterClass TcxScrollBar::Painter() const { return FLookAndFeel->SelectPainter(tcScrollBar); }

// ------------------------------------------------------------------ range

void TcxScrollBar::SetScrollParams(rtl::Integer AMin, rtl::Integer AMax, rtl::Integer APosition,
                                   rtl::Integer APageSize, bool ARedraw) {
  // Checking each property as it is read would reject good ranges: for a stored range of -200 to
  // -100, Max arrives first, and -100 lies below the initial Min of 0. The first read saves the
  // four earlier values, which Loaded restores if the whole range proves wrong.
  if (ComponentState().Contains(rtl::csLoading)) {
    // Read one property at a time (Max before Min): the range is checked
    // as a whole once it is loaded. A position read is the stored one, not
    // a scroll, so the Enabled read before it stays.
    if (!FRangeRead) FRangeBeforeRead = {FMin, FMax, FPosition, FPageSize};
    FRangeRead = true;
    FMin = AMin;
    FMax = AMax;
    FPosition = APosition;
    FPageSize = APageSize;
    return;
  }
  if (!RangeFits(AMin, AMax, APageSize)) throw rtl::EInvalidOperation(cxGetResourceString(kOutOfRange));
  ARedraw = ARedraw && HandleAllocated();
  // Clamped before the comparison, so shrinking the range can move the position: at position 80,
  // lowering Max from 100 to 50 gives 50 and raises OnChange. A call that changes nothing ends
  // here, with no repaint and no event.
  APosition = std::clamp(APosition, AMin, AMax);
  if (AMin == FMin && AMax == FMax && APageSize == FPageSize && APosition == FPosition) return;
  FMin = AMin;
  FMax = AMax;
  FPageSize = APageSize;
  if (APosition == FPosition) {
    CalcThumb();
    if (ARedraw) Redraw();
    return;
  }
  // If the bar was disabled, CM_ENABLEDCHANGED computes the thumb while FPosition is still the old
  // value, so CalcThumb must run again once the new one is stored.
  SetEnabled(true);
  FPosition = APosition;
  CalcThumb();
  if (ARedraw) Redraw();
  // Comes last because the OnChange handler may free the bar, and nothing here touches it
  // afterwards.
  Change();
}

void TcxScrollBar::SetScrollParamsClamped(rtl::Integer AMin, rtl::Integer AMax, rtl::Integer APosition,
                                          rtl::Integer APageSize, bool ARedraw) {
  // Min 5, Max 3 and page 10 become Max 5, room 5 and page 5, which RangeFits accepts; a negative
  // page becomes 0. The position is passed on as it is, for SetScrollParams to clamp or, during
  // loading, Loaded.
  const rtl::Integer max = std::max(AMax, AMin);
  const int64_t room = std::max<int64_t>(int64_t(max) - std::min(AMin, 0), 0);
  SetScrollParams(AMin, max, APosition, rtl::Integer(std::clamp<int64_t>(APageSize, 0, room)), ARedraw);
}

void TcxScrollBar::Loaded() {
  inherited::Loaded();
  // The exchange clears the flag before a possible throw, so the saved range serves one load and a
  // later load saves its own.
  if (!std::exchange(FRangeRead, false)) return;
  if (!RangeFits(FMin, FMax, FPageSize)) {
    FMin = FRangeBeforeRead[0];
    FMax = FRangeBeforeRead[1];
    FPosition = FRangeBeforeRead[2];
    FPageSize = FRangeBeforeRead[3];
    CalcThumb();
    throw rtl::EInvalidOperation(cxGetResourceString(kOutOfRange));
  }
  // Assigned directly, so a stored position outside the range is pulled in without OnChange.
  FPosition = std::clamp(FPosition, FMin, FMax);
  CalcThumb();
  Invalidate();
}

void TcxScrollBar::Change() {
  Changed();
  if (FOnChange) FOnChange(this);
}

// The handler gets ScrollPos by reference and can replace the target; Scroll uses what comes back.
void TcxScrollBar::DoScroll(gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos) {
  if (FOnScroll) FOnScroll(this, ScrollCode, ScrollPos);
}

// Works out a target from the code, lets OnScroll change it, then stores it. Codes without a case,
// such as scTrack, scPosition and scEndScroll, start from the current position and move the bar
// only if the handler asks for it. At position 95 with Max 100 and a large change of 10,
// scPageDown offers the handler 100.
void TcxScrollBar::Scroll(gui::TScrollCode ACode) {
  // Wide: a step from the type's extremes is clamped, not wrapped.
  int64_t wide = FPosition;
  switch (ACode) {
    case gui::scLineUp: wide -= FSmallChange; break;
    case gui::scLineDown: wide += FSmallChange; break;
    case gui::scPageUp: wide -= FLargeChange; break;
    case gui::scPageDown: wide += FLargeChange; break;
    case gui::scTop: wide = FMin; break;
    case gui::scBottom: wide = FMax; break;
    default: break;
  }
  rtl::Integer pos = rtl::Integer(std::clamp<int64_t>(wide, FMin, FMax));
  const rtl::TObjectWatch bar(this);
  DoScroll(ACode, pos);
  if (!bar.Alive()) return;
  // Clamped again because the handler may have returned a value outside the range, or changed the
  // range itself.
  pos = std::clamp(pos, FMin, FMax);
  if (pos == FPosition) return;
  // Tracking bypasses SetPosition, so there is no OnChange and no CalcThumb: the thumb stays where
  // the mouse has dragged it.
  if (ACode == gui::scTrack) {
    FPosition = pos;
    Redraw();
  } else {
    SetPosition(pos);
  }
}

// -------------------------------------------------------------- geometry

void TcxScrollBar::SetKind(gui::TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // A bar being loaded keeps the width and height it is given and just recomputes its rectangles.
  // Otherwise the sizes are exchanged through SetBounds, a 121 by 17 bar becoming 17 by 121.
  if (ComponentState().Contains(rtl::csLoading))
    CalcArrowRects();
  else
    SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TcxScrollBar::SetBounds(rtl::Integer ALeft, rtl::Integer ATop, rtl::Integer AWidth, rtl::Integer AHeight) {
  const TRect old = BoundsRect();
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The bitmap is still null if bounds are set while the base class is being constructed. A bar
  // without width or height keeps its last bitmap size and rectangles.
  if (!FBitmap || BoundsRect() == old || Width() <= 0 || Height() <= 0) return;
  FBitmap->SetSize(Width(), Height());
  CalcArrowRects();
}

// An arrow takes the system size along the bar but at most half the bar, so the two cannot
// overlap: if the system size is 17, a bar 21 pixels long gets two arrows of 10 and a track of 1.
void TcxScrollBar::CalcArrowRects() {
  win::SIZE size;
  GetSystemScrollBarSize(size);
  const rtl::Integer w = Width(), h = Height();
  if (Horizontal()) {
    const rtl::Integer a = std::min<rtl::Integer>(size.cy, w / 2);
    FFirstArrow = {0, 0, a, h};
    FSecondArrow = {w - a, 0, w, h};
  } else {
    const rtl::Integer a = std::min<rtl::Integer>(size.cx, h / 2);
    FFirstArrow = {0, 0, w, a};
    FSecondArrow = {0, h - a, w, h};
  }
  CalcThumb();
}

rtl::Integer TcxScrollBar::TrackStart() const { return Horizontal() ? FFirstArrow.right : FFirstArrow.bottom; }
rtl::Integer TcxScrollBar::TrackEnd() const { return Horizontal() ? FSecondArrow.left : FSecondArrow.top; }

namespace {

// Number * Numerator / Denominator rounded half away from zero, as MulDiv
// rounds, over a range that may span the whole type: the differences of the
// type's extremes reach 2^32 and their products 2^64, so the product is
// taken in 128 bits and the quotient given in 64 (a position from the
// thumb's place is Min plus up to 2^32 - 1; MulDiv's -1 for a quotient past
// 32 bits would put the thumb of a page larger than the range at its least
// length). -1 when Denominator is 0, as MulDiv.
int64_t ScaleInRange(int64_t Number, int64_t Numerator, int64_t Denominator) {
  if (Denominator == 0) return -1;
  __int128 p = static_cast<__int128>(Number) * Numerator;
  __int128 d = Denominator;
  // Moving the sign to the product keeps the divisor positive, so the rounding below works alike
  // for both signs.
  if (d < 0) {
    p = -p;
    d = -d;
  }
  // Adding half the divisor rounds to the nearest: 5 over 2 gives (5 + 1) / 2 = 3, and -5 over 2
  // gives -3.
  const __int128 q = p < 0 ? -((-p + d / 2) / d) : (p + d / 2) / d;
  return int64_t(std::clamp<__int128>(q, INT64_MIN, INT64_MAX));
}

}  // namespace

// The position counts as within the range: enabling the bar in
// SetScrollParams computes the thumb before the new position is stored, and
// the old one may lie anywhere outside the new range.
void TcxScrollBar::CalcThumb() {
  // Emptied first, so a disabled bar or one with too short a track ends without a thumb, and
  // CalcPageRects then empties the page areas too.
  FThumb = {};
  const rtl::Integer track = TrackEnd() - TrackStart();
  rtl::Integer length = 0, offset = 0;
  bool hasThumb = Enabled();
  if (hasThumb && FPageSize != 0) {
    // The thumb takes the share of the track that the page has of the range, counted inclusively:
    // range 0 to 99, page 10 and a track of 100 pixels give a thumb of 10 pixels.
    length = rtl::Integer(std::min<int64_t>(track, ScaleInRange(FPageSize, track, int64_t(FMax) - FMin + 1)));
    hasThumb = track >= FMinThumbSize && FMax != FMin;
    // Keeps a small page's thumb large enough to grab: page 1 of 1000 values on 100 pixels scales
    // to 0 and is raised to at least 8. A thumb that is shown still fits, as hasThumb requires the
    // track to hold the minimum.
    length = std::max(length, FMinThumbSize);
    // A page larger than the range (D below 0) fills the track: no offset.
    const int64_t d = int64_t(FMax) - FMin - FPageSize + 1;
    // Positions past the start of the last full page count as d, so the thumb stops at the end of
    // the track. With range 0 to 99, page 10 and a track of 100, d is 90: position 45 gives offset
    // 45, while positions 90 to 99 share offset 90.
    const int64_t along = std::clamp<int64_t>(int64_t(FPosition) - FMin, 0, std::max<int64_t>(d, 0));
    if (d > 0) offset = rtl::Integer(ScaleInRange(track - length, along, d));
  } else if (hasThumb) {
    // Without a page size the thumb has the system's length, and Min to Max spreads over the rest
    // of the track. When Min equals Max the offset stays 0 instead of taking ScaleInRange's -1.
    length = win::GetSystemMetrics(Horizontal() ? win::SM_CXHTHUMB : win::SM_CYVTHUMB);
    hasThumb = track >= length;
    const int64_t range = int64_t(FMax) - FMin;
    if (track - length > 0 && range > 0)
      offset = rtl::Integer(ScaleInRange(track - length, std::clamp<int64_t>(int64_t(FPosition) - FMin, 0, range),
                                         range));
  }
  if (hasThumb) {
    const rtl::Integer start = TrackStart() + offset;
    FThumb = Horizontal() ? TRect{start, 0, start + length, Height()} : TRect{0, start, Width(), start + length};
  }
  CalcPageRects();
}

// The page areas are the gaps between thumb and arrows, so they must be recomputed whenever FThumb
// changes. A thumb touching an arrow leaves an area of no length, which contains no point and
// which Paint skips.
void TcxScrollBar::CalcPageRects() {
  FPageUp = FPageDown = {};
  if (cxRectIsEmpty(FThumb)) return;
  if (Horizontal()) {
    FPageUp = {TrackStart(), 0, FThumb.left, Height()};
    FPageDown = {FThumb.right, 0, TrackEnd(), Height()};
  } else {
    FPageUp = {0, TrackStart(), Width(), FThumb.top};
    FPageDown = {0, FThumb.bottom, Width(), TrackEnd()};
  }
}

// 8 pixels, or the themed gripper's length when the theme draws the bar.
void TcxScrollBar::CalcMinThumbSize() {
  // Set before the theme is asked, so the early returns below leave 8.
  FMinThumbSize = 8;
  if (Painter() != cxPainterClass<TcxWinXPLookAndFeelPainter>()) return;
  const win::HTHEME theme = AcquireThemeHandle(tcScrollBar);
  if (!theme) return;
  const int part = Horizontal() ? 9 : 8;
  win::SIZE least{}, natural{};
  if (GetThemePartSize(theme, nullptr, part, 1, win::TS_MIN, &least) != rtl::S_OK) return;
  const auto along = [&](const win::SIZE& s) { return Horizontal() ? s.cx : s.cy; };
  if (GetThemePartSize(theme, nullptr, part, 1, win::TS_TRUE, &natural) != rtl::S_OK)
    FMinThumbSize = along(least);
  else
    FMinThumbSize = std::max(along(least), along(natural) + 4);
  // The theme's figures keep the same floor: a least length of 3 and a natural one of 1 + 4 = 5
  // still give 8.
  FMinThumbSize = std::max<rtl::Integer>(FMinThumbSize, 8);
}

// Reverses CalcThumb's offset. With range 0 to 99, page 10 and a 10 pixel thumb on a track of 100,
// the position can travel 99 + 1 - 10 = 90 and the thumb has 90 free pixels, so a thumb 45 pixels
// along means position 45.
rtl::Integer TcxScrollBar::PositionFromThumb() const {
  int64_t range = int64_t(FMax) - FMin;
  if (FPageSize > 0) range += 1 - FPageSize;
  const rtl::Integer length = Horizontal() ? FThumb.right - FThumb.left : FThumb.bottom - FThumb.top;
  const rtl::Integer free = TrackEnd() - TrackStart() - length;
  // A thumb that fills the track cannot express a position, and scaling by 0 would yield -1.
  if (free == 0) return FMin;
  const rtl::Integer start = Horizontal() ? FThumb.left : FThumb.top;
  return rtl::Integer(std::clamp<int64_t>(FMin + ScaleInRange(range, start - TrackStart(), free), FMin, FMax));
}

// PtInRect leaves out the right and bottom edges, so a pixel on the border of two neighbouring
// rectangles belongs to just one. Without a thumb the track does not respond, while the arrows
// still do.
TcxScrollBarPart TcxScrollBar::HitTest(const TPoint& P) const {
  const auto in = [&](const TRect& R) { return win::PtInRect(&R, P) != 0; };
  if (!in({0, 0, Width(), Height()})) return sbpNone;
  if (in(FFirstArrow)) return sbpLineUp;
  if (in(FSecondArrow)) return sbpLineDown;
  if (cxRectIsEmpty(FThumb)) return sbpNone;
  if (in(FThumb)) return sbpThumb;
  if (in(FPageUp)) return sbpPageUp;
  if (in(FPageDown)) return sbpPageDown;
  return sbpNone;
}

// ------------------------------------------------------------- the mouse

bool TcxScrollBar::PressesArrowOrPage() const {
  return FState == sbpLineUp || FState == sbpLineDown || FState == sbpPageUp || FState == sbpPageDown;
}

void TcxScrollBar::ScrollForPart(TcxScrollBarPart APart) {
  switch (APart) {
    case sbpLineUp: Scroll(gui::scLineUp); break;
    case sbpLineDown: Scroll(gui::scLineDown); break;
    case sbpThumb: Scroll(gui::scTrack); break;
    case sbpPageUp: Scroll(gui::scPageUp); break;
    case sbpPageDown: Scroll(gui::scPageDown); break;
    case sbpNone: break;
  }
}

// The scroll, change and mouse handlers may free the bar: what follows one
// runs only while the bar lives.
void TcxScrollBar::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch bar(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!bar.Alive() || Button != gui::mbLeft) return;
  const TcxScrollBarPart part = HitTest({X, Y});
  if (part == sbpNone) return;
  if (part == sbpThumb) {
    // Saved before OnScroll runs, since its handler may move the bar. MouseMove measures the drag
    // from these values and snaps back to FSavePosition.
    FDownPoint = {X, Y};
    FSavePosition = FPosition;
    FSaveThumbPos = {FThumb.left, FThumb.top};
    Scroll(gui::scTrack);
    if (!bar.Alive()) return;
  }
  // For an arrow or page area this comes before the first step, so an OnScroll handler reading
  // State sees the pressed part. That step runs at once; the timer just supplies the repeats.
  FState = FHotPart = part;
  if (part != sbpThumb) {
    ScrollForPart(part);
    if (!bar.Alive()) return;
    FTimer->SetInterval(kInitialRepeatDelay);
    FTimer->SetEnabled(true);
  }
  Redraw();
}

// The first repeat comes after 400 ms, the next ones every 60 ms, while
// the pressed part is under the mouse.
void TcxScrollBar::RepeatTick(rtl::TObject*) {
  // A tick without the mouse capture means the press ended without a MouseUp, so it is finished
  // here.
  if (!MouseCapture() || !PressesArrowOrPage()) {
    CancelPress();
    return;
  }
  if (FTimer->Interval() == kInitialRepeatDelay) FTimer->SetInterval(kRepeatInterval);
  const rtl::TObjectWatch bar(this);
  ScrollForPart(FState);
  if (!bar.Alive()) return;
  TPoint p;
  GetCursorPosition(p);
  // Tested after the step because the geometry has moved: paging brings the thumb towards the
  // pointer, and once it lies underneath, the hit is the thumb and repeating stops. MouseMove
  // restarts the timer if the pointer returns to the pressed part.
  FTimer->SetEnabled(HitTest(ScreenToClient(p)) == FState);
}

void TcxScrollBar::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch bar(this);
  inherited::MouseMove(Shift, X, Y);
  if (!bar.Alive()) return;
  const TcxScrollBarPart part = HitTest({X, Y});
  if (FState != sbpThumb) {
    if (PressesArrowOrPage()) FTimer->SetEnabled(part == FState);
    if (part != FHotPart && Painter()->HotTrackButtons()) {
      FHotPart = part;
      Redraw();
    } else {
      FHotPart = part;
    }
    return;
  }
  TRect tracking{-kTrackingSlackAcross, -kTrackingSlackAlong, Width() + kTrackingSlackAcross,
                 Height() + kTrackingSlackAlong};
  if (Horizontal())
    tracking = {-kTrackingSlackAlong, -kTrackingSlackAcross, Width() + kTrackingSlackAlong,
                Height() + kTrackingSlackAcross};
  if (!FUnlimitedTracking && !win::PtInRect(&tracking, TPoint{X, Y})) {
    // Too far away: back to where the press began.
    if (FSavePosition != FPosition) {
      // FState stays sbpThumb, so the drag resumes if the pointer comes back within the slack.
      // SetPosition also returns the thumb to its place through CalcThumb, which tracking alone
      // would not do.
      SetPosition(FSavePosition);
      if (bar.Alive()) Scroll(gui::scTrack);
    }
    return;
  }
  // Wide: with unlimited tracking the point may be any the caller passes.
  const int64_t offset = Horizontal() ? int64_t(X) - FDownPoint.x : int64_t(Y) - FDownPoint.y;
  if (offset == 0) return;
  const rtl::Integer length = Horizontal() ? FThumb.right - FThumb.left : FThumb.bottom - FThumb.top;
  const rtl::Integer saved = Horizontal() ? FSaveThumbPos.x : FSaveThumbPos.y;
  // Measured from the thumb's place at the press, not from the last move, so running into an end
  // does not shift the grip: pointer and thumb line up again on the way back.
  const rtl::Integer start = rtl::Integer(std::clamp<int64_t>(saved + offset, TrackStart(), TrackEnd() - length));
  if (Horizontal())
    FThumb = {start, 0, start + length, Height()};
  else
    FThumb = {0, start, Width(), start + length};
  CalcPageRects();
  Redraw();
  // The thumb follows the pointer by pixels while the position moves in whole steps, so several
  // pixels may map to one position and raise no event. The new position is stored directly, which
  // gives OnScroll but no OnChange.
  const rtl::Integer pos = PositionFromThumb();
  if (pos == FPosition) return;
  FPosition = pos;
  Scroll(gui::scTrack);
}

void TcxScrollBar::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch bar(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (!bar.Alive()) return;
  CancelPress();
  // CancelPress clears the hot part, so it is found again from the point of release.
  if (bar.Alive()) FHotPart = HitTest({X, Y});
}

// Ends a press after a release, lost capture, disabling or hiding. A dragged thumb first settles
// its position and reports scPosition. The state is cleared before scEndScroll, so a call made
// from that handler finds sbpNone and returns at once.
void TcxScrollBar::CancelPress() {
  if (FState == sbpNone) return;
  const rtl::TObjectWatch bar(this);
  if (FState == sbpThumb) {
    SetPosition(PositionFromThumb());
    if (!bar.Alive()) return;
    Scroll(gui::scPosition);
    if (!bar.Alive()) return;
  }
  FTimer->SetEnabled(false);
  FState = FHotPart = sbpNone;
  Scroll(gui::scEndScroll);
  if (!bar.Alive()) return;
  // After a drag the thumb sits at the pointer's pixel; this moves it to the place its position
  // gives.
  CalcThumb();
  Invalidate();
}

void TcxScrollBar::MouseEnter(gui::TControl*) {
  if (Painter()->HotTrackButtons() || PressesArrowOrPage()) Redraw();
}

void TcxScrollBar::MouseLeave(gui::TControl*) {
  // A dragged thumb keeps its hot part, since PartState shows a part as pressed only while it is
  // both pressed and hot.
  if (FState == sbpThumb) return;
  FHotPart = sbpNone;
  if (Painter()->HotTrackButtons() || PressesArrowOrPage()) Invalidate();
}

// ---------------------------------------------------------------- painting

TcxPainterButtonState TcxScrollBar::PartState(TcxScrollBarPart APart) const {
  if (!Enabled()) return pbsDisabled;
  if (APart == sbpThumb && !Painter()->HotTrackButtons()) return pbsNormal;
  // During a press no other part turns hot, and the pressed one looks normal once the pointer has
  // left it.
  if (FState != sbpNone) return APart == FState && APart == FHotPart ? pbsPressed : pbsNormal;
  if (APart == FHotPart && !ComponentState().Contains(rtl::csDesigning)) return pbsHot;
  return pbsNormal;
}

void TcxScrollBar::Paint() {
  const TcxCustomLookAndFeelPainterClass painter = Painter();
  const bool horizontal = Horizontal();
  // Without a thumb the whole bar is painted as one plain page area, so the arrows must be painted
  // after it.
  if (cxRectIsEmpty(FThumb))
    painter->PaintScrollBarPart(FBitmapCanvas, horizontal, {0, 0, Width(), Height()}, sbpPageUp, pbsNormal);
  else
    painter->PaintScrollBarPart(FBitmapCanvas, horizontal, FThumb, sbpThumb, PartState(sbpThumb));
  painter->PaintScrollBarPart(FBitmapCanvas, horizontal, FFirstArrow, sbpLineUp, PartState(sbpLineUp));
  painter->PaintScrollBarPart(FBitmapCanvas, horizontal, FSecondArrow, sbpLineDown, PartState(sbpLineDown));
  if (!cxRectIsEmpty(FPageUp))
    painter->PaintScrollBarPart(FBitmapCanvas, horizontal, FPageUp, sbpPageUp, PartState(sbpPageUp));
  if (!cxRectIsEmpty(FPageDown))
    painter->PaintScrollBarPart(FBitmapCanvas, horizontal, FPageDown, sbpPageDown, PartState(sbpPageDown));
  // Copied from the bitmap in one step, so half-drawn parts do not show.
  win::BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), FBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void TcxScrollBar::Redraw() {
  if (HandleAllocated()) Repaint();
}

void TcxScrollBar::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {
  CalcMinThumbSize();
  CalcArrowRects();
  Invalidate();
}

void TcxScrollBar::ThemeChanged(rtl::TObject*) {
  CalcMinThumbSize();
  CalcArrowRects();
  Invalidate();
  MakeScrollBarPatterns();
  if (Parent()) Parent()->Realign();
}

void TcxScrollBar::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    // Reports the background as erased without erasing it: Paint covers the bar from the bitmap,
    // and erasing first would flicker.
    case win::WM_ERASEBKGND: Message.Result = 1; return;
    case win::WM_CANCELMODE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      CancelPress();
      return;
    case win::WM_CAPTURECHANGED: {
      // Another window (a popup menu's loop, say) took the mouse from the
      // press: it ends as a cancel. The bar's own release names no window.
      const rtl::TObjectWatch bar(this);
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      const win::HWND taker = win::HWND(Message.LParam);
      if (bar.Alive() && taker && (!HandleAllocated() || taker != Handle())) CancelPress();
      return;
    }
    case win::CN_HSCROLL:
    // The cast relies on TScrollCode numbering its values as Windows does in the low word. The
    // position in the high word is not read, so a thumb message moves the bar only if OnScroll
    // changes the target.
    case win::CN_VSCROLL: Scroll(gui::TScrollCode(win::LOWORD(Message.WParam))); return;
    case win::CM_ENABLEDCHANGED: {
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // An enabled bar may have a thumb and a disabled one has none, so the geometry changes along
      // with the state.
      CalcArrowRects();
      const rtl::TObjectWatch bar(this);
      if (!Enabled()) CancelPress();
      if (bar.Alive()) Invalidate();
      return;
    }
    case win::CM_VISIBLECHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // Hiding the bar ends the press, so the timer does not go on scrolling it unseen.
      if (!Visible()) CancelPress();
      return;
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE: {
      // OnMouseEnter and OnMouseLeave may free the control.
      const rtl::TObjectWatch self(this);
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (!self.Alive()) return;
      if (Message.Msg == win::CM_MOUSEENTER)
        MouseEnter(reinterpret_cast<gui::TControl*>(Message.LParam));
      else
        MouseLeave(reinterpret_cast<gui::TControl*>(Message.LParam));
      return;
    }
    case win::CM_SYSCOLORCHANGE:
    case win::CN_CTLCOLORSCROLLBAR:
      // Breaks instead of returning, so the base class gets the message too.
      MakeScrollBarPatterns();
      break;
    default: break;
  }
  inherited::Dispatch(Message);
}

// --------------------------------------------------------- unit start-up

namespace {
// The defaults repeat the initial field values, such as Max 100, Min 0 and both changes 1. A
// property equal to its default is normally left out of the stream, so the two have to agree or a
// reloaded bar would differ.
constexpr rtl::TPropInfo kScrollBarProps[] = {
    rtl::Prop<&TcxScrollBar::Align, &TcxScrollBar::SetAlign>("Align", gui::alNone),
    rtl::Prop<&TcxScrollBar::Anchors, &TcxScrollBar::SetAnchors>("Anchors").StoredIf<&TcxScrollBar::IsAnchorsStored>(),
    rtl::Prop<&TcxScrollBar::Constraints, &TcxScrollBar::SetConstraints>("Constraints"),
    rtl::Prop<&TcxScrollBar::Ctl3D, &TcxScrollBar::SetCtl3D>("Ctl3D", true),
    rtl::Prop<&TcxScrollBar::DragCursor, &TcxScrollBar::SetDragCursor>("DragCursor", gui::crDrag)
        .WithType(&gui::TCursorType),
    rtl::Prop<&TcxScrollBar::DragKind, &TcxScrollBar::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&TcxScrollBar::DragMode, &TcxScrollBar::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&TcxScrollBar::Enabled, &TcxScrollBar::SetEnabled>("Enabled", true)
        .StoredIf<&TcxScrollBar::IsEnabledStored>(),
    rtl::Prop<&TcxScrollBar::Kind, &TcxScrollBar::SetKind>("Kind", gui::sbHorizontal),
    rtl::Prop<&TcxScrollBar::LargeChange, &TcxScrollBar::SetLargeChange>("LargeChange", 1),
    rtl::Prop<&TcxScrollBar::LookAndFeel, &TcxScrollBar::SetLookAndFeel>("LookAndFeel"),
    rtl::Prop<&TcxScrollBar::Max, &TcxScrollBar::SetMax>("Max", 100),
    rtl::Prop<&TcxScrollBar::Min, &TcxScrollBar::SetMin>("Min", 0),
    rtl::Prop<&TcxScrollBar::PageSize, &TcxScrollBar::SetPageSize>("PageSize"),
    rtl::Prop<&TcxScrollBar::ParentCtl3D, &TcxScrollBar::SetParentCtl3D>("ParentCtl3D", true),
    rtl::Prop<&TcxScrollBar::ParentShowHint, &TcxScrollBar::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&TcxScrollBar::PopupMenu, &TcxScrollBar::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&TcxScrollBar::Position, &TcxScrollBar::SetPosition>("Position", 0),
    rtl::Prop<&TcxScrollBar::ShowHint, &TcxScrollBar::SetShowHint>("ShowHint")
        .StoredIf<&TcxScrollBar::IsShowHintStored>(),
    rtl::Prop<&TcxScrollBar::SmallChange, &TcxScrollBar::SetSmallChange>("SmallChange", 1),
    rtl::Prop<&TcxScrollBar::TabOrder, &TcxScrollBar::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&TcxScrollBar::TabStop, &TcxScrollBar::SetTabStop>("TabStop"),
    rtl::Prop<&TcxScrollBar::UnlimitedTracking, &TcxScrollBar::SetUnlimitedTracking>("UnlimitedTracking", false),
    rtl::Prop<&TcxScrollBar::Visible, &TcxScrollBar::SetVisible>("Visible", true)
        .StoredIf<&TcxScrollBar::IsVisibleStored>(),
    rtl::Prop<&TcxScrollBar::OnChange, &TcxScrollBar::SetOnChange>("OnChange"),
    rtl::Prop<&TcxScrollBar::OnContextPopup, &TcxScrollBar::SetOnContextPopup>("OnContextPopup"),
    rtl::Prop<&TcxScrollBar::OnDragDrop, &TcxScrollBar::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&TcxScrollBar::OnDragOver, &TcxScrollBar::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&TcxScrollBar::OnEndDock, &TcxScrollBar::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&TcxScrollBar::OnEndDrag, &TcxScrollBar::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&TcxScrollBar::OnEnter, &TcxScrollBar::SetOnEnter>("OnEnter"),
    rtl::Prop<&TcxScrollBar::OnExit, &TcxScrollBar::SetOnExit>("OnExit"),
    rtl::Prop<&TcxScrollBar::OnKeyDown, &TcxScrollBar::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&TcxScrollBar::OnKeyPress, &TcxScrollBar::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&TcxScrollBar::OnKeyUp, &TcxScrollBar::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&TcxScrollBar::OnScroll, &TcxScrollBar::SetOnScroll>("OnScroll"),
    rtl::Prop<&TcxScrollBar::OnStartDock, &TcxScrollBar::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&TcxScrollBar::OnStartDrag, &TcxScrollBar::SetOnStartDrag>("OnStartDrag"),
};
}  // namespace

// Has to run before a bar can be created by class name from a stream. The property table is
// registered ahead of the class that uses it.
void InitializecxScrollBar() {
  rtl::RegisterProperties(TcxScrollBar::StaticClass(), kScrollBarProps);
  rtl::RegisterClass(&TcxScrollBar::StaticClass());
}

}  // namespace editors
