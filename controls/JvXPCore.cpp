/*
 * Holds what the XP-style controls share: drawing routines, the style objects, and base classes
 * that turn window messages into operations. TJvXPCustomControl::Dispatch lets the framework
 * handle a message first, then calls the matching Do method, which updates FDrawState where needed
 * and repaints if FRedrawEvents asks for it. Repaints pass through InternalRedraw, which
 * BeginUpdate and EndUpdate hold back. The style manager keeps a list of controls to redraw on a
 * theme change; manager and control each ask to be told when the other is freed, so neither keeps
 * a dead pointer. Handlers may free the object that fired them, hence the TObjectWatch checks.
 */
#include "controls/JvXPCore.h"

#include <algorithm>
#include <cmath>

#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvXPCustomComponent)
RTL_IMPLEMENT_CLASS(controls::TJvXPStyleManager)
RTL_IMPLEMENT_CLASS(controls::TJvXPStyle)
RTL_IMPLEMENT_CLASS(controls::TJvXPCustomControl)
RTL_IMPLEMENT_CLASS(controls::TJvXPCustomStyleControl)

namespace controls {

using namespace win;

const rtl::TTypeInfo* TypeInfoOf(TJvXPTheme) {
  // The names must stand in the order of the enum's values, since position is what ties a name to
  // its value. Both tables are static, so the returned pointer stays valid for the whole run.
  static constexpr const char* kNames[] = {"WindowsXP", "OfficeXP"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvXPTheme", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TJvXPLayout) {
  static constexpr const char* kNames[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvXPLayout", kNames);
  return &kInfo;
}

// ---- drawing routines ----

namespace {

// The dithering's random rows: any uniform source will do; a fixed one
// keeps the look the same from run to run.
uint32_t NextRandom() {
  // The state carries over from call to call, so two bitmaps of the same size get different
  // patterns within one run. Nothing guards it against use from several threads.
  static uint32_t state = 0x2545F491u;
  state = state * 1664525u + 1013904223u;
  // The multiplication wraps modulo 2 to the 32nd, and in such a generator the lowest bits repeat
  // after a few steps. Dropping eight of them matters because the caller takes a small remainder.
  return state >> 8;
}

}  // namespace

void CreateGradientBitmap(Integer Width, Integer Height, TColor StartColor, TColor EndColor, Integer Colors,
                          Integer Direction, bool Dithered, TBitmap* Bitmap) {
  // With nothing to draw the bitmap is left exactly as it was, old size and contents included.
  if (Width <= 0 || Height <= 0 || !Bitmap) return;
  // Must be set before any pixel is written: put and the copies below count on three bytes per
  // pixel.
  Bitmap->SetPixelFormat(gui::pf24bit);
  Bitmap->SetSize(Width, Height);
  COLORREF start = gui::ColorToRGB(StartColor) & 0xFFFFFF, end = gui::ColorToRGB(EndColor) & 0xFFFFFF;
  // At least two colours are needed, because the blend divides by Colors - 1.
  if (Colors < 2) Colors = 2;
  // Directions 2 and 3 are 0 and 1 run backwards, so swapping the end colours lets the rest fill
  // in one order.
  if (Direction == 2 || Direction == 3) std::swap(start, end);
  std::vector<COLORREF> table(static_cast<size_t>(Colors));
  for (Integer i = 0; i < Colors; ++i) {
    auto ch = [&](int shift) {
      const int a = int((start >> shift) & 0xFF), b = int((end >> shift) & 0xFF);
      // Each channel is blended on its own and rounded. From 200 to 100 in 5 colours the steps are
      // 200, 175, 150, 125 and 100, so both end colours appear exactly.
      return COLORREF(std::lround(a + double(i) * (b - a) / double(Colors - 1))) << shift;
    };
    table[size_t(i)] = ch(0) | ch(8) | ch(16);
  }
  // A COLORREF has red in its lowest byte, while a 24-bit bitmap stores blue, green, red. That is
  // why the first byte comes from the top of the value.
  auto put = [&](Integer x, Integer y, COLORREF c) {
    uint8_t* p = Bitmap->ScanLine(y) + size_t(x) * 3;
    p[0] = uint8_t(c >> 16);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c);
  };
  const bool horizontalBands = Direction == 1 || Direction == 3;
  const Integer along = horizontalBands ? Height : Width;
  // A strip of 16 pixels at most is drawn one by one; the copies at the end repeat it over the
  // rest.
  const Integer across = std::min<Integer>(16, horizontalBands ? Width : Height);
  auto fillLine = [&](Integer line, COLORREF c) {
    for (Integer k = 0; k < across; ++k) horizontalBands ? put(k, line, c) : put(line, k, c);
  };
  for (Integer line = 0; line < along; ++line) fillLine(line, start);
  for (Integer i = 0; i < Colors; ++i) {
    // Each band ends where the next begins, so no line is left out. With fewer lines than colours
    // some bands are empty: for 19 lines and 64 colours, band 0 runs from 0 to 0 and band 1 from 0
    // to 1.
    const Integer from = gui::MulDiv(i, along, Colors), to = gui::MulDiv(i + 1, along, Colors);
    for (Integer line = from; line < to && line < along; ++line) fillLine(line, table[size_t(i)]);
  }
  if (Dithered)
    for (Integer i = 1; i < Colors; ++i) {
      const Integer from = gui::MulDiv(i, along, Colors);
      const Integer count = along / (Colors - 1) + 1;
      for (Integer n = 0; n < count; ++n) {
        const Integer line = from + Integer(NextRandom() % uint32_t(count));
        // Near the end the random offset can point past the last line; such picks are dropped.
        if (line < along) fillLine(line, table[size_t(i)]);
      }
    }
  // The first 16 columns (rows) repeat across the bitmap.
  if (horizontalBands) {
    for (Integer y = 0; y < Height; ++y) {
      uint8_t* row = Bitmap->ScanLine(y);
      // The last copy is cut to what is left: at a width of 71 the one at x = 64 takes 7 pixels. A
      // bitmap of 16 pixels or fewer needs no copy.
      for (Integer x = 16; x < Width; x += 16)
        std::copy_n(row, size_t(std::min<Integer>(16, Width - x)) * 3, row + size_t(x) * 3);
    }
  } else {
    for (Integer y = 16; y < Height; ++y) std::copy_n(Bitmap->ScanLine(y % 16), size_t(Width) * 3, Bitmap->ScanLine(y));
  }
  // The pixels were written straight into memory, so the bitmap has to be told that it changed.
  Bitmap->SetModified(true);
}

void DrawLine(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Canvas->MoveTo(X1, Y1);
  // LineTo leaves out the end point itself, so callers give an end one step beyond the last pixel
  // they want.
  Canvas->LineTo(X2, Y2);
}

// Changes the bitmap in place, so pass a copy if the coloured picture is still needed; the button
// passes its scratch glyph.
void MakeGrayGlyph(TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return;
  Bitmap->SetPixelFormat(gui::pf24bit);
  for (Integer y = 0; y < Bitmap->Height(); ++y) {
    uint8_t* p = Bitmap->ScanLine(y);
    for (Integer x = 0; x < Bitmap->Width(); ++x, p += 3) {
      const int m = (p[0] + p[1] + p[2]) / 3;
      // Grays and lightens at once: a mean of 60 becomes 160, and from 155 up the result is 255.
      // The test keeps the sum from wrapping round in a byte.
      const uint8_t g = uint8_t(m < 156 ? m + 100 : 255);
      p[0] = p[1] = p[2] = g;
    }
  }
  Bitmap->SetModified(true);
}

// Serves both measuring and drawing. With DT_CALCRECT it only changes Rect to fit the text;
// otherwise it draws inside Rect. Use the same flags, font and accelerator setting for both, or
// the text will not fit the measured area.
void DrawCaptionText(TCanvas* Canvas, const std::string& Text, UINT Flags, TRect& Rect, bool ShowAccelChar,
                     bool Enabled, gui::TFont* Font, TControl* Control) {
  std::string text = Text;
  // An empty text, or a lone "&" that would show nothing, is measured as if it had a space, so the
  // rectangle still gets the height of a line. Text is copied first, so the caller's string stays
  // as it was.
  if ((Flags & DT_CALCRECT) && (text.empty() || (ShowAccelChar && text == "&"))) text += ' ';
  // Without accelerators an "&" is to appear as itself, not to underline the next letter.
  if (!ShowAccelChar) Flags |= DT_NOPREFIX;
  if (Control) Flags = UINT(Control->DrawTextBiDiModeFlags(Integer(Flags)));
  // The font is set before the handle is fetched and then selected explicitly, so measuring and
  // drawing use the same one.
  if (Font) Canvas->SetFont(Font);
  const HDC dc = Canvas->Handle();
  SelectObject(dc, Canvas->Font()->Handle());
  if (Flags & DT_CALCRECT) {
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
    return;
  }
  if (!Enabled) {
    // Disabled text is drawn twice: a light copy one pixel down and right, then a dark one in
    // place, which looks engraved. The second offset undoes the first, so the caller gets Rect
    // back unchanged.
    OffsetRect(&Rect, 1, 1);
    SetTextColor(dc, gui::ColorToRGB(gui::clBtnHighlight));
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
    OffsetRect(&Rect, -1, -1);
    SetTextColor(dc, gui::ColorToRGB(gui::clBtnShadow));
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
  } else {
    SetTextColor(dc, gui::ColorToRGB(Canvas->Font()->Color()));
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
  }
}

// ---- style manager and style ----

void TJvXPStyleManager::SetTheme(TJvXPTheme Value) {
  if (FTheme == Value) return;
  FTheme = Value;
  // The handler may free the manager.
  const rtl::TObjectWatch alive(this);
  if (FOnThemeChanged) FOnThemeChanged(this);
  if (!alive.Alive()) return;
  for (TJvXPCustomControl* c : FControls) c->Redraw();
}

void TJvXPStyleManager::RegisterControls(TJvXPCustomControl* Control) {
  // Null and repeated controls are ignored. Keeping a control in the list once matters because
  // unregistering erases a single entry.
  if (!Control || std::find(FControls.begin(), FControls.end(), Control) != FControls.end()) return;
  FControls.push_back(Control);
  // A control registered here directly may go without unregistering.
  Control->FreeNotification(this);
}

void TJvXPStyleManager::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // Only addresses are compared, without a cast: the component may be partly destroyed by now, and
  // its derived class can no longer be asked for.
  auto it = std::find(FControls.begin(), FControls.end(), AComponent);
  if (it != FControls.end()) FControls.erase(it);
}

void TJvXPStyleManager::UnregisterControls(TJvXPCustomControl* Control) {
  auto it = std::find(FControls.begin(), FControls.end(), Control);
  if (it != FControls.end()) FControls.erase(it);
}

void TJvXPStyleManager::Destruct() {
  // Works on a copy, so the loop stays valid even if a redraw makes a control leave FControls.
  const std::vector<TJvXPCustomControl*> controls = FControls;
  for (TJvXPCustomControl* c : controls) c->Redraw();
  // Emptied before the inherited teardown, so notifications that arrive during it find no entries.
  FControls.clear();
  inherited::Destruct();
}

void TJvXPStyle::SetTheme(TJvXPTheme Value) {
  if (FTheme == Value) return;
  FTheme = Value;
  if (FOwner) FOwner->Redraw();
}

void TJvXPStyle::SetUseStyleManager(bool Value) {
  if (FUseStyleManager == Value) return;
  FUseStyleManager = Value;
  if (FOwner) FOwner->Redraw();
}

void TJvXPStyle::Assign(rtl::TPersistent* Source) {
  if (auto* s = dynamic_cast<TJvXPStyle*>(Source)) {
    // Going through the setters means that a changed value repaints the owner and an equal one
    // does nothing. A null source, or one of another class, is left to the base class.
    SetTheme(s->FTheme);
    SetUseStyleManager(s->FUseStyleManager);
    return;
  }
  inherited::Assign(Source);
}

rtl::TPersistent* TJvXPStyle::GetOwner() { return FOwner; }

// ---- TJvXPCustomControl ----

void TJvXPCustomControl::Construct() {
  inherited::Construct();
  SetDoubleBuffered(true);
  // csOpaque promises that Paint covers the whole client area, so what lies behind is not drawn
  // first. A derived control that leaves gaps would show leftover pixels there.
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csOpaque, gui::csReplicatable});
}

