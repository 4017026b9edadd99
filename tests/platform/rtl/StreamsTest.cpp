/*
 * Exercises the file, handle, memory and string streams through their common read, write, seek and
 * size calls and compares the outcome with bytes known in advance. The file tests put a generated
 * pattern or a short literal on disk in a scratch folder, drive a stream over it and read the file
 * back without the stream. A file stream keeps written bytes pending in a buffer, so the disk is
 * compared after a Free, a FlushBuffer or a fetch of the handle has pushed them out. Many streams
 * sit in an Owned guard, which releases them even when an ASSERT leaves the test early.
 */
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "support/ExternalTool.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace rtl;
using TempDir = testsupport::ScratchFolder;

// Frees a stream at the end of a test.
struct Owned {
  // Set to nullptr once a test has freed the stream by hand; otherwise the destructor would free
  // it a second time.
  TObject* Obj;
  ~Owned() { FreeObj(Obj); }
};

// The k / 251 term keeps blocks from repeating, so data misplaced by a whole buffer is noticed:
// byte 0 is 0, byte 256 is 1 and byte 65536 is 5, where k * 7 alone would give 0 for all three.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t k = 0; k < n; ++k) s[k] = char((k * 7 + k / 251) & 0xFF);
  return s;
}

TEST(FileStream, CreateWriteReopenRead) {
  TempDir tmp;
  const std::string name = tmp / "data.bin";
  const std::string data = Pattern(200000);
  {
    // 600 writes of 333 bytes make 199800, so std::min trims the last one to 200.
    auto* fs = Create<TFileStream>(name, fmCreate);
    // Small writes cross the buffer's edges many times.
    for (size_t k = 0; k < data.size(); k += 333)
      fs->WriteBuffer(data.data() + k, NativeInt(std::min<size_t>(333, data.size() - k)));
    EXPECT_EQ(fs->Size(), Int64(data.size()));  // pending bytes count
    EXPECT_EQ(fs->Position(), Int64(data.size()));
    // Must come before the read-back below, because freeing writes out what is still buffered.
    fs->Free();
  }
  EXPECT_EQ(testsupport::ReadFileBytes(name), data);

  auto* fs = Create<TFileStream>(name, fmOpenRead);
  Owned own{fs};
  std::string back(data.size(), '\0');
  for (size_t k = 0; k < back.size(); k += 1000)
    fs->ReadBuffer(back.data() + k, NativeInt(std::min<size_t>(1000, back.size() - k)));
  EXPECT_EQ(back, data);
  // Reading refuses to write, at once rather than at the flush.
  EXPECT_THROW(fs->WriteBuffer("x", 1), EWriteError);

  // fmCreate empties an existing file.
  FreeObj(fs);
  // The reader is freed here rather than by the guard, so that it no longer holds the file when
  // the create below empties it.
  own.Obj = nullptr;
  Create<TFileStream>(name, fmCreate)->Free();
  EXPECT_EQ(testsupport::ReadFileBytes(name), "");
}

