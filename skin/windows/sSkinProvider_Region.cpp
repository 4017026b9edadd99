// The shape of a skinned form: the window region cut from the transparent
// corners of the skin's border masks, the layered-window helpers the
// animations use (a layered picture of a window, a cover form that freezes
// a window's look, the form's whole image) and the thin layer over desktop
// composition, which answers "unavailable" here: there is no compositor
// API to call.
#include <algorithm>
#include <cmath>

#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

using rtl::Integer;

namespace {

win::LONG Style(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }
win::LONG ExStyle(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE); }

// Whether the window has a region, and whether it is this one.
bool WindowRegionEquals(win::HWND Wnd, win::HRGN Region) {
  win::HRGN probe = win::CreateRectRgn(0, 0, 0, 0);
  const bool equal = win::GetWindowRgn(Wnd, probe) != win::ERROR && (!Region || win::EqualRgn(probe, Region));
  win::DeleteObject(probe);
  return equal;
}
bool HasWindowRegion(win::HWND Wnd) { return WindowRegionEquals(Wnd, nullptr); }

// The system's caption heights, asked once.
Integer CaptionHeightCache = 0, SmallCaptionHeightCache = 0;

}  // namespace

// ---------------------------------------------------------------- frame metrics

bool HasSizingFrame(win::HWND Wnd) { return (Style(Wnd) & win::WS_THICKFRAME) != 0; }

Integer FormCaptionHeight(gui::TCustomForm* Form) {
  const auto border = Form->BorderStyle();
  const bool iconic = Form->HandleAllocated() && win::IsIconic(Form->Handle());
  if ((border == gui::bsToolWindow || border == gui::bsSizeToolWin) && !iconic) {
    if (!SmallCaptionHeightCache) SmallCaptionHeightCache = win::GetSystemMetrics(win::SM_CYSMCAPTION);
    return SmallCaptionHeightCache;
  }
  if (!CaptionHeightCache) CaptionHeightCache = win::GetSystemMetrics(win::SM_CYCAPTION);
  return CaptionHeightCache;
}

Integer TsSkinProvider::MaximizedTitleShift() {
  const Integer a = CaptionHeight(true), b = FormCaptionHeight(HostForm);
  Integer c = 0;
  TsSkinManager* manager = FSkinData->SkinManager();
  if (manager && manager->SkinData && manager->SkinData->BorderMode == 1) {
    const TsSkinData& s = *manager->SkinData;
    const Integer maxTitle = s.MaxTitleHeight ? s.MaxTitleHeight : s.TitleHeight;
    if (s.TitleHeight != maxTitle) c = std::max<Integer>(0, s.TitleHeight - maxTitle);
    c += s.BITop;
  }
  return c - (b + 4 < a ? a - b - 4 : 0);
}

// ---------------------------------------------------------------- the region

void TsSkinProvider::BuildRegionRects() {
  RegionRects.clear();
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager) return;
  const Integer width = FormImageWidth();
  const Integer border = FSkinData->BorderIndex;
  if (manager->IsValidMaskIndex(border)) {
    const TsMaskData& mask = manager->ma[size_t(border)];
    AddMaskCornerRects(RegionRects, width, mask, 0, false);
    AddMaskCornerRects(RegionRects, width, mask, HostForm->Height() - MaskBorderBottom(mask), true);
  }
  const Integer title = TitleSkinIndex();
  if (manager->IsValidSectionIndex(title)) {
    const Integer titleMask = manager->GetMaskIndex(title, TitleSkinName(), "BORDERSMASK");
    if (manager->IsValidMaskIndex(titleMask))
      AddMaskCornerRects(RegionRects, width, manager->ma[size_t(titleMask)], 0, false);
  }
}

win::HRGN TsSkinProvider::MakeRegion(Integer X, Integer Y) {
  win::HRGN result = win::CreateRectRgn(X, Y, X + FormImageWidth(), Y + HostForm->Height());
  for (const win::RECT& r : RegionRects) {
    win::HRGN cut = win::CreateRectRgn(X + r.left, Y + r.top, X + r.right, Y + r.bottom);
    win::CombineRgn(result, result, cut, win::RGN_DIFF);
    win::DeleteObject(cut);
  }
  return result;
}

bool TsSkinProvider::RefusesRegion() {
  // Asked once, before the first painting: the answer of a window that
  // keeps its own region does not change, and the question is a message.
  if (!FRegionAsked) {
    FRegionAsked = true;
    FRefusesRegion = win::SendMessageA(HostForm->Handle(), SM_NOREGION, SM_NOREGION_ANSWER, 0) ==
                     win::LRESULT(SM_NOREGION_ANSWER);
  }
  return FRefusesRegion;
}

