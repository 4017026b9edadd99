#include "app/ColumnStore.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/OutputPlan.h"
#include "app/TileConversion.h"
#include "app/TileEncoders.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"

namespace app {

namespace {

// Level-0 column buffers together stay within this budget, whatever the
// image's size; each column holds at least one line of its tile. A row of
// 256-pixel tiles of an image 40000 pixels wide fits.
constexpr size_t DefaultBudget = size_t(32) << 20;
// Lines of a bank of rows too wide for the budget when their tiles are
// compressed as they come: more only add to the memory.
constexpr size_t MaxStreamLines = 64;
// Descriptors kept free for everything else the process opens.
constexpr rlim_t ReservedDescriptors = 64;
// More encoder threads than this gain nothing: the scan-line loop feeding
// them is one thread.
constexpr Integer MaxEncoderThreads = 32;

Integer DefaultEncoderThreads() {
  return std::clamp<Integer>(Integer(std::thread::hardware_concurrency()), 1, MaxEncoderThreads);
}

// One raw file per tile column stays open during level 0 (up to 7813 of
// them): raise the soft limit as far as the hard limit allows and return
// how many tile files may be held open at once.
Integer RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const rlim_t usable =
      limit.rlim_cur > ReservedDescriptors * 2 ? limit.rlim_cur - ReservedDescriptors : limit.rlim_cur / 2;
  return Integer(std::min<rlim_t>(usable, 1 << 30));
}

}  // namespace

// The column buffers: fresh zeroed pages, mapped in one call rather than
// faulted in one by one while the first row of tiles fills them.
struct TColumnStore::TPageBlock {
  explicit TPageBlock(size_t size) : Size(size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    Data = static_cast<uint8_t*>(p);
  }
  ~TPageBlock() { ::munmap(Data, Size); }
  TPageBlock(const TPageBlock&) = delete;
  TPageBlock& operator=(const TPageBlock&) = delete;
  uint8_t* Data;
  size_t Size;
};

struct TColumnStore::TColumn {
  std::string BaseName;  // the tile's path without extension
  int Fd = -1;           // held open, or -1 when written by reopening
  bool Open = false;     // the tile takes lines
  bool Created = false;  // its raw file exists
  rtl::TFileIdentity Raw;  // its raw file, once made (a stream's is the stream's)
  bool KeepOpen = false; // its raw file stays open between batches
  // Its raw file, held open for the encoders that write its parts and
  // read it back (rows too wide for the budget): no open of its own each.
  std::shared_ptr<const THeldFile> RawFile;
  TTileStreamPtr Stream;  // the tile compressed as its lines come
  Integer Width = 0;      // the tile's size
  Integer Height = 0;
  size_t Used = 0;       // bytes waiting in Data
  size_t Written = 0;    // bytes of the current tile already in its raw file
  uint8_t* Data = nullptr;
};

TColumnStore::TColumnStore(ITilingHost& Host, const TOutputFolder& Output, const TRunOptions& Options,
                           TTileConverter& Converter)
    : FHost(Host),
      FOutput(Output),
      FOptions(Options),
      FConverter(Converter),
      FBudget(DefaultBudget),
      FEncoderThreads(DefaultEncoderThreads()) {}

TColumnStore::~TColumnStore() { Abandon(); }

