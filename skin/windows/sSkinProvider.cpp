#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"

#include <algorithm>

#include "platform/framework/Menus.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sMDIForm.h"

RTL_IMPLEMENT_CLASS(skin::TacAddedTitle)
RTL_IMPLEMENT_CLASS(skin::TsTitleIcon)
RTL_IMPLEMENT_CLASS(skin::TsSkinProvider)

namespace skin {

using rtl::Integer;
using rtl::TMessage;

TsSkinProvider* MDIParentProvider = nullptr;
TsSkinProvider* CurrentMDIChildProvider = nullptr;
gui::TForm* MDIIconsForm = nullptr;
bool TitleButtonPressed = false;
bool OpenMaximizedPending = false;
bool EditorPreviewMode = false;
win::HWND EditorPreviewHandle = nullptr;
bool CopyDataBusy = false;
bool IconicPreviewEnabled = false;
bool ShutdownRequested = false;
Integer BusyCounter = 0;
bool ResizeActive = false, ResizeFirstMove = false, ResizeMoving = false;
Integer ResizeHitKind = 0;
win::RECT ResizeRect{};
win::POINT ResizeLastPos{};
win::POINT ResizeMinSize{};
Integer SkinChangeWaitLimit = 2000;

namespace {

// The desktop's DC of the rubber band, and its saved state.
win::HDC ResizeDC = nullptr;
int ResizeSavedDC = 0;
// RefreshMainMenu's guard against its own re-entry.
bool RefreshingMainMenu = false;
// Skin-state bit 0x400: a menu change arrived while the form was updating
// and is repeated at the end of the update.
constexpr uint16_t ssMenuChangePending = 0x0400;
// The taskbar's requests of desktop composition.
constexpr win::UINT WM_DWMSENDICONICTHUMBNAIL = 0x0323, WM_DWMSENDICONICLIVEPREVIEWBITMAP = 0x0326;

bool Has(const rtl::TComponent* C, rtl::TComponentStateItem Item) {
  return C && C->ComponentState().Contains(Item);
}

win::LONG Style(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }

void SendNCPaint(gui::TCustomForm* Form) {
  if (Form && Form->HandleAllocated()) win::SendMessageA(Form->Handle(), win::WM_NCPAINT, 1, 0);
}

// The message record a skin command carries.
TMessage SkinCommand(TSkinCommand Command, win::LPARAM LParam) {
  TMessage m{};
  m.Msg = SkinCommandMessage;
  m.WParam = SkinCommandWParam(Command);
  m.LParam = LParam;
  return m;
}

gui::TCustomForm* ProviderFormOfObject(rtl::TPersistent* Object) {
  auto* provider = dynamic_cast<TsSkinProvider*>(Object);
  return provider ? provider->HostForm : nullptr;
}

bool IsMDIChild(gui::TCustomForm* Form) { return Form && Form->FormStyle() == gui::fsMDIChild; }
bool IsMDIForm(gui::TCustomForm* Form) { return Form && Form->FormStyle() == gui::fsMDIForm; }
bool IsMainForm(gui::TCustomForm* Form) { return gui::Application && gui::Application->MainForm() == Form; }

// The MDI form whose client window holds the child's window.
gui::TCustomForm* MDIParentFormOf(gui::TCustomForm* Child) {
  if (!Child->HandleAllocated()) return nullptr;
  const win::HWND client = win::GetParent(Child->Handle());
  auto* form = dynamic_cast<gui::TCustomForm*>(gui::FindControl(client ? win::GetParent(client) : nullptr));
  return IsMDIForm(form) && form->HandleAllocated() ? form : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool FormAutoScroll(gui::TCustomForm* Form) {
  return Form && rtl::IsPublishedProp(Form, "AutoScroll") && rtl::GetOrdProp(Form, "AutoScroll") != 0;
}

Integer GetWindowWidth(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r.right - r.left;
}

Integer GetWindowHeight(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r.bottom - r.top;
}

Integer GetClientWidth(win::HWND Wnd) {
  win::RECT r{};
  win::GetClientRect(Wnd, &r);
  return r.right - r.left;
}

Integer GetClientHeight(win::HWND Wnd) {
  win::RECT r{};
  win::GetClientRect(Wnd, &r);
  return r.bottom - r.top;
}

bool MaskIsSingleFrame(Integer Index, TsSkinManager* Manager) {
  return Index < 0 || !Manager || !Manager->IsValidMaskIndex(Index) || Manager->ma[size_t(Index)].ImageCount == 1;
}

const rtl::TTypeInfo* TypeInfoOf(TsGripMode) {
  static constexpr const char* kNames[] = {"gmNone", "gmRightBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TsGripMode", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TsResizeMode) {
  static constexpr const char* kNames[] = {"rmStandard", "rmBorder"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TsResizeMode", kNames);
  return &kInfo;
}

// ---------------------------------------------------------------- the small classes

TacAddedTitle::TacAddedTitle() {
  FFont = rtl::Create<gui::TFont>();
  FFont->SetOnChange(rtl::TNotifyEvent(this, &TacAddedTitle::FontChanged));
}

TacAddedTitle::~TacAddedTitle() { rtl::FreeAndNil(FFont); }

void TacAddedTitle::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed();
}

void TacAddedTitle::SetFont(gui::TFont* Value) { FFont->Assign(Value); }

void TacAddedTitle::SetShowMainCaption(bool Value) {
  if (FShowMainCaption == Value) return;
  FShowMainCaption = Value;
  Changed();
}

void TacAddedTitle::Changed() {
  if (OnChange) OnChange(this);
}

TsTitleIcon::TsTitleIcon() { FGlyph = rtl::Create<gui::TBitmap>(); }
TsTitleIcon::~TsTitleIcon() { rtl::FreeAndNil(FGlyph); }
void TsTitleIcon::SetGlyph(gui::TBitmap* Value) { FGlyph->Assign(Value); }

// ---------------------------------------------------------------- construction

TsSkinProvider::TsSkinProvider(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  auto* form = dynamic_cast<gui::TCustomForm*>(AOwner);
  if (!form) throw rtl::EAbort("TsSkinProvider component may be used with forms only!");
  EditorPreviewMode = !Has(AOwner, rtl::csDesigning) && rtl::ParamCount() > 0 && rtl::ParamStr(1) == "/acpreview";
  HostForm = form;
  Inactive = false;
  if (Has(form, rtl::csDesigning)) {
    for (Integer i = 0; i < form->ComponentCount(); ++i)
      if (dynamic_cast<TsSkinProvider*>(form->Components(i))) {
        HostForm = nullptr;
        throw rtl::EAbort("Only one instance of the TsSkinProvider component is allowed!");
      }
  } else {
    TMessage m = SkinCommand(scGetProvider, 0);
    DispatchToControl(form, m);
    auto* link = reinterpret_cast<TacProviderLink*>(m.Result);
    if (auto* existing = dynamic_cast<TsSkinProvider*>(link); existing && existing != this) {
      if (existing->InitPending)
        existing->Free();
      else
        Inactive = true;
    }
  }
}

TsSkinProvider* TsSkinProvider::CreateForHook(gui::TCustomForm* Form) {
  auto* provider = rtl::Create<TsSkinProvider>(Form);
  provider->InitPending = true;
  return provider;
}

void TsSkinProvider::Construct() {
  inherited::Construct();
  InitPending = false;
  FDrawNonClientArea = true;
  TitleSectionIndex = CaptionSectionIndex = -1;
  for (rtl::TComponent* c = this; c; c = c->Owner())
    if (auto* form = dynamic_cast<gui::TCustomForm*>(c)) {
      HostForm = form;
      break;
    }
  ChangingSkin = false;
  FSkinData = rtl::Create<TsCommonData>(this, true);
  FSkinData->SetSkinSection("FORM");
  FSkinData->KindCode = 224;
  if (HostForm && HostForm->ControlState() != gui::TControlState{}) FSkinData->Updating = true;
  FAddedTitle = rtl::Create<TacAddedTitle>();
  FAddedTitle->OnChange = rtl::TNotifyEvent(this, &TsSkinProvider::AddedTitleChanged);
  CompositionAtCreate = DwmCompositionEnabled();
  MenuLineChanged = true;
  RegionOutdated = true;
  FTitleIcon = rtl::Create<TsTitleIcon>();
  FTitleButtons = rtl::Create<TsTitleButtons>(this);
  if (!Designing() && HostForm && !Inactive) {
    HostForm->SetDoubleBuffered(false);
    ScratchBitmap = rtl::Create<gui::TBitmap>();
    ScratchBitmap->Canvas()->Lock();
    MenuLineImage = CreateBitmap32(0, 0);
    ResetButtons = true;
    MenuLineCountCache = -1;
    PrevWindowProc = HostForm->WindowProc();
    HostForm->SetWindowProc(win::TWndMethod(this, &TsSkinProvider::FormWindowProc));
    FHooked = true;
    if (auto* form = dynamic_cast<gui::TForm*>(HostForm)) RegisterSkinnedForm(form);
    CaptionActive = true;
  }
}

void TsSkinProvider::AfterConstruction() {
  inherited::AfterConstruction();
  if (Inactive || InitPending) return;
  if (Manager() && !Designing()) PrepareForm();
}

void TsSkinProvider::Loaded() {
  inherited::Loaded();
  if (Inactive || InitPending) return;
  if (Manager() && !Designing() && Skinned()) StartSkinning();
}

void TsSkinProvider::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (auto* control = dynamic_cast<gui::TWinControl*>(AComponent);
      control && Operation == rtl::opInsert && Adapter && Adapter->IsControlSupported(control))
    Adapter->AddItem(control);
  if (Operation == rtl::opRemove && Adapter) Adapter->ForgetControl(AComponent);
  if (auto* manager = dynamic_cast<TsSkinManager*>(AComponent)) {
    if (!FSkinData) return;
    if (Operation == rtl::opRemove && manager == FSkinData->SkinManager())
      FSkinData->SetSkinManager(nullptr);
    else if (Operation == rtl::opInsert && !FSkinData->SkinManager())
      FSkinData->SetSkinManager(manager);
  }
}

void TsSkinProvider::CreateAdapter() {
  if (Designing() || !FSkinData || !FSkinData->Skinned()) return;
  if (!Adapter) Adapter = rtl::Create<TacCtrlAdapter>(this);
  Adapter->AddAllItems(nullptr);
}

void TsSkinProvider::RemoveAdapter() {
  if (Designing() || !Adapter) return;
  TMessage unskin = SkinCommand(scSkinRemoved, win::LPARAM(Manager()));
  SendToAdapter(unskin);
  rtl::FreeAndNil(Adapter);
}

void TsSkinProvider::SendToAdapter(TMessage& Message) {
  if (!Designing() && Adapter) Adapter->Broadcast(Message);
}

void TsSkinProvider::Destruct() {
  rtl::FreeAndNil(Adapter);
  if (FAddedTitle) {
    UpdateExtBorders(false);
    rtl::FreeAndNil(FAddedTitle);
    if (!Designing()) {
      StopButtonAnimations();
      HideCaptionCover();
      if (HostForm && FHooked) {
        if (auto* form = dynamic_cast<gui::TForm*>(HostForm)) UnregisterSkinnedForm(form);
        // The scroll adapter chained itself in front of the provider: it
        // gives the provider's method back first, so that nothing keeps
        // calling into the freed provider.
        if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, false, ScrollAdapter);
        HostForm->SetWindowProc(PrevWindowProc);
        FHooked = false;
        if (IsMDIChild(HostForm) && HostForm->Menu() && MDIParentProvider && MDIParentProvider != this &&
            !Has(MDIParentProvider, rtl::csDestroying) && !Has(MDIParentProvider->HostForm, rtl::csDestroying)) {
          MDIParentProvider->FSkinData->BgChanged = true;
          MDIParentProvider->MenuLineCountCache = -1;
          SendNCPaint(MDIParentProvider->HostForm);
        }
      }
      SetMDIHelper(false);
      if (MDIParentProvider == this) MDIParentProvider = nullptr;
      rtl::FreeAndNil(SkinnedSysMenu);
      if (ScratchBitmap) ScratchBitmap->Canvas()->Unlock();
      rtl::FreeAndNil(ScratchBitmap);
      rtl::FreeAndNil(MenuLineImage);
    }
  }
  if (CurrentMDIChildProvider == this) CurrentMDIChildProvider = nullptr;
  rtl::FreeAndNil(GlowImageA);
  rtl::FreeAndNil(GlowImageB);
  rtl::FreeAndNil(FTitleIcon);
  rtl::FreeAndNil(FTitleButtons);
  if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, false, ScrollAdapter);
  rtl::FreeAndNil(FSkinData);
  rtl::FreeAndNil(AnimTimer);
  rtl::FreeAndNil(HideCover);
  rtl::FreeAndNil(SkinChangeImage);
  inherited::Destruct();
}

void TsSkinProvider::AddedTitleChanged(rtl::TObject*) {
  FSkinData->BgChanged = true;
  if (HostForm && HostForm->HandleAllocated() && HostForm->Visible()) RepaintFrame();
}

// ---------------------------------------------------------------- state queries

bool TsSkinProvider::Designing() const { return Has(this, rtl::csDesigning); }

bool TsSkinProvider::FormDestroying() const {
  return !HostForm || Has(HostForm, rtl::csDestroying) || Has(this, rtl::csDestroying) ||
         HostForm->ControlState().Contains(gui::csDestroyingHandle);
}

bool TsSkinProvider::FormShowing() const { return HostForm && HostForm->HandleAllocated() && HostForm->Showing(); }

TsSkinManager* TsSkinProvider::Manager() const { return FSkinData ? FSkinData->SkinManager() : nullptr; }

TsSkinManager* TsSkinProvider::ProviderManager() { return Manager(); }

bool TsSkinProvider::Skinned(bool CheckManager) const { return FSkinData && FSkinData->Skinned(CheckManager); }

bool TsSkinProvider::HasNonClientArea() {
  return HostForm->BorderStyle() != gui::bsNone ||
         (HostForm->HandleAllocated() && (Style(HostForm->Handle()) & win::WS_CHILD)) || IsMDIChild(HostForm);
}

bool TsSkinProvider::HasStandardBorder() {
  return HostForm->BorderStyle() == gui::bsSingle || HostForm->BorderStyle() == gui::bsSizeable;
}

bool TsSkinProvider::DrawsMenuLine() {
  gui::TMainMenu* menu = HostForm->Menu();
  const bool autoMerged = menu && rtl::IsPublishedProp(menu, "AutoMerge") && rtl::GetOrdProp(menu, "AutoMerge") != 0;
  return menu && !autoMerged && menu->Items()->Count() > 0 && !IsMDIChild(HostForm) &&
         HostForm->BorderStyle() != gui::bsDialog;
}

bool TsSkinProvider::GripVisible() {
  if (FGripMode != gmRightBottom || !HostForm->HandleAllocated()) return false;
  return !win::IsZoomed(HostForm->Handle()) && (Style(HostForm->Handle()) & win::WS_THICKFRAME);
}

void TsSkinProvider::LockRedraw(bool WithParent) {
  FSkinData->BeginUpdate();
  TMessage m{win::WM_SETREDRAW, 0, 0, 0};
  DispatchToControl(HostForm, m);
  if (WithParent && IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this)
    MDIParentProvider->LockRedraw(false);
}

void TsSkinProvider::UnlockRedraw(bool WithParent) {
  FSkinData->EndUpdate(false);
  TMessage m{win::WM_SETREDRAW, 1, 0, 0};
  DispatchToControl(HostForm, m);
  if (WithParent && IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this)
    MDIParentProvider->UnlockRedraw(false);
}

void TsSkinProvider::RepaintFrame() {
  if (ChangingSkin || !HostForm->Visible() || !FDrawNonClientArea || FormDestroying() || !Skinned()) return;
  if (!HostForm->HandleAllocated()) return;
  if (IsMDIChild(HostForm) && win::IsZoomed(HostForm->Handle()) && MDIParentProvider &&
      MDIParentProvider != this) {
    MDIParentProvider->FSkinData->BgChanged = true;
    gui::TCustomForm* parent = MDIParentProvider->HostForm;
    win::HDC dc = win::GetWindowDC(parent->Handle());
    const int saved = win::SaveDC(dc);
    rtl::TFinally release([&] {
      win::RestoreDC(dc, saved);
      win::ReleaseDC(parent->Handle(), dc);
    });
    MDIParentProvider->CopyFrameToDC(dc);
    return;
  }
  FSkinData->BgChanged = true;
  if (ExtBorder) {
    ExtBorder->UpdateBorder(true, 255);
    return;
  }
  if (!FSkinData->CacheBitmap || FSkinData->CacheBitmap->Width() == 0) UpdateExtBorders(Manager()->ExtendedBorders());
  win::HDC dc = win::GetWindowDC(HostForm->Handle());
  const int saved = win::SaveDC(dc);
  rtl::TFinally release([&] {
    win::RestoreDC(dc, saved);
    win::ReleaseDC(HostForm->Handle(), dc);
  });
  CopyFrameToDC(dc);
}

void TsSkinProvider::UpdateFrame() {
  FSkinData->BgChanged = true;
  RegionOutdated = true;
  SendNCPaint(HostForm);
}

void TsSkinProvider::UpdateScrollAdapter() {
  if (!FormAutoScroll(HostForm) || !HostForm->HandleAllocated() || FormDestroying()) return;
  if (Skinned()) {
    if (UninitializeFlatSBProc) UninitializeFlatSBProc(HostForm->Handle());
    if (ScrollAdapter && ScrollAdapter->Unhooked) rtl::FreeAndNil(ScrollAdapter);
    if (!ScrollAdapter)
      ScrollAdapter = rtl::Create<TacScrollWnd>(HostForm->Handle(), true, std::string(), Manager(), FSkinData);
  } else {
    if (ScrollAdapter) UnhookScrollAdapter(HostForm->Handle(), true, true, ScrollAdapter);
    if (InitializeFlatSBProc) InitializeFlatSBProc(HostForm->Handle());
  }
}

// ---------------------------------------------------------------- the skin editor

void TsSkinProvider::AnnounceToEditor(win::HWND Handle) {
  if (!EditorPreviewMode || EditorPreviewHandle) return;
  gui::TCustomForm* main = gui::Application ? gui::Application->MainForm() : nullptr;
  if (main && (!main->HandleAllocated() || main->Handle() != Handle)) return;
  EditorPreviewHandle = Handle;
  EditorPreviewMode = false;
  for (int i = 0; i < 101; ++i) {
    win::HWND editor = win::FindWindowA(nullptr, SkinEditorTitle);
    if (!editor) break;
    if (win::SendMessageA(editor, SM_SKINEDITOR, 3, win::LPARAM(Handle)) == 1) break;
  }
  FEditorAnnounced = Handle == EditorPreviewHandle;
}

void TsSkinProvider::EditorMessage(TMessage& Message) {
  switch (Message.WParam) {
    case 1:
      // Only the form that announced itself to the editor may be closed by
      // it; any other window's request is refused.
      if (FEditorAnnounced && HostForm->HandleAllocated() && HostForm->Handle() == EditorPreviewHandle)
        HostForm->Close();
      break;
    case 3:
      PassOn(Message);
      break;
    case 4:
      Message.Result = 1;
      break;
    default:
      break;
  }
}

void TsSkinProvider::EditorCopyData(TMessage& Message) {
  PassOn(Message);
  if (!HostForm->HandleAllocated() || HostForm->Handle() != EditorPreviewHandle || !EditorPreviewHandle) return;
  if (Message.Result != 0 || CopyDataBusy || !Message.LParam || Message.WParam != 7) return;
  // The preview record has one size; anything else is not the editor's.
  const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(Message.LParam);
  if (data->cbData != EditorPreviewDataSize || !data->lpData) return;
  TsSkinManager* manager = Manager();
  if (!manager) return;
  CopyDataBusy = true;
  rtl::TFinally done([] { CopyDataBusy = false; });
  manager->ApplySkinPreviewData(Message);
}

// ---------------------------------------------------------------- skin commands

void TsSkinProvider::PassOn(TMessage& Message) {
  if (PrevWindowProc) PrevWindowProc(Message);
}

void TsSkinProvider::ApplyGlobalColor() {
  if (!FUseGlobalColor || FSkinData->CustomColor() || !Manager()) return;
  // The form's own colour comes back with the skin's removal.
  if (SavedFormColor == gui::clNone) SavedFormColor = HostForm->Color();
  HostForm->SetColor(gui::TColor(Manager()->GetGlobalColor()));
}

bool TsSkinProvider::HandleStateIndependentCommand(TMessage& Message) {
  const uint16_t command = SkinCommandOf(Message.WParam);
  const bool ours = Message.LParam == win::LPARAM(Manager());
  switch (command) {
    case scSkinLoaded:
      if (ours && !FormDestroying() && FSkinData && !SkinnedSysMenu) PrepareForm();
      return false;
    case scSkinRemoved:
      SkinRemoved(Message);
      return true;
    case scIsSkinned:
      Message.Result = 1;
      return true;
    case scSkinState:
      Message.Result = FSkinData->SkinState;
      return true;
    case scGetApplication:
      Message.Result = win::LRESULT(gui::Application);
      return true;
    case scGetClientOffset:
      Message.Result = win::LRESULT(win::MAKELONG(win::WORD(OffsetX()), win::WORD(OffsetY())));
      return true;
    case scEndUpdate:
      if (FSkinData->SkinState & ssMenuChangePending) {
        FSkinData->SkinState &= uint16_t(~ssMenuChangePending);
        win::SendMessageA(HostForm->Handle(), win::CM_MENUCHANGED, 0, 0);
      }
      return false;
    case scGetBackground:
      AnswerBackground(Message);
      return true;
    default:
      return false;
  }
}

void TsSkinProvider::SkinRemoved(TMessage& Message) {
  if (Message.LParam != win::LPARAM(Manager())) {
    BroadcastToChildControls(HostForm, Message);
    return;
  }
  if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, true, ScrollAdapter);
  // The labels the adapter coloured get their own looks back last.
  const std::vector<TacCtrlAdapter::TLabelLook> labels =
      Adapter ? Adapter->TakeLabelLooks() : std::vector<TacCtrlAdapter::TLabelLook>{};
  RemoveAdapter();
  HandleSkinCommand(Message, FSkinData);
  MenuLineCountCache = TitleSectionIndex = CaptionSectionIndex = -1;
  BroadcastToChildControls(HostForm, Message);
  if (FormDestroying()) return;
  if (Manager() && HostForm->HandleAllocated()) {
    SkinFormMenus(false);
    UpdateSysMenuStyle(false);
    SetMDIHelper(false);
    if (HasNonClientArea() && !InMenuLoop) win::SetWindowRgn(HostForm->Handle(), nullptr, win::TRUE);
    RefreshMainMenu();
    // Only an MDI parent has a client window to redraw; any other form is
    // redrawn itself (an empty handle would redraw the whole desktop).
    const win::HWND target = IsMDIForm(HostForm) && HostForm->ClientHandle() ? HostForm->ClientHandle()
                                                                             : HostForm->Handle();
    win::RedrawWindow(target, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE);
    if (target != HostForm->Handle())
      win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
    UpdateExtBorders(false);
  }
  for (Integer i = 0; i < HostForm->ControlCount(); ++i)
    if (auto* label = dynamic_cast<gui::TLabel*>(HostForm->Controls(i))) {
      label->Font()->SetColor(gui::clWindowText);
      if (!label->Transparent()) {
        auto style = label->ControlStyle();
        style.Include(gui::csOpaque);
        label->SetControlStyle(style);
      }
    }
  if (FUseGlobalColor && !FSkinData->CustomColor())
    HostForm->SetColor(SavedFormColor != gui::clNone ? SavedFormColor : gui::clBtnFace);
  SavedFormColor = gui::clNone;
  RestoreLabelLooks(labels);
  if (FSkinData->CacheBitmap) FSkinData->CacheBitmap->SetSize(0, 0);
  InitDone = false;
}

