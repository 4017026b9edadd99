/*
 * Moves components between streams, resources and files by handing the stream to a short-lived
 * reader or writer, and frames the data with a resource header where one is asked for. A header
 * goes out with a size of zero, the data follows, and the fixup then goes back to fill in the
 * size, so those steps need that order and a stream that can seek. Descriptions of a class and its
 * ancestors are read one after another into the same instance, while a shared list holds back the
 * Loaded calls until the last is in.
 */
#include "platform/rtl/Streaming.h"

#include <algorithm>

#include "platform/rtl/FileSave.h"
#include "platform/rtl/FilerFormat.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Writer.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Resources.h"

RTL_IMPLEMENT_CLASS(rtl::TResourceStream)

namespace rtl {

using detail::TFreeGuard;

namespace {

constexpr Word kResourceMemoryFlags = 0x1030;

}  // namespace

// ------------------------------------------------------------ TStream

TComponent* TStream::ReadComponent(TComponent* Instance) {
  TReader* reader = Create<TReader>(this, 4096);
  TFreeGuard<TReader> guard{reader};
  return reader->ReadRootComponent(Instance);
}

TComponent* TStream::ReadComponentRes(TComponent* Instance) {
  ReadResHeader();
  return ReadComponent(Instance);
}

void TStream::WriteComponent(TComponent* Instance) { WriteDescendent(Instance, nullptr); }

void TStream::WriteDescendent(TComponent* Instance, TComponent* Ancestor) {
  TWriter* writer = Create<TWriter>(this, 4096);
  TFreeGuard<TWriter> guard{writer};
  writer->WriteDescendent(Instance, Ancestor);
}

void TStream::WriteComponentRes(const std::string& ResName, TComponent* Instance) {
  WriteDescendentRes(ResName, Instance, nullptr);
}

void TStream::WriteDescendentRes(const std::string& ResName, TComponent* Instance, TComponent* Ancestor) {
  Int64 fixup = 0;
  WriteResourceHeader(ResName, fixup);
  WriteDescendent(Instance, Ancestor);
  FixupResourceHeader(fixup);
}

// Leaves FixupInfo at the first data byte, just behind the size field. For the name TMain at
// position 0 the header takes 3 + 5 + 1 + 2 + 4 = 15 bytes, so FixupInfo is 15 and the size field
// fills bytes 11 to 14.
void TStream::WriteResourceHeader(const std::string& ResName, Int64& FixupInfo) {
  // A zero inside the name would end it early for ReadResHeader, which would then take the rest of
  // it for the flags and size.
  if (ResName.find('\0') != std::string::npos) throw EWriteError("Invalid resource name");
  // The length is given because the literal holds a zero byte, where a plain C string would stop.
  std::string header("\xFF\x0A\x00", 3);
  for (char c : ResName) header += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  header += '\0';
  detail::PutLE(header, kResourceMemoryFlags, 2);
  detail::PutLE(header, 0, 4);
  WriteBuffer(header.data(), NativeInt(header.size()));
  FixupInfo = Position();
}

// Must be called with the stream at the end of the data, since the size is measured from there.
// With FixupInfo 15 and the position at 115 it writes 100 at byte 11, then returns to 115 so that
// later writes follow the data.
void TStream::FixupResourceHeader(Int64 FixupInfo) {
  const Int64 end = Position();
  const Int64 size = end - FixupInfo;
  if (size < 0 || size > INT32_MAX) throw EWriteError("Resource too large");
  std::string bytes;
  detail::PutLE(bytes, uint64_t(size), 4);
  SetPosition(FixupInfo - 4);
  WriteBuffer(bytes.data(), 4);
  SetPosition(end);
}

void TStream::ReadResHeader() {
  auto invalid = [] { throw EInvalidImage("Invalid stream format"); };
  unsigned char head[3];
  if (Read(head, 3) != 3 || head[0] != 0xFF || detail::GetLE(head + 1, 2) != 10) invalid();
  // The name: at most 255 characters and its closing zero.
  for (int i = 0;; ++i) {
    char c = 0;
    // Index 255 may still read the closing zero of a 255-character name; a longer name is refused
    // before another byte is read.
    if (i > 255 || Read(&c, 1) != 1) invalid();
    if (c == '\0') break;
  }
  // The flags (2 bytes) and the size (4 bytes) are skipped unchecked, which leaves the stream at
  // the first data byte.
  unsigned char rest[6];
  if (Read(rest, 6) != 6) invalid();
}

// ------------------------------------------------------------ resources

TResourceStream::TResourceStream(win::HINSTANCE Instance, const std::string& ResName, win::LPCSTR ResType) {
  // A null from one step passes through the next, so a failure at any of the three ends in the
  // same exception. The stream then reads the resource's memory in place, without a copy.
  const win::HRSRC resource = win::FindResourceA(Instance, ResName.c_str(), ResType);
  const win::HGLOBAL handle = resource ? win::LoadResource(Instance, resource) : nullptr;
  void* data = handle ? win::LockResource(handle) : nullptr;
  if (!data) throw EResNotFound("Resource " + ResName + " not found");
  SetPointer(data, Int64(win::SizeofResource(Instance, resource)));
}

bool InitComponentRes(const std::string& ResName, TComponent* Instance) {
  const win::HINSTANCE instance = win::MainInstance();
  // Looked up beforehand so that a missing description is an ordinary false; the stream's
  // constructor would raise.
  if (!win::FindResourceA(instance, ResName.c_str(), win::RT_RCDATA)) return false;
  TResourceStream* stream = Create<TResourceStream>(instance, ResName, win::RT_RCDATA);
  TFreeGuard<TResourceStream> guard{stream};
  stream->ReadComponent(Instance);
  return true;
}

TComponent* ReadComponentRes(const std::string& ResName, TComponent* Instance) {
  TResourceStream* stream = Create<TResourceStream>(win::MainInstance(), ResName, win::RT_RCDATA);
  TFreeGuard<TResourceStream> guard{stream};
  return stream->ReadComponent(Instance);
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  // The furthest ancestor's description first; each adds to the one before.
  auto initComponent = [&](auto& self, TClass cls) -> bool {
    if (!cls || cls == &TComponent::StaticClass() || cls == RootAncestor) return false;
    const bool ancestors = self(self, cls->ClassParent());
    // The read stands before the || on purpose: with ancestors first, a description found higher
    // up would skip this class's own.
    return InitComponentRes(cls->ClassName(), Instance) || ancestors;
  };
  // A component being loaded already (an inline frame) joins the load that
  // reads it; otherwise the components of all descriptions wait here for
  // one round of Loaded.
  const bool localLoading = !Instance->ComponentState().Contains(csInline) &&
                            !Instance->ComponentState().Contains(csLoading);
  if (!localLoading) return initComponent(initComponent, Instance->ClassType());
  std::vector<TComponent*> loaded;
  std::vector<TComponent*>*& global = detail::GlobalLoaded();
  std::vector<TComponent*>* outer = global;
  global = &loaded;
  bool result;
  {
    // The list is a local, so the shared pointer must leave it even when reading raises. It is put
    // back before the Loaded calls, so a load started by one of them no longer adds to the list
    // being walked. After an error no Loaded runs from here.
    TFinally restore([&] { global = outer; });
    result = initComponent(initComponent, Instance->ClassType());
  }
  for (TComponent* c : loaded) c->Loaded();
  return result;
}

// ------------------------------------------------------------ files

TComponent* ReadComponentResFile(std::string_view FileName, TComponent* Instance) {
  TFileStream* stream = Create<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite));
  TFreeGuard<TFileStream> guard{stream};
  return stream->ReadComponentRes(Instance);
}

