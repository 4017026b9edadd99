// The JPEG codec against libjpeg's own tools: our files equal cjpeg's byte
// for byte, our pixels equal djpeg's.
#include <gtest/gtest.h>

#include <string>

#include "imaging/ImagingJpeg.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

using test::TImage;
using test::TPnm;

// A colour picture made by ImageMagick, 8 bits a sample.
std::string MakePicture(const testsupport::ScratchFolder& dir, const std::string& size = "96x64") {
  // The name is fixed, so a second call with the same folder overwrites the first picture. The
  // tests of this fixture call it once per folder.
  const std::string path = dir / "in.ppm";
  // The fixed seed gives the same plasma on each run, so a failure can be repeated. EXPECT is used
  // because gtest's ASSERT macros return without a value and do not compile in a function that
  // returns a string.
  EXPECT_TRUE(test::Convert("-seed 3 -size " + size + " plasma:fractal -depth 8 " + path));
  return path;
}

// Keeps the JPEG options as they were.
class ImagingJpeg : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body.
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override {
    PopOptions();
    // The items for saving live in the global store, not in the options or the fixture. Left
    // there, the 100 micrometre pixel size of one test would be written into the files of later
    // tests and break their byte comparison with cjpeg.
    GlobalMetadata()->ClearMetaItemsForSaving();
  }
};

// Six files are compared, two coding modes at three qualities. Equal bytes cover the headers and
// tables as well as the coded scans, so a change to what the codec writes around the pixels fails
// here too.
TEST_F(ImagingJpeg, SavedFilesEqualCjpegs) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir);
  TImage image;
  // The image comes from the same PPM that cjpeg reads below, so both encoders start from equal
  // samples.
  test::ImageOf(test::ReadPnm(ppm), image);
  for (int progressive = 0; progressive <= 1; ++progressive)
    for (int quality : {10, 75, 100}) {
      SCOPED_TRACE("quality " + std::to_string(quality) + (progressive ? " progressive" : ""));
      ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, quality));
      ASSERT_TRUE(SetImagingOption(ImagingJpegProgressive, progressive));
      const std::string ours = dir / "ours.jpg", theirs = dir / "theirs.jpg";
      ASSERT_TRUE(WriteImageFile(ours, image));
      // -baseline limits the quantisation steps to 8 bits. At quality 10 libjpeg scales its tables
      // by 5000 / 10 = 500 percent, so a step of 99 would become 495 and is cut to 255. Without
      // the option cjpeg would write 16-bit tables at that quality.
      ASSERT_TRUE(test::Cjpeg("-quality " + std::to_string(quality) + " -baseline" +
                              (progressive ? " -progressive" : "") + " -outfile " + theirs + " " +
                              ppm));
      EXPECT_EQ(testsupport::ReadFileBytes(ours), testsupport::ReadFileBytes(theirs));
    }
}

// The size of 83 x 61 is no multiple of the 8 or 16 pixel coding blocks: 83 = 5 * 16 + 3. The last
// column and row of blocks are therefore partly outside the picture, and the loader has to drop
// that part.
TEST_F(ImagingJpeg, LoadedPixelsEqualDjpegs) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir, "83x61");
  const std::string pgm = dir / "in.pgm";
  // One-channel input for the case with gray set. The -grayscale case reaches the same loaded
  // format from the colour input, with cjpeg doing the reduction.
  ASSERT_TRUE(test::Convert(ppm + " -colorspace Gray -depth 8 " + pgm));
  // options go to cjpeg, gray picks the PGM instead of the PPM as its input, and format is what
  // our loader must choose for the result.
  struct Case {
    const char* options;
    bool gray;
    TImageDataFormat format;
  } const cases[] = {
      {"-quality 90", false, ifR8G8B8},
      {"-progressive", false, ifR8G8B8},
      {"-rgb", false, ifR8G8B8},  // RGB colour space, no conversion in the file
      {"-restart 1", false, ifR8G8B8},
      {"-arithmetic", false, ifR8G8B8},
      {"-sample 1x1", false, ifR8G8B8},
      {"-quality 70", true, ifGray8},
      {"-grayscale", false, ifGray8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string jpg = dir / "t.jpg", ref = dir / "ref.pnm";
    ASSERT_TRUE(test::Cjpeg(std::string(c.options) + " -outfile " + jpg + " " + (c.gray ? pgm : ppm)));
    // With -pnm djpeg writes a PGM for a grey JPEG and a PPM for a colour one, so one command
    // serves all the cases.
    ASSERT_TRUE(test::Djpeg("-pnm -outfile " + ref + " " + jpg));
    TImage image;
    ASSERT_TRUE(ReadImageFile(jpg, image));
    EXPECT_EQ(image.Format, c.format);
    const TPnm expected = test::ReadPnm(ref);
    const TPnm got = test::PnmOf(image);
    EXPECT_EQ(got.Width, expected.Width);
    EXPECT_EQ(got.Height, expected.Height);
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a mismatch from printing 83 * 61 * 3 =
    // 15,189 bytes of samples.
    EXPECT_TRUE(got.Samples == expected.Samples);
  }
  // A comment the decoder skips, longer than the reader's buffer (added by
  // wrjpgcom): the pixels are still djpeg's.
  const std::string jpg = dir / "plain.jpg", marked = dir / "marked.jpg", note = dir / "note.txt",
                    ref = dir / "marked.pnm";
  // 40,000 bytes still fit one comment segment, whose 16-bit length field allows at most 65,533
  // bytes of text, so the decoder has to skip them in a single step.
  testsupport::WriteFileBytes(note, std::string(40000, 'c'));
  ASSERT_TRUE(test::Cjpeg("-outfile " + jpg + " " + ppm));
  // wrjpgcom copies the coded data unchanged and writes to standard output. The reference is
  // decoded from the marked file as well, so both readers face the same comment.
  ASSERT_TRUE(testsupport::RunTool("wrjpgcom", "libjpeg-turbo-progs", "-cfile " + note + " " + jpg + " > " + marked));
  ASSERT_TRUE(test::Djpeg("-pnm -outfile " + ref + " " + marked));
  TImage image;
  ASSERT_TRUE(ReadImageFile(marked, image));
  EXPECT_TRUE(test::PnmOf(image).Samples == test::ReadPnm(ref).Samples);
}

