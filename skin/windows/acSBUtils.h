// Window adapters: objects that skin a window the skin library does not
// own (a framework control without a skinned counterpart, a control of a
// standard dialog, a foreign window). An adapter takes over the window's
// message stream (a window procedure for foreign windows, the window
// method for framework controls), answers skin commands for it, keeps its
// skin state, and gives the window back as it was when the skin goes or
// the window is destroyed. TacMainWnd is the base of every adapter;
// TacScrollWnd adds skinned scroll bars.
#pragma once

#include <string>

#include "platform/framework/Graphics.h"
#include "platform/rtl/Object.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/Window.h"

namespace rtl {
class TStringList;
}
namespace gui {
class TControl;
}

namespace skin {

class TsCommonData;
class TsSkinManager;
class TacMainWnd;
class TacWndEntry;

// The window property that holds a window's adapter.
inline constexpr const char* AdapterProperty = "VEVOZI";

// Copied into every new adapter's DialogLook; the dialog and combo-box
// adapters set it around the creation of their child adapters.
extern bool DialogLookFlag;
// True while a control adapter frees all its items because its form goes:
// the windows are left as they are.
extern bool AdapterListClearing;

class TacMainWnd : public rtl::TObject {
  RTL_DECLARE_CLASS(TacMainWnd, rtl::TObject)
 public:
  // The manager may be nil when common data is given.
  TacMainWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
             TsCommonData* Data);

  virtual void SaveStdColors() {}
  virtual void RestoreStdColors() {}
  virtual void ApplySkinColors() { ColorsApplied = true; }
  virtual void WndProc(rtl::TMessage& Message);

  // Hands the message to whatever handled the window before the adapter;
  // its lParam comes back as that handler left it.
  win::LRESULT CallPrevWndProc(win::HWND Handle, win::UINT Msg, win::LPARAM& LParam, win::WPARAM WParam);
  void InstallHook(win::HWND Handle);
  void ReadWindowGeometry(win::HWND Handle);
  void BroadcastToChildren(rtl::TMessage& Message);
  // Refills the pixels of the cached image under the transparent corners
  // of the border image (frame State) from the parent window's background.
  void FillWindowTransparentCorners(rtl::Integer State);
  // Whether the adapter's window procedure or method is still the one in
  // place (nobody subclassed the window after it).
  bool HookInPlace() const;
  // WindowText read again from the window.
  void ReadWindowText();
  // False once the window the adapter was made for is gone or let go of
  // (destroyed with its control, or made again). A call that may run the
  // program's handlers (painting a parent's background runs the form's
  // OnPaint) is followed by this check: the control may be freed as well.
  bool Serving() const;

  bool DialogLook = false;
  std::string WindowText;
  win::RECT WindowBounds{};
  win::SIZE WindowSize{};
  win::POINT OriginInParent{};
  win::RECT ParentBounds{};
  win::HWND ParentHandle = nullptr;
  win::TWndMethod SavedMethod;
  win::WNDPROC PrevProc = nullptr;
  win::HWND WndHandle = nullptr;
  TsSkinManager* Manager = nullptr;
  TsCommonData* CommonData = nullptr;
  bool Busy = false;
  bool ColorsApplied = false;
  gui::TColor SavedColor = gui::clNone;
  gui::TColor SavedFontColor = gui::clNone;
  bool Unhooked = false;
  // Messages the adapter handles now, nested; an adapter released
  // meanwhile is freed when the outermost one returns.
  rtl::Integer Dispatching = 0;
  bool ReleasePending = false;
  bool OwnsCommonData = false;
  win::WNDPROC ProcThunk = nullptr;

