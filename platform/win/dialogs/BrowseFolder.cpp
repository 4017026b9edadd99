// The folder browser.
#include "platform/win/dialogs/BrowseFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Input.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/controls/ScrollBarCtl.h"
#include "platform/win/controls/Static.h"
#include "platform/win/user/StdControlsInternal.h"

namespace win {
namespace {

using namespace detail;

// Shows a modal dialog with a folder tree, drawn as an indented list box, and returns the chosen
// item as an item list. SHBrowseForFolderA builds the template and a TBrowser on its stack;
// DialogProc reaches it through DWLP_USER and turns messages into Open, Close and Select. Rows is
// the real tree and the list box a copy with the same indexes, so changes to Rows need a Refill
// before list indexes are used again. The caller's callback and filter run in between and may call
// back into the dialog. Choose stores the result and ends the loop.
constexpr int kFolderLabelId = 14152, kGripId = 14153;
// Posted to the dialog to list the folders again (see TBrowser::Listing).
constexpr UINT kRelistMessage = WM_APP + 0x0B1;

// One line of the tree. Rows are kept in tree order: the rows below an opened folder follow it
// directly with a greater Depth, and the first row that isn't deeper ends its branch. Open, Close
// and the searches for a parent rely on that.
struct TRow {
  std::string Path;  // empty: the desktop
  std::string Name;
  int Depth = 0;
  bool Folder = true;
  bool Opened = false;
};

struct TBrowser;

// Offered to the callback; installing a filter lists the folders again.
class TFilterSite final : public IFolderFilterSite {
 public:
  explicit TFilterSite(TBrowser* b) : B(b) {}
  HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    // The object isn't counted, so a successful query hands out the pointer without an AddRef.
    if (!obj) return E_INVALIDARG;
    if (iid == IFolderFilterSite::IID || iid == rtl::IInterface::IID) {
      *obj = static_cast<IFolderFilterSite*>(this);
      return rtl::S_OK;
    }
    *obj = nullptr;
    return rtl::E_NOINTERFACE;
  }
  // Lives as long as the dialog, which owns it.
  rtl::Integer AddRef() override { return 2; }
  // The fixed counts mean a release never deletes the site, which is a member of TBrowser.
  rtl::Integer Release() override { return 1; }
  HRESULT SetFilter(rtl::IInterface* filter) override;

 private:
  TBrowser* B;
};

struct TBrowser {
  // Belongs to the caller and must stay valid until the dialog has closed.
  BROWSEINFOA* Info = nullptr;
  HWND Dialog = nullptr;
  bool NewStyle = false;
  std::vector<TRow> Rows;
  // Index into Rows, or -1 before the first selection; Open and Close adjust it as rows move.
  int Selected = -1;
  // Counts calls of Select that took effect, so WM_INITDIALOG can tell whether the callback made a
  // selection of its own.
  unsigned SelectionChanges = 0;
  rtl::IPtr<IFolderFilter> Filter;
  // Keeps a pointer to this very TBrowser, so a TBrowser must not be copied or moved once a filter
  // site may be in use.
  TFilterSite Site{this};
  // Set by Choose; owned here until SHBrowseForFolderA returns it to its caller.
  LPITEMIDLIST Result = nullptr;
  // The edit box of a rename under way, otherwise null. OK, Cancel and the new folder button test
  // it to decide what they act on.
  HWND RenameEdit = nullptr;
  int RenameRow = -1;
  // A filter may install another while it is asked about the folders being
  // listed: the listing under way ends first, and the dialog lists them
  // again once it is back in its loop (once: not again for a filter that
  // does the same in that listing).
  int Listing = 0;
  bool RelistPending = false, Relisting = false;

  explicit TBrowser(BROWSEINFOA* info) : Info(info), NewStyle((info->ulFlags & BIF_NEWDIALOGSTYLE) != 0) {}

  UINT Flags() const { return Info->ulFlags; }
  // Without a callback the answer is 0, which OnOk takes as leave to close the dialog after a
  // failed validation.
  int Callback(UINT msg, LPARAM param) {
    return Info->lpfn ? Info->lpfn(Dialog, msg, param, Info->lParam) : 0;
  }
  HWND Tree() const { return GetDlgItem(Dialog, kBrowseTreeId); }

