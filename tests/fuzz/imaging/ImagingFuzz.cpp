#include "ImagingFuzz.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "tests/fuzz/LeakCheck.h"

namespace fuzz {

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

int Load(const char* Ext, const uint8_t* data, size_t size) {
  imaging::TImageFileFormat* format = imaging::FindFormatByExtension(Ext);
  Check(format != nullptr);
  const auto length = imaging::Integer(size);
  imaging::DetectFormatOfMemory(data, length);
  imaging::TDynImageDataArray images;
  try {
    if (format->LoadFromMemory(data, length, images)) {
      Check(!images.empty());
      for (imaging::TImageData& image : images) {
        Check(imaging::IsImageValid(image));
        // A few bytes can stand for a large blank page (fax rows that
        // libtiff pads white past the data's end, with a warning); turning
        // hundreds of megabytes into ARGB takes the run's time limit under
        // the sanitizers, so large images skip the conversion.
        if (imaging::Int64(image.Width) * image.Height > (imaging::Int64(1) << 24)) continue;
        Check(imaging::ChangeImageFormat(image, imaging::ifA8R8G8B8) || image.Format == imaging::ifA8R8G8B8);
      }
    }
  } catch (const imaging::EImagingError&) {
  }
  imaging::FreeImagesInArray(images);
  return 0;
}

}  // namespace

void StartImagingUnits() {
  // The units stay started until the process ends; what they hold then is
  // not a leak of any input, so the leak checker is told to pass it over.
  static rtl::TUnitRunner* runner = [] {
    std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
    const auto& imagingUnits = imaging::ImagingUnits();
    units.insert(units.end(), imagingUnits.begin(), imagingUnits.end());
    TLeakCheckPaused paused;
    auto* r = new rtl::TUnitRunner(units);
    r->Initialize();
    return r;
  }();
  (void)runner;
}

int LoadDds(const uint8_t* data, size_t size) { return Load("dds", data, size); }
int LoadTarga(const uint8_t* data, size_t size) { return Load("tga", data, size); }
int LoadRadiance(const uint8_t* data, size_t size) { return Load("hdr", data, size); }
int LoadPcx(const uint8_t* data, size_t size) { return Load("pcx", data, size); }
// The five portable-map formats share one reader; each takes its own
// magics, so the second byte picks the format.
int LoadPortableMap(const uint8_t* data, size_t size) {
  const char kind = size > 1 ? char(data[1]) : '7';
  const char* ext = kind == '1' || kind == '4'   ? "pbm"
                    : kind == '2' || kind == '5' ? "pgm"
                    : kind == '3' || kind == '6' ? "ppm"
                    : kind == 'F' || kind == 'f' ? "pfm"
                                                 : "pam";
  return Load(ext, data, size);
}
int LoadXpm(const uint8_t* data, size_t size) { return Load("xpm", data, size); }
int LoadTiff(const uint8_t* data, size_t size) { return Load("tif", data, size); }
int LoadJpeg2000(const uint8_t* data, size_t size) {
  // A code stream of empty packets is valid and decodes to zeros of any
  // size the library takes (up to 2 GB of 32-bit samples): 160 bytes stand
  // for 25 megapixels, whose decoding takes OpenJPEG more than the run's
  // time limit under the sanitizers. No check can refuse such a stream
  // without refusing sound large images, so the target passes over the
  // streams whose SIZ announces more than 2^22 pixels that the library
  // would go on to decode; larger ones go to the library, whose size check
  // must refuse them before anything is decoded.
  for (size_t i = 0; i + 14 <= size; ++i)
    if (data[i] == 0xFF && data[i + 1] == 0x51) {
      if (i + 40 > size) break;
      auto be32 = [&](size_t at) {
        return double(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                      data[at + 3]);
      };
      const double pixels = (be32(i + 6) - be32(i + 14)) * (be32(i + 10) - be32(i + 18));
      const double components = double(data[i + 38] << 8 | data[i + 39]);
      if (pixels > double(1 << 22) && components >= 1 && pixels * components * 4 <= double(std::numeric_limits<int32_t>::max()))
        return 0;
      break;
    }
  return Load("jp2", data, size);
}
int LoadPsd(const uint8_t* data, size_t size) {
  return Load(size > 5 && data[5] == 2 ? "psb" : "psd", data, size);
}

}  // namespace fuzz
