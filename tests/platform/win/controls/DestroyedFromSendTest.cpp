// A parent may destroy a control from anything the control sends it (a
// notification, WM_COMMAND, a scroll report, an owner-draw, measure,
// compare or delete request, a callback) and from what another control
// tells of the focus moving. Each case makes a control on the host,
// destroys it from the first message of its kind, and drives the control
// along the path that sends it, as a user or a program does: the path
// stops there. One that goes on reads or writes the control's freed state,
// which the sanitizer build reports; here the host heard the message, the
// control is gone, and the host still works.
#include <cstring>
#include <functional>
#include <utility>

#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/ScrollBarCtl.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/controls/Tooltips.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

// Control() gives this id to the control under test and FocusOther() gives the next one, 601, to
// the second edit, so matchers that get only an id can tell the two apart.
constexpr int kId = 600;

// The window the next case destroys, for the callbacks a program gives.
HWND gDoomed = nullptr;
// Counts only calls where DestroyWindow succeeded; the test sets it to zero per case and expects
// exactly 1 at the end.
int gDestroyed = 0;

// Once: what the control sends while it is destroyed is not the case's.
void DestroyDoomed() {
  // The handle is taken out of gDoomed before DestroyWindow runs. Messages sent during destruction
  // can match the case again and re-enter here; they then find null and do nothing, so the count
  // stays at 1.
  if (HWND doomed = std::exchange(gDoomed, nullptr); doomed && DestroyWindow(doomed)) ++gDestroyed;
}

// Fits both the list view's and the tree view's sort callback. The first comparison destroys the
// control from inside its own sort; later ones find gDoomed empty and just compare, so a sort
// working on a copy could still finish.
int CALLBACK_DestroyingCompare(LPARAM a, LPARAM b, LPARAM) {
  DestroyDoomed();
  // A three-way result: 3 against 4 gives -1, 4 against 3 gives 1, and equal values give 0.
  return a < b ? -1 : a > b;
}

// Declared ahead because the functions in TCase take the fixture by reference, while the fixture
// in turn needs TCase complete as its parameter type.
class DestroyedFromSend;

// One row of the table. Make runs before the host starts watching, so what the control sends while
// being set up is not matched; From is then asked about the messages that Drive causes.
struct TCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores only.
  const char* Name;
  // The control; `Other` is a second window some cases take the focus from.
  std::function<HWND(DestroyedFromSend&)> Make;
  // Whether a message the host gets is the one to destroy the control from.
  std::function<bool(UINT, WPARAM, LPARAM, HWND)> From;
  // The control may vanish at any step in here, so the steps after that must tolerate a dead
  // handle.
  std::function<void(DestroyedFromSend&, HWND)> Drive;
  // With 1, the first matching message is let through and the second destroys the control.
  // Messages that do not match are not counted.
  int Skip = 0;  // messages of the kind that go by first
};

