// The framework's zlib streams: reading a zlib stream (header, deflate
// data, checksum) out of another stream.
#pragma once

#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(EZlibError, EStreamError);
RTL_DECLARE_EXCEPTION(EDecompressionError, EZlibError);

// Inflates the zlib stream that starts at Source's position as it is read.
// Source is read in blocks of 64 KiB; once the compressed data has ended,
// Source is set back to the first byte after it, so whatever follows can
// be read from there. A read gives fewer bytes than asked only at the end
// of the compressed data. Data that is corrupt, or that Source ends
// inside, raises EDecompressionError. The stream only reads; it seeks
// forward from its position by reading, and tells its position.
class TDecompressionStream : public TStream {
  RTL_DECLARE_CLASS(TDecompressionStream, TStream)
 public:
  explicit TDecompressionStream(TStream* Source);
  ~TDecompressionStream() override;
  using inherited::Seek;

  Integer Read(void* Buffer, Integer Count) override;
  // Raises EDecompressionError "Invalid stream operation".
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;

  // Whether the compressed data has ended.
  bool Finished() const noexcept { return FFinished; }

 protected:
  Int64 GetSize() override;

 private:
  struct TState;
  TStream* FSource;
  std::unique_ptr<TState> FState;
  Int64 FPosition = 0;
  bool FFinished = false;
};

}  // namespace rtl
