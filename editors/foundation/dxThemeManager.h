// The theme manager answers one question for every painter and control: may
// this element be drawn with the visual-styles theme? It keeps one open
// theme handle per theme class, opened on first use and reused, tracks
// whether visual styles are on, and listens in a hidden window for the
// system's theme-change message, after which it closes every cached handle
// and tells its subscribers.
#pragma once


#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/SysTypes.h"
#include "platform/win/user/UxTheme.h"

namespace editors {

enum TdxThemeClass : uint8_t {
  tcButton,
  tcClock,
  tcComboBox,
  tcEdit,
  tcExplorerBar,
  tcHeader,
  tcListView,
  tcMenu,
  tcPage,
  tcProgress,
  tcRebar,
  tcScrollBar,
  tcSpin,
  tcStartPanel,
  tcStatus,
  tcTab,
  tcTaskBand,
  tcTaskBar,
  tcToolBar,
  tcToolTip,
  tcTrackBar,
  tcTrayNotify,
  tcTreeView,
  tcWindow
};
constexpr int dxThemeClassCount = 24;
using TdxThemeClasses = rtl::Set<TdxThemeClass>;

// Visual styles are on, the library is loaded and every class of the set
// opens.
bool ThemesUsable(TdxThemeClasses Classes = {});
bool IsThemeClassUsable(TdxThemeClass ThemeClass);
// The cached handle of the class, opened with ClassList (nil: the list it
// was last opened with, else the class's own name); nil when theming is not
// possible. Callers never close it.
win::HTHEME AcquireThemeHandle(TdxThemeClass ThemeClass, win::LPCWSTR ClassList = nullptr);
win::HRESULT CloseThemeEntry(TdxThemeClass ThemeClass);
void CloseAllThemeHandles();
// Whether visual styles are switched on, as last read.
bool ThemesActive();

// Tells its owner when the theme changes. Listed only while the theme
// library is loaded.
class TdxThemeChangedNotificator : public rtl::TObject {
  RTL_DECLARE_CLASS(TdxThemeChangedNotificator, rtl::TObject)
 public:
  rtl::TNotifyEvent OnThemeChanged;

 protected:
  void Construct() override;
  void Destruct() override;
};

void InitializedxThemeManager();
void FinalizedxThemeManager();

}  // namespace editors
