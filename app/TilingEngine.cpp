#include "app/TilingEngine.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/PyramidBuilder.h"
#include "app/TileEncoders.h"
#include "app/ViewerFiles.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingUtility.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Modules.h"

namespace app {

namespace {

// Level-0 column buffers together stay within this budget, whatever the
// image's size; each column holds at least one line of its tile. A row of
// 256-pixel tiles of an image 40000 pixels wide fits.
constexpr size_t DefaultColumnBufferBudget = size_t(32) << 20;
// Lines of a bank of rows too wide for the budget when their tiles are
// compressed as they come: more only add to the memory.
constexpr size_t MaxStreamLines = 64;
// Scan lines read ahead of the loop, at most (but at least four lines).
constexpr size_t ReadAheadBytes = size_t(2) << 20;
// Where Deep Zoom tiles go in the output folder.
constexpr const char* DeepZoomRoot = "ClientBin/GeneratedImages/dzc_output_images/img_files/";
// A step of many quick items (the earlier output's files) shows its status,
// pumps the window's messages and tests Stop at most this often, by the
// host's clock.
constexpr Int64 StepReportMs = 100;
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

std::string ProgramFolder() {
  char path[4096];
  const win::DWORD n = win::GetModuleFileName(nullptr, path, sizeof path);
  return rtl::ExtractFilePath(std::string(path, n));
}

// A reason inside a status text, which goes on with ". Elapsed time".
std::string WithoutFullStop(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == ' ')) text.pop_back();
  return text;
}

bool IsOfferedTileSize(const std::string& text) {
  return text == "128" || text == "256" || text == "512" || text == "1024";
}

// The scan lines read ahead of the loop on a thread of their own, into a
// ring of line copies, so the loop only hands each line to the columns
// while the next ones are read. Nothing else touches the input meanwhile.
// A line that cannot be read ends the reading there, and the loop learns
// of it when it asks for that line, as if it had read it itself; lines
// read ahead of a stop are dropped unused.
class TLineReader {
 public:
  TLineReader(TMondrel& Source, Cardinal Height, size_t LineBytes, size_t Slots)
      : FSource(Source), FHeight(Height), FLineBytes(LineBytes), FSlots(Slots),
        FRing(new uint8_t[LineBytes * Slots]) {
    FThread = std::thread(&TLineReader::Work, this);
  }
  ~TLineReader() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FQuit = true;
    }
    FSpace.notify_one();
    FThread.join();
  }
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // Line J, asked for in order from 0, valid until the next is asked for;
  // nullptr when it could not be read. Raises what reading it raised.
  const uint8_t* Line(Cardinal J) {
    std::unique_lock<std::mutex> lock(FLock);
    FConsumed = J;
    if (FWaiting) FSpace.notify_one();
    FReady.wait(lock, [&] { return FRead > J || FFailed; });
    if (FRead > J) return Slot(J);
    if (FError) std::rethrow_exception(FError);
    return nullptr;
  }

 private:
  uint8_t* Slot(Cardinal J) const { return FRing.get() + size_t(J % FSlots) * FLineBytes; }

  void Work() {
    for (Cardinal j = 0; j < FHeight; ++j) {
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWaiting = true;
        FSpace.wait(lock, [&] { return FQuit || j - FConsumed < FSlots; });
        FWaiting = false;
        if (FQuit) return;
      }
      bool read = false;
      std::exception_ptr error;
      try {
        // A line cut short is no line: the file ends inside it.
        read = Cardinal(FSource.ReadLine(Integer(j))) == FSource.Info.LineSize && !FSource.IOErrorPending();
        if (read) std::memcpy(Slot(j), FSource.LineBuffer(), FLineBytes);
      } catch (...) {
        error = std::current_exception();
        read = false;
      }
      {
        std::lock_guard<std::mutex> lock(FLock);
        if (read) {
          FRead = j + 1;
        } else {
          FFailed = true;
          FError = error;
        }
      }
      FReady.notify_one();
      if (!read) return;
    }
  }

  TMondrel& FSource;
  const Cardinal FHeight;
  const size_t FLineBytes;
  const size_t FSlots;
  std::unique_ptr<uint8_t[]> FRing;
  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FReady;  // a line was read, or reading ended
  std::condition_variable FSpace;  // the loop moved on, or the reader quits
  Cardinal FConsumed = 0;          // lines before this one are free
  Cardinal FRead = 0;              // lines read
  bool FFailed = false;
  bool FWaiting = false;
  bool FQuit = false;
  std::exception_ptr FError;
};

}  // namespace

