// The skin manager: which source a skin name loads from, what a failed or
// impossible load leaves, the skin names of a directory, the defaults of a
// new manager and its settings, the preview record of an outside skin
// editor, the popup window of a menu item posted by the skinned menus; and
// the engine's start-up and shutdown.
#include "skin/engine/sSkinManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinMenus.h"
#include "support/ExternalTool.h"
#include "support/FreeOnEvent.h"
#include "tests/skin/SkinTestSupport.h"

namespace skin {
void RegisterSkinResources();
}

namespace {

using skin::TsSkinManager;
using skintest::LoadSkin;
using skintest::TManagerPtr;

// A skin directory in a scratch folder.
class SkinDirectoryTest : public ::testing::Test {
 protected:
  // The default skin's folder copied under the name.
  void CopyDefaultFolder(const std::string& Name) {
    std::filesystem::copy(skintest::SkinsFolder() + "Default", Folder / Name);
  }
  void CopyPacked(const std::string& Name) {
    std::filesystem::copy_file(skintest::PackedDefault(), Folder / (Name + ".asz"));
  }
  void WriteSkin(const std::string& Name, const std::string& Description) {
    rtl::ForceDirectories(Folder / Name);
    testsupport::WriteFileBytes(Folder / (Name + "/Options.dat"), Description);
  }
  testsupport::ScratchFolder Folder;
};

TEST_F(SkinDirectoryTest, PackedFileWinsOverFolderExceptInPreview) {
  CopyDefaultFolder("Default");
  CopyPacked("Default");
  EXPECT_TRUE(LoadSkin(Folder.Path(), "Default")->SkinIsPacked);
  skin::PreviewMode = true;
  rtl::TFinally done([] { skin::PreviewMode = false; });
  const TManagerPtr preview = LoadSkin(Folder.Path(), "Default");
  EXPECT_FALSE(preview->SkinIsPacked);
  EXPECT_EQ(preview->gd.size(), skintest::DefaultSkinSections);
}

TEST_F(SkinDirectoryTest, AnUnknownNameTakesAStoredSkinOrEndsTheSkin) {
  const TManagerPtr none = LoadSkin(Folder.Path(), "Nothing");
  EXPECT_FALSE(none->Active());
  EXPECT_FALSE(none->SkinData->Active);
  EXPECT_TRUE(none->gd.empty());
  EXPECT_EQ(none->SkinInfo(), "N/A");

  TManagerPtr stored = rtl::CreateOwned<TsSkinManager>(nullptr);
  stored->SetSkinDirectory(Folder.Path());
  auto* first = static_cast<skin::TsStoredSkin*>(stored->InternalSkins()->Add());
  first->SetName("First");
  const std::string bytes = testsupport::ReadFileBytes(skintest::PackedDefault());
  first->Data()->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  static_cast<skin::TsStoredSkin*>(stored->InternalSkins()->Add())->SetName("Second");
  stored->SetSkinName("Nothing");
  EXPECT_TRUE(stored->Active());
  EXPECT_EQ(stored->SkinName(), "First");
  EXPECT_EQ(stored->gd.size(), skintest::DefaultSkinSections);
  EXPECT_EQ(stored->InternalSkins()->IndexOf("Second"), 1);
  EXPECT_EQ(stored->InternalSkins()->IndexOf("second"), -1);
  // A stored skin whose data is no packed skin fails to load and keeps its
  // data.
  auto* damaged = static_cast<skin::TsStoredSkin*>(stored->InternalSkins()->Add());
  damaged->SetName("Damaged");
  damaged->Data()->WriteBuffer("ASzg\0\0\0\0", 8);
  {
    skintest::TBoxRecorder boxes;
    stored->SetSkinName("Damaged");
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Loaded data is not a packed DezarEvad file"});
  }
  EXPECT_EQ(stored->SkinName(), "First");
  EXPECT_EQ(damaged->Data()->Size(), 8);
  EXPECT_EQ(std::memcmp(damaged->Data()->Memory(), "ASzg", 4), 0);
  // A stored skin without data gives no description: no sections.
  stored->SetSkinName("Second");
  EXPECT_TRUE(stored->Active());
  EXPECT_TRUE(stored->gd.empty());
}

TEST_F(SkinDirectoryTest, AFailedLoadKeepsTheOldSkinWholeAndShowsWhy) {
  CopyDefaultFolder("Default");
  const TManagerPtr m = LoadSkin(Folder.Path(), "Default");
  ASSERT_EQ(m->ma.size(), skintest::DefaultSkinImages);
  // This one fails once its images are loaded, at a gradient.
  std::filesystem::copy_file(skintest::SkinsFolder() + "Default/MASTER.BMP", Folder / "MASTER.BMP");
  WriteSkin("Broken", "[GLOBALINFO]\r\nMASTERBITMAP=MASTER.BMP\r\n[X]\r\nA=~0088,0000,0104,0016,00\r\n"
                      "GRADIENTDATA=1;2;x;0;0\r\n");
  std::filesystem::copy_file(Folder / "MASTER.BMP", Folder / "Broken/MASTER.BMP");
  skintest::TBoxRecorder boxes;
  m->SetSkinName("Broken");
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"'x' is not a valid integer value"});
  EXPECT_EQ(m->SkinName(), "Default");
  EXPECT_TRUE(m->Active());
  EXPECT_TRUE(m->SkinData->Active);
  EXPECT_EQ(m->SkinData->Version, 7.31);
  EXPECT_EQ(m->gd.size(), skintest::DefaultSkinSections);
  ASSERT_EQ(m->ma.size(), skintest::DefaultSkinImages);
  const rtl::Integer comboBorder = m->CommonIndexes.ComboBtn.Border;
  ASSERT_GE(comboBorder, 0);
  EXPECT_EQ(m->ma[size_t(comboBorder)].ClassName, "COMBOBTN");
  EXPECT_EQ(m->ma[size_t(comboBorder)].PropertyName, "BORDERSMASK");
  ASSERT_NE(m->MasterBitmap, nullptr);
  EXPECT_EQ(m->MasterBitmap->Width(), 128);
  // A damaged packed file the same way.
  testsupport::WriteFileBytes(Folder / "Damaged.asz", "ASzf\x05");
  m->SetSkinName("Damaged");
  EXPECT_EQ(boxes.Texts.back(), "Stream read error");
  EXPECT_EQ(m->SkinName(), "Default");
  EXPECT_EQ(m->ma.size(), skintest::DefaultSkinImages);
}

