// Every class of the skin library publishes the names its description
// lists, with the defaults and stored rules given there, so a form
// description that names any of them loads.
#include <gtest/gtest.h>

#include "skin/engine/acMenuSupport.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sTitleButtons.h"
#include "tests/support/PublishedProperties.h"

namespace {

using namespace skin;
using namespace published;

// Builds the expected side of the test as a table with one row per class: the address of its class
// record, the base class it is paired with (component, persistent object or collection item) and
// its property entries. An entry made with a second argument carries an expected default, and one
// without it gives the name alone. So the TacBlendOnMoving row expects Active false, BlendValue
// 170 and Time 1000, while the TsSkinManager row names Effects with no default. Version of
// TsSkinManager is the one entry made with NotStored; Version of TsStoredSkin is a plain name.
// Defaults are typed, so sets and enumeration values stand beside numbers.
std::vector<TPublishedList> SkinLists() {
  const rtl::TClassInfo* component = &rtl::TComponent::StaticClass();
  const rtl::TClassInfo* persistent = &rtl::TPersistent::StaticClass();
  const rtl::TClassInfo* item = &rtl::TCollectionItem::StaticClass();
  return {
      {&TsSkinManager::StaticClass(),
       component,
       {P("Effects"), P("ExtendedBorders", false), P("SkinnedPopups", true), P("AnimEffects"), P("IsDefault", true),
        P("Active", true), P("CommonSections"), P("Saturation", 0), P("HueOffset", 0), P("InternalSkins"),
        P("MenuSupport"), P("SkinDirectory"), P("SkinName"), P("SkinInfo"),
        P("SkinningRules", TacSkinningRules{srStdForms, srStdDialogs, srThirdParty}), P("ThirdParty"),
        NotStored("Version"), P("OnAfterChange"), P("OnBeforeChange"), P("OnGetMenuExtraLineData")}},
      {&TsCommonData::StaticClass(),
       persistent,
       {P("SkinSection"), P("SkinManager"), P("CustomColor", false), P("CustomFont", false)}},
      {&TacSkinEffects::StaticClass(), persistent, {P("AllowGlowing", true)}},
      {&TacBtnEffects::StaticClass(),
       persistent,
       {P("Events", TacBtnEvents{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp})}},
      {&TacFormAnimation::StaticClass(), persistent, {P("Active", true), P("Time", 0)}},
      {&TacBlendOnMoving::StaticClass(), persistent, {P("Active", false), P("BlendValue", 170), P("Time", 1000)}},
      {&TacMinimizing::StaticClass(), persistent, {P("Active", true), P("Time", 200)}},
      {&TacFormShow::StaticClass(), persistent, {P("Active", true), P("Time", 0), P("Mode", atAero)}},
      {&TacFormHide::StaticClass(), persistent, {P("Active", true), P("Time", 0), P("Mode", atAero)}},
      {&TacPageChange::StaticClass(), persistent, {P("Active", true), P("Time", 0)}},
      {&TacDialogShow::StaticClass(), persistent, {P("Active", true), P("Time", 0), P("Mode", atAero)}},
      {&TacSkinChanging::StaticClass(), persistent, {P("Active", true), P("Time", 100), P("Mode", atFading)}},
      {&TacAnimEffects::StaticClass(),
       persistent,
       {P("BlendOnMoving"), P("Buttons"), P("DialogShow"), P("FormShow"), P("FormHide"), P("DialogHide"),
        P("Minimizing"), P("PageChange"), P("SkinChanging")}},
      {&ThirdPartyList::StaticClass(),
       persistent,
       {P("ThirdEdits"), P("ThirdButtons"), P("ThirdBitBtns"), P("ThirdCheckBoxes"), P("ThirdGroupBoxes"),
        P("ThirdListViews"), P("ThirdPanels"), P("ThirdGrids"), P("ThirdTreeViews"), P("ThirdComboBoxes"),
        P("ThirdWWEdits"), P("ThirdVirtualTrees"), P("ThirdGridEh"), P("ThirdPageControl"), P("ThirdTabControl"),
        P("ThirdToolBar"), P("ThirdStatusBar"), P("ThirdSpeedButton")}},
      {&TsStoredSkin::StaticClass(),
       item,
       {P("Name"), P("MasterBitmap"), P("Shadow1Color"), P("Shadow1Offset"), P("Shadow1Blur", -1),
        P("Shadow1Transparency"), P("BorderColor", 0xFF00FF), P("Version"), P("Author"), P("Description")}},
      {&TacThreadedTimer::StaticClass(),
       component,
       {P("Enabled", true), P("Interval", 1000), P("OnTimer"), P("ThreadPriority")}},
      {&TacMenuSupport::StaticClass(),
       persistent,
       {P("IcoLineSkin"), P("UseExtraLine", false), P("ExtraLineWidth", 32), P("ExtraLineFont")}},
      {&TsSkinableMenus::StaticClass(),
       persistent,
       {P("Alignment"), P("BevelWidth", 0), P("BorderWidth", 3), P("CaptionFont"), P("SkinBorderWidth"),
        P("Margin", 2), P("Spacing", 8), P("OnDrawItem")}},
      {&TsSkinProvider::StaticClass(),
       component,
       {P("AddedTitle"), P("AllowExtBorders", true), P("AllowBlendOnMoving", true),
        P("CaptionAlignment", gui::taLeftJustify), P("DrawNonClientArea", true), P("SkinData"),
        P("GripMode", gmNone), P("MakeSkinMenu", false), P("MenuLineSkin"), P("ResizeMode", rmStandard),
        P("ScreenSnap", false), P("SnapBuffer", 10), P("ShowAppIcon", true), P("TitleButtons"), P("TitleIcon"),
        P("TitleSkin"), P("UseGlobalColor", true), P("OnAfterAnimation"), P("OnExtHitTest"), P("OnSkinItem")}},
      {&TsTitleButton::StaticClass(),
       item,
       {P("Enabled", true), P("Glyph"), P("Hint"), P("Name"), P("UseSkinData", true), P("Visible", true),
        P("OnMouseDown"), P("OnMouseUp")}},
      {&TsTitleIcon::StaticClass(), persistent, {P("Glyph"), P("Height", 0), P("Width", 0)}},
      {&TacAddedTitle::StaticClass(), persistent, {P("ShowMainCaption", true), P("Text"), P("Font")}},
  };
}

// One test walks the whole table, so a class is checked only if it has a row in SkinLists. A class
// added to the library needs a row there, and a property whose name or default changes needs its
// entry changed in the same step, because the table is written by hand and takes nothing from the
// classes beyond their class records.
TEST(PublishedPropertiesTest, EverySkinClassPublishesWhatItsDescriptionLists) {
  // The vector returned by SkinLists is a temporary that the range-for keeps alive until the loop
  // ends, so the reference to each row stays valid through the body.
  for (const TPublishedList& list : SkinLists()) {
    // Collected afresh for each row, so what one class gets wrong is not carried into the report
    // of the next. An empty result is the only one that passes.
    const std::vector<std::string> differences = Differences(list);
    // EXPECT rather than ASSERT lets the loop go on after a failing class, so one run reports all
    // the classes that differ. The class name has to be in the message because all rows share this
    // one line, and the file and line of a failure would not tell them apart. The text after the
    // check is built only when it fails.
    EXPECT_TRUE(differences.empty()) << list.Class->ClassName() << ":\n" << Lines(differences);
  }
}

}  // namespace
