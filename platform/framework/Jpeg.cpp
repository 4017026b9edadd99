#include "platform/framework/Jpeg.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/framework/JpegGlue.h"

RTL_IMPLEMENT_CLASS(gui::TJPEGImage)

namespace gui {

namespace {

// Everything libjpeg touches lives in this plain record, so its error exit
// can jump back over C frames only: no C++ object is alive between the
// setjmp in RunCompress and the library's calls.
struct TCompressJob {
  jpeg_compress_struct cinfo;
  TJpegErrorTrap trap;
  FILE* file;
  const uint8_t* pixels;
  size_t stride;
  J_COLOR_SPACE colorSpace;
  int bytesPerPixel;
  unsigned width;
  unsigned height;
  unsigned availableRows;
  const uint8_t* blackRow;
  int quality;
  bool created;
};

__attribute__((noinline)) void Compress(TCompressJob* job) {
  jpeg_compress_struct* c = &job->cinfo;
  jpeg_create_compress(c);
  job->created = true;
  jpeg_stdio_dest(c, job->file);
  c->image_width = job->width;
  c->image_height = job->height;
  c->input_components = job->bytesPerPixel;
  c->in_color_space = job->colorSpace;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, job->quality, TRUE);
  jpeg_start_compress(c, TRUE);
  JSAMPROW rows[16];
  while (c->next_scanline < c->image_height) {
    unsigned n = 0;
    for (; n < 16 && c->next_scanline + n < c->image_height; ++n) {
      const unsigned y = c->next_scanline + n;
      rows[n] = const_cast<JSAMPROW>(y < job->availableRows ? job->pixels + size_t(y) * job->stride
                                                            : job->blackRow);
    }
    jpeg_write_scanlines(c, rows, n);
  }
  jpeg_finish_compress(c);
}

bool RunCompress(TCompressJob* job) {
  InstallJpegErrorTrap(reinterpret_cast<j_common_ptr>(&job->cinfo), &job->trap);
  if (setjmp(job->trap.Jump)) return false;
  Compress(job);
  return true;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetCompressionQuality(int Value) {
  FQuality = TJPEGQualityRange(Value < 1 ? 1 : Value > 100 ? 100 : Value);
}

void TJPEGImage::Assign(rtl::TPersistent* Source) {
  const TBitmap* src = nullptr;
  if (Source && Source->Is<TBitmap>()) {
    src = static_cast<const TBitmap*>(Source);
  } else if (Source && Source->Is<TJPEGImage>()) {
    auto* other = static_cast<TJPEGImage*>(Source);
    if (other == this) return;
    FQuality = other->FQuality;
    src = other->FBitmap.get();
  } else {
    inherited::Assign(Source);
    return;
  }
  if (!src) {
    FBitmap.reset();
  } else {
    const int bits = PixelFormatBits(src->PixelFormat());
    if (bits != 24 && bits != 32)
      throw EInvalidGraphic("Only 24- and 32-bit bitmaps can be compressed to JPEG");
    if (!FBitmap) FBitmap.reset(rtl::Create<TBitmap>());
    FBitmap->Assign(const_cast<TBitmap*>(src));
  }
  Changed();
}

void TJPEGImage::SaveToFile(const std::string& FileName) {
  if (GetEmpty()) throw EInvalidGraphic("Cannot save an empty JPEG image");
  const bool wide = PixelFormatBits(FBitmap->PixelFormat()) == 32;
  WriteJpegFile(FileName, FBitmap->ScanLine(0), FBitmap->RowStride(), FBitmap->Width(),
                FBitmap->Height(), FBitmap->Height(), wide ? jplBGRX : jplBGR, FQuality);
}

void WriteJpegFile(const std::string& FileName, const uint8_t* Pixels, size_t Stride,
                   Integer Width, Integer Height, Integer AvailableRows, TJpegPixelLayout Layout,
                   Integer Quality) {
  if (Width <= 0 || Height <= 0) throw EInvalidGraphic("Cannot save an empty JPEG image");
  const int bytesPerPixel = Layout == jplBGRX ? 4 : 3;
  std::vector<uint8_t> black;
  if (AvailableRows < Height) black.assign(size_t(Width) * size_t(bytesPerPixel), 0);
  FILE* file = std::fopen(FileName.c_str(), "wb");
  if (!file)
    throw rtl::EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
  // libjpeg hands over 4 KB at a time; writing in larger blocks saves most
  // of the system calls.
  std::setvbuf(file, nullptr, _IOFBF, size_t(64) << 10);
  TCompressJob job{};
  job.file = file;
  job.pixels = Pixels;
  job.stride = Stride;
  job.colorSpace = Layout == jplRGB ? JCS_RGB : Layout == jplBGR ? JCS_EXT_BGR : JCS_EXT_BGRX;
  job.bytesPerPixel = bytesPerPixel;
  job.width = unsigned(Width);
  job.height = unsigned(Height);
  job.availableRows = unsigned(AvailableRows < 0 ? 0 : AvailableRows);
  job.blackRow = black.data();
  job.quality = Quality < 1 ? 1 : Quality > 100 ? 100 : Quality;
  const bool ok = RunCompress(&job);
  if (job.created) jpeg_destroy_compress(&job.cinfo);
  const bool closed = std::fclose(file) == 0;
  if (ok && closed) return;
  const std::string reason = ok ? std::string(std::strerror(errno)) : std::string(job.trap.Message);
  std::remove(FileName.c_str());
  throw EJPEG("JPEG error: " + reason);
}

void TJPEGImage::SetWidth(Integer) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}
void TJPEGImage::SetHeight(Integer) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

Integer TJPEGImage::GetWidth() const { return FBitmap ? FBitmap->Width() : 0; }
Integer TJPEGImage::GetHeight() const { return FBitmap ? FBitmap->Height() : 0; }
bool TJPEGImage::GetEmpty() const { return !FBitmap || FBitmap->Empty(); }

}  // namespace gui
