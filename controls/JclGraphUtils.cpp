#include "controls/JclGraphUtils.h"

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclSysInfo.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

namespace {

// ---- plain arithmetic: two channels at a time ----

TColor32 CombineColorsPlain(TColor32 x, TColor32 y, TColor32 w) {
  if (w == 0) return y;
  if (w >= 255) return x;
  const TColor32 v = 255 - w;
  const TColor32 xlo = (((x & 0x00FF00FF) * w + 0x00800080) >> 8) & 0x00FF00FF;
  const TColor32 xhi = ((((x >> 8) & 0x00FF00FF) * w + 0x00800080)) & 0xFF00FF00;
  const TColor32 ylo = (((y & 0x00FF00FF) * v + 0x00800080) >> 8) & 0x00FF00FF;
  const TColor32 yhi = ((((y >> 8) & 0x00FF00FF) * v + 0x00800080)) & 0xFF00FF00;
  // Each channel sum stays within 255, so no carries cross channels.
  return (xlo + ylo) | (xhi + yhi);
}

// ---- the extension's arithmetic, reproduced exactly ----

uint16_t (*gWeights)[4] = nullptr;

TColor32 CombineColorsMmx(TColor32 x, TColor32 y, TColor32 w) {
  // A weight past 255 (a mask above 256 in the Ex forms) is full weight,
  // as in the plain arithmetic, not wrapped round to none.
  const uint32_t weight = gWeights[w > 255 ? 255 : w][0];
  const uint32_t bias = gWeights[128][0];
  TColor32 result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t xc = (x >> shift) & 0xFF, yc = (y >> shift) & 0xFF;
    // 16-bit lanes: the difference times the weight wraps, but the whole
    // sum, X*W + Y*(256-W) + 128, fits a word exactly.
    const uint16_t lane = uint16_t((xc - yc) * weight + (yc << 8) + bias);
    uint32_t c = lane >> 8;
    if (c > 255) c = 255;  // unsigned saturation when packing back
    result |= c << shift;
  }
  return result;
}

// The bound combine routine, called by the derived operations.
TCombineColors gCombine = CombineColorsPlain;

// The Ex forms' weight: the mask times the foreground's alpha, taken wide
// so that a large mask cannot wrap round to a weak weight.
TColor32 ExWeight(TColor32 f, TColor32 m) {
  const uint64_t w = (uint64_t(f >> 24) * m) >> 8;
  return w > 255 ? 255 : TColor32(w);
}

void CombineIntoBound(TColor32 x, TColor32& y, TColor32 w) { y = gCombine(x, y, w); }
TColor32 BlendColorsBound(TColor32 f, TColor32 b) { return gCombine(f, b, f >> 24); }
void BlendIntoBound(TColor32 f, TColor32& b) { b = gCombine(f, b, f >> 24); }
TColor32 BlendColorsExBound(TColor32 f, TColor32 b, TColor32 m) { return gCombine(f, b, ExWeight(f, m)); }
void BlendIntoExBound(TColor32 f, TColor32& b, TColor32 m) { b = gCombine(f, b, ExWeight(f, m)); }

void BlendRowBound(const TColor32* src, TColor32* dst, int count) {
  for (int i = 0; i < count; ++i) {
    const TColor32 s = src[i];
    const TColor32 a = s >> 24;
    if (a == 0) continue;
    dst[i] = a == 255 ? s : gCombine(s, dst[i], a);
  }
}

void BlendRowExBound(const TColor32* src, TColor32* dst, int count, TColor32 m) {
  for (int i = 0; i < count; ++i) dst[i] = gCombine(src[i], dst[i], ExWeight(src[i], m));
}

}  // namespace

TCombineColors CombineColors = CombineColorsPlain;
TCombineInto CombineInto = CombineIntoBound;
TBlendColors BlendColors = BlendColorsBound;
TBlendInto BlendInto = BlendIntoBound;
TBlendColorsEx BlendColorsEx = BlendColorsExBound;
TBlendIntoEx BlendIntoEx = BlendIntoExBound;
TBlendRow BlendRow = BlendRowBound;
TBlendRowEx BlendRowEx = BlendRowExBound;
bool UsesMmx = false;

void BindBlendRoutines(bool mmx) {
  UsesMmx = mmx;
  if (mmx && !gWeights) {
    gWeights = new uint16_t[256][4];
    for (int w = 0; w < 256; ++w)
      for (int k = 0; k < 4; ++k) gWeights[w][k] = uint16_t(w);
  } else if (!mmx) {
    delete[] gWeights;
    gWeights = nullptr;
  }
  gCombine = mmx ? CombineColorsMmx : CombineColorsPlain;
  CombineColors = gCombine;
}

const uint16_t (*AlphaWeightTable())[4] { return gWeights; }

void InitializeJclGraphUtils() {
  TCpuRecord cpu;
  ReadCpuInfo(cpu);
  BindBlendRoutines((cpu.Features >> 23) & 1);
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclGraphUtils);
}

void FinalizeJclGraphUtils() {
  if (UsesMmx) BindBlendRoutines(false);
  UnregisterModuleRevisions(ModuleInstance());
}

}  // namespace controls
