/*
 * Checks the zlib wrappers against data that zlib itself packs here at run time. Helpers build the
 * input: a plain stream, one that needs a preset dictionary, and a long repeatable text. Most
 * tests lay such bytes in a source stream, read them back through a decompressing stream and
 * compare output, error text or the source's final position. Errors are compared by exact message,
 * so a changed wording fails a test. Unless a test hands over ownership, it frees the
 * decompressing stream first and the source after it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "controls/JclCompression.h"

using namespace controls;

namespace {

std::string Deflate(const std::string& data) {
  // compressBound gives the worst case, so one call fits; compress2 then overwrites size with the
  // real length, to which the string is cut.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), 9);
  out.resize(size);
  return out;
}

// A zlib stream made against a preset dictionary: its header asks for it.
std::string WithDictionary(const std::string& data) {
  // The zeroed struct matters: deflateInit reads the allocator fields, and null ones select zlib's
  // own allocator.
  z_stream z{};
  deflateInit(&z, 9);
  const std::string dictionary = "0123456789,";
  // Has to come after deflateInit and before the first deflate call, since the header written
  // there carries the dictionary flag and checksum.
  deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size()));
  // Room for the whole result, which lets the single Z_FINISH call below complete the stream.
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Repeatable text of roughly 78,000 bytes, far more than one read chunk. It starts "0\n37,74,": a
// newline follows each i divisible by 9, a comma the others.
std::string Sample() {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += std::to_string(i * 37 % 1013) + (i % 9 ? "," : "\n");
  return s;
}

// Gives back the message f raised, or a fixed text that matches no expected one, so a missing
// error shows up as a failed comparison. Exceptions of another type pass through.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EJclCompressionError& e) {
    return e.Message;
  }
  return "no EJclCompressionError";
}

// Tells when it is freed.
class TWatchedStream : public rtl::TMemoryStream {
  RTL_DECLARE_CLASS(TWatchedStream, rtl::TMemoryStream)
 public:
  // Must point at a live bool before the stream is freed, because Destruct writes through it.
  bool* Freed = nullptr;

 protected:
  void Destruct() override {
    *Freed = true;
    inherited::Destruct();
  }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TWatchedStream)

namespace {

TEST(ZLibCheck, NegativeResultsRaiseZlibsVerdict) {
  EXPECT_EQ(ZLibCheck(0), 0);
  EXPECT_EQ(ZLibCheck(Z_STREAM_END), Z_STREAM_END);
  // Z_NEED_DICT is positive and yet raises, unlike Z_STREAM_END above; -7 lies beyond zlib's own
  // codes and takes the fallback text with the number in it.
  const std::pair<int, const char*> cases[] = {
      {-1, "zlib returned: ERRNO"},        {-2, "zlib returned: Stream error"},
      {-3, "zlib returned: data error"},   {-4, "zlib returned: memory error"},
      {-5, "zlib returned: buffer error"}, {-6, "zlib returned: version error"},
      {-7, "zLib returned: unknown error (-7)"},
      // Not progress either: no reader here has a dictionary to give.
      {Z_NEED_DICT, "zlib returned: need dictionary"},
  };
  // The init capture copies the code, as C++17 lambdas cannot capture a structured binding
  // directly.
  for (const auto& [code, text] : cases) EXPECT_EQ(MessageOf([code = code] { ZLibCheck(code); }), text);
}

TEST(JclCompressionStream, TheBaseSupportsNothing) {
  rtl::TMemoryStream* source = rtl::Create<rtl::TMemoryStream>();
  TJclCompressionStream* s = rtl::Create<TJclCompressionStream>(source);
  char b[4];
  EXPECT_EQ(MessageOf([&] { s->Read(b, 4); }), "read is not an supported operation.");
  EXPECT_EQ(MessageOf([&] { s->Write(b, 4); }), "write is not an supported operation.");
  EXPECT_EQ(MessageOf([&] { s->Seek(rtl::Int64(0), rtl::soCurrent); }), "seek is not an supported operation.");
  EXPECT_EQ(MessageOf([&] { s->Reset(); }), "reset is not an supported operation.");
  EXPECT_EQ(s->BufferSize(), 131072u);
  EXPECT_EQ(s->FormatName(), "");
  s->Free();
  source->Free();
}

TEST(JclZLibDecompressStream, InflatesInChunksAndLeavesTheSourceAfterTheStream) {
  const std::string data = Sample();
  const std::string packed = Deflate(data);
  rtl::TMemoryStream* source = rtl::Create<rtl::TMemoryStream>();
  source->WriteBuffer(packed.data(), rtl::NativeInt(packed.size()));
  // Bytes behind the packed data, which a refill may read ahead into; the position check at the
  // end demands that they are left unread for the next reader.
  source->WriteBuffer("TRAILER", 7);
  source->SetPosition(0);

  TJclZLibDecompressStream* z = rtl::Create<TJclZLibDecompressStream>(source, false, 15);
  z->SetBufferSize(97);  // many refills of the input
  int progress = 0;
  struct TCounter : rtl::TObject {
    int* N;
    void Tick(rtl::TObject*) { ++*N; }
  } counter;
  counter.N = &progress;
  z->OnProgress = rtl::TNotifyEvent(&counter, &TCounter::Tick);
  std::string out;
  char chunk[1000];
  rtl::Integer n;
  while ((n = z->Read(chunk, sizeof chunk)) > 0) {
    out.append(chunk, size_t(n));
    // A seek by 0 from the current position is allowed and reports the bytes inflated so far; the
    // seek by 1 further down raises.
    EXPECT_EQ(z->Seek(rtl::Int64(0), rtl::soCurrent), rtl::Int64(out.size()));
  }
  EXPECT_EQ(out, data);
  EXPECT_EQ(z->Read(chunk, sizeof chunk), 0);
  EXPECT_GT(progress, 0);
  EXPECT_EQ(MessageOf([&] { z->Seek(rtl::Int64(1), rtl::soCurrent); }), "seek is not an supported operation.");
  EXPECT_EQ(z->FormatExtensions(), "*.z;*.taz");
  EXPECT_EQ(z->FormatName(), "Z archive");
  EXPECT_EQ(z->FormatSubExtensions(), ".taz=.tar");
  z->Free();
  EXPECT_EQ(source->Position(), rtl::Int64(packed.size()));
  source->Free();
}

TEST(JclZLibDecompressStream, CorruptAndCutDataRaise) {
  const std::string packed = Deflate(Sample());
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x55;
  // Cutting 10 bytes removes the 4-byte checksum and the end of the deflate data. "not zlib at
  // all" already fails at the header: 'n' is 0x6E, whose low four bits are 14 where deflate needs
  // 8.
  const std::pair<std::string, const char*> cases[] = {
      {corrupt, "zlib returned: data error"},
      {packed.substr(0, packed.size() - 10), "Compressed data is truncated"},
      {"", "Compressed data is truncated"},
      {"not zlib at all", "zlib returned: data error"},
      {WithDictionary(Sample()), "zlib returned: need dictionary"},
  };
  for (const auto& [bytes, text] : cases) {
    rtl::TStringStream* source = rtl::Create<rtl::TStringStream>(bytes);
    TJclZLibDecompressStream* z = rtl::Create<TJclZLibDecompressStream>(source, false, 15);
    EXPECT_EQ(MessageOf([&] {
                char chunk[1024];
                // Reads to the end, because damage in the middle may only surface after some good
                // chunks.
                while (z->Read(chunk, sizeof chunk) > 0) {
                }
              }),
              text);
    z->Free();
    source->Free();
  }
}

TEST(JclZLibDecompressStream, FreesTheSourceItOwns) {
  bool freed = false;
  TWatchedStream* source = rtl::Create<TWatchedStream>();
  source->Freed = &freed;
  // Freed without a single read: the true argument alone makes the stream free its source.
  rtl::Create<TJclZLibDecompressStream>(source, true, 15)->Free();
  EXPECT_TRUE(freed);
}

// The work buffer changed between reads keeps the input not yet inflated;
// a progress handler that frees the stream ends the read with what it made.
TEST(JclZLibDecompressStream, ABufferChangedOrAStreamFreedBetweenReads) {
  const std::string data = Sample();
  const std::string packed = Deflate(data);
  // A size of 0 is set first and then replaced by 50; 10 and 200000 are set twice, so repeating
  // the same size is covered too.
  for (rtl::Cardinal size : {0u, 10u, 200000u}) {
    rtl::TStringStream* source = rtl::Create<rtl::TStringStream>(packed);
    TJclZLibDecompressStream* z = rtl::Create<TJclZLibDecompressStream>(source, false, 15);
    char chunk[100];
    std::string out(chunk, size_t(z->Read(chunk, sizeof chunk)));
    z->SetBufferSize(size);
    z->SetBufferSize(size ? size : 50);
    rtl::Integer n;
    while ((n = z->Read(chunk, sizeof chunk)) > 0) out.append(chunk, size_t(n));
    EXPECT_EQ(out, data) << size;
    z->Free();
    EXPECT_EQ(source->Position(), rtl::Int64(packed.size())) << size;
    source->Free();
  }

  struct TFreeing : rtl::TObject {
    TJclZLibDecompressStream* Z = nullptr;
    // Frees the stream while its own Read is still running, and clears Z, which the test checks
    // afterwards.
    void Progress(rtl::TObject*) { rtl::FreeAndNil(Z); }
  } freeing;
  rtl::TStringStream* source = rtl::Create<rtl::TStringStream>(packed);
  freeing.Z = rtl::Create<TJclZLibDecompressStream>(source, false, 15);
  // With 50 input bytes per refill, progress is reported before 5000 bytes are out, so the read
  // ends short and n counts only the bytes made until then.
  freeing.Z->SetBufferSize(50);
  freeing.Z->OnProgress = rtl::TNotifyEvent(&freeing, &TFreeing::Progress);
  std::string chunk(5000, '\0');
  const rtl::Integer n = freeing.Z->Read(chunk.data(), 5000);
  EXPECT_EQ(freeing.Z, nullptr);
  EXPECT_LT(n, 5000);
  EXPECT_EQ(chunk.substr(0, size_t(n)), data.substr(0, size_t(n)));
  source->Free();
}

}  // namespace