TEST_F(SkinDirectoryTest, SkinNames) {
  WriteSkin("Beta", "");
  rtl::ForceDirectories(Folder / "NoSkin");
  WriteSkin(".Hidden", "");
  for (const char* file : {"alpha.asz", "UPPER.ASZ", "two.dots.asz", "Options.dat"})
    testsupport::WriteFileBytes(Folder / file, "");
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetSkinDirectory(Folder.Path());
  auto names = rtl::CreateOwned<rtl::TStringList>();
  std::string first;
  const struct {
    skin::TacSkinTypes Kind;
    const char* Names;
    const char* First;
  } kinds[] = {
      {skin::stUnpacked, "Beta", "Beta"},
      {skin::stPacked, "alpha,two", "alpha"},
      {skin::stAllSkins, "alpha,Beta,two", "alpha"},
  };
  for (const auto& k : kinds) {
    m->GetSkinNames(names.get(), k.Kind, first);
    EXPECT_EQ(names->CommaText(), k.Names) << int(k.Kind);
    EXPECT_EQ(first, k.First) << int(k.Kind);
  }
  static_cast<skin::TsStoredSkin*>(m->InternalSkins()->Add())->SetName("Stored");
  m->GetSkinNames(names.get(), skin::stAllSkins, first);
  EXPECT_EQ(names->CommaText(), "alpha,Beta,Stored,two");
  EXPECT_EQ(first, "Stored");
}

TEST(SkinManager, DefaultsOfANewManagerAndItsSettings) {
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  EXPECT_EQ(m->SkinDirectory(), "c:\\Skins");
  EXPECT_EQ(m->SkinName(), "");
  EXPECT_TRUE(m->Active());
  EXPECT_TRUE(m->IsDefault());
  EXPECT_EQ(skin::DefaultManager, m.get());
  EXPECT_TRUE(m->SkinnedPopups());
  EXPECT_FALSE(m->ExtendedBorders());
  EXPECT_EQ(m->SkinningRules(), (skin::TacSkinningRules{skin::srStdForms, skin::srStdDialogs, skin::srThirdParty}));
  EXPECT_EQ(m->Version(), "7.31");
  EXPECT_EQ(m->SkinInfo(), "N/A");
  EXPECT_EQ(m->HueOffset(), 0);
  for (rtl::Integer i = 0; i < skin::ThirdPartyKinds; ++i) {
    std::string text;
    m->ThirdParty()->GetByIndex(i, text);
    EXPECT_EQ(text, i == 1 ? "TButton" : " ") << i;
    EXPECT_EQ(m->ThirdLists[size_t(i)]->Strings(0), i == 1 ? "TButton" : " ") << i;
  }
  std::string untouched = "x";
  m->ThirdParty()->GetByIndex(18, untouched);
  EXPECT_EQ(untouched, "x");
  const skin::TacAnimEffects* a = m->AnimEffects();
  EXPECT_EQ(a->SkinChanging()->Mode(), skin::atFading);
  EXPECT_EQ(a->SkinChanging()->Time(), 100);
  EXPECT_TRUE(a->FormShow()->Active());
  EXPECT_EQ(a->FormShow()->Mode(), skin::atAero);
  EXPECT_EQ(a->FormShow()->Time(), 0);
  EXPECT_FALSE(a->BlendOnMoving()->Active());
  EXPECT_EQ(a->BlendOnMoving()->BlendValue(), 170);
  EXPECT_EQ(a->BlendOnMoving()->Time(), 1000);
  EXPECT_EQ(a->Minimizing()->Time(), 200);
  EXPECT_EQ(a->Buttons()->Events(),
            (skin::TacBtnEvents{skin::beMouseEnter, skin::beMouseLeave, skin::beMouseDown, skin::beMouseUp}));
  EXPECT_EQ(a->Buttons()->Manager, m.get());

  // Only the first manager is the default, until another is made default.
  TManagerPtr second = rtl::CreateOwned<TsSkinManager>(nullptr);
  EXPECT_FALSE(second->IsDefault());
  second->SetIsDefault(true);
  EXPECT_EQ(skin::DefaultManager, second.get());
  EXPECT_FALSE(m->IsDefault());
  second.reset();
  EXPECT_EQ(skin::DefaultManager, nullptr);
  // The first one hooked the application's window and takes its hook with
  // it, though no longer the default: the window's messages reach no
  // freed manager.
  m.reset();
  win::SendMessageA(gui::Application->Handle(), win::WM_THEMECHANGED, 0, 0);
}

