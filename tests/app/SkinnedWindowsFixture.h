// Tesselor's windows skinned as a program using the skin library would do
// it: a skin manager on the default skin whose class lists name the
// windows' classes that fit an adapter, and a form provider per window.
// The headless tests and the skinned program under Xvfb share it.
#pragma once

#include <string>
#include <vector>

#include "app/About.h"
#include "app/Main.h"
#include "app/RawInfo.h"
#include "platform/rtl/Object.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/sSkinProvider.h"

namespace apptest {

class TSkinnedWindows {
 public:
  TSkinnedWindows() = default;
  ~TSkinnedWindows() { Remove(); }
  TSkinnedWindows(const TSkinnedWindows&) = delete;
  TSkinnedWindows& operator=(const TSkinnedWindows&) = delete;

  // The classes of the windows that an adapter fits. The XP buttons, the
  // progress bars, the title panels, the editors' labels and owner-drawn
  // radio buttons and the main window's speed buttons draw their own faces
  // and stay out.
  static void NameTheClasses(skin::TsSkinManager* Manager) {
    const std::pair<rtl::Integer, const char*> lists[] = {
        {skin::tpEdit, "TEdit\nTJvValidateEdit"},
        {skin::tpCheckBox, "TRadioButton"},
        {skin::tpComboBox, "TJvComboBox"},
        {skin::tpPanel, "TPanel"},
        {skin::tpStatusBar, "TJvStatusBar"},
        {skin::tpSpeedButton, "TJvgSpeedButton"},
    };
    for (const auto& [kind, text] : lists) Manager->ThirdParty()->SetByIndex(kind, text);
    Manager->UpdateThirdPartyLists(false);
  }

  // Without providers made here, the manager's dialog hook gives each
  // window one as it is activated.
  void Apply(const std::string& SkinsFolder = TESSELOR_SOURCE_DIR "/skin/skins/", bool WithProviders = true) {
    Manager = rtl::Create<skin::TsSkinManager>(nullptr);
    NameTheClasses(Manager);
    Manager->SetSkinDirectory(SkinsFolder);
    Manager->SetSkinName("Default");
    if (!WithProviders) return;
    for (gui::TCustomForm* form : {static_cast<gui::TCustomForm*>(app::Form1),
                                   static_cast<gui::TCustomForm*>(app::Form2),
                                   static_cast<gui::TCustomForm*>(app::FrmRawInfo)})
      Providers.push_back(rtl::Create<skin::TsSkinProvider>(form));
    // A provider adapts its form's controls when it first paints the
    // frame: the windows on the screen already are painted again.
    for (skin::TsSkinProvider* provider : Providers)
      if (provider->HostForm->HandleAllocated() && win::IsWindowVisible(provider->HostForm->Handle()))
        win::RedrawWindow(provider->HostForm->Handle(), nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  }

  // The skin taken away, then the providers and the manager freed.
  void Remove() {
    if (!Manager) return;
    Manager->SetActive(false);
    for (skin::TsSkinProvider* provider : Providers) provider->Free();
    Providers.clear();
    rtl::FreeAndNil(Manager);
  }

  skin::TsSkinManager* Manager = nullptr;
  std::vector<skin::TsSkinProvider*> Providers;
};

}  // namespace apptest
