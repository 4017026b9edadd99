#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

#include "AppFixtures.h"
#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "app/ViewerFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileUtils.h"
#include "support/FileSizeLimit.h"
#include "support/Xvfb.h"

namespace {

using namespace app;
using apptest::Idle;
using apptest::ListFiles;
using apptest::PatternCrop;
using apptest::RecordingHost;
using apptest::Snapshot;
using apptest::WithoutElapsed;
using testsupport::ReadFileBytes;
using testsupport::RunTool;
using testsupport::ScratchFolder;

// Status texts with each run of "Exporting row" texts cut to its first and
// last, and without the final text with the elapsed time appended.
std::vector<std::string> Outline(const std::vector<std::string>& statuses) {
  std::vector<std::string> out;
  bool inRun = false;
  for (size_t i = 0; i < statuses.size(); ++i) {
    const std::string& s = statuses[i];
    if (s.find(". Elapsed time : ") != std::string::npos) continue;
    const bool exporting = s.rfind("Exporting row ", 0) == 0;
    const bool nextExporting =
        i + 1 < statuses.size() && statuses[i + 1].rfind("Exporting row ", 0) == 0;
    if (!exporting || !inRun || !nextExporting) out.push_back(s);
    inRun = exporting;
  }
  return out;
}


// ---------------------------------------------------------------------------
// The worked examples: level tables, tile names and folders of every layout.

struct LayoutCase {
  TTileLayout Layout;
  int Levels;
  std::vector<uint32_t> Tiles;  // LevelTable tiles, from the full resolution down to 0
  int ZoomifyBase;              // Zoomify: tiles of all coarser levels
};

struct SizeCase {
  uint32_t W, H;
  int Side, Cols, Rows;
  std::vector<LayoutCase> Layouts;
};

std::string Dec(long v) { return std::to_string(v); }

// The level-0 names a layout must write (relative to the output folder).
std::set<std::string> LevelZeroNames(const SizeCase& c, const LayoutCase& l, const std::string& ext) {
  std::set<std::string> names;
  for (int y = 0; y < c.Rows; ++y)
    for (int x = 0; x < c.Cols; ++x) {
      switch (l.Layout) {
        case tlOpenZoom:
          names.insert("img/TileGroup" + Dec((l.ZoomifyBase + y * c.Cols + x) / 256) + "/" +
                       Dec(l.Levels) + "-" + Dec(x) + "-" + Dec(y) + ext);
          break;
        case tlDeepZoom:
          names.insert("ClientBin/GeneratedImages/dzc_output_images/img_files/" + Dec(l.Levels) +
                       "/" + Dec(x) + "_" + Dec(y) + ext);
          break;
        default:
          names.insert("img/in_00000_" + PadNumber5(x) + "_" + PadNumber5(y) + ext);
      }
    }
  return names;
}

// The size in a baseline JPEG's frame header; (0, 0) for anything else.
std::pair<int, int> JpegFrameSize(const std::string& jpeg) {
  const size_t sof = jpeg.find("\xFF\xC0");
  if (jpeg.rfind("\xFF\xD8", 0) != 0 || sof == std::string::npos || sof + 9 > jpeg.size()) return {0, 0};
  const auto u16 = [&](size_t at) { return int(uint8_t(jpeg[at])) << 8 | int(uint8_t(jpeg[at + 1])); };
  return {u16(sof + 7), u16(sof + 5)};
}

TEST(TilingEngine, WorkedExamplesForEveryLayout) {
  // Derived by hand from the level rules: one tile side min(256, larger
  // side), PanoJS/None/Zoomify levels by halving the larger side down to the
  // tile side, Deep Zoom levels ceil(log2(larger side)), level tables by
  // halving the image (remainders dropped) and ceil-dividing by the side.
  const std::vector<SizeCase> cases = {
      {1000, 600, 256, 4, 3,
       {{tlPanoJs, 2, {12, 4, 1}, 0},
        {tlOpenZoom, 2, {12, 4, 1}, 5},
        {tlDeepZoom, 10, {12, 4, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 0},
        {tlNone, 2, {12, 4, 1}, 0}}},
      {513, 300, 256, 3, 2,
       {{tlPanoJs, 1, {6, 1}, 0},
        {tlOpenZoom, 1, {6, 1}, 1},
        {tlDeepZoom, 10, {6, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, 0}}},
      {100, 50, 100, 1, 1,
       {{tlPanoJs, 0, {1}, 0},
        {tlOpenZoom, 0, {1}, 0},
        {tlDeepZoom, 7, {1, 1, 1, 1, 1, 1, 0, 0}, 0},
        {tlNone, 0, {1}, 0}}},
      {4000, 3000, 256, 16, 12,
       {{tlPanoJs, 4, {192, 48, 12, 4, 1}, 0},
        {tlOpenZoom, 4, {192, 48, 12, 4, 1}, 65},
        {tlDeepZoom, 12, {192, 48, 12, 4, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 0}}},
      {4096, 2048, 256, 16, 8,
       {{tlPanoJs, 4, {128, 32, 8, 2, 1}, 0},
        {tlOpenZoom, 4, {128, 32, 8, 2, 1}, 43},
        {tlDeepZoom, 12, {128, 32, 8, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 0}}},
      {300, 5000, 256, 2, 20,
       {{tlPanoJs, 5, {40, 10, 5, 3, 2, 1}, 0},
        {tlOpenZoom, 5, {40, 10, 5, 3, 2, 1}, 21},
        {tlDeepZoom, 13, {40, 10, 5, 3, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 0},
        {tlNone, 5, {40, 10, 5, 3, 2, 1}, 0}}},
      {1, 1, 1, 1, 1,
       {{tlPanoJs, 0, {1}, 0},
        {tlOpenZoom, 0, {1}, 0},
        {tlDeepZoom, 0, {1}, 0},
        {tlNone, 0, {1}, 0}}},
  };
  ScratchFolder archives;
  ASSERT_TRUE(apptest::MakeViewerArchives(archives.Path(), archives.Path()));
  const std::string ns = "http://schemas.microsoft.com/deepzoom/2009";
  for (const SizeCase& c : cases) {
    ScratchFolder in;
    apptest::WriteKro(in / "in.kro", c.W, c.H);
    for (const LayoutCase& l : c.Layouts) {
      SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " layout " << int(l.Layout));
      RecordingHost host;
      TTilingEngine engine(host);
      engine.SetArchiveFolder(archives.Path());
      ASSERT_TRUE(host.Choose(engine, in / "in.kro"));
      ScratchFolder out;
      host.LayoutValue = l.Layout;
      // None: raw tiles, names and sizes without encoding time; the viewers
      // build their levels from JPEG tiles.
      const bool raw = l.Layout == tlNone;
      const std::string ext = raw ? ".raw" : ".jpg";
      host.Raw = raw;
      host.Jpg = !raw;
      host.Quality = 50;
      host.Output = out.Path();
      engine.Split();
      EXPECT_TRUE(host.Messages.empty());
      EXPECT_EQ(engine.TileWidth(), c.Side);
      EXPECT_EQ(engine.TileHeight(), c.Side);
      std::vector<uint32_t> tiles;
      for (int f = l.Levels; f >= 0; --f) tiles.push_back(engine.LevelTable()[size_t(f)].Tiles);
      EXPECT_EQ(tiles, l.Tiles);
      // The tiles written: each coarser level halves the grid, rounding up;
      // Zoomify's tiers are the table's.
      long total = 0;
      for (int f = 0, cols = c.Cols, rows = c.Rows; f <= (raw ? 0 : l.Levels); ++f) {
        total += long(cols) * rows;
        cols = (cols + 1) / 2;
        rows = (rows + 1) / 2;
      }
      if (l.Layout == tlOpenZoom) total = std::accumulate(l.Tiles.begin(), l.Tiles.end(), 0L);

      // The descriptors and the page patch carry the size, the tile side
      // and the tile count.
      std::set<std::string> expected = LevelZeroNames(c, l, ext);
      const std::string W = Dec(c.W), H = Dec(c.H), side = Dec(c.Side);
      if (l.Layout == tlPanoJs) {
        expected.insert({"PanoJS.html", "js/viewer.js"});
        EXPECT_EQ(ReadFileBytes(out / "PanoJS.html"),
                  "<html>\r\n<script>\r\n  createViewer( viewer1, 'viewer1', 'img', 'in_', " + W +
                      ", " + H + ", " + side + " );\r\n</script>\r\n  <h1>in</h1>\r\n</html>\r\n");
      } else if (l.Layout == tlOpenZoom) {
        expected.insert({"OpenZoom.html", "img/ImageProperties.xml"});
        EXPECT_EQ(ReadFileBytes(out / "img/ImageProperties.xml"),
                  "<IMAGE_PROPERTIES WIDTH=\"" + W + "\" HEIGHT=\"" + H + "\" NUMTILES=\"" +
                      Dec(total) + "\" NUMIMAGES=\"1\" VERSION=\"1.8\" TILESIZE=\"" + side +
                      "\" />\r\n");
      } else if (l.Layout == tlDeepZoom) {
        const std::string gen = "ClientBin/GeneratedImages/";
        expected.insert({"DeepZoom.html", gen + "dzc_output.xml", gen + "dzc_output_images/img.xml"});
        EXPECT_EQ(ReadFileBytes(out / (gen + "dzc_output_images/img.xml")),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><Image TileSize=\"256\" Overlap=\"0\" "
                  "Format=\"jpg\" ServerFormat=\"Default\" xmlns=\"" + ns + "\"><Size Width=\"" + W +
                      "\" Height=\"" + H + "\" /></Image>\r\n");
        EXPECT_EQ(ReadFileBytes(out / (gen + "dzc_output.xml")),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection MaxLevel=\"8\" TileSize=\"" +
                      side + "\" Format=\"jpg\" NextItemId=\"1\" ServerFormat=\"Default\" xmlns=\"" + ns +
                      "\">\r\n  <Items>\r\n    <I Id=\"0\" N=\"0\" Source=\"dzc_output_images/img.xml\">\r\n"
                      "      <Size Width=\"" + W + "\" Height=\"" + H + "\" />\r\n"
                      "      <Viewport Width=\"1\" X=\"-0\" Y=\"-0\" />\r\n    </I>\r\n  </Items>\r\n"
                      "</Collection>\r\n");
      }
      // The coarser levels are the end-to-end tests' to check.
      const std::set<std::string> files = ListFiles(out.Path());
      EXPECT_TRUE(std::includes(files.begin(), files.end(), expected.begin(), expected.end()));
      if (raw) {
        EXPECT_EQ(files, expected);
      }
      const std::string outline = WithoutElapsed(host.LastStatus());
      if (l.Layout == tlNone)
        EXPECT_EQ(outline, "Tiling completed (X = " + FormatThousands(c.Cols) + " / Y = " +
                               FormatThousands(c.Rows) + ")");
      else
        EXPECT_EQ(outline, "Tiling completed. " + FormatThousands(total) + " tiles created");
      EXPECT_EQ(host.Enabled[tcView], l.Layout != tlNone);
      EXPECT_TRUE(Idle(host));

      // The last tile is the bottom-right crop.
      const int lw = int(c.W) - (c.Cols - 1) * c.Side, lh = int(c.H) - (c.Rows - 1) * c.Side;
      std::string lastName;
      if (l.Layout == tlNone || l.Layout == tlPanoJs)
        lastName = "img/in_00000_" + PadNumber5(c.Cols - 1) + "_" + PadNumber5(c.Rows - 1) + ext;
      else if (l.Layout == tlDeepZoom)
        lastName = "ClientBin/GeneratedImages/dzc_output_images/img_files/" + Dec(l.Levels) + "/" +
                   Dec(c.Cols - 1) + "_" + Dec(c.Rows - 1) + ext;
      else
        lastName = "img/TileGroup" + Dec((l.ZoomifyBase + c.Cols * c.Rows - 1) / 256) + "/" +
                   Dec(l.Levels) + "-" + Dec(c.Cols - 1) + "-" + Dec(c.Rows - 1) + ext;
      if (raw) {
        EXPECT_TRUE(ReadFileBytes(out / lastName) ==
                    PatternCrop(uint32_t((c.Cols - 1) * c.Side), uint32_t((c.Rows - 1) * c.Side),
                                uint32_t(lw), uint32_t(lh)))
            << lastName;
      } else {
        EXPECT_EQ(JpegFrameSize(ReadFileBytes(out / lastName)), std::make_pair(lw, lh)) << lastName;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Level 0 of a None run.

class NoneRun : public testing::Test {
 protected:
  void SetUp() override {
    apptest::WriteKro(In / "photo.kro", 1000, 600);
    ASSERT_TRUE(Host.Choose(Engine, In / "photo.kro"));
    Host.LayoutValue = tlNone;
    Host.Output = Out.Path();
    Engine.SetArchiveFolder(apptest::ArchiveFolder());
  }
  std::string Tile(int x, int y, const char* ext) {
    return Out / ("img/photo_00000_" + PadNumber5(x) + "_" + PadNumber5(y) + ext);
  }
  ScratchFolder In, Out;
  RecordingHost Host;
  TTilingEngine Engine{Host};
};

TEST_F(NoneRun, RawTilesAreTheExactCrops) {
  Host.Raw = true;
  Host.Jpg = false;
  Engine.Split();
  EXPECT_TRUE(Host.Messages.empty());
  apptest::ExpectRawTilesOfPattern(Out / "img/", "photo", 1000, 600, 256);
  EXPECT_EQ(std::filesystem::file_size(Tile(3, 2, ".raw")), 232u * 88u * 3u);
  EXPECT_EQ(Outline(Host.Statuses),
            (std::vector<std::string>{
                "Preparing data...", "Looking for earlier output: 0 files",
                "Exporting row 1/3 (Image lines to process: 600)",
                "Exporting row 1/3 (Image lines to process: 345)", "Creating row tiles",
                "Exporting row 2/3 (Image lines to process: 344)",
                "Exporting row 2/3 (Image lines to process: 89)", "Creating row tiles",
                "Exporting row 3/3 (Image lines to process: 88)",
                "Exporting row 3/3 (Image lines to process: 1)",
                "Tiling completed (X = 4 / Y = 3)"}));
  // A busy machine may take a second or two; the format is what counts.
  EXPECT_EQ(Host.LastStatus().substr(32, 23), ". Elapsed time : 00:00:");
  EXPECT_EQ(Host.Pumps, 1 + 600);  // as the earlier output is looked for, then before each scan line
  EXPECT_EQ(Host.Max[0], 12);
  EXPECT_EQ(Host.Position[0], 12);
  EXPECT_TRUE(Host.Visible[0]);
  EXPECT_FALSE(Host.Visible[1]);  // level bars stay hidden for RAW tiles
  EXPECT_FALSE(Host.Enabled[tcView]);
  EXPECT_TRUE(Idle(Host));
}

// Every JPEG tile is cjpeg's baseline encoding of its crop, and no raw file
// remains: encoded from memory when a row of tiles fits the column buffers,
// and from the raw files when the buffers hold only a line per column.
TEST_F(NoneRun, JpegTilesEqualCjpegOfTheirCrops) {
  Host.Quality = 90;
  ScratchFolder ref;
  std::map<std::string, std::string> expected;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t w = x == 3 ? 232 : 256, h = y == 2 ? 88 : 256;
      testsupport::WriteFileBytes(ref / "crop.ppm", "P6\n" + Dec(w) + " " + Dec(h) + "\n255\n" +
                                                        PatternCrop(uint32_t(x) * 256, uint32_t(y) * 256, w, h));
      ASSERT_TRUE(RunTool("cjpeg", "libjpeg-turbo-progs",
                          "-quality 90 -baseline -outfile " + (ref / "crop.jpg") + " " + (ref / "crop.ppm")));
      expected["photo_00000_" + PadNumber5(x) + "_" + PadNumber5(y) + ".jpg"] = ReadFileBytes(ref / "crop.jpg");
    }
  for (size_t budget : {size_t(32) << 20, size_t(1)}) {
    SCOPED_TRACE(budget);
    ScratchFolder out;
    Host.Output = out.Path();
    Host.Statuses.clear();
    Host.Pumps = 0;
    Engine.SetColumnBufferBudget(budget);
    Engine.Split();
    EXPECT_TRUE(Host.Messages.empty());
    std::set<std::string> names;
    for (const auto& [name, bytes] : expected) {
      names.insert(name);
      EXPECT_TRUE(ReadFileBytes(out / ("img/" + name)) == bytes) << name;
    }
    EXPECT_EQ(ListFiles(out / "img"), names);
    const std::vector<std::string> outline = Outline(Host.Statuses);
    EXPECT_EQ(std::count(outline.begin(), outline.end(), "Converting tile to JPG (X=4/4 Y=2/3)"), 1);
    EXPECT_EQ(std::count(outline.begin(), outline.end(), "Converting X=4 Y=3 to JPG"), 1);
    EXPECT_EQ(Host.Pumps, 1 + 600 + 8);  // and after each tile converted inside the loop
    EXPECT_TRUE(Host.Visible[1] && Host.Visible[2] && !Host.Visible[3]);
  }
}

TEST_F(NoneRun, PanoJsRunReportsEveryStepInOrder) {
  Host.LayoutValue = tlPanoJs;
  Engine.Split();
  std::vector<std::string> expected = {"Preparing data...", "Looking for earlier output: 0 files",
                                       "Exporting row 1/3 (Image lines to process: 600)",
                                       "Exporting row 1/3 (Image lines to process: 345)"};
  for (int x = 1; x <= 4; ++x)
    expected.push_back("Converting tile to JPG (X=" + Dec(x) + "/4 Y=1/3)");
  expected.insert(expected.end(), {"Creating row tiles",
                                   "Exporting row 2/3 (Image lines to process: 344)",
                                   "Exporting row 2/3 (Image lines to process: 89)"});
  for (int x = 1; x <= 4; ++x)
    expected.push_back("Converting tile to JPG (X=" + Dec(x) + "/4 Y=2/3)");
  expected.insert(expected.end(), {"Creating row tiles",
                                   "Exporting row 3/3 (Image lines to process: 88)",
                                   "Exporting row 3/3 (Image lines to process: 1)"});
  for (int x = 1; x <= 4; ++x) expected.push_back("Converting X=" + Dec(x) + " Y=3 to JPG");
  expected.insert(expected.end(), {"Creating scaled images", "Level 2 - scaling row 1+2/3",
                                   "Level 2 - scaling row 3+4/3", "Level 3 - scaling row 1+2/2",
                                   "Copying PanoJS files", "Tiling completed. 17 tiles created"});
  EXPECT_EQ(Outline(Host.Statuses), expected);
  EXPECT_TRUE(Host.Visible[0] && Host.Visible[1] && Host.Visible[2] && !Host.Visible[3]);
  EXPECT_EQ(Host.Position[0], 12);
  EXPECT_TRUE(Host.Enabled[tcView]);
  EXPECT_TRUE(Idle(Host));
}

// The elapsed time is the run's: the minutes a message box that ends it
// stays open are the user's (by the window's clock, and a second of the
// system's), whether the run was refused or failed.
TEST(TilingEngine, TheElapsedTimeEndsWhenTheRunDoes) {
  struct TSlowReader : RecordingHost {
    void ShowMessage(const std::string& Text) override {
      RecordingHost::ShowMessage(Text);
      Clock += 5 * 60 * 1000;
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
  };
  ScratchFolder in, out;
  apptest::WriteKro(in / "short.kro", 300, 200, 100);
  apptest::WriteKro(in / "photo.kro", 300, 200);
  std::filesystem::create_directory(out / "refused");
  std::filesystem::create_symlink(in.Path(), out / "refused/img");
  const std::pair<const char*, std::string> cases[] = {{"short.kro", out.Path()}, {"photo.kro", out / "refused/"}};
  for (const auto& [input, output] : cases) {
    SCOPED_TRACE(input);
    TSlowReader host;
    TTilingEngine engine(host);
    host.Output = output;
    ASSERT_TRUE(host.Choose(engine, in / input));
    engine.Split();
    ASSERT_EQ(host.Messages.size(), 1u);
    const std::string status = host.LastStatus();
    EXPECT_EQ(status.substr(status.find(". Elapsed time : ")), ". Elapsed time : 00:00:00") << status;
  }
}

TEST_F(NoneRun, SmallImageGivesOneTileAsLargeAsItself) {
  apptest::WriteKro(In / "small.kro", 100, 50);
  ASSERT_TRUE(Host.Choose(Engine, In / "small.kro"));
  Engine.Split();
  EXPECT_EQ(ListFiles(Out / "img"), std::set<std::string>{"small_00000_00000_00000.jpg"});
  ASSERT_TRUE(RunTool("djpeg", "libjpeg-turbo-progs",
                      "-pnm -outfile " + (Out / "t.ppm") + " " + (Out / "img/small_00000_00000_00000.jpg")));
  EXPECT_EQ(ReadFileBytes(Out / "t.ppm").substr(0, 14), "P6\n100 50\n255\n");
  EXPECT_EQ(Host.LastStatus().substr(0, 32), "Tiling completed (X = 1 / Y = 1)");
}

// Stop noticed before a scan line: converted rows stay, the open row's raw
// files go (they would never become tiles), nothing else happens.
TEST_F(NoneRun, StopBeforeAScanLine) {
  Host.LayoutValue = tlPanoJs;
  Host.OnStatus = [](RecordingHost& h, const std::string& s) {
    if (s == "Exporting row 2/3 (Image lines to process: 300)") h.Stop = true;
  };
  Engine.Split();
  std::set<std::string> expected;
  for (int x = 0; x < 4; ++x) expected.insert("photo_00000_" + PadNumber5(x) + "_00000.jpg");
  EXPECT_EQ(ListFiles(Out / "img"), expected);
  const std::vector<std::string> tail(Host.Statuses.end() - 4, Host.Statuses.end() - 1);
  EXPECT_EQ(tail, (std::vector<std::string>{"Exporting row 2/3 (Image lines to process: 300)",
                                            "Aborting...", "Tiling aborted"}));
  EXPECT_EQ(Host.LastStatus().substr(0, 37), "Tiling aborted. Elapsed time : 00:00:");
  EXPECT_FALSE(Host.Saw("Creating scaled images"));
  EXPECT_EQ(Host.Position[0], 0);
  EXPECT_FALSE(Host.Enabled[tcView]);
  EXPECT_TRUE(Idle(Host));
}

// Stop noticed after a converted tile: the rest of that row and the next
// row's files, just created, go; the tiles converted stay. A RAW run keeps
// the lines it wrote.
TEST_F(NoneRun, StopAfterAConvertedTile) {
  for (const bool png : {false, true}) {
    SCOPED_TRACE(png ? "PNG" : "JPG");
    ScratchFolder out;
    Host.Output = out.Path();
    Host.Jpg = !png;
    Host.Png = png;
    Host.OnStatus = [png](RecordingHost& h, const std::string& s) {
      if (s == std::string("Converting tile to ") + (png ? "PNG" : "JPG") + " (X=2/4 Y=1/3)") h.Stop = true;
    };
    Engine.Split();
    const std::string ext = png ? ".png" : ".jpg";
    EXPECT_EQ(ListFiles(out / "img"),
              (std::set<std::string>{"photo_00000_00000_00000" + ext, "photo_00000_00001_00000" + ext}));
    EXPECT_EQ(Outline(Host.Statuses).back(), "Tiling aborted");
    EXPECT_TRUE(Host.Saw("Aborting..."));
    EXPECT_TRUE(Idle(Host));
  }

  ScratchFolder out;
  Host.Output = out.Path();
  Host.Raw = true;
  Host.Png = Host.Jpg = false;
  Host.OnStatus = [](RecordingHost& h, const std::string& s) {
    if (s == "Exporting row 2/3 (Image lines to process: 300)") h.Stop = true;
  };
  Engine.Split();
  EXPECT_EQ(ListFiles(out / "img").size(), 8u);
  EXPECT_TRUE(ReadFileBytes(out / "img/photo_00000_00003_00001.raw") == PatternCrop(768, 256, 232, 44));
}

// Level-0 JPEG tiles encoded on four threads: the same files, byte for
// byte, the same status texts in the same order, the same pumps and the
// same stop points as on one, whether two rows of tiles fit the column
// buffers (one filled while the other is encoded), one row, or only a few
// lines of each tile: compressed into the tiles as they come, or with too
// little memory for that, written to raw files and read back on the
// threads.
// Stopped inside a row's conversion, before a row's scan lines and inside
// a row (the lines read ahead on a thread of their own go unused); an
// input cut short, whose read error comes where one thread meets it
// (mid-row and at a row's first line); and in a Deep Zoom run, whose
// coarser levels read the tiles level 0 wrote.
TEST(TilingEngine, EncoderThreadsChangeNoByteNoTextAndNoStopPoint) {
  struct Record {
    std::vector<std::string> Statuses;
    std::vector<std::string> Messages;
    long Pumps;
    std::map<std::string, std::string> Files;
  };
  const auto run = [](int threads, size_t budget, TTileLayout layout, const std::string& stopAt,
                      uint32_t lines) {
    ScratchFolder in, out;
    apptest::WriteKro(in / "photo.kro", 1000, 600, lines);
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    engine.SetColumnBufferBudget(budget);
    engine.SetEncoderThreadCount(threads);
    EXPECT_TRUE(host.Choose(engine, in / "photo.kro"));
    host.LayoutValue = layout;
    host.Output = out.Path();
    host.OnStatus = [&](RecordingHost& h, const std::string& s) {
      if (s == stopAt) h.Stop = true;
    };
    engine.Split();
    // The texts name the input, in a folder of each run's own.
    const auto common = [&](std::string text) {
      for (size_t at; (at = text.find(in.Path())) != std::string::npos;) text.replace(at, in.Path().size(), "IN/");
      return text;
    };
    Record record{host.Statuses, host.Messages, host.Pumps, {}};
    record.Statuses.back() = WithoutElapsed(record.Statuses.back());
    for (std::string& text : record.Statuses) text = common(text);
    for (std::string& text : record.Messages) text = common(text);
    for (const std::string& name : ListFiles(out.Path())) record.Files[name] = ReadFileBytes(out / name);
    return record;
  };
  const size_t row = 4 * 256 * 256 * 3;  // one row of the 4 x 3 tiles
  struct Case {
    const char* Name;
    size_t Budget;
    TTileLayout Layout;
    std::string StopAt;
    size_t Files;
    uint32_t Lines = UINT32_MAX;  // lines in the file
  };
  const Case cases[] = {
      {"two rows", 2 * row, tlNone, "", 12},
      {"one row", row, tlNone, "", 12},
      {"raw files", 1, tlNone, "", 12},
      {"two rows, stopped converting", 2 * row, tlNone, "Converting tile to JPG (X=3/4 Y=2/3)", 7},
      {"raw files, stopped converting", 1, tlNone, "Converting tile to JPG (X=3/4 Y=2/3)", 7},
      {"two rows, stopped reading", 2 * row, tlNone, "Exporting row 3/3 (Image lines to process: 88)", 8},
      {"ten lines, stopped mid-row", row / 25, tlNone, "Exporting row 2/3 (Image lines to process: 200)", 4},
      {"streamed", row / 2, tlNone, "", 12},
      {"streamed, stopped mid-row", row / 2, tlNone, "Exporting row 2/3 (Image lines to process: 200)", 4},
      {"streamed, stopped converting", row / 2, tlNone, "Converting tile to JPG (X=3/4 Y=2/3)", 7},
      {"streamed, cut mid-row", row / 2, tlNone, "", 4, 300},
      {"streamed, Deep Zoom", row / 2, tlDeepZoom, "", 25},
      {"two rows, cut mid-row", 2 * row, tlNone, "", 4, 300},
      {"raw files, cut at a row's start", 1, tlNone, "", 8, 512},
      {"Deep Zoom", 2 * row, tlDeepZoom, "", 25},  // 12 + 4 + 9 x 1 tiles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Record one = run(1, c.Budget, c.Layout, c.StopAt, c.Lines);
    const Record four = run(4, c.Budget, c.Layout, c.StopAt, c.Lines);
    EXPECT_EQ(std::count_if(one.Files.begin(), one.Files.end(),
                            [](const auto& file) { return file.first.find(".jpg") != std::string::npos; }),
              long(c.Files));
    EXPECT_TRUE(one.Files == four.Files);
    EXPECT_EQ(one.Statuses, four.Statuses);
    EXPECT_EQ(one.Messages, four.Messages);
    EXPECT_EQ(one.Messages.size(), c.Lines == UINT32_MAX ? 0u : 1u);
    EXPECT_EQ(one.Pumps, four.Pumps);
  }
}

// PNG tiles carry the crops' exact pixels, under the names the other
// formats use; no raw tile is left.
TEST_F(NoneRun, PngTilesHoldTheirCropsExactly) {
  Host.Jpg = false;
  Host.Png = true;
  Engine.Split();
  EXPECT_TRUE(Host.Messages.empty());
  EXPECT_TRUE(Host.Saw("Converting tile to PNG (X=1/4 Y=1/3)"));
  EXPECT_TRUE(Host.Saw("Converting X=4 Y=3 to PNG"));
  EXPECT_EQ(Engine.Options().TileFormat, tfPng);
  std::set<std::string> names;
  ScratchFolder ref;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t w = x == 3 ? 232 : 256, h = y == 2 ? 88 : 256;
      const std::string name = "photo_00000_" + PadNumber5(x) + "_" + PadNumber5(y) + ".png";
      names.insert(name);
      const std::string tile = Out / ("img/" + name);
      ASSERT_TRUE(RunTool("pngcheck", "pngcheck", "-q " + tile));
      ASSERT_TRUE(RunTool("pngtopam", "netpbm", tile + " > " + (ref / "tile.ppm")));
      EXPECT_TRUE(ReadFileBytes(ref / "tile.ppm") ==
                  "P6\n" + Dec(w) + " " + Dec(h) + "\n255\n" + PatternCrop(uint32_t(x) * 256, uint32_t(y) * 256, w, h))
          << name;
    }
  EXPECT_EQ(ListFiles(Out / "img"), names);
}

// ---------------------------------------------------------------------------
// A Split into a place an earlier Split of the same layout wrote.

// The second run leaves what a fresh one would (the checker passes on it),
// whatever the first left: more levels, more tiles beyond the new grid,
// another tile size. What is not that layout's output stays: files of the
// user's beside and among the tiles, and the tiles of other inputs and of
// other layouts.
TEST(TilingEngine, ARerunReplacesWhatTheLastRunOfItsLayoutLeft) {
  struct Case {
    TTileLayout Layout;
    const char* Name;  // as the checker names it
    const char* FirstTile;
    const char* SecondTile;
    std::vector<std::string> Strangers;  // relative to the output folder
  };
  const std::string dz = "ClientBin/GeneratedImages/dzc_output_images/img_files/";
  const Case cases[] = {
      {tlPanoJs, "panojs", "128", "256",
       {"notes.txt", "img/notes.txt", "img/other_00000_00000_00000.jpg", "img/photo_00000_00000.jpg",
        "img/photo_00000_00000_00000.jpeg", "img/TileGroup0/0-0-0.jpg"}},
      {tlNone, "none", "128", "512", {"img/other_00000_00001_00000.jpg", "img/photo_x_00000_00000.jpg"}},
      {tlOpenZoom, "openzoom", "256", "256",
       {"img/notes.txt", "img/TileGroup0/notes.txt", "img/TileGroupX/0-0-0.jpg",
        "img/photo_00000_00000_00000.jpg"}},
      {tlDeepZoom, "deepzoom", "256", "256",
       {"ClientBin/notes.txt", dz + "0/notes.txt", dz + "extra/0_0.jpg", dz + "0/0_0_0.jpg",
        "img/photo_00000_00000_00000.jpg"}},
  };
  ScratchFolder in, archives;
  ASSERT_TRUE(apptest::MakeViewerArchives(archives.Path(), archives.Path()));
  std::filesystem::create_directory(in / "big");
  std::filesystem::create_directory(in / "small");
  apptest::WriteKro(in / "big/photo.kro", 1500, 1100);
  apptest::WriteKro(in / "small/photo.kro", 700, 500);
  apptest::WritePpm(in / "small.ppm", 700, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(archives.Path());
    host.LayoutValue = c.Layout;
    host.Output = out.Path();
    host.Quality = 90;
    ASSERT_TRUE(host.Choose(engine, in / "big/photo.kro"));
    host.TileSize = c.FirstTile;
    engine.Split();
    for (const std::string& stranger : c.Strangers) {
      std::filesystem::create_directories(std::filesystem::path(out / stranger).parent_path());
      testsupport::WriteFileBytes(out / stranger, "not the run's");
    }
    ASSERT_TRUE(host.Choose(engine, in / "small/photo.kro"));
    host.TileSize = c.SecondTile;
    engine.Split();
    EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
    std::string extras;
    for (const std::string& stranger : c.Strangers) {
      EXPECT_EQ(ReadFileBytes(out / stranger), "not the run's") << stranger;
      extras += " --extra " + stranger;
    }
    EXPECT_TRUE(apptest::CheckOutput(std::string("--layout ") + c.Name + " --tile " + c.SecondTile +
                                         " --width 700 --height 500 --name photo.kro --source " +
                                         (in / "small.ppm") + " --quality 90" + extras,
                                     out.Path()));
  }
}

// Removing what an earlier run of the layout left is a step of the run,
// counting it too (a folder may hold millions of files): its status tells
// how far it is from the first moment, and Stop there ends the run with
// what is not yet removed still there (nothing while counting). The window
// hears of it by the clock, not per file: one status and one round of
// messages when each pass starts and ends, and between them one every
// 100 ms at most, so the step runs at the disk's speed and Stop is still
// heard ten times a second.
TEST(TilingEngine, RemovingTheEarlierOutputIsAStepPacedByTheClock) {
  ScratchFolder in, out;
  apptest::WriteKro(in / "photo.kro", 1500, 1100);
  RecordingHost host;
  TTilingEngine engine(host);
  engine.SetArchiveFolder(apptest::ArchiveFolder());
  ASSERT_TRUE(host.Choose(engine, in / "photo.kro"));
  host.LayoutValue = tlDeepZoom;
  host.Quality = 20;
  host.Output = out.Path();
  const std::string levels = out / "ClientBin/GeneratedImages/dzc_output_images/img_files/";
  const auto tiles = [&] {
    long n = 0;
    for (const std::string& file : ListFiles(out.Path())) n += file.find(".jpg") != std::string::npos;
    return n;
  };
  // The statuses of the step, and the pumps from its start to level 0.
  std::vector<std::string> step;
  long pumpsAtStart = 0, pumps = 0;
  host.OnStatus = [&](RecordingHost& h, const std::string& text) {
    if (text == "Preparing data...") pumpsAtStart = h.Pumps;
    if (text.rfind("Looking for", 0) == 0 || text.rfind("Removing the", 0) == 0) step.push_back(text);
    if (text.rfind("Exporting row 1/", 0) == 0 && pumps == 0) pumps = h.Pumps - pumpsAtStart;
  };
  engine.Split();
  ASSERT_TRUE(host.Messages.empty());
  EXPECT_EQ(step, std::vector<std::string>{"Looking for earlier output: 0 files"});
  EXPECT_EQ(pumps, 1);
  ASSERT_EQ(tiles(), 52);  // 6 x 5, 3 x 3, 2 x 2 and nine levels of one tile
  // Tiles by name beyond the new grid, and files of the user's beside the
  // tiles: looked at, never removed.
  for (int i = 0; i < 2000; ++i) testsupport::WriteFileBytes(levels + "10/" + Dec(i) + "_9.jpg", "old");
  for (int i = 0; i < 600; ++i) testsupport::WriteFileBytes(levels + "10/note" + Dec(i) + ".txt", "mine");
  const long earlier = tiles();
  const std::string all = "2.052 files";

  struct Case {
    const char* Name;
    int ClockStep;       // ms the clock moves each time the run reads it
    const char* StopAt;  // the status Stop is pressed at ("": none)
  };
  const Case cases[] = {
      {"the clock stands still: the passes' ends alone", 0, ""},
      {"a status every fourth entry", 25, ""},
      {"stopped while counting", 25, "Looking for earlier output: "},
      {"stopped while removing", 25, "Removing the earlier output: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from the same earlier output.
    host.OnStatus = nullptr;
    host.ClockStep = 0;
    engine.Split();
    for (int i = 0; i < 2000; ++i) testsupport::WriteFileBytes(levels + "10/" + Dec(i) + "_9.jpg", "old");
    ASSERT_EQ(tiles(), earlier);
    step.clear();
    pumps = 0;
    host.ClockStep = c.ClockStep;
    // Stop at the third status of its pass.
    host.OnStatus = [&](RecordingHost& h, const std::string& text) {
      if (text == "Preparing data...") pumpsAtStart = h.Pumps;
      if (text.rfind("Looking for", 0) == 0 || text.rfind("Removing the", 0) == 0) {
        step.push_back(text);
        h.Stop = h.Stop || (*c.StopAt && std::count_if(step.begin(), step.end(), [&](const std::string& s) {
                                               return s.rfind(c.StopAt, 0) == 0;
                                             }) == 3);
      }
      if (text.rfind("Exporting row 1/", 0) == 0 && pumps == 0) pumps = h.Pumps - pumpsAtStart;
    };
    engine.Split();
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(Idle(host));
    long kept = 0;
    for (const std::string& file : ListFiles(levels + "10/")) kept += file.rfind("note", 0) == 0;
    EXPECT_EQ(kept, 600);
    std::vector<std::string> looking, removing;
    for (const std::string& s : step) {
      if (s.rfind("Looking for", 0) == 0) looking.push_back(s);
      if (s.rfind("Removing the earlier", 0) == 0) removing.push_back(s);
    }
    if (c.ClockStep == 0) {
      EXPECT_EQ(step, (std::vector<std::string>{"Looking for earlier output: 0 files",
                                                "Looking for earlier output: " + all,
                                                "Removing the earlier output: 0/" + all,
                                                "Removing the earlier output: 2.052/" + all,
                                                "Removing the Deep Zoom page over these tiles, and its files"}));
      EXPECT_EQ(pumps, 4);
    } else if (!*c.StopAt) {
      // Each pass looks at the 2,652 entries of the level folders, and the
      // clock passes 100 ms at every fourth.
      EXPECT_EQ(looking.size(), 1u + 2652 / 4);
      EXPECT_EQ(looking.back(), "Looking for earlier output: " + all);
      EXPECT_EQ(removing.size(), 1u + 2652 / 4);
      EXPECT_EQ(removing.front(), "Removing the earlier output: 0/" + all);
      EXPECT_EQ(removing.back(), "Removing the earlier output: 2.052/" + all);
      EXPECT_EQ(pumps, long(looking.size() + removing.size()));
    }
    if (!*c.StopAt) {
      EXPECT_EQ(tiles(), 52);
      EXPECT_EQ(WithoutElapsed(host.LastStatus()), "Tiling completed. 52 tiles created");
    } else {
      EXPECT_EQ(Outline(host.Statuses).back().rfind("Tiling aborted", 0), 0u) << Outline(host.Statuses).back();
      EXPECT_FALSE(host.Enabled[tcView]);
      // What the last status counted is gone, and nothing else.
      long gone = 0;
      if (!removing.empty()) gone = std::stol(removing.back().substr(removing.back().find(": ") + 2));
      EXPECT_EQ(removing.size(), std::string(c.StopAt) == "Removing the earlier output: " ? 3u : 0u);
      EXPECT_EQ(tiles(), earlier - gone);
    }
    // The page goes with the tiles it shows, once they began to go: a run
    // stopped while counting leaves it, one stopped while removing does not
    // (it would show half a pyramid), a whole run writes it again.
    const bool page = std::filesystem::exists(out / "DeepZoom.html");
    EXPECT_EQ(page, std::string(c.StopAt) != "Removing the earlier output: ");
    EXPECT_EQ(std::filesystem::exists(out / "ClientBin/GeneratedImages/dzc_output.xml"), page);
    if (!page)
      EXPECT_EQ(WithoutElapsed(host.LastStatus()),
                "Tiling aborted. The Deep Zoom page over these tiles was removed");
  }
}

// A Split never leaves a page over tiles it removed or replaced. PanoJS and
// None name their tiles alike: a None run takes the PanoJS page that shows
// its input's tiles with it, and the page's files no other page there uses,
// and its status says so; a run of the page's own layout writes it again.
// A page of another input's tiles, or of another layout's, stays.
TEST(TilingEngine, ASplitTakesAwayThePageOverTheTilesItReplaces) {
  struct Case {
    const char* Name;
    std::vector<TTileLayout> Before;  // runs over the input "photo.kro" first
    const char* Input;                // then this run's input, in the same folder
    TTileLayout Layout;
    bool PageStays;    // PanoJS.html, as the run leaves the folder
    bool ScriptStays;  // viewer/tesselor-viewer.js, which every page uses
  };
  const Case cases[] = {
      {"None over PanoJS of the same input", {tlPanoJs}, "photo.kro", tlNone, false, false},
      {"None over PanoJS of another input", {tlPanoJs}, "other.kro", tlNone, true, true},
      {"None over PanoJS, beside OpenZoom", {tlOpenZoom, tlPanoJs}, "photo.kro", tlNone, false, true},
      {"PanoJS over PanoJS: the page written again", {tlPanoJs}, "photo.kro", tlPanoJs, true, true},
      {"OpenZoom beside PanoJS", {tlPanoJs}, "photo.kro", tlOpenZoom, true, true},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  apptest::WriteKro(in / "other.kro", 300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    host.Output = out.Path();
    ASSERT_TRUE(host.Choose(engine, in / "photo.kro"));
    for (TTileLayout layout : c.Before) {
      host.LayoutValue = layout;
      engine.Split();
    }
    ASSERT_TRUE(host.Messages.empty()) << host.Messages.front();
    ASSERT_TRUE(std::filesystem::exists(out / "PanoJS.html"));
    const std::string page = ReadFileBytes(out / "PanoJS.html");
    ASSERT_TRUE(host.Choose(engine, in / c.Input));
    host.LayoutValue = c.Layout;
    host.Statuses.clear();
    engine.Split();
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(std::filesystem::exists(out / "PanoJS.html"), c.PageStays);
    EXPECT_EQ(std::filesystem::exists(out / "viewer/tesselor-viewer.js"), c.ScriptStays);
    EXPECT_EQ(std::filesystem::exists(out / "openseadragon"), c.ScriptStays);
    if (c.PageStays && c.Layout != tlPanoJs) EXPECT_EQ(ReadFileBytes(out / "PanoJS.html"), page);
    for (const std::string& other : {"OpenZoom.html", "img/ImageProperties.xml"})
      EXPECT_EQ(std::filesystem::exists(out / other),
                c.Layout == tlOpenZoom || std::count(c.Before.begin(), c.Before.end(), tlOpenZoom) > 0)
          << other;
    const bool removed = host.Saw("Removing the PanoJS page over these tiles, and its files");
    EXPECT_EQ(removed, !c.PageStays || (c.Layout == tlPanoJs));
    const std::string told = ". The PanoJS page over these tiles was removed";
    const std::string last = WithoutElapsed(host.LastStatus());
    EXPECT_EQ(last.size() > told.size() && last.compare(last.size() - told.size(), told.size(), told) == 0,
              !c.PageStays)
        << last;
    if (c.Layout == tlNone && std::string(c.Input) == "photo.kro")
      EXPECT_EQ(last, "Tiling completed (X = 3 / Y = 2)" + told);
  }
}

// One Split at a time into a folder: a second one there, from another
// engine of this process, is refused before it touches anything in the
// folder ("Another Split is writing to <folder>"), whatever its layout and
// input, and the first goes on undisturbed. Another folder is free, and so
// is the folder once the first has ended.
TEST(TilingEngine, ASecondSplitIntoAFolderBeingWrittenIsRefused) {
  ScratchFolder in, out, elsewhere;
  apptest::WriteKro(in / "photo.kro", 1000, 600);
  apptest::WriteKro(in / "second.kro", 300, 200);
  const std::string folder = rtl::ExcludeTrailingPathDelimiter(out.Path());
  struct Case {
    const char* Name;
    TTileLayout Layout;
    const char* Input;
    std::string Output;  // as the window gives it
    bool Refused;
  };
  const Case cases[] = {
      {"the same layout and input", tlPanoJs, "photo.kro", out.Path(), true},
      {"another layout, the folder without its slash", tlDeepZoom, "second.kro", folder, true},
      {"None, another input", tlNone, "second.kro", out.Path(), true},
      {"the input's folder, which is the output", tlOpenZoom, "second.kro", "", true},
      {"another folder", tlPanoJs, "second.kro", elsewhere.Path(), false},
  };
  std::filesystem::copy_file(in / "second.kro", out / "second.kro");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingHost first;
    TTilingEngine one(first);
    one.SetArchiveFolder(apptest::ArchiveFolder());
    one.SetEncoderThreadCount(1);  // no tile of its own lands while the second tries
    first.LayoutValue = tlPanoJs;
    first.Output = out.Path();
    ASSERT_TRUE(first.Choose(one, in / "photo.kro"));
    RecordingHost second;
    TTilingEngine two(second);
    two.SetArchiveFolder(apptest::ArchiveFolder());
    second.LayoutValue = c.Layout;
    second.Output = c.Output;
    ASSERT_TRUE(second.Choose(two, c.Output.empty() ? out / "second.kro" : in / c.Input));
    std::set<std::string> before, after;
    bool tried = false;
    first.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (tried || text != "Exporting row 2/3 (Image lines to process: 344)") return;
      tried = true;
      before = ListFiles(out.Path());
      two.Split();
      after = ListFiles(out.Path());
    };
    one.Split();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(first.Messages.empty());
    EXPECT_EQ(WithoutElapsed(first.LastStatus()), "Tiling completed. 17 tiles created");
    EXPECT_TRUE(Idle(second));
    if (c.Refused) {
      EXPECT_EQ(second.Messages, std::vector<std::string>{"Another Split is writing to \"" + folder + "\""});
      EXPECT_EQ(WithoutElapsed(second.LastStatus()), "Tiling not started: Another Split is writing to \"" + folder + "\"");
      EXPECT_EQ(after, before);
      EXPECT_FALSE(second.Saw("Looking for earlier output: 0 files"));
    } else {
      EXPECT_TRUE(second.Messages.empty());
      EXPECT_EQ(WithoutElapsed(second.LastStatus()), "Tiling completed. 3 tiles created");
    }
    // The first has ended: the folder is free, and no lock file stays.
    second.Messages.clear();
    two.Split();
    EXPECT_TRUE(second.Messages.empty());
    EXPECT_EQ(WithoutElapsed(second.LastStatus()).rfind("Tiling completed", 0), 0u) << second.LastStatus();
    EXPECT_FALSE(std::filesystem::exists(out / TOutputLock::FileName));
  }
}

// The lock is the system's: another process Splitting into the folder holds
// it, and its death frees it without anyone's help (a crash leaves no folder
// locked, though its lock file stays: the next run takes the lock on it, and
// leaves it, as it is no file that run made).
TEST(TilingEngine, AFolderHeldByAnotherProcessIsRefusedUntilItDies) {
  ScratchFolder in, out;
  apptest::WriteKro(in / "photo.kro", 600, 400);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the folder from its first step on, then waits to be killed.
    RecordingHost host;
    TTilingEngine engine(host);
    host.Output = out.Path();
    host.Choose(engine, in / "photo.kro");
    host.OnStatus = [&](RecordingHost&, const std::string& text) {
      if (text.rfind("Looking for earlier output", 0) != 0) return;
      const char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    };
    engine.Split();
    ::_exit(2);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  RecordingHost host;
  TTilingEngine engine(host);
  host.Output = out.Path();
  ASSERT_TRUE(host.Choose(engine, in / "photo.kro"));
  engine.Split();
  EXPECT_EQ(host.Messages,
            std::vector<std::string>{"Another Split is writing to \"" + rtl::ExcludeTrailingPathDelimiter(out.Path()) + "\""});
  EXPECT_FALSE(std::filesystem::exists(out / "img/photo_00000_00000_00000.jpg"));
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(std::filesystem::exists(out / TOutputLock::FileName));
  host.Messages.clear();
  engine.Split();
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  EXPECT_EQ(WithoutElapsed(host.LastStatus()), "Tiling completed (X = 3 / Y = 2)");
  EXPECT_TRUE(std::filesystem::exists(out / TOutputLock::FileName));
}

// A whole Split of Input into Out with Layout, the build's viewer archives
// beside it.
void SplitInto(RecordingHost& host, TTilingEngine& engine, TTileLayout layout, const std::string& input,
               const std::string& out) {
  engine.SetArchiveFolder(apptest::ArchiveFolder());
  host.LayoutValue = layout;
  host.Output = out;
  ASSERT_TRUE(host.Choose(engine, input));
  engine.Split();
  ASSERT_TRUE(host.Messages.empty()) << host.Messages.front();
}

// A link in the output folder where a Split would write (a tile folder of
// any layout, the folders above them, a page, a descriptor) is neither
// entered nor written through, and the Split does not take it away: it is
// refused before it touches anything, and says which link stops it. The
// link's target keeps every file, those named like tiles included, and so
// does the output folder, whether the run would have gone on to the end or
// been stopped in its first row.
TEST(TilingEngine, ALinkWhereASplitWritesRefusesTheRunBeforeAnythingIsTouched) {
  struct Case {
    TTileLayout Layout;
    std::string Place;  // relative to the output folder: made a link
    std::vector<std::string> Files;  // in the link's target
  };
  const std::string dz = "ClientBin/GeneratedImages/dzc_output_images/img_files/";
  const Case cases[] = {
      {tlOpenZoom, "img/TileGroup0", {"0-0-0.jpg", "5-1-1.jpg", "notes.txt"}},
      {tlOpenZoom, "img", {"TileGroup0/0-0-0.jpg", "TileGroup0/5-1-1.jpg", "ImageProperties.xml"}},
      {tlDeepZoom, dz + "10", {"0_0.jpg", "7_7.jpg"}},
      {tlDeepZoom, dz + "0", {"0_0.jpg"}},
      {tlDeepZoom, "ClientBin", {"GeneratedImages/dzc_output_images/img_files/10/0_0.jpg", "GeneratedImages/dzc_output.xml"}},
      {tlDeepZoom, dz.substr(0, dz.size() - 1), {"10/0_0.jpg", "3/7_7.jpg"}},
      {tlDeepZoom, "ClientBin/GeneratedImages/dzc_output.xml", {}},
      {tlPanoJs, "img", {"photo_00000_00000_00000.jpg", "photo_00001_00000_00000.jpg"}},
      {tlNone, "img", {"photo_00000_00000_00000.jpg"}},
      {tlPanoJs, "PanoJS.html", {}},
      {tlPanoJs, "img/photo_00000_00001_00001.jpg", {}},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 1000, 600);
  for (const Case& c : cases) {
    for (const bool stopped : {false, true}) {
      SCOPED_TRACE(c.Place + (stopped ? ", stopped in the first row" : ""));
      ScratchFolder out, elsewhere;
      RecordingHost host;
      TTilingEngine engine(host);
      ASSERT_NO_FATAL_FAILURE(SplitInto(host, engine, c.Layout, in / "photo.kro", out.Path()));
      // The place becomes a link to a folder (a file for a file's place)
      // holding what a Split would take for its own.
      std::string target = elsewhere / "target";
      if (c.Files.empty()) {
        testsupport::WriteFileBytes(target, "the user's");
      } else {
        for (const std::string& file : c.Files) {
          std::filesystem::create_directories(std::filesystem::path(target + "/" + file).parent_path());
          testsupport::WriteFileBytes(target + "/" + file, "the user's " + file);
        }
      }
      std::filesystem::remove_all(out / c.Place);
      std::filesystem::create_symlink(target, out / c.Place);
      const auto outBefore = Snapshot(out.Path()), elsewhereBefore = Snapshot(elsewhere.Path());
      host.Messages.clear();
      host.OnStatus = [&](RecordingHost& h, const std::string& text) {
        if (stopped && text.rfind("Exporting row 1/", 0) == 0) h.Stop = true;
      };
      engine.Split();
      const std::string refusal = "\"" + (out / c.Place) + "\" is a link: a Split writes nothing through a link";
      EXPECT_EQ(host.Messages, std::vector<std::string>{refusal});
      EXPECT_EQ(WithoutElapsed(host.LastStatus()), "Tiling not started: " + refusal);
      EXPECT_TRUE(Idle(host));
      EXPECT_FALSE(host.Enabled[tcView]);
      EXPECT_EQ(Snapshot(elsewhere.Path()), elsewhereBefore);
      EXPECT_EQ(Snapshot(out.Path()), outBefore);
    }
  }
}

// The output folder the user chose may itself be reached through a link:
// that is where the user sends the tiles.
TEST(TilingEngine, AnOutputFolderReachedThroughALinkIsWrittenAsChosen) {
  ScratchFolder in, real, links;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  std::filesystem::create_symlink(real.Path(), links / "out");
  for (TTileLayout layout : {tlPanoJs, tlOpenZoom, tlDeepZoom}) {
    SCOPED_TRACE(int(layout));
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    host.LayoutValue = layout;
    host.Output = links / "out/";
    ASSERT_TRUE(host.Choose(engine, in / "photo.kro"));
    engine.Split();
    engine.Split();
    EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
    EXPECT_EQ(WithoutElapsed(host.LastStatus()).rfind("Tiling completed", 0), 0u) << host.LastStatus();
  }
  EXPECT_TRUE(std::filesystem::exists(real / "DeepZoom.html"));
  EXPECT_TRUE(std::filesystem::exists(real / "img/TileGroup0/0-0-0.jpg"));
}

// Something other than a plain file in the lock file's place (a folder, a
// link to a file or to nowhere) would let two Splits write at once: the run
// is refused before it touches anything, naming it.
TEST(TilingEngine, AnythingButAFileInTheLockFilesPlaceRefusesTheRun) {
  ScratchFolder in, elsewhere;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  testsupport::WriteFileBytes(elsewhere / "file", "the user's");
  const std::function<void(const std::string&)> makers[] = {
      [](const std::string& at) { std::filesystem::create_directory(at); },
      [&](const std::string& at) { std::filesystem::create_symlink(elsewhere / "file", at); },
      [&](const std::string& at) { std::filesystem::create_symlink(elsewhere / "none", at); },
      [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
  };
  for (const auto& make : makers) {
    ScratchFolder out;
    const std::string lock = out / TOutputLock::FileName;
    make(lock);
    const auto before = Snapshot(out.Path());
    RecordingHost host;
    TTilingEngine engine(host);
    host.Output = out.Path();
    ASSERT_TRUE(host.Choose(engine, in / "photo.kro"));
    engine.Split();
    const std::string refusal = "\"" + lock + "\" is in the way of the Split's lock file: it must be a plain file";
    EXPECT_EQ(host.Messages, std::vector<std::string>{refusal});
    EXPECT_EQ(WithoutElapsed(host.LastStatus()), "Tiling not started: " + refusal);
    EXPECT_EQ(Snapshot(out.Path()), before);
    EXPECT_EQ(ReadFileBytes(elsewhere / "file"), "the user's");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "none"));
  }
}

// A lock file deleted by hand while a run holds it lets the next run in (it
// cannot be told from a folder nobody holds), but the first run's end does
// not take that run's file away: a third is refused while the second runs.
TEST(TilingEngine, ALockFileDeletedWhileHeldIsNotTheNextHoldersToLose) {
  ScratchFolder out;
  const std::string lock = out / TOutputLock::FileName;
  TOutputFolder folder;
  ASSERT_TRUE(folder.Open(out.Path()));
  TOutputLock first, second, third;
  ASSERT_EQ(first.Take(folder), TOutputLock::olTaken);
  ASSERT_EQ(std::filesystem::remove(lock), true);
  ASSERT_EQ(second.Take(folder), TOutputLock::olTaken);
  first.Release();
  EXPECT_TRUE(std::filesystem::exists(lock));
  EXPECT_EQ(third.Take(folder), TOutputLock::olBusy);
  second.Release();
  EXPECT_FALSE(std::filesystem::exists(lock));
  EXPECT_EQ(third.Take(folder), TOutputLock::olTaken);
}

// A page is taken away only when a Split wrote it over the tiles the run
// replaces: the OpenZoom and Deep Zoom pages as their archive holds them,
// once there are earlier tiles. A page of the user's under that name, or a
// Split's page with no tiles under it, stays when the run fails before it
// writes its own; so does a viewer file the user changed, when the page
// does go.
TEST(TilingEngine, OnlyAPageASplitWroteOverTheseTilesIsTakenAway) {
  struct Case {
    const char* Name;
    TTileLayout Layout;
    const char* Page;
    bool EarlierTiles;
    bool UsersPage;
    bool PageStays;
  };
  const Case cases[] = {
      {"the user's Deep Zoom page over earlier tiles", tlDeepZoom, "DeepZoom.html", true, true, true},
      {"the user's OpenZoom page over earlier tiles", tlOpenZoom, "OpenZoom.html", true, true, true},
      {"the user's Deep Zoom page, no tiles", tlDeepZoom, "DeepZoom.html", false, true, true},
      {"a Split's Deep Zoom page, no tiles", tlDeepZoom, "DeepZoom.html", false, false, true},
      {"a Split's OpenZoom page over earlier tiles", tlOpenZoom, "OpenZoom.html", true, false, false},
  };
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 700, 500);
  // Ends inside its last line: the run fails there, before any page.
  apptest::WriteKro(in / "short.kro", 700, 500);
  std::filesystem::resize_file(in / "short.kro", 20 + 700 * 500 * 4 - 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    ASSERT_NO_FATAL_FAILURE(SplitInto(host, engine, c.Layout, in / "photo.kro", out.Path()));
    if (!c.EarlierTiles) {
      std::filesystem::remove_all(out / "img");
      std::filesystem::remove_all(out / "ClientBin");
    }
    if (c.UsersPage) testsupport::WriteFileBytes(out / c.Page, "<html>the user's own page</html>\n");
    testsupport::WriteFileBytes(out / "viewer/tesselor-viewer.css", "/* the user's */\n");
    const std::string page = ReadFileBytes(out / c.Page);
    ASSERT_TRUE(host.Choose(engine, in / "short.kro"));
    engine.Split();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].rfind("Read file error", 0), 0u) << host.Messages[0];
    EXPECT_EQ(std::filesystem::exists(out / c.Page), c.PageStays);
    if (c.PageStays) EXPECT_EQ(ReadFileBytes(out / c.Page), page);
    EXPECT_EQ(std::filesystem::exists(out / "viewer/tesselor-viewer.js"), c.PageStays);
    EXPECT_EQ(ReadFileBytes(out / "viewer/tesselor-viewer.css"), "/* the user's */\n");
  }
}

// ---------------------------------------------------------------------------
// Failures of a run.

int OpenDescriptors() {
  return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                           std::filesystem::directory_iterator()));
}

// An output folder that is a file, or a file where the tile folder goes:
// the run says which and ends idle, every descriptor closed.
TEST_F(NoneRun, FolderThatCannotBeCreatedEndsTheRunIdle) {
  testsupport::WriteFileBytes(Out / "blocked", "a file where the output folder should be");
  testsupport::WriteFileBytes(Out / "img", "a file where the tile folder should be");
  const std::pair<std::string, std::string> cases[] = {
      {Out / "blocked/", "Cannot open folder \"" + Out / "blocked\""},
      {Out.Path(), "\"" + Out / "img\" is a file, not a folder: a Split makes a folder of that name"},
  };
  for (const auto& [output, message] : cases) {
    SCOPED_TRACE(output);
    Host.Messages.clear();
    Host.Output = output;
    const int before = OpenDescriptors();
    Engine.Split();
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].rfind(message, 0), 0u) << Host.Messages[0];
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_TRUE(Idle(Host));
  }
}

