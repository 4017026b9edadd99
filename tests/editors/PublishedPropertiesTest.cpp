// Every class of the editor library publishes the names its description
// lists, with the defaults and stored rules given there, so a form
// description that names any of them loads; and a description that sets
// the check box's and the radio button's inherited control members reads
// and writes back the same.
#include <gtest/gtest.h>

#include <string>

#include "editors/cxCheckBox.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxLabel.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxTextEdit.h"
#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/support/PublishedProperties.h"

namespace pubtest {

// A form whose handlers a description can name.
class TPublishedForm : public gui::TForm {
  // The class info declared here is what StaticClass() hands to RegisterMethods further down, and
  // the class name is what the root line of the streamed text gives, so a rename has to be made in
  // that text too.
  RTL_DECLARE_CLASS(TPublishedForm, gui::TForm)
 public:
  // The CreateNew tag picks the base constructor that, as in the VCL, makes a form without looking
  // for a stored description of its own. The streaming test then fills the form from its text.
  explicit TPublishedForm(rtl::TComponent* AOwner) : gui::TForm(AOwner, gui::CreateNew) {}
  // The handlers have empty bodies because the tests compare which method an event holds and don't
  // rely on one being run. This one serves the check box's OnClick and also Properties.OnChange of
  // the text edit, so its parameters must stay those of rtl::TNotifyEvent.
  void Clicked(rtl::TObject*) {}
  // The sender comes first, as gui::TKeyEvent wants it, so this is a function of its own and can't
  // override a KeyDown that takes just the key and the shift state. With other parameters the
  // TKeyEvent built in the streaming test would no longer compile.
  void KeyDown(rtl::TObject*, rtl::Word&, gui::TShiftState) {}
  // Set through the check box's OnMouseDown. The streaming test has no direct check for it: a lost
  // handler shows up as a missing line in the text written back.
  void MouseDown(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) {}
  // Shared by the check box and the radio button, so two controls hold the same method of the same
  // form. It takes sender and source before the coordinates.
  void DragDrop(rtl::TObject*, rtl::TObject*, rtl::Integer, rtl::Integer) {}
  void Editing(rtl::TObject*, bool&) {}
};

}  // namespace pubtest

RTL_IMPLEMENT_CLASS(pubtest::TPublishedForm)

