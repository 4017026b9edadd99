/*
 * Carries skin commands to controls and windows, either through SendMessageA to a window handle or
 * straight into a control's message procedure when it has no window. The broadcasts, repaint
 * requests and colour questions build on these two routes. A receiver may free itself, its
 * siblings or its parent while answering, so walks over controls go through TChildWalk and object
 * watches. PaintGraphicControls uses the same pieces to compose the windowless children of a
 * control in an off-screen bitmap before copying them out. InitializesMessages must run before
 * SetWindowThemeProc can hold anything but null.
 */
#include "skin/engine/sMessages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Input.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"

namespace skin {

// Null until InitializesMessages finds the function and again after FinalizesMessages, so test it
// before each call.
TSetWindowTheme SetWindowThemeProc = nullptr;
// While true, RepaintChildControls returns at once; RepaintChildWindows does not look at it.
bool AnimationRunning = false;

namespace {

// One library reference, owned here and given back by FinalizesMessages; null when loading failed.
win::HMODULE gUxTheme = nullptr;

bool BeingDestroyed(const rtl::TComponent* Component) {
  return Component->ComponentState().Contains(rtl::csDestroying);
}

}  // namespace

// Takes a snapshot of the children with a watch on each, so children added or removed during the
// walk do not shift the indexes. Without a control the list stays empty.
TChildWalk::TChildWalk(gui::TWinControl* Control) : FControl(Control), FAlive(Control) {
  if (!Control) return;
  FChildren.reserve(size_t(std::max<rtl::Integer>(Control->ControlCount(), 0)));
  for (rtl::Integer i = 0; i < Control->ControlCount(); ++i) {
    gui::TControl* child = Control->Controls(i);
    FChildren.emplace_back(child, rtl::TObjectWatch(child));
  }
}

// Gives null for a child that was freed or has moved to another parent since the snapshot, so
// callers skip a null and go on. The watch is asked before Parent, which keeps a dangling pointer
// from being read.
gui::TControl* TChildWalk::At(rtl::Integer I) const {
  if (I < 0 || I >= Count() || !FAlive.Alive()) return nullptr;
  const auto& [child, alive] = FChildren[size_t(I)];
  return alive.Alive() && child->Parent() == FControl ? child : nullptr;
}

win::LRESULT SendSkinCommand(win::HWND Wnd, TSkinCommand Command, win::LPARAM LParam) {
  return win::SendMessageA(Wnd, SkinCommandMessage, SkinCommandWParam(Command), LParam);
}

// Control must not be null. The procedure in WindowProc goes first and WndProc is the fallback.
// After the handler only Message is read, so a control may free itself while handling it.
win::LRESULT DispatchToControl(gui::TControl* Control, rtl::TMessage& Message) {
  Message.Result = 0;
  if (const auto proc = Control->WindowProc(); !!proc)
    proc(Message);
  else
    Control->WndProc(Message);
  return Message.Result;
}

// Needs no window handle, so it also reaches graphic controls; SubArgument travels packed into
// WParam with the command.
win::LRESULT DispatchSkinCommand(gui::TControl* Control, TSkinCommand Command, win::LPARAM LParam,
                                 uint16_t SubArgument) {
  rtl::TMessage message;
  message.Msg = SkinCommandMessage;
  message.WParam = SkinCommandWParam(Command, SubArgument);
  message.LParam = LParam;
  return DispatchToControl(Control, message);
}

// A windowed control that is being destroyed or has no window yet gets nothing and counts as
// answering 0; a graphic control is called directly.
win::LRESULT SendSkinCommandToControl(gui::TControl* Control, TSkinCommand Command, win::LPARAM LParam) {
  if (!Control) return 0;
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control)) {
    if (BeingDestroyed(windowed) || !windowed->HandleAllocated()) return 0;
    return SendSkinCommand(windowed->Handle(), Command, LParam);
  }
  return DispatchSkinCommand(Control, Command, LParam);
}

// Just the value 1 counts as a yes; another nonzero answer does not.
bool WindowAnswersSkinCommand(win::HWND Wnd, TSkinCommand Command) { return SendSkinCommand(Wnd, Command, 0) == 1; }

// Reads the low byte of the answer alone: 0x101 means skinned, 0x100 does not.
bool ControlIsSkinned(gui::TControl* Control) { return (ControlSkinCommand(Control, scIsSkinned) & 0xFF) != 0; }

gui::TCustomForm* ParentFormOf(gui::TControl* Control) { return Control ? gui::GetParentForm(Control) : nullptr; }

