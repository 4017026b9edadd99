/*
 * Paints the skin's frame, scroll bars and combo button on edit-like windows by handling their
 * messages ahead of the controls' own procedures. A message goes from the most derived adapter
 * down to the scroll adapter; on the way back the edit and base classes bring bars, frame and
 * focus look up to date. Painting uses the cached image in CommonData: BgChanged marks it stale,
 * and painters rebuild it before copying strips to the window. A combo box makes an adapter for
 * its drop-down list at the list's first colour request and drops it when its skin is removed.
 * Handlers may free a control or unhook its adapter, so code after a forwarded message often tests
 * Unhooked, CommonData or a watch again.
 */
#include "skin/windows/acEditWnd.h"

#include <algorithm>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"

RTL_IMPLEMENT_CLASS(skin::TacBaseWnd)
RTL_IMPLEMENT_CLASS(skin::TacEditWnd)
RTL_IMPLEMENT_CLASS(skin::TacComboBoxWnd)
RTL_IMPLEMENT_CLASS(skin::TacComboListWnd)

namespace skin {

using rtl::Integer;

namespace {

// The framework's notifications the adapters follow.
constexpr win::UINT CM_ENABLEDCHANGED_ = 0xB00C;
constexpr win::UINT CM_REPAINTFRAME = 0xB00E;
constexpr win::UINT CN_KEYDOWN_ = 0xBD00, CN_KEYUP_ = 0xBD01, CN_COMMAND_ = 0xBD11;
// The list box's own notices that its drop-down opens and closes.
constexpr win::UINT LBCB_STARTTRACK = 0x1AE, LBCB_ENDTRACK = 0x1AF;
constexpr win::UINT CBN_DROPDOWN_ = 7, CBN_CLOSEUP_ = 8;

win::DWORD StyleOf(win::HWND Wnd) { return win::DWORD(win::GetWindowLongA(Wnd, win::GWL_STYLE)); }
bool RightToLeft(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE) & win::WS_EX_RTLREADING; }

// Null when there is no data, no manager or no valid section index, so callers must test the
// result before reading colours from it.
const TsGeneralData* SectionOf(TsCommonData* Data) {
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  if (!manager || !manager->IsValidSectionIndex(Data->SectionIndex)) return nullptr;
  return &manager->gd[size_t(Data->SectionIndex)];
}

// Props[1] holds the hot look. The caller passes Hot only for a section with more than one state;
// ApplySkinColors checks this.
gui::TColor FontColorOf(const TsGeneralData& Section, bool Hot) {
  return gui::TColor(Section.Props[Hot ? 1 : 0].FontColor[0]);
}

}  // namespace

// ---------------------------------------------------------------- base

void TacBaseWnd::WndProc(rtl::TMessage& Message) {
  // Without a usable skin the window keeps plain scroll adapter behaviour and none of the skin
  // handling below runs.
  if (Unhooked || !CommonData || !CommonData->Skinned(false)) {
    TacScrollWnd::WndProc(Message);
    return;
  }
  if (Message.Msg == SkinCommandMessage) {
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinRefresh:
        // LParam names the manager whose skin changed. The frame is repainted at once only for
        // this window's own manager; for another one the command just travels on.
        if (Message.LParam == win::LPARAM(CommonData->SkinManager())) {
          TacScrollWnd::WndProc(Message);
          if (win::IsWindowVisible(WndHandle)) win::SendMessageA(WndHandle, win::WM_NCPAINT, 0, 0);
          return;
        }
        break;
      case scPrepareCache:
        PrepareWindowCache(CommonData, WndHandle, false);
        break;
      default:
        break;
    }
  }
  switch (Message.Msg) {
    // Marked before the message is forwarded, so a paint that happens while the control handles it
    // already rebuilds the image at the new size.
    case win::WM_SIZE:
    case win::WM_EXITSIZEMOVE:
      CommonData->BgChanged = true;
      break;
    // Goes straight to the control, past the scroll adapter.
    case win::WM_SETCURSOR:
      PassOn(Message);
      return;
    // Swallowed here: neither the scroll adapter nor the control gets it.
    case 0x2100:
      return;
    default:
      break;
  }
  TacScrollWnd::WndProc(Message);
  // The forwarded message may have unhooked the adapter, and then the follow-up below must not
  // touch the window.
  if (Unhooked) return;
  switch (Message.Msg) {
    case win::WM_SIZE:
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      if (!Busy) UpdateScrollBars(true);
      break;
    case win::WM_ENABLE:
    case CM_ENABLEDCHANGED_:
      // The look depends on the enabled state, so the frame is painted now instead of at the next
      // regular paint.
      if (win::IsWindowVisible(WndHandle)) win::SendMessageA(WndHandle, win::WM_NCPAINT, 0, 0);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- edit

TacEditWnd::TacEditWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* AManager,
                       TsCommonData* Data)
    : TacBaseWnd(Handle, RefreshFrame, Section.empty() ? "EDIT" : Section, AManager, Data) {}

// Keeps the colours that RestoreStdColors gives back. FocusColor is looked up by name because not
// every owner publishes it; an adapter without an owner control has nothing to save.
void TacEditWnd::SaveStdColors() {
  gui::TControl* owner = CommonData ? CommonData->OwnerControl : nullptr;
  if (!owner) return;
  SavedColor = owner->Color();
  SavedFontColor = owner->Font()->Color();
  if (HasPublishedProp(owner, "FocusColor")) SavedFocusColor = gui::TColor(GetOrdPropByName(owner, "FocusColor"));
}

