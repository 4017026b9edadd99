/*
 * Shows the shell's folder browser as a dialog component and turns its callbacks into events.
 * RunModal masks the options by shell version, builds the root item list and passes the shell the
 * address of a TBrowseRun, through which BrowseCallback finds the dialog and hands each message to
 * its handler. A handler's event may free the dialog during the run, so Destruct clears the
 * record's Self and the code that follows an event checks before touching a field. The item list
 * chosen stays with the dialog until the next run or its destruction.
 */
#include "controls/JvBrowseFolder.h"

#include "controls/JclShell.h"
#include "controls/JvSupportUtils.h"
#include "controls/JvTypes.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvCommonDialog)
RTL_IMPLEMENT_CLASS(controls::TJvCommonDialogF)
RTL_IMPLEMENT_CLASS(controls::TJvBrowseForFolderDialog)

namespace controls {

// RunModal and the special-folder lookup both read the version through this pointer, so replacing
// it changes the option mask and the folder fallbacks together.
TShellVersionFunc BrowseShellVersion = &ShellVersion;

namespace {

// Indexed by the ordinal of TOptionsDirectory, so the order must follow that type. The second
// entry is 0: odOnlyDirectory adds no flag. The others are distinct single bits, which lets
// BrowseFlags add them up.
constexpr win::UINT kOptionFlags[] = {0x1000, 0, 0x2000, 0x0002, 0x0008, 0x0001, 0x0004, 0x4000,
                                      0x0080, 0x0010, 0x0040, 0x8000, 0x0100, 0x0200, 0x0020};
// Indexed by the ordinal of TJvBrowsableObjectClass. The values are distinct single bits, so
// GetEnumFlags can test them one by one and add them back together.
constexpr win::DWORD kClassFlags[] = {0x0020, 0x0040, 0x0080, 0x0100, 0x0200, 0x0400, 0x0800};

// Tells how a special folder is found and what to do when the shell is older than the folder
// needs.
struct TSpecialFolder {
  // 0 is treated as having no location to look up: SpecialFolderPath answers an empty path for it
  // and RunModal leaves the root null.
  int Csidl;
  // The lowest shell version that knows the folder, compared as a plain number; 0 suits any
  // version.
  win::DWORD LeastVersion;
  bool NTOnly;
  // On a shell older than LeastVersion, the folder is still asked for, as a path through
  // FolderPathBySHFolder, instead of giving way to Fallback.
  bool PathLookup;
  // The folder tried next when the shell is too old and PathLookup is false; fdNoSpecialFolder
  // ends the chain.
  TFromDirectory Fallback;
};

// One row per TFromDirectory value, in its order.
constexpr TSpecialFolder kFolders[] = {
    {0x00, 0, false, false, fdNoSpecialFolder},          {0x00, 0, false, false, fdNoSpecialFolder},
    {0x0A, 0, false, false, fdNoSpecialFolder},          {0x03, 0, false, false, fdNoSpecialFolder},
    {0x00, 0, false, false, fdNoSpecialFolder},          {0x10, 0, false, false, fdNoSpecialFolder},
    {0x11, 0, false, false, fdNoSpecialFolder},          {0x14, 0, false, false, fdNoSpecialFolder},
    {0x13, 0, false, false, fdNoSpecialFolder},          {0x12, 0, false, false, fdNoSpecialFolder},
    {0x05, 0, false, true, fdNoSpecialFolder},           {0x04, 0, false, false, fdNoSpecialFolder},
    {0x02, 0, false, false, fdNoSpecialFolder},          {0x08, 0, false, false, fdNoSpecialFolder},
    {0x09, 0, false, false, fdNoSpecialFolder},          {0x0B, 0, false, false, fdNoSpecialFolder},
    {0x07, 0, false, false, fdNoSpecialFolder},          {0x15, 0, false, false, fdNoSpecialFolder},
    {0x1D, 0, false, false, fdNoSpecialFolder},          {0x1E, 0, true, false, fdNoSpecialFolder},
    {0x2E, 0, false, true, fdNoSpecialFolder},           {0x1F, 0, true, false, fdNoSpecialFolder},
    {0x17, 0, true, false, fdNoSpecialFolder},           {0x18, 0, true, false, fdNoSpecialFolder},
    {0x2D, 0, true, false, fdNoSpecialFolder},           {0x21, 0, false, true, fdNoSpecialFolder},
    {0x06, 0, false, false, fdNoSpecialFolder},          {0x22, 0, false, true, fdNoSpecialFolder},
    {0x01, 0, false, false, fdNoSpecialFolder},          {0x0D, 0, false, false, fdNoSpecialFolder},
    {0x1B, 0, false, false, fdNoSpecialFolder},          {0x31, 0, false, false, fdNoSpecialFolder},
    {0x1A, 0x00040071, false, true, fdNoSpecialFolder},  {0x20, 0x00040072, false, true, fdNoSpecialFolder},
    {0x30, 0x00050000, false, true, fdNoSpecialFolder},  {0x2F, 0x00050000, false, true, fdNoSpecialFolder},
    {0x23, 0x00050000, false, true, fdNoSpecialFolder},  {0x1C, 0x00050000, false, true, fdNoSpecialFolder},
    {0x27, 0x00050000, false, true, fdPersonal},         {0x28, 0x00050000, false, false, fdNoSpecialFolder},
    {0x26, 0x00050000, false, true, fdNoSpecialFolder},  {0x2B, 0x00050000, true, true, fdNoSpecialFolder},
    {0x25, 0x00050000, false, true, fdNoSpecialFolder},  {0x24, 0x00050000, false, true, fdNoSpecialFolder},
    {0x3B, 0x00060000, false, false, fdNoSpecialFolder}, {0x35, 0x00060000, false, false, fdCommonDocuments},
    {0x36, 0x00060000, false, false, fdCommonDocuments}, {0x37, 0x00060000, false, false, fdCommonDocuments},
    {0x0C, 0x00060000, false, false, fdPersonal},        {0x0E, 0x00060000, false, false, fdPersonal},
    {0x3E, 0x00060000, false, false, fdNoSpecialFolder}, {0x38, 0x00060000, false, false, fdNoSpecialFolder},
    {0x39, 0x00060000, false, false, fdNoSpecialFolder}, {0x3A, 0x00060000, false, false, fdNoSpecialFolder},
    {0x3D, 0x00060000, false, false, fdNoSpecialFolder},
};
// Stops the build when a value is added to the end of TFromDirectory without a row here. It checks
// the number of rows, not their order.
static_assert(std::size(kFolders) == size_t(fdComputersNearMe) + 1);

bool Supported(TFromDirectory Value) {
  // The platform is of the NT family, so NT-only folders count.
  return BrowseShellVersion() >= kFolders[Value].LeastVersion;
}

// The caller owns the list returned and releases it with ILFree; an empty path gives null, which
// the shell takes as the desktop when it is used as the root.
win::LPITEMIDLIST FolderIdFromPath(const std::string& Path) {
  return Path.empty() ? nullptr : win::ILCreateFromPathA(Path.c_str());
}

// The folder's path through "SHFolder.dll" when the process has it loaded.
// The path is asked for as a growable string, never into a fixed buffer.
std::string FolderPathBySHFolder(int Csidl) {
  if (!win::GetModuleHandleA("SHFolder.dll")) return {};
  return win::SpecialFolderPath(Csidl);
}

// The rectangle starts zeroed, so a failed call yields an empty one at the origin rather than
// stray values.
win::RECT WindowRectOf(win::HWND Window) {
  win::RECT r{};
  win::GetWindowRect(Window, &r);
  return r;
}

}  // namespace

TJvBrowseForFolderDialog::TJvBrowseForFolderDialog(rtl::TComponent* AOwner) : TJvCommonDialogF(AOwner) {
  // A window procedure bound to this object's DialogWndProc. HandleInitialized puts it on
  // new-style dialogs, and it has to exist for as long as a window may call it, so Destruct is
  // where it is freed.
  FObjectInstance = win::MakeObjectInstance(win::TWndMethod(this, &TJvBrowseForFolderDialog::DialogWndProc));
}

// What the shell's callbacks reach the dialog through: cleared when the
// dialog is freed during its own run (from one of its events), so that the
// calls still to come find nothing.
struct TBrowseRun {
  // Null once the dialog has been freed. The record is a local of RunModal, so it outlives a
  // dialog freed by an event and ends when that call returns.
  TJvBrowseForFolderDialog* Self;
};

namespace {

// The filter the shell holds for a run: it hands each question to the
// dialog while the dialog exists, and lists everything once it is gone.
class TRunFilter : public rtl::TInterfacedObject, public win::IFolderFilter {
  RTL_DECLARE_CLASS(TRunFilter, rtl::TInterfacedObject)
 public:
  explicit TRunFilter(TBrowseRun* Run) : FRun(Run) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<win::IFolderFilter>(this, iid, obj)) return rtl::S_OK;
    return inherited::QueryInterface(iid, obj);
  }
  rtl::HRESULT ShouldShow(win::IShellFolder* Folder, win::LPCITEMIDLIST FolderId, win::LPCITEMIDLIST Item) override {
    // S_OK means that the item is shown.
    return FRun->Self ? FRun->Self->ShouldShow(Folder, FolderId, Item) : rtl::S_OK;
  }
  rtl::HRESULT GetEnumFlags(win::IShellFolder* Folder, win::LPCITEMIDLIST FolderId, win::HWND* Window,
                            win::DWORD* Flags) override {
    // With the dialog gone, the flags stay as the shell passed them in.
    return FRun->Self ? FRun->Self->GetEnumFlags(Folder, FolderId, Window, Flags) : rtl::S_OK;
  }

