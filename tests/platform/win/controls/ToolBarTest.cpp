// Tool bars as a user works them and as the skinned adapters read them:
// the buttons' places, clicks, check and group buttons, drop-downs, hot
// tracking, and the parent's custom drawing, with what the parent hears.
#include "platform/win/controls/ToolBar.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

// Builds four 16 x 16 images, each a 12 x 12 coloured square in a 2-pixel border of magenta.
// Magenta is the mask key, so the border ends up transparent and the bar's own colour shows there.
// The caller owns the list and must destroy it.
HIMAGELIST ColourImages() {
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
  HDC screen = GetDC(nullptr);
  for (COLORREF c : {RGB(200, 0, 0), RGB(0, 140, 0), RGB(0, 0, 200), RGB(200, 160, 0)}) {
    // Made from the screen DC, not from `mem`: a fresh memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 16, 16};
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(mem, &all, key);
    DeleteObject(key);
    RECT in{2, 2, 14, 14};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(mem, &in, br);
    DeleteObject(br);
    // The bitmap has to leave the DC before it goes to the image list, which can't read one that
    // is still selected. The list keeps its own copy, so `bmp` can be deleted straight after.
    SelectObject(mem, old);
    DeleteDC(mem);
    ImageList_AddMasked(il, bmp, RGB(255, 0, 255));
    DeleteObject(bmp);
  }
  ReleaseDC(nullptr, screen);
  return il;
}

// Each test makes its bar with MakeBar and reads what the parent heard from `Events`, as short
// strings that name buttons by command id, not by index.
class ToolBarTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Images = ColourImages();
    // Returning true marks the message as handled, with `*r` as the answer. `DropDownAnswer` and
    // `CustomDraw` are looked up when a message arrives, so a test may change them after the bar
    // exists.
    Parent = [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      // Only commands from the current `Bar` count; the notifications below are taken from
      // whichever control sends them.
      if (m == WM_COMMAND && reinterpret_cast<HWND>(l) == Bar) {
        Events.push_back("command " + std::to_string(LOWORD(w)));
        return true;
      }
      if (m != WM_NOTIFY) return false;
      const auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->code == TBN_DROPDOWN) {
        const auto* tb = reinterpret_cast<const NMTOOLBARA*>(l);
        Events.push_back("dropdown " + std::to_string(tb->iItem));
        *r = DropDownAnswer;
        return true;
      }
      if (nm->code == TBN_DELETINGBUTTON) {
        Events.push_back("deleting " + std::to_string(reinterpret_cast<const NMTOOLBARA*>(l)->iItem));
        return true;
      }
      if (nm->code == TBN_HOTITEMCHANGE) {
        const auto* hot = reinterpret_cast<const NMTBHOTITEM*>(l);
        Events.push_back("hot " + std::to_string(hot->idOld) + ">" + std::to_string(hot->idNew));
        return true;
      }
      // With no `CustomDraw` set the notification goes unhandled, and the bar draws itself.
      if (nm->code == NM_CUSTOMDRAW && CustomDraw) {
        *r = CustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(l));
        return true;
      }
      return false;
    };
  }
  void TearDown() override {
    CommonControlsTest::TearDown();
    // A tool bar doesn't own its image list, so the fixture frees it, and only after the base
    // class has finished its own teardown.
    ImageList_Destroy(Images);
  }
  // Open, Save (disabled), a separator, Bold (check), Left/Right (a check
  // group), Tiles (drop-down), Menu (whole drop-down).
  HWND MakeBar(DWORD style, RECT r = {10, 10, 600, 60}, DWORD exStyle = TBSTYLE_EX_DRAWDDARROWS) {
    // These two CCS styles keep the bar in the rectangle `r`; without them it would stretch along
    // the top of its parent, as the last test shows. `Bar` is simply overwritten, so a test
    // wanting a second bar destroys the first one itself.
    Bar = Make(TOOLBARCLASSNAMEA, "", style | CCS_NOPARENTALIGN | CCS_NORESIZE, r, 900);
    SendMessageA(Bar, TB_SETIMAGELIST, 0, LPARAM(Images));
    SendMessageA(Bar, TB_SETEXTENDEDSTYLE, 0, exStyle);
    const BYTE styles[] = {BTNS_BUTTON, BTNS_BUTTON, BTNS_SEP, BTNS_CHECK, BTNS_CHECKGROUP, BTNS_CHECKGROUP,
                           BTNS_DROPDOWN, BTNS_WHOLEDROPDOWN};
    TBBUTTON b[8];
    for (int i = 0; i < 8; ++i) {
      // For a separator this field is a width, not an image, and 0 asks for the default. The
      // others cycle through the four images: button 6 gets image 2.
      b[i].iBitmap = styles[i] == BTNS_SEP ? 0 : i % 4;
      // Command and data follow from the index: button 3 has command 103 and data 503. The
      // expected strings in the tests rely on this.
      b[i].idCommand = 100 + i;
      b[i].fsState = i == 1 ? 0 : TBSTATE_ENABLED;
      b[i].fsStyle = styles[i];
      b[i].dwData = 500 + i;
      b[i].iString = -1;
    }
    SendMessageA(Bar, TB_ADDBUTTONSA, 8, LPARAM(b));
    return Bar;
  }
  RECT ItemRect(int i) {
    RECT r{};
    SendMessageA(Bar, TB_GETITEMRECT, i, LPARAM(&r));
    return r;
  }
  // Takes an index; `dx` shifts the click sideways from the button's centre, to reach the arrow of
  // a drop-down. The clock then moves past the double-click time, so that a second click on the
  // same button counts as a new single click.
  void ClickButton(int i, int dx = 0) {
    const RECT r = ItemRect(i);
    Click(Bar, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2);
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
  // Takes a command id, unlike ItemRect and ClickButton, which take an index.
  bool Checked(int id) { return SendMessageA(Bar, TB_ISBUTTONCHECKED, id, 0) != 0; }

  HIMAGELIST Images = nullptr;
  HWND Bar = nullptr;
  LRESULT DropDownAnswer = TBDDRET_DEFAULT;
  std::function<LRESULT(NMTBCUSTOMDRAW*)> CustomDraw;
};

