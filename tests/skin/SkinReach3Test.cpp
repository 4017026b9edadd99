// Skinned tool bars, tabs, pages and bars in the corners of their looks:
// a tool button's image above its caption, from the hot list while hot and
// at the left in a list; side tabs' images beside their turned labels; a
// page's edge on the tab side running on from the page control's body
// wherever the tabs lie; a status bar's and a tool bar's border painted
// from the skinned image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/framework/ImgList.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/windows/acBarWnd.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acListWnd.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acTabWnd.h"
#include "skin/windows/acToolBarWnd.h"
#include "tests/skin/AdapterTestSupport.h"
#include "support/ExternalTool.h"

// A panel of a class the dialog mapping knows by name: it paints nothing
// of its own text once skinned.
namespace skinreach3 {
class TSilentPaintPanel : public gui::TPanel {
  RTL_DECLARE_CLASS(TSilentPaintPanel, gui::TPanel)
 public:
  using gui::TPanel::TPanel;
};
}  // namespace skinreach3
RTL_IMPLEMENT_CLASS_NAMED(skinreach3::TSilentPaintPanel, "TSilentPaintPanel")

namespace {

using skintest::At;
using skintest::TBox;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

class SkinReach3 : public skintest::AdapterTest {
 protected:
  // A list of Count 16 x 16 images of a solid colour (0xRRGGBB).
  gui::TImageList* Images(uint32_t Rgb, int Count = 1) {
    auto* list = rtl::Create<gui::TImageList>(Form.Form);
    list->SetWidth(16);
    list->SetHeight(16);
    auto strip = skintest::Filled32(16 * Count, 16, 0xFF000000 | Rgb);
    list->Add(strip.get(), nullptr);
    return list;
  }
  // The mouse moved to a point of the control's client area, the moves
  // served.
  static void MouseAt(gui::TWinControl* Control, int X, int Y) {
    win::POINT p{X, Y};
    win::ClientToScreen(Control->Handle(), &p);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    win::display::Headless().InjectAfter(0);
    gui::Application->ProcessMessages();
  }
};

win::RECT BoundsOf(gui::TControl* C) { return {C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()}; }

// Above the caption, centred; from the hot list while the button is hot;
// at the button's left in a list, the caption beside it.
TEST_F(SkinReach3, AToolButtonsImageAboveItsCaptionFromTheHotListWhileHotAndLeftInAList) {
  auto* bar = Form.Add<gui::TToolBar>(nullptr, "", 0, 0, 300, 52);
  bar->SetShowCaptions(true);
  bar->SetImages(Images(kRed));
  bar->SetHotImages(Images(kGreen));
  bar->SetButtonWidth(70);
  bar->SetButtonHeight(46);
  for (int i = 0; i < 2; ++i) {
    auto* button = rtl::Create<gui::TToolButton>(Form.Form);
    button->SetParent(bar);
    button->SetCaption("Split");
    button->SetImageIndex(0);
  }
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  // The mouse away from the buttons.
  MouseAt(bar, bar->ClientWidth() - 3, bar->ClientHeight() - 2);
  gui::TToolButton* first = bar->Buttons(0);
  gui::TToolButton* second = bar->Buttons(1);
  {
    auto image = skintest::Print(bar->Handle());
    const win::RECT b = BoundsOf(first);
    const TBox glyph = skintest::ColorBox(image.get(), b, kRed);
    ASSERT_FALSE(glyph.Empty());
    EXPECT_EQ(glyph.Right - glyph.Left, 16);
    EXPECT_EQ(glyph.Bottom - glyph.Top, 16);
    EXPECT_LE(std::abs((glyph.Left - b.left) - (b.right - glyph.Right)), 2);
    const TBox caption = skintest::DarkBox(image.get(), {b.left + 3, glyph.Bottom, b.right - 3, b.bottom - 2}, 0x70);
    ASSERT_FALSE(caption.Empty());
    EXPECT_GE(caption.Top, glyph.Bottom);
    EXPECT_FALSE(skintest::HasColor(image.get(), {0, 0, bar->Width(), bar->Height()}, kGreen));
  }
  // Hot: the second button's image from the hot list, the first's still
  // from the normal one.
  MouseAt(bar, second->Left() + second->Width() / 2, second->Top() + second->Height() / 2);
  ASSERT_EQ(adapted.Adapter->HotIndex, 1);
  {
    auto image = skintest::Print(bar->Handle());
    EXPECT_TRUE(skintest::HasColor(image.get(), BoundsOf(second), kGreen));
    EXPECT_FALSE(skintest::HasColor(image.get(), BoundsOf(second), kRed));
    EXPECT_TRUE(skintest::HasColor(image.get(), BoundsOf(first), kRed));
  }
  MouseAt(bar, bar->ClientWidth() - 3, bar->ClientHeight() - 2);
  // A list (the bar's window made anew, and adapted so): the image at the
  // button's left, the caption right of it.
  adapted.Release();
  bar->SetList(true);
  skintest::TAdapted<skin::TacToolBarVCLWnd> listed(bar);
  auto image = skintest::Print(bar->Handle());
  const win::RECT b = BoundsOf(first);
  const TBox glyph = skintest::ColorBox(image.get(), b, kRed);
  ASSERT_FALSE(glyph.Empty());
  EXPECT_EQ(glyph.Left, b.left + 5);
  const TBox caption = skintest::DarkBox(image.get(), {glyph.Right, b.top + 2, b.right - 2, b.bottom - 2}, 0x70);
  ASSERT_FALSE(caption.Empty());
  EXPECT_GT(caption.Left, glyph.Right);
}

// A side tab's image lies where its turned label begins: below it on the
// left (the label runs upward), above it on the right.
TEST_F(SkinReach3, SideTabsImagesLieWhereTheirTurnedLabelsBegin) {
  constexpr uint32_t kText = 0x404040;
  for (const gui::TTabPosition position : {gui::tpLeft, gui::tpRight}) {
    SCOPED_TRACE(position == gui::tpLeft ? "left" : "right");
    auto* tabs = Form.Add<gui::TTabControl>(nullptr, "", 10, 10, 200, 200);
    tabs->SetImages(Images(kRed, 2));
    tabs->SetTabPosition(position);
    tabs->SetMultiLine(true);
    tabs->Tabs()->Add("First");
    tabs->Tabs()->Add("Second tab");
    tabs->SetTabIndex(0);
    skintest::TAdapted<skin::TacTabControlWnd> adapted(tabs);
    auto image = skintest::Print(tabs->Handle());
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const win::RECT tab = adapted.Adapter->TabRect(i, i == 0);
      ASSERT_FALSE(win::IsRectEmpty(&tab));
      const TBox glyph = skintest::ColorBox(image.get(), tab, kRed);
      ASSERT_FALSE(glyph.Empty());
      EXPECT_EQ(glyph.Bottom - glyph.Top, 16);
      if (i == 1) {
        // The unselected tab's label, in TABTOP's font colour, beside the
        // image along the tab.
        const TBox label = skintest::ColorBox(image.get(), tab, kText);
        ASSERT_FALSE(label.Empty());
        EXPECT_GT(label.Bottom - label.Top, label.Right - label.Left);
        if (position == gui::tpLeft)
          EXPECT_GE(glyph.Top, label.Bottom);
        else
          EXPECT_LE(glyph.Bottom, label.Top);
      }
    }
    adapted.Release();
    tabs->Free();
  }
}

