// The skinned windows driven as a program by hostile callers: see
// tests/fuzz/api-skin/ApiSkinFuzz.h.
#include <algorithm>
#include <limits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimation.h"
#include "tests/fuzz/support/StandInUser.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sSystemMenu.h"
#include "skin/windows/sTitleButtons.h"
#include "tests/fuzz/api-skin/ApiProgram.h"
#include "tests/fuzz/api-skin/ApiSkinCommand.h"
#include "tests/fuzz/api-skin/ApiSkinFuzz.h"

#ifndef TESSELOR_SOURCE_DIR
#error "TESSELOR_SOURCE_DIR names the sources (for the default skin)"
#endif

namespace fuzz {

namespace {

using api::THostile;
using api::THostileWorld;
using api::TProgram;
using api::TSlots;
using rtl::Integer;

// Points at the caller that lives on the stack of ApiSkinnedWindows, and is set just for the steps
// of the program. It is null while the world is set up, checked and taken down, so the handlers
// and hooks that still run then do nothing hostile. It is a global because ForeignProc and
// HostileDialogProc are plain functions with no object to carry it.
THostile* gHostile = nullptr;

// Event handlers, window hooks and the two plain window procedures all end up here. The THostile
// object picks one of the actions that MakeHostileWorld filled in, so Sender, its form or the
// manager may be gone on return. Whoever calls this and goes on using an object must hold a watch
// on it. Sender may be null.
void Hostile(rtl::TObject* Sender) {
  if (gHostile) gHostile->Call(Sender);
}

// A modal loop the input opened (a menu tracked, a move or size loop)
// ends: two Escapes a second of the virtual clock later.
void EndModalLoopsLater() {
  // Escape is queued ahead of time because a modal loop does not return to its caller: nothing
  // after the call that opens the loop could end it. For the same reason the entries below call
  // this before they press, send or click.
  auto& d = win::display::Headless();
  d.InjectAfter(1000);
  d.InjectKey(win::VK_ESCAPE);
  d.InjectKey(win::VK_ESCAPE);
  // The delay holds for whatever is injected after it, so it goes back to zero here. Otherwise the
  // clicks and keys an entry injects next would come a second late too.
  d.InjectAfter(0);
}

// Handles at most Count messages and stops early when the queue is empty, so it does not wait for
// input. Escapes that no modal loop took stay queued and reach whatever window has the keyboard
// during a later call. Handlers run from here may call it again through the ModalLoop action.
void Serve(int Count) {
  // Any message served may open a modal loop (a press held over the menu
  // bar tracks it): the loop ends by the Escapes.
  EndModalLoopsLater();
  win::MSG m;
  for (int i = 0; i < Count && win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE); ++i) {
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
}

// Frees an object that is a component and is not already being destroyed. Null and objects of
// other kinds fail the cast and are left alone, so callers can pass an empty slot's result
// directly. The csDestroying test matters when a handler runs from inside the object's own
// destructor: a second Free there would destroy it twice.
void FreeObject(rtl::TObject* Object) {
  auto* component = dynamic_cast<rtl::TComponent*>(Object);
  if (!component || component->ComponentState().Contains(rtl::csDestroying)) return;
  component->Free();
}

// A hook in front of a control's window method (as a program's own is):
// the hostile caller acts before the messages that reach the program.
class THook : public rtl::TObject {
 public:
  // Not owned. The hook stays in TWorld::Hooks after its control has gone, so this may point at a
  // freed control. Proc reads it at its start, when the control is still receiving a message.
  gui::TControl* Control = nullptr;
  // The window method that was in place when the hook was set. A control hooked twice would form a
  // chain, each hook passing the message on to the one before it.
  win::TWndMethod Prev;

  // Lets the hostile caller act before the control sees the message, then passes the message on
  // with whatever was changed in between. Messages outside the list go straight through. If the
  // control died meanwhile, the message is dropped and its Result stays as it came in.
  void Proc(rtl::TMessage& Message) {
    // The watch has to exist before Hostile runs, since it notes the death as it happens. Asking
    // the control afterwards would read freed memory.
    const rtl::TObjectWatch alive(Control);
    switch (Message.Msg) {
      // The messages a window hears while it is made among them: a control
      // or form freed inside its own window's making is survived.
      case win::WM_SIZE:
      case win::WM_SHOWWINDOW:
      case win::WM_ACTIVATE:
      case win::WM_SETFOCUS:
      case win::WM_PAINT:
      case win::WM_LBUTTONDOWN:
      case win::WM_LBUTTONUP:
      case win::WM_MOUSEMOVE:
      case win::WM_NCLBUTTONDOWN:
      case win::WM_KEYDOWN:
      case win::WM_VSCROLL:
      case win::WM_HSCROLL:
      case win::WM_COMMAND:
      case win::WM_SYSCOMMAND:
      case win::WM_INITMENUPOPUP:
        Hostile(Control);
        break;
      default:
        if (Message.Msg == skin::SkinCommandMessage) Hostile(Control);
        break;
    }
    // Prev is a method of the control or of something that serves it, so it must not be called
    // once the control is gone. The hook's own fields can still be read here, because
    // TWorld::Hooks owns the hook and drops none during the run.
    if (!alive.Alive()) return;
    if (Prev) Prev(Message);
  }
};

// Receives the forms', controls', providers', menus' and title buttons'
// events.
class TReceiver : public rtl::TObject {
 public:
  void Notify(rtl::TObject* Sender) { Hostile(Sender); }
  // After the hostile act the answer cycles through the four close actions as Salt grows. With no
  // hostile caller set, or no sender, the action is left as the form proposed it.
  void Close(rtl::TObject* Sender, gui::TCloseAction& Action) {
    Hostile(Sender);
    if (gHostile && Sender) Action = gui::TCloseAction(Salt++ % 4);
  }
  // Refuses while Salt is even and agrees while it is odd: a first call with Salt 0 refuses, and a
  // next one with Salt 1 agrees. Unlike Close, this goes on answering after the program has ended.
  void CloseQuery(rtl::TObject* Sender, bool& CanClose) {
    Hostile(Sender);
    CanClose = (Salt++ & 1) != 0;
  }
  void Mouse(rtl::TObject* Sender, gui::TMouseButton, gui::TShiftState, Integer, Integer) { Hostile(Sender); }
  // Refuses one item in three, namely when Salt is a multiple of 3. With Salt 0 the item is
  // refused, with 1 and 2 it is added. The caption is left unchanged.
  void SkinItem(rtl::TComponent* Sender, bool& CanBeAdded, std::string&) {
    Hostile(Sender);
    CanBeAdded = (Salt++ % 3) != 0;
  }
  // Asked by the skinned menus for the data of their extra line. The bitmap reference is not
  // touched, so the caller keeps whatever it put there. The line is shown on every odd value of
  // Salt.
  void ExtraLine(gui::TMenuItem* Item, std::string& Section, std::string& Caption, gui::TBitmap*&, bool& Visible) {
    Hostile(Item);
    Section = "EXTRALINE";
    Caption = "x";
    Visible = (Salt++ & 1) != 0;
  }
  void HitTest(rtl::TMessage& Message) {
    Hostile(nullptr);
    // Now and then a code of its own: the caption, a border, nothing.
    static const win::LRESULT codes[] = {0, 0, win::HTCAPTION, win::HTLEFT, win::HTNOWHERE, win::HTCLOSE};
    // The six codes are taken in turn by Salt. With Salt 8 the index is 8 % 6 = 2, which answers
    // HTCAPTION.
    Message.Result = codes[Salt++ % std::size(codes)];
  }
  void Animated(skin::TacAnimEvent) { Hostile(nullptr); }
  // What a hostile caller raised through a window method: expected, and
  // shown in no message box (whose loop may wait for a key never sent).
  void Raised(rtl::TObject*, const rtl::Exception&) {}
  // One counter serves all the answering handlers, so what one answers depends on how many others
  // were asked before it. It takes no bytes from the program and starts at 0 with each world, so
  // the same input gives the same answers.
  unsigned Salt = 0;
};

// All that one input builds and acts on. The slots are looked up with bytes of the input, and the
// code relies on a slot reading as null once its object is freed: "skin change" makes a new
// manager when slot 0 is null. The windows in Foreign and Dialogs are bare handles that stay
// listed after the window is destroyed, so they need an IsWindow test before use.
struct TWorld {
  explicit TWorld(TProgram& Program) : P(Program) {}
  TProgram& P;
  TSlots<skin::TsSkinManager> Managers{1};
  TSlots<gui::TForm> Forms{4};
  TSlots<gui::TControl> Controls{12};
  TSlots<gui::TMenuItem> Items{8};
  TSlots<gui::TPopupMenu> Popups{1};
  // A window's position here is also the slot of its adapter in ScrollAdapters. Entries are
  // therefore not removed when a window is destroyed, and three is the most that one run can make.
  std::vector<win::HWND> Foreign;  // windows of their own class with skinned bars
  std::vector<win::HWND> Dialogs;  // dialogs of the platform's dialog manager, skinned by the hook
  TSlots<skin::TacScrollWnd> ScrollAdapters{3};  // theirs, freed after the windows
  std::vector<rtl::TOwnedPtr<THook>> Hooks;
  TReceiver Receiver;
  // A 200 by 200 scratch surface. The menu routines measure and draw on it, and the message entry
  // selects it into the device context it sends with WM_PRINT and WM_ERASEBKGND.
  rtl::TOwnedPtr<gui::TBitmap> Canvas{skin::CreateBitmap32(200, 200)};
  // The entry that is running now, for the Reenter action, which calls it again from inside its
  // own callbacks. It is null once the steps are over.
  void (*Current)(TWorld&) = nullptr;

