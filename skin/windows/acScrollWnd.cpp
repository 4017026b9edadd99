// The scroll adapter: skinned scroll bars in place of the window's own.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acSBUtils.h"

// Takes over a window's scroll bars: it reserves room for them in the non-client area, paints them
// from skin sections, and turns mouse input on them into scroll messages. WndProc sorts messages
// by whether the adapter is skinned. NCCalcSize must run first, since its border widths and Shown
// flags feed the rectangles used for hit tests and painting. A press goes from NCLButtonDown
// through MouseMove, TrackThumb or Timer to EndBarAction, with ScrollTrackState and Drag shared by
// all adapters. Handlers of the sent scroll messages may destroy the window, so several paths
// check that the adapter is still alive before going on.
RTL_IMPLEMENT_CLASS(skin::TacScrollWnd)

namespace skin {

using rtl::Integer;

// One state serves every adapter, so its Window field tells whose hover or press it holds. Code
// that reads the pressed or hot part has to compare Window with its own handle first, or it would
// act on another window's press.
TScrollTrackState ScrollTrackState;

namespace {

// A thumb drag's values, shared as the track state is.
struct TThumbDrag {
  // Filled by NCLButtonDown when the thumb is pressed and read by TrackThumb until the release.
  // Position and Track are in screen coordinates. GrabOffset is the distance from the thumb's
  // start to the mouse, so the thumb does not jump under the pointer.
  Integer Size = 0, Position = 0, GrabOffset = 0;
  win::RECT Track{};
} Drag;
// The hovered bar's screen rectangle.
win::RECT HoverRect{};

using TCI = TsCommonIndexes;

Integer Along(const win::RECT& R, bool Horizontal) { return Horizontal ? R.right - R.left : R.bottom - R.top; }
Integer Start(const win::RECT& R, bool Horizontal) { return Horizontal ? R.left : R.top; }
Integer End(const win::RECT& R, bool Horizontal) { return Horizontal ? R.right : R.bottom; }
Integer Coord(const win::POINT& P, bool Horizontal) { return Horizontal ? P.x : P.y; }

// A rectangle from positions along and across the bar.
win::RECT Span(const win::RECT& Bar, bool Horizontal, Integer From, Integer To) {
  return Horizontal ? win::RECT{From, Bar.top, To, Bar.bottom} : win::RECT{Bar.left, From, Bar.right, To};
}

// The mouse position in screen coordinates at the time the current message was posted. Each half
// is read as a signed 16-bit number, because monitors left of or above the primary one have
// negative coordinates: a low word of 0xFFF6 gives -10.
win::POINT MessagePoint() {
  const win::DWORD pos = win::GetMessagePos();
  return {Integer(int16_t(pos & 0xFFFF)), Integer(int16_t(pos >> 16))};
}

Integer SystemArrow() { return win::GetSystemMetrics(win::SM_CXHSCROLL); }

// Scroll ranges run over the whole 32-bit span (nMax - nMin + 1 is up to
// 2^32, a position's offset times a length up to 2^63): the sums are
// 64-bit, the products 128-bit, rounded to nearest as MulDiv does.
int64_t MulDivWide(int64_t Number, int64_t Numerator, int64_t Denominator) {
  // A zero denominator yields -1, as MulDiv does. CalcThumb and TrackThumb test their divisors
  // before calling, so they do not meet this value.
  if (Denominator == 0) return -1;
  const __int128 p = __int128(Number) * Numerator;
  const __int128 d = Denominator < 0 ? -__int128(Denominator) : __int128(Denominator);
  // Rounding is done on the magnitude and the sign put back after, so halves go away from zero: 3
  // * 10 / 4 is (30 + 2) / 4 = 8, and -7 * 1 / 2 is -((7 + 1) / 2) = -4.
  const __int128 magnitude = ((p < 0 ? -p : p) + d / 2) / d;
  const bool negative = (p < 0) != (Denominator < 0);
  return int64_t(negative ? -magnitude : magnitude);
}

Integer ClampToInteger(int64_t Value) {
  // Saturates where a plain cast would wrap, so an oversized 64-bit length becomes the largest
  // Integer and not a negative one.
  return Integer(std::clamp<int64_t>(Value, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

}  // namespace

// Refreshes the cached range, page and positions from the window. BarKind must be set before the
// call, as it picks the bar. CalcThumb and the painter work from this cache and do not query the
// window themselves.
void TacScrollBar::ReadInfo(win::HWND Handle) {
  ScrollInfo.cbSize = sizeof(win::SCROLLINFO);
  ScrollInfo.fMask = win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS | win::SIF_TRACKPOS;
  win::GetScrollInfo(Handle, BarKind, &ScrollInfo);
}

// Kind 1 asks for the bar's thickness, any other value for the length of its arrow buttons. A
// stored size of zero or more is taken as pixels; a negative one is a multiple of the system size,
// so a BarWidth of -2 with a 17 pixel system bar gives 34.
Integer GetScrollMetric(const TacScrollBar& Bar, Integer Kind, bool UseSkin) {
  if (Kind == 1) {
    if (Bar.BarWidth >= 0) return Bar.BarWidth;
    return -Bar.BarWidth * win::GetSystemMetrics(Bar.Horizontal() ? win::SM_CYHSCROLL : win::SM_CXVSCROLL);
  }
  if (Bar.ArrowLength >= 0) return Bar.ArrowLength;
  Integer unit = ScrollBarWidth > 0 ? ScrollBarWidth : SystemArrow();
  TsSkinManager* manager = Bar.Owner && Bar.Owner->CommonData ? Bar.Owner->CommonData->SkinManager() : nullptr;
  // With UseSkin set, the unit grows to the frame of the arrow's border mask, so that skins whose
  // section carries this flag get arrows large enough for their picture. Callers that compute the
  // layout pass false and get the plain unit.
  if (UseSkin && manager) {
    const Integer left = manager->CommonIndexes.ScrollParts[TCI::spBtnLeft].Section;
    if (manager->IsValidSectionIndex(left) && manager->gd[size_t(left)].ReservedBoolean) {
      const Integer mask = Bar.Horizontal() ? manager->CommonIndexes.ScrollParts[TCI::spBtnLeft].Border
                                            : manager->CommonIndexes.ScrollParts[TCI::spBtnTop].Border;
      if (manager->IsValidMaskIndex(mask)) {
        const TsMaskData& m = manager->ma[size_t(mask)];
        unit = std::max(unit, Bar.Horizontal() ? MaskFrameWidth(m) : MaskFrameHeight(m));
      }
    }
  }
  return -Bar.ArrowLength * unit;
}

// Places the thumb in R's own coordinates, whether screen or window. Example: a bar of 200 with
// arrows of 17 has a space of 166. With nMin 0, nMax 99 and nPage 10, the size is 10 * 166 / 100 =
// 17; nPos 45 gives an offset of 45 * 149 / 90 = 75, so the thumb starts at 17 + 75 = 92 from the
// bar's start.
void CalcThumb(const TacScrollBar& Bar, const win::RECT& R, Integer& Size, Integer& Position) {
  const bool h = Bar.Horizontal();
  const Integer a = GetScrollMetric(Bar, 0, false);
  const int64_t range = int64_t(Bar.ScrollInfo.nMax) - Bar.ScrollInfo.nMin + 1;
  const Integer space = Along(R, h) - 2 * a;
  const int64_t page = int64_t(Bar.ScrollInfo.nPage);
  // Without a page size there is no proportion to show, so the thumb is as long as an arrow.
  // Otherwise it is proportional, but not shorter than MinThumbSize.
  if (page == 0)
    Size = a;
  else if (range > 0)
    Size = ClampToInteger(std::max<int64_t>(MulDivWide(page, space, range), Bar.MinThumbSize));
  else
    Size = 0;
  Integer offset = 0;
  if (range > 0) {
    // The largest reachable position is the range less one page, not nMax, so the thumb touches
    // the second arrow when the last page shows. A page of zero counts as 1. If everything fits,
    // the divisor is not positive and the offset stays 0.
    const int64_t divisor = range - std::max<int64_t>(1, page);
    const int64_t wide =
        divisor > 0 ? MulDivWide(int64_t(Bar.ScrollInfo.nPos) - Bar.ScrollInfo.nMin, int64_t(space) - Size, divisor)
                    : 0;
    // The clamp keeps the thumb between the arrows even when nPos lies outside the range, and
    // gives 0 when the thumb is longer than the space.
    offset = Integer(std::clamp<int64_t>(wide, 0, std::max<int64_t>(int64_t(space) - Size, 0)));
  }
  Position = Start(R, h) + a + offset;
}

// Tells which part of the bar lies under P; R and P must be in the same coordinates. The edges are
// half open, so a point on a boundary belongs to one part.
Integer HitTestBar(const TacScrollBar& Bar, const win::RECT& R, const win::POINT& P) {
  const bool h = Bar.Horizontal();
  const Integer across = h ? P.y : P.x;
  if (across < (h ? R.top : R.left) || across >= (h ? R.bottom : R.right)) return spNone;
  const Integer c = Coord(P, h), start = Start(R, h), end = End(R, h), length = end - start;
  const Integer arrow = SystemArrow();
  // On a bar too short for two full arrows each one takes half: with arrows of 17 and a length of
  // 30, both are 15 long. The painter splits a short bar in halves as well.
  const Integer a = 2 * arrow < length ? arrow : length / 2;
  if (c >= start && c < start + a) return spFirstArrow;
  if (c >= end - a && c < end) return spSecondArrow;
  Integer size = 0, thumb = 0;
  CalcThumb(Bar, R, size, thumb);
  // A thumb that fills the track leaves nothing to scroll, so the space between the arrows answers
  // as no part. On a short bar the right side is zero or negative, which ends the search here too.
  if (size >= length - 2 * arrow) return spNone;
  if (c >= thumb && c < thumb + size) return spThumb;
  if (c >= start + a && c < thumb) return spPageBefore;
  if (c >= thumb + size && c < end - a) return spPageAfter;
  return spNone;
}

bool ScrollBarEnabled(const TacScrollBar& Bar, win::HWND Handle) {
  // The procedure pointer may be null; then the bar's style bit alone decides. With it, the first
  // state entry describes the bar as a whole, and a failed query counts as disabled.
  if (GetScrollBarInfoProc) {
    win::SCROLLBARINFO info{};
    info.cbSize = sizeof(win::SCROLLBARINFO);
    if (!GetScrollBarInfoProc(Handle, Bar.Horizontal() ? win::OBJID_HSCROLL : win::OBJID_VSCROLL, &info))
      return false;
    return !(info.rgstate[0] & win::STATE_SYSTEM_UNAVAILABLE);
  }
  const auto style = win::DWORD(win::GetWindowLongA(Handle, win::GWL_STYLE));
  return style & (Bar.Horizontal() ? win::WS_HSCROLL : win::WS_VSCROLL);
}

// Sends one scroll message between a before and an after command, both carrying the code in the
// low word and the message in the high word. If the window answers the first with 1, it gets the
// full position in LParam; otherwise the position is confined to the 16 bits of WParam.
void SendScrollMessage(win::HWND Handle, win::UINT Msg, Integer Code, Integer Position) {
  const auto question = win::LPARAM(win::MAKELONG(uint16_t(Code), uint16_t(Msg)));
  const bool wide = SendSkinCommand(Handle, scBeforeScroll, question) == 1;
  // Negative positions count as above 65535.
  const auto high = uint16_t(Position < 0 || Position > 65535 ? 65535 : Position);
  const auto wParam = win::WPARAM(win::MAKELONG(uint16_t(Code), high));
  if (wide) {
    win::SendMessageA(Handle, Msg, wParam, Position);
  } else {
    // A handler that reads the position back with GetScrollInfo finds the full 32-bit value in
    // nPos, although WParam holds the cut one. The false flag keeps the system from redrawing its
    // own bar.
    if (Code == win::SB_THUMBTRACK) {
      win::SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = win::SIF_POS;
      info.nPos = Position;
      win::SetScrollInfo(Handle, Msg == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT, &info, win::FALSE);
    }
    win::SendMessageA(Handle, Msg, wParam, 0);
  }
  SendSkinCommand(Handle, scAfterScroll, question);
}

// ---------------------------------------------------------------- set-up

void TacScrollWnd::Hook(bool RefreshFrame) {
  Busy = false;
  HBar = new TacScrollBar;
  VBar = new TacScrollBar;
  HBar->Owner = VBar->Owner = this;
  HBar->BarKind = win::SB_HORZ;
  VBar->BarKind = win::SB_VERT;
  HBar->ReadInfo(WndHandle);
  VBar->ReadInfo(WndHandle);
  BarOnLeft = win::GetWindowLongA(WndHandle, win::GWL_EXSTYLE) & win::WS_EX_LEFTSCROLLBAR;
  // The property holds an untyped handle, so the pointer is converted to TacMainWnd first; whoever
  // reads it must cast back to that same type, as the base may lie at another address than the
  // derived object.
  win::SetPropA(WndHandle, AdapterProperty, win::HANDLE(static_cast<TacMainWnd*>(this)));
  const auto style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  HBar->Present = style & win::WS_HSCROLL;
  VBar->Present = style & win::WS_VSCROLL;
  ChangeGuard = false;
  InstallHook(WndHandle);
  HBar->MinThumbSize = VBar->MinThumbSize = 10;
  if (RefreshFrame) RefreshWindowFrame(WndHandle, true);
}

void TacScrollWnd::Destruct() {
  // A window already gone hears nothing more. The owner control is not asked:
  // an adapter may be freed after its control went.
  if (!WndHandle || !win::IsWindow(WndHandle)) WindowGoing = true;
  // Ends a pending press while the bars still exist, because the closing scroll messages can run
  // handlers that come back to this adapter. With WindowGoing set, no such message is sent.
  EndBarActionUnpainted();
  delete HBar;
  delete VBar;
  HBar = VBar = nullptr;
  inherited::Destruct();
}

// ---------------------------------------------------------------- geometry

win::RECT TacScrollWnd::GetHorzBarRect() {
  win::RECT r{};
  win::GetWindowRect(WndHandle, &r);
  const Integer hw = HBar->Shown ? GetScrollMetric(*HBar, 1, false) : 0;
  const Integer vw = VBar->Shown ? GetScrollMetric(*VBar, 1, false) : 0;
  r.bottom -= NcBottom;
  r.top = r.bottom - hw;
  r.left += NcLeft + (BarOnLeft ? vw : 0);
  r.right -= NcRight + (BarOnLeft ? 0 : vw);
  return r;
}

// The counterpart of GetHorzBarRect, also in screen coordinates. It stops above the horizontal
// bar, so the two do not overlap. A hidden bar counts as zero thick, which makes its own rectangle
// empty.
win::RECT TacScrollWnd::GetVertBarRect() {
  win::RECT r{};
  win::GetWindowRect(WndHandle, &r);
  const Integer hw = HBar->Shown ? GetScrollMetric(*HBar, 1, false) : 0;
  const Integer vw = VBar->Shown ? GetScrollMetric(*VBar, 1, false) : 0;
  r.top += NcTop;
  r.bottom -= NcBottom + hw;
  if (BarOnLeft) {
    r.left += NcLeft;
    r.right = r.left + vw;
  } else {
    r.right -= NcRight;
    r.left = r.right - vw;
  }
  return r;
}

// Picks the rectangle by kind. For a kind that is neither bar it returns false and leaves R as it
// was, so callers that ignore the result should start from an empty R.
bool TacScrollWnd::GetBarRect(Integer Kind, win::RECT& R) {
  if (Kind == win::SB_HORZ)
    R = GetHorzBarRect();
  else if (Kind == win::SB_VERT)
    R = GetVertBarRect();
  else
    return false;
  return true;
}

bool TacScrollWnd::GripAtParentCorner(const win::RECT& Corner) {
  const win::HWND parent = win::GetParent(WndHandle);
  if (!parent) return true;
  // A size grip makes sense in the corner of a main window, so a parent that has a parent or owner
  // of its own refuses it.
  if (win::GetParent(parent)) return false;
  win::RECT client{};
  win::GetClientRect(parent, &client);
  win::POINT topLeft{0, 0};
  win::ClientToScreen(parent, &topLeft);
  win::OffsetRect(&client, topLeft.x, topLeft.y);
  // Adding the borders back turns the corner's edges into the window's own. The grip is allowed
  // when these lie exactly on the parent's client edges; one pixel of gap is enough to refuse it.
  if (Corner.bottom + NcBottom != client.bottom) return false;
  return BarOnLeft ? Corner.left - NcLeft == client.left : Corner.right + NcRight == client.right;
}

void TacScrollWnd::UnhookOnDestroy() {
  WindowGoing = true;
  EndBarActionUnpainted();
  // UnhookScrollAdapter takes the pointer by reference and may change it, so it gets a local copy.
  // Free is false: the adapter object itself outlives this call.
  TacScrollWnd* self = this;
  UnhookScrollAdapter(WndHandle, false, false, self);
}

// Lets the previous handler shrink the proposed rectangle, measures the borders from the
// difference, then takes the bars off the result. The borders must be read before the bars are
// subtracted, as the Nc fields are meant to exclude them.
void TacScrollWnd::NCCalcSize(rtl::TMessage& Message) {
  // LParam points either to a rectangle or to a structure that begins with one, so the cast fits
  // both forms of the message.
  auto* proposed = reinterpret_cast<win::RECT*>(Message.LParam);
  // Without the rectangles there is nothing to fit the bars into.
  if (!proposed) {
    PassOn(Message);
    return;
  }
  const win::RECT old = *proposed;
  const auto style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  if (style & (win::WS_VSCROLL | win::WS_HSCROLL)) {
    // The previous handler computes its borders as if there were no bars.
    ChangeGuard = true;
    win::SetWindowLongA(WndHandle, win::GWL_STYLE, win::LONG(style & ~(win::WS_VSCROLL | win::WS_HSCROLL)));
    // The style's change is painted, which may run the form's OnPaint: a
    // window gone there (its control perhaps freed) is not passed on to.
    if (!Serving()) {
      ChangeGuard = false;
      return;
    }
    PassOn(Message);
    win::SetWindowLongA(WndHandle, win::GWL_STYLE, win::LONG(style));
    ChangeGuard = false;
  } else {
    PassOn(Message);
  }
  // The bars go with a window destroyed meanwhile.
  if (!Serving() || !HBar || !VBar) return;
  win::RECT& now = *proposed;
  // Before the call the rectangle was the whole window, now it is the client area. A proposal of 0
  // to 300 that comes back as 2 to 298 gives borders of 2 on both sides.
  NcLeft = now.left - old.left;
  NcRight = old.right - now.right;
  NcTop = now.top - old.top;
  NcBottom = old.bottom - now.bottom;
  HBar->Present = style & win::WS_HSCROLL;
  const Integer hw = GetScrollMetric(*HBar, 1, false);
  // Present repeats the style; Shown also requires that the client area has room for the bar.
  // Without this test a very small window would end up with an inverted client rectangle.
  HBar->Shown = HBar->Present && now.bottom - now.top >= hw;
  if (HBar->Shown) now.bottom -= hw;
  VBar->Present = style & win::WS_VSCROLL;
  const Integer vw = GetScrollMetric(*VBar, 1, false);
  VBar->Shown = VBar->Present && now.right - now.left >= vw;
  if (VBar->Shown) {
    if (BarOnLeft)
      now.left += vw;
    else
      now.right -= vw;
  }
}

void TacScrollWnd::NCHitTest(rtl::TMessage& Message) {
  // The position is in screen coordinates, with signed halves for monitors at negative places.
  // GetHorzBarRect and GetVertBarRect use the same coordinates, so nothing is converted.
  const win::POINT p{Integer(int16_t(Message.LParam & 0xFFFF)), Integer(int16_t((Message.LParam >> 16) & 0xFFFF))};
  const win::RECT h = GetHorzBarRect(), v = GetVertBarRect();
  if (HBar->Shown && win::PtInRect(&h, p)) {
    // A disabled bar answers HTNOWHERE, which keeps later button and move messages from carrying
    // the scroll bar hit codes the other handlers look for.
    Message.Result = ScrollBarEnabled(*HBar, WndHandle) ? win::HTHSCROLL : win::HTNOWHERE;
    return;
  }
  if (VBar->Shown && win::PtInRect(&v, p)) {
    Message.Result = ScrollBarEnabled(*VBar, WndHandle) ? win::HTVSCROLL : win::HTNOWHERE;
    return;
  }
  // The square where both bars meet belongs to neither. It acts as a sizing corner where
  // GripAtParentCorner allows the grip; elsewhere the previous handler decides.
  if (HBar->Shown && VBar->Shown) {
    const win::RECT corner = BarOnLeft ? win::RECT{v.left, h.top, v.right, h.bottom}
                                       : win::RECT{h.right, h.top, v.right, h.bottom};
    if (win::PtInRect(&corner, p) && GripAtParentCorner(corner)) {
      Message.Result = win::HTBOTTOMRIGHT;
      return;
    }
  }
  PassOn(Message);
}

// ---------------------------------------------------------------- painting

namespace {

// Paints a section part (index set of the common indexes) into R of Bmp
// over what Bmp holds there.
void PaintPart(TsSkinManager* Manager, const TCI::TPart& Part, const char* Name, gui::TBitmap* Bmp,
               const win::RECT& R, Integer State) {
  if (!Manager->IsValidSectionIndex(Part.Section) || R.right <= R.left || R.bottom <= R.top) return;
  // The painter reads the background while it writes into Bmp, so it needs a copy of the image as
  // it was before this part.
  rtl::TOwnedPtr<gui::TBitmap> under(CreateBitmap32(Bmp->Width(), Bmp->Height()));
  win::BitBlt(under->Canvas()->Handle(), 0, 0, Bmp->Width(), Bmp->Height(), Bmp->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  TParentBgInfo background;
  MakeParentBgInfo(under.get(), 0, 0, background);
  // What lies under the part is the bar's own image at the part's place.
  PaintSectionItemEx(Part.Section, Part.Border, Part.Pattern, Part.HotPattern, Name, background, 0, State, R,
                     {R.left, R.top}, Bmp, Manager);
}

// The part's glyph, frame State, centred in R.
void PaintGlyph(TsSkinManager* Manager, Integer Glyph, gui::TBitmap* Bmp, const win::RECT& R, Integer State) {
  if (!Manager->IsValidMaskIndex(Glyph)) return;
  const TsMaskData& mask = Manager->ma[size_t(Glyph)];
  const Integer w = MaskFrameWidth(mask), h = MaskFrameHeight(mask);
  TParentBgInfo self;
  MakeParentBgInfo(Bmp, 0, 0, self);
  // Half of the room left over goes before the glyph: one of 7 in a part of 17 starts 5 pixels in.
  DrawMaskGlyph(Bmp, {R.left + (R.right - R.left - w) / 2, R.top + (R.bottom - R.top - h) / 2}, State, 1, mask,
                self);
}

}  // namespace

// Composes the whole bar in a bitmap and copies it to DC in one step, which avoids flicker. R is
// in window coordinates, as DC covers the whole window. ThumbOverride replaces the computed thumb
// position unless it is -1. False means nothing was drawn.
bool TacScrollWnd::PaintScrollBar(TacScrollBar* Bar, win::HDC DC, Integer ThumbOverride, Integer PressedPart,
                                  const win::RECT& R) {
  const bool h = Bar->Horizontal();
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (DraggingThumb || !Bar->Shown || !manager) return false;
  const TCI& ci = manager->CommonIndexes;
  const TCI::TPart& first = ci.ScrollBars[h ? TCI::sb1H : TCI::sb1V];
  const TCI::TPart& second = ci.ScrollBars[h ? TCI::sb2H : TCI::sb2V];
  if (!manager->IsValidSectionIndex(first.Section)) return false;
  // The vertical bar is not drawn while Busy is set, which is the case around the scroll messages
  // sent by dragging, by repeating and at the end of a press.
  if (!h && Busy) return false;
  const Integer length = Along(R, h);
  if (length < 2) return false;
  Bar->ReadInfo(WndHandle);
  bool enabled = ScrollBarEnabled(*Bar, WndHandle);
  if (CommonData->OwnerControl && !CommonData->OwnerControl->Enabled()) enabled = false;
  const Integer a = GetScrollMetric(*Bar, 0, true);
  const bool tracked = ScrollTrackState.Window == WndHandle;
  const bool hovered = tracked && ScrollTrackState.HoveredBar == Bar->BarKind && enabled;
  // The caller's pressed part comes from the shared state, so it counts only when that state
  // belongs to this window.
  if (!tracked) PressedPart = spNone;
  // The state is the picture to use: 0 at rest, 1 under the mouse, 2 pressed. Pressed wins over
  // hot.
  auto arrowState = [&](Integer Part) {
    if (!tracked) return 0;
    if (PressedPart == Part) return 2;
    return hovered && ScrollTrackState.HotPart == Part ? 1 : 0;
  };
  // Works in R's coordinates, so the bar's start is subtracted before drawing into the bitmap,
  // whose origin is 0.
  Integer thumbSize = 0, thumbPos = 0;
  CalcThumb(*Bar, R, thumbSize, thumbPos);
  if (ThumbOverride != -1) thumbPos = ThumbOverride;
  const Integer w = R.right - R.left, hgt = R.bottom - R.top;
  rtl::TOwnedPtr<gui::TBitmap> bmp(CreateBitmap32(w, hgt));
  // The window's own background under the bar.
  TBgRequest request;
  GetWindowBackground(request, WndHandle, 0);
  TParentBgInfo background;
  BgRequestToInfo(request, background);
  // A background image is copied at the bar's place within it; otherwise a plain colour fills the
  // bitmap, with the manager's global colour standing in for 0xFF00FF.
  if (background.Ready && background.Bmp) {
    win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, hgt, background.Bmp->Canvas()->Handle(), background.X + R.left,
                background.Y + R.top, win::SRCCOPY);
  } else {
    FillBitmapRect(bmp.get(), {0, 0, w, hgt}, background.Color == 0xFF00FF ? manager->GetGlobalColor() : background.Color);
  }
  const win::RECT local{0, 0, w, hgt};
  const Integer len = Along(local, h);
  const TCI::TPart& btnFirst = ci.ScrollParts[h ? TCI::spBtnLeft : TCI::spBtnTop];
  const TCI::TPart& btnSecond = ci.ScrollParts[h ? TCI::spBtnRight : TCI::spBtnBottom];
  const char* firstName = h ? "SCROLLBAR1H" : "SCROLLBAR1V";
  const char* secondName = h ? "SCROLLBAR2H" : "SCROLLBAR2V";
  const Integer square = SystemArrow();
  auto paintArrow = [&](const TCI::TPart& Part, const char* Name, const win::RECT& Area, Integer State, bool AtEnd) {
    PaintPart(manager, Part, Name, bmp.get(), Area, State);
    // The glyph in the end square of the system arrow width.
    const Integer from = AtEnd ? End(Area, h) - std::min(square, Along(Area, h)) : Start(Area, h);
    PaintGlyph(manager, Part.Glyph, bmp.get(), Span(Area, h, from, from + std::min(square, Along(Area, h))), State);
  };
  if (2 * a < len) {
    // The two track halves meet at the thumb's middle, so the thumb hides the seam. With the bar
    // starting at 2, the thumb at 94 and a size of 17, the cut is 92 + 8 = 100.
    const Integer cut = thumbPos - Start(R, h) + thumbSize / 2;
    // The track runs under the arrows up to the bar's ends, and they are painted over it after.
    // Drawn the other way round, the track would cover the arrows.
    PaintPart(manager, first, firstName, bmp.get(), Span(local, h, 0, cut), PressedPart == spPageBefore ? 2 : 0);
    PaintPart(manager, second, secondName, bmp.get(), Span(local, h, cut, len), PressedPart == spPageAfter ? 2 : 0);
    paintArrow(btnFirst, h ? "SCROLLBTNLEFT" : "SCROLLBTNTOP", Span(local, h, 0, a), arrowState(spFirstArrow), false);
    paintArrow(btnSecond, h ? "SCROLLBTNRIGHT" : "SCROLLBTNBOTTOM", Span(local, h, len - a, len),
               arrowState(spSecondArrow), true);
    const Integer space = len - 2 * a;
    const int64_t range = int64_t(Bar->ScrollInfo.nMax) - Bar->ScrollInfo.nMin;
    // The slider is left out when the space between the arrows is smaller than this length, so a
    // thumb of minimum size does not spill over them.
    const Integer minimum = ClampToInteger(std::max<int64_t>(
        range != 0 ? MulDivWide(int64_t(Bar->ScrollInfo.nPage), space, range) : 0, Bar->MinThumbSize));
    if (enabled && thumbSize > 0 && space >= minimum) {
      const TCI::TPart& slider = ci.ScrollParts[h ? TCI::spSliderH : TCI::spSliderV];
      const Integer from = thumbPos - Start(R, h);
      const win::RECT area = Span(local, h, from, from + thumbSize);
      const Integer state = PressedPart == spThumb ? 2 : hovered && ScrollTrackState.HotPart == spThumb ? 1 : 0;
      PaintPart(manager, slider, h ? "SCROLLSLIDERH" : "SCROLLSLIDERV", bmp.get(), area, state);
      PaintGlyph(manager, slider.Glyph, bmp.get(), area, state);
    }
  } else {
    // No room for a track or thumb: each arrow with its half of the background fills half the bar,
    // as in HitTestBar.
    const Integer half = len / 2;
    PaintPart(manager, first, firstName, bmp.get(), Span(local, h, 0, half), 0);
    PaintPart(manager, second, secondName, bmp.get(), Span(local, h, half, len), 0);
    paintArrow(btnFirst, h ? "SCROLLBTNLEFT" : "SCROLLBTNTOP", Span(local, h, 0, half), arrowState(spFirstArrow),
               false);
    paintArrow(btnSecond, h ? "SCROLLBTNRIGHT" : "SCROLLBTNBOTTOM", Span(local, h, half, len),
               arrowState(spSecondArrow), true);
  }
  if (!enabled) {
    TBgRequest again;
    GetWindowBackground(again, WndHandle, 0);
    // Over an image the finished bar is set aside, the background is laid down anew, and the bar
    // is blended back so that it looks faded. Over a plain colour a shadow in that colour does the
    // fading.
    if (again.Kind == 2 && again.Bmp) {
      rtl::TOwnedPtr<gui::TBitmap> bar(CreateBitmap32(w, hgt));
      win::BitBlt(bar->Canvas()->Handle(), 0, 0, w, hgt, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
      win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, hgt, again.Bmp->Canvas()->Handle(), again.X + R.left,
                  again.Y + R.top, win::SRCCOPY);
      BlendRectKeyed(bmp.get(), 0, 0, bar.get(), {0, 0, w - 1, hgt - 1}, 0.4, 0xFF00FF);
    } else {
      PaintSoftRoundShadow(bmp.get(), local, 60, again.Color, 0, 0);
    }
  }
  win::BitBlt(DC, R.left, R.top, w, hgt, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  return true;
}

// Paints both bars and the corner between them. Without a DC it takes the window's own and gives
// it back on every way out. ThumbOverride is passed on to both bars.
void TacScrollWnd::PaintScrollBars(win::HDC DC, Integer ThumbOverride) {
  if (CommonData) {
    if (CommonData->HoldPainting()) return;
    if (CommonData->OwnerControl && CommonData->OwnerControl->ControlState().Contains(gui::csCreating)) return;
    if (!win::IsWindowVisible(WndHandle) && !(CommonData->OwnerControl && CommonData->OwnerControl->Showing()))
      return;
    // An outdated cache is rebuilt first, since the bars take their background from it. The
    // command goes through the window and can end in its destruction, hence the test after it.
    if (CommonData->BgChanged) {
      SendSkinCommand(WndHandle, scPrepareCache, 0);
      if (!Serving()) return;
    }
  }
  if (!HBar || !VBar) return;
  const bool ownDC = !DC;
  if (ownDC) DC = win::GetWindowDC(WndHandle);
  rtl::TFinally release([&] {
    if (ownDC) win::ReleaseDC(WndHandle, DC);
  });
  win::RECT window{};
  win::GetWindowRect(WndHandle, &window);
  for (TacScrollBar* bar : {HBar, VBar}) {
    if (!bar->Shown) continue;
    win::RECT r = bar->Horizontal() ? GetHorzBarRect() : GetVertBarRect();
    // From screen to window coordinates, which the window DC uses with its origin at the window's
    // top left corner.
    win::OffsetRect(&r, -window.left, -window.top);
    const Integer pressed = ScrollTrackState.ActiveBar == bar->BarKind ? ScrollTrackState.PartUnderMouse : spNone;
    PaintScrollBar(bar, DC, ThumbOverride, pressed, r);
  }
  if (HBar->Shown && VBar->Shown && CommonData) {
    TsSkinManager* manager = CommonData->SkinManager();
    const Integer hw = GetScrollMetric(*HBar, 1, false), vw = GetScrollMetric(*VBar, 1, false);
    const Integer bottom = window.bottom - window.top - NcBottom;
    // The corner's left edge in window coordinates: a window 300 wide with a right border of 2 and
    // a vertical bar of 17 puts it at 300 - 2 - 17 = 281.
    const Integer left = BarOnLeft ? NcLeft : window.right - window.left - NcRight - vw;
    rtl::TOwnedPtr<gui::TBitmap> corner(CreateBitmap32(vw, hw));
    TBgRequest request;
    GetWindowBackground(request, WndHandle, 0);
    if (!Serving()) return;
    // The answer places the window's client area in the bitmap; the corner
    // lies in window coordinates, beside the client area.
    win::POINT client{0, 0};
    win::ClientToScreen(WndHandle, &client);
    const Integer cx = client.x - window.left, cy = client.y - window.top;
    if (request.Kind == 2 && request.Bmp)
      win::BitBlt(corner->Canvas()->Handle(), 0, 0, vw, hw, request.Bmp->Canvas()->Handle(), request.X + left - cx,
                  request.Y + bottom - hw - cy, win::SRCCOPY);
    else
      FillBitmapRect(corner.get(), {0, 0, vw, hw}, request.Color);
    // GripAtParentCorner compares with the parent's client area on the screen, so the corner is
    // moved back to screen coordinates for it.
    win::RECT screen{left + window.left, bottom - hw + window.top, left + vw + window.left, bottom + window.top};
    if (manager && GripAtParentCorner(screen)) {
      const Integer grip = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "GRIPIMAGE");
      if (manager->IsValidMaskIndex(grip)) {
        const TsMaskData& mask = manager->ma[size_t(grip)];
        TParentBgInfo self;
        MakeParentBgInfo(corner.get(), 0, 0, self);
        DrawMaskGlyph(corner.get(), {vw - MaskFrameWidth(mask), hw - MaskFrameHeight(mask)}, 0, 1, mask, self);
      }
    }
    win::BitBlt(DC, left, bottom - hw, vw, hw, corner->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  }
}

// Repaints a single bar with the given part pressed, and the thumb at the place the window
// reports. A kind that names neither bar leaves r empty, and PaintScrollBar refuses anything
// shorter than 2 pixels.
void TacScrollWnd::RepaintBar(Integer Kind, Integer PressedPart) {
  TacScrollBar* bar = Kind == win::SB_HORZ ? HBar : VBar;
  if (!bar || !bar->Shown) return;
  win::RECT window{}, r{};
  win::GetWindowRect(WndHandle, &window);
  GetBarRect(Kind, r);
  win::OffsetRect(&r, -window.left, -window.top);
  win::HDC dc = win::GetWindowDC(WndHandle);
  PaintScrollBar(bar, dc, -1, PressedPart, r);
  win::ReleaseDC(WndHandle, dc);
}

// Reads both bars' values anew and, if asked, paints them. While the window is hidden or its
// updating is held back nothing is read either.
void TacScrollWnd::UpdateScrollBars(bool Repaint) {
  if (!win::IsWindowVisible(WndHandle) || (CommonData && CommonData->Updating) || !HBar || !VBar) return;
  HBar->ReadInfo(WndHandle);
  VBar->ReadInfo(WndHandle);
  if (Repaint && !AnimationRunning) PaintScrollBars();
}

// ---------------------------------------------------------------- the mouse

void TacScrollWnd::NCMouseMove(rtl::TMessage& Message) {
  if (Message.WParam == win::WPARAM(win::HTHSCROLL) || Message.WParam == win::WPARAM(win::HTVSCROLL)) {
    ScrollTrackState.Window = WndHandle;
    const Integer kind = Message.WParam == win::WPARAM(win::HTHSCROLL) ? win::SB_HORZ : win::SB_VERT;
    // Entering a bar, or passing from one to the other, starts the hover. The bar's rectangle is
    // taken once here, and the timer tests against it: a mouse that leaves the window sends it no
    // further moves, so leaving has to be polled.
    if (kind != ScrollTrackState.HoveredBar) {
      ScrollTrackState.LastHotPart = ScrollTrackState.HotPart = spNone;
      GetBarRect(kind, HoverRect);
      ScrollTrackState.HoveredBar = kind;
      ScrollTrackState.HoverTimer = win::SetTimer(WndHandle, HoverTimerId, HoverInterval, nullptr);
      PaintScrollBars();
    }
  }
  PassOn(Message);
}

// The part of the pressed bar under the mouse at the time of the current message. Callers compare
// it with ClickedPart to learn whether the mouse is still on the part where the press began.
Integer TacScrollWnd::PartUnderMessage() {
  const Integer kind = ScrollTrackState.ActiveBar;
  TacScrollBar* bar = kind == win::SB_HORZ ? HBar : VBar;
  win::RECT r{};
  if (!bar || !GetBarRect(kind, r)) return spNone;
  return HitTestBar(*bar, r, MessagePoint());
}

// Starts a press: records the bar and part, sends the first scroll message for an arrow or page
// area, or sets up the drag for the thumb. The bar's values are read again first, because both the
// hit test and the drag depend on them.
void TacScrollWnd::NCLButtonDown(rtl::TMessage& Message) {
  const bool horizontal = Message.WParam == win::WPARAM(win::HTHSCROLL);
  ScrollTrackState.Window = WndHandle;
  ScrollTrackState.ScrollMessage = horizontal ? win::WM_HSCROLL : win::WM_VSCROLL;
  ScrollTrackState.ActiveBar = horizontal ? win::SB_HORZ : win::SB_VERT;
  TacScrollBar* bar = horizontal ? HBar : VBar;
  win::RECT r{};
  GetBarRect(bar->BarKind, r);
  bar->ReadInfo(WndHandle);
  const win::POINT p{Integer(int16_t(Message.LParam & 0xFFFF)), Integer(int16_t((Message.LParam >> 16) & 0xFFFF))};
  const Integer part = HitTestBar(*bar, r, p);
  ScrollTrackState.ClickedPart = part;
  const bool enabled = ScrollBarEnabled(*bar, WndHandle);
  Message.Result = 0;
  // A place that is no part starts no press, and ClickedPart is spNone, so MouseMove and LButtonUp
  // pass their messages on.
  if (part == spNone) {
    PassOn(Message);
    return;
  }
  if (part >= spFirstArrow && part <= spPageAfter) {
    if (enabled) {
      ScrollTrackState.PartUnderMouse = part;
      RepaintBar(bar->BarKind, part);
      // The window's handler may destroy the window (and free us): the
      // press ended with it.
      const rtl::TObjectWatch alive(this);
      const win::HWND wnd = WndHandle;
      // The part itself is sent as the scroll code, so the constants for arrows and page areas
      // have to agree with the system's line and page codes.
      SendScrollMessage(WndHandle, ScrollTrackState.ScrollMessage, part, 0);
      if (!alive.Alive() || !win::IsWindow(wnd) || WindowGoing) {
        // The state is cleared only if it is still about the lost window; a handler may have let
        // another window start tracking meanwhile.
        if (ScrollTrackState.Window == wnd) ScrollTrackState = TScrollTrackState();
        return;
      }
      // The first repeat has a timer and interval of its own; when it fires, Timer replaces it
      // with the steady one.
      ScrollTrackState.RepeatTimer = win::SetTimer(WndHandle, FirstRepeatTimerId, FirstRepeatInterval, nullptr);
    }
  } else if (part == spThumb) {
    if (!enabled) return;
    CalcThumb(*bar, r, Drag.Size, Drag.Position);
    Drag.Track = r;
    DraggingThumb = true;
    bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
    // With the mouse at 300 and the thumb starting at 292 the offset is 8; TrackThumb subtracts it
    // from each new mouse position.
    Drag.GrabOffset = Coord(p, horizontal) - Drag.Position;
    ScrollTrackState.LastThumbPos = bar->ScrollInfo.nPos;
    ScrollTrackState.PartUnderMouse = spThumb;
    DraggingThumb = false;  // the painter skips bars while a thumb is dragged
    RepaintBar(bar->BarKind, spThumb);
    DraggingThumb = true;
  }
  // With the capture the window also hears of moves and the release outside its bounds.
  // EndBarAction gives it back.
  win::SetCapture(WndHandle);
}

// One step of a drag: confines the thumb to the track as it was at the press, draws it there, and
// converts the place to a scroll position. The thumb is drawn at the mouse's place rather than at
// the rounded position, so it moves smoothly even over a small range.
void TacScrollWnd::TrackThumb(const win::POINT& Mouse) {
  const bool h = ScrollTrackState.ActiveBar == win::SB_HORZ;
  TacScrollBar* bar = h ? HBar : VBar;
  const Integer arrow = SystemArrow();
  const Integer trackStart = Start(Drag.Track, h) + arrow, trackEnd = End(Drag.Track, h) - arrow;
  Integer position = Coord(Mouse, h) - Drag.GrabOffset;
  position = std::max(position, trackStart);
  // The upper limit is applied last, so it wins if the thumb is longer than the track.
  position = std::min(position, trackEnd - Drag.Size);
  // The bar drawn with the thumb pressed at the new place.
  win::RECT window{};
  win::GetWindowRect(WndHandle, &window);
  win::RECT r = Drag.Track;
  win::OffsetRect(&r, -window.left, -window.top);
  // PaintScrollBar refuses to draw during a drag, so that other repaints do not move the thumb
  // back to nPos. The flag is lifted for this one call.
  DraggingThumb = false;
  ScrollTrackState.PartUnderMouse = spThumb;
  {
    win::HDC dc = win::GetWindowDC(WndHandle);
    PaintScrollBar(bar, dc, position - Start(Drag.Track, h) + Start(r, h), spThumb, r);
    win::ReleaseDC(WndHandle, dc);
  }
  DraggingThumb = true;
  // Positions count from nMin and stay within nMin .. nMax - max(nPage, 1) + 1.
  const win::SCROLLINFO& info = bar->ScrollInfo;
  // The reverse of CalcThumb's placing. With nMax 99 and nPage 10 the last position is 90; a track
  // from 17 to 183 and a thumb of 17 leave a travel of 149. A thumb at 92 gives 75 * 90 / 149 =
  // 45, the position that CalcThumb put at 92.
  const int64_t last = int64_t(info.nMax) - std::max<int64_t>(int64_t(info.nPage), 1) + 1;
  const int64_t travel = int64_t(trackEnd) - trackStart - Drag.Size;
  int64_t wide = info.nMin;
  if (last > info.nMin && travel > 0)
    wide = info.nMin + MulDivWide(int64_t(position) - trackStart, last - info.nMin, travel);
  const Integer value = Integer(std::clamp<int64_t>(wide, info.nMin, std::max<int64_t>(last, info.nMin)));
  // Several pixels may stand for the same position, so a message goes out only when the value
  // differs from the last one.
  if (value != ScrollTrackState.LastThumbPos) {
    bar->ScrollInfo.nTrackPos = value;
    // While the handler scrolls, Busy keeps WM_NCPAINT and the mouse wheel's update from
    // repainting the bars under the drag.
    Busy = true;
    SendScrollMessage(WndHandle, ScrollTrackState.ScrollMessage, win::SB_THUMBTRACK, value);
    Busy = false;
  }
  ScrollTrackState.LastThumbPos = value;
}

void TacScrollWnd::MouseMove(rtl::TMessage& Message) {
  if (DraggingThumb) {
    TrackThumb(MessagePoint());
    Message.Result = 0;
    return;
  }
  if (ScrollTrackState.ClickedPart == spNone || ScrollTrackState.Window != WndHandle) {
    PassOn(Message);
    return;
  }
  const Integer part = PartUnderMessage();
  // Once the mouse leaves the pressed part it is shown released and the repeat pauses, but the
  // press stays open: coming back onto the part resumes both.
  ScrollTrackState.PartUnderMouse = part == ScrollTrackState.ClickedPart ? part : spNone;
  RepaintBar(ScrollTrackState.ActiveBar, ScrollTrackState.PartUnderMouse);
  Message.Result = 0;
}

// Ends hover and press without drawing, for a window that is being disabled, unhooked or
// destroyed. It returns whether there was anything to end, which WM_ENABLE uses to decide on a
// repaint.
bool TacScrollWnd::EndBarActionUnpainted() {
  // The hover timer is the window's: it would tick there for good.
  if (win::IsWindow(WndHandle)) win::KillTimer(WndHandle, HoverTimerId);
  bool ended = false;
  if (ScrollTrackState.Window == WndHandle && ScrollTrackState.HoveredBar != spNone) {
    ScrollTrackState.HoverTimer = 0;
    ScrollTrackState.HoveredBar = ScrollTrackState.LastHotPart = ScrollTrackState.HotPart = spNone;
    ended = true;
  }
  if (ScrollTrackState.Window != WndHandle || ScrollTrackState.ClickedPart == spNone) return ended;
  // A living window gets the closing scroll messages and loses the capture. For one already gone,
  // resetting the state is all that is left to do.
  if (win::IsWindow(WndHandle))
    EndBarAction(true, false);
  else
    ScrollTrackState = TScrollTrackState();
  return true;
}

// Closes the press of this window: capture, timer, closing scroll messages, state, repaint. It
// returns false if there was no press here. Release is false when the capture has already been
// lost. True is returned even if a handler freed the adapter, so the caller must check for that
// itself before touching a member.
bool TacScrollWnd::EndBarAction(bool Release, bool Repaint) {
  const Integer part = ScrollTrackState.ClickedPart;
  if (part == spNone || ScrollTrackState.Window != WndHandle) return false;
  // The open list of a combo box holds the capture the system gave it:
  // losing it would close the list.
  if (Release && !KeepsCapture() && win::GetCapture() == WndHandle) {
    // Let go of first: the capture's loss ends nothing twice.
    ScrollTrackState.Window = nullptr;
    win::ReleaseCapture();
    ScrollTrackState.Window = WndHandle;
  }
  if (part >= spFirstArrow && part <= spPageAfter) win::KillTimer(WndHandle, ScrollTrackState.RepeatTimer);
  Busy = true;
  const bool dragged = DraggingThumb;
  // The window's handler of a scroll message may free the window and this
  // adapter: the press is over all the same.
  const rtl::TObjectWatch alive(this);
  const win::HWND wnd = WndHandle;
  // This must be asked after each message and before the next use of a member. It captures the
  // handle in wnd because WndHandle can no longer be read once the adapter is freed.
  const auto gone = [&] {
    if (alive.Alive()) return false;
    if (ScrollTrackState.Window == wnd) ScrollTrackState = TScrollTrackState();
    return true;
  };
  if (DraggingThumb) {
    if (!WindowGoing)
      SendScrollMessage(WndHandle, ScrollTrackState.ScrollMessage, win::SB_THUMBPOSITION, ScrollTrackState.LastThumbPos);
    if (gone()) return true;
    // Cleared after the final thumb message and before the repaint, which PaintScrollBar would
    // otherwise refuse.
    DraggingThumb = false;
  }
  if (!WindowGoing)
    SendScrollMessage(WndHandle, ScrollTrackState.ScrollMessage, win::SB_ENDSCROLL,
                      part == spThumb && dragged ? ScrollTrackState.LastThumbPos : 0);
  if (gone()) return true;
  Busy = false;
  if (WindowGoing) Repaint = false;
  // Kept aside because the next line clears ActiveBar, while the repaint still has to know which
  // bar was pressed.
  const Integer bar = ScrollTrackState.ActiveBar;
  ScrollTrackState.ClickedPart = ScrollTrackState.PartUnderMouse = ScrollTrackState.ActiveBar = spNone;
  ScrollTrackState.RepeatTimer = 0;
  ScrollTrackState.ScrollMessage = 0;
  if (Repaint) RepaintBar(bar, spNone);
  return true;
}

// A release that ends a press of a bar is handled here; any other is passed on unchanged.
void TacScrollWnd::LButtonUp(rtl::TMessage& Message) {
  const rtl::TObjectWatch alive(this);
  if (!EndBarAction()) {
    PassOn(Message);
    return;
  }
  // The scroll messages' handlers may have freed the window and us.
  if (!alive.Alive() || Unhooked) return;
  const std::string owner = CommonData && CommonData->OwnerControl ? CommonData->OwnerControl->ClassName() : "";
  // For these owners, and for a window that keeps its capture, the release stops here. Others
  // still get the message, with the mouse's screen position in LParam.
  if (owner == "TImageEnView" || owner == "TImageEnVect" || KeepsCapture()) return;
  const win::DWORD pos = win::GetMessagePos();
  Message.LParam = win::LPARAM(pos);
  PassOn(Message);
}

// Serves the hover timer and the two repeat timers. If neither is recorded as running, the message
// goes to the previous handler first, and the passed flag keeps the default branch from delivering
// it twice.
void TacScrollWnd::Timer(rtl::TMessage& Message) {
  bool passed = false;
  if (!ScrollTrackState.HoverTimer && !ScrollTrackState.RepeatTimer) {
    PassOn(Message);
    passed = true;
  }
  switch (Message.WParam) {
    case HoverTimerId: {
      if (DraggingThumb) break;
      win::POINT cursor{};
      win::GetCursorPos(&cursor);
      if (win::PtInRect(&HoverRect, cursor)) {
        TacScrollBar* bar = ScrollTrackState.HoveredBar == win::SB_HORZ ? HBar : VBar;
        ScrollTrackState.HotPart = bar ? HitTestBar(*bar, HoverRect, cursor) : spNone;
        // A tick paints only when the hot part has changed. Entering a bar sets both parts to
        // spNone, so the first tick over a part draws it hot.
        if (ScrollTrackState.HotPart != ScrollTrackState.LastHotPart) RepaintBar(ScrollTrackState.HoveredBar, spNone);
        ScrollTrackState.LastHotPart = ScrollTrackState.HotPart;
      } else {
        // The mouse has left the bar: the timer is stopped and the state cleared, so that the next
        // move onto a bar counts as entering again.
        win::KillTimer(WndHandle, HoverTimerId);
        ScrollTrackState.HoverTimer = 0;
        ScrollTrackState.HoveredBar = ScrollTrackState.LastHotPart = ScrollTrackState.HotPart = spNone;
        PaintScrollBars();
      }
      break;
    }
    case FirstRepeatTimerId:
      // System timers repeat, so the first one has to be stopped by hand to fire a single time.
      win::KillTimer(WndHandle, FirstRepeatTimerId);
      ScrollTrackState.RepeatTimer = win::SetTimer(WndHandle, RepeatTimerId, RepeatInterval, nullptr);
      Message.Result = 0;
      break;
    case RepeatTimerId: {
      const Integer part = PartUnderMessage();
      ScrollTrackState.PartUnderMouse = part == ScrollTrackState.ClickedPart ? part : spNone;
      RepaintBar(ScrollTrackState.ActiveBar, ScrollTrackState.PartUnderMouse);
      // Scrolling repeats only while the mouse is on the part it pressed; the timer itself keeps
      // running, so it goes on when the mouse returns.
      if (ScrollTrackState.PartUnderMouse != spNone) {
        Busy = true;
        SendScrollMessage(WndHandle, ScrollTrackState.ScrollMessage, ScrollTrackState.ClickedPart, 0);
        Busy = false;
      }
      Message.Result = 0;
      break;
    }
    default:
      if (!passed) PassOn(Message);
      break;
  }
  // Each tick also reads the bars' values again, so a position the window changed by itself shows
  // up. This waits while a thumb is dragged or a scroll message is under way.
  if (!Busy && !DraggingThumb) UpdateScrollBars(true);
}

// ---------------------------------------------------------------- procedure

// The messages handled before the skin is asked about: true when done.
bool TacScrollWnd::BeforeSkinTest(rtl::TMessage& Message) {
  // Destruction must be handled whether or not the window is skinned, so it comes before that
  // test. The context menu message only prepares the owner's menu and then continues as usual.
  // WM_UPDATEUISTATE ends here, as does the recreate message for a hidden combo box.
  switch (Message.Msg) {
    case win::WM_DESTROY:
    case win::WM_NCDESTROY:
      HandleDestroy(Message);
      return true;
    case win::WM_CONTEXTMENU:
      AttachOwnerPopupMenu();
      return false;
    case win::WM_UPDATEUISTATE:
      return true;
    case win::CM_RECREATEWND:
      return !win::IsWindowVisible(WndHandle) && CommonData &&
             dynamic_cast<gui::TCustomComboBox*>(CommonData->OwnerControl);
    default:
      return false;
  }
}

void TacScrollWnd::WhileUnskinned(rtl::TMessage& Message) {
  // Of the skin commands only the loading of this control's own skin matters here: its indexes are
  // brought up to date, so that the next message can find the control skinned. The command is
  // passed on like the rest.
  if (CommonData && Message.Msg == SkinCommandMessage && SkinCommandOf(Message.WParam) == scSkinLoaded &&
      Message.LParam == win::LPARAM(CommonData->SkinManager()))
    CommonData->UpdateIndexes();
  PassOn(Message);
}

void TacScrollWnd::ScrollSkinCommand(rtl::TMessage& Message) {
  // LParam names the skin manager the command is about. With several managers in one program, a
  // control reacts to the loading, refresh and removal of its own skin only.
  const bool ours = Message.LParam == win::LPARAM(CommonData->SkinManager());
  // A child told, or the control's own answer, may free the control (and
  // its state with it): nothing more of either then.
  const win::HWND handle = WndHandle;
  // Without an owner control the form stands in as the object to watch. If there is neither, the
  // window handle alone shows whether everything is still there.
  gui::TControl* const control =
      CommonData->OwnerControl ? CommonData->OwnerControl : static_cast<gui::TControl*>(CommonData->ProviderForm());
  const rtl::TObjectWatch controlAlive(control);
  const auto gone = [&] { return (control && !controlAlive.Alive()) || !win::IsWindow(handle); };
  switch (SkinCommandOf(Message.WParam)) {
    case scSkinLoaded:
      if (ours) {
        CommonData->UpdateIndexes();
        BroadcastToChildren(Message);
        if (gone()) return;
      }
      break;
    case scSkinRemoved:
      if (ours) RestoreStdColors();
      break;
    case scSkinRefresh:
      if (ours) {
        CommonData->UpdateIndexes();
        CommonData->BgChanged = true;
      }
      break;
    case scRepaint:
      if (CommonData->Updating)
        RepaintWhenResumed(win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
      break;
    case scIsSkinned:
      Message.Result = 1;
      return;
    case scSetUpdating:
      CommonData->SetUpdating(SkinCommandFlag(Message.WParam));
      break;
    case scSetSection:
      if (Message.LParam) CommonData->SetSkinSection(reinterpret_cast<TacSectionInfo*>(Message.LParam)->SectionName);
      break;
    case scGetColor:
      // The previous handler is asked first; a result of 0 counts as no answer, and the control's
      // own colour is given then.
      PassOn(Message);
      if (Message.Result == 0 && !gone()) Message.Result = CommonData->GetStateColor(0, nullptr);
      return;
    case scGetBackground:
      PassOn(Message);
      // A Kind still 0 after the previous handler means that nobody has filled the request in, so
      // the answer comes from this control's data.
      if (auto* request = reinterpret_cast<TBgRequest*>(Message.LParam); request && request->Kind == 0 && !gone())
        CommonData->AnswerBgRequest(*request, 0, nullptr);
      return;
    case scGetApplication:
      Message.Result = win::LRESULT(gui::Application);
      return;
    default:
      break;
  }
  PassOn(Message);
}

// The bars' non-client messages: true when done.
bool TacScrollWnd::BarNonClientMessage(rtl::TMessage& Message) {
  const bool scrollHit = Message.WParam == win::WPARAM(win::HTHSCROLL) || Message.WParam == win::WPARAM(win::HTVSCROLL);
  switch (Message.Msg) {
    case win::WM_NCCALCSIZE:
      NCCalcSize(Message);
      return true;
    case win::WM_NCHITTEST:
      NCHitTest(Message);
      return true;
    case win::WM_NCPAINT:
      if (win::IsWindowVisible(WndHandle)) {
        // Asking whether painting is suspended can free the data, so the watch is set up before
        // the question and read after it.
        const rtl::TObjectWatch data(CommonData);
        if (!CommonData->PaintingSuspended() && data.Alive() && !Busy) PaintScrollBars();
      }
      PassOn(Message);
      return true;
    case win::WM_NCMOUSEMOVE:
      NCMouseMove(Message);
      return true;
    case win::WM_NCLBUTTONDOWN:
    // A double click counts as another press, so quick clicks on an arrow each scroll once.
    case win::WM_NCLBUTTONDBLCLK:
      if (scrollHit)
        NCLButtonDown(Message);
      else
        PassOn(Message);
      return true;
    case win::WM_NCRBUTTONDOWN:
    case win::WM_NCRBUTTONUP:
    case win::WM_NCMBUTTONDOWN:
    case win::WM_NCMBUTTONUP:
      // Right and middle buttons on a bar are swallowed, so the system's default handling of them,
      // such as its scroll bar menu, does not start.
      if (scrollHit)
        Message.Result = 0;
      else
        PassOn(Message);
      return true;
    default:
      return false;
  }
}

void TacScrollWnd::WhileSkinned(rtl::TMessage& Message) {
  // The bars' own messages come first; what is left is the handling of the client area, the timers
  // and the messages that make the cached image outdated.
  if (BarNonClientMessage(Message)) return;
  switch (Message.Msg) {
    // The window's image shows its enabled state and is written in its
    // font: either changed, it is made again.
    case win::WM_ENABLE:
      // Disabled, the window takes no mouse: a bar part hot or pressed
      // under it is so no longer (the press ends as on a release).
      if (!Message.WParam && EndBarActionUnpainted() && win::IsWindowVisible(WndHandle)) PaintScrollBars();
      [[fallthrough]];
    case win::WM_SETFONT:
      CommonData->BgChanged = true;
      break;
    case win::WM_STYLECHANGED:
      if (ChangeGuard) {
        Message.Result = 0;
        return;
      }
      // The index is negative, so it is widened with its sign before the comparison with WParam.
      // The new extended style tells whether the vertical bar has moved to the other side.
      if (Message.WParam == win::WPARAM(win::LONG_PTR(win::GWL_EXSTYLE)) && Message.LParam)
        BarOnLeft = reinterpret_cast<win::STYLESTRUCT*>(Message.LParam)->styleNew & win::WS_EX_LEFTSCROLLBAR;
      PassOn(Message);
      return;
    case win::WM_SYSCOMMAND:
      if (Message.WParam == 0xF077) return;
      PassOn(Message);
      return;
    case win::WM_TIMER:
      Timer(Message);
      return;
    case win::WM_MOUSEMOVE:
      MouseMove(Message);
      return;
    case win::WM_LBUTTONUP:
      LButtonUp(Message);
      return;
    case win::WM_CAPTURECHANGED:
      // The window hidden or disabled, or another window took the mouse,
      // while a bar was pressed: the press ends there, as on a release.
      PassOn(Message);
      // LParam is the window that now has the capture. If that is this window, the press goes on;
      // otherwise it ends without another release of a capture that is already lost.
      if (reinterpret_cast<win::HWND>(Message.LParam) != WndHandle) EndBarAction(false);
      return;
    case win::CM_BASE + 0x29:  // the framework's bounds-changed notification
      // With a size fixed in WindowSize, the window is put back to it after the previous handler
      // has run, and the frame is calculated anew. The flags leave place and order as they are and
      // suppress the message that would let the size be altered again.
      if (WindowSize.cx != 0) {
        PassOn(Message);
        if (Message.Result == 0)
          win::SetWindowPos(WndHandle, nullptr, 0, 0, WindowSize.cx, WindowSize.cy,
                            win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED | win::SWP_NOCOPYBITS |
                                win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
        return;
      }
      break;
    default:
      break;
  }
  PassOn(Message);
  // The previous handler may have scrolled in response, so the bars are read and painted after it
  // and not before.
  if ((Message.Msg == win::WM_MOUSEWHEEL || Message.Msg == win::CM_BASE + 0x43) && !Busy) UpdateScrollBars(true);
  if (Message.Msg == win::CM_BASE + 0x07) UpdateScrollBars(true);
}

void TacScrollWnd::WndProc(rtl::TMessage& Message) {
  // Once the adapter is unhooked its bars are gone, so none of the handlers below may run.
  if (BeforeSkinTest(Message) || Unhooked) return;
  if (!CommonData || !CommonData->Skinned(false))
    WhileUnskinned(Message);
  else if (Message.Msg == SkinCommandMessage)
    ScrollSkinCommand(Message);
  else
    WhileSkinned(Message);
}

// Undoes Hook and optionally frees the adapter. It returns whether the window procedure was
// restored. With Free false the object stays, marked by Unhooked if the restoring succeeded, and a
// later call with Free set tries again if it did not.
bool UnhookScrollAdapter(win::HWND Handle, bool Free, bool RefreshKind, TacScrollWnd*& Adapter) {
  if (!Adapter) return false;
  bool outcome = Adapter->Unhooked;
  if (!Adapter->Unhooked && Adapter->CommonData && Adapter->CommonData->OwnerControl) {
    // The procedure goes back only while it is ours.
    Adapter->EndBarActionUnpainted();
    outcome = Adapter->RestoreHook();
    win::RemovePropA(Handle, AdapterProperty);
    Adapter->RestoreStdColors();
    for (TacScrollBar*& bar : {std::ref(Adapter->HBar), std::ref(Adapter->VBar)}) {
      if (bar) bar->Owner = nullptr;
      delete bar;
      // The pointers are cleared because an adapter that is not freed can still be called; the
      // painters and Destruct cope with null bars.
      bar = nullptr;
    }
    // The frame is refreshed last, when the bars and the window property are gone, so the window
    // lays itself out without the adapter's share.
    if (win::IsWindowVisible(Handle)) RefreshWindowFrame(Handle, RefreshKind);
    Adapter->Unhooked = outcome;
  }
  if (Free) {
    if (!Adapter->Unhooked) outcome = Adapter->RestoreHook();
    // The saved method is emptied before the adapter is freed, and after the last use RestoreHook
    // could make of it.
    Adapter->SavedMethod = {};
    FreeAdapter(Adapter);
  }
  return outcome;
}

// Returns null if the window has no scroll adapter or the kind names neither bar. The bar belongs
// to its adapter and is deleted with it, so the pointer should not be kept.
TacScrollBar* GetScrollBarOfWindow(win::HWND Handle, Integer Kind) {
  auto* adapter = dynamic_cast<TacScrollWnd*>(GetAdapterOfWindow(Handle));
  if (!adapter) return nullptr;
  return Kind == win::SB_HORZ ? adapter->HBar : Kind == win::SB_VERT ? adapter->VBar : nullptr;
}

// Kind 3 sets both bars. The new length shows at the next painting, as CalcThumb reads it each
// time. A true result means that the adapter and kind were accepted, even if a bar does not exist
// at the moment.
bool SetMinThumbSize(win::HWND Handle, Integer Kind, Integer Size) {
  auto* adapter = dynamic_cast<TacScrollWnd*>(GetAdapterOfWindow(Handle));
  // A kind that names neither bar sets nothing.
  if (!adapter || (Kind != win::SB_HORZ && Kind != win::SB_VERT && Kind != 3)) return false;
  if ((Kind == win::SB_HORZ || Kind == 3) && adapter->HBar) adapter->HBar->MinThumbSize = Size;
  if ((Kind == win::SB_VERT || Kind == 3) && adapter->VBar) adapter->VBar->MinThumbSize = Size;
  return true;
}

}  // namespace skin
