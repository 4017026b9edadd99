// The form image of a skinned form: its geometry (frame, caption, menu
// line, client offsets), its layers (background, grip, caption bar, title
// icon, menu line, caption text) and how it reaches the window.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sMDIForm.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

using rtl::Integer;

namespace {

// Reads the style bits from the window on each call, so the geometry follows style changes made
// while the form is shown.
win::LONG Style(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }

// The ranges are checked in order: 0 gives 1, 9 to 16 give 8, and a usual caption of 19 gives 16.
// Values below -100 fall through to 16 as well.
Integer DefaultIconSize(Integer CaptionHeight) {
  if (CaptionHeight >= -100 && CaptionHeight < 9) return 1;
  if (CaptionHeight >= 9 && CaptionHeight <= 16) return 8;
  return 16;
}

}  // namespace

// ---------------------------------------------------------------- geometry

Integer TsSkinProvider::SystemFrameWidth() {
  // Without a window handle there is no style to read, so the frame counts as 0. The other methods
  // here that need the window make the same check and also answer 0.
  if (!HostForm->HandleAllocated()) return 0;
  const win::LONG style = Style(HostForm->Handle());
  // The sizing frame is tested first because a sizeable window with a caption has WS_BORDER set
  // too (it is one of the bits of WS_CAPTION). The other order would give such a window the dialog
  // frame's width.
  if (style & win::WS_THICKFRAME) return win::GetSystemMetrics(win::SM_CXFRAME);
  if (style & win::WS_BORDER) return win::GetSystemMetrics(win::SM_CXDLGFRAME);
  return 0;
}

// The skin's frame width with a border window (when it gives one), else
// the system's; the border window draws the top frame within the caption.
Integer TsSkinProvider::FrameWidth() {
  if (ExtBorder) {
    TsSkinManager* manager = FSkinData->SkinManager();
    // A BorderWidth of 0 in the skin counts as not given and falls through to the system's frame.
    if (manager && manager->SkinData && manager->SkinData->BorderWidth != 0) return manager->SkinData->BorderWidth;
  }
  return SystemFrameWidth();
}
// The part of the frame that lies above the caption in the form image. With a border window it is
// 0, so sums such as SysFrameWidth() + CaptionHeight() give the caption's bottom edge in both
// modes.
Integer TsSkinProvider::SysFrameWidth() { return ExtBorder ? 0 : SystemFrameWidth(); }
// How much further the skin's frame reaches out at each side than the system's. A skin frame of 8
// over a system frame of 4 gives 4; a narrower skin frame gives a negative value.
Integer TsSkinProvider::BorderFormSideOffset() { return ExtBorder ? FrameWidth() - SystemFrameWidth() : 0; }
// How far the image's top, without the shadow, lies above the window's top. A skin title of 30
// over a system caption of 19 and a frame of 4 gives 30 - 19 - 4 = 7. It is 0 without a border
// window, so callers may add it unconditionally.
Integer TsSkinProvider::BorderFormTopOffset() {
  return ExtBorder ? CaptionHeight(true) - CaptionHeight(false) - SystemFrameWidth() : 0;
}
Integer TsSkinProvider::FrameWidthPlusBorder() { return FrameWidth() + HostForm->BorderWidth(); }
// Built on SysFrameWidth() where the horizontal counterpart uses FrameWidth(): with a border
// window only the form's BorderWidth remains here, while the sides still count the skin's frame.
Integer TsSkinProvider::FrameHeightPlusBorder() { return SysFrameWidth() + HostForm->BorderWidth(); }

// Extended asks for the skin's title height, which applies only with a border window. Without it
// the result is the height of the system's caption, and BorderFormTopOffset() uses the difference
// of the two.
Integer TsSkinProvider::CaptionHeight(bool Extended) {
  if (!HostForm->HandleAllocated()) return 0;
  const win::HWND wnd = HostForm->Handle();
  const bool iconic = win::IsIconic(wnd);
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared. A test
  // for non-zero would take a window with a bare border for a captioned one.
  const bool captioned = (Style(wnd) & win::WS_CAPTION) == win::WS_CAPTION;
  // A minimised window is drawn as a caption whatever its style says; in any other state the form
  // needs both a non-client area and the caption style.
  if (!(HasNonClientArea() && captioned) && !iconic) return 0;
  const auto border = HostForm->BorderStyle();
  const bool tool = border == gui::bsToolWindow || border == gui::bsSizeToolWin;
  // The small caption metric is for tool windows that are not minimised; a minimised one is
  // measured with the normal caption.
  const Integer metric = win::GetSystemMetrics(tool && !iconic ? win::SM_CYSMCAPTION : win::SM_CYCAPTION);
  Integer r = 0;
  TsSkinManager* manager = FSkinData->SkinManager();
  if (Extended && ExtBorder && manager && manager->SkinData) r = manager->SkinData->TitleHeight;
  // The taller of the two wins: with a metric of 19, a skin title of 20 gives 23 and one of 30
  // stays 30. The extra 4 also applies when Extended is false, which is why PaintNonClient() takes
  // 4 off again and PaintMenuLine() moves the item rectangles down by 4.
  if (SystemTitleHeight) return std::max<Integer>(r, metric + 4);
  return r != 0 ? r : metric;
}

Integer TsSkinProvider::MenuItemHeight() {
  // One pixel less than the system's metric, because the bar has one closing line below all its
  // rows: with a metric of 20, two rows take 2 * 19 + 1 = 39. Callers add that 1 themselves, and
  // treat a height of 0 as having no menu line.
  return DrawsMenuLine() ? win::GetSystemMetrics(win::SM_CYMENU) - 1 : 0;
}

// Stricter than DrawsMenuLine(): a menu without items still has a row height from
// MenuItemHeight(), but counts as not visible here.
bool TsSkinProvider::HasVisibleMenu() {
  // The form's own items or those of a menu merged into it (the active MDI
  // child's).
  return DrawsMenuLine() && !HostForm->Menu()->Items()->MergedItems().empty();
}

// Works out how many rows the menu bar has wrapped into from the space between the first item and
// the client area. The form's size and the system's item positions go into it, so a cached count
// holds only until one of them changes.
Integer TsSkinProvider::MenuLineCount() {
  // -1 stands for not measured yet. Only a full measurement is stored; the early answers 0 and 1
  // below are not, so the question is asked again once the window can give a real one.
  if (MenuLineCountCache != -1) return MenuLineCountCache;
  if (!HostForm->Menu() || !HostForm->HandleAllocated() || win::IsIconic(HostForm->Handle())) return 0;
  win::RECT item{};
  if (!win::GetMenuItemRect(HostForm->Handle(), HostForm->Menu()->Handle(), 0, &item)) return 1;
  const Integer c = GetClientHeight(HostForm->Handle());
  Integer s = 0;
  if (ScrollAdapter && ScrollAdapter->HBar && ScrollAdapter->HBar->Shown) s = win::GetSystemMetrics(win::SM_CYHSCROLL);
  // The lowest place a menu row can end: the form's bottom edge less the client height, the bottom
  // frame, the horizontal scroll bar and the borders.
  const Integer limit = HostForm->Top() + HostForm->Height() - c - (SysFrameWidth() + HostForm->BorderWidth()) - s -
                        2 * HostForm->BorderWidth();
  const Integer line = win::GetSystemMetrics(win::SM_CYMENU) - 1;
  // Each full row between the first item's bottom and the limit adds one. With rows of 19 and a
  // first item ending at 60, a limit of 79 gives 19 / 19 + 1 = 2, while 78 still gives 1.
  MenuLineCountCache = item.bottom < limit ? (limit - item.bottom) / line + 1 : 1;
  return MenuLineCountCache;
}

// The margins are all 0 without a border window, so the callers add them without asking which mode
// is on.
void TsSkinProvider::GetShadowSize(win::RECT& R) {
  TsSkinManager* manager = FSkinData->SkinManager();
  R = ExtBorder && manager ? manager->FormShadowSize : win::RECT{0, 0, 0, 0};
}

// The row of the form image where the caption ends, measured from the image's top with the shadow
// included. With a frame of 4 and a caption of 19 it is 23; with a border window, a title of 30
// and a top shadow of 10 it is 0 + 30 + 10 = 40.
Integer TsSkinProvider::CaptionBottom() {
  win::RECT s{};
  GetShadowSize(s);
  return SysFrameWidth() + CaptionHeight() + s.top;
}

// This and FormImageHeight() define the size of the cached image. PaintFormCache() sizes the
// bitmap with them and CacheSizeChanged() compares against them, so a change here affects when the
// image counts as outdated.
Integer TsSkinProvider::FormImageWidth() {
  win::RECT s{};
  GetShadowSize(s);
  // A minimised form other than the main one is measured from its window, not from the form's
  // Width.
  if (HostForm->HandleAllocated() && win::IsIconic(HostForm->Handle()) && !IsMainForm(HostForm))
    return GetWindowWidth(HostForm->Handle()) + s.left + s.right;
  // A form 300 wide with shadows of 10 and a side offset of 4 needs 300 + 10 + 10 + 2 * 4 = 328
  // pixels.
  return HostForm->Width() + s.left + s.right + 2 * BorderFormSideOffset();
}

Integer TsSkinProvider::FormImageHeight() {
  Integer h = HostForm->Height();
  if (HostForm->HandleAllocated() && win::IsIconic(HostForm->Handle()) && !IsMainForm(HostForm))
    h = SysFrameWidth() + CaptionHeight() + 2;
  if (ExtBorder) {
    win::RECT s{};
    GetShadowSize(s);
    // The side offset is also the surplus at the bottom, where the skin's frame has the same
    // width. The last 1 is the closing line below the menu rows, present only when there is a menu
    // line.
    h += BorderFormSideOffset() + BorderFormTopOffset() + s.top + s.bottom + (MenuItemHeight() != 0 ? 1 : 0);
  }
  return h;
}

