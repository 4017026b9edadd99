// Any handler may free the control that fired it: the framework touches a
// control no more once one of its own events freed it, and reads no sender
// a notification names before checking it is there.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/win/controls/ListBox.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TabControl.h"
#include "support/FreeOnEvent.h"

namespace fwtest {
namespace {

using namespace gui;
using TFreeing = testsupport::TFreeOnEvent<TControl>;

template <class T>
T* Child(TForm* form, TRect bounds) {
  auto* c = rtl::Create<T>(form);
  c->SetBoundsRect(bounds);
  c->SetParent(form);
  return c;
}

struct TCase {
  const char* Name;
  // Makes the control on the form (or returns the form itself).
  std::function<TControl*(FrameworkTest*, TForm*)> Make;
  // Gives the freeing handler to the event.
  std::function<void(TControl*, TFreeing&)> Arm;
  // Works the control until the event fires.
  std::function<void(FrameworkTest*, TControl*)> Drive;
  bool Hidden = false;  // the form is not shown first
};

class FreedByOwnEventTest : public FrameworkTest {
 public:
  using FrameworkTest::Click;
  using FrameworkTest::Display;
  using FrameworkTest::NewControl;
  using FrameworkTest::Settle;

  // A shown form holding a panel at each left (Width wide, 150 high) and an
  // edit with its window on the first panel: the scene a control is moved in.
  struct TMoveScene {
    TForm* Form = nullptr;
    std::vector<TTestControl*> Panels;
    TEdit* Moved = nullptr;
  };
  TMoveScene MoveScene(std::initializer_list<int> Lefts, int Width) {
    TMoveScene s;
    s.Form = NewForm("Host");
    for (const int left : Lefts) {
      auto* p = rtl::Create<TTestControl>(s.Form);
      p->SetBoundsRect(Bounds(left, 10, Width, 150));
      p->SetParent(s.Form);
      s.Panels.push_back(p);
    }
    s.Moved = rtl::Create<TEdit>(s.Form);
    s.Moved->SetBoundsRect(Bounds(10, 10, 80, 21));
    s.Moved->SetParent(s.Panels[0]);
    s.Form->Show();
    Settle();
    return s;
  }

