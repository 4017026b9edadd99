/*
 * Keeps the loaded skin (sections, masks, patterns, master bitmap and skin data) and moves the
 * whole program from one skin to another. SetSkinName loads the tables, then SendNewSkin tells the
 * forms and marks the skin active only after they have heard; SendRemoveSkin is the way back and
 * empties the tables. The default manager, the window hook and the list of hooked windows are
 * shared by the process. Forms and handlers called on the way may free the manager, so methods
 * that call out hold an object watch and stop once it is gone.
 */
#include "skin/engine/sSkinManager.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/acMenuSupport.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sVclUtils.h"

RTL_IMPLEMENT_CLASS(skin::TsSkinManager)

namespace skin {

using rtl::Integer;

const char* const EngineName = "ZezodIruvired";
const char* const EngineVersion = "7.31";

// The first manager constructed takes this place, SetIsDefault can move it, and a manager being
// destroyed clears it. ServingManager answers it only while it is fit for use.
TsSkinManager* DefaultManager = nullptr;
// Once ApplySkinPreviewData has set this, SetSkinName prefers an unpacked folder to a packed file
// of the same name.
bool PreviewMode = false;
// Lives only while ApplySkinPreviewData runs and holds the options text that came with the preview
// message.
rtl::TStringList* PreviewOptions = nullptr;
// True while skin tables are being loaded; scope guards clear it again even when loading raises.
bool SkinLoading = false;
// True only while scSkinLoaded is on its way to the forms, a time when the skin is still marked
// inactive.
bool SkinBroadcasting = false;
// Created by InstallHook and freed by RemoveHook. Its slots may be null, because a provider that
// goes leaves its slot empty instead of shifting the others.
rtl::TList* HookedWindows = nullptr;
// Read at the moment InstallHook runs, so it must be set before that; with null the hook only
// passes events on.
win::HOOKPROC SkinningHookProc = nullptr;
void (*FreeHookedMenuWindows)() = nullptr;
win::OSVERSIONINFOA OSVersionInfo;
bool IsNTFamily = false;
// Used by UpdateShadows as the source of the form shadows when the skin has no valid outer border
// mask.
TPNGGraphic* DefaultShadowActive = nullptr;
TPNGGraphic* DefaultShadowInactive = nullptr;
void (*SkinChangeCallback)(bool SkinActive) = nullptr;
void (*SkinChangeNotification)() = nullptr;

namespace {

// One handle for the process: while it is set, InstallHook of any other manager does nothing.
win::HHOOK gHookHandle = nullptr;

constexpr const char* kDefaultSkinDirectory = "c:\\Skins";

// Takes the place of a missing SkinningHookProc, so that the hook chain stays unbroken.
win::LRESULT PassHookOn(int Code, win::WPARAM WParam, win::LPARAM LParam) {
  return win::CallNextHookEx(gHookHandle, Code, WParam, LParam);
}

// A component without an owner counts as ready. While the owner is being streamed, SendNewSkin and
// SetActive leave their broadcasts out.
bool OwnerBusy(const rtl::TComponent* Owner) {
  return Owner && (Owner->ComponentState().Contains(rtl::csLoading) || Owner->ComponentState().Contains(rtl::csReading));
}

// The command goes into the high word of wParam and the argument into lParam: scSkinLoaded, number
// 1, gives a wParam of 0x10000.
rtl::TMessage SkinMessage(TSkinCommand Command, const void* Argument) {
  rtl::TMessage message;
  MakeCommandMessage(SkinCommandMessage, SkinCommandWParam(Command), win::LPARAM(Argument), message);
  return message;
}

// A copy of a picture of 32 bits with its white, fully transparent pixels
// cleared.
TPNGGraphic* ShadowTemplate(gui::TBitmap* Source, const win::RECT& R) {
  // The caller owns the new picture. Source must hold 32 bits per pixel and R must lie inside it,
  // since whole rows are copied raw at four bytes a pixel.
  auto* shadow = rtl::Create<TPNGGraphic>();
  shadow->SetPixelFormat(gui::pf32bit);
  shadow->SetSize(R.right - R.left, R.bottom - R.top);
  for (Integer y = R.top; y < R.bottom; ++y)
    std::memcpy(shadow->ScanLine(y - R.top), reinterpret_cast<const uint32_t*>(Source->ScanLine(y)) + R.left,
                size_t(R.right - R.left) * 4);
  // Done after the copy, because it works on the pixels of the new picture and leaves Source as it
  // was.
  ClearTransparentWhite(shadow);
  return shadow;
}

// Both objects stay in owning pointers until the picture is read, so an error while loading frees
// them; after that the caller owns the picture.
TPNGGraphic* LoadShadowPicture(const char* Name) {
  auto stream = rtl::CreateOwned<rtl::TResourceStream>(win::MainInstance(), Name, win::RT_RCDATA);
  auto picture = rtl::CreateOwned<TPNGGraphic>();
  picture->LoadFromStream(stream.get());
  return picture.release();
}

}  // namespace

// ------------------------------------------------------------ life cycle

TsSkinManager::TsSkinManager(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

namespace {
std::unordered_set<const TsSkinManager*>& LiveManagers() {
  // A local static is built at its first use, so the set exists whenever a manager is constructed,
  // whatever the order of static initialization.
  static std::unordered_set<const TsSkinManager*> live;
  return live;
}
}  // namespace

// Only the pointer's value is looked up and nothing is read through it, so a pointer to a manager
// already freed may be asked about; null answers false.
bool IsLiveManager(const TsSkinManager* Manager) { return Manager && LiveManagers().count(Manager) != 0; }

TsSkinManager* ServingManager() {
  // The live test has to come first: the component state can be read only from an object that
  // still exists.
  TsSkinManager* manager = DefaultManager;
  return IsLiveManager(manager) && !manager->ComponentState().Contains(rtl::csDestroying) ? manager : nullptr;
}

// Builds the parts that Destruct frees. The first manager of the process also becomes the default
// one and, on an NT system outside the designer, listens to the application's main window.
void TsSkinManager::Construct() {
  inherited::Construct();
  LiveManagers().insert(this);
  FEffects = rtl::Create<TacSkinEffects>();
  FEffects->Manager = this;
  FThirdParty = rtl::Create<ThirdPartyList>();
  for (rtl::TStringList*& list : ThirdLists) {
    list = rtl::Create<rtl::TStringList>();
    list->SetCaseSensitive(true);
  }
  SkinData = rtl::Create<TsSkinData>();
  FInternalSkins = rtl::Create<TsStoredSkins>(this);
  FCommonSections = rtl::Create<rtl::TStringList>();
  FCommonSections->SetCaseSensitive(true);
  FAnimEffects = rtl::Create<TacAnimEffects>();
  FAnimEffects->Manager = this;
  FAnimEffects->Buttons()->Manager = this;
  FMenuSupport = rtl::Create<TacMenuSupport>();
  // Without a factory SkinableMenus stays null, which is why its users test it before each call.
  if (MakeSkinableMenus) SkinableMenus = MakeSkinableMenus(this);
  if (!DefaultManager) {
    FIsDefault = true;
    DefaultManager = this;
    if (IsNTFamily && !ComponentState().Contains(rtl::csDesigning) && gui::Application) {
      gui::Application->HookMainWindow(gui::TWindowHook(this, &TsSkinManager::MainWindowHook));
      // Remembers that this manager put the hook in. The default may move to another manager
      // later, yet Destruct must still take out this one's own hook.
      FHooksMainWindow = true;
    }
  }
}

void TsSkinManager::AfterConstruction() {
  inherited::AfterConstruction();
  // Runs before any skin is announced here, so class lists left blank already hold their defaults.
  UpdateThirdPartyLists(false);
  if (FSkinDirectory.empty()) FSkinDirectory = kDefaultSkinDirectory;
  // A manager made at run time gets the icon line a streamed one gets.
  if (!Loading() && FMenuSupport->IcoLineSkin().empty()) FMenuSupport->SetIcoLineSkin("ICOLINE");
  // While the manager is being streamed, its name and Active value may still change; Loaded makes
  // this report then.
  if (!Loading() && SkinChangeCallback) SkinChangeCallback(FActive && !FSkinName.empty());
}

void TsSkinManager::Loaded() {
  inherited::Loaded();
  if (FSkinDirectory.empty()) FSkinDirectory = kDefaultSkinDirectory;
  if (FMenuSupport->IcoLineSkin().empty()) FMenuSupport->SetIcoLineSkin("ICOLINE");
  UpdateThirdPartyLists(false);
  // SendNewSkin does nothing while the owner is streaming, so the skin read with the properties is
  // announced here, without freezing or repainting forms.
  if (FActive && !FSkinName.empty()) SendNewSkin(false);
  if (SkinChangeCallback) SkinChangeCallback(FActive && !FSkinName.empty());
}

void TsSkinManager::Destruct() {
  // The process-wide references to this manager end with it, also when a
  // call-out below raises (the object is deleted all the same) or names it
  // the default again meanwhile.
  rtl::TFinally forget([this] {
    if (FHooksMainWindow && gui::Application)
      gui::Application->UnhookMainWindow(gui::TWindowHook(this, &TsSkinManager::MainWindowHook));
    FHooksMainWindow = false;
    RemoveHook();
    if (DefaultManager == this) DefaultManager = nullptr;
    LiveManagers().erase(this);
  });
  // The hooks this manager put in go first, before anything below calls
  // out: a window shown or activated meanwhile is no longer served by a
  // manager half torn down. Taking the skin off tells every form, whose
  // handlers may raise: what this manager holds is freed all the same, and
  // the error goes on after.
  rtl::TEndSteps step;
  step([this] {
    if (FHooksMainWindow && gui::Application)
      gui::Application->UnhookMainWindow(gui::TWindowHook(this, &TsSkinManager::MainWindowHook));
    FHooksMainWindow = false;
    RemoveHook();
  });
  // Has to come before the parts are freed: SendRemoveSkin still writes to SkinData and uses
  // SkinableMenus.
  step([this] { SetActive(false); });
  step([this] { SetExtendedBorders(false); });
  rtl::FreeAndNil(FAnimEffects);
  rtl::FreeAndNil(FInternalSkins);
  rtl::FreeAndNil(SkinableMenus);
  rtl::FreeAndNil(FEffects);
  rtl::FreeAndNil(ShadowActive);
  rtl::FreeAndNil(ShadowInactive);
  rtl::FreeAndNil(FCommonSections);
  rtl::FreeAndNil(SkinData);
  rtl::FreeAndNil(FMenuSupport);
  pa.clear();
  ma.clear();
  gd.clear();
  rtl::FreeAndNil(MasterBitmap);
  if (DefaultManager == this) DefaultManager = nullptr;
  // Copies the working lists back into FThirdParty, so both must still exist; they are freed just
  // after.
  StoreThirdPartyLists();
  for (rtl::TStringList*& list : ThirdLists) rtl::FreeAndNil(list);
  rtl::FreeAndNil(FThirdParty);
  LiveManagers().erase(this);
  inherited::Destruct();
  step.Finish();
}

// Asks about the manager's own streaming, whereas OwnerBusy asks about the owner's.
bool TsSkinManager::Loading() const {
  return ComponentState().Contains(rtl::csLoading) || ComponentState().Contains(rtl::csReading);
}

// ------------------------------------------------------------ properties

bool TsSkinManager::ExtendedBorders() const { return FExtendedBorders && LayeredWindowsAvailable(); }

// Answers from the shared pointer and not from FIsDefault, so it turns false as soon as another
// manager takes over.
bool TsSkinManager::IsDefault() const { return DefaultManager == this; }

// The process is not left without a default by this setter. False changes nothing but the field
// while any default exists, and with none in place even false makes this manager the default.
// Taking the place announces this manager's state to all forms.
void TsSkinManager::SetIsDefault(bool Value) {
  FIsDefault = Value;
  if (!Value && DefaultManager) return;
  DefaultManager = this;
  if (FActive)
    SendNewSkin(true);
  else
    SendRemoveSkin();
}

void TsSkinManager::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (Value) {
    // Setting the same name again is what loads the skin, since SetSkinName only stores the name
    // while the manager is inactive.
    SetSkinName(FSkinName);
    return;
  }
  const rtl::TObjectWatch alive(this);
  if (!OwnerBusy(Owner())) SendRemoveSkin();
  // SendRemoveSkin has emptied the tables, so the indexes kept from them must be worked out again.
  if (alive.Alive()) UpdateCommonIndexes();
}

// Keeps the text as given and puts the resolved path in SkinData. It loads nothing: the new
// directory counts from the next load on.
void TsSkinManager::SetSkinDirectory(const std::string& Value) {
  if (Value == FSkinDirectory) return;
  FSkinDirectory = Value;
  SkinData->SkinPath = ResolveSkinDirectory(Value);
}

void TsSkinManager::SetCommonSections(rtl::TStringList* Value) {
  // A null Value leaves the list empty, because the loop below tests Value before asking for its
  // count.
  FCommonSections->Clear();
  for (Integer i = 0; Value && i < Value->Count(); ++i) {
    const std::string line = Value->Strings(i);
    // Spaces are taken out of entries, so "Name = Value" is kept as "Name=Value"; empty lines and
    // lines starting with a semicolon stay as they are.
    FCommonSections->Add(line.empty() || line[0] == ';' ? line : RemoveChar(line, ' '));
  }
  // Loads the skin again under its present name, so that the new lines take part; an inactive
  // manager does nothing more.
  SetSkinName(FSkinName);
}

// Loads the tables again under the same name without calling the change handlers or telling any
// form. Callers repaint afterwards, and a loading error goes on to them.
void TsSkinManager::ReloadSkin() {
  SkinLoading = true;
  rtl::TFinally done([] { SkinLoading = false; });
  if (rtl::FileExists(ResolveSkinDirectory(FSkinDirectory) + FSkinName + ".asz"))
    LoadSkinFromPackedFile();
  else
    LoadSkinFromFolder();
}

// Shared by hue and saturation. An inactive or streaming manager only stores the value; otherwise
// the skin is loaded again, and the repaint is left out while NonAutoUpdate holds updates back.
void TsSkinManager::SetTransform(Integer& Field, Integer Value) {
  if (Value == Field) return;
  Field = Value;
  if (!FActive || Loading()) return;
  ReloadSkin();
  if (!NonAutoUpdate) RepaintForms(true);
}

void TsSkinManager::SetHueOffset(Integer Value) { SetTransform(FHueOffset, Value); }

void TsSkinManager::SetSaturation(Integer Value) { SetTransform(FSaturation, Value); }

void TsSkinManager::SetExtendedBorders(bool Value) {
  if (Value == FExtendedBorders) return;
  // The field records the wish only. The getter also asks for layered windows, so it can answer
  // false while this is true.
  FExtendedBorders = Value;
  if (!SkinData || !SkinData->Active) return;
  // Needed when turning off as well: UpdateShadows frees the old shadows and zeroes their size
  // before it looks at the setting.
  UpdateShadows();
  ReloadSkin();
  if (!Loading() && !ComponentState().Contains(rtl::csDesigning)) RepaintForms(true);
}

// The menus are told only when the value turns from off to on, and only by the default manager at
// run time.
void TsSkinManager::SetSkinnedPopups(bool Value) {
  const bool changed = FSkinnedPopups != Value;
  FSkinnedPopups = Value;
  if (changed && Value && IsDefault() && SkinableMenus && !ComponentState().Contains(rtl::csDesigning))
    SkinableMenus->UpdateActive();
}

std::string TsSkinManager::SkinInfo() const {
  if (!FActive || !SkinData || !SkinData->Active) return "N/A";
  rtl::TFormatSettings point = rtl::DefaultFormatSettings();
  // Keeps the text the same in every locale: a version of 7.5 reads "7.5" even where the system
  // writes a decimal comma.
  point.DecimalSeparator = '.';
  return rtl::FloatToStr(SkinData->Version, point);
}

// ------------------------------------------------------------ the skin

// The handlers, forms and controls told of a change run code of their own,
// which may free the manager: it then stops where it stands.
void TsSkinManager::SetSkinName(const std::string& Value) {
  // Kept for the error path below, which puts it back when the new skin can't be loaded.
  const std::string oldName = FSkinName;
  FSkinName = Value;
  // An inactive manager only remembers the name; SetActive(true) passes it here again to load it.
  if (!FActive) return;
  const rtl::TObjectWatch alive(this);
  if (FOnBeforeChange) FOnBeforeChange(this);
  if (!alive.Alive()) return;
  // Prepared before any table changes, while the old skin is still in use. Handlers may have run
  // code of their own, hence the watch tests on both sides.
  if (ExtendedBorders() && !NonAutoUpdate && FAnimEffects->SkinChanging()->Active())
    PrepareSkinChangingAnimation(this);
  if (!alive.Alive()) return;
  SkinLoading = true;
  rtl::TFinally done([] { SkinLoading = false; });
  // Off before the tables are replaced. TakeOver carries this value to the new data, and
  // SendNewSkin turns it on once the forms have been told.
  SkinData->Active = false;
  const std::string directory = ResolveSkinDirectory(FSkinDirectory);
  bool packed = rtl::FileExists(directory + Value + ".asz");
  // In a preview the unpacked folder wins when both forms of the skin exist.
  if (PreviewMode && rtl::DirectoryExists(directory + Value)) packed = false;
  try {
    if (packed)
      LoadSkinFromPackedFile();
    else
      LoadSkinFromFolder();
    if (ExtendedBorders() && FActive)
      UpdateShadows();
    else
      FormShadowSize = win::RECT{};
  } catch (const rtl::Exception& e) {
    // Control goes on below after a failed load, so SendNewSkin still runs, unless updates are
    // held back, and turns the skin data active again.
    FSkinName = oldName;
    ShowErrorMessage(e.Message);
    if (!alive.Alive()) return;
  }
  // FActive was true on entry, so false here means that something called on the way has switched
  // the manager off.
  if (!FActive)
    SendRemoveSkin();
  else if (!NonAutoUpdate)
    SendNewSkin(true);
  if (!alive.Alive()) return;
  // Cleared ahead of the guard, so that the handler below already sees the load as finished.
  SkinLoading = false;
  if (FOnAfterChange) FOnAfterChange(this);
}

// Puts a loaded skin in use by exchanging pointers and swapping tables, so no picture is copied.
// Skin leaves with the old parts and frees them when it goes.
void TsSkinManager::TakeOver(TsLoadedSkin& Skin) {
  // The new data takes over the present state, so loading alone never switches a skin on or off.
  Skin.SkinData->Active = SkinData->Active;
  gui::TBitmap* master = Skin.MasterBitmap.release();
  // The owning pointer was emptied by the release above, so this frees nothing and only hands it
  // the old bitmap.
  Skin.MasterBitmap.reset(MasterBitmap);
  MasterBitmap = master;
  TsSkinData* data = Skin.SkinData.release();
  Skin.SkinData.reset(SkinData);
  SkinData = data;
  gd.swap(Skin.gd);
  ma.swap(Skin.ma);
  pa.swap(Skin.pa);
  SkinIsPacked = Skin.SkinIsPacked;
  UpdateCommonIndexes();
}

// The indexes are positions in the two tables, so this must follow every exchange or emptying of
// gd or ma.
void TsSkinManager::UpdateCommonIndexes() { UpdateIndexes(gd, ma, CommonIndexes); }

// Announces the tables already in place; it loads nothing. The order is freeze, broadcast, mark
// active, install the hook, notify, repaint.
void TsSkinManager::SendNewSkin(bool Repaint) {
  if (OwnerBusy(Owner())) return;
  const bool designing = ComponentState().Contains(rtl::csDesigning);
  const rtl::TObjectWatch alive(this);
  // A glow keeps the look of the skin it was made from.
  ClearGlowEffects();
  // Forms are frozen only at run time and only when a repaint follows, because the end of that
  // repaint is what releases them.
  const bool freeze = !designing && Repaint;
  if (freeze) FreezeFormsForSkinChange(this);
  if (!alive.Alive()) return;
  try {
    if (SkinableMenus) SkinableMenus->DropSkinImages();
    // Stays off during the broadcast, so a receiver that asks finds no active skin until all forms
    // have been told.
    SkinData->Active = false;
    SkinBroadcasting = true;
    UpdateCommonIndexes();
    rtl::TMessage message = SkinMessage(scSkinLoaded, this);
    BroadcastToAllForms(message);
    SkinBroadcasting = false;
    if (!alive.Alive()) return;
    SkinData->Active = true;
    // Comes after the skin is marked active, so windows caught by the hook meet a skin ready for
    // use.
    if (IsDefault() && !HookInstalled) InstallHook();
    if (SkinChangeCallback) SkinChangeCallback(true);
    if (SkinChangeNotification) SkinChangeNotification();
    // The forms were frozen above, so the refresh is asked not to freeze them a second time; it
    // ends by releasing them.
    if (Repaint && alive.Alive()) RepaintForms(false);
  } catch (...) {
    // A receiver that raises leaves the new skin in use and no form frozen
    // (frozen forms and the animation flag would hold back all painting).
    SkinBroadcasting = false;
    if (alive.Alive()) {
      SkinData->Active = true;
      if (freeze) ReleaseFormsAfterSkinChange(this, false);
    }
    throw;
  }
}

void TsSkinManager::SendRemoveSkin() {
  const rtl::TObjectWatch alive(this);
  // Told first, while the skin and its tables are still in place.
  if (SkinChangeCallback) SkinChangeCallback(false);
  if (!alive.Alive()) return;
  SkinRemoving = true;
  // Unskinned controls never hide a glow they showed.
  ClearGlowEffects();
  // Gives the hooked dialogs their own look back while the section and mask tables still exist.
  RemoveHook();
  if (!alive.Alive()) return;
  if (SkinableMenus) SkinableMenus->DropSkinImages();
  SkinData->Active = false;
  rtl::TMessage message = SkinMessage(scSkinRemoved, this);
  try {
    BroadcastToAllForms(message);
  } catch (...) {
    // The tables stay filled when a receiver raises, but the flag must not outlive the attempt.
    if (alive.Alive()) SkinRemoving = false;
    throw;
  }
  if (!alive.Alive()) return;
  // Emptied only after the broadcast, so a form being told can still look up its old sections.
  ma.clear();
  pa.clear();
  rtl::FreeAndNil(MasterBitmap);
  gd.clear();
  SkinRemoving = false;
}

void TsSkinManager::RepaintForms(bool DoLockForms) {
  // TellFormsOfRefresh does the work; this wrapper releases the forms when one of them raises.
  const rtl::TObjectWatch alive(this);
  try {
    TellFormsOfRefresh(DoLockForms);
  } catch (...) {
    // A receiver that raises leaves no form frozen.
    if (alive.Alive()) ReleaseFormsAfterSkinChange(this, false);
    throw;
  }
}

// Sends scSkinChanging at run time, then scSkinRefresh to all forms, releases the frozen ones and
// at last redraws the hooked dialogs. Each call out may free the manager, so the watch is asked
// after each.
void TsSkinManager::TellFormsOfRefresh(bool DoLockForms) {
  const rtl::TObjectWatch alive(this);
  if (!ComponentState().Contains(rtl::csDesigning)) {
    rtl::TMessage changing = SkinMessage(scSkinChanging, nullptr);
    BroadcastToAllForms(changing);
    if (!alive.Alive()) return;
  }
  rtl::TMessage refresh = SkinMessage(scSkinRefresh, this);
  // While the owner is streaming, the forms get the refresh alone: nothing is frozen, so nothing
  // has to be released.
  if (OwnerBusy(Owner())) {
    BroadcastToAllForms(refresh);
    return;
  }
  if (DoLockForms) FreezeFormsForSkinChange(this);
  if (!alive.Alive()) return;
  BroadcastToAllForms(refresh);
  if (!alive.Alive()) return;
  ReleaseFormsAfterSkinChange(this, DoLockForms);
  if (!alive.Alive() || !HookedDialogWindow) return;
  // The skinned dialogs repaint at once; painting may end the skin, and
  // with it the list.
  for (Integer i = 0; HookedWindows && i < HookedWindows->Count(); ++i)
    if (const win::HWND wnd = HookedDialogWindow(HookedWindows->Items(i)); wnd && win::IsWindowVisible(wnd))
      win::RedrawWindow(wnd, nullptr, nullptr,
                        win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE |
                            win::RDW_UPDATENOW);
}

void TsSkinManager::UpdateSkin(bool Repaint) {
  if (FActive) SendNewSkin(Repaint);
}

// Lets updates through again and announces the skin once. Without Animation, the skin-changing
// effect is switched off for this one update only.
void TsSkinManager::EndUpdate(bool Repaint, bool Animation) {
  NonAutoUpdate = false;
  TacSkinChanging* changing = FAnimEffects->SkinChanging();
  const bool wasActive = changing->Active();
  if (!Animation) changing->SetActive(false);
  // Puts the effect's setting back even when the update raises. The setting belongs to the
  // manager, so it is left alone when the manager is gone.
  rtl::TFinally restore([&, alive = rtl::TObjectWatch(this)] {
    if (alive.Alive()) changing->SetActive(wasActive);
  });
  UpdateSkin(Repaint);
}

void TsSkinManager::SetActiveControl(win::HWND Value) {
  if (Value == ActiveControl) return;
  const win::HWND previous = ActiveControl;
  // Stored before the messages go out, so a handler that sets the same control again returns at
  // once. The old control hears of the leave before the new one hears of the enter.
  ActiveControl = Value;
  if (previous)
    win::SendMessageA(previous, SkinCommandMessage, SkinCommandWParam(scMouseLeave), win::LPARAM(this));
  if (Value) win::SendMessageA(Value, SkinCommandMessage, SkinCommandWParam(scMouseEnter), win::LPARAM(this));
}

// Lists internal skins first, whatever SkinType says, then those in the directory. FirstName is
// the first one found and not the first after sorting: with internal skin "Zeta" and folder
// "Alpha" the list begins with "Alpha", but FirstName is "Zeta".
void TsSkinManager::GetSkinNames(rtl::TStrings* List, TacSkinTypes SkinType, std::string& FirstName) {
  List->Clear();
  FirstName.clear();
  auto names = rtl::CreateOwned<rtl::TStringList>();
  for (Integer i = 0; i < FInternalSkins->Count(); ++i) {
    names->Add(FInternalSkins->Items(i)->Name());
    if (i == 0) FirstName = FInternalSkins->Items(i)->Name();
  }
  const std::string directory = ResolveSkinDirectory(FSkinDirectory);
  if (rtl::DirectoryExists(directory)) {
    rtl::TSearchRec found;
    for (Integer result = rtl::FindFirst(directory + "*.*", rtl::faAnyFile, found); result == 0;
         result = rtl::FindNext(found)) {
      // Skips the entries "." and ".." and any other name that begins with a dot.
      if (found.Name.empty() || found.Name[0] == '.') continue;
      std::string name;
      if ((found.Attr & rtl::faDirectory) != 0) {
        // A folder counts as a skin only when it holds an options file.
        if (SkinType != stPacked && rtl::FileExists(directory + found.Name + rtl::PathDelim + "Options.dat"))
          name = found.Name;
      } else if (SkinType != stUnpacked && rtl::ExtractFileExt(found.Name) == ".asz") {
        name = found.Name.substr(0, found.Name.find('.'));
      }
      if (name.empty()) continue;
      names->Add(name);
      if (FirstName.empty()) FirstName = name;
    }
    rtl::FindClose(found);
  }
  names->Sort();
  List->AddStrings(names.get());
}

// ---------------------------------------------------------------- colours

Integer TsSkinManager::GetGlobalColor() const {
  // Without a global section the system's button face colour stands in; ColorToRGB turns system
  // colour codes into real colours.
  const Integer i = CommonIndexes.GlobalInfo;
  return IsValidSectionIndex(i) ? Integer(gui::ColorToRGB(gd[size_t(i)].Color)) : Integer(gui::ColorToRGB(gui::clBtnFace));
}

// Without a global section the answer is clFuchsia, the mark for "no colour", and not a system
// colour as in its neighbours.
Integer TsSkinManager::GetGlobalFontColor() const {
  const Integer i = CommonIndexes.GlobalInfo;
  return IsValidSectionIndex(i) ? Integer(gui::ColorToRGB(gd[size_t(i)].FontColor[0])) : Integer(gui::clFuchsia);
}

Integer TsSkinManager::GetGlobalHotColor() const {
  const Integer i = CommonIndexes.GlobalInfo;
  return IsValidSectionIndex(i) ? Integer(gui::ColorToRGB(gd[size_t(i)].HotColor))
                                : Integer(gui::ColorToRGB(gui::clWindow));
}

Integer TsSkinManager::GetEditFontColor() const {
  const Integer i = GetSectionIndex("EDIT");
  return IsValidSectionIndex(i) ? Integer(gui::ColorToRGB(gd[size_t(i)].Props[0].FontColor[0]))
                                : Integer(gui::ColorToRGB(gui::clWindowText));
}

// Tries SELECTION, then the hot colour of MENUITEM, then the system's highlight colour; a colour
// that counts as unset passes the search on.
Integer TsSkinManager::GetHighlightColor(bool Hot) const {
  const Integer selection = GetSectionIndex("SELECTION");
  if (IsValidSectionIndex(selection)) {
    const TsGeneralData& s = gd[size_t(selection)];
    // The hot entry is taken only when the section has a second state: with States 1, Hot still
    // reads entry 0.
    const Integer color = s.Props[Hot && s.States > 1 ? 1 : 0].Color;
    if (color != -1 && color != Integer(gui::clFuchsia)) return Integer(gui::ColorToRGB(color));
  }
  const Integer item = GetSectionIndex("MENUITEM");
  if (IsValidSectionIndex(item)) {
    const Integer color = gd[size_t(item)].HotColor;
    // For the menu item white also counts as unset, besides clFuchsia and -1.
    if (color != Integer(gui::clFuchsia) && color != 0xFFFFFF && color != -1) return Integer(gui::ColorToRGB(color));
  }
  return Integer(gui::ColorToRGB(gui::clHighlight));
}

// Follows the same order as GetHighlightColor, but a SELECTION section that exists settles the
// answer without a test for unset colours.
Integer TsSkinManager::GetHighlightFontColor(bool Hot) const {
  const Integer selection = GetSectionIndex("SELECTION");
  if (IsValidSectionIndex(selection)) {
    const TsGeneralData& s = gd[size_t(selection)];
    return Integer(gui::ColorToRGB(s.Props[Hot && s.States > 1 ? 1 : 0].FontColor[0]));
  }
  const Integer item = GetSectionIndex("MENUITEM");
  if (IsValidSectionIndex(item)) {
    const Integer color = gd[size_t(item)].HotFontColor[0];
    if (color != -1 && color != Integer(gui::clFuchsia)) return Integer(gui::ColorToRGB(color));
  }
  return Integer(gui::ColorToRGB(gui::clHighlightText));
}

// ---------------------------------------------------------------- indexes

Integer TsSkinManager::GetSectionIndex(const std::string& Name) const { return FindSectionIndex(gd, Name); }

Integer TsSkinManager::FindMaskIndex(const std::string& Section, const std::string& Property) const {
  // The namespace is needed: inside the class the plain name finds this method, which hides the
  // free function.
  return skin::FindMaskIndex(ma, Section, Property);
}

Integer TsSkinManager::GetMaskIndex(Integer SectionIndex, const std::string& Section,
                                    const std::string& Property) const {
  // The last argument is the only difference between this search and GetTextureIndex: false asks
  // for a border mask, true for a texture.
  return FindInheritedMaskIndex(gd, ma, SectionIndex, Section, Property, false);
}

Integer TsSkinManager::GetTextureIndex(Integer SectionIndex, const std::string& Section,
                                       const std::string& Property) const {
  return FindInheritedMaskIndex(gd, ma, SectionIndex, Section, Property, true);
}

Integer TsSkinManager::GetPatternIndex(Integer SectionIndex, const std::string& Section,
                                       const std::string& Property) const {
  return FindInheritedPatternIndex(gd, pa, SectionIndex, Section, Property);
}

// The sign is tested before the cast, since -1, the answer for "not found", would turn into a huge
// unsigned number. SkinData is null once Destruct has freed it.
bool TsSkinManager::IsValidSectionIndex(Integer Index) const {
  return SkinData && Index >= 0 && size_t(Index) < gd.size();
}

bool TsSkinManager::IsValidMaskIndex(Integer Index) const { return Index >= 0 && size_t(Index) < ma.size(); }

// An invalid index, such as -1 for a missing mask, counts as a border of no width; the three
// methods below do the same.
Integer TsSkinManager::MaskBorderLeft(Integer Index) const {
  return IsValidMaskIndex(Index) ? skin::MaskBorderLeft(ma[size_t(Index)]) : 0;
}
Integer TsSkinManager::MaskBorderTop(Integer Index) const {
  return IsValidMaskIndex(Index) ? skin::MaskBorderTop(ma[size_t(Index)]) : 0;
}
Integer TsSkinManager::MaskBorderRight(Integer Index) const {
  return IsValidMaskIndex(Index) ? skin::MaskBorderRight(ma[size_t(Index)]) : 0;
}
Integer TsSkinManager::MaskBorderBottom(Integer Index) const {
  return IsValidMaskIndex(Index) ? skin::MaskBorderBottom(ma[size_t(Index)]) : 0;
}

// ------------------------------------------------------------- shadows

void TsSkinManager::UpdateShadows() {
  // Freed and zeroed first, so every early return below leaves the manager with no shadows and no
  // shadow size.
  rtl::FreeAndNil(ShadowActive);
  rtl::FreeAndNil(ShadowInactive);
  FormShadowSize = win::RECT{};
  if (!ExtendedBorders() || !FActive) return;
  const Integer exBorder = CommonIndexes.ExBorder;
  if (IsValidMaskIndex(exBorder)) {
    const TsMaskData& m = ma[size_t(exBorder)];
    // A mask may bring a bitmap of its own; otherwise its rectangle lies in the master bitmap.
    gui::TBitmap* source = m.Bmp ? m.Bmp.get() : MasterBitmap;
    if (!source) return;
    const TsSkinData& d = *SkinData;
    // With a border mode, FormOffset is the size on all four sides. Otherwise each side is the
    // mask's border less the offset: a left border of 20 with an offset of 8 gives 12.
    FormShadowSize = d.BorderMode != 0 ? win::RECT{d.FormOffset, d.FormOffset, d.FormOffset, d.FormOffset}
                                       : win::RECT{m.BorderLeft - d.FormOffset, m.BorderTop - d.FormOffset,
                                                   m.BorderRight - d.FormOffset, m.BorderBottom - d.FormOffset};
    const Integer w = MaskFrameWidth(m), h = MaskFrameHeight(m);
    const win::RECT first{m.R.left, m.R.top, m.R.left + w, m.R.top + h};
    ShadowInactive = ShadowTemplate(source, first);
    // The active look is the frame to the right of the inactive one: with R.left 100 and a frame
    // width of 40, inactive spans 100 to 140 and active 140 to 180. A mask with a single image
    // serves both.
    const win::RECT second = m.ImageCount == 1 ? first : win::RECT{first.left + w, first.top, first.right + w, first.bottom};
    ShadowActive = ShadowTemplate(source, second);
    return;
  }
  if (!DefaultShadowActive || !DefaultShadowInactive) return;
  // Composition adds one pixel on each side: left, top, right and bottom are 11, 10, 11, 12
  // without it and 12, 11, 12, 13 with it.
  const Integer more = DwmCompositionEnabled() ? 1 : 0;
  FormShadowSize = win::RECT{11 + more, 10 + more, 11 + more, 12 + more};
  ShadowActive = ShadowTemplate(DefaultShadowActive,
                                win::RECT{0, 0, DefaultShadowActive->Width(), DefaultShadowActive->Height()});
  ShadowInactive = ShadowTemplate(DefaultShadowInactive,
                                  win::RECT{0, 0, DefaultShadowInactive->Width(), DefaultShadowInactive->Height()});
}

// --------------------------------------------------------------- hooks

// The skinning hook is the process's one: the default manager installs it
// unless another manager's hook is in place (the hook serves whichever
// manager is the default), and the manager that installed it removes it,
// default or not by then. Two hooks would each pass on to the other, the
// handle they pass on from being one.
void TsSkinManager::InstallHook() {
  if (!IsDefault() || ComponentState().Contains(rtl::csDesigning) || HookInstalled || gHookHandle) return;
  HookInstalled = true;
  if (!HookedWindows) HookedWindows = rtl::Create<rtl::TList>();
  // Bound to the current thread, so only windows of this thread reach the hook procedure, and no
  // module handle is needed.
  gHookHandle = win::SetWindowsHookExA(win::WH_CBT, SkinningHookProc ? SkinningHookProc : PassHookOn, nullptr,
                                       win::GetCurrentThreadId());
}

void TsSkinManager::RemoveHook() {
  if (ComponentState().Contains(rtl::csDesigning) || !HookInstalled) return;
  // Removed from here on: a removal the dialogs' handlers start below (this
  // manager freed there) finds nothing left to do, and nothing of this
  // manager is named after the walk.
  HookInstalled = false;
  if (gHookHandle) win::UnhookWindowsHookEx(gHookHandle);
  gHookHandle = nullptr;
  if (FreeHookedMenuWindows) FreeHookedMenuWindows();
  // Freeing the adapters gives the dialogs back their own look. Each
  // provider leaves its slot as it goes (whoever frees it), so the walk
  // never meets one twice.
  for (Integer i = HookedWindows ? HookedWindows->Count() - 1 : -1; HookedWindows && i >= 0; --i) {
    // Freeing a provider can run code that shortens the list, so an index now past its end is
    // passed over.
    if (i >= HookedWindows->Count()) continue;
    auto* provider = static_cast<rtl::TObject*>(HookedWindows->Items(i));
    // Emptied before the object is freed, so code run by its destruction can't reach it through
    // the list.
    HookedWindows->SetItems(i, nullptr);
    rtl::FreeObj(provider);
  }
  rtl::FreeAndNil(HookedWindows);
}

win::HHOOK SkinningHookHandle() { return gHookHandle; }

namespace {

// The application's main form with its window, and its provider.
gui::TCustomForm* MainFormWithWindow() {
  gui::TCustomForm* form = gui::Application ? gui::Application->MainForm() : nullptr;
  return form && form->HandleAllocated() ? form : nullptr;
}

}  // namespace

// True tells MainWindowHook that the window is already minimized and ends the message there; false
// leaves the minimizing to the application.
bool TsSkinManager::MinimizeMainForm() {
  gui::TCustomForm* form = MainFormWithWindow();
  if (!form || win::IsIconic(form->Handle()) || !form->Visible()) return false;
  TacProviderLink* provider = FormProvider(form);
  if (!provider) return false;
  // With the effect off, only the border window is released and the application minimizes in its
  // usual way.
  if (!FAnimEffects->Minimizing()->Active()) {
    provider->ReleaseBorderWindow();
    return false;
  }
  if (!provider->DrawsNonClientArea()) return false;
  provider->StartMinimizing();
  // Under composition the provider's animation has been started, but the minimizing itself stays
  // with the application.
  if (DwmCompositionEnabled()) return false;
  WithoutSystemAnimation([] { gui::Application->Minimize(); });
  return true;
}

// True means that the application was restored here. A hidden image left by the provider is dealt
// with first, then the restoring animation, then a plain restore with a redraw under composition.
bool TsSkinManager::RestoreMainForm() {
  gui::TCustomForm* form = MainFormWithWindow();
  TacProviderLink* provider = form ? FormProvider(form) : nullptr;
  if (!provider) return false;
  const win::HWND wnd = form->Handle();
  if (provider->ClearHiddenImage()) {
    // Restored here, with the system's animation off, and so not again by
    // the application (whose restore event would come twice).
    WithoutSystemAnimation([] { gui::Application->Restore(); });
    if (DwmCompositionEnabled())
      win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_ERASE | win::RDW_INVALIDATE);
    return true;
  }
  if (FAnimEffects->Minimizing()->Active() && form->Visible()) {
    if (!provider->DrawsNonClientArea()) return false;
    // When the provider can't start its animation, the form is shown in its restored state at
    // once.
    if (!provider->StartRestoring()) provider->ShowRestored();
    if (DwmCompositionEnabled()) return false;
    WithoutSystemAnimation([] { gui::Application->Restore(); });
    return true;
  }
  if (!DwmCompositionEnabled()) return false;
  WithoutSystemAnimation([] { gui::Application->Restore(); });
  win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  return true;
}

