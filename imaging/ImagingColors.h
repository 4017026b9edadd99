// Colour-model conversions the codecs apply while loading: YCbCr and CMYK
// to RGB, in 8 and 16 bits a channel. No state.
#pragma once

#include "imaging/ImagingTypes.h"

namespace imaging {

// R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
// B = Y + 1.772 (Cb - 128), each rounded and clamped.
void YCbCrToRgb(Byte Y, Byte Cb, Byte Cr, Byte& R, Byte& G, Byte& B);
// The same with 32768 in place of 128.
void YCbCr16ToRgb16(Word Y, Word Cb, Word Cr, Word& R, Word& G, Word& B);
// R = 255 - C - K + C * K div 255, and G, B likewise from M and Y.
void CmykToRgb(Byte C, Byte M, Byte Y, Byte K, Byte& R, Byte& G, Byte& B);
// The same with 65535.
void Cmyk16ToRgb16(Word C, Word M, Word Y, Word K, Word& R, Word& G, Word& B);

}  // namespace imaging
