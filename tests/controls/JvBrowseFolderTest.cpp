// The folder-browse dialog: its option rules, what it asks the shell for
// under several shell versions, root folders, and runs of the real
// browser over a folder tree made here, driven from its own events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "ExtendedControlsFixture.h"
#include "support/FreeOnEvent.h"
#include "support/RefuseDialogs.h"
#include "controls/JclShell.h"
#include "controls/JvBrowseFolder.h"
#include "controls/JvTypes.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/SystemMetrics.h"

using namespace controls;

namespace {

// The version is packed with the major number in the high word and the minor in the low one, so
// 0x00060000 is 6.0 and 0x00050000 is 5.0. Tests assign it directly to act as another shell, and
// SetUp puts 6.0 back so that no test inherits the last one's choice.
win::DWORD gVersion = 0x00060000;
// Reads gVersion at each call, so a test can change the version after SetUp has installed this
// function and the next query sees it.
win::DWORD TestVersion() { return gVersion; }

// Target for the dialog's events: it keeps what each handler was given and answers from the fields
// a test sets beforehand. The lists grow across runs, so a test that runs the dialog twice clears
// the ones it checks again.
class TRecorder : public rtl::TObject {
 public:
  std::vector<std::string> Shown, Changes;
  // Full path of one item to refuse; empty refuses nothing.
  std::string Hide;
  bool AddHidden = false;
  std::function<void(TJvBrowseForFolderDialog*)> Script;
  // The item is recorded before it is judged, so a refused one still appears in Shown. For other
  // items show keeps the value the dialog passed in.
  void ShouldShow(rtl::TObject*, const std::string& item, bool& show) {
    Shown.push_back(item);
    if (!Hide.empty() && item == Hide) show = false;
  }
  // Adds to the classes already chosen rather than replacing them, so ordinary folders go on being
  // listed beside the hidden ones.
  void EnumFlags(rtl::TObject*, const std::string&, TJvBrowsableObjectClasses& classes) {
    if (AddHidden) classes += TJvBrowsableObjectClasses{ocIncludeHidden};
  }
  void Change(rtl::TObject*, const std::string& dir) { Changes.push_back(dir); }
  // Refuses the first close and allows the second: after one call Failed holds 1 entry and 1 > 1
  // is false, after two it holds 2 and the dialog may close. The count is of entries in Failed, so
  // clearing it starts the sequence again.
  void ValidateFailed(rtl::TObject*, const std::string& typed, bool& canClose) {
    Failed.push_back(typed);
    canClose = Failed.size() > 1;
  }
  std::vector<std::string> Failed;
  // The cast relies on this handler being bound only to OnInitialized of a folder dialog, whose
  // sender is the dialog itself.
  void Initialized(rtl::TObject* sender) {
    if (Script) Script(static_cast<TJvBrowseForFolderDialog*>(sender));
  }
};

// Gives each test one dialog, one recorder and a small real folder tree, with the shell version
// under the test's control. OnInitialized is bound to the recorder from the start, which is how
// Run gets into the dialog while RunModal blocks.
class BrowseFolderTest : public ectest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    gVersion = 0x00060000;
    BrowseShellVersion = &TestVersion;
    // The process id keeps test processes running at the same time out of each other's trees.
    Root = "/tmp/tesselor-jvbrowse-" + std::to_string(getpid());
    // The empty entry makes Root itself. The others give a nested folder to select, a dot-named
    // one that counts as hidden, and a sibling that holds nothing.
    for (const char* d : {"", "/a", "/a/b", "/.hidden", "/c"}) rtl::ForceDirectories(Root + d);
    std::ofstream(Root + "/file.txt") << "x";
    Dialog = rtl::Create<TJvBrowseForFolderDialog>(nullptr);
    Dialog->SetTitle("Output directory");
    Dialog->OnInitialized = rtl::TNotifyEvent(&Rec, &TRecorder::Initialized);
  }
  // The dialog goes first, while the recorder its events point to still exists. The real version
  // query is then put back for tests outside this fixture.
  void TearDown() override {
    Dialog->Free();
    BrowseShellVersion = &ShellVersion;
    std::system(("rm -rf " + Root).c_str());
    ControlTest::TearDown();
  }
  // Runs the dialog; the script runs when it is initialised, then the
  // button Command is pressed.
  bool Run(int Command, std::function<void(TJvBrowseForFolderDialog*)> script = nullptr) {
    // Script and command are captured by value because the closure stays in Rec.Script after Run
    // returns, and a later direct RunModal on the same recorder would call it again.
    Rec.Script = [script, Command](TJvBrowseForFolderDialog* d) {
      if (script) script(d);
      // Posted, not sent: the button press waits in the queue until the initialised event has
      // returned and the dialog's own message loop takes it up.
      win::PostMessageA(d->DialogHandle(), win::WM_COMMAND, win::WPARAM(Command), 0);
    };
    return Dialog->RunModal();
  }

  std::string Root;
  TJvBrowseForFolderDialog* Dialog = nullptr;
  TRecorder Rec;
};

