// List view, tree view, grid and virtual tree adapters with the default
// skin: the report view's header painted from "COLHEADER" and the icon
// view's left to the control; a sorted column's arrow beside its caption;
// a header made after the skin went; the thumb dragged scrolling a report
// by rows; tree colours; grids published with the property names a grid
// adapter uses, one lacking some of them keeping that part of its look;
// a data-aware grid scrolled every way looking as one made there;
// the EDIT frame of list views, tree views and grids in skinned forms and
// dialogs, focused and not; a test-only virtual tree given its adapter and
// its header colours.
#include "skin/windows/acListWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/sSkinProvider.h"
#include "support/ExternalTool.h"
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
  // A message on which the grid's own code frees the grid.
  win::UINT FreeOn = 0;

 protected:
  void CreateParams(gui::TCreateParams& Params) override {
    inherited::CreateParams(Params);
    Params.ExStyle |= win::WS_EX_CLIENTEDGE;
  }
  void WndProc(rtl::TMessage& Message) override {
    if (FreeOn && Message.Msg == FreeOn) {
      Free();
      return;
    }
    inherited::WndProc(Message);
  }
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

// A data-aware grid as small as its adapter needs: it publishes a
// "DataSource", shows 50 records from Top, one colour a record, and keeps
// the vertical bar's position on Top: a record a line or key press, the
// position of the bar's thumb when it is let go, or a move of its data.
class TDataGrid : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TDataGrid, gui::TCustomControl)
 public:
  explicit TDataGrid(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  static constexpr int kRecords = 50, kLine = 10;
  rtl::Integer Source = 0;
  int Top = 0;
  std::function<void(TDataGrid*)> OnDraw, OnEndScroll;
  rtl::Integer GetSource() const { return Source; }
  void SetSource(rtl::Integer V) { Source = V; }
  void MoveTo(int Record) {
    Top = std::clamp(Record, 0, kRecords - 1);
    if (!HandleAllocated()) return;
    win::SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = win::SIF_RANGE | win::SIF_POS | win::SIF_PAGE;
    info.nMax = kRecords - 1;
    info.nPage = 1;
    info.nPos = Top;
    win::SetScrollInfo(Handle(), win::SB_VERT, &info, win::TRUE);
    Invalidate();
  }
  static uint32_t ColorOf(int Record) { return uint32_t(0x102030 + Record * 0x030507) & 0xFFFFFF; }

 protected:
  void CreateParams(gui::TCreateParams& Params) override {
    inherited::CreateParams(Params);
    Params.Style |= win::WS_VSCROLL;
    Params.ExStyle |= win::WS_EX_CLIENTEDGE;
  }
  void CreateWnd() override {
    inherited::CreateWnd();
    MoveTo(Top);
  }
  void Paint() override {
    if (OnDraw) OnDraw(this);
    for (int y = 0, r = Top; y < ClientHeight(); y += kLine, ++r) {
      Canvas()->Brush()->SetColor(gui::TColor(r < kRecords ? ColorOf(r) : 0xFFFFFF));
      Canvas()->FillRect({0, y, ClientWidth(), y + kLine});
    }
  }
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == win::WM_VSCROLL) {
      switch (win::LOWORD(Message.WParam)) {
        case win::SB_LINEDOWN: MoveTo(Top + 1); break;
        case win::SB_LINEUP: MoveTo(Top - 1); break;
        case win::SB_ENDSCROLL:
          if (OnEndScroll) OnEndScroll(this);
          break;
        case win::SB_THUMBPOSITION: {
          win::SCROLLINFO info{};
          info.cbSize = sizeof info;
          info.fMask = win::SIF_POS;
          win::GetScrollInfo(Handle(), win::SB_VERT, &info);
          MoveTo(info.nPos);
          break;
        }
        default: break;
      }
      return;
    }
    if (Message.Msg == win::WM_KEYDOWN && (Message.WParam == win::VK_DOWN || Message.WParam == win::VK_UP)) {
      MoveTo(Top + (Message.WParam == win::VK_DOWN ? 1 : -1));
      return;
    }
    inherited::WndProc(Message);
  }
};

// A virtual tree of another maker, as small as the adapter needs: what it
// publishes under the names virtual trees use, and a header it paints
// itself unless it is owner-drawn and has a painter.
enum THeaderOption : uint8_t { hoOwnerDraw, hoVisible };
using THeaderOptions = rtl::Set<THeaderOption>;
enum TColumnOption : uint8_t { coWrapCaption };
using TColumnOptions = rtl::Set<TColumnOption>;
const rtl::TTypeInfo* TypeInfoOf(THeaderOption) {
  static constexpr const char* kNames[] = {"hoOwnerDraw", "hoVisible"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("THeaderOption", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TColumnOption) {
  static constexpr const char* kNames[] = {"coWrapCaption"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TColumnOption", kNames);
  return &kInfo;
}

class TTestTextColors : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestTextColors, rtl::TPersistent)
 public:
  rtl::Integer Compressed = 0x0000FF, File = 0x00FF00, Folder = 0xFF0000;
  rtl::Integer GetCompressed() const { return Compressed; }
  void SetCompressed(rtl::Integer V) { Compressed = V; }
  rtl::Integer GetFile() const { return File; }
  void SetFile(rtl::Integer V) { File = V; }
  rtl::Integer GetFolder() const { return Folder; }
  void SetFolder(rtl::Integer V) { Folder = V; }
};

class TTestHeader : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestHeader, rtl::TPersistent)
 public:
  THeaderOptions Options{hoVisible};
  rtl::Integer Height = 20, Color = 0x00FFFF, SortDirection = 0;
  gui::TFont* Font = nullptr;
  THeaderOptions GetOptions() const { return Options; }
  void SetOptions(THeaderOptions V) { Options = V; }
  rtl::Integer GetHeight() const { return Height; }
  void SetHeight(rtl::Integer V) { Height = V; }
  rtl::Integer GetColor() const { return Color; }
  void SetColor(rtl::Integer V) { Color = V; }
  rtl::Integer GetSortDirection() const { return SortDirection; }
  void SetSortDirection(rtl::Integer V) { SortDirection = V; }
  gui::TFont* GetFont() const { return Font; }
  void SetFont(gui::TFont* V) { Font->Assign(V); }

 protected:
  void Construct() override {
    inherited::Construct();
    Font = rtl::Create<gui::TFont>();
  }
  void Destruct() override {
    rtl::FreeAndNil(Font);
    inherited::Destruct();
  }
};

