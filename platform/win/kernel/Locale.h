// Code pages and the locale. The system code page is Windows-1252 (single
// byte); the only locale is US English with fixed data, never the machine's,
// so results do not vary between machines. Every locale identifier answers
// with that data; SetLocaleInfoA changes it for the whole process (tests use
// it to try other separators).
#pragma once

#include "platform/win/kernel/Kernel.h"

namespace win {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

UINT GetACP() noexcept;    // 1252
UINT GetOEMCP() noexcept;  // 437

constexpr UINT MAX_DEFAULTCHAR = 2;
constexpr UINT MAX_LEADBYTES = 12;
struct CPINFO {
  UINT MaxCharSize = 0;
  BYTE DefaultChar[MAX_DEFAULTCHAR] = {};
  BYTE LeadByte[MAX_LEADBYTES] = {};
};
// Code pages 0 (the system's), 1252 and 65001; others fail with
// ERROR_INVALID_PARAMETER.
BOOL GetCPInfo(UINT codePage, CPINFO* info) noexcept;

// Stepping through text of the system code page, which has no lead bytes:
// every character is one byte. CharNextA stays on the terminating zero.
BOOL IsDBCSLeadByte(BYTE testChar) noexcept;
LPSTR CharNextA(LPCSTR current) noexcept;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
// Code pages 0, 1252 and 65001. A source length of -1 includes the
// terminating zero; a destination size of 0 asks for the length needed.
// Characters 1252 cannot hold become the default character ("?", or the one
// given) and set *UsedDefaultChar.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, WCHAR* dest,
                        int destChars) noexcept;
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceChars, LPSTR dest,
                        int destBytes, LPCSTR defaultChar, BOOL* usedDefaultChar) noexcept;

// ---- locale data ----

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_EN_US = 0x0409;

LCID GetUserDefaultLCID() noexcept;
LCID GetSystemDefaultLCID() noexcept;
LCID GetThreadLocale() noexcept;
LANGID GetUserDefaultLangID() noexcept;
LANGID GetSystemDefaultLangID() noexcept;

using LCTYPE = DWORD;
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;
constexpr LCTYPE LOCALE_IDEFAULTLANGUAGE = 0x0009;
constexpr LCTYPE LOCALE_IDEFAULTCOUNTRY = 0x000A;
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
constexpr LCTYPE LOCALE_SLIST = 0x000C;
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
constexpr LCTYPE LOCALE_ILZERO = 0x0012;
constexpr LCTYPE LOCALE_SNATIVEDIGITS = 0x0013;
constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
constexpr LCTYPE LOCALE_SINTLSYMBOL = 0x0015;
constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x0016;
constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x0017;
constexpr LCTYPE LOCALE_SMONGROUPING = 0x0018;
constexpr LCTYPE LOCALE_ICURRDIGITS = 0x0019;
constexpr LCTYPE LOCALE_IINTLCURRDIGITS = 0x001A;
constexpr LCTYPE LOCALE_ICURRENCY = 0x001B;
constexpr LCTYPE LOCALE_INEGCURR = 0x001C;
constexpr LCTYPE LOCALE_SDATE = 0x001D;
constexpr LCTYPE LOCALE_STIME = 0x001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
constexpr LCTYPE LOCALE_IDATE = 0x0021;
constexpr LCTYPE LOCALE_ILDATE = 0x0022;
constexpr LCTYPE LOCALE_ITIME = 0x0023;
constexpr LCTYPE LOCALE_ICENTURY = 0x0024;
constexpr LCTYPE LOCALE_ITLZERO = 0x0025;
constexpr LCTYPE LOCALE_IDAYLZERO = 0x0026;
constexpr LCTYPE LOCALE_IMONLZERO = 0x0027;
constexpr LCTYPE LOCALE_S1159 = 0x0028;
constexpr LCTYPE LOCALE_S2359 = 0x0029;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;        // Monday; ..7 Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;  // Mon
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;      // January; ..12
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;
constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;
constexpr LCTYPE LOCALE_IFIRSTWEEKOFYEAR = 0x100D;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;

// Writes the value with its terminating zero and returns the characters
// written (Data size 0: the size needed). With LOCALE_RETURN_NUMBER a
// numeric value is written as a DWORD (4 bytes). Unknown types fail with
// ERROR_INVALID_FLAGS, short buffers with ERROR_INSUFFICIENT_BUFFER.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int dataSize) noexcept;
BOOL SetLocaleInfoA(LCID locale, LCTYPE type, LPCSTR data) noexcept;
// Returns every value SetLocaleInfoA changed to its fixed default.
void ResetLocaleInfo() noexcept;

// ---- character classes and case ----

constexpr DWORD CT_CTYPE1 = 0x0001;
constexpr WORD C1_UPPER = 0x0001;
constexpr WORD C1_LOWER = 0x0002;
constexpr WORD C1_DIGIT = 0x0004;
constexpr WORD C1_SPACE = 0x0008;
constexpr WORD C1_PUNCT = 0x0010;
constexpr WORD C1_CNTRL = 0x0020;
constexpr WORD C1_BLANK = 0x0040;
constexpr WORD C1_XDIGIT = 0x0080;
constexpr WORD C1_ALPHA = 0x0100;
constexpr WORD C1_DEFINED = 0x0200;

// CT_CTYPE1 classes of 8-bit text in the system code page (Count -1: up to
// and including the terminating zero). Other info types fail with
// ERROR_INVALID_FLAGS.
BOOL GetStringTypeExA(LCID locale, DWORD infoType, LPCSTR source, int count, WORD* charTypes) noexcept;

// Case mapping of 8-bit text in the system code page.
DWORD CharUpperBuffA(LPSTR text, DWORD length) noexcept;
DWORD CharLowerBuffA(LPSTR text, DWORD length) noexcept;
// A pointer whose high bits are zero is one character, as the system has it.
LPSTR CharUpperA(LPSTR text) noexcept;
LPSTR CharLowerA(LPSTR text) noexcept;
BOOL IsCharAlphaA(CHAR ch) noexcept;
BOOL IsCharAlphaNumericA(CHAR ch) noexcept;
BOOL IsCharUpperA(CHAR ch) noexcept;
BOOL IsCharLowerA(CHAR ch) noexcept;

// ---- comparison ----

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD SORT_STRINGSORT = 0x00001000;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Linguistic comparison: letters in alphabetic order with accents and
// case deciding only between otherwise equal texts (accents first, then
// lower case before upper), ligatures as their letters, punctuation before
// digits before letters; hyphens and apostrophes count last unless
// SORT_STRINGSORT. Counts of -1 mean zero-terminated. Returns a CSTR_ value,
// 0 on invalid arguments.
int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int countA, LPCSTR b, int countB) noexcept;
int CompareStringW(LCID locale, DWORD flags, const WCHAR* a, int countA, const WCHAR* b, int countB) noexcept;

}  // namespace win
