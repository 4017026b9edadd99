// The Split: cuts the input into the full-resolution tiles of the chosen
// layout one scan line at a time, has the coarser levels built and the
// viewer files written, and reports through the main window. The engine
// keeps the run's state; the window is reached only through ITilingHost.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MondrelManager.h"
#include "app/OutputFiles.h"
#include "app/TileLevels.h"
#include "app/TilingRun.h"
#include "app/ViewerFiles.h"

namespace app {

class TPyramidBuilder;
class TTileEncoders;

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
constexpr const char* Looking = "Looking for earlier output";
constexpr const char* Removing = "Removing the earlier output";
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
  void SetColumnBufferBudget(size_t Bytes) { FColumnBufferBudget = Bytes; }
  // How many threads encode the JPEG tiles of level 0 while the scan lines
  // are read: 1 encodes each on the calling thread; the default is the
  // machine's hardware threads. The files, the status texts and their
  // order and the points where Stop is tested do not depend on it.
  void SetEncoderThreadCount(Integer Count) { FEncoderThreads = Count < 1 ? 1 : Count; }
  Integer EncoderThreadCount() const { return FEncoderThreads; }
  // The pyramid builder: the engine's own TPyramidBuilder unless set;
  // without one no coarser level is made.
  void SetLevelBuilder(ILevelBuilder* Builder) { FLevelBuilder = Builder; }
  TPyramidBuilder& PyramidBuilder() { return *FPyramidBuilder; }

  // The run's state, for the window and the tests.
  const TRunOptions& Options() const { return FOptions; }
  const std::string& TilePrefix() const { return FTilePrefix; }
  const std::string& OutputDir() const { return FOutputDir; }
  Integer TileWidth() const { return FTileWidth; }
  Integer TileHeight() const { return FTileHeight; }
  const TLevelTable& LevelTable() const { return FLevelTable; }
  // The layout whose viewer files the last run wrote; tlNone when it wrote
  // none (layout None, a stopped or failed run).
  TTileLayout ViewerLayout() const { return FViewerLayout; }

  // "hh:nn:ss" of whole seconds; hours go past 23, so a run of a day or
  // more does not read as a short one.
  static std::string FormatElapsed(Int64 Milliseconds);

 private:
  struct TGrid;
  struct TColumn;
  struct TPageBlock;

