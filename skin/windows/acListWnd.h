// Skinned controls with more structure than an edit: list views (their
// colours, and in report view the column header painted from
// "COLHEADER"), tree views, and grids and virtual trees of other makers,
// reached only through their published properties by name (a property a
// control lacks is skipped, and that part keeps its own look). Each has
// the edit adapter's skinned frame ("EDIT" unless told otherwise), its
// focused look and its scroll bars.
#pragma once

#include <array>

#include "platform/rtl/Method.h"
#include "platform/rtl/SysTypes.h"
#include "skin/windows/acEditWnd.h"

namespace gui {
class TCanvas;
}

namespace skin {

class TacHeaderEntry;

class TacListViewWnd : public TacEditWnd {
  RTL_DECLARE_CLASS(TacListViewWnd, TacEditWnd)
 public:
  using TacEditWnd::TacEditWnd;
  void SaveStdColors() override;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;

  // 0 icon, 1 small icon, 2 list, 3 report.
  rtl::Integer ViewStyle();
  // The header's procedure while it is hooked.
  void HeaderWndProc(rtl::TMessage& Message);
  // DC nil: the header's own.
  void PaintHeader(win::HDC DC);
  void PaintHeaderItem(const win::RECT& R, rtl::Integer Index, win::HDC DC);
  // The rectangle of the column at display position I.
  win::RECT HeaderItemRect(rtl::Integer I);
  // The display position under a screen point; -2 for none.
  rtl::Integer HeaderItemAt(const win::POINT& Screen);
  // Whether the header's messages reach this adapter.
  bool HeaderHooked() const;

  win::HWND HeaderHandle = nullptr;
  win::WNDPROC HeaderPrevProc = nullptr;
  rtl::Integer HotColumn = -1;
  rtl::Integer DownColumn = -1;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void HookHeader(win::HWND Header);
  // Puts the header's procedure back when the adapter's is still the one
  // in place; otherwise its entry stays in the chain and passes messages
  // on by itself.
  void UnhookHeader();
  void PassToHeader(rtl::TMessage& Message);
  void ScrollByThumb(rtl::TMessage& Message);

  TacHeaderEntry* FHeaderEntry = nullptr;
  // Set when the skin's colours were taken back, until they are applied
  // again: a header made meanwhile is left alone.
  bool FSkinGone = false;
};

class TacTreeViewWnd : public TacEditWnd {
  RTL_DECLARE_CLASS(TacTreeViewWnd, TacEditWnd)
 public:
  using TacEditWnd::TacEditWnd;
  // A dialog's tree keeps its own background too.
  void SaveStdColors() override;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;

 private:
  // A dialog's tree's background before the skin (-1: the system's,
  // given back as the window colour).
  win::COLORREF FSavedBack = win::COLORREF(-1);
};

// The colours of a grid kept while it is skinned.
struct TacGridColors {
  rtl::Integer FixedColor = 0, TitleFontColor = 0, GridFixedLineColor = 0, GridLineColor = 0;
  rtl::Integer FixedGradientFrom = 0, FixedGradientTo = 0, FixedGradientMirrorFrom = 0, FixedGradientMirrorTo = 0;
  rtl::Integer SelectionColor = 0, SelectionTextColor = 0, FooterColor = 0, FooterCellColor = 0, TitleColor = 0;
  rtl::Integer IndicatorIconColor = 0;
};

class TacGridWnd : public TacEditWnd {
  RTL_DECLARE_CLASS(TacGridWnd, TacEditWnd)
 public:
  using TacEditWnd::TacEditWnd;
  void SaveStdColors() override;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;

  TacGridColors Saved;

 protected:
  // Grids keep their visual style.
  bool KeepsVisualStyle() const override { return true; }
};

class TacGridEhWnd : public TacGridWnd {
  RTL_DECLARE_CLASS(TacGridEhWnd, TacGridWnd)
 public:
  using TacGridWnd::TacGridWnd;
  void WndProc(rtl::TMessage& Message) override { TacGridWnd::WndProc(Message); }
};

// What a virtual tree hands the painter of its header, and the parts of a
// column it asks to have painted: the types of its "OnAdvancedHeaderDraw"
// and "OnHeaderDrawQueryElements" events as the adapter reads and writes
// them by name.
struct THeaderPaintInfo {
  gui::TCanvas* TargetCanvas = nullptr;
  rtl::TObject* Column = nullptr;  // nil: the area right of the columns
  win::RECT PaintRectangle{};
  win::RECT TextRectangle{};
  bool IsHoverIndex = false;
  bool IsDownIndex = false;
  bool ShowSortGlyph = false;
  rtl::Integer SortGlyphX = 0;
};
enum THeaderPaintElement : uint8_t { hpeBackground, hpeText, hpeHeaderGlyph, hpeSortGlyph, hpeOverlay };
using THeaderPaintElements = rtl::Set<THeaderPaintElement>;
using TVTAdvancedHeaderPaintEvent = rtl::TMethod<rtl::TObject*, THeaderPaintInfo&, THeaderPaintElements>;
using TVTHeaderPaintQueryElementsEvent = rtl::TMethod<rtl::TObject*, THeaderPaintElements&>;

// A virtual tree of another maker: its text colours ("VETColors"), its
// header painted from "COLHEADER" through its own header events, and its
// info column in the skin's colours.
class TacVirtualTreeViewWnd : public TacEditWnd {
  RTL_DECLARE_CLASS(TacVirtualTreeViewWnd, TacEditWnd)
 public:
  using TacEditWnd::TacEditWnd;
  void SaveStdColors() override;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;

  void HeaderDraw(rtl::TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements);
  void HeaderQueryElements(rtl::TObject* Sender, THeaderPaintElements& Elements);

  gui::TColor SavedCompressedTextColor = gui::clNone;
  gui::TColor SavedFileTextColor = gui::clNone;
  gui::TColor SavedFolderTextColor = gui::clNone;
  bool SavedOwnerDraw = false;

 private:
  rtl::TObject* Tree() const;
  bool Skinned();
  void PaintFrame(win::HDC DC);
  void Print(rtl::TMessage& Message);
};

}  // namespace skin
