// The shell: item identifier lists, the desktop folder, special folders and
// ShellExecute.
//
// Item identifier lists stand for paths here. A list is one block from the
// shell's allocator (ShellMemory.h) holding a single item whose bytes are
// the absolute path and its terminating zero, then the zero-sized end mark;
// the empty list (just the end mark) is the desktop, the virtual root above
// the home folder and the file system. Callers free lists with ILFree or
// through the shell's allocator, as they would any shell memory.
//
// Special folders come from the XDG user directories
// ($XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/<Name>) and the XDG base
// directories; folders without a meaning here (printers, the network,
// control panel, start menu...) have no location.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Interfaces.h"
#include "platform/win/dialogs/ShellMemory.h"

namespace win {

struct SHITEMID {
  USHORT cb;  // size of this item, cb included; 0 ends the list
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = LPITEMIDLIST;

constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT HRESULT_FILE_NOT_FOUND = int32_t(0x80070002u);

// A new list for an existing file or folder (made absolute, "." and ".."
// resolved); null when it does not exist or the path is empty.
LPITEMIDLIST ILCreateFromPathA(LPCSTR path);
// The desktop's (empty) list.
LPITEMIDLIST ILCreateDesktop();
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
// The list's size in bytes, end mark included; 0 for null.
UINT ILGetSize(LPCITEMIDLIST pidl);
void ILFree(LPITEMIDLIST pidl);
bool ILIsDesktop(LPCITEMIDLIST pidl);
// The path a list stands for; empty for the desktop and for null.
std::string PathOfItemList(LPCITEMIDLIST pidl);
// What a user sees: the last part of the path, "/" for the file system's
// root, "Desktop" for the desktop.
std::string DisplayNameOfItemList(LPCITEMIDLIST pidl);

// Copies the path into a MAX_PATH buffer; FALSE (and an empty buffer) for
// the desktop, for null and for a path that does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);

// --- the desktop folder -----------------------------------------------------------
constexpr DWORD SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FOREDITING = 0x1000, SHGDN_FORADDRESSBAR = 0x4000,
                SHGDN_FORPARSING = 0x8000;
constexpr UINT STRRET_WSTR = 0, STRRET_OFFSET = 1, STRRET_CSTR = 2;
constexpr int MAX_PATH = 260;

struct STRRET {
  UINT uType = STRRET_CSTR;
  union {
    WCHAR* pOleStr;  // from the shell's allocator; the receiver frees it
    UINT uOffset;
    char cStr[MAX_PATH];
  };
  STRRET() : cStr{} {}
};

// The folder that holds every item. Because lists hold absolute paths, it
// names and parses items anywhere, so it also serves as "the folder" in
// calls that hand one over with an item.
class IShellFolder : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{000214E6-0000-0000-C000-000000000046}");
  // An existing path (UTF-16) to a new list; HRESULT_FILE_NOT_FOUND when it
  // does not exist. Eaten gets the characters used; Attributes is cleared.
  virtual HRESULT ParseDisplayName(HWND owner, void* bindContext, const WCHAR* displayName, ULONG* eaten,
                                   LPITEMIDLIST* pidl, ULONG* attributes) = 0;
  // With SHGDN_FORPARSING the path, otherwise the display name; always
  // answered as STRRET_WSTR.
  virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD flags, STRRET* name) = 0;
};

HRESULT SHGetDesktopFolder(IShellFolder** folder);
// A STRRET's text in the system code page; a STRRET_WSTR's string is freed.
HRESULT StrRetToStrA(STRRET* name, LPCITEMIDLIST pidl, std::string& out);

// --- special folders ------------------------------------------------------------------
constexpr int CSIDL_DESKTOP = 0x00, CSIDL_INTERNET = 0x01, CSIDL_PROGRAMS = 0x02, CSIDL_CONTROLS = 0x03,
              CSIDL_PRINTERS = 0x04, CSIDL_PERSONAL = 0x05, CSIDL_FAVORITES = 0x06, CSIDL_STARTUP = 0x07,
              CSIDL_RECENT = 0x08, CSIDL_SENDTO = 0x09, CSIDL_BITBUCKET = 0x0A, CSIDL_STARTMENU = 0x0B,
              CSIDL_MYDOCUMENTS = 0x0C, CSIDL_MYMUSIC = 0x0D, CSIDL_MYVIDEO = 0x0E, CSIDL_DESKTOPDIRECTORY = 0x10,
              CSIDL_DRIVES = 0x11, CSIDL_NETWORK = 0x12, CSIDL_NETHOOD = 0x13, CSIDL_FONTS = 0x14,
              CSIDL_TEMPLATES = 0x15, CSIDL_COMMON_STARTMENU = 0x16, CSIDL_COMMON_PROGRAMS = 0x17,
              CSIDL_COMMON_STARTUP = 0x18, CSIDL_COMMON_DESKTOPDIRECTORY = 0x19, CSIDL_APPDATA = 0x1A,
              CSIDL_PRINTHOOD = 0x1B, CSIDL_LOCAL_APPDATA = 0x1C, CSIDL_ALTSTARTUP = 0x1D,
              CSIDL_COMMON_ALTSTARTUP = 0x1E, CSIDL_COMMON_FAVORITES = 0x1F, CSIDL_INTERNET_CACHE = 0x20,
              CSIDL_COOKIES = 0x21, CSIDL_HISTORY = 0x22, CSIDL_COMMON_APPDATA = 0x23, CSIDL_WINDOWS = 0x24,
              CSIDL_SYSTEM = 0x25, CSIDL_PROGRAM_FILES = 0x26, CSIDL_MYPICTURES = 0x27, CSIDL_PROFILE = 0x28,
              CSIDL_PROGRAM_FILES_COMMON = 0x2B, CSIDL_COMMON_TEMPLATES = 0x2D, CSIDL_COMMON_DOCUMENTS = 0x2E,
              CSIDL_COMMON_ADMINTOOLS = 0x2F, CSIDL_ADMINTOOLS = 0x30, CSIDL_CONNECTIONS = 0x31,
              CSIDL_COMMON_MUSIC = 0x35, CSIDL_COMMON_PICTURES = 0x36, CSIDL_COMMON_VIDEO = 0x37,
              CSIDL_RESOURCES = 0x38, CSIDL_RESOURCES_LOCALIZED = 0x39, CSIDL_COMMON_OEM_LINKS = 0x3A,
              CSIDL_CDBURN_AREA = 0x3B, CSIDL_COMPUTERSNEARME = 0x3D, CSIDL_PROFILES = 0x3E;
