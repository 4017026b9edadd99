// Realised fonts outlive their last handle for a while; these check that one
// is served again only while its face's file is the one it was read from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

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
  const fs::path& Root() const { return root_; }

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

std::string ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A face file's bytes, padded with zeros to at least Size.
std::string Padded(const char* path, size_t Size) {
  std::string bytes = ReadBytes(path);
  if (bytes.size() < Size) bytes.resize(Size, '\0');
  return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool operator==(const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; }

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

// Writes both files afresh and gives them one modification time, until the
// change times the system gives them for it are alike too (they are when
// both changes fall in one tick of its clock). Each try makes new files: a
// file whose times were read takes its next change time at the clock's
// finest grain, so retrying on the same files could never match.
bool WriteWithSameTimes(const fs::path& x, const std::string& xBytes, const fs::path& y, const std::string& yBytes) {
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  for (int attempt = 0; attempt < 10000; ++attempt) {
    fs::remove(x);
    fs::remove(y);
    WriteBytes(x, xBytes);
    WriteBytes(y, yBytes);
    utimensat(AT_FDCWD, x.c_str(), times, 0);
    utimensat(AT_FDCWD, y.c_str(), times, 0);
    if (StatOf(x).st_ctim == StatOf(y).st_ctim) return true;
  }
  return false;
}

// Writes the bytes over the file in place and puts its modification time
// back, until its change time shows it was changed (the system's clock
// moves on in ticks).
bool RewriteKeepingTime(const fs::path& path, const std::string& bytes) {
  const struct stat old = StatOf(path);
  const timespec times[2] = {old.st_atim, old.st_mtim};
  WriteBytes(path, bytes);
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    const struct stat now = StatOf(path);
    if (!(now.st_ctim == old.st_ctim))
      return now.st_ino == old.st_ino && now.st_size == old.st_size && now.st_mtim == old.st_mtim;
  }
  return false;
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
// over it, or a link to it moved to another file), or written over in place:
// either way the next realisation reads the new face, as a fresh realisation
// does, even when the new face has the old one's size and times.
TEST(FontFile, AKeptFontWhoseFileChangedIsRealisedAgainFromTheNewFile) {
  enum Change { kMovedOver, kWrittenOver, kLinkMoved, kRewrittenTimeKept };
  const struct {
    const char* Name;
    Change How;
    BYTE Fresh;
  } cases[] = {
      {"replaced by another file", kMovedOver, kFresh[0]},
      {"written over in place", kWrittenOver, kFresh[1]},
      {"its link moved to another face of the same size and times", kLinkMoved, kFresh[2]},
      {"rewritten in place at the same size, its modification time put back", kRewrittenTimeKept, kFresh[0]},
  };
  // Both faces at one size: the serif face padded with zeros past its tables.
  const std::string sans = Padded(kSans, 0), serif = Padded(kSerif, sans.size());
  ASSERT_EQ(sans.size(), serif.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OwnFontFolder folder(kSans);
    const fs::path& file = folder.File();
    const fs::path a = folder.Root() / "a.ttf", b = folder.Root() / "b.ttf";
    if (c.How == kLinkMoved) {
      // Two files alike but for their bytes and inodes; the face is a link
      // to the first.
      ASSERT_TRUE(WriteWithSameTimes(a, sans, b, serif));
      fs::remove(file);
      fs::create_symlink(a, file);
    } else if (c.How == kRewrittenTimeKept) {
      WriteBytes(file, sans);
    }
    const Looks before = Draw(kKept);
    ASSERT_GT(before.Extent.cx, 0);
    switch (c.How) {
      case kMovedOver: {
        const fs::path next = file.string() + ".new";
        fs::copy_file(kSerif, next);
        fs::rename(next, file);
        break;
      }
      case kWrittenOver: fs::copy_file(kSerif, file, fs::copy_options::overwrite_existing); break;
      case kLinkMoved: {
        const fs::path next = file.string() + ".new";
        fs::create_symlink(b, next);
        fs::rename(next, file);
        break;
      }
      case kRewrittenTimeKept: ASSERT_TRUE(RewriteKeepingTime(file, serif)); break;
    }
    const Looks after = Draw(kKept);
    const Looks fresh = Draw(c.Fresh);
    ExpectSame(after, fresh, "kept after the change");
    // The faces do differ, so the old one served would show.
    EXPECT_NE(after.Extent.cx, before.Extent.cx);
    EXPECT_FALSE(after.Pixels == before.Pixels);
  }
}
