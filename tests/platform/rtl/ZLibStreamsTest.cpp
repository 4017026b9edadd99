// Reading zlib streams out of another stream: back-to-back streams leave
// the source right after each one, across the 64 KiB read blocks; corrupt
// and cut-off data raise.
#include "platform/rtl/ZLibStreams.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Scope.h"
#include "support/Deflate.h"

namespace {

using namespace rtl;

using testsupport::Deflated;

// Bytes that deflate cannot shrink, so the stream spans several blocks.
std::string Noise(size_t Size, uint32_t Seed) {
  std::string s(Size, '\0');
  for (char& c : s) {
    Seed = Seed * 1103515245u + 12345u;
    c = char(Seed >> 23);
  }
  return s;
}

TOwnedPtr<TMemoryStream> StreamOf(const std::string& Bytes) {
  auto stream = CreateOwned<TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), NativeInt(Bytes.size()));
  stream->SetPosition(0);
  return stream;
}

// A source in memory is inflated in place, any other one read in blocks.
TOwnedPtr<TStream> SourceOf(const std::string& Bytes, bool InMemory) {
  if (InMemory) return TOwnedPtr<TStream>(StreamOf(Bytes).release());
  return TOwnedPtr<TStream>(CreateOwned<TStringStream>(Bytes).release());
}

std::string ReadAll(TStream* Stream) {
  std::string out;
  char buffer[1000];
  for (Integer got; (got = Stream->Read(buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(got));
  return out;
}

TEST(DecompressionStream, BackToBackStreamsLeaveTheSourceAfterEach) {
  for (const bool inMemory : {true, false})
  for (const size_t firstSize : {size_t(10), size_t(200000)}) {
    SCOPED_TRACE(inMemory ? "memory source" : "other source");
    const std::string first = Noise(firstSize, 1), second = "second " + Noise(100, 2);
    const std::string deflated = Deflated(first);
    const auto source = SourceOf(deflated + Deflated(second) + "tail", inMemory);
    {
      auto inflating = CreateOwned<TDecompressionStream>(source.get());
      EXPECT_EQ(ReadAll(inflating.get()), first);
      EXPECT_TRUE(inflating->Finished());
      EXPECT_EQ(inflating->Position(), Int64(first.size()));
    }
    EXPECT_EQ(source->Position(), Int64(deflated.size())) << firstSize;
    {
      auto inflating = CreateOwned<TDecompressionStream>(source.get());
      std::string head(7, '\0');
      inflating->ReadBuffer(head.data(), 7);
      EXPECT_EQ(head, "second ");
      inflating->Seek(Int64(50), soCurrent);
      EXPECT_EQ(inflating->Position(), 57);
      EXPECT_EQ(ReadAll(inflating.get()), second.substr(57));
    }
    EXPECT_EQ(ReadAll(source.get()), "tail");
  }
}

// Compressed bytes read ahead belong to the stream: the source may change,
// or let its memory go, between reads.
TEST(DecompressionStream, WhatWasReadAheadStaysWhenTheSourceChanges) {
  const std::string plain = Noise(3000, 4);
  const auto source = StreamOf(Deflated(plain));
  auto inflating = CreateOwned<TDecompressionStream>(source.get());
  std::string head(10, '\0');
  inflating->ReadBuffer(head.data(), 10);
  source->Clear();
  EXPECT_EQ(head + ReadAll(inflating.get()), plain);
}

TEST(DecompressionStream, CorruptOrCutOffDataRaises) {
  const std::string deflated = Deflated(Noise(5000, 3));
  std::string corrupt = deflated;
  corrupt[0] = 0x79;  // a header whose check bits fail
  std::string badChecksum = deflated;
  badChecksum.back() ^= 1;
  for (const std::string& bytes : {corrupt, deflated.substr(0, deflated.size() / 2), deflated.substr(0, deflated.size() - 2),
                                   badChecksum, std::string()}) {
    for (const bool inMemory : {true, false}) {
      const auto source = SourceOf(bytes, inMemory);
      auto inflating = CreateOwned<TDecompressionStream>(source.get());
      EXPECT_THROW(ReadAll(inflating.get()), EDecompressionError) << bytes.size() << " " << inMemory;
    }
  }
}

TEST(DecompressionStream, OnlyReadsForward) {
  const auto source = StreamOf(Deflated("abcdef"));
  auto inflating = CreateOwned<TDecompressionStream>(source.get());
  EXPECT_THROW(inflating->Write("x", 1), EDecompressionError);
  inflating->Seek(Int64(2), soBeginning);
  EXPECT_THROW(inflating->Seek(Int64(1), soBeginning), EDecompressionError);
  EXPECT_THROW(inflating->Seek(Int64(0), soEnd), EDecompressionError);
  EXPECT_EQ(ReadAll(inflating.get()), "cdef");
}

}  // namespace
