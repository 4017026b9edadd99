// The form skin provider: the component a form owns to be skinned as a
// whole. It puts its own window method in front of the form's, answers the
// skin commands for the form, paints caption, frame, menu line, size grip
// and client background from one 32-bit image of the whole window (the
// form image, the cache bitmap of its skin state), and keeps that image up
// to date as the form is shown, activated, sized and retitled. Also the
// set-up of a form for skinning, the property writers, the form's menus,
// the rubber band of border-only moving and sizing, and the handshake with
// an outside skin editor.
//
// The window is cut to the skin's shape, its title buttons, edges and grip
// answer the mouse from the skin's geometry, and its system menu mirrors
// the window menu. With the skin manager's ExtendedBorders a layered border
// window (acBorderForm.h) draws frame and shadow around the form. Hot title
// buttons fade in on windows of their own, a dragged form fades to the
// manager's blend value, and a minimized form shrinks toward the taskbar.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Method.h"
#include "platform/win/kernel/WinTypes.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/sSystemMenu.h"
#include "skin/windows/sTitleButtons.h"

namespace gui {
class TMenuItem;
}

namespace skin {

class TsCommonData;
class TsSkinManager;
class TacScrollWnd;
class TacCtrlAdapter;
class TacThreadedTimer;
class TacMoveTimer;
class TacBorderForm;
class TsMDIForm;

enum TsGripMode : uint8_t { gmNone, gmRightBottom };
enum TsResizeMode : uint8_t { rmStandard, rmBorder };
enum TacAnimEvent : uint8_t { aeShowing, aeHiding, aeSkinChanging };
const rtl::TTypeInfo* TypeInfoOf(TsGripMode);
const rtl::TTypeInfo* TypeInfoOf(TsResizeMode);

using TacNCHitTest = rtl::TMethod<rtl::TMessage&>;
using TAddItemEvent = rtl::TMethod<rtl::TComponent*, bool&, std::string&>;
using TacAfterAnimation = rtl::TMethod<TacAnimEvent>;

// Extra text drawn in the caption after the form's own.
class TacAddedTitle : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacAddedTitle, rtl::TPersistent)
 public:
  TacAddedTitle();
  ~TacAddedTitle() override;
  // Text, font and ShowMainCaption of another added title (the property's
  // writer copies through it).
  void Assign(rtl::TPersistent* Source) override;
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  gui::TFont* Font() const { return FFont; }
  void SetFont(gui::TFont* Value);
  bool ShowMainCaption() const { return FShowMainCaption; }
  void SetShowMainCaption(bool Value);
  // Told of every change (the provider repaints its frame).
  rtl::TNotifyEvent OnChange;

 private:
  void Changed();
  void FontChanged(rtl::TObject*) { Changed(); }
  std::string FText;
  gui::TFont* FFont = nullptr;
  bool FShowMainCaption = true;
};

// The glyph and size of the title icon; an empty glyph shows the form's or
// the application's icon.
class TsTitleIcon : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TsTitleIcon, rtl::TPersistent)
 public:
  TsTitleIcon();
  ~TsTitleIcon() override;
  // Glyph and size of another title icon.
  void Assign(rtl::TPersistent* Source) override;
  gui::TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(gui::TBitmap* Value);
  rtl::Integer Width() const { return FWidth; }
  void SetWidth(rtl::Integer Value) { FWidth = Value; }
  rtl::Integer Height() const { return FHeight; }
  void SetHeight(rtl::Integer Value) { FHeight = Value; }

 private:
  gui::TBitmap* FGlyph = nullptr;
  rtl::Integer FWidth = 0, FHeight = 0;
};

// Skin-state bit 0x400 of a provider's skin data: a menu change arrived
// while the form was updating and is repeated at the end of the update.
constexpr uint16_t ssMenuChangePending = 0x0400;

// Transient states of a provider (StateFlags).
constexpr uint32_t sfSizing = 0x1, sfMoveBlend = 0x80, sfMinimizing = 0x100, sfHideImage = 0x200,
                   sfRestoring = 0x400, sfIconicImage = 0x800, sfSkinChangeCover = 0x1000,
                   sfStretchedV = 0x2000, sfStretchedH = 0x4000, sfActivating = 0x8000;

// The size of the skin editor's preview record (WM_COPYDATA wParam 7):
// the only size the provider hands on to the skin manager.
constexpr win::DWORD EditorPreviewDataSize = 30646;
// The outside skin editor's window title.
inline constexpr const char* SkinEditorTitle = "VazezEdira Dizuvi";