TEST_F(NoneRun, FullDiskClosesEveryFileAndEndsIdle) {
  Host.Raw = true;
  Host.Jpg = false;
  const int before = OpenDescriptors();
  {
    testsupport::FileSizeLimit limit(100000);  // a raw tile needs 196608 bytes
    Engine.Split();
  }
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_NE(Host.Messages[0].find("Cannot write file"), std::string::npos) << Host.Messages[0];
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(Idle(Host));
  // The window can start the next run at once.
  Engine.Split();
  EXPECT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(ListFiles(Out / "img").size(), 12u);
}

// A tile that cannot be written, at level 0 in any format or in a coarser
// level, ends the run with a message naming it: no completion text, View
// stays off, and no raw file of the run is left. A full disk (JPEG tiles of
// the busy pattern outgrow a file-size limit), or a folder where the tile
// should go, or where its raw file would be made (the run's temporary,
// which the message never names: the tile is what the user knows).
TEST_F(NoneRun, ATileThatCannotBeWrittenEndsTheRunWithAMessage) {
  struct Case {
    const char* Name;
    TTileLayout Layout;
    bool Png;
    size_t Budget;  // the column buffers: a row of tiles, or a line of each
    rlim_t Limit;   // 0: none
    std::string FailedTile;  // made a folder when there is no limit
    std::string Blocked;     // made a folder instead, when given
  };
  const std::string dz = "ClientBin/GeneratedImages/dzc_output_images/img_files/";
  const size_t streamed = 4 * 256 * 256 * 3 / 2;
  const Case cases[] = {
      {"full disk", tlNone, false, size_t(32) << 20, 20000, "img/photo_00000_00000_00000.jpg", ""},
      {"JPEG from raw files", tlDeepZoom, false, 1, 0, dz + "10/1_0.jpg", ""},
      {"JPEG streamed", tlDeepZoom, false, streamed, 0, dz + "10/2_1.jpg", ""},
      {"JPEG streamed, full disk", tlNone, false, streamed, 20000, "img/photo_00000_00000_00000.jpg", ""},
      {"PNG", tlNone, true, size_t(32) << 20, 0, "img/photo_00000_00002_00001.png", ""},
      {"a coarser level", tlOpenZoom, false, size_t(32) << 20, 0, "img/TileGroup0/1-1-0.jpg", ""},
      {"JPEG from raw files, its raw file's name", tlDeepZoom, false, 1, 0, dz + "10/1_0.jpg", dz + "10/1_0.raw"},
      {"JPEG streamed, its raw file's name", tlDeepZoom, false, streamed, 0, dz + "10/2_1.jpg", dz + "10/2_1.raw"},
      {"PNG, its raw file's name", tlNone, true, 1, 0, "img/photo_00000_00002_00001.png",
       "img/photo_00000_00002_00001.raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder out;
    if (!c.Limit) std::filesystem::create_directories(out / (c.Blocked.empty() ? c.FailedTile : c.Blocked));
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    engine.SetColumnBufferBudget(c.Budget);
    ASSERT_TRUE(host.Choose(engine, In / "photo.kro"));
    host.LayoutValue = c.Layout;
    host.Jpg = !c.Png;
    host.Png = c.Png;
    host.Output = out.Path();
    {
      testsupport::FileSizeLimit limit(c.Limit ? c.Limit : RLIM_INFINITY);
      engine.Split();
    }
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].find("\"" + out / c.FailedTile + "\""), std::string::npos) << host.Messages[0];
    EXPECT_EQ(host.Messages[0].find(".raw"), std::string::npos) << host.Messages[0];
    EXPECT_FALSE(host.Saw("Tiling completed. "));
    EXPECT_FALSE(host.Enabled[tcView]);
    EXPECT_TRUE(Idle(host));
    for (const std::string& file : ListFiles(out.Path()))
      EXPECT_EQ(file.find(".raw"), std::string::npos) << file;
  }
}

