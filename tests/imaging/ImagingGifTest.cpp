// The GIF codec against ImageMagick and giflib's tools: their animations
// load frame by frame as ImageMagick composes them, ours read back in their
// tools to our pixels and metadata, and damaged data stays inside its frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/ImagingGif.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;

TGIFFileFormat* Gif() {
  return static_cast<TGIFFileFormat*>(FindFormatByClass(&TGIFFileFormat::StaticClass()));
}

// Samples of any image as 8-bit R, G, B, A.
std::string Rgba(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifA8R8G8B8));
  std::string out(size_t(copy.Width) * size_t(copy.Height) * 4, '\0');
  for (size_t i = 0; i < out.size(); i += 4) {
    out[i] = char(copy.Data()[i + 2]);
    out[i + 1] = char(copy.Data()[i + 1]);
    out[i + 2] = char(copy.Data()[i]);
    out[i + 3] = char(copy.Data()[i + 3]);
  }
  return out;
}

// Fully transparent pixels compare by alpha only.
void ExpectSameRgba(const std::string& Ours, const std::string& Theirs, const std::string& What) {
  ASSERT_EQ(Ours.size(), Theirs.size()) << What;
  int failures = 0;
  for (size_t i = 0; i < Ours.size() && failures < 5; i += 4) {
    const size_t from = Ours[i + 3] == 0 ? 3 : 0;
    if (Ours.compare(i + from, 4 - from, Theirs, i + from, 4 - from) != 0) {
      ADD_FAILURE() << What << ": pixel " << i / 4 << " differs";
      ++failures;
    }
  }
}


bool HasTool(const std::string& Tool, const std::string& Package) {
  if (std::system(("command -v " + Tool + " >/dev/null 2>&1").c_str()) == 0) return true;
  ADD_FAILURE() << "The tool '" << Tool << "' is missing: install the Debian package " << Package;
  return false;
}

class ImagingGif : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override {
    PopOptions();
    GlobalMetadata()->ClearMetaItems();
    GlobalMetadata()->ClearMetaItemsForSaving();
  }
};

TEST_F(ImagingGif, AnimationsFromImageMagickLoadAsItComposesThem) {
  testsupport::ScratchFolder dir;
  const std::string a = dir / "a.ppm", b = dir / "b.png", c = dir / "c.ppm";
  ASSERT_TRUE(test::Convert("-seed 1 -size 24x16 plasma:fractal -colors 60 -depth 8 " + a));
  // A smaller frame with a transparent hole, and a third full frame.
  ASSERT_TRUE(test::Convert("-seed 2 -size 10x7 plasma:fractal -colors 20 -fill none -draw \"rectangle 2,2 5,4\" " + b));
  ASSERT_TRUE(test::Convert("-seed 3 -size 24x16 plasma:fractal -colors 90 -depth 8 " + c));
  struct TCase {
    const char* Name;
    std::string Options;
  };
  const TCase cases[] = {
      {"full frames", "-delay 7 -loop 3 " + a + " " + c + " " + a},
      {"offsets and transparency",
       "-delay 7 -loop 3 -dispose none " + a + " -page +9+5 " + b + " -page +0+0 " + c},
      {"interlaced", "-delay 7 -loop 3 -interlace GIF " + a + " -page +3+8 " + b},
      {"loop 0", "-delay 7 -loop 0 " + a + " " + c},
      // Disposed areas are transparent (they were painted in a colour of
      // the next frame's own palette).
      {"disposed to the background", "-delay 7 -loop 3 -dispose Background " + a + " -page +9+5 " + b +
                                         " -page +2+3 " + b + " -page +0+0 " + c},
      {"restored to the previous", "-delay 7 -loop 3 -dispose None -page 24x16+0+0 " + b +
                                       " -dispose Previous -page 24x16+9+5 " + b + " -page 24x16+2+3 " + b},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const std::string gif = dir / "anim.gif";
    ASSERT_TRUE(test::Convert("+dither " + tc.Options + " " + gif));
    TDynImageDataArray frames;
    ASSERT_TRUE(Gif()->LoadFromFile(gif, frames));
    const std::string raw = dir / "frames.rgba";
    ASSERT_TRUE(test::Convert(gif + " -coalesce -depth 8 rgba:" + raw));
    const std::string theirs = testsupport::ReadFileBytes(raw);
    ASSERT_EQ(theirs.size(), frames.size() * 24 * 16 * 4);
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].Format, ifA8R8G8B8);
      ExpectSameRgba(Rgba(frames[i]), theirs.substr(i * 24 * 16 * 4, 24 * 16 * 4),
                     "frame " + std::to_string(i));
      EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaFrameDelay, Integer(i)).AsInteger(), 70);
    }
    // ImageMagick stores "-loop 3" as the count 2, which loads as 3 plays;
    // a stored 0 (endless) loads as 0.
    const bool endless = std::string(tc.Name) == "loop 0";
    EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaAnimationLoops).AsInteger(), endless ? 0 : 3);
    FreeImagesInArray(frames);

    // Without composition each frame keeps its size and palette.
    // Option 56 belongs to JPEG 2000 once that registers: the property it is.
    Gif()->SetLoadAnimated(0);
    ASSERT_TRUE(Gif()->LoadFromFile(gif, frames));
    for (const TImageData& frame : frames) EXPECT_EQ(frame.Format, ifIndex8);
    if (frames.size() > 1) {
      EXPECT_TRUE(frames[1].Width == 10 || frames[1].Width == 24);
    }
    FreeImagesInArray(frames);
    Gif()->SetLoadAnimated(1);
  }
}

