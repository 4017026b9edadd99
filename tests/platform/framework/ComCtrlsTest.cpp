// The common controls under the framework: page controls and their sheets
// chosen by mouse and by Ctrl+Tab, tab controls, up-downs beside an edit,
// and track bars, each turning its window's notifications into events.
#include "FrameworkTestSupport.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Painting.h"

namespace fwtest {
namespace {

using namespace gui;

// What the events of the controls under test said, in order.
struct TEventLog : rtl::TObject {
  std::vector<std::string> Events;
  bool Allow = true;
  void Changing(rtl::TObject* Sender, bool& AllowChange) {
    Events.push_back("changing " + static_cast<TComponent*>(Sender)->Name());
    AllowChange = Allow;
  }
  void Changed(rtl::TObject* Sender) { Events.push_back("change " + static_cast<TComponent*>(Sender)->Name()); }
  void Shown(rtl::TObject* Sender) { Events.push_back("show " + static_cast<TComponent*>(Sender)->Name()); }
  void Hidden(rtl::TObject* Sender) { Events.push_back("hide " + static_cast<TComponent*>(Sender)->Name()); }
  void UpDownClick(rtl::TObject*, TUDBtnType Button) { Events.push_back(Button == btNext ? "next" : "prev"); }
};

class ComCtrlsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Log = rtl::Create<TEventLog>();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    Log->Free();
  }
  TPageControl* MakePages(TForm* form) {
    auto* pc = rtl::Create<TPageControl>(form);
    pc->SetName("Pages");
    pc->SetBounds(10, 10, 300, 200);
    pc->SetParent(form);
    for (const char* name : {"First", "Second", "Third"}) {
      auto* sheet = rtl::Create<TTabSheet>(form);
      sheet->SetName(name);
      sheet->SetCaption(name);
      sheet->SetPageControl(pc);
      sheet->SetOnShow(TNotifyEvent(Log, &TEventLog::Shown));
      sheet->SetOnHide(TNotifyEvent(Log, &TEventLog::Hidden));
    }
    pc->SetOnChanging(TTabChangingEvent(Log, &TEventLog::Changing));
    pc->SetOnChange(TNotifyEvent(Log, &TEventLog::Changed));
    return pc;
  }
  void ClickTab(TCustomTabControl* tabs, int index) {
    const TRect r = tabs->TabRect(index);
    Click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  TEventLog* Log = nullptr;
};

TEST_F(ComCtrlsTest, PagesAreChosenByTheirTabsAndFillTheDisplayArea) {
  TForm* form = NewForm("PagesForm");
  TPageControl* pc = MakePages(form);
  form->Show();
  Settle();
  ASSERT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));  // the first page made shows
  EXPECT_TRUE(pc->Pages(0)->Visible());
  EXPECT_FALSE(pc->Pages(1)->Visible());
  EXPECT_EQ(win::SendMessageA(pc->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 3);
  // A sheet fills the display area.
  const TRect d = pc->DisplayRect();
  EXPECT_EQ(pc->Pages(0)->BoundsRect(), d);
  Log->Events.clear();
  ClickTab(pc, 1);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"changing Pages", "show Second", "hide First", "change Pages"}));
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
  EXPECT_EQ(pc->TabIndex(), 1);
  EXPECT_TRUE(pc->Pages(1)->Showing());
  EXPECT_FALSE(pc->Pages(0)->Showing());
  // A handler that says no keeps the page.
  Log->Allow = false;
  ClickTab(pc, 2);
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
  Log->Allow = true;
  // A hidden tab: the others close up, and a page cannot be chosen by it.
  pc->Pages(0)->SetTabVisible(false);
  EXPECT_EQ(win::SendMessageA(pc->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(pc->Pages(1)->TabIndex(), 0);
  EXPECT_EQ(pc->TabIndex(), 0);
  pc->Pages(0)->SetTabVisible(true);
  // Setting the active page from code tells nobody.
  Log->Events.clear();
  pc->SetActivePage(pc->Pages(2));
  EXPECT_EQ(pc->TabIndex(), 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"show Third", "hide Second"}));
  // A page control inside a sheet cannot take the sheet: the sheet stays
  // where it was, a page of its own control.
  TTabSheet* third = pc->Pages(2);
  auto* inner = rtl::Create<TPageControl>(form);
  inner->SetParent(third);
  EXPECT_THROW(third->SetPageControl(inner), rtl::EInvalidOperation);
  EXPECT_EQ(third->PageControl(), pc);
  EXPECT_EQ(third->Parent(), pc);
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(inner->PageCount(), 0);
}