// Matchers of what the host gets from the control.
auto Notify(UINT code) {
  // The message number is tested before the header is read, because lParam is a pointer to NMHDR
  // only for WM_NOTIFY. Comparing hwndFrom keeps out notifications from other windows, such as a
  // list view's own header.
  return [code](UINT m, WPARAM, LPARAM l, HWND c) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    return m == WM_NOTIFY && nm && nm->hwndFrom == c && nm->code == code;
  };
}
// A notification from the header of the list view `c`.
auto HeaderNotify(UINT code) {
  // Here hwndFrom is the header, not the list view, so the list view is asked for its header on
  // each notification. That needs a live list view, which the test checks before it calls a
  // matcher.
  return [code](UINT m, WPARAM, LPARAM l, HWND c) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    return m == WM_NOTIFY && nm && nm->hwndFrom == HWND(SendMessageA(c, LVM_GETHEADER, 0, 0)) && nm->code == code;
  };
}
// WM_COMMAND carries the sender's handle in lParam and the notification code in the high word of
// wParam; the low word, the id, is not needed here.
auto Command(WORD code) {
  return [code](UINT m, WPARAM w, LPARAM l, HWND c) {
    return m == WM_COMMAND && reinterpret_cast<HWND>(l) == c && HIWORD(w) == code;
  };
}
// A scroll bar control passes its own handle in lParam, whereas a window's built-in bars pass zero
// and so do not match. Either direction is accepted.
auto Scroll(WORD code) {
  return [code](UINT m, WPARAM w, LPARAM l, HWND c) {
    return (m == WM_HSCROLL || m == WM_VSCROLL) && reinterpret_cast<HWND>(l) == c && LOWORD(w) == code;
  };
}
// An owner-draw, measure, compare or delete request, by the control's id.
auto Request(UINT msg) {
  // These messages carry the control's id in wParam. Comparing it is enough, and the structure
  // behind lParam is left unread.
  return [msg](UINT m, WPARAM w, LPARAM, HWND) { return m == msg && int(w) == kId; };
}
// A key the control asks its parent about.
auto KeyRequest(UINT msg) {
  return [msg](UINT m, WPARAM, LPARAM l, HWND c) { return m == msg && reinterpret_cast<HWND>(l) == c; };
}
// Only the program's own callback destroys the control.
bool NoMessage(UINT, WPARAM, LPARAM, HWND) { return false; }
// The other window losing the focus.
auto OtherLosesFocus() {
  // The control under test is ignored: the sender is the edit from FocusOther(), known by its id.
  // This destroys the control while it is still in the middle of taking the focus.
  return [](UINT m, WPARAM w, LPARAM, HWND) { return m == WM_COMMAND && LOWORD(w) == kId + 1 && HIWORD(w) == EN_KILLFOCUS; };
}

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of the
// raw bytes of TCase.
void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

// The using declarations make the inherited helpers public here, because the lambdas in the table
// are not members and reach them through a reference to the fixture.
class DestroyedFromSend : public CommonControlsTest, public testing::WithParamInterface<TCase> {
 public:
  using CommonControlsTest::Drag;
  using StdControlsTest::Chord;
  using StdControlsTest::Click;
  using StdControlsTest::Host;
  using StdControlsTest::Key;
  using StdControlsTest::PumpInput;
  using StdControlsTest::Screen;
  using StdControlsTest::Type;
  using WindowTest::Display;

