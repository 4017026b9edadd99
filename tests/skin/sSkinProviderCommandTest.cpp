// Skin commands whose lParam names an object, sent to a skinned form with
// values that name none of its controls: the provider reads nothing
// through them, and a real control of the form is still adapted.
#include <gtest/gtest.h>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

TEST(SkinProviderCommands, AControlLoadedNamesOnlyTheFormsOwnControls) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::AdaptOnly(skin.get(), {{skin::tpEdit, "TEdit"}});
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally done([form] { form->Free(); });
  form->SetBounds(60, 60, 300, 200);
  auto* panel = rtl::Create<gui::TPanel>(form);
  panel->SetParent(form);
  auto* edit = rtl::Create<gui::TEdit>(form);
  edit->SetParent(panel);
  rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  const auto loaded = [&](win::LPARAM LParam) {
    win::SendMessageA(form->Handle(), skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scControlLoaded), LParam);
  };
  for (const win::LPARAM value : {win::LPARAM(-1), win::LPARAM(1), win::LPARAM(skin.get())}) loaded(value);
  EXPECT_NE(skin::GetAdapterOfWindow(edit->Handle()), nullptr);
  // A control whose adapter went is adapted again when its container is
  // named.
  skin::TacMainWnd* adapter = skin::GetAdapterOfWindow(edit->Handle());
  skin::UnhookAdapter(edit->Handle(), false, true, adapter);
  loaded(win::LPARAM(static_cast<gui::TControl*>(panel)));
  EXPECT_NE(skin::GetAdapterOfWindow(edit->Handle()), nullptr);
  EXPECT_EQ(skin::SendSkinCommand(form->Handle(), skin::scIsSkinned, 0), 1);
}

// Command 8 turns updating on only for the sub-argument 1: any other low
// word, 2 among them, turns it off, for the form, a control with skin state
// of its own and an adapted window alike; the command has no reply.
TEST(SkinProviderCommands, UpdatingIsOnOnlyForTheLowWordOne) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::AdaptOnly(skin.get(), {{skin::tpEdit, "TEdit"}});
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally done([form] { form->Free(); });
  form->SetBounds(60, 60, 300, 200);
  auto* panel = rtl::Create<skintest::TSkinnedPanel>(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 80, 40);
  auto* edit = rtl::Create<gui::TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(0, 60, 80, 20);
  auto* provider = rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  skin::TacMainWnd* adapter = skin::GetAdapterOfWindow(edit->Handle());
  ASSERT_NE(adapter, nullptr);
  const struct {
    const char* Name;
    win::HWND Wnd;
    skin::TsCommonData* Data;
  } receivers[] = {{"form", form->Handle(), provider->SkinData()},
                   {"panel", panel->Handle(), panel->SkinData},
                   {"edit", edit->Handle(), adapter->CommonData}};
  const struct {
    uint16_t Low;
    bool Updating;
  } steps[] = {{1, true}, {2, false}, {1, true}, {0, false}, {1, true}, {0xFFFF, false}, {1, true}, {0x0101, false}};
  for (const auto& r : receivers) {
    ASSERT_NE(r.Data, nullptr) << r.Name;
    for (const auto& s : steps) {
      const win::LRESULT reply =
          win::SendMessageA(r.Wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSetUpdating, s.Low), 0);
      EXPECT_EQ(r.Data->Updating, s.Updating) << r.Name << " low word " << s.Low;
      EXPECT_EQ(reply, 0) << r.Name << " low word " << s.Low;
    }
  }
}

}  // namespace
