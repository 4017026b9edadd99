/*
 * Draws the client window behind the children of a skinned MDI form and keeps it in step with that
 * form. WndProc sees a message first, answers painting, scrolling and arranging itself, and leaves
 * the rest to Continue, which runs the base procedure and then refreshes the scroll bars or the
 * frame. PaintArea and PaintEdge copy from one form image at the place MDIClientRectInForm gives,
 * so area and edge join without a seam. The form's data and provider are borrowed and may become
 * null, so they are tested before use.
 */
#include "skin/windows/acMDIWnd.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/win/controls/MDIClient.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/sMDIForm.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacMDIWnd)

namespace skin {

using rtl::Integer;
using rtl::TMessage;

namespace {

// The thickness of the client's sunken edge.
constexpr Integer ClientEdge = 2;

bool HasClientEdge(win::HWND Wnd) {
  return (win::GetWindowLongA(Wnd, win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE) != 0;
}

// False for null data, for data without a manager and for a skin without the section. PaintArea
// and PaintEdge then fall back to the form's plain colour, unless the form draws its own
// background.
bool HasMDIArea(TsCommonData* Data) {
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  return manager && manager->IsValidSectionIndex(manager->GetSectionIndex("MDIAREA"));
}

}  // namespace

win::RECT MDIClientRect(TsSkinProvider* Provider) {
  win::RECT r{};
  if (!Provider || !Provider->HostForm || !Provider->HostForm->ClientHandle()) return r;
  win::GetWindowRect(Provider->HostForm->ClientHandle(), &r);
  // A client at (300, 200) to (1100, 800) on the screen becomes {0, 0, 800, 600}.
  win::OffsetRect(&r, -r.left, -r.top);
  return r;
}

win::RECT MDIClientRectInForm(TsSkinProvider* Provider) {
  win::RECT r{}, form{};
  if (!Provider || !Provider->HostForm || !Provider->HostForm->ClientHandle()) return r;
  win::GetWindowRect(Provider->HostForm->ClientHandle(), &r);
  win::GetWindowRect(Provider->HostForm->Handle(), &form);
  // Both rectangles are in screen coordinates, so a client at (108, 150) in a form at (100, 100)
  // starts at (8, 50).
  win::OffsetRect(&r, -form.left, -form.top);
  if (Provider->ExtBorder) {
    // The image of a form with an extended border holds the shadow and the
    // wider frame too.
    win::RECT shadow{};
    Provider->GetShadowSize(shadow);
    win::OffsetRect(&r, shadow.left + Provider->BorderFormSideOffset(), shadow.top + Provider->BorderFormTopOffset());
  }
  return r;
}

void TacMDIWnd::Destruct() {
  // These pointers are not owned: they are cleared, not freed, and before the inherited teardown,
  // so that code running during it finds null instead of a stale form.
  FormCommonData = nullptr;
  FormProvider = nullptr;
  ParentForm = nullptr;
  inherited::Destruct();
}

bool TacMDIWnd::FormSkinned() const { return FormCommonData && FormCommonData->Skinned(false); }

bool TacMDIWnd::ChildMaximized() const {
  gui::TForm* child = ParentForm ? ParentForm->ActiveMDIChild() : nullptr;
  // HandleAllocated is asked before Handle, so only a child whose window exists is tested for
  // being maximized.
  return child && child->HandleAllocated() && win::IsZoomed(child->Handle());
}

void TacMDIWnd::PaintArea(win::HDC DC, bool Print) {
  if (!FormProvider || !FormCommonData || AnimationRunning) return;
  // The plain colour needs no form image, so this case is settled before the image is looked at or
  // made.
  if (!FormCommonData->DrawsOwnBackground() && !HasMDIArea(FormCommonData)) {
    FillRectOnDC(DC, MDIClientRect(FormProvider), FormProvider->FormColor());
    return;
  }
  if (!FormCommonData->CacheBitmap || FormCommonData->BgChanged) {
    // The form's paint handler may free the provider or turn the skin off,
    // which lets this adapter go.
    const rtl::TObjectWatch alive(this);
    // The watch is asked before the members are read again: if the adapter is gone, FormProvider
    // and FormCommonData can no longer be touched.
    if (!FormProvider->PaintFormCache() || !alive.Alive() || !FormProvider || !FormCommonData) return;
  }
  gui::TBitmap* image = FormCommonData->CacheBitmap;
  if (!image || image->Width() == 0) return;
  const win::RECT r = MDIClientRectInForm(FormProvider);
  // A client DC starts inside the sunken edge, so the source moves in by the same two pixels: a
  // window at (8, 50) in the image is read from (10, 52). A printed DC starts at the window's
  // corner and takes no shift.
  const Integer shift = !Print && HasClientEdge(WndHandle) ? ClientEdge : 0;
  win::BitBlt(DC, 0, 0, r.right - r.left, r.bottom - r.top, image->Canvas()->Handle(), r.left + shift, r.top + shift,
              win::SRCCOPY);
}

void TacMDIWnd::PaintEdge(win::HDC DC) {
  if (!FormCommonData || !FormCommonData->CacheBitmap || !FormProvider) return;
  const win::RECT client = MDIClientRect(FormProvider);
  if (FormCommonData->DrawsOwnBackground() || HasMDIArea(FormCommonData)) {
    const win::RECT r = MDIClientRectInForm(FormProvider);
    // There is no shift as in PaintArea: a window DC starts at the window's own corner, which is
    // exactly where r starts in the image.
    CopyFrameStrips(DC, 0, 0, r.right - r.left, r.bottom - r.top, FormCommonData->CacheBitmap->Canvas()->Handle(),
                    r.left, r.top, ClientEdge);
  } else {
    const Integer edge = HasClientEdge(WndHandle) ? ClientEdge : 0;
    FillFrameOnDC(DC, client, edge, edge, edge, edge, FormProvider->FormColor());
  }
}

void TacMDIWnd::Continue(TMessage& Message) {
  TacBaseWnd::WndProc(Message);
  // The base procedure may have unhooked the adapter, after which the window handle and the bars
  // are left alone.
  if (Unhooked) return;
  switch (Message.Msg) {
    case win::MM_CALCSCROLL:
    case win::WM_PARENTNOTIFY: {
      // The style is read after the base procedure has run, so its scroll bits show the bars the
      // client has now.
      const win::LONG style = win::GetWindowLongA(WndHandle, win::GWL_STYLE);
      if (VBar) VBar->Shown = (style & win::WS_VSCROLL) != 0;
      if (HBar) HBar->Shown = (style & win::WS_HSCROLL) != 0;
      UpdateScrollBars(true);
      break;
    }
    case win::WM_MDIREFRESHMENU:
      if (FormProvider) FormProvider->RepaintFrame();
      break;
    default:
      break;
  }
}

// Skin commands are handled first because they need no form data. Without that data the other
// messages go straight to Continue; with it, a case that breaks ends in Continue and a case that
// returns is finished here.
void TacMDIWnd::WndProc(TMessage& Message) {
  if (Message.Msg == SkinCommandMessage) {
    switch (SkinCommandOf(Message.WParam)) {
      case scNotifyParentPaint:
        if (ParentForm) SendSkinCommandToControl(ParentForm, scNotifyParentPaint, 0);
        return;
      case scBeforeScroll: {
        // The dropped thumb's whole position reaches the client in lParam.
        const Integer code = Integer(Message.LParam & 0xFFFF);
        Message.Result = code == win::SB_THUMBPOSITION || code == win::SB_THUMBTRACK ? 1 : 0;
        return;
      }
      case scAfterScroll:
        UpdateScrollBars(true);
        return;
      default:
        break;
    }
  }
  if (!FormCommonData) {
    Continue(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_PAINT:
      if (AnimationRunning) {
        // Nothing is drawn while an animation runs (the form is redrawn
        // whole at its end), but the paint is taken: left waiting, it would
        // come before every timer and the animation's pause never end.
        if (!Message.WParam) {
          // BeginPaint validates the update region, and that is what takes the paint off the
          // queue.
          win::PAINTSTRUCT ps{};
          win::BeginPaint(WndHandle, &ps);
          win::EndPaint(WndHandle, &ps);
        }
        return;
      }
      break;
    case win::WM_ERASEBKGND:
      if (FormSkinned() && Message.WParam) {
        if (AnimationRunning) return;
        // A maximized child covers the client: nothing shows behind it.
        if (!ChildMaximized()) {
          const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
          TSavedDC saved(dc);
          PaintArea(dc, false);
        }
        // The erase counts as done even when a maximized child made drawing needless, so the
        // default background colour is not filled in.
        Message.Result = 1;
        return;
      }
      break;
    case win::WM_WINDOWPOSCHANGING:
      // Moving or sizing the client changes which part of the form image lies behind it, so the
      // parent form's image is marked stale.
      if (MDIParentProvider && MDIParentProvider->SkinData()) MDIParentProvider->SkinData()->BgChanged = true;
      break;
    case win::WM_STYLECHANGED:
      PassOn(Message);
      return;
    case win::WM_NCPAINT:
      if (FormSkinned()) {
        if (!ChildMaximized() && !AnimationRunning) {
          // The region in wParam is not used: the whole edge and the bars are drawn each time.
          const TOwnDC dc(WndHandle, nullptr, true);
          PaintEdge(dc);
          PaintScrollBars(dc);
        }
        Message.Result = 1;
        return;
      }
      break;
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      switch (win::LOWORD(Message.WParam)) {
        case win::SB_THUMBTRACK:
          return;  // the client moves once, at the drop
        case win::SB_THUMBPOSITION: {
          // The client scrolls by its own position units: it is told the
          // dropped position (answered in full through command 51).
          TMessage drop = Message;
          // The position goes into the high word: 300 gives 0x012C0004. Only 16 bits fit there,
          // and the casts keep the bit pattern of a negative position. The change is made on a
          // copy, so the sender's message gets only the result back.
          drop.WParam = win::MAKEWPARAM(win::SB_THUMBPOSITION, uint16_t(int16_t(Message.LParam)));
          drop.LParam = 0;
          PassOn(drop);
          Message.Result = drop.Result;
          UpdateScrollBars(true);
          return;
        }
        default:
          break;
      }
      break;
    case win::WM_MDITILE:
    case win::WM_MDICASCADE:
      // The children are arranged first, so what follows works on their new places and on the
      // child that is active then.
      PassOn(Message);
      if (TsSkinProvider* provider = FormProvider) {
        provider->SkinData()->BgChanged = true;
        // Drops the cached count, which the arranging may have made wrong.
        provider->MenuLineCountCache = -1;
        gui::TCustomForm* form = provider->HostForm;
        if (form && form->FormStyle() == gui::fsMDIForm) {
          if (gui::TForm* child = form->ActiveMDIChild(); child && child->HandleAllocated()) {
            const win::LONG style = win::GetWindowLongA(child->Handle(), win::GWL_STYLE);
            if (style & win::WS_SYSMENU)
              win::SetWindowLongA(child->Handle(), win::GWL_STYLE, style & ~win::LONG(win::WS_SYSMENU));
          }
        }
        if (provider->MDIHelper) provider->MDIHelper->RefreshMenuLine();
        win::InvalidateRect(WndHandle, nullptr, win::TRUE);
        // InvalidateRect reaches only the client area; RDW_FRAME adds the edge and the scroll
        // bars, RDW_ALLCHILDREN the children.
        win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE);
        if (provider->SkinnedSysMenu) provider->SkinnedSysMenu->UpdateItems(false);
      }
      return;
    case win::WM_MDISETMENU:
      PassOn(Message);
      if (TsSkinProvider* parent = MDIParentProvider) {
        parent->SkinData()->BgChanged = true;
        parent->MenuLineChanged = true;
        parent->MenuLineCountCache = -1;
      }
      return;
    case win::WM_PRINT:
      if (FormSkinned() && Message.WParam) {
        Message.Result = 0;
        // The message still counts as answered here, with result 0, though nothing is drawn.
        if ((FormProvider && FormProvider->ExtBorder) || ChildMaximized()) return;
        const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
        TSavedDC saved(dc);
        PaintArea(dc, true);
        PaintScrollBars(dc);
        return;
      }
      break;
    default:
      break;
  }
  Continue(Message);
}

}  // namespace skin
