// Helpers of the imaging tests: netpbm files (the common ground with the
// external tools), images made from them and back, and an image record
// that releases itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/Imaging.h"
#include "support/ExternalTool.h"

namespace imaging::test {

// A binary netpbm image (P5 gray or P6 colour, maxval 255), samples in file
// order (R, G, B).
struct TPnm {
  Integer Width = 0;
  Integer Height = 0;
  Integer Channels = 0;
  std::string Samples;
};

inline TPnm ReadPnm(const std::string& Path) {
  const std::string bytes = testsupport::ReadFileBytes(Path);
  TPnm pnm;
  std::istringstream in(bytes);
  std::string magic;
  in >> magic;
  auto number = [&in] {
    int value = 0;
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> value;
    return value;
  };
  pnm.Width = number();
  pnm.Height = number();
  const int maxval = number();
  EXPECT_EQ(maxval, 255) << Path;
  in.get();  // the single blank after the header
  pnm.Channels = magic == "P5" ? 1 : 3;
  EXPECT_TRUE(magic == "P5" || magic == "P6") << Path << ": " << magic;
  const size_t size = size_t(pnm.Width) * size_t(pnm.Height) * size_t(pnm.Channels);
  pnm.Samples = bytes.substr(size_t(in.tellg()), size);
  EXPECT_EQ(pnm.Samples.size(), size) << Path;
  return pnm;
}

inline void WritePnm(const std::string& Path, const TPnm& Pnm) {
  std::string bytes = (Pnm.Channels == 1 ? "P5\n" : "P6\n") + std::to_string(Pnm.Width) + " " +
                      std::to_string(Pnm.Height) + "\n255\n" + Pnm.Samples;
  testsupport::WriteFileBytes(Path, bytes);
}

// An image record released at the end of the scope.
struct TImage : TImageData {
  TImage() = default;
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;
  ~TImage() { ReleaseImage(*this); }
  Byte* Data() const { return static_cast<Byte*>(Bits); }
};

// An image record whose pixels sit between two guard zones of a known
// pattern in one block of memory, so a write outside the image shows in
// the normal build as changed guard bytes (a write far outside still
// faults). The block is the object's own: the record is never released
// through the library.
class TGuardedImage {
 public:
  static constexpr size_t Guard = 4096;
  static constexpr Byte Pattern = 0xA5;

  // False when the library makes no image of that size and format.
  bool Create(Integer Width, Integer Height, TImageDataFormat Format) {
    TImage made;
    if (!CreateImage(Width, Height, Format, made)) return false;
    FBlock.assign(Guard + size_t(made.Size) + Guard, Pattern);
    std::memcpy(FBlock.data() + Guard, made.Bits, size_t(made.Size));
    FPalette.clear();
    if (made.Palette) FPalette.assign(made.Palette, made.Palette + 256);
    Image = TImageData{made.Width, made.Height, made.Format, made.Size, FBlock.data() + Guard,
                       made.Palette ? FPalette.data() : nullptr};
    return true;
  }
  // Both guard zones still hold the pattern.
  bool GuardsIntact() const {
    for (size_t i = 0; i < Guard; ++i)
      if (FBlock[i] != Pattern || FBlock[FBlock.size() - 1 - i] != Pattern) return false;
    return true;
  }
  Byte* Data() const { return const_cast<Byte*>(FBlock.data()) + Guard; }

  TImageData Image{};

 private:
  std::vector<Byte> FBlock;
  std::vector<TPixel32> FPalette;
};

// The samples of a Gray8, R8G8B8 or 32-bit image in netpbm order (colour
// images as R, G, B).
inline TPnm PnmOf(const TImageData& Image) {
  TPnm pnm;
  pnm.Width = Image.Width;
  pnm.Height = Image.Height;
  const Byte* p = static_cast<const Byte*>(Image.Bits);
  const size_t count = size_t(Image.Width) * size_t(Image.Height);
  if (Image.Format == ifGray8) {
    pnm.Channels = 1;
    pnm.Samples.assign(reinterpret_cast<const char*>(p), count);
    return pnm;
  }
  const Integer bpp = Image.Format == ifR8G8B8 ? 3 : 4;
  EXPECT_TRUE(Image.Format == ifR8G8B8 || Image.Format == ifA8R8G8B8 ||
              Image.Format == ifX8R8G8B8)
      << Image.Format;
  pnm.Channels = 3;
  pnm.Samples.resize(count * 3);
  for (size_t i = 0; i < count; ++i, p += bpp) {
    pnm.Samples[i * 3] = char(p[2]);
    pnm.Samples[i * 3 + 1] = char(p[1]);
    pnm.Samples[i * 3 + 2] = char(p[0]);
  }
  return pnm;
}

// An R8G8B8 (or Gray8) image holding the samples of Pnm.
inline void ImageOf(const TPnm& Pnm, TImageData& Image) {
  ASSERT_TRUE(CreateImage(Pnm.Width, Pnm.Height, Pnm.Channels == 1 ? ifGray8 : ifR8G8B8, Image));
  Byte* p = static_cast<Byte*>(Image.Bits);
  const size_t count = size_t(Pnm.Width) * size_t(Pnm.Height);
  if (Pnm.Channels == 1) {
    std::memcpy(p, Pnm.Samples.data(), count);
    return;
  }
  for (size_t i = 0; i < count; ++i, p += 3) {
    p[0] = Byte(Pnm.Samples[i * 3 + 2]);
    p[1] = Byte(Pnm.Samples[i * 3 + 1]);
    p[2] = Byte(Pnm.Samples[i * 3]);
  }
}

// The largest difference between two sample strings of equal length.
inline int MaxDifference(const std::string& A, const std::string& B) {
  EXPECT_EQ(A.size(), B.size());
  int worst = 0;
  for (size_t i = 0; i < A.size() && i < B.size(); ++i)
    worst = std::max(worst, std::abs(int(Byte(A[i])) - int(Byte(B[i]))));
  return worst;
}

// What a command prints on its standard output (the reports of pngcheck and
// giftext).
inline std::string ToolOutput(const std::string& Command) {
  std::string out;
  FILE* pipe = popen(Command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The external tools, each named with the Debian package that brings it.
inline bool Convert(const std::string& Args) {
  return testsupport::RunTool("convert", "imagemagick", Args);
}
inline bool Netpbm(const std::string& Tool, const std::string& Args) {
  return testsupport::RunTool(Tool, "netpbm", Args);
}
inline bool Cjpeg(const std::string& Args) {
  return testsupport::RunTool("cjpeg", "libjpeg-turbo-progs", Args);
}
inline bool Djpeg(const std::string& Args) {
  return testsupport::RunTool("djpeg", "libjpeg-turbo-progs", Args);
}

}  // namespace imaging::test