// Only records the state; a caller that wants to see the change asks for the redraw itself, as the
// button's KeyUp does.
void TJvXPCustomControl::SetDrawStateFlag(TJvXPDrawStateItem Flag, bool On) {
  if (On) FDrawState.Include(Flag);
  else FDrawState.Exclude(Flag);
}

void TJvXPCustomControl::RedrawIf(TJvXPRedrawEvent Event) {
  if (FRedrawEvents.Contains(Event)) Redraw();
}

void TJvXPCustomControl::Redraw() { InternalRedraw(); }

void TJvXPCustomControl::InternalRedraw() {
  // A request made during an update is dropped, not remembered. EndUpdate makes up for it by
  // always asking for a redraw.
  if (FUpdateCount <= 0) Invalidate();
}

void TJvXPCustomControl::BeginUpdate() { ++FUpdateCount; }

void TJvXPCustomControl::EndUpdate() {
  // Calls nest. After two BeginUpdate calls the first EndUpdate leaves the count at 1, so its
  // Redraw does nothing and the second one repaints.
  if (FUpdateCount <= 0) throw EAssertionFailed("Unpaired call to TJvXPCustomControl.EndUpdate");
  --FUpdateCount;
  Redraw();
}

void TJvXPCustomControl::DoBorderChanged() { RedrawIf(reBorderChanged); }
void TJvXPCustomControl::DoEnabledChanged() {
  // Disabled, it is neither hot nor pressed: the mouse may leave and the
  // press end where it no longer hears them.
  if (!Enabled()) {
    FDrawState.Exclude(dsHighlight);
    FDrawState.Exclude(dsClicked);
  }
  RedrawIf(reEnabledChanged);
}
void TJvXPCustomControl::DoParentColorChanged() { RedrawIf(reParentColorChanged); }
void TJvXPCustomControl::DoParentFontChanged() { RedrawIf(reParentFontChanged); }
void TJvXPCustomControl::DoPositionChanged() { RedrawIf(rePositionChanged); }
void TJvXPCustomControl::DoResized() { RedrawIf(reResized); }
void TJvXPCustomControl::DoTextChanged() { RedrawIf(reTextChanged); }

