/*
 * Implements a timer component, a bevelled panel and a picture control, together with the tables
 * that publish their properties. The timer owns a window of its own for WM_TIMER, and its setters
 * all lead to UpdateTimer, the one place that starts or stops the system timer. The panel's and
 * image's appearance setters mostly store a value and invalidate, leaving the geometry to be
 * worked out anew in Paint. TImage also listens to its picture, so a change there resizes or
 * redraws the control. InitializeExtCtrls has to run before the classes and properties can be
 * found through the registry.
 */
#include "platform/framework/ExtCtrls.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(gui::TTimer)
RTL_IMPLEMENT_CLASS(gui::TCustomPanel)
RTL_IMPLEMENT_CLASS(gui::TPanel)
RTL_IMPLEMENT_CLASS(gui::TImage)

namespace gui {

using namespace win;

void TTimer::Construct() {
  inherited::Construct();
  // System timers are tied to this window. Until it exists UpdateTimer returns at once, so setters
  // called earlier just record their values.
  FWindowHandle = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
}

void TTimer::Destruct() {
  // With FEnabled off, UpdateTimer does no more than kill the running timer, which must happen
  // while the window still exists. Clearing the handle afterwards turns any later UpdateTimer into
  // a no-op.
  FEnabled = false;
  UpdateTimer();
  DeallocateHWnd(FWindowHandle);
  FWindowHandle = nullptr;
  inherited::Destruct();
}

void TTimer::UpdateTimer() {
  if (!FWindowHandle) return;
  // The old timer is always killed first, so any change starts a full new period: going from 1000
  // to 200 ms gives the next tick 200 ms from now. Killing a timer that was never set does no
  // harm.
  KillTimer(FWindowHandle, 1);
  // An interval of 0 or a missing handler means no system timer at all. If SetTimer fails, the
  // exception leaves the property at its new value with no timer running.
  if (FInterval != 0 && FEnabled && FOnTimer) {
    if (!SetTimer(FWindowHandle, 1, FInterval, nullptr)) throw EOutOfResources("Not enough timers available");
  }
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER) {
    // A handler's exception is reported here so that it does not travel out through the window
    // procedure; without an Application there is nobody to report it to, and it goes on to the
    // caller.
    try {
      Timer();
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
    return;
  }
  // Everything but WM_TIMER gets the system's default handling, since the window exists just for
  // the timer.
  Message.Result = DefWindowProcA(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

void TTimer::SetEnabled(bool Value) {
  // Setting the same value again must not restart the period that is running; SetInterval keeps to
  // the same rule.
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(rtl::Cardinal Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
  FOnTimer = Value;
  // There is no test for an equal handler here, so each assignment restarts the period. Assigning
  // the first handler is what starts an enabled timer, and clearing it stops the timer.
  UpdateTimer();
}

// ================================================================ TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque promises that the control covers its whole area, which Paint keeps by filling
  // everything inside the bevels.
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable};
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  // Goes with the colour above: the panel starts with its own colour instead of its parent's.
  FParentColor = false;
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    // A single border is a sunken edge in 3D and a thin line otherwise. Both are window styles,
    // which is why SetBorderStyle has to recreate the window.
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  // With these class styles Windows would redraw the whole panel at every change of size. Without
  // them FullRepaint decides, in Dispatch.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  inherited::AdjustClientRect(Rect);
  // Must match the bands that Paint draws, or aligned children would cover the bevels. A border of
  // 3 with both bevels at width 2 gives 3 + 2 + 2 = 7 pixels on each side.
  Integer inset = BorderWidth();
  if (FPanelBevelOuter != bvNone) inset += FPanelBevelWidth;
  if (FPanelBevelInner != bvNone) inset += FPanelBevelWidth;
  InflateRect(&Rect, -inset, -inset);
}

namespace {
// One bevel: light top-left and dark bottom-right, or the other way round.
void Frame3D(HDC dc, TRect& r, TColor topLeft, TColor bottomRight, Integer width) {
  // Draws width rings from the outside in and shrinks r by one pixel each time, so the caller gets
  // back the area inside the bevel. A width of 0 draws nothing and leaves r alone.
  HBRUSH light = CreateSolidBrush(ColorToRGB(topLeft));
  HBRUSH dark = CreateSolidBrush(ColorToRGB(bottomRight));
  for (Integer i = 0; i < width; ++i) {
    // The top and left strips stop one pixel short, which leaves the top-right and bottom-left
    // corners to the dark strips.
    RECT top{r.left, r.top, r.right - 1, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom - 1};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
    InflateRect(&r, -1, -1);
  }
  // GDI brushes are not freed by themselves; leaving them would use up handles with every repaint.
  DeleteObject(light);
  DeleteObject(dark);
}
}  // namespace

// Works inwards: outer bevel, border band, inner bevel, then the fill and the caption. Each step
// takes its part off r, so the order decides the layout and the caption is placed within what
// remains.
void TCustomPanel::Paint() {
  // Indexed by the panel's alignment, so the order has to be that of TAlignment: left, right,
  // centre.
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  TRect r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    // Any cut other than bvRaised and bvNone is drawn lowered, with the two colours swapped.
    const bool raised = cut == bvRaised;
    Frame3D(dc, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, FPanelBevelWidth);
  };
  bevel(FPanelBevelOuter);
  // The border band is a bevel with both sides in the panel's own colour.
  Frame3D(dc, r, Color(), Color(), BorderWidth());
  bevel(FPanelBevelInner);
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  const std::string text = Caption();
  if (text.empty()) return;
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font());
  // Keeps the text from painting a background box over the fill.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  // DT_VCENTER works only together with DT_SINGLELINE, so a caption never wraps. DT_NOPREFIX is
  // not given, so '&' underlines the next character.
  DrawText(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | kAlign[FAlignment]);
}

void TCustomPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The caption is part of the painted client area, so a new text needs a repaint.
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case WM_SIZE: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);  // OnResize may free the panel
      // The watch is asked first, because FFullRepaint must not be read from a freed panel.
      // Without FullRepaint, just the area that a larger size uncovers is painted.
      if (alive.Alive() && FFullRepaint) Invalidate();
      return;
    }
    default:
      break;
  }
  inherited::Dispatch(Message);
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetPanelBevelInner(TBevelCut Value) {
  FPanelBevelInner = Value;
  // The bevels count in AdjustClientRect, so children have to be aligned again as well as the
  // panel redrawn; the outer bevel and the width need the same.
  Realign();
  Invalidate();
}

void TCustomPanel::SetPanelBevelOuter(TBevelCut Value) {
  FPanelBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetPanelBevelWidth(Integer Value) {
  // 0 or a negative width becomes 1; a bevel is removed with bvNone, not with its width.
  FPanelBevelWidth = std::max<Integer>(1, Value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // Without a window nothing more is needed: CreateParams reads the new style when one is created.
  if (HandleAllocated()) RecreateWnd();
}

// ====================================================================== TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
}

void TImage::Construct() {
  inherited::Construct();
  FPicture = rtl::Create<TPicture>();
  // From here on each change the picture reports reaches PictureChanged, whether the picture was
  // replaced or altered in place.
  FPicture->SetOnChange(rtl::TNotifyEvent(this, &TImage::PictureChanged));
}

void TImage::Destruct() {
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] { rtl::FreeAndNil(FPicture); });
  // The base part is torn down while FPicture still exists; held frees it when this scope ends.
  inherited::Destruct();
}

// Where the picture goes, in client coordinates. Proportional alone shrinks a picture that is too
// large but never enlarges a small one; together with Stretch it does both.
TRect TImage::DestRect() {
  Integer w = FPicture->Width(), h = FPicture->Height();
  const Integer cw = ClientWidth(), ch = ClientHeight();
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    if (FProportional && w > 0 && h > 0) {
      // Compares the two aspect ratios by cross-multiplying, in 64 bits so that large sizes don't
      // overflow. A 200 x 100 picture in a 105 x 105 control gives 10500 against 21000, so the
      // width limits it: h = 105 * 100 / 200 = 52 and w = 105.
      if (int64_t(cw) * h > int64_t(ch) * w) {
        w = Integer(int64_t(ch) * w / h);
        h = ch;
      } else {
        h = Integer(int64_t(cw) * h / w);
        w = cw;
      }
    } else {
      // Plain stretching ignores the proportions. A picture with no width or height also comes
      // here, which keeps the divisions above away from zero.
      w = cw;
      h = ch;
    }
  }
  TRect r{0, 0, w, h};
  // In the example above the offset is 0 and (105 - 52) / 2 = 26. A picture larger than the
  // control gets a negative offset and loses about as much on either side.
  if (FCenter) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  // The control's setting overrides the graphic's own at each paint.
  g->SetTransparent(FTransparent);
  const TRect r = DestRect();
  // Scaling is left out when the target has exactly the size of the graphic.
  if (r.right - r.left == g->Width() && r.bottom - r.top == g->Height())
    Canvas()->Draw(r.left, r.top, g);
  else
    Canvas()->StretchDraw(r, g);
}

