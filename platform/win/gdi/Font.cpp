// Fonts: logical fonts realised with fontconfig and FreeType at 96 pixels
// per inch, their metrics, and glyph images and outlines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <sys/stat.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/win/gdi/FontCache.h"
#include "platform/win/kernel/Locale.h"

namespace win {
namespace gdi {

namespace {

// Starts FreeType and fontconfig once, on first use; the library handle is kept for the life of
// the process, since the faces depend on it.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    FcInit();
    return l;
  }();
  return lib;
}

std::string Lower(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The classic faces and the installed faces that stand in for them.
const char* Substitute(const std::string& face, bool& symbol) {
  symbol = false;
  // The keys are lower case because Realise looks names up after Lower; a key with a capital
  // letter would never match.
  static const std::map<std::string, const char*> table = {
      {"", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"},
      {"ms shell dlg", "Liberation Sans"},
      {"ms shell dlg 2", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"verdana", "DejaVu Sans"},
      {"segoe ui", "Liberation Sans"},
      {"system", "Liberation Sans"},
      {"small fonts", "Liberation Sans"},
      {"arial narrow", "Liberation Sans Narrow"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"fixedsys", "Liberation Mono"},
      {"terminal", "Liberation Mono"},
      {"lucida console", "Liberation Mono"},
      {"consolas", "Liberation Mono"},
  };
  auto it = table.find(face);
  if (it != table.end()) return it->second;
  if (face == "webdings" || face == "marlett" || face == "wingdings" || face == "symbol") {
    symbol = true;
    return "DejaVu Sans";
  }
  return nullptr;
}

// Glyphs of the symbol faces' window-button characters, taken from a
// face that has their Unicode equivalents.
uint32_t SymbolCodePoint(unsigned char c) {
  switch (c) {
    case '0': return 0x2581;  // minimise
    case '1': return 0x25A1;  // maximise
    case '2': return 0x29C9;  // restore
    case 'r': return 0x00D7;  // close
    case '3': return 0x25C0;
    case '4': return 0x25B6;
    case '5': return 0x25B2;
    case '6': return 0x25BC;
    case 'a': return 0x2713;  // check mark
    case 'h': return 0x25CF;  // bullet
    case 'n': return 0x25A0;
    case 's': return 0x003F;  // help
    default: return CodePoint(c);
  }
}

struct Match {
  std::string File;
  int Index = 0;
  std::string Family;
  int Weight = FC_WEIGHT_REGULAR;
  int Slant = FC_SLANT_ROMAN;
};

// Asks fontconfig for its nearest scalable match and copies what it finds into m. Success doesn't
// mean that the family asked for is installed, as fontconfig offers a replacement; Realise
// compares m.Family to find out.
bool FindFace(const char* family, int weight, bool italic, Match& m) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* found = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!found) return false;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch;
  if (ok) {
    // The strings belong to the pattern, so they are copied before it is destroyed. The index,
    // weight and slant keep Match's defaults when the pattern lacks them.
    m.File = reinterpret_cast<const char*>(file);
    m.Family = reinterpret_cast<const char*>(fam);
    FcPatternGetInteger(found, FC_INDEX, 0, &m.Index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &m.Weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &m.Slant);
  }
  FcPatternDestroy(found);
  return ok;
}

using FontKey = std::tuple<std::string, LONG, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE>;
// Weak pointers, so this cache doesn't keep a font alive: logical fonts and Kept do. The map is
// never destroyed, which avoids trouble with the order of destruction at exit.
std::map<FontKey, std::weak_ptr<RealFont>>& Realised() {
  static auto* m = new std::map<FontKey, std::weak_ptr<RealFont>>;
  return *m;
}

// What tells whether a face's file is still the one it was read from: which
// file (another moved over its name, or a link moved to another, has another
// inode), and when it last changed. The change time too: a file rewritten in
// place with its size and modification time put back shows only there.
std::array<int64_t, 7> StampOf(const std::string& File) {
  struct stat st {};
  // A file that can't be examined answers all -1, which differs from the stamp of a file that
  // exists, since a real size isn't negative.
  if (File.empty() || stat(File.c_str(), &st) != 0) return {-1, -1, -1, -1, -1, -1, -1};
  return {int64_t(st.st_dev),          int64_t(st.st_ino),          int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec),  int64_t(st.st_mtim.tv_nsec), int64_t(st.st_ctim.tv_sec),
          int64_t(st.st_ctim.tv_nsec)};
}

