/*
 * Inflates a zlib stream on demand, keeping the zlib state and one input block in TState. Read
 * pulls compressed blocks from the source and inflates straight into the caller's buffer; Seek
 * moves forward by calling Read into a scratch buffer. FPosition counts the inflated bytes handed
 * out, and FFinished, once set, makes further reads return 0.
 */
#include "platform/rtl/ZLibStreams.h"

#include <zlib.h>

#include <memory>

RTL_IMPLEMENT_CLASS(rtl::TDecompressionStream)

namespace rtl {

namespace {
constexpr Integer kBlockSize = 65536;

[[noreturn]] void InvalidOperation() { throw EDecompressionError("Invalid stream operation"); }
}  // namespace

struct TDecompressionStream::TState {
  z_stream Z{};
  // Left unfilled: only what the source delivers is read. Streams are made
  // for every small entry of a packed file, so zero-filling it cost more
  // than the inflating.
  std::unique_ptr<Bytef[]> Block{new Bytef[kBlockSize]};
};

TDecompressionStream::TDecompressionStream(TStream* Source) : FSource(Source), FState(std::make_unique<TState>()) {
  if (inflateInit(&FState->Z) != Z_OK) throw EDecompressionError("Error initializing decompression");
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&FState->Z); }

Integer TDecompressionStream::Read(void* Buffer, Integer Count) {
  if (Count <= 0 || FFinished) return 0;
  z_stream& z = FState->Z;
  z.next_out = static_cast<Bytef*>(Buffer);
  z.avail_out = uInt(Count);
  while (z.avail_out > 0) {
    // TState zero-initialises Z, so avail_in starts at 0 and the first Read loads a block here.
    // Input left over from one call stays in Block for the next.
    if (z.avail_in == 0) {
      const Integer got = FSource->Read(FState->Block.get(), kBlockSize);
      if (got <= 0) throw EDecompressionError("Compressed data ends early");
      z.next_in = FState->Block.get();
      z.avail_in = uInt(got);
    }
    const int result = inflate(&z, Z_NO_FLUSH);
    // If the output fills up first, the end may only be noticed by the next Read, which then
    // returns 0 and sets the source back.
    if (result == Z_STREAM_END) {
      // What was read ahead belongs to whatever follows the stream.
      FSource->Seek(-Int64(z.avail_in), soCurrent);
      z.avail_in = 0;
      FFinished = true;
      break;
    }
    if (result != Z_OK) throw EDecompressionError(z.msg ? z.msg : "Compressed data is corrupt");
  }
  const Integer done = Count - Integer(z.avail_out);
  FPosition += done;
  return done;
}

Integer TDecompressionStream::Write(const void*, Integer) { InvalidOperation(); }

Int64 TDecompressionStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  // Makes the offset relative: at position 100, seeking to 5000 leaves 4900, skipped as 4096 and
  // then 804 bytes.
  if (Origin == soBeginning) Offset -= FPosition;
  else if (Origin != soCurrent) InvalidOperation();
  if (Offset < 0) InvalidOperation();
  char skip[4096];
  while (Offset > 0) {
    const Integer got = Read(skip, Integer(Offset < Int64(sizeof skip) ? Offset : Int64(sizeof skip)));
    if (got == 0) InvalidOperation();
    Offset -= got;
  }
  return FPosition;
}

Int64 TDecompressionStream::GetSize() { InvalidOperation(); }

}  // namespace rtl
