#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "editors/cxVariants.h"
#include "platform/rtl/Streams.h"

using namespace editors;
using namespace rtl;

namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A stream over bytes that frees itself.
struct Stream {
  TStringStream* S;
  explicit Stream(const std::string& bytes = std::string()) : S(Create<TStringStream>(bytes)) {}
  ~Stream() { S->Free(); }
  std::string Bytes() const { return S->DataString(); }
};

std::string Written(const Variant& v) {
  Stream s;
  WriteVariantToStream(s.S, v);
  return s.Bytes();
}

Variant ReadBack(const std::string& bytes) {
  Stream s(bytes);
  return ReadVariantFromStream(s.S);
}

TEST(cxVariants, TaggedStreamFormOfEveryType) {
  TSQLTimeStamp stamp;
  stamp.Year = 1899;
  stamp.Month = 12;
  stamp.Day = 31;
  TBcd bcd;
  ASSERT_TRUE(TryStrToBcd("1.5", bcd));
  struct Case {
    const char* label;
    Variant value;
    const char* hex;
    TVarType readType;
  } cases[] = {
      {"Null", Null(), "00", varNull},
      {"Empty", Variant(), "0D", varEmpty},
      {"127", Variant(127), "02 7F", varShortInt},
      {"-128", Variant(int16_t(-128)), "02 80", varShortInt},
      {"128", Variant(uint8_t(128)), "03 80 00", varSmallint},
      {"32768", Variant(32768), "04 00 80 00 00", varInteger},
      {"2^31", Variant(Int64(1) << 31), "13 00 00 00 80 00 00 00 00", varInt64},
      {"LongWord max", Variant(UINT32_MAX), "13 FF FF FF FF 00 00 00 00", varInt64},
      {"False", Variant(false), "08", varBoolean},
      {"True", Variant(true), "09", varBoolean},
      {"double 1.0", Variant(1.0), "05 00 00 00 00 00 00 00 80 FF 3F", varDouble},
      {"double -0.5", Variant(-0.5), "05 00 00 00 00 00 00 00 80 FE BF", varDouble},
      {"single 1.5", Variant(1.5f), "0F 00 00 C0 3F", varSingle},
      {"currency 1.5", VarFromCurrency(15000), "10 98 3A 00 00 00 00 00 00", varCurrency},
      {"date 0", VarFromDateTime(0.0), "11 00 00 00 00 00 00 00 00", varDate},
      {"time stamp", Variant(stamp), "11 00 00 00 00 00 00 F0 3F", varDate},
      {"string", Variant("ab"), "06 02 61 62", varString},
      {"wide string", Variant(u"\u00e9\u4e2d"), "12 02 00 00 00 E9 00 2D 4E", varOleStr},
      {"BCD as text", Variant(bcd), "06 03 31 2E 35", varString},
      {"UInt64 as text", Variant(UInt64(UINT64_MAX)), "06 14 31 38 34 34 36 37 34 34 30 37 33 37 30 39 35 35 31 36 31 35",
       varString},
      {"array", VarArrayOf({1, "a"}), "01 02 02 02 01 06 01 61", varArray | varVariant},
      {"empty array", VarArrayCreate({0, -1}, varVariant), "01 02 00", varArray | varVariant},
  };
  for (const Case& c : cases) {
    const std::string bytes = Written(c.value);
    EXPECT_EQ(Hex(bytes), c.hex) << c.label;
    const Variant back = ReadBack(bytes);
    EXPECT_EQ(back.VarType(), c.readType) << c.label;
    EXPECT_EQ(CompareVariantValues(back, c.value), 0) << c.label;
    EXPECT_EQ(Written(back), bytes) << c.label;  // and the same bytes again
  }
  // Strings switch to a 4-byte length past 255 bytes.
  EXPECT_EQ(Hex(Written(Variant(std::string(255, 'x')))).substr(0, 5), "06 FF");
  const std::string long256 = Written(Variant(std::string(256, 'x')));
  EXPECT_EQ(Hex(long256.substr(0, 5)), "0C 00 01 00 00");
  EXPECT_EQ(long256.size(), 5u + 256u);
  // An array read back is based at 0 whatever its bounds were.
  Variant based = VarArrayCreate({5, 6}, varInteger);
  based.SetElement(6, 9);
  const Variant back = ReadBack(Written(based));
  EXPECT_EQ(VarArrayLowBound(back, 1), 0);
  EXPECT_EQ(back[1].AsInteger(), 9);
}

