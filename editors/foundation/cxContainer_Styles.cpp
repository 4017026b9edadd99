// Container styles: each value read from the style that assigns it, else
// from the controller styles of the same state along the base style's
// chain, else from the state's default; one notification per change or
// per batch; the style controller and its listeners.
#include <algorithm>

#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxEndSteps.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "platform/rtl/Scope.h"

namespace editors {

// Resolves the look of a control in each of its states, tells its owner when that look changes,
// and lets controllers share looks between controls. A getter asks DefiningStyle which style
// supplies the value and falls back to a Default method, which for the states other than normal
// mostly reads the normal style. Setters record the value with its bit in FAssignedValues and end
// in Changed, whose notification waits while FUpdateCount is above zero. A controller owns a style
// set of its own and lists the styles linked to it. Its change reaches them through
// ControllerChanged, and its end through ControllerRemoved.
RTL_IMPLEMENT_CLASS(editors::TcxContainerStyle)
RTL_IMPLEMENT_CLASS(editors::TcxContainerStyles)
RTL_IMPLEMENT_CLASS(editors::TcxStyleController)

namespace {

// Not owned here. Setting it stores the pointer alone: styles already linked keep their
// controller, and later links made with a null value use the new one.
TcxStyleController* gDefaultStyleController = nullptr;

// Values that the state styles do not keep themselves: their getters and setters pass these on to
// the base style, and IsStatePropertyAllowed refuses their names.
constexpr TcxContainerStyleValues kBaseOnlyValues{csvEdges, csvFont, csvHotTrack, csvShadow, csvTransparentBorder};

// The border a hot-tracked state style shows for the normal style's.
TcxContainerBorderStyle HotBorderStyle(TcxContainerBorderStyle Normal) {
  // Borders not listed stay as they are, so a normal cbsUltraFlat is also the hot border, while
  // cbsSingle becomes cbsThick.
  switch (Normal) {
    case cbsNone: return cbsFlat;
    case cbsSingle:
    case cbsThick: return cbsThick;
    case cbsFlat:
    case cbs3D: return cbs3D;
    default: return Normal;
  }
}

TcxContainerBorderStyle KindBorderStyle(TcxLookAndFeelKind Kind) {
  switch (Kind) {
    case lfFlat: return cbsFlat;
    case lfStandard: return cbs3D;
    case lfOffice11: return cbsOffice11;
    default: return cbsUltraFlat;
  }
}

// A font back to a new font's values.
void ResetFont(gui::TFont* Font) {
  // Assigning from a temporary font keeps the Font object itself, so its change handler and
  // pointers held to it stay valid.
  rtl::TOwnedPtr<gui::TFont> plain = rtl::CreateOwned<gui::TFont>();
  Font->Assign(plain.get());
}

}  // namespace

TcxStyleController* GetDefaultContainerStyleController() { return gDefaultStyleController; }
void SetDefaultContainerStyleController(TcxStyleController* Value) { gDefaultStyleController = Value; }

// ------------------------------------------------------------------ style

TcxContainerStyle::TcxContainerStyle(rtl::TPersistent* AOwner, TcxContainerStyleState AState,
                                     TcxContainerStyle* AParentStyle, bool ADirectAccessMode)
    : FDirectAccessMode(ADirectAccessMode),
      FOwner(AOwner),
      FState(AState),
      FParentStyle(AState == cssNormal ? nullptr : AParentStyle) {
  // A direct access style counts these four as assigned from the start, because its getters return
  // the fields without looking at any controller.
  if (FDirectAccessMode) FAssignedValues = {csvColor, csvFont, csvTextColor, csvTextStyle};
}

// The order matters: linking to the default controller sets the master of the look and feel and
// may copy a font into FFont, so both must exist before SetStyleController runs.
void TcxContainerStyle::Construct() {
  inherited::Construct();
  if (IsBaseStyle() && !FDirectAccessMode) {
    FFont = rtl::Create<gui::TFont>();
    FFont->SetOnChange(rtl::TNotifyEvent(this, &TcxContainerStyle::FontChanged));
  }
  FVisibleFont = rtl::Create<gui::TFont>();
  if (IsBaseStyle()) {
    FLookAndFeel = rtl::Create<TcxLookAndFeel>(this);
    FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxContainerStyle::LookAndFeelChanged);
    SetStyleController(DefaultStyleController());
  }
}