  HWND Control(const char* cls, DWORD style, RECT r = {10, 10, 250, 150}) {
    return Make(cls, "", style | WS_TABSTOP, r, kId);
  }
  // An edit that has the focus, for the cases that move it away.
  void FocusOther() {
    // Placed at x 300, clear of the tested controls, which end at 250 or before, so clicks meant
    // for them cannot land on it. Cases call this before making their control, so the later click
    // has a focus to take away.
    Other = Make(WC_EDIT, "", WS_BORDER, {300, 10, 400, 30}, kId + 1);
    SetFocus(Other);
    Pump();
  }
  // The list box and combo box messages both take the string in lParam, so one helper serves both
  // and the caller picks the message.
  void AddStrings(HWND h, UINT msg, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessageA(h, msg, 0, LPARAM(s));
  }
  HWND ListView(DWORD style) {
    HWND l = Control(WC_LISTVIEWA, style);
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<char*>("Name");
    col.cx = 100;
    SendMessageA(l, LVM_INSERTCOLUMNA, 0, LPARAM(&col));
    for (int i = 0; i < 4; ++i) {
      LVITEMA it;
      it.mask = LVIF_TEXT | LVIF_PARAM;
      it.iItem = i;
      it.pszText = const_cast<char*>("item");
      // The items hold 4, 3, 2, 1, which are the values the sort callback is given; an ascending
      // sort therefore has real work to do.
      it.lParam = 4 - i;
      SendMessageA(l, LVM_INSERTITEMA, 0, LPARAM(&it));
    }
    return l;
  }
  void ClickListItem(HWND l, int i, std::initializer_list<uint8_t> mods = {}) {
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the structure
    // with that part's rectangle.
    r.left = LVIR_LABEL;
    SendMessageA(l, LVM_GETITEMRECT, i, LPARAM(&r));
    // The modifiers stay down across the click and are released even if the click destroyed the
    // list, so none remains pressed for later input.
    for (uint8_t m : mods) Display->InjectKeyDown(m);
    Click(l, r.left + 5, (r.top + r.bottom) / 2);
    for (uint8_t m : mods) Display->InjectKeyUp(m);
    PumpInput();
    // Moves the clock past the double-click time, so a following click is not joined to this one.
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
  HTREEITEM TreeItem(HWND t, HTREEITEM parent, const char* text) {
    TVINSERTSTRUCTA ins;
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text);
    // The sort callback compares these values: "root" holds 4, while "a" and "b" both hold 1 and
    // compare as equal.
    ins.item.lParam = LPARAM(std::strlen(text));
    return reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_INSERTITEMA, 0, LPARAM(&ins)));
  }
  // Root (a, b (c, d)), e; b expanded.
  HWND Tree() {
    HWND t = Control(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM root = TreeItem(t, TVI_ROOT, "root");
    TreeItem(t, root, "a");
    HTREEITEM bb = TreeItem(t, root, "b");
    TreeItem(t, bb, "c");
    HTREEITEM dd = TreeItem(t, bb, "d");
    TreeItem(t, TVI_ROOT, "e");
    // Expanding waits until the children exist, since an item without children has nothing to
    // expand.
    SendMessageA(t, TVM_EXPAND, TVE_EXPAND, LPARAM(root));
    SendMessageA(t, TVM_EXPAND, TVE_EXPAND, LPARAM(bb));
    // Make can return only the window, so the items that Drive needs are left in the fixture.
    B = bb;
    D = dd;
    return t;
  }
  HWND Header(DWORD style, int items, int fmt) {
    HWND h = Control(WC_HEADERA, style, {10, 10, 250, 30});
    for (int i = 0; i < items; ++i) {
      HDITEMA it;
      it.mask = HDI_WIDTH | HDI_FORMAT;
      // Puts the first divider at x 80, exactly where the dragging cases press the mouse.
      it.cxy = 80;
      it.fmt = fmt;
      SendMessageA(h, HDM_INSERTITEMA, i, LPARAM(&it));
    }
    return h;
  }
  HWND Tabs(DWORD style) {
    HWND tab = Control(WC_TABCONTROLA, style);
    // Two tabs, so that the cases have a second one, index 1, to move to.
    for (int i = 0; i < 2; ++i) {
      TCITEMA it;
      it.mask = TCIF_TEXT;
      it.pszText = const_cast<char*>("tab");
      SendMessageA(tab, TCM_INSERTITEMA, i, LPARAM(&it));
    }
    return tab;
  }
  HWND Other = nullptr;
  HTREEITEM B = nullptr, D = nullptr;
};

// The order matters: the control is made and its pending messages are pumped before the handler
// goes in, so only what Drive causes can destroy it. The last checks show that one destruction
// took place and that the host survived it.
TEST_P(DestroyedFromSend, ThePathStopsThere) {
  const TCase& c = GetParam();
  HWND control = c.Make(*this);
  ASSERT_TRUE(IsWindow(control));
  Pump();
  gDoomed = control;
  gDestroyed = 0;
  int skip = c.Skip;
  Parent = [&](UINT m, WPARAM w, LPARAM l, LRESULT*) {
    // IsWindow comes first because a matcher may send the control a message. The skip count drops
    // only for a matching message: starting from 1, the first match finds 1 and passes, the second
    // finds 0 and destroys.
    if (IsWindow(control) && c.From(m, w, l, control) && skip-- <= 0) DestroyDoomed();
    return false;
  };
  c.Drive(*this, control);
  // Handles whatever is still queued while the handler is in place, including work the control
  // posted before it went away.
  Pump();
  // The handler refers to locals of this test, so it must be gone before they are.
  Parent = nullptr;
  EXPECT_EQ(gDestroyed, 1) << "the control was never destroyed from what it sent";
  EXPECT_FALSE(IsWindow(control));
  // The host still works.
  EXPECT_TRUE(IsWindow(Host));
  // The controls start at (10, 10), so this pixel is bare host background; its colour shows that
  // the host still paints.
  EXPECT_EQ(Pixel(Host, 2, 2), GetSysColor(COLOR_BTNFACE));
}

