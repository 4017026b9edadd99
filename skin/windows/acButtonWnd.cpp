/*
 * Skins native push buttons, bit buttons and windowless speed buttons by standing in front of
 * their message handling. A message that changes the look sets flags in the shared CommonData
 * (BgChanged, MouseAbove, Focused, Updating) and asks for a repaint. The paint handler then has
 * PrepareCache compose background face, caption and glyph in CommonData's cache bitmap, and the
 * result is copied to the device context in one step. The flags have to be set before the repaint
 * is asked for, because painting reads them. Caption and glyph rectangles are worked out from each
 * other's sizes and move by one pixel while the button is down.
 */
#include "skin/windows/acButtonWnd.h"

#include <algorithm>

#include "platform/framework/Buttons.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Button.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acSBUtils.h"

RTL_IMPLEMENT_CLASS(skin::TacBtnWnd)
RTL_IMPLEMENT_CLASS(skin::TacBitBtnWnd)
RTL_IMPLEMENT_CLASS(skin::TacSpeedButtonHandler)

namespace skin {

using rtl::Integer;

namespace {

// A speed button's internal state (down or exclusive while latched),
// which it keeps to itself.
struct TSpeedButtonAccess : gui::TSpeedButton {
  static gui::TButtonState StateOf(gui::TSpeedButton* Button) {
    // Naming the protected field through the derived struct is what makes the access legal. The
    // member pointer itself belongs to the base class, so it applies to a plain TSpeedButton
    // without a cast.
    return Button->*(&TSpeedButtonAccess::FState);
  }
};

gui::TButtonState SpeedButtonState(gui::TSpeedButton* Button) { return TSpeedButtonAccess::StateOf(Button); }

}  // namespace

// ---------------------------------------------------------------- push button

TacBtnWnd::TacBtnWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* AManager,
                     TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? "BUTTON" : Section, AManager, Data) {}

void TacBtnWnd::Construct() { inherited::Construct(); }

// The pressed state is not stored here but asked of the window with a synchronous message, so each
// call runs the button's window procedure.
bool TacBtnWnd::IsPushed() { return win::SendMessageA(WndHandle, win::BM_GETSTATE, 0, 0) & win::BST_PUSHED; }

// Returns 2 for pressed, 1 for focused, active or default, and 0 for normal or disabled. Pressed
// is tested first, so it wins over disabled. The call is not a pure query: finding the button
// pressed also ends its glow effects.
Integer TacBtnWnd::GetState() {
  if (IsPushed()) {
    ClearGlowEffects();
    return 2;
  }
  if (!win::IsWindowEnabled(WndHandle)) return 0;
  if (win::GetFocus() == WndHandle || (DefaultManager && DefaultManager->ActiveControl == WndHandle)) return 1;
  const auto style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  // With an owner control the whole low nibble of the style must equal BS_DEFPUSHBUTTON; without
  // one the lowest bit is enough. A low nibble of 0x1 gives 1 on both paths, while 0xB gives 0
  // here and 1 on the next line.
  if (CommonData && CommonData->OwnerControl) return (style & 0xF) == win::BS_DEFPUSHBUTTON ? 1 : 0;
  return (style & 1) ? 1 : 0;
}

// RDW_UPDATENOW makes the paint happen before this returns, so callers set BgChanged, MouseAbove
// and Updating first.
void TacBtnWnd::Repaint() { win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW); }

// Lets the button handle a message with its redrawing suspended, so that its native look does not
// flash up before the skinned repaint. PreviousOnly hands the message to PassOn and skips the
// handling of TacMainWnd. The caller has to invalidate or repaint afterwards.
void TacBtnWnd::Quietly(rtl::TMessage& Message, bool PreviousOnly) {
  WithoutRedraw(WndHandle, [&] {
    if (PreviousOnly)
      PassOn(Message);
    else
      TacMainWnd::WndProc(Message);
  });
}

