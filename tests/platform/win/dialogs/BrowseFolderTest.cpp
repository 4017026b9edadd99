// The folder browser as a user works it, the shell's item lists, special
// folders from the XDG user directories, and ShellExecute's argument vector.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/rtl/FileUtils.h"
#include "platform/win/dialogs/BrowseFolder.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Sync.h"
#include "platform/win/StdControlsTestSupport.h"
#include "support/GatedOpener.h"

namespace wintest {
namespace {

// Sets an environment variable for one scope.
class TEnv {
 public:
  // The old value is copied before setenv, because the pointer getenv returns may no longer hold
  // once the variable is changed. Name is kept as a bare pointer, so the caller's string has to
  // outlive the object; the tests pass literals.
  TEnv(const char* name, const std::string& value) : Name(name) {
    if (const char* old = std::getenv(name)) Old = old, Had = true;
    setenv(name, value.c_str(), 1);
  }
  // Had tells a variable that was unset from one that was set but empty, so the former is removed
  // again. Two objects for the same variable must end in reverse order of their making, as nested
  // scopes do.
  ~TEnv() {
    if (Had) setenv(Name, Old.c_str(), 1);
    else unsetenv(Name);
  }

 private:
  const char* Name;
  std::string Old;
  bool Had = false;
};

// Reads the file whole and byte for byte. A file that cannot be opened gives an empty string, not
// an error, so a caller has to compare the content.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BrowseFolderTest : public StdControlsTest {
 protected:
  void SetUp() override {
    StdControlsTest::SetUp();
    // The process id keeps test programs running side by side out of each other's folders. Tests
    // within one process get the same name, so they rely on TearDown clearing it.
    Root = "/tmp/tesselor-browse-" + std::to_string(getpid());
    for (const char* d : {"", "/Alpha", "/beta", "/.hidden", "/Alpha/inner"}) rtl::ForceDirectories(Root + d);
    std::ofstream(Root + "/f.txt") << "x";
  }
  void TearDown() override {
    // The hook set by the renaming test refers to locals of its test body, which has ended by now,
    // so it must go before the display shows another window.
    Display->SetShowHook(nullptr);
    // Root reaches the shell unquoted. That works because it is a fixed prefix and a number; a
    // root with spaces or shell characters would need quoting here.
    std::system(("rm -rf " + Root).c_str());
    StdControlsTest::TearDown();
  }

  struct TCall {
    UINT Msg;
    std::string Path;
  };
  // What the callback heard, and what it does.
  std::vector<TCall> Calls;
  std::function<int(HWND, UINT, LPARAM)> OnCallback;
  // The dialog wants a plain function, so the fixture comes back through data, which Browse fills
  // from lParam. The call is recorded before OnCallback runs, so messages that OnCallback itself
  // sets off are listed after the one that caused them. Param is read as an item list or a string
  // just for the two messages that carry one; for others the path stays empty.
  static int Callback(HWND dialog, UINT msg, LPARAM param, LPARAM data) {
    auto* self = reinterpret_cast<BrowseFolderTest*>(data);
    std::string path;
    if (msg == BFFM_SELCHANGED) path = PathOfItemList(reinterpret_cast<LPCITEMIDLIST>(param));
    if (msg == BFFM_VALIDATEFAILEDA) path = reinterpret_cast<LPCSTR>(param);
    self->Calls.push_back({msg, path});
    return self->OnCallback ? self->OnCallback(dialog, msg, param) : 0;
  }

  std::string Chosen;
  char DisplayName[MAX_PATH] = {};
  // Runs the browser rooted at root ("" = the desktop); the chosen path, or
  // "<none>" for a cancel.
  std::string Browse(const std::string& root, UINT flags, std::function<void(HWND)> script) {
    // A null item list makes the desktop the root. The list belongs to this function and must stay
    // alive while the dialog runs, so it is freed after the call returns.
    LPITEMIDLIST rootId = root.empty() ? nullptr : ILCreateFromPathA(root.c_str());
    BROWSEINFOA bi;
    bi.hwndOwner = Host;
    bi.pidlRoot = rootId;
    bi.pszDisplayName = DisplayName;
    bi.lpszTitle = "Output directory";
    bi.ulFlags = flags;
    bi.lpfn = &Callback;
    bi.lParam = LPARAM(this);
    // The call is modal, so script does its work while the dialog is up. It has to copy out what
    // it wants to check, since the dialog's windows are gone once Browse returns.
    LPITEMIDLIST r = WithDialog<LPITEMIDLIST>([&] { return SHBrowseForFolderA(&bi); }, script);
    ILFree(rootId);
    if (!r) return "<none>";
    // Shell memory: the allocator knows the block.
    IMalloc* m = nullptr;
    SHGetMalloc(&m);
    EXPECT_EQ(m->DidAlloc(r), 1);
    m->Release();
    // The path is copied into a string before the item list it is read from is freed.
    std::string path = PathOfItemList(r);
    ILFree(r);
    return path;
  }