// The lambdas written here capture nothing: Make and Drive share state through the fixture or ask
// the control again. Rows with NoMessage rely on a callback to destroy the control.
const TCase kCases[] = {
    // ---- the list view
    {"ListViewShiftClick",
     [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); },
     Notify(LVN_ITEMCHANGED),
     [](DestroyedFromSend& t, HWND l) {
       // Fixes the anchor at item 0, so Shift+click on item 2 selects items 0 to 2. The first
       // change reported destroys the list with the rest of the range still to do.
       SendMessageA(l, LVM_SETSELECTIONMARK, 0, 0);
       t.ClickListItem(l, 2, {VK_SHIFT});
     }},
    {"ListViewCtrlDown",
     [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); },
     Notify(LVN_ITEMCHANGED),
     [](DestroyedFromSend& t, HWND l) {
       // This setup runs with the handler already in place, so its own change report is the one
       // that Skip lets by. Ctrl+Down then moves the focus from item 0 to item 1 and reports the
       // change that counts.
       LVITEMA it;
       it.stateMask = it.state = LVIS_FOCUSED;
       SendMessageA(l, LVM_SETITEMSTATE, 0, LPARAM(&it));
       SetFocus(l);
       t.Chord({VK_CONTROL}, VK_DOWN);
     },
     1},
    {"ListViewStateOfEveryItem",
     [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); },
     Notify(LVN_ITEMCHANGED),
     [](DestroyedFromSend&, HWND l) {
       LVITEMA it;
       it.stateMask = it.state = LVIS_SELECTED;
       // Index -1 means every item, so the list is destroyed with items still to be changed in its
       // loop.
       SendMessageA(l, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&it));
     }},
    {"ListViewItemWithAState",
     [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); },
     Notify(LVN_ITEMCHANGED),
     [](DestroyedFromSend&, HWND l) {
       LVITEMA it;
       it.mask = LVIF_STATE;
       it.iItem = 1;
       it.stateMask = it.state = LVIS_SELECTED;
       SendMessageA(l, LVM_SETITEMA, 0, LPARAM(&it));
     }},
    {"ListViewClickedIntoFocus",
     [](DestroyedFromSend& t) {
       t.FocusOther();
       return t.ListView(LVS_REPORT);
     },
     Notify(NM_SETFOCUS), [](DestroyedFromSend& t, HWND l) { t.ClickListItem(l, 1); }},
    {"ListViewInsertedItem",
     [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); },
     Notify(LVN_INSERTITEM),
     [](DestroyedFromSend&, HWND l) {
       LVITEMA it;
       it.mask = LVIF_TEXT;
       it.iItem = 0;
       it.pszText = const_cast<char*>("new");
       SendMessageA(l, LVM_INSERTITEMA, 0, LPARAM(&it));
     }},
    {"ListViewDeletedItem", [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); }, Notify(LVN_DELETEITEM),
     [](DestroyedFromSend&, HWND l) { SendMessageA(l, LVM_DELETEITEM, 1, 0); }},
    {"ListViewSortedByACallback", [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); }, NoMessage,
     [](DestroyedFromSend&, HWND l) { SendMessageA(l, LVM_SORTITEMS, 0, LPARAM(&CALLBACK_DestroyingCompare)); }},
    {"ListViewColumnFittedByTheHeader", [](DestroyedFromSend& t) { return t.ListView(LVS_REPORT); },
     HeaderNotify(HDN_ITEMCHANGING),
     [](DestroyedFromSend&, HWND l) {
       HWND header = HWND(SendMessageA(l, LVM_GETHEADER, 0, 0));
       RECT r{};
       SendMessageA(header, HDM_GETITEMRECT, 0, LPARAM(&r));
       // One pixel inside the column's right edge counts as the divider: a width of 100 gives x
       // 99. A double-click there makes the list view fit the column, and the width change sends
       // HDN_ITEMCHANGING from within that work.
       SendMessageA(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.right - 1, 5));
     }},
    // ---- the tree view
    {"TreeViewCollapsedAroundItsSelection",
     [](DestroyedFromSend& t) {
       HWND tv = t.Tree();
       // The item d lies under b, so collapsing b has to move the selection out of the hidden
       // branch, and that reports TVN_SELCHANGED midway. Selecting it here keeps this first
       // selection's report from counting.
       SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(t.D));
       return tv;
     },
     Notify(TVN_SELCHANGED),
     [](DestroyedFromSend& t, HWND tv) { SendMessageA(tv, TVM_EXPAND, TVE_COLLAPSE, LPARAM(t.B)); }},
    {"TreeViewAllExpanded",
     [](DestroyedFromSend& t) {
       HWND tv = t.Tree();
       HTREEITEM root = HTREEITEM(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_ROOT, 0));
       // Root is collapsed again so that the multiply key, which expands the selected item and
       // everything below it, has something to expand and report.
       SendMessageA(tv, TVM_EXPAND, TVE_COLLAPSE, LPARAM(root));
       SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(root));
       return tv;
     },
     Notify(TVN_ITEMEXPANDED),
     [](DestroyedFromSend& t, HWND tv) {
       SetFocus(tv);
       t.Key(VK_MULTIPLY);
     }},
    {"TreeViewSortedByACallback", [](DestroyedFromSend& t) { return t.Tree(); }, NoMessage,
     [](DestroyedFromSend&, HWND tv) {
       TVSORTCB sort;
       sort.hParent = HTREEITEM(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_ROOT, 0));
       sort.lpfnCompare = &CALLBACK_DestroyingCompare;
       SendMessageA(tv, TVM_SORTCHILDRENCB, TRUE, LPARAM(&sort));
     }},
    {"TreeViewItemsDeleted", [](DestroyedFromSend& t) { return t.Tree(); }, Notify(TVN_DELETEITEM),
     [](DestroyedFromSend&, HWND tv) { SendMessageA(tv, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT)); }},
    // ---- the list box and the combo box
    {"ListBoxDoubleClicked",
     [](DestroyedFromSend& t) {
       HWND l = t.Control(WC_LISTBOX, LBS_NOTIFY | LBS_MULTIPLESEL);
       t.AddStrings(l, LB_ADDSTRING, {"one", "two", "three"});
       return l;
     },
     Command(LBN_SELCHANGE),
     [](DestroyedFromSend& t, HWND l) {
       // Both clicks are queued without moving the clock, so they form a double-click. In a
       // multiple-selection list each one toggles the item: the first report is skipped and the
       // second destroys the list.
       const POINT p = t.Screen(l, 20, 5);
       t.Display->InjectClick(p.x, p.y);
       t.Display->InjectClick(p.x, p.y);
       t.PumpInput();
     },
     1},
    {"ListBoxClickedIntoFocus",
     [](DestroyedFromSend& t) {
       t.FocusOther();
       HWND l = t.Control(WC_LISTBOX, LBS_NOTIFY);
       t.AddStrings(l, LB_ADDSTRING, {"one", "two"});
       return l;
     },
     Command(LBN_SETFOCUS), [](DestroyedFromSend& t, HWND l) { t.Click(l, 20, 5); }},
    {"ListBoxKeyGivenToTheParent",
     [](DestroyedFromSend& t) {
       HWND l = t.Control(WC_LISTBOX, LBS_WANTKEYBOARDINPUT);
       t.AddStrings(l, LB_ADDSTRING, {"one", "two"});
       return l;
     },
     KeyRequest(WM_VKEYTOITEM),
     [](DestroyedFromSend& t, HWND l) {
       SetFocus(l);
       t.Key(VK_DOWN);
     }},
    {"ListBoxDrawnByItsParent",
     [](DestroyedFromSend& t) {
       // Owner drawing makes the list ask the host for each item. RDW_UPDATENOW paints within the
       // RedrawWindow call, so the list goes away in its own paint with items left to draw.
       HWND l = t.Control(WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
       t.AddStrings(l, LB_ADDSTRING, {"one", "two", "three"});
       return l;
     },
     Request(WM_DRAWITEM), [](DestroyedFromSend&, HWND l) { RedrawWindow(l, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    {"ListBoxSortedByItsParent",
     [](DestroyedFromSend& t) {
       // Without LBS_HASSTRINGS the added numbers are item data, and a sorted list must ask its
       // parent to order them. Adding 30 already compares, but before the handler is set; adding
       // 40 is what destroys the list.
       HWND l = t.Control(WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_SORT);
       SendMessageA(l, LB_ADDSTRING, 0, 20);
       SendMessageA(l, LB_ADDSTRING, 0, 30);
       return l;
     },
     Request(WM_COMPAREITEM), [](DestroyedFromSend&, HWND l) { SendMessageA(l, LB_ADDSTRING, 0, 40); }},
    {"ListBoxItemDeleted",
     [](DestroyedFromSend& t) {
       HWND l = t.Control(WC_LISTBOX, LBS_OWNERDRAWFIXED);
       SendMessageA(l, LB_ADDSTRING, 0, 20);
       SendMessageA(l, LB_ADDSTRING, 0, 30);
       return l;
     },
     Request(WM_DELETEITEM), [](DestroyedFromSend&, HWND l) { SendMessageA(l, LB_DELETESTRING, 0, 0); }},
    {"ComboBoxListClosedOnAnItem",
     [](DestroyedFromSend& t) {
       HWND c = t.Control(WC_COMBOBOX, CBS_DROPDOWNLIST, {10, 10, 150, 150});
       t.AddStrings(c, CB_ADDSTRING, {"one", "two", "three"});
       return c;
     },
     Command(CBN_SELENDOK),
     [](DestroyedFromSend& t, HWND c) {
       SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
       // The drop-down list is a window of its own, so its handle is fetched in order to click
       // inside it.
       COMBOBOXINFO info;
       GetComboBoxInfo(c, &info);
       t.Click(info.hwndList, 20, 20);
     }},
    {"ComboBoxEditFocused",
     [](DestroyedFromSend& t) {
       // This style has an edit child, to which the combo box hands on the focus it is given.
       HWND c = t.Control(WC_COMBOBOX, CBS_DROPDOWN, {10, 10, 150, 150});
       t.AddStrings(c, CB_ADDSTRING, {"one", "two"});
       return c;
     },
     Command(CBN_SETFOCUS), [](DestroyedFromSend&, HWND c) { SetFocus(c); }},
    {"ComboBoxSelectedItemDeleted",
     [](DestroyedFromSend& t) {
       HWND c = t.Control(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {10, 10, 150, 150});
       t.AddStrings(c, CB_ADDSTRING, {"one", "two"});
       // The deleted item is also the selected one, so the combo box has its selection to settle
       // as well as the item to remove.
       SendMessageA(c, CB_SETCURSEL, 0, 0);
       return c;
     },
     Request(WM_DELETEITEM), [](DestroyedFromSend&, HWND c) { SendMessageA(c, CB_DELETESTRING, 0, 0); }},
    // ---- the edit
    {"EditScrolledByTyping",
     [](DestroyedFromSend& t) { return t.Control(WC_EDIT, ES_AUTOHSCROLL, {10, 10, 60, 30}); },
     Command(EN_HSCROLL),
     [](DestroyedFromSend& t, HWND e) {
       // The edit is 50 wide and the text has 40 characters, so it must scroll partway through;
       // the characters typed after that have no edit to go to.
       SetFocus(e);
       t.Type("a line much longer than the edit is wide");
     }},
    {"EditFull",
     [](DestroyedFromSend& t) {
       HWND e = t.Control(WC_EDIT, ES_AUTOHSCROLL);
       // With room for two characters, replacing the selection with "abc" overruns the limit by
       // one and reports EN_MAXTEXT.
       SendMessageA(e, EM_LIMITTEXT, 2, 0);
       return e;
     },
     Command(EN_MAXTEXT), [](DestroyedFromSend&, HWND e) { SendMessageA(e, EM_REPLACESEL, TRUE, LPARAM("abc")); }},
    // ---- buttons, headers, tabs, tool bars, bars
    {"ButtonClickedIntoFocus",
     [](DestroyedFromSend& t) {
       t.FocusOther();
       // BS_NOTIFY is required for a button to report BN_SETFOCUS.
       return t.Control(WC_BUTTON, BS_PUSHBUTTON | BS_NOTIFY, {10, 10, 90, 40});
     },
     Command(BN_SETFOCUS), [](DestroyedFromSend& t, HWND b) { t.Click(b, 20, 10); }},
    {"HeaderDividerPressed", [](DestroyedFromSend& t) { return t.Header(HDS_FULLDRAG, 1, HDF_STRING); },
     Notify(HDN_BEGINTRACK), [](DestroyedFromSend& t, HWND h) { t.Drag(h, {80, 10}, {120, 10}); }},
    {"HeaderDividerDragged", [](DestroyedFromSend& t) { return t.Header(HDS_FULLDRAG, 1, HDF_STRING); },
     Notify(HDN_TRACK), [](DestroyedFromSend& t, HWND h) { t.Drag(h, {80, 10}, {120, 10}); }},
    {"HeaderDrawnByItsParent", [](DestroyedFromSend& t) { return t.Header(0, 2, HDF_OWNERDRAW); },
     Request(WM_DRAWITEM), [](DestroyedFromSend&, HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    {"TabFocusedByAProgram", [](DestroyedFromSend& t) { return t.Tabs(0); },
     Notify(TCN_SELCHANGING), [](DestroyedFromSend&, HWND tab) { SendMessageA(tab, TCM_SETCURFOCUS, 1, 0); }},
    {"TabClickedWhileAnotherHadTheFocus",
     [](DestroyedFromSend& t) {
       t.FocusOther();
       return t.Tabs(0);
     },
     OtherLosesFocus(),
     [](DestroyedFromSend& t, HWND tab) {
       RECT r{};
       SendMessageA(tab, TCM_GETITEMRECT, 1, LPARAM(&r));
       t.Click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
     }},
    {"TabDrawnByItsParent", [](DestroyedFromSend& t) { return t.Tabs(TCS_OWNERDRAWFIXED); },
     Request(WM_DRAWITEM), [](DestroyedFromSend&, HWND tab) { RedrawWindow(tab, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    {"ToolBarButtonHot",
     [](DestroyedFromSend& t) {
       // The two CCS styles keep the bar in the given rectangle instead of docking it to the
       // host's edge. The flat style gives the buttons a hot state when the mouse is over them.
       HWND bar = t.Control(TOOLBARCLASSNAMEA, TBSTYLE_FLAT | CCS_NOPARENTALIGN | CCS_NORESIZE, {10, 10, 250, 40});
       // A tool bar has to know the size of TBBUTTON before any buttons are added.
       SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
       TBBUTTON b[2];
       for (int i = 0; i < 2; ++i) {
         b[i].iBitmap = -1;
         b[i].idCommand = 700 + i;
         b[i].fsState = TBSTATE_ENABLED;
         b[i].fsStyle = BTNS_BUTTON;
         b[i].iString = INT_PTR("tool");
       }
       SendMessageA(bar, TB_ADDBUTTONSA, 2, LPARAM(b));
       return bar;
     },
     Notify(TBN_HOTITEMCHANGE),
     [](DestroyedFromSend& t, HWND bar) {
       RECT r{};
       SendMessageA(bar, TB_GETITEMRECT, 0, LPARAM(&r));
       const POINT p = t.Screen(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
       t.Display->InjectMouseMove(p.x, p.y);
       t.PumpInput();
     }},
    {"ToolBarDrawnWithItsParent",
     [](DestroyedFromSend& t) {
       // The bar has no buttons, so the custom draw notification comes from drawing the bar
       // itself.
       HWND bar = t.Control(TOOLBARCLASSNAMEA, CCS_NOPARENTALIGN | CCS_NORESIZE, {10, 10, 250, 40});
       SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
       return bar;
     },
     Notify(NM_CUSTOMDRAW), [](DestroyedFromSend&, HWND bar) { RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    {"ScrollBarThumbReleased",
     [](DestroyedFromSend& t) {
       HWND s = t.Control(WC_SCROLLBAR, SBS_HORZ, {10, 10, 250, 30});
       SCROLLINFO si;
       si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
       si.nMin = 0;
       si.nMax = 100;
       si.nPage = 10;
       si.nPos = 0;
       SendMessageA(s, SBM_SETSCROLLINFO, TRUE, LPARAM(&si));
       return s;
     },
     Scroll(SB_THUMBPOSITION),
     [](DestroyedFromSend& t, HWND s) {
       // The bar follows the mouse in a loop of its own until the button comes up.
       const POINT a = t.Screen(s, 24, 10), b = t.Screen(s, 60, 10);
       // The whole drag is queued before pumping: the bar's loop starts inside the button press
       // and ends only when it finds the release.
       t.Display->InjectMouseMove(a.x, a.y);
       t.Display->InjectMouseDown(a.x, a.y);
       t.Display->InjectMouseMove(b.x, b.y);
       t.Display->InjectMouseUp(b.x, b.y);
       t.PumpInput();
     }},
    {"TrackBarClickedWhileAnotherHadTheFocus",
     [](DestroyedFromSend& t) {
       t.FocusOther();
       return t.Control(TRACKBAR_CLASSA, 0, {10, 10, 250, 40});
     },
     OtherLosesFocus(), [](DestroyedFromSend& t, HWND tb) { t.Click(tb, 200, 15); }},
    {"StatusBarDrawnByItsParent",
     [](DestroyedFromSend& t) {
       HWND s = t.Control(STATUSCLASSNAME, CCS_NOPARENTALIGN | CCS_NORESIZE, {10, 10, 250, 30});
       // These are the right edges of the two parts. Both are owner-drawn, so the request for the
       // first destroys the bar with the second still to draw.
       const int edges[] = {100, 200};
       SendMessageA(s, SB_SETPARTS, 2, LPARAM(edges));
       for (int i = 0; i < 2; ++i) SendMessageA(s, SB_SETTEXTA, WPARAM(i) | SBT_OWNERDRAW, 0);
       return s;
     },
     Request(WM_DRAWITEM), [](DestroyedFromSend&, HWND s) { RedrawWindow(s, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    {"TooltipShown",
     [](DestroyedFromSend& t) {
       HWND tip = CreateWindowExA(0, TOOLTIPS_CLASS, "", 0, 0, 0, 0, 0, t.Host, nullptr, nullptr, nullptr);
       TOOLINFOA ti;
       // A tracking tool appears when TTM_TRACKACTIVATE says so, which spares the case any
       // hovering or waiting for a timer.
       ti.uFlags = TTF_TRACK;
       ti.hwnd = t.Host;
       ti.uId = 1;
       ti.lpszText = const_cast<char*>("tip");
       SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&ti));
       return tip;
     },
     Notify(TTN_SHOW),
     [](DestroyedFromSend& t, HWND tip) {
       // The window and id together name the tool, so they must equal those it was added with.
       TOOLINFOA ti;
       ti.hwnd = t.Host;
       ti.uId = 1;
       SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, LPARAM(&ti));
     }},
};

INSTANTIATE_TEST_SUITE_P(Controls, DestroyedFromSend, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wintest
