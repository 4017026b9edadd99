// The messages of a skinned form: the dispatch of the provider's window
// method and the handler of each message, in groups: creation, painting,
// activation and showing, size and position, menus, child controls and
// MDI; and the cover that hides the caption while the system repaints it.
#include <algorithm>
#include <vector>

#include "platform/framework/Menus.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sMDIForm.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

using rtl::Integer;
using rtl::TMessage;

namespace {

// The taskbar's requests of desktop composition.
constexpr win::UINT WM_DWMSENDICONICTHUMBNAIL = 0x0323, WM_DWMSENDICONICLIVEPREVIEWBITMAP = 0x0326;

bool Has(const rtl::TComponent* C, rtl::TComponentStateItem Item) {
  return C && C->ComponentState().Contains(Item);
}

// The MDI form whose client window holds the child's window.
gui::TCustomForm* MDIParentFormOf(gui::TCustomForm* Child) {
  if (!Child->HandleAllocated()) return nullptr;
  const win::HWND client = win::GetParent(Child->Handle());
  auto* form = dynamic_cast<gui::TCustomForm*>(gui::FindControl(client ? win::GetParent(client) : nullptr));
  return IsMDIForm(form) && form->HandleAllocated() ? form : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the dispatch

void TsSkinProvider::HandleSkinnedMessage(TMessage& Message) {
  if (HandleMouseMessage(Message)) return;
  switch (Message.Msg) {
    case win::WM_NCCREATE:
      WMNCCreate(Message);
      return;
    case win::WM_CREATE:
      WMCreate(Message);
      return;
    case win::CM_VISIBLECHANGED:
      CMVisibleChanged(Message);
      return;
    case win::CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case win::CM_ENABLEDCHANGED:
      CMEnabledChanged(Message);
      return;
    case win::WM_NCPAINT:
      WMNCPaint(Message);
      return;
    case win::WM_PAINT:
      WMPaint(Message);
      return;
    case win::WM_ERASEBKGND:
      WMEraseBkgnd(Message);
      return;
    case win::WM_PRINT:
      WMPrint(Message);
      return;
    case win::WM_PRINTCLIENT:
      return;  // swallowed
    case win::WM_SETICON:
      WMSetIcon(Message);
      return;
    case win::WM_SETTEXT:
      WMSetText(Message);
      return;
    case win::WM_SYSCOLORCHANGE:
      WMSysColorChange(Message);
      return;
    case win::WM_SETTINGCHANGE:
      WMSettingChange(Message);
      return;
    case win::WM_SETREDRAW:
      WMSetRedraw(Message);
      return;
    case win::WM_NCACTIVATE:
      WMNCActivate(Message);
      return;
    case win::WM_ACTIVATE:
      WMActivate(Message);
      return;
    case win::WM_SHOWWINDOW:
      WMShowWindow(Message);
      return;
    case win::WM_CLOSE:
      WMClose(Message);
      return;
    case win::WM_QUERYENDSESSION:
      WMQueryEndSession(Message);
      return;
    case win::WM_SIZE:
      WMSize(Message);
      return;
    case win::WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(Message);
      return;
    case win::WM_GETMINMAXINFO:
      GetMinMaxInfo(Message);
      return;
    case win::WM_CHILDACTIVATE:
      WMChildActivate(Message);
      return;
    case win::WM_MDIACTIVATE:
    case win::WM_MDIDESTROY:
      WMMDIActivate(Message);
      return;
    case win::WM_MEASUREITEM:
      WMMeasureItem(Message);
      return;
    case win::WM_CONTEXTMENU:
      WMContextMenu(Message);
      return;
    case win::WM_MOVE:
      WMMove(Message);
      return;
    case win::WM_SIZING:
      WMSizing(Message);
      return;
    case win::WM_EXITSIZEMOVE:
      WMExitSizeMove(Message);
      return;
    case win::WM_ACTIVATEAPP:
      WMActivateApp(Message);
      return;
    case win::WM_STYLECHANGED:
      WMStyleChanged(Message);
      return;
    case win::WM_INITMENUPOPUP:
      InitMenuPopup(Message);
      return;
    case win::WM_ENTERIDLE:
      Message.Result = 0;
      return;
    case win::WM_ENTERMENULOOP:
      WMEnterMenuLoop(Message);
      return;
    case win::WM_EXITMENULOOP:
      WMExitMenuLoop(Message);
      return;
    case win::CM_MENUCHANGED:
      CMMenuChanged(Message);
      return;
    case SM_SKINEDITOR:
      EditorMessage(Message);
      return;
    case win::WM_COPYDATA:
      EditorCopyData(Message);
      return;
    case SM_NOREGION:
    case 0xB04C:
      Message.Result = 0;
      return;
    case WM_DWMSENDICONICTHUMBNAIL:
    case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
      // Without desktop composition there are no taskbar thumbnails or
      // live previews to give: the request is answered 0 either way.
      Message.Result = 0;
      return;
    case win::WM_PARENTNOTIFY:
      WMParentNotify(Message);
      return;
    case win::WM_NOTIFY:
      WMNotify(Message);
      return;
    case win::CM_CONTROLLISTCHANGE:
      CMControlListChange(Message);
      return;
    case win::CM_FLOAT:
      CMFloat(Message);
      return;
    case win::CM_PARENTCOLORCHANGED:
      CMParentColorChanged(Message);
      return;
    default:
      PassOn(Message);
      return;
  }
}

// ---------------------------------------------------------------- creation and set-up

void TsSkinProvider::WMNCCreate(TMessage& Message) {
  if (PassOn(Message) && !IsMDIChild(HostForm)) PrepareForm();
}

void TsSkinProvider::WMCreate(TMessage& Message) {
  if (IsMDIChild(HostForm)) {
    // A skinned MDI child in a parent without a provider: the main
    // form gets one through the dialog hook, so the frame around the
    // child is skinned too.
    if (!MDIParentProvider && gui::Application && gui::Application->MainForm() &&
        gui::Application->MainForm()->HandleAllocated())
      SkinTopLevelWindow(gui::Application->MainForm()->Handle());
    gui::TForm* active = MDIParentProvider && MDIParentProvider->HostForm
                             ? MDIParentProvider->HostForm->ActiveMDIChild()
                             : nullptr;
    OpenMaximizedPending = active && active->WindowState() == gui::wsMaximized;
  }
  if (PassOn(Message) && !IsMDIChild(HostForm)) PrepareForm();
}

void TsSkinProvider::CMVisibleChanged(TMessage& Message) {
  if (!PassOn(Message)) return;
  if (Message.WParam == 0) {
    if (FSkinData->CacheBitmap && !FormDestroying()) FSkinData->CacheBitmap->SetSize(0, 0);
    // Shown again, the form starts with no title button hot or pressed (a
    // form hidden by its close button would keep that one), and nothing of
    // them (fade, glow) nor a rubber band stays on the screen.
    if (FDrawNonClientArea) LetGoOfTitleButtons();
    CancelResizeFrame();
  } else if (HostForm->Parent()) {
    RepaintChildControls(HostForm);
  }
}

void TsSkinProvider::CMEnabledChanged(TMessage& Message) {
  if (PassOn(Message) && FDrawNonClientArea) {
    // A disabled form takes no clicks: no title button stays hot or pressed.
    if (!HostForm->Enabled()) LetGoOfTitleButtons();
    FSkinData->BgChanged = true;
    SendNCPaint(HostForm);
  }
}

void TsSkinProvider::CMShowingChanged(TMessage& Message) {
  // The framework shows or hides the form itself now.
  ShownByWindow = nullptr;
  if (!FDrawNonClientArea) {
    PassOn(Message);
    return;
  }
  if (!FormShowing()) {
    PassOn(Message);
    return;
  }
  if (IsMDIChild(HostForm) && (!MDIParentProvider || MDIParentProvider->ChangingSkin)) {
    PassOn(Message);
    return;
  }
  if (IsMDIForm(HostForm)) SetMDIHelper(true);
  StateFlags &= ~sfHideImage;
  // A minimize animation's image is stale once the form is shown anew (not
  // while that animation's own tick shows it).
  if (auto* timer = dynamic_cast<TacMinTimer*>(AnimTimer); timer && !timer->Busy()) rtl::FreeAndNil(AnimTimer);
  if (EditorPreviewMode && HostForm->HandleAllocated() && !AnnounceToEditor(HostForm->Handle())) return;
  if (!SkinFormMenus(Skinned())) return;
  // Controls added while the form was hidden are walked now (their
  // handlers may free the form with this provider).
  if (Adapter) {
    const rtl::TObjectWatch alive(this);
    Adapter->AddAllItems(nullptr);
    if (!alive.Alive()) return;
  }
  // A show animation without frames would show the final picture at once:
  // the form is then shown as it is.
  TsSkinManager* manager = Manager();
  TacFormShow* show = manager ? manager->AnimEffects()->FormShow() : nullptr;
  const win::HWND wnd = HostForm->Handle();
  ShowAnimationPending = show && show->Active() && show->Time() >= 12 && LayeredWindowsAvailable() &&
                         (IsMDIChild(HostForm) || !HostForm->Parent()) && wnd != EditorPreviewHandle;
  // What the animation takes is read now: the handlers run before it may
  // free the skin with its settings.
  const Integer showTime = show ? show->Time() : 0;
  const TacAnimType showMode = show ? show->Mode() : TacAnimType{};
  bool layered = false;
  uint8_t alpha = 255;
  // A child's handlers may free the form with this provider: false then.
  const auto ChildrenRedraw = [this](bool On) {
    const rtl::TObjectWatch alive(this);
    const TChildWalk walk(HostForm);
    for (Integer i = 0; walk.ControlAlive() && i < walk.Count(); ++i) {
      auto* child = dynamic_cast<gui::TWinControl*>(walk.At(i));
      if (child && child->Visible() && child->HandleAllocated()) child->Perform(win::WM_SETREDRAW, On ? 1 : 0, 0);
    }
    return alive.Alive();
  };
  // The form hears of its style and transparency changed: it may free
  // itself there.
  const rtl::TObjectWatch alive(this);
  if (ShowAnimationPending) {
    // Invisible (layered, or fully transparent) until the animation has
    // shown its last frame; the children wait for it too.
    FSkinData->Updating = true;
    ChangingSkin = true;
    layered = MakeWindowLayered(wnd, true);
    if (!alive.Alive()) return;
    if (layered) {
      UpdateRegion(false);
      SettingRegion = false;
    } else {
      alpha = HostForm->AlphaBlendValue();
      HostForm->SetAlphaBlendValue(0);
    }
    if (!alive.Alive() || !ChildrenRedraw(false)) return;
  } else {
    FSkinData->Updating = false;
  }
  // The new border's painting may free the form with this provider; the
  // children's handlers may have freed the skin: read afresh.
  manager = Manager();
  if (!UpdateExtBorders(manager && manager->ExtendedBorders()) || !PassOn(Message)) return;
  if (FSkinData->Skinned() || !ShowAnimationPending) {
    UpdateScrollAdapter();
    if (ShowAnimationPending) {
      if (!ChildrenRedraw(true)) return;
      if (layered) MakeWindowLayered(wnd, false);
      if (!alive.Alive()) return;
      ShowAnimationPending = false;
      FSkinData->Updating = false;
      // Its frames pump messages: the form may go meanwhile.
      AnimateFormShow(this, showTime, alpha, showMode);
      if (!alive.Alive()) return;
      SettingRegion = false;
      // However the animation ended, the form is drawn again.
      ChangingSkin = false;
      if (HostForm->HandleAllocated() && HostForm->Visible() &&
          !(win::GetWindowLongA(wnd, win::GWL_STYLE) & win::WS_VISIBLE)) {
        win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
        if (!alive.Alive()) return;
        win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
      }
      if (!layered && HostForm->AlphaBlendValue() == 0) HostForm->SetAlphaBlendValue(alpha);
      if (!alive.Alive()) return;
    } else {
      win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    }
    // The parent's frame waited while this maximized child was being shown.
    if (IsMDIChild(HostForm) && HostForm->HandleAllocated() && win::IsZoomed(wnd)) RefreshMDIParentFrame(true);
    return;
  }
  // No longer skinned while an animation was pending.
  if (!ChildrenRedraw(true)) return;
  win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & ~win::LONG(win::WS_EX_LAYERED));
  if (!alive.Alive()) return;
  ShowAnimationPending = false;
  ChangingSkin = false;
  win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
  SettingRegion = false;
}

// ---------------------------------------------------------------- painting

void TsSkinProvider::WMNCPaint(TMessage& Message) {
  if (FSkinData->SkinState & (ssUpdating | ssMenuChangePending)) return;
  if (HostForm->Parent()) {
    if (FSkinData->HoldPainting()) return;
  }
  if (!FDrawNonClientArea) {
    PassOn(Message);
    return;
  }
  if (win::IsIconic(HostForm->Handle())) FSkinData->BgChanged = true;
  // An MDI child painted before its first activation is prepared now.
  if (!SkinnedSysMenu && IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this && !PrepareForm())
    return;
  if (ShowAnimationPending || !FormShowing() || Has(this, rtl::csLoading) || FormDestroying() || !SkinnedSysMenu)
    return;
  if (!Adapter) CreateAdapter();
  PaintNonClient();
  Message.Result = 0;
}

void TsSkinProvider::WMPaint(TMessage& Message) {
  if (HostForm->ControlState().Contains(gui::csPaintCopy)) return;
  if (FSkinData->DrawsOwnBackground()) {
    if (!FormShowing()) {
      PassOn(Message);
      return;
    }
    const rtl::TObjectWatch alive(this), formAlive(HostForm);
    PaintClientArea(Message);
    if (!alive.Alive() || !formAlive.Alive()) return;
    if (OpenMaximizedPending) {
      OpenMaximizedPending = false;
      // The program's handling of the command may free the form.
      if (IsMDIChild(HostForm)) win::SendMessageA(HostForm->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
      if (!alive.Alive() || !formAlive.Alive()) return;
    }
    Message.Result = 0;
  } else {
    if (!FormShowing()) {
      PassOn(Message);
      return;
    }
    const win::HWND wnd = HostForm->Handle();
    if (FSkinData->BgChanged && !FormDestroying()) win::InvalidateRect(wnd, nullptr, win::TRUE);
    // The erasing it brings runs the program's handlers, which may free
    // the form.
    const rtl::TObjectWatch alive(this);
    win::PAINTSTRUCT ps;
    win::BeginPaint(wnd, &ps);
    win::EndPaint(wnd, &ps);
    Message.Result = 0;
    if (!alive.Alive()) return;
  }
  if (!ChangingSkin && HostForm->OnPaint()) HostForm->OnPaint()(HostForm);
}

void TsSkinProvider::WMEraseBkgnd(TMessage& Message) {
  if (!FormShowing()) {
    PassOn(Message);
    return;
  }
  if ((FSkinData->SkinState & ssUpdating) || FSkinData->Updating) return;
  const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  if (HostForm->ControlState().Contains(gui::csPaintCopy) || Message.WParam == win::WPARAM(Message.LParam)) {
    if (dc && !FSkinData->BgChanged) {
      if (FSkinData->DrawsOwnBackground())
        win::BitBlt(dc, 0, 0, HostForm->Width(), HostForm->Height(), FSkinData->CacheBitmap->Canvas()->Handle(),
                    OffsetX(), OffsetY(), win::SRCCOPY);
      else
        FillRectOnDC(dc, win::RECT{0, 0, HostForm->Width(), HostForm->Height()}, FSkinData->GetStateColor(0));
    }
    Message.Result = 1;
    return;
  }
  if (FSkinData->DrawsOwnBackground()) {
    win::RECT clip{};
    if (dc && win::GetClipBox(dc, &clip) != win::NULLREGION && clip.right > clip.left && clip.bottom > clip.top) {
      Message.Result = 1;
      return;
    }
    RepaintChildControls(HostForm);
    return;
  }
  EraseClientArea(dc);
  Message.Result = 1;
}

void TsSkinProvider::WMPrint(TMessage& Message) {
  if (Has(this, rtl::csLoading) || HostForm->FormState().Contains(gui::fsCreating) || FormDestroying()) return;
  if (IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this) {
    gui::TForm* active = MDIParentProvider->HostForm->ActiveMDIChild();
    if (active && active != HostForm && active->WindowState() == gui::wsMaximized) return;
  }
  if (!MakeMenusReady()) return;
  FSkinData->Updating = false;
  const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  if (!dc) return;
  const win::HWND wnd = HostForm->Handle();
  const bool mdiParent = IsMDIForm(HostForm);
  if (ExtBorder) {
    // The whole image, frame and shadow as the border window shows them.
    if (FSkinData->BgChanged && !PaintFormCache()) return;
    if (gui::TBitmap* image = FSkinData->CacheBitmap)
      win::BitBlt(dc, 0, 0, image->Width(), image->Height(), image->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  } else if (FDrawNonClientArea) {
    if (!HasNonClientArea() && HasSizingFrame(wnd)) {
      if (FSkinData->BgChanged && !PaintFormCache()) return;
      gui::TBitmap* image = FSkinData->CacheBitmap;
      if (image && image->Width() > 0) {
        const Integer b = HostForm->BorderWidth() + 3, w = HostForm->Width(), h = HostForm->Height();
        const win::HDC src = image->Canvas()->Handle();
        win::BitBlt(dc, 0, 0, w, b, src, 0, 0, win::SRCCOPY);
        win::BitBlt(dc, 0, b, b, image->Height(), src, 0, b, win::SRCCOPY);
        win::BitBlt(dc, image->Width() - b, b, b, image->Height(), src, image->Width() - b, b, win::SRCCOPY);
        win::BitBlt(dc, b, h - b, w - b, b, src, b, h - b, win::SRCCOPY);
      }
    } else if (!CopyFrameToDC(dc)) {
      return;
    }
  }
  {
    TSavedDC saved(dc);
    win::POINT old{};
    // Moved from where the caller put it: a parent printing this form as
    // its child hands a DC whose origin is already at the form's place.
    win::OffsetWindowOrgEx(dc, -OffsetX(), -OffsetY(), &old);
    win::IntersectClipRect(dc, 0, 0, GetClientWidth(wnd), GetClientHeight(wnd));
    // The children's painting may free the form with this provider.
    const rtl::TObjectWatch alive(this);
    if (ExtBorder) {
      if (!mdiParent) PaintGraphicControls(dc, HostForm, win::POINT{0, 0}, true);
    } else if (FSkinData->SkinState & ssUniformBg) {
      {
        TSavedDC inner(dc);
        ExcludeGraphicChildren(dc, HostForm, 0, 0);
        PaintClientBackground(dc, false);
      }
      if (alive.Alive() && !mdiParent) PaintGraphicControls(dc, HostForm, win::POINT{0, 0}, true);
    } else {
      PaintClientBackground(dc, false);
    }
    if (!alive.Alive()) return;
    // The client window of an MDI parent, at its own place in the picture.
    if (mdiParent && HostForm->ClientHandle()) {
      win::RECT client{};
      win::GetWindowRect(HostForm->ClientHandle(), &client);
      win::POINT origin{0, 0};
      win::ClientToScreen(wnd, &origin);
      TSavedDC inner(dc);
      win::POINT previous{};
      win::OffsetWindowOrgEx(dc, -(client.left - origin.x), -(client.top - origin.y), &previous);
      win::SendMessageA(HostForm->ClientHandle(), win::WM_PRINT, Message.WParam, Message.LParam);
    }
    // The form's own painting, in client coordinates as when it paints
    // itself.
    if (alive.Alive() && HostForm->OnPaint()) {
      gui::TCanvas* canvas = HostForm->Canvas();
      const win::HDC previous = canvas->HandleAllocated() ? canvas->Handle() : nullptr;
      canvas->SetHandle(dc);
      rtl::TFinally restore([&, alive = rtl::TObjectWatch(this)] {
        if (alive.Alive()) canvas->SetHandle(previous);
      });
      HostForm->OnPaint()(HostForm);
    }
    // The child windows over it, the lowest first, each as it prints
    // itself: the picture of the whole form (what a hide or minimize fades,
    // what the border window shows while the form is hidden under it)
    // otherwise has holes where its controls are.
    if ((Message.LParam & win::PRF_CHILDREN) && alive.Alive() && HostForm->HandleAllocated()) {
      std::vector<win::HWND> children;
      for (win::HWND c = win::GetWindow(wnd, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        children.push_back(c);
      win::POINT origin{0, 0};
      win::ClientToScreen(wnd, &origin);
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A child's printing may free others, the form or this provider.
        const win::HWND child = *it;
        if (child == HostForm->ClientHandle() || !win::IsWindow(child) ||
            !(win::GetWindowLongA(child, win::GWL_STYLE) & win::WS_VISIBLE))
          continue;
        win::RECT r{};
        win::GetWindowRect(child, &r);
        TSavedDC inner(dc);
        win::POINT previous{};
        win::OffsetWindowOrgEx(dc, -(r.left - origin.x), -(r.top - origin.y), &previous);
        win::SendMessageA(child, win::WM_PRINT, Message.WParam, Message.LParam | win::PRF_NONCLIENT);
        if (!alive.Alive()) return;
      }
    }
  }
}

void TsSkinProvider::WMSetText(TMessage& Message) {
  if (!FormShowing() || HostForm->FormState().Contains(gui::fsCreating) || !FDrawNonClientArea) {
    PassOn(Message);
    return;
  }
  rtl::FreeAndNil(GlowImageA);
  rtl::FreeAndNil(GlowImageB);
  if (IsMDIChild(HostForm) && win::IsZoomed(HostForm->Handle()) && MDIParentProvider &&
      MDIParentProvider != this) {
    MDIParentProvider->FSkinData->BgChanged = true;
    MDIParentProvider->ShowCaptionCover();
    PassOn(Message);
    if (MDIParentProvider) MDIParentProvider->HideCaptionCover();
    return;
  }
  FSkinData->BgChanged = true;
  ShowCaptionCover();
  if (!PassOn(Message)) return;
  HideCaptionCover();
  // The system painted its own caption under the cover: the skinned frame
  // goes back over it, running the form's handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  SendNCPaint(HostForm);
  if (alive.Alive() && ExtBorder) ExtBorder->UpdateBorder(true, 255);
}

void TsSkinProvider::WMSetIcon(TMessage& Message) {
  if (Has(this, rtl::csLoading) || Message.LParam == 0 || AnimationRunning || !FormShowing()) {
    PassOn(Message);
    return;
  }
  // The system would paint its own caption with the new icon. The form
  // hears of its drawing held and let go: it may free itself there.
  const bool bracket = !DwmCompositionEnabled();
  const rtl::TObjectWatch alive(this);
  if (bracket) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 0, 0);
  if (!alive.Alive() || !PassOn(Message)) return;
  if (bracket) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 1, 0);
  if (alive.Alive()) RepaintFrame();
}

void TsSkinProvider::WMSysColorChange(TMessage& Message) {
  if (PassOn(Message)) RefreshMainMenu();
}

void TsSkinProvider::WMSettingChange(TMessage& Message) {
  FSkinData->BgChanged = true;
  // A taskbar that moved changes where the minimize animation aims.
  if (Message.WParam == win::SPI_SETWORKAREA)
    if (auto* timer = dynamic_cast<TacMinTimer*>(AnimTimer)) timer->RereadTaskbar();
  PassOn(Message);
}

void TsSkinProvider::WMSetRedraw(TMessage& Message) {
  if (Message.WParam == 1)
    RedrawLockCount = std::max<Integer>(RedrawLockCount - 1, 0);
  else
    ++RedrawLockCount;
  PassOn(Message);
}

// ---------------------------------------------------------------- activation, showing and hiding

void TsSkinProvider::WMNCActivate(TMessage& Message) {
  StateFlags |= sfActivating;
  rtl::TFinally done([this, alive = rtl::TObjectWatch(this)] {
    if (alive.Alive()) StateFlags &= ~sfActivating;
  });
  CaptionActive = Message.WParam != 0;
  if (!CaptionActive && LastShowKind == 3) {
    LastShowKind = 0;
  } else if (LastShowKind == 3) {
    FSkinData->Updating = true;
  } else {
    FSkinData->BgChanged = true;
    FSkinData->Updating = false;
  }
  if (FormShowing()) {
    const bool cover = !(ShowAnimationPending || InitPending) && !HostForm->OnPaint();
    // The form hears of its drawing held and let go: it may free itself
    // there.
    const rtl::TObjectWatch alive(this);
    if (ShowAnimationPending || InitPending) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 0, 0);
    else if (cover) ShowCaptionCover();
    if (!alive.Alive() || !PassOn(Message)) return;
    if (ShowAnimationPending || InitPending) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 1, 0);
    else HideCaptionCover();
    if (!alive.Alive()) return;
  } else if (!PassOn(Message)) {
    return;
  }
  // A new MDI child's first showing: it is prepared, and the parent's menu
  // line makes room for what it brings.
  if (IsMDIChild(HostForm) && HostForm->FormState().Contains(gui::fsCreatedMDIChild) && HostForm->Visible() &&
      MDIParentProvider && MDIParentProvider != this && MDIParentProvider->MDIHelper) {
    // Preparing this form and the parent's menu line paint frames, whose
    // handlers may free either form (the parent's going clears
    // MDIParentProvider).
    const rtl::TObjectWatch alive(this);
    if (!SkinnedSysMenu && !PrepareForm()) return;
    TsSkinProvider* parent = MDIParentProvider;
    if (parent && parent != this && parent->MDIHelper) {
      const rtl::TObjectWatch parentAlive(parent);
      parent->FSkinData->BgChanged = true;
      parent->MenuLineCountCache = -1;
      parent->MDIHelper->RefreshMenuLine();
      if (!alive.Alive()) return;
      if (parentAlive.Alive() && parent->HostForm->ClientHandle()) {
        win::SendMessageA(parent->HostForm->ClientHandle(), win::WM_NCPAINT, 1, 0);
        if (!alive.Alive()) return;
      }
    }
  }
  if (HostForm->FormState().Contains(gui::fsCreating)) return;
  if (HasNonClientArea() && ShowsMDIChildButtons()) {
    gui::TForm* child = HostForm->ActiveMDIChild();
    if (Message.WParam != 0 || (child && gui::Screen->ActiveForm() == child)) {
      CaptionActive = true;
      MenuLineCountCache = -1;
    }
  }
  if (!AnimTimer || !AnimTimer->Enabled()) {
    // The painting runs OnPaint, which may free the form and this provider.
    const rtl::TObjectWatch alive(this);
    SendNCPaint(HostForm);
    if (!alive.Alive() || (ExtBorder && !ExtBorder->UpdateBorder(true, 255))) return;
  }
  if (SkinFormMenus(Skinned())) MakeMenusReady();
}

