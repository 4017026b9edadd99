// The control foundation driven as a hostile program would: the control
// base (bars, capture objects, tracking callers, drag and drop, font
// listeners), timers, popups, containers and their styles, the inner list
// box, look and feel, and every painter routine; behind every callback a
// handler whose behaviour the input chooses.
#include "ApiFoundationFuzz.h"

#include "ApiCall.h"
#include "ApiWorld.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Input.h"

namespace fuzz::api {

// The tracking and capture interfaces both hostile callers answer for,
// and those of More.
template <class... More, class T>
bool CallerInterfaces(T* Self, const rtl::TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<editors::IcxMouseTrackingCaller2, editors::IcxMouseTrackingCaller,
                            editors::IcxMouseCaptureObject, More...>(Self, IID, Obj);
}

// A control of the suite whose overridable operations are hostile, and a
// component behind every interface a caller implements.
class TFuzzControl : public editors::TcxControl, public editors::IcxMouseTrackingCaller2,
                     public editors::IcxMouseCaptureObject {
  RTL_DECLARE_CLASS(TFuzzControl, editors::TcxControl)
 public:
  explicit TFuzzControl(rtl::TComponent* AOwner) : editors::TcxControl(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return CallerInterfaces(this, IID, Obj) ? rtl::S_OK : inherited::QueryInterface(IID, Obj);
  }
  void MouseLeave() override { Hostile(); }
  bool PtInCaller(const gui::TPoint&) override { return Answer(); }
  void DoCancelMode() override { Hostile(); }
  using editors::TcxControl::MiddleButtonScroll;

 protected:
  void InitScrollBarsParameters() override {
    TWorld* w = CurrentWorld();
    if (!w) return;
    for (gui::TScrollBarKind k : {gui::sbHorizontal, gui::sbVertical})
      SetScrollBarInfo(k, w->In.Int(), w->In.Int(), w->In.Int(), w->In.Int(), w->In.Int(), w->In.Bool(),
                       w->In.Bool());
  }
  bool ScrollBarsHook(gui::TScrollBarKind) override { return Answer(); }
  void DoScroll(gui::TScrollBarKind, gui::TScrollCode, rtl::Integer& Pos) override {
    if (TWorld* w = CurrentWorld())
      if (w->In.Bool()) Pos = w->In.Int();
    Hostile();
  }
  bool StartDragAndDrop(const gui::TPoint&) override { return Answer(); }
  void BoundsChanged() override {
    inherited::BoundsChanged();
    if (Answer()) Hostile();
  }
  void FocusChanged() override {
    inherited::FocusChanged();
    Hostile();
  }
  void LookAndFeelChanged(editors::TcxLookAndFeel*, editors::TcxLookAndFeelValues) override { Hostile(); }
  void DragAndDrop(const gui::TPoint& P, bool& Accepted) override {
    inherited::DragAndDrop(P, Accepted);
    Hostile();
  }
  void EndDragAndDrop(bool Accepted) override {
    inherited::EndDragAndDrop(Accepted);
    Hostile();
  }
  void Paint() override {
    inherited::Paint();
    cxCanvas()->FillArea(ClientRect());
    GetPainter()->PaintButton(cxCanvas(), {2, 2, 40, 20}, "Fuzz", editors::pbsNormal, true);
  }

 private:
  void Hostile() {
    if (TWorld* w = CurrentWorld()) w->Hostile(this);
  }
  bool Answer() {
    TWorld* w = CurrentWorld();
    return w && w->In.Bool();
  }
};

class THostileCaller : public rtl::TComponent, public editors::IcxMouseTrackingCaller2,
                       public editors::IcxMouseCaptureObject, public editors::IcxPopupMenu,
                       public editors::IcxFontListener {
  RTL_DECLARE_CLASS(THostileCaller, rtl::TComponent)
 public:
  explicit THostileCaller(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return CallerInterfaces<editors::IcxPopupMenu>(this, IID, Obj) ? rtl::S_OK : inherited::QueryInterface(IID, Obj);
  }
  void MouseLeave() override { Hostile(); }
  bool PtInCaller(const gui::TPoint&) override {
    TWorld* w = CurrentWorld();
    if (w && w->In.Byte() % 4 == 0) Hostile();
    return w && w->In.Bool();
  }
  void DoCancelMode() override { Hostile(); }
  bool IsShortCut(gui::TWMKey&) override {
    Hostile();
    TWorld* w = CurrentWorld();
    return w && w->In.Bool();
  }
  void Popup(rtl::Integer, rtl::Integer) override { Hostile(); }
  void FontChanged(editors::TcxControl*, gui::TFont*) override { Hostile(); }
  // A font listener takes itself off the controls it listens to as it goes
  // (the interface is no object the control could watch).
  void ListenTo(editors::TcxControl* C) {
    C->AddFontListener(this);
    FHeard.push_back({C, rtl::TObjectWatch(C)});
  }
  void StopListening(editors::TcxControl* C) {
    C->RemoveFontListener(this);
    std::erase_if(FHeard, [C](const auto& h) { return h.first == C; });
  }

 protected:
  void Destruct() override {
    for (auto& [c, alive] : FHeard)
      if (alive.Alive()) c->RemoveFontListener(this);
    // A well-behaved caller ends its tracking, most of the time.
    TWorld* w = CurrentWorld();
    if (!w || w->In.Byte() % 4) editors::EndMouseTracking(this);
    inherited::Destruct();
  }

 private:
  void Hostile() {
    if (TWorld* w = CurrentWorld()) w->Hostile(this);
  }
  std::vector<std::pair<editors::TcxControl*, rtl::TObjectWatch>> FHeard;
};

}  // namespace fuzz::api

