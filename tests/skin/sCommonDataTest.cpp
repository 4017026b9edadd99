// Per-control skin state on real controls of the headless display: the
// skin commands a control with skin state answers, what commands of
// another manager leave alone, colours through transparent sections,
// background requests through transparent children, section names and
// the uniform-background rule.
#include "skin/engine/sCommonData.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/controls/Button.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Painting.h"
#include "skin/windows/sSkinProvider.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sStyleSimply.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using skin::SkinCommandWParam;
using skintest::TSkinnedPanel;

class CommonDataTest : public ::testing::Test {
 protected:
  skintest::TTestSkin Skin;
  skintest::TTestForm Form;
};

TEST_F(CommonDataTest, CommandSevenIsAnsweredOnlyByControlsWithSkinStateAndOnlyUnderItsNumber) {
  auto* skinned = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto* plain = Form.Add<gui::TPanel>(nullptr, "", 0, 50);
  EXPECT_EQ(skin::SendSkinCommand(skinned->Handle(), skin::scIsSkinned, 0), 1);
  EXPECT_EQ(skin::SendSkinCommand(plain->Handle(), skin::scIsSkinned, 0), 0);
  EXPECT_TRUE(skin::WindowAnswersSkinCommand(skinned->Handle(), skin::scIsSkinned));
  // The registered name's number is not the one in use.
  const win::UINT registered = win::RegisterWindowMessageA("VA_RIZADIVO");
  ASSERT_NE(registered, skin::SkinCommandMessage);
  EXPECT_EQ(win::SendMessageA(skinned->Handle(), registered, SkinCommandWParam(skin::scIsSkinned), 0), 0);
}

TEST_F(CommonDataTest, SkinChangesOfAnotherManagerChangeNothing) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  skin::TsCommonData* data = panel->SkinData;
  ASSERT_TRUE(data->Skinned());
  const rtl::Integer section = data->SectionIndex;
  auto other = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  for (auto command : {skin::scSkinLoaded, skin::scSkinRemoved, skin::scSkinRefresh}) {
    data->BgChanged = false;
    data->Updating = false;
    skin::SendSkinCommand(panel->Handle(), command, win::LPARAM(other.get()));
    EXPECT_EQ(data->SectionIndex, section) << command;
    EXPECT_FALSE(data->BgChanged) << command;
    EXPECT_FALSE(data->Updating) << command;
  }
  // From its own manager, command 2 forgets the indexes and holds painting.
  skin::SendSkinCommand(panel->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
  EXPECT_EQ(data->SectionIndex, -1);
  EXPECT_TRUE(data->Updating);
  skin::SendSkinCommand(panel->Handle(), skin::scSkinLoaded, win::LPARAM(Skin.get()));
  EXPECT_EQ(data->SectionIndex, section);
}

TEST_F(CommonDataTest, ColourThroughTransparentSectionsMixesWithTheParent) {
  // The parent is a plain panel whose colour is black.
  auto* parent = Form.Add<gui::TPanel>(nullptr, "", 0, 0, 200, 200);
  parent->SetColor(gui::clBlack);
  struct TCase {
    const char* Section;
    uint32_t Expected;
  } cases[] = {
      {"SOLID", skintest::SolidColor},
      {"HALF", 0x808080},         // 127.5 rounds to the even 128
      {"QUARTER", 0x00BF00},      // 75 % of the section colour: 191.25
      {"THREEQUARTER", 0x004000}, // 25 %: 63.75
      {"CLEAR", 0x000000},        // the parent's colour
  };
  for (const auto& c : cases) {
    auto* child = Form.Add<TSkinnedPanel>(parent, c.Section, 10, 10);
    EXPECT_EQ(uint32_t(skin::SendSkinCommand(child->Handle(), skin::scGetColor, 0)), c.Expected) << c.Section;
    EXPECT_EQ(uint32_t(child->SkinData->GetStateColor(0)), c.Expected) << c.Section;
  }
  // Unskinned, or with its own colour, a control answers its own colour.
  auto* custom = Form.Add<TSkinnedPanel>(parent, "HALF", 10, 10);
  custom->SetColor(gui::TColor(0x123456));
  custom->SkinData->SetCustomColor(true);
  EXPECT_EQ(skin::SendSkinCommand(custom->Handle(), skin::scGetColor, 0), 0x123456);
}

// A parent whose answer to a child's question (its colour, 21; its skin
// state, 36) reads the skin anew, replacing the manager's sections, or
// frees the child that asked: the child's colour comes from what it held
// before it asked, and nothing of the old sections or of the child is read
// after (the sanitizer build sees the reads).
TEST_F(CommonDataTest, AParentsAnswerThatReloadsTheSkinOrFreesTheChildIsSurvived) {
  struct TAnsweringParent : TSkinnedPanel {
    using TSkinnedPanel::TSkinnedPanel;
    uint16_t On = 0;
    std::function<void()> Then;

   protected:
    void Heard(rtl::TMessage& Message) override {
      if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == On && Then)
        std::exchange(Then, nullptr)();
    }
  };
  enum TAsk { askColour, askStateColour, askTransparency, askSkinLoaded };
  struct TCase {
    const char* What;
    TAsk Ask;
    bool FreeChild;
  };
  const TCase cases[] = {
      {"colour, reload", askColour, false},
      {"state colour, reload", askStateColour, false},
      {"transparency, reload", askTransparency, false},
      {"transparency, child freed", askTransparency, true},
      {"skin loaded, child freed", askSkinLoaded, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const bool colour = c.Ask == askColour || c.Ask == askStateColour;
    auto* parent = Form.Add<TAnsweringParent>(nullptr, "SOLID", 0, 0, 200, 200);
    auto* child = Form.Add<TSkinnedPanel>(parent, colour ? "HALF" : "CLEAR", 10, 10);
    ASSERT_TRUE(child->SkinData->Skinned());
    const rtl::TObjectWatch childAlive(child);
    parent->On = colour ? skin::scGetColor : skin::scSkinState;
    parent->Then = [&, child] {
      if (c.FreeChild)
        child->Free();
      else
        Skin->SetSkinName(Skin->SkinName());
    };
    // The mean of the section's white and the parent's red.
    const uint32_t mean = 0x8080FF;
    switch (c.Ask) {
      case askColour:
        EXPECT_EQ(uint32_t(skin::SendSkinCommand(child->Handle(), skin::scGetColor, 0)), mean);
        break;
      case askStateColour:
        EXPECT_EQ(uint32_t(child->SkinData->GetStateColor(0)), mean);
        break;
      case askTransparency:
        skin::SendSkinCommand(child->Handle(), skin::scSkinState, 1);
        break;
      case askSkinLoaded:
        skin::SendSkinCommand(child->Handle(), skin::scSkinLoaded, win::LPARAM(Skin.get()));
        break;
    }
    EXPECT_FALSE(parent->Then);  // the parent was asked
    EXPECT_EQ(childAlive.Alive(), !c.FreeChild);
    parent->Free();
  }
}