TEST(FileStream, SeeksAcrossBufferEdges) {
  TempDir tmp;
  const std::string name = tmp / "seek.bin";
  const std::string data = Pattern(300000);
  testsupport::WriteFileBytes(name, data);
  auto* fs = Create<TFileStream>(name, fmOpenReadWrite);
  Owned own{fs};
  // Reads one byte at the current position; pos merely labels a failure, so callers seek first.
  // That is why at(0) further down reads offset 299990.
  auto at = [&](Int64 pos) {
    unsigned char c = 0;
    EXPECT_EQ(fs->Read(&c, 1), 1) << pos;
    return c;
  };
  // The offsets lie around 65536, just before 131072 and on the last byte, then jump backwards, so
  // a buffer left over from an earlier place would give wrong bytes.
  const Int64 spots[] = {0, 65535, 65536, 65537, 131071, 299999, 70000, 3};
  for (Int64 pos : spots) {
    ASSERT_EQ(fs->Seek(pos, soBeginning), pos);
    EXPECT_EQ(at(pos), (unsigned char)data[size_t(pos)]) << pos;
  }
  // A read larger than the buffer, starting inside what was read ahead.
  std::string big(200000, '\0');
  fs->SetPosition(3);
  // Reading 7 bytes from 3 leaves the position at 10, and the large read has to continue exactly
  // there: 10 + 200000 = 200010.
  fs->ReadBuffer(big.data(), 7);
  fs->ReadBuffer(big.data(), NativeInt(big.size()));
  EXPECT_EQ(big, data.substr(10, big.size()));
  EXPECT_EQ(fs->Position(), 200010);
  EXPECT_EQ(fs->Seek(Int64(-10), soEnd), 299990);
  EXPECT_EQ(at(0), (unsigned char)data[299990]);
  // The byte just read moved the position to 299991, and 299991 - 101 = 299890.
  EXPECT_EQ(fs->Seek(Int64(-101), soCurrent), 299890);
  EXPECT_EQ(fs->Seek(Int64(5), soFromCurrent), 299895);
  EXPECT_EQ(fs->Seek(Int64(0), soFromEnd), 300000);
  // Before the start: refused, the position stays.
  EXPECT_EQ(fs->Seek(Int64(-1), soBeginning), -1);
  EXPECT_EQ(fs->Position(), 300000);

  // Interleaved reading and writing land where the position says.
  fs->SetPosition(65530);
  // The read ends at 65540, the write covers 65540 to 65544, and the next read must start at
  // 65545. Going back to 65540 then has to show the new bytes although nothing was flushed
  // explicitly.
  char buf[10];
  fs->ReadBuffer(buf, 10);
  fs->WriteBuffer("ABCDE", 5);
  fs->ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), data.substr(65545, 3));
  fs->SetPosition(65540);
  fs->ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "ABCDE");
  // A write past the end grows the file.
  fs->Seek(Int64(10), soEnd);
  // The seek went to 300010, so this one byte makes the size 300011 and leaves ten zero bytes from
  // 300000 on, which the disk check below looks for.
  fs->WriteBuffer("Z", 1);
  EXPECT_EQ(fs->Size(), 300011);
  FreeObj(fs);
  own.Obj = nullptr;

  const std::string disk = testsupport::ReadFileBytes(name);
  ASSERT_EQ(disk.size(), 300011u);
  EXPECT_EQ(disk.substr(65540, 5), "ABCDE");
  EXPECT_EQ(disk.substr(300000, 10), std::string(10, '\0'));
  EXPECT_EQ(disk.back(), 'Z');
}

