// The support library's compression unit.
#pragma once

namespace controls {

void InitializeJclCompression();
void FinalizeJclCompression();

}  // namespace controls
