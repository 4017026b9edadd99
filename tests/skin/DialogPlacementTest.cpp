// The place a program asks for every skinned dialog: a dialog skinned as it
// is created opens there, centred or not, keeping its size; one skinned
// only when it is first activated moves there then; an unskinned dialog,
// or any dialog while no place is asked for, stays where its template or
// its centring put it.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acProvider.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using namespace skin;

constexpr win::DWORD kDialogStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/;
constexpr win::DWORD kCentred = 0x0800;  // DS_CENTER

win::INT_PTR QuietDialog(win::HWND, win::UINT Msg, win::WPARAM, win::LPARAM) {
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

class DialogPlacementTest : public ::testing::Test {
 protected:
  DialogPlacementTest() { Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs}); }
  ~DialogPlacementTest() override {
    DialogPosition = {-1, -1};
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
    skintest::Pump();
  }

  // A hidden dialog at (70, 50) of its template, 240 x 120 inside.
  win::HWND Dialog(win::DWORD Style) {
    win::TDialogTemplate t;
    t.Caption = "Placed";
    t.Style = Style;
    t.X = 70;
    t.Y = 50;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    const win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, QuietDialog, 0);
    Windows.push_back(h);
    return h;
  }
  // Where the same dialog stands when nothing skins or moves it.
  win::RECT PlainPlace(win::DWORD Style) {
    const TacSkinningRules rules = Skin->SkinningRules();
    const win::POINT position = DialogPosition;
    Skin->SetSkinningRules(TacSkinningRules{srStdForms});
    DialogPosition = {-1, -1};
    const win::HWND h = Dialog(Style);
    const win::RECT r = skintest::WindowRect(h);
    win::DestroyWindow(h);
    Skin->SetSkinningRules(rules);
    DialogPosition = position;
    return r;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<win::HWND> Windows;
};

TEST_F(DialogPlacementTest, ASkinnedDialogOpensAtTheAskedPlaceWithItsOwnSize) {
  struct TCase {
    const char* Name;
    win::DWORD Style;
    win::POINT Asked;
    bool Skinned;
    bool Moved;
  } cases[] = {
      {"at its template's place", kDialogStyle, {123, 77}, true, true},
      {"centred", kDialogStyle | kCentred, {123, 77}, true, true},
      {"only its top asked (a left of -1 is a place)", kDialogStyle, {-1, 30}, true, true},
      {"only its left asked", kDialogStyle | kCentred, {15, -1}, true, true},
      {"nothing asked", kDialogStyle | kCentred, {-1, -1}, true, false},
      {"not skinned", kDialogStyle | kCentred, {123, 77}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const win::RECT plain = PlainPlace(c.Style);
    if (!c.Skinned) Skin->SetSkinningRules(TacSkinningRules{srStdForms});
    DialogPosition = c.Asked;
    const win::HWND h = Dialog(c.Style);
    ASSERT_TRUE(win::IsWindow(h));
    EXPECT_EQ(FindDialogProvider(h) != nullptr, c.Skinned);
    win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    const win::RECT r = skintest::WindowRect(h);
    const win::POINT expected = c.Moved ? c.Asked : win::POINT{plain.left, plain.top};
    EXPECT_EQ(r.left, expected.x);
    EXPECT_EQ(r.top, expected.y);
    EXPECT_EQ(r.right - r.left, plain.right - plain.left);
    EXPECT_EQ(r.bottom - r.top, plain.bottom - plain.top);
    win::DestroyWindow(h);
    skintest::Pump();
    DialogPosition = {-1, -1};
    Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
  }
}

// A dialog made while dialogs were not skinned is skinned when it is first
// activated, already placed: it moves to the asked place then.
TEST_F(DialogPlacementTest, ADialogSkinnedOnActivationMovesThereThen) {
  Skin->SetSkinningRules(TacSkinningRules{srStdForms});
  DialogPosition = {140, 90};
  const win::HWND h = Dialog(kDialogStyle);
  ASSERT_EQ(FindDialogProvider(h), nullptr);
  const win::RECT before = skintest::WindowRect(h);
  EXPECT_EQ(before.left, 70);
  EXPECT_EQ(before.top, 50);
  Skin->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
  win::ShowWindow(h, win::SW_SHOW);
  skintest::Pump();
  ASSERT_NE(FindDialogProvider(h), nullptr);
  const win::RECT after = skintest::WindowRect(h);
  EXPECT_EQ(after.left, 140);
  EXPECT_EQ(after.top, 90);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

}  // namespace