 protected:
  void Construct() override;
  void Destruct() override;
  // Step 10 of the construction: the scroll adapters create their bars
  // first.
  virtual void Hook(bool /*RefreshFrame*/) { InstallHook(WndHandle); }
  // Whether the window keeps its visual style when adapted (the system's
  // theme is switched off for it otherwise): a window in a dialog's look.
  virtual bool KeepsVisualStyle() const { return FSection == "DIALOG"; }
  // What the creator asked for: the frame recomputed at once.
  bool RefreshesFrame() const { return FRefreshFrame; }
  // Puts the previous procedure or method back while the adapter's is
  // still the one in place; false when somebody chained after it.
  bool RestoreHook();
  void PassOn(rtl::TMessage& Message);
  // WM_CONTEXTMENU: the owner control's popup menu is attached to the
  // manager's skinned menus (detached while the skin is off).
  void AttachOwnerPopupMenu();
  // WM_DESTROY and WM_NCDESTROY: passed on, and when the previous handler
  // answers 0 the adapter unhooks (UnhookOnDestroy).
  void HandleDestroy(rtl::TMessage& Message);
  virtual void UnhookOnDestroy();
  // After the window's last message: the adapter no longer serves it,
  // whether or not its hook could be given back.
  void LetGoOfWindow();
  // Command 6 while painting was held back: recomputes the hold and, when
  // it is over, redraws the window with the flags.
  void RepaintWhenResumed(win::UINT Flags);

 private:
  friend bool UnhookAdapter(win::HWND, bool, bool, TacMainWnd*&);
  // The window method whose object a framework control or a provider's
  // form swapped (nil for foreign windows).
  gui::TControl* HookedControl() const;
  // The entry the window calls; it outlives the adapter when somebody
  // still chains to it.
  TacWndEntry* FEntry = nullptr;
  bool FRefreshFrame;
  std::string FSection;
};

class TacScrollWnd;

// One skinned scroll bar of an adapted window.
class TacScrollBar {
 public:
  bool Present = false;  // the window style has the bar
  bool Shown = false;    // present and fitted at the last WM_NCCALCSIZE
  win::SCROLLINFO ScrollInfo{};
  // 0 or more: pixels; negative: that many times the system metric.
  rtl::Integer ArrowLength = -1;
  rtl::Integer BarWidth = -1;
  uint16_t BarKind = 0;  // SB_HORZ or SB_VERT
  rtl::Integer MinThumbSize = 10;
  TacScrollWnd* Owner = nullptr;

  bool Horizontal() const { return BarKind == win::SB_HORZ; }
  void ReadInfo(win::HWND Handle);
};

// Part codes of a bar, the scroll codes they produce.
enum TacScrollPart : rtl::Integer {
  spNone = -1, spFirstArrow = 0, spSecondArrow = 1, spPageBefore = 2, spPageAfter = 3, spThumb = 5
};

// The single scroll-bar action and hover in progress, shared by all
// adapters of the process.
struct TScrollTrackState {
  rtl::Integer LastThumbPos = -1;
  rtl::Integer ActiveBar = -1;
  rtl::Integer PartUnderMouse = -1;
  rtl::Integer LastHotPart = -1;
  win::HWND Window = nullptr;
  win::UINT ScrollMessage = 0;
  win::UINT_PTR HoverTimer = 0;
  rtl::Integer HoveredBar = -1;
  rtl::Integer HotPart = -1;
  rtl::Integer ClickedPart = -1;
  win::UINT_PTR RepeatTimer = 0;
};
extern TScrollTrackState ScrollTrackState;

// The adapter's timers on the adapted window.
constexpr win::UINT_PTR HoverTimerId = 0xFFF2, FirstRepeatTimerId = 0xFFFD, RepeatTimerId = 0xFFFE;
constexpr win::UINT HoverInterval = 20, FirstRepeatInterval = 300, RepeatInterval = 55;