// The fonts realised last stay realised a while after their last logical
// font is freed: programs (and each window made again) free and make the
// same few fonts over and over, and each realisation maps its face's file,
// reads its tables and renders its glyphs anew. A kept font is served again
// only while its file is unchanged on disk.
constexpr size_t kKeptFonts = 32;
std::vector<std::shared_ptr<RealFont>>& Kept() {
  static auto* v = new std::vector<std::shared_ptr<RealFont>>;
  return *v;
}

void Forget(const RealFont* rf) {
  auto& kept = Kept();
  kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& k) { return k.get() == rf; }), kept.end());
}

// Most recently used last; the least recently used one goes when full.
void Keep(const std::shared_ptr<RealFont>& rf) {
  // Forgetting first moves a font already kept to the end, without a duplicate. It also frees its
  // place: with 32 kept, keeping one of them again leaves 31 before the size test, so nothing else
  // is dropped.
  Forget(rf.get());
  auto& kept = Kept();
  if (kept.size() >= kKeptFonts) kept.erase(kept.begin());
  kept.push_back(rf);
}

// Answers a shared font for equal requests, from the cache while its file is unchanged; otherwise
// it picks a face, opens it, sizes it and works out the metrics. Callers need FontLock, since the
// maps and the FreeType library are shared. Null means that no face could be found or opened.
std::shared_ptr<RealFont> Realise(const LOGFONTA& lf) {
  const std::string face = Lower(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)).c_str());
  const LONG weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  // Escapement and orientation are left out of the key, so text at different angles shares one
  // RealFont. FW_DONTCARE has already become FW_NORMAL, so those two share one as well.
  const FontKey key{face, lf.lfHeight, lf.lfWidth, weight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut,
                    lf.lfQuality, lf.lfPitchAndFamily};
  auto& cache = Realised();
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto live = it->second.lock()) {
      if (live->Stamp == StampOf(live->File)) {
        Keep(live);
        return live;
      }
      // The face's file changed on disk: realise it again from the new one.
      Forget(live.get());
      cache.erase(it);
    }
  }

  auto rf = std::make_shared<RealFont>();
  bool symbol = false;
  const char* family = Substitute(face, symbol);
  std::string want = family ? family : std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  if (!family && (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) want = "Liberation Mono";
  Match m;
  // A face that is not installed takes the default sans face, whatever
  // else fontconfig would offer, so rendering is the same on every machine.
  if (!FindFace(want.c_str(), weight, lf.lfItalic, m) || Lower(m.Family.c_str()) != Lower(want.c_str())) {
    // The family isn't compared here: any replacement fontconfig offers will do, and null is
    // answered when it offers none for either name.
    if (!FindFace("Liberation Sans", weight, lf.lfItalic, m) && !FindFace("DejaVu Sans", weight, lf.lfItalic, m))
      return nullptr;
  }
  FT_Face ftFace = nullptr;
  // Taken before the file is opened. If the file changes in between, the stamp is the older one
  // and the next lookup realises the font again.
  rf->Stamp = StampOf(m.File);
  if (FT_New_Face(Library(), m.File.c_str(), m.Index, &ftFace) != 0) return nullptr;
  rf->Face = ftFace;
  rf->File = m.File;
  rf->Family = m.Family;
  rf->Symbol = symbol;
  rf->WindowSymbols = face == "webdings";
  rf->Mono = lf.lfQuality != ANTIALIASED_QUALITY && lf.lfQuality != CLEARTYPE_QUALITY;
  // Bold and italic are synthesised when the face found lacks them, so a true bold or italic file
  // isn't thickened or slanted twice.
  rf->SynthBold = weight >= 600 && m.Weight < FC_WEIGHT_DEMIBOLD;
  rf->SynthItalic = lf.lfItalic && m.Slant == FC_SLANT_ROMAN;

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_POST));
  const double upem = ftFace->units_per_EM ? ftFace->units_per_EM : 2048;
  const double winAsc = os2 ? os2->usWinAscent : ftFace->ascender;
  const double winDesc = os2 ? os2->usWinDescent : -ftFace->descender;
  // Height sign rule: negative is the em size, positive the cell height.
  // Heights beyond 2000 pixels are drawn at 2000 (widths at 4000), worked
  // out in wide arithmetic: the largest negative height has no positive
  // counterpart in a LONG.
  double ems;
  // With 2048 units per em and a cell of 2288 units, height 16 gives 16 * 2048 / 2288 = 14.3, an
  // em of 14 pixels, while height -16 gives an em of 16.
  if (lf.lfHeight < 0) ems = -double(lf.lfHeight);
  else if (lf.lfHeight > 0) ems = std::max(1.0, std::round(lf.lfHeight * upem / (winAsc + winDesc)));
  else ems = 16;
  const int ppem = int(std::min(ems, 2000.0));
  rf->Ppem = ppem;
  const double scale = ppem / upem;
  int xppem = ppem;
  // A requested width stretches the face horizontally until its average character is that wide. At
  // 16 pixels, an average of 1024 units in 2048 is 8 pixels; asking for 4 gives xppem 16 * 4 / 8 =
  // 8.
  if (lf.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0)
    xppem = int(std::clamp(std::round(ppem * double(lf.lfWidth) / (os2->xAvgCharWidth * scale)), 1.0, 1e9));
  FT_Set_Pixel_Sizes(ftFace, FT_UInt(std::min(xppem, 4000)), FT_UInt(ppem));
  const double xscale = xppem / upem;

  TEXTMETRICA& tm = rf->Tm;
  // Rounded up, so the cell holds the glyphs.
  tm.tmAscent = LONG(std::ceil(winAsc * scale - 0.01));
  // The 0.01 allows for rounding noise: 3.004 stays 3, while 3.2 becomes 4.
  tm.tmDescent = LONG(std::ceil(winDesc * scale - 0.01));
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - ppem);
  if (hhea) {
    // The part of the line gap that the Windows ascent and descent haven't used already. A gap of
    // 67 units with a Windows cell 30 units taller than the hhea one leaves 37.
    const double gap = hhea->Line_Gap - ((winAsc + winDesc) - (hhea->Ascender - hhea->Descender));
    tm.tmExternalLeading = std::max<LONG>(0, LONG(std::lround(gap * scale)));
  }
  tm.tmAveCharWidth = LONG(std::lround((os2 && os2->xAvgCharWidth ? os2->xAvgCharWidth : upem / 2) * xscale));
  tm.tmMaxCharWidth = LONG(std::lround((ftFace->bbox.xMax - ftFace->bbox.xMin) * xscale));
  tm.tmWeight = weight;
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  const bool fixed = FT_IS_FIXED_WIDTH(ftFace);
  BYTE familyBits = FF_SWISS;
  const std::string fam = Lower(m.Family.c_str());
  // "mono" is tested before "serif", and a name with "sans" in it isn't taken for a serif one.
  if (fixed || fam.find("mono") != std::string::npos) familyBits = FF_MODERN;
  else if (fam.find("serif") != std::string::npos && fam.find("sans") == std::string::npos) familyBits = FF_ROMAN;
  if (symbol) familyBits = FF_DECORATIVE;
  // The flag's sense is the reverse of its name: Windows sets TMPF_FIXED_PITCH for fonts of
  // variable pitch.
  tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | familyBits);
  tm.tmCharSet = symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
  if (rf->SynthBold) tm.tmOverhang = 0;
  if (post) {
    rf->UnderlinePos = std::max(1, int(std::lround(-post->underlinePosition * scale)));
    rf->UnderlineThickness = std::max(1, int(std::lround(post->underlineThickness * scale)));
  } else {
    rf->UnderlinePos = std::max(1, tm.tmDescent / 2);
  }
  if (os2) {
    rf->StrikePos = std::max(1, int(std::lround(os2->yStrikeoutPosition * scale)));
    rf->StrikeThickness = std::max(1, int(std::lround(os2->yStrikeoutSize * scale)));
  } else {
    rf->StrikePos = tm.tmAscent / 3;
  }
  cache[key] = rf;
  Keep(rf);
  return rf;
}

