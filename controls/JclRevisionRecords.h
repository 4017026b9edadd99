// The revision records of the support units, in the order the units start,
// and the start-up and shutdown of the units that do nothing else than
// enter and remove their record.
#pragma once

#include "controls/JclUnitVersioning.h"

namespace controls {

// Declares one constant record per support unit, the table that gathers them, and pairs of
// start-up and shutdown functions. A unit's start-up hands the address of its record, with the
// module instance, to the unit versioning registry, and its shutdown takes the module's records
// out again. The extern on these lines matters: a const at namespace scope otherwise has internal
// linkage, so the file that defines the records must see these declarations or say extern itself.
extern const TUnitRevisionInfo UnitVersioningJclUnitVersioning;
extern const TUnitRevisionInfo UnitVersioningJclResources;
extern const TUnitRevisionInfo UnitVersioningJclBase;
extern const TUnitRevisionInfo UnitVersioningJclWin32;
extern const TUnitRevisionInfo UnitVersioningJclStringConversions;
extern const TUnitRevisionInfo UnitVersioningJclDateTime;
extern const TUnitRevisionInfo UnitVersioningJcl8087;
extern const TUnitRevisionInfo UnitVersioningJclMath;
extern const TUnitRevisionInfo UnitVersioningJclCharsets;
extern const TUnitRevisionInfo UnitVersioningJclStreams;
extern const TUnitRevisionInfo UnitVersioningJclLogic;
extern const TUnitRevisionInfo UnitVersioningJclAnsiStrings;
extern const TUnitRevisionInfo UnitVersioningJclRegistry;
extern const TUnitRevisionInfo UnitVersioningJclSecurity;
extern const TUnitRevisionInfo UnitVersioningJclShell;
extern const TUnitRevisionInfo UnitVersioningJclFileUtils;
extern const TUnitRevisionInfo UnitVersioningJclIniFiles;
extern const TUnitRevisionInfo UnitVersioningSnmp;
extern const TUnitRevisionInfo UnitVersioningJclSysInfo;
extern const TUnitRevisionInfo UnitVersioningJclUnicode;
extern const TUnitRevisionInfo UnitVersioningJclWideStrings;
extern const TUnitRevisionInfo UnitVersioningJclStrings;
extern const TUnitRevisionInfo UnitVersioningJclSynch;
extern const TUnitRevisionInfo UnitVersioningJclConsole;
extern const TUnitRevisionInfo UnitVersioningJclSysUtils;
extern const TUnitRevisionInfo UnitVersioningJclMime;
extern const TUnitRevisionInfo UnitVersioningJclRTTI;
extern const TUnitRevisionInfo UnitVersioningJclVclResources;
extern const TUnitRevisionInfo UnitVersioningJclGraphUtils;
extern const TUnitRevisionInfo UnitVersioningJclGraphics;
extern const TUnitRevisionInfo UnitVersioningbzip2;
extern const TUnitRevisionInfo UnitVersioningzlibh;
extern const TUnitRevisionInfo UnitVersioningsevenzip;
extern const TUnitRevisionInfo UnitVersioningJclCompression;

// All records in start-up order (34).
extern const TUnitRevisionInfo* const SupportUnitRevisions[];
// The table above is declared without a bound, so sizeof cannot give its length to a file that
// sees just this header; loops over it must run from 0 to SupportUnitRevisionCount - 1. A new unit
// needs its record, its table entry and this count changed together.
extern const int SupportUnitRevisionCount;

// JclShell, JclStreams, JclStrings, JclSynch and JclSysInfo have a record above but no pair here,
// since their own source files define it. Two of them do more than register: JclStrings builds its
// character tables first and JclSysInfo probes the system first.
void InitializeJclResources();
void FinalizeJclResources();
void InitializeJclWin32();
void FinalizeJclWin32();
void InitializeJclStringConversions();
void FinalizeJclStringConversions();
void InitializeJclDateTime();
void FinalizeJclDateTime();
void InitializeJcl8087();
void FinalizeJcl8087();
void InitializeJclMath();
void FinalizeJclMath();
void InitializeJclCharsets();
void FinalizeJclCharsets();
void InitializeJclLogic();
void FinalizeJclLogic();
void InitializeJclRegistry();
void FinalizeJclRegistry();
void InitializeJclSecurity();
void FinalizeJclSecurity();
void InitializeJclIniFiles();
void FinalizeJclIniFiles();
void InitializeSnmp();
void FinalizeSnmp();
void InitializeJclWideStrings();
void FinalizeJclWideStrings();
void InitializeJclConsole();
void FinalizeJclConsole();
void InitializeJclMime();
void FinalizeJclMime();
void InitializeJclRTTI();
void FinalizeJclRTTI();
void InitializeJclVclResources();
void FinalizeJclVclResources();
void Initializebzip2();
void Finalizebzip2();
void Initializezlibh();
void Finalizezlibh();
void Initializesevenzip();
void Finalizesevenzip();

}  // namespace controls
