/*
 * Draws check boxes, radio buttons and group boxes of standard windows with the skin's bitmaps in
 * place of their own look. Window messages enter through WndProc, which either answers them with
 * skinned painting or hands them to the base adapter. Each paint rereads the window's geometry,
 * composes the whole face in the cache bitmap of the common data (parent background, item,
 * caption, glyph) and copies it to the screen. BgChanged in the common data says whether that
 * cache is out of date. Check and focus state are read back from the button itself, so the
 * previous handler must process a change before the face is redrawn.
 */
#include "skin/windows/acCheckWnd.h"

#include <algorithm>

#include "platform/framework/Controls.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Button.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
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
#include "skin/windows/acSBUtils.h"

RTL_IMPLEMENT_CLASS(skin::TacCheckBoxWnd)
RTL_IMPLEMENT_CLASS(skin::TacGroupBoxWnd)

namespace skin {

using rtl::Integer;

namespace {

win::DWORD StyleOf(win::HWND Wnd) { return win::DWORD(win::GetWindowLongA(Wnd, win::GWL_STYLE)); }
bool RightToLeft(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE) & win::WS_EX_RTLREADING; }
// One value holds the check, pushed and focus bits together, so callers have to mask out the part
// they want.
win::LRESULT ButtonState(win::HWND Wnd) { return win::SendMessageA(Wnd, win::BM_GETSTATE, 0, 0); }

}  // namespace

// ---------------------------------------------------------------- check box

TacCheckBoxWnd::TacCheckBoxWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section,
                               TsSkinManager* AManager, TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? "CHECKBOX" : Section, AManager, Data) {}

void TacCheckBoxWnd::Construct() {
  // The button kinds are numbers sharing bits, so the whole pattern is compared: BS_AUTOCHECKBOX
  // (3) overlaps BS_OWNERDRAW (11) and would pass a plain non-zero test.
  OwnerDraw = (StyleOf(WndHandle) & win::BS_OWNERDRAW) == win::BS_OWNERDRAW;
  inherited::Construct();
}

// Gives 0 unchecked, 1 checked, 2 indeterminate, the order of the name tables in GlyphMask. Pushed
// and focus bits are ignored: a checked button with the focus reports 9 and still gives 1.
Integer TacCheckBoxWnd::CheckState() {
  const win::LRESULT state = ButtonState(WndHandle);
  if (state & win::BST_INDETERMINATE) return 2;
  return (state & win::BST_CHECKED) ? 1 : 0;
}

bool TacCheckBoxWnd::IsRadio() {
  // The low four bits hold the kind as a number. Testing single bits would take BS_3STATE (5) for
  // BS_RADIOBUTTON (4).
  const win::DWORD kind = StyleOf(WndHandle) & 0xF;
  return kind == win::BS_RADIOBUTTON || kind == win::BS_AUTORADIOBUTTON || kind == 12;
}

// Returns -1 without a skin manager; callers test the index with IsValidMaskIndex before using it.
// A state outside 0 to 2 is clamped, so the table lookup stays in range.
Integer TacCheckBoxWnd::GlyphMask(Integer State) {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager) return -1;
  static const char* const box[] = {"BOXUNCHECKED", "BOXCHECKED", "BOXGRAYED"};
  static const char* const radio[] = {"RADIOUNCHECKED", "RADIOCHECKED", "BOXGRAYED"};
  const Integer s = std::clamp<Integer>(State, 0, 2);
  return manager->GetMaskIndex(manager->GetSectionIndex("GLOBALINFO"), "GLOBALINFO", (IsRadio() ? radio : box)[s]);
}

// Picks the glyph's column: 2 pressed, 1 focused or hot, 0 normal. Pressed is tested first because
// a button held down usually has the focus as well.
Integer TacCheckBoxWnd::GlyphFrame() {
  const win::LRESULT state = ButtonState(WndHandle);
  if (state & win::BST_PUSHED) return 2;
  if (state & win::BST_FOCUS) return 1;
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  // Hot only while it takes the mouse.
  return manager && manager->ActiveControl == WndHandle && win::IsWindowEnabled(WndHandle) ? 1 : 0;
}