// Embedded bitmaps are refused in both modes, so the glyph loaded from a scalable face is an
// outline that can be slanted, thickened, turned or decomposed.
FT_Int32 LoadFlags(const RealFont& rf) {
  return rf.Mono ? (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) : (FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
}

FT_UInt GlyphIndex(const RealFont& rf, unsigned char c) {
  auto* face = static_cast<FT_Face>(rf.Face);
  const uint32_t cp = rf.Symbol ? SymbolCodePoint(c) : CodePoint(c);
  return FT_Get_Char_Index(face, cp);
}

// Leaves the glyph in the face's single slot, which the next load overwrites. Callers must render
// it, decompose it or read its advance straight away.
bool LoadGlyph(RealFont& rf, unsigned char c) {
  auto* face = static_cast<FT_Face>(rf.Face);
  if (FT_Load_Glyph(face, GlyphIndex(rf, c), LoadFlags(rf)) != 0) return false;
  if (rf.SynthItalic) FT_GlyphSlot_Oblique(face->glyph);
  if (rf.SynthBold) FT_GlyphSlot_Embolden(face->glyph);
  return true;
}

// Turns the slot's glyph into one coverage byte a pixel, whatever FreeType rendered. It needs
// LoadGlyph to have just succeeded; a failed rendering answers an empty image.
GlyphImage Render(RealFont& rf) {
  GlyphImage g;
  auto* face = static_cast<FT_Face>(rf.Face);
  if (FT_Render_Glyph(face->glyph, rf.Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = face->glyph->bitmap;
  g.Left = face->glyph->bitmap_left;
  g.Top = face->glyph->bitmap_top;
  g.Width = int(bm.width);
  g.Height = int(bm.rows);
  g.Coverage.assign(size_t(g.Width) * g.Height, 0);
  for (int y = 0; y < g.Height; ++y) {
    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < g.Width; ++x) {
      uint8_t v;
      // Eight pixels a byte, leftmost in the top bit: x = 10 is bit 7 - 2 = 5 of byte 1.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      else v = row[x];
      g.Coverage[size_t(y) * g.Width + x] = v;
    }
  }
  return g;
}

bool IsControl(unsigned char c) { return c < 0x20; }

// The window-button symbols of "Webdings" ("0" minimize, "1" maximize,
// "2" restore, "r" close), drawn from lines in a square of about the
// face's cap height standing on the baseline, so they are the same on
// every machine whatever symbol fonts it has.
bool IsWindowSymbol(unsigned char c) { return c == '0' || c == '1' || c == '2' || c == 'r'; }

int WindowSymbolSide(int ppem) { return std::max(5, ppem * 3 / 4); }

GlyphImage WindowSymbol(unsigned char c, int ppem) {
  const int s = WindowSymbolSide(ppem);
  const int t = std::max(1, (s + 5) / 10);  // line thickness
  GlyphImage g;
  g.Width = g.Height = s;
  // Centres the square in the advance of one em that AdvanceOf gives these symbols: at 16 pixels
  // the side is 12, so Left is (16 - 12) / 2 = 2.
  g.Left = (ppem - s) / 2;
  g.Top = s;
  g.Coverage.assign(size_t(s) * s, 0);
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(s, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(s, x1); ++x) g.Coverage[size_t(y) * s + x] = 255;
  };
  auto clear = [&](int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(s, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(s, x1); ++x) g.Coverage[size_t(y) * s + x] = 0;
  };
  // A window outline: a thick top (its caption), thin other sides.
  auto window = [&](int x0, int y0, int x1, int y1) {
    fill(x0, y0, x1, y0 + 2 * t);
    fill(x0, y0, x0 + t, y1);
    fill(x1 - t, y0, x1, y1);
    fill(x0, y1 - t, x1, y1);
  };
  switch (c) {
    case '0': fill(t, s - 2 * t, s - 2 * t, s); break;
    case '1': window(0, 0, s, s); break;
    case '2': {
      // Two overlapping windows. With s = 12, w is 9: the back one spans x 3 to 11 from the top,
      // the front one x 0 to 8 from row 3. Clearing the front square first hides the back lines
      // beneath it.
      const int w = s * 2 / 3 + 1;
      window(s - w, 0, s, w);
      clear(0, s - w, w, s);
      window(0, s - w, w, s);
      break;
    }
    default:
      // Two diagonals of the line's thickness.
      for (int y = 0; y < s; ++y)
        for (int k = 0; k < t + 1; ++k) {
          // Each row gets t + 1 pixels about the diagonal, then their mirror image; fill cuts off
          // what falls outside the square.
          const int x = y - t / 2 + k;
          fill(x, y, x + 1, y + 1);
          fill(s - 1 - x, y, s - x, y + 1);
        }
      break;
  }
  return g;
}

}  // namespace