TEST(SkinManager, SettingsStreamWithTheComponent) {
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetName("Manager");
  m->SetActive(false);
  m->SetSkinName("Default");
  m->AnimEffects()->FormShow()->SetTime(250);
  m->ThirdParty()->SetByIndex(0, "");
  m->ThirdParty()->SetByIndex(4, "TMyCombo\r\nTOtherCombo");
  auto* stored = static_cast<skin::TsStoredSkin*>(m->InternalSkins()->Add());
  stored->SetName("Inside");
  stored->SetBorderColor(0x123456);
  stored->Data()->WriteBuffer("ASzf", 4);
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteComponent(m.get());
  stream->SetPosition(0);
  TManagerPtr read = rtl::CreateOwned<TsSkinManager>(nullptr);
  stream->ReadComponent(read.get());
  EXPECT_FALSE(read->Active());
  EXPECT_EQ(read->SkinName(), "Default");
  EXPECT_EQ(read->AnimEffects()->FormShow()->Time(), 250);
  ASSERT_EQ(read->InternalSkins()->Count(), 1);
  const skin::TsStoredSkin* back = read->InternalSkins()->Items(0);
  EXPECT_EQ(back->Name(), "Inside");
  EXPECT_EQ(back->BorderColor(), 0x123456);
  EXPECT_EQ(back->Shadow1Blur(), -1);
  EXPECT_EQ(back->Data()->Size(), 4);
  // An emptied list takes its default again once the form is loaded.
  EXPECT_EQ(read->ThirdLists[0]->Strings(0), " ");
  EXPECT_EQ(read->ThirdLists[4]->CommaText(), "TMyCombo,TOtherCombo");
}

// A stored skin assigned from itself keeps its packed data, as one
// assigned from a copy of it does.
TEST(SkinManager, StoredSkinAssignedFromItselfKeepsItsData) {
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  auto* stored = static_cast<skin::TsStoredSkin*>(m->InternalSkins()->Add());
  stored->SetName("Inside");
  stored->SetAuthor("Someone");
  stored->Data()->WriteBuffer("0123456789", 10);
  auto* copy = static_cast<skin::TsStoredSkin*>(m->InternalSkins()->Add());
  copy->Assign(stored);
  for (skin::TsStoredSkin* source : {stored, copy}) {
    stored->Assign(source);
    ASSERT_EQ(stored->Data()->Size(), 10);
    EXPECT_EQ(std::string(static_cast<const char*>(stored->Data()->Memory()), 10), "0123456789");
    EXPECT_EQ(stored->Name(), "Inside");
    EXPECT_EQ(stored->Author(), "Someone");
  }
}

// A stored skin is named by its name where it has one (the name path of a
// streaming error names it through its manager), and takes no other class.
TEST(SkinManager, StoredSkinNamedThroughItsManagerAndTakingNoOtherClass) {
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetName("Manager");
  auto* stored = static_cast<skin::TsStoredSkin*>(m->InternalSkins()->Add());
  EXPECT_EQ(stored->DisplayName(), "TsStoredSkin");
  EXPECT_EQ(stored->GetNamePath(), "Manager.InternalSkins[0]");
  stored->SetName("Inside");
  EXPECT_EQ(stored->DisplayName(), "Inside");
  rtl::TOwnedPtr<gui::TFont> font = rtl::CreateOwned<gui::TFont>();
  EXPECT_THROW(stored->Assign(font.get()), rtl::EConvertError);
  EXPECT_THROW(stored->Assign(nullptr), rtl::EConvertError);
  EXPECT_EQ(stored->Name(), "Inside");
}

TEST_F(SkinDirectoryTest, ExtendedBordersTakeTheDefaultShadows) {
  // A skin without an EXBORDER image: the default pictures serve, their
  // white, fully transparent pixels cleared.
  WriteSkin("Plain", "[GLOBALINFO]\nVERSION=7.31\nFORMOFFSET=4\n[FORM]\nSTATES=1\nCOLOR=0\n");
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetExtendedBorders(true);
  ASSERT_TRUE(m->ExtendedBorders());
  m->SetSkinDirectory(Folder.Path());
  m->SetSkinName("Plain");
  EXPECT_EQ(m->FormShadowSize.left, 11);
  EXPECT_EQ(m->FormShadowSize.top, 10);
  EXPECT_EQ(m->FormShadowSize.right, 11);
  EXPECT_EQ(m->FormShadowSize.bottom, 12);
  ASSERT_NE(m->ShadowActive, nullptr);
  EXPECT_EQ(m->ShadowActive->Width(), 32);
  EXPECT_EQ(m->ShadowInactive->Height(), 31);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint32_t pixel = skintest::At(skin::DefaultShadowActive, x, y);
      ASSERT_EQ(skintest::At(m->ShadowActive, x, y), pixel == 0x00FFFFFF ? 0u : pixel);
    }
  m->SetExtendedBorders(false);
  EXPECT_FALSE(m->ExtendedBorders());
}

TEST(SkinManager, ExtendedBordersTakeTheSkinsOwnShadow) {
  // The default skin's EXBORDER: two frames of 36 x 36 with borders of 14,
  // the frame's 4 (FORMOFFSET) inside 10 of shadow.
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetExtendedBorders(true);
  m->SetSkinDirectory(skintest::PackedFolder());
  m->SetSkinName("Default");
  EXPECT_EQ(m->FormShadowSize, (win::RECT{10, 10, 10, 10}));
  ASSERT_NE(m->ShadowActive, nullptr);
  ASSERT_NE(m->ShadowInactive, nullptr);
  EXPECT_EQ(m->ShadowActive->Width(), 36);
  EXPECT_EQ(m->ShadowInactive->Height(), 36);
  // Outside the shadow nothing; at the frame's outer ring opaque; the
  // active shadow darker than the inactive one.
  EXPECT_EQ(skintest::At(m->ShadowActive, 0, 18) >> 24, 0u);
  EXPECT_EQ(skintest::At(m->ShadowActive, 10, 18) >> 24, 255u);
  EXPECT_GT(skintest::At(m->ShadowActive, 9, 18) >> 24, skintest::At(m->ShadowInactive, 9, 18) >> 24);
  m->SetExtendedBorders(false);
}