win::SIZE TacCheckBoxWnd::GlyphSize(Integer Mask) {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || !manager->IsValidMaskIndex(Mask)) return {0, 0};
  const TsMaskData& m = manager->ma[size_t(Mask)];
  // A mask with a bitmap of its own is taken as three frames across and two rows down, so 39 by 26
  // gives a glyph of 13 by 13.
  if (m.Bmp) return {m.Bmp->Width() / 3, m.Bmp->Height() / 2};
  // Otherwise the mask is a part of a shared image; the lower limit of 1 keeps an image count of
  // zero from dividing by zero.
  return {(m.R.right - m.R.left) / std::max<Integer>(m.ImageCount, 1), (m.R.bottom - m.R.top) / (m.MaskRows + 1)};
}

// Sits at the left edge, or at the right one with BS_LEFTTEXT, centred vertically. In a 100 by 20
// window a 13 by 13 glyph with BS_LEFTTEXT gets {87, 3, 100, 16}. An invalid mask gives an empty
// rectangle, which PaintCaption relies on.
win::RECT TacCheckBoxWnd::GlyphRect(Integer Mask) {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || !manager->IsValidMaskIndex(Mask)) return {};
  const win::SIZE g = GlyphSize(Mask);
  win::RECT r{0, 0, g.cx, 0};
  if (StyleOf(WndHandle) & win::BS_LEFTTEXT) r = {WindowSize.cx - g.cx, 0, WindowSize.cx, 0};
  r.top = (WindowSize.cy - g.cy) / 2;
  r.bottom = r.top + g.cy;
  return r;
}

void TacCheckBoxWnd::PaintCaption() {
  if (WindowText.empty()) return;
  gui::TCanvas* canvas = CommonData->CacheBitmap->Canvas();
  // Measured with the checked glyph whatever the real state, so the caption doesn't move when the
  // button is toggled. Without a glyph, 16 pixels are reserved.
  const Integer boxMask = GlyphMask(1);
  const win::RECT box = GlyphRect(boxMask);
  const Integer bw = box.right > box.left ? box.right - box.left : 16;
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  if (CommonData->OwnerControl) canvas->SetFont(CommonData->OwnerControl->Font());
  const win::DWORD style = StyleOf(WndHandle);
  const bool multiLine = style & win::BS_MULTILINE;
  // The width limits only wrapped text; a single line is measured at its full length and may run
  // past the window.
  win::RECT measured{0, 0, w - bw - 2, 0};
  win::DrawTextA(canvas->Handle(), WindowText.c_str(), int(WindowText.size()), &measured,
                 win::DT_CALCRECT | (multiLine ? win::DT_WORDBREAK : win::DT_SINGLELINE));
  const Integer tw = measured.right - measured.left, th = measured.bottom - measured.top;
  // Text taller than the window starts at its top instead of above it.
  const Integer e = std::max<Integer>((h - th) / 2, 0);
  win::RECT r{};
  win::UINT flags = 0;
  if (!(style & win::BS_LEFTTEXT)) {
    // For a window 120 by 20, a glyph 13 wide and text of 60 by 14, e is 3 and r becomes {17, 3,
    // 77, 17}, then moves up one pixel. The right-to-left branch below gives {41, 3, 101, 17} for
    // the same sizes.
    const Integer left = bw + 4;
    r = {left, e, left + tw, h - e};
    win::OffsetRect(&r, multiLine ? -1 : 0, -1);
  } else if (RightToLeft(WndHandle)) {
    const Integer right = w - bw - 6;
    r = {right - tw, e, right, h - e};
    flags = win::DT_RTLREADING | (multiLine ? 0 : win::DT_RIGHT);
  } else {
    r = {2, e, tw + 2, h - e};
  }
  flags |= multiLine ? win::DT_CENTER | win::DT_WORDBREAK : win::DT_SINGLELINE;
  DrawControlText(canvas, WindowText, true, r, flags, CommonData, CommonData->ControlIsHot());
  if (ButtonState(WndHandle) & win::BST_FOCUS) {
    win::InflateRect(&r, 1, 0);
    DrawDottedFrame(canvas, r, gui::clBtnFace, gui::clBlack);
  }
}

