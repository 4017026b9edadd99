// The skin manager: the component a form holds to give the application a
// skin. It chooses and loads the active skin (a packed file, a skin folder
// or a skin stored in the form), owns its data, answers colour and index
// queries, and tells every window when the skin changes. The first manager
// made is the default manager, which every skinned control without one of
// its own uses. Also the unit's start-up: the system's version, the default
// shadow pictures and the "/acver" switch.
#pragma once

#include <array>
#include <string>

#include "platform/rtl/Component.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Scope.h"
#include "platform/win/kernel/Version.h"
#include "platform/win/user/Hooks.h"
#include "skin/engine/sMaskData.h"

namespace rtl {
struct TTypeInfo;
class TList;
class TStringList;
class TStrings;
}  // namespace rtl
namespace gui {
class TBitmap;
class TMenuItem;
}  // namespace gui

namespace skin {

class TPNGGraphic;
class TacSkinEffects;
class TacAnimEffects;
class ThirdPartyList;
class TsStoredSkins;
class TacMenuSupport;
class TsSkinableMenusBase;

enum TacSkinningRule : uint8_t { srStdForms, srStdDialogs, srThirdParty };
using TacSkinningRules = rtl::Set<TacSkinningRule>;
const rtl::TTypeInfo* TypeInfoOf(TacSkinningRule);
const rtl::TTypeInfo* TypeInfoOf(TacSkinningRules);

// Asked by the skinned menus for a menu's extra line: its first item, then
// the section, caption, glyph and whether the line shows.
using TacGetExtraLineData = rtl::TMethod<gui::TMenuItem*, std::string&, std::string&, gui::TBitmap*&, bool&>;

// Kinds of GetSkinNames.
enum TacSkinTypes : uint8_t { stUnpacked, stPacked, stAllSkins };

// The engine's name and version, as "/acver" shows them.
extern const char* const EngineName;
extern const char* const EngineVersion;

// What one load makes, apart from the manager until it has succeeded.
struct TsLoadedSkin {
  rtl::TOwnedPtr<TsSkinData> SkinData;
  TsGeneralDataArray gd;
  TsMaskArray ma;
  TsPatternArray pa;
  TSkinPicturePtr<gui::TBitmap> MasterBitmap;
  bool SkinIsPacked = false;
};

class TsSkinManager : public rtl::TComponent {
  RTL_DECLARE_CLASS(TsSkinManager, rtl::TComponent)
 public:
  explicit TsSkinManager(rtl::TComponent* AOwner);

  void AfterConstruction() override;

  // ---- published
  TacSkinEffects* Effects() const { return FEffects; }
  // True only when set and layered windows exist.
  bool ExtendedBorders() const;
  void SetExtendedBorders(bool Value);
  bool SkinnedPopups() const { return FSkinnedPopups; }
  void SetSkinnedPopups(bool Value);
  TacAnimEffects* AnimEffects() const { return FAnimEffects; }
  bool IsDefault() const;
  void SetIsDefault(bool Value);
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  rtl::TStringList* CommonSections() const { return FCommonSections; }
  // Takes the lines, blanks removed from all but comment lines, and loads
  // the skin again.
  void SetCommonSections(rtl::TStringList* Value);
  rtl::Integer Saturation() const { return FSaturation; }
  void SetSaturation(rtl::Integer Value);
  rtl::Integer HueOffset() const { return FHueOffset; }
  void SetHueOffset(rtl::Integer Value);
  TsStoredSkins* InternalSkins() const { return FInternalSkins; }
  const std::string& SkinDirectory() const { return FSkinDirectory; }
  void SetSkinDirectory(const std::string& Value);
  const std::string& SkinName() const { return FSkinName; }
  void SetSkinName(const std::string& Value);
  // The loaded skin's version with "." as decimal separator; "N/A" without
  // an active skin. Writing does nothing.
  std::string SkinInfo() const;
  void SetSkinInfo(const std::string&) {}
  TacSkinningRules SkinningRules() const { return FSkinningRules; }
  void SetSkinningRules(TacSkinningRules Value) { FSkinningRules = Value; }
  ThirdPartyList* ThirdParty() const { return FThirdParty; }
  std::string Version() const { return EngineVersion; }
  void SetVersion(const std::string&) {}
  const rtl::TNotifyEvent& OnAfterChange() const { return FOnAfterChange; }
  void SetOnAfterChange(const rtl::TNotifyEvent& Value) { FOnAfterChange = Value; }
  const rtl::TNotifyEvent& OnBeforeChange() const { return FOnBeforeChange; }
  void SetOnBeforeChange(const rtl::TNotifyEvent& Value) { FOnBeforeChange = Value; }
  TacMenuSupport* MenuSupport() const { return FMenuSupport; }
  const TacGetExtraLineData& OnGetMenuExtraLineData() const { return FOnGetMenuExtraLineData; }
  void SetOnGetMenuExtraLineData(const TacGetExtraLineData& Value) { FOnGetMenuExtraLineData = Value; }

