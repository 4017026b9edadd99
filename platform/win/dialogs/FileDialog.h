// The file-open dialog (GetOpenFileName): a "#32770" dialog listing the
// folders and the files of the current folder that match the chosen
// filter's masks, without regard to case; hidden names (starting with '.')
// stay hidden unless asked for. Double-clicking a folder, or typing its
// path, opens it; ".." goes up; typing a name or a path to a file chooses
// it; typing a mask filters by it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/user/StdControls.h"

namespace win {

constexpr DWORD OFN_READONLY = 0x00000001, OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004,
                OFN_NOCHANGEDIR = 0x00000008, OFN_SHOWHELP = 0x00000010, OFN_ENABLEHOOK = 0x00000020,
                OFN_NOVALIDATE = 0x00000100, OFN_ALLOWMULTISELECT = 0x00000200, OFN_EXTENSIONDIFFERENT = 0x00000400,
                OFN_PATHMUSTEXIST = 0x00000800, OFN_FILEMUSTEXIST = 0x00001000, OFN_CREATEPROMPT = 0x00002000,
                OFN_NOREADONLYRETURN = 0x00008000, OFN_EXPLORER = 0x00080000, OFN_NODEREFERENCELINKS = 0x00100000,
                OFN_ENABLESIZING = 0x00800000, OFN_DONTADDTORECENT = 0x02000000,
                OFN_FORCESHOWHIDDEN = 0x10000000;

constexpr DWORD CDERR_GENERALCODES = 0x0000, CDERR_STRUCTSIZE = 0x0001, CDERR_INITIALIZATION = 0x0002,
                FNERR_SUBCLASSFAILURE = 0x3001, FNERR_INVALIDFILENAME = 0x3002, FNERR_BUFFERTOOSMALL = 0x3003;

// The dialog's controls, for tests and hooks.
constexpr int kFileDialogFolderId = 1152, kFileDialogListId = 1120, kFileDialogNameId = 1148,
              kFileDialogTypeId = 1136, kFileDialogUpId = 1153;

struct OPENFILENAMEA {
  DWORD lStructSize = sizeof(OPENFILENAMEA);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCSTR lpstrFilter = nullptr;  // "Text\0masks\0Text\0masks\0\0"
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;        // 1-based
  LPSTR lpstrFile = nullptr;     // in: initial name; out: the chosen path(s)
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};
using OPENFILENAME = OPENFILENAMEA;

// TRUE when a file was chosen; FALSE when cancelled or on an error, which
// CommDlgExtendedError tells (0 for a cancel). With OFN_ALLOWMULTISELECT and
// several files, lpstrFile holds the folder, then each name, each ended by
// a zero, and a final zero.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
inline BOOL GetOpenFileName(OPENFILENAMEA* ofn) { return GetOpenFileNameA(ofn); }
DWORD CommDlgExtendedError();

// Whether a name matches a mask with '*' and '?', without regard to case;
// "*.*" matches names without a dot too.
bool MatchesFileMask(const std::string& name, const std::string& mask);
// The masks of a filter entry: "*.tif;*.tiff" -> {"*.tif", "*.tiff"}.
std::vector<std::string> SplitFileMasks(const std::string& masks);

}  // namespace win
