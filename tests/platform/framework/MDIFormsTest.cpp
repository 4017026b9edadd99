// Forms with multiple documents: an MDI form's client window in the room
// its aligned controls leave, children made in it and activated in turn
// (their controls taking the keyboard), tiled and cascaded, listed in the
// form's window menu and chosen there, maximized with their buttons in the
// menu bar, closed to a minimized caption or freed, and Ctrl+F4/Ctrl+F6.
#include "FrameworkTestSupport.h"
#include "platform/framework/Menus.h"
#include "platform/win/controls/MDIClient.h"
#include "platform/win/user/Menus.h"

namespace fwtest {
namespace {

using namespace gui;

struct TChildLog : rtl::TObject {
  std::vector<std::string> Events;
  TCloseAction Action = caFree;
  void Activated(rtl::TObject* Sender) { Events.push_back("+" + static_cast<TComponent*>(Sender)->Name()); }
  void Deactivated(rtl::TObject* Sender) { Events.push_back("-" + static_cast<TComponent*>(Sender)->Name()); }
  void Closed(rtl::TObject* Sender, TCloseAction& A) {
    Events.push_back("close " + static_cast<TComponent*>(Sender)->Name());
    A = Action;
  }
  void Tiled(rtl::TObject*) { Events.push_back("tile"); }
};

class MDIFormsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Log = rtl::Create<TChildLog>();
  }
  void TearDown() override {
    for (auto it = Children.rbegin(); it != Children.rend(); ++it)
      if (*it) (*it)->Free();
    if (Frame) Frame->Free();
    Settle();
    Log->Free();
    FrameworkTest::TearDown();
  }

  // The frame: a bar of 30 pixels at its top, a menu with a window menu.
  void MakeFrame() {
    Frame = NewForm("Frame", {50, 50, 650, 500});
    Frame->SetFormStyle(fsMDIForm);
    Bar = NewControl(Frame, "Bar", {0, 0, 100, 30});
    Bar->SetAlign(alTop);
    Bar->SetTabStop(false);
    Menu = rtl::Create<TMainMenu>(Frame);
    auto* file = rtl::Create<TMenuItem>(Frame);
    file->SetCaption("&File");
    Menu->Items()->Add(file);
    auto* exit = rtl::Create<TMenuItem>(Frame);
    exit->SetCaption("E&xit");
    file->Add(exit);
    Window = rtl::Create<TMenuItem>(Frame);
    Window->SetCaption("&Window");
    Menu->Items()->Add(Window);
    TileItem = rtl::Create<TMenuItem>(Frame);
    TileItem->SetCaption("&Tile");
    TileItem->SetOnClick(TNotifyEvent(Log, &TChildLog::Tiled));
    Window->Add(TileItem);
    Frame->SetMenu(Menu);
    Frame->SetWindowMenu(Window);
    Frame->Show();
    Settle();
  }

  TForm* NewChild(const std::string& name) {
    TForm* f = NewForm(name, {0, 0, 200, 150});
    f->SetCaption(name);
    f->SetPosition(poDefaultPosOnly);
    f->SetOnActivate(TNotifyEvent(Log, &TChildLog::Activated));
    f->SetOnDeactivate(TNotifyEvent(Log, &TChildLog::Deactivated));
    f->SetOnClose(TCloseEvent(Log, &TChildLog::Closed));
    Edits.push_back(NewControl(f, name + "Edit", {10, 10, 60, 20}));
      f->SetFormStyle(fsMDIChild);
      Children.push_back(f);
    Settle();
    return f;
  }