 private:
  // Borrowed from RunModal's stack, not owned; following it is valid while that call is running.
  TBrowseRun* FRun;
};
RTL_IMPLEMENT_CLASS(TRunFilter)

}  // namespace

void TJvBrowseForFolderDialog::Destruct() {
  // FRun is set while RunModal is inside the shell's browser, so a non-null value here means that
  // an event of this dialog led to its destruction.
  if (FRun) {
    // Freed during its own run: the dialog window gets its own procedure
    // back and is cancelled; the run's filter lists everything meanwhile.
    FRun->Self = nullptr;
    FRun = nullptr;
    if (FDialogHandle && win::IsWindow(FDialogHandle)) {
      // The old procedure goes back only if this object's is still the one installed; otherwise a
      // procedure put on top later would be cut out. This has to come before FreeObjectInstance,
      // or the window would call a procedure that is gone.
      if (FDefWndProc &&
          win::WNDPROC(win::GetWindowLongPtrA(FDialogHandle, win::GWLP_WNDPROC)) == FObjectInstance)
        win::SetWindowLongPtrA(FDialogHandle, win::GWLP_WNDPROC, win::LONG_PTR(FDefWndProc));
      // The cancel is posted, not sent, so the shell handles it from its message loop after the
      // current event has unwound, and SHBrowseForFolderA then returns to RunModal.
      win::PostMessageA(FDialogHandle, win::WM_COMMAND, win::IDCANCEL, 0);
    }
  }
  FreeChosenItem();
  win::FreeObjectInstance(FObjectInstance);
  FObjectInstance = nullptr;
  inherited::Destruct();
}