  void Refill();
  void Open(int row);
  void Close(int row);
  void Select(int row, bool notify);
  bool SelectPath(std::string path, bool notify);
  void Rebuild();
  std::vector<TRow> Children(const TRow& parent);
};

HRESULT TFilterSite::SetFilter(rtl::IInterface* filter) {
  // The old filter goes first, so null, or an object without IFolderFilter, leaves the dialog
  // unfiltered.
  B->Filter.Reset();
  if (filter) rtl::Supports<IFolderFilter>(filter, B->Filter);
  // Before the dialog exists there is nothing to list again; the filter is simply used by the
  // first listing.
  if (!B->Dialog || B->Rows.empty()) return rtl::S_OK;
  // Rebuilding in the middle of a listing would replace Rows while Open still holds a reference to
  // one of them, so that case is put off by a posted message.
  if (!B->Listing) {
    B->Rebuild();
  } else if (!B->Relisting && !B->RelistPending) {
    B->RelistPending = true;
    PostMessageA(B->Dialog, kRelistMessage, 0, 0);
  }
  return rtl::S_OK;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? rtl::ExcludeTrailingPathDelimiter(home) : std::string("/");
}

// The root needs its own case, or its children would get paths such as "//usr".
std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool Under(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  // The character after the prefix must be a slash, so "/usr/lib64" is not taken to lie under
  // "/usr/lib". A folder counts as under itself.
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

bool LessNoCase(const TRow& a, const TRow& b) {
  if (a.Folder != b.Folder) return a.Folder;
  // CompareStringA returns 1 for "less than". Folders were already put before files above.
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.Name.data(), int(a.Name.size()), b.Name.data(),
                        int(b.Name.size())) == 1;
}

std::vector<TRow> TBrowser::Children(const TRow& parent) {
  std::vector<TRow> out;
  if (parent.Path.empty()) {
    // The desktop: the home folder and the file system.
    const std::string home = HomeFolder();
    // The home folder comes before "/", so SelectPath finds a path below it there first and
    // doesn't go down from the root.
    if (home != "/") out.push_back({home, rtl::ExtractFileName(home), parent.Depth + 1});
    out.push_back({"/", "/", parent.Depth + 1});
    return out;
  }
  DWORD flags = SHCONTF_FOLDERS | ((Flags() & BIF_BROWSEINCLUDEFILES) ? SHCONTF_NONFOLDERS : 0);
  IShellFolder* desktop = nullptr;
  SHGetDesktopFolder(&desktop);
  LPITEMIDLIST folderId = nullptr;
  // The filter asked is held to the end: one it installs in its place
  // applies from the next listing on.
  const rtl::IPtr<IFolderFilter> filter = Filter;
  ++Listing;
  // Lowers the count on every way out, an exception included; a count left raised would make
  // SetFilter put off each later listing.
  struct TListed {
    int& Count;
    ~TListed() { --Count; }
  } listed{Listing};
  if (filter) {
    folderId = ILCreateFromPathA(parent.Path.c_str());
    HWND window = Dialog;
    // The filter can change the flags, and the loop below goes by the changed ones.
    filter->GetEnumFlags(desktop, folderId, &window, &flags);
  }
  // Never recursive, so links that loop do no harm; an unreadable folder
  // simply lists nothing.
  rtl::TSearchRec rec;
  if (rtl::FindFirst(Child(parent.Path, "*"), rtl::faAnyFile, rec) == 0) {
    do {
      if (rec.Name == "." || rec.Name == "..") continue;
      // The flags set above don't include hidden items, so names with a leading dot show up only
      // if the filter adds SHCONTF_INCLUDEHIDDEN.
      if (rec.Name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
      const bool folder = (rec.Attr & rtl::faDirectory) != 0;
      if (!(flags & (folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS))) continue;
      TRow row{Child(parent.Path, rec.Name), rec.Name, parent.Depth + 1, folder};
      if (filter) {
        LPITEMIDLIST item = ILCreateFromPathA(row.Path.c_str());
        // An item list that can't be made counts as "don't show", and the filter isn't asked.
        const HRESULT show = item ? filter->ShouldShow(desktop, folderId, item) : rtl::S_FALSE;
        ILFree(item);
        if (show != rtl::S_OK) continue;
      }
      out.push_back(std::move(row));
    } while (rtl::FindNext(rec) == 0);
    rtl::FindClose(rec);
  }
  ILFree(folderId);
  // Sorted only here, after filtering; the list box itself adds lines in the order given.
  std::sort(out.begin(), out.end(), LessNoCase);
  return out;
}

// Writes all the lines anew with redrawing off, so the list doesn't flicker. Resetting the content
// loses the list's selection, which is why it is set again from Selected.
void TBrowser::Refill() {
  HWND tree = Tree();
  SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  SendMessageA(tree, LB_RESETCONTENT, 0, 0);
  for (const TRow& r : Rows) {
    // Four spaces per level and a two-character mark; MakeNewFolder works out the place of its
    // edit box from the same widths.
    std::string text(size_t(r.Depth) * 4, ' ');
    text += !r.Folder ? "  " : r.Opened ? "- " : "+ ";
    text += r.Name;
    SendMessageA(tree, LB_ADDSTRING, 0, LPARAM(text.c_str()));
  }
  if (Selected >= 0) SendMessageA(tree, LB_SETCURSEL, WPARAM(Selected), 0);
  SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
}

// Files, opened folders and indexes out of range are ignored, so callers needn't check. Only Rows
// changes; showing it is left to Refill.
void TBrowser::Open(int row) {
  if (row < 0 || size_t(row) >= Rows.size() || !Rows[size_t(row)].Folder || Rows[size_t(row)].Opened) return;
  // Children reads its parent through a reference into Rows. That holds because the new rows are
  // gathered apart and inserted afterwards, and because SetFilter doesn't rebuild during a
  // listing.
  std::vector<TRow> kids = Children(Rows[size_t(row)]);
  Rows[size_t(row)].Opened = true;
  Rows.insert(Rows.begin() + row + 1, kids.begin(), kids.end());
  // A selection further down moves with its row: opening row 2 with three children turns selection
  // 4 into 7.
  if (Selected > row) Selected += int(kids.size());
}

// Drops the whole branch, deeper opened folders included. Opening the folder again reads the disk
// afresh, which the rename and new folder code uses to refresh it.
void TBrowser::Close(int row) {
  if (row < 0 || size_t(row) >= Rows.size() || !Rows[size_t(row)].Opened) return;
  const int depth = Rows[size_t(row)].Depth;
  size_t end = size_t(row) + 1;
  while (end < Rows.size() && Rows[end].Depth > depth) ++end;
  // A selection inside the closed branch moves to the folder itself, and one below it moves up.
  // Closing row 2 with the branch ending before row 6 erases three rows, so selection 7 becomes 4.
  if (Selected > row && size_t(Selected) < end) Selected = row;
  else if (size_t(Selected) >= end) Selected -= int(end - size_t(row) - 1);
  Rows.erase(Rows.begin() + row + 1, Rows.begin() + long(end));
  Rows[size_t(row)].Opened = false;
}

// Requires the list box to match Rows already. With notify false the dialog is brought up to date
// but the callback hears nothing.
void TBrowser::Select(int row, bool notify) {
  if (row < 0 || size_t(row) >= Rows.size()) return;
  Selected = row;
  // Setting the selection by message doesn't send LBN_SELCHANGE, so this doesn't call itself again
  // through DialogProc.
  SendMessageA(Tree(), LB_SETCURSEL, WPARAM(row), 0);
  const TRow& r = Rows[size_t(row)];
  const bool virtualItem = r.Path.empty();
  // The desktop has no path, so it can't be accepted under BIF_RETURNONLYFSDIRS. The computer and
  // printer flags keep OK off for every row, unless the callback enables it with BFFM_ENABLEOK.
  const bool okAllowed = !(Flags() & (BIF_BROWSEFORCOMPUTER | BIF_BROWSEFORPRINTER)) &&
                         !(virtualItem && (Flags() & BIF_RETURNONLYFSDIRS));
  EnableWindow(GetDlgItem(Dialog, IDOK), okAllowed);
  // The edit box gets the bare name, and OnOk compares with it to find out whether the user typed
  // something else.
  if (HWND edit = GetDlgItem(Dialog, kBrowseEditId)) SetWindowTextA(edit, r.Name.c_str());
  ++SelectionChanges;
  if (!notify) return;
  LPITEMIDLIST item = virtualItem ? ILCreateDesktop() : ILCreateFromPathA(r.Path.c_str());
  if (!item) item = ILCreateDesktop();
  // The item list is freed right after the call, so a callback that wants to keep it must copy it.
  Callback(BFFM_SELCHANGED, LPARAM(item));
  ILFree(item);
}

// Opens the folders down to path and selects it; false when it is not
// below the root or does not exist.
bool TBrowser::SelectPath(std::string path, bool notify) {
  if (path.empty()) return false;
  path = rtl::ExpandFileName(path);
  // The test on the size keeps "/" whole, as stripping its delimiter would leave nothing.
  if (path.size() > 1) path = rtl::ExcludeTrailingPathDelimiter(path);
  if (!rtl::DirectoryExists(path) && !rtl::FileExists(path)) return false;
  int row = 0;
  for (;;) {
    const TRow& r = Rows[size_t(row)];
    if (r.Path == path) break;
    // Can fail only at the root row, before any folder was opened, as later rows were picked
    // because they lead to the path; so no Refill is needed here. The desktop has an empty path
    // and is let through.
    if (!r.Path.empty() && !Under(path, r.Path)) return false;
    Open(row);
    int found = -1;
    const int depth = Rows[size_t(row)].Depth;
    // Looks through the branch just opened but takes only direct children. For "/usr/lib" below
    // "/", this finds "/usr" first and "/usr/lib" in the next round.
    for (size_t i = size_t(row) + 1; i < Rows.size() && Rows[i].Depth > depth; ++i)
      if (Rows[i].Depth == depth + 1 && Under(path, Rows[i].Path)) {
        found = int(i);
        break;
      }
    if (found < 0) {
      // The path exists but isn't listed, for instance because a filter hides it. Folders opened
      // on the way stay open, so the list must be written again.
      Refill();
      return false;
    }
    row = found;
  }
  // Comes before Select, which sets the list's selection by index.
  Refill();
  Select(row, notify);
  return true;
}

void TBrowser::Rebuild() {
  // Kept as a path, since indexes mean nothing after the rows are listed again.
  const std::string keep = Selected >= 0 ? Rows[size_t(Selected)].Path : std::string();
  // A copy, because the assignment below replaces the vector this row lives in.
  TRow root = Rows.front();
  root.Opened = false;
  Rows.assign(1, root);
  Selected = 0;
  Open(0);
  // Only folders on the way to the kept selection are opened again. If it has gone or is now
  // filtered out, the root is selected. The callback isn't told in either case.
  if (keep.empty() || !SelectPath(keep, false)) {
    Refill();
    Select(0, false);
  }
}

// --- layout -------------------------------------------------------------------------

int TitleLines(const std::string& title) {
  int lines = 1;
  for (size_t i = 0; i < title.size(); ++i)
    if (title[i] == '\n') ++lines;
  return lines;
}

// Controls the template left out are skipped, and a dialog made very small gives sizes of zero
// instead of negative ones.
void Place(HWND dialog, int id, int l, int t, int r, int b) {
  if (HWND c = GetDlgItem(dialog, id)) MoveWindow(c, l, t, std::max(0, r - l), std::max(0, b - t), TRUE);
}

// Works down from the title and up from the buttons, and the list gets what is left. With a client
// height of 380, a one-line title and an edit box, but no status line, the list runs from 28 to
// 306.
void Layout(HWND h, TBrowser* d) {
  RECT rc;
  GetClientRect(h, &rc);
  const int w = rc.right, ht = rc.bottom;
  const std::string title = GetWindowTextString(GetDlgItem(h, kBrowseTitleId));
  int y = 8;
  const int titleBottom = y + 16 * TitleLines(title);
  Place(h, kBrowseTitleId, 12, y, w - 12, titleBottom);
  y = titleBottom + 4;
  if (GetDlgItem(h, kBrowseStatusId)) {
    Place(h, kBrowseStatusId, 12, y, w - 12, y + 16);
    y += 20;
  }
  int bottom = ht - 40;  // the button row
  if (GetDlgItem(h, kBrowseEditId)) {
    Place(h, kFolderLabelId, 12, bottom - 26, 60, bottom - 10);
    Place(h, kBrowseEditId, 62, bottom - 30, w - 12, bottom - 8);
    bottom -= 34;
  } else if (GetDlgItem(h, kBrowseHintId)) {
    Place(h, kBrowseHintId, 12, bottom - 22, w - 12, bottom - 6);
    bottom -= 26;
  }
  Place(h, kBrowseTreeId, 12, y, w - 12, bottom);
  Place(h, IDOK, w - 168, ht - 32, w - 93, ht - 9);
  Place(h, IDCANCEL, w - 87, ht - 32, w - 12, ht - 9);
  Place(h, kBrowseNewFolderId, w - 280, ht - 32, w - 176, ht - 9);
  if (HWND grip = GetDlgItem(h, kGripId)) MoveWindow(grip, w - 14, ht - 14, 14, 14, TRUE);
  (void)d;
}

// --- new folders --------------------------------------------------------------------

void EndRename(TBrowser* d) {
  if (!d->RenameEdit) return;
  HWND edit = d->RenameEdit;
  // Cleared before the window is destroyed, so messages arriving meanwhile find no rename in
  // progress.
  d->RenameEdit = nullptr;
  d->RenameRow = -1;
  DestroyWindow(edit);
  SetFocus(d->Tree());
}

// Applies the typed name; false (the edit kept) when it cannot be used.
bool CommitRename(TBrowser* d) {
  // A copy, because the rows are closed and listed again before this function is done. It needs a
  // rename under way, as RenameRow is -1 otherwise.
  const TRow row = d->Rows[size_t(d->RenameRow)];
  const std::string name = GetWindowTextString(d->RenameEdit);
  const char* caption = "Rename";
  auto refuse = [&](const std::string& text) {
    MessageBoxA(d->Dialog, text.c_str(), caption, MB_OK | MB_ICONERROR);
    SetFocus(d->RenameEdit);
    SendMessageA(d->RenameEdit, EM_SETSEL, 0, -1);
    return false;
  };
  // Must come before the test for an existing name, which would find the folder itself.
  if (name == row.Name) {
    EndRename(d);
    return true;
  }
  if (!IsValidFolderName(name))
    return refuse("A folder name cannot be empty, \".\" or \"..\", and cannot contain \"/\".");
  // For a folder directly below the root the parent may come back empty, which the next line turns
  // into "/".
  const std::string parent = rtl::ExtractFileDir(row.Path);
  const std::string target = Child(parent.empty() ? "/" : parent, name);
  if (rtl::DirectoryExists(target) || rtl::FileExists(target))
    return refuse("Cannot rename " + row.Name + ": a file or folder named " + name + " already exists.");
  if (!rtl::RenameFile(row.Path, target))
    return refuse("Cannot rename " + row.Name + ": " + rtl::SysErrorMessage(rtl::Integer(GetLastError())));
  // Found before EndRename, which resets RenameRow to -1. Going up to the first row with a smaller
  // Depth gives the parent.
  int parentRow = d->RenameRow;
  while (parentRow > 0 && d->Rows[size_t(parentRow)].Depth >= row.Depth) --parentRow;
  EndRename(d);
  // List the parent again and select the renamed folder.
  d->Close(parentRow);
  // Opens the closed parent again on its way, so the new name appears in its sorted place, and
  // tells the callback of the selection.
  d->SelectPath(target, true);
  return true;
}

void MakeNewFolder(TBrowser* d) {
  if (d->Selected < 0) return;
  const TRow sel = d->Rows[size_t(d->Selected)];
  // The desktop row has no path to create a folder in, and a file can't hold one.
  if (sel.Path.empty() || !sel.Folder) return;
  std::string name = "New Folder";
  // Takes the first free name: "New Folder", then "New Folder (2)", "New Folder (3)" and so on.
  // Files count as taken names too.
  for (int n = 2; rtl::DirectoryExists(Child(sel.Path, name)) || rtl::FileExists(Child(sel.Path, name)); ++n)
    name = "New Folder (" + std::to_string(n) + ")";
  const std::string path = Child(sel.Path, name);
  if (!rtl::CreateDir(path)) {
    MessageBoxA(d->Dialog, ("Cannot create the folder " + name + ": " + rtl::SysErrorMessage(rtl::Integer(GetLastError()))).c_str(),
                "Make New Folder", MB_OK | MB_ICONERROR);
    return;
  }
  // An open folder would keep its old rows, as Open ignores it; closing it makes SelectPath read
  // it again and find the new folder.
  d->Close(d->Selected);
  // If the new folder isn't listed, say because of the filter, it stays on disk but there is no
  // line to rename it on.
  if (!d->SelectPath(path, true)) return;
  // Rename in place: an edit box over the new folder's line.
  HWND tree = d->Tree();
  RECT item;
  SendMessageA(tree, LB_GETITEMRECT, WPARAM(d->Selected), LPARAM(&item));
  // The list box gives the line in its own client coordinates, while the edit box is a child of
  // the dialog.
  MapWindowPoints(tree, d->Dialog, reinterpret_cast<POINT*>(&item), 2);
  // Follows the text from Refill, counting 7 pixels a character: at Depth 2 that is 8 + 7 * 10 =
  // 78.
  const int indent = 8 + 7 * (4 * d->Rows[size_t(d->Selected)].Depth + 2);
  d->RenameRow = d->Selected;
  d->RenameEdit = CreateWindowExA(0, WC_EDIT, name.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                  item.left + indent, item.top - 2, std::max(80, int(item.right - item.left) - indent),
                                  item.bottom - item.top + 4, d->Dialog,
                                  reinterpret_cast<HMENU>(intptr_t(kBrowseRenameId)), nullptr, nullptr);
  SendMessageA(d->RenameEdit, WM_SETFONT, SendMessageA(d->Dialog, WM_GETFONT, 0, 0), FALSE);
  // The edit box and the list are siblings that overlap, so it has to lie on top to be seen.
  SetWindowPos(d->RenameEdit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(d->RenameEdit);
  SendMessageA(d->RenameEdit, EM_SETSEL, 0, -1);
}

// --- OK --------------------------------------------------------------------------------

void Choose(TBrowser* d, const std::string& path) {
  d->Result = path.empty() ? ILCreateDesktop() : ILCreateFromPathA(path.c_str());
  // Without an item list the dialog stays open, so a result of IDOK always comes with a Result.
  if (!d->Result) return;
  if (d->Info->pszDisplayName) {
    const std::string name = DisplayNameOfItemList(d->Result);
    // Cuts the name to leave room for the terminating zero; the caller's buffer must hold MAX_PATH
    // characters.
    const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(d->Info->pszDisplayName, name.data(), n);
    d->Info->pszDisplayName[n] = 0;
  }
  EndDialog(d->Dialog, IDOK);
}

void OnOk(TBrowser* d) {
  // While a name is being edited, OK applies the name and leaves the dialog open.
  if (d->RenameEdit) {
    CommitRename(d);
    return;
  }
  // The command can arrive other than by a click, so the disabled state is tested here as well.
  if (!IsWindowEnabled(GetDlgItem(d->Dialog, IDOK)) || d->Selected < 0) return;
  const TRow& sel = d->Rows[size_t(d->Selected)];
  if (HWND edit = GetDlgItem(d->Dialog, kBrowseEditId)) {
    std::string typed = GetWindowTextString(edit);
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
    // Text equal to the selected name is what Select put there, so the row's full path is used and
    // the text isn't resolved.
    if (!typed.empty() && typed != sel.Name) {
      // Relative to the selected folder; "~" is the home folder.
      std::string path = typed;
      if (path == "~" || path.rfind("~/", 0) == 0) path = HomeFolder() + path.substr(1);
      // With "docs" typed and "/usr" selected this gives "/usr/docs". On the desktop, which has no
      // path, the home folder takes its place.
      if (path[0] != '/') path = Child(sel.Path.empty() ? HomeFolder() : sel.Path, path);
      path = rtl::ExpandFileName(path);
      if (path.size() > 1) path = rtl::ExcludeTrailingPathDelimiter(path);
      // A typed file is accepted only if the dialog shows files as well.
      const bool exists = rtl::DirectoryExists(path) ||
                          ((d->Flags() & BIF_BROWSEINCLUDEFILES) && rtl::FileExists(path));
      if (exists) {
        Choose(d, path);
        return;
      }
      if (d->Flags() & BIF_VALIDATE) {
        // A callback answer other than 0 keeps the dialog open. Without BIF_VALIDATE a path that
        // doesn't exist is passed over, and the selected row is chosen below.
        if (d->Callback(BFFM_VALIDATEFAILEDA, LPARAM(typed.c_str())) == 0) EndDialog(d->Dialog, IDCANCEL);
        return;
      }
    }
  }
  Choose(d, sel.Path);
}

// A dialog procedure's own return value only says whether it handled the message; the sender's
// answer has to be stored in DWLP_MSGRESULT.
INT_PTR Answer(HWND h, LRESULT result) {
  SetWindowLongPtrA(h, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR DialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, and messages such as WM_SIZE can come earlier,
  // hence the tests of d below.
  auto* d = reinterpret_cast<TBrowser*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(h, DWLP_USER, lParam);
      d = reinterpret_cast<TBrowser*>(lParam);
      d->Dialog = h;
      Layout(h, d);
      // Offered before the root is first listed, so a filter installed here applies from the
      // start. Installing one already opens the root, and the Open that follows then does nothing.
      d->Callback(BFFM_IUNKNOWN, LPARAM(static_cast<rtl::IInterface*>(&d->Site)));
      d->Open(0);
      d->Refill();
      d->Select(0, false);
      const unsigned before = d->SelectionChanges;
      d->Callback(BFFM_INITIALIZED, 0);
      // If the callback selected something while being initialised, that was reported already;
      // otherwise the default selection is reported now.
      if (d->SelectionChanges == before && d->Selected >= 0) d->Select(d->Selected, true);
      SendMessageA(h, WM_NEXTDLGCTL, WPARAM(d->Tree()), TRUE);
      // FALSE because the focus was set by hand; TRUE would let the dialog manager move it to its
      // own default.
      return FALSE;
    }
    case kRelistMessage:
      if (d && d->RelistPending) {
        d->RelistPending = false;
        // Cleared and set before Rebuild, so a filter that installs another one during this
        // listing doesn't post the message again and again.
        d->Relisting = true;
        d->Rebuild();
        d->Relisting = false;
      }
      return TRUE;
    case WM_SIZE:
      if (d) Layout(h, d);
      return FALSE;
    case BFFM_SETSTATUSTEXTA:
      if (HWND status = GetDlgItem(h, kBrowseStatusId)) SetWindowTextA(status, reinterpret_cast<LPCSTR>(lParam));
      return Answer(h, 0);
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(h, IDOK), lParam != 0);
      return Answer(h, 0);
    case BFFM_SETSELECTIONA:
      if (!d) return Answer(h, 0);
      // A non-zero wParam means lParam is a path string, zero that it is an item list. A null
      // string becomes "", which SelectPath refuses.
      if (wParam) {
        d->SelectPath(lParam ? reinterpret_cast<LPCSTR>(lParam) : "", true);
      } else {
        auto pidl = reinterpret_cast<LPCITEMIDLIST>(lParam);
        if (ILIsDesktop(pidl) && d->Rows.front().Path.empty()) d->Select(0, true);
        else d->SelectPath(PathOfItemList(pidl), true);
      }
      return Answer(h, 0);
    case WM_VKEYTOITEM: {
      // Answered directly, not through DWLP_MSGRESULT: -2 handled, -1 the default.
      if (!d || reinterpret_cast<HWND>(lParam) != d->Tree() || d->Selected < 0) return -1;
      const int row = d->Selected;
      // A reference into Rows that Open and Close make invalid, so those branches don't read it
      // afterwards.
      TRow& r = d->Rows[size_t(row)];
      if (LOWORD(wParam) == VK_RIGHT) {
        if (r.Folder && !r.Opened) {
          d->Open(row);
          d->Refill();
          return -2;
        }
        // On an open folder the right arrow goes to its first child. With no child, or on a file,
        // the key is still reported as handled, so the list box doesn't act on it.
        if (size_t(row) + 1 < d->Rows.size() && d->Rows[size_t(row) + 1].Depth > r.Depth) {
          d->Select(row + 1, true);
          return -2;
        }
        return -2;
      }
      if (LOWORD(wParam) == VK_LEFT) {
        if (r.Opened) {
          d->Close(row);
          d->Refill();
        } else {
          int parent = row;
          while (parent > 0 && d->Rows[size_t(parent)].Depth >= r.Depth) --parent;
          // At the top row the search ends where it began, and nothing is selected or reported.
          if (parent != row) d->Select(parent, true);
        }
        return -2;
      }
      // Other keys, such as up and down, keep the list box's own behaviour.
      return -1;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      switch (id) {
        case IDOK:
          OnOk(d);
          return TRUE;
        case IDCANCEL:
          // During a rename, Cancel gives up only the typed name; the folder already made keeps
          // the one it has.
          if (d->RenameEdit) EndRename(d);
          else EndDialog(h, IDCANCEL);
          return TRUE;
        case kBrowseNewFolderId:
          // A rename still open is applied first. If its name is refused, no further folder is
          // made and the edit box stays.
          if (d->RenameEdit && !CommitRename(d)) return TRUE;
          MakeNewFolder(d);
          return TRUE;
        case kBrowseTreeId:
          if (code == LBN_SELCHANGE) {
            const LRESULT sel = SendMessageA(d->Tree(), LB_GETCURSEL, 0, 0);
            // Skips a report for the row already selected, so the callback hears of real changes
            // only.
            if (sel >= 0 && int(sel) != d->Selected) d->Select(int(sel), true);
          } else if (code == LBN_DBLCLK && d->Selected >= 0) {
            const int row = d->Selected;
            if (d->Rows[size_t(row)].Opened) d->Close(row);
            else d->Open(row);
            // Open and Close change only Rows, so the list has to be written again. On a file,
            // Open did nothing and the same lines come back.
            d->Refill();
          }
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// Carriage returns (alone or before a line feed) become line feeds.
std::string TitleText(LPCSTR title) {
  std::string out;
  for (const char* p = title ? title : ""; *p; ++p) {
    if (*p == '\r') {
      out += '\n';
      // Skips the line feed of a pair, so "a\r\nb\rc" becomes three lines, not four. At the end of
      // the text, p[1] is the terminating zero.
      if (p[1] == '\n') ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

// Tests a single name, not a path, so a slash is refused. A zero inside the string is refused too,
// as system calls would end the name there.
bool IsValidFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Lives on this stack frame, which is enough because the dialog is modal: the call below returns
  // only once it has ended.
  TBrowser d(info);
  const std::string rootPath = PathOfItemList(info->pidlRoot);
  TRow root;
  // Without a file system path for the root, the desktop row with its empty path becomes the root.
  if (rootPath.empty()) {
    root = {"", "Desktop", 0, true};
  } else {
    root = {rootPath, DisplayNameOfItemList(info->pidlRoot), 0, true};
  }
  // Must be there before the dialog starts: WM_INITDIALOG opens row 0, and SelectPath and Rebuild
  // read it without a test.
  d.Rows.push_back(root);

  const UINT f = info->ulFlags;
  TDialogTemplate t;
  t.Caption = "Browse for Folder";
  t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | (d.NewStyle ? WS_THICKFRAME : 0);
  t.ClientWidth = d.NewStyle ? 380 : 320;
  t.ClientHeight = d.NewStyle ? 380 : 340;
  // A placeholder: Layout gives the controls their real places during WM_INITDIALOG and again on
  // each resize.
  const RECT none{0, 0, 10, 10};
  t.Items.push_back({WC_STATIC, TitleText(info->lpszTitle), kBrowseTitleId, SS_LEFT | SS_NOPREFIX, 0, none});
  if (!d.NewStyle && (f & BIF_STATUSTEXT))
    t.Items.push_back({WC_STATIC, "", kBrowseStatusId, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 0, none});
  // There is no LBS_SORT, as lines must keep the order of Rows. LBS_WANTKEYBOARDINPUT brings the
  // WM_VKEYTOITEM messages that make the left and right arrows work.
  t.Items.push_back({WC_LISTBOX, "", kBrowseTreeId,
                     WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT,
                     0, none});
  // The edit box and the hint share the space above the buttons, so the hint is left out when
  // there is an edit box.
  if (f & BIF_EDITBOX) {
    t.Items.push_back({WC_STATIC, "Folder:", kFolderLabelId, SS_LEFT, 0, none});
    t.Items.push_back({WC_EDIT, "", kBrowseEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, none});
  } else if (d.NewStyle && (f & BIF_UAHINT)) {
    t.Items.push_back({WC_STATIC, "Select a folder, then click OK.", kBrowseHintId, SS_LEFT, 0, none});
  }
  // OK is the first button, so whoever looks for "the" button finds it.
  t.Items.push_back({WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, none});
  t.Items.push_back({WC_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, none});
  if (d.NewStyle && !(f & BIF_NONEWFOLDERBUTTON))
    t.Items.push_back({WC_BUTTON, "&Make New Folder", kBrowseNewFolderId, BS_PUSHBUTTON | WS_TABSTOP, 0, none});
  if (d.NewStyle) t.Items.push_back({WC_SCROLLBAR, "", kGripId, SBS_SIZEGRIP, 0, none});

  // Cleared so that an error left from earlier isn't taken for the reason the dialog failed to
  // show.
  SetLastError(ERROR_SUCCESS);
  const INT_PTR r = DialogBoxIndirectParamA(nullptr, t, info->hwndOwner, &DialogProc, LPARAM(&d));
  if (r != IDOK) {
    // Choose sets Result just before it ends the dialog with IDOK, so on this way out there is
    // normally nothing to free.
    ILFree(d.Result);
    // A caller tells a dialog that never showed from a cancel by the last error.
    if (r != -1) SetLastError(ERROR_SUCCESS);
    else if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Ownership of the item list passes to the caller, who has to free it.
  return d.Result;
}

}  // namespace win