// A disk that fills partway through the first write into a file whose path
// holds gFillAt, and stays full. With gFillUnpacked, the file is instead the
// gFillUnpacked-th the archive reader writes below gFillRoot (counted from
// 1): it writes each under a name of its own until it is whole, so the name
// it ends with is not seen while it is written.
std::string gFillAt;
std::string gFillRoot;
int gFillUnpacked = 0;
std::atomic<bool> gDiskFull{false};
std::mutex gUnpackedLock;
ino_t gUnpackedInode = 0;
int gUnpackedSeen = 0;
rtl::Integer FillingDisk(rtl::THandle Handle, rtl::Integer Count) {
  if (gDiskFull) return 0;
  char link[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(Handle)).c_str(), link, sizeof link);
  const std::string path = n > 0 ? std::string(link, size_t(n)) : std::string();
  if (gFillUnpacked) {
    if (path.rfind(gFillRoot + "/", 0) != 0 ||
        std::filesystem::path(path).filename().string().rfind(".unpacking-", 0) != 0)
      return Count;
    struct stat st {};
    if (fstat(Handle, &st) != 0) return Count;
    const std::lock_guard lock(gUnpackedLock);
    if (st.st_ino != gUnpackedInode) {
      gUnpackedInode = st.st_ino;
      ++gUnpackedSeen;
    }
    if (gUnpackedSeen != gFillUnpacked) return Count;
  } else if (path.find(gFillAt) == std::string::npos) {
    return Count;
  }
  gDiskFull = true;
  return Count / 2;
}