namespace {

using namespace editors;
using namespace published;
using pubtest::TPublishedForm;

// What every editor control inherits from the edit control and the
// container.
std::vector<TName> EditControl() {
  // NotStored is a rule about the published property, not a promise that no description has the
  // value. In the streaming test's text the check box, with AutoSize = False, has both Height = 21
  // and Width = 150, while the text edit has a Width and no Height.
  return {NotStored("Height"),   NotStored("Width"),  P("PropertiesEvents"),
          P("RepositoryItem"),   P("OnFocusChanged"), NotStored("FakeStyleController")};
}

// The full set of 20 events, for the text family and, less one, the check box. The label and the
// radio group spell out their own in EditorLists because they differ: the label has no OnEditing,
// and the radio group has no OnDblClick and no key or mouse events. An event added here therefore
// doesn't reach those two.
std::vector<TName> EditEvents() {
  return {P("OnClick"),    P("OnContextPopup"), P("OnDblClick"),   P("OnDragDrop"),    P("OnDragOver"),
          P("OnEditing"),  P("OnEndDock"),      P("OnEndDrag"),    P("OnEnter"),       P("OnExit"),
          P("OnKeyDown"),  P("OnKeyPress"),     P("OnKeyUp"),      P("OnMouseDown"),   P("OnMouseEnter"),
          P("OnMouseLeave"), P("OnMouseMove"),  P("OnMouseUp"),    P("OnStartDock"),   P("OnStartDrag")};
}

// Names comes in by value, so the caller's list is untouched and the shortened copy is returned. A
// name that isn't in the list leaves it as it was. The check box uses this to drop OnDblClick,
// which leaves 19 of the 20 events.
std::vector<TName> Without(std::vector<TName> Names, const char* Name) {
  std::erase_if(Names, [&](const TName& n) { return n.Name == Name; });
  return Names;
}

// Shared by the editor controls and by TcxEditStyleController, which publishes the same four
// styles although it is a component and not a control.
std::vector<TName> StateStyles() { return {P("Style"), P("StyleDisabled"), P("StyleFocused"), P("StyleHot")}; }

// The text edit's members, which the mask edit, the popup edit and the
// combo box publish too.
std::vector<TName> TextEditorControl() {
  // The vector type is spelled out because a bare braced list can't be an operand of +. Defaults
  // here hold for the four text editors alone: ParentColor is false for them, while the radio
  // group and the label list it as true. The combo box adds ItemIndex on top.
  return std::vector<TName>{P("Anchors"),
                            P("AutoSize", true),
                            P("BeepOnEnter", true),
                            P("Constraints"),
                            P("DragCursor", gui::crDrag),
                            P("DragKind", gui::dkDrag),
                            P("DragMode", gui::dmManual),
                            P("Enabled", true),
                            P("ImeMode", gui::imDontCare),
                            P("ImeName"),
                            P("ParentColor", false),
                            P("ParentFont", true),
                            P("ParentShowHint", true),
                            P("PopupMenu"),
                            P("Properties"),
                            P("ShowHint"),
                            P("TabOrder"),
                            P("TabStop", true),
                            P("Text"),
                            P("Visible", true)} +
         StateStyles() + EditEvents() + EditControl();
}

// What the edit properties of the text family publish.
std::vector<TName> TextProperties(bool ValidateOnEnter) {
  // ValidateOnEnter is a parameter because its default differs within the family: false for the
  // text edit, true for the mask edit, the popup edit and the combo box. EchoMode, LookupItems and
  // PasswordChar are left to the entries themselves, since the combo box's list doesn't have them.
  return {P("Alignment"),        P("AssignedValues"),       P("AutoSelect", true),
          P("BeepOnError", false), P("CharCase", gui::ecNormal), P("ClearKey", 0),
          P("HideSelection", true), P("ImeMode", gui::imDontCare), P("ImeName"),
          P("IncrementalSearch", true), P("MaxLength"),     P("OEMConvert", false),
          P("ReadOnly"),          P("UseLeftAlignmentOnEditing"), P("ValidateOnEnter", ValidateOnEnter),
          P("OnChange"),          P("OnEditValueChanged"),   P("OnValidate")};
}

std::vector<TName> MaskProperties() {
  // Joined to TextProperties for the mask edit, the popup edit and the combo box. The plain text
  // edit goes without these four.
  return {P("CaseInsensitive", true), P("IgnoreMaskBlank", false), P("MaskKind", emkStandard), P("EditMask")};
}

std::vector<TName> ContainerStyle() {
  // Apart from AssignedValues, which is not stored, these are listed by name with no default
  // beside them. TcxEditStyle takes the whole list and adds its button and popup border members,
  // so a name added here is expected of both style classes.
  return {NotStored("AssignedValues"), P("BorderColor"), P("BorderStyle"), P("Color"),
          P("Edges"),        P("Font"),      P("HotTrack"),  P("LookAndFeel"),
          P("Shadow"),       P("StyleController"), P("TextColor"), P("TextStyle"),
          P("TransparentBorder")};
}

std::vector<TName> FakeComponentLinks() {
  // Expected of TcxComponent and again of both style controllers, whose entries join this list
  // with their own FakeStyleController.
  return {NotStored("FakeComponentLink1"), NotStored("FakeComponentLink2"), NotStored("FakeComponentLink3")};
}

// The one table behind two tests: the first compares it with what the classes publish, the second
// makes a fresh object of those classes that are components. A class added here is picked up by
// both. The table is built anew and returned by value on every call.
std::vector<TPublishedList> EditorLists() {
  // Class infos are handled by address: StaticClass() gives a reference to the class's one info
  // object, and the tests tell classes apart by comparing such pointers.
  const rtl::TClassInfo* component = &rtl::TComponent::StaticClass();
  const rtl::TClassInfo* persistent = &rtl::TPersistent::StaticClass();
  const rtl::TClassInfo* control = &gui::TCustomControl::StaticClass();
  // An entry gives the class, a framework class to measure it against, and the names expected. The
  // inner list box, set against TListBox, needs one name, AutoCompleteDelay. The scroll bar and
  // the label have a fourth part, plain names missing from their third. A second argument to P is
  // the default: TcxTimer's Interval has 1000, so changing that default means changing the class
  // and this entry together.
  return {
      {&TcxComponent::StaticClass(), component, FakeComponentLinks()},
      {&TcxTimer::StaticClass(), component, {P("Enabled", true), P("Interval", 1000), P("OnTimer")}},
      {&TcxScrollBar::StaticClass(),
       control,
       {P("Kind", gui::sbHorizontal), P("LargeChange", 1), P("LookAndFeel"), P("Max", 100), P("Min", 0),
        P("PageSize"), P("Position", 0), P("SmallChange", 1), P("UnlimitedTracking", false), P("OnChange"),
        P("OnScroll"), P("Align"), P("Anchors"), P("Constraints"), P("Ctl3D"), P("DragCursor"), P("DragKind"),
        P("DragMode"), P("Enabled"), P("ParentCtl3D"), P("ParentShowHint"), P("PopupMenu"), P("ShowHint"),
        P("Visible"), P("OnContextPopup"), P("OnDragDrop"), P("OnDragOver"), P("OnEndDock"), P("OnEndDrag"),
        P("OnEnter"), P("OnExit"), P("OnKeyDown"), P("OnKeyPress"), P("OnKeyUp"), P("OnStartDock"),
        P("OnStartDrag")},
       {"TabOrder", "TabStop"}},
      {&TcxLookAndFeel::StaticClass(), persistent, {NotStored("AssignedValues"), P("Kind"), P("NativeStyle")}},
      {&TcxLookAndFeelController::StaticClass(), component, {P("Kind", lfUltraFlat), P("NativeStyle", false)}},
      {&TcxContainer::StaticClass(), control, {NotStored("FakeStyleController"), P("TabStop", true)}},
      {&TcxContainerStyle::StaticClass(), persistent, ContainerStyle()},
      {&TcxStyleController::StaticClass(), component, FakeComponentLinks() + std::vector{NotStored("FakeStyleController")}},
      {&TcxCustomInnerListBox::StaticClass(), &gui::TListBox::StaticClass(), {P("AutoCompleteDelay", 500)}},
      {&TcxCustomEditPropertiesValues::StaticClass(), persistent, {NotStored("ReadOnly")}},
      {&TcxEditAlignment::StaticClass(), persistent, {P("Horz"), P("Vert", taTopJustify)}},
      {&TcxEditButton::StaticClass(),
       &rtl::TCollectionItem::StaticClass(),
       {P("Caption"), P("Default", false), P("Enabled", true), P("Glyph"), P("Kind", bkDown), P("LeftAlignment", false),
        P("Stretchable", true), P("Visible", true), P("Width", 0)}},
      {&TcxEditRepositoryItem::StaticClass(), component, {P("PropertiesEvents")}},
      {&TcxEditStyle::StaticClass(), persistent,
       ContainerStyle() + std::vector{P("ButtonStyle"), P("ButtonTransparency"), P("PopupBorderStyle")}},
      {&TcxEditStyleController::StaticClass(), component,
       StateStyles() + std::vector{P("OnStyleChanged"), NotStored("FakeStyleController")} + FakeComponentLinks()},
      {&TcxTextEditPropertiesValues::StaticClass(),
       persistent,
       {P("DisplayFormat"), P("EditFormat"), NotStored("MaxLength"), P("MaxValue"), P("MinValue"),
        NotStored("ReadOnly")}},
      {&TcxTextEditProperties::StaticClass(), persistent,
       TextProperties(false) + std::vector{P("EchoMode", eemNormal), P("LookupItems"), P("LookupItemsSorted", false),
                                           P("PasswordChar", 0), P("OnNewLookupDisplayText")}},
      {&TcxTextEdit::StaticClass(), control, TextEditorControl()},
      {&TcxMaskEditProperties::StaticClass(), persistent,
       TextProperties(true) + MaskProperties() +
           std::vector{P("AlwaysShowBlanksAndLiterals", false), P("EchoMode", eemNormal), P("LookupItems"),
                       P("LookupItemsSorted", false), P("PasswordChar", 0), P("OnNewLookupDisplayText")}},
      {&TcxMaskEdit::StaticClass(), control, TextEditorControl()},
      {&TcxPopupEditProperties::StaticClass(), persistent,
       TextProperties(true) + MaskProperties() +
           std::vector{P("ButtonGlyph"), P("EchoMode", eemNormal), P("ImmediateDropDown", true),
                       P("ImmediatePopup", true), P("LookupItems"), P("LookupItemsSorted", false),
                       P("PasswordChar", 0), P("PopupAlignment", gui::taLeftJustify), P("PopupAutoSize", true),
                       P("PopupClientEdge", false), P("PopupControl"), P("PopupHeight", 200),
                       P("PopupMinHeight", 100), P("PopupMinWidth", 100), P("PopupSizeable", true),
                       P("PopupSysPanelStyle", false), P("PopupWidth", 250), P("OnCloseQuery"), P("OnCloseUp"),
                       P("OnInitPopup"), P("OnPopup")}},
      {&TcxPopupEdit::StaticClass(), control, TextEditorControl()},
      {&TcxComboBoxProperties::StaticClass(), persistent,
       TextProperties(true) + MaskProperties() +
           std::vector{P("ButtonGlyph"), P("DropDownAutoWidth", true), P("DropDownListStyle", lsEditList),
                       P("DropDownRows", 8), P("DropDownSizeable", false), P("DropDownWidth", 0),
                       P("ImmediateDropDown", true), P("ImmediatePost", false), P("ImmediateUpdateText", false),
                       P("ItemHeight", 0), P("Items"), P("PopupAlignment", gui::taLeftJustify),
                       P("PostPopupValueOnTab", false), P("Revertable", false), P("Sorted", false), P("OnCloseUp"),
                       P("OnDrawItem"), P("OnInitPopup"), P("OnMeasureItem"), P("OnNewLookupDisplayText"),
                       P("OnPopup")}},
      {&TcxComboBox::StaticClass(), control, TextEditorControl() + std::vector{NotStored("ItemIndex")}},
      {&TcxCheckBoxProperties::StaticClass(),
       persistent,
       {P("Alignment"), P("AllowGrayed", false), P("AssignedValues"), NotStored("Caption"), P("ClearKey", 0),
        P("DisplayChecked"), P("DisplayUnchecked"), P("DisplayGrayed"), P("FullFocusRect", false), P("Glyph"),
        P("GlyphCount", 6), P("ImmediatePost", false), P("MultiLine", false), P("NullStyle", nssGrayedChecked),
        P("ReadOnly"), P("UseAlignmentWhenInplace", false), P("ValueChecked"), P("ValueGrayed"),
        P("ValueUnchecked"), P("OnChange"), P("OnEditValueChanged")}},
      {&TcxCheckBox::StaticClass(), control,
       std::vector{P("Action"),        P("Anchors"),        P("AutoSize", true),   P("Caption"),
                   NotStored("Checked"), P("Constraints"),  P("DragCursor"),       P("DragKind"),
                   P("DragMode"),      P("Enabled"),        P("ParentBackground"), P("ParentColor"),
                   P("ParentFont"),    P("ParentShowHint"), P("PopupMenu"),        P("Properties"),
                   P("ShowHint"),      P("State", cbsUnchecked), P("TabOrder"),    P("TabStop"),
                   P("Transparent", false), P("Visible")} +
           StateStyles() + Without(EditEvents(), "OnDblClick") + EditControl()},
      // The radio button is the framework's, with these on top.
      {&TcxRadioButton::StaticClass(),
       &gui::TRadioButton::StaticClass(),
       {P("LookAndFeel"), P("PopupMenu"), P("ParentBackground", true), P("Transparent", false), P("Alignment"),
        P("Checked"), P("WordWrap"), P("TabStop"), P("Caption"), P("Color"), P("Font"), P("Enabled"), P("Visible"),
        P("ParentColor"), P("ParentFont"), P("ShowHint"), P("Action"), P("DragCursor"), P("DragKind"),
        P("DragMode"), P("OnClick"), P("OnDblClick"), P("OnContextPopup"), P("OnKeyDown"), P("OnKeyPress"),
        P("OnKeyUp"), P("OnMouseDown"), P("OnMouseMove"), P("OnMouseUp"), P("OnEnter"), P("OnExit"),
        P("OnDragDrop"), P("OnDragOver"), P("OnEndDrag"), P("OnStartDrag"), P("OnEndDock"), P("OnStartDock")}},
      {&TcxRadioGroupItem::StaticClass(),
       &rtl::TCollectionItem::StaticClass(),
       {P("Caption"), P("Value"), P("Tag", 0)}},
      {&TcxRadioGroupProperties::StaticClass(),
       persistent,
       {P("AssignedValues"), P("ClearKey", 0), P("Columns", 1), P("DefaultCaption"), P("DefaultValue"),
        P("ImmediatePost", false), P("Items"), P("ReadOnly"), P("WordWrap", false), P("OnChange"),
        P("OnEditValueChanged")}},
      {&TcxRadioGroup::StaticClass(), control,
       std::vector{P("Align", gui::alNone), P("Alignment", alTopLeft), P("Anchors"), P("BiDiMode"),
                   P("ParentBiDiMode", true), P("Caption"), P("Constraints"), P("Ctl3D", true),
                   P("ParentCtl3D", true), P("DragCursor", gui::crDrag), P("DragKind", gui::dkDrag),
                   P("DragMode", gui::dmManual), P("Enabled", true), P("ItemIndex", -1),
                   P("ParentBackground", true), P("ParentColor", true), P("ParentFont", true),
                   P("ParentShowHint", true), P("PopupMenu"), P("Properties"), P("ShowHint"), P("TabOrder", -1),
                   P("TabStop", true), P("Transparent", false), P("Visible", true), P("OnClick"),
                   P("OnContextPopup"), P("OnDragDrop"), P("OnDragOver"), P("OnEditing"), P("OnEndDock"),
                   P("OnEndDrag"), P("OnEnter"), P("OnExit"), P("OnStartDock"), P("OnStartDrag")} +
           StateStyles() + EditControl()},
      {&TcxLabelProperties::StaticClass(),
       persistent,
       {P("Alignment"), P("Angle", 0), P("Depth", 0), P("Glyph"), P("LabelEffect", cxleNormal),
        P("LabelStyle", cxlsNormal), P("Orientation", cxoRightBottom), P("PenWidth", 1),
        P("ShadowedColor", gui::clGrayText), P("ShowAccelChar", true), NotStored("ShowEndEllipsis"),
        NotStored("Transparent"), P("WordWrap", false)}},
      {&TcxLabel::StaticClass(), control,
       std::vector{P("Align"), P("Anchors"), P("AutoSize", true), P("Caption"), P("Constraints"), P("DragCursor"),
                   P("DragKind"), P("DragMode"), P("Enabled"), P("FocusControl"), P("ParentColor", true),
                   P("ParentFont"), P("ParentShowHint"), P("PopupMenu"), P("Properties"), P("ShowHint"),
                   NotStored("TabOrder"), P("Transparent", false), P("Visible"), P("OnClick"), P("OnContextPopup"),
                   P("OnDblClick"), P("OnDragDrop"), P("OnDragOver"), P("OnEndDock"), P("OnEndDrag"), P("OnEnter"),
                   P("OnExit"), P("OnKeyDown"), P("OnKeyPress"), P("OnKeyUp"), P("OnMouseDown"), P("OnMouseEnter"),
                   P("OnMouseLeave"), P("OnMouseMove"), P("OnMouseUp"), P("OnStartDock"), P("OnStartDrag")} +
           StateStyles() + EditControl(),
       // The container's.
       {"TabStop"}},
  };
}

// Works from class infos alone, with no form or control made, so a plain TEST without the
// foundation fixture is enough.
TEST(PublishedPropertiesTest, EveryEditorClassPublishesWhatItsDescriptionLists) {
  // The vector returned here is a temporary, but the range-for keeps it alive until the loop ends,
  // so the reference to its elements stays valid.
  for (const TPublishedList& list : EditorLists()) {
    const std::vector<std::string> differences = Differences(list);
    // EXPECT and not ASSERT, so a class that differs doesn't hide the ones after it. The message
    // names the class and then gives its differences.
    EXPECT_TRUE(differences.empty()) << list.Class->ClassName() << ":\n" << Lines(differences);
  }
}

// Code holding only a properties object finds the editor class of its
// family.
TEST(PublishedPropertiesTest, EveryPropertiesClassNamesItsEditorClass) {
  // The custom base classes have rows as well as the finished editors, so a family whose own class
  // isn't published is covered too. The radio group's row expects TcxCustomButtonGroup and not
  // TcxRadioGroup. A properties class that starts naming another editor needs its row changed
  // here.
  const struct {
    editors::TcxCustomEditPropertiesClass Properties;
    const rtl::TClassInfo* Editor;
  } kFamilies[] = {
      {TcxCustomEditProperties::StaticPropertiesClass(), &TcxCustomEdit::StaticClass()},
      {TcxTextEditProperties::StaticPropertiesClass(), &TcxTextEdit::StaticClass()},
      {TcxMaskEditProperties::StaticPropertiesClass(), &TcxMaskEdit::StaticClass()},
      {TcxCustomDropDownEditProperties::StaticPropertiesClass(), &TcxCustomDropDownEdit::StaticClass()},
      {TcxComboBoxProperties::StaticPropertiesClass(), &TcxComboBox::StaticClass()},
      {TcxPopupEditProperties::StaticPropertiesClass(), &TcxPopupEdit::StaticClass()},
      {TcxCheckBoxProperties::StaticPropertiesClass(), &TcxCheckBox::StaticClass()},
      {TcxCustomGroupBoxProperties::StaticPropertiesClass(), &TcxCustomGroupBox::StaticClass()},
      {TcxRadioGroupProperties::StaticPropertiesClass(), &TcxCustomButtonGroup::StaticClass()},
      {TcxLabelProperties::StaticPropertiesClass(), &TcxLabel::StaticClass()},
  };
  // The question is put to the class reference, so no properties object has to be made. The answer
  // is compared by address with the editor's class info.
  for (const auto& f : kFamilies)
    EXPECT_EQ(f.Properties->GetContainerClass(), f.Editor) << f.Properties->ClassInfo()->ClassName();
}

// Adds nothing to the foundation fixture. TEST_F takes the suite's name from the class, so the
// subclass gives these tests a name of their own.
class PublishedDefaultsTest : public fdtest::FoundationTest {};

// A fresh component holds every published default, so a description
// written from it names none of them.
TEST_F(PublishedDefaultsTest, AFreshComponentHoldsEveryDefault) {
  auto* form = new TPublishedForm(nullptr);
  // Runs when the test's scope ends, however it ends, and takes the components made in the loop
  // along, because the form owns them.
  rtl::TFinally freed([&] { form->Free(); });
  for (const TPublishedList& list : EditorLists()) {
    // The inner list box drops the framework's border on purpose.
    if (list.Class == &TcxCustomInnerListBox::StaticClass()) continue;
    // Classes without a factory can't be made here. The persistents and collection items, such as
    // styles and properties objects, are left out by the second condition, since the factory call
    // below hands over a component as owner.
    if (!list.Class->Factory() || !list.Class->InheritsFrom(&rtl::TComponent::StaticClass())) continue;
    // The form is given as the owner and no parent is set, so the object is judged as its
    // constructor left it. Nothing in the loop frees it: the objects gather on the form and go
    // when it is freed.
    rtl::TObject* fresh = list.Class->Factory()(form);
    // The list isn't passed on, so the defaults checked are the ones the class itself publishes.
    // The first test ties those to the list, and the two together tie the list's defaults to the
    // values a new object starts with.
    const std::vector<std::string> differences = DefaultsMissed(fresh);
    EXPECT_TRUE(differences.empty()) << list.Class->ClassName() << ":\n" << Lines(differences);
  }
}

}  // namespace

