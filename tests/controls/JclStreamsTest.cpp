#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/JclStreams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "support/ExternalTool.h"

using namespace controls;

namespace {

// A stream over a string that counts its reads; Write may be told to take
// fewer bytes than offered, as a full disk does.
class TBytesStream : public TJclStream {
  RTL_DECLARE_CLASS(TBytesStream, TJclStream)
 public:
  explicit TBytesStream(std::string bytes = std::string()) : Bytes(std::move(bytes)) {}
  using inherited::Seek;
  rtl::Integer Read(void* buffer, rtl::Integer count) override {
    ++Reads;
    if (Pos >= FailAt) throw rtl::EReadError("Stream read error");
    const rtl::Integer n = rtl::Integer(std::min<size_t>(size_t(count), Bytes.size() - Pos));
    std::memcpy(buffer, Bytes.data() + Pos, size_t(n));
    Pos += size_t(n);
    return n;
  }
  rtl::Integer Write(const void* buffer, rtl::Integer count) override {
    const rtl::Integer n = count > WriteLimit ? WriteLimit : count;
    Bytes.append(static_cast<const char*>(buffer), size_t(n));
    return n;
  }
  std::string Bytes;
  size_t Pos = 0;
  int Reads = 0;
  size_t FailAt = size_t(-1);  // reads from here on raise
  rtl::Integer WriteLimit = 0x7FFFFFFF;
};

// Answers its 64-bit seeks with a fixed position.
class TFarStream : public TBytesStream {
  RTL_DECLARE_CLASS(TFarStream, TBytesStream)
 public:
  using inherited::Seek;
  rtl::Int64 Seek(rtl::Int64, rtl::TSeekOrigin) override { return Answer; }
  rtl::Int64 Answer = 0;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TBytesStream)
RTL_IMPLEMENT_CLASS(TFarStream)

namespace {

TEST(JclStream, SeeksAnswerMinusOneUnlessADescendantKnowsBetter) {
  TBytesStream* plain = rtl::Create<TBytesStream>("abc");
  EXPECT_EQ(plain->Seek(rtl::Int64(0), rtl::soBeginning), -1);
  EXPECT_EQ(plain->Seek(rtl::Integer(0), rtl::soFromCurrent), -1);
  plain->Free();

  TFarStream* far = rtl::Create<TFarStream>();
  struct Case {
    rtl::Int64 Answer;
    rtl::Word Origin;
    rtl::Integer Expected;
  };
  const Case cases[] = {
      {10, rtl::soFromBeginning, 10}, {10, rtl::soFromEnd, 10},     {10, 3, -1},
      {0x7FFFFFFF, 1, 0x7FFFFFFF},    {0x80000000LL, 1, -1},        {-5, 0, -1},
  };
  for (const Case& c : cases) {
    far->Answer = c.Answer;
    EXPECT_EQ(far->Seek(rtl::Integer(0), c.Origin), c.Expected) << c.Answer << " origin " << c.Origin;
  }
  far->Free();
}

TEST(CopyStreamData, StopsAfterTheFirstShortRead) {
  struct Case {
    size_t Length;
    rtl::Integer BufferSize;
    int Reads;
  };
  // Exactly two buffers need a third read that returns nothing.
  const Case cases[] = {{200, 100, 3}, {250, 100, 3}, {99, 100, 1}, {0, 100, 1}, {5000, 0, 2}};
  for (const Case& c : cases) {
    std::string bytes(c.Length, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    TBytesStream* source = rtl::Create<TBytesStream>(bytes);
    TBytesStream* dest = rtl::Create<TBytesStream>();
    EXPECT_EQ(CopyStreamData(source, dest, c.BufferSize), rtl::Int64(c.Length));
    EXPECT_EQ(source->Reads, c.Reads) << c.Length;
    EXPECT_EQ(dest->Bytes, bytes);
    source->Free();
    dest->Free();
  }
}

TEST(CopyStreamData, AShortWriteRaises) {
  TBytesStream* source = rtl::Create<TBytesStream>(std::string(300, 'x'));
  TBytesStream* dest = rtl::Create<TBytesStream>();
  dest->WriteLimit = 50;
  EXPECT_THROW(CopyStreamData(source, dest, 100), rtl::EWriteError);
  source->Free();
  dest->Free();
}

TEST(JclStream, CopiesToAndFromFiles) {
  testsupport::ScratchFolder tmp;
  const std::string bytes(10000, 'q');
  TBytesStream* source = rtl::Create<TBytesStream>(bytes);
  EXPECT_EQ(source->CopyToFile(tmp / "f.bin", 4096), 10000);
  EXPECT_EQ(testsupport::ReadFileBytes(tmp / "f.bin"), bytes);
  source->Free();

  TBytesStream* dest = rtl::Create<TBytesStream>();
  EXPECT_EQ(dest->CopyFromFile(tmp / "f.bin", 3000), 10000);
  EXPECT_EQ(dest->Bytes, bytes);
  EXPECT_THROW(dest->CopyFromFile(tmp / "missing.bin"), rtl::EFOpenError);
  dest->Free();
}

// A copy that fails part way, from its source or on a full disk, leaves the
// old file whole and nothing beside it.
TEST(JclStream, AFailedCopyToFileLeavesTheOldFileWhole) {
  testsupport::ScratchFolder tmp;
  const std::string old(5000, 'o');
  const std::string target = tmp / "f.bin";
  testsupport::WriteFileBytes(target, old);

  TBytesStream* source = rtl::Create<TBytesStream>(std::string(20000, 'n'));
  source->FailAt = 8192;
  EXPECT_THROW(source->CopyToFile(target, 4096), rtl::EReadError);
  EXPECT_EQ(testsupport::ReadFileBytes(target), old);

  source->Pos = 0;
  source->FailAt = size_t(-1);
  rtl::SetFileWriteHook([](rtl::THandle, rtl::Integer count) { return count / 2; });
  EXPECT_THROW(source->CopyToFile(target, 4096), rtl::EWriteError);
  rtl::SetFileWriteHook(nullptr);
  EXPECT_EQ(testsupport::ReadFileBytes(target), old);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"f.bin"});

