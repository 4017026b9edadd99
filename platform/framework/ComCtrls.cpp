/*
 * Runs the native status bar window from state held in the framework: a bar keeps its panels,
 * simple text and flags in fields and sends them on while a window exists. A change to a panel
 * travels from its setter through Changed to TStatusPanels::Update and on to UpdatePanels, which
 * sends the parts again. CreateWnd replays the same state to a new window, so values set earlier
 * are not lost. Messages to the window can run handlers that free the bar, which is why a
 * TObjectWatch guards the longer sequences. InitializeComCtrls registers the properties and starts
 * the other common controls.
 */
#include "platform/framework/ComCtrls.h"

#include "platform/framework/ActnList.h"
#include "platform/framework/ComCtrlsInternal.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/gdi/Gdi.h"

RTL_IMPLEMENT_CLASS(gui::TStatusPanel)
RTL_IMPLEMENT_CLASS(gui::TStatusPanels)
RTL_IMPLEMENT_CLASS(gui::TStatusBar)

namespace gui {

using namespace win;

const rtl::TTypeInfo* TypeInfoOf(TStatusPanelStyle) {
  static constexpr const char* kNames[] = {"psText", "psOwnerDraw"};
  // The names stand in the order of the enumerators in the header, so a new style has to be added
  // to both at the same place.
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TStatusPanelStyle", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TStatusPanelBevel) {
  static constexpr const char* kNames[] = {"pbNone", "pbLowered", "pbRaised"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TStatusPanelBevel", kNames);
  return &kInfo;
}

// ---- panels ----

void TStatusPanel::Assign(rtl::TPersistent* Source) {
  // The fields are written directly, not through the setters, so that the bar is refreshed once
  // for the whole copy and not after each value.
  if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
    FText = p->FText;
    FWidth = p->FWidth;
    FAlignment = p->FAlignment;
    FBevel = p->FBevel;
    FStyle = p->FStyle;
    Changed(false);
    return;
  }
  inherited::Assign(Source);
}

void TStatusPanel::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}

void TStatusPanel::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  // A width moves the right edge of the panels after it as well, so this setter reports a wider
  // change than the others; TStatusPanels::Update makes no difference between the two and sends
  // everything again.
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

TStatusBar* TStatusPanel::StatusBar() const {
  auto* panels = dynamic_cast<TStatusPanels*>(Collection());
  return panels ? panels->StatusBar() : nullptr;
}

std::string TStatusPanel::GetDisplayName() { return FText.empty() ? inherited::GetDisplayName() : FText; }

rtl::TPersistent* TStatusPanels::GetOwner() { return FStatusBar; }

void TStatusPanels::Update(rtl::TCollectionItem*) {
  if (FStatusBar) FStatusBar->UpdatePanels();
}

// ---- the bar ----

void TStatusBar::Construct() {
  inherited::Construct();
  FPanels = rtl::Create<TStatusPanels>(this, GetPanelClass());
  FPanels->SetPropName("Panels");
  auto* canvas = rtl::Create<TControlCanvas>();
  canvas->SetControl(this);
  FCanvas = canvas;
  SetParentColor(false);
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), 150, 19);
  SetAlign(alBottom);
}

void TStatusBar::Destruct() {
  FreeAndNil(FCanvas);
  FreeAndNil(FPanels);
  inherited::Destruct();
}

TStatusPanelClass TStatusBar::GetPanelClass() { return &TStatusPanel::StaticClass(); }

void TStatusBar::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, STATUSCLASSNAME);
  // The framework places the bar (Align), not the window class.
  Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
  if (FSizeGrip) Params.Style |= SBARS_SIZEGRIP;
  else Params.Style &= ~SBARS_SIZEGRIP;
}

void TStatusBar::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  // A new window knows nothing of the bar's colour, panels or text, so all are sent again; the
  // simple mode goes last, when both kinds of text are in place.
  SendMessageA(Handle(), SB_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
  UpdatePanels();
  if (!alive.Alive() || !HandleAllocated()) return;
  UpdateSimpleText();
  if (!alive.Alive() || !HandleAllocated()) return;
  SendMessageA(Handle(), SB_SIMPLE, FSimplePanel, 0);
}