void TsSkinProvider::WMActivate(TMessage& Message) {
  if (!PassOn(Message) || !FormShowing() || HostForm->FormState().Contains(gui::fsCreating)) return;
  if (!ScrollAdapter && FDrawNonClientArea) UpdateScrollAdapter();
  MenuLineCountCache = -1;
  if ((Message.WParam & 0xFFFF) == win::WA_ACTIVE) {
    if (!SkinFormMenus(true)) return;
    if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
    if (HostForm->BorderStyle() == gui::bsNone) RepaintChildControls(HostForm);
  }
}

void TsSkinProvider::WMShowWindow(TMessage& Message) {
  // Shown while the framework holds the form hidden (its show sets the
  // form showing first): nobody else readies it for the screen.
  if (Message.WParam == 1 && !IsMDIChild(HostForm) && HostForm->HandleAllocated() && !HostForm->Showing())
    ShownByWindow = HostForm->Handle();
  else if (Message.WParam == 0)
    ShownByWindow = nullptr;
  if (!IsMDIChild(HostForm) && Message.WParam == 1) {
    StateFlags &= sfRestoring;
    // Shown again: a hold a hide took on the border window ends.
    if (ExtBorder) ExtBorder->Showing = false;
  }
  if (!IsMDIChild(HostForm) && Message.LParam == win::SW_PARENTCLOSING && LastShowKind != 0)
    LastShowKind = win::IsIconic(HostForm->Handle()) ? 2 : win::IsZoomed(HostForm->Handle()) ? 3 : 1;
  // The main form coming back with the application: its restore animation
  // shows it.
  TsSkinManager* manager = Manager();
  const bool animatedReturn = !IsMDIChild(HostForm) && Message.LParam == win::SW_PARENTOPENING && manager &&
                              manager->AnimEffects()->Minimizing()->Active() && IsMainForm(HostForm);
  if (!PassOn(Message) || animatedReturn || Message.WParam != 1) return;
  if (IsMDIForm(HostForm)) {
    // Children made before the parent was skinned get their providers
    // through the dialog hook. A child's handlers, asked or adopted, may
    // free this form or its provider: the walk ends there.
    const rtl::TObjectWatch alive(this), formAlive(HostForm);
    for (Integer i = 0; alive.Alive() && formAlive.Alive() && i < HostForm->MDIChildCount(); ++i) {
      gui::TForm* child = HostForm->MDIChildren(i);
      if (!child || !child->HandleAllocated()) continue;
      const rtl::TObjectWatch childAlive(child);
      if (SendSkinCommand(child->Handle(), scIsSkinned, 0) != 1 && alive.Alive() && formAlive.Alive() &&
          childAlive.Alive() && child->HandleAllocated())
        SkinTopLevelWindow(child->Handle());
    }
    if (!alive.Alive() || !formAlive.Alive()) return;
  }
  if (HostForm->Parent() && !IsMDIChild(HostForm)) {
    FSkinData->SkinState &= uint16_t(~ssUniformBg);
    FSkinData->BgChanged = true;
  }
}