TEST_F(ToolBarTest, ButtonsLieSideBySideAndWrap) {
  MakeBar(0);
  // The default 24 x 22 buttons under the 2-pixel divider.
  const RECT first = ItemRect(0), sep = ItemRect(2), drop = ItemRect(6), whole = ItemRect(7);
  EXPECT_EQ(std::vector<LONG>({first.left, first.top, first.right, first.bottom}), std::vector<LONG>({0, 2, 24, 24}));
  EXPECT_EQ(sep.right - sep.left, 8);
  // Two buttons and the separator come before it: 24 + 24 + 8 = 56.
  EXPECT_EQ(ItemRect(3).left, 56);
  // The arrow adds 14 pixels to the face, because MakeBar turns on TBSTYLE_EX_DRAWDDARROWS by
  // default.
  EXPECT_EQ(drop.right - drop.left, 24 + 14);
  EXPECT_EQ(whole.right - whole.left, 24 + 14);
  EXPECT_EQ(SendMessageA(Bar, TB_GETBUTTONSIZE, 0, 0), MAKELONG(24, 22));
  // Smaller buttons asked for are no smaller than an image and its padding.
  SendMessageA(Bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(SendMessageA(Bar, TB_GETBUTTONSIZE, 0, 0), MAKELONG(16 + 7, 16 + 6));
  // Back to the default size, so the row count is taken with the usual buttons.
  SendMessageA(Bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
  EXPECT_EQ(SendMessageA(Bar, TB_GETROWS, 0, 0), 1);
  // What an adapter reads of a button.
  TBBUTTON b;
  ASSERT_TRUE(SendMessageA(Bar, TB_GETBUTTON, 3, LPARAM(&b)));
  EXPECT_EQ(b.idCommand, 103);
  EXPECT_EQ(b.fsStyle, BTNS_CHECK);
  EXPECT_EQ(b.dwData, DWORD_PTR(503));
  EXPECT_EQ(SendMessageA(Bar, TB_BUTTONCOUNT, 0, 0), 8);
  EXPECT_EQ(SendMessageA(Bar, TB_COMMANDTOINDEX, 106, 0), 6);
  // A narrow wrapable bar takes more rows.
  DestroyWindow(Bar);
  // The bar is 100 pixels wide. Buttons 0 to 3 end at 56 + 24 = 80, and button 4 would end at 104,
  // so it starts the second row.
  MakeBar(TBSTYLE_WRAPABLE, {10, 10, 110, 100});
  EXPECT_GE(SendMessageA(Bar, TB_GETROWS, 0, 0), 2);
  EXPECT_EQ(ItemRect(3).top, ItemRect(0).top);
  EXPECT_EQ(ItemRect(4).top, ItemRect(0).bottom);
  EXPECT_EQ(ItemRect(4).left, 0);
}

TEST_F(ToolBarTest, ClicksCommandTheParentAndCheckButtonsToggle) {
  MakeBar(0);
  ClickButton(0);
  ClickButton(1);  // disabled
  ClickButton(3);
  EXPECT_EQ(Events, (std::vector<std::string>{"command 100", "command 103"}));
  EXPECT_TRUE(Checked(103));
  ClickButton(3);
  EXPECT_FALSE(Checked(103));
  // A check group keeps one down; its checked button stays down.
  ClickButton(4);
  ClickButton(5);
  EXPECT_FALSE(Checked(104));
  EXPECT_TRUE(Checked(105));
  ClickButton(5);
  EXPECT_TRUE(Checked(105));
  // Pressed and dragged away: no command, and the button comes back up.
  Events.clear();
  const RECT r = ItemRect(0);
  // The bar is 50 pixels high, so a release 150 pixels below the button's top lies well outside
  // it.
  Drag(Bar, {r.left + 5, r.top + 5}, {r.left + 5, r.top + 150}, 3);
  EXPECT_TRUE(Events.empty());
  // A pressed button shows sunken while held.
  Press(Bar, {r.left + 5, r.top + 5});
  EXPECT_EQ(Pixel(Bar, r.left, r.top), GetSysColor(COLOR_BTNSHADOW));
  Release(Bar, {r.left + 5, r.top + 5});
  EXPECT_EQ(Pixel(Bar, r.left, r.top), GetSysColor(COLOR_3DLIGHT));
}

TEST_F(ToolBarTest, DropDownsAskTheParent) {
  MakeBar(0);
  const RECT drop = ItemRect(6);
  // The button is 38 wide, so `dx` is 19 - 4 = 15 and the click lands 34 pixels in, within the
  // arrow's 24 to 38. The next click, at 19 - 8 = 11, is on the face.
  ClickButton(6, (drop.right - drop.left) / 2 - 4);  // the arrow
  ClickButton(6, -8);                                // the face
  ClickButton(7);                                    // the whole button drops down
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown 106", "command 106", "dropdown 107"}));
  // A parent that answers "treat as pressed" gets the command too.
  DropDownAnswer = TBDDRET_TREATPRESSED;
  Events.clear();
  ClickButton(7);
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown 107", "command 107"}));
}

TEST_F(ToolBarTest, FlatButtonsRiseUnderTheMouse) {
  MakeBar(TBSTYLE_FLAT);
  const RECT r = ItemRect(0);
  EXPECT_EQ(Pixel(Bar, r.left, r.top), GetSysColor(COLOR_BTNFACE));
  const POINT p = Screen(Bar, r.left + 5, r.top + 5);
  Display->InjectMouseMove(p.x, p.y);
  PumpInput();
  // The message answers with an index, and -1 for none, while the notification carries command
  // ids, and 0 for none. Hence 0 here but "hot 0>100" in the events.
  EXPECT_EQ(SendMessageA(Bar, TB_GETHOTITEM, 0, 0), 0);
  EXPECT_EQ(Pixel(Bar, r.left, r.top), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Not onto a disabled button; off the bar, none.
  const RECT off = ItemRect(1);
  const POINT q = Screen(Bar, off.left + 5, off.top + 5);
  Display->InjectMouseMove(q.x, q.y);
  PumpInput();
  EXPECT_EQ(SendMessageA(Bar, TB_GETHOTITEM, 0, 0), -1);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectMouseMove(1200, 900);
  PumpInput();
  EXPECT_EQ(SendMessageA(Bar, TB_GETHOTITEM, 0, 0), -1);
  // Moving to the disabled button is reported just like leaving the bar: the hot id goes to 0, not
  // to 101.
  EXPECT_EQ(Events, (std::vector<std::string>{"hot 0>100", "hot 100>0", "hot 0>100", "hot 100>0"}));
}

TEST_F(ToolBarTest, TheParentDrawsTheBarAndItsButtons) {
  std::vector<std::string> stages;
  CustomDraw = [&](NMTBCUSTOMDRAW* cd) -> LRESULT {
    switch (cd->nmcd.dwDrawStage) {
      // The bar reports its buttons and the end of painting only because this answer asks for
      // both; with 0 the list would stop at "bar".
      case CDDS_PREPAINT: stages.push_back("bar"); return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      case CDDS_POSTPAINT: stages.push_back("bar done"); return 0;
      case CDDS_ITEMPREPAINT: {
        // `dwItemSpec` is the command id and `lItemlParam` the button's `dwData`, so the checked
        // button gives "button 103 503 checked".
        std::string s = "button " + std::to_string(cd->nmcd.dwItemSpec) + " " + std::to_string(cd->nmcd.lItemlParam);
        if (cd->nmcd.uItemState & CDIS_DISABLED) s += " disabled";
        if (cd->nmcd.uItemState & CDIS_CHECKED) s += " checked";
        stages.push_back(s);
        if (cd->nmcd.dwItemSpec == 100) {
          // The parent paints this one itself.
          FillRect(cd->nmcd.hdc, &cd->nmcd.rc, GetSysColorBrush(COLOR_HIGHLIGHT));
          return CDRF_SKIPDEFAULT;
        }
        return cd->nmcd.dwItemSpec == 103 ? TBCDRF_NOEDGES : CDRF_DODEFAULT;
      }
      default: return 0;
    }
  };
  MakeBar(0);
  SendMessageA(Bar, TB_CHECKBUTTON, 103, TRUE);
  // Drops whatever was recorded while the bar was made and the button checked, so the list
  // compared below holds a single pass.
  stages.clear();
  const RECT r = ItemRect(0), bold = ItemRect(3);
  EXPECT_EQ(Pixel(Bar, r.left + 2, r.top + 2), GetSysColor(COLOR_HIGHLIGHT));
  // The separator, 102, gets no stage of its own. Button 100 is listed although the parent draws
  // it, since its stage comes before the choice to skip.
  EXPECT_EQ(stages, (std::vector<std::string>{"bar", "button 100 500", "button 101 501 disabled", "button 103 503 checked",
                                              "button 104 504", "button 105 505", "button 106 506", "button 107 507",
                                              "bar done"}));
  // No edges for the checked button the parent asked so for.
  EXPECT_EQ(Pixel(Bar, bold.left, bold.top), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ToolBarTest, TextsStringsDeletionAndTheParentsWidth) {
  MakeBar(0);
  // Strings are packed one after another and end with an empty one, for which the literal's own
  // terminator serves. The answer is the index of the first string added, so "Save" is string 1.
  const LRESULT first = SendMessageA(Bar, TB_ADDSTRINGA, 0, LPARAM("Open\0Save\0"));
  EXPECT_EQ(first, 0);
  TBBUTTON b;
  b.iBitmap = 0;
  b.idCommand = 200;
  b.fsState = TBSTATE_ENABLED;
  b.iString = 1;
  // Inserting at 0 moves the others up by one: index 1 below is the old first button, which has no
  // text but grows with the rest.
  SendMessageA(Bar, TB_INSERTBUTTONA, 0, LPARAM(&b));
  // The length first, then the text.
  EXPECT_EQ(SendMessageA(Bar, TB_GETBUTTONTEXTA, 200, 0), 4);
  char text[8] = {};
  SendMessageA(Bar, TB_GETBUTTONTEXTA, 200, LPARAM(text));
  EXPECT_STREQ(text, "Save");
  // Captions make every button taller.
  EXPECT_GT(ItemRect(1).bottom - ItemRect(1).top, 22);
  // Deletion goes by index, and 0 is where button 200 was inserted; the parent hears its command
  // id.
  SendMessageA(Bar, TB_DELETEBUTTON, 0, 0);
  EXPECT_EQ(Events, (std::vector<std::string>{"deleting 200"}));
  EXPECT_EQ(SendMessageA(Bar, TB_COMMANDTOINDEX, 200, 0), -1);
  // Left to itself a bar lies across the top of its parent.
  HWND top = Make(TOOLBARCLASSNAMEA, "", 0, {30, 30, 60, 60}, 901);
  RECT tr, hc;
  GetWindowRect(top, &tr);
  GetClientRect(Host, &hc);
  // GetWindowRect answers in screen coordinates, so the host's client corner is converted to
  // match. The rectangle passed to Make plays no part in the result.
  POINT origin{0, 0};
  ClientToScreen(Host, &origin);
  EXPECT_EQ(tr.left, origin.x);
  EXPECT_EQ(tr.top, origin.y);
  EXPECT_EQ(tr.right - tr.left, hc.right);
}

}  // namespace
}  // namespace wintest