// The path a failure message names first (between its first two quotes).
std::string NamedPath(const std::string& message) {
  const size_t open = message.find('"'), close = message.find('"', open + 1);
  return open == std::string::npos || close == std::string::npos ? "" : message.substr(open + 1, close - open - 1);
}

// djpeg decodes every JPEG file below folder without a warning (a file cut
// short gives "Premature end of JPEG file").
bool EveryJpegDecodesWhole(const std::string& folder) {
  if (!testsupport::HaveTool("djpeg", "libjpeg-turbo-progs")) return false;
  return RunTool("sh", "dash",
                 "-c 'for f in $(find " + folder + " -name \"*.jpg\"); do djpeg -outfile /dev/null \"$f\" || "
                 "{ echo \"not whole: $f\"; exit 1; }; done'");
}

// What a failed run leaves: its one message, the status saying it failed,
// View off, the window idle, no raw file, and (when asked) no JPEG that does
// not decode whole.
void ExpectFailedRun(RecordingHost& host, const std::string& out, bool decodeJpegs = true) {
  ASSERT_EQ(host.Messages.size(), 1u) << testing::PrintToString(host.Messages);
  EXPECT_FALSE(host.Saw("Tiling completed. "));
  EXPECT_EQ(WithoutElapsed(host.LastStatus()).rfind("Tiling failed: ", 0), 0u) << host.LastStatus();
  EXPECT_FALSE(host.Enabled[tcView]);
  EXPECT_TRUE(Idle(host));
  for (const std::string& file : ListFiles(out)) EXPECT_EQ(file.find(".raw"), std::string::npos) << file;
  if (decodeJpegs) {
    EXPECT_TRUE(EveryJpegDecodesWhole(out));
  }
}

