/*
 * Keeps the pixels of each top-level window, hands out device contexts clipped to what a window
 * may draw on, and tracks which parts need painting. Invalidation gathers in a window's Update
 * region and flags; the message loop or UpdateNow turns these into WM_PAINT, and BeginPaint takes
 * the region and clips a DC to it. Child windows draw on their top-level window's buffer.
 * Releasing a DC marks its area dirty, and PresentDirty later hands dirty areas to the display.
 * Message handlers may destroy windows, so code that sends messages looks the window up again by
 * handle before going on.
 */
#include "platform/win/user/Painting.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/display/Display.h"
#include "platform/win/user/Caret.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Surface.h"
#include "platform/win/kernel/PixelPool.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace detail {

// A top-level window's pixels. Each size gets its own buffer; a DC made on
// an older buffer keeps it alive until released.
struct TPixelBuffer {
  std::vector<uint32_t> Pixels;
  TSurface Surf;
  // Surf.Bits points into Pixels, so a copy would point at another buffer's memory. The destructor
  // hands the words back for reuse.
  TPixelBuffer() = default;
  TPixelBuffer(const TPixelBuffer&) = delete;
  TPixelBuffer& operator=(const TPixelBuffer&) = delete;
  ~TPixelBuffer() { GivePixelWordsBack(Pixels); }
};

// The buffer now shown for a top-level window, with one bounding rectangle of what changed since
// it was last presented. Dirty has meaning while HasDirty is set.
struct TTopSurface {
  std::shared_ptr<TPixelBuffer> Buffer;
  RECT Dirty{};
  bool HasDirty = false;
};

// Defined here because TTopSurface is complete in this place, and destroying the window's owned
// Surface needs the full type.
TWnd::TWnd() = default;
TWnd::~TWnd() = default;

}  // namespace detail

