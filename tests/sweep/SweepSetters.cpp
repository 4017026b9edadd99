/*
 * Drives values that no published property reaches, and gives new objects the state in which those
 * values matter. Each table row pairs an argument type with functions that cast a plain TObject to
 * the row's class; SetterValues turns the type into boundary values, and SetterValueText into the
 * text that the row's Get is compared with. A value travels as an Int64 and is narrowed inside the
 * row's Set, so Set and SetterValueText have to narrow alike. PrepareObject and PopulateObject
 * give an object its skin and content, over which the values are set.
 */
#include "tests/sweep/SweepSetters.h"

#include <climits>
#include <cstdint>
#include <limits>

#include "controls/JvCombobox.h"
#include "controls/JvProgressBar.h"
#include "controls/JvValidateEdit.h"
#include "controls/JvgSpeedButton.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypInfo.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/sweep/SweepValues.h"

namespace sweep {

namespace {

using rtl::Int64;
using rtl::Integer;
using rtl::TObject;

// The cast is unchecked, so a row may only be given an object of its Class or of a descendant.
template <class T>
T* As(TObject* Object) {
  return static_cast<T*>(Object);
}

// Gives the properties by their base type. Rows for text and drop-down editors cast the result
// down unchecked, which holds only while such an editor's properties object is of the matching
// class.
editors::TcxCustomEditProperties* EditProperties(TObject* Object) {
  return As<editors::TcxCustomEdit>(Object)->Properties();
}

// The double the sweep's value stands for: the type's extremes for the
// Int64's.
double AsDouble(Int64 V) {
  // A plain conversion of INT64_MAX would give only about 9.2e18, so the two ends become the
  // double's own, about 1.8e308 either way. The negative end needs lowest(), as min() is the
  // smallest positive normal number.
  return V == INT64_MAX   ? std::numeric_limits<double>::max()
         : V == INT64_MIN ? std::numeric_limits<double>::lowest()
                          : double(V);
}

std::string Text(Int64 V) { return std::to_string(V); }

// The text a selection is set in, for every editor alike (the custom
// classes publish no Text for the sweep to populate).
constexpr const char* kSelectedText = "&Ab";

}  // namespace

// Built on the first call and kept to the program's end, so references to its rows stay valid. The
// lambdas capture nothing, which lets them convert to TSetter's function pointers. Nothing checks
// a row's class name against the casts in its lambdas: the two have to be changed together.
const std::vector<TSetter>& Setters() {
  using namespace controls;
  using namespace editors;
  static const std::vector<TSetter> setters = {
      {"TJvBaseProgressBar", "BlockSize", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->SetBlockSize(Integer(v)); },
       [](TObject* o) { return Text(As<TJvBaseProgressBar>(o)->BlockSize()); }},
      {"TJvBaseProgressBar", "Step", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->SetStep(Integer(v)); },
       [](TObject* o) { return Text(As<TJvBaseProgressBar>(o)->Step()); }},
      {"TJvBaseProgressBar", "BarColor", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->SetBarColor(gui::TColor(v)); },
       [](TObject* o) { return Text(As<TJvBaseProgressBar>(o)->BarColor()); }},
      {"TJvBaseProgressBar", "AdvanceBy", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->AdvanceBy(Integer(v)); }},
      {"TJvBaseProgressBar", "Step then AdvanceStep", TArg::Int32,
       [](TObject* o, Int64 v) {
         // The second advance starts from wherever the first left the bar, so the step is also
         // tried on a position it has already been added to.
         As<TJvBaseProgressBar>(o)->SetStep(Integer(v));
         As<TJvBaseProgressBar>(o)->AdvanceStep();
         As<TJvBaseProgressBar>(o)->AdvanceStep();
       }},
      {"TJvCustomValidateEdit", "AsInteger", TArg::Int64,
       [](TObject* o, Int64 v) { As<TJvCustomValidateEdit>(o)->SetAsInteger(v); },
       [](TObject* o) { return Text(As<TJvCustomValidateEdit>(o)->AsInteger()); }},
      {"TJvCustomValidateEdit", "AsFloat", TArg::Double,
       [](TObject* o, Int64 v) { As<TJvCustomValidateEdit>(o)->SetAsFloat(AsDouble(v)); },
       [](TObject* o) { return FloatText(As<TJvCustomValidateEdit>(o)->AsFloat()); }},
      {"TJvgSpeedButton", "FaceColor", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvgSpeedButton>(o)->SetFaceColor(gui::TColor(v)); },
       [](TObject* o) { return Text(As<TJvgSpeedButton>(o)->FaceColor()); }},
      {"TcxCustomEdit", "Properties.ButtonsMode", TArg::Byte,
       [](TObject* o, Int64 v) { EditProperties(o)->SetButtonsMode(rtl::Byte(v)); },
       [](TObject* o) { return Text(EditProperties(o)->ButtonsMode()); }},
      {"TcxCustomEdit", "Properties.ButtonClickKey", TArg::Word,
       [](TObject* o, Int64 v) { EditProperties(o)->SetButtonClickKey(rtl::Word(v)); },
       [](TObject* o) { return Text(EditProperties(o)->ButtonClickKey()); }},
      {"TcxCustomTextEdit", "Properties.EditViewMode", TArg::Int32,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomTextEditProperties*>(EditProperties(o))->SetEditViewMode(Integer(v));
       },
       [](TObject* o) { return Text(static_cast<TcxCustomTextEditProperties*>(EditProperties(o))->EditViewMode()); }},
      {"TcxCustomTextEdit", "SelStart", TArg::Int32,
       [](TObject* o, Int64 v) {
         // The text is set again for every value, so no case depends on the text the one before it
         // left. In the 3 characters of "&Ab", 1 and 2 fall inside and max lies past the end.
         As<TcxCustomTextEdit>(o)->SetText(kSelectedText);
         As<TcxCustomTextEdit>(o)->SetSelStart(Integer(v));
       },
       [](TObject* o) { return Text(As<TcxCustomTextEdit>(o)->SelStart()); }},
      {"TcxCustomTextEdit", "SelLength", TArg::Int32,
       [](TObject* o, Int64 v) {
         As<TcxCustomTextEdit>(o)->SetText(kSelectedText);
         As<TcxCustomTextEdit>(o)->SetSelLength(Integer(v));
       },
       [](TObject* o) { return Text(As<TcxCustomTextEdit>(o)->SelLength()); }},
      {"TcxCustomDropDownEdit", "Properties.OpenDirection", TArg::Byte,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->SetOpenDirection(rtl::Byte(v));
       },
       [](TObject* o) { return Text(static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->OpenDirection()); }},
      {"TcxCustomDropDownEdit", "Properties.OpenAlignHorz", TArg::Byte,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->SetOpenAlignHorz(rtl::Byte(v));
       },
       [](TObject* o) { return Text(static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->OpenAlignHorz()); }},
      {"TcxCustomDropDownEdit", "Properties.OpenAlignVert", TArg::Byte,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->SetOpenAlignVert(rtl::Byte(v));
       },
       [](TObject* o) { return Text(static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->OpenAlignVert()); }},
      {"TcxRadioButton", "Column", TArg::Int32,
       [](TObject* o, Int64 v) { As<TcxRadioButton>(o)->SetColumn(Integer(v)); },
       [](TObject* o) { return Text(As<TcxRadioButton>(o)->Column()); }},
      {"TcxRadioButton", "Row", TArg::Int32, [](TObject* o, Int64 v) { As<TcxRadioButton>(o)->SetRow(Integer(v)); },
       [](TObject* o) { return Text(As<TcxRadioButton>(o)->Row()); }},
      // Pictures (the imaging library's and the skin's) publish no size.
      {"TGraphic", "Width", TArg::Int32, [](TObject* o, Int64 v) { As<gui::TGraphic>(o)->SetWidth(Integer(v)); },
       [](TObject* o) { return Text(As<gui::TGraphic>(o)->Width()); }},
      {"TGraphic", "Height", TArg::Int32, [](TObject* o, Int64 v) { As<gui::TGraphic>(o)->SetHeight(Integer(v)); },
       [](TObject* o) { return Text(As<gui::TGraphic>(o)->Height()); }},
      {"TsSkinProvider", "HotButton", TArg::Int32,
       [](TObject* o, Int64 v) { As<skin::TsSkinProvider>(o)->SetHotButton(Integer(v), true); }},
      {"TsSkinProvider", "PressedButton", TArg::Int32,
       [](TObject* o, Int64 v) { As<skin::TsSkinProvider>(o)->SetPressedButton(Integer(v)); }},
  };
  return setters;
}

