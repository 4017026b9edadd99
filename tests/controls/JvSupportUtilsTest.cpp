#include <gtest/gtest.h>

#include "controls/JvSupportUtils.h"
#include "platform/rtl/Exceptions.h"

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
  const Case cases[] = {{5, 50, 2005}, {60, 50, 1960}, {1999, 50, 1999}, {100, 50, 2000},
                        {49, 1950, 2049}, {50, 1950, 1950}, {0, 0, 1900}, {99, 100, 1999}};
  for (const Case& c : cases) EXPECT_EQ(MakeYear4Digit(c.year, c.pivot), c.expected) << c.year << "/" << c.pivot;
  try {
    MakeYear4Digit(5, -1);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "JvSupportUtils.MakeYear4Digit: Pivot < 0");
  }
}

}  // namespace
