// The filter-edit helpers: pairs kept under the properties class's
// parent, a controller that goes with its last pair, the operator sets by
// value type, a filter editor's properties set up from an editor's, and
// the translation hook.
#include <gtest/gtest.h>

#include "editors/cxDropDownEdit.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxLabel.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace filtertest {

using namespace editors;

class TFilterProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TFilterProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxCustomEditProperties::TcxCustomEditProperties;
};
class TDerivedFilterProperties : public TFilterProperties {
  RTL_DECLARE_CLASS(TDerivedFilterProperties, TFilterProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TFilterProperties::TFilterProperties;
};
class TFilterHelper : public TcxCustomFilterEditHelper {
  RTL_DECLARE_CLASS(TFilterHelper, TcxCustomFilterEditHelper)
 public:
  bool KeepsDefaultValuesProvider(TcxCustomEditProperties*) const override { return false; }
};

RTL_IMPLEMENT_CLASS(filtertest::TFilterProperties)
RTL_IMPLEMENT_CLASS(filtertest::TDerivedFilterProperties)
RTL_IMPLEMENT_CLASS(filtertest::TFilterHelper)
CX_IMPLEMENT_EDIT_PROPERTIES(TFilterProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TDerivedFilterProperties)

class FilterControlUtilsTest : public fdtest::FoundationTest {};

TEST_F(FilterControlUtilsTest, PairsAreKeptUnderTheParentClassAndTheLastOneTakesTheController) {
  TcxFilterEditsController* controller = FilterEditsController();
  EXPECT_EQ(FilterEditsController(), controller);
  // The label's pair, kept under the label's custom properties class.
  rtl::Integer labelIndex = -1;
  ASSERT_TRUE(controller->Find(&TcxLabelProperties::StaticClass(), labelIndex));
  EXPECT_EQ(controller->Items(labelIndex)->SourceClass, &TcxCustomLabelProperties::StaticClass());
  EXPECT_EQ(controller->FindHelper(TcxLabelProperties::StaticPropertiesClass()),
            cxFilterEditHelper<TcxFilterTextEditHelper>());
  TcxCustomFilterEditHelperClass helper = cxFilterEditHelper<TFilterHelper>();
  // The library's editors register theirs at start-up.
  const rtl::Integer registered = controller->Count();
  controller->Register(TDerivedFilterProperties::StaticPropertiesClass(), helper);
  ASSERT_EQ(controller->Count(), registered + 1);
  TcxRegisteredClassListItemData* pair = nullptr;
  for (rtl::Integer i = 0; i < controller->Count(); ++i)
    if (controller->Items(i)->MappedClass == &TFilterHelper::StaticClass()) pair = controller->Items(i);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->SourceClass, &TFilterProperties::StaticClass());
  // Found for the parent class and everything below it.
  EXPECT_EQ(controller->FindHelper(TFilterProperties::StaticPropertiesClass()), helper);
  EXPECT_EQ(controller->FindHelper(TDerivedFilterProperties::StaticPropertiesClass()), helper);
  EXPECT_EQ(controller->FindHelper(TcxCustomEditProperties::StaticPropertiesClass()), nullptr);
  controller->Unregister(TDerivedFilterProperties::StaticPropertiesClass(), helper);
  TcxFilterEditsController* after = FilterEditsController();
  EXPECT_EQ(after->Count(), registered);
  // Without the library's pairs the last one out takes the controller: a
  // pair in and out again goes to a fresh one.
  after->Register(TFilterProperties::StaticPropertiesClass(), helper);
  after->Unregister(TFilterProperties::StaticPropertiesClass(), helper);
  EXPECT_EQ(FilterEditsController()->Count(), registered);
  // A nil class on either side registers, finds and sets up nothing.
  FilterEditsController()->Register(nullptr, helper);
  FilterEditsController()->Register(TFilterProperties::StaticPropertiesClass(), nullptr);
  FilterEditsController()->Register(&TcxCustomEditProperties::StaticClass(), nullptr);
  EXPECT_EQ(FilterEditsController()->Count(), registered);
  FilterEditsController()->Unregister(nullptr, helper);
  EXPECT_EQ(FilterEditsController()->FindHelper(nullptr), nullptr);
  helper->InitializeProperties(nullptr, nullptr, false);
  helper->ClearPropertiesEvents(nullptr);
  EXPECT_EQ(FilterEditsController()->Count(), registered);
}

// The text edit's unit registers its helper: a filter value is edited in a
// text edit that takes it as its edit value; a combo box's in a combo box.
TEST_F(FilterControlUtilsTest, TheTextEditsHelperEditsTheValueInATextEdit) {
  TcxCustomFilterEditHelperClass helper =
      FilterEditsController()->FindHelper(TcxTextEditProperties::StaticPropertiesClass());
  ASSERT_EQ(helper, cxFilterEditHelper<TcxFilterTextEditHelper>());
  EXPECT_EQ(helper->GetFilterEditClass(), &TcxTextEdit::StaticClass());
  auto edit = rtl::CreateOwned<TcxTextEdit>(nullptr);
  helper->ApplyFilterValue(edit.get(), edit->Properties(), rtl::Variant(std::string("abc")));
  EXPECT_EQ(rtl::VarToStr(edit->EditValue()), "abc");
  EXPECT_EQ(FilterEditsController()->FindHelper(TcxComboBoxProperties::StaticPropertiesClass())->GetFilterEditClass(),
            &TcxComboBox::StaticClass());
}

