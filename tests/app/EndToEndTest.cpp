// Whole Splits checked from outside: every layout and filter over inputs of
// several shapes, each output folder compared by tools/check_output.py with
// what a run must leave (names, folders, tile sizes, descriptor bytes, level
// 0 against cjpeg, the Nearest levels pixel for pixel), and the viewer pages
// opened in headless Chromium.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "AppFixtures.h"

namespace {

using namespace app;
using apptest::RecordingHost;
using testsupport::ReadFileBytes;
using testsupport::RunTool;
using testsupport::ScratchFolder;

const std::string SourceDir = TESSELOR_SOURCE_DIR;
// Debian's interpreter when there (a version manager's shim in front of it
// costs a dozen processes a call), else the first on the PATH.
const std::string Python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
// Where the build puts the viewer archives: beside the program.
const std::string ProgramDir = std::string(TESSELOR_BINARY_DIR) + "/app/";

struct Shape {
  const char* Name;
  uint32_t W, H;
  bool Tiff;  // a TIFF from libtiff's ppm2tiff, else a KRO file
};

const Shape Shapes[] = {
    {"wide", 641, 180, true},  // a 1-pixel last column at tile size 128
    {"tall", 180, 520, false},
    {"narrowTall", 40, 600, true},  // one tile side for both axes: 256
    {"powerOfTwo", 512, 256, false},
    {"smallerThanATile", 100, 50, true},
    {"onePixel", 1, 1, false},
};

struct Layout {
  const char* Name;  // as the checker names it
  TTileLayout Value;
  const char* TileSize;
};

// Test names, not bytes, in the parameters' printouts.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.Name; }
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.Name; }

const Layout Layouts[] = {
    {"panojs", tlPanoJs, "128"},
    {"openzoom", tlOpenZoom, "256"},
    {"deepzoom", tlDeepZoom, "256"},
    {"none", tlNone, "512"},
};

// The inputs' picture: smooth gradients with bands of one-pixel grey
// stripes, which the Nearest rule keeps (every even column) and the other
// filters blend, so a filter mixed up shows.
void Pixel(uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool stripes, char* rgb) {
  if (stripes && x % 64 < 16) {
    rgb[0] = rgb[1] = rgb[2] = char(x % 2 ? 220 : 40);
    return;
  }
  rgb[0] = char(40 + 180 * x / w);
  rgb[1] = char(40 + 180 * y / h);
  rgb[2] = char(uint8_t(128 + 60 * std::sin(6.0 * x / w) * std::cos(5.0 * y / h)));
}

const char* const ViewerPages[] = {"PanoJS.html", "OpenZoom.html", "DeepZoom.html"};

// The picture as a PPM (the checker's source), and the input made of it.
std::string MakeInput(const ScratchFolder& dir, const Shape& shape, bool stripes = true) {
  std::string ppm = "P6\n" + std::to_string(shape.W) + " " + std::to_string(shape.H) + "\n255\n";
  std::string kro = apptest::KroHeader(shape.W, shape.H);
  for (uint32_t y = 0; y < shape.H; ++y)
    for (uint32_t x = 0; x < shape.W; ++x) {
      char rgba[4] = {0, 0, 0, char(255)};
      Pixel(x, y, shape.W, shape.H, stripes, rgba);
      ppm.append(rgba, 3);
      kro.append(rgba, 4);
    }
  testsupport::WriteFileBytes(dir / "source.ppm", ppm);
  const std::string input = dir / (std::string(shape.Name) + (shape.Tiff ? ".tif" : ".kro"));
  if (shape.Tiff)
    EXPECT_TRUE(RunTool("ppm2tiff", "libtiff-tools", "-c lzw " + (dir / "source.ppm") + " " + input));
  else
    testsupport::WriteFileBytes(input, kro);
  return input;
}

class EndToEnd : public testing::TestWithParam<std::tuple<Shape, Layout>> {};

TEST_P(EndToEnd, EveryFilterPassesTheChecker) {
  const auto& [shape, layout] = GetParam();
  ScratchFolder in;
  const std::string input = MakeInput(in, shape);
  const int lastFilter = layout.Value == tlNone ? 0 : 3;  // None builds no coarser level
  for (int filter = 0; filter <= lastFilter; ++filter) {
    SCOPED_TRACE(testing::Message() << "filter " << filter);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(ProgramDir);
    ASSERT_TRUE(host.Choose(engine, input));
    host.LayoutValue = layout.Value;
    host.TileSize = layout.TileSize;
    host.Quality = 85;
    host.Filter = filter;
    host.Output = out.Path();
    engine.Split();
    ASSERT_TRUE(host.Messages.empty()) << host.Messages.front();
    EXPECT_TRUE(host.LastStatus().rfind("Tiling completed", 0) == 0) << host.LastStatus();
    EXPECT_TRUE(apptest::CheckOutput(
        std::string("--layout ") + layout.Name + " --tile " + layout.TileSize + " --width " +
            std::to_string(shape.W) + " --height " + std::to_string(shape.H) + " --name " +
            host.InputCaption + " --source " + (in / "source.ppm") + " --quality 85 --filter " +
            std::to_string(filter) + (filter > 0 ? " --skip-level0" : ""),
        out.Path()));
  }
}

