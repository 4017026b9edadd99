/*
 * Gives the skin manager's settings objects their lifetimes, their copying rules and their
 * streamed form. TacAnimEffects and TsStoredSkin make their sub-objects in Construct and free them
 * in Destruct, so getters and setters work on objects the holder owns. The constexpr tables pair
 * published names with accessors and, for many, a default; InitializesSkinSettings hands these
 * tables to the runtime, and streaming by name depends on that call. A stored skin's packed bytes
 * take another path, through DefineProperties, ReadData and WriteData.
 */
#include "skin/engine/sSkinSettings.h"

#include "platform/framework/Graphics.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sSkinManager.h"

// Each RTL_DECLARE_CLASS in the header has its counterpart here, so a new settings class takes a
// line in both places.
RTL_IMPLEMENT_CLASS(skin::TacSkinEffects)
RTL_IMPLEMENT_CLASS(skin::TacBtnEffects)
RTL_IMPLEMENT_CLASS(skin::TacFormAnimation)
RTL_IMPLEMENT_CLASS(skin::TacBlendOnMoving)
RTL_IMPLEMENT_CLASS(skin::TacMinimizing)
RTL_IMPLEMENT_CLASS(skin::TacFormShow)
RTL_IMPLEMENT_CLASS(skin::TacFormHide)
RTL_IMPLEMENT_CLASS(skin::TacPageChange)
RTL_IMPLEMENT_CLASS(skin::TacDialogShow)
RTL_IMPLEMENT_CLASS(skin::TacSkinChanging)
RTL_IMPLEMENT_CLASS(skin::TacAnimEffects)
RTL_IMPLEMENT_CLASS(skin::ThirdPartyList)
RTL_IMPLEMENT_CLASS(skin::TsStoredSkins)
RTL_IMPLEMENT_CLASS(skin::TsStoredSkin)

