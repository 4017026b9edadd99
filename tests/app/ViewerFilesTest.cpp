#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixtures.h"
#include "app/OutputFiles.h"
#include "app/ViewerFiles.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace app;
using testsupport::ReadFileBytes;
using testsupport::ScratchFolder;
using testsupport::WriteFileBytes;

const std::string NS = "http://schemas.microsoft.com/deepzoom/2009";

TEST(ViewerFiles, DescriptorBytes) {
  ScratchFolder dir;
  const std::string root = dir / "ClientBin/GeneratedImages/dzc_output_images/img_files/";
  std::filesystem::create_directories(root);
  TOutputFolder out;
  ASSERT_TRUE(out.Open(dir.Path()));
  WriteImageProperties(out, 1000, 600, 17, 256, dir.Path());
  EXPECT_EQ(ReadFileBytes(dir / "ImageProperties.xml"),
            "<IMAGE_PROPERTIES WIDTH=\"1000\" HEIGHT=\"600\" NUMTILES=\"17\" NUMIMAGES=\"1\" "
            "VERSION=\"1.8\" TILESIZE=\"256\" />\r\n");
  for (const auto& [w, h, tile] : {std::tuple{1000, 600, 256}, std::tuple{100, 50, 100}}) {
    WriteDeepZoomImageXml(out, w, h, root);
    WriteDeepZoomCollectionXml(out, w, h, rtl::Word(tile), root);
    const std::string W = std::to_string(w), H = std::to_string(h);
    EXPECT_EQ(ReadFileBytes(dir / "ClientBin/GeneratedImages/dzc_output_images/img.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><Image TileSize=\"256\" Overlap=\"0\" "
              "Format=\"jpg\" ServerFormat=\"Default\" xmlns=\"" + NS + "\"><Size Width=\"" + W +
                  "\" Height=\"" + H + "\" /></Image>\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "ClientBin/GeneratedImages/dzc_output.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<Collection MaxLevel=\"8\" TileSize=\"" + std::to_string(tile) +
                  "\" Format=\"jpg\" NextItemId=\"1\" ServerFormat=\"Default\" xmlns=\"" + NS +
                  "\">\r\n"
                  "  <Items>\r\n"
                  "    <I Id=\"0\" N=\"0\" Source=\"dzc_output_images/img.xml\">\r\n"
                  "      <Size Width=\"" + W + "\" Height=\"" + H + "\" />\r\n"
                  "      <Viewport Width=\"1\" X=\"-0\" Y=\"-0\" />\r\n"
                  "    </I>\r\n"
                  "  </Items>\r\n"
                  "</Collection>\r\n");
  }
  // Both Deep Zoom descriptors are well-formed XML for an independent parser.
  EXPECT_TRUE(testsupport::RunTool(
      "xmllint", "libxml2-utils",
      "--noout " + (dir / "ClientBin/GeneratedImages/dzc_output.xml") + " " +
          (dir / "ClientBin/GeneratedImages/dzc_output_images/img.xml")));
}

TEST(ViewerFiles, PanoJsPatchReplacesTheMarkerLinesAndWritesCrLf) {
  ScratchFolder dir;
  TOutputFolder out;
  ASSERT_TRUE(out.Open(dir.Path()));
  WriteFileBytes(dir / "PanoJS.html",
                 "<html>\n<script>\nvar viewer1;\n// @1@@@ viewer\n</script>\n<body>@2@@@</body>\r\n"
                 "@1@@@ again\n</html>");
  PatchPanoJsHtml(out, dir / "img/photo_00000_", 1000, 600, 256);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"),
            "<html>\r\n<script>\r\nvar viewer1;\r\n"
            "  createViewer( viewer1, 'viewer1', 'img', 'photo_', 1000, 600, 256 );\r\n"
            "</script>\r\n  <h1>photo</h1>\r\n@1@@@ again\r\n</html>\r\n");

  // A page without markers is saved unchanged but for its line ends; an
  // empty page is not written at all.
  WriteFileBytes(dir / "PanoJS.html", "a\nb\rc");
  PatchPanoJsHtml(out, dir / "img/photo_00000_", 1, 1, 1);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"), "a\r\nb\r\nc\r\n");
  WriteFileBytes(dir / "PanoJS.html", "");
  PatchPanoJsHtml(out, dir / "img/photo_00000_", 1, 1, 1);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"), "");
  std::filesystem::remove(dir / "PanoJS.html");
  EXPECT_THROW(PatchPanoJsHtml(out, dir / "img/x_00000_", 1, 1, 1), rtl::EFOpenError);
}