class TTestInfoColumn : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestInfoColumn, rtl::TPersistent)
 public:
  rtl::Integer Color = 0x123456, Style = 0;
  rtl::Integer GetColor() const { return Color; }
  void SetColor(rtl::Integer V) { Color = V; }
  rtl::Integer GetStyle() const { return Style; }
  void SetStyle(rtl::Integer V) { Style = V; }
};

class TTestColumn : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestColumn, rtl::TPersistent)
 public:
  std::string Text = "Name";
  TColumnOptions Options;
  const std::string& GetText() const { return Text; }
  void SetText(const std::string& V) { Text = V; }
  TColumnOptions GetOptions() const { return Options; }
  void SetOptions(TColumnOptions V) { Options = V; }
};

// Another maker's column whose "Text" is a number.
class TTestNumberColumn : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTestNumberColumn, rtl::TPersistent)
 public:
  rtl::Integer Text = 7;
  rtl::Integer GetText() const { return Text; }
  void SetText(rtl::Integer V) { Text = V; }
};

class TTestVirtualTree : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TTestVirtualTree, gui::TCustomControl)
 public:
  explicit TTestVirtualTree(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  TTestTextColors* Colors = nullptr;
  TTestHeader* Header = nullptr;
  TTestInfoColumn* InfoColumn = nullptr;
  TTestColumn* Column = nullptr;
  bool Themed = true;
  skin::TVTAdvancedHeaderPaintEvent OnHeaderDraw;
  skin::TVTHeaderPaintQueryElementsEvent OnQueryElements;
  // A message on which the tree's own code frees the tree.
  win::UINT FreeOn = 0;
  static constexpr int ColumnWidth = 100;

  TTestTextColors* GetColors() const { return Colors; }
  void SetColors(TTestTextColors*) {}
  TTestHeader* GetHeader() const { return Header; }
  void SetHeader(TTestHeader*) {}
  TTestInfoColumn* GetInfoColumn() const { return InfoColumn; }
  void SetInfoColumn(TTestInfoColumn*) {}
  bool GetThemed() const { return Themed; }
  void SetThemed(bool V) { Themed = V; }
  skin::TVTAdvancedHeaderPaintEvent GetOnHeaderDraw() const { return OnHeaderDraw; }
  void SetOnHeaderDraw(const skin::TVTAdvancedHeaderPaintEvent& V) { OnHeaderDraw = V; }
  skin::TVTHeaderPaintQueryElementsEvent GetOnQueryElements() const { return OnQueryElements; }
  void SetOnQueryElements(const skin::TVTHeaderPaintQueryElementsEvent& V) { OnQueryElements = V; }

 protected:
  void Construct() override {
    inherited::Construct();
    Colors = rtl::Create<TTestTextColors>();
    Header = rtl::Create<TTestHeader>();
    InfoColumn = rtl::Create<TTestInfoColumn>();
    Column = rtl::Create<TTestColumn>();
  }
  void Destruct() override {
    rtl::FreeAndNil(Colors);
    rtl::FreeAndNil(Header);
    rtl::FreeAndNil(InfoColumn);
    rtl::FreeAndNil(Column);
    inherited::Destruct();
  }
  void CreateParams(gui::TCreateParams& Params) override {
    inherited::CreateParams(Params);
    Params.ExStyle |= win::WS_EX_CLIENTEDGE;
  }
  void WndProc(rtl::TMessage& Message) override {
    if (FreeOn && Message.Msg == FreeOn) {
      Free();
      return;
    }
    inherited::WndProc(Message);
  }
  // The header: one column and the area right of it, painted by the
  // painter in two passes (background, then the rest) as such trees do.
  void Paint() override {
    gui::TCanvas* c = Canvas();
    const win::RECT client = ClientRect();
    c->Brush()->SetColor(gui::clWhite);
    c->FillRect(client);
    if (!Header->Options.Contains(hoVisible)) return;
    const win::RECT band{0, 0, client.right, Header->Height};
    if (!Header->Options.Contains(hoOwnerDraw) || !OnHeaderDraw) {
      c->Brush()->SetColor(gui::TColor(Header->Color));
      c->FillRect(band);
      return;
    }
    skin::THeaderPaintElements elements;
    if (OnQueryElements) OnQueryElements(this, elements);
    skin::THeaderPaintInfo info;
    info.TargetCanvas = c;
    info.Column = Column;
    info.PaintRectangle = {0, 0, ColumnWidth, Header->Height};
    info.TextRectangle = {4, 2, ColumnWidth - 4, Header->Height - 2};
    if (elements.Contains(skin::hpeBackground)) OnHeaderDraw(this, info, {skin::hpeBackground});
    skin::THeaderPaintElements rest = elements;
    rest.Exclude(skin::hpeBackground);
    OnHeaderDraw(this, info, rest);
    info.Column = nullptr;
    info.PaintRectangle = {ColumnWidth, 0, client.right, Header->Height};
    OnHeaderDraw(this, info, elements);
  }
};

}  // namespace listtest

RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestTextColors, "TTestTextColors")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestHeader, "TTestHeader")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestInfoColumn, "TTestInfoColumn")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestColumn, "TTestColumn")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestNumberColumn, "TTestNumberColumn")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestVirtualTree, "TTestVirtualTree")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestLook, "TTestLook")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TGridBase, "TGridBase")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TTestGrid, "TTestGrid")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TSparseGrid, "TSparseGrid")
RTL_IMPLEMENT_CLASS_NAMED(listtest::TDataGrid, "TDataGrid")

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

