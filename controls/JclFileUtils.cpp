/*
 * Reads a file's fixed version block through the system's size, load and query calls, and reduces
 * any failure to false or 0.
 */
#include "controls/JclFileUtils.h"

#include <cstring>
#include <vector>

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

bool FixedFileVersionInfo(const std::string& fileName, win::VS_FIXEDFILEINFO& info) {
  win::DWORD handle = 0;
  const win::DWORD size = win::GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!win::GetFileVersionInfoA(fileName.c_str(), handle, size, block.data())) return false;
  void* value = nullptr;
  win::UINT length = 0;
  if (!win::VerQueryValueA(block.data(), "\\", &value, &length) || length != sizeof(win::VS_FIXEDFILEINFO))
    return false;
  // The queried value points into block, so it is copied out before the vector is freed on return.
  std::memcpy(&info, value, sizeof info);
  return true;
}

win::DWORD FileVersionHigh(const std::string& fileName) {
  win::VS_FIXEDFILEINFO info;
  // Version 5.1 gives 0x00050001; a genuine 0.0 cannot be told from a failure.
  return FixedFileVersionInfo(fileName, info) ? info.dwFileVersionMS : 0;
}

void InitializeJclFileUtils() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclFileUtils); }
void FinalizeJclFileUtils() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
