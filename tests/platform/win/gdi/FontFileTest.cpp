// Realised fonts outlive their last handle for a while; these check that one
// is served again only while its face's file is the one it was read from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"

using namespace win;
using gditest::SurfaceDC;
namespace fs = std::filesystem;

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

// Fontconfig made to see one folder of the test's own, holding one face file,
// for the test's span; the machine's configuration is put back afterwards.
class OwnFontFolder {
 public:
  explicit OwnFontFolder(const char* face) {
    char tmpl[] = "/tmp/fontfile_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    const fs::path fonts = root_ / "fonts", cache = root_ / "cache";
    fs::create_directory(fonts);
    fs::create_directory(cache);
    file_ = fonts / "face.ttf";
    fs::copy_file(face, file_);
    // Fonts realised first, so fontconfig is set up before it is swapped.
    SurfaceDC s(4, 4);
    HFONT h = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(s.DC, h);
    TEXTMETRICA tm;
    GetTextMetrics(s.DC, &tm);
    SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(h);

    old_ = FcConfigReference(nullptr);
    FcConfig* own = FcConfigCreate();
    // A cache folder of its own too, or fontconfig complains it has none.
    const std::string conf = "<fontconfig><cachedir>" + cache.string() + "</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(own, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
    FcConfigBuildFonts(own);
    FcConfigAppFontAddDir(own, reinterpret_cast<const FcChar8*>(fonts.c_str()));
    FcConfigSetCurrent(own);
    FcConfigDestroy(own);  // the current configuration holds it now
  }
  ~OwnFontFolder() {
    FcConfigSetCurrent(old_);
    FcConfigDestroy(old_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& File() const { return file_; }

 private:
  fs::path root_, file_;
  FcConfig* old_ = nullptr;
};

// What a face draws and measures: metrics, a run's extent and its pixels.
struct Looks {
  TEXTMETRICA Tm{};
  SIZE Extent{};
  std::vector<uint32_t> Pixels;
};

// Each pitch-and-family byte below makes a logical font of its own (its own
// realisation) that draws the same as the others: all are variable pitch.
// The height is one no other test asks for.
Looks Draw(BYTE pitchAndFamily) {
  SurfaceDC s(200, 48);
  HFONT h = CreateFont(-29, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                       pitchAndFamily, "DejaVu Sans");
  HGDIOBJ old = SelectObject(s.DC, h);
  Looks l;
  GetTextMetrics(s.DC, &l.Tm);
  GetTextExtentPoint32(s.DC, "Hamburg", 7, &l.Extent);
  TextOut(s.DC, 2, 2, "Hamburg", 7);
  l.Pixels = s.Pixels;
  SelectObject(s.DC, old);
  DeleteObject(h);  // its realisation stays kept
  return l;
}

void ExpectSame(const Looks& a, const Looks& b, const char* what) {
  EXPECT_EQ(a.Tm.tmHeight, b.Tm.tmHeight) << what;
  EXPECT_EQ(a.Tm.tmAscent, b.Tm.tmAscent) << what;
  EXPECT_EQ(a.Tm.tmAveCharWidth, b.Tm.tmAveCharWidth) << what;
  EXPECT_EQ(a.Tm.tmMaxCharWidth, b.Tm.tmMaxCharWidth) << what;
  EXPECT_EQ(a.Extent.cx, b.Extent.cx) << what;
  EXPECT_EQ(a.Extent.cy, b.Extent.cy) << what;
  EXPECT_TRUE(a.Pixels == b.Pixels) << what;
}

constexpr BYTE kKept = VARIABLE_PITCH | FF_DECORATIVE;
constexpr BYTE kFresh[] = {VARIABLE_PITCH | FF_SCRIPT, VARIABLE_PITCH | FF_ROMAN, VARIABLE_PITCH | FF_MODERN};

}  // namespace

TEST(FontFile, AKeptFontIsServedAgainWhileItsFileIsUnchanged) {
  OwnFontFolder folder(kSans);
  const Looks first = Draw(kKept);
  ASSERT_GT(first.Extent.cx, 0);
  ExpectSame(Draw(kKept), first, "served again");
  ExpectSame(Draw(kFresh[0]), first, "realised afresh");
  ExpectSame(Draw(kKept), first, "served after another realisation");
}

// The file replaced by another face under the same name (a new file moved
// over it), or written over in place: either way the next realisation reads
// the new face, as a fresh realisation does.
TEST(FontFile, AKeptFontWhoseFileChangedIsRealisedAgainFromTheNewFile) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "written over in place" : "replaced by another file");
    OwnFontFolder folder(kSans);
    const Looks before = Draw(kKept);
    ASSERT_GT(before.Extent.cx, 0);
    if (inPlace) {
      fs::copy_file(kSerif, folder.File(), fs::copy_options::overwrite_existing);
    } else {
      const fs::path next = folder.File().string() + ".new";
      fs::copy_file(kSerif, next);
      fs::rename(next, folder.File());
    }
    const Looks after = Draw(kKept);
    const Looks fresh = Draw(kFresh[inPlace ? 1 : 2]);
    ExpectSame(after, fresh, "kept after the change");
    // The faces do differ, so the old one served would show.
    EXPECT_NE(after.Extent.cx, before.Extent.cx);
    EXPECT_FALSE(after.Pixels == before.Pixels);
  }
}
