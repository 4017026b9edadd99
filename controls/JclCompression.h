// Compression streams of the support library: the stream bases and the
// zlib decompression stream the archive reader unpacks with.
#pragma once

#include <memory>
#include <string>

#include "controls/JclBase.h"
#include "controls/JclStreams.h"
#include "platform/rtl/Method.h"

namespace controls {

RTL_DECLARE_EXCEPTION(EJclCompressionError, EJclError);

// The size of the work buffer a compression stream starts with.
constexpr rtl::Integer JclDefaultBufferSize = 131072;

// A stream that compresses into, or decompresses from, the stream it wraps.
// This base supports nothing: Read, Write, Seek and Reset raise.
class TJclCompressionStream : public TJclStream {
  RTL_DECLARE_CLASS(TJclCompressionStream, TJclStream)
 public:
  explicit TJclCompressionStream(rtl::TStream* AStream);
  ~TJclCompressionStream() override;
  using inherited::Seek;

  rtl::Integer Read(void* Buffer, rtl::Integer Count) override;
  rtl::Integer Write(const void* Buffer, rtl::Integer Count) override;
  rtl::Int64 Seek(rtl::Int64 Offset, rtl::TSeekOrigin Origin) override;
  virtual void Reset();

  // Replaces the work buffer by one of Size bytes (none for 0).
  virtual void SetBufferSize(rtl::Cardinal Size);
  rtl::Cardinal BufferSize() const noexcept { return FBufferSize; }

  // The file masks, the format's name and the masks of archives inside it.
  virtual std::string FormatExtensions() const { return std::string(); }
  virtual std::string FormatName() const { return std::string(); }
  virtual std::string FormatSubExtensions() const { return std::string(); }

  rtl::TStream* Stream() const noexcept { return FStream; }
  rtl::TNotifyEvent OnProgress;

 protected:
  void Construct() override;
  // Fires OnProgress when it is assigned.
  virtual void DoProgress();

  rtl::TStream* FStream;
  std::unique_ptr<uint8_t[]> FBuffer;
  rtl::Cardinal FBufferSize = 0;
};

// A decompression stream, which may own the stream it reads from.
class TJclDecompressStream : public TJclCompressionStream {
  RTL_DECLARE_CLASS(TJclDecompressStream, TJclCompressionStream)
 public:
  TJclDecompressStream(rtl::TStream* Source, bool AOwnsStream = false);
  bool OwnsStream() const noexcept { return FOwnsStream; }

 protected:
  void Destruct() override;

 private:
  bool FOwnsStream;
};

// Inflates one zlib stream read from Source.
class TJclZLibDecompressStream : public TJclDecompressStream {
  RTL_DECLARE_CLASS(TJclZLibDecompressStream, TJclDecompressStream)
 public:
  TJclZLibDecompressStream(rtl::TStream* Source, bool AOwnsStream = false, rtl::Integer AWindowBits = 15);
  ~TJclZLibDecompressStream() override;
  using inherited::Seek;

  // The bytes produced, fewer than Count only at the end of the compressed
  // stream. Corrupt data raises EJclCompressionError with zlib's verdict; a
  // source that ends before the compressed stream does raises
  // EJclCompressionError "Compressed data is truncated".
  rtl::Integer Read(void* Buffer, rtl::Integer Count) override;
  // Only offset 0 from the current position: the bytes produced so far.
  rtl::Int64 Seek(rtl::Int64 Offset, rtl::TSeekOrigin Origin) override;
  // Input read but not yet inflated moves into the new buffer.
  void SetBufferSize(rtl::Cardinal Size) override;

  std::string FormatExtensions() const override { return "*.z;*.taz"; }
  std::string FormatName() const override { return "Z archive"; }
  std::string FormatSubExtensions() const override { return ".taz=.tar"; }
  rtl::Integer WindowBits() const noexcept { return FWindowBits; }

 protected:
  // Moves the source back over the input inflate did not take, so it stands
  // right after the compressed stream, then ends inflate.
  void Destruct() override;

 private:
  struct TZState;
  std::unique_ptr<TZState> FZ;
  rtl::Integer FWindowBits;
  bool FInflateInitialized = false;
};

// Raises EJclCompressionError for a negative zlib result ("zlib returned:
// data error" and its siblings) and for a stream's request for a preset
// dictionary ("zlib returned: need dictionary"); returns the results that
// are progress (Z_OK, Z_STREAM_END) unchanged.
int ZLibCheck(int ErrCode);

void InitializeJclCompression();
void FinalizeJclCompression();

}  // namespace controls
