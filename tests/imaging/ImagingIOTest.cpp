#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/ImagingIO.h"

namespace imaging {
namespace {

// A memory handle over a copy of Text.
struct TMemoryFixture {
  std::string Bytes;
  TMemoryIORec Rec;
  explicit TMemoryFixture(std::string text) : Bytes(std::move(text)) {
    Rec.Data = reinterpret_cast<Byte*>(Bytes.data());
    Rec.Size = Integer(Bytes.size());
  }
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
  EXPECT_EQ(io.Seek(h, -3, smFromEnd), 7);
  EXPECT_EQ(io.Read(h, buf, 10), 3);  // cut at the end
  EXPECT_TRUE(io.Eof(h));
  EXPECT_EQ(io.Read(h, buf, 1), 0);
  EXPECT_EQ(io.Seek(h, -2, smFromCurrent), 8);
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
  EXPECT_EQ(GetInputSize(MemoryIO(), h), 300);
  EXPECT_EQ(MemoryIO().Tell(h), 17);
}

TEST(ImagingIO, ReadLineSequence) {
  TMemoryFixture m("first\nsecond\n\nlast\n");
  TImagingHandle h = m.Handle();
  std::string line;
  ASSERT_TRUE(ReadLine(MemoryIO(), h, line, false));
  EXPECT_EQ(line, "first");
  EXPECT_EQ(MemoryIO().Tell(h), 6);
  ASSERT_TRUE(ReadLine(MemoryIO(), h, line, false));
  EXPECT_EQ(line, "second");
  EXPECT_EQ(MemoryIO().Tell(h), 13);  // just after the first line-end byte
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
    EXPECT_EQ(line, std::string("ab\x01" "c", 4));
  }
  {
    // A line is given up after 1024 bytes, the byte after its end included.
    TMemoryFixture m(std::string(1023, 'q') + "\nz");
    TImagingHandle h = m.Handle();
    EXPECT_FALSE(ReadLine(MemoryIO(), h, line, false));
    EXPECT_EQ(MemoryIO().Tell(h), 0);
    TMemoryFixture shorter(std::string(1022, 'q') + "\nz");
    TImagingHandle h2 = shorter.Handle();
    ASSERT_TRUE(ReadLine(MemoryIO(), h2, line, false));
    EXPECT_EQ(line.size(), 1022u);
  }
}

TEST(ImagingIO, WriteLineWritesTextAndEnding) {
  TMemoryFixture m(std::string(10, '.'));
  TImagingHandle h = m.Handle();
  WriteLine(MemoryIO(), h, "abc", "\r\n");
  EXPECT_EQ(m.Bytes, "abc\r\n.....");
}

}  // namespace
}  // namespace imaging