class TsSkinProvider : public rtl::TComponent, public TacProviderLink {
  RTL_DECLARE_CLASS(TsSkinProvider, rtl::TComponent)
 public:
  // AOwner must be a form (EAbort "TsSkinProvider component may be used
  // with forms only!").
  explicit TsSkinProvider(rtl::TComponent* AOwner);
  // The provider a dialog hook makes for a form that has none: it waits for
  // the form's first non-client message before it starts skinning.
  static TsSkinProvider* CreateForHook(gui::TCustomForm* Form);

  void AfterConstruction() override;
  void Loaded() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  virtual void CreateAdapter();
  // Gives the adapted child controls back (skin command 2 to each) and
  // frees the control adapter.
  // The children told of the skin's end may free the form with this
  // provider: false then.
  bool RemoveAdapter();
  void SendToAdapter(rtl::TMessage& Message);
  // What the provider calls out to (the form's own handlers, a title
  // button's, a command it sends the form) may free the form and the
  // provider with it: an rtl::TObjectWatch taken before such a call tells
  // afterwards whether the provider is still there.

  // ---- published
  TacAddedTitle* AddedTitle() const { return FAddedTitle; }
  void SetAddedTitle(TacAddedTitle* Value) { FAddedTitle->Assign(Value); }
  bool AllowExtBorders() const { return FAllowExtBorders; }
  void SetAllowExtBorders(bool Value);
  bool AllowBlendOnMoving() const { return FAllowBlendOnMoving; }
  void SetAllowBlendOnMoving(bool Value) { FAllowBlendOnMoving = Value; }
  gui::TAlignment CaptionAlignment() const { return FCaptionAlignment; }
  void SetCaptionAlignment(gui::TAlignment Value);
  bool DrawNonClientArea() const { return FDrawNonClientArea; }
  void SetDrawNonClientArea(bool Value);
  TsCommonData* SkinData() const { return FSkinData; }
  TsGripMode GripMode() const { return FGripMode; }
  void SetGripMode(TsGripMode Value) { FGripMode = Value; }
  bool MakeSkinMenu() const { return FMakeSkinMenu; }
  void SetMakeSkinMenu(bool Value) { FMakeSkinMenu = Value; }
  const std::string& MenuLineSkin() const { return FMenuLineSkin; }
  void SetMenuLineSkin(const std::string& Value);
  TsResizeMode ResizeMode() const { return FResizeMode; }
  void SetResizeMode(TsResizeMode Value) { FResizeMode = Value; }
  bool ScreenSnap() const { return FScreenSnap; }
  void SetScreenSnap(bool Value) { FScreenSnap = Value; }
  rtl::Integer SnapBuffer() const { return FSnapBuffer; }
  void SetSnapBuffer(rtl::Integer Value) { FSnapBuffer = Value; }
  bool ShowAppIcon() const { return FShowAppIcon; }
  void SetShowAppIcon(bool Value);
  TsTitleButtons* TitleButtons() const { return FTitleButtons; }
  void SetTitleButtons(TsTitleButtons* Value) { FTitleButtons->Assign(Value); }
  TsTitleIcon* TitleIcon() const { return FTitleIcon; }
  void SetTitleIcon(TsTitleIcon* Value) { FTitleIcon->Assign(Value); }
  const std::string& TitleSkin() const { return FTitleSkin; }
  void SetTitleSkin(const std::string& Value);
  bool UseGlobalColor() const { return FUseGlobalColor; }
  void SetUseGlobalColor(bool Value);
  const TacAfterAnimation& OnAfterAnimation() const { return FOnAfterAnimation; }
  void SetOnAfterAnimation(const TacAfterAnimation& Value) { FOnAfterAnimation = Value; }
  const TacNCHitTest& OnExtHitTest() const { return FOnExtHitTest; }
  void SetOnExtHitTest(const TacNCHitTest& Value) { FOnExtHitTest = Value; }
  const TAddItemEvent& OnSkinItem() const { return FOnSkinItem; }
  void SetOnSkinItem(const TAddItemEvent& Value) { FOnSkinItem = Value; }

