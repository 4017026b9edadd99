// An MDI frame with one of each common control on the X11 display: a tool
// bar on the frame, and three children: "Controls" (a page control whose
// "Ranges" sheet holds an edit with an up-down and a track bar and whose
// "Tabs" sheet holds a tab control, and two bitmap buttons), "Tree" (a tree
// view) and "List" (a list view in report view with its header). The
// frame's "Window" menu lists the children. Once everything is shown and
// painted it writes, one per line,
//
//   RECT <name> <left> <top> <right> <bottom>   a window or part on the screen
//   NODE <text> <left> <top> <right> <bottom>   a tree node's text
//   READY
//
// and then one line per change a user makes:
//
//   PAGE <caption>   TAB <index>   UPDOWN <position>   TRACK <position>
//   EXPAND <text> (then NODE lines for every node showing)   SELECT <text>
//   LIST <caption>   TOOL <caption>   CHECK <caption> <0|1>   BITBTN <caption>
//   ACTIVE <child>   MAXIMIZED <child> (then RECT bar<i> lines)
//   POPUP <index> <left> <top> <right> <bottom>   as the window menu opens
//
// It runs until it is killed (or for ten minutes at most).
#include <cstdio>
#include <string>

#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "tests/support/FrameworkDemo.h"

namespace {

using namespace gui;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Box(const std::string& word, const std::string& name, const win::RECT& r) {
  Say(word + " " + name + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
      " " + std::to_string(r.bottom));
}

void Rect(const std::string& name, win::HWND h) {
  win::RECT r;
  win::GetWindowRect(h, &r);
  Box("RECT", name, r);
}

// A rectangle in a window's client coordinates, on the screen.
win::RECT OnScreen(win::HWND h, win::RECT r) {
  win::MapWindowPoints(h, nullptr, reinterpret_cast<win::POINT*>(&r), 2);
  return r;
}

// The events of the controls, written as they happen.
struct TReporter : rtl::TObject {
  TForm* Frame = nullptr;
  TPageControl* Pages = nullptr;
  TTabControl* Tabs = nullptr;
  TUpDown* UpDown = nullptr;
  TTrackBar* Track = nullptr;
  TTreeView* Tree = nullptr;
  TMenuItem* WindowMenu = nullptr;

  void PageChanged(rtl::TObject*) {
    Say("PAGE " + Pages->ActivePage()->Caption());
    if (Pages->ActivePage() != Tabs->Parent()) return;
    Rect("tabs", Tabs->Handle());
    for (int i = 0; i < 3; ++i) {
      win::RECT r;
      win::SendMessageA(Tabs->Handle(), win::TCM_GETITEMRECT, win::WPARAM(i), win::LPARAM(&r));
      Box("RECT", "tab" + std::to_string(i), OnScreen(Tabs->Handle(), r));
    }
  }
  void TabChanged(rtl::TObject*) { Say("TAB " + std::to_string(Tabs->TabIndex())); }
  void UpDownClicked(rtl::TObject*, TUDBtnType) { Say("UPDOWN " + std::to_string(UpDown->Position())); }
  void TrackChanged(rtl::TObject*) { Say("TRACK " + std::to_string(Track->Position())); }
  void Expanded(rtl::TObject*, TTreeNode* Node) {
    Say("EXPAND " + Node->Text());
    Nodes(Tree);
  }
  void Selected(rtl::TObject*, TTreeNode* Node) {
    if (Node) Say("SELECT " + Node->Text());
  }
  void ItemSelected(rtl::TObject*, TListItem* Item, bool Selected) {
    if (Selected) Say("LIST " + Item->Caption());
  }
  void ToolClicked(rtl::TObject* Sender) {
    auto* b = static_cast<TToolButton*>(Sender);
    if (b->Style() == tbsCheck) {
      Say("CHECK " + b->Caption() + (b->Down() ? " 1" : " 0"));
      return;
    }
    Say("TOOL " + b->Caption());
    if (b->Caption() == "Tile") Frame->Tile();
    if (b->Caption() == "Cascade") Frame->Cascade();
    if (b->Caption() == "Max" && Frame->ActiveMDIChild()) {
      TForm* child = Frame->ActiveMDIChild();
      child->SetWindowState(wsMaximized);
      Say("MAXIMIZED " + child->Caption());
      Bar(Frame);
    }
  }
  void BitBtnClicked(rtl::TObject* Sender) { Say("BITBTN " + static_cast<TBitBtn*>(Sender)->Caption()); }
  void ChildActivated(rtl::TObject* Sender) { Say("ACTIVE " + static_cast<TForm*>(Sender)->Caption()); }
  void ChildClosing(rtl::TObject*, TCloseAction& Action) { Action = caMinimize; }
  // The window menu is placed as it opens: its items once it shows.
  void WindowMenuOpened(rtl::TObject*) { win::SetTimer(Frame->Handle(), 7, 1, &PopupWhenShown); }
  void Quit(rtl::TObject*) { Application->Terminate(); }