  // Gives the rows from top to bottom with their leading spaces cut off, so depth is lost but the
  // "+ " or "- " mark before a folder stays. LB_GETTEXT takes no buffer size, so a row has to fit
  // the 512 bytes.
  std::vector<std::string> Rows(HWND dialog) {
    HWND tree = GetDlgItem(dialog, kBrowseTreeId);
    std::vector<std::string> out;
    for (LRESULT i = 0; i < SendMessageA(tree, LB_GETCOUNT, 0, 0); ++i) {
      char text[512];
      SendMessageA(tree, LB_GETTEXT, WPARAM(i), LPARAM(text));
      std::string s = text;
      out.push_back(s.substr(s.find_first_not_of(' ')));
    }
    return out;
  }
  // With nothing selected the list answers a negative index, which becomes an empty string here
  // instead of an index into the rows.
  std::string SelectedRow(HWND dialog) {
    const LRESULT sel = SendDlgItemMessageA(dialog, kBrowseTreeId, LB_GETCURSEL, 0, 0);
    return sel < 0 ? std::string() : Rows(dialog)[size_t(sel)];
  }
  std::string Root;
};

TEST_F(BrowseFolderTest, ChoosesAFolderByKeysAndReportsEverySelection) {
  std::vector<std::string> rows, opened;
  const std::string chosen = Browse(Root, BIF_STATUSTEXT, [&](HWND d) {
    rows = Rows(d);
    // The browser starts on the root's row, so one Down reaches Alpha.
    Key(VK_DOWN);
    Key(VK_RIGHT);  // opens Alpha
    opened = Rows(d);
    Key(VK_RIGHT);  // into its first folder
    Key(VK_RETURN);
  });
  const std::string name = rtl::ExtractFileName(Root);
  // Folders only, hidden ones hidden, sorted without regard to case.
  EXPECT_EQ(rows, (std::vector<std::string>{"- " + name, "+ Alpha", "+ beta"}));
  // Opening Alpha puts inner in the row right below it, ahead of beta, and turns Alpha's mark from
  // plus to minus.
  EXPECT_EQ(opened, (std::vector<std::string>{"- " + name, "- Alpha", "+ inner", "+ beta"}));
  EXPECT_EQ(chosen, Root + "/Alpha/inner");
  EXPECT_STREQ(DisplayName, "inner");
  // Five is the two opening messages plus three selections. The assertion stops the test before
  // the indexing below could run past the end.
  ASSERT_GE(Calls.size(), 5u);
  EXPECT_EQ(Calls[0].Msg, BFFM_IUNKNOWN);
  EXPECT_EQ(Calls[1].Msg, BFFM_INITIALIZED);
  std::vector<std::string> selections;
  for (const TCall& c : Calls)
    if (c.Msg == BFFM_SELCHANGED) selections.push_back(c.Path);
  // Three paths for four keys: the first Right merely opens Alpha and leaves the selection where
  // it was, and Return reports no further change.
  EXPECT_EQ(selections, (std::vector<std::string>{Root, Root + "/Alpha", Root + "/Alpha/inner"}));
}

TEST_F(BrowseFolderTest, SelectionMessageOpensTheWayAndOkCanBeRefused) {
  // Starts as true, the opposite of what is expected, so the check below also fails if the
  // callback is never told that the dialog is ready.
  bool okOnDesktop = true;
  OnCallback = [&](HWND d, UINT msg, LPARAM) {
    if (msg == BFFM_INITIALIZED) {
      okOnDesktop = IsWindowEnabled(GetDlgItem(d, IDOK));
      // The path ends in a slash on purpose: the selection has to land on inner all the same. The
      // temporary string lives until SendMessageA returns.
      SendMessageA(d, BFFM_SETSELECTIONA, TRUE, LPARAM((Root + "/Alpha/inner/").c_str()));
      SendMessageA(d, BFFM_SETSTATUSTEXTA, 0, LPARAM("Pick one"));
    }
    // A zero lParam disables OK. Doing this at each selection change matters, because the
    // selection made during BFFM_INITIALIZED comes through here too and leaves OK disabled when
    // the script starts.
    if (msg == BFFM_SELCHANGED) SendMessageA(d, BFFM_ENABLEOK, 0, 0);
    return 0;
  };
  std::string selected, status;
  bool stillOpen = false;
  const std::string chosen = Browse("", BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT, [&](HWND d) {
    selected = SelectedRow(d);
    status = GetWindowTextString(GetDlgItem(d, kBrowseStatusId));
    Key(VK_RETURN);  // OK is disabled: nothing happens
    stillOpen = IsWindowVisible(d);
    Key(VK_ESCAPE);
  });
  EXPECT_FALSE(okOnDesktop);  // the desktop is no file-system folder
  EXPECT_EQ(selected, "+ inner");
  EXPECT_EQ(status, "Pick one");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(chosen, "<none>");
}

TEST_F(BrowseFolderTest, MakesANewFolderAndRefusesBadNamesForIt) {
  std::vector<std::string> refusals;
  // Refusals come in a modal message box that would otherwise wait for a user. The hook notes its
  // text and injects Return to close it. The class and caption test keeps it from answering other
  // windows, such as the browser itself.
  Display->SetShowHook([&](display::TSurfaceId id, const std::string& cls, const std::string& caption) {
    if (cls != WC_DIALOG || caption != "Rename") return;
    refusals.push_back(GetWindowTextString(GetDlgItem(reinterpret_cast<HWND>(id), kMessageBoxTextId)));
    Display->InjectKey(VK_RETURN);
  });
  OnCallback = [&](HWND d, UINT msg, LPARAM) {
    if (msg == BFFM_INITIALIZED) SendMessageA(d, BFFM_SETSELECTIONA, TRUE, LPARAM((Root + "/beta").c_str()));
    return 0;
  };
  std::string editing;
  bool madeFirst = false;
  const std::string chosen = Browse(Root, BIF_NEWDIALOGSTYLE, [&](HWND d) {
    HWND button = GetDlgItem(d, kBrowseNewFolderId);
    RECT r;
    GetClientRect(button, &r);
    Click(button, r.right / 2, r.bottom / 2);
    // Checked before a name is typed: the folder is made on disk under its default name as soon as
    // the button is clicked, and the edit that then has the focus just renames it.
    madeFirst = rtl::DirectoryExists(Root + "/beta/New Folder");
    editing = GetWindowTextString(GetFocus());
    for (const char* bad : {"a/b", "..", ""}) {
      // Select all and Delete empty the edit, so what is left from the refused name before does
      // not mix with the next one. The edit must still be open and focused after a refusal for
      // this to work.
      Chord({VK_CONTROL}, 'A');
      Key(VK_DELETE);
      Type(bad);
      Key(VK_RETURN);
    }
    Chord({VK_CONTROL}, 'A');
    Type("Scans");
    Key(VK_RETURN);  // ends the renaming
    Key(VK_RETURN);  // OK
  });
  EXPECT_TRUE(madeFirst);
  EXPECT_EQ(editing, "New Folder");
  EXPECT_EQ(refusals.size(), 3u);
  // The default folder is gone because it was renamed to Scans, not left behind beside a second
  // one.
  EXPECT_FALSE(rtl::DirectoryExists(Root + "/beta/New Folder"));
  EXPECT_EQ(chosen, Root + "/beta/Scans");

  for (const auto& [name, ok] : std::vector<std::pair<std::string, bool>>{
           {"New Folder", true}, {".x", true}, {"", false}, {".", false}, {"..", false}, {"a/b", false}})
    EXPECT_EQ(IsValidFolderName(name), ok) << name;
}

TEST_F(BrowseFolderTest, TypedNamesAreValidatedAgainstTheSelectedFolder) {
  int answer = 1;
  // Answer is captured by reference, so changing it between the two runs changes what the callback
  // returns: 1 keeps the dialog open after a bad name, 0 lets it close.
  OnCallback = [&](HWND, UINT msg, LPARAM) { return msg == BFFM_VALIDATEFAILEDA ? answer : 0; };
  std::string chosen = Browse(Root, BIF_EDITBOX | BIF_VALIDATE, [&](HWND d) {
    SetFocus(GetDlgItem(d, kBrowseEditId));
    Chord({VK_CONTROL}, 'A');
    Type("missing");
    Key(VK_RETURN);  // refused, the callback keeps the dialog open
    Chord({VK_CONTROL}, 'A');
    // A relative name is taken from the selected folder, here the root, and its dots are resolved:
    // Root/Alpha/../beta comes back as Root/beta.
    Type("Alpha/../beta");
    Key(VK_RETURN);
  });
  EXPECT_EQ(chosen, Root + "/beta");
  ASSERT_EQ(std::count_if(Calls.begin(), Calls.end(), [](const TCall& c) { return c.Msg == BFFM_VALIDATEFAILEDA; }),
            1);
  // The callback gets the text as it was typed, not a path joined to the selected folder.
  EXPECT_EQ(std::find_if(Calls.begin(), Calls.end(), [](const TCall& c) { return c.Msg == BFFM_VALIDATEFAILEDA; })
                ->Path,
            "missing");

  answer = 0;  // closes the dialog: no choice
  chosen = Browse(Root, BIF_EDITBOX | BIF_VALIDATE, [&](HWND d) {
    SetFocus(GetDlgItem(d, kBrowseEditId));
    Chord({VK_CONTROL}, 'A');
    Type("missing");
    Key(VK_RETURN);
  });
  EXPECT_EQ(chosen, "<none>");
}

// A filter the test owns, counting the references the dialog holds.
class TTestFilter : public IFolderFilter {
 public:
  HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (iid != IFolderFilter::IID && iid != rtl::IInterface::IID) return rtl::E_NOINTERFACE;
    *obj = static_cast<IFolderFilter*>(this);
    // A successful query hands out a reference, as COM asks, so it counts like AddRef and the
    // receiver owes a Release.
    ++Refs;
    return rtl::S_OK;
  }
  rtl::Integer AddRef() override { return ++Refs; }
  // Reaching zero deletes nothing, because the filters live on the test's stack. Refs can
  // therefore still be read after the dialog is gone, and zero then means that references taken
  // and given back balance.
  rtl::Integer Release() override { return --Refs; }
  int Refs = 0;
};

