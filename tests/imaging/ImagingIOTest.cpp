/*
 * Exercises the callback tables that give memory blocks, files and caller-owned streams one
 * interface, and the helpers for input size and text lines that work through such a table. A test
 * opens a handle from a table and hands it back to that same table; the handle carries the current
 * position, so most expectations depend on the calls before them. Memory tests check the block
 * directly, while file tests close the handle before reading the file back. Many file offsets sit
 * around multiples of 16384, where the buffered stream moves from one window to the next.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/ImagingIO.h"
#include "platform/rtl/Streams.h"
#include "support/ExternalTool.h"
#include "support/FileSizeLimit.h"

namespace imaging {
namespace {

// A memory handle over a copy of Text.
struct TMemoryFixture {
  // Rec.Data points into this string, so the fixture must not be copied: the copy's record would
  // still point at the first fixture's bytes.
  std::string Bytes;
  TMemoryIORec Rec;
  explicit TMemoryFixture(std::string text) : Bytes(std::move(text)) {
    Rec.Data = reinterpret_cast<Byte*>(Bytes.data());
    Rec.Size = Integer(Bytes.size());
  }
  // The handle is the address of Rec, so it is valid only while the fixture lives.
  TImagingHandle Handle() { return MemoryIO().Open(&Rec, omReadOnly); }
};

TEST(ImagingIO, MemoryTableReadsWritesAndSeeks) {
  TMemoryFixture m("0123456789");
  const TIOCallbacks& io = MemoryIO();
  TImagingHandle h = m.Handle();
  EXPECT_EQ(h, &m.Rec);
  char buf[16] = {};
  EXPECT_EQ(io.Read(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(io.Tell(h), 4);
  // The offset is added to the size: 10 - 3 = 7, which leaves "789" for the next read although it
  // asks for ten bytes.
  EXPECT_EQ(io.Seek(h, -3, smFromEnd), 7);
  EXPECT_EQ(io.Read(h, buf, 10), 3);  // cut at the end
  EXPECT_TRUE(io.Eof(h));
  EXPECT_EQ(io.Read(h, buf, 1), 0);
  EXPECT_EQ(io.Seek(h, -2, smFromCurrent), 8);
  // From position 8 only two bytes fit, so "ab" replaces "89" and the result is the count written,
  // not the count asked for.
  EXPECT_EQ(io.Write(h, "abcd", 4), 2);  // writing never grows the block
  EXPECT_EQ(m.Bytes, "01234567ab");
  EXPECT_EQ(io.Seek(h, 3, TSeekMode(7)), 10);  // an unknown origin leaves the position

  // A position outside the block moves nothing (and reads nothing outside).
  io.Seek(h, -5, smFromBeginning);
  EXPECT_EQ(io.Read(h, buf, 4), 0);
  EXPECT_EQ(io.Write(h, "zz", 2), 0);
  io.Seek(h, 50, smFromBeginning);
  EXPECT_EQ(io.Read(h, buf, 4), 0);
  EXPECT_EQ(m.Bytes, "01234567ab");
  io.Close(h);
}

TEST(ImagingIO, InputSizeKeepsThePosition) {
  TMemoryFixture m(std::string(300, 'x'));
  TImagingHandle h = m.Handle();
  MemoryIO().Seek(h, 17, smFromBeginning);
  // The result is the whole size, not the 283 bytes that remain after position 17.
  EXPECT_EQ(GetInputSize(MemoryIO(), h), 300);
  EXPECT_EQ(MemoryIO().Tell(h), 17);
}

TEST(ImagingIO, ReadLineSequence) {
  TMemoryFixture m("first\nsecond\n\nlast\n");
  TImagingHandle h = m.Handle();
  std::string line;
  // The last argument decides whether a control byte makes the call fail; false lets it through as
  // text.
  ASSERT_TRUE(ReadLine(MemoryIO(), h, line, false));
  EXPECT_EQ(line, "first");
  // The line end is consumed but not returned: "first" fills offsets 0 to 4, its end is at 5, and
  // the next line starts at 6.
  EXPECT_EQ(MemoryIO().Tell(h), 6);
  ASSERT_TRUE(ReadLine(MemoryIO(), h, line, false));
  EXPECT_EQ(line, "second");
  EXPECT_EQ(MemoryIO().Tell(h), 13);  // just after the first line-end byte
  // The byte at 13 is itself a line end, so this is a successful read of an empty line; only the
  // return value tells it from a failure.
  ASSERT_TRUE(ReadLine(MemoryIO(), h, line, false));
  EXPECT_EQ(line, "");
  // Nothing follows the last line's end: not returned, handle at its start.
  EXPECT_FALSE(ReadLine(MemoryIO(), h, line, false));
  EXPECT_EQ(MemoryIO().Tell(h), 14);
}

TEST(ImagingIO, ReadLineEndsAndFailures) {
  std::string line;
  {
    // CR LF yields the line, then an empty line.
    TMemoryFixture m("a\r\nb\n.");
    TImagingHandle h = m.Handle();
    ASSERT_TRUE(ReadLine(MemoryIO(), h, line, true));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(ReadLine(MemoryIO(), h, line, true));
    EXPECT_EQ(line, "");
    // The "." after the last line end is needed here: a line whose end is the final byte of the
    // input is not returned.
    ASSERT_TRUE(ReadLine(MemoryIO(), h, line, true));
    EXPECT_EQ(line, "b");
  }
  {
    // A control byte fails only when asked to, and rewinds to the line.
    TMemoryFixture m(std::string("ab\x01" "c\nd", 6));
    TImagingHandle h = m.Handle();
    EXPECT_FALSE(ReadLine(MemoryIO(), h, line, true));
    EXPECT_EQ(MemoryIO().Tell(h), 0);
    ASSERT_TRUE(ReadLine(MemoryIO(), h, line, false));
    // The literal is split because a hex escape takes every hex digit that follows, so "\x01c"
    // would be a single character.
    EXPECT_EQ(line, std::string("ab\x01" "c", 4));
  }
  {
    // A line is given up after 1024 bytes, the byte after its end included.
    TMemoryFixture m(std::string(1023, 'q') + "\nz");
    TImagingHandle h = m.Handle();
    // 1023 letters, the line end and the byte after it make 1025, one too many.
    EXPECT_FALSE(ReadLine(MemoryIO(), h, line, false));
    EXPECT_EQ(MemoryIO().Tell(h), 0);
    TMemoryFixture shorter(std::string(1022, 'q') + "\nz");
    TImagingHandle h2 = shorter.Handle();
    // One letter fewer gives 1022 + 1 + 1 = 1024, which just fits.
    ASSERT_TRUE(ReadLine(MemoryIO(), h2, line, false));
    EXPECT_EQ(line.size(), 1022u);
  }
}

TEST(ImagingIO, WriteLineWritesTextAndEnding) {
  TMemoryFixture m(std::string(10, '.'));
  TImagingHandle h = m.Handle();
  WriteLine(MemoryIO(), h, "abc", "\r\n");
  // Three letters and two ending bytes replace the first five dots; the other five show that no
  // terminating zero is written.
  EXPECT_EQ(m.Bytes, "abc\r\n.....");
}

// ---------------------------------------------------------------------------
// File table and buffered stream

// Opens Name through the file table and closes it at the end of the scope.
struct TFileHandle {
  TImagingHandle Handle = nullptr;
  // Open raises on failure, and then the object never comes to exist, so the destructor has no
  // handle to close.
  TFileHandle(const std::string& Name, TOpenMode Mode) : Handle(FileIO().Open(Name.c_str(), Mode)) {}
  ~TFileHandle() {
    if (Handle) FileIO().Close(Handle);
  }
  // Handle is cleared before the table's Close runs, so if that raises, the destructor does not
  // close the same handle again.
  void Close() {
    TImagingHandle h = Handle;
    Handle = nullptr;
    FileIO().Close(h);
  }
  operator TImagingHandle() const { return Handle; }
};

TEST(ImagingIO, BufferedReadsAcrossWindows) {
  testsupport::ScratchFolder dir;
  const std::string name = dir / "random.bin";
  // Random content makes a read from the wrong offset visible. 30000 bytes fill one window of
  // 16384 and part of a second.
  ASSERT_TRUE(testsupport::RunTool("head", "coreutils", "-c 30000 /dev/urandom > " + name));
  const std::string bytes = testsupport::ReadFileBytes(name);
  ASSERT_EQ(bytes.size(), 30000u);

  const TIOCallbacks& io = FileIO();
  TFileHandle h(name, omReadOnly);
  std::string buf(20000, '\0');
  // A single call has to join two windows: 16384 bytes from the first and 3616 from the second.
  EXPECT_EQ(io.Read(h, buf.data(), 20000), 20000);
  EXPECT_EQ(buf, bytes.substr(0, 20000));
  EXPECT_EQ(io.Tell(h), 20000);
  EXPECT_FALSE(io.Eof(h));
  EXPECT_EQ(io.Read(h, buf.data(), 20000), 10000);
  EXPECT_EQ(buf.substr(0, 10000), bytes.substr(20000));
  EXPECT_TRUE(io.Eof(h));
  EXPECT_EQ(io.Read(h, buf.data(), 1), 0);

  // Into the next window from a loaded one, and back.
  EXPECT_EQ(io.Seek(h, 100, smFromBeginning), 100);
  char c;
  ASSERT_EQ(io.Read(h, &c, 1), 1);
  EXPECT_EQ(c, bytes[100]);
  EXPECT_EQ(io.Seek(h, 16384, smFromBeginning), 16384);
  ASSERT_EQ(io.Read(h, buf.data(), 4), 4);
  EXPECT_EQ(buf.substr(0, 4), bytes.substr(16384, 4));
  EXPECT_EQ(io.Seek(h, -2, smFromEnd), 29998);
  EXPECT_EQ(GetInputSize(io, h), 30000);
  EXPECT_EQ(io.Tell(h), 29998);
}

TEST(ImagingIO, BufferedWriteAcrossAWindowEdge) {
  testsupport::ScratchFolder dir;
  const std::string name = dir / "new.bin";
  TFileHandle h(name, omCreate);
  EXPECT_EQ(FileIO().Seek(h, 16380, smFromBeginning), 16380);
  // Four bytes go into the first window and six into the second, so the size becomes 16380 + 10 =
  // 16390.
  EXPECT_EQ(FileIO().Write(h, "0123456789", 10), 10);
  EXPECT_EQ(static_cast<TBufferedStream*>(h.Handle)->GetSize(), 16390);
  // Closing comes first because written bytes may still be in the buffer, and the check below
  // reads the file itself.
  h.Close();
  const std::string bytes = testsupport::ReadFileBytes(name);
  ASSERT_EQ(bytes.size(), 16390u);
  EXPECT_EQ(bytes.substr(16380), "0123456789");
  EXPECT_EQ(bytes.substr(0, 16380), std::string(16380, '\0'));  // skipped bytes are zeros
}

TEST(ImagingIO, BufferedWindowEdgesLoseNothing) {
  testsupport::ScratchFolder dir;
  const TIOCallbacks& io = FileIO();
  const std::string name = dir / "edges.bin";
  {
    // A changed window read up to its very end is written back.
    TFileHandle h(name, omCreate);
    const std::string a(20000, 'a');
    io.Write(h, a.data(), 20000);
    io.Seek(h, 0, smFromBeginning);
    io.Write(h, "bbbbbbbbbb", 10);
    io.Seek(h, 0, smFromBeginning);
    std::string buf(16384, '\0');
    // This read stops exactly on the window's edge. The next one needs the second window, so the
    // changed first one must be written out before it is replaced.
    ASSERT_EQ(io.Read(h, buf.data(), 16384), 16384);
    ASSERT_EQ(io.Read(h, buf.data(), 100), 100);
  }
  std::string bytes = testsupport::ReadFileBytes(name);
  EXPECT_EQ(bytes.substr(0, 12), "bbbbbbbbbbaa");

  {
    // Bytes skipped past the end become zeros, not what the window held
    // before.
    TFileHandle h(name, omReadWrite);
    // The file is 20000 bytes long, so this seek goes past its end; the write then brings it to
    // 32768, twice the window size.
    io.Seek(h, 32768 - 10, smFromBeginning);
    const std::string c(10, 'c');
    io.Write(h, c.data(), 10);  // the file now ends at a window edge
    io.Seek(h, 32768 - 20, smFromBeginning);
    char buf[5];
    // Reading here loads the buffer with old bytes, which would turn up in the gap below if it
    // were not cleared.
    ASSERT_EQ(io.Read(h, buf, 5), 5);
    io.Seek(h, 32768 + 100, smFromBeginning);
    io.Write(h, "d", 1);
  }
  bytes = testsupport::ReadFileBytes(name);
  ASSERT_EQ(bytes.size(), 32869u);
  EXPECT_EQ(bytes.substr(32758, 10), std::string(10, 'c'));
  EXPECT_EQ(bytes.substr(32768, 100), std::string(100, '\0'));
  EXPECT_EQ(bytes.back(), 'd');
}

TEST(ImagingIO, BufferedStreamAgreesWithAPlainModel) {
  // Random seeks, reads and writes of all sizes over an existing file,
  // checked against the same operations on a string.
  testsupport::ScratchFolder dir;
  const std::string name = dir / "model.bin";
  // The fixed seed repeats the same operations on every run, so a failing operation number can be
  // reproduced.
  std::mt19937 rng(5);
  std::string model(40000, '\0');
  for (char& c : model) c = char(rng());
  testsupport::WriteFileBytes(name, model);

  const TIOCallbacks& io = FileIO();
  TFileHandle h(name, omReadWrite);
  Integer pos = 0;
  for (int op = 0; op < 3000; ++op) {
    // About a third of the counts go up to 39999 and span several windows; the rest stay below 40
    // and work mostly inside one.
    const Integer count = Integer(rng() % 3 == 0 ? rng() % 40000 : rng() % 40);
    switch (rng() % 3) {
      case 0: {
        pos = Integer(rng() % (model.size() + 100));
        ASSERT_EQ(io.Seek(h, pos, smFromBeginning), pos);
        break;
      }
      case 1: {
        std::string buf(size_t(count), '\0');
        const Integer want = std::max(0, std::min<Integer>(count, Integer(model.size()) - pos));
        ASSERT_EQ(io.Read(h, buf.data(), count), want) << op;
        ASSERT_EQ(buf.substr(0, size_t(want)), model.substr(size_t(pos), size_t(want))) << op;
        pos += want;
        break;
      }
      default: {
        std::string data(size_t(count), '\0');
        for (char& c : data) c = char(rng());
        ASSERT_EQ(io.Write(h, data.data(), count), count);
        if (size_t(pos) > model.size()) model.resize(size_t(pos), '\0');
        // Only the overlap is replaced but all of the data goes in, so the string grows as the
        // file does: 10 bytes at 95 of 100 replace 5 and leave 105.
        model.replace(size_t(pos), std::min(data.size(), model.size() - size_t(pos)), data);
        pos += count;
        break;
      }
    }
    // Position and size are compared after each step, so a mismatch shows at the operation that
    // caused it.
    ASSERT_EQ(io.Tell(h), pos);
    ASSERT_EQ(static_cast<TBufferedStream*>(h.Handle)->GetSize(), Integer(model.size()));
  }
  h.Close();
  EXPECT_EQ(testsupport::ReadFileBytes(name), model);
}

TEST(ImagingIO, BufferedStreamErrors) {
  testsupport::ScratchFolder dir;
  const std::string name = dir / "e.bin";
  testsupport::WriteFileBytes(name, "abc");
  TFileHandle h(name, omReadOnly);
  try {
    // The file table raises for an unknown origin, whereas the memory table leaves the position
    // alone.
    FileIO().Seek(h, 0, TSeekMode(3));
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message, "TBufferedStream.Seek: invalid origin");
    EXPECT_STREQ(e.ClassName(), "Exception");
  }
  // Before the start of the file nothing is read.
  char buf[4];
  // The seek itself accepts the negative position; the error comes with the read. The memory table
  // returns 0 bytes in this case.
  FileIO().Seek(h, -5, smFromBeginning);
  EXPECT_THROW(FileIO().Read(h, buf, 2), rtl::Exception);

  EXPECT_THROW(FileIO().Open((dir / "missing.bin").c_str(), omReadOnly), rtl::EFOpenError);
  EXPECT_THROW(FileIO().Open((dir / "no/such/folder.bin").c_str(), omCreate), rtl::EFCreateError);
}

TEST(ImagingIO, FailedWritesAreReportedAndCloseFreesEverything) {
  testsupport::ScratchFolder dir;
  const std::string name = dir / "full.bin";
  testsupport::FileSizeLimit limit(20000);  // a disk that fills up
  // A plain handle is used because Close may raise here, and an exception leaving TFileHandle's
  // destructor would end the program.
  TImagingHandle h = FileIO().Open(name.c_str(), omCreate);
  const std::string data(100000, 'x');
  bool raised = false;
  // The failure may surface in the write or only when the close flushes the buffer, so either one
  // satisfies the test.
  try {
    FileIO().Write(h, data.data(), Integer(data.size()));
  } catch (const rtl::Exception&) {
    raised = true;
  }
  try {
    FileIO().Close(h);
  } catch (const rtl::Exception&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
}

TEST(ImagingIO, ReadWriteModeCreatesOrKeeps) {
  testsupport::ScratchFolder dir;
  const std::string name = dir / "rw.txt";
  {
    TFileHandle h(name, omReadWrite);  // missing: created
    WriteLine(FileIO(), h, "one", "\r\n");
    WriteLine(FileIO(), h, "two", "\r\n");
  }
  {
    TFileHandle h(name, omReadWrite);  // existing: kept, written in place
    std::string line;
    ASSERT_TRUE(ReadLine(FileIO(), h, line, true));
    EXPECT_EQ(line, "one");
    // After "one" the position is 4, between CR and LF. Without this seek, "3" would overwrite the
    // LF instead of landing at offset 10.
    FileIO().Seek(h, 0, smFromEnd);
    FileIO().Write(h, "3", 1);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(name), "one\r\ntwo\r\n3");
  {
    // Opening alone empties the file; nothing is written before the scope closes it.
    TFileHandle h(name, omCreate);  // emptied
  }
  EXPECT_EQ(testsupport::ReadFileBytes(name), "");
}

// ---------------------------------------------------------------------------
// Stream table

TEST(ImagingIO, StreamTableUsesTheCallersStream) {
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  const TIOCallbacks& io = StreamIO();
  // The handle is the stream itself, so its contents and position are shared with the caller.
  TImagingHandle h = io.Open(stream, omCreate);
  EXPECT_EQ(h, stream);
  EXPECT_EQ(io.Write(h, "hello world", 11), 11);
  EXPECT_TRUE(io.Eof(h));
  EXPECT_EQ(io.Seek(h, 6, smFromBeginning), 6);
  char buf[8] = {};
  // From offset 6 of 11 only five bytes remain, so the request for eight is cut short.
  EXPECT_EQ(io.Read(h, buf, 8), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(io.Seek(h, -5, smFromEnd), 6);
  EXPECT_EQ(io.Seek(h, 1, smFromCurrent), 7);
  EXPECT_EQ(io.Tell(h), 7);
  EXPECT_EQ(GetInputSize(io, h), 11);
  EXPECT_EQ(io.Tell(h), 7);
  io.Close(h);  // the stream stays the caller's
  EXPECT_EQ(stream->Size(), 11);
  stream->Free();
}

}  // namespace
}  // namespace imaging
