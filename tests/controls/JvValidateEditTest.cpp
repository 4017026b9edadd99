// The validating edit as the main window uses it (tile size 64..2048 and
// quality 5..100, integers), typed into, pasted into, left and written,
// and its other formats, decorations, bounds and clipboard rules.
#include <gtest/gtest.h>

#include <functional>

#include "ExtendedControlsFixture.h"
#include "support/FreeOnEvent.h"
#include "controls/JvCaret.h"
#include "controls/JvDataSourceIntf.h"
#include "controls/JvEdit.h"
#include "controls/JvValidateEdit.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/controls/Edit.h"

using namespace controls;

namespace {

class TCounter : public rtl::TObject {
 public:
  int Changes = 0, ValueChanges = 0;
  void Change(rtl::TObject*) { ++Changes; }
  void ValueChanged(rtl::TObject*) { ++ValueChanges; }
};

// A data source of one integer field, counting what it is asked.
class TOneFieldSource : public rtl::TInterfacedObject, public IJvDataSource, public IJvDataSourceConnectorHandler {
  RTL_DECLARE_CLASS(TOneFieldSource, rtl::TInterfacedObject)
 public:
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (IID == IJvDataSource::IID && rtl::GetInterfaces<IJvDataSource>(this, IID, Obj)) return rtl::S_OK;
    if (Handles && rtl::GetInterfaces<IJvDataSourceConnectorHandler>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  void BeginEdit() override {
    Asked("BeginEdit");
    ++Edits;
  }
  bool IsConnected() override { return true; }
  void* FieldByName(const std::string& Name) override {
    Asked("FieldByName");
    return Name == "TileSize" ? &Value : nullptr;
  }
  bool FieldIsNull(void*) override { return Asked("FieldIsNull"), false; }
  bool FieldCanModify(void*) override { return Asked("FieldCanModify"), true; }
  rtl::Variant GetFieldValue(void*) override {
    Asked("GetFieldValue");
    return rtl::Variant(Value);
  }
  void SetFieldValue(void*, const rtl::Variant& V) override { Value = V.AsInteger(); }
  std::string GetFieldText(void*) override { return std::to_string(Value); }
  void SetFieldText(void*, const std::string& T) override { Value = std::stoi(T); }
  void AddConnector(TJvDataConnector* C) override { Connectors.push_back(C); }
  void RemoveConnector(TJvDataConnector* C) override { std::erase(Connectors, C); }
  // The record moved: every connector shows it.
  void RecordChanged() {
    for (TJvDataConnector* c : std::vector(Connectors)) {
      rtl::TMessage m{DCN_RECORDCHANGED, 0, 0, 0};
      c->Dispatch(m);
    }
  }
  // Runs before an answer, told which.
  std::function<void(const std::string&)> OnAsk;
  void Asked(const std::string& What) {
    if (OnAsk) OnAsk(What);
  }
  bool Handles = true;
  int Edits = 0;
  rtl::Integer Value = 256;
  std::vector<TJvDataConnector*> Connectors;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TOneFieldSource)

namespace {

class ValidateEditTest : public ectest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Form = rtl::Create<gui::TForm>(gui::Application);
    Form->SetBounds(100, 100, 300, 200);
    Tile = NewEdit(64, 2048, "256");
    Quality = NewEdit(5, 100, "100");
    Quality->SetTop(40);
    Quality->SetMaxLength(3);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    ControlTest::TearDown();
  }
  TJvValidateEdit* NewEdit(double min, double max, const std::string& text) {
    auto* e = rtl::Create<TJvValidateEdit>(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 120, 21);
    e->SetHasMinValue(true);
    e->SetHasMaxValue(true);
    e->SetMaxValue(max);
    e->SetMinValue(min);
    e->SetEditText(text);
    return e;
  }
  // Typing goes through the window's own procedure, as keys would.
  void Type(TJvValidateEdit* e, const std::string& chars) {
    for (char c : chars) win::SendMessageA(e->Handle(), win::WM_CHAR, win::WPARAM(static_cast<unsigned char>(c)), 1);
  }
  void Retype(TJvValidateEdit* e, const std::string& chars) {
    e->SetFocus();
    win::SendMessageA(e->Handle(), win::EM_SETSEL, 0, -1);
    win::SendMessageA(e->Handle(), win::WM_CLEAR, 0, 0);
    Type(e, chars);
  }
  void Leave(TJvValidateEdit* e) {
    (e == Tile ? Quality : Tile)->SetFocus();
    Settle();
  }