void TImage::PictureChanged(TObject*) {
  // A cleared picture has no size, so the control keeps its last bounds instead of collapsing to
  // nothing.
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
    SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // Goes through the change handler so that switching AutoSize on fits the control at once.
  // Switching it off does not bring back the former size.
  PictureChanged(this);
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  // Redrawing is enough here and in the setters below, because DestRect and Paint read these
  // fields afresh each time.
  Invalidate();
}

void TImage::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  FProportional = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

namespace {

// Written against TCustomPanel but registered for TPanel, so another descendant of TCustomPanel
// chooses what it publishes itself. The published "BevelInner", "BevelOuter" and "BevelWidth" are
// the PanelBevel members of the class. The defaults for Color and ParentColor repeat the
// constructor's values and have to change with them.
constexpr rtl::TPropInfo kPanelProps[] = {
    rtl::Prop<&TCustomPanel::Align, &TCustomPanel::SetAlign>("Align", alNone),
    rtl::Prop<&TCustomPanel::Alignment, &TCustomPanel::SetAlignment>("Alignment", taCenter),
    rtl::Prop<&TCustomPanel::Anchors, &TCustomPanel::SetAnchors>("Anchors").StoredIf<&TCustomPanel::IsAnchorsStored>(),
    rtl::Prop<&TCustomPanel::PanelBevelInner, &TCustomPanel::SetPanelBevelInner>("BevelInner", bvNone),
    rtl::Prop<&TCustomPanel::PanelBevelOuter, &TCustomPanel::SetPanelBevelOuter>("BevelOuter", bvRaised),
    rtl::Prop<&TCustomPanel::PanelBevelWidth, &TCustomPanel::SetPanelBevelWidth>("BevelWidth", 1),
    rtl::Prop<&TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth>("BorderWidth", 0),
    rtl::Prop<&TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle>("BorderStyle", bsNone)
        .WithType(&TBorderStyleType),
    rtl::Prop<&TCustomPanel::Caption, &TCustomPanel::SetCaption>("Caption").StoredIf<&TCustomPanel::IsCaptionStored>(),
    rtl::Prop<&TCustomPanel::Color, &TCustomPanel::SetColor>("Color", clBtnFace)
        .WithType(&TColorType)
        .StoredIf<&TCustomPanel::IsColorStored>(),
    rtl::Prop<&TCustomPanel::Constraints, &TCustomPanel::SetConstraints>("Constraints"),
    rtl::Prop<&TCustomPanel::Ctl3D, &TCustomPanel::SetCtl3D>("Ctl3D", true),
    rtl::Prop<&TCustomPanel::Enabled, &TCustomPanel::SetEnabled>("Enabled", true).StoredIf<&TCustomPanel::IsEnabledStored>(),
    rtl::Prop<&TCustomPanel::Font, &TCustomPanel::SetFont>("Font").StoredIf<&TCustomPanel::IsFontStored>(),
    rtl::Prop<&TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint>("FullRepaint", true),
    rtl::Prop<&TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground>("ParentBackground"),
    rtl::Prop<&TCustomPanel::ParentColor, &TCustomPanel::SetParentColor>("ParentColor", false),
    rtl::Prop<&TCustomPanel::ParentCtl3D, &TCustomPanel::SetParentCtl3D>("ParentCtl3D", true),
    rtl::Prop<&TCustomPanel::ParentFont, &TCustomPanel::SetParentFont>("ParentFont", true),
    rtl::Prop<&TCustomPanel::ParentShowHint, &TCustomPanel::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&TCustomPanel::ShowHint, &TCustomPanel::SetShowHint>("ShowHint").StoredIf<&TCustomPanel::IsShowHintStored>(),
    rtl::Prop<&TCustomPanel::TabOrder, &TCustomPanel::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&TCustomPanel::TabStop, &TCustomPanel::SetTabStop>("TabStop", false),
    rtl::Prop<&TCustomPanel::Visible, &TCustomPanel::SetVisible>("Visible", true).StoredIf<&TCustomPanel::IsVisibleStored>(),
    rtl::Prop<&TCustomPanel::OnClick, &TCustomPanel::SetOnClick>("OnClick").StoredIf<&TCustomPanel::IsOnClickStored>(),
    rtl::Prop<&TCustomPanel::OnDblClick, &TCustomPanel::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&TCustomPanel::OnEnter, &TCustomPanel::SetOnEnter>("OnEnter"),
    rtl::Prop<&TCustomPanel::OnExit, &TCustomPanel::SetOnExit>("OnExit"),
    rtl::Prop<&TCustomPanel::OnMouseDown, &TCustomPanel::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&TCustomPanel::OnMouseMove, &TCustomPanel::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&TCustomPanel::OnMouseUp, &TCustomPanel::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&TCustomPanel::OnResize, &TCustomPanel::SetOnResize>("OnResize"),
};

// Picture is published without a default or a stored condition, unlike the flags around it, whose
// default is false.
constexpr rtl::TPropInfo kImageProps[] = {
    rtl::Prop<&TImage::Align, &TImage::SetAlign>("Align", alNone),
    rtl::Prop<&TImage::Anchors, &TImage::SetAnchors>("Anchors").StoredIf<&TImage::IsAnchorsStored>(),
    rtl::Prop<&TImage::AutoSize, &TImage::SetAutoSize>("AutoSize", false),
    rtl::Prop<&TImage::Center, &TImage::SetCenter>("Center", false),
    rtl::Prop<&TImage::Constraints, &TImage::SetConstraints>("Constraints"),
    rtl::Prop<&TImage::Enabled, &TImage::SetEnabled>("Enabled", true).StoredIf<&TImage::IsEnabledStored>(),
    rtl::Prop<&TImage::ParentShowHint, &TImage::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&TImage::Picture, &TImage::SetPicture>("Picture"),
    rtl::Prop<&TImage::Proportional, &TImage::SetProportional>("Proportional", false),
    rtl::Prop<&TImage::ShowHint, &TImage::SetShowHint>("ShowHint").StoredIf<&TImage::IsShowHintStored>(),
    rtl::Prop<&TImage::Stretch, &TImage::SetStretch>("Stretch", false),
    rtl::Prop<&TImage::Transparent, &TImage::SetTransparent>("Transparent", false),
    rtl::Prop<&TImage::Visible, &TImage::SetVisible>("Visible", true).StoredIf<&TImage::IsVisibleStored>(),
    rtl::Prop<&TImage::OnClick, &TImage::SetOnClick>("OnClick").StoredIf<&TImage::IsOnClickStored>(),
    rtl::Prop<&TImage::OnDblClick, &TImage::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&TImage::OnMouseDown, &TImage::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&TImage::OnMouseMove, &TImage::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&TImage::OnMouseUp, &TImage::SetOnMouseUp>("OnMouseUp"),
};

// The order of setting these does not matter: UpdateTimer starts ticking once the timer is
// enabled, the interval is not 0 and a handler is there.
constexpr rtl::TPropInfo kTimerProps[] = {
    rtl::Prop<&TTimer::Enabled, &TTimer::SetEnabled>("Enabled", true),
    rtl::Prop<&TTimer::Interval, &TTimer::SetInterval>("Interval", 1000),
    rtl::Prop<&TTimer::OnTimer, &TTimer::SetOnTimer>("OnTimer"),
};
}  // namespace

void InitializeExtCtrls() {
  rtl::RegisterProperties(TTimer::StaticClass(), kTimerProps);
  rtl::RegisterProperties(TPanel::StaticClass(), kPanelProps);
  rtl::RegisterProperties(TImage::StaticClass(), kImageProps);
  // TCustomPanel is left out, as it serves as the base for TPanel.
  rtl::RegisterClasses({&TTimer::StaticClass(), &TPanel::StaticClass(), &TImage::StaticClass()});
}

}  // namespace gui
