// A skin change across forms: broadcasts reach forms last-created first
// and graphic children by direct dispatch, stop at a child being
// destroyed; forms with a provider are frozen and released in WM_SETREDRAW
// pairs; the list of provider forms.
#include "skin/engine/sVclUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Messages.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

std::vector<std::string> Trace;

// A form that records the skin commands and WM_SETREDRAW it hears and,
// with a provider, answers command 4 with it (and 7 with 1).
class TTracingForm : public gui::TForm, public skin::TacProviderLink {
 public:
  TTracingForm(rtl::TComponent* AOwner, gui::TCreateNew Tag) : gui::TForm(AOwner, Tag) {}
  skin::TsSkinManager* Manager = nullptr;  // nil: no provider
  bool InAnimation = false;
  // Runs first for every message the form hears (a receiver's own code).
  std::function<void(TTracingForm*, const rtl::TMessage&)> Hook;

  skin::TsSkinManager* ProviderManager() override { return Manager; }
  void SetInAnimation(bool Value) override { InAnimation = Value; }
  bool DrawsNonClientArea() override { return false; }

  void WndProc(rtl::TMessage& Message) override {
    if (Hook) {
      const rtl::TObjectWatch alive(this);
      Hook(this, Message);
      if (!alive.Alive()) return;
    }
    if (Message.Msg == skin::SkinCommandMessage) {
      const auto command = skin::SkinCommandOf(Message.WParam);
      if (command == skin::scGetProvider && Manager) {
        Message.Result = win::LRESULT(static_cast<skin::TacProviderLink*>(this));
        return;
      }
      if (command == skin::scIsSkinned && Manager) {
        Message.Result = 1;
        return;
      }
      if (command != skin::scIsSkinned) Trace.push_back(Name() + ":" + std::to_string(command));
    } else if (Message.Msg == win::WM_SETREDRAW) {
      Trace.push_back(Name() + ":redraw" + std::to_string(Message.WParam));
    }
    gui::TForm::WndProc(Message);
  }

 protected:
  // As a provider does when it goes.
  void Destruct() override {
    if (Manager) skin::UnregisterSkinnedForm(this);
    gui::TForm::Destruct();
  }
};

// A graphic control that records what reaches it.
class TTracingLabel : public gui::TGraphicControl {
 public:
  explicit TTracingLabel(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  std::function<void()> OnCommand;
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage) {
      Trace.push_back(Name() + ":" + std::to_string(skin::SkinCommandOf(Message.WParam)));
      if (OnCommand) return OnCommand();
    }
    gui::TGraphicControl::WndProc(Message);
  }
};

class SkinChangeTest : public ::testing::Test {
 protected:
  void SetUp() override { Trace.clear(); }
  void TearDown() override {
    for (auto* form : Forms) form->Free();
    skin::SkinnedForms.clear();
  }
  TTracingForm* NewForm(const std::string& Name, bool WithProvider) {
    auto* form = rtl::Create<TTracingForm>(gui::Application, gui::CreateNew);
    form->SetName(Name);
    form->SetBounds(10, 10, 200, 150);
    if (WithProvider) {
      form->Manager = Skin.get();
      skin::RegisterSkinnedForm(form);
    }
    form->Show();
    Forms.push_back(form);
    return form;
  }
  rtl::TMessage Command(skin::TSkinCommand C) {
    rtl::TMessage message;
    skin::MakeCommandMessage(skin::SkinCommandMessage, skin::SkinCommandWParam(C), win::LPARAM(Skin.get()), message);
    return message;
  }

  skintest::TTestSkin Skin;
  std::vector<TTracingForm*> Forms;
};

TEST_F(SkinChangeTest, BroadcastsReachFormsLastCreatedFirstThenProviderFormsAndGraphicChildren) {
  NewForm("A", false);
  auto* b = NewForm("B", false);
  NewForm("P", true);
  NewForm("C", false);
  auto* label = rtl::Create<TTracingLabel>(b);
  label->SetName("L");
  label->SetParent(b);
  rtl::TMessage message = Command(skin::scSkinRefresh);
  skin::BroadcastToAllForms(message);
  // Plain forms from the last created; the provider form, which answers
  // command 7, after them through the list.
  EXPECT_EQ(Trace, (std::vector<std::string>{"C:3", "B:3", "L:3", "A:3", "P:3"}));
}