void TsSkinProvider::WMClose(TMessage& Message) {
  // The picture the hide animation fades is taken while the form is
  // still whole.
  if (HidesAnimated() && !(StateFlags & sfHideImage) && FormShowing()) {
    StateFlags |= sfHideImage;
    // Its painting may free the form with this provider.
    if (!CopyFormImage(FSkinData->CacheBitmap, this)) return;
    ShowWholeOnBorder();
  }
  if (!PassOn(Message)) return;
  StateFlags &= ~sfHideImage;
  if (ExtBorder && ExtBorder->Showing && !FormDestroying() && HostForm->HandleAllocated() &&
      win::IsWindowVisible(HostForm->Handle())) {
    // Not closed after all: the border window is the form's again.
    ExtBorder->Showing = false;
    FSkinData->BgChanged = true;
    ExtBorder->UpdateBorder(true, 255);
  }
}

void TsSkinProvider::WMQueryEndSession(TMessage& Message) {
  ShutdownRequested = true;
  const rtl::TObjectWatch alive(this);
  while (BusyCounter > 0 && alive.Alive()) gui::Application->ProcessMessages();
  if (alive.Alive()) PassOn(Message);
}

bool TsSkinProvider::HidesAnimated() {
  TsSkinManager* manager = Manager();
  if (!manager || !LayeredWindowsAvailable() || !FDrawNonClientArea || NoAnimation) return false;
  TacFormHide* hide = manager->AnimEffects()->FormHide();
  return hide->Active() && hide->Time() >= 12;
}

