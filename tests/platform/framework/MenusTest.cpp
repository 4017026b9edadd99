// Popup menus as a user works them: shown at a point or by a right click on
// a control, chosen by keys, shortcuts and radio groups.
#include "FrameworkTestSupport.h"
#include "platform/framework/Menus.h"
#include "platform/win/Menus.h"
#include "platform/win/StdControls.h"

namespace fwtest {
namespace {

using namespace gui;

// What the menu's events did.
class TRecorder : public rtl::TObject {
 public:
  void Clicked(rtl::TObject* Sender) { Clicks.push_back(static_cast<TMenuItem*>(Sender)->Caption()); }
  void Popped(rtl::TObject*) { ++Popups; }
  std::vector<std::string> Clicks;
  int Popups = 0;
};

class MenusTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Menu = rtl::Create<TPopupMenu>(Application);
    for (const char* caption : {"&Open", "-", "&Locked", "Cu&t"}) {
      TMenuItem* item = rtl::Create<TMenuItem>(Menu);
      item->SetCaption(caption);
      item->SetOnClick(TNotifyEvent(&Rec, &TRecorder::Clicked));
      Menu->Items()->Add(item);
    }
    Menu->Items()->Items(2)->SetEnabled(false);
    Menu->Items()->Items(3)->SetShortCut(TextToShortCut("Ctrl+X"));
    Menu->SetOnPopup(TNotifyEvent(&Rec, &TRecorder::Popped));
    // Keys reach a menu while a window of the program is active.
    Form = NewForm("MenuForm");
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    Menu->Free();
    FrameworkTest::TearDown();
  }
  // Keys typed into the menu once it shows.
  void Answer(std::vector<uint8_t> keys, std::string text = "") {
    Display->SetShowHook([this, keys, text](win::display::TSurfaceId, const std::string& cls, const std::string&) {
      if (cls != win::WC_MENU) return;
      ++Shown;
      for (uint8_t k : keys) Display->InjectKey(k);
      if (!text.empty()) Display->InjectText(text);
    });
  }
  TPopupMenu* Menu = nullptr;
  TForm* Form = nullptr;
  TRecorder Rec;
  std::vector<std::string>& Clicks = Rec.Clicks;
  int& Popups = Rec.Popups;
  int Shown = 0;
};

TEST_F(MenusTest, PopupChoosesByKeysAndMnemonics) {
  Answer({win::VK_DOWN, win::VK_DOWN, win::VK_DOWN, win::VK_RETURN});  // Open, Locked, Cut
  Menu->Popup(200, 200);
  EXPECT_EQ(Popups, 1);
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Cu&t"}));

  Answer({}, "t");  // the mnemonic
  Menu->Popup(200, 200);
  Answer({win::VK_ESCAPE});
  Menu->Popup(200, 200);
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Cu&t", "Cu&t"}));
  EXPECT_EQ(Popups, 3);
}

TEST_F(MenusTest, RightClickOnAControlShowsItsMenu) {
  TTestControl* c = NewControl(Form, "Target", {10, 10, 110, 60});
  c->SetPopupMenu(Menu);
  Settle();
  Answer({win::VK_DOWN, win::VK_RETURN});
  const win::POINT p = At(c, 20, 20);
  Display->InjectClick(p.x, p.y, win::display::mbRight);
  Settle();
  EXPECT_EQ(Menu->PopupComponent(), c);
  EXPECT_EQ(Clicks, (std::vector<std::string>{"&Open"}));

  // Not shown when AutoPopup is off.
  Menu->SetAutoPopup(false);
  Shown = 0;
  Display->InjectClick(p.x, p.y, win::display::mbRight);
  Settle();
  EXPECT_EQ(Shown, 0);
  c->SetPopupMenu(nullptr);
}

TEST_F(MenusTest, ShortcutsAndRadioGroups) {
  for (const char* text : {"Ctrl+X", "Shift+Ctrl+F4", "Alt+Del", "Enter", "F12"})
    EXPECT_EQ(ShortCutToText(TextToShortCut(text)), text);
  EXPECT_EQ(TextToShortCut("ctrl+x"), TShortCut('X' | scCtrl));
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);

  TMessage m{};
  m.Msg = win::WM_KEYDOWN;
  m.WParam = 'X';
  m.LParam = kKeyDataCtrl;
  TWMKey key(m);
  EXPECT_TRUE(Menu->IsShortCut(key));
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Cu&t"}));

  // Radio items of one group: checking one clears the others.
  TMenuItem* a = Menu->Items()->Items(0);
  TMenuItem* b = Menu->Items()->Items(3);
  for (TMenuItem* i : {a, b}) {
    i->SetRadioItem(true);
    i->SetGroupIndex(1);
  }
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(win::GetMenuState(Menu->Handle(), b->Command(), win::MF_BYCOMMAND) & win::MF_CHECKED, win::MF_CHECKED);
  EXPECT_EQ(Menu->Items()->Find("cut"), b);
}

}  // namespace
}  // namespace fwtest