using listtest::TTestColumn;
using listtest::TTestHeader;
using listtest::TTestInfoColumn;
using listtest::TTestTextColors;
using listtest::TTestVirtualTree;
constexpr rtl::TPropInfo kTextColorProps[] = {
    rtl::Prop<&TTestTextColors::GetCompressed, &TTestTextColors::SetCompressed>("CompressedTextColor"),
    rtl::Prop<&TTestTextColors::GetFile, &TTestTextColors::SetFile>("FileTextColor"),
    rtl::Prop<&TTestTextColors::GetFolder, &TTestTextColors::SetFolder>("FolderTextColor"),
};
constexpr rtl::TPropInfo kHeaderProps[] = {
    rtl::Prop<&TTestHeader::GetColor, &TTestHeader::SetColor>("Color"),
    rtl::Prop<&TTestHeader::GetFont, &TTestHeader::SetFont>("Font"),
    rtl::Prop<&TTestHeader::GetHeight, &TTestHeader::SetHeight>("Height"),
    rtl::Prop<&TTestHeader::GetOptions, &TTestHeader::SetOptions>("Options"),
    rtl::Prop<&TTestHeader::GetSortDirection, &TTestHeader::SetSortDirection>("SortDirection"),
};
constexpr rtl::TPropInfo kInfoColumnProps[] = {
    rtl::Prop<&TTestInfoColumn::GetColor, &TTestInfoColumn::SetColor>("Color"),
    rtl::Prop<&TTestInfoColumn::GetStyle, &TTestInfoColumn::SetStyle>("Style"),
};
constexpr rtl::TPropInfo kColumnProps[] = {
    rtl::Prop<&TTestColumn::GetOptions, &TTestColumn::SetOptions>("Options"),
    rtl::Prop<&TTestColumn::GetText, &TTestColumn::SetText>("Text"),
};
constexpr rtl::TPropInfo kNumberColumnProps[] = {
    rtl::Prop<&listtest::TTestNumberColumn::GetText, &listtest::TTestNumberColumn::SetText>("Text"),
};
constexpr rtl::TPropInfo kDataGridProps[] = {
    rtl::Prop<&listtest::TDataGrid::GetSource, &listtest::TDataGrid::SetSource>("DataSource"),
};
constexpr rtl::TPropInfo kVirtualTreeProps[] = {
    rtl::Prop<&TTestVirtualTree::GetHeader, &TTestVirtualTree::SetHeader>("Header"),
    rtl::Prop<&TTestVirtualTree::GetInfoColumn, &TTestVirtualTree::SetInfoColumn>("PaintInfoColumn"),
    rtl::Prop<&TTestVirtualTree::GetThemed, &TTestVirtualTree::SetThemed>("Themed"),
    rtl::Prop<&TTestVirtualTree::GetColors, &TTestVirtualTree::SetColors>("VETColors"),
    rtl::Prop<&TTestVirtualTree::GetOnHeaderDraw, &TTestVirtualTree::SetOnHeaderDraw>("OnAdvancedHeaderDraw"),
    rtl::Prop<&TTestVirtualTree::GetOnQueryElements, &TTestVirtualTree::SetOnQueryElements>(
        "OnHeaderDrawQueryElements"),
};

const bool Registered = [] {
  rtl::RegisterProperties(TTestTextColors::StaticClass(), kTextColorProps);
  rtl::RegisterProperties(TTestHeader::StaticClass(), kHeaderProps);
  rtl::RegisterProperties(TTestInfoColumn::StaticClass(), kInfoColumnProps);
  rtl::RegisterProperties(TTestColumn::StaticClass(), kColumnProps);
  rtl::RegisterProperties(listtest::TTestNumberColumn::StaticClass(), kNumberColumnProps);
  rtl::RegisterProperties(TTestVirtualTree::StaticClass(), kVirtualTreeProps);
  rtl::RegisterProperties(TTestLook::StaticClass(), kLookProps);
  rtl::RegisterProperties(TTestGrid::StaticClass(), kGridProps);
  rtl::RegisterProperties(TSparseGrid::StaticClass(), kSparseProps);
  rtl::RegisterProperties(listtest::TDataGrid::StaticClass(), kDataGridProps);
  return true;
}();

// COLHEADER's face.
constexpr uint32_t kColHeader = 0xECF0F6;

