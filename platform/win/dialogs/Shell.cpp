// The shell: item identifier lists as paths, the desktop folder, special
// folders and ShellExecute.
#include "platform/win/dialogs/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/kernel/KernelObjects.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/kernel/Sync.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/SystemMetrics.h"

// Handed to posix_spawnp below, so the opener inherits this process's environment.
extern char** environ;

namespace win {

namespace {

// --- item lists ----------------------------------------------------------------

LPITEMIDLIST MakeList(const std::string& path) {
  const size_t item = path.empty() ? 0 : 2 + path.size() + 1;
  // The size field has 16 bits; a longer path would wrap it and break every walk over the list.
  if (item > 0xFFFF) return nullptr;
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(item + 2));
  if (!p) return nullptr;
  if (item) {
    const USHORT cb = USHORT(item);
    std::memcpy(p, &cb, 2);
    std::memcpy(p + 2, path.c_str(), path.size() + 1);
  }
  std::memset(p + item, 0, 2);
  return reinterpret_cast<LPITEMIDLIST>(p);
}

// Reads the size by memcpy because a list is only a run of bytes and need not be aligned for a
// USHORT. The pointer must not be null; 0 means the list is empty.
USHORT FirstSize(LPCITEMIDLIST pidl) {
  USHORT cb;
  std::memcpy(&cb, pidl, 2);
  return cb;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? rtl::ExcludeTrailingPathDelimiter(home) : std::string("/");
}

// An environment variable holding an absolute path, else the fallback.
std::string EnvPath(const char* name, const std::string& fallback) {
  // A relative value counts as unset, so callers can append to the result and still have an
  // absolute path.
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? rtl::ExcludeTrailingPathDelimiter(v) : fallback;
}

// XDG_<key>_DIR from user-dirs.dirs; "$HOME/<fallback>" when it is not set
// there. Values are written as "$HOME/Name" or as absolute paths.
std::string UserDir(const char* key, const char* fallback) {
  const std::string home = HomeFolder();
  const std::string file = EnvPath("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs";
  const std::string wanted = std::string("XDG_") + key + "_DIR";
  std::ifstream in(file);
  std::string line;
  // The first line that sets the wanted key decides. If its value is not absolute after "$HOME" is
  // expanded, the search stops and the fallback is used, even if a later line sets the key again.
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    const size_t eq = line.find('=', i);
    if (eq == std::string::npos || line.substr(i, eq - i) != wanted) continue;
    std::string value = line.substr(eq + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With HOME=/home/me, "$HOME/Audio" becomes "/home/me" plus "/Audio"; the 5 is the length of
    // "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') break;
    // The value is converted from UTF-8 because paths are held in the system code page here.
    return rtl::ExcludeTrailingPathDelimiter(rtl::Utf8ToAnsi(value));
  }
  return home + "/" + fallback;
}

// The desktop folder: one object for the process, never freed.
class TDesktopFolder final : public IShellFolder {
 public:
  HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (!obj) return E_INVALIDARG;
    // No AddRef is needed for the pointer handed out: the counts are constants and the object
    // lasts as long as the process.
    if (iid == IShellFolder::IID || iid == rtl::IInterface::IID) {
      *obj = static_cast<IShellFolder*>(this);
      return rtl::S_OK;
    }
    *obj = nullptr;
    return rtl::E_NOINTERFACE;
  }
  rtl::Integer AddRef() override { return 1; }
  rtl::Integer Release() override { return 1; }

  // Converts the name to the code page and lets ILCreateFromPathA resolve it and check that it
  // exists. A failed conversion leaves an empty path, which ends as "file not found" too. The
  // whole length is reported as eaten even when the lookup fails.
  HRESULT ParseDisplayName(HWND, void*, const WCHAR* displayName, ULONG* eaten, LPITEMIDLIST* pidl,
                           ULONG* attributes) override {
    if (!pidl) return E_INVALIDARG;
    *pidl = nullptr;
    if (attributes) *attributes = 0;
    if (!displayName) return E_INVALIDARG;
    int n = 0;
    while (displayName[n]) ++n;
    if (eaten) *eaten = ULONG(n);
    // Allows two bytes for each UTF-16 unit, plus one spare so that the buffer is never empty.
    std::string path(size_t(n) * 2 + 1, '\0');
    const int got = WideCharToMultiByte(CP_ACP, 0, displayName, n, path.data(), int(path.size()), nullptr, nullptr);
    path.resize(size_t(got > 0 ? got : 0));
    *pidl = ILCreateFromPathA(path.c_str());
    return *pidl ? rtl::S_OK : HRESULT_FILE_NOT_FOUND;
  }

  HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD flags, STRRET* name) override {
    if (!pidl || !name) return E_INVALIDARG;
    // The desktop has no path, so it answers "Desktop" even when a parsing name is asked for.
    const std::string text = (flags & SHGDN_FORPARSING) && !ILIsDesktop(pidl) ? PathOfItemList(pidl)
                                                                             : DisplayNameOfItemList(pidl);
    // One wide unit per byte is enough, as decoding never yields more units than there are bytes;
    // the extra one holds the zero. Ownership passes to the receiver, and StrRetToStrA frees it.
    auto* w = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!w) return E_OUTOFMEMORY;
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), w, int(text.size()));
    w[n > 0 ? n : 0] = 0;
    name->uType = STRRET_WSTR;
    name->pOleStr = w;
    return rtl::S_OK;
  }
};