// The column buffers within the budget, whatever the image's size; each
// column holds at least one line of its tile.
void TColumnStore::Allocate(const TTileGrid& Grid) {
  FTilesWritten = 0;
  FKeptOpenLimit = RaiseOpenFileLimit();
  // Column buffers: a whole number of tile lines per column, within budget.
  const size_t lineBytes = size_t(Grid.Side) * 3;
  const size_t rowLines = FBudget / (size_t(Grid.Cols) * lineBytes);
  const size_t lines = std::clamp<size_t>(rowLines, 1, Grid.Side);
  FCapacity = lines * lineBytes;
  FColumns.clear();
  FColumns.resize(size_t(Grid.Cols));
  // JPEG tiles are encoded on worker threads. When two rows of tiles fit
  // the budget, the loop fills one while the other's tiles are encoded.
  // Rows too wide for the budget go through raw files, which the encoders
  // read back: their tiles never wait in the buffers (but for the last
  // row's), and two rows of raw files are the most there are at once.
  FBanks = FRowLag = 1;
  FPartsOnThreads = false;
  FStreamed = false;
  FRowBatches.clear();
  FBank = 0;
  FBankBatch[0] = FBankBatch[1] = -1;
  if (FOptions.TileFormat == tfJpg && FEncoderThreads > 1) {
    FEncoders = std::make_unique<TTileEncoders>(FEncoderThreads, FOptions.Quality, FOutput);
    if (rowLines >= size_t(Grid.Side) * 2) FBanks = 2;
    FRowLag = lines < Grid.Side ? 2 : FBanks;
    // Too wide for a row: two banks, one filled while the encoders take
    // the other's lines. They compress them into the tiles as they come
    // when a compressor per column and banks of a few lines fit the
    // budget (and the files the columns hold open the limit); otherwise
    // they write them to the raw files, banks of half the lines.
    if (lines < Grid.Side) {
      FBanks = 2;
      FPartsOnThreads = true;
      FBank = 1;  // the first row takes bank 0
      FCapacity = std::max<size_t>(lines / 2, 1) * lineBytes;
      const size_t streams = size_t(Grid.Cols) * TileStreamBytes;
      if (streams < FBudget && Grid.Cols <= FKeptOpenLimit) {
        const size_t perBank = (FBudget - streams) / (2 * size_t(Grid.Cols) * lineBytes);
        const size_t streamLines = std::min<size_t>(perBank, MaxStreamLines) / 16 * 16;
        if (streamLines >= 16 && streamLines < Grid.Side) {
          FStreamed = true;
          FCapacity = streamLines * lineBytes;
        }
      }
    }
  }
  // Two rows of raw files at most are in the making at once.
  FHoldRawFiles = FPartsOnThreads && !FStreamed && Grid.Cols <= FKeptOpenLimit / 2;
  FBankLineLimit = Integer(FCapacity / lineBytes);
  FBuffer = std::make_unique<TPageBlock>(FCapacity * size_t(Grid.Cols) * size_t(FBanks));
}

void TColumnStore::OpenRow(const TOutputPlan& Plan, Integer Y) {
  const TTileGrid& Grid = Plan.Grid;
  // The encoders may still read the buffers of the rows before: a row's
  // buffers are reused only once that row's tiles are written.
  if (FEncoders && Y >= FRowLag) FEncoders->WaitBatch(FRowBatches[size_t(Y - FRowLag)]);
  if (FPartsOnThreads)
    NextBank();
  else
    UseBank(Y % FBanks);
  for (size_t x = 0; x < FColumns.size(); ++x) {
    TColumn& column = FColumns[x];
    column.BaseName = Plan.TileBase(FOutput, Integer(x), Y);
    column.Width = Grid.TileW(Integer(x) + 1);
    column.Height = Grid.TileH(Y + 1);
    column.KeepOpen = !FPartsOnThreads && Integer(x) < FKeptOpenLimit;
    column.Fd = -1;
    column.RawFile.reset();
    column.Created = false;
    column.Raw = rtl::TFileIdentity();
    column.Open = true;
    column.Used = 0;
    column.Written = 0;
    // A RAW tile's file is there from the row's start; the raw file of a
    // JPG or PNG tile is a temporary, made only once its lines leave the
    // buffer (a tile encoded from memory never has one).
    if (FOptions.TileFormat == tfRaw) CreateColumnFile(column);
  }
}

void TColumnStore::UseBank(Integer Bank) {
  FBank = Bank;
  uint8_t* bank = FBuffer->Data + size_t(Bank) * FCapacity * FColumns.size();
  for (size_t x = 0; x < FColumns.size(); ++x) FColumns[x].Data = bank + x * FCapacity;
}

