/*
 * Paints skinned panels, child windows that show their parent's background, and size grips, each
 * from its own window procedure. For a panel, PrepareCache draws the whole window, frame and
 * caption included, into one image; PaintWindow shows its client part and PaintBorderRing the ring
 * around it. Both call FollowPanel first, so that changed bevels mark the image stale through
 * BgChanged, which PrepareCache clears again. Calls that reach the owner, its children or the
 * parent may free objects in use, which is why watches and repeated tests stand after several of
 * them.
 */
#include "skin/windows/acPanelWnd.h"

#include <algorithm>

#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"

RTL_IMPLEMENT_CLASS(skin::TacPanelWnd)
RTL_IMPLEMENT_CLASS(skin::TacTransPanelWnd)
RTL_IMPLEMENT_CLASS(skin::TacSizerWnd)

namespace skin {

using rtl::Integer;

namespace {

// Null when there is no data or the owner is another kind of control; the panel code then does
// without bevels and alignment.
gui::TCustomPanel* PanelOf(TsCommonData* Data) {
  return Data ? dynamic_cast<gui::TCustomPanel*>(Data->OwnerControl) : nullptr;
}

}  // namespace

// The outer bevel decides first. Raised outside and lowered inside, or the reverse, gives the
// group box; raised with any other inner bevel gives PANEL. Without an outer bevel the inner one
// is ignored and the border style chooses.
std::string PanelSectionOf(gui::TCustomPanel* Panel) {
  if (!Panel) return "";
  const gui::TBevelCut outer = Panel->PanelBevelOuter(), inner = Panel->PanelBevelInner();
  switch (outer) {
    case gui::bvLowered:
      return inner == gui::bvRaised ? "GROUPBOX" : "PANEL_LOW";
    case gui::bvRaised:
      return inner == gui::bvLowered ? "GROUPBOX" : "PANEL";
    default:
      return Panel->BorderStyle() != gui::bsNone ? "PANEL_LOW" : "CHECKBOX";
  }
}

// ---------------------------------------------------------------- panel

TacPanelWnd::TacPanelWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* AManager,
                         TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? PanelSectionOf(PanelOf(Data)) : Section, AManager, Data),
      FSectionFromBevels(Section.empty()) {}

void TacPanelWnd::Construct() {
  inherited::Construct();
  Panel = PanelOf(CommonData);
  // Stays empty when the creator named a section, and FollowPanel takes that as a sign to leave
  // the section alone.
  if (FSectionFromBevels && Panel) FBevelSection = PanelSectionOf(Panel);
  if (Panel)
    FLook = {int(Panel->PanelBevelOuter()), int(Panel->PanelBevelInner()), Panel->PanelBevelWidth(),
             Panel->BorderWidth()};
}

void TacPanelWnd::FollowPanel() {
  if (!Panel) return;
  const TPanelLook look{int(Panel->PanelBevelOuter()), int(Panel->PanelBevelInner()), Panel->PanelBevelWidth(),
                        Panel->BorderWidth()};
  if (look == FLook) return;
  // Stored before the section is set, since that may repaint at once and come back here: the
  // nested call then finds no difference and returns.
  FLook = look;
  CommonData->BgChanged = true;
  // A section the program set since is the program's.
  const std::string section = PanelSectionOf(Panel);
  // A panel that began as PANEL and gets a lowered outer bevel moves to PANEL_LOW, but only while
  // its section is still the PANEL chosen here.
  if (FBevelSection.empty() || CommonData->SkinSection() != FBevelSection || section == FBevelSection) return;
  FBevelSection = section;
  CommonData->SetSkinSection(section);
}

// Also the null test for WndProc: past it, the data and its owner control are known to exist.
bool TacPanelWnd::AcceptsControls() const {
  return CommonData && CommonData->OwnerControl &&
         CommonData->OwnerControl->ControlStyle().Contains(gui::csAcceptsControls);
}