TEST_F(ImagingGif, SavedAnimationsReadBackInGiflibAndImageMagick) {
  testsupport::ScratchFolder dir;
  // A noisy picture of 256 colours fills the LZW table many times over.
  TImage tall, wide, noise;
  ASSERT_TRUE(test::Convert("-seed 4 -size 10x40 plasma:fractal -colors 200 -depth 8 " + (dir / "t.ppm")));
  ASSERT_TRUE(test::Convert("-seed 5 -size 30x20 plasma:fractal -colors 17 -depth 8 " + (dir / "w.ppm")));
  ASSERT_TRUE(test::Convert("-seed 6 -size 200x150 xc: +noise Random -colors 256 -depth 8 " + (dir / "n.ppm")));
  test::ImageOf(test::ReadPnm(dir / "t.ppm"), tall);
  test::ImageOf(test::ReadPnm(dir / "w.ppm"), wide);
  test::ImageOf(test::ReadPnm(dir / "n.ppm"), noise);
  for (TImage* image : {&tall, &wide, &noise}) ASSERT_TRUE(ChangeImageFormat(*image, ifIndex8));

  GlobalMetadata()->SetMetaItemForSaving(SMetaAnimationLoops, rtl::Variant(Integer(4)));
  GlobalMetadata()->SetMetaItemForSaving(SMetaFrameDelay, rtl::Variant(Integer(70)), 0);
  GlobalMetadata()->SetMetaItemForSaving(SMetaFrameDelay, rtl::Variant(Integer(75)), 1);
  const std::string path = dir / "ours.gif";
  ASSERT_TRUE(Gif()->SaveToFile(path, TDynImageDataArray{tall, wide, noise}));

  ASSERT_TRUE(HasTool("giftext", "giflib-tools"));
  const std::string text = test::ToolOutput("giftext " + path + " 2>&1");
  EXPECT_NE(text.find("Screen Size - Width = 200, Height = 150"), std::string::npos) << text;
  EXPECT_NE(text.find("GIF89 application block"), std::string::npos) << text;
  // Delays 70 and 75 ms save as 7 hundredths, a missing one as 65.
  size_t at = 0;
  for (const char* delay : {"DelayTime: 7\n", "DelayTime: 7\n", "DelayTime: 65\n"}) {
    at = text.find(delay, at);
    EXPECT_NE(at, std::string::npos) << delay << text;
    if (at == std::string::npos) break;
    ++at;
  }
  EXPECT_NE(text.find("GIF file terminated normally"), std::string::npos) << text;
  // The header and the loop count as stored: 4 plays are the count 3.
  const std::string bytes = testsupport::ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_NE(bytes.find(std::string("NETSCAPE2.0\x03\x01\x03\x00\x00", 16)), std::string::npos);

  // ImageMagick's frames, each at its own size, are our images.
  ASSERT_TRUE(test::Convert(path + " +repage -depth 8 " + (dir / "f%d.pam")));
  const TImage* images[] = {&tall, &wide, &noise};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string frame = dir / ("f" + std::to_string(i) + ".rgba");
    ASSERT_TRUE(test::Convert(dir / ("f" + std::to_string(i) + ".pam") + " -depth 8 rgba:" + frame));
    EXPECT_EQ(testsupport::ReadFileBytes(frame), Rgba(*images[i]));
  }
  // giflib decodes it without complaint, and we read our own file.
  EXPECT_EQ(std::system(("gif2rgb -o " + (dir / "g") + " " + path + " 2>/dev/null").c_str()), 0);
  Gif()->SetLoadAnimated(0);
  TDynImageDataArray back;
  ASSERT_TRUE(Gif()->LoadFromFile(path, back));
  ASSERT_EQ(back.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rgba(back[size_t(i)]), Rgba(*images[i]));
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaAnimationLoops).AsInteger(), 4);
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaFrameDelay, 2).AsInteger(), 650);
  FreeImagesInArray(back);
  Gif()->SetLoadAnimated(1);
}