  skin::TsSkinManager* Manager() { return Managers.At(0); }
  gui::TForm* Form() { return Forms.At(P.Byte()); }
  gui::TControl* Control() { return Controls.At(P.Byte()); }
  // Something that can hold a child. Bytes below 160 (five in eight) ask for a form, the rest for
  // a control. The result is null for an empty slot and for a control without a window, such as a
  // label, which fails the cast.
  gui::TWinControl* Container() {
    if (P.Byte() < 160) return Form();
    return dynamic_cast<gui::TWinControl*>(Control());
  }
  gui::TWinControl* Windowed() {
    if (P.Bool()) return Form();
    return dynamic_cast<gui::TWinControl*>(Control());
  }
  // The first skin provider among the components of a form picked by the input. Null means there
  // is no such form, or the form was made without a provider or has lost it. Two calls in one
  // entry may give providers of different forms.
  skin::TsSkinProvider* Provider() {
    gui::TForm* form = Form();
    if (!form) return nullptr;
    for (Integer i = 0; i < form->ComponentCount(); ++i)
      if (auto* p = dynamic_cast<skin::TsSkinProvider*>(form->Components(i))) return p;
    return nullptr;
  }
  // Picks a window of any kind. Bytes below 40 mean a foreign window and those from 216 up a
  // dialog, but only when one was made; otherwise the choice falls through to a form or control.
  // With no foreign window, byte 10 gives a form or control too. The handle is read only where it
  // is already allocated, so asking creates no window. A foreign or dialog handle may be of a
  // destroyed window.
  win::HWND Window() {
    const uint8_t b = P.Byte();
    if (!Foreign.empty() && b < 40) return Foreign[P.Index(Foreign.size())];
    if (!Dialogs.empty() && b >= 216) return Dialogs[P.Index(Dialogs.size())];
    gui::TWinControl* w = Windowed();
    return w && w->HandleAllocated() ? w->Handle() : nullptr;
  }
  // Control must not be null. The hook object is kept by Hooks until the world goes, so the window
  // method installed here stays valid for as long as the control can be sent messages.
  void Hook(gui::TControl* Control) {
    auto* hook = rtl::Create<THook>();
    hook->Control = Control;
    // Read before SetWindowProc replaces it. The other way round Prev would be the hook itself,
    // and each message would call it without end.
    hook->Prev = Control->WindowProc();
    Control->SetWindowProc(win::TWndMethod(hook, &THook::Proc));
    Hooks.emplace_back(hook);
  }
  std::string Section() {
    static const char* const names[] = {"FORM", "BUTTON", "EDIT", "PANEL", "MAINMENU", "MENUITEM", "CHECKBOX",
                                        "CAPTION", "TOOLBAR", "NOSUCH", ""};
    return names[P.Index(std::size(names))];
  }
};

const std::string& SkinsFolder() {
  // TESSELOR_SOURCE_DIR must be a string literal without a closing slash, because the compiler
  // joins it to the rest of the path. The string is static so that the returned reference outlives
  // the call.
  static const std::string folder = TESSELOR_SOURCE_DIR "/skin/skins/";
  return folder;
}

// Fills in what the hostile caller may do to this world. The functions keep a reference to W, so
// the world must outlive both the result and the THostile built on it. Each action draws its own
// choices from the same program, so an action taken inside a handler shifts the bytes the
// interrupted entry reads next.
THostileWorld MakeHostileWorld(TWorld& W) {
  THostileWorld h;
  h.FreeSender = [](rtl::TObject* Sender) { FreeObject(Sender); };
  // A control brings down the form it sits on, often while one of that form's own handlers is
  // running. A sender that is no control, or sits on no form, takes a form from the slots instead.
  h.FreeOwner = [&W](rtl::TObject* Sender) {
    if (auto* control = dynamic_cast<gui::TControl*>(Sender)) {
      if (gui::TCustomForm* form = gui::GetParentForm(control)) {
        FreeObject(form);
        return;
      }
    }
    FreeObject(W.Forms.At(W.P.Byte()));
  };
  // The sender is ignored: any form, menu item or control may go, or the manager. This is the one
  // action that frees the manager during the program, and "skin change" is what makes a new one.
  h.FreeSibling = [&W](rtl::TObject*) {
    switch (W.P.Byte() % 4) {
      case 0: FreeObject(W.Forms.At(W.P.Byte())); break;
      case 1: FreeObject(W.Items.At(W.P.Byte())); break;
      case 2: FreeObject(W.Managers.At(0)); break;
      default: FreeObject(W.Controls.At(W.P.Byte())); break;
    }
  };
  // Empties the list the sender belongs to, and so normally frees the sender as well. A menu item
  // clears its parent's items; a control has all the children of its parent freed; without either,
  // a container is picked from the world.
  h.Clear = [&W](rtl::TObject* Sender) {
    if (auto* item = dynamic_cast<gui::TMenuItem*>(Sender); item && item->Parent()) {
      item->Parent()->Clear();
      return;
    }
    auto* control = dynamic_cast<gui::TControl*>(Sender);
    gui::TWinControl* parent = control ? control->Parent() : W.Container();
    if (!parent) return;
    // Freeing a child can run handlers that free the parent, so the parent is tested before each
    // look at its list.
    const rtl::TObjectWatch alive(parent);
    while (alive.Alive() && parent->ControlCount() > 0) {
      gui::TControl* last = parent->Controls(parent->ControlCount() - 1);
      // A child already on its way out would not leave the list here, so the count would not fall
      // and the loop would not end. Meeting one stops the clearing.
      if (last->ComponentState().Contains(rtl::csDestroying)) break;
      last->Free();
    }
  };
  // Runs the interrupted entry once more from its beginning, with the bytes that come next in the
  // input. Entries must therefore expect that anything they looked up has changed after a call
  // that can reach a handler.
  h.Reenter = [&W](rtl::TObject*) {
    if (W.Current) W.Current(W);
  };
  h.ChangeProperty = [&W](rtl::TObject* Sender) {
    if (auto* item = dynamic_cast<gui::TMenuItem*>(Sender)) {
      item->SetCaption(W.P.Text());
      return;
    }
    auto* control = dynamic_cast<gui::TControl*>(Sender);
    if (!control) return;
    switch (W.P.Byte() % 6) {
      case 0: control->SetVisible(!control->Visible()); break;
      case 1: control->SetBounds(W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord()); break;
      case 2:
        // Forms keep their place, other controls move. Container may return null, in which case
        // the control loses its parent.
        if (!dynamic_cast<gui::TCustomForm*>(control)) control->SetParent(W.Container());
        break;
      case 3: control->SetEnabled(!control->Enabled()); break;
      case 4:
        // Makes the window handle anew while the control lives on, so a handle that a caller read
        // earlier is no longer this control's.
        if (auto* w = dynamic_cast<gui::TWinControl*>(control)) w->RecreateWnd();
        break;
      // The mask leaves the low 24 bits, a plain red, green and blue value without the high byte
      // that marks system colours.
      default: control->SetColor(gui::TColor(W.P.Long() & 0xFFFFFF)); break;
    }
  };
  // Takes the mouse capture for the sender's window, or gives it up when the sender has none. A
  // capture taken here may last over later steps, and the end of the run releases it.
  h.Capture = [](rtl::TObject* Sender) {
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Sender); windowed && windowed->HandleAllocated())
      win::SetCapture(windowed->Handle());
    else
      win::ReleaseCapture();
  };
  // Serves up to eight waiting messages from inside a handler, as a program does that pumps its
  // own queue. Those messages can reach the same window whose handler is still running.
  h.ModalLoop = [](rtl::TObject*) { Serve(8); };
  h.SkinChange = [&W](rtl::TObject*) {
    if (skin::TsSkinManager* m = W.Manager()) {
      switch (W.P.Byte() % 3) {
        case 0: m->SetActive(!m->Active()); break;
        // The remainder keeps the sign of the number, so offsets run from -359 to 359: -725
        // becomes -5.
        case 1: m->SetHueOffset(W.P.Int() % 360); break;
        default: m->SetExtendedBorders(!m->ExtendedBorders()); break;
      }
    }
  };
  return h;
}

// ---------------------------------------------------------------- the world's makers