TEST_F(ComCtrlsTest, CtrlTabMovesThroughThePages) {
  TForm* form = NewForm("PagesForm");
  TPageControl* pc = MakePages(form);
  auto* edit = rtl::Create<TEdit>(form);
  edit->SetParent(pc->Pages(0));
  form->Show();
  Settle();
  edit->SetFocus();
  Settle();
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectKey(win::VK_TAB);
  Display->InjectKeyUp(win::VK_CONTROL);
  Settle();
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
  // The focus left the page that hid.
  EXPECT_EQ(form->ActiveControl(), pc);
  for (uint8_t k : {win::VK_CONTROL, win::VK_SHIFT}) Display->InjectKeyDown(k);
  Display->InjectKey(win::VK_TAB);
  Display->InjectKey(win::VK_TAB);
  for (uint8_t k : {win::VK_SHIFT, win::VK_CONTROL}) Display->InjectKeyUp(k);
  Settle();
  EXPECT_EQ(pc->ActivePage()->Name(), "Third");  // back round past the first
  // A control on a page brings its page forward.
  pc->ShowControl(edit);
  EXPECT_EQ(pc->ActivePage()->Name(), "First");
  // Freeing a page takes its tab away and shows another.
  pc->Pages(0)->Free();
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePage()->Name(), "Second");
}

TEST_F(ComCtrlsTest, TabControlsShowTheirTabsStrings) {
  TForm* form = NewForm("TabsForm");
  auto* tabs = rtl::Create<TTabControl>(form);
  tabs->SetName("Tabs");
  tabs->Tabs()->Add("One");
  tabs->Tabs()->Add("Two");
  tabs->SetTabIndex(1);
  tabs->SetTabPosition(tpBottom);
  tabs->SetBounds(10, 10, 200, 120);
  tabs->SetParent(form);
  tabs->SetOnChange(TNotifyEvent(Log, &TEventLog::Changed));
  form->Show();
  Settle();
  EXPECT_EQ(tabs->TabIndex(), 1);  // kept until the window was made
  EXPECT_TRUE(win::GetWindowLongA(tabs->Handle(), win::GWL_STYLE) & win::TCS_BOTTOM);
  tabs->Tabs()->Add("Three");
  EXPECT_EQ(win::SendMessageA(tabs->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(tabs->TabIndex(), 1);
  ClickTab(tabs, 2);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"change Tabs"}));
  // Its client area is the display area: a child aligned to it fills that.
  auto* panel = NewControl(tabs, "Inside", {0, 0, 10, 10});
  panel->SetAlign(alClient);
  EXPECT_EQ(panel->BoundsRect(), tabs->DisplayRect());
  EXPECT_EQ(tabs->DisplayRect().bottom, tabs->TabRect(0).top - 4);
}

// Asked for a tab's image, a program may change the tabs: they show as it
// left them, once each.
struct TTabsChangingImages : rtl::TObject {
  TTabControl* Tabs = nullptr;
  int Asked = 0;
  void Image(rtl::TObject*, rtl::Integer, rtl::Integer& Index) {
    Index = -1;
    if (++Asked == 1) Tabs->Tabs()->Insert(0, "Inserted");
  }
};

