#include "app/TilingEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "app/EarlierOutput.h"
#include "app/LineReader.h"
#include "app/MondrelUtils.h"
#include "app/PyramidBuilder.h"
#include "app/ViewerStep.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Modules.h"

namespace app {

namespace {

// Scan lines read ahead of the loop, at most (but at least four lines).
constexpr size_t ReadAheadBytes = size_t(2) << 20;

std::string ProgramFolder() {
  char path[4096];
  const win::DWORD n = win::GetModuleFileName(nullptr, path, sizeof path);
  return rtl::ExtractFilePath(std::string(path, n));
}

bool IsOfferedTileSize(const std::string& text) {
  return text == "128" || text == "256" || text == "512" || text == "1024";
}

}  // namespace

TTilingEngine::TTilingEngine(ITilingHost& Host)
    : FHost(Host),
      FPyramidBuilder(std::make_unique<TPyramidBuilder>()),
      FLevelBuilder(FPyramidBuilder.get()),
      FArchiveFolder(ProgramFolder()),
      FConverter(FOutput, FOptions),
      FColumns(Host, FOutput, FOptions, FConverter) {}

TTilingEngine::~TTilingEngine() {
  FColumns.Abandon();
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

void TTilingEngine::ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH) {
  FConverter.ConvertRawTile(BaseName, TileW, TileH);
}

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
  FNotes = TRunNotes();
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
    FColumns.Abandon();
    Source.CloseInFile();
    FViewerLayout = tlNone;
    FHost.SetControlEnabled(tcView, false);
    EndRun();
    FHost.ShowMessage(failure);
    SetStatus(TilingText::Failed + WithoutFullStop(failure));
  }
  EndRunStatus();
  FColumns.Release();
  // Nothing of the run writes or removes in the folder any more.
  FLock.Release();
  FOutput.Close();
  FConverter.ReleaseBuffer();
  FHost.SetControlEnabled(tcSettings, true);
  FHost.SetControlEnabled(tcInput, true);
  FHost.SetControlEnabled(tcSplit, true);
  FHost.SetScreenCursor(scDefault);
  FHost.SetControlEnabled(tcStop, false);
}

// What the run did to the user's files besides its tiles, after its status.
void TTilingEngine::EndRunStatus() {
  // A page this run removed and did not write again: the user learns why
  // it is gone (briefly: the status bar has one line).
  if (!FNotes.RemovedPage.empty() && FViewerLayout != FNotes.RemovedPageLayout)
    SetStatus(FHost.StatusText() + ". The " + FNotes.RemovedPage + " page over these tiles was removed");
  if (!FNotes.PageKept.empty()) SetStatus(FHost.StatusText() + ". The " + FNotes.PageKept);
  for (const std::string& aside : FNotes.KeptAside)
    SetStatus(FHost.StatusText() + ". \"" + aside + "\" was changed while it was compared, and kept under that name");
}

// A run refused before anything is made: the message box, and the status
// says why (the last run's text would read as this one's).
void TTilingEngine::NotStarted(const std::string& Reason) {
  EndRun();
  FHost.ShowMessage(Reason);
  FHost.SetControlEnabled(tcStop, false);
  SetStatus(TilingText::NotStarted + WithoutFullStop(Reason));
}

// The steps of a run: where it writes, what an earlier Split left there,
// level 0 (the input read one scan line at a time into one buffer per tile
// column, each finished row of tiles closed and converted at once), then
// the coarser levels and the viewer.
void TTilingEngine::CutTiles(TTileLayout Naming) {
  FPlan = PlanOutput(FHost, Naming, Source.Info.Width, Source.Info.Height, FOptions.TileSize);
  FReadError.clear();
  if (!TakeOutputFolder()) return;
  if (!Source.OpenInFile(FHost, FHost.InputPath())) {
    SetStatus(TilingText::NotStarted + WithoutFullStop(Source.LastError));
    return;
  }
  ShowProgressBars();
  TEarlierOutput earlier(FHost, FOutput, FArchiveFolder, FPlan, Source.Info.Width, Source.Info.Height, FNotes);
  switch (earlier.Remove()) {
    case TEarlierOutput::erDone:
      break;
    case TEarlierOutput::erStopped:
      Source.CloseInFile();
      SetStatus(TilingText::Aborted);
      return;
    case TEarlierOutput::erLink:
      Source.CloseInFile();
      ResetProgressBars();
      return NotStarted(LinkInTheWayText(earlier.Link()));
  }
  FColumns.Allocate(FPlan.Grid);
  FColumns.OpenRow(FPlan, 0);
  const Integer row = ExportLines();

  // A line that could not be read ends the run as a failure: the rows
  // already whole keep their tiles; the one being filled is no tile.
  const bool failed = !FReadError.empty();
  const bool stopped = !failed && FHost.StopRequested();
  if (stopped) {
    FHost.SetProgressPosition(0, 0);
    SetStatus(TilingText::Aborting);
  }
  if (failed)
    FColumns.DiscardRow();
  else
    FColumns.CloseLastRow(FPlan.Grid, row, stopped);
  FColumns.Finish();
  Source.CloseInFile();
  FColumns.Release();
  if (failed) throw rtl::EReadError(FReadError);
  if (stopped) {
    SetStatus(TilingText::Aborted);
    return;
  }
  // Level 0 is where the run made it, or the run says where it is not.
  FOutput.CheckHeldFolders(false);
  FHost.SetProgressPosition(0, FPlan.Grid.Cols * FPlan.Grid.Rows);
  FinishLayout(earlier);
}