win::RECT TacPanelWnd::CaptionRect() {
  gui::TControl* owner = CommonData->OwnerControl;
  win::RECT r = owner ? owner->ClientRect() : win::RECT{0, 0, WindowSize.cx, WindowSize.cy};
  if (Panel) {
    // Each bevel present adds its width: a border of 3 with both bevels of width 1 insets the
    // caption by 5 on every side.
    Integer inset = Panel->BorderWidth();
    if (Panel->PanelBevelInner() != gui::bvNone) inset += Panel->PanelBevelWidth();
    if (Panel->PanelBevelOuter() != gui::bvNone) inset += Panel->PanelBevelWidth();
    win::InflateRect(&r, -inset, -inset);
  }
  return r;
}

win::RECT TacPanelWnd::ClientInWindow() const {
  win::RECT window{}, client{};
  win::GetWindowRect(WndHandle, &window);
  win::GetClientRect(WndHandle, &client);
  win::POINT origin{0, 0};
  win::ClientToScreen(WndHandle, &origin);
  // The distance between the two screen origins is the frame's thickness at the left and top. A
  // window at (100, 100) whose client area of 200 by 80 starts at (104, 123) gives {4, 23, 204,
  // 103}.
  const Integer x = origin.x - window.left, y = origin.y - window.top;
  return {x, y, x + client.right, y + client.bottom};
}

// Needs an owner control, which is read without a test; PaintBorderRing checks for one before it
// calls.
void TacPanelWnd::PrepareCache() {
  gui::TControl* owner = CommonData->OwnerControl;
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const Integer w = owner->Width(), h = owner->Height();
  if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
  TParentBgInfo background;
  CommonData->GetParentBgInfo(background);
  PaintControlItem(CommonData, background, 0, 0, {0, 0, w, h}, {owner->Left(), owner->Top()}, cache, true);
  // The caption, centred on the height of "W".
  gui::TCanvas* canvas = cache->Canvas();
  canvas->SetFont(owner->Font());
  canvas->Brush()->SetStyle(gui::bsClear);
  // The cache is the whole window: the caption goes where the client
  // area lies in it.
  win::RECT area = CaptionRect();
  const win::RECT client = ClientInWindow();
  win::OffsetRect(&area, client.left, client.top);
  win::SIZE size{};
  CanvasTextSize(canvas, "W", size);
  // One line of text is centred in the area: from 10 to 50 with a height of 14, the top is (50 +
  // 10 - 14) / 2 = 23 and the bottom 37.
  win::RECT r{area.left, (area.bottom + area.top - size.cy) / 2, area.right, 0};
  r.bottom = r.top + size.cy;
  const win::UINT flags = Panel ? TextAlignmentFlags(Panel, Panel->Alignment()) | win::DT_WORDBREAK | win::DT_VCENTER
                                : win::DT_CENTER | win::DT_VCENTER;
  DrawControlText(canvas, WindowText, owner->Enabled(), r, flags, CommonData, false);
  // Cleared last, once the face and the caption are both in the image.
  CommonData->BgChanged = false;
}