TEST_F(ComCtrlsTest, TabsChangedWhileTheirImagesAreAskedShowOnce) {
  TForm* form = NewForm("TabsForm");
  auto* tabs = rtl::Create<TTabControl>(form);
  tabs->SetImages(rtl::Create<TImageList>(form));
  tabs->Tabs()->Add("One");
  tabs->SetBounds(10, 10, 200, 120);
  tabs->SetParent(form);
  form->Show();
  Settle();
  auto* images = rtl::Create<TTabsChangingImages>();
  images->Tabs = tabs;
  tabs->SetOnGetImageIndex(TTabGetImageEvent(images, &TTabsChangingImages::Image));
  tabs->Tabs()->Add("Two");
  ASSERT_EQ(tabs->Tabs()->Count(), 3);
  EXPECT_EQ(win::SendMessageA(tabs->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 3);
  for (int i = 0; i < 3; ++i) {
    char text[32] = {};
    win::TCITEMA item;
    item.mask = win::TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    win::SendMessageA(tabs->Handle(), win::TCM_GETITEMA, win::WPARAM(i), win::LPARAM(&item));
    EXPECT_EQ(std::string(text), tabs->Tabs()->Strings(i)) << i;
  }
  tabs->SetOnGetImageIndex({});
  images->Free();
}

TEST_F(ComCtrlsTest, AnUpDownStepsItsEditsNumber) {
  TForm* form = NewForm("UpDownForm");
  auto* edit = rtl::Create<TEdit>(form);
  edit->SetBounds(10, 10, 80, 21);
  edit->SetParent(form);
  auto* ud = rtl::Create<TUpDown>(form);
  ud->SetName("Spin");
  ud->SetMin(0);
  ud->SetMax(10);
  ud->SetPosition(9);
  ud->SetAssociate(edit);
  ud->SetParent(form);
  ud->SetOnClick(TUDClickEvent(Log, &TEventLog::UpDownClick));
  ud->SetOnChanging(TUDChangingEvent(Log, &TEventLog::Changing));
  form->Show();
  Settle();
  EXPECT_EQ(edit->Text(), "9");
  // The up-down sits at the edit's right end, as tall as it.
  EXPECT_EQ(ud->Left(), edit->Left() + edit->Width());
  EXPECT_EQ(ud->Height(), edit->Height());
  Click(ud, 5, 3);
  EXPECT_EQ(ud->Position(), 10);
  EXPECT_EQ(edit->Text(), "10");
  Click(ud, 5, 3);  // at the end: nothing more
  Click(ud, 5, ud->Height() - 3);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"changing Spin", "next", "changing Spin", "prev"}));
  EXPECT_EQ(ud->Position(), 9);
  // A handler that says no keeps the number.
  Log->Allow = false;
  Click(ud, 5, ud->Height() - 3);
  EXPECT_EQ(ud->Position(), 9);
  // Typing in the edit sets the position; the arrow keys step it.
  Log->Allow = true;
  edit->SetText("4");
  EXPECT_EQ(ud->Position(), 4);
  edit->SetFocus();
  Settle();
  Display->InjectKey(win::VK_UP);
  Settle();
  EXPECT_EQ(edit->Text(), "5");
}

TEST_F(ComCtrlsTest, ATrackBarsPositionFollowsTheKeys) {
  TForm* form = NewForm("TrackForm");
  auto* tb = rtl::Create<TTrackBar>(form);
  tb->SetName("Track");
  tb->SetBounds(10, 10, 150, 45);
  tb->SetMax(20);
  tb->SetPosition(5);
  tb->SetParent(form);
  tb->SetOnChange(TNotifyEvent(Log, &TEventLog::Changed));
  form->Show();
  Settle();
  tb->SetFocus();
  Settle();
  for (uint8_t k : {win::VK_RIGHT, win::VK_NEXT, win::VK_END}) Display->InjectKey(k);
  Settle();
  EXPECT_EQ(tb->Position(), 20);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"change Track", "change Track", "change Track"}));
  // Upright, the window is made again with the same position.
  tb->SetOrientation(trVertical);
  EXPECT_GT(tb->Height(), 0);
  EXPECT_TRUE(win::GetWindowLongA(tb->Handle(), win::GWL_STYLE) & 2);  // TBS_VERT
  Display->InjectKey(win::VK_HOME);
  Settle();
  EXPECT_EQ(tb->Position(), 0);
}

}  // namespace
}  // namespace fwtest