TEST_F(SkinChangeTest, ABroadcastStopsAtAChildBeingDestroyed) {
  auto* form = NewForm("F", false);
  std::vector<TTracingLabel*> labels;
  for (const char* name : {"L1", "L2", "L3"}) {
    auto* label = rtl::Create<TTracingLabel>(form);
    label->SetName(name);
    label->SetParent(form);
    labels.push_back(label);
  }
  // Marked as being destroyed, as its destructor would.
  labels[1]->Destroying();
  rtl::TMessage message = Command(skin::scSkinRefresh);
  skin::BroadcastToChildControls(form, message);
  EXPECT_EQ(Trace, (std::vector<std::string>{"L1:3"}));
}

TEST_F(SkinChangeTest, FormsWithTheManagersProviderAreFrozenAndReleasedInPairs) {
  auto* p = NewForm("P", true);
  NewForm("Q", true);
  NewForm("Plain", false);
  auto other = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  auto* r = NewForm("R", true);
  r->Manager = other.get();  // another manager's form takes no part
  skin::FreezeFormsForSkinChange(Skin.get());
  EXPECT_TRUE(p->InAnimation);
  EXPECT_TRUE(skin::AnimationRunning);
  EXPECT_FALSE(r->InAnimation);
  rtl::TMessage message = Command(skin::scSkinRefresh);
  skin::BroadcastToAllForms(message);
  skin::ReleaseFormsAfterSkinChange(Skin.get(), false);
  EXPECT_FALSE(p->InAnimation);
  EXPECT_FALSE(skin::AnimationRunning);
  std::vector<std::string> redraws;
  for (const auto& entry : Trace)
    if (entry.find("redraw") != std::string::npos || entry == "Plain:3") redraws.push_back(entry);
  EXPECT_EQ(redraws, (std::vector<std::string>{"P:redraw0", "Q:redraw0", "Plain:3", "P:redraw1", "Q:redraw1",
                                               "P:redraw1", "Q:redraw1"}));
}

// A receiver frees another provider form, or its own, in the middle of
// each walk over the forms: the walk goes on with the forms that remain
// and never touches the freed one (the sanitizer build and valgrind see
// the reads).
TEST_F(SkinChangeTest, AFormFreedByAReceiverDuringAWalkIsLeftAlone) {
  struct TCase {
    const char* Walk;
    uint32_t Msg;
    win::WPARAM WParam;  // 0xFFFF: any
    bool FreesItself;
    bool FromChild = false;  // the form's control frees it
  };
  const uint32_t redraw = win::WM_SETREDRAW;
  const TCase cases[] = {
      {"freeze", redraw, 0, false},
      {"release", redraw, 1, false},
      {"release", win::WM_PAINT, 0xFFFF, false},
      {"broadcast", skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinChanging), false},
      {"broadcast", skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinChanging), true},
      {"broadcast", skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinChanging), true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Walk) + " " + std::to_string(c.Msg) + (c.FreesItself ? " itself" : "") +
                 (c.FromChild ? " from a child" : ""));
    Trace.clear();
    auto* a = NewForm("A", true);
    auto* b = NewForm("B", true);
    auto* d = NewForm("D", true);
    auto* victim = c.FreesItself ? a : b;
    bool done = false;
    const auto freeVictim = [&] {
      done = true;
      std::erase(Forms, victim);
      victim->Free();
    };
    if (c.FromChild) {
      auto* label = rtl::Create<TTracingLabel>(a);
      label->SetParent(a);
      label->OnCommand = [&] {
        if (!done) freeVictim();
      };
    } else {
      a->Hook = [&](TTracingForm*, const rtl::TMessage& m) {
        if (!done && m.Msg == c.Msg && (c.WParam == 0xFFFF || m.WParam == c.WParam)) freeVictim();
      };
    }
    const std::string walk = c.Walk;
    if (walk == "freeze") {
      skin::FreezeFormsForSkinChange(Skin.get());
    } else if (walk == "release") {
      skin::FreezeFormsForSkinChange(Skin.get());
      a->Invalidate();
      skin::ReleaseFormsAfterSkinChange(Skin.get(), true);
    } else {
      rtl::TMessage message = Command(skin::scSkinChanging);
      skin::BroadcastToAllForms(message);
    }
    EXPECT_TRUE(done);
    // The form after the freed one still takes part.
    const std::string heard = walk == "broadcast" ? "D:16" : walk == "freeze" ? "D:redraw0" : "D:redraw1";
    EXPECT_NE(std::find(Trace.begin(), Trace.end(), heard), Trace.end());
    EXPECT_EQ(skin::SkinnedForms.size(), 2u);
    skin::ReleaseFormsAfterSkinChange(Skin.get(), false);
    for (auto* form : Forms) form->Free();
    Forms.clear();
    (void)d;
  }
}