  std::vector<std::string> WindowItems() {
    std::vector<std::string> out;
    win::HMENU m = Window->Handle();
    for (int i = 0; i < win::GetMenuItemCount(m); ++i) {
      char buf[64] = {};
      win::GetMenuStringA(m, win::UINT(i), buf, sizeof buf, win::MF_BYPOSITION);
      std::string s = buf;
      if (win::GetMenuState(m, win::UINT(i), win::MF_BYPOSITION) & win::MF_CHECKED) s += " *";
      out.push_back(s);
    }
    return out;
  }
  // A child's rectangle in the client's coordinates.
  win::RECT InClient(TForm* f) {
    win::RECT r;
    win::GetWindowRect(f->Handle(), &r);
    win::MapWindowPoints(nullptr, Frame->ClientHandle(), reinterpret_cast<win::POINT*>(&r), 2);
    return r;
  }
  void Forget(TForm* f) {
    for (auto& c : Children)
      if (c == f) c = nullptr;
  }
  void PressKey(uint8_t vk, bool shift = false) {
    Display->InjectKeyDown(win::VK_CONTROL);
    if (shift) Display->InjectKeyDown(win::VK_SHIFT);
    Display->InjectKeyDown(vk);
    Display->InjectKeyUp(vk);
    if (shift) Display->InjectKeyUp(win::VK_SHIFT);
    Display->InjectKeyUp(win::VK_CONTROL);
    Settle();
  }

  TChildLog* Log = nullptr;
  TForm* Frame = nullptr;
  TTestControl* Bar = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* Window = nullptr;
  TMenuItem* TileItem = nullptr;
  std::vector<TForm*> Children;
  std::vector<TTestControl*> Edits;
};

TEST_F(MDIFormsTest, AChildNeedsAnMDIFormAndCannotBeHidden) {
  TForm* orphan = NewForm("Orphan");
  try {
    orphan->SetFormStyle(fsMDIChild);
    ADD_FAILURE() << "made without a frame";
  } catch (const rtl::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Cannot create form. No MDI forms are currently active");
  }
  orphan->Free();
  MakeFrame();
  TForm* child = NewChild("Child");
  EXPECT_TRUE(child->Visible());
  EXPECT_THROW(child->Hide(), rtl::EInvalidOperation);
  EXPECT_TRUE(win::IsWindowVisible(child->Handle()));
  EXPECT_THROW(child->ShowModal(), rtl::EInvalidOperation);
}

TEST_F(MDIFormsTest, TheClientFillsTheRoomTheBarLeavesAndHoldsTheChildren) {
  MakeFrame();
  win::HWND client = Frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  char cls[32] = {};
  win::GetClassNameA(client, cls, sizeof cls);
  EXPECT_STREQ(cls, "MDIClient");
  win::RECT r;
  win::GetWindowRect(client, &r);
  win::MapWindowPoints(nullptr, Frame->Handle(), reinterpret_cast<win::POINT*>(&r), 2);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, Frame->ClientWidth());
  EXPECT_EQ(r.bottom, Frame->ClientHeight());
  // The frame grows: so does the client.
  Frame->SetWidth(Frame->Width() + 40);
  Settle();
  win::GetWindowRect(client, &r);
  EXPECT_EQ(r.right - r.left, Frame->ClientWidth());

  TForm* one = NewChild("One");
  TForm* two = NewChild("Two");
  EXPECT_EQ(win::GetParent(one->Handle()), client);
  EXPECT_TRUE(one->FormState().Contains(fsCreatedMDIChild));
  EXPECT_EQ(win::GetWindowLongA(one->Handle(), win::GWL_EXSTYLE) & win::WS_EX_MDICHILD, win::LONG(win::WS_EX_MDICHILD));
  EXPECT_EQ(Frame->MDIChildCount(), 2);
  EXPECT_EQ(Frame->ActiveMDIChild(), two);
  EXPECT_EQ(Frame->MDIChildren(0), two);  // the most recently active first
  EXPECT_EQ(Frame->MDIChildren(1), one);
  EXPECT_EQ(Frame->MDIChildren(2), nullptr);
  // The sizes asked for, the places the client's steps give; the form's
  // bounds are the window's.
  EXPECT_EQ(one->Width(), 200);
  EXPECT_EQ(InClient(one).left, one->Left());
  EXPECT_GT(InClient(two).left, InClient(one).left);
  EXPECT_EQ(InClient(two).top - InClient(one).top, InClient(two).left - InClient(one).left);
  // The active child's control has the keyboard.
  EXPECT_EQ(win::GetFocus(), Edits[1]->Handle());
  EXPECT_TRUE(two->Active());
  EXPECT_FALSE(one->Active());

  // Tiled side by side, then one over the other; cascaded again.
  Frame->SetTileMode(tbVertical);
  Frame->Tile();
  win::RECT c;
  win::GetClientRect(client, &c);
  EXPECT_EQ(InClient(one).right - InClient(one).left, c.right / 2);
  EXPECT_EQ(InClient(one).bottom - InClient(one).top, c.bottom);
  EXPECT_EQ(one->Width(), c.right / 2);
  Frame->SetTileMode(tbHorizontal);
  Frame->Tile();
  EXPECT_EQ(InClient(one).right - InClient(one).left, c.right);
  EXPECT_EQ(InClient(one).bottom - InClient(one).top, c.bottom / 2);
  Frame->Cascade();
  EXPECT_NE(InClient(one).left, InClient(two).left);
}

