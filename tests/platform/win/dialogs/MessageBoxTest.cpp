// The message box as a user sees and answers it.
#include "platform/win/controls/Button.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/controls/Static.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

// Puts up real message boxes owned by Host and answers them from within the display's show hook.
// MessageBoxA returns only once the box is answered, so Show installs the hook first; when the box
// appears, the hook copies its state into Seen and then runs the test's answer, which injects
// keys, text, a click or a close request. Show hands back the button id, and Seen stays readable
// after the box is gone.
class MessageBoxTest : public StdControlsTest {
 protected:
  struct TSeen {
    std::string Caption, Text;
    std::vector<std::string> Buttons;
    bool Icon = false;
    bool CloseBox = false;
  };
  // Shows a box and answers it with `answer` once it is up.
  int Show(const char* text, const char* caption, UINT type, std::function<void(HWND)> answer) {
    // The hook hears of other surfaces too, hence the class check before the id is used as a
    // dialog.
    Display->SetShowHook([this, answer](display::TSurfaceId id, const std::string& cls, const std::string&) {
      if (cls != WC_DIALOG) return;
      HWND box = reinterpret_cast<HWND>(id);
      // Starts afresh for each box; otherwise Buttons would grow over repeated Show calls in one
      // test.
      Seen = TSeen();
      Seen.Caption = GetWindowTextString(box);
      Seen.Text = GetWindowTextString(GetDlgItem(box, kMessageBoxTextId));
      Seen.CloseBox = (GetWindowLongA(box, GWL_STYLE) & WS_SYSMENU) != 0;
      // Buttons are gathered in sibling order, which the expected list of labels depends on.
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls2[16];
        GetClassNameA(c, cls2, sizeof cls2);
        if (std::string(cls2) == "Button") Seen.Buttons.push_back(GetWindowTextString(c));
        if (std::string(cls2) == "Static" && SendMessageA(c, STM_GETICON, 0, 0)) Seen.Icon = true;
      }
      answer(box);
    });
    const int r = MessageBoxA(Host, text, caption, type);
    // The hook holds this and the answer, so it is removed before later windows can set it off.
    Display->SetShowHook(nullptr);
    return r;
  }
  TSeen Seen;
};

TEST_F(MessageBoxTest, ShowsTextCaptionIconAndButtons) {
  const int r = Show("Disk full.\nFree some space.", "Tesselor", MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                     [&](HWND) { Display->InjectKey(VK_RETURN); });
  // With no MB_DEFBUTTON flag the first button is the default, so Enter gives Yes.
  EXPECT_EQ(r, IDYES);
  EXPECT_EQ(Seen.Caption, "Tesselor");
  EXPECT_EQ(Seen.Text, "Disk full.\nFree some space.");
  EXPECT_EQ(Seen.Buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
  EXPECT_TRUE(Seen.Icon);
  EXPECT_TRUE(Seen.CloseBox);
  // The owner was held back while the box was up, and is free again.
  EXPECT_TRUE(IsWindowEnabled(Host));
}

TEST_F(MessageBoxTest, KeysAndClicksAnswer) {
  struct Case {
    UINT Type;
    std::function<void(HWND)> Answer;
    int Expected;
    const char* What;
  };
  // The inner lambda copies ks, since the parameter is gone by the time the box appears.
  auto keys = [this](std::vector<uint8_t> ks) {
    return [this, ks](HWND) {
      for (uint8_t k : ks) Display->InjectKey(k);
    };
  };
  // In the MB_YESNO row, Tab moves the focus from Yes to No and Enter presses it, so IDNO also
  // shows that Escape left the box open.
  const Case cases[] = {
      {MB_OK, keys({VK_ESCAPE}), IDOK, "a lone OK takes Escape"},
      {MB_OKCANCEL, keys({VK_ESCAPE}), IDCANCEL, "Escape is Cancel"},
      {MB_YESNO, keys({VK_ESCAPE, VK_TAB, VK_RETURN}), IDNO, "no Cancel: Escape does nothing"},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, keys({VK_RETURN}), IDNO, "the default button"},
      {MB_ABORTRETRYIGNORE, [this](HWND) { Display->InjectText("i"); }, IDIGNORE, "a mnemonic"},
      {MB_RETRYCANCEL, [this](HWND b) { Display->InjectCloseRequest(display::TSurfaceId(b)); }, IDCANCEL,
       "the close box"},
      {MB_OKCANCEL, [this](HWND b) {
         RECT r;
         GetWindowRect(GetDlgItem(b, IDCANCEL), &r);
         Display->InjectClick(r.left + 5, r.top + 5);
       }, IDCANCEL, "a click"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show("Question?", "Box", c.Type, c.Answer), c.Expected) << c.What;
  EXPECT_FALSE(Seen.CloseBox == false);  // the last box could be closed
}

TEST_F(MessageBoxTest, WithoutCancelThereIsNoCloseBox) {
  Show("Sure?", "Box", MB_YESNO, [&](HWND) { Display->InjectText("y"); });
  EXPECT_FALSE(Seen.CloseBox);
  EXPECT_FALSE(Seen.Icon);
}

}  // namespace
}  // namespace wintest