// Narrows the value as the row's Set does, so that the text can equal what Get reads: 255 gives
// "255" for a Byte, and INT64_MAX gives the largest double for a Double, through AsDouble.
std::string SetterValueText(const TSetter& Setter, Int64 Value) {
  switch (Setter.Arg) {
    case TArg::Int32: return Text(Integer(Value));
    case TArg::Int64: return Text(Value);
    case TArg::Byte: return Text(rtl::Byte(Value));
    case TArg::Word: return Text(rtl::Word(Value));
    case TArg::Cardinal: return Text(rtl::Cardinal(Value));
    case TArg::Double: return FloatText(AsDouble(Value));
  }
  return "";
}

// Unsigned types get neither "-1" nor "min", as 0 is already their smallest. Double shares the
// list of Int64, whose two ends AsDouble later turns into the double's extremes.
std::vector<std::pair<std::string, Int64>> SetterValues(const TSetter& Setter) {
  switch (Setter.Arg) {
    case TArg::Int32: return {{"0", 0}, {"-1", -1}, {"1", 1}, {"2", 2}, {"max", INT_MAX}, {"min", INT_MIN}};
    case TArg::Int64:
    case TArg::Double:
      return {{"0", 0}, {"-1", -1}, {"1", 1}, {"2", 2}, {"max", INT64_MAX}, {"min", INT64_MIN}};
    case TArg::Byte: return {{"0", 0}, {"1", 1}, {"2", 2}, {"max", 255}};
    case TArg::Word: return {{"0", 0}, {"1", 1}, {"2", 2}, {"max", 65535}};
    case TArg::Cardinal: return {{"0", 0}, {"1", 1}, {"2", 2}, {"max", UINT32_MAX}};
  }
  return {};
}

