// The title buttons of a skinned form and the mouse over its frame: which
// skin images the buttons take, where they sit and how they are painted
// into the form image, their hot and pressed states, the hit test from the
// skin's geometry, clicks turned into system commands, the system menu,
// system commands per kind of form, and snapping to the work area.
#include <algorithm>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

using rtl::Integer;
using rtl::TMessage;

namespace {

bool IsEdgeCode(Integer Code) { return Code >= win::HTLEFT && Code <= win::HTBOTTOMRIGHT; }

// The provider whose press is starting a rubber band: its system commands
// to move or size only take the mouse, the band follows it from there.
const TsSkinProvider* BandPress = nullptr;

// A right button's release the border window handed on, its hit code
// already the border window's: the form's own hit test answers only for
// its menu line and client area.
const TMessage* BorderRelease = nullptr;
bool IsUserCode(Integer Code) { return Code >= UserButtonHitCode; }

// A minimize animation's timer standing with the image on the taskbar.
bool IsTaskbarImage(TacThreadedTimer* Timer) {
  auto* timer = dynamic_cast<TacMinTimer*>(Timer);
  return timer && timer->HoldsTaskbarImage();
}

// The border window put above the other windows for an animation, shown
// whole (no hole over the client).
void RaiseWhole(TacBorderForm* Border) {
  if (!Border || !Border->AForm) return;
  const win::HWND wnd = Border->AForm->Handle();
  win::SetWindowPos(wnd, win::HWND_TOP, 0, 0, 0, 0,
                    win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE |
                        win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
  win::SetWindowRgn(wnd, nullptr, win::FALSE);
}

// The window's constant alpha, 0 (invisible) for the animations' frames.
void MakeTransparent(win::HWND Wnd) {
  const win::LONG ex = win::GetWindowLongA(Wnd, win::GWL_EXSTYLE);
  if (!(ex & win::WS_EX_LAYERED)) win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
  win::SetLayeredWindowAttributes(Wnd, 0, 0, win::LWA_ALPHA);
}

win::POINT MessagePoint(const TMessage& Message) {
  return win::POINT{int16_t(Message.LParam & 0xFFFF), int16_t((Message.LParam >> 16) & 0xFFFF)};
}

}  // namespace

// ---------------------------------------------------------------- geometry helpers

void SnapCoordinate(Integer& Value, Integer Edge, Integer Buffer, Integer Delta) {
  // In 64 bits: a position from whoever moved the form may lie at the
  // integers' ends, where the distance would wrap and read as near.
  const int64_t distance = int64_t(Value) + Delta - Edge, target = int64_t(Edge) - Delta;
  if (Buffer > (distance < 0 ? -distance : distance) && target >= INT32_MIN && target <= INT32_MAX)
    Value = Integer(target);
}

win::RECT MonitorWorkArea(gui::TCustomForm* Form) {
  win::MONITORINFO info{};
  info.cbSize = sizeof info;
  win::HMONITOR monitor =
      win::MonitorFromWindow(Form && Form->HandleAllocated() ? Form->Handle() : nullptr, win::MONITOR_DEFAULTTONEAREST);
  if (monitor && win::GetMonitorInfoA(monitor, &info)) return info.rcWork;
  win::RECT r{};
  win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// ---------------------------------------------------------------- the system menu's answers

bool TsSkinProvider::VisibleClose() { return SkinnedSysMenu && SkinnedSysMenu->VisibleClose(); }
bool TsSkinProvider::VisibleMax() { return SkinnedSysMenu && SkinnedSysMenu->VisibleMax(); }
bool TsSkinProvider::VisibleMin() { return SkinnedSysMenu && SkinnedSysMenu->VisibleMin(); }
bool TsSkinProvider::EnabledMax() { return SkinnedSysMenu && SkinnedSysMenu->EnabledMax(); }
bool TsSkinProvider::EnabledMin() { return SkinnedSysMenu && SkinnedSysMenu->EnabledMin(); }
bool TsSkinProvider::EnabledRestore() { return SkinnedSysMenu && SkinnedSysMenu->EnabledRestore(); }

// ---------------------------------------------------------------- the buttons' images

void TsSkinProvider::InitTitleButtonIndexes() {
  TsSkinManager* manager = Manager();
  UserButtonMaskIndex = -1;
  if (!manager || !manager->IsValidSectionIndex(manager->CommonIndexes.GlobalInfo)) return;
  const Integer global = manager->CommonIndexes.GlobalInfo;
  const auto Image = [&](const char* Name) { return manager->GetMaskIndex(global, "GLOBALINFO", Name); };
  MinimizeBtn.HitCode = win::HTMINBUTTON;
  MaximizeBtn.HitCode = win::HTMAXBUTTON;
  CloseBtn.HitCode = win::HTCLOSE;
  HelpBtn.HitCode = win::HTHELP;
  if (HasStandardBorder()) {
    MinimizeBtn.ImageIndex = Image("BICONMIN");
    MaximizeBtn.ImageIndex = Image("BICONMAX");
    if (VisibleMax() || VisibleMin()) {
      CloseBtn.ImageIndex = Image("BICONCLOSE");
    } else {
      CloseBtn.ImageIndex = Image("BICLOSEALONE");
      if (!manager->IsValidMaskIndex(CloseBtn.ImageIndex)) CloseBtn.ImageIndex = Image("BICONCLOSE");
    }
    HelpBtn.ImageIndex = Image("BICONHELP");
    MinimizeBtn.BigSet = true;
  } else {
    CloseBtn.ImageIndex = Image("SICONCLOSE");
    MinimizeBtn.ImageIndex = Image("SICONMIN");
    MaximizeBtn.ImageIndex = Image("SICONMAX");
    HelpBtn.ImageIndex = Image("SICONHELP");
    if (!manager->IsValidMaskIndex(HelpBtn.ImageIndex)) HelpBtn.ImageIndex = Image("BICONHELP");
    MinimizeBtn.BigSet = false;
  }
  MaximizeBtn.BigSet = CloseBtn.BigSet = MinimizeBtn.BigSet;
  HelpBtn.BigSet = false;
  const bool mdiParent = IsMDIForm(HostForm) && !manager->ComponentState().Contains(rtl::csDesigning);
  if (!manager->IsValidMaskIndex(CloseBtn.ImageIndex)) {
    // A skin without the small set: every form takes the large one.
    CloseBtn.ImageIndex = Image("BICONCLOSE");
    MinimizeBtn.ImageIndex = Image("BICONMIN");
    MaximizeBtn.ImageIndex = Image("BICONMAX");
    HelpBtn.ImageIndex = Image("BICONHELP");
    CloseBtn.BigSet = MinimizeBtn.BigSet = MaximizeBtn.BigSet = HelpBtn.BigSet = true;
    if (mdiParent) {
      MDIMinimizeBtn.ImageIndex = Image("BICONMIN");
      MDIRestoreBtn.ImageIndex = Image("BICONMAX");
      MDICloseBtn.ImageIndex = Image("BICONCLOSE");
      MDIMinimizeBtn.BigSet = MDIRestoreBtn.BigSet = MDICloseBtn.BigSet = true;
    }
  } else {
    if (mdiParent) {
      MDIMinimizeBtn.ImageIndex = Image("SICONMIN");
      MDIRestoreBtn.ImageIndex = Image("SICONMAX");
      MDICloseBtn.ImageIndex = Image("SICONCLOSE");
      MDIMinimizeBtn.BigSet = MDIRestoreBtn.BigSet = MDICloseBtn.BigSet = false;
    }
    if (!manager->IsValidMaskIndex(MDIMinimizeBtn.ImageIndex)) {
      MDIMinimizeBtn.ImageIndex = MinimizeBtn.ImageIndex;
      MDIRestoreBtn.ImageIndex = MaximizeBtn.ImageIndex;
      MDICloseBtn.ImageIndex = CloseBtn.ImageIndex;
      MDIMinimizeBtn.BigSet = MDIRestoreBtn.BigSet = MDICloseBtn.BigSet = true;
    }
  }
  MDICloseBtn.HitCode = HTMDICLOSE;
  MDIRestoreBtn.HitCode = HTMDIRESTORE;
  MDIMinimizeBtn.HitCode = HTMDIMINIMIZE;
  // Buttons start in their normal state; the record of one without an
  // image stays out of use.
  for (TacTitleButtonData* b : {&MinimizeBtn, &MaximizeBtn, &CloseBtn, &HelpBtn, &MDIMinimizeBtn, &MDIRestoreBtn,
                                &MDICloseBtn})
    b->State = manager->IsValidMaskIndex(b->ImageIndex) ? 0 : -1;
  UserButtonMaskIndex = Image("TITLEBUTTON");
  for (Integer i = 0; i < FTitleButtons->Count(); ++i) FTitleButtons->Items(i)->Data.State = 0;
}

// ---------------------------------------------------------------- sizes

Integer TsSkinProvider::TitleButtonHeight() {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager || !manager->IsValidMaskIndex(CloseBtn.ImageIndex)) return 21;
  return MaskFrameHeight(manager->ma[size_t(CloseBtn.ImageIndex)]);
}

Integer TsSkinProvider::SystemButtonWidth(const TacTitleButtonData& Button) {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager || !manager->IsValidMaskIndex(Button.ImageIndex)) return 21;
  const TsMaskData& mask = manager->ma[size_t(Button.ImageIndex)];
  if (mask.Bmp && mask.ImageCount > 0) return mask.Bmp->Width() / mask.ImageCount;
  return MaskFrameWidth(mask);
}

Integer TsSkinProvider::UserButtonWidth(TsTitleButton* Button) {
  TsSkinManager* manager = FSkinData->SkinManager();
  const Integer glyph = Button->Glyph()->Empty() ? 0 : Button->Glyph()->Width() + 2;
  Integer face = 21;
  if (manager && manager->IsValidMaskIndex(UserButtonMaskIndex))
    face = MaskFrameWidth(manager->ma[size_t(UserButtonMaskIndex)]);
  return std::max(glyph, face);
}

Integer TsSkinProvider::ButtonSpacing() {
  TsSkinManager* manager = FSkinData->SkinManager();
  return HasStandardBorder() && manager && manager->SkinData ? manager->SkinData->BISpace : 0;
}

Integer TsSkinProvider::TitleButtonsWidth() {
  TsSkinManager* manager = FSkinData->SkinManager();
  Integer result = manager && manager->SkinData ? manager->SkinData->BIRight : 0;
  const Integer space = ButtonSpacing();
  if (VisibleClose()) {
    result += SystemButtonWidth(CloseBtn);
    if (VisibleMax()) result += SystemButtonWidth(MaximizeBtn) + space;
    if (VisibleMin()) result += SystemButtonWidth(MinimizeBtn) + space;
    if (HostForm->BorderIcons().Contains(gui::biHelp)) result += SystemButtonWidth(HelpBtn) + space;
  }
  if (FTitleButtons->Count() > 0) result += 8;
  // Invisible user buttons keep their room.
  for (Integer i = 0; i < FTitleButtons->Count(); ++i) result += UserButtonWidth(FTitleButtons->Items(i)) + space;
  return result;
}

