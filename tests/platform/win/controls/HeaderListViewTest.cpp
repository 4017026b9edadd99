// Headers and list views as a user works them and as the skinned adapters
// read them: dragging a header's divider, pressing its buttons, the order of
// its columns; the list view's four views, its header child announced to
// the list view, choosing items by mouse and keys, resizing columns,
// scrolling and sorting, with the notifications in order.
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

// Codes without a name here stay out of the log: the handler in HeaderTest tests for an empty name
// and returns false for them, leaving the notification unanswered.
std::string HeaderCode(UINT code) {
  switch (code) {
    case HDN_BEGINTRACK: return "begin";
    case HDN_TRACK: return "track";
    case HDN_ENDTRACK: return "end";
    case HDN_ITEMCHANGING: return "changing";
    case HDN_ITEMCHANGED: return "changed";
    case HDN_ITEMCLICK: return "click";
    case HDN_DIVIDERDBLCLICK: return "divider-dblclick";
    default: return "";
  }
}

// Records what a header tells its parent as one string per notification, so that a test can
// compare the whole sequence at once. Positions in the tests follow from MakeHeader: three columns
// of 80 in a control 300 wide and 20 high, so the right edges are at 80, 160 and 240, the last 60
// pixels are bare, and y 10 is mid-height.
class HeaderTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    // Builds entries such as "track 0 90": the code's name, the item, then the width where the
    // notification carries one. Returning true makes *r the answer to the header; it is 1, a
    // refusal, just for the code in RefuseCode.
    Parent = [this](UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m != WM_NOTIFY) return false;
      const auto* nm = reinterpret_cast<NMHEADERA*>(l);
      const std::string code = HeaderCode(nm->hdr.code);
      if (code.empty()) return false;
      std::string e = code + " " + std::to_string(nm->iItem);
      // The width is read only when the mask says it is there, since pitem may be null or describe
      // other fields. A click is logged without it, so its entry is "click 1" whatever else the
      // notification carries.
      if (nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->hdr.code != HDN_ITEMCLICK) e += " " + std::to_string(nm->pitem->cxy);
      Events.push_back(e);
      *r = nm->hdr.code == RefuseCode ? 1 : 0;
      return true;
    };
  }
  // The top is a parameter so that a second header can stand below the first, at 50 instead of 10,
  // and neither covers the other when the mouse is injected.
  HWND MakeHeader(DWORD style, int top = 10) {
    HWND hd = Make(WC_HEADERA, "", style, {10, top, 310, top + 20}, 700);
    const char* names[] = {"Name", "Size", "Kind"};
    for (int i = 0; i < 3; ++i) {
      HDITEMA it;
      it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      it.pszText = const_cast<char*>(names[i]);
      it.cxy = 80;
      it.fmt = HDF_STRING;
      SendMessageA(hd, HDM_INSERTITEMA, i, LPARAM(&it));
    }
    return hd;
  }
  int Width(HWND hd, int i) {
    HDITEMA it;
    it.mask = HDI_WIDTH;
    SendMessageA(hd, HDM_GETITEMA, i, LPARAM(&it));
    return it.cxy;
  }
  RECT ItemRect(HWND hd, int i) {
    RECT r{};
    SendMessageA(hd, HDM_GETITEMRECT, i, LPARAM(&r));
    return r;
  }
  // Holds the notification code to answer with 1. Zero is none of the codes HeaderCode names, so
  // by default nothing is refused.
  UINT RefuseCode = 0;
};

