// Tree views as a user works them: expanding with the buttons, double
// clicks and keys, moving the selection, scrolling, deleting and sorting,
// with the notifications the parent hears in order, and the lines and
// buttons where the items are.
#include <cstring>

#include "platform/win/controls/TreeView.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

class TreeViewTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Parent = [this](UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m != WM_NOTIFY) return false;
      const auto* nm = reinterpret_cast<NMTREEVIEWA*>(l);
      static const char* const kActions[] = {"", " mouse", " keys"};
      std::string e;
      switch (nm->hdr.code) {
        case TVN_SELCHANGING: e = "changing " + Name(nm->itemNew.hItem) + kActions[nm->action]; break;
        case TVN_SELCHANGED: e = "changed " + Name(nm->itemOld.hItem) + ">" + Name(nm->itemNew.hItem); break;
        case TVN_ITEMEXPANDING: e = std::string(nm->action == TVE_EXPAND ? "expanding " : "collapsing ") + Name(nm->itemNew.hItem); break;
        case TVN_ITEMEXPANDED: e = std::string(nm->action == TVE_EXPAND ? "expanded " : "collapsed ") + Name(nm->itemNew.hItem); break;
        case TVN_DELETEITEM: e = "deleted " + Name(nm->itemOld.hItem); break;
        default: return false;
      }
      Events.push_back(e);
      *r = (nm->hdr.code == TVN_SELCHANGING || nm->hdr.code == TVN_ITEMEXPANDING) && nm->itemNew.hItem == Refuse;
      return true;
    };
  }
  std::string Name(HTREEITEM item) {
    if (!item) return "-";
    char buf[32] = {};
    TVITEMA it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessageA(Tree, TVM_GETITEMA, 0, LPARAM(&it));
    return buf;
  }
  HTREEITEM Add(HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTA ins;
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageA(Tree, TVM_INSERTITEMA, 0, LPARAM(&ins)));
  }
  // Pictures (Panoramas (harbour, valley), Scans), Output (deepzoom), Viewers
  void MakeTree(DWORD style, RECT r = {10, 10, 210, 210}) {
    Tree = Make(WC_TREEVIEWA, "", style | WS_TABSTOP, r, 800);
    Pictures = Add(TVI_ROOT, "Pictures");
    Panoramas = Add(Pictures, "Panoramas");
    Add(Panoramas, "harbour");
    Add(Panoramas, "valley");
    Scans = Add(Pictures, "Scans");
    Output = Add(TVI_ROOT, "Output");
    Add(Output, "deepzoom");
    Viewers = Add(TVI_ROOT, "Viewers");
  }
  HTREEITEM Next(HTREEITEM item, WPARAM code) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(Tree, TVM_GETNEXTITEM, code, LPARAM(item)));
  }
  HTREEITEM Selection() { return Next(nullptr, TVGN_CARET); }
  // The names of the visible items from the top.
  std::vector<std::string> Visible() {
    std::vector<std::string> out;
    for (HTREEITEM i = Next(nullptr, TVGN_ROOT); i; i = Next(i, TVGN_NEXTVISIBLE)) out.push_back(Name(i));
    return out;
  }
  RECT ItemRect(HTREEITEM item, bool textOnly) {
    // The message takes the item in the rectangle's first bytes.
    RECT r{};
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    SendMessageA(Tree, TVM_GETITEMRECT, textOnly, LPARAM(&r));
    return r;
  }
  POINT ButtonOf(HTREEITEM item) {
    const RECT r = ItemRect(item, true);
    const int indent = int(SendMessageA(Tree, TVM_GETINDENT, 0, 0));
    return POINT{r.left - indent / 2, (r.top + r.bottom) / 2};
  }
  bool IsExpanded(HTREEITEM item) { return SendMessageA(Tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_EXPANDED) != 0; }

  HWND Tree = nullptr;
  HTREEITEM Pictures{}, Panoramas{}, Scans{}, Output{}, Viewers{};
  HTREEITEM Refuse = nullptr;
};

