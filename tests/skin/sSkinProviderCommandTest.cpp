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

}  // namespace