  // ---- state
  // Transparent corner rectangles cut out of the window region, in form
  // image coordinates.
  TAOR RegionRects;
  bool RegionOutdated = true;
  rtl::Integer HotHitCode = 0;
  gui::TBitmap* ScratchBitmap = nullptr;
  bool ChildrenNeedPaint = false;
  bool HasSysMenuStyle = false;
  bool InitDone = false;
  rtl::Integer UserButtonMaskIndex = -1;
  rtl::Integer RedrawLockCount = 0;
  bool ResetButtons = false;
  bool MenusReady = false;
  gui::TBitmap* GlowImageA = nullptr;
  gui::TBitmap* GlowImageB = nullptr;
  win::RECT PrevClientRect{};
  bool SystemTitleHeight = false;
  rtl::Integer TitleSectionIndex = -1;
  rtl::Integer CaptionSectionIndex = -1;
  TacThreadedTimer* AnimTimer = nullptr;
  bool InitPending = false;
  bool Inactive = false;
  bool CompositionAtCreate = false;
  bool InMenuLoop = false;
  bool ChangingSkin = false;
  uint8_t LastShowKind = 0;
  bool NoAnimation = false;
  bool ShowAnimationPending = false;
  // The window shown with its own show command while the framework holds
  // the form hidden: painted as a shown form until it is hidden.
  win::HWND ShownByWindow = nullptr;
  TacScrollWnd* ScrollAdapter = nullptr;
  TacCtrlAdapter* Adapter = nullptr;  // the child controls' adapters
  TsMDIForm* MDIHelper = nullptr;     // an MDI parent's companion, owned
  gui::TColor SavedFormColor = gui::clNone;  // the form's own, while the skin's colour is on it
  uint32_t StateFlags = 0;
  bool SettingRegion = false;
  bool MenuLineChanged = true;
  win::TWndMethod PrevWindowProc;
  bool CaptionActive = false;
  gui::TBitmap* MenuLineImage = nullptr;
  gui::TCustomForm* HostForm = nullptr;
  rtl::Integer MenuLineCountCache = -1;
  TsSystemMenu* SkinnedSysMenu = nullptr;
  gui::TForm* CaptionCover = nullptr;
  // The frozen picture of the form taken as it hides, for the hide
  // animation to fade; owned until that animation takes it.
  gui::TForm* HideCover = nullptr;
  // The form's whole picture taken before a skin change, which its border
  // window shows meanwhile and the skin-change animation fades out; owned
  // until that animation takes it.
  gui::TBitmap* SkinChangeImage = nullptr;
  win::TWndMethod CaptionCoverPrevProc;
  // The system title buttons, and those of a maximized MDI child shown in
  // an MDI parent's menu line.
  TacTitleButtonData MinimizeBtn, MaximizeBtn, CloseBtn, HelpBtn, MDIMinimizeBtn, MDIRestoreBtn, MDICloseBtn;

  // ---- small operations
  bool HasNonClientArea();
  bool HasStandardBorder();
  bool DrawsMenuLine();
  bool GripVisible();
  bool IsChangingSkin() const { return ChangingSkin; }
  // Both tell the form, whose handlers may free it with this provider:
  // false then.
  bool LockRedraw(bool WithParent);
  bool UnlockRedraw(bool WithParent);
  void RepaintFrame();
  void UpdateScrollAdapter();
  void PaintGrip(win::HDC DC);
  // Tells the outside skin editor the form's window (preview mode only);
  // false when the editor's answer freed the form with this provider.
  bool AnnounceToEditor(win::HWND Handle);

  // ---- the window method
  void FormWindowProc(rtl::TMessage& Message);
  void ShowCaptionCover();
  void HideCaptionCover();

  // ---- set-up, menus, settings
  // Both run the program's handlers, which may free the form with this
  // provider: false then.
  bool PrepareForm();
  bool StartSkinning();
  // False when attaching a menu (its items' changes reach the program's
  // handlers) freed the form with this provider.
  bool SkinFormMenus(bool On);
  bool RefreshMainMenu();
  // The main menu refreshed once (MenusReady): false when the refresh, whose
  // change the form's window hears, freed the form with this provider.
  bool MakeMenusReady();
  void InvalidateMenuLine();
  void InitMenuPopup(rtl::TMessage& Message);
  void SetMDIHelper(bool On);
  void UpdateSysMenuStyle(bool On);
  // Gives the form its border window (On, when it may have one) or frees
  // it. False when the new border's painting freed this provider (OnPaint
  // freeing the form): the caller touches nothing of it then.
  bool UpdateExtBorders(bool On);
  // The extended-border window; nil without extended borders.
  TacBorderForm* ExtBorder = nullptr;
  // Left and width (left, right), top and height (top, bottom) before a
  // double click on an edge of the border window stretched the form.
  win::RECT StretchSaved{};
  // With a border window: how much wider the skin's frame is than the
  // system's, and how much higher its caption; 0 without.
  rtl::Integer BorderFormSideOffset();
  rtl::Integer BorderFormTopOffset();
  // WM_GETMINMAXINFO, passed on first: a maximized form's frame lies off
  // the work area.
  void GetMinMaxInfo(rtl::TMessage& Message);
  // After WM_WINDOWPOSCHANGED: the border window follows the form.
  void BorderFollowsForm(const win::WINDOWPOS* Pos);
  // Frees the animations of the system and user title buttons.
  void StopButtonAnimations();
  // No title button stays hot or pressed, with its hint, fade or glow (the
  // form stops showing them: hidden, disabled, freed, its frame handed
  // back).
  void LetGoOfTitleButtons();
  // A rubber band this form began is taken off the desktop, the form left
  // where it is.
  void CancelResizeFrame();
  void EraseResizeFrame();
  void InitTitleButtonIndexes();

