#include "app/PyramidBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/TileEncoders.h"
#include "imaging/Imaging.h"
#include "platform/framework/JpegGlue.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace app {

namespace {

// More threads than this gain nothing: a row pair of a 1000000-pixel-wide
// level has fewer merges than the pool has threads at the coarser levels,
// and the finest ones are bound by the disk.
constexpr Integer MaxMergeThreads = 32;

// A tile a Split writes is at most a few megabytes (1024 x 1024 pixels of
// noise at quality 100); a file at a tile's name that is far larger is
// none, and is not read.
constexpr size_t MaxTileBytes = size_t(64) << 20;

Integer DefaultThreadCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp<Integer>(Integer(n), 1, MaxMergeThreads);
}

// The five images of one merge, released whatever happens.
struct TMergeImages {
  imaging::TImageData Mosaic;
  imaging::TImageData Sources[4];
  TMergeImages() {
    imaging::ZeroImage(Mosaic);
    for (imaging::TImageData& source : Sources) imaging::ZeroImage(source);
  }
  ~TMergeImages() {
    imaging::ReleaseImage(Mosaic);
    for (imaging::TImageData& source : Sources) imaging::ReleaseImage(source);
  }
  TMergeImages(const TMergeImages&) = delete;
  TMergeImages& operator=(const TMergeImages&) = delete;
};

// One merge: the four finer tiles (TL, TR, BL, BR) and the new tile.
struct TMergeJob {
  std::string Names[5];
  bool Saved = false;
  bool Done = false;
  std::exception_ptr Error;
};

// The four finer tiles of a merge decoded by libjpeg straight into their
// places in the mosaic, as the imaging library decodes a JPEG file (colour
// pixels in its B, G, R order), with no image of their own and no copy:
// decoding them is most of a merge's work, and the rest should not add to
// it. Only single-scan colour JPEG tiles of a tile's size that fill their
// places exactly go this way; anything else goes the general way, which
// says what is wrong with a tile. What libjpeg touches lives in this plain
// record: its error exit jumps back over C frames only.
constexpr JDIMENSION MaxDirectSide = 1024;  // the largest tile a Split writes

struct TQuadDecode {
  jpeg_decompress_struct Info[4];
  gui::TJpegErrorTrap Trap[4];
  bool Created[4];
  const std::string* Bytes[4];  // null: no tile there
  uint8_t* Bits;                // the mosaic
  size_t Stride;
  size_t At[4];                 // where each tile's first pixel goes
};

__attribute__((noinline)) void DecodeHeader(TQuadDecode* q, int i) {
  jpeg_decompress_struct* d = &q->Info[i];
  jpeg_create_decompress(d);
  q->Created[i] = true;
  jpeg_mem_src(d, reinterpret_cast<const unsigned char*>(q->Bytes[i]->data()),
               static_cast<unsigned long>(q->Bytes[i]->size()));
  jpeg_read_header(d, TRUE);
  d->out_color_space = JCS_EXT_BGR;
}

bool RunDecodeHeader(TQuadDecode* q, int i) {
  gui::InstallJpegErrorTrap(reinterpret_cast<j_common_ptr>(&q->Info[i]), &q->Trap[i]);
  if (setjmp(q->Trap[i].Jump)) return false;
  DecodeHeader(q, i);
  return true;
}

__attribute__((noinline)) bool DecodeRows(TQuadDecode* q, int i) {
  jpeg_decompress_struct* d = &q->Info[i];
  jpeg_start_decompress(d);
  if (d->output_width != d->image_width || d->output_height != d->image_height || d->output_components != 3)
    return false;
  JSAMPROW rows[16];
  while (d->output_scanline < d->output_height) {
    JDIMENSION n = 0;
    for (; n < 16 && d->output_scanline + n < d->output_height; ++n)
      rows[n] = q->Bits + q->At[i] + size_t(d->output_scanline + n) * q->Stride;
    jpeg_read_scanlines(d, rows, n);
  }
  jpeg_finish_decompress(d);
  return true;
}

