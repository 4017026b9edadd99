#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixtures.h"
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
  WriteImageProperties(1000, 600, 17, 256, dir.Path());
  EXPECT_EQ(ReadFileBytes(dir / "ImageProperties.xml"),
            "<IMAGE_PROPERTIES WIDTH=\"1000\" HEIGHT=\"600\" NUMTILES=\"17\" NUMIMAGES=\"1\" "
            "VERSION=\"1.8\" TILESIZE=\"256\" />\r\n");
  for (const auto& [w, h, tile] : {std::tuple{1000, 600, 256}, std::tuple{100, 50, 100}}) {
    WriteDeepZoomImageXml(w, h, root);
    WriteDeepZoomCollectionXml(w, h, rtl::Word(tile), root);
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
  WriteFileBytes(dir / "PanoJS.html",
                 "<html>\n<script>\nvar viewer1;\n// @1@@@ viewer\n</script>\n<body>@2@@@</body>\r\n"
                 "@1@@@ again\n</html>");
  PatchPanoJsHtml(dir.Path(), dir / "img/photo_00000_", 1000, 600, 256);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"),
            "<html>\r\n<script>\r\nvar viewer1;\r\n"
            "  createViewer( viewer1, 'viewer1', 'img', 'photo_', 1000, 600, 256 );\r\n"
            "</script>\r\n  <h1>photo</h1>\r\n@1@@@ again\r\n</html>\r\n");

  // A page without markers is saved unchanged but for its line ends; an
  // empty page is not written at all.
  WriteFileBytes(dir / "PanoJS.html", "a\nb\rc");
  PatchPanoJsHtml(dir.Path(), dir / "img/photo_00000_", 1, 1, 1);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"), "a\r\nb\r\nc\r\n");
  WriteFileBytes(dir / "PanoJS.html", "");
  PatchPanoJsHtml(dir.Path(), dir / "img/photo_00000_", 1, 1, 1);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"), "");
  std::filesystem::remove(dir / "PanoJS.html");
  EXPECT_THROW(PatchPanoJsHtml(dir.Path(), dir / "img/x_00000_", 1, 1, 1), rtl::EFOpenError);
}

// The input's name goes into a script string and a heading: quotes,
// backslashes and markup are escaped so the page neither breaks nor runs
// what a file name holds.
TEST(ViewerFiles, InputNameIsEscapedForScriptAndHeading) {
  ScratchFolder dir;
  WriteFileBytes(dir / "PanoJS.html", "@1@@@\n@2@@@\n");
  PatchPanoJsHtml(dir.Path(), dir / "img/it's \"<b>&\\<!--_00000_", 10, 20, 10);
  EXPECT_EQ(ReadFileBytes(dir / "PanoJS.html"),
            "  createViewer( viewer1, 'viewer1', 'img', 'it\\'s \\\"\\x3Cb\\x3E\\x26\\\\\\x3C!--_', "
            "10, 20, 10 );\r\n"
            "  <h1>it&#39;s &quot;&lt;b&gt;&amp;\\&lt;!--</h1>\r\n");
  EXPECT_EQ(EscapeJsString("a\nb\xE2\x80\xA8"), "a\\x0Ab\\u2028");
  EXPECT_EQ(EscapeJsString("plain name 2.0"), "plain name 2.0");
}

// Until the archive reader is part of the program, every archive fails as
// a missing one does: the run still completes and enables "View".
TEST(ViewerFiles, MissingArchivesAreDroppedByTheRun) {
  ScratchFolder in;
  apptest::WriteKro(in / "photo.kro", 300, 200);
  for (TTileLayout layout : {tlPanoJs, tlOpenZoom, tlDeepZoom}) {
    apptest::RecordingHost host;
    TTilingEngine engine(host);
    engine.SetArchiveFolder(in / "nowhere/");
    ASSERT_TRUE(host.Choose(engine, in / "photo.kro"));
    ScratchFolder out;
    host.LayoutValue = layout;
    host.Output = out.Path();
    engine.Split();
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(host.Saw(layout == tlPanoJs ? "Copying PanoJS files" : "Copying OpenZoom files"));
    EXPECT_EQ(host.LastStatus().rfind("Tiling completed. ", 0), 0u) << host.LastStatus();
    EXPECT_TRUE(host.Enabled[tcView]);
    EXPECT_EQ(host.Cursor, scDefault);
    EXPECT_FALSE(std::filesystem::exists(out / "PanoJS.html"));
    EXPECT_EQ(std::filesystem::exists(out / "img/ImageProperties.xml"), layout == tlOpenZoom);
    EXPECT_FALSE(std::filesystem::exists(out / "ClientBin/GeneratedImages/dzc_output.xml"));
  }
}

}  // namespace
