// The set-up of a form for skinning: preparing it, its system-menu style
// and its menus (skinned, the main menu refreshed, the MDI parent's window
// menu listing its children), the MDI parent's companion and its frame
// refreshed for a maximized child; the writers of the provider's
// properties; and the rubber band of border-only moving and sizing.
#include <algorithm>

#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sMDIForm.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

using rtl::Integer;
using rtl::TMessage;

namespace {

// The desktop's DC of the rubber band, and its saved state.
win::HDC ResizeDC = nullptr;
int ResizeSavedDC = 0;
// The provider whose form the band is drawn for.
TsSkinProvider* ResizeOwner = nullptr;
// RefreshMainMenu's guard against its own re-entry.
bool RefreshingMainMenu = false;

bool Has(const rtl::TComponent* C, rtl::TComponentStateItem Item) {
  return C && C->ComponentState().Contains(Item);
}

win::LONG Style(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }

}  // namespace

// ---------------------------------------------------------------- set-up

bool TsSkinProvider::PrepareForm() {
  if (InitPending || Inactive || !Manager() || !HostForm || !HostForm->HandleAllocated()) return true;
  // The form told of its colour, the MDI companion and the menus'
  // attaching run the program's handlers: they may free the form with this
  // provider, or the manager, which is asked for again after them.
  const rtl::TObjectWatch alive(this);
  FSkinData->AfterLoad();
  if (!alive.Alive()) return false;
  if (!SkinnedSysMenu) {
    SkinnedSysMenu = rtl::Create<TsSystemMenu>(this);
    SkinnedSysMenu->UpdateItems(false);
  }
  // While the skin is off the system's own frame keeps its system menu and
  // title buttons; the skin's frame takes them when the skin comes.
  UpdateSysMenuStyle(Skinned());
  TsSkinManager* manager = Manager();
  if (ResetButtons && manager->SkinData && manager->SkinData->Active) {
    ResetButtons = false;
    if (IsMDIForm(HostForm) && !Designing()) SetMDIHelper(true);
    if (!alive.Alive()) return false;
  }
  FSkinData->UpdateIndexes();
  CaptionSectionIndex = manager->GetSectionIndex("CAPTION");
  InitTitleButtonIndexes();
  if (IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this &&
      !Has(MDIParentProvider, rtl::csDestroying) && Skinned()) {
    MDIParentProvider->FSkinData->BgChanged = true;
    MDIParentProvider->MenuLineCountCache = -1;
  }
  if (!HostForm->FormState().Contains(gui::fsCreating) && !HostForm->ControlState().Contains(gui::csReadingState) &&
      !Has(this, rtl::csLoading))
    ApplyGlobalColor();
  if (!alive.Alive()) return false;
  if (!SkinFormMenus(Skinned()) || !alive.Alive() || !MakeMenusReady() || !alive.Alive()) return alive.Alive();
  if (SkinnedSysMenu) SkinnedSysMenu->AfterSkinning();
  if (!alive.Alive()) return false;
  manager = Manager();
  if (manager && !Has(this, rtl::csLoading) && FormShowing()) UpdateExtBorders(manager->ExtendedBorders());
  return alive.Alive();
}

bool TsSkinProvider::StartSkinning() {
  const rtl::TObjectWatch alive(this);
  if (!PrepareForm()) return false;
  CreateAdapter();
  if (!alive.Alive()) return false;
  if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
  if (!alive.Alive()) return false;
  InitTitleButtonIndexes();
  if (MDIHelper) MDIHelper->ConnectClient();
  if (!alive.Alive()) return false;
  if (HostForm && HostForm->BorderStyle() == gui::bsSizeToolWin) {
    FAllowBlendOnMoving = false;
    SetUseGlobalColor(true);
  }
  return alive.Alive();
}