TEST_F(HeaderTest, DraggingADividerResizesItsColumn) {
  HWND hd = MakeHeader(HDS_FULLDRAG);
  // Two steps of 10 pixels from the divider at 80 give widths 90 and 100. With full drag, each
  // step logs its track and then the changing and changed pair, because the width is applied at
  // once.
  Drag(hd, {80, 10}, {100, 10}, 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"begin 0 80", "track 0 90", "changing 0 90", "changed 0 90", "track 0 100",
                                              "changing 0 100", "changed 0 100", "end 0 100"}));
  EXPECT_EQ(Width(hd, 0), 100);
  // The next column has to move with the edge: column 1 now starts where the widened column 0
  // ends.
  EXPECT_EQ(ItemRect(hd, 1).left, 100);
  // Without full drag the column keeps its width until the mouse comes up.
  HWND plain = MakeHeader(0, 50);
  Events.clear();
  // The divider at 160 belongs to column 1, which starts at 80, so the mouse at 150 and 140 means
  // widths 70 and 60. The changing and changed pair comes once, after the end, with the final
  // width.
  Drag(plain, {160, 10}, {140, 10}, 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"begin 1 80", "track 1 70", "track 1 60", "end 1 60", "changing 1 60",
                                              "changed 1 60"}));
  EXPECT_EQ(Width(plain, 1), 60);
  // A parent that refuses to begin keeps the width; past zero a column
  // keeps no width at all.
  RefuseCode = HDN_BEGINTRACK;
  Drag(plain, {60, 10}, {90, 10}, 2);
  EXPECT_EQ(Width(plain, 0), 80);
  RefuseCode = 0;
  // Column 1 now runs from 80 to 140. Its divider is dragged 130 pixels left, which would make the
  // width 60 - 130 = -70; it has to stop at 0.
  Drag(plain, {140, 10}, {10, 10}, 2);
  EXPECT_EQ(Width(plain, 1), 0);
}