// Height of the non-client part above the client area as the window has it, not as the image has
// it. CopyFrameToDC() uses it to split the window into a header and side strips.
Integer TsSkinProvider::HeaderHeight() {
  if (!HostForm->HandleAllocated()) return 0;
  const win::HWND wnd = HostForm->Handle();
  const win::LONG style = Style(wnd);
  // Outer minus client height counts everything that is not client area, so the bottom frame and a
  // horizontal scroll bar are taken off below. A window of 300 with a client of 250 and a bottom
  // frame of 4 leaves 46.
  const Integer outer = GetWindowHeight(wnd) - GetClientHeight(wnd);
  if (ExtBorder) return CaptionHeight();
  Integer result;
  if ((style & win::WS_CAPTION) == win::WS_CAPTION)
    result = outer - FrameHeightPlusBorder();
  else
    result = outer - ((style & win::WS_BORDER) ? FrameHeightPlusBorder() : 0);
  // Clamped before the minimised window's frame is added, so a negative difference cannot eat into
  // that frame.
  result = std::max<Integer>(result, 0);
  if (win::IsIconic(wnd)) result += SysFrameWidth();
  if (ScrollAdapter && ScrollAdapter->HBar && ScrollAdapter->HBar->Shown)
    result -= win::GetSystemMetrics(win::SM_CYHSCROLL);
  return result;
}

// The column of the form image where the client area begins. OffsetY() gives the row, and together
// they turn client coordinates into image coordinates throughout the painting below.
Integer TsSkinProvider::OffsetX() {
  if (!HostForm->HandleAllocated()) return 0;
  const win::HWND wnd = HostForm->Handle();
  Integer bar = 0;
  if (ExtBorder) {
    win::RECT s{};
    GetShadowSize(s);
    return FrameWidthPlusBorder() + s.left;
  }
  if (ScrollAdapter && ScrollAdapter->VBar && ScrollAdapter->VBar->Shown) bar = win::GetSystemMetrics(win::SM_CXVSCROLL);
  // What remains after the scroll bar is taken as two equal side frames: a window of 300, a client
  // of 275 and a bar of 17 give (300 - 275 - 17) / 2 = 4.
  return (GetWindowWidth(wnd) - GetClientWidth(wnd) - bar) / 2;
}

Integer TsSkinProvider::OffsetY() {
  if (!HostForm->HandleAllocated()) return 0;
  const win::HWND wnd = HostForm->Handle();
  Integer bar = 0;
  if (ExtBorder) {
    win::RECT s{};
    GetShadowSize(s);
    const Integer item = MenuItemHeight();
    // Adds up the layers from the image's top: a title of 30, one menu row of 19, no BorderWidth,
    // a shadow of 10 and the menu's closing line give 30 + 19 + 0 + 10 + 1 = 60.
    return CaptionHeight() + MenuLineCount() * item + HostForm->BorderWidth() + s.top + (item != 0 ? 1 : 0);
  }
  if (ScrollAdapter && ScrollAdapter->HBar && ScrollAdapter->HBar->Shown) bar = win::GetSystemMetrics(win::SM_CYHSCROLL);
  // Without a border window the image has the window's own layout, so the offset is measured from
  // the real window, less the bottom frame and the horizontal scroll bar.
  return GetWindowHeight(wnd) - GetClientHeight(wnd) - ((Style(wnd) & win::WS_BORDER) ? FrameWidthPlusBorder() : 0) -
         bar;
}

Integer TsSkinProvider::FormStateIndex() {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager || !manager->IsValidSectionIndex(FSkinData->SectionIndex)) return 0;
  const Integer states = manager->gd[size_t(FSkinData->SectionIndex)].States;
  // The active look is state 1, but a section may have fewer states. With one state the result is
  // min(1, 0) = 0, and with a count of 0 the outer max lifts -1 back to 0.
  return std::max<Integer>(std::min<Integer>(CaptionActive ? 1 : 0, states - 1), 0);
}

Integer TsSkinProvider::FormColor() {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (FSkinData->Skinned() && !FSkinData->CustomColor() && manager &&
      manager->IsValidSectionIndex(FSkinData->SectionIndex)) {
    const TsGeneralData& section = manager->gd[size_t(FSkinData->SectionIndex)];
    // Props[1] is read only when the section has more than one state; otherwise an active form
    // keeps the normal colour.
    return CaptionActive && section.States > 1 ? section.Props[1].Color : section.Props[0].Color;
  }
  // Without a usable section the form's own colour is used, resolved to RGB because it may be a
  // symbolic system colour.
  return gui::ColorToRGB(HostForm->Color());
}

// A missing or empty image counts as changed, so the caller need not test for it separately.
bool TsSkinProvider::CacheSizeChanged() {
  gui::TBitmap* image = FSkinData->CacheBitmap;
  return !image || image->Width() == 0 || image->Width() != FormImageWidth() || image->Height() != FormImageHeight();
}

Integer TsSkinProvider::TitleSkinIndex() {
  // The index is kept once found and is not tied to the section's name, so it has to be set back
  // to -1 when the skin or the title section changes. While it is still -1, for instance without a
  // manager, each call looks it up again.
  if (TitleSectionIndex == -1) {
    TsSkinManager* manager = FSkinData->SkinManager();
    TitleSectionIndex = manager ? manager->GetSectionIndex(TitleSkinName()) : -1;
  }
  return TitleSectionIndex;
}

bool TsSkinProvider::ShowsTitleIcon() {
  // Dialogs, tool windows and borderless forms show no icon. GetSystemMenu with FALSE just returns
  // the handle; TRUE would reset the window's menu to the system's default.
  const auto border = HostForm->BorderStyle();
  // The skin takes WS_SYSMENU away while it draws the caption, and with it
  // the system's menu; the form still has one.
  return (border == gui::bsSizeable || border == gui::bsSingle) && FShowAppIcon && HostForm->HandleAllocated() &&
         (HasSysMenuStyle || win::GetSystemMenu(HostForm->Handle(), win::FALSE) != nullptr);
}

void TsSkinProvider::TitleIconRect(win::RECT& R) {
  // Stays 0 by 0 when no icon is shown. The rectangle is then empty but still placed, so its width
  // can be used without a further test.
  Integer w = 0, h = 0;
  if (ShowsTitleIcon()) {
    const Integer c = CaptionHeight();
    // A size no window could show is taken as the largest one can.
    w = std::clamp<Integer>(FTitleIcon->Width() ? FTitleIcon->Width() : DefaultIconSize(c), 0, win::MaxWindowExtent);
    h = std::clamp<Integer>(FTitleIcon->Height() ? FTitleIcon->Height() : DefaultIconSize(c), 0, win::MaxWindowExtent);
  }
  TsSkinManager* manager = FSkinData->SkinManager();
  const Integer biLeft = manager && manager->SkinData ? manager->SkinData->BILeft : 0;
  win::RECT s{};
  GetShadowSize(s);
  R.left = FrameWidth() + biLeft + s.left;
  R.right = R.left + w;
  const Integer t0 = SystemFrameWidth() / 2 + s.top - 1;
  // Centres the icon between t0 and the caption's bottom. With a system frame of 4, a caption of
  // 19, no shadow and an icon of 16, t0 is 4 / 2 - 1 = 1 and the top becomes 1 + (23 - 1 - 16) / 2
  // = 4.
  R.top = t0 + (SysFrameWidth() + CaptionHeight() + s.top - t0 - h) / 2;
  if (ExtBorder && manager && manager->SkinData) {
    const TsSkinData& d = *manager->SkinData;
    R.top += d.CenterOffset;
    // A maximized window may have a different title height in the skin, and the icon is moved by
    // half the difference less 2: 30 against 24 moves it by 6 / 2 - 2 = 1.
    if (win::IsZoomed(HostForm->Handle()) && d.TitleHeight != d.MaxTitleHeight)
      R.top += (d.TitleHeight - d.MaxTitleHeight) / 2 - 2;
  }
  R.bottom = R.top + h;
}

void TsSkinProvider::GripPosition(Integer MaskIndex, win::POINT& P) {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  // Without a mask or an image the position is the origin, so a result of 0, 0 does not prove that
  // there is a grip to draw.
  if (!manager || !manager->IsValidMaskIndex(MaskIndex) || !image) {
    P = win::POINT{0, 0};
    return;
  }
  const TsMaskData& mask = manager->ma[size_t(MaskIndex)];
  win::RECT s{};
  GetShadowSize(s);
  // The grip ends one pixel inside the frame's corner: in an image 328 wide, a grip of 16, a frame
  // of 8 and a shadow of 10 put its left edge at 328 - 16 - 8 - 10 - 1 = 293.
  P.x = image->Width() - MaskFrameWidth(mask) - FrameWidth() - s.right - 1;
  P.y = image->Height() - MaskFrameHeight(mask) - FrameWidth() - s.bottom - 1;
}

void TsSkinProvider::FormScreenOrigin(win::POINT& P) {
  win::RECT r{};
  // A form that is not an MDI child starts at its window's corner. For an MDI child the origin is
  // found by walking back from the client area's corner over the frame and, unless it is
  // minimised, the caption.
  if (HostForm->FormStyle() != gui::fsMDIChild) {
    win::GetWindowRect(HostForm->Handle(), &r);
    P = win::POINT{r.left, r.top};
    return;
  }
  P = win::POINT{0, 0};
  win::ClientToScreen(HostForm->Handle(), &P);
  P.x -= FrameWidth();
  P.y -= SysFrameWidth() + (win::IsIconic(HostForm->Handle()) ? 0 : CaptionHeight());
}

// Turns a screen point into a pixel of the form image. With a border window the origin found first
// is replaced, because the image then starts at that window's corner, shadow included.
void TsSkinProvider::ScreenToFormPoint(Integer X, Integer Y, win::POINT& P) {
  win::POINT origin{};
  FormScreenOrigin(origin);
  if (ExtBorder && ExtBorder->AForm) {
    // The image lies under the border window.
    win::RECT r{};
    win::GetWindowRect(ExtBorder->AForm->Handle(), &r);
    origin = win::POINT{r.left, r.top};
  }
  P = win::POINT{X - origin.x, Y - origin.y};
}

// ---------------------------------------------------------------- the image

