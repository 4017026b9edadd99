// TControl, size constraints, the mouse, and the control helpers.
#include "platform/framework/Controls.h"

#include <algorithm>
#include <exception>
#include <cstring>

#include "platform/framework/ActnList.h"
#include "platform/framework/ControlsInternal.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

// Holds the base behaviour shared by windowed and windowless controls: geometry, parenting,
// appearance, mouse input and actions, with the type tables used for naming their properties.
// Property setters change a field and then send the control its own CM_ notification through
// Perform, which runs FWindowProc, WndProc and Dispatch down to a CM or WM handler. Those handlers
// call user events that may free the control, so methods hold a TObjectWatch and test it before
// touching members again. Geometry changes funnel into SetBounds, which applies the constraints,
// records the anchor base and asks the parent to align. A windowless control has no handle, so it
// repaints by invalidating its rectangle in the parent's window.
RTL_IMPLEMENT_CLASS(gui::TSizeConstraints)
RTL_IMPLEMENT_CLASS(gui::TControl)

namespace gui {

using namespace win;

// Null at start, so code that runs before the object is made must not go through it.
TMouse* Mouse = nullptr;

// ------------------------------------------------------------ type names

const rtl::TTypeInfo* TypeInfoOf(TAlign) {
  // MakeEnumType gets nothing but the names, so position is the link to the enumerators: a change
  // in the order of TAlign has to be repeated here. The same holds for the other name tables
  // below.
  static constexpr const char* kNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TAlign", kNames);
  // The table has static storage, so callers may keep the pointer for the whole run and must not
  // free it. The unnamed parameter just selects the overload.
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TAnchorKind) {
  static constexpr const char* kNames[] = {"akLeft", "akTop", "akRight", "akBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TAnchorKind", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TAnchors) {
  // A set is described through its element type, so the member names come from the TAnchorKind
  // table above and are not repeated here.
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TAnchorKind>("TAnchors");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TMouseButton) {
  static constexpr const char* kNames[] = {"mbLeft", "mbRight", "mbMiddle"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TMouseButton", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TShiftStateItem) {
  static constexpr const char* kNames[] = {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TShiftStateItem", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TShiftState) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TShiftStateItem>("TShiftState");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TDragMode) {
  static constexpr const char* kNames[] = {"dmManual", "dmAutomatic"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TDragMode", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TDragKind) {
  static constexpr const char* kNames[] = {"dkDrag", "dkDock"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TDragKind", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TImeMode) {
  static constexpr const char* kNames[] = {"imDisable", "imClose", "imOpen",  "imDontCare", "imSAlpha",   "imAlpha",
                                           "imHira",    "imSKata", "imKata", "imChinese",  "imSHanguel", "imHanguel"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TImeMode", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TBiDiMode) {
  static constexpr const char* kNames[] = {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                                           "bdRightToLeftReadingOnly"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBiDiMode", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TBevelCut) {
  static constexpr const char* kNames[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBevelCut", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TBevelEdge) {
  static constexpr const char* kNames[] = {"beLeft", "beTop", "beRight", "beBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBevelEdge", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TBevelEdges) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TBevelEdge>("TBevelEdges");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TBevelKind) {
  static constexpr const char* kNames[] = {"bkNone", "bkTile", "bkSoft", "bkFlat"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBevelKind", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TFormBorderStyle) {
  static constexpr const char* kNames[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                                           "bsSizeToolWin"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TFormBorderStyle", kNames);
  return &kInfo;
}
// A function with its own name instead of a TypeInfoOf overload. Its two names are the first two
// of TFormBorderStyle.
const rtl::TTypeInfo* TBorderStyleType() {
  static constexpr const char* kNames[] = {"bsNone", "bsSingle"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBorderStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TCursorType() {
  // A cursor is described as a signed 16-bit integer, and the range given is the full range of
  // that type. Names for particular values come from kCursors, not from this type info.
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeIntegerType("TCursor", rtl::otSWord, -32768, 32767);
  return &kInfo;
}

namespace {
struct TCursorName {
  Integer Value;
  const char* Name;
};
// Read in both directions by the two functions below, so a cursor added here gains its name and
// its value together. The scan stops at the first match; a second entry with the same value would
// never be chosen when writing a name.
const TCursorName kCursors[] = {
    {crDefault, "crDefault"},   {crArrow, "crArrow"},         {crCross, "crCross"},     {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},       {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},       {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},             {crAppStart, "crAppStart"},   {crHelp, "crHelp"},       {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},   {crNone, "crNone"},
};
}  // namespace

// Returns false for a value without a name and leaves Ident as it was, so the caller has to fall
// back to the number.
bool CursorToIdent(Integer Cursor, std::string& Ident) {
  for (const auto& c : kCursors)
    if (c.Value == Cursor) {
      Ident = c.Name;
      return true;
    }
  return false;
}

// The comparison ignores case, so "CRARROW" finds crArrow. On false Cursor is untouched.
bool IdentToCursor(std::string_view Ident, Integer& Cursor) {
  for (const auto& c : kCursors)
    if (rtl::SameText(c.Name, Ident)) {
      Cursor = c.Value;
      return true;
    }
  // The old name of crSizeAll.
  if (rtl::SameText(Ident, "crSize")) {
    Cursor = crSize;
    return true;
  }
  return false;
}

// ------------------------------------------------------------ free functions

TShiftState KeysToShiftState(Word Keys) {
  // The mouse message's key flags have no bit for Alt, so that key alone is read from the keyboard
  // state, where a negative value means down.
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// Shift and Ctrl count when either the keyboard state or the matching bit of KeyData says so; Alt
// is taken from KeyData alone. Mouse buttons are not reported here.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0 || (KeyData & kKeyDataShift)) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0 || (KeyData & kKeyDataCtrl)) s.Include(ssCtrl);
  if (KeyData & kKeyDataAlt) s.Include(ssAlt);
  return s;
}

// For callers with no message at hand: the modifiers and buttons all come from GetKeyState, which
// reflects the input messages this thread has already taken from its queue, not the hardware at
// this instant.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// Climbs to the nearest windowed control, which may be the argument itself, and asks whether its
// handle exists. Null, or a chain with no windowed control, gives false. Visibility is not
// considered.
bool ShowsInWindow(TControl* Control) {
  while (Control && !dynamic_cast<TWinControl*>(Control)) Control = Control->Parent();
  return Control && static_cast<TWinControl*>(Control)->HandleAllocated();
}

// Goes to the very top of the parent chain and tests only that control. A form placed inside
// another parent therefore yields the outermost form, and a chain that ends in something else
// yields null.
TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  if (Control->Is<TCustomForm>()) return static_cast<TCustomForm*>(Control);
  return nullptr;
}

// The throwing form of GetParentForm, for callers that cannot go on without a form; the result is
// never null. A null Control is reported with an empty name.
TCustomForm* ValidParentForm(TControl* Control) {
  TCustomForm* f = GetParentForm(Control);
  if (!f) throw rtl::EInvalidOperation("Control '" + (Control ? Control->Name() : std::string()) +
                                       "' has no parent window");
  return f;
}

// Finds the letter after the first single ampersand. In "Save && &Exit" the pair at 5 and 6 is
// skipped as a literal ampersand, and the one at 8 gives 'E'. An ampersand at the very end marks
// nothing, and 0 means no hotkey.
char GetHotkey(const std::string& Text) {
  for (size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != '&') continue;
    if (Text[i + 1] == '&') {
      ++i;
      continue;
    }
    return Text[i + 1];
  }
  return 0;
}

bool IsAccel(Word VK, const std::string& Str) {
  const char c = GetHotkey(Str);
  if (!c) return false;
  // Folds only a to z, independent of the locale: 's' (115) and 'S' (83) both compare as 83. Other
  // characters must match exactly.
  auto upper = [](unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? char(ch - 32) : char(ch); };
  return upper(static_cast<unsigned char>(c)) == upper(static_cast<unsigned char>(VK & 0xFF));
}

// ------------------------------------------------------------- TSizeConstraints

void TSizeConstraints::Assign(rtl::TPersistent* Source) {
  // The fields are copied directly instead of through the setters, so the owner hears of one
  // change rather than up to four and is never resized to a mixture of old and new limits.
  if (Source && Source->Is<TSizeConstraints>()) {
    auto* s = static_cast<TSizeConstraints*>(Source);
    FMaxHeight = s->FMaxHeight;
    FMaxWidth = s->FMaxWidth;
    FMinHeight = s->FMinHeight;
    FMinWidth = s->FMinWidth;
    Change();
    return;
  }
  // Any other source, null included, is left to the base class.
  inherited::Assign(Source);
}

rtl::TPersistent* TSizeConstraints::GetOwner() { return FControl; }

void TSizeConstraints::Change() {
  if (FOnChange) FOnChange(this);
}

void TSizeConstraints::SetMaxHeight(Integer Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  // Zero means no limit. A real maximum below the minimum pulls the minimum down with it: with a
  // minimum of 150, setting the maximum to 100 leaves both at 100. Change still runs once, after
  // both fields agree.
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}
void TSizeConstraints::SetMaxWidth(Integer Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}
void TSizeConstraints::SetMinHeight(Integer Value) {
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  // The mirror of the rule above: the value set last wins. With a maximum of 100, a minimum of 150
  // raises the maximum to 150, while a maximum of 0 stays unlimited.
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}
void TSizeConstraints::SetMinWidth(Integer Value) {
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}

// ------------------------------------------------------------------ TMouse

TPoint TMouse::CursorPos() const {
  POINT p;
  GetCursorPos(&p);
  return p;
}
void TMouse::SetCursorPos(const TPoint& Value) { win::SetCursorPos(Value.x, Value.y); }
HWND TMouse::Capture() const { return GetCapture(); }
void TMouse::SetCapture(HWND Value) {
  // Windows has a separate call for giving the capture up, so a null handle is turned into
  // ReleaseCapture.
  if (Value) win::SetCapture(Value);
  else ReleaseCapture();
}
Integer TMouse::WheelScrollLines() const {
  // The value to fall back on, since a failed query leaves the variable alone. The Windows setting
  // for scrolling a page at a time is the largest UINT, which comes back from here as -1.
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return Integer(lines);
}

// ------------------------------------------------------------------ TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FWindowProc(this, &TControl::WndProc) {}

// The font and the constraints belong to the control and report back to it, so editing either
// object in place has the same effect as assigning a property: FontChanged or DoConstraintsChange
// runs.
void TControl::Construct() {
  inherited::Construct();
  FFont = rtl::Create<TFont>();
  FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
  FConstraints = rtl::Create<TSizeConstraints>(this);
  FConstraints->SetOnChange(TNotifyEvent(this, &TControl::DoConstraintsChange));
}

void TControl::Destruct() {
  // Marked first, as a windowed control is: a handler its leaving the
  // parent runs may not give it another.
  Destroying();
  if (Application) Application->ControlDestroyed(this);
  detail::ControlGone(this);
  // Leaving the parent runs handlers, which may raise: the control's end
  // runs all the same, the error going on after it.
  rtl::TEndSteps step;
  // Allowed although the control is already marked as being destroyed, because SetParent refuses
  // only a non-null parent then. It comes before the font, constraints and link are freed, since
  // the handlers it runs may still read them.
  step([this] { SetParent(nullptr); });
  rtl::FreeAndNil(FActionLink);
  rtl::FreeAndNil(FConstraints);
  rtl::FreeAndNil(FFont);
  step([this] { inherited::Destruct(); });
  // Raises the error kept from an earlier step, if there was one, now that the cleanup is done.
  step.Finish();
}

// Delivers a message synchronously, without the window queue, so it also works for controls with
// no window. It goes through FWindowProc, which starts as WndProc. The message is a local, so its
// result can be read even when a handler has freed the control.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  FWindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    // A control without csDoubleClicks sees the second press as an ordinary one. The down and
    // double-click codes lie 2 apart for each button, so one subtraction serves all three: 0x203
    // becomes 0x201, 0x206 becomes 0x204 and 0x209 becomes 0x207.
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
      }
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        if (Application) Application->HintMouseMessage(this, Message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // With automatic dragging the press starts the drag and goes no further: it is not
        // dispatched, so neither OnMouseDown nor a click comes from it.
        if (FDragMode == dmAutomatic) {
          BeginAutoDrag();
          return;
        }
        FControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
    }
  }
  Dispatch(Message);
}

// Routes each message to its handler, wrapping it first where the handler wants decoded fields.
// The WM handlers call inherited::Dispatch, not this one, to reach the default handling; calling
// this one would lead them back into themselves.
void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: { TWMMouse m(Message); WMLButtonDown(m); return; }
    case WM_LBUTTONDBLCLK: { TWMMouse m(Message); WMLButtonDblClk(m); return; }
    case WM_LBUTTONUP: { TWMMouse m(Message); WMLButtonUp(m); return; }
    case WM_RBUTTONDOWN: { TWMMouse m(Message); WMRButtonDown(m); return; }
    case WM_RBUTTONDBLCLK: { TWMMouse m(Message); WMRButtonDblClk(m); return; }
    case WM_RBUTTONUP: { TWMMouse m(Message); WMRButtonUp(m); return; }
    case WM_MBUTTONDOWN: { TWMMouse m(Message); WMMButtonDown(m); return; }
    case WM_MBUTTONDBLCLK: { TWMMouse m(Message); WMMButtonDblClk(m); return; }
    case WM_MBUTTONUP: { TWMMouse m(Message); WMMButtonUp(m); return; }
    case WM_MOUSEMOVE: { TWMMouse m(Message); WMMouseMove(m); return; }
    case WM_MOUSEWHEEL: { TWMMouseWheel m(Message); WMMouseWheel(m); return; }
    case WM_CONTEXTMENU: { TWMContextMenu m(Message); WMContextMenu(m); return; }
    case WM_CANCELMODE: WMCancelMode(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_COLORCHANGED: CMColorChanged(Message); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); return;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(Message); return;
    case CM_HITTEST: { TCMHitTest m(Message); CMHitTest(m); return; }
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_MOUSEWHEEL: { TCMMouseWheel m(Message); CMMouseWheel(m); return; }
    case CM_HINTSHOW: CMHintShow(Message); return;
  }
  // Messages without a case here go on to the base class, the text messages answered by
  // DefaultHandler among them.
  inherited::Dispatch(Message);
}

// Gives a control without a window the text storage a window would have, kept in FText. Messages
// other than the three text ones are left as they came.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(Message.LParam);
      const size_t room = Message.WParam;
      if (!buf || room == 0) {
        Message.Result = 0;
        return;
      }
      // WParam counts the terminator as well, so one place is kept for it: "Hello" with room for 3
      // copies "He", adds the zero and reports 2.
      const size_t n = std::min(room - 1, FText.size());
      std::memcpy(buf, FText.data(), n);
      buf[n] = '\0';
      Message.Result = LRESULT(n);
      return;
    }
    case WM_GETTEXTLENGTH: Message.Result = LRESULT(FText.size()); return;
    case WM_SETTEXT: {
      const char* p = reinterpret_cast<const char*>(Message.LParam);
      // A null pointer clears the text.
      FText = p ? p : "";
      Message.Result = 1;
      return;
    }
  }
}

// --- text

Integer TControl::GetTextLen() { return Integer(Perform(WM_GETTEXTLENGTH, 0, 0)); }

// Asks by message instead of reading FText, so a class that keeps its text elsewhere can answer
// for itself.
std::string TControl::GetText() {
  const Integer len = GetTextLen();
  if (len <= 0) return {};
  // One byte more than the length, for the terminator that WM_GETTEXT writes. The resize below
  // cuts it off again.
  std::string s(size_t(len) + 1, '\0');
  const LRESULT got = Perform(WM_GETTEXT, WPARAM(len + 1), LPARAM(s.data()));
  // The count reported is held between 0 and len, so an odd answer cannot make the string longer
  // than what was asked for.
  s.resize(size_t(std::max<LRESULT>(0, std::min<LRESULT>(got, len))));
  return s;
}

void TControl::SetTextValue(const std::string& Value) { Perform(WM_SETTEXT, 0, LPARAM(Value.c_str())); }

void TControl::SetText(const std::string& Value) {
  // Setting the same text sends nothing, so handlers that write the text back do not loop.
  if (GetText() == Value) return;
  // A window's text change runs its OnChange, which may free the control.
  const rtl::TObjectWatch alive(this);
  SetTextValue(Value);
  if (alive.Alive()) Perform(CM_TEXTCHANGED, 0, 0);
}

// --- bounds

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  bool result = true;
  if (FOnCanResize) FOnCanResize(this, NewWidth, NewHeight, result);
  return result;
}

bool TControl::CanAutoSize(Integer&, Integer&) { return true; }

void TControl::ConstrainedResize(Integer&, Integer&, Integer&, Integer&) {}

bool TControl::CheckNewSize(Integer& NewWidth, Integer& NewHeight) {
  // The handler works on copies, so after a refusal the caller's sizes are as they were. They are
  // written back only at the end.
  Integer w = NewWidth, h = NewHeight;
  const rtl::TObjectWatch alive(this);
  if (!CanResize(w, h) || !alive.Alive()) return false;
  Integer minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
  Integer maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
  // Lets a descendant tighten or widen the limits for this one check without altering the stored
  // constraints.
  ConstrainedResize(minW, minH, maxW, maxH);
  // The minimum is applied after the maximum and so wins a conflict. If ConstrainedResize left a
  // maximum of 100 and a minimum of 150, a width of 120 goes to 100 and then to 150.
  if (maxW > 0 && w > maxW) w = maxW;
  if (minW > 0 && w < minW) w = minW;
  if (maxH > 0 && h > maxH) h = maxH;
  if (minH > 0 && h < minH) h = minH;
  // Controls without a window keep to what a window could take.
  NewWidth = win::ClampWindowSize(w);
  NewHeight = win::ClampWindowSize(h);
  return true;
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // A refused size drops the whole call, the new position included. Otherwise the sizes may come
  // back changed, which is why the test for no change follows the limits.
  if (!CheckNewSize(AWidth, AHeight)) return;
  ALeft = win::ClampWindowPosition(ALeft);
  ATop = win::ClampWindowPosition(ATop);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // Marks the old rectangle while the fields still describe it; the Invalidate further down marks
  // the new one. Without this call a moved windowless control would leave its image behind.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateAnchorRules();
  Invalidate();
  // Aligning resizes the siblings, whose OnResize may free this control.
  const rtl::TObjectWatch alive(this);
  RequestAlign();
  // OnResize waits until the parent has aligned, so it sees the final size, and it stays silent
  // while the control is being loaded.
  if (alive.Alive() && !FComponentState.Contains(rtl::csLoading)) Resize();
}

// Runs the present bounds through the limits again. A control 200 wide whose maximum has just
// become 150 shrinks to 150; one already within its limits normally stops at the no-change test in
// SetBounds.
void TControl::DoConstraintsChange(TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); }

TRect TControl::GetClientRect() { return {0, 0, FWidth, FHeight}; }

// A client size or a point is the caller's and may be any Integer: what it
// adds to a size or position is held at the limits of Integer (OffsetEdge),
// and SetBounds takes a size from there within what a window holds.
void TControl::SetClientWidth(Integer Value) {
  const TRect c = GetClientRect();
  // The difference between the whole width and the client width is the frame, and it is added to
  // the request: a control 200 wide with a client width of 184 becomes 316 wide when 300 is asked
  // for.
  SetBounds(FLeft, FTop, OffsetEdge(FWidth - c.right, Value), FHeight);
}

void TControl::SetClientHeight(Integer Value) {
  const TRect c = GetClientRect();
  SetBounds(FLeft, FTop, FWidth, OffsetEdge(FHeight - c.bottom, Value));
}

// Adds up positions along the parent chain, so a control without a parent has no place on the
// screen and the call throws. ClientToScreen and ScreenToClient inherit that condition.
TPoint TControl::GetClientOrigin() {
  if (!FParent) throw rtl::EInvalidOperation("Control '" + Name() + "' has no parent window");
  TPoint p = FParent->ClientOrigin();
  p.x += FLeft;
  p.y += FTop;
  return p;
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  const TPoint o = GetClientOrigin();
  return {OffsetEdge(P.x, o.x), OffsetEdge(P.y, o.y)};
}

TPoint TControl::ScreenToClient(const TPoint& P) {
  const TPoint o = GetClientOrigin();
  return {OffsetEdge(P.x, -o.x), OffsetEdge(P.y, -o.y)};
}

namespace {
// The anchors an alignment implies: the edge it sits on and the two it stretches between. alNone
// and alCustom get the plain left and top pair.
TAnchors AnchorAlign(TAlign a) {
  switch (a) {
    case alTop: return {akLeft, akTop, akRight};
    case alBottom: return {akLeft, akRight, akBottom};
    case alLeft: return {akLeft, akTop, akBottom};
    case alRight: return {akRight, akTop, akBottom};
    case alClient: return {akLeft, akTop, akRight, akBottom};
    default: return {akLeft, akTop};
  }
}
}  // namespace

// SetAlign assigns exactly the set compared here, so true means the anchors were set to something
// else afterwards.
bool detail::IsAnchorsStored(TControl* c) { return c->Anchors() != AnchorAlign(c->Align()); }

void TControl::SetAlign(TAlign Value) {
  if (FAlign != Value) {
    const TAlign old = FAlign;
    FAlign = Value;
    SetAnchors(AnchorAlign(Value));
    if (!FComponentState.Contains(rtl::csLoading)) {
      const auto vertical = [](TAlign a) { return a == alTop || a == alBottom; };
      const auto horizontal = [](TAlign a) { return a == alLeft || a == alRight; };
      const rtl::TObjectWatch alive(this);  // OnResize may free the control
      // Moving between a horizontal and a vertical edge swaps the sides, so a bar keeps its
      // thickness: 300 by 40 at the top becomes 40 by 300 at the left. While loading, the size
      // read from the stream stands and no swap is made.
      if ((vertical(old) && horizontal(Value)) || (horizontal(old) && vertical(Value)))
        SetBounds(FLeft, FTop, FHeight, FWidth);
      if (!alive.Alive()) return;
    }
  }
  // Runs even when the alignment has not changed, so setting the same value again asks the parent
  // for a fresh layout.
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  if (!FComponentState.Contains(rtl::csLoading)) UpdateAnchorRules();
}

// Records the base against which a later change of the parent's size is measured. It has to run
// after each change of bounds, anchors or parent, or that base is stale. While FAnchorMove is set
// the recorded base is kept, whatever SetBounds does.
void TControl::UpdateAnchorRules() {
  if (FAnchorMove || FComponentState.Contains(rtl::csLoading)) return;
  // With the default anchors there is nothing to follow, so only the parent width is zeroed and
  // the rules keep their old values.
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FOriginalParentSize.x = 0;
    return;
  }
  // What is kept depends on the anchors. For a control at left 300 and 80 wide, left and right
  // together keep the width 80, right alone keeps the position 300, and neither keeps the centre,
  // 340. The vertical rule works the same way.
  if (FAnchors.Contains(akRight)) FAnchorRules.x = FAnchors.Contains(akLeft) ? FWidth : FLeft;
  else FAnchorRules.x = FLeft + FWidth / 2;
  if (FAnchors.Contains(akBottom)) FAnchorRules.y = FAnchors.Contains(akTop) ? FHeight : FTop;
  else FAnchorRules.y = FTop + FHeight / 2;
  if (FParent) {
    if (FParent->HandleAllocated()) {
      const TRect r = FParent->ClientRect();
      FOriginalParentSize = {r.right, r.bottom};
    } else {
      // Before the parent has a window there is no client area to ask for, so its full size stands
      // in.
      FOriginalParentSize = {FParent->Width(), FParent->Height()};
    }
  }
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

// Scales by M over D: with 120 and 96 a width of 80 becomes 100. Equal values return at once, so
// no rounding and no events occur.
void TControl::ChangeScale(Integer M, Integer D) {
  if (M == D) return;
  const rtl::TObjectWatch alive(this);  // OnResize may free the control
  SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
  // Writing the size fires FontChanged, which clears FParentFont. Scaling a font taken from the
  // parent would therefore cut the control off from it, so only a font of its own is scaled.
  if (alive.Alive() && !FParentFont) FFont->SetSize(MulDiv(FFont->Size(), M, D));
}

// The end of the list is the top. Windowed and windowless controls are in separate lists of the
// parent, so a control moves only among its own kind. A windowed one also has its real window
// moved; a windowless one needs a repaint.
void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    auto& list = FParent->FWinControls;
    list.erase(std::find(list.begin(), list.end(), self));
    if (TopMost) list.push_back(self);
    else list.insert(list.begin(), self);
    if (self->HandleAllocated())
      SetWindowPos(self->Handle(), TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  auto& list = FParent->FControls;
  list.erase(std::find(list.begin(), list.end(), this));
  if (TopMost) list.push_back(this);
  else list.insert(list.begin(), this);
  Invalidate();
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

// --- parent

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // A control whose end is under way takes no new parent: the parent would
  // list it after it is freed.
  if (AParent && FComponentState.Contains(rtl::csDestroying)) return;
  // Checked before anything is undone: if it throws, the control is still in its old parent.
  CheckParent(AParent);
  // The old parent's and the new parent's notifications reach handlers
  // that may free this control or the new parent, or move this control
  // elsewhere (that move stands).
  const rtl::TObjectWatch alive(this), parent(AParent);
  if (FParent) FParent->RemoveControl(this);
  // RemoveControl has run by now, so a parent found here was set by a handler during the removal.
  if (!alive.Alive() || (AParent && !parent.Alive()) || FParent) return;
  if (AParent) {
    AParent->InsertControl(this);
    if (alive.Alive()) UpdateAnchorRules();
  }
}

void TControl::CheckParent(TWinControl* AParent) const {
  // The loop below would catch this case too; testing it first just gives the clearer message. A
  // null parent passes both tests.
  if (AParent == this) throw rtl::EInvalidOperation("A control cannot have itself as its parent");
  // A control inside this one as parent would close the chain of parents
  // into a ring that every walk up it (the form, the focus) never leaves.
  for (const TControl* p = AParent; p; p = p->Parent())
    if (p == this) throw rtl::EInvalidOperation("A control cannot have a control inside it as its parent");
}

TComponent* TControl::GetParentComponent() { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  // A component that is not a windowed control is ignored without an error; null takes the control
  // out of its parent.
  if (!Value || Value->Is<TWinControl>()) SetParent(static_cast<TWinControl*>(Value));
}

bool TControl::ParentShowing() const { return FParent && FParent->Showing(); }

void TControl::ReadState(rtl::TReader* Reader) {
  FControlState.Include(csReadingState);
  // The parent is set before the properties are read, so they are applied to a control already in
  // place.
  if (Reader->Parent() && Reader->Parent()->Is<TWinControl>()) SetParent(static_cast<TWinControl*>(Reader->Parent()));
  inherited::ReadState(Reader);
  FControlState.Exclude(csReadingState);
  if (FParent) {
    // The setters for following the parent send nothing while csReading is set. The parent's
    // values are therefore fetched here, once, for each property that still follows it.
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
  }
}

void TControl::Loaded() {
  inherited::Loaded();
  // Passing true makes the action fill in only what the stream left at its default, so loaded
  // values are kept.
  if (Action()) ActionChange(Action(), true);
  // SetBounds and SetAnchors skip the anchor base while loading, so it is taken here from the
  // final geometry.
  UpdateAnchorRules();
}

void TControl::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove) {
    // Clears the reference before the menu is gone; SetPopupMenu registered for this notice.
    if (AComponent == reinterpret_cast<TComponent*>(FPopupMenu)) FPopupMenu = nullptr;
    if (FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
  }
}

