// The control foundation driven as a hostile program would: the control
// base (bars, capture objects, tracking callers, drag and drop, font
// listeners), timers, popups, containers and their styles, the inner list
// box, look and feel, and every painter routine; behind every callback a
// handler whose behaviour the input chooses.
#include "ApiFoundationFuzz.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ApiCall.h"
#include "ApiWorld.h"
#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxThemeManager.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/UxTheme.h"

namespace fuzz::api {

// ------------------------------------------------- the theme library

// A theme library of the target's own, registered as "UxTheme.dll" before
// the units start (the fuzz target registers it; a test program replaying
// the corpus has none, and the entries below only change its answers). Its
// state is the input's: themes on or off, classes that do not open, parts
// partly see-through, the content margin and part size it answers, and the
// theme's file and colour names (the Office11 schemes). It fills each
// background it is asked for, clipped as asked, so what the painters hand
// it reaches the drawing layer.
namespace theme {

using namespace win;

struct TState {
  bool Active = false;
  uint32_t Refused = 0;  // a bit a theme class, by its place in the manager's list
  bool SeeThrough = false;
  int Margin = 3;
  SIZE Size{13, 13};
  int Scheme = 0;
};
TState gState;

constexpr const char16_t* kClasses[] = {
    u"BUTTON",  u"CLOCK",    u"COMBOBOX",  u"EDIT",     u"EXPLORERBAR", u"HEADER",     u"LISTVIEW", u"MENU",
    u"PAGE",    u"PROGRESS", u"REBAR",     u"SCROLLBAR", u"SPIN",       u"STARTPANEL", u"STATUS",   u"TAB",
    u"TASKBAND", u"TASKBAR", u"TOOLBAR",   u"TOOLTIP",  u"TRACKBAR",    u"TRAYNOTIFY", u"TREEVIEW", u"WINDOW",
};

bool IsRefused(LPCWSTR List) {
  if (!List) return true;
  std::u16string upper(List);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  for (size_t i = 0; i < std::size(kClasses); ++i)
    if (upper == kClasses[i]) return (gState.Refused >> i) & 1;
  return false;
}

HTHEME Open(HWND, LPCWSTR List) {
  if (IsRefused(List)) return nullptr;
  return reinterpret_cast<HTHEME>(uintptr_t(0x7000));
}
HRESULT Close(HTHEME) { return 0; }
HRESULT Background(HTHEME, HDC Dc, int, int, const RECT* Rect, const RECT* Clip) {
  if (!Rect) return E_FAIL;
  const int saved = SaveDC(Dc);
  if (Clip) IntersectClipRect(Dc, Clip->left, Clip->top, Clip->right, Clip->bottom);
  FillRect(Dc, Rect, GetSysColorBrush(COLOR_BTNSHADOW));
  RestoreDC(Dc, saved);
  return 0;
}
HRESULT Text(HTHEME, HDC Dc, int, int, LPCWSTR Text, int Count, DWORD Flags, DWORD, const RECT* Rect) {
  if (!Text || !Rect) return E_FAIL;
  size_t n = 0;
  while (Text[n] && (Count < 0 || n < size_t(Count))) ++n;
  std::string narrow(n, '?');
  for (size_t i = 0; i < n; ++i)
    if (Text[i] < 0x80) narrow[i] = char(Text[i]);
  RECT r = *Rect;
  DrawTextA(Dc, narrow.data(), int(n), &r, Flags);
  return 0;
}
HRESULT ContentRect(HTHEME, HDC, int, int, const RECT* Bounds, RECT* Content) {
  if (!Bounds || !Content) return E_FAIL;
  // As a library would: the margin taken in, held within int.
  const auto in = [](int v, int64_t by) {
    return int(std::clamp<int64_t>(int64_t(v) + by, INT32_MIN, INT32_MAX));
  };
  const int64_t m = gState.Margin;
  *Content = {in(Bounds->left, m), in(Bounds->top, m), in(Bounds->right, -m), in(Bounds->bottom, -m)};
  return 0;
}
HRESULT PartSize(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE* Size) {
  if (!Size) return E_FAIL;
  *Size = gState.Size;
  return 0;
}
HRESULT Region(HTHEME, HDC, int, int, const RECT* Rect, HRGN* Region) {
  if (!Rect || !Region) return E_FAIL;
  *Region = CreateRectRgnIndirect(Rect);
  return 0;
}
HRESULT Edge(HTHEME, HDC Dc, int, int, const RECT* Rect, UINT EdgeKind, UINT Flags, RECT* Content) {
  if (!Rect) return E_FAIL;
  RECT r = *Rect;
  DrawEdge(Dc, &r, EdgeKind, Flags);
  if (Content) *Content = r;
  return 0;
}
BOOL PartiallyTransparent(HTHEME, int, int) { return gState.SeeThrough ? TRUE : FALSE; }
HRESULT Color(HTHEME, int Part, int State, int Prop, COLORREF* Value) {
  if (!Value) return E_FAIL;
  if (Prop == TMT_TEXTCOLOR && Part == 1 && State == 4) return E_FAIL;  // a colour the theme lacks
  *Value = COLORREF(0x00203040 + Part * 0x10 + State + Prop % 7 * 0x100);
  return 0;
}
BOOL Active() { return gState.Active ? TRUE : FALSE; }
HRESULT Name(LPWSTR File, int FileChars, LPWSTR Colour, int ColourChars, LPWSTR Size, int SizeChars) {
  static const std::u16string kFiles[] = {u"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles",
                                          u"C:\\Themes\\Other.msstyles", u""};
  static const std::u16string kColours[] = {u"NormalColor", u"HomeStead", u"Metallic", u"Other"};
  const auto copy = [](const std::u16string& From, LPWSTR To, int Chars) {
    if (!To || Chars <= 0) return;
    const size_t n = std::min(From.size(), size_t(Chars - 1));
    From.copy(To, n);
    To[n] = 0;
  };
  copy(kFiles[gState.Scheme % 3], File, FileChars);
  copy(kColours[gState.Scheme / 3 % 4], Colour, ColourChars);
  copy(u"NormalSize", Size, SizeChars);
  return 0;
}
HRESULT ParentBackground(HWND, HDC Dc, RECT* Rect) {
  if (Rect) FillRect(Dc, Rect, GetSysColorBrush(COLOR_BTNFACE));
  return 0;
}

// Every window told of the change, so the theme manager reads the state again.
void Changed() { SendMessageA(HWND_BROADCAST, WM_THEMECHANGED, 0, 0); }

}  // namespace theme

void RegisterThemeLibrary() {
  using namespace theme;
  const char* const module = "UxTheme.dll";
  RegisterModule(module, 0x00060000, 0);
  RegisterModuleExport(module, "OpenThemeData", &Open);
  RegisterModuleExport(module, "CloseThemeData", &Close);
  RegisterModuleExport(module, "DrawThemeBackground", &Background);
  RegisterModuleExport(module, "DrawThemeText", &Text);
  RegisterModuleExport(module, "GetThemeBackgroundContentRect", &ContentRect);
  RegisterModuleExport(module, "GetThemePartSize", &PartSize);
  RegisterModuleExport(module, "GetThemeBackgroundRegion", &Region);
  RegisterModuleExport(module, "DrawThemeEdge", &Edge);
  RegisterModuleExport(module, "IsThemeBackgroundPartiallyTransparent", &PartiallyTransparent);
  RegisterModuleExport(module, "GetThemeColor", &Color);
  RegisterModuleExport(module, "IsThemeActive", &Active);
  RegisterModuleExport(module, "GetCurrentThemeName", &Name);
  RegisterModuleExport(module, "DrawThemeParentBackground", &ParentBackground);
}

// The tracking and capture interfaces both hostile callers answer for,
// and those of More.
template <class... More, class T>
bool CallerInterfaces(T* Self, const rtl::TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<editors::IcxMouseTrackingCaller2, editors::IcxMouseTrackingCaller,
                            editors::IcxMouseCaptureObject, More...>(Self, IID, Obj);
}

// A control of the suite whose overridable operations are hostile, and a
// component behind every interface a caller implements.
class TFuzzControl : public editors::TcxControl, public editors::IcxMouseTrackingCaller2,
                     public editors::IcxMouseCaptureObject {
  RTL_DECLARE_CLASS(TFuzzControl, editors::TcxControl)
 public:
  explicit TFuzzControl(rtl::TComponent* AOwner) : editors::TcxControl(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return CallerInterfaces(this, IID, Obj) ? rtl::S_OK : inherited::QueryInterface(IID, Obj);
  }
  void MouseLeave() override { Hostile(); }
  bool PtInCaller(const gui::TPoint&) override { return Answer(); }
  void DoCancelMode() override { Hostile(); }
  using editors::TcxControl::MiddleButtonScroll;
  // The drag routines a descendant calls or changes.
  using editors::TcxControl::GetDragImages;
  using editors::TcxControl::StartDragAllowed;
  using editors::TcxControl::StartDragTest;

 protected:
  void InitScrollBarsParameters() override {
    TWorld* w = CurrentWorld();
    if (!w) return;
    for (gui::TScrollBarKind k : {gui::sbHorizontal, gui::sbVertical})
      SetScrollBarInfo(k, w->In.Int(), w->In.Int(), w->In.Int(), w->In.Int(), w->In.Int(), w->In.Bool(),
                       w->In.Bool());
  }
  bool ScrollBarsHook(gui::TScrollBarKind) override { return Answer(); }
  void DoScroll(gui::TScrollBarKind, gui::TScrollCode, rtl::Integer& Pos) override {
    if (TWorld* w = CurrentWorld())
      if (w->In.Bool()) Pos = w->In.Int();
    Hostile();
  }
  bool StartDragAndDrop(const gui::TPoint&) override { return Answer(); }
  bool HasDragImages() override { return Answer(); }
  void DragImageSize(gui::TPoint& P) override {
    if (TWorld* w = CurrentWorld()) P = w->In.Bool() ? w->In.Point() : gui::TPoint{w->In.Int(), w->In.Int()};
  }
  void PaintDragImage(editors::TcxCanvas* ACanvas, const gui::TRect& R) override {
    const rtl::TObjectWatch self(this);
    Hostile();
    if (self.Alive() && ACanvas) ACanvas->FillArea(R);
  }
  // The base's own handlers may free this control: each override goes on
  // only while it lives.
  void BoundsChanged() override {
    const rtl::TObjectWatch self(this);
    inherited::BoundsChanged();
    if (self.Alive() && Answer()) Hostile();
  }
  void FocusChanged() override {
    const rtl::TObjectWatch self(this);
    inherited::FocusChanged();
    if (self.Alive()) Hostile();
  }
  void LookAndFeelChanged(editors::TcxLookAndFeel*, editors::TcxLookAndFeelValues) override { Hostile(); }
  void DragAndDrop(const gui::TPoint& P, bool& Accepted) override {
    const rtl::TObjectWatch self(this);
    inherited::DragAndDrop(P, Accepted);
    if (self.Alive()) Hostile();
  }
  void EndDragAndDrop(bool Accepted) override {
    const rtl::TObjectWatch self(this);
    inherited::EndDragAndDrop(Accepted);
    if (self.Alive()) Hostile();
  }
  void Paint() override {
    const rtl::TObjectWatch self(this);
    inherited::Paint();
    if (!self.Alive()) return;
    cxCanvas()->FillArea(ClientRect());
    GetPainter()->PaintButton(cxCanvas(), {2, 2, 40, 20}, "Fuzz", editors::pbsNormal, true);
  }

 private:
  void Hostile() {
    if (TWorld* w = CurrentWorld()) w->Hostile(this);
  }
  bool Answer() {
    TWorld* w = CurrentWorld();
    return w && w->In.Bool();
  }
};

class THostileCaller : public rtl::TComponent, public editors::IcxMouseTrackingCaller2,
                       public editors::IcxMouseCaptureObject, public editors::IcxPopupMenu,
                       public editors::IcxFontListener, public editors::IcxLookAndFeelListener {
  RTL_DECLARE_CLASS(THostileCaller, rtl::TComponent)
 public:
  explicit THostileCaller(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return CallerInterfaces<editors::IcxPopupMenu, editors::IcxLookAndFeelListener>(this, IID, Obj)
               ? rtl::S_OK
               : inherited::QueryInterface(IID, Obj);
  }
  void MouseLeave() override { Hostile(); }
  bool PtInCaller(const gui::TPoint&) override {
    TWorld* w = CurrentWorld();
    if (w && w->In.Byte() % 4 == 0) Hostile();
    return w && w->In.Bool();
  }
  void DoCancelMode() override { Hostile(); }
  bool IsShortCut(gui::TWMKey&) override {
    Hostile();
    TWorld* w = CurrentWorld();
    return w && w->In.Bool();
  }
  void Popup(rtl::Integer, rtl::Integer) override { Hostile(); }
  void FontChanged(editors::TcxControl*, gui::TFont*) override { Hostile(); }
  rtl::TObject* GetListener() override { return this; }
  void MasterChanged(editors::TcxLookAndFeel*, editors::TcxLookAndFeelValues) override { Hostile(); }
  void MasterDestroying(editors::TcxLookAndFeel* Sender) override {
    // Told as its master goes: it stops listening there, most of the time
    // after its act (which may free that master, or this listener).
    const rtl::TObjectWatch self(this);
    Hostile();
    if (self.Alive()) std::erase_if(FLooks, [Sender](const auto& h) { return h.first == Sender; });
  }
  // A look and feel holds its listeners as interfaces too: the caller takes
  // itself off as it goes.
  void ListenToLook(editors::TcxLookAndFeel* L) {
    L->AddChangeListener(this);
    FLooks.push_back({L, rtl::TObjectWatch(L)});
  }
  void StopListeningToLook(editors::TcxLookAndFeel* L) {
    L->RemoveChangeListener(this);
    std::erase_if(FLooks, [L](const auto& h) { return h.first == L; });
  }
  // A font listener takes itself off the controls it listens to as it goes
  // (the interface is no object the control could watch).
  void ListenTo(editors::TcxControl* C) {
    C->AddFontListener(this);
    FHeard.push_back({C, rtl::TObjectWatch(C)});
  }
  void StopListening(editors::TcxControl* C) {
    C->RemoveFontListener(this);
    std::erase_if(FHeard, [C](const auto& h) { return h.first == C; });
  }

 protected:
  void Destruct() override {
    for (auto& [c, alive] : FHeard)
      if (alive.Alive()) c->RemoveFontListener(this);
    for (auto& [l, alive] : FLooks)
      if (alive.Alive()) l->RemoveChangeListener(this);
    // A well-behaved caller ends its tracking, most of the time.
    TWorld* w = CurrentWorld();
    if (!w || w->In.Byte() % 4) editors::EndMouseTracking(this);
    inherited::Destruct();
  }

 private:
  void Hostile() {
    if (TWorld* w = CurrentWorld()) w->Hostile(this);
  }
  std::vector<std::pair<editors::TcxControl*, rtl::TObjectWatch>> FHeard;
  std::vector<std::pair<editors::TcxLookAndFeel*, rtl::TObjectWatch>> FLooks;
};

// A control that keeps the base's scrolling and drag-image size: it only
// says it has drag images.
class TPlainControl : public editors::TcxControl {
  RTL_DECLARE_CLASS(TPlainControl, editors::TcxControl)
 public:
  explicit TPlainControl(rtl::TComponent* AOwner) : editors::TcxControl(AOwner) {}