bool TsSkinProvider::ShowsMDIChildButtons() {
  if (!CurrentMDIChildProvider || !IsMDIForm(HostForm) || !HostForm->Menu()) return false;
  gui::TForm* child = HostForm->ActiveMDIChild();
  return child && child->WindowState() == gui::wsMaximized && child->BorderIcons().Contains(gui::biSystemMenu);
}

Integer TsSkinProvider::MDIButtonWidth() {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager || !manager->IsValidMaskIndex(MDICloseBtn.ImageIndex)) return 16;
  const TsMaskData& mask = manager->ma[size_t(MDICloseBtn.ImageIndex)];
  if (mask.Bmp) return mask.Bmp->Width() / 3;
  return (mask.R.right - mask.R.left) / std::max<Integer>(mask.ImageCount, 1);
}

Integer TsSkinProvider::MDIButtonHeight() {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager || !manager->IsValidMaskIndex(MDICloseBtn.ImageIndex)) return 16;
  const TsMaskData& mask = manager->ma[size_t(MDICloseBtn.ImageIndex)];
  if (mask.Bmp) return mask.Bmp->Height() / 2;
  return (mask.R.bottom - mask.R.top) / (mask.MaskRows + 1);
}

namespace {

// The image the MDI restore button shows: a maximized child's restore
// image (SICONNORM, else BICONNORM), else its own.
Integer MDIRestoreImage(TsSkinProvider* Provider) {
  TsSkinManager* manager = Provider->SkinData()->SkinManager();
  gui::TForm* child = Provider->HostForm->ActiveMDIChild();
  if (!manager || !child || child->WindowState() != gui::wsMaximized) return Provider->MDIRestoreBtn.ImageIndex;
  const Integer global = manager->CommonIndexes.GlobalInfo;
  Integer index = manager->GetMaskIndex(global, "GLOBALINFO", "SICONNORM");
  if (!manager->IsValidMaskIndex(index)) index = manager->GetMaskIndex(global, "GLOBALINFO", "BICONNORM");
  return index;
}

}  // namespace

// ---------------------------------------------------------------- painting

void TsSkinProvider::PaintMDIChildButtons() {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!manager || !image || !ShowsMDIChildButtons()) return;
  win::RECT shadow{};
  GetShadowSize(shadow);
  const Integer w = MDIButtonWidth(), h = MDIButtonHeight(), item = MenuItemHeight();
  const Integer y = CaptionBottom() + (item - h) / 2 + (MenuLineCount() - 1) * item;
  const Integer right = image->Width() - FrameWidth() - shadow.right;
  TsSkinProvider* child = CurrentMDIChildProvider;
  const bool minEnabled = child && child->EnabledMin(), restoreEnabled = child && child->EnabledRestore();
  const struct {
    TacTitleButtonData& Button;
    Integer Left;
    Integer Image;
    bool Enabled;
  } buttons[] = {{MDIMinimizeBtn, right - 3 * w - 3, MDIMinimizeBtn.ImageIndex, minEnabled},
                 {MDIRestoreBtn, right - 2 * w - 2, MDIRestoreImage(this), restoreEnabled},
                 {MDICloseBtn, right - w - 1, MDICloseBtn.ImageIndex, true}};
  TParentBgInfo bg;
  MakeParentBgInfo(image, 0, 0, bg);
  for (const auto& b : buttons) {
    b.Button.Rect = win::RECT{b.Left, y, b.Left + w, y + h};
    if (!manager->IsValidMaskIndex(b.Image)) continue;
    const bool faded = !CaptionActive || !b.Enabled;
    DrawMaskGlyph(image, win::POINT{b.Left, y}, std::max<Integer>(b.Button.State, 0), faded ? 2 : 1,
                  manager->ma[size_t(b.Image)], bg);
  }
}

void TsSkinProvider::SaveTitleArea(bool Whole) {
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!image || !ScratchBitmap) return;
  const Integer w = FrameWidth() + TitleButtonsWidth() + 10;
  const Integer h = SysFrameWidth() + CaptionHeight() + SysFrameWidth() + MenuItemHeight();
  ScratchBitmap->SetPixelFormat(image->PixelFormat());
  ScratchBitmap->SetSize(w, h);
  const Integer rows = Whole ? h : SysFrameWidth() + CaptionHeight();
  win::BitBlt(ScratchBitmap->Canvas()->Handle(), 0, 0, w, rows, image->Canvas()->Handle(), image->Width() - 1 - w, 0,
              win::SRCCOPY);
}

void TsSkinProvider::RestoreTitleArea() {
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!image || !ScratchBitmap || ScratchBitmap->Width() == 0) return;
  const Integer w = ScratchBitmap->Width();
  win::BitBlt(image->Canvas()->Handle(), image->Width() - 1 - w, 0, w, ScratchBitmap->Height(),
              ScratchBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

namespace {

// A user button's glyph centred on the button, one pixel right and down
// while pressed: a 32-bit glyph by its own alpha, another keyed by its
// bottom-left pixel.
void DrawUserGlyph(gui::TBitmap* Image, TsTitleButton* Button, Integer Left, Integer Top, Integer Width, Integer Height,
                   bool Pressed) {
  gui::TBitmap* glyph = Button->Glyph();
  if (glyph->Empty()) return;
  const Integer x = Left + (Width - glyph->Width()) / 2 + (Pressed ? 1 : 0);
  const Integer y = Top + (Height - glyph->Height()) / 2 + (Pressed ? 1 : 0);
  if (glyph->PixelFormat() == gui::pf32bit) {
    BlendRectBySourceAlpha(win::RECT{x, y, x + glyph->Width(), y + glyph->Height()},
                           win::RECT{0, 0, glyph->Width(), glyph->Height()}, Image, glyph, EmptyBgInfo, false);
  } else {
    rtl::TOwnedPtr<gui::TBitmap> copy(CreateBitmap32(glyph->Width(), glyph->Height()));
    win::BitBlt(copy->Canvas()->Handle(), 0, 0, glyph->Width(), glyph->Height(), glyph->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
    const Integer key = Integer(gui::ColorToRGB(glyph->Canvas()->Pixels(0, glyph->Height() - 1)));
    CopyGlyphKeyed(Image, copy.get(), x, y, key);
  }
}

}  // namespace

void TsSkinProvider::PlaceTitleButton(TacTitleButtonData& Button, Integer Image, TsTitleButton* User, bool Enabled) {
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!manager || !image) return;
  const Integer h = TitleButtonHeight();
  Button.Rect.left = Button.Rect.right - (User ? UserButtonWidth(User) : SystemButtonWidth(Button));
  const bool zoomed = win::IsZoomed(HostForm->Handle());
  win::RECT s{};
  GetShadowSize(s);
  Integer top;
  if (!Button.BigSet || !manager->SkinData || manager->SkinData->BIVAlign != 1) {
    top = (SysFrameWidth() + CaptionHeight() - h) / 2 + s.top;
    if (ExtBorder && manager->SkinData) {
      const TsSkinData& d = *manager->SkinData;
      top += d.CenterOffset;
      if (zoomed) {
        top -= 2;
        if (d.TitleHeight != d.MaxTitleHeight) top += (d.TitleHeight - d.MaxTitleHeight - d.CenterOffset) / 2 - 2;
      }
      if (HostForm->WindowState() == gui::wsMaximized) top += SystemFrameWidth() / 2;
    }
    if (HasStandardBorder() && h < 16) top += 2;
  } else if (ExtBorder) {
    top = zoomed ? SystemFrameWidth() + MaximizedTitleShift() +
                       (SystemTitleHeight ? s.top + BorderFormTopOffset() + 4 : ExtBorder->TopHeightDelta()) -
                       (DwmCompositionEnabled() ? 0 : 1)
                 : s.top + manager->SkinData->BITop;
  } else {
    top = zoomed ? 3 : 0;
  }
  Button.Rect.top = top;
  Button.Rect.bottom = top + h;
  if (!manager->IsValidMaskIndex(Image)) return;
  // An animated button shows its normal look here: the animation shows
  // the hot one on its own window.
  const bool animated = Button.Animation != nullptr;
  const bool faded = (Button.State == 0 || animated) && (!CaptionActive || !Enabled);
  TParentBgInfo bg;
  MakeParentBgInfo(image, 0, 0, bg);
  DrawMaskGlyph(image, win::POINT{Button.Rect.left, Button.Rect.top}, animated ? 0 : Button.State, faded ? 2 : 1,
                manager->ma[size_t(Image)], bg);
}

Integer TsSkinProvider::RestoreImageIndex() {
  TsSkinManager* manager = FSkinData->SkinManager();
  if (!manager) return -1;
  const Integer index = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "BICONNORM");
  if (manager->IsValidMaskIndex(index)) return index;
  return manager->GetMaskIndex(FSkinData->SectionIndex, FSkinData->SkinSection(), "BICONNORM");
}

void TsSkinProvider::PaintTitleButtons() {
  if (!HasNonClientArea()) return;
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!manager || !image) return;
  const Integer space = ButtonSpacing();
  win::RECT shadow{};
  GetShadowSize(shadow);
  Integer x = image->Width() - (manager->SkinData ? manager->SkinData->BIRight : 0) - shadow.right - FrameWidth();
  RestoreTitleArea();
  const win::HWND wnd = HostForm->Handle();
  const auto Place = [&](TacTitleButtonData& Button, Integer Image, bool Enabled) {
    if (!manager->IsValidMaskIndex(Image)) return;
    Button.Rect.right = x;
    PlaceTitleButton(Button, Image, nullptr, Enabled);
    x = Button.Rect.left - space;
  };
  if (ShowsSystemButton(win::HTCLOSE)) Place(CloseBtn, CloseBtn.ImageIndex, true);
  if (ShowsSystemButton(win::HTMAXBUTTON)) {
    if (win::IsZoomed(wnd))
      Place(MaximizeBtn, RestoreImageIndex(), EnabledRestore());
    else
      Place(MaximizeBtn, MaximizeBtn.ImageIndex, EnabledMax());
  }
  if (ShowsSystemButton(win::HTMINBUTTON)) {
    if (win::IsIconic(wnd) && HostForm->WindowState() == gui::wsMinimized)
      Place(MinimizeBtn, RestoreImageIndex(), EnabledRestore());
    else
      Place(MinimizeBtn, MinimizeBtn.ImageIndex, EnabledMin());
  }
  if (ShowsSystemButton(win::HTHELP)) Place(HelpBtn, HelpBtn.ImageIndex, true);
  PaintMDIChildButtons();
  if (FTitleButtons->Count() == 0) return;
  x -= 8;
  const Integer h = TitleButtonHeight();
  for (Integer i = 0; i < FTitleButtons->Count(); ++i) {
    TsTitleButton* button = FTitleButtons->Items(i);
    if (!button->Visible()) continue;
    const Integer face = button->UseSkinData() && manager->IsValidMaskIndex(UserButtonMaskIndex) ? UserButtonMaskIndex : -1;
    button->Data.Rect.right = x;
    PlaceTitleButton(button->Data, face, button, button->Enabled());
    x = button->Data.Rect.left - space;
    button->Data.HitCode = UserButtonHitCode + i;
    DrawUserGlyph(image, button, button->Data.Rect.left, button->Data.Rect.top, UserButtonWidth(button), h, false);
  }
}