void TsSkinManager::HideMainFormAnimated() {
  TacFormHide* hide = FAnimEffects->FormHide();
  gui::TCustomForm* form = MainFormWithWindow();
  // The effect is meant for the end of the program: a main form hidden while the application still
  // runs is not animated, nor is one that is minimized or invisible.
  if (!hide->Active() || hide->Time() == 0 || !gui::Application->Terminated() || !form ||
      win::IsIconic(form->Handle()) || !form->Visible())
    return;
  TacProviderLink* provider = FormProvider(form);
  if (provider && provider->DrawsNonClientArea()) provider->AnimateHideNow();
}

namespace {

// Whether the item tree under Root holds an item at that address.
bool TreeHoldsItem(const gui::TMenuItem* Root, win::LPARAM Address) {
  if (!Root) return false;
  if (win::LPARAM(Root) == Address) return true;
  for (Integer i = 0; i < Root->Count(); ++i)
    if (TreeHoldsItem(Root->Items(i), Address)) return true;
  return false;
}

// Whether a menu among the components Owner owns (at any depth) holds an
// item at that address; compared, never read.
bool OwnedMenusHoldItem(rtl::TComponent* Owner, win::LPARAM Address) {
  for (Integer i = 0; Owner && i < Owner->ComponentCount(); ++i) {
    rtl::TComponent* c = Owner->Components(i);
    if (auto* menu = dynamic_cast<gui::TMenu*>(c); menu && TreeHoldsItem(menu->Items(), Address)) return true;
    // Goes down through owned components, because a form's menus belong to the form and not to the
    // component the search starts from.
    if (OwnedMenusHoldItem(c, Address)) return true;
  }
  return false;
}

// The window of the showing popup menu that holds the item: the one at the
// middle of its menu's first item.
win::HWND PopupWindowOfItem(gui::TMenuItem* Item) {
  gui::TMenuItem* parent = Item->Parent();
  win::RECT r{};
  // Fails when the menu isn't showing, and then there is no window to answer.
  if (!parent || parent->Count() == 0 || !win::GetMenuItemRect(nullptr, parent->Handle(), 0, &r)) return nullptr;
  // The centre of the item lies well inside the popup: an item from (100, 200) to (180, 220) is
  // looked up at (140, 210).
  return win::WindowFromPoint(win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

}  // namespace

// Answers true to end a message here and false to let the application handle it as well.
bool TsSkinManager::MainWindowHook(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
      if (pos && (pos->flags & win::SWP_HIDEWINDOW) && LayeredWindowsAvailable()) HideMainFormAnimated();
      return false;
    }
    case win::WM_SYSCOMMAND:
      if (!SkinData->Active) return false;
      // The system uses the low four bits of this parameter itself, so they are masked off: 0xF022
      // becomes 0xF020, which is SC_MINIMIZE.
      switch (Message.WParam & 0xFFF0) {
        case win::SC_MINIMIZE:
          // Records the last system command: 2 for minimize, 1 for restore and 0 for any other.
          ShowState = 2;
          return MinimizeMainForm();
        case win::SC_RESTORE:
          ShowState = 1;
          return RestoreMainForm();
        default:
          ShowState = 0;
      }
      return false;
    case win::WM_THEMECHANGED:
      return true;
    case 0xB000:  // the application was activated
      if (gui::Screen) {
        // The forms as they stand, each told once while it lives: a form
        // told may free others.
        std::vector<std::pair<gui::TCustomForm*, rtl::TObjectWatch>> forms;
        forms.reserve(size_t(gui::Screen->FormCount()));
        for (Integer i = gui::Screen->FormCount() - 1; i >= 0; --i)
          forms.emplace_back(gui::Screen->Forms(i), rtl::TObjectWatch(gui::Screen->Forms(i)));
        for (const auto& [form, alive] : forms)
          if (alive.Alive() && form->HandleAllocated())
            win::SendMessageA(form->Handle(), SkinCommandMessage, SkinCommandWParam(scUpdateBorderForm), 0);
      }
      return false;
    case SM_MENUREGION_ITEM:
    case SM_MENUREGION_WINDOW: {
      // Posted by the skinned menus when they drew an item without finding
      // its window: the window's region is cut now that it shows.
      if (!FSkinnedPopups) return false;
      gui::TMenuItem* item = nullptr;
      if (Message.Msg == SM_MENUREGION_ITEM) {
        // By the time the request comes the item may be gone, and the
        // number may come from anywhere: only an item a menu of the
        // program's components or a skinned popup menu still holds is read.
        const win::LPARAM address = Message.LParam;
        // The address stays a plain number until a menu is found to hold it; only then is it used
        // as a pointer. An unknown one ends the message with nothing done.
        if (!address || !(OwnedMenusHoldItem(gui::Application, address) ||
                          (SkinableMenus && SkinableMenus->HoldsItem(address))))
          return true;
        item = reinterpret_cast<gui::TMenuItem*>(Message.LParam);
      }
      // A window request carries the window handle itself in lParam, and item stays null for it.
      const win::HWND wnd = item ? PopupWindowOfItem(item) : reinterpret_cast<win::HWND>(Message.LParam);
      if (wnd && SkinableMenus) SkinableMenus->CutMenuWindowRegion(wnd, item);
      return true;
    }
    default:
      return false;
  }
}