void TsSkinProvider::UpdateSysMenuStyle(bool On) {
  if (!HostForm || !HostForm->HandleAllocated()) return;
  const win::HWND wnd = HostForm->Handle();
  const win::LONG style = Style(wnd);
  if (On) {
    if ((style & win::WS_SYSMENU) || HasSysMenuStyle) {
      const win::LONG wanted = FDrawNonClientArea ? style & ~win::LONG(win::WS_SYSMENU) : style | win::WS_SYSMENU;
      if (wanted != style) win::SetWindowLongA(wnd, win::GWL_STYLE, wanted);
      HasSysMenuStyle = true;
    } else {
      HasSysMenuStyle = false;
    }
  } else {
    if (HasSysMenuStyle) win::SetWindowLongA(wnd, win::GWL_STYLE, style | win::WS_SYSMENU);
    HasSysMenuStyle = false;
  }
}

bool TsSkinProvider::SkinFormMenus(bool On) {
  TsSkinManager* manager = Manager();
  TsSkinableMenus* menus = SkinableMenusOf(manager);
  if (Designing() || !menus || !manager->IsDefault() || !HostForm) return true;
  const bool popups = On && manager->SkinnedPopups();
  // A menu attached may run the program's handlers, which may free the
  // manager (and the menus), the form with this provider, or the owner
  // walked: the walk ends with any of them.
  const rtl::TObjectWatch alive(this), menusAlive(menus);
  // Every menu the form owns, the items of its main menu walked as the
  // components they own.
  const auto walk = [&](auto&& self, rtl::TComponent* Owner) -> void {
    const rtl::TObjectWatch ownerAlive(Owner);
    for (const auto& [c, watch] : OwnedComponents(Owner)) {
      if (!alive.Alive() || !menusAlive.Alive() || !ownerAlive.Alive()) return;
      if (!watch.Alive() || c->Owner() != Owner) continue;
      if (auto* main = dynamic_cast<gui::TMainMenu*>(c)) {
        const rtl::TObjectWatch mainAlive(main);
        menus->AttachMainMenu(main, On && FDrawNonClientArea);
        for (Integer k = 0; alive.Alive() && menusAlive.Alive() && mainAlive.Alive() && k < main->Items()->Count(); ++k)
          menus->AttachItems(main->Items()->Items(k), popups);
      } else if (auto* popup = dynamic_cast<gui::TPopupMenu*>(c)) {
        menus->AttachToMenu(popup, On);
      } else if (auto* item = dynamic_cast<gui::TMenuItem*>(c)) {
        if (dynamic_cast<gui::TMainMenu*>(item->GetParentMenu()))
          self(self, item);
        else
          menus->AttachItems(item, popups);
      }
    }
  };
  walk(walk, HostForm);
  return alive.Alive();
}

bool TsSkinProvider::RefreshMainMenu() {
  if (RefreshingMainMenu) return false;
  RefreshingMainMenu = true;
  rtl::TFinally done([] { RefreshingMainMenu = false; });
  gui::TMainMenu* menu = HostForm ? HostForm->Menu() : nullptr;
  if (!menu || menu->Items()->Count() == 0) return false;
  menu->Items()->Items(0)->MenuChanged(true);
  return true;
}

bool TsSkinProvider::MakeMenusReady() {
  if (MenusReady) return true;
  const rtl::TObjectWatch alive(this);
  const bool refreshed = RefreshMainMenu();
  if (!alive.Alive()) return false;
  if (refreshed) MenusReady = true;
  return true;
}

void TsSkinProvider::InvalidateMenuLine() {
  FSkinData->BgChanged = true;
  MenuLineChanged = true;
  MenuLineCountCache = -1;
  SendNCPaint(HostForm);
}

namespace {

// Window-menu items naming MDI children carry this bit in their Tag.
constexpr rtl::Integer MDIChildItemTag = 0x200;

// Takes out of the popup what the system put there (the MDI client's list
// of children and its separator), leaving the menu's own items: those the
// skin draws keep their text on this platform, so text alone does not
// tell them apart.
void RemoveNativeEntries(gui::TMenu* Menu, win::HMENU Popup) {
  for (int i = win::GetMenuItemCount(Popup) - 1; i >= 0; --i) {
    win::MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = win::MIIM_STATE | win::MIIM_DATA | win::MIIM_FTYPE | win::MIIM_ID;
    if (!win::GetMenuItemInfoA(Popup, win::UINT(i), win::TRUE, &info)) continue;
    if (Menu->FindItem(info.wID)) continue;
    const bool bareSeparator = (info.fType & win::MFT_SEPARATOR) && info.dwItemData == 0;
    if (bareSeparator || TsSkinProvider::MenuItemHasText(Popup, win::UINT(i), win::MF_BYPOSITION))
      win::DeleteMenu(Popup, win::UINT(i), win::MF_BYPOSITION);
  }
}

}  // namespace