TEST_F(MDIFormsTest, ChildrenAreActivatedInTurnAndListedInTheWindowMenu) {
  MakeFrame();
  TForm* one = NewChild("One");
  TForm* two = NewChild("Two");
  TForm* three = NewChild("Three");
  EXPECT_EQ(WindowItems(), (std::vector<std::string>{"&Tile", "", "&1 One", "&2 Two", "&3 Three *"}));
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"+One", "-One", "+Two", "-Two", "+Three"}));
  // Chosen in the window menu.
  Log->Events.clear();
  win::SendMessageA(Frame->Handle(), win::WM_COMMAND, 0xFF00, 0);
  Settle();
  EXPECT_EQ(Frame->ActiveMDIChild(), one);
  EXPECT_EQ(win::GetFocus(), Edits[0]->Handle());
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"-Three", "+One"}));
  // The menu's own items still work, and a change to them keeps the list.
  win::SendMessageA(Frame->Handle(), win::WM_COMMAND, TileItem->Command(), 0);
  EXPECT_EQ(Log->Events.back(), "tile");
  TileItem->SetCaption("T&ile");
  EXPECT_EQ(WindowItems(), (std::vector<std::string>{"T&ile", "", "&1 One *", "&2 Two", "&3 Three"}));
  // A caption changed shows in the list.
  two->SetCaption("Second");
  EXPECT_EQ(WindowItems()[3], "&2 Second");
  // Next and Previous go round.
  Frame->Next();
  EXPECT_EQ(Frame->ActiveMDIChild(), three);
  Frame->Previous();
  EXPECT_EQ(Frame->ActiveMDIChild(), one);
  // Ctrl+F6 goes on from the keyboard; Ctrl+F4 closes the active child.
  PressKey(win::VK_F6);
  EXPECT_NE(Frame->ActiveMDIChild(), one);
  TForm* closing = Frame->ActiveMDIChild();
  const std::string closingName = closing->Name();  // the child is freed by the close
  Log->Events.clear();
  PressKey(win::VK_F4);
  EXPECT_EQ(Log->Events.front(), "close " + closingName);
  Forget(closing);
  EXPECT_EQ(Frame->MDIChildCount(), 2);
  EXPECT_EQ(WindowItems().size(), 4u);
}

TEST_F(MDIFormsTest, AMaximizedChildPutsItsButtonsInTheBarAndClosedItMinimizes) {
  MakeFrame();
  TForm* one = NewChild("One");
  TForm* two = NewChild("Two");
  const int barItems = win::GetMenuItemCount(win::GetMenu(Frame->Handle()));
  EXPECT_EQ(barItems, 2);
  two->SetWindowState(wsMaximized);
  Settle();
  EXPECT_TRUE(win::IsZoomed(two->Handle()));
  // The child's window menu first, minimize, restore and close last.
  EXPECT_EQ(win::GetMenuItemCount(win::GetMenu(Frame->Handle())), barItems + 4);
  // Filling the bar again keeps them.
  Window->Items(0)->SetCaption("Tile &all");
  EXPECT_EQ(win::GetMenuItemCount(win::GetMenu(Frame->Handle())), barItems + 4);
  // Restored: gone again.
  two->SetWindowState(wsNormal);
  Settle();
  EXPECT_EQ(win::GetMenuItemCount(win::GetMenu(Frame->Handle())), barItems);
  // Closed without OnClose saying otherwise: minimized.
  Log->Action = caMinimize;
  one->Close();
  Settle();
  EXPECT_TRUE(win::IsIconic(one->Handle()));
  EXPECT_EQ(one->WindowState(), wsMinimized);
  // Freed: gone from the client and its list.
  Log->Action = caFree;
  one->Close();
  Settle();
  Forget(one);
  EXPECT_EQ(Frame->MDIChildCount(), 1);
  EXPECT_EQ(WindowItems(), (std::vector<std::string>{"Tile &all", "", "&1 Two *"}));
}

}  // namespace
}  // namespace fwtest

