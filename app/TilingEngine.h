// The Split: cuts the input into the full-resolution tiles of the chosen
// layout one scan line at a time, has the coarser levels built and the
// viewer files written, and reports through the main window. The engine
// keeps the run's state; the window is reached only through ITilingHost.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MondrelManager.h"
#include "app/TileLevels.h"

namespace app {

enum TTileLayout : Byte { tlPanoJs, tlOpenZoom, tlDeepZoom, tlNone };
enum TTilingControl : Byte { tcInput, tcSplit, tcStop, tcView };
enum TScreenCursor : Byte { scDefault, scHourGlass };

// Progress bars PBZL0 (level-0 tiles) .. PBZL10 (levels 10 and above).
constexpr Integer ProgressBarCount = 11;

// What a run reads from and does to the main window.
class ITilingHost : public ISourceHost {
 public:
  // Options, read at the moments the run needs them.
  virtual TTileLayout Layout() = 0;
  virtual bool RawFormatSelected() = 0;
  virtual bool JpgFormatSelected() = 0;
  virtual bool PngFormatSelected() = 0;
  virtual std::string TileSizeText() = 0;
  virtual void SetTileSizeValue(Integer Value) = 0;
  virtual Integer QualityValue() = 0;
  virtual Integer FilterIndex() = 0;
  virtual std::string InputPath() = 0;     // the full path (the input label's hint)
  virtual std::string InputName() = 0;     // the file name (the input label's caption)
  virtual std::string OutputFolder() = 0;  // the output label's caption, "" for the input's folder

  // Effects on the window.
  virtual std::string StatusText() = 0;
  virtual void SetStatusText(const std::string& Text) = 0;
  virtual void SetProgressMax(Integer Bar, Integer Value) = 0;
  virtual void SetProgressPosition(Integer Bar, Integer Value) = 0;
  virtual Integer ProgressPosition(Integer Bar) = 0;
  virtual void SetProgressVisible(Integer Bar, bool Visible) = 0;
  virtual void SetControlEnabled(TTilingControl Control, bool Enabled) = 0;
  virtual void SetScreenCursor(TScreenCursor Cursor) = 0;
  virtual void ProcessMessages() = 0;
  virtual bool StopRequested() = 0;
  virtual void SetStopRequested(bool Value) = 0;

 protected:
  ~ITilingHost() = default;
};

class TTilingEngine;
class TPyramidBuilder;

// Builds the coarser levels of a viewer layout from its level-0 tiles on
// disk. Returns false when the run was stopped during the build.
class ILevelBuilder {
 public:
  virtual bool BuildLevels(TTilingEngine& Engine, TTileLayout Layout, const std::string& Base,
                           Integer Cols, Integer Levels, Integer Rows) = 0;

 protected:
  ~ILevelBuilder() = default;
};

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
  // The tilers themselves: PanoJS and None, OpenZoom/Zoomify, Deep Zoom.
  void TilePanoJs();
  void TileZoomify();
  void TileDeepZoom();

  // Encodes BaseName + ".raw" (TileW x TileH pixels R, G, B) as a JPEG file
  // BaseName + ".jpg" when the run's format is "JPG", or as a PNG file
  // BaseName + ".png" when it is "PNG", then deletes the raw file; RAW runs
  // keep their raw tiles.
  void ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH);
  // The first Got bytes of FRawTile as the PNG tile BaseName + ".png".
  void WritePngTile(const std::string& BaseName, Integer TileW, Integer TileH, size_t Got);

  // Where the viewer archives lie; the program's folder unless set.
  void SetArchiveFolder(const std::string& Folder) { FArchiveFolder = Folder; }
  const std::string& ArchiveFolder() const { return FArchiveFolder; }
  // Memory for the level-0 column buffers. When a whole row of tiles fits,
  // JPEG tiles are encoded straight from memory; otherwise the columns
  // write their lines to the raw files in batches and each tile is encoded
  // from its raw file.
  void SetColumnBufferBudget(size_t Bytes) { FColumnBufferBudget = Bytes; }
  // The pyramid builder: the engine's own TPyramidBuilder unless set;
  // without one no coarser level is made.
  void SetLevelBuilder(ILevelBuilder* Builder) { FLevelBuilder = Builder; }
  TPyramidBuilder& PyramidBuilder() { return *FPyramidBuilder; }

  // The run's state, for the window and the level builders.
  ITilingHost& Host() { return FHost; }
  const std::string& TilePrefix() const { return FTilePrefix; }
  const std::string& OutputDir() const { return FOutputDir; }
  const std::string& TileFormat() const { return FTileFormat; }
  Byte TileQuality() const { return FTileQuality; }
  Integer ScaleFilter() const { return FScaleFilter; }
  Integer TileWidth() const { return FTileWidth; }
  Integer TileHeight() const { return FTileHeight; }
  const TLevelTable& LevelTable() const { return FLevelTable; }

  // "hh:nn:ss" of whole seconds; hours go past 23.
  static std::string FormatElapsed(Int64 Milliseconds);

 private:
  enum TTilerKind { tkPanoJs, tkZoomify, tkDeepZoom };
  struct TColumn;

  void RunTiler(TTilerKind Kind);
  void CutTiles(TTilerKind Kind);
  void FinishLayout(TTilerKind Kind, Integer Cols, Integer Rows, Integer Levels);
  void RunViewerStep(TTilerKind Kind, Int64 NumTiles);
  std::string LevelZeroBase(TTilerKind Kind, Integer X, Integer Y, Integer Levels);
  void OpenRow(TTilerKind Kind, Integer Y, Integer Levels);
  void FlushColumn(TColumn& Column);
  void CloseColumn(TColumn& Column);
  void CloseAllColumns() noexcept;
  void ConvertColumn(TColumn& Column, Integer TileW, Integer TileH);
  void ResetProgressBars();
  void SetStatus(const std::string& Text) { FHost.SetStatusText(Text); }

  ITilingHost& FHost;
  std::unique_ptr<TPyramidBuilder> FPyramidBuilder;
  ILevelBuilder* FLevelBuilder;
  std::string FArchiveFolder;

  std::string FTilePrefix;
  std::string FOutputDir;
  std::string FTileFormat;
  Byte FTileQuality = 100;
  Integer FScaleFilter = 0;
  Integer FTileWidth = 0;
  Integer FTileHeight = 0;
  TLevelTable FLevelTable{};

  // Level 0: one column per tile column of the current tile row, each with
  // its slice of one block of line buffers.
  std::vector<TColumn> FColumns;
  struct TPageBlock;
  std::unique_ptr<TPageBlock> FColumnBuffer;
  size_t FColumnCapacity = 0;
  size_t FColumnBufferBudget;
  Integer FKeptOpenLimit = 0;
  std::vector<uint8_t> FRawTile;  // a raw tile read back for conversion
  std::string FStatus;            // reused per scan line
};

}  // namespace app