// A filter that hides "beta" and asks for hidden folders.
class THideBeta final : public TTestFilter {
 public:
  HRESULT ShouldShow(IShellFolder* folder, LPCITEMIDLIST, LPCITEMIDLIST item) override {
    STRRET name;
    std::string path;
    // The full path is asked for and cut to its last part below. The comparison there is exact, so
    // a folder named "Beta" would still be shown.
    folder->GetDisplayNameOf(item, SHGDN_FORPARSING, &name);
    StrRetToStrA(&name, item, path);
    return rtl::ExtractFileName(path) == "beta" ? rtl::S_FALSE : rtl::S_OK;
  }
  HRESULT GetEnumFlags(IShellFolder*, LPCITEMIDLIST, HWND*, DWORD* flags) override {
    *flags |= SHCONTF_INCLUDEHIDDEN;
    return rtl::S_OK;
  }
};

TEST_F(BrowseFolderTest, AnInstalledFilterDecidesWhatIsListed) {
  THideBeta filter;
  OnCallback = [&](HWND, UINT msg, LPARAM param) {
    // BFFM_IUNKNOWN is the first message the dialog sends, ahead of BFFM_INITIALIZED, so a filter
    // installed here is in place for the rows the script reads.
    if (msg != BFFM_IUNKNOWN) return 0;
    rtl::IPtr<IFolderFilterSite> site;
    if (rtl::Supports<IFolderFilterSite>(reinterpret_cast<rtl::IInterface*>(param), site))
      site->SetFilter(&filter);
    return 0;
  };
  std::vector<std::string> rows;
  Browse(Root, BIF_BROWSEINCLUDEFILES, [&](HWND d) {
    rows = Rows(d);
    Key(VK_ESCAPE);
  });
  const std::string name = rtl::ExtractFileName(Root);
  // The filter's two answers both show: .hidden is listed because of the added flag, and beta is
  // missing. Files follow the folders and carry no plus or minus.
  EXPECT_EQ(rows, (std::vector<std::string>{"- " + name, "+ .hidden", "+ Alpha", "f.txt"}));
  EXPECT_EQ(filter.Refs, 0);  // the dialog let go of it
}

