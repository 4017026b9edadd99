/*
 * Checks the helper functions of the support utilities: number and year conversion, lenient number
 * reading, text fitted to a pixel width, rectangle sizes, message removal and raising the last
 * system error. The cases are mostly tables walked by a loop, with the failing input streamed into
 * the message. Several tests change state that outlives a single call, such as the locale's
 * decimal sign, the runtime's format settings, the device context's spacing or the thread's
 * message queue. They put it back or drain it before they end, so that later tests start from the
 * defaults.
 */
#include <gtest/gtest.h>

#include <limits>

#include "controls/JvSupportUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"

using namespace controls;

namespace {

TEST(JvSupportUtils, BaseConversions) {
  struct Case {
    int digits, base;
    uint64_t value;
    const char* text;
  };
  const Case cases[] = {
      {8, 2, 5, "00000101"}, {0, 16, 255, "FF"}, {4, 10, 0, "0000"}, {0, 36, 35, "Z"},
      {0, 16, 0x123456789ABCDEF0ull, "123456789ABCDEF0"}, {3, 10, 12345, "12345"},
  };
  for (const Case& c : cases) {
    // The digit count is a minimum: 5 in base 2 is padded to eight digits, while 12345 with a
    // count of 3 keeps all five.
    EXPECT_EQ(ValueToBase(c.digits, c.base, c.value), c.text);
    EXPECT_EQ(uint64_t(BaseToValue(c.text, c.base)), c.value) << c.text;
  }
  EXPECT_EQ(BaseToValue("ff", 16), 255);  // upper-cased first
  EXPECT_EQ(BaseToValue("1G", 16), 16 + 16);  // no validation: G counts as 16
}

TEST(JvSupportUtils, FourDigitYears) {
  struct Case {
    int year, pivot, expected;
  };
  // A two-digit year lands on or after the pivot: 49 with pivot 1950 would be 1949, so it becomes
  // 2049, while 50 stays 1950.
  const Case cases[] = {{5, 50, 2005}, {60, 50, 1960}, {1999, 50, 1999}, {100, 50, 2000},
                        {49, 1950, 2049}, {50, 1950, 1950}, {0, 0, 1900}, {99, 100, 1999}};
  for (const Case& c : cases) EXPECT_EQ(MakeYear4Digit(c.year, c.pivot), c.expected) << c.year << "/" << c.pivot;
  // A year past the integers is refused, not wrapped.
  EXPECT_EQ(MakeYear4Digit(47, INT32_MAX), 2147483647);
  // Year 0 in the pivot's century is 2147483600, below the pivot, and a century more no longer
  // fits an int.
  EXPECT_THROW(MakeYear4Digit(0, INT32_MAX), rtl::EIntOverflow);
  // 2147483600 + 48 is 2147483648, one past the largest int.
  EXPECT_THROW(MakeYear4Digit(48, 2147483600), rtl::EIntOverflow);
  EXPECT_EQ(MakeYear4Digit(-5, INT32_MAX), -5);
  try {
    MakeYear4Digit(5, -1);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "JvSupportUtils.MakeYear4Digit: Pivot < 0");
  }
}

