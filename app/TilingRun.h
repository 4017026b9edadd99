// What the parts of a Split share: the layouts and tile formats, the
// options a run takes from the main window, the window as the run sees it,
// and the builder of the coarser levels of a viewer layout.
#pragma once

#include <string>
#include <vector>

#include "app/MondrelManager.h"
#include "app/TileLevels.h"

namespace imaging {
enum TStretchFilter : rtl::Integer;
}

namespace app {

class TOutputFolder;

// PanoJS and None name their tiles alike; None builds no coarser level.
enum TTileLayout : Byte { tlPanoJs, tlOpenZoom, tlDeepZoom, tlNone };
enum TTileFormat : Byte { tfRaw, tfJpg, tfPng };
// tcSettings: every control that changes a run's settings (tile size,
// format, quality, filter, layout, output folder), off while a run goes.
enum TTilingControl : Byte { tcInput, tcSplit, tcStop, tcView, tcSettings };
enum TScreenCursor : Byte { scDefault, scHourGlass };

// "RAW", "JPG" or "PNG", as the window and the status texts name them.
const char* TileFormatName(TTileFormat Format);
// ".raw", ".jpg" or ".png".
const char* TileExtension(TTileFormat Format);

// The options of one run, read from the window when the Split starts.
struct TRunOptions {
  TTileLayout Layout = tlPanoJs;
  TTileFormat TileFormat = tfJpg;
  Byte Quality = 100;  // JPEG quality, 5..100
  imaging::TStretchFilter Filter = imaging::TStretchFilter(0);
  Integer TileSize = 256;  // 128, 256, 512 or 1024
};

// What a run did to the user's files besides its tiles, which its status
// ends with.
struct TRunNotes {
  // The viewer page over the tiles the run replaces, removed with its
  // files before them ("" when none was).
  std::string RemovedPage;
  TTileLayout RemovedPageLayout = tlNone;
  // Why the page over the tiles the run replaces stayed, when the system
  // would not let it go ("" otherwise).
  std::string PageKept;
  // Files compared as a Split's but changed meanwhile, which could not be
  // put back under their names: where they are now.
  std::vector<std::string> KeptAside;
};

// A reason inside a status text, which goes on with ". Elapsed time".
std::string WithoutFullStop(std::string Text);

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
  // A steady clock in milliseconds, which paces the status and the message
  // pumps of a step of many quick items; the system's unless the host keeps
  // its own (the window's follows the display's, virtual under test).
  virtual Int64 Milliseconds();

 protected:
  ~ITilingHost() = default;
};

// The pyramid of a viewer layout, its level 0 written.
struct TPyramid {
  TTileLayout Layout = tlPanoJs;  // whose tile names and level numbers
  // PanoJS: the output folder + "img/" + the input's name + "_"; Zoomify
  // and Deep Zoom: their tile root.
  std::string Base;
  Integer Cols = 0;  // of the full-resolution level
  Integer Rows = 0;
  Integer Levels = 0;  // coarser levels to build
  const TLevelTable* Table = nullptr;
  const TOutputFolder* Output = nullptr;  // the folder the tiles are in
};

// Builds the coarser levels of a pyramid from its level-0 tiles on disk.
class ILevelBuilder {
 public:
  // False when the run was stopped during the build (Stop is tested
  // before each row pair). Written counts the tiles saved. A tile that is
  // missing, cannot be read or cannot be saved raises.
  virtual bool BuildLevels(ITilingHost& Host, const TRunOptions& Options, const TPyramid& Pyramid,
                           Int64& Written) = 0;

 protected:
  ~ILevelBuilder() = default;
};

}  // namespace app