void TacPanelWnd::PaintWindow(win::HDC Given) {
  auto* owner = CommonData->OwnerWinControl();
  if (!owner || owner->ComponentState().Contains(rtl::csDestroying)) return;
  FollowPanel();
  // A new section repaints the panel from the owner at once (the handlers
  // that runs may free it or take its window).
  if (!Serving() || !CommonData) return;
  if (CommonData->HoldPainting()) return;
  TOwnDC dc(owner->Handle(), Given, true);
  const int saved = win::SaveDC(dc);
  // Declared after dc, so it runs before dc is destroyed and the state is restored while the DC is
  // still held.
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  // Read before HalfVisible is set anew below: what counts is whether the previous painting was
  // partial.
  const bool prepare = CommonData->HalfVisible || CommonData->BgChanged;
  const rtl::TObjectWatch data(CommonData);
  const bool allowed = CommonData->RepaintAllowed();
  if (!data.Alive()) return;
  if (allowed) {
    win::RECT clip{};
    win::GetClipBox(dc, &clip);
    // A panel of 200 by 100 with a clip box of 200 by 40 counts as half visible, so the next
    // painting makes the image again.
    CommonData->HalfVisible =
        clip.right - clip.left != owner->Width() || clip.bottom - clip.top != owner->Height() ? 1 : 0;
  } else {
    CommonData->HalfVisible = 0;
  }
  if (prepare) PrepareCache();
  const win::RECT client = ClientInWindow();
  const Integer w = client.right - client.left, h = client.bottom - client.top;
  PaintCacheExcludingControls(owner, CommonData, client, 0, 0, true, dc, {0, 0, w, h});
  // Graphic controls have no window to paint themselves in, so they are drawn over the face, after
  // it.
  PaintGraphicControls(dc, owner, {0, 0}, true);
  RepaintChildControls(owner);
}

void TacPanelWnd::PaintBorderRing(win::HDC Given) {
  FollowPanel();
  if (!Serving() || !CommonData) return;
  // Refreshes WindowSize, from which the ring's width and height are taken below.
  ReadWindowGeometry(WndHandle);
  TOwnDC dc(WndHandle, Given, true);
  SendSkinCommand(WndHandle, scPrepareCache, 0);
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  // The frame comes before the erase that prepares the image: an image of
  // another size, or of what changed since, is made again first.
  gui::TBitmap* image = CommonData->CacheBitmap;
  if (CommonData->OwnerControl && (!image || CommonData->BgChanged || image->Width() != w || image->Height() != h))
    PrepareCache();
  // Without an owner control no image is made above, so there may still be none.
  if (!CommonData->CacheBitmap) return;
  // Every part of the window outside its client area, however thick each
  // side is: none is left showing what the screen held there before.
  const win::RECT c = ClientInWindow();
  const win::HDC cache = CommonData->CacheBitmap->Canvas()->Handle();
  // The top and bottom strips take the full width and so hold the corners; the side strips fill
  // the height between. With a window of 208 by 107 and a client area of {4, 23, 204, 103}, they
  // are 208 by 23, 208 by 4, and twice 4 by 80.
  win::BitBlt(dc, 0, 0, w, c.top, cache, 0, 0, win::SRCCOPY);
  win::BitBlt(dc, 0, c.bottom, w, h - c.bottom, cache, 0, c.bottom, win::SRCCOPY);
  win::BitBlt(dc, 0, c.top, c.left, c.bottom - c.top, cache, 0, c.top, win::SRCCOPY);
  win::BitBlt(dc, c.right, c.top, w - c.right, c.bottom - c.top, cache, c.right, c.top, win::SRCCOPY);
}