TDesktopFolder gDesktop;
TShellLaunchHook gLaunchHook = nullptr;

}  // namespace

// Null also covers a path too long for one item and a failed allocation, both from MakeList.
LPITEMIDLIST ILCreateFromPathA(LPCSTR path) {
  if (!path || !*path) return nullptr;
  std::string full = rtl::ExpandFileName(path);
  // A single "/" keeps its delimiter; stripping it would leave an empty path, which MakeList turns
  // into the desktop.
  if (full.size() > 1) full = rtl::ExcludeTrailingPathDelimiter(full);
  if (!rtl::DirectoryExists(full) && !rtl::FileExists(full)) return nullptr;
  return MakeList(full);
}

LPITEMIDLIST ILCreateDesktop() { return MakeList(std::string()); }

UINT ILGetSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  const auto* p = reinterpret_cast<const BYTE*>(pidl);
  UINT size = 0;
  // Steps from item to item by their sizes until the zero mark, so it also measures lists with
  // several items. The 7-byte list for "/a" gives 5, then 2 for the mark.
  for (USHORT cb; std::memcpy(&cb, p + size, 2), cb != 0;) size += cb;
  return size + 2;
}

LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  const UINT size = ILGetSize(pidl);
  void* copy = CoTaskMemAlloc(size);
  if (copy) std::memcpy(copy, pidl, size);
  return static_cast<LPITEMIDLIST>(copy);
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

bool ILIsDesktop(LPCITEMIDLIST pidl) { return pidl && FirstSize(pidl) == 0; }

std::string PathOfItemList(LPCITEMIDLIST pidl) {
  if (!pidl || ILIsDesktop(pidl)) return std::string();
  const auto* p = reinterpret_cast<const char*>(pidl) + 2;
  // Bounds the read by the item's size less its two-byte header, so a path without a terminating
  // zero does not run into what follows.
  return std::string(p, strnlen(p, FirstSize(pidl) - 2));
}

std::string DisplayNameOfItemList(LPCITEMIDLIST pidl) {
  if (!pidl) return std::string();
  if (ILIsDesktop(pidl)) return "Desktop";
  const std::string path = PathOfItemList(pidl);
  // The root has no last part, so its path stands as its name.
  if (path == "/") return path;
  return rtl::ExtractFileName(path);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  const std::string p = PathOfItemList(pidl);
  // The zero needs a place too, so the longest path that fits has 259 characters.
  if (p.empty() || p.size() >= size_t(MAX_PATH)) return FALSE;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return TRUE;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  if (!folder) return E_INVALIDARG;
  *folder = &gDesktop;
  return rtl::S_OK;
}

