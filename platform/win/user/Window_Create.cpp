// Window creation: CreateWindowExA and the messages a new window gets.
#include "platform/win/user/Window.h"

#include <algorithm>
#include <mutex>

#include "platform/display/Display.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

bool SendsMinMax(DWORD style) {
  return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parentHandle, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  EnsureRoots();
  CollectDestroyed();
  TWndClass* cls = FindClass(className);
  if (!cls) return nullptr;
  TRegistry& r = WindowRegistry();

  TWnd* parent = nullptr;
  TWnd* owner = nullptr;
  if (parentHandle == HWND_MESSAGE) {
    parent = r.MessageRoot;
    style &= ~WS_CHILD;
  } else if (style & WS_CHILD) {
    parent = FromHandle(parentHandle);
    if (!parent) return nullptr;  // a child needs a parent
  } else {
    parent = Desktop();
    if (parentHandle) {
      TWnd* o = FromHandle(parentHandle);
      if (!o) return nullptr;
      owner = TopLevelOf(o);
    }
  }

  // Overlapped windows always have a caption and clip their siblings.
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    exStyle |= WS_EX_WINDOWEDGE;

  const SIZE screen = display::Current().ScreenSize();
  if (!(style & (WS_POPUP | WS_CHILD))) {
    if (x == CW_USEDEFAULT) {
      x = r.NextDefaultPos.x;
      y = r.NextDefaultPos.y;
      r.NextDefaultPos.x = (r.NextDefaultPos.x + 26) % (screen.cx / 2);
      r.NextDefaultPos.y = (r.NextDefaultPos.y + 26) % (screen.cy / 2);
    }
    if (width == CW_USEDEFAULT) {
      width = screen.cx * 3 / 4;
      height = screen.cy * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }

  auto* w = new TWnd();
  w->Handle = NewHandle();
  w->ThreadId = CurrentThread();
  w->Class = cls;
  w->Style = style & ~WS_VISIBLE;
  w->ExStyle = exStyle;
  w->Proc = cls->Proc;
  w->Instance = instance;
  if (style & WS_CHILD)
    w->Id = LONG_PTR(menu);
  else
    w->Menu = menu;
  w->Owner = owner;
  w->Extra.assign(size_t(cls->WndExtra), 0);
  w->Parent = parent;
  {
    std::lock_guard<std::mutex> guard(r.TableLock);
    r.Windows[uintptr_t(w->Handle)] = w;
  }
  // Children go below their siblings (so z-order is creation order, as
  // dialogs' tab order expects); top-level windows go on top.
  HWND insertAfter = (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP;
  parent->Children.push_back(w);
  PlaceInZOrder(w, insertAfter);

  CREATESTRUCTA cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parentHandle == HWND_MESSAGE ? HWND_MESSAGE : (parentHandle ? parentHandle : nullptr);
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  auto discard = [&]() {
    // Creation refused before WM_NCCREATE: nothing was told about the window.
    Unlink(w);
    {
      std::lock_guard<std::mutex> guard(r.TableLock);
      r.Windows.erase(uintptr_t(w->Handle));
    }
    w->Destroyed = true;
    r.Graveyard.push_back(w);
    return nullptr;
  };

  if (HasHook(WH_CBT)) {
    CBT_CREATEWNDA cbt;
    cbt.lpcs = &cs;
    cbt.hwndInsertAfter = insertAfter;
    if (CallHooks(WH_CBT, HCBT_CREATEWND, WPARAM(w->Handle), LPARAM(&cbt)) != 0) return discard();
    if (w->Destroyed) return nullptr;
    x = cs.x;
    y = cs.y;
    width = cs.cx;
    height = cs.cy;
  }

  if (SendsMinMax(w->Style)) {
    MINMAXINFO mmi = DefaultMinMax(w);
    Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    if (w->Destroyed) return nullptr;
    width = std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    height = std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  w->Window = {x, y, x + width, y + height};
  w->Client = w->Window;
  if (IsTopLevel(w)) SurfaceCreate(w);

  if (!Send(w, WM_NCCREATE, 0, LPARAM(&cs))) {
    if (!w->Destroyed) {
      // Only WM_NCDESTROY follows a refused WM_NCCREATE.
      w->Destroying = true;
      Send(w, WM_NCDESTROY, 0, 0);
      SurfaceDestroy(w);
      discard();
    }
    return nullptr;
  }
  w->Created = true;
  if (w->Destroyed) return nullptr;

  RECT calc = w->Window;
  Send(w, WM_NCCALCSIZE, FALSE, LPARAM(&calc));
  if (w->Destroyed) return nullptr;
  w->Client = calc;

  if (Send(w, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(w->Handle);
    return nullptr;
  }
  if (w->Destroyed) return nullptr;

  // The first size and position, as the window has them now.
  const RECT cr = ClientSize(w);
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(cr.right), WORD(cr.bottom)));
  if (w->Destroyed) return nullptr;
  Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->Client.left), WORD(w->Client.top)));
  if (w->Destroyed) return nullptr;

  SendParentNotify(w, WM_CREATE);
  if (w->Destroyed) return nullptr;

  if (style & WS_MAXIMIZE) {
    w->Style &= ~WS_MAXIMIZE;
    ShowWindow(w->Handle, SW_SHOWMAXIMIZED);
  } else if (style & WS_MINIMIZE) {
    w->Style &= ~WS_MINIMIZE;
    ShowWindow(w->Handle, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(w->Handle, SW_SHOW);
  }
  if (w->Destroyed) return nullptr;
  return w->Handle;
}

}  // namespace win
