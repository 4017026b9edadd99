/*
 * Paints and runs a push button whose faces are gradient bitmaps rendered ahead of time. Construct
 * creates the bitmaps, the glyph and the image link; DoResized renders the bitmaps for the current
 * size; Paint copies from them and lays border, glyph, focus rectangle and caption on top. The
 * base class keeps the hot, pressed and focused state, and IsHighlighted combines it with FDown
 * and FDefault to pick the look. A linked action supplies the image index through ActionChange,
 * and its image list reports changes through FImageChangeLink. KeyDown, KeyUp and Dispatch run
 * handlers that may free the button, so they check that it is still there before going on.
 */
#include "controls/JvXPButtons.h"

#include "platform/framework/ActnList.h"
#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"

RTL_IMPLEMENT_CLASS(controls::TJvXPCustomButton)
RTL_IMPLEMENT_CLASS(controls::TJvXPButton)
RTL_IMPLEMENT_CLASS(controls::TJvXPCustomButtonActionLink)

namespace controls {

using namespace win;

// The cast gives null both for a missing client and for a client of another class, and then the
// new index is ignored.
void TJvXPCustomButtonActionLink::SetImageIndex(Integer Value) {
  if (auto* button = dynamic_cast<TJvXPCustomButton*>(FClient); button && IsImageIndexLinked())
    button->SetImageIndex(Value);
}

// The client is told to repaint before the inherited teardown, while FClient can still be relied
// on.
void TJvXPCustomButtonActionLink::Destruct() {
  if (FClient) FClient->Invalidate();
  inherited::Destruct();
}

void TJvXPCustomButton::Construct() {
  inherited::Construct();
  // Without csDoubleClicks the framework treats the second press of a quick pair as an ordinary
  // press, so fast clicking gives one click per press.
  SetControlStyle(ControlStyle() - gui::TControlStyle{gui::csDoubleClicks});
  // The bitmaps do not exist yet at this point. If the size change reaches DoResized, its test of
  // FBgGradient ends the call early.
  SetBounds(Left(), Top(), 73, 21);
  SetTabStop(true);
  FGlyph = rtl::Create<TJvPicture>();
  FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TJvXPCustomButton::GlyphChanged));
  FImageChangeLink = rtl::Create<gui::TChangeLink>();
  FImageChangeLink->SetOnChange(rtl::TNotifyEvent(this, &TJvXPCustomButton::ImageListChange));
  FBgGradient = rtl::Create<TBitmap>();
  FCkGradient = rtl::Create<TBitmap>();
  FFcGradient = rtl::Create<TBitmap>();
  FHlGradient = rtl::Create<TBitmap>();
  // Renders the gradients for the starting size. Until this runs the bitmaps are empty, and Paint
  // skips empty ones.
  DoResized();
}

void TJvXPCustomButton::Destruct() {
  // Has to come before FImageChangeLink is freed below, or the image list would keep a pointer to
  // a dead link.
  if (gui::TCustomImageList* images = ActionImages()) images->UnRegisterChanges(FImageChangeLink);
  // Set to null as well as freed, so a resize that arrives during the inherited teardown stops at
  // the test in DoResized.
  FreeAndNil(FBgGradient);
  FreeAndNil(FCkGradient);
  FreeAndNil(FFcGradient);
  FreeAndNil(FHlGradient);
  FreeAndNil(FGlyph);
  FreeAndNil(FImageChangeLink);
  inherited::Destruct();
}

void TJvXPCustomButton::SetAutoGray(bool Value) {
  if (FAutoGray == Value) return;
  FAutoGray = Value;
  InternalRedraw();
}

// Every button re-evaluates its default ring: the form tells its controls
// again which one is active.
void TJvXPCustomButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  FDefault = Value;
  // The message makes each control run DoFocusChanged, which works out anew whether an XP control
  // is active; IsHighlighted needs that answer for the default ring. Without a parent form only
  // the flag is stored.
  if (gui::TCustomForm* form = gui::GetParentForm(this))
    form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
}

void TJvXPCustomButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetGlyph(TJvPicture* Value) {
  // The picture is copied into the button's own FGlyph, so the caller still owns Value and may
  // free it afterwards.
  FGlyph->Assign(Value);
  InternalRedraw();
}

