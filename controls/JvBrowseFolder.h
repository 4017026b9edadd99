// The folder-browse dialog component: runs the shell's folder browser with
// a root folder chosen by name or path, placement, a status line, a help
// button, events on selection and validation, and an item filter.
#pragma once

#include <string>

#include "controls/JvBaseDlg.h"
#include "controls/JvTypes.h"
#include "platform/win/dialogs/BrowseFolder.h"

namespace controls {

using rtl::Integer;

enum TOptionsDirectory : uint8_t {
  odBrowseForComputer,
  odOnlyDirectory,
  odOnlyPrinters,
  odNoBelowDomain,
  odSystemAncestorsOnly,
  odFileSystemDirectoryOnly,
  odStatusAvailable,
  odIncludeFiles,
  odIncludeUrls,
  odEditBox,
  odNewDialogStyle,
  odShareable,
  odUsageHint,
  odNoNewButtonFolder,
  odValidate
};
using TOptionsDir = rtl::Set<TOptionsDirectory>;

enum TJvBrowsableObjectClass : uint8_t {
  ocFolders,
  ocNonFolders,
  ocIncludeHidden,
  ocInitOnFirstNext,
  ocNetPrinterSrch,
  ocSharable,
  ocStorage
};
using TJvBrowsableObjectClasses = rtl::Set<TJvBrowsableObjectClass>;

enum TJvFolderPos : uint8_t { fpDefault, fpScreenCenter, fpFormCenter, fpTopLeft, fpTopRight, fpBottomLeft, fpBottomRight };

enum TFromDirectory : uint8_t {
  fdNoSpecialFolder, fdRootFolder, fdRecycleBin, fdControlPanel, fdDesktop, fdDesktopDirectory, fdMyComputer,
  fdFonts, fdNetHood, fdNetwork, fdPersonal, fdPrinters, fdPrograms, fdRecent, fdSendTo, fdStartMenu, fdStartup,
  fdTemplates, fdStartUpNonLocalized, fdCommonStartUpNonLocalized, fdCommonDocuments, fdCommonFavorites,
  fdCommonPrograms, fdCommonStartUp, fdCommonTemplates, fdCookies, fdFavorites, fdHistory, fdInternet, fdMyMusic,
  fdPrinthood, fdConnections, fdAppData, fdInternetCache, fdAdminTools, fdCommonAdminTools, fdCommonAppData,
  fdLocalAppData, fdMyPictures, fdProfile, fdProgramFiles, fdProgramFilesCommon, fdSystem, fdWindows,
  fdCDBurnArea, fdCommonMusic, fdCommonPictures, fdCommonVideo, fdMyDocuments, fdMyVideo, fdProfiles,
  fdResources, fdResourcesLocalized, fdCommonOEMLinks, fdComputersNearMe
};

const rtl::TTypeInfo* TypeInfoOf(TOptionsDirectory);
const rtl::TTypeInfo* TypeInfoOf(TOptionsDir);
const rtl::TTypeInfo* TypeInfoOf(TJvFolderPos);
const rtl::TTypeInfo* TypeInfoOf(TFromDirectory);

using TJvBrowseAcceptChange = rtl::TMethod<rtl::TObject*, const std::string&, bool&>;
using TJvBrowseFolderChange = rtl::TMethod<rtl::TObject*, const std::string&>;
using TJvBrowseGetEnumFlags = rtl::TMethod<rtl::TObject*, const std::string&, TJvBrowsableObjectClasses&>;
using TJvBrowseShouldShow = rtl::TMethod<rtl::TObject*, const std::string&, bool&>;
using TJvBrowseValidateFailed = rtl::TMethod<rtl::TObject*, const std::string&, bool&>;

// The shell's version as ShellVersion answers it (major in the high 16
// bits); tests put another in.
using TShellVersionFunc = win::DWORD (*)();
extern TShellVersionFunc BrowseShellVersion;

class TJvBrowseForFolderDialog : public TJvCommonDialogF, public win::IFolderFilter {
  RTL_DECLARE_CLASS(TJvBrowseForFolderDialog, TJvCommonDialogF)
 public:
  explicit TJvBrowseForFolderDialog(rtl::TComponent* AOwner);

  // Shows the dialog modally; true when a folder was chosen. A failure of
  // the dialog raises (it is not a cancel).
  bool RunModal() override;