TEST(SkinManager, ExtendedBordersOfBorderModeOneAreFormOffsetWide) {
  // The test skin of BORDERMODE 1: its EXBORDER a whole window frame of
  // two 40 x 56 frames, inside 8 (FORMOFFSET) of shadow.
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetExtendedBorders(true);
  m->SetSkinDirectory(skintest::PackedFolder());
  m->SetSkinName("BorderMode1");
  ASSERT_TRUE(m->SkinData->Active);
  EXPECT_EQ(m->SkinData->BorderMode, 1);
  EXPECT_EQ(m->FormShadowSize, (win::RECT{8, 8, 8, 8}));
  ASSERT_NE(m->ShadowActive, nullptr);
  EXPECT_EQ(m->ShadowActive->Width(), 40);
  EXPECT_EQ(m->ShadowActive->Height(), 56);
  // The frame's outline opaque, the caption blue when active and grey when
  // not; the shadow see-through at its outer edge.
  EXPECT_EQ(skintest::At(m->ShadowActive, 8, 30) >> 24, 255u);
  const uint32_t active = skintest::At(m->ShadowActive, 20, 12), inactive = skintest::At(m->ShadowInactive, 20, 12);
  EXPECT_GT(skintest::Channel(active, 0), skintest::Channel(active, 2) + 60);
  EXPECT_LT(std::abs(int(skintest::Channel(inactive, 0)) - int(skintest::Channel(inactive, 2))), 10);
  EXPECT_EQ(skintest::At(m->ShadowActive, 0, 30) >> 24, 0u);
  m->SetExtendedBorders(false);
}

TEST(SkinManager, HighlightColours) {
  testsupport::ScratchFolder folder;
  rtl::ForceDirectories(folder / "H");
  const struct {
    const char* Description;
    rtl::Integer Normal, Hot;
  } cases[] = {
      {"[MENUITEM]\r\nHOTCOLOR=16777215\r\n", rtl::Integer(gui::ColorToRGB(gui::clHighlight)),
       rtl::Integer(gui::ColorToRGB(gui::clHighlight))},
      {"[MENUITEM]\r\nHOTCOLOR=255\r\n", 255, 255},
      {"[SELECTION]\r\nCOLOR=65280\r\nHOTCOLOR=16711680\r\nSTATES=2\r\n[MENUITEM]\r\nHOTCOLOR=255\r\n", 65280,
       16711680},
      // Fuchsia is no colour; the hot look of SELECTION is its white default.
      {"[SELECTION]\r\nCOLOR=16711935\r\n[MENUITEM]\r\nHOTCOLOR=255\r\n", 255, 16777215},
  };
  for (const auto& c : cases) {
    testsupport::WriteFileBytes(folder / "H/Options.dat", c.Description);
    const TManagerPtr m = LoadSkin(folder.Path(), "H");
    EXPECT_EQ(m->GetHighlightColor(false), c.Normal) << c.Description;
    EXPECT_EQ(m->GetHighlightColor(true), c.Hot) << c.Description;
  }
}

// ------------------------------------------------------------- the preview

std::string PreviewRecord(uint32_t Tag, const std::string& Name, const std::string& Directory, const std::string& Text) {
  std::string record(30646, '\0');
  for (int i = 0; i < 4; ++i) record[size_t(i)] = char(Tag >> (8 * i));
  std::memcpy(record.data() + 4, Name.data(), std::min<size_t>(Name.size(), 128));
  std::memcpy(record.data() + 132, Directory.data(), std::min<size_t>(Directory.size(), 513));
  std::memcpy(record.data() + 645, Text.data(), std::min<size_t>(Text.size(), 30001));
  return record;
}

bool SendPreview(TsSkinManager* M, std::string Record, size_t Size) {
  win::COPYDATASTRUCT data;
  data.cbData = win::DWORD(Size);
  data.lpData = Record.data();
  rtl::TMessage message;
  message.Msg = win::WM_COPYDATA;
  message.WParam = 7;
  message.LParam = intptr_t(&data);
  const bool taken = M->ApplySkinPreviewData(message);
  EXPECT_EQ(message.Result, taken ? 1 : 0);
  return taken;
}

TEST(SkinManager, PreviewRecordOfAnOutsideSkinEditor) {
  rtl::TFinally done([] { skin::PreviewMode = false; });
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  const std::string text = "[GLOBALINFO]\r\nVERSION=7.5\r\n[FORM]\r\nCOLOR=255\r\n";
  const std::string record = PreviewRecord(0xA400, "Default", skintest::SkinsFolder(), text);
  // Only a record of exactly its size, with its tag.
  EXPECT_FALSE(SendPreview(m.get(), record, record.size() - 1));
  EXPECT_FALSE(SendPreview(m.get(), PreviewRecord(0xA401, "Default", "", ""), 30646));
  EXPECT_FALSE(skin::PreviewMode);
  ASSERT_TRUE(SendPreview(m.get(), record, record.size()));
  EXPECT_TRUE(skin::PreviewMode);
  EXPECT_EQ(skin::PreviewOptions, nullptr);
  EXPECT_EQ(m->SkinName(), "Default");
  EXPECT_EQ(m->SkinDirectory(), skintest::SkinsFolder());
  EXPECT_FALSE(m->NonAutoUpdate);
  ASSERT_EQ(m->gd.size(), 2u);
  EXPECT_EQ(m->gd[1].Color, 255);
  EXPECT_EQ(m->SkinData->Version, 7.5);
  // Texts that fill their fields end there.
  const std::string full = PreviewRecord(0xA400, std::string(200, 'N'), std::string(600, 'D'), std::string(40000, 'T'));
  ASSERT_TRUE(SendPreview(m.get(), full, full.size()));
  EXPECT_EQ(m->SkinName(), std::string(128, 'N'));
  EXPECT_EQ(m->SkinDirectory(), std::string(513, 'D'));
}

