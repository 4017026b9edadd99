// The folder browser (SHBrowseForFolder): a modal "#32770" dialog with a
// folder tree, OK and Cancel, and as the flags ask a status line, a
// "Folder:" edit box, a usage hint and a "Make New Folder" button. Items are
// the path-holding identifier lists of Shell.h. The callback hears of
// initialisation, every selection change, names typed in the edit box that
// do not exist, and is offered a site on which to install a filter that
// decides what each folder lists.
//
// The tree is drawn as an indented list: each folder shows its ancestors
// from the root down and, below it once opened, its own sub-folders. Right
// arrow or a double-click opens a folder, Left closes it (or moves to its
// parent); Enter is OK and Escape Cancel.
#pragma once

#include <string>

#include "platform/win/dialogs/Shell.h"
#include "platform/win/user/StdControls.h"

namespace win {

using BFFCALLBACK = int (*)(HWND dialog, UINT message, LPARAM param, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner = nullptr;
  LPCITEMIDLIST pidlRoot = nullptr;  // null: the desktop
  LPSTR pszDisplayName = nullptr;    // MAX_PATH characters: the chosen item's display name
  LPCSTR lpszTitle = nullptr;        // carriage returns and line feeds break lines
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;
  int iImage = 0;
};
using BROWSEINFO = BROWSEINFOA;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001, BIF_DONTGOBELOWDOMAIN = 0x0002, BIF_STATUSTEXT = 0x0004,
               BIF_RETURNFSANCESTORS = 0x0008, BIF_EDITBOX = 0x0010, BIF_VALIDATE = 0x0020,
               BIF_NEWDIALOGSTYLE = 0x0040, BIF_BROWSEINCLUDEURLS = 0x0080, BIF_USENEWUI = 0x0050,
               BIF_UAHINT = 0x0100, BIF_NONEWFOLDERBUTTON = 0x0200, BIF_NOTRANSLATETARGETS = 0x0400,
               BIF_BROWSEFORCOMPUTER = 0x1000, BIF_BROWSEFORPRINTER = 0x2000, BIF_BROWSEINCLUDEFILES = 0x4000,
               BIF_SHAREABLE = 0x8000;

// Callback messages.
constexpr UINT BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2, BFFM_VALIDATEFAILEDA = 3, BFFM_VALIDATEFAILEDW = 4,
               BFFM_IUNKNOWN = 5;
// Messages to the dialog.
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100, BFFM_ENABLEOK = WM_USER + 101,
               BFFM_SETSELECTIONA = WM_USER + 102, BFFM_SETOKTEXT = WM_USER + 105;

// Enumeration flags a filter may answer.
constexpr DWORD SHCONTF_FOLDERS = 0x0020, SHCONTF_NONFOLDERS = 0x0040, SHCONTF_INCLUDEHIDDEN = 0x0080,
                SHCONTF_INIT_ON_FIRST_NEXT = 0x0100, SHCONTF_NETPRINTERSRCH = 0x0200, SHCONTF_SHAREABLE = 0x0400,
                SHCONTF_STORAGE = 0x0800;

// The dialog's controls.
constexpr int kBrowseTitleId = 14146, kBrowseStatusId = 14147, kBrowseTreeId = 14145, kBrowseEditId = 14148,
              kBrowseHintId = 14149, kBrowseNewFolderId = 14150, kBrowseRenameId = 14151;

// Decides what a folder lists. Folder is the desktop folder (items carry
// their whole path); S_OK shows an item, S_FALSE hides it.
class IFolderFilter : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{9CC22886-DC8E-11D2-B1D0-00C04F8EEB3E}");
  virtual HRESULT ShouldShow(IShellFolder* folder, LPCITEMIDLIST folderId, LPCITEMIDLIST item) = 0;
  virtual HRESULT GetEnumFlags(IShellFolder* folder, LPCITEMIDLIST folderId, HWND* window, DWORD* flags) = 0;
};

// Offered with BFFM_IUNKNOWN: SetFilter installs an object that answers
// IFolderFilter (null removes it); the dialog lists its folders again.
class IFolderFilterSite : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{C0A651F5-B48B-11D2-B5ED-006097C686F6}");
  virtual HRESULT SetFilter(rtl::IInterface* filter) = 0;
};

// The chosen item (free it through the shell's allocator), or null: when
// cancelled the last error is 0; when the dialog could not be shown it is
// not (ERROR_INVALID_HANDLE unless the failure set another).
// BFFM_VALIDATEFAILED answered with 0 closes the dialog as a cancel.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
inline LPITEMIDLIST SHBrowseForFolder(BROWSEINFOA* info) { return SHBrowseForFolderA(info); }

// Whether a name may be given to a new folder: not empty, not "." or "..",
// no '/' in it.
bool IsValidFolderName(const std::string& name);

}  // namespace win