// Manager has to be a TsSkinManager, which PrepareObject tests before it calls this. The name is
// set last, with the rules and the directory already in place.
void LoadDefaultSkin(TObject* Manager) {
  auto* manager = As<skin::TsSkinManager>(Manager);
  manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
  manager->SetSkinDirectory(TESSELOR_SOURCE_DIR "/skin/skins/");
  manager->SetSkinName("Default");
}

// Any other object, or nullptr, is left as it is. The skin is loaded before the provider is made
// on the form.
void PrepareObject(TObject* Object, gui::TForm* Form) {
  // A skin manager skins the form through a provider, with its default
  // skin.
  if (dynamic_cast<skin::TsSkinManager*>(Object)) {
    LoadDefaultSkin(Object);
    rtl::Create<skin::TsSkinProvider>(Form);
  }
}

// Goes by property name and kind, not by class, so one routine serves every class. Lists are
// filled before ItemIndex is set, so that index 1 can name the second of three entries. Only
// writes are guarded: an exception raised while a property is read goes out to the caller.
void PopulateObject(TObject* Object) {
  // The kind has to match as well, so a Position that is an enumeration is left alone instead of
  // being given 50.
  const auto published = [Object](const char* Name, rtl::TTypeKind Kind) -> const rtl::TPropInfo* {
    const rtl::TPropInfo* p = rtl::IsPublishedProp(Object, Name) ? rtl::GetPropInfo(Object, Name) : nullptr;
    return p && p->Kind == Kind ? p : nullptr;
  };
  const auto attempt = [](auto&& Set) {
    try {
      Set();
    } catch (const rtl::Exception&) {
      // Not for this object.
    }
  };
  for (const char* name : {"Caption", "Text", "Title"})
    if (const rtl::TPropInfo* p = published(name, rtl::tkString))
      if (p->IsWritable()) attempt([&] { rtl::SetStrProp(Object, p, "&Ab"); });
  for (const char* name : {"Items", "Lines", "Panels", "Tabs"}) {
    const rtl::TPropInfo* p = published(name, rtl::tkClass);
    TObject* list = p ? rtl::GetObjectProp(Object, p) : nullptr;
    // The list is filled in place through the object the property returns, so the property need
    // not be writable. A nil list matches neither cast and is left.
    if (auto* strings = dynamic_cast<rtl::TStrings*>(list))
      attempt([&] { strings->SetText("One\r\nTwo\r\nThree"); });
    else if (auto* collection = dynamic_cast<rtl::TCollection*>(list))
      attempt([&] {
        for (int i = 0; i < 3; ++i) collection->Add();
      });
  }
  if (const rtl::TPropInfo* p = published("ItemIndex", rtl::tkInteger))
    if (p->IsWritable()) attempt([&] { rtl::SetOrdProp(Object, p, 1); });
  if (const rtl::TPropInfo* p = published("Position", rtl::tkInteger))
    if (p->IsWritable()) attempt([&] { rtl::SetOrdProp(Object, p, 50); });
  if (const rtl::TPropInfo* p = published("Glyph", rtl::tkClass)) {
    // Two cells of 16 x 16, red and blue.
    rtl::TOwnedPtr<gui::TBitmap> glyph = rtl::CreateOwned<gui::TBitmap>();
    // Sized before drawing, as a new bitmap has no pixels to fill. The rectangles leave out their
    // right edge, so the cells cover columns 0 to 15 and 16 to 31.
    glyph->SetSize(32, 16);
    glyph->Canvas()->Brush()->SetColor(gui::clRed);
    glyph->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
    glyph->Canvas()->Brush()->SetColor(gui::clBlue);
    glyph->Canvas()->FillRect(gui::Rect(16, 0, 32, 16));
    // The bitmap is owned by this block alone, so the property has to copy it and not keep the
    // pointer.
    if (p->IsWritable()) attempt([&] { rtl::SetObjectProp(Object, p, glyph.get()); });
  }
  // The same names are tried in the properties object; the recursion ends where Properties is nil
  // or not published.
  if (const rtl::TPropInfo* p = published("Properties", rtl::tkClass))
    if (TObject* properties = rtl::GetObjectProp(Object, p)) PopulateObject(properties);
}

}  // namespace sweep