  static TReporter* Self;
  static void PopupWhenShown(win::HWND h, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(h, id);
    win::HMENU m = Self->WindowMenu->Handle();
    for (int i = 0; i < win::GetMenuItemCount(m); ++i) {
      win::RECT r;
      if (win::GetMenuItemRect(h, m, win::UINT(i), &r)) Box("POPUP", std::to_string(i), r);
    }
  }

  static void Nodes(TTreeView* tree) {
    for (Integer i = 0; i < tree->Items()->Count(); ++i) {
      TTreeNode* n = tree->Items()->Item(i);
      bool shown = true;
      for (TTreeNode* p = n->Parent(); p; p = p->Parent()) shown = shown && p->Expanded();
      if (!shown) continue;
      Box("NODE", n->Text(), OnScreen(tree->Handle(), n->DisplayRect(true)));
    }
  }
  static void Bar(TForm* frame) {
    win::HMENU bar = win::GetMenu(frame->Handle());
    for (int i = 0; i < win::GetMenuItemCount(bar); ++i) {
      win::RECT r;
      if (win::GetMenuItemRect(frame->Handle(), bar, win::UINT(i), &r)) Box("RECT", "bar" + std::to_string(i), r);
    }
  }
};
TReporter* TReporter::Self = nullptr;

template <class T>
T* Make(TWinControl* parent, int x, int y, int w, int h) {
  auto* c = rtl::Create<T>(parent->Owner() ? parent->Owner() : parent);
  c->SetBounds(x, y, w, h);
  c->SetParent(parent);
  return c;
}

TForm* NewChild(TReporter& report, const char* caption, int x, int y, int w, int h) {
  auto* child = rtl::Create<TForm>(Application, CreateNew);
  child->SetCaption(caption);
  child->SetOnActivate(rtl::TNotifyEvent(&report, &TReporter::ChildActivated));
  child->SetOnClose(TCloseEvent(&report, &TReporter::ChildClosing));
  child->SetBounds(0, 0, w, h);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(x, y, w, h);
  return child;
}

TMenuItem* Item(TComponent* owner, TMenuItem* parent, const char* caption) {
  auto* item = rtl::Create<TMenuItem>(owner);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

}  // namespace

int main() {
  testsupport::TFrameworkDemo demo;
  if (!demo.Start()) return 2;
  TReporter report;
  TReporter::Self = &report;
  using E = rtl::TNotifyEvent;

  // The frame: a menu with the window menu, a tool bar.
  auto* frame = rtl::Create<TForm>(Application, CreateNew);
  frame->SetCaption("Common controls");
  frame->SetBounds(0, 0, 640, 480);
  frame->SetFormStyle(fsMDIForm);
  report.Frame = frame;
  auto* menu = rtl::Create<TMainMenu>(frame);
  TMenuItem* file = Item(frame, menu->Items(), "&File");
  Item(frame, file, "E&xit")->SetOnClick(E(&report, &TReporter::Quit));
  TMenuItem* window = Item(frame, menu->Items(), "&Window");
  Item(frame, window, "&Cascade");
  Item(frame, window, "&Tile");
  window->SetOnClick(E(&report, &TReporter::WindowMenuOpened));
  report.WindowMenu = window;
  frame->SetMenu(menu);
  frame->SetWindowMenu(window);

  auto* bar = rtl::Create<TToolBar>(frame);
  bar->SetParent(frame);
  bar->SetShowCaptions(true);
  bar->SetButtonWidth(60);
  // Room for buttons with captions under their (empty) images.
  bar->SetHeight(40);
  std::vector<TToolButton*> tools;
  for (const char* caption : {"Tile", "Cascade", "Max", "-", "Bold"}) {
    auto* b = rtl::Create<TToolButton>(frame);
    if (std::string(caption) == "-") {
      b->SetStyle(tbsSeparator);
      b->SetWidth(8);
    } else {
      b->SetCaption(caption);
      b->SetOnClick(E(&report, &TReporter::ToolClicked));
    }
    if (std::string(caption) == "Bold") b->SetStyle(tbsCheck);
    b->SetParent(bar);
    tools.push_back(b);
  }

  auto* timer = rtl::Create<TTimer>(frame);
  // Ends a demo its test left running (the test ends it itself): long enough
  // for any test on any machine.
  timer->SetInterval(600000);
  timer->SetOnTimer(E(&report, &TReporter::Quit));
  frame->Show();

  // "Controls": pages with ranges and tabs, and bitmap buttons.
  TForm* controls = NewChild(report, "Controls", 0, 0, 330, 240);
  auto* pages = Make<TPageControl>(controls, 6, 6, 310, 150);
  auto* ranges = rtl::Create<TTabSheet>(controls);
  ranges->SetCaption("Ranges");
  ranges->SetPageControl(pages);
  auto* tabsSheet = rtl::Create<TTabSheet>(controls);
  tabsSheet->SetCaption("Tabs");
  tabsSheet->SetPageControl(pages);
  pages->SetActivePage(ranges);
  pages->SetOnChange(E(&report, &TReporter::PageChanged));
  report.Pages = pages;
  auto* edit = Make<TEdit>(ranges, 10, 10, 60, 21);
  auto* updown = Make<TUpDown>(ranges, 70, 10, 17, 21);
  updown->SetMax(20);
  updown->SetPosition(5);
  updown->SetAssociate(edit);
  updown->SetOnClick(TUDClickEvent(&report, &TReporter::UpDownClicked));
  report.UpDown = updown;
  auto* track = Make<TTrackBar>(ranges, 10, 45, 280, 40);
  track->SetMax(10);
  track->SetPosition(3);
  track->SetOnChange(E(&report, &TReporter::TrackChanged));
  report.Track = track;
  auto* tabs = Make<TTabControl>(tabsSheet, 10, 10, 280, 90);
  for (const char* t : {"Alpha", "Beta", "Gamma"}) tabs->Tabs()->Add(t);
  tabs->SetOnChange(E(&report, &TReporter::TabChanged));
  report.Tabs = tabs;
  auto* ok = Make<TBitBtn>(controls, 6, 165, 90, 28);
  ok->SetKind(bkOK);
  ok->SetModalResult(mrNone);
  ok->SetOnClick(E(&report, &TReporter::BitBtnClicked));
  auto* help = Make<TBitBtn>(controls, 104, 165, 90, 28);
  help->SetKind(bkHelp);
  help->SetOnClick(E(&report, &TReporter::BitBtnClicked));

  // "Tree": a tree view filling the child.
  TForm* treeChild = NewChild(report, "Tree", 335, 0, 285, 240);
  auto* tree = rtl::Create<TTreeView>(treeChild);
  tree->SetAlign(alClient);
  tree->SetParent(treeChild);
  TTreeNode* pictures = tree->Items()->Add(nullptr, "Pictures");
  TTreeNode* holidays = tree->Items()->AddChild(pictures, "Holidays");
  tree->Items()->AddChild(holidays, "Beach");
  tree->Items()->AddChild(pictures, "Family");
  tree->Items()->Add(nullptr, "Documents");
  TTreeNode* music = tree->Items()->Add(nullptr, "Music");
  tree->Items()->AddChild(music, "Jazz");
  tree->SetOnExpanded(TTVExpandedEvent(&report, &TReporter::Expanded));
  tree->SetOnChange(TTVChangedEvent(&report, &TReporter::Selected));
  report.Tree = tree;

  // "List": a list view in report view.
  TForm* listChild = NewChild(report, "List", 0, 245, 620, 130);
  auto* list = rtl::Create<TListView>(listChild);
  list->SetAlign(alClient);
  list->SetViewStyle(vsReport);
  list->SetRowSelect(true);
  for (auto [caption, width] : {std::pair{"Name", 200}, {"Size", 80}, {"Type", 120}}) {
    TListColumn* c = list->Columns()->Add();
    c->SetCaption(caption);
    c->SetWidth(width);
  }
  for (auto [name, size, type] : {std::tuple{"readme.txt", "2 KB", "Text"}, {"photo.jpg", "340 KB", "Picture"},
                                  {"tiles.zip", "12 MB", "Archive"}}) {
    TListItem* item = list->Items()->Add();
    item->SetCaption(name);
    item->SubItems()->Add(size);
    item->SubItems()->Add(type);
  }
  list->SetParent(listChild);
  list->SetOnSelectItem(TLVSelectItemEvent(&report, &TReporter::ItemSelected));

  // "Controls" in front again.
  win::SendMessageA(frame->ClientHandle(), win::WM_MDIACTIVATE, win::WPARAM(controls->Handle()), 0);

  testsupport::TFrameworkDemo::Settle(frame->Handle());

  testsupport::TFrameworkDemo::Run([&] {
    Rect("frame", frame->Handle());
    Rect("client", frame->ClientHandle());
    Rect("toolbar", bar->Handle());
    for (TToolButton* b : tools)
      if (!b->Caption().empty() && b->Style() != tbsSeparator)
        Box("RECT", "tool" + b->Caption(), OnScreen(bar->Handle(), b->BoundsRect()));
    TReporter::Bar(frame);
    Rect("controls", controls->Handle());
    Rect("tree", treeChild->Handle());
    Rect("list", listChild->Handle());
    Rect("pages", pages->Handle());
    for (int i = 0; i < 2; ++i) {
      win::RECT r;
      win::SendMessageA(pages->Handle(), win::TCM_GETITEMRECT, win::WPARAM(i), win::LPARAM(&r));
      Box("RECT", "page" + std::to_string(i), OnScreen(pages->Handle(), r));
    }
    Rect("edit", edit->Handle());
    Rect("updown", updown->Handle());
    Rect("track", track->Handle());
    win::RECT thumb;
    win::SendMessageA(track->Handle(), win::TBM_GETTHUMBRECT, 0, win::LPARAM(&thumb));
    Box("RECT", "thumb", OnScreen(track->Handle(), thumb));
    Rect("ok", ok->Handle());
    Rect("help", help->Handle());
    Rect("treeview", tree->Handle());
    TReporter::Nodes(tree);
    Rect("listview", list->Handle());
    Rect("header", reinterpret_cast<win::HWND>(win::SendMessageA(list->Handle(), win::LVM_GETHEADER, 0, 0)));
    for (Integer i = 0; i < list->Items()->Count(); ++i)
      Box("RECT", "item" + std::to_string(i),
          OnScreen(list->Handle(), list->Items()->Item(i)->DisplayRect(win::LVIR_BOUNDS)));
    Say("READY");
  });
  return 0;
}