void TacBtnWnd::WndProc(rtl::TMessage& Message) {
  // A local copy, so that the mouse tracking after the inherited call at the end does not need to
  // read WndHandle again.
  const win::HWND handle = WndHandle;
  if (Message.Msg == SkinCommandMessage && CommonData) {
    switch (SkinCommandOf(Message.WParam)) {
      case scRepaint:
        // While updates are held the request is noted for later and goes no further; otherwise the
        // base class carries it out.
        if (CommonData->Updating) {
          RepaintWhenResumed(win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_FRAME);
          return;
        }
        break;
      case scMouseEnter:
        // Entering counts only for the manager's active control, and only once until the mouse
        // leaves. The cursor is checked against the window rectangle again because a hover message
        // can arrive after the mouse has moved on.
        if (!CommonData->MouseAbove && Manager && Manager->ActiveControl == handle) {
          win::POINT p{};
          win::GetCursorPos(&p);
          win::RECT r{};
          win::GetWindowRect(handle, &r);
          if (!win::PtInRect(&r, p)) return;
          CommonData->MouseAbove = true;
          CommonData->BgChanged = true;
          CommonData->Updating = false;
          Repaint();
          // The glow is updated after the immediate repaint, when the cache already shows the hot
          // face.
          CommonData->UpdateGlow(false, handle);
        }
        break;
      case scMouseLeave:
        if (CommonData->MouseAbove) {
          // The glow goes first, then the flags are reset, so that the immediate repaint shows the
          // normal face and is not held back by Updating.
          ClearGlowEffects();
          CommonData->MouseAbove = false;
          CommonData->Updating = false;
          CommonData->BgChanged = true;
          Repaint();
        }
        break;
      default:
        break;
    }
    TacMainWnd::WndProc(Message);
    return;
  }
  if (!CommonData) {
    TacMainWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_MOVE:
      if (TsSkinManager* manager = CommonData->SkinManager();
          manager && manager->IsValidSectionIndex(CommonData->SectionIndex)) {
        const TsGeneralData& section = manager->gd[size_t(CommonData->SectionIndex)];
        // A see-through face contains part of the parent's background, which changes with the
        // position, so it has to be composed again after a move. Transparency of the hot look
        // matters only while the button is hot; an opaque button keeps its image.
        if (section.Transparency > 0 || (section.HotTransparency > 0 && CommonData->ControlIsHot())) {
          CommonData->BgChanged = true;
          Repaint();
        }
      }
      break;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      // The focus going always ends the focused look: a button disabled
      // while it has the focus loses it once it is disabled.
      if (!win::IsWindowEnabled(handle)) {
        if (Message.Msg == win::WM_KILLFOCUS) CommonData->Focused = false;
        break;
      }
      // The button takes the focus change first, without drawing, and the flag follows. The redraw
      // is only invalidated here, so it comes with the next paint message and not at once as for
      // text or enabling.
      Quietly(Message, false);
      CommonData->Focused = Message.Msg == win::WM_SETFOCUS;
      CommonData->BgChanged = true;
      win::RedrawWindow(handle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME);
      return;
    case win::WM_ENABLE:
    case win::WM_SETTEXT:
      // A hidden button has nothing to repaint, so the message takes the ordinary way through the
      // base class with redrawing left on.
      if (!win::IsWindowVisible(handle)) break;
      Quietly(Message, false);
      CommonData->BgChanged = true;
      Repaint();
      return;
    case win::BM_SETSTATE:
      if (!win::IsWindowVisible(handle)) break;
      // Only the previous procedure sees this message; it changes the pushed bit that GetState
      // reads back during the repaint below.
      Quietly(Message, true);
      CommonData->BgChanged = true;
      Repaint();
      return;
    case win::WM_PAINT:
      // A hidden window is still painted by the skin while ssPrinting is set, since its image is
      // then wanted elsewhere than on the screen.
      if (!win::IsWindowVisible(handle) && !(CommonData->SkinState & ssPrinting)) break;
      if (!ColorsApplied) ApplySkinColors();
      Paint(Message);
      return;
    case win::WM_PRINT:
      Paint(Message);
      return;
    case win::WM_ERASEBKGND:
    case win::WM_NCPAINT:
    case win::WM_UPDATEUISTATE:
      // Answered here without reaching the button's own procedure, which could otherwise draw
      // native parts over the skinned image. The cache covers the whole window, so no separate
      // erasing is needed.
      Message.Result = 1;
      return;
    case win::WM_MOUSEHOVER:
      // The hover comes back to this same method as a skin command and is handled in the
      // scMouseEnter case above.
      SendSkinCommand(handle, scMouseEnter, 0);
      break;
    case win::WM_MOUSELEAVE:
      // Another control may have become active already; in that case its entry must stay.
      if (Manager && Manager->ActiveControl == handle) Manager->SetActiveControl(nullptr);
      break;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
  // Tracking runs after the button has handled the move, and leaves out disabled buttons and forms
  // being designed.
  if (Message.Msg == win::WM_MOUSEMOVE && DefaultManager &&
      !DefaultManager->ComponentState().Contains(rtl::csDesigning) && win::IsWindowEnabled(handle))
    TrackActiveControl(handle);
}

void TacBtnWnd::Paint(rtl::TMessage& Message) {
  ReadWindowGeometry(WndHandle);
  win::PAINTSTRUCT ps{};
  // BeginPaint validates the update region even when the method leaves early below; without that
  // the system would go on sending WM_PAINT. The finally object ends the paint on each way out.
  win::BeginPaint(WndHandle, &ps);
  rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
  const bool printing = CommonData->SkinState & ssPrinting;
  // During an animation the screen is left to the animation. Printing goes on regardless, and for
  // it the hold is lifted instead of being asked about.
  if (AnimationFlag() && !printing) return;
  if (AnimationFlag())
    CommonData->Updating = false;
  else if (CommonData->HoldPainting())
    return;
  // Drawing goes to the context that came in WParam, by way of TOwnDC; the one BeginPaint returns
  // is not used.
  TOwnDC dc(WndHandle, reinterpret_cast<win::HDC>(Message.WParam));
  CommonData->BgChanged = true;
  PrepareCache();
  win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// Builds the whole image in layers: the face over the parent's background, then the caption, then
// the glyph, and for a disabled button the fading last, so that it covers text and glyph as well.
// OriginInParent lines the background up with what surrounds the button.
void TacBtnWnd::PrepareCache() {
  ReadWindowGeometry(WndHandle);
  TParentBgInfo background;
  GetWindowParentBgInfo(WndHandle, background);
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (cache->Width() != WindowSize.cx || cache->Height() != WindowSize.cy) cache->SetSize(WindowSize.cx, WindowSize.cy);
  PaintControlItem(CommonData, background, 0, GetState(), {0, 0, WindowSize.cx, WindowSize.cy}, OriginInParent, cache,
                   true);
  PaintCaption();
  DrawGlyph();
  if (!win::IsWindowEnabled(WndHandle)) FadeDisabledFace(cache, background, OriginInParent, WindowSize);
  CommonData->BgChanged = false;
}

win::UINT TacBtnWnd::CaptionFlags() {
  const auto style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  win::UINT flags = win::DT_CENTER | win::DT_EXPANDTABS;
  if (!(style & win::BS_MULTILINE)) flags |= win::DT_WORDBREAK;
  return flags;
}

void TacBtnWnd::PaintCaption() {
  gui::TCanvas* canvas = CommonData->CacheBitmap->Canvas();
  win::HGDIOBJ previous = nullptr;
  // An owner control lends its font to the canvas. A bare window is asked for its font handle,
  // which is selected straight into the context and must be selected out again, because the font
  // belongs to the window and not to the canvas.
  if (CommonData->OwnerControl) {
    canvas->SetFont(CommonData->OwnerControl->Font());
  } else if (auto font = reinterpret_cast<win::HGDIOBJ>(win::SendMessageA(WndHandle, win::WM_GETFONT, 0, 0))) {
    previous = win::SelectObject(canvas->Handle(), font);
  }
  rtl::TFinally selectBack([&] {
    if (previous) win::SelectObject(canvas->Handle(), previous);
  });
  win::RECT r = CaptionRect();
  win::UINT flags = CaptionFlags();
  if (win::GetWindowLongA(WndHandle, win::GWL_EXSTYLE) & win::WS_EX_RTLREADING) flags |= win::DT_RTLREADING;
  DrawCaption(r, flags);
  const bool focused =
      win::IsWindowEnabled(WndHandle) && (win::SendMessageA(WndHandle, win::BM_GETSTATE, 0, 0) & win::BST_FOCUS);
  // The button's procedures, asked above, may have freed the skin: read
  // after.
  if (Unhooked || !CommonData) return;
  TsSkinManager* manager = CommonData->SkinManager();
  if (focused && !WindowText.empty() && manager && manager->IsValidSectionIndex(CommonData->SectionIndex) &&
      manager->gd[size_t(CommonData->SectionIndex)].ShowFocus) {
    // The focus frame lies one pixel outside the caption rectangle on each side. It needs a
    // caption, a valid section and that section's ShowFocus.
    win::InflateRect(&r, 1, 1);
    DrawDottedFrame(canvas, r, gui::clBtnFace, gui::clBlack);
  }
}

void TacBtnWnd::DrawCaption(const win::RECT& R, win::UINT Flags) {
  gui::TCanvas* canvas = CommonData->CacheBitmap->Canvas();
  // A clear brush keeps the text background from painting over the face. The last argument below
  // is true for states 1 and 2 alike.
  canvas->Brush()->SetStyle(gui::bsClear);
  DrawControlText(canvas, WindowText, true, R, Flags, CommonData, GetState() != 0);
}

// Measures with the font the cache canvas holds at the moment, so PaintCaption sets the font
// before it asks for the rectangle. MaxCaptionWidth gives the width at which text may wrap. An
// empty caption yields 0 x 0 without touching the cache.
win::SIZE TacBtnWnd::CaptionSize() {
  if (WindowText.empty()) return {0, 0};
  CommonData->InitCacheBitmap();
  win::RECT r{0, 0, MaxCaptionWidth(), 0};
  const auto style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  win::UINT flags = 0xC41;
  if (!(style & win::BS_MULTILINE)) flags |= win::DT_WORDBREAK;
  win::DrawTextA(CommonData->CacheBitmap->Canvas()->Handle(), WindowText.c_str(), int(WindowText.size()), &r, flags);
  return {std::max<Integer>(r.right - r.left, 0), std::max<Integer>(r.bottom - r.top, 0)};
}

win::RECT TacBtnWnd::CaptionRect() {
  const win::SIZE t = CaptionSize();
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  // Centres the text and allows a little extra width. For a 75 x 25 window and 40 x 13 text, dx is
  // 17 and dy is 6, giving the rectangle 16, 6, 60, 19; pushed, it becomes 17, 7, 61, 20.
  const Integer dx = (w - t.cx) / 2, dy = (h - t.cy) / 2;
  win::RECT r{dx - 1, dy, w - dx + 2, h - dy};
  if (IsPushed()) win::OffsetRect(&r, 1, 1);
  return r;
}

Integer TacBtnWnd::MaxCaptionWidth() {
  if (WindowText.empty()) return 0;
  const Integer gw = GlyphSize().cx;
  // In a window 75 wide the caption gets 73 without a glyph and 59 beside one 16 wide. A glyph
  // wider than the window leaves 0, not a negative width.
  return gw == 0 ? WindowSize.cx - 2 : std::max<Integer>(0, WindowSize.cx - gw);
}

// ---------------------------------------------------------------- bit button

gui::TBitBtn* TacBitBtnWnd::BitBtn() const {
  // Null both for a window without an owner control and for an owner of another class; the
  // geometry methods below then fall back to the plain button's layout.
  return CommonData ? dynamic_cast<gui::TBitBtn*>(CommonData->OwnerControl) : nullptr;
}

win::SIZE TacBitBtnWnd::GlyphSize() {
  if (CommonData && CommonData->OwnerControl) {
    gui::TBitBtn* button = BitBtn();
    gui::TBitmap* glyph = button ? button->Glyph() : nullptr;
    if (!glyph || glyph->Empty()) return {0, 0};
    // The frames lie side by side in one bitmap: 32 x 16 with two glyphs is a 16 x 16 frame. The
    // lower bound of 1 guards the division against a count of zero.
    return {glyph->Width() / std::max<Integer>(button->NumGlyphs(), 1), glyph->Height()};
  }
  // The bitmap's own size: its stored "dimension" is normally 0 x 0.
  auto bitmap = reinterpret_cast<win::HGDIOBJ>(win::SendMessageA(WndHandle, win::BM_GETIMAGE, win::IMAGE_BITMAP, 0));
  win::BITMAP info{};
  if (!bitmap || !win::GetObjectA(bitmap, sizeof info, &info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

win::RECT TacBitBtnWnd::GlyphRect() {
  const win::SIZE g = GlyphSize();
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  gui::TBitBtn* button = BitBtn();
  if (!button) {
    if (g.cx == 0) return {};
    win::RECT r;
    // The base class's rectangle is named on purpose: this class's CaptionRect is already moved
    // aside for the glyph. It includes the pushed offset in both directions, so the glyph inherits
    // the horizontal one here and needs only the vertical one added below.
    r.right = TacBtnWnd::CaptionRect().left - 2;
    r.left = r.right - g.cx;
    r.top = (h - g.cy) / 2 + (IsPushed() ? 1 : 0);
    r.bottom = r.top + g.cy;
    return r;
  }
  const win::SIZE t = CaptionSize();
  // Spacing counts only when there is both a glyph and a text to keep apart.
  const Integer sp = g.cx > 0 && !WindowText.empty() ? button->Spacing() : 0;
  // The margins left when glyph, text and spacing are centred as one block. With w 75, glyph 16,
  // text 30 and spacing 4, hx is 25 / 2 = 12, where a left glyph starts.
  const Integer hx = (w - g.cx - t.cx - sp) / 2, hy = (h - g.cy - t.cy - sp) / 2;
  win::POINT p{};
  switch (button->Layout()) {
    case gui::blGlyphLeft:
      p = {hx, (h - g.cy) / 2};
      break;
    case gui::blGlyphRight:
      // The same block with the glyph at its end: for the numbers above, 93 / 2 = 46, which is hx
      // plus text plus spacing.
      p = {(w - g.cx + sp + t.cx) / 2, (h - g.cy) / 2};
      break;
    case gui::blGlyphTop:
      p = {(w - g.cx) / 2 + 1, hy};
      break;
    case gui::blGlyphBottom:
      p = {(w - g.cx) / 2 + 1, h - hy - g.cy};
      break;
  }
  if (GetState() == 2) p = {p.x + 1, p.y + 1};
  return {p.x, p.y, p.x + g.cx, p.y + g.cy};
}

win::RECT TacBitBtnWnd::CaptionRect() {
  gui::TBitBtn* button = BitBtn();
  if (!button) {
    win::RECT r = TacBtnWnd::CaptionRect();
    // Moves the text right by half the glyph to make room on its left: 9 pixels for a glyph 16
    // wide.
    if (const Integer gw = GlyphSize().cx) win::OffsetRect(&r, gw / 2 + 1, 0);
    return r;
  }
  win::POINT glyphPos{};
  win::RECT r{};
  CalcGlyphTextLayout({0, 0, WindowSize.cx, WindowSize.cy}, GlyphSize(), CaptionSize(), button->Layout(),
                      gui::taCenter, 0, 0, glyphPos, r, 0);
  // The same test and offset as in GlyphRect, so text and glyph move together when pressed.
  if (GetState() == 2) win::OffsetRect(&r, 1, 1);
  return r;
}

Integer TacBitBtnWnd::MaxCaptionWidth() {
  gui::TBitBtn* button = BitBtn();
  if (!button) return TacBtnWnd::MaxCaptionWidth();
  if (WindowText.empty()) return 0;
  // A margin beyond any window is taken at a window's range.
  Integer width = button->Width() - 2 * win::ClampWindowPosition(button->Margin());
  // Only a glyph beside the text takes width from it. A button 75 wide with margin 4, glyph 16 and
  // spacing 4 leaves 75 - 8 - 20 = 47; with the glyph above or below, 67 remain.
  const win::SIZE g = GlyphSize();
  if ((button->Layout() == gui::blGlyphLeft || button->Layout() == gui::blGlyphRight) && g.cy != 0)
    width -= g.cx + button->Spacing();
  return width;
}

void TacBitBtnWnd::DrawGlyph() {
  gui::TBitBtn* button = BitBtn();
  if (!button || !button->Glyph() || button->Glyph()->Empty()) return;
  DrawButtonGlyph(button->Glyph(), CommonData->CacheBitmap, GlyphRect(), button->NumGlyphs(), button->Enabled(),
                  GetState(), IsPushed());
}

// Shared by bit buttons and speed buttons. Several frames, or a bitmap that is not 32-bit, go
// through DrawStateGlyph, which receives the state. A single 32-bit frame is blended at its own
// size from the top-left corner of R; its right and bottom edges, Enabled, State and Down have no
// effect then, so a disabled look has to come from the caller's later fading.
void DrawButtonGlyph(gui::TBitmap* Glyph, gui::TBitmap* Cache, const win::RECT& R, Integer FrameCount, bool Enabled,
                     Integer State, bool Down) {
  if (!Glyph || Glyph->Empty()) return;
  if (FrameCount > 1 || Glyph->PixelFormat() != gui::pf32bit) {
    DrawStateGlyph(Glyph, Cache, R, FrameCount, Enabled, 1, State, 0, Down);
    return;
  }
  // One 32-bit frame: its alpha keeps soft edges.
  BlendRectBySourceAlpha({R.left, R.top, R.left + Glyph->Width(), R.top + Glyph->Height()},
                         {0, 0, Glyph->Width(), Glyph->Height()}, Cache, Glyph, EmptyBgInfo, false);
}

// ---------------------------------------------------------------- speed button

TacSpeedButtonHandler::TacSpeedButtonHandler(gui::TControl* AControl, bool, const std::string& Section,
                                             TsSkinManager* AManager, TsCommonData* Data)
    : Control(AControl), Manager(AManager), CommonData(Data), FSection(Section) {}

void TacSpeedButtonHandler::Construct() {
  inherited::Construct();
  if (!Manager && CommonData) Manager = CommonData->SkinManager();
  // A section already set in the skin data wins over the one given to the constructor.
  if (CommonData && CommonData->SkinSection().empty()) CommonData->SetSkinSection(FSection);
  if (Control) {
    // The old procedure has to be saved before it is replaced: PassOn forwards to it, and it is
    // put back when the skin is removed.
    SavedProc = Control->WindowProc();
    Control->SetWindowProc(win::TWndMethod(this, &TacSpeedButtonHandler::WndProc));
  }
}

void TacSpeedButtonHandler::Destruct() {
  Manager = nullptr;
  if (OwnsCommonData) rtl::FreeAndNil(CommonData);
  inherited::Destruct();
}

// Releases a handler and its skin data, even from within a message the handler is still
// processing. The caller's pointer is cleared first, so code running during the release finds no
// handler.
void FreeSpeedButtonHandler(TacSpeedButtonHandler*& Handler, TsCommonData*& Data) {
  TacSpeedButtonHandler* handler = Handler;
  Handler = nullptr;
  if (handler && handler->Dispatching > 0) {
    // Calls further up the stack still use the handler and its data, so neither can go yet. The
    // data is handed to the handler, and the outermost WndProc frees it on its way out.
    TakeDataAlong(handler, Data);
    handler->ReleasePending = true;
  } else if (handler) {
    handler->Free();
  }
  // Frees data still in the caller's hands, after the handler that pointed to it.
  rtl::FreeAndNil(Data);
}

void FreeSpeedButtonHandler(TacSpeedButtonHandler*& Handler) {
  TsCommonData* none = nullptr;
  FreeSpeedButtonHandler(Handler, none);
}

void TacSpeedButtonHandler::PassOn(rtl::TMessage& Message) {
  if (SavedProc)
    SavedProc(Message);
  else
    Message.Result = 0;
}

void TacSpeedButtonHandler::RepaintControl() {
  if (Control) Control->Repaint();
}

void TacSpeedButtonHandler::WndProc(rtl::TMessage& Message) {
  // The handler may be released while it handles the message: nothing of
  // it is touched once it was freed.
  ++Dispatching;
  rtl::TFinally done([this] {
    // Messages can nest. With two levels active the inner return leaves the count at 1, and only
    // the outer one brings it to 0 and frees. Nothing may follow Free here, as the object is gone.
    if (--Dispatching == 0 && ReleasePending) Free();
  });
  HandleMessage(Message);
}

void TacSpeedButtonHandler::HandleMessage(rtl::TMessage& Message) {
  if (Message.Msg == SkinCommandMessage && CommonData) {
    // LParam names the manager a skin command comes from. Loading, removing and refreshing are
    // acted on only for this handler's own manager; for another they just go on to the saved
    // procedure.
    const bool ours = Message.LParam == win::LPARAM(Manager);
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinLoaded:
        if (!ours) break;
        HandleCommonMessage(Message, CommonData);
        return;
      case scSkinRemoved:
        if (!ours || Control->ComponentState().Contains(rtl::csDestroying)) break;
        HandleCommonMessage(Message, CommonData);
        // With its own procedure back, the control draws itself in its native look in the repaint
        // below.
        Control->SetWindowProc(SavedProc);
        Destroyed = true;
        if (Control->Visible()) Control->Repaint();
        return;
      case scSkinRefresh:
        if (!ours) break;
        HandleCommonMessage(Message, CommonData);
        if (Control->Visible()) RepaintControl();
        return;
      case scRepaint: {
        bool gone = false;
        // False with gone clear sends the command on to the saved procedure. With gone set the
        // message ends without a repaint.
        if (!CommonData->ResumePainting(gone) && !gone) break;
        if (!gone) RepaintControl();
        return;
      }
      case scIsSkinned:
        Message.Result = 1;
        return;
      case scGetApplication:
        Message.Result = win::LRESULT(gui::Application);
        return;
      case scUpdateBorderForm:
        CommonData->Updating = false;
        CommonData->BgChanged = true;
        RepaintControl();
        break;
      default:
        break;
    }
    PassOn(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_PAINT:
      // A speed button has no window, so the context to draw on arrives in WParam; without one
      // nothing is drawn. The message is not passed on either way, which keeps the native drawing
      // from running.
      if (Message.WParam && CommonData) Paint(reinterpret_cast<win::HDC>(Message.WParam));
      return;
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE:
      if (CommonData) {
        // Set before the message is passed on, so that a repaint the control makes in response
        // already sees the new value.
        CommonData->MouseAbove = Message.Msg == win::CM_MOUSEENTER;
        CommonData->BgChanged = true;
      }
      break;
    default:
      break;
  }
  PassOn(Message);
}

Integer TacSpeedButtonHandler::GetState() {
  if (auto* button = dynamic_cast<gui::TSpeedButton*>(Control)) {
    const gui::TButtonState state = SpeedButtonState(button);
    // A press held on a disabled button does not show: the button takes no
    // mouse (one down in its group stays down).
    if (state == gui::bsExclusive || (state == gui::bsDown && Control->Enabled())) return 2;
  }
  // State 1 means hot here; a speed button cannot take the focus, so there is no focused or
  // default look as in TacBtnWnd.
  return CommonData->ControlIsHot() ? 1 : 0;
}

void TacSpeedButtonHandler::Paint(win::HDC DC) {
  // The context is the caller's, so everything changed on it is put back, on the early return too.
  const int saved = win::SaveDC(DC);
  rtl::TFinally restore([&] { win::RestoreDC(DC, saved); });
  PrepareCache();
  if (!CommonData->CacheBitmap) return;
  FillTransparentCorners(CommonData, 0);
  win::BitBlt(DC, 0, 0, Control->Width(), Control->Height(), CommonData->CacheBitmap->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
}

win::SIZE TacSpeedButtonHandler::GlyphFrameSize() {
  auto* button = dynamic_cast<gui::TSpeedButton*>(Control);
  gui::TBitmap* glyph = button ? button->Glyph() : nullptr;
  if (!glyph || glyph->Empty()) return {0, 0};
  return {glyph->Width() / std::max<Integer>(button->NumGlyphs(), 1), glyph->Height()};
}

// Measures on the cache canvas, so the cache bitmap must exist; PrepareCache creates it before
// asking for any rectangle. Text wraps at 255 pixels whatever the control's width.
win::SIZE TacSpeedButtonHandler::TextSize() {
  const std::string caption = Control->Caption();
  if (caption.empty()) return {0, 0};
  gui::TCanvas* canvas = CommonData->CacheBitmap->Canvas();
  canvas->SetFont(Control->Font());
  win::RECT r{0, 0, 255, 0};
  win::DrawTextA(canvas->Handle(), caption.c_str(), int(caption.size()), &r,
                 win::DT_CALCRECT | win::DT_EXPANDTABS | win::DT_WORDBREAK);
  return {r.right - r.left, r.bottom - r.top};
}

win::RECT TacSpeedButtonHandler::GlyphRect() {
  auto* button = dynamic_cast<gui::TSpeedButton*>(Control);
  const win::SIZE g = GlyphFrameSize(), t = TextSize();
  const Integer w = Control->Width(), h = Control->Height(), p = GetState() == 2 ? 1 : 0;
  const bool caption = t.cx > 0;
  // Spacing and margin beyond any window are taken at a window's range.
  const Integer spacing = button ? win::ClampWindowPosition(button->Spacing()) : 0,
                margin = button ? win::ClampWindowPosition(button->Margin()) : -1;
  const Integer s = g.cx > 0 && caption ? spacing : 0, u = g.cy > 0 && caption ? spacing : 0;
  // Used when margin is -1, which centres the block; another margin is the distance from the edge
  // the layout names. With w 100, glyph 16, text 40 and spacing 4, hx is 20: a left glyph starts
  // at 20, a right one at 100 - 20 - 16 = 64.
  const Integer hx = (w - g.cx - t.cx - s) / 2, hy = (h - g.cy - t.cy - u) / 2;
  win::POINT at{};
  switch (button ? button->Layout() : gui::blGlyphLeft) {
    case gui::blGlyphLeft:
      at = {margin == -1 ? hx : margin, (h - g.cy) / 2};
      break;
    case gui::blGlyphRight:
      at = {w - (margin == -1 ? hx : margin) - g.cx, (h - g.cy) / 2};
      break;
    case gui::blGlyphTop:
      at = {(w - g.cx) / 2, margin == -1 ? hy : margin};
      break;
    case gui::blGlyphBottom:
      at = {(w - g.cx) / 2, h - (margin == -1 ? hy : margin) - g.cy};
      break;
  }
  return {at.x + p, at.y + p, at.x + p + g.cx, at.y + p + g.cy};
}

win::RECT TacSpeedButtonHandler::CaptionRect() {
  auto* button = dynamic_cast<gui::TSpeedButton*>(Control);
  const win::SIZE g = GlyphFrameSize(), t = TextSize();
  const Integer w = Control->Width(), h = Control->Height(), p = GetState() == 2 ? 1 : 0;
  // Spacing and margin beyond any window are taken at a window's range.
  const Integer spacing = button ? win::ClampWindowPosition(button->Spacing()) : 0,
                margin = button ? win::ClampWindowPosition(button->Margin()) : -1;
  const gui::TButtonLayout layout = button ? button->Layout() : gui::blGlyphLeft;
  win::POINT at{};
  // Without a glyph the caption stands alone: centred for margin -1, otherwise placed from the
  // edge the layout names.
  if (g.cx == 0 || g.cy == 0) {
    if (margin == -1) {
      at = {p + (w - t.cx) / 2, p + (h - t.cy) / 2};
    } else {
      switch (layout) {
        case gui::blGlyphLeft:
          at = {margin, p + (h - t.cy) / 2};
          break;
        case gui::blGlyphRight:
          at = {w - margin - t.cx, p + (h - t.cy) / 2};
          break;
        case gui::blGlyphTop:
          at = {p + (w - t.cx) / 2, margin};
          break;
        case gui::blGlyphBottom:
          at = {p + (w - t.cx) / 2, h - margin - t.cy};
          break;
      }
    }
  } else {
    // This rectangle already includes the pressed offset, so p is added only across the layout's
    // direction. With the glyph at 20 to 36 and spacing 4, the text starts at 40; pressed, the
    // glyph ends at 37 and the text starts at 41.
    const win::RECT g2 = GlyphRect();
    switch (layout) {
      case gui::blGlyphLeft:
        at = {g2.right + spacing, p + (h - t.cy) / 2};
        break;
      case gui::blGlyphRight:
        at = {g2.left - spacing - t.cx, p + (h - t.cy) / 2};
        break;
      case gui::blGlyphTop:
        at = {p + (w - t.cx) / 2, g2.bottom + spacing};
        break;
      case gui::blGlyphBottom:
        at = {p + (w - t.cx) / 2, g2.top - spacing - t.cy};
        break;
    }
  }
  return {at.x, at.y, at.x + t.cx, at.y + t.cy};
}

void TacSpeedButtonHandler::PrepareCache() {
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  cache->Canvas()->SetFont(Control->Font());
  TBgRequest request;
  GetControlBackground(request, Control->Parent(), 0);
  TParentBgInfo background;
  BgRequestToInfo(request, background);
  // An empty parent bitmap gives nothing to paint on: the cache keeps what it had and BgChanged is
  // not cleared.
  if (background.Bmp && background.Bmp->Width() == 0) return;
  const Integer w = Control->Width(), h = Control->Height();
  if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
  const Integer state = GetState();
  PaintControlItem(CommonData, background, 0, state, {0, 0, w, h}, {Control->Left(), Control->Top()}, cache, true);
  FillTransparentCorners(CommonData, state);
  const std::string caption = Control->Caption();
  if (!caption.empty()) {
    gui::TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetStyle(gui::bsClear);
    canvas->SetFont(Control->Font());
    win::UINT flags = TextAlignmentFlags(Control, gui::taLeftJustify) | win::DT_WORDBREAK | win::DT_EXPANDTABS;
    // DrawText ignores word breaking in single-line mode, so that flag is taken out after the
    // reading-direction flags have been added.
    flags = Control->DrawTextBiDiModeFlags(flags) & ~win::UINT(win::DT_SINGLELINE);
    DrawControlText(canvas, caption, true, CaptionRect(), flags, CommonData, state != 0);
  }
  if (auto* button = dynamic_cast<gui::TSpeedButton*>(Control))
    DrawButtonGlyph(button->Glyph(), cache, GlyphRect(), button->NumGlyphs(), button->Enabled(), state, button->Down());
  // Comes after caption and glyph, so that the disabled look covers them too.
  if (!Control->Enabled()) {
    TParentBgInfo parentInfo;
    CommonData->GetParentBgInfo(parentInfo);
    ApplyDisabledLook(cache, 1, Control->Parent(), parentInfo, {Control->Left(), Control->Top()});
  }
  CommonData->BgChanged = false;
}

}  // namespace skin