// The output folder opened and locked, and nothing in the way of what the
// run writes there; false when the run did not start.
bool TTilingEngine::TakeOutputFolder() {
  const std::string& folder = FPlan.Folder;
  // One Split at a time in a folder: a second is refused before it
  // touches anything there. Opened once, as the user chose it: everything
  // below is reached from its descriptor.
  if (!FOutput.Open(folder)) {
    NotStarted("Cannot open folder \"" + rtl::ExcludeTrailingPathDelimiter(folder) + "\". " +
               SystemErrorText(errno));
    return false;
  }
  switch (FLock.Take(FOutput)) {
    case TOutputLock::olTaken:
      break;
    case TOutputLock::olBusy:
      NotStarted(TilingText::Busy + ("\"" + rtl::ExcludeTrailingPathDelimiter(folder) + "\""));
      return false;
    case TOutputLock::olInTheWay:
      NotStarted("\"" + folder + TOutputLock::FileName + TilingText::LockInTheWay);
      return false;
    case TOutputLock::olNoLock:
      // No run can tell it is alone there: none goes.
      NotStarted("Cannot take the Split's lock \"" + folder + TOutputLock::FileName + "\". " +
                 SystemErrorText(FLock.Error()));
      return false;
  }
  // A link where the run writes, or a folder, FIFO or device where it
  // writes a file, is refused before anything is touched: the run would
  // write through the link, wherever it leads, and fail at the rest.
  const std::string inTheWay = FPlan.InTheWay(FOutput, FArchiveFolder, FHost.Layout());
  if (!inTheWay.empty()) {
    NotStarted(inTheWay);
    return false;
  }
  return true;
}

void TTilingEngine::ShowProgressBars() {
  const TTileGrid& grid = FPlan.Grid;
  FHost.SetProgressMax(0, grid.Cols * grid.Rows);
  FHost.SetProgressPosition(0, 0);
  FHost.SetProgressVisible(0, true);
  // RAW tiles of PanoJS and None are never merged.
  if (FPlan.Naming != tlPanoJs || !FHost.RawFormatSelected())
    for (Integer bar = 1; bar <= std::min(grid.Levels, ProgressBarCount - 1); ++bar)
      FHost.SetProgressVisible(bar, true);
}

// The scan-line loop: returns the 1-based tile row being filled when the
// image ended, the run was stopped or a line could not be read.
Integer TTilingEngine::ExportLines() {
  const TTileGrid& grid = FPlan.Grid;
  const Cardinal height = Source.Info.Height;
  const std::string rowsText = FormatThousands(grid.Rows);
  Integer k = 1;
  Cardinal j = 0;
  Integer n = 0;
  // With the encoders on threads of their own, the lines are read on one
  // too; each copy holds the bytes the columns take from a line.
  std::unique_ptr<TLineReader> reader;
  const size_t lineBytes = size_t(Source.Info.Width) * (Source.Info.Channels == 4 ? 4 : 3);
  if (FColumns.Threaded() && lineBytes != 0 && lineBytes <= Source.Info.LineSize)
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
    FColumns.AddLine(line, Source.Info.Channels, grid);
    ++j;
    if (Cardinal(k) < j / grid.Side + 1) {
      ++k;
      FColumns.CloseTileRow(grid, k - 1);
      SetStatus(TilingText::CreatingRowTiles);
      if (j < height) FColumns.OpenRow(FPlan, k - 1);
    } else {
      FColumns.PostFullBank();
    }
  } while (n != 0 && j < height);
  return k;
}

// Level 0 done: the coarser levels, the pages over the earlier tiles that
// waited for the run to complete, and the viewer.
void TTilingEngine::FinishLayout(TEarlierOutput& Earlier) {
  const TTileLayout Naming = FPlan.Naming;
  const TTileGrid& grid = FPlan.Grid;
  TPyramid pyramid;
  pyramid.Layout = Naming;
  pyramid.Base = FPlan.Prefix;
  pyramid.Cols = grid.Cols;
  pyramid.Rows = grid.Rows;
  pyramid.Levels = grid.Levels;
  pyramid.Table = &FPlan.Table;
  pyramid.Output = &FOutput;
  if (Naming == tlPanoJs) {
    // PanoJS or None: the layout selected now decides.
    if (FHost.Layout() != tlPanoJs) {
      Earlier.RemovePendingPages();
      FOutput.CheckHeldFolders();
      SetStatus("Tiling completed (X = " + FormatThousands(grid.Cols) + " / Y = " + FormatThousands(grid.Rows) +
                ")");
      return;
    }
    pyramid.Base = FPlan.PanoJsBase();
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
  const Int64 tiles =
      Naming == tlOpenZoom ? CountTableTiles(FPlan.Table, grid.Levels) : FColumns.TilesWritten() + coarser;
  Earlier.RemovePendingPages();
  SetStatus(Naming == tlPanoJs ? TilingText::CopyingPanoJs : TilingText::CopyingOpenZoom);
  TViewerStepRun viewer;
  viewer.Naming = Naming;
  viewer.Prefix = FPlan.Prefix;
  viewer.Width = Integer(Source.Info.Width);
  viewer.Height = Integer(Source.Info.Height);
  viewer.TileSize = Integer(grid.Side);
  viewer.NumTiles = tiles;
  RunViewerStep(FHost, FOutput, FArchiveFolder, viewer, FNotes);
  FViewerLayout = Naming;
  FHost.SetControlEnabled(tcView, true);
  SetStatus("Tiling completed. " + FormatThousands(tiles) + " tiles created");
}

}  // namespace app