// Stays silent while the control is being designed or loaded, when it is the form itself, or when
// the form has no window. The control's address travels in LParam.
void NotifyParentFormLoaded(gui::TControl* Control) {
  if (!Control || Control->ComponentState() * rtl::TComponentState{rtl::csDesigning, rtl::csLoading} != rtl::TComponentState{}) return;
  gui::TCustomForm* form = ParentFormOf(Control);
  if (form && form != Control && form->HandleAllocated())
    SendSkinCommand(form->Handle(), scControlLoaded, win::LPARAM(Control));
}

void RepaintChildControls(gui::TWinControl* Control) {
  if (AnimationRunning || !Control) return;
  // A child told to repaint may free itself, a sibling, or the control
  // (and so the rest of its children): the walk ends only with the control.
  const TChildWalk walk(Control);
  for (rtl::Integer i = 0; walk.ControlAlive() && i < walk.Count(); ++i) {
    gui::TControl* child = walk.At(i);
    if (!child) continue;
    auto* windowed = dynamic_cast<gui::TWinControl*>(child);
    if (!windowed || BeingDestroyed(child)) continue;
    // A hidden child that has a window still gets the command through the second branch; one
    // without a window is passed over there.
    if (windowed->HandleAllocated() && windowed->Showing())
      SendSkinCommand(windowed->Handle(), scRepaint, 0);
    else
      SendSkinCommandToControl(child, scRepaint, 0);
  }
}

void RepaintChildWindows(win::HWND Wnd) {
  // The children first: one that goes away when told would end a walk from
  // sibling to sibling before the rest were told.
  std::vector<win::HWND> children;
  for (win::HWND child = win::GetTopWindow(Wnd); child; child = win::GetWindow(child, win::GW_HWNDNEXT))
    children.push_back(child);
  // Each handle is checked again just before its turn, since a sibling told earlier may have
  // destroyed it.
  for (win::HWND child : children)
    if (win::IsWindow(child) && (win::GetWindowLongA(child, win::GWL_STYLE) & win::WS_CHILD))
      SendSkinCommand(child, scRepaint, 0);
}

// Returns 0xFF00FF (fuchsia) as the mark for no colour. A control that does not answer exactly 1
// to scIsSkinned gives its own Color, with system colours resolved to RGB.
rtl::Integer GetControlSkinColor(gui::TControl* Control) {
  if (!Control) return 0xFF00FF;
  // Asked whether it is skinned, the control may free itself: then it has
  // no colour to give, as with nil.
  const rtl::TObjectWatch alive(Control);
  const win::LRESULT skinned = ControlSkinCommand(Control, scIsSkinned);
  if (!alive.Alive()) return 0xFF00FF;
  if (skinned != 1) return rtl::Integer(gui::ColorToRGB(Control->Color()));
  return rtl::Integer(gui::ColorToRGB(gui::TColor(DispatchSkinCommand(Control, scGetColor, 0xFF00FF))));
}

// The window is not asked first whether it is skinned, so an answer of 0 is returned as black.
rtl::Integer GetWindowSkinColor(win::HWND Wnd) {
  if (!Wnd) return 0xFF00FF;
  return rtl::Integer(gui::ColorToRGB(gui::TColor(SendSkinCommand(Wnd, scGetColor, 0xFF00FF))));
}

// Message.Result ends up as the answer of the last receiver that got the message, and stays
// untouched when there was none.
void BroadcastToChildControls(gui::TWinControl* Control, rtl::TMessage& Message) {
  if (!Control) return;
  // Receivers may free themselves or their siblings (the others are still
  // told), or the control itself, which ends the walk.
  const TChildWalk walk(Control);
  for (rtl::Integer i = 0; walk.ControlAlive() && i < walk.Count(); ++i) {
    gui::TControl* child = walk.At(i);
    if (!child) continue;
    if (BeingDestroyed(child)) return;
    auto* windowed = dynamic_cast<gui::TWinControl*>(child);
    if (!windowed || !windowed->HandleAllocated()) {
      // The child works on a copy, so its changes to the parameters do not reach its siblings;
      // just the result is taken over.
      rtl::TMessage copy = Message;
      DispatchToControl(child, copy);
      Message.Result = copy.Result;
    } else if (const rtl::TObjectWatch childAlive(windowed);
               ControlSkinCommand(windowed, scIsSkinned) && childAlive.Alive()) {
      Message.Result = win::SendMessageA(windowed->Handle(), Message.Msg, Message.WParam, Message.LParam);
    } else if (childAlive.Alive()) {
      // An unskinned window is not sent the message itself; its children are told instead, to any
      // depth. A child freed by the scIsSkinned question gets neither.
      BroadcastToChildControls(windowed, Message);
    }
  }
}