// Guards the font caches and the FreeType faces, whose slots and transforms change while glyphs
// are loaded. RealOf doesn't take it, so its callers must, as GetTextMetrics and GetTextFace do.
std::mutex& FontLock() {
  static auto* m = new std::mutex;
  return *m;
}

// Maps a byte of code page 1252 to Unicode through a table built on first use; a byte that doesn't
// convert keeps its own value.
uint32_t CodePoint(unsigned char c) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const CHAR ch = CHAR(i);
      WCHAR w = 0;
      t[size_t(i)] = MultiByteToWideChar(1252, 0, &ch, 1, &w, 1) == 1 ? uint32_t(w) : uint32_t(i);
    }
    return t;
  }();
  return table[c];
}

RealFont::~RealFont() {
  if (Face) FT_Done_Face(static_cast<FT_Face>(Face));
}

int RealFont::AdvanceOf(unsigned char c) {
  if (HaveAdvance[c]) return Advance[c];
  int adv = 0;
  if (WindowSymbols && IsWindowSymbol(c)) {
    adv = Ppem;
  } else if (!IsControl(c) && LoadGlyph(*this, c)) {
    // FreeType counts in 64ths of a pixel; adding 32 rounds to nearest, so 480 (7.5 pixels) gives
    // 512 >> 6 = 8.
    adv = int((static_cast<FT_Face>(Face)->glyph->advance.x + 32) >> 6);
  }
  Advance[c] = adv;
  HaveAdvance[c] = true;
  return adv;
}

