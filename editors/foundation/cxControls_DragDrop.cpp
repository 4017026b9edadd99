// The control base's two kinds of dragging (its own drag and drop with a
// threshold, and the framework's drag of the control with the suite's drag
// object and images) and middle-button scrolling around an anchor.
#include <algorithm>
#include <cstdlib>

#include "editors/foundation/cxControls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxDragAndDropObject)
RTL_IMPLEMENT_CLASS(editors::TcxDragControlObject)
RTL_IMPLEMENT_CLASS(editors::TcxDragImageList)

namespace {
gui::TDragObject* gCurrentDragObject = nullptr;
}

gui::TDragObject* CurrentDragObject() { return gCurrentDragObject; }

// ------------------------------------------------------ drag-and-drop object

TcxDragAndDropObject::TcxDragAndDropObject(TcxControl* AControl)
    : FControl(AControl), FCanvas(AControl ? AControl->cxCanvas() : nullptr) {}

void TcxDragAndDropObject::SetDirty(bool Value) {
  if (FDirty == Value) return;
  FDirty = Value;
  DirtyChanged();
}

gui::TCursor TcxDragAndDropObject::GetDragAndDropCursor(bool Accepted) {
  return Accepted ? gui::crDrag : gui::crNoDrop;
}

void TcxDragAndDropObject::DragAndDrop(const TPoint&, bool& Accepted) {
  SetDirty(false);
  if (gui::Screen) gui::Screen->SetCursor(GetDragAndDropCursor(Accepted));
}

void TcxDragAndDropObject::Init(const TPoint& P) {
  CurMousePos = PrevMousePos = P;
  BeginDragAndDrop();
}

gui::TCursor TcxDragControlObject::GetDragCursor(bool Accepted, rtl::Integer X, rtl::Integer Y) {
  if (Accepted && win::GetAsyncKeyState(win::VK_CONTROL) < 0) return crcxDragCopy;
  return inherited::GetDragCursor(Accepted, X, Y);
}

void TcxDragControlObject::Finished(rtl::TObject* Target, rtl::Integer X, rtl::Integer Y, bool Accepted) {
  inherited::Finished(Target, X, Y, Accepted);
  Free();
}

bool InDragThreshold(const TPoint& Origin, rtl::Integer X, rtl::Integer Y) {
  const rtl::Integer t = gui::Mouse ? gui::Mouse->DragThreshold() : 5;
  // In 64 bits: a point and an origin at opposite limits of int are far apart.
  return std::abs(int64_t(X) - Origin.x) < t && std::abs(int64_t(Y) - Origin.y) < t;
}

rtl::Integer DetectDragStart(win::HWND Wnd) {
  // No window holds the mouse: with none (capture "held" by nil while no
  // window has it) the loop would wait on whatever came.
  if (!Wnd || !win::IsWindow(Wnd)) return 2;
  const rtl::Integer t = gui::Mouse ? gui::Mouse->DragThreshold() : 5;
  TPoint p;
  GetCursorPosition(p);
  const TRect square{p.x - t, p.y - t, p.x + t, p.y + t};
  win::SetCapture(Wnd);
  rtl::TFinally release([&] {
    if (win::GetCapture() == Wnd) win::ReleaseCapture();
  });
  rtl::Integer result = 2;
  win::MSG msg;
  while (win::GetCapture() == Wnd) {
    if (win::GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      if (msg.message == win::WM_QUIT) win::PostQuitMessage(int(msg.wParam));
      break;
    }
    bool done = false;
    switch (msg.message) {
      // With no window focused keys come as system keys: Escape still ends it.
      case win::WM_KEYDOWN:
      case win::WM_KEYUP:
      case win::WM_SYSKEYDOWN:
      case win::WM_SYSKEYUP:
        if (msg.wParam == win::VK_ESCAPE) result = 2, done = true;
        break;
      case win::WM_MOUSEMOVE:
        if (msg.hwnd == Wnd) {
          win::POINT at{win::GET_X_LPARAM(msg.lParam), win::GET_Y_LPARAM(msg.lParam)};
          win::ClientToScreen(Wnd, &at);
          if (!win::PtInRect(&square, at)) result = 1, done = true;
        }
        break;
      case win::WM_LBUTTONUP:
      case win::WM_RBUTTONUP:
      case win::WM_MBUTTONUP: result = 0, done = true; break;
      default: break;
    }
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
    if (done) return result;
  }
  return 2;
}