// A parent that, hearing a divider's drag begin, opens a window that takes
// the mouse until the button came up (a message clicked away) ends that
// drag: the header neither holds the mouse afterwards nor sizes the column
// as the mouse moves with the button up.
TEST_F(HeaderTest, ADragTakenAsItBeginsNeverTracks) {
  // Both styles are tried because they apply the width at different moments: full drag while the
  // mouse moves, the plain header when the button comes up.
  for (DWORD style : {DWORD(0), DWORD(HDS_FULLDRAG)}) {
    SCOPED_TRACE(style);
    HWND hd = MakeHeader(style);
    // Injected input takes screen positions, so both points are converted from the header's own.
    // The first is on column 0's divider; the second would make that column 120 wide if the drag
    // were still going on.
    const POINT at = Screen(hd, 80, 10), later = Screen(hd, 120, 10);
    // The predicate picks the moment at which the mouse is taken: the parent hearing
    // HDN_BEGINTRACK, when the header has been pressed but has tracked nothing yet.
    EXPECT_TRUE(PressTakenWhenHeard(at, [](UINT m, WPARAM, LPARAM l) {
      return m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == HDN_BEGINTRACK;
    }));
    EXPECT_EQ(GetCapture(), nullptr);
    Display->InjectMouseMove(later.x, later.y);
    Pump();
    EXPECT_EQ(Width(hd, 0), 80);
    DestroyWindow(hd);
    // The next pass presses the same spot. Moving the clock past the double-click time keeps that
    // press from being paired with this one.
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
}

// Column 1 is given no width, so its divider falls on the same pixel as column 0's. The side on
// which the mouse stands has to decide between them: at 77 the divider is column 0's, while at 82
// it is the closed column 1 that would be pulled open.
TEST_F(HeaderTest, HitTestsFindDividersItemsAndNothing) {
  HWND hd = MakeHeader(0);
  HDITEMA zero;
  zero.mask = HDI_WIDTH;
  zero.cxy = 0;
  SendMessageA(hd, HDM_SETITEMA, 1, LPARAM(&zero));
  struct Case {
    POINT Pt;
    int Item;
    UINT Flags;
  };
  // Columns 0..80, 80..80 (none), 80..160.
  const Case cases[] = {{{40, 10}, 0, HHT_ONHEADER},  {{77, 10}, 0, HHT_ONDIVIDER},   {{82, 10}, 1, HHT_ONDIVOPEN},
                        {{120, 10}, 2, HHT_ONHEADER}, {{158, 10}, 2, HHT_ONDIVIDER},  {{250, 10}, -1, HHT_NOWHERE},
                        {{40, -3}, -1, HHT_ABOVE},    {{400, 10}, -1, HHT_TORIGHT}};
  for (const Case& c : cases) {
    HDHITTESTINFO info;
    info.pt = c.Pt;
    // The message gives its answer twice, the item as its result and the place in info.flags, and
    // the two have to agree. Where no item is hit the result is -1.
    EXPECT_EQ(SendMessageA(hd, HDM_HITTEST, 0, LPARAM(&info)), c.Item) << c.Pt.x << "," << c.Pt.y;
    EXPECT_EQ(info.flags, c.Flags) << c.Pt.x << "," << c.Pt.y;
  }
  // The height it takes of a rectangle: a line of text and its frame.
  RECT area{0, 0, 200, 100};
  WINDOWPOS wp;
  // HDM_LAYOUT reads the rectangle and writes to both structures: the position for the header goes
  // into wp, and area is cut down to what is left under it.
  HDLAYOUT layout{&area, &wp};
  SendMessageA(hd, HDM_LAYOUT, 0, LPARAM(&layout));
  // The top of what remains equals the header's height, so a window placed in area starts directly
  // below the header. The width is that of the rectangle asked about, not of this header.
  EXPECT_EQ(wp.cy, area.top);
  EXPECT_GT(wp.cy, 14);
  EXPECT_EQ(wp.cx, 200);
}

TEST_F(HeaderTest, ButtonsOrderAndLook) {
  HWND hd = MakeHeader(HDS_BUTTONS);
  Click(hd, 120, 10);
  EXPECT_EQ(Events, (std::vector<std::string>{"click 1"}));
  // Pressed and dragged off, no click.
  Events.clear();
  // The mouse goes down on column 1 and comes up at y 60, well under the 20 pixel header, so the
  // button is released outside and nothing is logged.
  Drag(hd, {120, 10}, {120, 60}, 2);
  EXPECT_TRUE(Events.empty());
  // Pressed, it shows sunken: a shadow line where the raised face is light.
  EXPECT_EQ(Pixel(hd, 80, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The button is held down while the pixel is read. The point (80, 0) is the top left corner of
  // column 1's button, where the raised and the sunken frame differ in colour.
  Press(hd, {120, 10});
  EXPECT_EQ(Pixel(hd, 80, 0), GetSysColor(COLOR_BTNSHADOW));
  Release(hd, {120, 10});
  // Shown in another order, the rectangles follow it.
  const int order[] = {2, 0, 1};
  EXPECT_TRUE(SendMessageA(hd, HDM_SETORDERARRAY, 3, LPARAM(order)));
  EXPECT_EQ(ItemRect(hd, 2).left, 0);
  EXPECT_EQ(ItemRect(hd, 0).left, 80);
  EXPECT_EQ(SendMessageA(hd, HDM_ORDERTOINDEX, 0, 0), 2);
  int back[3] = {};
  EXPECT_TRUE(SendMessageA(hd, HDM_GETORDERARRAY, 3, LPARAM(back)));
  EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 0, 1}));
  // Not a permutation, as item 0 comes twice and item 2 is absent, so the header must refuse it.
  const int bad[] = {0, 0, 1};
  EXPECT_FALSE(SendMessageA(hd, HDM_SETORDERARRAY, 3, LPARAM(bad)));
  // A sort arrow sits right of its label.
  HDITEMA it;
  // The mask names the format alone, which leaves the item's text and width as they were.
  it.mask = HDI_FORMAT;
  it.fmt = HDF_STRING | HDF_SORTUP;
  SendMessageA(hd, HDM_SETITEMA, 2, LPARAM(&it));
  // Item 2 is shown first since the reordering, so its arrow is looked for inside the leftmost 80
  // pixels, to the right of the short label.
  EXPECT_GT(CountPixels(hd, {28, 2, 50, 18}, GetSysColor(COLOR_BTNSHADOW)), 10);
}

// ---------------------------------------------------------------- list view

const char* const kFiles[] = {"alpha.kro", "bravo.tif", "charlie.raw", "delta.kro", "echo.tif",
                              "foxtrot.raw", "golf.kro", "hotel.tif", "india.raw", "juliet.kro"};