void TStatusBar::UpdatePanels() {
  if (!HandleAllocated() || !FPanels) return;
  const Integer count = FPanels->Count();
  std::vector<int> edges;
  Integer right = 0;
  for (Integer i = 0; i < count; ++i) {
    // Widths beyond any window add up to the edge of the range, not past it.
    right = win::ClampWindowPosition(right + win::ClampWindowPosition(FPanels->Items(i)->Width()));
    // Parts are given by their right edges, not their widths, and -1 runs the last one to the end
    // of the window: panels of 50, 80 and 30 give 50, 130 and -1, so the last panel's own width
    // has no effect.
    edges.push_back(i == count - 1 ? -1 : right);
  }
  if (edges.empty()) edges.push_back(-1);
  // The window's answers run handlers (a panel drawn by its owner), which
  // may free the bar or change its panels: each is read afresh, and nothing
  // after the bar is gone.
  const rtl::TObjectWatch alive(this);
  SendMessageA(Handle(), SB_SETPARTS, WPARAM(edges.size()), LPARAM(edges.data()));
  for (Integer i = 0; i < count; ++i) {
    if (!alive.Alive() || !HandleAllocated() || !FPanels || i >= FPanels->Count()) return;
    TStatusPanel* p = FPanels->Items(i);
    // The low byte holds the part and the bits above it the border: panel 2 without borders sends
    // 2 | 0x100 = 0x102. A lowered panel adds nothing, as a sunken border is what the window draws
    // by default.
    WPARAM flags = WPARAM(i);
    if (p->Bevel() == pbNone) flags |= SBT_NOBORDERS;
    else if (p->Bevel() == pbRaised) flags |= SBT_POPOUT;
    std::string text = p->Text();
    // The window centres text after one tab and right-aligns it after two. An owner-drawn panel
    // skips this, and CNDrawItem finds it by itemID without looking at the text pointer, which is
    // valid just during the send.
    if (p->Style() == psOwnerDraw) flags |= SBT_OWNERDRAW;
    else if (p->Alignment() == taCenter) text = "\t" + text;
    else if (p->Alignment() == taRightJustify) text = "\t\t" + text;
    SendMessageA(Handle(), SB_SETTEXTA, flags, LPARAM(text.c_str()));
  }
}

void TStatusBar::UpdateSimpleText() {
  // SB_SIMPLEID addresses the text of the simple mode, which the window keeps apart from the
  // panels' texts, so it can be set while panels are showing.
  if (HandleAllocated()) SendMessageA(Handle(), SB_SETTEXTA, SB_SIMPLEID, LPARAM(FSimpleText.c_str()));
}

void TStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  if (HandleAllocated()) SendMessageA(Handle(), SB_SIMPLE, FSimplePanel, 0);
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  UpdateSimpleText();
}

void TStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  // The grip is a style read in CreateParams, so the window is made anew to take it on.
  if (HandleAllocated()) RecreateWnd();
}

bool TStatusBar::DoHint() {
  if (!FOnHint) return false;
  FOnHint(this);
  return true;
}

bool TStatusBar::ExecuteAction(TBasicAction* Action) {
  auto* hint = dynamic_cast<THintAction*>(Action);
  // DoHint is asked last, so OnHint fires here just for a hint action with AutoHint on. When a
  // handler took the hint, the action goes on to the inherited method.
  if (FAutoHint && hint && !DoHint()) {
    if (FSimplePanel || FPanels->Count() == 0) SetSimpleText(hint->Hint());
    else FPanels->Items(0)->SetText(hint->Hint());
    return true;
  }
  return inherited::ExecuteAction(Action);
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
  if (FOnDrawPanel) FOnDrawPanel(this, Panel, Rect);
}

void TStatusBar::CNDrawItem(TMessage& Message) {
  const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
  if (!dis) return;
  // itemID is unsigned; an id too large for Integer turns negative and is refused by the range
  // test.
  const Integer index = Integer(dis->itemID);
  if (index < 0 || index >= FPanels->Count()) return;
  // The DC belongs to the window, so its state is saved before font and brush change. It is
  // restored through dis, which is no part of the bar and stays usable when the handler has freed
  // it.
  const int saved = SaveDC(dis->hDC);
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  const rtl::TObjectWatch alive(this);  // OnDrawPanel may free the bar
  DrawPanel(FPanels->Items(index), dis->rcItem);
  if (alive.Alive()) FCanvas->SetHandle(nullptr);
  RestoreDC(dis->hDC, saved);
  Message.Result = TRUE;
}

