// Every class of the control library publishes the names its description
// lists, with the defaults and stored rules given there, so a form
// description that names any of them loads; a fresh control holds every
// default, so a description written from it names none of them.
#include <gtest/gtest.h>

#include "controls/JvBrowseFolder.h"
#include "controls/JvCaret.h"
#include "controls/JvCombobox.h"
#include "controls/JvDataProvider.h"
#include "controls/JvDataSourceIntf.h"
#include "controls/JvSpeedButton.h"
#include "controls/JvStatusBar.h"
#include "controls/JvValidateEdit.h"
#include "controls/JvXPButtons.h"
#include "controls/JvXPCore.h"
#include "controls/JvXPProgressBar.h"
#include "controls/JvZlibMultiple.h"
#include "controls/JvgSpeedButton.h"
#include "controls/xpPanel.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "tests/controls/ExtendedControlsFixture.h"
#include "tests/support/PublishedProperties.h"

namespace pubctl {

// A form whose handlers a description can name, and whose fields name the
// classes of its components (the archive reader is registered nowhere else).
class THandlerForm : public gui::TForm {
  // The declaration pairs with RTL_IMPLEMENT_CLASS further down. Together they give the form class
  // information of its own, which the registration calls in the last test reach through
  // StaticClass().
  RTL_DECLARE_CLASS(THandlerForm, gui::TForm)
 public:
  // Takes just an owner, so rtl::CreateOwned<THandlerForm>(nullptr) can make one; the CreateNew
  // tag the base wants is supplied here. The form's contents arrive later, when the test reads a
  // description into it.
  explicit THandlerForm(rtl::TComponent* AOwner) : gui::TForm(AOwner, gui::CreateNew) {}
  // Null until a description with an object of this name is read into the form. The member, the
  // "Archive" entry in kHandlerFormFields and the "object Archive" line of the description have to
  // agree, or the test stops at its null check. The form class does not delete what the pointer
  // refers to.
  controls::TJvZlibMultiple* Archive = nullptr;
  controls::TxpPanel* Panel = nullptr;
  // The handlers have empty bodies because the test does not fire the events; it only compares
  // which object and method each event holds. What matters is the signature: this one fits
  // rtl::TNotifyEvent, and a changed parameter list would no longer convert to the event type that
  // the test builds from it.
  void Done(rtl::TObject*) {}
  void Writing(rtl::TObject*, const std::string&, bool&) {}
  void Written(rtl::TObject*, const std::string&, rtl::Cardinal) {}
  void Progress(rtl::TObject*, rtl::Int64, rtl::Int64) {}
  // Fits TFileEvent and serves both OnCompressingFile and OnCompressedFile, so one published name
  // is looked up for two events.
  void Packing(rtl::TObject*, const std::string&) {}
  // Fits TAfterSizeChanged, the type of both AfterMinimized and AfterMaximized on the panel.
  void Sized(controls::TxpPanel*, bool) {}
};

// Maps the text a description writes after the equals sign to a method: "OnProgress = Progress"
// finds its handler through the "Progress" entry. A handler added to the form needs an entry here
// before a description can name it.
constexpr rtl::TMethodEntry kHandlerFormMethods[] = {
    rtl::Method<&THandlerForm::Done>("Done"),         rtl::Method<&THandlerForm::Writing>("Writing"),
    rtl::Method<&THandlerForm::Written>("Written"),   rtl::Method<&THandlerForm::Progress>("Progress"),
    rtl::Method<&THandlerForm::Packing>("Packing"),   rtl::Method<&THandlerForm::Sized>("Sized"),
};
// Ties component names to the members that receive them. The member types matter too:
// TJvZlibMultiple becomes a class the reader can create for this form because Archive is declared
// with that type.
constexpr rtl::TFieldEntry kHandlerFormFields[] = {
    rtl::Field<&THandlerForm::Archive>("Archive"),
    rtl::Field<&THandlerForm::Panel>("Panel"),
};

}  // namespace pubctl

