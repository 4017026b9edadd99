// Menus as a user works them: popup menus shown at a point or by a right
// click on a control, chosen by keys, shortcuts and radio groups; a form's
// main menu read from its description, shown as the window's menu bar and
// worked by mouse and keys; owner-drawn items through their handlers.
#include "FrameworkTestSupport.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"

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

  // An item holds neither itself nor an item above it.
  auto* sub = rtl::Create<TMenuItem>(Menu);
  b->Add(sub);
  for (TMenuItem* below : {b, sub})
    EXPECT_THROW(below->Add(Menu->Items()), EMenuError);
  EXPECT_EQ(sub->Parent(), b);
  EXPECT_EQ(Menu->Items()->Parent(), nullptr);
}

}  // namespace

// ------------------------------------------------------------------ main menus

class TMenuForm : public TForm {
  RTL_DECLARE_CLASS(TMenuForm, TForm)
 public:
  explicit TMenuForm(rtl::TComponent* o) : TForm(o) {}
  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileItem = nullptr;
  TMenuItem* OpenItem = nullptr;
  TMenuItem* ExitItem = nullptr;
  TMenuItem* HelpItem = nullptr;
  TMenuItem* AboutItem = nullptr;
  TImageList* MenuImages = nullptr;
  TPopupMenu* PopupMenu = nullptr;
  std::vector<std::string> Clicks;
  void OpenClick(rtl::TObject*) { Clicks.push_back("open"); }
  void ExitClick(rtl::TObject*) { Clicks.push_back("exit"); }
  void AboutClick(rtl::TObject*) { Clicks.push_back("about"); }
  void FileClick(rtl::TObject*) { Clicks.push_back("file"); }
  // Items brought up to date as their menu opens.
  void FileOpening(rtl::TObject*) {
    ExitItem->SetEnabled(false);
    OpenItem->SetCaption("&Open...");
  }
};

}  // namespace fwtest
RTL_IMPLEMENT_CLASS(fwtest::TMenuForm)