class ListAdapterTest : public skintest::AdapterTest {
 protected:
  win::HWND MakeList(win::DWORD View) {
    return skintest::MakeListView(Form.Form->Handle(), 220, 140, View, {"Name", "Size"});
  }
  static win::HWND HeaderOf(win::HWND List) {
    return reinterpret_cast<win::HWND>(win::SendMessageA(List, win::LVM_GETHEADER, 0, 0));
  }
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

// In a list the horizontal thumb counts columns: dragged from column 0 to
// 2 the items move left by two columns' width.
TEST_F(ListAdapterTest, DraggingTheHorizontalThumbScrollsAListByColumns) {
  const win::HWND wnd = MakeList(win::LVS_LIST);
  for (int i = 0; i < 80; ++i) {
    std::string text = "Item " + std::to_string(i);
    win::LVITEMA item;
    item.mask = win::LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    win::SendMessageA(wnd, win::LVM_INSERTITEMA, 0, win::LPARAM(&item));
  }
  const auto FirstItem = [wnd] {
    win::RECT r{};
    r.left = win::LVIR_BOUNDS;
    win::SendMessageA(wnd, win::LVM_GETITEMRECT, 0, win::LPARAM(&r));
    return r;
  };
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  ASSERT_EQ(adapter->ViewStyle(), 2);
  const win::RECT before = FirstItem();
  ASSERT_GT(before.right - before.left, 0);
  skin::ScrollTrackState.LastThumbPos = 0;
  win::SendMessageA(wnd, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBTRACK, 2), 0);
  skin::ScrollTrackState.LastThumbPos = -1;
  const win::RECT after = FirstItem();
  EXPECT_EQ(before.left - after.left, 2 * (before.right - before.left));
  EXPECT_EQ(after.top, before.top);
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A list view gets its own colours back when the skin goes: a dialog's
// list the background and text colour it had, also after the skin came
// back once; a framework list the colour and font colour it is set to,
// also when its skin state keeps them as its own.
TEST_F(ListAdapterTest, AListGetsItsOwnColoursBack) {
  const win::HWND wnd = MakeList(win::LVS_REPORT);
  const auto colours = [](win::HWND Wnd) {
    return std::vector<win::LRESULT>{win::SendMessageA(Wnd, win::LVM_GETBKCOLOR, 0, 0),
                                     win::SendMessageA(Wnd, win::LVM_GETTEXTCOLOR, 0, 0)};
  };
  win::SendMessageA(wnd, win::LVM_SETBKCOLOR, 0, 0x00FFFF);
  win::SendMessageA(wnd, win::LVM_SETTEXTCOLOR, 0, 0x0000C0);
  auto* adapter = rtl::Create<skin::TacListViewWnd>(wnd, true, "EDIT", Skin.get(), nullptr);
  adapter->ApplySkinColors();
  EXPECT_NE(colours(wnd), (std::vector<win::LRESULT>{0x00FFFF, 0x0000C0}));
  adapter->RestoreStdColors();
  EXPECT_EQ(colours(wnd), (std::vector<win::LRESULT>{0x00FFFF, 0x0000C0}));
  win::SendMessageA(wnd, win::LVM_SETBKCOLOR, 0, 0xFFFF00);
  win::SendMessageA(wnd, win::LVM_SETTEXTCOLOR, 0, 0x008000);
  adapter->ApplySkinColors();
  adapter->RestoreStdColors();
  EXPECT_EQ(colours(wnd), (std::vector<win::LRESULT>{0xFFFF00, 0x008000}));
  adapter->Free();
  win::DestroyWindow(wnd);
  auto* list = Form.Add<gui::TListView>(nullptr, "", 10, 10, 160, 120);
  list->SetColor(gui::clYellow);
  list->Font()->SetColor(gui::clMaroon);
  skintest::TAdapted<skin::TacListViewWnd> adapted(list);
  adapted.Data->SetCustomColor(true);
  adapted.Data->SetCustomFont(true);
  adapted.Adapter->ApplySkinColors();
  EXPECT_NE(colours(list->Handle()), (std::vector<win::LRESULT>{0x00FFFF, 0x000080}));
  adapted.Adapter->RestoreStdColors();
  EXPECT_EQ(colours(list->Handle()), (std::vector<win::LRESULT>{0x00FFFF, 0x000080}));
}

// A tree view gets its own background back when the skin goes, shown or
// hidden: a framework tree the colour it is set to, a dialog's tree the
// one it had.
TEST_F(ListAdapterTest, ATreeGetsItsOwnBackgroundBackShownOrHidden) {
  for (const bool framework : {true, false})
    for (const bool hidden : {false, true}) {
      SCOPED_TRACE(std::string(framework ? "framework" : "dialog") + (hidden ? ", hidden" : ""));
      gui::TTreeView* control = framework ? Form.Add<gui::TTreeView>(nullptr, "", 10, 10, 160, 120) : nullptr;
      const win::HWND wnd =
          framework ? control->Handle()
                    : win::CreateWindowExA(0, win::WC_TREEVIEWA, "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 160, 120,
                                           Form.Form->Handle(), nullptr, nullptr, nullptr);
      if (framework)
        control->SetColor(gui::clYellow);
      else
        win::SendMessageA(wnd, win::TVM_SETBKCOLOR, 0, 0x00FFFF);
      skin::TsCommonData* data = framework ? rtl::Create<skin::TsCommonData>(control, false) : nullptr;
      auto* adapter = rtl::Create<skin::TacTreeViewWnd>(wnd, true, "", Skin.get(), data);
      adapter->ApplySkinColors();
      ASSERT_NE(win::SendMessageA(wnd, win::TVM_GETBKCOLOR, 0, 0), 0x00FFFF);
      if (hidden) win::ShowWindow(wnd, win::SW_HIDE);
      adapter->RestoreStdColors();
      EXPECT_EQ(win::SendMessageA(wnd, win::TVM_GETBKCOLOR, 0, 0), 0x00FFFF);
      adapter->Free();
      if (data) data->Free();
      if (framework)
        control->Free();
      else
        win::DestroyWindow(wnd);
    }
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
  grid->SetColor(gui::clYellow);
  grid->Font()->SetColor(gui::clMaroon);
  skintest::TAdapted<skin::TacGridWnd> adapted(grid, "EDIT");
  skin::TsSkinManager* m = Skin.get();
  adapted.Adapter->ApplySkinColors();
  EXPECT_NE(grid->Color(), gui::clYellow);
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
  EXPECT_EQ(grid->Color(), gui::clYellow);
  EXPECT_EQ(grid->Font()->Color(), gui::clMaroon);
  // Changed while the skin was off: those come back after the next skin.
  grid->SetColor(gui::clAqua);
  grid->Fixed = 0x121212;
  adapted.Adapter->ApplySkinColors();
  EXPECT_EQ(grid->Fixed, m->GetGlobalColor());
  adapted.Adapter->RestoreStdColors();
  EXPECT_EQ(grid->Color(), gui::clAqua);
  EXPECT_EQ(grid->Fixed, 0x121212);
  EXPECT_EQ(grid->Selection, 0x222222);
}

// A data-aware grid scrolled to a record, by keys, by its skinned bar
// (a line at a time, or its thumb dragged and let go) or by its data
// moving, even from its own drawing, shows what a grid made at that
// record shows, bar included.
TEST_F(ListAdapterTest, AScrolledDataGridLooksAsOneMadeThere) {
  using listtest::TDataGrid;
  constexpr int kTarget = 7;
  const auto make = [&](int Top) {
    auto* grid = rtl::Create<TDataGrid>(Form.Form);
    grid->Top = Top;
    grid->SetParent(Form.Form);
    grid->SetBounds(10, 10, 200, 120);
    grid->HandleNeeded();
    return grid;
  };
  TDataGrid* made = make(kTarget);
  std::vector<uint32_t> expected;
  {
    skintest::TAdapted<skin::TacGridWnd> adapted(made, "EDIT");
    expected = skintest::ShownAgain(made->Handle());
  }
  made->Free();
  for (int way = 0; way < 5; ++way) {
    SCOPED_TRACE(testing::Message() << "scrolled by way " << way);
    TDataGrid* grid = make(0);
    rtl::TFinally freeGrid([grid] { grid->Free(); });
    skintest::TAdapted<skin::TacGridWnd> adapted(grid, "EDIT");
    skintest::ShownAgain(grid->Handle());
    const win::HWND h = grid->Handle();
    switch (way) {
      case 0:
        for (int i = 0; i < kTarget; ++i) win::SendMessageA(h, win::WM_KEYDOWN, win::VK_DOWN, 0);
        break;
      case 1:
        for (int i = 0; i < kTarget; ++i) skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_LINEDOWN, 0);
        skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_ENDSCROLL, 0);
        break;
      case 2:
        for (int i = 1; i <= kTarget; ++i) skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_THUMBTRACK, i);
        skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_THUMBPOSITION, kTarget);
        skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_ENDSCROLL, 0);
        break;
      case 3:
        grid->MoveTo(kTarget);
        break;
      case 4:
        // The data moves while the grid draws itself.
        grid->OnDraw = [](TDataGrid* G) {
          if (G->Top != kTarget) G->MoveTo(kTarget);
        };
        win::InvalidateRect(h, nullptr, win::TRUE);
        break;
    }
    skintest::Pump();
    win::UpdateWindow(h);
    EXPECT_EQ(grid->Top, kTarget);
    win::SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = win::SIF_POS;
    win::GetScrollInfo(h, win::SB_VERT, &info);
    EXPECT_EQ(info.nPos, kTarget);
    // As the screen shows it after the scroll, and painted whole again.
    skintest::TShot shot(Form.Form->Handle());
    const win::RECT r = skintest::WindowRect(h), f = skintest::WindowRect(Form.Form->Handle());
    std::vector<uint32_t> now;
    for (int y = r.top - f.top; y < r.bottom - f.top; ++y)
      for (int x = r.left - f.left; x < r.right - f.left; ++x) now.push_back(shot.At(x, y));
    EXPECT_TRUE(now == expected);
    EXPECT_TRUE(skintest::ShownAgain(h) == expected);
    grid->OnDraw = nullptr;
  }
}