void TsSkinProvider::PaintGrip(win::HDC DC) {
  // Draws at image coordinates, so DC must have the image's origin. PaintFormCache() passes the
  // image's own canvas; EraseClientArea() moves the window DC's origin by the client offsets
  // first.
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager || !FSkinData->CacheBitmap) return;
  const Integer index = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "GRIPIMAGE");
  if (!manager->IsValidMaskIndex(index)) return;
  const TsMaskData& mask = manager->ma[size_t(index)];
  const Integer w = MaskFrameWidth(mask), h = MaskFrameHeight(mask);
  win::POINT at{};
  GripPosition(index, at);
  // The grip is put together on a bitmap of its own: the mask is drawn over its background there,
  // and DC gets the finished picture in a single copy.
  rtl::TOwnedPtr<gui::TBitmap> grip(CreateBitmap32(w, h));
  // What lies under the grip: a plain colour, or the form image there.
  if (FSkinData->DrawsOwnBackground())
    win::BitBlt(grip->Canvas()->Handle(), 0, 0, w, h, FSkinData->CacheBitmap->Canvas()->Handle(), at.x, at.y,
                win::SRCCOPY);
  else
    FillBitmapRect(grip.get(), win::RECT{0, 0, w, h}, FormColor());
  DrawMaskGlyph(grip.get(), win::POINT{0, 0}, 0, 1, mask, TParentBgInfo());
  win::BitBlt(DC, at.x, at.y, w, h, grip->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void TsSkinProvider::PaintTitleIcon() {
  if (!ShowsTitleIcon()) return;
  gui::TBitmap* image = FSkinData->CacheBitmap;
  win::RECT r{};
  TitleIconRect(r);
  // An icon larger than the caption is drawn on the part of it that lies on
  // the caption's image.
  const win::RECT onImage{0, 0, image->Width(), image->Height()};
  // Besides limiting the drawing, this keeps the ScanLine access further down within the image's
  // rows and columns. An icon wholly off the image becomes an empty rectangle and is given up just
  // below.
  win::IntersectRect(&r, &r, &onImage);
  const Integer w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  if (!FTitleIcon->Glyph()->Empty()) {
    gui::TBitmap* glyph = FTitleIcon->Glyph();
    // A glyph given for the title is drawn with its fuchsia pixels left out. These settings are
    // made on the glyph object itself and stay there afterwards.
    glyph->SetTransparent(true);
    glyph->SetTransparentColor(gui::clFuchsia);
    image->Canvas()->StretchDraw(gui::TRect{r.left, r.top, r.left + w, r.top + h}, glyph);
    return;
  }
  // The icon is drawn over a copy of what lies under it; pixels it leaves
  // as they were keep their alpha, the others become opaque.
  rtl::TOwnedPtr<gui::TBitmap> saved(CreateBitmap32(w, h));
  win::BitBlt(saved->Canvas()->Handle(), 0, 0, w, h, image->Canvas()->Handle(), r.left, r.top, win::SRCCOPY);
  win::HICON icon = nullptr;
  // The form's own icon comes first, then the small icon the application's window reports; the
  // fallbacks after that apply only when both leave nothing.
  if (HostForm->Icon() && HostForm->Icon()->HandleAllocated())
    icon = HostForm->Icon()->Handle();
  else if (gui::Application && gui::Application->Icon() && gui::Application->Icon()->HandleAllocated())
    icon = reinterpret_cast<win::HICON>(
        win::SendMessageA(gui::Application->Handle(), win::WM_GETICON, win::ICON_SMALL2, 0));
  // An application window without a small icon leaves the program's own,
  // then the system's: a caption without any icon would look broken.
  if (!icon) {
    // The size decides between the two program icons: the title icon's own height if it is set,
    // else the room from the icon's top to the caption height. Above 16 the large one is taken, if
    // it has a handle.
    const Integer size = FTitleIcon->Height() ? FTitleIcon->Height() : CaptionHeight() - r.top;
    gui::TIcon* own = size > 16 && AppIconLarge && AppIconLarge->HandleAllocated() ? AppIconLarge : AppIconSmall;
    icon = own && own->HandleAllocated() ? own->Handle() : win::LoadIconA(nullptr, win::IDI_APPLICATION);
  }
  if (!icon) return;
  win::DrawIconEx(image->Canvas()->Handle(), r.left, r.top, icon, w, h, 0, nullptr, win::DI_NORMAL);
  // Compares colours without the alpha byte: a pixel 80102030 that still has colour 102030 gets
  // its saved value back with alpha 80, and one that became FF0000 is stored as FFFF0000. Without
  // this pass the alpha the icon drawing leaves behind would decide what a border window shows.
  for (Integer y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(image->ScanLine(r.top + y)) + r.left;
    const auto* src = reinterpret_cast<const uint32_t*>(saved->ScanLine(y));
    for (Integer x = 0; x < w; ++x)
      dst[x] = (dst[x] & 0xFFFFFF) == (src[x] & 0xFFFFFF) ? src[x] : dst[x] | 0xFF000000u;
  }
}

// WithTitleSection is false when a frame template has already drawn the caption band. Then only
// the icon and the strip behind the buttons are added, as the title section would cover the
// template.
void TsSkinProvider::PaintCaptionBar(Integer State, bool WithTitleSection) {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const Integer w = image->Width();
  win::RECT s{};
  GetShadowSize(s);
  const Integer captionBottom = CaptionBottom();
  const Integer title = TitleSkinIndex();
  if (WithTitleSection && manager->IsValidSectionIndex(title)) {
    // A minimised form other than the main one is all caption, so the title section covers the
    // whole face and not just the rows down to the caption's bottom.
    const bool iconicSmall = win::IsIconic(HostForm->Handle()) && !IsMainForm(HostForm);
    const win::RECT r = iconicSmall ? win::RECT{s.left, s.top, w - s.right, image->Height() - s.bottom}
                                    : win::RECT{s.left, s.top, w - s.right, captionBottom};
    TParentBgInfo bg;
    MakeParentBgInfo(image, 0, 0, bg);
    PaintSectionItem(title, TitleSkinName(), bg, 0, State, r, win::POINT{r.left, r.top}, image, manager);
  }
  // Follows the title section, which would otherwise paint over the icon.
  PaintTitleIcon();
  // The title-bar strip behind the system buttons, as long as the close
  // button shows.
  if (VisibleClose()) {
    const Integer bar = manager->GetMaskIndex(FSkinData->SectionIndex, FSkinData->SkinSection(), "TITLEBAR");
    if (manager->IsValidMaskIndex(bar)) {
      const TsMaskData& mask = manager->ma[size_t(bar)];
      // The strip is as wide as the buttons plus two mask frames and ends at the right shadow:
      // frames of 10 and buttons of 60 make it 80 wide.
      const win::RECT r{w - s.right - (2 * MaskFrameWidth(mask) + TitleButtonsWidth()), s.top, w - s.right,
                        s.top + CaptionHeight() + SysFrameWidth()};
      TParentBgInfo bg;
      MakeParentBgInfo(image, r.left, r.top, bg);
      PaintSkinMask(image, r, 0, bg, mask, State, true);
    }
  }
}

// Draws the background of the menu rows first, keeps a copy of it, then lets the items draw over
// it. The items run the program's handlers, so the caller must check that the form, the skin and
// the image still exist before it goes on.
void TsSkinProvider::PaintMenuLine(const win::RECT& /*Shadow*/, Integer State) {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const Integer itemHeight = MenuItemHeight();
  if (!DrawsMenuLine() || !HasVisibleMenu() || itemHeight <= 0 || !FDrawNonClientArea || !manager->SkinnedPopups())
    return;
  const Integer lines = MenuLineCount();
  win::RECT s{};
  GetShadowSize(s);
  const Integer captionBottom = CaptionBottom();
  // The form's own menu line section is tried first and MENULINE is the fallback. If neither
  // exists, the rows keep what lies under them and items without a drawing handler write no
  // caption.
  Integer section = FMenuLineSkin.empty() ? -1 : manager->GetSectionIndex(FMenuLineSkin);
  std::string name = FMenuLineSkin;
  if (!manager->IsValidSectionIndex(section)) {
    section = manager->GetSectionIndex("MENULINE");
    name = "MENULINE";
  }
  if (manager->IsValidSectionIndex(section)) {
    TParentBgInfo bg;
    MakeParentBgInfo(image, 0, 0, bg);
    const win::RECT r{s.left, captionBottom, image->Width() - s.right, captionBottom + lines * itemHeight + 1};
    PaintSectionItem(section, name, bg, 0, State, r, win::POINT{r.left, r.top}, image, manager);
  }
  MenuLineImage->SetSize(image->Width() - s.left - s.right, lines * itemHeight + 1);
  // Copied before any item draws, so it holds the bare background of the rows. With a border
  // window the source row works out as CaptionBottom(): an OffsetY() of 60 less 19 + 0 + 1 is 40,
  // for a title of 30 and a shadow of 10.
  win::BitBlt(MenuLineImage->Canvas()->Handle(), 0, 0, MenuLineImage->Width(), MenuLineImage->Height(),
              image->Canvas()->Handle(), OffsetX() - HostForm->BorderWidth(),
              OffsetY() - (lines * itemHeight + HostForm->BorderWidth() + 1), win::SRCCOPY);
  // The items: each top item that draws itself paints into the image at the
  // place the system gives it. A merged menu's items (the active MDI
  // child's) stand among the form's own by group, in place of the form's
  // items of a group they replace, as the bar holds them.
  win::HMENU handle = HostForm->Menu()->Handle();
  // A maximized MDI child's window menu takes the line's first place,
  // shown as the child's icon.
  Integer native = PaintMDIChildIcon(handle);
  // An item's drawing is the program's: it may free other items or the
  // whole menu, or the skin with its menus and the form's image. A freed
  // item is not drawn (the bar lost its place too), a menu gone or changed,
  // or the skin gone, ends the line.
  gui::TMainMenu* menu = HostForm->Menu();
  const rtl::TObjectWatch menuAlive(menu), alive(this), formAlive(HostForm), skinAlive(manager), imageAlive(image);
  // A copy of the list, so a handler that changes the menu cannot upset the loop. The watches are
  // stored at the same positions as the items.
  const std::vector<gui::TMenuItem*> items = menu->Items()->MergedItems();
  std::vector<rtl::TObjectWatch> itemsAlive;
  for (gui::TMenuItem* item : items) itemsAlive.emplace_back(item);
  TsSkinableMenus* menus = SkinableMenusOf(manager);
  const auto ended = [&] {
    // The order matters: HostForm is a member of this provider, so the provider is tested first
    // and the form next, before either is used to read the menu.
    return !alive.Alive() || !formAlive.Alive() || !menuAlive.Alive() || HostForm->Menu() != menu ||
           !skinAlive.Alive() || !imageAlive.Alive();
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (ended()) break;
    // Skipped without advancing native, because the bar has closed up over the missing item and
    // the next one now stands at that position.
    if (!itemsAlive[i].Alive()) continue;
    gui::TMenuItem* item = items[i];
    // An item without the skinned handlers gets them before its place is
    // asked: they make the bar owner-drawn and measured again, so a place
    // asked first is the system's (a menu given to the shown form drew its
    // first caption off its item). The bar is laid out, and may be painted,
    // again meanwhile.
    if (menus && (!item->OnAdvancedDrawItem() || !item->OnMeasureItem())) {
      menus->AttachMenuItem(item, true);
      // Attaching the handlers can lead to the bar being painted, so everything is tested again
      // before the menu's handle is read anew.
      if (ended()) break;
      if (!itemsAlive[i].Alive()) continue;
      handle = menu->Handle();
    }
    win::RECT rect{};
    if (win::GetMenuItemRect(HostForm->Handle(), handle, win::UINT(native), &rect)) {
      // The system gives the item's place on the screen. It is made relative to the form and then
      // moved by the window's place within the image: a left of 104 with the form at 100, a side
      // offset of 4 and a shadow of 10 becomes 18.
      win::OffsetRect(&rect, BorderFormSideOffset() + s.left - HostForm->Left(),
                      BorderFormTopOffset() + s.top - HostForm->Top() + (SystemTitleHeight ? 4 : 0));
      if (item->OnAdvancedDrawItem()) {
        item->OnAdvancedDrawItem()(item, image->Canvas(), rect,
                                   gui::TOwnerDrawState{gui::odNoAccel, gui::odReserved1});
      } else if (manager->IsValidSectionIndex(section)) {
        // Without skinned menus the line writes each caption in its own
        // colours over its background.
        gui::TCanvas* canvas = image->Canvas();
        canvas->Font()->Assign(gui::Screen->MenuFont());
        canvas->Brush()->SetStyle(gui::bsClear);
        DrawSkinText(canvas, item->Caption(), item->Enabled(), rect,
                     win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE, section, 0, manager);
      }
    }
    // Advanced even when the system gave no rectangle: the item still holds its position in the
    // bar, and the next lookup must not repeat it.
    ++native;
  }
}

// Returns how many positions at the start of the bar belong to the child's window menu, 0 or 1.
// PaintMenuLine() starts counting its own items from there.
Integer TsSkinProvider::PaintMDIChildIcon(win::HMENU Menu) {
  if (MDIParentProvider != this || !HostForm->HandleAllocated()) return 0;
  gui::TForm* child = HostForm->ActiveMDIChild();
  if (!child || !child->HandleAllocated() || !win::IsZoomed(child->Handle()) ||
      !child->BorderIcons().Contains(gui::biSystemMenu))
    return 0;
  // A zoomed child alone is not enough: the bar's first submenu must be the child's system menu.
  // Otherwise the first position belongs to an ordinary item, and counting from 1 would shift all
  // the items by one place.
  if (win::GetMenuItemCount(Menu) <= 0 || win::GetSubMenu(Menu, 0) != win::GetSystemMenu(child->Handle(), win::FALSE))
    return 0;
  // Two pixels less than a row, so a row of 19 gives an icon of 17. If no icon can be drawn the
  // position is still taken and the result stays 1.
  const Integer size = MenuItemHeight() - 2;
  win::HICON icon = nullptr;
  if (child->Icon() && child->Icon()->HandleAllocated()) icon = child->Icon()->Handle();
  else if (AppIconSmall && AppIconSmall->HandleAllocated()) icon = AppIconSmall->Handle();
  else icon = win::LoadIconA(nullptr, win::IDI_APPLICATION);
  win::RECT shadow{};
  GetShadowSize(shadow);
  if (icon && size > 0)
    win::DrawIconEx(FSkinData->CacheBitmap->Canvas()->Handle(), FrameWidth() + shadow.left + 1,
                    CaptionBottom() + 1, icon, size, size, 0, nullptr, win::DI_NORMAL);
  return 1;
}

// Fills the area left for MDI children: the client part of the image less the space taken by
// controls aligned to its four sides.
void TsSkinProvider::PaintMDIArea(Integer /*State*/) {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const Integer section = manager->GetSectionIndex("MDIAREA");
  if (!manager->IsValidSectionIndex(section) || !image) return;
  win::RECT shadow{};
  GetShadowSize(shadow);
  const auto Aligned = [this](gui::TAlign Align) { return SumAlignedControlsSize(HostForm, Align, false); };
  const Integer side = FrameWidthPlusBorder(), item = MenuItemHeight();
  win::RECT r{};
  r.left = Aligned(gui::alLeft) + side + shadow.left;
  // Starts below the caption and the menu rows, the closing menu line included, then adds the
  // aligned controls. The left edge is built the same way: 50 of aligned controls, a side of 8 and
  // a shadow of 10 give 68.
  r.top = Aligned(gui::alTop) + (HasVisibleMenu() ? MenuLineCount() * item : 0) + CaptionBottom() +
          HostForm->BorderWidth() + (item != 0 ? 1 : 0);
  r.right = image->Width() - side - Aligned(gui::alRight) - shadow.right;
  r.bottom = image->Height() - side - Aligned(gui::alBottom) - shadow.bottom;
  // Aligned controls may fill the whole form, in which case there is nothing to paint.
  if (r.right <= r.left || r.bottom <= r.top) return;
  TParentBgInfo bg;
  MakeParentBgInfo(image, 0, 0, bg);
  PaintSectionItemOnDC(section, "MDIAREA", bg, 0, 0, r, win::POINT{r.left, r.top}, image->Canvas()->Handle(),
                       manager);
}

// The space open to the caption between the icon and the buttons, in image coordinates. On a
// narrow form the right edge can fall left of the left edge, so PaintCaptionText() tests the
// result before using it.
win::RECT TsSkinProvider::CaptionTextRect() {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const bool hasCaption = manager->IsValidSectionIndex(CaptionSectionIndex);
  win::RECT icon{};
  TitleIconRect(icon);
  win::RECT s{};
  GetShadowSize(s);
  win::RECT r{};
  // A frame of 8, an icon of 16, a BILeft of 0 and a shadow of 10 give 34. The fixed gap of 4
  // makes it 38, and 2 more for a caption section make it 40.
  r.left = FrameWidth() + (ShowsTitleIcon() ? icon.right - icon.left : 0) +
           (manager->SkinData ? manager->SkinData->BILeft : 0) + s.left + 4 + (hasCaption ? 2 : 0);
  r.right = image->Width() - TitleButtonsWidth() - s.right - 12;
  r.bottom = CaptionBottom();
  r.top = win::IsZoomed(HostForm->Handle()) ? (ExtBorder ? s.top + 1 : 3) : s.top + 2;
  if (ExtBorder && manager->SkinData) {
    const TsSkinData& d = *manager->SkinData;
    Integer down = d.CenterOffset;
    // Half the height difference moves the text of a maximized form along with its title: 30
    // against 24 moves it down by 3. A MaxTitleHeight of 0 means the skin gives none.
    if (HostForm->WindowState() == gui::wsMaximized && d.MaxTitleHeight != 0 && d.MaxTitleHeight != d.TitleHeight)
      down += (d.TitleHeight - d.MaxTitleHeight) / 2;
    win::OffsetRect(&r, 0, down);
  }
  return r;
}

// Lays out the form's caption and the added title as one run of text. Both are measured first,
// then the run is aligned, and the added title is drawn where the caption really ended.
void TsSkinProvider::PaintCaptionText(bool /*OnImagePixels*/) {
  if (CaptionHeight() == 0 || !FDrawNonClientArea) return;
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const bool hasCaption = manager->IsValidSectionIndex(CaptionSectionIndex);
  win::RECT s{};
  GetShadowSize(s);
  win::RECT r = CaptionTextRect();
  if (r.right <= r.left || r.bottom <= r.top) return;

  gui::TCanvas* canvas = image->Canvas();
  win::SIZE added{0, 0};
  if (!FAddedTitle->Text().empty()) {
    canvas->Font()->Assign(FAddedTitle->Font());
    DCTextSize(canvas->Handle(), FAddedTitle->Text(), added);
  }
  const std::string caption = HostForm->Caption();
  // The added title's size stands in when the main caption is hidden. When the caption is shown,
  // its own size replaces this one and the added width is counted separately.
  win::SIZE size = added;
  Integer addedWidth = 0;
  if (FAddedTitle->ShowMainCaption()) {
    canvas->Font()->SetHandle(CreateCaptionFont());
    canvas->Font()->SetCharset(HostForm->Font()->Charset());
    DCTextSize(canvas->Handle(), caption, size);
    addedWidth = added.cx;
  }
  // Centres a row of the text's height in the caption: between 12 and 40, a text 14 high goes to
  // 19 and ends at 33.
  r.top += (r.bottom - r.top - size.cy) / 2;
  r.bottom = r.top + size.cy;
  gui::TAlignment align = FCaptionAlignment;
  // On a right-to-left form left and right change places; a centred caption stays centred.
  if (HostForm->UseRightToLeftAlignment()) {
    if (align == gui::taLeftJustify) align = gui::taRightJustify;
    else if (align == gui::taRightJustify) align = gui::taLeftJustify;
  }
  const Integer width = r.right - r.left, needed = size.cx + addedWidth + 4;
  if (align == gui::taRightJustify) {
    // Moved to the right only if the whole run fits. Otherwise the text keeps its left edge, so
    // that its beginning stays visible and its end gets the ellipsis.
    if (needed < width) r.left = r.right - needed;
  } else if (align == gui::taCenter) {
    // With a left edge of 40, a width of 200 and a run of 104, the text starts at 40 + 96 / 2 =
    // 88. For a run that is too long the difference is negative, and the max keeps the original
    // left edge.
    r.left = std::max<Integer>(r.left, r.left + (width - needed) / 2);
    r.right = std::min<Integer>(r.left + size.cx, r.right);
  }
  // DT_NOPREFIX shows an ampersand in a caption as it is written instead of underlining the next
  // letter.
  win::UINT flags = win::DT_END_ELLIPSIS | win::DT_NOPREFIX | win::DT_SINGLELINE | win::DT_VCENTER;
  if (HostForm->UseRightToLeftReading()) flags |= win::DT_RTLREADING;
  const bool active = CaptionActive;
  const Integer title = TitleSkinIndex();
  if (FAddedTitle->ShowMainCaption()) {
    win::RECT own = r;
    // Measures only: own shrinks to the text's real extent. The band, the glow and the text use
    // it, and its right edge is where the added title begins.
    win::DrawTextA(canvas->Handle(), caption.c_str(), int(caption.size()), &own, flags | win::DT_CALCRECT);
    Integer textSection = title;
    if (hasCaption) {
      const Integer states = manager->gd[size_t(CaptionSectionIndex)].States;
      PaintCaptionBand(image, manager, CaptionSectionIndex, own, CaptionBottom(),
                       std::min<Integer>(active ? 1 : 0, states - 1));
      textSection = CaptionSectionIndex;
    }
    // A glow behind the text, its mask kept for the next painting.
    if (manager->IsValidSectionIndex(textSection) && !Wow64NoComposition) {
      const TsGenState& look = manager->gd[size_t(textSection)].Props[active ? 1 : 0];
      if (look.GlowSize != 0)
        DrawTextGlow(image, caption, own, flags, 15, look.GlowSize, look.GlowColor, active ? GlowImageA : GlowImageB);
    }
    canvas->Brush()->SetStyle(gui::bsClear);
    // The text takes its look from the caption section or, without one, from the title section.
    // When neither is valid the system's caption colour is used.
    if (manager->IsValidSectionIndex(textSection)) {
      DrawSkinText(canvas, caption, HostForm->Enabled(), own, flags, textSection, active ? 1 : 0, manager);
    } else {
      canvas->Font()->SetColor(gui::clCaptionText);
      win::DrawTextA(canvas->Handle(), caption.c_str(), int(caption.size()), &own, flags);
    }
    r.left = own.right;
  }
  if (!FAddedTitle->Text().empty()) {
    // Leaves a gap of 4 after the caption. The test below then comes down to the added text being
    // more than 4 pixels wide.
    r.left += 4;
    r.right = r.left + added.cx + 4;
    if (r.left + 8 < r.right) {
      canvas->Font()->Assign(FAddedTitle->Font());
      Integer color = gui::ColorToRGB(FAddedTitle->Font()->Color());
      // A font colour left at clNone or clWindowText counts as not chosen, and the title section's
      // colour is used. A chosen colour shows as it is on an active form and is mixed half and
      // half with the title's normal colour on an inactive one.
      const bool plain = FAddedTitle->Font()->Color() == gui::clNone || FAddedTitle->Font()->Color() == gui::clWindowText;
      Integer normal = 0, hot = 0;
      if (manager->IsValidSectionIndex(title)) {
        normal = manager->gd[size_t(title)].Props[0].FontColor[0];
        hot = manager->gd[size_t(title)].Props[1].FontColor[0];
      }
      if (plain)
        color = active ? hot : normal;
      else if (!active)
        color = Integer(MixColors(uint32_t(color), uint32_t(normal), 0.5));
      canvas->Font()->SetColor(gui::TColor(color));
      canvas->Brush()->SetStyle(gui::bsClear);
      const std::string& text = FAddedTitle->Text();
      win::DrawTextA(canvas->Handle(), text.c_str(), int(text.size()), &r, flags);
    }
  }
}

// Lets the form's OnPaint draw into the cached image, so that what it draws is there again
// whenever the image is copied to the window. The result tells whether the provider and the form
// outlived the handler; on false the caller must not touch either.
bool TsSkinProvider::CallOnPaintIntoImage() {
  if (!HostForm->OnPaint() || !FSkinData->DrawsOwnBackground()) return true;
  gui::TCanvas* canvas = HostForm->Canvas();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const win::HDC previous = canvas->HandleAllocated() ? canvas->Handle() : nullptr;
  win::HDC dc = image->Canvas()->Handle();
  const int saved = win::SaveDC(dc);
  win::POINT old{};
  // Makes the handler's client coordinates land on the client part of the image: with an OffsetX()
  // of 18 the origin is -18, so x = 0 is drawn in column 18.
  win::SetWindowOrgEx(dc, -OffsetX(), -OffsetY(), &old);
  // Locked and given the image's DC for the length of the handler, which draws through the form's
  // ordinary canvas. The handle it had before is put back afterwards.
  canvas->Lock();
  canvas->SetHandle(dc);
  // The handler may free the form, its canvas and this provider, or the
  // skin and with it the image it paints into: only what is still there is
  // restored.
  const rtl::TObjectWatch alive(this), formAlive(HostForm), imageAlive(image);
  rtl::TFinally restore([&] {
    if (formAlive.Alive()) {
      canvas->SetHandle(previous);
      canvas->Unlock();
    }
    if (alive.Alive() && imageAlive.Alive()) win::RestoreDC(dc, saved);
  });
  HostForm->OnPaint()(HostForm);
  return alive.Alive() && formAlive.Alive();
}

void PaintCaptionBand(gui::TBitmap* Image, TsSkinManager* Manager, Integer Section, const win::RECT& Text,
                      Integer TitleHeight, Integer State) {
  // The band is a little larger than the text and is cut to the image: a text from 40 to 140 and
  // from 19 to 33 gets a band from 36 to 144 and from 17 to 35.
  win::RECT band = Text;
  win::InflateRect(&band, 4, 2);
  band.left = std::max<Integer>(band.left, 0);
  band.top = std::max<Integer>(band.top, 0);
  band.right = std::min<Integer>(band.right, Image->Width());
  band.bottom = std::min<Integer>(band.bottom, Image->Height());
  // A separate copy is needed because the band is painted into the same image its background comes
  // from.
  rtl::TOwnedPtr<gui::TBitmap> copy(CreateBitmap32(Image->Width(), TitleHeight));
  win::BitBlt(copy->Canvas()->Handle(), 0, 0, copy->Width(), copy->Height(), Image->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  // The band's see-through parts show the title under the band itself.
  TParentBgInfo bg;
  MakeParentBgInfo(copy.get(), band.left, band.top, bg);
  PaintSectionItem(Section, "CAPTION", bg, 0, State, band, win::POINT{0, 0}, Image, Manager);
}

void PaintExtendedShadow(gui::TBitmap* Image, TsSkinManager* Manager, const win::RECT& Shadow, bool Active) {
  gui::TBitmap* shadow = Active ? Manager->ShadowActive : Manager->ShadowInactive;
  // Draws nothing when the skin has no shadow template for this state; Manager itself must not be
  // null.
  if (!Image || !shadow || !Manager->SkinData || shadow->Width() == 0) return;
  // The template's shadow and the frame inside it (FORMOFFSET wide) are
  // laid around the image at their own size, the sides stretched; its
  // middle is the window's own.
  const Integer fo = Manager->SkinData->FormOffset;
  // Shadow and frame are taken together as the fixed margins: a shadow of 10 and a FormOffset of 3
  // keep the outer 13 pixels at their own size.
  const win::RECT borders{Shadow.left + fo, Shadow.top + fo, Shadow.right + fo, Shadow.bottom + fo};
  StretchNinePart(Image, shadow, win::RECT{0, 0, Image->Width(), Image->Height()},
                  win::RECT{0, 0, shadow->Width(), shadow->Height()}, borders, borders, win::RECT{1, 1, 1, 1}, -1,
                  false);
}

// Makes coloured, partly transparent pixels of the band a little darker and more opaque, the more
// so the stronger their colour is. Expects a 32-bit image, as it steps through each row four bytes
// at a time.
void CorrectCaptionBand(gui::TBitmap* Image, const win::RECT& Band) {
  if (!Image) return;
  const Integer top = std::max<Integer>(Band.top, 0), bottom = std::min<Integer>(Band.bottom, Image->Height());
  const Integer right = std::min<Integer>(Band.right, Image->Width());
  for (Integer y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(Image->ScanLine(y));
    for (Integer x = 0; x < right; ++x) {
      uint8_t* p = row + 4 * x;  // blue, green, red, alpha
      const uint8_t a = p[3];
      // The largest difference between two channels measures how far the pixel is from grey. Grey
      // and opaque pixels are left alone, and skipping 0 also avoids the division by it below.
      const Integer d = std::max({std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])});
      if (a == 255 || d == 0) continue;
      // Takes a sixteenth off each channel, so 160 becomes 150. The difference d was measured
      // before this and is not affected.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] - (p[c] >> 4));
      // An alpha of 200 with a difference of 10 gives 200 + 110 / sqrt(25.5), about 221.8, stored
      // as 222. Strong colours can go past 255, hence the limit in the next line.
      const double raised = a + (510.0 - 2.0 * a) / std::sqrt(255.0 / d);
      p[3] = uint8_t(std::min<Integer>(255, Integer(std::lround(raised))));
    }
  }
}