// A control taking its colours from the skin whose own handler of the new
// colour reads the skin anew, or frees the control: its font colour comes
// from the section it had, and its state is not touched after it is gone.
TEST_F(CommonDataTest, AControlWhoseColourChangeReloadsTheSkinOrFreesItIsSurvived) {
  struct TColourChanged : TSkinnedPanel {
    using TSkinnedPanel::TSkinnedPanel;
    std::function<void()> Then;

   protected:
    void Heard(rtl::TMessage& Message) override {
      if (Message.Msg == win::CM_COLORCHANGED && Then) std::exchange(Then, nullptr)();
    }
  };
  const auto make = [&] {
    auto* panel = Form.Add<TColourChanged>(nullptr, "SOLID", 0, 0);
    panel->SkinData->KindCode = 5;  // a kind that takes its colours from the skin
    panel->SetColor(gui::clWhite);
    panel->Font()->SetColor(gui::clWhite);
    return panel;
  };
  // The colours of a control left alone.
  auto* plain = make();
  skin::SendSkinCommand(plain->Handle(), skin::scSkinRefresh, win::LPARAM(Skin.get()));
  ASSERT_EQ(uint32_t(plain->Color()), skintest::SolidColor);
  for (const bool freeIt : {false, true}) {
    SCOPED_TRACE(freeIt ? "freed" : "reload");
    auto* panel = make();
    const rtl::TObjectWatch alive(panel);
    bool asked = false;
    panel->Then = [&, panel] {
      asked = true;
      if (freeIt)
        panel->Free();
      else
        Skin->SetSkinName(Skin->SkinName());
    };
    skin::SendSkinCommand(panel->Handle(), skin::scSkinRefresh, win::LPARAM(Skin.get()));
    EXPECT_TRUE(asked);
    ASSERT_EQ(alive.Alive(), !freeIt);
    if (freeIt) continue;
    EXPECT_EQ(panel->Color(), plain->Color());
    EXPECT_EQ(panel->Font()->Color(), plain->Font()->Color());
    panel->Free();
  }
}

// An edit with skin state whose own handler of a new colour or font frees
// it, and a panel whose label frees the panel as its font colour changes:
// the skin's removal gives the colours back no further and touches nothing
// of them after.
TEST_F(CommonDataTest, AControlFreedAsTheSkinsRemovalGivesItsColoursBackIsNotTouchedAfter) {
  struct TSkinnedEdit : gui::TEdit {
    explicit TSkinnedEdit(rtl::TComponent* AOwner) : gui::TEdit(AOwner) {}
    skin::TsCommonData* SkinData = nullptr;
    win::UINT FreeOn = 0;
    void WndProc(rtl::TMessage& Message) override {
      if (FreeOn && Message.Msg == FreeOn) return Free();
      const rtl::TObjectWatch alive(this);
      if (Message.Msg == skin::SkinCommandMessage && (skin::HandleSkinCommand(Message, SkinData) || !alive.Alive()))
        return;
      gui::TEdit::WndProc(Message);
    }

   protected:
    void Construct() override {
      gui::TEdit::Construct();
      SkinData = rtl::Create<skin::TsCommonData>(this, true);
    }
    void Destruct() override {
      rtl::FreeAndNil(SkinData);
      gui::TEdit::Destruct();
    }
  };
  struct TFreeingLabel : gui::TLabel {
    explicit TFreeingLabel(rtl::TComponent* AOwner) : gui::TLabel(AOwner) {}
    bool Armed = false;
    void WndProc(rtl::TMessage& Message) override {
      if (Armed && Message.Msg == win::CM_FONTCHANGED && Parent()) return Parent()->Free();
      gui::TLabel::WndProc(Message);
    }
  };
  for (const win::UINT on : {win::UINT(win::CM_COLORCHANGED), win::UINT(win::CM_FONTCHANGED)}) {
    SCOPED_TRACE(on);
    auto* edit = Form.Add<TSkinnedEdit>(nullptr, "", 0, 0);
    edit->SkinData->SetSkinSection("SOLID");
    edit->SetColor(gui::clRed);
    edit->Font()->SetColor(gui::clRed);
    edit->FreeOn = on;
    const rtl::TObjectWatch alive(edit);
    skin::SendSkinCommand(edit->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
    EXPECT_FALSE(alive.Alive());
  }
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  for (int i = 0; i < 2; ++i) {
    auto* label = rtl::Create<TFreeingLabel>(Form.Form);
    label->SetParent(panel);
    label->Font()->SetColor(gui::clRed);
    label->Armed = true;
  }
  const rtl::TObjectWatch alive(panel);
  skin::SendSkinCommand(panel->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
  EXPECT_FALSE(alive.Alive());
}

TEST_F(CommonDataTest, BackgroundRequestThroughATransparentChildAddsItsOffsets) {
  auto* parent = Form.Add<TSkinnedPanel>(nullptr, "GRAD", 0, 0, 200, 200);
  auto* child = Form.Add<TSkinnedPanel>(parent, "CLEAR", 7, 5);
  auto* grandchild = Form.Add<TSkinnedPanel>(child, "CLEAR", 3, 2);
  parent->SkinData->InitCacheBitmap();
  skin::TBgRequest request;
  skin::SendSkinCommand(grandchild->Handle(), skin::scGetBackground, win::LPARAM(&request));
  EXPECT_EQ(request.Kind, 2);
  EXPECT_EQ(request.Bmp, parent->SkinData->CacheBitmap);
  EXPECT_EQ(request.X, 10);
  EXPECT_EQ(request.Y, 7);
  skin::TParentBgInfo info;
  grandchild->SkinData->GetParentBgInfo(info);
  // The record places the parent in the image; painters add the control's
  // own offset.
  EXPECT_TRUE(info.Ready);
  EXPECT_EQ(info.X, 7);
  EXPECT_EQ(info.Y, 5);
}

// A state whose picture is not made yet gives no bitmap for a see-through
// or gradient section: magenta, "nothing to copy".
TEST_F(CommonDataTest, ABackgroundRequestToAStateWithoutItsPictureGetsNoBitmap) {
  auto* panel = Form.Add<gui::TPanel>(nullptr, "", 0, 0);
  rtl::TOwnedPtr<skin::TsCommonData> data(rtl::Create<skin::TsCommonData>(panel, false));
  for (const char* section : {"HALF", "GRAD"}) {
    SCOPED_TRACE(section);
    data->SetSkinSection(section);
    ASSERT_EQ(data->CacheBitmap, nullptr);
    skin::TBgRequest request;
    data->AnswerBgRequest(request, 0, panel->Handle());
    EXPECT_EQ(request.Kind, 1);
    EXPECT_EQ(uint32_t(request.Color), 0xFF00FFu);
    EXPECT_EQ(request.Bmp, nullptr);
  }
}

TEST_F(CommonDataTest, BackgroundRequestWithFillPaintsAPlainControlsStateColour) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto target = skintest::Filled32(8, 8, 0xFF000000);
  skin::TBgRequest request;
  request.Fill = 1;
  request.DC = target->Canvas()->Handle();
  request.Rect = {2, 2, 6, 6};
  skin::SendSkinCommand(panel->Handle(), skin::scGetBackground, win::LPARAM(&request));
  EXPECT_EQ(request.Kind, 1);
  EXPECT_EQ(uint32_t(request.Color), skintest::SolidColor);
  EXPECT_EQ(skintest::At(target.get(), 3, 3) & 0xFFFFFF, 0xFF0000u);  // red, in pixel order
  EXPECT_EQ(skintest::At(target.get(), 1, 1) & 0xFFFFFF, 0u);
}

TEST_F(CommonDataTest, SectionNamesAreUpperCasedAndKindsChooseDefaults) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "", 0, 0);
  skin::TsCommonData* data = panel->SkinData;
  data->SetSkinSection("solid");
  EXPECT_EQ(data->SkinSection(), "SOLID");
  EXPECT_TRUE(data->Skinned());
  data->SetSkinSection("");
  EXPECT_EQ(data->SkinSection(), "UNKNOWN");
  EXPECT_FALSE(data->Skinned());
  // A set section by command 15.
  skin::TacSectionInfo info;
  info.SectionName = "half";
  skin::SendSkinCommand(panel->Handle(), skin::scSetSection, win::LPARAM(&info));
  EXPECT_EQ(data->SkinSection(), "HALF");
  skin::SendSkinCommand(panel->Handle(), skin::scGetSectionIndex, win::LPARAM(&info));
  EXPECT_EQ(info.SectionIndex, data->SectionIndex);

  struct TCase {
    rtl::Integer Kind;
    const char* Section;
    bool Color, NoHot, NoGlow;
  } cases[] = {{3, "EDIT", true, false, false},     {19, "BAR", false, true, false},
               {51, "PANEL", false, true, true},    {93, "BUTTON", false, false, true},
               {226, "GROUPBOX", false, false, true}, {300, "TSKINNEDPANEL", false, false, false}};
  for (const auto& c : cases) {
    auto* control = Form.Add<TSkinnedPanel>(nullptr, "", 0, 0);
    control->SkinData->KindCode = c.Kind;
    control->SkinData->ChooseDefaultSection();
    EXPECT_EQ(control->SkinData->SkinSection(), c.Section) << c.Kind;
    EXPECT_EQ(skin::IsColorKind(c.Kind), c.Color) << c.Kind;
    EXPECT_EQ(skin::IsNoHotKind(c.Kind), c.NoHot) << c.Kind;
    EXPECT_EQ(skin::IsNoGlowKind(c.Kind), c.NoGlow) << c.Kind;
  }
}