void TJvXPCustomButton::SetLayout(TJvXPLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetShowFocusRect(bool Value) {
  if (FShowFocusRect == Value) return;
  FShowFocusRect = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetSmoothEdges(bool Value) {
  if (FSmoothEdges == Value) return;
  FSmoothEdges = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetSpacing(rtl::Byte Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  InternalRedraw();
}

void TJvXPCustomButton::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Calls Invalidate directly, so an open BeginUpdate does not hold this repaint back as
  // InternalRedraw would.
  Invalidate();
}

bool TJvXPCustomButton::IsHighlighted(bool IgnoreDefault) {
  bool result;
  // A press dragged off the button (pressed, not hot, not down) gives true and keeps the ring.
  // With the cursor back over it the result is false, because Paint then shows the pressed face
  // instead.
  if (IsPressed() || FDown) result = !(IsHot() || FDown);
  else result = IsHot() || IsFocusedState();
  // The default ring gives way as soon as an XP control is active, since that control takes the
  // Return key itself; see Dispatch.
  if (!IgnoreDefault && FDefault && CanFocus() && !IsXPControlActive()) result = true;
  return result;
}

void TJvXPCustomButton::DoResized() {
  inherited::DoResized();
  // FBgGradient stands for all four bitmaps: it is the first created and the first freed, so a
  // null here means that the set is not ready or already going.
  if (!FBgGradient) return;
  const Integer w = Width(), h = Height();
  // The face is smaller when highlighted, to leave the ring visible around it. For a button of 73
  // by 21 it is 71 by 19 plain and 67 by 15 highlighted, the sizes Paint copies to (1, 1) and (3,
  // 3).
  const Integer a = IsHighlighted(true) ? 2 + 4 : 2;
  // CreateGradientBitmap returns at once when a side comes out at zero or less, so a very small
  // button keeps the bitmaps it had.
  CreateGradientBitmap(w - a, h - a, 16777215, 15199215, 64, 1, true, FBgGradient);
  CreateGradientBitmap(w - 2, h - 2, 13029334, 15463415, 64, 1, true, FCkGradient);
  CreateGradientBitmap(w - 2, h - 2, 16771022, 15697005, 64, 1, true, FFcGradient);
  CreateGradientBitmap(w - 2, h - 2, 13562879, 38631, 64, 1, true, FHlGradient);
  InternalRedraw();
}

gui::TCustomImageList* TJvXPCustomButton::ActionImages() {
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  // Null at any missing step: no action, an action that is not a TCustomAction, or one without a
  // list. The list itself may have no images, so callers must test the result.
  if (!action || !action->ActionList()) return nullptr;
  return action->ActionList()->Images();
}

void TJvXPCustomButton::TakeActionImage() {
  auto* action = dynamic_cast<gui::TCustomAction*>(Action());
  gui::TCustomImageList* images = ActionImages();
  // Valid indexes run from 0 to Count - 1: with 5 images, index 5 gives -1. Paint takes -1 as "no
  // list image" and falls back to FGlyph.
  if (action && images && action->ImageIndex() >= 0 && action->ImageIndex() < images->Count())
    FImageIndex = action->ImageIndex();
  else
    FImageIndex = -1;
}

void TJvXPCustomButton::ActionChange(rtl::TObject* Sender, bool CheckDefaults) {
  inherited::ActionChange(Sender, CheckDefaults);
  // Without an image list FImageIndex keeps its value. That does no harm, as Paint asks for the
  // list again before it uses the index.
  if (gui::TCustomImageList* images = ActionImages()) {
    // The button has a single change link, so it must leave the old list before it joins the new
    // one. When the list is unchanged, registering again is skipped.
    if (FImageChangeLink->Sender() != images) {
      if (FImageChangeLink->Sender()) FImageChangeLink->Sender()->UnRegisterChanges(FImageChangeLink);
      images->RegisterChanges(FImageChangeLink);
    }
    TakeActionImage();
  }
  InternalRedraw();
}

void TJvXPCustomButton::ImageListChange(rtl::TObject*) {
  // The list may have shrunk, so the action's index is checked against the new count before the
  // repaint.
  TakeActionImage();
  InternalRedraw();
}

void TJvXPCustomButton::GlyphChanged(rtl::TObject*) { InternalRedraw(); }

void TJvXPCustomButton::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  // The product is a set intersection: Space counts only with Shift, Ctrl and Alt all up, while
  // other members of the set do not matter.
  if (Key == VK_SPACE && (Shift * gui::TShiftState{gui::ssShift, gui::ssCtrl, gui::ssAlt}).Empty()) {
    // The cursor may be elsewhere during a key press, yet Paint shows the pressed look only when
    // the button is both hot and pressed. Setting the flag here makes it hot.
    SetDrawStateFlag(dsHighlight, true);
    const rtl::TObjectWatch alive(this);
    DoPressStarted();
    if (!alive.Alive()) {
      // Zero marks the key as used, so the caller does not go on to handle it for a button that is
      // gone.
      Key = 0;
      return;
    }
  }
  inherited::KeyDown(Key, Shift);
}

void TJvXPCustomButton::KeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  if (IsPressed()) {
    POINT p;
    GetCursorPos(&p);
    const TRect client = ClientRect();
    // KeyDown made the button hot whatever the cursor did. Here the flag goes back to the truth:
    // it stays only if the cursor is inside the client area.
    if (!PtInRect(&client, ScreenToClient(p))) SetDrawStateFlag(dsHighlight, false);
    // Cleared, and the repaint requested, before Click, so a handler that opens a dialog does not
    // leave the button looking pressed behind it.
    SetDrawStateFlag(dsClicked, false);
    InternalRedraw();
    const rtl::TObjectWatch alive(this);
    Click();
    // A button its click freed has used the key up: nothing more is done
    // with it.
    if (!alive.Alive()) {
      Key = 0;
      return;
    }
  }
  inherited::KeyUp(Key, Shift);
}