// A disk that fills at any stage of a viewer layout's run (a level-0 tile,
// a tile of each coarser level, any file of the viewer step) ends the run
// as a failure naming the file whose write failed with the system's
// reason; that file is not left cut short. The viewer step is whole or
// absent: what it wrote goes with it, folders and all, and the tiles stay.
TEST(TilingEngine, ADiskThatFillsAtAnyStageFailsTheRun) {
  struct Case {
    TTileLayout Layout;
    std::string FillAt;
    bool ViewerFile;   // with a small input: the step is the same, the tiles quick
    int Unpacked = 0;  // FillAt is the archive's file written so many-th, from 1
  };
  std::vector<Case> cases;
  // 700 x 500: PanoJS and Zoomify have 2 coarser levels, Deep Zoom 10.
  for (int level = 0; level <= 2; ++level) {
    cases.push_back({tlPanoJs, "/img/in_" + PadNumber5(level) + "_", false});
    cases.push_back({tlOpenZoom, "/img/TileGroup0/" + Dec(2 - level) + "-", false});
  }
  for (int level = 10; level >= 0; --level) cases.push_back({tlDeepZoom, "/img_files/" + Dec(level) + "/", false});
  // Every file of each layout's viewer step: what its archive holds, and
  // its descriptors.
  std::map<TTileLayout, std::set<std::string>> viewerFiles = {
      {tlPanoJs, {}},
      {tlOpenZoom, {"img/ImageProperties.xml"}},
      {tlDeepZoom,
       {"ClientBin/GeneratedImages/dzc_output_images/img.xml", "ClientBin/GeneratedImages/dzc_output.xml"}}};
  const std::pair<TTileLayout, const char*> archives[] = {
      {tlPanoJs, "panojs.z"}, {tlOpenZoom, "openzoom.z"}, {tlDeepZoom, "deepzoom.z"}};
  for (const auto& [layout, archive] : archives) {
    ScratchFolder unpacked;
    TOutputFolder folder;
    ASSERT_TRUE(folder.Open(unpacked.Path()));
    ExtractViewerFiles(apptest::ArchiveFolder() + archive, folder);
    for (const std::string& file : ListFiles(unpacked.Path()))
      if (std::filesystem::file_size(unpacked / file) > 0) viewerFiles[layout].insert(file);
  }
  // An unpacked file is known by its turn in the archive (see FillingDisk).
  std::map<TTileLayout, std::map<std::string, int>> turns;
  for (const auto& [layout, archive] : archives) {
    int turn = 0;
    for (const auto& [file, bytes] : ViewerArchiveContents(apptest::ArchiveFolder() + archive))
      if (!bytes.empty()) turns[layout][file] = ++turn;
  }
  for (const auto& [layout, files] : viewerFiles)
    for (const std::string& file : files) {
      const auto turn = turns[layout].find(file);
      cases.push_back({layout, "/" + file, true, turn == turns[layout].end() ? 0 : turn->second});
    }
  ScratchFolder in;
  apptest::WriteKro(in / "in.kro", 700, 500);
  apptest::WriteKro(in / "small.kro", 64, 48);
  // The tiles of each layout: what a whole run writes but its viewer files.
  std::map<TTileLayout, std::set<std::string>> tiles;
  for (const auto& [layout, files] : viewerFiles) {
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    ASSERT_TRUE(host.Choose(engine, in / "small.kro"));
    host.LayoutValue = layout;
    host.Quality = 90;
    host.Output = out.Path();
    engine.Split();
    ASSERT_TRUE(host.Messages.empty());
    for (const std::string& file : ListFiles(out.Path()))
      if (!files.count(file)) tiles[layout].insert(file);
    ASSERT_EQ(tiles[layout].size() + files.size(), ListFiles(out.Path()).size());
  }
  const auto folders = [](const std::string& root) {
    std::set<std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_directory()) all.insert(std::filesystem::relative(e.path(), root).string());
    return all;
  };
  std::map<TTileLayout, std::set<std::string>> tileFolders;
  for (const auto& [layout, files] : tiles)
    for (const std::string& file : files)
      for (auto folder = std::filesystem::path(file).parent_path(); !folder.empty(); folder = folder.parent_path())
        tileFolders[layout].insert(folder.string());

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << int(c.Layout) << ", full at " << c.FillAt);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    ASSERT_TRUE(host.Choose(engine, in / (c.ViewerFile ? "small.kro" : "in.kro")));
    host.LayoutValue = c.Layout;
    host.Quality = 90;
    host.Output = out.Path();
    gFillAt = c.FillAt;
    gFillRoot = std::filesystem::canonical(out.Path()).string();
    gFillUnpacked = c.Unpacked;
    gUnpackedInode = 0;
    gUnpackedSeen = 0;
    gDiskFull = false;
    rtl::SetFileWriteHook(FillingDisk);
    engine.Split();
    rtl::SetFileWriteHook(nullptr);
    gFillUnpacked = 0;
    EXPECT_TRUE(gDiskFull) << "the run never wrote there";
    ExpectFailedRun(host, out.Path(), !c.ViewerFile);
    if (c.ViewerFile) {
      EXPECT_EQ(ListFiles(out.Path()), tiles[c.Layout]);
      EXPECT_EQ(folders(out.Path()), tileFolders[c.Layout]);
    }
    if (host.Messages.empty()) continue;
    const std::string& message = host.Messages[0];
    const std::string named = NamedPath(message);
    EXPECT_NE(named.find(c.FillAt), std::string::npos) << message;
    EXPECT_NE(message.find("There is not enough space on the disk"), std::string::npos) << message;
    EXPECT_EQ(message.find("Cannot read"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(named)) << named;
  }
}

