/*
 * Stands in for the theme library by registering functions under its export names that draw
 * nothing and answer with fixed values. Each call that takes a theme handle, and each attempt to
 * open one, is logged in the one shared Fake() object, which tests also use to set what is
 * refused, active or see-through. Opening puts a handle and its class list in a map, later calls
 * look the class up there, and closing removes it. The log and the handles last for the whole
 * process, so they carry over from one test to the next unless cleared.
 */
#include "tests/editors_themed/FakeThemeModule.h"

#include <map>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"

namespace themetest {

using namespace win;

namespace {

std::map<HTHEME, std::u16string>& Handles() {
  static std::map<HTHEME, std::u16string> handles;
  return handles;
}

// Changes only a to z, which is enough to match class names without regard to case.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return s;
}

// Logs the call and returns the logged entry so the caller can add fields of its own. The
// reference points into a vector and holds only until the next call is logged. An unknown or
// closed handle leaves Class empty.
TThemeCall& Record(const char* name, HTHEME theme, int part, int state, const RECT* rect = nullptr) {
  TThemeCall c;
  c.Name = name;
  auto it = Handles().find(theme);
  if (it != Handles().end()) c.Class = it->second;
  c.Part = part;
  c.State = state;
  // HasRect tells a call without a rectangle from one with an empty rectangle.
  if (rect) c.Rect = *rect, c.HasRect = true;
  Fake().Calls.push_back(c);
  return Fake().Calls.back();
}

HTHEME Open(HWND, LPCWSTR classList) {
  const std::u16string list = classList ? classList : u"";
  TThemeCall c;
  c.Name = "OpenThemeData";
  c.Class = list;
  Fake().Calls.push_back(c);
  // The attempt is already logged, so refused opens show up too but don't raise Opened. The list
  // is compared whole and in upper case, so entries in Refused must be upper case.
  if (Fake().Refused.count(Upper(list))) return nullptr;
  static uintptr_t next = 0x1000;
  // Handles run 0x1010, 0x1020 and so on and are never reused, so a closed one can't be mistaken
  // for a newer one.
  const HTHEME h = reinterpret_cast<HTHEME>(next += 0x10);
  Handles()[h] = list;
  ++Fake().Opened;
  return h;
}

HRESULT Close(HTHEME theme) {
  // Logged before the erase, which would otherwise lose the class name.
  Record("CloseThemeData", theme, -1, -1);
  Handles().erase(theme);
  ++Fake().Closed;
  return 0;
}

HRESULT Background(HTHEME theme, HDC, int part, int state, const RECT* rect, const RECT*) {
  Record("DrawThemeBackground", theme, part, state, rect);
  return 0;
}

HRESULT Text(HTHEME theme, HDC, int part, int state, LPCWSTR text, int count, DWORD flags, DWORD, const RECT* rect) {
  TThemeCall& c = Record("DrawThemeText", theme, part, state, rect);
  c.Flags = flags;
  // A negative count means the text ends at its terminating null; otherwise exactly count
  // characters are taken.
  if (text) c.Text = count < 0 ? std::u16string(text) : std::u16string(text, size_t(count));
  return 0;
}

HRESULT ContentRect(HTHEME theme, HDC, int part, int state, const RECT* bounds, RECT* content) {
  Record("GetThemeBackgroundContentRect", theme, part, state, bounds);
  *content = {bounds->left + kFakeMargin, bounds->top + kFakeMargin, bounds->right - kFakeMargin,
              bounds->bottom - kFakeMargin};
  return 0;
}

HRESULT PartSize(HTHEME theme, HDC, int part, int state, const RECT*, THEMESIZE, SIZE* size) {
  Record("GetThemePartSize", theme, part, state);
  *size = kFakePartSize;
  return 0;
}

// Makes a new region on each call, which the caller then owns and must delete.
HRESULT BackgroundRegion(HTHEME theme, HDC, int part, int state, const RECT* rect, HRGN* region) {
  Record("GetThemeBackgroundRegion", theme, part, state, rect);
  *region = CreateRectRgnIndirect(rect);
  return 0;
}

HRESULT Edge(HTHEME theme, HDC, int part, int state, const RECT* rect, UINT edge, UINT flags, RECT*) {
  TThemeCall& c = Record("DrawThemeEdge", theme, part, state, rect);
  c.Edge = edge;
  c.Flags = flags;
  return 0;
}

BOOL PartiallyTransparent(HTHEME theme, int part, int state) {
  Record("IsThemeBackgroundPartiallyTransparent", theme, part, state);
  // Looked up by part and state alone, so an entry applies to every theme class.
  return Fake().SeeThrough.count({part, state}) ? TRUE : FALSE;
}

// The answer depends only on the property. For one not listed it fails and leaves the caller's
// colour as it was.
HRESULT Color(HTHEME theme, int part, int state, int prop, COLORREF* color) {
  Record("GetThemeColor", theme, part, state).Prop = prop;
  switch (prop) {
    case TMT_COLOR: *color = kFakeFaceColor; return 0;
    case TMT_BORDERCOLOR: *color = kFakeBorderColor; return 0;
    case TMT_TEXTCOLOR: *color = kFakeTextColor; return 0;
    case TMT_FILLCOLOR: *color = kFakeFillColor; return 0;
    default: return E_FAIL;
  }
}

BOOL Active() { return Fake().Active ? TRUE : FALSE; }

HRESULT ThemeName(LPWSTR file, int fileChars, LPWSTR color, int colorChars, LPWSTR size, int sizeChars) {
  const auto copy = [](const std::u16string& from, LPWSTR to, int chars) {
    if (!to || chars <= 0) return;
    // Leaves room for the terminator: "NormalSize" in a buffer of 5 becomes "Norm". A null or
    // zero-length buffer is skipped.
    const size_t n = std::min(from.size(), size_t(chars - 1));
    from.copy(to, n);
    to[n] = 0;
  };
  copy(Fake().FileName, file, fileChars);
  copy(Fake().ColorName, color, colorChars);
  copy(u"NormalSize", size, sizeChars);
  return 0;
}

}  // namespace

