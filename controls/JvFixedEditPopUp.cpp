/*
 * Keeps one edit context menu for the process and fits it to whichever edit asks for it. The first
 * request builds a component that owns the menu, fills in the items and swaps the built-in
 * captions for the system's; every request then binds the edit and works out which items are
 * enabled. A click goes to the edit bound last, so the request must come just before the menu is
 * shown. Free notification drops the binding when that edit is destroyed.
 */
#include "controls/JvFixedEditPopUp.h"

#include "controls/JvTypes.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

namespace controls {

namespace {

// The values double as positions in the menu and as indexes into the caption, command and click
// tables, so a new item needs its place in all of them.
enum TEditItem : rtl::Integer { eiUndo, eiSep1, eiCut, eiCopy, eiPaste, eiDelete, eiSep2, eiSelectAll, eiCount };

constexpr const char* kCaptions[eiCount] = {"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"};
// The system's edit menu names its items by the messages they send.
constexpr win::UINT kCommands[eiCount] = {win::WM_UNDO, 0, win::WM_CUT, win::WM_COPY, win::WM_PASTE, win::WM_CLEAR,
                                          0, win::EM_SETSEL};

class THiddenPopupObject : public rtl::TComponent {
  RTL_DECLARE_CLASS(THiddenPopupObject, rtl::TComponent)
 public:
  explicit THiddenPopupObject(rtl::TComponent* AOwner) : TComponent(AOwner) {}
  gui::TPopupMenu* PrepareFor(gui::TWinControl* Edit);

 protected:
  void Construct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void TakeSystemCaptions();
  void SetEdit(gui::TWinControl* Edit);
  void EnableItems();
  // A bound edit may have no window yet; clicks then do nothing.
  bool EditReady() const { return FEdit && FEdit->HandleAllocated(); }
  // The item's message, through the edit's own handling.
  void Perform(win::UINT Msg, win::WPARAM WParam = 0, win::LPARAM LParam = 0) {
    if (EditReady()) FEdit->Perform(Msg, WParam, LParam);
  }
  void UndoClick(rtl::TObject*) { Perform(win::WM_UNDO); }
  void CutClick(rtl::TObject*) { Perform(win::WM_CUT); }
  void CopyClick(rtl::TObject*) { Perform(win::WM_COPY); }
  void PasteClick(rtl::TObject*) { Perform(win::WM_PASTE); }
  void DeleteClick(rtl::TObject*) { Perform(win::WM_CLEAR); }
  // From 0 to -1 is how EM_SETSEL spells the whole text.
  void SelectAllClick(rtl::TObject*) { Perform(win::EM_SETSEL, 0, win::LPARAM(-1)); }

  // Not owned; Notification clears it when the edit goes away.
  gui::TWinControl* FEdit = nullptr;
  gui::TPopupMenu* FPopupMenu = nullptr;
};

RTL_IMPLEMENT_CLASS(THiddenPopupObject)

THiddenPopupObject* gHiddenPopup = nullptr;

void THiddenPopupObject::Construct() {
  inherited::Construct();
  FPopupMenu = rtl::Create<gui::TPopupMenu>(this);
  using TClick = void (THiddenPopupObject::*)(rtl::TObject*);
  // A null entry is a separator, which gets no click handler.
  constexpr TClick kClicks[eiCount] = {&THiddenPopupObject::UndoClick,   nullptr,
                                       &THiddenPopupObject::CutClick,    &THiddenPopupObject::CopyClick,
                                       &THiddenPopupObject::PasteClick,  &THiddenPopupObject::DeleteClick,
                                       nullptr,                          &THiddenPopupObject::SelectAllClick};
  for (rtl::Integer i = 0; i < eiCount; ++i) {
    auto* item = rtl::Create<gui::TMenuItem>(FPopupMenu);
    item->SetCaption(kCaptions[i]);
    if (kClicks[i]) item->SetOnClick(rtl::TNotifyEvent(this, kClicks[i]));
    FPopupMenu->Items()->Add(item);
  }
  TakeSystemCaptions();
}

// The system's own words for the commands, where it has them.
void THiddenPopupObject::TakeSystemCaptions() {
  const win::HMENU menu = win::LoadMenuA(win::GetModuleHandleA("user32.dll"), win::MAKEINTRESOURCE(1));
  if (!menu) return;
  if (const win::HMENU edit = win::GetSubMenu(menu, 0)) {
    for (rtl::Integer i = 0; i < eiCount; ++i) {
      // Separators have no command to look up.
      if (!kCommands[i]) continue;
      char caption[256] = {};
      // Found by command, not by position, so the order of the system's menu does not matter. A
      // result of 0 leaves the built-in caption in place.
      if (win::GetMenuStringA(edit, kCommands[i], caption, sizeof caption, win::MF_BYCOMMAND) > 0)
        FPopupMenu->Items()->Items(i)->SetCaption(caption);
    }
  }
  // Destroying the loaded menu destroys its submenu too.
  win::DestroyMenu(menu);
}

void THiddenPopupObject::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FEdit) FEdit = nullptr;
}