// The other bank, once the encoders are done with what they last took
// from it.
void TColumnStore::NextBank() {
  const Integer next = (FBank + 1) % FBanks;
  if (FBankBatch[size_t(next)] >= 0) FEncoders->WaitBatch(FBankBatch[size_t(next)]);
  FBankBatch[size_t(next)] = -1;
  UseBank(next);
  FBankLines = 0;
}

// Rows too wide for the budget, with the encoders on threads: the bank's
// lines go to the raw files on the encoders' threads while the loop fills
// the other bank.
void TColumnStore::PostBankParts() {
  // A tile's stream takes one step at a time: the last bank's are done
  // before this one's are posted.
  if (FStreamed) WaitForParts();
  for (TColumn& column : FColumns) {
    if (column.Used == 0) continue;
    if (FStreamed) {
      TTileJob step{column.BaseName, column.Data, column.Width, column.Height, FBankLines};
      step.Stream = &column.Stream;
      column.Created = true;  // the stream's file, from the first step on
      FEncoders->Post(std::move(step));
      column.Used = 0;
      continue;
    }
    if (!column.Created) CreateColumnFile(column);
    TTileJob part{column.BaseName, column.Data};
    part.WriteRaw = true;
    part.Raw = column.Raw;
    part.RawFile = column.RawFile;
    part.Offset = column.Written;
    part.Bytes = column.Used;
    FEncoders->Post(std::move(part));
    column.Written += column.Used;
    column.Used = 0;
  }
  FBankBatch[size_t(FBank)] = FEncoders->EndBatch();
  NextBank();
}

// The parts of the raw files posted so far are written, before the row's
// tiles are read from them or their files go.
void TColumnStore::WaitForParts() {
  if (!FPartsOnThreads) return;
  const Integer other = (FBank + 1) % FBanks;
  if (FBankBatch[size_t(other)] >= 0) FEncoders->WaitBatch(FBankBatch[size_t(other)]);
}

// A row's tiles are posted: their batch, which also frees the bank they
// read, and whose end the row two on waits for.
void TColumnStore::EndRowBatch() {
  if (!FEncoders) return;
  const Integer batch = FEncoders->EndBatch();
  FRowBatches.push_back(batch);
  if (FPartsOnThreads) FBankBatch[size_t(FBank)] = batch;
}

void TColumnStore::CreateColumnFile(TColumn& Column) {
  THeldFile file;
  try {
    file = FOutput.CreateFile(Column.BaseName + ".raw", &Column.Raw, FHoldRawFiles);
  } catch (const std::exception& e) {
    RaiseColumnError(Column, e);
  }
  Column.Created = true;
  if (FHoldRawFiles)
    Column.RawFile = std::make_shared<const THeldFile>(std::move(file));
  else if (Column.KeepOpen)
    Column.Fd = file.Release();
}

// The raw file of a JPG or PNG tile is the run's temporary: a failure there
// is the tile's, and names it. A RAW tile is its raw file.
void TColumnStore::RaiseColumnError(const TColumn& Column, const std::exception& Error) {
  if (FOptions.TileFormat == tfRaw || dynamic_cast<const std::bad_alloc*>(&Error)) throw;
  RaiseTileError(Column.BaseName + TileExtension(FOptions.TileFormat), Error, Column.BaseName + ".raw");
}

void TColumnStore::FlushColumn(TColumn& Column) {
  if (Column.Used == 0) return;
  if (!Column.Created) CreateColumnFile(Column);
  const std::string path = Column.BaseName + ".raw";
  // Opened again (only while it is still the file made) and written on at
  // its end.
  try {
    THeldFile reopened;
    int fd = Column.Fd;
    if (fd < 0) {
      reopened = OpenRawTile(FOutput, path, rtl::fmOpenWrite, Column.Raw);
      fd = reopened.Get();
      if (::lseek(fd, 0, SEEK_END) < 0)
        throw rtl::EWriteError("Cannot write file \"" + path + "\". " + SystemErrorText(errno));
    }
    const size_t used = Column.Used;
    Column.Used = 0;
    Column.Written += used;
    WriteAll(fd, Column.Data, used, path);
  } catch (const std::exception& e) {
    RaiseColumnError(Column, e);
  }
}