// Returns copies in call order, which stay valid when more calls are logged.
std::vector<TThemeCall> TFakeTheme::Of(const std::string& Name) const {
  std::vector<TThemeCall> out;
  for (const TThemeCall& c : Calls)
    if (c.Name == Name) out.push_back(c);
  return out;
}

TFakeTheme& Fake() {
  static TFakeTheme fake;
  return fake;
}

// The export names are the strings a lookup has to match, and each function must keep the
// signature its callers expect, since they reach it through a pointer found by name.
void RegisterFakeThemeModule() {
  const char* const module = "UxTheme.dll";
  RegisterModule(module, 0x00060000, 0);
  RegisterModuleExport(module, "OpenThemeData", &Open);
  RegisterModuleExport(module, "CloseThemeData", &Close);
  RegisterModuleExport(module, "DrawThemeBackground", &Background);
  RegisterModuleExport(module, "DrawThemeText", &Text);
  RegisterModuleExport(module, "GetThemeBackgroundContentRect", &ContentRect);
  RegisterModuleExport(module, "GetThemePartSize", &PartSize);
  RegisterModuleExport(module, "GetThemeBackgroundRegion", &BackgroundRegion);
  RegisterModuleExport(module, "DrawThemeEdge", &Edge);
  RegisterModuleExport(module, "IsThemeBackgroundPartiallyTransparent", &PartiallyTransparent);
  RegisterModuleExport(module, "GetThemeColor", &Color);
  RegisterModuleExport(module, "IsThemeActive", &Active);
  RegisterModuleExport(module, "GetCurrentThemeName", &ThemeName);
}

}  // namespace themetest