// FDestroying is set first so that changes made during the teardown reach no handler. The listener
// is removed while the look and feel still exists, since RemoveStyleListener clears its master.
void TcxContainerStyle::Destruct() {
  // The look and feel's end tells its listeners, which may raise: the rest
  // of the end runs all the same.
  TcxEndSteps end;
  FDestroying = true;
  if (IsBaseStyle() && FStyleController) FStyleController->RemoveStyleListener(this);
  end([this] { rtl::FreeAndNil(FLookAndFeel); });
  end([this] { rtl::FreeAndNil(FVisibleFont); });
  if (IsBaseStyle() && !FDirectAccessMode) end([this] { rtl::FreeAndNil(FFont); });
  // In direct access mode the font belongs to someone else, so the pointer is dropped without
  // freeing it.
  FFont = nullptr;
  end([this] { inherited::Destruct(); });
  end.Finish();
}

// The default border follows the look and feel's kind, so a change there is a change of the style,
// though no assigned value differs.
void TcxContainerStyle::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Changed(); }

// Null when the owner is of another class; callers then skip the rules about the parent's colour
// and font.
TcxContainer* TcxContainerStyle::Container() const { return dynamic_cast<TcxContainer*>(FOwner); }

// ------------------------------------------------------------- fall-back

TcxContainerStyle* TcxContainerStyle::DefiningStyle(TcxContainerStyleValue Value) {
  // The search keeps to one state: a hot style asks the controller's hot style, then that
  // controller's own controller, and not their normal styles. If only a controller's normal style
  // has a colour, the hot style gets null here, and DefaultColor then reaches that colour through
  // FParentStyle. The recursion ends because SetStyleController refuses cycles.
  if (IsValueAssigned(Value)) return this;
  TcxStyleController* controller = BaseStyle()->FStyleController;
  if (!controller) return nullptr;
  TcxContainerStyle* style = controller->Styles()->StateStyle(FState);
  return style->IsValueDefined(Value) ? style->DefiningStyle(Value) : nullptr;
}

bool TcxContainerStyle::IsValueDefined(TcxContainerStyleValue Value) {
  // TransparentBorder and unknown values are never lent.
  if (Value >= csvTransparentBorder) return false;
  return DefiningStyle(Value) != nullptr;
}

// ---------------------------------------------------------------- reading

TcxContainerStyleValues TcxContainerStyle::AssignedValues() const {
  // Direct access styles report every value as assigned, whatever FAssignedValues holds. Code that
  // needs the real set, such as Assign, reads the field.
  if (!FDirectAccessMode) return FAssignedValues;
  TcxContainerStyleValues all;
  for (rtl::Integer i = 0; i < const_cast<TcxContainerStyle*>(this)->StyleValueCount(); ++i)
    all.Include(TcxContainerStyleValue(i));
  return all;
}

