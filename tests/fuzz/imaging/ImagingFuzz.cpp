#include "ImagingFuzz.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "tests/fuzz/support/FuzzStart.h"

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
  imaging::TLoadMemoryLimitScope limit(FuzzLoadMemoryLimit);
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

void StartImagingUnits() { StartUnitsForProcess({rtl::RtlUnits(), imaging::ImagingUnits()}); }

int LoadBmp(const uint8_t* data, size_t size) { return Load("bmp", data, size); }
int LoadJpeg(const uint8_t* data, size_t size) { return Load("jpg", data, size); }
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
int LoadJpeg2000(const uint8_t* data, size_t size) { return Load("jp2", data, size); }
int LoadPsd(const uint8_t* data, size_t size) {
  return Load(size > 5 && data[5] == 2 ? "psb" : "psd", data, size);
}

}  // namespace fuzz
