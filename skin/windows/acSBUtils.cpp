#include "skin/windows/acSBUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/sSkinMenus.h"

RTL_IMPLEMENT_CLASS(skin::TacMainWnd)

namespace skin {

using rtl::Integer;

bool DialogLookFlag = false;
bool AdapterListClearing = false;

// What a subclassed window calls. While its adapter lives, messages go to
// the adapter's window procedure; once the adapter is gone (because
// another subclasser chained after it, so the old procedure could not be
// put back) it passes every message straight on, and for a foreign window
// frees itself after the window's last message.
class TacWndEntry : public rtl::TObject {
 public:
  TacMainWnd* Adapter = nullptr;
  win::HWND Wnd = nullptr;
  win::WNDPROC PrevProc = nullptr;
  win::TWndMethod SavedMethod;
  win::WNDPROC Thunk = nullptr;  // foreign windows only

  win::TWndMethod Method() { return win::TWndMethod(this, &TacWndEntry::Handle); }
  void Handle(rtl::TMessage& Message);
  void Release();
};

namespace {

std::vector<TacWndEntry*>& Orphans() {
  // Never destroyed: an orphan may be called until the process ends, and
  // the list holds the only reference to it (a list destroyed with the
  // other static objects would leave its entries to the leak check as
  // lost).
  static auto* list = new std::vector<TacWndEntry*>;
  return *list;
}

void Orphan(TacWndEntry* Entry) {
  Entry->Adapter = nullptr;
  Orphans().push_back(Entry);
}

}  // namespace

void TacWndEntry::Release() {
  if (Thunk) win::FreeObjectInstance(Thunk);
  Thunk = nullptr;
  auto& orphans = Orphans();
  orphans.erase(std::remove(orphans.begin(), orphans.end(), this), orphans.end());
  Free();
}

void TacWndEntry::Handle(rtl::TMessage& Message) {
  if (TacMainWnd* adapter = Adapter) {
    // The adapter may unhook itself and free this entry: nothing of this
    // object is touched afterwards.
    TacDispatchHold hold(adapter);
    // An adapter left pending by a manager freed inside one of its messages
    // skins nothing more.
    if (!IsLiveManager(adapter->Manager)) adapter->Manager = nullptr;
    adapter->WndProc(Message);
    return;
  }
  if (SavedMethod) {
    SavedMethod(Message);
    return;
  }
  const bool last = Message.Msg == win::WM_NCDESTROY;
  Message.Result = PrevProc ? win::CallWindowProcA(PrevProc, Wnd, Message.Msg, Message.WParam, Message.LParam) : 0;
  if (last) Release();
}

size_t OrphanedWindowEntries() { return Orphans().size(); }

// ---------------------------------------------------------------- adapter

TacMainWnd::TacMainWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* AManager,
                       TsCommonData* Data)
    : WndHandle(Handle), Manager(AManager), CommonData(Data), FRefreshFrame(RefreshFrame), FSection(Section) {}

void TacMainWnd::Construct() {
  inherited::Construct();
  SavedMethod = {};
  PrevProc = nullptr;
  if (SetWindowThemeProc && !KeepsVisualStyle()) SetWindowThemeProc(WndHandle, L" ", L" ");
  ProcThunk = nullptr;
  Unhooked = false;
  if (CommonData) {
    if (!Manager) Manager = CommonData->SkinManager();
  } else {
    CommonData = rtl::Create<TsCommonData>(nullptr, false);
    OwnsCommonData = true;
  }
  // The section's change tells the control, reading its colours and text
  // asks its window, and the frame's refresh paints (the background it asks
  // for runs the form's OnPaint): the program's handlers may free the
  // control, its window or its skin state at each. What is gone stops being
  // named, and the adapter is left unhooked for its owner to drop.
  const rtl::TObjectWatch data(CommonData);
  gui::TControl* const owner = CommonData->OwnerControl;
  const rtl::TObjectWatch ownerAlive(owner);
  const auto lost = [&] {
    if (!data.Alive()) {
      CommonData = nullptr;
      OwnsCommonData = false;
    } else if (owner && !ownerAlive.Alive()) {
      if (CommonData->OwnerControl == owner) CommonData->OwnerControl = nullptr;
      if (CommonData->OwnerObject == owner) CommonData->OwnerObject = nullptr;
    }
    if (CommonData && (!owner || ownerAlive.Alive()) && win::IsWindow(WndHandle)) return false;
    Unhooked = true;
    return true;
  };
  if (CommonData->SkinSection().empty()) CommonData->SetSkinSection(FSection);
  if (lost()) return;
  DialogLook = DialogLookFlag;
  SaveStdColors();
  if (lost()) return;
  ColorsApplied = false;
  ReadWindowText();
  if (lost()) return;
  Hook(FRefreshFrame);
  if (lost() || !Serving()) return;
  if (CommonData->OwnerControl) {
    auto style = CommonData->OwnerControl->ControlStyle();
    style.Include(gui::csOpaque);
    CommonData->OwnerControl->SetControlStyle(style);
  }
}