TColor TcxContainerStyle::BorderColor() {
  if (FDirectAccessMode) return gui::clDefault;
  if (TcxContainerStyle* s = DefiningStyle(csvBorderColor)) return s->FBorderColor;
  return DefaultBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::BorderStyle() {
  if (FDirectAccessMode) return IsValueAssigned(csvBorderStyle) ? FBorderStyle : DefaultBorderStyle();
  if (TcxContainerStyle* s = DefiningStyle(csvBorderStyle)) return s->FBorderStyle;
  return DefaultBorderStyle();
}

TColor TcxContainerStyle::GetColor() {
  if (FDirectAccessMode) return FColor;
  // With ParentColor on, the parent's colour wins even over a colour assigned to this style.
  // GetVisibleColor asks in the opposite order.
  if (IsBaseStyle())
    if (TcxContainer* container = Container(); container && container->ParentColor() && container->Parent())
      return container->Parent()->Color();
  if (TcxContainerStyle* s = DefiningStyle(csvColor)) return s->FColor;
  return DefaultColor();
}

TColor TcxContainerStyle::GetVisibleColor() {
  if (FDirectAccessMode) return FColor;
  // An assigned or lent colour comes before the parent's here, and an in-place container does not
  // take the parent's colour at all.
  if (TcxContainerStyle* s = DefiningStyle(csvColor)) return s->FColor;
  if (IsBaseStyle())
    if (TcxContainer* container = Container();
        container && !container->IsInPlaceMode() && container->ParentColor() && container->Parent())
      return container->Parent()->Color();
  return DefaultColor();
}

TcxBorders TcxContainerStyle::Edges() {
  if (FDirectAccessMode) return {};
  // State styles hold no edges of their own, so all states of a control show the same ones.
  if (!IsBaseStyle()) return BaseStyle()->Edges();
  if (TcxContainerStyle* s = DefiningStyle(csvEdges)) return s->FEdges;
  return DefaultEdges();
}

gui::TFont* TcxContainerStyle::Font() { return FDirectAccessMode || IsBaseStyle() ? FFont : BaseStyle()->Font(); }

bool TcxContainerStyle::HotTrack() {
  if (FDirectAccessMode) return IsValueAssigned(csvHotTrack) ? FHotTrack : DefaultHotTrack();
  if (!IsBaseStyle()) return BaseStyle()->HotTrack();
  if (TcxContainerStyle* s = DefiningStyle(csvHotTrack)) return s->FHotTrack;
  return DefaultHotTrack();
}

TcxLookAndFeel* TcxContainerStyle::LookAndFeel() { return BaseStyle()->FLookAndFeel; }

bool TcxContainerStyle::Shadow() {
  if (FDirectAccessMode) return false;
  if (!IsBaseStyle()) return BaseStyle()->Shadow();
  if (TcxContainerStyle* s = DefiningStyle(csvShadow)) return s->FShadow;
  return DefaultShadow();
}

TcxStyleController* TcxContainerStyle::StyleController() {
  // The default controller is reported as null, matching SetStyleController, which takes null to
  // mean the default. Code that needs the actual link must read FStyleController.
  TcxStyleController* stored = BaseStyle()->FStyleController;
  return stored == DefaultStyleController() ? nullptr : stored;
}

TColor TcxContainerStyle::GetTextColor() {
  if (FDirectAccessMode) return FTextColor;
  if (TcxContainerStyle* s = DefiningStyle(csvTextColor)) return s->FTextColor;
  return DefaultTextColor();
}

gui::TFontStyles TcxContainerStyle::GetTextStyle() {
  if (FDirectAccessMode) return FFont ? FFont->Style() : gui::TFontStyles{};
  if (TcxContainerStyle* s = DefiningStyle(csvTextStyle)) return s->FTextStyle;
  return DefaultTextStyle();
}

bool TcxContainerStyle::TransparentBorder() {
  if (FDirectAccessMode) return true;
  if (!IsBaseStyle()) return BaseStyle()->TransparentBorder();
  if (TcxContainerStyle* s = DefiningStyle(csvTransparentBorder)) return s->FTransparentBorder;
  return DefaultTransparentBorder();
}

gui::TFont* TcxContainerStyle::ResolvedFont() {
  // Works on FVisibleFont, which has no change handler, so resolving does not mark the style as
  // changed. Assign also copies colour and style, so the resolved ones must be set after it. The
  // same object is returned each time: a later call overwrites what an earlier caller still holds.
  if (gui::TFont* font = BaseStyle()->Font()) FVisibleFont->Assign(font);
  FVisibleFont->SetColor(GetTextColor());
  FVisibleFont->SetStyle(GetTextStyle());
  return FVisibleFont;
}

// --------------------------------------------------------------- defaults

TColor TcxContainerStyle::DefaultBorderColor() {
  switch (FState) {
    case cssNormal: return gui::clWindowFrame;
    case cssDisabled: return gui::clBtnShadow;
    default: return FParentStyle->BorderColor();
  }
}

TcxContainerBorderStyle TcxContainerStyle::DefaultBorderStyle() {
  switch (FState) {
    case cssNormal: return KindBorderStyle(LookAndFeel()->Kind());
    case cssDisabled: return FParentStyle->BorderStyle();
    // Hot tracking decides whether a state other than normal and disabled changes the border. With
    // a normal cbsSingle it gives cbsThick when HotTrack is true and cbsSingle when it is false.
    default: return HotTrack() ? HotBorderStyle(FParentStyle->BorderStyle()) : FParentStyle->BorderStyle();
  }
}

TColor TcxContainerStyle::DefaultColor() {
  TcxContainer* container = Container();
  // A container that does not follow its parent's colour by default gets a window background, and
  // a button face when disabled. Without a container, or with one that does follow, the normal
  // colour is the button face and the disabled style repeats the normal style's colour.
  const bool ownColour = container && !container->DefaultParentColor();
  switch (FState) {
    case cssNormal: return ownColour ? gui::clWindow : gui::clBtnFace;
    case cssDisabled: return ownColour ? gui::clBtnFace : FParentStyle->Color();
    default: return FParentStyle->Color();
  }
}

TColor TcxContainerStyle::DefaultTextColor() {
  switch (FState) {
    // Unless a text colour is assigned or lent, the font's own colour is the text colour, so
    // changing the font also changes the text. The fallback covers a direct access style that was
    // given no font.
    case cssNormal: return BaseStyle()->Font() ? BaseStyle()->Font()->Color() : gui::clWindowText;
    case cssDisabled: return gui::clBtnShadow;
    default: return FParentStyle->TextColor();
  }
}

gui::TFontStyles TcxContainerStyle::DefaultTextStyle() {
  if (FState != cssNormal) return FParentStyle->TextStyle();
  return BaseStyle()->Font() ? BaseStyle()->Font()->Style() : gui::TFontStyles{};
}

TcxStyleController* TcxContainerStyle::DefaultStyleController() { return gDefaultStyleController; }

TcxContainerStyleValues TcxContainerStyle::BaseOnlyValues() { return kBaseOnlyValues; }

bool TcxContainerStyle::StyleValueName(rtl::Integer Index, std::string& Name) {
  // The order must match the TcxContainerStyleValue enumeration, because callers cast between the
  // value and the index: index 2 is both "Color" and csvColor.
  static const char* const kNames[] = {"BorderColor", "BorderStyle", "Color",     "Edges",     "Font",
                                       "HotTrack",    "Shadow",      "TextColor", "TextStyle", "TransparentBorder"};
  Name.clear();
  if (Index < 0 || Index >= 10) return false;
  Name = kNames[Index];
  return true;
}

bool TcxContainerStyle::HasContainerBorder() { return IsBaseStyle() || BaseStyle()->HasContainerBorder(); }

bool TcxContainerStyle::FindStyleValue(const std::string& AName, rtl::Integer& Index) {
  std::string name;
  // Index is written only on success; on a false return the caller's variable is left untouched.
  for (rtl::Integer i = 0; i < StyleValueCount(); ++i)
    if (StyleValueName(i, name) && StringsMatch(name, AName)) {
      Index = i;
      return true;
    }
  return false;
}

bool TcxContainerStyle::IsStatePropertyAllowed(const std::string& AName) {
  if (StringsMatch(AName, "LookAndFeel") || StringsMatch(AName, "StyleController")) return false;
  rtl::Integer index;
  // A name that is no style value is allowed, so only the two names above and the base-only values
  // are refused to state styles.
  if (!FindStyleValue(AName, index)) return true;
  return !BaseOnlyValues().Contains(TcxContainerStyleValue(index));
}

bool TcxContainerStyle::IsValueStored(TcxContainerStyleValue Value) {
  if (!IsValueAssigned(Value)) return false;
  TcxContainer* container = Container();
  std::string name;
  // An assigned value is still not stored if its container hides the property; the second argument
  // tells the container whether a state style is asking. Without a container, or for a value
  // without a name, being assigned is enough.
  return !container || !StyleValueName(Value, name) || container->IsStylePropertyVisible(name, !IsBaseStyle());
}

// ---------------------------------------------------------------- writing

template <class T>
void TcxContainerStyle::StoreValue(T& Field, const T& Value, TcxContainerStyleValue Bit) {
  // An equal value that is not yet assigned must still go through: setting the bit stops the style
  // from following its controller or default, even if the field does not change.
  if (IsValueAssigned(Bit) && Field == Value) return;
  Field = Value;
  FAssignedValues.Include(Bit);
  Changed();
}

void TcxContainerStyle::SetAssignedValues(TcxContainerStyleValues Value) {
  if (Value == FAssignedValues) return;
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  FAssignedValues = Value;
  // Other values are resolved when read, but the font is a copy held in FFont. Once csvFont is
  // dropped, that copy must be fetched again.
  if (IsBaseStyle()) UpdateFont();
  Changed();
}

void TcxContainerStyle::SetBorderColor(TColor Value) { StoreValue(FBorderColor, Value, csvBorderColor); }
void TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle Value) {
  StoreValue(FBorderStyle, Value, csvBorderStyle);
}
void TcxContainerStyle::SetColor(TColor Value) { StoreValue(FColor, Value, csvColor); }
void TcxContainerStyle::SetTextColor(TColor Value) { StoreValue(FTextColor, Value, csvTextColor); }
void TcxContainerStyle::SetTextStyle(gui::TFontStyles Value) { StoreValue(FTextStyle, Value, csvTextStyle); }

