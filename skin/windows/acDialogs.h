// The skinned standard dialog: the adapter of a system dialog window
// ("#32770") that no framework form owns. It paints the whole dialog
// (frame, caption, title icon and text, title buttons) from the skin's
// "DIALOG" section into one cached image, draws the non-client area and
// the client background from it, cuts the window region from the border
// mask, emulates the title buttons on the frame and shows a skinned
// system menu (TacSystemMenu) instead of the window's own.
//
// The dialog fades in and out with the manager's DialogShow and DialogHide
// animations (acAnimation.h), its hot title buttons fade and glow, and it
// fades while dragged (BlendOnMoving). With the manager's ExtendedBorders
// a layered border window (TacBorderForm) lies behind it and shows the
// frame, caption and shadow; the dialog keeps only its client area. The
// cached image is then the border window's: the dialog's window lies at
// (BorderForm->LeftOffset(), BorderForm->TopHeightDelta()) in it.
#pragma once

#include <string>

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSystemMenu.h"
#include "skin/windows/sTitleButtons.h"

namespace skin {

class TacProvider;
class TacDialogWnd;
class TacBorderForm;
class TacMoveTimer;
struct TBgRequest;

// The skinned popup menu a skinned dialog shows as its system menu.
class TacSystemMenu : public TsCustomSysMenu {
  RTL_DECLARE_CLASS(TacSystemMenu, TsCustomSysMenu)
 public:
  explicit TacSystemMenu(rtl::TComponent* AOwner) : TsCustomSysMenu(AOwner) {}

  bool VisibleClose() override;
  bool VisibleMax() override { return false; }
  bool VisibleMin() override { return false; }
  bool EnabledMax() override { return false; }
  bool EnabledMin() override { return false; }
  bool EnabledRestore() override { return false; }
  void UpdateItems();

  TacDialogWnd* DlgWnd = nullptr;
  // Nil once the item is freed (a handler may clear the menu).
  gui::TMenuItem *ItemRestore = nullptr, *ItemMove = nullptr, *ItemSize = nullptr, *ItemMinimize = nullptr,
                 *ItemMaximize = nullptr, *ItemClose = nullptr;

 protected:
  void Construct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void Send(rtl::TObject* Sender);
};

// Set while a title button is pressed and not yet released, and while a
// window region is being set: both are shared by all dialogs, of which
// only one is handled at a time.
extern bool DialogButtonPressed;
extern bool DialogRegionUpdating;

class TacDialogWnd : public TacScrollWnd, public TacBorderOwner {
  RTL_DECLARE_CLASS(TacDialogWnd, TacScrollWnd)
 public:
  using TacScrollWnd::TacScrollWnd;

  void WndProc(rtl::TMessage& Message) override;
  // Reads the styles, the border kind and the icon, lays out the title
  // buttons and takes WS_SYSMENU off the window (the adapter draws them).
  void Prepare();
  // The window gets WS_SYSMENU back and loses the adapter's region when the
  // adapter lets go of it.
  void RestoreStdColors() override;

  // ---- questions, from the styles read at preparation
  bool HasSystemMenu() const { return (WndStyle & win::WS_SYSMENU) != 0; }
  bool HasMaximizeBox() const { return (WndStyle & win::WS_MAXIMIZEBOX) != 0; }
  bool HasMinimizeBox() const { return (WndStyle & win::WS_MINIMIZEBOX) != 0; }
  bool HasHelpButton() const { return (WndExStyle & win::WS_EX_CONTEXTHELP) != 0; }
  bool CanMaximize();
  bool CanMinimize();
  bool CanRestore();
  bool CloseButtonEnabled();
  bool IsActive() const { return Active; }
  // Kind 1 or 3 with a system menu.
  bool IsFramedDialog() const { return (BorderKind == 1 || BorderKind == 3) && HasSystemMenu(); }