// The outcome depends on what changed as well as on the new set, so each case assigns From and
// then To. Adding URLs to the defaults brings in files and the edit box, while taking the edit box
// or the files away from a set with URLs drops the URLs too. Validation brings the edit box; the
// usage hint displaces both and brings the new style.
TEST_F(BrowseFolderTest, OptionRules) {
  const TOptionsDir defaults{odStatusAvailable, odNewDialogStyle};
  const struct {
    TOptionsDir From, To, Expected;
  } cases[] = {
      {defaults, defaults + TOptionsDir{odIncludeUrls},
       {odStatusAvailable, odIncludeFiles, odIncludeUrls, odEditBox, odNewDialogStyle}},
      {{odStatusAvailable, odIncludeFiles, odIncludeUrls, odEditBox, odNewDialogStyle},
       {odStatusAvailable, odIncludeFiles, odIncludeUrls, odNewDialogStyle},
       {odStatusAvailable, odIncludeFiles, odNewDialogStyle}},
      {defaults, {odIncludeUrls}, {odIncludeFiles, odEditBox, odNewDialogStyle}},
      {{odEditBox, odValidate}, {odEditBox, odValidate, odUsageHint}, {odUsageHint, odNewDialogStyle}},
      {defaults, defaults + TOptionsDir{odValidate}, defaults + TOptionsDir{odValidate, odEditBox}},
      {defaults, defaults + TOptionsDir{odShareable}, defaults + TOptionsDir{odShareable}},
      {{odStatusAvailable, odIncludeFiles, odIncludeUrls, odEditBox, odNewDialogStyle},
       {odStatusAvailable, odIncludeUrls, odEditBox, odNewDialogStyle},
       {odStatusAvailable, odEditBox, odNewDialogStyle}},
  };
  for (const auto& c : cases) {
    // A new dialog for each case, so that From is applied to the constructor's options and not to
    // the last case's result.
    auto* d = rtl::Create<TJvBrowseForFolderDialog>(nullptr);
    d->SetOptions(c.From);
    d->SetOptions(c.To);
    // The bits of To are printed on failure to tell which row it was.
    EXPECT_EQ(d->Options(), c.Expected) << c.To.Bits();
    d->Free();
  }
}

TEST_F(BrowseFolderTest, RequestsFollowTheShellVersion) {
  const TOptionsDir defaults{odStatusAvailable, odNewDialogStyle};
  EXPECT_EQ(TJvBrowseForFolderDialog::BrowseFlags(TJvBrowseForFolderDialog::MaskForVersion(defaults, 0x00060000)),
            0x0044u);
  const TOptionsDir three{odStatusAvailable, odNewDialogStyle, odEditBox};
  // 4.71 is packed 0x00040047: below 5.0 no new style, below 0x00040071 no edit box.
  EXPECT_EQ(TJvBrowseForFolderDialog::BrowseFlags(TJvBrowseForFolderDialog::MaskForVersion(three, 0x00040047)),
            0x0004u);
  // Each option adds its own bit: 0x0100 for the usage hint, 0x0200 for no new-folder button and
  // 0x8000 for shareable, together 0x8300.
  EXPECT_EQ(TJvBrowseForFolderDialog::BrowseFlags({odUsageHint, odNoNewButtonFolder, odShareable}), 0x8300u);

  // Version 3.0 is too old for the dialog at all, and RunModal must say so by an exception, since
  // a false result would read as a cancel.
  gVersion = 0x00030000;
  try {
    Dialog->RunModal();
    FAIL() << "an old shell was used";
  } catch (const EJvLibException& e) {
    EXPECT_STREQ(e.what(), "Shell not compatible with BrowseForFolder");
  }
}