TEST_F(TreeViewTest, ButtonsExpandAndCollapseAndLinesJoinTheItems) {
  MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Pictures", "Output", "Viewers"}));
  // Items sit one indent in (lines at the root), children one more.
  const int indent = int(SendMessageA(Tree, TVM_GETINDENT, 0, 0));
  EXPECT_EQ(ItemRect(Pictures, true).left, indent);
  // The button: a box in the shadow colour with a plus; none for Viewers.
  const POINT b = ButtonOf(Pictures);
  EXPECT_EQ(Pixel(Tree, b.x - 4, b.y), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(Tree, b.x, b.y - 2), GetSysColor(COLOR_WINDOWTEXT));  // the plus's upright
  const POINT none = ButtonOf(Viewers);
  EXPECT_NE(Pixel(Tree, none.x - 4, none.y), GetSysColor(COLOR_BTNSHADOW));
  Click(Tree, b.x, b.y);
  EXPECT_EQ(Events, (std::vector<std::string>{"expanding Pictures", "expanded Pictures"}));
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Pictures", "Panoramas", "Scans", "Output", "Viewers"}));
  EXPECT_EQ(ItemRect(Panoramas, true).left, 2 * indent);
  EXPECT_EQ(Pixel(Tree, b.x, b.y - 2), GetSysColor(COLOR_WINDOW));  // now a minus
  // The dotted line runs from Pictures' button down past its children.
  const RECT scans = ItemRect(Scans, true);
  EXPECT_EQ(CountPixels(Tree, {b.x, b.y + 6, b.x + 1, scans.bottom}, GetSysColor(COLOR_GRAYTEXT)) > 5, true);
  // A parent that refuses keeps the item as it is.
  Refuse = Output;
  Events.clear();
  const POINT ob = ButtonOf(Output);
  Click(Tree, ob.x, ob.y);
  EXPECT_EQ(Events, (std::vector<std::string>{"expanding Output"}));
  EXPECT_FALSE(IsExpanded(Output));
  // A double click on an item toggles it, after selecting it.
  Refuse = nullptr;
  Events.clear();
  const RECT pr = ItemRect(Pictures, true);
  const POINT p = Screen(Tree, pr.left + 5, (pr.top + pr.bottom) / 2);
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectClick(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  PumpInput();
  EXPECT_EQ(Events, (std::vector<std::string>{"changing Pictures mouse", "changed ->Pictures", "collapsing Pictures",
                                              "collapsed Pictures"}));
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndOpenItems) {
  MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  SetFocus(Tree);
  Key(VK_DOWN);
  EXPECT_EQ(Selection(), Pictures);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing Pictures keys", "changed ->Pictures"}));
  Events.clear();
  Key(VK_RIGHT);  // opens
  Key(VK_RIGHT);  // goes in
  EXPECT_EQ(Events, (std::vector<std::string>{"expanding Pictures", "expanded Pictures", "changing Panoramas keys",
                                              "changed Pictures>Panoramas"}));
  Key(VK_MULTIPLY);  // opens everything below
  EXPECT_TRUE(IsExpanded(Panoramas));
  Key(VK_END);
  EXPECT_EQ(Name(Selection()), "Viewers");
  Key(VK_HOME);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Name(Selection()), "harbour");
  Key(VK_LEFT);  // to the parent
  EXPECT_EQ(Selection(), Panoramas);
  Key(VK_LEFT);  // closes it
  EXPECT_FALSE(IsExpanded(Panoramas));
  Key(VK_SUBTRACT);
  Key(VK_ADD);
  EXPECT_TRUE(IsExpanded(Panoramas));
  // A refused change keeps the selection; typing finds an item.
  Refuse = Scans;
  Key(VK_UP);
  Key(VK_HOME);
  Type("s");
  EXPECT_EQ(Name(Selection()), "Pictures");
  Refuse = nullptr;
  Display->AdvanceClock(2000);  // a pause starts a new search
  Type("o");
  EXPECT_EQ(Selection(), Output);
}

