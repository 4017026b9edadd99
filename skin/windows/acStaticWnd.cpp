/*
 * Paints the skinned look of a dialog's static controls. Each WndProc hands a message to its base
 * when the skin is off or the style is not its own; otherwise painting goes through PaintWindow,
 * where WithPreparedCache draws the skin's background into the CommonData cache bitmap. The
 * virtual DrawCaption then adds text, icon, bitmap or link text to that cache, and its result
 * decides whether the cache is copied to the window. Changes of text or position mark the cache
 * stale before RedrawNow, because the background depends on where the window lies.
 */
#include "skin/windows/acStaticWnd.h"

#include <algorithm>
#include <cstddef>

#include "platform/rtl/Scope.h"
#include "platform/win/controls/Static.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacStaticWnd)
RTL_IMPLEMENT_CLASS(skin::TacEdgeWnd)
RTL_IMPLEMENT_CLASS(skin::TacIconWnd)
RTL_IMPLEMENT_CLASS(skin::TacLinkWnd)

namespace skin {

using rtl::Integer;

namespace {

// Word break, expanded tabs, no clipping.
constexpr win::UINT kTextFlags = win::DT_WORDBREAK | win::DT_EXPANDTABS | win::DT_NOCLIP;
// The width of the rim an edge static gets from the skin.
constexpr Integer kEdgeRim = 2;

win::LONG StyleOf(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }
win::LONG ExStyleOf(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE); }

// The window's font on the canvas, when it has one of its own.
void SelectWindowFont(gui::TCanvas* Canvas, win::HWND Wnd) {
  // A window that uses the system font answers WM_GETFONT with null; the canvas then keeps the
  // font it has.
  if (auto font = reinterpret_cast<win::HFONT>(win::SendMessageA(Wnd, win::WM_GETFONT, 0, 0)))
    Canvas->Font()->SetHandle(font);
}

// The system's message font on the canvas (left as it is when the system
// has none to give).
void SelectMessageFont(gui::TCanvas* Canvas) {
  win::NONCLIENTMETRICSA metrics;
  // The layout without the padded-border field, as older systems know it.
  metrics.cbSize = offsetof(win::NONCLIENTMETRICSA, iPaddedBorderWidth);
  win::HFONT font = nullptr;
  if (win::SystemParametersInfoA(win::SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
    font = win::CreateFontIndirectA(&metrics.lfMessageFont);
  if (!font) return;
  Canvas->Font()->SetHandle(font);
  win::DeleteObject(font);
}

// A copy of the bitmap behind the handle: the static keeps its own
// (taking the handle would free it under the static). Empty for none.
gui::TBitmap* CopyOfBitmap(win::HBITMAP Handle) {
  // A size past what memory allows raises: the copy goes with the error.
  rtl::TOwnedPtr<gui::TBitmap> copy(rtl::Create<gui::TBitmap>());
  win::BITMAP bm{};
  // A missing handle gives an empty bitmap instead of null, so callers test Empty() and need no
  // null check.
  if (!Handle || win::GetObject(Handle, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return copy.release();
  copy->SetPixelFormat(gui::pf32bit);
  copy->SetSize(bm.bmWidth, bm.bmHeight);
  win::HDC source = win::CreateCompatibleDC(nullptr);
  rtl::TFinally freeSource([&] { win::DeleteDC(source); });
  win::HGDIOBJ previous = win::SelectObject(source, Handle);
  win::BitBlt(copy->Canvas()->Handle(), 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, win::SRCCOPY);
  // A bitmap can be selected into only one DC at a time, so the static could not draw its own
  // image while it stayed selected here.
  win::SelectObject(source, previous);
  // The caller owns the result; until this release an exception frees the half-made copy.
  return copy.release();
}

}  // namespace

// ---------------------------------------------------------------- static

bool TacStaticWnd::Skinned() {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  return manager && manager->Active() && !manager->gd.empty();
}

void TacStaticWnd::RedrawNow() {
  win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
}

// Runs Paint only when both a DC and a cache bitmap exist, which is why the DrawCaption methods
// use CacheBitmap without a check. The DC comes from wParam, so the same path serves WM_PRINT,
// where wParam names the target. The DC state is restored before the DC itself goes, as the locals
// are destroyed in reverse order.
template <class TPaint>
void TacStaticWnd::WithPreparedCache(rtl::TMessage& Message, TPaint Paint) {
  ReadWindowGeometry(WndHandle);
  TOwnDC dc(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), true);
  if (!dc) return;
  const Integer saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  // The last DrawCaption wrote into this same bitmap; without a fresh background the new text
  // would land on top of the old.
  CommonData->BgChanged = true;
  PrepareWindowCache(CommonData, WndHandle, false);
  if (!CommonData->CacheBitmap) return;
  Paint(win::HDC(dc), CommonData->CacheBitmap->Canvas()->Handle());
}

void TacStaticWnd::PaintWindow(rtl::TMessage& Message) {
  WithPreparedCache(Message, [&](win::HDC DC, win::HDC Cache) {
    if (DrawCaption()) win::BitBlt(DC, 0, 0, WindowSize.cx, WindowSize.cy, Cache, 0, 0, win::SRCCOPY);
  });
}

bool TacStaticWnd::DrawCaption() {
  // Nothing to write still returns true, so the bare skin background is copied to the window.
  if (WindowText.empty()) return true;
  gui::TCanvas* canvas = CommonData->CacheBitmap->Canvas();
  canvas->Brush()->SetStyle(gui::bsClear);
  SelectWindowFont(canvas, WndHandle);
  win::UINT flags = kTextFlags;
  // With SS_NOPREFIX an ampersand is printed as it is instead of underlining the next letter.
  if (StyleOf(WndHandle) & win::SS_NOPREFIX) flags |= win::DT_NOPREFIX;
  if (ExStyleOf(WndHandle) & win::WS_EX_RIGHT) flags |= win::DT_RIGHT;
  DrawControlText(canvas, WindowText, true, {0, 0, WindowSize.cx, WindowSize.cy}, flags, CommonData, false);
  return true;
}

void TacStaticWnd::WndProc(rtl::TMessage& Message) {
  // Statics that take the focus and edged ones are the base's.
  if (!Skinned() || (StyleOf(WndHandle) & win::WS_TABSTOP) || (ExStyleOf(WndHandle) & win::WS_EX_STATICEDGE)) {
    TacMainWnd::WndProc(Message);
    return;
  }
  const bool visible = win::IsWindowVisible(WndHandle);
  switch (Message.Msg) {
    case win::WM_MOVE:
    case win::WM_ENABLE:
      if (!visible) break;
      // A moved window covers another part of its parent's background, so the cached picture no
      // longer fits.
      CommonData->BgChanged = true;
      PassOn(Message);
      RedrawNow();
      return;
    case win::WM_SETTEXT:
      if (!visible) break;
      // Redrawing is switched off so that the control cannot paint the new text itself in its
      // unskinned look. Switching it on again paints nothing, hence the RedrawNow at the end.
      win::SendMessageA(WndHandle, win::WM_SETREDRAW, win::FALSE, 0);
      PassOn(Message);
      ReadWindowText();
      CommonData->BgChanged = true;
      win::SendMessageA(WndHandle, win::WM_SETREDRAW, win::TRUE, 0);
      RedrawNow();
      return;
    case win::WM_PAINT: {
      win::PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even for a hidden window: they validate the update region, and
      // without them Windows would keep sending WM_PAINT.
      win::BeginPaint(WndHandle, &ps);
      rtl::TFinally endPaint([&] { win::EndPaint(WndHandle, &ps); });
      if (visible) PaintWindow(Message);
      return;
    }
    case win::WM_ERASEBKGND:
      if (!visible) break;
      // Reports the background as erased: WM_PAINT covers the whole window from the cache, and an
      // erase before it would only flicker.
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      return;
    case win::WM_PRINT:
      PaintWindow(Message);
      return;
    default:
      break;
  }
  TacMainWnd::WndProc(Message);
}

// ---------------------------------------------------------------- edge

void TacEdgeWnd::WndProc(rtl::TMessage& Message) {
  // Without a skin, and for messages not listed here, the base decides; it hands statics with a
  // static edge on to TacMainWnd.
  if (Skinned()) switch (Message.Msg) {
      case win::WM_PAINT:
        // The control paints itself whole; the rim goes over it.
        PassOn(Message);
        PaintWindow(Message);
        return;
      case win::WM_ERASEBKGND:
      case win::WM_NCPAINT:
        return;
      default:
        break;
    }
  TacStaticWnd::WndProc(Message);
}

// The caption goes into the cache, but just the outer strips reach the window. In a 100 x 40
// static the inner 96 x 36 pixels keep what the control painted itself.
void TacEdgeWnd::PaintWindow(rtl::TMessage& Message) {
  WithPreparedCache(Message, [&](win::HDC DC, win::HDC Cache) {
    TacStaticWnd::DrawCaption();
    CopyFrameStrips(DC, 0, 0, WindowSize.cx, WindowSize.cy, Cache, 0, 0, kEdgeRim);
  });
}

// ---------------------------------------------------------------- icon

TacIconWnd::TacIconWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                       TsCommonData* Data)
    : TacStaticWnd(Handle, RefreshFrame, Section, Manager, Data),
      BitmapMode((StyleOf(Handle) & 3) != win::SS_ICON) {}

void TacIconWnd::Destruct() {
  rtl::FreeAndNil(Bitmap);
  inherited::Destruct();
}

bool TacIconWnd::DrawCaption() {
  const win::HDC cache = CommonData->CacheBitmap->Canvas()->Handle();
  if (!BitmapMode) {
    auto icon = reinterpret_cast<win::HICON>(win::SendMessageA(WndHandle, win::STM_GETICON, 0, 0));
    // False leaves the window untouched, since PaintWindow then skips the copy of the cache.
    if (!icon) return false;
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
    win::DrawIconEx(cache, 0, 0, icon, 0, 0, 0, nullptr, win::DI_NORMAL);
    return true;
  }
  // The copy serves the later paints while the static keeps its bitmap; a
  // static without one yet is asked again next time.
  const auto source =
      reinterpret_cast<win::HBITMAP>(win::SendMessageA(WndHandle, win::STM_GETIMAGE, win::IMAGE_BITMAP, 0));
  // The copy is dropped when the static reports another handle, and also when it is empty, so that
  // a bitmap set later is picked up.
  if (Bitmap && (Bitmap->Empty() || source != BitmapSource)) rtl::FreeAndNil(Bitmap);
  if (!Bitmap) {
    Bitmap = CopyOfBitmap(source);
    BitmapSource = source;
  }
  if (Bitmap->Empty()) return false;
  // The image is cropped, not scaled: a 50 x 20 bitmap in a 32 x 32 static is copied as 32 x 20,
  // and the background shows below it.
  win::BitBlt(cache, 0, 0, std::min<Integer>(Bitmap->Width(), WindowSize.cx),
              std::min<Integer>(Bitmap->Height(), WindowSize.cy), Bitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  return true;
}

// ---------------------------------------------------------------- link

std::string LinkDisplayText(const std::string& Text) {
  std::string shown;
  shown.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    // "See <A>here</A>." becomes "See here.", while a tag with attributes stays in the text, as
    // "<A" must be followed at once by ">". Near the end of the text compare looks at fewer
    // characters and simply finds no match.
    if (Text.compare(i, 3, "<A>") == 0) {
      i += 3;
    } else if (Text.compare(i, 4, "</A>") == 0) {
      i += 4;
    } else {
      shown += Text[i++];
    }
  }
  return shown;
}

// Unlike the base, this does not turn away windows with WS_TABSTOP, so links that take the focus
// are skinned too. Messages not handled here still meet the base's own test.
void TacLinkWnd::WndProc(rtl::TMessage& Message) {
  if (!Skinned() || (ExStyleOf(WndHandle) & win::WS_EX_STATICEDGE)) {
    TacStaticWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_MOVE:
      CommonData->BgChanged = true;
      PassOn(Message);
      // RedrawNow asks for an erase as well, and the erase is where a link is drawn.
      RedrawNow();
      return;
    case win::WM_SETTEXT:
      PassOn(Message);
      ReadWindowText();
      CommonData->BgChanged = true;
      RedrawNow();
      return;
    case win::WM_PAINT: {
      // Everything was drawn while the background was erased.
      win::PAINTSTRUCT ps{};
      win::BeginPaint(WndHandle, &ps);
      win::EndPaint(WndHandle, &ps);
      return;
    }
    case win::WM_ERASEBKGND:
      if (!win::IsWindowVisible(WndHandle)) break;
      PaintWindow(Message);
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      return;
    default:
      break;
  }
  TacStaticWnd::WndProc(Message);
}

bool TacLinkWnd::DrawCaption() {
  gui::TCanvas* canvas = CommonData->CacheBitmap->Canvas();
  SelectMessageFont(canvas);
  canvas->Font()->SetStyle(canvas->Font()->Style() + gui::TFontStyles{gui::fsUnderline});
  // The text wraps at a width 4 pixels beyond the window's: in a window 100 pixels wide a line may
  // reach 104 before it breaks.
  DrawControlText(canvas, LinkDisplayText(WindowText), true, {0, 0, WindowSize.cx + 4, WindowSize.cy}, kTextFlags,
                  CommonData, false);
  return true;
}

// ---------------------------------------------------------------- factory

TacMainWnd* CreateStaticAdapter(win::HWND Handle, const std::string& ClassName, TsSkinManager* Manager) {
  if (ClassName != "static" && ClassName != "syslink" && ClassName != "link window") return nullptr;
  // The dialog child table decides, so a static made here and one mapped
  // in a dialog get the same adapter and section.
  const TacDialogChildChoice choice =
      ChooseDialogChildAdapter(ClassName, StyleOf(Handle), ExStyleOf(Handle), win::IsWindowVisible(Handle) != 0);
  const TacDialogChildMaker make = DialogChildMaker(choice.Kind);
  return make ? make(Handle, choice.Section, Manager) : nullptr;
}

}  // namespace skin
