/*
 * Paints two native common controls, a tool bar and a status bar, with the current skin by
 * handling their window messages. Each adapter keeps a cache bitmap of the whole window in its
 * shared data. The tool bar's cache holds only background, and its buttons are drawn on a copy,
 * while the status bar's panels and text go into the cache itself. BgChanged marks a cache as
 * stale, and window geometry has to be read before it is rebuilt. Messages sent to the bar can run
 * foreign code that frees the skin data, so the painting methods check for that afterwards and
 * give up if it is gone.
 */
#include "skin/windows/acBarWnd.h"

#include <algorithm>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAdapterPainting.h"

RTL_IMPLEMENT_CLASS(skin::TacToolBarWnd)
RTL_IMPLEMENT_CLASS(skin::TacStatusBarWnd)

namespace skin {

using rtl::Integer;

namespace {

using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

// The frame width of an image entry.
Integer FrameWidth(const TsMaskData& Mask) {
  // An ImageCount of 0 is taken as 1, which avoids a division by zero: an entry 90 pixels wide
  // gives 30 with three images and 90 with none.
  return (Mask.R.right - Mask.R.left) / std::max<Integer>(Mask.ImageCount, 1);
}
// MaskRows counts the rows beyond the first, so an entry 40 pixels high gives 40 with MaskRows 0
// and 20 with MaskRows 1.
Integer FrameHeight(const TsMaskData& Mask) { return (Mask.R.bottom - Mask.R.top) / (Mask.MaskRows + 1); }

// A bitmap holding what the cache shows under R.
TBitmapPtr PieceOf(gui::TBitmap* Cache, const win::RECT& R) {
  // R is in cache coordinates and must not be empty; both callers reject zero or negative sizes
  // before they come here. The caller owns the piece, and drawing on it leaves the cache as it
  // was.
  TBitmapPtr piece(CreateBitmap32(R.right - R.left, R.bottom - R.top));
  CopyBitmapRect(piece.get(), {0, 0, R.right - R.left, R.bottom - R.top}, Cache, R.left, R.top);
  return piece;
}

}  // namespace

// Captions of one or two words stay whole in First. An empty Second is what tells DrawButton to
// draw the caption as one wrapped block instead of two lines.
void SplitToolCaption(const std::string& Caption, std::string& First, std::string& Second) {
  const TCharSet spaces = CharSetOf(" ");
  const Integer count = CountWords(Caption, spaces);
  First = Caption;
  Second.clear();
  if (count < 3) return;
  // The position counts from 1, hence the start - 1 below. With start 10 in "Save all open files",
  // First becomes "Save all " and then loses its trailing blank, and Second becomes "open files".
  const Integer start = NthWordPos(count - 1, Caption, spaces);
  First = Caption.substr(0, size_t(start - 1));
  while (!First.empty() && First.back() == ' ') First.pop_back();
  Second = Caption.substr(size_t(start - 1));
}

// ---------------------------------------------------------------- dialog tool bar

bool TacToolBarWnd::Suspended() {
  // The parent asked may free the data: then nothing is painted.
  const rtl::TObjectWatch data(CommonData);
  // True means that the caller must not paint now. Asking has side effects: a busy parent leaves
  // Updating set on this bar, and otherwise HoldPainting decides. A later scRepaint command brings
  // the skipped painting back through ResumePainting.
  const bool busy = SendSkinCommand(win::GetParent(WndHandle), scIsBusy, 0) == 1;
  if (!data.Alive()) return true;
  if (!busy) return CommonData->HoldPainting();
  CommonData->Updating = true;
  return true;
}

// The geometry is read on each call, but the bitmap is rebuilt only while BgChanged is set.
// CacheBitmap can still be null afterwards, so callers test it.
void TacToolBarWnd::PrepareCache() {
  ReadWindowGeometry(WndHandle);
  if (!CommonData->BgChanged) return;
  win::GetClientRect(WndHandle, &ClientBounds);
  PrepareWindowCache(CommonData, WndHandle, false);
  FillWindowTransparentCorners(0);
  // Assumes equal borders above and below: a window 30 high with a client area 26 high gives 2.
  // PaintButtons uses this to convert between client and window coordinates.
  BorderWidth = (WindowSize.cy - (ClientBounds.bottom - ClientBounds.top)) / 2;
  CommonData->BgChanged = false;
}

void TacToolBarWnd::PaintBorder() {
  // The style is tested first, so a bar without a client edge never reaches Suspended and its side
  // effects.
  if (!(win::GetWindowLongA(WndHandle, win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE) || Suspended()) return;
  PrepareCache();
  if (!CommonData->CacheBitmap) return;
  TOwnDC dc(WndHandle, nullptr, true);
  // The client rectangle starts at 0, so its right side is its width: a window 104 wide with a
  // client area 100 wide gets strips of 2 pixels.
  CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0,
                  (WindowSize.cx - ClientBounds.right) / 2);
}

std::string TacToolBarWnd::ButtonText(Integer Command) {
  // Asked for its length first: the caption may be longer than any fixed
  // buffer.
  const win::LRESULT length = win::SendMessageA(WndHandle, win::TB_GETBUTTONTEXTA, win::WPARAM(Command), 0);
  // Windows answers -1 for a command without a button, and 0 means an empty caption; both give an
  // empty string.
  if (length <= 0) return "";
  // The text is read with the room made for it (the bar's procedure may
  // have changed the caption since it told the length); no button shows
  // more than kMaxCaption characters of it.
  constexpr win::LRESULT kMaxCaption = 1 << 16;
  // The extra character is room for the terminating zero, so a caption of 10 characters gets a
  // buffer of 11.
  std::vector<char> text(size_t(std::min(length, kMaxCaption)) + 1, '\0');
  win::TBBUTTONINFOA info;
  info.dwMask = win::TBIF_TEXT;
  info.pszText = text.data();
  info.cchText = int(text.size());
  if (win::SendMessageA(WndHandle, win::TB_GETBUTTONINFOA, win::WPARAM(Command), win::LPARAM(&info)) < 0) return "";
  // Forces an end inside the buffer, as the string built next reads up to the first zero.
  text.back() = '\0';
  return std::string(text.data());
}

// The bar is composed off screen and copied in one go, which avoids flicker. If the skin data
// vanishes on the way, the method returns without drawing, and the window keeps what it showed.
void TacToolBarWnd::PaintButtons(win::HDC Given) {
  PrepareCache();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (!cache) return;
  TBitmapPtr all(CreateBitmap32(cache->Width(), cache->Height()));
  // Buttons go onto this copy, so the cache stays pure background and serves the next paint
  // without a rebuild.
  CopyBitmapRect(all.get(), {0, 0, cache->Width(), cache->Height()}, cache, 0, 0);
  const Integer width = cache->Width(), height = cache->Height();
  // What the bar's window is asked runs its procedures, which may free the
  // skin, and with it this adapter's data.
  const auto lost = [&] { return Unhooked || !CommonData || !CommonData->CacheBitmap; };
  const Integer count = Integer(win::SendMessageA(WndHandle, win::TB_BUTTONCOUNT, 0, 0));
  for (Integer i = 0; i < count; ++i) {
    win::RECT r{};
    win::SendMessageA(WndHandle, win::TB_GETITEMRECT, win::WPARAM(i), win::LPARAM(&r));
    if (lost()) return;
    // The bar reports client coordinates, while the cache covers the whole window, borders
    // included.
    win::OffsetRect(&r, BorderWidth, BorderWidth);
    if (!DrawButton(all.get(), i, r)) return;
  }
  TOwnDC dc(WndHandle, Given);
  // Only the client part is copied: with a cache of 200 by 30 and a border of 2, an area of 196 by
  // 26 is taken from (2, 2).
  win::BitBlt(dc, 0, 0, width - 2 * BorderWidth, height - 2 * BorderWidth, all->Canvas()->Handle(), BorderWidth,
              BorderWidth, win::SRCCOPY);
}

// R is in window coordinates, matching both the cache and Target. False means the adapter's data
// is gone and the caller must stop at once; a button with nothing to draw still returns true, so
// the loop goes on to the next.
bool TacToolBarWnd::DrawButton(gui::TBitmap* Target, Integer Index, const win::RECT& R) {
  const Integer w = R.right - R.left, h = R.bottom - R.top;
  if (w <= 0 || h <= 0) return true;
  // Everything the bar's window is asked first: its procedures may free
  // the skin (and this adapter's data), so the skin is read after.
  win::TBBUTTON button{};
  win::SendMessageA(WndHandle, win::TB_GETBUTTON, win::WPARAM(Index), win::LPARAM(&button));
  // A separator shows no image, caption or font.
  const bool separator = button.fsStyle & win::TBSTYLE_SEP;
  auto list = separator ? nullptr
                        : reinterpret_cast<win::HIMAGELIST>(win::SendMessageA(WndHandle, win::TB_GETIMAGELIST, 0, 0));
  const std::string caption = separator ? std::string() : ButtonText(button.idCommand);
  const auto font =
      separator ? nullptr : reinterpret_cast<win::HGDIOBJ>(win::SendMessageA(WndHandle, win::WM_GETFONT, 0, 0));
  TsSkinManager* manager = DefaultManager;
  if (Unhooked || !CommonData || !CommonData->CacheBitmap) return false;
  if (!manager) return true;
  gui::TBitmap* cache = CommonData->CacheBitmap;
  TParentBgInfo under;
  MakeParentBgInfo(cache, 0, 0, under);
  if (separator) {
    const Integer section = manager->GetSectionIndex("DIVIDER");
    if (!manager->IsValidMaskIndex(manager->GetMaskIndex(section, "DIVIDER", "BORDERSMASK"))) return true;
    TBitmapPtr piece = PieceOf(cache, R);
    // A strip four pixels wide about the middle: a separator 8 wide gives 3 to 7. It keeps 2
    // pixels clear at top and bottom.
    const win::RECT d{w / 2 - 1, 2, w / 2 + 3, h - 2};
    PaintSectionItem(section, "DIVIDER", under, 0, 0, d, {R.left + d.left, R.top + d.top}, piece.get(), manager);
    CopyBitmapRect(Target, R, piece.get(), 0, 0);
    return true;
  }
  const Integer section = manager->GetSectionIndex("TOOLBUTTON");
  // State picks the skin's look: 0 for normal or disabled, 1 for hot, 2 for pressed. The offset p
  // moves image, arrow and caption one pixel right and down while pressed. Disabled is tested
  // first, so such a button never looks hot or pressed.
  Integer state = 0, p = 0;
  if (!(button.fsState & win::TBSTATE_ENABLED)) {
    state = 0;
  } else if (button.fsState & win::TBSTATE_PRESSED) {
    state = 2;
    p = 1;
  } else if (win::IsWindowEnabled(WndHandle)) {
    // Hot under the mouse; a disabled bar takes no mouse.
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    win::RECT screen = R;
    // The cursor is in screen coordinates, so the button's rectangle is moved there by the
    // window's top left corner.
    win::OffsetRect(&screen, WindowBounds.left, WindowBounds.top);
    state = win::PtInRect(&screen, cursor) ? 1 : 0;
  }
  TBitmapPtr piece = PieceOf(cache, R);
  PaintSectionItem(section, "TOOLBUTTON", under, 0, state, {0, 0, w, h}, {R.left, R.top}, piece.get(), manager);
  // The image.
  int cw = 0, ch = 0;
  // Image index 0 is treated as no image, and the caption then starts near the top of the button.
  const bool image = button.iBitmap != 0 && list;
  if (image) {
    win::ImageList_GetIconSize(list, &cw, &ch);
    // Without a background colour the list draws through its masks, so the skinned button shows
    // around the image. The setting stays on the bar's own image list.
    win::ImageList_SetBkColor(list, win::CLR_NONE);
    const Integer y = 4 + p;
    Integer x = p + (w - cw) / 2;
    if (button.fsStyle & win::BTNS_WHOLEDROPDOWN) {
      const Integer arrowSection = manager->GetSectionIndex("SCROLLBTNBOTTOM");
      const Integer arrow = manager->GetMaskIndex(arrowSection, "SCROLLBTNBOTTOM", "GLYPHMASK");
      if (manager->IsValidMaskIndex(arrow)) {
        const TsMaskData& m = manager->ma[size_t(arrow)];
        const Integer aw = FrameWidth(m), ah = FrameHeight(m);
        TParentBgInfo self;
        // The piece itself serves as the background, so the arrow lands on the button face already
        // painted there.
        MakeParentBgInfo(piece.get(), 0, 0, self);
        DrawMaskGlyph(piece.get(), {w + p - aw - 2, p + (h - ah) / 2}, state, 1, m, self);
        // Centres the image and the arrow's width together. With w 60, an image of 16 and an arrow
        // of 8, x moves from 22 to 18, and the arrow stands at 50.
        x = p + (w - cw - aw) / 2;
      }
    }
    win::ImageList_Draw(list, button.iBitmap, piece->Canvas()->Handle(), int(x), int(y), win::ILD_NORMAL);
  }
  // The caption.
  if (!caption.empty()) {
    gui::TCanvas* canvas = piece->Canvas();
    // Has to come before the metrics are read, since they describe the font selected at that
    // moment and set the height of the first caption line.
    if (font) win::SelectObject(canvas->Handle(), font);
    win::TEXTMETRICA metrics{};
    win::GetTextMetricsA(canvas->Handle(), &metrics);
    // The text starts where the image ends: an image 16 high drawn at y 4 ends at 20, and 2 + 16 +
    // 2 is 20 too. Both shift together when pressed.
    win::RECT t{p + 2, p + 2 + (image ? ch + 2 : 0), w + p - 2, p + h - 2};
    Integer colours = section;
    // In state 0 the bar's own section may supply the caption colours, if it asks for that. Hot
    // and pressed captions keep the button section's colours, which belong to the face drawn under
    // them.
    if (state == 0 && CommonData->SectionIndex >= 0 && manager->IsValidSectionIndex(CommonData->SectionIndex) &&
        manager->gd[size_t(CommonData->SectionIndex)].GiveOwnFont)
      colours = CommonData->SectionIndex;
    std::string first, second;
    SplitToolCaption(caption, first, second);
    if (!second.empty()) {
      // The first line gets exactly one text height, and the second takes the rest: with t.top 20
      // and a height of 13 it starts at 33.
      const win::RECT top{t.left, t.top, t.right, t.top + metrics.tmHeight};
      DrawSkinText(canvas, first, true, top, win::DT_CENTER, colours, state != 0, manager);
      DrawSkinText(canvas, second, true, {t.left, top.bottom, t.right, t.bottom}, win::DT_END_ELLIPSIS, colours,
                   state != 0, manager);
    } else {
      DrawSkinText(canvas, first, true, t, win::DT_CENTER | win::DT_VCENTER | win::DT_WORDBREAK | win::DT_END_ELLIPSIS,
                   colours, state != 0, manager);
    }
  }
  // Done last, so that face, image and caption fade into the background together.
  if (!(button.fsState & win::TBSTATE_ENABLED))
    BlendRectKeyed(piece.get(), 0, 0, cache, {R.left, R.top, R.right - 1, R.bottom - 1}, 0.4, gui::clFuchsia);
  CopyBitmapRect(Target, R, piece.get(), 0, 0);
  return true;
}

void TacToolBarWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  if (!CommonData) {
    TacMainWnd::WndProc(Message);
    return;
  }
  // The held-back painting is made up for here, frame and children included, and the command does
  // not reach the inherited handler.
  if (Message.Msg == SkinCommandMessage && SkinCommandOf(Message.WParam) == scRepaint) {
    bool gone = false;
    if (CommonData->ResumePainting(gone)) {
      win::RedrawWindow(handle, nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_FRAME);
    }
    return;
  }
  switch (Message.Msg) {
    case win::WM_SIZE:
    case win::WM_WINDOWPOSCHANGED:
      // Set before the inherited handler runs, so any painting it causes already rebuilds the
      // cache at the new size. The border is then repainted explicitly.
      CommonData->BgChanged = true;
      TacMainWnd::WndProc(Message);
      win::SendMessageA(handle, win::WM_NCPAINT, 0, 0);
      return;
    case win::WM_PAINT: {
      if (!win::IsWindowVisible(handle)) break;
      win::PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even when painting is suspended. They validate the window;
      // otherwise Windows would keep sending WM_PAINT.
      win::BeginPaint(handle, &ps);
      if (!Suspended()) PaintButtons(reinterpret_cast<win::HDC>(Message.WParam));
      win::EndPaint(handle, &ps);
      return;
    }
    case win::WM_ERASEBKGND:
      // Reports the background as erased, because PaintButtons covers the whole client area
      // anyway; erasing first would flicker.
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      PaintBorder();
      return;
    case win::WM_PRINT:
      PaintButtons(reinterpret_cast<win::HDC>(Message.WParam));
      return;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
  // Runs after the inherited handler, so the manager is looked up afresh. Comparing with
  // ActiveControl keeps repeated mouse moves over the same bar from activating it again.
  if (Message.Msg == win::WM_MOUSEMOVE && DefaultManager &&
      !DefaultManager->ComponentState().Contains(rtl::csDesigning) && win::IsWindowEnabled(handle) &&
      DefaultManager->ActiveControl != handle)
    DefaultManager->SetActiveControl(handle);
}

// ---------------------------------------------------------------- status bar

TacStatusBarWnd::TacStatusBarWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section,
                                 TsSkinManager* AManager, TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? "STATUSBAR" : Section, AManager, Data) {}

