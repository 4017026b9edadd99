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

namespace sweep {

namespace {

using rtl::Int64;
using rtl::Integer;
using rtl::TObject;

template <class T>
T* As(TObject* Object) {
  return static_cast<T*>(Object);
}

editors::TcxCustomEditProperties* EditProperties(TObject* Object) {
  return As<editors::TcxCustomEdit>(Object)->Properties();
}

}  // namespace

const std::vector<TSetter>& Setters() {
  using namespace controls;
  using namespace editors;
  static const std::vector<TSetter> setters = {
      {"TJvBaseProgressBar", "BlockSize", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->SetBlockSize(Integer(v)); }},
      {"TJvBaseProgressBar", "Step", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->SetStep(Integer(v)); }},
      {"TJvBaseProgressBar", "BarColor", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->SetBarColor(gui::TColor(v)); }},
      {"TJvBaseProgressBar", "AdvanceBy", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvBaseProgressBar>(o)->AdvanceBy(Integer(v)); }},
      {"TJvBaseProgressBar", "Step then AdvanceStep", TArg::Int32,
       [](TObject* o, Int64 v) {
         As<TJvBaseProgressBar>(o)->SetStep(Integer(v));
         As<TJvBaseProgressBar>(o)->AdvanceStep();
         As<TJvBaseProgressBar>(o)->AdvanceStep();
       }},
      {"TJvCustomValidateEdit", "AsInteger", TArg::Int64,
       [](TObject* o, Int64 v) { As<TJvCustomValidateEdit>(o)->SetAsInteger(v); }},
      {"TJvCustomValidateEdit", "AsFloat", TArg::Double,
       [](TObject* o, Int64 v) {
         As<TJvCustomValidateEdit>(o)->SetAsFloat(v == INT64_MAX   ? std::numeric_limits<double>::max()
                                                  : v == INT64_MIN ? std::numeric_limits<double>::lowest()
                                                                   : double(v));
       }},
      {"TJvgSpeedButton", "FaceColor", TArg::Int32,
       [](TObject* o, Int64 v) { As<TJvgSpeedButton>(o)->SetFaceColor(gui::TColor(v)); }},
      {"TcxCustomEdit", "Properties.ButtonsMode", TArg::Byte,
       [](TObject* o, Int64 v) { EditProperties(o)->SetButtonsMode(rtl::Byte(v)); }},
      {"TcxCustomEdit", "Properties.ButtonClickKey", TArg::Word,
       [](TObject* o, Int64 v) { EditProperties(o)->SetButtonClickKey(rtl::Word(v)); }},
      {"TcxCustomTextEdit", "Properties.EditViewMode", TArg::Int32,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomTextEditProperties*>(EditProperties(o))->SetEditViewMode(Integer(v));
       }},
      {"TcxCustomTextEdit", "SelStart", TArg::Int32,
       [](TObject* o, Int64 v) { As<TcxCustomTextEdit>(o)->SetSelStart(Integer(v)); }},
      {"TcxCustomTextEdit", "SelLength", TArg::Int32,
       [](TObject* o, Int64 v) { As<TcxCustomTextEdit>(o)->SetSelLength(Integer(v)); }},
      {"TcxCustomDropDownEdit", "Properties.OpenDirection", TArg::Byte,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->SetOpenDirection(rtl::Byte(v));
       }},
      {"TcxCustomDropDownEdit", "Properties.OpenAlignHorz", TArg::Byte,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->SetOpenAlignHorz(rtl::Byte(v));
       }},
      {"TcxCustomDropDownEdit", "Properties.OpenAlignVert", TArg::Byte,
       [](TObject* o, Int64 v) {
         static_cast<TcxCustomDropDownEditProperties*>(EditProperties(o))->SetOpenAlignVert(rtl::Byte(v));
       }},
      {"TcxRadioButton", "Column", TArg::Int32,
       [](TObject* o, Int64 v) { As<TcxRadioButton>(o)->SetColumn(Integer(v)); }},
      {"TcxRadioButton", "Row", TArg::Int32, [](TObject* o, Int64 v) { As<TcxRadioButton>(o)->SetRow(Integer(v)); }},
      // Pictures (the imaging library's and the skin's) publish no size.
      {"TGraphic", "Width", TArg::Int32, [](TObject* o, Int64 v) { As<gui::TGraphic>(o)->SetWidth(Integer(v)); }},
      {"TGraphic", "Height", TArg::Int32, [](TObject* o, Int64 v) { As<gui::TGraphic>(o)->SetHeight(Integer(v)); }},
      {"TsSkinProvider", "HotButton", TArg::Int32,
       [](TObject* o, Int64 v) { As<skin::TsSkinProvider>(o)->SetHotButton(Integer(v), true); }},
      {"TsSkinProvider", "PressedButton", TArg::Int32,
       [](TObject* o, Int64 v) { As<skin::TsSkinProvider>(o)->SetPressedButton(Integer(v)); }},
  };
  return setters;
}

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

void LoadDefaultSkin(TObject* Manager) {
  auto* manager = As<skin::TsSkinManager>(Manager);
  manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
  manager->SetSkinDirectory(TESSELOR_SOURCE_DIR "/skin/skins/");
  manager->SetSkinName("Default");
}

void PrepareObject(TObject* Object, gui::TForm* Form) {
  // A skin manager skins the form through a provider, with its default
  // skin.
  if (dynamic_cast<skin::TsSkinManager*>(Object)) {
    LoadDefaultSkin(Object);
    rtl::Create<skin::TsSkinProvider>(Form);
  }
}

void PopulateObject(TObject* Object) {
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
    glyph->SetSize(32, 16);
    glyph->Canvas()->Brush()->SetColor(gui::clRed);
    glyph->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
    glyph->Canvas()->Brush()->SetColor(gui::clBlue);
    glyph->Canvas()->FillRect(gui::Rect(16, 0, 32, 16));
    if (p->IsWritable()) attempt([&] { rtl::SetObjectProp(Object, p, glyph.get()); });
  }
  if (const rtl::TPropInfo* p = published("Properties", rtl::tkClass))
    if (TObject* properties = rtl::GetObjectProp(Object, p)) PopulateObject(properties);
}

}  // namespace sweep
