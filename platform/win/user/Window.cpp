// Windows: the registry of windows and classes, atoms, destruction, state,
// long values, text, relations, hit testing, properties and regions. Creation
// is in Window_Create.cpp, position and size in Window_Pos.cpp.
#include "platform/win/user/Window.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/display/Display.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

// The standard window classes' registration (StdControls.cpp).
namespace win::detail {
void RegisterSystemClasses();
}

namespace win {

using namespace detail;

namespace {

// ---- atoms ------------------------------------------------------------------------
// One table for class names, registered messages and property names. String
// atoms are numbered from 0xC000; "#n" and MAKEINTATOM(n) are integer atoms.
struct TAtomTable {
  // Guards the maps and Next together. It is held over both the lookup and the insertion, or two
  // threads adding the same name could give it two numbers.
  std::mutex Lock;
  std::map<std::string, ATOM> ByName;  // upper-cased
  std::map<ATOM, std::string> Names;
  // Starts at 1. AddAtom raises it when it adds a known name, and GlobalDeleteAtom lowers it and
  // drops the atom at zero.
  std::map<ATOM, int> Refs;
  // Counts up only, so a deleted atom's number is not given out again. After 0xFFFF it wraps to 0,
  // which means the table is full: there is room for 0x4000 names.
  ATOM Next = 0xC000;
};

TAtomTable& Atoms() {
  static TAtomTable table;
  return table;
}

// Changes ASCII letters only and ignores the locale. Other bytes stay as they are, so accented
// letters match only when their bytes are equal.
std::string Upper(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// "#123" -> 123, else 0.
ATOM IntegerAtomOf(const char* name) {
  if (!name || name[0] != '#' || !name[1]) return 0;
  unsigned v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + unsigned(*p - '0');
    // Checked at each digit, so v cannot overflow however long the text is: "#65535" gives 65535,
    // "#65536" gives 0. "#0" gives 0 as well, which callers read as not being an integer atom.
    if (v > 0xFFFF) return 0;
  }
  return ATOM(v);
}

// Resolves a name to its atom. Numeric forms return at once, without a table entry or a count;
// other names are looked up without regard to case and, with add set, entered or counted once
// more. The result is 0 for a null or empty name, for an unknown name when add is false, and when
// the table is full.
ATOM AddAtom(const char* name, bool add) {
  if (!name) return 0;
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name));
  if (ATOM a = IntegerAtomOf(name)) return a;
  if (!*name) return 0;
  TAtomTable& t = Atoms();
  std::lock_guard<std::mutex> guard(t.Lock);
  const std::string key = Upper(name);
  auto it = t.ByName.find(key);
  if (it != t.ByName.end()) {
    if (add) ++t.Refs[it->second];
    return it->second;
  }
  if (!add || t.Next == 0) return 0;
  const ATOM a = t.Next++;
  t.ByName[key] = a;
  // The spelling of the first caller is kept: after "MyName" and then "MYNAME" are added,
  // GlobalGetAtomNameA still gives "MyName".
  t.Names[a] = name;
  t.Refs[a] = 1;
  return a;
}

}  // namespace

// ---- the registry -------------------------------------------------------------------
namespace detail {

TRegistry& WindowRegistry() {
  static TRegistry* reg = new TRegistry();  // lives for the process: windows may outlive statics
  return *reg;
}

// The registry keeps ownership of the class returned, and the pointer holds until UnregisterClassA
// erases that class. A numeric name is compared by atom, any other by text without regard to case.
TWndClass* FindClass(LPCSTR name) {
  TRegistry& r = WindowRegistry();
  if (!name) return nullptr;
  ATOM atom = 0;
  if (IS_INTRESOURCE(name))
    atom = ATOM(uintptr_t(name));
  else
    atom = IntegerAtomOf(name);
  for (auto& c : r.Classes) {
    if (atom ? c->Atom == atom : SameText(c->Name, name)) return c.get();
  }
  return nullptr;
}

// Handles go up in steps of 4 and are not handed back when a window goes, so an old handle finds
// nothing instead of reaching a newer window.
HWND NewHandle() {
  TRegistry& r = WindowRegistry();
  const uintptr_t h = r.NextHandle;
  r.NextHandle += 4;
  return reinterpret_cast<HWND>(h);
}

}  // namespace detail