void TacMainWnd::ReadWindowText() {
  const Integer length = win::GetWindowTextLengthA(WndHandle);
  WindowText.assign(size_t(std::max<Integer>(length, 0)), '\0');
  if (length > 0) WindowText.resize(size_t(win::GetWindowTextA(WndHandle, WindowText.data(), length + 1)));
}

gui::TControl* TacMainWnd::HookedControl() const {
  if (!CommonData) return nullptr;
  if (CommonData->OwnerControl) return CommonData->OwnerControl;
  return CommonData->ProviderForm();
}

void TacMainWnd::InstallHook(win::HWND Handle) {
  Busy = false;
  WndHandle = Handle;
  win::SetPropA(Handle, AdapterProperty, win::HANDLE(this));
  if (FEntry) return;  // hooked already
  FEntry = rtl::Create<TacWndEntry>();
  FEntry->Adapter = this;
  FEntry->Wnd = Handle;
  if (gui::TControl* control = HookedControl()) {
    SavedMethod = control->WindowProc();
    FEntry->SavedMethod = SavedMethod;
    control->SetWindowProc(FEntry->Method());
    return;
  }
  PrevProc = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(Handle, win::GWL_WNDPROC));
  FEntry->PrevProc = PrevProc;
  FEntry->Thunk = win::MakeObjectInstance(FEntry->Method());
  ProcThunk = FEntry->Thunk;
  win::SetWindowLongPtrA(Handle, win::GWL_WNDPROC, win::LONG_PTR(ProcThunk));
}

bool TacMainWnd::Serving() const { return !Unhooked && win::IsWindow(WndHandle); }

bool TacMainWnd::HookInPlace() const {
  if (!FEntry) return false;
  if (gui::TControl* control = HookedControl(); control && SavedMethod)
    return control->WindowProc() == FEntry->Method();
  return ProcThunk && reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(WndHandle, win::GWL_WNDPROC)) == ProcThunk;
}

bool TacMainWnd::RestoreHook() {
  if (!FEntry) return true;
  if (!HookInPlace()) return false;
  if (gui::TControl* control = HookedControl(); control && SavedMethod)
    control->SetWindowProc(SavedMethod);
  else
    win::SetWindowLongPtrA(WndHandle, win::GWL_WNDPROC, win::LONG_PTR(PrevProc));
  PrevProc = nullptr;
  ProcThunk = nullptr;
  FEntry->Adapter = nullptr;
  FEntry->Release();
  FEntry = nullptr;
  return true;
}

win::LRESULT TacMainWnd::CallPrevWndProc(win::HWND Handle, win::UINT Msg, win::LPARAM& LParam, win::WPARAM WParam) {
  if (SavedMethod) {
    rtl::TMessage message;
    message.Msg = Msg;
    message.WParam = WParam;
    message.LParam = LParam;
    SavedMethod(message);
    LParam = message.LParam;
    return message.Result;
  }
  if (PrevProc) return win::CallWindowProcA(PrevProc, Handle, Msg, WParam, LParam);
  return 0;
}

void TacMainWnd::ReadWindowGeometry(win::HWND Handle) {
  win::GetWindowRect(Handle, &WindowBounds);
  ParentHandle = win::GetParent(Handle);
  win::GetWindowRect(ParentHandle, &ParentBounds);
  WindowSize = {std::max<Integer>(WindowBounds.right - WindowBounds.left, 0),
                std::max<Integer>(WindowBounds.bottom - WindowBounds.top, 0)};
  OriginInParent = {WindowBounds.left, WindowBounds.top};
  if (ParentHandle) win::ScreenToClient(ParentHandle, &OriginInParent);
}