void TcxContainerStyle::SetEdges(TcxBorders Value) {
  if (IsBaseStyle()) StoreValue(FEdges, Value, csvEdges);
  else BaseStyle()->SetEdges(Value);
}

void TcxContainerStyle::SetHotTrack(bool Value) {
  if (IsBaseStyle()) StoreValue(FHotTrack, Value, csvHotTrack);
  else BaseStyle()->SetHotTrack(Value);
}

void TcxContainerStyle::SetShadow(bool Value) {
  if (IsBaseStyle()) StoreValue(FShadow, Value, csvShadow);
  else BaseStyle()->SetShadow(Value);
}

void TcxContainerStyle::SetTransparentBorder(bool Value) {
  if (IsBaseStyle()) StoreValue(FTransparentBorder, Value, csvTransparentBorder);
  else BaseStyle()->SetTransparentBorder(Value);
}

// The font's own change and the assignment make one notification.
void TcxContainerStyle::SetFont(gui::TFont* Value) {
  if (FDirectAccessMode) {
    // Direct access keeps the caller's pointer and not a copy, so the font must outlive its use by
    // this style.
    FFont = Value;
    return;
  }
  if (!IsBaseStyle()) {
    BaseStyle()->SetFont(Value);
    return;
  }
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  FFont->Assign(Value);
  // The bit is set here as well, so the font counts as assigned even if it equals the old one and
  // reports no change.
  FAssignedValues.Include(csvFont);
  Changed();
}