// Puts the template's pixels back into the corners that the border masks leave open, so that the
// shadow shows there instead of the form's square corner.
void TsSkinProvider::FixExtendedCorners(gui::TBitmap* Template) {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  win::RECT s{};
  GetShadowSize(s);
  const Integer w = image->Width(), h = image->Height(), tw = Template->Width(), th = Template->Height();
  const auto Fix = [&](Integer Mask, Integer Corner, Integer Width, Integer Height) {
    const bool right = Corner == win::HTTOPRIGHT || Corner == win::HTBOTTOMRIGHT;
    const bool bottom = Corner == win::HTBOTTOMLEFT || Corner == win::HTBOTTOMRIGHT;
    const Integer x = right ? w - s.right - Width : s.left, y = bottom ? h - s.bottom - Height : s.top;
    // The same corner in the template, measured from the template's own edges because the two
    // bitmaps differ in size. For a right corner 8 wide and a shadow of 10, an image of 328 gives
    // x = 310 and a template of 100 gives 82.
    const win::POINT from{right ? tw - s.right - Width : s.left, bottom ? th - s.bottom - Height : s.top};
    CopyOutsideMaskCorner(image, Template, win::RECT{x, y, x + Width, y + Height}, from, Mask, manager, Corner);
  };
  const Integer own = FSkinData->BorderIndex;
  // The top corners follow the title's mask when it has one.
  Integer top = -1;
  if (manager->IsValidSectionIndex(TitleSkinIndex()))
    top = manager->GetMaskIndex(TitleSkinIndex(), TitleSkinName(), "BORDERSMASK");
  if (manager->IsValidMaskIndex(top)) {
    Fix(top, win::HTTOPLEFT, manager->MaskBorderLeft(top), manager->MaskBorderTop(top));
    Fix(top, win::HTTOPRIGHT, manager->MaskBorderRight(top), manager->MaskBorderTop(top));
  } else if (manager->IsValidMaskIndex(own)) {
    Fix(own, win::HTTOPLEFT, std::min<Integer>(manager->MaskBorderLeft(own), 8),
        std::min<Integer>(manager->MaskBorderTop(own), 8));
    Fix(own, win::HTTOPRIGHT, manager->MaskBorderRight(own), manager->MaskBorderTop(own));
  }
  // The bottom corners follow the form section's own border mask, whichever mask shaped the top
  // ones.
  if (manager->IsValidMaskIndex(own)) {
    Fix(own, win::HTBOTTOMLEFT, manager->MaskBorderLeft(own), manager->MaskBorderBottom(own));
    Fix(own, win::HTBOTTOMRIGHT, manager->MaskBorderRight(own), manager->MaskBorderBottom(own));
  }
}