namespace skin {

using rtl::Integer;

// The unnamed parameter only selects the overload. The names stand in the order of the
// enumerators, since a value is its own index: beMouseDown is 2 and kNames[2] is its name. Static
// storage keeps the returned pointer valid after the call.
const rtl::TTypeInfo* TypeInfoOf(TacBtnEvent) {
  static constexpr const char* kNames[] = {"beMouseEnter", "beMouseLeave", "beMouseDown", "beMouseUp"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TacBtnEvent", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TacBtnEvents) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TacBtnEvent>("TacBtnEvents");
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TacAnimType) {
  static constexpr const char* kNames[] = {"atFading", "atAero"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TacAnimType", kNames);
  return &kInfo;
}

// A kind without a default class name holds a single space, not an empty string, so a test for
// emptiness does not catch it. Index 1, captioned "Button", is the one entry with a name.
const std::array<const char*, ThirdPartyKinds> ThirdPartyDefaults = {
    " ", "TButton", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "};
const std::array<const char*, ThirdPartyKinds> ThirdPartyCaptions = {
    "Edit",    "Button",   "BitBtn", "CheckBox",    "ComboBox",    "Grid",       "GroupBox",  "ListView",
    "Panel",   "TreeView", "wwEdit", "GridEh",      "VirtualTree", "PageControl", "TabControl", "ToolBar",
    "StatusBar", "SpeedButton"};

// ---------------------------------------------------------------- effects

bool TacSkinEffects::AllowGlowing() const {
  // Without a Manager the object counts as not being designed. The result can differ from the
  // value set: with FAllowGlowing true but no layered windows at run time it is false, and the
  // published property reads through this method too.
  const bool designing = Manager && Manager->ComponentState().Contains(rtl::csDesigning);
  return FAllowGlowing && (LayeredWindowsAvailable() || designing) && !Wow64NoComposition;
}

// The getters return these pointers unchecked, so they give null before this has run. DialogHide
// is a second TacFormHide: it shares FormHide's defaults but keeps its own values.
void TacAnimEffects::Construct() {
  inherited::Construct();
  FBlendOnMoving = rtl::Create<TacBlendOnMoving>();
  FButtons = rtl::Create<TacBtnEffects>();
  FDialogShow = rtl::Create<TacDialogShow>();
  FFormShow = rtl::Create<TacFormShow>();
  FFormHide = rtl::Create<TacFormHide>();
  FDialogHide = rtl::Create<TacFormHide>();
  FMinimizing = rtl::Create<TacMinimizing>();
  FPageChange = rtl::Create<TacPageChange>();
  FSkinChanging = rtl::Create<TacSkinChanging>();
}

void TacAnimEffects::Destruct() {
  rtl::FreeAndNil(FBlendOnMoving);
  rtl::FreeAndNil(FButtons);
  rtl::FreeAndNil(FDialogShow);
  rtl::FreeAndNil(FFormShow);
  rtl::FreeAndNil(FFormHide);
  rtl::FreeAndNil(FDialogHide);
  rtl::FreeAndNil(FMinimizing);
  rtl::FreeAndNil(FPageChange);
  rtl::FreeAndNil(FSkinChanging);
  inherited::Destruct();
}

// ------------------------------------------------------ class-name lists

void ThirdPartyList::GetByIndex(Integer Index, std::string& Text) const {
  // Out of range, Text keeps what the caller had in it and is not cleared.
  if (Index >= 0 && Index < ThirdPartyKinds) Text = FLists[size_t(Index)];
}

void ThirdPartyList::SetByIndex(Integer Index, const std::string& Text) {
  if (Index >= 0 && Index < ThirdPartyKinds) FLists[size_t(Index)] = Text;
}

// ---------------------------------------------------------- stored skins

TsStoredSkins::TsStoredSkins(TsSkinManager* Owner) : rtl::TCollection(&TsStoredSkin::StaticClass()), FOwner(Owner) {}

TsStoredSkin* TsStoredSkins::Items(Integer Index) const {
  // The cast holds because the constructor gives the collection TsStoredSkin as its item class.
  return static_cast<TsStoredSkin*>(rtl::TCollection::Items(Index));
}

Integer TsStoredSkins::IndexOf(const std::string& SkinName) const {
  // SetName does not keep names unique, so of two skins with one name the later is not found here.
  // An empty SkinName finds the first unnamed skin.
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->Name() == SkinName) return i;
  return -1;
}

void TsStoredSkins::Assign(rtl::TPersistent*) {}

// Defined here because the conversion to rtl::TPersistent* needs the complete TsSkinManager, which
// the header only declares.
rtl::TPersistent* TsStoredSkins::GetOwner() { return FOwner; }

// Both objects must exist before a property is set or read from a form: SetMasterBitmap, ReadData
// and Assign use them without a null test.
void TsStoredSkin::Construct() {
  inherited::Construct();
  FMasterBitmap = rtl::Create<gui::TBitmap>();
  FData = rtl::Create<rtl::TMemoryStream>();
}

void TsStoredSkin::Destruct() {
  rtl::FreeAndNil(FMasterBitmap);
  rtl::FreeAndNil(FData);
  inherited::Destruct();
}

// Value goes to the owned bitmap's Assign and its pointer is not kept, so Destruct still frees the
// bitmap made in Construct.
void TsStoredSkin::SetMasterBitmap(gui::TBitmap* Value) { FMasterBitmap->Assign(Value); }

void TsStoredSkin::Assign(rtl::TPersistent* Source) {
  // A null Source or one of another class is left to the inherited Assign, and the fields below
  // are then not touched here.
  auto* other = Source && Source->Is<TsStoredSkin>() ? static_cast<TsStoredSkin*>(Source) : nullptr;
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // Clearing the data first would empty the source too.
  if (other == this) return;
  FData->Clear();
  other->FData->SaveToStream(FData);
  // The fields are copied one by one, so a new field needs a line here as well as a row in
  // kStoredSkinProps.
  FName = other->FName;
  FMasterBitmap->Assign(other->FMasterBitmap);
  FShadow1Color = other->FShadow1Color;
  FShadow1Offset = other->FShadow1Offset;
  FShadow1Blur = other->FShadow1Blur;
  FShadow1Transparency = other->FShadow1Transparency;
  FBorderColor = other->FBorderColor;
  FVersion = other->FVersion;
  FAuthor = other->FAuthor;
  FDescription = other->FDescription;
}

void TsStoredSkin::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The packed skin is a raw stream with no row in kStoredSkinProps, so it is defined by hand. The
  // last argument is a fixed true and does not depend on whether FData holds anything.
  Filer->DefineBinaryProperty("Data", [this](rtl::TStream* s) { ReadData(s); },
                              [this](rtl::TStream* s) { WriteData(s); }, true);
}

void TsStoredSkin::ReadData(rtl::TStream* Stream) {
  FData->Clear();
  // A count of 0 asks CopyFrom for the whole source, not for nothing.
  FData->CopyFrom(Stream, 0);
}

void TsStoredSkin::WriteData(rtl::TStream* Stream) { FData->SaveToStream(Stream); }

std::string TsStoredSkin::GetDisplayName() { return FName.empty() ? inherited::GetDisplayName() : FName; }

// ------------------------------------------------------------- the unit

namespace {

using E = TacSkinEffects;
// In these tables the value after a name is the property's default. It equals the member's initial
// value in the class, and the two must change together: a property left out of a form because it
// has its default comes back as the initial value.
constexpr rtl::TPropInfo kSkinEffectsProps[] = {
    rtl::Prop<&E::AllowGlowing, &E::SetAllowGlowing>("AllowGlowing", true),
};

using B = TacBtnEffects;
constexpr rtl::TPropInfo kBtnEffectsProps[] = {
    rtl::Prop<&B::Events, &B::SetEvents>("Events",
                                          TacBtnEvents{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp}),
};

using A = TacFormAnimation;
constexpr rtl::TPropInfo kFormAnimationProps[] = {
    rtl::Prop<&A::Active, &A::SetActive>("Active", true),
    rtl::Prop<&A::Time, &A::SetTime>("Time", 0),
};
// Active and Time are listed again because their defaults differ from those of TacFormAnimation:
// false instead of true, and 1000 instead of 0.
constexpr rtl::TPropInfo kBlendOnMovingProps[] = {
    rtl::Prop<&A::Active, &A::SetActive>("Active", false),
    rtl::Prop<&TacBlendOnMoving::BlendValue, &TacBlendOnMoving::SetBlendValue>("BlendValue", 170),
    rtl::Prop<&A::Time, &A::SetTime>("Time", 1000),
};
constexpr rtl::TPropInfo kMinimizingProps[] = {
    rtl::Prop<&A::Time, &A::SetTime>("Time", 200),
};
// Registered for both TacFormShow and TacFormHide, so a change here reaches FormShow, FormHide and
// DialogHide.
constexpr rtl::TPropInfo kModeProps[] = {
    rtl::Prop<&A::Mode, &A::SetMode>("Mode", atAero),
};
constexpr rtl::TPropInfo kDialogShowProps[] = {
    rtl::Prop<&A::Time, &A::SetTime>("Time", 0),
    rtl::Prop<&A::Mode, &A::SetMode>("Mode", atAero),
};
constexpr rtl::TPropInfo kSkinChangingProps[] = {
    rtl::Prop<&A::Time, &A::SetTime>("Time", 100),
    rtl::Prop<&A::Mode, &A::SetMode>("Mode", atFading),
};

using M = TacAnimEffects;
// These rows have a getter and no setter: the sub-objects are not replaced, and their own
// properties are set in the objects that Construct made.
constexpr rtl::TPropInfo kAnimEffectsProps[] = {
    rtl::Prop<&M::BlendOnMoving>("BlendOnMoving"), rtl::Prop<&M::Buttons>("Buttons"),
    rtl::Prop<&M::DialogShow>("DialogShow"),       rtl::Prop<&M::FormShow>("FormShow"),
    rtl::Prop<&M::FormHide>("FormHide"),           rtl::Prop<&M::DialogHide>("DialogHide"),
    rtl::Prop<&M::Minimizing>("Minimizing"),       rtl::Prop<&M::PageChange>("PageChange"),
    rtl::Prop<&M::SkinChanging>("SkinChanging"),
};

// Published in this order; the numbers are the lists' indexes.
using T = ThirdPartyList;
// Binds the index at compile time, which gives each list its own pair of accessors: Third<5> reads
// and writes FLists[5], the list captioned "Grid".
template <Integer I>
constexpr rtl::TPropInfo Third(const char* Name) {
  return rtl::Prop<&T::List<I>, &T::SetList<I>>(Name);
}
// The indexes do not run in sequence, as 5 follows 8 and 4 follows 9, but each of 0 to 17 occurs
// once. Changing a number would send the names saved under that property to another kind of
// control.
constexpr rtl::TPropInfo kThirdPartyProps[] = {
    Third<0>("ThirdEdits"),         Third<1>("ThirdButtons"),      Third<2>("ThirdBitBtns"),
    Third<3>("ThirdCheckBoxes"),    Third<6>("ThirdGroupBoxes"),   Third<7>("ThirdListViews"),
    Third<8>("ThirdPanels"),        Third<5>("ThirdGrids"),        Third<9>("ThirdTreeViews"),
    Third<4>("ThirdComboBoxes"),    Third<10>("ThirdWWEdits"),     Third<12>("ThirdVirtualTrees"),
    Third<11>("ThirdGridEh"),       Third<13>("ThirdPageControl"), Third<14>("ThirdTabControl"),
    Third<15>("ThirdToolBar"),      Third<16>("ThirdStatusBar"),   Third<17>("ThirdSpeedButton"),
};

using S = TsStoredSkin;
// The two colours are plain Integers in the class; WithType makes the runtime treat them as
// gui::TColorType.
constexpr rtl::TPropInfo kStoredSkinProps[] = {
    rtl::Prop<&S::Name, &S::SetName>("Name"),
    rtl::Prop<&S::MasterBitmap, &S::SetMasterBitmap>("MasterBitmap"),
    rtl::Prop<&S::Shadow1Color, &S::SetShadow1Color>("Shadow1Color").WithType(&gui::TColorType),
    rtl::Prop<&S::Shadow1Offset, &S::SetShadow1Offset>("Shadow1Offset"),
    rtl::Prop<&S::Shadow1Blur, &S::SetShadow1Blur>("Shadow1Blur", -1),
    rtl::Prop<&S::Shadow1Transparency, &S::SetShadow1Transparency>("Shadow1Transparency"),
    rtl::Prop<&S::BorderColor, &S::SetBorderColor>("BorderColor", 0xFF00FF).WithType(&gui::TColorType),
    rtl::Prop<&S::Version, &S::SetVersion>("Version"),
    rtl::Prop<&S::Author, &S::SetAuthor>("Author"),
    rtl::Prop<&S::Description, &S::SetDescription>("Description"),
};

}  // namespace

// Has to run before objects of these classes are streamed.
void InitializesSkinSettings() {
  rtl::RegisterProperties(TacSkinEffects::StaticClass(), kSkinEffectsProps);
  rtl::RegisterProperties(TacBtnEffects::StaticClass(), kBtnEffectsProps);
  rtl::RegisterProperties(TacFormAnimation::StaticClass(), kFormAnimationProps);
  rtl::RegisterProperties(TacBlendOnMoving::StaticClass(), kBlendOnMovingProps);
  rtl::RegisterProperties(TacMinimizing::StaticClass(), kMinimizingProps);
  rtl::RegisterProperties(TacFormShow::StaticClass(), kModeProps);
  rtl::RegisterProperties(TacFormHide::StaticClass(), kModeProps);
  rtl::RegisterProperties(TacDialogShow::StaticClass(), kDialogShowProps);
  rtl::RegisterProperties(TacSkinChanging::StaticClass(), kSkinChangingProps);
  rtl::RegisterProperties(TacAnimEffects::StaticClass(), kAnimEffectsProps);
  rtl::RegisterProperties(ThirdPartyList::StaticClass(), kThirdPartyProps);
  rtl::RegisterProperties(TsStoredSkin::StaticClass(), kStoredSkinProps);
}

}  // namespace skin