// Logs the list view's notifications as strings and offers shorthands for building a list,
// clicking items and reading its selection and focus. Events, Record and Refuse are shared by the
// lists of one test, so a test with two lists gets both in one log.
class ListViewTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Parent = [this](UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m != WM_NOTIFY) return false;
      const auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
      std::string e;
      switch (nm->hdr.code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED: {
          // The exclusive or leaves just the bits that differ. An item already selected that also
          // gets the focus is therefore logged as "+focus" alone, without a second "+sel".
          const UINT changed = nm->uNewState ^ nm->uOldState;
          e = std::string(nm->hdr.code == LVN_ITEMCHANGING ? "changing " : "changed ") + std::to_string(nm->iItem) +
              ((changed & LVIS_SELECTED) ? ((nm->uNewState & LVIS_SELECTED) ? " +sel" : " -sel") : "") +
              ((changed & LVIS_FOCUSED) ? ((nm->uNewState & LVIS_FOCUSED) ? " +focus" : " -focus") : "");
          *r = nm->hdr.code == LVN_ITEMCHANGING && nm->iItem == Refuse ? 1 : 0;
          break;
        }
        case LVN_COLUMNCLICK: e = "column " + std::to_string(nm->iSubItem); break;
        case LVN_ITEMACTIVATE: e = "activate " + std::to_string(nm->iItem); break;
        // The click notifications carry an NMITEMACTIVATE, so the item is read through that type
        // and not through the one used for state changes.
        case NM_CLICK: e = "click " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem); break;
        case NM_DBLCLK: e = "dblclick " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem); break;
        default: return false;
      }
      // With Record off the handler still claims the notification and still gives its answer; only
      // the log is left alone.
      if (Record) Events.push_back(e);
      return true;
    };
  }
  // The columns take 240 of the default 300 pixels, leaving bare background at the right. They are
  // inserted whatever the view, so a list made with icons has them ready when it is switched to
  // the report. With more than ten items the names repeat, while lParam goes on rising from 1000.
  HWND MakeList(DWORD style, RECT r = {10, 10, 310, 210}, int items = 10) {
    HWND l = Make(WC_LISTVIEWA, "", style | WS_TABSTOP, r, 600);
    const char* cols[] = {"Name", "Size", "Kind"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNA col;
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = const_cast<char*>(cols[c]);
      col.cx = 80;
      SendMessageA(l, LVM_INSERTCOLUMNA, c, LPARAM(&col));
    }
    for (int i = 0; i < items; ++i) {
      LVITEMA it;
      it.mask = LVIF_TEXT | LVIF_PARAM;
      it.iItem = i;
      it.pszText = const_cast<char*>(kFiles[i % 10]);
      it.lParam = 1000 + i;
      SendMessageA(l, LVM_INSERTITEMA, 0, LPARAM(&it));
      // Held in a named string because sub.pszText points into it while the message is handled.
      const std::string size = std::to_string(i * 10) + " KB";
      LVITEMA sub;
      sub.iSubItem = 1;
      sub.pszText = const_cast<char*>(size.c_str());
      SendMessageA(l, LVM_SETITEMTEXTA, i, LPARAM(&sub));
    }
    return l;
  }
  RECT ItemRect(HWND l, int i, int code = LVIR_BOUNDS) {
    RECT r{};
    // The rectangle goes both ways: left carries in which part of the item is wanted, and the
    // answer overwrites it.
    r.left = code;
    SendMessageA(l, LVM_GETITEMRECT, i, LPARAM(&r));
    return r;
  }
  // Clicks 5 pixels into the label, at mid-height, with the given keys held. The keys go down
  // through the display before the click and come up after it, so the list sees them as held while
  // it handles the press.
  void ClickItem(HWND l, int i, std::initializer_list<uint8_t> mods = {}) {
    const RECT r = ItemRect(l, i, LVIR_LABEL);
    for (uint8_t m : mods) Display->InjectKeyDown(m);
    Click(l, r.left + 5, (r.top + r.bottom) / 2);
    for (uint8_t m : mods) Display->InjectKeyUp(m);
    PumpInput();
    // Without this, two calls close together could be taken as a double click, which would change
    // the log and activate the item.
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
  std::vector<int> Selected(HWND l) {
    std::vector<int> out;
    // Each search starts after the item found last, and -1 starts before the first. The loop ends
    // when the list answers -1, so the indexes come out in rising order and an empty selection
    // gives an empty vector.
    for (int i = -1; (i = int(SendMessageA(l, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED))) >= 0;) out.push_back(i);
    return out;
  }
  // Gives -1 when no item has the focus.
  int Focused(HWND l) { return int(SendMessageA(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)); }
  bool Record = true;
  // The item whose LVN_ITEMCHANGING is answered with 1, which keeps the change from happening.
  // LVN_ITEMCHANGED gets 0, as it only reports what is done.
  int Refuse = -1;
};

