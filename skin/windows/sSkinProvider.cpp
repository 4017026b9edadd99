#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"

#include <algorithm>

#include "platform/framework/Messages.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSBUtils.h"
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

bool Has(const rtl::TComponent* C, rtl::TComponentStateItem Item) {
  return C && C->ComponentState().Contains(Item);
}

win::LONG Style(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }

// The message record a skin command carries.
TMessage SkinCommand(TSkinCommand Command, win::LPARAM LParam) {
  TMessage m{};
  m.Msg = SkinCommandMessage;
  m.WParam = SkinCommandWParam(Command);
  m.LParam = LParam;
  return m;
}

// The control below Parent whose address a message carries; nil for an
// address that names none of them (nothing is read through it first).
gui::TControl* ControlAt(gui::TWinControl* Parent, win::LPARAM Address) {
  for (Integer i = 0; i < Parent->ControlCount(); ++i) {
    gui::TControl* control = Parent->Controls(i);
    if (win::LPARAM(control) == Address) return control;
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(control))
      if (gui::TControl* found = ControlAt(windowed, Address)) return found;
  }
  return nullptr;
}

gui::TCustomForm* ProviderFormOfObject(rtl::TPersistent* Object) {
  auto* provider = dynamic_cast<TsSkinProvider*>(Object);
  return provider ? provider->HostForm : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool IsMDIChild(gui::TCustomForm* Form) { return Form && Form->FormStyle() == gui::fsMDIChild; }
bool IsMDIForm(gui::TCustomForm* Form) { return Form && Form->FormStyle() == gui::fsMDIForm; }
bool IsMainForm(gui::TCustomForm* Form) { return gui::Application && gui::Application->MainForm() == Form; }

void SendNCPaint(gui::TCustomForm* Form) {
  if (Form && Form->HandleAllocated()) win::SendMessageA(Form->Handle(), win::WM_NCPAINT, 1, 0);
}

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

void TacAddedTitle::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TacAddedTitle*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  if (other == this) return;
  FText = other->FText;
  FShowMainCaption = other->FShowMainCaption;
  // The font tells of its change: the handler may free this title.
  const rtl::TObjectWatch alive(this);
  FFont->Assign(other->FFont);
  if (alive.Alive()) Changed();
}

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

void TsTitleIcon::Assign(rtl::TPersistent* Source) {
  auto* other = dynamic_cast<TsTitleIcon*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  if (other == this) return;
  FGlyph->Assign(other->FGlyph);
  FWidth = other->FWidth;
  FHeight = other->FHeight;
}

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
    // Asking the form and freeing a provider made for it run the program's
    // handlers, which may free the form: nothing is made for it then.
    const rtl::TObjectWatch formAlive(form);
    TMessage m = SkinCommand(scGetProvider, 0);
    DispatchToControl(form, m);
    if (!formAlive.Alive()) throw rtl::EAbort("The form was freed while its skin provider was made");
    auto* link = reinterpret_cast<TacProviderLink*>(m.Result);
    if (auto* existing = dynamic_cast<TsSkinProvider*>(link); existing && existing != this) {
      if (existing->InitPending)
        existing->Free();
      else
        Inactive = true;
    }
    if (!formAlive.Alive()) throw rtl::EAbort("The form was freed while its skin provider was made");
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
  // What it owns is told first; a handler there may free the provider, or
  // the component it tells of (whose end told the provider of it already).
  const rtl::TObjectWatch notified(this), told(AComponent);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive() || (AComponent && !told.Alive())) return;
  if (auto* control = dynamic_cast<gui::TWinControl*>(AComponent); control && Operation == rtl::opInsert && Adapter) {
    // The control asked, and the program's OnSkinItem, may free it or the
    // form with this provider.
    if (Adapter->IsControlSupported(control) && notified.Alive() && told.Alive() && Adapter) Adapter->AddItem(control);
    if (!notified.Alive() || !told.Alive()) return;
  }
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

bool TsSkinProvider::RemoveAdapter() {
  if (Designing() || !Adapter) return true;
  TMessage unskin = SkinCommand(scSkinRemoved, win::LPARAM(Manager()));
  const rtl::TObjectWatch alive(this);
  SendToAdapter(unskin);
  if (!alive.Alive()) return false;
  TacCtrlAdapter::Release(Adapter);
  return true;
}

void TsSkinProvider::SendToAdapter(TMessage& Message) {
  if (!Designing() && Adapter) Adapter->Broadcast(Message);
}