TacTitleButtonData* TsSkinProvider::ButtonByHitCode(Integer Code) {
  switch (Code) {
    case win::HTMINBUTTON: return &MinimizeBtn;
    case win::HTMAXBUTTON: return &MaximizeBtn;
    case win::HTCLOSE: return &CloseBtn;
    case win::HTHELP: return &HelpBtn;
    case HTMDICLOSE: return &MDICloseBtn;
    case HTMDIRESTORE: return &MDIRestoreBtn;
    case HTMDIMINIMIZE: return &MDIMinimizeBtn;
    default: break;
  }
  TsTitleButton* user = UserButtonByHitCode(Code);
  return user && user->Visible() ? &user->Data : nullptr;
}

bool TsSkinProvider::ShowsSystemButton(Integer Code) {
  // The title buttons stand beside the close button only.
  switch (Code) {
    case win::HTCLOSE: return VisibleClose();
    case win::HTMAXBUTTON: return VisibleClose() && VisibleMax();
    case win::HTMINBUTTON: return VisibleClose() && VisibleMin();
    case win::HTHELP: return VisibleClose() && HostForm->BorderIcons().Contains(gui::biHelp);
    default: return true;
  }
}

TsTitleButton* TsSkinProvider::UserButtonByHitCode(Integer Code) {
  if (!IsUserCode(Code) || Code - UserButtonHitCode >= FTitleButtons->Count()) return nullptr;
  return FTitleButtons->Items(Code - UserButtonHitCode);
}

bool TsSkinProvider::DrawTitleButton(Integer Code, Integer State, gui::TBitmap* Target, Integer X, Integer Y) {
  TacTitleButtonData* button = ButtonByHitCode(Code);
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!button || !Target || !manager || !image || image->Width() == 0 || !HostForm->HandleAllocated()) return false;
  const win::HWND wnd = HostForm->Handle();
  const win::RECT& r = button->Rect;
  const Integer w = r.right - r.left, h = r.bottom - r.top;
  const win::HDC dc = Target->Canvas()->Handle();
  if (Target != image) win::BitBlt(dc, X, Y, w, h, image->Canvas()->Handle(), r.left, r.top, win::SRCCOPY);
  win::RECT icon{};
  TitleIconRect(icon);
  // The clean caption under the button, from the copy taken before the
  // buttons were painted.
  if (r.left > icon.right && ScratchBitmap && ScratchBitmap->Width() > 0) {
    const Integer x0 = image->Width() - 1 - ScratchBitmap->Width();
    win::BitBlt(dc, X, Y, w, h, ScratchBitmap->Canvas()->Handle(), r.left - x0, r.top, win::SRCCOPY);
  }
  TsTitleButton* user = UserButtonByHitCode(Code);
  Integer index = button->ImageIndex;
  bool enabled = true;
  if (user) {
    index = user->UseSkinData() ? UserButtonMaskIndex : -1;
    enabled = user->Enabled();
  } else if (Code == win::HTMAXBUTTON) {
    if (win::IsZoomed(wnd)) {
      index = RestoreImageIndex();
      enabled = EnabledRestore();
    } else {
      enabled = EnabledMax();
    }
  } else if (Code == HTMDIRESTORE) {
    index = MDIRestoreImage(this);
    enabled = CurrentMDIChildProvider && CurrentMDIChildProvider->EnabledRestore();
  } else if (Code == HTMDIMINIMIZE) {
    if (!CurrentMDIChildProvider || !CurrentMDIChildProvider->EnabledMin()) return false;
  } else if (Code == win::HTMINBUTTON) {
    if (win::IsIconic(wnd)) {
      index = RestoreImageIndex();
      enabled = EnabledRestore();
    } else {
      enabled = EnabledMin();
    }
  }
  if (manager->IsValidMaskIndex(index)) {
    const bool faded = user ? State == 0 && (!CaptionActive || !enabled)
                            : (!enabled || State == 0) && (!enabled || !CaptionActive);
    TParentBgInfo bg;
    MakeParentBgInfo(Target, 0, 0, bg);
    DrawMaskGlyph(Target, win::POINT{X, Y}, State, faded ? 2 : 1, manager->ma[size_t(index)], bg);
  }
  if (user) DrawUserGlyph(Target, user, X, Y, w, h, State == 2);
  return true;
}

Integer TsSkinProvider::TitleButtonImage(Integer Code) {
  TacTitleButtonData* button = ButtonByHitCode(Code);
  if (!button) return -1;
  if (TsTitleButton* user = UserButtonByHitCode(Code)) return user->UseSkinData() ? UserButtonMaskIndex : -1;
  const win::HWND wnd = HostForm->Handle();
  if ((Code == win::HTMAXBUTTON && win::IsZoomed(wnd)) || (Code == win::HTMINBUTTON && win::IsIconic(wnd)))
    return RestoreImageIndex();
  return button->ImageIndex;
}

void TsSkinProvider::RepaintTitleButton(Integer Code) {
  TacTitleButtonData* button = ButtonByHitCode(Code);
  TsSkinManager* manager = FSkinData->SkinManager();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  if (!button || button->State == -1 || !manager || !image || image->Width() == 0 || !HostForm->HandleAllocated())
    return;
  if (Code == HTMDICLOSE && !ShowsMDIChildButtons()) return;
  // A system button whose border icon went has no place on the frame.
  if (!ShowsSystemButton(Code)) return;
  // Hot, pressed and cooling buttons fade on a window of their own, unless
  // the form is in the middle of something (moving, minimizing), the button
  // is one of an MDI child's, or glowing (layered windows) is not allowed.
  // A button that has no animation to cool down is painted directly. With
  // a border window the fade lies over the border window's caption.
  const bool mdiButton = Code == HTMDICLOSE || Code == HTMDIRESTORE || Code == HTMDIMINIMIZE;
  // The fade window is a top-level one: an MDI child's or a parented
  // form's buttons are painted directly.
  if (!mdiButton && !HostForm->Parent() && !IsMDIChild(HostForm) &&
      manager->Effects()->AllowGlowing() && StateFlags == 0 &&
      (button->State != 0 || button->Animation)) {
    const Integer state = button->State;
    AnimateTitleButton(*button, state, state == 2 ? 1 : 10, TacButtonOwner{this, nullptr, nullptr, nullptr},
                       state != 0);
    UpdateButtonGlow(Code, *button, TitleButtonImage(Code));
    return;
  }
  const win::RECT& r = button->Rect;
  if (!DrawTitleButton(Code, button->State, image, r.left, r.top)) return;
  UpdateButtonGlow(Code, *button, TitleButtonImage(Code));
  if (ExtBorder) {
    // The caption is the border window's: it shows the image again.
    ExtBorder->UpdateBorder(true, 255);
    return;
  }
  win::HDC dc = win::GetWindowDC(HostForm->Handle());
  win::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, image->Canvas()->Handle(), r.left, r.top,
              win::SRCCOPY);
  win::ReleaseDC(HostForm->Handle(), dc);
}

void TsSkinProvider::StopButtonAnimations() {
  rtl::FreeAndNil(MinimizeBtn.Animation);
  rtl::FreeAndNil(MaximizeBtn.Animation);
  rtl::FreeAndNil(CloseBtn.Animation);
  rtl::FreeAndNil(HelpBtn.Animation);
  if (FTitleButtons)
    for (Integer i = 0; i < FTitleButtons->Count(); ++i) rtl::FreeAndNil(FTitleButtons->Items(i)->Data.Animation);
}

void TsSkinProvider::LetGoOfTitleButtons() {
  // The press is this form's only when one of its buttons is held: another
  // form's stays.
  if (HotHitCode > 0) {
    LetGoOfButton(HotHitCode, false);
    TitleButtonPressed = false;
  }
  HotHitCode = 0;
  StopButtonAnimations();
  // A glow is a window of its own, owned by nobody: it would stay.
  for (TacTitleButtonData* button : {&MinimizeBtn, &MaximizeBtn, &CloseBtn, &HelpBtn}) HideGlowEffect(button->GlowID);
  if (FTitleButtons)
    for (Integer i = 0; i < FTitleButtons->Count(); ++i) HideGlowEffect(FTitleButtons->Items(i)->Data.GlowID);
}

Integer ShowTitleButtonGlow(TsSkinManager* Manager, Integer Code, const win::RECT& Rect, Integer Image,
                            win::HWND Owner, const win::POINT& Origin) {
  if (!Manager || !Manager->SkinData || !Manager->IsValidMaskIndex(Image) || !Manager->Effects() ||
      !Manager->Effects()->AllowGlowing())
    return -1;
  const TsSkinData& d = *Manager->SkinData;
  Integer size = 0, margin = 0;
  switch (Code) {
    case win::HTMINBUTTON: size = d.BIMinGlow, margin = d.BIMinGlowMargin; break;
    case win::HTMAXBUTTON: size = d.BIMaxGlow, margin = d.BIMaxGlowMargin; break;
    case win::HTCLOSE: size = d.BICloseGlow, margin = d.BICloseGlowMargin; break;
    default: return -1;
  }
  if (size <= 0) return -1;
  win::RECT r = Rect;
  win::OffsetRect(&r, Origin.x, Origin.y);
  const win::RECT visible{0, 0, r.right - r.left, r.bottom - r.top};
  return ShowGlowEffect(r, visible, "GLOBALINFO", Manager, Owner, 255, margin,
                        Manager->ma[size_t(Image)].PropertyName + "GLOW");
}

void TsSkinProvider::UpdateButtonGlow(Integer Code, TacTitleButtonData& Button, Integer Image) {
  // A glow never changes: a button painted again gets a new one.
  HideGlowEffect(Button.GlowID);
  Button.GlowID = -1;
  if (Button.State != 1 || HostForm->Parent() || IsMDIChild(HostForm)) return;
  // The button on the screen: the image lies under the border window, or
  // where the form's frame begins.
  win::POINT origin{};
  FormScreenOrigin(origin);
  win::HWND owner = HostForm->Handle();
  if (ExtBorder && ExtBorder->AForm) {
    win::RECT r{};
    owner = ExtBorder->AForm->Handle();
    win::GetWindowRect(owner, &r);
    origin = win::POINT{r.left, r.top};
  }
  Button.GlowID = ShowTitleButtonGlow(FSkinData->SkinManager(), Code, Button.Rect, Image, owner, origin);
}