// Lets the window recalculate its frame first and only then returns the saved colours, so the
// watches below must be set up before SetWindowPos runs foreign handlers.
void TacEditWnd::RestoreStdColors() {
  // The frame's change runs the control's handlers, which may free the
  // control (and with it this adapter): nothing of it is given back then.
  const rtl::TObjectWatch self(this);
  const rtl::TObjectWatch ownerAlive(CommonData ? CommonData->OwnerControl : nullptr);
  // Noted beforehand to tell an owner that died during the frame change from an adapter that had
  // none to begin with.
  const bool hadOwner = CommonData && CommonData->OwnerControl;
  if (win::IsWindowVisible(WndHandle))
    win::SetWindowPos(WndHandle, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED |
                          win::SWP_NOOWNERZORDER);
  // Once the adapter itself is gone, even setting a flag would write to freed memory.
  if (!self.Alive()) return;
  ColorsApplied = false;
  FStdColorsGivenBack = true;
  if (hadOwner && !ownerAlive.Alive()) return;
  gui::TControl* owner = CommonData ? CommonData->OwnerControl : nullptr;
  if (!owner || owner->ComponentState().Contains(rtl::csDestroying)) return;
  // A saved value of clNone is skipped, so the control keeps the colour it has now.
  if (SavedColor != gui::clNone) owner->SetColor(SavedColor);
  if (SavedFontColor != gui::clNone) owner->Font()->SetColor(SavedFontColor);
  if (SavedFocusColor != gui::clNone && HasPublishedProp(owner, "FocusColor"))
    SetOrdPropByName(owner, "FocusColor", Integer(SavedFocusColor));
}

// Puts the section's colours on the owner control, or into FillColor and BorderPenColor when there
// is no owner. Setting colours and fonts makes the control send notifications that come back to
// WndProc, so ChangeGuard stops this method from entering itself and makes the paint handlers
// leave skinned painting out for that time.
void TacEditWnd::ApplySkinColors() {
  if (ChangeGuard || !CommonData) return;
  // Has to come before the setters below: afterwards the owner's colours would already be the
  // skin's, and those would be given back as its own.
  SaveStdColorsAgain();
  CommonData->SetUpdating(true);
  ChangeGuard = true;
  ColorsApplied = true;
  // Runs on each way out, the early return included. CommonData is tested again because the
  // control's handlers may have taken it away.
  rtl::TFinally done([&] {
    ChangeGuard = false;
    if (CommonData) CommonData->SetUpdating(false);
  });
  const TsGeneralData* section = SectionOf(CommonData);
  if (gui::TControl* owner = CommonData->OwnerControl) {
    // A section with one state has no hot look: with States 1 a hot control still uses Props[0],
    // with States 2 it uses Props[1].
    const bool hot = CommonData->ControlIsHot() && section && section->States > 1;
    if (!CommonData->CustomColor()) {
      const auto color = gui::TColor(CommonData->GetStateColor(hot ? 1 : 0, WndHandle));
      // Both properties get the same colour, so a control that switches to FocusColor when focused
      // does not leave the skin's colour.
      if (HasPublishedProp(owner, "FocusColor")) {
        // Compared first, so an unchanged colour does not set off the control's change handling
        // again.
        if (owner->Color() != color) owner->SetColor(color);
        SetOrdPropByName(owner, "FocusColor", Integer(color));
      } else if (owner->Color() != color) {
        owner->SetColor(color);
      }
    }
    if (!CommonData->CustomFont() && section) {
      const gui::TColor font = FontColorOf(*section, hot);
      if (owner->Font()->Color() != font) owner->Font()->SetColor(font);
    }
    // The setters above run the control's handlers, which may have unhooked the adapter.
    if (Unhooked) return;
  } else {
    // With no control to colour, the values wait in fields that TacComboListWnd::PrepareCache uses
    // to fill and outline the list.
    FillColor = !DialogLook && section ? gui::TColor(section->Props[0].Color) : gui::clWindow;
    BorderPenColor = gui::clBlack;
  }
  // The cached image still shows the old colours and has to be built again.
  CommonData->BgChanged = true;
}

// Kind 10 adds to the base class's answer only while desktop composition is on.
bool TacEditWnd::KeepsVisualStyle() const {
  return TacBaseWnd::KeepsVisualStyle() || (CommonData && CommonData->KindCode == 10 && DwmCompositionEnabled());
}

// A null DC is fine, because the paint handlers then work with a DC of the window. The print DC is
// accepted whatever its clipping; for others an empty clip box means that nothing drawn would
// show.
bool TacEditWnd::UsableDC(win::HDC DC) {
  if (!DC) return true;
  if (CommonData && DC == CommonData->PrintDC) return true;
  win::RECT clip{};
  return win::GetClipBox(DC, &clip) != win::NULLREGION;
}

// Paints the non-client area on a window DC: geometry first, then the image if it is stale, then
// bars and frame strips. Nothing is painted while an animation runs or painting is held.
void TacEditWnd::PaintBorder(rtl::TMessage& Message) {
  if (AnimationRunning) return;
  if (CommonData->HoldPainting()) return;
  const win::HDC dc = win::GetWindowDC(WndHandle);
  rtl::TFinally release([&] { win::ReleaseDC(WndHandle, dc); });
  if (!UsableDC(dc)) return;
  ReadWindowGeometry(WndHandle);
  // The image is rebuilt only when stale. Colours go on first, since the image is drawn with them.
  if (CommonData->BgChanged) {
    ApplyColorsOnce();
    PrepareWindowCache(CommonData, WndHandle, DialogLook);
  }
  if (!CommonData->CacheBitmap) return;
  const int saved = win::SaveDC(dc);
  // Declared after the release guard and therefore run before it: the DC gets its saved state back
  // while it is still held.
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  PaintScrollBars(dc);
  CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, NcLeft);
  Message.Result = 0;
}