  void ReadOptions();
  void RunTiler(TTileLayout Naming);
  void CutTiles(TTileLayout Naming);
  TGrid PlanGrid(TTileLayout Naming);
  void ShowProgressBars(TTileLayout Naming, const TGrid& Grid);
  void ChooseOutputFolder();
  void NameOutput(TTileLayout Naming);
  void PrepareOutput();
  std::string InTheWay(TTileLayout Naming, const TGrid& Grid);
  enum TEarlierResult { erDone, erStopped, erLink };
  TEarlierResult RemoveEarlierOutput(TTileLayout Naming);
  void RemovePagesOver(TTileLayout Naming);
  void RemovePendingPages();
  void KeepFilesOtherPagesUse(std::vector<TViewerFile>& Files, const std::string& PagePath);
  void NotStarted(const std::string& Reason);
  void EndRun();
  std::vector<std::string> PanoJsPagesOfThisInput(const std::string& Template);
  std::string PanoJsBase() const;
  void AllocateColumns(const TGrid& Grid);
  Integer ExportLines(TTileLayout Naming, const TGrid& Grid);
  void DistributeLine(const uint8_t* Line, const TGrid& Grid);
  void CloseTileRow(const TGrid& Grid, Integer Row);
  void CloseLastRow(const TGrid& Grid, Integer Row, bool Stopped);
  void FinishLayout(TTileLayout Naming, const TGrid& Grid);
  void RunViewerStep(TTileLayout Naming, Int64 NumTiles);
  std::string LevelZeroBase(TTileLayout Naming, Integer X, Integer Y, Integer Levels);
  void OpenRow(TTileLayout Naming, const TGrid& Grid, Integer Y);
  void UseBank(Integer Bank);
  void NextBank();
  void PostBankParts();
  void WaitForParts();
  void EndRowBatch();
  void CreateColumnFile(TColumn& Column);
  [[noreturn]] void RaiseColumnError(const TColumn& Column, const std::exception& Error);
  void FlushColumn(TColumn& Column);
  void CloseColumnFile(TColumn& Column);
  void CloseColumn(TColumn& Column);
  void DiscardColumn(TColumn& Column);
  void AbandonColumns() noexcept;
  void ConvertColumn(TColumn& Column, Integer TileW, Integer TileH);
  void WritePngTile(const std::string& BaseName, Integer TileW, Integer TileH, size_t Got);
  void ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH, const rtl::TFileIdentity& Raw);
  void ResetProgressBars();
  void SetStatus(const std::string& Text) { FHost.SetStatusText(Text); }

  ITilingHost& FHost;
  std::unique_ptr<TPyramidBuilder> FPyramidBuilder;
  ILevelBuilder* FLevelBuilder;
  std::string FArchiveFolder;

  TRunOptions FOptions;
  std::string FTilePrefix;
  std::string FOutputDir;
  // The output folder, held open for the run: everything the run does
  // below it goes through its descriptor.
  TOutputFolder FOutput;
  // One Split at a time there: held from before the run touches the folder
  // until after its last write and removal (the clean-up of a failed run,
  // the encoders' last files included).
  TOutputLock FLock;
  Int64 FRunEnded = -1;  // by the host's clock, once a run has ended
  Integer FTileWidth = 0;
  Integer FTileHeight = 0;
  TLevelTable FLevelTable{};
  Int64 FTilesWritten = 0;  // level-0 tiles of the run
  TTileLayout FViewerLayout = tlNone;
  // The viewer page over the tiles this run replaces, removed with its
  // files before them ("" when none was).
  std::string FRemovedPage;
  TTileLayout FRemovedPageLayout = tlNone;
  // Why the page over the tiles this run replaces stayed, when the system
  // would not let it go ("" otherwise).
  std::string FPageKept;
  // The pages over the earlier tiles still to go: none of those could be
  // removed, so they go only as the run completes (it then wrote there).
  bool FPagesPending = false;
  TTileLayout FPendingNaming = tlNone;
  // Files compared as a Split's but changed meanwhile, which could not be
  // put back under their names: where they are now.
  std::vector<std::string> FKeptAside;
  std::string FLink;  // the link the look for earlier output met

  // Level 0: one column per tile column of the current tile row, each with
  // its slice of one block of line buffers.
  std::vector<TColumn> FColumns;
  std::unique_ptr<TPageBlock> FColumnBuffer;
  size_t FColumnCapacity = 0;
  size_t FColumnBufferBudget;
  Integer FEncoderThreads;
  std::unique_ptr<TTileEncoders> FEncoders;
  Integer FBanks = 1;   // row buffers the columns take in turn
  Integer FRowLag = 1;  // a row waits for the tiles of the row this far back
  std::vector<Integer> FRowBatches;  // the encoders' batch of each row's tiles
  // Rows too wide for the budget, with encoder threads: the columns fill
  // one bank while the encoders write the other's lines to the raw files.
  bool FPartsOnThreads = false;
  bool FStreamed = false;             // the encoders compress them as they come
  bool FHoldRawFiles = false;         // the raw files the encoders write are held open
  Integer FBank = 0;                  // the bank being filled
  Integer FBankBatch[2] = {-1, -1};   // the last batch that reads each bank
  Integer FBankLines = 0;             // lines in the bank being filled
  Integer FBankLineLimit = 0;         // lines a bank holds
  Integer FKeptOpenLimit = 0;
  std::vector<uint8_t> FRawTile;  // a raw tile read back for conversion
  std::string FStatus;            // reused per scan line
  std::string FReadError;         // why level 0 ended before the image did
};

}  // namespace app