bool TsSkinProvider::UpdateRegion(bool Redraw) {
  if (!HostForm->HandleAllocated()) return false;
  const win::HWND wnd = HostForm->Handle();
  if (!FDrawNonClientArea || InMenuLoop) return false;
  if (!HasNonClientArea() && !win::IsIconic(wnd) && !HasSizingFrame(wnd)) return false;
  if (RefusesRegion()) return false;
  if (HostForm->Parent() && HostForm->DragKind() == gui::dkDock) {
    RemoveRegion(false);
    return false;
  }
  SettingRegion = true;
  rtl::TFinally done([this] { SettingRegion = false; });
  win::HRGN region;
  const Integer w = GetWindowWidth(wnd), h = GetWindowHeight(wnd);
  gui::TSizeConstraints* limits = HostForm->Constraints();
  if (ExtBorder) {
    // The border window draws caption and frame: the form keeps its menu
    // line and client area.
    const Integer f = SystemFrameWidth();
    const Integer top = SystemTitleHeight ? f + FormCaptionHeight(HostForm) : SysFrameWidth() + FormCaptionHeight(HostForm) + f;
    region = win::CreateRectRgn(f, top, w - f, h - f);
  } else if (!win::IsZoomed(wnd) || limits->MaxWidth() > 0 || limits->MaxHeight() > 0 ||
      HostForm->FormStyle() == gui::fsMDIChild) {
    region = MakeRegion(0, 0);
  } else {
    // Maximized: the frame lies off the screen and is cut away.
    const Integer f = FrameWidth(), s = SysFrameWidth();
    region = win::CreateRectRgn(f, s, w - f, h - s);
  }
  RegionOutdated = true;
  // Setting a region repaints the frame, whose painting asks for the region
  // again: one that did not change is left alone, or the two would call
  // each other for ever.
  if (WindowRegionEquals(wnd, region)) {
    win::DeleteObject(region);
    return false;
  }
  win::SetWindowRgn(wnd, region, Redraw ? win::TRUE : win::FALSE);
  return true;
}

void TsSkinProvider::RemoveRegion(bool Redraw) {
  if (!HostForm->HandleAllocated() || !HasWindowRegion(HostForm->Handle())) return;
  win::SetWindowRgn(HostForm->Handle(), nullptr, Redraw ? win::TRUE : win::FALSE);
}

// ---------------------------------------------------------------- layered windows

bool MakeWindowLayered(win::HWND Wnd, bool On) {
  if (On) {
    // Without layered windows nothing is changed: the window must not be
    // marked invisible while it is still shown.
    if (!LayeredWindowsAvailable()) return false;
    const win::LONG ex = ExStyle(Wnd);
    if (ex & win::WS_EX_LAYERED) return false;
    win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
    if (SetLayeredWindowAttributesProc) SetLayeredWindowAttributesProc(Wnd, 0, 1, win::LWA_ALPHA);
    return true;
  }
  win::SetWindowLongA(Wnd, win::GWL_STYLE, Style(Wnd) & ~win::LONG(win::WS_VISIBLE));
  win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ExStyle(Wnd) & ~win::LONG(win::WS_EX_LAYERED));
  return false;
}

void UpdateLayeredFromBitmap(win::HWND Wnd, gui::TBitmap* Bmp, Integer Alpha, const win::POINT* Dest) {
  if (!UpdateLayeredWindowProc) return;
  rtl::TOwnedPtr<gui::TBitmap> empty;
  if (!Bmp) {
    empty.reset(CreateBitmap32(GetWindowWidth(Wnd), GetWindowHeight(Wnd)));
    win::PatBlt(empty->Canvas()->Handle(), 0, 0, empty->Width(), empty->Height(), win::BLACKNESS);
    SetRectAlpha(empty.get(), win::RECT{0, 0, empty->Width(), empty->Height()}, 0, false);
    Bmp = empty.get();
  }
  win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, win::BYTE(std::clamp<Integer>(Alpha, 0, 255)), win::AC_SRC_ALPHA};
  win::SIZE size{Bmp->Width(), Bmp->Height()};
  win::POINT origin{0, 0};
  win::POINT dest = Dest ? *Dest : win::POINT{};
  win::HDC screen = win::GetDC(nullptr);
  rtl::TFinally release([screen] { win::ReleaseDC(nullptr, screen); });
  const win::LONG ex = ExStyle(Wnd);
  if (!(ex & win::WS_EX_LAYERED)) win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
  UpdateLayeredWindowProc(Wnd, screen, Dest ? &dest : nullptr, &size, Bmp->Canvas()->Handle(), &origin, 0, &blend,
                          win::ULW_ALPHA);
}