void TsSkinProvider::LetGoOfButton(Integer Code, bool Repaint) {
  // A user button made invisible while hot or pressed is let go of too.
  TsTitleButton* user = UserButtonByHitCode(Code);
  TacTitleButtonData* button = user ? &user->Data : ButtonByHitCode(Code);
  if (!button) return;
  if (button->State != -1) button->State = 0;
  if (user) HideTitleButtonHint(user);
  // A system button whose border icon went keeps the place it had, where
  // the next button may sit now.
  if (!ButtonByHitCode(Code) || !ShowsSystemButton(Code)) {
    // Not shown: nothing is painted, and its fade and glow go.
    rtl::FreeAndNil(button->Animation);
    HideGlowEffect(button->GlowID);
    return;
  }
  if (Repaint) RepaintTitleButton(Code);
}

void TsSkinProvider::SetHotButton(Integer Code, bool Repaint) {
  if (!FDrawNonClientArea) return;
  if (Code == HotHitCode || (HotHitCode == -1 && Code == 0)) return;
  if (HotHitCode > 0) LetGoOfButton(HotHitCode, Repaint);
  HotHitCode = Code;
  if (TacTitleButtonData* now = ButtonByHitCode(Code)) {
    if (now->State != -1) now->State = 1;
    if (TsTitleButton* user = UserButtonByHitCode(Code)) ShowTitleButtonHint(user);
    // Told when the mouse leaves the frame, so that a button left for
    // another window or the client area does not stay hot.
    if (HostForm->HandleAllocated()) {
      win::TRACKMOUSEEVENT track{};
      track.dwFlags = win::TME_LEAVE | win::TME_NONCLIENT;
      // With a border window the buttons are its.
      track.hwndTrack = ExtBorder && ExtBorder->AForm ? ExtBorder->AForm->Handle() : HostForm->Handle();
      win::TrackMouseEvent(&track);
    }
  }
  TitleButtonPressed = false;
  if (Repaint) RepaintTitleButton(Code);
}

void TsSkinProvider::SetPressedButton(Integer Code) {
  if (Code != HotHitCode && HotHitCode > 0) LetGoOfButton(HotHitCode, true);
  if (Code == win::HTMAXBUTTON && !(EnabledMax() || (win::IsZoomed(HostForm->Handle()) && EnabledRestore()))) {
    HotHitCode = 0;
    return;
  }
  HotHitCode = Code;
  if (TacTitleButtonData* now = ButtonByHitCode(Code)) {
    if (now->State != -1 && (Code != HTMDIRESTORE || EnabledMax())) now->State = 2;
    if (TsTitleButton* user = UserButtonByHitCode(Code)) HideTitleButtonHint(user);
  }
  TitleButtonPressed = true;
  RepaintTitleButton(Code);
}

// ---------------------------------------------------------------- hit test

Integer TsSkinProvider::TitleButtonAt(const win::POINT& P) {
  // The border window tests its own buttons.
  if (ExtBorder) return 0;
  Integer n = 0;
  if (VisibleClose()) {
    n = 1;
    if (win::PtInRect(&CloseBtn.Rect, P)) return 1;
    if (VisibleMax()) {
      n = 2;
      if (win::PtInRect(&MaximizeBtn.Rect, P)) return 2;
    }
    if (VisibleMin()) {
      ++n;
      if (win::PtInRect(&MinimizeBtn.Rect, P)) return n;
    }
    if (HostForm->BorderIcons().Contains(gui::biHelp)) {
      ++n;
      if (win::PtInRect(&HelpBtn.Rect, P)) return n;
    }
  }
  for (Integer i = 0; i < FTitleButtons->Count(); ++i) {
    ++n;
    TsTitleButton* button = FTitleButtons->Items(i);
    if (button->Visible() && win::PtInRect(&button->Data.Rect, P)) return n;
  }
  return 0;
}

Integer TsSkinProvider::TitleButtonCode(Integer At, bool Iconic) {
  if (At <= 0) return 0;
  Integer k = At;
  // Counted as the buttons are placed: a button not shown takes no place.
  if (VisibleClose()) {
    const bool max = VisibleMax(), min = VisibleMin() || Iconic;
    const bool help = HostForm->BorderIcons().Contains(gui::biHelp);
    if (--k == 0) return win::HTCLOSE;
    if (max && --k == 0) return EnabledMax() || (EnabledRestore() && !Iconic) ? win::HTMAXBUTTON : win::HTCAPTION;
    if (min && --k == 0) return Iconic || EnabledMin() ? win::HTMINBUTTON : win::HTCAPTION;
    if (help && --k == 0) return win::HTHELP;
  }
  const Integer i = k - 1;
  if (i < FTitleButtons->Count() && FTitleButtons->Items(i)->Enabled()) return UserButtonHitCode + i;
  return 0;
}

Integer TsSkinProvider::HitTest(TMessage& Message) {
  const win::HWND wnd = HostForm->Handle();
  const win::POINT screen = MessagePoint(Message);
  win::POINT p{};
  ScreenToFormPoint(screen.x, screen.y, p);
  const bool iconic = win::IsIconic(wnd);
  if (ExtBorder) {
    // The window shows only its menu line and client area; the border
    // window answers for the rest. The grip lies in the client area.
    win::POINT c{0, 0};
    win::ClientToScreen(wnd, &c);
    if (screen.y < c.y) {
      SetHotButton(win::HTMENU, true);
      return win::HTMENU;
    }
    if (InGrip(p)) {
      SetHotButton(win::HTBOTTOMRIGHT, true);
      return win::HTBOTTOMRIGHT;
    }
    SetHotButton(0, true);
    return win::HTCLIENT;
  }
  // 1. Title buttons.
  if (const Integer code = TitleButtonCode(TitleButtonAt(p), iconic); code != 0) {
    SetHotButton(code, true);
    return code;
  }
  // 2. The sizing edges.
  const Integer width = GetWindowWidth(wnd), height = GetWindowHeight(wnd);
  const Integer b = FrameWidth();
  if (!win::IsZoomed(wnd) && HasSizingFrame(wnd)) {
    Integer code = 0;
    if (p.y < SysFrameWidth()) code = win::HTTOP;
    if (p.y > height - b) code = win::HTBOTTOM;
    if (p.x < b)
      code = code == win::HTTOP ? win::HTTOPLEFT : code == win::HTBOTTOM ? win::HTBOTTOMLEFT : win::HTLEFT;
    if (p.x > width - b)
      code = code == win::HTTOP ? win::HTTOPRIGHT : code == win::HTBOTTOM ? win::HTBOTTOMRIGHT : win::HTRIGHT;
    if (code != 0) {
      SetHotButton(-1, true);
      return code;
    }
  }
  // 3. The caption.
  const Integer c = FormCaptionHeight(HostForm), d = SysFrameWidth();
  if (p.y >= 0 && p.y <= c + d) {
    const Integer m1 = d + c, m2 = d + CaptionHeight(false) + MenuItemHeight();
    if (p.y >= std::min(m1, m2) && p.y <= std::max(m1, m2)) return win::HTMENU;
    win::RECT icon{};
    TitleIconRect(icon);
    return win::PtInRect(&icon, p) ? win::HTSYSMENU : win::HTCAPTION;
  }
  // 4. The menu line.
  if (p.y <= c + d + MenuLineCount() * MenuItemHeight()) {
    Integer code = win::HTMENU;
    if (ShowsMDIChildButtons()) {
      if (win::PtInRect(&MDICloseBtn.Rect, p)) code = HTMDICLOSE;
      else if (win::PtInRect(&MDIRestoreBtn.Rect, p)) code = HTMDIRESTORE;
      else if (win::PtInRect(&MDIMinimizeBtn.Rect, p)) code = HTMDIMINIMIZE;
    }
    SetHotButton(code, true);
    return code;
  }
  // 5. The client area and its grip.
  if (InGrip(p)) {
    SetHotButton(win::HTBOTTOMRIGHT, true);
    return win::HTBOTTOMRIGHT;
  }
  SetHotButton(0, true);
  return win::HTCLIENT;
}

// P in form-image coordinates (which, with a border window, are the border
// window's).
bool TsSkinProvider::InGrip(const win::POINT& P) {
  const win::HWND wnd = HostForm->Handle();
  const win::POINT p = P;
  bool gripZone = GripVisible();
  if (!gripZone && ScrollAdapter && ScrollAdapter->HBar && ScrollAdapter->VBar && ScrollAdapter->HBar->Shown &&
      ScrollAdapter->VBar->Shown) {
    // The square between the two bars, relative to the window.
    win::RECT h = ScrollAdapter->GetHorzBarRect(), v = ScrollAdapter->GetVertBarRect(), w{};
    win::GetWindowRect(wnd, &w);
    const win::RECT corner{h.right - w.left, h.top - w.top, v.right - w.left, h.bottom - w.top};
    gripZone = win::PtInRect(&corner, p) != 0;
  }
  TsSkinManager* manager = FSkinData->SkinManager();
  if (gripZone && manager) {
    const Integer grip = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "GRIPIMAGE");
    if (manager->IsValidMaskIndex(grip)) {
      win::POINT g{};
      GripPosition(grip, g);
      return p.y > g.y && p.x > g.x;
    }
  }
  return false;
}

// ---------------------------------------------------------------- the system menu

void TsSkinProvider::EnableNativeSysMenuItems(win::HMENU Menu) {
  const win::HWND wnd = HostForm->Handle();
  const auto Enable = [Menu](win::UINT Command, bool On) {
    win::EnableMenuItem(Menu, Command, win::MF_BYCOMMAND | (On ? win::MF_ENABLED : win::MF_GRAYED | win::MF_DISABLED));
  };
  Enable(win::SC_RESTORE, SkinnedSysMenu->VisibleRestore() && EnabledRestore());
  Enable(win::SC_MOVE, SkinnedSysMenu->EnabledMove() && !win::IsIconic(wnd));
  Enable(win::SC_SIZE, SkinnedSysMenu->VisibleSize() && SkinnedSysMenu->EnabledSize() &&
                           HostForm->WindowState() == gui::wsNormal);
  Enable(win::SC_MINIMIZE, VisibleMin() && EnabledMin());
  Enable(win::SC_MAXIMIZE, VisibleMax() && EnabledMax());
  Enable(win::SC_CLOSE, VisibleClose());
}