namespace {

struct TDcInfo {
  HWND Hwnd = nullptr;
  std::shared_ptr<TPixelBuffer> Buffer;
  RECT Bounds{};        // what the DC may touch, in top-level window coordinates
  HWND Top = nullptr;
  bool Screen = false;
  // How it was asked for, so a DC kept while its windows change is
  // clipped again as a new one would be.
  bool WindowArea = false, Intersect = false, ClipChildren = false, ClipSiblings = false;
  // Shared with a deleter that frees the region, so copies of this record can exist and the handle
  // is still deleted once.
  std::shared_ptr<std::remove_pointer_t<HRGN>> Extra;  // in the DC's own coordinates
};

// Live DCs made here, for windows and for the screen. An entry leaves in ReleaseWindowDC, which
// needs it to know what to mark for presenting.
std::map<HDC, TDcInfo> gDCs;

// A top-level window keeps at most this many pixels (64 MiB), at most
// kMaxSurfaceSide a side: one made as large as a window can be (32767 a
// side) would take 4 GiB. What lies beyond is drawn nowhere, as what lies
// off the screen.
constexpr int kMaxSurfaceSide = 8192;
constexpr size_t kMaxSurfacePixels = size_t(4096) * 4096;

SIZE SurfaceSize(int width, int height) {
  width = std::clamp(width, 0, kMaxSurfaceSide);
  height = std::clamp(height, 0, kMaxSurfaceSide);
  // The height gives way when the area is too large. A 5000 by 5000 window keeps its width and
  // gets 16777216 / 5000 = 3355 rows.
  if (width > 0 && size_t(width) * size_t(height) > kMaxSurfacePixels) height = int(kMaxSurfacePixels / size_t(width));
  return {width, height};
}

std::shared_ptr<TPixelBuffer> MakeBuffer(int width, int height) {
  auto b = std::make_shared<TPixelBuffer>();
  width = std::max(width, 0);
  height = std::max(height, 0);
  b->Pixels = TakePixelWords(size_t(width) * size_t(height), 0xFF000000u);
  // A buffer of no size gets null Bits, so users of the surface have to allow for that.
  b->Surf.Bits = b->Pixels.empty() ? nullptr : b->Pixels.data();
  b->Surf.Width = width;
  b->Surf.Height = height;
  b->Surf.Stride = width * 4;
  return b;
}

// The screen's device context draws on an overlay of XOR words over
// everything shown, zero where nothing was drawn: a focus rectangle drawn
// there shows over the windows, and drawn again it is gone, as an outline
// dragged over the screen expects. What was last handed to the display is
// kept to find what changed.
struct TScreenOverlay {
  std::shared_ptr<TPixelBuffer> Buffer;
  std::vector<uint32_t> Shown;
  uint32_t ShownWrites = 0;
};

TScreenOverlay& Overlay() {
  static TScreenOverlay overlay;
  return overlay;
}

std::shared_ptr<TPixelBuffer>& ScreenBuffer() {
  auto& screen = Overlay().Buffer;
  const SIZE s = display::Current().ScreenSize();
  if (!screen || screen->Surf.Width != s.cx || screen->Surf.Height != s.cy) {
    screen = MakeBuffer(s.cx, s.cy);
    // XOR words must start at zero to leave the picture as it is, while MakeBuffer asks for
    // 0xFF000000 words.
    std::fill(screen->Pixels.begin(), screen->Pixels.end(), 0u);
  }
  return screen;
}

void MarkDirty(TWnd* top, const RECT& r) {
  if (!top || !top->Surface || RectEmpty(r)) return;
  TTopSurface& s = *top->Surface;
  // Clipping to the buffer keeps the rectangle given to the display inside the pixels that exist,
  // even when the window is larger than its surface or the area lies partly outside.
  const RECT bounded = RectIntersect(r, RECT{0, 0, s.Buffer->Surf.Width, s.Buffer->Surf.Height});
  if (RectEmpty(bounded)) return;
  if (!s.HasDirty) {
    s.Dirty = bounded;
    s.HasDirty = true;
  } else {
    // One bounding box is kept, not a list. Changes at (0,0)-(10,10) and (90,90)-(100,100) lead to
    // the whole 100 by 100 square being presented.
    s.Dirty.left = std::min(s.Dirty.left, bounded.left);
    s.Dirty.top = std::min(s.Dirty.top, bounded.top);
    s.Dirty.right = std::max(s.Dirty.right, bounded.right);
    s.Dirty.bottom = std::max(s.Dirty.bottom, bounded.bottom);
  }
}

// Offsets of a window's rectangles from its top-level window's top-left.
POINT TopOffset(const TWnd* w, bool windowArea) {
  const TWnd* top = TopLevelOf(const_cast<TWnd*>(w));
  const RECT topRect = ScreenWindowRect(top);
  // A surface starts at the top-left of the window's frame, so a top-level window's own client
  // area has an offset of its border and caption, while its window area has (0,0).
  const RECT r = windowArea ? ScreenWindowRect(w) : ScreenClientRect(w);
  return {r.left - topRect.left, r.top - topRect.top};
}

HRGN RegionOfWindow(const TWnd* w) {
  // The window's shape in top-level coordinates.
  const POINT o = TopOffset(w, true);
  HRGN rgn = CreateRectRgn(o.x, o.y, o.x + (w->Window.right - w->Window.left),
                           o.y + (w->Window.bottom - w->Window.top));
  // The window's shape is held relative to its own top-left corner, so a copy is moved into
  // top-level coordinates and the original stays as it is. The caller owns the returned region.
  if (w->Region) {
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(shape, w->Region, nullptr, RGN_COPY);
    OffsetRgn(shape, o.x, o.y);
    CombineRgn(rgn, rgn, shape, RGN_AND);
    DeleteObject(shape);
  }
  return rgn;
}

// What a DC on the window may paint, in top-level coordinates: its area
// clipped by its ancestors' client areas and shapes, less siblings above it
// (WS_CLIPSIBLINGS) and children (WS_CLIPCHILDREN or asked for).
HRGN VisibleRegion(TWnd* w, bool windowArea, bool clipChildren, bool clipSiblings) {
  HRGN rgn;
  if (windowArea) {
    rgn = RegionOfWindow(w);
  } else {
    const POINT o = TopOffset(w, false);
    rgn = CreateRectRgn(o.x, o.y, o.x + (w->Client.right - w->Client.left), o.y + (w->Client.bottom - w->Client.top));
    if (w->Region) {
      HRGN shape = RegionOfWindow(w);
      CombineRgn(rgn, rgn, shape, RGN_AND);
      DeleteObject(shape);
    }
  }
  // Each step clips to the parent's client area and shape, then removes siblings above the current
  // window. The walk ends at the top-level window, whose own siblings have separate surfaces.
  for (TWnd* c = w; c && !IsTopLevel(c) && c->Parent; c = c->Parent) {
    TWnd* p = c->Parent;
    const POINT po = TopOffset(p, false);
    HRGN clip = CreateRectRgn(po.x, po.y, po.x + (p->Client.right - p->Client.left),
                              po.y + (p->Client.bottom - p->Client.top));
    CombineRgn(rgn, rgn, clip, RGN_AND);
    DeleteObject(clip);
    if (p->Region) {
      HRGN shape = RegionOfWindow(p);
      CombineRgn(rgn, rgn, shape, RGN_AND);
      DeleteObject(shape);
    }
    if (clipSiblings || (c->Style & WS_CLIPSIBLINGS)) {
      for (TWnd* s : p->Children) {
        // Children are listed topmost first, so reaching the window itself means that the
        // remaining ones lie beneath it and cover nothing.
        if (s == c) break;  // only those above
        if (!(s->Style & WS_VISIBLE)) continue;
        HRGN sr = RegionOfWindow(s);
        CombineRgn(rgn, rgn, sr, RGN_DIFF);
        DeleteObject(sr);
      }
    }
    // The caller's request concerns the siblings of w itself. From the parent upwards, each
    // window's own WS_CLIPSIBLINGS style decides.
    clipSiblings = false;
  }
  if (clipChildren || (w->Style & WS_CLIPCHILDREN)) {
    // Children show only inside the client area: a frame or scroll bar
    // they reach under is still the window's own to paint.
    const POINT co = TopOffset(w, false);
    HRGN client = CreateRectRgn(co.x, co.y, co.x + (w->Client.right - w->Client.left),
                                co.y + (w->Client.bottom - w->Client.top));
    for (TWnd* k : w->Children) {
      if (!(k->Style & WS_VISIBLE)) continue;
      HRGN kr = RegionOfWindow(k);
      // Cutting the child down to the client area before subtracting it leaves the frame in the
      // region. Without this step a child reaching under a scroll bar would punch a hole in it.
      CombineRgn(kr, kr, client, RGN_AND);
      CombineRgn(rgn, rgn, kr, RGN_DIFF);
      DeleteObject(kr);
    }
    DeleteObject(client);
  }
  return rgn;
}

// Where a window DC's device origin lies on its top-level surface, and
// what of it the DC may draw on (in surface coordinates), as the windows
// stand now.
HRGN WindowDCRegion(TWnd* w, const TDcInfo& how, POINT& origin) {
  // Gives back a region that the caller must delete, and sets origin to the DC's (0,0) on the
  // surface.
  HRGN vis = VisibleRegion(w, how.WindowArea, how.ClipChildren, how.ClipSiblings);
  origin = TopOffset(w, how.WindowArea);
  if (how.Extra) {
    HRGN e = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(e, how.Extra.get(), nullptr, RGN_COPY);
    // The extra region is in DC coordinates and vis is in surface coordinates, so the copy is
    // shifted by the origin before the two are combined.
    OffsetRgn(e, origin.x, origin.y);
    CombineRgn(vis, vis, e, how.Intersect ? RGN_AND : RGN_DIFF);
    DeleteObject(e);
  }
  // A window shown through UpdateLayeredWindow shows only the picture it was
  // given: what is painted on its DCs (WM_PAINT, WM_ERASEBKGND) goes nowhere.
  if (const TWnd* top = TopLevelOf(w); !IsVisibleChain(w) || (top && top->PerPixelLayered)) SetRectRgn(vis, 0, 0, 0, 0);
  return vis;
}

HDC MakeWindowDC(TWnd* w, bool windowArea, HRGN extra, bool intersect, bool clipChildren, bool clipSiblings) {
  TWnd* top = TopLevelOf(w);
  // A window whose top-level window has no surface gets no DC, so callers have to handle null.
  if (!top || !top->Surface) return nullptr;
  TDcInfo info;
  info.WindowArea = windowArea;
  info.Intersect = intersect;
  info.ClipChildren = clipChildren;
  info.ClipSiblings = clipSiblings;
  if (extra) {
    // The copy lets the caller delete its region at once, and RefreshWindowDCs can apply it again
    // later.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, extra, nullptr, RGN_COPY);
    info.Extra.reset(copy, [](HRGN r) { DeleteObject(r); });
  }
  POINT origin{};
  HRGN vis = WindowDCRegion(w, info, origin);
  RECT bounds{};
  // The box is taken before the region moves to DC coordinates, because MarkDirty needs it
  // relative to the surface.
  GetRgnBox(vis, &bounds);
  OffsetRgn(vis, -origin.x, -origin.y);
  std::shared_ptr<TPixelBuffer> buffer = top->Surface->Buffer;
  HDC dc = CreateSurfaceDC(&buffer->Surf, origin, vis);
  DeleteObject(vis);
  if (!dc) return nullptr;
  info.Hwnd = w->Handle;
  // Holding the buffer here keeps its memory valid for the DC if the window is resized before the
  // DC is released.
  info.Buffer = std::move(buffer);
  info.Bounds = bounds;
  info.Top = top->Handle;
  gDCs[dc] = std::move(info);
  return dc;
}

}  // namespace