void NewForm(TWorld& W) {
  // Builds one form step by step, testing after each risky step whether the form is still there,
  // since setting it up already reaches handlers that may free it. The order is handlers, menu,
  // hook, provider, then showing. With all four slots taken nothing is made and no byte is read.
  if (W.Forms.Full()) return;
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  // Stored before its first property is set, so the actions that free or change a form from the
  // slots can find it while it is still being built.
  W.Forms.Put(W.Forms.Free(), form);
  const rtl::TObjectWatch alive(form);
  form->SetCaption(W.P.Text());
  // A coordinate may lie at the end of the integer range, where a plain addition of 20 would
  // overflow; SaturatingAdd stops at the limit. The width comes out between 160 and 415 and the
  // height between 120 and 375.
  form->SetBounds(api::SaturatingAdd(W.P.Coord(), 20), api::SaturatingAdd(W.P.Coord(), 20), 160 + W.P.Byte(), 120 + W.P.Byte());
  const uint8_t style = W.P.Byte();
  gui::TForm* mdiParent = nullptr;
  W.Forms.Each([&](gui::TForm* f) {
    // Used below just to know that an MDI parent exists, since a child form is not made without
    // one.
    if (f != form && f->FormStyle() == gui::fsMDIForm) mdiParent = f;
  });
  // One byte gives both choices: its two low bits the form style, the rest the border. Byte 6
  // gives 6 % 4 = 2, an MDI child if there is a parent, and (6 >> 2) % 3 = 1, a dialog border.
  if (style % 4 == 1) form->SetFormStyle(gui::fsMDIForm);
  if (style % 4 == 2 && mdiParent) form->SetFormStyle(gui::fsMDIChild);
  if ((style >> 2) % 3 == 1) form->SetBorderStyle(gui::bsDialog);
  if ((style >> 2) % 3 == 2) form->SetBorderStyle(gui::bsToolWindow);
  if (!alive.Alive()) return;
  form->SetOnPaint(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnResize(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnActivate(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnDeactivate(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnShow(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnHide(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
  form->SetOnClose(gui::TCloseEvent(&W.Receiver, &TReceiver::Close));
  form->SetOnCloseQuery(gui::TCloseQueryEvent(&W.Receiver, &TReceiver::CloseQuery));
  if (!alive.Alive()) return;
  if (W.P.Byte() < 200) {
    // A main menu, its second item the window menu.
    // Adding an item tells the form's window, whose handlers may free the
    // form with its menu: what is gone is neither kept nor used.
    auto* menu = rtl::Create<gui::TMainMenu>(form);
    const rtl::TObjectWatch menuAlive(menu);
    for (const char* caption : {"&File", "&Window", "-Tools-"}) {
      auto* top = rtl::Create<gui::TMenuItem>(menu);
      const rtl::TObjectWatch topAlive(top);
      top->SetCaption(caption);
      menu->Items()->Add(top);
      // Each top item gets an entry and a separator. The loop stops when the top item is gone,
      // because Add would then be called on a freed object.
      for (int k = 0; k < 2 && topAlive.Alive(); ++k) {
        auto* sub = rtl::Create<gui::TMenuItem>(menu);
        const rtl::TObjectWatch subAlive(sub);
        sub->SetCaption(k ? "-" : "Item");
        sub->SetTag(W.P.Int());
        sub->SetOnClick(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
        top->Add(sub);
        // The slot is fetched first and the watch read after it, so nothing runs between the test
        // and Put that could free the item. The byte is read in either case, so a lost item does
        // not shift the meaning of the bytes that follow.
        const size_t slot = W.Items.Free(W.P.Byte());
        if (subAlive.Alive()) W.Items.Put(slot, sub);
      }
      const size_t slot = W.Items.Free(W.P.Byte());
      if (topAlive.Alive()) W.Items.Put(slot, top);
      if (!menuAlive.Alive()) return;
    }
    if (!alive.Alive()) return;
    form->SetMenu(menu);
    // The window menu is the second top item. The count is tested because a handler may have
    // cleared items while the others were being added.
    if (alive.Alive() && form->FormStyle() == gui::fsMDIForm && menu->Items()->Count() > 1)
      form->SetWindowMenu(menu->Items()->Items(1));
  }
  if (!alive.Alive()) return;
  // Hooked before the form is shown and gets its window below, so the messages of those steps
  // already pass through the hostile caller.
  W.Hook(form);
  if (W.P.Byte() < 220) {
    auto* provider = rtl::Create<skin::TsSkinProvider>(form);
    // Its preparing runs the form's handlers: the form (and it) may be gone.
    if (!alive.Alive()) return;
    provider->SetOnSkinItem(skin::TAddItemEvent(&W.Receiver, &TReceiver::SkinItem));
    // None, one or two extra buttons. The count runs down, so two buttons are named B2 and then
    // B1.
    for (int k = W.P.Byte() % 3; k > 0; --k) {
      skin::TsTitleButton* button = provider->TitleButtons()->Add();
      button->SetName("B" + std::to_string(k));
      button->SetOnMouseDown(gui::TMouseEvent(&W.Receiver, &TReceiver::Mouse));
      button->SetOnMouseUp(gui::TMouseEvent(&W.Receiver, &TReceiver::Mouse));
    }
  }
  if (!alive.Alive()) return;
  // An MDI child is shown whatever the byte says; other forms stay hidden for about one byte in
  // five.
  if (W.P.Byte() < 200 || form->FormStyle() == gui::fsMDIChild) form->Show();
  // A form that was not shown gets its window all the same, so that later steps have a handle to
  // send messages to.
  if (alive.Alive()) form->HandleNeeded();
}

// Makes a control of a kind the input picks, owned by the container it is put on. Without a
// container nothing is made. The control goes into its slot first and gets its parent later, so
// handlers can find it half set up.
void NewControl(TWorld& W) {
  gui::TWinControl* parent = W.Container();
  if (!parent) return;
  gui::TControl* control = nullptr;
  switch (W.P.Byte() % 16) {
    case 0: control = rtl::Create<gui::TButton>(parent); break;
    case 1: control = rtl::Create<gui::TEdit>(parent); break;
    case 2: {
      auto* list = rtl::Create<gui::TListBox>(parent);
      for (int k = W.P.Byte() % 40; k > 0; --k) list->Items()->Add("line " + std::to_string(k));
      control = list;
      break;
    }
    case 3: control = rtl::Create<gui::TComboBox>(parent); break;
    case 4: control = rtl::Create<gui::TCheckBox>(parent); break;
    case 5: control = rtl::Create<gui::TRadioButton>(parent); break;
    case 6: control = rtl::Create<gui::TPanel>(parent); break;
    case 7: control = rtl::Create<gui::TLabel>(parent); break;
    case 8: control = rtl::Create<gui::TStatusBar>(parent); break;
    case 9: control = rtl::Create<gui::TTrackBar>(parent); break;
    case 10: control = rtl::Create<gui::TUpDown>(parent); break;
    case 11: control = rtl::Create<gui::TListView>(parent); break;
    case 12: control = rtl::Create<gui::TTreeView>(parent); break;
    case 13: control = rtl::Create<gui::TPageControl>(parent); break;
    case 14: control = rtl::Create<gui::TToolBar>(parent); break;
    default: control = rtl::Create<gui::TTabControl>(parent); break;
  }
  W.Controls.Put(W.Controls.Free(W.P.Byte()), control);
  const rtl::TObjectWatch alive(control);
  // Both sizes start at 1, so a new control is 1 to 120 wide and 1 to 90 high. Sizes of zero and
  // below come from the "bounds" entry and from ChangeProperty.
  control->SetBounds(W.P.Coord(), W.P.Coord(), 1 + W.P.Byte() % 120, 1 + W.P.Byte() % 90);
  // Set before the parent is given, so that messages caused by joining it pass through the hook. A
  // label has no window and is not hooked.
  if (auto* windowed = dynamic_cast<gui::TWinControl*>(control)) W.Hook(windowed);
  // Testing the control also covers the parent: the parent owns it, so freeing the parent would
  // have freed the control too.
  if (alive.Alive()) control->SetParent(parent);
  if (alive.Alive() && W.P.Bool())
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(control)) windowed->HandleNeeded();
  // The providers adapt what was added.
  if (alive.Alive()) {
    // HandleAllocated asks without making a window, so a form that has none yet is not told of the
    // control.
    if (gui::TCustomForm* form = gui::GetParentForm(control); form && form->HandleAllocated())
      skin::SendSkinCommand(form->Handle(), skin::scControlLoaded, win::LPARAM(control));
  }
}

// Lets the hostile caller act, then gives every message its default handling. That matters for
// WM_PAINT, which the default handling marks as done; otherwise the window would ask to be painted
// over and over.
win::LRESULT ForeignProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_VSCROLL || Msg == win::WM_HSCROLL || Msg == win::WM_DESTROY || Msg == win::WM_PAINT) {
    // No object stands behind a foreign window: the hostile caller acts on
    // the world with no sender.
    Hostile(nullptr);
  }
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

void NewForeign(TWorld& W) {
  // The limit of three is also the number of ScrollAdapters slots. The list does not shrink, so
  // destroying a window makes no room for another.
  if (W.Foreign.size() >= 3 || !W.Manager()) return;
  // A static, because the target runs many inputs in one process and a window class can be
  // registered once under a name.
  static const bool registered = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = ForeignProc;
    wc.lpszClassName = "ApiFuzzScrolled";
    return win::RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  win::HWND wnd = win::CreateWindowExA(0, "ApiFuzzScrolled", "", win::WS_POPUP | win::WS_BORDER | win::WS_VSCROLL |
                                                                     win::WS_HSCROLL,
                                       api::SaturatingAdd(W.P.Coord(), 40), api::SaturatingAdd(W.P.Coord(), 40), 60 + W.P.Byte(), 60 + W.P.Byte(), nullptr,
                                       nullptr, nullptr, nullptr);
  if (!wnd) return;
  win::SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS;
  // Taken raw from the input: the lowest value may be above the highest, and the position outside
  // both. The page size is unsigned, so -1 becomes 4294967295.
  info.nMin = W.P.Int();
  info.nMax = W.P.Int();
  info.nPage = win::UINT(W.P.Int());
  info.nPos = W.P.Int();
  win::SetScrollInfo(wnd, win::SB_VERT, &info, win::FALSE);
  win::SetScrollInfo(wnd, win::SB_HORZ, &info, win::FALSE);
  W.Foreign.push_back(wnd);
  // Stored at the index its window has in Foreign. The adapter is attached before the window is
  // shown, so it is in place when the window first paints.
  W.ScrollAdapters.Put(W.Foreign.size() - 1, rtl::Create<skin::TacScrollWnd>(wnd, true, "EDIT", W.Manager(), nullptr));
  win::ShowWindow(wnd, win::SW_SHOWNA);
}

// FALSE tells the dialog manager that the message was not handled, so it goes on with its own
// default treatment after the hostile caller has acted.
win::INT_PTR HostileDialogProc(win::HWND, win::UINT Msg, win::WPARAM, win::LPARAM) {
  if (Msg == win::WM_SYSCOMMAND || Msg == win::WM_COMMAND || Msg == win::WM_PAINT || Msg == win::WM_SIZE ||
      Msg == win::WM_DESTROY)
    Hostile(nullptr);
  return win::FALSE;
}

// A dialog of the platform's dialog manager: the manager's hook gives it
// its adapter (with standard dialogs among the skinning rules).
void NewDialog(TWorld& W) {
  skin::TsSkinManager* m = W.Manager();
  // At most two dialogs in a run, since a destroyed one keeps its place in the list. A manager is
  // needed because the skinning rule is set on it.
  if (W.Dialogs.size() >= 2 || !m) return;
  // Stays set on this manager for the rest of the run, so later message boxes and dialogs fall
  // under the rule as well. A manager made by "skin change" starts without srStdDialogs.
  m->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty, skin::srStdDialogs});
  static const win::DWORD styles[] = {
      win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/,
      win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX |
          win::WS_THICKFRAME,
      win::WS_POPUP | win::WS_BORDER,
      win::WS_POPUP | win::WS_CAPTION,
  };
  win::TDialogTemplate t;
  t.Caption = W.P.Text();
  t.Style = styles[W.P.Index(std::size(styles))];
  t.ExStyle = W.P.Bool() ? win::WS_EX_TOOLWINDOW : 0;
  // Any place, and now and then a size below nothing: the dialog manager
  // takes them within the platform's window limits. (A size far past the
  // screen is a window of the largest size, whose surface passes the
  // target's allocation limit.)
  t.X = api::SaturatingAdd(W.P.Coord(), 60);
  t.Y = api::SaturatingAdd(W.P.Coord(), 60);
  static const int kFarSizes[] = {std::numeric_limits<int>::min(), -1, 0, 1};
  // The last four byte values pick an odd size from the table, the others add to the least size.
  // For a width with Least 60, byte 10 gives 70, byte 251 gives 311, and byte 252 gives the
  // smallest integer there is.
  const auto size = [&](int Least) {
    const uint8_t b = W.P.Byte();
    return b >= 252 ? kFarSizes[b - 252] : Least + b;
  };
  t.ClientWidth = size(60);
  t.ClientHeight = size(40);
  t.Items = {{"Button", "OK", 1, 0, 0, {10, 10, 70, 34}}, {"Edit", "text", 2, 0, 0, {10, 40, 90, 60}}};
  win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, HostileDialogProc, 0);
  if (!h) return;
  // Listed before the IsWindow test, because HostileDialogProc runs during creation and the dialog
  // may already be gone when the call returns.
  W.Dialogs.push_back(h);
  if (win::IsWindow(h)) win::ShowWindow(h, win::SW_SHOW);
}

// A point on a window of the world (screen coordinates), the edges and the
// caption weighted.
bool PointOn(TWorld& W, win::POINT& At) {
  // Returns false and leaves At alone when the picked window does not exist. Otherwise the point
  // is scaled to the window's size, with some of the bytes moving it to the top or to the right
  // edge.
  win::HWND wnd = W.Window();
  if (!wnd || !win::IsWindow(wnd)) return false;
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  // On the screen's coordinates: a window may lie anywhere.
  const int64_t w = std::max<int64_t>(int64_t(r.right) - r.left, 1), h = std::max<int64_t>(int64_t(r.bottom) - r.top, 1);
  // The byte is a fraction of the width: 128 on a window 200 wide gives 100, and 255 gives 199,
  // still inside. The 64-bit arithmetic keeps the products and edges from overflowing for windows
  // far off the screen.
  int64_t x = r.left + int64_t(W.P.Byte()) * w / 256;
  int64_t y = r.top + int64_t(W.P.Byte()) * h / 256;
  if (W.P.Byte() < 80) y = int64_t(r.top) + W.P.Byte() % 32;      // the caption and its buttons
  if (W.P.Byte() < 40) x = int64_t(r.right) - 1 - W.P.Byte() % 24;  // the right edge, the bars
  // Mouse messages pack each coordinate into 16 signed bits. Staying within 30000 keeps the point
  // from wrapping round to the other side when it is packed.
  At = {int(std::clamp<int64_t>(x, -30000, 30000)), int(std::clamp<int64_t>(y, -30000, 30000))};
  return true;
}

// What a class of its own has: reading order, border icons, tool buttons and
// their images, list view columns, track bar ticks, scrolling and a child's
// making told to its parent.
void ClassParts(TWorld& W, gui::TWinControl* C, uint8_t Kind) {
  // Each case asks for its class by a cast and does nothing when the control is of another kind,
  // so most pairs of control and Kind have no effect. The caller passes 0 to 31, which gives each
  // of the eight cases the same share.
  const rtl::TObjectWatch alive(C);
  switch (Kind % 8) {
    case 0: {
      // The framework's reading order, or the window's own (as a control of
      // another maker sets it).
      const uint8_t how = W.P.Byte();
      // Bit 1 asks for the change on the window itself, which needs a handle. Without one the
      // framework's property is set from bit 0 instead: byte 3 on a control with no window gives
      // right to left.
      if ((how & 2) && C->HandleAllocated()) {
        const win::HWND wnd = C->Handle();
        win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::GetWindowLongA(wnd, win::GWL_EXSTYLE) ^ win::WS_EX_RTLREADING);
        win::InvalidateRect(wnd, nullptr, win::TRUE);
      } else {
        C->SetBiDiMode(how & 1 ? gui::bdRightToLeft : gui::bdLeftToRight);
      }
      break;
    }
    case 1:
      if (auto* form = dynamic_cast<gui::TForm*>(C)) {
        const uint8_t bits = W.P.Byte();
        gui::TBorderIcons icons;
        // Each of the low four bits stands for one icon by its position. Bits 0101 include the
        // icons numbered 0 and 2.
        for (int i = 0; i < 4; ++i)
          if (bits & (1 << i)) icons.Include(gui::TBorderIcon(i));
        form->SetBorderIcons(icons);
      }
      break;
    case 2:
      if (auto* bar = dynamic_cast<gui::TToolBar*>(C)) {
        auto* button = rtl::Create<gui::TToolButton>(bar);
        const rtl::TObjectWatch buttonAlive(button);
        button->SetStyle(gui::TToolButtonStyle(W.P.Byte() % 5));
        button->SetCaption(W.P.Text());
        // From -1, which is no image, to 3. The strip added in the next case is three image widths
        // wide, so 3 can lie past the end of a list.
        button->SetImageIndex(int(W.P.Byte() % 5) - 1);
        button->SetParent(bar);
        if (buttonAlive.Alive() && W.P.Bool()) button->SetDown(true);
      }
      break;
    case 3:
      if (auto* bar = dynamic_cast<gui::TToolBar*>(C)) {
        // The lists belong to the bar: they go with it.
        auto* images = rtl::Create<gui::TCustomImageList>(bar, 16, 16);
        rtl::TOwnedPtr<gui::TBitmap> strip(skin::CreateBitmap32(48, 16));
        strip->Canvas()->Brush()->SetColor(gui::TColor(W.P.Int() & 0xFFFFFF));
        strip->Canvas()->FillRect({0, 0, 48, 16});
        images->Add(strip.get(), nullptr);
        switch (W.P.Byte() % 4) {
          case 0: bar->SetImages(images); break;
          case 1: bar->SetHotImages(images); break;
          case 2: bar->SetList(!bar->List()); break;
          default: bar->SetShowCaptions(!bar->ShowCaptions()); break;
        }
      }
      break;
    case 4:
      if (auto* view = dynamic_cast<gui::TListView*>(C)) {
        view->SetViewStyle(gui::TViewStyle(W.P.Byte() % 4));
        // Changing the view style may make the window anew and run handlers, so the view is tested
        // before its columns are touched.
        if (!alive.Alive()) return;
        gui::TListColumn* column = view->Columns()->Add();
        column->SetCaption(W.P.Text());
        column->SetAlignment(gui::TAlignment(W.P.Byte() % 3));
        column->SetWidth(W.P.Byte());
        if (alive.Alive()) view->Items()->Add()->SetCaption(W.P.Text());
      }
      break;
    case 5:
      if (C->HandleAllocated()) {
        static const win::WORD codes[] = {win::SB_THUMBTRACK, win::SB_LINEDOWN, win::SB_PAGEUP, win::SB_ENDSCROLL};
        // The scroll code goes in the low word and the position in the high word. The last
        // parameter is 0, which marks the message as coming from the window's own scroll bar and
        // not from a scroll bar control.
        win::SendMessageA(C->Handle(), W.P.Bool() ? win::WM_HSCROLL : win::WM_VSCROLL,
                          win::MAKEWPARAM(codes[W.P.Index(std::size(codes))], W.P.Byte()), 0);
      }
      break;
    case 6:
      if (auto* track = dynamic_cast<gui::TTrackBar*>(C)) {
        switch (W.P.Byte() % 4) {
          case 0: track->SetOrientation(W.P.Bool() ? gui::trVertical : gui::trHorizontal); break;
          case 1: track->SetTickStyle(gui::TTickStyle(W.P.Byte() % 3)); break;
          case 2: track->SetTickMarks(gui::TTickMark(W.P.Byte() % 3)); break;
          default: track->SetFrequency(W.P.Int()); break;
        }
      }
      break;
    default:
      if (C->HandleAllocated()) {
        // The first child window, or null when there is none. The parent is then told of a new
        // child that was in fact made earlier, or of no window at all.
        const win::HWND child = win::GetWindow(C->Handle(), win::GW_CHILD);
        win::SendMessageA(C->Handle(), win::WM_PARENTNOTIFY, win::MAKEWPARAM(win::WM_CREATE, 0), win::LPARAM(child));
      }
      break;
  }
}

// ---------------------------------------------------------------- the vocabulary

struct TEntry {
  // For the reader of the table. The loop in ApiSkinnedWindows chooses by position and does not
  // use the name.
  const char* Name;
  void (*Run)(TWorld&);
};

// A byte of the input, modulo the length of this table, picks the entry. Adding, removing or
// moving an entry therefore changes what saved inputs do. "new control" stands twice to be picked
// twice as often. Every entry must cope with an empty world, since any of them may come first.
const TEntry kEntries[] = {
    // ---- the world
    {"new form", NewForm},
    {"new control", NewControl},
    {"new control", NewControl},
    {"new foreign window with skinned bars", NewForeign},
    {"free",
     [](TWorld& W) {
       // Controls take two of the five values. The manager is not among the choices; it goes
       // through the FreeSibling action.
       switch (W.P.Byte() % 5) {
         case 0: FreeObject(W.Forms.At(W.P.Byte())); break;
         case 1: FreeObject(W.Items.At(W.P.Byte())); break;
         case 2:
           // The window goes; its place stays (its adapter is freed at the end).
           if (!W.Foreign.empty())
             if (win::HWND wnd = W.Foreign[W.P.Index(W.Foreign.size())]; win::IsWindow(wnd)) win::DestroyWindow(wnd);
           break;
         default: FreeObject(W.Controls.At(W.P.Byte())); break;
       }
     }},
    {"serve messages", [](TWorld& W) { Serve(1 + W.P.Byte() % 32); }},
    {"advance the clock",
     [](TWorld& W) {
       // At most 255 * 4 = 1020, just past the 1000 after which the delayed Escapes arrive.
       // Messages that came due are then served.
       win::display::Headless().AdvanceClock(W.P.Byte() * 4u);
       Serve(32);
     }},
    // ---- mouse and keys
    {"mouse click",
     [](TWorld& W) {
       // Queued before the press, since serving the press may open a menu or a move loop that
       // returns only when the Escapes arrive.
       EndModalLoopsLater();
       win::POINT p{};
       if (!PointOn(W, p)) return;
       auto& d = win::display::Headless();
       const auto button = win::display::TMouseButton(W.P.Byte() % 3);
       d.InjectMouseMove(p.x, p.y);
       d.InjectMouseDown(p.x, p.y, button);
       Serve(16);
       if (W.P.Byte() < 64) {
         win::POINT q{};
         // The release follows the drag: p takes the second point if there is one, and stays at
         // the first otherwise. A quarter of the clicks are drags.
         if (PointOn(W, q)) d.InjectMouseMove(q.x, q.y), p = q;
         Serve(16);
       }
       d.InjectMouseUp(p.x, p.y, button);
       Serve(16);
     }},
    {"mouse move",
     [](TWorld& W) {
       win::POINT p{};
       if (!PointOn(W, p)) return;
       win::display::Headless().InjectMouseMove(p.x, p.y);
       Serve(16);
     }},
    {"mouse down (held)",
     [](TWorld& W) {
       // No release is sent, so the button stays down over the next steps until a "mouse up" or
       // the end of the run. Entries in between then act during a press or drag.
       EndModalLoopsLater();
       win::POINT p{};
       if (!PointOn(W, p)) return;
       win::display::Headless().InjectMouseDown(p.x, p.y);
       Serve(16);
     }},
    {"mouse up",
     [](TWorld& W) {
       win::POINT p{};
       if (!PointOn(W, p)) return;
       win::display::Headless().InjectMouseUp(p.x, p.y);
       Serve(16);
     }},
    {"wheel",
     [](TWorld& W) {
       win::POINT p{};
       if (!PointOn(W, p)) return;
       win::display::Headless().InjectWheel(p.x, p.y, W.P.Bool() ? 120 : -120);
       Serve(16);
     }},
    {"key",
     [](TWorld& W) {
       EndModalLoopsLater();
       static const uint8_t keys[] = {win::VK_RETURN, win::VK_ESCAPE, win::VK_TAB, win::VK_SPACE, win::VK_LEFT,
                                      win::VK_DOWN,   win::VK_MENU,   win::VK_F4,  'A',          win::VK_F10};
       auto& d = win::display::Headless();
       if (W.P.Bool()) d.InjectKeyDown(win::VK_MENU);
       d.InjectKey(keys[W.P.Index(std::size(keys))]);
       // Alt is let go whether or not it was pressed above, so this entry does not leave it held
       // for the steps that follow.
       d.InjectKeyUp(win::VK_MENU);
       Serve(16);
     }},
    // ---- windows and messages
    {"show / hide / states",
     [](TWorld& W) {
       EndModalLoopsLater();
       gui::TForm* f = W.Form();
       if (!f) return;
       switch (W.P.Byte() % 6) {
         case 0: f->Show(); break;
         case 1: f->Hide(); break;
         case 2: f->SetWindowState(gui::wsMaximized); break;
         case 3: f->SetWindowState(gui::wsMinimized); break;
         case 4: f->SetWindowState(gui::wsNormal); break;
         // Close asks CloseQuery and Close of the receiver, whose answers follow Salt, so the form
         // may refuse, hide, minimise or go.
         default: f->Close(); break;
       }
       Serve(8);
     }},
    {"bounds",
     [](TWorld& W) {
       // The control is not used after SetBounds, so no watch is needed even though resizing runs
       // handlers. Width and height may be negative or very large.
       if (gui::TControl* c = W.P.Bool() ? static_cast<gui::TControl*>(W.Form()) : W.Control())
         c->SetBounds(W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord());
     }},
    {"enable / visible / focus / recreate",
     [](TWorld& W) {
       gui::TWinControl* c = W.Windowed();
       if (!c) return;
       // Selector bytes from 224 on set what a class of its own has; below
       // they keep the meaning they had before these came.
       const uint8_t kind = W.P.Byte();
       if (kind >= 224) {
         ClassParts(W, c, kind - 224);
         return;
       }
       switch (kind % 5) {
         case 0: c->SetEnabled(!c->Enabled()); break;
         case 1: c->SetVisible(!c->Visible()); break;
         case 2:
           // Focusing a control that cannot take it raises an error in this kind of framework, so
           // it is asked first.
           if (c->CanFocus()) c->SetFocus();
           break;
         case 3: c->RecreateWnd(); break;
         default: c->BringToFront(); break;
       }
     }},
    {"message",
     [](TWorld& W) {
       win::HWND wnd = W.Window();
       if (!wnd || !win::IsWindow(wnd)) return;
       static const win::UINT messages[] = {
           win::WM_NCHITTEST, win::WM_NCPAINT,    win::WM_PAINT,        win::WM_ERASEBKGND, win::WM_NCACTIVATE,
           win::WM_ACTIVATE,  win::WM_SETTEXT,    win::WM_ENABLE,       win::WM_SIZE,       win::WM_NCCALCSIZE,
           win::WM_PRINT,     win::WM_SETCURSOR,  win::WM_MOUSELEAVE,   win::WM_CAPTURECHANGED,
           win::WM_SETFONT,   win::WM_STYLECHANGED, win::WM_GETMINMAXINFO, win::WM_ENTERMENULOOP,
           win::WM_EXITMENULOOP, win::WM_TIMER,   win::WM_SETREDRAW,   win::WM_CHILDACTIVATE, win::WM_QUERYENDSESSION,
           win::WM_SYSCOLORCHANGE, win::WM_MOUSEMOVE, win::WM_NCRBUTTONDOWN, win::WM_NCRBUTTONUP,
           win::WM_NCLBUTTONDBLCLK, win::WM_NCMOUSEMOVE, win::WM_NCLBUTTONDOWN, win::WM_NCLBUTTONUP};
       const win::UINT msg = messages[W.P.Index(std::size(messages))];
       // These raw numbers are kept for messages that carry plain values. The switch replaces them
       // where the message hands over a rectangle, a structure, a text or a device context,
       // because the window reads through those.
       win::LPARAM l = win::LPARAM(W.P.Int());
       win::WPARAM w = win::WPARAM(W.P.Int());
       win::RECT rects[3]{};
       win::STYLESTRUCT style{};
       win::MINMAXINFO minmax{};
       static std::string text;
       win::HDC dc = nullptr;
       switch (msg) {
         case win::WM_SETTEXT: text = W.P.Text(); l = win::LPARAM(text.c_str()); break;
         // With a first parameter of 0 this message carries a single rectangle, here the window's
         // present one, which the window changes in place.
         case win::WM_NCCALCSIZE: win::GetWindowRect(wnd, &rects[0]); l = win::LPARAM(&rects[0]); w = 0; break;
         case win::WM_STYLECHANGED: l = win::LPARAM(&style); break;
         case win::WM_GETMINMAXINFO: l = win::LPARAM(&minmax); break;
         case win::WM_PRINT:
         case win::WM_ERASEBKGND:
           dc = win::CreateCompatibleDC(nullptr);
           // A new memory device context has a surface of one pixel, so the canvas is selected to
           // give the drawing somewhere to go. The context is deleted after the send; the canvas
           // stays with the world.
           win::SelectObject(dc, W.Canvas->Handle());
           w = win::WPARAM(dc);
           break;
         case win::WM_SETFONT: w = 0; break;
         case win::WM_NCPAINT: w = 1; break;
         case win::WM_PAINT: w = 0; break;
         default: break;
       }
       // Sent and not posted: the call returns after the window has dealt with the message, so the
       // local structures can be passed by address.
       win::SendMessageA(wnd, msg, w, l);
       if (dc) win::DeleteDC(dc);
     }},
    {"system command",
     [](TWorld& W) {
       EndModalLoopsLater();
       win::HWND wnd = W.Window();
       if (!wnd || !win::IsWindow(wnd)) return;
       static const win::WPARAM commands[] = {win::SC_CLOSE,   win::SC_MINIMIZE, win::SC_MAXIMIZE, win::SC_RESTORE,
                                              win::SC_KEYMENU, win::SC_MOVE,     win::SC_SIZE,     0xF077};
       // Posted, so that the command runs from the message loop, as a real one does. The Escape
       // right behind it ends a move, size or menu loop the command opens, ahead of the two
       // delayed ones.
       win::PostMessageA(wnd, win::WM_SYSCOMMAND, commands[W.P.Index(std::size(commands))], 0);
       win::display::Headless().InjectKey(win::VK_ESCAPE);
       Serve(16);
     }},
    {"skin command",
     [](TWorld& W) {
       win::HWND wnd = W.Window();
       if (wnd && win::IsWindow(wnd)) {
         const auto command = skin::TSkinCommand(W.P.Byte() % 64);
         // Holds the structures that some commands point to. It is declared outside the call, so
         // they last until SendSkinCommand has returned.
         api::TSkinCommandRecords records;
         skin::SendSkinCommand(wnd, command, api::SkinCommandLParam(W.P, command, records));
       }
     }},
    {"window menu opened",
     [](TWorld& W) {
       gui::TForm* f = W.Form();
       if (!f || !f->HandleAllocated() || !f->Menu()) return;
       // An index can be drawn only from a list that is not empty, so a menu without items gives
       // null and the entry ends.
       gui::TMenuItem* top = f->Menu()->Items()->Count() ? f->Menu()->Items()->Items(W.P.Index(f->Menu()->Items()->Count())) : nullptr;
       if (!top) return;
       // The position sent, 0 to 2, is drawn apart from the item and may not match it. The high
       // word is 0, which says that this is not the window's system menu.
       win::SendMessageA(f->Handle(), win::WM_INITMENUPOPUP, win::WPARAM(top->Handle()), win::MAKELPARAM(W.P.Byte() % 3, 0));
     }},
    {"menu item click",
     [](TWorld& W) {
       if (gui::TMenuItem* item = W.Items.At(W.P.Byte())) item->Click();
     }},
    {"menu item change",
     [](TWorld& W) {
       gui::TMenuItem* item = W.Items.At(W.P.Byte());
       if (!item) return;
       switch (W.P.Byte() % 5) {
         case 0: item->SetCaption(W.P.Text()); break;
         case 1: item->SetTag(W.P.Int()); break;
         case 2: item->SetVisible(!item->Visible()); break;
         case 3: item->Bitmap()->SetSize(W.P.Byte() % 64, W.P.Byte() % 64); break;
         default: {
           // Given the owner of its new parent, so it goes when that owner does. Any item from the
           // slots may be the parent, so menus can grow deeper step by step.
           auto* sub = rtl::Create<gui::TMenuItem>(item->Owner());
           const rtl::TObjectWatch subAlive(sub);
           sub->SetCaption(W.P.Text());
           sub->SetOnClick(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
           // Its form hears of the change and may free it with its menu.
           item->Add(sub);
           const size_t slot = W.Items.Free(W.P.Byte());
           if (subAlive.Alive()) W.Items.Put(slot, sub);
         }
       }
     }},
    // ---- the provider and its settings
    {"provider settings",
     [](TWorld& W) {
       skin::TsSkinProvider* p = W.Provider();
       if (!p) return;
       // The first twelve keep the selector bytes below 240 they had before
       // the rest came.
       const uint8_t kind = W.P.Byte();
       if (kind >= 248) {
         // The form's own settings the frame and its border window follow.
         auto* form = dynamic_cast<gui::TForm*>(p->HostForm);
         if (!form) return;
         // Values 248 to 253 take the first six cases, and the default takes 254 and 255.
         switch (kind - 248) {
           case 0:
             // Stays on top (a topmost window), or back to normal.
             if (form->FormStyle() == gui::fsNormal || form->FormStyle() == gui::fsStayOnTop)
               form->SetFormStyle(form->FormStyle() == gui::fsNormal ? gui::fsStayOnTop : gui::fsNormal);
             break;
           case 1: {
             // Scroll bars of a scrolling range, one or both (the first
             // one's handlers may free the form).
             const rtl::TObjectWatch alive(form);
             // The value is read in the same order whichever bar changes the layout: 0 takes the
             // bar away, and 2000 makes the content larger than most forms.
             form->HorzScrollBar()->SetRange(W.P.Bool() ? 0 : 2000);
             if (alive.Alive()) form->VertScrollBar()->SetRange(W.P.Bool() ? 0 : 2000);
             break;
           }
           case 2:
             form->SetAlphaBlendValue(uint8_t(W.P.Byte()));
             form->SetAlphaBlend(W.P.Bool());
             break;
           case 3:
             // The window menu asked for from the taskbar.
             if (form->HandleAllocated()) {
               EndModalLoopsLater();
               win::SendMessageA(form->Handle(), 0x0313, 0, 0);
             }
             break;
           case 4:
             p->SetResizeMode(skin::rmBorder);
             break;
           case 5:
             p->SetScreenSnap(true);
             p->SetSnapBuffer(W.P.Byte() % 64);
             break;
           default: {
             // A double click on the caption, a border or a button (the
             // hit code as the form's hit test gives it).
             if (!form->HandleAllocated()) break;
             win::POINT at{};
             if (!PointOn(W, at)) break;
             // The border window takes part only if it exists with a handle; the extra byte is
             // read just then. Otherwise the form itself is asked.
             const win::HWND wnd = p->ExtBorder && p->ExtBorder->AForm && p->ExtBorder->AForm->HandleAllocated() && W.P.Bool()
                                       ? p->ExtBorder->AForm->Handle()
                                       : form->Handle();
             // The window says which part lies under the point, and its answer goes back as the
             // first parameter of the press. The receiver's HitTest handler, when set, may supply
             // a code that does not fit the place.
             const win::LRESULT code = win::SendMessageA(wnd, win::WM_NCHITTEST, 0, win::MAKELPARAM(at.x, at.y));
             EndModalLoopsLater();
             // The hit test can run handlers that destroy the window, so the handle is tested
             // again before the second message.
             if (!win::IsWindow(wnd)) break;
             // Kind 254 sends a double click and 255 a single press.
             win::SendMessageA(wnd, kind == 254 ? win::WM_NCLBUTTONDBLCLK : win::WM_NCLBUTTONDOWN, win::WPARAM(code),
                               win::MAKELPARAM(at.x, at.y));
             break;
           }
         }
         return;
       }
       if (kind >= 240) {
         // Values 240 to 247 map one to one to the eight cases.
         switch ((kind - 240) % 8) {
           case 0: p->AddedTitle()->SetText(W.P.Text()); break;
           case 1: p->AddedTitle()->SetShowMainCaption(W.P.Bool()); break;
           case 2: {
             rtl::TOwnedPtr<gui::TFont> font = rtl::CreateOwned<gui::TFont>();
             // The byte is taken as signed, so sizes run from -128 to 127: byte 200 becomes -56.
             font->SetSize(int(int8_t(W.P.Byte())));
             font->SetName(W.P.Bool() ? "" : "Sans");
             p->AddedTitle()->SetFont(font.get());
             break;
           }
           case 3: p->SetSnapBuffer(W.P.Int()); break;
           case 4: {
             // An icon of no size, a small one or one far larger than a caption.
             static const int sides[] = {0, 1, 16, 2000};
             rtl::TOwnedPtr<gui::TBitmap> glyph = rtl::CreateOwned<gui::TBitmap>();
             glyph->SetSize(sides[W.P.Index(4)], sides[W.P.Index(4)]);
             const rtl::TObjectWatch alive(p);
             p->TitleIcon()->SetGlyph(glyph.get());
             // Both numbers are read before the watch is asked, so the bytes used are the same
             // whether or not the provider outlived SetGlyph.
             const Integer width = W.P.Int(), height = W.P.Int();
             if (!alive.Alive()) break;
             p->TitleIcon()->SetWidth(width);
             p->TitleIcon()->SetHeight(height);
             break;
           }
           case 5:
             // Another provider's buttons, or its own.
             if (skin::TsSkinProvider* other = W.Provider()) p->SetTitleButtons(other->TitleButtons());
             break;
           case 6:
             p->SetOnExtHitTest(W.P.Bool() ? skin::TacNCHitTest(&W.Receiver, &TReceiver::HitTest) : skin::TacNCHitTest());
             break;
           default:
             p->SetOnAfterAnimation(W.P.Bool() ? skin::TacAfterAnimation(&W.Receiver, &TReceiver::Animated)
                                               : skin::TacAfterAnimation());
             break;
         }
         return;
       }
       // Below 240 each of the twelve cases has exactly twenty byte values. A thirteenth case
       // would change what most saved inputs do.
       switch (kind % 12) {
         case 0: p->SetCaptionAlignment(gui::TAlignment(W.P.Byte() % 3)); break;
         case 1: p->SetDrawNonClientArea(W.P.Bool()); break;
         case 2: p->SetTitleSkin(W.Section()); break;
         case 3: p->SetMenuLineSkin(W.Section()); break;
         case 4: p->SetUseGlobalColor(W.P.Bool()); break;
         case 5: p->SetShowAppIcon(W.P.Bool()); break;
         case 6: p->SetAllowExtBorders(W.P.Bool()); break;
         case 7: p->SetGripMode(skin::TsGripMode(W.P.Byte() % 2)); break;
         case 8: p->SetResizeMode(skin::TsResizeMode(W.P.Byte() % 2)); break;
         case 9: p->SetScreenSnap(W.P.Bool()); break;
         case 10: p->SetAllowBlendOnMoving(W.P.Bool()); break;
         default: p->SetMakeSkinMenu(W.P.Bool()); break;
       }
     }},
    {"provider operations",
     [](TWorld& W) {
       skin::TsSkinProvider* p = W.Provider();
       if (!p) return;
       // The calls come in any order and number. A lock may have no unlock, an adapter may be made
       // when there is one, or removed when there is none, and the provider has to bear it.
       switch (W.P.Byte() % 10) {
         case 0: p->RefreshMainMenu(); break;
         case 1: p->InvalidateMenuLine(); break;
         case 2: p->RepaintFrame(); break;
         case 3: p->UpdateScrollAdapter(); break;
         case 4: p->LockRedraw(W.P.Bool()); break;
         case 5: p->UnlockRedraw(W.P.Bool()); break;
         case 6: p->RemoveAdapter(); break;
         case 7: p->CreateAdapter(); break;
         case 8: p->LetGoOfTitleButtons(); break;
         default: p->StopButtonAnimations(); break;
       }
     }},
    {"title buttons",
     [](TWorld& W) {
       skin::TsSkinProvider* p = W.Provider();
       if (!p) return;
       skin::TsTitleButtons* buttons = p->TitleButtons();
       // The first five keep the selector bytes below 250 they had before
       // the rest came.
       const uint8_t kind = W.P.Byte();
       if (kind >= 250) {
         if (!buttons->Count()) return;
         auto* b = static_cast<skin::TsTitleButton*>(buttons->Items(W.P.Index(buttons->Count())));
         switch (kind - 250) {
           case 0: {
             // A glyph of no size, a small one or one far larger than a caption.
             static const int sides[] = {0, 1, 16, 2000};
             rtl::TOwnedPtr<gui::TBitmap> glyph = rtl::CreateOwned<gui::TBitmap>();
             glyph->SetSize(sides[W.P.Index(4)], sides[W.P.Index(4)]);
             b->SetGlyph(glyph.get());
             break;
           }
           case 1: b->SetHint(W.P.Text()); break;
           case 2: b->SetUseSkinData(W.P.Bool()); break;
           case 3: b->SetName(W.P.Text()); break;
           case 4:
             if (buttons->Count()) b->Assign(buttons->Items(W.P.Index(buttons->Count())));
             break;
           default:
           {
             // Both are watched because either can go alone from the caller's view: the provider
             // with its form, or the list with its provider. The button itself is not kept; it is
             // looked up anew.
             const rtl::TObjectWatch provider(p), list(buttons);
             b->MouseDown(gui::TMouseButton(W.P.Byte() % 3), {}, W.P.Coord(), W.P.Coord());
             // In half of the cases the button stays pressed, so later steps meet a title button
             // whose release never came from here.
             if (W.P.Bool()) break;
             // The press may have freed the button, its list or its form:
             // looked up again.
             if (provider.Alive() && list.Alive() && buttons->Count()) {
               auto* again = static_cast<skin::TsTitleButton*>(buttons->Items(W.P.Index(buttons->Count())));
               // The index is drawn again, so the release may go to another button than the one
               // pressed.
               again->MouseUp(gui::TMouseButton(W.P.Byte() % 3), {}, W.P.Coord(), W.P.Coord());
             }
             break;
           }
         }
         return;
       }
       // The 250 values below the limit give each of the five cases fifty.
       switch (kind % 5) {
         case 0: {
           skin::TsTitleButton* b = buttons->Add();
           b->SetOnMouseDown(gui::TMouseEvent(&W.Receiver, &TReceiver::Mouse));
           b->SetOnMouseUp(gui::TMouseEvent(&W.Receiver, &TReceiver::Mouse));
           break;
         }
         case 1:
           // Freeing an item of a collection also takes it out of the collection, so the count
           // falls by itself.
           if (buttons->Count()) buttons->Items(W.P.Index(buttons->Count()))->Free();
           break;
         case 2:
           if (buttons->Count()) static_cast<skin::TsTitleButton*>(buttons->Items(W.P.Index(buttons->Count())))->SetVisible(W.P.Bool());
           break;
         case 3:
           if (buttons->Count()) static_cast<skin::TsTitleButton*>(buttons->Items(W.P.Index(buttons->Count())))->SetEnabled(W.P.Bool());
           break;
         default: buttons->Clear(); break;
       }
     }},
    // ---- the manager
    {"skin change",
     [](TWorld& W) {
       skin::TsSkinManager* m = W.Manager();
       if (!m) {
         // The first manager was freed by a hostile act. The new one gets its rules and skin
         // folder but neither the change handlers nor the extra line handler of the first, and no
         // skin is named until case 0 is drawn.
         m = rtl::Create<skin::TsSkinManager>(nullptr);
         m->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
         m->SetSkinDirectory(SkinsFolder());
         W.Managers.Put(0, m);
       }
       switch (W.P.Byte() % 8) {
         case 0: m->SetSkinName(W.P.Bool() ? "Default" : "NoSuchSkin"); break;
         case 1: m->SetActive(W.P.Bool()); break;
         // Any integer at all, unlike the SkinChange action, which first takes the remainder by
         // 360.
         case 2: m->SetHueOffset(W.P.Int()); break;
         case 3: m->SetSaturation(W.P.Int()); break;
         case 4: m->SetExtendedBorders(W.P.Bool()); break;
         case 5: m->SetSkinnedPopups(W.P.Bool()); break;
         case 6: m->RepaintForms(W.P.Bool()); break;
         default: m->UpdateSkin(W.P.Bool()); break;
       }
     }},
    {"manager effects",
     [](TWorld& W) {
       skin::TsSkinManager* m = W.Manager();
       if (!m) return;
       m->AnimEffects()->FormShow()->SetActive(W.P.Bool());
       m->AnimEffects()->FormHide()->SetActive(W.P.Bool());
       m->AnimEffects()->Minimizing()->SetActive(W.P.Bool());
       m->AnimEffects()->SkinChanging()->SetActive(W.P.Bool());
       m->AnimEffects()->BlendOnMoving()->SetActive(W.P.Bool());
       m->Effects()->SetAllowGlowing(W.P.Bool());
       m->MenuSupport()->SetUseExtraLine(W.P.Bool());
     }},
    // ---- skinned menus
    {"menus measure and draw",
     [](TWorld& W) {
       skin::TsSkinManager* m = W.Manager();
       skin::TsSkinableMenus* menus = m ? skin::SkinableMenusOf(m) : nullptr;
       gui::TMenuItem* item = W.Items.At(W.P.Byte());
       if (!menus || !item) return;
       // The menus go with their manager, which a handler may free.
       const rtl::TObjectWatch alive(item), menusAlive(menus);
       Integer w = 0, h = 0;
       menus->MeasureItem(item, W.Canvas->Canvas(), w, h);
       // Measuring may run handlers that free the item or the manager, and with it the menus. Both
       // are needed for the drawing, so both are tested here and again after it.
       if (!alive.Alive() || !menusAlive.Alive()) return;
       // The corners are drawn one by one, so the rectangle may be empty, turned round or far
       // outside the canvas.
       const win::RECT r{W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord()};
       menus->DrawMenuItem(item, W.Canvas->Canvas(), r, gui::TOwnerDrawState::FromBits(W.P.Byte()));
       if (!menusAlive.Alive()) return;
       if (alive.Alive() && item->Parent()) menus->MenuSize(item->Parent());
       if (alive.Alive() && menusAlive.Alive() && W.P.Bool()) {
         skin::TMenuWndInfo info;
         menus->FindMenuWindowInfo(item, W.P.Coord(), info, nullptr, W.P.Coord());
       }
     }},
    {"popup menu",
     [](TWorld& W) {
       skin::TsSkinManager* m = W.Manager();
       gui::TPopupMenu* popup = W.Popups.At(0);
       // The one popup menu is made when first needed and owned by a form, so it dies with that
       // form and a later visit makes another.
       if (!popup) {
         gui::TForm* f = W.Form();
         if (!f) return;
         popup = rtl::Create<gui::TPopupMenu>(f);
         const rtl::TObjectWatch popupAlive(popup);
         // Three items: an entry, a separator and an entry. They also go into the item slots, so
         // the menu item entries can click, change or free them.
         for (int k = 0; k < 3 && popupAlive.Alive(); ++k) {
           auto* item = rtl::Create<gui::TMenuItem>(popup);
           const rtl::TObjectWatch itemAlive(item);
           item->SetCaption(k == 1 ? "-" : "Entry");
           item->SetOnClick(rtl::TNotifyEvent(&W.Receiver, &TReceiver::Notify));
           popup->Items()->Add(item);
           const size_t slot = W.Items.Free(W.P.Byte());
           if (itemAlive.Alive()) W.Items.Put(slot, item);
         }
         if (!popupAlive.Alive()) return;
         W.Popups.Put(0, popup);
       }
       if (skin::TsSkinableMenus* menus = m ? skin::SkinableMenusOf(m) : nullptr) menus->AttachToMenu(popup, W.P.Bool());
     }},
    {"ClearMenuWindowInfos", [](TWorld&) { skin::ClearMenuWindowInfos(); }},
    // ---- skinned scroll bars of a foreign window
    {"scroll info",
     [](TWorld& W) {
       if (W.Foreign.empty()) return;
       win::HWND wnd = W.Foreign[W.P.Index(W.Foreign.size())];
       win::SCROLLINFO info{};
       info.cbSize = sizeof info;
       info.fMask = win::SIF_ALL;
       info.nMin = W.P.Int();
       info.nMax = W.P.Int();
       info.nPage = win::UINT(W.P.Int());
       info.nPos = W.P.Int();
       win::SetScrollInfo(wnd, W.P.Bool() ? win::SB_VERT : win::SB_HORZ, &info, W.P.Bool());
     }},
    {"scroll adapter unhook",
     [](TWorld& W) {
       if (W.Foreign.empty()) return;
       win::HWND wnd = W.Foreign[W.P.Index(W.Foreign.size())];
       // The cast gives null when the window has no adapter or one of another kind, and then
       // nothing is unhooked.
       auto* adapter = dynamic_cast<skin::TacScrollWnd*>(skin::GetAdapterOfWindow(wnd));
       if (adapter) skin::UnhookScrollAdapter(wnd, W.P.Bool(), W.P.Bool(), adapter);
     }},
    // ---- dialogs skinned by the hook, their system menus and borders
    {"new dialog", NewDialog},
    {"dialog adapter",
     [](TWorld& W) {
       if (W.Dialogs.empty()) return;
       win::HWND wnd = W.Dialogs[W.P.Index(W.Dialogs.size())];
       if (!win::IsWindow(wnd)) return;
       auto* d = dynamic_cast<skin::TacDialogWnd*>(skin::GetAdapterOfWindow(wnd));
       if (!d) return;
       const rtl::TObjectWatch alive(d);
       // The results are stored in a volatile so that the compiler keeps the calls whose answers
       // nobody reads.
       volatile Integer sink = 0;
       switch (W.P.Byte() % 6) {
         case 0: sink = d->IsFramedDialog(); break;
         case 1: win::SendMessageA(wnd, win::WM_USER + 302, win::WPARAM(W.P.Int()), win::LPARAM(W.P.Int())); break;
         case 2:
           EndModalLoopsLater();
           d->PopupSystemMenu(W.P.Coord(), W.P.Coord());
           break;
         case 3:
           if (d->SystemMenu) d->SystemMenu->UpdateItems();
           break;
         case 4:
           if (skin::TacSystemMenu* menu = d->SystemMenu) {
             sink = menu->VisibleClose() + menu->VisibleMax() + menu->VisibleMin() + menu->EnabledMax() +
                    menu->EnabledMin() + menu->EnabledRestore();
             if (menu->Items()->Count()) menu->Items()->Items(W.P.Index(menu->Items()->Count()))->Click();
           }
           break;
         default:
           if (d->BorderForm) {
             // The border form's hit test is called directly with a message built here, without a
             // window in between. Each coordinate is cut to 16 bits when packed.
             rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(W.P.Coord(), W.P.Coord()), 0};
             sink = d->BorderForm->BorderHitTest(m) + d->BorderForm->OwnerMenuHeight();
           }
           break;
       }
       (void)sink;
     }},
    {"system menus",
     [](TWorld& W) {
       // The base's questions are abstract: each raises.
       if (W.P.Bool()) {
         // A bare base object. Naming the class in the calls below skips virtual dispatch, so the
         // base's own version runs. The error it raises leaves the entry and is caught in the loop
         // of ApiSkinnedWindows, and the owning pointer frees the object on the way.
         rtl::TOwnedPtr<skin::TsCustomSysMenu> base(rtl::Create<skin::TsCustomSysMenu>(nullptr));
         switch (W.P.Byte() % 6) {
           case 0: base->TsCustomSysMenu::VisibleClose(); break;
           case 1: base->TsCustomSysMenu::VisibleMax(); break;
           case 2: base->TsCustomSysMenu::VisibleMin(); break;
           case 3: base->TsCustomSysMenu::EnabledMax(); break;
           case 4: base->TsCustomSysMenu::EnabledMin(); break;
           default: base->TsCustomSysMenu::EnabledRestore(); break;
         }
         return;
       }
       skin::TsSkinProvider* p = W.Provider();
       if (!p) return;
       if (W.P.Bool()) {
         EndModalLoopsLater();
         p->ShowSystemMenu(W.P.Coord(), W.P.Coord());
         return;
       }
       skin::TsSystemMenu* menu = p->SkinnedSysMenu;
       if (!menu) return;
       const rtl::TObjectWatch alive(menu);
       volatile Integer sink = menu->VisibleClose() + menu->VisibleMax() + menu->VisibleMin() + menu->EnabledMax() +
                               menu->EnabledMin() + menu->EnabledRestore() + menu->VisibleRestore() +
                               menu->VisibleSize() + menu->EnabledMove() + menu->EnabledSize();
       (void)sink;
       EndModalLoopsLater();
       // The click may carry out a window command that frees the form and this menu, so it comes
       // last, with the Escapes already queued.
       if (alive.Alive() && menu->Items()->Count()) menu->Items()->Items(W.P.Index(menu->Items()->Count()))->Click();
     }},
    {"border window",
     [](TWorld& W) {
       skin::TsSkinProvider* p = W.Provider();
       skin::TacBorderForm* border = p ? p->ExtBorder : nullptr;
       if (!border) return;
       volatile Integer sink = border->OwnerMenuHeight();
       (void)sink;
       if (!border->AForm || !border->AForm->HandleAllocated()) return;
       const win::HWND wnd = border->AForm->Handle();
       win::RECT r{};
       win::GetWindowRect(wnd, &r);
       // A point on the border window, the shadow's edges weighted.
       const int64_t w = std::max<int64_t>(int64_t(r.right) - r.left, 1), h = std::max<int64_t>(int64_t(r.bottom) - r.top, 1);
       // Half of the points lie in the first 16 pixels from the left, where the frame and its
       // shadow are; the rest are spread over the width. The row below does the same from the top.
       const int x = int(std::clamp<int64_t>(r.left + (W.P.Bool() ? W.P.Byte() % 16 : int64_t(W.P.Byte()) * w / 256), -30000, 30000));
       const int y = int(std::clamp<int64_t>(r.top + (W.P.Bool() ? W.P.Byte() % 16 : int64_t(W.P.Byte()) * h / 256), -30000, 30000));
       static const win::UINT messages[] = {win::WM_NCHITTEST, win::WM_MOUSEMOVE, win::WM_LBUTTONDOWN, win::WM_LBUTTONUP,
                                            win::WM_LBUTTONDBLCLK, win::WM_NCLBUTTONDBLCLK, win::WM_NCMOUSEMOVE,
                                            win::WM_NCLBUTTONDOWN, win::WM_RBUTTONDOWN, win::WM_SETCURSOR};
       const win::UINT msg = messages[W.P.Index(std::size(messages))];
       // Client messages carry coordinates from the window's own corner, and non-client ones
       // screen coordinates. The flag picks which of the two is packed below.
       const bool client = msg == win::WM_MOUSEMOVE || msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONUP ||
                           msg == win::WM_LBUTTONDBLCLK || msg == win::WM_RBUTTONDOWN;
       EndModalLoopsLater();
       // WM_SETCURSOR is built apart: the window as first parameter, then a hit code from 0 to 20
       // with the mouse message that caused it. For the others the same range serves as hit code
       // or as key flags, depending on the message.
       win::SendMessageA(wnd, msg, msg == win::WM_SETCURSOR ? win::WPARAM(wnd) : win::WPARAM(W.P.Byte() % 21),
                         client ? win::MAKELPARAM(x - r.left, y - r.top)
                                : msg == win::WM_SETCURSOR ? win::MAKELPARAM(W.P.Byte() % 21, win::WM_MOUSEMOVE)
                                                           : win::MAKELPARAM(x, y));
     }},
    // ---- skinned menus' settings, bar items and menu windows
    {"menus settings",
     [](TWorld& W) {
       skin::TsSkinManager* m = W.Manager();
       skin::TsSkinableMenus* menus = m ? skin::SkinableMenusOf(m) : nullptr;
       if (!menus) return;
       volatile Integer sink = 0;
       switch (W.P.Byte() % 12) {
         case 0: menus->SetMargin(W.P.Coord()); break;
         case 1: menus->SetAlignment(gui::TAlignment(W.P.Byte() % 3)); break;
         case 2: menus->SetBevelWidth(W.P.Coord()); break;
         case 3: menus->SetBorderWidth(W.P.Coord()); break;
         case 4: menus->SetCaptionFont(W.P.Bool() ? W.Canvas->Canvas()->Font() : nullptr); break;
         case 5: menus->SetSkinBorderWidth(W.P.Coord()); break;
         case 6: menus->SetSpacing(W.P.Coord()); break;
         case 7: menus->UpdateActive(); break;
         case 8: menus->SetActive(W.P.Bool()); break;
         case 9:
           if (gui::TMenuItem* item = W.Items.At(W.P.Byte()))
             if (win::HWND wnd = W.Window(); wnd && win::IsWindow(wnd)) menus->CutMenuWindowRegion(wnd, item);
           break;
         case 10: menus->DropSkinImages(); break;
         default:
           // Reads the settings back after whatever earlier steps set, among them negative margins
           // and widths.
           sink = menus->Margin() + Integer(menus->Alignment()) + Integer(menus->AlignmentFlag()) +
                  menus->BevelWidth() + menus->BorderWidth() + (menus->CaptionFont() != nullptr) +
                  menus->SkinBorderWidth() + menus->Spacing() + menus->GetSkinBorderWidth() + menus->BorderFlag() +
                  skin::TsSkinableMenus::IconLineWidth();
           break;
       }
       (void)sink;
     }},
    {"menus bar items and windows",
     [](TWorld& W) {
       skin::TsSkinManager* m = W.Manager();
       skin::TsSkinableMenus* menus = m ? skin::SkinableMenusOf(m) : nullptr;
       gui::TMenuItem* item = W.Items.At(W.P.Byte());
       if (!menus || !item) return;
       const rtl::TObjectWatch alive(item);
       // Calls the routines that a menu bar or an open menu would call, but with no menu open and
       // in any order, so an item may be drawn before it was ever measured or attached.
       switch (W.P.Byte() % 7) {
         case 0: {
           Integer w = 0, h = 0;
           menus->MeasureMenuBarItem(item, W.Canvas->Canvas(), w, h);
           break;
         }
         case 1:
           menus->DrawMenuBarItem(item, W.Canvas->Canvas(), {W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord()},
                                  gui::TOwnerDrawState::FromBits(W.P.Byte()));
           break;
         case 2: {
           volatile Integer sink = menus->ItemHeight(W.Canvas->Canvas(), item);
           (void)sink;
           break;
         }
         case 3:
           if (win::HWND wnd = W.Window(); wnd && win::IsWindow(wnd))
             menus->PrepareMenuWindow(item, W.P.Coord(), wnd, W.P.Coord());
           break;
         case 4:
           // Without a bitmap the region has to be worked out from the window alone; with the
           // canvas, its size has nothing to do with the window's.
           if (win::HWND wnd = W.Window(); wnd && win::IsWindow(wnd)) menus->SetMenuWindowRegion(wnd, W.P.Bool() ? W.Canvas.get() : nullptr);
           break;
         case 5: menus->AttachMenuItem(item, W.P.Bool()); break;
         default:
           if (gui::TForm* f = W.Form(); f && f->Menu()) menus->AttachMainMenu(f->Menu(), W.P.Bool());
           break;
       }
     }},
    // ---- the provider's frame routines and the skin's window helpers
    {"provider frame",
     [](TWorld& W) {
       skin::TsSkinProvider* p = W.Provider();
       if (!p) return;
       switch (W.P.Byte() % 7) {
         case 0:
           // The item comes from the slots and may belong to another form's menu than the
           // provider's.
           if (gui::TMenuItem* item = W.Items.At(W.P.Byte()))
             p->RepaintMenuItem(item, {W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord()}, uint32_t(W.P.Byte()));
           break;
         case 1: p->ShowWholeOnBorder(); break;
         case 2: p->ShowRestored(); break;
         case 3: p->AnimateHideNow(); break;
         case 4: p->ReleaseBorderWindow(); break;
         case 5: {
           volatile Integer sink = p->MaximizedTitleShift();
           (void)sink;
           break;
         }
         default: p->UpdateRegion(W.P.Bool()); break;
       }
     }},
    {"window helpers",
     [](TWorld& W) {
       switch (W.P.Byte() % 4) {
         case 0:
           if (win::HWND wnd = W.Window(); wnd && win::IsWindow(wnd)) skin::SetDwmTransitionsDisabled(wnd, W.P.Bool());
           break;
         case 1:
           // The window and the provider are drawn apart, so the provider may serve another form
           // or be null.
           if (win::HWND wnd = W.Window(); wnd && win::IsWindow(wnd)) skin::SetIconicLivePreview(wnd, W.Provider());
           break;
         case 2: skin::CorrectCaptionBand(W.Canvas.get(), {W.P.Coord(), W.P.Coord(), W.P.Coord(), W.P.Coord()}); break;
         default: {
           gui::TControl* a = W.Control();
           gui::TControl* b = W.Control();
           // Moving one control after another makes sense only inside one parent's list, so both
           // must exist, differ and share a parent that is not null.
           if (a && b && a != b && a->Parent() && a->Parent() == b->Parent()) skin::MoveAfterSibling(a, b);
           break;
         }
       }
     }},
    {"title button names",
     [](TWorld& W) {
       skin::TsSkinProvider* p = W.Provider();
       if (!p || !p->TitleButtons()->Count()) return;
       skin::TsTitleButtons* buttons = p->TitleButtons();
       auto* b = static_cast<skin::TsTitleButton*>(buttons->Items(W.P.Index(buttons->Count())));
       volatile size_t sink = b->DisplayName().size() + (buttons->Owner() != nullptr) + b->GetNamePath().size();
       (void)sink;
     }},
};

// ---------------------------------------------------------------- invariants

void CheckWorld(TWorld& W) {
  // Looks at the world once the hostile caller is off and the queue was served, so no handler
  // changes the lists during the walk. A broken rule stops the process with a trap, which the
  // fuzzer records as a crash. This lambda tests that each child in a list names that same parent.
  const auto lists = [](gui::TWinControl* Parent) {
    for (Integer i = 0; i < Parent->ControlCount(); ++i)
      if (Parent->Controls(i)->Parent() != Parent) __builtin_trap();
  };
  // A live window's adapter is its own.
  const auto adapter = [](gui::TWinControl* Control) {
    if (!Control->HandleAllocated()) return;
    // A window without an adapter passes. One whose adapter holds another handle fails, as would
    // an adapter kept from before the window was made anew.
    if (skin::TacMainWnd* a = skin::GetAdapterOfWindow(Control->Handle()); a && a->WndHandle != Control->Handle())
      __builtin_trap();
  };
  W.Forms.Each([&](gui::TForm* f) {
    lists(f);
    adapter(f);
  });
  W.Controls.Each([&](gui::TControl* c) {
    if (auto* w = dynamic_cast<gui::TWinControl*>(c)) {
      lists(w);
      adapter(w);
    }
  });
  // Behind these windows stands no control, so only the adapter is tested. Handles of destroyed
  // windows are skipped.
  for (const auto* list : {&W.Foreign, &W.Dialogs})
    for (win::HWND wnd : *list)
      if (win::IsWindow(wnd))
        if (skin::TacMainWnd* a = skin::GetAdapterOfWindow(wnd); a && a->WndHandle != wnd) __builtin_trap();
}

}  // namespace

