/*
 * Loads and saves JPEG images through libjpeg, with the data passing through the current I/O
 * table. Each load or save builds a zero-filled job on the heap that holds the library object, the
 * error trap and a 16 KB transfer buffer, and the library calls back to refill or empty that
 * buffer. Library errors jump back to a setjmp in the Run* functions, which return false; the
 * class methods then raise a C++ exception outside the C frames. The order is fixed: bind the
 * table, install the trap, create the library object, read or set the parameters, then move the
 * rows.
 */
#include "imaging/ImagingJpeg.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include "imaging/ImagingColors.h"
#include "imaging/ImagingUtility.h"
#include "platform/framework/JpegGlue.h"
#include "platform/rtl/Scope.h"

#include <jerror.h>

RTL_IMPLEMENT_CLASS(imaging::TJpegFileFormat)

namespace imaging {

namespace {

// Used for reading and writing alike; DestinationEmpty and DestinationTerm count from it, so it
// must remain the size of both buffers.
constexpr Integer JpegBufferSize = 16384;
// Rows handed to libjpeg in one call.
constexpr Integer RowBatch = 16;

// The library's callbacks run inside its C frames: an exception of the I/O
// table is caught there, kept in Failure, and turned into a library error
// (which jumps back to our setjmp); the caller then raises it again.

struct TJpegSource {
  jpeg_source_mgr Manager;  // first member: reached through cinfo->src
  const TIOCallbacks* IO;
  TImagingHandle Handle;
  // Points to a local of ReadImages, which outlives the library calls; a jump out of them leaves
  // the kept exception intact.
  std::exception_ptr* Failure;
  JOCTET Buffer[JpegBufferSize];
};

struct TJpegDestination {
  jpeg_destination_mgr Manager;  // first member: reached through cinfo->dest
  const TIOCallbacks* IO;
  TImagingHandle Handle;
  std::exception_ptr* Failure;
  JOCTET Buffer[JpegBufferSize];
};

// Calls an I/O routine; an exception is kept and false returned.
template <class Call>
bool GuardedIO(std::exception_ptr* Failure, Call call) noexcept {
  // The library error is raised by the callback after this returns, not in the handler: a jump out
  // of an active catch block would skip the end of the exception's handling.
  try {
    call();
    return true;
  } catch (...) {
    *Failure = std::current_exception();
    return false;
  }
}

// Nothing to prepare: ReadHeader starts with an empty buffer, so the library's first need for data
// calls SourceFill.
extern "C" void SourceInit(j_decompress_ptr) {}

// Refills the buffer from its start and returns TRUE, as the source does not use the library's
// suspension mode. A short read is fine, since the library is told the real count.
extern "C" boolean SourceFill(j_decompress_ptr Info) {
  auto* src = reinterpret_cast<TJpegSource*>(Info->src);
  Integer count = 0;
  if (!GuardedIO(src->Failure, [&] { count = src->IO->Read(src->Handle, src->Buffer, JpegBufferSize); }))
    ERREXIT(Info, JERR_FILE_READ);
  if (count <= 0) {
    // Data that ends early reads as if the end-of-image code followed.
    src->Buffer[0] = 0xFF;
    src->Buffer[1] = JPEG_EOI;
    count = 2;
  }
  src->Manager.next_input_byte = src->Buffer;
  src->Manager.bytes_in_buffer = size_t(count);
  return TRUE;
}

// Skips through the buffer, refilling as needed, without seeking. With 5000 bytes left, a skip of
// 20000 uses those up, loads 16384, passes 15000 of them and leaves 1384.
extern "C" void SourceSkip(j_decompress_ptr Info, long Count) {
  auto* src = reinterpret_cast<TJpegSource*>(Info->src);
  if (Count <= 0) return;
  while (Count > long(src->Manager.bytes_in_buffer)) {
    Count -= long(src->Manager.bytes_in_buffer);
    // Past the end of the data each refill supplies the two end-of-image bytes, so the count still
    // runs down and the loop ends.
    SourceFill(Info);
  }
  src->Manager.next_input_byte += Count;
  src->Manager.bytes_in_buffer -= size_t(Count);
}

// Gives back the bytes read ahead, so the handle stands just past the
// JPEG data.
extern "C" void SourceTerm(j_decompress_ptr Info) {
  // Called by the library from jpeg_finish_decompress, so a decode that failed before that point
  // does not move the handle back.
  auto* src = reinterpret_cast<TJpegSource*>(Info->src);
  const Integer unread = Integer(src->Manager.bytes_in_buffer);
  if (unread > 0 &&
      !GuardedIO(src->Failure, [&] { src->IO->Seek(src->Handle, -unread, smFromCurrent); }))
    ERREXIT(Info, JERR_FILE_READ);
  src->Manager.bytes_in_buffer = 0;
}

// Marks the whole buffer as free; DestinationEmpty uses it again after each write.
extern "C" void DestinationInit(j_compress_ptr Info) {
  auto* dest = reinterpret_cast<TJpegDestination*>(Info->dest);
  dest->Manager.next_output_byte = dest->Buffer;
  dest->Manager.free_in_buffer = JpegBufferSize;
}

extern "C" boolean DestinationEmpty(j_compress_ptr Info) {
  auto* dest = reinterpret_cast<TJpegDestination*>(Info->dest);
  // The library calls this when the buffer is full and expects all of it to be written, whatever
  // free_in_buffer says at that moment.
  if (!GuardedIO(dest->Failure, [&] { dest->IO->Write(dest->Handle, dest->Buffer, JpegBufferSize); }))
    ERREXIT(Info, JERR_FILE_WRITE);
  DestinationInit(Info);
  return TRUE;
}

extern "C" void DestinationTerm(j_compress_ptr Info) {
  auto* dest = reinterpret_cast<TJpegDestination*>(Info->dest);
  // The part filled since the last full write. It may be 0, and then nothing is written.
  const Integer used = JpegBufferSize - Integer(dest->Manager.free_in_buffer);
  if (used > 0 &&
      !GuardedIO(dest->Failure, [&] { dest->IO->Write(dest->Handle, dest->Buffer, used); }))
    ERREXIT(Info, JERR_FILE_WRITE);
}

// ---------------------------------------------------------------------------
// Decoding. The Run* functions hold the setjmp; they and the library calls
// below them keep no C++ object with a destructor alive, so the library's
// error exit may jump back over them.

struct TDecodeJob {
  jpeg_decompress_struct Info;
  gui::TJpegErrorTrap Trap;
  TJpegSource Source;
  // Set once the library object exists, so that the clean-up does not destroy one that was not
  // created.
  bool Created;
  Byte* Bits;  // the image's rows
  // Distance in bytes between the starts of two rows in Bits.
  size_t RowBytes;
};

// Kept out of line so that its locals do not share the frame that called setjmp.
__attribute__((noinline)) void ReadHeader(TDecodeJob* job) {
  // Creating clears the structure except for the error handler and client data. The trap therefore
  // goes in before this call and the source after it.
  jpeg_create_decompress(&job->Info);
  job->Created = true;
  job->Source.Manager.init_source = SourceInit;
  job->Source.Manager.fill_input_buffer = SourceFill;
  job->Source.Manager.skip_input_data = SourceSkip;
  job->Source.Manager.resync_to_restart = jpeg_resync_to_restart;
  job->Source.Manager.term_source = SourceTerm;
  job->Source.Manager.bytes_in_buffer = 0;
  job->Source.Manager.next_input_byte = nullptr;
  job->Info.src = &job->Source.Manager;
  // TRUE makes a file with tables but no image an error.
  jpeg_read_header(&job->Info, TRUE);
  // Set after the header is read, because reading it fills in the default decoding parameters.
  job->Info.scale_num = 1;
  job->Info.scale_denom = 1;
  job->Info.do_block_smoothing = TRUE;
}

// False means the library jumped back here; the reason is then in the trap's message or in the
// kept exception.
bool RunReadHeader(TDecodeJob* job) {
  if (setjmp(job->Trap.Jump)) return false;
  ReadHeader(job);
  return true;
}

// The image buffer, row size and output colour space must be set before this runs, as starting the
// decompressor fixes the output format.
__attribute__((noinline)) void ReadRows(TDecodeJob* job) {
  jpeg_decompress_struct* info = &job->Info;
  jpeg_start_decompress(info);
  JSAMPROW rows[RowBatch];
  // The library may deliver fewer rows than it was offered, so the row pointers are worked out
  // again from output_scanline on each pass.
  while (info->output_scanline < info->output_height) {
    JDIMENSION n = 0;
    for (; n < JDIMENSION(RowBatch) && info->output_scanline + n < info->output_height; ++n)
      rows[n] = job->Bits + size_t(info->output_scanline + n) * job->RowBytes;
    jpeg_read_scanlines(info, rows, n);
  }
  // Also ends the source, which gives unread bytes back to the handle.
  jpeg_finish_decompress(info);
}

bool RunReadRows(TDecodeJob* job) {
  // A new jump target is needed here: the one set in RunReadHeader died when that function
  // returned.
  if (setjmp(job->Trap.Jump)) return false;
  ReadRows(job);
  return true;
}

// ---------------------------------------------------------------------------
// Encoding

struct TEncodeJob {
  jpeg_compress_struct Info;
  gui::TJpegErrorTrap Trap;
  TJpegDestination Destination;
  bool Created;
  const Byte* Bits;
  size_t RowBytes;
  JDIMENSION Width, Height;
  bool Gray;
  int Quality;
  bool Progressive;
  // False leaves the density fields at the library's defaults.
  bool HasDensity;
  UINT16 XDensity, YDensity;
};

// Runs the whole save in the order the library needs, with the source rows read directly from the
// image's memory.
__attribute__((noinline)) void Compress(TEncodeJob* job) {
  jpeg_compress_struct* info = &job->Info;
  jpeg_create_compress(info);
  job->Created = true;
  job->Destination.Manager.init_destination = DestinationInit;
  job->Destination.Manager.empty_output_buffer = DestinationEmpty;
  job->Destination.Manager.term_destination = DestinationTerm;
  info->dest = &job->Destination.Manager;
  // The library takes colour pixels in the library's own B, G, R order.
  const J_COLOR_SPACE space = job->Gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Must come before jpeg_set_defaults, which picks the file's colour space from it.
  info->in_color_space = space;
  // Resets the coding parameters, so quality, progression and density have to follow it.
  jpeg_set_defaults(info);
  // TRUE keeps the quantisation values within the 8-bit range of baseline JPEG at low qualities.
  jpeg_set_quality(info, job->Quality, TRUE);
  if (job->Progressive) jpeg_simple_progression(info);
  info->image_width = job->Width;
  info->image_height = job->Height;
  info->input_components = job->Gray ? 1 : 3;
  info->in_color_space = space;
  if (job->HasDensity) {
    info->density_unit = 2;  // dots per centimetre
    info->X_density = job->XDensity;
    info->Y_density = job->YDensity;
  }
  // TRUE writes all the tables, which makes the file complete in itself.
  jpeg_start_compress(info, TRUE);
  JSAMPROW rows[RowBatch];
  while (info->next_scanline < info->image_height) {
    JDIMENSION n = 0;
    for (; n < JDIMENSION(RowBatch) && info->next_scanline + n < info->image_height; ++n)
      rows[n] = const_cast<JSAMPROW>(job->Bits + size_t(info->next_scanline + n) * job->RowBytes);
    jpeg_write_scanlines(info, rows, n);
  }
  // Writes the remaining data and the end marker, then calls DestinationTerm for the last part of
  // the buffer.
  jpeg_finish_compress(info);
}

bool RunCompress(TEncodeJob* job) {
  if (setjmp(job->Trap.Jump)) return false;
  Compress(job);
  return true;
}

// A failed library call: the I/O table's own exception when it caused it,
// else the library's message.
[[noreturn]] void RaiseJpegFailure(const std::exception_ptr& failure, const char* message) {
  // The kept exception goes first because the library's message would merely say that reading or
  // writing failed.
  if (failure) std::rethrow_exception(failure);
  throw EImagingError(message);
}

// Rounds to a whole number and holds it in 1..65535, the range of a 16-bit density that is not 0:
// 28.35 becomes 28, 0.3 becomes 1 and 70000 becomes 65535.
UINT16 DensityValue(Single dotsPerCm) {
  const double v = std::nearbyint(double(dotsPerCm));
  return UINT16(v < 1 ? 1 : (v > 65535 ? 65535 : v));
}

}  // namespace

// ---------------------------------------------------------------------------
// TJpegFileFormat

void TJpegFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Joint Photographic Experts Group Image";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifGray8, ifR8G8B8};
  // These defaults are set before the addresses of the fields are registered as options.
  FQuality = 90;
  FProgressive = 0;
  SetMasks("*.jpg,*.jpeg,*.jfif,*.jpe,*.jif");
  RegisterOption(ImagingJpegQuality, &FQuality);
  RegisterOption(ImagingJpegProgressive, &FProgressive);
}

