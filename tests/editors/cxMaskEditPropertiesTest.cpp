// Mask edit and drop-down edit properties: the mask checked when it is set
// and kept when it does not compile, the case flag tied to the character
// case, MaxLength held at 0 under a mask, values formatted and validated
// through a mode of the properties' own, copying, the published
// properties; the popup's size rules, its alignment and the drop-down
// button's glyph.
#include <gtest/gtest.h>

#include <algorithm>

#include "editors/cxDataStorage.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxMaskEdit.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace masktest {

using namespace editors;

// Counts what the properties tell their owner.
class THearer : public rtl::TObject {
  RTL_DECLARE_CLASS(THearer, rtl::TObject)
 public:
  int Count = 0;
  // The sender is ignored, so a test reads only how many reports came, not which property caused
  // them.
  void Heard(rtl::TObject*) { ++Count; }
};
RTL_IMPLEMENT_CLASS(masktest::THearer)

template <class TProps>
class PropertiesTest : public fdtest::FoundationTest {
 protected:
  // The hearer is connected last, after the properties exist, so nothing reported during their
  // creation can be counted and each test starts from 0.
  void SetUp() override {
    FoundationTest::SetUp();
    Props = rtl::Create<TProps>(nullptr);
    Hearer = rtl::Create<THearer>();
    Props->OnPropertiesChanged = rtl::TNotifyEvent(Hearer, &THearer::Heard);
  }
  // The properties hold a method pointer into the hearer, so they go first. Freed the other way
  // round, a report made while they are destroyed would call into a dead object.
  void TearDown() override {
    Props->Free();
    Hearer->Free();
    FoundationTest::TearDown();
  }
  // Returned by reference so that a test can write Changes() = 0 after its preparation and count
  // only the reports that follow.
  int& Changes() { return Hearer->Count; }
  TProps* Props = nullptr;
  THearer* Hearer = nullptr;
};

using MaskEditPropertiesTest = PropertiesTest<TcxMaskEditProperties>;

// Runs one value through PrepareDisplayValue and returns the result as text. Focused matters
// because a standard mask can show the same value differently with and without the focus.
std::string Shown(TcxCustomMaskEditProperties* P, const std::string& Value, bool Focused) {
  rtl::Variant display;
  P->PrepareDisplayValue(rtl::Variant(Value), display, Focused);
  return rtl::VarToStr(display);
}

TEST_F(MaskEditPropertiesTest, ABadRegularExpressionRaisesAndTheOldMaskStays) {
  // The kind is set before the mask so that the pattern is compiled as a regular expression. Each
  // of the two setters reports once, which gives the 2 checked below and again after the refused
  // mask.
  Props->SetMaskKind(emkRegExpr);
  Props->SetEditMask("\\d+");
  EXPECT_EQ(Changes(), 2);
  try {
    // The bracket is never closed, so compiling fails. The error must be raised before the new
    // mask is stored or reported: the checks after the catch find the old mask and the old count.
    Props->SetEditMask("[a");
    FAIL() << "no error";
  } catch (const EcxMaskEditError& error) {
    EXPECT_EQ(std::string(error.what()), "Regular expression errors:\r\nLine1, Char3: Missing ']'");
  }
  EXPECT_EQ(Props->EditMask(), "\\d+");
  EXPECT_EQ(Changes(), 2);
  Props->SetEditMask("\\d+");  // unchanged: nothing heard
  EXPECT_EQ(Changes(), 2);
  // The same text is a fine standard mask: a kind changed alone does not
  // test the mask again.
  Props->SetMaskKind(emkStandard);
  Props->SetEditMask("[a");
  EXPECT_EQ(Props->EditMask(), "[a");
  Props->SetMaskKind(emkRegExprEx);
  EXPECT_EQ(Props->EditMask(), "[a");
}

