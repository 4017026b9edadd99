#include "platform/display/x11/X11Display.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/display/x11/X11Keys.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/user/Input.h"

// Xlib last: its macros (None, Bool, KeyPress, ...) must not reach our headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>

namespace win::display {

namespace {

constexpr uint32_t kNoLimit = 0xFFFFFFFF;
// While the pointer is outside our windows no events tell where it is; the
// server is asked at most this often.
constexpr uint64_t kPointerQueryMs = 30;
// A busy message loop looks for input this often: quicker than the eye,
// and few enough system calls to cost nothing per message.
constexpr uint64_t kReadIntervalMs = 8;

uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// Errors of requests that raced with the server (a window destroyed under a
// request, focus on a window a window manager has not mapped yet) are
// expected; Xlib's default handler would end the program.
int gErrorCount = 0;
int CountError(::Display*, XErrorEvent*) {
  ++gErrorCount;
  return 0;
}

[[noreturn]] int ConnectionLost(::Display*) {
  std::fputs("Tesselor: the connection to the X display was lost.\n", stderr);
  std::_Exit(1);
}

struct TSurf {
  TSurfaceId Id = 0;
  Window Win = 0;
  Pixmap Back = 0;  // the presented pixels, so exposures need no repaint
  int Width = 0;    // of Win and Back
  int Height = 0;
  RECT Bounds{};
  bool Popup = false;
  bool Shown = false;
  bool Viewable = false;
  XIC Ic = nullptr;
  XShmSegmentInfo Shm{};
  XImage* ShmImage = nullptr;
  bool ShmBusy = false;  // the server may still be reading ShmImage
};

class TX11Display final : public TDisplay {
 public:
  explicit TX11Display(::Display* dpy);
  ~TX11Display() override;

  void CreateSurface(const TSurfaceParams& params) override;
  void DestroySurface(TSurfaceId id) override;
  void ShowSurface(TSurfaceId id, bool visible) override;
  void SetSurfaceBounds(TSurfaceId id, const RECT& bounds) override;
  void SetSurfaceTitle(TSurfaceId id, const std::string& title) override;
  void RestackSurfaces(const TSurfaceId* topToBottom, size_t count) override;
  void SetSurfaceShape(TSurfaceId id, const RECT* rects, size_t count) override;
  void SetSurfaceAlpha(TSurfaceId id, uint8_t alpha, bool perPixelAlpha) override;
  void FocusSurface(TSurfaceId id) override;
  void Present(TSurfaceId id, const TPixels& pixels, const RECT* rects, size_t count) override;
  void PresentOverlay(const TPixels& overlay, const RECT* rects, size_t count) override;
  bool NextEvent(TInputEvent& event) override;
  bool Wait(uint32_t timeoutMs) override;
  void Wake() override;
  void SetCaptureSurface(TSurfaceId id) override;
  uint64_t NowMs() override { return MonotonicMs(); }
  SIZE ScreenSize() override { return FScreen; }
  RECT WorkArea() override { return FWorkArea; }
  POINT CursorPos() override;
  void SetCursorPos(POINT pos) override;
  void SetCursorImage(const TCursorImage& cursor) override;
  void Bell() override {
    XBell(FDpy, 0);
    XFlush(FDpy);
  }

  bool Wakeable() const { return FWakeFd >= 0; }

 private:
  TSurf* Find(TSurfaceId id);
  TSurf* FindWindow(Window w);
  void Atoms();
  void ReadWorkArea();
  void ProbeShm();
  void SetTitle(TSurf& s, const std::string& title);
  void MakeBack(TSurf& s, int width, int height);
  void FreeShm(TSurf& s);
  void PutRect(TSurf& s, const TPixels& px, int x, int y, int w, int h);
  void PutConverted(TSurf& s, const TPixels& px, int x, int y, int w, int h);
  const TPixels& WithOverlay(const TSurf& s, const TPixels& px, int x, int y, int w, int h);
  void SetFocusNow(TSurf& s);
  Cursor MakeCursor(const TCursorImage& c);

  // Reads what the connection holds and turns it into events.
  void Pump();
  void Translate(XEvent& ev);
  void OnKey(XKeyEvent& k, bool composing);
  void OnButton(const XButtonEvent& b);
  void Push(TInputKind kind, TSurf* s, Time time, int x, int y);
  uint32_t MapTime(Time t);

  ::Display* FDpy;
  int FScreenNo;
  Window FRoot;
  Visual* FVisual;
  int FDepth;
  Colormap FColormap;
  GC FGc;
  int FWakeFd = -1;
  SIZE FScreen{};
  RECT FWorkArea{};
  // The screen overlay (screen-sized XOR words, empty until one is drawn),
  // and a surface-sized copy of pixels it is combined into for a put.
  std::vector<uint32_t> FOverlay;
  int FOverlayWidth = 0;
  std::vector<uint32_t> FScratch;
  TPixels FScratchPixels;
  // Pixels go to the server as they are when its format is 32-bit BGRX.
  bool FDirect = false;
  bool FUseShm = false;
  int FShmCompletion = -1;  // the event type saying a shared-memory put was read
  bool FHasShape = false;
  XIM FIm = nullptr;

  Atom FWmProtocols = 0, FWmDeleteWindow = 0, FMotifHints = 0, FNetWmName = 0, FUtf8String = 0,
       FNetWmOpacity = 0, FNetWmState = 0, FNetWmStateAbove = 0, FNetWorkArea = 0, FNetWmWindowType = 0,
       FTypeNormal = 0, FTypeDialog = 0;

  std::unordered_map<TSurfaceId, TSurf> FSurfaces;
  std::unordered_map<Window, TSurfaceId> FByWindow;
  std::vector<Window> FStacking;

