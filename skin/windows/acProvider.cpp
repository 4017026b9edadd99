/*
 * Turns the thread's window notices into skin providers and adapters, and takes them down again.
 * SkinCbtHookProc sorts each notice: popup menus go to their own adapter, while dialogs and forms
 * go through SkinTopLevelWindow, which puts a TacProvider into the shared HookedWindows list
 * before starting it. For a dialog, InitDialog makes the dialog adapter and MapChildWindows walks
 * its children, each matched by class and style in ChooseDialogChildAdapter and built by the maker
 * table. Nearly every step may run foreign window procedures that free the manager, the form or
 * the provider, so object watches are tested again before the next member is touched.
 */
#include "skin/windows/acProvider.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acBarWnd.h"
#include "skin/windows/acButtonWnd.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acEditWnd.h"
#include "skin/windows/acListWnd.h"
#include "skin/windows/acPanelWnd.h"
#include "skin/windows/acPopupWnd.h"
#include "skin/windows/acSpinWnd.h"
#include "skin/windows/acStaticWnd.h"
#include "skin/windows/acTabWnd.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacProvider)

namespace skin {

using rtl::Integer;

bool DialogMapping = false;
win::LONG DialogStyle = 0;
// Either coordinate other than -1 counts as a request, so (-1, 40) is applied as it stands.
win::POINT DialogPosition{-1, -1};

namespace {

constexpr win::LONG kStaticEdge = 0x20000;  // WS_EX_STATICEDGE
// These are the numeric forms of the system class names: 0x8000 is 32768, the "#32768" of popup
// menus, and 0x8002 is 32770, the "#32770" of dialogs.
constexpr uintptr_t kMenuAtom = 0x8000, kDialogAtom = 0x8002;

// Each instance is a plain function of the common maker type, which lets one table hold makers of
// different adapter classes.
template <class T>
TacMainWnd* Make(win::HWND Wnd, const std::string& Section, TsSkinManager* Manager) {
  return rtl::Create<T>(Wnd, true, Section, Manager, nullptr);
}

// The spin adapter needs its offset set after creation, so the template above does not do for it.
TacMainWnd* MakeSpin(win::HWND Wnd, const std::string& Section, TsSkinManager* Manager) {
  auto* spin = rtl::Create<TacSpinWnd>(Wnd, true, Section, Manager, nullptr);
  spin->LeftOffset = 2;
  return spin;
}

// Built on first use and returned by reference, so SetDialogChildMaker changes the table the later
// lookups read. A kind without a row here holds null, which leaves its windows unskinned.
std::array<TacDialogChildMaker, dkChildKinds>& Makers() {
  static std::array<TacDialogChildMaker, dkChildKinds> makers = [] {
    std::array<TacDialogChildMaker, dkChildKinds> m{};
    m[dkEdgeWnd] = Make<TacEdgeWnd>;
    m[dkIconWnd] = Make<TacIconWnd>;
    m[dkStaticWnd] = Make<TacStaticWnd>;
    m[dkLinkWnd] = Make<TacLinkWnd>;
    m[dkTransPanelWnd] = Make<TacTransPanelWnd>;
    m[dkPanelWnd] = Make<TacPanelWnd>;
    m[dkEditWnd] = Make<TacEditWnd>;
    m[dkGroupBoxWnd] = Make<TacGroupBoxWnd>;
    m[dkCheckBoxWnd] = Make<TacCheckBoxWnd>;
    m[dkBtnWnd] = Make<TacBtnWnd>;
    m[dkComboBoxWnd] = Make<TacComboBoxWnd>;
    m[dkSizerWnd] = Make<TacSizerWnd>;
    m[dkTabControlWnd] = Make<TacTabControlWnd>;
    m[dkListViewWnd] = Make<TacListViewWnd>;
    m[dkSpinWnd] = MakeSpin;
    m[dkTrackWnd] = Make<TacTrackWnd>;
    m[dkToolBarWnd] = Make<TacToolBarWnd>;
    m[dkTreeViewWnd] = Make<TacTreeViewWnd>;
    return m;
  }();
  return makers;
}

std::string Lower(std::string S) {
  // The cast matters: tolower is undefined for the negative values a plain char may hold.
  for (char& c : S) c = char(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

// False when there is no application object at all, so skinning goes on without one.
bool ApplicationDestroying() {
  return gui::Application && gui::Application->ComponentState().Contains(rtl::csDestroying);
}

// Callers pass over a window that says yes, which keeps it from getting a second adapter.
bool AnswersSkinned(win::HWND Wnd) { return WindowAnswersSkinCommand(Wnd, scIsSkinned); }

// Puts the provider into the first empty slot of the list, else at its end.
void AddProvider(TacProvider* Provider) {
  if (!HookedWindows) HookedWindows = rtl::Create<rtl::TList>();
  for (Integer i = 0; i < HookedWindows->Count(); ++i)
    if (!HookedWindows->Items(i)) {
      // With the entries A, empty, C the new provider lands at index 1 and the count stays 3.
      HookedWindows->SetItems(i, Provider);
      return;
    }
  HookedWindows->Add(Provider);
}

// The slot is emptied, not deleted, so the indexes held by a walk in progress stay valid.
void ClearSlotOf(TacProvider* Provider) {
  if (!HookedWindows) return;
  for (Integer i = 0; i < HookedWindows->Count(); ++i)
    if (HookedWindows->Items(i) == Provider) HookedWindows->SetItems(i, nullptr);
}

// The list must exist and Index must lie within it. An empty slot gives null, which callers test
// for.
TacProvider* ProviderAt(Integer Index) {
  return static_cast<TacProvider*>(static_cast<rtl::TObject*>(HookedWindows->Items(Index)));
}

// Null for an empty slot and also for a provider that serves a form, as that one has no dialog
// adapter.
win::HWND DialogWindowOf(void* Entry) {
  auto* provider = static_cast<TacProvider*>(static_cast<rtl::TObject*>(Entry));
  return provider && provider->DialogWnd ? provider->DialogHandle : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the child table

TacDialogChildChoice ChooseDialogChildAdapter(const std::string& Name, win::LONG Style, win::LONG ExStyle,
                                              bool Visible) {
  const auto Is = [&](const char* N) { return Name == N; };
  if (Is("static")) {
    // A simple text static (type 11) passes the icon's bit test, but shows
    // text: it keeps its own painting, as the table's other row means.
    if ((Style & 0x1F) == 11) return {};
    // These are bit tests on the static type: 3 (icon) passes the first, 14 (bitmap) and 15
    // (enhanced metafile) pass the second. The static-edge extended style then decides between the
    // edge and the icon adapter.
    if ((Style & 3) == 3 || (Style & 0xE) == 0xE)
      return (ExStyle & kStaticEdge) ? TacDialogChildChoice{dkEdgeWnd, "EDIT"} : TacDialogChildChoice{dkIconWnd, "CHECKBOX"};
    const win::LONG type = Style & 0x1F;
    // Owner-drawn statics (type 13) and the filled rectangles of types 5 and 6 keep their own
    // painting. Left-aligned, centred and right-aligned text, types 0 to 2, goes on to the static
    // adapter.
    if ((Style & 0xD) == 0xD || type == 5 || type == 6 || type == 11) return {};
    return {dkStaticWnd, "CHECKBOX"};
  }
  if (Is("#32770")) return {dkTransPanelWnd, "CHECKBOX"};
  if (Is("tpanel")) return {dkPanelWnd, "CHECKBOX"};
  if (Is("tsilentpaintpanel")) return {dkPanelWnd, "GROUPBOX"};
  // A hidden edit gets no adapter. Where an adapter is given, the third value lifts the dialog
  // adapter's PaintForbidden in MapDialogChildClass.
  if (Is("edit")) return Visible ? TacDialogChildChoice{dkEditWnd, "EDIT", true} : TacDialogChildChoice{};
  if (Is("button")) {
    // The group box must come first: its type 7 has the bits 1, 2 and 4 set and would pass the
    // check box tests below as well.
    if ((Style & 7) == 7) return {dkGroupBoxWnd, "GROUPBOX"};
    if ((Style & 3) == 3 || (Style & 2) == 2 || (Style & 5) == 5) return {dkCheckBoxWnd, "CHECKBOX"};
    if ((Style & 9) == 9 || (Style & 4) == 4) return {dkCheckBoxWnd, "CHECKBOX"};
    // Only the low values 0, 1 and 8 get past the tests above, among them the push button (0) and
    // the default push button (1).
    return {dkBtnWnd, "BUTTON"};
  }
  if (Is("combobox") || Is("comboboxex32")) return {dkComboBoxWnd, "COMBOBOX", true};
  if (Is("combolbox")) return {dkEditWnd, "COMBOBOX", true};
  if (Is("scrollbar")) return (Style & 0x10) ? TacDialogChildChoice{dkSizerWnd, "CHECKBOX"} : TacDialogChildChoice{};
  if (Is("systabcontrol32")) return (Style & 0x2000) ? TacDialogChildChoice{} : TacDialogChildChoice{dkTabControlWnd, "PAGECONTROL"};
  if (Is("syslistview32")) return {dkListViewWnd, "EDIT"};
  if (Is("msctls_updown32")) return {dkSpinWnd, "SPEEDBUTTON_SMALL"};
  if (Is("msctls_trackbar32")) return {dkTrackWnd, "TRACKBAR"};
  if (Is("listbox")) return {dkEditWnd, "EDIT", true};
  if (Is("link window") || Is("syslink")) return {dkLinkWnd, "CHECKBOX"};
  if (Is("toolbarwindow32")) return {dkToolBarWnd, (Style & 0x200) ? "BAR" : "CHECKBOX"};
  if (Is("systreeview32")) return {dkTreeViewWnd, "EDIT"};
  if (Is("shbrowseforfolder")) return {dkTransPanelWnd, "CHECKBOX"};
  return {};
}

// dkNone and anything from dkChildKinds up give null, which MapDialogChildClass takes as "leave
// this child alone".
TacDialogChildMaker DialogChildMaker(TacDialogChildKind Kind) {
  return Kind > dkNone && Kind < dkChildKinds ? Makers()[Kind] : nullptr;
}

void SetDialogChildMaker(TacDialogChildKind Kind, TacDialogChildMaker Maker) {
  if (Kind > dkNone && Kind < dkChildKinds) Makers()[Kind] = Maker;
}

// ---------------------------------------------------------------- lookups

std::string GetWindowClassName(win::HWND Handle) {
  char name[128] = {};
  const int n = win::GetClassNameA(Handle, name, 128);
  // The call returns 0 on failure, which gives an empty name that matches no class in the table.
  return std::string(name, size_t(std::max(n, 0)));
}

TacProvider* FindDialogProvider(win::HWND Handle) {
  // The null test is needed: a form's provider keeps a null DialogHandle and would otherwise match
  // a null Handle.
  if (!HookedWindows || !Handle) return nullptr;
  for (Integer i = 0; i < HookedWindows->Count(); ++i)
    if (TacProvider* p = ProviderAt(i); p && p->DialogHandle == Handle) return p;
  return nullptr;
}

gui::TCustomForm* FindFormByHandle(win::HWND Handle) {
  if (!gui::Screen || !Handle) return nullptr;
  for (Integer i = gui::Screen->FormCount() - 1; i >= 0; --i) {
    gui::TForm* form = gui::Screen->Forms(i);
    if (!form || form->ComponentState().Contains(rtl::csDestroying)) continue;
    // The handle is read only from a form that has one. MDI children are also looked for through
    // their frame form, while a form being destroyed is skipped together with its children.
    if (form->HandleAllocated() && form->Handle() == Handle) return form;
    if (form->FormStyle() == gui::fsMDIForm)
      for (Integer j = 0; j < form->MDIChildCount(); ++j)
        if (gui::TForm* child = form->MDIChildren(j); child && child->HandleAllocated() && child->Handle() == Handle)
          return child;
  }
  return nullptr;
}

Integer CountVisibleDialogs() {
  Integer n = 0;
  if (!HookedWindows) return 0;
  for (Integer i = 0; i < HookedWindows->Count(); ++i)
    if (TacProvider* p = ProviderAt(i); p && p->DialogWnd && win::IsWindowVisible(p->DialogHandle)) ++n;
  return n;
}

// Only descendants are tested, not Handle itself. The window's name is lowered but the argument is
// not, so a name with capitals never matches.
bool HasChildOfClass(win::HWND Handle, const std::string& LowerClassName) {
  for (win::HWND c = win::GetWindow(Handle, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
    if (Lower(GetWindowClassName(c)) == LowerClassName) return true;
    if (HasChildOfClass(c, LowerClassName)) return true;
  }
  return false;
}

// Providers made for forms count too, unlike in CountVisibleDialogs.
Integer LiveDialogProviders() {
  Integer n = 0;
  if (HookedWindows)
    for (Integer i = 0; i < HookedWindows->Count(); ++i)
      if (HookedWindows->Items(i)) ++n;
  return n;
}

// ---------------------------------------------------------------- the hook

bool SkinTopLevelWindow(win::HWND Handle) {
  TsSkinManager* manager = ServingManager();
  // Without a rule for forms or dialogs nothing can come of it: the
  // window is not even asked.
  if (!manager || ApplicationDestroying() ||
      !(manager->SkinningRules().Contains(srStdForms) || manager->SkinningRules().Contains(srStdDialogs)))
    return false;
  // The window asked, and the form's handlers while it is adopted, may
  // free the skin manager (and the hook's providers with it) or begin to.
  const rtl::TObjectWatch managerAlive(manager);
  // Both halves are needed: the manager may have been freed and another made at the same address,
  // or it may live on without serving any more.
  const auto serves = [&] { return managerAlive.Alive() && ServingManager() == manager; };
  if (AnswersSkinned(Handle) || !serves()) return false;
  const std::string name = GetWindowClassName(Handle);
  const win::LONG style = win::GetWindowLongA(Handle, win::GWL_STYLE);
  // A borderless popup, such as a hint, is turned away. A window with a caption passes, because
  // WS_CAPTION includes WS_BORDER.
  if ((style & win::WS_POPUP) && !(style & win::WS_BORDER)) return false;
  // Activation comes again and again for the same dialog; one that has its provider is left as it
  // is.
  if (FindDialogProvider(Handle)) return false;
  gui::TCustomForm* form = FindFormByHandle(Handle);
  // A form still loading drops through to the dialog test, which refuses any class but "#32770".
  // Its activation after loading gives it another try.
  if (form && !form->ComponentState().Contains(rtl::csLoading)) {
    // The form is refused when its Tag has every bit of -98 set: -98, -2 and -1 match, 0 and 98 do
    // not.
    if ((form->Tag() & -98) == -98) return false;
    if (NeverSkinnedClasses)
      for (Integer i = 0; i < NeverSkinnedClasses->Count(); ++i)
        if (NeverSkinnedClasses->Strings(i) == name) return false;
    const TacSkinningRule rule = name == "TMessageForm" ? srStdDialogs : srStdForms;
    if (!manager->SkinningRules().Contains(rule)) return false;
    const rtl::TObjectWatch formAlive(form);
    const auto goesOn = [&] { return formAlive.Alive() && serves(); };
    auto* provider = rtl::Create<TacProvider>(form);
    // Listed before InitForm runs, so that a provider freed by the form's handlers finds its slot
    // and clears it.
    AddProvider(provider);
    provider->InitForm(form);
    if (goesOn() && form->FormStyle() == gui::fsMDIForm)
      for (Integer i = 0; goesOn() && i < form->MDIChildCount(); ++i) {
        gui::TForm* child = form->MDIChildren(i);
        if (!child) continue;
        // Asking the child whether it is skinned runs its window procedure, which may free the
        // child, the frame form or the manager. The last two end the loop, a lost child only its
        // own turn.
        const rtl::TObjectWatch childAlive(child);
        if (child->HandleAllocated() && AnswersSkinned(child->Handle())) continue;
        if (!goesOn()) break;
        if (!childAlive.Alive()) continue;
        auto* childProvider = rtl::Create<TacProvider>(child);
        AddProvider(childProvider);
        childProvider->InitForm(child);
      }
    return true;
  }
  // Without a parent: not a child window (an owned dialog, as message
  // boxes and file dialogs are, is still a top-level one).
  if (name != "#32770" || (style & win::WS_CHILD) || !manager->SkinningRules().Contains(srStdDialogs)) return false;
  // With two skinned dialogs showing, a third is skinned only if it holds a toolbar. While a
  // window is being created it has no children yet, so such a dialog is refused then and accepted
  // when it is activated.
  if (CountVisibleDialogs() >= 2 && !HasChildOfClass(Handle, "toolbarwindow32")) return false;
  auto* provider = rtl::Create<TacProvider>(nullptr);
  AddProvider(provider);
  const rtl::TObjectWatch providerAlive(provider);
  // False can also mean that the provider is already gone, hence the watch before freeing it.
  if (!provider->InitDialog(Handle) && providerAlive.Alive()) provider->Free();
  return true;
}

win::LRESULT SkinCbtHookProc(int Code, win::WPARAM WParam, win::LPARAM LParam) {
  // The other hooks run first and their answer is returned unchanged, so this procedure itself
  // never stops a window from being created, activated or destroyed.
  const win::LRESULT result = win::CallNextHookEx(SkinningHookHandle(), Code, WParam, LParam);
  if (ApplicationDestroying()) return result;
  const auto wnd = reinterpret_cast<win::HWND>(WParam);
  switch (Code) {
    case win::HCBT_CREATEWND: {
      auto* cbt = reinterpret_cast<win::CBT_CREATEWNDA*>(LParam);
      if (!wnd || !cbt || !cbt->lpcs) break;
      const win::CREATESTRUCTA& cs = *cbt->lpcs;
      // The class is either an atom below 0x10000 or a pointer to a name. Only the pointer may be
      // read as text.
      uintptr_t atom = reinterpret_cast<uintptr_t>(cs.lpszClass);
      // The system's own classes may be named by their "#" names.
      if (atom >= 0x10000 && cs.lpszClass[0] == '#') {
        const std::string named = cs.lpszClass;
        atom = named == "#32768" ? kMenuAtom : named == "#32770" ? kDialogAtom : named == "#32769" ? 0x8001 : atom;
      }
      if (atom == kMenuAtom) {
        TsSkinManager* manager = ServingManager();
        if (manager && manager->SkinnedPopups() && !AnswersSkinned(wnd)) AttachPopupMenuWindow(wnd);
      } else if (atom == kDialogAtom) {
        SkinTopLevelWindow(wnd);
        // A window being created takes its place from the creation record
        // once the hook returns, over any move made meanwhile: the place
        // asked for every skinned dialog goes into the record.
        const TacProvider* provider = FindDialogProvider(wnd);
        // The provider is looked up afresh because SkinTopLevelWindow may have refused the window
        // or lost the provider. Without a dialog adapter the record stays as it was.
        if (provider && provider->DialogWnd && (DialogPosition.x != -1 || DialogPosition.y != -1)) {
          cbt->lpcs->x = DialogPosition.x;
          cbt->lpcs->y = DialogPosition.y;
        }
      } else if (atom >= 0x10000) {
        const std::string name = GetWindowClassName(wnd);
        if (name == "TPUtilWindow" || !cs.style || !cs.dwExStyle || (cs.style & win::WS_CHILD)) break;
        gui::TCustomForm* main = gui::Application ? gui::Application->MainForm() : nullptr;
        // While a main form exists without a handle, nothing is tried here, as the window being
        // created may be its own. The main form's own window is left out as well; both get their
        // chance on activation.
        if (!main || (main->HandleAllocated() && main->Handle() != wnd)) SkinTopLevelWindow(wnd);
      }
      break;
    }
    case win::HCBT_DESTROYWND:
      // Any window's destruction serves as the moment to clear up dialogs that closed earlier.
      FreeClosedDialogs();
      break;
    case win::HCBT_ACTIVATE:
      SkinTopLevelWindow(wnd);
      break;
    default:
      break;
  }
  return result;
}

void FreeMenuWindows() { FreeMenuAdapters(); }

void FreeClosedDialogs() {
  if (!HookedWindows) return;
  for (Integer i = 0; HookedWindows && i < HookedWindows->Count(); ++i) {
    TacProvider* p = ProviderAt(i);
    // An adapter whose procedure is still on the stack (Dispatching above 0) must outlive that
    // call, so its provider waits for a later round. Form providers have no dialog adapter and are
    // skipped.
    if (!p || !p->DialogWnd || !p->DialogWnd->Destroyed || p->DialogWnd->Dispatching > 0) continue;
    // The slot is emptied first so that code running during Free cannot reach the dying provider
    // through the list.
    HookedWindows->SetItems(i, nullptr);
    p->Free();
  }
}

// ---------------------------------------------------------------- the provider

bool TacProvider::InitDialog(win::HWND Handle) {
  // Set before any message is sent, so that a nested hook call finds this provider and does not
  // make a second one.
  DialogHandle = Handle;
  ChildListMade = true;
  TsSkinManager* manager = ServingManager();
  // True here means only that nothing failed, not that the dialog has been skinned.
  if (DialogWnd || !manager || !manager->Active()) return true;
  DialogStyle = win::GetWindowLongA(Handle, win::GWL_STYLE);
  LeftScrollBar = (win::GetWindowLongA(Handle, win::GWL_EXSTYLE) & win::WS_EX_LEFTSCROLLBAR) != 0;
  if (UninitializeFlatSBProc) UninitializeFlatSBProc(Handle);
  // The dialog's procedure runs from here on: it may free the skin manager,
  // and this provider with the manager's list. What is left then is the
  // dialog in its system look.
  const rtl::TObjectWatch alive(this);
  auto* adapter = rtl::Create<TacDialogWnd>(Handle, true, "DIALOG", manager, nullptr);
  // The adapter is not in DialogWnd yet, so Destruct could not have freed it; it has to go here.
  if (!alive.Alive()) {
    FreeAdapter(adapter);
    return true;
  }
  DialogWnd = adapter;
  DialogWnd->Provider = this;
  if (DialogPosition.x != -1 || DialogPosition.y != -1)
    win::SetWindowPos(Handle, nullptr, DialogPosition.x, DialogPosition.y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOOWNERZORDER | win::SWP_NOZORDER);
  if (!alive.Alive()) return true;
  if (!MapChildWindows(Handle)) {
    // MapChildWindows also answers false when the provider died during the walk, and then no
    // member may be touched, not even to clear the slot.
    if (!alive.Alive()) return true;
    ClearSlotOf(this);
    return false;
  }
  if (!alive.Alive() || !DialogWnd) return true;
  DialogWnd->Prepare();
  // Prepare can run the dialog's code too, so both are tested once more before the dialog is told
  // that its skin is loaded.
  if (alive.Alive() && DialogWnd)
    win::SendMessageA(Handle, SkinCommandMessage, SkinCommandWParam(scSkinLoaded), win::LPARAM(manager));
  return true;
}

void TacProvider::InitForm(gui::TCustomForm* Form) {
  // The form's handlers run while its provider is made and while it is
  // painted: the skin manager may go (and this provider with it), or the
  // form with its provider.
  const rtl::TObjectWatch alive(this);
  TsSkinProvider* provider = TsSkinProvider::CreateForHook(Form);
  // The result goes into a local first, because storing it in the member would write to freed
  // memory if the provider went meanwhile.
  if (!alive.Alive()) return;
  SkinProvider = provider;
  const rtl::TObjectWatch providerAlive(provider);
  provider->SetUseGlobalColor(false);
  if (Form->HandleAllocated()) {
    // Pending painting is finished first, then the whole window is invalidated with its frame and
    // children so that everything is drawn in the skin.
    win::UpdateWindow(Form->Handle());
    if (alive.Alive() && providerAlive.Alive() && Form->HandleAllocated())
      win::RedrawWindow(Form->Handle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
  }
  // Only the skin provider is used here, so its own watch is enough even if this object has gone.
  if (providerAlive.Alive()) provider->SetMakeSkinMenu(false);
}

bool TacProvider::MapChildWindows(win::HWND Handle) {
  // The handles are gathered before any adapter is made, since the messages sent meanwhile may
  // destroy or reorder siblings.
  std::vector<win::HWND> children;
  for (win::HWND c = win::GetTopWindow(Handle); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) children.push_back(c);
  // A child's adapter sends the child messages, whose handlers may free
  // this provider: the walk stops with it.
  const rtl::TObjectWatch alive(this);
  for (win::HWND c : children) {
    if (!alive.Alive()) return false;
    if (!win::IsWindow(c)) continue;
    // Depth first: the descendants of a child get their adapters before the child itself.
    if (!MapChildWindows(c)) return false;
    if (!alive.Alive()) return false;
    if ((win::GetWindowLongA(c, win::GWL_STYLE) & win::WS_CHILD) && !MapDialogChildClass(this, c)) return false;
  }
  return alive.Alive();
}

// False only for a null child. A child already skinned, one without a maker and a provider without
// a dialog adapter all count as done, so the walk goes on.
bool MapDialogChildClass(TacProvider* Provider, win::HWND Child) {
  if (!Child) return false;
  if (AnswersSkinned(Child) || !Provider || !Provider->DialogWnd) return true;
  DialogMapping = true;
  const bool oldLook = DialogLookFlag;
  DialogLookFlag = true;
  // Runs on every return below, so neither flag stays set when a child turns out to need no
  // adapter.
  rtl::TFinally done([oldLook] {
    DialogMapping = false;
    DialogLookFlag = oldLook;
  });
  const std::string name = Lower(GetWindowClassName(Child));
  const win::LONG style = win::GetWindowLongA(Child, win::GWL_STYLE);
  const win::LONG exStyle = win::GetWindowLongA(Child, win::GWL_EXSTYLE);
  const TacDialogChildChoice choice = ChooseDialogChildAdapter(name, style, exStyle, win::IsWindowVisible(Child));
  TacDialogChildMaker make = DialogChildMaker(choice.Kind);
  if (!make) return true;
  TsSkinManager* manager = Provider->DialogWnd->Manager;
  if (choice.ClearsPaintForbidden) Provider->DialogWnd->PaintForbidden = false;
  if (name == "tpanel") {
    // A framework panel on the dialog: its labels take the skin's font
    // colour over a transparent face, the panel the skin's colour.
    if (auto* panel = dynamic_cast<gui::TCustomPanel*>(gui::FindControl(Child)); panel && manager) {
      for (Integer i = 0; i < panel->ControlCount(); ++i)
        if (auto* label = dynamic_cast<gui::TCustomLabel*>(panel->Controls(i))) {
          label->Font()->SetColor(gui::TColor(manager->GetGlobalFontColor()));
          label->SetTransparent(true);
        }
      panel->SetColor(gui::TColor(manager->GetGlobalColor()));
    }
  }
  TacMainWnd* adapter = make(Child, choice.Section, manager);
  if (!adapter) return true;
  if (name == "tsilentpaintpanel")
    if (gui::TWinControl* control = gui::FindControl(Child)) {
      control->SetText("");
      // The cached image may still hold the old caption, so it is marked for redrawing.
      if (adapter->CommonData) adapter->CommonData->BgChanged = true;
    }
  // Destruct frees the adapters through this list.
  Provider->ChildAdapters.push_back(adapter);
  adapter->ReadWindowGeometry(Child);
  return true;
}

void TacProvider::PrintChildWindows(win::HWND Handle, win::HDC DC) {
  // The children first: one that goes away while it is printed would end a
  // walk from sibling to sibling before the rest were printed.
  std::vector<win::HWND> children;
  for (win::HWND c = win::GetTopWindow(Handle); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) children.push_back(c);
  for (win::HWND c : children) {
    if (!win::IsWindow(c)) continue;
    const Integer saved = win::SaveDC(DC);
    win::RECT r{};
    win::GetWindowRect(c, &r);
    win::POINT at{r.left, r.top};
    win::ScreenToClient(Handle, &at);
    win::POINT old{};
    win::GetWindowOrgEx(DC, &old);
    // Moves the origin so that the child draws from its own (0, 0). From origin (0, 0) a child at
    // client (10, 20) gives (-10, -20); its own child at (5, 5) then gives (-15, -25), as the
    // offsets add up through the recursion.
    win::SetWindowOrgEx(DC, old.x - at.x, old.y - at.y, nullptr);
    const win::LONG style = win::GetWindowLongA(c, win::GWL_STYLE);
    if ((style & win::WS_CHILD) && (style & win::WS_VISIBLE)) {
      // The child is given the DC before WM_PRINT and 0 after it, so that it does not go on
      // holding a DC that belongs to the caller.
      SendSkinCommand(c, scPrinting, win::LPARAM(DC));
      win::SendMessageA(c, win::WM_PRINT, win::WPARAM(DC), 0);
      SendSkinCommand(c, scPrinting, 0);
    }
    PrintChildWindows(c, DC);
    // Puts the origin back, as the next sibling's offset is counted from the parent's.
    win::RestoreDC(DC, saved);
  }
}

void TacProvider::Destruct() {
  // Whoever frees a provider, its slot is cleared by identity, so a walk
  // of the list never meets it again.
  ClearSlotOf(this);
  // With a skin provider set, this object served a form and has no dialog adapters to free.
  if (!SkinProvider) {
    // The skin may go while the dialog or one of its children handles a
    // message (a "use skins" box): such an adapter goes once its message
    // returns.
    for (TacMainWnd*& adapter : ChildAdapters) FreeAdapter(adapter);
    ChildAdapters.clear();
    // The adapter may outlive this provider until its message returns, so its pointer back is cut
    // first.
    if (DialogWnd) DialogWnd->Provider = nullptr;
    FreeAdapter(DialogWnd);
  }
  inherited::Destruct();
}

// ---------------------------------------------------------------- start-up

void InitializesDialogHook() {
  // Only the function pointers are set here; the hook itself is not installed by this call.
  SkinningHookProc = SkinCbtHookProc;
  HookedDialogWindow = DialogWindowOf;
  FreeHookedMenuWindows = FreeMenuWindows;
}

void FinalizesDialogHook() {
  FreeMenuWindows();
  if (HookedWindows) {
    while (HookedWindows && HookedWindows->Count() > 0) {
      auto* first = static_cast<rtl::TObject*>(HookedWindows->Items(0));
      // Each entry leaves the list before it is freed, so the count drops every turn and Destruct
      // no longer finds it. The list is tested each time because freeing a provider may run other
      // code.
      HookedWindows->Delete(0);
      rtl::FreeObj(first);
    }
    rtl::FreeAndNil(HookedWindows);
  }
  // Each pointer is reset only while it is still the one set at start-up, so a replacement put in
  // since stays.
  if (SkinningHookProc == SkinCbtHookProc) SkinningHookProc = nullptr;
  if (HookedDialogWindow == DialogWindowOf) HookedDialogWindow = nullptr;
  if (FreeHookedMenuWindows == FreeMenuWindows) FreeHookedMenuWindows = nullptr;
}

}  // namespace skin