// The list view's procedure, replaced as an adapter replaces it, to see
// what reaches the list view itself.
std::vector<std::pair<UINT, HWND>> gListMessages;
// The procedure that WatchList replaced. WatchList passes each message on to it, so the list view
// goes on working while it is watched.
WNDPROC gListPrev = nullptr;
LRESULT WatchList(HWND h, UINT m, WPARAM w, LPARAM l) {
  // WM_PARENTNOTIFY packs the event into the low word of wParam; for WM_CREATE, lParam is the
  // handle of the new child.
  if (m == WM_PARENTNOTIFY) gListMessages.emplace_back(UINT(LOWORD(w)), reinterpret_cast<HWND>(l));
  return CallWindowProcA(gListPrev, h, m, w, l);
}

TEST_F(ListViewTest, TheReportsHeaderIsAChildAnnouncedWhenItIsMade) {
  HWND l = MakeList(LVS_ICON);
  EXPECT_EQ(SendMessageA(l, LVM_GETHEADER, 0, 0), 0);
  // Emptied before the procedure is replaced, so that what is counted below comes from the change
  // of view alone.
  gListMessages.clear();
  gListPrev = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(l, GWLP_WNDPROC, LONG_PTR(&WatchList)));
  SendMessageA(l, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
  HWND header = reinterpret_cast<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(FindWindowExA(l, nullptr, WC_HEADERA, nullptr), header);
  ASSERT_EQ(gListMessages.size(), 1u);
  EXPECT_EQ(gListMessages[0], (std::pair<UINT, HWND>{WM_CREATE, header}));
  // The three columns were inserted while there was no header, so the header has to be given them
  // when it is made.
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(IsWindowVisible(header));
  // The report starts under it; other views hide it.
  RECT hr;
  GetClientRect(header, &hr);
  EXPECT_EQ(ItemRect(l, 0).top, hr.bottom);
  SendMessageA(l, LVM_SETVIEW, LV_VIEW_LIST, 0);
  EXPECT_FALSE(IsWindowVisible(header));
  EXPECT_EQ(SendMessageA(l, LVM_GETVIEW, 0, 0), LV_VIEW_LIST);
  // The list's own procedure is put back before the fixture takes the window down, so its last
  // messages are not logged.
  SetWindowLongPtrA(l, GWLP_WNDPROC, LONG_PTR(gListPrev));
}

TEST_F(ListViewTest, EachViewLaysItsItemsOut) {
  struct Case {
    DWORD Style;
    DWORD View;
    // True for the two views that fill downwards: item 1 has the same left edge and starts where
    // item 0 ends. The icon views fill across, with the same top edge instead.
    bool SecondBelow;  // item 1 below item 0 (else beside it)
  };
  const Case cases[] = {{LVS_REPORT, LV_VIEW_DETAILS, true},
                        {LVS_LIST, LV_VIEW_LIST, true},
                        {LVS_SMALLICON, LV_VIEW_SMALLICON, false},
                        {LVS_ICON, LV_VIEW_ICON, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.View);
    HWND l = MakeList(c.Style);
    // The view is never set here, so it has to follow from the window style.
    EXPECT_EQ(SendMessageA(l, LVM_GETVIEW, 0, 0), LRESULT(c.View));
    const RECT a = ItemRect(l, 0), b = ItemRect(l, 1);
    if (c.SecondBelow) {
      EXPECT_EQ(b.top, a.bottom);
      EXPECT_EQ(b.left, a.left);
    } else {
      EXPECT_EQ(b.left, a.right);
      EXPECT_EQ(b.top, a.top);
    }
    // The label lies right of the icon, or below it in the icon view.
    const RECT icon = ItemRect(l, 0, LVIR_ICON), label = ItemRect(l, 0, LVIR_LABEL);
    if (c.View == LV_VIEW_ICON) {
      // In the icon view an item's bounds are its whole cell on the spacing grid, not just the
      // picture and label.
      EXPECT_EQ(a.right - a.left, GetSystemMetrics(SM_CXICONSPACING));
      EXPECT_GT(label.top, icon.bottom);
    } else {
      EXPECT_GE(label.left, icon.right);
    }
    // Hit testing finds the item under its label.
    LVHITTESTINFO hit;
    hit.pt = {label.left + 2, (label.top + label.bottom) / 2};
    EXPECT_EQ(SendMessageA(l, LVM_HITTEST, 0, LPARAM(&hit)), 0);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    // The next case makes its list at the same place, so this one has to go first.
    DestroyWindow(l);
  }
}

