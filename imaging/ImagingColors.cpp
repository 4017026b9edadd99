/*
 * Turns one pixel at a time from YCbCr or CMYK into RGB, with the 8- and 16-bit versions sharing
 * templates that take the channel maximum as a parameter.
 */
#include "imaging/ImagingColors.h"

#include <cmath>

namespace imaging {

namespace {

template <int Max>
Integer ClampRounded(double v) {
  if (!(v > 0)) return 0;
  if (v >= Max) return Max;
  return Integer(std::nearbyint(v));
}

template <class T, int Max, int Half>
void YCbCrConvert(T Y, T Cb, T Cr, T& R, T& G, T& B) {
  // Y 100, Cb 128, Cr 228 gives R 240.2, G 28.586 and B 100, stored as 240, 29 and 100.
  const double y = Y, cb = double(Cb) - Half, cr = double(Cr) - Half;
  R = T(ClampRounded<Max>(y + 1.402 * cr));
  G = T(ClampRounded<Max>(y - 0.34414 * cb - 0.71414 * cr));
  B = T(ClampRounded<Max>(y + 1.772 * cb));
}

// Max - C - K + C * K div Max: (Max - C) (Max - K) / Max with the product
// term truncated.
template <class T, int Max>
T CmykChannel(T C, T K) {
  // C 100 and K 50 give 255 - 150 + 19 = 124; Int64 is needed because 65535 * 65535 exceeds a
  // 32-bit Integer.
  return T(Integer(Max) - C - K + Integer(Int64(C) * K / Max));
}

}  // namespace

void YCbCrToRgb(Byte Y, Byte Cb, Byte Cr, Byte& R, Byte& G, Byte& B) {
  YCbCrConvert<Byte, 255, 128>(Y, Cb, Cr, R, G, B);
}

void YCbCr16ToRgb16(Word Y, Word Cb, Word Cr, Word& R, Word& G, Word& B) {
  YCbCrConvert<Word, 65535, 32768>(Y, Cb, Cr, R, G, B);
}

void CmykToRgb(Byte C, Byte M, Byte Y, Byte K, Byte& R, Byte& G, Byte& B) {
  R = CmykChannel<Byte, 255>(C, K);
  G = CmykChannel<Byte, 255>(M, K);
  B = CmykChannel<Byte, 255>(Y, K);
}

void Cmyk16ToRgb16(Word C, Word M, Word Y, Word K, Word& R, Word& G, Word& B) {
  R = CmykChannel<Word, 65535>(C, K);
  G = CmykChannel<Word, 65535>(M, K);
  B = CmykChannel<Word, 65535>(Y, K);
}

}  // namespace imaging