void TJvBrowseForFolderDialog::FreeChosenItem() {
  // The release works on a copy, so FChosen is cleared only after it succeeded; when it fails, the
  // exception leaves the field as it was.
  void* chosen = FChosen;
  if (!FreeShellItemList(chosen)) throw EJvLibException("The chosen folder's item list cannot be released");
  FChosen = nullptr;
}

rtl::HRESULT TJvBrowseForFolderDialog::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  // The dialog answers IFolderFilter itself too, although HandleFilterSite gives the shell a
  // TRunFilter in its place.
  if (rtl::GetInterfaces<win::IFolderFilter>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

// ------------------------------------------------------------------ options

void TJvBrowseForFolderDialog::SetOptions(TOptionsDir Value) {
  // Keeps options that need or exclude one another consistent. The steps look at what changed
  // against FOptions: an added option brings in what it needs, a removed one takes its dependants
  // along, and the checks at the end settle the resulting set as a whole.
  if (Value == FOptions) return;
  const TOptionsDir added = Value - FOptions;
  const TOptionsDir removed = FOptions - Value;
  TOptionsDir v = Value;
  // Adding odIncludeUrls to {odStatusAvailable, odNewDialogStyle} also brings in odIncludeFiles
  // and odEditBox, giving a set of five.
  if (added.Contains(odIncludeUrls)) v += TOptionsDir{odIncludeFiles, odEditBox, odNewDialogStyle};
  if (added.Contains(odShareable)) v += TOptionsDir{odNewDialogStyle};
  if (added.Contains(odUsageHint)) {
    v += TOptionsDir{odNewDialogStyle};
    v -= TOptionsDir{odEditBox};
  }
  if (added.Contains(odValidate)) v += TOptionsDir{odEditBox};
  if (added.Contains(odEditBox)) v -= TOptionsDir{odUsageHint};
  // Validation and URLs need the edit box, so taking it away takes them too, even if Value still
  // lists them.
  if (removed.Contains(odEditBox)) v -= TOptionsDir{odValidate, odIncludeUrls};
  if (removed.Contains(odNewDialogStyle)) v -= TOptionsDir{odUsageHint, odShareable, odIncludeUrls};
  if (removed.Contains(odIncludeFiles)) v -= TOptionsDir{odIncludeUrls};
  // Catches what the change tests above miss. With odEditBox and odValidate set, adding
  // odUsageHint removes the edit box above although the caller did not; here odValidate then goes
  // as well, since nothing is left to validate.
  if (v.Contains(odEditBox)) v -= TOptionsDir{odUsageHint};
  else v -= TOptionsDir{odValidate, odIncludeUrls};
  if (v.Contains(odUsageHint)) v -= TOptionsDir{odValidate, odEditBox};
  FOptions = v;
}

TOptionsDir TJvBrowseForFolderDialog::MaskForVersion(TOptionsDir Options, win::DWORD Version) {
  // The limits add up: a shell below 0x00040071 loses all three groups, while 0x00050000 loses
  // just odUsageHint and odNoNewButtonFolder. RunModal stores the result in FUsedOptions and
  // leaves FOptions as the user set it, so code working on a running dialog must read
  // FUsedOptions.
  if (Version < 0x00060000) Options -= TOptionsDir{odUsageHint, odNoNewButtonFolder};
  if (Version < 0x00050000) Options -= TOptionsDir{odIncludeUrls, odNewDialogStyle, odShareable};
  if (Version < 0x00040071) Options -= TOptionsDir{odIncludeFiles, odEditBox, odValidate};
  return Options;
}

win::UINT TJvBrowseForFolderDialog::BrowseFlags(TOptionsDir Options) {
  win::UINT flags = 0;
  // The bound is the last value of TOptionsDirectory; an option added after odValidate needs a new
  // bound here and an entry in kOptionFlags. For {odStatusAvailable, odNewDialogStyle} the sum is
  // 0x0004 + 0x0040 = 0x0044.
  for (int o = 0; o <= int(odValidate); ++o)
    if (Options.Contains(TOptionsDirectory(o))) flags += kOptionFlags[o];
  return flags;
}

std::string TJvBrowseForFolderDialog::BrowseTitle() const {
  // The new dialog style has no status line, so its status text is shown below the title, after a
  // carriage return. The test reads FUsedOptions, so RunModal has to mask the options before
  // asking for the title.
  if (FStatusText.empty() || !FUsedOptions.Contains(odNewDialogStyle)) return FTitle;
  if (FTitle.empty()) return FStatusText;
  return FTitle + '\r' + FStatusText;
}

// ------------------------------------------------------------ root folder

TFromDirectory TJvBrowseForFolderDialog::ResolveSpecialFolder(TFromDirectory Value, bool& ByPath) {
  // Follows the fallbacks until a folder is supported, can be looked up by path, or none is left.
  // On version 0x00050000, fdCommonMusic needs 0x00060000 and gives way to fdCommonDocuments,
  // which any version supports.
  while (Value != fdNoSpecialFolder && !kFolders[Value].PathLookup && !Supported(Value))
    Value = kFolders[Value].Fallback;
  // True when the loop stopped at a folder the shell is too old for but which has a path lookup:
  // fdAppData on version 0x00040000 stays fdAppData with ByPath true.
  ByPath = Value != fdNoSpecialFolder && !Supported(Value);
  return Value;
}

std::string TJvBrowseForFolderDialog::SpecialFolderPath(TFromDirectory Value) {
  if (Value == fdNoSpecialFolder) return {};
  bool byPath = false;
  const TFromDirectory resolved = ResolveSpecialFolder(Value, byPath);
  const int csidl = kFolders[resolved].Csidl;
  if (byPath) return FolderPathBySHFolder(csidl);
  // Reached for fdRootFolder and fdDesktop, and also when the fallbacks ran out, because the row
  // of fdNoSpecialFolder holds 0 too.
  if (csidl == 0) return {};
  win::LPITEMIDLIST id = nullptr;
  if (win::SHGetSpecialFolderLocation(nullptr, csidl, &id) != rtl::S_OK || !id) return {};
  std::string path = win::PathOfItemList(id);
  // The shell allocated the list for the caller, so it is freed here once the path has been read
  // from it.
  win::ILFree(id);
  return path;
}

void TJvBrowseForFolderDialog::SetRootDirectory(TFromDirectory Value) {
  // Leaving a special folder keeps its place as a plain path, so the root does not move. This must
  // run before FRootDirectory is overwritten, as the old value is what gets looked up.
  if (Value == fdNoSpecialFolder && FRootDirectory != fdNoSpecialFolder)
    FRootDirectoryPath = SpecialFolderPath(FRootDirectory);
  FRootDirectory = Value;
}

std::string TJvBrowseForFolderDialog::RootDirectoryPath() const {
  // While a special folder is set, the path is looked up on each call and the stored one is
  // ignored.
  return FRootDirectory == fdNoSpecialFolder ? FRootDirectoryPath : SpecialFolderPath(FRootDirectory);
}

void TJvBrowseForFolderDialog::SetRootDirectoryPath(const std::string& Value) {
  // Setting a path, even an empty one, ends the choice of a special folder; otherwise
  // RootDirectoryPath would go on answering that folder's path.
  FRootDirectory = fdNoSpecialFolder;
  FRootDirectoryPath = Value;
}

// ------------------------------------------------------------------ running

win::HWND TJvBrowseForFolderDialog::OwnerWindowHandle() {
  // Tries the nearest window first: the form holding the owner, the owner's own window, the active
  // form, then whatever window is in the foreground. An owner that is null or not a control fails
  // the cast and goes straight to the screen.
  if (auto* control = dynamic_cast<gui::TControl*>(Owner())) {
    if (gui::TCustomForm* form = gui::GetParentForm(control)) return form->Handle();
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(control)) return windowed->Handle();
  }
  if (gui::Screen && gui::Screen->ActiveForm()) return gui::Screen->ActiveForm()->Handle();
  return win::GetForegroundWindow();
}