namespace fwtest {
namespace {

struct TViewLog : rtl::TObject {
  std::vector<std::string> Events;
  bool Allow = true;
  void SelectItem(rtl::TObject*, TListItem* Item, bool Selected) {
    Events.push_back((Selected ? "select " : "unselect ") + Item->Caption());
  }
  void ColumnClick(rtl::TObject*, TListColumn* Column) { Events.push_back("column " + Column->Caption()); }
  void NodeChanging(rtl::TObject*, TTreeNode* Node, bool& AllowChange) {
    Events.push_back("changing " + Node->Text());
    AllowChange = Allow;
  }
  void NodeChanged(rtl::TObject*, TTreeNode* Node) { Events.push_back("changed " + (Node ? Node->Text() : "-")); }
  void Expanding(rtl::TObject*, TTreeNode* Node, bool& AllowExpansion) {
    Events.push_back("expanding " + Node->Text());
    AllowExpansion = Allow;
  }
  void Deleted(rtl::TObject*, TTreeNode* Node) { Events.push_back("deleted " + Node->Text()); }
  void ButtonClicked(rtl::TObject* Sender) { Events.push_back("click " + static_cast<TToolButton*>(Sender)->Name()); }
  void BarDraw(TToolBar*, const TRect&, TCustomDrawStage Stage, bool& DefaultDraw) {
    Events.push_back(Stage == cdPrePaint ? "bar" : "bar after");
    (void)DefaultDraw;
  }
  void ButtonDraw(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TCustomDrawStage, TTBCustomDrawFlags& Flags,
                  bool& DefaultDraw) {
    Events.push_back("button " + Button->Name() + (State.Contains(cdsChecked) ? " checked" : ""));
    if (Button->Name() == "Open") {
      // This one the handler paints itself.
      TRect r = Button->BoundsRect();
      Sender->Canvas()->Brush()->SetColor(clRed);
      Sender->Canvas()->FillRect(r);
      DefaultDraw = false;
    }
    if (Button->Name() == "Bold") Flags.Include(tbNoEdges);
  }
  void PanelDraw(TStatusBar* Sender, TStatusPanel* Panel, const TRect& Rect) {
    Events.push_back("panel " + Panel->Text() + " " + std::to_string(Rect.right - Rect.left));
    Sender->Canvas()->Brush()->SetColor(clRed);
    Sender->Canvas()->FillRect(Rect);
  }
};

class ViewsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Log = rtl::Create<TViewLog>();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    Log->Free();
  }
  TViewLog* Log = nullptr;
};