namespace detail {

// Clips the DCs still held on a top-level window and its descendants again, after windows have
// moved, changed size or changed visibility. Screen DCs, and those whose window is gone, stay as
// they are.
void RefreshWindowDCs(TWnd* top) {
  if (!top || !top->Surface) return;
  for (auto& [dc, info] : gDCs) {
    if (info.Screen || info.Top != top->Handle) continue;
    TWnd* w = FromHandle(info.Hwnd);
    if (!w) continue;
    POINT origin{};
    HRGN vis = WindowDCRegion(w, info, origin);
    RECT bounds{};
    GetRgnBox(vis, &bounds);
    OffsetRgn(vis, -origin.x, -origin.y);
    // A surface made anew (the window was sized) is the one drawn on now;
    // the old one's part is presented as before.
    if (info.Buffer != top->Surface->Buffer) {
      MarkDirty(top, info.Bounds);
      info.Buffer = top->Surface->Buffer;
      SetSurfaceDCOrigin(dc, origin, vis, &info.Buffer->Surf);
      info.Bounds = bounds;
    } else {
      SetSurfaceDCOrigin(dc, origin, vis);
      // On the same buffer, drawing may have been done under the old clipping, so the bounds grow
      // to cover both areas. Replacing them would leave the earlier drawing unpresented at
      // release.
      UnionRect(&info.Bounds, &info.Bounds, &bounds);
    }
    DeleteObject(vis);
  }
}

}  // namespace detail