void TsSkinProvider::ShowSystemMenu(Integer X, Integer Y) {
  if (!SkinnedSysMenu || !HostForm->HandleAllocated()) return;
  const win::HWND wnd = HostForm->Handle();
  TsSkinManager* manager = Manager();
  if (manager && manager->SkinnedPopups()) {
    // Made again from the window's menu at every showing: a command the
    // program added since the last one (or a caption it changed) is seen.
    SkinnedSysMenu->UpdateItems(true);
    if (FMakeSkinMenu && SkinnedSysMenu->Items()->Count() > 0) {
      gui::TMenuItem* first = SkinnedSysMenu->Items()->Items(0);
      if (first->Name() == "SkinSelectItem") {
        // The list of an earlier showing goes, with its separator.
        gui::TMenuItem* line = SkinnedSysMenu->Items()->Count() > 1 ? SkinnedSysMenu->Items()->Items(1) : nullptr;
        first->Free();
        if (line && line->IsLine()) line->Free();
      }
      SkinnedSysMenu->MakeSkinItems();
    }
    // The skinned menus draw it; the items send their commands to the form
    // themselves.
    const rtl::TObjectWatch alive(this);  // the menu's change may free the form
    if (TsSkinableMenus* menus = SkinableMenusOf(manager)) menus->AttachToMenu(SkinnedSysMenu, true);
    if (alive.Alive() && SkinnedSysMenu) SkinnedSysMenu->Popup(X, Y);
    return;
  }
  win::HMENU menu = win::GetSystemMenu(wnd, win::FALSE);
  if (!menu) return;
  EnableNativeSysMenuItems(menu);
  const win::BOOL command = win::TrackPopupMenu(menu, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON, X, Y, 0, wnd, nullptr);
  if (command) win::PostMessageA(wnd, win::WM_SYSCOMMAND, win::WPARAM(command), 0);
}

// ---------------------------------------------------------------- messages

bool TsSkinProvider::SendSysCommand(win::WPARAM Command) {
  if (!HostForm->HandleAllocated()) return true;
  const rtl::TObjectWatch alive(this);
  win::SendMessageA(HostForm->Handle(), win::WM_SYSCOMMAND, Command, 0);
  return alive.Alive();
}

bool TsSkinProvider::HandleMouseMessage(TMessage& Message) {
  // The border window hands its frame's mouse messages on with hit code
  // -1: the hit is its own.
  if (ExtBorder && Message.WParam == win::WPARAM(-1) &&
      (Message.Msg == win::WM_NCLBUTTONDOWN || Message.Msg == win::WM_NCLBUTTONUP || Message.Msg == win::WM_NCRBUTTONUP)) {
    const rtl::TObjectWatch alive(this);
    const Integer code = ExtBorder->BorderHitTest(Message);
    if (!alive.Alive()) return true;  // the hit-test handler freed the form
    Message.WParam = win::WPARAM(code);
    if (Message.Msg == win::WM_NCRBUTTONUP) {
      BorderRelease = &Message;
      rtl::TFinally done([] { BorderRelease = nullptr; });
      WMNCRButtonUp(Message);
      return true;
    }
  }
  switch (Message.Msg) {
    case win::WM_NCHITTEST:
      WMNCHitTest(Message);
      return true;
    case win::WM_NCLBUTTONDOWN:
      WMNCLButtonDown(Message);
      return true;
    case win::WM_NCLBUTTONUP:
    case win::WM_LBUTTONUP:
      WMNCLButtonUp(Message);
      return true;
    case win::WM_NCLBUTTONDBLCLK:
      WMNCLButtonDblClk(Message);
      return true;
    case win::WM_CAPTURECHANGED:
      // Another window took the mouse from the rubber band (a popup menu's
      // loop does): its release never comes here, so the band goes now and
      // the form stays as it was.
      if (HostForm->HandleAllocated() && win::HWND(Message.LParam) != HostForm->Handle()) CancelResizeFrame();
      PassOn(Message);
      return true;
    case win::WM_NCRBUTTONDOWN:
      if (Message.WParam == win::HTCAPTION || Message.WParam == win::HTSYSMENU) return true;
      PassOn(Message);
      return true;
    case win::WM_NCRBUTTONUP:
      WMNCRButtonUp(Message);
      return true;
    case 0x0313: {  // the window menu asked for from the taskbar
      win::POINT p{};
      win::GetCursorPos(&p);
      ShowSystemMenu(p.x, p.y);
      return true;
    }
    case win::WM_MOUSELEAVE:
    case win::WM_NCMOUSELEAVE:
    case win::CM_MOUSELEAVE: {
      SetHotButton(0, true);
      TsSkinManager* manager = Manager();
      if (manager && manager->ActiveControl) manager->SetActiveControl(nullptr);
      PassOn(Message);
      return true;
    }
    case win::WM_MOUSEMOVE:
      WMMouseMove(Message);
      return true;
    case win::WM_SYSCOMMAND:
      WMSysCommand(Message);
      return true;
    case win::WM_WINDOWPOSCHANGING:
      WMWindowPosChanging(Message);
      return true;
    default:
      return false;
  }
}

void TsSkinProvider::WMNCHitTest(TMessage& Message) {
  if (CaptionHeight(true) == 0 || !FDrawNonClientArea) {
    PassOn(Message);
    return;
  }
  const Integer code = HitTest(Message);
  Message.Result = code;
  if (code == win::HTNOWHERE || code == win::HTCLIENT || code == win::HTCAPTION || code == win::HTMENU) {
    if (PassOn(Message)) SetHotButton(0, true);
    return;
  }
  if (FResizeMode == rmBorder && ResizeHitKind == 0 && HostForm->Enabled() && IsEdgeCode(code)) ResizeHitKind = code;
}