// Builds the face from back to front, so the order of the steps matters. An owner-drawn button
// only gets its cache bitmap initialised, and BgChanged stays as it was.
void TacCheckBoxWnd::PrepareCache() {
  CommonData->InitCacheBitmap();
  if (OwnerDraw) return;
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (cache->Width() != WindowSize.cx || cache->Height() != WindowSize.cy) cache->SetSize(WindowSize.cx, WindowSize.cy);
  if (auto font = reinterpret_cast<win::HGDIOBJ>(win::SendMessageA(WndHandle, win::WM_GETFONT, 0, 0)))
    win::SelectObject(cache->Canvas()->Handle(), font);
  TParentBgInfo background;
  GetWindowParentBgInfo(WndHandle, background);
  PaintControlItem(CommonData, background, 0, CommonData->ControlIsHot() ? 1 : 0, {0, 0, WindowSize.cx, WindowSize.cy},
                   OriginInParent, cache, true);
  PaintCaption();
  const Integer mask = GlyphMask(CheckState());
  TsSkinManager* manager = CommonData->SkinManager();
  if (manager && manager->IsValidMaskIndex(mask) && WindowSize.cx > 0 && WindowSize.cy > 0) {
    const win::RECT g = GlyphRect(mask);
    // The glyph's background is the cache as painted so far, not the parent, so its transparent
    // parts show the item beneath it.
    TParentBgInfo self;
    MakeParentBgInfo(cache, 0, 0, self);
    DrawMaskGlyph(cache, {g.left, g.top}, GlyphFrame(), 1, manager->ma[size_t(mask)], self);
  }
  // Comes last so that the caption and the glyph fade together with the background.
  if (!win::IsWindowEnabled(WndHandle)) FadeDisabledFace(cache, background, OriginInParent, WindowSize);
  CommonData->BgChanged = false;
}

void TacCheckBoxWnd::Paint(rtl::TMessage& Message) {
  ReadWindowGeometry(WndHandle);
  win::PAINTSTRUCT ps{};
  // Called even if nothing gets drawn, since it validates the window; otherwise Windows would keep
  // sending WM_PAINT. Its DC is not used for drawing: Redraw sends WM_PAINT with possibly nothing
  // invalid, and that DC would then be clipped to nothing.
  win::BeginPaint(WndHandle, &ps);
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  // A DC given in WParam is drawn into even when the window is hidden.
  if (CommonData->HoldPainting() || OwnerDraw || !(win::IsWindowVisible(WndHandle) || Message.WParam)) return;
  ReadWindowGeometry(WndHandle);
  TOwnDC dc(WndHandle, reinterpret_cast<win::HDC>(Message.WParam));
  PrepareCache();
  win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// Paints at once through WndProc instead of waiting for the message queue; the zero WParam means
// that no DC is given.
void TacCheckBoxWnd::Redraw() { win::SendMessageA(WndHandle, win::WM_PAINT, 0, 0); }

void TacCheckBoxWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  if (!CommonData) {
    TacMainWnd::WndProc(Message);
    return;
  }
  if (Message.Msg == SkinCommandMessage) {
    const auto command = SkinCommandOf(Message.WParam);
    if (command == scMouseEnter || command == scMouseLeave) {
      CommonData->Updating = false;
      Redraw();
    }
    TacMainWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_ENABLE:
    case win::BM_SETCHECK:
    case win::BM_SETSTATE:
    case win::CM_TEXTCHANGED:
      // A hidden window must skip the steps below: WM_SETREDRAW with 1 sets the visible style and
      // would make it show.
      if (!win::IsWindowVisible(handle)) break;
      // The standard button draws its new state directly while handling these messages, so its
      // redraw is held off and the skinned face follows in one step.
      win::SendMessageA(handle, win::WM_SETREDRAW, 0, 0);
      TacMainWnd::WndProc(Message);
      win::SendMessageA(handle, win::WM_SETREDRAW, 1, 0);
      Redraw();
      return;
    case win::WM_PAINT:
      // An owner-drawn button's face is the application's: its own paint
      // asks for it (WM_DRAWITEM), over the parent's background its erase
      // gets below.
      if (OwnerDraw) break;
      Paint(Message);
      return;
    // A skinned button erases nothing, as Paint covers the whole client area from the cache.
    case win::WM_ERASEBKGND:
      if (OwnerDraw) {
        // Only the parent's background under the window; the face is the
        // application's own drawing.
        ReadWindowGeometry(handle);
        TParentBgInfo background;
        GetWindowParentBgInfo(handle, background);
        TOwnDC dc(handle, reinterpret_cast<win::HDC>(Message.WParam));
        // The source point is the window's place in the parent plus the background's offset: a
        // button at (10, 40) with offset (0, 0) copies from (10, 40).
        if (background.Bmp)
          win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, background.Bmp->Canvas()->Handle(),
                      OriginInParent.x + background.X, OriginInParent.y + background.Y, win::SRCCOPY);
        else
          FillRectOnDC(dc, {0, 0, WindowSize.cx, WindowSize.cy}, background.Color);
      }
      return;
    case win::WM_NCPAINT:
      return;
    default:
      break;
  }
  // The previous handler runs first, so the redraws below read the new focus and pushed state.
  TacMainWnd::WndProc(Message);
  switch (Message.Msg) {
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
    case win::WM_LBUTTONUP:
      Redraw();
      break;
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
      if ((Message.WParam & 0xFFFF) == win::VK_SPACE) Redraw();
      break;
    // Hit tests arrive as the mouse moves over the window and so serve to detect hovering. The
    // comparison with ActiveControl avoids activating it again on each move.
    case win::WM_NCHITTEST:
      if (Manager && win::IsWindowEnabled(handle) && Manager->ActiveControl != handle)
        Manager->SetActiveControl(handle);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- group box

TacGroupBoxWnd::TacGroupBoxWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section,
                               TsSkinManager* AManager, TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? "GROUPBOX" : Section, AManager, Data) {}