  // ---- title buttons
  TacTitleButtonData* ButtonByHitCode(rtl::Integer Code);
  TsTitleButton* UserButtonByHitCode(rtl::Integer Code);
  // Whether the frame shows the system button of Code now (its border icon
  // may have gone since it was placed); true for any other code.
  bool ShowsSystemButton(rtl::Integer Code);
  // The hit code of the title button at place At (1 the close button, then
  // leftwards as TitleButtonAt counts them: maximize, minimize, help and
  // the user's buttons, each only where it is shown); a system button that
  // cannot act now reads as caption; 0 for a place with no button that
  // answers.
  rtl::Integer TitleButtonCode(rtl::Integer At, bool Iconic);
  void PaintTitleButtons();
  void PlaceTitleButton(TacTitleButtonData& Button, rtl::Integer Image, TsTitleButton* User, bool Enabled);
  void RepaintTitleButton(rtl::Integer Code);
  // A hot minimize, maximize or close button glows when the skin gives it
  // a glow size (BICONCLOSEGLOW ...) and glowing is allowed; any other
  // state takes the glow away.
  void UpdateButtonGlow(rtl::Integer Code, TacTitleButtonData& Button, rtl::Integer Image);
  // Draws the button of Code in State into Target with its top-left at
  // (X, Y), over the clean caption under it, as the frame shows it; false
  // when there is nothing to draw.
  bool DrawTitleButton(rtl::Integer Code, rtl::Integer State, gui::TBitmap* Target, rtl::Integer X, rtl::Integer Y);
  // The skin image the button of Code shows now (-1: none).
  rtl::Integer TitleButtonImage(rtl::Integer Code);
  void SetHotButton(rtl::Integer Code, bool Repaint);
  void SetPressedButton(rtl::Integer Code);
  // The hot or pressed button of Code goes back to normal, its hint away.
  void LetGoOfButton(rtl::Integer Code, bool Repaint);
  rtl::Integer TitleButtonsWidth();
  rtl::Integer SystemButtonWidth(const TacTitleButtonData& Button);
  rtl::Integer UserButtonWidth(TsTitleButton* Button);
  rtl::Integer TitleButtonHeight();
  rtl::Integer ButtonSpacing();
  bool ShowsMDIChildButtons();
  rtl::Integer MDIButtonWidth();
  rtl::Integer MDIButtonHeight();
  // The maximized child's minimize, restore and close buttons at the right
  // end of the last menu line.
  void PaintMDIChildButtons();
  // The restore image (GLOBALINFO's, else the form section's).
  rtl::Integer RestoreImageIndex();
  void SaveTitleArea(bool Whole);
  void RestoreTitleArea();
  // The system menu's answers (false without one).
  bool VisibleClose();
  bool VisibleMax();
  bool VisibleMin();
  bool EnabledMax();
  bool EnabledMin();
  bool EnabledRestore();

  // ---- the mouse, system commands, moving
  rtl::Integer HitTest(rtl::TMessage& Message);
  // Whether P (form-image coordinates) lies on the shown size grip (or in
  // the square between two skinned scroll bars).
  bool InGrip(const win::POINT& P);
  rtl::Integer TitleButtonAt(const win::POINT& P);
  void ShowSystemMenu(rtl::Integer X, rtl::Integer Y);
  // The window's own system menu, its items enabled by the same rules as
  // the skinned one's (when popups are not skinned).
  void EnableNativeSysMenuItems(win::HMENU Menu);
  // Fades the form to the manager's blend value and runs the system's move
  // loop; the form's own look comes back when it ends.
  void StartMoveBlending();
  void EndMoveBlending();
  // The minimize and restore animations (the manager's Minimizing effect).
  void StartMinimizeAnimation();
  bool StartRestoreAnimation();
  void BeginResizeFrame(rtl::Integer X, rtl::Integer Y);
  void DrawResizeFrame(rtl::Integer X, rtl::Integer Y);
  // False when the form's handling of the move freed it and the provider.
  bool EndResizeFrame(rtl::Integer X, rtl::Integer Y);
  static bool MenuItemHasText(win::HMENU Menu, win::UINT Item, win::UINT Flags);
  // An item of the MDI parent's window menu naming a child (Tag 0x200 +
  // its index): brings that child to the front.
  void MDIChildItemClick(rtl::TObject* Sender);
  // The window-menu items the last opening added, known by identity: the
  // program's own items may carry any Tag.
  std::vector<std::pair<gui::TMenuItem*, rtl::TObjectWatch>> WindowMenuEntries;
  bool ShowsMaximizedMDIChild();
  // Shows the caption-corner form (MDIIconsForm) over the right end of the
  // menu line while a menu loop runs.
  void ShowMDIIconsForm();
  void CaptionCoverWndProc(rtl::TMessage& Message);
  void CaptionCoverPaint(rtl::TObject*) {}