// Stores a copy of the table in the context. The jobs point to that copy, so it must be bound
// before a job is set up.
void TJpegFileFormat::BindJpegIO(const TIOCallbacks& IO) { ImagingContext().JpegIO = IO; }

// Does nothing here; ReadImages calls it with the size from the header before the image is
// allocated.
void TJpegFileFormat::CheckStreamSize(Cardinal, Cardinal) {}

// Looks for the bytes FF D8 that start a JPEG stream and moves the handle back by the count really
// read. Data shorter than 10 bytes does not match.
Boolean TJpegFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  const TIOCallbacks& io = GetCurrentIO();
  Byte buffer[10] = {};
  const Integer read = io.Read(Handle, buffer, sizeof buffer);
  io.Seek(Handle, -read, smFromCurrent);
  return read == Integer(sizeof buffer) && buffer[0] == 0xFF && buffer[1] == 0xD8;
}

// OptionValue gives a reference, so a quality outside 1..100 is replaced where it is stored, by
// 90.
void TJpegFileFormat::ValidateOptions() {
  Integer& quality = OptionValue(ImagingJpegQuality, FQuality);
  if (quality < 1 || quality > 100) quality = 90;
}

// Both targets are among the supported formats; colour images, with or without alpha, become
// 24-bit.
void TJpegFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  ChangeImageFormat(Image, Info.HasGray ? ifGray8 : ifR8G8B8);
}

