// A list or tree view asks its parent for the texts (and children) it keeps
// for it in the middle of painting, laying out, hit testing, searching and
// sorting, and calls a program's comparison while it sorts. The parent may
// change the items from there: delete them all, insert many before them,
// give them texts of their own, or destroy the control. Each case makes
// the parent do one of these at the first request of a path and drives
// the path: it goes on with the items as they are now (the sanitizer build
// reports one that reads an item it held from before), and the control
// then holds and shows what the parent made.
#include <cstdio>
#include <string>
#include <tuple>

#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

constexpr int kId = 610;
constexpr int kItems = 3;
// Inserted before the three items, these move an index from before the change on by 200.
constexpr int kInserted = 200;
const char* const kOwnText = "a text of its own";

enum TChange { chEmptied, chFilled, chRetexted, chDestroyed };

// Indexed by the enumerator's value, so the names must stay in the order of TChange.
const char* ChangeName(TChange c) {
  static const char* const kNames[] = {"Emptied", "Filled", "Retexted", "Destroyed"};
  return kNames[c];
}

// The parent's change, done once at the first request of the path: the
// window it is done to, and what it does.
HWND gArmed = nullptr;
TChange gChange = chEmptied;
// Chooses between tree and list messages in ChangeArmed; the test sets it together with the window
// and the change.
bool gTree = false;

// Tells items apart in the texts the parent gives: the first three are 1000 to 1002, the inserted
// ones 1003 to 1202.
LPARAM ItemParam(int i) { return LPARAM(1000 + i); }

void InsertListItem(HWND l, int at, LPARAM param) {
  LVITEMA it;
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = at;
  // The control stores no text for the item and has to ask the parent with LVN_GETDISPINFO when it
  // needs one; that request is where the change gets in.
  it.pszText = LPSTR_TEXTCALLBACKA;
  it.lParam = param;
  SendMessageA(l, LVM_INSERTITEMA, 0, LPARAM(&it));
}

HTREEITEM InsertTreeItem(HWND t, HTREEITEM parent, HTREEITEM after, LPARAM param) {
  TVINSERTSTRUCTA ins;
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  ins.item.pszText = LPSTR_TEXTCALLBACKA;
  // Whether the item has children is asked for as well, so laying out or opening a tree can send a
  // request even where no text is needed.
  ins.item.cChildren = I_CHILDRENCALLBACK;
  ins.item.lParam = param;
  return reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_INSERTITEMA, 0, LPARAM(&ins)));
}