bool RunDecodeRows(TQuadDecode* q, int i) {
  if (setjmp(q->Trap[i].Jump)) return false;
  return DecodeRows(q, i);
}

// The tiles' bytes decoded into Mosaic, made here; false (Mosaic
// released) when they do not all take the direct way.
bool DecodeQuadDirect(const std::string* const (&Bytes)[4], imaging::TImageData& Mosaic) {
  auto q = std::make_unique<TQuadDecode>();  // zero-filled
  struct TRelease {
    TQuadDecode* Q;
    ~TRelease() {
      for (int i = 0; i < 4; ++i)
        if (Q->Created[i]) jpeg_destroy_decompress(&Q->Info[i]);
    }
  } release{q.get()};
  JDIMENSION w[4] = {}, h[4] = {};
  for (int i = 0; i < 4; ++i) {
    q->Bytes[i] = Bytes[i];
    if (!Bytes[i]) continue;
    const std::string& b = *Bytes[i];
    if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return false;
    if (!RunDecodeHeader(q.get(), i)) return false;
    jpeg_decompress_struct& d = q->Info[i];
    if (d.jpeg_color_space != JCS_YCbCr || d.num_components != 3 || jpeg_has_multiple_scans(&d) ||
        d.image_width == 0 || d.image_height == 0 || d.image_width > MaxDirectSide || d.image_height > MaxDirectSide)
      return false;
    w[i] = d.image_width;
    h[i] = d.image_height;
  }
  // Each tile fills its place: the tiles of a column as wide, those of a
  // row as high.
  if (!Bytes[0] || (Bytes[1] && h[1] != h[0]) || (Bytes[2] && w[2] != w[0]) ||
      (Bytes[3] && (!Bytes[1] || !Bytes[2] || w[3] != w[1] || h[3] != h[2])))
    return false;
  const Integer width = Integer(w[0] + w[1]), height = Integer(h[0] + h[2]);
  if (!imaging::CreateImage(width, height, imaging::ifR8G8B8, Mosaic)) throw std::bad_alloc();
  q->Bits = static_cast<uint8_t*>(Mosaic.Bits);
  q->Stride = size_t(width) * 3;
  const size_t x[4] = {0, w[0], 0, w[0]}, y[4] = {0, 0, h[0], h[0]};
  for (int i = 0; i < 4; ++i) {
    if (!Bytes[i]) continue;
    q->At[i] = y[i] * q->Stride + x[i] * 3;
    if (!RunDecodeRows(q.get(), i)) {
      imaging::ReleaseImage(Mosaic);
      return false;
    }
  }
  return true;
}

}  // namespace

// Threads that merge the tiles of one row pair while the GUI thread reports
// them in order. Each thread works in an imaging context of its own, a copy
// of the GUI thread's options (the JPEG quality the Split set) made when the
// pool starts.
class TPyramidBuilder::TMergeWorkers {
 public:
  TMergeWorkers(Integer Count, imaging::TStretchFilter Filter, const TOutputFolder& Output)
      : FFilter(Filter), FOutput(Output) {
    for (Integer i = 0; i < Count; ++i)
      FContexts.push_back(imaging::MainImagingContext().CopyForThread());
    rtl::TFinally quitOnFailure([this] { Quit(); });
    for (Integer i = 0; i < Count; ++i)
      FThreads.emplace_back(&TMergeWorkers::Work, this, FContexts[size_t(i)].get());
    quitOnFailure.Dismiss();
  }
  ~TMergeWorkers() { Quit(); }
  TMergeWorkers(const TMergeWorkers&) = delete;
  TMergeWorkers& operator=(const TMergeWorkers&) = delete;