// A data-aware grid of a skinned form that its data frees when a scroll
// ends: the grid's adapter goes with it and nothing of either is read
// afterwards (the sanitizer reports any such read).
TEST_F(ListAdapterTest, ADataGridFreedWhenItsScrollEndsIsLeftAlone) {
  using listtest::TDataGrid;
  skintest::AdaptOnly(Skin.get(), {{skin::tpGrid, "TDataGrid"}});
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(60, 60, 300, 200);
  auto* grid = rtl::Create<TDataGrid>(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 200, 120);
  rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  gui::Application->ProcessMessages();
  const win::HWND h = grid->Handle();
  ASSERT_NE(skin::GetAdapterOfWindow(h), nullptr);
  grid->OnEndScroll = [](TDataGrid* G) { G->Free(); };
  skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_LINEDOWN, 0);
  skin::SendScrollMessage(h, win::WM_VSCROLL, win::SB_ENDSCROLL, 0);
  EXPECT_FALSE(win::IsWindow(h));
  EXPECT_EQ(form->ControlCount(), 0);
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

// ---------------------------------------------------------------- frames

// The pixels of a window's frame (Inset thick) on its top-level window's
// surface, row by row.
std::vector<uint32_t> FrameOnScreen(win::HWND Wnd, int Inset) {
  const win::HWND top = win::GetAncestor(Wnd, win::GA_ROOT);
  skintest::TShot shot(top);
  const win::RECT outer = skintest::WindowRect(top), r = skintest::WindowRect(Wnd);
  std::vector<uint32_t> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (x < r.left + Inset || x >= r.right - Inset || y < r.top + Inset || y >= r.bottom - Inset)
        pixels.push_back(shot.At(x - outer.left, y - outer.top));
  return pixels;
}

// The same pixels of an image of the window.
std::vector<uint32_t> FrameOf(gui::TBitmap* Image, int Inset) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < Image->Height(); ++y)
    for (int x = 0; x < Image->Width(); ++x)
      if (x < Inset || x >= Image->Width() - Inset || y < Inset || y >= Image->Height() - Inset)
        pixels.push_back(At(Image, x, y) & 0xFFFFFF);
  return pixels;
}

