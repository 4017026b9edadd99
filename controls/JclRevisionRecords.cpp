/*
 * Holds one constant revision record for each support-library unit, a table of pointers to them
 * all, and the start-up and shut-down functions of the units that do nothing but register. An
 * Initialize function hands its record's address to the registry together with the module handle;
 * the matching Finalize function passes the handle alone. Units with more start-up work, such as
 * JclBase, define their own pair in their own file but still take their record from here. A new
 * unit therefore needs a record, a table entry and one pair of functions.
 */
#include "controls/JclRevisionRecords.h"

#include "controls/JclBase.h"

namespace controls {

namespace {

// Builds the text by joining adjacent string literals at compile time, so both arguments must be
// literals, not variables. With "common" and "JclBase" the result ends in "common/JclBase.cpp $".
// The dollar signs and the keyword are part of the stored text, so a reader that wants the bare
// value has to strip them.
#define SOURCE_URL(folder, unit) \
  "$URL: https://svn.tesselor.invalid/svnroot/corelib/tags/CORELIB-2.3-Build4197/corelib/source/" folder "/" unit ".cpp $"

// Shared by all records except those of JclResources and JclVclResources, which have dates of
// their own; changing it changes every other record at once.
constexpr const char kDateA[] = "$Date: 2011-09-02 23:25:25 +0200 (ven., 02 sept. 2011) $";
// The month name is stored as UTF-8 inside otherwise 8-bit text, as given.
constexpr const char kDateResources[] = "$Date: 2011-08-18 07:42:53 +0200 (jeu., 18 ao\xC3\xBBt 2011) $";
// Used by the JclVclResources record alone.
constexpr const char kDateVclResources[] = "$Date: 2011-06-13 23:52:33 +0200 (lun., 13 juin 2011) $";

}  // namespace

// The records live at namespace scope and so last for the whole run, which lets the registry be
// given plain addresses. A const object here is visible to other files only if an extern
// declaration comes before it, so a new record must be declared in the header as well.
const TUnitRevisionInfo UnitVersioningJclUnitVersioning = {SOURCE_URL("common", "JclUnitVersioning"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
// Differs from its neighbours in both revision and date, so a bulk edit of the common revision
// number must not sweep it along.
const TUnitRevisionInfo UnitVersioningJclResources = {SOURCE_URL("common", "JclResources"), "$Revision: 3587 $", kDateResources,
                                                    "CORELIB\\source\\common", "", nullptr};
// Registered by InitializeJclBase, and only after the code page's replacement character has been
// read.
const TUnitRevisionInfo UnitVersioningJclBase = {SOURCE_URL("common", "JclBase"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
// The one record whose fifth field is null instead of an empty string; code that reads that field
// has to accept both.
const TUnitRevisionInfo UnitVersioningJclWin32 = {SOURCE_URL("windows", "JclWin32"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", nullptr, nullptr};
const TUnitRevisionInfo UnitVersioningJclStringConversions = {SOURCE_URL("common", "JclStringConversions"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclDateTime = {SOURCE_URL("common", "JclDateTime"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJcl8087 = {SOURCE_URL("common", "Jcl8087"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclMath = {SOURCE_URL("common", "JclMath"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclCharsets = {SOURCE_URL("common", "JclCharsets"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclStreams = {SOURCE_URL("common", "JclStreams"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclLogic = {SOURCE_URL("common", "JclLogic"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclAnsiStrings = {SOURCE_URL("common", "JclAnsiStrings"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
// The folder is written twice, with a forward slash in the URL and with backslashes in the path,
// and the two must be changed together. Each doubled backslash in the source is a single one in
// the stored text.
const TUnitRevisionInfo UnitVersioningJclRegistry = {SOURCE_URL("windows", "JclRegistry"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclSecurity = {SOURCE_URL("windows", "JclSecurity"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclShell = {SOURCE_URL("windows", "JclShell"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclFileUtils = {SOURCE_URL("common", "JclFileUtils"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclIniFiles = {SOURCE_URL("common", "JclIniFiles"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
// The unit's name has no prefix, and the variable's name follows it exactly, because the
// registration macro below forms the variable's name from the unit's.
const TUnitRevisionInfo UnitVersioningSnmp = {SOURCE_URL("windows", "Snmp"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclSysInfo = {SOURCE_URL("common", "JclSysInfo"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclUnicode = {SOURCE_URL("common", "JclUnicode"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclWideStrings = {SOURCE_URL("common", "JclWideStrings"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclStrings = {SOURCE_URL("common", "JclStrings"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclSynch = {SOURCE_URL("common", "JclSynch"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclConsole = {SOURCE_URL("windows", "JclConsole"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclSysUtils = {SOURCE_URL("common", "JclSysUtils"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclMime = {SOURCE_URL("common", "JclMime"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclRTTI = {SOURCE_URL("common", "JclRTTI"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
// The other record with its own revision and date; it is also the first of three in the vcl
// folder.
const TUnitRevisionInfo UnitVersioningJclVclResources = {SOURCE_URL("vcl", "JclVclResources"), "$Revision: 3538 $", kDateVclResources,
                                                    "CORELIB\\source\\vcl", "", nullptr};
// Registered by InitializeJclGraphUtils once the blend routines are bound to the processor.
const TUnitRevisionInfo UnitVersioningJclGraphUtils = {SOURCE_URL("vcl", "JclGraphUtils"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\vcl", "", nullptr};
const TUnitRevisionInfo UnitVersioningJclGraphics = {SOURCE_URL("vcl", "JclGraphics"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\vcl", "", nullptr};
// Lower-case like the unit itself: the macro below pastes the name as it stands, so a change of
// case here would stop its bzip2 line from compiling.
const TUnitRevisionInfo UnitVersioningbzip2 = {SOURCE_URL("common", "bzip2"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningzlibh = {SOURCE_URL("common", "zlibh"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};
const TUnitRevisionInfo UnitVersioningsevenzip = {SOURCE_URL("windows", "sevenzip"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\windows", "", nullptr};
// Registered from the compression unit's own file, so it has no line in the macro list below.
const TUnitRevisionInfo UnitVersioningJclCompression = {SOURCE_URL("common", "JclCompression"), "$Revision: 3594 $", kDateA,
                                                    "CORELIB\\source\\common", "", nullptr};

// Points to the very objects that the units register, not to copies, so an entry can be matched
// with a registered record by address. The entries follow the order of the definitions above, and
// a record left out here can still be registered but is missed by a walk over this table.
const TUnitRevisionInfo* const SupportUnitRevisions[] = {
    &UnitVersioningJclUnitVersioning,
    &UnitVersioningJclResources,
    &UnitVersioningJclBase,
    &UnitVersioningJclWin32,
    &UnitVersioningJclStringConversions,
    &UnitVersioningJclDateTime,
    &UnitVersioningJcl8087,
    &UnitVersioningJclMath,
    &UnitVersioningJclCharsets,
    &UnitVersioningJclStreams,
    &UnitVersioningJclLogic,
    &UnitVersioningJclAnsiStrings,
    &UnitVersioningJclRegistry,
    &UnitVersioningJclSecurity,
    &UnitVersioningJclShell,
    &UnitVersioningJclFileUtils,
    &UnitVersioningJclIniFiles,
    &UnitVersioningSnmp,
    &UnitVersioningJclSysInfo,
    &UnitVersioningJclUnicode,
    &UnitVersioningJclWideStrings,
    &UnitVersioningJclStrings,
    &UnitVersioningJclSynch,
    &UnitVersioningJclConsole,
    &UnitVersioningJclSysUtils,
    &UnitVersioningJclMime,
    &UnitVersioningJclRTTI,
    &UnitVersioningJclVclResources,
    &UnitVersioningJclGraphUtils,
    &UnitVersioningJclGraphics,
    &UnitVersioningbzip2,
    &UnitVersioningzlibh,
    &UnitVersioningsevenzip,
    &UnitVersioningJclCompression,
};
// Derived from the array, so it follows when an entry is added or removed: 34 pointers of 8 bytes
// are 272 bytes, and 272 / 8 = 34. The division works only on the array itself, not on a pointer
// to it.
const int SupportUnitRevisionCount = int(sizeof(SupportUnitRevisions) / sizeof(SupportUnitRevisions[0]));

// Defines both functions of a unit by pasting its name: JclMath gives InitializeJclMath, which
// registers UnitVersioningJclMath, and FinalizeJclMath. A misspelt name fails to compile for want
// of its record. The Finalize call carries nothing that tells one unit from another, since each
// passes the same module handle.
#define REGISTRATION_ONLY_UNIT(Unit)                                                \
  void Initialize##Unit() { RegisterUnitRevision(ModuleInstance(), &UnitVersioning##Unit); } \
  void Finalize##Unit() { UnregisterModuleRevisions(ModuleInstance()); }

// Only units without other start-up work belong in this list. One that gains such work must leave
// it when its own pair is written elsewhere, or the two definitions clash at link time. The lines
// define functions and run nothing, so their order here does not set the start-up order.
REGISTRATION_ONLY_UNIT(JclResources)
REGISTRATION_ONLY_UNIT(JclWin32)
REGISTRATION_ONLY_UNIT(JclStringConversions)
REGISTRATION_ONLY_UNIT(JclDateTime)
REGISTRATION_ONLY_UNIT(Jcl8087)
REGISTRATION_ONLY_UNIT(JclMath)
REGISTRATION_ONLY_UNIT(JclCharsets)
REGISTRATION_ONLY_UNIT(JclLogic)
REGISTRATION_ONLY_UNIT(JclRegistry)
REGISTRATION_ONLY_UNIT(JclSecurity)
REGISTRATION_ONLY_UNIT(JclIniFiles)
REGISTRATION_ONLY_UNIT(Snmp)
REGISTRATION_ONLY_UNIT(JclWideStrings)
REGISTRATION_ONLY_UNIT(JclConsole)
REGISTRATION_ONLY_UNIT(JclMime)
REGISTRATION_ONLY_UNIT(JclRTTI)
REGISTRATION_ONLY_UNIT(JclVclResources)
REGISTRATION_ONLY_UNIT(bzip2)
REGISTRATION_ONLY_UNIT(zlibh)
REGISTRATION_ONLY_UNIT(sevenzip)

}  // namespace controls
