// The file-open dialog as a user works it: folders, filters, typed paths
// and hidden files.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/rtl/FileUtils.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/dialogs/FileDialog.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

class FileDialogTest : public StdControlsTest {
 protected:
  void SetUp() override {
    StdControlsTest::SetUp();
    Root = "/tmp/tesselor-filedialog-" + std::to_string(getpid()) + "/";
    for (const char* d : {"", "Alpha", "beta", ".hidden", "Alpha/inner"}) rtl::ForceDirectories(Root + d);
    for (const char* f : {"a.TIF", "b.tiff", "c.jpg", ".secret.tif", "Alpha/deep.tif", "noext"})
      std::ofstream(Root + f) << "x";
  }
  void TearDown() override {
    std::system(("rm -rf " + Root).c_str());
    StdControlsTest::TearDown();
  }
  std::vector<std::string> Listed(HWND dialog) {
    HWND list = GetDlgItem(dialog, kFileDialogListId);
    std::vector<std::string> out;
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
      char text[256];
      SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      out.push_back(text);
    }
    return out;
  }
  // Types into the name field and presses Enter.
  void Enter(HWND dialog, const std::string& text) {
    SetFocus(GetDlgItem(dialog, kFileDialogNameId));
    SetDlgItemTextA(dialog, kFileDialogNameId, text.c_str());
    Key(VK_RETURN);
  }
  BOOL Open(OPENFILENAMEA& ofn, std::function<void(HWND)> script) {
    return WithDialog<BOOL>([&] { return GetOpenFileNameA(&ofn); }, script);
  }
  std::string Root;
  char File[512] = {};
  OPENFILENAMEA Ofn() {
    OPENFILENAMEA ofn;
    ofn.hwndOwner = Host;
    ofn.lpstrFilter = "Tiff (*.tif;*.tiff)\0*.tif;*.tiff\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = File;
    ofn.nMaxFile = sizeof File;
    ofn.lpstrInitialDir = Root.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    return ofn;
  }
};

TEST_F(FileDialogTest, MasksMatchWithoutRegardToCase) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Match;
  };
  for (const Case& c : {Case{"a.TIF", "*.tif", true}, Case{"a.tiff", "*.tif", false}, Case{"noext", "*.*", true},
                        Case{"IMG_01.Jpg", "img_??.jpg", true}, Case{"x.jpg.bak", "*.jpg", false},
                        Case{"abc", "a*c", true}, Case{"abxc", "a*c*d", false}})
    EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Match) << c.Name << " ~ " << c.Mask;
  EXPECT_EQ(SplitFileMasks("*.tif; *.tiff;"), (std::vector<std::string>{"*.tif", "*.tiff"}));
}