// Read returns whatever is left, down to 0 at the end, while ReadBuffer raises when it cannot
// deliver the full count. From position 8 of 10 just two of the three requested bytes exist.
TEST(FileStream, ShortReadsAndReadErrors) {
  TempDir tmp;
  const std::string name = tmp / "short.bin";
  testsupport::WriteFileBytes(name, "0123456789");
  auto* fs = Create<TFileStream>(name, fmOpenRead);
  Owned own{fs};
  char buf[100];
  fs->SetPosition(7);
  EXPECT_EQ(fs->Read(buf, 100), 3);
  EXPECT_EQ(fs->Read(buf, 100), 0);
  fs->SetPosition(20);  // past the end is a place, with nothing to read
  EXPECT_EQ(fs->Read(buf, 1), 0);
  fs->SetPosition(8);
  try {
    fs->ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
}

TEST(FileStream, SetSizeTruncatesAndMovesToTheEnd) {
  TempDir tmp;
  const std::string name = tmp / "size.bin";
  auto* fs = Create<TFileStream>(name, fmCreate);
  Owned own{fs};
  fs->WriteBuffer("0123456789", 10);
  // Cuts the ten bytes to four and puts the position at 4, so the "x" lands right behind "0123".
  fs->SetSize(4);
  EXPECT_EQ(fs->Size(), 4);
  EXPECT_EQ(fs->Position(), 4);
  fs->WriteBuffer("x", 1);
  // The stream is still open when the file is read back, so the pending byte has to be pushed out
  // first.
  fs->FlushBuffer();
  EXPECT_EQ(testsupport::ReadFileBytes(name), "0123x");
}

TEST(FileStream, OpenErrorsCarryTheNameAndReason) {
  TempDir tmp;
  const std::string missing = tmp / "missing.bin";
  try {
    Create<TFileStream>(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file \"" + missing + "\". The system cannot find the file specified");
  }
  try {
    Create<TFileStream>(tmp / "no/such/dir.bin", fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message, "Cannot create file \"" + (tmp / "no/such/dir.bin") +
                             "\". The system cannot find the file specified");
  }
  // A folder is not a file, even for reading.
  EXPECT_THROW(Create<TFileStream>(tmp.Path(), fmOpenRead), EFOpenError);
  EXPECT_THROW(Create<TFileStream>(tmp.Path(), fmCreate), EFCreateError);
}

TEST(FileStream, ShareModes) {
  TempDir tmp;
  const std::string name = tmp / "shared.bin";
  testsupport::WriteFileBytes(name, "keep me");
  // Tries one open and closes it at once, so a probe does not affect the next. Both exception
  // types count as a refusal, because fmCreate reports EFCreateError and the other modes
  // EFOpenError.
  auto opens = [&](Word mode) {
    try {
      Create<TFileStream>(name, mode)->Free();
      return true;
    } catch (const EFOpenError&) {
      return false;
    } catch (const EFCreateError&) {
      return false;
    }
  };
  {
    // Sharing is checked in both directions: a new open must tolerate the access already in use,
    // and its own access must be tolerated by the streams already open. Here the reader forbids
    // writing, so a write open fails even though it denies nothing itself.
    auto* reader = Create<TFileStream>(name, Word(fmOpenRead | fmShareDenyWrite));
    Owned own{reader};
    EXPECT_TRUE(opens(fmOpenRead | fmShareDenyWrite));
    EXPECT_TRUE(opens(fmOpenRead | fmShareDenyNone));
    EXPECT_FALSE(opens(fmOpenWrite | fmShareDenyNone));
    EXPECT_FALSE(opens(fmOpenRead | fmShareDenyRead));  // would deny the reader
    EXPECT_FALSE(opens(fmOpenRead));                     // compatibility is exclusive
    EXPECT_FALSE(opens(fmCreate));
    EXPECT_EQ(testsupport::ReadFileBytes(name), "keep me");  // a refused create truncates nothing
  }
  {
    auto* writer = Create<TFileStream>(name, Word(fmOpenReadWrite | fmShareDenyNone));
    Owned own{writer};
    EXPECT_TRUE(opens(fmOpenReadWrite | fmShareDenyNone));
    EXPECT_FALSE(opens(fmOpenRead | fmShareDenyWrite));  // a writer is already there
  }
  {
    auto* exclusive = Create<TFileStream>(name, Word(fmOpenRead | fmShareExclusive));
    Owned own{exclusive};
    EXPECT_FALSE(opens(fmOpenRead | fmShareDenyNone));
  }
  // Succeeds because each block above released its stream at the closing brace.
  EXPECT_TRUE(opens(fmOpenReadWrite | fmShareExclusive));  // all closed again
}

TEST(FileStream, FailedFlushIsReported) {
  // /dev/full takes the open but no byte.
  auto* fs = Create<TFileStream>("/dev/full", fmOpenWrite);
  // Three bytes fit in the buffer, so the device's refusal does not show until the flush.
  fs->WriteBuffer("abc", 3);  // buffered
  EXPECT_THROW(fs->FlushBuffer(), EWriteError);
  fs->WriteBuffer("abc", 3);
  // No guard holds this stream: the exception would leave Owned's destructor, which is implicitly
  // noexcept, and end the program.
  EXPECT_THROW(fs->Free(), EWriteError);  // the handle is closed all the same
  std::vector<char> big(1 << 17, 'x');
  auto* direct = Create<TFileStream>("/dev/full", fmOpenWrite);
  Owned own{direct};
  // 131072 bytes are refused by WriteBuffer itself. Nothing may stay pending afterwards, or the
  // guard's Free would throw inside a destructor.
  EXPECT_THROW(direct->WriteBuffer(big.data(), NativeInt(big.size())), EWriteError);
}

TEST(HandleStream, HandleIsBroughtUpToDate) {
  TempDir tmp;
  const std::string name = tmp / "h.bin";
  testsupport::WriteFileBytes(name, "0123456789");
  const THandle h = FileOpen(name, fmOpenReadWrite);
  ASSERT_GE(h, 0);
  auto* hs = Create<THandleStream>(h);
  char c;
  hs->ReadBuffer(&c, 1);
  // An offset of 0 from the current place reports the handle's position without moving it.
  // Fetching the handle through Handle() is what brings it in line with the stream.
  EXPECT_EQ(FileSeek(hs->Handle(), 0, 1), 1);  // not the read-ahead's end
  hs->WriteBuffer("AB", 2);
  EXPECT_EQ(FileSeek(hs->Handle(), 0, 1), 3);
  // "AB" replaced the bytes at 1 and 2; the stream is still open, so the Handle() call above must
  // have written them out.
  EXPECT_EQ(testsupport::ReadFileBytes(name), "0AB3456789");
  hs->Free();
  EXPECT_EQ(FileSeek(h, 0, 1), 3);  // the handle stays open: it was not ours
  FileClose(h);
}

TEST(MemoryStream, WriteSeekReadAndGrow) {
  auto* ms = Create<TMemoryStream>();
  Owned own{ms};
  EXPECT_EQ(ms->Size(), 0);
  ms->WriteBuffer("hello", 5);
  EXPECT_EQ(ms->Capacity(), 8192);
  EXPECT_EQ(ms->Seek(Int64(3), soFromEnd), 8);
  ms->WriteBuffer("!", 1);  // the gap reads as zeros
  EXPECT_EQ(ms->Size(), 9);
  // The length is given explicitly because the text holds zero bytes, at which a plain literal
  // would end.
  EXPECT_EQ(std::string(static_cast<char*>(ms->Memory()), 9), std::string("hello\0\0\0!", 9));
  EXPECT_EQ(ms->Seek(Int64(-1), soBeginning), -1);
  ms->SetPosition(1);
  char buf[4];
  EXPECT_EQ(ms->Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "ello");
  // The read above left the position at 1 + 4 = 5, beyond the new end.
  ms->SetSize(2);  // the position follows a shrinking end
  EXPECT_EQ(ms->Position(), 2);
  EXPECT_EQ(ms->Read(buf, 4), 0);
  ms->SetCapacity(1);  // rounds up; the size never outgrows the memory
  EXPECT_EQ(ms->Capacity(), 8192);

  const std::string data = Pattern(1000000);
  ms->Clear();
  // 8192 is not a multiple of 100, so some writes straddle a growth step: the one at 8100 runs to
  // 8199.
  for (size_t k = 0; k < data.size(); k += 100) ms->WriteBuffer(data.data() + k, 100);
  EXPECT_EQ(ms->Size(), Int64(data.size()));
  EXPECT_EQ(ms->Capacity() % 8192, 0);
  EXPECT_EQ(std::memcmp(ms->Memory(), data.data(), data.size()), 0);
}

TEST(MemoryStream, FilesAndCopies) {
  TempDir tmp;
  const std::string data = Pattern(70000);
  testsupport::WriteFileBytes(tmp / "in.bin", data);
  auto* ms = Create<TMemoryStream>();
  Owned own{ms};
  ms->LoadFromFile(tmp / "in.bin");
  EXPECT_EQ(ms->Size(), 70000);
  ms->SaveToFile(tmp / "out.bin");
  EXPECT_EQ(testsupport::ReadFileBytes(tmp / "out.bin"), data);
  // The copies below still expect all 70000 bytes, so a failed load must not disturb the content.
  EXPECT_THROW(ms->LoadFromFile(tmp / "missing.bin"), EFOpenError);

  auto* copy = Create<TMemoryStream>();
  Owned own2{copy};
  // A count of 0 ignores this position and copies from the start; a positive count, as used next,
  // begins at the source's position.
  ms->SetPosition(500);
  EXPECT_EQ(copy->CopyFrom(ms, 0), 70000);  // 0: the whole source
  EXPECT_EQ(std::memcmp(copy->Memory(), data.data(), data.size()), 0);
  ms->SetPosition(100);
  copy->Clear();
  EXPECT_EQ(copy->CopyFrom(ms, 10), 10);
  EXPECT_EQ(std::memcmp(copy->Memory(), data.data() + 100, 10), 0);
  // Five bytes remain, so asking for ten raises instead of copying a short piece.
  ms->SetPosition(69995);
  EXPECT_THROW(copy->CopyFrom(ms, 10), EReadError);
}

TEST(StringStream, OverwritesWithoutTruncating) {
  auto* ss = Create<TStringStream>("0123456789");
  Owned own{ss};
  ss->SetPosition(2);
  ss->WriteString("ab");
  EXPECT_EQ(ss->DataString(), "01ab456789");
  EXPECT_EQ(ss->Seek(Int64(-3), soEnd), 7);  // from the end, as every stream
  EXPECT_EQ(ss->ReadString(10), "789");
  // ReadString stopped at the end, position 10, so this write extends the string.
  ss->WriteString("XY");
  EXPECT_EQ(ss->DataString(), "01ab456789XY");
  // Out-of-range targets are clamped to 0 and the length here, where the file and memory streams
  // return -1 for a place before the start.
  EXPECT_EQ(ss->Seek(Int64(50), soBeginning), 12);  // kept within the string
  EXPECT_EQ(ss->Seek(Int64(-50), soCurrent), 0);
  ss->SetSize(3);
  EXPECT_EQ(ss->DataString(), "01a");
  char c;
  // The position was 0 and SetSize left it there, unlike the file stream's move to the new end.
  EXPECT_EQ(ss->Read(&c, 1), 1);
  EXPECT_EQ(c, '0');
}

}  // namespace