namespace {

// Passed by address through the LParam of EnumChildWindows; it may live on the caller's stack
// because the enumeration ends before that call returns.
struct TEnumBroadcast {
  win::HWND Parent;
  rtl::TMessage* Message;
};

// EnumChildWindows also visits grandchildren, so the parent test keeps the message to direct
// children. Returning TRUE carries the enumeration on.
win::BOOL BroadcastToChild(win::HWND Child, win::LPARAM Data) {
  auto* broadcast = reinterpret_cast<TEnumBroadcast*>(Data);
  if (win::GetParent(Child) == broadcast->Parent)
    broadcast->Message->Result = win::SendMessageA(Child, broadcast->Message->Msg, broadcast->Message->WParam,
                                                   broadcast->Message->LParam);
  return win::TRUE;
}

}  // namespace

void BroadcastToChildWindows(win::HWND Wnd, rtl::TMessage& Message) {
  // No window has no children (enumerating "the children" of 0 would reach
  // every top-level window).
  if (!Wnd) return;
  TEnumBroadcast broadcast{Wnd, &Message};
  win::EnumChildWindows(Wnd, BroadcastToChild, win::LPARAM(&broadcast));
}

// A parent is required, so a form standing on its own counts as not ready.
bool ControlReadyForPaint(gui::TControl* Control) {
  if (!Control) return false;
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && !windowed->HandleAllocated())
    return false;
  if (Control->ControlState().Contains(gui::csCreating) || Control->ControlState().Contains(gui::csReadingState))
    return false;
  if (Control->ComponentState() * rtl::TComponentState{rtl::csLoading, rtl::csDestroying} != rtl::TComponentState{}) return false;
  return Control->Parent() != nullptr;
}

// Starts with the component itself and climbs by Owner, not Parent, so the result can differ from
// ParentFormOf.
gui::TCustomForm* FindOwnerForm(rtl::TComponent* Component) {
  for (rtl::TComponent* c = Component; c; c = c->Owner())
    if (auto* form = dynamic_cast<gui::TCustomForm*>(c)) return form;
  return nullptr;
}

// Tells the first provider among the form's own components that is not being destroyed, then
// stops; the list is not read again after Notified.
TacProviderLink* NotifySkinProvider(gui::TCustomForm* Form, rtl::Integer Value) {
  if (!Form) return nullptr;
  for (rtl::Integer i = 0; i < Form->ComponentCount(); ++i) {
    rtl::TComponent* component = Form->Components(i);
    auto* provider = dynamic_cast<TacProviderLink*>(component);
    if (provider && !component->ComponentState().Contains(rtl::csDestroying)) {
      provider->Notified(Value);
      return provider;
    }
  }
  return nullptr;
}

// Alignment 0, 1, 2 means left, right, centre, which is not the order of the DT_ values: 1 gives
// DT_RIGHT (2) and 2 gives DT_CENTER (1). Other values fall back to left. DT_VCENTER works only
// with DT_SINGLELINE, which the caller has to add.
win::UINT TextAlignmentFlags(gui::TControl* Control, rtl::Integer Alignment) {
  static constexpr win::UINT kAlign[3] = {win::DT_LEFT, win::DT_RIGHT, win::DT_CENTER};
  const win::UINT flags =
      (Alignment >= 0 && Alignment < 3 ? kAlign[Alignment] : win::DT_LEFT) | win::DT_EXPANDTABS | win::DT_VCENTER;
  return Control ? win::UINT(Control->DrawTextBiDiModeFlags(rtl::Integer(flags))) : flags;
}

// The result counts from the window's outer top-left corner. With the window at (100, 50), its
// client origin at (108, 80) on screen and a client area of 300 by 200, R becomes (8, 30, 308,
// 230).
void GetClientRectInWindow(win::HWND Wnd, win::RECT& R) {
  win::GetClientRect(Wnd, &R);
  win::RECT window{};
  win::GetWindowRect(Wnd, &window);
  win::POINT origin{0, 0};
  win::ClientToScreen(Wnd, &origin);
  win::OffsetRect(&R, origin.x - window.left, origin.y - window.top);
}

