/*
 * Paints a progress bar off-screen and copies the finished picture to the control's canvas in one
 * go. The bitmap starts out in a key colour, takes the interior and the frame lines, then the
 * gradient filling, and the pixels still in the key colour let the background through. The filling
 * is a row of blocks or one smooth strip, lying or standing, and its length comes in as a pixel
 * count. The start values set on construction are repeated as defaults in the property table,
 * which start-up code has to register before the class can be streamed.
 */
#include "controls/JvXPProgressBar.h"

#include <algorithm>

#include "controls/JvLibUtils.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/GdiRect.h"

RTL_IMPLEMENT_CLASS(controls::TJvCustomXPProgressBar)
RTL_IMPLEMENT_CLASS(controls::TJvXPProgressBar)

namespace controls {

namespace {

constexpr TColor kKeyColor = 16711935;  // magenta
constexpr TColor kMidGrey = 12500670, kDarkGrey = 6842472, kLightGrey = 15724527;

}  // namespace

// BarColorFrom, BarColorTo, Color and ParentColor must agree with the defaults in the property
// table below: a property equal to its default is normally not written to a form, so loading
// relies on the value set here.
void TJvCustomXPProgressBar::Construct() {
  inherited::Construct();
  SetStep(7);
  SetParentColor(false);
  SetColor(gui::clWindow);
  SetBarColorFrom(3265321);
  SetBarColorTo(11399085);
}

// BarSize is the filled length in pixels along the bar. It is a by-value copy, and the block loops
// count it down.
void TJvCustomXPProgressBar::DrawBar(TCanvas* ACanvas, Integer BarSize) {
  const Integer w = Width(), h = Height();
  TColor back = gui::clBtnFace;
  if (Parent()) back = Parent()->Color();
  else if (gui::TCustomForm* form = gui::GetParentForm(this)) back = form->Color();

  auto bmp = rtl::CreateOwned<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(w, h);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetStyle(gui::bsSolid);
  c->Brush()->SetColor(kKeyColor);
  // Interior and frame cover all of this but the four corner pixels.
  c->FillRect(gui::Rect(0, 0, w, h));
  c->Brush()->SetColor(Color());
  c->FillRect(gui::Rect(3, 2, w - 3, h - 2));

  struct TLine {
    Integer X1, Y1, X2, Y2;
    TColor Colour;
  };
  // LineTo leaves out the end point and later lines paint over earlier ones, so the order matters.
  // With h = 20, column 0 gets mid grey in rows 1 to 18, then dark grey in rows 2 to 17: rows 1
  // and 18 stay mid grey, and rows 0 and 19 keep the key colour.
  const TLine frame[] = {
      {0, 1, 0, h - 1, kMidGrey},           {0, 2, 0, h - 2, kDarkGrey},
      {w - 1, 1, w - 1, h - 1, kMidGrey},   {w - 1, 2, w - 1, h - 2, kDarkGrey},
      {1, 0, 1, h, kMidGrey},               {1, 1, 1, h - 1, kDarkGrey},
      {1, 2, 1, h - 2, kMidGrey},           {w - 2, 0, w - 2, h, kMidGrey},
      {w - 2, 1, w - 2, h - 1, kDarkGrey},  {w - 2, 2, w - 2, h - 2, kMidGrey},
      {2, 0, 2, h, kDarkGrey},              {2, 1, 2, h - 1, kMidGrey},
      {2, 3, 2, h - 1, kLightGrey},         {w - 3, 0, w - 3, h, kDarkGrey},
      {w - 3, 1, w - 3, h - 1, kMidGrey},   {w - 3, 3, w - 3, h - 1, kLightGrey},
      {3, 0, w - 3, 0, kDarkGrey},          {3, 1, w - 3, 1, kMidGrey},
      {3, 2, w - 3, 2, kLightGrey},         {3, h - 1, w - 2, h - 1, kDarkGrey},
      {3, h - 2, w - 3, h - 2, kLightGrey},
  };
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(gui::psSolid);
  for (const TLine& l : frame) {
    c->Pen()->SetColor(l.Colour);
    c->MoveTo(l.X1, l.Y1);
    c->LineTo(l.X2, l.Y2);
  }

  const bool vertical = Orientation() == pbVertical;
  // Fills a block in two halves with the colours swapped, so that it mirrors about its middle. An
  // odd pixel goes to the second half: a height of 13 splits into 6 and 7.
  auto paintBlock = [&](gui::TRect b) {
    if (win::IsRectEmpty(&b)) return;
    if (!vertical) {
      const Integer mid = b.top + (b.bottom - b.top) / 2;
      FillGradient(c, gui::Rect(b.left, b.top, b.right, mid), BarColorFrom(), BarColorTo(), 1, 255);
      FillGradient(c, gui::Rect(b.left, mid, b.right, b.bottom), BarColorTo(), BarColorFrom(), 1, 255);
    } else {
      const Integer mid = b.left + (b.right - b.left) / 2;
      FillGradient(c, gui::Rect(b.left, b.top, mid, b.bottom), BarColorFrom(), BarColorTo(), 3, 255);
      FillGradient(c, gui::Rect(mid, b.top, b.right, b.bottom), BarColorTo(), BarColorFrom(), 3, 255);
    }
  };
  // Blocks are s - 2 pixels long with 2-pixel gaps, s = BlockSize - 2. A
  // block size past the bar's length paints as that length. Once a block
  // comes out empty (a block size of 4 or less, or the bar's end reached)
  // no later one can show, and the loop ends there: with a step of 0 or
  // less it would never end otherwise.
  const Integer block = std::clamp(BlockSize(), 0, vertical ? h : w);
  const Integer s = block - 2;
  if (!vertical && !Smooth()) {
    // For a block size of 12 the first block spans x = 4 to 11, 8 pixels, and the next starts at
    // 14.
    gui::TRect b = gui::Rect(4, 3, block, h - 3);
    // A started block is painted whole, not cut to BarSize. With s = 10, a BarSize of 32 gives
    // three blocks (32, 22, 12) and 33 gives four.
    while (BarSize > 2) {
      // The frame's inner edge cuts the last block; one starting at or past it becomes empty and
      // ends the loop.
      if (b.right > w - 3) b.right = w - 3;
      if (win::IsRectEmpty(&b)) break;
      paintBlock(b);
      win::OffsetRect(&b, s, 0);
      BarSize -= s;
    }
  } else if (!vertical) {
    gui::TRect b = gui::Rect(3, 2, w - 3, h - 2);
    b.right = b.left + BarSize;
    // The inset leaves BarSize - 2 pixels: 50 paints x = 4 to 51, and 2 or less paints nothing.
    win::InflateRect(&b, -1, -1);
    b.right = std::min(b.right, w - 3);
    paintBlock(b);
  } else if (!Smooth()) {
    // The same blocks, counted from the bottom up: with h = 100 and a block size of 12 the first
    // covers rows 89 to 96.
    gui::TRect b = gui::Rect(3, h - block + 1, w - 3, h - 3);
    while (BarSize > 2) {
      if (b.top < 3) b.top = 3;
      if (win::IsRectEmpty(&b)) break;
      paintBlock(b);
      win::OffsetRect(&b, 0, -s);
      BarSize -= s;
    }
  } else {
    gui::TRect b = gui::Rect(3, 2, w - 3, h - 2);
    // The limit applies before the inset here, so a full strip ends at row 4, while blocks may
    // reach row 3.
    b.top = std::max(b.bottom - BarSize, 3);
    win::InflateRect(&b, -1, -1);
    paintBlock(b);
  }

  // The key pixels show the background: the frame's cut corners take the
  // parent's colour.
  ACanvas->Brush()->SetStyle(gui::bsSolid);
  ACanvas->Brush()->SetColor(back);
  ACanvas->FillRect(gui::Rect(0, 0, w, h));
  DrawWithKeyColor(ACanvas, 0, 0, bmp.get(), kKeyColor);
}

namespace {

using P = TJvXPProgressBar;
constexpr rtl::TPropInfo kXPProgressBarProps[] = {
    rtl::Prop<&P::Align, &P::SetAlign>("Align", gui::alNone),
    rtl::Prop<&P::Anchors, &P::SetAnchors>("Anchors").StoredIf<&P::IsAnchorsStored>(),
    rtl::Prop<&P::BarColorFrom, &P::SetBarColorFrom>("BarColorFrom", 3265321).WithType(&gui::TColorType),
    rtl::Prop<&P::BarColorTo, &P::SetBarColorTo>("BarColorTo", 11399085).WithType(&gui::TColorType),
    rtl::Prop<&P::Color, &P::SetColor>("Color", gui::clWindow).WithType(&gui::TColorType).StoredIf<&P::IsColorStored>(),
    rtl::Prop<&P::Constraints, &P::SetConstraints>("Constraints"),
    rtl::Prop<&P::DragCursor, &P::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&P::DragKind, &P::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&P::DragMode, &P::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&P::Enabled, &P::SetEnabled>("Enabled", true).StoredIf<&P::IsEnabledStored>(),
    rtl::Prop<&P::Max, &P::SetMax>("Max", 100),
    rtl::Prop<&P::Min, &P::SetMin>("Min", 0),
    rtl::Prop<&P::Orientation, &P::SetOrientation>("Orientation", pbHorizontal),
    rtl::Prop<&P::ParentColor, &P::SetParentColor>("ParentColor", false),
    rtl::Prop<&P::ParentShowHint, &P::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&P::Position, &P::SetPosition>("Position", 0),
    rtl::Prop<&P::ShowHint, &P::SetShowHint>("ShowHint").StoredIf<&P::IsShowHintStored>(),
    rtl::Prop<&P::Smooth, &P::SetSmooth>("Smooth", false),
    rtl::Prop<&P::Visible, &P::SetVisible>("Visible", true).StoredIf<&P::IsVisibleStored>(),
    rtl::Prop<&P::OnClick, &P::SetOnClick>("OnClick").StoredIf<&P::IsOnClickStored>(),
    rtl::Prop<&P::OnDblClick, &P::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&P::OnDragDrop, &P::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&P::OnDragOver, &P::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&P::OnEndDrag, &P::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&P::OnMouseDown, &P::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&P::OnMouseMove, &P::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&P::OnMouseUp, &P::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&P::OnStartDrag, &P::SetOnStartDrag>("OnStartDrag"),
};

}  // namespace

// Only the final class is registered, and its properties go in first.
void InitializeJvXPProgressBar() {
  rtl::RegisterProperties(TJvXPProgressBar::StaticClass(), kXPProgressBarProps);
  rtl::RegisterClasses({&TJvXPProgressBar::StaticClass()});
}

void FinalizeJvXPProgressBar() {}

}  // namespace controls
