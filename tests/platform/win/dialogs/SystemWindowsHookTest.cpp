// The windows the system makes (message boxes, the file-open dialog, the
// folder browser, popup menus) are real windows made by CreateWindowEx:
// a thread's computer-based-training hook sees each of them created under
// its class ("#32770" for the dialogs, "#32768" for menus) before it gets
// any message, activated, and destroyed, as a skinning hook needs. Also
// the message box's icon as its static answers for it.
#include <string>
#include <vector>

#include "platform/win/controls/Static.h"
#include "platform/win/dialogs/BrowseFolder.h"
#include "platform/win/dialogs/FileDialog.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/Menus.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

// What the hook saw of top-level (owned or not) windows: creations by class, and the
// windows activated and destroyed.
struct TSeen {
  std::vector<std::string> Created;
  std::vector<HWND> CreatedWindows, Activated, Destroyed;
  bool MessageBeforeCreation = false;
};
TSeen gSeen;

LRESULT RecordCbt(int Code, WPARAM WParam, LPARAM LParam) {
  const HWND wnd = reinterpret_cast<HWND>(WParam);
  if (Code == HCBT_CREATEWND) {
    const auto* cbt = reinterpret_cast<const CBT_CREATEWNDA*>(LParam);
    if (cbt && cbt->lpcs && !(cbt->lpcs->style & WS_CHILD) && !IS_INTRESOURCE(cbt->lpcs->lpszClass)) {
      gSeen.Created.push_back(cbt->lpcs->lpszClass);
      gSeen.CreatedWindows.push_back(wnd);
    }
  } else if (Code == HCBT_ACTIVATE) {
    gSeen.Activated.push_back(wnd);
  } else if (Code == HCBT_DESTROYWND) {
    gSeen.Destroyed.push_back(wnd);
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

class SystemWindowsHookTest : public StdControlsTest {
 protected:
  void SetUp() override {
    StdControlsTest::SetUp();
    gSeen = TSeen();
    Hook(WH_CBT, RecordCbt);
  }
  // The dialog made last saw the hook at creation, activation and
  // destruction.
  void ExpectDialogThroughTheHook(HWND Dialog) {
    ASSERT_NE(Dialog, nullptr);
    bool created = false;
    for (size_t i = 0; i < gSeen.CreatedWindows.size(); ++i)
      if (gSeen.CreatedWindows[i] == Dialog) created = gSeen.Created[i] == WC_DIALOG;
    EXPECT_TRUE(created);
    EXPECT_NE(std::find(gSeen.Activated.begin(), gSeen.Activated.end(), Dialog), gSeen.Activated.end());
    EXPECT_NE(std::find(gSeen.Destroyed.begin(), gSeen.Destroyed.end(), Dialog), gSeen.Destroyed.end());
  }
  static void Cancel(HWND Dialog) { PostMessageA(Dialog, WM_COMMAND, IDCANCEL, 0); }
  HWND Shown = nullptr;
};

TEST_F(SystemWindowsHookTest, AMessageBoxAndItsIcon) {
  HICON icon = nullptr, image = nullptr;
  const int r = WithDialog<int>([&] { return MessageBoxA(Host, "Disk full.", "Tesselor", MB_OKCANCEL | MB_ICONHAND); },
                                [&](HWND box) {
                                  Shown = box;
                                  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                                    if (HICON i = reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0))) {
                                      icon = i;
                                      image = reinterpret_cast<HICON>(SendMessageA(c, STM_GETIMAGE, IMAGE_ICON, 0));
                                    }
                                  Cancel(box);
                                });
  EXPECT_EQ(r, IDCANCEL);
  ExpectDialogThroughTheHook(Shown);
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(image, icon);
}

TEST_F(SystemWindowsHookTest, TheFileOpenDialog) {
  char file[260] = {};
  OPENFILENAMEA ofn;
  ofn.hwndOwner = Host;
  ofn.lpstrFilter = "All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = "/tmp";
  const BOOL r = WithDialog<BOOL>([&] { return GetOpenFileNameA(&ofn); }, [&](HWND d) {
    Shown = d;
    Cancel(d);
  });
  EXPECT_FALSE(r);
  ExpectDialogThroughTheHook(Shown);
}

TEST_F(SystemWindowsHookTest, TheFolderBrowser) {
  char name[MAX_PATH] = {};
  BROWSEINFOA bi;
  bi.hwndOwner = Host;
  bi.pszDisplayName = name;
  bi.lpszTitle = "Output directory";
  LPITEMIDLIST r = WithDialog<LPITEMIDLIST>([&] { return SHBrowseForFolderA(&bi); }, [&](HWND d) {
    Shown = d;
    Cancel(d);
  });
  EXPECT_EQ(r, nullptr);
  ExpectDialogThroughTheHook(Shown);
}

TEST_F(SystemWindowsHookTest, PopupMenus) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 101, "&Open");
  Display->SetShowHook([this](display::TSurfaceId id, const std::string& cls, const std::string&) {
    if (cls == WC_MENU && !Shown) {
      Shown = reinterpret_cast<HWND>(id);
      Display->InjectKey(VK_ESCAPE);
    }
  });
  TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, Host, nullptr);
  Display->SetShowHook(nullptr);
  DestroyMenu(menu);
  ASSERT_NE(Shown, nullptr);
  bool created = false;
  for (size_t i = 0; i < gSeen.CreatedWindows.size(); ++i)
    if (gSeen.CreatedWindows[i] == Shown) created = gSeen.Created[i] == WC_MENU;
  EXPECT_TRUE(created);
  EXPECT_NE(std::find(gSeen.Destroyed.begin(), gSeen.Destroyed.end(), Shown), gSeen.Destroyed.end());
}

}  // namespace
}  // namespace wintest