void TStatusBar::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_DRAWITEM) {
    CNDrawItem(Message);
    return;
  }
  if (Message.Msg == CM_COLORCHANGED) {
    const rtl::TObjectWatch alive(this);
    inherited::Dispatch(Message);
    if (alive.Alive() && HandleAllocated()) SendMessageA(Handle(), SB_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
    return;
  }
  inherited::Dispatch(Message);
}

namespace {

constexpr rtl::TPropInfo kPanelProps[] = {
    rtl::Prop<&TStatusPanel::Alignment, &TStatusPanel::SetAlignment>("Alignment", taLeftJustify),
    rtl::Prop<&TStatusPanel::Bevel, &TStatusPanel::SetBevel>("Bevel", pbLowered),
    rtl::Prop<&TStatusPanel::Style, &TStatusPanel::SetStyle>("Style", psText),
    rtl::Prop<&TStatusPanel::Text, &TStatusPanel::SetText>("Text"),
    rtl::Prop<&TStatusPanel::Width, &TStatusPanel::SetWidth>("Width"),
};

using S = TStatusBar;
// Defaults such as SizeGrip true or AutoHint false repeat the field initializers in the header,
// and the two must stay equal for a stored bar to be read back unchanged.
constexpr rtl::TPropInfo kStatusBarProps[] = {
    rtl::Prop<&S::Align, &S::SetAlign>("Align", alBottom),
    rtl::Prop<&S::Anchors, &S::SetAnchors>("Anchors").StoredIf<&S::IsAnchorsStored>(),
    rtl::Prop<&S::AutoHint, &S::SetAutoHint>("AutoHint", false),
    rtl::Prop<&S::Color, &S::SetColor>("Color", clBtnFace).WithType(&TColorType).StoredIf<&S::IsColorStored>(),
    rtl::Prop<&S::Constraints, &S::SetConstraints>("Constraints"),
    rtl::Prop<&S::Enabled, &S::SetEnabled>("Enabled", true).StoredIf<&S::IsEnabledStored>(),
    rtl::Prop<&S::Font, &S::SetFont>("Font").StoredIf<&S::IsFontStored>(),
    rtl::Prop<&S::Panels, &S::SetPanels>("Panels"),
    rtl::Prop<&S::ParentColor, &S::SetParentColor>("ParentColor", false),
    rtl::Prop<&S::ParentFont, &S::SetParentFont>("ParentFont", true),
    rtl::Prop<&S::ParentShowHint, &S::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&S::ShowHint, &S::SetShowHint>("ShowHint").StoredIf<&S::IsShowHintStored>(),
    rtl::Prop<&S::SimplePanel, &S::SetSimplePanel>("SimplePanel", false),
    rtl::Prop<&S::SimpleText, &S::SetSimpleText>("SimpleText"),
    rtl::Prop<&S::SizeGrip, &S::SetSizeGrip>("SizeGrip", true),
    rtl::Prop<&S::Visible, &S::SetVisible>("Visible", true).StoredIf<&S::IsVisibleStored>(),
    rtl::Prop<&S::OnClick, &S::SetOnClick>("OnClick").StoredIf<&S::IsOnClickStored>(),
    rtl::Prop<&S::OnDblClick, &S::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&S::OnDrawPanel, &S::SetOnDrawPanel>("OnDrawPanel"),
    rtl::Prop<&S::OnHint, &S::SetOnHint>("OnHint"),
    rtl::Prop<&S::OnMouseDown, &S::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&S::OnMouseMove, &S::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&S::OnMouseUp, &S::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&S::OnResize, &S::SetOnResize>("OnResize"),
};

}  // namespace

void InitializeComCtrls() {
  // TStatusPanel gets its properties here but is not among the registered classes: panels are
  // created by their collection, with the class from GetPanelClass.
  rtl::RegisterProperties(TStatusPanel::StaticClass(), kPanelProps);
  rtl::RegisterProperties(TStatusBar::StaticClass(), kStatusBarProps);
  rtl::RegisterClasses({&TStatusBar::StaticClass()});
  detail::InitializeComCtrlsTabs();
  detail::InitializeComCtrlsRanges();
  detail::InitializeComCtrlsListView();
  detail::InitializeComCtrlsTreeView();
  detail::InitializeComCtrlsToolBar();
}

}  // namespace gui