void TcxContainerStyle::SetLookAndFeel(TcxLookAndFeel* Value) { BaseStyle()->FLookAndFeel->Assign(Value); }

// Links to a controller (nil: the default one), refusing the default
// controller's own styles and any link that would close a cycle. The new
// master look and feel, the font and the link make one notification, the
// last step: its handler may free the style.
void TcxContainerStyle::SetStyleController(TcxStyleController* Value) {
  if (!IsBaseStyle()) {
    BaseStyle()->SetStyleController(Value);
    return;
  }
  TcxStyleController* defaultController = DefaultStyleController();
  if (defaultController && FOwner == defaultController) return;
  if (!Value) Value = defaultController;
  // Walks from the new controller up its links. If A's style is linked to B and B's style is now
  // to link to A, the walk goes from A to B, finds this style there and leaves the link unchanged.
  // It also catches a controller linked to itself.
  for (TcxStyleController* c = Value; c; c = c->Style()->FStyleController)
    if (c->Style() == this) return;
  if (Value == FStyleController) return;
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  // The old link goes first: removing clears the look and feel's master, which would wipe the new
  // one if it came after AddStyleListener.
  if (FStyleController) FStyleController->RemoveStyleListener(this);
  FStyleController = Value;
  if (FStyleController) FStyleController->AddStyleListener(this);
  ControllerChanged();
}

// ------------------------------------------------------------ notification

void TcxContainerStyle::BeginUpdate() { ++FUpdateCount; }

// Only the outermost call notifies. In SetStyleController the count reaches 2 inside
// ControllerChanged; its EndUpdate lowers it to 1 and stays silent, and the last one reaches 0 and
// calls OnChanged once.
void TcxContainerStyle::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Notify();
}

void TcxContainerStyle::Changed() {
  FModified = true;
  Notify();
}

void TcxContainerStyle::Notify() {
  if (!FModified || FUpdateCount != 0) return;
  // Cleared before the call, so a change made by the handler notifies anew. Nothing may touch the
  // style after OnChanged, as the handler may have freed it.
  FModified = false;
  if (!FDestroying && !FDirectAccessMode && OnChanged) OnChanged(this);
}