  // ---- frame geometry
  rtl::Integer SysFrameWidth();          // top frame width
  rtl::Integer FrameWidth();             // frame width (with the extended value)
  rtl::Integer SystemFrameWidth();       // without it
  rtl::Integer FrameWidthPlusBorder();   // side thickness
  rtl::Integer FrameHeightPlusBorder();  // bottom thickness
  rtl::Integer CaptionHeight(bool Extended = true);
  rtl::Integer MenuItemHeight();
  bool HasVisibleMenu();
  rtl::Integer MenuLineCount();
  void GetShadowSize(win::RECT& R);
  // Where the caption ends in the form image (below the top shadow): the
  // menu line's first row.
  rtl::Integer CaptionBottom();
  rtl::Integer FormImageWidth();
  rtl::Integer FormImageHeight();
  rtl::Integer HeaderHeight();
  rtl::Integer OffsetX();
  rtl::Integer OffsetY();
  rtl::Integer FormColor();
  rtl::Integer FormStateIndex();
  bool CacheSizeChanged();
  rtl::Integer MaximizedTitleShift();

  // ---- the window region
  void BuildRegionRects();
  // The form's rectangle at (X, Y) less the corner rectangles; the caller
  // owns it.
  win::HRGN MakeRegion(rtl::Integer X, rtl::Integer Y);
  // Sets the window region; false when there was nothing to set (refused,
  // not wanted, or the same region as the window has).
  bool UpdateRegion(bool Redraw);
  void RemoveRegion(bool Redraw);
  std::string TitleSkinName() const { return FTitleSkin.empty() ? "FORMTITLE" : FTitleSkin; }
  rtl::Integer TitleSkinIndex();
  bool ShowsTitleIcon();
  void TitleIconRect(win::RECT& R);
  void GripPosition(rtl::Integer MaskIndex, win::POINT& P);
  void FormScreenOrigin(win::POINT& P);
  void ScreenToFormPoint(rtl::Integer X, rtl::Integer Y, win::POINT& P);

  // ---- painting
  // False when a handler it called (an item's drawing, OnPaint) freed the
  // provider: the caller must not touch it or its form any more.
  bool PaintFormCache();
  void PaintTitleIcon();
  void PaintCaptionText(bool OnImagePixels);
  // Where the caption text goes in the image, before it is measured.
  win::RECT CaptionTextRect();
  void PaintNonClient();
  bool CopyFrameToDC(win::HDC DC);
  void PaintClientArea(rtl::TMessage& Message);
  void EraseClientArea(win::HDC DC);
  bool PaintClientBackground(win::HDC DC, bool RepaintChildren);
  void RepaintMenuItem(gui::TMenuItem* Item, const win::RECT& R, uint32_t State);
  void PaintCaptionCorner(rtl::TObject* Target);
  // How many times the form image was painted anew (not copied) since the
  // provider was made.
  rtl::Integer ImagePaintCount = 0;