bool TJvBrowseForFolderDialog::RunModal() {
  // Runs one browse from set-up to result: true with FChosen, FDisplayName and FDirectory filled
  // in, false on a cancel or when an event freed the dialog, and an exception when the shell is
  // too old or could not show the browser.
  const win::DWORD version = BrowseShellVersion();
  if (version < 0x00040000) throw EJvLibException("Shell not compatible with BrowseForFolder");
  FDialogHandle = nullptr;
  FOwnerWindow = OwnerWindowHandle();
  FPlaced = false;
  FHelpButton = nullptr;
  FHelpButtonDistance = 0;
  // Comes before BrowseTitle and BrowseFlags, which depend on the masked set.
  FUsedOptions = MaskForVersion(FOptions, version);

  // The display name is one path component, which fits the shell's buffer.
  std::string displayName(size_t(win::MAX_PATH) + 1, '\0');
  // Held in a local because the shell gets a bare pointer into it, which must stay valid until the
  // browser returns.
  const std::string title = BrowseTitle();
  win::BROWSEINFOA info;
  info.hwndOwner = FOwnerWindow;
  info.pszDisplayName = displayName.data();
  info.lpszTitle = title.c_str();
  info.ulFlags = BrowseFlags(FUsedOptions);
  info.lpfn = &BrowseCallback;
  // The shell passes this address back to BrowseCallback as Data. It points to the record rather
  // than the dialog, so a callback arriving after the dialog was freed still reads valid memory.
  TBrowseRun run{this};
  info.lParam = win::LPARAM(&run);

  win::LPITEMIDLIST root = nullptr;
  // Either way a root that cannot be found ends up null, and the browser then starts from the
  // desktop instead of failing.
  if (FRootDirectory == fdNoSpecialFolder) {
    root = FolderIdFromPath(FRootDirectoryPath);
  } else {
    bool byPath = false;
    const TFromDirectory resolved = ResolveSpecialFolder(FRootDirectory, byPath);
    const int csidl = kFolders[resolved].Csidl;
    if (byPath) root = FolderIdFromPath(FolderPathBySHFolder(csidl));
    else if (csidl != 0 && win::SHGetSpecialFolderLocation(nullptr, csidl, &root) != rtl::S_OK) root = nullptr;
  }
  info.pidlRoot = root;
  // A failure inside the run is passed on after the clean-up: reporting it
  // as a cancel would let the caller act as if nothing was chosen. A dialog
  // that could not be shown is such a failure (the shell sets a last error
  // then, and none for a cancel).
  FRun = &run;
  // Frees the root list on every way out, exceptions included. The fields are reset only while
  // Self is set, since otherwise they belong to a freed object.
  rtl::TFinally done([&] {
    win::ILFree(root);
    if (!run.Self) return;
    FRun = nullptr;
    FDialogHandle = nullptr;
    FOwnerWindow = nullptr;
  });

  const win::HWND active = win::GetActiveWindow();
  // Disables the thread's other windows, which makes the browser modal for the whole program and
  // not just for its owner window.
  const std::vector<win::HWND> disabled = gui::DisableTaskWindows(nullptr);
  win::LPITEMIDLIST chosen = nullptr;
  win::DWORD failure = win::ERROR_SUCCESS;
  {
    // Enabling comes before activating, so that the window made active can take input again. As a
    // scope guard it also runs when FreeChosenItem throws.
    rtl::TFinally enable([&] {
      gui::EnableTaskWindows(disabled);
      if (active) win::SetActiveWindow(active);
    });
    FreeChosenItem();
    chosen = win::SHBrowseForFolderA(&info);
    // Read at once, because the calls made when this block ends could overwrite the thread's last
    // error.
    if (!chosen) failure = win::GetLastError();
  }
  // A dialog its own event freed keeps nothing of the run.
  if (!run.Self) {
    // No dialog is left to own a chosen item, so it is released here; the copy serves because
    // FreeShellItemList takes its argument by reference.
    void* unwanted = chosen;
    FreeShellItemList(unwanted);
    return false;
  }
  // From here the dialog owns the list; the next run or Destruct releases it.
  FChosen = chosen;
  if (failure != win::ERROR_SUCCESS)
    throw EJvLibException("The folder browser could not be shown: " + rtl::SysErrorMessage(Integer(failure)));
  // A cancel returns before the two assignments below, so FDirectory and FDisplayName keep their
  // former values.
  if (!FChosen) return false;
  FDisplayName = win::DisplayNameOfItemList(FChosen);
  FDirectory = win::PathOfItemList(FChosen);
  return true;
}

