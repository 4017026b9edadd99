// The GDI font machinery's own records: logical fonts, their realisation
// over FreeType, glyph images and outlines. Only the GDI units include this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/gdi/GdiInternal.h"

namespace win::gdi {

// A glyph image: coverage 0..255 per pixel (0 or 255 when unsmoothed),
// placed at (Left, -Top) from the pen position on the baseline.
struct GlyphImage {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Coverage;
};

struct RealFont;

struct FontObj : GdiObject {
  FontObj() : GdiObject(OBJ_FONT) {}
  LOGFONTA Log;
  std::shared_ptr<RealFont> Real;  // realised on first use
};

// A realised font: a face at a pixel size, its metrics and cached glyphs of
// the 256 code-page characters.
struct RealFont {
  ~RealFont();
  std::string Family;
  void* Face = nullptr;  // FT_Face
  std::string File;      // the face's file, and what it was when read
  std::array<int64_t, 7> Stamp{};
  int Ppem = 0;
  bool Mono = true;        // unsmoothed glyphs
  bool SynthBold = false, SynthItalic = false;
  bool Symbol = false;     // a symbol face answered by a stand-in
  bool WindowSymbols = false;  // "Webdings": its window-button symbols drawn from lines
  TEXTMETRICA Tm;
  int UnderlinePos = 0, UnderlineThickness = 1;  // below the baseline
  int StrikePos = 0, StrikeThickness = 1;        // above the baseline
  std::array<int, 256> Advance{};
  std::array<bool, 256> HaveAdvance{};
  std::array<std::unique_ptr<GlyphImage>, 256> Glyphs;

  int AdvanceOf(unsigned char c);
  const GlyphImage& GlyphOf(unsigned char c);
  // A glyph rotated by angle (radians, counter-clockwise), not cached.
  GlyphImage RotatedGlyph(unsigned char c, double angle);
  // The glyph outline as closed contours of points relative to the pen
  // position (y down), for paths.
  void Outline(unsigned char c, double angle, std::vector<std::vector<double>>& contours);
};

// The font a DC draws with (the system font when none is selected).
RealFont& RealOf(DC* dc);
// Serialises FreeType use.
std::mutex& FontLock();
// Text pieces shared by the output calls and DrawText: advances with the
// DC's extra spacing, a run drawn with its top-left at a device point, and
// a one-pixel underline under part of such a run. Justification's extra
// pixels go to break characters by their index in the run: firstBreak is the
// index of the run's first one, for a run that goes on from an earlier one.
std::vector<int> TextAdvances(DC* dc, RealFont& rf, const unsigned char* s, size_t n, size_t firstBreak = 0);
void TextPaint(DC* dc, RealFont& rf, POINT device, const unsigned char* s, size_t n, const std::vector<int>& adv,
               const RECT* extraClip, bool opaqueCell);
void TextUnderline(DC* dc, RealFont& rf, POINT device, int offset, int width, const RECT* extraClip);
// Windows-1252 to Unicode.
uint32_t CodePoint(unsigned char c);

}  // namespace win::gdi