// Reads whichever union member uType names. A STRRET_WSTR is consumed: its string is freed and the
// pointer cleared, so a second call on the same record answers E_FAIL instead of freeing twice.
HRESULT StrRetToStrA(STRRET* name, LPCITEMIDLIST pidl, std::string& out) {
  out.clear();
  if (!name) return E_INVALIDARG;
  switch (name->uType) {
    case STRRET_WSTR: {
      const WCHAR* w = name->pOleStr;
      if (!w) return E_FAIL;
      int n = 0;
      while (w[n]) ++n;
      out.resize(size_t(n) * 2 + 1);
      const int got = WideCharToMultiByte(CP_ACP, 0, w, n, out.data(), int(out.size()), nullptr, nullptr);
      out.resize(size_t(got > 0 ? got : 0));
      CoTaskMemFree(name->pOleStr);
      name->pOleStr = nullptr;
      return rtl::S_OK;
    }
    case STRRET_OFFSET: {
      // The offset counts from the start of the list, size field included, and must fall within
      // the first item; the copy below stops at that item's end.
      if (!pidl || name->uOffset >= FirstSize(pidl)) return E_FAIL;
      const char* p = reinterpret_cast<const char*>(pidl) + name->uOffset;
      out.assign(p, strnlen(p, FirstSize(pidl) - name->uOffset));
      return rtl::S_OK;
    }
    case STRRET_CSTR:
      out.assign(name->cStr, strnlen(name->cStr, sizeof name->cStr));
      return rtl::S_OK;
    default:
      return E_INVALIDARG;
  }
}

std::string SpecialFolderPath(int csidl) {
  const std::string home = HomeFolder();
  // Drops the flag bits before choosing: 0x8005, CSIDL_FLAG_CREATE with CSIDL_PERSONAL, becomes
  // 0x05. The common (all users) folders listed here share the user's own paths.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      return UserDir("DESKTOP", "Desktop");
    case CSIDL_PERSONAL:
    case CSIDL_MYDOCUMENTS:
    case CSIDL_COMMON_DOCUMENTS:
      return UserDir("DOCUMENTS", "Documents");
    case CSIDL_MYMUSIC:
    case CSIDL_COMMON_MUSIC:
      return UserDir("MUSIC", "Music");
    case CSIDL_MYPICTURES:
    case CSIDL_COMMON_PICTURES:
      return UserDir("PICTURES", "Pictures");
    case CSIDL_MYVIDEO:
    case CSIDL_COMMON_VIDEO:
      return UserDir("VIDEOS", "Videos");
    case CSIDL_TEMPLATES:
    case CSIDL_COMMON_TEMPLATES:
      return UserDir("TEMPLATES", "Templates");
    case CSIDL_PROFILE:
      return home;
    case CSIDL_APPDATA:
      return EnvPath("XDG_CONFIG_HOME", home + "/.config");
    case CSIDL_LOCAL_APPDATA:
      return EnvPath("XDG_DATA_HOME", home + "/.local/share");
    case CSIDL_INTERNET_CACHE:
      return EnvPath("XDG_CACHE_HOME", home + "/.cache");
    case CSIDL_FONTS:
      return EnvPath("XDG_DATA_HOME", home + "/.local/share") + "/fonts";
    case CSIDL_BITBUCKET:
      return EnvPath("XDG_DATA_HOME", home + "/.local/share") + "/Trash/files";
    case CSIDL_DRIVES:
      return "/";
    default:
      return std::string();
  }
}

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* pidl) {
  if (!pidl) return E_INVALIDARG;
  *pidl = nullptr;
  // CSIDL_DESKTOP is the virtual root, so it needs no folder on disk. CSIDL_DESKTOPDIRECTORY goes
  // on to the real folder and fails when that is missing.
  if ((csidl & ~CSIDL_FLAG_MASK) == CSIDL_DESKTOP) {
    *pidl = ILCreateDesktop();
    return *pidl ? rtl::S_OK : E_OUTOFMEMORY;
  }
  const std::string path = SpecialFolderPath(csidl);
  if (path.empty()) return E_FAIL;
  *pidl = ILCreateFromPathA(path.c_str());
  return *pidl ? rtl::S_OK : E_FAIL;
}

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  const std::string p = SpecialFolderPath(csidl);
  if (p.empty()) return E_INVALIDARG;
  if (p.size() >= size_t(MAX_PATH)) return E_FAIL;
  // The outcome of the creation is not looked at here; the check in the return statement decides
  // between S_OK and S_FALSE. The path is filled in for both.
  if ((csidl & CSIDL_FLAG_CREATE) && !rtl::DirectoryExists(p)) rtl::ForceDirectories(p);
  std::memcpy(path, p.c_str(), p.size() + 1);
  return rtl::DirectoryExists(p) ? rtl::S_OK : rtl::S_FALSE;
}