  // ---- TacProviderLink
  TsSkinManager* ProviderManager() override;
  void SetInAnimation(bool Value) override { ChangingSkin = Value; }
  bool DrawsNonClientArea() override { return FDrawNonClientArea; }
  void UpdateFrame() override;
  win::HWND BorderWindow() override;
  void PrepareCover() override;
  void ShowCover() override;
  void RepaintBorderWindow() override;
  void SetChanging(bool Value) override;
  void StartMinimizing() override { StartMinimizeAnimation(); }
  bool StartRestoring() override { return StartRestoreAnimation(); }
  void ReleaseBorderWindow() override;
  bool ClearHiddenImage() override;
  void ShowRestored() override;
  void AnimateHideNow() override;
  // The border window held (its showing flag set) showing the whole form
  // image, client included, for the hide animation.
  void ShowWholeOnBorder();

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  bool Designing() const;
  bool FormDestroying() const;
  bool FormShowing() const;
  // Shown with the window's own show command while the framework holds the
  // form hidden, and not hidden since.
  bool ShownBehindFramework() const override;
  bool Skinned(bool CheckManager = true) const;
  TsSkinManager* Manager() const;
  // Hands the message to the form's own window method: false when the
  // provider did not outlive it.
  bool PassOn(rtl::TMessage& Message);
  // The skin commands a provider answers whatever its state: true when
  // handled (not passed on).
  bool HandleStateIndependentCommand(rtl::TMessage& Message);
  void HandleUnskinnedCommand(rtl::TMessage& Message);
  void HandleSkinnedCommand(rtl::TMessage& Message);
  void SkinRemoved(rtl::TMessage& Message);
  void SkinLoadedFirst();
  void SkinLoadedAgain();
  void SkinRefresh();
  void AnswerBackground(rtl::TMessage& Message);
  void ApplyGlobalColor();
  // The skinned state's window method: the mouse first, then one handler
  // a message (sSkinProvider_Messages.cpp).
  void HandleSkinnedMessage(rtl::TMessage& Message);
  // The non-client mouse, system commands and moving: true when handled.
  bool HandleMouseMessage(rtl::TMessage& Message);
  void WMNCHitTest(rtl::TMessage& Message);
  void WMNCLButtonDown(rtl::TMessage& Message);
  void WMNCLButtonUp(rtl::TMessage& Message);
  void WMNCLButtonDblClk(rtl::TMessage& Message);
  void WMNCRButtonUp(rtl::TMessage& Message);
  void WMMouseMove(rtl::TMessage& Message);
  void WMSysCommand(rtl::TMessage& Message);
  void MDIChildSysCommand(rtl::TMessage& Message);
  void WMWindowPosChanging(rtl::TMessage& Message);
  void WMWindowPosChanged(rtl::TMessage& Message);
  // Whether a hiding form fades (the manager's FormHide effect with frames
  // to show, layered windows, the frame drawn, no animation held back).
  bool HidesAnimated();
  // False when the provider did not outlive the command.
  bool SendSysCommand(win::WPARAM Command);
  void AfterUnskinnedMessage(rtl::TMessage& Message);
  void WaitForSkinChange();
  // ---- the skinned state's message handlers
  void WMNCCreate(rtl::TMessage& Message);
  void WMCreate(rtl::TMessage& Message);
  void CMVisibleChanged(rtl::TMessage& Message);
  void CMShowingChanged(rtl::TMessage& Message);
  void CMEnabledChanged(rtl::TMessage& Message);
  void WMNCPaint(rtl::TMessage& Message);
  void WMPaint(rtl::TMessage& Message);
  void WMEraseBkgnd(rtl::TMessage& Message);
  void WMPrint(rtl::TMessage& Message);
  void WMSetText(rtl::TMessage& Message);
  void WMSetIcon(rtl::TMessage& Message);
  void WMSysColorChange(rtl::TMessage& Message);
  void WMSettingChange(rtl::TMessage& Message);
  void WMSetRedraw(rtl::TMessage& Message);
  void WMNCActivate(rtl::TMessage& Message);
  void WMActivate(rtl::TMessage& Message);
  void WMShowWindow(rtl::TMessage& Message);
  void WMClose(rtl::TMessage& Message);
  void WMQueryEndSession(rtl::TMessage& Message);
  // Whether a form hidden with these window positions fades after it.
  bool FadesAsItHides(const win::WINDOWPOS* Pos);
  // A show without activation draws the caption inactive; false when the
  // provider went meanwhile.
  bool ShownInactive(const win::WINDOWPOS* Pos);
  // Readies a form shown behind the framework's back as a framework show
  // does; false when the provider went meanwhile.
  bool PrepareShownByWindow();
  void WMSize(rtl::TMessage& Message);
  void InvalidateClientCorners();
  void SizeKeptImage(rtl::TMessage& Message);
  void SizeChangedImage(rtl::Integer Width, rtl::Integer Height);
  void WMMove(rtl::TMessage& Message);
  void WMSizing(rtl::TMessage& Message);
  void WMExitSizeMove(rtl::TMessage& Message);
  void WMActivateApp(rtl::TMessage& Message);
  void WMStyleChanged(rtl::TMessage& Message);
  void WMChildActivate(rtl::TMessage& Message);
  void WMMeasureItem(rtl::TMessage& Message);
  void WMContextMenu(rtl::TMessage& Message);
  void WMEnterMenuLoop(rtl::TMessage& Message);
  void WMExitMenuLoop(rtl::TMessage& Message);
  void CMMenuChanged(rtl::TMessage& Message);
  void WMParentNotify(rtl::TMessage& Message);
  void WMNotify(rtl::TMessage& Message);
  void CMControlListChange(rtl::TMessage& Message);
  void CMFloat(rtl::TMessage& Message);
  void CMParentColorChanged(rtl::TMessage& Message);
  void EditorMessage(rtl::TMessage& Message);
  void EditorCopyData(rtl::TMessage& Message);
  void PaintMenuLine(const win::RECT& Shadow, rtl::Integer State);
  // The skin's MDIAREA where an MDI parent's client window lies.
  void PaintMDIArea(rtl::Integer State);
  // Draws a maximized MDI child's icon where its window menu sits in the
  // menu bar; answers how many native items that takes (0 or 1).
  rtl::Integer PaintMDIChildIcon(win::HMENU Menu);
  void WMMDIActivate(rtl::TMessage& Message);
  // The caption bar: the title section (unless left out), the title icon
  // and the title-bar strip behind the system buttons.
  void PaintCaptionBar(rtl::Integer State, bool WithTitleSection = true);
  // With a border window: the skin's shadow and extended frame around the
  // image ("BORDERMODE" 1: the whole frame with its caption bar and text).
  void PaintExtendedFrame();
  // "BORDERMODE" 0: the corners of the form's own frame that its masks cut
  // away show the template's shadow there.
  void FixExtendedCorners(gui::TBitmap* Template);
  bool CallOnPaintIntoImage();
  void AddedTitleChanged(rtl::TObject* Sender);