void TJvXPCustomButton::Dispatch(TMessage& Message) {
  if (Message.Msg != CM_DIALOGKEY) {
    inherited::Dispatch(Message);
    return;
  }
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message);
  if (!alive.Alive()) return;
  const Integer key = Integer(Message.WParam);
  const gui::TShiftState shift = gui::KeyboardStateToShiftState();
  const bool noModifier = (shift * gui::TShiftState{gui::ssShift, gui::ssCtrl, gui::ssAlt}).Empty();
  // Return belongs to the focused button, or to the default button while no XP control is active:
  // with the focus in a plain edit the default button clicks, with the focus on another XP button
  // that one does. Escape needs FCancel and no modifier, so Ctrl+Esc is not taken.
  const bool mine = (key == VK_RETURN && (Focused() || (FDefault && !IsXPControlActive()))) ||
                    (key == VK_ESCAPE && FCancel && noModifier);
  // A hidden or disabled button cannot take the focus and so leaves the key to others.
  if (mine && CanFocus()) {
    Click();
    // Tells the sender that the key is used up. Message belongs to the caller, so this write is
    // valid even if the click freed the button.
    Message.Result = 1;
    return;
  }
  // Not this button's key: the framework's handling once more.
  inherited::Dispatch(Message);
}

void TJvXPCustomButton::Paint() {
  TCanvas* c = Canvas();
  const Integer w = Width(), h = Height();
  const HDC dc = c->Handle();
  const bool highlighted = IsHighlighted();
  // A mouse press looks pressed only while the cursor is over the button; FDown shows that look
  // whatever the cursor does.
  const bool pressedLook = FDown || (IsHot() && IsPressed());
  auto copy = [&](TBitmap* b, Integer x, Integer y, Integer cw, Integer ch) {
    if (!b || b->Empty()) return;
    // The size is cut to that of the bitmap, so nothing is read past its edge. At a width of 73
    // the ring bitmap is 71 wide, and min(73, 71) copies 71.
    BitBlt(dc, x, y, std::min(cw, b->Width()), std::min(ch, b->Height()), b->Canvas()->Handle(), 0, 0, SRCCOPY);
  };
  // 1-3: background, ring and face.
  c->Brush()->SetStyle(gui::bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(gui::Rect(0, 0, w, h));
  // The ring is a full gradient laid down first. The face then covers it from (3, 3) on, which
  // leaves a band two pixels wide inside the border. Hot has its own colours; focused and default
  // share the other ring.
  if (highlighted) copy(IsHot() ? FHlGradient : FFcGradient, 1, 1, w, h);
  // This bitmap is as large as the ring, so the pressed look hides the ring completely.
  if (pressedLook) copy(FCkGradient, 1, 1, w, h);
  else if (highlighted) copy(FBgGradient, 3, 3, w - 6, h - 6);
  else copy(FBgGradient, 1, 1, w, h);
  // 4: the border with rounded corners.
  c->Pen()->SetStyle(gui::psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(Enabled() ? 7550976 : 12437454);
  // A clear brush makes RoundRect draw the outline alone; a solid one would paint over the face.
  c->Brush()->SetStyle(gui::bsClear);
  c->RoundRect(0, 0, w, h, 5, 5);
  // Short slanted strokes in a lighter colour soften the four corners. On a disabled button they
  // have the border's own colour.
  if (FSmoothEdges) {
    c->Pen()->SetColor(Enabled() ? 11378299 : 12437454);
    DrawLine(c, 0, 1, 2, 0);
    DrawLine(c, w - 2, 0, w, 2);
    DrawLine(c, 0, h - 2, 2, h);
    DrawLine(c, w - 3, h, w, h - 3);
  }
  // 5-6: text flags and glyph.
  UINT flags = DT_END_ELLIPSIS | (FWordWrap ? DT_WORDBREAK : 0);
  // A scratch bitmap that lives for this call only, so graying it and making it transparent leave
  // FGlyph and the image list untouched.
  auto glyph = rtl::CreateOwned<TBitmap>();
  gui::TCustomImageList* images = ActionImages();
  // An image from the action's list wins over the button's own glyph. The index is tested again
  // because the list can change between paints.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    images->GetBitmap(FImageIndex, glyph.get());
  } else if (FGlyph->Graphic() && !FGlyph->Graphic()->Empty()) {
    glyph->Assign(FGlyph->Graphic());
  }
  if (FAutoGray && !Enabled() && !glyph->Empty()) MakeGrayGlyph(glyph.get());
  const Integer gw = glyph->Width(), gh = glyph->Height();
  const std::string caption = Caption();
  // 7: room for the glyph.
  TRect r = gui::Rect(0, 0, w, h);
  // Takes the glyph and its spacing out of the text area. With a width of 73, a glyph of 16 and a
  // spacing of 3, the text gets 19 to 73 on the left layout and -19 to 35 on the right one, 54
  // pixels either way.
  if (!glyph->Empty() && !caption.empty()) {
    switch (FLayout) {
      case blGlyphLeft: r.left += gw + FSpacing; break;
      case blGlyphRight:
        r.left -= gw + FSpacing;
        r.right -= 2 * (gw + FSpacing);
        flags |= DT_RIGHT;
        break;
      case blGlyphTop: r.top += gh + FSpacing; break;
      case blGlyphBottom: r.top -= gh + FSpacing; break;
    }
  }
  // 8: measured and centred.
  if (!caption.empty()) {
    // Only measures: r shrinks to the text but keeps its left edge, so r.right is glyph room plus
    // text. In the example above a text of 30 gives 19 to 49; the shift of (73 - 49) / 2 = 12
    // moves it to 31 to 61. The glyph then starts at 31 - 19 = 12, and the pair has 12 pixels free
    // on both sides.
    DrawCaptionText(c, caption, flags | DT_CALCRECT, r, FShowAccelChar, Enabled(), Font(), this);
    OffsetRect(&r, (w - r.right) / 2, (h - r.bottom) / 2);
  }
  // 9-10: pressed look and the glyph beside the text.
  Integer shift = 0;
  if (pressedLook) {
    // Moves the text by one pixel. A glyph coordinate taken from r moves along with it; shift is
    // for the coordinates worked out from the button's size.
    OffsetRect(&r, 1, 1);
    shift = 1;
  }
  if (!glyph->Empty()) {
    Integer gx, gy;
    if (caption.empty()) {
      gx = (w - gw) / 2 + shift;
      gy = (h - gh) / 2 + shift;
    } else {
      switch (FLayout) {
        case blGlyphLeft: gx = r.left - gw - FSpacing; gy = (h - gh) / 2 + shift; break;
        case blGlyphRight: gx = r.right + FSpacing; gy = (h - gh) / 2 + shift; break;
        case blGlyphTop: gx = (w - gw) / 2 + shift; gy = r.top - gh - FSpacing; break;
        default: gx = (w - gw) / 2 + shift; gy = r.bottom + FSpacing; break;
      }
    }
    glyph->SetTransparent(true);
    c->Draw(gx, gy, glyph.get());
  }
  // 11: focus rectangle.
  if (IsFocusedState() && FShowFocusRect) {
    c->Brush()->SetStyle(gui::bsSolid);
    c->DrawFocusRect(gui::Bounds(3, 3, w - 6, h - 6));
  }
  // 12: the caption.
  if (!caption.empty()) {
    // With an opaque background mode the text would paint a filled box over the gradient.
    SetBkMode(c->Handle(), TRANSPARENT);
    c->Brush()->SetStyle(gui::bsClear);
    DrawCaptionText(c, caption, flags, r, FShowAccelChar, Enabled(), Font(), this);
  }
}

namespace {

using B = TJvXPButton;
// The value after a name is the property's default. It has to agree with the field initialisers in
// the class and with Construct (Spacing 3, TabStop true), or a property left at its default would
// not match what a new button holds.
constexpr rtl::TPropInfo kXPButtonProps[] = {
    rtl::Prop<&B::Action, &B::SetAction>("Action"),
    rtl::Prop<&B::Align, &B::SetAlign>("Align", gui::alNone),
    rtl::Prop<&B::Anchors, &B::SetAnchors>("Anchors").StoredIf<&B::IsAnchorsStored>(),
    rtl::Prop<&B::AutoGray, &B::SetAutoGray>("AutoGray", true),
    rtl::Prop<&B::Cancel, &B::SetCancel>("Cancel", false),
    rtl::Prop<&B::Caption, &B::SetCaption>("Caption").StoredIf<&B::IsCaptionStored>(),
    rtl::Prop<&B::Constraints, &B::SetConstraints>("Constraints"),
    rtl::Prop<&B::Default, &B::SetDefault>("Default", false),
    rtl::Prop<&B::Down, &B::SetDown>("Down", false),
    rtl::Prop<&B::DragCursor, &B::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&B::DragKind, &B::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&B::DragMode, &B::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&B::Enabled, &B::SetEnabled>("Enabled", true).StoredIf<&B::IsEnabledStored>(),
    rtl::Prop<&B::Font, &B::SetFont>("Font").StoredIf<&B::IsFontStored>(),
    rtl::Prop<&B::Glyph, &B::SetGlyph>("Glyph"),
    rtl::Prop<&B::Layout, &B::SetLayout>("Layout", blGlyphLeft),
    rtl::Prop<&B::ModalResult, &B::SetModalResult>("ModalResult", 0),
    rtl::Prop<&B::ParentColor, &B::SetParentColor>("ParentColor", true),
    rtl::Prop<&B::ParentFont, &B::SetParentFont>("ParentFont", true),
    rtl::Prop<&B::ParentShowHint, &B::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&B::PopupMenu, &B::SetPopupMenu>("PopupMenu"),
    rtl::Prop<&B::ShowAccelChar, &B::SetShowAccelChar>("ShowAccelChar", true),
    rtl::Prop<&B::ShowFocusRect, &B::SetShowFocusRect>("ShowFocusRect", false),
    rtl::Prop<&B::ShowHint, &B::SetShowHint>("ShowHint").StoredIf<&B::IsShowHintStored>(),
    rtl::Prop<&B::SmoothEdges, &B::SetSmoothEdges>("SmoothEdges", true),
    rtl::Prop<&B::Spacing, &B::SetSpacing>("Spacing", 3),
    rtl::Prop<&B::Style, &B::SetStyle>("Style"),
    rtl::Prop<&B::StyleManager, &B::SetStyleManager>("StyleManager"),
    rtl::Prop<&B::TabOrder, &B::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&B::TabStop, &B::SetTabStop>("TabStop", true),
    rtl::Prop<&B::Visible, &B::SetVisible>("Visible", true).StoredIf<&B::IsVisibleStored>(),
    rtl::Prop<&B::WordWrap, &B::SetWordWrap>("WordWrap", true),
    rtl::Prop<&B::OnClick, &B::SetOnClick>("OnClick").StoredIf<&B::IsOnClickStored>(),
    rtl::Prop<&B::OnDragDrop, &B::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&B::OnDragOver, &B::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&B::OnEndDock, &B::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&B::OnEndDrag, &B::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&B::OnEnter, &B::SetOnEnter>("OnEnter"),
    rtl::Prop<&B::OnExit, &B::SetOnExit>("OnExit"),
    rtl::Prop<&B::OnKeyDown, &B::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&B::OnKeyPress, &B::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&B::OnKeyUp, &B::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&B::OnMouseDown, &B::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&B::OnMouseEnter, &B::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&B::OnMouseLeave, &B::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&B::OnMouseMove, &B::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&B::OnMouseUp, &B::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&B::OnMouseWheel, &B::SetOnMouseWheel>("OnMouseWheel"),
    rtl::Prop<&B::OnMouseWheelDown, &B::SetOnMouseWheelDown>("OnMouseWheelDown"),
    rtl::Prop<&B::OnMouseWheelUp, &B::SetOnMouseWheelUp>("OnMouseWheelUp"),
    rtl::Prop<&B::OnStartDock, &B::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&B::OnStartDrag, &B::SetOnStartDrag>("OnStartDrag"),
};

}  // namespace

void InitializeJvXPButtons() {
  // The properties are attached to TJvXPButton, not to TJvXPCustomButton, so a class derived from
  // the custom one chooses for itself what it publishes.
  rtl::RegisterProperties(TJvXPButton::StaticClass(), kXPButtonProps);
  rtl::RegisterClasses({&TJvXPButton::StaticClass()});
}

void FinalizeJvXPButtons() {}

}  // namespace controls