void SetShellLaunchHook(TShellLaunchHook hook) { gLaunchHook = hook; }

namespace {

// Keeps the first resource name and stops the enumeration by returning FALSE. A numeric ID is
// written as "#" and its digits, so 5 becomes "#5", a form that LoadImage accepts as a name.
BOOL FirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* first = reinterpret_cast<std::string*>(param);
  *first = IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name);
  return FALSE;
}

}  // namespace

DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD, SHFILEINFOA* info, UINT size, UINT flags) {
  if (!path || !info || size < sizeof(SHFILEINFOA) || !(flags & SHGFI_ICON)) return 0;
  // An unsupported flag refuses the whole request, so a caller never mistakes unfilled fields for
  // an answer.
  if ((flags & ~(SHGFI_ICON | SHGFI_SMALLICON)) != 0) return 0;
  char program[4096];
  // Both paths are expanded before comparing, so a relative path to the program file matches as
  // well.
  if (!GetModuleFileNameA(nullptr, program, sizeof program) || !rtl::FileExists(path) ||
      rtl::ExpandFileName(path) != rtl::ExpandFileName(program))
    return 0;
  std::string name;
  EnumResourceNamesA(nullptr, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&name));
  if (name.empty()) return 0;
  const bool small = (flags & SHGFI_SMALLICON) != 0;
  HICON icon = static_cast<HICON>(LoadImageA(MainInstance(), name.c_str(), IMAGE_ICON,
                                             GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                                             GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON), 0));
  if (!icon) return 0;
  info->hIcon = icon;
  return 1;
}

