/*
 * Compresses bitmap pixels to JPEG and decodes JPEG data into a 24-bit bitmap through libjpeg, for
 * a picture class and for callers that hold raw rows. A save either passes on the JPEG bytes kept
 * in FData or runs the pixels through a TCompressJob, into memory or into an open file. A load
 * fills a new bitmap through a TDecompressJob and keeps the source bytes beside it. FData belongs
 * to the current picture and quality, so the methods that change either one clear or replace it.
 * In both directions the error trap goes in first, setjmp follows, and the library object is
 * destroyed after the run if it was created.
 */
#include "platform/framework/Jpeg.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/framework/JpegGlue.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(gui::TJPEGImage)

namespace gui {

namespace {

// Everything libjpeg touches lives in this plain record, so its error exit
// can jump back over C frames only: no C++ object is alive between the
// setjmp in RunCompress and the library's calls.
struct TCompressJob {
  jpeg_compress_struct cinfo;
  TJpegErrorTrap trap;
  TJpegFileDest fileDest;
  int file = -1;  // -1: into memory
  JOCTET* fileBuffer;
  size_t fileBufferSize;
  unsigned char* outBuffer;
  unsigned long outSize;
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

// Kept out of line so that its locals live in a frame of their own, below the one setjmp returns
// to. Any library call here may leave by longjmp, so cleaning up is the caller's work.
__attribute__((noinline)) void Compress(TCompressJob* job) {
  jpeg_compress_struct* c = &job->cinfo;
  jpeg_create_compress(c);
  // Set once the create call has returned; if that call itself fails, the jump skips this line and
  // the caller destroys nothing.
  job->created = true;
  if (job->file >= 0) JpegFileDest(c, &job->fileDest, job->file, job->fileBuffer, job->fileBufferSize);
  else jpeg_mem_dest(c, &job->outBuffer, &job->outSize);
  // The input format comes before jpeg_set_defaults, which reads in_color_space, and the quality
  // after it, because the defaults bring quantization tables of their own.
  c->image_width = job->width;
  c->image_height = job->height;
  c->input_components = job->bytesPerPixel;
  c->in_color_space = job->colorSpace;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, job->quality, TRUE);
  jpeg_start_compress(c, TRUE);
  JSAMPROW rows[16];
  while (c->next_scanline < c->image_height) {
    // Offers up to 16 rows a turn: a height of 20 goes as 16 and then 4. The library advances
    // next_scanline by the rows it took, so a row it left is offered again.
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

// False means the library jumped back here, with its text in trap.Message. The trap is installed
// before the create call, which already reports its errors through cinfo.err.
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
  // Clamped while still an int: 300 becomes 100, where narrowing it to uint8_t first would give
  // 44.
  const auto q = TJPEGQualityRange(Value < 1 ? 1 : Value > 100 ? 100 : Value);
  // An unchanged quality keeps FData, so a loaded picture is still saved with its original bytes.
  if (q == FQuality) return;
  FQuality = q;
  // The pixels are compressed again at the new quality.
  if (FBitmap) FData.clear();
}

void TJPEGImage::Assign(rtl::TPersistent* Source) {
  const TBitmap* src = nullptr;
  if (Source && Source->Is<TBitmap>()) {
    src = static_cast<const TBitmap*>(Source);
  } else if (Source && Source->Is<TJPEGImage>()) {
    auto* other = static_cast<TJPEGImage*>(Source);
    if (other == this) return;
    // Quality, data and pixels are taken over together, so a copy of a loaded picture saves the
    // same bytes as its source.
    FQuality = other->FQuality;
    FData = other->FData;
    if (!other->FBitmap) {
      FBitmap.reset();
    } else {
      if (!FBitmap) FBitmap.reset(rtl::Create<TBitmap>());
      FBitmap->Assign(other->FBitmap.get());
    }
    Changed();
    return;
  } else {
    inherited::Assign(Source);
    return;
  }
  FData.clear();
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
  // Known JPEG data takes the base class's way out. Otherwise the pixels are compressed straight
  // into the file, and FData stays empty.
  if (!FData.empty()) {
    inherited::SaveToFile(FileName);
    return;
  }
  if (GetEmpty()) throw EInvalidGraphic("Cannot save an empty JPEG image");
  const bool wide = PixelFormatBits(FBitmap->PixelFormat()) == 32;
  WriteJpegFile(FileName, FBitmap->ScanLine(0), FBitmap->RowStride(), FBitmap->Width(),
                FBitmap->Height(), FBitmap->Height(), wide ? jplBGRX : jplBGR, FQuality);
}

namespace {

// Compresses the rows into the open file; false with the reason in Error
// when libjpeg or the file refused.
bool CompressToFile(rtl::THandle File, const std::string& FileName, const uint8_t* Pixels, size_t Stride,
                    Integer Width, Integer Height, Integer AvailableRows, TJpegPixelLayout Layout,
                    Integer Quality, std::string& Error) {
  const int bytesPerPixel = Layout == jplBGRX ? 4 : 3;
  std::vector<uint8_t> black;
  // Needed just when some rows are missing. With AvailableRows at Height or above the vector stays
  // empty, and Compress never reaches blackRow.
  if (AvailableRows < Height) black.assign(size_t(Width) * size_t(bytesPerPixel), 0);
  // libjpeg hands over 4 KB at a time; writing in larger blocks saves most
  // of the system calls.
  std::vector<JOCTET> buffer(size_t(64) << 10);
  TCompressJob job{};
  job.file = File;
  job.fileBuffer = buffer.data();
  job.fileBufferSize = buffer.size();
  job.pixels = Pixels;
  job.stride = Stride;
  job.colorSpace = Layout == jplRGB ? JCS_RGB : Layout == jplBGR ? JCS_EXT_BGR : JCS_EXT_BGRX;
  job.bytesPerPixel = bytesPerPixel;
  job.width = unsigned(Width);
  job.height = unsigned(Height);
  // A negative count means that no row is available; cast directly, -1 would become a huge
  // unsigned number and every row would be read from Pixels.
  job.availableRows = unsigned(AvailableRows < 0 ? 0 : AvailableRows);
  job.blackRow = black.data();
  job.quality = Quality < 1 ? 1 : Quality > 100 ? 100 : Quality;
  const bool ok = RunCompress(&job);
  if (job.created) jpeg_destroy_compress(&job.cinfo);
  if (ok) return true;
  // The system's error code is looked at first because it says more than libjpeg's general write
  // message. It is 0 when the failure came from the library, as the job starts zeroed.
  if (job.fileDest.Error != 0)
    Error = "Cannot write file \"" + FileName + "\". " + rtl::SysErrorMessage(job.fileDest.Error);
  else
    Error = "JPEG error: " + std::string(job.trap.Message);
  return false;
}

}  // namespace

void WriteJpegFile(const std::string& FileName, const uint8_t* Pixels, size_t Stride,
                   Integer Width, Integer Height, Integer AvailableRows, TJpegPixelLayout Layout,
                   Integer Quality) {
  // Also guards the casts to unsigned in CompressToFile, where a negative size would turn into a
  // huge one.
  if (Width <= 0 || Height <= 0) throw EInvalidGraphic("Cannot save an empty JPEG image");
  // Written anew: a save that fails leaves the file that was there whole.
  rtl::TFileSave save(FileName);
  std::string error;
  if (!CompressToFile(save.Handle(), FileName, Pixels, Stride, Width, Height, AvailableRows, Layout, Quality, error))
    throw EJPEG(error);
  save.Commit();
}

void WriteJpegTo(rtl::THandle File, const std::string& FileName, const uint8_t* Pixels, size_t Stride,
                 Integer Width, Integer Height, Integer AvailableRows, TJpegPixelLayout Layout,
                 Integer Quality) {
  if (Width <= 0 || Height <= 0) throw EInvalidGraphic("Cannot save an empty JPEG image");
  std::string error;
  if (!CompressToFile(File, FileName, Pixels, Stride, Width, Height, AvailableRows, Layout, Quality, error))
    throw EJPEG(error);
}

namespace {

struct TDecompressJob {
  jpeg_decompress_struct cinfo;
  TJpegErrorTrap trap;
  const unsigned char* data;
  unsigned long size;
  // Sizes the target once the header is read; where row y goes.
  bool (*prepare)(void* target, unsigned width, unsigned height);
  uint8_t* (*row)(void* target, unsigned y);
  void* target;
  bool created;
};

// False without a jump means that prepare refused the size; the half-done decompressor is then
// left for the caller to destroy.
__attribute__((noinline)) bool Decompress(TDecompressJob* job) {
  jpeg_decompress_struct* d = &job->cinfo;
  jpeg_create_decompress(d);
  job->created = true;
  jpeg_mem_src(d, job->data, job->size);
  jpeg_read_header(d, TRUE);
  // Must stand between reading the header, which picks a default colour space, and starting, which
  // fixes the output. BGR is the byte order of the pf24bit rows being filled.
  d->out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(d);
  if (!job->prepare(job->target, d->output_width, d->output_height)) return false;
  while (d->output_scanline < d->output_height) {
    JSAMPROW row = job->row(job->target, d->output_scanline);
    jpeg_read_scanlines(d, &row, 1);
  }
  jpeg_finish_decompress(d);
  return true;
}

bool RunDecompress(TDecompressJob* job) {
  InstallJpegErrorTrap(reinterpret_cast<j_common_ptr>(&job->cinfo), &job->trap);
  if (setjmp(job->trap.Jump)) return false;
  return Decompress(job);
}

// The bitmap a decoder fills.
struct TDecodeTarget {
  TBitmap* Bitmap;
  std::string Error;
};

bool PrepareTarget(void* target, unsigned width, unsigned height) {
  auto* t = static_cast<TDecodeTarget*>(target);
  // The limit is 268,435,456 pixels: 16384 x 16384 just passes, and one more column is refused.
  // The product is taken in size_t so that it cannot wrap at 32 bits.
  if (size_t(width) * size_t(height) > (size_t(1) << 28)) {
    t->Error = "Image too large";
    return false;
  }
  // An exception is turned into false here so that LoadFromStream still gets to destroy the
  // decompressor.
  try {
    t->Bitmap->SetPixelFormat(pf24bit);
    t->Bitmap->SetSize(Integer(width), Integer(height));
  } catch (const std::exception& e) {
    t->Error = e.what();
    return false;
  }
  return true;
}

uint8_t* TargetRow(void* target, unsigned y) {
  return static_cast<TDecodeTarget*>(target)->Bitmap->ScanLine(Integer(y));
}

}  // namespace

void TJPEGImage::LoadFromStream(rtl::TStream* Stream) {
  const rtl::Int64 left = Stream->Size() - Stream->Position();
  if (left <= 0 || left > (rtl::Int64(1) << 31)) throw EJPEG("JPEG error: no JPEG data");
  std::string data(size_t(left), '\0');
  Stream->ReadBuffer(data.data(), rtl::NativeInt(left));
  // Decoded into a separate bitmap, so data that fails to decode leaves the present picture and
  // its FData as they were.
  auto bitmap = rtl::CreateOwned<TBitmap>();
  TDecodeTarget target{bitmap.get(), {}};
  auto job = std::make_unique<TDecompressJob>();
  job->data = reinterpret_cast<const unsigned char*>(data.data());
  job->size = static_cast<unsigned long>(data.size());
  job->prepare = &PrepareTarget;
  job->row = &TargetRow;
  job->target = &target;
  const bool ok = RunDecompress(job.get());
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  // A refusal by PrepareTarget leaves its reason in target.Error; an error from libjpeg leaves its
  // own in trap.Message.
  if (!ok) throw EJPEG("JPEG error: " + (target.Error.empty() ? std::string(job->trap.Message) : target.Error));
  FBitmap = std::move(bitmap);
  FData = std::move(data);
  Changed();
}

void TJPEGImage::SaveToStream(rtl::TStream* Stream) {
  if (FData.empty()) {
    // An empty picture writes nothing and raises nothing, unlike SaveToFile.
    if (GetEmpty()) return;
    const bool wide = PixelFormatBits(FBitmap->PixelFormat()) == 32;
    auto job = std::make_unique<TCompressJob>();
    job->pixels = FBitmap->ScanLine(0);
    job->stride = FBitmap->RowStride();
    job->colorSpace = wide ? JCS_EXT_BGRX : JCS_EXT_BGR;
    job->bytesPerPixel = wide ? 4 : 3;
    job->width = unsigned(FBitmap->Width());
    job->height = unsigned(FBitmap->Height());
    job->availableRows = job->height;
    job->quality = FQuality;
    const bool ok = RunCompress(job.get());
    // The final buffer and size are read after a finished run. Keeping the bytes in FData lets the
    // next save skip the compression.
    if (ok && job->outBuffer) FData.assign(reinterpret_cast<const char*>(job->outBuffer), job->outSize);
    if (job->created) jpeg_destroy_compress(&job->cinfo);
    std::free(job->outBuffer);
    if (!ok) throw EJPEG(std::string("JPEG error: ") + job->trap.Message);
  }
  Stream->WriteBuffer(FData.data(), rtl::NativeInt(FData.size()));
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& R) {
  if (FBitmap) FBitmap->Draw(ACanvas, R);
}

void TJPEGImage::AssignTo(rtl::TPersistent* Dest) {
  if (Dest && Dest->Is<TBitmap>()) {
    static_cast<TBitmap*>(Dest)->Assign(FBitmap.get());
    return;
  }
  inherited::AssignTo(Dest);
}

void InitializeJpeg() {
  TPicture::RegisterFileFormat("jpeg", "JPEG Image File", &TJPEGImage::StaticClass());
  TPicture::RegisterFileFormat("jpg", "JPEG Image File", &TJPEGImage::StaticClass());
}

void TJPEGImage::SetWidth(Integer) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}
void TJPEGImage::SetHeight(Integer) {
  throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

Integer TJPEGImage::GetWidth() const { return FBitmap ? FBitmap->Width() : 0; }
Integer TJPEGImage::GetHeight() const { return FBitmap ? FBitmap->Height() : 0; }
// A bitmap that exists but is itself empty counts as no picture.
bool TJPEGImage::GetEmpty() const { return !FBitmap || FBitmap->Empty(); }

}  // namespace gui