namespace {

// Builds a root window directly, with no creation messages and no parent. Class is still unset on
// return, so the caller has to fill it in before anything looks at the window's class.
TWnd* MakeRoot(const char* className) {
  auto* w = new TWnd();
  w->Handle = NewHandle();
  w->ThreadId = 0;
  w->Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  const SIZE screen = display::Current().ScreenSize();
  w->Window = w->Client = {0, 0, screen.cx, screen.cy};
  w->Text = className;
  w->Created = true;
  // WindowThread searches the table under this same lock, so an insertion must not run beside it.
  std::lock_guard<std::mutex> guard(WindowRegistry().TableLock);
  WindowRegistry().Windows[uintptr_t(w->Handle)] = w;
  return w;
}

// SetSysColors tells every top-level window, hidden ones included, and
// everything repaints in the new colours.
void BroadcastSysColorChange() {
  SendMessageA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool IsTopmostWnd(const TWnd* w) { return (w->ExStyle & WS_EX_TOPMOST) != 0; }

}  // namespace

namespace detail {

void EnsureRoots() {
  TRegistry& r = WindowRegistry();
  // DesktopWnd doubles as the mark that the roots exist. It is set before the remaining steps, so
  // a nested call, such as the ones in FromHandle and RegisterClassExA, returns here instead of
  // starting over.
  if (r.DesktopWnd) return;
  SetSysColorChangeHandler(&BroadcastSysColorChange);
  auto cls = std::make_unique<TWndClass>();
  cls->Name = "#32769";
  cls->Atom = 32769;
  cls->Proc = &DefWindowProcA;
  r.DesktopWnd = MakeRoot("");
  // The raw pointer stays good after the move below: only the unique_ptr moves into the list, the
  // class object keeps its address.
  r.DesktopWnd->Class = cls.get();
  r.Classes.push_back(std::move(cls));
  auto msgCls = std::make_unique<TWndClass>();
  msgCls->Name = "Message";
  msgCls->Atom = AddAtom("Message", true);
  msgCls->Proc = &DefWindowProcA;
  r.MessageRoot = MakeRoot("");
  r.MessageRoot->Class = msgCls.get();
  // Without WS_VISIBLE, so that IsVisibleChain is false for everything placed below this root.
  r.MessageRoot->Style = WS_POPUP;
  r.Classes.push_back(std::move(msgCls));
  // The standard controls and dialogs are there from the start, as the
  // system's own classes are.
  detail::RegisterSystemClasses();
}

// Cuts w loose from its parent and nothing more. Its own children and its entry in the handle
// table stay, which lets SetParent move a whole subtree.
void Unlink(TWnd* w) {
  if (!w->Parent) return;
  auto& list = w->Parent->Children;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  w->Parent = nullptr;
}

// Places w among its siblings: after `after` (a sibling), or at the top or
// bottom of its band (top-level windows keep the topmost band above).
void PlaceInZOrder(TWnd* w, HWND after) {
  TWnd* parent = w->Parent;
  if (!parent) return;
  auto& list = parent->Children;
  // The front of the list is the top of the z-order. w is taken out first, so that the band limits
  // and the position below are worked out on a list without it.
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  const bool top = IsTopLevel(w);
  if (top) {
    if (after == HWND_TOPMOST) {
      w->ExStyle |= WS_EX_TOPMOST;
    } else if (after == HWND_NOTOPMOST || after == HWND_BOTTOM) {
      w->ExStyle &= ~WS_EX_TOPMOST;
    } else if (after != HWND_TOP) {
      // A topmost window put after a window that is not topmost is no
      // longer topmost (it goes right after that window).
      TWnd* a = FromHandle(after);
      if (a && a != w && a->Parent == parent && !IsTopmostWnd(a)) w->ExStyle &= ~WS_EX_TOPMOST;
    }
  }
  const bool band = top && IsTopmostWnd(w);
  // The band's range in the list.
  size_t bandStart = 0, bandEnd = list.size();
  // Topmost windows form an unbroken run at the front. With topmost A and B followed by normal C
  // and D, firstNormal is 2: a topmost window may go in at positions 0 to 2, a normal one at 2 to
  // 4.
  if (top) {
    size_t firstNormal = 0;
    while (firstNormal < list.size() && IsTopmostWnd(list[firstNormal])) ++firstNormal;
    if (band) bandEnd = firstNormal;
    else bandStart = firstNormal;
  }
  size_t pos;
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    pos = bandStart;
  } else if (after == HWND_BOTTOM) {
    pos = bandEnd;
  } else {
    TWnd* a = FromHandle(after);
    auto it = a ? std::find(list.begin(), list.end(), a) : list.end();
    // An unknown sibling counts as the top of the band. In the list A, B, C, D above, a normal
    // window placed after topmost A asks for position 1 and is clamped to 2, directly below B.
    pos = it == list.end() ? bandStart : size_t(it - list.begin()) + 1;
    pos = std::clamp(pos, bandStart, bandEnd);
  }
  list.insert(list.begin() + long(pos), w);
}

// Owned windows stay above their owner.
void LiftOwned(TWnd* owner) {
  if (!IsTopLevel(owner)) return;
  std::vector<TWnd*> owned;
  // Only windows in the owner's own band are moved. Putting one of the other band next to the
  // owner would break the run of topmost windows that PlaceInZOrder counts on.
  for (TWnd* t : Desktop()->Children)
    if (t->Owner == owner && IsTopmostWnd(t) == IsTopmostWnd(owner)) owned.push_back(t);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    auto& list = Desktop()->Children;
    list.erase(std::remove(list.begin(), list.end(), *it), list.end());
    auto pos = std::find(list.begin(), list.end(), owner);
    list.insert(pos, *it);
  }
  // The windows owned by those just moved have to follow them in turn. The recursion ends because
  // SetWindowLongPtrA refuses to close a ring of owners.
  for (TWnd* t : owned) LiftOwned(t);
}

// Tells the parent, then its parent and so on. A window that is not a child, or that has
// WS_EX_NOPARENTNOTIFY, still gets the message but ends the climb; the desktop is not told.
void SendParentNotify(TWnd* w, UINT event) {
  if (!w->IsChild() || (w->ExStyle & WS_EX_NOPARENTNOTIFY)) return;
  // Handle and id are read before the first send, because a handler may change or destroy w.
  const HWND self = w->Handle;
  const WPARAM wp = MAKEWPARAM(WORD(event), WORD(w->Id));
  for (TWnd* p = w->Parent; p && p != Desktop() && !p->Destroyed; p = p->Parent) {
    Send(p, WM_PARENTNOTIFY, wp, LPARAM(self));
    if (!p->IsChild() || (p->ExStyle & WS_EX_NOPARENTNOTIFY)) break;
  }
}

// ---- geometry helpers ------------------------------------------------------
RECT ClientSize(const TWnd* w) {
  return {0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top};
}

MINMAXINFO DefaultMinMax(TWnd* w) {
  MINMAXINFO mmi;
  const TFrameMetrics fm = FrameMetricsFor(w->Style, w->ExStyle, false);
  const RECT work = display::Current().WorkArea();
  const SIZE screen = display::Current().ScreenSize();
  const int border = fm.Border + fm.Edge;
  // A maximized window overhangs the work area by its frame on every side. With a work area from 0
  // to 1000 and a border of 4, the width is 1008 and the left edge is at -4, which puts the client
  // area's sides at 0 and 1000.
  mmi.ptMaxSize = {work.right - work.left + 2 * border, work.bottom - work.top + 2 * border};
  mmi.ptMaxPosition = {work.left - border, work.top - border};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {screen.cx + 12, screen.cy + 12};
  return mmi;
}

// Turns a handle into its window, or null if the handle is zero, unknown or destroyed. A window
// whose destruction has begun is still found, since its WM_DESTROY and WM_NCDESTROY handlers go on
// using the handle. The table is read here without TableLock, unlike in WindowThread.
TWnd* FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  EnsureRoots();
  TRegistry& r = WindowRegistry();
  auto it = r.Windows.find(uintptr_t(hwnd));
  if (it == r.Windows.end() || it->second->Destroyed) return nullptr;
  return it->second;
}