TEST_F(ImagingJpeg, CmykFilesLoadAsOpaqueColour) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir, "40x30");
  const std::string jpg = dir / "cmyk.jpg", ref = dir / "ref.ppm";
  ASSERT_TRUE(test::Convert(ppm + " -colorspace CMYK -quality 95 " + jpg));
  // The reference is decoded from the same CMYK JPEG, not from the PPM, so the coding loss is the
  // same on both sides and only the decoding and the step from inks to RGB can differ.
  ASSERT_TRUE(test::Convert(jpg + " -colorspace sRGB -depth 8 " + ref));
  TImage image;
  ASSERT_TRUE(ReadImageFile(jpg, image));
  ASSERT_EQ(image.Format, ifA8R8G8B8);
  // A CMYK file has no alpha, so the loader must fill it in. Pixels lie in memory as B, G, R, A,
  // which puts alpha at i * 4 + 3. ASSERT stops at the first wrong one of the 1200 pixels.
  for (Integer i = 0; i < image.Width * image.Height; ++i) ASSERT_EQ(image.Data()[i * 4 + 3], 255);
  // One step a sample is allowed for rounding in the conversion from inks to RGB.
  EXPECT_LE(test::MaxDifference(test::PnmOf(image).Samples, test::ReadPnm(ref).Samples), 1);
}

TEST_F(ImagingJpeg, DamagedFiles) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir);
  const std::string jpg = dir / "full.jpg";
  ASSERT_TRUE(test::Cjpeg("-quality 90 -outfile " + jpg + " " + ppm));
  const std::string bytes = testsupport::ReadFileBytes(jpg);

  // Cut off inside the scan data: libjpeg completes the picture, as djpeg
  // does for the same file.
  const std::string cut = dir / "cut.jpg", ref = dir / "cut.ppm";
  // Multiplying before dividing keeps the cut at six tenths of the size: 5,009 bytes give 3,005,
  // where dividing first would give 3,000.
  testsupport::WriteFileBytes(cut, bytes.substr(0, bytes.size() * 6 / 10));
  // djpeg warns about the early end and exits with 2.
  ASSERT_TRUE(test::Djpeg("-ppm -outfile " + ref + " " + cut + " 2>/dev/null || test $? = 2"));
  TImage image;
  ASSERT_TRUE(ReadImageFile(cut, image));
  // The whole picture is compared, including the part the file has no data for, which must be
  // filled in just as djpeg fills it.
  EXPECT_TRUE(test::PnmOf(image).Samples == test::ReadPnm(ref).Samples);

  // The start of image followed by garbage, and a header cut short: the
  // library's message inside the loading message; the target stays empty.
  for (const std::string& broken :
       {std::string("\xFF\xD8") + std::string(200, 'x'), bytes.substr(0, 120)}) {
    const std::string bad = dir / "bad.jpg";
    testsupport::WriteFileBytes(bad, broken);
    TImage target;
    try {
      ReadImageFile(bad, target);
      // Reached when the load returns instead of throwing. An exception of another type passes the
      // catch below, and gtest then reports it and ends the test.
      ADD_FAILURE() << "no error";
    } catch (const EImagingError& e) {
      const std::string message = e.what();
      // rfind with start position 0 can match at the very beginning only, so a result of 0 means
      // that the message starts with this text.
      EXPECT_EQ(message.rfind("Error while loading images from file \"" + bad +
                                  "\" (file format: jpg). Exception Message: ",
                              0),
                0u)
          << message;
      // "Exception Message: " is 19 characters long, so the library's own text starts 19 after the
      // place found. A size above that place + 20 asks for at least two characters of it.
      EXPECT_GT(message.size(), message.find("Exception Message: ") + 20) << message;
    }
    // A null Bits shows that the failed load left no half-read picture in the target.
    EXPECT_EQ(target.Bits, nullptr);
  }
}