void TColumnStore::CloseColumnFile(TColumn& Column) {
  if (Column.Fd >= 0) ::close(Column.Fd);
  Column.Fd = -1;
}

// The column's lines all written to its raw file, which is closed. A
// column whose lines cannot be written stays open: its raw file is no tile.
void TColumnStore::CloseColumn(TColumn& Column) {
  if (!Column.Open) return;
  {
    rtl::TFinally close([&] { CloseColumnFile(Column); });
    // A tile with no line read (a read error at its row's start) is an
    // empty raw file all the same.
    if (!Column.Created) CreateColumnFile(Column);
    FlushColumn(Column);
  }
  Column.Open = false;
}

// A raw file that will never become a tile: closed and removed.
void TColumnStore::DiscardColumn(TColumn& Column) {
  if (!Column.Open) return;
  CloseColumnFile(Column);
  const rtl::TFileIdentity raw = Column.Stream ? TileStreamFile(*Column.Stream) : Column.Raw;
  Column.Stream.reset();
  Column.RawFile.reset();
  Column.Open = false;
  Column.Used = 0;
  if (Column.Created) DeleteRawTile(FOutput, Column.BaseName, raw);
  Column.Created = false;
}

void TColumnStore::DiscardRow() {
  // The encoders are done with the row's lines before its files go.
  WaitForParts();
  for (TColumn& column : FColumns) DiscardColumn(column);
}

void TColumnStore::Finish() {
  if (FEncoders) {
    FEncoders->WaitAll();
    FEncoders.reset();
  }
}

void TColumnStore::Release() {
  FColumns.clear();
  FBuffer.reset();
}

// After a failure: the tiles still open are no tiles in any format. The
// raw files of a JPG or PNG run are temporaries; those of a RAW run are
// the tiles themselves, and one still open holds part of its lines at
// most (none, just created), so it goes too. The tiles closed whole stay.
void TColumnStore::Abandon() noexcept {
  // Tiles still queued drop their raw files; those being encoded end before
  // the buffers they read go.
  FEncoders.reset();
  for (TColumn& column : FColumns) {
    try {
      DiscardColumn(column);
    } catch (...) {
      CloseColumnFile(column);
      column.Open = false;
    }
  }
}