void TsSkinProvider::WMWindowPosChanged(TMessage& Message) {
  if (const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam)) {
    // Hidden, nothing of the title buttons stays on the screen; sized, the
    // buttons move and a fade would stay where they were.
    if ((pos->flags & win::SWP_HIDEWINDOW) && FDrawNonClientArea) LetGoOfTitleButtons();
    else if (!(pos->flags & win::SWP_NOSIZE)) StopButtonAnimations();
  }
  if (FadesAsItHides(reinterpret_cast<const win::WINDOWPOS*>(Message.LParam))) {
    // The form goes at once; its picture fades on its own window.
    if (!PassOn(Message)) return;
    NoAnimation = true;
    // Its painting of the form image may free the form and this provider.
    const rtl::TObjectWatch alive(this);
    rtl::TFinally done([this, &alive] {
      if (!alive.Alive()) return;
      NoAnimation = false;
      // A cover the animation did not take goes with it.
      rtl::FreeAndNil(HideCover);
    });
    AnimateFormHide(this);
    if (!alive.Alive()) return;
  } else if (!PassOn(Message)) {
    return;
  }
  const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
  if (pos && (pos->flags & win::SWP_HIDEWINDOW)) ShownByWindow = nullptr;
  if (pos && (pos->flags & win::SWP_SHOWWINDOW) && ShownBehindFramework() && !HostForm->Showing() &&
      !PrepareShownByWindow())
    return;
  if (!ShownInactive(reinterpret_cast<const win::WINDOWPOS*>(Message.LParam))) return;
  BorderFollowsForm(reinterpret_cast<const win::WINDOWPOS*>(Message.LParam));
}