int TJvBrowseForFolderDialog::BrowseCallback(win::HWND Window, win::UINT Message, win::LPARAM Param,
                                             win::LPARAM Data) {
  auto* run = reinterpret_cast<TBrowseRun*>(Data);
  if (!run || !run->Self) return 0;
  TJvBrowseForFolderDialog* self = run->Self;
  // Taken from each message, so the handlers and Destruct have the window from the first callback
  // on.
  self->FDialogHandle = Window;
  switch (Message) {
    case win::BFFM_INITIALIZED:
      self->HandleInitialized();
      return 0;
    case win::BFFM_SELCHANGED:
      self->HandleSelectionChanged(reinterpret_cast<win::LPCITEMIDLIST>(Param));
      return 0;
    case win::BFFM_VALIDATEFAILEDA:
      // The answer goes back to the shell: 0 lets the browser close, anything else keeps it open.
      return self->HandleValidateFailed(Param ? reinterpret_cast<const char*>(Param) : "");
    case win::BFFM_VALIDATEFAILEDW: {
      std::string text;
      // Characters below 256 are kept as one byte and the rest become a question mark: U+0041
      // stays A, U+20AC turns into ?.
      for (auto* p = reinterpret_cast<const char16_t*>(Param); p && *p; ++p) text += char(*p < 256 ? *p : '?');
      return self->HandleValidateFailed(text);
    }
    case win::BFFM_IUNKNOWN:
      self->HandleFilterSite(reinterpret_cast<rtl::IInterface*>(Param));
      return 0;
    default:
      return 0;
  }
}