TEST_F(MaskEditPropertiesTest, CaseInsensitiveFollowsTheCharacterCase) {
  EXPECT_TRUE(Props->CaseInsensitive());
  Props->SetCaseInsensitive(false);
  EXPECT_FALSE(Props->CaseInsensitive());
  // Forcing a character case turns the flag back on although false was set just before.
  Props->SetCharCase(gui::ecUpperCase);
  EXPECT_TRUE(Props->CaseInsensitive());
  Changes() = 0;
  Props->SetCaseInsensitive(false);  // refused while a case is forced, still reported
  EXPECT_TRUE(Props->CaseInsensitive());
  EXPECT_EQ(Changes(), 1);
  // Going back to the normal case does not bring back an earlier false. The flag stays on until it
  // is set again, which is possible now that no case is forced.
  Props->SetCharCase(gui::ecNormal);
  EXPECT_TRUE(Props->CaseInsensitive());
  Props->SetCaseInsensitive(false);
  EXPECT_FALSE(Props->CaseInsensitive());
  Props->SetCharCase(gui::ecLowerCase);
  EXPECT_TRUE(Props->CaseInsensitive());
}

TEST_F(MaskEditPropertiesTest, MaxLengthIsHeldAtZeroUnderAMask) {
  Props->SetMaxLength(5);
  EXPECT_EQ(Props->MaxLength(), 5);
  Props->SetEditMask("000");
  Changes() = 0;
  // Refused silently: the value reads 0 and, unlike the case flag refused under a forced case,
  // nothing is reported.
  Props->SetMaxLength(7);
  EXPECT_EQ(Props->MaxLength(), 0);
  EXPECT_EQ(Changes(), 0);
  Props->SetMaxLength(0);
  EXPECT_EQ(Changes(), 0);
  // Through the assigned values too.
  Props->AssignedValues()->SetMaxLength(false);
  // Marking the length as assigned must not bring back the 5 set before the mask, nor the refused
  // 7.
  Props->AssignedValues()->SetMaxLength(true);
  EXPECT_EQ(Props->MaxLength(), 0);
  EXPECT_EQ(Changes(), 0);
  // A blank mask is no mask.
  Props->SetEditMask(" \t");
  // Counting restarts here because replacing the mask is a change of its own; the 1 expected below
  // belongs to SetMaxLength alone.
  Changes() = 0;
  Props->SetMaxLength(9);
  EXPECT_EQ(Props->MaxLength(), 9);
  EXPECT_EQ(Changes(), 1);
}

TEST_F(MaskEditPropertiesTest, ValuesAreShownThroughTheMask) {
  // Without a mask: the text edit's formatting, and lookup data in use.
  EXPECT_EQ(Shown(Props, "12ab", true), "12ab");
  EXPECT_EQ(Props->GetDisplayFormatOptions(), 1);
  EXPECT_TRUE(Props->UsesLookupData());
  Props->SetEditMask("00-00;0;_");
  EXPECT_EQ(Props->GetDisplayFormatOptions(), 0);
  EXPECT_FALSE(Props->UsesLookupData());
  // The value "12" under the first mask shows three outcomes. Focused it is "12-__"; unfocused the
  // literal goes and the blanks become spaces, "12  "; with AlwaysShow it is "12-__" without the
  // focus too. The regular expression kinds drop what cannot match, "1x2" to "12", and the Ex kind
  // adds a forced separator, "12" to "12/", focused or not.
  const struct {
    TcxEditMaskKind Kind;
    const char* Mask;
    bool AlwaysShow;
    const char* Value;
    bool Focused;
    const char* Display;
  } kCases[] = {
      {emkStandard, "00-00;0;_", false, "12", true, "12-__"},
      {emkStandard, "00-00;0;_", false, "12", false, "12  "},
      {emkStandard, "00-00;0;_", true, "12", false, "12-__"},
      {emkStandard, "00-00;1;_", false, "12-34", false, "12-34"},
      {emkRegExpr, "\\d+", false, "1x2", false, "12"},
      {emkRegExpr, "\\d+", false, "1x2", true, "12"},
      {emkRegExprEx, "\\d\\d/\\d\\d", false, "12/3", false, "12/3"},
      {emkRegExprEx, "\\d\\d/\\d\\d", false, "12", false, "12/"},
  };
  for (const auto& c : kCases) {
    // Clearing the mask first makes the SetEditMask below a real change even when two rows share a
    // mask, and no row's mask is ever left standing under the next row's kind.
    Props->SetEditMask("");
    Props->SetMaskKind(c.Kind);
    Props->SetEditMask(c.Mask);
    Props->SetAlwaysShowBlanksAndLiterals(c.AlwaysShow);
    EXPECT_EQ(Shown(Props, c.Value, c.Focused), c.Display) << c.Mask << " " << c.Value << " " << c.Focused;
  }
}