// Waits (without a clock) until the window's frame on the screen is the
// adapter's image's, or gives up after many rounds of messages.
bool FrameShowsCache(skin::TacScrollWnd* Adapter) {
  for (int i = 0; i < 50; ++i) {
    skintest::Pump();
    gui::TBitmap* cache = Adapter->CommonData->CacheBitmap;
    if (cache && FrameOnScreen(Adapter->WndHandle, Adapter->NcLeft) == FrameOf(cache, Adapter->NcLeft)) return true;
    win::RedrawWindow(Adapter->WndHandle, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  }
  return false;
}

class ListFrameTest : public ::testing::Test {
 protected:
  ListFrameTest() { Configure(); }
  void Configure() {
    Skin->SetSkinningRules(skin::TacSkinningRules{skin::srStdForms, skin::srStdDialogs, skin::srThirdParty});
    for (rtl::Integer i = 0; i < skin::ThirdPartyKinds; ++i) Skin->ThirdParty()->SetByIndex(i, "-");
    Skin->ThirdParty()->SetByIndex(skin::tpListView, "TListView");
    Skin->ThirdParty()->SetByIndex(skin::tpTreeView, "TTreeView");
    Skin->ThirdParty()->SetByIndex(skin::tpGrid, "TTestGrid");
    Skin->ThirdParty()->SetByIndex(skin::tpVirtualTree, "TTestVirtualTree");
    Skin->UpdateThirdPartyLists(false);
  }
  template <class T>
  T* Add(gui::TForm* Form, rtl::Integer Left) {
    T* control = rtl::Create<T>(Form);
    control->SetParent(Form);
    control->SetBounds(Left, 10, 110, 120);
    return control;
  }
  // A virtual tree on a shown form of its own provider, and its adapter.
  std::pair<TTestVirtualTree*, skin::TacVirtualTreeViewWnd*> ShowVirtualTree(gui::TForm* Form) {
    Form->SetBounds(40, 40, 420, 200);
    auto* tree = Add<TTestVirtualTree>(Form, 10);
    rtl::Create<skin::TsSkinProvider>(Form);
    Form->Show();
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    return {tree, dynamic_cast<skin::TacVirtualTreeViewWnd*>(skin::GetAdapterOfWindow(tree->Handle()))};
  }
  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
};

// A list view, a tree view and a grid show the EDIT frame, in a form with
// a provider of its own and in a dialog form the hook skins; a focused one
// shows its focused frame.
TEST_F(ListFrameTest, ListTreeAndGridShowTheEditFrameFocusedAndNot) {
  for (bool ownProvider : {true, false}) {
    SCOPED_TRACE(ownProvider ? "form with a provider" : "dialog form skinned by the hook");
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBounds(40, 40, 420, 200);
    if (!ownProvider) form->SetBorderStyle(gui::bsDialog);
    gui::TWinControl* controls[] = {Add<gui::TListView>(form, 10), Add<gui::TTreeView>(form, 140),
                                    Add<TTestGrid>(form, 270)};
    controls[2]->SetTabStop(true);
    if (ownProvider) rtl::Create<skin::TsSkinProvider>(form);
    form->Show();
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    const char* classes[] = {"TacListViewWnd", "TacTreeViewWnd", "TacGridWnd"};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(classes[i]);
      auto* adapter = dynamic_cast<skin::TacEditWnd*>(skin::GetAdapterOfWindow(controls[i]->Handle()));
      ASSERT_NE(adapter, nullptr);
      EXPECT_EQ(adapter->ClassName(), classes[i]);
      EXPECT_EQ(adapter->CommonData->SkinSection(), "EDIT");
      ASSERT_EQ(adapter->NcLeft, 2);
      controls[(i + 1) % 3]->SetFocus();
      EXPECT_FALSE(adapter->CommonData->Focused);
      EXPECT_TRUE(FrameShowsCache(adapter));
      const std::vector<uint32_t> plain = FrameOf(adapter->CommonData->CacheBitmap, 2);
      // Focused, the frame is the section's focused one.
      controls[i]->SetFocus();
      EXPECT_TRUE(adapter->CommonData->Focused);
      EXPECT_TRUE(FrameShowsCache(adapter));
      EXPECT_NE(FrameOf(adapter->CommonData->CacheBitmap, 2), plain);
    }
    form->Free();
  }
}

// In a system dialog the hook maps list and tree views; in the dialog's
// plain look their frame is the skin's border colour around the window
// colour, where the system's sunken edge was.
TEST_F(ListFrameTest, ListAndTreeViewsOfADialogShowTheDialogsFrame) {
  win::TDialogTemplate t;
  t.Caption = "Skinned";
  t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80;
  t.X = t.Y = 40;
  t.ClientWidth = 260;
  t.ClientHeight = 140;
  t.Items = {{win::WC_LISTVIEWA, "", 1, win::LVS_REPORT, win::WS_EX_CLIENTEDGE, {4, 4, 124, 124}},
             {win::WC_TREEVIEWA, "", 2, 0, win::WS_EX_CLIENTEDGE, {130, 4, 250, 124}}};
  const win::HWND dialog = win::CreateDialogIndirectParamA(
      nullptr, t, nullptr, [](win::HWND, win::UINT Msg, win::WPARAM, win::LPARAM) -> win::INT_PTR {
        return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
      }, 0);
  win::ShowWindow(dialog, win::SW_SHOW);
  skintest::Pump();
  const uint32_t border = skintest::Rgb(gui::TColor(Skin->SkinData->BorderColor));
  const uint32_t window = skintest::Rgb(gui::clWindow);
  const char* classes[] = {"TacListViewWnd", "TacTreeViewWnd"};
  for (int id = 1; id <= 2; ++id) {
    SCOPED_TRACE(classes[id - 1]);
    const win::HWND wnd = win::GetDlgItem(dialog, id);
    auto* adapter = dynamic_cast<skin::TacEditWnd*>(skin::GetAdapterOfWindow(wnd));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->ClassName(), classes[id - 1]);
    EXPECT_TRUE(adapter->DialogLook);
    EXPECT_TRUE(FrameShowsCache(adapter));
    // The outer ring in the border colour, the inner one the window's.
    const std::vector<uint32_t> outer = FrameOnScreen(wnd, 1);
    EXPECT_EQ(std::count(outer.begin(), outer.end(), border), std::ptrdiff_t(outer.size()));
    const std::vector<uint32_t> both = FrameOnScreen(wnd, 2);
    EXPECT_EQ(std::count(both.begin(), both.end(), window), std::ptrdiff_t(both.size() - outer.size()));
  }
  win::DestroyWindow(dialog);
  skintest::Pump();
}

