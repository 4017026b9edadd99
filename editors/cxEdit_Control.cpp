// The edit control's side of what the properties ask of an editor.
#include "editors/cxEdit.h"

namespace editors::detail {

// No edit control exists yet: the properties see none.
bool IsEditControl(rtl::TPersistent*) { return false; }
TcxCustomEditProperties* EditOwnProperties(TcxCustomEdit*) { return nullptr; }
TcxCustomEditProperties* EditRepositoryProperties(TcxCustomEdit*) { return nullptr; }
rtl::TObject* EditAsObject(TcxCustomEdit*) { return nullptr; }
rtl::Variant EditDisplayText(TcxCustomEdit*) { return {}; }
TcxCustomEditProperties* EditActiveProperties(TcxCustomEdit*) { return nullptr; }
rtl::Variant EditValue(TcxCustomEdit*) { return {}; }

}  // namespace editors::detail