TEST(JvSupportUtils, LenientNumberReaders) {
  struct Case {
    const char* Text;
    char Separator;
    const char* LocaleDecimal;
    bool Ok;
    rtl::Extended Value;
  };
  // The same "1,5" reads as 1.5 or 15 depending on the locale's decimal sign, so each row carries
  // its own.
  const Case cases[] = {
      {"1.5", ' ', ",", true, 1.5},       // a "." where the locale has none
      {"1,5", ' ', ",", true, 1.5},       {"1,5", ' ', ".", true, 15},
      {"-", ' ', ".", true, 0},           {"12,", ',', ".", true, 12},
      {"2.5", ',', ".", true, 2.5},       {"1 000,25", ',', ".", true, 1000.25},
      {"$1,234.50", ' ', ".", true, 1234.5}, {"1e3 m", ' ', ".", true, 1000},
      {"", ' ', ".", false, 0},           {"abc", ' ', ".", false, 0},
      {"--5", ' ', ".", false, 0},        {"3-", ' ', ".", false, 0},
  };
  for (const Case& c : cases) {
    win::SetLocaleInfoA(win::LOCALE_SYSTEM_DEFAULT, win::LOCALE_SDECIMAL, c.LocaleDecimal);
    rtl::Extended value = -1;
    EXPECT_EQ(TextToFloatWithSeparator(c.Text, c.Separator, value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
    // The default of -7 differs from every expected value, so a "-" read as 0 can't be mistaken
    // for a failure.
    EXPECT_EQ(TextToFloatDef(c.Text, c.Separator, -7), c.Ok ? c.Value : -7) << c.Text;
  }
  win::ResetLocaleInfo();

  // The plain reader keeps signs, digits and the runtime's separator only.
  const std::pair<const char*, rtl::Extended> plain[] = {
      {"12.5 kg", 12.5}, {"", 7}, {"abc", 7}, {"1e3", 13}, {"-3,5", -35}, {"+-1", 7}};
  // Dropped characters join what is left: "1e3" becomes 13 and "-3,5" becomes -35. Text with no
  // readable number, such as "+-1", gives the default 7.
  for (const auto& [text, expected] : plain) EXPECT_EQ(PlainTextToFloat(text, 7), expected) << text;
  rtl::FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(PlainTextToFloat("3,5 cm", 7), 3.5);
  EXPECT_EQ(PlainTextToFloat("3.5 cm", 7), 35);
  rtl::ResetFormatSettings();
}

TEST(JvSupportUtils, TextFittedToAWidth) {
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  // Measures with whatever spacing the context has at the time of the call, so the expected widths
  // follow the settings made further down.
  auto width = [dc](const std::string& s) {
    win::SIZE size{};
    win::GetTextExtentPoint32A(dc, s.c_str(), int(s.size()), &size);
    return int(size.cx);
  };
  const std::string text = "A caption far too long for its button";
  EXPECT_EQ(ShortenWithEllipsis(text, dc, width(text)), text);
  const std::string shortened = ShortenWithEllipsis(text, dc, width(text) / 2);
  EXPECT_LE(width(shortened), width(text) / 2);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
  EXPECT_EQ(text.compare(0, shortened.size() - 3, shortened, 0, shortened.size() - 3), 0);
  EXPECT_EQ(ShortenWithEllipsis(text, dc, 0), "...");
  // At every width, with spacing and justification set, it is the longest
  // head (all but two characters at most) that fits with "..." measured
  // whole.
  win::SetTextCharacterExtra(dc, 1);
  // Seven extra units over three breaks don't divide evenly, so a head's width can't be scaled
  // from the whole text's.
  win::SetTextJustification(dc, 7, 3);
  // Starts below zero, where even "..." is too wide but is still expected, and ends one past the
  // full width, where the text comes back whole.
  for (int max = -1; max <= width(text) + 1; ++max) {
    std::string want = text;
    if (width(text) > max) {
      want = "...";
      // Counting down makes the first head that fits the longest one; stopping at 1 leaves the
      // bare "..." as the fallback.
      for (size_t k = text.size() - 2; k > 0; --k)
        if (width(text.substr(0, k) + "...") <= max) {
          want = text.substr(0, k) + "...";
          break;
        }
    }
    EXPECT_EQ(ShortenWithEllipsis(text, dc, max), want) << max;
  }
  win::SetTextCharacterExtra(dc, 0);
  win::SetTextJustification(dc, 0, 0);

  const std::string path = "/home/someone/pictures/holidays/2009/panorama.tif";
  EXPECT_EQ(FitPathToWidth(path, dc, width(path) + 5), path);
  const std::string fitted = FitPathToWidth(path, dc, width(path) / 2);
  EXPECT_LE(width(fitted), width(path) / 2);
  EXPECT_NE(fitted.find("..."), std::string::npos);
  EXPECT_EQ(fitted.substr(fitted.size() - 13), "/panorama.tif");

  std::string kept = path;
  win::RECT r{0, 0, 40, 20};
  // DT_MODIFYSTRING lets the system write the shortened path into its buffer, and 40 pixels are
  // too few for this path, so the caller's string would show any change.
  DrawTextNoModify(dc, kept, -1, win::DT_CALCRECT | win::DT_PATH_ELLIPSIS | win::DT_MODIFYSTRING, r);
  EXPECT_EQ(kept, path);
  EXPECT_EQ(RectWidth(win::RECT{10, 0, 4, 0}), 6);
  EXPECT_EQ(RectHeight(win::RECT{0, 3, 0, 10}), 7);
  // Sides at the ends of the integers: the distance, up to the largest int.
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // From -1 to the largest int is 2147483648, one too many, so it is held at kMax; from the
  // smallest int to -1 is exactly kMax.
  const struct {
    int A, B, Distance;
  } edges[] = {{kMax, -1, kMax}, {kMin, 0, kMax}, {kMin, kMax, kMax}, {kMax, 1, kMax - 1}, {kMin, -1, kMax}};
  for (const auto& e : edges) {
    // Width takes the pair reversed and height takes it as listed, so both orders of the sides are
    // covered.
    EXPECT_EQ(RectWidth(win::RECT{e.B, 0, e.A, 0}), e.Distance) << e.A << " " << e.B;
    EXPECT_EQ(RectHeight(win::RECT{0, e.A, 0, e.B}), e.Distance) << e.A << " " << e.B;
  }
  win::DeleteDC(dc);
}

TEST(JvSupportUtils, RemovingAPendingMessageKeepsAQuit) {
  const win::DWORD thread = win::GetCurrentThreadId();
  win::PostThreadMessageA(thread, win::WM_USER + 5, 1, 0);
  win::PostThreadMessageA(thread, win::WM_USER + 6, 2, 0);
  RemovePendingMessage(nullptr, win::WM_USER + 5);
  win::MSG m;
  EXPECT_FALSE(win::PeekMessageA(&m, nullptr, win::WM_USER + 5, win::WM_USER + 5, win::PM_NOREMOVE));
  // Takes the other message out as well, since the last check of this test expects an empty queue.
  ASSERT_TRUE(win::PeekMessageA(&m, nullptr, win::WM_USER + 6, win::WM_USER + 6, win::PM_REMOVE));

  win::PostQuitMessage(42);
  // Removing WM_QUIT from the queue would lose the request to end, so it has to be there
  // afterwards with its exit code.
  RemovePendingMessage(nullptr, win::WM_QUIT);
  ASSERT_TRUE(win::PeekMessageA(&m, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE));
  EXPECT_EQ(m.wParam, 42u);
  // With no filter, this shows that the quit was kept once and not posted twice.
  EXPECT_FALSE(win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE));
}

TEST(JvSupportUtils, RaiseIfFalseReportsTheLastSystemError) {
  EXPECT_NO_THROW(RaiseIfFalse(true));
  // Set right before the call, because other system calls may overwrite the thread's last error.
  win::SetLastError(win::ERROR_FILE_TOO_LARGE);
  try {
    RaiseIfFalse(false);
    FAIL();
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(e.ErrorCode, win::ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(e.Message,
              "System Error.  Code: 223.\r\nThe file size exceeds the limit allowed and cannot be saved");
  }
}

}  // namespace