// Wherever the tabs lie, the page shows along its edge on their side what
// the page control's body shows there: the body's edge runs on along it.
TEST_F(SkinReach3, APagesEdgeOnTheTabSideRunsOnFromTheBody) {
  for (const gui::TTabPosition position : {gui::tpTop, gui::tpBottom, gui::tpLeft, gui::tpRight}) {
    SCOPED_TRACE(int(position));
    auto* pages = Form.Add<gui::TPageControl>(nullptr, "", 10, 10, 240, 160);
    pages->SetTabPosition(position);
    skintest::AddTwoSheets(pages, Form.Form);
    skintest::TAdapted<skin::TacPageControlWnd> adapted(pages);
    gui::TTabSheet* page = pages->Pages(0);
    ASSERT_EQ(skin::SendSkinCommand(page->Handle(), skin::scIsSkinned, 0), 1);
    auto body = skintest::Print(pages->Handle());
    auto shown = skintest::Print(page->Handle());
    win::POINT o{0, 0};
    win::MapWindowPoints(page->Handle(), pages->Handle(), &o, 1);
    const int w = page->Width(), h = page->Height();
    win::RECT strip{};
    switch (position) {
      case gui::tpTop: strip = {0, 0, w, 3}; break;
      case gui::tpBottom: strip = {0, h - 3, w, h}; break;
      case gui::tpLeft: strip = {0, 0, 3, h}; break;
      default: strip = {w - 3, 0, w, h}; break;
    }
    int differs = 0;
    for (int y = strip.top; y < strip.bottom; ++y)
      for (int x = strip.left; x < strip.right; ++x)
        differs += (At(shown.get(), x, y) & 0xFFFFFF) != (At(body.get(), o.x + x, o.y + y) & 0xFFFFFF);
    EXPECT_EQ(differs, 0);
    adapted.Release();
    pages->Free();
  }
}