// Lays the skin's frame template around the finished form image. Depending on BorderMode the
// template replaces the frame and the caption band, or adds only the shadow around a frame already
// drawn.
void TsSkinProvider::PaintExtendedFrame() {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  gui::TBitmap* frame = CaptionActive ? manager->ShadowActive : manager->ShadowInactive;
  if (!image || !frame || frame->Width() == 0 || !manager->SkinData) return;
  const TsSkinData& d = *manager->SkinData;
  win::RECT s{};
  GetShadowSize(s);
  const Integer w = image->Width(), h = image->Height(), t = CaptionHeight();
  const win::RECT whole{0, 0, w, h}, source{0, 0, frame->Width(), frame->Height()};
  if (d.BorderMode == 1) {
    // The template is the whole window frame, caption band included: its
    // margins are the EXBORDER image's. A skin of this mode without one
    // (the default shadow pictures) has its frame laid as wide as the
    // shadow and frame it surrounds.
    const Integer side = FrameWidthPlusBorder();
    // The margins on the image, given as widths and not as a rectangle: the sides and the bottom
    // are frame plus shadow, the top is shadow plus caption.
    const win::RECT target{side + s.left, s.top + t, side + s.right, side + s.bottom};
    win::RECT margins = target;
    Integer stretch = 1;
    if (manager->IsValidMaskIndex(manager->CommonIndexes.ExBorder)) {
      const Integer ex = manager->CommonIndexes.ExBorder;
      margins = win::RECT{manager->MaskBorderLeft(ex), manager->MaskBorderTop(ex), manager->MaskBorderRight(ex),
                          manager->MaskBorderBottom(ex)};
      // The lowest bit of the mask's draw mode decides how the parts between the corners are
      // filled; without such a mask they are stretched.
      stretch = manager->ma[size_t(ex)].DrawMode & 1;
    }
    // On a very low form the top and bottom margins would overlap. With a height of 60 and a
    // caption of 30 the top is held to 45 and the bottom to 15, which together just fill the
    // image.
    margins.top = std::min<Integer>(margins.top, (h - t) / 2 + t);
    margins.bottom = std::min<Integer>(margins.bottom, (h - t) / 2);
    StretchNinePart(image, frame, whole, source, margins, target, win::RECT{stretch, stretch, stretch, stretch}, -1,
                    false);
    // The template has just covered the caption, so the icon and the button strip are drawn on top
    // of it. The caption text follows here because PaintFormCache() leaves it out before calling
    // this in the whole-frame mode.
    if (t != 0 && FDrawNonClientArea) PaintCaptionBar(FormStateIndex(), false);
    PaintCaptionText(true);
    // Only a 32-bit program on a 64-bit system without desktop composition
    // sets this flag; it is never set here.
    if (Wow64NoComposition) CorrectCaptionBand(image, CaptionTextRect());
    return;
  }
  // The template's shadow goes around the form's own frame, which keeps the
  // section's look; only the corners its masks cut away show the shadow.
  SetRectAlpha(image, win::RECT{s.left, s.top, w - s.right, h - s.bottom}, 255, false);
  const win::RECT borders{d.FormOffset + s.left, d.FormOffset + s.top, d.FormOffset + s.right,
                          d.FormOffset + s.bottom};
  // The template's margins include its frame, the target's only the shadow. The corners are
  // repaired afterwards, since they take their pixels from the same template.
  StretchNinePart(image, frame, whole, source, borders, s, win::RECT{1, 1, 1, 1}, -1, false);
  FixExtendedCorners(frame);
}