void THiddenPopupObject::SetEdit(gui::TWinControl* Edit) {
  if (Edit == FEdit) return;
  // The old edit is released before the field is overwritten, as afterwards nothing here would
  // still point to it.
  if (FEdit) FEdit->RemoveFreeNotification(this);
  FEdit = Edit;
  if (FEdit) FEdit->FreeNotification(this);
}

gui::TPopupMenu* THiddenPopupObject::PrepareFor(gui::TWinControl* Edit) {
  // The binding comes first, because EnableItems reads the edit from FEdit.
  SetEdit(Edit);
  FPopupMenu->SetPopupComponent(Edit);
  EnableItems();
  return FPopupMenu;
}

void THiddenPopupObject::EnableItems() {
  if (!EditReady()) return;
  const win::HWND wnd = FEdit->Handle();
  // An edit that does not publish ClipboardCommands is treated as allowing all four.
  TJvClipboardCommands commands{caCopy, caCut, caPaste, caUndo};
  if (rtl::IsPublishedProp(FEdit, "ClipboardCommands"))
    commands = TJvClipboardCommands::FromBits(rtl::UInt64(rtl::GetOrdProp(FEdit, "ClipboardCommands")));
  win::DWORD start = 0, end = 0;
  const win::LRESULT answer = win::SendMessageA(wnd, win::EM_GETSEL, win::WPARAM(&start), win::LPARAM(&end));
  rtl::Integer selection = rtl::Integer(end) - rtl::Integer(start);
  // When the two variables show no selection, the packed result is used: the end is in the high
  // word and the start in the low one, so 0x00050002 means 5 - 2 = 3 characters.
  if (selection <= 0 && answer > 0) selection = rtl::Integer(win::HIWORD(answer)) - rtl::Integer(win::LOWORD(answer));
  const bool readOnly = (win::GetWindowLongA(wnd, win::GWL_STYLE) & win::ES_READONLY) != 0;
  const rtl::Integer length = win::GetWindowTextLengthA(wnd);
  const auto enable = [this](TEditItem item, bool on) { FPopupMenu->Items()->Items(item)->SetEnabled(on); };
  enable(eiUndo, commands.Contains(caUndo) && win::SendMessageA(wnd, win::EM_CANUNDO, 0, 0) != 0);
  enable(eiCut, selection > 0 && !readOnly && commands.Contains(caCut));
  enable(eiCopy, selection > 0 && commands.Contains(caCopy));
  enable(eiPaste, !readOnly && commands.Contains(caPaste));
  // Delete leaves the clipboard alone, so no clipboard command governs it.
  enable(eiDelete, selection > 0 && !readOnly);
  // Off when there is no text or when all of it is already selected.
  enable(eiSelectAll, length > 0 && selection != length);
}

}  // namespace

gui::TPopupMenu* FixedDefaultEditPopUp(gui::TWinControl* Edit) {
  // Created without an owner, so it lives until FinalizeJvFixedEditPopUp frees it.
  if (!gHiddenPopup) gHiddenPopup = rtl::Create<THiddenPopupObject>(nullptr);
  return gHiddenPopup->PrepareFor(Edit);
}

void InitializeJvFixedEditPopUp() {}

void FinalizeJvFixedEditPopUp() { rtl::FreeAndNil(gHiddenPopup); }

}  // namespace controls