// ------------------------------------------------------- own drag and drop

TcxDragAndDropObject* TcxControl::CreateDragAndDropObject() { return rtl::Create<TcxDragAndDropObject>(this); }

TcxDragAndDropObject* TcxControl::DragAndDropObject() {
  if (!FDragAndDropObject) FDragAndDropObject = CreateDragAndDropObject();
  return FDragAndDropObject;
}

void TcxControl::SetDragAndDropState(TcxDragAndDropState Value) {
  if (FDragAndDropState == Value) return;
  FDragAndDropState = Value;
  if (Value == ddsNone && !FFinishingDragAndDrop) ResetMouseState();
}

// The object's handlers may free this control: what follows them runs only
// while it lives, and its callers ask the same.
void TcxControl::BeginDragAndDrop() {
  TPoint p;
  GetCursorPosition(p);
  const rtl::TObjectWatch self(this);
  DragAndDropObject()->Init(ScreenToClient(p));
  if (!self.Alive()) return;
  SetMouseCapture(true);
  FDragAndDropPrevCursor = gui::Screen ? gui::Screen->Cursor() : gui::crDefault;
  SetDragAndDropState(ddsInProcess);
}

void TcxControl::DragAndDrop(const TPoint& P, bool& Accepted) {
  TcxDragAndDropObject* object = DragAndDropObject();
  object->PrevMousePos = object->CurMousePos;
  object->CurMousePos = P;
  object->DragAndDrop(P, Accepted);
}

void TcxControl::EndDragAndDrop(bool Accepted) {
  SetDragAndDropState(ddsNone);
  if (gui::Screen) gui::Screen->SetCursor(FDragAndDropPrevCursor);
  SetMouseCapture(false);
  SetMouseCaptureObject(nullptr);
  TcxDragAndDropObject* object = DragAndDropObject();
  const rtl::TObjectWatch self(this);
  object->AfterDragAndDrop();
  if (self.Alive()) object->EndDragAndDrop(Accepted);
}

void TcxControl::FinishDragAndDrop(bool Accepted) {
  if (FFinishingDragAndDrop) return;
  FFinishingDragAndDrop = true;
  const rtl::TObjectWatch self(this);
  rtl::TFinally done([&] {
    if (!self.Alive()) return;
    FFinishingDragAndDrop = false;
    rtl::FreeAndNil(FDragAndDropObject);
  });
  if (FDragAndDropState == ddsInProcess)
    EndDragAndDrop(Accepted);
  else
    SetDragAndDropState(ddsNone);
}

// ------------------------------------------------------------ framework drag

gui::TDragObject* TcxControl::CreateDragObject() { return rtl::Create<TcxDragControlObject>(this); }

gui::TDragImageList* TcxControl::CreateDragImages() { return rtl::Create<TcxDragImageList>(nullptr); }

void TcxControl::InitDragImages(gui::TDragImageList* List) {
  TPoint size;
  DragImageSize(size);
  if (!List) return;
  List->SetWidth(size.x);
  List->SetHeight(size.y);
  if (size.x <= 0 || size.y <= 0) return;
  // The size is a descendant's answer: an image larger than the screen
  // never shows, and its bitmap may be more than memory holds. It has none.
  if (size.x > win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN) ||
      size.y > win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN))
    return;
  auto bitmap = rtl::CreateOwned<gui::TBitmap>();
  bitmap->SetSize(size.x, size.y);
  auto canvas = rtl::CreateOwned<TcxCanvas>(bitmap->Canvas());
  // A descendant's painting may free this control, its list with it.
  const rtl::TObjectWatch listAlive(List);
  PaintDragImage(canvas.get(), {0, 0, size.x, size.y});
  if (listAlive.Alive()) List->AddMasked(bitmap.get(), bitmap->TransparentColor());
}

gui::TDragImageList* TcxControl::GetDragImages() {
  if (!HasDragImages()) return nullptr;
  if (!FDragImages) {
    const rtl::TObjectWatch self(this);
    FDragImages = CreateDragImages();
    InitDragImages(FDragImages);
    if (!self.Alive()) return nullptr;
  }
  return FDragImages && FDragImages->Count() > 0 ? FDragImages : nullptr;
}