// A graphic control that runs OnCommand for the skin commands it hears.
class TCommandChild : public gui::TGraphicControl {
 public:
  explicit TCommandChild(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  std::function<void(uint16_t)> OnCommand;
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && OnCommand) return OnCommand(skin::SkinCommandOf(Message.WParam));
    gui::TGraphicControl::WndProc(Message);
  }
};

// A panel telling its children of a change (transparency, background,
// size, move) while the first child frees the panel: the walk ends there
// and nothing of the panel is touched again (the sanitizer build and
// valgrind see the reads).
TEST_F(CommonDataTest, AChildThatFreesItsPanelEndsThePanelsWalk) {
  struct TCase {
    const char* What;
    uint16_t Heard;  // the command the child frees the panel on
    std::function<void(TSkinnedPanel*)> Start;
  };
  const TCase cases[] = {
      {"transparency", skin::scSkinState,
       [](TSkinnedPanel* p) { skin::SendSkinCommand(p->Handle(), skin::scSkinState, 1); }},
      {"background", skin::scBgChanged,
       [](TSkinnedPanel* p) {
         p->SkinData->UrgentPaint = true;
         skin::SendSkinCommand(p->Handle(), skin::scBgChanged, 0);
       }},
      {"size", skin::scBgChanged, [](TSkinnedPanel* p) { p->SetWidth(p->Width() + 10); }},
      {"move", skin::scBgChanged,
       [](TSkinnedPanel* p) {
         p->SkinData->UrgentPaint = true;
         p->SetLeft(p->Left() + 10);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto* panel = Form.Add<TSkinnedPanel>(nullptr, "GRAD", 0, 0, 100, 100);
    // A windowed control frees its children with it.
    std::vector<rtl::TObjectWatch> children;
    int heard = 0;
    for (int i = 0; i < 3; ++i) {
      auto* child = rtl::Create<TCommandChild>(Form.Form);
      child->SetParent(panel);
      child->SetBounds(i * 20, 0, 10, 10);
      child->OnCommand = [&, panel](uint16_t Command) {
        if (Command != c.Heard) return;
        if (heard++ == 0) panel->Free();
      };
      children.emplace_back(child);
    }
    c.Start(panel);
    EXPECT_EQ(heard, 1);
    for (const auto& child : children) EXPECT_FALSE(child.Alive());
  }
}

// A scrolling control (not a form) with skin state.
class TSkinnedScroller : public gui::TScrollingWinControl {
 public:
  explicit TSkinnedScroller(rtl::TComponent* AOwner) : gui::TScrollingWinControl(AOwner) {}
  skin::TsCommonData* SkinData = nullptr;
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && skin::HandleSkinCommand(Message, SkinData)) return;
    gui::TScrollingWinControl::WndProc(Message);
  }

 protected:
  void Construct() override {
    gui::TScrollingWinControl::Construct();
    SkinData = rtl::Create<skin::TsCommonData>(this, true);
  }
  void Destruct() override {
    rtl::FreeAndNil(SkinData);
    gui::TScrollingWinControl::Destruct();
  }
};

// The panel the mouse leaves frees the one it enters as it hears that the
// mouse left: the entered panel's handling ends there.
TEST_F(CommonDataTest, APanelFreedByTheOneTheMouseLeftIsLeftAlone) {
  struct TLeaving : TSkinnedPanel {
    using TSkinnedPanel::TSkinnedPanel;
    gui::TControl* Victim = nullptr;
    void WndProc(rtl::TMessage& Message) override {
      if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scMouseLeave &&
          Victim)
        std::exchange(Victim, nullptr)->Free();
      TSkinnedPanel::WndProc(Message);
    }
  };
  auto* left = Form.Add<TLeaving>(nullptr, "SOLID", 0, 0);
  auto* entered = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 50);
  entered->SkinData->KindCode = 5;  // a colour kind: it repaints its frame when hot
  Skin->SetActiveControl(left->Handle());
  left->Victim = entered;
  const rtl::TObjectWatch alive(entered);
  entered->Perform(win::CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(alive.Alive());
  Skin->SetActiveControl(nullptr);
}

