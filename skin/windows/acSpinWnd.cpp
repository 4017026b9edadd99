/*
 * Draws an up-down control and a track bar with skin images in place of their native look. Each
 * window procedure answers paint requests itself: it measures the window, composes the picture in
 * the cache bitmap owned by CommonData, then copies that to the screen, while other messages still
 * reach the inherited procedure. MouseDown, set by the button messages, links input to painting by
 * choosing the pressed images. Composing calls out to the parent and the native control, which can
 * take the skin or its state away, so pointers are tested again after such calls and painting
 * stops if they are gone.
 */
#include "skin/windows/acSpinWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAdapterPainting.h"

RTL_IMPLEMENT_CLASS(skin::TacSpinWnd)
RTL_IMPLEMENT_CLASS(skin::TacTrackWnd)

namespace skin {

using rtl::Integer;

namespace {

using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

// Turns a 32-bit bitmap over: left to right (Columns) or top to bottom.
void MirrorBitmap(gui::TBitmap* Bmp, bool Columns) {
  const Integer w = Bmp->Width(), h = Bmp->Height();
  if (Columns) {
    for (Integer y = 0; y < h; ++y) {
      // One pixel is four bytes, so reversing whole 32-bit values keeps each pixel's channels in
      // order.
      auto* row = reinterpret_cast<uint32_t*>(Bmp->ScanLine(y));
      std::reverse(row, row + w);
    }
    return;
  }
  std::vector<uint8_t> swap(size_t(w) * 4);
  // Rows are swapped in pairs from the outside in, so running past h / 2 would undo the work. With
  // h = 5, rows 0 and 4 and rows 1 and 3 change places and row 2 stays.
  for (Integer y = 0; y < h / 2; ++y) {
    uint8_t* a = Bmp->ScanLine(y);
    uint8_t* b = Bmp->ScanLine(h - 1 - y);
    std::memcpy(swap.data(), a, swap.size());
    std::memcpy(a, b, swap.size());
    std::memcpy(b, swap.data(), swap.size());
  }
}

// Sending the message runs the window procedure before this returns, without waiting for an
// invalid region. The zero WParam reaches Paint as a null Given.
void PaintNow(win::HWND Wnd) { win::SendMessageA(Wnd, win::WM_PAINT, 0, 0); }

}  // namespace

// ---------------------------------------------------------------- spin

TSpinHalves SpinHalves(Integer W, Integer H, bool Vertical, Integer LeftOffset) {
  // The halves meet when the size is even and share one line when it is odd: H = 20 gives 0-10 and
  // 10-20, H = 21 gives 0-11 and 10-21. LeftOffset narrows only the upright layout.
  if (Vertical) return {{LeftOffset, 0, W, (H + 1) / 2}, {LeftOffset, H / 2, W, H}};
  return {{0, 0, (W + 1) / 2, H}, {W / 2, 0, W, H}};
}

bool TacSpinWnd::IsVertical() { return !(win::GetWindowLongA(WndHandle, win::GWL_STYLE) & win::UDS_HORZ); }

void TacSpinWnd::ReadStates() {
  // Both states start at 0, so a pointer outside the window leaves neither half lit, even while
  // MouseDown is set. WindowBounds must be fresh, as it is compared with the cursor's screen
  // position.
  FirstState = SecondState = 0;
  win::POINT p{};
  win::GetCursorPos(&p);
  // Disabled, it takes no mouse: neither half is hot or pressed.
  if (!win::IsWindowEnabled(WndHandle) || !win::PtInRect(&WindowBounds, p)) return;
  // The first half is the window less its second half.
  win::RECT first = WindowBounds;
  // Integer division gives the odd line to the first half, as SpinHalves does: a height of 21
  // loses 10 and leaves 11 rows.
  if (IsVertical())
    first.bottom -= WindowSize.cy / 2;
  else
    first.right -= WindowSize.cx / 2;
  // 1 is hot and 2 is pressed; the value later picks the image frame for both the face and the
  // arrow.
  const Integer state = 1 + (MouseDown ? 1 : 0);
  (win::PtInRect(&first, p) ? FirstState : SecondState) = state;
}

void TacSpinWnd::PrepareCache() {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager) return;
  // The control told of its section, and the parent asked for the
  // background, may free the skin (or the skin state): nothing more then.
  const rtl::TObjectWatch managerAlive(manager);
  // To be called after each step that can run outside code. It also fails when CommonData has
  // moved to another manager, since the indexes and masks read below belong to this one.
  const auto goesOn = [&] {
    return managerAlive.Alive() && !Unhooked && CommonData && CommonData->SkinManager() == manager;
  };
  // A section the skin doesn't have falls back to the button section, so the halves still get a
  // face.
  if (manager->GetSectionIndex(CommonData->SkinSection()) < 0) CommonData->SetSkinSection("BUTTON");
  if (!goesOn()) return;
  TBgRequest request;
  GetWindowBackground(request, ParentHandle, 0);
  if (!goesOn()) return;
  TParentBgInfo background;
  BgRequestToInfo(request, background);
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  // The cache must match the window before drawing, because the halves are laid out in window
  // coordinates.
  if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
  const bool vertical = IsVertical();
  const TSpinHalves halves = SpinHalves(w, h, vertical, LeftOffset);
  const auto& arrows = manager->CommonIndexes.ScrollParts;
  const Integer arrowIndex[2] = {
      vertical ? arrows[TsCommonIndexes::spBtnTop].Glyph : arrows[TsCommonIndexes::spBtnLeft].Glyph,
      vertical ? arrows[TsCommonIndexes::spBtnBottom].Glyph : arrows[TsCommonIndexes::spBtnRight].Glyph};
  const win::RECT* rects[2] = {&halves.First, &halves.Second};
  const Integer states[2] = {FirstState, SecondState};
  TParentBgInfo self;
  // The arrows use the cache as their background, so they blend with the face already painted
  // there. This is why each face comes before its arrow.
  MakeParentBgInfo(cache, 0, 0, self);
  for (int i = 0; i < 2; ++i) {
    const win::RECT& r = *rects[i];
    // The rectangle is relative to the control, while the point after it is the same corner in the
    // parent, so the background lines up. On an odd size the second half is painted later, over
    // the shared line.
    PaintControlItem(CommonData, background, 0, states[i], r,
                     {OriginInParent.x + r.left, OriginInParent.y + r.top}, cache, true);
    // Without an arrow image the half keeps its plain face.
    if (!manager->IsValidMaskIndex(arrowIndex[i])) continue;
    const TsMaskData& mask = manager->ma[size_t(arrowIndex[i])];
    const Integer fw = MaskFrameWidth(mask), fh = std::max<Integer>(MaskFrameHeight(mask), 1);
    // Centres the glyph in its half: a half 17 wide with a frame 7 wide starts it 5 pixels in.
    DrawMaskGlyph(cache,
                  {r.left + (r.right - r.left - fw) / 2, r.top + (r.bottom - r.top - fh) / 2}, states[i], 1, mask,
                  self);
  }
  CommonData->BgChanged = false;
}