TEST_F(ListViewTest, ChoosingItemsWithTheMouse) {
  HWND l = MakeList(LVS_REPORT);
  ClickItem(l, 1);
  // The order matters: the selection changes before the focus, a changing comes before its
  // changed, and the click is told last, when the list already shows the new state.
  EXPECT_EQ(Events, (std::vector<std::string>{"changing 1 +sel", "changed 1 +sel", "changing 1 +focus",
                                              "changed 1 +focus", "click 1"}));
  // Ctrl adds item 3 to item 1 and also makes 3 the start of a range. The Shift click on 5 then
  // selects 3 to 5 and drops item 1. Ctrl on 4 takes it out again but leaves the focus there.
  ClickItem(l, 3, {VK_CONTROL});
  EXPECT_EQ(Selected(l), (std::vector<int>{1, 3}));
  ClickItem(l, 5, {VK_SHIFT});
  EXPECT_EQ(Selected(l), (std::vector<int>{3, 4, 5}));
  ClickItem(l, 4, {VK_CONTROL});
  EXPECT_EQ(Selected(l), (std::vector<int>{3, 5}));
  EXPECT_EQ(Focused(l), 4);
  // A plain click chooses one again; a click on nothing chooses none.
  ClickItem(l, 0);
  EXPECT_EQ(Selected(l), (std::vector<int>{0}));
  Click(l, 150, 190);
  EXPECT_TRUE(Selected(l).empty());
  // A parent may refuse a change.
  Refuse = 2;
  // The click on nothing just emptied the selection, so an empty result here shows that the
  // refused item was not selected.
  ClickItem(l, 2);
  EXPECT_TRUE(Selected(l).empty());
  // A double click activates.
  Refuse = -1;
  Events.clear();
  const RECT r = ItemRect(l, 6, LVIR_LABEL);
  const POINT p = Screen(l, r.left + 5, (r.top + r.bottom) / 2);
  // Injected directly, since ClickItem moves the clock on after its click and the two would no
  // longer make a double click.
  Display->InjectClick(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  PumpInput();
  // Searched for rather than compared as a whole, because the same two clicks also log state
  // changes and a single click.
  EXPECT_NE(std::find(Events.begin(), Events.end(), "dblclick 6"), Events.end());
  EXPECT_NE(std::find(Events.begin(), Events.end(), "activate 6"), Events.end());
  // LVS_SINGLESEL keeps one.
  HWND single = MakeList(LVS_REPORT | LVS_SINGLESEL, {320, 10, 620, 210});
  ClickItem(single, 1);
  // With a single selection Ctrl cannot add: item 2 replaces item 1.
  ClickItem(single, 2, {VK_CONTROL});
  EXPECT_EQ(Selected(single), (std::vector<int>{2}));
}

TEST_F(ListViewTest, ChoosingItemsWithTheKeys) {
  // Only 100 pixels high, so the 30 rows do not fit and the focus has to pull the view along.
  HWND l = MakeList(LVS_REPORT, {10, 10, 310, 110}, 30);
  SetFocus(l);
  // The moves below are judged by selection and focus; recording starts again just before Return,
  // whose notification is the one of interest.
  Record = false;
  Key(VK_DOWN);  // nothing focused yet: the first
  EXPECT_EQ(Selected(l), (std::vector<int>{0}));
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Selected(l), (std::vector<int>{2}));
  // Shift extends from item 2, where the last plain move left the start of the range, so two steps
  // select 2 to 4.
  Chord({VK_SHIFT}, VK_DOWN);
  Chord({VK_SHIFT}, VK_DOWN);
  EXPECT_EQ(Selected(l), (std::vector<int>{2, 3, 4}));
  Chord({VK_CONTROL}, VK_DOWN);  // the focus moves alone
  EXPECT_EQ(Focused(l), 5);
  Chord({VK_CONTROL}, VK_SPACE);  // and Ctrl+Space adds it
  EXPECT_EQ(Selected(l), (std::vector<int>{2, 3, 4, 5}));
  Key(VK_END);
  EXPECT_EQ(Selected(l), (std::vector<int>{29}));
  // The view follows the focus.
  const LRESULT perPage = SendMessageA(l, LVM_GETCOUNTPERPAGE, 0, 0);
  // The last row is at the bottom of a full page. With 5 rows to a page, for instance, the top one
  // would be 30 - 5 = 25.
  EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 30 - perPage);
  Key(VK_HOME);
  EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 0);
  Key(VK_NEXT);
  // From the top, Page Down goes to the last row that fits whole and not a page further: with 5
  // rows to a page, the focus is on item 4.
  EXPECT_EQ(Focused(l), perPage - 1);
  Record = true;
  Key(VK_RETURN);
  EXPECT_EQ(Events.back(), "activate " + std::to_string(perPage - 1));
  // In the list view Right moves a column across.
  HWND list = MakeList(LVS_LIST, {320, 10, 620, 110}, 30);
  SetFocus(list);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  // In this view the count per page covers all the columns on show, so it is divided by how many
  // fit in 300 pixels, at least one. With items 100 wide and a count of 15 that is 15 / 3 = 5
  // rows, and Right from item 0 lands on item 5, beside it.
  const LRESULT rows = SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0) / std::max<LRESULT>(1, 300 / (ItemRect(list, 0).right - ItemRect(list, 0).left));
  EXPECT_EQ(Focused(list), rows);
}

