// Streams: sequential and random access to bytes in files, memory and
// strings. Made with rtl::Create and freed with Free(), as every TObject.
//
// Classes that override Seek(Int64, TSeekOrigin) add `using inherited::Seek;`
// so the other forms stay visible.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Scope.h"

namespace rtl {

class TComponent;

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };
// The framework's Word origins for the older Seek form.
constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;

class TStream : public TObject {
  RTL_DECLARE_CLASS(TStream, TObject)
 public:
  // Up to Count bytes; the number read (fewer at the end, 0 past it).
  virtual Integer Read(void* Buffer, Integer Count) = 0;
  virtual Integer Write(const void* Buffer, Integer Count) = 0;
  // The new position, or -1 when the stream cannot go there.
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
  Int64 Seek(Integer Offset, TSeekOrigin Origin) { return Seek(Int64(Offset), Origin); }
  Int64 Seek(Int64 Offset, Word Origin);

  Int64 Position() { return Seek(Int64(0), soCurrent); }
  void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
  Int64 Size() { return GetSize(); }
  // Streams that can change their size override it; the default does nothing.
  virtual void SetSize(Int64 NewSize);

  // Exactly Count bytes, or EReadError "Stream read error" /
  // EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, NativeInt Count);
  void WriteBuffer(const void* Buffer, NativeInt Count);
  // Copies Count bytes from Source's position; Count <= 0 copies all of
  // Source from its start. Returns the bytes copied.
  Int64 CopyFrom(TStream* Source, Int64 Count);

  // Components as object streams (see Filer.h; defined in Streaming.cpp).
  // ReadComponent reads into Instance (nullptr: makes the root from its
  // registered class); the Res forms add or expect a resource header naming
  // the data, in capitals.
  TComponent* ReadComponent(TComponent* Instance);
  TComponent* ReadComponentRes(TComponent* Instance);
  void WriteComponent(TComponent* Instance);
  void WriteComponentRes(const std::string& ResName, TComponent* Instance);
  // Only what differs from Ancestor, an instance of an ancestor class.
  void WriteDescendent(TComponent* Instance, TComponent* Ancestor);
  void WriteDescendentRes(const std::string& ResName, TComponent* Instance, TComponent* Ancestor);
  // The resource header: 0xFF, the type (RCDATA, 10) as a word, the name
  // with a closing zero, the memory flags 0x1030 as a word and the data
  // size as four bytes, which FixupResourceHeader fills in once the data is
  // written. ReadResHeader raises EInvalidImage "Invalid stream format" for
  // anything else.
  void WriteResourceHeader(const std::string& ResName, Int64& FixupInfo);
  void FixupResourceHeader(Int64 FixupInfo);
  void ReadResHeader();

 protected:
  virtual Int64 GetSize();
};

// A stream over a file handle it does not own. Reads and writes go through
// a buffer; Handle() brings the handle up to date with the stream first.
class THandleStream : public TStream {
  RTL_DECLARE_CLASS(THandleStream, TStream)
 public:
  explicit THandleStream(THandle AHandle);
  ~THandleStream() override;
  using inherited::Seek;

  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  // Writes what is buffered; raises EWriteError when it cannot.
  void FlushBuffer();
  THandle Handle();
  // Sets the file's size and moves the position to the new end; raises
  // EOSError when the file cannot take that size.
  void SetSize(Int64 NewSize) override;

 protected:
  Int64 GetSize() override;
  // Writes pending data; raises EWriteError when it could not.
  void Destruct() override;
  // Pending data written and the read-ahead dropped; false on a write error.
  bool Sync();

  THandle FHandle;

 private:
  enum class Mode : uint8_t { Idle, Reading, Writing };
  static constexpr Integer kBufferSize = 64 * 1024;
  std::unique_ptr<char[]> FBuffer;
  Mode FMode = Mode::Idle;
  Int64 FPosition = -1;  // logical position; -1 until first asked
  Int64 FBufStart = 0;   // file offset of the buffer's first byte
  Integer FBufLen = 0;   // bytes in the buffer
  Integer FBufPos = 0;   // read position inside the buffer
  int8_t FWritable = -1;  // whether the handle was opened for writing; -1 unknown
  char* Buf();
  Int64 LogicalPosition();
};

// A file opened by name: Mode is fmCreate (create or truncate, shared with
// no one) or an fmOpen* access mode combined with an fmShare* mode.
// Failures raise EFCreateError "Cannot create file \"%s\". %s" or
// EFOpenError "Cannot open file \"%s\". %s" with the system's reason.
class TFileStream : public THandleStream {
  RTL_DECLARE_CLASS(TFileStream, THandleStream)
 public:
  TFileStream(std::string_view AFileName, Word Mode);
  TFileStream(std::string_view AFileName, Word Mode, Cardinal Rights);
  ~TFileStream() override;
  const std::string& FileName() const noexcept { return FFileName; }

 protected:
  void Destruct() override;

 private:
  std::string FFileName;
};

// A stream over a block of memory it reads from; writing belongs to
// descendants.
class TCustomMemoryStream : public TStream {
  RTL_DECLARE_CLASS(TCustomMemoryStream, TStream)
 public:
  using inherited::Seek;
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  // Any position at or after the start; reads past the end give nothing.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SaveToStream(TStream* Stream);
  void SaveToFile(std::string_view FileName);
  void* Memory() const noexcept { return FMemory; }

 protected:
  Int64 GetSize() override { return FSize; }
  void SetPointer(void* Ptr, Int64 Size) noexcept;

  void* FMemory = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};

// A growable memory stream. Capacity grows in steps of 8 KiB, and
// geometrically while writing, so appending is amortised constant time.
class TMemoryStream : public TCustomMemoryStream {
  RTL_DECLARE_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  using inherited::Seek;

  Integer Write(const void* Buffer, Integer Count) override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(std::string_view FileName);
  Int64 Capacity() const noexcept { return FCapacity; }
  void SetCapacity(Int64 NewCapacity);
  // Keeps the position unless it lies past the new end.
  void SetSize(Int64 NewSize) override;

 protected:
  // Reallocates to NewCapacity rounded up to 8 KiB; returns the memory.
  virtual void* Realloc(Int64& NewCapacity);

 private:
  Int64 FCapacity = 0;
};

// A stream over a string. Writing overwrites from the position and grows
// the string; positions stay within 0..length.
class TStringStream : public TStream {
  RTL_DECLARE_CLASS(TStringStream, TStream)
 public:
  explicit TStringStream(std::string AString = std::string()) : FDataString(std::move(AString)) {}
  using inherited::Seek;

  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  std::string ReadString(Integer Count);
  void WriteString(std::string_view AString);
  const std::string& DataString() const noexcept { return FDataString; }
  void SetSize(Int64 NewSize) override;

 protected:
  Int64 GetSize() override { return Int64(FDataString.size()); }

 private:
  std::string FDataString;
  Int64 FPosition = 0;
};

// Runs Work(TFileStream*) on the file opened with Mode, then frees the
// stream; when Work raises, the stream is freed and the error goes on, and
// a failure to write what the stream still holds raises at the end.
template <class Work>
void WithFileStream(std::string_view FileName, Word Mode, Work&& work) {
  TFileStream* fs = Create<TFileStream>(FileName, Mode);
  TFinally free([fs] { fs->Free(); });
  work(fs);
}

}  // namespace rtl