// Draws the whole control into the DC in WParam. The control's own procedure goes first, then the
// frame and bars in window coordinates, and at last the client area through erase, paint and print
// messages sent back to this window.
void TacEditWnd::Print(rtl::TMessage& Message) {
  // Copied to a local because the member cannot be read any more if the adapter is freed while the
  // message is passed on.
  const win::HWND handle = WndHandle;
  PassOn(Message);
  // The control's own handlers may free it, and this adapter with it.
  if (Message.Result == 2 || !win::IsWindow(handle)) return;
  const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
  ReadWindowGeometry(WndHandle);
  CommonData->Updating = false;
  // Forces a new image for this print, whatever the cached one holds.
  CommonData->BgChanged = true;
  ApplyColorsOnce();
  PrepareWindowCache(CommonData, WndHandle, DialogLook);
  if (!CommonData->CacheBitmap) return;
  if (!DialogLook) FillWindowTransparentCorners(0);
  CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, NcLeft);
  PaintScrollBars(dc);
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  win::POINT old{};
  // Moves the client's origin inside the frame: with NcLeft 2, a point drawn at (0, 0) lands at
  // (2, 2) in the DC.
  win::OffsetWindowOrgEx(dc, -NcLeft, -NcLeft, &old);
  // The client size without frame and shown bars. A 100 by 60 window with NcLeft 2 leaves 96 by
  // 56; a vertical bar of 17 leaves 79 by 56.
  Integer w = WindowSize.cx - 2 * NcLeft, h = WindowSize.cy - 2 * NcLeft;
  if (VBar && VBar->Shown) w -= GetScrollMetric(*VBar, 1, false);
  if (HBar && HBar->Shown) h -= GetScrollMetric(*HBar, 1, false);
  // Clipping keeps the client messages below off the frame and bars already drawn. The lower bound
  // of 0 gives an empty area, not a reversed one, when the window is smaller than its frame.
  win::IntersectClipRect(dc, 0, 0, std::max<Integer>(w, 0), std::max<Integer>(h, 0));
  win::SendMessageA(WndHandle, win::WM_ERASEBKGND, win::WPARAM(dc), 0);
  auto* list = CommonData->OwnerControl ? dynamic_cast<gui::TCustomListBox*>(CommonData->OwnerControl) : nullptr;
  // A list box without items gets no WM_PAINT here; the erase before and WM_PRINTCLIENT after it
  // are still sent.
  if (!list || list->Items()->Count() > 0) win::SendMessageA(WndHandle, win::WM_PAINT, win::WPARAM(dc), 0);
  win::SendMessageA(WndHandle, win::WM_PRINTCLIENT, win::WPARAM(dc), win::PRF_CLIENT | win::PRF_OWNED);
}

void TacEditWnd::WndProc(rtl::TMessage& Message) {
  if (Unhooked || !CommonData || !CommonData->Skinned(false)) {
    TacBaseWnd::WndProc(Message);
    return;
  }
  if (Message.Msg == SkinCommandMessage) {
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinRefresh:
        if (Message.LParam == win::LPARAM(CommonData->SkinManager())) {
          TacBaseWnd::WndProc(Message);
          // A refresh can bring other section colours, but forwarding it may also have unhooked
          // the adapter.
          if (!Unhooked) ApplySkinColors();
          return;
        }
        break;
      case scRepaint:
        // While updating is on, the redraw is put off together with its flags. The command itself
        // still goes on to the base class.
        if (CommonData->Updating)
          RepaintWhenResumed(win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                             win::RDW_FRAME);
        break;
      case scIsSkinned:
        Message.Result = 1;
        return;
      // Builds the image on request and ends here. TacComboBoxWnd sends this command to its own
      // window to get a fresh image before it paints or prints.
      case scPrepareCache:
        ReadWindowGeometry(WndHandle);
        PrepareWindowCache(CommonData, WndHandle, DialogLook);
        FillWindowTransparentCorners(0);
        return;
      // The answer goes into the caller's structure through LParam. A combo box asks its drop-down
      // list this way which section to take the colours from.
      case scGetSectionIndex:
        if (Message.LParam) reinterpret_cast<TacSectionInfo*>(Message.LParam)->SectionIndex = CommonData->SectionIndex;
        return;
      case scGetApplication:
        Message.Result = win::LRESULT(gui::Application);
        return;
      default:
        break;
    }
    Continue(Message);
    return;
  }
  const bool visible = win::IsWindowVisible(WndHandle);
  switch (Message.Msg) {
    case win::WM_PAINT:
      // While ApplySkinColors is changing the control, or when the window is hidden, the message
      // takes the plain way through Continue.
      if (visible && !ChangeGuard) {
        const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
        if (!UsableDC(dc)) return;
        // An empty BeginPaint and EndPaint pair validates the update region. Without it Windows
        // would send WM_PAINT again and again while painting is held.
        if (CommonData->HoldPainting() || (AnimationRunning && !CommonData->PrintDC)) {
          win::PAINTSTRUCT ps;
          win::BeginPaint(WndHandle, &ps);
          win::EndPaint(WndHandle, &ps);
          return;
        }
        PaintScrollBars(dc);
        ApplyColorsOnce();
      }
      break;
    case win::WM_ERASEBKGND:
      if (visible && !ChangeGuard) {
        const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
        if (!UsableDC(dc)) return;
        if (CommonData->HoldPainting()) return;
        ApplyColorsOnce();
        // Reported as erased though nothing was drawn, so the background does not wipe out the
        // running animation. A print is still erased.
        if (AnimationRunning && dc != CommonData->PrintDC) {
          Message.Result = 1;
          return;
        }
      }
      break;
    case win::WM_NCPAINT:
      if (visible && !ChangeGuard) {
        // PaintBorder replaces the control's own frame painting, so the message goes no further,
        // even when PaintBorder decided to draw nothing.
        PaintBorder(Message);
        return;
      }
      break;
    case win::WM_PRINT:
      Print(Message);
      return;
    case CM_REPAINTFRAME:
      // No redraw is started during an update; ApplySkinColors, for one, switches updating on
      // while it sets colours.
      if (!CommonData->Updating)
        win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
      break;
    default:
      break;
  }
  Continue(Message);
}