  // ---- geometry
  rtl::Integer CaptionHeight(bool Extended = true);
  rtl::Integer FrameWidth(bool Extended = true);
  rtl::Integer FrameHeight(bool Extended = true);
  rtl::Integer TitleHeight() { return CaptionHeight() + FrameHeight(); }
  // The manager's form shadow with a border form, else none.
  win::RECT GetShadowSize() const;
  // Where the dialog's window lies in its image, and a screen point in the
  // image's coordinates.
  win::POINT ImageOrigin();
  win::POINT ImagePoint(const win::POINT& Screen);
  rtl::Integer OffsetX();
  rtl::Integer OffsetY();
  rtl::Integer TitleButtonWidth(rtl::Integer ImageIndex);
  rtl::Integer TitleButtonHeight(rtl::Integer ImageIndex);
  rtl::Integer TitleButtonsWidth();
  win::RECT TitleIconRect();
  // The skin's extended drawing: a border window and BORDERMODE 1, where
  // the skin's EXBORDER image is the whole frame, caption band included.
  bool ExtendedDrawing() const;
  // How far the title row (icon, text, buttons) moves down in extended
  // drawing: the skin's CENTEROFFSET; 0 otherwise.
  rtl::Integer TitleShift() const;

  // ---- painting and the title buttons
  void PaintCache();
  void InitTitleButtons();
  rtl::Integer HitTest(const win::POINT& WindowPoint);
  void SetHotButton(rtl::Integer Code, bool Repaint = true);
  void SetPressedButton(rtl::Integer Code);
  void RepaintTitleButton(rtl::Integer Code);
  // Shows the glow of a hot button where the skin gives one; hides it
  // otherwise.
  void UpdateButtonGlow(rtl::Integer Code, TacTitleButtonData& Button, rtl::Integer Image);
  // Frees the title buttons' fades.
  void StopButtonAnimations();
  TacTitleButtonData* ButtonByHitCode(rtl::Integer Code);
  void PopupSystemMenu(rtl::Integer X, rtl::Integer Y);
  // Creates or frees the border window (never in design mode).
  void SetExtendedBorders(bool Value);
  // Shows the image again in the border window.
  void RefreshBorder(bool Repaint);

  // ---- the border window's owner
  win::HWND BorderOwnerHandle() override { return WndHandle; }
  rtl::Integer BorderOwnerCaptionHeight(bool Extended) override { return CaptionHeight(Extended); }
  void BorderOwnerIconRect(win::RECT& R) override { R = TitleIconRect(); }
  uint32_t BorderOwnerState() override;
  rtl::Integer BorderOwnerTitleButtonAt(const win::POINT& P) override;
  void BorderOwnerSetHotButton(rtl::Integer Code) override { SetHotButton(Code, true); }
  void BorderOwnerRepaint() override { PaintCache(); }
  void BorderOwnerStopAnimations() override { StopButtonAnimations(); }
  void BorderOwnerClientHole(win::RECT& R) override;

  // Blending while the dialog is dragged by its caption (the manager's
  // BlendOnMoving): runs the system's move loop, then makes it opaque.
  void StartBlendOnMoving();
  void EndBlendOnMoving();
  void PaintNonClient(win::HDC DC = nullptr);
  void PaintBackground(win::HDC DC);
  void RepaintAll();

  // ---- the window region
  void BuildRegionRects();
  // The caller owns the region.
  win::HRGN MakeRegion(rtl::Integer X, rtl::Integer Y);
  void UpdateRegion(bool Redraw);

  // The brush answered for WM_CTLCOLORDLG: one per skin, the adapter's.
  win::HBRUSH DialogBrush();

