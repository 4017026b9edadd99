#include "controls/JclStreams.h"

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

void InitializeJclStreams() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclStreams); }
void FinalizeJclStreams() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