// The input's name goes into a script string and a heading: quotes,
// backslashes and markup are escaped so the page neither breaks nor runs
// what a file name holds.
TEST(ViewerFiles, InputNameIsEscapedForScriptAndHeading) {
  ScratchFolder dir;
  TOutputFolder out;
  ASSERT_TRUE(out.Open(dir.Path()));
  WriteFileBytes(dir / "PanoJS.html", "@1@@@\n@2@@@\n");
  PatchPanoJsHtml(out, dir / "img/it's \"<b>&\\<!--_00000_", 10, 20, 10);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"),
            "  createViewer( viewer1, 'viewer1', 'img', 'it\\'s \\\"\\x3Cb\\x3E\\x26\\\\\\x3C!--_', "
            "10, 20, 10 );\r\n"
            "  <h1>it&#39;s &quot;&lt;b&gt;&amp;\\&lt;!--</h1>\r\n");
  EXPECT_EQ(EscapeJsString("a\nb\xE2\x80\xA8"), "a\\x0Ab\\u2028");
  EXPECT_EQ(EscapeJsString("plain name 2.0"), "plain name 2.0");
}

// The viewer-file step of each layout, with archives made by the archive
// tests' writer: pages unpacked beside the tiles, then the descriptors and
// the page patch in their places.
class ViewerStep : public testing::Test {
 protected:
  void SetUp() override {
    apptest::WriteKro(In / "photo.kro", 300, 200);
    ASSERT_TRUE(apptest::MakeViewerArchives(Archives.Path(), In.Path()));
    // A Deep Zoom archive holding a descriptor of its own, and a damaged one.
    const std::string list = "> " + Archives / "deepzoom.z" + "\n|DeepZoom.html|" + In / "page.html" +
                             "\nClientBin\\GeneratedImages|dzc_output.xml|" + In / "page.html" +
                             "\n> " + Archives / "broken.z" + " flip:0\n|DeepZoom.html|" +
                             In / "viewer.js" + "\n";
    WriteFileBytes(In / "list", list);
    ASSERT_TRUE(testsupport::RunTool(
        "python3", "python3",
        std::string(TESSELOR_SOURCE_DIR) + "/tests/controls/archive_writer.py " + In / "list"));
  }
  // Runs the layout with the archives into Out.
  void Run(TTileLayout layout) {
    Engine.SetArchiveFolder(Archives.Path());
    ASSERT_TRUE(Host.Choose(Engine, In / "photo.kro"));
    Host.LayoutValue = layout;
    Host.Output = Out.Path();
    Engine.Split();
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_TRUE(Host.Enabled[tcView]);
    EXPECT_EQ(Host.Cursor, scDefault);
  }
  ScratchFolder In, Archives, Out;
  apptest::RecordingHost Host;
  TTilingEngine Engine{Host};
};