// A filter that, asked about the first item it is shown, installs another
// filter in its place.
class TSwapFilter final : public TTestFilter {
 public:
  HRESULT ShouldShow(IShellFolder*, LPCITEMIDLIST, LPCITEMIDLIST) override {
    // Site is emptied before SetFilter is called, so a further question, even one asked from
    // within that call, finds null and does not install Next again. The local pointer keeps the
    // site alive during the call.
    if (rtl::IPtr<IFolderFilterSite> site = std::exchange(Site, nullptr)) site->SetFilter(Next);
    return rtl::S_OK;
  }
  // Leaves the flags as they came, so .hidden in the final rows can come just from the filter
  // installed later.
  HRESULT GetEnumFlags(IShellFolder*, LPCITEMIDLIST, HWND*, DWORD*) override { return rtl::S_OK; }
  rtl::IPtr<IFolderFilterSite> Site;
  IFolderFilter* Next = nullptr;
};

// The listing under way ends with the filter it began with; the folders
// are then listed again with the one installed meanwhile.
TEST_F(BrowseFolderTest, AFilterInstalledDuringTheListingListsTheFoldersAgainAfterIt) {
  THideBeta next;
  TSwapFilter swap;
  swap.Next = &next;
  OnCallback = [&](HWND, UINT msg, LPARAM param) {
    if (msg != BFFM_IUNKNOWN) return 0;
    rtl::IPtr<IFolderFilterSite> site;
    if (rtl::Supports<IFolderFilterSite>(reinterpret_cast<rtl::IInterface*>(param), site)) {
      swap.Site = site;
      site->SetFilter(&swap);
    }
    return 0;
  };
  std::vector<std::string> rows;
  Browse(Root, BIF_BROWSEINCLUDEFILES, [&](HWND d) {
    // Lets pending messages run before the rows are read, so that the second listing has taken
    // place.
    PumpInput();
    rows = Rows(d);
    Key(VK_ESCAPE);
  });
  const std::string name = rtl::ExtractFileName(Root);
  EXPECT_EQ(rows, (std::vector<std::string>{"- " + name, "+ .hidden", "+ Alpha", "f.txt"}));
  // The replaced filter has to be let go as well as the one that took its place.
  EXPECT_EQ(swap.Refs, 0);
  EXPECT_EQ(next.Refs, 0);
}