void TacGroupBoxWnd::SelectFont() {
  CommonData->InitCacheBitmap();
  if (auto font = reinterpret_cast<win::HGDIOBJ>(win::SendMessageA(WndHandle, win::WM_GETFONT, 0, 0)))
    win::SelectObject(CommonData->CacheBitmap->Canvas()->Handle(), font);
}

// For a 200 wide box and text of 50 by 13 this gives {6, 0, 64, 15}, or {136, 0, 194, 15} right to
// left. An empty text still gives a height of 6. Measuring selects the window's font into the
// cache's DC as a side effect.
win::RECT TacGroupBoxWnd::CaptionRect() {
  SelectFont();
  win::RECT t{0, 0, 0, 0};
  if (!WindowText.empty())
    win::DrawTextA(CommonData->CacheBitmap->Canvas()->Handle(), WindowText.c_str(), int(WindowText.size()), &t,
                   win::DT_CALCRECT | win::DT_CENTER);
  const Integer w = t.right - t.left, h = t.bottom - t.top;
  win::RECT r{};
  r.left = RightToLeft(WndHandle) ? WindowSize.cx - w - 14 : 6;
  r.top = 0;
  r.bottom = std::max<Integer>(4, h) + 2;
  r.right = std::min<Integer>(r.left + w + 8, WindowSize.cx - 1);
  return r;
}

// R is in the box's coordinates and is shifted to the parent's for the copy. Without a bitmap the
// background's plain colour is used.
void TacGroupBoxWnd::FillFromParent(const TBgRequest& Background, const win::RECT& R) {
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (Background.Kind == 2 && Background.Bmp)
    CopyBitmapRect(cache, R, Background.Bmp, OriginInParent.x + Background.X + R.left,
                   OriginInParent.y + Background.Y + R.top);
  else
    FillColorRect(cache, R, Background.Color);
}

void TacGroupBoxWnd::PrepareCache() {
  ReadWindowGeometry(WndHandle);
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
  const win::RECT r = CaptionRect();
  // Set after CaptionRect, which selects another font into the same DC.
  if (CommonData->OwnerControl) cache->Canvas()->SetFont(CommonData->OwnerControl->Font());
  TBgRequest background;
  GetWindowBackground(background, ParentHandle, 0);
  win::POINT origin{WindowBounds.left, WindowBounds.top};
  // Leaves BgChanged untouched, which tells the erase handler that the cache wasn't built.
  if (!ParentHandle || !win::ScreenToClient(ParentHandle, &origin)) return;
  FillFromParent(background, {0, 0, w, r.bottom});
  // The frame starts at half the caption's height so that the text sits across its top line: a 15
  // high caption starts it at 7. The origin passed below moves by the same amount to keep the
  // background aligned.
  const Integer half = (r.bottom - r.top) / 2;
  TParentBgInfo info;
  BgRequestToInfo(background, info);
  PaintControlItem(CommonData, info, 0, 0, {0, half, w, h}, {origin.x, origin.y + half}, cache, true);
  if (!WindowText.empty()) {
    // Restores the parent's background behind the text, which cuts the gap in the frame line.
    FillFromParent(background, r);
    gui::TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetStyle(gui::bsClear);
    win::UINT flags = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
    if (RightToLeft(WndHandle)) flags |= win::DT_RTLREADING;
    DrawControlText(canvas, WindowText, true, r, flags, CommonData, false);
  }
  CommonData->BgChanged = false;
}