void TsSkinProvider::Destruct() {
  // The process-wide references to this provider end with it, also when a
  // call-out below raises (the object is deleted all the same), and the
  // caption-corner form, which paints by this provider, goes with it.
  rtl::TFinally forget([this] {
    if (MDIParentProvider == this) MDIParentProvider = nullptr;
    if (CurrentMDIChildProvider == this) CurrentMDIChildProvider = nullptr;
    // What the steps below would have let go of had they all run.
    CancelResizeFrame();
    rtl::FreeAndNil(MDIHelper);
    if (MDIParentProvider == this) MDIParentProvider = nullptr;
  });
  if (MDIIconsForm && MDIIconsForm->OnPaint().Data() == this) {
    // Its painting goes nowhere from now on, whatever its freeing runs.
    MDIIconsForm->SetOnPaint({});
    rtl::FreeAndNil(MDIIconsForm);
  }
  TacCtrlAdapter::Release(Adapter);
  if (FAddedTitle) {
    UpdateExtBorders(false);
    rtl::FreeAndNil(FAddedTitle);
    if (!Designing()) {
      LetGoOfTitleButtons();
      CancelResizeFrame();
      HideCaptionCover();
      if (HostForm && FHooked) {
        if (auto* form = dynamic_cast<gui::TForm*>(HostForm)) UnregisterSkinnedForm(form);
        // The scroll adapter chained itself in front of the provider: it
        // gives the provider's method back first, so that nothing keeps
        // calling into the freed provider.
        if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, false, false, ScrollAdapter);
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
  if (ScrollAdapter) {
    UnhookScrollAdapter(ScrollAdapter->WndHandle, false, false, ScrollAdapter);
    // Inside a message of the form it keeps the provider's skin state
    // until that message returns.
    ScrollAdapter->SavedMethod = {};
    FreeAdapterAndData(ScrollAdapter, FSkinData);
  }
  rtl::FreeAndNil(FSkinData);
  rtl::FreeAndNil(AnimTimer);
  rtl::FreeAndNil(HideCover);
  rtl::FreeAndNil(SkinChangeImage);
  inherited::Destruct();
}

void TsSkinProvider::AddedTitleChanged(rtl::TObject*) {
  FSkinData->BgChanged = true;
  if (HostForm && HostForm->HandleAllocated() && (HostForm->Visible() || ShownBehindFramework())) RepaintFrame();
}

// ---------------------------------------------------------------- state queries

bool TsSkinProvider::Designing() const { return Has(this, rtl::csDesigning); }

bool TsSkinProvider::FormDestroying() const {
  return !HostForm || Has(HostForm, rtl::csDestroying) || Has(this, rtl::csDestroying) ||
         HostForm->ControlState().Contains(gui::csDestroyingHandle);
}

bool TsSkinProvider::FormShowing() const {
  return HostForm && HostForm->HandleAllocated() && (HostForm->Showing() || ShownBehindFramework());
}

bool TsSkinProvider::ShownBehindFramework() const {
  // Its window, not one made since (a skin change's freeze takes the
  // visible style away for a while: the window counts as shown still).
  return ShownByWindow && HostForm && HostForm->HandleAllocated() && HostForm->Handle() == ShownByWindow;
}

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

bool TsSkinProvider::LockRedraw(bool WithParent) {
  const rtl::TObjectWatch alive(this);
  FSkinData->BeginUpdate();
  if (!alive.Alive()) return false;
  TMessage m{win::WM_SETREDRAW, 0, 0, 0};
  DispatchToControl(HostForm, m);
  if (!alive.Alive()) return false;
  if (WithParent && IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this) {
    TsSkinProvider* parent = MDIParentProvider;
    // This child gone with the parent's lock, nothing is left locked.
    if (parent->LockRedraw(false) && !alive.Alive() && MDIParentProvider == parent) parent->UnlockRedraw(false);
  }
  return alive.Alive();
}

bool TsSkinProvider::UnlockRedraw(bool WithParent) {
  const rtl::TObjectWatch alive(this);
  FSkinData->EndUpdate(false);
  if (!alive.Alive()) return false;
  TMessage m{win::WM_SETREDRAW, 1, 0, 0};
  DispatchToControl(HostForm, m);
  if (!alive.Alive()) return false;
  if (WithParent && IsMDIChild(HostForm) && MDIParentProvider && MDIParentProvider != this)
    MDIParentProvider->UnlockRedraw(false);
  return alive.Alive();
}

void TsSkinProvider::RepaintFrame() {
  if (ChangingSkin || (!HostForm->Visible() && !ShownBehindFramework()) || !FDrawNonClientArea || FormDestroying() || !Skinned()) return;
  if (!HostForm->HandleAllocated()) return;
  if (IsMDIChild(HostForm) && win::IsZoomed(HostForm->Handle()) && MDIParentProvider &&
      MDIParentProvider != this) {
    MDIParentProvider->FSkinData->BgChanged = true;
    // The frame's painting may free either form: the DC is let go by its
    // window's handle, not through them.
    const win::HWND parent = MDIParentProvider->HostForm->Handle();
    win::HDC dc = win::GetWindowDC(parent);
    const int saved = win::SaveDC(dc);
    rtl::TFinally release([&] {
      win::RestoreDC(dc, saved);
      win::ReleaseDC(parent, dc);
    });
    MDIParentProvider->CopyFrameToDC(dc);
    return;
  }
  FSkinData->BgChanged = true;
  if (ExtBorder) {
    ExtBorder->UpdateBorder(true, 255);
    return;
  }
  // The new border's painting may free the form with this provider.
  if ((!FSkinData->CacheBitmap || FSkinData->CacheBitmap->Width() == 0) &&
      !UpdateExtBorders(Manager()->ExtendedBorders()))
    return;
  const win::HWND wnd = HostForm->Handle();
  win::HDC dc = win::GetWindowDC(wnd);
  const int saved = win::SaveDC(dc);
  rtl::TFinally release([&] {
    win::RestoreDC(dc, saved);
    win::ReleaseDC(wnd, dc);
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
    if (ScrollAdapter && ScrollAdapter->Unhooked) FreeAdapter(ScrollAdapter);
    if (!ScrollAdapter)
      ScrollAdapter = rtl::Create<TacScrollWnd>(HostForm->Handle(), true, std::string(), Manager(), FSkinData);
  } else {
    if (ScrollAdapter) UnhookScrollAdapter(HostForm->Handle(), true, true, ScrollAdapter);
    if (InitializeFlatSBProc) InitializeFlatSBProc(HostForm->Handle());
  }
}

// ---------------------------------------------------------------- the skin editor

bool TsSkinProvider::AnnounceToEditor(win::HWND Handle) {
  if (!EditorPreviewMode || EditorPreviewHandle) return true;
  gui::TCustomForm* main = gui::Application ? gui::Application->MainForm() : nullptr;
  if (main && (!main->HandleAllocated() || main->Handle() != Handle)) return true;
  EditorPreviewHandle = Handle;
  EditorPreviewMode = false;
  // The editor's answer may come from a window of this program, whose
  // handlers may free the form with this provider.
  const rtl::TObjectWatch alive(this);
  for (int i = 0; i < 101; ++i) {
    win::HWND editor = win::FindWindowA(nullptr, SkinEditorTitle);
    if (!editor) break;
    const bool answered = win::SendMessageA(editor, SM_SKINEDITOR, 3, win::LPARAM(Handle)) == 1;
    if (!alive.Alive()) return false;
    if (answered) break;
  }
  FEditorAnnounced = Handle == EditorPreviewHandle;
  return true;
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
  if (!PassOn(Message)) return;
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

bool TsSkinProvider::PassOn(TMessage& Message) {
  if (!PrevWindowProc) return true;
  const rtl::TObjectWatch alive(this);
  PrevWindowProc(Message);
  return alive.Alive();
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
      // Nothing more for a form freed there.
      if (ours && !FormDestroying() && FSkinData && !SkinnedSysMenu && !PrepareForm()) return true;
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
  // The form's and its children's handlers run below may free the form
  // with this provider: the removal ends there.
  const rtl::TObjectWatch self(this);
  if (ScrollAdapter) UnhookScrollAdapter(ScrollAdapter->WndHandle, true, true, ScrollAdapter);
  if (!self.Alive()) return;
  // Skinned again, the form starts with no title button hot or pressed; the
  // fade or glow of one (windows of their own) goes with the skin.
  LetGoOfTitleButtons();
  // The labels the adapter coloured get their own looks back last.
  const std::vector<TacCtrlAdapter::TLabelLook> labels =
      Adapter ? Adapter->TakeLabelLooks() : std::vector<TacCtrlAdapter::TLabelLook>{};
  if (!RemoveAdapter()) return;
  HandleSkinCommand(Message, FSkinData);
  MenuLineCountCache = TitleSectionIndex = CaptionSectionIndex = -1;
  {
    // The children's handlers may free the form with this provider.
    const rtl::TObjectWatch alive(this);
    BroadcastToChildControls(HostForm, Message);
    if (!alive.Alive()) return;
  }
  if (FormDestroying()) return;
  if (Manager() && HostForm->HandleAllocated()) {
    if (!SkinFormMenus(false)) return;
    UpdateSysMenuStyle(false);
    SetMDIHelper(false);
    if (HasNonClientArea() && !InMenuLoop) win::SetWindowRgn(HostForm->Handle(), nullptr, win::TRUE);
    const rtl::TObjectWatch alive(this);
    RefreshMainMenu();
    if (!alive.Alive()) return;
    // Only an MDI parent has a client window to redraw; any other form is
    // redrawn itself (an empty handle would redraw the whole desktop).
    const win::HWND target = IsMDIForm(HostForm) && HostForm->ClientHandle() ? HostForm->ClientHandle()
                                                                             : HostForm->Handle();
    win::RedrawWindow(target, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE);
    if (target != HostForm->Handle())
      win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
    UpdateExtBorders(false);
  }
  for (Integer i = 0; self.Alive() && i < HostForm->ControlCount(); ++i)
    if (auto* label = dynamic_cast<gui::TLabel*>(HostForm->Controls(i))) {
      label->Font()->SetColor(gui::clWindowText);
      if (!label->Transparent()) {
        auto style = label->ControlStyle();
        style.Include(gui::csOpaque);
        label->SetControlStyle(style);
      }
    }
  if (!self.Alive()) return;
  if (FUseGlobalColor && !FSkinData->CustomColor()) {
    HostForm->SetColor(SavedFormColor != gui::clNone ? SavedFormColor : gui::clBtnFace);
    if (!self.Alive()) return;
  }
  SavedFormColor = gui::clNone;
  RestoreLabelLooks(labels);
  if (!self.Alive()) return;
  if (FSkinData->CacheBitmap) FSkinData->CacheBitmap->SetSize(0, 0);
  InitDone = false;
  MenusReady = false;
}

void TsSkinProvider::SkinLoadedFirst() {
  StopButtonAnimations();
  FSkinData->UpdateIndexes();
  TitleSectionIndex = -1;
  TitleSkinIndex();
  TsSkinManager* manager = Manager();
  CaptionSectionIndex = manager ? manager->GetSectionIndex("CAPTION") : -1;
  if (manager) {
    // The menus, the MDI companion and the form's new colour run the
    // program's handlers, which may free the form with this provider.
    const rtl::TObjectWatch alive(this);
    SystemTitleHeight = false;
    InitTitleButtonIndexes();
    UpdateSysMenuStyle(true);
    if (!alive.Alive()) return;
    if (IsMDIForm(HostForm) && HostForm->ActiveMDIChild() &&
        gui::Screen->ActiveForm() == HostForm->ActiveMDIChild())
      CaptionActive = true;
    if (!SkinLoading && !SkinFormMenus(true)) return;
    FSkinData->BgChanged = true;
    MenuLineCountCache = -1;
    if (IsMDIForm(HostForm)) SetMDIHelper(true);
    if (!alive.Alive()) return;
    ApplyGlobalColor();
    if (!alive.Alive()) return;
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
  // The frame's painting runs the form's handlers, which may free the form
  // and this provider.
  const rtl::TObjectWatch alive(this);
  SendNCPaint(HostForm);
  if (!alive.Alive()) return;
  if (IsMDIForm(HostForm)) SetMDIHelper(true);
  if (!alive.Alive()) return;
  CreateAdapter();
}

void TsSkinProvider::SkinRefresh() {
  // Adapting the controls, the menus' refresh, the border's painting, the
  // repainting and the form's new colour run the program's handlers, which
  // may free the form with this provider, or its skin manager: each is
  // followed by a look, and the manager is read afresh.
  const rtl::TObjectWatch alive(this);
  CreateAdapter();
  if (!alive.Alive()) return;
  if (FDrawNonClientArea) UpdateScrollAdapter();
  if (!alive.Alive()) return;
  if (HostForm->Parent() && !IsMDIChild(HostForm)) FSkinData->SkinState &= uint16_t(~ssUniformBg);
  MenuLineCountCache = -1;
  if (!SkinLoading) {
    RefreshMainMenu();
    if (!alive.Alive()) return;
    if (!SkinFormMenus(Skinned())) return;
  }
  if (HasNonClientArea()) RegionOutdated = true;
  if ((HostForm->Visible() || ShownBehindFramework()) && HostForm->HandleAllocated()) {
    FSkinData->BgChanged = true;
    TsSkinManager* manager = Manager();
    if (!UpdateExtBorders(manager && manager->ExtendedBorders())) return;
    if (!AnimationRunning) {
      const win::UINT flags =
          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_NOCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
      win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, flags);
      if (!alive.Alive()) return;
      if (IsMDIForm(HostForm) && HostForm->ClientHandle())
        win::RedrawWindow(HostForm->ClientHandle(), nullptr, nullptr, flags);
      if (!alive.Alive()) return;
    }
    ApplyGlobalColor();
    if (!alive.Alive()) return;
    FSkinData->Updating = false;
    TMessage refresh = SkinCommand(scSkinRefresh, win::LPARAM(Manager()));
    SendToAdapter(refresh);
  }
}

void TsSkinProvider::AnswerBackground(TMessage& Message) {
  auto* request = reinterpret_cast<TBgRequest*>(Message.LParam);
  if (!FSkinData || !request) return;
  request->X = request->Y = 0;
  // The painting's handlers may free the form: nothing is answered then.
  if (FSkinData->BgChanged && !(FSkinData->Updating && !ChangingSkin) && FSkinData->DrawsOwnBackground() &&
      !PaintFormCache())
    return;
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
    if (!PaintFormCache()) return;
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
      FSkinData->SetFrameUpdating(SkinCommandFlag(Message.WParam));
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
    case scControlLoaded: {
      if (!Adapter || Has(HostForm, rtl::csLoading)) return;
      gui::TControl* loaded = Message.LParam ? ControlAt(HostForm, Message.LParam) : HostForm;
      if (!loaded) return;
      auto* windowed = dynamic_cast<gui::TWinControl*>(loaded);
      Adapter->AddAllItems(windowed ? windowed : HostForm);
      return;
    }
    case scBeforeScroll: {
      // The parent asked may free this provider with its data.
      const rtl::TObjectWatch data(FSkinData);
      if (FSkinData->RepaintAllowed() && data.Alive()) win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 0, 0);
      return;
    }
    case scAfterScroll: {
      const rtl::TObjectWatch data(FSkinData);
      if (FSkinData->RepaintAllowed() && data.Alive()) {
        win::SendMessageA(HostForm->Handle(), win::WM_SETREDRAW, 1, 0);
        const win::UINT flags =
            win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
        win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, flags);
        if (data.Alive() && MDIParentProvider == this && HostForm->ClientHandle())
          win::RedrawWindow(HostForm->ClientHandle(), nullptr, nullptr, flags & ~win::RDW_ERASE);
      }
      return;
    }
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
         (Message.Msg == win::CM_VISIBLECHANGED && Message.WParam == 1) ||
         (Message.Msg == win::WM_SHOWWINDOW && Message.WParam == 1))) {
      InitPending = false;
      if (!StartSkinning()) return;
      if (Skinned()) {
        FormWindowProc(Message);
        return;
      }
    }
    if (PassOn(Message)) AfterUnskinnedMessage(Message);
    return;
  }
  HandleSkinnedMessage(Message);
}