// The new style has no status line, so the status text is joined to the title after a carriage
// return. With an empty title the separator goes too, giving "S" and not "\rS"; without the new
// style the title stands alone.
TEST_F(BrowseFolderTest, TitleCarriesTheStatusTextOnlyInTheNewStyle) {
  Dialog->SetStatusText("S");
  Dialog->SetTitle("T");
  std::string title;
  EXPECT_TRUE(Run(win::IDCANCEL, [&](TJvBrowseForFolderDialog* d) { title = d->BrowseTitle(); }) == false);
  EXPECT_EQ(title, "T\rS");
  Dialog->SetTitle("");
  Run(win::IDCANCEL, [&](TJvBrowseForFolderDialog* d) { title = d->BrowseTitle(); });
  EXPECT_EQ(title, "S");
  Dialog->SetTitle("T");
  Dialog->SetOptions({odStatusAvailable});
  Run(win::IDCANCEL, [&](TJvBrowseForFolderDialog* d) { title = d->BrowseTitle(); });
  EXPECT_EQ(title, "T");
}

// The function returns the folder to use and reports through byPath whether it has to be given as
// a path. At 5.0 My Documents becomes fdPersonal and common music becomes the common documents. At
// 0x00040070 the application data folder keeps its identity but sets byPath.
TEST_F(BrowseFolderTest, SpecialFoldersFallBackByShellVersion) {
  bool byPath = false;
  gVersion = 0x00050000;
  EXPECT_EQ(TJvBrowseForFolderDialog::ResolveSpecialFolder(fdMyDocuments, byPath), fdPersonal);
  EXPECT_FALSE(byPath);
  EXPECT_EQ(TJvBrowseForFolderDialog::ResolveSpecialFolder(fdCommonMusic, byPath), fdCommonDocuments);
  gVersion = 0x00040070;
  EXPECT_EQ(TJvBrowseForFolderDialog::ResolveSpecialFolder(fdAppData, byPath), fdAppData);
  EXPECT_TRUE(byPath);
  gVersion = 0x00060000;
  EXPECT_EQ(TJvBrowseForFolderDialog::ResolveSpecialFolder(fdMyDocuments, byPath), fdMyDocuments);
  EXPECT_FALSE(byPath);

  // Leaving a special folder keeps its path as the root path.
  const char* home = std::getenv("HOME");
  const std::string oldHome = home ? home : "";
  // Pointing HOME at the tree makes the profile folder a path the test knows.
  setenv("HOME", Root.c_str(), 1);
  Dialog->SetRootDirectory(fdProfile);
  EXPECT_EQ(Dialog->RootDirectoryPath(), Root);
  Dialog->SetRootDirectory(fdNoSpecialFolder);
  EXPECT_EQ(Dialog->RootDirectoryPath(), Root);
  setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(BrowseFolderTest, RunsOverAFolderTree) {
  Dialog->SetRootDirectoryPath(Root);
  Dialog->SetDirectory(Root + "/a/b");
  Dialog->OnChange = TJvBrowseFolderChange(&Rec, &TRecorder::Change);
  // OK is pressed with no selection made by the script, so the result shows that the starting
  // directory was found and selected when the dialog opened.
  ASSERT_TRUE(Run(win::IDOK));
  EXPECT_EQ(Dialog->Directory(), Root + "/a/b");
  EXPECT_EQ(Dialog->DisplayName(), "b");
  EXPECT_FALSE(Rec.Changes.empty());
  EXPECT_EQ(Dialog->DialogHandle(), nullptr);
  // The run asked for what the shell's version offers of the options.
  EXPECT_EQ(Dialog->UsedOptions(), TJvBrowseForFolderDialog::MaskForVersion(Dialog->Options(), gVersion));

  // Cancel leaves the chosen folder as it was.
  Dialog->SetDirectory(Root + "/c");
  EXPECT_FALSE(Run(win::IDCANCEL));
  EXPECT_EQ(Dialog->Directory(), Root + "/c");
}

TEST_F(BrowseFolderTest, ADialogThatCannotShowFailsRatherThanCancels) {
  Dialog->SetDirectory(Root + "/c");
  {
    // Dialogs are refused only while this object lives. The inner block ends before the last Run,
    // which needs a dialog that can open.
    testsupport::TRefuseDialogs refuse;
    ASSERT_TRUE(refuse.Installed());
    try {
      Dialog->RunModal();
      ADD_FAILURE() << "a dialog that never showed read as a cancel";
    } catch (const EJvLibException& e) {
      // rfind with position 0 matches only at the start of the string, so this checks the prefix
      // and leaves the reason after it open.
      EXPECT_EQ(std::string(e.what()).rfind("The folder browser could not be shown: ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(Dialog->Directory(), Root + "/c");
  EXPECT_EQ(Dialog->DialogHandle(), nullptr);
  // And a cancel is still a cancel.
  EXPECT_FALSE(Run(win::IDCANCEL));
}

TEST_F(BrowseFolderTest, FilterDecidesWhatFoldersList) {
  Dialog->SetRootDirectoryPath(Root);
  Run(win::IDCANCEL);
  EXPECT_TRUE(Rec.Shown.empty());  // no handlers: no filter

  Dialog->OnShouldShow = TJvBrowseShouldShow(&Rec, &TRecorder::ShouldShow);
  Dialog->OnGetEnumFlags = TJvBrowseGetEnumFlags(&Rec, &TRecorder::EnumFlags);
  // The refused folder is the parent of the starting directory, so the run also covers a selection
  // that lies below an item the filter hides.
  Rec.Hide = Root + "/a";
  Dialog->SetDirectory(Root + "/a/b");
  Run(win::IDCANCEL);
  // A set, because neither the order in which items are asked about nor a repeated question
  // matters here.
  const std::set<std::string> shown(Rec.Shown.begin(), Rec.Shown.end());
  EXPECT_TRUE(shown.count(Root + "/c"));
  EXPECT_FALSE(shown.count(Root + "/.hidden"));
  EXPECT_FALSE(shown.count(Root + "/file.txt"));

  // Emptied so that only the second run's questions count when looking for the hidden folder.
  Rec.Shown.clear();
  Rec.AddHidden = true;
  Run(win::IDCANCEL);
  const std::set<std::string> withHidden(Rec.Shown.begin(), Rec.Shown.end());
  EXPECT_TRUE(withHidden.count(Root + "/.hidden"));
}

// A dialog freed by one of its own events while it runs is touched no more:
// the run ends as a cancel, and the shell calls nothing of it again.
using TFreeingDialog = testsupport::TFreeOnEvent<TJvBrowseForFolderDialog>;

TEST_F(BrowseFolderTest, ADialogFreedByItsOwnEventEndsItsRunAsACancel) {
  struct TCase {
    const char* Name;
    bool NewStyle;
    // Attaches the freeing handler to the one event under test. The lambdas below capture nothing,
    // which is what lets them convert to this plain function pointer.
    void (*Arm)(TJvBrowseForFolderDialog*, TFreeingDialog&);
  };
  const TCase cases[] = {
      {"when it opens", true,
       [](TJvBrowseForFolderDialog* d, TFreeingDialog& f) { d->OnInitialized = f.Handler<rtl::TNotifyEvent>(); }},
      {"on a selection change", true,
       [](TJvBrowseForFolderDialog* d, TFreeingDialog& f) { d->OnChange = f.Handler<TJvBrowseFolderChange>(); }},
      {"asked to accept a selection, old style", false,
       [](TJvBrowseForFolderDialog* d, TFreeingDialog& f) { d->OnAcceptChange = f.Handler<TJvBrowseAcceptChange>(); }},
      {"asked whether to list an item", true,
       [](TJvBrowseForFolderDialog* d, TFreeingDialog& f) { d->OnShouldShow = f.Handler<TJvBrowseShouldShow>(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made apart from the fixture's dialog, which TearDown frees. This one is freed by its
    // handler, so the pointer must not be used once RunModal has been entered.
    auto* d = rtl::Create<TJvBrowseForFolderDialog>(nullptr);
    d->SetRootDirectoryPath(Root);
    d->SetDirectory(Root + "/a");
    // The accept question is tried with the new style switched off.
    if (!c.NewStyle) d->SetOptions(TOptionsDir{odStatusAvailable});
    TFreeingDialog freeing(d);
    c.Arm(d, freeing);
    // A dialog that outlives its events is closed by hand.
    Display->SetShowHook([](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
      if (cls == "#32770") win::PostMessageA(reinterpret_cast<win::HWND>(id), win::WM_COMMAND, win::IDCANCEL, 0);
    });
    EXPECT_FALSE(d->RunModal());
    Display->SetShowHook(nullptr);
    EXPECT_EQ(freeing.Freed(), 1);
  }
  // Another dialog still runs.
  EXPECT_FALSE(Run(win::IDCANCEL));
}

TEST_F(BrowseFolderTest, HelpButtonSitsLevelWithTheFirstButton) {
  Dialog->SetHelpContext(7);
  Dialog->SetRootDirectoryPath(Root);
  // Filled while the dialog is open and compared after the run, since the windows are gone by
  // then.
  win::RECT help{}, first{}, moved{};
  Run(win::IDCANCEL, [&](TJvBrowseForFolderDialog* d) {
    const win::HWND h = win::FindWindowExA(d->DialogHandle(), nullptr, "BUTTON", "&Help");
    // A failed ASSERT returns from this lambda only. Run's wrapper still posts the cancel
    // afterwards, so the dialog closes and the test does not hang.
    ASSERT_NE(h, nullptr);
    // A null title matches any text, so this finds the first button among the dialog's children.
    const win::HWND b = win::FindWindowExA(d->DialogHandle(), nullptr, "BUTTON", nullptr);
    win::GetWindowRect(h, &help);
    win::GetWindowRect(b, &first);
    // A RECT is passed as two points, turning screen coordinates into the dialog's client ones.
    // The first button's rectangle stays in screen coordinates because only its height is used.
    win::MapWindowPoints(nullptr, d->DialogHandle(), reinterpret_cast<win::POINT*>(&help), 2);
    // A taller dialog keeps the button as far from its bottom.
    win::RECT dialog{};
    win::GetWindowRect(d->DialogHandle(), &dialog);
    win::SetWindowPos(d->DialogHandle(), nullptr, 0, 0, dialog.right - dialog.left, dialog.bottom - dialog.top + 40,
                      win::SWP_NOMOVE | win::SWP_NOZORDER);
    win::GetWindowRect(h, &moved);
    win::MapWindowPoints(nullptr, d->DialogHandle(), reinterpret_cast<win::POINT*>(&moved), 2);
  });
  EXPECT_EQ(help.left, 12);
  EXPECT_EQ(help.bottom - help.top, first.bottom - first.top);
  // Keeping the distance to the bottom means that 40 more pixels of dialog height move the button
  // down by 40.
  EXPECT_EQ(moved.top, help.top + 40);
}

TEST_F(BrowseFolderTest, ScreenCentrePlacementCountsFromZero) {
  win::RECT work{};
  win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &work, 0);
  // PlaceDialog works on a window handle, so an ordinary form can take the dialog's place without
  // running the browser.
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application);
  form->SetBounds(0, 0, 420, 340);
  form->HandleNeeded();
  win::RECT client{};
  win::GetClientRect(form->Handle(), &client);
  TJvBrowseForFolderDialog::PlaceDialog(nullptr, form->Handle(), fpScreenCenter);
  win::RECT r{};
  win::GetWindowRect(form->Handle(), &r);
  // Half the space left over, from the client size and without adding work.left: a client 400 wide
  // in a work area 1000 wide lands at 300. The top-left case further down does use the work area's
  // own origin.
  EXPECT_EQ(r.left, (work.right - work.left - client.right) / 2);
  EXPECT_EQ(r.top, (work.bottom - work.top - client.bottom) / 2);
  TJvBrowseForFolderDialog::PlaceDialog(nullptr, form->Handle(), fpTopLeft);
  win::GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.top, work.top);

  // The corners keep the frame and caption inside the work area; the
  // owner's centre is its own; the default leaves the dialog, as does no
  // dialog at all.
  const int w = client.right, h = client.bottom;
  const int cx = win::GetSystemMetrics(win::SM_CXDLGFRAME), cy = win::GetSystemMetrics(win::SM_CYDLGFRAME),
            caption = win::GetSystemMetrics(win::SM_CYCAPTION);
  gui::TForm* owner = rtl::Create<gui::TForm>(gui::Application);
  owner->SetBounds(100, 60, 600, 400);
  owner->HandleNeeded();
  // The order matters for the last row: fpDefault moves nothing, so it expects the position that
  // fpFormCenter has just set. For the centre, a client 400 wide over the owner at 100 with width
  // 600 gives 100 + 200 / 2 = 200.
  const struct {
    TJvFolderPos Position;
    int Left, Top;
  } places[] = {
      {fpTopRight, work.right - w - cx, work.top},
      {fpBottomLeft, work.left, work.bottom - h - caption + cy},
      {fpBottomRight, work.right - w - cx, work.bottom - h - caption - cy},
      {fpFormCenter, 100 + (600 - w) / 2, 60 + (400 - h) / 2},
      {fpDefault, 100 + (600 - w) / 2, 60 + (400 - h) / 2},
  };
  for (const auto& p : places) {
    TJvBrowseForFolderDialog::PlaceDialog(owner->Handle(), form->Handle(), p.Position);
    win::GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(r.left, p.Left) << int(p.Position);
    EXPECT_EQ(r.top, p.Top) << int(p.Position);
  }
  // With no dialog window there is nothing to place, and the call has only to return.
  TJvBrowseForFolderDialog::PlaceDialog(owner->Handle(), nullptr, fpTopLeft);
  owner->Free();
  form->Free();
}

// A path typed into the edit box that names no folder is handed to
// OnValidateFailed, which keeps the dialog open or lets it close.
TEST_F(BrowseFolderTest, APathTypedThatNamesNoFolderAsksWhetherToClose) {
  Dialog->SetOptions(TOptionsDir{odEditBox, odValidate});
  Dialog->SetRootDirectoryPath(Root);
  Dialog->OnValidateFailed = TJvBrowseValidateFailed(&Rec, &TRecorder::ValidateFailed);
  // Set directly rather than through Run, because two OK presses are needed and Run posts a single
  // command.
  Rec.Script = [](TJvBrowseForFolderDialog* d) {
    const win::HWND edit = win::GetDlgItem(d->DialogHandle(), win::kBrowseEditId);
    ASSERT_NE(edit, nullptr);
    // After the first selection has filled the box.
    static const char kTyped[] = "no-such-folder";
    // The posted message carries only the pointer and is handled after this script has returned,
    // so the text has to be static.
    win::PostMessageA(edit, win::WM_SETTEXT, 0, win::LPARAM(kTyped));
    // The recorder refuses the first of these presses and accepts the second, which is why the
    // name is expected twice in Failed. The run still ends false, as no folder was chosen.
    win::PostMessageA(d->DialogHandle(), win::WM_COMMAND, win::IDOK, 0);
    win::PostMessageA(d->DialogHandle(), win::WM_COMMAND, win::IDOK, 0);
  };
  EXPECT_FALSE(Dialog->RunModal());
  EXPECT_EQ(Rec.Failed, (std::vector<std::string>{"no-such-folder", "no-such-folder"}));
  // Without a handler the first such press closes it.
  Dialog->OnValidateFailed = nullptr;
  Rec.Failed.clear();
  EXPECT_FALSE(Dialog->RunModal());
  EXPECT_TRUE(Rec.Failed.empty());
}

// In the older style the status line shows the folder in hand, fitted to
// it; an answer may refuse a folder (OK greyed); the dialog is owned by its
// owner's form, or else by the active form; a root folder the shell names
// only by path under an old shell runs from the shell's own root.
TEST_F(BrowseFolderTest, TheOlderStyleShowsTheFolderAndTheDialogHasAnOwner) {
  struct TAnswers : rtl::TObject {
    std::vector<std::string> Asked;
    void Accept(rtl::TObject*, const std::string& path, bool& accept) {
      Asked.push_back(path);
      accept = path.find("/a") == std::string::npos;  // the root is accepted, a/b not
    }
  } answers;
  Dialog->SetOptions(TOptionsDir{odStatusAvailable});
  Dialog->SetRootDirectoryPath(Root);
  Dialog->SetDirectory(Root + "/a/b");
  Dialog->OnAcceptChange = TJvBrowseAcceptChange(&answers, &TAnswers::Accept);
  Dialog->OnGetEnumFlags = TJvBrowseGetEnumFlags(&Rec, &TRecorder::EnumFlags);  // no OnShouldShow
  // The fixture's dialog was created without an owner, so a form has to be shown and active before
  // the run for the dialog to fall back on it.
  gui::TForm* active = NewForm("Active");
  active->Show();
  Settle();
  std::string status;
  bool okEnabled = true;
  win::HWND owner = nullptr;
  Run(win::IDCANCEL, [&](TJvBrowseForFolderDialog* d) {
    char text[260] = {};
    win::GetWindowTextA(win::GetDlgItem(d->DialogHandle(), win::kBrowseStatusId), text, sizeof text);
    status = text;
    okEnabled = win::IsWindowEnabled(win::GetDlgItem(d->DialogHandle(), win::IDOK));
    owner = win::GetWindow(d->DialogHandle(), win::GW_OWNER);
  });
  ASSERT_FALSE(answers.Asked.empty());
  EXPECT_EQ(answers.Asked.back(), Root + "/a/b");
  EXPECT_FALSE(status.empty());
  // Only the last character is compared, since a path fitted to the line may be shortened but must
  // still end in the folder's name.
  EXPECT_EQ(status.back(), 'b');
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(owner, active->Handle());

  gui::TForm* form = NewForm("Owner");
  auto* owned = rtl::Create<TJvBrowseForFolderDialog>(form);
  owned->SetRootDirectoryPath(Root);
  owned->OnInitialized = rtl::TNotifyEvent(&Rec, &TRecorder::Initialized);
  // Left in place for the panel's run further down as well. It writes to the local owner by
  // reference and posts its own cancel, so both runs can call RunModal directly.
  Rec.Script = [&](TJvBrowseForFolderDialog* d) {
    owner = win::GetWindow(d->DialogHandle(), win::GW_OWNER);
    win::PostMessageA(d->DialogHandle(), win::WM_COMMAND, win::IDCANCEL, 0);
  };
  EXPECT_FALSE(owned->RunModal());
  EXPECT_EQ(owner, form->Handle());
  // A windowed control on no form (in another program's window, say) owns
  // it by its own window, whose top-level window the dialog's owner is.
  auto* panel = rtl::Create<gui::TPanel>(nullptr);
  panel->SetParentWindow(form->Handle());
  auto* ownedByPanel = rtl::Create<TJvBrowseForFolderDialog>(panel);
  ownedByPanel->SetRootDirectoryPath(Root);
  ownedByPanel->OnInitialized = rtl::TNotifyEvent(&Rec, &TRecorder::Initialized);
  EXPECT_FALSE(ownedByPanel->RunModal());
  EXPECT_EQ(owner, form->Handle());
  // The panel goes before the form whose window holds it. The two dialogs made here were given the
  // form and the panel as owners and are not freed on their own.
  panel->Free();
  form->Free();
  active->Free();

  // The dialog is the shell's filter.
  void* filter = nullptr;
  EXPECT_EQ(Dialog->QueryInterface(win::IFolderFilter::IID, &filter), rtl::S_OK);
  EXPECT_NE(filter, nullptr);
  // A successful QueryInterface hands over a reference, which is given back here before TearDown
  // frees the dialog.
  if (filter) static_cast<win::IFolderFilter*>(filter)->Release();

  EXPECT_EQ(TJvBrowseForFolderDialog::SpecialFolderPath(fdNoSpecialFolder), "");
  // The same version at which the application data folder is reported by path in the
  // special-folder test; here the whole run is made with it as root and must still end as a plain
  // cancel.
  gVersion = 0x00040070;
  Dialog->SetRootDirectory(fdAppData);
  EXPECT_FALSE(Run(win::IDCANCEL));
}

}  // namespace