namespace fwtest {
namespace {

constexpr rtl::TFieldEntry kMenuFormFields[] = {
    rtl::Field<&TMenuForm::MainMenu>("MainMenu"),   rtl::Field<&TMenuForm::FileItem>("FileItem"),
    rtl::Field<&TMenuForm::OpenItem>("OpenItem"),   rtl::Field<&TMenuForm::ExitItem>("ExitItem"),
    rtl::Field<&TMenuForm::HelpItem>("HelpItem"),   rtl::Field<&TMenuForm::AboutItem>("AboutItem"),
    rtl::Field<&TMenuForm::MenuImages>("MenuImages"), rtl::Field<&TMenuForm::PopupMenu>("PopupMenu"),
};
constexpr rtl::TMethodEntry kMenuFormMethods[] = {
    rtl::Method<&TMenuForm::OpenClick>("OpenClick"),
    rtl::Method<&TMenuForm::ExitClick>("ExitClick"),
    rtl::Method<&TMenuForm::AboutClick>("AboutClick"),
};

class MainMenuTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    static bool registered = false;
    if (!registered) {
      registered = true;
      UseFrameworkResources();
      rtl::RegisterFields(TMenuForm::StaticClass(), kMenuFormFields);
      rtl::RegisterMethods(TMenuForm::StaticClass(), kMenuFormMethods);
      rtl::RegisterClass(&TMenuForm::StaticClass());
    }
    Application->CreateForm(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Display->SetShowHook(nullptr);
    Form->Free();
    FrameworkTest::TearDown();
  }
  win::RECT BarItem(int index) {
    win::RECT r{};
    EXPECT_TRUE(win::GetMenuItemRect(Form->Handle(), win::GetMenu(Form->Handle()), win::UINT(index), &r));
    return r;
  }
  static win::POINT Centre(win::RECT r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void ClickAt(win::POINT p) {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectClick(p.x, p.y);
  }
  // Runs `script` with each drop-down's menu once it shows.
  void OnDropDown(std::function<void(win::HMENU)> script) {
    Display->SetShowHook([script](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
      if (cls == win::WC_MENU)
        script(win::HMENU(win::SendMessageA(reinterpret_cast<win::HWND>(id), win::MN_GETHMENU, 0, 0)));
    });
  }
  // Pixels of the form's window as the display shows them, by colour,
  // inside a rectangle in screen coordinates.
  int CountPixels(win::RECT screen, win::COLORREF color) {
    int w = 0, h = 0;
    const std::vector<uint32_t> px = Display->ReadSurface(uintptr_t(Form->Handle()), &w, &h);
    win::RECT wr;
    win::GetWindowRect(Form->Handle(), &wr);
    const uint32_t bgra = (uint32_t(win::GetRValue(color)) << 16) | (uint32_t(win::GetGValue(color)) << 8) |
                          win::GetBValue(color);
    int n = 0;
    for (int y = screen.top - wr.top; y < screen.bottom - wr.top; ++y)
      for (int x = screen.left - wr.left; x < screen.right - wr.left; ++x)
        if (x >= 0 && y >= 0 && x < w && y < h && (px[size_t(y * w + x)] & 0xFFFFFF) == bgra) ++n;
    return n;
  }
  TMenuForm* Form = nullptr;
};

TEST_F(MainMenuTest, TheDescribedMenuIsTheFormsMenuBar) {
  ASSERT_NE(Form->MainMenu, nullptr);
  EXPECT_EQ(Form->Menu(), Form->MainMenu);
  ASSERT_EQ(Form->MainMenu->Items()->Count(), 2);
  EXPECT_EQ(Form->MainMenu->Items()->Items(0), Form->FileItem);
  EXPECT_EQ(Form->FileItem->Count(), 3);
  EXPECT_EQ(Form->OpenItem->Parent(), Form->FileItem);
  EXPECT_EQ(Form->OpenItem->ShortCut(), TextToShortCut("Ctrl+O"));
  EXPECT_TRUE(Form->FileItem->Items(1)->IsLine());
  EXPECT_EQ(Form->ClientHeight(), 200);  // below the bar
  // What owner-drawing code reads of the menus.
  EXPECT_EQ(Form->MainMenu->Images(), Form->MenuImages);
  EXPECT_EQ(Form->FileItem->SubMenuImages(), Form->MenuImages);
  EXPECT_EQ(Form->PopupMenu->MenuAnimation(), TMenuAnimation{maNone});
  EXPECT_TRUE(Form->PopupMenu->OwnerDraw());
  EXPECT_EQ(Form->PopupMenu->Items()->Count(), 1);

  const win::HMENU bar = win::GetMenu(Form->Handle());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, Form->MainMenu->Handle());
  EXPECT_EQ(win::GetMenuItemCount(bar), 2);
  char text[16];
  win::GetMenuStringA(bar, 1, text, sizeof text, win::MF_BYPOSITION);
  EXPECT_STREQ(text, "&Help");

  // The bar as the display shows it: the menu colour with dark captions.
  const win::RECT file = BarItem(0);
  EXPECT_EQ(file.bottom - file.top, win::GetSystemMetrics(win::SM_CYMENU) - 1);
  const int text1 = CountPixels(file, win::GetSysColor(win::COLOR_MENUTEXT));
  EXPECT_GT(text1, 20);
  EXPECT_GT(CountPixels(file, win::GetSysColor(win::COLOR_MENU)), text1);
  EXPECT_GT(CountPixels(BarItem(1), win::GetSysColor(win::COLOR_MENUTEXT)), 20);

  // Written back (hidden again, as it was read), the form gives what it
  // was read from.
  Form->Hide();
  const std::string embedded = EmbeddedResource("TMenuForm");
  ASSERT_FALSE(embedded.empty());
  EXPECT_EQ(rtl::ObjectBinaryToText(WrittenComponent(Form)), rtl::ObjectBinaryToText(embedded));

