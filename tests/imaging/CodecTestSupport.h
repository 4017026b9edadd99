// Helpers of the codec tests: pictures made by ImageMagick, files saved to
// and loaded from memory, and samples of images in netpbm order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/ImagingTestSupport.h"

namespace imaging::test {

// A colour picture made by ImageMagick, 8 bits a sample; Colors above 0
// limits it to that many colours.
inline std::string MakePicture(const testsupport::ScratchFolder& Dir, const std::string& Size,
                               Integer Colors = 0, const std::string& Name = "in.ppm") {
  const std::string path = Dir / Name;
  EXPECT_TRUE(Convert("-seed 7 -size " + Size + " plasma:fractal" +
                      (Colors > 0 ? " -colors " + std::to_string(Colors) : std::string()) + " -depth 8 " +
                      path));
  return path;
}

// A file in the format of Ext, saved from memory.
inline std::string SaveToBytes(const std::string& Ext, const TImageData& Image) {
  std::vector<char> block(size_t(Image.Size) * 4 + 65536);
  Integer size = Integer(block.size());
  EXPECT_TRUE(WriteImageMemory(Ext, block.data(), size, Image)) << Ext;
  return std::string(block.data(), size_t(size));
}

// The first image of a file held in memory; false when no format takes it.
inline bool LoadFromBytes(const std::string& Bytes, TImageData& Image) {
  return ReadImageMemory(Bytes.data(), Integer(Bytes.size()), Image);
}

// The samples of any image as R, G, B (converted to R8G8B8 on a copy).
inline std::string RgbSamples(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifR8G8B8));
  return PnmOf(copy).Samples;
}

// The alpha channel of any image (converted to A8R8G8B8 on a copy).
inline std::string AlphaSamples(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifA8R8G8B8));
  std::string alpha;
  for (Integer i = 0; i < copy.Width * copy.Height; ++i) alpha += char(copy.Data()[i * 4 + 3]);
  return alpha;
}

// Samples of a flipped picture (rows in reverse order).
inline std::string FlippedSamples(const TPnm& Pnm) {
  const size_t row = size_t(Pnm.Width) * size_t(Pnm.Channels);
  std::string flipped;
  for (Integer y = Pnm.Height - 1; y >= 0; --y) flipped += Pnm.Samples.substr(size_t(y) * row, row);
  return flipped;
}

}  // namespace imaging::test