// A control that raises as it hears of the change: the forms frozen for it
// are released again and the painting of skinned windows goes on; a
// removal ends as one.
TEST_F(SkinChangeTest, AChangeThatRaisesReleasesTheFormsItFroze) {
  for (auto command : {skin::scSkinRefresh, skin::scSkinLoaded, skin::scSkinRemoved}) {
    SCOPED_TRACE(command);
    const std::string name = "P" + std::to_string(command);
    auto* p = NewForm(name, true);
    auto* label = rtl::Create<TTracingLabel>(p);
    label->SetParent(p);
    label->OnCommand = [command, label] {
      if (Trace.back() == label->Name() + ":" + std::to_string(command)) throw rtl::Exception("refused");
    };
    label->SetName("L");
    if (command == skin::scSkinRemoved) {
      // Removing the skin freezes nothing; the manager is no longer removing.
      EXPECT_THROW(Skin->SetActive(false), rtl::Exception);
      EXPECT_FALSE(Skin->SkinRemoving);
      label->Free();
      break;
    }
    EXPECT_THROW(command == skin::scSkinRefresh ? Skin->RepaintForms(true) : Skin->SendNewSkin(true), rtl::Exception);
    EXPECT_FALSE(skin::AnimationRunning);
    EXPECT_FALSE(p->InAnimation);
    EXPECT_EQ(Trace.back(), name + ":redraw1");
    EXPECT_FALSE(skin::SkinBroadcasting);
    EXPECT_TRUE(Skin->SkinData->Active);
    label->Free();
    Trace.clear();
  }
}

// The forms the skin-change animation was run on.
std::vector<gui::TCustomForm*> Animated;

// Runs the skin change's freeze, release with animation and broadcast,
// recording the forms animated instead of animating them.
void ChangeSkinOfForms(skin::TsSkinManager* Manager, bool Prepare) {
  const auto saved = skin::SkinChangeAnimation;
  skin::SkinChangeAnimation = [](gui::TCustomForm* Form, rtl::Integer, uint8_t, rtl::Integer) {
    Animated.push_back(Form);
  };
  Animated.clear();
  if (Prepare) skin::PrepareSkinChangingAnimation(Manager);
  skin::FreezeFormsForSkinChange(Manager);
  rtl::TMessage message;
  skin::MakeCommandMessage(skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRefresh),
                           win::LPARAM(Manager), message);
  skin::BroadcastToAllForms(message);
  skin::ReleaseFormsAfterSkinChange(Manager, true);
  skin::SkinChangeAnimation = saved;
}

bool Traced(const std::string& Entry) { return std::find(Trace.begin(), Trace.end(), Entry) != Trace.end(); }

// With the application minimized no form is frozen, released or animated
// and the animation flag stays as it was; the same forms restored are.
TEST_F(SkinChangeTest, AMinimizedApplicationFreezesReleasesAndAnimatesNothing) {
  gui::TForm* main = nullptr;
  gui::Application->CreateForm(main);
  ASSERT_EQ(gui::Application->MainForm(), main);
  main->Show();
  auto* p = NewForm("P", true);
  win::ShowWindow(main->Handle(), win::SW_MINIMIZE);
  ASSERT_TRUE(win::IsIconic(main->Handle()));
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    Trace.clear();
    skin::AnimationRunning = flag;
    ChangeSkinOfForms(Skin.get(), true);
    EXPECT_EQ(skin::AnimationRunning, flag);
    EXPECT_FALSE(p->InAnimation);
    EXPECT_FALSE(Traced("P:redraw0"));
    EXPECT_FALSE(Traced("P:redraw1"));
    EXPECT_TRUE(Animated.empty());
    EXPECT_TRUE(Traced("P:3"));  // it still hears of the change
  }
  skin::AnimationRunning = false;
  win::ShowWindow(main->Handle(), win::SW_RESTORE);
  ASSERT_FALSE(win::IsIconic(main->Handle()));
  Trace.clear();
  ChangeSkinOfForms(Skin.get(), true);
  EXPECT_TRUE(Traced("P:redraw0"));
  EXPECT_TRUE(Traced("P:redraw1"));
  EXPECT_EQ(Animated, (std::vector<gui::TCustomForm*>{p}));
  EXPECT_FALSE(skin::AnimationRunning);
  main->Free();
}