  void Run(const TCase& c) {
    SCOPED_TRACE(c.Name);
    auto* form = NewForm("Host");
    const rtl::TObjectWatch formAlive(form);
    TControl* target = c.Make(this, form);
    if (!c.Hidden) {
      form->Show();
      Settle();
    }
    {
      TFreeing freeing(target);
      c.Arm(target, freeing);
      c.Drive(this, target);
      Settle();
      EXPECT_EQ(freeing.Freed(), 1);
    }
    if (formAlive.Alive()) form->Free();
  }
};

// Takes every drag offered.
struct TAcceptDrags : rtl::TObject {
  void Over(rtl::TObject*, rtl::TObject*, rtl::Integer, rtl::Integer, TDragState, bool& Accept) { Accept = true; }
};

TControl* Plain(FrameworkTest* t, TForm* form) {
  return static_cast<FreedByOwnEventTest*>(t)->NewControl(form, "A", Bounds(10, 10, 60, 20));
}
TControl* TheForm(FrameworkTest*, TForm* form) { return form; }
// A page control with images, and two pages.
TControl* PagesWithImages(TForm* form) {
  auto* pages = Child<TPageControl>(form, Bounds(10, 10, 200, 80));
  pages->SetImages(rtl::Create<TImageList>(form));
  for (const char* caption : {"one", "two"}) {
    auto* sheet = rtl::Create<TTabSheet>(form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
  }
  return pages;
}
void TypeA(FrameworkTest* t, TControl*) {
  static_cast<FreedByOwnEventTest*>(t)->Display->InjectKey('A');
}

TEST_F(FreedByOwnEventTest, AControlFreedByItsOwnHandlerIsNotTouchedAfterIt) {
  const TCase cases[] = {
      {"OnKeyDown of a key sent to its window", Plain,
       [](TControl* c, TFreeing& f) { static_cast<TWinControl*>(c)->SetOnKeyDown(f.Handler<TKeyEvent>()); },
       [](FrameworkTest*, TControl* c) {
         win::SendMessageA(static_cast<TWinControl*>(c)->Handle(), win::WM_KEYDOWN, 'A', 0);
       }},
      {"the form's previewing OnKeyDown",
       [](FrameworkTest* t, TForm* form) {
         form->SetKeyPreview(true);
         return Plain(t, form);
       },
       [](TControl* c, TFreeing& f) { GetParentForm(c)->SetOnKeyDown(f.Handler<TKeyEvent>()); }, TypeA},
      {"OnKeyPress", Plain,
       [](TControl* c, TFreeing& f) { static_cast<TWinControl*>(c)->SetOnKeyPress(f.Handler<TKeyPressEvent>()); },
       TypeA},
      {"OnKeyUp", Plain,
       [](TControl* c, TFreeing& f) { static_cast<TWinControl*>(c)->SetOnKeyUp(f.Handler<TKeyEvent>()); }, TypeA},
      {"OnClick", Plain, [](TControl* c, TFreeing& f) { c->SetOnClick(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest* t, TControl* c) { static_cast<FreedByOwnEventTest*>(t)->Click(c); }},
      {"OnExecute of its action",
       [](FrameworkTest* t, TForm* form) {
         TControl* c = Plain(t, form);
         c->SetAction(rtl::Create<TAction>(form));
         return c;
       },
       [](TControl* c, TFreeing& f) { c->Action()->SetOnExecute(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest* t, TControl* c) { static_cast<FreedByOwnEventTest*>(t)->Click(c); }},
      {"OnMouseWheel", Plain, [](TControl* c, TFreeing& f) { c->SetOnMouseWheel(f.Handler<TMouseWheelEvent>()); },
       [](FrameworkTest* t, TControl* c) {
         const win::POINT p = c->ClientToScreen({5, 5});
         static_cast<FreedByOwnEventTest*>(t)->Display->InjectWheel(p.x, p.y, -120);
       }},
      {"OnEnter",
       [](FrameworkTest* t, TForm* form) {
         Plain(t, form);  // takes the focus first
         return static_cast<FreedByOwnEventTest*>(t)->NewControl(form, "B", Bounds(10, 40, 60, 20));
       },
       [](TControl* c, TFreeing& f) { static_cast<TWinControl*>(c)->SetOnEnter(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) { static_cast<TWinControl*>(c)->SetFocus(); }},
      {"OnResize of a control given new bounds", Plain,
       [](TControl* c, TFreeing& f) { c->SetOnResize(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) { c->SetBounds(10, 10, 90, 30); }},
      {"OnChange of an edit whose text is set",
       [](FrameworkTest*, TForm* form) -> TControl* { return Child<TEdit>(form, Bounds(10, 10, 80, 21)); },
       [](TControl* c, TFreeing& f) { static_cast<TEdit*>(c)->SetOnChange(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) { c->SetText("typed"); }},
      {"OnClick of a combo box's choice",
       [](FrameworkTest*, TForm* form) -> TControl* {
         auto* box = Child<TComboBox>(form, Bounds(10, 10, 80, 21));
         box->Items()->Add("one");
         return box;
       },
       [](TControl* c, TFreeing& f) { c->SetOnClick(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) {
         auto* box = static_cast<TComboBox*>(c);
         box->Perform(win::CN_COMMAND, win::MAKEWPARAM(0, win::CBN_SELCHANGE), win::LPARAM(box->Handle()));
       }},
      {"OnDrawItem of an owner-drawn list box",
       [](FrameworkTest*, TForm* form) -> TControl* {
         auto* list = Child<TListBox>(form, Bounds(10, 10, 80, 60));
         list->SetStyle(lbOwnerDrawFixed);
         list->Items()->Add("one");
         return list;
       },
       [](TControl* c, TFreeing& f) { static_cast<TListBox*>(c)->SetOnDrawItem(f.Handler<TDrawItemEvent>()); },
       [](FrameworkTest*, TControl* c) { c->Invalidate(); }},
      {"OnData of a virtual list box painting its items",
       [](FrameworkTest*, TForm* form) -> TControl* {
         auto* list = Child<TListBox>(form, Bounds(10, 10, 80, 60));
         list->SetStyle(lbVirtual);
         list->SetCount(3);
         return list;
       },
       [](TControl* c, TFreeing& f) { static_cast<TListBox*>(c)->SetOnData(f.Handler<TLBGetDataEvent>()); },
       [](FrameworkTest*, TControl* c) { c->Invalidate(); }},
      {"OnGetImageIndex of a tab control given a tab",
       [](FrameworkTest*, TForm* form) -> TControl* {
         auto* tabs = Child<TTabControl>(form, Bounds(10, 10, 200, 80));
         tabs->SetImages(rtl::Create<TImageList>(form));
         tabs->Tabs()->Add("one");
         return tabs;
       },
       [](TControl* c, TFreeing& f) {
         static_cast<TTabControl*>(c)->SetOnGetImageIndex(f.Handler<TTabGetImageEvent>());
       },
       [](FrameworkTest*, TControl* c) { static_cast<TTabControl*>(c)->Tabs()->Add("two"); }},
      {"OnGetImageIndex of a page control given a page",
       [](FrameworkTest*, TForm* form) -> TControl* { return PagesWithImages(form); },
       [](TControl* c, TFreeing& f) {
         static_cast<TPageControl*>(c)->SetOnGetImageIndex(f.Handler<TTabGetImageEvent>());
       },
       [](FrameworkTest*, TControl* c) {
         auto* sheet = rtl::Create<TTabSheet>(c->Owner());
         sheet->SetPageControl(static_cast<TPageControl*>(c));
       }},
      {"OnGetImageIndex of a page control losing its page",
       [](FrameworkTest*, TForm* form) -> TControl* { return PagesWithImages(form); },
       [](TControl* c, TFreeing& f) {
         static_cast<TPageControl*>(c)->SetOnGetImageIndex(f.Handler<TTabGetImageEvent>());
       },
       [](FrameworkTest*, TControl* c) { static_cast<TPageControl*>(c)->Pages(0)->SetPageControl(nullptr); }},
      {"OnGetImageIndex of a page control whose page's tab is hidden",
       [](FrameworkTest*, TForm* form) -> TControl* { return PagesWithImages(form); },
       [](TControl* c, TFreeing& f) {
         static_cast<TPageControl*>(c)->SetOnGetImageIndex(f.Handler<TTabGetImageEvent>());
       },
       [](FrameworkTest*, TControl* c) { static_cast<TPageControl*>(c)->Pages(1)->SetTabVisible(false); }},
      {"OnShow of its page shown by a click on the page's tab",
       [](FrameworkTest*, TForm* form) -> TControl* { return PagesWithImages(form); },
       [](TControl* c, TFreeing& f) {
         static_cast<TPageControl*>(c)->Pages(1)->SetOnShow(f.Handler<rtl::TNotifyEvent>());
       },
       [](FrameworkTest* t, TControl* c) {
         auto* self = static_cast<FreedByOwnEventTest*>(t);
         win::RECT tab{};
         win::SendMessageA(static_cast<TPageControl*>(c)->Handle(), win::TCM_GETITEMRECT, 1, win::LPARAM(&tab));
         const win::POINT p = c->ClientToScreen({(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
         self->Display->InjectMouseMove(p.x, p.y);
         self->Display->InjectMouseDown(p.x, p.y);
         self->Display->InjectMouseUp(p.x, p.y);
       }},
      {"OnSelectItem of a list view",
       [](FrameworkTest*, TForm* form) -> TControl* {
         auto* view = Child<TListView>(form, Bounds(10, 10, 80, 60));
         view->Items()->Add()->SetCaption("one");
         return view;
       },
       [](TControl* c, TFreeing& f) { static_cast<TListView*>(c)->SetOnSelectItem(f.Handler<TLVSelectItemEvent>()); },
       [](FrameworkTest*, TControl* c) {
         win::NMLISTVIEW nm{};
         nm.hdr.code = win::UINT(win::LVN_ITEMCHANGED);
         nm.iItem = 0;
         nm.uNewState = win::LVIS_SELECTED;
         c->Perform(win::CN_NOTIFY, 0, win::LPARAM(&nm));
       }},
      {"OnMouseDown of a speed button",
       [](FrameworkTest*, TForm* form) -> TControl* { return Child<TSpeedButton>(form, Bounds(100, 10, 23, 22)); },
       [](TControl* c, TFreeing& f) { c->SetOnMouseDown(f.Handler<TMouseEvent>()); },
       [](FrameworkTest* t, TControl* c) { static_cast<FreedByOwnEventTest*>(t)->Click(c); }},
      {"OnMouseUp of a speed button",
       [](FrameworkTest*, TForm* form) -> TControl* { return Child<TSpeedButton>(form, Bounds(100, 10, 23, 22)); },
       [](TControl* c, TFreeing& f) { c->SetOnMouseUp(f.Handler<TMouseEvent>()); },
       [](FrameworkTest* t, TControl* c) { static_cast<FreedByOwnEventTest*>(t)->Click(c); }},
      {"OnMouseEnter of a speed button",
       [](FrameworkTest*, TForm* form) -> TControl* { return Child<TSpeedButton>(form, Bounds(100, 10, 23, 22)); },
       [](TControl* c, TFreeing& f) { c->SetOnMouseEnter(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest* t, TControl* c) {
         const win::POINT p = c->ClientToScreen({5, 5});
         static_cast<FreedByOwnEventTest*>(t)->Display->InjectMouseMove(p.x, p.y);
       }},
      {"OnDragDrop of the control it is dropped on",
       [](FrameworkTest* t, TForm* form) {
         static TAcceptDrags accept;
         auto* target = static_cast<FreedByOwnEventTest*>(t)->NewControl(form, "B", Bounds(100, 40, 80, 60));
         target->SetOnDragOver(TDragOverEvent(&accept, &TAcceptDrags::Over));
         TControl* dragged = Plain(t, form);
         dragged->SetDragMode(dmAutomatic);
         return dragged;
       },
       [](TControl* c, TFreeing& f) { c->Parent()->Controls(0)->SetOnDragDrop(f.Handler<TDragDropEvent>()); },
       [](FrameworkTest* t, TControl* c) {
         auto* self = static_cast<FreedByOwnEventTest*>(t);
         const win::POINT from = c->ClientToScreen({5, 5});
         const win::POINT to = c->Parent()->Controls(0)->ClientToScreen({20, 20});
         self->Display->InjectMouseMove(from.x, from.y);
         self->Display->InjectMouseDown(from.x, from.y);
         self->Settle();
         self->Display->InjectMouseMove(to.x, to.y);
         self->Settle();
         self->Display->InjectMouseUp(to.x, to.y);
       }},
      {"OnShow of a form", TheForm,
       [](TControl* c, TFreeing& f) { static_cast<TForm*>(c)->SetOnShow(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) { static_cast<TForm*>(c)->Show(); }, true},
      {"OnResize of a form", TheForm, [](TControl* c, TFreeing& f) { c->SetOnResize(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) { c->SetBounds(100, 100, 450, 350); }},
      {"OnPaint of a form", TheForm,
       [](TControl* c, TFreeing& f) { static_cast<TForm*>(c)->SetOnPaint(f.Handler<rtl::TNotifyEvent>()); },
       [](FrameworkTest*, TControl* c) { c->Invalidate(); }},
      {"OnCloseQuery of a form", TheForm,
       [](TControl* c, TFreeing& f) { static_cast<TForm*>(c)->SetOnCloseQuery(f.Handler<TCloseQueryEvent>()); },
       [](FrameworkTest*, TControl* c) { static_cast<TForm*>(c)->Close(); }},
      {"OnClose of a form", TheForm,
       [](TControl* c, TFreeing& f) { static_cast<TForm*>(c)->SetOnClose(f.Handler<TCloseEvent>()); },
       [](FrameworkTest*, TControl* c) { static_cast<TForm*>(c)->Close(); }},
      {"OnCloseQuery of a modal form", TheForm,
       [](TControl* c, TFreeing& f) { static_cast<TForm*>(c)->SetOnCloseQuery(f.Handler<TCloseQueryEvent>()); },
       [](FrameworkTest*, TControl* c) {
         auto* form = static_cast<TForm*>(c);
         win::PostMessageA(form->Handle(), win::WM_CLOSE, 0, 0);
         EXPECT_EQ(form->ShowModal(), mrCancel);
       },
       true},
  };
  for (const TCase& c : cases) Run(c);
}

// A window's making sends it its first WM_SIZE, which runs OnResize: a
// handler there that frees the control (or its form) leaves a control the
// making, and whatever asked for the window, touch no more.
// A minimized form given new bounds sets its window's placement, which shows
// the window again: a handler of the messages that brings may free the form.
struct TFreeAtAMessage : rtl::TObject {
  TControl* Form = nullptr;
  win::TWndMethod Prev;
  bool Armed = false;
  win::UINT At = 0;  // the message that frees; 0: any
  void Proc(rtl::TMessage& Message) {
    if (Armed && (At == 0 || Message.Msg == At)) {
      Armed = false;
      Form->Free();
      return;
    }
    Prev(Message);
  }
};

TEST_F(FreedByOwnEventTest, AMinimizedFormFreedWhileItsPlacementIsSetIsNotTouchedAfterIt) {
  auto* form = NewForm("Host");
  form->Show();
  Settle();
  form->SetWindowState(wsMinimized);
  Settle();
  ASSERT_TRUE(win::IsIconic(form->Handle()));
  TFreeAtAMessage hook;
  hook.Form = form;
  hook.Prev = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(&hook, &TFreeAtAMessage::Proc));
  const rtl::TObjectWatch alive(form);
  hook.Armed = true;
  form->SetBounds(30, 30, 250, 190);
  EXPECT_FALSE(alive.Alive());
}

// A change that sends the control's window a message runs the handlers of
// that message, which may free the control: it was then touched after.
TEST_F(FreedByOwnEventTest, AControlFreedByAMessageItsChangeSendsIsNotTouchedAfterIt) {
  struct TCase {
    const char* Name;
    win::UINT At;
    bool Hidden;  // the form is not shown first
    std::function<TControl*(TForm*)> Make;
    std::function<void(TControl*)> Change;
  };
  const auto edit = [](TForm* form) -> TControl* { return Child<TEdit>(form, Bounds(10, 10, 80, 21)); };
  const auto disabledEdit = [&](TForm* form) {
    TControl* c = edit(form);
    c->SetEnabled(false);
    return c;
  };
  const auto focusedEdit = [&](TForm* form) {
    TControl* c = edit(form);
    form->SetActiveControl(static_cast<TWinControl*>(c));
    return c;
  };
  const TCase cases[] = {
      {"focused, taken off its form, at WM_KILLFOCUS", win::WM_KILLFOCUS, false, focusedEdit,
       [](TControl* c) { c->SetParent(nullptr); }},
      {"disabled, at WM_CANCELMODE", win::WM_CANCELMODE, false, edit, [](TControl* c) { c->SetEnabled(false); }},
      {"disabled, at WM_ENABLE", win::WM_ENABLE, false, edit, [](TControl* c) { c->SetEnabled(false); }},
      {"enabled, at WM_ENABLE", win::WM_ENABLE, false, disabledEdit, [](TControl* c) { c->SetEnabled(true); }},
      {"given a border, at WM_NCCALCSIZE", win::WM_NCCALCSIZE, false, edit,
       [](TControl* c) { static_cast<TWinControl*>(c)->SetBorderWidth(3); }},
      {"a centred form shown, at WM_MOVE", win::WM_MOVE, true,
       [](TForm* form) -> TControl* {
         form->SetPosition(poScreenCenter);
         form->HandleNeeded();
         return form;
       },
       [](TControl* c) { c->Show(); }},
      {"a form given a scroll range, at WM_NCCALCSIZE", win::WM_NCCALCSIZE, false,
       [](TForm* form) -> TControl* {
         form->SetAutoScroll(false);
         return form;
       },
       [](TControl* c) { static_cast<TForm*>(c)->HorzScrollBar()->SetRange(5000); }},
  };
  std::vector<TCase> all(std::begin(cases), std::end(cases));
  // A hint window shown: its caption, its bounds.
  for (const win::UINT at : {win::WM_SETTEXT, win::WM_SIZE})
    all.push_back({"a hint window shown", at, true,
                   [](TForm* form) -> TControl* { return rtl::Create<THintWindow>(form); },
                   [](TControl* c) { static_cast<THintWindow*>(c)->ActivateHint(TRect{10, 10, 110, 30}, "tip"); }});
  for (const TCase& c : all) {
    SCOPED_TRACE(testing::Message() << c.Name << ", message " << c.At);
    auto* form = NewForm("Host");
    const rtl::TObjectWatch formAlive(form);
    TControl* target = c.Make(form);
    if (!c.Hidden) form->Show();
    Settle();
    TFreeAtAMessage hook;
    hook.Form = target;
    hook.At = c.At;
    hook.Prev = target->WindowProc();
    target->SetWindowProc(win::TWndMethod(&hook, &TFreeAtAMessage::Proc));
    const rtl::TObjectWatch alive(target);
    hook.Armed = true;
    c.Change(target);
    EXPECT_FALSE(alive.Alive());
    Settle();
    if (formAlive.Alive()) form->Free();
  }
}

// A control moved to another parent loses its window first, and the old
// parent hears of that (WM_PARENTNOTIFY): a handler there may free the
// control, the new parent or the old parent itself. The move was read
// after the control was freed (the control taken off a list it had left).
TEST_F(FreedByOwnEventTest, AControlFreedWhileItIsMovedToAnotherParentIsNotTouchedAfterIt) {
  struct TFreeAtChildsEnd : rtl::TObject {
    TWinControl* Hooked = nullptr;
    rtl::TObject* Victim = nullptr;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      if (Victim && Message.Msg == win::WM_PARENTNOTIFY && win::LOWORD(Message.WParam) == win::WM_DESTROY) {
        rtl::TObject* victim = std::exchange(Victim, nullptr);
        victim->Free();
        if (victim == Hooked) return;
      }
      Prev(Message);
    }
  };
  for (const int freed : {0, 1, 2}) {
    SCOPED_TRACE(freed == 0 ? "the control" : freed == 1 ? "the new parent" : "the old parent");
    const TMoveScene scene = MoveScene({10, 200}, 150);
    TForm* form = scene.Form;
    TTestControl* from = scene.Panels[0];
    TTestControl* to = scene.Panels[1];
    TEdit* moved = scene.Moved;
    ASSERT_TRUE(moved->HandleAllocated());
    TFreeAtChildsEnd hook;
    hook.Hooked = from;
    hook.Victim = freed == 0 ? static_cast<rtl::TObject*>(moved) : freed == 1 ? to : from;
    hook.Prev = from->WindowProc();
    from->SetWindowProc(win::TWndMethod(&hook, &TFreeAtChildsEnd::Proc));
    const rtl::TObjectWatch movedAlive(moved), toAlive(to), fromAlive(from);
    moved->SetParent(to);
    EXPECT_EQ(hook.Victim, nullptr);
    if (fromAlive.Alive()) from->SetWindowProc(hook.Prev);
    // What is left lists only live children, each naming its parent.
    for (TWinControl* parent : {static_cast<TWinControl*>(form), static_cast<TWinControl*>(to),
                                static_cast<TWinControl*>(from)}) {
      if (parent != form && !(parent == to ? toAlive : fromAlive).Alive()) continue;
      for (rtl::Integer i = 0; i < parent->ControlCount(); ++i) EXPECT_EQ(parent->Controls(i)->Parent(), parent);
    }
    if (movedAlive.Alive() && toAlive.Alive()) EXPECT_EQ(moved->Parent(), to);
    form->Free();
    Settle();
  }
}

// A handler the old parent runs while a control leaves it (the list's
// change, its window's going) may move the control again, to a third
// parent, while it is moved, taken off or freed. Each parent must then list
// only children naming it, and a freed control no parent at all (it was left
// in the third parent's list, or in two, and read there after it was freed).
TEST_F(FreedByOwnEventTest, AControlMovedByAHandlerWhileItLeavesItsParentIsListedOnceWhereItIs) {
  struct TMoveAway : rtl::TObject {
    TControl* Moved = nullptr;
    TWinControl* Away = nullptr;
    win::UINT Trigger = 0;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      const bool leaving =
          Trigger == win::CM_CONTROLCHANGE
              ? Message.Msg == win::CM_CONTROLCHANGE && Message.WParam == win::WPARAM(Moved) && Message.LParam == 0
              : Message.Msg == win::WM_PARENTNOTIFY && win::LOWORD(Message.WParam) == win::WM_DESTROY;
      if (Moved && leaving) std::exchange(Moved, nullptr)->SetParent(Away);
      Prev(Message);
    }
  };
  enum TAction { MoveOn, TakeOff, Free };
  for (const win::UINT trigger : {win::UINT(win::CM_CONTROLCHANGE), win::UINT(win::WM_PARENTNOTIFY)})
    for (const TAction action : {MoveOn, TakeOff, Free}) {
      SCOPED_TRACE(std::string(trigger == win::CM_CONTROLCHANGE ? "at the list's change, " : "at the window's going, ") +
                   (action == MoveOn ? "moved on" : action == TakeOff ? "taken off" : "freed"));
      const TMoveScene scene = MoveScene({10, 120, 230}, 100);
      TForm* form = scene.Form;
      TTestControl* from = scene.Panels[0];
      TTestControl* to = scene.Panels[1];
      TTestControl* away = scene.Panels[2];
      TEdit* moved = scene.Moved;
      ASSERT_TRUE(moved->HandleAllocated());
      TMoveAway hook;
      hook.Moved = moved;
      hook.Away = away;
      hook.Trigger = trigger;
      hook.Prev = from->WindowProc();
      from->SetWindowProc(win::TWndMethod(&hook, &TMoveAway::Proc));
      const rtl::TObjectWatch movedAlive(moved);
      if (action == MoveOn) moved->SetParent(to);
      if (action == TakeOff) moved->SetParent(nullptr);
      if (action == Free) moved->Free();
      from->SetWindowProc(hook.Prev);
      EXPECT_EQ(hook.Moved, nullptr);
      // The moved control is compared, not read: it may be freed.
      std::vector<TWinControl*> listing;
      for (TWinControl* parent : std::initializer_list<TWinControl*>{form, from, to, away})
        for (rtl::Integer i = 0; i < parent->ControlCount(); ++i) {
          if (parent->Controls(i) == moved) listing.push_back(parent);
          else EXPECT_EQ(parent->Controls(i)->Parent(), parent);
        }
      if (!movedAlive.Alive()) EXPECT_TRUE(listing.empty());
      else if (!moved->Parent()) EXPECT_TRUE(listing.empty());
      else EXPECT_EQ(listing, std::vector<TWinControl*>{moved->Parent()});
      form->Free();
      Settle();
    }
}

TEST_F(FreedByOwnEventTest, AControlFreedWhileItsWindowIsMadeIsNotTouchedAfterIt) {
  struct TMakingCase {
    const char* Name;
    // The control, not yet with a window; or the form itself.
    std::function<TWinControl*(TForm*)> Make;
    // Makes its window.
    std::function<void(TWinControl*)> Drive;
    bool Shown = true;      // the form is shown first
    bool FreeForm = false;  // the handler frees the form, and the control with it
  };
  const auto control = [](TForm* form) -> TWinControl* {
    auto* c = rtl::Create<TTestControl>(form);
    c->SetBoundsRect(Bounds(10, 10, 60, 20));
    return c;
  };
  const auto edit = [](TForm* form) -> TWinControl* {
    auto* e = rtl::Create<TEdit>(form);
    e->SetBoundsRect(Bounds(10, 10, 80, 21));
    return e;
  };
  const auto placed = [](TWinControl* (*make)(TForm*)) {
    return [make](TForm* form) {
      TWinControl* c = make(form);
      c->SetParent(form);
      return c;
    };
  };
  const auto giveParent = [](TWinControl* c) { c->SetParent(static_cast<TWinControl*>(c->Owner())); };
  const auto askHandle = [](TWinControl* c) { EXPECT_EQ(c->Handle(), nullptr); };
  const TMakingCase cases[] = {
      {"a control given a parent on a shown form", control, giveParent},
      {"an edit given a parent on a shown form", edit, giveParent},
      {"a control whose form goes, given a parent on it", control, giveParent, true, true},
      {"a control asked for its window on a hidden form", placed(+control), askHandle, false},
      {"an edit asked for its window on a hidden form", placed(+edit), askHandle, false},
      {"an edit whose window is made again", placed(+edit), [](TWinControl* c) { c->RecreateWnd(); }},
      {"a form asked for its window", [](TForm* form) -> TWinControl* { return form; }, askHandle, false},
  };
  for (const TMakingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* form = NewForm("Host");
    const rtl::TObjectWatch formAlive(form);
    TWinControl* target = c.Make(form);
    if (c.Shown) {
      form->Show();
      Settle();
    }
    {
      TFreeing freeing(c.FreeForm ? form : target);
      target->SetOnResize(freeing.Handler<rtl::TNotifyEvent>());
      c.Drive(target);
      EXPECT_EQ(freeing.Freed(), 1);
    }
    Settle();
    if (formAlive.Alive()) form->Free();
  }
}

// A window made again goes first, and its parent hears of that: a handler
// there may free the control, or make its window again at once. The
// controls that keep their nodes, items or edit for the next window went on
// with them after the window had gone: they wrote to themselves freed (the
// tree view, the combo box), or dropped what the window made meanwhile had
// taken up (the tree view's nodes lost their places in it, the combo box
// its edit).
TEST_F(FreedByOwnEventTest, AControlFreedOrRemadeWhileItsWindowIsMadeAgainIsNotTouchedAfterIt) {
  struct TActAtChildsEnd : rtl::TObject {
    TWinControl* Control = nullptr;
    bool Remake = false;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      if (Control && Message.Msg == win::WM_PARENTNOTIFY && win::LOWORD(Message.WParam) == win::WM_DESTROY) {
        TWinControl* control = std::exchange(Control, nullptr);
        if (Remake) control->RecreateWnd();
        else control->Free();
      }
      Prev(Message);
    }
  };
  struct TRemadeCase {
    const char* Name;
    std::function<TWinControl*(TForm*)> Make;
    // What the control kept is in its new window, and the control works it.
    std::function<void(TWinControl*)> Kept;
  };
  const TRemadeCase cases[] = {
      {"a tree view",
       [](TForm* form) -> TWinControl* {
         auto* tv = Child<TTreeView>(form, Bounds(10, 10, 150, 120));
         tv->Items()->AddChild(tv->Items()->Add(nullptr, "Output"), "Pictures");
         return tv;
       },
       [](TWinControl* c) {
         auto* tv = static_cast<TTreeView*>(c);
         TTreeNode* last = tv->Items()->GetFirstNode()->GetNext();
         tv->SetSelected(last);
         EXPECT_EQ(tv->Selected(), last);
       }},
      {"a list view",
       [](TForm* form) -> TWinControl* {
         auto* lv = Child<TListView>(form, Bounds(10, 10, 150, 120));
         lv->SetViewStyle(vsReport);
         lv->Columns()->Add()->SetCaption("Name");
         lv->Items()->Add()->SetCaption("alpha");
         return lv;
       },
       [](TWinControl* c) { EXPECT_EQ(win::SendMessageA(c->Handle(), win::LVM_GETITEMCOUNT, 0, 0), 1); }},
      {"a combo box with its edit",
       [](TForm* form) -> TWinControl* {
         auto* cb = Child<TComboBox>(form, Bounds(10, 10, 120, 21));
         cb->Items()->Add("alpha");
         cb->SetItemIndex(0);
         return cb;
       },
       [](TWinControl* c) {
         auto* cb = static_cast<TComboBox*>(c);
         EXPECT_EQ(win::SendMessageA(cb->Handle(), win::CB_GETCOUNT, 0, 0), 1);
         win::COMBOBOXINFO info;
         ASSERT_TRUE(win::GetComboBoxInfo(cb->Handle(), &info));
         EXPECT_EQ(cb->EditHandle(), info.hwndItem);
       }},
      {"a list box",
       [](TForm* form) -> TWinControl* {
         auto* lb = Child<TListBox>(form, Bounds(10, 10, 120, 80));
         lb->Items()->Add("alpha");
         lb->SetItemIndex(0);
         return lb;
       },
       [](TWinControl* c) { EXPECT_EQ(static_cast<TListBox*>(c)->ItemIndex(), 0); }},
      {"an edit",
       [](TForm* form) -> TWinControl* {
         auto* e = Child<TEdit>(form, Bounds(10, 10, 80, 21));
         e->SetText("kept");
         return e;
       },
       [](TWinControl* c) { EXPECT_EQ(c->Text(), "kept"); }},
  };
  for (const bool remake : {false, true})
    for (const TRemadeCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (remake ? ", made again" : ", freed"));
      auto* form = NewForm("Host");
      TWinControl* control = c.Make(form);
      form->Show();
      Settle();
      ASSERT_TRUE(control->HandleAllocated());
      TActAtChildsEnd hook;
      hook.Control = control;
      hook.Remake = remake;
      hook.Prev = form->WindowProc();
      form->SetWindowProc(win::TWndMethod(&hook, &TActAtChildsEnd::Proc));
      const rtl::TObjectWatch alive(control);
      control->RecreateWnd();
      form->SetWindowProc(hook.Prev);
      EXPECT_EQ(hook.Control, nullptr);
      EXPECT_EQ(alive.Alive(), remake);
      EXPECT_EQ(form->ControlCount(), remake ? 1 : 0);
      if (remake) {
        ASSERT_TRUE(control->HandleAllocated());
        EXPECT_TRUE(win::IsWindow(control->Handle()));
        c.Kept(control);
      }
      form->Free();
      Settle();
    }
}

// A list box's kept items go back into its new window one message at a
// time; a handler of any of them may free the list box.
TEST_F(FreedByOwnEventTest, AListBoxFreedWhileItsItemsGoBackIntoItsWindowIsNotTouchedAfter) {
  struct TFreeOnMessage : rtl::TObject {
    TListBox* Box = nullptr;
    win::UINT Msg = 0;
    int Left = 0;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      if (Box && Message.Msg == Msg && --Left == 0) std::exchange(Box, nullptr)->Free();
    }
  };
  const struct {
    win::UINT Msg;
    int At;
  } cases[] = {{win::LB_ADDSTRING, 1}, {win::LB_ADDSTRING, 2}, {win::LB_SETITEMDATA, 1}, {win::LB_SETSEL, 1},
               {win::LB_SETTOPINDEX, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Msg << " " << c.At);
    auto* form = NewForm("Host");
    auto* lb = Child<TListBox>(form, Bounds(10, 10, 120, 30));
    lb->SetMultiSelect(true);
    for (const char* item : {"alpha", "beta", "gamma", "delta"}) lb->Items()->Add(item);
    lb->SetSelected(1, true);
    lb->SetTopIndex(2);
    form->Show();
    Settle();
    TFreeOnMessage hook;
    hook.Box = lb;
    hook.Msg = c.Msg;
    hook.Left = c.At;
    hook.Prev = lb->WindowProc();
    lb->SetWindowProc(win::TWndMethod(&hook, &TFreeOnMessage::Proc));
    const rtl::TObjectWatch alive(lb);
    lb->RecreateWnd();
    if (alive.Alive()) lb->HandleNeeded();
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(form->ControlCount(), 0);
    form->Free();
    Settle();
  }
}

// A list's items live in its window, which is made when an item is first
// asked for; so is a control canvas's device context. The making's handlers
// may free the list (its items with it) or the canvas's control: the call
// then ends in an error, touching nothing freed (AddObject, which goes on to
// set the object, and Assign's update bracket included).
TEST_F(FreedByOwnEventTest, ItemsOrACanvasWhoseControlGoesWhileItsWindowIsMadeAreNotTouched) {
  struct TUse {
    const char* Name;
    std::function<void(rtl::TStrings*)> Use;
  };
  const TUse uses[] = {
      {"Add", [](rtl::TStrings* s) { s->Add("x"); }},
      {"AddObject", [](rtl::TStrings* s) { s->AddObject("x", s); }},
      {"Insert", [](rtl::TStrings* s) { s->Insert(0, "x"); }},
      {"Count", [](rtl::TStrings* s) { (void)s->Count(); }},
      {"IndexOf", [](rtl::TStrings* s) { (void)s->IndexOf("x"); }},
      {"Text", [](rtl::TStrings* s) { s->SetText("a\nb"); }},
      {"Assign",
       [](rtl::TStrings* s) {
         auto* lines = rtl::Create<rtl::TStringList>();
         lines->Add("a");
         const rtl::TFinally freeLines([lines] { lines->Free(); });
         s->Assign(lines);
       }},
  };
  const std::function<TWinControl*(TForm*)> lists[] = {
      [](TForm* form) -> TWinControl* { return rtl::Create<TListBox>(form); },
      [](TForm* form) -> TWinControl* { return rtl::Create<TComboBox>(form); },
  };
  for (const auto& makeList : lists)
    for (const TUse& use : uses) {
      SCOPED_TRACE(use.Name);
      auto* form = NewForm("Host");  // never shown: no window yet
      TWinControl* list = makeList(form);
      SCOPED_TRACE(list->ClassName());
      list->SetBoundsRect(Bounds(10, 10, 80, 60));
      list->SetParent(form);
      rtl::TStrings* items = dynamic_cast<TListBox*>(list) ? static_cast<TListBox*>(list)->Items()
                                                            : static_cast<TComboBox*>(list)->Items();
      {
        TFreeing freeing(list);
        list->SetOnResize(freeing.Handler<rtl::TNotifyEvent>());
        EXPECT_THROW(use.Use(items), rtl::Exception);
        EXPECT_EQ(freeing.Freed(), 1);
      }
      form->Free();
    }

  // A canvas of a graphic control whose parent goes, and one of its own
  // over a control that goes.
  for (const bool ownCanvas : {false, true}) {
    SCOPED_TRACE(ownCanvas ? "a canvas of its own" : "a graphic control's canvas");
    auto* form = NewForm("Host");
    auto* panel = rtl::Create<TTestControl>(form);
    panel->SetBoundsRect(Bounds(10, 10, 80, 60));
    panel->SetParent(form);
    TCanvas* canvas = nullptr;
    TControlCanvas* own = nullptr;
    if (ownCanvas) {
      own = rtl::Create<TControlCanvas>();
      own->SetControl(panel);
      canvas = own;
    } else {
      auto* graphic = rtl::Create<TLabel>(form);
      graphic->SetBoundsRect(Bounds(4, 4, 20, 20));
      graphic->SetParent(panel);
      canvas = graphic->Canvas();
    }
    {
      TFreeing freeing(panel);
      panel->SetOnResize(freeing.Handler<rtl::TNotifyEvent>());
      EXPECT_THROW(canvas->FillRect({0, 0, 4, 4}), rtl::Exception);
      EXPECT_EQ(freeing.Freed(), 1);
    }
    if (own) own->Free();
    form->Free();
  }
}

// A component told of a control's end may raise, and so may the screen's
// OnActiveFormChange as the active form goes: a form freed still ends
// whole. The error comes out of Free, and neither the application nor the
// screen keeps the deleted form, or its child, listed.
TEST_F(FreedByOwnEventTest, AFormWhoseEndRaisesIsListedNoMore) {
  struct TRaisingListener : rtl::TComponent {
    using rtl::TComponent::TComponent;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
      rtl::TComponent::Notification(AComponent, Operation);
      if (Operation == rtl::opRemove && dynamic_cast<TControl*>(AComponent))
        throw rtl::Exception("raised by a listener");
    }
    void Raise(rtl::TObject*) { throw rtl::Exception("raised by OnActiveFormChange"); }
  };
  for (const bool byScreen : {false, true}) {
    SCOPED_TRACE(byScreen ? "the screen's OnActiveFormChange" : "a listener told of the child's end");
    const rtl::Integer forms = Screen->FormCount(), owned = Application->ComponentCount();
    auto* form = NewForm("Host");
    auto* child = rtl::Create<TTestControl>(form);
    child->SetBoundsRect(Bounds(10, 10, 60, 20));
    child->SetParent(form);
    TRaisingListener screenHandler(nullptr);
    if (!byScreen) (void)rtl::Create<TRaisingListener>(form);
    form->Show();
    Settle();
    if (byScreen) {
      ASSERT_EQ(Screen->ActiveForm(), form);
      Screen->SetOnActiveFormChange(rtl::TNotifyEvent(&screenHandler, &TRaisingListener::Raise));
    }
    const rtl::TObjectWatch childAlive(child);
    EXPECT_THROW(form->Free(), rtl::Exception);
    Screen->SetOnActiveFormChange({});
    EXPECT_EQ(Screen->FormCount(), forms);
    EXPECT_EQ(Application->ComponentCount(), owned);
    EXPECT_FALSE(childAlive.Alive());
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
    Settle();
  }
}

// An action's handlers, and its clients', may free the action.
TEST_F(FreedByOwnEventTest, AnActionFreedByAHandlerIsNotTouchedAfterIt) {
  using TActionFreeing = testsupport::TFreeOnEvent<TAction>;
  struct TActionCase {
    const char* Name;
    std::function<void(TAction*, TEdit*, TActionFreeing&)> Arm;
    std::function<void(FreedByOwnEventTest*, TAction*, TEdit*)> Drive;
  };
  const TActionCase cases[] = {
      {"its OnUpdate, as it executes",
       [](TAction* a, TEdit*, TActionFreeing& f) { a->SetOnUpdate(f.Handler<rtl::TNotifyEvent>()); },
       [](FreedByOwnEventTest*, TAction* a, TEdit*) { a->Execute(); }},
      {"a client's OnChange, as the caption goes to it",
       [](TAction*, TEdit* e, TActionFreeing& f) { e->SetOnChange(f.Handler<rtl::TNotifyEvent>()); },
       [](FreedByOwnEventTest*, TAction* a, TEdit*) { a->SetCaption("new"); }},
  };
  for (const TActionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* form = NewForm("Host");
    auto* edit = Child<TEdit>(form, Bounds(10, 10, 80, 21));
    auto* action = rtl::Create<TAction>(form);
    edit->SetAction(action);
    form->Show();
    Settle();
    {
      TActionFreeing freeing(action);
      c.Arm(action, edit, freeing);
      c.Drive(this, action, edit);
      EXPECT_EQ(freeing.Freed(), 1);
    }
    form->Free();
  }
}

// A component of an action list told that an action leaves the list's
// components may free the action: the list forgets it without reading it.
TEST_F(FreedByOwnEventTest, AnActionFreedByAComponentToldThatItLeavesIsNotReadAfterIt) {
  struct TFreesWhatLeaves : rtl::TComponent {
    using rtl::TComponent::TComponent;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
      rtl::TComponent::Notification(AComponent, Operation);
      if (Operation == rtl::opRemove && AComponent->Is<TAction>()) AComponent->Free();
    }
  };
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved to another owner" : "taken off");
    auto* form = NewForm("Host");
    auto* list = rtl::Create<TActionList>(form);
    auto* action = rtl::Create<TAction>(list);
    action->SetActionList(list);
    (void)rtl::Create<TFreesWhatLeaves>(list);
    const rtl::TObjectWatch alive(action);
    if (moved) form->InsertComponent(action);
    else list->RemoveComponent(action);
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(list->ActionCount(), 0);
    EXPECT_EQ(form->ComponentCount(), 1);  // the list
    form->Free();
  }
}

// A client's handler may free another client of the action while the action
// tells its clients of a change: the freed one hears nothing, the others do.
TEST_F(FreedByOwnEventTest, AClientFreedByAnotherClientsHandlerHearsNoMore) {
  auto* form = NewForm("Host");
  auto* first = Child<TEdit>(form, Bounds(10, 10, 80, 21));
  auto* second = Child<TEdit>(form, Bounds(10, 40, 80, 21));
  auto* third = Child<TEdit>(form, Bounds(10, 70, 80, 21));
  auto* action = rtl::Create<TAction>(form);
  for (TEdit* e : {first, second, third}) e->SetAction(action);
  form->Show();
  Settle();
  {
    testsupport::TFreeOnEvent<TEdit> freeing(second);
    first->SetOnChange(freeing.Handler<rtl::TNotifyEvent>());
    action->SetCaption("new");
    EXPECT_EQ(freeing.Freed(), 1);
    first->SetOnChange(nullptr);
  }
  EXPECT_EQ(first->Text(), "new");
  EXPECT_EQ(third->Text(), "new");
  action->SetCaption("again");
  EXPECT_EQ(third->Text(), "again");
  form->Free();
}

// A speed button hears of its group's pressed button, and a button of the
// newly focused control, from a pointer in lParam: one that names no such
// control (none, or one freed meanwhile) changes nothing and is not read.
TEST_F(FreedByOwnEventTest, ANotificationsSenderIsReadOnlyWhenItIsThere) {
  auto* form = NewForm("Host");
  auto* a = Child<TSpeedButton>(form, Bounds(10, 10, 23, 22));
  auto* b = Child<TSpeedButton>(form, Bounds(40, 10, 23, 22));
  auto* gone = Child<TSpeedButton>(form, Bounds(70, 10, 23, 22));
  auto* ok = Child<TButton>(form, Bounds(10, 50, 75, 25));
  auto* other = Child<TButton>(form, Bounds(90, 50, 75, 25));
  for (TSpeedButton* s : {a, b, gone}) s->SetGroupIndex(1);
  ok->SetDefault(true);
  form->Show();
  Settle();
  a->SetDown(true);
  b->SetDown(true);  // the group's other button comes up
  EXPECT_FALSE(a->Down());
  a->SetDown(true);
  EXPECT_FALSE(b->Down());
  const auto defaultRing = [](TButton* button) {
    return (win::GetWindowLongPtrA(button->Handle(), win::GWL_STYLE) & win::BS_TYPEMASK) == win::BS_DEFPUSHBUTTON;
  };
  other->SetFocus();  // a focused button takes the ring from the default one
  EXPECT_TRUE(defaultRing(other));
  EXPECT_FALSE(defaultRing(ok));

  const win::LPARAM freed = win::LPARAM(gone);
  gone->Free();
  for (win::LPARAM sender : {win::LPARAM(0), freed}) {
    a->Perform(win::CM_BUTTONPRESSED, 1, sender);
    EXPECT_TRUE(a->Down());
    ok->Perform(win::CM_FOCUSCHANGED, 0, sender);
    EXPECT_TRUE(defaultRing(ok));  // no focused button known: the default has it
  }
  form->Free();
}

// A control being freed loses its window, and its parent hears of that: a
// handler there that asks for the control's window again gives it none. One
// was made that outlived the control: its messages went to the control's
// freed window-method slot (soon another control's), and its data leaked.
TEST_F(FreedByOwnEventTest, AControlBeingFreedIsGivenNoWindowAgain) {
  struct TRemakeAtChildsEnd : rtl::TObject {
    TWinControl* Control = nullptr;
    bool Remade = false;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      if (Control && Message.Msg == win::WM_PARENTNOTIFY && win::LOWORD(Message.WParam) == win::WM_DESTROY) {
        TWinControl* control = std::exchange(Control, nullptr);
        control->RecreateWnd();
        Remade = control->HandleAllocated() || control->Handle();
      }
      Prev(Message);
    }
  };
  const std::pair<const char*, TWinControl* (*)(TForm*)> cases[] = {
      {"an edit", [](TForm* f) -> TWinControl* { return Child<TEdit>(f, Bounds(10, 10, 80, 21)); }},
      {"a tree view", [](TForm* f) -> TWinControl* { return Child<TTreeView>(f, Bounds(10, 10, 120, 80)); }},
      {"a combo box", [](TForm* f) -> TWinControl* { return Child<TComboBox>(f, Bounds(10, 10, 120, 21)); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    auto* form = NewForm("Host");
    TWinControl* control = make(form);
    form->Show();
    Settle();
    TRemakeAtChildsEnd hook;
    hook.Control = control;
    hook.Prev = form->WindowProc();
    form->SetWindowProc(win::TWndMethod(&hook, &TRemakeAtChildsEnd::Proc));
    control->Free();
    form->SetWindowProc(hook.Prev);
    EXPECT_EQ(hook.Control, nullptr);
    EXPECT_FALSE(hook.Remade);
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_EQ(win::GetWindow(form->Handle(), win::GW_CHILD), nullptr);
    form->Free();
    Settle();
  }
}

// An opaque graphic control repainted at once is painted through its
// parent's DC; a painting that frees the control or its parent lets the DC
// go, reading neither.
class TFreeingGraphic : public TGraphicControl {
 public:
  explicit TFreeingGraphic(rtl::TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  }
  TControl* Victim = nullptr;

 protected:
  void Paint() override {
    if (TControl* victim = std::exchange(Victim, nullptr)) victim->Free();
  }
};
TEST_F(FreedByOwnEventTest, AnOpaqueGraphicFreedWhileItIsRepaintedIsNotTouchedAfter) {
  for (const bool parent : {false, true}) {
    SCOPED_TRACE(parent ? "its parent freed" : "itself freed");
    auto* form = NewForm("Host");
    TTestControl* panel = NewControl(form, "Panel", Bounds(0, 0, 150, 100));
    auto* graphic = rtl::Create<TFreeingGraphic>(panel);
    graphic->SetBounds(10, 10, 40, 30);
    graphic->SetParent(panel);
    form->Show();
    Settle();
    const rtl::TObjectWatch panelAlive(panel), graphicAlive(graphic);
    graphic->Victim = parent ? static_cast<TControl*>(panel) : graphic;
    graphic->Repaint();
    EXPECT_FALSE(graphicAlive.Alive());
    EXPECT_EQ(panelAlive.Alive(), !parent);
    form->Free();
    Settle();
  }
}

}  // namespace
}  // namespace fwtest