// The font taken from the chain and the change make one notification.
void TcxContainerStyle::ControllerChanged() {
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  UpdateFont();
  Changed();
}

void TcxContainerStyle::ControllerRemoved(TcxStyleController* AController) {
  // A style that has since moved to another controller ignores the call. Otherwise the null link
  // puts it on the default controller, if there is one.
  if (BaseStyle()->FStyleController == AController) SetStyleController(nullptr);
}

void TcxContainerStyle::FontChanged(rtl::TObject*) {
  // A positive lock count means UpdateFont is copying an inherited font. Marking that as assigned
  // would cut the style off from later font changes in its controller.
  if (FFontLockCount <= 0) FAssignedValues.Include(csvFont);
  Changed();
}

void TcxContainerStyle::UpdateFont() {
  // State styles have no FFont and leave here, as does a style with its own font. The defining
  // style found below is therefore a controller's, not this one.
  if (FDirectAccessMode || !FFont || IsValueAssigned(csvFont)) return;
  ++FFontLockCount;
  rtl::TFinally unlock([&] { --FFontLockCount; });
  if (TcxContainerStyle* s = DefiningStyle(csvFont)) {
    FFont->Assign(s->Font());
    return;
  }
  TcxContainer* container = Container();
  if (container && container->ParentFont()) return;  // the framework passes the parent's font on
  ResetFont(FFont);
}

// ------------------------------------------------------------ assignments

void TcxContainerStyle::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxContainerStyle*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  if (IsBaseStyle()) {
    // A source on the default controller yields null here, so this style links to its own default
    // controller.
    SetStyleController(source->StyleController());
    SetLookAndFeel(source->LookAndFeel());
  }
  FBorderColor = source->FBorderColor;
  FBorderStyle = source->FBorderStyle;
  FEdges = source->FEdges;
  FHotTrack = source->FHotTrack;
  FShadow = source->FShadow;
  FTransparentBorder = source->FTransparentBorder;
  FColor = source->FColor;
  if (FDirectAccessMode) {
    FFont = source->Font();
    FTextColor = source->TextColor();
  } else {
    if (FFont && source->Font()) {
      FFont->Assign(source->Font());
      // A direct access source keeps its text colour apart from its font, so the colour is carried
      // over separately.
      if (source->FDirectAccessMode) FFont->SetColor(source->TextColor());
    }
    FTextColor = source->TextColor();
    FTextStyle = source->TextStyle();
  }
  // Must follow the font's Assign, whose change event adds csvFont; the source's set then replaces
  // that, so a font the source merely inherited stays unassigned here.
  FAssignedValues = source->FAssignedValues;
  Changed();
}

void TcxContainerStyle::RestoreDefaults() {
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  SetAssignedValues({});
  if (!IsBaseStyle()) return;
  LookAndFeel()->Reset();
  TcxContainer* container = Container();
  if (container) {
    container->SetParentColor(false);
    container->SetParentFont(true);
  } else if (!FDirectAccessMode && FFont) {
    ResetFont(FFont);
  }
  if (container && container->DefaultParentColor()) {
    // Parent colour was switched off above and returns only if no controller in the chain supplies
    // a normal colour, since GetColor would otherwise put the parent's colour before the
    // controller's.
    TcxStyleController* controller = FStyleController;
    if (!controller || !controller->Style()->IsValueDefined(csvColor)) container->SetParentColor(true);
  }
}

// "IsFontAssigned" goes with a stored Font; reading it, whatever its value,
// marks the font as assigned.
void TcxContainerStyle::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      "IsFontAssigned",
      [this](rtl::TReader* Reader) {
        Reader->ReadBoolean();
        FAssignedValues.Include(csvFont);
      },
      [](rtl::TWriter* Writer) { Writer->WriteBoolean(true); }, IsFontStored());
}

// ------------------------------------------------------------ style set

void TcxContainerStyles::Construct() {
  inherited::Construct();
  // The normal style must be created first, as it is the parent of the others. On that first pass
  // the parent argument is still null, and the constructor ignores it for the normal state.
  for (int state = cssNormal; state <= cssHot; ++state)
    FStyles[state] = FStyleClass(FOwner, TcxContainerStyleState(state), FStyles[cssNormal], false);
}