  // Merges Jobs on the threads; Report runs on the calling thread once for
  // each merge, in order, as soon as that merge and all before it are done.
  // A merge that raised raises here, in its turn, after the merges already
  // running have ended (the later ones are not started).
  template <class TReport>
  void Run(std::vector<TMergeJob>& Jobs, TReport&& Report) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FJobs = &Jobs;
      FNext = 0;
    }
    FWake.notify_all();
    rtl::TFinally finish([this] { Finish(); });
    for (size_t i = 0; i < Jobs.size(); ++i) {
      {
        std::unique_lock<std::mutex> lock(FLock);
        FDone.wait(lock, [&] { return Jobs[i].Done; });
        if (Jobs[i].Error) {
          FNext = Jobs.size();
          FDone.wait(lock, [&] { return FRunning == 0; });
          FJobs = nullptr;
          std::rethrow_exception(Jobs[i].Error);
        }
      }
      Report();
    }
  }

 private:
  // No further merge of the batch starts; returns when none is running.
  void Finish() {
    std::unique_lock<std::mutex> lock(FLock);
    if (FJobs) FNext = FJobs->size();
    FDone.wait(lock, [&] { return FRunning == 0; });
    FJobs = nullptr;
  }

  void Quit() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FQuit = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads) thread.join();
    FThreads.clear();
  }

  void Work(imaging::TImagingContext* Context) {
    imaging::SetThreadImagingContext(Context);
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      FWake.wait(lock, [&] { return FQuit || (FJobs && FNext < FJobs->size()); });
      if (FQuit) break;
      TMergeJob& job = (*FJobs)[FNext++];
      ++FRunning;
      lock.unlock();
      try {
        job.Saved = MergeQuad(FOutput, job.Names[0], job.Names[1], job.Names[2], job.Names[3], job.Names[4],
                              FFilter);
      } catch (...) {
        job.Error = std::current_exception();
      }
      lock.lock();
      job.Done = true;
      --FRunning;
      FDone.notify_all();
    }
    lock.unlock();
    imaging::SetThreadImagingContext(nullptr);
  }

  const imaging::TStretchFilter FFilter;
  const TOutputFolder& FOutput;
  std::vector<std::unique_ptr<imaging::TImagingContext>> FContexts;
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FWake;  // a batch was posted, or the pool quits
  std::condition_variable FDone;  // a merge ended
  std::vector<TMergeJob>* FJobs = nullptr;
  size_t FNext = 0;
  Integer FRunning = 0;
  bool FQuit = false;
};

TPyramidBuilder::TPyramidBuilder() : FThreadCount(DefaultThreadCount()) {}

TPyramidBuilder::~TPyramidBuilder() = default;