  bool FAllowExtBorders = true;
  bool FAllowBlendOnMoving = true;
  gui::TAlignment FCaptionAlignment = gui::taLeftJustify;
  bool FDrawNonClientArea = true;
  TsCommonData* FSkinData = nullptr;
  TsGripMode FGripMode = gmNone;
  bool FMakeSkinMenu = false;
  std::string FMenuLineSkin;
  TsResizeMode FResizeMode = rmStandard;
  bool FScreenSnap = false;
  rtl::Integer FSnapBuffer = 10;
  bool FShowAppIcon = true;
  TsTitleButtons* FTitleButtons = nullptr;
  TsTitleIcon* FTitleIcon = nullptr;
  std::string FTitleSkin;
  bool FUseGlobalColor = true;
  TacAddedTitle* FAddedTitle = nullptr;
  TacAfterAnimation FOnAfterAnimation;
  TacNCHitTest FOnExtHitTest;
  TAddItemEvent FOnSkinItem;
  bool FHooked = false;
  bool FEditorAnnounced = false;
  // Whether the form keeps its own region (it answers SM_NOREGION), asked
  // once.
  bool RefusesRegion();
  bool FRegionAsked = false, FRefusesRegion = false;
};

// Repaints the MDI parent's menu line, client and frame (with Frame also
// its border window) after its children changed.
void RefreshMDIParentFrame(bool Frame);

// ---- unit variables shared by all providers
extern TsSkinProvider* MDIParentProvider;
extern TsSkinProvider* CurrentMDIChildProvider;
extern gui::TForm* MDIIconsForm;
extern bool TitleButtonPressed;
extern bool OpenMaximizedPending;
extern bool EditorPreviewMode;
extern win::HWND EditorPreviewHandle;
extern bool CopyDataBusy;
extern bool IconicPreviewEnabled;
extern bool ShutdownRequested;
extern rtl::Integer BusyCounter;
extern bool ResizeActive, ResizeFirstMove, ResizeMoving;
extern rtl::Integer ResizeHitKind;
extern win::RECT ResizeRect;
extern win::POINT ResizeLastPos;
extern win::POINT ResizeMinSize;
// How long, at most, hiding a form waits for a skin change to end, in
// milliseconds.
extern rtl::Integer SkinChangeWaitLimit;

// The kinds of form a provider tells apart, and the frame repaint it asks
// of a form (WM_NCPAINT, when the form has a window).
bool IsMDIChild(gui::TCustomForm* Form);
bool IsMDIForm(gui::TCustomForm* Form);
bool IsMainForm(gui::TCustomForm* Form);
void SendNCPaint(gui::TCustomForm* Form);
// The form's AutoScroll property, false while the form publishes none.
bool FormAutoScroll(gui::TCustomForm* Form);
rtl::Integer GetWindowWidth(win::HWND Wnd);
rtl::Integer GetWindowHeight(win::HWND Wnd);
rtl::Integer GetClientWidth(win::HWND Wnd);
rtl::Integer GetClientHeight(win::HWND Wnd);
bool MaskIsSingleFrame(rtl::Integer Index, TsSkinManager* Manager);