void TJvBrowseForFolderDialog::HandleInitialized() {
  // The old style is placed right away. The new style gets this object's window procedure instead,
  // and DialogWndProc places it when it is about to be shown.
  FPlaced = !FUsedOptions.Contains(odNewDialogStyle);
  if (FPlaced) PlaceDialog(FOwnerWindow, FDialogHandle, FPosition);
  else {
    FDefWndProc = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtrA(FDialogHandle, win::GWLP_WNDPROC, win::LONG_PTR(FObjectInstance)));
  }
  if (FHelpCtx != 0) {
    // The first button found in the browser serves as the model for the help button's size and
    // row; without one, no help button is made.
    if (win::HWND first = win::FindWindowExA(FDialogHandle, nullptr, "BUTTON", nullptr)) {
      win::RECT r = WindowRectOf(first);
      // Two points are converted, the rectangle's upper left and lower right corners, from screen
      // to client coordinates.
      win::MapWindowPoints(nullptr, FDialogHandle, reinterpret_cast<win::POINT*>(&r), 2);
      const win::RECT dialog = WindowRectOf(FDialogHandle);
      // The distance DialogWndProc keeps when the browser is resized. With a height of 400 and the
      // button at 340 it is 60; at a height of 500 the button then moves to 440.
      FHelpButtonDistance = (dialog.bottom - dialog.top) - r.top;
      FHelpButton = win::CreateWindowExA(0, "BUTTON", "&Help", 0x54010000, 12, r.top, r.right - r.left,
                                         r.bottom - r.top, FDialogHandle, reinterpret_cast<win::HMENU>(0xFFFF),
                                         nullptr, nullptr);
      // A newly created button uses the system font until it is told otherwise, so it is given the
      // dialog's.
      if (const win::LRESULT font = win::SendMessageA(FDialogHandle, win::WM_GETFONT, 0, 0))
        win::SendMessageA(FHelpButton, win::WM_SETFONT, win::WPARAM(font), 1);
      win::UpdateWindow(FDialogHandle);
    }
  }
  // Selecting fires the selection events, which may free the dialog.
  const rtl::TObjectWatch alive(this);
  // The 1 tells the shell that the last argument is a path and not an item list.
  if (!FDirectory.empty())
    win::SendMessageA(FDialogHandle, win::BFFM_SETSELECTIONA, 1, win::LPARAM(FDirectory.c_str()));
  if (!alive.Alive()) return;
  // Sent after the selection, so the status line starts out with the directory the browser opened
  // on.
  UpdateStatusText(FDirectory);
  if (OnInitialized) OnInitialized(this);
}

void TJvBrowseForFolderDialog::HandleSelectionChanged(win::LPCITEMIDLIST Item) {
  const std::string path = win::PathOfItemList(Item);
  // While the events run, the chosen item is the one under the cursor.
  win::LPITEMIDLIST previous = FChosen;
  FChosen = const_cast<win::LPITEMIDLIST>(Item);
  // Either event may free the dialog: then nothing of it is touched.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally restore([&] {
    if (alive.Alive()) FChosen = previous;
  });
  // The OK button follows the handler's answer, which starts as true; without a handler it stays
  // as the shell set it.
  if (OnAcceptChange) {
    bool accept = true;
    OnAcceptChange(this, path, accept);
    if (!alive.Alive()) return;
    win::SendMessageA(FDialogHandle, win::BFFM_ENABLEOK, 0, accept ? 1 : 0);
  }
  // Placed after the check above, because it reads fields that are gone if OnAcceptChange freed
  // the dialog.
  UpdateStatusText(path);
  if (OnChange) OnChange(this, path);
}

int TJvBrowseForFolderDialog::HandleValidateFailed(const std::string& Text) {
  // Without a handler the browser closes on an invalid entry, as it does when the handler leaves
  // canClose true.
  if (!OnValidateFailed) return 0;
  bool canClose = true;
  OnValidateFailed(this, Text, canClose);
  return canClose ? 0 : 1;
}

void TJvBrowseForFolderDialog::HandleFilterSite(rtl::IInterface* Offered) {
  // With neither event set no filter is installed, and the shell lists the folders unasked.
  if (!OnGetEnumFlags && !OnShouldShow) return;
  rtl::IPtr<win::IFolderFilterSite> site;
  // The shell may offer null, or an object without a filter site; both leave the listing
  // unfiltered.
  if (!Offered || !rtl::Supports(Offered, site) || !FRun) return;
  // The shell keeps the filter it is given for the rest of the run, which
  // may outlast this dialog (an event may free it): it gets one that
  // reaches the dialog only while the dialog exists.
  rtl::IPtr<win::IFolderFilter> filter(rtl::Create<TRunFilter>(FRun));
  site->SetFilter(filter.Get());
}

void TJvBrowseForFolderDialog::UpdateStatusText(const std::string& Path) {
  // The message below works just for the old style with a status line; in the new style
  // BrowseTitle has already put the status text into the title.
  if (!FUsedOptions.Contains(odStatusAvailable) || FUsedOptions.Contains(odNewDialogStyle)) return;
  std::string text = FStatusText;
  // A status text set by the user wins; otherwise the current path is shown, shortened to fit the
  // line. If the status control is not found, the path goes out in full.
  if (text.empty()) {
    text = Path;
    if (win::HWND status = win::GetDlgItem(FDialogHandle, win::kBrowseStatusId)) {
      // The status line's own width (not a sum of mixed coordinates).
      win::RECT r{};
      win::GetClientRect(status, &r);
      // The bitmap is there for its canvas, whose device context the text is measured on; it is
      // released with this block.
      auto measure = rtl::CreateOwned<gui::TBitmap>();
      text = FitPathToWidth(Path, measure->Canvas()->Handle(), r.right - r.left);
    }
  }
  win::SendMessageA(FDialogHandle, win::BFFM_SETSTATUSTEXTA, 0, win::LPARAM(text.c_str()));
}