// Accepts one fixed record: the tag at 0, the name at 4, the directory at 132 and the options text
// at 645, 30646 bytes in all. A message that doesn't match is answered false and changes nothing.
bool TsSkinManager::ApplySkinPreviewData(rtl::TMessage& Message) {
  constexpr size_t kNameSize = 128, kDirectorySize = 513, kTextSize = 30001;
  constexpr size_t kRecordSize = 4 + kNameSize + kDirectorySize + kTextSize;
  if (Message.Msg != win::WM_COPYDATA || Message.WParam != 7 || !Message.LParam) return false;
  const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(Message.LParam);
  if (data->cbData != kRecordSize || !data->lpData) return false;
  const auto* bytes = static_cast<const char*>(data->lpData);
  // Put together byte by byte, lowest first, so the buffer needs no alignment: the bytes 00 A4 00
  // 00 give 0xA400.
  const uint32_t tag = uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
                       uint32_t(uint8_t(bytes[2])) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
  if (tag != SM_SKINEDITOR) return false;
  // Each text ends at its first zero, or at the end of its field.
  const auto field = [](const char* Start, size_t Size) { return std::string(Start, strnlen(Start, Size)); };
  const std::string name = field(bytes + 4, kNameSize);
  const std::string directory = field(bytes + 4 + kNameSize, kDirectorySize);
  const std::string text = field(bytes + 4 + kNameSize + kDirectorySize, kTextSize);
  PreviewMode = true;
  // Holds back the broadcast that SetSkinName would make; EndUpdate makes it once, without
  // animation.
  BeginUpdate();
  PreviewOptions = rtl::Create<rtl::TStringList>();
  rtl::TFinally done([] { rtl::FreeAndNil(PreviewOptions); });
  PreviewOptions->SetText(text);
  // Comes before the name, because setting the name loads the skin from this directory.
  SetSkinDirectory(directory);
  const rtl::TObjectWatch alive(this);
  SetSkinName(name);
  if (alive.Alive()) EndUpdate(true, false);
  Message.Result = 1;
  return true;
}