TEST_F(BrowseFolderTest, SpecialFoldersComeFromTheUserDirectories) {
  const std::string home = Root + "/home";
  rtl::ForceDirectories(home + "/.config");
  rtl::ForceDirectories(home + "/Bilder");
  // The entries cover a comment line to skip, a $HOME to expand, and a trailing slash that is
  // dropped: "/srv/music/" is expected as "/srv/music".
  std::ofstream(home + "/.config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"/srv/music/\"\n";
  TEnv h("HOME", home);
  TEnv c("XDG_CONFIG_HOME", "");
  // A relative path does not count for an XDG base directory, so local application data is
  // expected in the default place, .local/share under the home.
  TEnv d("XDG_DATA_HOME", "relative/ignored");
  struct Case {
    int Csidl;
    std::string Path;
  };
  for (const Case& k : {Case{CSIDL_MYPICTURES, home + "/Bilder"}, Case{CSIDL_COMMON_PICTURES, home + "/Bilder"},
                        Case{CSIDL_MYMUSIC, "/srv/music"}, Case{CSIDL_PERSONAL, home + "/Documents"},
                        Case{CSIDL_PROFILE, home}, Case{CSIDL_APPDATA, home + "/.config"},
                        Case{CSIDL_LOCAL_APPDATA, home + "/.local/share"}, Case{CSIDL_DRIVES, "/"},
                        Case{CSIDL_PRINTERS, ""}, Case{CSIDL_NETWORK, ""}})
    EXPECT_EQ(SpecialFolderPath(k.Csidl), k.Path) << k.Csidl;

  // Through the module registry, as callers reach it.
  using TGetFolderPath = HRESULT (*)(HWND, int, HANDLE, DWORD, LPSTR);
  auto get = reinterpret_cast<TGetFolderPath>(GetProcAddress(GetModuleHandleA("SHFolder.dll"), "SHGetFolderPathA"));
  ASSERT_NE(get, nullptr);
  char path[MAX_PATH];
  EXPECT_EQ(get(nullptr, CSIDL_MYPICTURES, nullptr, 0, path), rtl::S_OK);
  EXPECT_STREQ(path, (home + "/Bilder").c_str());
  // The path is known but the folder does not exist, which gives S_FALSE. This must come before
  // the call with CSIDL_FLAG_CREATE, which makes the folder and so turns the answer into S_OK.
  EXPECT_EQ(get(nullptr, CSIDL_PERSONAL, nullptr, 0, path), rtl::S_FALSE);  // not there yet
  EXPECT_EQ(get(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), rtl::S_OK);
  EXPECT_TRUE(rtl::DirectoryExists(home + "/Documents"));
  EXPECT_EQ(get(nullptr, CSIDL_CONTROLS, nullptr, 0, path), E_INVALIDARG);

  LPITEMIDLIST id = nullptr;
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYPICTURES, &id), rtl::S_OK);
  EXPECT_TRUE(SHGetPathFromIDListA(id, path));
  EXPECT_STREQ(path, (home + "/Bilder").c_str());
  ILFree(id);
  // Before this call id still holds the address freed above, so the null check after it shows that
  // a failing call clears the result.
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYVIDEO, &id), E_FAIL);  // no such folder
  EXPECT_EQ(id, nullptr);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &id), rtl::S_OK);
  // The desktop has an item list but no file-system path, so asking for its path fails although
  // the list is valid.
  EXPECT_TRUE(ILIsDesktop(id));
  EXPECT_FALSE(SHGetPathFromIDListA(id, path));
  ILFree(id);
}