 protected:
  bool HasDragImages() override { return true; }
};

// A popup that asks to be fitted into the work area, as the editors' own
// popups do, when the input says so.
class TFittedPopup : public editors::TcxCustomPopupWindow {
  RTL_DECLARE_CLASS(TFittedPopup, editors::TcxCustomPopupWindow)
 public:
  explicit TFittedPopup(gui::TControl* AOwnerControl) : editors::TcxCustomPopupWindow(AOwnerControl) {}
  bool AdjustToWorkArea() override {
    TWorld* w = CurrentWorld();
    return !w || w->In.Byte() % 4;
  }
};

}  // namespace fuzz::api

RTL_IMPLEMENT_CLASS(fuzz::api::TFuzzControl)
RTL_IMPLEMENT_CLASS(fuzz::api::THostileCaller)
RTL_IMPLEMENT_CLASS(fuzz::api::TFittedPopup)
RTL_IMPLEMENT_CLASS(fuzz::api::TPlainControl)

namespace fuzz::api {

namespace {

using namespace editors;

// The user of a popup whose loop the injected click and keys did not end
// (the click fell inside it, the Escape went where no capture was): once
// the loop waits, a click outside the popup, and if that does not close it
// either, the popup closed as its program would.
class TPopupCloser : public rtl::TObject {
 public:
  explicit TPopupCloser(TcxCustomPopupWindow* P) : Popup(P), Alive(P) {}
  void Idle(rtl::TObject*, bool& Done) {
    if (!Alive.Alive() || !Popup->Visible()) return;
    if (++Tries == 1 && Popup->HandleAllocated()) {
      win::RECT r{};
      win::GetWindowRect(Popup->Handle(), &r);
      auto& d = win::display::Headless();
      const win::SIZE screen = d.ScreenSize();
      const win::POINT outside[] = {{r.left - 4, r.top}, {r.right + 4, r.top}, {r.left, r.top - 4}, {r.left, r.bottom + 4}};
      for (const win::POINT& at : outside)
        if (at.x >= 0 && at.y >= 0 && at.x < screen.cx && at.y < screen.cy) {
          d.InjectClick(at.x, at.y);
          return;
        }
    }
    Popup->CloseUp();
    if (Alive.Alive() && Popup->Visible()) Popup->Hide();
    Done = false;
  }