  std::deque<TInputEvent> FEvents;
  uint64_t FLastRead = 0;  // NowMs() of the last read of the connection
  bool FMustRead = false;
  TSurfaceId FFocused = 0;         // where we believe the keyboard is
  bool FFocusOutPending = false;   // left for a window not ours, unless a FocusIn follows
  TSurfaceId FCapture = 0;
  bool FTimeSynced = false;
  int64_t FTimeOffset = 0;

  POINT FCursor{};
  bool FPointerInside = false;
  uint64_t FLastPointerQuery = 0;

  Cursor FCursorShape = 0;
  bool FCursorShapeOwned = false;  // a custom shape, freed when replaced
  TCursorImage FCursorKey{};
  bool FCursorSet = false;
  std::unordered_map<int, Cursor> FStandardCursors;
};

TX11Display::TX11Display(::Display* dpy) : FDpy(dpy) {
  XSetErrorHandler(&CountError);
  XSetIOErrorHandler(&ConnectionLost);
  FScreenNo = DefaultScreen(FDpy);
  FRoot = RootWindow(FDpy, FScreenNo);
  FVisual = DefaultVisual(FDpy, FScreenNo);
  FDepth = DefaultDepth(FDpy, FScreenNo);
  FColormap = DefaultColormap(FDpy, FScreenNo);
  FScreen = {DisplayWidth(FDpy, FScreenNo), DisplayHeight(FDpy, FScreenNo)};
  XGCValues gcv;
  gcv.graphics_exposures = False;
  FGc = XCreateGC(FDpy, FRoot, GCGraphicsExposures, &gcv);
  FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  int bpp = 0;
  int formats = 0;
  if (XPixmapFormatValues* f = XListPixmapFormats(FDpy, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (f[i].depth == FDepth) bpp = f[i].bits_per_pixel;
    XFree(f);
  }
  FDirect = FDepth == 24 && bpp == 32 && FVisual->red_mask == 0xFF0000 && FVisual->green_mask == 0xFF00 &&
            FVisual->blue_mask == 0xFF && ImageByteOrder(FDpy) == LSBFirst;

  int shapeEvent = 0, shapeError = 0;
  FHasShape = XShapeQueryExtension(FDpy, &shapeEvent, &shapeError);
  Bool detectable = False;
  // Held keys repeat as presses alone, as Windows reports them.
  XkbSetDetectableAutoRepeat(FDpy, True, &detectable);
  FIm = XOpenIM(FDpy, nullptr, nullptr, nullptr);

  Atoms();
  ReadWorkArea();
  ProbeShm();
  Window rootRet, childRet;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  if (XQueryPointer(FDpy, FRoot, &rootRet, &childRet, &rx, &ry, &wx, &wy, &mask)) FCursor = {rx, ry};
  FLastPointerQuery = NowMs();
}

TX11Display::~TX11Display() {
  std::vector<TSurfaceId> ids;
  for (auto& [id, s] : FSurfaces) ids.push_back(id);
  for (TSurfaceId id : ids) DestroySurface(id);
  for (auto& [id, c] : FStandardCursors) XFreeCursor(FDpy, c);
  if (FCursorShapeOwned) XFreeCursor(FDpy, FCursorShape);
  if (FIm) XCloseIM(FIm);
  XFreeGC(FDpy, FGc);
  XCloseDisplay(FDpy);
  if (FWakeFd >= 0) close(FWakeFd);
}

void TX11Display::Atoms() {
  auto atom = [this](const char* name) { return XInternAtom(FDpy, name, False); };
  FWmProtocols = atom("WM_PROTOCOLS");
  FWmDeleteWindow = atom("WM_DELETE_WINDOW");
  FMotifHints = atom("_MOTIF_WM_HINTS");
  FNetWmName = atom("_NET_WM_NAME");
  FUtf8String = atom("UTF8_STRING");
  FNetWmOpacity = atom("_NET_WM_WINDOW_OPACITY");
  FNetWmState = atom("_NET_WM_STATE");
  FNetWmStateAbove = atom("_NET_WM_STATE_ABOVE");
  FNetWorkArea = atom("_NET_WORKAREA");
  FNetWmWindowType = atom("_NET_WM_WINDOW_TYPE");
  FTypeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
  FTypeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
}

void TX11Display::ReadWorkArea() {
  FWorkArea = {0, 0, FScreen.cx, FScreen.cy};
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(FDpy, FRoot, FNetWorkArea, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data && format == 32 && items >= 4) {
    const long* v = reinterpret_cast<const long*>(data);
    if (v[2] > 0 && v[3] > 0) FWorkArea = {int(v[0]), int(v[1]), int(v[0] + v[2]), int(v[1] + v[3])};
  }
  if (data) XFree(data);
}

// Shared memory works only with a server on this machine; attaching tells.
// TESSELOR_X11_NO_SHM=1 sends pixels in requests, as to a remote server.
void TX11Display::ProbeShm() {
  const char* noShm = std::getenv("TESSELOR_X11_NO_SHM");
  if (noShm && std::strcmp(noShm, "1") == 0) return;
  if (!FDirect || !XShmQueryExtension(FDpy)) return;
  XShmSegmentInfo info{};
  info.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (info.shmid < 0) return;
  info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  if (info.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(info.shmid, IPC_RMID, nullptr);
    return;
  }
  info.readOnly = True;
  const int errorsBefore = gErrorCount;
  XShmAttach(FDpy, &info);
  XSync(FDpy, False);
  FUseShm = gErrorCount == errorsBefore;
  FShmCompletion = XShmGetEventBase(FDpy) + ShmCompletion;
  if (FUseShm) XShmDetach(FDpy, &info);
  XSync(FDpy, False);
  shmdt(info.shmaddr);
  shmctl(info.shmid, IPC_RMID, nullptr);
}

TSurf* TX11Display::Find(TSurfaceId id) {
  auto it = FSurfaces.find(id);
  return it == FSurfaces.end() ? nullptr : &it->second;
}

TSurf* TX11Display::FindWindow(Window w) {
  auto it = FByWindow.find(w);
  return it == FByWindow.end() ? nullptr : Find(it->second);
}

// ---- surfaces ------------------------------------------------------------------------------

void TX11Display::CreateSurface(const TSurfaceParams& params) {
  if (Find(params.Id)) DestroySurface(params.Id);
  TSurf& s = FSurfaces[params.Id];
  s.Id = params.Id;
  s.Bounds = params.Bounds;
  s.Popup = params.Popup;
  const int width = std::max<int>(1, params.Bounds.right - params.Bounds.left);
  const int height = std::max<int>(1, params.Bounds.bottom - params.Bounds.top);

  XSetWindowAttributes a{};
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWSaveUnder |
                       CWEventMask | CWColormap;
  a.background_pixmap = None;  // exposures are filled from Back, without flashing a background first
  a.border_pixel = 0;
  a.bit_gravity = NorthWestGravity;
  // Menus, drop-downs and tooltips are placed exactly and never managed.
  a.override_redirect = params.Popup ? True : False;
  a.save_under = params.Popup ? True : False;
  a.colormap = FColormap;
  a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                 EnterWindowMask | LeaveWindowMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
  s.Win = XCreateWindow(FDpy, FRoot, params.Bounds.left, params.Bounds.top, unsigned(width), unsigned(height), 0,
                        FDepth, InputOutput, FVisual, mask, &a);
  s.Width = width;
  s.Height = height;
  FByWindow[s.Win] = s.Id;

  // Our non-client area draws the frame: no decorations from a window
  // manager, and the position we ask for.
  const long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
  XChangeProperty(FDpy, s.Win, FMotifHints, FMotifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | USSize | PPosition | PSize;
  hints->x = params.Bounds.left;
  hints->y = params.Bounds.top;
  hints->width = width;
  hints->height = height;
  XSetWMNormalHints(FDpy, s.Win, hints);
  XFree(hints);
  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  XSetWMHints(FDpy, s.Win, wm);
  XFree(wm);
  std::string resClass = params.ClassName.empty() ? std::string("Tesselor") : params.ClassName;
  char resName[] = "tesselor";
  XClassHint classHint{resName, resClass.data()};
  XSetClassHint(FDpy, s.Win, &classHint);
  XSetWMProtocols(FDpy, s.Win, &FWmDeleteWindow, 1);
  if (TSurf* owner = Find(params.Owner)) XSetTransientForHint(FDpy, s.Win, owner->Win);
  const Atom type = params.Owner ? FTypeDialog : FTypeNormal;
  XChangeProperty(FDpy, s.Win, FNetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  if (params.Topmost)
    XChangeProperty(FDpy, s.Win, FNetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&FNetWmStateAbove), 1);
  SetTitle(s, params.Title);
  if (FCursorSet) XDefineCursor(FDpy, s.Win, FCursorShape);

  if (FIm) {
    s.Ic = XCreateIC(FIm, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, s.Win,
                     XNFocusWindow, s.Win, nullptr);
    long filter = 0;
    if (s.Ic && !XGetICValues(s.Ic, XNFilterEvents, &filter, nullptr) && filter)
      XSelectInput(FDpy, s.Win, a.event_mask | filter);
  }
  MakeBack(s, width, height);
}

void TX11Display::DestroySurface(TSurfaceId id) {
  TSurf* s = Find(id);
  if (!s) return;
  if (FCapture == id) SetCaptureSurface(0);
  if (FFocused == id) FFocused = 0;
  if (s->Ic) XDestroyIC(s->Ic);
  FreeShm(*s);
  if (s->Back) XFreePixmap(FDpy, s->Back);
  XDestroyWindow(FDpy, s->Win);
  FByWindow.erase(s->Win);
  FStacking.erase(std::remove(FStacking.begin(), FStacking.end(), s->Win), FStacking.end());
  // Input still queued for it has nowhere to go.
  for (TInputEvent& e : FEvents)
    if (e.Surface == id) e.Surface = 0;
  FSurfaces.erase(id);
  XFlush(FDpy);
}

void TX11Display::ShowSurface(TSurfaceId id, bool visible) {
  TSurf* s = Find(id);
  if (!s || s->Shown == visible) return;
  s->Shown = visible;
  if (visible) {
    XMapWindow(FDpy, s->Win);
  } else {
    XUnmapWindow(FDpy, s->Win);
    s->Viewable = false;
  }
  XFlush(FDpy);
}

void TX11Display::SetSurfaceBounds(TSurfaceId id, const RECT& bounds) {
  TSurf* s = Find(id);
  if (!s) return;
  const int width = std::max<int>(1, bounds.right - bounds.left);
  const int height = std::max<int>(1, bounds.bottom - bounds.top);
  const bool moved = bounds.left != s->Bounds.left || bounds.top != s->Bounds.top;
  const bool sized = width != s->Width || height != s->Height;
  s->Bounds = bounds;
  if (!moved && !sized) return;
  if (sized) MakeBack(*s, width, height);
  XMoveResizeWindow(FDpy, s->Win, bounds.left, bounds.top, unsigned(width), unsigned(height));
  s->Width = width;
  s->Height = height;
}

void TX11Display::SetTitle(TSurf& s, const std::string& title) {
  const std::string utf8 = rtl::AnsiToUtf8(title);
  XChangeProperty(FDpy, s.Win, FNetWmName, FUtf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  // The old property holds Latin-1; the code page's extra characters are lost there.
  std::string latin1;
  for (char c : title) {
    const char32_t cp = rtl::AnsiCharToCodePoint(c);
    latin1 += cp < 0x100 ? char(cp) : '?';
  }
  XChangeProperty(FDpy, s.Win, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
}

void TX11Display::SetSurfaceTitle(TSurfaceId id, const std::string& title) {
  if (TSurf* s = Find(id)) SetTitle(*s, title);
}

void TX11Display::RestackSurfaces(const TSurfaceId* topToBottom, size_t count) {
  std::vector<Window> order;
  order.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (TSurf* s = Find(topToBottom[i])) order.push_back(s->Win);
  if (order == FStacking) return;
  FStacking = order;
  if (order.size() > 1) XRestackWindows(FDpy, order.data(), int(order.size()));
  else if (order.size() == 1) XRaiseWindow(FDpy, order[0]);
}

void TX11Display::SetSurfaceShape(TSurfaceId id, const RECT* rects, size_t count) {
  TSurf* s = Find(id);
  if (!s || !FHasShape) return;
  if (!rects || count == 0) {
    XShapeCombineMask(FDpy, s->Win, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  std::vector<XRectangle> xr;
  xr.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    if (r.right <= r.left || r.bottom <= r.top) continue;
    xr.push_back({short(r.left), short(r.top), static_cast<unsigned short>(r.right - r.left),
                  static_cast<unsigned short>(r.bottom - r.top)});
  }
  XShapeCombineRectangles(FDpy, s->Win, ShapeBounding, 0, 0, xr.data(), int(xr.size()), ShapeSet, Unsorted);
}

void TX11Display::SetSurfaceAlpha(TSurfaceId id, uint8_t alpha, bool) {
  // Constant opacity is a compositing manager's hint; per-pixel alpha would
  // need an ARGB visual and a compositor, and the pixels show opaque.
  TSurf* s = Find(id);
  if (!s) return;
  if (alpha == 255) {
    XDeleteProperty(FDpy, s->Win, FNetWmOpacity);
    return;
  }
  const unsigned long opacity = 0x01010101UL * alpha;
  XChangeProperty(FDpy, s->Win, FNetWmOpacity, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&opacity), 1);
}

void TX11Display::SetFocusNow(TSurf& s) {
  XSetInputFocus(FDpy, s.Win, RevertToPointerRoot, CurrentTime);
  XFlush(FDpy);
}

void TX11Display::FocusSurface(TSurfaceId id) {
  FFocused = id;
  TSurf* s = Find(id);
  // Until the server maps it (a window manager may map it later) focus
  // waits for MapNotify.
  if (s && s->Viewable) SetFocusNow(*s);
}

// ---- presenting ----------------------------------------------------------------------------

void TX11Display::MakeBack(TSurf& s, int width, int height) {
  const Pixmap fresh = XCreatePixmap(FDpy, s.Win, unsigned(width), unsigned(height), unsigned(FDepth));
  XSetForeground(FDpy, FGc, BlackPixel(FDpy, FScreenNo));
  XFillRectangle(FDpy, fresh, FGc, 0, 0, unsigned(width), unsigned(height));
  if (s.Back) {
    XCopyArea(FDpy, s.Back, fresh, FGc, 0, 0, unsigned(std::min(width, s.Width)),
              unsigned(std::min(height, s.Height)), 0, 0);
    XFreePixmap(FDpy, s.Back);
  }
  s.Back = fresh;
  FreeShm(s);
}

void TX11Display::FreeShm(TSurf& s) {
  if (!s.ShmImage) return;
  XShmDetach(FDpy, &s.Shm);
  XDestroyImage(s.ShmImage);  // frees the XImage, not the segment
  shmdt(s.Shm.shmaddr);
  s.ShmImage = nullptr;
  s.ShmBusy = false;
  s.Shm = XShmSegmentInfo{};
}

void TX11Display::PutRect(TSurf& s, const TPixels& px, int x, int y, int w, int h) {
  if (!FDirect) {
    PutConverted(s, px, x, y, w, h);
    return;
  }
  if (FUseShm && !s.ShmImage) {
    s.ShmImage = XShmCreateImage(FDpy, FVisual, unsigned(FDepth), ZPixmap, nullptr, &s.Shm, unsigned(s.Width),
                                 unsigned(s.Height));
    if (s.ShmImage) {
      s.Shm.shmid = shmget(IPC_PRIVATE, size_t(s.ShmImage->bytes_per_line) * size_t(s.Height), IPC_CREAT | 0600);
      s.Shm.shmaddr = s.Shm.shmid >= 0 ? static_cast<char*>(shmat(s.Shm.shmid, nullptr, 0)) : reinterpret_cast<char*>(-1);
      if (s.Shm.shmaddr == reinterpret_cast<char*>(-1)) {
        if (s.Shm.shmid >= 0) shmctl(s.Shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(s.ShmImage);
        s.ShmImage = nullptr;
        FUseShm = false;  // no more segments to be had: plain requests from now on
      } else {
        s.ShmImage->data = s.Shm.shmaddr;
        s.Shm.readOnly = True;
        XShmAttach(FDpy, &s.Shm);
        // Removed now, the segment goes when both sides detach, even if we crash.
        XSync(FDpy, False);
        shmctl(s.Shm.shmid, IPC_RMID, nullptr);
      }
    }
  }
  if (s.ShmImage && x + w <= s.Width && y + h <= s.Height) {
    // The server says when it has read the last put; presents ~30 ms apart
    // find that said already, and only a quicker one waits.
    if (s.ShmBusy) Pump();
    if (s.ShmBusy) {
      XSync(FDpy, False);
      s.ShmBusy = false;
    }
    const int stride = s.ShmImage->bytes_per_line;
    for (int row = y; row < y + h; ++row)
      std::memcpy(s.ShmImage->data + size_t(row) * size_t(stride) + size_t(x) * 4,
                  reinterpret_cast<const uint8_t*>(px.Bits) + size_t(row) * size_t(px.Stride) + size_t(x) * 4,
                  size_t(w) * 4);
    XShmPutImage(FDpy, s.Back, FGc, s.ShmImage, x, y, x, y, unsigned(w), unsigned(h), True);
    s.ShmBusy = true;
    return;
  }
  // The surface's own rows, sent as they are.
  XImage* image = XCreateImage(FDpy, FVisual, unsigned(FDepth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(px.Bits)), unsigned(px.Width),
                               unsigned(px.Height), 32, px.Stride);
  if (!image) return;
  XPutImage(FDpy, s.Back, FGc, image, x, y, x, y, unsigned(w), unsigned(h));
  image->data = nullptr;  // the caller's memory
  XDestroyImage(image);
}

// Any other visual (16-bit colour, other channel orders): pixel by pixel.
void TX11Display::PutConverted(TSurf& s, const TPixels& px, int x, int y, int w, int h) {
  XImage* image = XCreateImage(FDpy, FVisual, unsigned(FDepth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
  if (!image) return;
  image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(h)));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  auto scale = [](unsigned value, unsigned long mask) {
    if (!mask) return 0UL;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return ((value * max + 127) / 255) << shift;
  };
  for (int row = 0; row < h; ++row) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px.Bits) +
                                                            size_t(y + row) * size_t(px.Stride)) + x;
    for (int col = 0; col < w; ++col) {
      const uint32_t p = src[col];
      const unsigned long pixel = scale((p >> 16) & 0xFF, FVisual->red_mask) |
                                  scale((p >> 8) & 0xFF, FVisual->green_mask) | scale(p & 0xFF, FVisual->blue_mask);
      XPutPixel(image, col, row, pixel);
    }
  }
  XPutImage(FDpy, s.Back, FGc, image, 0, 0, x, y, unsigned(w), unsigned(h));
  XDestroyImage(image);
}

void TX11Display::Present(TSurfaceId id, const TPixels& pixels, const RECT* rects, size_t count) {
  TSurf* s = Find(id);
  if (!s || !pixels.Bits) return;
  if (pixels.Width != s->Width || pixels.Height != s->Height) {
    // The surface is the truth about the window's size.
    MakeBack(*s, std::max(1, pixels.Width), std::max(1, pixels.Height));
    s->Width = std::max(1, pixels.Width);
    s->Height = std::max(1, pixels.Height);
    XResizeWindow(FDpy, s->Win, unsigned(s->Width), unsigned(s->Height));
  }
  for (size_t i = 0; i < count; ++i) {
    const int left = std::max<int>(0, rects[i].left);
    const int top = std::max<int>(0, rects[i].top);
    const int right = std::min<int>(std::min(pixels.Width, s->Width), rects[i].right);
    const int bottom = std::min<int>(std::min(pixels.Height, s->Height), rects[i].bottom);
    if (left >= right || top >= bottom) continue;
    PutRect(*s, WithOverlay(*s, pixels, left, top, right - left, bottom - top), left, top, right - left,
            bottom - top);
    XCopyArea(FDpy, s->Back, s->Win, FGc, left, top, unsigned(right - left), unsigned(bottom - top), left, top);
  }
  XFlush(FDpy);
}

void TX11Display::PresentOverlay(const TPixels& overlay, const RECT* rects, size_t count) {
  CopyOverlayRects(FOverlay, overlay, rects, count);
  FOverlayWidth = overlay.Width;
  // The surfaces under the rectangles are presented again by the caller.
}

// The pixels of a rectangle of a surface as the screen shows them: with the
// overlay's words under it XORed in, in a copy, when there are any.
const TPixels& TX11Display::WithOverlay(const TSurf& s, const TPixels& px, int x, int y, int w, int h) {
  if (FOverlay.empty() || FOverlayWidth <= 0) return px;
  const int overlayHeight = int(FOverlay.size() / size_t(FOverlayWidth));
  const int sx0 = std::max<int>(0, int(s.Bounds.left) + x), sx1 = std::min<int>(FOverlayWidth, int(s.Bounds.left) + x + w);
  const int sy0 = std::max<int>(0, int(s.Bounds.top) + y), sy1 = std::min<int>(overlayHeight, int(s.Bounds.top) + y + h);
  bool any = false;
  for (int sy = sy0; sy < sy1 && !any; ++sy)
    for (int sx = sx0; sx < sx1; ++sx)
      if (FOverlay[size_t(sy) * size_t(FOverlayWidth) + size_t(sx)] & 0x00FFFFFFu) {
        any = true;
        break;
      }
  if (!any) return px;
  FScratch.resize(size_t(px.Width) * size_t(px.Height));
  for (int row = y; row < y + h; ++row) {
    const uint32_t* src =
        reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px.Bits) + size_t(row) * size_t(px.Stride));
    uint32_t* dst = FScratch.data() + size_t(row) * size_t(px.Width);
    std::copy(src + x, src + x + w, dst + x);
    const int sy = int(s.Bounds.top) + row;
    if (sy < sy0 || sy >= sy1) continue;
    for (int sx = sx0; sx < sx1; ++sx)
      dst[sx - s.Bounds.left] ^= FOverlay[size_t(sy) * size_t(FOverlayWidth) + size_t(sx)] & 0x00FFFFFFu;
  }
  FScratchPixels = TPixels{FScratch.data(), px.Width, px.Height, px.Width * 4};
  return FScratchPixels;
}

// ---- input ---------------------------------------------------------------------------------

uint32_t TX11Display::MapTime(Time t) {
  const int64_t now = int64_t(NowMs());
  if (t == CurrentTime) return uint32_t(now);
  // Server milliseconds on our clock; resynchronised when they would lie
  // ahead of it or far behind (the server's clock wraps after 49 days).
  int64_t mapped = int64_t(uint32_t(t)) + FTimeOffset;
  if (!FTimeSynced || mapped > now || mapped < now - 60000) {
    FTimeOffset = now - int64_t(uint32_t(t));
    FTimeSynced = true;
    mapped = now;
  }
  return uint32_t(mapped);
}

void TX11Display::Push(TInputKind kind, TSurf* s, Time time, int x, int y) {
  TInputEvent e;
  e.Kind = kind;
  e.Time = MapTime(time);
  e.Surface = s ? s->Id : 0;
  e.Pos = {x, y};
  FEvents.push_back(e);
}

void TX11Display::OnButton(const XButtonEvent& b) {
  TSurf* s = FindWindow(b.window);
  const bool press = b.type == ButtonPress;
  if (b.button == 4 || b.button == 5) {
    if (!press) return;
    Push(TInputKind::MouseWheel, s, b.time, b.x_root, b.y_root);
    FEvents.back().WheelDelta = b.button == 4 ? 120 : -120;
    return;
  }
  TMouseButton button;
  switch (b.button) {
    case 1: button = mbLeft; break;
    case 2: button = mbMiddle; break;
    case 3: button = mbRight; break;
    case 8: button = mbX1; break;
    case 9: button = mbX2; break;
    default: return;  // sideways wheel and the rest
  }
  Push(press ? TInputKind::MouseDown : TInputKind::MouseUp, s, b.time, b.x_root, b.y_root);
  FEvents.back().Button = button;
}

void TX11Display::OnKey(XKeyEvent& k, bool composing) {
  TSurf* s = FindWindow(k.window);
  const bool press = k.type == KeyPress;
  KeySym sym = NoSymbol;
  char latin[32];
  const int latinCount = XLookupString(&k, latin, sizeof latin, &sym, nullptr);
  const unsigned group = (k.state >> 13) & 3;  // the layout group of the core state
  const KeySym plain = XkbKeycodeToKeysym(FDpy, KeyCode(k.keycode), int(group), 0);
  const KeySym shifted = XkbKeycodeToKeysym(FDpy, KeyCode(k.keycode), int(group), 1);
  const x11::TKeyCode code = x11::VirtualKeyOf(sym, plain, shifted, k.keycode);

  // The characters the layout (and an input method's composing) makes.
  std::vector<uint32_t> chars;
  if (press && !composing) {
    if (s && s->Ic) {
      char buf[64];
      Status status = 0;
      const int n = Xutf8LookupString(s->Ic, &k, buf, sizeof buf, nullptr, &status);
      if ((status == XLookupChars || status == XLookupBoth) && n > 0)
        for (char c : rtl::Utf8ToAnsi(std::string_view(buf, size_t(n)))) chars.push_back(rtl::AnsiCharToCodePoint(c));
    } else {
      uint32_t c = x11::CharOfKeysym(sym);
      if (latinCount == 1 && static_cast<unsigned char>(latin[0]) < 0x20) c = static_cast<unsigned char>(latin[0]);
      if (c) chars.push_back(c);
    }
    // Delete makes no character on Windows; Ctrl+Backspace makes DEL.
    chars.erase(std::remove_if(chars.begin(), chars.end(),
                               [&](uint32_t c) { return c == 0 || (c == 0x7F && code.VirtualKey != VK_BACK); }),
                chars.end());
  }

  if (code.VirtualKey) {
    // AltGr is Ctrl+Alt to Windows: a left Control comes with it.
    const bool altGr = plain == XK_ISO_Level3_Shift || plain == XK_Mode_switch;
    if (altGr) {
      Push(press ? TInputKind::KeyDown : TInputKind::KeyUp, s, k.time, k.x_root, k.y_root);
      FEvents.back().VirtualKey = VK_CONTROL;
      FEvents.back().ScanCode = 0x1D;
      if (press) FEvents.back().LayoutChar = true;
    }
    Push(press ? TInputKind::KeyDown : TInputKind::KeyUp, s, k.time, k.x_root, k.y_root);
    TInputEvent& e = FEvents.back();
    e.VirtualKey = code.VirtualKey;
    e.ScanCode = code.ScanCode;
    e.Extended = code.Extended;
    if (press) {
      e.LayoutChar = true;
      e.Char = chars.size() == 1 ? chars[0] : 0;
      if (chars.size() == 1) chars.clear();
    }
  }
  // A key without a code, or an input method's several characters.
  for (uint32_t c : chars) {
    Push(TInputKind::Char, s, k.time, k.x_root, k.y_root);
    FEvents.back().Char = c;
  }
}

void TX11Display::Translate(XEvent& ev) {
  // An input method may take keys to compose (a dead key, then a letter):
  // the key still goes down, without a character; the method then sends
  // what it composed as a key event of keycode 0.
  if (FIm) {
    XEvent original = ev;  // a finished composition rewrites the event it takes
    if (XFilterEvent(&ev, None)) {
      if (original.type == KeyPress && original.xkey.keycode != 0) OnKey(original.xkey, true);
      return;
    }
  }
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      OnKey(ev.xkey, false);
      break;
    case ButtonPress:
    case ButtonRelease:
      OnButton(ev.xbutton);
      break;
    case MotionNotify: {
      // Only the last of a run of moves matters.
      if (XEventsQueued(FDpy, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(FDpy, &next);
        if (next.type == MotionNotify && next.xmotion.window == ev.xmotion.window &&
            next.xmotion.state == ev.xmotion.state)
          break;
      }
      Push(TInputKind::MouseMove, FindWindow(ev.xmotion.window), ev.xmotion.time, ev.xmotion.x_root,
           ev.xmotion.y_root);
      break;
    }
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& c = ev.xcrossing;
      if (c.mode != NotifyNormal || c.detail == NotifyInferior) break;
      FPointerInside = ev.type == EnterNotify;
      // Where the pointer went: hover and leave tracking see it at once.
      Push(TInputKind::MouseMove, FindWindow(c.window), c.time, c.x_root, c.y_root);
      break;
    }
    case FocusIn:
    case FocusOut: {
      // Keyboard grabs and the pointer's own focus (focus on the root) say
      // nothing about which window has the keyboard.
      const XFocusChangeEvent& f = ev.xfocus;
      TSurf* s = FindWindow(f.window);
      if (!s || f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyPointer ||
          f.detail == NotifyInferior)
        break;
      if (ev.type == FocusOut) {
        if (s->Ic) XUnsetICFocus(s->Ic);
        if (s->Id == FFocused) FFocusOutPending = true;
        break;
      }
      if (s->Ic) XSetICFocus(s->Ic);
      FFocusOutPending = false;
      // A window manager (or the user through it) gave one of ours the keyboard.
      if (s->Id != FFocused) {
        FFocused = s->Id;
        Push(TInputKind::Activate, s, CurrentTime, FCursor.x, FCursor.y);
      }
      break;
    }
    case Expose: {
      const XExposeEvent& x = ev.xexpose;
      if (TSurf* s = FindWindow(x.window))
        XCopyArea(FDpy, s->Back, s->Win, FGc, x.x, x.y, unsigned(x.width), unsigned(x.height), x.x, x.y);
      break;
    }
    case MapNotify:
      if (TSurf* s = FindWindow(ev.xmap.window)) {
        s->Viewable = true;
        if (FFocused == s->Id) SetFocusNow(*s);
      }
      break;
    case UnmapNotify:
      if (TSurf* s = FindWindow(ev.xunmap.window)) s->Viewable = false;
      break;
    case ClientMessage: {
      const XClientMessageEvent& m = ev.xclient;
      if (m.message_type == FWmProtocols && Atom(m.data.l[0]) == FWmDeleteWindow)
        if (TSurf* s = FindWindow(m.window)) Push(TInputKind::CloseRequest, s, CurrentTime, FCursor.x, FCursor.y);
      break;
    }
    case MappingNotify:
      if (ev.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&ev.xmapping);
      break;
    default:
      if (ev.type == FShmCompletion) {
        const Drawable d = reinterpret_cast<const XShmCompletionEvent&>(ev).drawable;
        for (auto& [id, s] : FSurfaces)
          if (s.Back == d) s.ShmBusy = false;
      }
      break;
  }
}

void TX11Display::Pump() {
  XEvent ev;
  while (XEventsQueued(FDpy, QueuedAfterReading) > 0) {
    XNextEvent(FDpy, &ev);
    Translate(ev);
  }
  // The keyboard went to another program's window.
  if (FFocusOutPending) {
    FFocusOutPending = false;
    FFocused = 0;
    Push(TInputKind::Deactivate, nullptr, CurrentTime, FCursor.x, FCursor.y);
  }
}

bool TX11Display::NextEvent(TInputEvent& event) {
  // Reading the connection is a system call; a loop that pumps messages
  // per scan line reads it every few milliseconds, unless Xlib already
  // holds events or a wait saw it readable.
  if (FEvents.empty()) {
    const uint64_t now = NowMs();
    if (FMustRead || now - FLastRead >= kReadIntervalMs || XEventsQueued(FDpy, QueuedAlready) > 0) {
      FMustRead = false;
      FLastRead = now;
      Pump();
    }
  }
  if (FEvents.empty()) return false;
  event = FEvents.front();
  FEvents.pop_front();
  FCursor = event.Pos;
  return true;
}

bool TX11Display::Wait(uint32_t timeoutMs) {
  // Microseconds, so the wait lasts the whole time asked (poll counts whole
  // milliseconds, rounded up here).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!FEvents.empty()) return true;
    Pump();
    if (!FEvents.empty()) return true;
    // Sending what is buffered also reads what the server has sent meanwhile
    // into Xlib's queue, which the poll below would never see: an event that
    // came just before would wait for the next one (a click lost until the
    // mouse moves). Look again after sending.
    XFlush(FDpy);
    if (XEventsQueued(FDpy, QueuedAfterReading) > 0) continue;
    int wait = -1;
    if (timeoutMs != kNoLimit) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return false;
      wait = int(std::min<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0x7FFFFFFF));
    }
    pollfd fds[2] = {{ConnectionNumber(FDpy), POLLIN, 0}, {FWakeFd, POLLIN, 0}};
    const int n = poll(fds, 2, wait);
    if (n < 0 && errno != EINTR) return false;
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      while (read(FWakeFd, &count, sizeof count) > 0) {
      }
      return true;
    }
    // Readable X connection: loop, and Pump reads it. Exposures and the like
    // are handled there and the wait goes on.
    if (fds[0].revents) FMustRead = true;
  }
}