void TcxControl::DoStartDrag(gui::TDragObject*& DragObject) {
  Update();
  inherited::DoStartDrag(DragObject);
  if (!DragObject) DragObject = CreateDragObject();
  if (DragObject && !AcceptDragObject(DragObject)) {
    rtl::FreeAndNil(DragObject);
    gui::CancelDrag();
  }
}

void TcxControl::DoEndDrag(rtl::TObject* Target, rtl::Integer X, rtl::Integer Y) {
  inherited::DoEndDrag(Target, X, Y);
  rtl::FreeAndNil(FDragImages);
}

// The framework tells the control under a drag how it ends, by a leave or
// by the drop; either way the drag object is not kept past it, as its owner
// frees it once the drag has ended.
void TcxControl::DragOver(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y, gui::TDragState State,
                          bool& Accept) {
  if (auto* drag = dynamic_cast<gui::TDragObject*>(Source))
    gCurrentDragObject = State == gui::dsDragLeave ? nullptr : drag;
  inherited::DragOver(Source, X, Y, State, Accept);
}

void TcxControl::DragDrop(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) {
  gCurrentDragObject = nullptr;
  inherited::DragDrop(Source, X, Y);
}

void TcxControl::MouseDownStartsDrag(gui::TMouseButton Button, rtl::Integer X, rtl::Integer Y) {
  if (Button == gui::mbMiddle) {
    MiddleButtonScroll();
    return;
  }
  if (Button != gui::mbLeft || DragMode() != gui::dmAutomatic || !MouseCapture()) return;
  if (IsDesigning() && !StartDragAllowed(X, Y, {})) return;
  if (!CanDragAt(X, Y)) return;
  // The loop dispatches any message: this control may be gone after it.
  TcxObjectLink* link = CreateObjectLink(this);
  rtl::TFinally release([&] { ReleaseObjectLink(link); });
  if (DetectDragStart(Handle()) == 1 && link->LinkedObject) BeginDrag(true, -1);
}

// ------------------------------------------------- middle-button scrolling