// Stricter than FromHandle: a window already being destroyed is refused too. It holds TableLock
// while it reads the window, does not set up the roots, and writes threadId only on success.
bool WindowThread(HWND hwnd, DWORD* threadId) {
  TRegistry& r = WindowRegistry();
  std::lock_guard<std::mutex> guard(r.TableLock);
  auto it = r.Windows.find(uintptr_t(hwnd));
  if (it == r.Windows.end() || it->second->Destroyed || it->second->Destroying) return false;
  *threadId = it->second->ThreadId;
  return true;
}

TWnd* Desktop() {
  EnsureRoots();
  return WindowRegistry().DesktopWnd;
}

bool IsTopLevel(const TWnd* w) { return w && w->Parent == Desktop(); }

// Stops one step below either root, so a window under the message root gives its outermost
// ancestor there. A window with no parent gives itself, and null gives null.
TWnd* TopLevelOf(TWnd* w) {
  while (w && w->Parent && w->Parent != Desktop() && w->Parent != WindowRegistry().MessageRoot) w = w->Parent;
  return w;
}

const std::vector<TWnd*>& TopLevels() { return Desktop()->Children; }

// The climb has to end at the desktop. A window under the message root, or one cut loose from its
// parent, is therefore not visible whatever its own style says.
bool IsVisibleChain(const TWnd* w) {
  for (; w && w != Desktop(); w = w->Parent)
    if (!(w->Style & WS_VISIBLE)) return false;
  return w == Desktop();
}

// A disabled ancestor counts here, while IsWindowEnabled looks at the window's own flag alone.
bool IsEnabledChain(const TWnd* w) {
  for (; w && w != Desktop(); w = w->Parent)
    if (w->Style & WS_DISABLED) return false;
  return true;
}

// A window's rectangles are relative to its parent's client area, so the client offsets of the
// ancestors are added up. The root is left out by the p->Parent test. For a parent whose client
// area starts at (100, 50) on the desktop, a child with Window.left 10 is at 110 on the screen.
POINT ParentOrigin(const TWnd* w) {
  POINT o{0, 0};
  for (const TWnd* p = w->Parent; p && p->Parent; p = p->Parent) {
    o.x += p->Client.left;
    o.y += p->Client.top;
  }
  return o;
}

RECT ScreenWindowRect(const TWnd* w) {
  const POINT o = ParentOrigin(w);
  return RectOffset(w->Window, o.x, o.y);
}

RECT ScreenClientRect(const TWnd* w) {
  const POINT o = ParentOrigin(w);
  return RectOffset(w->Client, o.x, o.y);
}

POINT ClientOrigin(const TWnd* w) {
  const RECT r = ScreenClientRect(w);
  return {r.left, r.top};
}

// Deletes the windows that FreeTree set aside. While a send is running, callers further up the
// stack may still hold TWnd pointers and test Destroyed through them, so the memory must stay
// until the send depth is back to zero.
void CollectDestroyed() {
  TRegistry& r = WindowRegistry();
  if (r.Graveyard.empty() || SendDepth() > 0) return;
  std::vector<TWnd*> dead;
  dead.swap(r.Graveyard);
  for (TWnd* w : dead) delete w;
}

}  // namespace detail

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  TWnd* w = FromHandle(hwnd);
  if (processId) *processId = w ? GetCurrentProcessId() : 0;
  return w ? w->ThreadId : 0;
}

// ---- atoms ---------------------------------------------------------------------------------
ATOM GlobalAddAtomA(LPCSTR name) { return AddAtom(name, true); }
ATOM GlobalFindAtomA(LPCSTR name) { return AddAtom(name, false); }

UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string name;
  // Integer atoms have no table entry, so their name is made from the number: 123 gives "#123".
  if (atom < 0xC000) {
    name = "#" + std::to_string(atom);
  } else {
    TAtomTable& t = Atoms();
    std::lock_guard<std::mutex> guard(t.Lock);
    auto it = t.Names.find(atom);
    if (it == t.Names.end()) return 0;
    name = it->second;
  }
  // One byte is kept for the terminator: "Hello" with a size of 4 is cut to "Hel" and 3 is
  // returned.
  const size_t n = std::min(name.size(), size_t(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return UINT(n);
}

// Returns 0 on success and the atom itself when it is unknown. Integer atoms are not counted, so
// for them there is nothing to undo.
ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom < 0xC000) return 0;
  TAtomTable& t = Atoms();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.Refs.find(atom);
  if (it == t.Refs.end()) return atom;
  if (--it->second <= 0) {
    // ByName has to be cleaned first, because its key is worked out from the spelling that Names
    // still holds.
    t.ByName.erase(Upper(t.Names[atom]));
    t.Names.erase(atom);
    t.Refs.erase(it);
  }
  return 0;
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name) || !*name) return 0;
  // Integer atoms are no message names: every name gets a number >= 0xC000.
  TAtomTable& t = Atoms();
  std::lock_guard<std::mutex> guard(t.Lock);
  const std::string key = Upper(name);
  auto it = t.ByName.find(key);
  // Messages share the table with atoms and class names, so a name already known there gives its
  // existing number, whatever its case.
  if (it != t.ByName.end()) return it->second;
  if (t.Next == 0) return 0;
  const ATOM a = t.Next++;
  t.ByName[key] = a;
  t.Names[a] = name;
  t.Refs[a] = 1;
  return a;
}