// ------------------------------------------------------- class-name lists

void TsSkinManager::UpdateThirdPartyLists(bool Force) {
  // For each kind an empty stored text is replaced by the default, or any text when Force is set.
  // The working list is then filled from it, so edits not yet stored there are lost.
  for (Integer i = 0; i < ThirdPartyKinds; ++i) {
    std::string text;
    FThirdParty->GetByIndex(i, text);
    if (Force || text.empty()) {
      text = ThirdPartyDefaults[size_t(i)];
      FThirdParty->SetByIndex(i, text);
    }
    ThirdLists[size_t(i)]->SetText(text);
  }
}

// The reverse of UpdateThirdPartyLists: the working lists overwrite the stored texts.
void TsSkinManager::StoreThirdPartyLists() {
  for (Integer i = 0; i < ThirdPartyKinds; ++i) FThirdParty->SetByIndex(i, ThirdLists[size_t(i)]->Text());
}

// ------------------------------------------------------------- the unit

const rtl::TTypeInfo* TypeInfoOf(TacSkinningRule) {
  static constexpr const char* kNames[] = {"srStdForms", "srStdDialogs", "srThirdParty"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TacSkinningRule", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TacSkinningRules) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TacSkinningRule>("TacSkinningRules");
  return &kInfo;
}

namespace {

using M = TsSkinManager;
// Entries with a getter alone publish objects the manager owns, such as Effects or MenuSupport:
// their own properties can be set, but the object can't be exchanged.
constexpr rtl::TPropInfo kManagerProps[] = {
    rtl::Prop<&M::Effects>("Effects"),
    rtl::Prop<&M::ExtendedBorders, &M::SetExtendedBorders>("ExtendedBorders", false),
    rtl::Prop<&M::SkinnedPopups, &M::SetSkinnedPopups>("SkinnedPopups", true),
    rtl::Prop<&M::AnimEffects>("AnimEffects"),
    rtl::Prop<&M::IsDefault, &M::SetIsDefault>("IsDefault", true),
    rtl::Prop<&M::Active, &M::SetActive>("Active", true),
    rtl::Prop<&M::CommonSections, &M::SetCommonSections>("CommonSections"),
    rtl::Prop<&M::Saturation, &M::SetSaturation>("Saturation", 0),
    rtl::Prop<&M::HueOffset, &M::SetHueOffset>("HueOffset", 0),
    rtl::Prop<&M::InternalSkins>("InternalSkins"),
    rtl::Prop<&M::SkinDirectory, &M::SetSkinDirectory>("SkinDirectory"),
    rtl::Prop<&M::SkinName, &M::SetSkinName>("SkinName"),
    rtl::Prop<&M::SkinInfo, &M::SetSkinInfo>("SkinInfo"),
    rtl::Prop<&M::SkinningRules, &M::SetSkinningRules>("SkinningRules",
                                                       TacSkinningRules{srStdForms, srStdDialogs, srThirdParty}),
    rtl::Prop<&M::ThirdParty>("ThirdParty"),
    rtl::Prop<&M::Version, &M::SetVersion>("Version").NotStored(),
    rtl::Prop<&M::OnAfterChange, &M::SetOnAfterChange>("OnAfterChange"),
    rtl::Prop<&M::OnBeforeChange, &M::SetOnBeforeChange>("OnBeforeChange"),
    rtl::Prop<&M::MenuSupport>("MenuSupport"),
    rtl::Prop<&M::OnGetMenuExtraLineData, &M::SetOnGetMenuExtraLineData>("OnGetMenuExtraLineData"),
};

}  // namespace

// Must run before the first manager is constructed, since Construct reads IsNTFamily to decide
// whether to hook the main window.
void InitializesSkinManager() {
  rtl::RegisterProperties(TsSkinManager::StaticClass(), kManagerProps);
  rtl::RegisterClass(&TsSkinManager::StaticClass());
  OSVersionInfo = win::OSVERSIONINFOA();
  win::GetVersionExA(&OSVersionInfo);
  IsNTFamily = OSVersionInfo.dwPlatformId == win::VER_PLATFORM_WIN32_NT;
  // Both pictures or neither: a missing one fails the start-up.
  rtl::TOwnedPtr<TPNGGraphic> active(LoadShadowPicture("acSHDA"));
  rtl::TOwnedPtr<TPNGGraphic> inactive(LoadShadowPicture("acSHDI"));
  // The former pictures go only after both new ones are loaded, so a failed load leaves them in
  // place, and running this again doesn't leak them.
  rtl::FreeObj(DefaultShadowActive);
  rtl::FreeObj(DefaultShadowInactive);
  DefaultShadowActive = active.release();
  DefaultShadowInactive = inactive.release();
  for (Integer i = 1; i <= rtl::ParamCount(); ++i)
    if (rtl::SameText(rtl::ParamStr(i), "/acver")) {
      // Shows the engine's name and version once, even when the switch is given several times.
      gui::MessageDlg(std::string(EngineName) + " " + EngineVersion, gui::mtInformation, {gui::mbOK}, 0);
      break;
    }
}

void FinalizesSkinManager() {
  // Set to null as well as freed, so that UpdateShadows finds no default pictures afterwards and
  // makes no shadows from them.
  rtl::FreeAndNil(DefaultShadowActive);
  rtl::FreeAndNil(DefaultShadowInactive);
  rtl::UnRegisterClass(&TsSkinManager::StaticClass());
}

}  // namespace skin