TEST_F(ViewerStep, PanoJsPageIsUnpackedAndPatched) {
  Run(tlPanoJs);
  EXPECT_EQ(ReadFileBytes(Out / "PanoJS.html"),
            "<html>\r\n<script>\r\n"
            "  createViewer( viewer1, 'viewer1', 'img', 'photo_', 300, 200, 256 );\r\n"
            "</script>\r\n  <h1>photo</h1>\r\n</html>\r\n");
  EXPECT_EQ(ReadFileBytes(Out / "js/viewer.js"), "var v = 1;\n");
  EXPECT_TRUE(Host.Saw("Copying PanoJS files"));
  EXPECT_EQ(Host.LastStatus().rfind("Tiling completed. 3 tiles created. Elapsed time : ", 0), 0u);
}

TEST_F(ViewerStep, OpenZoomDescriptorThenPages) {
  Run(tlOpenZoom);
  EXPECT_EQ(ReadFileBytes(Out / "img/ImageProperties.xml"),
            "<IMAGE_PROPERTIES WIDTH=\"300\" HEIGHT=\"200\" NUMTILES=\"3\" NUMIMAGES=\"1\" "
            "VERSION=\"1.8\" TILESIZE=\"256\" />\r\n");
  EXPECT_TRUE(std::filesystem::exists(Out / "OpenZoom.html"));
  EXPECT_TRUE(Host.Saw("Copying OpenZoom files"));
}

// Deep Zoom unpacks first: a descriptor of the same name in the archive is
// replaced by the one written for this image.
TEST_F(ViewerStep, DeepZoomPagesThenDescriptors) {
  Run(tlDeepZoom);
  EXPECT_TRUE(std::filesystem::exists(Out / "DeepZoom.html"));
  EXPECT_EQ(ReadFileBytes(Out / "ClientBin/GeneratedImages/dzc_output_images/img.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><Image TileSize=\"256\" Overlap=\"0\" "
            "Format=\"jpg\" ServerFormat=\"Default\" xmlns=\"" + NS +
                "\"><Size Width=\"300\" Height=\"200\" /></Image>\r\n");
  const std::string collection = ReadFileBytes(Out / "ClientBin/GeneratedImages/dzc_output.xml");
  EXPECT_NE(collection.find("<Collection MaxLevel=\"8\" TileSize=\"256\""), std::string::npos);
  EXPECT_NE(collection.find("<Size Width=\"300\" Height=\"200\" />\r\n"), std::string::npos);
  // 2 tiles at full resolution and one in each of the 9 coarser levels.
  EXPECT_EQ(Host.LastStatus().rfind("Tiling completed. 11 tiles created", 0), 0u);
}

// Without its viewer files the page shows no tiles: a missing archive, or
// one that does not unpack whole, fails the run with a message naming it;
// nothing it held stays half unpacked, and no descriptor follows.
TEST_F(ViewerStep, MissingOrDamagedArchivesFailTheRun) {
  std::filesystem::remove(Archives / "panojs.z");
  std::filesystem::rename(Archives / "broken.z", Archives / "deepzoom.z");
  Engine.SetArchiveFolder(Archives.Path());
  ASSERT_TRUE(Host.Choose(Engine, In / "photo.kro"));
  Host.Output = Out.Path();
  for (const TTileLayout layout : {tlPanoJs, tlDeepZoom}) {
    SCOPED_TRACE(int(layout));
    Host.Messages.clear();
    Host.LayoutValue = layout;
    Engine.Split();
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_NE(Host.Messages[0].find(layout == tlPanoJs ? "panojs.z" : "DeepZoom.html"), std::string::npos)
        << Host.Messages[0];
    EXPECT_EQ(Host.LastStatus().rfind("Tiling failed: ", 0), 0u) << Host.LastStatus();
    EXPECT_FALSE(Host.Enabled[tcView]);
    EXPECT_EQ(Host.Cursor, scDefault);
  }
  EXPECT_FALSE(std::filesystem::exists(Out / "PanoJS.html"));
  EXPECT_FALSE(std::filesystem::exists(Out / "DeepZoom.html"));
  EXPECT_FALSE(std::filesystem::exists(Out / "ClientBin/GeneratedImages/dzc_output.xml"));
}

}  // namespace