namespace {

void ReleaseWindowDC(HDC dc) {
  auto it = gDCs.find(dc);
  if (it == gDCs.end()) return;
  TWnd* top = FromHandle(it->second.Top);
  // The whole of Bounds is marked, whether or not anything was drawn. If the window has since
  // moved to another buffer, the old one is no longer shown and there is nothing to mark.
  if (top && top->Surface && top->Surface->Buffer == it->second.Buffer) MarkDirty(top, it->second.Bounds);
  DeleteSurfaceDC(dc);
  gDCs.erase(it);
}

void AddUpdate(TWnd* w, HRGN area) {
  if (!w->Update) w->Update = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(w->Update, w->Update, area, RGN_OR);
}

void SubtractUpdate(TWnd* w, HRGN area) {
  if (!w->Update) return;
  // An emptied region is replaced by null, because NeedsPaint tests just the handle: an empty
  // region left here would keep asking for WM_PAINT.
  if (CombineRgn(w->Update, w->Update, area, RGN_DIFF) == NULLREGION) {
    DeleteObject(w->Update);
    w->Update = nullptr;
  }
}

HRGN ClientRegion(TWnd* w) {
  return CreateRectRgn(0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top);
}

// Applies invalidation or validation to a window and, as asked, its
// children; area in the window's client coordinates (null: all of it).
void Redraw(TWnd* w, HRGN area, UINT flags) {
  // Changes update regions and flags and sends no messages, so window pointers held by the caller
  // stay good across the call.
  if (!w || w->Destroyed) return;
  HRGN client = ClientRegion(w);
  HRGN target = CreateRectRgn(0, 0, 0, 0);
  if (area)
    CombineRgn(target, area, client, RGN_AND);
  else
    CombineRgn(target, client, nullptr, RGN_COPY);
  const bool visible = IsVisibleChain(w);
  // Hidden windows collect no invalid area. Validation below has no such test and works on them
  // too.
  if ((flags & RDW_INVALIDATE) && visible) {
    AddUpdate(w, target);
    // Copying the region onto itself is a way to learn its kind. An area that missed the client
    // leaves an empty region, which is dropped so that no paint is due.
    if (w->Update && CombineRgn(w->Update, w->Update, nullptr, RGN_COPY) == NULLREGION) {
      DeleteObject(w->Update);
      w->Update = nullptr;
    }
    // The flag is set here and not cleared when RDW_ERASE is missing, so an earlier request to
    // erase survives a later invalidation without one.
    if ((flags & RDW_ERASE) && w->Update) w->EraseNeeded = true;
    if (flags & RDW_FRAME) w->FrameNeeded = true;
  }
  if ((flags & RDW_INTERNALPAINT) && visible) w->InternalPaint = true;
  if (flags & RDW_VALIDATE) {
    SubtractUpdate(w, target);
    if (flags & RDW_NOERASE) w->EraseNeeded = false;
    if (flags & RDW_NOFRAME) w->FrameNeeded = false;
    if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
    // With nothing left invalid there is nothing to erase, even when RDW_NOERASE was not given.
    if (!w->Update) w->EraseNeeded = false;
  }
  bool children = !(w->Style & WS_CLIPCHILDREN);
  if (flags & RDW_ALLCHILDREN) children = true;
  // Tested last, so RDW_NOCHILDREN wins if both child flags are given. With neither, the window's
  // WS_CLIPCHILDREN style decides.
  if (flags & RDW_NOCHILDREN) children = false;
  if (children) {
    std::vector<HWND> kids;
    for (TWnd* k : w->Children) kids.push_back(k->Handle);
    for (HWND h : kids) {
      TWnd* k = FromHandle(h);
      if (!k || !(k->Style & WS_VISIBLE)) continue;
      HRGN sub = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(sub, target, nullptr, RGN_COPY);
      // Moves the area into the child's client coordinates. For a child whose client starts at
      // (20,30), (25,35)-(60,70) becomes (5,5)-(40,40).
      OffsetRgn(sub, -k->Client.left, -k->Client.top);
      RECT box;
      if (GetRgnBox(sub, &box) != NULLREGION) {
        // With RDW_FRAME the child's frame is redrawn too when the
        // invalidation reaches it (a parent that is shown repaints them all).
        HRGN kw = CreateRectRgn(k->Window.left, k->Window.top, k->Window.right, k->Window.bottom);
        // The test uses the child's whole window rectangle, frame included, so a child touched
        // just on its border is still visited and can have its frame redrawn.
        if (CombineRgn(kw, kw, target, RGN_AND) != NULLREGION) Redraw(k, sub, flags);
        DeleteObject(kw);
      }
      DeleteObject(sub);
    }
  }
  DeleteObject(target);
  DeleteObject(client);
}

// Calls f for each child still alive when its turn comes (f may destroy
// windows).
template <class F>
void ForEachChild(TWnd* w, F f) {
  // Handles are gathered first, since f may change the child list while it is being walked.
  std::vector<HWND> kids;
  for (TWnd* k : w->Children) kids.push_back(k->Handle);
  for (HWND h : kids)
    if (TWnd* k = FromHandle(h)) f(k);
}

void SendEraseAndFrame(TWnd* w) {
  const HWND hwnd = w->Handle;
  if (w->FrameNeeded) {
    // The flag is cleared before sending, so a frame request made by the handler is kept for the
    // next round. WPARAM 1 asks for the whole frame.
    w->FrameNeeded = false;
    Send(w, WM_NCPAINT, WPARAM(1), 0);
    w = FromHandle(hwnd);
    if (!w) return;
  }
  if (w->EraseNeeded && w->Update) {
    w->EraseNeeded = false;
    // The DC is clipped to the update region, so the background outside the invalid part is left
    // alone. Update itself stays, and a WM_PAINT still follows.
    HDC dc = GetDCEx(hwnd, w->Update, DCX_INTERSECTRGN);
    if (dc) {
      Send(w, WM_ERASEBKGND, WPARAM(dc), 0);
      ReleaseDC(hwnd, dc);
    }
  }
}

bool NeedsPaint(const TWnd* w) {
  // EraseNeeded is not tested, as erasing is done along with an update region and is no reason to
  // paint by itself.
  return w->Update || w->InternalPaint || w->FrameNeeded;
}

// The first window below w that needs painting, in the order WM_PAINT
// reaches them (a parent before its children); with All, every one of them
// goes there instead and the result is null.
TWnd* FindPaintable(TWnd* w, DWORD thread, HWND filter, std::vector<HWND>* All = nullptr) {
  for (TWnd* c : w->Children) {
    // Skipping a hidden, destroyed or minimised top-level window skips its children with it.
    if (!(c->Style & WS_VISIBLE) || c->Destroyed || (c->Style & WS_MINIMIZE && IsTopLevel(c))) continue;
    // A window of another thread is passed over, but the search still goes down into its children,
    // which may belong to the thread asked for.
    if (c->ThreadId == thread && NeedsPaint(c) &&
        (!filter || c->Handle == filter || IsChild(filter, c->Handle))) {
      if (!All) return c;
      All->push_back(c->Handle);
    }
    // When gathering into All, the inner call returns null, so the walk carries on through the
    // remaining children.
    if (TWnd* inner = FindPaintable(c, thread, filter, All)) return inner;
  }
  return nullptr;
}

void MakePaintMessage(const TWnd* w, MSG& msg) {
  msg = MSG();
  msg.hwnd = w->Handle;
  msg.message = WM_PAINT;
  msg.time = DWORD(display::Current().NowMs());
  msg.pt = display::Current().CursorPos();
}

void UpdateNow(TWnd* w, bool children) {
  const HWND hwnd = w->Handle;
  if (IsVisibleChain(w) && NeedsPaint(w)) {
    // WM_PAINT covers the frame as well, because BeginPaint sends a pending WM_NCPAINT. When the
    // frame alone is due, the client area is not repainted.
    if (w->Update || w->InternalPaint)
      Send(w, WM_PAINT, 0, 0);
    else
      SendEraseAndFrame(w);
  }
  w = FromHandle(hwnd);
  if (w && children) ForEachChild(w, [](TWnd* k) { UpdateNow(k, true); });
}

}  // namespace

