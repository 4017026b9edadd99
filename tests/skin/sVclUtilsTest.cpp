// A skin change across forms: broadcasts reach forms last-created first
// and graphic children by direct dispatch, stop at a child being
// destroyed; forms with a provider are frozen and released in WM_SETREDRAW
// pairs; the list of provider forms.
#include "skin/engine/sVclUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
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

}  // namespace
