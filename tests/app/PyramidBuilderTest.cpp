#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <optional>
#include <utility>

#include "AppFixtures.h"
#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/PyramidBuilder.h"
#include "imaging/Imaging.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace app;
using apptest::ListFiles;
using apptest::RecordingHost;
using testsupport::ReadFileBytes;
using testsupport::RunTool;
using testsupport::ScratchFolder;
using testsupport::WriteFileBytes;

using Size = std::pair<int, int>;

// A JPEG tile of w x h pixels made by cjpeg.
void MakeTile(const std::string& path, int w, int h) {
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ppm += {char(x * 7), char(y * 3), char(x + y)};
  WriteFileBytes(path + ".ppm", ppm);
  ASSERT_TRUE(RunTool("cjpeg", "libjpeg-turbo-progs", "-outfile " + path + " " + path + ".ppm"));
}

// The size djpeg reads from a JPEG file.
std::optional<Size> JpegSize(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  if (!RunTool("djpeg", "libjpeg-turbo-progs", "-pnm -outfile " + path + ".pnm " + path))
    return Size{-1, -1};
  const std::string head = ReadFileBytes(path + ".pnm").substr(0, 32);
  int w = -1, h = -1;
  std::sscanf(head.c_str() + 2, "%d %d", &w, &h);
  return Size{w, h};
}