TEST_F(ViewsTest, AListViewsItemsColumnsAndSelectionOutliveItsWindow) {
  TForm* form = NewForm("ListForm");
  auto* lv = rtl::Create<TListView>(form);
  lv->SetViewStyle(vsReport);
  lv->SetBounds(10, 10, 300, 200);
  for (const char* c : {"Name", "Size"}) lv->Columns()->Add()->SetCaption(c);
  lv->Columns()->Items(0)->SetWidth(120);
  for (const char* n : {"alpha", "bravo", "charlie"}) {
    TListItem* item = lv->Items()->Add();
    item->SetCaption(n);
    item->SubItems()->Add(std::string(n) + " size");
  }
  lv->SetParent(form);
  lv->SetOnSelectItem(TLVSelectItemEvent(Log, &TViewLog::SelectItem));
  lv->SetOnColumnClick(TLVColumnClickEvent(Log, &TViewLog::ColumnClick));
  form->Show();
  Settle();
  const win::HWND h = lv->Handle();
  EXPECT_EQ(win::SendMessageA(h, win::LVM_GETITEMCOUNT, 0, 0), 3);
  char text[32] = {};
  win::LVITEMA sub;
  sub.iSubItem = 1;
  sub.pszText = text;
  sub.cchTextMax = sizeof text;
  win::SendMessageA(h, win::LVM_GETITEMTEXTA, 1, win::LPARAM(&sub));
  EXPECT_STREQ(text, "bravo size");
  // Chosen with the mouse, said by OnSelectItem.
  const TRect r = lv->Items()->Item(1)->DisplayRect(win::LVIR_LABEL);
  Click(lv, r.left + 4, (r.top + r.bottom) / 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"select bravo"}));
  EXPECT_EQ(lv->Selected(), lv->Items()->Item(1));
  EXPECT_EQ(lv->ItemIndex(), 1);
  // A column click through the header.
  const win::HWND header = reinterpret_cast<win::HWND>(win::SendMessageA(h, win::LVM_GETHEADER, 0, 0));
  Log->Events.clear();
  const win::POINT p = {130, 8};
  win::POINT s = p;
  win::ClientToScreen(header, &s);
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectClick(s.x, s.y);
  Settle();
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"column Size"}));
  // A window made again keeps the items and the choice.
  lv->SetMultiSelect(true);
  EXPECT_NE(lv->Handle(), h);
  EXPECT_EQ(win::SendMessageA(lv->Handle(), win::LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(lv->ItemIndex(), 1);
  EXPECT_EQ(lv->Columns()->Items(0)->Width(), 120);
  // Another view, the same window.
  const win::HWND again = lv->Handle();
  lv->SetViewStyle(vsList);
  EXPECT_EQ(lv->Handle(), again);
  EXPECT_EQ(win::SendMessageA(again, win::LVM_GETVIEW, 0, 0), win::LRESULT(win::LV_VIEW_LIST));
  lv->Items()->Delete(0);
  EXPECT_EQ(win::SendMessageA(again, win::LVM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(ViewsTest, ATreeViewsNodesOpenCloseAndOutliveItsWindow) {
  TForm* form = NewForm("TreeForm");
  auto* tv = rtl::Create<TTreeView>(form);
  tv->SetBounds(10, 10, 200, 200);
  TTreeNode* pictures = tv->Items()->Add(nullptr, "Pictures");
  TTreeNode* scans = tv->Items()->AddChild(pictures, "Scans");
  tv->Items()->AddChildFirst(pictures, "Panoramas");
  tv->Items()->Add(pictures, "Output");
  EXPECT_EQ(tv->Items()->Count(), 4);
  EXPECT_EQ(tv->Items()->Item(1)->Text(), "Panoramas");  // depth first
  EXPECT_EQ(scans->Index(), 1);
  EXPECT_EQ(scans->Level(), 1);
  tv->SetParent(form);
  tv->SetOnChanging(TTVChangingEvent(Log, &TViewLog::NodeChanging));
  tv->SetOnChange(TTVChangedEvent(Log, &TViewLog::NodeChanged));
  tv->SetOnExpanding(TTVExpandingEvent(Log, &TViewLog::Expanding));
  tv->SetOnDeletion(TTVExpandedEvent(Log, &TViewLog::Deleted));
  form->Show();
  Settle();
  EXPECT_EQ(win::SendMessageA(tv->Handle(), win::TVM_GETCOUNT, 0, 0), 4);
  // The button opens it.
  const TRect pr = pictures->DisplayRect(true);
  Click(tv, pr.left - 9, (pr.top + pr.bottom) / 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"expanding Pictures"}));
  EXPECT_TRUE(pictures->Expanded());
  // A click chooses a node, as the handler allows.
  Log->Events.clear();
  const TRect sr = scans->DisplayRect(true);
  Click(tv, sr.left + 4, (sr.top + sr.bottom) / 2);
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"changing Scans", "changed Scans"}));
  EXPECT_EQ(tv->Selected(), scans);
  EXPECT_EQ(tv->GetNodeAt(sr.left + 4, sr.top + 2), scans);
  // Made again, the window shows the same nodes, open and chosen alike.
  const win::HWND h = tv->Handle();
  tv->SetShowLines(false);
  EXPECT_NE(tv->Handle(), h);
  EXPECT_TRUE(pictures->Expanded());
  EXPECT_EQ(tv->Selected(), scans);
  // Deleting says so for the node and its children.
  Log->Events.clear();
  pictures->Delete();
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"changing Output", "changed Output", "deleted Pictures",
                                                   "deleted Panoramas", "deleted Scans"}));
  EXPECT_EQ(tv->Items()->Count(), 1);
}

// A bar or list view told of two image lists through one link, freed
// before them: neither list is left calling the freed link when it changes.
TEST_F(ViewsTest, AViewFreedBeforeItsTwoImageListsLeavesNeitherCallingIt) {
  TForm* form = NewForm("ListsForm");
  auto* strip = rtl::Create<TBitmap>();
  strip->SetSize(16, 16);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "tool bar" : "list view");
    auto* a = rtl::Create<TImageList>(nullptr);
    auto* b = rtl::Create<TImageList>(nullptr);
    if (kind == 0) {
      auto* bar = rtl::Create<TToolBar>(form);
      bar->SetParent(form);
      bar->SetImages(a);
      bar->SetHotImages(b);
      bar->Free();
    } else {
      auto* view = rtl::Create<TListView>(form);
      view->SetParent(form);
      view->SetLargeImages(a);
      view->SetSmallImages(b);
      view->Free();
    }
    EXPECT_EQ(a->Add(strip, nullptr), 0);
    EXPECT_EQ(b->Add(strip, nullptr), 0);
    a->Free();
    b->Free();
  }
  strip->Free();
}