// Stands outside pubctl, at global scope, and therefore names the class with its namespace.
RTL_IMPLEMENT_CLASS(pubctl::THandlerForm)

namespace {

using namespace controls;
using namespace published;
using pubctl::THandlerForm;

// The lines a form's description starts with, as the writer puts them.
std::string FormHead(const std::string& NameAndClass) {
  // The argument carries name and class together: "Published: TForm" gives the first line "object
  // Published: TForm". The object is left open, so the caller appends the child objects, indented
  // by two spaces, and the closing "end". Both streaming tests compare the whole text, so order,
  // spacing and values here must be exactly what the writer produces for a form holding these
  // values.
  return "object " + NameAndClass + "\n"
         "  Left = 0\n"
         "  Top = 0\n"
         "  ClientHeight = 213\n"
         "  ClientWidth = 312\n"
         "  Font.Charset = DEFAULT_CHARSET\n"
         "  Font.Color = clWindowText\n"
         "  Font.Height = -11\n"
         "  Font.Name = 'MS Sans Serif'\n"
         "  Font.Style = []\n"
         "  OldCreateOrder = False\n"
         "  PixelsPerInch = 96\n"
         "  TextHeight = 13\n";
}

// What the extension base gives its members.
std::vector<TName> Extension(bool Windowed) {
  // AboutJvLib goes to windowed and unwindowed controls alike, marked as not stored, so it is
  // expected among the published names but not in a written description.
  std::vector<TName> names{NotStored("AboutJvLib")};
  // Only windowed controls add this one: Extension(true) gives two names, Extension(false), used
  // for TJvSpeedButton, gives one.
  if (Windowed) names.push_back(P("DotNetHighlighting", false));
  return names;
}

// Kept apart from Extension because not every control built on that base takes the whole group.
// TJvXPButton spells out OnMouseEnter and OnMouseLeave in its own row, so adding this group there
// would list them twice.
std::vector<TName> ExtensionEvents() {
  // HintColor has a default to check; the three events are listed by name alone.
  return {P("HintColor", gui::clDefault), P("OnMouseEnter"), P("OnMouseLeave"), P("OnParentColorChange")};
}

// One row per class: its class information, the ancestor the list starts from, the expected names
// and, in two rows, further names that are published on purpose beyond the description. P with a
// second argument also states the default, as in P("Spacing", 3), while NotStored marks a name
// that is published but not written. The table is built anew on each call and serves both tests of
// the first fixture, so a new control needs just one row to be covered by them.
std::vector<TPublishedList> ControlLists() {
  // The usual starting point for visual controls. A row that extends a more specific class names
  // that instead: TJvgSpeedButton starts from gui::TSpeedButton and so lists ten names rather than
  // everything a speed button has.
  const rtl::TClassInfo* control = &gui::TControl::StaticClass();
  // The starting point for the helper objects that are published as parts of a control, such as
  // styles, data connectors and carets.
  const rtl::TClassInfo* persistent = &rtl::TPersistent::StaticClass();
  // Rows that join lists write std::vector{...} in full, since a bare braced list cannot be an
  // operand of +. Rows with a single list can leave the type out.
  return {
      {&TJvXPButton::StaticClass(),
       control,
       std::vector{P("Action"),          P("Caption"),         P("TabOrder"),           P("TabStop", true),
                   P("AutoGray", true),  P("Cancel", false),   P("Default", false),     P("Down", false),
                   P("Glyph"),           P("Layout", blGlyphLeft), P("ModalResult", 0), P("ShowAccelChar", true),
                   P("ShowFocusRect", false), P("SmoothEdges", true), P("Spacing", 3), P("WordWrap", true),
                   P("Font"),            P("ParentFont"),      P("Style"),              P("StyleManager"),
                   P("Align"),           P("Anchors"),         P("Constraints"),        P("DragCursor"),
                   P("DragKind"),        P("DragMode"),        P("Enabled"),            P("ParentColor"),
                   P("PopupMenu"),       P("ParentShowHint"),  P("ShowHint"),           P("Visible"),
                   P("OnClick"),         P("OnEnter"),         P("OnExit"),             P("OnKeyDown"),
                   P("OnKeyPress"),      P("OnKeyUp"),         P("OnMouseDown"),        P("OnMouseEnter"),
                   P("OnMouseLeave"),    P("OnMouseMove"),     P("OnMouseUp"),          P("OnDragDrop"),
                   P("OnDragOver"),      P("OnEndDrag"),       P("OnStartDrag"),        P("OnEndDock"),
                   P("OnStartDock"),     P("OnMouseWheel"),    P("OnMouseWheelDown"),   P("OnMouseWheelUp")} +
           Extension(true)},
      {&TJvXPProgressBar::StaticClass(),
       control,
       {P("BarColorFrom", 3265321), P("BarColorTo", 11399085), P("Max", 100), P("Min", 0),
        P("Orientation", pbHorizontal), P("Position", 0), P("Smooth", false), P("Align"), P("Anchors"), P("Color"),
        P("Constraints"), P("DragCursor"), P("DragKind"), P("DragMode"), P("Enabled"), P("ParentColor"),
        P("PopupMenu"), P("ParentShowHint"), P("ShowHint"), P("Visible"), P("OnClick"), P("OnDblClick"),
        P("OnMouseDown"), P("OnMouseMove"), P("OnMouseUp"), P("OnDragDrop"), P("OnDragOver"), P("OnEndDrag"),
        P("OnStartDrag")}},
      {&TJvSpeedButton::StaticClass(),
       control,
       std::vector{P("Action"), P("Align"), P("Anchors"), P("BiDiMode"), P("ParentBiDiMode"), P("Caption"),
                   P("Constraints"), P("DragCursor"), P("DragKind"), P("DragMode"), P("Font"),
                   P("ParentFont", true), P("ShowHint", true), P("ParentShowHint", false), P("Visible"), P("Enabled"),
                   P("OnClick"), P("OnDblClick"), P("OnMouseDown"), P("OnMouseMove"), P("OnMouseUp"),
                   P("OnDragDrop"), P("OnDragOver"), P("OnEndDrag"), P("OnStartDrag"), P("OnEndDock"),
                   P("OnStartDock"), P("Alignment", gui::taCenter), P("AllowAllUp", false), P("AllowTimer", false),
                   P("Color", gui::clBtnFace), P("GroupIndex", 0), P("DoubleBuffered", true), P("Down", false),
                   P("DropDownMenu"), P("Flat", false), P("Glyph"), P("GrayedInactive", true),
                   P("GrayNewStyle", true), P("HotTrack", false), P("HotTrackFont"),
                   P("HotTrackFontOptions", TJvTrackFontOptions{hoFollowFont, hoPreserveColor, hoPreserveStyle}),
                   P("HotTrackOptions"), P("HotTrackGlyph"), P("InitPause", 500), P("Layout", gui::blGlyphTop),
                   P("Margin", -1), P("MarkDropDown", true), P("MenuPosition", dmpBottom), P("ModalResult", 0),
                   P("NumGlyphs"), P("RepeatInterval", 100), P("Spacing", 1), P("Style", gui::bsAutoDetect),
                   P("Transparent", false), P("WordWrap", false)} +
           ExtensionEvents() + Extension(false)},
      {&TJvgSpeedButton::StaticClass(),
       &gui::TSpeedButton::StaticClass(),
       {P("Color"), P("ActiveColor"), P("Control"), P("CaptionLabel"), P("Frame", true), P("FrameColor", 0),
        P("DefaultStyle", false), P("ModalResult", 0), P("Enabled", true), NotStored("AboutJvLib")}},
      {&TJvComboBox::StaticClass(),
       control,
       PublishedBy(gui::TComboBox::StaticClass(), {"Ctl3D", "ParentCtl3D"}) +
           std::vector{P("Flat"), P("ParentFlat", true), P("ReadOnly", false), P("EmptyValue"),
                       P("EmptyFontColor", gui::clGrayText), P("DropDownWidth", 0), P("MeasureStyle", cmsStandard),
                       P("ItemHeight"), P("MaxPixel"), P("Provider")} +
           ExtensionEvents() + Extension(true)},
      {&TJvValidateEdit::StaticClass(),
       control,
       PublishedBy(gui::TEdit::StaticClass(), {"Ctl3D", "ParentCtl3D", "Text"}) +
           std::vector{P("Alignment", gui::taRightJustify), P("Caret"), P("ClipboardCommands"), P("DisabledColor"),
                       P("DisabledTextColor"), P("Flat"), P("ParentFlat"), P("PasswordChar"), P("DataConnector"),
                       P("DisplayFormat", dfInteger), P("EditText"), NotStored("Text"), NotStored("Value"),
                       P("CheckChars"), P("DecimalPlaces", 0), P("DisplayPrefix"), P("DisplaySuffix"),
                       P("HasMaxValue", false), P("HasMinValue", false), P("MaxValue"), P("MinValue"),
                       P("TrimDecimals", false), P("ZeroEmpty", false), P("AllowEmpty", false),
                       P("AutoAlignment", true), P("CriticalPoints"), P("OnCustomValidate"), P("OnValueChanged"),
                       P("OnIsValid"), P("OnDecimalRounding"), P("OnDragDrop"), P("OnDragOver"), P("OnEndDrag"),
                       P("OnStartDrag"), P("OnEndDock"), P("OnStartDock")} +
           Extension(true),
       // The extension base's, published by its descendants, and the
       // framework edit's bevels, which the main form sets.
       {"HintColor", "BevelInner", "BevelKind", "BevelOuter"}},
      {&TJvStatusBar::StaticClass(),
       &gui::TStatusBar::StaticClass(),
       std::vector{P("Color", gui::clBtnFace), P("Font")} + ExtensionEvents() + Extension(true)},
      {&TJvStatusPanel::StaticClass(),
       &gui::TStatusPanel::StaticClass(),
       {P("Control"), P("MarginLeft", 3), P("MarginTop", 3), NotStored("AboutJvLib")}},
      {&TJvZlibMultiple::StaticClass(),
       &rtl::TComponent::StaticClass(),
       {P("StorePaths", true), P("IgnoreExclusive", false), P("CompressionLevel", -1), P("ForceDirectoriesFlag", true),
        P("OnDecompressingFile"), P("OnDecompressedFile"), P("OnProgress"), P("OnCompressingFile"),
        P("OnCompressedFile"), P("OnCompletedAction")}},
      {&TJvBrowseForFolderDialog::StaticClass(),
       &gui::TCommonDialog::StaticClass(),
       {P("Directory"), NotStored("DisplayName"), P("HelpContext", 0), P("Options"), P("Position", fpScreenCenter),
        P("RootDirectory", fdNoSpecialFolder), P("RootDirectoryPath"), P("Title"), P("StatusText"),
        P("OnAcceptChange"), P("OnChange"), P("OnGetEnumFlags"), P("OnInitialized"), P("OnShouldShow"),
        P("OnValidateFailed")}},
      {&TJvHotTrackOptions::StaticClass(),
       &rtl::TComponent::StaticClass(),
       {P("Enabled", false), P("Color", 0x00D2BDB6), P("FrameVisible", false), P("FrameColor", 0x006A240A)}},
      {&TJvXPStyle::StaticClass(), persistent, {P("Theme", WindowsXP), P("UseStyleManager", true)}},
      {&TJvXPStyleManager::StaticClass(), &rtl::TComponent::StaticClass(), {P("Theme", WindowsXP), P("OnThemeChanged")}},
      {&TJvDataConnector::StaticClass(), persistent, {P("DataSource")}},
      {&TJvFieldDataConnector::StaticClass(), persistent, {P("DataSource"), P("DataField")}},
      {&TJvValidateEditDataConnector::StaticClass(), persistent, {P("DataSource"), P("DataField"), P("NullValue")}},
      {&TJvBaseDataItem::StaticClass(), persistent, {P("ID")}},
      {&TJvDataItemTextImpl::StaticClass(), persistent, {P("Text")}},
      {&TJvDataItemContextTextImpl::StaticClass(), persistent, {P("Text")}},
      {&TJvDataItemBlockableTextImpl::StaticClass(), persistent, {P("Text"), P("ReadOnly", false)}},
      {&TJvDataItemImageImpl::StaticClass(),
       persistent,
       {P("Alignment", gui::taLeftJustify), P("ImageIndex", 0), P("SelectedIndex", 0)}},
      {&TJvCustomDataItemsImages::StaticClass(), persistent, {P("DisabledImages"), P("HotImages"), P("Images")}},
      {&TJvDataConsumer::StaticClass(), persistent, {P("Provider"), P("Context")}},
      {&TJvDataConsumerItemSelect::StaticClass(), persistent, {P("Item")}},
      {&TJvDataConsumerViewList::StaticClass(), persistent, {P("LevelIndent", 16)}},
      {&TJvCaret::StaticClass(), persistent, {NotStored("Bitmap"), P("Width"), P("Height"), P("Gray", false)}},
      {&TJvMaxPixel::StaticClass(), persistent, {P("Length", 0), P("UseControlFont", true), P("Font")}},
      {&TxpPanel::StaticClass(),
       control,
       {P("Align"), P("Color"), P("Visible"), P("TabOrder"), P("TabStop"), P("DragMode"), P("OnClick"),
        P("OnDblClick"), P("OnMouseDown"), P("OnMouseMove"), P("OnMouseUp"), P("OnDragDrop"), P("OnDragOver"),
        P("OnEndDrag"), P("OnStartDrag"), P("OnEnter"), P("OnExit"), P("OnResize"), P("GradientFill", true),
        P("StartColor", 0x00FBF1ED), P("EndColor", 0x00F7DFD6), P("FillDirection"), P("Caption"), P("Title"),
        P("TitleShow", true), P("TitleTextShadow", true), P("TitleFont"), P("TitleHeight", 30),
        P("TitleAlignment", gui::taCenter), P("TitleShadowOnMoseEnter", true), P("TitleGradient", true),
        P("TitleStartColor", 0x00FFFFFF), P("TitleEndColor", 0x00F0BDAA), P("TitleColor", 0x00FFFFFF),
        P("TitleFillDirect"), P("TitleImage"), P("TitleImageAlign"), P("TitleImageTransparent", true),
        P("TitleButtons"), P("Animation", true), P("DefaultHeight", 60), P("Minimized", false),
        P("Maximized", false), P("Movable", false), P("Sizable", false), P("ShowBorder", true),
        P("BorderColor", 0x00FFFFFF), P("RoundedCorner"), P("BGImage"), P("BGImageAlign"),
        P("BGImageTransparent", true), P("AfterMinimized"), P("AfterMaximized"), P("BeforeMove"), P("AfterMove"),
        P("AfterClose"), P("OnTitleClick"), P("OnTitleDblClick"), P("OnTitleMouseEnter"), P("OnTitleMouseExit"),
        P("OnTitleMouseDown"), P("OnTitleMouseUp"), P("OnMouseEnter"), P("OnMouseExit")},
       // Published beyond the description, kept for the forms that set them.
       {"Anchors", "Constraints", "Enabled", "Font", "ParentColor", "ParentFont", "ParentShowHint", "ShowHint"}},
  };
}

// Adds nothing to its base; it gives the two tests that walk ControlLists() a suite name of their
// own. GoogleTest wants one fixture class per suite, so the streaming tests, which need another
// base, have a second fixture below.
class PublishedPropertiesTest : public exttest::ExtControlsTest {};

TEST_F(PublishedPropertiesTest, EveryControlClassPublishesWhatItsDescriptionLists) {
  // EXPECT rather than ASSERT inside the loop lets a run report the differences of all classes at
  // once instead of ending at the first that fails.
  for (const TPublishedList& list : ControlLists()) {
    const std::vector<std::string> differences = Differences(list);
    // An empty result means the class matches its row. Otherwise the message starts with the class
    // name, which is the only hint to the row, as the loop sets no trace.
    EXPECT_TRUE(differences.empty()) << list.Class->ClassName() << ":\n" << Lines(differences);
  }
}

// A fresh component holds every published default, so a description
// written from it names none of them.
TEST_F(PublishedPropertiesTest, AFreshComponentHoldsEveryDefault) {
  // Serves only as the owner of the components made below. They are not freed one by one: each
  // belongs to the form and goes with it.
  auto* form = rtl::Create<gui::TForm>(nullptr, gui::CreateNew);
  // Declared before the loop so that the form, and with it every component made so far, is freed
  // even if a constructor or a check throws.
  rtl::TFinally freed([&] { form->Free(); });
  for (const TPublishedList& list : ControlLists()) {
    // Two kinds of row drop out: classes without a factory, which cannot be created through their
    // class information, and classes that are not components, for which an owner means nothing.
    // Rows for plain persistent objects, such as TJvCaret, are therefore covered by the name test
    // above but not by this one.
    if (!list.Class->Factory() || !list.Class->InheritsFrom(&rtl::TComponent::StaticClass())) continue;
    // Factory() answers the function and the second pair of parentheses calls it with the owner.
    // No parent is assigned here, so the values examined are those the constructor leaves, before
    // a parent could pass on its font or colour.
    rtl::TObject* fresh = list.Class->Factory()(form);
    // Works on the live object, unlike the name test, which needs only class information: a
    // default can be declared correctly and still differ from what the constructor sets.
    const std::vector<std::string> differences = DefaultsMissed(fresh);
    EXPECT_TRUE(differences.empty()) << list.Class->ClassName() << ":\n" << Lines(differences);
  }
}

// Shares its base with the speed button tests, which also read forms from text.
class PublishedStreamingTest : public ectest::ControlTest {};

// The members the controls publish beyond what they once did, each set
// away from its default: read, the controls hold them; written, the
// description comes back unchanged.
TEST_F(PublishedStreamingTest, ADescriptionNamingTheAddedMembersReadsAndWritesBackTheSame) {
  // Serves as both input and expected output, so a property must stand where the writer puts it,
  // not merely somewhere in the object. Lines such as Left = 0 are there because the writer emits
  // them. ParentBiDiMode = False accompanies the button's own BiDiMode. PopupMenu = Menu names a
  // component declared further down, which makes the reader resolve a forward reference. TabOrder
  // runs 0, 1, 2 over the XP button, the edit and the combo box; the speed button and the progress
  // bar have none.
  const std::string text =
      FormHead("Published: TForm") +
      "  object Button: TJvSpeedButton\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 25\n"
      "    Height = 25\n"
      "    BiDiMode = bdRightToLeft\n"
      "    DragKind = dkDock\n"
      "    DragMode = dmAutomatic\n"
      "    HotTrackFont.Charset = DEFAULT_CHARSET\n"
      "    HotTrackFont.Color = clWindowText\n"
      "    HotTrackFont.Height = -11\n"
      "    HotTrackFont.Name = 'MS Sans Serif'\n"
      "    HotTrackFont.Style = []\n"
      "    HotTrackFontOptions = [hoFollowFont]\n"
      "    ParentBiDiMode = False\n"
      "  end\n"
      "  object Bar: TJvXPProgressBar\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 150\n"
      "    Height = 17\n"
      "    PopupMenu = Menu\n"
      "  end\n"
      "  object XPButton: TJvXPButton\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 73\n"
      "    Height = 21\n"
      "    PopupMenu = Menu\n"
      "    TabOrder = 0\n"
      "  end\n"
      "  object Edit: TJvValidateEdit\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 121\n"
      "    Height = 21\n"
      "    BevelInner = bvRaised\n"
      "    BevelOuter = bvLowered\n"
      "    Color = clWindow\n"
      "    CriticalPoints.MaxValueIncluded = False\n"
      "    CriticalPoints.MinValueIncluded = False\n"
      "    DragCursor = crHandPoint\n"
      "    ImeName = 'Pinyin'\n"
      "    OEMConvert = True\n"
      "    ParentColor = False\n"
      "    TabOrder = 1\n"
      "    TabStop = True\n"
      "  end\n"
      "  object Combo: TJvComboBox\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 145\n"
      "    Height = 21\n"
      "    Color = clWindow\n"
      "    DragMode = dmAutomatic\n"
      "    ItemHeight = 16\n"
      "    ParentColor = False\n"
      "    TabOrder = 2\n"
      "    TabStop = True\n"
      "  end\n"
      "  object Menu: TPopupMenu\n"
      "  end\n"
      "end\n";
  gui::TForm* form = ReadFormText(text);
  rtl::TFinally freed([&] { form->Free(); });
  // The casts are unchecked, so the names and classes used from here on must stay in step with the
  // text above.
  auto* button = static_cast<TJvSpeedButton*>(form->FindComponent("Button"));
  // The default set holds hoFollowFont, hoPreserveColor and hoPreserveStyle. Equality with the
  // first alone shows that reading replaces the set; merging into the default would leave all
  // three.
  EXPECT_EQ(button->HotTrackFontOptions(), TJvTrackFontOptions{hoFollowFont});
  EXPECT_EQ(button->BiDiMode(), gui::bdRightToLeft);
  EXPECT_EQ(button->DragMode(), gui::dmAutomatic);
  // Menu did not exist yet when the button's properties were read, so this shows that the
  // reference was filled in afterwards.
  EXPECT_EQ(static_cast<TJvXPButton*>(form->FindComponent("XPButton"))->PopupMenu(), form->FindComponent("Menu"));
  auto* edit = static_cast<TJvValidateEdit*>(form->FindComponent("Edit"));
  EXPECT_EQ(edit->ImeName(), "Pinyin");
  EXPECT_TRUE(edit->OEMConvert());
  EXPECT_EQ(static_cast<TJvComboBox*>(form->FindComponent("Combo"))->DragMode(), gui::dmAutomatic);

  // Comparing the whole text catches errors both ways: a property that is lost on reading or
  // writing, and one that is written although it holds its default, such as an extra "Flat =
  // False" line.
  EXPECT_EQ(rtl::ObjectBinaryToText(fwtest::WrittenComponent(form)), text);
}

// The archive reader's members and the panel's size events, each away from
// its default and naming a handler of the form: read, they hold them;
// written, the description comes back unchanged.
TEST_F(PublishedStreamingTest, TheArchiveReadersMembersAndThePanelsSizeEventsReadAndWriteBack) {
  // A function-local static runs its initialiser once per process, so repeating the test in one
  // run does not register the tables again. It has to come before the read, which looks up handler
  // and field names in them.
  static const bool registered = [] {
    rtl::RegisterMethods(THandlerForm::StaticClass(), pubctl::kHandlerFormMethods);
    rtl::RegisterFields(THandlerForm::StaticClass(), pubctl::kHandlerFormFields);
    return true;
  }();
  (void)registered;
  // Each archive member is moved off its default: StorePaths from True to False, CompressionLevel
  // from -1 to 9, and so on, since a value equal to its default would not be written back. Panel
  // lines such as RoundedCorner and TitleButtons belong to properties listed without a default.
  // Within an object the events follow the other properties, as the writer orders them.
  const std::string text =
      FormHead("Handlers: THandlerForm") +
      "  object Panel: TxpPanel\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 185\n"
      "    Height = 60\n"
      "    Caption = 'xpPanel'\n"
      "    RoundedCorner = [rcTopLeft, rcTopRight]\n"
      "    TabOrder = 0\n"
      "    Title = 'xpPanelTitle'\n"
      "    TitleButtons = [tbMinimize]\n"
      "    TitleFont.Charset = DEFAULT_CHARSET\n"
      "    TitleFont.Color = clNavy\n"
      "    TitleFont.Height = -11\n"
      "    TitleFont.Name = 'MS Sans Serif'\n"
      "    TitleFont.Style = [fsBold]\n"
      "    AfterMaximized = Sized\n"
      "    AfterMinimized = Sized\n"
      "  end\n"
      "  object Archive: TJvZlibMultiple\n"
      "    StorePaths = False\n"
      "    IgnoreExclusive = True\n"
      "    CompressionLevel = 9\n"
      "    ForceDirectoriesFlag = False\n"
      "    OnDecompressingFile = Writing\n"
      "    OnDecompressedFile = Written\n"
      "    OnProgress = Progress\n"
      "    OnCompressingFile = Packing\n"
      "    OnCompressedFile = Packing\n"
      "    OnCompletedAction = Done\n"
      "  end\n"
      "end\n";
  // The instance is made first and the description read into it, so that handler names and
  // component fields are resolved against THandlerForm. Both owners release their objects even
  // when an ASSERT below leaves the test early.
  auto form = rtl::CreateOwned<THandlerForm>(nullptr);
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  const std::string bytes = rtl::ObjectTextToBinary(text);
  // Passes the length explicitly because the binary form may contain zero bytes.
  stream->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  // Writing leaves the position at the end of the data; without the rewind ReadComponent would
  // start there and find nothing to read.
  stream->SetPosition(0);
  stream->ReadComponent(form.get());

  TJvZlibMultiple* archive = form->Archive;
  // ASSERT, not EXPECT, because the following lines dereference the pointer. It is null if the
  // field was not registered or its name differs from the object's.
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->StorePaths());
  EXPECT_TRUE(archive->IgnoreExclusive());
  EXPECT_EQ(archive->CompressionLevel(), 9);
  EXPECT_FALSE(archive->ForceDirectoriesFlag());
  // An event is equal only if both the object and the method match, so this also shows that the
  // handler was bound to the form being read and not just found by name.
  EXPECT_TRUE(archive->OnDecompressingFile() == TFileBeforeWriteEvent(form.get(), &THandlerForm::Writing));
  EXPECT_TRUE(archive->OnDecompressedFile() == TFileAfterWriteEvent(form.get(), &THandlerForm::Written));
  EXPECT_TRUE(archive->OnProgress() == TProgressEvent(form.get(), &THandlerForm::Progress));
  EXPECT_TRUE(archive->OnCompressingFile() == TFileEvent(form.get(), &THandlerForm::Packing));
  EXPECT_TRUE(archive->OnCompressedFile() == TFileEvent(form.get(), &THandlerForm::Packing));
  EXPECT_TRUE(archive->OnCompletedAction() == rtl::TNotifyEvent(form.get(), &THandlerForm::Done));
  TxpPanel* panel = form->Panel;
  ASSERT_NE(panel, nullptr);
  // Both size events name the same handler, so each is compared with the same expected value.
  EXPECT_TRUE(panel->GetAfterMinimized() == TAfterSizeChanged(form.get(), &THandlerForm::Sized));
  EXPECT_TRUE(panel->GetAfterMaximized() == TAfterSizeChanged(form.get(), &THandlerForm::Sized));

  // Writing goes the other way through the tables: the bound methods have to be turned back into
  // names such as "Writing" for the text to match.
  EXPECT_EQ(rtl::ObjectBinaryToText(fwtest::WrittenComponent(form.get())), text);
}

}  // namespace
