// The pictures of the system's standard icons that message boxes show:
// error (a red disc with a white cross), question, warning (a yellow
// triangle with "!") and information. Drawn here at 32 x 32 so that no
// icon files are needed.
#pragma once

#include <cstdint>
#include <vector>

namespace win {

// Fills pixels with a 32 x 32 picture (ARGB, not premultiplied) of the
// standard icon id (32513 error, 32514 question, 32515 warning, 32516
// information); leaves it empty for other ids.
void PaintStandardIcon(int id, std::vector<uint32_t>& pixels);

}  // namespace win
