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
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/sMessages.h"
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