RTL_IMPLEMENT_CLASS(fuzz::api::TFuzzControl)
RTL_IMPLEMENT_CLASS(fuzz::api::THostileCaller)

namespace fuzz::api {

namespace {

using namespace editors;

// The foundation's controls are at most 167 pixels wide.
template <class T>
T* Placed(TWorld& W, T* C) {
  return PlacedControl(W, C, 160, false);
}

rtl::TObject* CaptureCandidate(TWorld& W) {
  switch (W.In.Byte() % 3) {
    case 0: return nullptr;
    case 1: return W.Pick<THostileCaller>();
    default: return W.AnyObject();
  }
}

void TrackingCall(TWorld& W, int Kind) {
  IcxMouseTrackingCaller* caller = nullptr;
  if (W.In.Bool()) {
    if (auto* c = W.Pick<THostileCaller>()) caller = c;
  } else if (auto* c = W.Pick<TFuzzControl>()) {
    caller = c;
  } else if (auto* c = W.Pick<TcxContainer>()) {
    caller = c;
  }
  if (Kind == 0) {
    auto* control = W.Pick<gui::TWinControl>();
    BeginMouseTracking(control, W.In.Rect(), caller);
  } else if (Kind == 1) {
    EndMouseTracking(caller);
  } else {
    (void)IsMouseTracked(caller);
  }
}

std::vector<TEntry> MakeVocabulary() {
  return {
      // Making the world's objects.
      {"new TFuzzControl", [](TWorld& w) { Placed(w, rtl::Create<TFuzzControl>(w.Owner())); }},
      {"new TcxContainer", [](TWorld& w) { Placed(w, rtl::Create<TcxContainer>(w.Owner())); }},
      {"new TcxScrollBar", [](TWorld& w) { Placed(w, rtl::Create<TcxScrollBar>(w.Owner())); }},
      {"new TcxCustomInnerListBox",
       [](TWorld& w) {
         auto* lb = Placed(w, rtl::Create<TcxCustomInnerListBox>(w.Owner()));
         if (!lb) return;
         for (int i = w.In.Byte() % 6; i > 0; --i) lb->Items()->Add(w.In.Text());
         if (w.In.Bool()) lb->SetContainer(w.Pick<TcxContainer>());
       }},
      {"new THostileCaller", [](TWorld& w) { w.Add(rtl::Create<THostileCaller>(w.Owner())); }},
      {"new TcxTimer",
       [](TWorld& w) {
         auto* t = w.Add(rtl::Create<TcxTimer>(w.Owner()));
         t->SetInterval(w.In.Byte() % 4 ? 1 + w.In.Byte() : w.In.U32());
         w.HookEvents(t);
       }},
      {"new TcxPopupWindow",
       [](TWorld& w) {
         auto* p = w.Add(rtl::Create<TcxPopupWindow>());
         const rtl::TObjectWatch popup(p);
         for (int i = w.In.Byte() % 3; i > 0 && popup.Alive(); --i) {
           auto* c = rtl::Create<TFuzzControl>(p);
           const rtl::TObjectWatch alive(c);
           c->SetBounds(w.In.Coord(), w.In.Coord(), w.In.Byte(), w.In.Byte());
           if (alive.Alive() && popup.Alive()) c->SetParent(p);
           if (alive.Alive()) w.Add(c);
         }
       }},
      {"new TcxCustomPopupWindow",
       [](TWorld& w) {
         auto* owner = w.Pick<gui::TControl>();
         if (!owner) return;
         w.Add(rtl::Create<TcxCustomPopupWindow>(owner));
       }},
      {"new TcxLookAndFeel", [](TWorld& w) { w.Add(rtl::Create<TcxLookAndFeel>(w.Owner())); }},
      {"new TcxStyleController", [](TWorld& w) { w.Add(rtl::Create<TcxStyleController>(w.Owner())); }},
      {"new TPopupMenu", [](TWorld& w) { w.Add(rtl::Create<gui::TPopupMenu>(w.Owner())); }},
      {"hook every event", [](TWorld& w) { w.HookEvents(w.AnyObject()); }},

      // The control base.
      ROUTINE(TcxControl, SetScrollBarInfo),
      ROUTINE(TcxControl, UpdateScrollBars),
      ROUTINE(TcxControl, ScrollByCode),
      ROUTINE(TcxControl, InvalidateArea),
      {"TcxControl::SetMouseCaptureObject",
       [](TWorld& w) {
         if (auto* c = w.Pick<TcxControl>()) c->SetMouseCaptureObject(CaptureCandidate(w));
       }},
      {"TcxControl::MouseCaptureObject",
       [](TWorld& w) {
         if (auto* c = w.Pick<TcxControl>()) (void)c->MouseCaptureObject();
       }},
      {"TcxControl::AddFontListener",
       [](TWorld& w) {
         auto* c = w.Pick<TcxControl>();
         auto* l = w.Pick<THostileCaller>();
         if (c && l) l->ListenTo(c);
       }},
      {"TcxControl::RemoveFontListener",
       [](TWorld& w) {
         auto* c = w.Pick<TcxControl>();
         auto* l = w.Pick<THostileCaller>();
         if (c && l) l->StopListening(c);
       }},
      ROUTINE(TcxControl, SetDragAndDropState),
      ROUTINE(TcxControl, FinishDragAndDrop),
      ROUTINE(TcxControl, DragAndDropObject),
      ROUTINE(TcxControl, SetPopupMenu),
      ROUTINE(TcxControl, SetFocusOnClick),
      ROUTINE(TcxControl, SetWantedKeys),
      ROUTINE(TcxControl, SetLookAndFeel),
      ROUTINE(TcxControl, IsHScrollBarVisible),
      ROUTINE(TcxControl, IsVScrollBarVisible),
      ROUTINE(TcxControl, IsMiddleButtonScrolling),
      ROUTINE(TFuzzControl, MiddleButtonScroll),
      {"BeginMouseTracking", [](TWorld& w) { TrackingCall(w, 0); }},
      {"EndMouseTracking", [](TWorld& w) { TrackingCall(w, 1); }},
      {"IsMouseTracked", [](TWorld& w) { TrackingCall(w, 2); }},
      {"ShowPopupMenu",
       [](TWorld& w) {
         rtl::TComponent* menu = w.In.Bool() ? static_cast<rtl::TComponent*>(w.Pick<THostileCaller>())
                                             : w.Pick<gui::TPopupMenu>();
         (void)ShowPopupMenu(w.Pick<gui::TControl>(), menu, w.In.Coord(), w.In.Coord());
       }},
      FUNCTION(editors::HasParentWithHandle),
      FUNCTION(editors::RemoveAccelChars),
      FUNCTION(editors::MapKeyCode),
      FUNCTION(editors::IsTextChar),
      FUNCTION(editors::GetControlLocalRect),
      FUNCTION(editors::IsControlWindowVisible),
      FUNCTION(editors::ContextPopupScreenPoint),
      FUNCTION(editors::GetContainerBorderWidth),
      FUNCTION(editors::InflateRectOnEdges),
      FUNCTION(editors::DeflateRectOnMissingEdges),
      FUNCTION(editors::DrawShadowBands),
      FUNCTION(editors::FillRectExcept),
      FUNCTION(editors::InvalidateControlRect),
      FUNCTION(editors::StringsMatch),
      FUNCTION(gui::MulDiv),

      // Timers.
      ROUTINE(TcxTimer, SetEnabled),
      ROUTINE(TcxTimer, SetInterval),
      ROUTINE(TcxTimer, SetOnTimer),

      // Popups.
      ROUTINE(TcxPopupWindow, ShowAtPosition),
      ROUTINE(TcxPopupWindow, CloseUp),
      ROUTINE(TcxPopupWindow, AutoSizeToControls),
      ROUTINE(TcxPopupWindow, CalcPosition),
      ROUTINE(TcxPopupWindow, SetAnchorParent),
      ROUTINE(TcxPopupWindow, SetAnchorBounds),
      ROUTINE(TcxPopupWindow, SetAlignHorz),
      ROUTINE(TcxPopupWindow, SetAlignVert),
      ROUTINE(TcxPopupWindow, SetDirection),
      ROUTINE(TcxPopupWindow, SetFrameSpace),
      ROUTINE(TcxPopupWindow, SetBorderStyle),
      ROUTINE(TcxPopupWindow, SetAdjustable),
      ROUTINE(TcxPopupWindow, SetFrameColor),
      ROUTINE(TcxPopupWindow, DrawFrameBorder),
      ROUTINE(TcxCustomPopupWindow, SetTakesFocus),
      ROUTINE(TcxCustomPopupWindow, SetFollowTopmost),
      ROUTINE(TcxCustomPopupWindow, SetPopupFocusedControl),
      ROUTINE(TcxCustomPopupWindow, SetClosingLock),
      ROUTINE(TcxCustomPopupWindow, PostCloseUp),
      ROUTINE(TcxCustomPopupWindow, Focused),
      {"TcxCustomPopupWindow::Popup",
       [](TWorld& w) {
         auto* p = w.Pick<TcxCustomPopupWindow>();
         if (!p) return;
         // The popup's loop runs until it closes: a key and a click are
         // on their way to close it.
         auto& d = win::display::Headless();
         if (w.In.Bool()) d.InjectKey(win::VK_ESCAPE);
         d.InjectClick(5, 5);
         d.InjectKey(win::VK_ESCAPE);
         const rtl::TObjectWatch alive(p);
         p->Popup(w.Pick<gui::TWinControl>());
         if (alive.Alive()) p->CloseUp();
       }},

      // Scroll bars.
      ROUTINE(TcxScrollBar, SetScrollParams),
      ROUTINE(TcxScrollBar, SetScrollParamsClamped),
      ROUTINE(TcxScrollBar, Scroll),
      ROUTINE(TcxScrollBar, HitTest),
      ROUTINE(TcxScrollBar, SetKind),
      ROUTINE(TcxScrollBar, SetMin),
      ROUTINE(TcxScrollBar, SetMax),
      ROUTINE(TcxScrollBar, SetPosition),
      ROUTINE(TcxScrollBar, SetPageSize),
      ROUTINE(TcxScrollBar, SetLargeChange),
      ROUTINE(TcxScrollBar, SetSmallChange),
      ROUTINE(TcxScrollBar, SetUnlimitedTracking),
      ROUTINE(TcxScrollBar, SetLookAndFeel),

      // Look and feel and container styles.
      ROUTINE(TcxLookAndFeel, SetKind),
      ROUTINE(TcxLookAndFeel, SetNativeStyle),
      ROUTINE(TcxLookAndFeel, SetMaster),
      ROUTINE(TcxLookAndFeel, SetAssignedValues),
      ROUTINE(TcxContainer, ShortRefreshContainer),
      ROUTINE(TcxContainerStyle, SetBorderColor),
      ROUTINE(TcxContainerStyle, SetBorderStyle),
      ROUTINE(TcxContainerStyle, SetColor),
      ROUTINE(TcxContainerStyle, SetEdges),
      ROUTINE(TcxContainerStyle, SetHotTrack),
      ROUTINE(TcxContainerStyle, SetShadow),
      ROUTINE(TcxContainerStyle, SetStyleController),
      ROUTINE(TcxContainerStyle, SetTextColor),
      ROUTINE(TcxContainerStyle, SetTransparentBorder),
      ROUTINE(TcxContainerStyle, BeginUpdate),
      ROUTINE(TcxContainerStyle, EndUpdate),
      ROUTINE(TcxContainerStyle, RestoreDefaults),
      ROUTINE(TcxStyleController, ScaleFont),
      {"TcxContainer::Style::*",
       [](TWorld& w) {
         if (auto* c = w.Pick<TcxContainer>()) w.SetPublishedProperty(c->Style());
       }},
      ROUTINE(TcxCustomInnerListBox, SetAutoCompleteDelay),
      ROUTINE(TcxCustomInnerListBox, SetContainer),

      // Every painter routine, on every painter class.
      PAINTER(DrawArrowGlyph), PAINTER(DrawCaptionCell), PAINTER(FooterCellContentRect), PAINTER(FooterCellTextRect), 
PAINTER(StyleId), PAINTER(PaletteColor05), PAINTER(PaletteColor06), PAINTER(PaletteColor07), 
PAINTER(PaletteColor08), PAINTER(PaletteColor09), PAINTER(PaletteColor10), PAINTER(PaletteColor11), 
PAINTER(PaletteColor12), PAINTER(PaletteColor13), PAINTER(PaletteColor14), PAINTER(PaletteColor15), 
PAINTER(PaletteColor16), PAINTER(PaletteColor17), PAINTER(PaletteColor18), PAINTER(PaletteColor19), 
PAINTER(PaletteColor20), PAINTER(PaletteColor21), PAINTER(PaletteColor22), PAINTER(PaletteColor23), 
PAINTER(PaletteColor24), PAINTER(PaletteColor25), PAINTER(PaletteColor26), PAINTER(PaletteColor27), 
PAINTER(PaletteColor28), PAINTER(PaletteColor29), PAINTER(PaletteColor30), PAINTER(FrameLineColor), 
PAINTER(PaletteColor32), PAINTER(PaletteColor33), PAINTER(PaletteColor34), PAINTER(PaletteColor35), 
PAINTER(PaletteColor36), PAINTER(PaletteColor37), PAINTER(PaletteColor38), PAINTER(PaletteColor39), 
PAINTER(PaletteColor40), PAINTER(PaletteColor41), PAINTER(PaletteColor42), PAINTER(PaletteColor43), 
PAINTER(PaletteColor44), PAINTER(PaletteColor45), PAINTER(PaletteColor46), PAINTER(PaletteColor47), 
PAINTER(PaletteColor48), PAINTER(PaletteColor49), PAINTER(PaletteColor50), PAINTER(PaletteColor51), 
PAINTER(PaletteColor52), PAINTER(PaletteColor53), PAINTER(PaletteColor54), PAINTER(PaletteColor55), 
PAINTER(FillArrow), PAINTER(DrawArrowInRect), PAINTER(FillButtonFace), PAINTER(DrawButtonSymbol), 
PAINTER(FrameWidth), PAINTER(PaintFrame), PAINTER(GroupButtonContentRect), PAINTER(ButtonEdgeWidth), 
PAINTER(ButtonFaceColor), PAINTER(ButtonFocusArea), PAINTER(GroupButtonEdgeWidths), PAINTER(ButtonCaptionOffset), 
PAINTER(ButtonCaptionPressShift), PAINTER(ButtonGlyphColor), PAINTER(ButtonGlyphState), PAINTER(PaintButton), 
PAINTER(PaintGroupButton), PAINTER(PaintButtonEdge), PAINTER(PaintGroupFrame), PAINTER(PaintTreeExpander), 
PAINTER(ExpanderFirst), PAINTER(PaintGroupExpander), PAINTER(PaintExpandBox), PAINTER(TreeExpanderSize), 
PAINTER(GroupExpanderSize), PAINTER(HotTrackButtons), PAINTER(IsOverGroupExpander), PAINTER(SmallExpanderSize), 
PAINTER(CheckFrameWidth), PAINTER(CheckFaceColor), PAINTER(CheckBoxSize), PAINTER(PaintCheckGlyph), 
PAINTER(PaintCheckFrame), PAINTER(PaintCheckBox), PAINTER(PaintRadioButton), PAINTER(RadioButtonSize), 
PAINTER(PaintHeader), PAINTER(PaintHeaderInset), PAINTER(PaintHeaderBorder), PAINTER(InvertPressedArea), 
PAINTER(PaintHeaderSection), PAINTER(PaintHeaderSectionBorder), PAINTER(PaintHeaderSectionContent), PAINTER(PaintHeaderSectionText), 
PAINTER(PaintSortArrow), PAINTER(HeaderBorderSides), PAINTER(HeaderBorderWidth), PAINTER(HeaderFullRect), 
PAINTER(HeaderContentRect), PAINTER(HeaderOptionFlag), PAINTER(HeaderHeight), PAINTER(HeaderSectionBorderWidth), 
PAINTER(HeaderSectionTextRect), PAINTER(HeaderSectionContentRect), PAINTER(HeaderWidth), PAINTER(HeaderSortOptionFlag), 
PAINTER(SortArrowArea), PAINTER(SortArrowSize), PAINTER(PaintFooterCell), PAINTER(FooterCellBorders), 
PAINTER(FooterBorderWidth), PAINTER(FooterCellBorderWidth), PAINTER(FooterCellInset), PAINTER(FooterOptionFlag), 
PAINTER(FooterSeparatorColor), PAINTER(FooterSeparatorWidth), PAINTER(PaintFooterBorder), PAINTER(PaintFooterCellBorder), 
PAINTER(PaintFooterSeparator), PAINTER(PaintFilterActivateButton), PAINTER(PaintFilterCloseButton), PAINTER(PaintFilterDropDownButton), 
PAINTER(FilterToggleButtonSize), PAINTER(FilterDismissButtonSize), PAINTER(FilterListButtonSize), PAINTER(FilterOptionFlag), 
PAINTER(PaintTab), PAINTER(PaintTabBorder), PAINTER(PaintTabsRoot), PAINTER(TabExtentA), 
PAINTER(TabExtentB), PAINTER(TabBorderWidth), PAINTER(PaintIndicatorHeader), PAINTER(PaintIndicatorItem), 
PAINTER(IndicatorOptionFlag), PAINTER(PaintScrollBarPart), PAINTER(PaintMonthHeader), PAINTER(PaintFrameRect), 
PAINTER(PaintToolButton), PAINTER(PaintSplitter), PAINTER(SplitterWidth), 
      {"painter::ButtonBorderColor etc.",
       [](TWorld& w) {
         auto* p = dynamic_cast<const TcxUltraFlatLookAndFeelPainter*>(PickPainter(w));
         if (!p) return;
         (void)p->ButtonBorderColor(Make<TcxPainterButtonState>(w));
         (void)p->TabBorderColor();
         (void)p->TabDarkBorderColor();
         (void)p->FrameHighlightColor();
       }},
  };
}

}  // namespace

const std::vector<TEntry>& FoundationVocabulary() { return VocabularyOf<MakeVocabulary>(); }
int ApiFoundation(const uint8_t* Data, size_t Size) { return RunProgram(Data, Size, FoundationVocabulary()); }

}  // namespace fuzz::api