// A control asks its parent whether it may repaint or whether the parent
// is busy as its background changes, it moves or its frame updates; a
// parent whose answer frees the control ends the control's handling there.
TEST_F(CommonDataTest, AControlFreedByItsParentsAnswerIsNotTouchedAfter) {
  struct TFreeingParent : TSkinnedPanel {
    using TSkinnedPanel::TSkinnedPanel;
    gui::TControl* Victim = nullptr;
    uint16_t On = 0;

   protected:
    void Heard(rtl::TMessage& Message) override {
      if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == On && Victim)
        std::exchange(Victim, nullptr)->Free();
    }
  };
  struct TCase {
    const char* What;
    uint16_t On;  // the question whose answer frees the child
    const char* Section;
    std::function<void(TSkinnedPanel*)> Start;
  };
  const TCase cases[] = {
      {"background changed", skin::scNeedsChildRepaint, "HALF",
       [](TSkinnedPanel* c) { skin::SendSkinCommand(c->Handle(), skin::scBgChanged, 0); }},
      {"moved", skin::scNeedsChildRepaint, "HALF", [](TSkinnedPanel* c) { c->SetLeft(c->Left() + 10); }},
      {"frame updating", skin::scIsBusy, "GRAD", [](TSkinnedPanel* c) { c->SkinData->SetFrameUpdating(false); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto* parent = Form.Add<TFreeingParent>(nullptr, "GRAD", 0, 0, 100, 100);
    auto* child = Form.Add<TSkinnedPanel>(parent, c.Section, 10, 10, 40, 40);
    parent->On = c.On;
    parent->Victim = child;
    const rtl::TObjectWatch alive(child);
    c.Start(child);
    EXPECT_FALSE(alive.Alive());
    parent->Free();
  }
}

// A control's own manager freed while inactive tells nobody: the control
// falls back to the default manager and streams none.
TEST_F(CommonDataTest, AnOwnManagerFreedWithoutASkinIsForgotten) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto* other = rtl::Create<skin::TsSkinManager>(nullptr);
  other->SetActive(false);
  panel->SkinData->SetSkinManager(other);
  ASSERT_EQ(panel->SkinData->SkinManager(), other);
  other->Free();
  EXPECT_EQ(panel->SkinData->SkinManager(), Skin.get());
  EXPECT_FALSE(panel->SkinData->IsSkinManagerStored());
  panel->SkinData->UpdateIndexes();
  EXPECT_TRUE(panel->SkinData->Skinned());
}

TEST_F(CommonDataTest, PanelsWithAPlainSectionHaveAUniformBackground) {
  auto* solid = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto* gradient = Form.Add<TSkinnedPanel>(nullptr, "GRAD", 0, 50);
  auto* half = Form.Add<TSkinnedPanel>(nullptr, "HALF", 0, 100);
  EXPECT_EQ(skin::SendSkinCommand(solid->Handle(), skin::scSkinState, 0) & skin::ssUniformBg, skin::ssUniformBg);
  EXPECT_EQ(skin::SendSkinCommand(gradient->Handle(), skin::scSkinState, 0) & skin::ssUniformBg, 0);
  EXPECT_EQ(skin::SendSkinCommand(half->Handle(), skin::scSkinState, 0) & skin::ssUniformBg, 0);
  // Scrolling controls other than forms follow the same rule.
  auto* scroller = Form.Add<TSkinnedScroller>(nullptr, "SOLID", 100, 0);
  EXPECT_EQ(skin::SendSkinCommand(scroller->Handle(), skin::scSkinState, 0) & skin::ssUniformBg, skin::ssUniformBg);
}

TEST_F(CommonDataTest, SizingAGradientPanelTellsItsChildrenTheirBackgroundChanged) {
  auto* gradient = Form.Add<TSkinnedPanel>(nullptr, "GRAD", 0, 0, 100, 100);
  auto* solid = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 100, 0, 100, 100);
  auto* inGradient = Form.Add<TSkinnedPanel>(gradient, "SOLID", 1, 1, 10, 10);
  auto* inSolid = Form.Add<TSkinnedPanel>(solid, "SOLID", 1, 1, 10, 10);
  inGradient->Commands.clear();
  inSolid->Commands.clear();
  gradient->SetWidth(120);
  solid->SetWidth(120);
  auto count = [](const std::vector<uint16_t>& Commands) {
    return std::count(Commands.begin(), Commands.end(), uint16_t(skin::scBgChanged));
  };
  EXPECT_GE(count(inGradient->Commands), 1);
  EXPECT_EQ(count(inSolid->Commands), 0);
}

TEST_F(CommonDataTest, HidingEmptiesTheCachedImageAndShowingAsksForANewOne) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0, 60, 40);
  skin::TsCommonData* data = panel->SkinData;
  data->InitCacheBitmap();
  ASSERT_EQ(data->CacheBitmap->Width(), 60);
  panel->Hide();
  EXPECT_EQ(data->CacheBitmap->Width(), 0);
  EXPECT_EQ(data->CacheBitmap->Height(), 0);
  data->BgChanged = false;
  data->Updating = true;
  panel->Show();
  EXPECT_TRUE(data->BgChanged);
  EXPECT_FALSE(data->Updating);
}

// A control with skin state has its popup menu drawn skinned on a context
// menu while the skin is active, and plain once it is not.
TEST_F(CommonDataTest, AContextMenuDrawsThePopupMenuAsTheSkinIs) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto* popup = rtl::Create<gui::TPopupMenu>(panel);
  auto* item = rtl::Create<gui::TMenuItem>(popup);
  item->SetCaption("Item");
  popup->Items()->Add(item);
  panel->SetPopupMenu(popup);
  ASSERT_FALSE(popup->OwnerDraw());
  // The menu pops up; a timer of its loop closes it.
  const auto rightClick = [&] {
    const win::UINT_PTR timer =
        win::SetTimer(nullptr, 0, 10, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::EndMenu(); });
    win::SendMessageA(panel->Handle(), win::WM_CONTEXTMENU, win::WPARAM(panel->Handle()), 0);
    win::KillTimer(nullptr, timer);
  };
  rightClick();
  EXPECT_TRUE(popup->OwnerDraw());
  Skin->SetActive(false);
  rightClick();
  EXPECT_FALSE(popup->OwnerDraw());
}

TEST_F(CommonDataTest, TheDefaultManagerIsNeverStreamed) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "solid", 0, 0);
  panel->SkinData->SetCustomColor(true);
  panel->SkinData->SetSkinManager(Skin.get());  // the default manager
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteComponent(panel);
  const std::string text = rtl::ObjectBinaryToText(
      std::string_view(static_cast<const char*>(stream->Memory()), size_t(stream->Size())));
  EXPECT_NE(text.find("SkinData.SkinSection = 'SOLID'"), std::string::npos) << text;
  EXPECT_NE(text.find("SkinData.CustomColor = True"), std::string::npos) << text;
  EXPECT_EQ(text.find("CustomFont"), std::string::npos) << text;
  EXPECT_EQ(text.find("SkinManager"), std::string::npos) << text;
}

}  // namespace

