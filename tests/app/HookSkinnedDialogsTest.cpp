// Tesselor's windows and the system's dialogs skinned through the skin
// manager's hook alone, on the headless display: a manager on the default
// skin and no provider made by hand. The raw-size dialog gets its form
// provider from the hook when it is shown; a message box, the file-open
// dialog and the folder browser get the dialog adapter, whose frame and
// caption replace the plain ones. With TESSELOR_SHOTS set to a folder, the
// screen is saved there as each one shows.
#include <cstdlib>
#include <string>

#include "SkinnedWindowsFixture.h"
#include "WindowsFixture.h"
#include "platform/win/dialogs/BrowseFolder.h"
#include "platform/win/dialogs/FileDialog.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acProvider.h"

namespace apptest {
namespace {

class HookSkinnedDialogsTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    Manager = rtl::Create<skin::TsSkinManager>(nullptr);
    TSkinnedWindows::NameTheClasses(Manager);
    Manager->SetSkinDirectory(TESSELOR_SOURCE_DIR "/skin/skins/");
    Manager->SetSkinName("Default");
  }
  void TearDown() override {
    Manager->SetActive(false);
    rtl::FreeAndNil(Manager);
    WindowsTest::TearDown();
  }
  void SaveShot(const std::string& Name) {
    const char* folder = std::getenv("TESSELOR_SHOTS");
    if (!folder) return;
    win::GdiFlushToDisplay();
    Display->SaveScreenPng(std::string(folder) + "/" + Name + ".png");
  }

  // Runs the modal call; once its dialog shows, looks at it and cancels it.
  template <class R>
  R WithDialog(const std::string& Name, std::function<R()> Run) {
    gSelf = this;
    gName = Name;
    Seen = nullptr;
    win::SetTimer(Main->Handle(), 78, 20, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
      HookSkinnedDialogsTest* self = gSelf;
      win::HWND active = win::GetActiveWindow();
      if (!self || self->Seen || !active || !win::IsWindowVisible(active)) return;
      char cls[16] = {};
      win::GetClassNameA(active, cls, sizeof cls);
      if (std::string(cls) != win::WC_DIALOG) return;
      self->Seen = active;
      self->Adapter = dynamic_cast<skin::TacDialogWnd*>(skin::GetAdapterOfWindow(active));
      win::RedrawWindow(active, nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
      if (self->Adapter) self->CaptionPixel = self->Adapter->CommonData->CacheBitmap->PixelRGB(40, 8) & 0xFFFFFF;
      self->SaveShot(gName);
      win::PostMessageA(active, win::WM_COMMAND, win::IDCANCEL, 0);
    });
    R r = Run();
    win::KillTimer(Main->Handle(), 78);
    gSelf = nullptr;
    return r;
  }

  static inline HookSkinnedDialogsTest* gSelf = nullptr;
  static inline std::string gName;
  skin::TsSkinManager* Manager = nullptr;
  win::HWND Seen = nullptr;
  skin::TacDialogWnd* Adapter = nullptr;
  uint32_t CaptionPixel = 0;
};

TEST_F(HookSkinnedDialogsTest, TheRawSizeDialogGetsItsProviderFromTheHook) {
  app::FrmRawInfo->Show();
  Settle();
  skin::TsSkinProvider* provider = nullptr;
  for (rtl::Integer i = 0; i < app::FrmRawInfo->ComponentCount(); ++i)
    if (auto* p = dynamic_cast<skin::TsSkinProvider*>(app::FrmRawInfo->Components(i))) provider = p;
  ASSERT_NE(provider, nullptr);
  win::RedrawWindow(app::FrmRawInfo->Handle(), nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  Settle();
  EXPECT_EQ(skin::SendSkinCommand(app::FrmRawInfo->Handle(), skin::scIsSkinned, 0), 1);
  ASSERT_NE(provider->SkinData()->CacheBitmap, nullptr);
  EXPECT_GT(provider->SkinData()->CacheBitmap->Width(), 0);
  SaveShot("rawsize");
  app::FrmRawInfo->Hide();
}

TEST_F(HookSkinnedDialogsTest, SystemDialogsGetTheDialogAdapter) {
  const int box = WithDialog<int>("messagebox", [&] {
    return win::MessageBoxA(Main->Handle(), "The tiles are written.", "Tesselor", win::MB_OKCANCEL | win::MB_ICONINFORMATION);
  });
  EXPECT_EQ(box, win::IDCANCEL);
  ASSERT_NE(Seen, nullptr);
  EXPECT_NE(Adapter, nullptr);
  EXPECT_NE(CaptionPixel, 0u);

  char file[260] = {};
  win::OPENFILENAMEA ofn;
  ofn.hwndOwner = Main->Handle();
  ofn.lpstrFilter = "All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = TESSELOR_SOURCE_DIR;
  EXPECT_FALSE(WithDialog<win::BOOL>("fileopen", [&] { return win::GetOpenFileNameA(&ofn); }));
  ASSERT_NE(Seen, nullptr);
  EXPECT_NE(Adapter, nullptr);

  char name[win::MAX_PATH] = {};
  win::BROWSEINFOA bi;
  bi.hwndOwner = Main->Handle();
  bi.pszDisplayName = name;
  bi.lpszTitle = "Output directory";
  bi.ulFlags = win::BIF_NEWDIALOGSTYLE;
  EXPECT_EQ(WithDialog<win::LPITEMIDLIST>("folder", [&] { return win::SHBrowseForFolderA(&bi); }), nullptr);
  ASSERT_NE(Seen, nullptr);
  EXPECT_NE(Adapter, nullptr);
  // Every dialog's provider went with it.
  win::HWND other = win::CreateWindowExA(0, "Static", "", win::WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  win::DestroyWindow(other);
  EXPECT_EQ(skin::FindDialogProvider(Seen), nullptr);
}

}  // namespace
}  // namespace apptest