bool TPyramidBuilder::BuildLevels(ITilingHost& Host, const TRunOptions& Options,
                                  const TPyramid& Pyramid, Int64& Written) {
  Written = 0;
  const Integer levels = Pyramid.Levels;
  if (levels <= 0) return true;
  // The imaging library saves the coarser tiles with it; the merge threads
  // take a copy of the options as they start.
  imaging::SetImagingOption(imaging::ImagingJpegQuality, Options.Quality);
  const std::string ext = TileExtension(Options.TileFormat);
  const imaging::TStretchFilter filter = Options.Filter;
  const TOutputFolder& output = *Pyramid.Output;
  // Every name goes through the layout's folder routine, which creates the
  // folder when missing: a Zoomify tile group may appear for a tile that
  // does not exist.
  const auto name = [&](Integer level, Integer x, Integer y) {
    switch (Pyramid.Layout) {
      case tlOpenZoom: return ZoomifyTileBase(output, *Pyramid.Table, Pyramid.Base, level, x, y) + ext;
      case tlDeepZoom: return DeepZoomTileBase(output, Pyramid.Base, level, x, y) + ext;
      default: return PanoJsTileBase(Pyramid.Base, level, x, y) + ext;
    }
  };
  // PanoJS counts its levels up from the full resolution, the others down.
  const bool upward = Pyramid.Layout == tlPanoJs || Pyramid.Layout == tlNone;
  std::unique_ptr<TMergeWorkers> workers;
  if (FThreadCount > 1) workers = std::make_unique<TMergeWorkers>(FThreadCount, filter, output);
  std::vector<TMergeJob> jobs;

  Integer cols = Pyramid.Cols, rows = Pyramid.Rows;
  for (Integer i = 1; i <= levels; ++i) {
    const Integer finer = upward ? i - 1 : levels - i + 1;
    const Integer level = upward ? i : levels - i;
    // Bars 1 to 9 serve the first nine levels; bar 10 every later one.
    const Integer bar = std::min(i, ProgressBarCount - 1);
    if (i >= ProgressBarCount - 1) Host.SetProgressPosition(bar, 0);
    const Integer barMax = rows * cols;
    Host.SetProgressMax(bar, barMax);
    const auto merged = [&] {
      Host.SetProgressPosition(bar, Host.ProgressPosition(bar) + 4);
      Host.ProcessMessages();
    };
    const std::string rowsText = FormatThousands(rows);
    Integer outRow = 0;
    for (Integer y = 0; y < rows; y += 2) {
      Host.SetStatusText("Level " + std::to_string(i + 1) + " - scaling row " +
                         FormatThousands(y + 1) + "+" + FormatThousands(y + 2) + "/" + rowsText);
      Host.ProcessMessages();
      if (Host.StopRequested()) return false;
      jobs.assign(size_t(cols + 1) / 2, TMergeJob());
      for (Integer x = 0, outCol = 0; x < cols; x += 2, ++outCol) {
        std::string* names = jobs[size_t(outCol)].Names;
        names[0] = name(finer, x, y);
        names[1] = name(finer, x + 1, y);
        names[2] = name(finer, x, y + 1);
        names[3] = name(finer, x + 1, y + 1);
        names[4] = name(level, outCol, outRow);
        // Only tiles inside the finer grid are read; the names beyond it
        // still make their folders, as every name of a merge does.
        if (x + 1 >= cols) names[1].clear(), names[3].clear();
        if (y + 1 >= rows) names[2].clear(), names[3].clear();
      }
      if (workers) {
        workers->Run(jobs, merged);
      } else {
        for (TMergeJob& job : jobs) {
          job.Saved = MergeQuad(output, job.Names[0], job.Names[1], job.Names[2], job.Names[3],
                                job.Names[4], filter);
          merged();
        }
      }
      for (const TMergeJob& job : jobs) Written += job.Saved;
      ++outRow;
    }
    Host.SetProgressPosition(bar, barMax);
    // The folders the level was read from and written in are where they
    // were (the run's end looks at every one again), or the run says
    // where they are not.
    output.CheckHeldFolders(false);
    cols = (cols + 1) / 2;
    rows = (rows + 1) / 2;
  }
  return true;
}

namespace {

// The general way: each tile read by the imaging library, whatever its
// format, then copied into the mosaic (left unmade when no tile is named).
void ReadAndJoin(const std::string* const (&Names)[4], const std::string (&Bytes)[4], TMergeImages& Images) {
  using namespace imaging;
  // A tile a Split wrote is at most 1026 pixels a side (1024 and an
  // overlap): its load, converted copies included, stays far below this. A
  // header that announces more is refused before its pixels are allocated.
  const TLoadMemoryLimitScope limit(Int64(32) << 20);
  TImageData(&src)[4] = Images.Sources;
  for (int i = 0; i < 4; ++i) {
    if (Names[i]->empty()) continue;
    bool read;
    try {
      read = ReadImageMemory(Bytes[i].data(), Integer(std::min<size_t>(Bytes[i].size(), INT32_MAX)), src[i]);
    } catch (const std::exception& e) {
      // The library names the memory it read; the tile is what was read.
      std::string reason = e.what();
      const size_t inner = reason.find("Exception Message: ");
      if (inner != std::string::npos) reason.erase(0, inner + 19);
      throw rtl::EReadError("Cannot read tile \"" + *Names[i] + "\". " + reason);
    }
    if (!read) throw rtl::EReadError("Cannot read tile \"" + *Names[i] + "\"");
  }
  TImageData& mosaic = Images.Mosaic;
  const Integer width = src[0].Width + src[1].Width, height = src[0].Height + src[2].Height;
  if (width <= 0 || height <= 0) return;
  if (!CreateImage(width, height, ifR8G8B8, mosaic)) throw std::bad_alloc();
  const Integer x[4] = {0, src[0].Width, 0, src[0].Width};
  const Integer y[4] = {0, 0, src[0].Height, src[0].Height};
  for (int i = 0; i < 4; ++i)
    if (src[i].Bits) CopyImageRect(src[i], 0, 0, src[i].Width, src[i].Height, mosaic, x[i], y[i]);
}

}  // namespace