// The base of every adapter with skinned scroll bars: it takes the bars'
// room out of the client area, paints, hit-tests and tracks them, and turns
// clicks and drags into WM_HSCROLL and WM_VSCROLL.
class TacScrollWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacScrollWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;

  void WndProc(rtl::TMessage& Message) override;
  // Both bars and their corner; DC nil: the window's own.
  void PaintScrollBars(win::HDC DC = nullptr, rtl::Integer ThumbOverride = -1);
  void UpdateScrollBars(bool Repaint);
  // Screen rectangles.
  win::RECT GetHorzBarRect();
  win::RECT GetVertBarRect();
  bool GetBarRect(rtl::Integer Kind, win::RECT& R);
  bool GripAtParentCorner(const win::RECT& Corner);

  TacScrollBar* HBar = nullptr;
  TacScrollBar* VBar = nullptr;
  bool DraggingThumb = false;
  bool BarOnLeft = false;
  rtl::Integer NcLeft = 0, NcRight = 0, NcTop = 0, NcBottom = 0;
  bool ChangeGuard = false;

 protected:
  void Hook(bool RefreshFrame) override;
  void Destruct() override;

  // What the drop-down list adapter takes over from the bars' handling.
  void NCCalcSize(rtl::TMessage& Message);
  void NCHitTest(rtl::TMessage& Message);
  void NCLButtonDown(rtl::TMessage& Message);
  void LButtonUp(rtl::TMessage& Message);
  // Ends the press on a bar part (false when none was held): the scroll
  // messages that close it, the bar repainted. Release: the mouse is let go
  // of too; false: it is gone already (another window took it).
  bool EndBarAction(bool Release = true, bool Repaint = true);
  // The adapter lets go of the window (the skin goes, the window goes)
  // while one of its bars is hovered or pressed: the hover ends with its
  // timer; the press ends, and the mouse is let go of, since the window's
  // own procedure never saw that press and would hold it for good. So does
  // the window disabled. True when a hover or a press ended.
  bool EndBarActionUnpainted();
  // Whether the window keeps the mouse capture when a bar is released (and
  // is not handed that release): the open list of a combo box.
  virtual bool KeepsCapture() const { return false; }

 private:
  friend bool UnhookScrollAdapter(win::HWND, bool, bool, TacScrollWnd*&);
  void NCMouseMove(rtl::TMessage& Message);
  void MouseMove(rtl::TMessage& Message);
  void Timer(rtl::TMessage& Message);
  // The window procedure's handlers: the messages handled whether or not
  // the skin is on (true when done), those while it is off, the skin
  // commands while it is on, the bars' non-client messages (true when
  // done) and the other messages while it is on.
  bool BeforeSkinTest(rtl::TMessage& Message);
  void WhileUnskinned(rtl::TMessage& Message);
  void ScrollSkinCommand(rtl::TMessage& Message);
  bool BarNonClientMessage(rtl::TMessage& Message);
  void WhileSkinned(rtl::TMessage& Message);
  void UnhookOnDestroy() override;
  // Set while the window is being destroyed: a press that ends then ends
  // silently, since the window's handlers would run half destroyed.
  bool WindowGoing = false;
  bool PaintScrollBar(TacScrollBar* Bar, win::HDC DC, rtl::Integer ThumbOverride, rtl::Integer PressedPart,
                      const win::RECT& R);
  void RepaintBar(rtl::Integer Kind, rtl::Integer PressedPart);
  void TrackThumb(const win::POINT& Mouse);
  // The part of the active bar under the current message's position.
  rtl::Integer PartUnderMessage();
};

// The thumb's size and position along the bar rectangle R.
void CalcThumb(const TacScrollBar& Bar, const win::RECT& R, rtl::Integer& Size, rtl::Integer& Position);
// The part of the bar rectangle R under the point (spNone outside).
rtl::Integer HitTestBar(const TacScrollBar& Bar, const win::RECT& R, const win::POINT& P);
// Kind 0: arrow length; 1: bar width. With UseSkin the painters' arrow
// length, which a skin may widen.
rtl::Integer GetScrollMetric(const TacScrollBar& Bar, rtl::Integer Kind, bool UseSkin);
bool ScrollBarEnabled(const TacScrollBar& Bar, win::HWND Handle);
// Asks the window (commands 51 and 52 around it) and sends the scroll
// message.
void SendScrollMessage(win::HWND Handle, win::UINT Msg, rtl::Integer Code, rtl::Integer Position);
bool UnhookScrollAdapter(win::HWND Handle, bool Free, bool RefreshKind, TacScrollWnd*& Adapter);
TacScrollBar* GetScrollBarOfWindow(win::HWND Handle, rtl::Integer Kind);
// Kind 0, 1 or 3 for both bars.
bool SetMinThumbSize(win::HWND Handle, rtl::Integer Kind, rtl::Integer Size);

