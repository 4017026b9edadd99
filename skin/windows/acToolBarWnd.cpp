/*
 * Draws a framework tool bar from skin sections in place of the control's own look. Painting comes
 * in through two custom-draw events hooked onto the bar, one for its background and one for each
 * button, and both read a cached image of the whole window that is rebuilt when the background has
 * changed. The message procedure answers skin commands, paints the border around the client area,
 * and follows the mouse and drop-down menus. It keeps the hot index and the dropped button, which
 * the button painter reads, so both must be set before a button is repainted.
 */
#include "skin/windows/acToolBarWnd.h"

#include <algorithm>

#include "platform/framework/ImgList.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"

RTL_IMPLEMENT_CLASS(skin::TacToolBarVCLWnd)

namespace skin {

using rtl::Integer;

namespace {

constexpr win::UINT CN_NOTIFY_ = 0xBC4E;
// The header's code field is unsigned, so it is cast to int before it is compared with these
// negative values.
constexpr int TBN_DELETINGBUTTON_ = -715, TBN_DROPDOWN_ = -710;

// Measures a fixed letter rather than the caption, so image and text line up the same on all
// buttons, even those with an empty caption.
Integer TextHeight(gui::TCanvas* Canvas) {
  win::SIZE size{};
  CanvasTextSize(Canvas, "A", size);
  return size.cy;
}

}  // namespace

TacToolBarVCLWnd::TacToolBarVCLWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section,
                                   TsSkinManager* AManager, TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? "TOOLBAR" : Section, AManager, Data) {}

void TacToolBarVCLWnd::Construct() {
  inherited::Construct();
  // Null when the owner control is of another class. No events are installed then, and the mouse
  // and menu handling in WndProc is skipped.
  ToolBar = CommonData ? dynamic_cast<gui::TToolBar*>(CommonData->OwnerControl) : nullptr;
  InstallEvents();
  if (ToolBar && ToolBar->HandleAllocated()) win::InvalidateRect(WndHandle, nullptr, win::TRUE);
}

void TacToolBarVCLWnd::Destruct() {
  // The handlers are bound to this object, so they have to come off the bar before the base class
  // tears down.
  if (ToolBar && !Unhooked && !AdapterListClearing) ClearEvents();
  inherited::Destruct();
}

// Replaces whatever handlers the bar had. It runs at construction and again when this manager's
// skin is loaded, since removing the skin takes the handlers off.
void TacToolBarVCLWnd::InstallEvents() {
  if (!ToolBar) return;
  ToolBar->SetOnAdvancedCustomDraw(gui::TTBAdvancedCustomDrawEvent(this, &TacToolBarVCLWnd::BarCustomDraw));
  ToolBar->SetOnAdvancedCustomDrawButton(
      gui::TTBAdvancedCustomDrawBtnEvent(this, &TacToolBarVCLWnd::ButtonCustomDraw));
}

void TacToolBarVCLWnd::ClearEvents() {
  // A bar already in destruction is left alone.
  if (!ToolBar || ToolBar->ComponentState().Contains(rtl::csDestroying)) return;
  // Handlers another adapter (or the program) put in meanwhile stay.
  if (ToolBar->OnAdvancedCustomDraw() == gui::TTBAdvancedCustomDrawEvent(this, &TacToolBarVCLWnd::BarCustomDraw))
    ToolBar->SetOnAdvancedCustomDraw(nullptr);
  if (ToolBar->OnAdvancedCustomDrawButton() ==
      gui::TTBAdvancedCustomDrawBtnEvent(this, &TacToolBarVCLWnd::ButtonCustomDraw))
    ToolBar->SetOnAdvancedCustomDrawButton(nullptr);
}

bool TacToolBarVCLWnd::Skinned() { return CommonData && !Unhooked && CommonData->Skinned(true); }

// The client rectangle in window coordinates, found from the distance between the two screen
// origins. A window at (100, 50) whose client area starts at (102, 52) gives a rectangle starting
// at (2, 2). The cache covers the whole window, so anything placed in client coordinates needs
// this offset to read from it.
win::RECT TacToolBarVCLWnd::ClientInWindow() {
  win::RECT window{}, client{};
  win::GetWindowRect(WndHandle, &window);
  win::GetClientRect(WndHandle, &client);
  win::POINT origin{0, 0};
  win::ClientToScreen(WndHandle, &origin);
  win::OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  return client;
}

