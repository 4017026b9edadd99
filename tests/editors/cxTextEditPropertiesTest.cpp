// Text edit properties: the echo and the character case of display text,
// MaxLength, lookup items in list modes, the value range and its error
// text, thousands grouping, the locale change re-firing Changed, copying,
// and the published properties in a form's text.
#include <gtest/gtest.h>

#include "editors/cxTextEdit.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/MessageLoop.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace texttest {

using namespace editors;

// A list-style family: only lookup items are allowed texts.
class TListProperties : public TcxTextEditProperties {
  RTL_DECLARE_CLASS(TListProperties, TcxTextEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  rtl::Integer Mode = 2;
  rtl::Integer EditingMode() const override { return Mode; }
};
RTL_IMPLEMENT_CLASS(texttest::TListProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TListProperties, TcxEditStyle, TcxCustomTextEditViewData, TcxCustomTextEditViewInfo,
                             TcxTextEditPropertiesValues)

// A family that edits numbers: its edit value is the number its text
// reads as, and it shows the edit form of a value unfocused too.
class TNumberEdit : public TcxTextEdit {
  RTL_DECLARE_CLASS(TNumberEdit, TcxTextEdit)
 public:
  using TcxTextEdit::TcxTextEdit;
  void TextToEditValue(const rtl::Variant& AText, rtl::Variant& AValue, bool) override {
    rtl::Extended number = 0;
    AValue = rtl::TryStrToFloat(rtl::VarToStr(AText), number) ? rtl::Variant(double(number)) : rtl::Null();
  }
};
RTL_IMPLEMENT_CLASS(texttest::TNumberEdit)

class TNumberProperties : public TcxTextEditProperties {
  RTL_DECLARE_CLASS(TNumberProperties, TcxTextEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  bool HasNumericValue() override { return true; }
  bool ShowsDisplayTextUnfocused() override { return false; }
};
RTL_IMPLEMENT_CLASS(texttest::TNumberProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TNumberProperties, TcxEditStyle, TcxCustomTextEditViewData, TcxCustomTextEditViewInfo,
                             TcxTextEditPropertiesValues)

// The same, grouping thousands.
class TThousandsProperties : public TNumberProperties {
  RTL_DECLARE_CLASS(TThousandsProperties, TNumberProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TNumberProperties::TNumberProperties;
  bool UsesThousandSeparators(bool) override { return true; }
};
RTL_IMPLEMENT_CLASS(texttest::TThousandsProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TThousandsProperties, TcxEditStyle, TcxCustomTextEditViewData, TcxCustomTextEditViewInfo,
                             TcxTextEditPropertiesValues)

// Counts what the properties tell their owner, with the format-change
// flag as it was.
class THearer : public rtl::TObject {
  RTL_DECLARE_CLASS(THearer, rtl::TObject)
 public:
  int Count = 0;
  bool FormatChanging = false;
  void Heard(rtl::TObject* Sender) {
    ++Count;
    FormatChanging = static_cast<TcxCustomTextEditProperties*>(Sender)->FormatChanging();
  }
};
RTL_IMPLEMENT_CLASS(texttest::THearer)

class TextEditPropertiesTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Props = rtl::Create<TcxTextEditProperties>(nullptr);
    Hearer = rtl::Create<THearer>();
    Props->OnPropertiesChanged = rtl::TNotifyEvent(Hearer, &THearer::Heard);
  }
  void TearDown() override {
    Props->Free();
    Hearer->Free();
    FoundationTest::TearDown();
  }
  std::string Display(const rtl::Variant& V) {
    std::string text;
    Props->GetDisplayTextW(V, false, text, true);
    return text;
  }
  TcxTextEditProperties* Props = nullptr;
  THearer* Hearer = nullptr;
  int& Changes() { return Hearer->Count; }
};

TEST_F(TextEditPropertiesTest, EchoAndCharCaseOfDisplayText) {
  EXPECT_EQ(Display(rtl::Variant(std::string("Abc"))), "Abc");
  Props->SetCharCase(gui::ecUpperCase);
  EXPECT_EQ(Display(rtl::Variant(std::string("Abc"))), "ABC");
  Props->SetCharCase(gui::ecLowerCase);
  EXPECT_EQ(Display(rtl::Variant(std::string("AbC"))), "abc");
  // The echo hides the text; the case is then not applied.
  Props->SetEchoMode(eemPassword);
  EXPECT_EQ(Display(rtl::Variant(std::string("abc"))), "***");
  Props->SetPasswordChar('#');
  EXPECT_EQ(Display(rtl::Variant(std::string("abcd"))), "####");
  EXPECT_EQ(Display(rtl::Variant()), "");
  EXPECT_EQ(Changes(), 4);
  Props->SetEchoMode(eemPassword);  // unchanged: nothing heard
  EXPECT_EQ(Changes(), 4);
}

TEST_F(TextEditPropertiesTest, MaxLengthNeverNegativeAndAssigned) {
  EXPECT_EQ(Props->MaxLength(), 0);
  EXPECT_FALSE(Props->AssignedValues()->MaxLength());
  Props->SetMaxLength(-5);
  EXPECT_EQ(Props->MaxLength(), 0);
  EXPECT_TRUE(Props->AssignedValues()->MaxLength());
  EXPECT_EQ(Changes(), 1);
  Props->SetMaxLength(-1);  // 0 again
  EXPECT_EQ(Changes(), 1);
  Props->SetMaxLength(12);
  EXPECT_EQ(Props->MaxLength(), 12);
  Props->AssignedValues()->RestoreDefaults();
  EXPECT_FALSE(Props->AssignedValues()->MaxLength());
  EXPECT_EQ(Props->MaxLength(), 0);
}

TEST_F(TextEditPropertiesTest, EditViewModeCombinesButtonsModeAndHiddenCursor) {
  const struct {
    rtl::Integer Mode;
    rtl::Byte ButtonsMode;
    bool HideCursor;
    rtl::Integer EditingMode;
  } kCases[] = {{0, 0, false, 0}, {1, 0, true, 3}, {2, 1, true, 3}, {3, 2, true, 3}};
  for (const auto& c : kCases) {
    Changes() = 0;
    Props->SetEditViewMode(c.Mode);
    EXPECT_EQ(Props->EditViewMode(), c.Mode);
    EXPECT_EQ(Props->ButtonsMode(), c.ButtonsMode) << c.Mode;
    EXPECT_EQ(Props->HideCursor(), c.HideCursor) << c.Mode;
    EXPECT_EQ(Props->EditingMode(), c.EditingMode) << c.Mode;
    EXPECT_LE(Changes(), 1) << "one update";
  }
}

TEST_F(TextEditPropertiesTest, LookupItemsLimitTextOnlyInListModes) {
  auto* list = rtl::Create<TListProperties>(nullptr);
  rtl::TFinally free([&] { list->Free(); });
  list->LookupItems()->Add("Alpha");
  list->SetCharCase(gui::ecUpperCase);
  const struct {
    rtl::Integer Mode;
    const char* Text;
    bool Allowed;
  } kCases[] = {{2, "ALPHA", true}, {2, "alpha", true}, {2, "Beta", false}, {2, "", true},
                {1, "ALPHA", true}, {1, "Beta", false}, {0, "Beta", true},  {3, "Beta", true}};
  for (const auto& c : kCases) {
    list->Mode = c.Mode;
    rtl::Variant v{std::string(c.Text)};
    EXPECT_EQ(list->IsTextAllowed(v), c.Allowed) << c.Mode << " " << c.Text;
    if (c.Allowed) {
      EXPECT_EQ(rtl::VarToStr(v), rtl::AnsiUpperCase(c.Text));
    }
    EXPECT_EQ(list->IsEditValueValid(rtl::Variant(std::string(c.Text)), false), c.Allowed);
  }
  // A value that is no text is always valid.
  EXPECT_TRUE(list->IsEditValueValid(rtl::Variant(rtl::Integer(5)), false));
}

TEST_F(TextEditPropertiesTest, ValueRangeAndItsErrorText) {
  // Only MinValue assigned: the range counts and only the minimum applies.
  Props->SetMinValue(10);
  EXPECT_TRUE(Props->IsValueRangeDefined());
  EXPECT_TRUE(Props->IsValueBoundActive(0));
  EXPECT_FALSE(Props->IsValueBoundActive(1));
  const struct {
    rtl::Variant Value;
    bool Error;
  } kMinOnly[] = {{rtl::Variant(9.5), true}, {rtl::Variant(rtl::Integer(10)), false},
                  {rtl::Variant(1e9), false}, {rtl::Variant(std::string("3")), false}};
  for (const auto& c : kMinOnly) {
    rtl::Variant v = c.Value;
    std::string error;
    bool failed = false;
    Props->ValidateDisplayValue(v, error, failed, nullptr);
    EXPECT_EQ(failed, c.Error) << rtl::VarToStr(c.Value);
    if (c.Error) {
      EXPECT_EQ(error, "Value out of bounds");
    }
  }
  std::string text;
  Props->GetValidateErrorText(1, text);
  EXPECT_EQ(text, "Value out of bounds");
  Props->GetValidateErrorText(0, text);
  EXPECT_EQ(text, "Invalid input value. Use escape key to abandon changes");

  // Both assigned and equal: no range.
  Props->SetMaxValue(10);
  EXPECT_FALSE(Props->IsValueRangeDefined());
  rtl::Variant v(rtl::Integer(500));
  std::string error;
  bool failed = false;
  Props->ValidateDisplayValue(v, error, failed, nullptr);
  EXPECT_FALSE(failed);
  // Both assigned with the maximum above: both bounds.
  Props->SetMaxValue(20);
  EXPECT_TRUE(Props->IsValueBoundActive(0) && Props->IsValueBoundActive(1));
  Props->ValidateDisplayValue(v, error, failed, nullptr);
  EXPECT_TRUE(failed);
}

// The range is held against the edit value the editor makes of the
// display text: a number for a family that edits numbers, the text itself
// (never out of range) for the plain text edit.
TEST_F(TextEditPropertiesTest, ValueRangeChecksTheEditorsEditValue) {
  auto* numberEdit = rtl::Create<TNumberEdit>(nullptr);
  auto* textEdit = rtl::Create<TcxTextEdit>(nullptr);
  rtl::TFinally free([&] {
    numberEdit->Free();
    textEdit->Free();
  });
  Props->SetMinValue(10);
  Props->SetMaxValue(100);
  const struct {
    TcxCustomEdit* Edit;
    const char* Text;
    bool Error;
  } kCases[] = {{numberEdit, "150", true}, {numberEdit, "9.5", true}, {numberEdit, "10", false},
                {numberEdit, "55", false}, {numberEdit, "abc", false}, {textEdit, "150", false}};
  for (const auto& c : kCases) {
    rtl::Variant v{std::string(c.Text)};
    std::string error;
    bool failed = false;
    Props->ValidateDisplayValue(v, error, failed, c.Edit);
    EXPECT_EQ(failed, c.Error) << c.Text;
    if (c.Error) {
      EXPECT_EQ(error, "Value out of bounds") << c.Text;
    }
  }
}

// The focused flag chooses the form: asked for as focused, a value is in
// its display format even for a family that shows the edit form unfocused.
TEST_F(TextEditPropertiesTest, DisplayTextFollowsTheFocusedFlag) {
  auto* numbers = rtl::Create<TNumberProperties>(nullptr);
  rtl::TFinally free([&] { numbers->Free(); });
  numbers->SetDisplayFormat("0.00");
  numbers->SetEditFormat("0.0");
  std::string text;
  numbers->GetDisplayTextW(rtl::Variant(3.14159), false, text, true);
  EXPECT_EQ(text, "3.14");
  numbers->GetDisplayTextW(rtl::Variant(3.14159), false, text, false);
  EXPECT_EQ(text, "3.1");
  // A family that shows its display text unfocused gives it either way.
  Props->SetCharCase(gui::ecUpperCase);
  for (bool focused : {false, true}) {
    Props->GetDisplayTextW(rtl::Variant(std::string("ab")), false, text, focused);
    EXPECT_EQ(text, "AB") << focused;
  }
}

// The edit form of a number takes the display format only when asked to,
// and groups thousands where the family does; the display form always
// takes it; what reads as no number is shown as it is.
TEST_F(TextEditPropertiesTest, EditAndDisplayFormsOfNumbers) {
  auto* plain = rtl::Create<TNumberProperties>(nullptr);
  auto* grouped = rtl::Create<TThousandsProperties>(nullptr);
  rtl::TFinally free([&] {
    plain->Free();
    grouped->Free();
  });
  const struct {
    TcxCustomTextEditProperties* Props;
    const char* DisplayFormat;
    bool FormatWhenEditing;
    rtl::Variant Value;
    const char* EditForm;
    const char* DisplayForm;
  } kCases[] = {
      {plain, "", false, rtl::Variant(1234.5), "1234.5", "1234.5"},
      {grouped, "", false, rtl::Variant(1234567.5), "1,234,567.5", "1234567.5"},
      {plain, "0.00", false, rtl::Variant(1234.5), "1234.5", "1234.50"},
      {plain, "0.00", true, rtl::Variant(1234.5), "1234.50", "1234.50"},
      {plain, "0.00", true, rtl::Variant(std::string("12.5")), "12.50", "12.50"},
      {plain, "0.00", true, rtl::Variant(std::string("abc")), "abc", "abc"},
      {grouped, "", false, rtl::Null(), "", ""},
      {grouped, "", false, rtl::Variant(std::string()), "", ""},
  };
  for (const auto& c : kCases) {
    c.Props->SetDisplayFormat(c.DisplayFormat);
    c.Props->SetUseDisplayFormatWhenEditing(c.FormatWhenEditing);
    std::string text;
    c.Props->GetDisplayTextW(c.Value, false, text, false);
    EXPECT_EQ(text, c.EditForm) << rtl::VarToStr(c.Value) << " " << c.DisplayFormat;
    c.Props->GetDisplayTextW(c.Value, false, text, true);
    EXPECT_EQ(text, c.DisplayForm) << rtl::VarToStr(c.Value) << " " << c.DisplayFormat;
  }
}

TEST_F(TextEditPropertiesTest, GroupThousandsTable) {
  const struct {
    const char* In;
    const char* Out;
  } kCases[] = {
      {"1234567", "1,234,567"},       {"-1234567.891", "-1,234,567.891"}, {"123", "123"},
      {"-123", "-123"},               {"1,2,3,4", "1,234"},               {"  12345  ", "  12,345  "},
      {"12345e10", "12,345e10"},      {"1234.5678", "1,234.5678"},       {"", ""},
      {"abc1234", "abc1,234"},
  };
  for (const auto& c : kCases) {
    std::string s = c.In;
    GroupThousands(s);
    EXPECT_EQ(s, c.Out) << c.In;
  }
  EXPECT_TRUE(IsFloatText("1,234.5"));
  EXPECT_TRUE(IsFloatText("-12e3"));
  EXPECT_FALSE(IsFloatText("12a"));
  EXPECT_FALSE(IsFloatText(""));
}

TEST_F(TextEditPropertiesTest, IntlChangeReFiresChanged) {
  TcxFormatController* controller = GetFormatController();
  ASSERT_NE(controller->WindowHandle(), nullptr);
  char intl[] = "intl";
  win::SendMessageA(win::HWND_BROADCAST, win::WM_WININICHANGE, 0, win::LPARAM(intl));
  EXPECT_EQ(Changes(), 1);
  EXPECT_TRUE(Hearer->FormatChanging);
  EXPECT_FALSE(Props->FormatChanging());
  // Gone properties no longer listen.
  const int listeners = controller->ListenerCount();
  rtl::Create<TcxTextEditProperties>(nullptr)->Free();
  EXPECT_EQ(controller->ListenerCount(), listeners);
}

TEST_F(TextEditPropertiesTest, AssignCopiesOnlyAssignedValues) {
  auto* source = rtl::Create<TcxTextEditProperties>(nullptr);
  rtl::TFinally free([&] { source->Free(); });
  source->SetCharCase(gui::ecLowerCase);
  source->SetEchoMode(eemPassword);
  source->SetMaxLength(7);
  source->SetMinValue(3);
  source->LookupItems()->Add("b");
  source->LookupItems()->Add("a");
  source->SetLookupItemsSorted(true);
  source->SetImeName("x");
  Props->SetMaxValue(50);
  Changes() = 0;
  Props->Assign(source);
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(Props->CharCase(), gui::ecLowerCase);
  EXPECT_EQ(Props->EchoMode(), eemPassword);
  EXPECT_EQ(Props->MaxLength(), 7);
  EXPECT_TRUE(Props->AssignedValues()->MinValue());
  EXPECT_FALSE(Props->AssignedValues()->MaxValue());  // cleared: not assigned in the source
  EXPECT_EQ(Props->MaxValue(), 0);
  EXPECT_EQ(Props->LookupItems()->Text(), "a\r\nb\r\n");
  EXPECT_TRUE(Props->LookupItemsSorted());
  EXPECT_EQ(Props->ImeName(), "x");
}

// Assigned from itself, the properties keep their assigned values and
// sorted lookup items, as when assigned from a copy of themselves.
TEST_F(TextEditPropertiesTest, AssignFromItselfKeepsWhatItHolds) {
  Props->SetDisplayFormat("0.00");
  Props->SetMaxLength(7);
  Props->SetMinValue(3);
  Props->LookupItems()->Add("b");
  Props->LookupItems()->Add("a");
  Props->SetLookupItemsSorted(true);
  Props->Assign(Props);
  EXPECT_EQ(Props->DisplayFormat(), "0.00");
  EXPECT_EQ(Props->MaxLength(), 7);
  EXPECT_TRUE(Props->AssignedValues()->MinValue());
  EXPECT_EQ(Props->MinValue(), 3);
  EXPECT_FALSE(Props->AssignedValues()->MaxValue());
  EXPECT_EQ(Props->LookupItems()->Text(), "a\r\nb\r\n");
  EXPECT_TRUE(Props->LookupItemsSorted());
}

TEST_F(TextEditPropertiesTest, PublishedPropertiesAndDefaults) {
  for (const char* name : {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "CharCase", "ClearKey",
                           "EchoMode", "HideSelection", "ImeMode", "ImeName", "IncrementalSearch", "LookupItems",
                           "LookupItemsSorted", "MaxLength", "OEMConvert", "PasswordChar", "ReadOnly",
                           "UseLeftAlignmentOnEditing", "ValidateOnEnter", "OnChange", "OnEditValueChanged",
                           "OnNewLookupDisplayText", "OnValidate"})
    EXPECT_NE(rtl::GetPropInfo(Props, name), nullptr) << name;
  EXPECT_EQ(rtl::GetPropInfo(Props, "DisplayFormat"), nullptr);
  EXPECT_EQ(rtl::GetOrdProp(Props, "ImeMode"), gui::imDontCare);
  rtl::SetOrdProp(Props, "EchoMode", eemPassword);
  EXPECT_EQ(Props->EchoMode(), eemPassword);
  // The assigned values' flags follow what they guard: MaxLength is
  // streamed through its value, never its flag.
  Props->SetMaxLength(3);
  EXPECT_FALSE(Props->AssignedValues()->IsMaxLengthStored());
  EXPECT_FALSE(Props->AssignedValues()->IsDisplayFormatStored());  // not published by the text edit
  EXPECT_TRUE(Props->IsMaxLengthStored());
  EXPECT_EQ(GetEditPropertiesRegistry()->IndexOfClass(&TcxTextEditProperties::StaticClass()) >= 0, true);
}

}  // namespace texttest