void TsSkinProvider::AfterUnskinnedMessage(TMessage& Message) {
  // The caption's state follows the form's activation while the skin is off
  // too: the skin turned on again paints what the form is now.
  if (Message.Msg == win::WM_NCACTIVATE) CaptionActive = Message.WParam != 0;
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
        // The hide's painting of the form image may free the form.
        const rtl::TObjectWatch alive(this);
        rtl::TFinally done([this, &alive] {
          if (!alive.Alive()) return;
          NoAnimation = false;
          rtl::FreeAndNil(HideCover);
        });
        AnimateFormHide(this);
        if (alive.Alive()) WaitForSkinChange();
      } else {
        WaitForSkinChange();
      }
    }
  } else if (Message.Msg == win::WM_NCDESTROY && IsMDIChild(HostForm) && MDIParentProvider &&
             MDIParentProvider != this && !Has(MDIParentProvider, rtl::csDestroying) &&
             !Has(MDIParentProvider->HostForm, rtl::csDestroying) && MDIParentProvider->Skinned()) {
    // The menu line's painting may free the parent with its provider.
    MDIParentProvider->InvalidateMenuLine();
    if (!MDIParentProvider || Has(MDIParentProvider->HostForm, rtl::csDestroying)) return;
    gui::TCustomForm* parent = MDIParentProvider->HostForm;
    if (!parent->ActiveMDIChild() && parent->ClientHandle())
      win::RedrawWindow(parent->ClientHandle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
  }
}

void TsSkinProvider::WaitForSkinChange() {
  // The flag is cleared by this thread's own messages: they are handled
  // while waiting, and the wait ends after about SkinChangeWaitLimit
  // milliseconds whatever happens, or once the form is gone with the
  // provider.
  const rtl::TObjectWatch alive(this);
  for (Integer waited = 0; alive.Alive() && ChangingSkin && waited < SkinChangeWaitLimit; ++waited) {
    win::MSG m;
    while (alive.Alive() && ChangingSkin && win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    }
    if (alive.Alive() && ChangingSkin) win::Sleep(1);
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
