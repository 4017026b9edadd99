#include "controls/JclCompression.h"

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

void InitializeJclCompression() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclCompression); }
void FinalizeJclCompression() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