void TsSkinProvider::SkinLoadedFirst() {
  StopButtonAnimations();
  FSkinData->UpdateIndexes();
  TitleSectionIndex = -1;
  TitleSkinIndex();
  TsSkinManager* manager = Manager();
  CaptionSectionIndex = manager ? manager->GetSectionIndex("CAPTION") : -1;
  if (manager) {
    SystemTitleHeight = false;
    InitTitleButtonIndexes();
    UpdateSysMenuStyle(true);
    if (IsMDIForm(HostForm) && HostForm->ActiveMDIChild() &&
        gui::Screen->ActiveForm() == HostForm->ActiveMDIChild())
      CaptionActive = true;
    if (!SkinLoading) SkinFormMenus(true);
    FSkinData->BgChanged = true;
    MenuLineCountCache = -1;
    if (IsMDIForm(HostForm)) SetMDIHelper(true);
    ApplyGlobalColor();
  }
  CreateAdapter();
}

void TsSkinProvider::SkinLoadedAgain() {
  FSkinData->UpdateIndexes();
  TitleSectionIndex = -1;
  TitleSkinIndex();
  TsSkinManager* manager = Manager();
  CaptionSectionIndex = manager ? manager->GetSectionIndex("CAPTION") : -1;
  if (!manager) return;
  InitTitleButtonIndexes();
  UpdateSysMenuStyle(FDrawNonClientArea);
  FSkinData->BgChanged = true;
  MenuLineCountCache = -1;
  SendNCPaint(HostForm);
  if (IsMDIForm(HostForm)) SetMDIHelper(true);
  CreateAdapter();
}