// ---- classes --------------------------------------------------------------------------------
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  EnsureRoots();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // The instance plays no part in the search, so a class name can be registered once in the
  // process, whichever module asks and however it is capitalised.
  if (FindClass(wc->lpszClassName)) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0) return 0;
  auto cls = std::make_unique<TWndClass>();
  if (IS_INTRESOURCE(wc->lpszClassName)) {
    cls->Atom = ATOM(uintptr_t(wc->lpszClassName));
    cls->Name = "#" + std::to_string(cls->Atom);
  } else {
    cls->Name = wc->lpszClassName;
    cls->Atom = AddAtom(wc->lpszClassName, true);
  }
  cls->Style = wc->style;
  cls->Proc = wc->lpfnWndProc;
  cls->ClsExtra = wc->cbClsExtra;
  cls->WndExtra = wc->cbWndExtra;
  cls->Instance = wc->hInstance;
  cls->Icon = wc->hIcon;
  cls->IconSm = wc->hIconSm;
  cls->Cursor = wc->hCursor;
  cls->Background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) cls->MenuName = wc->lpszMenuName;
  // Zeroed storage that GetClassLongPtrA and SetClassLongPtrA address by byte offset.
  cls->Extra.assign(size_t(wc->cbClsExtra), 0);
  // Read before the move below, which leaves cls empty.
  const ATOM atom = cls->Atom;
  WindowRegistry().Classes.push_back(std::move(cls));
  return atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  WNDCLASSEXA ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  TWndClass* cls = FindClass(className);
  if (!cls || cls == Desktop()->Class) return FALSE;
  TRegistry& r = WindowRegistry();
  // Windows hold a plain pointer to their class, so erasing one that a live window uses would
  // leave that pointer dangling. The desktop's class is refused above for good.
  for (auto& [h, w] : r.Windows)
    if (w->Class == cls && !w->Destroyed) return FALSE;  // still in use
  for (auto it = r.Classes.begin(); it != r.Classes.end(); ++it) {
    if (it->get() == cls) {
      r.Classes.erase(it);
      break;
    }
  }
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* wc) {
  EnsureRoots();
  TWndClass* cls = FindClass(className);
  if (!cls || !wc) return FALSE;
  wc->style = cls->Style;
  wc->lpfnWndProc = cls->Proc;
  wc->cbClsExtra = cls->ClsExtra;
  wc->cbWndExtra = cls->WndExtra;
  wc->hInstance = cls->Instance;
  wc->hIcon = cls->Icon;
  wc->hIconSm = cls->IconSm;
  wc->hCursor = cls->Cursor;
  wc->hbrBackground = cls->Background;
  // This pointer and the class name point into the class record and are not copies. They hold
  // until the class is unregistered, or the menu name is null if none was stored.
  wc->lpszMenuName = cls->MenuName.empty() ? nullptr : cls->MenuName.c_str();
  wc->lpszClassName = cls->Name.c_str();
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc) {
  WNDCLASSEXA ex;
  if (!wc || !GetClassInfoExA(instance, className, &ex)) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  const std::string& name = w->Class->Name;
  const size_t n = std::min(name.size(), size_t(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return int(n);
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  TWndClass* c = w->Class;
  if (index >= 0) {
    // The whole value has to fit. With 16 extra bytes and 8-byte values, offsets 0 to 8 are
    // accepted and 9 gives 0.
    if (index + int(sizeof(LONG_PTR)) > c->ClsExtra) return 0;
    LONG_PTR v = 0;
    // Copied bytewise, because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&v, c->Extra.data() + index, sizeof v);
    return ULONG_PTR(v);
  }
  switch (index) {
    case GCL_STYLE: return c->Style;
    case GCLP_WNDPROC: return ULONG_PTR(c->Proc);
    case GCL_CBWNDEXTRA: return ULONG_PTR(c->WndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c->ClsExtra);
    case GCLP_HMODULE: return ULONG_PTR(c->Instance);
    case GCLP_HICON: return ULONG_PTR(c->Icon);
    case GCLP_HICONSM: return ULONG_PTR(c->IconSm);
    case GCLP_HCURSOR: return ULONG_PTR(c->Cursor);
    case GCLP_HBRBACKGROUND: return ULONG_PTR(c->Background);
    case GCW_ATOM: return c->Atom;
    default: return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  TWndClass* c = w->Class;
  // Read before anything is written, so both the extra bytes and the named fields can return their
  // previous value.
  const ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  if (index >= 0) {
    if (index + int(sizeof(LONG_PTR)) > c->ClsExtra) return 0;
    std::memcpy(c->Extra.data() + index, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GCL_STYLE: c->Style = UINT(value); break;
    case GCLP_WNDPROC: c->Proc = reinterpret_cast<WNDPROC>(value); break;
    case GCLP_HICON: c->Icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c->IconSm = reinterpret_cast<HICON>(value); break;
    case GCLP_HCURSOR: c->Cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: c->Background = reinterpret_cast<HBRUSH>(value); break;
    // The extra sizes, the module and the atom can be read but not changed, so they end up here.
    default: return 0;
  }
  return old;
}

// ---- destruction --------------------------------------------------------------------------------
namespace {

// Sends WM_DESTROY from the top of the tree down. Destroying is set before the send, so a handler
// that calls DestroyWindow on the same window is refused instead of starting a second round.
void SendDestroyTree(TWnd* w) {
  w->Destroying = true;
  Send(w, WM_DESTROY, 0, 0);
  // Taken after the send, so children destroyed by the handler are already gone from it, and
  // copied, because the children's handlers may change the list during the walk.
  std::vector<TWnd*> kids = w->Children;
  for (TWnd* c : kids)
    if (!c->Destroyed && !c->Destroying) SendDestroyTree(c);
}

// Takes the tree apart from the bottom up: children go before their parent, and each window is
// removed from whatever points to it. The TWnd itself is not deleted but goes to the graveyard,
// where CollectDestroyed picks it up later.
void FreeTree(TWnd* w) {
  std::vector<TWnd*> kids = w->Children;
  for (TWnd* c : kids)
    if (!c->Destroyed) FreeTree(c);
  if (w->Destroyed) return;
  KillWindowTimers(w->Handle);
  // The last message the window gets, sent while its handle still resolves. Destroyed is set only
  // afterwards, since FromHandle finds nothing from then on.
  Send(w, WM_NCDESTROY, 0, 0);
  if (w->Destroyed) return;
  w->Destroyed = true;
  SurfaceDestroy(w);
  if (w->Region) DeleteObject(w->Region);
  w->Region = nullptr;
  if (w->Update) DeleteObject(w->Update);
  w->Update = nullptr;
  Unlink(w);
  // Any child still linked here was not freed with the others. Its parent pointer is cleared, or
  // it would point at memory that is deleted later.
  for (TWnd* c : w->Children) c->Parent = nullptr;
  w->Children.clear();
  TRegistry& r = WindowRegistry();
  // Top-level windows owned by this one lose their owner.
  for (auto& [h, other] : r.Windows)
    if (other->Owner == w) other->Owner = nullptr;
  {
    // The lock covers only the change to the table and is not held while messages are sent, so a
    // handler that leads to WindowThread does not block on it.
    std::lock_guard<std::mutex> guard(r.TableLock);
    r.Windows.erase(uintptr_t(w->Handle));
  }
  r.Graveyard.push_back(w);
}

}  // namespace

// Destroys a window with its children and the windows it owns. The hook, the owned windows, the
// parent's notice and the hiding can all run foreign code that destroys this same window, so the
// flags are tested again after each. TRUE means that this call did the destroying itself.
BOOL DestroyWindow(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  if (!w || w == Desktop() || w == WindowRegistry().MessageRoot || w->Destroying) return FALSE;
  // A nonzero answer from the hook vetoes the destruction, before anything has been changed.
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, WPARAM(hwnd), 0) != 0) return FALSE;
  if (w->Destroyed || w->Destroying) return FALSE;

  // Owned windows go first.
  if (IsTopLevel(w)) {
    // Collected first, because each DestroyWindow below alters the top-level list. One owned
    // window's handlers may also take another with them, hence the Destroyed test before each
    // call.
    std::vector<TWnd*> owned;
    for (TWnd* t : TopLevels())
      if (t->Owner == w) owned.push_back(t);
    for (TWnd* t : owned)
      if (!t->Destroyed) DestroyWindow(t->Handle);
    if (w->Destroyed || w->Destroying) return FALSE;
  }

  SendParentNotify(w, WM_DESTROY);
  if (w->Destroyed || w->Destroying) return FALSE;

  if (w->Style & WS_VISIBLE) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (w->Destroyed || w->Destroying) return FALSE;
  }
  WindowDestroying(w);
  if (w->Destroyed || w->Destroying) return FALSE;

  // Two passes, so that the whole tree has heard WM_DESTROY, with handles and parent links still
  // in place, before the first window is freed.
  SendDestroyTree(w);
  FreeTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FromHandle(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  return w && IsVisibleChain(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  return w && !(w->Style & WS_DISABLED);
}

// The result tells whether the window was disabled before, not whether the call worked. If the
// window is already in the wanted state, no message is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->Style & WS_DISABLED) ? TRUE : FALSE;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (!enable) {
    // Sent while the window still counts as enabled, so that it can end what it is in the middle
    // of. Its handler may destroy the window, hence the test that follows.
    Send(w, WM_CANCELMODE, 0, 0);
    if (w->Destroyed) return wasDisabled;
    w->Style |= WS_DISABLED;
    // The focus may be on w or on something inside it. Climbing from the focus window finds both
    // cases, and the focus is dropped so that keys do not go to a disabled window.
    for (TWnd* f = FocusWindow(); f; f = f->Parent) {
      if (f == w) {
        SetFocus(nullptr);
        break;
      }
    }
  } else {
    w->Style &= ~WS_DISABLED;
  }
  Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsIconic(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  return w && (w->Style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  return w && (w->Style & WS_MAXIMIZE);
}

BOOL IsChild(HWND parentHandle, HWND hwnd) {
  TWnd* p = FromHandle(parentHandle);
  TWnd* w = FromHandle(hwnd);
  if (!p || !w) return FALSE;
  // The climb ends at the first window that is not itself a child, so an owned popup is no child
  // of its owner. A window is not its own child either, as only parents are compared.
  for (; w && w->IsChild(); w = w->Parent)
    if (w->Parent == p) return TRUE;
  return FALSE;
}

HWND GetDesktopWindow() { return Desktop()->Handle; }

// ---- long values --------------------------------------------------------------------------------
namespace {

void ChangeStyle(TWnd* w, int index, DWORD value) {
  STYLESTRUCT ss;
  ss.styleOld = index == GWL_STYLE ? w->Style : w->ExStyle;
  ss.styleNew = value;
  // The handler gets a pointer to ss and may alter styleNew, which is why the value is read back
  // from ss after the send.
  Send(w, WM_STYLECHANGING, WPARAM(index), LPARAM(&ss));
  if (w->Destroyed) return;
  DWORD applied = ss.styleNew;
  if (index == GWL_STYLE) {
    w->Style = applied;
  } else {
    // WS_EX_TOPMOST follows the z-order band; it is changed with SetWindowPos.
    applied = (applied & ~WS_EX_TOPMOST) | (w->ExStyle & WS_EX_TOPMOST);
    const bool layeredGone = (w->ExStyle & WS_EX_LAYERED) && !(applied & WS_EX_LAYERED);
    w->ExStyle = applied;
    // Without this reset, a window faded to alpha 128 would stay half transparent after it stopped
    // being layered.
    if (layeredGone) {
      w->Alpha = 255;
      w->LayeredFlags = 0;
      w->PerPixelLayered = false;
      if (w->Surface) display::Current().SetSurfaceAlpha(uintptr_t(w->Handle), 255, false);
    }
  }
  // WM_STYLECHANGED reports what was really stored, including the topmost bit carried over from
  // before.
  ss.styleNew = applied;
  Send(w, WM_STYLECHANGED, WPARAM(index), LPARAM(&ss));
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if (index + int(sizeof(LONG)) > int(w->Extra.size())) return 0;
    // Pointer-sized where room allows, as GetWindowLongPtr reads it.
    LONG_PTR v = 0;
    const size_t n = std::min(sizeof v, w->Extra.size() - size_t(index));
    std::memcpy(&v, w->Extra.data() + index, n);
    // With 12 extra bytes and 8-byte pointers, offset 0 reads 8 bytes. Offset 8 has only 4 left,
    // which are sign-extended, so 0xFFFFFFFF comes back as -1. Offset 9 was refused above.
    if (n < sizeof v) v = LONG_PTR(int32_t(v));
    return v;
  }
  switch (index) {
    // The cast through int32_t gives a style with the top bit set, such as WS_POPUP, the negative
    // value that a 32-bit LONG would have.
    case GWL_STYLE: return LONG_PTR(int32_t(w->Style));
    case GWL_EXSTYLE: return LONG_PTR(int32_t(w->ExStyle));
    case GWLP_WNDPROC: return LONG_PTR(w->Proc);
    case GWLP_HINSTANCE: return LONG_PTR(w->Instance);
    // One index with two meanings: the parent of a child window, the owner of any other.
    // SetWindowLongPtrA divides them the same way.
    case GWLP_HWNDPARENT:
      return w->IsChild() ? LONG_PTR(w->Parent ? w->Parent->Handle : nullptr)
                          : LONG_PTR(w->Owner ? w->Owner->Handle : nullptr);
    case GWLP_USERDATA: return w->UserData;
    case GWLP_ID: return w->Id;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  const LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  if (index >= 0) {
    if (index + int(sizeof(LONG)) > int(w->Extra.size())) return 0;
    // Writes as many bytes as the getter reads at the same offset, so a value that was cut to 4
    // bytes still reads back as a 32-bit number.
    const size_t n = std::min(sizeof value, w->Extra.size() - size_t(index));
    std::memcpy(w->Extra.data() + index, &value, n);
    return old;
  }
  switch (index) {
    case GWL_STYLE: {
      // WS_VISIBLE in the style word changes the flag alone, as callers that
      // hide a window from painting rely on.
      ChangeStyle(w, GWL_STYLE, DWORD(value));
      break;
    }
    case GWL_EXSTYLE: ChangeStyle(w, GWL_EXSTYLE, DWORD(value)); break;
    case GWLP_WNDPROC: w->Proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->Instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      if (w->IsChild()) {
        SetParent(hwnd, reinterpret_cast<HWND>(value));
      } else {
        TWnd* o = FromHandle(reinterpret_cast<HWND>(value));
        // An owner is raised to its top-level window: naming a button in a dialog makes the dialog
        // the owner. A null handle clears the owner, and so does a window lying inside w itself.
        TWnd* owner = (o && o != w) ? TopLevelOf(o) : nullptr;
        if (owner == w) owner = nullptr;
        // A window owned, at any remove, by this one cannot own it: the
        // ring would never end a walk up the owners.
        for (TWnd* t = owner; t; t = t->Owner)
          if (t == w) return 0;
        w->Owner = owner;
      }
      break;
    case GWLP_USERDATA: w->UserData = value; break;
    case GWLP_ID: w->Id = value; break;
    default: return 0;
  }
  return old;
}

// ---- text --------------------------------------------------------------------------------------
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied up front, so the caller has a valid empty string even when the handle is bad or the
  // window does not answer.
  buffer[0] = 0;
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // The text is asked for by message and not read from the window record, which lets a window
  // procedure supply text that it keeps elsewhere.
  return int(Send(w, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  TWnd* w = FromHandle(hwnd);
  return w ? BOOL(Send(w, WM_SETTEXT, 0, LPARAM(text ? text : ""))) : FALSE;
}

std::string GetWindowTextString(HWND hwnd) {
  const int n = GetWindowTextLengthA(hwnd);
  // One byte more than the reported length, for the terminator. The string is then cut to the
  // count really copied, as the window may answer the two messages differently.
  std::string s(size_t(n) + 1, '\0');
  const int got = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(size_t(std::max(0, got)));
  return s;
}

// ---- relations -----------------------------------------------------------------------------------
HWND GetParent(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (w->IsChild()) return w->Parent ? w->Parent->Handle : nullptr;
  // Only a popup reports its owner here. For an overlapped window that has one the result is null,
  // and GetWindow with GW_OWNER gives it.
  if (w->Style & WS_POPUP) return w->Owner ? w->Owner->Handle : nullptr;
  return nullptr;
}

// Moves a window with its subtree under another parent and returns the previous parent's handle. A
// null parent means the desktop. A null result means failure or that there was no parent before.
HWND SetParent(HWND child, HWND newParentHandle) {
  TWnd* w = FromHandle(child);
  if (!w || w == Desktop()) return nullptr;
  TWnd* np = newParentHandle ? FromHandle(newParentHandle) : Desktop();
  if (newParentHandle == HWND_MESSAGE) np = WindowRegistry().MessageRoot;
  if (!np) return nullptr;
  for (TWnd* p = np; p; p = p->Parent)
    if (p == w) return nullptr;  // would make a cycle
  TWnd* old = w->Parent;
  const HWND oldHandle = old ? old->Handle : nullptr;
  if (old == np) return oldHandle;
  const bool visible = (w->Style & WS_VISIBLE) != 0;
  // Hidden before the move and shown after it, so the window is not visible while its links
  // change. Hiding can run handlers, which is why Destroyed is tested next.
  if (visible) ShowWindow(child, SW_HIDE);
  if (w->Destroyed) return nullptr;
  const bool wasTop = IsTopLevel(w);
  Unlink(w);
  w->Parent = np;
  np->Children.push_back(w);
  // The window has to be in the new parent's list by now, with Parent set, since PlaceInZOrder
  // works from there. It then goes to the top of its band.
  PlaceInZOrder(w, HWND_TOP);
  const bool isTop = IsTopLevel(w);
  // Only top-level windows have a surface of their own, so it is dropped on the way down into
  // another window and made on the way up to the desktop.
  if (wasTop && !isTop) SurfaceDestroy(w);
  if (!wasTop && isTop) SurfaceCreate(w);
  if (visible) ShowWindow(child, SW_SHOWNA);
  return oldHandle;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  TWnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->Parent ? w->Parent->Handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->Handle;
    case GA_ROOTOWNER: {
      // Goes up to the top-level window first, then along the owners. This loop too relies on the
      // owners not forming a ring.
      TWnd* t = TopLevelOf(w);
      while (t->Owner) t = t->Owner;
      return t->Handle;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  auto siblings = [&]() -> const std::vector<TWnd*>* { return w->Parent ? &w->Parent->Children : nullptr; };
  switch (cmd) {
    case GW_CHILD: return w->Children.empty() ? nullptr : w->Children.front()->Handle;
    case GW_OWNER: return w->Owner ? w->Owner->Handle : nullptr;
    case GW_HWNDFIRST: {
      auto* s = siblings();
      return s && !s->empty() ? s->front()->Handle : nullptr;
    }
    case GW_HWNDLAST: {
      auto* s = siblings();
      return s && !s->empty() ? s->back()->Handle : nullptr;
    }
    // The list runs from top to bottom, so the next window is the one below and the previous one
    // the one above. At either end the result is null.
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto* s = siblings();
      if (!s) return nullptr;
      auto it = std::find(s->begin(), s->end(), w);
      if (it == s->end()) return nullptr;
      if (cmd == GW_HWNDNEXT) return (it + 1) == s->end() ? nullptr : (*(it + 1))->Handle;
      return it == s->begin() ? nullptr : (*(it - 1))->Handle;
    }
    case GW_ENABLEDPOPUP: {
      for (TWnd* t : TopLevels())
        if (t->Owner == w && (t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED)) return t->Handle;
      return nullptr;
    }
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  TWnd* w = hwnd ? FromHandle(hwnd) : Desktop();
  return w && !w->Children.empty() ? w->Children.front()->Handle : nullptr;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetLastActivePopup(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  TWnd* active = ActiveWindow();
  // Climbs the owners of the active window. If A owns B, B owns C and C is active, asking for A
  // gives C. If the window is not among those owners, it is returned itself.
  for (TWnd* a = active; a; a = a->Owner)
    if (a->Owner == w) return active->Handle;
  return hwnd;
}

namespace {

// Visits each window before its children. Handles are kept instead of pointers, because the
// callback may destroy windows; each is looked up before the call and again before its children
// are visited. A false answer from the callback ends the whole walk.
bool EnumTree(TWnd* parent, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> kids;
  for (TWnd* c : parent->Children) kids.push_back(c->Handle);
  for (HWND h : kids) {
    TWnd* c = FromHandle(h);
    if (!c) continue;
    if (!proc(h, lParam)) return false;
    c = FromHandle(h);
    if (c && !EnumTree(c, proc, lParam)) return false;
  }
  return true;
}

bool ClassMatches(const TWnd* w, LPCSTR className) {
  if (!className) return true;
  if (IS_INTRESOURCE(className)) return w->Class->Atom == ATOM(uintptr_t(className));
  if (ATOM a = IntegerAtomOf(className)) return w->Class->Atom == a;
  return SameText(w->Class->Name, className);
}

}  // namespace

BOOL EnumChildWindows(HWND parentHandle, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  if (!parentHandle) return EnumWindows(proc, lParam);
  TWnd* p = FromHandle(parentHandle);
  if (!p) return FALSE;
  // A walk that the callback cut short is still a success, so the result is not passed on.
  EnumTree(p, proc, lParam);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Handles are copied first, so the callback may create or destroy windows. New ones are not
  // visited, and those gone by their turn are skipped.
  std::vector<HWND> tops;
  for (TWnd* t : TopLevels()) tops.push_back(t->Handle);
  for (HWND h : tops)
    if (FromHandle(h) && !proc(h, lParam)) break;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  for (TWnd* t : TopLevels())
    if (t->ThreadId == threadId) tops.push_back(t->Handle);
  for (HWND h : tops)
    if (FromHandle(h) && !proc(h, lParam)) break;
  return TRUE;
}

HWND FindWindowExA(HWND parentHandle, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  TWnd* p = parentHandle == HWND_MESSAGE ? WindowRegistry().MessageRoot
                                         : (parentHandle ? FromHandle(parentHandle) : Desktop());
  if (!p) return nullptr;
  // With childAfter given, everything up to and including it is skipped. If it is not a child of
  // this parent, the search finds nothing.
  bool started = childAfter == nullptr;
  for (TWnd* c : p->Children) {
    if (!started) {
      if (c->Handle == childAfter) started = true;
      continue;
    }
    if (!ClassMatches(c, className)) continue;
    // Compares the stored text and sends no WM_GETTEXT, so no window procedure can change the list
    // during this walk.
    if (windowName && !SameText(c->Text, windowName)) continue;
    return c->Handle;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  return FindWindowExA(nullptr, nullptr, className, windowName);
}

// ---- hit testing ------------------------------------------------------------------------------
namespace {

bool InWindowShape(const TWnd* w, POINT screen) {
  const RECT wr = ScreenWindowRect(w);
  if (!RectHas(wr, screen)) return false;
  // The region is in coordinates of the window's own corner: for a window whose left edge is at
  // 200 on the screen, a point at 230 is tested as 30.
  return !w->Region || PtInRegion(w->Region, screen.x - wr.left, screen.y - wr.top);
}

// Finds the innermost window under a screen point, trying siblings from the top down. top is true
// only for the desktop's children. Null means that no child took the point, and the caller one
// level up then answers for itself.
TWnd* HitChild(TWnd* parent, POINT pt, bool top, LRESULT* hitOut) {
  // Copied, because WM_NCHITTEST handlers run during the walk and may change the list.
  std::vector<TWnd*> kids = parent->Children;
  for (TWnd* c : kids) {
    if (c->Destroyed || !(c->Style & WS_VISIBLE) || !InWindowShape(c, pt)) continue;
    if (top && (c->ExStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
      continue;  // click-through layered windows
    if (c->Style & WS_DISABLED) {
      if (top) {  // input to it is refused later
        *hitOut = HTERROR;
        return c;
      }
      // A disabled child lets the point through to the siblings below it and then to the parent,
      // whereas a disabled top-level window ends the search.
      continue;
    }
    // Children show only inside the client area, so a point on the frame belongs to this window
    // even where a child's rectangle reaches under it.
    if (RectHas(ScreenClientRect(c), pt) && !(c->Style & WS_MINIMIZE)) {
      if (TWnd* inner = HitChild(c, pt, false, hitOut)) return inner;
    }
    LRESULT hit = HTCLIENT;
    // Only windows of the calling thread are asked. Those of other threads count as HTCLIENT, so
    // hit testing does not have to wait for another thread.
    if (c->ThreadId == CurrentThread()) {
      hit = Send(c, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
      // The window passes the point on, first to the siblings below it and, if none takes it, to
      // the parent.
      if (hit == HTTRANSPARENT) continue;
    }
    if (c->Destroyed) continue;
    *hitOut = hit;
    return c;
  }
  return nullptr;
}

}  // namespace

namespace detail {
TWnd* HitTestPoint(POINT screen, LRESULT* hit) {
  LRESULT h = HTNOWHERE;
  TWnd* w = HitChild(Desktop(), screen, true, &h);
  if (hit) *hit = w ? h : HTNOWHERE;
  return w;
}
}  // namespace detail

HWND WindowFromPoint(POINT screenPoint) {
  TWnd* w = HitTestPoint(screenPoint, nullptr);
  return w ? w->Handle : nullptr;
}

// Looks one level down only and sends no messages. If no child covers the point the parent itself
// is returned; null means a bad parent handle or a point outside its client area.
HWND ChildWindowFromPointEx(HWND parentHandle, POINT clientPoint, UINT flags) {
  TWnd* p = FromHandle(parentHandle);
  if (!p) return nullptr;
  const RECT cr = ClientSize(p);
  if (!RectHas(cr, clientPoint)) return nullptr;
  const POINT origin = ClientOrigin(p);
  const POINT screen{clientPoint.x + origin.x, clientPoint.y + origin.y};
  for (TWnd* c : p->Children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->Style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->Style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (InWindowShape(c, screen)) return c->Handle;
  }
  return parentHandle;
}

HWND ChildWindowFromPoint(HWND parentHandle, POINT clientPoint) {
  return ChildWindowFromPointEx(parentHandle, clientPoint, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND parentHandle, POINT clientPoint) {
  return ChildWindowFromPointEx(parentHandle, clientPoint, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// ---- menus attached to windows -------------------------------------------------------------------
HMENU GetMenu(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  return w && !w->IsChild() ? w->Menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  TWnd* w = FromHandle(hwnd);
  if (!w || w->IsChild()) return FALSE;
  w->Menu = menu;
  // Nothing moves, but SWP_FRAMECHANGED has the frame worked out again, since a menu bar takes its
  // room from the client area. The previous menu is not destroyed and remains the caller's to
  // free.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  TWnd* w = FromHandle(hwnd);
  if (!w || w->IsChild()) return FALSE;
  // The bar may need more or fewer rows now: the frame is worked out again.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// ---- properties -----------------------------------------------------------------------------------
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !name) return FALSE;
  // Looked up before adding, so setting a property again does not raise the atom's count each
  // time.
  const ATOM a = AddAtom(name, false) ? AddAtom(name, false) : AddAtom(name, true);
  if (!a) return FALSE;
  for (auto& p : w->Props)
    if (p.first == a) {
      p.second = data;
      return TRUE;
    }
  w->Props.emplace_back(a, data);
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  const ATOM a = AddAtom(name, false);
  if (!a) return nullptr;
  for (auto& p : w->Props)
    if (p.first == a) return p.second;
  return nullptr;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  // An unknown name gives atom 0, which matches no entry because SetPropA refuses to store it.
  const ATOM a = AddAtom(name, false);
  for (auto it = w->Props.begin(); it != w->Props.end(); ++it)
    if (it->first == a) {
      HANDLE h = it->second;
      w->Props.erase(it);
      return h;
    }
  return nullptr;
}

// ---- window procedures ---------------------------------------------------------------------------------
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// ---- regions and layered windows --------------------------------------------------------------------------
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // Done while the old region is still in place, because what was visible until now depends on it.
  if (redraw && IsVisibleChain(w)) PaintingHidden(w);
  // The window takes ownership of the region: it frees the old one here and the last one in
  // FreeTree, so the caller must not delete it. Setting the same region again must not free it,
  // hence the comparison.
  if (w->Region && w->Region != region) DeleteObject(w->Region);
  w->Region = region;
  if (w->Surface) {
    auto& d = display::Current();
    if (region) {
      std::vector<RECT> rects;
      // The first call gives only the size needed, the second fills the buffer. The rectangles lie
      // one after another in Buffer, nCount of them.
      const DWORD size = GetRegionData(region, 0, nullptr);
      std::vector<char> buffer(size);
      auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
      if (size && GetRegionData(region, size, data)) {
        const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
        rects.assign(r, r + data->rdh.nCount);
      }
      // An empty region shows nothing: one empty rectangle says so.
      if (rects.empty()) rects.push_back(RECT{});
      d.SetSurfaceShape(uintptr_t(hwnd), rects.data(), rects.size());
    } else {
      d.SetSurfaceShape(uintptr_t(hwnd), nullptr, 0);
    }
  }
  RefreshWindowDCs(TopLevelOf(w));
  if (redraw && IsVisibleChain(w)) InvalidateWindowArea(w, nullptr, true, true, true);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !w->Region || !region) return ERROR;
  // Copies into a region that the caller has already created, so the window's own region is not
  // given away.
  return CombineRgn(region, w->Region, nullptr, RGN_COPY);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !(w->ExStyle & WS_EX_LAYERED)) return FALSE;
  w->ColorKey = key;
  w->LayeredFlags = flags;
  // A single alpha for the whole window replaces alpha per pixel, which also lets
  // GetLayeredWindowAttributes answer again.
  w->PerPixelLayered = false;
  // Without LWA_ALPHA the argument is ignored and the window is opaque.
  w->Alpha = (flags & LWA_ALPHA) ? alpha : 255;
  if (w->Surface) display::Current().SetSurfaceAlpha(uintptr_t(hwnd), w->Alpha, false);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !(w->ExStyle & WS_EX_LAYERED) || w->PerPixelLayered) return FALSE;
  if (key) *key = w->ColorKey;
  if (alpha) *alpha = w->Alpha;
  if (flags) *flags = w->LayeredFlags;
  return TRUE;
}

}  // namespace win