// RAW tiles are the raw files themselves: a run whose disk fills leaves
// none cut short, and none empty under a tile's name; the tiles written
// whole before stay, byte for byte, the first row among them. The disk
// fills in the second row's second tile, whose lines go to its file when
// the row is done (a row of tiles fits the column buffers) or as they come
// (a line of each tile fits).
TEST(TilingEngine, AFailedRawRunLeavesOnlyWholeTiles) {
  ScratchFolder in;
  apptest::WriteKro(in / "in.kro", 1000, 700);
  for (const size_t budget : {size_t(32) << 20, size_t(1)}) {
    SCOPED_TRACE(budget);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetColumnBufferBudget(budget);
    ASSERT_TRUE(host.Choose(engine, in / "in.kro"));
    gFillAt = "/in_00000_00001_00001.raw";
    gDiskFull = false;
    rtl::SetFileWriteHook(FillingDisk);
    apptest::RunNoneRaw(host, engine, out.Path());
    rtl::SetFileWriteHook(nullptr);
    ASSERT_TRUE(gDiskFull) << "the run never wrote there";
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(NamedPath(host.Messages[0]), out / "img" + gFillAt) << host.Messages[0];
    EXPECT_EQ(WithoutElapsed(host.LastStatus()).rfind("Tiling failed: ", 0), 0u) << host.LastStatus();
    EXPECT_TRUE(Idle(host));
    const std::set<std::string> left = ListFiles(out / "img");
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(left.count("in_00000_" + PadNumber5(x) + "_00000.raw")) << x;
    for (const std::string& file : left) {
      const uint32_t x = uint32_t(std::stoul(file.substr(9, 5))), y = uint32_t(std::stoul(file.substr(15, 5)));
      const uint32_t w = x == 3 ? 232 : 256, h = y == 2 ? 188 : 256;
      EXPECT_TRUE(ReadFileBytes(out / ("img/" + file)) == PatternCrop(x * 256, y * 256, w, h))
          << file << " is not its whole tile";
    }
  }
}