void TsSkinProvider::SkinRefresh() {
  TsSkinManager* manager = Manager();
  CreateAdapter();
  if (FDrawNonClientArea) UpdateScrollAdapter();
  if (HostForm->Parent() && !IsMDIChild(HostForm)) FSkinData->SkinState &= uint16_t(~ssUniformBg);
  MenuLineCountCache = -1;
  if (!SkinLoading) {
    RefreshMainMenu();
    SkinFormMenus(Skinned());
  }
  if (HasNonClientArea()) RegionOutdated = true;
  if (HostForm->Visible() && HostForm->HandleAllocated()) {
    FSkinData->BgChanged = true;
    UpdateExtBorders(manager && manager->ExtendedBorders());
    if (!AnimationRunning) {
      const win::UINT flags =
          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_NOCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
      win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, flags);
      if (IsMDIForm(HostForm) && HostForm->ClientHandle())
        win::RedrawWindow(HostForm->ClientHandle(), nullptr, nullptr, flags);
    }
    ApplyGlobalColor();
    FSkinData->Updating = false;
    TMessage refresh = SkinCommand(scSkinRefresh, win::LPARAM(manager));
    SendToAdapter(refresh);
  }
}

void TsSkinProvider::AnswerBackground(TMessage& Message) {
  auto* request = reinterpret_cast<TBgRequest*>(Message.LParam);
  if (!FSkinData || !request) return;
  request->X = request->Y = 0;
  if (FSkinData->BgChanged && !(FSkinData->Updating && !ChangingSkin) && FSkinData->DrawsOwnBackground())
    PaintFormCache();
  if (request->Fill) {
    request->X += OffsetX();
    request->Y += OffsetY();
  }
  TsSkinManager* manager = Manager();
  Integer states = manager && manager->IsValidSectionIndex(FSkinData->SectionIndex)
                       ? manager->gd[size_t(FSkinData->SectionIndex)].States
                       : 1;
  const Integer state = std::min<Integer>(CaptionActive ? 1 : 0, std::max<Integer>(states - 1, 0));
  FSkinData->AnswerBgRequest(*request, state, HostForm->HandleAllocated() ? HostForm->Handle() : nullptr);
  if (request->Kind == 2 && !request->Fill && !request->Bmp) {
    PaintFormCache();
    request->Bmp = FSkinData->CacheBitmap;
  }
  request->X += OffsetX();
  request->Y += OffsetY();
}

