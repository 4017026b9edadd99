// The support library's stream base, with 64-bit positioning and buffered
// copying between streams and files.
#pragma once

#include <string>

#include "platform/rtl/Streams.h"

namespace controls {

// The buffer size the copying routines use unless told otherwise.
constexpr rtl::Integer StreamDefaultBufferSize = 4096;

// A stream that answers -1 to every seek until a descendant says otherwise,
// keeps its size unless a descendant changes it, and copies itself to and
// from other streams and files.
class TJclStream : public rtl::TStream {
  RTL_DECLARE_CLASS(TJclStream, rtl::TStream)
 public:
  using inherited::Seek;
  rtl::Int64 Seek(rtl::Int64 Offset, rtl::TSeekOrigin Origin) override;
  // The 32-bit form: origins 0, 1 and 2 go to the 64-bit seek; any other
  // origin, and a result outside 0..2147483647, give -1.
  rtl::Integer Seek(rtl::Integer Offset, rtl::Word Origin);

  virtual rtl::Int64 CopyFromStream(rtl::TStream* Source, rtl::Integer BufferSize = StreamDefaultBufferSize);
  // Opens the file for reading, denying others write access, and copies it in.
  virtual rtl::Int64 CopyFromFile(const std::string& FileName,
                                  rtl::Integer BufferSize = StreamDefaultBufferSize);
  virtual rtl::Int64 CopyToStream(rtl::TStream* Dest, rtl::Integer BufferSize = StreamDefaultBufferSize);
  // Creates (or empties) the file and copies this stream into it.
  virtual rtl::Int64 CopyToFile(const std::string& FileName, rtl::Integer BufferSize = StreamDefaultBufferSize);
};

// Copies Source from its position into Dest, BufferSize bytes at a time,
// until a read returns fewer; returns the bytes copied. A failing write
// raises EWriteError. A BufferSize below 1 copies with the default size.
rtl::Int64 CopyStreamData(rtl::TStream* Source, rtl::TStream* Dest,
                          rtl::Integer BufferSize = StreamDefaultBufferSize);

void InitializeJclStreams();
void FinalizeJclStreams();

}  // namespace controls