 private:
  TcxCustomPopupWindow* Popup;
  rtl::TObjectWatch Alive;
  int Tries = 0;
};

win::HWND HandleOf(gui::TControl* C) {
  auto* w = dynamic_cast<gui::TWinControl*>(C);
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

// A screen point the user may press at while a popup shows: on its owner,
// on the popup, on a form of the world (its frame, caption or client), or
// anywhere.
gui::TPoint PointAround(TWorld& W, TcxCustomPopupWindow* P) {
  gui::TControl* target = nullptr;
  switch (W.In.Byte() % 4) {
    case 0: target = P->OwnerControl(); break;
    case 1: target = P; break;
    case 2: target = W.Form(W.In.Byte() % 2); break;
    default: break;
  }
  const win::HWND wnd = HandleOf(target);
  if (!wnd) return W.In.Point();
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  switch (W.In.Byte() % 4) {
    case 0: return {r.left + 1, r.top + 1};               // the frame's corner
    case 1: return {(r.left + r.right) / 2, r.top + 10};  // the caption, on a form
    case 2: return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    default: return {r.right + 3, r.bottom + 3};           // just outside
  }
}

// One thing the user or the system does while a popup shows: each meets
// one of the popup's closing rules (its hooks), its keys or its loop.
void ActOnShownPopup(TWorld& W, TcxCustomPopupWindow* P) {
  auto& d = win::display::Headless();
  const rtl::TObjectWatch popup(P);
  switch (W.In.Byte() % 11) {
    case 0: {  // a press (on a frame too), then a release where none came
      const gui::TPoint at = PointAround(W, P);
      const int button = W.In.Byte() % 3;
      W.Press(at, button);
      if (W.In.Bool()) d.InjectMouseUp(at.x, at.y, win::display::TMouseButton(button));
      break;
    }
    case 1: {  // a double click
      const gui::TPoint at = PointAround(W, P);
      d.InjectClick(at.x, at.y);
      d.InjectClick(at.x, at.y);
      break;
    }
    case 2: {  // a key, with Alt held or not
      static constexpr uint8_t kKeys[] = {win::VK_ESCAPE, win::VK_RETURN, win::VK_SPACE, win::VK_DOWN,
                                          win::VK_F4,     win::VK_MENU,   win::VK_TAB,   'A'};
      const uint8_t key = kKeys[W.In.Below(std::size(kKeys))];
      const bool alt = W.In.Bool();
      if (alt) d.InjectKeyDown(win::VK_MENU);
      d.InjectKey(key);
      if (alt) d.InjectKeyUp(win::VK_MENU);
      break;
    }
    case 3: {  // a close asked of the popup, its owner's form or that form's top window
      gui::TControl* owner = P->OwnerControl();
      gui::TCustomForm* form = owner ? gui::GetParentForm(owner) : nullptr;
      win::HWND wnd = nullptr;
      switch (W.In.Byte() % 3) {
        case 0: wnd = HandleOf(P); break;
        case 1: wnd = HandleOf(form); break;
        default: wnd = GetTopLevelAncestorWindow(HandleOf(owner)); break;
      }
      if (wnd) win::SendMessageA(wnd, win::WM_CLOSE, 0, 0);
      break;
    }
    case 4: {  // the owner's window hidden (as the system hides it, or only moved hidden) and shown again
      const win::HWND owner = HandleOf(P->OwnerControl());
      if (!owner) break;
      if (W.In.Bool())
        win::ShowWindow(owner, win::SW_HIDE);
      else
        win::SetWindowPos(owner, nullptr, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                              win::SWP_NOACTIVATE);
      W.Pump(16);
      if (W.In.Bool() && win::IsWindow(owner)) win::ShowWindow(owner, win::SW_SHOWNA);
      break;
    }
    case 5: {  // the application deactivated, or the owner's form's caption
      gui::TControl* owner = P->OwnerControl();
      const win::HWND form = HandleOf(owner ? gui::GetParentForm(owner) : nullptr);
      const win::HWND to = form ? form : HandleOf(W.Form(0));
      if (!to) break;
      win::SendMessageA(to, W.In.Bool() ? win::WM_ACTIVATEAPP : win::WM_NCACTIVATE, 0, 0);
      break;
    }
    case 6: P->PostCloseUp(); break;
    case 7: {  // a modal result, as a popup's button sets it
      static constexpr gui::TModalResult kResults[] = {gui::mrOk, gui::mrCancel, gui::mrNone};
      P->SetModalResult(kResults[W.In.Below(std::size(kResults))]);
      break;
    }
    case 8:  // its kind of window changed while it shows
      if (W.In.Bool())
        P->SetTakesFocus(!P->TakesFocus());
      else
        P->SetFollowTopmost(!P->FollowTopmost());
      break;
    case 9:  // the popup holds the mouse, and Escape comes
      if (const win::HWND wnd = HandleOf(P)) {
        win::SetCapture(wnd);
        win::SendMessageA(wnd, win::WM_KEYDOWN, W.In.Bool() ? win::VK_ESCAPE : win::VK_DOWN, 0);
      }
      break;
    default:  // its window made again
      P->RecreateWnd();
      break;
  }
  if (popup.Alive()) W.Pump(16);
}

// The user of a shown popup: a few acts the input chooses (inside a
// focus-taking popup's loop, when it waits), then the closer's way out.
class TPopupUser : public TPopupCloser {
 public:
  TPopupUser(TWorld& W, TcxCustomPopupWindow* P, int Acts) : TPopupCloser(P), World(W), Popup(P), Alive(P), Acts(Acts) {}
  void Idle(rtl::TObject* Sender, bool& Done) {
    if (Alive.Alive() && Popup->Visible() && Acts > 0) {
      --Acts;
      ActOnShownPopup(World, Popup);
      Done = false;
      return;
    }
    TPopupCloser::Idle(Sender, Done);
  }
  // What is left, once Popup has returned with the popup still shown.
  void Rest() {
    while (Acts > 0 && Alive.Alive() && Popup->Visible()) {
      --Acts;
      ActOnShownPopup(World, Popup);
    }
  }

 private:
  TWorld& World;
  TcxCustomPopupWindow* Popup;
  rtl::TObjectWatch Alive;
  int Acts;
};

// The user of a control's middle-button scrolling: moves away from the
// anchor and back, releases and presses, keys; the last of them ends the
// mode, as the user would. (No time passes: the world's clock moves only
// when an entry moves it, and input queued for later would never come.)
void QueueScrollingUser(TWorld& W, gui::TPoint Anchor) {
  auto& d = win::display::Headless();
  gui::TPoint at = Anchor;
  for (int i = W.In.Byte() % 6; i > 0; --i) {
    switch (W.In.Byte() % 3) {
      case 0:
      case 1:
        at = {Anchor.x + int8_t(W.In.Byte()), Anchor.y + int8_t(W.In.Byte())};
        d.InjectMouseMove(at.x, at.y);
        break;
      default:
        if (W.In.Bool())
          d.InjectMouseUp(at.x, at.y, win::display::mbMiddle);
        else
          d.InjectKey(W.In.Bool() ? win::VK_SHIFT : win::VK_DOWN);
        break;
    }
  }
  switch (W.In.Byte() % 4) {
    case 0: d.InjectClick(at.x, at.y); break;
    case 1: d.InjectWheel(at.x, at.y, 120); break;
    case 2: d.InjectMouseDown(at.x, at.y, win::display::mbRight); d.InjectMouseUp(at.x, at.y, win::display::mbRight); break;
    default: break;
  }
  d.InjectKey(win::VK_ESCAPE);
}

// The foundation's controls are at most 167 pixels wide.
template <class T>
T* Placed(TWorld& W, T* C) {
  return PlacedControl(W, C, 160, false);
}

rtl::TObject* CaptureCandidate(TWorld& W) {
  switch (W.In.Byte() % 3) {
    case 0: return nullptr;
    case 1: return W.Pick<THostileCaller>();
    default: return W.AnyObject();
  }
}

void TrackingCall(TWorld& W, int Kind) {
  IcxMouseTrackingCaller* caller = nullptr;
  if (W.In.Bool()) {
    if (auto* c = W.Pick<THostileCaller>()) caller = c;
  } else if (auto* c = W.Pick<TFuzzControl>()) {
    caller = c;
  } else if (auto* c = W.Pick<TcxContainer>()) {
    caller = c;
  }
  if (Kind == 0) {
    auto* control = W.Pick<gui::TWinControl>();
    BeginMouseTracking(control, W.In.Rect(), caller);
  } else if (Kind == 1) {
    EndMouseTracking(caller);
  } else {
    (void)IsMouseTracked(caller);
  }
}


// A canvas of its own for each call: clip regions, origins and fonts set
// by one routine stay out of the next input.
template <class M>
void OnFreshCanvas(TWorld& W, M Method) {
  TScratchCanvas canvas;
  CallOn(W, canvas.Canvas(), Method);
}

// A few points, and a last index anywhere in them (or none).
template <class F>
void WithPoints(TWorld& W, F Draw) {
  TPoint points[6];
  for (TPoint& p : points) p = W.In.Point();
  Draw(points, rtl::Integer(W.In.Below(7)) - 1);
}

void LookListenerCall(TWorld& W, int Kind) {
  auto* look = W.Pick<TcxLookAndFeel>();
  auto* caller = W.Pick<THostileCaller>();
  if (!look) return;
  switch (Kind) {
    case 0:
      if (caller) caller->ListenToLook(look);
      break;
    case 1:
      if (caller) caller->StopListeningToLook(look);
      break;
    default: (void)look->IsChangeListener(caller); break;
  }
}

// The hidden windows that hear of a palette or theme change are no windows
// of the world: the change is sent to every top-level window, and to every
// window the world holds.
void SystemChange(TWorld& W) {
  const win::UINT msg = W.In.Bool() ? win::WM_SYSCOLORCHANGE : win::WM_THEMECHANGED;
  if (W.In.Bool())
    win::SendMessageA(win::HWND_BROADCAST, msg, 0, 0);
  else
    win::PostMessageA(win::HWND_BROADCAST, msg, 0, 0);
  W.Pump(32);
}

// A style of an object of the world: a container's or a controller's, in
// the state the input chooses, or a popup's own.
editors::TcxContainerStyle* PickStyle(TWorld& W) {
  using namespace editors;
  TcxContainerStyles* styles = nullptr;
  switch (W.In.Byte() % 3) {
    case 0:
      if (auto* c = W.Pick<TcxContainer>()) styles = c->Styles();
      break;
    case 1:
      if (auto* c = W.Pick<TcxStyleController>()) styles = c->Styles();
      break;
    default:
      if (auto* p = W.Pick<TcxCustomPopupWindow>()) return p->PopupStyle();
      return nullptr;
  }
  return styles ? styles->StateStyle(TcxContainerStyleState(W.In.Byte() % 4)) : nullptr;
}
#define STYLE_ROUTINE(M) \
  {"TcxContainerStyle::" #M, [](TWorld& w) { CallOn(w, PickStyle(w), &editors::TcxContainerStyle::M); }}

// The theme library's state: on or off, classes that do not open, its
// answers; every window told of the change.
void SetThemeLibraryState(TWorld& W) {
  theme::TState s;
  s.Active = W.In.Byte() % 4 != 0;
  if (W.In.Bool()) s.Refused = (uint32_t(1) << W.In.Below(24)) | (W.In.Bool() ? W.In.U32() & 0xFFFFFF : 0);
  s.SeeThrough = W.In.Bool();
  s.Margin = W.In.Byte() % 8 ? int(W.In.Below(6)) : W.In.Int();
  if (W.In.Byte() % 8)
    s.Size = {int(W.In.Below(32)), int(W.In.Below(32))};
  else
    s.Size = {W.In.Int(), W.In.Int()};
  s.Scheme = int(W.In.Below(12));
  theme::gState = s;
  theme::Changed();
  W.Pump(8);
}

std::vector<TEntry> MakeVocabulary() {
  return {
      // Making the world's objects.
      {"new TFuzzControl", [](TWorld& w) { Placed(w, rtl::Create<TFuzzControl>(w.Owner())); }},
      {"new TcxContainer", [](TWorld& w) { Placed(w, rtl::Create<TcxContainer>(w.Owner())); }},
      {"new TcxScrollBar", [](TWorld& w) { Placed(w, rtl::Create<TcxScrollBar>(w.Owner())); }},
      {"new TcxCustomInnerListBox",
       [](TWorld& w) {
         auto* lb = Placed(w, rtl::Create<TcxCustomInnerListBox>(w.Owner()));
         if (!lb) return;
         // An item added may run handlers that free the list.
         const rtl::TObjectWatch alive(lb);
         for (int i = w.In.Byte() % 6; i > 0 && alive.Alive(); --i) lb->Items()->Add(w.In.Text());
         if (alive.Alive() && w.In.Bool()) lb->SetContainer(w.Pick<TcxContainer>());
       }},
      {"new THostileCaller", [](TWorld& w) { w.Add(rtl::Create<THostileCaller>(w.Owner())); }},
      {"new TcxTimer",
       [](TWorld& w) {
         auto* t = w.Add(rtl::Create<TcxTimer>(w.Owner()));
         t->SetInterval(w.In.Byte() % 4 ? 1 + w.In.Byte() : w.In.U32());
         w.HookEvents(t);
       }},
      {"new TcxPopupWindow",
       [](TWorld& w) {
         auto* p = w.Add(rtl::Create<TcxPopupWindow>());
         const rtl::TObjectWatch popup(p);
         for (int i = w.In.Byte() % 3; i > 0 && popup.Alive(); --i) {
           auto* c = rtl::Create<TFuzzControl>(p);
           const rtl::TObjectWatch alive(c);
           c->SetBounds(w.In.Coord(), w.In.Coord(), w.In.Byte(), w.In.Byte());
           if (alive.Alive() && popup.Alive()) c->SetParent(p);
           if (alive.Alive()) w.Add(c);
         }
       }},
      {"new TcxCustomPopupWindow",
       [](TWorld& w) {
         auto* owner = w.Pick<gui::TControl>();
         if (!owner) return;
         w.Add(rtl::Create<TcxCustomPopupWindow>(owner));
       }},
      {"new TcxLookAndFeel", [](TWorld& w) { w.Add(rtl::Create<TcxLookAndFeel>(w.Owner())); }},
      {"new TcxStyleController", [](TWorld& w) { w.Add(rtl::Create<TcxStyleController>(w.Owner())); }},
      {"new TPopupMenu", [](TWorld& w) { w.Add(rtl::Create<gui::TPopupMenu>(w.Owner())); }},
      {"hook every event", [](TWorld& w) { w.HookEvents(w.AnyObject()); }},

      // The control base.
      ROUTINE(TcxControl, SetScrollBarInfo),
      ROUTINE(TcxControl, UpdateScrollBars),
      ROUTINE(TcxControl, ScrollByCode),
      ROUTINE(TcxControl, InvalidateArea),
      {"TcxControl::SetMouseCaptureObject",
       [](TWorld& w) {
         if (auto* c = w.Pick<TcxControl>()) c->SetMouseCaptureObject(CaptureCandidate(w));
       }},
      {"TcxControl::MouseCaptureObject",
       [](TWorld& w) {
         if (auto* c = w.Pick<TcxControl>()) (void)c->MouseCaptureObject();
       }},
      {"TcxControl::AddFontListener",
       [](TWorld& w) {
         auto* c = w.Pick<TcxControl>();
         auto* l = w.Pick<THostileCaller>();
         if (c && l) l->ListenTo(c);
       }},
      {"TcxControl::RemoveFontListener",
       [](TWorld& w) {
         auto* c = w.Pick<TcxControl>();
         auto* l = w.Pick<THostileCaller>();
         if (c && l) l->StopListening(c);
       }},
      ROUTINE(TcxControl, SetDragAndDropState),
      ROUTINE(TcxControl, FinishDragAndDrop),
      ROUTINE(TcxControl, DragAndDropObject),
      ROUTINE(TcxControl, SetPopupMenu),
      ROUTINE(TcxControl, SetFocusOnClick),
      ROUTINE(TcxControl, SetWantedKeys),
      ROUTINE(TcxControl, SetLookAndFeel),
      ROUTINE(TcxControl, IsHScrollBarVisible),
      ROUTINE(TcxControl, IsVScrollBarVisible),
      ROUTINE(TcxControl, IsMiddleButtonScrolling),
      {"TFuzzControl::MiddleButtonScroll",
       [](TWorld& w) {
         auto* c = w.Pick<TFuzzControl>();
         if (!c) return;
         // The scrolling runs until the user ends it: an Escape is on its
         // way, as a user's would be.
         win::display::Headless().InjectKey(win::VK_ESCAPE);
         ++w.UserWaits;
         rtl::TFinally waited([&] { --w.UserWaits; });
         c->MiddleButtonScroll();
       }},
      ROUTINE(TcxControl, FocusOnClick),
      ROUTINE(TcxControl, GetLookAndFeel),
      ROUTINE(TcxControl, PopupMenu),
      ROUTINE(TcxControl, WantedKeys),
      ROUTINE(TcxControl, DragAndDropState),
      ROUTINE(TcxControl, HScrollBar),
      ROUTINE(TcxControl, VScrollBar),
      ROUTINE(TcxControl, SizeGrip),
      ROUTINE(TcxControl, SetOnFocusChanged),
      ROUTINE(TFuzzControl, GetDragImages),
      ROUTINE(TFuzzControl, StartDragAllowed),
      ROUTINE(TFuzzControl, StartDragTest),
      {"TcxDragAndDropObject",
       [](TWorld& w) {
         // The control's own drag object, driven as the control drives it;
         // its calls may free the control.
         auto* c = w.Pick<TcxControl>();
         if (!c) return;
         const rtl::TObjectWatch alive(c);
         TcxDragAndDropObject* o = c->DragAndDropObject();
         if (!o || !alive.Alive()) return;
         (void)o->Control();
         (void)o->Canvas();
         for (int i = w.In.Byte() % 6; i > 0 && alive.Alive(); --i) {
           switch (w.In.Byte() % 6) {
             case 0: o->SetDirty(w.In.Bool()); break;
             case 1: o->Init(w.In.Point()); break;
             case 2: {
               bool accepted = w.In.Bool();
               o->DragAndDrop(w.In.Point(), accepted);
               break;
             }
             case 3: o->AfterDragAndDrop(); break;
             case 4: (void)o->GetDragAndDropCursor(w.In.Bool()); break;
             default: (void)o->Dirty(); break;
           }
         }
       }},
      {"TControl::BeginDrag, EndDrag",
       [](TWorld& w) {
         // The framework's drag of a control of the suite, ended by the
         // mouse (moves and a release) or by the program.
         auto* c = w.Pick<TcxControl>();
         if (!c) return;
         const rtl::TObjectWatch alive(c);
         c->BeginDrag(w.In.Bool(), w.In.Bool() ? -1 : w.In.Int());
         for (int i = w.In.Byte() % 4; i > 0 && alive.Alive(); --i) w.RunOne();
         if (alive.Alive() && w.In.Bool()) c->EndDrag(w.In.Bool());
       }},
      {"BeginMouseTracking", [](TWorld& w) { TrackingCall(w, 0); }},
      {"EndMouseTracking", [](TWorld& w) { TrackingCall(w, 1); }},
      {"IsMouseTracked", [](TWorld& w) { TrackingCall(w, 2); }},
      {"ShowPopupMenu",
       [](TWorld& w) {
         rtl::TComponent* menu = w.In.Bool() ? static_cast<rtl::TComponent*>(w.Pick<THostileCaller>())
                                             : w.Pick<gui::TPopupMenu>();
         (void)ShowPopupMenu(w.Pick<gui::TControl>(), menu, w.In.Coord(), w.In.Coord());
       }},
      FUNCTION(editors::HasParentWithHandle),
      FUNCTION(editors::RemoveAccelChars),
      FUNCTION(editors::MapKeyCode),
      FUNCTION(editors::IsTextChar),
      FUNCTION(editors::GetControlLocalRect),
      FUNCTION(editors::IsControlWindowVisible),
      FUNCTION(editors::ContextPopupScreenPoint),
      FUNCTION(editors::GetContainerBorderWidth),
      FUNCTION(editors::InflateRectOnEdges),
      FUNCTION(editors::DeflateRectOnMissingEdges),
      FUNCTION(editors::DrawShadowBands),
      FUNCTION(editors::FillRectExcept),
      FUNCTION(editors::InvalidateControlRect),
      FUNCTION(editors::StringsMatch),
      FUNCTION(gui::MulDiv),

      // Timers.
      ROUTINE(TcxTimer, SetEnabled),
      ROUTINE(TcxTimer, SetInterval),
      ROUTINE(TcxTimer, SetOnTimer),
      ROUTINE(TcxTimer, Enabled),
      ROUTINE(TcxTimer, Interval),
      ROUTINE(TcxTimer, OnTimer),

      // Popups.
      ROUTINE(TcxPopupWindow, ShowAtPosition),
      ROUTINE(TcxPopupWindow, CloseUp),
      ROUTINE(TcxPopupWindow, AutoSizeToControls),
      ROUTINE(TcxPopupWindow, CalcPosition),
      ROUTINE(TcxPopupWindow, SetAnchorParent),
      ROUTINE(TcxPopupWindow, SetAnchorBounds),
      ROUTINE(TcxPopupWindow, SetAlignHorz),
      ROUTINE(TcxPopupWindow, SetAlignVert),
      ROUTINE(TcxPopupWindow, SetDirection),
      ROUTINE(TcxPopupWindow, SetFrameSpace),
      ROUTINE(TcxPopupWindow, SetBorderStyle),
      ROUTINE(TcxPopupWindow, SetAdjustable),
      ROUTINE(TcxPopupWindow, SetFrameColor),
      ROUTINE(TcxPopupWindow, DrawFrameBorder),
      ROUTINE(TcxPopupWindow, Adjustable),
      ROUTINE(TcxPopupWindow, AlignHorz),
      ROUTINE(TcxPopupWindow, AlignVert),
      ROUTINE(TcxPopupWindow, FrameSpace),
      ROUTINE(TcxPopupWindow, BorderStyle),
      ROUTINE(TcxPopupWindow, Direction),
      ROUTINE(TcxPopupWindow, FrameColor),
      ROUTINE(TcxPopupWindow, AnchorBounds),
      ROUTINE(TcxPopupWindow, AnchorParent),
      ROUTINE(TcxPopupWindow, FormerActiveWindow),
      ROUTINE(TcxPopupWindow, NonClientExtent),
      ROUTINE(TcxPopupWindow, BorderWidth),
      ROUTINE(TcxPopupWindow, OwnerScreenBounds),
      ROUTINE(TcxPopupWindow, TakeOwnerFont),
      {"TcxPopupWindow activated",
       [](TWorld& w) {
         // Activated and deactivated as the system tells it (another
         // window of the world named as the other side).
         auto* p = w.Pick<TcxPopupWindow>();
         if (!p || !p->HandleAllocated()) return;
         const win::WPARAM state = w.In.Byte() % 3;
         win::SendMessageA(p->Handle(), w.In.Bool() ? win::WM_ACTIVATE : win::WM_ACTIVATEAPP, state,
                           reinterpret_cast<win::LPARAM>(AWindow(w)));
         w.Pump(16);
       }},
      ROUTINE(TcxCustomPopupWindow, SetTakesFocus),
      ROUTINE(TcxCustomPopupWindow, SetFollowTopmost),
      ROUTINE(TcxCustomPopupWindow, SetPopupFocusedControl),
      ROUTINE(TcxCustomPopupWindow, SetClosingLock),
      ROUTINE(TcxCustomPopupWindow, PostCloseUp),
      ROUTINE(TcxCustomPopupWindow, Focused),
      ROUTINE(TcxCustomPopupWindow, FollowTopmost),
      ROUTINE(TcxCustomPopupWindow, PopupStyle),
      ROUTINE(TcxCustomPopupWindow, IsClosingLocked),
      ROUTINE(TcxCustomPopupWindow, CanFocus),
      ROUTINE(TcxCustomPopupWindow, CloseByModalResult),
      ROUTINE(TcxCustomPopupWindow, StyleChanged),
      {"TcxCustomPopupWindow::Popup",
       [](TWorld& w) {
         auto* p = w.Pick<TcxCustomPopupWindow>();
         if (!p) return;
         // The popup's loop runs until it closes: a key and a click are
         // on their way to close it.
         auto& d = win::display::Headless();
         if (w.In.Bool()) d.InjectKey(win::VK_ESCAPE);
         d.InjectClick(5, 5);
         d.InjectKey(win::VK_ESCAPE);
         const rtl::TObjectWatch alive(p);
         const rtl::TOwnedPtr<TPopupCloser> closer(rtl::Create<TPopupCloser>(p));
         const gui::TIdleEvent idle = gui::Application->OnIdle();
         gui::Application->SetOnIdle(gui::TIdleEvent(closer.get(), &TPopupCloser::Idle));
         rtl::TFinally restore([&] { gui::Application->SetOnIdle(idle); });
         p->Popup(w.Pick<gui::TWinControl>());
         if (alive.Alive()) p->CloseUp();
       }},

      // Scroll bars.
      ROUTINE(TcxScrollBar, SetScrollParams),
      ROUTINE(TcxScrollBar, SetScrollParamsClamped),
      ROUTINE(TcxScrollBar, Scroll),
      ROUTINE(TcxScrollBar, HitTest),
      ROUTINE(TcxScrollBar, SetKind),
      ROUTINE(TcxScrollBar, SetMin),
      ROUTINE(TcxScrollBar, SetMax),
      ROUTINE(TcxScrollBar, SetPosition),
      ROUTINE(TcxScrollBar, SetPageSize),
      ROUTINE(TcxScrollBar, SetLargeChange),
      ROUTINE(TcxScrollBar, SetSmallChange),
      ROUTINE(TcxScrollBar, SetUnlimitedTracking),
      ROUTINE(TcxScrollBar, SetLookAndFeel),

      // Look and feel and container styles.
      ROUTINE(TcxLookAndFeel, SetKind),
      ROUTINE(TcxLookAndFeel, SetNativeStyle),
      ROUTINE(TcxLookAndFeel, SetMaster),
      ROUTINE(TcxLookAndFeel, SetAssignedValues),
      ROUTINE(TcxContainer, ShortRefreshContainer),
      ROUTINE(TcxContainer, ClipCanvasToShape),
      ROUTINE(TcxContainer, WantsTabKey),
      ROUTINE(TcxContainer, FocusInnerControl),
      ROUTINE(TcxContainer, ApplyDragKind),
      {"TcxContainer::ChangeScale",
       [](TWorld& w) {
         // Scaled as a form scales its controls (small factors: the
         // coordinates stay where the drawing layer works; 0 too).
         auto* c = w.Pick<TcxContainer>();
         if (!c) return;
         const rtl::Integer m = w.In.Byte() % 8, d = w.In.Byte() % 8;
         static_cast<gui::TControl*>(c)->ChangeScale(m, d);
       }},
      {"TcxContainerViewInfo::MoveBy, CreateUpdateRegion",
       [](TWorld& w) {
         auto* a = w.Pick<TcxContainer>();
         auto* b = w.Pick<TcxContainer>();
         if (!a || !a->ViewInfo()) return;
         if (w.In.Bool()) a->ViewInfo()->MoveBy(w.In.Int(), w.In.Int());
         if (TcxRegion* r = a->ViewInfo()->CreateUpdateRegion(b && w.In.Bool() ? b->ViewInfo() : nullptr)) r->Free();
         a->Invalidate();
       }},
      STYLE_ROUTINE(State),
      ROUTINE(TcxStyleController, IsDestroying),
      STYLE_ROUTINE(SetBorderColor),
      STYLE_ROUTINE(SetBorderStyle),
      STYLE_ROUTINE(SetColor),
      STYLE_ROUTINE(SetEdges),
      STYLE_ROUTINE(SetHotTrack),
      STYLE_ROUTINE(SetShadow),
      STYLE_ROUTINE(SetStyleController),
      STYLE_ROUTINE(SetTextColor),
      STYLE_ROUTINE(SetTransparentBorder),
      STYLE_ROUTINE(BeginUpdate),
      STYLE_ROUTINE(EndUpdate),
      STYLE_ROUTINE(RestoreDefaults),
      ROUTINE(TcxStyleController, ScaleFont),
      {"TcxContainer::Style::*",
       [](TWorld& w) {
         if (auto* c = w.Pick<TcxContainer>()) w.SetPublishedProperty(c->Style());
       }},
      ROUTINE(TcxCustomInnerListBox, SetAutoCompleteDelay),
      ROUTINE(TcxCustomInnerListBox, SetContainer),
      ROUTINE(TcxCustomInnerListBox, AutoCompleteDelay),
      ROUTINE(TcxCustomInnerListBox, IsDefaultDraw),
      ROUTINE(TcxCustomInnerListBox, AutoCompleteKey),
      {"TcxCustomInnerListBox::DragOver, DragDrop",
       [](TWorld& w) {
         auto* l = w.Pick<TcxCustomInnerListBox>();
         if (!l) return;
         rtl::TObject* source = w.AnyObject();
         const rtl::Integer x = w.In.Coord(), y = w.In.Coord();
         if (w.In.Bool()) {
           bool accept = w.In.Bool();
           l->DragOver(source, x, y, Make<gui::TDragState>(w), accept);
         } else {
           l->DragDrop(source, x, y);
         }
       }},


      // Look-and-feel listeners, controllers, palette and theme notifiers,
      // free notifiers: each event answered by the hostile handler.
      {"TcxLookAndFeel::AddChangeListener", [](TWorld& w) { LookListenerCall(w, 0); }},
      {"TcxLookAndFeel::RemoveChangeListener", [](TWorld& w) { LookListenerCall(w, 1); }},
      {"TcxLookAndFeel::IsChangeListener", [](TWorld& w) { LookListenerCall(w, 2); }},
      ROUTINE(TcxLookAndFeel, Assign),
      ROUTINE(TcxLookAndFeel, Reset),
      ROUTINE(TcxLookAndFeel, SelectPainter),
      ROUTINE(TcxLookAndFeel, SelectPainterForClasses),
      ROUTINE(TcxLookAndFeel, Master),
      {"new TcxLookAndFeelController",
       [](TWorld& w) { w.HookEvents(w.Add(rtl::Create<TcxLookAndFeelController>(w.Owner()))); }},
      ROUTINE(TcxLookAndFeelController, SetKind),
      ROUTINE(TcxLookAndFeelController, SetNativeStyle),
      {"new TcxSystemPaletteChangedNotifier",
       [](TWorld& w) {
         auto* n = w.Add(rtl::Create<TcxSystemPaletteChangedNotifier>(w.In.Bool()));
         n->OnChanged = HostileHandler<rtl::TNotifyEvent>();
       }},
      FUNCTION(editors::PaletteListenerExists),
      {"new TdxThemeChangedNotificator",
       [](TWorld& w) {
         auto* n = w.Add(rtl::Create<TdxThemeChangedNotificator>());
         n->OnThemeChanged = HostileHandler<rtl::TNotifyEvent>();
       }},
      {"system colours or theme changed", SystemChange},
      FUNCTION(editors::ThemesUsable),
      {"editors::IsThemeClassUsable",
       [](TWorld& w) { (void)IsThemeClassUsable(TdxThemeClass(w.In.Below(dxThemeClassCount))); }},
      {"editors::AcquireThemeHandle",
       [](TWorld& w) { (void)AcquireThemeHandle(TdxThemeClass(w.In.Below(dxThemeClassCount))); }},
      {"editors::CloseThemeEntry",
       [](TWorld& w) { (void)CloseThemeEntry(TdxThemeClass(w.In.Below(dxThemeClassCount))); }},
      FUNCTION(editors::CloseAllThemeHandles),
      FUNCTION(editors::ThemesActive),
      {"new TcxFreeNotificator",
       [](TWorld& w) {
         auto* n = w.Add(rtl::Create<TcxFreeNotificator>(w.Owner()));
         n->OnComponentFreed = HostileHandler<rtl::TMethod<rtl::TComponent*>>();
       }},
      ROUTINE(TcxFreeNotificator, AddSender),
      ROUTINE(TcxFreeNotificator, RemoveSender),
      {"new TcxControlChildComponent",
       [](TWorld& w) {
         w.Add(rtl::Create<TcxControlChildComponent>(w.Pick<TcxControl>(), w.In.Bool()));
       }},
      ROUTINE(TcxControlChildComponent, SetControl),
      ROUTINE(TcxControlChildComponent, SetParentComponent),
      ROUTINE(TcxControlChildComponent, GetParentComponent),
      {"new TcxSizeGrip", [](TWorld& w) { Placed(w, rtl::Create<TcxSizeGrip>(w.Owner())); }},
      {"object links",
       [](TWorld& w) {
         rtl::TObject* o = w.AnyObject();
         TcxObjectLink* link = CreateObjectLink(o);
         // A handler of the freeing may raise: the link is let go all the same.
         const rtl::TFinally release([&] { ReleaseObjectLink(link); });
         if (w.In.Bool()) w.Free(w.AnyObject());
         if (w.In.Bool()) ClearObjectLinks(w.AnyObject());
         // A link is cleared by the objects that clear their links as they
         // go (the look and feels); of any other it names a live one only.
         if (link && link->LinkedObject && w.IsWorldObject(link->LinkedObject)) (void)link->LinkedObject->ClassName();
       }},
      {"registered classes",
       [](TWorld& w) {
         // Objects of the library are made and freed through its protocol.
         auto* registered = rtl::Create<TcxRegisteredClasses>(w.In.Bool());
         const rtl::TOwnedPtr<TcxRegisteredClasses> ownClasses(registered);
         TcxRegisteredClasses& classes = *registered;
         const rtl::TClass kinds[] = {&TcxControl::StaticClass(), &TcxContainer::StaticClass(),
                                      &TcxScrollBar::StaticClass(), &TcxTimer::StaticClass(), nullptr};
         for (int i = w.In.Byte() % 8; i > 0; --i) {
           const rtl::TClass c = kinds[w.In.Below(std::size(kinds))];
           switch (w.In.Byte() % 5) {
             case 0: classes.Unregister(c); break;
             case 1: classes.SetSorted(w.In.Bool()); break;
             case 2: (void)classes.GetDescription(w.In.Int()); break;
             case 3: (void)classes.IndexOfClass(c); break;
             default: classes.Register(c, w.In.Text()); break;
           }
         }
         const rtl::TOwnedPtr<TcxRegisteredClassList> ownList(rtl::Create<TcxRegisteredClassList>());
         TcxRegisteredClassList& list = *ownList;
         for (int i = w.In.Byte() % 6; i > 0; --i) {
           const rtl::TClass a = kinds[w.In.Below(std::size(kinds))], b = kinds[w.In.Below(std::size(kinds))];
           rtl::Integer index = 0;
           switch (w.In.Byte() % 3) {
             case 0: list.Register(a, b); break;
             case 1: list.Unregister(a, b); break;
             default: (void)list.Find(a, index); break;
           }
         }
       }},
      FUNCTION(editors::GetDescriptionText),
      FUNCTION(editors::cxGetResourceString),
      FUNCTION(editors::GetCharByteLength),
      FUNCTION(editors::CopyCharacters),
      FUNCTION(editors::HalfSumFloor),
      FUNCTION(editors::GetPersistentOwner),
      FUNCTION(editors::IsComponentLoading),
      FUNCTION(editors::IsCtrlPressed),
      FUNCTION(editors::ShiftStateToMouseKeys),
      FUNCTION(editors::InDragThreshold),
      FUNCTION(editors::CurrentDragObject),
      FUNCTION(editors::IsPopupMenu),
      {"editors::IsPopupMenuShortCut",
       [](TWorld& w) {
         rtl::TComponent* menu = w.In.Bool() ? static_cast<rtl::TComponent*>(w.Pick<THostileCaller>())
                                             : w.Pick<gui::TPopupMenu>();
         win::TMessage m{win::WM_KEYDOWN, uintptr_t(w.In.Byte()), intptr_t(int32_t(w.In.U32())), 0};
         gui::TWMKey key(m);
         (void)IsPopupMenuShortCut(menu, key);
       }},
      {"editors::GetWorkAreaAtPoint",
       [](TWorld& w) {
         TRect r = w.In.Rect();
         GetWorkAreaAtPoint(w.In.Point(), r);
       }},
      FUNCTION(editors::IsShownPopup),
      {"editors::GetRectBandsExcept",
       [](TWorld& w) {
         TRect bands[4];
         const TRect r = w.In.Rect();
         (void)GetRectBandsExcept(r, w.In.Rect(), bands);
       }},
      {"editors::CreateWindowShapeRegion",
       [](TWorld& w) {
         const TRect r = w.In.Rect(), hole = w.In.Rect();
         const bool none = w.In.Bool();
         if (win::HRGN rgn = CreateWindowShapeRegion(r, none, hole, w.In.Bool())) win::DeleteObject(rgn);
       }},
      FUNCTION(editors::NativeThemeUsable),
      FUNCTION(editors::MouseButtonToCode),
      FUNCTION(editors::GetCurrentShiftState),
      FUNCTION(editors::GetDefaultContainerStyleController),
      {"editors::SetDefaultContainerStyleController",
       [](TWorld& w) {
         // A default of the process: set for one more operation, then put
         // back, so that no input (nor a test after the replay) starts from
         // another's.
         TcxStyleController* old = GetDefaultContainerStyleController();
         const rtl::TObjectWatch oldAlive(old);
         SetDefaultContainerStyleController(Make<TcxStyleController*>(w));
         w.RunOne();
         SetDefaultContainerStyleController(oldAlive.Alive() ? old : nullptr);
       }},
      FUNCTION(editors::GetRootLookAndFeel),
      FUNCTION(editors::GetDoubleClickInterval),
      FUNCTION(editors::GetCursorPosition),
      FUNCTION(editors::IsChildWindow),
      FUNCTION(editors::MapPointBetweenWindows),
      FUNCTION(editors::MapRectBetweenWindows),
      FUNCTION(editors::IsOwnWindow),
      FUNCTION(editors::IsWindowInsideControl),
      FUNCTION(editors::IsWindowInControlForm),
      FUNCTION(editors::GetTopLevelAncestorWindow),
      FUNCTION(editors::GetMouseScreenPos),
      FUNCTION(editors::InvalidateRectExcept),
      {"editors::ApplyWindowShape",
       [](TWorld& w) {
         // Only on a window of the world (a shape on the forms stays).
         auto* c = w.Pick<gui::TWinControl>();
         if (!c || !c->HandleAllocated() || dynamic_cast<gui::TForm*>(c)) return;
         const TRect r = w.In.Rect(), hole = w.In.Rect();
         const bool none = w.In.Bool();
         ApplyWindowShape(c->Handle(), r, none, hole, w.In.Bool());
       }},
      {"editors::FlushMessages",
       [](TWorld& w) {
         const win::UINT lo = w.In.U32(), hi = w.In.Bool() ? lo + w.In.Byte() : w.In.U32();
         (void)FlushMessages(AWindow(w), lo, hi, w.In.Bool());
       }},
      {"editors::SwallowNextMessage",
       [](TWorld& w) {
         SwallowNextMessage(AWindow(w));
         w.Pump(8);
       }},
      {"editors::GetContextMenuPoint",
       [](TWorld& w) {
         win::TMessage m{win::WM_CONTEXTMENU, 0, intptr_t(int32_t(w.In.U32())), 0};
         if (w.In.Bool()) m.LParam = -1;
         gui::TWMContextMenu message(m);
         TPoint p{};
         (void)GetContextMenuPoint(w.Pick<gui::TControl>(), message, p);
       }},
      {"editors::RaiseContextPopup",
       [](TWorld& w) {
         auto* c = w.Pick<gui::TWinControl>();
         bool handled = w.In.Bool();
         (void)RaiseContextPopup(c, w.In.Point(), handled, [&w, c] { w.Hostile(c); });
       }},
      {"editors::MouseMessageControl",
       [](TWorld& w) {
         win::TMessage m{w.In.Bool() ? win::CM_MOUSEENTER : win::CM_MOUSELEAVE, 0, 0, 0};
         if (w.In.Bool()) m.LParam = reinterpret_cast<intptr_t>(w.Pick<gui::TControl>());
         (void)MouseMessageControl(m, w.Pick<gui::TControl>());
       }},
      FUNCTION(editors::IsScrollBarInfoAvailable),
      {"editors::CallGetScrollBarInfo",
       [](TWorld& w) {
         win::SCROLLBARINFO info{};
         info.cbSize = w.In.Bool() ? sizeof info : w.In.U32();
         (void)CallGetScrollBarInfo(AWindow(w), win::LONG(w.In.Int()), info);
       }},
      FUNCTION(editors::IsFarEastLocale),
      FUNCTION(editors::MakePoint),
      FUNCTION(editors::SetLocalizedResString),

      // The suite's canvas and regions, the colour and drawing routines.
      {"TcxCanvas::FillArea", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::FillArea); }},
      {"TcxCanvas::FrameSides", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::FrameSides); }},
      {"TcxCanvas::FillFramedArea", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::FillFramedArea); }},
      {"TcxCanvas::DrawBorderSides", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::DrawBorderSides); }},
      {"TcxCanvas::Draw3DEdge", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::Draw3DEdge); }},
      {"TcxCanvas::DrawFocusFrame", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::DrawFocusFrame); }},
      {"TcxCanvas::DrawTextInRect", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::DrawTextInRect); }},
      {"TcxCanvas::CalcTextRect", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::CalcTextRect); }},
      {"TcxCanvas::AlignMultiLineTextTop", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::AlignMultiLineTextTop); }},
      {"TcxCanvas::InvertArea", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::InvertArea); }},
      {"TcxCanvas::TurnBitmap", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::TurnBitmap); }},
      {"TcxCanvas::ExcludeFromClip", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::ExcludeFromClip); }},
      {"TcxCanvas::IntersectWithClip", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::IntersectWithClip); }},
      {"TcxCanvas::TextExtent", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::TextExtent); }},
      {"TcxCanvas::TextWidth", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::TextWidth); }},
      {"TcxCanvas::TextHeight", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::TextHeight); }},
      {"TcxCanvas::FontHeight", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::FontHeight); }},
      {"TcxCanvas::SetBrushColor", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::SetBrushColor); }},
      {"TcxCanvas::SetPixel", [](TWorld& w) { OnFreshCanvas(w, &TcxCanvas::SetPixel); }},
      {"TcxCanvas::DrawGraphic",
       [](TWorld& w) {
         TScratchCanvas canvas;
         canvas.Canvas()->DrawGraphic(w.In.Coord(), w.In.Coord(), ScratchBitmap(w.In.Byte()));
       }},
      {"TcxCanvas::CopyArea",
       [](TWorld& w) {
         TScratchCanvas canvas;
         gui::TBitmap* from = ScratchBitmap(w.In.Byte());
         canvas.Canvas()->CopyArea(w.In.Rect(), from ? from->Canvas() : nullptr, w.In.Rect());
       }},
      {"TcxCanvas::MoveTo, LineTo",
       [](TWorld& w) {
         TScratchCanvas canvas;
         canvas.Canvas()->MoveTo(w.In.Coord(), w.In.Coord());
         canvas.Canvas()->LineTo(w.In.Coord(), w.In.Coord());
       }},
      {"TcxCanvas::Polygon, Polyline",
       [](TWorld& w) {
         TScratchCanvas canvas;
         WithPoints(w, [&](const TPoint* p, rtl::Integer last) {
           if (w.In.Bool())
             canvas.Canvas()->Polygon(p, last);
           else
             canvas.Canvas()->Polyline(p, last);
         });
       }},
      {"TcxCanvas origins",
       [](TWorld& w) {
         TScratchCanvas canvas;
         canvas.Canvas()->WriteWindowOrigin(w.In.Point());
         (void)canvas.Canvas()->ReadWindowOrigin();
         (void)canvas.Canvas()->ViewportOrigin();
         (void)canvas.Canvas()->DCOrigin();
         canvas.Canvas()->FillArea(w.In.Rect());
       }},
      {"TcxCanvas clip regions",
       [](TWorld& w) {
         TScratchCanvas canvas;
         TcxCanvas* c = canvas.Canvas();
         TcxRegion* saved = c->CopyClipRegion(w.In.Bool());
         c->IntersectWithClip(w.In.Rect());
         TcxRegion* other = w.In.Bool() ? rtl::Create<TcxRegion>(w.In.Rect()) : rtl::Create<TcxRegion>();
         const bool destroy = w.In.Bool();
         c->ApplyClipRegion(other, TcxRegionCombineMode(w.In.Byte() % 4), destroy, w.In.Bool());
         if (!destroy) other->Free();
         c->FillArea(w.In.Rect());
         c->ApplyClipRegion(saved, rcmCopy, true, w.In.Bool());
       }},
      {"TcxRegion",
       [](TWorld& w) {
         auto* a = w.In.Bool() ? rtl::Create<TcxRegion>(w.In.Rect())
                               : rtl::Create<TcxRegion>(w.In.Coord(), w.In.Coord(), w.In.Coord(), w.In.Coord());
         for (int i = w.In.Byte() % 4; i > 0; --i) {
           if (w.In.Bool()) {
             a->Offset(w.In.Int(), w.In.Int());
           } else {
             auto* b = w.In.Bool() ? rtl::Create<TcxRegion>(w.In.Rect()) : rtl::Create<TcxRegion>();
             const bool destroy = w.In.Bool();
             a->Combine(b, TcxRegionCombineMode(w.In.Byte() % 4), destroy);
             if (!destroy) b->Free();
           }
           (void)a->IsEmpty();
         }
         a->Free();
       }},
      FUNCTION(editors::ConvertTextFlags),
      FUNCTION(editors::DeflateRectBy),
      FUNCTION(editors::cxRectDeflate),
      FUNCTION(editors::cxRectIsEmpty),
      FUNCTION(editors::GetNearestScreenColor),
      FUNCTION(editors::MixSystemColors),
      FUNCTION(editors::GetLightHotColor),
      FUNCTION(editors::GetLightDownColor),
      FUNCTION(editors::IsComplexScriptText),
      FUNCTION(editors::DrawParentBackground),
      FUNCTION(editors::PaintParentInto),
      FUNCTION(editors::MixColorsByPercent),
      FUNCTION(editors::SystemLightMix),
      FUNCTION(editors::GetNearestSystemColor),
      FUNCTION(editors::FillSolidRect),
      FUNCTION(editors::FillGradientRect),
      FUNCTION(editors::GetOffice11Scheme),
      FUNCTION(editors::IsOffice11SchemeThemed),
      FUNCTION(editors::UpdateOffice11Colors),

      // Every painter routine, on every painter class.
      PAINTER(DrawArrowGlyph), PAINTER(DrawCaptionCell), PAINTER(FooterCellContentRect), PAINTER(FooterCellTextRect), 
