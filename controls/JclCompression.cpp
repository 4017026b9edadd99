#include "controls/JclCompression.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

RTL_IMPLEMENT_CLASS(controls::TJclCompressionStream)
RTL_IMPLEMENT_CLASS(controls::TJclDecompressStream)
RTL_IMPLEMENT_CLASS(controls::TJclZLibDecompressStream)

namespace controls {

using namespace rtl;

int ZLibCheck(int ErrCode) {
  // A stream that asks for a preset dictionary makes no progress without
  // one, and nothing here has one to give: retried, it would spin for ever.
  if (ErrCode == Z_NEED_DICT) throw EJclCompressionError("zlib returned: need dictionary");
  if (ErrCode >= 0) return ErrCode;
  switch (ErrCode) {
    case Z_ERRNO: throw EJclCompressionError("zlib returned: ERRNO");
    case Z_STREAM_ERROR: throw EJclCompressionError("zlib returned: Stream error");
    case Z_DATA_ERROR: throw EJclCompressionError("zlib returned: data error");
    case Z_MEM_ERROR: throw EJclCompressionError("zlib returned: memory error");
    case Z_BUF_ERROR: throw EJclCompressionError("zlib returned: buffer error");
    case Z_VERSION_ERROR: throw EJclCompressionError("zlib returned: version error");
    default: throw EJclCompressionError("zLib returned: unknown error (" + std::to_string(ErrCode) + ")");
  }
}

// ---- TJclCompressionStream ----

TJclCompressionStream::TJclCompressionStream(TStream* AStream) : FStream(AStream) {}

void TJclCompressionStream::Construct() {
  inherited::Construct();
  SetBufferSize(JclDefaultBufferSize);
}

TJclCompressionStream::~TJclCompressionStream() = default;

Integer TJclCompressionStream::Read(void*, Integer) {
  throw EJclCompressionError("read is not an supported operation.");
}

Integer TJclCompressionStream::Write(const void*, Integer) {
  throw EJclCompressionError("write is not an supported operation.");
}

Int64 TJclCompressionStream::Seek(Int64, TSeekOrigin) {
  throw EJclCompressionError("seek is not an supported operation.");
}

void TJclCompressionStream::Reset() { throw EJclCompressionError("reset is not an supported operation."); }

void TJclCompressionStream::SetBufferSize(Cardinal Size) {
  FBuffer.reset();
  FBufferSize = 0;
  if (Size > 0) FBuffer.reset(new uint8_t[Size]);
  FBufferSize = Size;
}

void TJclCompressionStream::DoProgress() {
  if (OnProgress) OnProgress(this);
}

// ---- TJclDecompressStream ----

TJclDecompressStream::TJclDecompressStream(TStream* Source, bool AOwnsStream)
    : TJclCompressionStream(Source), FOwnsStream(AOwnsStream) {}

void TJclDecompressStream::Destruct() {
  if (FOwnsStream) FreeAndNil(FStream);
  inherited::Destruct();
}

// ---- TJclZLibDecompressStream ----

struct TJclZLibDecompressStream::TZState {
  z_stream Stream;
  bool Ended = false;
  TZState() { std::memset(&Stream, 0, sizeof Stream); }
};

TJclZLibDecompressStream::TJclZLibDecompressStream(TStream* Source, bool AOwnsStream, Integer AWindowBits)
    : TJclDecompressStream(Source, AOwnsStream), FZ(new TZState), FWindowBits(AWindowBits) {}

TJclZLibDecompressStream::~TJclZLibDecompressStream() = default;

Integer TJclZLibDecompressStream::Read(void* Buffer, Integer Count) {
  z_stream& z = FZ->Stream;
  if (!FInflateInitialized) {
    ZLibCheck(inflateInit2(&z, FWindowBits));
    FInflateInitialized = true;
  }
  if (Count <= 0 || FZ->Ended) return 0;
  z.next_out = static_cast<Bytef*>(Buffer);
  z.avail_out = uInt(Count);
  while (z.avail_out > 0) {
    if (z.avail_in == 0) {
      const Integer n = FStream->Read(FBuffer.get(), Integer(FBufferSize));
      // The source ran out before the compressed stream ended: a short
      // result here would pass a cut-off file for a whole one.
      if (n <= 0) throw EJclCompressionError("Compressed data is truncated");
      z.next_in = FBuffer.get();
      z.avail_in = uInt(n);
    }
    const int result = ZLibCheck(inflate(&z, Z_NO_FLUSH));
    const Integer produced = Count - Integer(z.avail_out);
    if (result == Z_STREAM_END) FZ->Ended = true;
    // The progress handler may free the stream: what was produced is
    // handed over, and nothing of the stream is touched again.
    const TObjectWatch alive(this);
    DoProgress();
    if (!alive.Alive() || result == Z_STREAM_END) return produced;
  }
  return Count;
}

void TJclZLibDecompressStream::SetBufferSize(Cardinal Size) {
  // Input inflate has not taken yet lies in the old buffer: it moves to the
  // start of the new one (which is made large enough for it), so that a
  // buffer changed between reads loses nothing.
  z_stream& z = FZ->Stream;
  const uInt pending = FInflateInitialized && z.next_in ? z.avail_in : 0;
  const size_t room = std::max<size_t>(Size, pending);
  std::unique_ptr<uint8_t[]> buffer(room > 0 ? new uint8_t[room] : nullptr);
  if (pending > 0) std::memcpy(buffer.get(), z.next_in, pending);
  FBuffer = std::move(buffer);
  FBufferSize = Size;
  z.next_in = FBuffer.get();
  z.avail_in = pending;
}

Int64 TJclZLibDecompressStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return Int64(FZ->Stream.total_out);
  return inherited::Seek(Offset, Origin);
}

void TJclZLibDecompressStream::Destruct() {
  if (FInflateInitialized) {
    z_stream& z = FZ->Stream;
    if (z.avail_in > 0) FStream->Seek(-Int64(z.avail_in), soCurrent);
    // inflateEnd fails only on a stream state zlib never handed out; there
    // is nothing to report it to while the object goes.
    inflateEnd(&z);
    FInflateInitialized = false;
  }
  inherited::Destruct();
}

void InitializeJclCompression() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclCompression); }
void FinalizeJclCompression() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