// ------------------------------------------------------- start-up, shutdown

// The skinned menus may draw an item without finding its popup window;
// they then post the application window the item (or the window, once
// known). The manager finds the window showing the item's menu and has its
// region cut from the menu's image, while popups are skinned.
struct TPostedRegion {
  static TPostedRegion* Current;
  TsSkinManager* Skin = nullptr;
  gui::TMenuItem* Item = nullptr;
  win::HWND Wnd = nullptr;
  int Tries = 0;
  bool ByItem = false, ByWindow = false, NotSkinned = false, Learnt = false;
  // Whether the window's region leaves out its top-left corner.
  bool Cut() const {
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    const bool cut = win::GetWindowRgn(Wnd, rgn) != win::ERROR && !win::PtInRegion(rgn, 0, 0);
    win::DeleteObject(rgn);
    return cut;
  }
  // As if the items were drawn without the window: no region and, when
  // only the item is posted, no window in its image's record.
  bool Send(win::UINT Msg, win::LPARAM LParam) {
    win::SetWindowRgn(Wnd, nullptr, win::FALSE);
    if (Msg == skin::SM_MENUREGION_ITEM)
      for (skin::TMenuWndInfo& rec : skin::MenuWindowInfos) rec.Wnd = nullptr;
    win::SendMessageA(gui::Application->Handle(), Msg, 0, LParam);
    return Cut();
  }
  static void Tick(win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    TPostedRegion* self = Current;
    const win::HWND wnd = win::FindWindowA("#32768", nullptr);
    if ((!wnd || !win::IsWindowVisible(wnd)) && ++self->Tries < 50) return;
    win::KillTimer(nullptr, Id);
    if (wnd) {
      win::UpdateWindow(wnd);
      self->Wnd = wnd;
      self->ByItem = self->Send(skin::SM_MENUREGION_ITEM, win::LPARAM(self->Item));
      self->Learnt = !skin::MenuWindowInfos.empty() && skin::MenuWindowInfos[0].Wnd == wnd;
      self->ByWindow = self->Send(skin::SM_MENUREGION_WINDOW, win::LPARAM(wnd));
      self->Skin->SetSkinnedPopups(false);
      self->NotSkinned = self->Send(skin::SM_MENUREGION_WINDOW, win::LPARAM(wnd));
      self->Skin->SetSkinnedPopups(true);
    }
    win::EndMenu();
  }
};
TPostedRegion* TPostedRegion::Current = nullptr;

TEST(SkinManager, APostedMenuItemHasItsPopupWindowCut) {
  TManagerPtr skin = LoadSkin(skintest::SkinsFolder(), "Default");
  auto popup = rtl::CreateOwned<gui::TPopupMenu>(nullptr);
  for (const char* caption : {"Open", "Save", "Close"}) {
    auto* item = rtl::Create<gui::TMenuItem>(popup.get());
    item->SetCaption(caption);
    popup->Items()->Add(item);
  }
  skin::SkinableMenusOf(skin.get())->AttachToMenu(popup.get(), true);
  TPostedRegion posted;
  posted.Skin = skin.get();
  posted.Item = popup->Items()->Items(2);
  TPostedRegion::Current = &posted;
  win::SetTimer(nullptr, 0, 20, &TPostedRegion::Tick);
  popup->Popup(300, 200);
  skin::ClearMenuWindowInfos();
  ASSERT_NE(posted.Wnd, nullptr);
  EXPECT_TRUE(posted.ByItem);
  EXPECT_TRUE(posted.Learnt);
  EXPECT_TRUE(posted.ByWindow);
  EXPECT_FALSE(posted.NotSkinned);
}

// A form that runs Hook first for every message it hears.
class THookedForm : public gui::TForm {
 public:
  THookedForm(rtl::TComponent* AOwner, gui::TCreateNew Tag) : gui::TForm(AOwner, Tag) {}
  std::function<void(const rtl::TMessage&)> Hook;
  void WndProc(rtl::TMessage& Message) override {
    if (Hook) {
      const rtl::TObjectWatch alive(this);
      Hook(Message);
      if (!alive.Alive()) return;
    }
    gui::TForm::WndProc(Message);
  }
};

THookedForm* ShownForm() {
  auto* form = rtl::Create<THookedForm>(gui::Application, gui::CreateNew);
  form->SetBounds(10, 10, 120, 90);
  form->Show();
  return form;
}