// Each source format has something a JPEG cannot store: alpha, 16-bit samples or a palette. Grey
// must stay one component, the others must become three.
TEST_F(ImagingJpeg, SavingConvertsToWhatJpegHolds) {
  testsupport::ScratchFolder dir;
  struct Case {
    TImageDataFormat format;
    const char* components;
  } const cases[] = {{ifA8R8G8B8, "3"}, {ifGray16, "1"}, {ifIndex8, "3"}, {ifR16G16B16, "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TImage image;
    ASSERT_TRUE(CreateImage(16, 8, c.format, image));
    const std::string jpg = dir / "c.jpg";
    ASSERT_TRUE(WriteImageFile(jpg, image));
    // The / operator binds tighter than +, so dir / "id.txt" is joined to a full path before it is
    // appended to the command.
    ASSERT_TRUE(testsupport::RunTool(
        "identify", "imagemagick", "-format %[channels] " + jpg + " > " + dir / "id.txt"));
    const std::string channels = testsupport::ReadFileBytes(dir / "id.txt");
    // Only the start of the output is compared, so text that identify prints after the colour
    // space name does not matter.
    EXPECT_EQ(channels.find(c.components[0] == '1' ? "gray" : "srgb"), 0u) << channels;
  }
}

// 0 and 101 are the nearest values on either side of the usable range; 100 is still taken as it is
// in SavedFilesEqualCjpegs.
TEST_F(ImagingJpeg, QualityOutOfRangeSavesAs90) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir, "32x32");
  TImage image;
  test::ImageOf(test::ReadPnm(ppm), image);
  ASSERT_TRUE(test::Cjpeg("-quality 90 -baseline -outfile " + dir / "q90.jpg" + " " + ppm));
  for (int quality : {0, 101}) {
    // Setting the option succeeds even with a bad value; the replacement shows only when the
    // option is read or used.
    ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, quality));
    ASSERT_TRUE(WriteImageFile(dir / "q.jpg", image));
    // Read after the save, so the test does not fix whether the set or the save puts the 90 in
    // place.
    EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 90);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "q.jpg"), testsupport::ReadFileBytes(dir / "q90.jpg"));
  }
}

TEST_F(ImagingJpeg, PhysicalPixelSizeTravelsInTheJfifHeader) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir, "16x16");
  // 300 dots per inch written by ImageMagick.
  const std::string dpi = dir / "dpi.jpg";
  ASSERT_TRUE(test::Convert(ppm + " -density 300 -units PixelsPerInch " + dpi));
  TImage image;
  ASSERT_TRUE(ReadImageFile(dpi, image));
  Single x, y;
  // An inch is 25,400 micrometres, so 300 dots per inch give 25,400 / 300 = 84.6667 micrometres a
  // pixel.
  ASSERT_TRUE(GlobalMetadata()->GetPhysicalPixelSize(ruSizeInMicroMeters, x, y));
  EXPECT_NEAR(x, 84.6667f, 1e-3);
  EXPECT_NEAR(y, 84.6667f, 1e-3);

  // 100 micrometres a pixel for saving: 100 dots per centimetre.
  GlobalMetadata()->SetMetaItemForSaving(SMetaPhysicalPixelSizeX, rtl::Variant(100.0));
  GlobalMetadata()->SetMetaItemForSaving(SMetaPhysicalPixelSizeY, rtl::Variant(100.0));
  const std::string ours = dir / "ours.jpg";
  ASSERT_TRUE(WriteImageFile(ours, image));
  // Given twice, -verbose makes djpeg print the JFIF header. It prints to standard error, hence
  // the 2>, while the decoded picture is thrown away.
  ASSERT_TRUE(test::Djpeg("-verbose -verbose -outfile /dev/null " + ours + " 2> " + dir / "v.txt"));
  const std::string verbose = testsupport::ReadFileBytes(dir / "v.txt");
  // A centimetre is 10,000 micrometres, and 10,000 / 100 = 100. The 2 is the JFIF unit for dots
  // per centimetre; the line end in the search keeps the match to exactly that unit.
  EXPECT_NE(verbose.find("density 100x100  2\n"), std::string::npos) << verbose;
}