// ---- detail ---------------------------------------------------------------------------------
namespace detail {

bool TakePaintMessage(MSG& msg, HWND filter) {
  // The window's paint state is left untouched, so the same window is found again on each call
  // until it has been painted or validated.
  TWnd* w = FindPaintable(Desktop(), CurrentThread(), filter);
  if (!w) return false;
  MakePaintMessage(w, msg);
  return true;
}

std::vector<HWND> PaintableWindows(HWND filter) {
  std::vector<HWND> all;
  FindPaintable(Desktop(), CurrentThread(), filter, &all);
  return all;
}

bool TakePaintMessageFor(HWND hwnd, MSG& msg) {
  TWnd* w = FromHandle(hwnd);
  // Checks the window anew, since a handle gathered earlier by PaintableWindows may have been
  // destroyed, hidden or painted in the meantime.
  if (!w || w->ThreadId != CurrentThread() || !NeedsPaint(w) || !IsVisibleChain(w) ||
      (TopLevelOf(w)->Style & WS_MINIMIZE))
    return false;
  MakePaintMessage(w, msg);
  return true;
}

bool HasPaintPending(DWORD threadId) { return FindPaintable(Desktop(), threadId, nullptr) != nullptr; }

void InvalidateWindowArea(TWnd* w, const RECT* client, bool erase, bool frame, bool children) {
  // A null rectangle stays a null region, which Redraw takes as the whole client area.
  HRGN area = client ? CreateRectRgnIndirect(client) : nullptr;
  UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0) | (frame ? RDW_FRAME : 0) |
               (children ? RDW_ALLCHILDREN : RDW_NOCHILDREN);
  Redraw(w, area, flags);
  if (area) DeleteObject(area);
}