PAINTER(StyleId), PAINTER(PaletteColor05), PAINTER(PaletteColor06), PAINTER(PaletteColor07), 
PAINTER(PaletteColor08), PAINTER(PaletteColor09), PAINTER(PaletteColor10), PAINTER(PaletteColor11), 
PAINTER(PaletteColor12), PAINTER(PaletteColor13), PAINTER(PaletteColor14), PAINTER(PaletteColor15), 
PAINTER(PaletteColor16), PAINTER(PaletteColor17), PAINTER(PaletteColor18), PAINTER(PaletteColor19), 
PAINTER(PaletteColor20), PAINTER(PaletteColor21), PAINTER(PaletteColor22), PAINTER(PaletteColor23), 
PAINTER(PaletteColor24), PAINTER(PaletteColor25), PAINTER(PaletteColor26), PAINTER(PaletteColor27), 
PAINTER(PaletteColor28), PAINTER(PaletteColor29), PAINTER(PaletteColor30), PAINTER(FrameLineColor), 
PAINTER(PaletteColor32), PAINTER(PaletteColor33), PAINTER(PaletteColor34), PAINTER(PaletteColor35), 
PAINTER(PaletteColor36), PAINTER(PaletteColor37), PAINTER(PaletteColor38), PAINTER(PaletteColor39), 
PAINTER(PaletteColor40), PAINTER(PaletteColor41), PAINTER(PaletteColor42), PAINTER(PaletteColor43), 
PAINTER(PaletteColor44), PAINTER(PaletteColor45), PAINTER(PaletteColor46), PAINTER(PaletteColor47), 
PAINTER(PaletteColor48), PAINTER(PaletteColor49), PAINTER(PaletteColor50), PAINTER(PaletteColor51), 
PAINTER(PaletteColor52), PAINTER(PaletteColor53), PAINTER(PaletteColor54), PAINTER(PaletteColor55), 
PAINTER(FillArrow), PAINTER(DrawArrowInRect), PAINTER(FillButtonFace), PAINTER(DrawButtonSymbol), 
PAINTER(FrameWidth), PAINTER(PaintFrame), PAINTER(GroupButtonContentRect), PAINTER(ButtonEdgeWidth), 
PAINTER(ButtonFaceColor), PAINTER(ButtonFocusArea), PAINTER(GroupButtonEdgeWidths), PAINTER(ButtonCaptionOffset), 
PAINTER(ButtonCaptionPressShift), PAINTER(ButtonGlyphColor), PAINTER(ButtonGlyphState), PAINTER(PaintButton), 
PAINTER(PaintGroupButton), PAINTER(PaintButtonEdge), PAINTER(PaintGroupFrame), PAINTER(PaintTreeExpander), 
PAINTER(ExpanderFirst), PAINTER(PaintGroupExpander), PAINTER(PaintExpandBox), PAINTER(TreeExpanderSize), 
PAINTER(GroupExpanderSize), PAINTER(HotTrackButtons), PAINTER(IsOverGroupExpander), PAINTER(SmallExpanderSize), 
PAINTER(CheckFrameWidth), PAINTER(CheckFaceColor), PAINTER(CheckBoxSize), PAINTER(PaintCheckGlyph), 
PAINTER(PaintCheckFrame), PAINTER(PaintCheckBox), PAINTER(PaintRadioButton), PAINTER(RadioButtonSize), 
PAINTER(PaintHeader), PAINTER(PaintHeaderInset), PAINTER(PaintHeaderBorder), PAINTER(InvertPressedArea), 
PAINTER(PaintHeaderSection), PAINTER(PaintHeaderSectionBorder), PAINTER(PaintHeaderSectionContent), PAINTER(PaintHeaderSectionText), 
PAINTER(PaintSortArrow), PAINTER(HeaderBorderSides), PAINTER(HeaderBorderWidth), PAINTER(HeaderFullRect), 
PAINTER(HeaderContentRect), PAINTER(HeaderOptionFlag), PAINTER(HeaderHeight), PAINTER(HeaderSectionBorderWidth), 
PAINTER(HeaderSectionTextRect), PAINTER(HeaderSectionContentRect), PAINTER(HeaderWidth), PAINTER(HeaderSortOptionFlag), 
PAINTER(SortArrowArea), PAINTER(SortArrowSize), PAINTER(PaintFooterCell), PAINTER(FooterCellBorders), 
PAINTER(FooterBorderWidth), PAINTER(FooterCellBorderWidth), PAINTER(FooterCellInset), PAINTER(FooterOptionFlag), 
PAINTER(FooterSeparatorColor), PAINTER(FooterSeparatorWidth), PAINTER(PaintFooterBorder), PAINTER(PaintFooterCellBorder), 
PAINTER(PaintFooterSeparator), PAINTER(PaintFilterActivateButton), PAINTER(PaintFilterCloseButton), PAINTER(PaintFilterDropDownButton), 
PAINTER(FilterToggleButtonSize), PAINTER(FilterDismissButtonSize), PAINTER(FilterListButtonSize), PAINTER(FilterOptionFlag), 
PAINTER(PaintTab), PAINTER(PaintTabBorder), PAINTER(PaintTabsRoot), PAINTER(TabExtentA), 
PAINTER(TabExtentB), PAINTER(TabBorderWidth), PAINTER(PaintIndicatorHeader), PAINTER(PaintIndicatorItem), 
PAINTER(IndicatorOptionFlag), PAINTER(PaintScrollBarPart), PAINTER(PaintMonthHeader), PAINTER(PaintFrameRect), 
PAINTER(PaintToolButton), PAINTER(PaintSplitter), PAINTER(SplitterWidth), 
      {"painter::ButtonBorderColor etc.",
       [](TWorld& w) {
         auto* p = dynamic_cast<const TcxUltraFlatLookAndFeelPainter*>(PickPainter(w));
         if (!p) return;
         (void)p->ButtonBorderColor(Make<TcxPainterButtonState>(w));
         (void)p->TabBorderColor();
         (void)p->TabDarkBorderColor();
         (void)p->FrameHighlightColor();
       }},
  };
}

}  // namespace