// --- state

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // Runs while FVisible still has its old value, so an override can see the state being left.
  VisibleChanging();
  FVisible = Value;
  const rtl::TObjectWatch alive(this);
  // A hint shown for it or for a control inside it goes with it.
  if (!Value && Application) Application->ControlHidden(this);
  Perform(CM_VISIBLECHANGED, WPARAM(Value), 0);
  // Last, so the siblings close the gap or make room according to the new visibility.
  if (alive.Alive()) RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // A colour set directly stops the control following its parent. CMParentColorChanged uses this
  // setter too and puts the flag back afterwards. Bidi mode and hint display follow the same
  // pattern.
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Turning the flag on fetches the parent's colour at once. Turning it off sends the message too,
  // but its handler returns early and the present colour stays. While reading, ReadState does this
  // at the end.
  if (FParent && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Runs for any change to the font object, whether it was replaced or edited in place, and detaches
// the control from its parent's font.
void TControl::FontChanged(TObject*) {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (FParent && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && !FComponentState.Contains(rtl::csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  FPopupMenu = Value;
  // Asks to be told when the menu is freed, so that Notification can drop the pointer.
  if (Value) reinterpret_cast<TComponent*>(Value)->FreeNotification(this);
}

TPopupMenu* TControl::GetPopupMenu() { return FPopupMenu; }

// --- notifications' default handling

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) {
  // The first argument is true even for a control just hidden, or its old image would remain. A
  // hidden control is not treated as opaque, so the background beneath it is erased.
  InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// The setters below send the control its own change notification, whose
// handlers may free it.
void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  const rtl::TObjectWatch alive(this);
  // With wParam set lParam is the font to take: none is nothing to take.
  if (Message.WParam) {
    if (Message.LParam) SetFont(reinterpret_cast<TFont*>(Message.LParam));
  } else if (FParent) {
    SetFont(FParent->Font());
  }
  // SetFont has just cleared the flag by way of FontChanged. Without this line the control would
  // follow its parent once and then stop.
  if (alive.Alive()) FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  const rtl::TObjectWatch alive(this);
  // WParam set means the colour comes with the message in LParam; otherwise it is read from the
  // parent.
  if (Message.WParam) SetColor(TColor(Message.LParam));
  else if (FParent) SetColor(FParent->Color());
  if (alive.Alive()) FParentColor = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  const rtl::TObjectWatch alive(this);
  SetShowHint(FParent->ShowHint());
  if (alive.Alive()) FParentShowHint = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!FParentBiDiMode || !FParent) return;
  const rtl::TObjectWatch alive(this);
  SetBiDiMode(FParent->BiDiMode());
  if (alive.Alive()) FParentBiDiMode = true;
}

// The whole rectangle counts as hit. A descendant with holes or transparent parts can answer
// differently.
void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

// lParam names the control entered or left; 0 is the receiver itself.
void TControl::CMMouseEnter(TMessage& Message) {
  if ((Message.LParam == 0 || Message.LParam == LPARAM(this)) && FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
  if ((Message.LParam == 0 || Message.LParam == LPARAM(this)) && FOnMouseLeave) FOnMouseLeave(this);
}

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
  Message.Result = 0;
  TShiftState shift = KeysToShiftState(Message.Keys());
  const rtl::TObjectWatch alive(this);
  if (DoMouseWheel(shift, Message.WheelDelta(), {Message.XPos(), Message.YPos()})) Message.Result = 1;
  else if (!alive.Alive()) Message.Result = 1;  // its handler freed it: the wheel went there
  else if (FParent) Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.Raw.WParam, Message.Raw.LParam);
}