void TJvXPCustomControl::DoFocusChanged() {
  if (Focused()) {
    FDrawState.Include(dsFocused);
  } else {
    FDrawState.Exclude(dsFocused);
    // Losing the focus also ends a press, without a click.
    FDrawState.Exclude(dsClicked);
  }
  gui::TCustomForm* form = gui::GetParentForm(this);
  // The message goes to controls that neither gained nor lost the focus too, so each learns
  // whether an XP control is active now. No form or no active control counts as false.
  FIsXPControlActive = form && form->ActiveControl() &&
                       form->ActiveControl()->InheritsFrom(&TJvXPCustomControl::StaticClass());
  RedrawIf(reFocusChanged);
}

void TJvXPCustomControl::DoPressStarted() {
  // The press's own handlers may have hidden or disabled the form; taking
  // the focus fires the focus handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  gui::TCustomForm* form = gui::GetParentForm(this);
  if (!Focused() && CanFocus() && form && form->Visible() && form->Enabled()) SetFocus();
  if (!alive.Alive()) return;
  // Marked only after the focus is taken, because DoFocusChanged clears dsClicked on a control
  // that is not focused.
  FDrawState.Include(dsClicked);
  RedrawIf(rePressStarted);
}

void TJvXPCustomControl::DoPressEnded() {
  FDrawState.Exclude(dsClicked);
  RedrawIf(rePressEnded);
}