// A tab control of another maker holds its pages as child windows: each
// gets a page adapter of the control's skin, one made later too, and a
// child already skinned keeps its own adapter.
TEST_F(SkinReach3, AForeignTabControlsChildWindowsBecomeSkinnedPages) {
  const win::HWND wnd = win::CreateWindowExA(0, win::WC_TABCONTROLA, "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 240,
                                             160, Form.Form->Handle(), nullptr, nullptr, nullptr);
  const auto page = [&](int Top) {
    return win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, 4, Top, 200, 40, wnd, nullptr,
                                nullptr, nullptr);
  };
  const win::HWND first = page(30);
  const win::HWND skinned = page(80);
  auto* own = rtl::Create<skin::TacPageWnd>(skinned, false, "CHECKBOX", Skin.get(), nullptr);
  auto* adapter = rtl::Create<skin::TacPageControlWnd>(wnd, true, "", Skin.get(), nullptr);
  auto* firstPage = dynamic_cast<skin::TacPageWnd*>(skin::GetAdapterOfWindow(first));
  ASSERT_NE(firstPage, nullptr);
  EXPECT_EQ(firstPage->CommonData->SkinManager(), Skin.get());
  EXPECT_EQ(skin::GetAdapterOfWindow(skinned), own);
  // A page made later is adapted when the control hears of it.
  const win::HWND later = page(120);
  win::SendMessageA(wnd, win::WM_PARENTNOTIFY, win::WM_CREATE, win::LPARAM(later));
  EXPECT_NE(dynamic_cast<skin::TacPageWnd*>(skin::GetAdapterOfWindow(later)), nullptr);
  adapter->Free();
  own->Free();
  win::DestroyWindow(wnd);
}

