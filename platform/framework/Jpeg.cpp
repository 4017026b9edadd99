#include "platform/framework/Jpeg.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

RTL_IMPLEMENT_CLASS(gui::TJPEGImage)

namespace gui {

namespace {

// Everything libjpeg touches lives in this plain record, so its error exit
// can jump back over C frames only: no C++ object is alive between the
// setjmp in RunCompress and the library's calls.
struct TCompressJob {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errmgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  FILE* file;
  const uint8_t* pixels;
  size_t stride;
  int bytesPerPixel;
  unsigned width;
  unsigned height;
  int quality;
  bool created;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* job = reinterpret_cast<TCompressJob*>(cinfo->client_data);
  (*cinfo->err->format_message)(cinfo, job->message);
  std::longjmp(job->jump, 1);
}

// Warnings are not errors; libjpeg's default prints them to stderr.
extern "C" void JpegOutputMessage(j_common_ptr) {}

__attribute__((noinline)) void Compress(TCompressJob* job) {
  jpeg_compress_struct* c = &job->cinfo;
  jpeg_create_compress(c);
  job->created = true;
  jpeg_stdio_dest(c, job->file);
  c->image_width = job->width;
  c->image_height = job->height;
  c->input_components = 3;
  c->in_color_space = job->bytesPerPixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  if (job->bytesPerPixel == 4) c->input_components = 4;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, job->quality, TRUE);
  jpeg_start_compress(c, TRUE);
  JSAMPROW rows[16];
  while (c->next_scanline < c->image_height) {
    unsigned n = 0;
    for (; n < 16 && c->next_scanline + n < c->image_height; ++n)
      rows[n] = const_cast<JSAMPROW>(job->pixels + size_t(c->next_scanline + n) * job->stride);
    jpeg_write_scanlines(c, rows, n);
  }
  jpeg_finish_compress(c);
}

bool RunCompress(TCompressJob* job) {
  job->cinfo.err = jpeg_std_error(&job->errmgr);
  job->errmgr.error_exit = JpegErrorExit;
  job->errmgr.output_message = JpegOutputMessage;
  job->cinfo.client_data = job;
  if (setjmp(job->jump)) return false;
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
  FILE* file = std::fopen(FileName.c_str(), "wb");
  if (!file)
    throw rtl::EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
  TCompressJob job{};
  job.file = file;
  job.pixels = FBitmap->ScanLine(0);
  job.stride = FBitmap->RowStride();
  job.bytesPerPixel = PixelFormatBits(FBitmap->PixelFormat()) / 8;
  job.width = unsigned(FBitmap->Width());
  job.height = unsigned(FBitmap->Height());
  job.quality = FQuality;
  const bool ok = RunCompress(&job);
  if (job.created) jpeg_destroy_compress(&job.cinfo);
  const bool closed = std::fclose(file) == 0;
  if (ok && closed) return;
  const std::string reason = ok ? std::string(std::strerror(errno)) : std::string(job.message);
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