  // ---- the skin
  // The skinned menus (nil before the window layer started).
  TsSkinableMenusBase* SkinableMenus = nullptr;
  win::HWND ActiveControl = nullptr;  // the active skinned window
  bool HookInstalled = false;
  bool NonAutoUpdate = false;  // loading does not tell the windows
  // The last system command the main-window hook saw: 0 other, 1 restore,
  // 2 minimize.
  rtl::Integer ShowState = 0;
  TsSkinData* SkinData = nullptr;
  TsGeneralDataArray gd;  // the sections
  TsMaskArray ma;         // the images
  TsPatternArray pa;      // the large pictures
  TsCommonIndexes CommonIndexes;
  gui::TBitmap* MasterBitmap = nullptr;
  bool SkinIsPacked = false;  // from a packed file or a stored skin
  // The shadow templates of forms with extended borders.
  TPNGGraphic* ShadowActive = nullptr;
  TPNGGraphic* ShadowInactive = nullptr;
  win::RECT FormShadowSize{};
  // One list of class names per kind of foreign control.
  std::array<rtl::TStringList*, 18> ThirdLists{};
  bool SkinRemoving = false;

  // ---- operations
  // The skin names in the skin directory (kind stUnpacked: folders holding
  // "Options.dat"; stPacked: ".asz" files, without the extension) and the
  // stored skins, sorted without regard to case. FirstName gets the first
  // stored skin, else the first name found.
  void GetSkinNames(rtl::TStrings* List, TacSkinTypes SkinType, std::string& FirstName);
  void BeginUpdate() { NonAutoUpdate = true; }
  // With Animation false the skin-changing animation is off for this one
  // update.
  void EndUpdate(bool Repaint = false, bool Animation = true);
  void UpdateSkin(bool Repaint = true);
  void SetActiveControl(win::HWND Value);
  void SendNewSkin(bool Repaint = true);
  void SendRemoveSkin();
  void RepaintForms(bool DoLockForms = true);
  void UpdateShadows();
  void InstallHook();
  void RemoveHook();
  // The application window's hook: true when the message is consumed.
  bool MainWindowHook(rtl::TMessage& Message);
  // The hook's parts: the main form minimized and restored with the
  // Minimizing animation (true: the command is done), and hidden with the
  // FormHide animation while the application ends.
  bool MinimizeMainForm();
  bool RestoreMainForm();
  void HideMainFormAnimated();
  // A WM_COPYDATA from an outside skin editor with its preview: true when
  // taken.
  bool ApplySkinPreviewData(rtl::TMessage& Message);
  void UpdateThirdPartyLists(bool Force);
  void StoreThirdPartyLists();

  // Loading (the skin folder, or a packed file named like the skin in the
  // skin directory). A load builds the new skin apart and takes it over
  // only when it succeeded, so a failed load leaves the old skin whole.
  void LoadSkinFromFolder();
  void LoadSkinFromPackedFile();
  void UpdateCommonIndexes();

  // Colours, as RGB values.
  rtl::Integer GetGlobalColor() const;
  rtl::Integer GetGlobalFontColor() const;
  rtl::Integer GetGlobalHotColor() const;
  rtl::Integer GetEditFontColor() const;
  rtl::Integer GetHighlightColor(bool Hot = false) const;
  rtl::Integer GetHighlightFontColor(bool Hot = false) const;