void TsSkinProvider::HandleUnskinnedCommand(TMessage& Message) {
  switch (SkinCommandOf(Message.WParam)) {
    case scSkinLoaded:
      if (Message.LParam == win::LPARAM(Manager()) || !Manager()) SkinLoadedFirst();
      return;
    case scGetProvider:
      Message.Result = win::LRESULT(static_cast<TacProviderLink*>(this));
      return;
    default:
      PassOn(Message);
  }
}

void TsSkinProvider::HandleSkinnedCommand(TMessage& Message) {
  TsSkinManager* manager = Manager();
  const bool ours = Message.LParam == win::LPARAM(manager);
  switch (SkinCommandOf(Message.WParam)) {
    case scSkinLoaded:
      if (ours) SkinLoadedAgain();
      return;
    case scSkinRefresh:
      if (ours) SkinRefresh();
      return;
    case scGetProvider:
      Message.Result = win::LRESULT(static_cast<TacProviderLink*>(this));
      return;
    case scRepaint:
      if (FSkinData->Updating) {
        FSkinData->Updating = false;
        win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
      }
      return;
    case scSetUpdating:
      FSkinData->Updating = SkinCommandFlag(Message.WParam);
      if (FSkinData->PaintingSuspended()) FSkinData->BgChanged = true;
      return;
    case scSetBgChanged:
      FSkinData->BgChanged = true;
      return;
    case scSetUrgentPaint:
      HandleCommonMessage(Message, FSkinData);
      if (FSkinData->UrgentPaint) PaintFormCache();
      return;
    case scIsBusy:
      Message.Result = !AnimationRunning && FSkinData->DrawsOwnBackground() && FSkinData->Updating ? 1 : 0;
      return;
    case scNeedsChildRepaint: {
      const Integer index = FSkinData->SectionIndex;
      Integer sum = 0;
      if (manager && manager->IsValidSectionIndex(index))
        sum = manager->gd[size_t(index)].GradientPercent + manager->gd[size_t(index)].ImagePercent;
      Message.Result = Message.LParam = sum > 0 ? 1 : 0;
      return;
    }
    case scGetColor:
      Message.Result = FSkinData->GetStateColor(0);
      return;
    case scControlLoaded:
      if (Adapter && !Has(HostForm, rtl::csLoading)) {
        auto* loaded = dynamic_cast<gui::TWinControl*>(reinterpret_cast<rtl::TObject*>(Message.LParam));
        Adapter->AddAllItems(loaded ? loaded : HostForm);
      }
      return;
    case scBeforeScroll:
      if (FSkinData->RepaintAllowed()) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 0, 0);
      return;
    case scAfterScroll:
      if (FSkinData->RepaintAllowed()) {
        win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 1, 0);
        const win::UINT flags =
            win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
        win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, flags);
        if (MDIParentProvider == this && HostForm->ClientHandle())
          win::RedrawWindow(HostForm->ClientHandle(), nullptr, nullptr, flags & ~win::RDW_ERASE);
      }
      return;
    default:
      return;  // no other command reaches the form while it is skinned
  }
}

// ---------------------------------------------------------------- the window method

void TsSkinProvider::FormWindowProc(TMessage& Message) {
  if (Message.Msg == SkinCommandMessage) {
    if (HandleStateIndependentCommand(Message)) return;
    if (FormDestroying() || !Skinned()) {
      HandleUnskinnedCommand(Message);
      return;
    }
    HandleSkinnedCommand(Message);
    return;
  }
  if (FormDestroying() || !Skinned()) {
    if (InitPending && !FormDestroying() &&
        (Message.Msg == win::WM_NCPAINT || Message.Msg == win::WM_NCHITTEST ||
         (Message.Msg == win::CM_VISIBLECHANGED && Message.WParam == 1))) {
      InitPending = false;
      StartSkinning();
      if (Skinned()) {
        FormWindowProc(Message);
        return;
      }
    }
    PassOn(Message);
    AfterUnskinnedMessage(Message);
    return;
  }
  HandleSkinnedMessage(Message);
}