void TacSpinWnd::Paint(win::HDC Given) {
  // Geometry comes first, because ReadStates tests the cursor against WindowBounds and WindowSize.
  ReadWindowGeometry(WndHandle);
  ReadStates();
  win::PAINTSTRUCT ps{};
  win::BeginPaint(WndHandle, &ps);
  // Declared before dc, so on each return dc is destroyed first and EndPaint runs last.
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  CommonData->Updating = CommonData->PaintingSuspended();
  if (CommonData->Updating) return;
  TOwnDC dc(WndHandle, Given);
  // Marks the cache as stale, so the picture is composed anew for the states just read.
  CommonData->BgChanged = true;
  PrepareCache();
  // PrepareCache may return early because the skin state went away, so both pointers are tested
  // again before use.
  if (!CommonData || !CommonData->CacheBitmap) return;
  const win::HDC source = CommonData->CacheBitmap->Canvas()->Handle();
  // On an upright control the columns left of LeftOffset are not part of the halves and are not
  // copied.
  if (IsVertical())
    win::BitBlt(dc, LeftOffset, 0, WindowSize.cx - LeftOffset, WindowSize.cy, source, LeftOffset, 0, win::SRCCOPY);
  else
    win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, source, 0, 0, win::SRCCOPY);
}

void TacSpinWnd::WndProc(rtl::TMessage& Message) {
  // Kept in a local so that the window can be tested with IsWindow after the inherited procedure
  // has run.
  const win::HWND handle = WndHandle;
  // A skin without the adapter's section still paints it (as a button).
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  const bool skinned = manager && manager->Active() && !manager->gd.empty();
  switch (Message.Msg) {
    case win::WM_PAINT:
      if (!skinned) break;
      Paint(reinterpret_cast<win::HDC>(Message.WParam));
      return;
    // Paint covers the control itself, so the native erase and frame drawing are held back while
    // skinned.
    case win::WM_ERASEBKGND:
    case win::WM_NCPAINT:
      if (!skinned) break;
      return;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
      // Set before the inherited call, so a capture change sent during the release finds MouseDown
      // already false and asks for no extra repaint. The repaint afterwards shows the new state at
      // once.
      MouseDown = Message.Msg == win::WM_LBUTTONDOWN;
      TacMainWnd::WndProc(Message);
      if (win::IsWindow(handle)) PaintNow(handle);
      return;
    case win::WM_CAPTURECHANGED:
      // The press ends without a release (the window hidden or disabled):
      // it shows up again.
      TacMainWnd::WndProc(Message);
      if (std::exchange(MouseDown, false) && win::IsWindow(handle)) win::InvalidateRect(handle, nullptr, win::FALSE);
      return;
    case win::WM_MOUSELEAVE:
      // The repaint reads the cursor again, finds it outside and drops the hot state.
      win::InvalidateRect(handle, nullptr, win::FALSE);
      break;
    case win::WM_MOUSEMOVE: {
      // The inherited procedure gets the move first, so the branches below return rather than
      // break; falling through would deliver it twice.
      TacMainWnd::WndProc(Message);
      if (!DefaultManager || DefaultManager->ComponentState().Contains(rtl::csDesigning) ||
          !win::IsWindowEnabled(handle))
        return;
      win::POINT p{};
      win::GetCursorPos(&p);
      win::RECT r{};
      win::GetWindowRect(handle, &r);
      if (win::PtInRect(&r, p)) {
        // Already active, the control still repaints, because the pointer may have crossed from
        // one half to the other.
        if (DefaultManager->ActiveControl == handle)
          PaintNow(handle);
        else
          DefaultManager->SetActiveControl(handle);
      } else if (DefaultManager->ActiveControl == handle) {
        // Moves can arrive with the pointer outside, as under mouse capture, so the active mark is
        // cleared here too.
        DefaultManager->SetActiveControl(nullptr);
      }
      return;
    }
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
}

// ---------------------------------------------------------------- track bar

std::vector<Integer> TrackTickPositions(const win::RECT& Channel, const win::RECT& Thumb, Integer Count,
                                        bool Vertical, double& Step) {
  // Ticks follow the thumb's centre, so they start half a thumb inside the channel and span the
  // channel less one thumb. A channel from 10 to 210 with a thumb 10 long and 11 ticks gives start
  // 15, travel 190 and Step 19: 15, 34 and so on to 205.
  Step = 0;
  std::vector<Integer> ticks;
  if (Count < 1) return ticks;
  const Integer start = Vertical ? Channel.top + (Thumb.bottom - Thumb.top) / 2
                                 : Channel.left + (Thumb.right - Thumb.left) / 2;
  // A single tick has no step: it marks the channel's start.
  if (Count > 1) {
    // Widened to 64 bits so that extreme rectangles from the control can't overflow the
    // subtraction. A thumb longer than the channel gives a negative travel, hence the absolute
    // values below.
    const int64_t travel = Vertical ? (int64_t(Channel.bottom) - Channel.top) - (int64_t(Thumb.bottom) - Thumb.top)
                                    : (int64_t(Channel.right) - Channel.left) - (int64_t(Thumb.right) - Thumb.left);
    // More ticks than pixels to travel over mark every pixel: as many
    // ticks as pixels mark the same ones, and the count is the control's
    // to answer, anything up to the type's limit.
    if (int64_t(Count) - 1 > std::abs(travel)) Count = Integer(std::abs(travel) + 1);
    // The count may just have dropped to 1 when there is no travel, and dividing by zero is
    // avoided by leaving Step at 0.
    if (Count > 1) Step = double(travel) / double(Count - 1);
  }
  ticks.reserve(size_t(Count));
  // Each position is worked out from i rather than added to the last one, so rounding errors don't
  // build up.
  for (Integer i = 0; i < Count; ++i) ticks.push_back(Integer(std::nearbyint(i * Step + start)));
  return ticks;
}

bool TacTrackWnd::IsVertical() { return (win::GetWindowLongA(WndHandle, win::GWL_STYLE) & win::TBS_VERT) != 0; }

void TacTrackWnd::PaintTicks(TsSkinManager* Manager, const win::RECT& R, const win::RECT& Thumb, Integer Count) {
  const win::DWORD style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  if (style & win::TBS_NOTICKS) return;
  const bool vertical = IsVertical();
  // TBS_BOTH wins over TBS_TOP; with neither set, ticks go below or to the right. On an upright
  // bar the same top bit means the left side.
  const bool both = style & win::TBS_BOTH, before = both || (style & win::TBS_TOP),
             after = both || !(style & win::TBS_TOP);
  const std::vector<Integer> ticks = TrackTickPositions(R, Thumb, Count, vertical, TickStep);
  const Integer thumbThickness = vertical ? Thumb.right - Thumb.left : Thumb.bottom - Thumb.top;
  const Integer channelThickness = vertical ? R.right - R.left : R.bottom - R.top;
  // Clears the part of the thumb that stands out beyond the channel, plus 2 pixels. A thumb 21
  // thick on a channel 5 thick gives (21 - 5) / 2 + 2 = 10 from the channel's edge.
  const Integer gap = (thumbThickness - channelThickness) / 2 + 2;
  const Integer maskIndex = Manager->GetMaskIndex(TrackBarSection, "TRACKBAR", vertical ? "TICKVERT" : "TICKHORZ");
  gui::TBitmap* cache = CommonData->CacheBitmap;
  TParentBgInfo self;
  MakeParentBgInfo(cache, 0, 0, self);
  // Ticks off the image (a channel the control gives wider than itself)
  // are not drawn.
  const auto offImage = [&](const win::POINT& p, Integer W, Integer H) {
    // The sums are 64-bit, so a far-off position can't wrap round and pass as visible.
    return p.x >= cache->Width() || p.y >= cache->Height() || int64_t(p.x) + W <= 0 || int64_t(p.y) + H <= 0;
  };
  auto drawTick = [&](win::POINT p) {
    if (Manager->IsValidMaskIndex(maskIndex)) {
      const TsMaskData& mask = Manager->ma[size_t(maskIndex)];
      // The image is moved back by its whole frame along the bar, so it ends at the tick position
      // instead of starting there.
      if (vertical)
        p.y -= MaskFrameHeight(mask);
      else
        p.x -= MaskFrameWidth(mask);
      if (offImage(p, MaskFrameWidth(mask), MaskFrameHeight(mask))) return;
      DrawMaskGlyph(cache, p, MouseDown ? 1 : 0, 1, mask, self);
      return;
    }
    if (offImage(p, vertical ? TickLength : 2, vertical ? 2 : TickLength)) return;
    win::RECT r = vertical ? win::RECT{p.x, p.y, p.x + TickLength, p.y + 2}
                           : win::RECT{p.x, p.y, p.x + 2, p.y + TickLength};
    Integer once = 1;
    DrawFrameLines(cache->Canvas()->Handle(), r, Integer(gui::clBtnShadow), 0xFFFFFF, once);
  };
  for (const Integer at : ticks) {
    if (vertical) {
      // Ticks before the channel are also moved by TickLength, so that they end, rather than
      // start, at the gap.
      if (before) drawTick({R.left - gap - TickLength, at});
      if (after) drawTick({R.right + gap, at});
    } else {
      if (before) drawTick({at, R.top - gap - TickLength});
      if (after) drawTick({at, R.bottom + gap});
    }
  }
}

void TacTrackWnd::PaintThumb(TsSkinManager* Manager, const win::RECT& Thumb) {
  const bool vertical = IsVertical();
  // An upright bar tries its own image first and then shares SLIDERMASK; a level one starts from
  // -1 and goes straight to the shared image.
  Integer maskIndex = vertical ? Manager->GetMaskIndex(TrackBarSection, "TRACKBAR", "SLIDERVMASK") : -1;
  if (!Manager->IsValidMaskIndex(maskIndex))
    maskIndex = Manager->GetMaskIndex(TrackBarSection, "TRACKBAR", "SLIDERMASK");
  if (!Manager->IsValidMaskIndex(maskIndex)) return;
  const TsMaskData& mask = Manager->ma[size_t(maskIndex)];
  gui::TBitmap* cache = CommonData->CacheBitmap;
  // The thumb is the control's to answer: only its part on the image is
  // drawn (a thumb of the control's own lies on it whole).
  win::RECT T{std::max<Integer>(Thumb.left, 0), std::max<Integer>(Thumb.top, 0),
              std::min<Integer>(Thumb.right, cache->Width()), std::min<Integer>(Thumb.bottom, cache->Height())};
  const Integer w = MaskFrameWidth(mask), h = std::max<Integer>(MaskFrameHeight(mask), 1);
  const Integer tw = T.right - T.left, th = T.bottom - T.top;
  if (tw <= 0 || th <= 0 || w <= 0) return;
  const win::DWORD style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  const bool beforeOnly = (style & win::TBS_TOP) && !(style & win::TBS_BOTH) && !(style & win::TBS_NOTICKS);
  const Integer frame = MouseDown ? 1 : 0;
  const Integer thickness = vertical ? tw : th;
  // A thumb of this thickness, or of exactly the frame's size, takes the image unscaled and
  // centred. With th = 23 and h = 21 it starts 1 pixel down. Ticks on the top or left only always
  // need the turned image below.
  if ((thickness == 23 || (tw == w && th == h)) && !beforeOnly) {
    TParentBgInfo self;
    MakeParentBgInfo(cache, 0, 0, self);
    DrawMaskGlyph(cache, {T.left + (tw - w) / 2, T.top + (th - h) / 2}, frame, 1, mask, self);
    return;
  }
  // The thumb is drawn at the image's size over the background under it,
  // then brought to the thumb's size; with ticks on the top (left) side
  // only, it is turned to point that way.
  if (tw < 2 || th < 2 || w < 2 || h < 2) return;
  TBitmapPtr under(CreateBitmap32(tw, th));
  CopyBitmapRect(under.get(), {0, 0, tw, th}, cache, T.left, T.top);
  TBitmapPtr work(CreateBitmap32(w, h));
  ResampleBitmap(under.get(), work.get(), w, h, rfMitchell);
  // The background is turned before the glyph is drawn and the whole is turned back after, so only
  // the glyph ends up mirrored. Both calls must stay paired with the same axis.
  if (beforeOnly) MirrorBitmap(work.get(), vertical);
  TParentBgInfo self;
  MakeParentBgInfo(work.get(), 0, 0, self);
  DrawMaskGlyph(work.get(), {0, 0}, frame, 1, mask, self);
  if (beforeOnly) MirrorBitmap(work.get(), vertical);
  TBitmapPtr sized(CreateBitmap32(tw, th));
  ResampleBitmap(work.get(), sized.get(), tw, th, rfMitchell);
  CopyBitmapRect(cache, T, sized.get(), 0, 0);
}

void TacTrackWnd::PaintImage() {
  // The bar's procedures may free the skin when asked: asked first.
  win::RECT r{}, thumb{};
  win::SendMessageA(WndHandle, win::TBM_GETCHANNELRECT, 0, win::LPARAM(&r));
  win::SendMessageA(WndHandle, win::TBM_GETTHUMBRECT, 0, win::LPARAM(&thumb));
  const Integer ticks = Integer(win::SendMessageA(WndHandle, win::TBM_GETNUMTICS, 0, 0));
  // The three messages above ran the bar's procedures, so members are read only after this test.
  if (Unhooked || !CommonData) return;
  TsSkinManager* manager = CommonData->SkinManager();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (!manager || !cache) return;
  // The parent asked for its background may free the skin (or the skin
  // state): nothing more then.
  const rtl::TObjectWatch managerAlive(manager), cacheAlive(cache);
  const auto goesOn = [&] {
    return managerAlive.Alive() && cacheAlive.Alive() && !Unhooked && CommonData &&
           CommonData->SkinManager() == manager && CommonData->CacheBitmap == cache;
  };
  TParentBgInfo background;
  GetWindowParentBgInfo(WndHandle, background);
  if (!goesOn()) return;
  // The face covers the whole control and so must come before the channel, ticks and thumb.
  PaintControlItem(CommonData, background, 0, MouseDown ? 1 : 0, {0, 0, WindowSize.cx, WindowSize.cy},
                   OriginInParent, cache, true);
  // PaintTicks and PaintThumb look up their images through this index, so it is set before either
  // runs. Without the section the picture stays a plain face.
  TrackBarSection = manager->GetSectionIndex("TRACKBAR");
  if (TrackBarSection < 0) return;
  const bool vertical = IsVertical();
  // An upright bar reports its channel lying on its side.
  if (vertical) r = {r.top, r.left, r.bottom, r.right};
  const Integer channel = manager->GetMaskIndex(TrackBarSection, "TRACKBAR", "SLIDERCHANNEL");
  if (manager->IsValidMaskIndex(channel)) {
    const TsMaskData& mask = manager->ma[size_t(channel)];
    // The channel is fitted across the bar to its image's thickness and centred: top 20 and bottom
    // 30 with an image 5 high become 23 and 27. PaintTicks gets this changed rectangle, so its gap
    // is measured from the channel as drawn.
    if (vertical) {
      const Integer c = MaskFrameWidth(mask);
      r.left = r.left + (r.right - r.left - c + 1) / 2;
      r.right = r.left + c - 1;
    } else {
      const Integer c = MaskFrameHeight(mask);
      r.top = r.top + (r.bottom - r.top - c + 1) / 2;
      r.bottom = r.top + c - 1;
    }
    TParentBgInfo self;
    MakeParentBgInfo(cache, r.left, r.top, self);
    PaintSkinMask(cache, r, 0, self, mask, CommonData->ControlIsHot() ? 1 : 0, true);
  }
  // Ticks go first so that the thumb lies over them where they meet.
  PaintTicks(manager, r, thumb, ticks);
  PaintThumb(manager, thumb);
  // Fading works on the finished picture, so it comes last. The parent is asked for its background
  // again, which calls for another check before the cache is touched.
  if (!win::IsWindowEnabled(WndHandle)) {
    TParentBgInfo parent;
    GetWindowParentBgInfo(WndHandle, parent);
    if (!goesOn()) return;
    FadeDisabledFace(cache, parent, OriginInParent, WindowSize);
  }
}

void TacTrackWnd::Paint(win::HDC Given) {
  ReadWindowGeometry(WndHandle);
  win::PAINTSTRUCT ps{};
  win::BeginPaint(WndHandle, &ps);
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  CommonData->Updating = CommonData->PaintingSuspended();
  if (CommonData->Updating) return;
  SendSkinCommand(win::GetParent(WndHandle), scNotifyParentPaint, 0);
  // The parent's handlers may have taken the skin state away.
  if (Unhooked || !CommonData) return;
  // A hidden window is painted only when the caller supplied a device context to draw into.
  if (!win::IsWindowVisible(WndHandle) && !Given) return;
  TOwnDC dc(WndHandle, Given);
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  // PaintImage lays out by WindowSize but clips ticks and thumb to the cache, so the two must
  // agree first.
  if (cache->Width() != WindowSize.cx || cache->Height() != WindowSize.cy) cache->SetSize(WindowSize.cx, WindowSize.cy);
  // PaintImage reports no result; this watch tells whether the bitmap outlived it and can still be
  // copied.
  const rtl::TObjectWatch cacheAlive(cache);
  PaintImage();
  if (!cacheAlive.Alive()) return;
  win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void TacTrackWnd::WndProc(rtl::TMessage& Message) {
  if (CommonData && CommonData->Skinned()) {
    switch (Message.Msg) {
      case win::WM_PAINT:
        Paint(reinterpret_cast<win::HDC>(Message.WParam));
        return;
      case win::WM_ERASEBKGND:
      case win::WM_NCPAINT:
        return;
      case win::WM_LBUTTONDOWN:
        // The message goes on to the inherited procedure, which still has to handle the press.
        MouseDown = true;
        break;
      case win::WM_LBUTTONUP:
      case win::WM_CAPTURECHANGED:  // a press that ends without a release
        // The exchange stands first in the test so that it clears the flag for both messages.
        // After a normal release, a later capture change finds false and repaints nothing.
        if (std::exchange(MouseDown, false) && Message.Msg == win::WM_CAPTURECHANGED)
          win::InvalidateRect(WndHandle, nullptr, win::FALSE);
        break;
      default:
        break;
    }
  }
  TacMainWnd::WndProc(Message);
}

}  // namespace skin