INSTANTIATE_TEST_SUITE_P(, EndToEnd, testing::Combine(testing::ValuesIn(Shapes), testing::ValuesIn(Layouts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" +
                                  std::get<1>(info.param).Name;
                         });

// The archives unpack into the output folder exactly as packed: the pages
// and OpenSeadragon with its licence.
TEST(ViewerArchives, UnpackAsPackedWithTheViewersLicence) {
  const std::filesystem::path osd = [] {
    for (const auto& e : std::filesystem::directory_iterator(std::string(TESSELOR_BINARY_DIR) + "/viewers"))
      if (e.path().filename().string().rfind("openseadragon-", 0) == 0) return e.path();
    return std::filesystem::path();
  }();
  ASSERT_FALSE(osd.empty()) << "the build fetched no OpenSeadragon";
  const Layout* viewerLayouts[] = {&Layouts[0], &Layouts[1], &Layouts[2]};
  const char* sources[] = {"panojs", "openzoom", "deepzoom"};
  ScratchFolder in;
  const std::string input = MakeInput(in, Shapes[4]);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(ViewerPages[i]);
    ScratchFolder out;
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(ProgramDir);
    ASSERT_TRUE(host.Choose(engine, input));
    host.LayoutValue = viewerLayouts[i]->Value;
    host.Output = out.Path();
    engine.Split();
    ASSERT_TRUE(host.Messages.empty());
    const std::string page = ReadFileBytes(out / ViewerPages[i]);
    if (i == 0) {
      EXPECT_NE(page.find("  createViewer( viewer1, 'viewer1', 'img', 'smallerThanATile_', 100, 50, 100 );\r\n"),
                std::string::npos);
      EXPECT_NE(page.find("  <h1>smallerThanATile</h1>\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(page, ReadFileBytes(SourceDir + "/viewers/" + sources[i] + "/" + ViewerPages[i]));
    }
    EXPECT_EQ(ReadFileBytes(out / "openseadragon/LICENSE.txt"), ReadFileBytes((osd / "LICENSE.txt").string()));
    EXPECT_EQ(ReadFileBytes(out / "openseadragon/openseadragon.min.js"),
              ReadFileBytes((osd / "openseadragon.min.js").string()));
    EXPECT_EQ(ReadFileBytes(out / "viewer/tesselor-viewer.js"),
              ReadFileBytes(SourceDir + "/viewers/common/tesselor-viewer.js"));
    EXPECT_TRUE(std::filesystem::exists(out / "openseadragon/images/home_rest.png"));
  }
}

// Splits Shape into each viewer layout (256-pixel tiles) and checks each
// page, opened from disk as "View" opens it and served over http, in
// headless Chromium: the screenshot matches the picture scaled down, every
// tile it asks for loads, and nothing came from the network.
void CheckEveryViewerPage(const Shape& shape) {
  ScratchFolder in, out;
  const std::string input = MakeInput(in, shape, false);
  std::string urls;
  for (int i = 0; i < 3; ++i) {
    const std::string folder = out / (std::string(Layouts[i].Name) + "/");
    std::filesystem::create_directory(folder);
    RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(ProgramDir);
    ASSERT_TRUE(host.Choose(engine, input));
    host.LayoutValue = Layouts[i].Value;
    host.TileSize = "256";
    host.Output = folder;
    engine.Split();
    ASSERT_TRUE(host.Messages.empty()) << host.Messages.front();
    const std::string page = std::string(Layouts[i].Name) + "/" + ViewerPages[i];
    urls += " file://" + out.Path() + page + " served:" + page;
  }
  EXPECT_TRUE(RunTool(Python, "python3",
                      SourceDir + "/tests/app/viewer_check.py --source " + (in / "source.ppm") +
                          " --scratch " + out.Path() + " --serve " + out.Path() + urls));
}

// Each viewer page shows the pyramid.
TEST(ViewerPages, ShowThePyramidFromDiskAndServed) {
  CheckEveryViewerPage({"view", 900, 700, false});
}

// Every shape the program accepts shows in its own page, in every viewer
// layout, opened from disk as "View" opens it and served over http: the
// page finds the picture's size and every tile it asks for. Strips one
// pixel high or wide among them, whose coarser levels have no rows (or
// columns) in the halved image's grid that numbers the Zoomify tile groups
// while the builder writes a row of them, so that the groups shift (100000
// x 1 puts tile 8-194-0 in group 0, where counting the rows written would
// look for it in group 1).
class PageShapes : public testing::TestWithParam<Shape> {};

TEST_P(PageShapes, ShowInEveryLayout) { CheckEveryViewerPage(GetParam()); }

const Shape PageShapeCases[] = {
    {"line100000x1", 100000, 1, false},     // 9 coarser levels, rows only at the full resolution
    {"column1x100000", 1, 100000, false},   // the same on the other axis
    {"strip100000x100", 100000, 100, false},  // the two coarsest levels without rows
    {"strip60000x200", 60000, 200, false},
    {"line513x1", 513, 1, false},           // a one-pixel last column a level down
    {"onePixel", 1, 1, false},
};

INSTANTIATE_TEST_SUITE_P(, PageShapes, testing::ValuesIn(PageShapeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
