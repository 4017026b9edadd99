// Fixtures of the application's tests: KRO and RAW inputs with a known
// pattern, and a main window stand-in that records what a run does to it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/TilingEngine.h"
#include "support/ExternalTool.h"

namespace apptest {

// The pattern every generated input carries.
inline uint8_t PatR(uint32_t x, uint32_t y) { return uint8_t(x * 3 + y); }
inline uint8_t PatG(uint32_t x, uint32_t y) { return uint8_t(y * 5 + (x >> 3)); }
inline uint8_t PatB(uint32_t x, uint32_t y) { return uint8_t((x ^ y) + 17); }
inline uint8_t PatA(uint32_t x, uint32_t y) { return uint8_t(x + y * 7); }

inline void PutBE32(std::string& s, uint32_t v) {
  s += char(v >> 24);
  s += char(v >> 16);
  s += char(v >> 8);
  s += char(v);
}

inline std::string KroHeader(uint32_t width, uint32_t height, uint32_t bits = 8,
                             uint32_t channels = 4, char version = 1) {
  std::string s = "KRO";
  s += version;
  PutBE32(s, width);
  PutBE32(s, height);
  PutBE32(s, bits);
  PutBE32(s, channels);
  return s;
}

// An 8-bit RGBA KRO file with the pattern; `lines` cuts it short.
inline void WriteKro(const std::string& path, uint32_t width, uint32_t height,
                     uint32_t lines = UINT32_MAX) {
  std::string s = KroHeader(width, height);
  s.reserve(20 + size_t(width) * std::min(height, lines) * 4);
  for (uint32_t y = 0; y < height && y < lines; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      s += char(PatR(x, y));
      s += char(PatG(x, y));
      s += char(PatB(x, y));
      s += char(PatA(x, y));
    }
  testsupport::WriteFileBytes(path, s);
}

// A binary PPM of the pattern (the source of the TIFF fixtures).
inline void WritePpm(const std::string& path, uint32_t width, uint32_t height) {
  std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      s += char(PatR(x, y));
      s += char(PatG(x, y));
      s += char(PatB(x, y));
    }
  testsupport::WriteFileBytes(path, s);
}

// The R, G, B bytes of a crop of the pattern, row by row.
inline std::string PatternCrop(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
  std::string s;
  s.reserve(size_t(w) * h * 3);
  for (uint32_t y = y0; y < y0 + h; ++y)
    for (uint32_t x = x0; x < x0 + w; ++x) {
      s += char(PatR(x, y));
      s += char(PatG(x, y));
      s += char(PatB(x, y));
    }
  return s;
}

// Every regular file below root, as paths relative to it.
inline std::set<std::string> ListFiles(const std::string& root) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.insert(std::filesystem::relative(e.path(), root).string());
  return files;
}

// The main window as the engine sees it: options set by the test, effects
// recorded. OnStatus runs after each status text (a test presses Stop
// there).
class RecordingHost : public app::ITilingHost {
 public:
  app::TTileLayout LayoutValue = app::tlNone;
  bool Raw = false, Jpg = true, Png = false;
  std::string TileSize = "256";
  int Quality = 100;
  int Filter = 0;
  std::string Input, InputCaption, Output;
  bool RawDialogOk = true;
  app::TRawSize RawSize;

  std::vector<std::string> Statuses;
  std::vector<std::string> Messages;
  std::vector<int> TileSizeValues;
  std::map<app::TTilingControl, bool> Enabled;
  int Max[app::ProgressBarCount] = {};
  int Position[app::ProgressBarCount] = {};
  bool Visible[app::ProgressBarCount] = {};
  app::TScreenCursor Cursor = app::scDefault;
  bool Stop = false;
  long Pumps = 0;
  std::function<void(RecordingHost&, const std::string&)> OnStatus;
  // The clock the run paces its window by: Clock, which moves by ClockStep
  // each time it is read (it stands still unless a test moves it).
  int64_t Clock = 0;
  int64_t ClockStep = 0;

  // Points the input at a file, as choosing it in the window does.
  bool Choose(app::TTilingEngine& engine, const std::string& path) {
    Input = path;
    InputCaption = std::filesystem::path(path).filename().string();
    return engine.IdentifyInput(path, 100, 50);
  }
  std::string LastStatus() const { return Statuses.empty() ? "" : Statuses.back(); }
  bool Saw(const std::string& status) const {
    return std::find(Statuses.begin(), Statuses.end(), status) != Statuses.end();
  }

  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  bool QueryRawSize(int, int, int64_t, app::TRawSize& Size) override {
    Size = RawSize;
    return RawDialogOk;
  }
  app::TTileLayout Layout() override { return LayoutValue; }
  bool RawFormatSelected() override { return Raw; }
  bool JpgFormatSelected() override { return Jpg; }
  bool PngFormatSelected() override { return Png; }
  std::string TileSizeText() override { return TileSize; }
  void SetTileSizeValue(int Value) override {
    TileSizeValues.push_back(Value);
    TileSize = std::to_string(Value);
  }
  int QualityValue() override { return Quality; }
  int FilterIndex() override { return Filter; }
  std::string InputPath() override { return Input; }
  std::string InputName() override { return InputCaption; }
  std::string OutputFolder() override { return Output; }
  std::string StatusText() override { return LastStatus(); }
  void SetStatusText(const std::string& Text) override {
    Statuses.push_back(Text);
    if (OnStatus) OnStatus(*this, Text);
  }
  void SetProgressMax(int Bar, int Value) override {
    Max[Bar] = Value;
    Position[Bar] = std::min(Position[Bar], Value);
  }
  void SetProgressPosition(int Bar, int Value) override {
    Position[Bar] = std::clamp(Value, 0, Max[Bar]);
  }
  int ProgressPosition(int Bar) override { return Position[Bar]; }
  void SetProgressVisible(int Bar, bool V) override { Visible[Bar] = V; }
  void SetControlEnabled(app::TTilingControl Control, bool E) override { Enabled[Control] = E; }
  void SetScreenCursor(app::TScreenCursor C) override { Cursor = C; }
  void ProcessMessages() override { ++Pumps; }
  bool StopRequested() override { return Stop; }
  void SetStopRequested(bool Value) override { Stop = Value; }
  int64_t Milliseconds() override { return Clock += ClockStep; }
};