void TX11Display::Wake() {
  const uint64_t one = 1;
  // Only an overflowing counter fails, and that wakes as well.
  [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof one);
}

void TX11Display::SetCaptureSurface(TSurfaceId id) {
  if (id == FCapture) return;
  TSurf* s = Find(id);
  if (s) {
    // All pointer events to this window while the capture lasts, wherever the pointer goes.
    XGrabPointer(FDpy, s->Win, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    FCapture = id;
  } else {
    XUngrabPointer(FDpy, CurrentTime);
    FCapture = 0;
  }
  XFlush(FDpy);
}

// ---- pointer -------------------------------------------------------------------------------

POINT TX11Display::CursorPos() {
  // As of the events taken: inside our windows (or with capture) they keep
  // it; outside, with every event read taken, the server knows.
  if (!FPointerInside && !FCapture && FEvents.empty()) {
    const uint64_t now = NowMs();
    if (now - FLastPointerQuery >= kPointerQueryMs) {
      FLastPointerQuery = now;
      Window rootRet, childRet;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (XQueryPointer(FDpy, FRoot, &rootRet, &childRet, &rx, &ry, &wx, &wy, &mask)) FCursor = {rx, ry};
    }
  }
  return FCursor;
}

void TX11Display::SetCursorPos(POINT pos) {
  XWarpPointer(FDpy, None, FRoot, 0, 0, 0, 0, pos.x, pos.y);
  XFlush(FDpy);
  FCursor = pos;
}

Cursor TX11Display::MakeCursor(const TCursorImage& c) {
  // Two colours and a mask, which every server has: dark pixels black,
  // light ones white, transparent ones not shown.
  const int w = std::max(1, c.Bits ? c.Width : 1), h = std::max(1, c.Bits ? c.Height : 1);
  const int rowBytes = (w + 7) / 8;
  std::vector<char> source(size_t(rowBytes) * size_t(h), 0), mask(source.size(), 0);
  if (c.Bits) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = c.Bits[size_t(y) * size_t(w) + size_t(x)];
        const unsigned luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        const size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
        if ((p >> 24) >= 128) mask[at] = char(mask[at] | (1 << (x % 8)));
        if (luma < 128) source[at] = char(source[at] | (1 << (x % 8)));
      }
    }
  }
  const Pixmap src = XCreateBitmapFromData(FDpy, FRoot, source.data(), unsigned(w), unsigned(h));
  const Pixmap msk = XCreateBitmapFromData(FDpy, FRoot, mask.data(), unsigned(w), unsigned(h));
  XColor black{}, white{};
  white.red = white.green = white.blue = 0xFFFF;
  const Cursor cursor =
      XCreatePixmapCursor(FDpy, src, msk, &black, &white, unsigned(std::clamp<int>(c.Hotspot.x, 0, w - 1)),
                          unsigned(std::clamp<int>(c.Hotspot.y, 0, h - 1)));
  XFreePixmap(FDpy, src);
  XFreePixmap(FDpy, msk);
  return cursor;
}

