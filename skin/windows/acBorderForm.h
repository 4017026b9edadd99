// Extended borders: a borderless layered window, the border window, that
// lies directly behind a skinned form (or dialog) and shows its whole
// skinned image (frame, caption, title buttons, shadow and the skin's
// EXBORDER frame) with per-pixel alpha. The real window keeps only its
// client part (and menu line) visible; the border window's region leaves a
// hole over it. The border window answers hit testing for the frame (the
// shadow is see-through, the frame reads as HTOBJECT so the system does
// nothing by itself) and hands the mouse to its owner, which sizes, moves
// and clicks its title buttons as if its own frame had been hit.
//
// Owners: a TsSkinProvider, reached directly, or any other window adapter
// (the dialog adapter) through TacBorderOwner. The owner calls
// UpdateBorder on every change of position, size, z-order, activation and
// skin; MakeRegion, BorderHitTest and the showing flag are what the
// animations and the owner's mouse handling use.
//
// On the X11 display layered windows are shown opaque (there is no
// compositor under Xvfb): the shadow shows as a dark band there. The
// headless display composes the per-pixel alpha.
#pragma once

#include "platform/framework/Forms.h"
#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
}

namespace skin {

class TsSkinProvider;
class TsCommonData;

// What a border window asks of an owner that is not a form provider (the
// dialog adapter implements it). Coordinates are those of the owner's
// image, whose top-left corner is the border window's.
class TacBorderOwner {
 public:
  virtual ~TacBorderOwner() = default;
  virtual win::HWND BorderOwnerHandle() = 0;
  // The owner's caption height, with the skin's title height (Extended) or
  // the system's.
  virtual rtl::Integer BorderOwnerCaptionHeight(bool Extended) = 0;
  virtual void BorderOwnerIconRect(win::RECT& R) = 0;
  // The owner's state bits (sfSizing ... of sSkinProvider.h).
  virtual uint32_t BorderOwnerState() = 0;
  // The hit code of the title button at a point of the image (HTCLOSE,
  // HTMAXBUTTON, HTMINBUTTON, HTHELP), 0 for none or one that cannot act.
  virtual rtl::Integer BorderOwnerTitleButtonAt(const win::POINT& P) = 0;
  // Makes a title button hot (0 none) and repaints it.
  virtual void BorderOwnerSetHotButton(rtl::Integer Code) = 0;
  virtual void BorderOwnerRepaint() = 0;
  virtual void BorderOwnerStopAnimations() = 0;
  // The client part of the image, cut out of the border window's region.
  virtual void BorderOwnerClientHole(win::RECT& R) = 0;
};

class TacBorderForm : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TacBorderForm, rtl::TPersistent)
 public:
  // Creates the border window at once (hidden); the creator sets
  // CommonData.
  explicit TacBorderForm(TsSkinProvider* Owner);
  explicit TacBorderForm(TacBorderOwner* Owner);

  TsSkinProvider* const Provider;
  TacBorderOwner* const Dialog;
  // The owner's skin state: its image is what the border window shows.
  TsCommonData* CommonData = nullptr;
  // The layered window (Tag -98, never skinned); nil until needed.
  gui::TForm* AForm = nullptr;
  // Set while the border window is being updated or held by an animation:
  // updates are refused meanwhile.
  bool Showing = false;
  // Set while a mouse message over the shadow is handed to the window
  // below.
  bool InMouseMessage = false;
  // The border window's owner before it was given the form's.
  win::HWND ParentHandle = nullptr;

  void CreateBorderWindow();
  void DestroyBorderWindow();
  // Hands the border window (made when missing) over to an animation: its
  // own owner and window procedure back, no longer this object's. The
  // caller owns it; nil without an owner window.
  gui::TForm* DetachWindow();
  // Repaints the owner's image when asked or needed, sizes, places and
  // shows the border window behind its owner with Alpha (0..255). False
  // when the repainting freed the provider or this border (the owner form's
  // OnPaint or a menu item's drawing freed the form or turned extended
  // borders off): the caller touches nothing of the provider, its form or
  // this border then.
  bool UpdateBorder(bool Repaint, rtl::Integer Alpha = 255);
  // The border window's region for a size (0, 0: the present one): the
  // whole image less the client hole; for a zoomed owner only what lies
  // inside the shadows and the outer frame. Nil: no region. The caller
  // owns it.
  win::HRGN MakeRegion(rtl::Integer NewWidth = 0, rtl::Integer NewHeight = 0);
  win::HRGN ClientHoleRegion(rtl::Integer NewWidth, rtl::Integer NewHeight);
  // The hit code of a screen point (a WM_NCHITTEST-shaped message); also
  // makes the title button under it hot.
  rtl::Integer BorderHitTest(rtl::TMessage& Message);
  // A border-window position (X, Y) moved so that the frame it shows (its
  // shadow and the skin's alignment left out) lies on the work area's edges
  // it comes within the provider's snap buffer of; the left and top edges
  // win over the right and bottom ones.
  void SnapPosition(rtl::Integer& X, rtl::Integer& Y);
  rtl::Integer TitleButtonAt(const win::POINT& P);

  // Geometry, in border-window coordinates.
  win::RECT ShadowSize();
  // Where the owner window's left and top edges lie in the image.
  rtl::Integer LeftOffset();
  rtl::Integer TopHeightDelta();
  // Where the owner window's top-left corner lies in the border window (a
  // maximized provider form whose skin title is low lies its own way).
  win::POINT OwnerOffset();

  win::HWND OwnerHandle();
  rtl::Integer OwnerCaptionHeight(bool Extended);
  rtl::Integer OwnerMenuHeight();
  uint32_t OwnerFormState();

 protected:
  void Destruct() override;

 private:
  void BorderWndProc(rtl::TMessage& Message);
  bool InShadow(const rtl::TMessage& Message);
  bool SetBorderCursor(rtl::TMessage& Message);
  void PassShadowMouse(rtl::TMessage& Message);
  void DoubleClick(rtl::TMessage& Message);
  void SetHotButton(rtl::Integer Code);
  void Snap(win::WINDOWPOS& Pos);
  bool OwnerZoomed();
  bool OwnerIconic();
  gui::TBitmap* Image();

  win::TWndMethod FSavedProc;
};

}  // namespace skin