// Gives one image, so the request for the first image alone changes nothing. Returns false for a
// colour space it does not handle and raises for a failed read, decode or allocation.
Boolean TJpegFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  BindJpegIO(GetCurrentIO());
  Images.assign(1, TImageData{});
  std::exception_ptr failure;
  auto job = std::make_unique<TDecodeJob>();  // zero-filled
  job->Source.IO = &ImagingContext().JpegIO;
  job->Source.Handle = Handle;
  job->Source.Failure = &failure;
  // Comes before the library object is created, since creating it can already report an error.
  gui::InstallJpegErrorTrap(reinterpret_cast<j_common_ptr>(&job->Info), &job->Trap);

  struct TRelease {
    TDecodeJob* Job;
    ~TRelease() {
      if (Job->Created) jpeg_destroy_decompress(&Job->Info);
    }
  } release{job.get()};

  // Frees the image on an exception and on the plain return of false below, until it is dismissed
  // at the end.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  if (!RunReadHeader(job.get())) RaiseJpegFailure(failure, job->Trap.Message);

  TImageDataFormat format;
  // After the header this holds the library's choice: RGB for YCbCr files and CMYK for YCCK ones.
  switch (job->Info.out_color_space) {
    case JCS_GRAYSCALE:
      format = ifGray8;
      break;
    case JCS_RGB:
      // Colour pixels arrive in the library's B, G, R order, for YCbCr
      // and RGB files alike.
      job->Info.out_color_space = JCS_EXT_BGR;
      format = ifR8G8B8;
      break;
    case JCS_CMYK:
      // Four bytes a pixel, the same as CMYK, so the rows are decoded into the image itself and
      // converted there.
      format = ifA8R8G8B8;
      break;
    default:
      return false;
  }
  CheckStreamSize(job->Info.image_width, job->Info.image_height);
  TImageData& image = Images[0];
  if (!CreateImage(Integer(job->Info.image_width), Integer(job->Info.image_height), format, image))
    RaiseImagingError("JPEG image of %d x %d pixels cannot be held.",
                      {Integer(job->Info.image_width), Integer(job->Info.image_height)});
  // Progressive and other multi-scan files are decoded through a buffer of
  // every coefficient of the image (at most 128 bytes a block of 8 x 8
  // samples a component), which libjpeg allocates itself.
  if (jpeg_has_multiple_scans(&job->Info))
    RequireLoadMemory(SizeProduct({job->Info.num_components, (Int64(job->Info.image_width) + 7) / 8,
                                   (Int64(job->Info.image_height) + 7) / 8, 128}));
  job->Bits = static_cast<Byte*>(image.Bits);
  // Rows lie next to each other without padding: 5 pixels of R8G8B8 take 15 bytes.
  job->RowBytes = size_t(image.Width) * size_t(imaging::GetFormatInfo(format)->BytesPerPixel);
  // Every error while decoding is reported: an image of which only some
  // rows were decoded is never returned as loaded.
  if (!RunReadRows(job.get())) RaiseJpegFailure(failure, job->Trap.Message);

  if (format == ifA8R8G8B8) {
    // Adobe CMYK is stored inverted.
    Byte* p = job->Bits;
    for (Integer i = 0; i < image.Width * image.Height; ++i, p += 4) {
      Byte r, g, b;
      // The four samples are read before the pixel is overwritten, which makes the conversion in
      // place possible. A stored 255 means no ink and is passed on as 0.
      CmykToRgb(Byte(255 - p[0]), Byte(255 - p[1]), Byte(255 - p[2]), Byte(255 - p[3]), r, g, b);
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = 255;
    }
  }
  const jpeg_decompress_struct& info = job->Info;
  // Unit 0 gives just an aspect ratio, so it yields no physical size. Without a JFIF marker the
  // fields hold library defaults, not data from the file.
  if (info.saw_JFIF_marker && info.density_unit > 0 && info.X_density > 0 && info.Y_density > 0)
    Metadata()->SetPhysicalPixelSize(info.density_unit == 2 ? ruDpcm : ruDpi, false,
                                     Single(info.X_density), Single(info.Y_density), 0);
  freeOnFailure.Dismiss();
  return true;
}