TEST(MergeQuad, JoinsTheTilesThereAreAndHalvesEachSideToAtLeastOne) {
  struct Case {
    const char* Name;
    std::optional<Size> Tiles[4];  // TL, TR, BL, BR; nullopt: none named (outside the grid)
    std::optional<Size> Out;       // nullopt: nothing saved
  };
  const Case cases[] = {
      {"four tiles", {Size{256, 256}, Size{232, 256}, Size{256, 88}, Size{232, 88}}, Size{244, 172}},
      {"right column of an odd grid", {Size{256, 256}, {}, Size{256, 88}, {}}, Size{128, 172}},
      {"bottom row of an odd grid", {Size{256, 88}, Size{232, 88}, {}, {}}, Size{244, 44}},
      {"a 1-pixel-wide column", {Size{1, 150}, {}, {}, {}}, Size{1, 75}},
      {"a 1 x 1 tile stays 1 x 1", {Size{1, 1}, {}, {}, {}}, Size{1, 1}},
      {"odd sides round down", {Size{3, 5}, {}, Size{3, 4}, {}}, Size{1, 4}},
      {"no tile at all", {{}, {}, {}, {}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder dir;
    TOutputFolder output;
    ASSERT_TRUE(output.Open(dir.Path()));
    std::string names[4];
    for (int i = 0; i < 4; ++i) {
      if (!c.Tiles[i]) continue;
      names[i] = dir / ("t" + std::to_string(i) + ".jpg");
      MakeTile(names[i], c.Tiles[i]->first, c.Tiles[i]->second);
    }
    for (int filter = 0; filter <= 3; ++filter) {
      const std::string out = dir / ("out" + std::to_string(filter) + ".jpg");
      EXPECT_EQ(TPyramidBuilder::MergeQuad(output, names[0], names[1], names[2], names[3], out,
                                           imaging::TStretchFilter(filter)),
                c.Out.has_value());
      EXPECT_EQ(JpegSize(out), c.Out) << "filter " << filter;
    }
  }
}

// A merge that cannot read a tile it names (one that is not there, taken
// away by another process, or cannot be decoded), or saves nothing (no
// format for the name, or a save that fails without raising), raises: a
// level left short would otherwise be reported complete.
TEST(MergeQuad, ATileThatCannotBeReadOrSavedRaises) {
  ScratchFolder dir;
  TOutputFolder output;
  ASSERT_TRUE(output.Open(dir.Path()));
  MakeTile(dir / "a.jpg", 16, 16);
  WriteFileBytes(dir / "b.jpg", "not an image");
  const auto merge = [&](const std::string& tr, const std::string& out) {
    return TPyramidBuilder::MergeQuad(output, dir / "a.jpg", tr, "", "", out, imaging::sfNearest);
  };
  EXPECT_THROW(merge(dir / "b.jpg", dir / "out.jpg"), rtl::EReadError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
  EXPECT_THROW(merge("", dir / "out.unknown"), rtl::EWriteError);
  EXPECT_THROW(merge(dir / "missing.jpg", dir / "out.jpg"), rtl::EReadError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
  // A tile whose header announces a picture no Split writes (6000 x 6000
  // in a few bytes) is refused before its pixels are allocated.
  std::string huge = ReadFileBytes(dir / "a.jpg");
  const size_t sof = huge.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  for (const size_t at : {sof + 5, sof + 7}) huge[at] = char(6000 >> 8), huge[at + 1] = char(6000 & 0xff);
  WriteFileBytes(dir / "huge.jpg", huge);
  EXPECT_THROW(merge(dir / "huge.jpg", dir / "out.jpg"), rtl::EReadError);
  EXPECT_THROW(TPyramidBuilder::MergeQuad(output, dir / "huge.jpg", "", "", "", dir / "out.jpg", imaging::sfNearest),
               rtl::EReadError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
  EXPECT_TRUE(merge("", dir / "out.jpg"));
  EXPECT_EQ(JpegSize(dir / "out.jpg"), (Size{8, 8}));
  std::filesystem::remove(dir / "out.jpg");
  // Tiles that do not fill the quad from its top left (no merge of a
  // pyramid names such a set) would lose a tile: refused, nothing saved.
  const std::string a = dir / "a.jpg";
  const std::string sets[][4] = {{"", "", "", a}, {"", a, "", ""}, {"", "", a, ""}, {a, a, "", a}, {a, "", a, a}};
  for (const auto& set : sets) {
    EXPECT_THROW(TPyramidBuilder::MergeQuad(output, set[0], set[1], set[2], set[3], dir / "out.jpg",
                                            imaging::sfNearest),
                 std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
  }
}

// A merge reads only tiles inside the finer level's grid: a stray tile
// beyond it (an earlier run's, or anyone's) is no neighbour.
TEST(PyramidBuilder, ReadsOnlyTilesInsideTheFinerGrid) {
  ScratchFolder dir;
  const std::string base = dir / "img/t_";
  std::filesystem::create_directory(dir / "img");
  for (int x = 0; x < 4; ++x) MakeTile(PanoJsTileBase(base, 0, x, 0) + ".jpg", x < 2 ? 64 : 40, 30);
  MakeTile(PanoJsTileBase(base, 0, 0, 1) + ".jpg", 64, 30);  // below the grid
  RecordingHost host;
  TRunOptions options;
  TOutputFolder output;
  ASSERT_TRUE(output.Open(dir.Path()));
  TPyramid pyramid;
  pyramid.Output = &output;
  pyramid.Layout = tlPanoJs;
  pyramid.Base = base;
  pyramid.Cols = 3;  // the fourth tile lies beyond the grid
  pyramid.Rows = 1;
  pyramid.Levels = 1;
  TPyramidBuilder builder;
  builder.SetThreadCount(1);
  Int64 written = 0;
  ASSERT_TRUE(builder.BuildLevels(host, options, pyramid, written));
  EXPECT_EQ(written, 2);
  EXPECT_EQ(JpegSize(PanoJsTileBase(base, 1, 0, 0) + ".jpg"), (Size{64, 15}));
  EXPECT_EQ(JpegSize(PanoJsTileBase(base, 1, 1, 0) + ".jpg"), (Size{20, 15}));
}

// A host that also keeps every change of the last progress bar.
class BarLogHost : public RecordingHost {
 public:
  std::vector<std::string> LastBar;
  void SetProgressMax(int Bar, int Value) override {
    if (Bar == ProgressBarCount - 1) LastBar.push_back("Max " + std::to_string(Value));
    RecordingHost::SetProgressMax(Bar, Value);
  }
  void SetProgressPosition(int Bar, int Value) override {
    if (Bar == ProgressBarCount - 1) LastBar.push_back("Position " + std::to_string(Value));
    RecordingHost::SetProgressPosition(Bar, Value);
  }
};

class PyramidRun : public testing::Test {
 protected:
  void SetUp() override {
    apptest::WriteKro(In / "photo.kro", 1000, 600);
    ASSERT_TRUE(Host.Choose(Engine, In / "photo.kro"));
    Host.LayoutValue = tlPanoJs;
    Host.Output = Out.Path();
    Engine.SetArchiveFolder(apptest::ArchiveFolder());
  }
  std::vector<std::string> LevelStatuses() const {
    std::vector<std::string> out;
    bool inLevels = false;
    for (const std::string& s : Host.Statuses) {
      if (s == "Creating scaled images") inLevels = true;
      if (inLevels) out.push_back(s);
    }
    return out;
  }
  std::string Tile(int level, int x, int y) {
    return Out / ("img/photo_" + PadNumber5(level) + "_" + PadNumber5(x) + "_" + PadNumber5(y) + ".jpg");
  }
  ScratchFolder In, Out;
  BarLogHost Host;
  TTilingEngine Engine{Host};
};

// 1000 x 600 in 256-pixel tiles: 4 x 3 tiles, then 2 x 2, then 1.
TEST_F(PyramidRun, ReportsEachRowPairAndFillsOneBarPerLevel) {
  Engine.Split();
  EXPECT_TRUE(Host.Messages.empty());
  const std::vector<std::string> expected = {
      "Creating scaled images",      "Level 2 - scaling row 1+2/3", "Level 2 - scaling row 3+4/3",
      "Level 3 - scaling row 1+2/2", "Copying PanoJS files",        "Tiling completed. 17 tiles created"};
  std::vector<std::string> levels = LevelStatuses();
  ASSERT_FALSE(levels.empty());
  levels.pop_back();  // the text with the elapsed time
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(Host.Max[1], 12);
  EXPECT_EQ(Host.Position[1], 12);
  EXPECT_EQ(Host.Max[2], 4);
  EXPECT_EQ(Host.Position[2], 4);
  // Level 0 pumps as the earlier output is looked for, before each of the
  // 600 lines and after 8 tiles converted in the loop; each level before
  // each row pair and after each merge.
  EXPECT_EQ(Host.Pumps, 1 + 608 + (2 + 4) + (1 + 1));
  EXPECT_EQ(JpegSize(Tile(1, 1, 1)), (Size{244, 44}));
  EXPECT_EQ(JpegSize(Tile(2, 0, 0)), (Size{250, 150}));
}

// With 12 levels the tenth bar serves levels 10, 11 and 12, reset to 0
// before each.
TEST_F(PyramidRun, TheTenthBarServesEveryLevelFromTheTenthOn) {
  apptest::WriteKro(In / "line.kro", 4096, 2);
  ASSERT_TRUE(Host.Choose(Engine, In / "line.kro"));
  Host.LayoutValue = tlDeepZoom;
  Engine.Split();
  EXPECT_TRUE(Host.Messages.empty());
  std::vector<std::string> expected = {"Position 0"};  // the run's reset
  for (int level = 10; level <= 12; ++level)
    expected.insert(expected.end(), {"Position 0", "Max 1", "Position 4", "Position 1"});
  EXPECT_EQ(Host.LastBar, expected);
  EXPECT_EQ(Host.Max[9], 1);
  EXPECT_TRUE(Host.Saw("Level 13 - scaling row 1+2/1"));
}

TEST_F(PyramidRun, StopDuringALevelEndsTheRunBeforeTheNextRowPair) {
  Host.OnStatus = [](RecordingHost& h, const std::string& s) {
    if (s == "Level 3 - scaling row 1+2/2") h.Stop = true;
  };
  Engine.Split();
  // The elapsed time may reach a second on a busy machine.
  const std::vector<std::string> tail(Host.Statuses.end() - 3, Host.Statuses.end() - 1);
  EXPECT_EQ(tail, (std::vector<std::string>{"Level 3 - scaling row 1+2/2", "Tiling aborted"}));
  EXPECT_EQ(Host.LastStatus().rfind("Tiling aborted. Elapsed time : 00:00:0", 0), 0u);
  std::set<std::string> files = ListFiles(Out / "img");
  EXPECT_EQ(files.size(), 12u + 4u);
  EXPECT_TRUE(files.count("photo_00001_00001_00001.jpg"));
  EXPECT_FALSE(std::filesystem::exists(Out / "PanoJS.html"));
  EXPECT_FALSE(Host.Enabled[tcView]);
  EXPECT_TRUE(Host.Enabled[tcSplit] && !Host.Enabled[tcStop]);
}

// Everything the user sees of a run and every byte it writes, for a thread
// count, with a level-0 tile damaged when the first coarser level starts
// (or not).
struct RunRecord {
  std::vector<std::string> Statuses, Messages;
  long Pumps;
  std::map<std::string, std::string> Files;
};

RunRecord RunWithThreads(int threads, int filter, bool damage) {
  ScratchFolder in, out;
  apptest::WriteKro(in / "photo.kro", 1000, 600);
  RecordingHost host;
  TTilingEngine engine(host);
  engine.SetArchiveFolder(apptest::ArchiveFolder());
  engine.PyramidBuilder().SetThreadCount(threads);
  EXPECT_TRUE(host.Choose(engine, in / "photo.kro"));
  host.LayoutValue = tlPanoJs;
  host.Output = out.Path();
  host.Filter = filter;
  if (damage)
    host.OnStatus = [&](RecordingHost&, const std::string& s) {
      // The top-left source of the second merge: a frame of 12-bit samples,
      // which the decoder refuses.
      if (s != "Level 2 - scaling row 1+2/3") return;
      const std::string tile = out / "img/photo_00000_00002_00000.jpg";
      std::string bytes = ReadFileBytes(tile);
      const size_t frame = bytes.find("\xFF\xC0");
      ASSERT_NE(frame, std::string::npos);
      bytes[frame + 4] = 12;
      WriteFileBytes(tile, bytes);
    };
  engine.Split();
  RunRecord record{host.Statuses, host.Messages, host.Pumps, {}};
  for (std::vector<std::string>* texts : {&record.Messages, &record.Statuses})
    for (std::string& text : *texts)
      if (const size_t at = text.find(out.Path()); at != std::string::npos) text.replace(at, out.Path().size(), "OUT/");
  for (const std::string& name : ListFiles(out.Path())) record.Files[name] = ReadFileBytes(out / name);
  std::string& last = record.Statuses.back();
  last.erase(last.find(". Elapsed time : "));
  return record;
}

TEST(PyramidThreads, WorkerThreadsChangeNoByteNoTextAndNoOrder) {
  for (const int filter : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "filter " << filter);
    const RunRecord one = RunWithThreads(1, filter, false);
    const RunRecord four = RunWithThreads(4, filter, false);
    EXPECT_EQ(std::count_if(one.Files.begin(), one.Files.end(),
                            [](const auto& file) { return file.first.rfind("img/", 0) == 0; }),
              17);
    EXPECT_TRUE(one.Files == four.Files);
    EXPECT_EQ(one.Statuses, four.Statuses);
    EXPECT_EQ(one.Pumps, four.Pumps);
  }
}

// A tile the imaging library cannot read ends the run with the library's
// message once the merges before it are reported, on any thread count.
TEST(PyramidThreads, AFailedMergeEndsTheRunInItsTurn) {
  const RunRecord one = RunWithThreads(1, 1, true);
  const RunRecord four = RunWithThreads(4, 1, true);
  ASSERT_EQ(one.Messages.size(), 1u);
  EXPECT_EQ(one.Messages, four.Messages);
  EXPECT_EQ(one.Statuses, four.Statuses);
  EXPECT_EQ(one.Pumps, four.Pumps);
  EXPECT_TRUE(one.Files.count("img/photo_00001_00000_00000.jpg"));
  EXPECT_FALSE(one.Files.count("img/photo_00001_00001_00000.jpg"));
  EXPECT_FALSE(four.Files.count("img/photo_00001_00001_00000.jpg"));
  EXPECT_EQ(one.Statuses[one.Statuses.size() - 3], "Level 2 - scaling row 1+2/3");
  EXPECT_EQ(one.Statuses.back(), "Tiling failed: " + one.Messages[0]);
}

}  // namespace
