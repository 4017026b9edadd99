// Window creation: CreateWindowExA, in the steps and the order of messages
// a new window goes through.
#include "platform/win/user/Window.h"

#include <algorithm>
#include <mutex>

#include "platform/display/Display.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

// The new window's parent and owner: message-only windows go below the
// message root, children below their parent, and the others below the
// desktop, owned by the top-level window of the one named. False when a
// window named is not there.
bool FindParentAndOwner(HWND parentHandle, DWORD& style, TWnd*& parent, TWnd*& owner) {
  if (parentHandle == HWND_MESSAGE) {
    parent = WindowRegistry().MessageRoot;
    style &= ~WS_CHILD;
  } else if (style & WS_CHILD) {
    parent = FromHandle(parentHandle);
    if (!parent) return false;  // a child needs a parent
  } else {
    parent = Desktop();
    if (parentHandle) {
      TWnd* o = FromHandle(parentHandle);
      if (!o) return false;
      owner = TopLevelOf(o);
    }
  }
  return true;
}

void CompleteStyles(DWORD& style, DWORD& exStyle) {
  // Overlapped windows always have a caption and clip their siblings.
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    exStyle |= WS_EX_WINDOWEDGE;
}

// CW_USEDEFAULT: overlapped windows cascade down the screen and take three
// quarters of it; pop-ups and children start empty at the origin.
void ApplyDefaultPlacement(DWORD style, int& x, int& y, int& width, int& height) {
  TRegistry& r = WindowRegistry();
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
}

// The window's record, in the table and among its siblings, still hidden
// and without a place on the screen.
TWnd* NewWindow(TWndClass* cls, DWORD style, DWORD exStyle, HMENU menu, HINSTANCE instance, TWnd* parent,
                TWnd* owner, HWND insertAfter) {
  TRegistry& r = WindowRegistry();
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
  parent->Children.push_back(w);
  PlaceInZOrder(w, insertAfter);
  return w;
}

// Creation refused before WM_NCCREATE: nothing was told about the window.
void Discard(TWnd* w) {
  TRegistry& r = WindowRegistry();
  Unlink(w);
  {
    std::lock_guard<std::mutex> guard(r.TableLock);
    r.Windows.erase(uintptr_t(w->Handle));
  }
  w->Destroyed = true;
  r.Graveyard.push_back(w);
}

// WH_CBT may refuse the window, or change its place and size in cs.
bool HookAllowsCreate(TWnd* w, CREATESTRUCTA& cs, HWND insertAfter) {
  if (!HasHook(WH_CBT)) return true;
  CBT_CREATEWNDA cbt;
  cbt.lpcs = &cs;
  cbt.hwndInsertAfter = insertAfter;
  if (CallHooks(WH_CBT, HCBT_CREATEWND, WPARAM(w->Handle), LPARAM(&cbt)) != 0) {
    Discard(w);
    return false;
  }
  return !w->Destroyed;
}

bool SendsMinMax(DWORD style) {
  return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

// The size within the tracking sizes WM_GETMINMAXINFO answers, for the
// windows that are asked; false when the window went away meanwhile.
bool LimitToTrackSize(TWnd* w, int& width, int& height) {
  if (SendsMinMax(w->Style)) {
    MINMAXINFO mmi = DefaultMinMax(w);
    Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    if (w->Destroyed) return false;
    width = std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    height = std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  }
  width = ClampWindowSize(width);
  height = ClampWindowSize(height);
  return true;
}

// False when the window refused or went away.
bool SendNcCreate(TWnd* w, CREATESTRUCTA& cs) {
  if (!Send(w, WM_NCCREATE, 0, LPARAM(&cs))) {
    if (!w->Destroyed) {
      // Only WM_NCDESTROY follows a refused WM_NCCREATE.
      w->Destroying = true;
      Send(w, WM_NCDESTROY, 0, 0);
      SurfaceDestroy(w);
      Discard(w);
    }
    return false;
  }
  w->Created = true;
  return !w->Destroyed;
}

// WM_NCCALCSIZE, WM_CREATE, the first WM_SIZE and WM_MOVE, and the
// parents' WM_PARENTNOTIFY; false when the window refused or went away.
bool SendCreateMessages(TWnd* w, CREATESTRUCTA& cs) {
  RECT calc = w->Window;
  Send(w, WM_NCCALCSIZE, FALSE, LPARAM(&calc));
  if (w->Destroyed) return false;
  w->Client = ClientWithinWindow(calc, w->Window);

  if (Send(w, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(w->Handle);
    return false;
  }
  if (w->Destroyed) return false;

  // The first size and position, as the window has them now.
  const RECT cr = ClientSize(w);
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(cr.right), WORD(cr.bottom)));
  if (w->Destroyed) return false;
  Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->Client.left), WORD(w->Client.top)));
  if (w->Destroyed) return false;

  SendParentNotify(w, WM_CREATE);
  return !w->Destroyed;
}

// Maximised, minimised or shown, as the style given to CreateWindowEx asks.
void ShowAsCreated(TWnd* w, DWORD style) {
  if (style & WS_MAXIMIZE) {
    w->Style &= ~WS_MAXIMIZE;
    ShowWindow(w->Handle, SW_SHOWMAXIMIZED);
  } else if (style & WS_MINIMIZE) {
    w->Style &= ~WS_MINIMIZE;
    ShowWindow(w->Handle, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(w->Handle, SW_SHOW);
  }
}

}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parentHandle, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  EnsureRoots();
  CollectDestroyed();
  TWndClass* cls = FindClass(className);
  if (!cls) return nullptr;

  TWnd* parent = nullptr;
  TWnd* owner = nullptr;
  if (!FindParentAndOwner(parentHandle, style, parent, owner)) return nullptr;
  CompleteStyles(style, exStyle);
  ApplyDefaultPlacement(style, x, y, width, height);

  // Children go below their siblings (so z-order is creation order, as
  // dialogs' tab order expects); top-level windows go on top.
  const HWND insertAfter = (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP;
  TWnd* w = NewWindow(cls, style, exStyle, menu, instance, parent, owner, insertAfter);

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
  if (!HookAllowsCreate(w, cs, insertAfter)) return nullptr;

  // Where the hook left it.
  width = cs.cx;
  height = cs.cy;
  if (!LimitToTrackSize(w, width, height)) return nullptr;
  const int left = ClampWindowPosition(cs.x), top = ClampWindowPosition(cs.y);
  w->Window = {left, top, left + width, top + height};
  w->Client = w->Window;
  if (IsTopLevel(w)) SurfaceCreate(w);

  if (!SendNcCreate(w, cs) || !SendCreateMessages(w, cs)) return nullptr;
  ShowAsCreated(w, style);
  if (w->Destroyed) return nullptr;
  return w->Handle;
}

}  // namespace win