  // The images going leave no reference behind.
  Form->MenuImages->Free();
  EXPECT_EQ(Form->MainMenu->Images(), nullptr);
  EXPECT_EQ(Form->FileItem->SubMenuImages(), nullptr);
}

TEST_F(MainMenuTest, MouseKeysAndShortcutsReachTheItemsOnClick) {
  int shown = 0;
  OnDropDown([&](win::HMENU menu) {
    ++shown;
    EXPECT_EQ(menu, Form->FileItem->Handle());
    win::RECT r{};
    EXPECT_TRUE(win::GetMenuItemRect(nullptr, menu, 2, &r));
    ClickAt(Centre(r));
  });
  // An item's OnClick comes as its drop-down opens.
  Form->FileItem->SetOnClick(TNotifyEvent(Form, &TMenuForm::FileClick));
  ClickAt(Centre(BarItem(0)));
  Settle();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Form->Clicks, (std::vector<std::string>{"file", "exit"}));

  // Alt+H opens Help, A chooses About.
  Display->SetShowHook(nullptr);
  Display->InjectKeyDown(win::VK_MENU);
  Display->InjectKey('H');
  Display->InjectKeyUp(win::VK_MENU);
  Display->InjectText("a");
  Settle();
  // The shortcut chooses Open with no menu shown.
  OnDropDown([&](win::HMENU) { ADD_FAILURE() << "a menu opened"; });
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectKey('O');
  Display->InjectKeyUp(win::VK_CONTROL);
  Settle();
  EXPECT_EQ(Form->Clicks, (std::vector<std::string>{"file", "exit", "about", "open"}));
  Display->SetShowHook(nullptr);

  // A disabled item is not chosen, by click or shortcut.
  Form->OpenItem->SetEnabled(false);
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectKey('O');
  Display->InjectKeyUp(win::VK_CONTROL);
  Settle();
  EXPECT_EQ(Form->Clicks.size(), 4u);
}

TEST_F(MainMenuTest, ItemsChangedAsTheirDropDownOpensShowChanged) {
  const win::HMENU bar = win::GetMenu(Form->Handle());
  const win::HMENU file = Form->FileItem->Handle();
  Form->FileItem->SetOnClick(TNotifyEvent(Form, &TMenuForm::FileOpening));
  char caption[32] = {};
  win::UINT exitState = 0, barState = 0;
  int items = 0;
  OnDropDown([&](win::HMENU menu) {
    EXPECT_EQ(menu, file);
    items = win::GetMenuItemCount(menu);
    win::GetMenuStringA(menu, 0, caption, sizeof caption, win::MF_BYPOSITION);
    exitState = win::GetMenuState(menu, 2, win::MF_BYPOSITION);
    barState = win::GetMenuState(bar, 0, win::MF_BYPOSITION);
    win::RECT r{};
    EXPECT_TRUE(win::GetMenuItemRect(nullptr, menu, 2, &r));
    ClickAt(Centre(r));  // Exit, now disabled: nothing
    Display->InjectKey(win::VK_ESCAPE);
    Display->InjectKey(win::VK_ESCAPE);
  });
  ClickAt(Centre(BarItem(0)));
  Settle();
  EXPECT_EQ(items, 3);
  EXPECT_STREQ(caption, "&Open...\tCtrl+O");
  EXPECT_TRUE(exitState & win::MF_GRAYED);
  EXPECT_TRUE(barState & win::MF_HILITE);  // File stays highlighted on the bar
  EXPECT_TRUE(Form->Clicks.empty());
  // The same menus all along.
  EXPECT_EQ(win::GetMenu(Form->Handle()), bar);
  EXPECT_EQ(Form->FileItem->Handle(), file);
}