TEST_F(ListViewTest, ColumnsResizeByTheirDividersAndClick) {
  HWND l = MakeList(LVS_REPORT);
  HWND header = reinterpret_cast<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
  RECT sub{};
  // As input, top is the column and left the part wanted. The answer overwrites both, so they are
  // set again before the second call.
  sub.top = 1;
  sub.left = LVIR_BOUNDS;
  SendMessageA(l, LVM_GETSUBITEMRECT, 0, LPARAM(&sub));
  EXPECT_EQ(sub.left, 80);
  Drag(header, {80, 8}, {130, 8}, 5);
  EXPECT_EQ(SendMessageA(l, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  sub.top = 1;
  sub.left = LVIR_BOUNDS;
  SendMessageA(l, LVM_GETSUBITEMRECT, 0, LPARAM(&sub));
  EXPECT_EQ(sub.left, 130);
  // Its header's click is the list view's column click.
  Events.clear();
  // After the drag, column 1 runs from 130 to 210, so x 150 is on its label and clear of the
  // dividers.
  Click(header, 150, 8);
  EXPECT_EQ(Events, (std::vector<std::string>{"column 1"}));
  // A column sized to its contents, or to fill the row.
  SendMessageA(l, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(WORD(LVSCW_AUTOSIZE), 0));
  const LRESULT fit = SendMessageA(l, LVM_GETCOLUMNWIDTH, 1, 0);
  EXPECT_GT(fit, 20);
  EXPECT_LT(fit, 80);
  SendMessageA(l, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(WORD(LVSCW_AUTOSIZE_USEHEADER), 0));
  RECT client;
  GetClientRect(l, &client);
  // The last column takes what the others leave: if the fitted one came to 50, it would be 300 -
  // 130 - 50 = 120.
  EXPECT_EQ(130 + fit + SendMessageA(l, LVM_GETCOLUMNWIDTH, 2, 0), client.right);
}

TEST_F(ListViewTest, ScrollingBySteppingRowsAndPixels) {
  HWND l = MakeList(LVS_REPORT, {10, 10, 310, 110}, 30);
  // Taken from the list itself, so the scrolling below is in whole rows whatever the font's
  // height.
  const int rowHeight = ItemRect(l, 1).top - ItemRect(l, 0).top;
  const int headerBottom = ItemRect(l, 0).top;
  SendMessageA(l, LVM_SCROLL, 0, 3 * rowHeight);
  EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 3);
  EXPECT_EQ(ItemRect(l, 3).top, headerBottom);
  // The vertical scroll bar counts rows, not pixels, which is why the thumb position of 10 sent
  // below makes item 10 the top one.
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 3);
  SendMessageA(l, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 4);
  SendMessageA(l, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
  EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 10);
  SendMessageA(l, LVM_ENSUREVISIBLE, 0, FALSE);
  EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 0);
  // Across, by pixels, with the header following.
  SendMessageA(l, LVM_SETCOLUMNWIDTH, 2, 300);
  SendMessageA(l, LVM_SCROLL, 50, 0);
  EXPECT_EQ(ItemRect(l, 0).left, -50);
  HWND header = reinterpret_cast<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
  RECT hr;
  GetWindowRect(header, &hr);
  POINT origin{0, 0};
  // The header's rectangle is in screen coordinates; taking off the list's client origin gives its
  // place inside the list.
  ClientToScreen(l, &origin);
  EXPECT_EQ(hr.left - origin.x, -50);
  // The icon view scrolls by pixels.
  HWND icons = MakeList(LVS_ICON, {320, 10, 420, 110}, 10);
  POINT o{};
  SendMessageA(icons, LVM_SCROLL, 0, 30);
  SendMessageA(icons, LVM_GETORIGIN, 0, LPARAM(&o));
  EXPECT_EQ(o.y, 30);
  EXPECT_EQ(ItemRect(icons, 0).top, -30);
}