void TsSkinProvider::AfterUnskinnedMessage(TMessage& Message) {
  if (Message.Msg == win::WM_WINDOWPOSCHANGED) {
    // The hide animation runs only with layered windows and an active hide
    // effect; without them there is nothing to wait for. A skin change in
    // progress is waited out with messages pumped, up to a bound.
    const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
    if (pos && (pos->flags & win::SWP_HIDEWINDOW) && !NoAnimation) {
      // A form hidden as it is destroyed fades too, from the image it had
      // and on a window that outlives it. The one hide timer is reused (a
      // running hide ends), never left behind running.
      TsSkinManager* manager = Manager();
      const win::HWND wnd = HostForm->HandleAllocated() ? HostForm->Handle() : nullptr;
      if (wnd && manager && manager->Active() && !win::IsIconic(wnd) && HidesAnimated()) {
        NoAnimation = true;
        rtl::TFinally done([this] {
          NoAnimation = false;
          rtl::FreeAndNil(HideCover);
        });
        AnimateFormHide(this);
        WaitForSkinChange();
      } else {
        WaitForSkinChange();
      }
    }
  } else if (Message.Msg == win::WM_NCDESTROY && IsMDIChild(HostForm) && MDIParentProvider &&
             MDIParentProvider != this && !Has(MDIParentProvider, rtl::csDestroying) &&
             !Has(MDIParentProvider->HostForm, rtl::csDestroying) && MDIParentProvider->Skinned()) {
    MDIParentProvider->InvalidateMenuLine();
    gui::TCustomForm* parent = MDIParentProvider->HostForm;
    if (!parent->ActiveMDIChild() && parent->ClientHandle())
      win::RedrawWindow(parent->ClientHandle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
  }
}

void TsSkinProvider::WaitForSkinChange() {
  // The flag is cleared by this thread's own messages: they are handled
  // while waiting, and the wait ends after about SkinChangeWaitLimit
  // milliseconds whatever happens.
  for (Integer waited = 0; ChangingSkin && waited < SkinChangeWaitLimit; ++waited) {
    win::MSG m;
    while (ChangingSkin && win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    }
    if (ChangingSkin) win::Sleep(1);
  }
}

void TsSkinProvider::HandleSkinnedMessage(TMessage& Message) {
  if (HandleMouseMessage(Message)) return;
  TsSkinManager* manager = Manager();
  const auto Command = [this](TSkinCommand C, win::LPARAM L) {
    TMessage m = SkinCommand(C, L);
    FormWindowProc(m);
  };
  switch (Message.Msg) {
    case win::WM_NCCREATE:
      PassOn(Message);
      if (!IsMDIChild(HostForm)) PrepareForm();
      return;
    case win::WM_CREATE:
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
      PassOn(Message);
      if (!IsMDIChild(HostForm)) PrepareForm();
      return;
    case win::CM_VISIBLECHANGED:
      PassOn(Message);
      if (Message.WParam == 0) {
        if (FSkinData->CacheBitmap && !FormDestroying()) FSkinData->CacheBitmap->SetSize(0, 0);
        StopButtonAnimations();
      } else if (HostForm->Parent()) {
        RepaintChildControls(HostForm);
      }
      return;
    case win::CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case win::CM_ENABLEDCHANGED:
      PassOn(Message);
      if (FDrawNonClientArea) {
        FSkinData->BgChanged = true;
        SendNCPaint(HostForm);
      }
      return;
    case win::WM_NCPAINT: {
      if (FSkinData->SkinState & (ssUpdating | ssMenuChangePending)) return;
      if (HostForm->Parent()) {
        FSkinData->Updating = FSkinData->PaintingSuspended();
        if (FSkinData->Updating) return;
      }
      if (!FDrawNonClientArea) {
        PassOn(Message);
        return;
      }
      if (win::IsIconic(HostForm->Handle())) FSkinData->BgChanged = true;
      // An MDI child painted before its first activation is prepared now.
      if (!SkinnedSysMenu && IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this) PrepareForm();
      if (ShowAnimationPending || !FormShowing() || Has(this, rtl::csLoading) || FormDestroying() ||
          !SkinnedSysMenu)
        return;
      if (!Adapter) CreateAdapter();
      PaintNonClient();
      Message.Result = 0;
      return;
    }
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
      return;
    case win::WM_SETICON: {
      if (Has(this, rtl::csLoading) || Message.LParam == 0 || AnimationRunning || !FormShowing()) {
        PassOn(Message);
        return;
      }
      // The system would paint its own caption with the new icon.
      const bool bracket = !DwmCompositionEnabled();
      if (bracket) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 0, 0);
      PassOn(Message);
      if (bracket) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 1, 0);
      RepaintFrame();
      return;
    }
    case win::WM_SETTEXT:
      WMSetText(Message);
      return;
    case win::WM_SYSCOLORCHANGE:
      PassOn(Message);
      RefreshMainMenu();
      return;
    case win::WM_SETTINGCHANGE:
      FSkinData->BgChanged = true;
      // A taskbar that moved changes where the minimize animation aims.
      if (Message.WParam == win::SPI_SETWORKAREA)
        if (auto* timer = dynamic_cast<TacMinTimer*>(AnimTimer)) timer->RereadTaskbar();
      PassOn(Message);
      return;
    case win::WM_SETREDRAW:
      if (Message.WParam == 1)
        RedrawLockCount = std::max<Integer>(RedrawLockCount - 1, 0);
      else
        ++RedrawLockCount;
      PassOn(Message);
      return;
    case win::WM_NCACTIVATE:
      WMNCActivate(Message);
      return;
    case win::WM_ACTIVATE:
      PassOn(Message);
      if (!FormShowing() || HostForm->FormState().Contains(gui::fsCreating)) return;
      if (!ScrollAdapter && FDrawNonClientArea) UpdateScrollAdapter();
      MenuLineCountCache = -1;
      if ((Message.WParam & 0xFFFF) == win::WA_ACTIVE) {
        SkinFormMenus(true);
        if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
        if (HostForm->BorderStyle() == gui::bsNone) RepaintChildControls(HostForm);
      }
      return;
    case win::WM_SHOWWINDOW:
      if (!IsMDIChild(HostForm) && Message.WParam == 1) {
        StateFlags &= sfRestoring;
        // Shown again: a hold a hide took on the border window ends.
        if (ExtBorder) ExtBorder->Showing = false;
      }
      if (!IsMDIChild(HostForm) && Message.LParam == win::SW_PARENTCLOSING && LastShowKind != 0)
        LastShowKind = win::IsIconic(HostForm->Handle()) ? 2 : win::IsZoomed(HostForm->Handle()) ? 3 : 1;
      PassOn(Message);
      if (Message.WParam == 1) {
        if (IsMDIForm(HostForm))
          // Children made before the parent was skinned get their
          // providers through the dialog hook.
          for (Integer i = 0; i < HostForm->MDIChildCount(); ++i)
            if (gui::TForm* child = HostForm->MDIChildren(i);
                child && child->HandleAllocated() && SendSkinCommand(child->Handle(), scIsSkinned, 0) != 1)
              SkinTopLevelWindow(child->Handle());
        if (HostForm->Parent() && !IsMDIChild(HostForm)) {
          FSkinData->SkinState &= uint16_t(~ssUniformBg);
          FSkinData->BgChanged = true;
        }
      }
      return;
    case win::WM_CLOSE:
      // The picture the hide animation fades is taken while the form is
      // still whole.
      if (HidesAnimated() && !(StateFlags & sfHideImage) && FormShowing()) {
        StateFlags |= sfHideImage;
        CopyFormImage(FSkinData->CacheBitmap, this);
        ShowWholeOnBorder();
      }
      PassOn(Message);
      StateFlags &= ~sfHideImage;
      if (ExtBorder && ExtBorder->Showing && !FormDestroying() && HostForm->HandleAllocated() &&
          win::IsWindowVisible(HostForm->Handle())) {
        // Not closed after all: the border window is the form's again.
        ExtBorder->Showing = false;
        FSkinData->BgChanged = true;
        ExtBorder->UpdateBorder(true, 255);
      }
      return;
    case win::WM_QUERYENDSESSION:
      ShutdownRequested = true;
      while (BusyCounter > 0) gui::Application->ProcessMessages();
      PassOn(Message);
      return;
    case win::WM_SIZE:
      WMSize(Message);
      return;
    case win::WM_WINDOWPOSCHANGED:
      // Passed on there; a hiding form's picture fades after it.
      WMWindowPosChanged(Message);
      BorderFollowsForm(reinterpret_cast<const win::WINDOWPOS*>(Message.LParam));
      return;
    case win::WM_GETMINMAXINFO:
      PassOn(Message);
      GetMinMaxInfo(Message);
      return;
    case win::WM_CHILDACTIVATE:
      PassOn(Message);
      RefreshMainMenu();
      if (MDIParentProvider && MDIParentProvider->MDIHelper) {
        gui::TForm* active = MDIParentProvider->HostForm->ActiveMDIChild();
        if (active && active->WindowState() == gui::wsMaximized) MDIParentProvider->MDIHelper->RefreshMenuLine();
      }
      return;
    case win::WM_MDIACTIVATE:
    case win::WM_MDIDESTROY:
      WMMDIActivate(Message);
      return;
    case win::WM_MEASUREITEM: {
      // An item of the form's menu bar is measured by the skinned menus.
      auto* measure = reinterpret_cast<win::MEASUREITEMSTRUCT*>(Message.LParam);
      if (DrawsMenuLine() && manager && measure && measure->CtlType == win::ODT_MENU) {
        TsSkinableMenus* menus = SkinableMenusOf(manager);
        gui::TMenuItem* item = HostForm->Menu()->FindItem(measure->itemID);
        if (menus && item) {
          gui::TCanvas* canvas = HostForm->Canvas();
          Integer width = Integer(measure->itemWidth), height = Integer(measure->itemHeight);
          menus->MeasureMenuBarItem(item, canvas, width, height);
          measure->itemWidth = win::UINT(width);
          measure->itemHeight = win::UINT(height);
        }
      }
      PassOn(Message);
      return;
    }
    case win::WM_CONTEXTMENU:
      // The form's popup menu is drawn by the skinned menus when popups are.
      if (gui::TPopupMenu* popup = HostForm->PopupMenu(); popup && manager)
        if (TsSkinableMenus* menus = SkinableMenusOf(manager)) menus->AttachToMenu(popup, manager->SkinnedPopups());
      PassOn(Message);
      return;
    case win::WM_MOVE:
      StopButtonAnimations();
      PassOn(Message);
      return;
    case win::WM_SIZING:
      PassOn(Message);
      if (ExtBorder) ExtBorder->UpdateBorder(false, 255);
      return;
    case win::WM_EXITSIZEMOVE:
      PassOn(Message);
      // Dialogs with border windows of their own put them right again.
      if (ExtBorder && HookedWindows && HookedDialogWindow)
        for (Integer i = 0; i < HookedWindows->Count(); ++i)
          if (win::HWND dialog = HookedDialogWindow(HookedWindows->Items(i)))
            SendSkinCommand(dialog, scUpdateBorderForm, 0);
      return;
    case win::WM_ACTIVATEAPP:
      PassOn(Message);
      if (ExtBorder && !(StateFlags & sfMinimizing)) ExtBorder->UpdateBorder(false, 255);
      return;
    case win::WM_STYLECHANGED: {
      PassOn(Message);
      const auto* styles = reinterpret_cast<const win::STYLESTRUCT*>(Message.LParam);
      if (win::WPARAM(Message.WParam) == win::WPARAM(win::GWL_EXSTYLE) && styles &&
          !(StateFlags & (sfMoveBlend | sfMinimizing | sfRestoring)) && ExtBorder &&
          ((styles->styleOld ^ styles->styleNew) & win::WS_EX_LAYERED))
        ExtBorder->UpdateBorder(true, 255);
      return;
    }
    case win::WM_INITMENUPOPUP:
      InitMenuPopup(Message);
      return;
    case win::WM_ENTERIDLE:
      Message.Result = 0;
      return;
    case win::WM_ENTERMENULOOP:
      if (IsMDIForm(HostForm) && !InMenuLoop && ShowsMaximizedMDIChild()) {
        InMenuLoop = true;
        ShowMDIIconsForm();
      }
      PassOn(Message);
      return;
    case win::WM_EXITMENULOOP:
      InMenuLoop = false;
      rtl::FreeAndNil(MDIIconsForm);
      PassOn(Message);
      return;
    case win::CM_MENUCHANGED:
      if (HostForm->FormState().Contains(gui::fsCreating) || !HostForm->Visible() || ChangingSkin) {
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
      PassOn(Message);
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
    case win::WM_PARENTNOTIFY: {
      const uint16_t event = uint16_t(Message.WParam);
      PassOn(Message);
      if (Has(this, rtl::csLoading) || Has(HostForm, rtl::csLoading) ||
          (event != win::WM_CREATE && event != win::WM_DESTROY))
        return;
      // A control whose window was just made (one added to the shown form,
      // or the children of a page shown for the first time) gets its
      // adapter now: it had none at the first walk.
      if (event == win::WM_CREATE && Adapter) Adapter->AddAllItems(nullptr);
      TMessage state = SkinCommand(scSkinState, 1);
      BroadcastToChildControls(HostForm, state);
      if (FDrawNonClientArea && ScrollAdapter) ScrollAdapter->UpdateScrollBars(true);
      return;
    }
    case win::WM_NOTIFY: {
      PassOn(Message);
      // A tab control that changed its page may show controls never walked.
      const auto* header = reinterpret_cast<const win::NMHDR*>(Message.LParam);
      if (header && header->code == win::TCN_SELCHANGE && Adapter) Adapter->AddAllItems(nullptr);
      return;
    }
    case win::CM_CONTROLLISTCHANGE:
      PassOn(Message);
      if (auto* control = reinterpret_cast<gui::TControl*>(Message.WParam);
          control && !Has(control, rtl::csDestroying)) {
        if (auto* windowed = dynamic_cast<gui::TWinControl*>(control); windowed && Adapter) {
          Adapter->AddItem(windowed);
          TMessage state = SkinCommand(scSkinState, 1);
          BroadcastToChildControls(windowed, state);
        }
        TMessage state = SkinCommand(scSkinState, 1);
        control->Dispatch(state);
      }
      return;
    case win::CM_FLOAT:
      PassOn(Message);
      if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, true, ScrollAdapter);
      Command(scSkinRefresh, win::LPARAM(manager));
      return;
    default:
      break;
  }
  PassOn(Message);
}