// A status text without the elapsed time a Split appends.
inline std::string WithoutElapsed(std::string s) {
  const size_t elapsed = s.find(". Elapsed time : ");
  if (elapsed != std::string::npos) s.erase(elapsed);
  return s;
}

// The settings are off from a run's start to its end; a run refused at
// once never turned them off.
inline bool Idle(RecordingHost& host) {
  return host.Enabled[app::tcInput] && host.Enabled[app::tcSplit] && !host.Enabled[app::tcStop] &&
         (!host.Enabled.count(app::tcSettings) || host.Enabled[app::tcSettings]) && host.Cursor == app::scDefault;
}

// Everything below Root as it stands: each file's bytes (by their size
// and hash), each link's target, each folder; links are not followed.
inline std::map<std::string, std::string> Snapshot(const std::string& Root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(Root)) {
    const std::string name = e.path().lexically_relative(Root).string();
    if (e.is_symlink())
      entries[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_directory())
      entries[name] = "/";
    else if (!e.is_regular_file())
      entries[name] = "special";
    else {
      const std::string bytes = testsupport::ReadFileBytes(e.path().string());
      entries[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
    }
  }
  return entries;
}

// Checks that folder holds exactly the RAW tiles of a None run over the
// pattern (names Name + "_00000_<x>_<y>.raw", side x side tiles, bytes R, G,
// B of each crop).
inline void ExpectRawTilesOfPattern(const std::string& imgFolder, const std::string& name,
                                    uint32_t width, uint32_t height, uint32_t side) {
  std::set<std::string> expected;
  for (uint32_t y = 0; y * side < height; ++y)
    for (uint32_t x = 0; x * side < width; ++x) {
      char tail[32];
      std::snprintf(tail, sizeof tail, "_00000_%05u_%05u.raw", x, y);
      const std::string file = name + tail;
      expected.insert(file);
      const uint32_t w = std::min(side, width - x * side), h = std::min(side, height - y * side);
      EXPECT_TRUE(testsupport::ReadFileBytes(imgFolder + file) ==
                  PatternCrop(x * side, y * side, w, h))
          << file;
    }
  EXPECT_EQ(ListFiles(imgFolder), expected);
}

// Writes "panojs.z", "openzoom.z" and "deepzoom.z" into folder with the
// archive tests' writer: each layout's page at the top (the PanoJS page with
// its two marker lines), a script in a folder for PanoJS. Scratch holds the
// sources.
inline bool MakeViewerArchives(const std::string& folder, const std::string& scratch) {
  testsupport::WriteFileBytes(scratch + "PanoJS.html",
                              "<html>\n<script>\n@1@@@\n</script>\n@2@@@\n</html>\n");
  testsupport::WriteFileBytes(scratch + "page.html", "<html></html>\n");
  testsupport::WriteFileBytes(scratch + "viewer.js", "var v = 1;\n");
  const std::string list = "> " + folder + "panojs.z\n|PanoJS.html|" + scratch +
                           "PanoJS.html\njs|viewer.js|" + scratch + "viewer.js\n> " + folder +
                           "openzoom.z\n|OpenZoom.html|" + scratch + "page.html\n> " + folder +
                           "deepzoom.z\n|DeepZoom.html|" + scratch + "page.html\n";
  testsupport::WriteFileBytes(scratch + "archives.list", list);
  return testsupport::RunTool(
      "python3", "python3",
      std::string(TESSELOR_SOURCE_DIR) + "/tests/controls/archive_writer.py " + scratch + "archives.list");
}

// The program's folder in the build, where the viewer archives lie.
inline std::string ArchiveFolder() { return std::string(TESSELOR_BINARY_DIR) + "/app/"; }

// tools/check_output.py over the output folder Folder, with Args (the
// layout, sizes, name and so on); true when the folder passes.
inline bool CheckOutput(const std::string& Args, const std::string& Folder) {
  // Debian's interpreter when there (a version manager's shim in front of it
  // costs a dozen processes a call), else the first on the PATH.
  const std::string python =
      std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  return testsupport::RunTool(python, "python3",
                              std::string(TESSELOR_SOURCE_DIR) + "/tools/check_output.py " + Args +
                                  " " + Folder);
}

// A None run with RAW tiles of the input at path into folder out.
inline void RunNoneRaw(RecordingHost& host, app::TTilingEngine& engine, const std::string& out,
                       const std::string& tileSize = "256") {
  host.LayoutValue = app::tlNone;
  host.Raw = true;
  host.Jpg = host.Png = false;
  host.TileSize = tileSize;
  host.Output = out;
  engine.Split();
}

}  // namespace apptest