TEST_F(ListViewTest, ColoursSortingAndFinding) {
  HWND l = MakeList(LVS_REPORT);
  SendMessageA(l, LVM_SETBKCOLOR, 0, RGB(10, 200, 30));
  EXPECT_EQ(SendMessageA(l, LVM_GETBKCOLOR, 0, 0), RGB(10, 200, 30));
  // x 280 is to the right of the columns, which end at 240, so no text or grid of items is under
  // this pixel.
  EXPECT_EQ(Pixel(l, 280, 180), RGB(10, 200, 30));
  SendMessageA(l, LVM_SETTEXTCOLOR, 0, RGB(200, 0, 0));
  const RECT label = ItemRect(l, 0, LVIR_LABEL);
  EXPECT_GT(CountPixels(l, label, RGB(200, 0, 0)), 10);
  // Sorting by data, backwards.
  SendMessageA(l, LVM_SORTITEMS, 0, LPARAM(+[](LPARAM a, LPARAM b, LPARAM) { return int(b - a); }));
  LVITEMA it;
  it.mask = LVIF_PARAM;
  it.iItem = 0;
  SendMessageA(l, LVM_GETITEMA, 0, LPARAM(&it));
  EXPECT_EQ(it.lParam, 1009);
  // Found by data, by a whole label and by its start.
  LVFINDINFOA fi;
  fi.flags = LVFI_PARAM;
  fi.lParam = 1003;
  // After the reversal an item once at i is at 9 - i: 1003 is at 6, and "echo.tif", once at 4, is
  // at 5. The upper-case search text shows that case does not count.
  EXPECT_EQ(SendMessageA(l, LVM_FINDITEMA, WPARAM(-1), LPARAM(&fi)), 6);
  fi.flags = LVFI_STRING;
  fi.psz = "ECHO.TIF";
  EXPECT_EQ(SendMessageA(l, LVM_FINDITEMA, WPARAM(-1), LPARAM(&fi)), 5);
  fi.flags = LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP;
  fi.psz = "go";
  // The search starts after item 8, finds no match in item 9, and wraps to the start, where
  // "golf.kro" is at 9 - 6 = 3.
  EXPECT_EQ(SendMessageA(l, LVM_FINDITEMA, 8, LPARAM(&fi)), 3);
  // Inserted into a sorted list, an item takes its place.
  HWND sorted = MakeList(LVS_REPORT | LVS_SORTASCENDING, {320, 10, 620, 210}, 0);
  for (const char* s : {"mike", "alpha", "zulu", "kilo"}) {
    LVITEMA add;
    add.mask = LVIF_TEXT;
    // The index asked for is far past the end and gives way to the sort order: alpha, kilo, mike,
    // zulu, which puts "kilo" at 1.
    add.iItem = 99;
    add.pszText = const_cast<char*>(s);
    SendMessageA(sorted, LVM_INSERTITEMA, 0, LPARAM(&add));
  }
  char buf[16];
  LVITEMA get;
  get.pszText = buf;
  get.cchTextMax = sizeof buf;
  SendMessageA(sorted, LVM_GETITEMTEXTA, 1, LPARAM(&get));
  EXPECT_STREQ(buf, "kilo");
}

}  // namespace
}  // namespace wintest