  // Indexes into the arrays (-1: none).
  rtl::Integer GetSectionIndex(const std::string& Name) const;
  rtl::Integer FindMaskIndex(const std::string& Section, const std::string& Property) const;
  rtl::Integer GetMaskIndex(rtl::Integer SectionIndex, const std::string& Section, const std::string& Property) const;
  rtl::Integer GetTextureIndex(rtl::Integer SectionIndex, const std::string& Section,
                               const std::string& Property) const;
  rtl::Integer GetPatternIndex(rtl::Integer SectionIndex, const std::string& Section,
                               const std::string& Property) const;
  bool IsValidSectionIndex(rtl::Integer Index) const;
  bool IsValidMaskIndex(rtl::Integer Index) const;
  rtl::Integer MaskBorderLeft(rtl::Integer Index) const;
  rtl::Integer MaskBorderTop(rtl::Integer Index) const;
  rtl::Integer MaskBorderRight(rtl::Integer Index) const;
  rtl::Integer MaskBorderBottom(rtl::Integer Index) const;

 protected:
  void Construct() override;
  void Destruct() override;
  void Loaded() override;

 private:
  bool Loading() const;
  void ReloadSkin();
  // Stores a hue offset or saturation and loads the skin again with it.
  void SetTransform(rtl::Integer& Field, rtl::Integer Value);
  void TakeOver(TsLoadedSkin& Skin);
  // The refresh of RepaintForms, which releases the forms when it raises.
  void TellFormsOfRefresh(bool DoLockForms);

  TacSkinEffects* FEffects = nullptr;
  TacAnimEffects* FAnimEffects = nullptr;
  TsStoredSkins* FInternalSkins = nullptr;
  ThirdPartyList* FThirdParty = nullptr;
  TacMenuSupport* FMenuSupport = nullptr;
  rtl::TStringList* FCommonSections = nullptr;
  bool FExtendedBorders = false;
  bool FSkinnedPopups = true;
  bool FActive = true;
  bool FIsDefault = false;
  bool FHooksMainWindow = false;
  rtl::Integer FSaturation = 0;
  rtl::Integer FHueOffset = 0;
  std::string FSkinDirectory;
  std::string FSkinName;
  TacSkinningRules FSkinningRules{srStdForms, srStdDialogs, srThirdParty};
  rtl::TNotifyEvent FOnAfterChange;
  rtl::TNotifyEvent FOnBeforeChange;
  TacGetExtraLineData FOnGetMenuExtraLineData;
};

// The skin directory as a folder path with its separator: ".." and ".\"
// at its start, and a value without a drive or a root, are taken from the
// program's folder.
std::string ResolveSkinDirectory(const std::string& SkinDirectory);

// ---- the unit's globals

// The first manager made (or the one made default since).
extern TsSkinManager* DefaultManager;
// Whether a manager is still there: an adapter or a handler outlives the
// manager that made it when a program frees the manager inside one of
// their messages.
bool IsLiveManager(const TsSkinManager* Manager);
// The default manager as the process-wide hooks serve it: nil while it is
// being freed (its skin is still taken off the forms that name it, but it
// adopts no new window). A hook reads it afresh after every call-out.
TsSkinManager* ServingManager();
// Set by an outside skin editor's preview: folders win over packed files,
// and PreviewOptions, when set, is the description.
extern bool PreviewMode;
extern rtl::TStringList* PreviewOptions;
// Set while a skin is being read, and while a new skin is being told.
extern bool SkinLoading;
extern bool SkinBroadcasting;
// The windows the dialog hook skinned (their adapters, owned by the list).
extern rtl::TList* HookedWindows;
// The hook procedure of the dialog and popup-menu skinning, which the
// window layer sets at its start-up; until then InstallHook installs one
// that passes every event on.
extern win::HOOKPROC SkinningHookProc;
// The hook the default manager installed (nil when none).
win::HHOOK SkinningHookHandle();
// Frees the hook's popup-menu adapters, set by the window layer.
extern void (*FreeHookedMenuWindows)();
// The system's version, read at start-up, and whether it is an NT system.
extern win::OSVERSIONINFOA OSVersionInfo;
extern bool IsNTFamily;
// Set only by outside tools: told whether a skin is active after every
// change, and told of every new skin.
extern void (*SkinChangeCallback)(bool SkinActive);
extern void (*SkinChangeNotification)();
// The two default shadow pictures "acSHDA" and "acSHDI".
extern TPNGGraphic* DefaultShadowActive;
extern TPNGGraphic* DefaultShadowInactive;

// Reads the system's version and the shadow pictures (a missing picture
// raises rtl::EResNotFound), and with "/acver" on the command line shows
// the engine's name and version; the finalization frees the pictures.
void InitializesSkinManager();
void FinalizesSkinManager();

}  // namespace skin
