// Fuzz entry points of the image loaders, shared by the libFuzzer targets
// and by the test that replays their seed corpora. The imaging units must
// be started (StartImagingUnits in a fuzzer, the test environment in the
// test program).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Starts the runtime's and the imaging library's units once.
void StartImagingUnits();

// What one load may allocate for pixels while a target runs (the library's
// load limit, set around every input): a header may announce any size, and
// the library must refuse what passes the limit before allocating it, so no
// input is passed over for the size it announces.
constexpr long long FuzzLoadMemoryLimit = 32ll << 20;

// Any bytes loaded by one format's reader, whatever their content test
// says: only the library's error may come out, every image given back must
// be valid and convert to 32-bit ARGB, and the content test must not fail
// on the bytes.
int LoadBmp(const uint8_t* data, size_t size);
int LoadJpeg(const uint8_t* data, size_t size);
int LoadDds(const uint8_t* data, size_t size);
int LoadTarga(const uint8_t* data, size_t size);
int LoadRadiance(const uint8_t* data, size_t size);
int LoadPcx(const uint8_t* data, size_t size);
int LoadPortableMap(const uint8_t* data, size_t size);
int LoadXpm(const uint8_t* data, size_t size);
// The codecs over libtiff and OpenJPEG, and the Photoshop reader (PSD or
// PSB by the version field).
int LoadTiff(const uint8_t* data, size_t size);
int LoadJpeg2000(const uint8_t* data, size_t size);
int LoadPsd(const uint8_t* data, size_t size);

// The same for PNG (animated PNG composed), MNG, JNG and GIF (frames
// composed); what loads must moreover save as PNG and load back to the
// same pixels (CodecsFuzz.cpp).
int LoadPng(const uint8_t* data, size_t size);
int LoadMng(const uint8_t* data, size_t size);
int LoadJng(const uint8_t* data, size_t size);
int LoadGif(const uint8_t* data, size_t size);

}  // namespace fuzz
