/*
 * Prepares edit controls for entering filter values and decides which helper class serves which
 * properties class. A helper copies a source's properties onto the edit, forces filter-friendly
 * settings over them, and later reads back the value with its display text. A lazily created,
 * shared controller holds the class pairs, and lookup goes from properties class to mapped class
 * to helper class. A replaceable hook handles text translation.
 */
#include "editors/cxFilterControlUtils.h"

#include "platform/rtl/Scope.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxCustomFilterEditHelper)
RTL_IMPLEMENT_CLASS(editors::TcxFilterEditsController)

namespace {
// Null until the first request and again after the controller frees itself, so callers should go
// through FilterEditsController() rather than keep the pointer.
TcxFilterEditsController* gController = nullptr;
TcxTranslateTextHook gTranslateTextHook = nullptr;
}  // namespace

// ------------------------------------------------------------------ helper

void TcxCustomFilterEditHelper::ClearPropertiesEvents(TcxCustomEditProperties* AProperties) const {
  if (!AProperties) return;
  AProperties->OnEditButtonClick = nullptr;
  AProperties->OnChange = nullptr;
  AProperties->OnEditValueChanged = nullptr;
  AProperties->OnValidate = nullptr;
}

void TcxCustomFilterEditHelper::InitializeFilterEdit(TcxCustomEdit* AEdit,
                                                     TcxCustomEditProperties* AEditProperties) const {
  if (TcxCustomEditProperties* active = detail::EditActiveProperties(AEdit))
    InitializeProperties(active, AEditProperties, HasButtons());
}

void TcxCustomFilterEditHelper::GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                               rtl::Variant& AValue, std::string& AText) const {
  // The value is set even when AEditProperties is null; in that case the text stays empty.
  AValue = detail::EditValue(AEdit);
  AText.clear();
  if (AEditProperties) AEditProperties->GetDisplayTextW(AValue, false, AText, true);
}

rtl::Integer TcxCustomFilterEditHelper::GetSupportedOperators(TcxCustomEditProperties*,
                                                              TcxValueTypeClass AValueTypeClass,
                                                              bool AExtended) const {
  // Operators are bits in a mask: 2046 sets bits 1 to 10, 32766 sets bits 1 to 14, and bit 0 is
  // never set. For a non-string or null value type, bits 7 and 8 (128 + 256) are cleared, so 2046
  // becomes 1662 and 32766 becomes 32382.
  rtl::Integer operators = AExtended ? 32766 : 2046;
  if (!AValueTypeClass || !AValueTypeClass->IsStringType()) operators &= ~((1 << 7) | (1 << 8));
  return operators;
}

void TcxCustomFilterEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* AEditProperties,
                                                     bool AHasButtons) const {
  if (!AProperties) return;
  // Assign must come first, since the settings below override what it copies; the event handlers
  // are cleared last for the same reason.
  if (AEditProperties) AProperties->Assign(AEditProperties);
  AProperties->Alignment()->SetHorz(gui::taLeftJustify);
  AProperties->Alignment()->SetVert(taTopJustify);
  AProperties->SetBeepOnError(false);
  if (!AHasButtons) AProperties->Buttons()->Clear();
  AProperties->SetReadOnly(false);
  AProperties->SetValidateOnEnter(true);
  if (!KeepsDefaultValuesProvider(AEditProperties)) AProperties->SetDefaultValuesProvider(nullptr);
  ClearPropertiesEvents(AProperties);
}

bool TcxCustomFilterEditHelper::CheckValue(TcxValueTypeClass AValueTypeClass, rtl::Variant& AValue) const {
  return AValueTypeClass && AValueTypeClass->AcceptsValue(AValue);
}

// -------------------------------------------------------------- controller

void TcxFilterEditsController::Register(rtl::TClass ASourceClass, rtl::TClass AMappedClass) {
  // Pairs are keyed by the parent of the source class, so a class without a parent is ignored.
  // Unregister has to take the same step to the parent to find the pair again.
  if (!ASourceClass || !ASourceClass->ClassParent() || !AMappedClass) return;
  inherited::Register(ASourceClass->ClassParent(), AMappedClass);
}

// The last pair gone, the controller goes too; the next request makes a
// new one.
void TcxFilterEditsController::Unregister(rtl::TClass ASourceClass, rtl::TClass AMappedClass) {
  if (ASourceClass && ASourceClass->ClassParent() && AMappedClass)
    inherited::Unregister(ASourceClass->ClassParent(), AMappedClass);
  // This check runs even if the arguments were null. After Free() the object is gone, so neither
  // this method nor its caller may touch it; the global is reset first so that it doesn't dangle.
  if (Count() == 0) {
    if (gController == this) gController = nullptr;
    Free();
  }
}

void TcxFilterEditsController::Register(TcxCustomEditPropertiesClass AProperties,
                                        TcxCustomFilterEditHelperClass AHelper) {
  if (!AProperties || !AHelper) return;
  // The pair list yields just a mapped class, so this map is what lets FindHelper turn it back
  // into a helper class.
  FHelpers[AHelper->ClassType()] = AHelper;
  Register(AProperties->ClassInfo(), AHelper->ClassType());
}

void TcxFilterEditsController::Unregister(TcxCustomEditPropertiesClass AProperties,
                                          TcxCustomFilterEditHelperClass AHelper) {
  Unregister(AProperties ? AProperties->ClassInfo() : nullptr, AHelper ? AHelper->ClassType() : nullptr);
}

TcxCustomFilterEditHelperClass TcxFilterEditsController::FindHelper(TcxCustomEditPropertiesClass AProperties) {
  rtl::Integer index;
  if (!AProperties || !Find(AProperties->ClassInfo(), index)) return nullptr;
  auto it = FHelpers.find(Items(index)->MappedClass);
  return it == FHelpers.end() ? nullptr : it->second;
}

TcxFilterEditsController* FilterEditsController() {
  if (!gController) gController = rtl::Create<TcxFilterEditsController>();
  return gController;
}

// -------------------------------------------------------------- translation

void SetTranslateTextHook(TcxTranslateTextHook AHook) { gTranslateTextHook = AHook; }
TcxTranslateTextHook TranslateTextHook() { return gTranslateTextHook; }

void TranslateText(const std::string& S, std::string& Result) {
  // Without a hook the text passes through unchanged, so setting a null hook turns translation
  // off.
  if (gTranslateTextHook)
    gTranslateTextHook(S, Result);
  else
    Result = S;
}

}  // namespace editors