// Each column takes its part of the line as R, G, B; a fourth channel is
// dropped.
void TColumnStore::AddLine(const uint8_t* Line, Cardinal Channels, const TTileGrid& Grid) {
  const size_t sourceStep = Channels == 4 ? 4 : 3;
  for (Integer c = 0; c < Grid.Cols; ++c) {
    TColumn& column = FColumns[size_t(c)];
    const size_t pixels = size_t(Grid.TileW(c + 1));
    if (column.Used + pixels * 3 > FCapacity) FlushColumn(column);
    uint8_t* dst = column.Data + column.Used;
    const uint8_t* src = Line + size_t(c) * Grid.Side * sourceStep;
    if (sourceStep == 3) {
      std::memcpy(dst, src, pixels * 3);
    } else {
      for (size_t p = 0; p < pixels; ++p, dst += 3, src += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
    }
    column.Used += pixels * 3;
  }
  ++FBankLines;
}

void TColumnStore::PostFullBank() {
  if (FPartsOnThreads && FBankLines == FBankLineLimit) PostBankParts();
}

// A tile row (1-based) is complete: each tile is converted, or kept raw
// while RAW is selected; once Stop is pressed the rest of the row goes.
void TColumnStore::CloseTileRow(const TTileGrid& Grid, Integer Row) {
  WaitForParts();
  const std::string rowText = FormatThousands(Row) + "/" + FormatThousands(Grid.Rows);
  const std::string colsText = FormatThousands(Grid.Cols);
  for (Integer c = 1; c <= Grid.Cols; ++c) {
    TColumn& column = FColumns[size_t(c - 1)];
    const bool raw = FHost.RawFormatSelected();
    if (raw) {
      CloseColumn(column);
      ++FTilesWritten;
    } else if (FHost.StopRequested()) {
      DiscardColumn(column);
    } else {
      SetStatus(std::string("Converting tile to ") + TileFormatName(FOptions.TileFormat) + " (X=" +
                FormatThousands(c) + "/" + colsText + " Y=" + rowText + ")");
      ConvertColumn(column, Grid.TileW(c), Grid.TileH(Row));
      ++FTilesWritten;
    }
    FHost.SetProgressPosition(0, c + (Row - 1) * Grid.Cols);
    if (!raw && !FHost.StopRequested()) FHost.ProcessMessages();
  }
  EndRowBatch();
}

// The row still open when the image ended, was stopped or failed. Stopped,
// its raw files are no tiles but for a RAW run.
void TColumnStore::CloseLastRow(const TTileGrid& Grid, Integer Row, bool Stopped) {
  WaitForParts();
  for (Integer c = 1; c <= Grid.Cols; ++c) {
    TColumn& column = FColumns[size_t(c - 1)];
    if (!column.Open) continue;
    if (Stopped) {
      if (FOptions.TileFormat == tfRaw)
        CloseColumn(column);
      else
        DiscardColumn(column);
      continue;
    }
    if (FHost.RawFormatSelected()) {
      CloseColumn(column);
      ++FTilesWritten;
      continue;
    }
    SetStatus("Converting X=" + FormatThousands(c) + " Y=" + FormatThousands(Row) + " to " +
              TileFormatName(FOptions.TileFormat));
    ConvertColumn(column, Grid.TileW(c), Grid.TileH(Row));
    ++FTilesWritten;
    FHost.SetProgressPosition(0, c + (Row - 1) * Grid.Cols);
  }
  EndRowBatch();
}

void TColumnStore::ConvertColumn(TColumn& Column, Integer TileW, Integer TileH) {
  if (FOptions.TileFormat != tfJpg) {
    CloseColumn(Column);
    FConverter.ConvertRawTile(Column.BaseName, TileW, TileH, Column.Raw);
    return;
  }
  TTileJob job{Column.BaseName, nullptr, TileW, TileH, TileH};
  job.Raw = Column.Raw;
  if (FStreamed) {
    // The stream's last lines; it is finished and renamed to the tile.
    job.Pixels = Column.Data;
    job.Rows = Integer(Column.Used / (size_t(TileW) * 3));
    job.Stream = &Column.Stream;
    job.Last = true;
    Column.Created = true;
    Column.Used = 0;
    Column.Open = false;
  } else if (Column.Written != 0 && FPartsOnThreads) {
    // The lines written so far are in the raw file (their parts are done,
    // see WaitForParts); the rest is read from the bank.
    const size_t rowBytes = size_t(TileW) * 3;
    job.Pixels = Column.Data;
    job.Rows = Integer(Column.Used / rowBytes);
    job.RawRows = Integer(Column.Written / rowBytes);
    job.RawFile = std::move(Column.RawFile);
    Column.Used = 0;
    Column.Open = false;
  } else if (Column.Written != 0) {
    CloseColumn(Column);
  } else {
    // The whole tile is still in memory: encoded from there, as from the
    // raw file (the same pixels, the same encoder), which is never made.
    job.Pixels = Column.Data;
    job.Rows = Integer(Column.Used / (size_t(TileW) * 3));
    DiscardColumn(Column);
  }
  if (FEncoders)
    FEncoders->Post(std::move(job));
  else
    FConverter.EncodeTile(job);
}

}  // namespace app