const GlyphImage& RealFont::GlyphOf(unsigned char c) {
  auto& slot = Glyphs[c];
  // An empty image is stored for control characters and failed loads as well, so they aren't tried
  // again.
  if (!slot) {
    slot = std::make_unique<GlyphImage>();
    if (WindowSymbols && IsWindowSymbol(c)) *slot = WindowSymbol(c, Ppem);
    else if (!IsControl(c) && LoadGlyph(*this, c)) *slot = Render(*this);
  }
  return *slot;
}

GlyphImage RealFont::RotatedGlyph(unsigned char c, double angle) {
  auto* face = static_cast<FT_Face>(Face);
  if (IsControl(c)) return GlyphImage{};
  if (WindowSymbols && IsWindowSymbol(c)) return WindowSymbol(c, Ppem);
  FT_Matrix m;
  // 16.16 fixed point, where 65536 is 1. FreeType's y points up, so a positive angle turns the
  // glyph counter-clockwise.
  m.xx = FT_Fixed(std::lround(std::cos(angle) * 65536));
  m.xy = FT_Fixed(std::lround(-std::sin(angle) * 65536));
  m.yx = FT_Fixed(std::lround(std::sin(angle) * 65536));
  m.yy = FT_Fixed(std::lround(std::cos(angle) * 65536));
  FT_Set_Transform(face, &m, nullptr);
  GlyphImage g;
  if (LoadGlyph(*this, c)) g = Render(*this);
  // The face is shared with AdvanceOf and GlyphOf, which would cache turned glyphs if the
  // transform stayed.
  FT_Set_Transform(face, nullptr, nullptr);
  return g;
}