void TacMainWnd::FillWindowTransparentCorners(Integer State) {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (DialogLook || !manager || CommonData->BorderIndex < 0 || !manager->IsValidMaskIndex(CommonData->BorderIndex) ||
      !CommonData->CacheBitmap || WindowSize.cx <= 1 || WindowSize.cy <= 1)
    return;
  TParentBgInfo background;
  GetWindowParentBgInfo(WndHandle, background);
  if (background.Ready) {
    background.X += OriginInParent.x;
    background.Y += OriginInParent.y;
  }
  FillCornersFromBackground(manager, CommonData->BorderIndex, State, CommonData->CacheBitmap, WindowSize.cx,
                            WindowSize.cy, background);
}

void TacMainWnd::BroadcastToChildren(rtl::TMessage& Message) {
  if (auto* windowed = CommonData ? CommonData->OwnerWinControl() : nullptr)
    BroadcastToChildControls(windowed, Message);
  else
    BroadcastToChildWindows(WndHandle, Message);
}

void TacMainWnd::PassOn(rtl::TMessage& Message) {
  Message.Result = CallPrevWndProc(WndHandle, Message.Msg, Message.LParam, Message.WParam);
}

void TacMainWnd::UnhookOnDestroy() {
  TacMainWnd* self = this;
  UnhookAdapter(WndHandle, false, false, self);
}

void TacMainWnd::RepaintWhenResumed(win::UINT Flags) {
  CommonData->Updating = false;
  CommonData->Updating = CommonData->PaintingSuspended();
  if (!CommonData->Updating) win::RedrawWindow(WndHandle, nullptr, nullptr, Flags);
}