void PaintingHidden(TWnd* w) {
  if (IsTopLevel(w) || !w->Parent) return;
  TWnd* p = w->Parent;
  RECT r = w->Window;  // parent client coordinates
  // The parent repaints what the window covered, children included, but without RDW_FRAME. The
  // loop below adds the frames of the siblings that overlapped it.
  InvalidateWindowArea(p, &r, true, false, true);
  // Siblings it covered, and their children, show their frames again too
  // (a restored MDI child uncovers the captions of the others).
  std::vector<HWND> siblings;
  for (TWnd* k : p->Children)
    if (k != w) siblings.push_back(k->Handle);
  for (HWND h : siblings) {
    TWnd* k = FromHandle(h);
    RECT overlap;
    if (!k || !(k->Style & WS_VISIBLE) || !IntersectRect(&overlap, &k->Window, &r)) continue;
    HRGN area = CreateRectRgnIndirect(&r);
    // The rectangle is in the parent's client coordinates and Redraw wants the sibling's own,
    // hence the shift by its client origin.
    OffsetRgn(area, -k->Client.left, -k->Client.top);
    Redraw(k, area, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    DeleteObject(area);
  }
}

void SurfaceCreate(TWnd* w) {
  if (w->Surface) return;
  w->Surface = std::make_unique<TTopSurface>();
  // The buffer may be smaller than the window, while the display is given the full window bounds.
  const SIZE size = SurfaceSize(w->Window.right - w->Window.left, w->Window.bottom - w->Window.top);
  w->Surface->Buffer = MakeBuffer(size.cx, size.cy);
  display::TSurfaceParams p;
  p.Id = uintptr_t(w->Handle);
  p.ClassName = w->Class->Name;
  p.Title = w->Text;
  p.Bounds = w->Window;
  // A child-style window moved to the desktop is placed exactly, as a popup.
  p.Popup = (w->Style & (WS_POPUP | WS_CHILD)) != 0;
  p.Topmost = (w->ExStyle & WS_EX_TOPMOST) != 0;
  p.Owner = w->Owner ? uintptr_t(w->Owner->Handle) : 0;
  display::Current().CreateSurface(p);
  // The display learns the stacking order from this call, so it follows creation to put the new
  // surface in its place.
  SurfaceRestack();
}

void SurfaceDestroy(TWnd* w) {
  if (!w->Surface) return;
  display::Current().DestroySurface(uintptr_t(w->Handle));
  // DCs still held keep the buffer alive through their own reference, and releasing them then
  // marks nothing because the surface is gone.
  w->Surface.reset();
}

void SurfaceResize(TWnd* w) {
  if (!w->Surface) return;
  const SIZE size = SurfaceSize(w->Window.right - w->Window.left, w->Window.bottom - w->Window.top);
  const int width = size.cx, height = size.cy;
  TTopSurface& s = *w->Surface;
  if (s.Buffer->Surf.Width != width || s.Buffer->Surf.Height != height) {
    auto fresh = MakeBuffer(width, height);
    // The part common to both sizes is kept, row by row because the row lengths differ. Growing
    // from 100 to 150 wide copies 100 pixels into each row of 150.
    const int cw = std::min(width, s.Buffer->Surf.Width), ch = std::min(height, s.Buffer->Surf.Height);
    // A window of no width keeps no pixels to copy into.
    for (int y = 0; cw > 0 && y < ch; ++y)
      std::memcpy(fresh->Pixels.data() + size_t(y) * size_t(width),
                  s.Buffer->Pixels.data() + size_t(y) * size_t(s.Buffer->Surf.Width), size_t(cw) * 4);
    s.Buffer = std::move(fresh);
    s.Dirty = RECT{0, 0, width, height};
    s.HasDirty = width > 0 && height > 0;
  }
  // A minimised window's bounds are not passed on, so the display keeps the last ones it was
  // given.
  if (!(w->Style & WS_MINIMIZE)) display::Current().SetSurfaceBounds(uintptr_t(w->Handle), w->Window);
}

void SurfaceShow(TWnd* w, bool visible) {
  if (!w->Surface) return;
  // Pending pixels go out before the surface appears, so the window does not first show an older
  // picture.
  if (visible) PresentDirty(true);
  display::Current().ShowSurface(uintptr_t(w->Handle), visible);
}

void SurfaceRestack() {
  std::vector<display::TSurfaceId> order;
  for (TWnd* t : TopLevels())
    if (t->Surface) order.push_back(uintptr_t(t->Handle));
  display::Current().RestackSurfaces(order.data(), order.size());
}

// Hands a changed screen overlay to the display, and marks the windows
// under the change for presenting again.
void PresentOverlay(display::TDisplay& d) {
  TScreenOverlay& o = Overlay();
  // The write counter spares a comparison of the full screen when nothing was drawn on the overlay
  // since the last call.
  if (!o.Buffer || o.Buffer->Surf.Writes == o.ShownWrites) return;
  o.ShownWrites = o.Buffer->Surf.Writes;
  const TSurface& surf = o.Buffer->Surf;
  if (o.Shown.size() != o.Buffer->Pixels.size()) o.Shown.assign(o.Buffer->Pixels.size(), 0);
  // Starts inverted, so the first changed pixel sets all four sides. If none differs it stays
  // empty and nothing is presented.
  RECT changed{surf.Width, surf.Height, 0, 0};
  for (int y = 0; y < surf.Height; ++y) {
    const uint32_t* now = o.Buffer->Pixels.data() + size_t(y) * size_t(surf.Width);
    uint32_t* was = o.Shown.data() + size_t(y) * size_t(surf.Width);
    for (int x = 0; x < surf.Width; ++x) {
      // The top byte is masked off, so a difference in alpha alone does not count as a change.
      if (((now[x] ^ was[x]) & 0x00FFFFFFu) == 0) continue;
      was[x] = now[x] & 0x00FFFFFFu;
      changed.left = std::min<LONG>(changed.left, x);
      changed.right = std::max<LONG>(changed.right, x + 1);
      changed.top = std::min<LONG>(changed.top, y);
      changed.bottom = std::max<LONG>(changed.bottom, y + 1);
    }
  }
  if (RectEmpty(changed)) return;
  display::TPixels px;
  px.Bits = o.Shown.data();
  px.Width = surf.Width;
  px.Height = surf.Height;
  px.Stride = surf.Width * 4;
  d.PresentOverlay(px, &changed, 1);
  for (TWnd* t : TopLevels())
    if (t->Surface) MarkDirty(t, RectOffset(changed, -t->Window.left, -t->Window.top));
}

void PresentDirty(bool) {
  display::TDisplay& d = display::Current();
  // Must come before the loop: a changed overlay marks the windows beneath it dirty, and the loop
  // then presents them in the same pass.
  PresentOverlay(d);
  for (TWnd* t : TopLevels()) {
    if (!t->Surface || !t->Surface->HasDirty) continue;
    TTopSurface& s = *t->Surface;
    display::TPixels px;
    px.Bits = s.Buffer->Surf.Bits;
    px.Width = s.Buffer->Surf.Width;
    px.Height = s.Buffer->Surf.Height;
    px.Stride = s.Buffer->Surf.Stride;
    d.Present(uintptr_t(t->Handle), px, &s.Dirty, 1);
    s.HasDirty = false;
  }
}

// Erases and draws frames without WM_PAINT, a parent before its children. The update regions
// remain, so painting is still due afterwards.
void EraseNow(TWnd* w, bool children) {
  const HWND hwnd = w->Handle;
  SendEraseAndFrame(w);
  w = FromHandle(hwnd);
  if (w && children) ForEachChild(w, [](TWnd* k) { EraseNow(k, true); });
}

}  // namespace detail