bool TsSkinProvider::PrepareShownByWindow() {
  if (!FDrawNonClientArea || !HostForm->HandleAllocated()) return true;
  StateFlags &= ~sfHideImage;
  FSkinData->Updating = false;
  FSkinData->BgChanged = true;
  RegionOutdated = true;
  if (!SkinFormMenus(Skinned())) return false;
  if (Adapter) {
    // The controls' handlers may free the form with this provider.
    const rtl::TObjectWatch alive(this);
    Adapter->AddAllItems(nullptr);
    if (!alive.Alive()) return false;
  }
  TsSkinManager* manager = Manager();
  // The border window's painting may free the form with this provider.
  if (!UpdateExtBorders(manager && manager->ExtendedBorders())) return false;
  UpdateScrollAdapter();
  const rtl::TObjectWatch alive(this);
  win::RedrawWindow(HostForm->Handle(), nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
  return alive.Alive() && HostForm->HandleAllocated();
}

// Shown without being activated, the form hears of no activation: its
// caption would keep the look it had before (active from creation) next to
// the window that really is active. Child forms never hear of one and keep
// theirs. False when the repaint freed the provider.
bool TsSkinProvider::ShownInactive(const win::WINDOWPOS* Pos) {
  if (!Pos || !(Pos->flags & win::SWP_SHOWWINDOW) || !(Pos->flags & win::SWP_NOACTIVATE) || !CaptionActive ||
      !HostForm->HandleAllocated())
    return true;
  const win::HWND wnd = HostForm->Handle();
  if ((win::GetWindowLongA(wnd, win::GWL_STYLE) & win::WS_CHILD) || win::GetActiveWindow() == wnd) return true;
  CaptionActive = false;
  const rtl::TObjectWatch alive(this);
  RepaintFrame();
  return alive.Alive() && HostForm->HandleAllocated();
}

bool TsSkinProvider::FadesAsItHides(const win::WINDOWPOS* Pos) {
  if (!Pos || !(Pos->flags & win::SWP_HIDEWINDOW) || !HidesAnimated()) return false;
  gui::TBitmap* image = FSkinData->CacheBitmap;
  return image && image->Width() != 0 && !win::IsIconic(HostForm->Handle()) &&
         !(Manager()->ShowState == 2 && IsMainForm(HostForm));
}

// ---------------------------------------------------------------- size and position

// The corner images of the client drawn at the old right edge go with it.
void TsSkinProvider::InvalidateClientCorners() {
  InvalidateCornerImages(HostForm->Handle(), Manager(), FSkinData->SectionIndex, PrevClientRect,
                         !FSkinData->DrawsOwnBackground());
}

// The size did not change the form's image: only an MDI parent's frame and
// a maximized child's parent are told.
void TsSkinProvider::SizeKeptImage(TMessage& Message) {
  // The frame's painting runs the form's handlers, which may free the form
  // and this provider.
  const rtl::TObjectWatch alive(this);
  if (IsMDIForm(HostForm) && FSkinData->DrawsOwnBackground()) SendNCPaint(HostForm);
  if (!alive.Alive()) return;
  if (IsMDIChild(HostForm) && Message.WParam == win::SIZE_MAXIMIZED &&
      HostForm->WindowState() == gui::wsMaximized && MDIParentProvider && MDIParentProvider != this) {
    MDIParentProvider->FSkinData->BgChanged = true;
    MDIParentProvider->MenuLineChanged = true;
    win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
  }
}

// The form's image no longer fits: frame, region, children whose background
// follows the size, and the client are made again.
void TsSkinProvider::SizeChangedImage(Integer Width, Integer Height) {
  RegionOutdated = true;
  FSkinData->BgChanged = true;
  gui::TBitmap* image = FSkinData->CacheBitmap;
  const bool imageLarger = FSkinData->DrawsOwnBackground() && image &&
                           (image->Width() > HostForm->Width() || image->Height() > HostForm->Height());
  const bool barShown = ScrollAdapter && ((ScrollAdapter->HBar && ScrollAdapter->HBar->Shown) ||
                                          (ScrollAdapter->VBar && ScrollAdapter->VBar->Shown));
  const rtl::TObjectWatch check(this);
  if (FDrawNonClientArea && ExtBorder && FResizeMode == rmStandard && !barShown) {
    StateFlags |= sfSizing;
    rtl::TFinally sized([this, check] {
      if (check.Alive()) StateFlags &= ~sfSizing;
    });
    ExtBorder->UpdateBorder(true, 255);
  }
  if (!check.Alive()) return;
  SendNCPaint(HostForm);
  if (!check.Alive() || FSkinData->Updating) return;
  if (((FSkinData->BgKind & bkHeightVaries) && Height != PrevClientRect.bottom) ||
      ((FSkinData->BgKind & bkWidthVaries) && Width != PrevClientRect.right)) {
    // Children whose see-through face shows the form's background paint again.
    TMessage changed{SkinCommandMessage, SkinCommandWParam(scBgChanged, 1), 0, 0};
    BroadcastToChildControls(HostForm, changed);
    if (!check.Alive()) return;
  }
  RepaintChildControls(HostForm);
  if (!check.Alive()) return;
  const win::HWND wnd = HostForm->Handle();
  const win::UINT redraw = win::RDW_INVALIDATE | win::RDW_NOERASE | win::RDW_UPDATENOW | win::RDW_NOFRAME;
  if (!ExtBorder || barShown) {
    win::RedrawWindow(wnd, nullptr, nullptr, redraw);
  } else {
    if (!ExtBorder->AForm) ExtBorder->CreateBorderWindow();
    win::RedrawWindow(wnd, nullptr, nullptr, redraw);
    if (!check.Alive()) return;
    if (ExtBorder && ExtBorder->AForm)
      win::SetWindowPos(ExtBorder->AForm->Handle(), wnd, 0, 0, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE | win::SWP_NOREDRAW |
                            win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
  }
  if (!check.Alive()) return;
  // What the larger image left outside the new client is not in any update
  // region the redraw made.
  if (imageLarger && !CompositionAtCreate) win::InvalidateRect(wnd, nullptr, win::FALSE);
}

void TsSkinProvider::WMSize(TMessage& Message) {
  if (FSkinData->Updating) {
    FSkinData->BgChanged = true;
    PassOn(Message);
    return;
  }
  const Integer w = GetClientWidth(HostForm->Handle()), h = GetClientHeight(HostForm->Handle());
  const bool grew = w > PrevClientRect.right || h > PrevClientRect.bottom;
  const bool shrank = w < PrevClientRect.right || h < PrevClientRect.bottom;
  TsSkinManager* manager = Manager();
  if (GripVisible() && manager) {
    const Integer grip = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "GRIPIMAGE");
    if (manager->IsValidMaskIndex(grip)) {
      const Integer gw = MaskFrameWidth(manager->ma[size_t(grip)]), gh = MaskFrameHeight(manager->ma[size_t(grip)]);
      if (grew && !FSkinData->DrawsOwnBackground() && PrevClientRect.right > 0) {
        win::RECT r{PrevClientRect.right - gw, PrevClientRect.bottom - gh, PrevClientRect.right, PrevClientRect.bottom};
        win::InvalidateRect(HostForm->Handle(), &r, win::TRUE);
      }
      if (shrank) {
        win::RECT r{w - gw, h - gh, w, h};
        win::InvalidateRect(HostForm->Handle(), &r, !FSkinData->DrawsOwnBackground());
      }
    }
  }
  if (shrank || PrevClientRect.right <= PrevClientRect.left) InvalidateClientCorners();
  rtl::FreeAndNil(GlowImageA);
  rtl::FreeAndNil(GlowImageB);
  MenuLineCountCache = -1;
  if (HostForm->Parent()) {
    if (!PassOn(Message)) return;
  } else {
    FSkinData->Updating = true;
    bool alive = false;
    {
      rtl::TFinally restore([this, check = rtl::TObjectWatch(this)] {
        if (check.Alive()) FSkinData->Updating = false;
      });
      alive = PassOn(Message);
    }
    if (!alive) return;
  }
  const rtl::TObjectWatch check(this);
  if (!AnimationRunning) {
    if (!FormShowing())
      FSkinData->BgChanged = true;
    else if (!CacheSizeChanged() || (win::IsIconic(HostForm->Handle()) && CompositionAtCreate))
      SizeKeptImage(Message);
    else
      SizeChangedImage(w, h);
  }
  if (check.Alive()) PrevClientRect = win::RECT{0, 0, w, h};
}

void TsSkinProvider::WMMove(TMessage& Message) {
  StopButtonAnimations();
  PassOn(Message);
}

void TsSkinProvider::WMSizing(TMessage& Message) {
  if (PassOn(Message) && ExtBorder) ExtBorder->UpdateBorder(false, 255);
}

void TsSkinProvider::WMExitSizeMove(TMessage& Message) {
  if (!PassOn(Message)) return;
  // Dialogs with border windows of their own put them right again. A
  // dialog's handlers may free the skin, and the hook's list with it.
  if (ExtBorder && HookedWindows && HookedDialogWindow)
    for (Integer i = 0; HookedWindows && HookedDialogWindow && i < HookedWindows->Count(); ++i)
      if (win::HWND dialog = HookedDialogWindow(HookedWindows->Items(i)))
        SendSkinCommand(dialog, scUpdateBorderForm, 0);
}

void TsSkinProvider::WMActivateApp(TMessage& Message) {
  if (PassOn(Message) && ExtBorder && !(StateFlags & sfMinimizing)) ExtBorder->UpdateBorder(false, 255);
}

void TsSkinProvider::WMStyleChanged(TMessage& Message) {
  if (!PassOn(Message)) return;
  const auto* styles = reinterpret_cast<const win::STYLESTRUCT*>(Message.LParam);
  if (win::WPARAM(Message.WParam) == win::WPARAM(win::GWL_EXSTYLE) && styles &&
      !(StateFlags & (sfMoveBlend | sfMinimizing | sfRestoring)) && ExtBorder &&
      ((styles->styleOld ^ styles->styleNew) & win::WS_EX_LAYERED))
    ExtBorder->UpdateBorder(true, 255);
}

void TsSkinProvider::WMChildActivate(TMessage& Message) {
  if (!PassOn(Message)) return;
  // The refresh may free this form (and with it the MDI parent's provider,
  // whose global reference it then clears).
  const rtl::TObjectWatch alive(this);
  RefreshMainMenu();
  if (!alive.Alive()) return;
  if (MDIParentProvider && MDIParentProvider->MDIHelper) {
    gui::TForm* active = MDIParentProvider->HostForm->ActiveMDIChild();
    if (active && active->WindowState() == gui::wsMaximized) MDIParentProvider->MDIHelper->RefreshMenuLine();
  }
}

// ---------------------------------------------------------------- menus

void TsSkinProvider::WMMeasureItem(TMessage& Message) {
  // An item of the form's menu bar is measured by the skinned menus.
  TsSkinManager* manager = Manager();
  auto* measure = reinterpret_cast<win::MEASUREITEMSTRUCT*>(Message.LParam);
  if (DrawsMenuLine() && manager && measure && measure->CtlType == win::ODT_MENU) {
    TsSkinableMenus* menus = SkinableMenusOf(manager);
    gui::TMenuItem* item = HostForm->Menu()->FindItem(measure->itemID);
    // A bar item added since the menus were skinned (the system lays the
    // bar out before the form hears of the change) gets the skinned
    // handlers now, so that it is measured as the line draws it.
    if (menus && item && Skinned() && FDrawNonClientArea && manager->SkinnedPopups() &&
        TsSkinableMenus::IsMainMenuTopItem(item) && item->GetParentMenu()->OwnerDraw() &&
        (!item->OnAdvancedDrawItem() || !item->OnMeasureItem())) {
      // The bar told of the change runs the program's handlers, which may
      // free the item, the form with this provider or the skin.
      const rtl::TObjectWatch alive(this), itemAlive(item), skinAlive(manager);
      menus->AttachMenuItem(item, true);
      if (!alive.Alive()) return;
      if (!itemAlive.Alive() || !skinAlive.Alive()) item = nullptr;
    }
    if (menus && item) {
      gui::TCanvas* canvas = HostForm->Canvas();
      const bool held = canvas->HandleAllocated();
      Integer width = Integer(measure->itemWidth), height = Integer(measure->itemHeight);
      menus->MeasureMenuBarItem(item, canvas, width, height);
      // The window DC the measuring made the canvas take is given back:
      // kept, it would go on clipping to what was visible now (nothing,
      // while a skin change has the form's drawing off) and the next
      // painting through the canvas would draw nothing.
      if (auto* own = dynamic_cast<gui::TControlCanvas*>(canvas); own && !held && canvas->LockCount() == 0)
        own->FreeHandle();
      measure->itemWidth = win::UINT(width);
      measure->itemHeight = win::UINT(height);
    }
  }
  PassOn(Message);
}

void TsSkinProvider::WMContextMenu(TMessage& Message) {
  // The form's popup menu is drawn by the skinned menus when popups are.
  TsSkinManager* manager = Manager();
  const rtl::TObjectWatch alive(this);  // the menu's change may free the form
  if (gui::TPopupMenu* popup = HostForm->PopupMenu(); popup && manager)
    if (TsSkinableMenus* menus = SkinableMenusOf(manager)) menus->AttachToMenu(popup, manager->SkinnedPopups());
  if (alive.Alive()) PassOn(Message);
}

void TsSkinProvider::WMEnterMenuLoop(TMessage& Message) {
  if (IsMDIForm(HostForm) && !InMenuLoop && ShowsMaximizedMDIChild()) {
    InMenuLoop = true;
    ShowMDIIconsForm();
  }
  PassOn(Message);
}

void TsSkinProvider::WMExitMenuLoop(TMessage& Message) {
  InMenuLoop = false;
  rtl::FreeAndNil(MDIIconsForm);
  PassOn(Message);
}

void TsSkinProvider::CMMenuChanged(TMessage& Message) {
  // A form shown with its window's own show command shows its menu line too.
  if (HostForm->FormState().Contains(gui::fsCreating) || (!HostForm->Visible() && !ShownBehindFramework()) ||
      ChangingSkin) {
    PassOn(Message);
    return;
  }
  if (FSkinData->SkinState & ssUpdating) {
    FSkinData->SkinState |= ssMenuChangePending;
    return;
  }
  MenuLineCountCache = -1;
  MenuLineChanged = true;
  FSkinData->BgChanged = true;
  if (!PassOn(Message) || !HostForm->HandleAllocated()) return;
  // The drop-downs of items added while the form shows are skinned too
  // (items with handlers of their own keep them).
  TsSkinManager* manager = Manager();
  TsSkinableMenus* menus = SkinableMenusOf(manager);
  // Painting the line runs the form's handlers, which may free it and this
  // provider with it.
  const rtl::TObjectWatch alive(this);
  if (menus && manager->IsDefault() && !Designing() && Skinned() && manager->SkinnedPopups() && DrawsMenuLine()) {
    gui::TMenuItem* bar = HostForm->Menu()->Items();
    for (Integer i = 0; i < bar->Count(); ++i) menus->AttachItems(bar->Items(i), true);
  }
  // The system drew the frame for the new bar before this message came,
  // from the old image: the line is painted again, on the border window
  // too.
  InvalidateMenuLine();
  if (alive.Alive() && ExtBorder) ExtBorder->UpdateBorder(true, 255);
}

// ---------------------------------------------------------------- child controls and MDI

void TsSkinProvider::WMParentNotify(TMessage& Message) {
  const uint16_t event = uint16_t(Message.WParam);
  if (!PassOn(Message)) return;
  if (Has(this, rtl::csLoading) || Has(HostForm, rtl::csLoading) ||
      (event != win::WM_CREATE && event != win::WM_DESTROY))
    return;
  // A control whose window was just made (one added to the shown form, or
  // the children of a page shown for the first time) gets its adapter
  // now: it had none at the first walk.
  // Adapting and telling the children run their handlers, which may free
  // the form and this provider with it.
  const rtl::TObjectWatch alive(this);
  if (event == win::WM_CREATE && Adapter) Adapter->AddAllItems(nullptr);
  if (!alive.Alive()) return;
  TMessage state{SkinCommandMessage, SkinCommandWParam(scSkinState), 1, 0};
  BroadcastToChildControls(HostForm, state);
  if (alive.Alive() && FDrawNonClientArea && ScrollAdapter) ScrollAdapter->UpdateScrollBars(true);
}

void TsSkinProvider::WMNotify(TMessage& Message) {
  if (!PassOn(Message)) return;
  // A tab control that changed its page may show controls never walked.
  const auto* header = reinterpret_cast<const win::NMHDR*>(Message.LParam);
  if (header && header->code == win::TCN_SELCHANGE && Adapter) Adapter->AddAllItems(nullptr);
}

void TsSkinProvider::CMControlListChange(TMessage& Message) {
  // The control named is the framework's, alive as it is told; the handlers
  // run from here on (the program's, the adapter's, the children's) may
  // free it, or the form and this provider.
  auto* control = reinterpret_cast<gui::TControl*>(Message.WParam);
  const rtl::TObjectWatch controlAlive(control);
  const rtl::TObjectWatch alive(this);
  if (!PassOn(Message)) return;
  if (!control || !controlAlive.Alive() || Has(control, rtl::csDestroying)) return;
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(control); windowed && Adapter) {
    Adapter->AddItem(windowed);
    if (!alive.Alive() || !controlAlive.Alive()) return;
    TMessage state{SkinCommandMessage, SkinCommandWParam(scSkinState), 1, 0};
    BroadcastToChildControls(windowed, state);
    if (!alive.Alive() || !controlAlive.Alive()) return;
  }
  TMessage state{SkinCommandMessage, SkinCommandWParam(scSkinState), 1, 0};
  control->Dispatch(state);
}

