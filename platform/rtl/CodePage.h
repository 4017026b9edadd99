// The system code page: Windows-1252, one byte per character. Strings hold
// text in it; it becomes Unicode only where it leaves the program (file
// names at the kernel boundary as UTF-8, glyph lookup by code point).
// Conversion, case mapping and comparison are the system's (platform/win
// Locale), as the framework's runtime calls them; never the C locale.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/SysTypes.h"

namespace rtl {

// The code point of a code-page byte. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, so every byte round-trips.
char32_t AnsiCharToCodePoint(char c) noexcept;
// The code-page byte of a code point; false when the code page lacks it.
bool CodePointToAnsiChar(char32_t cp, char& out) noexcept;

std::string AnsiToUtf8(std::string_view s);
// Converts UTF-8 to the code page. Characters the code page lacks, and bytes
// that are not valid UTF-8, become Replacement; Ok (when given) is set to
// whether everything converted exactly.
std::string Utf8ToAnsi(std::string_view s, bool* Ok = nullptr, char Replacement = '?');
std::u16string AnsiToUtf16(std::string_view s);
std::string Utf16ToAnsi(std::u16string_view s, bool* Ok = nullptr, char Replacement = '?');

// File names at the kernel boundary. A name the other side cannot represent
// fails (false), and the caller reports it as a missing file: a program name
// with an embedded NUL, or a UTF-8 name from the system with characters
// outside the code page.
bool AnsiToSystemFileName(std::string_view name, std::string& out);
bool SystemToAnsiFileName(std::string_view name, std::string& out);

// Case mapping over the whole code page (a-z, the accented letters, Š Œ Ž Ÿ).
char AnsiUpperChar(char c) noexcept;
char AnsiLowerChar(char c) noexcept;
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Character classes of the code page.
bool IsAnsiAlpha(char c) noexcept;
bool IsAnsiUpper(char c) noexcept;
bool IsAnsiLower(char c) noexcept;

// Linguistic comparison, the system's (win::CompareStringA): symbols sort
// before digits and digits before letters, accented letters next to their
// base letter, lower case before upper case when case counts, and hyphens
// and apostrophes are weighed only when all else is equal. Results are -1,
// 0 or 1.
Integer AnsiCompareStr(std::string_view s1, std::string_view s2) noexcept;
Integer AnsiCompareText(std::string_view s1, std::string_view s2) noexcept;
bool AnsiSameStr(std::string_view s1, std::string_view s2) noexcept;
bool AnsiSameText(std::string_view s1, std::string_view s2) noexcept;

}  // namespace rtl