TEST_F(TreeViewTest, ProgramExpansionNotifiesOnlyTheFirstTimeAndCollapsingMovesTheSelection) {
  MakeTree(TVS_HASBUTTONS);
  SendMessageA(Tree, TVM_EXPAND, TVE_EXPAND, LPARAM(Pictures));
  SendMessageA(Tree, TVM_EXPAND, TVE_COLLAPSE, LPARAM(Pictures));
  SendMessageA(Tree, TVM_EXPAND, TVE_EXPAND, LPARAM(Pictures));
  EXPECT_EQ(Events, (std::vector<std::string>{"expanding Pictures", "expanded Pictures"}));
  // Selecting an item opens its parents; closing a parent of the
  // selection selects the parent.
  HTREEITEM valley = Next(Next(Panoramas, TVGN_CHILD), TVGN_NEXT);
  SendMessageA(Tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(valley));
  EXPECT_TRUE(IsExpanded(Panoramas));
  Events.clear();
  SendMessageA(Tree, TVM_EXPAND, TVE_COLLAPSE, LPARAM(Pictures));
  EXPECT_EQ(Events, (std::vector<std::string>{"changing Pictures", "changed valley>Pictures"}));
  EXPECT_EQ(Selection(), Pictures);
}

TEST_F(TreeViewTest, ScrollingByRowsFollowsTheSelection) {
  Tree = Make(WC_TREEVIEWA, "", TVS_HASBUTTONS | WS_TABSTOP, {10, 10, 150, 90}, 801);
  for (int i = 0; i < 40; ++i) Add(TVI_ROOT, ("item " + std::to_string(i)).c_str());
  const LRESULT shown = SendMessageA(Tree, TVM_GETVISIBLECOUNT, 0, 0);
  ASSERT_GT(shown, 2);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Tree, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 39);
  EXPECT_EQ(si.nPage, UINT(shown));
  SendMessageA(Tree, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Name(Next(nullptr, TVGN_FIRSTVISIBLE)), "item 1");
  SetFocus(Tree);
  Key(VK_END);
  EXPECT_EQ(Name(Next(nullptr, TVGN_FIRSTVISIBLE)), "item " + std::to_string(40 - shown));
  EXPECT_EQ(GetScrollPos(Tree, SB_VERT), 40 - shown);
  Key(VK_PRIOR);
  EXPECT_EQ(Name(Selection()), "item " + std::to_string(39 - (shown - 1)));
}

TEST_F(TreeViewTest, DeletingSortingAndColours) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
  SendMessageA(Tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(Output));
  Events.clear();
  SendMessageA(Tree, TVM_DELETEITEM, 0, LPARAM(Output));
  // The selection moves on to the next item before the deleted ones go.
  EXPECT_EQ(Events, (std::vector<std::string>{"changing Viewers", "changed Output>Viewers", "deleted Output",
                                              "deleted deepzoom"}));
  EXPECT_EQ(SendMessageA(Tree, TVM_GETCOUNT, 0, 0), 6);
  // A deleted item's handle answers nothing.
  TVITEMA it;
  it.mask = TVIF_PARAM;
  it.hItem = Output;
  EXPECT_FALSE(SendMessageA(Tree, TVM_GETITEMA, 0, LPARAM(&it)));
  Add(TVI_ROOT, "Archive", TVI_FIRST);
  SendMessageA(Tree, TVM_SORTCHILDREN, FALSE, 0);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Archive", "Pictures", "Viewers"}));
  SendMessageA(Tree, TVM_SETBKCOLOR, 0, RGB(0, 0, 90));
  EXPECT_EQ(Pixel(Tree, 190, 190), RGB(0, 0, 90));
  EXPECT_EQ(SendMessageA(Tree, TVM_GETBKCOLOR, 0, 0), RGB(0, 0, 90));
  Events.clear();
  SendMessageA(Tree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
  EXPECT_EQ(SendMessageA(Tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(std::count_if(Events.begin(), Events.end(), [](const std::string& e) { return e.rfind("deleted", 0) == 0; }), 7);
}

}  // namespace
}  // namespace wintest