// Brings the form image up to date, layer by layer. False means that the program's code run on the
// way freed the form, this provider, the skin or the image, and the caller must stop at once. True
// also covers the cases where nothing was painted.
bool TsSkinProvider::PaintFormCache() {
  if (!HostForm || !HostForm->HandleAllocated()) return true;
  // While the form is being created, moved with a blend or has no section, the image is left as it
  // is. BgChanged stays set, so a later call does the work.
  if (HostForm->FormState().Contains(gui::fsCreating) || (StateFlags & sfMoveBlend) || FSkinData->SectionIndex < 0)
    return true;
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager) return true;
  // The menu items' drawing and OnPaint are the program's: either may free
  // the form and this provider with it.
  const rtl::TObjectWatch alive(this), formAlive(HostForm);
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!image) image = FSkinData->CacheBitmap = CreateBitmap32(0, 0);
  const rtl::TObjectWatch skinAlive(manager), imageAlive(image);
  const Integer w = FormImageWidth(), h = FormImageHeight();
  // An empty image means the first painting with this skin: it gets its size before the child
  // controls are told, so they find an image of the right size when they react.
  if (image->Width() == 0 || image->Height() == 0) {
    image->SetSize(w, h);
    FSkinData->UpdateTransparency(false);
    if (!HostForm->ComponentState().Contains(rtl::csLoading)) {
      rtl::TMessage m{SkinCommandMessage, SkinCommandWParam(scSkinState), 1, 0};
      BroadcastToChildControls(HostForm, m);
    }
  }
  // An MDI parent whose maximized child is still being shown waits for it
  // to be shown: the child then has the frame painted whole.
  if (MenuLineChanged && HostForm->FormStyle() == gui::fsMDIForm) {
    gui::TForm* active = HostForm->ActiveMDIChild();
    if (active && active->WindowState() == gui::wsMaximized && active->FormState().Contains(gui::fsShowing))
      return true;
  }
  // The image is still valid, so only the updating flag is cleared. Whoever changes something
  // visible in the frame must set BgChanged, or the old image stays.
  if (!FSkinData->BgChanged) {
    FSkinData->Updating = false;
    return true;
  }
  // A new image may have another outline. The flag is taken up by PaintNonClient(), which rebuilds
  // the window's region.
  RegionOutdated = true;
  image->SetSize(w, h);
  ++ImagePaintCount;
  const Integer state = FormStateIndex();
  if (manager->IsValidSectionIndex(FSkinData->SectionIndex)) {
    TParentBgInfo bg;
    // A form placed inside another control may have a section with see-through parts, so the
    // parent's background at the form's position is fetched for it.
    if (HostForm->Parent()) {
      TBgRequest request;
      request.X = HostForm->Left();
      request.Y = HostForm->Top();
      GetControlBackground(request, HostForm->Parent(), 0);
      BgRequestToInfo(request, bg);
    }
    win::RECT shadow{};
    GetShadowSize(shadow);
    if (ExtBorder) {
      // The shadow starts see-through; the template draws it last.
      win::PatBlt(image->Canvas()->Handle(), 0, 0, w, h, win::BLACKNESS);
      SetRectAlpha(image, win::RECT{0, 0, w, h}, 0, false);
    }
    const win::RECT whole{shadow.left, shadow.top, w - shadow.right, h - shadow.bottom};
    // In this mode the template brings its own frame, so the form's border, caption bar and
    // caption text are left to PaintExtendedFrame().
    const bool wholeFrame = ExtBorder && manager->SkinData && manager->SkinData->BorderMode == 1;
    if (FSkinData->SkinState & ssUniformBg) {
      // One plain colour: the face is filled, the client part is painted
      // on the window straight from the colour.
      const Integer side = FrameWidthPlusBorder();
      win::RECT client{};
      if (ExtBorder) {
        FillBitmapRect(image, whole, FormColor());
        if (!wholeFrame) PaintControlBorder(image->Canvas()->Handle(), whole, side, client, state, FSkinData);
      } else {
        FillRectOnDC(image->Canvas()->Handle(),
                     win::RECT{0, 0, w, CaptionHeight() + side + MenuLineCount() * MenuItemHeight() + 1}, FormColor());
        PaintControlBorder(image->Canvas()->Handle(), whole, side, client, state, FSkinData);
      }
    } else if (HasNonClientArea() || (HostForm->Parent() && !wholeFrame)) {
      PaintControlItem(FSkinData, bg, 0, state, whole, win::POINT{HostForm->Left(), HostForm->Top()}, image, true);
    } else {
      PaintSectionBackground(FSkinData->SectionIndex, FSkinData->SkinSection(), bg, state, whole, win::POINT{0, 0},
                             image, manager, FSkinData->TextureIndex, FSkinData->HotTextureIndex);
    }
    // From here each layer covers the one before: background, grip, caption bar, menu line, text,
    // then the frame. With a plain colour the grip is left out of the image, which then does not
    // supply the client area.
    if (GripVisible() && FSkinData->DrawsOwnBackground()) PaintGrip(image->Canvas()->Handle());
    if (CaptionHeight() != 0 && FDrawNonClientArea && !wholeFrame) PaintCaptionBar(state);
    PaintMenuLine(shadow, state);
    // An item's drawing may have freed the form, or the skin and the image.
    if (!alive.Alive() || !formAlive.Alive() || !skinAlive.Alive() || !imageAlive.Alive()) return false;
    // The text has one place for each mode: here under the shadow template, inside
    // PaintExtendedFrame() when the template is the whole frame, and last of all without a border
    // window.
    if (ExtBorder && !wholeFrame) PaintCaptionText(true);
    if (HostForm->FormStyle() == gui::fsMDIForm && MDIHelper) PaintMDIArea(state);
    if (ExtBorder) PaintExtendedFrame();
    if (!ExtBorder) PaintCaptionText(false);
    if (CaptionHeight() != 0 && FDrawNonClientArea) {
      // Called before the buttons are painted, while the caption area has all its other layers but
      // not yet the buttons.
      SaveTitleArea(true);
      PaintTitleButtons();
    }
    if (ExtBorder) {
      // Inside the skin's frame the window is opaque, whatever the layers
      // left in the alpha bytes (the frame of "BORDERMODE" 1 keeps the
      // template's).
      const Integer fo = manager->SkinData ? manager->SkinData->FormOffset : 0;
      const Integer side = FrameWidthPlusBorder(), t = CaptionHeight();
      const win::RECT opaque =
          wholeFrame ? win::RECT{side + shadow.left, shadow.top + t, w - side - shadow.right, h - side - shadow.bottom}
                     : win::RECT{shadow.left + fo, shadow.top + fo, w - shadow.right - fo, h - shadow.bottom - fo};
      SetRectAlpha(image, opaque, 255, false);
    }
  }
  MenuLineChanged = false;
  FSkinData->BgChanged = false;
  if (!CallOnPaintIntoImage()) return false;
  InitDone = true;
  // Cleared before OnPaint and again after it. A handler that marks the form as changed while it
  // paints would otherwise have the image built anew at every painting.
  FSkinData->BgChanged = false;
  FSkinData->Updating = false;
  return true;
}