namespace {

// The repaint rules of a control's skin state against what the text of
// each rule gives for a set of controls made so.
TEST_F(CommonDataTest, HotSuspendedAndRepaintRulesFollowTheControlsState) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto* scroller = Form.Add<TSkinnedScroller>(nullptr, "SOLID", 100, 0);
  scroller->SetTabStop(true);
  // A panel holding the window focus is not hot, under the mouse or not,
  // unless its own flag says focused; other windowed controls are.
  win::SetFocus(panel->Handle());
  ASSERT_EQ(win::GetFocus(), panel->Handle());
  panel->SkinData->KindCode = 51;  // a no-hot kind
  panel->SkinData->MouseAbove = true;
  EXPECT_FALSE(panel->SkinData->ControlIsHot());
  panel->SkinData->Focused = true;
  EXPECT_TRUE(panel->SkinData->ControlIsHot());
  panel->SetEnabled(false);
  EXPECT_FALSE(panel->SkinData->ControlIsHot());
  panel->SetEnabled(true);  // forgets the mouse and the focus flag
  EXPECT_FALSE(panel->SkinData->Focused);
  panel->SkinData->MouseAbove = true;
  panel->SkinData->KindCode = 300;
  EXPECT_TRUE(panel->SkinData->ControlIsHot());  // the mouse alone
  win::SetFocus(scroller->Handle());
  ASSERT_EQ(win::GetFocus(), scroller->Handle());
  EXPECT_TRUE(scroller->SkinData->ControlIsHot());
  scroller->SetEnabled(false);
  EXPECT_FALSE(scroller->SkinData->ControlIsHot());
  scroller->SetEnabled(true);
  panel->SkinData->MouseAbove = false;
  EXPECT_FALSE(panel->SkinData->ControlIsHot());

  // Painting is held back: a plain control not hot only by its own flag;
  // one drawing its own background also while its parent is busy.
  auto* gradParent = Form.Add<TSkinnedPanel>(nullptr, "GRAD", 0, 100, 200, 100);
  auto* plain = Form.Add<TSkinnedPanel>(gradParent, "SOLID", 0, 0);
  auto* complex = Form.Add<TSkinnedPanel>(gradParent, "GRAD", 70, 0);
  ASSERT_TRUE(plain->SkinData->SkinState & skin::ssUniformBg);
  ASSERT_FALSE(complex->SkinData->SkinState & skin::ssUniformBg);
  struct TSuspend {
    bool Updating, ParentBusy, Plain, Complex;
  } suspend[] = {
      {false, false, false, false},
      {true, false, true, true},
      {false, true, false, true},
      {true, true, true, true},
  };
  for (const auto& c : suspend) {
    gradParent->SkinData->BgChanged = c.ParentBusy;
    gradParent->SkinData->Updating = false;
    for (auto* p : {plain, complex}) p->SkinData->Updating = c.Updating;
    EXPECT_EQ(plain->SkinData->PaintingSuspended(), c.Plain) << c.Updating << c.ParentBusy;
    EXPECT_EQ(complex->SkinData->PaintingSuspended(), c.Complex) << c.Updating << c.ParentBusy;
  }
  plain->SkinData->Updating = complex->SkinData->Updating = false;
  // A hot plain control draws its own background, so its busy parent holds it.
  gradParent->SkinData->BgChanged = true;
  plain->SkinData->MouseAbove = true;
  EXPECT_TRUE(plain->SkinData->PaintingSuspended());
  plain->SkinData->MouseAbove = false;

  // Repainting with the parent: a transparent section asks the parent
  // (which answers 1 when it has a gradient or image or may repaint).
  auto* solidParent = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 200, 100, 100, 100);
  auto* halfInGrad = Form.Add<TSkinnedPanel>(gradParent, "HALF", 140, 0);
  auto* halfInSolid = Form.Add<TSkinnedPanel>(solidParent, "HALF", 0, 0);
  auto* solidInGrad = Form.Add<TSkinnedPanel>(gradParent, "SOLID", 0, 50);
  auto* unskinned = Form.Add<TSkinnedPanel>(gradParent, "NOSUCHSECTION", 70, 50);
  struct TRepaint {
    const char* What;
    TSkinnedPanel* Control;
    bool Allowed;
  } repaint[] = {
      {"transparent in a gradient", halfInGrad, true},
      {"transparent in a plain colour", halfInSolid, false},
      {"opaque", solidInGrad, false},
      {"unskinned", unskinned, true},
  };
  for (const auto& c : repaint) EXPECT_EQ(c.Control->SkinData->RepaintAllowed(), c.Allowed) << c.What;
  halfInSolid->SkinData->UrgentPaint = true;
  EXPECT_TRUE(halfInSolid->SkinData->RepaintAllowed());
  halfInSolid->SkinData->UrgentPaint = false;
  solidInGrad->SetEnabled(false);
  EXPECT_TRUE(solidInGrad->SkinData->RepaintAllowed());
  // Command 19 gives the same answer a step up: a transparent control
  // passes on its parent's, others 1 for a gradient or image or when they
  // may repaint.
  EXPECT_EQ(skin::SendSkinCommand(halfInGrad->Handle(), skin::scNeedsChildRepaint, 0), 1);
  EXPECT_EQ(skin::SendSkinCommand(halfInSolid->Handle(), skin::scNeedsChildRepaint, 0), 0);
  EXPECT_EQ(skin::SendSkinCommand(gradParent->Handle(), skin::scNeedsChildRepaint, 0), 1);
  EXPECT_EQ(skin::SendSkinCommand(unskinned->Handle(), skin::scNeedsChildRepaint, 0), 0);  // not handled
}

// What the glow seam was asked, in place of the glow windows.
struct TGlowCall {
  win::RECT Area, Visible;
  std::string Section, Mask;
  win::HWND Parent;
  int Opacity, Margin;
};
std::vector<TGlowCall> GlowShown;
int GlowHidden = 0;