  TAOR RegionRects;
  rtl::Integer HotHitCode = 0;
  bool Active = true;
  bool PaintForbidden = false;
  rtl::Integer CaptionSectionIndex = -1;
  bool ChildrenMapped = false;
  TacTitleButtonData MinimizeBtn, MaximizeBtn, CloseBtn, HelpBtn;
  win::RECT LastClientRect{};
  win::HICON TitleIcon = nullptr;
  uint32_t WndStateBits = 0;
  win::LONG WndStyle = 0, WndExStyle = 0;
  bool RegionChanged = true;
  // The window's region is the one the adapter set (it goes with the skin).
  bool RegionSet = false;
  win::RECT WndRect{};
  win::SIZE WndSize{};
  uint8_t BorderKind = 1;
  gui::TBitmap* TitleBackground = nullptr;
  TacSystemMenu* SystemMenu = nullptr;
  TacProvider* Provider = nullptr;
  // The picture of the dialog taken when a button closes it, for the hide
  // animation (owned).
  gui::TForm* CoverForm = nullptr;
  // Fades the dialog while it is dragged (owned), nil otherwise.
  TacMoveTimer* MoveTimer = nullptr;
  // The layered border window's owner with extended borders (owned), nil
  // without them.
  TacBorderForm* BorderForm = nullptr;
  bool HasBorderForm() const { return BorderForm != nullptr; }
  // How many brushes the adapter has made for WM_CTLCOLORDLG.
  rtl::Integer BrushesMade = 0;
  // Set once the window is destroyed: the hook's sweep frees the provider.
  bool Destroyed = false;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  // Takes WS_SYSMENU off the window when the dialog has one.
  void TakeSystemMenuStyle();
  void ReadGeometry();
  // The size of the cached image for the window size read last.
  win::SIZE ImageSize();
  std::string ReadWindowText();
  void PaintTitle(rtl::Integer TitleBottom, const win::RECT& Frame);
  // Extended drawing: the EXBORDER frame over the whole image.
  void PaintExtendedFrame();
  void PaintTitleButtons();
  void DrawTitleButton(TacTitleButtonData& Button, rtl::Integer Code, rtl::Integer X);
  rtl::Integer ButtonImage(rtl::Integer Code, bool& Enabled, bool& Forced);
  void PaintFrame(win::HDC DC);
  // The window procedure's handlers, one a message (or a row of them).
  // After the scroll adapter's procedure (inherited), a drag-move or a
  // maximize or restore command and the end of moving tidy the frame.
  void CallInherited(rtl::TMessage& Message);
  void HandleSkinnedCommand(rtl::TMessage& Message);
  // Skin command 34: where the dialog's image lies behind a child.
  void AnswerBackground(TBgRequest* Request);
  void WMSize(rtl::TMessage& Message);
  void WMSetFocus(rtl::TMessage& Message);
  void WMEnableOrSetText(rtl::TMessage& Message);
  void WMPaint(rtl::TMessage& Message);
  void WMEraseBkgnd(rtl::TMessage& Message);
  void WMShowWindow(rtl::TMessage& Message);
  void WMCommand(rtl::TMessage& Message);
  void WMDrawItem(rtl::TMessage& Message);
  void WMNCHitTest(rtl::TMessage& Message);
  void WMNCPaint(rtl::TMessage& Message);
  void WMNCActivate(rtl::TMessage& Message);
  // A press on the frame gets its hit code; false when it is passed on as
  // it is (the border window's code 19).
  bool ResolvePressHitCode(rtl::TMessage& Message);
  void WMNCLButtonDblClk(rtl::TMessage& Message);
  void WMNCRButtonDown(rtl::TMessage& Message);
  void WMNCRButtonUp(rtl::TMessage& Message);
  void WMPrint(rtl::TMessage& Message);
  void WMMouseMove(rtl::TMessage& Message);
  // The boxes or help flag changed: the title buttons follow.
  void WMStyleChanged(rtl::TMessage& Message);
  void WMMouseLeave(rtl::TMessage& Message);
  void DMSetDefID(rtl::TMessage& Message);
  // Message 1326: passed on, then the children mapped and painted again.
  void PassAndRemapChildren(rtl::TMessage& Message);
  // Invalidates where the section's right corner images of the client
  // stood at the last client size.
  void InvalidateClientCorners();
  bool HidesAnimated();
  // What the border window's hit test finds at the message's screen point.
  rtl::Integer BorderHitCode(const rtl::TMessage& Message);
  // Hit code -1 (from the border window) becomes the border window's.
  void ResolveBorderHitCode(rtl::TMessage& Message);
  void WMWindowPosChanged(rtl::TMessage& Message);
  // IDCANCEL or IDYES: the dialog's look is kept for its hide animation.
  void CloseByButton(rtl::TMessage& Message);
  void WMNCLButtonDown(rtl::TMessage& Message);
  void WMNCLButtonUp(rtl::TMessage& Message);
  void SendSysCommand(win::WPARAM Command);
  void FreeBrush();
  win::HBRUSH FBrush = nullptr;
};

// The window text as a wide string.
std::wstring GetWindowTextUnicode(win::HWND Handle);
// Sends the message to every direct child window, in Z-order.
void SendToChildWindows(win::HWND Handle, rtl::TMessage& Message);
// Leaves the visible direct children (but "static" ones with WS_TABSTOP
// and group boxes) out of the DC's clipping region.
void ExcludeChildWindows(win::HDC DC, win::HWND Handle, rtl::Integer DX, rtl::Integer DY);

}  // namespace skin
