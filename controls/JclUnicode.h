// Locale-aware comparison of wide text, chosen by platform at start-up.
#pragma once

#include <string>

#include "platform/win/kernel/Kernel.h"

namespace controls {

// -1, 0 or 1, ignoring case, by the locale's rules.
int TextCompareByLocale(const std::u16string& a, const std::u16string& b, win::LCID locale);
// The locale's ANSI code page; the system's when the locale cannot say.
win::UINT LocaleCodePage(win::LCID locale);

void InitializeJclUnicode();
void FinalizeJclUnicode();

}  // namespace controls