void TControl::CMHintShow(TMessage& Message) { Message.Result = 0; }

// --- painting

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // A windowless control draws on its parent's window, so without that window there is nothing to
  // mark.
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  const TRect r = BoundsRect();
  // The last argument asks for the background to be erased. That is skipped when the control or
  // its parent covers the area itself, which avoids flicker.
  InvalidateRect(FParent->Handle(), &r, !(IsOpaque || FParent->FControlStyle.Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  // An opaque control can be drawn straight away, as nothing behind it shows through. Any other
  // needs its parent's background first, so it goes through the ordinary invalidate and update.
  if (FControlStyle.Contains(csOpaque)) {
    // The painting runs handlers that may free this control or its parent.
    const HWND parent = FParent->Handle();
    HDC dc = GetDC(parent);
    rtl::TFinally release([&] { ReleaseDC(parent, dc); });
    const TRect r = BoundsRect();
    // Confines the drawing to this control's rectangle.
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    FParent->PaintControls(dc, this);
  } else {
    Invalidate();
    Update();
  }
}

// --- mouse

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  // Asking for the state already held does nothing. In particular, passing false while another
  // control has the capture does not take it away from that one.
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* Sender) {
  if (TCustomForm* f = GetParentForm(this)) f->SendCancelMode(Sender);
}

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  // The modifiers come from the message itself, as they were at the press. Shift adds what the
  // message cannot say, which is ssDouble for a double click.
  MouseDown(Button, KeysToShiftState(Word(Message.Keys())) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

// Each step below may run a handler that frees the control (the window's
// own handling of a press takes the focus, and OnEnter runs): what follows
// one runs only while the control is there.

void TControl::WMLButtonDown(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  SendCancelMode(this);
  if (!alive.Alive()) return;
  inherited::Dispatch(Message.Raw);
  if (!alive.Alive()) return;
  // With the capture the release arrives here even if the mouse has left the control, so
  // WMLButtonUp can end the press properly.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Remembers that the press began here; WMLButtonUp turns it into a Click. It is set before
  // OnMouseDown runs.
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  SendCancelMode(this);
  if (!alive.Alive()) return;
  inherited::Dispatch(Message.Raw);
  if (!alive.Alive()) return;
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked is not set here, so the release after a double click brings no second Click.
  // OnDblClick runs before OnMouseDown.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  if (alive.Alive()) DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (!alive.Alive()) return;
  // Given up before Click, so a handler that opens a window or menu does not run with the mouse
  // still captured.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    // Cleared before Click runs, so a message handled inside the handler cannot count the same
    // press twice.
    FControlState.Exclude(csClicked);
    const TRect r = GetClientRect();
    // A release outside cancels the click. Right and bottom are exclusive: with a width of 80, X
    // at 79 clicks and X at 80 does not.
    if (Message.XPos() >= r.left && Message.XPos() < r.right && Message.YPos() >= r.top && Message.YPos() < r.bottom)
      Click();
    if (!alive.Alive()) return;
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  SendCancelMode(this);
  if (alive.Alive()) inherited::Dispatch(Message.Raw);
  if (alive.Alive()) DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonDblClk(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (alive.Alive()) DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (alive.Alive()) DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  SendCancelMode(this);
  if (alive.Alive()) inherited::Dispatch(Message.Raw);
  if (alive.Alive()) DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (alive.Alive()) DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (alive.Alive()) DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);
  if (alive.Alive() && !FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
  const rtl::TObjectWatch alive(this);
  // The wheel is first offered to this control and its parents as CM_MOUSEWHEEL. Only when all of
  // them decline does the default handling get the original message.
  Message.Result = Perform(CM_MOUSEWHEEL, Message.Raw.WParam, Message.Raw.LParam);
  if (!Message.Result && alive.Alive()) inherited::Dispatch(Message.Raw);
}

void TControl::WMCancelMode(TMessage& Message) {
  // Only the control holding the capture gives it up; another's is left alone.
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  inherited::Dispatch(Message);
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
  // A result already set means the request has been dealt with.
  if (Message.Result != 0) return;
  const TPoint screen{Message.XPos(), Message.YPos()};
  // Windows sends -1, -1 when the menu was asked for from the keyboard. The handler gets that pair
  // unconverted, and the menu then opens at the control's top left corner.
  const bool fromKeys = screen.x == -1 && screen.y == -1;
  bool handled = false;
  const rtl::TObjectWatch alive(this);
  const bool shown = ShowsInWindow(this);
  DoContextPopup(fromKeys ? TPoint{-1, -1} : ScreenToClient(screen), handled);
  // Its handler may have freed it, or destroyed its window with its parent's:
  // then there is nothing on the screen to show a menu at (a window made
  // again under a parent window gone fails).
  Message.Result = handled || !alive.Alive() || (shown && !ShowsInWindow(this));
  if (Message.Result) return;
  if (TPopupMenu* menu = GetPopupMenu()) {
    if (MenuHooks().Popup && MenuHooks().Popup(this, menu, fromKeys ? ClientToScreen({0, 0}) : screen)) {
      Message.Result = 1;
      return;
    }
    // The menu's handlers may have freed the control. If the hook is absent or returns false and
    // the control is still there, the message goes on to the default handling.
    if (!alive.Alive()) return;
  }
  inherited::Dispatch(Message.Raw);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (FOnContextPopup) FOnContextPopup(this, MousePos, Handled);
}

void TControl::Click() {
  // A handler of the control's own comes before the action. ActionChange copies the action's
  // OnExecute into FOnClick, and in that case the two are equal and the link executes instead, so
  // the action's own logic is not bypassed. At design time the link is not executed.
  if (FOnClick && FActionLink && FActionLink->Action() && !(FOnClick == FActionLink->Action()->OnExecute())) {
    FOnClick(this);
  } else if (FActionLink && !FComponentState.Contains(rtl::csDesigning)) {
    FActionLink->Execute(this);
  } else if (FOnClick) {
    FOnClick(this);
  }
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool result = false;
  const rtl::TObjectWatch alive(this);
  if (FOnMouseWheel) FOnMouseWheel(this, Shift, WheelDelta, MousePos, result);
  // The general event comes first, and handling it there suppresses the up and down events. A
  // freed control returns the result as it stands, and CMMouseWheel finds out through its own
  // watch.
  if (result || !alive.Alive()) return result;
  // The sign gives the direction: -120 goes to the down event, 120 to the up event, and 0 to
  // neither.
  if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
  if (WheelDelta > 0) return DoMouseWheelUp(Shift, MousePos);
  return false;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool result = false;
  if (FOnMouseWheelDown) FOnMouseWheelDown(this, Shift, MousePos, result);
  return result;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool result = false;
  if (FOnMouseWheelUp) FOnMouseWheelUp(this, Shift, MousePos, result);
  return result;
}

void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

// --- actions

TBasicAction* TControl::Action() { return FActionLink ? FActionLink->Action() : nullptr; }

const rtl::TClassInfo* TControl::GetActionLinkClass() { return &TControlActionLink::StaticClass(); }

const rtl::TClassInfo* TWinControl::GetActionLinkClass() { return &TWinControlActionLink::StaticClass(); }

void TControl::DoActionChange(TObject* Sender) {
  // Notices from an action the link no longer holds are ignored. Passing false lets the action
  // overwrite every linked property.
  if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    // The link goes, but what the action gave, such as caption and handler, stays on the control.
    rtl::FreeAndNil(FActionLink);
    return;
  }
  if (!FActionLink) {
    // The class comes from a virtual method, so a descendant can bring a link that carries more
    // properties. One link is made per control and reused when the action is replaced.
    rtl::TObject* obj = GetActionLinkClass()->NewInstance(nullptr);
    auto* link = dynamic_cast<TControlActionLink*>(obj);
    if (!link) {
      // The new object has no owner yet, so it is freed here before the throw.
      rtl::FreeObj(obj);
      throw rtl::EInvalidOperation("The action link class of " + ClassName() + " is not a control action link");
    }
    link->SetClient(this);
    FActionLink = link;
  }
  FActionLink->SetAction(Value);
  // ActionChange is called directly below to copy the first values; this handler brings the later
  // changes.
  FActionLink->SetOnChange(TNotifyEvent(this, &TControl::DoActionChange));
  const rtl::TObjectWatch alive(this), actionAlive(Value);
  ActionChange(Value, FComponentState.Contains(rtl::csLoading));
  // Lets Notification clear the link when the action is freed. The action is tested as well, since
  // a handler run by ActionChange may have freed it.
  if (alive.Alive() && actionAlive.Alive()) Value->FreeNotification(this);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  // Each setter notifies the control, whose handlers may free it or the
  // action.
  const rtl::TObjectWatch alive(this), actionAlive(action);
  const auto there = [&] { return alive.Alive() && actionAlive.Alive(); };
  // With CheckDefaults a property is taken only if it still looks unset: an empty caption or one
  // equal to the name, an enabled or visible flag still true, no hint, no handler, help context 0.
  // A control loaded with the caption "Save as" keeps it; one loaded disabled stays disabled.
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
  if (there() && (!CheckDefaults || FEnabled)) SetEnabled(action->Enabled());
  if (there() && (!CheckDefaults || FHint.empty())) SetHint(action->Hint());
  if (there() && (!CheckDefaults || FVisible)) SetVisible(action->Visible());
  if (there() && (!CheckDefaults || !FOnClick)) SetOnClick(action->OnExecute());
  if (there() && (!CheckDefaults || FHelpContext == 0)) SetHelpContext(action->HelpContext());
}

void TControl::InitiateAction() {
  // Gives the action a chance to refresh its state; a control without a link does nothing.
  if (FActionLink) FActionLink->Update();
}

// --- drag and drop: see Controls_Drag.cpp

}  // namespace gui