void TacStatusBarWnd::Construct() {
  inherited::Construct();
  // Stays null when the owner is not a framework status bar or there is none. Such a bar still
  // gets its skinned background and panels, but PaintPanels draws no text for it.
  StatusBar = CommonData ? dynamic_cast<gui::TStatusBar*>(CommonData->OwnerControl) : nullptr;
}

// Draws into the cache at the panel's right edge. The caller must have checked the manager and the
// cache, since neither is tested here.
void TacStatusBarWnd::PaintDivider(const win::RECT& Panel) {
  TsSkinManager* manager = CommonData->SkinManager();
  const Integer section = manager->GetSectionIndex("DIVIDER");
  const Integer mask = manager->GetMaskIndex(section, "DIVIDER", "BORDERSMASK");
  if (!manager->IsValidSectionIndex(section) || !manager->IsValidMaskIndex(mask)) return;
  gui::TBitmap* cache = CommonData->CacheBitmap;
  // With frames 5 pixels wide, a panel ending at 100 and a bar 20 high, the divider covers 96 to
  // 100 across and 1 to 19 down.
  const Integer bw = FrameWidth(manager->ma[size_t(mask)]) - 1, bh = WindowSize.cy - 2;
  if (bw <= 0 || bh <= 0) return;
  const win::RECT place{Panel.right - bw, 1, Panel.right, 1 + bh};
  TBitmapPtr piece = PieceOf(cache, place);
  TParentBgInfo under;
  MakeParentBgInfo(cache, 0, 0, under);
  PaintSectionItem(section, "DIVIDER", under, 0, 0, {0, 0, bw, bh}, {place.left, place.top}, piece.get(), manager);
  CopyBitmapRect(cache, place, piece.get(), 0, 0);
}