Boolean TJpegFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                     Integer Index) {
  BindJpegIO(GetCurrentIO());
  TImageData savable;
  Boolean mustFree;
  // mustFree tells whether savable has to be released here. Its guard is declared before the job,
  // so the pixels outlive the compressor that reads them.
  if (!MakeSavable(Images[size_t(Index)], savable, mustFree)) return false;
  struct TReleaseSavable {
    TImageData& Image;
    Boolean Free;
    ~TReleaseSavable() {
      if (Free) ReleaseImage(Image);
    }
  } releaseSavable{savable, mustFree};

  std::exception_ptr failure;
  auto job = std::make_unique<TEncodeJob>();  // zero-filled
  job->Destination.IO = &ImagingContext().JpegIO;
  job->Destination.Handle = Handle;
  job->Destination.Failure = &failure;
  gui::InstallJpegErrorTrap(reinterpret_cast<j_common_ptr>(&job->Info), &job->Trap);
  struct TRelease {
    TEncodeJob* Job;
    ~TRelease() {
      if (Job->Created) jpeg_destroy_compress(&Job->Info);
    }
  } release{job.get()};

  // The format settles how the rows are read: one byte a pixel for Gray8, otherwise three.
  job->Gray = savable.Format == ifGray8;
  job->Bits = static_cast<const Byte*>(savable.Bits);
  job->RowBytes = size_t(savable.Width) * (job->Gray ? 1 : 3);
  job->Width = JDIMENSION(savable.Width);
  job->Height = JDIMENSION(savable.Height);
  job->Quality = OptionValue(ImagingJpegQuality, FQuality);
  job->Progressive = OptionValue(ImagingJpegProgressive, FProgressive) != 0;
  Single x, y;
  // Asked for in dots per centimetre to match the density unit that Compress writes.
  if (Metadata()->GetPhysicalPixelSize(ruDpcm, x, y, true, 0)) {
    job->HasDensity = true;
    job->XDensity = DensityValue(x);
    job->YDensity = DensityValue(y);
  }
  if (!RunCompress(job.get())) RaiseJpegFailure(failure, job->Trap.Message);
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingJpeg() { RegisterFileFormatClass(&TJpegFileFormat::StaticClass()); }
// Nothing is released here; the jobs free their library objects themselves.
void FinalizeImagingJpeg() {}

}  // namespace imaging