// Forwards the message first and then reacts to what it did: bars, focus look and list results
// depend on the state the control has afterwards.
void TacEditWnd::Continue(rtl::TMessage& Message) {
  TacBaseWnd::WndProc(Message);
  if (Unhooked || !CommonData) return;
  switch (Message.Msg) {
    case win::WM_SIZE:
      // The base class marked the image stale for this message, so this frame paint rebuilds it at
      // the new size.
      if (win::IsWindowVisible(WndHandle)) win::SendMessageA(WndHandle, win::WM_NCPAINT, 0, 0);
      break;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS: {
      auto* owner = CommonData->OwnerWinControl();
      // The focus going always ends the focused look: a control disabled
      // while it has the focus loses it when it can no longer take it.
      const bool losing = Message.Msg == win::WM_KILLFOCUS && CommonData->Focused;
      if (losing || (SkinHasHotState(CommonData) && owner && owner->CanFocus() && owner->TabStop())) {
        CommonData->BgChanged = true;
        CommonData->Focused = Message.Msg == win::WM_SETFOCUS;
        // The focused look has its own colours.
        ColorsApplied = false;
        win::SendMessageA(owner->Handle(), win::WM_NCPAINT, 0, 0);
      }
      break;
    }
    // These can change the content or the scroll position without a scroll message, so the bars
    // are read again.
    case win::EM_REPLACESEL:
    case win::LB_ADDSTRING:
    case win::LB_INSERTSTRING:
    case win::LB_SETCURSEL:
    case win::LB_SETTOPINDEX:
      UpdateScrollBars(true);
      break;
    case win::WM_CANCELMODE:
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_LBUTTONDOWN:
    case CN_KEYDOWN_:
    case CN_KEYUP_:
      if (!Busy) UpdateScrollBars(true);
      break;
    case win::LB_GETTOPINDEX:
      // An empty list answers -1 in place of 0, so index 0 is not taken for an existing item.
      if (auto* list = dynamic_cast<gui::TCustomListBox*>(CommonData->OwnerControl);
          list && list->Items()->Count() == 0 && Message.Result == 0)
        Message.Result = -1;
      break;
    case win::WM_MOUSEMOVE:
      // Tells the manager which window is under the mouse. The comparison keeps further moves
      // inside the same window from announcing it again.
      if (DefaultManager && win::IsWindowEnabled(WndHandle) && DefaultManager->ActiveControl != WndHandle)
        DefaultManager->SetActiveControl(WndHandle);
      {
        // Asking whether painting is suspended may free the data, hence the watch. The bars follow
        // only while the mouse is captured, as when a selection is dragged and scrolls the
        // content.
        const rtl::TObjectWatch data(CommonData);
        if (!CommonData->PaintingSuspended() && data.Alive() && win::GetCapture()) UpdateScrollBars(true);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- combo box

void TacComboBoxWnd::Destruct() {
  // Unhooks the list and frees the brush while this adapter is still whole, before the inherited
  // part goes.
  ForgetList();
  FreeListBrush();
  inherited::Destruct();
}

void TacComboBoxWnd::FreeListBrush() {
  if (ListBrush) win::DeleteObject(ListBrush);
  ListBrush = nullptr;
}

void TacComboBoxWnd::ForgetList() {
  if (ListAdapter) {
    // The member is cleared before unhooking, so a call that comes back here meanwhile finds no
    // adapter and does not unhook it twice.
    TacScrollWnd* list = ListAdapter;
    ListAdapter = nullptr;
    UnhookScrollAdapter(DropListHandle, true, false, list);
  }
  DropListHandle = nullptr;
}

// The button in window coordinates, 2 pixels inside the edges. With a 150 by 24 box and a scroll
// bar width of 17 it is {131, 2, 148, 22}, or {2, 2, 19, 22} from right to left.
win::RECT TacComboBoxWnd::ButtonRect() {
  // The style bit is set for both drop-down kinds (2 and 3) but not for a simple box (1). That one
  // gets width 0, and PaintButton then draws nothing.
  const Integer w = (StyleOf(WndHandle) & win::CBS_DROPDOWN) ? win::GetSystemMetrics(win::SM_CXVSCROLL) : 0;
  win::RECT window{};
  win::GetWindowRect(WndHandle, &window);
  const Integer width = window.right - window.left, height = window.bottom - window.top;
  if (RightToLeft(WndHandle)) return {2, 2, 2 + w, height - 2};
  return {width - w - 2, 2, width - 2, height - 2};
}

Integer TacComboBoxWnd::GlyphHeight() {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || !manager->IsValidMaskIndex(manager->CommonIndexes.ComboGlyph)) return 16;
  return MaskFrameHeight(manager->ma[size_t(manager->CommonIndexes.ComboGlyph)]);
}

// Draws the button on a copy of the cached image and copies just its rectangle to the DC. The
// cached image stays free of any button state, so the button can be painted again without
// rebuilding it.
void TacComboBoxWnd::PaintButton(win::HDC Given) {
  // The box's procedures may free the skin when asked: asked first.
  const bool dropped = win::SendMessageA(WndHandle, win::CB_GETDROPPEDSTATE, 0, 0) != 0;
  TsSkinManager* manager = CommonData && !Unhooked ? CommonData->SkinManager() : nullptr;
  if (!manager || !CommonData->CacheBitmap) return;
  // Under the mouse it is hot only while it takes the mouse.
  const bool underMouse = manager->ActiveControl == WndHandle && win::IsWindowEnabled(WndHandle);
  // An open list wins over the mouse: 2 when dropped down, 1 when hot, 0 otherwise.
  const Integer state = dropped ? 2 : CommonData->ControlIsHot() || underMouse ? 1 : 0;
  rtl::TOwnedPtr<gui::TBitmap> image(CreateBitmapLike(CommonData->CacheBitmap));
  win::BitBlt(image->Canvas()->Handle(), 0, 0, image->Width(), image->Height(),
              CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  const win::RECT button = ButtonRect();
  if (button.right <= button.left) return;
  const TsCommonIndexes& indexes = manager->CommonIndexes;
  if (manager->IsValidSectionIndex(indexes.ComboBtn.Section)) {
    // The copy serves as its own background, so see-through parts of the button show what is
    // already painted there.
    TParentBgInfo self;
    MakeParentBgInfo(image.get(), 0, 0, self);
    PaintSectionItem(indexes.ComboBtn.Section, "COMBOBTN", self, 0, state, button, {button.left, button.top},
                     image.get(), manager, indexes.ComboBtn.Pattern, indexes.ComboBtn.HotPattern);
  }
  if (manager->IsValidMaskIndex(indexes.ComboGlyph)) {
    const TsMaskData& glyph = manager->ma[size_t(indexes.ComboGlyph)];
    // Centres the glyph in the button: from 131 to 148 a glyph 9 wide starts at 131 + (17 - 9) / 2
    // = 135. Vertically it is centred in the whole image.
    const Integer x = button.left + (button.right - button.left - MaskFrameWidth(glyph)) / 2;
    const Integer y = (image->Height() - GlyphHeight()) / 2;
    TParentBgInfo self;
    MakeParentBgInfo(image.get(), 0, 0, self);
    DrawMaskGlyph(image.get(), {x, y}, state, win::IsWindowEnabled(WndHandle) ? 1 : 0, glyph, self);
  }
  TOwnDC dc(WndHandle, Given, true);
  win::BitBlt(dc, button.left, button.top, button.right - button.left, button.bottom - button.top,
              image->Canvas()->Handle(), button.left, button.top, win::SRCCOPY);
}

std::string TacComboBoxWnd::FieldText() {
  const auto index = win::SendMessageA(WndHandle, win::CB_GETCURSEL, 0, 0);
  // A negative index means that no item is selected; the field then shows the window's own text.
  if (index < 0) return WindowText;
  // The item's own length: CB_GETLBTEXT takes no buffer size.
  const auto length = win::SendMessageA(WndHandle, win::CB_GETLBTEXTLEN, win::WPARAM(index), 0);
  if (length <= 0) return "";
  // One character more for the closing zero. For a length of 5 the buffer holds 6 and is cut to
  // the count returned; an error of -1 is clamped to 0 and gives an empty text.
  std::string text(size_t(length) + 1, '\0');
  const auto got = win::SendMessageA(WndHandle, win::CB_GETLBTEXT, win::WPARAM(index), win::LPARAM(text.data()));
  text.resize(size_t(std::clamp<win::LRESULT>(got, 0, length)));
  return text;
}

// Draws the field's text into the cached image, which PrintCombo then copies out. It changes the
// image itself, so the image must be fresh and is not plain background afterwards.
void TacComboBoxWnd::PaintText() {
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (!cache) return;
  const win::RECT button = ButtonRect();
  const Integer w = cache->Width(), h = cache->Height();
  // The field lies between the 3 pixel border and the button: for a 150 by 24 box with its button
  // at 131 it is {3, 3, 131, 21}.
  win::RECT r = RightToLeft(WndHandle) ? win::RECT{button.right, 3, w - 3, h - 3} : win::RECT{3, 3, button.left, h - 3};
  gui::TCanvas* canvas = cache->Canvas();
  if (CommonData->OwnerControl) canvas->SetFont(CommonData->OwnerControl->Font());
  // The low two bits form a number, not flags: 1 is simple, 2 drop-down, 3 drop-down list. Testing
  // a single bit would mix the kinds up.
  const bool dropList = (StyleOf(WndHandle) & 3) == win::CBS_DROPDOWNLIST;
  const bool focused = dropList && win::GetFocus() == WndHandle;
  if (focused) {
    canvas->Brush()->SetStyle(gui::bsSolid);
    canvas->Brush()->SetColor(gui::clHighlight);
    canvas->FillRect(r);
    canvas->Font()->SetColor(gui::clHighlightText);
  }
  // A clear brush lets the skin or the highlight show behind the letters.
  canvas->Brush()->SetStyle(gui::bsClear);
  const std::string text = FieldText();
  if (dropList)
    canvas->TextRect(r, r.left + 1, r.top + 1, text);
  else
    canvas->TextRect(r, r.left, r.top, text);
  if (focused) canvas->DrawFocusRect(r);
}

// Builds the image for a simple box, whose list stands below the field. The image covers just the
// field's row, so Paint takes the height from the image and not from the window.
void TacComboBoxWnd::PaintSimpleCache() {
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  // An item height of 16 gives a row of 24.
  const Integer h = Integer(win::SendMessageA(WndHandle, win::CB_GETITEMHEIGHT, 0, 0)) + 8;
  cache->SetSize(WindowSize.cx, h);
  TsSkinManager* manager = CommonData->SkinManager();
  // The plain look with a one pixel frame needs a border colour from the skin; the value 0xFF00FF
  // counts as none, and the box is then painted from its section.
  if (DialogLook && manager && manager->SkinData && manager->SkinData->BorderColor != 0xFF00FF) {
    gui::TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetColor(gui::clWindow);
    canvas->FillRect({0, 0, WindowSize.cx, h});
    canvas->Brush()->SetColor(gui::TColor(manager->SkinData->BorderColor));
    canvas->FrameRect({0, 0, WindowSize.cx, h});
  } else {
    TParentBgInfo background;
    GetWindowParentBgInfo(WndHandle, background);
    PaintControlItem(CommonData, background, 0, CommonData->ControlIsHot() ? 1 : 0, {0, 0, WindowSize.cx, h},
                     OriginInParent, cache, true);
  }
  CommonData->BgChanged = false;
}

void TacComboBoxWnd::RefreshWindow() {
  if (!CommonData->OwnerControl) return;
  win::InvalidateRect(WndHandle, nullptr, win::TRUE);
  win::UpdateWindow(WndHandle);
}

// The control paints first and the skin's frame and button go over it; in the other order the
// control would cover them.
void TacComboBoxWnd::Paint(rtl::TMessage& Message) {
  ApplyColorsOnce();
  ReadWindowGeometry(WndHandle);
  PassOn(Message);
  // The control's own painting may have unhooked the adapter or taken its data.
  if (Unhooked || !CommonData) return;
  TOwnDC dc(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), true);
  if ((StyleOf(WndHandle) & 3) == win::CBS_SIMPLE) {
    PaintSimpleCache();
    CopyFrameStrips(dc, 0, 0, WindowSize.cx, CommonData->CacheBitmap->Height(),
                    CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, 3);
    return;
  }
  // Set so that the image is made anew for this paint, with the current hot and focus state.
  CommonData->BgChanged = true;
  SendSkinCommand(WndHandle, scPrepareCache, 0);
  if (!CommonData->CacheBitmap) return;
  CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, 3);
  PaintButton(dc);
}

// Composes the box for printing: background and text in the cached image, that image to the DC,
// then the button on top, since PaintButton draws straight to the DC.
void TacComboBoxWnd::PrintCombo(rtl::TMessage& Message) {
  ReadWindowGeometry(WndHandle);
  // Updating stays on while the colours change, so a frame repaint the control asks for meanwhile
  // is not carried out.
  CommonData->Updating = true;
  ApplyColorsOnce();
  if (Unhooked) return;
  CommonData->Updating = false;
  CommonData->BgChanged = true;
  if ((StyleOf(WndHandle) & 3) == win::CBS_SIMPLE)
    PaintSimpleCache();
  else
    SendSkinCommand(WndHandle, scPrepareCache, 0);
  PrepareWindowCache(CommonData, WndHandle, DialogLook);
  if (!CommonData->CacheBitmap) return;
  PaintText();
  FillWindowTransparentCorners(0);
  const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
  gui::TBitmap* cache = CommonData->CacheBitmap;
  win::BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  PaintButton(dc);
}

// Answers the list's request for colours. The first request also brings the list's window handle,
// so this is where the list gets its adapter.
void TacComboBoxWnd::CtlColorListBox(rtl::TMessage& Message) {
  // Creating the adapter resizes the list, which can ask for colours again. Such a nested request
  // returns at once, and no second adapter is made.
  if (OpeningList) return;
  OpeningList = true;
  rtl::TFinally done([&] { OpeningList = false; });
  TacEditWnd::WndProc(Message);
  if (Unhooked || !CommonData) return;
  if (!DropListHandle) {
    DropListHandle = reinterpret_cast<win::HWND>(Message.LParam);
    if (!ListAdapter && win::IsWindow(DropListHandle)) {
      // The flag is changed just for the creation of the list adapter and set back on leaving the
      // block. With an owner control it stays as it was.
      const bool saved = DialogLookFlag;
      if (!CommonData->OwnerControl) DialogLookFlag = DialogLook;
      rtl::TFinally restore([&] { DialogLookFlag = saved; });
      ListAdapter = TacComboListWnd::CreateForCombo(
          DropListHandle, (StyleOf(WndHandle) & 3) == win::CBS_SIMPLE,
          win::SendMessageA(WndHandle, win::CB_GETCOUNT, 0, 0) > 0, "EDIT", CommonData->SkinManager(), nullptr);
    }
  }
  TacSectionInfo info;
  SendSkinCommand(DropListHandle, scGetSectionIndex, win::LPARAM(&info));
  TsSkinManager* manager = CommonData->SkinManager();
  // Without a section, or with the plain dialog look, the answer already given by the inherited
  // procedure stands.
  if (info.SectionIndex < 0 || DialogLook || !manager || !manager->IsValidSectionIndex(info.SectionIndex)) return;
  const TsGeneralData& section = manager->gd[size_t(info.SectionIndex)];
  const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
  // A negative font colour in the section leaves the DC's text colour alone.
  if (section.Props[0].FontColor[0] >= 0) win::SetTextColor(dc, win::COLORREF(section.Props[0].FontColor[0]));
  win::SetBkColor(dc, win::COLORREF(section.Props[0].Color));
  // One brush for every request, made again only when the colour moved.
  win::LOGBRUSH current{};
  // GetObjectA returns 0 when the handle no longer names a valid object; the brush is then made
  // again too.
  if (ListBrush && (win::GetObjectA(ListBrush, sizeof current, &current) == 0 ||
                    current.lbColor != win::COLORREF(section.Props[0].Color)))
    FreeListBrush();
  if (!ListBrush) ListBrush = win::CreateSolidBrush(win::COLORREF(section.Props[0].Color));
  // The brush stays the adapter's: it must live on after this answer, because Windows paints with
  // it later. FreeListBrush deletes it.
  Message.Result = win::LRESULT(ListBrush);
}

void TacComboBoxWnd::WndProc(rtl::TMessage& Message) {
  if (Unhooked || !CommonData) {
    TacEditWnd::WndProc(Message);
    return;
  }
  if (Message.Msg == SkinCommandMessage) {
    const bool ours = Message.LParam == win::LPARAM(CommonData->SkinManager());
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinRemoved:
        // The inherited procedure goes first. After that the list's frame style is put back and
        // its adapter unhooked, and with the handle cleared, the next colour request can hook the
        // list again.
        TacEditWnd::WndProc(Message);
        if (ours) FreeListBrush();
        if (ours && DropListHandle) {
          const win::DWORD style = StyleOf(DropListHandle);
          win::SetWindowLongA(DropListHandle, win::GWL_STYLE, win::LONG((style & ~win::WS_THICKFRAME) | win::WS_BORDER));
          ForgetList();
        }
        return;
      case scSkinLoaded:
      case scSkinRefresh:
        // The brush has a colour of the previous skin; the next colour request makes a new one.
        if (ours) FreeListBrush();
        break;
      case scMouseEnter:
      case scMouseLeave:
        TacEditWnd::WndProc(Message);
        if (!Unhooked) RepaintButton();
        return;
      default:
        break;
    }
    TacEditWnd::WndProc(Message);
    return;
  }
  if (!CommonData->Skinned(false)) {
    TacEditWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    // The control may draw its own button while it handles these, so the skinned one is painted
    // over it afterwards.
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
    case win::WM_LBUTTONUP:
      TacEditWnd::WndProc(Message);
      if (!Unhooked) RepaintButton();
      return;
    case win::WM_PAINT:
      Paint(Message);
      return;
    case win::WM_PRINT:
      PrintCombo(Message);
      return;
    // Nothing is erased here; WM_PAINT draws the control and then the frame and button, which
    // avoids a flash of background in between.
    case win::WM_ERASEBKGND:
      return;
    case win::WM_DRAWITEM:
      PassOn(Message);
      RefreshWindow();
      return;
    case win::WM_NCCALCSIZE:
      TacEditWnd::WndProc(Message);
      // Set after the inherited calculation, which may store another width. It matches the 3 pixel
      // strips that Paint copies.
      NcLeft = 3;
      return;
    case win::WM_COMMAND:
      // Of the three kinds just the editable drop-down (2) has the lowest bit clear. The high word
      // of WParam is the notification code.
      if (!(StyleOf(WndHandle) & 1) && win::HIWORD(win::DWORD(Message.WParam)) == CBN_CLOSEUP_) {
        CommonData->BgChanged = true;
        RepaintButton();
      }
      break;
    case CN_COMMAND_: {
      const auto code = win::HIWORD(win::DWORD(Message.WParam));
      // The dropped state has just changed, so the button moves to its pressed look or back.
      if (code == CBN_CLOSEUP_ || code == CBN_DROPDOWN_) {
        TacEditWnd::WndProc(Message);
        CommonData->BgChanged = true;
        if (!Unhooked) RepaintButton();
        return;
      }
      break;
    }
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE:
      // Set before the message is forwarded, so whatever paints meanwhile already sees the new hot
      // state.
      CommonData->MouseAbove = Message.Msg == win::CM_MOUSEENTER;
      CommonData->BgChanged = true;
      TacEditWnd::WndProc(Message);
      if (!Unhooked) RefreshWindow();
      return;
    case win::WM_CTLCOLORLISTBOX:
      CtlColorListBox(Message);
      return;
    default:
      break;
  }
  TacEditWnd::WndProc(Message);
}

