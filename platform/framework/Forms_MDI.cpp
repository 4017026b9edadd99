// Forms with multiple documents: an MDI form's client window, made with
// its window and laid where its aligned controls leave room, the children
// made in it, activated, arranged and listed in its window menu.
#include "platform/framework/ControlsInternal.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/win/controls/MDIClient.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

namespace gui {

using namespace win;

namespace {

// The ids of the children's items in the window menu.
constexpr UINT kFirstChildId = 0xFF00;

// The frame a new child goes into: the main form when it is one, or else
// the first MDI form with a window.
TCustomForm* FindMDIForm() {
  if (Application && Application->MainForm() && Application->MainForm()->FormStyle() == fsMDIForm &&
      Application->MainForm()->ClientHandle())
    return Application->MainForm();
  if (!Screen) return nullptr;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* f = Screen->CustomForms(i);
    if (f->FormStyle() == fsMDIForm && f->ClientHandle()) return f;
  }
  return nullptr;
}

}  // namespace

void TCustomForm::MDIChildParams(TCreateParams& Params) {
  TCustomForm* frame = FindMDIForm();
  if (!frame) throw rtl::EInvalidOperation("Cannot create form. No MDI forms are currently active");
  Params.WndParent = frame->ClientHandle();
  // The client makes it a child, with the border its style asks for.
  Params.Style &= ~WS_POPUP;
  Params.WindowClass.lpfnWndProc = &DefMDIChildProcA;
}

void TCustomForm::CreateWindowHandle(const TCreateParams& Params) {
  if (FFormStyle != fsMDIChild) {
    inherited::CreateWindowHandle(Params);
    return;
  }
  MDICREATESTRUCTA cs;
  cs.szClass = Params.WinClassName.c_str();
  cs.szTitle = Params.Caption.c_str();
  cs.hOwner = Params.WindowClass.hInstance;
  cs.x = Params.X;
  cs.y = Params.Y;
  cs.cx = Params.Width;
  cs.cy = Params.Height;
  cs.style = Params.Style;
  cs.lParam = LPARAM(Params.Param);
  // The child's creation messages may free the form.
  const rtl::TObjectWatch alive(this);
  const LRESULT made = SendMessageA(Params.WndParent, WM_MDICREATE, 0, LPARAM(&cs));
  if (!alive.Alive()) return;
  if (made) FFormState.Include(fsCreatedMDIChild);
  else if (!OwnsLiveWindow()) FHandle = nullptr;  // as a window made again meanwhile, kept
}