// Paints over the background that PrepareCache has just put into the cache. False means the skin
// data or its manager is gone or has changed, and the caller must not go on with it.
bool TacStatusBarWnd::PaintPanels() {
  const bool simple = win::SendMessageA(WndHandle, win::SB_ISSIMPLE, 0, 0) == 1;
  std::vector<win::RECT> panels;
  if (simple) {
    panels.push_back({0, 1, WindowSize.cx - 1, WindowSize.cy - 1});
  } else {
    const Integer count = Integer(win::SendMessageA(WndHandle, win::SB_GETPARTS, 0, 0));
    for (Integer i = 0; i < count; ++i) {
      win::RECT r{};
      win::SendMessageA(WndHandle, win::SB_GETRECT, win::WPARAM(i), win::LPARAM(&r));
      win::InflateRect(&r, -1, -1);
      panels.push_back(r);
    }
  }
  // The bar's procedures, asked above, may have freed the skin and with it
  // this adapter's data: the skin is read after.
  if (Unhooked || !CommonData || !CommonData->CacheBitmap) return false;
  TsSkinManager* manager = CommonData->SkinManager();
  if (!manager) return false;
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const Integer panelMask = manager->GetMaskIndex(CommonData->SectionIndex, CommonData->SkinSection(), "STATUSPANELMASK");
  gui::TCanvas* canvas = cache->Canvas();
  if (StatusBar) canvas->SetFont(StatusBar->Font());
  for (size_t i = 0; i < panels.size(); ++i) {
    const win::RECT& r = panels[i];
    // A valid panel mask is painted for each panel, or over the whole bar in simple mode. Without
    // one, dividers separate the panels and the last gets none, so three panels have two dividers.
    if (manager->IsValidMaskIndex(panelMask))
      PaintSkinMask(cache, simple ? win::RECT{0, 0, WindowSize.cx, WindowSize.cy} : r, 0, EmptyBgInfo,
                    manager->ma[size_t(panelMask)], 0, true);
    else if (!simple && i + 1 < panels.size())
      PaintDivider(r);
    if (!StatusBar) continue;
    if (!simple && Integer(i) < StatusBar->Panels()->Count()) {
      gui::TStatusPanel* drawn = StatusBar->Panels()->Items(Integer(i));
      if (drawn->Style() == gui::psOwnerDraw && StatusBar->OnDrawPanel()) {
        // The bar's own handler paints the panel onto the skinned image.
        gui::TCanvas* target = StatusBar->Canvas();
        // Handle is read only if one is allocated, so a canvas without a handle gets null back
        // afterwards.
        const win::HDC previous = target->HandleAllocated() ? target->Handle() : nullptr;
        canvas->Refresh();
        target->SetHandle(canvas->Handle());
        // The handler may free the bar, its canvas with it.
        const rtl::TObjectWatch bar(StatusBar);
        // Declared after the watch, so it runs while the watch still exists, on the early return
        // below as well as on the normal way out.
        rtl::TFinally restore([&] {
          if (bar.Alive()) target->SetHandle(previous);
          // The handler's pen, brush and font left the image's DC.
          canvas->Refresh();
        });
        StatusBar->OnDrawPanel()(StatusBar, drawn, r);
        // The handler may have freed the bar, turned the skin off or freed
        // its manager.
        if (!bar.Alive() || Unhooked || !CommonData || CommonData->SkinManager() != manager) return false;
        continue;
      }
    }
    gui::TStatusPanel* panel = nullptr;
    std::string text;
    if (simple && StatusBar->SimplePanel()) {
      // The framework's bar keeps its simple text apart from its parts.
      text = StatusBar->SimpleText();
    } else if (simple) {
      const Integer length = win::GetWindowTextLengthA(WndHandle);
      text.assign(size_t(std::max<Integer>(length, 0)), '\0');
      // The length excludes the terminating zero, so length + 1 is passed and the zero falls on
      // the string's own terminator. The string is then cut to what was really copied, as the text
      // may have become shorter.
      if (length > 0) text.resize(size_t(win::GetWindowTextA(WndHandle, text.data(), length + 1)));
      // Reading the text runs the bar's window procedure, so everything fetched before the loop
      // has to be checked again, the cache included.
      if (Unhooked || !CommonData || CommonData->SkinManager() != manager || CommonData->CacheBitmap != cache)
        return false;
    } else if (StatusBar->Panels()->Count() == 0) {
      text = StatusBar->SimpleText();
    } else if (Integer(i) < StatusBar->Panels()->Count()) {
      panel = StatusBar->Panels()->Items(Integer(i));
      text = panel->Text();
    }
    // Insets the text: a panel from 0 to 100 across and 1 to 19 down leaves 3 to 95 and 2 to 17,
    // so the caption is cut to 92 pixels.
    win::RECT t = r;
    win::InflateRect(&t, -1, -1);
    t.bottom -= 1;
    t.left += 2;
    t.right -= 4;
    std::string shown;
    CutTextToWidth(canvas, text, t.right - t.left, shown);
    // A part without a framework panel has no alignment of its own, so it is treated as
    // left-aligned; this test also keeps a null panel from being read.
    const bool left = !panel || StatusBar->SimplePanel();
    const win::UINT flags = TextAlignmentFlags(StatusBar, left ? gui::taLeftJustify : panel->Alignment()) |
                            win::DT_VCENTER | win::DT_SINGLELINE;
    // A clear brush keeps the text from filling its background over the skin.
    canvas->Brush()->SetStyle(gui::bsClear);
    DrawControlText(canvas, shown, true, t, flags, CommonData, false);
  }
  return true;
}

