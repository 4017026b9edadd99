// The Split: cuts the input into the full-resolution tiles of the chosen
// layout one scan line at a time, has the coarser levels built and the
// viewer files written, and reports through the main window. The engine
// keeps the run's state and goes through its steps; each step's work is a
// unit of its own (OutputPlan, EarlierOutput, ColumnStore, TileConversion,
// PyramidBuilder, ViewerStep). The window is reached only through
// ITilingHost.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ColumnStore.h"
#include "app/EarlierOutput.h"
#include "app/MondrelManager.h"
#include "app/OutputFiles.h"
#include "app/OutputPlan.h"
#include "app/TileConversion.h"
#include "app/TileLevels.h"
#include "app/TilingRun.h"
#include "app/ViewerFiles.h"

namespace app {

class TPyramidBuilder;

namespace TilingText {
constexpr const char* BadFile = "File not found or bad file!";
constexpr const char* ReadError = "Read file error";
constexpr const char* Preparing = "Preparing data...";
constexpr const char* CreatingRowTiles = "Creating row tiles";
constexpr const char* Aborting = "Aborting...";
constexpr const char* Aborted = "Tiling aborted";
constexpr const char* CreatingScaled = "Creating scaled images";
constexpr const char* CopyingPanoJs = "Copying PanoJS files";
constexpr const char* CopyingOpenZoom = "Copying OpenZoom files";
// A second Split into a folder a Split is writing to, before the folder's
// quoted name.
constexpr const char* Busy = "Another Split is writing to ";
// After the quoted name of what stands in the lock file's place.
constexpr const char* LockInTheWay = "\" is in the way of the Split's lock file: it must be a plain file";
// The status of a run that failed, or did not start, before the reason.
constexpr const char* Failed = "Tiling failed: ";
constexpr const char* NotStarted = "Tiling not started: ";
constexpr const char* RawPyramid =
    "RAW tiles cannot be scaled into the levels of a viewer: choose JPG tiles, or the layout None";
constexpr const char* PngPyramid = "No viewer page shows PNG tiles: choose JPG tiles, or the layout None";
}  // namespace TilingText

class TTilingEngine {
 public:
  explicit TTilingEngine(ITilingHost& Host);
  ~TTilingEngine();
  TTilingEngine(const TTilingEngine&) = delete;
  TTilingEngine& operator=(const TTilingEngine&) = delete;

  // The one image-source record, alive as long as the engine.
  TMondrel Source;

  // Identifies the input the user chose (see app::IdentifyInput).
  bool IdentifyInput(const std::string& Path, Integer Left, Integer Top);

  // The Split button: takes the options from the window, runs the tiler of
  // the chosen layout and appends the elapsed time to the status text.
  void Split();
  // The tilers themselves, with the options of the last Split: PanoJS and
  // None, OpenZoom/Zoomify, Deep Zoom.
  void TilePanoJs();
  void TileZoomify();
  void TileDeepZoom();

  // Encodes BaseName + ".raw" (TileW x TileH pixels R, G, B) as a JPEG file
  // BaseName + ".jpg" when the run's format is JPG, or as a PNG file
  // BaseName + ".png" when it is PNG, then deletes the raw file; RAW runs
  // keep their raw tiles.
  void ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH);

  // Where the viewer archives lie; the program's folder unless set.
  void SetArchiveFolder(const std::string& Folder) { FArchiveFolder = Folder; }
  const std::string& ArchiveFolder() const { return FArchiveFolder; }
  // Memory for the level-0 column buffers. When a whole row of tiles fits,
  // JPEG tiles are encoded straight from memory (when two rows fit, one is
  // filled while the other's tiles are encoded); otherwise, with encoder
  // threads, the tiles are compressed a few lines at a time as the lines
  // come when a compressor per column fits too; failing that, the columns
  // write their lines to the raw files in batches and each tile is encoded
  // from its raw file.
  void SetColumnBufferBudget(size_t Bytes) { FColumns.SetBudget(Bytes); }
  // How many threads encode the JPEG tiles of level 0 while the scan lines
  // are read: 1 encodes each on the calling thread; the default is the
  // machine's hardware threads. The files, the status texts and their
  // order and the points where Stop is tested do not depend on it.
  void SetEncoderThreadCount(Integer Count) { FColumns.SetEncoderThreadCount(Count); }
  Integer EncoderThreadCount() const { return FColumns.EncoderThreadCount(); }
  // The pyramid builder: the engine's own TPyramidBuilder unless set;
  // without one no coarser level is made.
  void SetLevelBuilder(ILevelBuilder* Builder) { FLevelBuilder = Builder; }
  TPyramidBuilder& PyramidBuilder() { return *FPyramidBuilder; }

  // The run's state, for the window and the tests.
  const TRunOptions& Options() const { return FOptions; }
  const std::string& TilePrefix() const { return FPlan.Prefix; }
  const std::string& OutputDir() const { return FPlan.Folder; }
  Integer TileWidth() const { return Integer(FPlan.Grid.Side); }
  Integer TileHeight() const { return Integer(FPlan.Grid.Side); }
  const TLevelTable& LevelTable() const { return FPlan.Table; }
  // The layout whose viewer files the last run wrote; tlNone when it wrote
  // none (layout None, a stopped or failed run).
  TTileLayout ViewerLayout() const { return FViewerLayout; }

  // "hh:nn:ss" of whole seconds; hours go past 23, so a run of a day or
  // more does not read as a short one.
  static std::string FormatElapsed(Int64 Milliseconds);

 private:
  void ReadOptions();
  void ResetProgressBars();
  void RunTiler(TTileLayout Naming);
  void EndRunStatus();
  void CutTiles(TTileLayout Naming);
  bool TakeOutputFolder();
  void ShowProgressBars();
  Integer ExportLines();
  void FinishLayout(TEarlierOutput& Earlier);
  void NotStarted(const std::string& Reason);
  void EndRun();
  void SetStatus(const std::string& Text) { FHost.SetStatusText(Text); }

  ITilingHost& FHost;
  std::unique_ptr<TPyramidBuilder> FPyramidBuilder;
  ILevelBuilder* FLevelBuilder;
  std::string FArchiveFolder;

  TRunOptions FOptions;
  // Where the last run writes; set as it starts.
  TOutputPlan FPlan;
  // The output folder, held open for the run: everything the run does
  // below it goes through its descriptor.
  TOutputFolder FOutput;
  // One Split at a time there: held from before the run touches the folder
  // until after its last write and removal (the clean-up of a failed run,
  // the encoders' last files included).
  TOutputLock FLock;
  Int64 FRunEnded = -1;  // by the host's clock, once a run has ended
  TTileLayout FViewerLayout = tlNone;
  // What the run did to the user's files besides its tiles.
  TRunNotes FNotes;
  TTileConverter FConverter;
  TColumnStore FColumns;   // level 0
  std::string FStatus;     // reused per scan line
  std::string FReadError;  // why level 0 ended before the image did
};

}  // namespace app