// The manager freed by a form that hears one of its skin commands, or by
// its own OnBeforeChange, while it loads, removes or repaints a skin: the
// manager stops there and touches nothing of itself (the sanitizer build
// and valgrind see the reads), and a new manager works.
TEST(SkinManager, FreedByAReceiverOrItsOwnEventItStops) {
  testsupport::ScratchFolder folder;
  rtl::ForceDirectories(folder / "S");
  testsupport::WriteFileBytes(folder / "S/Options.dat", "[GLOBALINFO]\nVERSION=7.31\n[FORM]\nCOLOR=255\n");
  struct TCase {
    const char* What;
    int Command;  // -1: OnBeforeChange
  };
  const TCase cases[] = {{"before change", -1},           {"loaded", skin::scSkinLoaded},
                         {"changing", skin::scSkinChanging}, {"refresh", skin::scSkinRefresh},
                         {"removed", skin::scSkinRemoved}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto* m = rtl::Create<TsSkinManager>(nullptr);
    m->SetSkinDirectory(folder.Path());
    auto freeing = rtl::CreateOwned<testsupport::TFreeOnEvent<TsSkinManager>>(m);
    THookedForm* form = ShownForm();
    form->Hook = [&](const rtl::TMessage& Message) {
      if (c.Command >= 0 && Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == c.Command)
        freeing->Fired();
    };
    if (c.Command < 0) m->SetOnBeforeChange(freeing->Handler<rtl::TNotifyEvent>());
    if (c.Command == skin::scSkinRemoved) {
      m->SetSkinName("S");
      m->SetActive(false);
    } else {
      m->SetSkinName("S");
    }
    EXPECT_EQ(freeing->Freed(), 1);
    EXPECT_EQ(skin::DefaultManager, nullptr);
    form->Free();
  }
  TManagerPtr fresh = LoadSkin(folder.Path(), "S");
  EXPECT_TRUE(fresh->SkinData->Active);
}

// A graphic control that raises when told the skin is removed (it hears
// it from its form directly, not through a window's message), as the
// manager is freed: the error goes on, and the manager is neither the
// default nor live afterwards, nor leaks what it held (the sanitizer build
// sees both).
class TRaisingGraphic : public gui::TGraphicControl {
 public:
  explicit TRaisingGraphic(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scSkinRemoved)
      throw std::runtime_error("refused");
    gui::TGraphicControl::WndProc(Message);
  }
};
TEST(SkinManager, FreedWhileAControlRaisesAtTheSkinsRemovalItLeavesNothingNamingIt) {
  THookedForm* form = ShownForm();
  const rtl::TFinally freeForm([&] { form->Free(); });
  TsSkinManager* m = LoadSkin(skintest::SkinsFolder(), "Default").release();
  ASSERT_EQ(skin::DefaultManager, m);
  auto* control = rtl::Create<TRaisingGraphic>(form);
  control->SetParent(form);
  EXPECT_THROW(m->Free(), std::runtime_error);
  control->Free();
  EXPECT_EQ(skin::DefaultManager, nullptr);
  EXPECT_FALSE(skin::IsLiveManager(m));
  TManagerPtr fresh = LoadSkin(skintest::SkinsFolder(), "Default");
  EXPECT_EQ(skin::DefaultManager, fresh.get());
}

// Between BeginUpdate and EndUpdate a change of the skin tells no window;
// EndUpdate tells them, with the skin-change animation switched off for
// that one update unless asked for, and back as it was afterwards.
TEST(SkinManager, AnUpdateHoldsTheChangeAndEndsWithOrWithoutTheAnimation) {
  TManagerPtr m = LoadSkin(skintest::SkinsFolder(), "Default");
  skin::TacSkinChanging* changing = m->AnimEffects()->SkinChanging();
  ASSERT_TRUE(changing->Active());
  THookedForm* form = ShownForm();
  const rtl::TFinally freeForm([&] { form->Free(); });
  std::vector<bool> animatedWhenTold;  // the animation's state as each change is heard
  form->Hook = [&](const rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scSkinLoaded)
      animatedWhenTold.push_back(changing->Active());
  };
  for (bool animation : {false, true}) {
    SCOPED_TRACE(animation);
    animatedWhenTold.clear();
    m->BeginUpdate();
    EXPECT_TRUE(m->NonAutoUpdate);
    m->SetHueOffset(animation ? 40 : 20);
    EXPECT_TRUE(animatedWhenTold.empty());
    m->EndUpdate(true, animation);
    EXPECT_FALSE(m->NonAutoUpdate);
    EXPECT_EQ(animatedWhenTold, std::vector<bool>{animation});
    EXPECT_TRUE(changing->Active());
  }
  // Switched off by the program, it stays off.
  changing->SetActive(false);
  animatedWhenTold.clear();
  m->BeginUpdate();
  m->EndUpdate(true, true);
  EXPECT_EQ(animatedWhenTold, std::vector<bool>{false});
  EXPECT_FALSE(changing->Active());
  changing->SetActive(true);
  // Inactive, the update sends nothing.
  m->SetActive(false);
  animatedWhenTold.clear();
  m->BeginUpdate();
  m->EndUpdate(true, false);
  EXPECT_TRUE(animatedWhenTold.empty());
  EXPECT_TRUE(changing->Active());
}

// A receiver of the update's change frees the manager: EndUpdate stops
// there without touching the freed manager's effects (the sanitizer build
// sees the reads).
TEST(SkinManager, FreedByAReceiverOfTheUpdateItStops) {
  auto* m = LoadSkin(skintest::SkinsFolder(), "Default").release();
  auto freeing = rtl::CreateOwned<testsupport::TFreeOnEvent<TsSkinManager>>(m);
  THookedForm* form = ShownForm();
  form->Hook = [&](const rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scSkinLoaded)
      freeing->Fired();
  };
  m->BeginUpdate();
  m->EndUpdate(true, false);
  EXPECT_EQ(freeing->Freed(), 1);
  form->Free();
}