gui::TForm* CreateCoverForm(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  auto cover = rtl::TOwnedPtr<gui::TForm>(rtl::Create<gui::TForm>(nullptr, gui::CreateNew));
  rtl::TOwnedPtr<gui::TBitmap> picture;
  {
    cover->SetTag(-98);
    cover->SetBorderStyle(gui::bsNone);
    cover->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    const win::HWND wnd = cover->Handle();
    win::SetWindowLongA(wnd, win::GWL_EXSTYLE, ExStyle(wnd) | win::WS_EX_NOACTIVATE | win::WS_EX_TOOLWINDOW);
    picture.reset(CreateBitmap32(r.right - r.left, r.bottom - r.top));
    win::HDC source = win::GetWindowDC(Wnd);
    win::BitBlt(picture->Canvas()->Handle(), 0, 0, picture->Width(), picture->Height(), source, 0, 0, win::SRCCOPY);
    win::ReleaseDC(Wnd, source);
    SetRectAlpha(picture.get(), win::RECT{0, 0, picture->Width(), picture->Height()}, 255, false);
    win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
    if (win::GetWindowRgn(Wnd, region) != win::ERROR)
      win::SetWindowRgn(wnd, region, win::FALSE);
    else
      win::DeleteObject(region);
    UpdateLayeredFromBitmap(wnd, picture.get(), 255, nullptr);
    win::SetWindowPos(wnd, win::HWND_TOP, r.left, r.top, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW |
                          win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
  }
  return cover.release();
}

bool CopyFormImage(gui::TBitmap* Bmp, TsSkinProvider* Provider) {
  gui::TBitmap* image = Provider->SkinData()->CacheBitmap;
  if (!image || !Bmp || !Provider->HostForm->HandleAllocated()) return true;
  rtl::TOwnedPtr<gui::TBitmap> whole(CreateBitmap32(image->Width(), image->Height()));
  // The form's painting and its children's run their handlers, which may
  // free the form with this provider.
  const rtl::TObjectWatch alive(Provider);
  {
    // The frame from the image, the client area and the child windows as
    // they paint themselves.
    gui::TCanvas* canvas = whole->Canvas();
    canvas->Lock();
    rtl::TFinally unlock([canvas] { canvas->Unlock(); });
    const win::HDC dc = canvas->Handle();
    const int saved = win::SaveDC(dc);
    rtl::TFinally restore([dc, saved] { win::RestoreDC(dc, saved); });
    win::SendMessageA(Provider->HostForm->Handle(), win::WM_PRINT, win::WPARAM(dc),
                      win::PRF_NONCLIENT | win::PRF_CLIENT | win::PRF_CHILDREN | win::PRF_ERASEBKGND);
  }
  if (!alive.Alive()) return false;
  Bmp->SetSize(whole->Width(), whole->Height());
  win::BitBlt(Bmp->Canvas()->Handle(), 0, 0, whole->Width(), whole->Height(), whole->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  if (!Provider->ExtBorder) {
    SetRectAlpha(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255, false);
    return true;
  }
  // The border window's image keeps its shadow's alpha: only the part the
  // real window shows (client and menu line) is made opaque.
  const win::HWND wnd = Provider->HostForm->Handle();
  const Integer left = Provider->OffsetX(), top = Provider->OffsetY();
  const win::RECT client{int(left), int(top - Provider->MenuLineCount() * Provider->MenuItemHeight()),
                         int(left + GetClientWidth(wnd)),
                         int(std::min<Integer>(top + GetClientHeight(wnd), Bmp->Height() - 1))};
  SetRectAlpha(Bmp, client, 255, false);
  return true;
}

win::HWND FindTaskbarWindow() { return win::FindWindowA("Shell_TrayWnd", nullptr); }

// ---------------------------------------------------------------- desktop composition

// No compositor library exists here: every call reports it unavailable,
// as the system without one does.
bool LoadDwmApi() { return false; }

win::HRESULT CallDwmSetWindowAttribute(win::HWND, win::DWORD, const void*, win::DWORD) {
  return win::HRESULT(0x80004001L);  // E_NOTIMPL
}

void SetDwmTransitionsDisabled(win::HWND Wnd, bool Flag) {
  if (!DwmCompositionEnabled()) return;
  const win::DWORD value = Flag ? 1 : 0;
  CallDwmSetWindowAttribute(Wnd, 3, &value, sizeof value);
}

bool IconicThumbnailSize(Integer SourceWidth, Integer SourceHeight, Integer& Width, Integer& Height) {
  if (SourceWidth <= 0 || SourceHeight <= 0 || Width <= 0 || Height <= 0) return false;
  if (double(Width) / double(Height) > double(SourceWidth) / double(SourceHeight))
    Width = Integer(std::nearbyint(double(Height) * SourceWidth / SourceHeight));
  else
    Height = Integer(std::nearbyint(double(Width) * SourceHeight / SourceWidth));
  return Width > 0 && Height > 0;
}

bool SetIconicThumbnail(win::HWND, TsSkinProvider*, Integer, Integer) { return LoadDwmApi(); }
bool SetIconicLivePreview(win::HWND, TsSkinProvider*) { return LoadDwmApi(); }
void InvalidateIconicBitmaps(win::HWND) {}

}  // namespace skin
