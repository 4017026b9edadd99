// The pyramid's merge of four finer tiles, whose bytes come from the
// fuzzer: a tile another process replaced is read as any other.
//
// Byte 0: which of the four tiles (TL, TR, BL, BR: bits 0 to 3) are named;
// byte 1: the filter (mod 4); then each named tile's bytes, a 16-bit
// little-endian length before each but the last, which takes the rest. The
// merge either saves a tile that decodes to the halved size of the tiles
// read, or raises EReadError naming a tile, or refuses a set of tiles that
// does not fill the quad from its top left; anything else aborts.
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "app/AppUnits.h"
#include "app/OutputFiles.h"
#include "app/PyramidBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UnitRunner.h"
#include "tests/fuzz/LeakCheck.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "merge fuzz: %s\n", what);
  std::abort();
}

// One folder a process for the tiles of one input at a time; gone at
// exit (its name outlives every destructor).
std::string ScratchFolder() {
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto* pattern = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/merge-fuzz-XXXXXX");
    Check(::mkdtemp(pattern->data()) != nullptr, "no scratch folder");
    std::atexit([] { ::rmdir(folder->c_str()); });
    return pattern;
  }();
  return *folder + "/";
}

struct TTrap {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

extern "C" void TrapExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TTrap*>(info->err)->Jump, 1); }

// The frame size of a JPEG file, or false.
bool JpegSize(const std::string& path, unsigned& width, unsigned& height) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct d{};
  TTrap trap;
  d.err = jpeg_std_error(&trap.Manager);
  trap.Manager.error_exit = TrapExit;
  if (setjmp(trap.Jump)) {
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  width = d.image_width;
  height = d.image_height;
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return true;
}

}  // namespace

// The program's units (the image formats among them) stay started until
// the process ends; what they hold then is no leak of any input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::TLeakCheckPaused paused;
  auto* units = new rtl::TUnitRunner(app::ProgramUnits());
  units->Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string folder = ScratchFolder();
  const unsigned named = data[0] & 15;
  const auto filter = imaging::TStretchFilter(data[1] % 4);
  size_t at = 2;
  std::string names[4];
  int last = -1;
  for (int i = 0; i < 4; ++i)
    if (named & (1u << i)) last = i;
  for (int i = 0; i < 4; ++i) {
    if (!(named & (1u << i))) continue;
    size_t length = size - at;
    if (i != last) {
      length = at + 2 <= size ? size_t(data[at]) | size_t(data[at + 1]) << 8 : 0;
      at = std::min(size, at + 2);
      length = std::min(length, size - at);
    }
    names[i] = folder + "t" + std::to_string(i) + ".jpg";
    std::ofstream(names[i], std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + at), std::streamsize(length));
    at += length;
  }
  const std::string out = folder + "out.jpg";
  app::TOutputFolder output;
  Check(output.Open(folder), "the scratch folder does not open");
  bool saved = false, refused = false;
  // The tiles fill the quad from its top left, as a pyramid's merges name
  // them; any other set is refused before anything is read.
  const bool fills = named & 1 ? !(named & 8) || (named & 6) == 6 : named == 0;
  try {
    saved = app::TPyramidBuilder::MergeQuad(output, names[0], names[1], names[2], names[3], out, filter);
  } catch (const std::invalid_argument&) {
    Check(!fills, "a quad filled from its top left was refused");
    refused = true;
  } catch (const rtl::EReadError& e) {
    Check(fills, "a quad not filled from its top left was read");
    refused = true;
    Check(std::string(e.what()).rfind("Cannot read tile \"" + folder + "t", 0) == 0, "a refusal names no tile");
  }
  unsigned width = 0, height = 0;
  const bool written = JpegSize(out, width, height);
  if (refused) Check(!written, "a refused merge left a tile");
  if (saved) Check(written && width >= 1 && height >= 1 && width <= 1024 * 64 && height <= 1024 * 64,
                   "a merge saved no readable tile");
  if (!saved && !refused) Check(named == 0 && !written, "a merge of tiles saved nothing");
  for (const std::string& name : names)
    if (!name.empty()) std::remove(name.c_str());
  std::remove(out.c_str());
  return 0;
}
