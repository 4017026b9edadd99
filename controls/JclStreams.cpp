#include "controls/JclStreams.h"

#include <unistd.h>

#include <atomic>
#include <memory>

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(controls::TJclStream)

namespace controls {

using namespace rtl;

Int64 TJclStream::Seek(Int64, TSeekOrigin) { return -1; }

Integer TJclStream::Seek(Integer Offset, Word Origin) {
  if (Origin > soFromEnd) return -1;
  const Int64 result = Seek(Int64(Offset), TSeekOrigin(Origin));
  return result < 0 || result > 0x7FFFFFFF ? -1 : Integer(result);
}

Int64 TJclStream::CopyFromStream(TStream* Source, Integer BufferSize) {
  return CopyStreamData(Source, this, BufferSize);
}

Int64 TJclStream::CopyFromFile(const std::string& FileName, Integer BufferSize) {
  auto file = CreateOwned<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite));
  return CopyStreamData(file.get(), this, BufferSize);
}

Int64 TJclStream::CopyToStream(TStream* Dest, Integer BufferSize) { return CopyStreamData(this, Dest, BufferSize); }

namespace {

[[noreturn]] void CannotCreate(const std::string& FileName) {
  const Integer error = GetLastOSError();
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {FileName, SysErrorMessage(error)}));
}

}  // namespace

Int64 TJclStream::CopyToFile(const std::string& FileName, Integer BufferSize) {
  // The copy goes into a new file beside the target, which replaces the old
  // one only when it is whole: a source or a disk that fails part way leaves
  // the old file as it was.
  const std::string name = ExtractFileName(FileName);
  const std::string dir = ExtractFilePath(FileName);
  const THandle folder = FolderOpen(dir.empty() ? std::string(".") : dir);
  if (folder < 0 || name.empty()) {
    if (folder >= 0) FileClose(folder);
    CannotCreate(FileName);
  }
  TFinally closeFolder([folder] { FileClose(folder); });
  static std::atomic<unsigned> counter{0};
  const std::string temp = "." + name + Format(".%d-%d.part", {Integer(::getpid()), Integer(++counter)});
  const THandle handle = FileCreateAt(folder, temp);
  if (handle < 0) CannotCreate(FileName);
  TFinally removeTemp([&] { DeleteFileAt(folder, temp); });
  Int64 copied = 0;
  {
    TFinally closeFile([handle] { FileClose(handle); });
    // Freeing the stream writes what it still buffers, or raises.
    auto file = CreateOwned<THandleStream>(handle);
    copied = CopyStreamData(this, file.get(), BufferSize);
    file->FlushBuffer();
  }
  if (!RenameFileAt(folder, temp, name)) CannotCreate(FileName);
  removeTemp.Dismiss();
  return copied;
}

Int64 CopyStreamData(TStream* Source, TStream* Dest, Integer BufferSize) {
  // Into itself, from its position to its end: the bytes stay, as when
  // copied from a clone; reading and writing one position would smear them.
  if (Source == Dest) {
    const Int64 rest = Source->Size() - Source->Position();
    return rest > 0 ? Source->CopyFrom(Source, rest) : 0;
  }
  // A buffer of no bytes would read nothing forever.
  if (BufferSize < 1) BufferSize = StreamDefaultBufferSize;
  std::unique_ptr<char[]> buffer(new char[size_t(BufferSize)]);
  Int64 total = 0;
  for (;;) {
    const Integer n = Source->Read(buffer.get(), BufferSize);
    if (n <= 0) break;
    total += n;
    Dest->WriteBuffer(buffer.get(), n);
    if (n < BufferSize) break;
  }
  return total;
}

void InitializeJclStreams() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclStreams); }
void FinalizeJclStreams() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