// ---------------------------------------------------------------- to the window

bool TsSkinProvider::CopyFrameToDC(win::HDC DC) {
  // The image is brought up to date first if it is stale or if the form does not draw its own
  // background. False is passed on from PaintFormCache() and means that the form may be gone.
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (FSkinData->BgChanged || !FSkinData->DrawsOwnBackground()) {
    TsSkinManager* manager = FSkinData->SkinManager();
    const bool noBorder = !manager || !manager->IsValidSectionIndex(FSkinData->SectionIndex) ||
                          MaskIsSingleFrame(manager->gd[size_t(FSkinData->SectionIndex)].BorderIndex, manager);
    if (MenuLineChanged || !image || image->Width() == 0 || noBorder || image->Width() != FormImageWidth() ||
        image->Height() != HostForm->Height() || !HasNonClientArea())
      ChildrenNeedPaint = !InitDone;
    if (!PaintFormCache()) return false;
    FSkinData->BgChanged = false;
    FSkinData->Updating = false;
  }
  // Read again because PaintFormCache() creates the bitmap when there was none.
  image = FSkinData->CacheBitmap;
  if (!image || image->Width() == 0) return true;
  const win::HWND wnd = HostForm->Handle();
  const win::LONG style = Style(wnd);
  // y0 is where the side strips begin on the window and s is the row of the image they are copied
  // from. The two are worked out separately: one from the window's real measures, the other from
  // the caption and menu heights.
  const Integer y0 = (style & win::WS_CAPTION) == win::WS_CAPTION ? HeaderHeight() : FrameHeightPlusBorder();
  const Integer s = (win::IsIconic(wnd) ? 1 : 0) + SysFrameWidth() + CaptionHeight() +
                    (HasVisibleMenu() ? MenuLineCount() * MenuItemHeight() + 1 : 0) + HostForm->BorderWidth();
  const Integer iw = image->Width(), ih = image->Height();
  const Integer side = FrameWidthPlusBorder(), bottom = FrameHeightPlusBorder();
  const win::HDC src = image->Canvas()->Handle();
  // Four copies make up the frame: the header, the left side, the bottom and the right side. Some
  // reach beyond the window's edge, where the window DC clips them.
  win::BitBlt(DC, 0, 0, iw, y0, src, 0, 0, win::SRCCOPY);
  win::BitBlt(DC, 0, y0, side, ih - y0, src, 0, s, win::SRCCOPY);
  win::BitBlt(DC, side, HostForm->Height() - bottom, iw - side, bottom, src, FrameWidth() + HostForm->BorderWidth(),
              HostForm->Height() - bottom, win::SRCCOPY);
  win::BitBlt(DC, iw - side, y0, bottom, ih - bottom, src, iw - side, s, win::SRCCOPY);
  return true;
}

// Paints the non-client area: first the window's region, then the image if it is outdated, then
// the parts of it the window shows itself. With a border window most of the frame is shown there,
// and this one gets little more than its menu rows.
void TsSkinProvider::PaintNonClient() {
  if (OpenMaximizedPending || !FDrawNonClientArea) return;
  if (FResizeMode == rmBorder && DwmCompositionEnabled()) FResizeMode = rmStandard;
  if (HostForm->FormStyle() == gui::fsMDIChild && MDIParentProvider && MDIParentProvider != this) {
    // A maximized sibling covers this MDI child, so its frame need not be painted.
    gui::TForm* active = MDIParentProvider->HostForm->ActiveMDIChild();
    if (active && active != HostForm && active->WindowState() == gui::wsMaximized) return;
  }
  if (!MakeMenusReady()) return;
  const win::HWND wnd = HostForm->Handle();
  const rtl::TObjectWatch alive(this);
  // Clears the flag on every way out, including the early returns. The watch is needed because a
  // return may follow the freeing of this provider.
  rtl::TFinally regionDone([this, &alive] {
    if (alive.Alive()) SettingRegion = false;
  });
  // SettingRegion keeps a painting that was caused by setting the region from setting it once
  // more.
  if (RegionOutdated && !SettingRegion) {
    if (HasNonClientArea() || HasSizingFrame(wnd) || win::IsIconic(wnd)) {
      BuildRegionRects();
      RegionOutdated = false;
      const bool early = !HostForm->FormState().Contains(gui::fsShowing) &&
                         (HostForm->Position() == gui::poDefault || win::IsZoomed(wnd));
      // A region set with a repaint brings this painting back; when the
      // region did not change there is no repaint to wait for.
      if (early) {
        if (UpdateRegion(!AnimationRunning)) return;
      } else {
        UpdateRegion(false);
      }
    } else {
      RemoveRegion(false);
    }
  }
  FSkinData->Updating = false;
  // An empty image has nothing to copy, so it is marked as changed to have it built below.
  if (!FSkinData->CacheBitmap || FSkinData->CacheBitmap->Width() == 0) FSkinData->BgChanged = true;
  win::HDC dc = win::GetWindowDC(wnd);
  rtl::TFinally release([&] { win::ReleaseDC(wnd, dc); });
  // Declared after the release, so it is undone before it: the DC gets its state back first and is
  // then returned to the window.
  TSavedDC saved(dc);
  if (ExtBorder) {
    // The border window shows the frame; the window itself shows only its
    // menu line (and BorderWidth band) between the system frame and the
    // client area.
    if (FSkinData->BgChanged && !PaintFormCache()) return;
    gui::TBitmap* image = FSkinData->CacheBitmap;
    if (!image || image->Width() == 0) return;
    win::RECT sh{};
    GetShadowSize(sh);
    // The window's own caption and frame lie above the menu rows: a frame of 4 and a caption of 19
    // put them at 4, 23. The 4 that CaptionHeight() adds with SystemTitleHeight is not part of the
    // real window.
    const Integer x = SystemFrameWidth(), y = CaptionHeight(false) + SystemFrameWidth() - (SystemTitleHeight ? 4 : 0);
    const Integer lines = HasVisibleMenu() ? MenuLineCount() * MenuItemHeight() : 0;
    const Integer bw = HostForm->BorderWidth();
    const Integer height = lines + (DrawsMenuLine() ? 1 : 0) + bw;
    const win::HDC src = image->Canvas()->Handle();
    // The source row is the caption's bottom edge in the image, reached by going back from the
    // client area over BorderWidth, the menu rows and their closing line.
    win::BitBlt(dc, x, y, image->Width() - sh.left - sh.right, height, src, FrameWidth() + sh.left,
                OffsetY() - lines - bw - 1, win::SRCCOPY);
    // The BorderWidth band lies around the client area; its top went with the menu rows, so the
    // left, right and bottom strips remain.
    if (bw != 0) {
      const Integer cw = HostForm->ClientWidth(), ch = HostForm->ClientHeight();
      const Integer top = y + height, ox = OffsetX(), oy = OffsetY();
      win::BitBlt(dc, x, top, bw, ch + bw, src, ox - bw, oy, win::SRCCOPY);
      win::BitBlt(dc, x + bw + cw, top, bw, ch + bw, src, ox + cw, oy, win::SRCCOPY);
      win::BitBlt(dc, x + bw, top + ch, cw, bw, src, ox, oy + ch, win::SRCCOPY);
    }
    // The painting above may have turned extended borders off.
    if (ExtBorder && (!ExtBorder->AForm || !win::IsWindowVisible(ExtBorder->AForm->Handle())) &&
        !ExtBorder->UpdateBorder(true, 255))
      return;
  } else if (HasNonClientArea() || !(Style(wnd) & win::WS_THICKFRAME) || win::IsIconic(wnd)) {
    if (!CopyFrameToDC(dc)) return;
  } else {
    if (FSkinData->BgChanged && !PaintFormCache()) return;
    gui::TBitmap* image = FSkinData->CacheBitmap;
    if (!image || image->Width() == 0) return;
    // Here the form has a sizing frame but no other non-client area. Its four edges are copied in
    // strips 3 pixels wider than the frame, and image and window coordinates are the same.
    const Integer b = FrameWidthPlusBorder() + 3, w = HostForm->Width(), h = HostForm->Height();
    const win::HDC src = image->Canvas()->Handle();
    win::BitBlt(dc, 0, 0, w, b, src, 0, 0, win::SRCCOPY);
    win::BitBlt(dc, 0, b, b, image->Height(), src, 0, b, win::SRCCOPY);
    win::BitBlt(dc, b, h - b, w - b, b, src, b, h - b, win::SRCCOPY);
    win::BitBlt(dc, image->Width() - b, b, b, image->Height(), src, image->Width() - b, b, win::SRCCOPY);
  }
  SettingRegion = false;
}