void TsSkinProvider::InitMenuPopup(TMessage& Message) {
  const auto popup = reinterpret_cast<win::HMENU>(Message.WParam);
  if (win::HIWORD(Message.LParam)) win::EnableMenuItem(popup, win::SC_SIZE, win::MF_BYCOMMAND | win::MF_GRAYED);
  // Every popup is passed on, so its item's OnClick still runs as it opens
  // (and may free the form).
  if (!PassOn(Message)) return;
  gui::TMenuItem* windowMenu = HostForm->WindowMenu();
  if (!IsMDIForm(HostForm) || HostForm->MDIChildCount() == 0 || !windowMenu || !HostForm->Menu()) return;
  Message.Result = 0;
  if (windowMenu->Count() == 0 || popup != windowMenu->Handle()) return;
  // The children listed again: the entries of the last opening go first,
  // those this provider made and nothing else.
  const auto ours = [this](gui::TMenuItem* Item) {
    for (const auto& [entry, alive] : WindowMenuEntries)
      if (entry == Item && alive.Alive()) return true;
    return false;
  };
  for (Integer i = windowMenu->Count() - 1; i >= 0; --i)
    if (ours(windowMenu->Items(i))) windowMenu->Delete(i);
  WindowMenuEntries.clear();
  RemoveNativeEntries(HostForm->Menu(), popup);
  // An entry added tells the bar of its change, whose handlers may free the
  // form with this provider, the window menu or the skin: the listing ends.
  const rtl::TObjectWatch alive(this), windowMenuAlive(windowMenu);
  const auto listing = [&] { return alive.Alive() && windowMenuAlive.Alive() && HostForm->Menu(); };
  const auto add = [&](gui::TMenuItem* item) {
    windowMenu->Add(item);
    if (!listing()) return false;
    TsSkinableMenus* menus = SkinableMenusOf(FSkinData->SkinManager());
    if (menus && HostForm->Menu()->OwnerDraw()) menus->AttachMenuItem(item, true);
    return listing();
  };
  if (windowMenu->Count() == 0 || windowMenu->Items(windowMenu->Count() - 1)->Caption() != "-") {
    auto* line = rtl::Create<gui::TMenuItem>(this);
    line->SetCaption("-");
    if (!add(line)) return;
  }
  gui::TForm* active = HostForm->ActiveMDIChild();
  for (Integer i = 0; i < HostForm->MDIChildCount(); ++i) {
    gui::TForm* child = HostForm->MDIChildren(i);
    auto* item = rtl::Create<gui::TMenuItem>(this);
    item->SetCaption(child->Caption());
    item->SetTag(i + MDIChildItemTag);
    item->SetChecked(child == active);
    item->SetOnClick(rtl::TNotifyEvent(this, &TsSkinProvider::MDIChildItemClick));
    WindowMenuEntries.emplace_back(item, rtl::TObjectWatch(item));
    if (!add(item)) return;
  }
  // A changed menu has the client list the children again.
  RemoveNativeEntries(HostForm->Menu(), popup);
}

bool TsSkinProvider::ShowsMaximizedMDIChild() {
  gui::TForm* child = HostForm->ActiveMDIChild();
  return child && child->HandleAllocated() && win::IsZoomed(child->Handle());
}

// The right end of the menu line, where a maximized child's buttons are,
// kept as the form image shows it while a menu is tracked.
void TsSkinProvider::ShowMDIIconsForm() {
  if (!MDIIconsForm) {
    MDIIconsForm = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    MDIIconsForm->SetTag(-98);
    MDIIconsForm->SetVisible(false);
    MDIIconsForm->SetName("acMDIIcons");
    MDIIconsForm->SetBorderStyle(gui::bsNone);
  }
  // One left by another MDI parent paints by this one now (and goes with it).
  MDIIconsForm->SetOnPaint(rtl::TNotifyEvent(this, &TsSkinProvider::PaintCaptionCorner));
  win::SetWindowPos(MDIIconsForm->Handle(), win::HWND_TOP, HostForm->Left() + HostForm->Width() - FrameWidth() - 60,
                    HostForm->Top() + FrameWidth() + FormCaptionHeight(HostForm), 60,
                    win::GetSystemMetrics(win::SM_CYMENU) + 3,
                    win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_SHOWWINDOW);
  // Nothing under it is redrawn; the corner form itself is painted now,
  // before the menu loop takes the messages.
  win::InvalidateRect(MDIIconsForm->Handle(), nullptr, win::FALSE);
  win::UpdateWindow(MDIIconsForm->Handle());
}