TEST_F(ImagingJpeg, StreamStandsJustPastTheImage) {
  testsupport::ScratchFolder dir;
  const std::string ppm = MakePicture(dir, "48x40");
  ASSERT_TRUE(test::Cjpeg("-outfile " + dir / "a.jpg" + " " + ppm));
  const std::string jpeg = testsupport::ReadFileBytes(dir / "a.jpg");
  // The text adds 14 bytes after the image. A decoder that reads its input in blocks has taken
  // some of them by the time it meets the end of the image, and the loader must give them back.
  rtl::TStringStream* stream = rtl::Create<rtl::TStringStream>(jpeg + "trailing bytes");
  TImage image;
  EXPECT_TRUE(ReadImageStream(stream, image));
  // A caller that keeps several things in one stream relies on this position to read what follows
  // the image.
  EXPECT_EQ(stream->Position(), Int64(jpeg.size()));
  EXPECT_EQ(image.Width, 48);
  // The stream is freed by hand, so the checks above are EXPECTs: an ASSERT would return before
  // this line.
  stream->Free();
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// One merge of the pyramid: four tiles read, joined, halved with Nearest
// and saved. The same chain through libjpeg's and ImageMagick's tools gives
// the same file.
TEST_F(ImagingJpeg, PyramidMergeMatchesTheToolChain) {
  testsupport::ScratchFolder dir;
  const std::string whole = dir / "whole.ppm";
  ASSERT_TRUE(test::Convert("-seed 6 -size 512x512 plasma:fractal -depth 8 " + whole));
  // A crop size without an offset cuts the picture into tiles, row by row from the top left, and
  // %d numbers them from 0. +repage drops each tile's place in the whole, so the files stand
  // alone.
  ASSERT_TRUE(test::Convert(whole + " -crop 256x256 +repage -depth 8 " + dir / "t%d.ppm"));
  const char* names[4] = {"t0", "t1", "t2", "t3"};  // top left, top right, bottom left, bottom right
  // Both chains start from these four JPEGs, so the loss of this first coding is the same in both.
  for (const char* n : names)
    ASSERT_TRUE(test::Cjpeg("-quality 90 -outfile " + dir / (std::string(n) + ".jpg") + " " +
                            dir / (std::string(n) + ".ppm")));

  TImage tiles[4], mosaic;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ReadImageFile(dir / (std::string(names[i]) + ".jpg"), tiles[i]));
  ASSERT_TRUE(CreateImage(512, 512, ifR8G8B8, mosaic));
  // Tile i goes to column i % 2 and row i / 2: tile 1 to (256, 0), tile 2 to (0, 256), tile 3 to
  // (256, 256).
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(CopyImageRect(tiles[i], 0, 0, 256, 256, mosaic, (i % 2) * 256, (i / 2) * 256));
  // Halving with Nearest keeps one pixel of each 2 x 2 block and mixes nothing. The files match
  // only if it keeps the same one as ImageMagick's -sample.
  ASSERT_TRUE(ScaleImage(mosaic, 256, 256, sfNearest));
  ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, 90));
  ASSERT_TRUE(WriteImageFile(dir / "merged.jpg", mosaic));

  for (const char* n : names)
    ASSERT_TRUE(test::Djpeg("-ppm -outfile " + dir / (std::string(n) + ".dec.ppm") + " " +
                            dir / (std::string(n) + ".jpg")));
  auto dec = [&](int i) { return dir / (std::string(names[i]) + ".dec.ppm"); };
  // +append joins side by side and -append stacks, which repeats the tile layout used above. The
  // backslashes keep the shell from reading the parentheses, and the ! forces the exact size.
  ASSERT_TRUE(test::Convert("\\( " + dec(0) + " " + dec(1) + " +append \\) \\( " + dec(2) + " " +
                            dec(3) + " +append \\) -append -sample 256x256! -depth 8 " +
                            dir / "ref.ppm"));
  ASSERT_TRUE(test::Cjpeg("-quality 90 -baseline -outfile " + dir / "ref.jpg" + " " + dir / "ref.ppm"));
  // One comparison covers the decoding, the placing, the halving and the coding. When it fails,
  // comparing the .dec.ppm files with the loaded tiles first tells which half of the chain
  // differs.
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "merged.jpg"), testsupport::ReadFileBytes(dir / "ref.jpg"));
}

}  // namespace
}  // namespace imaging
