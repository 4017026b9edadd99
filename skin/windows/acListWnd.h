// Skinned controls with more structure than an edit: list views (their
// colours, and in report view the column header painted from
// "COLHEADER"), tree views, and grids of other makers, reached only
// through their published properties by name (a property a grid lacks is
// skipped, and that part keeps its own look).
#pragma once

#include <array>

#include "skin/windows/acSBUtils.h"

namespace skin {

class TacHeaderEntry;

class TacListViewWnd : public TacScrollWnd {
  RTL_DECLARE_CLASS(TacListViewWnd, TacScrollWnd)
 public:
  using TacScrollWnd::TacScrollWnd;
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

class TacTreeViewWnd : public TacScrollWnd {
  RTL_DECLARE_CLASS(TacTreeViewWnd, TacScrollWnd)
 public:
  using TacScrollWnd::TacScrollWnd;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;
};

// The colours of a grid kept while it is skinned.
struct TacGridColors {
  rtl::Integer FixedColor = 0, TitleFontColor = 0, GridFixedLineColor = 0, GridLineColor = 0;
  rtl::Integer FixedGradientFrom = 0, FixedGradientTo = 0, FixedGradientMirrorFrom = 0, FixedGradientMirrorTo = 0;
  rtl::Integer SelectionColor = 0, SelectionTextColor = 0, FooterColor = 0, FooterCellColor = 0, TitleColor = 0;
  rtl::Integer IndicatorIconColor = 0;
};

class TacGridWnd : public TacScrollWnd {
  RTL_DECLARE_CLASS(TacGridWnd, TacScrollWnd)
 public:
  using TacScrollWnd::TacScrollWnd;
  void SaveStdColors() override;
  void RestoreStdColors() override;
  void ApplySkinColors() override;
  void WndProc(rtl::TMessage& Message) override;

  TacGridColors Saved;
};

class TacGridEhWnd : public TacGridWnd {
  RTL_DECLARE_CLASS(TacGridEhWnd, TacGridWnd)
 public:
  using TacGridWnd::TacGridWnd;
  void WndProc(rtl::TMessage& Message) override { TacGridWnd::WndProc(Message); }
};

}  // namespace skin