TEST(cxVariants, BadStreamsAreRefusedBeforeAnythingIsAllocated) {
  const char* bad[] = {
      "07", "0A", "0B", "0E", "14", "FF",  // tags outside the table
      "",                                  // nothing at all
      "04 01 02",                          // short payload
      "0C FF FF FF 7F 61",                 // a 2 GiB string in a 6-byte stream
      "0C FF FF FF FF",                    // a negative length
      "12 FF FF FF 3F 41 00",              // a wide string longer than the stream
      "01 13 FF FF FF FF FF FF FF 7F",     // an array of 2^63 - 1 elements
      "01 02 FF",                          // a negative count
      "01 06 01 31",                       // a count that is no integer
      "01 02 03 02 01",                    // fewer elements than counted
  };
  for (const char* hex : bad) {
    try {
      ReadBack(Unhex(std::string(hex) + " "));
      ADD_FAILURE() << hex;
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Stream read error") << hex;
    }
  }
  // Nesting is bounded; within the bound it reads.
  std::string nested;
  for (int i = 0; i < MaxStreamedArrayDepth; ++i) nested += "01 02 01 ";
  EXPECT_NO_THROW(ReadBack(Unhex(nested + "0D ")));
  EXPECT_THROW(ReadBack(Unhex("01 02 01 " + nested + "0D ")), EReadError);

  try {
    Written(VarArrayCreate({0, 1, 0, 1}, varVariant));
    ADD_FAILURE();
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

TEST(cxVariants, OrderAndEquality) {
  Variant low5 = VarArrayCreate({5, 6}, varVariant);
  low5.SetElement(5, 1);
  low5.SetElement(6, 2);
  Variant low5b = low5;
  low5b.SetElement(6, 3);
  struct Case {
    const char* label;
    Variant a, b;
    Integer expected;  // sign
  } cases[] = {
      {"Null < 1", Null(), Variant(1), -1},
      {"1 > Null", Variant(1), Null(), 1},
      {"Null = Null", Null(), Null(), 0},
      {"array after a scalar", VarArrayOf({1, 2}), Variant(5), 1},
      {"scalar before an array", Variant(5), VarArrayOf({1, 2}), -1},
      {"shorter array first", VarArrayOf({9, 9}), VarArrayOf({1, 2, 3}), -1},
      {"nested arrays", VarArrayOf({1, VarArrayOf({2})}), VarArrayOf({1, VarArrayOf({3})}), -1},
      {"two empty arrays", VarArrayOf({}), VarArrayOf({}), 0},
      {"arrays not based at 0", low5, low5b, -1},
      {"equal arrays", low5, low5, 0},
      {"incomparable", Variant("abc"), Variant(1), -1},
      {"incomparable reversed", Variant(1), Variant("abc"), -1},
      {"numbers", Variant(2.5), Variant(2), 1},
      {"strings", Variant("a"), Variant("b"), -1},
  };
  for (const Case& c : cases) {
    const Integer r = CompareVariantValues(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.label;
    EXPECT_EQ(VariantsSame(c.a, c.b), c.expected == 0) << c.label;
  }
  EXPECT_EQ(CompareVariantValues(VarArrayOf({1, 2}), VarArrayOf({1, 2, 3, 4})), -2);  // high-bound difference

  // A Boolean and a string: their string forms under VariantsEqual, the
  // runtime's comparison (the string read as a Boolean) under VariantsSame.
  EXPECT_TRUE(VariantsEqual(Variant(true), Variant("True")));
  EXPECT_FALSE(VariantsEqual(Variant(true), Variant("-1")));
  EXPECT_TRUE(VariantsSame(Variant(true), Variant("-1")));
  EXPECT_FALSE(VariantsEqual(Variant(true), VarArrayOf({1})));
  EXPECT_FALSE(VariantsEqual(Null(), Variant(false)));
  EXPECT_TRUE(VariantsEqual(Variant(1), Variant(1.0)));
}

TEST(cxVariants, TypeTests) {
  TSQLTimeStamp stamp;
  stamp.Year = 2024;
  stamp.Month = 1;
  stamp.Day = 1;
  TBcd bcd;
  ASSERT_TRUE(TryStrToBcd("1", bcd));
  EXPECT_TRUE(IsDateTimeVariant(VarFromDateTime(1)));
  EXPECT_TRUE(IsDateTimeVariant(Variant(stamp)));
  EXPECT_FALSE(IsDateTimeVariant(Variant(1.0)));
  EXPECT_TRUE(IsNumericVariant(Variant(bcd)));
  EXPECT_TRUE(IsNumericVariant(VarFromCurrency(1)));
  EXPECT_TRUE(IsNumericVariant(Variant(true)));
  EXPECT_FALSE(IsNumericVariant(Variant("1")));
  EXPECT_TRUE(IsNullOrEmptyText(Null()));
  EXPECT_TRUE(IsNullOrEmptyText(Variant("")));
  EXPECT_TRUE(IsNullOrEmptyText(Variant(u"")));
  EXPECT_FALSE(IsNullOrEmptyText(Variant(" ")));
  EXPECT_FALSE(IsNullOrEmptyText(Variant()));
  EXPECT_FALSE(IsNullOrEmptyText(Variant(0)));
}

// The x87 extended type of this machine's compiler is the reference for
// the 80-bit codec: every double converts to the same ten bytes, and every
// valid ten bytes convert to the same double.
TEST(cxVariants, ExtendedCodecMatchesTheX87Format) {
  static_assert(LDBL_MANT_DIG == 64, "x86 extended long double expected");
  auto native = [](double d) {
    const long double x = d;
    Byte b[16] = {};
    std::memcpy(b, &x, 10);
    return std::string(reinterpret_cast<char*>(b), 10);
  };
  auto ours = [](double d) {
    Byte b[10];
    DoubleToExtended80(d, b);
    return std::string(reinterpret_cast<char*>(b), 10);
  };
  const double specials[] = {0.0, -0.0, 1.0, -2.5, 0.1, DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, -1e-310, INFINITY,
                             -INFINITY, 123456789.125};
  for (double d : specials) {
    EXPECT_EQ(Hex(ours(d)), Hex(native(d))) << d;
    const std::string b = ours(d);
    const double back = Extended80ToDouble(reinterpret_cast<const Byte*>(b.data()));
    EXPECT_EQ(std::memcmp(&back, &d, 8), 0) << d;
  }
  Byte nan[10];
  DoubleToExtended80(NAN, nan);
  EXPECT_TRUE(std::isnan(Extended80ToDouble(nan)));

  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // A random double of any exponent.
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, 8);
    if (std::isnan(d)) continue;
    ASSERT_EQ(Hex(ours(d)), Hex(native(d))) << d;
    // Random valid extended bytes (normal: the integer bit set), read back
    // as the x87 rounds them.
    Byte e[10];
    const uint64_t sig = random() | (uint64_t(1) << 63);
    const uint16_t se = uint16_t(random() % 0x7FFF) | (random() & 1 ? 0x8000 : 0);
    if ((se & 0x7FFF) == 0) continue;
    std::memcpy(e, &sig, 8);
    e[8] = Byte(se);
    e[9] = Byte(se >> 8);
    long double x = 0;
    std::memcpy(&x, e, 10);
    const double want = double(x);
    const double got = Extended80ToDouble(e);
    ASSERT_EQ(std::memcmp(&want, &got, 8), 0) << Hex(std::string(reinterpret_cast<char*>(e), 10));
  }
}

// Extendeds whose double is subnormal, or just below the smallest one,
// lose more than 11 bits: rounding once to 53 bits and again when scaling
// gives another double than one rounding. Significands near the halfway
// points of every such exponent, against the x87's own conversion.
TEST(cxVariants, ExtendedReadRoundsOnceForSubnormals) {
  auto read = [](uint64_t sig, uint16_t se) {
    Byte e[10];
    std::memcpy(e, &sig, 8);
    e[8] = Byte(se);
    e[9] = Byte(se >> 8);
    long double x = 0;
    std::memcpy(&x, e, 10);
    return std::pair<double, double>(double(x), Extended80ToDouble(e));
  };
  // 0xBFFF...F * 2^(15309 - 16383 - 63) is just under 1.5 times the
  // smallest subnormal: one rounding gives it once (exact fractions agree).
  EXPECT_EQ(read(0xBFFFFFFFFFFFFFFF, 15309).second, 4.9406564584124654e-324);
  EXPECT_EQ(read(0xBFFFFFFFFFFFFFFF, 15309 | 0x8000).second, -4.9406564584124654e-324);

  std::mt19937_64 random(11);
  for (int exponent = 15290; exponent <= 15370; ++exponent)
    for (int kept = 1; kept <= 64; ++kept)
      for (int pattern = 0; pattern < 6; ++pattern) {
        // The top `kept` bits random (the integer bit set), then a tail
        // that is just below, at or just above a half, or random.
        const uint64_t head = kept == 64 ? random() : random() & ~(~uint64_t(0) >> kept);
        const uint64_t tailMask = kept == 64 ? 0 : ~uint64_t(0) >> kept;
        const uint64_t halfBit = kept == 64 ? 0 : uint64_t(1) << (63 - kept);
        uint64_t tail = 0;
        switch (pattern) {
          case 0: tail = halfBit; break;
          case 1: tail = halfBit - 1; break;
          case 2: tail = halfBit | 1; break;
          case 3: tail = tailMask; break;
          case 4: tail = 0; break;
          default: tail = random() & tailMask;
        }
        const uint64_t sig = (head | tail) | (uint64_t(1) << 63);
        const uint16_t se = uint16_t(exponent) | (pattern & 1 ? 0x8000 : 0);
        const auto [want, got] = read(sig, se);
        ASSERT_EQ(std::memcmp(&want, &got, 8), 0) << std::hex << sig << " " << se << ": " << want << " " << got;
      }
}

TEST(cxVariants, FixedSizeRoutines) {
  Stream s;
  WriteAnsiStringToStream(s.S, "hi");
  WriteWideStringToStream(s.S, u"\u4e2d");
  WriteBooleanToStream(s.S, true);
  WriteFloatToStream(s.S, 1.0);
  WriteCurrencyToStream(s.S, -1);
  WriteDateTimeToStream(s.S, 0.5);
  WriteIntegerToStream(s.S, -2);
  WriteLargeIntToStream(s.S, Int64(1) << 40);
  WriteSmallIntToStream(s.S, -3);
  WriteWordToStream(s.S, 65535);
  EXPECT_EQ(Hex(s.Bytes()),
            "02 00 00 00 68 69 "
            "01 00 00 00 2D 4E "
            "01 "
            "00 00 00 00 00 00 00 80 FF 3F "
            "FF FF FF FF FF FF FF FF "
            "00 00 00 00 00 00 E0 3F "
            "FE FF FF FF "
            "00 00 00 00 00 01 00 00 "
            "FD FF "
            "FF FF");
  s.S->SetPosition(0);
  EXPECT_EQ(ReadAnsiStringFromStream(s.S), "hi");
  EXPECT_EQ(ReadWideStringFromStream(s.S), u"\u4e2d");
  EXPECT_TRUE(ReadBooleanFromStream(s.S));
  EXPECT_EQ(ReadFloatFromStream(s.S), 1.0);
  EXPECT_EQ(ReadCurrencyFromStream(s.S), -1);
  EXPECT_EQ(ReadDateTimeFromStream(s.S), 0.5);
  EXPECT_EQ(ReadIntegerFromStream(s.S), -2);
  EXPECT_EQ(ReadLargeIntFromStream(s.S), Int64(1) << 40);
  EXPECT_EQ(ReadSmallIntFromStream(s.S), -3);
  Word w;
  ReadWordFromStream(s.S, w);
  EXPECT_EQ(w, 65535);
  EXPECT_THROW(ReadIntegerFromStream(s.S), EReadError);

  Stream huge(Unhex("FF FF FF 7F 41 "));
  EXPECT_THROW(ReadAnsiStringFromStream(huge.S), EReadError);
}

}  // namespace