  const std::string& Directory() const { return FDirectory; }
  void SetDirectory(const std::string& Value) { FDirectory = Value; }
  const std::string& DisplayName() const { return FDisplayName; }
  Integer HelpContext() const { return FHelpCtx; }
  void SetHelpContext(Integer Value) { FHelpCtx = Value; }
  TOptionsDir Options() const { return FOptions; }
  void SetOptions(TOptionsDir Value);
  TJvFolderPos Position() const { return FPosition; }
  void SetPosition(TJvFolderPos Value) { FPosition = Value; }
  TFromDirectory RootDirectory() const { return FRootDirectory; }
  void SetRootDirectory(TFromDirectory Value);
  std::string RootDirectoryPath() const;
  void SetRootDirectoryPath(const std::string& Value);
  bool IsRootDirectoryPathStored() const { return FRootDirectory == fdNoSpecialFolder && !FRootDirectoryPath.empty(); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  const std::string& StatusText() const { return FStatusText; }
  void SetStatusText(const std::string& Value) { FStatusText = Value; }

  TJvBrowseAcceptChange OnAcceptChange;
  TJvBrowseFolderChange OnChange;
  TJvBrowseGetEnumFlags OnGetEnumFlags;
  rtl::TNotifyEvent OnInitialized;
  TJvBrowseShouldShow OnShouldShow;
  TJvBrowseValidateFailed OnValidateFailed;

  // The dialog window while a run is on (events can drive it).
  win::HWND DialogHandle() const noexcept { return FDialogHandle; }
  // The options of the current run after the shell's version dropped what
  // it cannot do, and what a run asks the shell for.
  TOptionsDir UsedOptions() const noexcept { return FUsedOptions; }
  static win::UINT BrowseFlags(TOptionsDir Options);
  std::string BrowseTitle() const;
  static TOptionsDir MaskForVersion(TOptionsDir Options, win::DWORD Version);

  // IFolderFilter
  rtl::HRESULT ShouldShow(win::IShellFolder* Folder, win::LPCITEMIDLIST FolderId, win::LPCITEMIDLIST Item) override;
  rtl::HRESULT GetEnumFlags(win::IShellFolder* Folder, win::LPCITEMIDLIST FolderId, win::HWND* Window,
                            win::DWORD* Flags) override;
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;

  // Where a special folder is: its path ("" for none or the desktop).
  static std::string SpecialFolderPath(TFromDirectory Value);
  // Which folder stands in for Value on this shell: the value itself, a
  // fallback, or fdNoSpecialFolder for the desktop.
  static TFromDirectory ResolveSpecialFolder(TFromDirectory Value, bool& ByPath);
  // Places the dialog window as Position asks.
  static void PlaceDialog(win::HWND Owner, win::HWND Dialog, TJvFolderPos Position);

 protected:
  void Destruct() override;
  virtual bool AskShouldShow(const std::string& Item);
  virtual bool AskEnumFlags(const std::string& Folder, TJvBrowsableObjectClasses& Classes);
  void DialogWndProc(win::TMessage& Message);

 private:
  static int BrowseCallback(win::HWND Window, win::UINT Message, win::LPARAM Param, win::LPARAM Data);
  void HandleInitialized();
  void HandleSelectionChanged(win::LPCITEMIDLIST Item);
  int HandleValidateFailed(const std::string& Text);
  void HandleFilterSite(rtl::IInterface* Offered);
  void UpdateStatusText(const std::string& Path);
  win::HWND OwnerWindowHandle();
  void FreeChosenItem();

  std::string FDirectory, FDisplayName, FRootDirectoryPath, FTitle, FStatusText;
  Integer FHelpCtx = 0;
  TOptionsDir FOptions{odStatusAvailable, odNewDialogStyle};
  TOptionsDir FUsedOptions;
  TJvFolderPos FPosition = fpScreenCenter;
  TFromDirectory FRootDirectory = fdNoSpecialFolder;

  win::HWND FOwnerWindow = nullptr;
  win::HWND FDialogHandle = nullptr;
  bool FPlaced = false;
  win::LPITEMIDLIST FChosen = nullptr;  // owned, from the shell's allocator
  win::HWND FHelpButton = nullptr;
  Integer FHelpButtonDistance = 0;
  win::WNDPROC FDefWndProc = nullptr;
  win::WNDPROC FObjectInstance = nullptr;
  // The run under way: the shell's callbacks reach the dialog through it.
  struct TBrowseRun* FRun = nullptr;
};

void InitializeJvBrowseFolder();
void FinalizeJvBrowseFolder();

}  // namespace controls