namespace {

constexpr rtl::Integer kAnchorTimerInterval = 20;

// The round anchor under the mouse, showing the directions one can scroll.
class TScrollAnchor {
 public:
  TScrollAnchor(win::HWND Parent, const TPoint& At, bool Horizontal, bool Vertical) {
    const char* name = Horizontal && Vertical ? "CX_FULLSCROLLBITMAP"
                       : Horizontal           ? "CX_HORSCROLLBITMAP"
                                              : "CX_VERSCROLLBITMAP";
    FBitmap = cxLoadBitmapResource(name);
    const int w = FBitmap->Width(), h = FBitmap->Height();
    FWindow = win::CreateWindowExA(win::WS_EX_TOPMOST, "STATIC", "", win::WS_POPUP, At.x - w / 2, At.y - h / 2, w, h,
                                   Parent, nullptr, nullptr, nullptr);
    win::SetWindowRgn(FWindow, win::CreateEllipticRgn(0, 0, w + 1, h + 1), win::TRUE);
    win::SetWindowPos(FWindow, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_SHOWWINDOW);
    win::HDC dc = win::GetDC(FWindow);
    win::BitBlt(dc, 0, 0, w, h, FBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    win::HRGN frame = win::CreateEllipticRgn(0, 0, w + 1, h + 1);
    win::FrameRgn(dc, frame, win::GetSysColorBrush(win::COLOR_WINDOWTEXT), 1, 1);
    win::DeleteObject(frame);
    win::ReleaseDC(FWindow, dc);
  }
  ~TScrollAnchor() {
    if (win::IsWindow(FWindow)) win::DestroyWindow(FWindow);
    FBitmap->Free();
  }
  TScrollAnchor(const TScrollAnchor&) = delete;
  TScrollAnchor& operator=(const TScrollAnchor&) = delete;
  win::HWND Window() const { return FWindow; }
  rtl::Integer Size() const { return FBitmap->Width(); }

 private:
  gui::TBitmap* FBitmap = nullptr;
  win::HWND FWindow = nullptr;
};

}  // namespace

void TcxControl::MiddleButtonScroll() {
  if (!IsHScrollBarVisible() && !IsVScrollBarVisible()) return;
  FMiddleButtonScrolling = true;
  TcxObjectLink* link = CreateObjectLink(this);
  rtl::TFinally release([&] {
    if (link->LinkedObject) FMiddleButtonScrolling = false;
    ReleaseObjectLink(link);
  });
  const bool horizontal = IsHScrollBarVisible(), vertical = IsVScrollBarVisible();
  // The window made on demand runs handlers, which may free the control.
  const win::HWND wnd = Handle();
  if (!link->LinkedObject) return;
  TPoint anchor;
  GetCursorPosition(anchor);
  TScrollAnchor window(wnd, anchor, horizontal, vertical);
  const rtl::Integer w = window.Size();
  // Within the square around the anchor nothing scrolls; along an axis
  // without a bar the square spans the screen.
  const TRect neutral{horizontal ? anchor.x - w / 2 : 0, vertical ? anchor.y - w / 2 : 0,
                      horizontal ? anchor.x - w / 2 + w : gui::Screen->Width(),
                      vertical ? anchor.y - w / 2 + w : gui::Screen->Height()};
  rtl::Integer direction = 0, speed = 1, count = 0;
  bool leftZone = false;
  const auto setCursor = [&] {
    static constexpr gui::TCursor kDirections[] = {0, crcxLeftScroll, crcxRightScroll, crcxUpScroll, crcxDownScroll};
    const gui::TCursor c = direction ? kDirections[direction]
                           : horizontal && vertical ? crcxFullScroll
                           : horizontal             ? crcxHorScroll
                                                    : crcxVerScroll;
    win::SetCursor(gui::Screen->Cursors(c));
  };
  const auto directionAndSpeed = [&](const TPoint& P) {
    if (win::PtInRect(&neutral, P)) {
      direction = speed = 0;
      return;
    }
    leftZone = true;
    const rtl::Integer dx = std::abs(P.x - anchor.x), dy = std::abs(P.y - anchor.y);
    rtl::Integer distance;
    if (!horizontal || (vertical && dy >= dx)) {
      direction = P.y < anchor.y ? 3 : 4;
      distance = dy;
    } else {
      direction = P.x < anchor.x ? 1 : 2;
      distance = dx;
    }
    speed = std::min<rtl::Integer>((distance - w / 2) / 5 + 1, 12);
  };
  setCursor();
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, kAnchorTimerInterval, nullptr);
  rtl::TFinally stop([&] {
    win::KillTimer(nullptr, timer);
    if (win::GetCapture() == wnd) win::ReleaseCapture();
  });
  win::SetCapture(wnd);
  TPoint last = anchor;
  win::MSG msg;
  while (win::GetCapture() == wnd) {
    if (win::GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      if (msg.message == win::WM_QUIT) win::PostQuitMessage(int(msg.wParam));
      break;
    }
    bool done = false, pass = true;
    switch (msg.message) {
      case win::WM_PAINT:
        // The anchor was drawn once; its frame and client are validated.
        if (msg.hwnd == window.Window()) {
          win::RedrawWindow(window.Window(), nullptr, nullptr, win::RDW_VALIDATE | win::RDW_NOFRAME | win::RDW_NOCHILDREN);
          pass = false;
        }
        break;
      case win::WM_KEYDOWN:
      case win::WM_KEYUP:
      case win::WM_SYSKEYDOWN:
      case win::WM_SYSKEYUP: done = msg.wParam == win::VK_ESCAPE; break;
      case win::WM_TIMER:
        if (msg.hwnd == nullptr && msg.wParam == timer && ++count % (13 - speed) == 0) {
          ScrollByCode(direction);
          if (!link->LinkedObject) return;
        }
        break;
      case win::WM_MOUSEMOVE: {
        TPoint p;
        GetCursorPosition(p);
        if (p != last) {
          last = p;
          directionAndSpeed(p);
          setCursor();
        }
        break;
      }
      case win::WM_LBUTTONDOWN:
      case win::WM_LBUTTONUP:
      case win::WM_LBUTTONDBLCLK:
      case win::WM_RBUTTONDOWN:
      case win::WM_RBUTTONUP:
      case win::WM_RBUTTONDBLCLK:
      case win::WM_MBUTTONDOWN:
      case win::WM_MBUTTONDBLCLK:
      case win::WM_MOUSEWHEEL: done = true, pass = false; break;
      // A middle click without moving leaves the mode on until the next.
      case win::WM_MBUTTONUP: done = leftZone; break;
      default: break;
    }
    if (pass) {
      win::TranslateMessage(&msg);
      win::DispatchMessageA(&msg);
      if (!link->LinkedObject) return;
    }
    if (done) break;
  }
}

}  // namespace editors