void TsSkinProvider::WMNCLButtonDown(TMessage& Message) {
  const Integer code = Integer(Message.WParam);
  const win::HWND wnd = HostForm->Handle();
  if (!FDrawNonClientArea && code != win::HTSYSMENU) {
    PassOn(Message);
    return;
  }
  switch (code) {
    case win::HTSYSMENU: {
      SetHotButton(0, true);
      // Without skinned popups a double click may still come and close the
      // form (which marks the skin data updating): the menu waits for it.
      TsSkinManager* manager = Manager();
      if (!manager || !manager->SkinnedPopups()) {
        // A close under way may free the form meanwhile.
        const rtl::TObjectWatch alive(this);
        (void)ServeMessagesFor(200);
        if (!alive.Alive() || FormDestroying() || !HostForm->HandleAllocated() || FSkinData->Updating) return;
      }
      win::POINT o{};
      FormScreenOrigin(o);
      win::RECT icon{};
      TitleIconRect(icon);
      if (IsMDIChild(HostForm)) {
        if (MDIParentProvider) ShowSystemMenu(o.x, o.y + FormCaptionHeight(HostForm) + 4);
      } else {
        ShowSystemMenu(o.x + FrameWidth(),
                       o.y + SysFrameWidth() + HostForm->BorderWidth() + (icon.bottom - icon.top) + SysFrameWidth());
      }
      return;
    }
    case win::HTMENU:
      PassOn(Message);
      return;
    case win::HTMINBUTTON:
    case win::HTMAXBUTTON:
    case win::HTCLOSE:
    case win::HTHELP:
    case HTMDICLOSE:
    case HTMDIRESTORE:
    case HTMDIMINIMIZE:
      if (CurrentMDIChildProvider && CurrentMDIChildProvider->SkinnedSysMenu) {
        if (code == HTMDIMINIMIZE && !CurrentMDIChildProvider->EnabledMin()) return;
        if (code == HTMDIRESTORE && !CurrentMDIChildProvider->EnabledRestore()) return;
      }
      SetPressedButton(code);
      return;
    default:
      break;
  }
  if (IsUserCode(code) && code < UserButtonHitCode + FTitleButtons->Count()) {
    SetPressedButton(code);
    const win::POINT p = MessagePoint(Message);
    FTitleButtons->Items(code - UserButtonHitCode)->MouseDown(gui::mbLeft, gui::TShiftState{}, p.x, p.y);
    return;
  }
  if (win::IsIconic(wnd)) {
    SendSysCommand(win::SC_MOVE | win::HTCAPTION);
    return;
  }
  SetHotButton(0, true);
  if (win::IsZoomed(wnd)) {
    // A maximized form is not dragged by its caption.
    const win::POINT s = MessagePoint(Message);
    win::POINT p{};
    ScreenToFormPoint(s.x, s.y, p);
    if (p.y <= SysFrameWidth() + CaptionHeight()) {
      if (win::GetActiveWindow() != wnd) win::SetFocus(wnd);
      return;
    }
  }
  win::BOOL fullDrag = win::FALSE;
  win::SystemParametersInfoA(win::SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
  if (fullDrag && FResizeMode == rmBorder && HostForm->Enabled() && code != win::HTMENU) {
    // The band is tracked through the form's capture (WMMouseMove, the
    // release in WMNCLButtonUp): the platform's move loop must not run
    // under the press as well, or a drag would move the form twice.
    BandPress = this;
    rtl::TFinally pressed([] { BandPress = nullptr; });
    TMessage caption = Message;
    caption.WParam = win::HTCAPTION;
    if (!PassOn(caption)) return;
    ResizeMoving = !IsEdgeCode(code);
    if (!SendSysCommand(ResizeMoving ? win::SC_MOVE : win::SC_SIZE)) return;
    const win::POINT p = MessagePoint(Message);
    if (!ResizeMoving) {
      // The edge pressed is the one sized, and the drag counts from the
      // press: no hit test or move reaches the form under its capture
      // before the first move.
      ResizeHitKind = code;
      ResizeLastPos = p;
      ResizeFirstMove = false;
    }
    BeginResizeFrame(p.x, p.y);
    return;
  }
  TsSkinManager* manager = Manager();
  if (fullDrag && code == win::HTCAPTION && !IsMDIChild(HostForm) && manager &&
      manager->AnimEffects()->BlendOnMoving()->Active() && manager->AnimEffects()->BlendOnMoving()->BlendValue() != 255 &&
      !win::IsIconic(wnd) && FAllowBlendOnMoving) {
    if (!CaptionActive) {
      CaptionActive = true;
      FSkinData->BgChanged = true;
      RepaintFrame();
    }
    // The focus runs the form's handlers, which may free it.
    const rtl::TObjectWatch alive(this);
    win::SetFocus(wnd);
    if (alive.Alive()) StartMoveBlending();
    return;
  }
  PassOn(Message);
}

void TsSkinProvider::WMNCLButtonUp(TMessage& Message) {
  const Integer code = Integer(Message.WParam);
  const win::HWND wnd = HostForm->Handle();
  if (!FDrawNonClientArea) {
    PassOn(Message);
    return;
  }
  switch (code) {
    case win::HTMINBUTTON: {
      if (!TitleButtonPressed) {
        SetHotButton(0, true);
        PassOn(Message);
        return;
      }
      const win::POINT s = MessagePoint(Message);
      win::POINT p{};
      if (Message.Msg == win::WM_LBUTTONUP) {
        p = s;
        win::ClientToScreen(wnd, &p);
        ScreenToFormPoint(p.x, p.y, p);
      } else {
        ScreenToFormPoint(s.x, s.y, p);
      }
      if (!win::PtInRect(&MinimizeBtn.Rect, p)) {
        PassOn(Message);
        return;
      }
      SetHotButton(0, true);
      bool alive = true;
      if (IsMainForm(HostForm)) {
        NoAnimation = true;
        alive = SendSysCommand(win::SC_MINIMIZE);
        if (alive) NoAnimation = false;
      } else {
        alive = SendSysCommand(win::IsIconic(wnd) ? win::SC_RESTORE : win::SC_MINIMIZE);
      }
      if (alive) FSkinData->BgChanged = true;
      return;
    }
    case win::HTMAXBUTTON: {
      const bool zoomed = win::IsZoomed(wnd);
      if (!EnabledMax() && (!zoomed || !EnabledRestore())) return;
      if (!TitleButtonPressed) {
        SetHotButton(0, true);
        PassOn(Message);
        return;
      }
      SetHotButton(0, true);
      if (IsMDIChild(HostForm)) CurrentMDIChildProvider = nullptr;
      if (zoomed) {
        if (!IsMDIChild(HostForm)) HostForm->SetWindowState(gui::wsNormal);
        if (!SendSysCommand(win::SC_RESTORE)) return;
        win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
      } else if (!SendSysCommand(win::SC_MAXIMIZE)) {
        return;
      }
      if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
      return;
    }
    case win::HTCLOSE:
      if (TitleButtonPressed) {
        CloseBtn.State = 0;
        if (!SendSysCommand(win::SC_CLOSE)) return;
        StopButtonAnimations();
        if (!FormDestroying() && HostForm->HandleAllocated() && win::IsWindowVisible(wnd)) SetHotButton(0, true);
      }
      return;
    case win::HTHELP:
      if (TitleButtonPressed) {
        if (!SendSysCommand(win::SC_CONTEXTHELP)) return;
        SetHotButton(0, true);
        if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
        win::SendMessageA(wnd, win::WM_NCPAINT, 1, 0);
      } else {
        SetHotButton(0, true);
      }
      return;
    case HTMDICLOSE:
    case HTMDIRESTORE:
    case HTMDIMINIMIZE: {
      gui::TForm* child = HostForm->ActiveMDIChild();
      if (TitleButtonPressed && child && child->HandleAllocated()) {
        const win::WPARAM command =
            code == HTMDICLOSE ? win::SC_CLOSE : code == HTMDIRESTORE ? win::SC_RESTORE : win::SC_MINIMIZE;
        // The parent's frame waits while its maximized child goes to an
        // icon, then is painted once; it is never left waiting.
        TsSkinProvider* parent = code == HTMDIMINIMIZE ? MDIParentProvider : nullptr;
        if (parent) parent->FSkinData->BeginUpdate();
        const rtl::TObjectWatch alive(this);
        win::SendMessageA(child->Handle(), win::WM_SYSCOMMAND, command, 0);
        if (!alive.Alive()) return;
        if (parent && MDIParentProvider == parent && (parent->FSkinData->SkinState & ssUpdating)) {
          parent->FSkinData->EndUpdate(false);
          parent->FSkinData->BgChanged = true;
          if (parent->HostForm->HandleAllocated())
            win::RedrawWindow(parent->HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
        }
      }
      SetHotButton(0, code == HTMDIMINIMIZE);
      return;
    }
    default:
      break;
  }
  if (IsUserCode(code) && code < UserButtonHitCode + FTitleButtons->Count()) {
    if (TitleButtonPressed) {
      const win::POINT p = MessagePoint(Message);
      const rtl::TObjectWatch alive(this);
      FTitleButtons->Items(code - UserButtonHitCode)->MouseUp(gui::mbLeft, gui::TShiftState{}, p.x, p.y);
      if (!alive.Alive()) return;
    }
    SetHotButton(0, true);
    return;
  }
  if (win::IsIconic(wnd) && MDIParentProvider) {
    // At the cursor: adding the form's screen origin to the cursor's screen
    // position would put the menu off to the right.
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    ShowSystemMenu(cursor.x, cursor.y);
    return;
  }
  if (FResizeMode == rmBorder && HostForm->Enabled() && !win::IsZoomed(wnd) && ResizeActive) {
    win::POINT p = MessagePoint(Message);
    win::ClientToScreen(wnd, &p);
    EndResizeFrame(p.x, p.y);
    win::ReleaseCapture();
    return;
  }
  PassOn(Message);
}

void TsSkinProvider::WMNCLButtonDblClk(TMessage& Message) {
  // A second press on a title button soon after the first (closing one MDI
  // child after another, minimize then restore) is a press like any other.
  if (FDrawNonClientArea && IsTitleButtonHitCode(Integer(Message.WParam))) {
    WMNCLButtonDown(Message);
    return;
  }
  const win::HWND wnd = HostForm->Handle();
  if (FResizeMode == rmBorder && ResizeActive) {
    const win::POINT p = MessagePoint(Message);
    const bool alive = EndResizeFrame(p.x, p.y);
    win::ReleaseCapture();
    ResizeActive = false;
    if (!alive) return;
  }
  if (Message.WParam == win::HTCAPTION) {
    const bool iconic = win::IsIconic(wnd);
    if ((VisibleClose() && (EnabledMax() || EnabledRestore())) || (!HasNonClientArea() && iconic)) {
      if (!SendSysCommand(win::IsZoomed(wnd) || iconic ? win::SC_RESTORE : win::SC_MAXIMIZE)) return;
      if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
    } else if (iconic) {
      if (!SendSysCommand(win::SC_RESTORE)) return;
      if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
    }
    Message.WParam = 0;
  } else if (Message.WParam == win::HTSYSMENU) {
    TsSkinManager* manager = Manager();
    if (manager && !manager->SkinnedPopups()) FSkinData->Updating = true;
    HostForm->Close();
  }
}

void TsSkinProvider::WMNCRButtonUp(TMessage& Message) {
  if (!HasNonClientArea()) {
    PassOn(Message);
    return;
  }
  const Integer code = &Message == BorderRelease ? Integer(Message.WParam) : HitTest(Message);
  if (code == win::HTCAPTION || code == win::HTSYSMENU) {
    SetHotButton(0, true);
    const win::POINT p = MessagePoint(Message);
    ShowSystemMenu(p.x, p.y);
  }
}

void TsSkinProvider::WMMouseMove(TMessage& Message) {
  if (!PassOn(Message)) return;
  if (DefaultManager && !DefaultManager->ComponentState().Contains(rtl::csDesigning) && DefaultManager->ActiveControl)
    DefaultManager->SetActiveControl(nullptr);
  if (FResizeMode != rmBorder || !HostForm->Enabled()) return;
  win::POINT p = MessagePoint(Message);
  win::ClientToScreen(HostForm->Handle(), &p);
  const Integer x = p.x, y = p.y;
  if (ResizeMoving) {
    ResizeFirstMove = false;
    if (ResizeActive) {
      DrawResizeFrame(ResizeRect.left, ResizeRect.top);
      win::OffsetRect(&ResizeRect, x - ResizeLastPos.x, y - ResizeLastPos.y);
      ResizeLastPos = win::POINT{int(x), int(y)};
      DrawResizeFrame(ResizeRect.left, ResizeRect.top);
    }
    return;
  }
  if (ResizeFirstMove) {
    ResizeLastPos = win::POINT{int(x), int(y)};
    ResizeFirstMove = false;
  }
  if (!ResizeActive) return;
  DrawResizeFrame(0, 0);
  const Integer dx = x - ResizeLastPos.x, dy = y - ResizeLastPos.y;
  const Integer left = HostForm->Left(), top = HostForm->Top(), w = HostForm->Width(), h = HostForm->Height();
  const auto Top = [&] { ResizeRect.top = std::min<Integer>(top + dy, ResizeRect.bottom - ResizeMinSize.y); };
  const auto Bottom = [&] { ResizeRect.bottom = std::max<Integer>(top + h + dy, top + ResizeMinSize.y); };
  const auto Left = [&] { ResizeRect.left = std::min<Integer>(left + dx, ResizeRect.right - ResizeMinSize.x); };
  const auto Right = [&] { ResizeRect.right = std::max<Integer>(left + w + dx, left + ResizeMinSize.x); };
  switch (ResizeHitKind) {
    case win::HTTOP: Top(); break;
    case win::HTBOTTOM: Bottom(); break;
    case win::HTLEFT: Left(); break;
    case win::HTRIGHT: Right(); break;
    case win::HTTOPLEFT: Top(); Left(); break;
    case win::HTTOPRIGHT: Top(); Right(); break;
    case win::HTBOTTOMLEFT: Bottom(); Left(); break;
    default: Bottom(); Right(); break;
  }
  DrawResizeFrame(0, 0);
}

void TsSkinProvider::WMSysCommand(TMessage& Message) {
  const win::HWND wnd = HostForm->Handle();
  const win::WPARAM command = Message.WParam & 0xFFF0;
  if (!IsMDIChild(HostForm)) {
    if ((Message.WParam & 0xFFFF) == (win::SC_MOVE | win::HTCAPTION)) {
      // The painting runs the form's handlers, which may free it.
      const rtl::TObjectWatch alive(this);
      win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
      if (!alive.Alive()) return;
    } else if ((Message.WParam & 0xFFFF) == win::SC_MAXIMIZE && !HostForm->Parent() && IsTaskbarImage(AnimTimer)) {
      // Maximized from the taskbar: the image grows back first. Its
      // painting may free the form: then nothing is left to maximize.
      const rtl::TObjectWatch alive(this);
      WithoutSystemAnimation([&] {
        StartRestoreAnimation();
        if (alive.Alive()) PassOn(Message);
      });
      return;
    } else if ((Message.WParam & 0xFFFF) == win::SC_RESTORE && !IsMainForm(HostForm) && !IsMDIForm(HostForm)) {
      // Without the restore animation the system's own is left out too.
      StateFlags &= ~sfHideImage;
      bool alive = true;
      WithoutSystemAnimation([&] { alive = PassOn(Message); });
      if (!alive) return;
      FSkinData->BgChanged = true;
      if (HasNonClientArea())
        win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE);
      else
        RemoveRegion(true);
      return;
    }
  }
  if (FResizeMode == rmBorder && HostForm->Enabled() && !ResizeActive &&
      (command == win::SC_MOVE || command == win::SC_SIZE)) {
    win::SetCapture(wnd);
    ResizeFirstMove = true;
    ResizeMoving = command == win::SC_MOVE;
    if (!ResizeMoving) ResizeHitKind = 0;
  }
  if (BandPress == this && (command == win::SC_MOVE || command == win::SC_SIZE)) return;
  if (IsMDIChild(HostForm)) {
    MDIChildSysCommand(Message);
    return;
  }
  if (IsMDIForm(HostForm)) {
    if (!PassOn(Message)) return;
    if (IsMDIForm(HostForm) && (Message.WParam == win::SC_MINIMIZE || Message.WParam == win::SC_MAXIMIZE ||
                                Message.WParam == win::SC_RESTORE)) {
      FSkinData->BgChanged = true;
      MenuLineCountCache = -1;
      win::SendMessageA(wnd, win::WM_NCPAINT, 1, 0);
    }
    return;
  }
  if (!PassOn(Message) || FormDestroying() || !HostForm->HandleAllocated()) return;
  switch (Message.WParam) {
    case win::SC_MINIMIZE:
      if (FSkinData->CacheBitmap) FSkinData->CacheBitmap->SetSize(0, 0);
      break;
    case win::SC_MAXIMIZE:
    case win::SC_RESTORE:
      if (VisibleMax()) HotHitCode = win::HTMAXBUTTON;
      SetHotButton(0, true);
      if (Message.WParam == win::SC_RESTORE) {
        FSkinData->BgChanged = true;
        if (HasNonClientArea())
          win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE);
        else
          RemoveRegion(true);
      }
      break;
    case win::SC_KEYMENU:
      if (Message.LParam == 32 && VisibleClose() && HasNonClientArea()) {
        win::POINT o{};
        FormScreenOrigin(o);
        win::RECT icon{};
        TitleIconRect(icon);
        ShowSystemMenu(o.x + FrameWidth(), o.y + SysFrameWidth() + HostForm->BorderWidth() + (icon.bottom - icon.top));
      }
      break;
    default:
      break;
  }
  if ((Message.WParam & 0xFFFF) == win::SC_MINIMIZE) ShowAnimationPending = false;
}