// A focused list or tree view being freed hands the focus to its form,
// whose handler makes the form's window again: the view, its items already
// gone, neither saves them for a new window nor lists them in one.
struct TRemakeOnFocus : rtl::TObject {
  TForm* Form = nullptr;
  win::TWndMethod Prev;
  bool Armed = false;
  int Remade = 0;
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (!Armed || Message.Msg != win::WM_SETFOCUS) return;
    Armed = false;
    ++Remade;
    Form->RecreateWnd();
  }
};

TEST_F(ViewsTest, AViewFreedWhileItsFormIsMadeAgainIsNoHarm) {
  for (const bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "tree view" : "list view");
    TForm* form = NewForm(tree ? "RemadeTreeForm" : "RemadeListForm");
    TWinControl* view = nullptr;
    if (tree) {
      auto* tv = rtl::Create<TTreeView>(form);
      tv->Items()->AddChild(tv->Items()->Add(nullptr, "Output"), "Pictures");
      view = tv;
    } else {
      auto* lv = rtl::Create<TListView>(form);
      lv->SetViewStyle(vsReport);
      lv->Columns()->Add()->SetCaption("Name");
      lv->Items()->Add()->SetCaption("alpha");
      view = lv;
    }
    view->SetParent(form);
    form->Show();
    Settle();
    view->SetFocus();
    Settle();
    ASSERT_TRUE(view->Focused());
    rtl::TOwnedPtr<TRemakeOnFocus> hook(rtl::Create<TRemakeOnFocus>());
    hook->Form = form;
    hook->Prev = form->WindowProc();
    form->SetWindowProc(win::TWndMethod(hook.get(), &TRemakeOnFocus::Proc));
    hook->Armed = true;
    view->Free();
    Settle();
    form->SetWindowProc(hook->Prev);
    EXPECT_EQ(hook->Remade, 1);
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_TRUE(win::IsWindow(form->Handle()));
  }
}

TEST_F(ViewsTest, AToolBarsButtonsAreItsWindowsButtons) {
  TForm* form = NewForm("BarForm");
  auto* bar = rtl::Create<TToolBar>(form);
  bar->SetParent(form);
  auto add = [&](const char* name, TToolButtonStyle style) {
    auto* b = rtl::Create<TToolButton>(form);
    b->SetName(name);
    b->SetStyle(style);
    b->SetParent(bar);
    b->SetOnClick(TNotifyEvent(Log, &TViewLog::ButtonClicked));
    return b;
  };
  TToolButton* open = add("Open", tbsButton);
  TToolButton* sep = add("Sep", tbsSeparator);
  TToolButton* bold = add("Bold", tbsCheck);
  TToolButton* left = add("Left", tbsCheck);
  TToolButton* right = add("Right", tbsCheck);
  left->SetGrouped(true);
  right->SetGrouped(true);
  form->Show();
  Settle();
  EXPECT_EQ(bar->Align(), alTop);
  EXPECT_EQ(bar->ButtonCount(), 5);
  EXPECT_EQ(win::SendMessageA(bar->Handle(), win::TB_BUTTONCOUNT, 0, 0), 5);
  // Each button lies where the window put its own.
  win::RECT r;
  win::SendMessageA(bar->Handle(), win::TB_GETITEMRECT, 2, win::LPARAM(&r));
  EXPECT_EQ(bold->BoundsRect(), TRect(r));
  EXPECT_EQ(bold->Width(), 23);
  EXPECT_EQ(sep->Width(), 8);
  EXPECT_EQ(bold->Index(), 2);
  // Clicks reach the buttons' OnClick; check buttons go down and up.
  Click(open, 5, 5);
  Click(bold, 5, 5);
  EXPECT_TRUE(bold->Down());
  Click(bold, 5, 5);
  EXPECT_FALSE(bold->Down());
  Click(left, 5, 5);
  Click(right, 5, 5);
  EXPECT_FALSE(left->Down());
  EXPECT_TRUE(right->Down());
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"click Open", "click Bold", "click Bold", "click Left", "click Right"}));
  // Setting Down from code shows in the window.
  bold->SetDown(true);
  EXPECT_TRUE(win::SendMessageA(bar->Handle(), win::TB_ISBUTTONCHECKED, 2, 0));
  // The advanced custom-draw events paint the bar and its buttons.
  Log->Events.clear();
  bar->SetOnAdvancedCustomDraw(TTBAdvancedCustomDrawEvent(Log, &TViewLog::BarDraw));
  bar->SetOnAdvancedCustomDrawButton(TTBAdvancedCustomDrawBtnEvent(Log, &TViewLog::ButtonDraw));
  win::UpdateWindow(bar->Handle());
  EXPECT_EQ(Log->Events, (std::vector<std::string>{"bar", "button Open", "button Bold checked", "button Left",
                                                   "button Right checked"}));
  win::HDC dc = win::GetDC(bar->Handle());
  EXPECT_EQ(win::GetPixel(dc, open->Left() + 3, open->Top() + 3), win::RGB(255, 0, 0));
  // No edges for the checked Bold: its face's corner stays face coloured.
  EXPECT_EQ(win::GetPixel(dc, bold->Left(), bold->Top()), win::GetSysColor(win::COLOR_BTNFACE));
  win::ReleaseDC(bar->Handle(), dc);
  // A button freed leaves the window.
  sep->Free();
  EXPECT_EQ(win::SendMessageA(bar->Handle(), win::TB_BUTTONCOUNT, 0, 0), 4);
  EXPECT_EQ(bold->Index(), 1);
}