// The last system command the main window heard, while a skin is active:
// 2 minimize, 1 restore, 0 any other (here ones of the program, which
// start no system loop); without a skin it is not followed.
TEST(SkinManager, ShowStateFollowsTheMainWindowsSystemCommands) {
  TManagerPtr m = LoadSkin(skintest::SkinsFolder(), "Default");
  ASSERT_EQ(skin::DefaultManager, m.get());
  ASSERT_EQ(gui::Application->MainForm(), nullptr);
  EXPECT_EQ(m->ShowState, 0);
  const win::HWND app = gui::Application->Handle();
  struct TCase {
    win::WPARAM Command;
    rtl::Integer State;
  } cases[] = {{win::SC_MINIMIZE, 2}, {0x1230, 0}, {win::SC_RESTORE, 1}, {win::SC_MINIMIZE | 2, 2},
               {0x1240, 0}, {win::SC_RESTORE | 0xF, 1}};
  for (const auto& c : cases) {
    win::SendMessageA(app, win::WM_SYSCOMMAND, c.Command, 0);
    EXPECT_EQ(m->ShowState, c.State) << c.Command;
  }
  m->SetActive(false);
  win::SendMessageA(app, win::WM_SYSCOMMAND, 0x1230, 0);
  EXPECT_EQ(m->ShowState, 1);
}