// ---------------------------------------------------------------- drop-down list

TacComboListWnd* TacComboListWnd::CreateForCombo(win::HWND List, bool Simple, bool HasItems, const std::string& Section,
                                                  TsSkinManager* AManager, TsCommonData* Data) {
  auto* adapter = rtl::Create<TacComboListWnd>(List, HasItems, Section, AManager, Data, Simple);
  // A drop-down list is made one pixel wider, 150 becoming 151, and its frame is recalculated with
  // the adapter in place. A simple list is part of the box and keeps its size.
  if (!Simple)
    win::SetWindowPos(List, nullptr, 0, 0, adapter->WindowSize.cx + 1, adapter->WindowSize.cy,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED | win::SWP_NOCOPYBITS |
                          win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
  return adapter;
}

TacComboListWnd::TacComboListWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section,
                                 TsSkinManager* AManager, TsCommonData* Data, bool Simple)
    : TacEditWnd(Handle, RefreshFrame, Section, AManager, Data), SimpleStyle(Simple) {}

void TacComboListWnd::Construct() {
  inherited::Construct();
  ListShown = false;
  win::GetWindowRect(WndHandle, &WindowBounds);
}

void TacComboListWnd::Destruct() {
  // Null names return the window to its standard visual style. The window is tested first because
  // it may already be destroyed when its adapter goes.
  if (SetWindowThemeProc && win::IsWindow(WndHandle)) SetWindowThemeProc(WndHandle, nullptr, nullptr);
  inherited::Destruct();
}