// The column buffers: fresh zeroed pages, mapped in one call rather than
// faulted in one by one while the first row of tiles fills them.
struct TTilingEngine::TPageBlock {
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

struct TTilingEngine::TColumn {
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

// The level-0 grid of a run: one tile side on both axes, the tile columns
// and rows, the sizes of the last ones, and the coarser levels to come.
struct TTilingEngine::TGrid {
  Cardinal Side = 0;
  Integer Cols = 0;
  Integer Rows = 0;
  Integer RestW = 0;  // width of the last column when not Side, else 0
  Integer RestH = 0;
  Integer Levels = 0;
  // The size of 1-based column C and row R.
  Integer TileW(Integer C) const { return C == Cols && RestW != 0 ? RestW : Integer(Side); }
  Integer TileH(Integer R) const { return R == Rows && RestH != 0 ? RestH : Integer(Side); }
};

TTilingEngine::TTilingEngine(ITilingHost& Host)
    : FHost(Host),
      FPyramidBuilder(std::make_unique<TPyramidBuilder>()),
      FLevelBuilder(FPyramidBuilder.get()),
      FArchiveFolder(ProgramFolder()),
      FColumnBufferBudget(DefaultColumnBufferBudget),
      FEncoderThreads(DefaultEncoderThreads()) {}

TTilingEngine::~TTilingEngine() {
  AbandonColumns();
  FLock.Release();
}

bool TTilingEngine::IdentifyInput(const std::string& Path, Integer Left, Integer Top) {
  return app::IdentifyInput(Source, FHost, Path, Left, Top);
}

std::string TTilingEngine::FormatElapsed(Int64 Milliseconds) {
  const Int64 seconds = Milliseconds < 0 ? 0 : Milliseconds / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                int(seconds / 60 % 60), int(seconds % 60));
  return text;
}

void TTilingEngine::ReadOptions() {
  if (FHost.RawFormatSelected()) FOptions.TileFormat = tfRaw;
  if (FHost.JpgFormatSelected()) FOptions.TileFormat = tfJpg;
  if (FHost.PngFormatSelected()) FOptions.TileFormat = tfPng;
  const Integer filter = FHost.FilterIndex();
  FOptions.Filter = imaging::TStretchFilter(filter >= 1 && filter <= 3 ? filter : 0);
  // The quality edit's bounds: text still being typed is not bounded yet.
  FOptions.Quality = Byte(std::clamp<Integer>(FHost.QualityValue(), 5, 100));
  FOptions.Layout = FHost.Layout();
  // Zoomify and Deep Zoom tiles are 256 pixels, and so is a size that is
  // none of the offered ones; the window shows the size the run takes.
  if (FOptions.Layout == tlOpenZoom || FOptions.Layout == tlDeepZoom ||
      !IsOfferedTileSize(FHost.TileSizeText()))
    FHost.SetTileSizeValue(256);
  const Integer size = SafeStrToInt(FHost.TileSizeText());
  FOptions.TileSize = IsOfferedTileSize(std::to_string(size)) ? size : 256;
}

void TTilingEngine::Split() {
  ReadOptions();
  FRunEnded = -1;
  const Int64 start = FHost.Milliseconds();
  switch (FOptions.Layout) {
    case tlOpenZoom: TileZoomify(); break;
    case tlDeepZoom: TileDeepZoom(); break;
    default: TilePanoJs(); break;
  }
  // The run's time: a message box that ends it is the user's.
  const Int64 end = FRunEnded >= 0 ? FRunEnded : FHost.Milliseconds();
  SetStatus(FHost.StatusText() + ". Elapsed time : " + FormatElapsed(end - start));
}

void TTilingEngine::EndRun() {
  if (FRunEnded < 0) FRunEnded = FHost.Milliseconds();
}

void TTilingEngine::TilePanoJs() { RunTiler(tlPanoJs); }
void TTilingEngine::TileZoomify() { RunTiler(tlOpenZoom); }
void TTilingEngine::TileDeepZoom() { RunTiler(tlDeepZoom); }

void TTilingEngine::ResetProgressBars() {
  for (Integer bar = 0; bar < ProgressBarCount; ++bar) {
    FHost.SetProgressVisible(bar, false);
    FHost.SetProgressPosition(bar, 0);
  }
}

// Naming is the layout whose tile names the run writes: PanoJS for PanoJS
// and None, which is told from PanoJS only once level 0 is done.
void TTilingEngine::RunTiler(TTileLayout Naming) {
  ResetProgressBars();
  if (!rtl::FileExists(FHost.InputPath()) || !Source.Info.Valid) return NotStarted(TilingText::BadFile);
  // The coarser levels are made by reading the finer tiles back.
  if (FOptions.Layout != tlNone && FOptions.TileFormat == tfRaw) return NotStarted(TilingText::RawPyramid);
  // No viewer page shows PNG tiles: the window offers PNG with None only.
  if (FOptions.Layout != tlNone && FOptions.TileFormat == tfPng) return NotStarted(TilingText::PngPyramid);
  FHost.SetControlEnabled(tcInput, false);
  FHost.SetControlEnabled(tcSettings, false);
  FHost.SetControlEnabled(tcSplit, false);
  FHost.SetControlEnabled(tcView, false);
  FViewerLayout = tlNone;
  FRemovedPage.clear();
  FPageKept.clear();
  FPagesPending = false;
  FKeptAside.clear();
  FHost.SetStopRequested(false);
  FHost.SetControlEnabled(tcStop, true);
  SetStatus(TilingText::Preparing);
  // Whatever fails (a line that cannot be read, a tile, folder or viewer
  // file that cannot be written, a full disk), every file is closed, the
  // run is told as failed and the window returns to its idle state.
  std::string failure;
  try {
    CutTiles(Naming);
  } catch (const std::bad_alloc&) {
    failure = "Out of memory";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    AbandonColumns();
    Source.CloseInFile();
    FViewerLayout = tlNone;
    FHost.SetControlEnabled(tcView, false);
    EndRun();
    FHost.ShowMessage(failure);
    SetStatus(TilingText::Failed + WithoutFullStop(failure));
  }
  // A page this run removed and did not write again: the user learns why
  // it is gone (briefly: the status bar has one line).
  if (!FRemovedPage.empty() && FViewerLayout != FRemovedPageLayout)
    SetStatus(FHost.StatusText() + ". The " + FRemovedPage + " page over these tiles was removed");
  if (!FPageKept.empty()) SetStatus(FHost.StatusText() + ". The " + FPageKept);
  for (const std::string& aside : FKeptAside)
    SetStatus(FHost.StatusText() + ". \"" + aside + "\" was changed while it was compared, and kept under that name");
  FColumns.clear();
  FColumnBuffer.reset();
  // Nothing of the run writes or removes in the folder any more.
  FLock.Release();
  FOutput.Close();
  std::vector<uint8_t>().swap(FRawTile);
  FHost.SetControlEnabled(tcSettings, true);
  FHost.SetControlEnabled(tcInput, true);
  FHost.SetControlEnabled(tcSplit, true);
  FHost.SetScreenCursor(scDefault);
  FHost.SetControlEnabled(tcStop, false);
}

// A run refused before anything is made: the message box, and the status
// says why (the last run's text would read as this one's).
void TTilingEngine::NotStarted(const std::string& Reason) {
  EndRun();
  FHost.ShowMessage(Reason);
  FHost.SetControlEnabled(tcStop, false);
  SetStatus(TilingText::NotStarted + WithoutFullStop(Reason));
}

std::string TTilingEngine::LevelZeroBase(TTileLayout Naming, Integer X, Integer Y, Integer Levels) {
  switch (Naming) {
    case tlOpenZoom: return ZoomifyTileBase(FOutput, FLevelTable, FTilePrefix, Levels, X, Y);
    case tlDeepZoom: return DeepZoomTileBase(FOutput, FTilePrefix, Levels, X, Y);
    default: return FTilePrefix + PadNumber5(X) + "_" + PadNumber5(Y);
  }
}

void TTilingEngine::OpenRow(TTileLayout Naming, const TGrid& Grid, Integer Y) {
  // The encoders may still read the buffers of the rows before: a row's
  // buffers are reused only once that row's tiles are written.
  if (FEncoders && Y >= FRowLag) FEncoders->WaitBatch(FRowBatches[size_t(Y - FRowLag)]);
  if (FPartsOnThreads)
    NextBank();
  else
    UseBank(Y % FBanks);
  for (size_t x = 0; x < FColumns.size(); ++x) {
    TColumn& column = FColumns[x];
    column.BaseName = LevelZeroBase(Naming, Integer(x), Y, Grid.Levels);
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

void TTilingEngine::UseBank(Integer Bank) {
  FBank = Bank;
  uint8_t* bank = FColumnBuffer->Data + size_t(Bank) * FColumnCapacity * FColumns.size();
  for (size_t x = 0; x < FColumns.size(); ++x) FColumns[x].Data = bank + x * FColumnCapacity;
}

// The other bank, once the encoders are done with what they last took
// from it.
void TTilingEngine::NextBank() {
  const Integer next = (FBank + 1) % FBanks;
  if (FBankBatch[size_t(next)] >= 0) FEncoders->WaitBatch(FBankBatch[size_t(next)]);
  FBankBatch[size_t(next)] = -1;
  UseBank(next);
  FBankLines = 0;
}

// Rows too wide for the budget, with the encoders on threads: the bank's
// lines go to the raw files on the encoders' threads while the loop fills
// the other bank.
void TTilingEngine::PostBankParts() {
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
void TTilingEngine::WaitForParts() {
  if (!FPartsOnThreads) return;
  const Integer other = (FBank + 1) % FBanks;
  if (FBankBatch[size_t(other)] >= 0) FEncoders->WaitBatch(FBankBatch[size_t(other)]);
}

// A row's tiles are posted: their batch, which also frees the bank they
// read, and whose end the row two on waits for.
void TTilingEngine::EndRowBatch() {
  if (!FEncoders) return;
  const Integer batch = FEncoders->EndBatch();
  FRowBatches.push_back(batch);
  if (FPartsOnThreads) FBankBatch[size_t(FBank)] = batch;
}

void TTilingEngine::CreateColumnFile(TColumn& Column) {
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
void TTilingEngine::RaiseColumnError(const TColumn& Column, const std::exception& Error) {
  if (FOptions.TileFormat == tfRaw || dynamic_cast<const std::bad_alloc*>(&Error)) throw;
  RaiseTileError(Column.BaseName + TileExtension(FOptions.TileFormat), Error, Column.BaseName + ".raw");
}

void TTilingEngine::FlushColumn(TColumn& Column) {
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

void TTilingEngine::CloseColumnFile(TColumn& Column) {
  if (Column.Fd >= 0) ::close(Column.Fd);
  Column.Fd = -1;
}

// The column's lines all written to its raw file, which is closed. A
// column whose lines cannot be written stays open: its raw file is no tile.
void TTilingEngine::CloseColumn(TColumn& Column) {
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
void TTilingEngine::DiscardColumn(TColumn& Column) {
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

// After a failure: the tiles still open are no tiles in any format. The
// raw files of a JPG or PNG run are temporaries; those of a RAW run are
// the tiles themselves, and one still open holds part of its lines at
// most (none, just created), so it goes too. The tiles closed whole stay.
void TTilingEngine::AbandonColumns() noexcept {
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

// Level 0: the input is read one scan line at a time into one buffer per
// tile column; each finished row of tiles is closed and converted at once.
void TTilingEngine::CutTiles(TTileLayout Naming) {
  const TGrid grid = PlanGrid(Naming);
  FTilesWritten = 0;
  FReadError.clear();
  // One Split at a time in a folder: a second is refused before it
  // touches anything there.
  ChooseOutputFolder();
  // Opened once, as the user chose it: everything below is reached from
  // its descriptor.
  if (!FOutput.Open(FOutputDir))
    return NotStarted("Cannot open folder \"" + rtl::ExcludeTrailingPathDelimiter(FOutputDir) + "\". " +
                      SystemErrorText(errno));
  switch (FLock.Take(FOutput)) {
    case TOutputLock::olTaken:
      break;
    case TOutputLock::olBusy:
      return NotStarted(TilingText::Busy + ("\"" + rtl::ExcludeTrailingPathDelimiter(FOutputDir) + "\""));
    case TOutputLock::olInTheWay:
      return NotStarted("\"" + FOutputDir + TOutputLock::FileName + TilingText::LockInTheWay);
    case TOutputLock::olNoLock:
      // No run can tell it is alone there: none goes.
      return NotStarted("Cannot take the Split's lock \"" + FOutputDir + TOutputLock::FileName + "\". " +
                        SystemErrorText(FLock.Error()));
  }
  // A link where the run writes, or a folder, FIFO or device where it
  // writes a file, is refused before anything is touched: the run would
  // write through the link, wherever it leads, and fail at the rest.
  NameOutput(Naming);
  const std::string inTheWay = InTheWay(Naming, grid);
  if (!inTheWay.empty()) return NotStarted(inTheWay);
  if (!Source.OpenInFile(FHost, FHost.InputPath())) {
    SetStatus(TilingText::NotStarted + WithoutFullStop(Source.LastError));
    return;
  }
  ShowProgressBars(Naming, grid);
  switch (RemoveEarlierOutput(Naming)) {
    case erDone:
      break;
    case erStopped:
      Source.CloseInFile();
      SetStatus(TilingText::Aborted);
      return;
    case erLink:
      Source.CloseInFile();
      ResetProgressBars();
      return NotStarted(LinkInTheWayText(FLink));
  }
  AllocateColumns(grid);
  OpenRow(Naming, grid, 0);
  const Integer row = ExportLines(Naming, grid);

  // A line that could not be read ends the run as a failure: the rows
  // already whole keep their tiles; the one being filled is no tile.
  const bool failed = !FReadError.empty();
  const bool stopped = !failed && FHost.StopRequested();
  if (stopped) {
    FHost.SetProgressPosition(0, 0);
    SetStatus(TilingText::Aborting);
  }
  if (failed) {
    // The encoders are done with the row's lines before its files go.
    WaitForParts();
    for (TColumn& column : FColumns) DiscardColumn(column);
  } else {
    CloseLastRow(grid, row, stopped);
  }
  if (FEncoders) {
    FEncoders->WaitAll();
    FEncoders.reset();
  }
  Source.CloseInFile();
  FColumns.clear();
  FColumnBuffer.reset();
  if (failed) throw rtl::EReadError(FReadError);
  if (stopped) {
    SetStatus(TilingText::Aborted);
    return;
  }
  // Level 0 is where the run made it, or the run says where it is not.
  FOutput.CheckHeldFolders(false);
  FHost.SetProgressPosition(0, grid.Cols * grid.Rows);
  FinishLayout(Naming, grid);
}

TTilingEngine::TGrid TTilingEngine::PlanGrid(TTileLayout Naming) {
  const Cardinal width = Source.Info.Width, height = Source.Info.Height;
  TGrid grid;
  // One tile side on both axes: an image smaller than the tile size gets
  // tiles as large as its larger side, so every descriptor names real tiles.
  grid.Side = std::min<Cardinal>(Cardinal(FOptions.TileSize), std::max(width, height));
  FTileWidth = FTileHeight = Integer(grid.Side);
  grid.Cols = Integer((width + grid.Side - 1) / grid.Side);
  grid.Rows = Integer((height + grid.Side - 1) / grid.Side);
  grid.RestW = Integer(width % grid.Side);
  grid.RestH = Integer(height % grid.Side);
  grid.Levels = Naming == tlDeepZoom ? DeepZoomLevelCount(width, height)
                                     : CountLevels(width, height, grid.Side);
  FillLevelTable(FLevelTable, grid.Levels, width, height, grid.Side);
  return grid;
}

void TTilingEngine::ShowProgressBars(TTileLayout Naming, const TGrid& Grid) {
  FHost.SetProgressMax(0, Grid.Cols * Grid.Rows);
  FHost.SetProgressPosition(0, 0);
  FHost.SetProgressVisible(0, true);
  // RAW tiles of PanoJS and None are never merged.
  if (Naming != tlPanoJs || !FHost.RawFormatSelected())
    for (Integer bar = 1; bar <= std::min(Grid.Levels, ProgressBarCount - 1); ++bar)
      FHost.SetProgressVisible(bar, true);
}

// The output folder: the input's unless chosen.
void TTilingEngine::ChooseOutputFolder() {
  FOutputDir = FHost.OutputFolder();
  if (FOutputDir.empty()) FOutputDir = rtl::ExtractFilePath(FHost.InputPath());
  if (FOutputDir.empty()) FOutputDir = "./";
  if (FOutputDir.back() != '/') FOutputDir += '/';
}

// The layout's tile root in the output folder and the prefix of the tile
// names.
void TTilingEngine::NameOutput(TTileLayout Naming) {
  if (Naming == tlDeepZoom) {
    FTilePrefix = FOutputDir + DeepZoomRoot;
    return;
  }
  FTilePrefix = FOutputDir + "img/";
  if (Naming == tlPanoJs) {
    const std::string name = FHost.InputName();
    FTilePrefix += name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "_00000_";
  }
}

// The tile root's folders, made where missing.
void TTilingEngine::PrepareOutput() {
  for (size_t slash = FTilePrefix.find('/', FOutputDir.size()); slash != std::string::npos;
       slash = FTilePrefix.find('/', slash + 1))
    EnsureFolder(FOutput, FTilePrefix.substr(0, slash));
}

// Why the run cannot write where it writes before it reads the tile
// folders ("" when nothing is in the way): a link on the way to the tile
// root, the descriptors or what the layout's archive unpacks, or at one of
// their names, or anything but a plain file at a file's name. Those in the
// tile folders are met as they are read.
std::string TTilingEngine::InTheWay(TTileLayout Naming, const TGrid& Grid) {
  std::vector<std::string> files;
  const char* archive = nullptr;
  switch (Naming) {
    case tlOpenZoom:
      files.push_back(ImagePropertiesPath(FTilePrefix));
      archive = "openzoom.z";
      break;
    case tlDeepZoom:
      files.push_back(DeepZoomImageXmlPath(FTilePrefix));
      files.push_back(DeepZoomCollectionXmlPath(FTilePrefix));
      archive = "deepzoom.z";
      break;
    default:
      // PanoJS is told from None only once level 0 is done: the page is
      // looked at if PanoJS is chosen now.
      if (FHost.Layout() == tlPanoJs) archive = "panojs.z";
      break;
  }
  if (archive)
    for (const std::string& file : ViewerArchiveFiles(FArchiveFolder + archive, FOutputDir)) files.push_back(file);
  const std::string link = FOutput.LinkOnTheWay(FTilePrefix);
  if (!link.empty()) return LinkInTheWayText(link);
  // The folders the tiles go in, and those on their way: a file, a FIFO or
  // a device at one of their names is refused now, before anything of an
  // earlier run is removed, saying what it is.
  const std::string root = Naming == tlOpenZoom || Naming == tlDeepZoom ? FTilePrefix : rtl::ExtractFilePath(FTilePrefix);
  std::string why = FOutput.FolderInTheWay(root);
  if (!why.empty()) return why;
  if (Naming == tlOpenZoom) {
    const Int64 groups = (CountTableTiles(FLevelTable, Grid.Levels) + 255) / 256;
    for (Int64 group = 0; group < groups && why.empty(); ++group)
      why = FOutput.FolderInTheWay(root + "TileGroup" + std::to_string(group));
  } else if (Naming == tlDeepZoom) {
    for (Integer level = 0; level <= Grid.Levels && why.empty(); ++level)
      why = FOutput.FolderInTheWay(root + std::to_string(level));
  }
  if (!why.empty()) return why;
  for (const std::string& file : files) {
    std::string why = FOutput.InTheWay(file);
    if (!why.empty()) return why;
  }
  return std::string();
}

// What an earlier Split of this layout left in this place goes first, and
// nothing else: merges would take its tiles beyond the new grid for
// neighbours, viewers would find its levels and descriptors, and a file
// truncated in place has its old blocks flushed before the new ones. It is
// a step of the run like the others: its tiles are counted, then removed
// (a folder may hold millions), its status tells how far it is from the
// first moment, the window stays live and Stop ends the run there (while
// counting, nothing is removed; after, what is not yet removed stays). The
// window hears of it at most every StepReportMs, not per file, so the step
// goes at the disk's speed. Stopped, or refused for a link met on the way.
TTilingEngine::TEarlierResult TTilingEngine::RemoveEarlierOutput(TTileLayout Naming) {
  const bool pyramid = Naming == tlOpenZoom || Naming == tlDeepZoom;
  TEarlierTiles earlier(FOutput, Naming == tlOpenZoom ? ekZoomify : Naming == tlDeepZoom ? ekDeepZoom : ekPanoJs,
                        pyramid ? FTilePrefix : PanoJsBase());
  std::string totalText;
  Int64 shownAt = 0, shownCount = -1;
  const auto show = [&](bool removing) {
    shownAt = FHost.Milliseconds();
    shownCount = removing ? earlier.Removed() : earlier.Counted();
    FStatus.assign(removing ? TilingText::Removing : TilingText::Looking);
    FStatus += ": ";
    FStatus += FormatThousands(shownCount);
    if (removing) {
      FStatus += '/';
      FStatus += totalText;
    } else {
      FStatus += " files";
    }
    SetStatus(FStatus);
    FHost.ProcessMessages();
    return !FHost.StopRequested();
  };
  const auto paced = [&](bool removing) -> TSweepStep {
    return [&, removing] { return FHost.Milliseconds() - shownAt < StepReportMs || show(removing); };
  };
  // A pass's last count, unless the window shows it already (it then
  // pumped its messages less than StepReportMs ago).
  const auto showLast = [&](bool removing) {
    return (removing ? earlier.Removed() : earlier.Counted()) == shownCount || show(removing);
  };
  // Nothing is touched while counting; a link met where a tile or tile
  // folder would be refuses the run.
  FLink.clear();
  if (!show(false) || !earlier.Count(paced(false))) {
    FLink = earlier.Link();
    return FLink.empty() ? erStopped : erLink;
  }
  if (!showLast(false)) return erStopped;
  PrepareOutput();
  if (earlier.Counted() == 0) return erDone;
  totalText = FormatThousands(earlier.Counted()) + " files";
  const bool removed = show(true) && earlier.Remove(paced(true)) && showLast(true);
  // A folder moved or replaced while its tiles went keeps the rest, and the
  // run ends naming it; so does one the run holds (the tile root's way),
  // which the removal's folders may not be.
  std::string moved = earlier.Moved();
  if (moved.empty() && removed) {
    try {
      FOutput.CheckHeldFolders();
    } catch (const rtl::EInOutError& e) {
      moved = e.what();
    }
  }
  // The folders the removal took away are no longer the run's to write in.
  FOutput.ForgetFolders();
  // The pages over those tiles go once they began to go (the run can write
  // there); when none could, they stay over them as long as the run does
  // not complete.
  if (earlier.Removed() > 0)
    RemovePagesOver(Naming);
  else
    FPagesPending = true, FPendingNaming = Naming;
  if (!moved.empty()) throw rtl::EInOutError(moved);
  return removed ? erDone : erStopped;
}

void TTilingEngine::RemovePendingPages() {
  if (!FPagesPending) return;
  FPagesPending = false;
  RemovePagesOver(FPendingNaming);
}

// A page in the output folder over the tiles this run removes goes with
// them, with its descriptors and the files no other page there uses: no
// page is left over tiles that are not the ones it shows (PanoJS and None
// name their tiles alike, so a None run takes the PanoJS page of the same
// input; a run stopped while removing would leave a page over half a
// pyramid). It goes once the tiles begin to go, so a run that cannot
// write there keeps it. A run of the page's own layout writes it again
// once it completes. Only what a Split wrote goes, byte for byte as a
// Split writes it: the PanoJS page of this input, the other pages and the
// viewer's files as their archive holds them (a file of another size is
// not even read). Each goes only as the very file compared, unchanged:
// moved aside to a name of the Split's own, checked there and removed, or
// put back.
void TTilingEngine::RemovePagesOver(TTileLayout Naming) {
  struct TPage {
    TTileLayout Layout;
    const char* Name;
    const char* File;
    const char* Archive;
  };
  static constexpr TPage Pages[] = {{tlPanoJs, "PanoJS", "PanoJS.html", "panojs.z"},
                                    {tlOpenZoom, "OpenZoom", "OpenZoom.html", "openzoom.z"},
                                    {tlDeepZoom, "Deep Zoom", "DeepZoom.html", "deepzoom.z"}};
  // None runs name their tiles as PanoJS does.
  const TTileLayout layout = Naming == tlNone ? tlPanoJs : Naming;
  const TPage& page = *std::find_if(std::begin(Pages), std::end(Pages), [&](const TPage& p) { return p.Layout == layout; });
  const std::string pagePath = FOutputDir + page.File;
  const auto contents = ViewerArchiveContents(FArchiveFolder + page.Archive);
  const auto stored = std::find_if(contents.begin(), contents.end(), [&](const auto& c) { return c.first == page.File; });
  // The pages a Split writes there: the PanoJS page of this input at each
  // tile size it offers, the others as stored.
  std::vector<std::string> candidates;
  if (stored != contents.end()) {
    if (page.Layout == tlPanoJs)
      candidates = PanoJsPagesOfThisInput(stored->second);
    else
      candidates.push_back(stored->second);
  }
  std::vector<size_t> sizes;
  for (const std::string& candidate : candidates) sizes.push_back(candidate.size());
  std::string bytes;
  rtl::TFileIdentity pageFile;
  if (!candidates.empty() && FOutput.ReadFileOfSize(pagePath, sizes, bytes, &pageFile) &&
      std::find(candidates.begin(), candidates.end(), bytes) != candidates.end()) {
    std::vector<TViewerFile> files = UnchangedViewerFiles(contents, FOutput);
    SetStatus(std::string("Removing the ") + page.Name + " page over these tiles, and its files");
    files.erase(std::remove_if(files.begin(), files.end(), [&](const TViewerFile& f) { return f.Path == pagePath; }),
                files.end());
    for (const TPage& other : Pages) {
      rtl::TFileIdentity there;
      if (&other == &page || !FOutput.Identity(FOutputDir + other.File, there) || there.IsFolder()) continue;
      const std::vector<std::string> used = ViewerArchiveFiles(FArchiveFolder + other.Archive, FOutputDir);
      files.erase(std::remove_if(files.begin(), files.end(),
                                 [&](const TViewerFile& f) { return std::find(used.begin(), used.end(), f.Path) != used.end(); }),
                  files.end());
    }
    KeepFilesOtherPagesUse(files, pagePath);
    // The page first: its files go only with it.
    std::string aside;
    const rtl::TRemoveResult removed = FOutput.RemoveIfUnchanged(pagePath, pageFile, &bytes, &aside);
    if (removed == rtl::rrLeftAside) FKeptAside.push_back(aside);
    // Another user's page in a sticky folder, a folder this user may not
    // write: it stays over tiles it no longer shows, and the run says so.
    if (removed == rtl::rrRefused)
      FPageKept = std::string(page.Name) + " page over these tiles could not be removed: " +
                  WithoutFullStop(rtl::SysErrorMessage(rtl::GetLastOSError()));
    if (removed == rtl::rrRemoved) {
      const std::vector<std::string> left = RemoveViewerFiles(files, FOutput);
      FKeptAside.insert(FKeptAside.end(), left.begin(), left.end());
      FRemovedPage = page.Name;
      FRemovedPageLayout = page.Layout;
    }
  }
  switch (Naming) {
    case tlOpenZoom:
      FOutput.DeleteFile(ImagePropertiesPath(FTilePrefix));
      break;
    case tlDeepZoom:
      FOutput.DeleteFile(DeepZoomImageXmlPath(FTilePrefix));
      FOutput.DeleteFile(DeepZoomCollectionXmlPath(FTilePrefix));
      break;
    default:
      break;
  }
}

// The viewer files any other page in the output folder may use stay: a
// page of the user's (a copy of a Split's page under another name, say)
// names the files it loads, or their folder. A page that cannot be read
// whole (a link, one too large, one this user may not read) might use any,
// so all stay.
void TTilingEngine::KeepFilesOtherPagesUse(std::vector<TViewerFile>& Files, const std::string& PagePath) {
  if (Files.empty()) return;
  // Pages are small; one larger than this is not read, and keeps them all.
  constexpr size_t PageLimit = size_t(16) << 20;
  const int listed = ::openat(FOutput.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!folder) {
    if (listed >= 0) ::close(listed);
    Files.clear();
    return;
  }
  rtl::TFinally close([&] { ::closedir(folder); });
  const auto isPage = [](std::string name) {
    name = rtl::LowerCase(name);
    const auto endsWith = [&](const char* ext) {
      const size_t n = std::strlen(ext);
      return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
    };
    return endsWith(".html") || endsWith(".htm") || endsWith(".xhtml");
  };
  while (const dirent* entry = ::readdir(folder)) {
    if (Files.empty()) return;
    std::string name;
    if (!rtl::SystemToAnsiFileName(entry->d_name, name)) name = entry->d_name;
    const std::string path = FOutput.Path() + name;
    if (!isPage(name) || path == PagePath) continue;
    rtl::TFileIdentity there;
    if (!FOutput.Identity(path, there) || there.IsFolder()) continue;
    std::string page;
    if (!there.IsLink() && !there.IsFile()) continue;  // a FIFO, a device: no page
    if (there.IsLink() || !FOutput.ReadWholeFile(path, page, nullptr, PageLimit)) {
      Files.clear();
      return;
    }
    Files.erase(std::remove_if(Files.begin(), Files.end(),
                               [&](const TViewerFile& f) {
                                 const std::string rel = f.Path.substr(FOutput.Path().size());
                                 const size_t slash = rel.find('/');
                                 return page.find(rel) != std::string::npos ||
                                        (slash != std::string::npos &&
                                         page.find(rel.substr(0, slash + 1)) != std::string::npos);
                               }),
                Files.end());
  }
}

// What a PanoJS Split of this input writes from the archive's page
// Template, at each of the tile sizes it offers.
std::vector<std::string> TTilingEngine::PanoJsPagesOfThisInput(const std::string& Template) {
  std::vector<std::string> pages;
  const Cardinal width = Source.Info.Width, height = Source.Info.Height;
  for (const Integer size : {128, 256, 512, 1024}) {
    const Cardinal side = std::min<Cardinal>(Cardinal(size), std::max(width, height));
    std::string patched;
    if (PatchedPanoJsPage(Template, FTilePrefix, Integer(width), Integer(height), rtl::Word(side), patched))
      pages.push_back(std::move(patched));
  }
  return pages;
}

// "<output>/img/<name>_00000_" -> "<output>/img/<name>_": the PanoJS tiles
// of every level.
std::string TTilingEngine::PanoJsBase() const {
  return FTilePrefix.substr(0, FTilePrefix.size() - 6);
}

void TTilingEngine::AllocateColumns(const TGrid& Grid) {
  FKeptOpenLimit = RaiseOpenFileLimit();
  // Column buffers: a whole number of tile lines per column, within budget.
  const size_t lineBytes = size_t(Grid.Side) * 3;
  const size_t rowLines = FColumnBufferBudget / (size_t(Grid.Cols) * lineBytes);
  const size_t lines = std::clamp<size_t>(rowLines, 1, Grid.Side);
  FColumnCapacity = lines * lineBytes;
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
      FColumnCapacity = std::max<size_t>(lines / 2, 1) * lineBytes;
      const size_t streams = size_t(Grid.Cols) * TileStreamBytes;
      if (streams < FColumnBufferBudget && Grid.Cols <= FKeptOpenLimit) {
        const size_t perBank = (FColumnBufferBudget - streams) / (2 * size_t(Grid.Cols) * lineBytes);
        const size_t streamLines = std::min<size_t>(perBank, MaxStreamLines) / 16 * 16;
        if (streamLines >= 16 && streamLines < Grid.Side) {
          FStreamed = true;
          FColumnCapacity = streamLines * lineBytes;
        }
      }
    }
  }
  // Two rows of raw files at most are in the making at once.
  FHoldRawFiles = FPartsOnThreads && !FStreamed && Grid.Cols <= FKeptOpenLimit / 2;
  FBankLineLimit = Integer(FColumnCapacity / lineBytes);
  FColumnBuffer = std::make_unique<TPageBlock>(FColumnCapacity * size_t(Grid.Cols) * size_t(FBanks));
}

// The scan-line loop: returns the 1-based tile row being filled when the
// image ended, the run was stopped or a line could not be read.
Integer TTilingEngine::ExportLines(TTileLayout Naming, const TGrid& Grid) {
  const Cardinal height = Source.Info.Height;
  const std::string rowsText = FormatThousands(Grid.Rows);
  Integer k = 1;
  Cardinal j = 0;
  Integer n = 0;
  // With the encoders on threads of their own, the lines are read on one
  // too; each copy holds the bytes the columns take from a line.
  std::unique_ptr<TLineReader> reader;
  const size_t lineBytes = size_t(Source.Info.Width) * (Source.Info.Channels == 4 ? 4 : 3);
  if (FEncoders && lineBytes != 0 && lineBytes <= Source.Info.LineSize)
    reader = std::make_unique<TLineReader>(Source, height, lineBytes,
                                           std::clamp<size_t>(ReadAheadBytes / lineBytes, 4, 64));
  do {
    FStatus.assign("Exporting row ");
    FStatus += FormatThousands(k);
    FStatus += '/';
    FStatus += rowsText;
    FStatus += " (Image lines to process: ";
    FStatus += FormatThousands(Int64(height) - j);
    FStatus += ')';
    SetStatus(FStatus);
    FHost.ProcessMessages();
    if (FHost.StopRequested()) break;
    const uint8_t* line = nullptr;
    if (reader) {
      line = reader->Line(j);
      n = line ? 1 : 0;
    } else {
      n = Source.ReadLine(Integer(j));
      if (!Source.IOErrorPending() && Cardinal(n) == Source.Info.LineSize) line = Source.LineBuffer();
    }
    if (!line) {
      FReadError = std::string(TilingText::ReadError) + ": line " + FormatThousands(Int64(j) + 1) + " of " +
                   FormatThousands(height) + " in \"" + FHost.InputPath() + "\" cannot be read. " +
                   Source.LastError;
      break;
    }
    DistributeLine(line, Grid);
    ++j;
    ++FBankLines;
    if (Cardinal(k) < j / Grid.Side + 1) {
      ++k;
      CloseTileRow(Grid, k - 1);
      SetStatus(TilingText::CreatingRowTiles);
      if (j < height) OpenRow(Naming, Grid, k - 1);
    } else if (FPartsOnThreads && FBankLines == FBankLineLimit) {
      PostBankParts();
    }
  } while (n != 0 && j < height);
  return k;
}

// Each column takes its part of the line as R, G, B; a fourth channel is
// dropped.
void TTilingEngine::DistributeLine(const uint8_t* Line, const TGrid& Grid) {
  const size_t sourceStep = Source.Info.Channels == 4 ? 4 : 3;
  for (Integer c = 0; c < Grid.Cols; ++c) {
    TColumn& column = FColumns[size_t(c)];
    const size_t pixels = size_t(Grid.TileW(c + 1));
    if (column.Used + pixels * 3 > FColumnCapacity) FlushColumn(column);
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
}

// A tile row (1-based) is complete: each tile is converted, or kept raw
// while RAW is selected; once Stop is pressed the rest of the row goes.
void TTilingEngine::CloseTileRow(const TGrid& Grid, Integer Row) {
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
void TTilingEngine::CloseLastRow(const TGrid& Grid, Integer Row, bool Stopped) {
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

void TTilingEngine::FinishLayout(TTileLayout Naming, const TGrid& Grid) {
  TPyramid pyramid;
  pyramid.Layout = Naming;
  pyramid.Base = FTilePrefix;
  pyramid.Cols = Grid.Cols;
  pyramid.Rows = Grid.Rows;
  pyramid.Levels = Grid.Levels;
  pyramid.Table = &FLevelTable;
  pyramid.Output = &FOutput;
  if (Naming == tlPanoJs) {
    // PanoJS or None: the layout selected now decides.
    if (FHost.Layout() != tlPanoJs) {
      RemovePendingPages();
      FOutput.CheckHeldFolders();
      SetStatus("Tiling completed (X = " + FormatThousands(Grid.Cols) + " / Y = " +
                FormatThousands(Grid.Rows) + ")");
      return;
    }
    pyramid.Base = PanoJsBase();
  }
  // Only once level 0 is done is PanoJS told from None.
  if (FOptions.TileFormat == tfRaw) throw rtl::Exception(TilingText::RawPyramid);
  if (FOptions.TileFormat == tfPng) throw rtl::Exception(TilingText::PngPyramid);
  SetStatus(TilingText::CreatingScaled);
  Int64 coarser = 0;
  if (FLevelBuilder && !FLevelBuilder->BuildLevels(FHost, FOptions, pyramid, coarser)) {
    SetStatus(TilingText::Aborted);
    return;
  }
  // The tiles written, counted: the level table halves the image, not the
  // tile grid, and a read error leaves rows out. Zoomify's pyramid is the
  // table's tiers, by which a viewer numbers the tile groups and asks for
  // tiles: the few written past them (a last column or row of a pixel,
  // halved) are found only by a page that probes for its levels, and are
  // not in the count nor in NUMTILES.
  const Int64 tiles = Naming == tlOpenZoom ? CountTableTiles(FLevelTable, Grid.Levels) : FTilesWritten + coarser;
  RemovePendingPages();
  SetStatus(Naming == tlPanoJs ? TilingText::CopyingPanoJs : TilingText::CopyingOpenZoom);
  RunViewerStep(Naming, tiles);
  FViewerLayout = Naming;
  FHost.SetControlEnabled(tcView, true);
  SetStatus("Tiling completed. " + FormatThousands(tiles) + " tiles created");
}

void TTilingEngine::RunViewerStep(TTileLayout Naming, Int64 NumTiles) {
  const Integer width = Integer(Source.Info.Width), height = Integer(Source.Info.Height);
  TViewerFiles written;
  const auto extract = [&](const char* archive) {
    FHost.SetScreenCursor(scHourGlass);
    rtl::TFinally restore([&] { FHost.SetScreenCursor(scDefault); });
    ExtractViewerFiles(FArchiveFolder + archive, FOutput, &written);
  };
  // A viewer file that cannot be unpacked or written ends the run, and what
  // the step wrote goes with it: a page would not show the tiles without
  // the rest. The tiles stay.
  try {
    switch (Naming) {
      case tlPanoJs:
        extract("panojs.z");
        PatchPanoJsHtml(FOutput, FTilePrefix, width, height, rtl::Word(FTileWidth), &written);
        break;
      case tlOpenZoom:
        WriteImageProperties(FOutput, width, height, NumTiles, rtl::Word(FTileWidth), FTilePrefix, &written);
        extract("openzoom.z");
        break;
      case tlDeepZoom:
        extract("deepzoom.z");
        WriteDeepZoomImageXml(FOutput, width, height, FTilePrefix, &written);
        WriteDeepZoomCollectionXml(FOutput, width, height, rtl::Word(FTileWidth), FTilePrefix, &written);
        break;
      case tlNone:
        break;
    }
    // The pyramid and its viewer are where the run made them, or the run
    // says where they are not.
    FOutput.CheckHeldFolders();
  } catch (...) {
    const std::vector<std::string> left = written.Remove(FOutput);
    FKeptAside.insert(FKeptAside.end(), left.begin(), left.end());
    // A failure in a folder moved or replaced meanwhile is that move's
    // doing: the run says so, as for any folder it wrote in.
    FOutput.CheckHeldFolders();
    throw;
  }
}

void TTilingEngine::ConvertColumn(TColumn& Column, Integer TileW, Integer TileH) {
  if (FOptions.TileFormat != tfJpg) {
    CloseColumn(Column);
    ConvertRawTile(Column.BaseName, TileW, TileH, Column.Raw);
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
    EncodeTile(FOutput, job, FOptions.Quality, FRawTile);
}

void TTilingEngine::WritePngTile(const std::string& BaseName, Integer TileW, Integer TileH, size_t Got) {
  // The raw tile's R, G, B rows as the library's B, G, R pixels; rows past
  // a short read stay zero.
  imaging::TImageData image;
  if (!imaging::CreateImage(TileW, TileH, imaging::ifR8G8B8, image)) throw std::bad_alloc();
  const size_t bytes = std::min(Got, size_t(image.Size));
  uint8_t* dst = static_cast<uint8_t*>(image.Bits);
  std::memcpy(dst, FRawTile.data(), bytes);
  for (size_t i = 0; i + 2 < bytes; i += 3) std::swap(dst[i], dst[i + 2]);
  rtl::TFinally release([&] { imaging::ReleaseImage(image); });
  SaveTile(FOutput, BaseName + ".png", image);
}

void TTilingEngine::ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH) {
  ConvertRawTile(BaseName, TileW, TileH, rtl::TFileIdentity());
}

void TTilingEngine::ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH,
                                   const rtl::TFileIdentity& Raw) {
  // JPEG and PNG tiles are encoded; RAW runs keep their raw tiles.
  if (FOptions.TileFormat == tfRaw) return;
  if (FOptions.TileFormat == tfJpg) {
    TTileJob job{BaseName, nullptr, TileW, TileH, TileH};
    job.Raw = Raw;
    EncodeTile(FOutput, job, FOptions.Quality, FRawTile);
    return;
  }
  FRawTile.resize(size_t(TileW) * 3 * size_t(TileH));
  size_t got = 0;
  try {
    // Read back, the raw file has served: it goes whether the tile is then
    // written or not.
    rtl::TFinally dropRaw([&] { DeleteRawTile(FOutput, BaseName, Raw); });
    got = ReadRawTile(FOutput, BaseName, FRawTile, Raw);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    RaiseTileError(BaseName + ".png", e, BaseName + ".raw");
  }
  WritePngTile(BaseName, TileW, TileH, got);
}

}  // namespace app