TEST_F(CommonDataTest, GlowFollowsTheMouseOverTheControlsScreenRectangle) {
  const skin::TGlowSeam saved = skin::GlowSeam;
  const rtl::TFinally restore([&] { skin::GlowSeam = saved; });
  GlowShown.clear();
  GlowHidden = 0;
  skin::GlowSeam.Show = [](const win::RECT& R, const win::RECT& V, const std::string& S, skin::TsSkinManager*,
                           win::HWND P, uint8_t O, rtl::Integer M, const std::string& Mask) -> rtl::Integer {
    GlowShown.push_back({R, V, S, Mask, P, O, M});
    return 7;
  };
  skin::GlowSeam.Hide = [](rtl::Integer& Id) {
    ++GlowHidden;
    Id = -1;
  };
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 10, 20, 60, 40);
  Form.Form->Show();  // a hidden window has nothing visible
  skin::TsCommonData* data = panel->SkinData;
  skin::TsGeneralData& section = Skin->gd[size_t(data->SectionIndex)];
  const rtl::TFinally level([&] { section.GlowLevel = 0, section.GlowMargin = 0; });
  if (!Skin->Effects()->AllowGlowing()) GTEST_SKIP() << "no layered windows";
  // Without a glow level nothing is shown.
  data->MouseAbove = true;
  data->UpdateGlow(false);
  EXPECT_TRUE(GlowShown.empty());
  section.GlowLevel = 2;
  section.GlowMargin = 5;
  data->UpdateGlow(false);
  ASSERT_EQ(GlowShown.size(), 1u);
  const win::RECT screen = skintest::WindowRect(panel->Handle());
  EXPECT_EQ(GlowShown[0].Area.left, screen.left);
  EXPECT_EQ(GlowShown[0].Area.top, screen.top);
  EXPECT_EQ(GlowShown[0].Area.right, screen.right);
  EXPECT_EQ(GlowShown[0].Area.bottom, screen.bottom);
  EXPECT_EQ(GlowShown[0].Visible.left, screen.left);
  EXPECT_EQ(GlowShown[0].Visible.bottom, screen.bottom);
  EXPECT_EQ(GlowShown[0].Parent, Form.Form->Handle());
  EXPECT_EQ(GlowShown[0].Section, "SOLID");
  EXPECT_EQ(GlowShown[0].Mask, "GLOW");
  EXPECT_EQ(GlowShown[0].Opacity, 255);
  EXPECT_EQ(GlowShown[0].Margin, 5);
  EXPECT_EQ(data->GlowId, 7);
  // Asked to hide only, the glow goes.
  data->UpdateGlow(true);
  EXPECT_EQ(GlowHidden, 1);
  EXPECT_EQ(data->GlowId, -1);
  EXPECT_EQ(GlowShown.size(), 1u);
  // Mouse gone: hidden, not shown.
  data->UpdateGlow(false);
  EXPECT_EQ(data->GlowId, 7);
  data->MouseAbove = false;
  data->UpdateGlow(false);
  EXPECT_EQ(GlowHidden, 2);
  EXPECT_EQ(data->GlowId, -1);
  // Glowing switched off: nothing at all.
  data->MouseAbove = true;
  Skin->Effects()->SetAllowGlowing(false);
  data->UpdateGlow(false);
  Skin->Effects()->SetAllowGlowing(true);
  EXPECT_EQ(GlowShown.size(), 2u);

  // A graphic control: its client area on the screen, cut to its parent.
  auto* holder = Form.Add<gui::TPanel>(nullptr, "", 100, 100, 50, 50);
  auto* graphic = rtl::Create<TCommandChild>(Form.Form);
  graphic->SetParent(holder);
  graphic->SetBounds(30, 10, 40, 20);  // 20 pixels beyond the right edge
  auto* gdata = rtl::Create<skin::TsCommonData>(graphic, false);
  const rtl::TFinally freeData([&] { gdata->Free(); });
  gdata->SetSkinSection("SOLID");
  gdata->MouseAbove = true;
  gdata->UpdateGlow(false);
  ASSERT_EQ(GlowShown.size(), 3u);
  const gui::TPoint origin = graphic->ClientOrigin();
  const TGlowCall& g = GlowShown.back();
  EXPECT_EQ(g.Area.left, origin.x);
  EXPECT_EQ(g.Area.top, origin.y);
  EXPECT_EQ(g.Area.right, origin.x + 40);
  EXPECT_EQ(g.Area.bottom, origin.y + 20);
  const gui::TPoint holderOrigin = holder->ClientOrigin();
  EXPECT_EQ(g.Visible.left, origin.x);
  EXPECT_EQ(g.Visible.right, holderOrigin.x + holder->ClientWidth());
  EXPECT_EQ(g.Visible.bottom, origin.y + 20);
  EXPECT_EQ(g.Parent, Form.Form->Handle());
}

}  // namespace

namespace {

// Replies to the busy, child-repaint and printing commands, the focus
// flags, and the section a control takes its font from.
TEST_F(CommonDataTest, BusyPrintingFocusAndFontSectionFollowTheCommands) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  skin::TsCommonData* data = panel->SkinData;
  struct TBusy {
    bool BgChanged, Updating;
    win::LRESULT Busy;
  } busy[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 1}};
  for (const auto& c : busy) {
    data->BgChanged = c.BgChanged;
    data->Updating = c.Updating;
    panel->Commands.clear();
    EXPECT_EQ(skin::SendSkinCommand(panel->Handle(), skin::scIsBusy, 0), c.Busy) << c.BgChanged << c.Updating;
  }
  data->BgChanged = data->Updating = false;
  // Printing: the DC given is kept and the state says so until it is taken back.
  auto canvas = skintest::Filled32(4, 4, 0);
  const win::HDC dc = canvas->Canvas()->Handle();
  skin::SendSkinCommand(panel->Handle(), skin::scPrinting, win::LPARAM(dc));
  EXPECT_EQ(data->PrintDC, dc);
  EXPECT_EQ(skin::SendSkinCommand(panel->Handle(), skin::scSkinState, 0) & skin::ssPrinting, skin::ssPrinting);
  skin::SendSkinCommand(panel->Handle(), skin::scPrinting, 0);
  EXPECT_EQ(data->PrintDC, nullptr);
  EXPECT_EQ(skin::SendSkinCommand(panel->Handle(), skin::scSkinState, 0) & skin::ssPrinting, 0);
  // A handled command never reaches the control's own handling: a nil
  // data leaves the message alone.
  rtl::TMessage message{};
  message.Msg = skin::SkinCommandMessage;
  message.WParam = SkinCommandWParam(skin::scIsBusy);
  EXPECT_FALSE(skin::HandleSkinCommand(message, nullptr));
  EXPECT_EQ(message.Result, 0);

  // Focus: only a control that takes the focus with Tab keeps the flag; a
  // colour kind with a hot state repaints its frame.
  auto* tabbed = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 50);
  auto* untabbed = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 100);
  tabbed->SetTabStop(true);
  tabbed->SkinData->KindCode = 5;
  untabbed->SkinData->KindCode = 5;
  Form.Form->Show();  // hidden windows are never repainted
  skintest::Pump();
  for (auto* p : {tabbed, untabbed}) {
    win::ValidateRect(p->Handle(), nullptr);
    p->SkinData->BgChanged = false;
    win::SendMessageA(p->Handle(), win::WM_SETFOCUS, 0, 0);
  }
  win::RECT update{};
  EXPECT_TRUE(tabbed->SkinData->Focused);
  EXPECT_TRUE(tabbed->SkinData->BgChanged);
  EXPECT_TRUE(win::GetUpdateRect(tabbed->Handle(), &update, false));
  EXPECT_FALSE(untabbed->SkinData->Focused);
  EXPECT_FALSE(untabbed->SkinData->BgChanged);
  EXPECT_FALSE(win::GetUpdateRect(untabbed->Handle(), &update, false));
  win::ValidateRect(tabbed->Handle(), nullptr);
  tabbed->SkinData->BgChanged = false;
  win::SendMessageA(tabbed->Handle(), win::WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(tabbed->SkinData->Focused);
  EXPECT_TRUE(tabbed->SkinData->BgChanged);
  EXPECT_TRUE(win::GetUpdateRect(tabbed->Handle(), &update, false));
  untabbed->SkinData->Focused = true;
  win::SendMessageA(untabbed->Handle(), win::WM_KILLFOCUS, 0, 0);
  EXPECT_TRUE(untabbed->SkinData->Focused);

  // The font section: the first parent up the chain that is not mostly
  // transparent, when it gives its font.
  auto index = [&](const char* Name) { return Skin->GetSectionIndex(Name); };
  skin::TsGeneralData& solid = Skin->gd[size_t(index("SOLID"))];
  skin::TsGeneralData& clear = Skin->gd[size_t(index("CLEAR"))];
  const rtl::TFinally restore([&] { solid.GiveOwnFont = clear.GiveOwnFont = false; });
  auto* giving = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 100, 0, 200, 200);
  auto* clearIn = Form.Add<TSkinnedPanel>(giving, "CLEAR", 0, 0, 100, 100);
  auto* halfIn = Form.Add<TSkinnedPanel>(giving, "HALF", 100, 0, 100, 100);
  auto* plainParent = Form.Add<gui::TPanel>(nullptr, "", 0, 150, 100, 60);
  auto* inClear = Form.Add<TSkinnedPanel>(clearIn, "SOLID", 0, 0, 10, 10);
  auto* inHalf = Form.Add<TSkinnedPanel>(halfIn, "SOLID", 0, 0, 10, 10);
  auto* inGiving = Form.Add<TSkinnedPanel>(giving, "SOLID", 0, 150, 10, 10);
  auto* inPlain = Form.Add<TSkinnedPanel>(plainParent, "SOLID", 0, 0, 10, 10);
  // A parent whose window is not made (it has no parent yet) is asked all
  // the same.
  auto* windowless = rtl::Create<TSkinnedPanel>(Form.Form);
  windowless->SkinData->SetSkinSection("SOLID");
  auto* inWindowless = rtl::Create<TSkinnedPanel>(Form.Form);
  inWindowless->SetParent(windowless);
  ASSERT_FALSE(windowless->HandleAllocated());
  struct TFont {
    const char* What;
    gui::TControl* Control;
    bool Gives;
    rtl::Integer Expected;
  } fonts[] = {
      {"no control", nullptr, true, -7},
      {"parent gives", inGiving, true, index("SOLID")},
      {"parent keeps", inGiving, false, -7},
      {"through a clear parent", inClear, true, index("SOLID")},
      {"a half parent stops", inHalf, true, -7},
      {"an unskinned parent", inPlain, true, -7},
      {"a parent without its window", inWindowless, true, index("SOLID")},
  };
  for (const auto& c : fonts) {
    solid.GiveOwnFont = c.Gives;
    EXPECT_EQ(skin::FindParentSectionIndex(c.Control, -7, Skin.get()), c.Expected) << c.What;
  }
  // A clear section that gives its font is passed through all the same.
  clear.GiveOwnFont = true;
  solid.GiveOwnFont = false;
  EXPECT_EQ(skin::FindParentSectionIndex(inClear, -7, Skin.get()), -7);
  // ... unless there is nothing above it: a clear parent of its own (a
  // control on a plain window) gives its font when it does so, and only
  // then.
  auto* top = rtl::Create<TSkinnedPanel>(Form.Form);
  top->SetParentWindow(Form.Form->Handle());
  top->SetBounds(0, 220, 60, 40);
  top->SkinData->SetSkinSection("CLEAR");
  top->HandleNeeded();
  auto* inTop = Form.Add<TSkinnedPanel>(top, "SOLID", 0, 0, 10, 10);
  EXPECT_EQ(skin::FindParentSectionIndex(inTop, -7, Skin.get()), index("CLEAR"));
  clear.GiveOwnFont = false;
  EXPECT_EQ(skin::FindParentSectionIndex(inTop, -7, Skin.get()), -7);
}