void TsSkinProvider::MDIChildItemClick(rtl::TObject* Sender) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item) return;
  const Integer index = item->Tag() & ~MDIChildItemTag;
  if (index >= HostForm->MDIChildCount() || !HostForm->ClientHandle()) return;
  // The front of an MDI client is its active child (a minimized one comes
  // back, as the client's own list does it).
  const win::HWND child = HostForm->MDIChildren(index)->Handle();
  win::SendMessageA(HostForm->ClientHandle(), win::WM_MDIACTIVATE, win::WPARAM(child), 0);
  // The activation may have freed the child (or this form): only its
  // window is asked after it.
  if (win::IsWindow(child) && win::IsIconic(child)) win::SendMessageA(child, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
}

void TsSkinProvider::SetMDIHelper(bool On) {
  if (!On) {
    rtl::FreeAndNil(MDIHelper);
    return;
  }
  // A client that lost its adapter gets a new companion.
  const win::HWND client = HostForm ? HostForm->ClientHandle() : nullptr;
  if (MDIHelper && !(client && SendSkinCommand(client, scIsSkinned, 0) == 1)) rtl::FreeAndNil(MDIHelper);
  if (MDIHelper) return;
  MDIParentProvider = this;
  MDIHelper = rtl::Create<TsMDIForm>(this);
  MDIHelper->ConnectClient();
}

void RefreshMDIParentFrame(bool Frame) {
  TsSkinProvider* parent = MDIParentProvider;
  if (!parent || !parent->SkinData()) return;
  TsCommonData* data = parent->SkinData();
  // The form told of the update, and its menu line painted, run its
  // handlers, which may free it with its provider.
  const rtl::TObjectWatch alive(parent);
  data->BeginUpdate();
  if (alive.Alive() && parent->MDIHelper) parent->MDIHelper->RefreshMenuLine();
  if (!alive.Alive()) return;
  data->BgChanged = true;
  rtl::FreeAndNil(parent->GlowImageA);
  rtl::FreeAndNil(parent->GlowImageB);
  parent->MenuLineChanged = true;
  parent->MenuLineCountCache = -1;
  data->EndUpdate(false);
  if (!alive.Alive()) return;
  gui::TCustomForm* form = parent->HostForm;
  if (!form || !form->HandleAllocated()) return;
  // The paintings run the children's and the parent's handlers, which may
  // free the parent and its provider.
  if (form->ClientHandle())
    win::RedrawWindow(form->ClientHandle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                          (Frame ? win::RDW_FRAME : 0));
  if (!alive.Alive() || !form->HandleAllocated()) return;
  win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  if (alive.Alive() && Frame) parent->RepaintBorderWindow();
}

bool TsSkinProvider::MenuItemHasText(win::HMENU Menu, win::UINT Item, win::UINT Flags) {
  char buffer[256] = {};
  return win::GetMenuStringA(Menu, Item, buffer, 255, Flags) != 0;
}

// ---------------------------------------------------------------- property writers

void TsSkinProvider::SetCaptionAlignment(gui::TAlignment Value) {
  if (FCaptionAlignment == Value) return;
  FCaptionAlignment = Value;
  FSkinData->BgChanged = true;
  if ((HostForm->Visible() || ShownBehindFramework()) && !Designing() && Skinned()) RepaintFrame();
}

void TsSkinProvider::SetShowAppIcon(bool Value) {
  if (FShowAppIcon == Value) return;
  FShowAppIcon = Value;
  FSkinData->BgChanged = true;
  if (!HostForm->Visible() && !ShownBehindFramework()) return;
  // With a border window the caption, icon and all, is that window's.
  if (ExtBorder)
    ExtBorder->UpdateBorder(true, 255);
  else
    SendNCPaint(HostForm);
}

