// The system modules every process finds registered: the newer functions of
// user32, kernel32, msimg32 and comctl32 that callers look up by name, and the
// shell's. They live above the kernel because their functions do.
#include "platform/win/kernel/Modules.h"
#include "platform/win/controls/InitCommonControls.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/SysInfo.h"
#include "platform/win/user/AnimateWindow.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

namespace win::detail {

namespace {
// Flat scroll bars draw as the standard ones here, so there is nothing to set up.
BOOL FlatScrollBarInit(HWND) { return TRUE; }
// It answers success without looking at its window, as does its partner above, so a caller that
// pairs the two calls sees both succeed.
BOOL FlatScrollBarUninit(HWND) { return TRUE; }
}  // namespace

// Each module is added before its own exports, and the exports repeat the module's name exactly.
// Keep both when adding an entry: a function belongs under the name its callers load.
void AddStockModules(TModuleAdder& adder) {
  adder.AddModule("user32.dll", 0x00060001, 0);
  // The cast to FARPROC drops the signature, so nothing checks it from here on. A caller has to
  // cast the address back to the function's exact type.
  adder.AddExport("user32.dll", "AnimateWindow", reinterpret_cast<FARPROC>(&AnimateWindow));
  adder.AddExport("user32.dll", "GetScrollBarInfo", reinterpret_cast<FARPROC>(&GetScrollBarInfo));
  adder.AddExport("user32.dll", "MonitorFromPoint", reinterpret_cast<FARPROC>(&MonitorFromPoint));
  adder.AddExport("user32.dll", "MonitorFromWindow", reinterpret_cast<FARPROC>(&MonitorFromWindow));
  adder.AddExport("user32.dll", "MonitorFromRect", reinterpret_cast<FARPROC>(&MonitorFromRect));
  // Only the ANSI name is entered, so a lookup of the W name finds nothing from this table.
  adder.AddExport("user32.dll", "GetMonitorInfoA", reinterpret_cast<FARPROC>(&GetMonitorInfoA));
  adder.AddExport("user32.dll", "UpdateLayeredWindow", reinterpret_cast<FARPROC>(&UpdateLayeredWindow));
  adder.AddExport("user32.dll", "SetLayeredWindowAttributes", reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes));
  adder.AddExport("user32.dll", "GetLayeredWindowAttributes", reinterpret_cast<FARPROC>(&GetLayeredWindowAttributes));
  adder.AddModule("kernel32.dll", 0x00060001, 0);
  adder.AddExport("kernel32.dll", "GetNativeSystemInfo", reinterpret_cast<FARPROC>(&GetNativeSystemInfo));
  adder.AddExport("kernel32.dll", "IsWow64Process", reinterpret_cast<FARPROC>(&IsWow64Process));
  adder.AddModule("msimg32.dll", 0x00060001, 0);
  adder.AddExport("msimg32.dll", "AlphaBlend", reinterpret_cast<FARPROC>(&AlphaBlend));
  adder.AddExport("msimg32.dll", "GradientFill", reinterpret_cast<FARPROC>(&GradientFill));
  adder.AddExport("msimg32.dll", "TransparentBlt", reinterpret_cast<FARPROC>(&TransparentBlt));
  adder.AddModule("comctl32.dll", 0x00050052, 0);
  // The exported name differs from the function's: callers ask for InitializeFlatSB and get
  // FlatScrollBarInit.
  adder.AddExport("comctl32.dll", "InitializeFlatSB", reinterpret_cast<FARPROC>(&FlatScrollBarInit));
  adder.AddExport("comctl32.dll", "UninitializeFlatSB", reinterpret_cast<FARPROC>(&FlatScrollBarUninit));
  adder.AddExport("comctl32.dll", "InitCommonControls", reinterpret_cast<FARPROC>(&InitCommonControls));
  // This module gets no exports here. Its folder function is entered under SHFolder.dll below, so
  // a caller must ask that module for it.
  adder.AddModule("shell32.dll", 0x00060000, 0);
  adder.AddModule("SHFolder.dll", 0x00060001, 0);
  adder.AddExport("SHFolder.dll", "SHGetFolderPathA", reinterpret_cast<FARPROC>(&SHGetFolderPathA));
}

}  // namespace win::detail