TEST_F(ViewsTest, AnOwnerDrawnStatusPanelIsPaintedByOnDrawPanel) {
  TForm* form = NewForm("StatusForm");
  auto* bar = rtl::Create<TStatusBar>(form);
  bar->SetParent(form);
  for (const char* text : {"Plain", "Drawn"}) {
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetText(text);
    panel->SetWidth(80);
  }
  bar->Panels()->Items(1)->SetStyle(psOwnerDraw);
  bar->SetOnDrawPanel(TDrawPanelEvent(Log, &TViewLog::PanelDraw));
  form->Show();
  Settle();
  win::UpdateWindow(bar->Handle());
  ASSERT_FALSE(Log->Events.empty());
  for (const std::string& e : Log->Events) EXPECT_EQ(e.rfind("panel Drawn ", 0), 0u) << e;
  win::RECT second{};
  win::SendMessageA(bar->Handle(), win::SB_GETRECT, 1, win::LPARAM(&second));
  win::RECT first{};
  win::SendMessageA(bar->Handle(), win::SB_GETRECT, 0, win::LPARAM(&first));
  win::HDC dc = win::GetDC(bar->Handle());
  const int y = (second.top + second.bottom) / 2;
  EXPECT_EQ(win::GetPixel(dc, (second.left + second.right) / 2, y), win::RGB(255, 0, 0));
  EXPECT_NE(win::GetPixel(dc, (first.left + first.right) / 2, y), win::RGB(255, 0, 0));
  win::ReleaseDC(bar->Handle(), dc);
  // The canvas is the panel's only while it is drawn.
  EXPECT_EQ(bar->Canvas()->HandleAllocated(), false);
}

// A procedure behind the bar's window that frees the bar as the window
// takes its parts or a panel's text: the bar's update of its panels reads
// nothing of it after.
struct TBarFreeingProc {
  static win::LRESULT Proc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    const win::LRESULT result = win::CallWindowProcA(Prev, Wnd, Msg, WParam, LParam);
    if (Msg == On && Bar) std::exchange(Bar, nullptr)->Free();
    return result;
  }
  static inline win::WNDPROC Prev = nullptr;
  static inline win::UINT On = 0;
  static inline TStatusBar* Bar = nullptr;
};

TEST_F(ViewsTest, AStatusBarFreedAsItsWindowTakesThePanelsIsLeftAlone) {
  TForm* form = NewForm("StatusForm");
  form->Show();
  for (const win::UINT on : {win::UINT(win::SB_SETPARTS), win::UINT(win::SB_SETTEXTA)}) {
    SCOPED_TRACE(on);
    auto* bar = rtl::Create<TStatusBar>(form);
    bar->SetParent(form);
    for (const char* text : {"One", "Two", "Three"}) {
      TStatusPanel* panel = bar->Panels()->Add();
      panel->SetText(text);
      panel->SetWidth(60);
    }
    TBarFreeingProc::Prev = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(
        bar->Handle(), win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&TBarFreeingProc::Proc)));
    TBarFreeingProc::On = on;
    TBarFreeingProc::Bar = bar;
    const rtl::TObjectWatch alive(bar);
    bar->Panels()->Items(0)->SetWidth(70);
    EXPECT_FALSE(alive.Alive());
    TBarFreeingProc::Bar = nullptr;
  }
}

}  // namespace
}  // namespace fwtest
