/*
 * Fills the unit's character tables at start-up, then registers its revision record under the
 * module handle that finalization passes back.
 */
#include "controls/JclAnsiStrings.h"

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

TJclCharTables AnsiCharTables = {};

void InitializeJclAnsiStrings() {
  BuildCharTables(AnsiCharTables);
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclAnsiStrings);
}

void FinalizeJclAnsiStrings() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