TEST_F(MainMenuTest, ChangingTheItemsChangesTheBar) {
  win::RECT before;
  win::GetClientRect(Form->Handle(), &before);
  TMenuItem* tools = rtl::Create<TMenuItem>(Form);
  tools->SetCaption("&Tools");
  Form->MainMenu->Items()->Add(tools);
  const win::HMENU bar = win::GetMenu(Form->Handle());
  EXPECT_EQ(bar, Form->MainMenu->Handle());
  EXPECT_EQ(win::GetMenuItemCount(bar), 3);
  EXPECT_GT(BarItem(2).left, BarItem(1).left);

  // A menu with no items shows no bar; the client area gets its room.
  Form->MainMenu->Items()->Clear();
  EXPECT_EQ(win::GetMenu(Form->Handle()), nullptr);
  win::RECT after;
  win::GetClientRect(Form->Handle(), &after);
  EXPECT_EQ(after.bottom - before.bottom, win::GetSystemMetrics(win::SM_CYMENU));

  // Freed, the menu leaves the window without a menu.
  TMenuItem* again = rtl::Create<TMenuItem>(Form);
  again->SetCaption("&Again");
  Form->MainMenu->Items()->Add(again);
  EXPECT_NE(win::GetMenu(Form->Handle()), nullptr);
  Form->MainMenu->Free();
  Form->MainMenu = nullptr;
  EXPECT_EQ(Form->Menu(), nullptr);
  EXPECT_EQ(win::GetMenu(Form->Handle()), nullptr);
}

// What the owner-draw handlers were given.
class TDrawRecorder : public rtl::TObject {
 public:
  void Measure(rtl::TObject* Sender, TCanvas*, Integer& Width, Integer& Height) {
    Measured.push_back(static_cast<TMenuItem*>(Sender)->Caption());
    Width = 80;
    Height = 30;
  }
  void Draw(rtl::TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) {
    Drawn.push_back(static_cast<TMenuItem*>(Sender)->Caption() + (State.Contains(odSelected) ? "*" : ""));
    ACanvas->Brush()->SetColor(clLime);
    ACanvas->FillRect(ARect);
  }
  void PlainDraw(rtl::TObject* Sender, TCanvas*, TRect, bool Selected) {
    Drawn.push_back("plain " + static_cast<TMenuItem*>(Sender)->Caption() + (Selected ? "*" : ""));
  }
  std::vector<std::string> Measured, Drawn;
};

TEST_F(MainMenuTest, OwnerDrawnItemsGoThroughTheirHandlers) {
  TDrawRecorder rec;
  const win::RECT plainHelp = BarItem(1);
  Form->FileItem->SetOnMeasureItem(TMenuMeasureItemEvent(&rec, &TDrawRecorder::Measure));
  Form->FileItem->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent(&rec, &TDrawRecorder::Draw));
  Form->OpenItem->SetOnMeasureItem(TMenuMeasureItemEvent(&rec, &TDrawRecorder::Measure));
  Form->OpenItem->SetOnDrawItem(TMenuDrawItemEvent(&rec, &TDrawRecorder::PlainDraw));
  Form->MainMenu->SetOwnerDraw(true);
  Settle();
  EXPECT_EQ(rec.Measured, (std::vector<std::string>{"&File"}));
  const win::RECT file = BarItem(0), help = BarItem(1);
  EXPECT_EQ(file.right - file.left, 80);
  // Help, without handlers, keeps the width the window manager gave it.
  EXPECT_EQ(help.right - help.left, plainHelp.right - plainHelp.left);
  // The handler's drawing on the bar; Help draws its caption as the window
  // manager would.
  EXPECT_EQ(CountPixels(file, win::GetSysColor(win::COLOR_MENU)), 0);
  EXPECT_GT(CountPixels(file, win::RGB(0, 255, 0)), (file.right - file.left) * (file.bottom - file.top) / 2);
  EXPECT_GT(CountPixels(help, win::GetSysColor(win::COLOR_MENUTEXT)), 20);

  // In the drop-down: Open measured by its handler and drawn by the plain
  // one, selected once the pointer is over it.
  rec.Drawn.clear();
  int openHeight = 0;
  OnDropDown([&](win::HMENU menu) {
    win::RECT r{};
    EXPECT_TRUE(win::GetMenuItemRect(nullptr, menu, 0, &r));
    openHeight = r.bottom - r.top;
    Display->InjectAfter(50);  // time to paint it unselected, then selected
    Display->InjectMouseMove(Centre(r).x, Centre(r).y);
    Display->InjectAfter(100);
    Display->InjectKey(win::VK_ESCAPE);
    Display->InjectKey(win::VK_ESCAPE);
    Display->InjectAfter(0);
  });
  ClickAt(Centre(file));
  Settle();
  EXPECT_EQ(openHeight, 30);
  EXPECT_NE(std::find(rec.Drawn.begin(), rec.Drawn.end(), "&File*"), rec.Drawn.end());
  EXPECT_NE(std::find(rec.Drawn.begin(), rec.Drawn.end(), "plain &Open"), rec.Drawn.end());
  EXPECT_NE(std::find(rec.Drawn.begin(), rec.Drawn.end(), "plain &Open*"), rec.Drawn.end());
  EXPECT_EQ(rec.Drawn.back(), "&File");  // the bar drawn again when the menu closed
}

