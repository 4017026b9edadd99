// The file-open dialog.
#include "platform/win/dialogs/FileDialog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/controls/Static.h"
#include "platform/win/user/StdControlsInternal.h"

namespace win {
namespace {

using namespace detail;

// Runs a modal file-open dialog over a folder on disk and writes the choice back into the caller's
// record. GetOpenFileNameA parses the filters, picks the starting folder and passes a TFileDialog
// on its stack to DialogProc, which keeps the pointer in the window. Navigate and Fill rebuild the
// list from the current folder and masks, while TryOpen turns the name box into a navigation, a
// new mask or a set of paths for Deliver. List rows refer to TFileDialog::Entries by index, so the
// two have to be rebuilt together. The error code is kept per thread and reset at each call.
thread_local DWORD gLastError = 0;

struct TEntry {
  std::string Name;  // as listed: characters outside the code page shown as '?'
  bool Folder = false;
  bool Usable = true;  // false: the name holds characters the code page lacks
};

// State of one open dialog. It lives in GetOpenFileNameA's frame, so it is valid just while the
// modal loop runs.
struct TFileDialog {
  OPENFILENAMEA* Ofn = nullptr;
  std::string Folder;  // with a trailing '/'
  std::vector<std::pair<std::string, std::string>> Filters;
  // A wildcard typed into the name box. While set it overrides the file type combo, and choosing a
  // type clears it.
  std::string CustomMask;
  // What the list shows, in display order. Each row's item data is an index into this vector, so
  // changing it without refilling the list box breaks the lookups.
  std::vector<TEntry> Entries;
  bool Multi = false;
};

std::string Title(TFileDialog* d) { return d->Ofn->lpstrTitle ? d->Ofn->lpstrTitle : "Open"; }

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}

// Resolves what was typed against the current folder; "~" is the home folder.
std::string Resolve(const TFileDialog* d, const std::string& typed) {
  std::string path = typed;
  // Only a bare "~" or a leading "~/" is expanded: with HOME=/home/u, "~/x" becomes "/home/u/x",
  // while "~x" stays a plain name inside the current folder.
  if (path == "~" || path.rfind("~/", 0) == 0) path = HomeDir() + path.substr(1);
  if (path.empty() || path[0] != '/') path = d->Folder + path;
  // Remembers a trailing '/' before expansion so that it can be put back if expansion drops it.
  const bool trailing = path.size() > 1 && path.back() == '/';
  path = rtl::ExpandFileName(path);
  if (trailing && path.back() != '/') path += '/';
  return path;
}

std::vector<std::string> CurrentMasks(HWND h, TFileDialog* d) {
  if (!d->CustomMask.empty()) return SplitFileMasks(d->CustomMask);
  const LRESULT i = SendDlgItemMessageA(h, kFileDialogTypeId, CB_GETCURSEL, 0, 0);
  if (i < 0 || size_t(i) >= d->Filters.size()) return {"*"};
  return SplitFileMasks(d->Filters[size_t(i)].second);
}

// Every entry of a folder (but "." and ".."), names outside the code page
// too: they are listed as the code page shows them, and refused when chosen.
std::vector<TEntry> ReadEntries(const std::string& Folder) {
  std::vector<TEntry> entries;
  std::string sysFolder;
  // A folder whose name cannot be converted, or that cannot be opened, gives an empty list rather
  // than an error.
  if (!rtl::AnsiToSystemFileName(Folder, sysFolder)) return entries;
  DIR* dir = ::opendir(sysFolder.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    // Flags of 0 make fstatat follow symbolic links, so a link to a folder is listed as a folder.
    // The lookup is relative to the open directory, which avoids building a full path for each
    // entry.
    if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;  // a link to nothing
    TEntry entry;
    entry.Usable = rtl::SystemToAnsiFileName(n, entry.Name);
    if (!entry.Usable) entry.Name = rtl::Utf8ToAnsi(n);
    entry.Folder = S_ISDIR(st.st_mode);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return entries;
}

// A name the code page cannot hold is shown with '?' in its place, and
// cannot be handed to the program: it says so.
void RefuseUnusable(HWND h, const std::string& Path, const std::string& Title) {
  MessageBoxA(h,
              (Path +
               "\nThis name holds characters outside the Western (Windows-1252) character set, which the program "
               "cannot use.\nRename it and try again.")
                  .c_str(),
              Title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The listed entry of Folder named Shown whose real name the code page cannot
// hold, if any. Such a name is listed with a '?' for each character the
// code page lacks: a name without one needs no look at the folder.
bool IsUnusableName(const std::string& Folder, const std::string& Shown) {
  if (Shown.find('?') == std::string::npos) return false;
  for (const TEntry& e : ReadEntries(Folder))
    if (!e.Usable && e.Name == Shown) return true;
  return false;
}

void Fill(HWND h, TFileDialog* d) {
  HWND list = GetDlgItem(h, kFileDialogListId);
  // Redrawing stays off until the list is complete, so the box does not repaint for each added
  // row.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  d->Entries.clear();
  const bool hidden = (d->Ofn->Flags & OFN_FORCESHOWHIDDEN) != 0;
  const std::vector<std::string> masks = CurrentMasks(h, d);
  std::vector<TEntry> folders, files;
  for (TEntry& e : ReadEntries(d->Folder)) {
    // Names beginning with a dot are left out, folders included, unless the caller set
    // OFN_FORCESHOWHIDDEN.
    if (e.Name[0] == '.' && !hidden) continue;
    // Masks apply to files alone; folders are kept whatever the mask, so the user can still move
    // around.
    if (e.Folder)
      folders.push_back(std::move(e));
    else if (std::any_of(masks.begin(), masks.end(), [&](const std::string& m) { return MatchesFileMask(e.Name, m); }))
      files.push_back(std::move(e));
  }
  auto byName = [](const TEntry& a, const TEntry& b) {
    // A result of 1 means "less than", which gives std::sort the strict ordering it requires. Case
    // is ignored, so "b" sorts between "A" and "C".
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.Name.data(), int(a.Name.size()), b.Name.data(),
                          int(b.Name.size())) == 1;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // The parent entry is added after sorting so that it stays on top, and is left out at the root,
  // which has no parent.
  if (d->Folder != "/") d->Entries.push_back({"..", true});
  d->Entries.insert(d->Entries.end(), folders.begin(), folders.end());
  d->Entries.insert(d->Entries.end(), files.begin(), files.end());
  for (size_t i = 0; i < d->Entries.size(); ++i) {
    const TEntry& e = d->Entries[i];
    const std::string shown = e.Folder ? e.Name + "/" : e.Name;
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
    // Stores the index in Entries with the row. Readers go through this value instead of assuming
    // that the row number equals the index.
    SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  SetDlgItemTextA(h, kFileDialogFolderId, d->Folder.c_str());
  EnableWindow(GetDlgItem(h, kFileDialogUpId), d->Folder != "/");
}

void Navigate(HWND h, TFileDialog* d, std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  // If the folder does not exist, both the current folder and the list stay as they were.
  if (!rtl::DirectoryExists(folder)) return;
  d->Folder = folder;
  Fill(h, d);
}

// A listed folder, opened; one whose name the program cannot use is refused.
void Open(HWND h, TFileDialog* d, const TEntry& e) {
  if (!e.Usable) return RefuseUnusable(h, d->Folder + e.Name, Title(d));
  Navigate(h, d, Resolve(d, e.Name));
}

// Records the code for CommDlgExtendedError and returns false, so a caller can fail in a single
// return statement.
bool Fail(DWORD error) {
  gLastError = error;
  return false;
}

// Writes the chosen files into the caller's record; false when they do not fit.
bool Deliver(TFileDialog* d, const std::vector<std::string>& paths, HWND h) {
  OPENFILENAMEA* ofn = d->Ofn;
  std::string out;
  // Needs at least one path; TryOpen returns before calling when there are none.
  std::string first = paths.front();
  if (paths.size() == 1) {
    out = paths.front();
    out += '\0';
  } else {
    // Several files are written as the folder, then the bare names, each ended by a NUL:
    // "/home/a", "x.txt", "y.txt". A single file is written as its full path.
    out = rtl::ExcludeTrailingPathDelimiter(d->Folder);
    out += '\0';
    for (const std::string& p : paths) {
      out += rtl::ExtractFileName(p);
      out += '\0';
    }
  }
  // An extra NUL closes the list, for a single file too: "/tmp/a.txt" has 10 characters and needs
  // 12 bytes.
  out += '\0';
  if (!ofn->lpstrFile || out.size() > ofn->nMaxFile) {
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      // When the buffer is too small, its first two bytes receive the size needed, capped at
      // 0xFFFF because the field is a WORD. The buffer must hold at least those two bytes.
      const WORD need = WORD(std::min<size_t>(out.size(), 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, 2);
    }
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  std::memcpy(ofn->lpstrFile, out.data(), out.size());
  const std::string name = rtl::ExtractFileName(first);
  // Offset of the first file name in the buffer. For "/tmp/a.txt" it is 10 - 5 = 5. For several
  // files in "/home/a/" it is 8 - 1 + 1 = 8, just past "/home/a" and its NUL; the root keeps its
  // only '/', giving 1 - 0 + 1 = 2.
  ofn->nFileOffset = WORD(paths.size() == 1 ? first.size() - name.size() : d->Folder.size() - (d->Folder == "/" ? 0 : 1) + 1);
  const size_t dot = name.rfind('.');
  // Points just past the last dot: in "/tmp/a.txt" the name starts at 5 and its dot is at 1,
  // giving 7. It is 0 for several files or a name without a dot.
  ofn->nFileExtension = paths.size() == 1 && dot != std::string::npos ? WORD(ofn->nFileOffset + dot + 1) : 0;
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // Cuts the title to leave room for the terminating NUL.
    const size_t n = std::min<size_t>(ofn->nMaxFileTitle - 1, name.size());
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  const LRESULT type = SendDlgItemMessageA(h, kFileDialogTypeId, CB_GETCURSEL, 0, 0);
  // The caller's filter index counts from 1, the combo's rows from 0.
  if (type >= 0) ofn->nFilterIndex = DWORD(type + 1);
  return true;
}

// Accepts the typed or selected names; answers whether the dialog ends.
bool TryOpen(HWND h, TFileDialog* d) {
  std::string typed = GetWindowTextString(GetDlgItem(h, kFileDialogNameId));
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  HWND list = GetDlgItem(h, kFileDialogListId);
  // With an empty name box, OK opens the selected folder, if the caret row is one, and the dialog
  // stays up.
  if (typed.empty()) {
    const LRESULT sel = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
    if (sel >= 0 && SendMessageA(list, LB_GETSEL, WPARAM(sel), 0) > 0) {
      // Copied rather than referenced: Open leads to Fill, which clears Entries while the entry
      // would still be in use.
      const TEntry e = d->Entries[size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(sel), 0))];
      if (e.Folder) Open(h, d, e);
    }
    return false;
  }
  // Several quoted names from a multiple selection.
  std::vector<std::string> names;
  // Reads the form SelectionToName writes, such as "a.txt" "b.txt" with the quotes. Text between
  // the quoted names is ignored, and an unclosed quote ends the parse. In a single-selection
  // dialog quotes are part of the name.
  if (d->Multi && typed.front() == '"') {
    size_t i = 0;
    while ((i = typed.find('"', i)) != std::string::npos) {
      const size_t end = typed.find('"', i + 1);
      if (end == std::string::npos) break;
      names.push_back(typed.substr(i + 1, end - i - 1));
      i = end + 1;
    }
  } else {
    names.push_back(typed);
  }
  // A listed name the program cannot use, chosen in the list or typed as
  // listed ('?' being no wildcard then).
  for (const std::string& n : names) {
    const std::string path = Resolve(d, n);
    if (IsUnusableName(rtl::ExtractFilePath(path), rtl::ExtractFileName(path))) {
      RefuseUnusable(h, path, Title(d));
      return false;
    }
  }
  // A lone wildcard without a '/' becomes the new mask for the current folder and relists it
  // instead of being opened.
  if (names.size() == 1 && HasWildcards(names[0]) && names[0].find('/') == std::string::npos) {
    d->CustomMask = names[0];
    Fill(h, d);
    return false;
  }
  std::vector<std::string> paths;
  for (const std::string& n : names) {
    const std::string path = Resolve(d, n);
    if (rtl::DirectoryExists(path)) {
      // A folder typed alone is entered. Among several names it is skipped, and if nothing but
      // folders were named the dialog stays open.
      if (names.size() == 1) {
        Navigate(h, d, path);
        SetDlgItemTextA(h, kFileDialogNameId, "");
        return false;
      }
      continue;
    }
    std::string file = path;
    // The default extension is added only if no file exists under the name as typed and it has no
    // extension. With "txt", "notes" becomes "notes.txt", but an existing "notes" is kept.
    if (!rtl::FileExists(file) && d->Ofn->lpstrDefExt && *d->Ofn->lpstrDefExt &&
        rtl::ExtractFileExt(file).empty())
      file += std::string(".") + d->Ofn->lpstrDefExt;
    const std::string dir = rtl::ExtractFilePath(file);
    // Either flag demands an existing folder; the file itself is checked separately, under
    // OFN_FILEMUSTEXIST alone.
    if ((d->Ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !rtl::DirectoryExists(dir)) {
      MessageBoxA(h, (file + "\nPath does not exist.\nCheck the path and try again.").c_str(), Title(d).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if ((d->Ofn->Flags & OFN_FILEMUSTEXIST) && !rtl::FileExists(file)) {
      MessageBoxA(h, (file + "\nFile not found.\nCheck the file name and try again.").c_str(), Title(d).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    paths.push_back(file);
  }
  if (paths.empty()) return false;
  if (!Deliver(d, paths, h)) {
    // Deliver has already recorded the error. IDABORT makes GetOpenFileNameA return FALSE without
    // replacing that code, so the caller can tell this from a cancel.
    EndDialog(h, IDABORT);
    return true;
  }
  EndDialog(h, IDOK);
  return true;
}

void SelectionToName(HWND h, TFileDialog* d) {
  HWND list = GetDlgItem(h, kFileDialogListId);
  std::vector<std::string> files;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageA(list, LB_GETSEL, WPARAM(i), 0) <= 0) continue;
    const TEntry& e = d->Entries[size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0))];
    if (!e.Folder) files.push_back(e.Name);
  }
  // Selecting just folders leaves the name box as it is, so a typed name is not lost.
  if (files.empty()) return;
  std::string text;
  if (files.size() == 1) {
    text = files[0];
  } else {
    // Quotes keep names with spaces apart; TryOpen splits them again.
    for (const std::string& f : files) text += (text.empty() ? "\"" : " \"") + f + "\"";
  }
  SetDlgItemTextA(h, kFileDialogNameId, text.c_str());
}

INT_PTR DialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, hence the check before commands are handled.
  auto* d = reinterpret_cast<TFileDialog*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(h, DWLP_USER, lParam);
      d = reinterpret_cast<TFileDialog*>(lParam);
      HWND types = GetDlgItem(h, kFileDialogTypeId);
      for (const auto& f : d->Filters) SendMessageA(types, CB_ADDSTRING, 0, LPARAM(f.first.c_str()));
      if (d->Filters.empty()) SendMessageA(types, CB_ADDSTRING, 0, LPARAM("All files (*)"));
      // nFilterIndex counts from 1, and 0 means unset. Thus 2 selects row 1, while 0 or a number
      // past the last filter selects row 0.
      const DWORD index = d->Ofn->nFilterIndex ? d->Ofn->nFilterIndex - 1 : 0;
      SendMessageA(types, CB_SETCURSEL, index < d->Filters.size() ? index : 0, 0);
      // Has to follow CB_SETCURSEL, since the masks are read from the combo's selection.
      Fill(h, d);
      SendMessageA(h, WM_NEXTDLGCTL, WPARAM(GetDlgItem(h, kFileDialogNameId)), TRUE);
      // FALSE tells the dialog manager to leave the focus alone, as the name box has just been
      // given it.
      return FALSE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      switch (id) {
        case IDOK:
          TryOpen(h, d);
          return TRUE;
        case IDCANCEL:
          EndDialog(h, IDCANCEL);
          return TRUE;
        case kFileDialogUpId:
          Navigate(h, d, Resolve(d, ".."));
          return TRUE;
        case kFileDialogTypeId:
          if (code == CBN_SELCHANGE) {
            d->CustomMask.clear();
            Fill(h, d);
          }
          return TRUE;
        case kFileDialogListId:
          if (code == LBN_SELCHANGE) {
            SelectionToName(h, d);
          } else if (code == LBN_DBLCLK) {
            HWND list = GetDlgItem(h, kFileDialogListId);
            const LRESULT sel = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
            if (sel < 0) return TRUE;
            // A copy, because opening the folder refills Entries.
            const TEntry e = d->Entries[size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(sel), 0))];
            if (e.Folder) {
              Open(h, d, e);
            } else {
              // Puts the name in the box first because TryOpen takes its input from there, so a
              // double-click passes the same checks as typing.
              SetDlgItemTextA(h, kFileDialogNameId, e.Name.c_str());
              TryOpen(h, d);
            }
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

}  // namespace

bool MatchesFileMask(const std::string& name, const std::string& mask) {
  // "*.*" matches every name here, even one without a dot.
  if (mask == "*.*" || mask == "*") return true;
  // Iterative wildcard matching with one backtrack point.
  size_t n = 0, m = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // Remembers the star and where its match began, at first covering no characters. On a later
      // mismatch the star takes one more character and matching resumes after it. For "ab.c"
      // against "*.c", the star grows over 'a' and 'b', then ".c" matches and both indexes reach
      // the end.
      star = m++;
      mark = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<std::string> SplitFileMasks(const std::string& masks) {
  std::vector<std::string> out;
  size_t start = 0;
  // Each pass takes one piece up to the next ';' and trims its spaces: "*.c; *.h" gives "*.c" and
  // "*.h". The last piece sets start to size + 1, which ends the loop. Empty pieces are dropped,
  // so an empty string gives no masks, and with none no file is listed.
  while (start <= masks.size()) {
    size_t end = masks.find(';', start);
    if (end == std::string::npos) end = masks.size();
    std::string m = masks.substr(start, end - start);
    while (!m.empty() && m.front() == ' ') m.erase(0, 1);
    while (!m.empty() && m.back() == ' ') m.pop_back();
    if (!m.empty()) out.push_back(m);
    start = end + 1;
  }
  return out;
}

DWORD CommDlgExtendedError() { return gLastError; }

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
  // Cleared first, so that a cancelled dialog leaves 0.
  gLastError = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) return Fail(CDERR_STRUCTSIZE);
  TFileDialog d;
  d.Ofn = ofn;
  d.Multi = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  // The filter is a run of NUL-terminated pairs, text then masks, ended by an empty string:
  // "Text", "*.txt", "". Each step skips a string and its NUL, so the masks must be present for
  // every text.
  for (LPCSTR p = ofn->lpstrFilter; p && *p;) {
    std::string text = p;
    p += text.size() + 1;
    std::string masks = p;
    p += masks.size() + 1;
    d.Filters.emplace_back(text, masks);
  }
  // The first folder: the one asked for, or the given file's, or the current one.
  std::string initialName = ofn->lpstrFile && ofn->nMaxFile ? std::string(ofn->lpstrFile) : std::string();
  std::string folder;
  if (ofn->lpstrInitialDir && rtl::DirectoryExists(ofn->lpstrInitialDir)) folder = ofn->lpstrInitialDir;
  // An absolute path in lpstrFile takes precedence over lpstrInitialDir. If it names a folder, the
  // dialog starts there with an empty name box; otherwise it starts in the file's folder, if that
  // exists, with just the name in the box. A relative name goes into the box unchanged.
  if (!initialName.empty() && rtl::ExtractFilePath(initialName).size() && initialName[0] == '/') {
    if (rtl::DirectoryExists(initialName)) {
      folder = initialName;
      initialName.clear();
    } else if (rtl::DirectoryExists(rtl::ExtractFilePath(initialName))) {
      folder = rtl::ExtractFilePath(initialName);
      initialName = rtl::ExtractFileName(initialName);
    }
  }
  if (folder.empty()) folder = rtl::GetCurrentDir();
  // Sets up the trailing '/' that Resolve relies on when it joins a name to the folder.
  d.Folder = rtl::IncludeTrailingPathDelimiter(rtl::ExpandFileName(folder));

  TDialogTemplate t;
  t.Caption = ofn->lpstrTitle ? ofn->lpstrTitle : "Open";
  t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.ClientWidth = 430;
  t.ClientHeight = 270;
  const DWORD listSel = d.Multi ? LBS_EXTENDEDSEL : 0;
  // Each label comes right before its control because a label's mnemonic moves the focus to the
  // next control. The combo's rectangle runs past the client height since it includes the
  // drop-down list.
  t.Items = {
      {WC_STATIC, "Look &in:", -1, SS_LEFT, 0, {8, 11, 70, 27}},
      {WC_EDIT, "", kFileDialogFolderId, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 0, {72, 8, 368, 30}},
      {WC_BUTTON, "&Up", kFileDialogUpId, BS_PUSHBUTTON | WS_TABSTOP, 0, {374, 7, 422, 31}},
      {WC_LISTBOX, "", kFileDialogListId,
       WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | listSel, 0, {8, 38, 422, 196}},
      {WC_STATIC, "File &name:", -1, SS_LEFT, 0, {8, 208, 92, 224}},
      {WC_EDIT, initialName, kFileDialogNameId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, {96, 204, 330, 226}},
      {WC_STATIC, "Files of &type:", -1, SS_LEFT, 0, {8, 238, 92, 254}},
      {WC_COMBOBOX, "", kFileDialogTypeId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, {96, 234, 330, 400}},
      {WC_BUTTON, "&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, {340, 203, 422, 227}},
      {WC_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, {340, 233, 422, 257}},
  };
  const INT_PTR r = DialogBoxIndirectParamA(ofn->hInstance, t, ofn->hwndOwner, &DialogProc, LPARAM(&d));
  if (r == -1) return Fail(CDERR_INITIALIZATION);
  // IDCANCEL and IDABORT both give FALSE; CommDlgExtendedError tells them apart.
  return r == IDOK ? TRUE : FALSE;
}

}  // namespace win