// ---------------------------------------------------------------- virtual trees

// A control of a class in the virtual-tree list gets its adapter: its text
// colours, its header painted from COLHEADER through its own events, its
// info column in the skin's colours; all of it given back when the skin
// goes. A tree with a header painter of its own keeps it.
TEST_F(ListFrameTest, AVirtualTreeGetsItsAdapterAndTheHeaderColoursItAsksFor) {
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBounds(40, 40, 420, 200);
  auto* tree = Add<TTestVirtualTree>(form, 10);
  auto* own = Add<TTestVirtualTree>(form, 140);
  struct TOwnPainter : rtl::TObject {
    int Calls = 0;
    void Draw(rtl::TObject*, skin::THeaderPaintInfo& Info, skin::THeaderPaintElements) {
      ++Calls;
      Info.TargetCanvas->Brush()->SetColor(gui::clLime);
      Info.TargetCanvas->FillRect(Info.PaintRectangle);
    }
  } painter;
  own->OnHeaderDraw = skin::TVTAdvancedHeaderPaintEvent(&painter, &TOwnPainter::Draw);
  auto* provider = rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  auto* adapter = dynamic_cast<skin::TacVirtualTreeViewWnd*>(skin::GetAdapterOfWindow(tree->Handle()));
  ASSERT_NE(adapter, nullptr);
  EXPECT_TRUE(FrameShowsCache(adapter));
  skin::TsSkinManager* m = Skin.get();
  const rtl::Integer edit = m->GetSectionIndex("EDIT");
  EXPECT_EQ(tree->Colors->File, m->gd[size_t(edit)].FontColor[0]);
  EXPECT_EQ(tree->Colors->Folder, m->gd[size_t(edit)].FontColor[0]);
  EXPECT_TRUE(bool(tree->OnHeaderDraw));
  EXPECT_TRUE(bool(tree->OnQueryElements));
  EXPECT_TRUE(tree->Header->Options.Contains(listtest::hoOwnerDraw));
  EXPECT_EQ(tree->Header->Color, m->GetGlobalHotColor());
  EXPECT_EQ(tree->Header->Font->Color(), gui::TColor(m->GetGlobalFontColor()));
  EXPECT_EQ(tree->InfoColumn->Color, m->GetGlobalColor());
  EXPECT_EQ(tree->InfoColumn->Style, 1);
  EXPECT_FALSE(tree->Themed);
  // The header as the tree paints it through the adapter: the column's
  // face and the area beyond it in COLHEADER's colour, the caption on it.
  win::RedrawWindow(tree->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
  skintest::TShot shot(form->Handle());
  win::POINT origin = tree->ClientToScreen({0, 0});
  const win::RECT outer = skintest::WindowRect(form->Handle());
  const auto Screen = [&](int X, int Y) { return shot.At(origin.x - outer.left + X, origin.y - outer.top + Y); };
  EXPECT_EQ(Screen(TTestVirtualTree::ColumnWidth - 6, 10), kColHeader);
  EXPECT_EQ(Screen(TTestVirtualTree::ColumnWidth + 5, 10), kColHeader);
  int dark = 0;
  for (int y = 2; y < 18; ++y)
    for (int x = 4; x < 40; ++x) {
      const uint32_t p = Screen(x, y);
      dark += skintest::Channel(p, 0) < 0x60 && skintest::Channel(p, 1) < 0x60 && skintest::Channel(p, 2) < 0x60;
    }
  EXPECT_GT(dark, 0);
  // The other tree's own painter stays, and its owner-draw option with it.
  EXPECT_TRUE(own->OnHeaderDraw == skin::TVTAdvancedHeaderPaintEvent(&painter, &TOwnPainter::Draw));
  EXPECT_FALSE(bool(own->OnQueryElements));
  EXPECT_FALSE(own->Header->Options.Contains(listtest::hoOwnerDraw));
  // The skin goes: everything comes back, the other tree's painter too.
  Skin->SetActive(false);
  gui::Application->ProcessMessages();
  EXPECT_EQ(tree->Colors->File, 0x00FF00);
  EXPECT_EQ(tree->Colors->Folder, 0xFF0000);
  EXPECT_FALSE(bool(tree->OnHeaderDraw));
  EXPECT_FALSE(bool(tree->OnQueryElements));
  EXPECT_FALSE(tree->Header->Options.Contains(listtest::hoOwnerDraw));
  EXPECT_EQ(tree->InfoColumn->Color, rtl::Integer(gui::clBtnFace));
  EXPECT_TRUE(tree->Themed);
  EXPECT_TRUE(own->OnHeaderDraw == skin::TVTAdvancedHeaderPaintEvent(&painter, &TOwnPainter::Draw));
  (void)provider;
  form->Free();
}

// A header column away from the header's left edge is painted over what
// lies under it in the tree's image: COLHEADER made see-through shows the
// image at the column's own place.
TEST_F(ListFrameTest, AVirtualTreeHeaderColumnShowsTheImageUnderIt) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"COLHEADER", "TRANSPARENCY=100"}});
  // The only manager, and so the default one.
  Skin.reset();
  Skin = skintest::LoadSkin(folder.Path(), "Default");
  Configure();
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  const auto shown = ShowVirtualTree(form);
  TTestVirtualTree* tree = shown.first;
  skin::TacVirtualTreeViewWnd* adapter = shown.second;
  ASSERT_NE(adapter, nullptr);
  ASSERT_TRUE(FrameShowsCache(adapter));
  gui::TBitmap* cache = adapter->CommonData->CacheBitmap;
  ASSERT_GT(cache->Width(), 90);
  // Every pixel of the image tells where it is.
  for (int y = 0; y < cache->Height(); ++y)
    for (int x = 0; x < cache->Width(); ++x)
      reinterpret_cast<uint32_t*>(cache->ScanLine(y))[x] = 0xFF000000u | uint32_t(x << 8 | y);
  auto target = skintest::Filled32(cache->Width(), cache->Height(), 0);
  skin::THeaderPaintInfo info;
  info.TargetCanvas = target->Canvas();
  info.Column = tree->Column;
  info.PaintRectangle = {40, 2, 90, 20};
  adapter->HeaderDraw(tree, info, {skin::hpeBackground});
  EXPECT_EQ(At(target.get(), 60, 10) & 0xFFFFFF, uint32_t(60 << 8 | 10));
  EXPECT_EQ(At(target.get(), 45, 5) & 0xFFFFFF, uint32_t(45 << 8 | 5));
  form->Free();
}