TEST_F(MaskEditPropertiesTest, AnIncompleteValueFailsValidation) {
  // An empty text passes under "\\d{3}" even without IgnoreBlank, while the partial "12" passes
  // only with it. The standard mask fails as soon as a required position is still blank, as in
  // "123-4__".
  const struct {
    TcxEditMaskKind Kind;
    const char* Mask;
    bool IgnoreBlank;
    const char* Text;
    bool Error;
  } kCases[] = {
      {emkStandard, "000-000;1;_", false, "123-456", false}, {emkStandard, "000-000;1;_", false, "123-4__", true},
      {emkRegExpr, "\\d{3}", false, "12", true},            {emkRegExpr, "\\d{3}", true, "12", false},
      {emkRegExpr, "\\d{3}", false, "", false},              {emkRegExpr, "\\d{3}", false, "123", false},
  };
  for (const auto& c : kCases) {
    Props->SetEditMask("");
    Props->SetMaskKind(c.Kind);
    Props->SetEditMask(c.Mask);
    Props->SetIgnoreMaskBlank(c.IgnoreBlank);
    rtl::Variant value{std::string(c.Text)};
    std::string error;
    bool failed = false;
    // The failure comes back through the error and failed arguments rather than as an exception,
    // so both are fresh for each row.
    Props->ValidateDisplayValue(value, error, failed, nullptr);
    EXPECT_EQ(failed, c.Error) << c.Mask << " " << c.Text;
    if (c.Error) {
      EXPECT_EQ(error, "The edit value is invalid");
    }
  }
}

TEST_F(MaskEditPropertiesTest, AssignKeepsKindAndMaskTogether) {
  auto* source = rtl::Create<TcxMaskEditProperties>(nullptr);
  rtl::TFinally free([&] { source->Free(); });
  source->SetMaskKind(emkRegExpr);
  source->SetEditMask("[a-c]+");
  source->SetCaseInsensitive(false);
  source->SetIgnoreMaskBlank(true);
  source->SetAlwaysShowBlanksAndLiterals(true);
  // The target starts with a standard mask, so the copy has to replace kind and mask as a pair and
  // not merely fill in an empty one.
  Props->SetEditMask("!999");
  Changes() = 0;
  Props->Assign(source);
  // Several properties differ between the two objects, yet the owner hears one report for the
  // whole copy.
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(Props->MaskKind(), emkRegExpr);
  EXPECT_EQ(Props->EditMask(), "[a-c]+");
  EXPECT_FALSE(Props->CaseInsensitive());
  EXPECT_TRUE(Props->IgnoreMaskBlank());
  EXPECT_TRUE(Props->AlwaysShowBlanksAndLiterals());
}

// A copy of unmasked properties keeps their MaxLength, also over
// properties that held a mask until the copy replaced it.
TEST_F(MaskEditPropertiesTest, AssignFromUnmaskedPropertiesKeepsTheirMaxLength) {
  auto* source = rtl::Create<TcxMaskEditProperties>(nullptr);
  rtl::TFinally free([&] { source->Free(); });
  source->SetMaxLength(5);
  // While this mask stands the length is held at 0, so the 5 survives only if the source's empty
  // mask takes effect before the length is settled.
  Props->SetEditMask("000");
  Props->Assign(source);
  EXPECT_EQ(Props->EditMask(), "");
  EXPECT_EQ(Props->MaxLength(), 5);
  EXPECT_TRUE(Props->AssignedValues()->MaxLength());
}

