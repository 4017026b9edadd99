// Alpha blending of 32-bit colours: eight operations bound at start-up to
// the processor's multimedia-extension arithmetic or to plain arithmetic.
// All four bytes of a colour are treated alike.
#pragma once

#include <cstdint>

namespace controls {

using TColor32 = uint32_t;

using TCombineColors = TColor32 (*)(TColor32 x, TColor32 y, TColor32 w);
using TCombineInto = void (*)(TColor32 x, TColor32& y, TColor32 w);
using TBlendColors = TColor32 (*)(TColor32 f, TColor32 b);
using TBlendInto = void (*)(TColor32 f, TColor32& b);
using TBlendColorsEx = TColor32 (*)(TColor32 f, TColor32 b, TColor32 m);
using TBlendIntoEx = void (*)(TColor32 f, TColor32& b, TColor32 m);
using TBlendRow = void (*)(const TColor32* src, TColor32* dst, int count);
using TBlendRowEx = void (*)(const TColor32* src, TColor32* dst, int count, TColor32 m);

// X weighted W (0..255) plus Y weighted the rest.
extern TCombineColors CombineColors;
extern TCombineInto CombineInto;
// CombineColors(F, B, alpha of F).
extern TBlendColors BlendColors;
extern TBlendInto BlendInto;
// CombineColors(F, B, (M * alpha of F) >> 8).
extern TBlendColorsEx BlendColorsEx;
extern TBlendIntoEx BlendIntoEx;
// Per pixel: source alpha 0 leaves the destination, 255 copies the source,
// anything else blends. Nothing for Count <= 0.
extern TBlendRow BlendRow;
extern TBlendRowEx BlendRowEx;

// The processor has the multimedia extension: the operations use its
// arithmetic, ((X - Y) * W + Y * 256 + 128) >> 8 per channel, with no
// shortcut for W 0 or 255; otherwise ((X * W + 128) >> 8) +
// ((Y * (255 - W) + 128) >> 8), exact for W 0 and 255.
extern bool UsesMmx;

// Binds the eight operations to one of the two implementations (and makes
// or frees the weight table); start-up chooses by the processor.
void BindBlendRoutines(bool mmx);
// The weight table of the extension arithmetic: entry W holds four 16-bit
// copies of W; null when the plain routines are bound.
const uint16_t (*AlphaWeightTable())[4];

void InitializeJclGraphUtils();
void FinalizeJclGraphUtils();

}  // namespace controls