void TsSkinProvider::CMShowingChanged(TMessage& Message) {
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
  if (EditorPreviewMode && HostForm->HandleAllocated()) AnnounceToEditor(HostForm->Handle());
  SkinFormMenus(Skinned());
  // Controls added while the form was hidden are walked now.
  if (Adapter) Adapter->AddAllItems(nullptr);
  // A show animation without frames would show the final picture at once:
  // the form is then shown as it is.
  TsSkinManager* manager = Manager();
  TacFormShow* show = manager ? manager->AnimEffects()->FormShow() : nullptr;
  const win::HWND wnd = HostForm->Handle();
  ShowAnimationPending = show && show->Active() && show->Time() >= 12 && LayeredWindowsAvailable() &&
                         (IsMDIChild(HostForm) || !HostForm->Parent()) && wnd != EditorPreviewHandle;
  bool layered = false;
  uint8_t alpha = 255;
  const auto ChildrenRedraw = [this](bool On) {
    for (Integer i = 0; i < HostForm->ControlCount(); ++i) {
      auto* child = dynamic_cast<gui::TWinControl*>(HostForm->Controls(i));
      if (child && child->Visible() && child->HandleAllocated()) child->Perform(win::WM_SETREDRAW, On ? 1 : 0, 0);
    }
  };
  if (ShowAnimationPending) {
    // Invisible (layered, or fully transparent) until the animation has
    // shown its last frame; the children wait for it too.
    FSkinData->Updating = true;
    ChangingSkin = true;
    layered = MakeWindowLayered(wnd, true);
    if (layered) {
      UpdateRegion(false);
      SettingRegion = false;
    } else {
      alpha = HostForm->AlphaBlendValue();
      HostForm->SetAlphaBlendValue(0);
    }
    ChildrenRedraw(false);
  } else {
    FSkinData->Updating = false;
  }
  UpdateExtBorders(manager && manager->ExtendedBorders());
  PassOn(Message);
  if (FSkinData->Skinned() || !ShowAnimationPending) {
    UpdateScrollAdapter();
    if (ShowAnimationPending) {
      ChildrenRedraw(true);
      if (layered) MakeWindowLayered(wnd, false);
      ShowAnimationPending = false;
      FSkinData->Updating = false;
      AnimateFormShow(this, show->Time(), alpha, show->Mode());
      SettingRegion = false;
      // However the animation ended, the form is drawn again.
      ChangingSkin = false;
      if (HostForm->HandleAllocated() && HostForm->Visible() &&
          !(win::GetWindowLongA(wnd, win::GWL_STYLE) & win::WS_VISIBLE)) {
        win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
        win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
      }
      if (!layered && HostForm->AlphaBlendValue() == 0) HostForm->SetAlphaBlendValue(alpha);
    } else {
      win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    }
    // The parent's frame waited while this maximized child was being shown.
    if (IsMDIChild(HostForm) && HostForm->HandleAllocated() && win::IsZoomed(wnd)) RefreshMDIParentFrame(true);
    return;
  }
  // No longer skinned while an animation was pending.
  ChildrenRedraw(true);
  win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & ~win::LONG(win::WS_EX_LAYERED));
  ShowAnimationPending = false;
  ChangingSkin = false;
  win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
  SettingRegion = false;
}

bool TsSkinProvider::HidesAnimated() {
  TsSkinManager* manager = Manager();
  if (!manager || !LayeredWindowsAvailable() || !FDrawNonClientArea || NoAnimation) return false;
  TacFormHide* hide = manager->AnimEffects()->FormHide();
  return hide->Active() && hide->Time() >= 12;
}

void TsSkinProvider::WMWindowPosChanged(TMessage& Message) {
  const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
  const bool hide = pos && (pos->flags & win::SWP_HIDEWINDOW);
  const win::HWND wnd = HostForm->Handle();
  gui::TBitmap* image = FSkinData->CacheBitmap;
  TsSkinManager* manager = Manager();
  if (!hide || !HidesAnimated() || !image || image->Width() == 0 || win::IsIconic(wnd) ||
      (manager->ShowState == 2 && IsMainForm(HostForm))) {
    PassOn(Message);
    return;
  }
  // The form goes at once; its picture fades on its own window.
  PassOn(Message);
  NoAnimation = true;
  rtl::TFinally done([this] {
    NoAnimation = false;
    // A cover the animation did not take goes with it.
    rtl::FreeAndNil(HideCover);
  });
  AnimateFormHide(this);
}

void TsSkinProvider::WMNCActivate(TMessage& Message) {
  StateFlags |= sfActivating;
  rtl::TFinally done([this] { StateFlags &= ~sfActivating; });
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
    if (ShowAnimationPending || InitPending) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 0, 0);
    else if (cover) ShowCaptionCover();
    PassOn(Message);
    if (ShowAnimationPending || InitPending) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 1, 0);
    else HideCaptionCover();
  } else {
    PassOn(Message);
  }
  // A new MDI child's first showing: it is prepared, and the parent's menu
  // line makes room for what it brings.
  if (IsMDIChild(HostForm) && HostForm->FormState().Contains(gui::fsCreatedMDIChild) && HostForm->Visible() &&
      MDIParentProvider && MDIParentProvider != this && MDIParentProvider->MDIHelper) {
    if (!SkinnedSysMenu) PrepareForm();
    MDIParentProvider->FSkinData->BgChanged = true;
    MDIParentProvider->MenuLineCountCache = -1;
    MDIParentProvider->MDIHelper->RefreshMenuLine();
    gui::TCustomForm* parent = MDIParentProvider->HostForm;
    if (parent->ClientHandle()) win::SendMessageA(parent->ClientHandle(), win::WM_NCPAINT, 1, 0);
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
    SendNCPaint(HostForm);
    if (ExtBorder) ExtBorder->UpdateBorder(true, 255);
  }
  SkinFormMenus(Skinned());
  if (!MenusReady && RefreshMainMenu()) MenusReady = true;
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
  rtl::FreeAndNil(GlowImageA);
  rtl::FreeAndNil(GlowImageB);
  MenuLineCountCache = -1;
  if (HostForm->Parent()) {
    PassOn(Message);
  } else {
    FSkinData->Updating = true;
    rtl::TFinally restore([this] { FSkinData->Updating = false; });
    PassOn(Message);
  }
  if (!AnimationRunning) {
    if (FormShowing()) {
      if (!CacheSizeChanged()) {
        // Same size: nothing of the frame changed.
      } else {
        RegionOutdated = true;
        FSkinData->BgChanged = true;
        if (FDrawNonClientArea) {
          if (ExtBorder && FResizeMode == rmStandard &&
              !(ScrollAdapter && ((ScrollAdapter->HBar && ScrollAdapter->HBar->Shown) ||
                                  (ScrollAdapter->VBar && ScrollAdapter->VBar->Shown)))) {
            StateFlags |= sfSizing;
            rtl::TFinally sized([this] { StateFlags &= ~sfSizing; });
            ExtBorder->UpdateBorder(true, 255);
          }
          SendNCPaint(HostForm);
          if (!FSkinData->Updating) {
            RepaintChildControls(HostForm);
            win::RedrawWindow(HostForm->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_NOERASE | win::RDW_UPDATENOW | win::RDW_NOFRAME);
          }
        }
      }
    } else {
      FSkinData->BgChanged = true;
    }
  }
  PrevClientRect = win::RECT{0, 0, w, h};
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
    MDIParentProvider->HideCaptionCover();
    return;
  }
  FSkinData->BgChanged = true;
  ShowCaptionCover();
  PassOn(Message);
  HideCaptionCover();
  // The system painted its own caption under the cover: the skinned frame
  // goes back over it.
  SendNCPaint(HostForm);
  if (ExtBorder) ExtBorder->UpdateBorder(true, 255);
}