void TCustomForm::CreateMDIClient() {
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = FWindowMenu ? FWindowMenu->Handle() : nullptr;
  ccs.idFirstChild = kFirstChildId;
  const TRect r = GetClientRect();
  // The client's creation tells the form (its handlers may free it).
  const rtl::TObjectWatch alive(this);
  const HWND client = CreateWindowExA(WS_EX_CLIENTEDGE, MDICLIENT_CLASSA, "",
                                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL |
                                          WS_VSCROLL | MDIS_ALLCHILDSTYLES,
                                      0, 0, r.right, r.bottom, FHandle, nullptr, nullptr, &ccs);
  if (!alive.Alive()) return;
  FClientHandle = client;
  if (!FClientHandle) throw EOutOfResources("Error creating window");
  // Under the form's own controls, in the room they leave.
  SetWindowPos(FClientHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (alive.Alive()) Realign();
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  const rtl::TObjectWatch alive(this);  // a child's OnResize may free the form
  inherited::AlignControls(AControl, Rect);
  if (alive.Alive() && FClientHandle)
    SetWindowPos(FClientHandle, nullptr, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::DefaultHandler(TMessage& Message) {
  // A frame's default handling knows its client; its size is the aligning's.
  if (FHandle && FClientHandle && Message.Msg != WM_SIZE && Message.Msg < CM_BASE) {
    Message.Result = DefFrameProcA(FHandle, FClientHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  inherited::DefaultHandler(Message);
}

void TCustomForm::VisibleChanging() {
  if (FFormStyle == fsMDIChild && FVisible && !FComponentState.Contains(rtl::csDestroying))
    throw rtl::EInvalidOperation("Cannot hide an MDI Child Form");
  inherited::VisibleChanging();
}

void TCustomForm::ShowMDIChild() {
  static constexpr int kShow[] = {SW_SHOW, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
  // Showing and activating run OnResize, OnActivate and OnEnter handlers,
  // which may free the form.
  const rtl::TObjectWatch alive(this);
  ShowWindow(FHandle, kShow[FWindowState]);
  if (!alive.Alive()) return;
  SendMessageA(GetParent(FHandle), WM_MDIACTIVATE, WPARAM(FHandle), 0);
  // Made active before its controls had windows: they get the keyboard now.
  if (alive.Alive() && FActive) MDIActivated(true);
}

void TCustomForm::MDIActivated(bool Active) {
  FActive = Active;
  MergeMenu(Active);
  if (!Active) return;
  if (!FActiveControl && !FComponentState.Contains(rtl::csDesigning)) {
    FActiveControl = FindNextWinControl(nullptr, true, true, false);
    if (FActiveControl) FActiveControl->FreeNotification(this);
  }
  // The keyboard follows only within the active frame.
  if (GetActiveWindow() == GetAncestor(FHandle, GA_ROOT)) SetWindowFocus();
}

bool TCustomForm::ShowsMenuBar() const {
  if (!FMenu || FFormStyle == fsMDIChild) return false;
  if (FMenu->AutoMerge() && Application && Application->MainForm() && Application->MainForm() != this) return false;
  const TMenuItem* merged = FMenu->Items()->Merged();
  return FMenu->Items()->Count() > 0 || (merged && merged->Count() > 0);
}

// An MDI child's menu, or none, is what its frame shows while the child is
// active; another form's only with AutoMerge, and not in an MDI frame,
// whose bar is its children's.
void TCustomForm::MergeMenu(bool MergeState) {
  TCustomForm* target = nullptr;
  if (FFormStyle == fsMDIChild) {
    HWND client = FHandle ? GetParent(FHandle) : nullptr;
    target = client ? dynamic_cast<TCustomForm*>(FindControl(GetParent(client))) : FindMDIForm();
  } else if (FMenu && FMenu->AutoMerge() && Application && Application->MainForm() &&
             Application->MainForm()->FormStyle() != fsMDIForm) {
    target = Application->MainForm();
  }
  if (!target || target == this || !target->FMenu || target->FMenu == FMenu) return;
  if (MergeState) target->FMenu->Merge(FMenu);
  else if (FMenu) target->FMenu->Unmerge(FMenu);
}

TForm* TCustomForm::ActiveMDIChild() const {
  if (FFormStyle != fsMDIForm || !FClientHandle) return nullptr;
  TWinControl* c = FindControl(reinterpret_cast<HWND>(SendMessageA(FClientHandle, WM_MDIGETACTIVE, 0, 0)));
  return c && c->Is<TForm>() ? static_cast<TForm*>(c) : nullptr;
}

Integer TCustomForm::MDIChildCount() const {
  Integer n = 0;
  while (MDIChildren(n)) ++n;
  return n;
}

TForm* TCustomForm::MDIChildren(Integer Index) const {
  if (FFormStyle != fsMDIForm || !FClientHandle || !Screen) return nullptr;
  for (Integer i = 0; i < Screen->FormCount(); ++i) {
    TForm* f = Screen->Forms(i);
    if (f->FormStyle() == fsMDIChild && f->HandleAllocated() && GetParent(f->Handle()) == FClientHandle &&
        Index-- == 0)
      return f;
  }
  return nullptr;
}

void TCustomForm::SetWindowMenu(TMenuItem* Value) {
  if (FWindowMenu == Value) return;
  FWindowMenu = Value;
  if (Value) Value->FreeNotification(this);
  RefreshMDIMenu();
}

// The client lists the children again: in a menu that was filled again,
// and with a maximized child's buttons back in the bar.
void TCustomForm::RefreshMDIMenu() {
  if (FFormStyle != fsMDIForm || !FClientHandle) return;
  HMENU windowMenu = FWindowMenu ? FWindowMenu->Handle() : nullptr;
  SendMessageA(FClientHandle, WM_MDISETMENU, 0, LPARAM(windowMenu));
  DrawMenuBar(FHandle);
}

void TCustomForm::Cascade() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessageA(FClientHandle, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
  if (FFormStyle == fsMDIForm && FClientHandle)
    SendMessageA(FClientHandle, WM_MDITILE, FTileMode == tbHorizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

void TCustomForm::ArrangeIcons() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessageA(FClientHandle, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessageA(FClientHandle, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessageA(FClientHandle, WM_MDINEXT, 0, 1);
}

}  // namespace gui