// Given is used only when Flag is 1, as WM_PRINT passes it; otherwise the window's own DC serves.
void TacGroupBoxWnd::Paint(win::HDC Given, win::LPARAM Flag) {
  ReadWindowGeometry(WndHandle);
  win::PAINTSTRUCT ps{};
  win::BeginPaint(WndHandle, &ps);
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  if (CommonData->HoldPainting()) return;
  {
    // The inner block ends before the child windows are repainted, so the clip is restored and the
    // DC object gone by then.
    TOwnDC dc(WndHandle, Given && Flag == 1 ? Given : nullptr, true);
    PrepareCache();
    const Integer w = WindowSize.cx, h = WindowSize.cy;
    const int saved = win::SaveDC(dc);
    rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
    if (DialogLook) {
      // Only the caption strip and the frame: the dialog's controls inside
      // are never painted over.
      TsSkinManager* manager = CommonData->SkinManager();
      const Integer mask = CommonData->BorderIndex;
      // With borders of 3 and a caption bottom of 15, a box of 200 by 100 excludes {3, 15, 197,
      // 97}.
      win::ExcludeClipRect(dc, manager->MaskBorderLeft(mask), CaptionRect().bottom, w - manager->MaskBorderRight(mask),
                           h - manager->MaskBorderBottom(mask));
    }
    PaintCacheExcludingWindows(WndHandle, CommonData, {0, 0, w, h}, 0, 0, false, dc, {0, 0, w, h});
    // Windowless controls can't repaint themselves over the fresh face, so they are drawn here,
    // after it.
    if (auto* owner = CommonData->OwnerWinControl()) PaintGraphicControls(dc, owner, {0, 0}, true);
  }
  RepaintChildWindows(WndHandle);
}

void TacGroupBoxWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  if (!CommonData) {
    TacMainWnd::WndProc(Message);
    return;
  }
  if (Message.Msg == SkinCommandMessage) {
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinRemoved:
        // Another manager's skin going leaves this box as it is.
        if (CommonData->OwnerControl && Message.LParam == win::LPARAM(CommonData->SkinManager())) {
          auto style = CommonData->OwnerControl->ControlStyle();
          style.Exclude(gui::csOpaque);
          CommonData->OwnerControl->SetControlStyle(style);
        }
        break;
      case scQueryParentInfo:
        ReadWindowGeometry(handle);
        // The caption's height is the answer, and the base adapter isn't asked.
        Message.Result = CaptionRect().bottom - CaptionRect().top;
        return;
      default:
        break;
    }
    TacMainWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      WithoutRedraw(handle, [&] { TacMainWnd::WndProc(Message); });
      CommonData->BgChanged = true;
      win::RedrawWindow(handle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
      return;
    case win::WM_SETTEXT:
      // The new text must be stored before the cache is marked stale, since the gap in the frame
      // depends on its width.
      TacMainWnd::WndProc(Message);
      CommonData->BgChanged = true;
      win::RedrawWindow(handle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
      return;
    case win::WM_PAINT:
      // In the dialog look the skin is painted on WM_NCPAINT instead, and painting and erasing go
      // to the base adapter.
      if (DialogLook) break;
      Paint(reinterpret_cast<win::HDC>(Message.WParam), Message.LParam);
      Message.Result = 0;
      return;
    case win::WM_ERASEBKGND:
      if (DialogLook) break;
      Message.Result = 1;
      // Only the framework's erase from its own paint handler.
      if (Message.LParam != win::LPARAM(Message.WParam)) return;
      if (CommonData->BgChanged) PrepareCache();
      // PrepareCache clears the flag when it succeeds; if it's still set, there is no usable cache
      // and nothing is copied.
      if (!CommonData->BgChanged) {
        const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
        if (CommonData->DrawsOwnBackground())
          win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0,
                      win::SRCCOPY);
        else
          FillRectOnDC(dc, {0, 0, WindowSize.cx, WindowSize.cy}, GetWindowSkinColor(handle));
      }
      return;
    case win::WM_NCPAINT:
      if (!DialogLook) break;
      Paint(nullptr, 0);
      Message.Result = 1;
      return;
    case win::WM_PARENTNOTIFY:
      TacMainWnd::WndProc(Message);
      // The low word names the child's event; only a newly created child leads to the
      // notification, after the previous handler has seen it.
      if ((Message.WParam & 0xFFFF) == win::WM_CREATE && CommonData->OwnerControl)
        NotifyParentFormLoaded(CommonData->OwnerControl);
      return;
    case win::WM_PRINT:
      CommonData->BgChanged = true;
      Paint(reinterpret_cast<win::HDC>(Message.WParam), 1);
      return;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
}

}  // namespace skin