void TacMainWnd::HandleDestroy(rtl::TMessage& Message) {
  if (!PrevProc && !SavedMethod) {
    Message.Result = win::SendMessageA(WndHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  PassOn(Message);
  if (Message.Result == 0) {
    try {
      UnhookOnDestroy();
    } catch (...) {
      // The window goes either way; its previous handler answered.
    }
  }
  // The window is gone for good, but the hook could not be given back
  // (somebody chained after the adapter, or the previous handler answered
  // otherwise): the adapter lets go of it all the same, so that its owner
  // sees it unhooked and a window made anew for the control is adapted
  // anew instead of being served by an adapter of the old one.
  // So does the adapter of a control going away with its window: its item
  // must not hold on to a control that is freed next.
  if (Message.Msg == win::WM_NCDESTROY && !Unhooked) LetGoOfWindow();
}

void TacMainWnd::LetGoOfWindow() {
  if (GetAdapterOfWindow(WndHandle) == this) win::RemovePropA(WndHandle, AdapterProperty);
  // A control that lives on gets its own colours back, and nothing of the
  // adapter's is left in its events.
  if (gui::TControl* owner = CommonData ? CommonData->OwnerControl : nullptr;
      owner && !owner->ComponentState().Contains(rtl::csDestroying))
    RestoreStdColors();
  if (TacWndEntry* entry = std::exchange(FEntry, nullptr)) {
    if (entry->SavedMethod) {
      // A control's window method outlives the window: whoever chained
      // after the adapter keeps calling the entry, which passes on.
      Orphan(entry);
    } else {
      // A foreign window's procedure is called no more after this message.
      entry->Adapter = nullptr;
      entry->Release();
    }
  }
  PrevProc = nullptr;
  ProcThunk = nullptr;
  SavedMethod = {};
  Unhooked = true;
}

void TacMainWnd::AttachOwnerPopupMenu() { AttachOwnerPopup(CommonData); }

void TacMainWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  auto passOn = [&] { PassOn(Message); };
  switch (Message.Msg) {
    case win::WM_DESTROY:
    case win::WM_NCDESTROY:
      if (CommonData && CommonData->GlowId >= 0) HideGlowEffect(CommonData->GlowId);
      HandleDestroy(Message);
      return;
    case win::WM_UPDATEUISTATE:
      return;
    case win::WM_SIZE:
    // The window's image shows its enabled state and is written in its
    // font: either changed, it is made again.
    case win::WM_ENABLE:
    case win::WM_SETFONT:
      if (CommonData) CommonData->BgChanged = true;
      break;
    case win::WM_SETTEXT: {
      passOn();
      ReadWindowText();
      return;
    }
    case win::WM_CONTEXTMENU:
      AttachOwnerPopupMenu();
      break;
    case win::WM_MOUSEMOVE:
      if (DefaultManager && !DefaultManager->ComponentState().Contains(rtl::csDesigning) &&
          win::IsWindowEnabled(handle) && DefaultManager->ActiveControl != handle)
        DefaultManager->SetActiveControl(handle);
      break;
    case win::WM_PRINT:
      Message.Result = win::SendMessageA(handle, win::WM_PAINT, Message.WParam, Message.LParam);
      return;
    default:
      break;
  }
  if (!CommonData || !Manager || !Manager->Active() || Message.Msg != SkinCommandMessage) {
    passOn();
    return;
  }
  const bool ours = Message.LParam == win::LPARAM(CommonData->SkinManager());
  switch (SkinCommandOf(Message.WParam)) {
    case scSkinLoaded:
      if (ours) {
        CommonData->UpdateIndexes();
        CommonData->BgChanged = true;
        // A child told may free this control: nothing is passed on to it then.
        gui::TControl* control = HookedControl();
        const rtl::TObjectWatch controlAlive(control);
        BroadcastToChildren(Message);
        if ((control && !controlAlive.Alive()) || !win::IsWindow(handle)) return;
      }
      break;
    case scSkinRemoved:
      if (ours) RestoreStdColors();
      break;
    case scSkinRefresh:
      if (!ours) break;
      CommonData->UpdateIndexes();
      CommonData->BgChanged = true;
      CommonData->Updating = false;
      if (win::IsWindowVisible(handle)) win::SendMessageA(handle, win::WM_PAINT, 0, 0);
      return;
    case scRepaint:
      if (!CommonData->Updating) break;
      RepaintWhenResumed(win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
      return;
    case scIsSkinned:
      Message.Result = 1;
      return;
    case scIsBusy:
      Message.Result = CommonData->Updating ? 1 : 0;
      return;
    case scBgChanged:
      // The parent's background under a see-through face changed (a form
      // whose gradient follows its size was sized).
      CommonData->BgChanged = true;
      if (uint16_t(Message.WParam) == 1)
        win::RedrawWindow(handle, nullptr, nullptr,
                          win::RDW_ALLCHILDREN | win::RDW_NOERASE | win::RDW_NOINTERNALPAINT | win::RDW_INVALIDATE);
      break;
    case scSetSection:
      if (Message.LParam) CommonData->SetSkinSection(reinterpret_cast<TacSectionInfo*>(Message.LParam)->SectionName);
      break;
    case scNeedsChildRepaint:
      if (CommonData->OwnerControl) {
        HandleSkinCommand(Message, CommonData);
        return;
      }
      break;
    case scGetColor: {
      Message.Result = 0;
      // The control's own answer may free it, and its state with it.
      gui::TControl* control = HookedControl();
      const rtl::TObjectWatch controlAlive(control);
      passOn();
      if ((control && !controlAlive.Alive()) || !win::IsWindow(handle)) return;
      if (Message.Result == 0) Message.Result = CommonData->GetStateColor(0, handle);
      return;
    }
    case scPrepareCache:
      PrepareWindowCache(CommonData, handle, false);
      break;
    case scGetBackground:
      if (auto* request = reinterpret_cast<TBgRequest*>(Message.LParam))
        CommonData->AnswerBgRequest(*request, 0, handle);
      return;
    case scPrinting:
      CommonData->SetPrintDC(reinterpret_cast<win::HDC>(Message.LParam));
      break;
    case scGetApplication:
      Message.Result = win::LRESULT(gui::Application);
      return;
    default:
      break;
  }
  passOn();
}

void TacMainWnd::Destruct() {
  if (!IsLiveManager(Manager)) Manager = nullptr;  // freed while the adapter waited to go
  if (CommonData) {
    const bool giveBack = !Unhooked && Manager && (!AdapterListClearing || Manager->SkinRemoving);
    if (giveBack) {
      RestoreHook();
      win::RemovePropA(WndHandle, AdapterProperty);
      RestoreStdColors();
      if (SetWindowThemeProc) SetWindowThemeProc(WndHandle, nullptr, nullptr);
    } else if (win::IsWindow(WndHandle)) {
      // A window left as it is must not name an adapter that is gone.
      if (GetAdapterOfWindow(WndHandle) == this) win::RemovePropA(WndHandle, AdapterProperty);
      // Its look stays (for the adapter made next), but its procedure goes
      // back when nobody chained after the adapter: a control's entry kept
      // would pass its messages on for ever and never be freed.
      gui::TControl* owner = CommonData->OwnerControl;
      if (!owner || !owner->ComponentState().Contains(rtl::csDestroying)) RestoreHook();
    }
    Unhooked = true;
    if (OwnsCommonData) rtl::FreeAndNil(CommonData);
    CommonData = nullptr;
  }
  // An entry still in a chain outlives the adapter and passes messages on;
  // once its window is gone nobody can call it.
  if (FEntry && !win::IsWindow(WndHandle))
    FEntry->Release();
  else if (FEntry)
    Orphan(FEntry);
  FEntry = nullptr;
  Manager = nullptr;
  inherited::Destruct();
}

// ---------------------------------------------------------------- routines

TacDispatchHold::~TacDispatchHold() {
  if (--FAdapter->Dispatching == 0 && FAdapter->ReleasePending) FAdapter->Free();
}

void FreeAdapter(TacMainWnd*& Adapter) {
  TacMainWnd* adapter = Adapter;
  Adapter = nullptr;
  if (!adapter) return;
  if (adapter->Dispatching == 0) {
    adapter->Free();
    return;
  }
  // Data its owner gives goes with the owner once the window is given back.
  if (adapter->Unhooked && !adapter->OwnsCommonData) adapter->CommonData = nullptr;
  adapter->ReleasePending = true;
}

void FreeAdapterAndData(TacMainWnd*& Adapter, TsCommonData*& Data) {
  TacMainWnd* adapter = Adapter;
  Adapter = nullptr;
  TakeDataAlong(adapter, Data);
  FreeAdapter(adapter);
  rtl::FreeAndNil(Data);
}

TacMainWnd* GetAdapterOfWindow(win::HWND Handle) {
  return static_cast<TacMainWnd*>(win::GetPropA(Handle, AdapterProperty));
}

bool UnhookAdapter(win::HWND Handle, bool Free, bool RefreshKind, TacMainWnd*& Adapter) {
  if (!Adapter) return false;
  bool outcome = Adapter->Unhooked;
  if (!Adapter->Unhooked) {
    outcome = Adapter->RestoreHook();
    win::RemovePropA(Handle, AdapterProperty);
    Adapter->RestoreStdColors();
    if (win::IsWindowVisible(Handle)) RefreshWindowFrame(Handle, RefreshKind);
    Adapter->Unhooked = outcome;
  }
  if (Free) {
    Adapter->PrevProc = nullptr;
    Adapter->SavedMethod = {};
    FreeAdapter(Adapter);
  }
  return outcome;
}

void RefreshWindowFrame(win::HWND Handle, bool Kind) {
  if (Kind)
    win::SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
  else
    win::SendMessageA(Handle, win::WM_NCPAINT, 1, 0);
}

bool SkinHasHotState(TsCommonData* Data) {
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  if (!manager || Data->SectionIndex < 0 || Data->BorderIndex < 0) return false;
  if (manager->IsValidMaskIndex(Data->BorderIndex) && manager->ma[size_t(Data->BorderIndex)].ImageCount > 1)
    return true;
  return manager->IsValidSectionIndex(Data->SectionIndex) && manager->gd[size_t(Data->SectionIndex)].States > 1;
}

void PrepareWindowCache(TsCommonData* Data, win::HWND Handle, bool DialogLook) {
  if (!Data || !Handle || !Data->BgChanged) return;
  win::RECT window{};
  win::GetWindowRect(Handle, &window);
  TParentBgInfo background;
  GetWindowParentBgInfo(Handle, background);
  // Painting the parent ran its handlers, which may have freed the control
  // or destroyed its window.
  if (!win::IsWindow(Handle)) return;
  Data->InitCacheBitmap();
  const Integer w = std::max<Integer>(window.right - window.left, 0), h = std::max<Integer>(window.bottom - window.top, 0);
  if (Data->CacheBitmap->Width() != w || Data->CacheBitmap->Height() != h) Data->CacheBitmap->SetSize(w, h);
  TsSkinManager* manager = Data->SkinManager();
  if (DialogLook && DefaultManager && DefaultManager->SkinData &&
      DefaultManager->SkinData->BorderColor != 0xFF00FF) {
    gui::TCanvas* canvas = Data->CacheBitmap->Canvas();
    canvas->Brush()->SetColor(gui::clWindow);
    canvas->FillRect({0, 0, w, h});
    canvas->Brush()->SetColor(gui::TColor(DefaultManager->SkinData->BorderColor));
    canvas->FrameRect({0, 0, w, h});
  } else {
    const win::HWND parent = win::GetParent(Handle);
    if (!parent) return;
    win::POINT origin{window.left, window.top};
    if (!win::ScreenToClient(parent, &origin)) return;
    if (manager && manager->IsValidSectionIndex(Data->SectionIndex)) {
      // A disabled window takes no mouse and no focus: never hot.
      const bool hot =
          win::IsWindowEnabled(Handle) && (Data->Focused || Data->MouseAbove) && SkinHasHotState(Data);
      TParentBgInfo used = DialogLook ? skin::EmptyBgInfo : background;
      PaintControlItem(Data, used, 0, hot ? 1 : 0, {0, 0, w, h}, origin, Data->CacheBitmap, true);
    }
  }
  if (Data->OwnerControl && !Data->OwnerControl->Enabled()) {
    uint8_t kind = 1;
    SendSkinCommand(Handle, scGetDisabledKind, win::LPARAM(&kind));
    TParentBgInfo parentInfo;
    Data->GetParentBgInfo(parentInfo);
    ApplyDisabledLook(Data->CacheBitmap, kind, Data->OwnerControl->Parent(), parentInfo,
                      {Data->OwnerControl->Left(), Data->OwnerControl->Top()});
  }
  Data->BgChanged = false;
}

void SetOrdPropIfPresent(rtl::TObject* Object, const std::string& Name, Integer Value) {
  if (Object && HasPublishedProp(Object, Name)) SetOrdPropByName(Object, Name, Value);
}

Integer GetColorPropRGB(rtl::TObject* Object, const std::string& Name) {
  if (!Object || !HasPublishedProp(Object, Name)) return 0;
  return Integer(gui::ColorToRGB(gui::TColor(GetOrdPropByName(Object, Name))));
}

void SendLoadedToTopWindow(win::HWND Handle) {
  SendSkinCommand(GetTopParentWindow(Handle), scControlLoaded, 0);
}

// ---------------------------------------------------------------- start-up

TGetScrollBarInfo GetScrollBarInfoProc = nullptr;
TFlatSBProc InitializeFlatSBProc = nullptr;
TFlatSBProc UninitializeFlatSBProc = nullptr;
rtl::TStringList* NeverSkinnedClasses = nullptr;

namespace {
win::HMODULE gUser32 = nullptr;
win::HMODULE gComCtl32 = nullptr;
}  // namespace

void InitializesNeverSkinned() {
  rtl::TOwnedPtr<rtl::TStringList> list(rtl::Create<rtl::TStringList>());
  list->SetSorted(true);
  list->Add("TApplication");
  list->Add("TfcPopup");
  // Started again without a shutdown between, the new list replaces the
  // old one, which would otherwise be lost.
  rtl::FreeObj(NeverSkinnedClasses);
  NeverSkinnedClasses = list.release();
}

void FinalizesNeverSkinned() { rtl::FreeAndNil(NeverSkinnedClasses); }

void InitializesAdapters() {
  // Started again without a shutdown, the unit still holds one reference
  // to each library (the adapters and their chains are not the unit's to
  // drop here).
  if (gComCtl32) win::FreeLibrary(gComCtl32);
  if (gUser32) win::FreeLibrary(gUser32);
  gUser32 = win::LoadLibraryA("user32.dll");
  GetScrollBarInfoProc =
      gUser32 ? reinterpret_cast<TGetScrollBarInfo>(win::GetProcAddress(gUser32, "GetScrollBarInfo")) : nullptr;
  gComCtl32 = win::LoadLibraryA("comctl32.dll");
  InitializeFlatSBProc =
      gComCtl32 ? reinterpret_cast<TFlatSBProc>(win::GetProcAddress(gComCtl32, "InitializeFlatSB")) : nullptr;
  UninitializeFlatSBProc =
      gComCtl32 ? reinterpret_cast<TFlatSBProc>(win::GetProcAddress(gComCtl32, "UninitializeFlatSB")) : nullptr;
}

void FinalizesAdapters() {
  GetScrollBarInfoProc = nullptr;
  InitializeFlatSBProc = UninitializeFlatSBProc = nullptr;
  if (gComCtl32) win::FreeLibrary(gComCtl32);
  if (gUser32) win::FreeLibrary(gUser32);
  gComCtl32 = gUser32 = nullptr;
  // Windows are gone by now: entries left in chains have nobody to serve.
  while (!Orphans().empty()) Orphans().back()->Release();
}

}  // namespace skin