TEST_F(BrowseFolderTest, DesktopFolderParsesAndNamesItems) {
  IShellFolder* desktop = nullptr;
  ASSERT_EQ(SHGetDesktopFolder(&desktop), rtl::S_OK);
  std::u16string wide;
  // Widening byte by byte is right for ASCII alone, which Root and these folder names are.
  for (char ch : Root + "/Alpha/../Alpha/inner") wide += char16_t(ch);
  LPITEMIDLIST id = nullptr;
  ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, wide.c_str(), nullptr, &id, nullptr), rtl::S_OK);
  std::string text;
  for (const auto& [flags, expected] :
       std::vector<std::pair<DWORD, std::string>>{{SHGDN_FORPARSING, Root + "/Alpha/inner"}, {SHGDN_NORMAL, "inner"}}) {
    STRRET name;
    ASSERT_EQ(desktop->GetDisplayNameOf(id, flags, &name), rtl::S_OK);
    // The item list goes along with the name because a STRRET may refer to text inside the item
    // instead of carrying its own.
    StrRetToStrA(&name, id, text);
    EXPECT_EQ(text, expected);
  }
  ILFree(id);
  EXPECT_NE(desktop->ParseDisplayName(nullptr, nullptr, u"/no/such/folder", nullptr, &id, nullptr), rtl::S_OK);
  EXPECT_EQ(id, nullptr);
}