void TX11Display::SetCursorImage(const TCursorImage& cursor) {
  // WM_SETCURSOR sets the same shape on every pointer move: nothing to do then.
  if (FCursorSet && cursor.StandardId == FCursorKey.StandardId && cursor.Bits == FCursorKey.Bits &&
      cursor.Width == FCursorKey.Width && cursor.Height == FCursorKey.Height &&
      cursor.Hotspot.x == FCursorKey.Hotspot.x && cursor.Hotspot.y == FCursorKey.Hotspot.y)
    return;
  FCursorKey = cursor;
  Cursor shape = 0;
  bool owned = false;
  unsigned font = 0;
  switch (cursor.StandardId) {
    case 32512: font = XC_left_ptr; break;            // arrow
    case 32513: font = XC_xterm; break;               // I-beam
    case 32514: case 32650: font = XC_watch; break;   // wait, app starting
    case 32515: font = XC_crosshair; break;
    case 32516: font = XC_sb_up_arrow; break;
    case 32640: case 32646: font = XC_fleur; break;   // size all
    case 32642: font = XC_bottom_right_corner; break; // NW-SE
    case 32643: font = XC_bottom_left_corner; break;  // NE-SW
    case 32644: font = XC_sb_h_double_arrow; break;
    case 32645: font = XC_sb_v_double_arrow; break;
    case 32648: font = XC_circle; break;              // no
    case 32649: font = XC_hand2; break;
    case 32651: font = XC_question_arrow; break;
    default: break;
  }
  if (font) {
    auto it = FStandardCursors.find(int(font));
    if (it == FStandardCursors.end()) it = FStandardCursors.emplace(int(font), XCreateFontCursor(FDpy, font)).first;
    shape = it->second;
  } else {
    shape = MakeCursor(cursor);  // a custom image, or none shown
    owned = true;
  }
  for (auto& [id, s] : FSurfaces) XDefineCursor(FDpy, s.Win, shape);
  if (FCursorShapeOwned) XFreeCursor(FDpy, FCursorShape);
  FCursorShape = shape;
  FCursorShapeOwned = owned;
  FCursorSet = true;
  XFlush(FDpy);
}

}  // namespace

// ---- opening -------------------------------------------------------------------------------

TDisplay* OpenX11Display(const std::string& name) {
  const char* env = std::getenv("DISPLAY");
  const std::string target = !name.empty() ? name : (env ? env : "");
  const char* howTo =
      "Tesselor shows its windows on an X display. On a desktop, start it from the desktop session; "
      "without one, run it under Xvfb: xvfb-run ./run.sh (Debian package xvfb).";
  if (target.empty())
    throw EDisplayUnavailable(std::string("No X display is set: the DISPLAY environment variable is empty. ") + howTo);
  ::Display* dpy = XOpenDisplay(target.c_str());
  if (!dpy) throw EDisplayUnavailable("The X display \"" + target + "\" cannot be reached. " + howTo);
  auto* display = new TX11Display(dpy);
  if (!display->Wakeable()) {
    const std::string reason = std::strerror(errno);
    delete display;
    throw EDisplayUnavailable("No event descriptor for waking the GUI thread: " + reason);
  }
  return display;
}

void UseX11Display(const std::string& name) {
  TDisplay* previous = Install(OpenX11Display(name));
  delete previous;
}

}  // namespace win::display