// Rebuilds the window-sized image of the bar over its parent's background. The geometry is read
// first because the bitmap's size and the origin in the parent depend on it. BgChanged is cleared
// last; callers test it, or a missing bitmap, to decide whether to come here.
void TacToolBarVCLWnd::PrepareCache() {
  ReadWindowGeometry(WndHandle);
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (cache->Width() != WindowSize.cx || cache->Height() != WindowSize.cy) cache->SetSize(WindowSize.cx, WindowSize.cy);
  if (ToolBar) cache->Canvas()->SetFont(ToolBar->Font());
  TParentBgInfo background;
  CommonData->GetParentBgInfo(background);
  PaintControlItem(CommonData, background, 0, 0, {0, 0, WindowSize.cx, WindowSize.cy}, OriginInParent, cache, true);
  CommonData->BgChanged = false;
}

void TacToolBarVCLWnd::BarCustomDraw(gui::TToolBar*, const gui::TRect& ARect, gui::TCustomDrawStage Stage,
                                     bool& DefaultDraw) {
  if (!Skinned()) {
    DefaultDraw = true;
    return;
  }
  const bool held = CommonData->HoldPainting();
  // The pre-paint stage is the one that draws here, and it leaves DefaultDraw as given. The later
  // stages only turn the default drawing off.
  if (Stage != gui::cdPrePaint) DefaultDraw = false;
  if (held || Stage != gui::cdPrePaint) return;
  // Built on demand, so several changes between two paints cost one rebuild.
  if (CommonData->BgChanged || !CommonData->CacheBitmap) PrepareCache();
  const win::RECT c = ClientInWindow();
  // The cache read from the client area's place in the window.
  PaintCacheExcludingControls(ToolBar, CommonData, {c.left, c.top, c.right, c.bottom}, 0, 0, true,
                              ToolBar->Canvas()->Handle(), ARect);
  // A client area smaller than the window means there is a border. The message leads back to
  // PaintBorder, so the border is redrawn from the same cache as the client area.
  if (c.left > 0 || c.top > 0 || c.right < WindowSize.cx || c.bottom < WindowSize.cy)
    win::SendMessageA(WndHandle, win::WM_NCPAINT, 0, 0);
}

// Picks the skin state: 2 pressed, 1 hot, 0 normal. The pressed test comes first, so a checked
// button stays 2 even when disabled. Disabled alone gives 0, while disabled together with hot
// gives 1, as does any other remaining flag.
Integer TacToolBarVCLWnd::ButtonState(gui::TToolButton* Button, gui::TCustomDrawState State) {
  if (State.Contains(gui::cdsSelected) || State.Contains(gui::cdsChecked) || Button->Indeterminate() ||
      Button->Marked())
    return 2;
  gui::TCustomDrawState disabledOnly;
  disabledOnly.Include(gui::cdsDisabled);
  return State.Empty() || State == disabledOnly ? 0 : 1;
}