// The header's parts other than the background: the area right of the
// columns takes COLHEADER's colour; a column's caption and sort arrow are
// drawn over what the target holds, in the column's rectangle only.
TEST_F(ListFrameTest, AVirtualTreeHeaderDrawsItsCaptionSortArrowAndTheAreaPastTheColumns) {
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  const auto shown = ShowVirtualTree(form);
  TTestVirtualTree* tree = shown.first;
  skin::TacVirtualTreeViewWnd* adapter = shown.second;
  ASSERT_NE(adapter, nullptr);
  const rtl::Integer section = Skin->GetSectionIndex("COLHEADER");
  ASSERT_TRUE(Skin->IsValidSectionIndex(section));

  constexpr uint32_t kWhite = 0xFFFFFFFF;
  auto target = skintest::Filled32(160, 24, kWhite);
  skin::THeaderPaintInfo info;
  info.TargetCanvas = target->Canvas();
  info.PaintRectangle = {110, 0, 150, 24};
  adapter->HeaderDraw(tree, info, {});
  EXPECT_EQ(win::GetPixel(target->Canvas()->Handle(), 130, 12),
            gui::ColorToRGB(gui::TColor(Skin->gd[size_t(section)].Color)));
  EXPECT_EQ(skintest::At(target.get(), 100, 12), kWhite);

  struct TCase {
    const char* Name;
    skin::THeaderPaintElements Elements;
    bool Down, SortGlyph, TextDrawn;
  } cases[] = {
      {"caption and arrow", {skin::hpeText, skin::hpeSortGlyph}, false, true, true},
      {"pressed caption as an overlay", {skin::hpeOverlay}, true, false, true},
      {"arrow only", {skin::hpeSortGlyph}, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tree->Column->Text = "WWWW";
    target = skintest::Filled32(160, 24, kWhite);
    info.TargetCanvas = target->Canvas();
    info.Column = tree->Column;
    info.PaintRectangle = {10, 0, 110, 24};
    info.TextRectangle = {14, 0, 80, 24};
    info.IsDownIndex = c.Down;
    info.ShowSortGlyph = c.SortGlyph;
    info.SortGlyphX = 90;
    adapter->HeaderDraw(tree, info, c.Elements);
    const auto changed = [&](int Left, int Right) {
      int n = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = Left; x < Right; ++x) n += (skintest::At(target.get(), x, y) & 0xFFFFFF) != 0xFFFFFF;
      return n;
    };
    EXPECT_EQ(changed(14, 80) > 0, c.TextDrawn);
    EXPECT_EQ(changed(88, 110) > 0, c.SortGlyph);
    EXPECT_EQ(changed(0, 10) + changed(110, 160), 0);
  }
  // Another maker's column whose "Text" is a number has no caption; the
  // header is drawn all the same.
  auto numbered = rtl::CreateOwned<listtest::TTestNumberColumn>();
  info.Column = numbered.get();
  info.IsDownIndex = false;
  info.ShowSortGlyph = false;
  EXPECT_NO_THROW(adapter->HeaderDraw(tree, info, {skin::hpeText}));
  form->Free();
}

// A virtual tree or a grid whose own code frees it while the adapter has
// it print itself (for its frame, or for a print asked of it): the adapter
// goes with it and nothing of either is read afterwards (the sanitizer
// reports any such read).
TEST_F(ListFrameTest, AControlFreedWhilePrintingItselfIsLeftAlone) {
  struct TCase {
    const char* Name;
    bool Grid;
    win::UINT Sent, FreeOn;
  } const cases[] = {
      {"virtual tree's frame painted, freed printing", false, win::WM_NCPAINT, win::WM_PRINT},
      {"virtual tree printed, freed printing its client", false, win::WM_PRINT, win::WM_PRINTCLIENT},
      {"virtual tree printed, freed printing", false, win::WM_PRINT, win::WM_PRINT},
      {"grid printed, freed printing", true, win::WM_PRINT, win::WM_PRINT},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    rtl::TFinally freeForm([form] { form->Free(); });
    form->SetBounds(40, 40, 300, 200);
    TTestGrid* grid = c.Grid ? Add<TTestGrid>(form, 10) : nullptr;
    TTestVirtualTree* tree = c.Grid ? nullptr : Add<TTestVirtualTree>(form, 10);
    rtl::Create<skin::TsSkinProvider>(form);
    form->Show();
    gui::Application->ProcessMessages();
    const win::HWND h = c.Grid ? grid->Handle() : tree->Handle();
    auto* adapter = dynamic_cast<skin::TacScrollWnd*>(skin::GetAdapterOfWindow(h));
    ASSERT_NE(adapter, nullptr);
    ASSERT_TRUE(FrameShowsCache(adapter));
    skintest::TBitmapPtr print = skintest::Filled32(130, 140, 0);
    (c.Grid ? grid->FreeOn : tree->FreeOn) = c.FreeOn;
    win::SendMessageA(h, c.Sent, c.Sent == win::WM_PRINT ? win::WPARAM(print->Canvas()->Handle()) : 0,
                      c.Sent == win::WM_PRINT ? win::PRF_CLIENT | win::PRF_NONCLIENT : 0);
    EXPECT_FALSE(win::IsWindow(h));
    EXPECT_EQ(form->ControlCount(), 0);
  }
}

}  // namespace
