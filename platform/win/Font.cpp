// Fonts: logical fonts realised with FreeType and fontconfig.
#include "platform/win/GdiInternal.h"

namespace win::gdi {

GdiObject* StockFont(int) { return nullptr; }
int GetFontInfo(GdiObject*, int, void*) { return 0; }

}  // namespace win::gdi