void TJvXPCustomControl::DoMouseEntered() {
  // In the designer the control does not light up, but the event below still fires.
  if (!ComponentState().Contains(rtl::csDesigning)) {
    FDrawState.Include(dsHighlight);
    RedrawIf(reMouseEntered);
  }
  if (FOnXPMouseEnter) FOnXPMouseEnter(this);
}

void TJvXPCustomControl::DoMouseLeft() {
  if (!ComponentState().Contains(rtl::csDesigning)) {
    FDrawState.Exclude(dsHighlight);
    RedrawIf(reMouseLeft);
  }
  if (FOnXPMouseLeave) FOnXPMouseLeave(this);
}

void TJvXPCustomControl::DoMouseMoved(Integer, Integer) {
  if (!ComponentState().Contains(rtl::csDesigning)) RedrawIf(reMouseMoved);
}

void TJvXPCustomControl::Click() {
  // csClicked is the framework's note that a mouse press is waiting for its click. Dropped first,
  // it cannot cause a second click if the handler runs a message loop.
  SetControlState(ControlState() - gui::TControlState{gui::csClicked});
  // The form gets the result before the handler runs, so the handler can still change it, for
  // instance back to 0 to keep a dialog open. The inherited call comes last, as it may free the
  // control.
  if (gui::TCustomForm* form = gui::GetParentForm(this)) form->SetModalResult(FModalResult);
  inherited::Click();
}