// The adapter of a window, nil when it has none.
TacMainWnd* GetAdapterOfWindow(win::HWND Handle);
// Frees the adapter and clears the variable; while the adapter's window
// procedure is still running (a message it passed on ended in its window
// being recreated and its item cleaned), the adapter is freed once that
// procedure returns. Its common data (not its own) it no longer reads.
void FreeAdapter(TacMainWnd*& Adapter);
template <class T>
void FreeAdapter(T*& Adapter) {
  TacMainWnd* adapter = Adapter;
  Adapter = nullptr;
  FreeAdapter(adapter);
}
// Counts one of the adapter's messages as running while it lives (those
// of its window, and of a child window it serves, as a list view's header).
class TacDispatchHold {
 public:
  explicit TacDispatchHold(TacMainWnd* Adapter) : FAdapter(Adapter) { ++FAdapter->Dispatching; }
  ~TacDispatchHold();
  TacDispatchHold(const TacDispatchHold&) = delete;
  TacDispatchHold& operator=(const TacDispatchHold&) = delete;

 private:
  TacMainWnd* FAdapter;
};
// A holder (an adapter, a speed button's handler) still inside a message
// takes the skin state its owner gave it along: Data is cleared, and the
// holder frees the state with itself once the message returns.
template <class T>
void TakeDataAlong(T* Holder, TsCommonData*& Data) {
  if (Holder && Holder->Dispatching > 0 && Data && Holder->CommonData == Data && !Holder->OwnsCommonData) {
    Holder->OwnsCommonData = true;
    Data = nullptr;
  }
}
// Frees the adapter and the skin state its owner gave it, clearing both
// variables: an adapter still inside a message of its window takes the
// state along, and both go once that message returns.
void FreeAdapterAndData(TacMainWnd*& Adapter, TsCommonData*& Data);
template <class T>
void FreeAdapterAndData(T*& Adapter, TsCommonData*& Data) {
  TacMainWnd* adapter = Adapter;
  Adapter = nullptr;
  FreeAdapterAndData(adapter, Data);
}
// Gives the window back; with Free the adapter is freed and the variable
// cleared. False when somebody subclassed the window after the adapter:
// its procedure stays and the adapter keeps its hook (Unhooked false).
bool UnhookAdapter(win::HWND Handle, bool Free, bool RefreshKind, TacMainWnd*& Adapter);
// Kind true: SWP_FRAMECHANGED; false: WM_NCPAINT.
void RefreshWindowFrame(win::HWND Handle, bool Kind);
// Runs Body with the window's drawing off (WM_SETREDRAW), then on again.
// Drawing goes off by taking the window's WS_VISIBLE for the while, so a
// window that does not show is left as it is: turning its drawing on
// would show it.
template <class F>
void WithoutRedraw(win::HWND Handle, F&& Body) {
  const bool shows = (win::GetWindowLongA(Handle, win::GWL_STYLE) & win::WS_VISIBLE) != 0;
  if (shows) win::SendMessageA(Handle, win::WM_SETREDRAW, 0, 0);
  Body();
  if (shows) win::SendMessageA(Handle, win::WM_SETREDRAW, 1, 0);
}
// Paints the data's cached image for the window when its background
// changed.
void PrepareWindowCache(TsCommonData* Data, win::HWND Handle, bool DialogLook);
bool SkinHasHotState(TsCommonData* Data);
void SetOrdPropIfPresent(rtl::TObject* Object, const std::string& Name, rtl::Integer Value);
rtl::Integer GetColorPropRGB(rtl::TObject* Object, const std::string& Name);
void SendLoadedToTopWindow(win::HWND Handle);
// Window entries left behind by adapters whose windows another subclasser
// still chains through; each passes messages on and frees itself when its
// window is destroyed.
size_t OrphanedWindowEntries();

// Entry points looked up when the adapters start (nil when missing).
using TGetScrollBarInfo = win::BOOL (*)(win::HWND, win::LONG, win::SCROLLBARINFO*);
using TFlatSBProc = win::BOOL (*)(win::HWND);
extern TGetScrollBarInfo GetScrollBarInfoProc;
extern TFlatSBProc InitializeFlatSBProc;
extern TFlatSBProc UninitializeFlatSBProc;
// The class names of windows that are never skinned, sorted.
extern rtl::TStringList* NeverSkinnedClasses;

void InitializesNeverSkinned();
void FinalizesNeverSkinned();
void InitializesAdapters();
void FinalizesAdapters();

}  // namespace skin