 public:
  gui::TForm* Form = nullptr;
  TJvValidateEdit* Tile = nullptr;
  TJvValidateEdit* Quality = nullptr;
};

TEST_F(ValidateEditTest, MainWindowEditsClampWhenLeftAndKeepTypedValuesUntilThen) {
  const struct {
    TJvValidateEdit* ValidateEditTest::*Edit;
    const char* Typed;
    const char* Shown;
  } cases[] = {
      {&ValidateEditTest::Tile, "5", "64"},        {&ValidateEditTest::Tile, "99999", "2048"},
      {&ValidateEditTest::Tile, "64", "64"},       {&ValidateEditTest::Tile, "2048", "2048"},
      {&ValidateEditTest::Tile, "0512", "512"},    {&ValidateEditTest::Quality, "", "5"},
      {&ValidateEditTest::Quality, "101", "100"},  {&ValidateEditTest::Quality, "75", "75"},
  };
  for (const auto& c : cases) {
    TJvValidateEdit* e = this->*c.Edit;
    Retype(e, c.Typed);
    Leave(e);
    EXPECT_EQ(e->Text(), c.Shown) << c.Typed;
    EXPECT_EQ(e->Value().AsInteger(), std::stoi(c.Shown)) << c.Typed;
  }
  // Typed and not yet left: the value is what was typed.
  Retype(Tile, "5000");
  EXPECT_EQ(Tile->Value().AsInteger(), 5000);
  Leave(Tile);
  EXPECT_EQ(Tile->Value().AsInteger(), 2048);
}

TEST_F(ValidateEditTest, WrittenValuesAreClampedAndShown) {
  const struct {
    TJvValidateEdit* ValidateEditTest::*Edit;
    int Written;
    const char* Shown;
  } cases[] = {
      {&ValidateEditTest::Tile, 256, "256"},   {&ValidateEditTest::Tile, 5000, "2048"},
      {&ValidateEditTest::Tile, 1, "64"},      {&ValidateEditTest::Quality, 10, "10"},
      {&ValidateEditTest::Quality, 3, "5"},
  };
  for (const auto& c : cases) {
    (this->*c.Edit)->SetValue(c.Written);
    EXPECT_EQ((this->*c.Edit)->Text(), c.Shown) << c.Written;
  }
  // Null clears (and the display shows the integer reading), it never raises.
  Tile->SetHasMinValue(false);
  Tile->SetValue(rtl::Null());
  EXPECT_EQ(Tile->Text(), "0");
}

TEST_F(ValidateEditTest, TypedCharactersPastesAndEscape) {
  auto* e = rtl::Create<TJvValidateEdit>(Form);
  e->SetParent(Form);
  e->SetTop(80);
  EXPECT_EQ(e->Text(), "0");  // a new edit shows 0
  e->SetFocus();
  win::SendMessageA(e->Handle(), win::EM_SETSEL, 0, -1);
  Type(e, "-1a-2b");
  EXPECT_EQ(e->Text(), "-12");  // the sign only first and once, letters never
  win::SendMessageA(e->Handle(), win::EM_SETSEL, 0, -1);
  win::SetClipboardText("1a2-3");
  win::SendMessageA(e->Handle(), win::WM_PASTE, 0, 0);
  EXPECT_EQ(e->Text(), "123");
  EXPECT_EQ(e->EditText(), "123");

  win::SendMessageA(e->Handle(), win::EM_SETSEL, 3, 3);
  Type(e, "9");
  EXPECT_EQ(e->Text(), "1239");
  rtl::Word esc = win::VK_ESCAPE;
  win::SendMessageA(e->Handle(), win::WM_KEYDOWN, esc, 1);
  EXPECT_EQ(e->Text(), "123");  // the last commit comes back, all selected
  EXPECT_EQ(e->SelStart(), 0);
  EXPECT_EQ(e->SelLength(), 3);
}

using TEditFreeing = testsupport::TFreeOnEvent<TJvValidateEdit>;

// An edit freed by its own handler is not touched after it: OnChange of a
// paste, OnValueChanged of a value written (and clamped), and the rounding
// handler while a value is shown. (Text the framework sets, as Escape's,
// is followed by the framework's own notice to the control: freeing it from
// that OnChange is the framework's matter.)
TEST_F(ValidateEditTest, AnEditFreedByItsOwnHandlerIsNotTouchedAfterIt) {
  struct TCase {
    const char* Name;
    void (*Arm)(TJvValidateEdit*, TEditFreeing&);
    void (*Drive)(TJvValidateEdit*);
  };
  const TCase cases[] = {
      {"OnChange of a paste", [](TJvValidateEdit* e, TEditFreeing& f) { e->SetOnChange(f.Handler<rtl::TNotifyEvent>()); },
       [](TJvValidateEdit* e) {
         win::SendMessageA(e->Handle(), win::EM_SETSEL, 0, -1);
         win::SetClipboardText("77");
         win::SendMessageA(e->Handle(), win::WM_PASTE, 0, 0);
       }},
      {"OnValueChanged of a written value",
       [](TJvValidateEdit* e, TEditFreeing& f) { e->OnValueChanged = f.Handler<rtl::TNotifyEvent>(); },
       [](TJvValidateEdit* e) { e->SetAsInteger(3000); }},
      {"the rounding handler",
       [](TJvValidateEdit* e, TEditFreeing& f) {
         e->SetDisplayFormat(dfFloat);
         e->OnDecimalRounding = f.Handler<TJvCustomDecimalRoundingEvent>();
       },
       [](TJvValidateEdit* e) { e->SetAsFloat(12.5); }},
      {"OnResize of the window a new format's alignment makes again",
       [](TJvValidateEdit* e, TEditFreeing& f) { e->SetOnResize(f.Handler<rtl::TNotifyEvent>()); },
       [](TJvValidateEdit* e) { e->SetDisplayFormat(e->DisplayFormat() == dfAlphabetic ? dfInteger : dfAlphabetic); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TJvValidateEdit* e = NewEdit(0, 2048, "12");
    e->SetTop(80);
    e->SetFocus();
    Settle();
    TEditFreeing freeing(e);
    c.Arm(e, freeing);
    c.Drive(e);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    // The form goes on working.
    Tile->SetFocus();
    Settle();
    EXPECT_EQ(Tile->Text(), "256");
  }
}

// An assignment from another edit sets one property after another, and the
// change each shows runs the edit's OnChange: a handler that frees the edit,
// or the edit it copies, ends the assignment there.
TEST_F(ValidateEditTest, AnAssignmentEndsWhenAHandlerFreesEitherEdit) {
  for (const bool freeSource : {false, true}) {
    SCOPED_TRACE(freeSource ? "the edit copied freed" : "the edit assigned to freed");
    TJvValidateEdit* e = NewEdit(0, 2048, "12");
    TJvValidateEdit* from = NewEdit(1, 500, "7");
    from->SetDisplayFormat(dfFloat);
    from->SetDecimalPlaces(2);
    TEditFreeing freeing(freeSource ? from : e);
    e->SetOnChange(freeing.Handler<rtl::TNotifyEvent>());
    e->Assign(from);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    if (freeSource) {
      EXPECT_EQ(e->DisplayFormat(), dfFloat);
      e->Free();
    } else {
      from->Free();
    }
  }
}

// Any answer of a data source may free the edit its connector serves (the
// source's own handlers may): the connector touches nothing of the edit,
// nor of itself, after that answer.
TEST_F(ValidateEditTest, AnEditFreedByAnAnswerOfItsDataSourceIsNotTouchedAfter) {
  for (const std::string answer : {"FieldByName", "FieldCanModify", "FieldIsNull", "GetFieldValue"}) {
    SCOPED_TRACE(answer);
    rtl::IPtr<TOneFieldSource> source = rtl::Create<TOneFieldSource>();
    TJvValidateEdit* e = NewEdit(0, 2048, "12");
    e->DataConnector()->SetDataField("TileSize");
    TEditFreeing freeing(e);
    source->OnAsk = [&](const std::string& what) {
      if (what == answer) freeing.Fired();
    };
    e->DataConnector()->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
    if (freeing.Freed() == 0) source->RecordChanged();
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_TRUE(source->Connectors.empty());
    EXPECT_EQ(Form->ControlCount(), 2);
  }
  // Typing tells the source its record is being edited, and its answer may
  // free the edit too.
  rtl::IPtr<TOneFieldSource> source = rtl::Create<TOneFieldSource>();
  TJvValidateEdit* e = NewEdit(0, 2048, "12");
  e->DataConnector()->SetDataField("TileSize");
  e->DataConnector()->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
  e->SetFocus();
  Settle();
  TEditFreeing freeing(e);
  source->OnAsk = [&](const std::string& what) {
    if (what == "BeginEdit") freeing.Fired();
  };
  Type(e, "5");
  EXPECT_EQ(freeing.Freed(), 1);
  EXPECT_TRUE(source->Connectors.empty());

  // Leaving it writes what was typed back, and the source's answer may
  // free it then.
  e = NewEdit(0, 2048, "12");
  e->DataConnector()->SetDataField("TileSize");
  e->DataConnector()->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
  e->SetFocus();
  Settle();
  source->OnAsk = nullptr;
  Type(e, "5");
  TEditFreeing freedAsLeft(e);
  source->OnAsk = [&](const std::string& what) {
    if (what == "FieldCanModify") freedAsLeft.Fired();
  };
  Tile->SetFocus();
  Settle();
  EXPECT_EQ(freedAsLeft.Freed(), 1);
  EXPECT_TRUE(source->Connectors.empty());
}

TEST_F(ValidateEditTest, EmptyAndZeroDisplays) {
  auto* e = rtl::Create<TJvValidateEdit>(Form);
  e->SetParent(Form);
  e->SetZeroEmpty(true);
  EXPECT_EQ(e->Text(), "");
  e->SetZeroEmpty(false);
  e->SetAllowEmpty(true);
  e->SetEditText("");
  EXPECT_EQ(e->Text(), "");
  EXPECT_EQ(e->Value().AsInteger(), 0);
  e->SetAllowEmpty(false);
  e->SetEditText("007");
  EXPECT_EQ(e->Text(), "7");
}

TEST_F(ValidateEditTest, FormatsDecorationsAndBounds) {
  auto* e = rtl::Create<TJvValidateEdit>(Form);
  e->SetParent(Form);
  e->SetDisplayPrefix("$");
  e->SetEditText("12");
  EXPECT_EQ(e->Text(), "$12");
  EXPECT_EQ(e->Value().AsInteger(), 12);
  e->SetDisplayPrefix("");

  e->SetMinValue(20);
  e->SetMaxValue(10);
  EXPECT_EQ(e->MinValue(), 10);

  rtl::FormatSettings.DecimalSeparator = '.';
  e->SetDisplayFormat(dfFloat);
  EXPECT_EQ(e->Alignment(), gui::taRightJustify);
  e->SetDecimalPlaces(2);
  e->SetTrimDecimals(true);
  e->SetValue(1.5);
  EXPECT_EQ(e->Text(), "1.5");
  e->SetValue(2.0);
  EXPECT_EQ(e->Text(), "2");

  e->SetDisplayFormat(dfHex);
  e->SetValue(255);
  EXPECT_EQ(e->Text(), "FF");
  EXPECT_EQ(e->Value().AsInteger(), 255);
  e->SetDisplayFormat(dfInteger);  // hex text converts by its base
  EXPECT_EQ(e->Text(), "255");

  e->SetDisplayFormat(dfAlphabetic);
  EXPECT_EQ(e->Alignment(), gui::taLeftJustify);
  e->SetEditText("ab1c!");
  EXPECT_EQ(e->Text(), "abc");
  EXPECT_EQ(e->Value().AsString(), "abc");
}

// Each format takes its own characters as they are typed: a sign only
// first, one separator, an exponent once after a digit with its own sign,
// an identifier's letter or underscore first.
TEST_F(ValidateEditTest, EachFormatTakesItsOwnCharactersAsTheyAreTyped) {
  rtl::FormatSettings.DecimalSeparator = '.';
  struct TCase {
    TJvValidateEditDisplayFormat Format;
    const char* Typed;
    const char* Shown;
  };
  const TCase cases[] = {
      {dfInteger, "-1a-2b", "-12"},     {dfFloat, "1.2.3x", "1.23"},      {dfScientific, "1.5e-3e.2", "1.5e-32"},
      {dfScientific, "e1.2", "1.2"},    {dfIdentifier, "1a_2-b", "a_2b"}, {dfOctal, "1789", "17"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    auto* e = rtl::Create<TJvValidateEdit>(Form);
    e->SetParent(Form);
    e->SetTop(80);
    e->SetDisplayFormat(c.Format);
    Retype(e, c.Typed);
    EXPECT_EQ(e->Text(), c.Shown);
    e->Free();
  }
  // A sign typed at the start of a number that has one is taken only over
  // a selection (which may hold the first).
  auto* e = rtl::Create<TJvValidateEdit>(Form);
  e->SetParent(Form);
  e->SetTop(80);
  e->SetDisplayFormat(dfInteger);
  Retype(e, "-12");
  win::SendMessageA(e->Handle(), win::EM_SETSEL, 0, 0);
  Type(e, "-");
  EXPECT_EQ(e->Text(), "-12");
  win::SendMessageA(e->Handle(), win::EM_SETSEL, 0, 2);
  Type(e, "-");
  EXPECT_EQ(e->Text(), "-2");
  e->Free();
}

// Every floating format answers its value as a number; values written to
// the currency, general and scientific formats are shown in them; the
// critical points judge the value by the bounds they check.
TEST_F(ValidateEditTest, FloatingFormatsAndCriticalPoints) {
  rtl::FormatSettings.DecimalSeparator = '.';
  auto* e = rtl::Create<TJvValidateEdit>(Form);
  e->SetParent(Form);
  for (const auto f : {dfFloat, dfFloatGeneral, dfPercent, dfScientific, dfDecimal, dfFloatFixed}) {
    SCOPED_TRACE(int(f));
    e->SetDisplayFormat(f);
    e->SetDecimalPlaces(2);
    e->SetAsFloat(2.5);
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 2.5);
  }
  e->SetDisplayFormat(dfScientific);
  e->SetAsFloat(1500);
  EXPECT_DOUBLE_EQ(e->AsFloat(), 1500);
  e->SetDisplayFormat(dfFloatGeneral);
  e->SetDecimalPlaces(3);
  e->SetAsFloat(0.125);
  EXPECT_EQ(e->Text(), "0.125");
  e->SetDisplayFormat(dfCurrency);
  e->SetAsFloat(-3.25);
  EXPECT_DOUBLE_EQ(double(e->Value().AsDouble()), -3.25);

  e->SetDisplayFormat(dfFloat);
  e->SetAsFloat(5);
  TJvValidateEditCriticalPoints* points = e->CriticalPoints();
  points->SetMinValue(3);
  points->SetMaxValue(5);
  const struct {
    TJvValidateEditCriticalPointsCheck Check;
    bool MaxIncluded;
    bool Passes;
  } checks[] = {{cpNone, false, true},     {cpMinValue, false, true}, {cpMaxValue, false, false},
                {cpMaxValue, true, true},  {cpBoth, false, false},    {cpBoth, true, true}};
  for (const auto& c : checks) {
    points->SetCheckPoints(c.Check);
    points->MaxValueIncluded = c.MaxIncluded;
    EXPECT_EQ(e->PassesCriticalPoints(), c.Passes) << int(c.Check) << c.MaxIncluded;
  }
}

// DecimalPlaces is unsigned: places past the largest integer are clamped
// (to the 18 the number text holds) instead of wrapping to a negative
// precision, which means the format's default of 2.
TEST_F(ValidateEditTest, DecimalPlacesOfAnySize) {
  auto* e = rtl::Create<TJvValidateEdit>(Form);
  e->SetParent(Form);
  e->SetDisplayFormat(dfFloatFixed);
  struct TCase {
    rtl::Cardinal Places;
    const char* Text;
  };
  for (const TCase& k : std::vector<TCase>{{1, "1.5"},
                                           {3, "1.500"},
                                           {18, "1.500000000000000000"},
                                           {0x80000000u, "1.500000000000000000"},
                                           {0xFFFFFFFFu, "1.500000000000000000"}}) {
    e->SetDecimalPlaces(k.Places);
    e->SetValue(1.5);
    EXPECT_EQ(e->Text(), k.Text) << k.Places;
  }
}

// A bound or an amount past the 64-bit integers is clamped to them before
// it is converted: a lower bound of 1e30 showed the most negative integer,
// and an amount of twenty digits a negative one.
TEST_F(ValidateEditTest, NumbersPastTheIntegersStopAtTheirEnds) {
  struct TCase {
    TJvValidateEditDisplayFormat Format;
    bool Lower;  // the bound is MinValue, else MaxValue
    double Bound;
    const char* Text;
  };
  for (const TCase& k : std::vector<TCase>{{dfInteger, true, 12.7, "12"},
                                           {dfInteger, true, 1e30, "9223372036854775807"},
                                           {dfInteger, false, -1e30, "-9223372036854775808"},
                                           {dfHex, true, 1e30, "7FFFFFFFFFFFFFFF"},
                                           {dfHex, false, -1e30, "8000000000000000"}}) {  // hex shows no sign
    auto* e = rtl::Create<TJvValidateEdit>(Form);
    e->SetParent(Form);
    e->SetDisplayFormat(k.Format);
    if (k.Lower) {
      e->SetHasMinValue(true);
      e->SetMinValue(k.Bound);
    } else {
      e->SetHasMaxValue(true);
      e->SetMaxValue(k.Bound);
    }
    EXPECT_EQ(e->Text(), k.Text) << k.Bound;
    e->Free();
  }
  auto* amount = rtl::Create<TJvValidateEdit>(Form);
  amount->SetParent(Form);
  amount->SetDisplayFormat(dfCurrency);
  amount->SetEditText("99999999999999999999");
  EXPECT_EQ(amount->Value().AsDouble(), 922337203685477.5807);
  amount->Free();
}

TEST_F(ValidateEditTest, ChangeEventsFollowCommitsThatChangeTheText) {
  TCounter counter;
  Tile->SetOnChange(rtl::TNotifyEvent(&counter, &TCounter::Change));
  Tile->OnValueChanged = rtl::TNotifyEvent(&counter, &TCounter::ValueChanged);
  Tile->SetValue(300);
  EXPECT_EQ(counter.Changes, 1);
  EXPECT_EQ(counter.ValueChanges, 1);
  Tile->SetValue(300);
  EXPECT_EQ(counter.Changes, 1);
  EXPECT_EQ(counter.ValueChanges, 1);
}

TEST_F(ValidateEditTest, ClipboardCommandsDriveReadOnly) {
  Tile->SetClipboardCommandsProperty({caCopy});
  EXPECT_TRUE(Tile->ReadOnly());
  win::SetClipboardText("999");
  win::SendMessageA(Tile->Handle(), win::EM_SETSEL, 0, -1);
  win::SendMessageA(Tile->Handle(), win::WM_PASTE, 0, 0);
  win::SendMessageA(Tile->Handle(), win::WM_CUT, 0, 0);
  EXPECT_EQ(Tile->Text(), "256");
  win::SendMessageA(Tile->Handle(), win::WM_COPY, 0, 0);
  EXPECT_EQ(win::GetClipboardText(), "256");
  Tile->SetClipboardCommandsProperty({caCopy, caCut, caPaste, caClear, caUndo});
  EXPECT_FALSE(Tile->ReadOnly());
  Tile->SetClipboardCommandsProperty({});
  EXPECT_TRUE(Tile->ReadOnly());
}

TEST_F(ValidateEditTest, DisabledEditPaintsInItsOwnColours) {
  Tile->SetEnabled(false);
  Tile->SetDisabledColor(gui::clYellow);
  Tile->SetDisabledTextColor(gui::clRed);
  Tile->Repaint();
  Settle();
  EXPECT_EQ(FormPixel(Form, Tile, 3, 2), gui::clYellow);
  // Right-aligned red text near the right edge.
  int red = 0;
  for (int x = Tile->ClientWidth() / 2; x < Tile->ClientWidth(); ++x)
    for (int y = 0; y < Tile->ClientHeight(); ++y)
      if (FormPixel(Form, Tile, x, y) == gui::clRed) ++red;
  EXPECT_GT(red, 5);
}

// An edit bound to a field of a data source: a source without the
// connector interface is refused; the field's value is shown, typing
// begins an edit, leaving writes the value, Escape brings the
// field's back, the source's record change shows its new value, and the
// edit leaves the source when it goes.
TEST_F(ValidateEditTest, AnEditBoundToADataSourceField) {
  rtl::IPtr<TOneFieldSource> source = rtl::Create<TOneFieldSource>();
  TJvFieldDataConnector* connector = Tile->DataConnector();
  source->Handles = false;
  connector->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
  EXPECT_FALSE(connector->DataSource());
  source->Handles = true;
  connector->SetDataField("TileSize");
  connector->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
  ASSERT_EQ(source->Connectors.size(), 1u);
  EXPECT_TRUE(connector->Active());
  EXPECT_EQ(Tile->Text(), "256");
  Retype(Tile, "512");
  EXPECT_GE(source->Edits, 1);  // each change tells the source
  EXPECT_TRUE(connector->Modified());
  Leave(Tile);
  EXPECT_EQ(source->Value, 512);
  EXPECT_FALSE(connector->Modified());
  Retype(Tile, "1024");
  rtl::Word esc = win::VK_ESCAPE;
  win::SendMessageA(Tile->Handle(), win::WM_CHAR, esc, 1);
  EXPECT_EQ(Tile->Text(), "512");
  source->Value = 128;
  source->RecordChanged();
  EXPECT_EQ(Tile->Text(), "128");
  Tile->Free();
  Tile = nullptr;
  EXPECT_TRUE(source->Connectors.empty());
}

TEST_F(ValidateEditTest, ReadFromAFormDescriptionAsTheMainWindowHasIt) {
  const std::string text =
      "object Holder: TForm\n"
      "  object edtTX: TJvValidateEdit\n"
      "    Left = 8\n    Top = 8\n    Width = 60\n    Height = 19\n"
      "    AutoSize = False\n    BevelInner = bvLowered\n    BevelKind = bkFlat\n    BorderStyle = bsNone\n"
      "    Caret.Height = 12\n    Caret.Width = 2\n"
      "    CriticalPoints.MaxValueIncluded = False\n    CriticalPoints.MinValueIncluded = False\n"
      "    DataConnector.DataField = 'TileSize'\n"
      "    EditText = '256'\n    HasMaxValue = True\n    HasMinValue = True\n"
      "    MaxValue = 2048.000000000000000000\n    MinValue = 64.000000000000000000\n    TabOrder = 0\n"
      "  end\n"
      "end\n";
  gui::TForm* holder = ReadFormText(text);
  auto* edit = dynamic_cast<TJvValidateEdit*>(holder->FindComponent("edtTX"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "256");
  EXPECT_EQ(edit->MinValue(), 64);
  // The published caret and data connector take their settings.
  EXPECT_EQ(edit->Caret()->Width(), 2);
  EXPECT_EQ(edit->Caret()->Height(), 12);
  EXPECT_EQ(edit->DataConnector()->DataField(), "TileSize");
  edit->SetValue(9000);
  EXPECT_EQ(edit->Text(), "2048");
  holder->Free();
}

// A connector without a source has no value to show: naming its field,
// assigning another connector or reading a form description that names the
// field after the text leaves the edit's text and ReadOnly as they were,
// for the plain edit and the validating one.
TEST_F(ValidateEditTest, AnUnattachedConnectorLeavesTheEditAlone) {
  auto* plain = rtl::Create<TJvCustomEdit>(Form);
  plain->SetParent(Form);
  plain->SetTop(80);
  plain->SetText("256");
  Settle();
  for (TJvCustomEdit* e : {static_cast<TJvCustomEdit*>(Tile), plain}) {
    SCOPED_TRACE(e->ClassName());
    e->SetReadOnly(true);
    e->DataConnector()->SetDataField("TileSize");
    EXPECT_EQ(e->Text(), "256");
    EXPECT_TRUE(e->ReadOnly());
    auto* other = rtl::Create<TJvFieldDataConnector>();
    other->SetDataField("Other");
    e->SetDataConnector(other);
    other->Free();
    EXPECT_EQ(e->DataConnector()->DataField(), "Other");
    EXPECT_EQ(e->Text(), "256");
    EXPECT_TRUE(e->ReadOnly());
    e->SetReadOnly(false);
  }
  gui::TForm* holder = ReadFormText(
      "object Holder: TForm\n"
      "  object edtTX: TJvValidateEdit\n"
      "    EditText = '256'\n"
      "    DataConnector.DataField = 'TileSize'\n"
      "  end\n"
      "end\n");
  auto* read = dynamic_cast<TJvValidateEdit*>(holder->FindComponent("edtTX"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Text(), "256");
  holder->Free();
}

// A connector of no control follows its source: a change it notes asks the
// source to edit; a record change and a write-back each leave it unmodified,
// the source's value as it was.
TEST_F(ValidateEditTest, AConnectorOfNoControlFollowsItsSource) {
  rtl::IPtr<TOneFieldSource> source = rtl::Create<TOneFieldSource>();
  auto* bare = rtl::Create<TJvFieldDataConnector>();
  bare->SetDataField("TileSize");
  bare->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
  ASSERT_TRUE(bare->Active());
  bare->NoteModified();
  EXPECT_TRUE(bare->Modified());
  EXPECT_EQ(source->Edits, 1);
  source->RecordChanged();
  EXPECT_FALSE(bare->Modified());
  bare->NoteModified();
  bare->WriteBackPending();
  EXPECT_FALSE(bare->Modified());
  EXPECT_EQ(source->Value, 256);
  bare->SetDataSource(nullptr);
  bare->Free();
}

// Letting a source go empties the edit, which fires OnChange; a handler
// that frees the edit there frees its connector in the middle of its work.
TEST_F(ValidateEditTest, AnEditFreedWhenItsSourceIsLetGoIsNotTouchedAfterIt) {
  rtl::IPtr<TOneFieldSource> source = rtl::Create<TOneFieldSource>();
  for (const bool validating : {true, false}) {
    SCOPED_TRACE(validating ? "validating edit" : "plain edit");
    TJvCustomEdit* e = validating ? NewEdit(0, 2048, "12") : rtl::Create<TJvCustomEdit>(Form);
    e->SetParent(Form);
    e->DataConnector()->SetDataField("Nothing");  // attached, but no such field
    e->DataConnector()->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
    e->SetText("12");
    testsupport::TFreeOnEvent<TJvCustomEdit> freeing(e);
    e->SetOnChange(freeing.Handler<rtl::TNotifyEvent>());
    source->RecordChanged();
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_TRUE(source->Connectors.empty());
  }
  // And when the source is let go (the text goes then).
  TJvValidateEdit* e = NewEdit(0, 2048, "12");
  e->DataConnector()->SetDataField("TileSize");
  e->DataConnector()->SetDataSource(static_cast<IJvDataSource*>(source.Get()));
  EXPECT_EQ(e->Text(), "256");
  testsupport::TFreeOnEvent<TJvCustomEdit> freeing(e);
  e->SetOnChange(freeing.Handler<rtl::TNotifyEvent>());
  e->DataConnector()->SetDataSource(nullptr);
  EXPECT_EQ(freeing.Freed(), 1);
  EXPECT_TRUE(source->Connectors.empty());
}

}  // namespace
