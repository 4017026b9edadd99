// Base classes and registries of the component suite. For now it holds the
// routine every resource string of the suite passes through.
#pragma once

#include <string>

namespace editors {

// Assigns a just-loaded resource string to Dest. Every message text of the
// suite goes through here, so a localizer has one place to step in.
void SetLocalizedResString(const std::string& S, std::string& Dest);

// The resource string S as SetLocalizedResString leaves it.
std::string cxGetResourceString(const std::string& S);

}  // namespace editors
