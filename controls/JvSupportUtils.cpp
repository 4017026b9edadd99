/*
 * Small stateless helpers: number and text conversion, year widening, tolerant float reading, and
 * thin wrappers over window and drawing calls. The float readers first strip the text to
 * characters a number may hold, then let the runtime's converter decide whether the rest is a
 * number. The text fitters measure with the font currently selected in the device context. Year
 * and rectangle arithmetic goes through 64 bits so that extreme values cannot wrap.
 */
#include "controls/JvSupportUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"

namespace controls {

std::string ValueToBase(int digits, int base, uint64_t value) {
  char buffer[65];  // 64 binary digits at most
  // Remainders come out least significant first, so the buffer is filled backwards and p ends on
  // the leading digit.
  char* p = buffer + sizeof buffer;
  // A base below 2 could divide by zero or loop for ever, so a non-zero value then gets no digits,
  // only the padding.
  if (value == 0) {
    *--p = '0';
  } else if (base >= 2) {
    for (; value != 0; value /= uint64_t(base)) {
      // 255 in base 16 gives 15 twice, and 15 + 55 is 70, the code of "F".
      const int d = int(value % uint64_t(base));
      *--p = char(d <= 9 ? '0' + d : d + 55);
    }
  }
  const size_t length = size_t(buffer + sizeof buffer - p);
  // Digits is a minimum and never cuts: 255 in base 16 with 4 digits is "00FF", with 1 digit "FF".
  const size_t padding = digits > int(length) ? size_t(digits) - length : 0;
  std::string result(padding + length, '0');
  std::copy(p, buffer + sizeof buffer, result.begin() + std::ptrdiff_t(padding));
  return result;
}

int64_t BaseToValue(const std::string& text, int base) {
  std::string upper = text;
  win::CharUpperBuffA(upper.data(), win::DWORD(upper.size()));
  uint64_t result = 0, weight = 1;  // wraps as the original's integer arithmetic does
  // Runs from the last character with weight 1: "1F" in base 16 adds 15 * 1, then 1 * 16, giving
  // 31. An empty text gives 0.
  for (size_t i = upper.size(); i-- > 0;) {
    const int code = static_cast<unsigned char>(upper[i]);
    // Characters below "0" give negative digits (a space is 32 - 48 = -16), which the unsigned sum
    // subtracts by wrapping.
    const int digit = code <= 64 ? code - 48 : code - 55;
    result += uint64_t(int64_t(digit)) * weight;
    weight *= uint64_t(base);
  }
  return int64_t(result);
}

int MakeYear4Digit(int year, int pivot) {
  if (pivot < 0) throw rtl::Exception("JvSupportUtils.MakeYear4Digit: Pivot < 0");
  if (year == 100) year = 0;
  if (pivot == 100) pivot = 0;
  if (pivot < 100) pivot += 1900;
  // Years outside 0 to 99 pass unchanged, but only after the pivot check, so a negative pivot
  // raises for them too. The year 100 has already become 0.
  if (year < 0 || year > 99) return year;
  // A pivot near the top of the integers puts the year past them.
  int64_t result = int64_t(year) + pivot / 100 * 100;
  // With pivot 1950, year 50 stays 1950, while 49 gives 1949, which lies before the pivot and
  // becomes 2049.
  if (result < pivot) result += 100;
  if (result > INT32_MAX) throw rtl::EIntOverflow("Integer overflow");
  return int(result);
}

// ---- lenient number readers ----

namespace {

std::string KeepOnly(const std::string& text, const char* keep, char separator) {
  std::string kept;
  // strchr also finds the terminating zero, so a zero character in the text has to be excluded by
  // hand.
  for (char c : text)
    if (c == separator || (c != '\0' && std::strchr(keep, c))) kept += c;
  return kept;
}

char SystemLocaleChar(win::LCTYPE type) {
  char buffer[8];
  // The returned length counts the terminator, so 1 is an empty separator and 0 a failure; both
  // fall back to ".".
  return win::GetLocaleInfoA(win::LOCALE_SYSTEM_DEFAULT, type, buffer, sizeof buffer) > 1 ? buffer[0] : '.';
}

}  // namespace

rtl::Extended PlainTextToFloat(const std::string& Text, rtl::Extended Default) {
  // Exponent letters are dropped here, so "1e5" reads as 15.
  const std::string kept = KeepOnly(Text, "+-0123456789", rtl::FormatSettings.DecimalSeparator);
  rtl::Extended value;
  return !kept.empty() && rtl::TryStrToFloat(kept, value) ? value : Default;
}

bool TextToFloatWithSeparator(const std::string& Text, char Separator, rtl::Extended& Value) {
  if (Text.empty()) return false;
  // Works on a copy, so the shared format settings stay as they are.
  rtl::TFormatSettings settings = rtl::FormatSettings;
  settings.ThousandSeparator = SystemLocaleChar(win::LOCALE_STHOUSAND);
  settings.DecimalSeparator = Separator != ' ' ? Separator : SystemLocaleChar(win::LOCALE_SDECIMAL);
  // Must precede the filtering, which drops every other separator. With ",", "1.5" switches to "."
  // and reads 1.5, while "1.234,5" keeps "," and reads 1234.5.
  if (Text.find('.') != std::string::npos && Text.find(settings.DecimalSeparator) == std::string::npos)
    settings.DecimalSeparator = '.';
  std::string kept = KeepOnly(Text, "+-0123456789Ee", settings.DecimalSeparator);
  if (kept.empty()) return false;
  // A lone "-" becomes "-0", and with the next line "5," becomes "5,0".
  if (kept.back() == '-') kept += '0';
  if (kept.back() == settings.DecimalSeparator) kept += '0';
  return rtl::TryStrToFloat(kept, Value, settings);
}

rtl::Extended TextToFloatDef(const std::string& Text, char Separator, rtl::Extended Default) {
  rtl::Extended value;
  return TextToFloatWithSeparator(Text, Separator, value) ? value : Default;
}

// ---- drawing and messages ----

win::LRESULT SendMessagePtr(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, const void* LParam) {
  return win::SendMessageA(Wnd, Msg, WParam, reinterpret_cast<win::LPARAM>(LParam));
}

int DrawTextNoModify(win::HDC DC, const std::string& Text, int Count, win::UINT Format, win::RECT& Rect) {
  // With DT_CALCRECT in Format, the measured size comes back in Rect.
  return win::DrawTextA(DC, Text.c_str(), Count, &Rect, Format & ~win::DT_MODIFYSTRING);
}

std::string FitPathToWidth(const std::string& Text, win::HDC DC, int MaxWidth) {
  std::string result = Text;
  win::SIZE height{};
  win::GetTextExtentPoint32A(DC, "Wq", 2, &height);
  win::RECT rect{0, 0, MaxWidth, height.cy};
  // DT_CALCRECT keeps anything from being painted; DT_MODIFYSTRING writes the shortened path into
  // the string's own buffer, and DT_NOPREFIX keeps "&" an ordinary character.
  const int drawn = win::DrawTextA(DC, result.data(), -1, &rect,
                                   win::DT_SINGLELINE | win::DT_CALCRECT | win::DT_NOPREFIX |
                                       win::DT_PATH_ELLIPSIS | win::DT_MODIFYSTRING);
  if (drawn <= 0) return Text;
  // The call may end the text earlier with a terminator, but the string still has its old size
  // until it is cut here.
  result.resize(std::strlen(result.c_str()));
  return result;
}

std::string ShortenWithEllipsis(const std::string& Text, win::HDC DC, int MaxWidth) {
  auto width = [DC](const std::string& s) {
    win::SIZE size{};
    win::GetTextExtentPoint32A(DC, s.c_str(), int(s.size()), &size);
    return size.cx;
  };
  if (width(Text) <= MaxWidth || Text.size() > size_t(INT_MAX)) return Text;
  // Each head's width comes from one measure of the whole text instead of
  // anew (a long text cost the square of its length); "..." holds no break
  // character, so a head with it measures as the two apart. The head keeps
  // at most all but two characters, as it always has.
  std::vector<win::INT> heads(Text.size());
  // Entry i receives the width of the first i + 1 characters, hence k - 1 below.
  win::GetTextExtentExPoint(DC, Text.data(), int(Text.size()), 0, nullptr, heads.data(), nullptr);
  const long long dots = width("...");
  // Tries the longest head first. With characters and dots 10 wide each, 8 characters and MaxWidth
  // 60, heads of 6, 5 and 4 need 90, 80 and 70; 3 needs 60 and fits.
  for (size_t k = Text.size() >= 2 ? Text.size() - 2 : 0; k > 0; --k)
    if (heads[k - 1] + dots <= MaxWidth) return Text.substr(0, k) + "...";
  // Returned even when the dots alone are wider than MaxWidth.
  return "...";
}

namespace {
// |A - B| in 64 bits: a rectangle from one end of the integers to the other
// is wider than an int holds, and gets the largest.
int Distance(int A, int B) {
  // Swapped edges measure the same: 10 to 30 and 30 to 10 both give 20.
  return int(std::min<int64_t>(std::abs(int64_t(A) - int64_t(B)), std::numeric_limits<int>::max()));
}
}  // namespace

int RectWidth(const win::RECT& R) { return Distance(R.right, R.left); }
int RectHeight(const win::RECT& R) { return Distance(R.bottom, R.top); }

void RemovePendingMessage(win::HWND Wnd, win::UINT Msg) {
  win::MSG message;
  // WM_QUIT is delivered whatever the message filter; if it were swallowed here, the program's
  // message loop would never learn that it should end.
  if (win::PeekMessageA(&message, Wnd, Msg, Msg, win::PM_REMOVE) && message.message == win::WM_QUIT)
    win::PostQuitMessage(int(message.wParam));
}

bool BlitRect(win::HDC DestDC, int X, int Y, int Width, int Height, win::HDC SrcDC, int SrcX, int SrcY,
              win::DWORD Rop) {
  return win::BitBlt(DestDC, X, Y, Width, Height, SrcDC, SrcX, SrcY, Rop) != win::FALSE;
}

bool SameGuid(const rtl::TGUID& A, const rtl::TGUID& B) { return rtl::IsEqualGUID(A, B); }

// Call it straight after the system call being checked, since another call in between may
// overwrite the thread's last error.
void RaiseIfFalse(bool Ok) {
  if (!Ok) rtl::RaiseLastOSError();
}

}  // namespace controls