// ---- public API ------------------------------------------------------------------------------
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // A null window handle reaches the branch of RedrawWindow that redraws the top-level windows,
  // and the rectangle is then ignored.
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateAfterFailedPaint(HWND hwnd) {
  // Clears each thing NeedsPaint looks at, so a window whose painting failed is not offered
  // WM_PAINT again until something new is invalidated. Its children keep their own state.
  return RedrawWindow(hwnd, nullptr, nullptr,
                      RDW_VALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_NOINTERNALPAINT | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!hwnd) {
    // The whole screen: every top-level window.
    std::vector<HWND> tops;
    for (TWnd* t : TopLevels()) tops.push_back(t->Handle);
    // The rectangle and region are dropped here and the frames are included. Handles are used
    // because immediate painting can destroy windows later in the list.
    for (HWND h : tops) RedrawWindow(h, nullptr, nullptr, flags | RDW_FRAME);
    return TRUE;
  }
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  HRGN area = nullptr;
  // A region takes precedence over a rectangle, and with neither the whole client area is meant.
  if (region) {
    area = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(area, region, nullptr, RGN_COPY);
  } else if (rect) {
    area = CreateRectRgnIndirect(rect);
  }
  Redraw(w, area, flags);
  if (area) DeleteObject(area);
  const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->Style & WS_CLIPCHILDREN));
  // RDW_UPDATENOW sends WM_PAINT where it is due. RDW_ERASENOW stops at frame and background, and
  // is ignored when both are given.
  if (flags & RDW_UPDATENOW) {
    UpdateNow(w, children);
  } else if (flags & RDW_ERASENOW) {
    EraseNow(w, children);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  UpdateNow(w, true);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  RECT box{};
  // The box is read before any erasing, because the handlers that SendEraseAndFrame calls may
  // paint, validate or destroy the window.
  if (w->Update) GetRgnBox(w->Update, &box);
  if (rect) *rect = box;
  if (erase && w->Update) SendEraseAndFrame(w);
  return RectEmpty(box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !region) return ERROR;
  int result;
  if (w->Update)
    result = CombineRgn(region, w->Update, nullptr, RGN_COPY);
  else
    result = SetRectRgn(region, 0, 0, 0, 0) ? NULLREGION : ERROR;
  if (erase && w->Update) SendEraseAndFrame(w);
  return result;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !paint) return nullptr;
  // The caret would otherwise be painted over or leave traces. EndPaint shows it again, so the two
  // calls must be paired.
  HideCaret(hwnd);
  if (w->FrameNeeded) {
    w->FrameNeeded = false;
    Send(w, WM_NCPAINT, WPARAM(1), 0);
    w = FromHandle(hwnd);
    if (!w) return nullptr;
  }
  // The region and flags are taken off the window before any drawing. Whatever is invalidated
  // while painting goes on gathers in a new region and leads to another WM_PAINT.
  HRGN update = w->Update;
  w->Update = nullptr;
  const bool erase = w->EraseNeeded;
  w->EraseNeeded = false;
  w->InternalPaint = false;
  // With nothing invalid an empty region is used, so the DC clips away all drawing and does not
  // open the whole client area.
  if (!update) update = CreateRectRgn(0, 0, 0, 0);
  HDC dc = MakeWindowDC(w, false, update, true, false, false);
  RECT box{};
  GetRgnBox(update, &box);
  DeleteObject(update);
  paint->hdc = dc;
  paint->rcPaint = RectIntersect(box, RECT{0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top});
  paint->fErase = FALSE;
  // fErase is TRUE when the handler returned zero, telling the painter that the background is
  // still to be erased.
  if (erase && dc) paint->fErase = Send(w, WM_ERASEBKGND, WPARAM(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  // Releasing the DC is what marks the painted area for the display; without it the drawing stays
  // in the buffer until something else marks that area.
  if (paint && paint->hdc) ReleaseWindowDC(paint->hdc);
  ShowCaret(hwnd);
  return TRUE;
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  // The screen DC draws on the XOR overlay. Its record has no window, so release marks nothing,
  // and PresentOverlay finds the changes by comparing pixels.
  if (!hwnd || hwnd == GetDesktopWindow()) {
    auto& screen = ScreenBuffer();
    HDC dc = CreateSurfaceDC(&screen->Surf, POINT{0, 0}, nullptr);
    if (dc) {
      TDcInfo info;
      info.Buffer = screen;
      info.Screen = true;
      gDCs[dc] = info;
    }
    return dc;
  }
  TWnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  // The clip region counts when one of the two flags says how to use it. Otherwise it is ignored.
  HRGN extra = (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) ? clip : nullptr;
  if (extra && (flags & DCX_WINDOW) && uintptr_t(extra) > 1) {
    // A non-client update region comes in screen coordinates.
    (void)0;
  }
  return MakeWindowDC(w, (flags & DCX_WINDOW) != 0, extra, (flags & DCX_INTERSECTRGN) != 0,
                      (flags & DCX_CLIPCHILDREN) != 0, (flags & DCX_CLIPSIBLINGS) != 0);
}

int ReleaseDC(HWND, HDC dc) {
  // Returns 0 for a DC that was not handed out here or was already released, so a second release
  // does nothing.
  if (!dc || !gDCs.count(dc)) return 0;
  ReleaseWindowDC(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = gDCs.find(dc);
  return it == gDCs.end() ? nullptr : it->second.Hwnd;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn,
                   RECT* updateRect, UINT flags) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return ERROR;
  const RECT client{0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top};
  RECT area = scroll ? RectIntersect(*scroll, client) : client;
  if (clip) area = RectIntersect(area, *clip);
  // Move the pixels that stay visible.
  if (!RectEmpty(area) && IsVisibleChain(w)) {
    HDC dc = GetDC(hwnd);
    if (dc) {
      // Picks the pixels that remain inside the area after moving. For an area of rows 0 to 100
      // and dy of -10, rows 10 to 100 are copied to 0 to 90.
      const RECT src = RectIntersect(RectOffset(area, -dx, -dy), area);
      if (!RectEmpty(src))
        BitBlt(dc, src.left + dx, src.top + dy, src.right - src.left, src.bottom - src.top, dc, src.left, src.top,
               SRCCOPY);
      ReleaseDC(hwnd, dc);
    }
  }
  // What was uncovered needs painting.
  HRGN uncovered = CreateRectRgnIndirect(&area);
  const RECT moved = RectIntersect(RectOffset(area, dx, dy), area);
  HRGN kept = CreateRectRgnIndirect(&moved);
  // The uncovered part is the area less where the kept pixels landed. In the same example rows 0
  // to 90 are kept, and 90 to 100 need painting.
  CombineRgn(uncovered, uncovered, kept, RGN_DIFF);
  DeleteObject(kept);
  // Whatever was already invalid moves with the pixels.
  if (w->Update) OffsetRgn(w->Update, dx, dy);
  if (updateRgn) CombineRgn(updateRgn, uncovered, nullptr, RGN_COPY);
  if (updateRect) GetRgnBox(uncovered, updateRect);
  const bool scrollChildren = (flags & SW_SCROLLCHILDREN) != 0;
  if (scrollChildren) {
    std::vector<HWND> kids;
    for (TWnd* k : w->Children) kids.push_back(k->Handle);
    for (HWND h : kids) {
      TWnd* k = FromHandle(h);
      if (!k) continue;
      // The children's pixels have already moved with the copy above, so SWP_NOREDRAW changes
      // their positions without asking for another paint.
      SetWindowPos(h, nullptr, k->Window.left + dx, k->Window.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  RECT box{};
  // The kind of the uncovered region is the return value. It is read before the region is deleted
  // and does not depend on SW_INVALIDATE.
  const int kind = GetRgnBox(uncovered, &box);
  if (flags & SW_INVALIDATE) {
    RedrawWindow(hwnd, nullptr, uncovered, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                               (scrollChildren ? RDW_ALLCHILDREN : 0));
  }
  DeleteObject(uncovered);
  return kind;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children move along when the whole client area scrolls. With a scroll rectangle they stay
  // where they are.
  const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

void GdiFlushToDisplay() { PresentDirty(true); }

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* position, SIZE* size, HDC sourceDC, POINT* sourcePoint,
                         COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
  TWnd* w = FromHandle(hwnd);
  // Works on top-level windows with WS_EX_LAYERED, since a child has no surface of its own to
  // fill.
  if (!w || !(w->ExStyle & WS_EX_LAYERED) || !IsTopLevel(w)) return FALSE;
  UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  RECT r = w->Window;
  if (position) r = RectOffset(r, position->x - r.left, position->y - r.top);
  else swp |= SWP_NOMOVE;
  if (size) {
    r.right = r.left + size->cx;
    r.bottom = r.top + size->cy;
  } else {
    swp |= SWP_NOSIZE;
  }
  // The size must change before the pixels are copied, because resizing replaces the buffer. The
  // window is looked up again as the move may have run its handlers.
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, swp);
  w = FromHandle(hwnd);
  if (!w || !w->Surface) return FALSE;
  if (sourceDC) {
    // The source's pixels, alpha included, become the window's.
    TPixelBuffer& b = *w->Surface->Buffer;
    // This DC is made straight on the buffer, since an ordinary window DC of such a window is
    // clipped to nothing. It has no entry in gDCs, so the surface is marked dirty by hand.
    HDC dc = CreateSurfaceDC(&b.Surf, POINT{0, 0}, nullptr);
    const POINT sp = sourcePoint ? *sourcePoint : POINT{0, 0};
    BitBlt(dc, 0, 0, b.Surf.Width, b.Surf.Height, sourceDC, sp.x, sp.y, SRCCOPY);
    DeleteSurfaceDC(dc);
    MarkDirty(w, RECT{0, 0, b.Surf.Width, b.Surf.Height});
  }
  w->ColorKey = key;
  w->LayeredFlags = flags;
  const bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
  // From here on the window's own DCs draw nothing, whatever flags were given. Whether the display
  // uses the alpha of each pixel depends on perPixel alone.
  w->PerPixelLayered = true;
  // Without ULW_ALPHA or a blend function the window is fully opaque, at 255.
  w->Alpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
  display::Current().SetSurfaceAlpha(uintptr_t(hwnd), w->Alpha, perPixel);
  PresentDirty(true);
  return TRUE;
}

}  // namespace win
