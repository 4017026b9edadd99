// The skin state every skinned thing keeps (a control, a window adapter, a
// form's skin provider): its section and manager, the indexes of its
// section and images in the skin data, its cached image, its hot, focus
// and update flags, and the rules that decide when it repaints and whether
// its background is one plain colour. Also its answers to skin commands
// and to the ordinary messages that change that state, and the background
// exchange between a control and its parent (skin command 34).
#pragma once

#include <string>

#include "platform/rtl/Persistent.h"
#include "platform/win/kernel/WinTypes.h"
#include "skin/engine/sSkinCommands.h"

namespace gui {
class TBitmap;
class TControl;
class TCustomForm;
class TWinControl;
}  // namespace gui

namespace skin {

class TsSkinManager;

// The lParam of command 34: the asker fills X, Y, Rect, Fill and DC; the
// answering control fills Kind (0 none, 1 colour, 2 image), Color or Bmp
// with X and Y its own position inside Bmp.
struct TBgRequest {
  gui::TBitmap* Bmp = nullptr;
  rtl::Integer Color = 0;
  rtl::Integer X = 0, Y = 0;
  win::RECT Rect{};
  uint8_t Kind = 0;
  uint8_t Fill = 0;
  win::HDC DC = nullptr;
};

// Skin state bits.
constexpr uint16_t ssUniformBg = 0x0001;
constexpr uint16_t ssPrinting = 0x0200;
constexpr uint16_t ssUpdating = 0x0800;
// Background kinds.
constexpr uint16_t bkWidthVaries = 1, bkHeightVaries = 2, bkTexture = 4;

// Kind codes of controls and their sets.
bool IsColorKind(rtl::Integer KindCode);
bool IsNoHotKind(rtl::Integer KindCode);
bool IsNoGlowKind(rtl::Integer KindCode);
// The section a kind uses when none is set; empty: the owner's class name.
std::string DefaultSectionOfKind(rtl::Integer KindCode);

// Glow windows live in a unit of their own; it fills these at start-up.
// Until then there is no glow: Show answers -1 and Hide only forgets.
struct TGlowSeam {
  // Rectangle and visible part in screen coordinates, section, manager,
  // parent window, opacity, margin, mask name; answers the glow's id.
  rtl::Integer (*Show)(const win::RECT& R, const win::RECT& Visible, const std::string& Section,
                       TsSkinManager* Manager, win::HWND Parent, uint8_t Opacity, rtl::Integer Margin,
                       const std::string& MaskName) = nullptr;
  void (*Hide)(rtl::Integer& GlowId) = nullptr;
  void (*HideAll)() = nullptr;
};
extern TGlowSeam GlowSeam;
// Hides the glow with that id and sets the id to -1.
void HideGlowEffect(rtl::Integer& GlowId);

// Skin providers live in the window layer; it sets this at start-up so
// that the engine can reach a provider's form. Nil: no object is one.
extern gui::TCustomForm* (*ProviderFormOf)(rtl::TPersistent* Object);

// Set by the skin editor's section edits; commands 1 and 13 clear it.
extern bool EditPending;
extern std::string EditedSection;

class TsCommonData : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TsCommonData, rtl::TPersistent)
 public:
  explicit TsCommonData(rtl::TPersistent* AOwner = nullptr, bool CreateCacheBmp = false);
  ~TsCommonData() override;

  // ---- published
  const std::string& SkinSection() const { return FSkinSection; }
  void SetSkinSection(const std::string& Value);
  TsSkinManager* SkinManager() const;
  void SetSkinManager(TsSkinManager* Value);
  bool IsSkinManagerStored() const { return LiveOwnManager() != nullptr; }
  bool CustomColor() const { return FCustomColor; }
  void SetCustomColor(bool Value);
  bool CustomFont() const { return FCustomFont; }
  void SetCustomFont(bool Value);

  // ---- state
  rtl::Integer HueOffset = 0, Saturation = 0;
  rtl::Integer GlowId = -1;
  bool Updating = false;
  TsSkinManager* OwnManager = nullptr;
  // OwnManager while it lives: a manager freed without a skin tells none
  // of its controls, which then follow the default manager.
  TsSkinManager* LiveOwnManager() const;
  rtl::Integer BorderIndex = -1, SectionIndex = -1, TextureIndex = -1, HotTextureIndex = -1;
  bool UrgentPaint = false;
  bool BgChanged = true;
  uint8_t HalfVisible = 1;
  gui::TControl* OwnerControl = nullptr;
  rtl::TPersistent* OwnerObject = nullptr;
  gui::TBitmap* CacheBitmap = nullptr;
  rtl::Integer KindCode = 0;
  bool Focused = false, MouseAbove = false;
  uint16_t SkinState = 0;
  uint16_t BgKind = 0;
  win::HDC PrintDC = nullptr;

  // ---- operations
  // With ActiveSkin the manager's skin must be active too.
  bool Skinned(bool ActiveSkin = false) const;
  void UpdateIndexes();
  void AfterLoad();
  void ChooseDefaultSection();
  void UpdateOwnerColors(bool Repaint);
  void UpdateBgKind();
  bool BackgroundIsComplex();
  void UpdateTransparency(bool TellChildren);
  // An RGB colour.
  rtl::Integer GetStateColor(rtl::Integer State = 0, win::HWND Wnd = nullptr);
  bool ControlIsHot();
  bool DrawsOwnBackground();
  // Both may ask the parent, whose handlers may free this data with its
  // control: whoever goes on after asking checks that it still lives.
  bool PaintingSuspended();
  bool RepaintAllowed();
  // Painting held back (kept in Updating) while the parent is busy; held
  // back too when asking freed this data, which is then touched no more.
  bool HoldPainting();
  // Asked to paint again: painting held back resumes (Updating cleared)
  // and true comes back; false when it was not held back. Gone tells that
  // asking the parent freed this data.
  bool ResumePainting(bool& Gone);
  void BeginUpdate();
  void EndUpdate(bool Repaint);
  void SetUpdating(bool Value) { Updating = Value; }
  // Skin command 8 to a form or a dialog: updating as asked; when painting
  // is held back meanwhile, the background is painted afresh later.
  void SetFrameUpdating(bool Value);
  // Command 38: printing into DC while it is set.
  void SetPrintDC(win::HDC DC);
  void Invalidate();
  void InitCacheBitmap();
  void UpdateGlow(bool HideOnly, win::HWND Wnd = nullptr);
  void AnswerBgRequest(TBgRequest& Request, rtl::Integer State, win::HWND Wnd);
  void GetParentBgInfo(TParentBgInfo& Info);

  // The owner as a windowed control, nil otherwise.
  gui::TWinControl* OwnerWinControl() const;
  // The form of an owning skin provider, nil otherwise.
  gui::TCustomForm* ProviderForm() const;

 private:
  bool OwnerLoading() const;
  bool OwnerDestroying() const;
  void SendToOwner(TSkinCommand Command);

  std::string FSkinSection;
  bool FCustomColor = false, FCustomFont = false;
};

