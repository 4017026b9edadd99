// Skinned tab controls and page controls: the body frame from a
// page-control section, each tab from the skin's tab sections with its
// label (turned for tabs on the left or right), the selected tab last and
// larger; a page control's pages show the body's background.
#pragma once

#include "skin/windows/acSBUtils.h"

namespace gui {
class TWinControl;
}

namespace skin {

class TacSpinWnd;

// Where the tabs sit: 0 top, 1 bottom, 2 left, 3 right; and what they are:
// 0 tabs, 1 buttons, 2 flat buttons.
enum TacTabPosition : rtl::Integer { tabTop, tabBottom, tabLeft, tabRight };
TacTabPosition TabPositionOf(win::DWORD Style);
rtl::Integer TabKindOf(win::DWORD Style);

// The rectangle a tab is painted in, from the one the control gives it:
// tabs (Kind 0) grow toward the body, the active one also around.
win::RECT AdjustTabRect(win::RECT R, TacTabPosition Position, rtl::Integer Kind, bool Active);
// The body frame and the tab row of a W x H control, from its display
// area P (with the 2 pixels the adapter moves its top down).
win::RECT TabBodyRect(rtl::Integer W, rtl::Integer H, const win::RECT& P, TacTabPosition Position, bool HasTabs);
win::RECT TabRowRect(rtl::Integer W, rtl::Integer H, const win::RECT& P, TacTabPosition Position, bool HasTabs);
// The row (1 .. Rows) a tab's item rectangle lies in.
rtl::Integer TabRowOf(const win::RECT& Item, const win::RECT& TabRow, rtl::Integer Rows, TacTabPosition Position);

class TacTabControlWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacTabControlWnd, TacMainWnd)
 public:
  // An empty section gives "PAGECONTROL".
  TacTabControlWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                   TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;
  // The display area and the body frame, in window coordinates.
  virtual win::RECT PageRect();
  virtual win::RECT BodyRect();
  // Empty for an index outside the tabs.
  win::RECT TabRect(rtl::Integer Index, bool Active);
  // The control's look onto the DC; Given: the message's DC is taken as
  // it is.
  void PaintControl(win::HDC DC, bool Given);
  // One tab into Target, moved by Offset.
  void PaintTab(rtl::Integer Index, rtl::Integer State, const win::POINT& Offset, gui::TBitmap* Target);
  // Gives the up-down scroller a spin adapter (or frees the old one).
  void UpdateSpin();

  TacSpinWnd* SpinAdapter = nullptr;

 protected:
  void Destruct() override;
  TacTabPosition Position();
  rtl::Integer ItemCount();

 private:
  void PaintTabRow(gui::TBitmap* Cache, const win::RECT& Row);
  std::string BodySection();
  void PaintLabel(gui::TCanvas* Canvas, rtl::Integer Index, rtl::Integer State, win::RECT R, rtl::Integer Section,
                  const std::string& Text, rtl::Integer Image, bool Selected);
  win::SIZE FLastPaintSize{};
};

class TacPageControlWnd : public TacTabControlWnd {
  RTL_DECLARE_CLASS(TacPageControlWnd, TacTabControlWnd)
 public:
  using TacTabControlWnd::TacTabControlWnd;
  void WndProc(rtl::TMessage& Message) override;
  // Every page window not skinned yet gets a page adapter.
  void AttachPageAdapters();

 protected:
  void Construct() override;
};

class TacPageWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacPageWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;
  void PaintPage(win::HDC DC);

  // The framework page that owns the window; nil for pages found by
  // window enumeration.
  gui::TWinControl* Page = nullptr;

 protected:
  void Construct() override;
};

// The page adapters page controls made, freed at shutdown.
size_t PageAdapterCount();
void FinalizesPageAdapters();

}  // namespace skin