constexpr int CSIDL_FLAG_CREATE = 0x8000, CSIDL_FLAG_MASK = 0xFF00;

// The folder's path, whether or not it exists; empty when it has none here.
std::string SpecialFolderPath(int csidl);
// The folder's list: the desktop's for CSIDL_DESKTOP; E_FAIL (and null)
// when the folder has no location here or does not exist.
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, LPITEMIDLIST* pidl);
// The folder's path into a MAX_PATH buffer: S_OK; S_FALSE when it does not
// exist (unless CSIDL_FLAG_CREATE made it); E_INVALIDARG when it has no
// location here. Also exported by "SHFolder.dll".
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);

// --- file information -------------------------------------------------------------
constexpr UINT SHGFI_LARGEICON = 0x000000, SHGFI_SMALLICON = 0x000001, SHGFI_ICON = 0x000100;

struct SHFILEINFOA {
  HICON hIcon = nullptr;
  int iIcon = 0;
  DWORD dwAttributes = 0;
  CHAR szDisplayName[MAX_PATH] = {};
  CHAR szTypeName[80] = {};
};

// Only icons are known here, and only the program's: with SHGFI_ICON, the
// program file gets a new icon (small or large) from the program's first
// icon resource, which the caller destroys; any other file, a program
// without an icon resource and any other request answer 0.
DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD fileAttributes, SHFILEINFOA* info, UINT size, UINT flags);
inline DWORD_PTR SHGetFileInfo(LPCSTR p, DWORD a, SHFILEINFOA* i, UINT n, UINT f) {
  return SHGetFileInfoA(p, a, i, n, f);
}

// --- ShellExecute ---------------------------------------------------------------------------
constexpr int SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_OOM = 8, SE_ERR_NOASSOC = 31;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// "open" (or no verb) hands the file, folder or URL to the desktop's
// opener, "xdg-open", started directly with the name as its one argument
// (never through a command interpreter). It is waited for a moment only:
// an opener that fails within it (exits other than 0) is a failure, one
// still running has started what it opens. Answers a value above 32 on
// success; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC for another verb,
// extra parameters, a missing opener or one that failed. Directory, when
// given, is the opener's working folder.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000, SEE_MASK_NOCLOSEPROCESS = 0x00000040;

// The members of the system's record that a caller here needs, with their
// names and in their order.
struct SHELLEXECUTEINFOA {
  DWORD cbSize = sizeof(SHELLEXECUTEINFOA);
  ULONG fMask = SEE_MASK_DEFAULT;
  HWND hwnd = nullptr;
  LPCSTR lpVerb = nullptr;
  LPCSTR lpFile = nullptr;
  LPCSTR lpParameters = nullptr;
  LPCSTR lpDirectory = nullptr;
  int nShow = 0;
  HINSTANCE hInstApp = nullptr;  // above 32 on success, else an SE_ERR_ value
  HANDLE hProcess = nullptr;     // with SEE_MASK_NOCLOSEPROCESS: the opener
};

// As ShellExecute, but returns as soon as the opener is started (TRUE), or
// could not be (FALSE, with hInstApp telling why): whether the opener then
// fails is for the caller to watch. With SEE_MASK_NOCLOSEPROCESS, hProcess
// gets a handle of the opener's process, which the caller closes; it is
// signalled once the opener has ended (WaitForSingleObject), and
// GetExitCodeProcess tells how. It stays null when no process was started
// (a test's launch hook took the launch).
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
inline BOOL ShellExecuteEx(SHELLEXECUTEINFOA* info) { return ShellExecuteExA(info); }

constexpr DWORD STILL_ACTIVE = 259;
// The exit code of a process whose handle ShellExecuteEx gave: STILL_ACTIVE
// while it runs; one ended by a signal gives 128 + the signal's number.
// FALSE with ERROR_INVALID_HANDLE for any other handle.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Tests may take over the launch: the hook gets the opener's argument
// vector and working folder and answers whether it started; null restores
// the real launch.
using TShellLaunchHook = bool (*)(const std::vector<std::string>& argv, const std::string& directory);
void SetShellLaunchHook(TShellLaunchHook hook);
// How long ShellExecute waits to see whether the opener fails (1000 ms
// unless set).
void SetShellOpenerGrace(DWORD milliseconds);
inline HINSTANCE ShellExecute(HWND o, LPCSTR op, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
  return ShellExecuteA(o, op, f, p, d, s);
}

}  // namespace win
