// The edit styles: the container style with the button style, the button
// transparency, gradient buttons and the popup border style, each read
// from the style that assigns it, along the controller chain, else from
// its default; and the edit style controller.
#include "editors/cxEdit.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"

namespace editors {

// Resolves the four button and popup values of an edit style and stores them. A getter takes the
// value from the style that Defining finds; if there is none, a state style asks its base style's
// getter, and the base style answers with a constant. Writes end in StoreEditValue, which marks
// the value as assigned before it announces the change, so a getter run from Changed already sees
// it. Assign copies the fields directly under an update lock, and RegisterEditStyleProperties
// publishes the accessors by name.
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditStyle)
RTL_IMPLEMENT_CLASS(editors::TcxEditStyle)
RTL_IMPLEMENT_CLASS(editors::TcxEditStyleController)

const rtl::TTypeInfo* TypeInfoOf(TcxEditButtonStyle) {
  // The argument only picks the overload by its type. Both tables are static, so the returned
  // address stays valid after the call and is the same every time.
  static constexpr const char* kNames[] = {"btsDefault", "bts3D",        "btsFlat",    "btsSimple",
                                           "btsHotFlat", "btsUltraFlat", "btsOffice11"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditButtonStyle", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxEditButtonTransparency) {
  static constexpr const char* kNames[] = {"ebtNone", "ebtInactive", "ebtAlways", "ebtHideInactive",
                                           "ebtHideUnselected"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditButtonTransparency", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxEditPopupBorderStyle) {
  static constexpr const char* kNames[] = {"epbsDefault", "epbsSingle", "epbsFrame3D", "epbsFlat"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditPopupBorderStyle", kNames);
  return &kInfo;
}

void TcxCustomEditStyle::Construct() {
  inherited::Construct();
  FPopup = true;
}

// --------------------------------------------------------------- reading

TcxEditButtonStyle TcxCustomEditStyle::ButtonStyle() {
  // In direct access mode the search through other styles is skipped: the style's own field counts
  // if its bit is set, else the default.
  if (DirectAccessMode()) return IsValueAssigned(svButtonStyle) ? FButtonStyle : DefaultButtonStyle();
  // The field of the style found is read directly, since that style is already known to assign the
  // value and needs no search of its own.
  if (TcxCustomEditStyle* s = Defining(svButtonStyle)) return s->FButtonStyle;
  return DefaultButtonStyle();
}

TcxEditButtonTransparency TcxCustomEditStyle::ButtonTransparency() {
  if (DirectAccessMode())
    return IsValueAssigned(svButtonTransparency) ? FButtonTransparency : DefaultButtonTransparency();
  if (TcxCustomEditStyle* s = Defining(svButtonTransparency)) return s->FButtonTransparency;
  return DefaultButtonTransparency();
}

bool TcxCustomEditStyle::GradientButtons() {
  if (DirectAccessMode()) return IsValueAssigned(svGradientButtons) ? FGradientButtons : DefaultGradientButtons();
  if (TcxCustomEditStyle* s = Defining(svGradientButtons)) return s->FGradientButtons;
  return DefaultGradientButtons();
}

TcxEditPopupBorderStyle TcxCustomEditStyle::PopupBorderStyle() {
  if (DirectAccessMode())
    return IsValueAssigned(svPopupBorderStyle) ? FPopupBorderStyle : DefaultPopupBorderStyle();
  if (TcxCustomEditStyle* s = Defining(svPopupBorderStyle)) return s->FPopupBorderStyle;
  return DefaultPopupBorderStyle();
}

// A state style without a value of its own shows the normal style's.
TcxEditButtonStyle TcxCustomEditStyle::DefaultButtonStyle() {
  // Base() is asked through its full getter, so a value that the base style itself finds in
  // another style is picked up too. The recursion ends there, because a base style returns the
  // constant.
  return IsBaseStyle() ? btsDefault : Base()->ButtonStyle();
}

TcxEditButtonTransparency TcxCustomEditStyle::DefaultButtonTransparency() {
  return IsBaseStyle() ? ebtNone : Base()->ButtonTransparency();
}

bool TcxCustomEditStyle::DefaultGradientButtons() { return IsBaseStyle() ? false : Base()->GradientButtons(); }

TcxEditPopupBorderStyle TcxCustomEditStyle::DefaultPopupBorderStyle() {
  return IsBaseStyle() ? epbsDefault : Base()->PopupBorderStyle();
}

// --------------------------------------------------------------- writing

template <class T>
void TcxCustomEditStyle::StoreEditValue(T& Field, const T& Value, TcxContainerStyleValue Bit) {
  // An equal value is ignored only if it is already assigned. Setting GradientButtons to false on
  // a fresh style still sets the bit and calls Changed, because from then on the explicit false
  // hides any value found elsewhere.
  if (IsValueAssigned(Bit) && Field == Value) return;
  Field = Value;
  IncludeAssignedValue(Bit);
  Changed();
}

// Stored in the style it is called on, so each state style can have its own button style. The
// three setters below pass the value on to the base style instead.
void TcxCustomEditStyle::SetButtonStyle(TcxEditButtonStyle Value) {
  StoreEditValue(FButtonStyle, Value, svButtonStyle);
}

// The normal style keeps the values of the whole set.
void TcxCustomEditStyle::SetButtonTransparency(TcxEditButtonTransparency Value) {
  // A state style keeps nothing here: the call is repeated on the base style, where IsBaseStyle()
  // ends the recursion. BaseOnlyValues must list each value whose setter does this.
  if (!IsBaseStyle()) {
    Base()->SetButtonTransparency(Value);
    return;
  }
  StoreEditValue(FButtonTransparency, Value, svButtonTransparency);
}

void TcxCustomEditStyle::SetGradientButtons(bool Value) {
  if (!IsBaseStyle()) {
    Base()->SetGradientButtons(Value);
    return;
  }
  StoreEditValue(FGradientButtons, Value, svGradientButtons);
}

void TcxCustomEditStyle::SetPopupBorderStyle(TcxEditPopupBorderStyle Value) {
  if (!IsBaseStyle()) {
    Base()->SetPopupBorderStyle(Value);
    return;
  }
  StoreEditValue(FPopupBorderStyle, Value, svPopupBorderStyle);
}

// ------------------------------------------------------------- the rest

bool TcxCustomEditStyle::IsEditValueStored(TcxContainerStyleValue Value, const char* AName) {
  // An unassigned value is not stored. An assigned one is stored if the style has no container;
  // otherwise the container decides by property name, and is told whether this is a state style.
  if (!IsValueAssigned(Value)) return false;
  TcxContainer* container = Container();
  return !container || container->IsStylePropertyVisible(AName, !IsBaseStyle());
}

// Editors inside other controls draw by their host's look, never by the
// default controller's.
TcxStyleController* TcxCustomEditStyle::DefaultStyleController() {
  // Null means that no default controller takes part in the lookup. A style without a container
  // goes on to the inherited answer.
  if (DirectAccessMode()) return nullptr;
  if (TcxContainer* container = Container(); container && container->IsInPlaceMode()) return nullptr;
  return inherited::DefaultStyleController();
}

TcxContainerStyleValues TcxCustomEditStyle::BaseOnlyValues() {
  TcxContainerStyleValues values = inherited::BaseOnlyValues();
  // These are the three values whose setters redirect to the base style. svButtonStyle is left out
  // because a state style may hold its own.
  values.Include(svButtonTransparency);
  values.Include(svPopupBorderStyle);
  values.Include(svGradientButtons);
  return values;
}

bool TcxCustomEditStyle::StyleValueName(rtl::Integer Index, std::string& Name) {
  static const char* const kNames[] = {"ButtonStyle", "ButtonTransparency", "PopupBorderStyle", "GradientButtons"};
  // Indexes below 10 belong to the inherited names, and the table continues from there: 10 gives
  // "ButtonStyle" and 13 gives "GradientButtons". A value added to the count needs its name at the
  // matching place in the table.
  if (Index < 10) return inherited::StyleValueName(Index, Name);
  // Cleared before the range check, so a caller that gets false is left with an empty name.
  Name.clear();
  if (Index >= StyleValueCount()) return false;
  Name = kNames[Index - 10];
  return true;
}

bool TcxCustomEditStyle::IsValueDefined(TcxContainerStyleValue Value) {
  // The range test needs the four edit values to stand next to each other in the enumeration, with
  // svButtonStyle first and svGradientButtons last.
  if (Value >= svButtonStyle && Value <= svGradientButtons) return DefiningStyle(Value) != nullptr;
  return inherited::IsValueDefined(Value);
}

void TcxCustomEditStyle::Assign(rtl::TPersistent* Source) {
  // The cast also gives null for a null Source, so that case is left to the inherited method like
  // any foreign class.
  auto* source = dynamic_cast<TcxCustomEditStyle*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  // Runs on every way out, including an exception from the inherited Assign. Changed comes before
  // EndUpdate so that it still falls inside the update lock.
  rtl::TFinally done([&] {
    Changed();
    EndUpdate();
  });
  // Plain field copies, because the setters would mark each value as assigned and send some of
  // them to the base style. No assigned bit is touched here.
  FButtonStyle = source->FButtonStyle;
  FButtonTransparency = source->FButtonTransparency;
  FGradientButtons = source->FGradientButtons;
  FPopupBorderStyle = source->FPopupBorderStyle;
  FPopup = source->FPopup;
  inherited::Assign(Source);
}

namespace {

constexpr rtl::TPropInfo kEditStyleProps[] = {
    // The container's border style under the editors' names (ebs...).
    rtl::Prop<&TcxCustomEditStyle::BorderStyle, &TcxCustomEditStyle::SetBorderStyle>("BorderStyle")
        .StoredIf<&TcxCustomEditStyle::IsBorderStyleStored>(),
    rtl::Prop<&TcxCustomEditStyle::ButtonStyle, &TcxCustomEditStyle::SetButtonStyle>("ButtonStyle")
        .StoredIf<&TcxCustomEditStyle::IsButtonStyleStored>(),
    rtl::Prop<&TcxCustomEditStyle::ButtonTransparency, &TcxCustomEditStyle::SetButtonTransparency>(
        "ButtonTransparency")
        .StoredIf<&TcxCustomEditStyle::IsButtonTransparencyStored>(),
    rtl::Prop<&TcxCustomEditStyle::PopupBorderStyle, &TcxCustomEditStyle::SetPopupBorderStyle>("PopupBorderStyle")
        .StoredIf<&TcxCustomEditStyle::IsPopupBorderStyleStored>(),
};
constexpr rtl::TPropInfo kEditStyleControllerProps[] = {
    rtl::Prop<&TcxEditStyleController::Style, &TcxEditStyleController::SetStyle>("Style"),
    rtl::Prop<&TcxEditStyleController::StyleDisabled, &TcxEditStyleController::SetStyleDisabled>("StyleDisabled"),
    rtl::Prop<&TcxEditStyleController::StyleFocused, &TcxEditStyleController::SetStyleFocused>("StyleFocused"),
    rtl::Prop<&TcxEditStyleController::StyleHot, &TcxEditStyleController::SetStyleHot>("StyleHot"),
    rtl::Prop<&TcxEditStyleController::OnStyleChanged, &TcxEditStyleController::SetOnStyleChanged>(
        "OnStyleChanged"),
};

}  // namespace

// The accessors belong to TcxCustomEditStyle, but the properties are registered for TcxEditStyle.
// The tables have static storage, so they outlive the registration.
void RegisterEditStyleProperties() {
  rtl::RegisterProperties(TcxEditStyle::StaticClass(), kEditStyleProps);
  rtl::RegisterProperties(TcxEditStyleController::StaticClass(), kEditStyleControllerProps);
  rtl::RegisterClass(&TcxEditStyleController::StaticClass());
}

}  // namespace editors