void TsSkinProvider::SetTitleSkin(const std::string& Value) {
  if (FTitleSkin == Value) return;
  FTitleSkin = Value;
  TitleSectionIndex = -1;
  FSkinData->BgChanged = true;
  if (!HostForm->Visible() && !ShownBehindFramework()) return;
  // With a border window the caption is that window's to show.
  if (ExtBorder)
    ExtBorder->UpdateBorder(true, 255);
  else
    SendNCPaint(HostForm);
}

void TsSkinProvider::SetMenuLineSkin(const std::string& Value) {
  if (FMenuLineSkin == Value) return;
  FMenuLineSkin = Value;
  if (Designing()) FSkinData->Invalidate();
}

void TsSkinProvider::SetUseGlobalColor(bool Value) {
  if (FUseGlobalColor == Value) return;
  FUseGlobalColor = Value;
  if (Skinned() && HostForm && Value && !FSkinData->CustomColor() && Manager())
    HostForm->SetColor(gui::TColor(Manager()->GetGlobalColor()));
  else if (HostForm)
    HostForm->SetColor(gui::clBtnFace);
}

void TsSkinProvider::SetAllowExtBorders(bool Value) {
  if (FAllowExtBorders == Value) return;
  FAllowExtBorders = Value;
  if (Has(this, rtl::csLoading)) return;
  // The new border's painting may free the form with this provider.
  if (!UpdateExtBorders(Manager() && Manager()->ExtendedBorders())) return;
  FSkinData->BgChanged = true;
  if (HostForm->HandleAllocated())
    win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
}

void TsSkinProvider::SetDrawNonClientArea(bool Value) {
  if (FDrawNonClientArea == Value) return;
  FDrawNonClientArea = Value;
  if (Designing()) return;
  if (Value) {
    UpdateSysMenuStyle(true);
    if (FormShowing() && Skinned()) {
      FSkinData->BgChanged = true;
      // The menu bar is drawn into the skinned caption again.
      // The bar's change and the painting may free the form with this
      // provider, or the skin.
      const rtl::TObjectWatch alive(this);
      if (HostForm->Menu())
        if (TsSkinableMenus* menus = SkinableMenusOf(Manager())) menus->AttachMainMenu(HostForm->Menu(), true);
      if (!alive.Alive() || !Manager()) return;
      if (!UpdateExtBorders(Manager()->ExtendedBorders())) return;
      win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_INVALIDATE);
      if (alive.Alive()) UpdateScrollAdapter();
    }
    return;
  }
  // The title buttons are no longer drawn: none stays hot or pressed, with
  // its hint, fade or glow.
  LetGoOfTitleButtons();
  UpdateExtBorders(false);
  // The system draws the menu bar again.
  if (Manager() && HostForm->Menu()) {
    const rtl::TObjectWatch alive(this);  // the bar's change may free the form
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager())) menus->AttachMainMenu(HostForm->Menu(), false);
    if (!alive.Alive()) return;
  }
  if (SetWindowThemeProc && HostForm->HandleAllocated()) SetWindowThemeProc(HostForm->Handle(), nullptr, nullptr);
  if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, true, ScrollAdapter);
  if (HasSysMenuStyle && HostForm->HandleAllocated())
    win::SetWindowLongA(HostForm->Handle(), win::GWL_STYLE, Style(HostForm->Handle()) | win::WS_SYSMENU);
  if (FormShowing()) {
    win::SetWindowRgn(HostForm->Handle(), nullptr, win::TRUE);
    win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
  }
}

// ---------------------------------------------------------------- rubber band

// Drawn again, the band is erased (R2_NOT); the desktop's DC goes back.
void TsSkinProvider::EraseResizeFrame() {
  if (ResizeMoving)
    DrawResizeFrame(ResizeRect.left, ResizeRect.top);
  else
    DrawResizeFrame(0, 0);
  win::RestoreDC(ResizeDC, ResizeSavedDC);
  win::ReleaseDC(win::GetDesktopWindow(), ResizeDC);
  ResizeDC = nullptr;
}