void WriteComponentResFile(std::string_view FileName, TComponent* Instance) {
  SaveFileWith(FileName, [Instance](TStream* stream) { stream->WriteComponentRes(Instance->ClassName(), Instance); });
}

// ------------------------------------------------------------ text resources

void ObjectResourceToText(TStream* Input, TStream* Output) {
  Input->ReadResHeader();
  ObjectBinaryToText(Input, Output);
}

void ObjectTextToResource(TStream* Input, TStream* Output) {
  // Converted into memory first, because the header comes before the data but the class name it
  // needs is known only from the converted bytes.
  TMemoryStream* binary = Create<TMemoryStream>();
  TFreeGuard<TMemoryStream> guard{binary};
  ObjectTextToBinary(Input, binary);
  // The resource is named after the root's class.
  const auto* data = static_cast<const unsigned char*>(binary->Memory());
  size_t pos = 4;
  // A byte whose high half is F is a prefix in front of the class name, and its bit 0x02 tells
  // that a child position follows: a type byte and an integer of 1, 2 or 4 bytes. With 0xF2 and a
  // vaInt8 value, pos goes from 4 to 5 to 7, where the name's length byte stands.
  if (binary->Size() > 4 && (data[pos] & 0xF0) == 0xF0) {
    const bool childPos = data[pos] & 0x02;
    ++pos;
    if (childPos) pos += 1 + (data[pos] == vaInt8 ? 1 : data[pos] == vaInt16 ? 2 : 4);
  }
  const std::string className(reinterpret_cast<const char*>(data) + pos + 1, data[pos]);
  Int64 fixup = 0;
  Output->WriteResourceHeader(className, fixup);
  Output->WriteBuffer(binary->Memory(), NativeInt(binary->Size()));
  Output->FixupResourceHeader(fixup);
}

}  // namespace rtl