// A manager being freed no longer follows the main window: its hook there
// goes before the skin is taken off, so what the program does meanwhile
// (here from the skin-change callback) reaches no manager half torn down.
TsSkinManager* gManagerFreed = nullptr;
rtl::Integer gStateSeenWhileFreed = -1;
TEST(SkinManager, AManagerBeingFreedNoLongerFollowsTheMainWindow) {
  TManagerPtr m = LoadSkin(skintest::SkinsFolder(), "Default");
  ASSERT_EQ(skin::DefaultManager, m.get());
  const win::HWND app = gui::Application->Handle();
  win::SendMessageA(app, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
  ASSERT_EQ(m->ShowState, 1);  // followed while it lives
  gManagerFreed = m.get();
  gStateSeenWhileFreed = -1;
  skin::SkinChangeCallback = [](bool Active) {
    if (Active || !gManagerFreed) return;
    win::SendMessageA(gui::Application->Handle(), win::WM_SYSCOMMAND, 0x1230, 0);
    gStateSeenWhileFreed = std::exchange(gManagerFreed, nullptr)->ShowState;
  };
  rtl::TFinally done([] { skin::SkinChangeCallback = nullptr; });
  m.reset();
  EXPECT_EQ(gStateSeenWhileFreed, 1);
}

// The application's activation tells every screen form, the last first;
// a form that frees others as it hears it shortens the walk.
TEST(SkinManager, ActivationWalksTheScreenFormsThatRemain) {
  testsupport::ScratchFolder folder;
  rtl::ForceDirectories(folder / "S");
  testsupport::WriteFileBytes(folder / "S/Options.dat", "[GLOBALINFO]\nVERSION=7.31\n");
  TManagerPtr m = LoadSkin(folder.Path(), "S");
  std::vector<THookedForm*> forms;
  for (int i = 0; i < 3; ++i) forms.push_back(ShownForm());
  std::vector<int> heard;
  for (int i = 0; i < 3; ++i)
    forms[size_t(i)]->Hook = [&, i](const rtl::TMessage& Message) {
      if (Message.Msg != skin::SkinCommandMessage || skin::SkinCommandOf(Message.WParam) != skin::scUpdateBorderForm)
        return;
      // The first form told frees the two others.
      if (heard.empty())
        for (THookedForm*& other : forms)
          if (other != forms[size_t(i)]) std::exchange(other, nullptr)->Free();
      heard.push_back(i);
    };
  rtl::TMessage activate{};
  activate.Msg = 0xB000;
  EXPECT_FALSE(m->MainWindowHook(activate));
  ASSERT_EQ(heard.size(), 1u);
  forms[size_t(heard[0])]->Free();
}

// The popup-menu region request names a menu item by its address, and is
// posted: the item may be gone when it comes, or the number may come from
// elsewhere. An item no menu of the program holds is never read; one that
// is still there is served.
TEST(SkinManager, ARegionRequestForAMenuItemThatIsGoneIsIgnored) {
  testsupport::ScratchFolder folder;
  rtl::ForceDirectories(folder / "S");
  testsupport::WriteFileBytes(folder / "S/Options.dat", "[GLOBALINFO]\nVERSION=7.31\n");
  TManagerPtr m = LoadSkin(folder.Path(), "S");
  m->SetSkinnedPopups(true);
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  auto* popup = rtl::Create<gui::TPopupMenu>(form);
  auto* kept = rtl::Create<gui::TMenuItem>(popup);
  kept->SetCaption("Kept");
  popup->Items()->Add(kept);
  auto* gone = rtl::Create<gui::TMenuItem>(popup);
  gone->SetCaption("Gone");
  popup->Items()->Add(gone);
  const win::LPARAM goneAddress = win::LPARAM(gone);
  gone->Free();
  for (const win::LPARAM item : {goneAddress, win::LPARAM(0x1000), win::LPARAM(kept)}) {
    rtl::TMessage request{};
    request.Msg = skin::SM_MENUREGION_ITEM;
    request.LParam = item;
    EXPECT_TRUE(m->MainWindowHook(request));
  }
}

TEST(SkinStartUp, TheEnginesGlobals) {
  EXPECT_EQ(skin::SkinCommandMessage, 0xA100u);
  EXPECT_NE(win::RegisterWindowMessageA("VA_RIZADIVO"), 0xA100u);
  ASSERT_NE(skin::DefaultShadowActive, nullptr);
  ASSERT_NE(skin::DefaultShadowInactive, nullptr);
  EXPECT_EQ(skin::DefaultShadowActive->Width(), 32);
  EXPECT_EQ(skin::DefaultShadowActive->Height(), 32);
  EXPECT_EQ(skin::DefaultShadowInactive->Width(), 31);
  EXPECT_EQ(skin::DefaultShadowInactive->Height(), 31);
  EXPECT_EQ(skin::DefaultShadowActive->PixelFormat(), gui::pf32bit);
  EXPECT_EQ(gui::TPicture::GraphicClassOfExtension("png"), &skin::TPNGGraphic::StaticClass());
  EXPECT_EQ(skin::EmptyBgInfo.Bmp, nullptr);
  EXPECT_EQ(skin::EmptyBgInfo.X, -99);
  EXPECT_EQ(skin::EmptyBgInfo.Y, -99);
  EXPECT_EQ(skin::EmptyBgInfo.Color, 0xFF00FF);
  EXPECT_FALSE(skin::EmptyBgInfo.Ready);
  EXPECT_TRUE(skin::IsNTFamily);
  EXPECT_EQ(skin::OSVersionInfo.dwOSVersionInfoSize, 148u);
  EXPECT_EQ(skin::SkinCaptions[skin::capOK], "OK");
  EXPECT_EQ(skin::SkinCaptions[skin::capHelp], "&Help");
  EXPECT_EQ(skin::SkinCaptions[skin::capDecimal], "Decimal - ");
  EXPECT_EQ(skin::SkinCaptions[skin::capColor2], "Color");
  EXPECT_EQ(skin::SkinCaptions[skin::capSkinPreview], "Skin preview");
  EXPECT_EQ(skin::TruthTexts[1], std::string("TRUE"));
}

TEST(SkinStartUp, WithoutAShadowPictureStartUpFails) {
  skin::TPNGGraphic* active = skin::DefaultShadowActive;
  win::ClearResources();
  rtl::TFinally restore([] { skin::RegisterSkinResources(); });
  try {
    skin::InitializesSkinManager();
    ADD_FAILURE() << "started without its shadow pictures";
  } catch (const rtl::EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource acSHDA not found");
  }
  EXPECT_EQ(skin::DefaultShadowActive, active);
}

TEST(SkinStartUp, TheVersionSwitchShowsTheEngine) {
  // The switch anywhere on the command line, in any case, shows one box;
  // a switch it only starts with shows none.
  struct TCase {
    std::vector<const char*> Args;
    size_t Boxes;
  } cases[] = {{{"prog", "/acver"}, 1},
               {{"prog", "-x", "file.tif", "/ACVer"}, 1},
               {{"prog", "/acver", "/acver"}, 1},
               {{"prog", "/acversion"}, 0}};
  rtl::TFinally restore([] { rtl::SetCommandLine(0, nullptr); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.back());
    rtl::SetCommandLine(int(c.Args.size()), c.Args.data());
    skintest::TBoxRecorder boxes;
    skin::InitializesSkinManager();
    EXPECT_EQ(boxes.Texts, std::vector<std::string>(c.Boxes, "ZezodIruvired 7.31"));
    EXPECT_EQ(skin::DefaultShadowInactive->Width(), 31);
  }
}

// A unit started again without a shutdown between keeps one reference to
// each system library it loads, so its one shutdown lets the library go.
// The theme library is missing here: a stand-in is registered for it.
TEST(SkinStartUp, StartingAUnitAgainKeepsOneReferenceToEachLibrary) {
  win::RegisterModule("UxTheme.dll");
  rtl::TFinally unregister([] {
    win::UnregisterModule("UxTheme.dll");
    skin::FinalizesMessages();
    skin::InitializesMessages();
  });
  skin::FinalizesMessages();
  skin::InitializesMessages();
  struct TUnit {
    const char* Library;
    void (*Start)();
    void (*Stop)();
  };
  const TUnit units[] = {
      {"msimg32.dll", skin::InitializesGradients, skin::FinalizesGradients},
      {"UXTHEME", skin::InitializesMessages, skin::FinalizesMessages},
      {"user32.dll", skin::InitializesBitmapUtils, skin::FinalizesBitmapUtils},
      {"user32.dll", skin::InitializesAdapters, skin::FinalizesAdapters},
      {"comctl32.dll", skin::InitializesAdapters, skin::FinalizesAdapters},
  };
  for (const TUnit& unit : units) {
    SCOPED_TRACE(unit.Library);
    const int started = win::ModuleLoadCount(unit.Library);
    ASSERT_GT(started, 0);
    unit.Start();
    unit.Start();
    EXPECT_EQ(win::ModuleLoadCount(unit.Library), started);
    unit.Stop();
    EXPECT_EQ(win::ModuleLoadCount(unit.Library), started - 1);
    unit.Start();  // as the program's start-up left it
    EXPECT_EQ(win::ModuleLoadCount(unit.Library), started);
  }
  // Without the layered-window function the bitmap unit looks for it at
  // every start, still with one reference.
  const win::FARPROC update = win::GetProcAddress(win::GetModuleHandleA("user32.dll"), "UpdateLayeredWindow");
  win::RegisterModuleExport("user32.dll", "UpdateLayeredWindow", win::FARPROC(nullptr));
  rtl::TFinally restoreUpdate([update] {
    win::RegisterModuleExport("user32.dll", "UpdateLayeredWindow", update);
    skin::FinalizesBitmapUtils();
    skin::InitializesBitmapUtils();
  });
  skin::FinalizesBitmapUtils();
  skin::InitializesBitmapUtils();
  const int once = win::ModuleLoadCount("user32.dll");
  skin::InitializesBitmapUtils();
  EXPECT_EQ(win::ModuleLoadCount("user32.dll"), once);
}

}  // namespace
