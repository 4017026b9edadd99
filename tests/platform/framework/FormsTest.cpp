// Forms on the headless display: creating, showing, focusing and tabbing,
// modal forms, exceptions in handlers, closing.
#include "FrameworkTestSupport.h"

#include "platform/win/user/Painting.h"

RTL_IMPLEMENT_CLASS(fwtest::TTestControl)

namespace fwtest {
namespace {

using namespace gui;

class TFocusForm : public TForm {
  RTL_DECLARE_CLASS(TFocusForm, TForm)
 public:
  TFocusForm(rtl::TComponent* AOwner, TCreateNew tag) : TForm(AOwner, tag) {}
  std::vector<std::string> Events;
  void Enter(rtl::TObject* s) { Events.push_back("enter " + static_cast<TComponent*>(s)->Name()); }
  void Exit(rtl::TObject* s) { Events.push_back("exit " + static_cast<TComponent*>(s)->Name()); }
  void Activated(rtl::TObject*) { Events.push_back("activate"); }
};
RTL_IMPLEMENT_CLASS(TFocusForm)

TEST_F(FrameworkTest, FormShowsItsControlsInAWindowClassNamedAfterTheForm) {
  auto* form = NewForm<TFocusForm>("Main");
  form->SetCaption("Main form");
  TTestControl* a = NewControl(form, "A", Bounds(10, 10, 60, 30));
  auto* panel = rtl::Create<TTestControl>(form);
  panel->SetName("Panel");
  panel->SetControlStyle(panel->ControlStyle() + TControlStyle{csAcceptsControls});
  panel->SetBoundsRect(Bounds(10, 60, 200, 100));
  panel->SetParent(form);
  TTestControl* b = NewControl(panel, "B", Bounds(5, 5, 60, 30));
  EXPECT_FALSE(form->HandleAllocated());
  form->Show();
  Settle();

  ASSERT_TRUE(form->HandleAllocated());
  char cls[64];
  win::GetClassNameA(form->Handle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "TFocusForm");
  win::GetClassNameA(b->Handle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "TTestControl");
  EXPECT_EQ(win::GetWindowTextString(form->Handle()), "Main form");
  EXPECT_TRUE(win::IsWindowVisible(form->Handle()));
  EXPECT_TRUE(win::IsWindowVisible(b->Handle()));
  EXPECT_EQ(win::GetParent(b->Handle()), panel->Handle());
  EXPECT_TRUE(a->Showing());
  EXPECT_EQ(FindControl(b->Handle()), b);
  // The child's window sits where its bounds say, in its parent's client area.
  win::RECT r;
  win::GetWindowRect(b->Handle(), &r);
  const win::POINT origin = panel->ClientOrigin();
  EXPECT_EQ(r.left - origin.x, 5);
  EXPECT_EQ(r.top - origin.y, 5);
  // The form's surface shows the control painted in its colour.
  a->SetColor(clRed);
  a->Update();
  Settle();
  int w = 0, h = 0;
  const std::vector<uint32_t> px = Display->ReadSurface(win::display::TSurfaceId(form->Handle()), &w, &h);
  win::RECT wr;
  win::GetWindowRect(form->Handle(), &wr);
  const win::POINT ap = At(a, 3, 3);
  EXPECT_EQ(px[size_t(ap.y - wr.top) * size_t(w) + size_t(ap.x - wr.left)] & 0xFFFFFF, 0xFF0000u);
  form->Free();
}

TEST_F(FrameworkTest, FocusAndTabbingFollowTheTabOrderWithEnterAndExit) {
  auto* form = NewForm<TFocusForm>("Main");
  TTestControl* a = NewControl(form, "A", Bounds(10, 10, 60, 20));
  TTestControl* b = NewControl(form, "B", Bounds(10, 40, 60, 20));
  TTestControl* c = NewControl(form, "C", Bounds(10, 70, 60, 20));
  TTestControl* hidden = NewControl(form, "Hidden", Bounds(10, 100, 60, 20));
  hidden->Hide();
  c->SetTabOrder(0);  // C, A, B
  for (TTestControl* x : {a, b, c}) {
    x->SetOnEnter(rtl::TNotifyEvent(form, &TFocusForm::Enter));
    x->SetOnExit(rtl::TNotifyEvent(form, &TFocusForm::Exit));
  }
  form->SetOnActivate(rtl::TNotifyEvent(form, &TFocusForm::Activated));
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  form->Show();
  Settle();
  // Showing activates the form; the first control in tab order gets the focus.
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(form->ActiveControl(), c);
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(Screen->ActiveForm(), form);

  form->Events.clear();
  Display->InjectKey(win::VK_TAB);
  Settle();
  EXPECT_EQ(form->ActiveControl(), a);
  Display->InjectKey(win::VK_TAB);
  Settle();
  EXPECT_EQ(form->ActiveControl(), b);
  Display->InjectKey(win::VK_TAB);  // wraps, skipping the hidden control
  Settle();
  EXPECT_EQ(form->ActiveControl(), c);
  Display->InjectKeyDown(win::VK_SHIFT);
  Display->InjectKey(win::VK_TAB);
  Display->InjectKeyUp(win::VK_SHIFT);
  Settle();
  EXPECT_EQ(form->ActiveControl(), b);
  EXPECT_EQ(form->Events, (std::vector<std::string>{"exit C", "enter A", "exit A", "enter B", "exit B", "enter C",
                                                    "exit C", "enter B"}));
  // Tab went to the form as a dialog key: the controls never saw it.
  EXPECT_EQ(a->Keys.find("D9"), std::string::npos);

  // Clicking a control focuses it; disabling the focused control moves
  // the form's active control away.
  Click(a);
  EXPECT_TRUE(a->Focused());
  a->SetEnabled(false);
  EXPECT_NE(form->ActiveControl(), a);
  EXPECT_FALSE(a->CanFocus());
  EXPECT_THROW(form->SetActiveControl(hidden), rtl::EInvalidOperation);
  form->Free();
}

class TKeyForm : public TForm {
  RTL_DECLARE_CLASS(TKeyForm, TForm)
 public:
  TKeyForm(rtl::TComponent* AOwner, TCreateNew tag) : TForm(AOwner, tag) {}
  std::string Seen;
  void FormKeyDown(rtl::TObject*, rtl::Word& Key, TShiftState) {
    Seen += "F" + std::to_string(Key) + " ";
    if (Key == 'X') Key = 0;
  }
};
RTL_IMPLEMENT_CLASS(TKeyForm)

TEST_F(FrameworkTest, KeysReachKeyDownAndKeyPressAndAClearedKeyMakesNoCharacter) {
  auto* form = NewForm<TKeyForm>("Main");
  TTestControl* a = NewControl(form, "A", Bounds(10, 10, 60, 20));
  form->Show();
  Settle();
  ASSERT_TRUE(a->Focused());
  Display->InjectKey('A');
  Settle();
  EXPECT_EQ(a->Keys, "D65 Pa ");
  // KeyPreview: the form's KeyDown first; a key it clears goes no further
  // and types nothing.
  form->SetKeyPreview(true);
  form->SetOnKeyDown(TKeyEvent(form, &TKeyForm::FormKeyDown));
  a->Keys.clear();
  Display->InjectKey('B');
  Display->InjectKey('X');
  Settle();
  EXPECT_EQ(form->Seen, "F66 F88 ");
  EXPECT_EQ(a->Keys, "D66 Pb ");
  form->Free();
}

}  // namespace
}  // namespace fwtest