void TsSkinProvider::WMPaint(TMessage& Message) {
  if (HostForm->ControlState().Contains(gui::csPaintCopy)) return;
  if (FSkinData->DrawsOwnBackground()) {
    if (!FormShowing()) {
      PassOn(Message);
      return;
    }
    PaintClientArea(Message);
    if (OpenMaximizedPending) {
      OpenMaximizedPending = false;
      if (IsMDIChild(HostForm)) win::SendMessageA(HostForm->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    }
    Message.Result = 0;
  } else {
    if (!FormShowing()) {
      PassOn(Message);
      return;
    }
    if (FSkinData->BgChanged && !FormDestroying()) win::InvalidateRect(HostForm->Handle(), nullptr, win::TRUE);
    win::PAINTSTRUCT ps;
    win::BeginPaint(HostForm->Handle(), &ps);
    win::EndPaint(HostForm->Handle(), &ps);
    Message.Result = 0;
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
  if (!MenusReady && RefreshMainMenu()) MenusReady = true;
  FSkinData->Updating = false;
  const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  if (!dc) return;
  const win::HWND wnd = HostForm->Handle();
  const bool mdiParent = IsMDIForm(HostForm);
  if (ExtBorder) {
    // The whole image, frame and shadow as the border window shows them.
    if (FSkinData->BgChanged) PaintFormCache();
    if (gui::TBitmap* image = FSkinData->CacheBitmap)
      win::BitBlt(dc, 0, 0, image->Width(), image->Height(), image->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  } else if (FDrawNonClientArea) {
    if (!HasNonClientArea() && HasSizingFrame(wnd)) {
      if (FSkinData->BgChanged) PaintFormCache();
      gui::TBitmap* image = FSkinData->CacheBitmap;
      if (image && image->Width() > 0) {
        const Integer b = HostForm->BorderWidth() + 3, w = HostForm->Width(), h = HostForm->Height();
        const win::HDC src = image->Canvas()->Handle();
        win::BitBlt(dc, 0, 0, w, b, src, 0, 0, win::SRCCOPY);
        win::BitBlt(dc, 0, b, b, image->Height(), src, 0, b, win::SRCCOPY);
        win::BitBlt(dc, image->Width() - b, b, b, image->Height(), src, image->Width() - b, b, win::SRCCOPY);
        win::BitBlt(dc, b, h - b, w - b, b, src, b, h - b, win::SRCCOPY);
      }
    } else {
      CopyFrameToDC(dc);
    }
  }
  {
    TSavedDC saved(dc);
    win::POINT old{};
    win::SetWindowOrgEx(dc, -OffsetX(), -OffsetY(), &old);
    win::IntersectClipRect(dc, 0, 0, GetClientWidth(wnd), GetClientHeight(wnd));
    if (ExtBorder) {
      if (!mdiParent) PaintGraphicControls(dc, HostForm, win::POINT{0, 0}, true);
    } else if (FSkinData->SkinState & ssUniformBg) {
      {
        TSavedDC inner(dc);
        ExcludeGraphicChildren(dc, HostForm, 0, 0);
        PaintClientBackground(dc, false);
      }
      if (!mdiParent) PaintGraphicControls(dc, HostForm, win::POINT{0, 0}, true);
    } else {
      PaintClientBackground(dc, false);
    }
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
    if (HostForm->OnPaint()) {
      gui::TCanvas* canvas = HostForm->Canvas();
      const win::HDC previous = canvas->HandleAllocated() ? canvas->Handle() : nullptr;
      canvas->SetHandle(dc);
      rtl::TFinally restore([&] { canvas->SetHandle(previous); });
      HostForm->OnPaint()(HostForm);
    }
  }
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

// ---------------------------------------------------------------- set-up

void TsSkinProvider::PrepareForm() {
  if (InitPending || Inactive || !Manager() || !HostForm || !HostForm->HandleAllocated()) return;
  FSkinData->AfterLoad();
  if (!SkinnedSysMenu) {
    SkinnedSysMenu = rtl::Create<TsSystemMenu>(this);
    SkinnedSysMenu->UpdateItems(false);
  }
  UpdateSysMenuStyle(true);
  TsSkinManager* manager = Manager();
  if (ResetButtons && manager->SkinData && manager->SkinData->Active) {
    ResetButtons = false;
    if (IsMDIForm(HostForm) && !Designing()) SetMDIHelper(true);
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
  SkinFormMenus(Skinned());
  if (!MenusReady && RefreshMainMenu()) MenusReady = true;
  SkinnedSysMenu->AfterSkinning();
  if (!Has(this, rtl::csLoading) && FormShowing()) UpdateExtBorders(manager->ExtendedBorders());
}

void TsSkinProvider::StartSkinning() {
  PrepareForm();
  CreateAdapter();
  if (SkinnedSysMenu) SkinnedSysMenu->UpdateItems(false);
  InitTitleButtonIndexes();
  if (MDIHelper) MDIHelper->ConnectClient();
  if (HostForm && HostForm->BorderStyle() == gui::bsSizeToolWin) {
    FAllowBlendOnMoving = false;
    SetUseGlobalColor(true);
  }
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

void TsSkinProvider::SkinFormMenus(bool On) {
  TsSkinManager* manager = Manager();
  TsSkinableMenus* menus = SkinableMenusOf(manager);
  if (Designing() || !menus || !manager->IsDefault() || !HostForm) return;
  const bool popups = On && manager->SkinnedPopups();
  // Every menu the form owns, the items of its main menu walked as the
  // components they own.
  const auto walk = [&](auto&& self, rtl::TComponent* Owner) -> void {
    for (Integer i = 0; i < Owner->ComponentCount(); ++i) {
      rtl::TComponent* c = Owner->Components(i);
      if (auto* main = dynamic_cast<gui::TMainMenu*>(c)) {
        menus->AttachMainMenu(main, On && FDrawNonClientArea);
        for (Integer k = 0; k < main->Items()->Count(); ++k) menus->AttachItems(main->Items()->Items(k), popups);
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
  // Every popup is passed on, so its item's OnClick still runs as it opens.
  PassOn(Message);
  gui::TMenuItem* windowMenu = HostForm->WindowMenu();
  if (!IsMDIForm(HostForm) || HostForm->MDIChildCount() == 0 || !windowMenu || !HostForm->Menu()) return;
  Message.Result = 0;
  if (windowMenu->Count() == 0 || popup != windowMenu->Handle()) return;
  // The children listed again: the entries of the last opening go first.
  for (Integer i = windowMenu->Count() - 1; i >= 0; --i)
    if (windowMenu->Items(i)->Tag() & MDIChildItemTag) windowMenu->Delete(i);
  RemoveNativeEntries(HostForm->Menu(), popup);
  TsSkinableMenus* menus = SkinableMenusOf(FSkinData->SkinManager());
  const auto add = [&](gui::TMenuItem* item) {
    windowMenu->Add(item);
    if (menus && HostForm->Menu()->OwnerDraw()) menus->AttachMenuItem(item, true);
  };
  if (windowMenu->Count() == 0 || windowMenu->Items(windowMenu->Count() - 1)->Caption() != "-") {
    auto* line = rtl::Create<gui::TMenuItem>(this);
    line->SetCaption("-");
    add(line);
  }
  gui::TForm* active = HostForm->ActiveMDIChild();
  for (Integer i = 0; i < HostForm->MDIChildCount(); ++i) {
    gui::TForm* child = HostForm->MDIChildren(i);
    auto* item = rtl::Create<gui::TMenuItem>(this);
    item->SetCaption(child->Caption());
    item->SetTag(i + MDIChildItemTag);
    item->SetChecked(child == active);
    item->SetOnClick(rtl::TNotifyEvent(this, &TsSkinProvider::MDIChildItemClick));
    add(item);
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
    MDIIconsForm->SetOnPaint(rtl::TNotifyEvent(this, &TsSkinProvider::PaintCaptionCorner));
    MDIIconsForm->SetBorderStyle(gui::bsNone);
  }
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
  gui::TForm* child = HostForm->MDIChildren(index);
  win::SendMessageA(HostForm->ClientHandle(), win::WM_MDIACTIVATE, win::WPARAM(child->Handle()), 0);
  if (win::IsIconic(child->Handle()))
    win::SendMessageA(child->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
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
  data->BeginUpdate();
  if (parent->MDIHelper) parent->MDIHelper->RefreshMenuLine();
  data->BgChanged = true;
  rtl::FreeAndNil(parent->GlowImageA);
  rtl::FreeAndNil(parent->GlowImageB);
  parent->MenuLineChanged = true;
  parent->MenuLineCountCache = -1;
  data->EndUpdate(false);
  gui::TCustomForm* form = parent->HostForm;
  if (!form || !form->HandleAllocated()) return;
  if (form->ClientHandle())
    win::RedrawWindow(form->ClientHandle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                          (Frame ? win::RDW_FRAME : 0));
  win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  if (Frame) parent->RepaintBorderWindow();
}

void TsSkinProvider::WMMDIActivate(TMessage& Message) {
  PassOn(Message);
  if (!IsMDIChild(HostForm)) return;
  TsSkinProvider* parent = MDIParentProvider;
  if (parent && parent != this && !Has(parent, rtl::csDestroying) && !FormDestroying()) {
    if (HostForm->HandleAllocated() && win::IsZoomed(HostForm->Handle())) {
      parent->FSkinData->BgChanged = true;
      SendNCPaint(parent->HostForm);
      RefreshMDIParentFrame(true);
    } else {
      MenusReady = false;
      parent->MenuLineChanged = true;
      parent->FSkinData->BgChanged = true;
      parent->MenuLineCountCache = -1;
      SendNCPaint(parent->HostForm);
    }
  }
  CurrentMDIChildProvider = this;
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
  if (HostForm->Visible() && !Designing() && Skinned()) RepaintFrame();
}

void TsSkinProvider::SetShowAppIcon(bool Value) {
  if (FShowAppIcon == Value) return;
  FShowAppIcon = Value;
  FSkinData->BgChanged = true;
  if (HostForm->Visible()) SendNCPaint(HostForm);
}

void TsSkinProvider::SetTitleSkin(const std::string& Value) {
  if (FTitleSkin == Value) return;
  FTitleSkin = Value;
  TitleSectionIndex = -1;
  FSkinData->BgChanged = true;
  if (!HostForm->Visible()) return;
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
  UpdateExtBorders(Manager() && Manager()->ExtendedBorders());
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
      if (HostForm->Menu())
        if (TsSkinableMenus* menus = SkinableMenusOf(Manager())) menus->AttachMainMenu(HostForm->Menu(), true);
      UpdateExtBorders(Manager()->ExtendedBorders());
      win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_INVALIDATE);
      UpdateScrollAdapter();
    }
    return;
  }
  UpdateExtBorders(false);
  // The system draws the menu bar again.
  if (Manager() && HostForm->Menu())
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager())) menus->AttachMainMenu(HostForm->Menu(), false);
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

void TsSkinProvider::BeginResizeFrame(Integer X, Integer Y) {
  if (FResizeMode != rmBorder || !HostForm->Enabled()) return;
  ResizeActive = true;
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

void TsSkinProvider::EndResizeFrame(Integer /*X*/, Integer /*Y*/) {
  if (FResizeMode != rmBorder) return;
  win::ReleaseCapture();
  ResizeActive = false;
  if (!ResizeDC) return;
  if (ResizeMoving)
    DrawResizeFrame(ResizeRect.left, ResizeRect.top);
  else
    DrawResizeFrame(0, 0);
  win::RestoreDC(ResizeDC, ResizeSavedDC);
  win::ReleaseDC(win::GetDesktopWindow(), ResizeDC);
  ResizeDC = nullptr;
  if (ResizeMoving) {
    win::MoveWindow(HostForm->Handle(), ResizeRect.left, ResizeRect.top, HostForm->Width(), HostForm->Height(),
                    win::TRUE);
  } else {
    if (!ResizeFirstMove)
      win::MoveWindow(HostForm->Handle(), ResizeRect.left, ResizeRect.top, ResizeRect.right - ResizeRect.left,
                      ResizeRect.bottom - ResizeRect.top, win::TRUE);
    ResizeFirstMove = false;
  }
}

// ---------------------------------------------------------------- start-up

namespace {

using P = TsSkinProvider;
constexpr rtl::TPropInfo kProviderProps[] = {
    rtl::Prop<&P::AddedTitle, &P::SetAddedTitle>("AddedTitle"),
    rtl::Prop<&P::AllowExtBorders, &P::SetAllowExtBorders>("AllowExtBorders", true),
    rtl::Prop<&P::AllowBlendOnMoving, &P::SetAllowBlendOnMoving>("AllowBlendOnMoving", true),
    rtl::Prop<&P::CaptionAlignment, &P::SetCaptionAlignment>("CaptionAlignment", gui::taLeftJustify),
    rtl::Prop<&P::DrawNonClientArea, &P::SetDrawNonClientArea>("DrawNonClientArea", true),
    rtl::Prop<&P::SkinData>("SkinData"),
    rtl::Prop<&P::GripMode, &P::SetGripMode>("GripMode", gmNone),
    rtl::Prop<&P::MakeSkinMenu, &P::SetMakeSkinMenu>("MakeSkinMenu", false),
    rtl::Prop<&P::MenuLineSkin, &P::SetMenuLineSkin>("MenuLineSkin"),
    rtl::Prop<&P::ResizeMode, &P::SetResizeMode>("ResizeMode", rmStandard),
    rtl::Prop<&P::ScreenSnap, &P::SetScreenSnap>("ScreenSnap", false),
    rtl::Prop<&P::SnapBuffer, &P::SetSnapBuffer>("SnapBuffer", 10),
    rtl::Prop<&P::ShowAppIcon, &P::SetShowAppIcon>("ShowAppIcon", true),
    rtl::Prop<&P::TitleButtons, &P::SetTitleButtons>("TitleButtons"),
    rtl::Prop<&P::TitleIcon, &P::SetTitleIcon>("TitleIcon"),
    rtl::Prop<&P::TitleSkin, &P::SetTitleSkin>("TitleSkin"),
    rtl::Prop<&P::UseGlobalColor, &P::SetUseGlobalColor>("UseGlobalColor", true),
    rtl::Prop<&P::OnAfterAnimation, &P::SetOnAfterAnimation>("OnAfterAnimation"),
    rtl::Prop<&P::OnExtHitTest, &P::SetOnExtHitTest>("OnExtHitTest"),
    rtl::Prop<&P::OnSkinItem, &P::SetOnSkinItem>("OnSkinItem"),
};

using A = TacAddedTitle;
constexpr rtl::TPropInfo kAddedTitleProps[] = {
    rtl::Prop<&A::Font, &A::SetFont>("Font"),
    rtl::Prop<&A::ShowMainCaption, &A::SetShowMainCaption>("ShowMainCaption", true),
    rtl::Prop<&A::Text, &A::SetText>("Text"),
};

using I = TsTitleIcon;
constexpr rtl::TPropInfo kTitleIconProps[] = {
    rtl::Prop<&I::Glyph, &I::SetGlyph>("Glyph"),
    rtl::Prop<&I::Height, &I::SetHeight>("Height", 0),
    rtl::Prop<&I::Width, &I::SetWidth>("Width", 0),
};

}  // namespace

void InitializesSkinProvider() {
  InitializesTitleButtons();
  rtl::RegisterProperties(TacAddedTitle::StaticClass(), kAddedTitleProps);
  rtl::RegisterProperties(TsTitleIcon::StaticClass(), kTitleIconProps);
  rtl::RegisterProperties(TsSkinProvider::StaticClass(), kProviderProps);
  rtl::RegisterClass(&TsSkinProvider::StaticClass());
  ProviderFormOf = ProviderFormOfObject;
}

void FinalizesSkinProvider() {
  // Desktop composition is never loaded here: there is no library to free.
  ProviderFormOf = nullptr;
  MDIParentProvider = CurrentMDIChildProvider = nullptr;
  EditorPreviewHandle = nullptr;
  EditorPreviewMode = false;
}

}  // namespace skin