void TsSkinProvider::CMFloat(TMessage& Message) {
  TsSkinManager* manager = Manager();
  if (!PassOn(Message)) return;
  if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, true, ScrollAdapter);
  TMessage refresh{SkinCommandMessage, SkinCommandWParam(scSkinRefresh), win::LPARAM(manager), 0};
  FormWindowProc(refresh);
}

// The first notification a form gets when it is put into another control:
// its window is kept, so nothing else tells the border window that a form
// with a parent has none.
void TsSkinProvider::CMParentColorChanged(TMessage& Message) {
  if (!PassOn(Message) || !HostForm->Parent()) return;
  TsSkinManager* manager = Manager();
  UpdateExtBorders(manager && manager->ExtendedBorders());
}

void TsSkinProvider::WMMDIActivate(TMessage& Message) {
  if (!PassOn(Message) || !IsMDIChild(HostForm)) return;
  const rtl::TObjectWatch alive(this);
  TsSkinProvider* parent = MDIParentProvider;
  if (parent && parent != this && !Has(parent, rtl::csDestroying) && !FormDestroying()) {
    if (HostForm->HandleAllocated() && win::IsZoomed(HostForm->Handle())) {
      parent->FSkinData->BgChanged = true;
      SendNCPaint(parent->HostForm);
      // The parent's handlers may free it, or this child: neither is
      // named once gone.
      if (!alive.Alive()) return;
      RefreshMDIParentFrame(true);
    } else {
      MenusReady = false;
      parent->MenuLineChanged = true;
      parent->FSkinData->BgChanged = true;
      parent->MenuLineCountCache = -1;
      SendNCPaint(parent->HostForm);
    }
  }
  if (alive.Alive()) CurrentMDIChildProvider = this;
}