TEST_F(FileDialogTest, ListsFoldersAndFilteredFilesAndChoosesATypedName) {
  OPENFILENAMEA ofn = Ofn();
  std::vector<std::string> first, all;
  const BOOL ok = Open(ofn, [&](HWND d) {
    first = Listed(d);
    // The second filter shows every file, still without hidden ones.
    HWND types = GetDlgItem(d, kFileDialogTypeId);
    SendMessageA(types, CB_SETCURSEL, 1, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogTypeId, CBN_SELCHANGE), LPARAM(types));
    all = Listed(d);
    Enter(d, "a.TIF");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(first, (std::vector<std::string>{"../", "Alpha/", "beta/", "a.TIF", "b.tiff"}));
  EXPECT_EQ(all, (std::vector<std::string>{"../", "Alpha/", "beta/", "a.TIF", "b.tiff", "c.jpg", "noext"}));
  EXPECT_EQ(std::string(File), Root + "a.TIF");
  EXPECT_EQ(ofn.nFileOffset, Root.size());
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, NavigatesByTypedPathsAndDoubleClicks) {
  OPENFILENAMEA ofn = Ofn();
  std::vector<std::string> inAlpha, afterUp;
  const BOOL ok = Open(ofn, [&](HWND d) {
    Enter(d, "Alpha");  // a folder's name opens it
    inAlpha = Listed(d);
    Enter(d, "..");
    afterUp = Listed(d);
    // Double-clicking "Alpha/" opens it again; a typed relative path picks a file.
    HWND list = GetDlgItem(d, kFileDialogListId);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, 1, LPARAM(&r));
    Click(list, 10, r.top + 3);
    Click(list, 10, r.top + 3);
    Enter(d, "inner/../deep.tif");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(inAlpha, (std::vector<std::string>{"../", "inner/", "deep.tif"}));
  EXPECT_EQ(afterUp.size(), 5u);
  EXPECT_EQ(std::string(File), Root + "Alpha/deep.tif");
}

TEST_F(FileDialogTest, MissingFilesAreRefusedAndMasksFilter) {
  OPENFILENAMEA ofn = Ofn();
  std::vector<std::string> masked;
  int refusals = 0;
  Display->SetShowHook([&](display::TSurfaceId id, const std::string& cls, const std::string&) {
    // The "File not found" box: answered with Enter.
    if (cls == WC_DIALOG && GetWindowTextString(reinterpret_cast<HWND>(id)) == "Open" &&
        GetDlgItem(reinterpret_cast<HWND>(id), 0xFFFF)) {
      ++refusals;
      Display->InjectKey(VK_RETURN);
    }
  });
  const BOOL ok = Open(ofn, [&](HWND d) {
    Enter(d, "missing.tif");
    Enter(d, "*.JPG");
    masked = Listed(d);
    Key(VK_ESCAPE);
  });
  Display->SetShowHook(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(masked, (std::vector<std::string>{"../", "Alpha/", "beta/", "c.jpg"}));
}

TEST_F(FileDialogTest, HiddenFilesShowOnlyWhenAskedAndSmallBuffersAreReported) {
  OPENFILENAMEA ofn = Ofn();
  ofn.Flags |= OFN_FORCESHOWHIDDEN;
  std::vector<std::string> shown;
  char tiny[4] = {};
  ofn.lpstrFile = tiny;
  ofn.nMaxFile = sizeof tiny;
  const BOOL ok = Open(ofn, [&](HWND d) {
    shown = Listed(d);
    Enter(d, "a.TIF");
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_NE(std::find(shown.begin(), shown.end(), ".hidden/"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), ".secret.tif"), shown.end());
}

// Every file is listed, names outside the code page too: as the code page
// shows them, '?' for each character it lacks. Such a name cannot be
// handed to the program, so choosing it (in the list, typed as listed, or
// a folder so named) is refused with a message that says why, and the
// dialog stays open; names of the code page, accents and spaces and all,
// are chosen as any other.
TEST_F(FileDialogTest, NamesOutsideTheCodePageAreListedAndRefusedWhenChosen) {
  for (const char* f : {"\xE6\x9D\xB1\xE4\xBA\xAC.tif",                             // Tokyo in kanji
                        "\xC3\x9C" "bersicht \xC3\xB1 \xE6\x9D\xB1\xE4\xBA\xAC.tif",  // with Latin-1 letters
                        "\xC3\xA9t\xC3\xA9 \xC3\xA0.tif"})                           // "ete a" accented
    std::ofstream(Root + f) << "x";
  rtl::ForceDirectories(Root + "Alpha");
  ASSERT_EQ(::mkdir((Root + "\xE5\xA4\xA7\xE9\x98\xAA").c_str(), 0777), 0);  // Osaka
  OPENFILENAMEA ofn = Ofn();
  std::vector<std::string> refused, listed;
  Display->SetShowHook([&](display::TSurfaceId id, const std::string& cls, const std::string&) {
    const HWND box = reinterpret_cast<HWND>(id);
    if (cls != WC_DIALOG || !GetDlgItem(box, kMessageBoxTextId)) return;
    refused.push_back(GetWindowTextString(GetDlgItem(box, kMessageBoxTextId)));
    Display->InjectKey(VK_RETURN);
  });
  const BOOL ok = Open(ofn, [&](HWND d) {
    listed = Listed(d);
    // Chosen in the list: clicked, then Open.
    HWND list = GetDlgItem(d, kFileDialogListId);
    const auto at = std::find(listed.begin(), listed.end(), "??.tif");
    if (at != listed.end()) {
      RECT r;
      SendMessageA(list, LB_GETITEMRECT, WPARAM(at - listed.begin()), LPARAM(&r));
      Click(list, 10, r.top + 3);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    }
    Enter(d, "\xDC" "bersicht \xF1 ??.tif");
    // A folder so named: double-clicked.
    const auto folder = std::find(listed.begin(), listed.end(), "?\?/");
    if (folder != listed.end()) {
      RECT r;
      SendMessageA(list, LB_GETITEMRECT, WPARAM(folder - listed.begin()), LPARAM(&r));
      Click(list, 10, r.top + 3);
      Click(list, 10, r.top + 3);
    }
    Enter(d, "\xE9t\xE9 \xE0.tif");
  });
  Display->SetShowHook(nullptr);
  for (const char* shown : {"?\?/", "??.tif", "\xDC" "bersicht \xF1 ??.tif", "\xE9t\xE9 \xE0.tif"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), shown), listed.end()) << shown;
  const std::string why =
      "\nThis name holds characters outside the Western (Windows-1252) character set, which the program cannot "
      "use.\nRename it and try again.";
  EXPECT_EQ(refused, (std::vector<std::string>{Root + "??.tif" + why, Root + "\xDC" "bersicht \xF1 ??.tif" + why,
                                               Root + "??" + why}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::string(File), Root + "\xE9t\xE9 \xE0.tif");
}

}  // namespace
}  // namespace wintest
