// The framework's dialogs as a user answers them: the open dialog's file
// names and filter, the message form's buttons and keys, and exceptions
// shown in a real message box.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "FrameworkTestSupport.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/dialogs/FileDialog.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/user/StdControls.h"

namespace fwtest {
namespace {

using namespace gui;

// Answers modal dialogs without a user. A test installs an answer with AnswerWith and then makes
// the call that opens the dialog; the answer runs inside that call, when a window of the named
// class shows, reads what the dialog displays and injects the keys that close it. The answer must
// therefore be in place before the dialog opens, and what it stored in the test's locals is
// checked after the call returns. A scratch directory of known files gives the file dialog
// something to list.
class DialogsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The process id keeps test runs going on at the same time out of each other's directory.
    Dir = "/tmp/tesselor-dialogs-" + std::to_string(getpid());
    rtl::ForceDirectories(Dir + "/sub");
    // The directory must exist by now, as ofstream creates none. The names try the filter: an
    // upper-case extension, the longer extension and one file to leave out.
    for (const char* f : {"/a.TIF", "/b.tiff", "/c.raw"}) std::ofstream(Dir + f) << "x";
  }
  void TearDown() override {
    std::system(("rm -rf " + Dir).c_str());
    FrameworkTest::TearDown();
  }
  // Types into whatever top-level window of the class shows next.
  void AnswerWith(const std::string& cls, std::function<void(win::HWND)> answer) {
    // The hook outlives this call, so it holds cls and answer by value. Locals that the answer
    // itself captures by reference must last until the dialog closes.
    Display->SetShowHook([cls, answer](win::display::TSurfaceId id, const std::string& c, const std::string&) {
      if (c == cls) answer(reinterpret_cast<win::HWND>(id));
    });
  }
  std::string Dir;
};

TEST_F(DialogsTest, OpenDialogReturnsTheFilesTypedWithTheirFilter) {
  TOpenDialog* dlg = rtl::Create<TOpenDialog>(Application);
  dlg->SetFilter("Raw (*.raw)|*.raw|Tiff (*.tif,*.tiff)|*.tif;*.tiff");
  // Filters count from 1, so 2 is the Tiff pair.
  dlg->SetFilterIndex(2);
  dlg->SetInitialDir(Dir);
  dlg->SetTitle("Open image");
  dlg->SetOptions(dlg->Options() + TOpenOptions{ofAllowMultiSelect, ofFileMustExist});
  std::vector<std::string> listed;
  AnswerWith(win::WC_DIALOG, [&](win::HWND d) {
    win::HWND list = win::GetDlgItem(d, win::kFileDialogListId);
    for (win::LRESULT i = 0; i < win::SendMessageA(list, win::LB_GETCOUNT, 0, 0); ++i) {
      // LB_GETTEXT is given no buffer size; the longest entry expected here has six characters.
      char text[256];
      win::SendMessageA(list, win::LB_GETTEXT, win::WPARAM(i), win::LPARAM(text));
      listed.push_back(text);
    }
    Display->InjectText("\"a.TIF\" \"b.tiff\"");
    Display->InjectKey(win::VK_RETURN);
  });
  ASSERT_TRUE(dlg->Execute());
  // Folders come first, "a.TIF" matches *.tif whatever its case, and c.raw is filtered out.
  EXPECT_EQ(listed, (std::vector<std::string>{"../", "sub/", "a.TIF", "b.tiff"}));
  ASSERT_EQ(dlg->Files()->Count(), 2);
  EXPECT_EQ(dlg->Files()->Strings(0), Dir + "/a.TIF");
  EXPECT_EQ(dlg->Files()->Strings(1), Dir + "/b.tiff");
  EXPECT_EQ(dlg->FileName(), Dir + "/a.TIF");
  EXPECT_EQ(dlg->FilterIndex(), 2);

  // Cancelled: nothing changes.
  AnswerWith(win::WC_DIALOG, [&](win::HWND) { Display->InjectKey(win::VK_ESCAPE); });
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(dlg->FileName(), Dir + "/a.TIF");
  dlg->Free();
}