// A provider form inside another control, or an MDI child, hears the
// change but is never frozen or animated on its own; a top-level one is.
TEST_F(SkinChangeTest, ParentedAndMdiChildFormsAreNeverFrozenOnTheirOwn) {
  gui::TForm* main = nullptr;
  gui::Application->CreateForm(main);
  main->SetFormStyle(gui::fsMDIForm);
  main->SetBounds(0, 0, 400, 300);
  main->Show();
  auto* host = NewForm("Host", false);
  auto* inside = NewForm("In", true);
  inside->SetParent(host);
  auto* child = rtl::Create<TTracingForm>(gui::Application, gui::CreateNew);
  child->SetName("M");
  child->Manager = Skin.get();
  child->SetFormStyle(gui::fsMDIChild);
  skin::RegisterSkinnedForm(child);
  child->Show();
  Forms.push_back(child);
  auto* top = NewForm("Top", true);
  ASSERT_TRUE(inside->Visible());
  ASSERT_TRUE(child->Visible());
  Trace.clear();
  ChangeSkinOfForms(Skin.get(), true);
  for (const char* name : {"In", "M"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Traced(std::string(name) + ":redraw0"));
    EXPECT_TRUE(Traced(std::string(name) + ":3"));
  }
  EXPECT_FALSE(inside->InAnimation);
  EXPECT_FALSE(child->InAnimation);
  EXPECT_TRUE(Traced("Top:redraw0"));
  EXPECT_EQ(Animated, (std::vector<gui::TCustomForm*>{top}));
  // Forms is freed children first.
  std::erase(Forms, host);
  Forms.push_back(host);
  for (auto* form : Forms) form->Free();
  Forms.clear();
  skin::SkinnedForms.clear();
  main->Free();
}

TEST(SkinnedFormsList, UnregisteringMovesTheLastEntryIntoTheSlot) {
  auto* a = reinterpret_cast<gui::TForm*>(0x10);
  auto* b = reinterpret_cast<gui::TForm*>(0x20);
  auto* c = reinterpret_cast<gui::TForm*>(0x30);
  for (auto* f : {a, b, c}) skin::RegisterSkinnedForm(f);
  skin::UnregisterSkinnedForm(reinterpret_cast<gui::TForm*>(0x40));
  EXPECT_EQ(skin::SkinnedForms, (std::vector<gui::TForm*>{a, b, c}));
  skin::UnregisterSkinnedForm(a);
  EXPECT_EQ(skin::SkinnedForms, (std::vector<gui::TForm*>{c, b}));
  skin::UnregisterSkinnedForm(b);
  skin::UnregisterSkinnedForm(c);
  EXPECT_TRUE(skin::SkinnedForms.empty());
}

}  // namespace

namespace {

// A graphic control that fills itself with one colour and, when asked, a
// fuchsia top-left pixel.
class TSwatch : public gui::TGraphicControl {
 public:
  explicit TSwatch(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  gui::TColor Fill = gui::clBlue;
  bool FuchsiaCorner = false;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect({0, 0, Width(), Height()});
    if (FuchsiaCorner) {
      Canvas()->Brush()->SetColor(gui::clFuchsia);
      Canvas()->FillRect({0, 0, 1, 1});
    }
  }
};

TEST(GraphicChildren, PaintedOverTheBackgroundAndLeftOutWhenTheirCornerIsFuchsia) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0, 100, 60);
  auto* shown = rtl::Create<TSwatch>(form.Form);
  shown->SetParent(panel);
  shown->SetBounds(10, 10, 20, 20);
  auto* hidden = rtl::Create<TSwatch>(form.Form);
  hidden->SetParent(panel);
  hidden->SetBounds(50, 10, 20, 20);
  hidden->FuchsiaCorner = true;
  auto target = skintest::Filled32(120, 80, 0xFF000000);
  skin::PaintGraphicControls(target->Canvas()->Handle(), panel, {5, 5}, false);
  EXPECT_EQ(skintest::At(target.get(), 20, 20) & 0xFFFFFF, 0x0000FFu);  // blue, moved by the offset
  EXPECT_EQ(skintest::At(target.get(), 60, 20) & 0xFFFFFF, 0u);          // left out
  EXPECT_EQ(skintest::At(target.get(), 4, 4) & 0xFFFFFF, 0u);
  // An empty clip paints nothing and tells the control it is half visible.
  panel->Commands.clear();
  win::HDC dc = target->Canvas()->Handle();
  win::IntersectClipRect(dc, 0, 0, 0, 0);
  shown->Fill = gui::clRed;
  skin::PaintGraphicControls(dc, panel, {5, 5}, false);
  EXPECT_EQ(skintest::At(target.get(), 20, 20) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(panel->Commands, std::vector<uint16_t>{skin::scSetHalfVisible});
}