// A TIFF cut short (Pillow writes its directory first, so it still opens
// and reads as valid): the run fails at the first line it cannot read,
// naming the file and the line. The rows of tiles already whole stay; no
// coarser level and no viewer file is written.
TEST(TilingEngine, AnInputCutShortFailsTheRunAtTheLineItCannotRead) {
  ScratchFolder in;
  apptest::WritePpm(in / "source.ppm", 700, 500);
  ASSERT_TRUE(RunTool("/usr/bin/python3", "python3-pil",
                      "-c \"from PIL import Image; Image.open('" + (in / "source.ppm") + "').save('" +
                          (in / "cut.tif") + "')\""));
  // The pixels start where the first strip does (tag 273 of the first
  // directory, little-endian as Pillow writes it); cut in the second row of
  // tiles, 2100 bytes a line.
  const std::string tiff = ReadFileBytes(in / "cut.tif");
  ASSERT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
  const auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(tiff[at])) | uint32_t(uint8_t(tiff[at + 1])) << 8 |
           uint32_t(uint8_t(tiff[at + 2])) << 16 | uint32_t(uint8_t(tiff[at + 3])) << 24;
  };
  const uint32_t ifd = u32(4);
  uint32_t pixels = 0;
  for (uint32_t i = 0, n = uint8_t(tiff[ifd]) | uint8_t(tiff[ifd + 1]) << 8; i < n; ++i)
    if ((uint8_t(tiff[ifd + 2 + i * 12]) | uint8_t(tiff[ifd + 3 + i * 12]) << 8) == 273) pixels = u32(ifd + 10 + i * 12);
  ASSERT_GT(pixels, ifd);
  ASSERT_LT(pixels, 100000u) << "the directory is not before the pixels";
  const uint32_t lines = 300;  // whole lines left
  std::filesystem::resize_file(in / "cut.tif", pixels + lines * 2100 + 1000);

  const std::string dz = "ClientBin/GeneratedImages/dzc_output_images/img_files/";
  const std::pair<TTileLayout, std::set<std::string>> cases[] = {
      {tlPanoJs, {"img/cut_00000_00000_00000.jpg", "img/cut_00000_00001_00000.jpg", "img/cut_00000_00002_00000.jpg"}},
      {tlOpenZoom, {"img/TileGroup0/2-0-0.jpg", "img/TileGroup0/2-1-0.jpg", "img/TileGroup0/2-2-0.jpg"}},
      {tlDeepZoom, {dz + "10/0_0.jpg", dz + "10/1_0.jpg", dz + "10/2_0.jpg"}},
  };
  for (const auto& [layout, tiles] : cases) {
    SCOPED_TRACE(int(layout));
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    ASSERT_TRUE(host.Choose(engine, in / "cut.tif")) << testing::PrintToString(host.Messages);
    host.LayoutValue = layout;
    host.Output = out.Path();
    engine.Split();
    ExpectFailedRun(host, out.Path());
    EXPECT_EQ(ListFiles(out.Path()), tiles);
    if (host.Messages.empty()) continue;
    EXPECT_EQ(host.Messages[0].rfind("Read file error: line " + Dec(lines + 1) + " of 500 in \"" + (in / "cut.tif") +
                                          "\" cannot be read. ",
                                      0),
              0u)
        << host.Messages[0];
  }

  // A KRO that ends inside its last line: that line is not read whole, and
  // the run does not complete with the last line's pixels made up.
  apptest::WriteKro(in / "short.kro", 700, 500);
  std::filesystem::resize_file(in / "short.kro", 20 + 700 * 500 * 4 - 10);
  ScratchFolder out;
  RecordingHost host;
  TTilingEngine engine(host);
  ASSERT_TRUE(host.Choose(engine, in / "short.kro"));
  host.Output = out.Path();
  engine.Split();
  ExpectFailedRun(host, out.Path());
  EXPECT_EQ(host.Messages, std::vector<std::string>{"Read file error: line 500 of 500 in \"" + (in / "short.kro") +
                                                    "\" cannot be read. The file ends before it"});
  EXPECT_EQ(ListFiles(out.Path()).size(), 3u);  // the first row of tiles
}