namespace fwtest {
namespace {

using namespace gui;

TEST_F(MDIFormsTest, TheActiveChildsMenuIsMergedIntoTheFramesBar) {
  MakeFrame();  // File (group 0), Window (group 0)
  Menu->Items()->Items(1)->SetGroupIndex(5);
  auto childMenu = [&](TForm* child, const std::string& caption, int group) {
    auto* menu = rtl::Create<TMainMenu>(child);
    auto* item = rtl::Create<TMenuItem>(child);
    item->SetCaption(caption);
    item->SetGroupIndex(rtl::Byte(group));
    auto* sub = rtl::Create<TMenuItem>(child);
    sub->SetCaption(caption + " sub");
    sub->SetOnClick(TNotifyEvent(Log, &TChildLog::Tiled));
    item->Add(sub);
    menu->Items()->Add(item);
    child->SetMenu(menu);
    return sub;
  };
  auto bar = [&] {
    std::vector<std::string> out;
    win::HMENU m = win::GetMenu(Frame->Handle());
    for (int i = 0; i < win::GetMenuItemCount(m); ++i) {
      char text[32] = {};
      win::GetMenuStringA(m, win::UINT(i), text, sizeof text, win::MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  };
  TForm* a = NewChild("A");
  TMenuItem* aSub = childMenu(a, "Doc&A", 2);
  Settle();
  // Set while A was active: merged at once, and A shows no bar itself.
  EXPECT_EQ(bar(), (std::vector<std::string>{"&File", "Doc&A", "&Window"}));
  EXPECT_EQ(win::GetMenu(a->Handle()), nullptr);
  EXPECT_FALSE(a->ShowsMenuBar());
  TForm* b = NewChild("B");
  childMenu(b, "Doc&B", 0);
  Settle();
  EXPECT_EQ(bar(), (std::vector<std::string>{"Doc&B", "&Window"}));  // B's replaces File
  // Back to A: A's items, the frame's File again; A's command reaches A's item.
  win::SendMessageA(Frame->ClientHandle(), win::WM_MDIACTIVATE, win::WPARAM(a->Handle()), 0);
  Settle();
  EXPECT_EQ(Frame->ActiveMDIChild(), a);
  EXPECT_EQ(bar(), (std::vector<std::string>{"&File", "Doc&A", "&Window"}));
  Log->Events.clear();
  win::SendMessageA(Frame->Handle(), win::WM_COMMAND, aSub->Command(), 0);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"tile"}));
  // A child without a menu shows the frame's own.
  TForm* c = NewChild("C");
  EXPECT_EQ(Frame->ActiveMDIChild(), c);
  EXPECT_EQ(bar(), (std::vector<std::string>{"&File", "&Window"}));
  // Closing them all leaves the frame's own menu, whichever was active.
  win::SendMessageA(Frame->ClientHandle(), win::WM_MDIACTIVATE, win::WPARAM(b->Handle()), 0);
  Settle();
  EXPECT_EQ(bar(), (std::vector<std::string>{"Doc&B", "&Window"}));
  for (TForm*& child : Children) {
    child->Free();
    child = nullptr;
    Settle();
  }
  EXPECT_EQ(bar(), (std::vector<std::string>{"&File", "&Window"}));
  EXPECT_EQ(Menu->Items()->Merged(), nullptr);
}

}  // namespace
}  // namespace fwtest