// A simple list takes the normal skinned image. A dropped-down one gets a plain fill with a one
// pixel outline in the colours ApplySkinColors left in FillColor and BorderPenColor.
void TacComboListWnd::PrepareCache() {
  ReadWindowGeometry(WndHandle);
  if (SimpleStyle) {
    SendSkinCommand(WndHandle, scPrepareCache, 0);
    return;
  }
  // The order matters: the section index must be current before the colours are looked up, and the
  // colours before the image is drawn.
  CommonData->UpdateIndexes();
  ApplySkinColors();
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  cache->SetSize(WindowSize.cx, WindowSize.cy);
  gui::TCanvas* canvas = cache->Canvas();
  canvas->Brush()->SetStyle(gui::bsSolid);
  canvas->Brush()->SetColor(FillColor);
  canvas->Pen()->SetColor(BorderPenColor);
  canvas->Rectangle({0, 0, WindowSize.cx, WindowSize.cy});
  CommonData->BgChanged = false;
}

// Builds the image on each call without looking at BgChanged, then copies strips 2 pixels wide and
// paints the bars.
void TacComboListWnd::PaintFrame() {
  ReadWindowGeometry(WndHandle);
  PrepareCache();
  if (!DialogLook) FillWindowTransparentCorners(0);
  const win::HDC dc = win::GetWindowDC(WndHandle);
  rtl::TFinally release([&] { win::ReleaseDC(WndHandle, dc); });
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, 2);
  PaintScrollBars(dc);
}