// Adds heights for top and bottom, widths for left and right: two visible alTop children 25 and 40
// high give 65. Other alignments give 0.
rtl::Integer SumAlignedControlsSize(gui::TWinControl* Control, rtl::Integer Alignment, bool IncludeGraphic) {
  rtl::Integer sum = 0;
  if (!Control) return sum;
  for (rtl::Integer i = 0; i < Control->ControlCount(); ++i) {
    gui::TControl* child = Control->Controls(i);
    if (!child->Visible() || child->Align() != gui::TAlign(Alignment)) continue;
    if (!IncludeGraphic && !dynamic_cast<gui::TWinControl*>(child)) continue;
    if (Alignment == gui::alTop || Alignment == gui::alBottom)
      sum += child->Height();
    else if (Alignment == gui::alLeft || Alignment == gui::alRight)
      sum += child->Width();
  }
  return sum;
}

// GetParent returns the owner of a popup window, so the climb can pass from a popup to the window
// owning it.
win::HWND GetTopParentWindow(win::HWND Wnd) {
  for (win::HWND parent = win::GetParent(Wnd); parent; parent = win::GetParent(Wnd)) Wnd = parent;
  return Wnd;
}

void GetMousePos(win::POINT& P) { win::GetCursorPos(&P); }

namespace {

// One flag for all controls: a PaintGraphicControls call made while another is running returns
// without painting.
bool GraphicPainting = false;

// At design time hidden children count as paintable too, unless their style has csNoDesignVisible.
bool PaintableGraphicChild(gui::TControl* Child, win::HDC DC, const win::POINT& Offset) {
  if (dynamic_cast<gui::TWinControl*>(Child)) return false;
  const bool designing = Child->ComponentState().Contains(rtl::csDesigning);
  if (!Child->Visible() && !designing) return false;
  if (Child->Width() < 1 || Child->Height() < 1) return false;
  if (designing && Child->ControlStyle().Contains(gui::csNoDesignVisible)) return false;
  if (BeingDestroyed(Child)) return false;
  // The caller's offset moves the child: one placed beyond reach shows
  // nowhere.
  win::RECT bounds{};
  if (!MovedWithinReach(Child->BoundsRect(), Offset.x, Offset.y, bounds)) return false;
  return win::RectVisible(DC, &bounds);
}

}  // namespace