void TcxContainerStyles::Destruct() {
  TcxEndSteps end;
  // Runs backwards so that the normal style, to which the others refer, is freed last.
  for (int state = cssHot; state >= cssNormal; --state) end([&] { rtl::FreeAndNil(FStyles[state]); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxContainerStyles::SetOnChanged(const rtl::TNotifyEvent& Handler) {
  for (TcxContainerStyle* style : FStyles) style->OnChanged = Handler;
}

// ------------------------------------------------------------- controller

void TcxStyleController::Construct() {
  inherited::Construct();
  FStyles = GetStylesClass()(this, StyleClassOf());
  FStyles->SetOnChanged(rtl::TNotifyEvent(this, &TcxStyleController::StyleChanged));
}

void TcxStyleController::Destruct() {
  FDestroying = true;
  // The default controller freed is the default no longer: its styles,
  // unlinked below, would otherwise link to it again.
  if (gDefaultStyleController == this) gDefaultStyleController = nullptr;
  // A style's handler may free another listed style, or raise: the other
  // styles are told and the end runs all the same.
  TcxEndSteps end;
  // Iterates over a copy, because each ControllerRemoved takes its style out of FListeners. The
  // IsListener test skips styles that left the list, perhaps by being freed, since the copy was
  // made.
  for (TcxContainerStyle* style : std::vector<TcxContainerStyle*>(FListeners))
    if (IsListener(style)) end([&] { style->ControllerRemoved(this); });
  end([this] { rtl::FreeAndNil(FStyles); });
  FListeners.clear();
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxStyleController::Loaded() {
  inherited::Loaded();
  // Listeners are told once more after loading, so they pick up the values as they stand at the
  // end of it.
  Changed();
}

TcxStyleController* TcxStyleController::FakeStyleController() const { return Style()->StyleController(); }

void TcxStyleController::AddStyleListener(TcxContainerStyle* AStyle) {
  // Null and repeated styles are ignored, so each style is listed once and one removal is enough
  // to take it out.
  if (!AStyle || std::find(FListeners.begin(), FListeners.end(), AStyle) != FListeners.end()) return;
  FListeners.push_back(AStyle);
  AStyle->LookAndFeel()->SetMaster(Style()->LookAndFeel());
}

// Also while the controller is destroyed: a style freed then leaves the
// list, and is not told that it was removed.
void TcxStyleController::RemoveStyleListener(TcxContainerStyle* AStyle) {
  auto it = std::find(FListeners.begin(), FListeners.end(), AStyle);
  if (it == FListeners.end()) return;
  FListeners.erase(it);
  AStyle->LookAndFeel()->SetMaster(nullptr);
}

bool TcxStyleController::IsListener(TcxContainerStyle* AStyle) const {
  // Compares pointers without following them, so it may be asked about a style that has already
  // been freed.
  return std::find(FListeners.begin(), FListeners.end(), AStyle) != FListeners.end();
}

// The event and every listener's handler may free the controller, and a
// handler may free another listener: each is told while it still listens.
void TcxStyleController::Changed() {
  // The watch lives on the stack, so it can still be asked after a handler has freed this
  // controller; no member may be read before that check.
  const rtl::TObjectWatch alive(this);
  if (FOnStyleChanged) FOnStyleChanged(this);
  if (!alive.Alive() || FDestroying) return;
  for (TcxContainerStyle* style : std::vector<TcxContainerStyle*>(FListeners)) {
    if (!IsListener(style)) continue;
    style->ControllerChanged();
    if (!alive.Alive()) return;
  }
}

void TcxStyleController::ScaleFont(rtl::Integer M, rtl::Integer D) {
  TcxContainerStyle* style = Style();
  // A controller without a font of its own passes the request up its link, so the scaling lands on
  // the controller whose font is actually used.
  if (!style->AssignedValues().Contains(csvFont)) {
    if (TcxStyleController* next = style->StoredStyleController()) next->ScaleFont(M, D);
    return;
  }
  // Several controllers may pass the request to the same one; the flag lets only the first scale
  // it. A size of 8 with M 120 and D 96 becomes 10, and a second pass would make it 13.
  if (FFontScaled) return;
  FFontScaled = true;
  style->Font()->SetSize(gui::MulDiv(style->Font()->Size(), M, D));
}

}  // namespace editors