// A border round a status bar, or a tool bar's client edge, shows the
// skinned image the adapter painted, not the plain frame.
TEST_F(SkinReach3, ABarsBorderIsPaintedFromTheSkinnedImage) {
  const auto border = [](win::HWND Wnd, gui::TBitmap* Cache, int Width) {
    const std::vector<uint32_t> shown = skintest::ShownAgain(Wnd);
    const win::RECT r = skintest::WindowRect(Wnd);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int differs = 0, checked = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x >= Width && x < w - Width && y >= Width && y < h - Width) continue;
        ++checked;
        differs += shown[size_t(y * w + x)] != (At(Cache, x, y) & 0xFFFFFF);
      }
    EXPECT_GT(checked, 0);
    return differs;
  };
  {
    SCOPED_TRACE("status bar");
    auto* bar = Form.Add<gui::TStatusBar>(nullptr, "", 0, 150, 300, 30);
    bar->SetBorderWidth(4);
    bar->Panels()->Add()->SetText("Ready");
    skintest::TAdapted<skin::TacStatusBarWnd> adapted(bar);
    skintest::Print(bar->Handle());
    ASSERT_NE(adapted.Data->CacheBitmap, nullptr);
    EXPECT_EQ(border(bar->Handle(), adapted.Data->CacheBitmap, 4), 0);
  }
  {
    SCOPED_TRACE("tool bar");
    const win::HWND wnd = win::CreateWindowExA(win::WS_EX_CLIENTEDGE, win::TOOLBARCLASSNAMEA, "",
                                               win::WS_CHILD | win::WS_VISIBLE | win::TBSTYLE_FLAT | win::CCS_NORESIZE |
                                                   win::CCS_NOPARENTALIGN | win::CCS_NODIVIDER,
                                               0, 0, 300, 40, Form.Form->Handle(), nullptr, nullptr, nullptr);
    win::RECT client{}, window = skintest::WindowRect(wnd);
    win::GetClientRect(wnd, &client);
    const int edge = ((window.right - window.left) - client.right) / 2;
    ASSERT_GT(edge, 0);
    auto* adapter = rtl::Create<skin::TacToolBarWnd>(wnd, true, "TOOLBAR", Skin.get(), nullptr);
    skintest::Print(wnd);
    ASSERT_NE(adapter->CommonData->CacheBitmap, nullptr);
    EXPECT_EQ(border(wnd, adapter->CommonData->CacheBitmap, edge), 0);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// A report header's captions keep their columns' alignment: at the left,
// at the right or in the middle of their column.
TEST_F(SkinReach3, AReportHeadersCaptionsFollowTheirColumnsAlignment) {
  const win::HWND wnd = skintest::MakeListView(Form.Form->Handle(), 300, 140, win::LVS_REPORT, {"Size", "Size", "Size"},
                                               {win::LVCFMT_LEFT, win::LVCFMT_RIGHT, win::LVCFMT_CENTER});
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  const auto header = reinterpret_cast<win::HWND>(win::SendMessageA(wnd, win::LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  skintest::Pump();
  auto image = skintest::Print(wnd);
  const int inset = adapter->NcLeft;
  TBox ink[3];
  win::RECT items[3];
  for (int i = 0; i < 3; ++i) {
    win::SendMessageA(header, win::HDM_GETITEMRECT, win::WPARAM(i), win::LPARAM(&items[i]));
    win::OffsetRect(&items[i], inset, inset);
    ink[i] = skintest::DarkBox(image.get(), {items[i].left + 1, items[i].top + 1, items[i].right - 1, items[i].bottom - 1},
                               0x70);
    ASSERT_FALSE(ink[i].Empty()) << i;
    EXPECT_EQ(ink[i].Right - ink[i].Left, ink[0].Right - ink[0].Left) << i;
  }
  EXPECT_LT(ink[0].Left - items[0].left, 10);
  EXPECT_LT(items[1].right - ink[1].Right, 14);
  EXPECT_GT(ink[1].Left - items[1].left, 40);
  EXPECT_LE(std::abs((ink[2].Left - items[2].left) - (items[2].right - ink[2].Right)), 8);
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A report's header: the column under the mouse is the hot one, none past
// the last; a press on a divider (to size a column) presses none.
TEST_F(SkinReach3, AReportsHeaderFollowsTheMouseAndADividerPressesNoColumn) {
  const win::HWND wnd = skintest::MakeListView(Form.Form->Handle(), 260, 140, win::LVS_REPORT, {"Name", "Size"});
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  const auto header = reinterpret_cast<win::HWND>(win::SendMessageA(wnd, win::LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  skintest::Pump();
  win::RECT second{};
  win::SendMessageA(header, win::HDM_GETITEMRECT, 1, win::LPARAM(&second));
  const auto hover = [&](int X) {
    win::POINT p{X, (second.top + second.bottom) / 2};
    win::ClientToScreen(header, &p);
    win::SendMessageA(header, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(p.x), win::WORD(p.y)));
    return adapter->HotColumn;
  };
  EXPECT_EQ(hover(second.left + 10), 1);
  EXPECT_EQ(hover(second.right + 20), -1);
  EXPECT_EQ(hover(5), 0);
  // On the divider between the columns: nothing pressed.
  win::SendMessageA(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(second.left, 5));
  EXPECT_EQ(adapter->DownColumn, -1);
  win::SendMessageA(header, win::WM_LBUTTONUP, 0, win::MAKELPARAM(second.left, 5));
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A right-to-left group box has its caption at its right, the frame's
// strip at the left left to the line.
TEST_F(SkinReach3, ARightToLeftGroupBoxsCaptionLiesAtItsRight) {
  const int W = 200, H = 80;
  const win::HWND wnd = win::CreateWindowExA(win::WS_EX_RTLREADING, win::WC_BUTTON, "Output",
                                             win::WS_CHILD | win::WS_VISIBLE | win::BS_GROUPBOX, 10, 10, W, H,
                                             Form.Form->Handle(), nullptr, nullptr, nullptr);
  auto* adapter = rtl::Create<skin::TacGroupBoxWnd>(wnd, true, "", Skin.get(), nullptr);
  adapter->ReadWindowGeometry(wnd);
  const win::RECT r = adapter->CaptionRect();
  const win::SIZE text = skintest::TextSize(Form.Form->Font(), "Output");
  EXPECT_EQ(r.left, W - text.cx - 14);
  EXPECT_EQ(r.right, W - 6);
  auto image = skintest::Print(wnd);
  const TBox caption = skintest::DarkBox(image.get(), {0, 0, W, r.bottom}, 0x60);
  ASSERT_FALSE(caption.Empty());
  EXPECT_GE(caption.Left, r.left);
  EXPECT_LE(caption.Right, r.right);
  adapter->Free();
  win::DestroyWindow(wnd);
}

// An adapter dropped while the control adapter clears its list for a
// skin refresh leaves the window's look to the adapter made next, but
// gives its procedure back: the entry it hooked with is freed, not kept
// in the chain for ever (for a control, whose method outlives its window,
// nothing would ever free it).
TEST_F(SkinReach3, AnAdapterDroppedForARefreshGivesTheProcedureBack) {
  for (const bool framework : {true, false}) {
    SCOPED_TRACE(framework ? "framework control" : "foreign window");
    auto* panel = Form.Add<gui::TPanel>(nullptr, "", 0, 0);
    const win::HWND wnd = framework ? panel->Handle()
                                    : win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 40,
                                                           20, Form.Form->Handle(), nullptr, nullptr, nullptr);
    skin::TsCommonData* data = framework ? rtl::Create<skin::TsCommonData>(panel, false) : nullptr;
    const size_t orphans = skin::OrphanedWindowEntries();
    const auto original = win::GetWindowLongPtrA(wnd, win::GWL_WNDPROC);
    const win::TWndMethod originalMethod = panel->WindowProc();
    auto* adapter = rtl::Create<skin::TacMainWnd>(wnd, true, "SOLID", Skin.get(), data);
    ASSERT_EQ(skin::GetAdapterOfWindow(wnd), adapter);
    skin::AdapterListClearing = true;
    adapter->Free();
    skin::AdapterListClearing = false;
    EXPECT_EQ(skin::GetAdapterOfWindow(wnd), nullptr);
    EXPECT_EQ(skin::OrphanedWindowEntries(), orphans);
    EXPECT_TRUE(panel->WindowProc() == originalMethod);
    EXPECT_EQ(win::GetWindowLongPtrA(wnd, win::GWL_WNDPROC), original);
    if (data) data->Free();
    if (!framework) win::DestroyWindow(wnd);
    panel->Free();
  }
}

// The mouse over a control of a colour kind with a hot look makes it the
// active control and hot, its frame to be painted anew; leaving cools it.
// A kind without a hot look stays cool under the mouse.
TEST_F(SkinReach3, TheMouseOverAColourKindMakesItHotUntilItLeaves) {
  auto* panel = Form.Add<skintest::TSkinnedPanel>(nullptr, "BUTTON", 10, 10, 80, 30);
  skin::TsCommonData* d = panel->SkinData;
  ASSERT_TRUE(Skin->IsValidSectionIndex(d->SectionIndex));
  ASSERT_GT(Skin->gd[size_t(d->SectionIndex)].States, 1);
  d->KindCode = 5;
  panel->Perform(win::CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(d->MouseAbove);
  EXPECT_TRUE(d->ControlIsHot());
  EXPECT_EQ(Skin->ActiveControl, panel->Handle());
  panel->Perform(win::CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(d->MouseAbove);
  EXPECT_FALSE(d->ControlIsHot());
  d->KindCode = 51;
  panel->Perform(win::CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(d->MouseAbove);
  EXPECT_FALSE(d->ControlIsHot());
  panel->Perform(win::CM_MOUSELEAVE, 0, 0);
  Skin->SetActiveControl(nullptr);
}

// ---------------------------------------------------------------- the manager

// A skin without a selection section highlights text in its menu items'
// hot font colour, unless that colour is the key colour.
TEST(SkinHighlight, TheMenuItemsHotFontColourStandsInForTheSelections) {
  struct TCase {
    const char* MenuItem;
    rtl::Integer Expected;
  } cases[] = {
      {"HOTFONTCOLOR=1193046\n", rtl::Integer(gui::ColorToRGB(gui::TColor(1193046)))},
      {"HOTFONTCOLOR=16711935\n", rtl::Integer(gui::ColorToRGB(gui::clHighlightText))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.MenuItem);
    testsupport::ScratchFolder folder;
    rtl::ForceDirectories(folder / "Plain");
    testsupport::WriteFileBytes(folder / "Plain/Options.dat",
                                std::string("[GLOBALINFO]\nVERSION=7.31\nCOLOR=15790320\nFONTCOLOR=0\n"
                                            "[MENUITEM]\nSTATES=2\nCOLOR=16777215\nFONTCOLOR=0\n") +
                                    c.MenuItem);
    skintest::TManagerPtr plain = skintest::LoadSkin(folder.Path(), "Plain");
    ASSERT_LT(plain->GetSectionIndex("SELECTION"), 0);
    ASSERT_GE(plain->GetSectionIndex("MENUITEM"), 0);
    EXPECT_EQ(plain->GetHighlightFontColor(false), c.Expected);
    EXPECT_EQ(plain->GetHighlightFontColor(true), c.Expected);
  }
}

// ---------------------------------------------------------------- dialogs

std::vector<win::WPARAM> gSysCommands;
win::INT_PTR CommandRecordingDialog(win::HWND, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == win::WM_SYSCOMMAND) {
    gSysCommands.push_back(WParam & 0xFFF0);
    return win::TRUE;
  }
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

constexpr win::DWORD kDialogStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/;
constexpr win::DWORD kSizeableStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME;

class SkinnedDialog : public ::testing::Test {
 protected:
  SkinnedDialog() {
    Skin->SetSkinningRules(skin::TacSkinningRules{skin::srStdDialogs});
    gSysCommands.clear();
  }
  ~SkinnedDialog() override {
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
  }
  win::HWND Dialog(win::DWORD Style, win::DWORD ExStyle = 0, const char* Caption = "Skinned") {
    win::TDialogTemplate t;
    t.Caption = Caption;
    t.Style = Style;
    t.ExStyle = ExStyle;
    t.X = 40;
    t.Y = 40;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    const win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, CommandRecordingDialog, 0);
    Windows.push_back(h);
    win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    return h;
  }
  static skin::TacDialogWnd* Adapter(win::HWND D) {
    return dynamic_cast<skin::TacDialogWnd*>(skin::GetAdapterOfWindow(D));
  }
  // A point of the window in screen coordinates, as a message's lParam.
  static win::LPARAM At(win::HWND D, win::POINT P) {
    const win::RECT r = skintest::WindowRect(D);
    return win::MAKELPARAM(win::WORD(r.left + P.x), win::WORD(r.top + P.y));
  }
  static win::POINT Centre(const win::RECT& R) { return {(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<win::HWND> Windows;
};

// The title buttons answer the hit test as the buttons they are; a double
// click on the caption maximizes, or restores a maximized dialog; one on
// the icon closes it.
TEST_F(SkinnedDialog, TitleButtonsHitTestedAndTheCaptionAndIconDoubleClicked) {
  const win::HWND d = Dialog(kSizeableStyle | win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX, win::WS_EX_CONTEXTHELP);
  skin::TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  skintest::Print(d);
  const auto hit = [&](const win::RECT& R) {
    return win::SendMessageA(d, win::WM_NCHITTEST, 0, At(d, Centre(R)));
  };
  EXPECT_EQ(hit(a->MaximizeBtn.Rect), win::HTMAXBUTTON);
  EXPECT_EQ(hit(a->MinimizeBtn.Rect), win::HTMINBUTTON);
  EXPECT_EQ(hit(a->HelpBtn.Rect), win::HTHELP);
  EXPECT_EQ(hit(a->CloseBtn.Rect), win::HTCLOSE);
  const win::POINT caption{a->MinimizeBtn.Rect.left / 2 + 20, a->FrameHeight() + a->CaptionHeight() / 2};
  ASSERT_EQ(win::SendMessageA(d, win::WM_NCHITTEST, 0, At(d, caption)), win::HTCAPTION);
  win::SendMessageA(d, win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, At(d, caption));
  win::ShowWindow(d, win::SW_MAXIMIZE);
  skintest::Pump();
  win::SendMessageA(d, win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, At(d, caption));
  win::SendMessageA(d, win::WM_NCLBUTTONDBLCLK, win::HTSYSMENU, At(d, {a->FrameWidth() + 4, caption.y}));
  EXPECT_EQ(gSysCommands, (std::vector<win::WPARAM>{win::SC_MAXIMIZE, win::SC_RESTORE, win::SC_CLOSE}));
  // Two dialogs shown at once are the most the hook skins.
  win::DestroyWindow(d);
  // A dialog of a fixed size shows a maximize box that is no button, and a
  // double click on its caption does nothing; nor does one on a dialog
  // without the box.
  for (const win::DWORD style : {kDialogStyle | win::WS_MAXIMIZEBOX, kDialogStyle}) {
    SCOPED_TRACE(style);
    gSysCommands.clear();
    const win::HWND fixed = Dialog(style);
    skin::TacDialogWnd* f = Adapter(fixed);
    ASSERT_NE(f, nullptr);
    skintest::Print(fixed);
    if (style & win::WS_MAXIMIZEBOX)
      EXPECT_NE(win::SendMessageA(fixed, win::WM_NCHITTEST, 0, At(fixed, Centre(f->MaximizeBtn.Rect))),
                win::HTMAXBUTTON);
    win::SendMessageA(fixed, win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, At(fixed, caption));
    EXPECT_TRUE(gSysCommands.empty());
    win::DestroyWindow(fixed);
  }
}

// A right-to-left caption ends at the title buttons; a left-to-right one
// begins at the frame.
TEST_F(SkinnedDialog, ARightToLeftCaptionLiesAtTheRight) {
  const auto textColumns = [&](win::DWORD ExStyle) {
    // Each dialog alone, so both are printed active.
    const auto printed = [&](const char* Caption, win::RECT* Close, int* Top, int* Bottom) {
      const win::HWND d = Dialog(kDialogStyle, ExStyle, Caption);
      skin::TacDialogWnd* a = Adapter(d);
      EXPECT_NE(a, nullptr);
      auto image = skintest::Print(d);
      if (a && Close) {
        *Close = a->CloseBtn.Rect;
        *Top = a->FrameHeight();
        *Bottom = *Top + a->CaptionHeight();
      }
      win::DestroyWindow(d);
      return image;
    };
    win::RECT close{};
    int top = 0, bottom = 0;
    auto with = printed("Tiles", &close, &top, &bottom);
    auto without = printed("", nullptr, nullptr, nullptr);
    TBox box;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < with->Width(); ++x)
        if ((skintest::At(with.get(), x, y) & 0xFFFFFF) != (skintest::At(without.get(), x, y) & 0xFFFFFF)) box.Add(x, y);
    return std::pair{box, close};
  };
  const auto [ltr, close] = textColumns(0);
  const auto [rtl, rtlClose] = textColumns(win::WS_EX_RTLREADING);
  ASSERT_FALSE(ltr.Empty());
  ASSERT_FALSE(rtl.Empty());
  EXPECT_EQ(rtl.Right - rtl.Left, ltr.Right - ltr.Left);
  EXPECT_LT(ltr.Right, close.left / 2);
  EXPECT_GT(rtl.Left, rtlClose.left / 2);
  EXPECT_LE(rtl.Right, rtlClose.left);
}

// A framework panel on a dialog takes the skin's colour when the dialog
// maps its children, and its labels the skin's font colour over a
// see-through face.
TEST_F(SkinnedDialog, AFrameworkPanelOnADialogAndItsLabelsTakeTheSkinsColours) {
  const win::HWND d = Dialog(kDialogStyle);
  ASSERT_NE(Adapter(d), nullptr);
  rtl::TOwnedPtr<gui::TPanel> panel(rtl::Create<gui::TPanel>(nullptr));
  panel->SetColor(gui::clLime);
  panel->SetBounds(10, 10, 120, 60);
  auto* label = rtl::Create<gui::TLabel>(panel.get());
  label->SetParent(panel.get());
  label->SetCaption("Tiles");
  label->Font()->SetColor(gui::clRed);
  label->SetTransparent(false);
  panel->SetParentWindow(d);
  panel->HandleNeeded();
  // The frame painted: the dialog maps its children.
  win::SendMessageA(d, win::WM_NCPAINT, 1, 0);
  EXPECT_EQ(panel->Color(), gui::TColor(Skin->GetGlobalColor()));
  EXPECT_EQ(label->Font()->Color(), gui::TColor(Skin->GetGlobalFontColor()));
  EXPECT_TRUE(label->Transparent());
  panel.reset();
}

// A silent panel on a dialog loses its caption when the dialog maps it:
// its skin paints the face.
TEST_F(SkinnedDialog, ASilentPanelOnADialogLosesItsCaption) {
  const win::HWND d = Dialog(kDialogStyle);
  ASSERT_NE(Adapter(d), nullptr);
  rtl::TOwnedPtr<skinreach3::TSilentPaintPanel> panel(rtl::Create<skinreach3::TSilentPaintPanel>(nullptr));
  panel->SetCaption("Loud");
  panel->SetBounds(10, 10, 120, 60);
  panel->SetParentWindow(d);
  panel->HandleNeeded();
  win::SendMessageA(d, win::WM_NCPAINT, 1, 0);
  EXPECT_NE(skin::GetAdapterOfWindow(panel->Handle()), nullptr);
  EXPECT_EQ(panel->Caption(), "");
  panel.reset();
}

// A minimized dialog: its minimize button restores it and its maximize
// button maximizes it, each on release over itself.
TEST_F(SkinnedDialog, AMinimizedDialogsButtonsRestoreAndMaximizeIt) {
  const win::HWND d = Dialog(kSizeableStyle | win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX);
  skin::TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  win::ShowWindow(d, win::SW_MINIMIZE);
  skintest::Pump();
  ASSERT_TRUE(win::IsIconic(d));
  skintest::Print(d);
  const auto click = [&](const win::RECT& R) {
    const win::LPARAM at = At(d, Centre(R));
    const win::LRESULT hit = win::SendMessageA(d, win::WM_NCHITTEST, 0, at);
    win::SendMessageA(d, win::WM_NCLBUTTONDOWN, win::WPARAM(hit), at);
    win::SendMessageA(d, win::WM_NCLBUTTONUP, win::WPARAM(win::SendMessageA(d, win::WM_NCHITTEST, 0, at)), at);
    return hit;
  };
  ASSERT_GT(a->MinimizeBtn.Rect.right, a->MinimizeBtn.Rect.left);
  EXPECT_EQ(click(a->MinimizeBtn.Rect), win::HTMINBUTTON);
  EXPECT_EQ(click(a->MaximizeBtn.Rect), win::HTMAXBUTTON);
  EXPECT_EQ(gSysCommands, (std::vector<win::WPARAM>{win::SC_RESTORE, win::SC_MAXIMIZE}));
}

// With two skinned dialogs shown, a third is skinned only when it holds a
// tool bar (a file dialog), however deep among its children.
TEST_F(SkinnedDialog, AThirdDialogWithAToolBarDeepInsideIsSkinned) {
  Dialog(kDialogStyle);
  Dialog(kDialogStyle);
  win::TDialogTemplate t;
  t.Caption = "Files";
  t.Style = kDialogStyle;
  t.X = 60;
  t.Y = 60;
  t.ClientWidth = 240;
  t.ClientHeight = 120;
  const win::HWND third = win::CreateDialogIndirectParamA(nullptr, t, nullptr, CommandRecordingDialog, 0);
  Windows.push_back(third);
  ASSERT_EQ(Adapter(third), nullptr);
  const win::HWND holder = win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, 4, 4, 200, 40, third,
                                                nullptr, nullptr, nullptr);
  win::CreateWindowExA(0, win::TOOLBARCLASSNAMEA, "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 200, 30, holder, nullptr,
                       nullptr, nullptr);
  win::ShowWindow(third, win::SW_SHOW);
  skintest::Pump();
  EXPECT_NE(Adapter(third), nullptr);
}

// Children of a dialog that destroy each other when asked their text (as
// a child's new adapter asks it): the dialog's walk over its children
// passes the one gone and adapts the other.
win::WNDPROC gStaticProc = nullptr;
win::HWND gOther[2] = {};
win::LRESULT DestroysItsSibling(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_GETTEXTLENGTH) {
    const win::HWND other = Wnd == gOther[0] ? gOther[1] : gOther[0];
    if (other && win::IsWindow(other)) win::DestroyWindow(other);
  }
  return win::CallWindowProcA(gStaticProc, Wnd, Msg, WParam, LParam);
}

TEST_F(SkinnedDialog, AChildDestroyedByItsSiblingsMappingIsPassed) {
  const win::HWND d = Dialog(kDialogStyle);
  ASSERT_NE(Adapter(d), nullptr);
  for (int i = 0; i < 2; ++i) {
    gOther[i] = win::CreateWindowExA(0, "Static", "Sibling", win::WS_CHILD | win::WS_VISIBLE, 4, 4 + 30 * i, 100, 20, d,
                                     nullptr, nullptr, nullptr);
    gStaticProc = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtrA(gOther[i], win::GWL_WNDPROC, win::LONG_PTR(&DestroysItsSibling)));
  }
  win::SendMessageA(d, win::WM_NCPAINT, 1, 0);
  const int alive = int(win::IsWindow(gOther[0])) + int(win::IsWindow(gOther[1]));
  EXPECT_EQ(alive, 1);
  for (const win::HWND w : gOther)
    if (win::IsWindow(w)) EXPECT_NE(skin::GetAdapterOfWindow(w), nullptr);
  gOther[0] = gOther[1] = nullptr;
}

}  // namespace
