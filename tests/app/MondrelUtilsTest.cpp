/*
 * Checks number formatting and parsing, file sizes past 32 bits, and the routing of libtiff's
 * messages to a hook. Files live in a scratch folder per test, but the hook is global state that a
 * test must put back.
 */
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include "app/MondrelUtils.h"
#include "app/TiffHooks.h"
#include "support/ExternalTool.h"

namespace {

using namespace app;

TEST(MondrelUtils, FormatThousandsGroupsByThree) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1.000"},
      {1234, "1.234"},    {1234567, "1.234.567"}, {1000000, "1.000.000"},
      {2400020, "2.400.020"}, {1234567890123LL, "1.234.567.890.123"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatThousands(value), text) << value;
}

TEST(MondrelUtils, PadNumber5AndNumbers) {
  EXPECT_EQ(PadNumber5(7), "00007");
  EXPECT_EQ(PadNumber5(12345), "12345");
  // 100000 is one past the five-digit maximum, 99999; it and a negative both give zeros, not
  // longer or signed text.
  EXPECT_EQ(PadNumber5(100000), "00000");
  EXPECT_EQ(PadNumber5(-1), "00000");
  EXPECT_EQ(SafeStrToInt("256"), 256);
  // A leading number is not enough: the result is 0, not 12, the same as for a real "0".
  EXPECT_EQ(SafeStrToInt("12a"), 0);
  EXPECT_EQ(SafeStrToInt(""), 0);
  EXPECT_EQ(SafeStrToInt("99999999999"), 0);
  EXPECT_EQ(SwapBytes32(0x01020304u), 0x04030201u);
}

TEST(MondrelUtils, GetFileSize64SeesLargeFilesAndMissingOnes) {
  testsupport::ScratchFolder dir;
  EXPECT_EQ(GetFileSize64(dir / "missing"), -1);
  // A sparse 5 GB file: the size must not be cut to 32 bits.
  const std::string big = dir / "big.bin";
  FILE* f = std::fopen(big.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Sets the length without writing data. 5LL << 30 is 5368709120, which cut to 32 bits would read
  // as 1073741824.
  ASSERT_EQ(ftruncate(fileno(f), 5LL << 30), 0);
  std::fclose(f);
  EXPECT_EQ(GetFileSize64(big), 5LL << 30);
}

std::vector<std::string> gTiffMessages;

TEST(TiffHooks, MessagesReachAHookOnlyWhenOneIsSet) {
  InitializeTiffHooks();
  InitializeTiffHooks();  // a second start-up installs nothing new
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "not.tif", "not a TIFF file at all");
  // libtiff's default error handler prints to stderr, so empty output shows it was replaced.
  testing::internal::CaptureStderr();
  TIFF* tif = TIFFOpen((dir / "not.tif").c_str(), "r");
  EXPECT_EQ(tif, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // dropped, not printed

  TiffErrorHook = [](const std::string& module, const std::string& text) {
    gTiffMessages.push_back(module + ": " + text);
  };
  tif = TIFFOpen((dir / "not.tif").c_str(), "r");
  // Cleared before the checks, as a failed ASSERT returns at once and would leave the hook set.
  TiffErrorHook = nullptr;
  EXPECT_EQ(tif, nullptr);
  ASSERT_FALSE(gTiffMessages.empty());
  EXPECT_NE(gTiffMessages[0].find("not.tif"), std::string::npos) << gTiffMessages[0];
}

}  // namespace