// The coarser levels are made by reading the finer tiles back, which RAW
// tiles cannot be, and no viewer page shows PNG tiles (33 of 33 tile loads
// failed): a viewer layout with either is refused before anything is
// written, advising JPG, and a None run turned into PanoJS while it ran
// ends with the same message instead of a pyramid no page shows.
TEST_F(NoneRun, RawAndPngTilesAreRefusedForAViewerLayout) {
  struct Format {
    bool Raw, Png;
    std::string Refusal;
  };
  for (const Format& f :
       {Format{true, false, "RAW tiles cannot be scaled into the levels of a viewer: choose JPG tiles, or the layout None"},
        Format{false, true, "No viewer page shows PNG tiles: choose JPG tiles, or the layout None"}}) {
    SCOPED_TRACE(f.Refusal);
    std::filesystem::remove_all(Out / "img");
    Host.Raw = f.Raw;
    Host.Png = f.Png;
    Host.Jpg = false;
    Host.OnStatus = nullptr;
    for (const TTileLayout layout : {tlPanoJs, tlOpenZoom, tlDeepZoom}) {
      Host.LayoutValue = layout;
      Host.Messages.clear();
      Engine.Split();
      EXPECT_EQ(Host.Messages, std::vector<std::string>{f.Refusal});
      EXPECT_FALSE(std::filesystem::exists(Out / "img"));
      EXPECT_FALSE(std::filesystem::exists(Out / "ClientBin"));
      EXPECT_FALSE(Host.Enabled[tcStop]);
    }
    Host.Messages.clear();
    Host.LayoutValue = tlNone;
    Host.OnStatus = [](RecordingHost& h, const std::string& s) {
      if (s == "Creating row tiles") h.LayoutValue = tlPanoJs;
    };
    Engine.Split();
    EXPECT_EQ(Host.Messages, std::vector<std::string>{f.Refusal});
    EXPECT_FALSE(Host.Saw("Creating scaled images"));
    EXPECT_FALSE(Host.Enabled[tcView]);
    EXPECT_TRUE(Idle(Host));
  }
}

// "N tiles created" and NUMTILES count the tiles of the pyramid: each
// coarser level halves the tile grid rounding up, which the halved image's
// table does not always match (PanoJS 4097 x 2049: 221 tiles, the table
// says 196; Deep Zoom 257 x 1: 11, the table says 2). Zoomify's tiers are
// the table's, by which a viewer numbers the tile groups: the tiles written
// past them (for a page that probes for its levels) are not counted
// (4097 x 97: 32 of the 36 written; 36 were said).
TEST(TilingEngine, TheTileCountsAreTheTilesOfThePyramid) {
  struct Case {
    uint32_t W, H;
    TTileLayout Layout;
    long Tiles;
    long Files;
  };
  for (const Case& c : {Case{4097, 2049, tlOpenZoom, 196, 221}, Case{4097, 2049, tlPanoJs, 221, 221},
                        Case{257, 1, tlDeepZoom, 11, 11}, Case{4097, 97, tlOpenZoom, 32, 36}}) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " layout " << int(c.Layout));
    ScratchFolder in, out;
    apptest::WriteKro(in / "in.kro", c.W, c.H);
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(apptest::ArchiveFolder());
    ASSERT_TRUE(host.Choose(engine, in / "in.kro"));
    host.LayoutValue = c.Layout;
    host.Quality = 20;
    host.Output = out.Path();
    engine.Split();
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(WithoutElapsed(host.LastStatus()), "Tiling completed. " + Dec(c.Tiles) + " tiles created");
    long files = 0;
    for (const std::string& name : ListFiles(out.Path())) files += name.find(".jpg") != std::string::npos;
    EXPECT_EQ(files, c.Files);
    if (c.Layout == tlOpenZoom) {
      EXPECT_NE(ReadFileBytes(out / "img/ImageProperties.xml").find(" NUMTILES=\"" + Dec(c.Tiles) + "\" "),
                std::string::npos);
    }
  }
}

// A run that does not start says why in its status as well as in its
// message box, and the elapsed time follows once: the last run's text is
// not taken for this one's.
TEST_F(NoneRun, MissingOrInvalidInputStopsBeforeAnythingIsCreated) {
  const std::string notStarted = "Tiling not started: File not found or bad file. Elapsed time : 00:00:";
  Host.Raw = true;
  Host.Jpg = false;
  Engine.Split();
  ASSERT_EQ(Host.LastStatus().rfind("Tiling completed", 0), 0u) << Host.LastStatus();
  std::filesystem::remove_all(Out / "img");
  std::filesystem::remove(In / "photo.kro");
  Engine.Split();
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"File not found or bad file!"});
  EXPECT_FALSE(std::filesystem::exists(Out / "img"));
  EXPECT_EQ(Host.LastStatus().rfind(notStarted, 0), 0u) << Host.LastStatus();
  EXPECT_EQ(Host.LastStatus().size(), notStarted.size() + 2) << Host.LastStatus();
  EXPECT_FALSE(Host.Enabled[tcStop]);

  testsupport::WriteFileBytes(In / "empty.kro", "");
  EXPECT_FALSE(Host.Choose(Engine, In / "empty.kro"));
  Engine.Split();
  EXPECT_EQ(Host.Messages, (std::vector<std::string>{"File not found or bad file!", "KRO Header error",
                                                     "File not found or bad file!"}));
  EXPECT_EQ(Host.LastStatus().rfind(notStarted, 0), 0u) << Host.LastStatus();
}

// ---------------------------------------------------------------------------
// The options a Split takes from the window.

TEST_F(NoneRun, SplitTakesItsOptionsFromTheWindow) {
  apptest::WriteKro(In / "small.kro", 20, 10);
  ASSERT_TRUE(Host.Choose(Engine, In / "small.kro"));
  Host.Quality = 0;  // an edit not yet committed: clamped into 5..100
  Host.Filter = 7;
  Host.TileSize = "300";
  Engine.Split();
  EXPECT_EQ(Engine.Options().Quality, 5);
  EXPECT_EQ(Engine.Options().Filter, 0);
  EXPECT_EQ(Host.TileSizeValues, std::vector<int>{256});  // "300" is no offered size
  Host.Quality = 999;
  Host.Filter = 3;
  Host.TileSize = "512";
  Engine.Split();
  EXPECT_EQ(Engine.Options().Quality, 100);
  EXPECT_EQ(Engine.Options().Filter, 3);
  EXPECT_EQ(Host.TileSizeValues.size(), 1u);
  Host.LayoutValue = tlOpenZoom;
  Engine.Split();
  EXPECT_EQ(Host.TileSizeValues, (std::vector<int>{256, 256}));
  // No format button selected: the last run's format stays.
  Host.Jpg = false;
  Engine.Split();
  EXPECT_EQ(Engine.Options().TileFormat, tfJpg);
}

// Names are code-page text and the file system's UTF-8: an input named
// with letters of the code page opens, TIFF and KRO alike, and its tiles
// carry its name.
TEST(TilingEngine, InputsNamedInTheCodePageOpen) {
  ScratchFolder dir;
  apptest::WritePpm(dir / "source.ppm", 300, 200);
  ASSERT_TRUE(RunTool("ppm2tiff", "libtiff-tools", (dir / "source.ppm") + " " + (dir / "\xC3\xA9.tif")));
  apptest::WriteKro(dir / "\xC3\xBC" "ber.kro", 300, 200);
  for (const std::string name : {"\xE9.tif", "\xFC" "ber.kro"}) {
    SCOPED_TRACE(name);
    RecordingHost host;
    TTilingEngine engine(host);
    ASSERT_TRUE(host.Choose(engine, dir / name)) << testing::PrintToString(host.Messages);
    EXPECT_EQ(engine.Source.Info.FileSize, Int64(std::filesystem::file_size(dir / rtl::AnsiToUtf8(name))));
    ScratchFolder out;
    apptest::RunNoneRaw(host, engine, out.Path());
    EXPECT_TRUE(host.Messages.empty());
    const std::string utf8 = rtl::AnsiToUtf8(name.substr(0, name.size() - 4));
    apptest::ExpectRawTilesOfPattern(out / "img/", utf8, 300, 200, 256);
  }
}

TEST(TilingEngine, ElapsedTimeText) {
  EXPECT_EQ(TTilingEngine::FormatElapsed(0), "00:00:00");
  EXPECT_EQ(TTilingEngine::FormatElapsed(3725999), "01:02:05");
  EXPECT_EQ(TTilingEngine::FormatElapsed((25 * 3600 + 3) * 1000LL), "25:00:03");
}

// With fewer descriptors than tile columns, the columns beyond the limit are
// written by reopening their files. Run in a child process, whose limits
// the test may lower for good.
TEST(TilingEngine, KeepsWorkingBelowTheOpenFileLimit) {
  ScratchFolder dir;
  const uint32_t width = 128 * 150, height = 130;
  apptest::WriteKro(dir / "wide.kro", width, height);
  std::filesystem::create_directory(dir / "out");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{100, 100};
    setrlimit(RLIMIT_NOFILE, &limit);
    RecordingHost host;
    TTilingEngine engine(host);
    bool ok = host.Choose(engine, dir / "wide.kro");
    apptest::RunNoneRaw(host, engine, dir / "out/", "128");
    ok = ok && host.Messages.empty();
    for (uint32_t x = 0; ok && x < 150; x += 7)
      for (uint32_t y = 0; y < 2; ++y)
        ok = ok && ReadFileBytes(dir / ("out/img/wide_00000_" + PadNumber5(int(x)) + "_" +
                                        PadNumber5(int(y)) + ".raw")) ==
                       PatternCrop(x * 128, y * 128, 128, y == 0 ? 128 : 2);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ListFiles(dir / "out/img").size(), 300u);
}

}  // namespace