namespace {

// Atomic because it may be set on one thread while ShellExecuteA reads it on another.
std::atomic<DWORD> gOpenerGrace{1000};

// A process the shell started, behind a handle: signalled once it has
// ended. It is reaped when a wait first finds it ended, which keeps its exit
// code; one still running when its last handle goes is reaped in the
// background, so it never lingers as a zombie.
class TShellProcess final : public kernel::TKernelObject {
 public:
  explicit TShellProcess(pid_t pid) : FPid(pid) {}
  // If the process is still running, a detached thread blocks in waitpid until it ends. The thread
  // takes a copy of the pid, since this object is gone by then.
  ~TShellProcess() override {
    if (Reap()) return;
    std::thread([pid = FPid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }

  // Polls Reap every 5 ms until the process ends or the deadline passes. Reap comes before the
  // time check, so a zero timeout still tests once and reports a process that has already ended.
  DWORD Wait(DWORD milliseconds) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (Reap()) return WAIT_OBJECT_0;
      if (milliseconds == 0 || (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline))
        return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Reports only what Reap has recorded, so call Reap first for a current answer. Real codes stay
  // at or below 255 and cannot be confused with STILL_ACTIVE, which is 259.
  DWORD ExitCode() {
    std::lock_guard<std::mutex> lock(FLock);
    return FEnded ? FExitCode : STILL_ACTIVE;
  }

  // True once the process has ended.
  bool Reap() {
    std::lock_guard<std::mutex> lock(FLock);
    // Once reaped, the pid may be given to another process, so waitpid must not be called on it
    // again. The lock keeps two waiting threads from both trying.
    if (FEnded) return true;
    int status = 0;
    // WNOHANG makes this return 0 at once while the process runs, so the lock is held only
    // briefly.
    const pid_t done = waitpid(FPid, &status, WNOHANG);
    if (done == FPid) {
      FEnded = true;
      // A normal exit keeps its code; an end by signal 9 gives 128 + 9 = 137.
      FExitCode = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
    } else if (done < 0 && errno == ECHILD) {
      // Reaped by someone else (children ignored): ended, how is unknown.
      FEnded = true;
      FExitCode = 0;
    }
    return FEnded;
  }

 private:
  const pid_t FPid;
  std::mutex FLock;
  bool FEnded = false;
  DWORD FExitCode = 0;
};

}  // namespace

void SetShellOpenerGrace(DWORD milliseconds) { gOpenerGrace.store(milliseconds); }

// Checks the request, turns a file name into an absolute path that exists, then gives it to the
// launch hook or spawns the opener. It does not wait for the opener; ShellExecuteA adds that.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared before any check can fail, so the caller never closes a stale handle.
  info->hProcess = nullptr;
  // Sets both channels that tell of a failure, the code in hInstApp and the thread's last error,
  // and returns FALSE so that callers can return its result directly.
  const auto fail = [&](intptr_t code) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(code);
    SetLastError(code == SE_ERR_FNF ? ERROR_FILE_NOT_FOUND : code == SE_ERR_OOM ? ERROR_NOT_ENOUGH_MEMORY
                                                                                 : ERROR_NO_ASSOCIATION);
    return FALSE;
  };
  const char* operation = info->lpVerb;
  const char* file = info->lpFile;
  const char* directory = info->lpDirectory;
  if (operation && *operation && std::strcmp(operation, "open") != 0) return fail(SE_ERR_NOASSOC);
  if (!file || !*file) return fail(SE_ERR_FNF);
  // The opener takes one name; anything more has nowhere to go.
  if (info->lpParameters && *info->lpParameters) return fail(SE_ERR_NOASSOC);
  std::string target = file;
  // URLs pass through unchanged, without an existence check. Anything else is a path: "a.txt" with
  // directory "/tmp" becomes "/tmp/a.txt".
  const bool url = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  if (!url) {
    if (target[0] != '/' && directory && *directory)
      target = rtl::IncludeTrailingPathDelimiter(directory) + target;
    target = rtl::ExpandFileName(target);
    if (!rtl::FileExists(target) && !rtl::DirectoryExists(target)) return fail(SE_ERR_FNF);
  }
  std::string nativeTarget;
  // The opener needs the name as the file system spells it, while target is in the system code
  // page. A name that cannot be converted is reported as not found.
  if (!rtl::AnsiToSystemFileName(target, nativeTarget)) return fail(SE_ERR_FNF);
  if (gLaunchHook) {
    if (!gLaunchHook({"xdg-open", target}, directory ? directory : "")) return fail(SE_ERR_NOASSOC);
    // Any value above 32 means success to callers of ShellExecute; 42 has no further meaning.
    info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(42));
    return TRUE;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string nativeDir;
  if (directory && *directory && rtl::AnsiToSystemFileName(directory, nativeDir))
    posix_spawn_file_actions_addchdir_np(&actions, nativeDir.c_str());
  std::string program = "xdg-open";
  // posix_spawnp wants writable char pointers, so these point into the two strings, which must
  // stay unchanged until the call returns.
  std::vector<char*> argv{program.data(), nativeTarget.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (err != 0) return fail(err == ENOMEM ? SE_ERR_OOM : SE_ERR_NOASSOC);
  // Created even when no handle is wanted: the object then dies on return, and its destructor sees
  // to it that the child is reaped.
  auto process = std::make_shared<TShellProcess>(pid);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = kernel::NewHandle(process);
  info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t(42));
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  const auto object = kernel::ObjectOf<TShellProcess>(process);
  if (!object || !exitCode) {
    if (object) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Brings the recorded state up to date first, so a caller that never waited still learns that
  // the process has ended.
  object->Reap();
  *exitCode = object->ExitCode();
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand) {
  SHELLEXECUTEINFOA info;
  // Asks for the process handle for its own use, to watch the opener for a moment; it is closed
  // again below and never reaches the caller.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = owner;
  info.lpVerb = operation;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = showCommand;
  // Without a handle there is nothing to watch, as when the launch hook took over, so the start
  // alone decides the answer.
  if (!ShellExecuteExA(&info) || !info.hProcess) return info.hInstApp;
  // An opener that fails at once (no program for the file, none that can
  // show it) is told as a failure; one still running after a moment has
  // started what it opens.
  DWORD exitCode = STILL_ACTIVE;
  // Blocks the calling thread for at most the grace period. On a timeout exitCode stays
  // STILL_ACTIVE, which counts as success; an opener that exits with 3 in that time gives
  // SE_ERR_NOASSOC.
  if (WaitForSingleObject(info.hProcess, gOpenerGrace.load()) == WAIT_OBJECT_0)
    GetExitCodeProcess(info.hProcess, &exitCode);
  CloseHandle(info.hProcess);
  return exitCode == STILL_ACTIVE || exitCode == 0 ? info.hInstApp
                                                   : reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
}

}  // namespace win