// A group box answering the caption height of 10 (command 27); asked, it
// frees Victim when one is set.
win::WNDPROC GroupBoxPrev = nullptr;
gui::TControl* Victim = nullptr;
win::LRESULT GroupBoxProc(win::HWND W, win::UINT M, win::WPARAM P, win::LPARAM L) {
  if (M == skin::SkinCommandMessage && skin::SkinCommandOf(P) == skin::scQueryParentInfo) {
    if (Victim) std::exchange(Victim, nullptr)->Free();
    return 10;
  }
  return win::CallWindowProcA(GroupBoxPrev, W, M, P, L);
}

// The cached image copied around child windows: plain child windows and
// framed group boxes are left out whole, a group box only its frame
// strips and caption, hidden windows not at all.
// Half visibility is answered, the background marked changed, the
// application named, and an edited section repaints only its own controls.
TEST_F(CommonDataTest, HalfVisibilityBackgroundApplicationAndEditedSectionCommands) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  skin::TsCommonData* data = panel->SkinData;
  for (const bool half : {false, true}) {
    data->HalfVisible = half;
    EXPECT_EQ(skin::SendSkinCommand(panel->Handle(), skin::scIsHalfVisible, 0), half ? 1 : 0);
  }
  data->BgChanged = false;
  skin::SendSkinCommand(panel->Handle(), skin::scSetBgChanged, 0);
  EXPECT_TRUE(data->BgChanged);
  rtl::TMessage message{};
  message.Msg = skin::SkinCommandMessage;
  message.WParam = SkinCommandWParam(skin::scGetApplication);
  EXPECT_FALSE(skin::HandleSkinCommand(message, data));  // the control answers too
  EXPECT_EQ(message.Result, win::LRESULT(gui::Application));
  const std::string keepSection = skin::EditedSection;
  const bool keepPending = skin::EditPending;
  for (const char* edited : {"OTHER", "SOLID"}) {
    skin::EditedSection = edited;
    skin::EditPending = true;
    data->BgChanged = false;
    skin::SendSkinCommand(panel->Handle(), skin::scSectionEdited, 0);
    const bool ours = std::string(edited) == "SOLID";
    EXPECT_EQ(skin::EditPending, !ours) << edited;
  }
  skin::EditedSection = keepSection;
  skin::EditPending = keepPending;
}

// Invalidating a graphic control's skin state repaints the control (a
// hidden one is only marked), and a provider's redraws its form.
class TCountedPaints : public gui::TGraphicControl {
 public:
  explicit TCountedPaints(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  int Paints = 0;
  void Paint() override { ++Paints; }
};

TEST_F(CommonDataTest, InvalidatingAGraphicControlsOrAProvidersStateRedrawsIt) {
  Form.Form->Show();
  skintest::Pump();
  auto* control = rtl::Create<TCountedPaints>(Form.Form);
  control->SetParent(Form.Form);
  control->SetBounds(10, 10, 40, 20);
  rtl::TOwnedPtr<skin::TsCommonData> data(rtl::Create<skin::TsCommonData>(control, false));
  skintest::Pump();
  const int before = control->Paints;
  data->BgChanged = false;
  data->Invalidate();
  skintest::Pump();
  EXPECT_TRUE(data->BgChanged);
  EXPECT_GT(control->Paints, before);
  control->SetVisible(false);
  data->BgChanged = false;
  data->Invalidate();
  EXPECT_TRUE(data->BgChanged);
  auto* provider = rtl::Create<skin::TsSkinProvider>(Form.Form);
  skintest::Pump();
  const win::HWND form = Form.Form->Handle();
  win::ValidateRect(form, nullptr);
  provider->SkinData()->BgChanged = false;
  provider->SkinData()->Invalidate();
  win::RECT r{};
  EXPECT_TRUE(win::GetUpdateRect(form, &r, win::FALSE));
  EXPECT_TRUE(provider->SkinData()->BgChanged);
}

// A skinned control takes the focus cues' state change itself (it draws
// its own); an unskinned one lets it through.
TEST_F(CommonDataTest, FocusCueChangesAreTakenOnlyWhileSkinned) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  skin::TsCommonData* data = panel->SkinData;
  ASSERT_TRUE(data->Skinned());
  rtl::TMessage message{win::WM_UPDATEUISTATE, 0, 0, 0};
  EXPECT_EQ(skin::HandleCommonMessage(message, data), 1);
  Skin.Manager->SetActive(false);
  ASSERT_FALSE(data->Skinned());
  EXPECT_EQ(skin::HandleCommonMessage(message, data), 0);
  Skin.Manager->SetActive(true);
}