void TacPanelWnd::WndProc(rtl::TMessage& Message) {
  if (!AcceptsControls()) {
    TacMainWnd::WndProc(Message);
    return;
  }
  // Kept in a local because the base procedure may let the window go, while some cases still need
  // the handle afterwards.
  const win::HWND handle = WndHandle;
  auto* owner = CommonData->OwnerWinControl();
  if (Message.Msg == SkinCommandMessage) {
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinLoaded:
      case scSkinRefresh: {
        // A child told may free the panel.
        const rtl::TObjectWatch ownerAlive(owner);
        // The panel takes in the skin before its children are told, so a child that asks for its
        // parent's background meets the new state.
        TacMainWnd::WndProc(Message);
        if (owner && ownerAlive.Alive()) BroadcastToChildControls(owner, Message);
        return;
      }
      case scSkinRemoved: {
        // Another manager's skin going leaves this panel as it is.
        if (Message.LParam == win::LPARAM(CommonData->SkinManager())) {
          // The index belongs to the skin that is going, so it is dropped before the base
          // procedure runs.
          CommonData->SectionIndex = -1;
          auto style = CommonData->OwnerControl->ControlStyle();
          style.Exclude(gui::csOpaque);
          CommonData->OwnerControl->SetControlStyle(style);
        }
        TacMainWnd::WndProc(Message);
        return;
      }
      case scRepaint:
        CommonData->Updating = false;
        // This only marks the window: without RDW_UPDATENOW the drawing comes later, with the next
        // paint, and repeated commands fall together.
        win::RedrawWindow(handle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
        return;
      case scIsSkinned:
        Message.Result = 1;
        return;
      case scPrepareCache:
        // Nothing to do: PaintWindow and PaintBorderRing make the image themselves when it is
        // stale.
        return;
      case scGetApplication:
        Message.Result = win::LRESULT(gui::Application);
        return;
      default:
        TacMainWnd::WndProc(Message);
        return;
    }
  }
  if (!CommonData->Skinned()) {
    TacMainWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_SETTEXT:
      // A hidden window goes the plain way, because turning redraw on again with WM_SETREDRAW
      // would give it the visible style.
      if (!win::IsWindowVisible(handle)) break;
      // Redraw is off while the text is set, so the default procedure cannot draw its own caption
      // over the skin.
      win::SendMessageA(handle, win::WM_SETREDRAW, 0, 0);
      TacMainWnd::WndProc(Message);
      win::SendMessageA(handle, win::WM_SETREDRAW, 1, 0);
      // The caption is part of the image, so a new text makes the image stale before the paint
      // sent next.
      CommonData->BgChanged = true;
      win::SendMessageA(handle, win::WM_PAINT, 0, 0);
      return;
    case win::WM_PAINT:
      // The panel is drawn during its erase.
      PaintDuringErase(handle);
      return;
    case win::WM_ERASEBKGND:
      PaintWindow(reinterpret_cast<win::HDC>(Message.WParam));
      Message.Result = 1;
      return;
    case win::WM_UPDATEUISTATE:
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      PaintBorderRing(nullptr);
      Message.Result = 0;
      return;
    case win::WM_PARENTNOTIFY:
      TacMainWnd::WndProc(Message);
      // The low word of wParam holds the event; only the creation of a child matters here.
      if ((Message.WParam & 0xFFFF) == win::WM_CREATE) NotifyParentFormLoaded(CommonData->OwnerControl);
      return;
    case win::WM_PRINT: {
      // The DC shows the whole window: the client part starts inside the
      // border.
      const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
      const win::RECT client = ClientInWindow();
      win::POINT previous{};
      // With the client area at (4, 23), an origin of (0, 0) becomes (-4, -23), so that logical
      // (0, 0) falls on the client corner. The old origin is set back before the ring is drawn, as
      // that works in window coordinates.
      win::OffsetWindowOrgEx(dc, -client.left, -client.top, &previous);
      PaintWindow(dc);
      win::SetWindowOrgEx(dc, previous.x, previous.y, nullptr);
      PaintBorderRing(dc);
      return;
    }
    case win::CM_SHOWINGCHANGED:
      if (owner && owner->Visible()) {
        NotifyParentFormLoaded(owner);
        for (const TSkinCommand command : {scSkinLoaded, scSkinRefresh}) {
          // Each command gets a fresh message, so a result or change left by a child does not
          // carry into the next one. The command travels in the high word of wParam.
          rtl::TMessage m{};
          m.Msg = SkinCommandMessage;
          m.WParam = win::WPARAM(command) << 16;
          m.LParam = win::LPARAM(Manager);
          BroadcastToChildControls(owner, m);
        }
      }
      break;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
  if (Message.Msg == win::WM_WINDOWPOSCHANGING) win::SendMessageA(handle, win::WM_NCPAINT, 0, 0);
}

// ---------------------------------------------------------------- transparent page

void TacTransPanelWnd::PaintWindow(win::HDC Given) {
  ReadWindowGeometry(WndHandle);
  win::PAINTSTRUCT ps{};
  win::BeginPaint(WndHandle, &ps);
  // Ends the painting on every way out, as BeginPaint requires.
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  TOwnDC dc(WndHandle, Given, true);
  // The parent's background can change without this window being told, so the image counts as
  // stale at each painting.
  CommonData->BgChanged = true;
  SendSkinCommand(WndHandle, scPrepareCache, 0);
  const win::RECT all{0, 0, WindowSize.cx, WindowSize.cy};
  PaintCacheExcludingWindows(WndHandle, CommonData, all, 0, 0, false, dc, all);
}

void TacTransPanelWnd::WndProc(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_ERASEBKGND:
      // Without skin data there is nothing to draw from, and the base procedure erases.
      if (!CommonData) break;
      PaintWindow(reinterpret_cast<win::HDC>(Message.WParam));
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      Message.Result = 0;
      return;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
}

// ---------------------------------------------------------------- size grip

void TacSizerWnd::PaintGrip(win::HDC Given) {
  ReadWindowGeometry(WndHandle);
  win::PAINTSTRUCT ps{};
  win::BeginPaint(WndHandle, &ps);
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  TOwnDC dc(WndHandle, Given);
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  rtl::TOwnedPtr<gui::TBitmap> bmp(CreateBitmap32(w, h));
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  // The returns from here on draw nothing, yet the paint is ended by the guard above.
  if (!manager) return;
  const Integer mask = manager->GetMaskIndex(manager->GetSectionIndex("GLOBALINFO"), "GLOBALINFO", "GRIPIMAGE");
  if (!manager->IsValidMaskIndex(mask)) return;
  TBgRequest request;
  request.Rect = {0, 0, w, h};
  // The grip's place in its parent, so that the piece of background fetched is the one lying under
  // it.
  request.X = OriginInParent.x;
  request.Y = OriginInParent.y;
  request.DC = bmp->Canvas()->Handle();
  request.Fill = 1;
  // The parent's answer may free the skin: nothing of it is read then.
  const rtl::TObjectWatch managerAlive(manager);
  GetWindowBackground(request, ParentHandle, 1);
  if (!managerAlive.Alive() || !manager->IsValidMaskIndex(mask)) return;
  const TsMaskData& m = manager->ma[size_t(mask)];
  // The mask holds its images side by side and its rows one below the other: 48 by 32 with three
  // images and MaskRows 1 gives 16 by 16. The max keeps a count of zero from dividing.
  const Integer fw = (m.R.right - m.R.left) / std::max<Integer>(m.ImageCount, 1),
                fh = (m.R.bottom - m.R.top) / (m.MaskRows + 1);
  TParentBgInfo self;
  MakeParentBgInfo(bmp.get(), 0, 0, self);
  // The grip sits in the lower right corner: 16 by 16 in a window of 20 by 20 starts at (4, 4). In
  // a smaller window the start is held at 0.
  DrawMaskGlyph(bmp.get(), {std::max<Integer>(w - fw, 0), std::max<Integer>(h - fh, 0)}, 0, 1, m, self);
  win::BitBlt(dc, 0, 0, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void TacSizerWnd::WndProc(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_PAINT:
      PaintGrip(reinterpret_cast<win::HDC>(Message.WParam));
      return;
    case win::WM_ERASEBKGND:
    case win::WM_NCPAINT:
      // Nothing is erased, since WM_PAINT covers the window in one copy; a separate erase would
      // flicker.
      return;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
  if (Message.Msg == win::WM_NCHITTEST) {
    // Set after the base procedure so that its answer is replaced: the whole window counts as a
    // lower right sizing corner.
    Message.Result = win::HTBOTTOMRIGHT;
    if (DefaultManager && win::IsWindowEnabled(WndHandle)) DefaultManager->SetActiveControl(nullptr);
  }
}

}  // namespace skin