void TJvXPCustomControl::HandleDialogChar(TMessage& Message) {
  const rtl::Word key = rtl::Word(Message.WParam & 0xFFFF);
  // Bit 29 of a character message tells that Alt was held. The accelerator needs Alt unless the
  // control has the focus already, so typing letters elsewhere does not click it.
  const bool alt = (Message.LParam & 0x20000000) != 0;
  if (gui::IsAccel(key, Caption()) && CanFocus() && (Focused() || alt)) {
    Click();
    Message.Result = 1;
    return;
  }
  // Calls the inherited handler directly; this class's own Dispatch would come straight back here.
  inherited::Dispatch(Message);
}

// The framework's handling first, then the matching operation; these
// messages come here from the extension layer's default handlers.
void TJvXPCustomControl::Dispatch(TMessage& Message) {
  // The framework's handling may fire a handler that frees the control:
  // what follows it runs only while the control is still there.
  const rtl::TObjectWatch alive(this);
  const auto then = [&](auto Operation) {
    inherited::Dispatch(Message);
    if (alive.Alive()) Operation();
  };
  switch (Message.Msg) {
    case CM_DIALOGCHAR: HandleDialogChar(Message); return;
    case CM_FOCUSCHANGED: then([this] { DoFocusChanged(); }); return;
    case CM_BORDERCHANGED: then([this] { DoBorderChanged(); }); return;
    case CM_ENABLEDCHANGED: then([this] { DoEnabledChanged(); }); return;
    case CM_MOUSEENTER: then([this] { DoMouseEntered(); }); return;
    case CM_MOUSELEAVE: then([this] { DoMouseLeft(); }); return;
    case CM_PARENTCOLORCHANGED: then([this] { DoParentColorChanged(); }); return;
    case CM_PARENTFONTCHANGED: then([this] { DoParentFontChanged(); }); return;
    case CM_TEXTCHANGED: then([this] { DoTextChanged(); }); return;
    case WM_MOUSEMOVE:
      // The halves are read as signed 16-bit numbers, because a captured mouse can be left of or
      // above the control: 0xFFFB means -5, not 65531.
      then([&] { DoMouseMoved(int16_t(Message.LParam & 0xFFFF), int16_t((Message.LParam >> 16) & 0xFFFF)); });
      return;
    case WM_SIZE: then([this] { DoResized(); }); return;
    case WM_WINDOWPOSCHANGED: then([this] { DoPositionChanged(); }); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      then([this] {
        // Set only by the mouse, so a press begun with the keyboard is not ended by the cases
        // below. It is written before DoPressStarted, which may free the control.
        FMouseDownFlag = true;
        DoPressStarted();
      });
      return;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED: {
      // Another window (a popup menu's loop, say) took the mouse from the
      // press, or the press was cancelled: it ends without a click. The
      // control's own release names no window.
      const HWND taker = HWND(Message.LParam);
      // WM_CAPTURECHANGED names the new holder in LParam, while WM_CANCELMODE names none and
      // always counts as lost. HandleAllocated is asked first because reading Handle can create a
      // window.
      const bool lost = Message.Msg == WM_CANCELMODE || (taker && (!HandleAllocated() || taker != Handle()));
      then([this, lost] {
        if (!lost || !FMouseDownFlag) return;
        FMouseDownFlag = false;
        DoPressEnded();
      });
      return;
    }
    case WM_LBUTTONUP:
      then([this] {
        // A release whose press began elsewhere, or was already cancelled, is ignored. The
        // framework's own click has run by now, so this part is reached only if its handler left
        // the control alive.
        if (!FMouseDownFlag) return;
        FMouseDownFlag = false;
        DoPressEnded();
        // The capture hid the enter of the control now under the cursor.
        POINT p;
        GetCursorPos(&p);
        if (gui::TWinControl* under = gui::FindVCLWindow(p); under && under != this)
          if (auto* xp = dynamic_cast<TJvXPCustomControl*>(under)) xp->DoMouseEntered();
      });
      return;
  }
  inherited::Dispatch(Message);
}