// Composes the button in a bitmap of its own and copies it to the bar in one go. The layers go
// from the bottom up: bar image and face, border, caption, image, arrow part, disabled look. The
// bar calls it while painting, and RepaintButton calls it with an empty State, in which case the
// hot look comes from HotIndex alone.
void TacToolBarVCLWnd::ButtonCustomDraw(gui::TToolBar*, gui::TToolButton* Button, gui::TCustomDrawState State,
                                        gui::TCustomDrawStage Stage, gui::TTBCustomDrawFlags& Flags,
                                        bool& DefaultDraw) {
  if (!Skinned() || !Button) {
    DefaultDraw = true;
    return;
  }
  DefaultDraw = false;
  if (Stage != gui::cdPrePaint) return;
  TsSkinManager* manager = CommonData->SkinManager();
  // A button or bar disabled under the mouse is hot no longer.
  if (!ToolBar->Customizing() && Button->Index() == HotIndex && Button->Enabled() && ToolBar->Enabled())
    State.Include(gui::cdsHot);
  if (!Button->Enabled()) State.Include(gui::cdsDisabled);
  // These keep the control from adding its own edges and etched disabled look to the skinned
  // button.
  Flags.Include(gui::tbNoEdges);
  Flags.Include(gui::tbNoEtchedEffect);
  if (CommonData->BgChanged || !CommonData->CacheBitmap) PrepareCache();
  const Integer w = Button->Width(), h = Button->Height();
  if (w <= 0 || h <= 0) return;
  rtl::TOwnedPtr<gui::TBitmap> bmp(CreateBitmap32(w, h));
  gui::TCanvas* canvas = bmp->Canvas();
  canvas->SetFont(ToolBar->Font());
  const Integer state = ButtonState(Button, State);
  // A pressed button's caption and image move one pixel right and down.
  const Integer p = state == 2 ? 1 : 0;
  // The bar's image under the button, through its borders.
  const win::RECT c = ClientInWindow();
  TParentBgInfo bar;
  // Button positions count from the client area, the cache from the window corner. With a 2 pixel
  // border, a button at 23 reads the cache from 25.
  MakeParentBgInfo(CommonData->CacheBitmap, Button->Left() + c.left, Button->Top() + c.top, bar);
  const Integer section = manager->GetSectionIndex("TOOLBUTTON");
  PaintSectionBackground(section, "TOOLBUTTON", bar, state, {0, 0, w, h}, {0, 0}, bmp.get(), manager);
  const Integer border = manager->GetMaskIndex(section, "TOOLBUTTON", "BORDERSMASK");
  if (manager->IsValidMaskIndex(border))
    PaintSkinMask(bmp.get(), {0, 0, w, h}, 0, bar, manager->ma[size_t(border)], state, true);
  gui::TCustomImageList* images = ToolBar->Images();
  // An index outside the list counts as no image, and the caption is then laid out as if alone.
  const Integer index = Button->ImageIndex();
  const bool hasImage = images && index >= 0 && index < images->Count();
  const Integer textHeight = TextHeight(canvas);
  // A drop-down button's arrow part is drawn on its own: the face, and
  // the caption centred in it, end where the arrow part begins.
  const bool dropDown = Button->Style() == gui::tbsDropDown;
  // With a scroll bar width of 17 the arrow part takes 15 pixels, leaving a face of 25 on a button
  // 40 wide.
  const Integer arrowWidth = dropDown ? win::GetSystemMetrics(win::SM_CXVSCROLL) - 2 : 0;
  const Integer faceWidth = w - arrowWidth;
  if (ToolBar->ShowCaptions()) {
    win::RECT r{};
    if (ToolBar->List()) {
      // In list mode the caption stands to the right of the image, or starts at the left edge when
      // there is none.
      r = {hasImage ? images->Width() + 6 : 1, 2, faceWidth - 2, h - 2};
    } else {
      win::SIZE size{};
      const std::string caption = Button->Caption();
      CanvasTextSize(canvas, caption.empty() ? " " : caption, size);
      // Image and caption are centred as one block with 3 pixels between them. For a face 60 wide
      // and 40 high, a caption 30 wide, text 13 high and an image 16 high, dx is 15 and b is 4.
      // The text rectangle becomes {14, 23, 47, 36}, just the 13 pixels the line needs.
      const Integer dx = (faceWidth - size.cx) / 2;
      const Integer b = hasImage ? (h - images->Height() - textHeight - 3) / 2 : (h - textHeight) / 2;
      r = {dx - 1, hasImage ? b + images->Height() + 3 : b, faceWidth - dx + 2, h - b};
    }
    win::OffsetRect(&r, p, p);
    const Integer textSection = FindParentSectionIndex(Button, section, manager);
    // Captions have two looks here, so hot and pressed share index 1.
    DrawSkinText(canvas, Button->Caption(), true, r, 0x25, textSection, state != 0 ? 1 : 0, manager);
  }
  if (hasImage) {
    // Hot images serve both the hot and the pressed state. An index the hot list does not reach
    // falls back to the normal list.
    gui::TCustomImageList* list = state != 0 && ToolBar->HotImages() && index < ToolBar->HotImages()->Count()
                                      ? ToolBar->HotImages()
                                      : images;
    // Centred over the whole button, then moved 8 pixels left on a drop-down button to make room
    // for the arrow. An image 16 wide on a button 40 wide starts at 13, or at 5 with an arrow.
    const Integer left = ToolBar->List() ? 5 : (w - list->Width()) / 2 + 1 - (Button->Style() == gui::tbsDropDown ? 8 : 0);
    const Integer top =
        ToolBar->List() ? (h - list->Height()) / 2
                        : (h - list->Height() - (ToolBar->ShowCaptions() ? textHeight + 3 : 0)) / 2;
    // The image is drawn on a plain ground of this colour, which then goes to the copy as the key
    // that tells the ground from the image.
    const gui::TColor key = list->BkColor() == gui::clNone ? gui::clFuchsia : list->BkColor();
    rtl::TOwnedPtr<gui::TBitmap> glyph(CreateBitmap32(list->Width(), list->Height()));
    glyph->Canvas()->Brush()->SetColor(key);
    glyph->Canvas()->FillRect({0, 0, list->Width(), list->Height()});
    list->Draw(glyph->Canvas(), 0, 0, index);
    CopyGlyphKeyed(bmp.get(), glyph.get(), left + p, top + p, Integer(key));
  }
  // The glyph is borrowed from the scroll bar's bottom button. Without a valid one no arrow is
  // drawn, though the face still ends where the arrow part would begin.
  const Integer arrow = manager->CommonIndexes.ScrollParts[TsCommonIndexes::spBtnBottom].Glyph;
  if (dropDown && manager->IsValidMaskIndex(arrow)) {
    // Pressed while its menu is open or the button is down; hot with the
    // button.
    const Integer arrowState = (Button == DroppedButton && Button->DropdownMenu()) || Button->Down() ? 2
                               : State.Contains(gui::cdsHot)                                           ? 1
                                                                                                       : 0;
    // The arrow part gets a border of its own over the bar's image, read faceWidth further right,
    // so it can look pressed while the face does not.
    if (manager->IsValidMaskIndex(border)) {
      TParentBgInfo under;
      MakeParentBgInfo(CommonData->CacheBitmap, Button->Left() + c.left + faceWidth, Button->Top() + c.top, under);
      PaintSkinMask(bmp.get(), {faceWidth, 0, w, h}, 0, under, manager->ma[size_t(border)], arrowState, true);
    }
    const TsMaskData& m = manager->ma[size_t(arrow)];
    const Integer aw = MaskFrameWidth(m), ah = MaskFrameHeight(m);
    // The glyph blends over what the bitmap already holds, so the bitmap serves as its own
    // background.
    TParentBgInfo self;
    MakeParentBgInfo(bmp.get(), 0, 0, self);
    // With an arrow part 15 wide after a face of 25, a glyph 7 wide starts at (15 - 7 - 3) / 2 +
    // 25 + 2 = 29, the division dropping the half.
    DrawMaskGlyph(bmp.get(), {(arrowWidth - aw - 3) / 2 + faceWidth + 2, (ToolBar->ButtonHeight() - ah) / 2},
                  arrowState, 1, m, self);
  }
  // Comes last so that it covers caption, image and arrow alike.
  if (!Button->Enabled() || Button->Indeterminate()) {
    TParentBgInfo parent;
    MakeParentBgInfo(CommonData->CacheBitmap, Button->Left() + c.left, Button->Top() + c.top, parent);
    ApplyDisabledLook(bmp.get(), 1, ToolBar, parent, {0, 0});
  }
  // The target is in client coordinates. RepaintButton shifts its window DC to match.
  win::BitBlt(ToolBar->Canvas()->Handle(), Button->Left(), Button->Top(), w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
}

// Finds the button under a client point by asking the bar for each item's rectangle. If the bar
// gives no rectangle, r stays empty and holds no point. The result is -1 outside the buttons.
Integer TacToolBarVCLWnd::ButtonAt(const win::POINT& P) {
  if (!ToolBar) return -1;
  const rtl::TObjectWatch alive(this);
  for (Integer i = 0; i < ToolBar->ButtonCount(); ++i) {
    win::RECT r{};
    win::SendMessageA(WndHandle, win::TB_GETITEMRECT, win::WPARAM(i), win::LPARAM(&r));
    // The bar's procedures may free buttons, the bar or this adapter: the
    // button is the one at the index once the bar has answered.
    if (!alive.Alive() || !ToolBar || Unhooked) return -1;
    if (!win::PtInRect(&r, P) || i >= ToolBar->ButtonCount()) continue;
    const gui::TToolButtonStyle style = ToolBar->Buttons(i)->Style();
    // The first item holding the point decides. Separators and other styles count as no button.
    return style == gui::tbsButton || style == gui::tbsCheck || style == gui::tbsDropDown ? i : -1;
  }
  return -1;
}

// Draws one button at once, without waiting for a paint message. An index outside the bar, such as
// the -1 for no button, is ignored, so callers may pass it unchecked.
void TacToolBarVCLWnd::RepaintButton(Integer Index) {
  if (!ToolBar || Index < 0 || Index >= ToolBar->ButtonCount()) return;
  gui::TToolButton* button = ToolBar->Buttons(Index);
  if (!button->Visible()) return;
  const win::HDC dc = win::GetWindowDC(WndHandle);
  const int saved = win::SaveDC(dc);
  rtl::TFinally release([&] {
    win::RestoreDC(dc, saved);
    win::ReleaseDC(WndHandle, dc);
  });
  const win::RECT c = ClientInWindow();
  // A window DC starts at the window corner. With the client area at (2, 2) the origin becomes -2,
  // so logical 0 lands on device pixel 2 and the painter can use client coordinates.
  win::SetWindowOrgEx(dc, -c.left, -c.top, nullptr);
  ToolBar->Canvas()->SetHandle(dc);
  // Scope guards run in reverse order, so the canvas lets go of the DC before it is restored and
  // released.
  rtl::TFinally clear([&] { ToolBar->Canvas()->SetHandle(nullptr); });
  gui::TTBCustomDrawFlags flags;
  bool defaultDraw = true;
  ButtonCustomDraw(ToolBar, button, {}, gui::cdPrePaint, flags, defaultDraw);
}

// Copies the part of the cache outside the client area onto the window, and does nothing when the
// client area fills the window. Given is null for a normal border paint and the message's DC when
// printing.
void TacToolBarVCLWnd::PaintBorder(win::HDC Given) {
  ReadWindowGeometry(WndHandle);
  const win::RECT c = ClientInWindow();
  if (c.left == 0 && c.top == 0 && c.right == WindowSize.cx && c.bottom == WindowSize.cy) return;
  if (CommonData->BgChanged || !CommonData->CacheBitmap) PrepareCache();
  TOwnDC dc(WndHandle, Given, true);
  const win::HDC src = CommonData->CacheBitmap->Canvas()->Handle();
  const Integer w = WindowSize.cx, h = WindowSize.cy, cw = c.right - c.left, ch = c.bottom - c.top;
  // Four strips, none touching the client area. For a 200 x 30 window with a 2 pixel border, top
  // and bottom are 200 x 2, left and right 2 x 26.
  win::BitBlt(dc, 0, 0, w, c.top, src, 0, 0, win::SRCCOPY);
  win::BitBlt(dc, 0, c.top, c.left, ch, src, 0, c.top, win::SRCCOPY);
  win::BitBlt(dc, 0, c.bottom, w, h - c.bottom, src, 0, c.bottom, win::SRCCOPY);
  win::BitBlt(dc, c.right, c.top, w - c.right, ch, src, c.right, c.top, win::SRCCOPY);
  (void)cw;
}

// Works in three steps: skin commands, messages answered before the base class, and follow-up work
// after it. Cases that return early never reach the base class.
void TacToolBarVCLWnd::WndProc(rtl::TMessage& Message) {
  if (Message.Msg == SkinCommandMessage && CommonData) {
    const bool ours = Message.LParam == win::LPARAM(CommonData->SkinManager());
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinLoaded:
        // Another manager's skin takes nothing of the bar (the program may
        // draw it itself meanwhile).
        if (ours) InstallEvents();
        break;
      case scSkinRemoved:
        if (ours) {
          ClearEvents();
          // The pointer is only good for the drawing of an open menu, so it is dropped with the
          // skin.
          DroppedButton = nullptr;
        }
        break;
      case scSkinRefresh:
        if (ours) DroppedButton = nullptr;
        break;
      case scGetBackground:
        if (auto* request = reinterpret_cast<TBgRequest*>(Message.LParam)) {
          ReadWindowGeometry(WndHandle);
          CommonData->AnswerBgRequest(*request, 0, WndHandle);
          const win::RECT c = ClientInWindow();
          // Whoever asks counts from the client area, while the answer describes the whole window,
          // so the offset is added after it is filled in.
          request->X += c.left;
          request->Y += c.top;
        }
        return;
      default:
        break;
    }
  }
  // Taken before the base class runs, which may unhook the adapter. The follow-up work therefore
  // checks Unhooked again.
  const bool skinned = Skinned();
  if (skinned) {
    switch (Message.Msg) {
      case win::WM_ERASEBKGND:
        // Reports the background as erased; BarCustomDraw covers it, and erasing first would
        // flicker.
        Message.Result = 1;
        return;
      case win::WM_NCPAINT:
        if (!AnimationRunning) PaintBorder(nullptr);
        Message.Result = 0;
        return;
      case win::WM_PRINT: {
        const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
        PaintBorder(dc);
        const win::RECT c = ClientInWindow();
        const int saved = win::SaveDC(dc);
        // The client part is painted by an ordinary paint message carrying this DC. The origin is
        // moved to the client area and the clip keeps that painting off the border just drawn.
        win::OffsetWindowOrgEx(dc, -c.left, -c.top, nullptr);
        win::IntersectClipRect(dc, 0, 0, c.right - c.left, c.bottom - c.top);
        win::SendMessageA(WndHandle, win::WM_PAINT, win::WPARAM(dc), 0);
        win::RestoreDC(dc, saved);
        return;
      }
      case CN_NOTIFY_: {
        const auto* header = reinterpret_cast<const win::NMHDR*>(Message.LParam);
        if (header && int(header->code) == TBN_DELETINGBUTTON_ && ToolBar && HotIndex >= ToolBar->ButtonCount())
          HotIndex = -1;
        // The button is remembered and drawn pressed before the base class gets the notification.
        // The case breaks rather than returns, so the notification still goes on.
        if (header && int(header->code) == TBN_DROPDOWN_ && ToolBar) {
          const auto* bar = reinterpret_cast<const win::NMTOOLBARA*>(Message.LParam);
          if (bar->iItem >= 0 && bar->iItem < ToolBar->ButtonCount()) {
            DroppedButton = ToolBar->Buttons(bar->iItem);
            RepaintButton(bar->iItem);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  TacMainWnd::WndProc(Message);
  // A bar that outlives its window (made again, or moved to another form)
  // must not call an adapter that is freed once its item goes.
  if (Unhooked && (Message.Msg == win::WM_DESTROY || Message.Msg == win::WM_NCDESTROY)) ClearEvents();
  if (!skinned || Unhooked || !ToolBar) return;
  switch (Message.Msg) {
    case win::WM_SIZE:
      win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE);
      break;
    case win::WM_MOUSEMOVE: {
      if (ToolBar->Customizing() || ToolBar->ComponentState().Contains(rtl::csDesigning)) break;
      const rtl::TObjectWatch alive(this);
      const Integer index = ButtonAt({win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)});
      if (!alive.Alive() || !ToolBar || Unhooked) break;
      // Over a disabled button the hot index stays as it was; over no button it becomes -1.
      if (index == HotIndex || (index >= 0 && !ToolBar->Buttons(index)->Enabled())) break;
      const Integer old = HotIndex;
      HotIndex = index;
      // The index is already changed here, so the old button is drawn normal and the new one hot.
      // Buttons that are down are skipped: RepaintButton passes no state, and ButtonState does not
      // look at Down, so they would lose their pressed face.
      for (Integer i : {old, index})
        if (i >= 0 && i < ToolBar->ButtonCount() && !ToolBar->Buttons(i)->Down()) RepaintButton(i);
      break;
    }
    case gui::CN_DROPDOWNCLOSED: {
      // The button whose menu closed is drawn let go, whether or not the
      // mouse was over it.
      const Integer old = HotIndex;
      Integer dropped = -1;
      // The pointer is only compared, never followed, since the button may have been freed while
      // its menu was open.
      for (Integer i = 0; DroppedButton && i < ToolBar->ButtonCount(); ++i)
        if (ToolBar->Buttons(i) == DroppedButton) dropped = i;
      HotIndex = -1;
      DroppedButton = nullptr;
      RepaintButton(old);
      // Both indexes are often the same button, which is then drawn once.
      if (dropped != old) RepaintButton(dropped);
      break;
    }
    case win::WM_ENABLE: {
      // A disabled bar hears no mouse: the mouse may be gone when it is
      // enabled again.
      if (Message.WParam) break;
      const Integer old = HotIndex;
      HotIndex = -1;
      if (old >= 0 && old < ToolBar->ButtonCount() && !ToolBar->Buttons(old)->Down()) RepaintButton(old);
      break;
    }
    case win::CM_MOUSELEAVE: {
      if (ToolBar->Customizing() || ToolBar->ComponentState().Contains(rtl::csDesigning)) break;
      const Integer old = HotIndex;
      // Cleared before the repaint, or the painter would draw the button hot again.
      HotIndex = -1;
      if (old >= 0 && old < ToolBar->ButtonCount() && !ToolBar->Buttons(old)->Down()) RepaintButton(old);
      break;
    }
    default:
      break;
  }
}

}  // namespace skin