// Once: what the control asks while the parent changes it is not the case's.
void ChangeArmed() {
  HWND c = gArmed;
  if (!c) return;
  // Cleared before anything is changed, because the messages below can make the control ask again.
  // That inner request then finds nothing armed and returns, instead of starting the change a
  // second time.
  gArmed = nullptr;
  switch (gChange) {
    case chEmptied:
      SendMessageA(c, gTree ? TVM_DELETEITEM : LVM_DELETEALLITEMS, 0, gTree ? LPARAM(TVI_ROOT) : 0);
      break;
    case chFilled:
      for (int i = 0; i < kInserted; ++i) {
        // Each one goes in at the very front, so the last inserted, 1202, ends up in the first row
        // and the original first item in row 200.
        if (gTree)
          InsertTreeItem(c, TVI_ROOT, TVI_FIRST, ItemParam(kItems + i));
        else
          InsertListItem(c, 0, ItemParam(kItems + i));
      }
      break;
    case chRetexted:
      if (gTree) {
        // Follows siblings from the first root item. That reaches the whole tree, since these
        // tests insert items at the root only.
        for (HTREEITEM n = HTREEITEM(SendMessageA(c, TVM_GETNEXTITEM, TVGN_ROOT, 0)); n;
             n = HTREEITEM(SendMessageA(c, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(n)))) {
          TVITEMA it;
          it.mask = TVIF_HANDLE | TVIF_TEXT;
          it.hItem = n;
          it.pszText = const_cast<char*>(kOwnText);
          SendMessageA(c, TVM_SETITEMA, 0, LPARAM(&it));
        }
      } else {
        const int n = int(SendMessageA(c, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          LVITEMA it;
          it.pszText = const_cast<char*>(kOwnText);
          SendMessageA(c, LVM_SETITEMTEXTA, WPARAM(i), LPARAM(&it));
        }
      }
      break;
    // The window is gone when this returns, though the control's own code that sent the request is
    // still running and has to notice.
    case chDestroyed: DestroyWindow(c); break;
  }
}

// Changes the items during the first comparison. After that it needs just the two values it was
// passed, so it can still answer in order: -1, 0 or 1.
int CALLBACK_ChangingCompare(LPARAM a, LPARAM b, LPARAM) {
  ChangeArmed();
  return a < b ? -1 : a > b;
}

using TParam = std::tuple<const char*, TChange>;

// Makes the parent of a control that keeps no texts, and runs one path with one change for each
// parameter. The helpers are public because the functions in kPaths are not members and reach them
// through the fixture they are handed.
class ItemsChangedFromRequest : public CommonControlsTest, public testing::WithParamInterface<TParam> {
 public:
  using StdControlsTest::Click;

  void SetUp() override {
    CommonControlsTest::SetUp();
    // The parent keeps the texts; it answers "item <n>", and a tree item
    // has children.
    Parent = [this](UINT m, WPARAM, LPARAM l, LRESULT*) {
      if (m != WM_NOTIFY || !l) return false;
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->code == LVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(l);
        ++Requests;
        // The request is answered first and the change made after it, so the control comes back
        // with a good text for an item that may have moved or no longer exist.
        if (info->item.mask & LVIF_TEXT) Answer(info->item.lParam, info->item.pszText, info->item.cchTextMax);
        ChangeArmed();
      } else if (nm->code == TVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(l);
        ++Requests;
        if (info->item.mask & TVIF_TEXT) Answer(info->item.lParam, info->item.pszText, info->item.cchTextMax);
        if (info->item.mask & TVIF_CHILDREN) info->item.cChildren = 1;
        ChangeArmed();
      }
      return false;
    };
  }
  void TearDown() override {
    // Disarmed first, so that a request sent while the windows are taken down changes nothing.
    gArmed = nullptr;
    CommonControlsTest::TearDown();
  }

  static void Answer(LPARAM param, char* buffer, int size) {
    const std::string text = "item " + std::to_string(param);
    // The buffer belongs to whoever asks: a null or empty one is left alone, and a longer text is
    // cut to fit with its terminating zero.
    if (buffer && size > 0) std::snprintf(buffer, size_t(size), "%s", text.c_str());
  }

  HWND ListView(DWORD style) {
    HWND l = Make(WC_LISTVIEWA, "", style | WS_TABSTOP, {10, 10, 250, 150}, kId);
    for (const char* title : {"Name", "Size"}) {
      LVCOLUMNA col;
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = const_cast<char*>(title);
      col.cx = 80;
      SendMessageA(l, LVM_INSERTCOLUMNA, 9, LPARAM(&col));
    }
    for (int i = 0; i < kItems; ++i) InsertListItem(l, i, ItemParam(i));
    return l;
  }
  HWND TreeView() {
    HWND t = Make(WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_TABSTOP, {10, 10, 250, 150}, kId);
    for (int i = 0; i < kItems; ++i) InsertTreeItem(t, TVI_ROOT, TVI_LAST, ItemParam(i));
    return t;
  }
  // Counts along the root items from 0. With fewer rows than asked for it gives null.
  HTREEITEM TreeItem(HWND t, int row) {
    HTREEITEM n = HTREEITEM(SendMessageA(t, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int i = 0; i < row && n; ++i) n = HTREEITEM(SendMessageA(t, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(n)));
    return n;
  }
  // Paints before returning, so the requests come while the path is being driven and not at some
  // later pump.
  void Redraw(HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

  int Requests = 0;
};

// A path of a control and how it is driven.
struct TPath {
  const char* Name;
  bool Tree;
  HWND (*Make)(ItemsChangedFromRequest&);
  void (*Drive)(ItemsChangedFromRequest&, HWND);
};

const TPath kPaths[] = {
    {"ReportPainted", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_REPORT); },
     [](ItemsChangedFromRequest& t, HWND l) { t.Redraw(l); }},
    {"IconsPainted", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_ICON); },
     [](ItemsChangedFromRequest& t, HWND l) { t.Redraw(l); }},
    {"ListPainted", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_LIST); },
     [](ItemsChangedFromRequest& t, HWND l) { t.Redraw(l); }},
    {"ItemAsked", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_REPORT); },
     [](ItemsChangedFromRequest&, HWND l) {
       char text[64] = {};
       LVITEMA it;
       it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE | LVIF_IMAGE;
       it.iItem = 1;
       // Asks for all state bits together with the text, so the list has more to read from the
       // item than the text for which it turns to the parent.
       it.stateMask = ~0u;
       it.pszText = text;
       it.cchTextMax = sizeof text;
       SendMessageA(l, LVM_GETITEMA, 0, LPARAM(&it));
     }},
    {"TextFound", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_REPORT); },
     [](ItemsChangedFromRequest&, HWND l) {
       LVFINDINFOA find;
       find.flags = LVFI_STRING | LVFI_WRAP;
       // Matches neither the parent's "item ..." texts nor the one set by the change, so the
       // search cannot stop early and goes on past the first request.
       find.psz = "no such item";
       SendMessageA(l, LVM_FINDITEMA, WPARAM(-1), LPARAM(&find));
     }},
    {"ColumnFitted", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_REPORT); },
     [](ItemsChangedFromRequest&, HWND l) { SendMessageA(l, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER); }},
    {"IconClicked", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_SMALLICON); },
     [](ItemsChangedFromRequest& t, HWND l) {
       // The change is already armed here, so it may come when the rectangle is asked for or only
       // with the click.
       RECT r{};
       r.left = LVIR_BOUNDS;
       SendMessageA(l, LVM_GETITEMRECT, kItems - 1, LPARAM(&r));
       t.Click(l, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
     }},
    {"SortedByCompare", false, [](ItemsChangedFromRequest& t) { return t.ListView(LVS_REPORT); },
     [](ItemsChangedFromRequest&, HWND l) { SendMessageA(l, LVM_SORTITEMS, 0, LPARAM(&CALLBACK_ChangingCompare)); }},
    {"TreePainted", true, [](ItemsChangedFromRequest& t) { return t.TreeView(); },
     [](ItemsChangedFromRequest& t, HWND tv) { t.Redraw(tv); }},
    {"TreeItemAsked", true, [](ItemsChangedFromRequest& t) { return t.TreeView(); },
     [](ItemsChangedFromRequest& t, HWND tv) {
       char text[64] = {};
       TVITEMA it;
       it.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_CHILDREN;
       it.hItem = t.TreeItem(tv, 1);
       it.stateMask = ~0u;
       it.pszText = text;
       it.cchTextMax = sizeof text;
       SendMessageA(tv, TVM_GETITEMA, 0, LPARAM(&it));
     }},
    {"TreeTyped", true, [](ItemsChangedFromRequest& t) { return t.TreeView(); },
     [](ItemsChangedFromRequest&, HWND tv) { SendMessageA(tv, WM_CHAR, 'z', 0); }},
    {"TreeSortedByText", true, [](ItemsChangedFromRequest& t) { return t.TreeView(); },
     [](ItemsChangedFromRequest&, HWND tv) { SendMessageA(tv, TVM_SORTCHILDREN, TRUE, LPARAM(TVI_ROOT)); }},
    {"TreeClicked", true, [](ItemsChangedFromRequest& t) { return t.TreeView(); },
     [](ItemsChangedFromRequest& t, HWND tv) {
       // One and a half row heights down is the middle of the second row: with rows of 16, y is
       // 24.
       const int rh = int(SendMessageA(tv, TVM_GETITEMHEIGHT, 0, 0));
       t.Click(tv, 60, rh + rh / 2);
     }},
    {"TreeResized", true, [](ItemsChangedFromRequest& t) { return t.TreeView(); },
     [](ItemsChangedFromRequest&, HWND tv) { SetWindowPos(tv, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER); }},
    {"TreeOpenedByKey", true,
     [](ItemsChangedFromRequest& t) {
       HWND tv = t.TreeView();
       // Selected before the change is armed, so that it is the Right key, opening the item, that
       // meets the change.
       SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(t.TreeItem(tv, 0)));
       return tv;
     },
     [](ItemsChangedFromRequest&, HWND tv) { SendMessageA(tv, WM_KEYDOWN, VK_RIGHT, 0); }},
};