// Finds out where the mouse was released, because with the mouse captured the list gets client
// messages even for points over its bars or outside it.
void TacComboListWnd::WMLButtonUp(rtl::TMessage& Message) {
  ReadWindowGeometry(WndHandle);
  win::POINT p{win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
  win::ClientToScreen(WndHandle, &p);
  // The hit test wants screen coordinates packed in 16 bits each. The casts keep negative ones on
  // a monitor to the left: -5 becomes 0xFFFB and is read back as -5.
  rtl::TMessage hit{win::WM_NCHITTEST, 0, win::MAKELPARAM(uint16_t(p.x), uint16_t(p.y)), 0};
  NCHitTest(hit);
  Message.WParam = win::WPARAM(hit.Result);
  if (hit.Result != win::HTNOWHERE && hit.Result != win::HTCLIENT) {
    // Released over a bar: the bar's press ends; an open list keeps the
    // capture.
    const rtl::TObjectWatch alive(this);
    LButtonUp(Message);
    if (alive.Alive() && SimpleStyle) win::ReleaseCapture();
    return;
  }
  // Over the items: a bar pressed before is let go, and the list gets the
  // release once, as its own (unless the scroll messages freed it).
  const rtl::TObjectWatch alive(this);
  EndBarAction();
  if (!alive.Alive() || Unhooked) return;
  PassOn(Message);
  win::ReleaseCapture();
}

void TacComboListWnd::WndProc(rtl::TMessage& Message) {
  if (Unhooked || !CommonData || !CommonData->Skinned(false) || Message.Msg == SkinCommandMessage) {
    TacEditWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    // These go straight to the list box, past the skin's erasing and the scroll adapter.
    case win::WM_ERASEBKGND:
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      PassOn(Message);
      return;
    case win::WM_NCCALCSIZE:
      NCCalcSize(Message);
      return;
    case win::WM_NCLBUTTONDOWN:
    case win::WM_NCLBUTTONDBLCLK: {
      // The hit code is worked out again on a copy, since the adapter draws and measures the bars
      // itself. A press on a bar is handled; one elsewhere on the frame is dropped.
      rtl::TMessage hit = Message;
      hit.Msg = win::WM_NCHITTEST;
      NCHitTest(hit);
      Message.WParam = win::WPARAM(hit.Result);
      if (hit.Result == win::HTHSCROLL || hit.Result == win::HTVSCROLL) NCLButtonDown(Message);
      return;
    }
    case win::WM_NCPAINT:
      // While Busy is set the message goes on to the edit adapter's frame painting.
      if (Busy) break;
      PaintFrame();
      return;
    case win::WM_LBUTTONUP:
      WMLButtonUp(Message);
      return;
    case LBCB_STARTTRACK:
      ListShown = true;
      break;
    case LBCB_ENDTRACK:
      ListShown = false;
      // The image is rebuilt when the list is shown next.
      CommonData->BgChanged = true;
      break;
    case win::WM_PRINT:
    case win::WM_PRINTCLIENT: {
      if (!Message.WParam || !win::IsWindowVisible(WndHandle)) return;
      PrepareCache();
      PassOn(Message);
      const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
      // The frame is copied into a print just for a list that has items, has no bar part pressed
      // and is not being tracked open. The bars are painted in either case.
      if (Message.Msg == win::WM_PRINT && win::SendMessageA(WndHandle, win::LB_GETCOUNT, 0, 0) > 0 &&
          ScrollTrackState.ClickedPart == spNone && !ListShown)
        CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, 3);
      PaintScrollBars(dc);
      return;
    }
    default:
      break;
  }
  TacEditWnd::WndProc(Message);
  // A move or resize changes what fits in the list, so the bars are worked out after it.
  if (Message.Msg == win::WM_WINDOWPOSCHANGED && !Unhooked) UpdateScrollBars(true);
}

// ---------------------------------------------------------------- keeping an adapter

void SyncEditAdapter(TsCommonData* Data, TacEditWnd*& Adapter) {
  // Brings the adapter in line with the skin state and can be called repeatedly: it creates a
  // missing one, replaces an unhooked one and frees one that is no longer needed.
  if (Data && Data->Skinned(false)) {
    if (Adapter && Adapter->Unhooked) FreeAdapter(Adapter);
    if (!Adapter) {
      auto* owner = Data->OwnerWinControl();
      // Without a window there is nothing to hook; Adapter stays null, and a later call can create
      // it.
      if (owner && owner->HandleAllocated())
        Adapter = rtl::Create<TacEditWnd>(owner->Handle(), true, Data->SkinSection(), Data->SkinManager(), Data);
    }
  } else if (Adapter) {
    FreeAdapter(Adapter);
  }
}

}  // namespace skin