// A control's framework drag begun over itself: the mouse on it, the drag
// begun, a move and a paint meanwhile (which asks the dragged control for
// its images), the drag ended or left. Each step may free the control.
static void DragOverItselfAndPaint(TWorld& W, TcxControl* C) {
  const rtl::TObjectWatch alive(C);
  if (!C->HandleAllocated() || !C->Visible()) return;
  auto& d = win::display::Headless();
  const gui::TPoint at = C->ClientToScreen({C->Width() / 2, C->Height() / 2});
  d.InjectMouseMove(at.x, at.y);
  W.Pump(8);
  if (!alive.Alive()) return;
  C->BeginDrag(true);
  if (!alive.Alive()) return;
  d.InjectMouseMove(at.x + 1, at.y + 1);
  W.Pump(8);
  if (alive.Alive()) C->Repaint();
  if (alive.Alive() && W.In.Bool()) C->EndDrag(W.In.Bool());
}

// Entries added since the inputs of the corpus were written come after the
// shared ones, so every entry's number stays what it was.
const std::vector<TEntry>& FoundationVocabulary() {
  static const std::vector<TEntry> v = [] {
    std::vector<TEntry> entries = MakeVocabulary();
    AddCommonEntries(entries);
    entries.push_back({"theme library: state", &SetThemeLibraryState});
    entries.push_back({"TcxContainerStyles::AssignStateStyle", [](TWorld& w) {
                         auto* c = w.Pick<TcxContainer>();
                         TcxContainerStyle* from = PickStyle(w);
                         if (!c || !from) return;
                         switch (w.In.Byte() % 4) {
                           case 0: c->Styles()->AssignNormalStyle(from); break;
                           case 1: c->Styles()->AssignFocusedStyle(from); break;
                           case 2: c->Styles()->AssignDisabledStyle(from); break;
                           default: c->Styles()->AssignHotStyle(from); break;
                         }
                       }});
    entries.push_back({"TcxContainerStyle::State, Assign", [](TWorld& w) {
                         TcxContainerStyle* s = PickStyle(w);
                         if (!s) return;
                         (void)s->State();
                         if (TcxContainerStyle* from = PickStyle(w)) s->Assign(from);
                       }});
    entries.push_back({"new TcxCustomPopupWindow fitted to the work area", [](TWorld& w) {
                         if (auto* owner = w.Pick<gui::TControl>()) w.Add(rtl::Create<TFittedPopup>(owner));
                       }});
    entries.push_back({"TcxCustomPopupWindow shown, the user acting", [](TWorld& w) {
                         // As the popup entry opens it, with the user's acts while it
                         // shows; closed at the end as there.
                         auto* p = w.Pick<TcxCustomPopupWindow>();
                         if (!p) return;
                         const rtl::TObjectWatch alive(p);
                         const rtl::TOwnedPtr<TPopupUser> user(rtl::Create<TPopupUser>(w, p, 1 + w.In.Byte() % 4));
                         const gui::TIdleEvent idle = gui::Application->OnIdle();
                         gui::Application->SetOnIdle(gui::TIdleEvent(user.get(), &TPopupUser::Idle));
                         rtl::TFinally restore([&] { gui::Application->SetOnIdle(idle); });
                         p->Popup(w.Pick<gui::TWinControl>());
                         if (alive.Alive()) user->Rest();
                         if (alive.Alive()) p->CloseUp();
                       }});
    entries.push_back({"TFuzzControl::MiddleButtonScroll, the user moving", [](TWorld& w) {
                         auto* c = w.Pick<TFuzzControl>();
                         if (!c || !c->HandleAllocated()) return;
                         // The anchor is where the cursor is: at the control, as after its press.
                         const gui::TPoint anchor = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
                         win::SetCursorPos(anchor.x, anchor.y);
                         QueueScrollingUser(w, anchor);
                         ++w.UserWaits;
                         rtl::TFinally waited([&] { --w.UserWaits; });
                         c->MiddleButtonScroll();
                       }});
    entries.push_back({"automatic drag detected, the user's keys and buttons", [](TWorld& w) {
                         // A left press on a control that drags automatically; before
                         // the mouse hook's end (a release, Escape, or a move past the
                         // threshold), keys, other buttons' releases and small moves.
                         auto* c = w.Pick<TcxControl>();
                         if (!c || !c->HandleAllocated()) return;
                         const rtl::TObjectWatch alive(c);
                         c->SetDragMode(gui::dmAutomatic);
                         if (!alive.Alive() || !c->HandleAllocated()) return;
                         const gui::TPoint at = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
                         auto& d = win::display::Headless();
                         d.InjectMouseDown(at.x, at.y, win::display::mbLeft);
                         for (int i = w.In.Byte() % 4; i > 0; --i) {
                           switch (w.In.Byte() % 4) {
                             case 0: d.InjectKey(w.In.Bool() ? win::VK_SHIFT : win::VK_ESCAPE); break;
                             case 1: d.InjectMouseUp(at.x, at.y, win::display::mbRight); break;
                             case 2: d.InjectMouseUp(at.x, at.y, win::display::mbMiddle); break;
                             default: d.InjectMouseMove(at.x + 1, at.y + 1); break;
                           }
                         }
                         w.Pump(32);
                       }});
    entries.push_back({"what the foundation's objects tell of their state, a class registry cleared", [](TWorld& w) {
                         if (auto* b = w.Pick<TcxScrollBar>()) (void)b->HotPart();
                         if (auto* p = w.Pick<TcxCustomPopupWindow>()) (void)p->IsClosingLocked();
                         // A style's name path goes through its owner.
                         if (TcxContainerStyle* s = PickStyle(w)) (void)s->GetNamePath();
                         const rtl::TOwnedPtr<TcxRegisteredClasses> classes(rtl::Create<TcxRegisteredClasses>(w.In.Bool()));
                         for (int i = w.In.Byte() % 3; i > 0; --i) classes->Register(&TcxControl::StaticClass(), w.In.Text());
                         classes->Clear();
                         (void)classes->Count();
                       }});
    entries.push_back({"new TcxControl as it is, scrolled and dragged", [](TWorld& w) {
                         // Its lines scrolled and its framework drag begun over
                         // itself: a paint meanwhile asks the dragged control for
                         // its images. Each step may free it.
                         auto* c = Placed(w, rtl::Create<TPlainControl>(w.Owner()));
                         if (!c) return;
                         const rtl::TObjectWatch alive(c);
                         for (int i = w.In.Byte() % 3; i > 0 && alive.Alive(); --i) c->ScrollByCode(1 + w.In.Byte() % 4);
                         if (alive.Alive() && w.In.Bool()) DragOverItselfAndPaint(w, c);
                       }});
    entries.push_back({"TcxPopupWindow activated, its window made", [](TWorld& w) {
                         // As the system tells a popup of its activation: by another
                         // window of the world, then the application's own.
                         auto* p = w.Pick<TcxPopupWindow>();
                         if (!p) return;
                         const rtl::TObjectWatch alive(p);
                         p->HandleNeeded();
                         if (!alive.Alive() || !p->HandleAllocated()) return;
                         static constexpr win::WPARAM kStates[] = {win::WA_ACTIVE, win::WA_CLICKACTIVE, win::WA_INACTIVE};
                         const win::WPARAM state = kStates[w.In.Below(std::size(kStates))];
                         win::SendMessageA(p->Handle(), win::WM_ACTIVATE, state, reinterpret_cast<win::LPARAM>(AWindow(w)));
                         if (alive.Alive() && p->HandleAllocated() && w.In.Bool())
                           win::SendMessageA(p->Handle(), win::WM_ACTIVATEAPP, w.In.Bool(), 0);
                         w.Pump(16);
                       }});
    entries.push_back({"TcxLookAndFeel asked for its interfaces", [](TWorld& w) {
                         auto* look = w.Pick<TcxLookAndFeel>();
                         if (!look) return;
                         rtl::IPtr<IcxLookAndFeelListener> listener;
                         if (rtl::Supports(look, listener)) (void)listener->GetListener();
                         (void)rtl::Supports(look, IcxMouseTrackingCaller::IID);
                       }});
    entries.push_back({"TControl::BeginDrag over itself, painted under the drag", [](TWorld& w) {
                         if (auto* c = w.Pick<TcxControl>()) DragOverItselfAndPaint(w, c);
                       }});
    entries.push_back({"the mouse wheel turned over a control of the suite", [](TWorld& w) {
                         auto* c = w.Pick<TcxControl>();
                         if (!c) return;
                         const rtl::TObjectWatch alive(c);
                         if (w.In.Bool()) c->UpdateScrollBars();
                         if (alive.Alive()) c->HandleNeeded();
                         if (!alive.Alive() || !c->HandleAllocated()) return;
                         const gui::TPoint at = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
                         const int delta = (w.In.Bool() ? 120 : -120) * (1 + w.In.Byte() % 3);
                         // The wheel goes to the focused window: the control focused
                         // first, or the message sent to its window.
                         if (w.In.Bool()) {
                           if (c->CanFocus()) c->SetFocus();
                           if (!alive.Alive()) return;
                           win::display::Headless().InjectWheel(at.x, at.y, delta);
                         } else {
                           win::SendMessageA(c->Handle(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, win::WORD(int16_t(delta))),
                                             win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y)));
                         }
                         w.Pump(16);
                       }});
    entries.push_back({"a control's scroll bar pressed, on its control or moved elsewhere", [](TWorld& w) {
                         // The bars are public: a program may put one on another
                         // parent, or on none, before the user presses it.
                         auto* c = w.Pick<TcxControl>();
                         if (!c) return;
                         TcxControlScrollBar* bar = w.In.Bool() ? c->HScrollBar() : c->VScrollBar();
                         if (!bar) return;
                         const rtl::TObjectWatch alive(bar);
                         switch (w.In.Byte() % 4) {
                           case 0: break;
                           case 1: bar->SetParent(w.Form(w.In.Below(2))); break;
                           case 2: bar->SetParent(w.Pick<gui::TWinControl>()); break;
                           default: bar->SetParent(nullptr); break;
                         }
                         if (!alive.Alive()) return;
                         bar->Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(1, 1));
                         if (alive.Alive()) bar->Perform(win::WM_LBUTTONUP, 0, win::MAKELPARAM(1, 1));
                         w.Pump(8);
                       }});
    entries.push_back({"a container styled as a program styles it, focused or hot, painted", [](TWorld& w) {
                         auto* c = w.Pick<TcxContainer>();
                         if (!c) return;
                         const rtl::TObjectWatch alive(c);
                         c->Style()->SetBorderStyle(TcxContainerBorderStyle(w.In.Byte() % 7));
                         if (!alive.Alive()) return;
                         c->Style()->SetEdges(TcxBorders::FromBits(w.In.Byte() & 0xF));
                         if (!alive.Alive()) return;
                         c->Style()->SetTransparentBorder(w.In.Bool());
                         if (!alive.Alive()) return;
                         c->Style()->SetHotTrack(w.In.Bool());
                         if (!alive.Alive()) return;
                         c->SetParentColor(w.In.Bool());
                         if (!alive.Alive() || !c->HandleAllocated()) return;
                         switch (w.In.Byte() % 3) {
                           case 0:
                             if (c->CanFocus()) c->SetFocus();
                             break;
                           case 1: {
                             const gui::TPoint at = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
                             win::display::Headless().InjectMouseMove(at.x, at.y);
                             break;
                           }
                           default: break;
                         }
                         w.Pump(8);
                         if (alive.Alive()) c->Repaint();
                       }});
    return entries;
  }();
  return v;
}
namespace {

// The system's move and size loop runs until the user ends it: by releasing
// the button that started it, or, started without one (a message sent or
// posted), by a key. The program's input has none to come once the queue is
// empty, so the user's end is queued as the loop starts.
win::LRESULT EndMoveSizeLoop(int Code, win::WPARAM W, win::LPARAM L) {
  if (Code == win::HCBT_MOVESIZE) {
    auto& d = win::display::Headless();
    win::POINT p{};
    win::GetCursorPos(&p);
    if (win::GetAsyncKeyState(win::VK_LBUTTON) & 0x8000) {
      d.InjectMouseUp(p.x, p.y, win::display::mbLeft);
    } else {
      d.InjectKeyDown(win::VK_RETURN);
      d.InjectKeyUp(win::VK_RETURN);
    }
  }
  return win::CallNextHookEx(nullptr, Code, W, L);
}

// A middle press on a control of the suite may start its middle-button
// scrolling, which runs until the user ends it: the user's Escape is queued
// behind the press (a control that starts no such mode hears one more key).
// A left press on one that drags automatically waits, likewise, for the
// user to move past the drag threshold, release or press Escape: one of
// them, as the input chooses, is queued behind the press.
win::LRESULT EndMiddleButtonScroll(int Code, win::WPARAM W, win::LPARAM L) {
  const auto* m = reinterpret_cast<const win::MOUSEHOOKSTRUCT*>(L);
  auto* c = m && Code == win::HC_ACTION ? dynamic_cast<editors::TcxControl*>(gui::FindControl(m->hwnd)) : nullptr;
  auto& d = win::display::Headless();
  if (c && W == win::WM_MBUTTONDOWN) {
    d.InjectKeyDown(win::VK_ESCAPE);
    d.InjectKeyUp(win::VK_ESCAPE);
  } else if (c && W == win::WM_LBUTTONDOWN && c->DragMode() == gui::dmAutomatic) {
    TWorld* w = CurrentWorld();
    switch (w ? w->In.Byte() % 3 : 0) {
      case 0: d.InjectMouseUp(m->pt.x, m->pt.y, win::display::mbLeft); break;
      case 1:
        d.InjectKeyDown(win::VK_ESCAPE);
        d.InjectKeyUp(win::VK_ESCAPE);
        d.InjectMouseUp(m->pt.x, m->pt.y, win::display::mbLeft);
        break;
      default:
        d.InjectMouseMove(m->pt.x + 20, m->pt.y + 20);
        d.InjectMouseUp(m->pt.x + 20, m->pt.y + 20, win::display::mbLeft);
        break;
    }
  }
  return win::CallNextHookEx(nullptr, Code, W, L);
}


// A menu's loop (a window's system menu opened by a right click on its
// frame, a control's menu) runs until the user closes it: the user's Escape
// is queued as it starts.
win::LRESULT EndMenuLoop(int Code, win::WPARAM W, win::LPARAM L) {
  const auto* m = reinterpret_cast<const win::CWPSTRUCT*>(L);
  if (Code == win::HC_ACTION && m && m->message == win::WM_ENTERMENULOOP) {
    auto& d = win::display::Headless();
    d.InjectKeyDown(win::VK_ESCAPE);
    d.InjectKeyUp(win::VK_ESCAPE);
  }
  return win::CallNextHookEx(nullptr, Code, W, L);
}

}  // namespace

int ApiFoundation(const uint8_t* Data, size_t Size) {
  // Each input starts with themes off and the library's answers as made.
  const bool wasActive = theme::gState.Active;
  theme::gState = {};
  if (wasActive || editors::ThemesActive()) theme::Changed();
  const win::HHOOK hook = win::SetWindowsHookExA(win::WH_CBT, &EndMoveSizeLoop, nullptr, win::GetCurrentThreadId());
  const win::HHOOK mouse =
      win::SetWindowsHookExA(win::WH_MOUSE, &EndMiddleButtonScroll, nullptr, win::GetCurrentThreadId());
  const win::HHOOK menu = win::SetWindowsHookExA(win::WH_CALLWNDPROC, &EndMenuLoop, nullptr, win::GetCurrentThreadId());
  const rtl::TFinally unhook([&] {
    win::UnhookWindowsHookEx(menu);
    win::UnhookWindowsHookEx(mouse);
    win::UnhookWindowsHookEx(hook);
  });
  return RunProgram(Data, Size, FoundationVocabulary());
}

}  // namespace fuzz::api
