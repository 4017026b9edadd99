// A theme library of the tests' own, registered as "UxTheme.dll" before the
// editor library starts: it records every call (class, part, state,
// rectangle, flags, property, text), answers sizes, margins and colours of
// its own, can refuse to open chosen classes, and reports a theme file and
// colour name the test sets. It draws nothing, so whatever a painter draws
// around its themed calls shows on its own. It has no
// DrawThemeParentBackground, so callers of that routine take the fallback.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/win/user/UxTheme.h"

namespace themetest {

struct TThemeCall {
  std::string Name;
  std::u16string Class;  // of the theme handle, as it was opened
  int Part = -1, State = -1;
  win::RECT Rect{};
  bool HasRect = false;
  win::DWORD Flags = 0;  // text flags, or the edge's flags
  win::UINT Edge = 0;
  int Prop = 0;
  std::u16string Text;
};

struct TFakeTheme {
  std::vector<TThemeCall> Calls;
  std::set<std::u16string> Refused;  // upper-case class lists that do not open
  std::set<std::pair<int, int>> SeeThrough;  // (part, state)s partially transparent
  bool Active = true;
  std::u16string FileName = u"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles";
  std::u16string ColorName = u"NormalColor";
  int Opened = 0, Closed = 0;

  // The calls of one name, in order.
  std::vector<TThemeCall> Of(const std::string& Name) const;
  void Clear() { Calls.clear(); }
};
TFakeTheme& Fake();

// Registers the module with every entry point but DrawThemeParentBackground.
void RegisterFakeThemeModule();

// The answers the fake gives.
constexpr win::COLORREF kFakeFaceColor = 0x00A0B0C0;    // TMT_COLOR
constexpr win::COLORREF kFakeBorderColor = 0x00102030;  // TMT_BORDERCOLOR
constexpr win::COLORREF kFakeTextColor = 0x00405060;    // TMT_TEXTCOLOR
constexpr win::COLORREF kFakeFillColor = 0x00708090;    // TMT_FILLCOLOR
constexpr int kFakeMargin = 3;                          // content rectangles
constexpr win::SIZE kFakePartSize{15, 14};

}  // namespace themetest
