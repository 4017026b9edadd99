/*
 * Checks the conversion of object descriptions between text and the binary form, mostly by turning
 * text into bytes and back and comparing both ends. Canonical texts must come back unchanged,
 * single values are compared with their exact bytes, and malformed text or bytes must raise the
 * matching error type. The last two tests work on streams and on real components: one converts two
 * objects laid end to end, the other sends a picture through text, reader, writer and an outside
 * decoder. The converter functions keep nothing between the tests, but the stream test depends on
 * each call leaving its stream just behind the object it converted.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StreamingFixtures.h"
#include "support/ExternalTool.h"

using streamingtest::TFreeGuard;

namespace {

// Makes the hex digits of count bytes in a fixed pattern, so that a case can hold long binary data
// without spelling it out. Both multipliers are odd, so each digit position runs through all
// sixteen digits before the pattern repeats. Hex(3) gives 0073E6: for i = 2 the digits are 14 (E)
// and 6.
std::string Hex(size_t count) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    s += kDigits[(i * 7) % 16];
    s += kDigits[(i * 3) % 16];
  }
  return s;
}

}  // namespace

// Texts as the converter writes them read back to the same bytes and give
// the same text again.
TEST(ObjectText, CanonicalTextsRoundTripThroughTheBinaryForm) {
  // Each case has to be spelled exactly as the converter writes it, indentation and line breaks
  // included, because the result is compared as a whole string. A Hex(32) line is one full row of
  // binary data, and Hex(3) is the shorter rest on the next row.
  const std::string cases[] = {
      // Headers: named, unnamed, inherited, inline, child positions.
      "object Form1: TForm1\nend\n",
      "object TForm1\n  object TPanel\n  end\nend\n",
      "inherited Form2: TForm2\n  inline Frame1: TFrame1 [2]\n  end\n  inherited B: TButton [-1]\n  end\nend\n",
      // Properties named like keywords.
      "object A: T\n  end = 1\n  object.x = 2\n  inline = (\n    end)\n  C = <\n    item\n      end = 3\n    end>\nend\n",
      // Integers of every width, and identifiers.
      "object A: T\n  I8 = -128\n  I16 = 32767\n  I32 = -2147483648\n  I64 = 9223372036854775807\n"
      "  Ident = alClient\n  Ref = Form2.Popup1\n  B1 = True\n  B2 = False\n  N = nil\n  V = Null\nend\n",
      // Floats: double, single, currency, date, extended.
      "object A: T\n  D1 = 0.1\n  D2 = 2.0\n  D3 = -1e+20\n  D4 = 5e-324\n  S = 1.5s\n  C1 = 12.5c\n"
      "  C2 = -3c\n  C3 = 0.0001c\n  C4 = -922337203685477.5808c\n  Dt = 45000.25d\n  X = 0.1x\nend\n",
      // Strings: quotes, controls, printable non-ASCII, invisible bytes,
      // empty, code-page bytes without a character, wide strings.
      "object A: T\n  S1 = 'It''s'\n  S2 = 'a'#13#10'b'\n  S3 = 'Caf\xC3\xA9 \xE2\x82\xAC'\n  S4 = #160'x'#173\n"
      "  S5 = ''\n  S6 = #129#0\n  W1 = '\xCE\xA9mega'\n  W2 = '\xE4\xB8\xAD'#9'\xF0\x9F\x99\x82'\nend\n",
      // Long strings break into pieces of 64 characters.
      "object A: T\n  Hint =\n    '" + std::string(64, 'x') + "' +\n    '" + std::string(36, 'x') + "'\n"
      "  Items = (\n    '" + std::string(64, 'y') + "' +\n    'y'\n    'short')\nend\n",
      // Sets, lists, binary data, collections.
      "object A: T\n  E = []\n  S = [fsBold, fsItalic]\n  N = [0, 5]\n  L1 = ()\n"
      "  L2 = (\n    1\n    'two'\n    (\n      3.5\n      ())\n    [fsBold])\n  B0 = {}\n"
      "  B1 = {\n    00FF10}\n  B2 = {\n    " + Hex(32) + "\n    " + Hex(3) + "}\n"
      "  C0 = <>\n  C1 = <\n    item\n      W = 1\n    end\n    item [7]\n      Sub = <\n        item\n"
      "        end>\n    end>\nend\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const std::string binary = rtl::ObjectTextToBinary(text);
    EXPECT_EQ(rtl::ObjectBinaryToText(binary), text);
    // Converts the regenerated text once more. Should the comparison above fail, this one tells
    // whether only the spelling changed or the stored value as well.
    EXPECT_EQ(rtl::ObjectTextToBinary(rtl::ObjectBinaryToText(binary)), binary);
  }
}

// Pins the encoding itself, which the round trips cannot do: a wrong tag used alike in both
// directions would still give the same text back.
TEST(ObjectText, ValuesTakeTheSmallestTagsAndTheCodePageWhereTheyFit) {
  auto value = [](const std::string& v) {
    // The text holds one object with one property and no children, so what follows the value is
    // two zero bytes, one ending the properties and one ending the children. Both are cut off
    // below.
    const std::string b = rtl::ObjectTextToBinary("object A: T\n P = " + v + "\nend\n");
    // Signature, "T", "A", "P": the value starts at byte 10.
    return b.substr(10, b.size() - 10 - 2);
  };
  // The expected strings give their length explicitly, since many contain zero bytes at which a
  // plain literal would end.
  EXPECT_EQ(value("5"), std::string("\x02\x05", 2));
  // -129 is one below the range of a signed byte, so it takes two bytes, low byte first: FF7F.
  EXPECT_EQ(value("-129"), std::string("\x03\x7F\xFF", 3));
  // $FFFF is 65535, which a signed 16-bit value cannot hold, so it moves up to four bytes instead
  // of turning into -1.
  EXPECT_EQ(value("$FFFF"), std::string("\x04\xFF\xFF\x00\x00", 5));
  // This is 2 to the power 31, one more than a signed 32-bit value can hold, so eight bytes are
  // needed.
  EXPECT_EQ(value("2147483648"), std::string("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9));
  EXPECT_EQ(value("'A' + 'B'#67"), std::string("\x06\x03" "ABC", 5));
  EXPECT_EQ(value("'\xC3\xA9'"), std::string("\x06\x01\xE9", 3));       // é in the code page
  // #n is a code point: the euro sign is in the code page, omega is not.
  EXPECT_EQ(value("#8364"), std::string("\x06\x01\x80", 3));
  EXPECT_EQ(value("'\xE2\x82\xAC'"), std::string("\x06\x01\x80", 3));
  // Omega is U+03A9, decimal 937. The length counts UTF-16 units, here one, and takes four bytes
  // before the unit A9 03.
  EXPECT_EQ(value("#937"), std::string("\x12\x01\x00\x00\x00\xA9\x03", 7));
  // A length of 256 no longer fits the single length byte of the short form, so another tag with a
  // four-byte length is used. Just the tag and the length are compared.
  EXPECT_EQ(value("'" + std::string(256, 'z') + "'").substr(0, 5), std::string("\x0C\x00\x01\x00\x00", 5));
  EXPECT_EQ(value("True"), "\x09");
  EXPECT_EQ(value("1.5"), std::string("\x15\x00\x00\x00\x00\x00\x00\xF8\x3F", 9));
  // The ten-byte extended format stores its leading 1 bit explicitly: mantissa C000000000000000,
  // then the exponent word 3FFF, low byte first.
  EXPECT_EQ(value("1.5x"), std::string("\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F", 11));

  // Spelling that is not canonical converts and comes back canonical.
  EXPECT_EQ(rtl::ObjectBinaryToText(rtl::ObjectTextToBinary(
                "OBJECT a : T\r\n\tX=$10  Y = 1.50\r\n  S = #65#66 + 'c'\r\n  L = ( 1 2 )\r\nEnd")),
            "object a: T\n  X = 16\n  Y = 1.5\n  S = 'ABc'\n  L = (\n    1\n    2)\nend\n");
}

TEST(ObjectText, BadTextRaisesParserErrorsWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"thing A: T\nend\n", "'object', 'inherited' or 'inline' expected on line 1"},
      {"object A: T\n  P = 1\n", "'end' expected on line 3"},
      {"object A: T\n  P 1\nend\n", "'=' expected on line 2"},
      {"object A: T\n  P = 'open\nend\n", "Unterminated string on line 2"},
      {"object A: T\n  P = {\n 0F0}\nend\n", "Invalid binary value on line 3"},
      {"object A: T\n  P = {0G}\nend\n", "Invalid binary value on line 2"},
      {"object A: T\n  P = 99999999999999999999\nend\n", "Invalid integer on line 2"},
      {"object A: T\n  P = 1.2.3\nend\n", "Invalid floating point number 1.2.3 on line 2"},
      {"object A: T\n  P = #1114112\nend\n", "Invalid character code 1114112 on line 2"},
      {"object A: T\n  P = '\xC3'\nend\n", "Invalid UTF-8 text in string on line 2"},
      {"object A: T\n  P = }\nend\n", "Invalid property value on line 2"},
      {"object A: T\n  P = [a b]\nend\n", "',' expected on line 2"},
      {"object A: T\n  P = <\n    thing\n  >\nend\n", "'item' expected on line 3"},
      {"object A: T\n  P = <\n    item [5000000000]\n    end>\nend\n", "Invalid item index on line 3"},
      {"object A: T\n  P = 'a' +\nend\n", "String expected on line 3"},
  };
  // The lines are counted alike whether they end in LF, CR LF or CR.
  for (const char* end : {"\n", "\r\n", "\r"})
    for (const Case& c : cases) {
      std::string text;
      // Swaps each line feed of the case for the line ending under test. CR LF has to count as one
      // line, or the expected numbers would be too high.
      for (const char* p = c.text; *p; ++p) text += *p == '\n' ? std::string(end) : std::string(1, *p);
      SCOPED_TRACE(text);
      try {
        rtl::ObjectTextToBinary(text);
        // Reached only when the conversion accepts the bad text. Without it such a case would pass
        // unnoticed, as the message is checked in the handler alone.
        ADD_FAILURE() << "no error";
      } catch (rtl::EParserError& e) {
        EXPECT_EQ(e.Message, c.message);
      }
    }
  // The T and 240 further letters make a class name of 241 characters, which has to be refused.
  EXPECT_THROW(rtl::ObjectTextToBinary("object A: T" + std::string(240, 'x') + "\nend\n"), rtl::EParserError);
  // A parser that recursed for each open list without a limit would exhaust the stack here, and a
  // crash is not an exception the test could catch.
  std::string deep = "object A: T\n  P = " + std::string(100000, '(');
  EXPECT_THROW(rtl::ObjectTextToBinary(deep), rtl::EParserError);
}

TEST(ObjectText, BadBinaryRaisesReadErrors) {
  // The valid bytes from which two of the cases below are made: one swaps the four signature
  // bytes, the other drops the last zero, so that the list of children is never closed.
  const std::string good = rtl::ObjectTextToBinary("object A: T\n  P = 'x'\nend\n");
  const std::string sig(rtl::FilerSignature, 4);
  const std::string cases[] = {
      "",
      "TPX0" + good.substr(4),
      good.substr(0, good.size() - 1),
      sig + "\x01T\x01" "A\x01P\x63\x00\x00",          // unknown value tag
      sig + "\x03" "a b\x01" "A\x00\x00",               // a class name that is no identifier
      sig + "\x01T\x01" "A\x01P\x07\x03" "a'b\x00\x00",  // an identifier that could smuggle text
      sig + "\x01T\x01" "A\x01P\x12\xFF\xFF\xFF\xFF",    // a wide string longer than the data
  };
  for (const std::string& bytes : cases) {
    // The bytes are printed in escaped form because control characters and zeros would garble the
    // trace.
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_THROW(rtl::ObjectBinaryToText(bytes), rtl::EReadError);
  }
  // Every truncation of a description with every kind of value.
  const std::string all = rtl::ObjectTextToBinary(
      "object A: T\n  L = (\n    1\n    $10000\n    5000000000\n    1.5\n    1.5s\n    2c\n    3.0d\n    1.5x\n"
      "    'a'\n    '\xCE\xA9'\n    x\n    [a]\n    {00})\n  C = <\n    item [1]\n      P = 1\n    end>\n"
      "  inherited B: T [1]\n  end\nend\n");
  // The loop stops one short of the full size, as the complete bytes are valid. Even the prefix
  // lacking just the final zero must fail, so no cut may pass for a finished object.
  for (size_t n = 0; n < all.size(); ++n) EXPECT_THROW(rtl::ObjectBinaryToText(all.substr(0, n)), rtl::EReadError);
}

TEST(ObjectText, StreamsConvertOneObjectAndStopAfterIt) {
  const std::string one = "object A: T\n  P = 1\nend\n";
  const std::string two = "object B: T\nend\n";
  rtl::TStringStream* input = rtl::Create<rtl::TStringStream>(one + two);
  TFreeGuard<rtl::TStringStream> inputGuard{input};
  // Looking at the format must not consume anything, or the first conversion below would start in
  // the middle of the header.
  EXPECT_EQ(rtl::TestStreamFormat(input), rtl::sofText);
  rtl::TMemoryStream* binary = rtl::Create<rtl::TMemoryStream>();
  TFreeGuard<rtl::TMemoryStream> binaryGuard{binary};
  rtl::ObjectTextToBinary(input, binary);
  // Continues where the first call stopped. If the converter kept bytes it had read ahead, object
  // B would be damaged or missing here.
  rtl::ObjectTextToBinary(input, binary);
  // Writing left the position at the end, so the stream is rewound before it is examined and read.
  binary->SetPosition(0);
  EXPECT_EQ(rtl::TestStreamFormat(binary), rtl::sofBinary);
  rtl::TStringStream* text = rtl::Create<rtl::TStringStream>();
  TFreeGuard<rtl::TStringStream> textGuard{text};
  rtl::ObjectBinaryToText(binary, text);
  EXPECT_EQ(text->DataString(), one);
  rtl::ObjectBinaryToText(binary, text);
  // The second object is appended to the first, so the whole content is compared again.
  EXPECT_EQ(text->DataString(), one + two);
  EXPECT_EQ(binary->Position(), binary->Size());

  rtl::TStringStream* other = rtl::Create<rtl::TStringStream>(std::string("  hello"));
  TFreeGuard<rtl::TStringStream> otherGuard{other};
  EXPECT_EQ(rtl::TestStreamFormat(other), rtl::sofUnknown);
  EXPECT_EQ(other->Position(), 0);
}

// Picture data made by netpbm survives the text form, the reader and the
// writer byte for byte, and netpbm still decodes what was written.
TEST(ObjectText, PictureDataFromNetpbmSurvivesTheRoundTrip) {
  // The reader needs the registered classes to create Image1 from its class name and to find the
  // Picture property.
  streamingtest::RegisterSampleClasses();
  testsupport::ScratchFolder folder;
  ASSERT_TRUE(testsupport::RunTool("ppmmake", "netpbm", "rgb:20/80/f0 7 5 > " + folder / "in.ppm"));
  ASSERT_TRUE(testsupport::RunTool("ppmtobmp", "netpbm", "-bpp 24 " + folder / "in.ppm > " + folder / "in.bmp 2>/dev/null"));
  const std::string bmp = testsupport::ReadFileBytes(folder / "in.bmp");
  // A plain BMP begins with headers of 14 and 40 bytes, so anything above 54 means that pixel data
  // is present. Here each row of 7 pixels takes 21 bytes, padded to 24.
  ASSERT_GT(bmp.size(), 54u);

  std::string hex;
  for (size_t i = 0; i < bmp.size(); ++i) {
    // Breaks the line before bytes 0, 32, 64 and so on and indents by six spaces, which is the
    // converter's own layout at this depth. The comparison of the text further down depends on it.
    if (i % 32 == 0) hex += "\n      ";
    static const char* kDigits = "0123456789ABCDEF";
    // The cast matters where char is signed: a byte such as FF would otherwise be negative and
    // index outside the digits.
    hex += kDigits[uint8_t(bmp[i]) >> 4];
    hex += kDigits[uint8_t(bmp[i]) & 15];
  }
  const std::string text = "object F: TSampleForm\n  object Image1: TSampleControl\n    Picture.Data = {" + hex +
                           "}\n  end\nend\n";
  streamingtest::TSampleForm* form = rtl::Create<streamingtest::TSampleForm>(nullptr);
  TFreeGuard<streamingtest::TSampleForm> guard{form};
  const std::string binary = rtl::ObjectTextToBinary(text);
  streamingtest::ReadComponentBytes(binary, form);
  auto* image = static_cast<streamingtest::TSampleControl*>(form->FindComponent("Image1"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Picture()->Data, bmp);

  const std::string written = streamingtest::WriteComponentBytes(form);
  // Equal bytes also show that properties missing from the text, which still have their default
  // values, are not written.
  EXPECT_EQ(written, binary);
  EXPECT_EQ(rtl::ObjectBinaryToText(written), text);
  // BMP data starts with the letters BM, and none of the class, component and property names ahead
  // of it contains that pair, so the first match is the start of the picture.
  const size_t at = written.find("BM");
  ASSERT_NE(at, std::string::npos);
  testsupport::WriteFileBytes(folder / "out.bmp", written.substr(at, bmp.size()));
  ASSERT_TRUE(testsupport::RunTool("bmptopnm", "netpbm", folder / "out.bmp > " + folder / "out.ppm 2>/dev/null"));
  ASSERT_TRUE(testsupport::RunTool("ppmtoppm", "netpbm", "< " + folder / "in.ppm > " + folder / "ref.ppm"));
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "out.ppm"), testsupport::ReadFileBytes(folder / "ref.ppm"));
}
