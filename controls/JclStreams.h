// The support library's stream unit.
#pragma once

namespace controls {

void InitializeJclStreams();
void FinalizeJclStreams();

}  // namespace controls
