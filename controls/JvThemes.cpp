#include "controls/JvThemes.h"

#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/UxTheme.h"
#include "platform/win/user/Window.h"

namespace controls {

bool IsNoClipRect(const TRect& R) {
  return R.left == 0x7FFFFFFF && R.top == 0x7FFFFFFF && R.right == 0x7FFFFFFF && R.bottom == 0x7FFFFFFF;
}

void PerformParentErase(TControl* Control, win::HDC DC, TPoint Offset, const TRect& ClipRect) {
  if (!Control || !Control->Parent()) return;
  // Taken within any window's range (far stays far): the origin moved by it
  // stays in range.
  Offset = {win::ClampWindowPosition(Offset.x), win::ClampWindowPosition(Offset.y)};
  const bool moved = Offset.x != 0 && Offset.y != 0;
  win::POINT origin{};
  win::HRGN previousClip = nullptr;
  bool clipped = false;
  rtl::TFinally restore([&] {
    if (moved) win::SetWindowOrgEx(DC, origin.x, origin.y, nullptr);
    if (previousClip) {
      win::SelectClipRgn(DC, previousClip);
      win::DeleteObject(previousClip);
    } else if (clipped) {
      // The DC had no clip region: it gets none back.
      win::SelectClipRgn(DC, nullptr);
    }
  });
  if (moved) {
    win::GetWindowOrgEx(DC, &origin);
    if (Control->InheritsFrom(&gui::TGraphicControl::StaticClass()))
      win::SetWindowOrgEx(DC, -Offset.x, -Offset.y, nullptr);
    else
      win::SetWindowOrgEx(DC, origin.x + Offset.x, origin.y + Offset.y, nullptr);
  }
  if (!IsNoClipRect(ClipRect)) {
    win::HRGN current = win::CreateRectRgn(0, 0, 0, 0);
    // A DC without a clip region keeps none to put back.
    if (win::GetClipRgn(DC, current) == 1) previousClip = current;
    else win::DeleteObject(current);
    win::HRGN clip = win::CreateRectRgnIndirect(&ClipRect);
    clipped = true;
    win::SelectClipRgn(DC, clip);
    win::DeleteObject(clip);
  }
  Control->Parent()->Perform(win::WM_ERASEBKGND, win::WPARAM(DC), win::LPARAM(DC));
}

void EraseParentBackground(TControl* Control, win::HDC DC, TPoint Offset) {
  PerformParentErase(Control, DC, Offset, NoClipRect);
}

void EraseParentBackgroundAtPosition(TControl* Control, win::HDC DC) {
  if (!Control) return;
  EraseParentBackground(Control, DC, {Control->Left(), Control->Top()});
}

bool RepaintByInvalidate(TControl*) { return false; }
bool PaintsOnGlass(TControl*) { return false; }

int DrawTextOnDC(win::HDC DC, const std::string& Text, win::RECT& Rect, win::UINT Format) {
  return win::DrawTextA(DC, Text.c_str(), int(Text.size()), &Rect, Format);
}

bool DrawImageListItem(win::HIMAGELIST ImageList, int Index, win::HDC DC, int X, int Y, win::UINT Style) {
  return win::ImageList_Draw(ImageList, Index, DC, X, Y, Style) != 0;
}

namespace {

// The theme library for the length of one call: it may come and go.
class TThemeLibrary {
 public:
  TThemeLibrary() : FModule(win::LoadLibraryA("UxTheme.dll")) {}
  ~TThemeLibrary() {
    if (FModule) win::FreeLibrary(FModule);
  }
  TThemeLibrary(const TThemeLibrary&) = delete;
  TThemeLibrary& operator=(const TThemeLibrary&) = delete;
  template <class F>
  F Entry(const char* Name) const {
    return FModule ? reinterpret_cast<F>(win::GetProcAddress(FModule, Name)) : nullptr;
  }

 private:
  win::HMODULE FModule;
};

// Opens the element's class, hands the theme to Work and closes it again.
template <class W>
void WithTheme(const TThemeLibrary& Library, const TThemedElementDetails& Details, W Work) {
  const auto open = Library.Entry<win::TOpenThemeData>("OpenThemeData");
  const auto close = Library.Entry<win::TCloseThemeData>("CloseThemeData");
  if (!open || !close) return;
  const win::HTHEME theme = open(nullptr, Details.Element == teToolBar ? u"TOOLBAR" : u"BUTTON");
  if (!theme) return;
  rtl::TFinally closed([&] { close(theme); });
  Work(theme);
}

}  // namespace

bool TThemeServices::ThemesEnabled() const {
  const TThemeLibrary library;
  const auto active = library.Entry<win::TIsThemeActive>("IsThemeActive");
  return active && active() != win::FALSE;
}

void TThemeServices::DrawElement(win::HDC DC, const TThemedElementDetails& Details, const TRect& Rect) const {
  const TThemeLibrary library;
  const auto draw = library.Entry<win::TDrawThemeBackground>("DrawThemeBackground");
  if (!draw) return;
  WithTheme(library, Details, [&](win::HTHEME theme) { draw(theme, DC, Details.Part, Details.State, &Rect, nullptr); });
}

TRect TThemeServices::ContentRect(win::HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect) const {
  TRect content = BoundingRect;
  const TThemeLibrary library;
  const auto get = library.Entry<win::TGetThemeBackgroundContentRect>("GetThemeBackgroundContentRect");
  if (!get) return content;
  WithTheme(library, Details, [&](win::HTHEME theme) {
    win::RECT r{};
    if (win::SUCCEEDED(get(theme, DC, Details.Part, Details.State, &BoundingRect, &r))) content = r;
  });
  return content;
}

TThemeServices* CurrentThemeServices() {
  static TThemeServices services;
  return &services;
}

bool ThemedContentRect(TThemeServices* Services, win::HDC DC, const TThemedElementDetails& Details, TRect& Rect,
                       const TRect& BoundingRect) {
  // No services given: the current ones answer.
  Rect = (Services ? Services : CurrentThemeServices())->ContentRect(DC, Details, BoundingRect);
  return true;
}

// ---- the print-client fix ----

namespace {

gui::TPrintClientHandler gFrameworkHandler = nullptr;

// Saves the DC's state around the framework's own handling, so that a
// control printing itself cannot leave the caller's DC with a changed
// origin, clip region or selected objects.
void PrintClientWithSavedDC(gui::TWinControl* Control, win::TMessage& Message) {
  const win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  gFrameworkHandler(Control, Message);
}

}  // namespace

bool PrintClientFixInstalled() { return gFrameworkHandler != nullptr; }

void InitializeJvThemes() {
  if (gFrameworkHandler) return;
  gFrameworkHandler = gui::SetPrintClientHandler(&PrintClientWithSavedDC);
}

void FinalizeJvThemes() {
  if (!gFrameworkHandler) return;
  // Only our own handler is taken out again; one installed after it stays
  // and may still call ours, which then keeps calling the framework's.
  if (gui::PrintClientHandler() != &PrintClientWithSavedDC) return;
  gui::SetPrintClientHandler(gFrameworkHandler);
  gFrameworkHandler = nullptr;
}

}  // namespace controls