  // A whole copy replaces it; a folder that is not there is no file.
  source->Pos = 0;
  EXPECT_EQ(source->CopyToFile(target, 4096), 20000);
  EXPECT_EQ(testsupport::ReadFileBytes(target), source->Bytes);
  EXPECT_THROW(source->CopyToFile(tmp / "none/f.bin"), rtl::EFCreateError);
  source->Free();
}

// Streams copy to and from each other; a target that cannot be a file
// (no name, a name too long for its temporary beside it, a folder in its
// place) raises and leaves nothing behind.
TEST(JclStream, CopiesBetweenStreamsAndRefusesTargetsThatCannotBeFiles) {
  TBytesStream* source = rtl::Create<TBytesStream>(std::string(7000, 's'));
  TBytesStream* dest = rtl::Create<TBytesStream>();
  EXPECT_EQ(source->CopyToStream(dest, 1000), 7000);
  EXPECT_EQ(dest->Bytes, source->Bytes);
  TBytesStream* back = rtl::Create<TBytesStream>();
  EXPECT_EQ(back->CopyFromStream(dest, 0), 7000);
  EXPECT_EQ(back->Bytes, source->Bytes);
  back->Free();
  dest->Free();

  testsupport::ScratchFolder tmp;
  const std::string folder = tmp / "sub";
  std::filesystem::create_directory(folder);
  for (const std::string& target : {tmp.Path(), tmp / std::string(250, 'n'), folder}) {
    SCOPED_TRACE(target.size() > 80 ? std::string("long name") : target);
    source->Pos = 0;
    EXPECT_THROW(source->CopyToFile(target), rtl::EFCreateError);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"sub"});
  source->Free();
}

}  // namespace
