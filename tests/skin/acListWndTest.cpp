// List view, tree view and grid adapters with the default skin: the
// report view's header painted from "COLHEADER" and the icon view's left
// to the control; a sorted column's arrow beside its caption; a header made after the skin went; the thumb dragged
// scrolling a report by rows; tree colours; grids published with the
// property names a grid adapter uses, one lacking some of them keeping
// that part of its look.
#include "skin/windows/acListWnd.h"

#include <gtest/gtest.h>

#include "platform/framework/Controls.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sSkinManager.h"
#include "tests/skin/AdapterTestSupport.h"

namespace listtest {

// A grid of another maker, reached only by its published names.
class TTestLook : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestLook, rtl::TPersistent)
 public:
  rtl::Integer From = 0x1FFFFFFF, To = 0x102030, MirrorFrom = 0x405060, MirrorTo = 0x708090;
  rtl::Integer GetFrom() const { return From; }
  void SetFrom(rtl::Integer V) { From = V; }
  rtl::Integer GetTo() const { return To; }
  void SetTo(rtl::Integer V) { To = V; }
  rtl::Integer GetMirrorFrom() const { return MirrorFrom; }
  void SetMirrorFrom(rtl::Integer V) { MirrorFrom = V; }
  rtl::Integer GetMirrorTo() const { return MirrorTo; }
  void SetMirrorTo(rtl::Integer V) { MirrorTo = V; }
};

// The fields and accessors both test grids share; it publishes nothing.
class TGridBase : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TGridBase, gui::TCustomControl)
 public:
  explicit TGridBase(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  rtl::Integer Fixed = 0x111111, Selection = 0x222222, SelectionText = 0x333333, Line = 0x444444,
               FixedLine = 0x555555, Footer = 0x666666, Indicator = 0x777777;
  gui::TFont* Title = nullptr;
  gui::TFont* FixedF = nullptr;
  TTestLook* Look = nullptr;

  rtl::Integer GetFixed() const { return Fixed; }
  void SetFixed(rtl::Integer V) { Fixed = V; }
  rtl::Integer GetSelection() const { return Selection; }
  void SetSelection(rtl::Integer V) { Selection = V; }
  rtl::Integer GetSelectionText() const { return SelectionText; }
  void SetSelectionText(rtl::Integer V) { SelectionText = V; }
  rtl::Integer GetLine() const { return Line; }
  void SetLine(rtl::Integer V) { Line = V; }
  rtl::Integer GetFixedLine() const { return FixedLine; }
  void SetFixedLine(rtl::Integer V) { FixedLine = V; }
  rtl::Integer GetFooter() const { return Footer; }
  void SetFooter(rtl::Integer V) { Footer = V; }
  rtl::Integer GetIndicator() const { return Indicator; }
  void SetIndicator(rtl::Integer V) { Indicator = V; }
  gui::TFont* GetTitle() const { return Title; }
  void SetTitle(gui::TFont* V) { Title->Assign(V); }
  gui::TFont* GetFixedF() const { return FixedF; }
  void SetFixedF(gui::TFont* V) { FixedF->Assign(V); }
  TTestLook* GetLook() const { return Look; }
  void SetLook(TTestLook*) {}

 protected:
  void Construct() override {
    inherited::Construct();
    Title = rtl::Create<gui::TFont>();
    Title->SetColor(0x010101);
    FixedF = rtl::Create<gui::TFont>();
    FixedF->SetColor(0x020202);
    Look = rtl::Create<TTestLook>();
  }
  void Destruct() override {
    rtl::FreeAndNil(Title);
    rtl::FreeAndNil(FixedF);
    rtl::FreeAndNil(Look);
    inherited::Destruct();
  }
};

class TTestGrid : public TGridBase {
  RTL_DECLARE_CLASS(TTestGrid, TGridBase)
 public:
  using TGridBase::TGridBase;
};

// A grid publishing only some of the names: no "ControlLook", so its
// selection colours and lines stay its own.
class TSparseGrid : public TGridBase {
  RTL_DECLARE_CLASS(TSparseGrid, TGridBase)
 public:
  using TGridBase::TGridBase;
};

}  // namespace listtest

RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestLook, "TTestLook")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TGridBase, "TGridBase")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestGrid, "TTestGrid")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TSparseGrid, "TSparseGrid")

namespace {

using listtest::TGridBase;
using listtest::TSparseGrid;
using listtest::TTestGrid;
using listtest::TTestLook;
using skintest::At;

constexpr rtl::TPropInfo kLookProps[] = {
    rtl::Prop<&TTestLook::GetFrom, &TTestLook::SetFrom>("FixedGradientFrom"),
    rtl::Prop<&TTestLook::GetTo, &TTestLook::SetTo>("FixedGradientTo"),
    rtl::Prop<&TTestLook::GetMirrorFrom, &TTestLook::SetMirrorFrom>("FixedGradientMirrorFrom"),
    rtl::Prop<&TTestLook::GetMirrorTo, &TTestLook::SetMirrorTo>("FixedGradientMirrorTo"),
};
constexpr rtl::TPropInfo kGridProps[] = {
    rtl::Prop<&TGridBase::GetFixed, &TGridBase::SetFixed>("FixedColor"),
    rtl::Prop<&TGridBase::GetTitle, &TGridBase::SetTitle>("TitleFont"),
    rtl::Prop<&TGridBase::GetLook, &TGridBase::SetLook>("ControlLook"),
    rtl::Prop<&TGridBase::GetFixedF, &TGridBase::SetFixedF>("FixedFont"),
    rtl::Prop<&TGridBase::GetFixedLine, &TGridBase::SetFixedLine>("GridFixedLineColor"),
    rtl::Prop<&TGridBase::GetLine, &TGridBase::SetLine>("GridLineColor"),
    rtl::Prop<&TGridBase::GetSelection, &TGridBase::SetSelection>("SelectionColor"),
    rtl::Prop<&TGridBase::GetSelectionText, &TGridBase::SetSelectionText>("SelectionTextColor"),
    rtl::Prop<&TGridBase::GetFooter, &TGridBase::SetFooter>("FooterColor"),
    rtl::Prop<&TGridBase::GetIndicator, &TGridBase::SetIndicator>("IndicatorIconColor"),
};
constexpr rtl::TPropInfo kSparseProps[] = {
    rtl::Prop<&TGridBase::GetFixed, &TGridBase::SetFixed>("FixedColor"),
    rtl::Prop<&TGridBase::GetTitle, &TGridBase::SetTitle>("TitleFont"),
    rtl::Prop<&TGridBase::GetSelection, &TGridBase::SetSelection>("SelectionColor"),
};

const bool Registered = [] {
  rtl::RegisterProperties(TTestLook::StaticClass(), kLookProps);
  rtl::RegisterProperties(TTestGrid::StaticClass(), kGridProps);
  rtl::RegisterProperties(TSparseGrid::StaticClass(), kSparseProps);
  return true;
}();

class ListAdapterTest : public skintest::AdapterTest {
 protected:
  win::HWND MakeList(win::DWORD View) {
    const win::HWND wnd = win::CreateWindowExA(win::WS_EX_CLIENTEDGE, win::WC_LISTVIEWA, "",
                                               win::WS_CHILD | win::WS_VISIBLE | View, 10, 10, 220, 140,
                                               Form.Form->Handle(), nullptr, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
      std::string text = i == 0 ? "Name" : "Size";
      win::LVCOLUMNA column;
      column.mask = win::LVCF_TEXT | win::LVCF_WIDTH;
      column.pszText = text.data();
      column.cx = 90;
      win::SendMessageA(wnd, win::LVM_INSERTCOLUMNA, win::WPARAM(i), win::LPARAM(&column));
    }
    return wnd;
  }
  static win::HWND HeaderOf(win::HWND List) {
    return reinterpret_cast<win::HWND>(win::SendMessageA(List, win::LVM_GETHEADER, 0, 0));
  }
  static constexpr uint32_t kColHeader = 0xECF0F6;
};

TEST_F(ListAdapterTest, ReportViewHeaderIsPaintedFromColHeaderIconViewIsLeftAlone) {
  const win::HWND wnd = MakeList(win::LVS_REPORT);
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  const win::HWND header = HeaderOf(wnd);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(adapter->HeaderHandle, header);
  EXPECT_EQ(adapter->ViewStyle(), 3);
  skintest::Pump();
  auto image = skintest::Print(wnd);
  win::RECT item{};
  win::SendMessageA(header, win::HDM_GETITEMRECT, 1, win::LPARAM(&item));
  const int inset = adapter->NcLeft;
  // The face of the second column away from its caption, and the area
  // right of the last column.
  EXPECT_EQ(At(image.get(), inset + item.right - 8, inset + (item.top + item.bottom) / 2) & 0xFFFFFF, kColHeader);
  EXPECT_EQ(At(image.get(), inset + item.right + 10, inset + (item.top + item.bottom) / 2) & 0xFFFFFF, kColHeader);
  // A press on a column makes it the pressed one.
  win::SendMessageA(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(item.left + 10, 5));
  EXPECT_EQ(adapter->DownColumn, 1);
  win::SendMessageA(header, win::WM_LBUTTONUP, 0, win::MAKELPARAM(item.left + 10, 5));
  EXPECT_EQ(adapter->DownColumn, -1);
  // In icon view the header's messages go straight to it.
  win::SendMessageA(wnd, win::LVM_SETVIEW, win::LV_VIEW_ICON, 0);
  EXPECT_EQ(adapter->ViewStyle(), 0);
  win::SendMessageA(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(item.left + 10, 5));
  EXPECT_EQ(adapter->DownColumn, -1);
  win::SendMessageA(header, win::WM_LBUTTONUP, 0, win::MAKELPARAM(item.left + 10, 5));
  auto icons = skintest::Print(wnd);
  EXPECT_FALSE(skintest::HasColor(icons.get(), {0, 0, 220, 140}, kColHeader));
  // Freed, the adapter gives the header its procedure back.
  const auto hooked = win::GetWindowLongPtrA(header, win::GWL_WNDPROC);
  adapter->Free();
  EXPECT_NE(win::GetWindowLongPtrA(header, win::GWL_WNDPROC), hooked);
  EXPECT_EQ(win::SendMessageA(header, win::HDM_GETITEMCOUNT, 0, 0), 2);
  win::DestroyWindow(wnd);
}

TEST_F(ListAdapterTest, ASortedColumnShowsItsArrowRightOfItsCaption) {
  const win::HWND wnd = MakeList(win::LVS_REPORT);
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  const win::HWND header = HeaderOf(wnd);
  ASSERT_NE(header, nullptr);
  skintest::Pump();
  win::RECT item{};
  win::SendMessageA(header, win::HDM_GETITEMRECT, 0, win::LPARAM(&item));
  const int inset = adapter->NcLeft;
  win::OffsetRect(&item, inset, inset);
  struct TCase {
    int Format;
    bool Pressed;
    char Points;
  } cases[] = {{win::HDF_SORTUP, false, 'U'}, {win::HDF_SORTDOWN, false, 'D'}, {win::HDF_SORTDOWN, true, 'D'}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Points << (c.Pressed ? " pressed" : ""));
    win::HDITEMA format{};
    format.mask = win::HDI_FORMAT;
    format.fmt = win::HDF_LEFT | win::HDF_STRING | c.Format;
    win::SendMessageA(header, win::HDM_SETITEMA, 0, win::LPARAM(&format));
    if (c.Pressed)
      win::SendMessageA(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(item.left - inset + 10, 5));
    auto image = skintest::Print(wnd);
    if (c.Pressed) win::SendMessageA(header, win::WM_LBUTTONUP, 0, win::MAKELPARAM(item.left - inset + 10, 5));
    const skintest::TArrow arrow = skintest::FindArrow(image.get(), item, skintest::kArrowInk[c.Pressed ? 2 : 0]);
    ASSERT_FALSE(arrow.Box.Empty());
    EXPECT_EQ(arrow.Points, c.Points);
    // Beyond the caption, and in the middle of the header's height.
    const uint32_t ink = skintest::kArrowInk[c.Pressed ? 2 : 0];
    const skintest::TBox text = skintest::BoxOf(image.get(), item, [ink](uint32_t P) {
      return P != ink && skintest::Channel(P, 0) < 0x70 && skintest::Channel(P, 1) < 0x70 &&
             skintest::Channel(P, 2) < 0x70;
    });
    ASSERT_FALSE(text.Empty());
    EXPECT_GT(arrow.Box.Left, text.Right);
    EXPECT_LT(arrow.Box.Right, item.right);
    EXPECT_LE(std::abs((arrow.Box.Top - item.top) - (item.bottom - arrow.Box.Bottom)), 1)
        << arrow.Box.Top << "-" << arrow.Box.Bottom << " in " << item.top << "-" << item.bottom;
  }
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(ListAdapterTest, AHeaderMadeAfterTheSkinWentIsLeftAlone) {
  // The header of an icon view is made when the report first shows.
  const win::HWND wnd = MakeList(win::LVS_ICON);
  ASSERT_EQ(HeaderOf(wnd), nullptr);
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  adapter->ApplySkinColors();
  win::SendMessageA(wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRemoved),
                    win::LPARAM(adapter->CommonData->SkinManager()));
  win::SendMessageA(wnd, win::LVM_SETVIEW, win::LV_VIEW_DETAILS, 0);
  const win::HWND header = HeaderOf(wnd);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(adapter->HeaderHandle, nullptr);
  // Its procedure is its class's own, like any other header's.
  const win::HWND other = win::CreateWindowExA(0, win::WC_HEADERA, "", win::WS_CHILD, 0, 0, 10, 10,
                                               Form.Form->Handle(), nullptr, nullptr, nullptr);
  EXPECT_EQ(win::GetWindowLongPtrA(header, win::GWL_WNDPROC), win::GetWindowLongPtrA(other, win::GWL_WNDPROC));
  EXPECT_EQ(win::SendMessageA(header, win::HDM_GETITEMCOUNT, 0, 0), 2);
  skintest::Pump();
  win::DestroyWindow(other);
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(ListAdapterTest, AHeaderMadeWhileSkinnedIsHooked) {
  const win::HWND wnd = MakeList(win::LVS_ICON);
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  adapter->ApplySkinColors();
  win::SendMessageA(wnd, win::LVM_SETVIEW, win::LV_VIEW_DETAILS, 0);
  const win::HWND header = HeaderOf(wnd);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(adapter->HeaderHandle, header);
  EXPECT_TRUE(adapter->HeaderHooked());
  adapter->Free();
  EXPECT_EQ(win::SendMessageA(header, win::HDM_GETITEMCOUNT, 0, 0), 2);
  win::DestroyWindow(wnd);
}

TEST_F(ListAdapterTest, DraggingTheThumbScrollsAReportByRows) {
  const win::HWND wnd = MakeList(win::LVS_REPORT);
  for (int i = 0; i < 60; ++i) {
    std::string text = "Row " + std::to_string(i);
    win::LVITEMA item;
    item.mask = win::LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    win::SendMessageA(wnd, win::LVM_INSERTITEMA, 0, win::LPARAM(&item));
  }
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  // The thumb moved from row 0 to row 7: the report scrolls by seven rows'
  // height; the same position again changes nothing.
  skin::ScrollTrackState.LastThumbPos = 0;
  win::SendMessageA(wnd, win::WM_VSCROLL, win::MAKEWPARAM(win::SB_THUMBTRACK, 7), 0);
  EXPECT_EQ(win::SendMessageA(wnd, win::LVM_GETTOPINDEX, 0, 0), 7);
  skin::ScrollTrackState.LastThumbPos = 7;
  win::SendMessageA(wnd, win::WM_VSCROLL, win::MAKEWPARAM(win::SB_THUMBTRACK, 7), 0);
  EXPECT_EQ(win::SendMessageA(wnd, win::LVM_GETTOPINDEX, 0, 0), 7);
  skin::ScrollTrackState.LastThumbPos = -1;
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(ListAdapterTest, TreeColours) {
  const win::HWND wnd = win::CreateWindowExA(0, win::WC_TREEVIEWA, "", win::WS_CHILD | win::WS_VISIBLE, 10, 10,
                                             160, 120, Form.Form->Handle(), nullptr, nullptr, nullptr);
  auto* adapter = rtl::Create<skin::TacTreeViewWnd>(wnd, true, "COLHEADER", Skin.get(), nullptr);
  adapter->ApplySkinColors();
  // COLHEADER's colour as a COLORREF.
  EXPECT_EQ(win::SendMessageA(wnd, win::TVM_GETBKCOLOR, 0, 0), 0xF6F0EC);
  adapter->ReadWindowGeometry(wnd);
  auto image = skintest::Filled32(160, 120, 0xFF000000);
  win::SendMessageA(wnd, win::WM_ERASEBKGND, win::WPARAM(image->Canvas()->Handle()), 0);
  EXPECT_EQ(At(image.get(), 80, 60) & 0xFFFFFF, kColHeader);
  adapter->RestoreStdColors();
  EXPECT_EQ(win::SendMessageA(wnd, win::TVM_GETBKCOLOR, 0, 0), win::LRESULT(gui::ColorToRGB(gui::clWindow)));
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(ListAdapterTest, GridColoursFollowTheSkinAndComeBack) {
  auto* grid = Form.Add<TTestGrid>(nullptr, "", 10, 10, 200, 120);
  skintest::TAdapted<skin::TacGridWnd> adapted(grid, "EDIT");
  skin::TsSkinManager* m = Skin.get();
  adapted.Adapter->ApplySkinColors();
  EXPECT_EQ(grid->Fixed, m->GetGlobalColor());
  EXPECT_EQ(grid->Title->Color(), m->GetGlobalFontColor());
  EXPECT_EQ(grid->FixedF->Color(), m->GetGlobalFontColor());
  EXPECT_EQ(grid->Selection, m->GetHighlightColor(true));
  EXPECT_EQ(grid->SelectionText, m->GetHighlightFontColor(true));
  EXPECT_EQ(grid->FixedLine, rtl::Integer(gui::ColorToRGB(m->SkinData->BorderColor)));
  EXPECT_EQ(grid->Look->To, m->GetGlobalColor());
  EXPECT_EQ(grid->Look->From,
            rtl::Integer(skin::MixColors(uint32_t(m->GetGlobalColor()), uint32_t(m->GetGlobalHotColor()), 0.5)));
  adapted.Adapter->RestoreStdColors();
  EXPECT_EQ(grid->Fixed, 0x111111);
  EXPECT_EQ(grid->Selection, 0x222222);
  EXPECT_EQ(grid->Line, 0x444444);
  EXPECT_EQ(grid->Footer, 0x666666);
  // A gradient end of "none" comes back as the button face; both fonts
  // take the fixed font's colour.
  EXPECT_EQ(grid->Look->From, rtl::Integer(gui::ColorToRGB(gui::clBtnFace)));
  EXPECT_EQ(grid->Look->MirrorTo, 0x708090);
  EXPECT_EQ(grid->Title->Color(), 0x020202);
  EXPECT_EQ(grid->FixedF->Color(), 0x020202);
}

TEST_F(ListAdapterTest, AGridLackingSomeNamesKeepsThatPartOfItsLook) {
  auto* grid = Form.Add<TSparseGrid>(nullptr, "", 10, 10, 200, 120);
  skintest::TAdapted<skin::TacGridWnd> adapted(grid, "EDIT");
  adapted.Adapter->ApplySkinColors();
  EXPECT_EQ(grid->Fixed, Skin->GetGlobalColor());
  EXPECT_EQ(grid->Title->Color(), Skin->GetGlobalFontColor());
  // Without "ControlLook" the selection colours are skipped; properties it
  // does not publish are never touched.
  EXPECT_EQ(grid->Selection, 0x222222);
  EXPECT_EQ(grid->Line, 0x444444);
  EXPECT_EQ(grid->Footer, 0x666666);
  EXPECT_EQ(grid->FixedF->Color(), 0x020202);
  adapted.Adapter->RestoreStdColors();
  EXPECT_EQ(grid->Fixed, 0x111111);
  EXPECT_EQ(grid->Title->Color(), 0x010101);
}

}  // namespace