// ---- frame metrics, layered windows, desktop composition
bool HasSizingFrame(win::HWND Wnd);
// The system's caption height for the form's border style (small for tool
// windows that are not minimized), asked of the system once.
rtl::Integer FormCaptionHeight(gui::TCustomForm* Form);
// Makes the window layered with alpha 1 (true), or takes the layered style
// and WS_VISIBLE away (false). Without layered windows a request to layer
// changes nothing and answers false.
bool MakeWindowLayered(win::HWND Wnd, bool On);
// Shows the bitmap (nil: nothing) in the layered window with its per-pixel
// alpha times Alpha, at Dest or where the window is.
void UpdateLayeredFromBitmap(win::HWND Wnd, gui::TBitmap* Bmp, rtl::Integer Alpha, const win::POINT* Dest);
// A topmost borderless form showing a frozen copy of the window, with its
// region; the caller frees it.
gui::TForm* CreateCoverForm(win::HWND Wnd);
// The whole form, frame, client and child windows, into Bmp, opaque (with
// a border window only the client and menu line: the shadow keeps its
// alpha). False when the painting freed the provider (and its form).
bool CopyFormImage(gui::TBitmap* Bmp, TsSkinProvider* Provider);
// The skin's "CAPTION" section (Section) as a band behind a caption text
// whose rectangle in Image is Text, over a copy of the image's top
// TitleHeight rows, in State.
void PaintCaptionBand(gui::TBitmap* Image, TsSkinManager* Manager, rtl::Integer Section, const win::RECT& Text,
                      rtl::Integer TitleHeight, rtl::Integer State);
// The shadow and outer frame of a window with extended borders, from the
// manager's active or inactive template, around the whole image.
void PaintExtendedShadow(gui::TBitmap* Image, TsSkinManager* Manager, const win::RECT& Shadow, bool Active);
// The pixel correction of a caption band that a 32-bit program on a 64-bit
// system without desktop composition needs (Wow64NoComposition): the
// see-through coloured pixels of Band (text edges) made denser.
void CorrectCaptionBand(gui::TBitmap* Image, const win::RECT& Band);
// The glow of a hot minimize, maximize or close button where the skin
// gives one: Rect in the owner's image, whose top-left corner is at Origin
// on the screen. The glow's id, -1 when none shows.
rtl::Integer ShowTitleButtonGlow(TsSkinManager* Manager, rtl::Integer Code, const win::RECT& Rect, rtl::Integer Image,
                                 win::HWND Owner, const win::POINT& Origin);
// Blending while moving a form or dialog: the timer (owned by Owner, not
// yet enabled) that fades Wnd from Current to the manager's blend value
// (to 255 when not Allowed); nil when the effect is off.
TacMoveTimer* CreateMoveTimer(rtl::TComponent* Owner, win::HWND Wnd, TsSkinManager* Manager, uint8_t Current,
                              bool Allowed);
// Makes the window layered at full alpha, and back, under a cover so that
// the change does not flicker; the end also stops the timer.
void BeginWindowBlend(win::HWND Wnd);
void EndWindowBlend(win::HWND Wnd, TacThreadedTimer* Timer);
win::HWND FindTaskbarWindow();
bool LoadDwmApi();
win::HRESULT CallDwmSetWindowAttribute(win::HWND Wnd, win::DWORD Attribute, const void* Value, win::DWORD Size);
void SetDwmTransitionsDisabled(win::HWND Wnd, bool Flag);
// Fits a thumbnail box to the source's aspect (nearest, ties to even);
// false when a side comes out 0.
bool IconicThumbnailSize(rtl::Integer SourceWidth, rtl::Integer SourceHeight, rtl::Integer& Width,
                         rtl::Integer& Height);
bool SetIconicThumbnail(win::HWND Wnd, TsSkinProvider* Provider, rtl::Integer Width, rtl::Integer Height);
bool SetIconicLivePreview(win::HWND Wnd, TsSkinProvider* Provider);
void InvalidateIconicBitmaps(win::HWND Wnd);

// When Buffer > |Value + Delta - Edge|, Value := Edge - Delta: strictly
// closer than the buffer snaps.
void SnapCoordinate(rtl::Integer& Value, rtl::Integer Edge, rtl::Integer Buffer, rtl::Integer Delta);
// The work area of the monitor the form is on.
win::RECT MonitorWorkArea(gui::TCustomForm* Form);

void InitializesSkinProvider();
void FinalizesSkinProvider();

}  // namespace skin