// A windowed child that runs an action when it is told a skin command.
class TCommandReceiver : public gui::TCustomPanel {
 public:
  explicit TCommandReceiver(rtl::TComponent* AOwner) : gui::TCustomPanel(AOwner) {}
  std::function<void()> OnCommand;

  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && OnCommand) {
      std::exchange(OnCommand, nullptr)();
      return;
    }
    inherited::WndProc(Message);
  }
};

// A child told to repaint may free its parent (and so itself and its
// siblings): the walk ends there instead of reading the freed parent.
TEST(ChildRepaint, AChildThatFreesItsParentEndsTheWalk) {
  skintest::TTestForm form;
  for (int victim : {0, 1}) {
    SCOPED_TRACE(victim);
    auto* parent = rtl::Create<gui::TCustomPanel>(nullptr);
    parent->SetParent(form.Form);
    parent->SetBounds(0, 0, 100, 60);
    TCommandReceiver* children[3];
    for (int k = 0; k < 3; ++k) {
      children[k] = rtl::Create<TCommandReceiver>(parent);
      children[k]->SetParent(parent);
      children[k]->SetBounds(10 * k, 0, 10, 10);
      children[k]->HandleNeeded();
    }
    int told = 0;
    for (TCommandReceiver* child : children) child->OnCommand = [&told] { ++told; };
    children[victim]->OnCommand = [&told, parent] {
      ++told;
      parent->Free();
    };
    skin::RepaintChildControls(parent);
    EXPECT_EQ(told, victim + 1);
  }
}

// A graphic child that runs an action while it paints.
class TPaintAction : public gui::TGraphicControl {
 public:
  explicit TPaintAction(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  std::function<void()> OnPaint;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(gui::clBlue);
    Canvas()->FillRect({0, 0, Width(), Height()});
    if (OnPaint) std::exchange(OnPaint, nullptr)();
  }
};

// The same for graphic children painted through the work image, also when
// the control paints a copy of itself.
TEST(GraphicChildren, AChildThatFreesTheControlWhilePaintingEndsThePainting) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  for (bool copying : {false, true}) {
    SCOPED_TRACE(copying);
    auto* panel = rtl::Create<skintest::TSkinnedPanel>(nullptr);
    panel->SetParent(form.Form);
    panel->SetBounds(0, 0, 100, 60);
    if (copying) panel->SetControlState(panel->ControlState() + gui::TControlState{gui::csPaintCopy});
    TPaintAction* children[2];
    for (int k = 0; k < 2; ++k) {
      children[k] = rtl::Create<TPaintAction>(panel);
      children[k]->SetParent(panel);
      children[k]->SetBounds(10 + 30 * k, 10, 20, 20);
    }
    children[0]->OnPaint = [panel] { panel->Free(); };
    auto target = skintest::Filled32(120, 80, 0xFF000000);
    skin::PaintGraphicControls(target->Canvas()->Handle(), panel, {0, 0}, false);
    EXPECT_EQ(skintest::At(target.get(), 50, 20) & 0xFFFFFF, 0u);  // the second child was never painted
  }
}

// Child windows that count the repaints they are told; one goes away when
// told.
std::vector<win::HWND> gRepainted;
win::HWND gGoesOnRepaint = nullptr;
win::LRESULT RepaintCountingProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  if (m == skin::SkinCommandMessage) {
    gRepainted.push_back(h);
    if (h == gGoesOnRepaint) win::DestroyWindow(h);
    return 0;
  }
  return win::DefWindowProcA(h, m, w, l);
}

TEST(ChildRepaint, AChildWindowGoneWhenToldLeavesTheOthersTold) {
  win::WNDCLASSA wc{};
  if (!win::GetClassInfoA(nullptr, "RepaintCounting", &wc)) {
    wc.lpfnWndProc = RepaintCountingProc;
    wc.lpszClassName = "RepaintCounting";
    win::RegisterClassA(&wc);
  }
  win::HWND parent = win::CreateWindowExA(0, "RepaintCounting", "", win::WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
  std::vector<win::HWND> children;
  for (int k = 0; k < 3; ++k)
    children.push_back(win::CreateWindowExA(0, "RepaintCounting", "", win::WS_CHILD | win::WS_VISIBLE, 10 * k, 0, 10, 10,
                                            parent, nullptr, nullptr, nullptr));
  std::vector<win::HWND> order;
  for (win::HWND c = win::GetTopWindow(parent); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) order.push_back(c);
  gRepainted.clear();
  gGoesOnRepaint = order[1];
  skin::RepaintChildWindows(parent);
  gGoesOnRepaint = nullptr;
  EXPECT_EQ(gRepainted, order);
  win::DestroyWindow(parent);
}

}  // namespace