TEST(PaintCacheExcludingWindows, LeavesOutChildWindowsAndOnlyAGroupBoxsFrame) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder);
  const skintest::TManagerPtr manager = skintest::LoadSkin(folder.Path(), "Default");
  ASSERT_EQ(skin::DefaultManager, manager.get());
  skintest::TTestForm form;
  auto* panel = form.Add<TSkinnedPanel>(nullptr, "PANEL", 0, 0, 160, 70);
  panel->SetBevelOuter(gui::bvNone);
  form.Form->Show();  // children of a hidden window are not visible
  skin::TsCommonData* data = panel->SkinData;
  data->InitCacheBitmap();
  constexpr uint32_t kCache = 0xFF00FF00;
  data->CacheBitmap->Canvas()->Brush()->SetColor(gui::TColor(0x00FF00));
  data->CacheBitmap->Canvas()->FillRect({0, 0, 160, 70});
  const win::DWORD child = win::WS_CHILD | win::WS_VISIBLE;
  win::CreateWindowExA(0, "STATIC", "", child, 5, 5, 20, 20, panel->Handle(), nullptr, nullptr, nullptr);
  win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD, 5, 40, 20, 20, panel->Handle(), nullptr, nullptr, nullptr);
  const win::HWND box = win::CreateWindowExA(0, win::WC_BUTTON, "Box", child | win::BS_GROUPBOX, 40, 5, 60, 50,
                                             panel->Handle(), nullptr, nullptr, nullptr);
  GroupBoxPrev = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(box, win::GWL_WNDPROC, win::LONG_PTR(&GroupBoxProc)));
  win::CreateWindowExA(win::WS_EX_CLIENTEDGE, win::WC_BUTTON, "Edged", child | win::BS_GROUPBOX, 110, 5, 30, 30,
                       panel->Handle(), nullptr, nullptr, nullptr);
  const rtl::Integer mask = manager->GetMaskIndex(manager->GetSectionIndex("GROUPBOX"), "GROUPBOX", "BORDERSMASK");
  ASSERT_GE(mask, 0);
  const rtl::Integer left = manager->MaskBorderLeft(mask), right = manager->MaskBorderRight(mask),
                     bottom = manager->MaskBorderBottom(mask);
  ASSERT_GT(left, 0);
  ASSERT_GT(bottom, 0);
  struct TPlace {
    int Dx, Dy;  // where the panel is painted in the target
  } places[] = {{0, 0}, {13, 9}};
  for (const auto& at : places) {
    SCOPED_TRACE(at.Dx);
    // The cache's top-left corner lands at the panel's place in the target.
    auto target = skintest::Filled32(200, 100, 0xFF000000);
    const win::RECT clip{at.Dx, at.Dy, at.Dx + 160, at.Dy + 70};
    skin::PaintCacheExcludingWindows(panel->Handle(), data, {-at.Dx, -at.Dy, 160 - at.Dx, 70 - at.Dy}, -at.Dy,
                                     -at.Dx, false, target->Canvas()->Handle(), clip);
    auto px = [&](int X, int Y) { return skintest::At(target.get(), X + at.Dx, Y + at.Dy) | 0xFF000000; };
    constexpr uint32_t kBlack = 0xFF000000;
    EXPECT_EQ(px(10, 10), kBlack);             // a plain child
    EXPECT_EQ(px(10, 45), kCache);             // a hidden one
    EXPECT_EQ(px(30, 30), kCache);             // between them
    EXPECT_EQ(px(70, 5 + 9), kBlack);          // the caption strip
    EXPECT_EQ(px(70, 5 + 10), kCache);         // the box's inside
    EXPECT_EQ(px(40 + left - 1, 30), kBlack);  // the left strip
    EXPECT_EQ(px(40 + left, 30), kCache);
    EXPECT_EQ(px(100 - right, 30), kBlack);  // the right strip
    EXPECT_EQ(px(100 - right - 1, 30), kCache);
    EXPECT_EQ(px(70, 55 - bottom), kBlack);  // the bottom strip
    EXPECT_EQ(px(70, 55 - bottom - 1), kCache);
    EXPECT_EQ(px(125, 20), kBlack);  // a group box with a sunken edge
  }
}

// A group box that frees the panel (and so its skin state and its own
// window) as it is asked its caption: the copy ends there, nothing of the
// freed panel is touched (the sanitizer build sees the reads).
TEST(PaintCacheExcludingWindows, AGroupBoxThatFreesThePanelEndsTheCopy) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder);
  const skintest::TManagerPtr manager = skintest::LoadSkin(folder.Path(), "Default");
  skintest::TTestForm form;
  form.Form->Show();
  auto* panel = form.Add<TSkinnedPanel>(nullptr, "PANEL", 0, 0, 160, 70);
  panel->SkinData->InitCacheBitmap();
  const win::HWND box = win::CreateWindowExA(0, win::WC_BUTTON, "Box", win::WS_CHILD | win::WS_VISIBLE | win::BS_GROUPBOX,
                                             40, 5, 60, 50, panel->Handle(), nullptr, nullptr, nullptr);
  win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE, 5, 5, 20, 20, panel->Handle(), nullptr,
                       nullptr, nullptr);
  GroupBoxPrev = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(box, win::GWL_WNDPROC, win::LONG_PTR(&GroupBoxProc)));
  auto target = skintest::Filled32(160, 70, 0xFF000000);
  const win::HDC dc = target->Canvas()->Handle();
  const rtl::TObjectWatch alive(panel);
  Victim = panel;
  skin::PaintCacheExcludingWindows(panel->Handle(), panel->SkinData, {0, 0, 160, 70}, 0, 0, false, dc, {0, 0, 160, 70});
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(Victim, nullptr);
  // The DC is given back whole.
  win::RECT clip{};
  win::GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right, 160);
  EXPECT_EQ(skintest::At(target.get(), 80, 30), 0xFF000000u);
}

// A parent that frees itself as it answers its section: the search for
// the font section ends with the default.
TEST_F(CommonDataTest, AParentFreedAsItIsAskedItsSectionEndsTheFontSearch) {
  struct TFreeing : TSkinnedPanel {
    using TSkinnedPanel::TSkinnedPanel;
    void WndProc(rtl::TMessage& Message) override {
      TSkinnedPanel::WndProc(Message);  // answers first: a clear section, so the search would go on
      if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scGetSectionIndex)
        Free();
    }
  };
  auto* parent = Form.Add<TFreeing>(nullptr, "CLEAR", 0, 0, 100, 100);
  auto* child = Form.Add<TSkinnedPanel>(parent, "SOLID", 0, 0, 10, 10);
  const rtl::TObjectWatch alive(parent);
  EXPECT_EQ(skin::FindParentSectionIndex(child, -7, Skin.get()), -7);
  EXPECT_FALSE(alive.Alive());
}

}  // namespace
