/*
 * Implements a panel that draws its own title bar, buttons, border and rounded corners outside its
 * client area, and can collapse to the title or fill its parent. Dispatch takes the messages:
 * WM_NCCALCSIZE reserves the frame, WM_NCPAINT leads to PaintNonClient, and HitTest answers with
 * codes that come back in the mouse messages and decide what a click does. Setters store a value,
 * then ask for a repaint, a new frame or a new region. Painting and hit testing share
 * FButtonRects, which LayoutButtons refreshes for both. Handlers may free the panel during events
 * and sent messages, hence the TObjectWatch guards around them.
 */
#include "controls/xpPanel.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TxpPanel)

namespace controls {

using namespace win;

namespace {
// 0x00RRGGBB (how bitmaps report pixels) as a colour value 0x00BBGGRR.
COLORREF SwapRB(uint32_t rgb) { return COLORREF(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); }
// A + B, stopping at the ends of the integers instead of wrapping: a title
// may be as tall as the largest.
Integer ClampedSum(rtl::Int64 A, rtl::Int64 B) {
  // Added in 64 bits and then clamped, so 2147483647 + 1 stays 2147483647.
  return Integer(std::clamp<rtl::Int64>(A + B, INT32_MIN, INT32_MAX));
}
}  // namespace

const rtl::TTypeInfo* TypeInfoOf(TBGImageAlign) {
  static constexpr const char* kNames[] = {"iaCenter", "iaStretch", "iaTile"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBGImageAlign", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TTitleImageAlign) {
  static constexpr const char* kNames[] = {"tiaCenter", "tiaLeft", "tiaRight", "tiaStretch", "tiaTile"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTitleImageAlign", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TTitleButton) {
  static constexpr const char* kNames[] = {"tbClose", "tbMinimize", "tbMaximize"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTitleButton", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TTitleButtons) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TTitleButton>("TTitleButtons");
  return &kInfo;
}

// ---- life ----

void TxpPanel::Construct() {
  inherited::Construct();
  FTitleFont = rtl::Create<gui::TFont>();
  FTitleFont->SetStyle({gui::fsBold});
  FTitleFont->SetColor(gui::clNavy);
  // Connected only after the style and colour are set, so these first changes do not call
  // TitleFontChanged; later changes to the font object do, and repaint the title.
  FTitleFont->SetOnChange(rtl::TNotifyEvent(this, &TxpPanel::TitleFontChanged));
  FTitleImage = rtl::Create<TBitmap>();
  FBGImage = rtl::Create<TBitmap>();
  SetBounds(Left(), Top(), 180, 60);
  SetBorderStyle(gui::bsNone);
  SetCaption("xpPanel");
}

void TxpPanel::Destruct() {
  // Each release on its own: one failing does not keep the others.
  for (rtl::TObject** o : {reinterpret_cast<rtl::TObject**>(&FTitleFont), reinterpret_cast<rtl::TObject**>(&FBGImage),
                           reinterpret_cast<rtl::TObject**>(&FTitleImage)}) {
    try {
      // The cast lets one loop serve members of different classes; each is nulled through its own
      // address.
      FreeAndNil(*o);
    } catch (const std::exception&) {
    }
  }
  inherited::Destruct();
}

void TxpPanel::Loaded() {
  inherited::Loaded();
  if (!FRoundedCorner.Empty()) UpdateRegion();
  if (HandleAllocated()) SendMessageA(Handle(), WM_NCPAINT, 0, 0);
  // A panel loaded as collapsed still has to be shrunk. The flag is cleared first, or SetMinimized
  // would see no change and return. SetMinimized then records the present height as the one to
  // restore, which may already be the collapsed one, so FDefaultHeight replaces it.
  if (FMinimized) {
    FMinimized = false;
    SetMinimized(true);
    FRestoreHeight = FDefaultHeight;
  } else {
    FRestoreHeight = Height();
  }
  FRestoreBounds = BoundsRect();
  // A panel aligned to its parent's whole client area counts as maximized. The flag is set
  // directly, so no AfterMaximized fires, and un-maximizing will leave the panel unaligned.
  if (Align() == gui::alClient) {
    FMaximized = true;
    FRestoreAlign = gui::alNone;
  } else {
    FMaximized = false;
  }
}

// The frame is worked out only when the window asks for it: a title or a
// border changed while shown must make it ask again.
void TxpPanel::FrameChanged() {
  if (!HandleAllocated()) return;
  // The flags make the zero position and size count for nothing; SWP_FRAMECHANGED has Windows send
  // WM_NCCALCSIZE, which Dispatch answers with the new frame.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// "Repaint": the non-client part and the client area. The frame's message
// passes the panel's window method, which may free the panel.
void TxpPanel::RepaintAll() {
  if (!HandleAllocated()) return;
  const rtl::TObjectWatch alive(this);
  SendMessageA(Handle(), WM_NCPAINT, 0, 0);
  if (alive.Alive()) Invalidate();
}

void TxpPanel::TitleFontChanged(rtl::TObject*) { RepaintAll(); }

// ---- properties ----

#define XP_SET(Field, Value, After) \
  do {                              \
    if (Field == Value) return;     \
    Field = Value;                  \
    After;                          \
  } while (0)

// XP_SET returns from the whole setter when the value is unchanged. The action in its last
// argument therefore runs only on a real change, with the field already holding the new value.
void TxpPanel::SetGradientFill(bool Value) { XP_SET(FGradientFill, Value, RepaintAll()); }
void TxpPanel::SetStartColor(TColor Value) { XP_SET(FStartColor, Value, RepaintAll()); }
void TxpPanel::SetEndColor(TColor Value) { XP_SET(FEndColor, Value, RepaintAll()); }
void TxpPanel::SetFillDirection(TFillDirection Value) { XP_SET(FFillDirection, Value, RepaintAll()); }
void TxpPanel::SetTitle(const std::string& Value) { XP_SET(FTitle, Value, RepaintAll()); }
void TxpPanel::SetTitleShow(bool Value) {
  // The frame comes first, because showing or hiding the title changes the client area. The
  // WM_SIZE sent by hand then makes Dispatch choose the repaint mode and build the region anew.
  XP_SET(FTitleShow, Value, {
    const rtl::TObjectWatch alive(this);
    FrameChanged();
    if (alive.Alive() && HandleAllocated()) SendMessageA(Handle(), WM_SIZE, 0, 0);
  });
}
void TxpPanel::SetTitleTextShadow(bool Value) {
  XP_SET(FTitleTextShadow, Value, if (HandleAllocated()) SendMessageA(Handle(), WM_SIZE, 0, 0));
}
void TxpPanel::SetTitleFont(gui::TFont* Value) {
  FTitleFont->Assign(Value);
  RepaintAll();
}
void TxpPanel::SetTitleHeight(Integer Value) {
  // The order matters: a collapsed panel first takes its new height, then the frame is worked out
  // for that height, and the repaint comes last. While FBusy is set the height is left to
  // SetMinimized, which reads the title height again at its end.
  XP_SET(FTitleHeight, Value, {
    // A new frame resizes the client area, whose handlers may free the panel.
    const rtl::TObjectWatch alive(this);
    // A collapsed panel stays collapsed to its title bar.
    if (FMinimized && !FBusy) SetHeight(TitleBarHeight());
    if (alive.Alive()) FrameChanged();
    if (alive.Alive()) RepaintAll();
  });
}
void TxpPanel::SetTitleAlignment(gui::TAlignment Value) {
  // The drawing picks its text flags by it.
  if (Value > gui::taCenter) return;
  FTitleAlignment = Value;
  RepaintAll();
}
void TxpPanel::SetTitleGradient(bool Value) { XP_SET(FTitleGradient, Value, RepaintAll()); }
void TxpPanel::SetTitleStartColor(TColor Value) { XP_SET(FTitleStartColor, Value, RepaintAll()); }
void TxpPanel::SetTitleEndColor(TColor Value) { XP_SET(FTitleEndColor, Value, RepaintAll()); }
void TxpPanel::SetTitleColor(TColor Value) { XP_SET(FTitleColor, Value, RepaintAll()); }
void TxpPanel::SetTitleFillDirect(TFillDirection Value) { XP_SET(FTitleFillDirect, Value, RepaintAll()); }
void TxpPanel::SetTitleImage(TBitmap* Value) {
  FTitleImage->Dormant();
  FTitleImage->Assign(Value);
  RepaintAll();
}
void TxpPanel::SetTitleImageAlign(TTitleImageAlign Value) { XP_SET(FTitleImageAlign, Value, RepaintAll()); }
void TxpPanel::SetTitleImageTransparent(bool Value) { XP_SET(FTitleImageTransparent, Value, RepaintAll()); }
void TxpPanel::SetTitleButtons(TTitleButtons Value) {
  // The buttons lie inside the title and take no room of their own, so the frame is not worked out
  // again.
  XP_SET(FTitleButtons, Value, if (Parent() && HandleAllocated()) {
    const rtl::TObjectWatch alive(this);
    SendMessageA(Handle(), WM_NCPAINT, 0, 0);
    if (alive.Alive()) SendMessageA(Handle(), WM_SIZE, 0, 0);
  });
}
void TxpPanel::SetDefaultHeight(Integer Value) {
  // While the panel is collapsed the new default also becomes the height it will expand to;
  // otherwise only the default itself changes.
  XP_SET(FDefaultHeight, Value, if (FMinimized) FRestoreHeight = Value);
}
void TxpPanel::SetShowBorder(bool Value) {
  XP_SET(FShowBorder, Value, {
    const rtl::TObjectWatch alive(this);
    FrameChanged();
    if (alive.Alive()) UpdateRegion();
  });
}
void TxpPanel::SetBorderColor(TColor Value) { XP_SET(FBorderColor, Value, RepaintAll()); }
void TxpPanel::SetRoundedCorner(TRoundedCorners Value) {
  XP_SET(FRoundedCorner, Value, {
    SetFullRepaint(true);
    UpdateRegion();
  });
}
void TxpPanel::SetBGImage(TBitmap* Value) {
  FBGImage->Assign(Value);
  RepaintAll();
}
void TxpPanel::SetBGImageAlign(TBGImageAlign Value) {
  // A stretched or tiled image switches the gradient off. The field is written directly so that
  // one RepaintAll serves both changes; going back to iaCenter does not switch the gradient on
  // again.
  XP_SET(FBGImageAlign, Value, {
    if (Value == iaStretch || Value == iaTile) FGradientFill = false;
    RepaintAll();
  });
}
void TxpPanel::SetBGImageTransparent(bool Value) { XP_SET(FBGImageTransparent, Value, RepaintAll()); }

#undef XP_SET

// ---- collapse, expand, maximize ----

// The height moves towards Target in steps of a tenth of the way, running
// the application's messages after each; the caller sets the exact height.
// A panel freed by those messages is not touched again.
void TxpPanel::AnimateTo(Integer Target, const rtl::TObjectWatch& Alive) {
  const bool fullRepaint = FullRepaint();
  SetFullRepaint(false);
  // Of d + 1 counts every step-th moves the height: (d + 1) / step moves.
  // Taken wide and counted by moves: the distance between extreme heights
  // does not fit an integer, and a count up to the largest never ends.
  const rtl::Int64 d = std::abs(rtl::Int64(Target) - Height());
  // From 200 to 31 the distance is 169, so the step is 16 and there are 170 / 16 = 10 moves,
  // ending at 40; the caller's SetHeight covers the rest. Distances below 20 move one pixel at a
  // time.
  const rtl::Int64 step = std::max<rtl::Int64>(1, d / 10);
  for (rtl::Int64 moves = (d + 1) / step; moves > 0; --moves) {
    // The direction is chosen afresh at each move, because a handler run by the messages may have
    // changed the height.
    SetHeight(ClampedSum(Height(), Height() < Target ? step : -step));
    if (gui::Application) gui::Application->ProcessMessages();
    if (!Alive.Alive()) return;
  }
  SetFullRepaint(fullRepaint);
}

// The title is painted from the window's first row, over the top border, so the bar is as tall as
// both together. This is also the height of a collapsed panel.
Integer TxpPanel::TitleBarHeight() const { return ClampedSum(FTitleHeight, FBorderWidth); }

void TxpPanel::SetMinimized(bool Value) {
  // FBusy turns away calls made while the height is still moving: AnimateTo runs the application's
  // messages, and one of them may be another click on the button.
  if (FMinimized == Value || FBusy) return;
  const rtl::TObjectWatch alive(this);
  // Un-maximized first, so that the height recorded and changed below is the panel's own and not
  // the one its parent's area gave it.
  SetMaximized(false);
  // The maximize handler may have done the change itself.
  if (!alive.Alive() || FMinimized == Value || FBusy) return;
  FMinimized = Value;
  {
    FBusy = true;
    // A panel freed while it animated is left alone.
    rtl::TFinally idle([&] {
      if (alive.Alive()) FBusy = false;
    });
    if (Value) {
      // Recorded before the animation, which changes Height() from its first move.
      FRestoreHeight = Height();
      if (FAnimation) AnimateTo(TitleBarHeight(), alive);
      if (!alive.Alive()) return;
      // The title as it is now: a handler of a step may have changed it.
      SetHeight(TitleBarHeight());
    } else {
      // A panel that already stands at its default height keeps it, whatever height was recorded
      // when it collapsed.
      if (Height() == FDefaultHeight) FRestoreHeight = FDefaultHeight;
      if (FAnimation) AnimateTo(FRestoreHeight, alive);
      if (!alive.Alive()) return;
      SetHeight(FRestoreHeight);
    }
  }
  Invalidate();
  // By now the inner block has ended and FBusy is false again, so the handler may itself collapse
  // or expand the panel.
  if (AfterMinimized) AfterMinimized(this, FMinimized);
}

void TxpPanel::SetMaximized(bool Value) {
  if (FMaximized == Value) return;
  FMaximized = Value;
  // Moving the panel fires its resize handler, which may free it.
  const rtl::TObjectWatch alive(this);
  if (Value) {
    // Bounds and alignment are saved before SetAlign, which moves the panel over its parent's area
    // and would leave nothing to go back to.
    FRestoreBounds = BoundsRect();
    FRestoreAlign = Align();
    SetAlign(gui::alClient);
  } else {
    // The alignment goes back first: bounds set while the panel still filled its parent would be
    // overruled by the alignment.
    SetAlign(FRestoreAlign);
    if (alive.Alive()) SetBoundsRect(FRestoreBounds);
  }
  if (!alive.Alive()) return;
  Invalidate();
  if (AfterMaximized) AfterMaximized(this, FMaximized);
}

// ---- window region ----

void TxpPanel::UpdateRegion() {
  if (!HandleAllocated()) return;
  const Integer w = Width(), h = Height(), r = kCornerSize, h2 = r / 2;
  const bool tl = FRoundedCorner.Contains(rcTopLeft), tr = FRoundedCorner.Contains(rcTopRight);
  const bool bl = FRoundedCorner.Contains(rcBottomLeft), br = FRoundedCorner.Contains(rcBottomRight);
  HRGN region;
  if (FRoundedCorner.Empty()) {
    region = CreateRectRgn(0, 0, w, h);
  } else {
    // With rounding, the region starts as the full-width middle, without the h2 rows at a side
    // that has a round corner. The parts added below fill those rows except the cut corners. Were
    // kCornerSize 20, h2 would be 10 and a panel 60 high with only top corners rounded would start
    // from rows 10 to 60.
    region = CreateRectRgn(0, (tl || tr) ? h2 : 0, w, (bl || br) ? h - h2 : h);
    // CombineRgn copies the part into the region, so the part's handle still belongs to this code
    // and must be deleted.
    auto add = [&](HRGN part) {
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    };
    if (tl) {
      add(CreateRectRgn(h2, h2, r, r));
      add(CreateEllipticRgn(0, 0, r + 1, r + 1));
      // Fills the top edge from the middle of this corner up to the next one, or to the window's
      // right side when that corner is square. The ellipse alone then shapes the outer quarter.
      add(CreateRectRgn(h2, 0, tr ? w - h2 : w, r));
    }
    if (tr) {
      add(CreateRectRgn(w - r, 0, w - h2, r));
      add(CreateEllipticRgn(w - r + 1, 0, w + 1, r));
      // When the top left corner is square the strip has to start at 0, since no other part covers
      // the rows above h2 there.
      add(tl ? CreateRectRgn(h2, 0, w - h2, r) : CreateRectRgn(0, 0, w - r, r));
    }
    if (bl) {
      add(CreateRectRgn(h2, h - r, r, h - h2));
      add(CreateEllipticRgn(0, h - r, r, h + 1));
      add(CreateRectRgn(h2, h - h2, br ? w - h2 : w, h));
    }
    if (br) {
      add(CreateRectRgn(w - r, h - r, w - h2, h));
      add(CreateEllipticRgn(w - r + 1, h - r + 1, w + 1, h + 1));
      add(bl ? CreateRectRgn(h2, h - h2, w - h2 + 1, h) : CreateRectRgn(0, h - h2, w - h2 + 1, h));
    }
  }
  // After this call the system owns the region, so it must be neither deleted nor used again.
  SetWindowRgn(Handle(), region, TRUE);
}

// ---- painting ----

void TxpPanel::Paint() {
  const TRect client = ClientRect();
  const Integer w = client.right, h = client.bottom;
  if (w > 0 && h > 0) {
    // The client area is composed in a bitmap and copied in one go, so the background is never
    // seen without the image over it.
    auto bmp = rtl::CreateOwned<TBitmap>();
    bmp->SetPixelFormat(gui::pf24bit);
    bmp->SetSize(w, h);
    TCanvas* c = bmp->Canvas();
    if (FGradientFill) {
      // Qualified, because the panel has a member of the same name that would be found first.
      controls::GradientFill(c, client, FStartColor, FEndColor, FFillDirection, 60);
    } else {
      c->Brush()->SetColor(Color());
      c->FillRect(client);
    }
    if (!FBGImage->Empty()) {
      FBGImage->SetTransparentMode(gui::tmAuto);
      FBGImage->SetTransparent(FBGImageTransparent);
      switch (FBGImageAlign) {
        // An image larger than the client area gets a negative offset and is cropped evenly: 140
        // wide in 100 starts at -20.
        case iaCenter: c->Draw((w - FBGImage->Width()) / 2, (h - FBGImage->Height()) / 2, FBGImage); break;
        case iaStretch: c->StretchDraw(client, FBGImage); break;
        case iaTile: TileBitmap(c, client, FBGImage); break;
      }
    }
    Canvas()->Draw(0, 0, bmp.get());
  }
  // The border through a private path (no region handle can be mistaken
  // for this request), and the title with it.
  PaintNonClient();
}

void TxpPanel::LayoutButtons(const TRect& T) {
  // The first button taken subtracts the pitch again, so its right edge lies 5 pixels inside the
  // title: at 175 for a title 180 wide. Further buttons follow to the left, one pitch apart.
  Integer left = T.right + kButtonPitch - kButtonSize - 5;
  const Integer mid = (T.top + T.bottom) / 2;
  for (TTitleButton b : {tbClose, tbMaximize, tbMinimize}) {
    if (!FTitleButtons.Contains(b)) {
      // An absent button gets an empty rectangle, in which no point lies, and leaves no gap
      // because the position does not move on.
      FButtonRects[b] = TRect{};
      continue;
    }
    left -= kButtonPitch;
    // The bottom is derived from the top, not from the middle, so a button of odd size keeps its
    // full height.
    FButtonRects[b] = gui::Rect(left, mid - kButtonSize / 2, left + kButtonSize, mid - kButtonSize / 2 + kButtonSize);
  }
}

void TxpPanel::DrawTitleButton(TCanvas* c, TTitleButton Button, const TRect& R) {
  // The outer ring takes its colour from the title already painted beneath, made slightly darker.
  // The background must therefore be finished before any button is drawn, and the pixel read
  // before the ellipse covers it.
  const TColor outer = Darken(c->Pixels(R.right - 1, R.bottom - 1), 10);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(outer);
  c->Brush()->SetStyle(gui::bsSolid);
  c->Brush()->SetColor(outer);
  c->Ellipse(R.left - 1, R.top - 1, R.right + 2, R.bottom + 2);
  c->Brush()->SetColor(gui::clWhite);
  c->Pen()->SetColor(Darken(FTitleGradient ? FTitleEndColor : FTitleColor, 30));
  c->Ellipse(R);
  c->Pen()->SetColor(Darken(gui::clWhite, 20));
  c->Ellipse(R.left + 1, R.top + 1, R.right - 1, R.bottom - 1);
  c->Pen()->SetWidth(2);
  c->Pen()->SetColor(FTitleHot && FTitleShow ? 0x00FF5C33 : 0x00A53C00);
  // g is the reach of the sign drawn inside the circle. A button 18 wide gives g = 5, so the cross
  // of tbClose runs from cx - 3 to cx + 3.
  const Integer cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2, g = (R.right - R.left) / 2 - 4;
  auto line = [&](std::initializer_list<gui::TPoint> pts) { c->Polyline(std::vector<gui::TPoint>(pts)); };
  switch (Button) {
    case tbClose:
      line({{cx - g + 2, cy - g + 2}, {cx + g - 2, cy + g - 2}});
      line({{cx + g - 2, cy - g + 2}, {cx - g + 2, cy + g - 2}});
      break;
    case tbMinimize:
      // Since y grows downwards, a middle point with the larger y makes the pair of angles point
      // down, offering to expand; the other branch turns them up.
      if (FMinimized) {
        line({{cx - g + 2, cy - g + 1}, {cx, cy - 1}, {cx + g - 2, cy - g + 1}});
        line({{cx - g + 2, cy + 1}, {cx, cy + g - 1}, {cx + g - 2, cy + 1}});
      } else {
        line({{cx - g + 2, cy - 1}, {cx, cy - g + 1}, {cx + g - 2, cy - 1}});
        line({{cx - g + 2, cy + g - 1}, {cx, cy + 1}, {cx + g - 2, cy + g - 1}});
      }
      break;
    case tbMaximize:
      c->Pen()->SetWidth(1);
      c->Brush()->SetStyle(gui::bsClear);
      // The second rectangle starts one row lower and so doubles the top edge. A maximized panel
      // shows two overlapping rectangles instead.
      if (!FMaximized) {
        c->Rectangle(cx - g + 1, cy - g + 1, cx + g, cy + g);
        c->Rectangle(cx - g + 1, cy - g + 2, cx + g, cy + g);
      } else {
        c->Rectangle(cx - g + 1, cy - g + 1, cx + g - 1, cy + g - 2);
        c->Rectangle(cx - g + 3, cy - g + 3, cx + g + 1, cy + g);
      }
      break;
  }
  c->Pen()->SetWidth(1);
}

void TxpPanel::DrawTitle(TCanvas* c, const TRect& T) {
  if (FTitleGradient) {
    controls::GradientFill(c, T, FTitleStartColor, FTitleEndColor, FTitleFillDirect, 50);
  } else {
    c->Brush()->SetStyle(gui::bsSolid);
    c->Brush()->SetColor(FTitleColor);
    c->FillRect(T);
  }
  // Must come before the text area is set, which ends at the leftmost button.
  LayoutButtons(T);
  TRect text = T;
  InflateRect(&text, -2, -2);
  // Goes from the leftmost place to the right, the reverse of the layout's order, so the first
  // button present is the one that limits the text.
  for (TTitleButton b : {tbMinimize, tbMaximize, tbClose})
    if (FTitleButtons.Contains(b)) {
      text.right = FButtonRects[b].left - 4;
      break;
    }
  if (!FTitleImage->Empty()) {
    const Integer iw = FTitleImage->Width(), ih = FTitleImage->Height();
    // The image's top left pixel names the colour to leave out. PixelRGB reports red in the high
    // byte, so red and blue change places to make a colour value.
    const TColor key = FTitleImageTransparent ? TColor(SwapRB(FTitleImage->PixelRGB(0, 0))) : gui::clNone;
    if (FTitleImageAlign == tiaStretch) {
      DrawTransparentBitmap(c, T, FTitleImage, FTitleImageTransparent ? key : gui::clNone);
    } else if (FTitleImageAlign == tiaTile) {
      TileBitmap(c, T, FTitleImage);
    } else {
      Integer x = 0;
      const Integer y = (T.bottom - T.top - ih) / 2;
      if (FTitleImageAlign == tiaCenter) {
        x = (T.right - T.left - iw) / 2;
      } else if (FTitleImageAlign == tiaLeft) {
        x = 2;
        // The text area already starts at 2, so an image 16 wide moves it to 26, which is 8 pixels
        // past the image's right edge at 18.
        text.left += iw + 8;
      } else {
        // The image stands at the right end of the room the buttons leave, and the text ends 4
        // pixels before it.
        x = text.right - iw;
        text.right = x - 4;
      }
      if (FTitleHot) {
        // GrayBitmap changes its bitmap in place, so a copy is greyed. It serves as a shadow while
        // the image itself moves one pixel up and left.
        auto* grey = rtl::Create<TBitmap>();
        grey->Assign(FTitleImage);
        GrayBitmap(grey);
        DrawTransparentBitmap(c, gui::Bounds(x, y, iw, ih), grey, key);
        grey->Free();
        DrawTransparentBitmap(c, gui::Bounds(x - 1, y - 1, iw, ih), FTitleImage, key);
      } else {
        DrawTransparentBitmap(c, gui::Bounds(x, y, iw, ih), FTitleImage, key);
      }
    }
  }
  if (!FTitle.empty()) {
    c->SetFont(FTitleFont);
    c->Brush()->SetStyle(gui::bsClear);
    const HDC dc = c->Handle();
    // DrawTextA works on the device context directly, so the font has to be selected into it here.
    SelectObject(dc, c->Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // The table is indexed by the alignment's ordinal and has three entries; SetTitleAlignment
    // turns larger values away.
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | kAlign[FTitleAlignment];
    if (FTitleTextShadow) {
      TRect r = text;
      SetTextColor(dc, gui::ColorToRGB(gui::clSilver));
      DrawTextA(dc, FTitle.c_str(), int(FTitle.size()), &r, flags);
    }
    TRect r = text;
    // The text lies one pixel up and left of its shadow, and two while the title is hot, which
    // makes it seem to rise.
    OffsetRect(&r, -1, -1);
    if (FTitleHot) OffsetRect(&r, -1, -1);
    SetTextColor(dc, gui::ColorToRGB(FTitleFont->Color()));
    DrawTextA(dc, FTitle.c_str(), int(FTitle.size()), &r, flags);
  }
  // The buttons come last, so that they lie over the image and text and can read the finished
  // title for their ring.
  for (TTitleButton b : {tbClose, tbMaximize, tbMinimize})
    if (FTitleButtons.Contains(b)) DrawTitleButton(c, b, FButtonRects[b]);
}

void TxpPanel::DrawBorder(TCanvas* c, const TRect& W) {
  // With a clear brush the shapes below draw outlines only and leave the title under them visible.
  c->Brush()->SetStyle(gui::bsClear);
  c->Pen()->SetColor(FBorderColor);
  c->Pen()->SetWidth(FBorderWidth);
  c->Rectangle(W);
  const Integer r = kCornerSize, r2 = 2 * r;
  // Holds the corners still to be drawn; what the pair step covers is taken out, and the rest are
  // drawn singly.
  TRoundedCorners left = FRoundedCorner;
  auto round = [&](Integer l, Integer t, Integer rr, Integer b) { c->RoundRect(l, t, rr, b, r, r); };
  const TRoundedCorners all{rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight};
  struct TPair {
    TRoundedCorners Corners;
    Integer L, T, R, B;
  };
  const TPair pairs[] = {
      {all, 0, 0, 0, 0},
      {{rcTopLeft, rcTopRight}, 0, 0, 0, r2},
      {{rcBottomLeft, rcBottomRight}, 0, -r2, 0, 0},
      {{rcTopLeft, rcBottomLeft}, 0, 0, r2, 0},
      {{rcTopRight, rcBottomRight}, -r2, 0, 0, 0},
  };
  // The first entry contained in the set wins, so all four corners must stand first. The rectangle
  // is stretched by r2 past the window on a side that stays square, where its unwanted round
  // corners fall outside. Three corners give one pair here and a single one below.
  for (const TPair& p : pairs)
    if ((left * p.Corners) == p.Corners && !p.Corners.Empty()) {
      round(W.left + p.L, W.top + p.T, W.right + p.R, W.bottom + p.B);
      left = left - p.Corners;
      break;
    }
  if (left.Contains(rcTopLeft)) round(W.left, W.top, W.right + r2, W.bottom + r2);
  if (left.Contains(rcTopRight)) round(W.left - r2, W.top, W.right, W.bottom + r2);
  if (left.Contains(rcBottomLeft)) round(W.left, W.top - r2, W.right + r2, W.bottom);
  if (left.Contains(rcBottomRight)) round(W.left - r2, W.top - r2, W.right, W.bottom);
  c->Pen()->SetWidth(1);
}

void TxpPanel::PaintNonClient() {
  if (!HandleAllocated()) return;
  RECT wr;
  GetWindowRect(Handle(), &wr);
  // The window's device context has its origin at the window's top left corner, so only the size
  // of the screen rectangle is used.
  const TRect W = gui::Rect(0, 0, wr.right - wr.left, wr.bottom - wr.top);
  const TRect T = gui::Rect(0, 0, W.right, TitleBarHeight());
  const HDC dc = GetWindowDC(Handle());
  rtl::TFinally released([&] { ReleaseDC(Handle(), dc); });
  auto title = rtl::CreateOwned<TBitmap>();
  auto canvas = rtl::CreateOwned<TCanvas>();
  canvas->SetHandle(dc);
  // Locals end in reverse order, so the canvas lets go of the device context before ReleaseDC
  // gives it back, also when drawing throws.
  rtl::TFinally unset([&] { canvas->SetHandle(nullptr); });
  if (FTitleShow && T.right > 0 && T.bottom > 0) {
    // A title taller than the window is drawn only as far as the window
    // shows it and the rows below that its drawing reads back (a title
    // button's corner pixel, 20 rows under the top of its outline): a
    // bitmap of the title's whole height could be of any size.
    constexpr Integer kReadBackRows = 32;
    // A title of 1000 rows in a window 60 high needs a bitmap of 92 rows. DrawTitle still gets the
    // full rectangle, so everything keeps its place and only the lower part is cut off.
    const Integer rows = Integer(std::min<rtl::Int64>(T.bottom, rtl::Int64(W.bottom) + kReadBackRows));
    title->SetPixelFormat(gui::pf24bit);
    title->SetSize(T.right, rows);
    DrawTitle(title->Canvas(), T);
    BitBlt(dc, T.left, T.top, T.right, rows, title->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  // Drawn after the title, whose copy covers the window's full width and would hide the border.
  if (FShowBorder) DrawBorder(canvas.get(), W);
}

// ---- messages ----

void TxpPanel::SetTitleHot(bool Hot) {
  // HitTest calls this with each hit test; the check lets the repaint and the events come only
  // when the state changes.
  if (FTitleHot == Hot) return;
  // Stored before the message is sent, because the painting reads it.
  FTitleHot = Hot;
  const rtl::TObjectWatch alive(this);
  if (HandleAllocated()) SendMessageA(Handle(), WM_NCPAINT, 0, 0);
  if (!alive.Alive()) return;
  if (Hot && OnTitleMouseEnter) OnTitleMouseEnter(this);
  if (!Hot && OnTitleMouseExit) OnTitleMouseExit(this);
}

gui::TPoint TxpPanel::TitleMousePos() {
  POINT p;
  GetCursorPos(&p);
  gui::TPoint c = ScreenToClient(p);
  // Turns client coordinates into ones counted from the title's top. A point above the client area
  // has a negative y: with a title of 30 and a border, -10 becomes 21.
  const Integer titleH = FTitleShow ? FTitleHeight : 0;
  c.y = ClampedSum(c.y, rtl::Int64(titleH) + (FShowBorder ? 1 : 0));
  return c;
}

void TxpPanel::HitTest(TMessage& Message) {
  inherited::Dispatch(Message);
  LRESULT result = HTCLIENT;
  // Screen coordinates are signed 16-bit halves; read as unsigned, points on a monitor left of or
  // above the main one would be far off.
  const POINT p{int16_t(Message.LParam & 0xFFFF), int16_t((Message.LParam >> 16) & 0xFFFF)};
  const Integer titleH = FTitleShow ? FTitleHeight : 0;
  // A thin border still gives an edge at least 5 pixels wide to grasp for sizing.
  const Integer a = FShowBorder ? std::max<Integer>(FBorderWidth, 5) : 0;
  RECT wr;
  GetWindowRect(Handle(), &wr);
  RECT strip = wr;
  strip.bottom = ClampedSum(strip.top, titleH);
  const bool inStrip = PtInRect(&strip, p) != 0;
  // The tests below run from weak to strong: the title strip, then the buttons, the sizing edges
  // and last the caption for moving, each replacing an earlier answer.
  if (inStrip) result = HTOBJECT;
  if (FTitleShadowOnMouseEnter) {
    // The title's enter and exit handlers may free the panel.
    const rtl::TObjectWatch alive(this);
    SetTitleHot(inStrip);
    if (!alive.Alive()) {
      Message.Result = HTNOWHERE;
      return;
    }
  }
  // The buttons where the title of the current size has them: the last
  // paint may have been of another width or title.
  LayoutButtons(gui::Rect(0, 0, wr.right - wr.left, TitleBarHeight()));
  POINT cp = ScreenToClient(p);
  cp.y = ClampedSum(cp.y, FTitleHeight);
  if (FTitleButtons.Contains(tbClose) && PtInRect(&FButtonRects[tbClose], cp)) result = HTCLOSE;
  if (FTitleButtons.Contains(tbMaximize) && PtInRect(&FButtonRects[tbMaximize], cp)) result = HTMAXBUTTON;
  if (FTitleButtons.Contains(tbMinimize) && PtInRect(&FButtonRects[tbMinimize], cp)) result = HTMINBUTTON;
  const bool onButton = result == HTCLOSE || result == HTMAXBUTTON || result == HTMINBUTTON;
  if (!ComponentState().Contains(rtl::csDesigning)) {
    // A collapsed or maximized panel has no sizing edges, since its size is set by that state.
    if (FSizable && !FMinimized && !FMaximized) {
      const Integer L = wr.left, T = wr.top, R = wr.right, B = wr.bottom;
      struct TZone {
        RECT R;
        LRESULT Code;
      };
      const TZone zones[] = {
          {{L, T, L + a + 5, T + a + 5}, HTTOPLEFT},  {{R - 5, T, R + 1, T + 5}, HTTOPRIGHT},
          {{L, B - a - 5, L + 5, B}, HTBOTTOMLEFT},   {{R - 5, B - a - 5, R, B}, HTBOTTOMRIGHT},
          {{L, T + 5, L + a, B - 5}, HTLEFT},         {{R - a, T + 5, R + 1, B - 5}, HTRIGHT},
          {{L + 5, T, R - 5, T + a}, HTTOP},          {{L + 5, B - a, R - 5, B}, HTBOTTOM},
      };
      // The first zone that holds the point wins, and the corners stand first because they overlap
      // the edges. With a = 5, the point 7 right of and 2 below the top left corner lies in both
      // HTTOPLEFT and HTTOP and sizes the corner.
      for (const TZone& z : zones)
        if (PtInRect(&z.R, p)) {
          result = z.Code;
          break;
        }
    }
    if (FMovable && !onButton) {
      // The strip is narrowed by the edge's width so that its rim keeps answering as a sizing
      // edge. HTCAPTION makes Windows drag the panel as it would by an ordinary title bar.
      RECT inner = strip;
      InflateRect(&inner, -a, -a);
      if (PtInRect(&inner, p)) result = HTCAPTION;
    }
  }
  Message.Result = result;
}

void TxpPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      // When WParam is set, LParam points to the parameter block whose first rectangle is the
      // proposed window; otherwise it points to a single rectangle. Either is changed in place
      // into the client area.
      RECT* r = !Message.LParam ? nullptr
                : Message.WParam  ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                  : reinterpret_cast<RECT*>(Message.LParam);
      if (r) {
        // With a border of 1 and a title of 30, a window from 0 to 60 keeps a client area from 31
        // to 59.
        if (FShowBorder) {
          InflateRect(r, -FBorderWidth, -FBorderWidth);
          if (FTitleShow) r->top = ClampedSum(r->top, FTitleHeight);
        } else if (FTitleShow) {
          r->top = ClampedSum(r->top, rtl::Int64(FTitleHeight) + 1);
        }
        // A title taller than the window leaves an empty client area at its
        // bottom, not one turned upside down.
        r->top = std::min(r->top, r->bottom);
      }
      inherited::Dispatch(Message);
      return;
    }
    case WM_NCPAINT:
      PaintNonClient();
      Message.Result = 0;
      inherited::Dispatch(Message);
      return;
    case WM_NCHITTEST: HitTest(Message); return;
    case WM_NCACTIVATE: Message.Result = DefWindowProcA(Handle(), Message.Msg, Message.WParam, Message.LParam); return;
    case WM_SIZE:
      // A gradient or an image placed by the size changes everywhere when the size does, so the
      // whole area must be drawn again. A plain colour or tiles laid from the top left stay valid
      // where they are.
      SetFullRepaint((FGradientFill && FBGImage->Empty()) || (!FBGImage->Empty() && FBGImageAlign != iaTile));
      UpdateRegion();
      inherited::Dispatch(Message);
      return;
    case WM_NCLBUTTONDOWN: {
      const LRESULT hit = LRESULT(Message.WParam);
      const bool onButton = hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON;
      // Each handler may free the panel: nothing of it is touched after one
      // that did.
      const rtl::TObjectWatch alive(this);
      // A press on a title button skips the inherited handling; the button acts only when the
      // mouse is released, in WM_NCLBUTTONUP.
      if (!onButton) {
        if (hit == HTCAPTION && BeforeMove) BeforeMove(this);
        if (!alive.Alive()) return;
        // For HTCAPTION Windows runs the whole drag inside this handling, so BeforeMove and
        // AfterMove enclose the move.
        inherited::Dispatch(Message);
        if (!alive.Alive()) return;
        Invalidate();
        if (hit == HTCAPTION && AfterMove) AfterMove(this);
        if (!alive.Alive()) return;
        if (Parent()) {
          try {
            Parent()->Realign();
          } catch (const std::exception&) {
          }
        }
      }
      if (OnTitleMouseDown) {
        const gui::TPoint m = TitleMousePos();
        OnTitleMouseDown(this, gui::mbLeft, gui::TShiftState(), m.x, m.y);
      }
      return;
    }
    case WM_NCLBUTTONUP: {
      const LRESULT hit = LRESULT(Message.WParam);
      const rtl::TObjectWatch alive(this);
      Message.Result = DefWindowProcA(Handle(), Message.Msg, Message.WParam, Message.LParam);
      if (!alive.Alive()) return;
      if (Parent()) {
        try {
          Parent()->Realign();
        } catch (const std::exception&) {
        }
      }
      const bool onButton = hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON;
      if (!onButton && OnTitleClick) OnTitleClick(this);
      if (!alive.Alive()) return;
      if (OnTitleMouseUp) {
        const gui::TPoint m = TitleMousePos();
        OnTitleMouseUp(this, gui::mbLeft, gui::TShiftState(), m.x, m.y);
        if (!alive.Alive()) return;
      }
      // The state is read only now, after the click handlers, which may have changed it
      // themselves.
      if (hit == HTMINBUTTON) SetMinimized(!FMinimized);
      else if (hit == HTMAXBUTTON) SetMaximized(!FMaximized);
      else if (hit == HTCLOSE) {
        // Closing only hides the panel; the object lives on and can be shown again.
        Hide();
        if (alive.Alive() && AfterClose) AfterClose(this);
      }
      return;
    }
    case WM_NCLBUTTONDBLCLK: {
      const rtl::TObjectWatch alive(this);
      if (OnTitleDblClick) OnTitleDblClick(this);
      if (!alive.Alive()) return;
      // The minimize button has precedence: a title with both buttons collapses on a double click,
      // and one with neither only fires the event.
      if (FTitleButtons.Contains(tbMinimize)) SetMinimized(!FMinimized);
      else if (FTitleButtons.Contains(tbMaximize)) SetMaximized(!FMaximized);
      return;
    }
    case CM_MOUSEENTER: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive() && OnMouseEnterPanel) OnMouseEnterPanel(this);
      return;
    }
    case CM_SHOWINGCHANGED:
    case CM_ENABLEDCHANGED: {
      // The hot title is the mouse's: hidden or disabled under it, the
      // panel does not show it hot when it comes back.
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive() && FTitleHot && (!Showing() || !Enabled())) SetTitleHot(false);
      return;
    }
    case CM_MOUSELEAVE: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (!alive.Alive()) return;
      // Once the mouse has left, no further hit test arrives to reset the hot title, so it is done
      // here.
      if (FTitleHot) {
        SetFullRepaint(false);
        SetTitleHot(false);
        if (!alive.Alive()) return;
      }
      if (OnMouseExit) OnMouseExit(this);
      return;
    }
  }
  inherited::Dispatch(Message);
}

// ---- published properties ----

namespace {

using X = TxpPanel;
// Each row ties a published name to a getter and setter, so a value set by name has the setter's
// full effect, such as collapsing the panel. The names must stay as spelled, because whatever
// refers to a property by string depends on them.
constexpr rtl::TPropInfo kPanelProps[] = {
    rtl::Prop<&X::Align, &X::SetAlign>("Align", gui::alNone),
    rtl::Prop<&X::Anchors, &X::SetAnchors>("Anchors").StoredIf<&X::IsAnchorsStored>(),
    rtl::Prop<&X::Animation, &X::SetAnimation>("Animation", true),
    rtl::Prop<&X::BGImage, &X::SetBGImage>("BGImage"),
    rtl::Prop<&X::BGImageAlign, &X::SetBGImageAlign>("BGImageAlign", iaStretch),
    rtl::Prop<&X::BGImageTransparent, &X::SetBGImageTransparent>("BGImageTransparent", true),
    rtl::Prop<&X::BorderColor, &X::SetBorderColor>("BorderColor", 0x00FFFFFF).WithType(&gui::TColorType),
    rtl::Prop<&X::Caption, &X::SetCaption>("Caption"),
    rtl::Prop<&X::Color, &X::SetColor>("Color", gui::clBtnFace).WithType(&gui::TColorType).StoredIf<&X::IsColorStored>(),
    rtl::Prop<&X::Constraints, &X::SetConstraints>("Constraints"),
    rtl::Prop<&X::DefaultHeight, &X::SetDefaultHeight>("DefaultHeight", 60),
    rtl::Prop<&X::DragMode, &X::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&X::Enabled, &X::SetEnabled>("Enabled", true).StoredIf<&X::IsEnabledStored>(),
    rtl::Prop<&X::EndColor, &X::SetEndColor>("EndColor", 0x00F7DFD6).WithType(&gui::TColorType),
    rtl::Prop<&X::FillDirection, &X::SetFillDirection>("FillDirection", fdLeftToRight),
    rtl::Prop<&X::Font, &X::SetFont>("Font").StoredIf<&X::IsFontStored>(),
    rtl::Prop<&X::GradientFill, &X::SetGradientFill>("GradientFill", true),
    rtl::Prop<&X::Maximized, &X::SetMaximized>("Maximized", false),
    rtl::Prop<&X::Minimized, &X::SetMinimized>("Minimized", false),
    rtl::Prop<&X::Movable, &X::SetMovable>("Movable", false),
    rtl::Prop<&X::ParentColor, &X::SetParentColor>("ParentColor", false),
    rtl::Prop<&X::ParentFont, &X::SetParentFont>("ParentFont", true),
    rtl::Prop<&X::ParentShowHint, &X::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&X::RoundedCorner, &X::SetRoundedCorner>("RoundedCorner"),
    rtl::Prop<&X::ShowBorder, &X::SetShowBorder>("ShowBorder", true),
    rtl::Prop<&X::ShowHint, &X::SetShowHint>("ShowHint").StoredIf<&X::IsShowHintStored>(),
    rtl::Prop<&X::Sizable, &X::SetSizable>("Sizable", false),
    rtl::Prop<&X::StartColor, &X::SetStartColor>("StartColor", 0x00FBF1ED).WithType(&gui::TColorType),
    rtl::Prop<&X::TabOrder, &X::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&X::TabStop, &X::SetTabStop>("TabStop", false),
    rtl::Prop<&X::Title, &X::SetTitle>("Title"),
    rtl::Prop<&X::TitleAlignment, &X::SetTitleAlignment>("TitleAlignment", gui::taCenter),
    rtl::Prop<&X::TitleButtons, &X::SetTitleButtons>("TitleButtons"),
    rtl::Prop<&X::TitleColor, &X::SetTitleColor>("TitleColor", 0x00FFFFFF).WithType(&gui::TColorType),
    rtl::Prop<&X::TitleEndColor, &X::SetTitleEndColor>("TitleEndColor", 0x00F0BDAA).WithType(&gui::TColorType),
    rtl::Prop<&X::TitleFillDirect, &X::SetTitleFillDirect>("TitleFillDirect", fdLeftToRight),
    rtl::Prop<&X::TitleFont, &X::SetTitleFont>("TitleFont"),
    rtl::Prop<&X::TitleGradient, &X::SetTitleGradient>("TitleGradient", true),
    rtl::Prop<&X::TitleHeight, &X::SetTitleHeight>("TitleHeight", 30),
    rtl::Prop<&X::TitleImage, &X::SetTitleImage>("TitleImage"),
    rtl::Prop<&X::TitleImageAlign, &X::SetTitleImageAlign>("TitleImageAlign", tiaLeft),
    rtl::Prop<&X::TitleImageTransparent, &X::SetTitleImageTransparent>("TitleImageTransparent", true),
    rtl::Prop<&X::TitleShadowOnMoseEnter, &X::SetTitleShadowOnMoseEnter>("TitleShadowOnMoseEnter", true),
    rtl::Prop<&X::TitleShow, &X::SetTitleShow>("TitleShow", true),
    rtl::Prop<&X::TitleStartColor, &X::SetTitleStartColor>("TitleStartColor", 0x00FFFFFF).WithType(&gui::TColorType),
    rtl::Prop<&X::TitleTextShadow, &X::SetTitleTextShadow>("TitleTextShadow", true),
    rtl::Prop<&X::Visible, &X::SetVisible>("Visible", true).StoredIf<&X::IsVisibleStored>(),
    rtl::Prop<&X::GetAfterClose, &X::SetAfterClose>("AfterClose"),
    rtl::Prop<&X::GetAfterMaximized, &X::SetAfterMaximized>("AfterMaximized"),
    rtl::Prop<&X::GetAfterMinimized, &X::SetAfterMinimized>("AfterMinimized"),
    rtl::Prop<&X::GetAfterMove, &X::SetAfterMove>("AfterMove"),
    rtl::Prop<&X::GetBeforeMove, &X::SetBeforeMove>("BeforeMove"),
    rtl::Prop<&X::OnClick, &X::SetOnClick>("OnClick").StoredIf<&X::IsOnClickStored>(),
    rtl::Prop<&X::OnDblClick, &X::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&X::OnDragDrop, &X::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&X::OnDragOver, &X::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&X::OnEndDrag, &X::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&X::OnEnter, &X::SetOnEnter>("OnEnter"),
    rtl::Prop<&X::OnExit, &X::SetOnExit>("OnExit"),
    rtl::Prop<&X::OnMouseDown, &X::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&X::GetOnMouseEnter, &X::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&X::GetOnMouseExit, &X::SetOnMouseExit>("OnMouseExit"),
    rtl::Prop<&X::OnMouseMove, &X::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&X::OnMouseUp, &X::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&X::OnResize, &X::SetOnResize>("OnResize"),
    rtl::Prop<&X::OnStartDrag, &X::SetOnStartDrag>("OnStartDrag"),
    rtl::Prop<&X::GetOnTitleClick, &X::SetOnTitleClick>("OnTitleClick"),
    rtl::Prop<&X::GetOnTitleDblClick, &X::SetOnTitleDblClick>("OnTitleDblClick"),
    rtl::Prop<&X::GetOnTitleMouseDown, &X::SetOnTitleMouseDown>("OnTitleMouseDown"),
    rtl::Prop<&X::GetOnTitleMouseEnter, &X::SetOnTitleMouseEnter>("OnTitleMouseEnter"),
    rtl::Prop<&X::GetOnTitleMouseExit, &X::SetOnTitleMouseExit>("OnTitleMouseExit"),
    rtl::Prop<&X::GetOnTitleMouseUp, &X::SetOnTitleMouseUp>("OnTitleMouseUp"),
};

}  // namespace

void InitializexpPanel() {
  // The properties are attached first, so the class already has them once it is registered.
  rtl::RegisterProperties(TxpPanel::StaticClass(), kPanelProps);
  rtl::RegisterClasses({&TxpPanel::StaticClass()});
}

void FinalizexpPanel() {}

}  // namespace controls
