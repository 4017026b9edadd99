// The filter-edit helpers: for each edit-properties class, a helper that
// sets an editor up for entering a filter value, names the comparison
// operators that make sense and reads the value back; kept by one
// controller in inheritance order. Beside them the text translation hook.
#pragma once

#include <map>
#include <string>

#include "editors/cxDataStorage.h"
#include "editors/cxEdit.h"

namespace editors {

// A family's filter helper, used as a class: one object per helper class.
class TcxCustomFilterEditHelper : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxCustomFilterEditHelper, rtl::TObject)
 public:
  virtual void ClearPropertiesEvents(TcxCustomEditProperties* AProperties) const;
  virtual void InitializeFilterEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties) const;
  virtual bool KeepsDefaultValuesProvider(TcxCustomEditProperties*) const { return true; }
  virtual bool HasButtons() const { return false; }
  // The editor class a filter row makes for the family; nil for none.
  virtual const rtl::TClassInfo* GetFilterEditClass() const { return nullptr; }
  virtual void GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, rtl::Variant& AValue,
                              std::string& AText) const;
  // Bits 1 to 10 (1 to 14 extended); bits 7 and 8 only for string values.
  virtual rtl::Integer GetSupportedOperators(TcxCustomEditProperties* AProperties, TcxValueTypeClass AValueTypeClass,
                                             bool AExtended) const;
  virtual void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                                    bool AHasButtons) const;
  virtual bool CheckValue(TcxValueTypeClass AValueTypeClass, rtl::Variant& AValue) const;
  virtual void ApplyFilterValue(TcxCustomEdit*, TcxCustomEditProperties*, const rtl::Variant&) const {}
  virtual bool ShowsDisplayValue() const { return false; }
};
using TcxCustomFilterEditHelperClass = const TcxCustomFilterEditHelper*;

// The one helper object of class T.
template <class T>
TcxCustomFilterEditHelperClass cxFilterEditHelper() {
  static const T* helper = rtl::Create<T>();
  return helper;
}

// Pairs of properties class and helper class, each kept under the
// properties class's parent; the controller frees itself when the last
// pair goes.
class TcxFilterEditsController : public TcxRegisteredClassList {
  RTL_DECLARE_CLASS(TcxFilterEditsController, TcxRegisteredClassList)
 public:
  void Register(rtl::TClass ASourceClass, rtl::TClass AMappedClass) override;
  void Unregister(rtl::TClass ASourceClass, rtl::TClass AMappedClass) override;
  void Register(TcxCustomEditPropertiesClass AProperties, TcxCustomFilterEditHelperClass AHelper);
  void Unregister(TcxCustomEditPropertiesClass AProperties, TcxCustomFilterEditHelperClass AHelper);
  // The most specific helper for the properties class; nil for none.
  TcxCustomFilterEditHelperClass FindHelper(TcxCustomEditPropertiesClass AProperties);

 private:
  std::map<rtl::TClass, TcxCustomFilterEditHelperClass> FHelpers;
};

// The controller, made when first asked.
TcxFilterEditsController* FilterEditsController();

// The text translation hook: (S, Result); TranslateText without one
// answers S.
using TcxTranslateTextHook = void (*)(const std::string& S, std::string& Result);
void SetTranslateTextHook(TcxTranslateTextHook AHook);
TcxTranslateTextHook TranslateTextHook();
void TranslateText(const std::string& S, std::string& Result);

}  // namespace editors