void TJvBrowseForFolderDialog::PlaceDialog(win::HWND Owner, win::HWND Dialog, TJvFolderPos Position) {
  win::RECT client{};
  // The size used below is that of the client area, so some of the cases allow for the frame and
  // caption separately.
  if (!Dialog || !win::GetClientRect(Dialog, &client)) return;
  const int w = client.right - client.left, h = client.bottom - client.top;
  win::RECT work{};
  win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &work, 0);
  int left = 0, top = 0;
  switch (Position) {
    case fpDefault:
      // Leaves the browser where the shell put it.
      return;
    case fpScreenCenter:
      left = (work.right - work.left - w) / 2;
      top = (work.bottom - work.top - h) / 2;
      break;
    case fpFormCenter: {
      const win::RECT o = WindowRectOf(Owner);
      // Half of the spare width goes on each side: an owner from 100 to 900 and a dialog 300 wide
      // give 100 + (800 - 300) / 2 = 350. A dialog wider than its owner sticks out equally on both
      // sides.
      left = o.left + (o.right - o.left - w) / 2;
      top = o.top + (o.bottom - o.top - h) / 2;
      break;
    }
    case fpTopLeft:
      left = work.left;
      top = work.top;
      break;
    case fpTopRight:
      top = work.top;
      left = work.right - w - win::GetSystemMetrics(win::SM_CXDLGFRAME);
      break;
    case fpBottomLeft:
      left = work.left;
      top = work.bottom - h - win::GetSystemMetrics(win::SM_CYCAPTION) + win::GetSystemMetrics(win::SM_CYDLGFRAME);
      break;
    case fpBottomRight:
      top = work.bottom - h - win::GetSystemMetrics(win::SM_CYCAPTION) - win::GetSystemMetrics(win::SM_CYDLGFRAME);
      left = work.right - w - win::GetSystemMetrics(win::SM_CXDLGFRAME);
      break;
  }
  // Moves the window without changing its size, stacking order or activation, which is why the
  // width and height passed are 0.
  win::SetWindowPos(Dialog, nullptr, left, top, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void TJvBrowseForFolderDialog::DialogWndProc(win::TMessage& Message) {
  // Exceptions are caught here because they must not pass through the system's code that called
  // this procedure; the application reports them.
  try {
    switch (Message.Msg) {
      case win::WM_SHOWWINDOW:
        // FPlaced lets this happen once per run, so hiding and showing the browser again does not
        // undo a move made by the user.
        if (!FPlaced) PlaceDialog(FOwnerWindow, FDialogHandle, FPosition);
        FPlaced = true;
        break;
      default:
        break;
    }
    // The shell's own procedure runs first, so on WM_SIZE its layout is done before the help
    // button is moved.
    Message.Result = win::CallWindowProcA(FDefWndProc, FDialogHandle, Message.Msg, Message.WParam, Message.LParam);
    if (Message.Msg == win::WM_SIZE && FHelpButton) {
      const win::RECT dialog = WindowRectOf(FDialogHandle);
      win::RECT r = WindowRectOf(FHelpButton);
      win::MapWindowPoints(nullptr, FDialogHandle, reinterpret_cast<win::POINT*>(&r), 2);
      win::SetWindowPos(FHelpButton, nullptr, r.left, (dialog.bottom - dialog.top) - FHelpButtonDistance, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
  } catch (...) {
    if (gui::Application) gui::Application->HandleException(this);
  }
}

// ------------------------------------------------------------------ filter

bool TJvBrowseForFolderDialog::AskShouldShow(const std::string& Item) {
  if (!OnShouldShow) return true;
  // Starts as true, so a handler that does not touch the answer shows the item.
  bool show = true;
  OnShouldShow(this, Item, show);
  return show;
}

bool TJvBrowseForFolderDialog::AskEnumFlags(const std::string& Folder, TJvBrowsableObjectClasses& Classes) {
  // Classes arrives holding what the shell asked for and is edited in place; without a handler it
  // goes back unchanged.
  if (OnGetEnumFlags) OnGetEnumFlags(this, Folder, Classes);
  return true;
}

rtl::HRESULT TJvBrowseForFolderDialog::ShouldShow(win::IShellFolder*, win::LPCITEMIDLIST, win::LPCITEMIDLIST Item) {
  try {
    // S_FALSE hides the item. An exception from the event becomes an error code, as it must not
    // cross into the shell through a COM call.
    return AskShouldShow(win::PathOfItemList(Item)) ? rtl::S_OK : rtl::S_FALSE;
  } catch (...) {
    return rtl::E_UNEXPECTED;
  }
}

rtl::HRESULT TJvBrowseForFolderDialog::GetEnumFlags(win::IShellFolder*, win::LPCITEMIDLIST FolderId, win::HWND*,
                                                    win::DWORD* Flags) {
  TJvBrowsableObjectClasses classes;
  // Turns the shell's flags into a set for the event; the loop after it turns the edited set back.
  // Flags of 0x0060 give the first two classes, and if the handler removes the second, the shell
  // gets 0x0020.
  for (int c = 0; c <= int(ocStorage); ++c)
    if ((*Flags & kClassFlags[c]) == kClassFlags[c]) classes += TJvBrowsableObjectClasses{TJvBrowsableObjectClass(c)};
  rtl::HRESULT result = rtl::S_OK;
  try {
    AskEnumFlags(win::PathOfItemList(FolderId), classes);
  } catch (...) {
    // The flags are still rebuilt after a failure, from the set as the handler left it.
    result = rtl::E_UNEXPECTED;
  }
  *Flags = 0;
  for (int c = 0; c <= int(ocStorage); ++c)
    if (classes.Contains(TJvBrowsableObjectClass(c))) *Flags += kClassFlags[c];
  return result;
}

// ------------------------------------------------------------------ published

const rtl::TTypeInfo* TypeInfoOf(TOptionsDirectory) {
  // Names stand in the order of the type's values, since position is what ties a name to its
  // value; kOptionFlags follows the same order.
  static constexpr const char* kNames[] = {
      "odBrowseForComputer", "odOnlyDirectory",   "odOnlyPrinters",   "odNoBelowDomain", "odSystemAncestorsOnly",
      "odFileSystemDirectoryOnly", "odStatusAvailable", "odIncludeFiles", "odIncludeUrls", "odEditBox",
      "odNewDialogStyle", "odShareable", "odUsageHint", "odNoNewButtonFolder", "odValidate"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TOptionsDirectory", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TOptionsDir) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TOptionsDirectory>("TOptionsDir");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TJvFolderPos) {
  static constexpr const char* kNames[] = {"fpDefault",    "fpScreenCenter", "fpFormCenter", "fpTopLeft",
                                           "fpTopRight",   "fpBottomLeft",   "fpBottomRight"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvFolderPos", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TFromDirectory) {
  // The same order as the rows of kFolders: a folder added to TFromDirectory needs its name here
  // and its row there at the same position.
  static constexpr const char* kNames[] = {
      "fdNoSpecialFolder", "fdRootFolder", "fdRecycleBin", "fdControlPanel", "fdDesktop", "fdDesktopDirectory",
      "fdMyComputer", "fdFonts", "fdNetHood", "fdNetwork", "fdPersonal", "fdPrinters", "fdPrograms", "fdRecent",
      "fdSendTo", "fdStartMenu", "fdStartup", "fdTemplates", "fdStartUpNonLocalized", "fdCommonStartUpNonLocalized",
      "fdCommonDocuments", "fdCommonFavorites", "fdCommonPrograms", "fdCommonStartUp", "fdCommonTemplates",
      "fdCookies", "fdFavorites", "fdHistory", "fdInternet", "fdMyMusic", "fdPrinthood", "fdConnections",
      "fdAppData", "fdInternetCache", "fdAdminTools", "fdCommonAdminTools", "fdCommonAppData", "fdLocalAppData",
      "fdMyPictures", "fdProfile", "fdProgramFiles", "fdProgramFilesCommon", "fdSystem", "fdWindows",
      "fdCDBurnArea", "fdCommonMusic", "fdCommonPictures", "fdCommonVideo", "fdMyDocuments", "fdMyVideo",
      "fdProfiles", "fdResources", "fdResourcesLocalized", "fdCommonOEMLinks", "fdComputersNearMe"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TFromDirectory", kNames);
  return &kInfo;
}

namespace {
using D = TJvBrowseForFolderDialog;
// Properties with a setter are written through it, so the setters' side effects apply here too.
// Writing RootDirectoryPath resets RootDirectory to fdNoSpecialFolder, which means that a path
// written after a special folder replaces it. DisplayName has no setter because RunModal produces
// it.
constexpr rtl::TPropInfo kBrowseProps[] = {
    rtl::Prop<&D::Directory, &D::SetDirectory>("Directory"),
    rtl::Prop<&D::DisplayName>("DisplayName").NotStored(),
    rtl::Prop<&D::HelpContext, &D::SetHelpContext>("HelpContext", 0),
    rtl::Prop<&D::Options, &D::SetOptions>("Options", TOptionsDir{odStatusAvailable, odNewDialogStyle}),
    rtl::Prop<&D::Position, &D::SetPosition>("Position", fpScreenCenter),
    rtl::Prop<&D::RootDirectory, &D::SetRootDirectory>("RootDirectory", fdNoSpecialFolder),
    rtl::Prop<&D::RootDirectoryPath, &D::SetRootDirectoryPath>("RootDirectoryPath")
        .StoredIf<&D::IsRootDirectoryPathStored>(),
    rtl::Prop<&D::Title, &D::SetTitle>("Title"),
    rtl::Prop<&D::StatusText, &D::SetStatusText>("StatusText"),
    rtl::Prop<&D::OnAcceptChange, &D::OnAcceptChange>("OnAcceptChange"),
    rtl::Prop<&D::OnChange, &D::OnChange>("OnChange"),
    rtl::Prop<&D::OnGetEnumFlags, &D::OnGetEnumFlags>("OnGetEnumFlags"),
    rtl::Prop<&D::OnInitialized, &D::OnInitialized>("OnInitialized"),
    rtl::Prop<&D::OnShouldShow, &D::OnShouldShow>("OnShouldShow"),
    rtl::Prop<&D::OnValidateFailed, &D::OnValidateFailed>("OnValidateFailed"),
};
}  // namespace

void InitializeJvBrowseFolder() {
  // The table is a namespace constant, so it stays valid for as long as the registration refers to
  // it.
  rtl::RegisterProperties(TJvBrowseForFolderDialog::StaticClass(), kBrowseProps);
  rtl::RegisterClass(&TJvBrowseForFolderDialog::StaticClass());
}

void FinalizeJvBrowseFolder() { rtl::UnRegisterClass(&TJvBrowseForFolderDialog::StaticClass()); }

}  // namespace controls
