#include "skin/windows/acPopupWnd.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/sSkinMenus.h"

RTL_IMPLEMENT_CLASS(skin::TacMnuWnd)

namespace skin {

using rtl::Integer;

std::vector<TacMnuWnd*> MenuAdapters;

namespace {

// The popup's client area lies inside its 3-pixel frame.
constexpr Integer kFrame = 3;

// Frees the adapters whose windows are gone, except Keep.
void FreeUnhookedAdapters(TacMnuWnd* Keep) {
  std::vector<TacMnuWnd*> left;
  for (TacMnuWnd* a : MenuAdapters)
    if (a != Keep && a->Unhooked)
      FreeAdapter(a);
    else
      left.push_back(a);
  MenuAdapters.swap(left);
}

}  // namespace

void FreeMenuAdapters() {
  // The images were drawn with the skin the adapters go with; a popup
  // still open is a plain one from now on.
  ClearMenuWindowInfos();
  SkinnedPopupShowing = false;
  std::vector<TacMnuWnd*> all;
  all.swap(MenuAdapters);
  for (TacMnuWnd* a : all) {
    if (!a->Unhooked && win::IsWindow(a->WndHandle)) {
      TacMainWnd* self = a;
      UnhookAdapter(a->WndHandle, false, false, self);
    }
    FreeAdapter(a);
  }
}

TacMnuWnd* AttachPopupMenuWindow(win::HWND Wnd) {
  TsSkinManager* manager = ServingManager();
  if (!Wnd || !manager || !manager->SkinnedPopups() || !manager->SkinData || !manager->SkinData->Active) return nullptr;
  if (GetAdapterOfWindow(Wnd)) return nullptr;
  FreeUnhookedAdapters(nullptr);
  TacMnuWnd* adapter = rtl::Create<TacMnuWnd>(Wnd, false, "MAINMENU", manager, nullptr);
  MenuAdapters.push_back(adapter);
  return adapter;
}

void TacMnuWnd::PrepareCache() {
  ReadWindowGeometry(WndHandle);
  // A popup sized anew since (its items changed while it shows) gets an
  // image of its new size: the old one would give its frame from past
  // its edges.
  const gui::TBitmap* old = CommonData->CacheBitmap;
  if (!CommonData->BgChanged && old && old->Width() == WindowSize.cx && old->Height() == WindowSize.cy) return;
  TsSkinManager* manager = CommonData->SkinManager();
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
  TParentBgInfo none;
  if (manager) {
    const Integer section = manager->GetSectionIndex(CommonData->SkinSection());
    PaintSectionItem(section, CommonData->SkinSection(), none, 0, 0, {0, 0, w, h}, OriginInParent, cache, manager);
  }
  FillWindowTransparentCorners(0);
  CommonData->BgChanged = false;
}

void TacMnuWnd::WndProc(rtl::TMessage& Message) {
  TsSkinableMenus* menus = SkinableMenusOf(Manager ? Manager : DefaultManager);
  switch (Message.Msg) {
    case win::WM_DESTROY:
    case win::WM_NCDESTROY: {
      if (!PrevProc && !SavedMethod) {
        Message.Result = win::SendMessageA(WndHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      PassOn(Message);
      TacMainWnd* self = this;
      UnhookAdapter(WndHandle, false, false, self);
      Unhooked = true;
      MenuShown = false;
      // Every popup's image goes; the popups still open draw theirs anew.
      ClearMenuWindowInfos();
      // A popup repainted may close popups or open one (its owner-drawn
      // items are the program's): the walk goes over the popups open
      // before it, each one only while the list still holds it.
      const std::vector<TacMnuWnd*> open = MenuAdapters;
      for (TacMnuWnd* a : open) {
        if (a == this || std::find(MenuAdapters.begin(), MenuAdapters.end(), a) == MenuAdapters.end() ||
            a->Unhooked)
          continue;
        win::RedrawWindow(a->WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_FRAME);
      }
      bool othersOpen = false;
      for (TacMnuWnd* a : MenuAdapters)
        if (a != this && !a->Unhooked) othersOpen = true;
      // The last popup closed: the others' adapters go now, this one (whose
      // procedure is still running) with the next popup or at shutdown.
      if (!othersOpen) FreeUnhookedAdapters(this);
      SkinnedPopupShowing = false;
      return;
    }
    case win::WM_TIMER:
      PassOn(Message);
      return;
    case win::WM_ERASEBKGND:
      if (!SkinnedPopupShowing) break;
      {
        PrepareCache();
        win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
        const bool own = !dc;
        if (own) dc = win::GetDC(WndHandle);
        gui::TBitmap* cache = CommonData->CacheBitmap;
        win::BitBlt(dc, 0, 0, cache->Width() - 2 * kFrame, cache->Height() - 2 * kFrame, cache->Canvas()->Handle(),
                    kFrame, kFrame, win::SRCCOPY);
        if (own) win::ReleaseDC(WndHandle, dc);
        MenuShown = false;
        Message.Result = 1;
      }
      return;
    case win::WM_NCPAINT:
      if (!SkinnedPopupShowing || !menus || !menus->BorderFlag()) break;
      {
        win::RECT r{};
        win::GetWindowRect(WndHandle, &r);
        const Integer w = r.right - r.left, h = r.bottom - r.top;
        TMenuWndInfo info;
        menus->FindMenuWindowInfo(nullptr, 0, info, WndHandle, 0);
        gui::TBitmap* source = info.Bmp;
        if (!source || source->Width() != w || source->Height() != h) {
          PrepareCache();
          source = CommonData->CacheBitmap;
        }
        win::HDC dc = win::GetWindowDC(WndHandle);
        CopyFrameStrips(dc, 0, 0, w, h, source->Canvas()->Handle(), 0, 0, kFrame);
        win::ReleaseDC(WndHandle, dc);
        Message.Result = 0;
      }
      return;
    default:
      if (Message.Msg == SkinCommandMessage) {
        switch (SkinCommandOf(Message.WParam)) {
          case scIsSkinned:
            Message.Result = 1;
            return;
          case scSetUpdating:
            Message.LParam = MenuShown ? 1 : 0;
            Message.Result = MenuShown ? 1 : 0;
            return;
          case scMenuRegionSet:
            if (win::IsWindowVisible(WndHandle)) MenuShown = true;
            return;
          case scGetApplication:
            Message.Result = win::LRESULT(gui::Application);
            return;
          default:
            Message.Result = 0;
            return;
        }
      }
  }
  TacScrollWnd::WndProc(Message);
}

}  // namespace skin