// The skin command message for the data: true when handled (the reply is
// in Message.Result).
bool HandleSkinCommand(rtl::TMessage& Message, TsCommonData* Data);
// Ordinary messages and framework notifications that change the skin state:
// 1 only for WM_UPDATEUISTATE on a skinned owner.
win::LRESULT HandleCommonMessage(rtl::TMessage& Message, TsCommonData* Data);
// WM_CONTEXTMENU: the owner control's popup menu drawn by the skinned menus
// of its manager while the manager is active, plain otherwise.
void AttachOwnerPopup(TsCommonData* Data);

// What lies behind the window, from its parent window.
void GetWindowParentBgInfo(win::HWND Wnd, TParentBgInfo& Info);
rtl::Integer FindParentSectionIndex(gui::TControl* Control, rtl::Integer Default, TsSkinManager* Manager);
// A control's cached image copied onto a device context with its graphic
// or opaque children (or a window's child windows) left out.
void PaintCacheExcludingControls(gui::TWinControl* Control, TsCommonData* Data, const win::RECT& Source,
                                 rtl::Integer OffsetY, rtl::Integer OffsetX, bool RefillCorners, win::HDC DC,
                                 const win::RECT& Clip);
void PaintCacheExcludingWindows(win::HWND Wnd, TsCommonData* Data, const win::RECT& Source, rtl::Integer OffsetY,
                                rtl::Integer OffsetX, bool RefillCorners, win::HDC DC, const win::RECT& Clip);

// Registers the published properties.
void InitializesCommonData();

}  // namespace skin
