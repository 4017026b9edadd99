// The standard icons' pictures, drawn with 4 x 4 samples per pixel so their
// edges are smooth.
#include "platform/win/user/MessageBoxIcons.h"

#include <algorithm>
#include <cmath>

namespace win {
namespace {

constexpr int kSize = 32;

// Glyphs on a 5 x 9 grid, drawn three pixels per cell.
constexpr const char* kQuestion[] = {".###.", "#...#", "....#", "...#.", "..#..", "..#..", ".....", "..#..", "..#.."};
constexpr const char* kBang[] = {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#..", "..#.."};
constexpr const char* kInfo[] = {"..#..", "..#..", ".....", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."};

struct TShape {
  enum { Disc, Triangle } Kind;
  uint32_t Fill, Edge, Mark;
  const char* const* Glyph;  // null: a cross
};

// The centre (16, 16) is the middle of the 32-pixel square, so a radius of 15.5 leaves half a
// pixel free on each side.
bool InDisc(double x, double y, double r) {
  const double dx = x - 16, dy = y - 16;
  return dx * dx + dy * dy <= r * r;
}

// A larger inset shrinks the shape from all sides: 0 gives a triangle from y = 1 to 30 with
// half-width 15 at the base, 1.5 gives 4 to 28.5 with 13.5.
bool InTriangle(double x, double y, double inset) {
  // Apex at the top middle, base along the bottom.
  const double top = 1 + inset * 2, bottom = 30 - inset;
  if (y < top || y > bottom) return false;
  const double half = (y - top) / (bottom - top) * (15 - inset);
  return std::fabs(x - 16) <= half;
}

bool InCross(double x, double y) {
  const double u = x - 16, v = y - 16;
  if (std::fabs(u) > 7.5 || std::fabs(v) > 7.5) return false;
  // Each test keeps a band around one diagonal; the square above cuts off the ends of the arms.
  return std::fabs(u - v) < 2.6 || std::fabs(u + v) < 2.6;
}

bool InGlyph(const char* const* glyph, double x, double y, bool triangle) {
  const double left = 16 - 7.5, top = triangle ? 9 : 2.5;
  // Rounding down matters left of the grid: x = 7.125 gives -0.46, which a plain cast would turn
  // into column 0 instead of -1.
  const int cx = int(std::floor((x - left) / 3)), cy = int(std::floor((y - top) / 3));
  if (cx < 0 || cx >= 5 || cy < 0 || cy >= 9) return false;
  return glyph[cy][cx] == '#';
}

// The weight must stay within 0 to 1, or a channel could spill into its neighbour. The top byte
// stays zero, leaving room for alpha.
uint32_t Blend(uint32_t over, uint32_t under, double a) {
  auto ch = [&](int s) {
    return uint32_t(std::lround(((over >> s) & 255) * a + ((under >> s) & 255) * (1 - a))) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace

void PaintStandardIcon(int id, std::vector<uint32_t>& pixels) {
  // Clearing first leaves unknown ids with an empty result and makes the later resize zero every
  // pixel, even in a reused vector.
  pixels.clear();
  TShape shape;
  switch (id) {
    case 32513: shape = {TShape::Disc, 0xE0201A, 0x901010, 0xFFFFFF, nullptr}; break;
    case 32514: shape = {TShape::Disc, 0x2A5DC8, 0x163A80, 0xFFFFFF, kQuestion}; break;
    case 32515: shape = {TShape::Triangle, 0xF8D020, 0x806000, 0x000000, kBang}; break;
    case 32516: shape = {TShape::Disc, 0x2A5DC8, 0x163A80, 0xFFFFFF, kInfo}; break;
    default: return;
  }
  pixels.resize(kSize * kSize);
  const bool triangle = shape.Kind == TShape::Triangle;
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      int outer = 0, inner = 0, mark = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double x = px + (sx + 0.5) / 4, y = py + (sy + 0.5) / 4;
          if (!(triangle ? InTriangle(x, y, 0) : InDisc(x, y, 15.5))) continue;
          ++outer;
          if (!(triangle ? InTriangle(x, y, 1.5) : InDisc(x, y, 14))) continue;
          ++inner;
          if (shape.Glyph ? InGlyph(shape.Glyph, x, y, triangle) : InCross(x, y)) ++mark;
        }
      }
      // Untouched pixels stay fully transparent, and the divisions below never see zero.
      if (!outer) continue;
      uint32_t rgb = shape.Edge;
      // Weights are shares of the covered samples, not of all 16, because coverage belongs in
      // alpha alone. With outer 8 and inner 4, the colour is half fill, half edge, and alpha is
      // 128.
      if (inner) rgb = Blend(shape.Fill, rgb, double(inner) / outer);
      if (mark) rgb = Blend(shape.Mark, rgb, double(mark) / outer);
      const uint32_t alpha = uint32_t(std::lround(255.0 * outer / 16));
      pixels[size_t(py * kSize + px)] = alpha << 24 | rgb;
    }
  }
}

}  // namespace win