TEST_F(MenusTest, OwnerDrawnPopupItemsGoThroughTheirHandlers) {
  TDrawRecorder rec;
  for (Integer i = 0; i < Menu->Items()->Count(); ++i) {
    Menu->Items()->Items(i)->SetOnMeasureItem(TMenuMeasureItemEvent(&rec, &TDrawRecorder::Measure));
    Menu->Items()->Items(i)->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent(&rec, &TDrawRecorder::Draw));
  }
  Menu->SetOwnerDraw(true);
  Display->SetShowHook([this](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != win::WC_MENU) return;
    Display->InjectKey(win::VK_DOWN);
    Display->InjectAfter(50);  // time to paint the selection
    Display->InjectKey(win::VK_RETURN);
    Display->InjectAfter(0);
  });
  Menu->Popup(200, 200);
  // The separator too is the owner's to measure and draw.
  EXPECT_EQ(rec.Measured, (std::vector<std::string>{"&Open", "-", "&Locked", "Cu&t"}));
  EXPECT_NE(std::find(rec.Drawn.begin(), rec.Drawn.end(), "-"), rec.Drawn.end());
  EXPECT_NE(std::find(rec.Drawn.begin(), rec.Drawn.end(), "&Open*"), rec.Drawn.end());
  EXPECT_EQ(Clicks, (std::vector<std::string>{"&Open"}));
}

}  // namespace
}  // namespace fwtest