// ---------------------------------------------------------------------------
// Hand-made files

std::string Word16(Integer V) { return std::string{char(V & 255), char((V >> 8) & 255)}; }

// A GIF89a with a screen of W x H and a global table of four colours:
// black, red, green, blue.
std::string GifHeader(Integer W, Integer H) {
  return "GIF89a" + Word16(W) + Word16(H) + std::string("\xF1\x00\x00", 3) +
         std::string("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12);
}

// An image block of W x H at X, Y whose pixels are all Index; the
// descriptor may announce another width.
std::string GifImage(Integer X, Integer Y, Integer W, Integer H, Byte Index, Integer Announced = -1) {
  const std::vector<Byte> pixels(size_t(W) * size_t(H), Index);
  const std::vector<Byte> data = gif::EncodeGifLzw(pixels.data(), false, 2, H, W);
  return "\x2C" + Word16(X) + Word16(Y) + Word16(Announced < 0 ? W : Announced) + Word16(H) +
         std::string(1, '\0') + std::string(data.begin(), data.end());
}

TEST_F(ImagingGif, HandMadeFiles) {
  // Codes 4 (clear), 1, 7 (one past the next free code 6) and 5 (end),
  // three bits each: a frame of corrupt data.
  const std::string corrupt = "\x2C" + Word16(0) + Word16(0) + Word16(2) + Word16(2) +
                              std::string("\x00\x02\x02\xCC\x0B\x00", 6);
  const std::string shortApplication = "\x21\xFF\x03" + std::string("abc") + std::string("\x01z\x00", 3);
  struct TCase {
    const char* Name;
    std::string File;
    Integer Frames;
    std::vector<std::pair<Integer, Cardinal>> Pixels;  // (pixel of the last frame, 0xAARRGGBB)
  };
  const TCase cases[] = {
      {"corrupt LZW frame dropped", GifHeader(4, 2) + corrupt + GifImage(0, 0, 4, 2, 2) + ";", 1,
       {{0, 0xFF00FF00}}},
      {"short application extension skipped", GifHeader(4, 2) + shortApplication + GifImage(0, 0, 4, 2, 3) + ";",
       1, {{7, 0xFF0000FF}}},
      {"width 0 takes the screen's", GifHeader(5, 2) + GifImage(0, 0, 5, 2, 1, 0) + ";", 1, {{9, 0xFFFF0000}}},
      // Drawn at 3..6 on a screen 4 wide: only column 3 is on the screen.
      {"frame past the right edge clipped",
       GifHeader(4, 2) + GifImage(0, 0, 4, 2, 1) + GifImage(3, 1, 4, 2, 2) + ";", 2,
       {{3, 0xFFFF0000}, {6, 0xFFFF0000}, {7, 0xFF00FF00}}},
      // Cut inside the image data: the pixels decoded so far stay.
      {"truncated file", (GifHeader(4, 2) + GifImage(0, 0, 4, 2, 1)).substr(0, 38), 1, {{0, 0xFFFF0000}}},
      // The file ends 3 bytes short inside an application block of 11 bytes.
      {"application extension cut short", GifHeader(4, 2) + GifImage(0, 0, 4, 2, 1) + "\x21\xFF\x0BPE2.0abc", 1,
       {{0, 0xFFFF0000}}},
      {"frame starting off the screen ends the reading",
       GifHeader(4, 2) + GifImage(0, 0, 4, 2, 1) + GifImage(6, 0, 1, 1, 2) + GifImage(0, 0, 4, 2, 3) + ";", 1,
       {{0, 0xFFFF0000}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDynImageDataArray frames;
    ASSERT_TRUE(Gif()->LoadFromMemory(c.File.data(), Integer(c.File.size()), frames));
    ASSERT_EQ(Integer(frames.size()), c.Frames);
    const TImageData& last = frames.back();
    for (const auto& [index, color] : c.Pixels)
      EXPECT_EQ(static_cast<const Cardinal*>(last.Bits)[index], color) << index;
    FreeImagesInArray(frames);
  }
}

TEST_F(ImagingGif, InterlacedRowOrder) {
  struct TCase {
    Integer Height;
    std::vector<Integer> Rows;
  };
  const TCase cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {5, {0, 4, 2, 1, 3}},
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
  };
  for (const TCase& c : cases) {
    std::vector<Integer> rows;
    Integer pass = 0;
    for (Integer row = 0; row < c.Height && rows.size() < 20; row = gif::NextInterlacedRow(row, c.Height, pass))
      rows.push_back(row);
    EXPECT_EQ(rows, c.Rows) << c.Height;
  }
}

}  // namespace
}  // namespace imaging