// The base helper: no buttons, no editor class of its own, nothing applied
// and no display value; it sets an editor's active properties up from the
// given ones and reads the editor's value back with the given properties'
// display text.
TEST_F(FilterControlUtilsTest, TheBaseHelperSetsUpAnEditorAndReadsItsValue) {
  TcxCustomFilterEditHelperClass helper = cxFilterEditHelper<TcxCustomFilterEditHelper>();
  EXPECT_FALSE(helper->HasButtons());
  EXPECT_EQ(helper->GetFilterEditClass(), nullptr);
  EXPECT_FALSE(helper->ShowsDisplayValue());
  auto edit = rtl::CreateOwned<TcxTextEdit>(nullptr);
  edit->SetEditValueProp(rtl::Variant(std::string("kept")));
  helper->ApplyFilterValue(edit.get(), edit->Properties(), rtl::Variant(std::string("other")));
  EXPECT_EQ(rtl::VarToStr(edit->EditValue()), "kept");

  auto source = rtl::CreateOwned<TcxTextEditProperties>(nullptr);
  source->SetReadOnly(true);
  source->SetBeepOnError(true);
  source->SetCharCase(gui::ecUpperCase);
  source->Buttons()->Add();
  helper->InitializeFilterEdit(edit.get(), source.get());
  EXPECT_EQ(edit->ActiveProperties()->CharCase(), gui::ecUpperCase) << "taken from the given properties";
  EXPECT_FALSE(edit->ActiveProperties()->ReadOnly());
  EXPECT_FALSE(edit->ActiveProperties()->BeepOnError());
  EXPECT_EQ(edit->ActiveProperties()->Buttons()->Count(), 0);
  helper->InitializeFilterEdit(nullptr, source.get());

  rtl::Variant value;
  std::string text = "old";
  helper->GetFilterValue(edit.get(), source.get(), value, text);
  EXPECT_EQ(rtl::VarToStr(value), "kept");
  EXPECT_EQ(text, "KEPT") << "the display text of the given properties";
  helper->GetFilterValue(edit.get(), nullptr, value, text);
  EXPECT_EQ(rtl::VarToStr(value), "kept");
  EXPECT_EQ(text, "");
}

TEST_F(FilterControlUtilsTest, OperatorSetsByValueType) {
  TcxCustomFilterEditHelperClass helper = cxFilterEditHelper<TcxCustomFilterEditHelper>();
  const struct {
    TcxValueTypeClass ValueType;
    bool Extended;
    rtl::Integer Operators;
  } kCases[] = {
      {cxValueTypeClass<TcxIntegerValueType>(), false, 1662},
      {cxValueTypeClass<TcxStringValueType>(), false, 2046},
      {cxValueTypeClass<TcxStringValueType>(), true, 32766},
      {cxValueTypeClass<TcxIntegerValueType>(), true, 32766 & ~((1 << 7) | (1 << 8))},
      {nullptr, false, 1662},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(helper->GetSupportedOperators(nullptr, c.ValueType, c.Extended), c.Operators)
        << (c.ValueType ? c.ValueType->ClassName() : "nil") << " " << c.Extended;
  rtl::Variant v = std::string("12");
  EXPECT_TRUE(helper->CheckValue(cxValueTypeClass<TcxIntegerValueType>(), v));
  rtl::Variant bad = std::string("abc");
  EXPECT_FALSE(helper->CheckValue(cxValueTypeClass<TcxIntegerValueType>(), bad));
}

TEST_F(FilterControlUtilsTest, AFilterEditorNeverBeepsValidatesOnEnterAndHearsNothing) {
  auto* edit = rtl::Create<TFilterProperties>(nullptr);
  edit->SetBeepOnError(true);
  edit->SetReadOnly(true);
  edit->Alignment()->SetHorz(gui::taRightJustify);
  edit->Alignment()->SetVert(taBottomJustify);
  edit->Buttons()->Add();
  edit->OnChange = rtl::TNotifyEvent(edit, &TcxCustomEditProperties::ButtonsChanged);
  edit->OnEditValueChanged = edit->OnChange;
  auto* provider = rtl::Create<TcxCustomEditDefaultValuesProvider>(nullptr);
  edit->SetDefaultValuesProvider(provider);
  auto* filter = rtl::Create<TFilterProperties>(nullptr);
  cxFilterEditHelper<TFilterHelper>()->InitializeProperties(filter, edit, false);
  EXPECT_FALSE(filter->BeepOnError());
  EXPECT_TRUE(filter->ValidateOnEnter());
  EXPECT_FALSE(filter->ReadOnly());
  EXPECT_TRUE(filter->IsReadOnlyStored());
  EXPECT_TRUE(filter->IsEditingAllowed());
  EXPECT_EQ(filter->Buttons()->Count(), 0);
  EXPECT_EQ(filter->Alignment()->Horz(), gui::taLeftJustify);
  EXPECT_EQ(filter->Alignment()->Vert(), taTopJustify);
  EXPECT_FALSE(filter->OnChange);
  EXPECT_FALSE(filter->OnEditValueChanged);
  EXPECT_EQ(filter->DefaultValuesProvider(), nullptr);  // this helper drops it
  filter->Free();
  edit->Free();
  provider->Free();
}

TEST_F(FilterControlUtilsTest, TranslateTextGoesThroughTheHook) {
  // The editors' start-up installs the localizer, which keeps texts.
  EXPECT_NE(TranslateTextHook(), nullptr);
  std::string result;
  TranslateText("Filter", result);
  EXPECT_EQ(result, "Filter");
  const TcxTranslateTextHook saved = TranslateTextHook();
  SetTranslateTextHook(nullptr);
  result = "old";
  TranslateText("unchanged", result);
  EXPECT_EQ(result, "unchanged");
  SetTranslateTextHook([](const std::string& S, std::string& R) { R = "[" + S + "]"; });
  TranslateText("x", result);
  EXPECT_EQ(result, "[x]");
  SetTranslateTextHook(saved);
}

}  // namespace filtertest