// ---- TJvXPCustomStyleControl ----

void TJvXPCustomStyleControl::Construct() {
  inherited::Construct();
  FStyle = rtl::Create<TJvXPStyle>(this);
}

void TJvXPCustomStyleControl::Destruct() {
  // Done before the inherited teardown, so the manager does not redraw a control that is half
  // gone.
  if (FStyleManager) FStyleManager->UnregisterControls(this);
  FreeAndNil(FStyle);
  inherited::Destruct();
}

void TJvXPCustomStyleControl::SetStyleManager(TJvXPStyleManager* Value) {
  if (FStyleManager == Value) return;
  if (FStyleManager) {
    FStyleManager->UnregisterControls(this);
    // Undoes the FreeNotification made when this manager was set. The early return above keeps the
    // two calls paired when the same manager is set again.
    FStyleManager->RemoveFreeNotification(this);
  }
  FStyleManager = Value;
  if (FStyleManager) {
    // The link runs both ways: RegisterControls asks the control to report its end to the manager,
    // and the next call asks the manager to report its end to the control.
    FStyleManager->RegisterControls(this);
    FStyleManager->FreeNotification(this);
  }
  Redraw();
}

void TJvXPCustomStyleControl::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // Cleared here so that Destruct and SetStyleManager do not call into a manager that is gone. No
  // redraw is asked for, as the manager's own Destruct has seen to that.
  if (Operation == rtl::opRemove && AComponent == FStyleManager) FStyleManager = nullptr;
}

namespace {
// As with any such table, the defaults have to match the values a new object starts with.
constexpr rtl::TPropInfo kStyleProps[] = {
    rtl::Prop<&TJvXPStyle::Theme, &TJvXPStyle::SetTheme>("Theme", WindowsXP),
    rtl::Prop<&TJvXPStyle::UseStyleManager, &TJvXPStyle::SetUseStyleManager>("UseStyleManager", true),
};
constexpr rtl::TPropInfo kStyleManagerProps[] = {
    rtl::Prop<&TJvXPStyleManager::Theme, &TJvXPStyleManager::SetTheme>("Theme", WindowsXP),
    rtl::Prop<&TJvXPStyleManager::OnThemeChanged, &TJvXPStyleManager::SetOnThemeChanged>("OnThemeChanged"),
};
}  // namespace

void InitializeJvXPCore() {
  rtl::RegisterProperties(TJvXPStyle::StaticClass(), kStyleProps);
  rtl::RegisterProperties(TJvXPStyleManager::StaticClass(), kStyleManagerProps);
  // Only the manager is registered as a class. A TJvXPStyle gets its properties registered, but
  // its control creates it in Construct.
  rtl::RegisterClasses({&TJvXPStyleManager::StaticClass()});
}

void FinalizeJvXPCore() {}

}  // namespace controls