namespace fwtest {
namespace {

using namespace gui;

// The captions of a menu bar as the window manager's menu holds them.
std::vector<std::string> BarCaptions(win::HMENU bar) {
  std::vector<std::string> out;
  for (int i = 0; i < win::GetMenuItemCount(bar); ++i) {
    char text[32] = {};
    win::GetMenuStringA(bar, win::UINT(i), text, sizeof text, win::MF_BYPOSITION);
    out.push_back(text);
  }
  return out;
}

TMainMenu* MenuOf(std::vector<std::pair<std::string, int>> items) {
  auto* menu = rtl::Create<TMainMenu>(Application);
  for (auto& [caption, group] : items) {
    auto* item = rtl::Create<TMenuItem>(menu);
    item->SetCaption(caption);
    item->SetGroupIndex(rtl::Byte(group));
    auto* sub = rtl::Create<TMenuItem>(menu);
    sub->SetCaption(caption + " sub");
    item->Add(sub);
    menu->Items()->Add(item);
  }
  return menu;
}

TEST_F(FrameworkTest, MergedMenusTakeTheirPlaceByGroupAndLeaveTheTargetWhole) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, int>> Merged;
    std::vector<std::string> Bar;
  };
  const std::vector<TCase> cases = {
      {"replaces its group", {{"Edit2", 1}}, {"File", "Edit2", "Window", "Help"}},
      {"replaces the first group", {{"Zero", 0}}, {"Zero", "Edit", "Window", "Help"}},
      {"goes between groups", {{"Tools", 3}}, {"File", "Edit", "Tools", "Window", "Help"}},
      {"goes after the last", {{"Extra", 20}}, {"File", "Edit", "Window", "Help", "Extra"}},
      {"several, in their order", {{"A", 1}, {"B", 1}, {"T", 3}, {"Z", 9}}, {"File", "A", "B", "T", "Window", "Z"}},
      {"none", {}, {"File", "Edit", "Window", "Help"}},
  };
  TMainMenu* target = MenuOf({{"File", 0}, {"Edit", 1}, {"Window", 5}, {"Help", 9}});
  const win::HMENU bar = target->Handle();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainMenu* merged = MenuOf(c.Merged);
    target->Merge(merged);
    EXPECT_EQ(BarCaptions(bar), c.Bar);
    EXPECT_EQ(target->Items()->Merged(), merged->Items());
    EXPECT_EQ(target->Items()->MergedItems().size(), c.Bar.size());
    // Its commands and drop-downs are the target's while merged.
    if (merged->Items()->Count() > 0) {
      TMenuItem* first = merged->Items()->Items(0);
      EXPECT_EQ(target->FindItem(first->Items(0)->Command()), first->Items(0));
      const win::UINT at = win::UINT(std::find(c.Bar.begin(), c.Bar.end(), first->Caption()) - c.Bar.begin());
      EXPECT_EQ(win::GetSubMenu(bar, int(at)), first->Handle());
    }
    target->Unmerge(merged);
    EXPECT_EQ(BarCaptions(bar), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
    EXPECT_EQ(target->Items()->Merged(), nullptr);
    merged->Free();
  }