TEST_F(DialogsTest, MessageFormAnswersWithTheButtonChosen) {
  struct Case {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    uint8_t Key;
    Integer Result;
    const char* Caption;
    std::vector<std::string> Captions;
  };
  // Escape gives Cancel where there is one, No for Yes and No, and OK when it stands alone.
  const std::vector<Case> cases = {
      {mtConfirmation, mbYesNoCancel, win::VK_RETURN, mrYes, "Confirm", {"&Yes", "&No", "Cancel"}},
      {mtConfirmation, mbYesNoCancel, win::VK_ESCAPE, mrCancel, "Confirm", {"&Yes", "&No", "Cancel"}},
      {mtWarning, TMsgDlgButtons{mbYes, mbNo}, win::VK_ESCAPE, mrNo, "Warning", {"&Yes", "&No"}},
      {mtError, TMsgDlgButtons{mbOK}, win::VK_ESCAPE, mrOk, "Error", {"OK"}},
      {mtInformation, mbOKCancel, win::VK_RETURN, mrOk, "Information", {"OK", "Cancel"}},
      {mtInformation, mbAbortRetryIgnore, win::VK_RIGHT, mrRetry, "Information", {"&Abort", "&Retry", "&Ignore"}},
  };
  for (const Case& c : cases) {
    std::string caption, text, cls;
    std::vector<std::string> captions;
    bool hasImage = false;
    AnswerWith("TMessageForm", [&](win::HWND h) {
      auto* form = static_cast<TCustomForm*>(FindControl(h));
      caption = form->Caption();
      text = static_cast<TLabel*>(form->FindComponent("Message"))->Caption();
      hasImage = form->FindComponent("Image") != nullptr;
      // The label and image are looked up as components because they have no window of their own:
      // this walk over child windows meets only the buttons.
      for (win::HWND b = win::GetWindow(h, win::GW_CHILD); b; b = win::GetWindow(b, win::GW_HWNDNEXT))
        captions.insert(captions.begin(), win::GetWindowTextString(b));
      Display->InjectKey(c.Key);
      // Right only moves the focus; Space then presses the button reached, here Retry.
      if (c.Key == win::VK_RIGHT) Display->InjectKey(win::VK_SPACE);
    });
    EXPECT_EQ(MessageDlg("Overwrite the tiles?", c.Type, c.Buttons, 0), c.Result) << c.Caption;
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(text, "Overwrite the tiles?");
    EXPECT_TRUE(hasImage);
    // Both lists are sorted, so the check covers which buttons exist and not their order.
    std::sort(captions.begin(), captions.end());
    std::vector<std::string> expected = c.Captions;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(captions, expected) << c.Caption;
  }
}

TEST_F(DialogsTest, ShowMessageUsesTheApplicationTitleAndOneButton) {
  Application->SetTitle("Tesselor");
  std::string caption;
  int buttons = 0;
  // Starts true so that the final check fails if the answer never ran.
  bool hasImage = true;
  AnswerWith("TMessageForm", [&](win::HWND h) {
    auto* form = static_cast<TCustomForm*>(FindControl(h));
    caption = form->Caption();
    hasImage = form->FindComponent("Image") != nullptr;
    for (win::HWND b = win::GetWindow(h, win::GW_CHILD); b; b = win::GetWindow(b, win::GW_HWNDNEXT)) ++buttons;
    Display->InjectKey(win::VK_RETURN);
  });
  ShowMessage("Done: 42 tiles.");
  EXPECT_EQ(caption, "Tesselor");
  EXPECT_EQ(buttons, 1);
  EXPECT_FALSE(hasImage);
}

TEST_F(DialogsTest, ExceptionsShowInARealMessageBox) {
  MessageBoxProc = &SystemMessageBox;
  Application->SetTitle("Tesselor");
  std::string caption, text;
  AnswerWith(win::WC_DIALOG, [&](win::HWND box) {
    caption = win::GetWindowTextString(box);
    text = win::GetWindowTextString(win::GetDlgItem(box, win::kMessageBoxTextId));
    Display->InjectKey(win::VK_RETURN);
  });
  try {
    throw rtl::Exception("Cannot open the file");
  } catch (...) {
    // Called within the catch block, while the exception is still the current one.
    Application->HandleException(nullptr);
  }
  EXPECT_EQ(caption, "Tesselor");
  // The text shown gains a full stop that the exception's message lacks.
  EXPECT_EQ(text, "Cannot open the file.");
  // The pointer outlives this test, so the recording box is put back. The checks above are
  // EXPECTs, which carry on after a failure and still reach this line.
  MessageBoxProc = &RecordBox;
}

}  // namespace
}  // namespace fwtest
