#include "editors/foundation/cxClasses.h"

namespace editors {

void SetLocalizedResString(const std::string& S, std::string& Dest) { Dest = S; }

std::string cxGetResourceString(const std::string& S) {
  std::string result;
  SetLocalizedResString(S, result);
  return result;
}

}  // namespace editors