const TPath& PathNamed(const char* name) {
  for (const TPath& p : kPaths)
    if (std::string(p.Name) == name) return p;
  // Not reached by the cases here, as AllCases takes its names from the same table.
  return kPaths[0];
}

TEST_P(ItemsChangedFromRequest, ThePathGoesOnWithTheItemsAsTheyAre) {
  const TPath& path = PathNamed(std::get<0>(GetParam()));
  const TChange change = std::get<1>(GetParam());
  HWND c = path.Make(*this);
  ASSERT_TRUE(IsWindow(c));
  Pump();
  // The first painting, with its requests, is done before arming; otherwise it could use up the
  // change before the path is driven.
  UpdateWindow(c);
  Requests = 0;
  gTree = path.Tree;
  gChange = change;
  // Set last, as this is what switches the change on; the kind of control and of change must be in
  // place by then.
  gArmed = c;
  path.Drive(*this, c);
  Pump();
  // ChangeArmed clears this at the first request, so a window still here means that the path never
  // reached the case it is meant to test.
  EXPECT_EQ(gArmed, nullptr) << "the path asked the parent for nothing";
  gArmed = nullptr;
  EXPECT_TRUE(IsWindow(Host));
  // Nothing more can be asked of a destroyed control; that the path returned and the host still
  // stands is the result.
  if (change == chDestroyed) {
    EXPECT_FALSE(IsWindow(c));
    return;
  }
  ASSERT_TRUE(IsWindow(c));
  // The control holds what the parent made of it, and shows it.
  const int count = int(SendMessageA(c, path.Tree ? TVM_GETCOUNT : LVM_GETITEMCOUNT, 0, 0));
  // 0 once emptied, 3 + 200 = 203 once filled, and 3 where the items only got new texts.
  EXPECT_EQ(count, change == chEmptied ? 0 : change == chFilled ? kItems + kInserted : kItems);
  char text[64] = {};
  if (count > 0) {
    if (path.Tree) {
      TVITEMA it;
      it.mask = TVIF_HANDLE | TVIF_TEXT;
      // Looked up afresh, because a handle from before the change might name an item that was
      // deleted.
      it.hItem = TreeItem(c, 0);
      it.pszText = text;
      it.cchTextMax = sizeof text;
      SendMessageA(c, TVM_GETITEMA, 0, LPARAM(&it));
    } else {
      LVITEMA it;
      it.pszText = text;
      it.cchTextMax = sizeof text;
      SendMessageA(c, LVM_GETITEMTEXTA, 0, LPARAM(&it));
    }
  }
  // Only this change gives a text known to be the control's own; in the filled case the text still
  // comes from the parent.
  if (change == chRetexted) {
    EXPECT_STREQ(text, kOwnText);
  }
  // Painted again, the first row shows a text, or nothing once emptied.
  Redraw(c);
  RECT client;
  GetClientRect(c, &client);
  // A visible header is left out of the area counted, since its labels would pass for item text
  // and an emptied report would not count as blank. The area starts at the header's height, which
  // is where the rows begin.
  if (HWND header = path.Tree ? nullptr : HWND(SendMessageA(c, LVM_GETHEADER, 0, 0)); header && IsWindowVisible(header)) {
    RECT r;
    GetWindowRect(header, &r);
    client.top = r.bottom - r.top;
  }
  const COLORREF text_colour = GetSysColor(COLOR_WINDOWTEXT);
  const int ink = CountPixels(c, client, text_colour);
  if (change == chEmptied) {
    EXPECT_EQ(ink, 0);
  } else {
    EXPECT_GT(ink, 0);
  }
}

// Pairs each path with the four changes: 15 paths make 60 cases. A path added to kPaths is covered
// without further work here.
std::vector<TParam> AllCases() {
  std::vector<TParam> cases;
  for (const TPath& p : kPaths)
    for (TChange c : {chEmptied, chFilled, chRetexted, chDestroyed}) cases.emplace_back(p.Name, c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, ItemsChangedFromRequest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<TParam>& info) {
                           // Gives names such as "ReportPainted_Emptied", so a failure tells the
                           // path and the change at once.
                           return std::string(std::get<0>(info.param)) + "_" + ChangeName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace wintest
