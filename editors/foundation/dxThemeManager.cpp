#include "editors/foundation/dxThemeManager.h"

#include <algorithm>
#include <vector>

#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Window.h"

namespace editors {

using namespace win;

RTL_IMPLEMENT_CLASS(editors::TdxThemeChangedNotificator)

namespace {

const std::u16string kDefaultClassNames[dxThemeClassCount] = {
    u"Button",  u"Clock",    u"ComboBox",   u"Edit",     u"ExplorerBar", u"Header",  u"ListView", u"Menu",
    u"Page",    u"Progress", u"Rebar",      u"ScrollBar", u"Spin",       u"StartPanel", u"Status", u"Tab",
    u"TaskBand", u"TaskBar", u"ToolBar",    u"ToolTip",  u"TrackBar",    u"TrayNotify", u"TreeView", u"Window",
};

struct TdxThemeHandleEntry {
  HTHEME Handle = nullptr;
  std::u16string ClassList;  // what it was opened with; empty after a failure
};

// Hears WM_THEMECHANGED in a hidden window of its own.
class TdxThemeChangedEventReceiver : public rtl::TObject {
 public:
  TdxThemeChangedEventReceiver() {
    FWindow = gui::AllocateHWnd(TWndMethod(this, &TdxThemeChangedEventReceiver::WndProc));
  }

 protected:
  void Destruct() override;

 private:
  void WndProc(rtl::TMessage& Message);
  HWND FWindow = nullptr;
};

TdxThemeHandleEntry gEntries[dxThemeClassCount];
bool gThemesActive = false;
TdxThemeChangedEventReceiver* gReceiver = nullptr;
std::vector<TdxThemeChangedNotificator*>* gNotificators = nullptr;

std::string UpperAnsi(const std::u16string& s) {
  std::string ansi(s.size(), '\0');
  if (!s.empty())
    WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), ansi.data(), int(ansi.size()), nullptr, nullptr);
  return rtl::AnsiUpperCase(ansi);
}

void TdxThemeChangedEventReceiver::Destruct() {
  gThemesActive = false;
  gui::DeallocateHWnd(FWindow);
  FWindow = nullptr;
  rtl::TObject::Destruct();
}

void TdxThemeChangedEventReceiver::WndProc(rtl::TMessage& Message) {
  if (Message.Msg != WM_THEMECHANGED) {
    Message.Result = DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // Failures go to the application's handler; the window goes on.
  const auto reported = [this](const auto& Step) {
    try {
      Step();
      return true;
    } catch (...) {
      if (gui::Application) gui::Application->HandleException(this);
      return false;
    }
  };
  const bool closed = reported([&] {
    CloseAllThemeHandles();
    DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
    gThemesActive = editors::IsThemeActive();
    Message.Result = 0;
  });
  if (!closed || !gNotificators) return;
  // A notificator may free itself or others while being told: each one
  // listed now is told unless it went meanwhile. One that fails is
  // reported, and the others still hear of the change.
  const std::vector<TdxThemeChangedNotificator*> listed = *gNotificators;
  for (TdxThemeChangedNotificator* n : listed) {
    if (!gNotificators || std::find(gNotificators->begin(), gNotificators->end(), n) == gNotificators->end())
      continue;
    if (n->OnThemeChanged) reported([n] { n->OnThemeChanged(n); });
  }
}

}  // namespace

bool ThemesActive() { return gThemesActive; }

bool ThemesUsable(TdxThemeClasses Classes) {
  if (!gThemesActive || !ThemeLibraryLoaded()) return false;
  for (int c = 0; c < dxThemeClassCount; ++c)
    if (Classes.Contains(TdxThemeClass(c)) && !AcquireThemeHandle(TdxThemeClass(c))) return false;
  return true;
}

bool IsThemeClassUsable(TdxThemeClass ThemeClass) {
  return gThemesActive && ThemeLibraryLoaded() && AcquireThemeHandle(ThemeClass) != nullptr;
}

HTHEME AcquireThemeHandle(TdxThemeClass ThemeClass, LPCWSTR ClassList) {
  // A class past the last has no entry in the cache: no theme for it.
  if (ThemeClass >= dxThemeClassCount || !ThemesUsable()) return nullptr;
  TdxThemeHandleEntry& entry = gEntries[ThemeClass];
  if (entry.Handle) {
    if (!ClassList) return entry.Handle;
    if (UpperAnsi(ClassList) == UpperAnsi(entry.ClassList)) return entry.Handle;
    CloseThemeEntry(ThemeClass);
  }
  std::u16string list;
  if (ClassList)
    list = ClassList;
  else
    list = entry.ClassList.empty() ? kDefaultClassNames[ThemeClass] : entry.ClassList;
  entry.Handle = OpenThemeData(nullptr, list.c_str());
  entry.ClassList = entry.Handle ? list : std::u16string();
  return entry.Handle;
}

HRESULT CloseThemeEntry(TdxThemeClass ThemeClass) {
  if (!ThemesUsable()) return 1;
  if (ThemeClass >= dxThemeClassCount) return 0;
  TdxThemeHandleEntry& entry = gEntries[ThemeClass];
  if (!entry.Handle) return 0;
  const HRESULT result = CloseThemeData(entry.Handle);
  entry.Handle = nullptr;
  entry.ClassList.clear();
  return result;
}

void CloseAllThemeHandles() {
  // The class lists stay, so the next acquisition opens the same list.
  for (TdxThemeHandleEntry& entry : gEntries) {
    if (!entry.Handle) continue;
    CloseThemeData(entry.Handle);
    entry.Handle = nullptr;
  }
}

void TdxThemeChangedNotificator::Construct() {
  inherited::Construct();
  if (ThemeLibraryLoaded() && gNotificators) gNotificators->push_back(this);
}

void TdxThemeChangedNotificator::Destruct() {
  // Whether the library is bound now or not: a listed one never stays listed.
  if (gNotificators) std::erase(*gNotificators, this);
  inherited::Destruct();
}

void InitializedxThemeManager() {
  if (!ThemeLibraryLoaded()) return;
  gThemesActive = editors::IsThemeActive();
  gReceiver = rtl::Create<TdxThemeChangedEventReceiver>();
  gNotificators = new std::vector<TdxThemeChangedNotificator*>;
}

void FinalizedxThemeManager() {
  if (gReceiver) {
    rtl::FreeAndNil(gReceiver);
    CloseAllThemeHandles();
    delete gNotificators;
    gNotificators = nullptr;
  }
  for (TdxThemeHandleEntry& entry : gEntries) entry = TdxThemeHandleEntry{};
}

}  // namespace editors