namespace {

// State for FreeType's outline callbacks. LastX and LastY hold the last point before rotation,
// because the curve callbacks interpolate in the glyph's own coordinates and Add turns each
// result.
struct OutlineSink {
  std::vector<std::vector<double>>* Contours;
  double Cos, Sin;
  double LastX = 0, LastY = 0;
  void Add(double x, double y) {
    // FreeType's y points up; ours points down. Rotate, then flip.
    const double rx = x * Cos - y * Sin, ry = x * Sin + y * Cos;
    Contours->back().push_back(rx);
    Contours->back().push_back(-ry);
    LastX = x;
    LastY = y;
  }
};

// FreeType opens each contour with a move, so the vector that Add appends to exists before any
// line or curve. Returning 0 lets the decomposition go on.
int MoveFn(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  s->Contours->emplace_back();
  s->Add(to->x / 64.0, to->y / 64.0);
  return 0;
}
int LineFn(const FT_Vector* to, void* user) {
  static_cast<OutlineSink*>(user)->Add(to->x / 64.0, to->y / 64.0);
  return 0;
}
int ConicFn(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  // The start point is copied first, as Add overwrites LastX and LastY at each step. At i = 8, t
  // is 1 and the last point is the curve's end.
  const double x0 = s->LastX, y0 = s->LastY, cx = c->x / 64.0, cy = c->y / 64.0, x1 = to->x / 64.0, y1 = to->y / 64.0;
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0, u = 1 - t;
    s->Add(u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1);
  }
  return 0;
}
int CubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  const double x0 = s->LastX, y0 = s->LastY;
  const double ax = c1->x / 64.0, ay = c1->y / 64.0, bx = c2->x / 64.0, by = c2->y / 64.0;
  const double x1 = to->x / 64.0, y1 = to->y / 64.0;
  for (int i = 1; i <= 10; ++i) {
    const double t = i / 10.0, u = 1 - t;
    s->Add(u * u * u * x0 + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * x1,
           u * u * u * y0 + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * y1);
  }
  return 0;
}

}  // namespace

// Appends to contours, one list of x, y pairs each, in pixels with y down. Control characters and
// glyphs that fail to load add nothing.
void RealFont::Outline(unsigned char c, double angle, std::vector<std::vector<double>>& contours) {
  if (IsControl(c) || !LoadGlyph(*this, c)) return;
  auto* face = static_cast<FT_Face>(Face);
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveFn;
  funcs.line_to = LineFn;
  funcs.conic_to = ConicFn;
  funcs.cubic_to = CubicFn;
  OutlineSink sink{&contours, std::cos(angle), std::sin(angle)};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
}