TEST_F(BrowseFolderTest, ShellExecuteOpensWithAnArgumentVector) {
  // A stand-in opener that writes down its arguments, one per line.
  const std::string bin = Root + "/bin";
  rtl::ForceDirectories(bin);
  const std::string log = Root + "/opened.txt";
  // The arguments are written to a temporary file that is then renamed, so the log appears
  // complete in one step and the wait below cannot read half of it.
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log
                                   << ".tmp'; done\nmv '" << log << ".tmp' '" << log << "'\n";
  chmod((bin + "/xdg-open").c_str(), 0755);
  // A shell would split this name at the space and the semicolon and run the touch. Passed as one
  // argument it arrives as a single line, and no file called pwned turns up.
  const std::string odd = Root + "/a b;$(touch pwned)'.txt";
  std::ofstream(odd) << "x";
  TEnv path("PATH", bin + ":/usr/bin:/bin");

  auto code = [](HINSTANCE h) { return reinterpret_cast<intptr_t>(h); };
  // ShellExecute reports success as a value above 32; smaller values are error codes.
  EXPECT_GT(code(ShellExecuteA(Host, "open", odd.c_str(), nullptr, nullptr, 1)), 32);
  // The opener runs on its own after the call returns, so the log is polled for up to 500 times 10
  // ms, about five seconds.
  for (int i = 0; i < 500 && !rtl::FileExists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Slurp(log), odd + "\n");
  EXPECT_FALSE(rtl::FileExists("pwned"));

  EXPECT_EQ(code(ShellExecuteA(Host, "open", (Root + "/missing.txt").c_str(), nullptr, nullptr, 1)), SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteA(Host, "print", odd.c_str(), nullptr, nullptr, 1)), SE_ERR_NOASSOC);
  // An opener that fails (no program to open the file with) fails the call;
  // the grace is long enough for any machine.
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 3\n";
  SetShellOpenerGrace(60000);
  EXPECT_EQ(code(ShellExecuteA(Host, "open", odd.c_str(), nullptr, nullptr, 1)), SE_ERR_NOASSOC);
  SetShellOpenerGrace(1000);
  TEnv none("PATH", Root + "/nowhere");
  EXPECT_EQ(code(ShellExecuteA(Host, nullptr, odd.c_str(), nullptr, nullptr, 1)), SE_ERR_NOASSOC);

  // A test's launcher sees what would have been started.
  static std::vector<std::string> seen;
  // The hook captures nothing, which is why seen is static. Returning true counts as a successful
  // start, so the call succeeds even though PATH holds no opener at this point.
  SetShellLaunchHook([](const std::vector<std::string>& argv, const std::string&) {
    seen = argv;
    return true;
  });
  EXPECT_GT(code(ShellExecuteA(Host, "open", "https://example.org/a?b=1", nullptr, nullptr, 1)), 32);
  // The hook would outlast this test, so it is taken out before others launch something.
  SetShellLaunchHook(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open", "https://example.org/a?b=1"}));
}

// ShellExecuteEx returns once the opener has started; with
// SEE_MASK_NOCLOSEPROCESS its process handle tells whether it still runs
// and, once it has ended, how (the handle stays signalled). The opener
// here waits at a gate (a FIFO) until the test lets it end with a code.
TEST_F(BrowseFolderTest, ShellExecuteExHandsOverTheOpenersProcess) {
  testsupport::TGatedOpener opener(Root + "/");
  const std::string file = Root + "/f.txt";
  for (const DWORD code : {4u, 0u, 137u}) {
    SCOPED_TRACE(code);
    SHELLEXECUTEINFOA info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = file.c_str();
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    DWORD exitCode = 0;
    // A zero timeout just asks for the state. The opener cannot end before the gate is released
    // below, so the timeout here does not depend on speed.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &exitCode));
    EXPECT_EQ(exitCode, STILL_ACTIVE);
    ASSERT_TRUE(opener.Release(std::to_string(code)));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &exitCode));
    EXPECT_EQ(exitCode, code);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    // Closing ends the handle's use, so the same value is no longer accepted.
    EXPECT_FALSE(GetExitCodeProcess(info.hProcess, &exitCode));
  }
  // Without the mask, and for a file that is not there, no handle.
  SHELLEXECUTEINFOA info;
  info.lpFile = file.c_str();
  ASSERT_TRUE(ShellExecuteExA(&info));
  EXPECT_EQ(info.hProcess, nullptr);
  // This opener waits at the gate like the others even though no handle was asked for, so it has
  // to be released too or it would stay blocked.
  ASSERT_TRUE(opener.Release("0"));
  const std::string missing = Root + "/missing.txt";
  // The mask is set again so that the null handle below comes from the failed call and not from a
  // handle that was not asked for.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = missing.c_str();
  EXPECT_FALSE(ShellExecuteExA(&info));
  EXPECT_EQ(reinterpret_cast<intptr_t>(info.hInstApp), SE_ERR_FNF);
  EXPECT_EQ(info.hProcess, nullptr);
}

}  // namespace
}  // namespace wintest