TEST_F(MaskEditPropertiesTest, PublishedPropertiesAndDefaults) {
  EXPECT_TRUE(Props->ValidateOnEnter());
  const auto props = rtl::GetPropList(Props);
  std::vector<std::string> names;
  for (const rtl::TPropInfo* p : props) names.push_back(p->Name);
  for (const char* name : {"AlwaysShowBlanksAndLiterals", "CaseInsensitive", "IgnoreMaskBlank", "MaskKind",
                           "EditMask", "CharCase", "MaxLength", "LookupItems", "ValidateOnEnter", "OnValidate"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // The kind is read before the mask, so a form's mask is checked against
  // its own kind.
  EXPECT_LT(std::find(names.begin(), names.end(), "MaskKind"), std::find(names.begin(), names.end(), "EditMask"));
  // Writes through the published property by name, which shows that the type information reaches
  // the real setter.
  rtl::SetOrdProp(Props, "MaskKind", emkRegExprEx);
  EXPECT_EQ(Props->MaskKind(), emkRegExprEx);
  EXPECT_EQ(rtl::GetEnumValue(TypeInfoOf(emkStandard), "emkRegExprEx"), emkRegExprEx);
}

TEST_F(MaskEditPropertiesTest, TheFilterHelperLeavesPatternsToUnmaskedText) {
  TcxCustomFilterEditHelperClass helper =
      FilterEditsController()->FindHelper(TcxMaskEditProperties::StaticPropertiesClass());
  ASSERT_EQ(helper, cxFilterEditHelper<TcxFilterMaskEditHelper>());
  TcxValueTypeClass text = cxValueTypeClass<TcxStringValueType>();
  // Both bits are tested together: unmasked text must offer the two operators, masked text neither
  // of them.
  const rtl::Integer patterns = (1 << 7) | (1 << 8);
  EXPECT_EQ(helper->GetSupportedOperators(Props, text, false) & patterns, patterns);
  Props->SetEditMask("000");
  EXPECT_EQ(helper->GetSupportedOperators(Props, text, false) & patterns, 0);

  auto* filter = rtl::Create<TcxMaskEditProperties>(nullptr);
  rtl::TFinally free([&] { filter->Free(); });
  Props->SetEditMask("");
  Props->SetMaskKind(emkRegExpr);
  Props->SetEditMask("\\d+");
  helper->InitializeProperties(filter, Props, false);
  // The filter's editor takes the pattern over unchanged but not the kind: emkRegExpr in the
  // source becomes emkRegExprEx here.
  EXPECT_EQ(filter->MaskKind(), emkRegExprEx);
  EXPECT_EQ(filter->EditMask(), "\\d+");
  EXPECT_FALSE(filter->AutoSelect());
}

// ---------------------------------------------------------------- drop-down

using DropDownPropertiesTest = PropertiesTest<TcxCustomDropDownEditProperties>;

TEST_F(DropDownPropertiesTest, PopupSizeRules) {
  // Each row: the setter called, its value, and the four sizes after it,
  // applied in order.
  enum TSetter { kWidth, kMinWidth, kHeight, kMinHeight };
  // State carries from row to row. Width 50 under a minimum of 100 becomes 100, but 0 is accepted
  // as it is. Raising the minimum to 200 pulls 150 up to 200, and dropping the minimum leaves 200
  // alone. Height differs at 0: with a minimum of 60, setting 0 gives 60. A negative minimum
  // becomes 0.
  const struct {
    TSetter Setter;
    int Value;
    int Width, MinWidth, Height, MinHeight;
  } kSteps[] = {
      {kMinWidth, 100, 0, 100, 0, 0},   {kWidth, 50, 100, 100, 0, 0},    {kWidth, 0, 0, 100, 0, 0},
      {kWidth, -3, 0, 100, 0, 0},       {kWidth, 150, 150, 100, 0, 0},   {kMinWidth, 200, 200, 200, 0, 0},
      {kMinWidth, -5, 200, 0, 0, 0},    {kHeight, 40, 200, 0, 40, 0},    {kMinHeight, 60, 200, 0, 60, 60},
      {kHeight, 0, 200, 0, 60, 60},     {kMinHeight, -1, 200, 0, 60, 0},
  };
  for (const auto& s : kSteps) {
    switch (s.Setter) {
      case kWidth: Props->SetPopupWidth(s.Value); break;
      case kMinWidth: Props->SetPopupMinWidth(s.Value); break;
      case kHeight: Props->SetPopupHeight(s.Value); break;
      case kMinHeight: Props->SetPopupMinHeight(s.Value); break;
    }
    EXPECT_EQ(Props->PopupWidth(), s.Width) << s.Setter << " " << s.Value;
    EXPECT_EQ(Props->PopupMinWidth(), s.MinWidth) << s.Setter << " " << s.Value;
    EXPECT_EQ(Props->PopupHeight(), s.Height) << s.Setter << " " << s.Value;
    EXPECT_EQ(Props->PopupMinHeight(), s.MinHeight) << s.Setter << " " << s.Value;
  }
  EXPECT_EQ(Changes(), 0) << "sizes change no look of the editor";
}

TEST_F(DropDownPropertiesTest, DefaultsAlignmentAndChangeReports) {
  EXPECT_TRUE(Props->ImmediateDropDown());
  EXPECT_FALSE(Props->ImmediatePopup());
  EXPECT_TRUE(Props->PopupAutoSize());
  EXPECT_EQ(Props->OpenDirection(), 1);
  EXPECT_EQ(Props->OpenAlignVert(), 2);
  EXPECT_EQ(Props->PopupAlignment(), gui::taLeftJustify);
  ASSERT_EQ(Props->Buttons()->Count(), 1);
  EXPECT_EQ(Props->Buttons()->Items(0)->Kind(), bkDown);
  // Left comes last because it is the default: as the first row it would change nothing, and the
  // single report expected for each row would not come.
  const struct {
    gui::TAlignment Alignment;
    int Horz;
  } kAlignments[] = {{gui::taRightJustify, 2}, {gui::taCenter, 1}, {gui::taLeftJustify, 0}};
  for (const auto& a : kAlignments) {
    Changes() = 0;
    Props->SetPopupAlignment(a.Alignment);
    EXPECT_EQ(Props->OpenAlignHorz(), a.Horz);
    EXPECT_EQ(Props->PopupAlignment(), a.Alignment);
    EXPECT_EQ(Changes(), 1);
    Props->SetPopupAlignment(a.Alignment);
    EXPECT_EQ(Changes(), 1);
  }
  Changes() = 0;
  Props->SetPopupSizeable(true);
  Props->SetPopupSizeable(true);
  Props->SetPopupSysPanelStyle(true);
  Props->SetPopupClientEdge(true);
  Props->SetArrowPressedWhileDropped(true);
  // Five calls but four reports, since the second SetPopupSizeable(true) changes nothing.
  EXPECT_EQ(Changes(), 4);
}

TEST_F(DropDownPropertiesTest, TheDropDownButtonShowsAUsableGlyph) {
  auto* glyph = rtl::Create<gui::TBitmap>();
  rtl::TFinally free([&] { glyph->Free(); });
  glyph->SetWidth(7);
  glyph->SetHeight(5);
  TcxEditButton* button = Props->Buttons()->Items(0);
  Props->SetButtonGlyph(glyph);
  EXPECT_EQ(button->Kind(), bkGlyph);
  EXPECT_EQ(Props->ButtonGlyph()->Width(), 7);
  Props->SetButtonGlyph(nullptr);
  EXPECT_EQ(button->Kind(), bkDown);
  // A glyph given to the button directly is taken up by the next change.
  button->SetGlyph(glyph);
  EXPECT_EQ(button->Kind(), bkGlyph);
  // Without the button the glyph is nil and setting it does nothing.
  Props->Buttons()->Clear();
  EXPECT_EQ(Props->ButtonGlyph(), nullptr);
  // There is no check after this call; the test is that it returns normally with no button to put
  // the glyph on.
  Props->SetButtonGlyph(glyph);

  auto* copy = rtl::Create<TcxCustomDropDownEditProperties>(nullptr);
  rtl::TFinally freeCopy([&] { copy->Free(); });
  // The copy below needs a button to carry the glyph, and Clear removed the only one.
  Props->Buttons()->Add();
  Props->SetButtonGlyph(glyph);
  // The width that follows, 90, lies above this minimum, so neither value is adjusted and the copy
  // can be compared with exactly what was set.
  Props->SetPopupMinWidth(80);
  Props->SetPopupWidth(90);
  Props->SetPopupAlignment(gui::taCenter);
  Props->SetPostPopupValueOnTab(true);
  copy->Assign(Props);
  EXPECT_EQ(copy->Buttons()->Items(0)->Kind(), bkGlyph);
  EXPECT_EQ(copy->PopupWidth(), 90);
  EXPECT_EQ(copy->PopupMinWidth(), 80);
  EXPECT_EQ(copy->PopupAlignment(), gui::taCenter);
  EXPECT_TRUE(copy->PostPopupValueOnTab());
}

using PopupEditPropertiesTest = PropertiesTest<TcxPopupEditProperties>;

TEST_F(PopupEditPropertiesTest, DefaultsAndTheWatchedPopupControl) {
  EXPECT_EQ(Props->PopupWidth(), 250);
  EXPECT_EQ(Props->PopupHeight(), 200);
  EXPECT_EQ(Props->PopupMinWidth(), 100);
  EXPECT_EQ(Props->PopupMinHeight(), 100);
  EXPECT_TRUE(Props->PopupSizeable());
  EXPECT_TRUE(Props->PopupAutoSize());
  EXPECT_TRUE(Props->ImmediateDropDown());
  // On here, while the plain drop-down properties have it off by default.
  EXPECT_TRUE(Props->ImmediatePopup());
  EXPECT_TRUE(Props->PopupTakesFocus());
  EXPECT_FALSE(Props->ListIsPopupContent());
  EXPECT_NE(rtl::GetPropInfo(Props, "PopupControl"), nullptr);
  EXPECT_EQ(rtl::GetOrdProp(Props, "PopupWidth"), 250);

  // This panel has no guard because the test frees it itself halfway through, to see who lets go
  // of it.
  auto* control = rtl::Create<gui::TPanel>(nullptr);
  auto* other = rtl::Create<gui::TPanel>(nullptr);
  // Runs at the end of the test body, before TearDown frees the properties. They still refer to
  // this panel then, so they too depend on being told that a watched control is gone.
  rtl::TFinally freeOther([&] { other->Free(); });
  Props->SetPopupControl(control);
  auto* copy = rtl::Create<TcxPopupEditProperties>(nullptr);
  rtl::TFinally freeCopy([&] { copy->Free(); });
  copy->Assign(Props);
  EXPECT_EQ(copy->PopupControl(), control);
  // Watched by both; a control no longer used is no longer watched.
  Props->SetPopupControl(other);
  // The copy still refers to this panel and must fall back to null. Props has moved on to the
  // other one, so this must not clear its reference.
  control->Free();
  EXPECT_EQ(copy->PopupControl(), nullptr);
  EXPECT_EQ(Props->PopupControl(), other);
}

}  // namespace masktest