namespace {

FontObj* NewFont(const LOGFONTA& lf, bool stock = false) {
  auto* f = new FontObj;
  f->Log = lf;
  f->Stock = stock;
  Register(f);
  return f;
}

}  // namespace

// Makes the whole set once, under call_once. Indexes that no font was assigned to answer null,
// like those out of range.
GdiObject* StockFont(int index) {
  static FontObj* fonts[18] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    auto make = [](int height, const char* face, LONG weight = FW_NORMAL) {
      LOGFONTA lf;
      lf.lfHeight = height;
      lf.lfWeight = weight;
      std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
      return NewFont(lf, true);
    };
    fonts[OEM_FIXED_FONT] = make(12, "Terminal");
    fonts[ANSI_FIXED_FONT] = make(13, "Courier");
    fonts[ANSI_VAR_FONT] = make(13, "MS Sans Serif");
    fonts[SYSTEM_FONT] = make(16, "System", FW_BOLD);
    fonts[DEVICE_DEFAULT_FONT] = make(16, "System");
    fonts[SYSTEM_FIXED_FONT] = make(16, "Fixedsys");
    fonts[DEFAULT_GUI_FONT] = make(-11, "MS Shell Dlg");
  });
  if (index < 0 || index >= 18) return nullptr;
  return fonts[index];
}

// A null buffer asks for the size needed; a short one gets the leading part of the LOGFONTA.
int GetFontInfo(GdiObject* font, int size, void* buffer) {
  auto* f = static_cast<FontObj*>(font);
  if (!buffer) return int(sizeof(LOGFONTA));
  const int n = std::min(size, int(sizeof(LOGFONTA)));
  if (n <= 0) return 0;
  std::memcpy(buffer, &f->Log, size_t(n));
  return n;
}

RealFont& RealOf(DC* dc) {
  auto* f = static_cast<FontObj*>(dc->S.Font);
  if (!f) f = static_cast<FontObj*>(StockFont(SYSTEM_FONT));
  if (!f->Real) {
    // Realised on first use and kept in the font object, so the lookup by key isn't repeated.
    f->Real = Realise(f->Log);
    if (!f->Real) {
      // No face at all: an empty font answering plausible metrics.
      static RealFont none;
      none.Tm.tmHeight = 16;
      none.Tm.tmAscent = 13;
      none.Tm.tmDescent = 3;
      none.Tm.tmAveCharWidth = 7;
      // Every advance is marked as known, so AdvanceOf answers 0 here without loading a glyph.
      none.HaveAdvance.fill(true);
      none.Advance.fill(0);
      return none;
    }
  }
  return *f->Real;
}

}  // namespace gdi

using namespace gdi;

HFONT CreateFontIndirect(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  LOGFONTA copy = *lf;
  // Ends the name whatever the caller passed, which CreateFont relies on too: its strncpy writes
  // no zero when the name is too long.
  copy.lfFaceName[LF_FACESIZE - 1] = 0;
  return reinterpret_cast<HFONT>(Handle(NewFont(copy)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICA* tm) {
  DC* dc = ToDC(hdc);
  if (!dc || !tm) return FALSE;
  std::lock_guard<std::mutex> lock(FontLock());
  *tm = RealOf(dc).Tm;
  return TRUE;
}

int GetTextFace(HDC hdc, int count, LPSTR name) {
  DC* dc = ToDC(hdc);
  if (!dc) return 0;
  std::lock_guard<std::mutex> lock(FontLock());
  // This is the family realised, so asking for Arial can answer Liberation Sans.
  const std::string& fam = RealOf(dc).Family;
  // With "Liberation Sans", a null name answers 16, counting the ending zero; a count of 11 copies
  // "Liberation" and answers 10, without the zero.
  if (!name) return int(fam.size()) + 1;
  if (count <= 0) return 0;
  const size_t n = std::min(fam.size(), size_t(count - 1));
  std::memcpy(name, fam.data(), n);
  name[n] = 0;
  return int(n);
}

}  // namespace win