void TsSkinProvider::CancelResizeFrame() {
  if (ResizeOwner != this) return;
  ResizeOwner = nullptr;
  ResizeActive = false;
  if (!ResizeDC) return;
  EraseResizeFrame();
  if (HostForm && HostForm->HandleAllocated() && win::GetCapture() == HostForm->Handle()) win::ReleaseCapture();
}

void TsSkinProvider::BeginResizeFrame(Integer X, Integer Y) {
  if (FResizeMode != rmBorder || !HostForm->Enabled()) return;
  // A band still drawn (its end never came) goes first.
  if (ResizeOwner) ResizeOwner->CancelResizeFrame();
  ResizeActive = true;
  ResizeOwner = this;
  ResizeDC = win::GetWindowDC(win::GetDesktopWindow());
  ResizeSavedDC = win::SaveDC(ResizeDC);
  ResizeRect.top = HostForm->Top();
  ResizeRect.left = HostForm->Left();
  win::SetROP2(ResizeDC, win::R2_NOT);
  if (ResizeMoving) {
    ResizeLastPos = win::POINT{X, Y};
    DrawResizeFrame(HostForm->Left(), HostForm->Top());
  } else {
    ResizeMinSize = win::POINT{HostForm->Constraints()->MinWidth(), HostForm->Constraints()->MinHeight()};
    ResizeRect.bottom = ResizeRect.top + HostForm->Height();
    ResizeRect.right = ResizeRect.left + HostForm->Width();
    DrawResizeFrame(0, 0);
  }
}

void TsSkinProvider::DrawResizeFrame(Integer X, Integer Y) {
  if (FResizeMode != rmBorder || !ResizeDC) return;
  Integer dx = 0, dy = 0;
  if (IsMDIChild(HostForm) && HostForm->HandleAllocated()) {
    // An MDI child's Left and Top are in its client window's client area,
    // whose screen origin is asked for (summing the parent's frame, caption
    // and menu line missed the client's edge by a pixel each way).
    win::POINT origin{0, 0};
    win::ClientToScreen(win::GetParent(HostForm->Handle()), &origin);
    dx = origin.x;
    dy = origin.y;
  }
  win::POINT pts[5];
  if (ResizeMoving) {
    const Integer x = X + dx, y = Y + dy, w = HostForm->Width(), h = HostForm->Height();
    pts[0] = {x, y};
    pts[1] = {x + w - 1, y};
    pts[2] = {x + w - 1, y + h - 1};
    pts[3] = {x, y + h - 1};
    pts[4] = {x, y};
  } else {
    const win::RECT r{ResizeRect.left + dx, ResizeRect.top + dy, ResizeRect.right + dx, ResizeRect.bottom + dy};
    pts[0] = {r.left, r.top};
    pts[1] = {r.right - 1, r.top};
    pts[2] = {r.right - 1, r.bottom - 1};
    pts[3] = {r.left, r.bottom - 1};
    pts[4] = {r.left, r.top};
  }
  win::Polyline(ResizeDC, pts, 5);
}

bool TsSkinProvider::EndResizeFrame(Integer /*X*/, Integer /*Y*/) {
  if (FResizeMode != rmBorder) return true;
  // The band ends here: the capture given back (its change is sent at
  // once) finds no band of this provider left to cancel.
  ResizeActive = false;
  if (ResizeOwner == this) ResizeOwner = nullptr;
  const rtl::TObjectWatch alive(this);
  win::ReleaseCapture();
  if (!alive.Alive()) return false;
  if (!ResizeDC) return true;
  EraseResizeFrame();
  ResizeOwner = nullptr;
  if (ResizeMoving) {
    win::MoveWindow(HostForm->Handle(), ResizeRect.left, ResizeRect.top, HostForm->Width(), HostForm->Height(),
                    win::TRUE);
  } else {
    if (!ResizeFirstMove)
      win::MoveWindow(HostForm->Handle(), ResizeRect.left, ResizeRect.top, ResizeRect.right - ResizeRect.left,
                      ResizeRect.bottom - ResizeRect.top, win::TRUE);
    ResizeFirstMove = false;
  }
  return alive.Alive();
}

}  // namespace skin