namespace {

// Links the names used in a description to the form's methods: "OnClick = Clicked" is looked up by
// the string given here. The streamed text uses all five. A handler added to the form for a
// description to name needs a row here as well.
constexpr rtl::TMethodEntry kPublishedFormMethods[] = {
    rtl::Method<&TPublishedForm::Clicked>("Clicked"),     rtl::Method<&TPublishedForm::KeyDown>("KeyDown"),
    rtl::Method<&TPublishedForm::MouseDown>("MouseDown"), rtl::Method<&TPublishedForm::DragDrop>("DragDrop"),
    rtl::Method<&TPublishedForm::Editing>("Editing"),
};

class PublishedStreamingTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    // SetUp runs before each test of the suite, but the initialiser of a static local runs once
    // per process, so the methods are registered a single time however many tests the suite gets.
    static const bool registered = [] {
      rtl::RegisterMethods(TPublishedForm::StaticClass(), kPublishedFormMethods);
      return true;
    }();
    (void)registered;
  }
};

// The members the check box, the radio button and the editors' properties
// publish beyond what they once did, each set away from its default: read,
// the controls hold them; written, the description comes back unchanged.
TEST_F(PublishedStreamingTest, ADescriptionNamingTheControlMembersReadsAndWritesBackTheSame) {
  // The text is compared character for character at the end, so it must be written as the writer
  // puts it out: its order of properties, its indentation, and no line for a value the writer
  // leaves out. Action = Act and PopupMenu = Menu name components that come further down, so the
  // reader has to settle them after the controls are read. The tab orders 2, 1, 0 run against the
  // order of the objects.
  const std::string text =
      "object Published: TPublishedForm\n"
      "  Left = 100\n  Top = 100\n  ClientHeight = 273\n  ClientWidth = 392\n"
      "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
      "  Font.Name = 'MS Sans Serif'\n  Font.Style = []\n  OldCreateOrder = False\n  PixelsPerInch = 96\n"
      "  TextHeight = 13\n"
      "  object Box: TcxCheckBox\n"
      "    Left = 10\n    Top = 10\n"
      "    TabStop = False\n"
      "    Action = Act\n"
      "    Anchors = [akLeft, akTop, akRight]\n"
      "    AutoSize = False\n"
      "    Caption = 'Tiles'\n"
      "    Enabled = False\n"
      "    ParentBackground = False\n"
      "    ParentColor = False\n"
      "    ParentShowHint = False\n"
      "    PopupMenu = Menu\n"
      "    ShowHint = True\n"
      "    TabOrder = 2\n"
      "    Visible = False\n"
      "    OnClick = Clicked\n"
      "    OnDragDrop = DragDrop\n"
      "    OnEditing = Editing\n"
      "    OnKeyDown = KeyDown\n"
      "    OnMouseDown = MouseDown\n"
      "    Height = 21\n    Width = 150\n"
      "  end\n"
      "  object Radio: TcxRadioButton\n"
      "    Left = 10\n    Top = 40\n    Width = 150\n    Height = 17\n"
      "    ParentColor = True\n    TabOrder = 1\n    TabStop = False\n"
      "    Action = Act\n"
      "    OnDragDrop = DragDrop\n"
      "  end\n"
      "  object Edit: TcxTextEdit\n"
      "    Left = 10\n    Top = 70\n"
      "    Properties.OnChange = Clicked\n"
      "    TabOrder = 0\n"
      "    OnEditing = Editing\n"
      "    Width = 150\n"
      "  end\n"
      "  object Actions: TActionList\n"
      "    object Act: TAction\n"
      "    end\n"
      "  end\n"
      "  object Menu: TPopupMenu\n"
      "  end\n"
      "end\n";
  auto form = rtl::CreateOwned<TPublishedForm>(nullptr);
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  const std::string bytes = rtl::ObjectTextToBinary(text);
  // The binary form may hold zero bytes, so the length is taken from the string's size and not
  // from a terminator.
  stream->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  // Writing leaves the position at the end of the stream. Without going back to 0 the read would
  // find nothing.
  stream->SetPosition(0);
  // Reads into the form already made, which becomes the root: the components named in the text are
  // found on it afterwards, and handler names are looked up among its methods.
  stream->ReadComponent(form.get());

  // The cast isn't checked at run time. It is right because the text declares Box as TcxCheckBox,
  // so the two have to change together.
  auto* box = static_cast<TcxCheckBox*>(form->FindComponent("Box"));
  // ASSERT stops the test here when the component wasn't made, before the lines below go through
  // the pointer.
  ASSERT_NE(box, nullptr);
  // The text puts Act inside the action list, yet it is looked up on the form: as in the VCL, the
  // form read is the owner of the nested components, and the list is just the action's parent.
  EXPECT_EQ(box->Action(), form->FindComponent("Act"));
  EXPECT_EQ(box->PopupMenu(), form->FindComponent("Menu"));
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(box->Visible());
  EXPECT_TRUE(box->Anchors().Contains(gui::akRight));
  // The expected event is built from the form and the handler, so this asks for the right method
  // bound to this very form, not just for some handler being set.
  EXPECT_TRUE(box->OnKeyDown() == gui::TKeyEvent(form.get(), &TPublishedForm::KeyDown));
  EXPECT_TRUE(box->OnEditing == TcxEditEditingEvent(form.get(), &TPublishedForm::Editing));
  auto* radio = static_cast<TcxRadioButton*>(form->FindComponent("Radio"));
  // The same action as the check box's, so one component named further down is settled for two
  // controls.
  EXPECT_EQ(radio->Action(), form->FindComponent("Act"));
  EXPECT_TRUE(radio->OnDragDrop() == gui::TDragDropEvent(form.get(), &TPublishedForm::DragDrop));
  auto* edit = static_cast<TcxTextEdit*>(form->FindComponent("Edit"));
  // The dotted name in the text sets an event of the properties object inside the edit, but the
  // handler still belongs to the form being read.
  EXPECT_TRUE(edit->Properties()->OnChange == rtl::TNotifyEvent(form.get(), &TPublishedForm::Clicked));

  // Covers what has no check of its own above, such as the tab orders, the hint settings and the
  // text edit's OnEditing. A value lost on reading, or a default written needlessly, makes the two
  // texts differ.
  EXPECT_EQ(rtl::ObjectBinaryToText(fwtest::WrittenComponent(form.get())), text);
}

}  // namespace