// Fills the client area from the image, or from the plain colour, then has the child controls
// painted. False means that the form and this provider may be gone.
bool TsSkinProvider::PaintClientBackground(win::HDC DC, bool RepaintChildren) {
  // The graphic children's and the children's painting runs their
  // handlers, which may free the form with this provider: false then.
  const rtl::TObjectWatch alive(this);
  if (!(FSkinData->SkinState & ssUniformBg)) {
    // Remembered before PaintFormCache() clears it; the graphic children further down must know
    // that the background under them is new.
    const bool changed = FSkinData->BgChanged;
    // With UrgentPaint set the image is used as it stands, without bringing it up to date.
    if (!FSkinData->UrgentPaint && !PaintFormCache()) return false;
    gui::TBitmap* image = FSkinData->CacheBitmap;
    // An MDI parent's client area is covered by the window that holds its children, so nothing is
    // copied there.
    if (HostForm->FormStyle() != gui::fsMDIForm && image && image->Width() > 0) {
      const win::RECT source{OffsetX(), OffsetY(), OffsetX() + HostForm->ClientWidth(),
                             OffsetY() + HostForm->ClientHeight()};
      PaintCacheExcludingControls(HostForm, FSkinData, source, 0, 0, false, DC,
                                  win::RECT{0, 0, HostForm->ClientWidth(), HostForm->ClientHeight()});
      if (!alive.Alive()) return false;
      PaintGraphicControls(DC, HostForm, win::POINT{0, 0}, changed || ChildrenNeedPaint);
      if (!alive.Alive()) return false;
    }
    if (RepaintChildren) RepaintChildControls(HostForm);
    if (!alive.Alive()) return false;
  } else if (HostForm->FormStyle() != gui::fsMDIForm) {
    // A plain colour needs no image, so it is filled directly and the child controls are not asked
    // to repaint.
    FillRectOnDC(DC, win::RECT{0, 0, HostForm->ClientWidth(), HostForm->ClientHeight()}, FormColor());
  }
  // Cleared only after the painting got this far, so one that was broken off leaves the request
  // standing.
  ChildrenNeedPaint = false;
  return true;
}

void TsSkinProvider::PaintClientArea(rtl::TMessage& Message) {
  const win::HWND wnd = HostForm->Handle();
  if (ShowAnimationPending || (AnimationRunning && Message.WParam == 0) || FormDestroying()) {
    // The empty bracket tells the system that the area has been painted. Without it the update
    // region would stay and the paint message would come again and again.
    win::PAINTSTRUCT ps;
    win::BeginPaint(wnd, &ps);
    win::EndPaint(wnd, &ps);
    return;
  }
  win::PAINTSTRUCT ps{};
  // During an animation, painting asked for with a non-zero WParam goes straight to the canvas,
  // without a BeginPaint and EndPaint pair.
  const bool bracket = !AnimationRunning;
  // The frame painted by BeginPaint runs the program's handlers, which may
  // free the form.
  const rtl::TObjectWatch formAlive(HostForm);
  if (bracket) win::BeginPaint(wnd, &ps);
  if (!formAlive.Alive()) {
    if (bracket) win::EndPaint(wnd, &ps);
    return;
  }
  gui::TCanvas* canvas = HostForm->Canvas();
  // A DC the canvas kept from other work (text measured while the form's
  // drawing was off) clips to what was visible then: the painting takes
  // one of the window as it is now.
  if (auto* own = dynamic_cast<gui::TControlCanvas*>(canvas); own && canvas->LockCount() == 0) own->FreeHandle();
  win::HDC dc = canvas->Handle();
  const int saved = win::SaveDC(dc);
  canvas->Lock();
  rtl::TFinally done([&] {
    // The form (with its canvas and DC) freed by the painting's handlers:
    // only the paint bracket is closed.
    if (!formAlive.Alive()) {
      if (bracket) win::EndPaint(wnd, &ps);
      return;
    }
    // Undone in the reverse order of the set-up. The handle is detached before EndPaint, so the
    // canvas does not go on using a DC whose painting has ended.
    canvas->Unlock();
    win::RestoreDC(dc, saved);
    canvas->SetHandle(nullptr);
    // The window's DC is given back too: kept, it would go on clipping to
    // what was visible when it was taken (an MDI child shown maximized
    // while the child it replaces still covered it painted nothing).
    if (auto* own = dynamic_cast<gui::TControlCanvas*>(canvas); own && canvas->LockCount() == 0) own->FreeHandle();
    if (bracket) win::EndPaint(wnd, &ps);
  });
  if (HostForm->Parent()) {
    // The parent asked may free the form, or this provider with its data.
    const rtl::TObjectWatch data(FSkinData);
    const bool suspended = FSkinData->PaintingSuspended();
    if (!data.Alive() || !formAlive.Alive()) return;
    FSkinData->Updating = suspended;
  } else {
    FSkinData->Updating = false;
  }
  if (HostForm->FormStyle() == gui::fsMDIChild && MDIParentProvider && MDIParentProvider != this) {
    gui::TForm* active = MDIParentProvider->HostForm->ActiveMDIChild();
    if (active && active != HostForm && active->WindowState() == gui::wsMaximized) return;
  }
  // The result is not needed: nothing but the clean-up above follows, and that checks for itself
  // whether the form is still there.
  PaintClientBackground(dc, true);
}

void TsSkinProvider::EraseClientArea(win::HDC DC) {
  const win::HWND wnd = HostForm->Handle();
  if (DC && CompositionAtCreate) {
    // With composition on, the DC that comes with the message may have an empty clip region, and
    // nothing drawn on it would show. It is dropped, and one of the window's own is taken below.
    win::RECT clip{};
    if (win::GetClipBox(DC, &clip) == win::NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top)
      DC = nullptr;
  }
  win::HDC own = nullptr;
  // Only the DC set as PrintDC is painted on directly; for any other, a DC of the window is taken
  // and given back at the end. A DC handed in is not released here.
  if (!DC || DC != FSkinData->PrintDC) {
    own = win::GetDC(wnd);
    DC = own;
  }
  rtl::TFinally release([&] {
    if (own) win::ReleaseDC(wnd, own);
  });
  FSkinData->Updating = false;
  if (ShowAnimationPending || FormDestroying()) return;
  {
    // The block limits the excluded areas and the moved origin to the background and the grip.
    // Both must be undone before the graphic controls are drawn, or those would be clipped away at
    // their own places.
    TSavedDC saved(DC);
    ExcludeGraphicChildren(DC, HostForm, 0, 0);
    if (!PaintClientBackground(DC, true)) return;
    if (GripVisible()) {
      win::POINT old{};
      // PaintGrip() works in image coordinates; this shift makes the image point OffsetX(),
      // OffsetY() fall on the client area's corner.
      win::OffsetWindowOrgEx(DC, OffsetX(), OffsetY(), &old);
      PaintGrip(DC);
    }
  }
  PaintGraphicControls(DC, HostForm, win::POINT{0, 0}, true);
}

// Draws one top item into the form image and copies just its rectangle to the window. Because the
// image is changed too, a later copy of the frame shows the item in the same state.
void TsSkinProvider::RepaintMenuItem(gui::TMenuItem* Item, const win::RECT& R, uint32_t /*State*/) {
  // An item is drawn only if the form's menu still contains its command; a request for an item of
  // another menu or of one replaced meanwhile is ignored.
  if (!HasVisibleMenu() || !Item || !HostForm->Menu() || !HostForm->Menu()->FindItem(Item->Command())) return;
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!image || image->Width() == 0) return;
  const rtl::TObjectWatch alive(this), formAlive(HostForm);
  if (Item->OnAdvancedDrawItem()) Item->OnAdvancedDrawItem()(Item, image->Canvas(), R, gui::TOwnerDrawState{});
  // The item's drawing may free the form, this provider or the image.
  if (!alive.Alive() || !formAlive.Alive() || image != FSkinData->CacheBitmap) return;
  const win::HWND wnd = HostForm->Handle();
  win::HDC dc = win::GetWindowDC(wnd);
  rtl::TFinally release([&] { win::ReleaseDC(wnd, dc); });
  TSavedDC saved(dc);
  win::BitBlt(dc, R.left, R.top, R.right - R.left, R.bottom - R.top, image->Canvas()->Handle(), R.left, R.top,
              win::SRCCOPY);
}

void TsSkinProvider::PaintCaptionCorner(rtl::TObject* Target) {
  // Targets that are not forms, or whose window does not exist yet, are ignored.
  auto* form = dynamic_cast<gui::TCustomForm*>(Target);
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!form || !form->HandleAllocated() || !image || !HostForm->HandleAllocated()) return;
  // The part of the form image under the corner form, wherever that is
  // placed (the image's origin is the window's, moved by the shadow and
  // the border window's offsets).
  win::RECT shadow{}, corner{}, window{};
  GetShadowSize(shadow);
  win::GetWindowRect(form->Handle(), &corner);
  win::GetWindowRect(HostForm->Handle(), &window);
  // Both window positions are on the screen, so their difference places the corner on the form.
  // With lefts of 380 and 100, a shadow of 10 and a side offset of 4, the source column is 380 -
  // 100 + 10 + 4 = 294.
  win::BitBlt(form->Canvas()->Handle(), 0, 0, corner.right - corner.left, corner.bottom - corner.top,
              image->Canvas()->Handle(), corner.left - window.left + shadow.left + BorderFormSideOffset(),
              corner.top - window.top + shadow.top + BorderFormTopOffset(), win::SRCCOPY);
}

}  // namespace skin