  // A merged menu's changes show in the target; a hidden merged item
  // replaces nothing; the merged menu freed leaves the target whole.
  TMainMenu* merged = MenuOf({{"Edit2", 1}, {"Tools", 3}});
  target->Merge(merged);
  merged->Items()->Items(1)->SetCaption("Tools2");
  EXPECT_EQ(BarCaptions(bar), (std::vector<std::string>{"File", "Edit2", "Tools2", "Window", "Help"}));
  merged->Items()->Items(0)->SetVisible(false);
  EXPECT_EQ(BarCaptions(bar), (std::vector<std::string>{"File", "Edit", "Tools2", "Window", "Help"}));
  // Merged elsewhere, it leaves the first target.
  TMainMenu* other = MenuOf({{"Other", 0}});
  other->Merge(merged);
  EXPECT_EQ(BarCaptions(bar), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  EXPECT_EQ(BarCaptions(other->Handle()), (std::vector<std::string>{"Other", "Tools2"}));
  target->Merge(merged);
  merged->Free();
  EXPECT_EQ(BarCaptions(bar), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  EXPECT_EQ(BarCaptions(other->Handle()), (std::vector<std::string>{"Other"}));
  // A menu merged into itself, and unmerging a menu that is not merged,
  // change nothing.
  target->Merge(target);
  target->Unmerge(other);
  EXPECT_EQ(BarCaptions(bar), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  other->Free();
  target->Free();
}

TEST_F(FrameworkTest, AutoMergeIsStreamed) {
  auto* menu = rtl::Create<TMainMenu>(Application);
  menu->SetName("Merging");
  menu->SetAutoMerge(true);
  const std::string written = WrittenComponent(menu);
  EXPECT_NE(rtl::ObjectBinaryToText(written).find("AutoMerge = True"), std::string::npos);
  auto* read = rtl::Create<TMainMenu>(nullptr);
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(written.data(), rtl::NativeInt(written.size()));
  stream->SetPosition(0);
  stream->ReadComponent(read);
  EXPECT_TRUE(read->AutoMerge());
  read->Free();
  menu->Free();
}

// The form's window hears of every change of its menu, and its handler may
// free the form: a menu item freed by the program, whose going the window
// hears of, is not freed a second time by the form's menu going with the
// form. One item of the bar, one of a drop-down.
class TFreeFormOnMenuChange : public rtl::TObject {
 public:
  TForm* Form = nullptr;
  win::TWndMethod Prev;
  bool Armed = false;
  void Proc(rtl::TMessage& Message) {
    if (Armed && Message.Msg == win::CM_MENUCHANGED) {
      Armed = false;
      Form->Free();
      return;
    }
    Prev(Message);
  }
};

TEST_F(FrameworkTest, AMenuItemWhoseGoingFreesItsFormIsFreedOnce) {
  for (const bool dropDown : {false, true}) {
    SCOPED_TRACE(dropDown ? "drop-down item" : "bar item");
    auto* form = rtl::Create<TForm>(Application, CreateNew);
    auto* menu = rtl::Create<TMainMenu>(form);
    TMenuItem* freed = nullptr;
    for (const char* caption : {"&File", "&Edit"}) {
      auto* top = rtl::Create<TMenuItem>(menu);
      top->SetCaption(caption);
      menu->Items()->Add(top);
      auto* sub = rtl::Create<TMenuItem>(menu);
      sub->SetCaption("Item");
      top->Add(sub);
      freed = dropDown ? sub : top;
    }
    form->SetMenu(menu);
    form->HandleNeeded();
    rtl::TOwnedPtr<TFreeFormOnMenuChange> hook(rtl::Create<TFreeFormOnMenuChange>());
    hook->Form = form;
    hook->Prev = form->WindowProc();
    form->SetWindowProc(win::TWndMethod(hook.get(), &TFreeFormOnMenuChange::Proc));
    const rtl::TObjectWatch formAlive(form);
    hook->Armed = true;
    freed->Free();
    EXPECT_FALSE(formAlive.Alive());
    EXPECT_FALSE(hook->Armed);
  }
}

// Setting the window's menu works its frame out again (WM_NCCALCSIZE,
// WM_WINDOWPOSCHANGED) and the window then hears of the change; a handler
// at any of them may free the form with its menu. A change of an item ends
// there, and so does the clearing of an item's sub-items, whose first going
// freed the item being cleared.
class TFreeFormOnMessage : public rtl::TObject {
 public:
  TForm* Form = nullptr;
  win::TWndMethod Prev;
  win::UINT Msg = 0;
  bool Armed = false;
  void Proc(rtl::TMessage& Message) {
    if (Armed && Message.Msg == Msg) {
      Armed = false;
      Form->Free();
      return;
    }
    Prev(Message);
  }
};

TEST_F(FrameworkTest, AFormFreedWhileItsMenuBarIsSetEndsTheMenusChange) {
  for (const win::UINT msg : {win::WM_NCCALCSIZE, win::WM_WINDOWPOSCHANGED, win::CM_MENUCHANGED}) {
    for (const bool clear : {false, true}) {
      SCOPED_TRACE(std::to_string(msg) + (clear ? " clearing" : " caption"));
      auto* form = rtl::Create<TForm>(Application, CreateNew);
      auto* menu = rtl::Create<TMainMenu>(form);
      auto* file = rtl::Create<TMenuItem>(menu);
      file->SetCaption("&File");
      menu->Items()->Add(file);
      for (const char* caption : {"&Open", "&Save"}) {
        auto* sub = rtl::Create<TMenuItem>(menu);
        sub->SetCaption(caption);
        file->Add(sub);
      }
      form->SetMenu(menu);
      form->HandleNeeded();
      rtl::TOwnedPtr<TFreeFormOnMessage> hook(rtl::Create<TFreeFormOnMessage>());
      hook->Form = form;
      hook->Msg = msg;
      hook->Prev = form->WindowProc();
      form->SetWindowProc(win::TWndMethod(hook.get(), &TFreeFormOnMessage::Proc));
      const rtl::TObjectWatch formAlive(form);
      hook->Armed = true;
      if (clear)
        file->Clear();
      else
        file->SetCaption("F&iles");
      EXPECT_FALSE(formAlive.Alive());
      EXPECT_FALSE(hook->Armed);
    }
  }
}

}  // namespace
}  // namespace fwtest