void TsSkinProvider::MDIChildSysCommand(TMessage& Message) {
  const win::HWND wnd = HostForm->Handle();
  const win::WPARAM command = Message.WParam & 0xFFF0;
  TsSkinProvider* parent = MDIParentProvider != this ? MDIParentProvider : nullptr;
  const bool companion = parent && parent->MDIHelper;
  // A maximized child leaving that state changes the parent's menu line.
  bool m = win::IsZoomed(wnd) && Message.WParam != win::SC_MAXIMIZE;
  switch (command) {
    case win::SC_MINIMIZE:
      if (!PassOn(Message) || FormDestroying() || !HostForm->HandleAllocated()) return;
      if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(true);
      FSkinData->BgChanged = true;
      if (companion) RefreshMDIParentFrame(true);
      return;
    case win::SC_MAXIMIZE:
      CurrentMDIChildProvider = this;
      if (!PassOn(Message) || FormDestroying() || !HostForm->HandleAllocated()) return;
      {
        // The paintings run the forms' handlers, which may free this child.
        const rtl::TObjectWatch alive(this);
        win::RedrawWindow(wnd, nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        if (companion) RefreshMDIParentFrame(true);
        if (alive.Alive() && SkinnedSysMenu) SkinnedSysMenu->UpdateItems(true);
      }
      return;
    case win::SC_CLOSE: {
      if (companion && m) RefreshMDIParentFrame(true);
      // The parent's region is left alone while the child goes.
      if (parent) parent->InMenuLoop = true;
      rtl::TFinally done([parent] {
        if (parent && MDIParentProvider == parent) parent->InMenuLoop = false;
      });
      // The child may go with its provider; the parent's frame is drawn
      // anew all the same.
      if (PassOn(Message) && !FormDestroying() && !ComponentState().Contains(rtl::csDestroying))
        SetHotButton(0, false);
      if (companion && m && MDIParentProvider == parent) RefreshMDIParentFrame(true);
      return;
    }
    case win::SC_RESTORE: {
      m = m || win::IsIconic(wnd);
      if (OpenMaximizedPending) return;
      // A child freed as it is locked leaves nothing locked.
      if (!LockRedraw(true)) return;
      {
        // A child freed meanwhile still leaves its parent's frame free.
        rtl::TFinally unlock([this, parent, alive = rtl::TObjectWatch(this)] {
          if (alive.Alive())
            UnlockRedraw(true);
          else if (parent && MDIParentProvider == parent)
            parent->UnlockRedraw(false);
        });
        if (!PassOn(Message) || FormDestroying() || !HostForm->HandleAllocated()) return;
        FSkinData->BgChanged = true;
        const win::LONG style = win::GetWindowLongA(wnd, win::GWL_STYLE);
        if (FDrawNonClientArea && (style & win::WS_SYSMENU))
          win::SetWindowLongA(wnd, win::GWL_STYLE, style & ~win::LONG(win::WS_SYSMENU));
      }
      // Each painting runs the forms' handlers, which may free this child,
      // the parent or another child.
      const rtl::TObjectWatch alive(this), parentAlive(parent);
      win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
      // The other children show in their own size again; one left
      // maximized would show whole behind this one.
      if (alive.Alive() && parentAlive.Alive()) {
        gui::TCustomForm* form = parent->HostForm;
        std::vector<gui::TForm*> others;
        std::vector<rtl::TObjectWatch> othersAlive;
        for (Integer i = 0; i < form->MDIChildCount(); ++i)
          if (form->MDIChildren(i) != HostForm) {
            others.push_back(form->MDIChildren(i));
            othersAlive.emplace_back(form->MDIChildren(i));
          }
        for (size_t i = 0; i < others.size(); ++i) {
          gui::TForm* other = others[i];
          if (!othersAlive[i].Alive() || !other->HandleAllocated()) continue;
          if (other->WindowState() == gui::wsMaximized) other->SetWindowState(gui::wsNormal);
          if (!othersAlive[i].Alive() || !other->HandleAllocated()) continue;
          win::RedrawWindow(other->Handle(), nullptr, nullptr,
                            win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ERASE | win::RDW_INTERNALPAINT);
        }
      }
      if (companion && m) RefreshMDIParentFrame(true);
      if (alive.Alive() && SkinnedSysMenu) SkinnedSysMenu->UpdateItems(true);
      return;
    }
    default:
      PassOn(Message);
      return;
  }
}

void TsSkinProvider::WMWindowPosChanging(TMessage& Message) {
  auto* pos = reinterpret_cast<win::WINDOWPOS*>(Message.LParam);
  if (!pos || SettingRegion || HostForm->ComponentState().Contains(rtl::csLoading)) {
    PassOn(Message);
    return;
  }
  const win::HWND wnd = HostForm->Handle();
  if (!win::IsZoomed(wnd) && !(pos->flags & win::SWP_NOMOVE) && (pos->x != 0 || pos->y != 0)) {
    if (FScreenSnap && FormShowing() && ExtBorder && ExtBorder->AForm) {
      // The frame seen is the border window's: snapped as that window
      // snaps itself, where it would go with the form, so that a form
      // placed where its border window was snapped stays there.
      const win::POINT offset = ExtBorder->OwnerOffset();
      const int64_t bx = int64_t(pos->x) - offset.x, by = int64_t(pos->y) - offset.y;
      if (bx >= INT32_MIN && bx <= INT32_MAX && by >= INT32_MIN && by <= INT32_MAX) {
        Integer x = Integer(bx), y = Integer(by);
        ExtBorder->SnapPosition(x, y);
        if (x != bx) pos->x = int(int64_t(x) + offset.x);
        if (y != by) pos->y = int(int64_t(y) + offset.y);
      }
    } else if (FScreenSnap && FormShowing()) {
      const win::RECT r = MonitorWorkArea(HostForm);
      Integer x = pos->x, y = pos->y;
      // Right and bottom first, so that the left and top edges win when
      // both are within reach.
      SnapCoordinate(x, r.right, FSnapBuffer, HostForm->Width());
      SnapCoordinate(y, r.bottom, FSnapBuffer, HostForm->Height());
      SnapCoordinate(x, r.left, FSnapBuffer, 0);
      SnapCoordinate(y, r.top, FSnapBuffer, 0);
      pos->x = int(x);
      pos->y = int(y);
    }
  }
  // The picture a hide animation fades, taken while the form is whole
  // (unless closing took it already), and a cover showing it meanwhile.
  gui::TBitmap* image = FSkinData->CacheBitmap;
  TsSkinManager* manager = Manager();
  if ((pos->flags & win::SWP_HIDEWINDOW) && image && image->Width() > 0 && !win::IsIconic(wnd) && HidesAnimated() &&
      !(StateFlags & sfHideImage) && manager->ShowState != 2 && FormShowing()) {
    StateFlags |= sfHideImage;
    // Its painting may free the form with this provider.
    if (!CopyFormImage(image, this)) return;
    if (ExtBorder && ExtBorder->AForm) {
      // The border window shows the whole form meanwhile, its hide
      // animation's first picture.
      ShowWholeOnBorder();
    } else {
      rtl::FreeAndNil(HideCover);
      HideCover = CreateCoverForm(wnd);
    }
  }
  PassOn(Message);
}

// ---------------------------------------------------------------- window animations

TacMoveTimer* CreateMoveTimer(rtl::TComponent* Owner, win::HWND Wnd, TsSkinManager* Manager, uint8_t Current,
                              bool Allowed) {
  TacBlendOnMoving* blend = Manager ? Manager->AnimEffects()->BlendOnMoving() : nullptr;
  if (!blend || !blend->Active()) return nullptr;
  auto* timer = TacThreadedTimer::CreateOwned<TacMoveTimer>(Owner, true);
  timer->Wnd = Wnd;
  timer->CurrentBlend = Current;
  timer->TargetBlend = Allowed ? blend->BlendValue() : 255;
  timer->BlendStep = MoveBlendStep(timer->TargetBlend, blend->Time());
  timer->SetInterval(12);
  return timer;
}

void BeginWindowBlend(win::HWND Wnd) {
  // Made layered under a cover, so that the change does not flicker.
  rtl::TOwnedPtr<gui::TForm> cover(CreateCoverForm(Wnd));
  const win::LONG ex = win::GetWindowLongA(Wnd, win::GWL_EXSTYLE);
  win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
  win::SetLayeredWindowAttributes(Wnd, 0, 255, win::LWA_ALPHA);
  win::RedrawWindow(Wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
}

void EndWindowBlend(win::HWND Wnd, TacThreadedTimer* Timer) {
  rtl::TOwnedPtr<gui::TForm> cover(CreateCoverForm(Wnd));
  win::SetWindowLongA(Wnd, win::GWL_EXSTYLE, win::GetWindowLongA(Wnd, win::GWL_EXSTYLE) & ~win::LONG(win::WS_EX_LAYERED));
  // The painting may free the window's owner, and the timer with it.
  const rtl::TObjectWatch timerAlive(Timer);
  win::UpdateWindow(Wnd);
  if (Timer && timerAlive.Alive()) Timer->SetEnabled(false);
  win::RedrawWindow(Wnd, nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
}

void TsSkinProvider::StartMoveBlending() {
  TsSkinManager* manager = Manager();
  if ((StateFlags & sfMoveBlend) || !manager || !HostForm->HandleAllocated()) return;
  const win::HWND wnd = HostForm->Handle();
  TacMoveTimer* timer = CreateMoveTimer(this, wnd, manager, HostForm->AlphaBlend() ? HostForm->AlphaBlendValue() : 255,
                                        FAllowBlendOnMoving);
  if (!timer) return;
  StateFlags |= sfMoveBlend;
  rtl::FreeAndNil(AnimTimer);
  AnimTimer = timer;
  timer->Provider = this;
  timer->BorderForm = ExtBorder;
  gui::TControl* dragged = HostForm;
  if (ExtBorder) {
    // The border window, showing the whole form, fades and is dragged; the
    // form shows nothing meanwhile.
    if (HostForm->AlphaBlend() && HostForm->AlphaBlendValue() != 255)
      win::SetLayeredWindowAttributes(wnd, 0, 0, win::LWA_ALPHA);
    ExtBorder->UpdateBorder(false, 255);
    if (ExtBorder->AForm) {
      const win::HWND border = ExtBorder->AForm->Handle();
      ExtBorder->Showing = true;
      win::SetWindowRgn(border, ExtBorder->MakeRegion(), win::FALSE);
      // Placed behind it, the form runs its handlers, which may free it
      // and this provider.
      const rtl::TObjectWatch alive(this);
      win::SetWindowPos(wnd, border, 0, 0, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOREDRAW | win::SWP_NOOWNERZORDER |
                            win::SWP_NOSENDCHANGING | win::SWP_NOACTIVATE);
      if (!alive.Alive()) return;
      MakeTransparent(wnd);
      UpdateLayeredFromBitmap(wnd, nullptr, 0, nullptr);
      dragged = ExtBorder->AForm;
    }
  } else if (!HostForm->AlphaBlend()) {
    // Its painting runs OnPaint, which may free the form and this provider.
    const rtl::TObjectWatch alive(this);
    BeginWindowBlend(wnd);
    if (!alive.Alive()) return;
  }
  timer->SetEnabled(true);
  {
    rtl::TFinally end([this, alive = rtl::TObjectWatch(this)] {
      if (alive.Alive()) EndMoveBlending();
    });
    rtl::TMessage move{win::WM_SYSCOMMAND, win::SC_MOVE | win::HTCAPTION, 0, 0};
    dragged->WindowProc()(move);
  }
}

void TsSkinProvider::EndMoveBlending() {
  if (!(StateFlags & sfMoveBlend)) return;
  if (HostForm->HandleAllocated() && ExtBorder && ExtBorder->AForm) {
    const win::HWND wnd = HostForm->Handle();
    const win::HWND border = ExtBorder->AForm->Handle();
    const uint8_t alpha = HostForm->AlphaBlend() ? HostForm->AlphaBlendValue() : 255;
    UpdateLayeredFromBitmap(border, FSkinData->CacheBitmap, alpha, nullptr);
    // The form goes where the border window was dropped.
    win::RECT r{};
    win::GetWindowRect(border, &r);
    const win::POINT offset = ExtBorder->OwnerOffset();
    if (AnimTimer) AnimTimer->SetEnabled(false);
    win::SetWindowPos(wnd, nullptr, r.left + offset.x, r.top + offset.y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
    StateFlags &= ~sfMoveBlend;
    if (HostForm->AlphaBlend()) {
      FSkinData->BgChanged = true;
      win::SetLayeredWindowAttributes(wnd, 0, HostForm->AlphaBlendValue(), win::LWA_ALPHA);
    } else {
      win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & ~win::LONG(win::WS_EX_LAYERED));
    }
    // The repainting runs OnPaint, which may free the form and this provider.
    const rtl::TObjectWatch alive(this);
    win::RedrawWindow(wnd, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
    if (!alive.Alive()) return;
    win::SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOREDRAW |
                          win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
    if (!ExtBorder) return;
    ExtBorder->Showing = false;
    if (!ExtBorder->UpdateBorder(true, 255)) return;
  } else if (HostForm->HandleAllocated()) {
    const win::HWND wnd = HostForm->Handle();
    if (HostForm->AlphaBlend()) {
      win::SetLayeredWindowAttributes(wnd, 0, HostForm->AlphaBlendValue(), win::LWA_ALPHA);
    } else {
      // Its painting runs OnPaint, which may free the form and this provider.
      const rtl::TObjectWatch alive(this);
      EndWindowBlend(wnd, AnimTimer);
      if (!alive.Alive()) return;
    }
  }
  StateFlags &= ~sfMoveBlend;
  if (auto* timer = dynamic_cast<TacMoveTimer*>(AnimTimer)) timer->CurrentBlend = 255;
  rtl::FreeAndNil(AnimTimer);
}

void TsSkinProvider::StartMinimizeAnimation() {
  TsSkinManager* manager = Manager();
  if (!manager || !HostForm->HandleAllocated()) return;
  const win::HWND wnd = HostForm->Handle();
  if (manager->AnimEffects()->Minimizing()->Active()) {
    StopButtonAnimations();
    if (StateFlags & sfMinimizing) return;
    StateFlags |= sfMinimizing;
    ShowAnimationPending = true;
    // The border window, its image completed with the client, is where the
    // timer takes its rectangle and picture from. Its painting may free the
    // form: nothing is left to minimize then.
    if (ExtBorder && !ExtBorder->UpdateBorder(false, 255)) return;
    auto* timer = dynamic_cast<TacMinTimer*>(AnimTimer);
    if (AnimTimer && !timer) rtl::FreeAndNil(AnimTimer);
    if (!timer) {
      timer = TacThreadedTimer::CreateOwned<TacMinTimer>(this, true);
      AnimTimer = timer;
    } else if (!(StateFlags & sfRestoring)) {
      timer->Init();
    }
    StateFlags &= ~sfRestoring;
    // A fresh start takes the form's picture; a restore turned back midway
    // keeps the one it shows.
    if (timer->CurrentAlpha >= timer->AlphaFrom) {
      gui::TBitmap* image = FSkinData->CacheBitmap;
      if (ExtBorder && ExtBorder->AForm && image && image->Width() > 0) {
        // The whole image the border window shows, shadow and all.
        timer->SavedImage->SetPixelFormat(gui::pf32bit);
        timer->SavedImage->SetSize(image->Width(), image->Height());
        win::BitBlt(timer->SavedImage->Canvas()->Handle(), 0, 0, image->Width(), image->Height(),
                    image->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        ExtBorder->Showing = true;
        RaiseWhole(ExtBorder);
      } else {
        if (!CopyFormImage(timer->SavedImage, this)) return;
      }
    }
    MakeTransparent(wnd);
    timer->SetEnabled(true);
  }
  // Taskbar thumbnails: without desktop composition there are none to give.
  InvalidateIconicBitmaps(wnd);
}

bool TsSkinProvider::StartRestoreAnimation() {
  auto* timer = dynamic_cast<TacMinTimer*>(AnimTimer);
  TsSkinManager* manager = Manager();
  // Only an image to grow back: a timer whose cover is gone would leave the
  // form transparent.
  if (!timer || !timer->HasImageWindow() || !manager || !manager->AnimEffects()->Minimizing()->Active() ||
      (StateFlags & sfRestoring) || !HostForm->HandleAllocated())
    return false;
  StateFlags &= ~sfMinimizing;
  StateFlags |= sfRestoring;
  ShowAnimationPending = true;
  if (ExtBorder) {
    // The border window shows the growing image, from nothing.
    ExtBorder->Showing = true;
    if (!ExtBorder->AForm) {
      ExtBorder->CreateBorderWindow();
      if (timer->FrameImage) {
        const win::POINT at{timer->FromRect.left, timer->FromRect.top};
        UpdateLayeredFromBitmap(ExtBorder->AForm->Handle(), timer->FrameImage, 0, &at);
      }
    }
    RaiseWhole(ExtBorder);
    MakeTransparent(HostForm->Handle());
    timer->SetEnabled(true);
    CaptionActive = true;
    FSkinData->BgChanged = true;
    // OnPaint may free the form here; the caller looks before going on.
    PaintFormCache();
    return true;
  }
  MakeTransparent(HostForm->Handle());
  timer->SetEnabled(true);
  return true;
}

void TsSkinProvider::ShowWholeOnBorder() {
  if (!ExtBorder || !ExtBorder->AForm || !FSkinData->CacheBitmap) return;
  const win::HWND border = ExtBorder->AForm->Handle();
  ExtBorder->Showing = true;
  win::SetWindowRgn(border, ExtBorder->MakeRegion(), win::FALSE);
  UpdateLayeredFromBitmap(border, FSkinData->CacheBitmap, HostForm->AlphaBlend() ? HostForm->AlphaBlendValue() : 255,
                          nullptr);
  win::SetWindowPos(border, win::HWND_TOP, 0, 0, 0, 0,
                    win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_SHOWWINDOW |
                        win::SWP_NOOWNERZORDER);
}

void TsSkinProvider::ReleaseBorderWindow() {
  if (!ExtBorder || !ExtBorder->AForm) return;
  ExtBorder->Showing = true;
  rtl::TFinally done([this] {
    if (ExtBorder) ExtBorder->Showing = false;
  });
  ExtBorder->DestroyBorderWindow();
}

bool TsSkinProvider::ClearHiddenImage() {
  if (!(StateFlags & sfHideImage)) return false;
  StateFlags &= ~sfHideImage;
  TsSkinManager* manager = Manager();
  if (manager && manager->ExtendedBorders() && FAllowExtBorders && (!ExtBorder || !ExtBorder->AForm) &&
      FSkinData->CacheBitmap) {
    // Painted anew for the border window that comes back.
    FSkinData->CacheBitmap->SetSize(0, 0);
    FSkinData->BgChanged = true;
  }
  if (ExtBorder) ExtBorder->Showing = false;
  return true;
}

void TsSkinProvider::ShowRestored() {
  if (!HostForm->HandleAllocated() || (StateFlags & sfRestoring)) return;
  const win::HWND wnd = HostForm->Handle();
  auto* timer = dynamic_cast<TacMinTimer*>(AnimTimer);
  if (timer && timer->AnimForm) {
    // Whatever the cover still shows goes once the form is in front of it.
    // The placing and the painting run the form's handlers, which may free
    // the form with this provider and its timer.
    const rtl::TObjectWatch timerAlive(timer);
    win::SetWindowPos(wnd, timer->AnimForm->Handle(), 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    if (!timerAlive.Alive()) return;
    win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    if (timerAlive.Alive()) rtl::FreeAndNil(timer->AnimForm);
    return;
  }
  win::ShowWindow(wnd, win::SW_RESTORE);
  win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
}

void TsSkinProvider::AnimateHideNow() {
  if (NoAnimation || !HostForm->HandleAllocated()) return;
  // Once: the hide that follows is not animated again.
  NoAnimation = true;
  AnimateFormHide(this);
}

}  // namespace skin