bool TPyramidBuilder::MergeQuad(const TOutputFolder& Output, const std::string& TL, const std::string& TR,
                                const std::string& BL, const std::string& BR, const std::string& Out,
                                imaging::TStretchFilter Filter) {
  using namespace imaging;
  // The tiles of a quad fill it from its top left (a finer grid's last
  // column has no right-hand tiles, its last row no lower ones): any other
  // set would leave a tile out of the mosaic, or lay it over another.
  if (TL.empty() ? !TR.empty() || !BL.empty() || !BR.empty() : !BR.empty() && (TR.empty() || BL.empty()))
    throw std::invalid_argument("The tiles of a merge do not fill it from its top left");
  TMergeImages images;
  const std::string* const names[4] = {&TL, &TR, &BL, &BR};
  // A tile not named (outside the finer grid) stays 0 x 0; every tile
  // named was written, and must read, through the folder's descriptor: one
  // missing (taken away by another process) would leave a hole in the
  // level, and the run fails naming it.
  std::string bytes[4];
  for (int i = 0; i < 4; ++i) {
    if (names[i]->empty()) continue;
    if (!Output.ReadWholeFile(*names[i], bytes[i], nullptr, MaxTileBytes)) {
      const int error = errno;
      const std::string link = Output.LinkOnTheWay(*names[i]);
      if (!link.empty()) RaiseLinkInTheWay(link);
      throw rtl::EReadError("Cannot read tile \"" + *names[i] + "\". " +
                            (error == EFBIG ? std::string("It is larger than any tile a Split writes")
                                            : SystemErrorText(error)));
    }
  }
  TImageData& mosaic = images.Mosaic;
  const std::string* const present[4] = {TL.empty() ? nullptr : &bytes[0], TR.empty() ? nullptr : &bytes[1],
                                         BL.empty() ? nullptr : &bytes[2], BR.empty() ? nullptr : &bytes[3]};
  if (!DecodeQuadDirect(present, mosaic)) ReadAndJoin(names, bytes, images);
  if (!mosaic.Bits) return false;  // no tile at all: nothing to save
  // Halved, each side at least 1: a 1 x 1 mosaic stays as it is.
  ScaleImage(mosaic, std::max(1, mosaic.Width / 2), std::max(1, mosaic.Height / 2), Filter);
  SaveTile(Output, Out, mosaic);
  return true;
}

void SaveTile(const TOutputFolder& Output, const std::string& Path, const imaging::TImageData& Image) {
  // Encoded in memory and written whole by the run's own file layer: a tile
  // cut short by a full disk never stays behind for the next level to read.
  imaging::TImageFileFormat* format = imaging::FindFormatByFileName(Path);
  const auto encoded = rtl::CreateOwned<rtl::TMemoryStream>();
  try {
    if (!format || !format->SaveToStream(encoded.get(), imaging::TDynImageDataArray{Image}, true))
      throw rtl::Exception("No image format saved it");
    Output.WriteWholeFile(Path, encoded->Memory(), size_t(encoded->Size()));
  } catch (const std::exception& e) {
    RaiseTileError(Path, e);
  }
}

}  // namespace app