// Rebuilds the whole image on each call, whatever BgChanged says. WindowSize must be current, so
// both callers read the geometry first. On false BgChanged is left alone, as the data holding it
// may be gone.
bool TacStatusBarWnd::PrepareCache() {
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (cache->Width() != WindowSize.cx || cache->Height() != WindowSize.cy) cache->SetSize(WindowSize.cx, WindowSize.cy);
  TParentBgInfo background;
  CommonData->GetParentBgInfo(background);
  // A bar without a framework control has its parent background looked up through its window
  // handle instead.
  if (!CommonData->OwnerControl) GetWindowParentBgInfo(WndHandle, background);
  PaintControlItem(CommonData, background, 0, 0, {0, 0, WindowSize.cx, WindowSize.cy}, OriginInParent, cache, true);
  if (!PaintPanels()) return false;
  CommonData->BgChanged = false;
  return true;
}

void TacStatusBarWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  if (!CommonData || !CommonData->Skinned(true)) {
    TacMainWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_PAINT:
      PaintDuringErase(handle);
      return;
    case win::WM_ERASEBKGND:
    case win::WM_PRINT: {
      ReadWindowGeometry(handle);
      // The adapter's data may no longer exist here, so nothing of it is touched on the way out.
      if (!PrepareCache()) return;
      TOwnDC dc(handle, reinterpret_cast<win::HDC>(Message.WParam));
      win::BitBlt(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0,
                  win::SRCCOPY);
      Message.Result = 1;
      return;
    }
    case win::WM_NCPAINT:
      if (AnimationFlag() || !StatusBar) return;
      ReadWindowGeometry(handle);
      // Unlike erasing, the frame reuses a cache that is still current and rebuilds only a stale
      // one.
      if (CommonData->BgChanged && !PrepareCache()) return;
      if (StatusBar->BorderWidth() > 0 && CommonData->CacheBitmap) {
        TOwnDC dc(handle, nullptr, true);
        CopyFrameStrips(dc, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0,
                        StatusBar->BorderWidth());
      }
      return;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
  // A new size moves the panels and the right edge, so the whole bar is invalidated, with erasing,
  // because the skinned image is drawn in WM_ERASEBKGND.
  if (Message.Msg == win::WM_SIZE) win::RedrawWindow(handle, nullptr, nullptr, win::RDW_ERASE | win::RDW_INVALIDATE);
}

}  // namespace skin