// ---------------------------------------------------------------- caption cover

void TsSkinProvider::ShowCaptionCover() {
  if (!FDrawNonClientArea || ChangingSkin || RedrawLockCount > 0 || (StateFlags & sfMoveBlend)) return;
  if (IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider->RedrawLockCount > 0) return;
  if (!HostForm->HandleAllocated() || (ExtBorder && !HostForm->Menu())) return;
  if (!CaptionCover) {
    CaptionCover = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    CaptionCover->SetTag(-98);
    CaptionCover->SetOnPaint(rtl::TNotifyEvent(this, &TsSkinProvider::CaptionCoverPaint));
    CaptionCover->SetBorderStyle(gui::bsNone);
    CaptionCoverPrevProc = CaptionCover->WindowProc();
    CaptionCover->SetWindowProc(win::TWndMethod(this, &TsSkinProvider::CaptionCoverWndProc));
  }
  const win::HWND wnd = HostForm->Handle();
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  Integer left = r.left, top = r.top, width = r.right - r.left, height = HeaderHeight();
  win::HWND after = (win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) ? win::HWND_TOPMOST
                                                                                       : win::GetWindow(wnd, win::GW_HWNDPREV);
  if (gui::TCustomForm* parent = IsMDIChild(HostForm) ? MDIParentFormOf(HostForm) : nullptr) {
    // Over the child's caption inside the parent's client window, which
    // starts after the parent's aligned controls and its 2-pixel edge;
    // above everything, as the child lies inside another top-level window.
    win::POINT p{HostForm->Left() + SumAlignedControlsSize(parent, gui::alLeft, true) + 2,
                 HostForm->Top() + SumAlignedControlsSize(parent, gui::alTop, true) + 2};
    win::ClientToScreen(parent->Handle(), &p);
    left = p.x;
    top = p.y;
    width = HostForm->Width();
    after = win::HWND_TOP;
  } else if (ExtBorder) {
    // The border window draws the caption; the system repaints only the
    // menu line, so only that strip is covered.
    win::RECT shadow{};
    GetShadowSize(shadow);
    const Integer m = MenuItemHeight() * MenuLineCount();
    left = r.left + FrameWidth();
    top = r.top + OffsetY() - m - shadow.top - BorderFormTopOffset() - 1;
    width = HostForm->Width() - 2 * FrameWidth();
    height = m == -1 ? 0 : m + 2;
  }
  win::ShowWindow(CaptionCover->Handle(), win::SW_HIDE);
  win::SetWindowPos(CaptionCover->Handle(), after, left, top, width, std::max<Integer>(height, 1),
                    win::SWP_NOREDRAW | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW | win::SWP_NOOWNERZORDER |
                        win::SWP_NOSENDCHANGING);
}

void TsSkinProvider::HideCaptionCover() {
  if (!CaptionCover) return;
  gui::TForm* cover = CaptionCover;
  CaptionCover = nullptr;
  cover->SetWindowProc(CaptionCoverPrevProc);
  cover->Free();
}

void TsSkinProvider::CaptionCoverWndProc(TMessage& Message) {
  if (Message.Msg == win::WM_ERASEBKGND) return;
  if (CaptionCoverPrevProc) CaptionCoverPrevProc(Message);
}

}  // namespace skin