// One run: build the world and its manager in quiet, let the input drive up to 48 steps, switch
// the hostile caller off, let go of the mouse, serve what is waiting, check the rules, and take
// everything down so that the next input starts afresh. It returns 0 for every input; a failure
// shows as a trap or crash.
int ApiSkinnedWindows(const uint8_t* data, size_t size) {
  TProgram program(data, size);
  TWorld world(program);
  THostileWorld hostileWorld = MakeHostileWorld(world);
  // Built after the program, the world and its actions, which it refers to, and so destroyed
  // before them.
  THostile hostile(program, hostileWorld);
  auto& display = win::display::Headless();
  // Answers message boxes with Return as they appear. Their modal loops would otherwise wait for a
  // key that the input may not hold.
  display.SetShowHook([](win::display::TSurfaceId, const std::string& Class, const std::string&) {
    if (Class == "TMessageForm" || Class == "#32770") win::display::Headless().InjectKey(win::VK_RETURN);
  });
  display.SetUser(&StandInUser);
  const rtl::TFinally noUser([] { win::display::Headless().SetUser(nullptr); });
  {
    auto* manager = rtl::Create<skin::TsSkinManager>(nullptr);
    manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
    // Set before the skin is named, so the first load already calls these handlers. They do
    // nothing yet, because gHostile is still null.
    manager->SetOnBeforeChange(rtl::TNotifyEvent(&world.Receiver, &TReceiver::Notify));
    manager->SetOnAfterChange(rtl::TNotifyEvent(&world.Receiver, &TReceiver::Notify));
    manager->SetOnGetMenuExtraLineData(skin::TacGetExtraLineData(&world.Receiver, &TReceiver::ExtraLine));
    manager->SetSkinDirectory(SkinsFolder());
    manager->SetSkinName("Default");
    world.Managers.Put(0, manager);
  }
  gHostile = &hostile;
  gui::Application->SetOnException(gui::TExceptionEvent(&world.Receiver, &TReceiver::Raised));
  // The run ends when the input is used up or after 48 steps, whichever comes first, which bounds
  // the time a long input can take.
  for (int step = 0; step < 48 && !program.Done(); ++step) {
    const TEntry& entry = kEntries[program.Byte() % std::size(kEntries)];
    // Set before the entry runs, so that the Reenter action repeats this entry and not the one
    // before.
    world.Current = entry.Run;
    // An error ends just the entry that raised it. The next step goes on with the world as that
    // entry left it, perhaps with a half-built form.
    try {
      entry.Run(world);
    } catch (const std::exception&) {
      // A hostile caller raised through the library.
    }
  }
  // Switched off before anything else, so that the releases, the check and the freeing below are
  // not disturbed by new hostile acts.
  gHostile = nullptr;
  world.Current = nullptr;
  gui::Application->SetOnException(nullptr);
  // Ends presses left over from "mouse down (held)" and from drags, so neither the teardown nor
  // the next input starts with a button down.
  display.InjectMouseUp(0, 0);
  display.InjectMouseUp(0, 0, win::display::mbRight);
  Serve(64);
  CheckWorld(world);
  // Everything goes: the children before their parents, the forms, the
  // foreign windows, the manager; then what they posted.
  world.Controls.Each([](gui::TControl* c) { FreeObject(c); });
  // MDI children go before the MDI form that holds them; the second pass then frees the forms that
  // are left.
  world.Forms.Each([](gui::TForm* f) {
    if (f->FormStyle() == gui::fsMDIChild) FreeObject(f);
  });
  world.Forms.Each([](gui::TForm* f) { FreeObject(f); });
  for (win::HWND wnd : world.Foreign)
    if (win::IsWindow(wnd)) win::DestroyWindow(wnd);
  for (win::HWND wnd : world.Dialogs)
    if (win::IsWindow(wnd)) win::DestroyWindow(wnd);
  // Each adapter was made with the manager, so they are freed before it, and after the windows
  // they were attached to.
  world.ScrollAdapters.Each([](skin::TacScrollWnd* a) { a->Free(); });
  world.Managers.Each([](skin::TsSkinManager* m) { m->Free(); });
  skin::ClearMenuWindowInfos();
  // Gives up a capture that the Capture action may have left behind.
  win::ReleaseCapture();
  // Takes out what the freed windows posted, which would otherwise be waiting when the next input
  // begins.
  Serve(256);
  // Removed after the last messages were served, so a message box that appeared during the
  // teardown was still answered.
  display.SetShowHook(nullptr);
  return 0;
}

}  // namespace fuzz