// Works in three steps: lay the backgrounds in a bitmap the size of Control, let each child paint
// over its own, then copy each child's rectangle to DC. The bitmap uses Control's coordinates and
// Offset is added for DC: with Offset.x 4, a child at Left 10 is composed at 10 and shown at 14.
void PaintGraphicControls(win::HDC DC, gui::TWinControl* Control, const win::POINT& Offset, bool SkipInvisible) {
  if (GraphicPainting || !Control) return;
  GraphicPainting = true;
  rtl::TFinally clear([] { GraphicPainting = false; });
  if (!Control->Visible() && !Control->ComponentState().Contains(rtl::csDesigning) && SkipInvisible) return;
  if (Control->ControlCount() == 0) return;
  win::RECT clip{};
  const int kind = win::GetClipBox(DC, &clip);
  // Nothing can show through an empty clip, so the control is told scSetHalfVisible instead of
  // being painted.
  if (kind == win::NULLREGION || kind == win::ERROR || clip.right <= clip.left || clip.bottom <= clip.top) {
    if (Control->HandleAllocated()) SendSkinCommand(Control->Handle(), scSetHalfVisible, 0);
    return;
  }
  const rtl::TObjectWatch alive(Control);
  TBgRequest background;
  GetControlBackground(background, Control, 0);
  if (!alive.Alive()) return;
  auto* form = dynamic_cast<gui::TCustomForm*>(Control);
  rtl::TOwnedPtr<gui::TBitmap> work;
  // Asked for their colour or told a command, children may free
  // themselves or the control: a child gone leaves its place to the next
  // one, the control gone ends the painting.
  const TChildWalk walk(Control);
  for (rtl::Integer i = 0; i < walk.Count(); ++i) {
    gui::TControl* child = walk.At(i);
    if (!walk.ControlAlive()) return;
    if (!child || !PaintableGraphicChild(child, DC, Offset)) continue;
    const rtl::TObjectWatch childAlive(child);
    const auto gone = [&] { return !alive.Alive() || !childAlive.Alive(); };
    if (form && form->FormStyle() == gui::fsMDIForm && child->Align() != gui::alNone)
      DispatchSkinCommand(child, scUpdateBorderForm, 0);
    if (!work && !gone()) {
      // Created at the first child to paint, so no bitmap is made when there is none. All
      // backgrounds are laid now, before any child paints; filling them one by one would wipe out
      // what an overlapping sibling had already drawn.
      work.reset(CreateBitmap32(Control->Width(), Control->Height()));
      const TChildWalk others(Control);
      for (rtl::Integer j = 0; others.ControlAlive() && j < others.Count(); ++j) {
        gui::TControl* other = others.At(j);
        if (!other || !PaintableGraphicChild(other, DC, Offset)) continue;
        const win::RECT r = other->BoundsRect();
        if (other->ControlStyle().Contains(gui::csOpaque)) {
          // Asking for the colour may free other or Control. The rectangle was copied beforehand,
          // and the fill waits until Control is known to be alive.
          const rtl::Integer color = GetControlSkinColor(other);
          if (alive.Alive()) FillBitmapRect(work.get(), r, color);
        } else if (background.Kind == 2 && background.Bmp) {
          // X and Y shift Control's coordinates into the background bitmap: with X 5, a child at
          // 10 reads from 15.
          win::BitBlt(work->Canvas()->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                      background.Bmp->Canvas()->Handle(), r.left + background.X, r.top + background.Y, win::SRCCOPY);
        } else {
          FillBitmapRect(work.get(), r, rtl::Integer(gui::ColorToRGB(gui::TColor(background.Color))));
        }
      }
    }
    if (!gone()) {
      win::RECT bounds = child->BoundsRect();
      win::OffsetRect(&bounds, Offset.x, Offset.y);
      if (!win::RectVisible(DC, &bounds)) SendSkinCommandToControl(child, scSetHalfVisible, 0);
    }
    if (!alive.Alive()) return;
    if (!childAlive.Alive()) continue;
    win::HDC mem = work->Canvas()->Handle();
    const int saved = win::SaveDC(mem);
    // Moves the origin to the child's top-left, so a child at Left 30 draws its 0 at bitmap column
    // 30. The clip comes after, as IntersectClipRect takes its rectangle in these shifted
    // coordinates.
    win::SetWindowOrgEx(mem, -child->Left(), -child->Top(), nullptr);
    win::IntersectClipRect(mem, 0, 0, child->Width(), child->Height());
    const bool copying = Control->ControlState().Contains(gui::csPaintCopy);
    // The child borrows csPaintCopy from Control for this one paint and loses it again afterwards
    // if it still exists.
    if (copying) child->SetControlState(child->ControlState() + gui::TControlState{gui::csPaintCopy});
    try {
      rtl::TMessage paint;
      paint.Msg = win::WM_PAINT;
      // The bitmap's DC goes in WParam, so the child paints there instead of on the screen.
      paint.WParam = win::WPARAM(mem);
      DispatchToControl(child, paint);
    } catch (...) {
      // A child that fails to paint leaves its place as it was; the others
      // are still painted.
    }
    // A child's painting may free it, or the control with all its children.
    if (!alive.Alive()) return;
    if (copying && childAlive.Alive())
      child->SetControlState(child->ControlState() - gui::TControlState{gui::csPaintCopy});
    win::SetWindowOrgEx(mem, 0, 0, nullptr);
    // Drops this child's clip; left in place, it would cut off the next one.
    win::RestoreDC(mem, saved);
  }
  if (!work) return;
  for (rtl::Integer i = 0; i < Control->ControlCount(); ++i) {
    gui::TControl* child = Control->Controls(i);
    if (!PaintableGraphicChild(child, DC, Offset)) continue;
    const win::RECT r = child->BoundsRect();
    // A top-left pixel still fuchsia marks a child with nothing to show, which is left out. The
    // mask drops alpha, so 0xFFFF00FF matches too. The bounds tests come first because ScanLine
    // may be read only inside the bitmap; a child starting outside it is copied without this
    // check.
    if (r.left >= 0 && r.top >= 0 && r.left < work->Width() && r.top < work->Height() &&
        (reinterpret_cast<const uint32_t*>(work->ScanLine(r.top))[r.left] & 0xFFFFFF) == 0xFF00FF)
      continue;
    win::BitBlt(DC, r.left + Offset.x, r.top + Offset.y, r.right - r.left, r.bottom - r.top, work->Canvas()->Handle(),
                r.left, r.top, win::SRCCOPY);
  }
}

void InitializesMessages() {
  // Started again without a shutdown, the unit still holds one reference.
  FinalizesMessages();
  // If the library or the function is not found, SetWindowThemeProc stays null.
  gUxTheme = win::LoadLibraryA("UXTHEME");
  SetWindowThemeProc =
      gUxTheme ? reinterpret_cast<TSetWindowTheme>(win::GetProcAddress(gUxTheme, "SetWindowTheme")) : nullptr;
}

// The pointer is cleared before the library is released, so it does not outlast the code it points
// to. A second call does nothing.
void FinalizesMessages() {
  SetWindowThemeProc = nullptr;
  if (gUxTheme) win::FreeLibrary(gUxTheme);
  gUxTheme = nullptr;
}

}  // namespace skin
