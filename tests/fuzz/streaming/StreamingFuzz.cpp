#include "StreamingFuzz.h"

#include <cstdlib>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/StreamingFixtures.h"

namespace fuzz {

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

int ObjectStream(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  streamingtest::RegisterSampleClasses();
  {
    streamingtest::TSampleForm* form = rtl::Create<streamingtest::TSampleForm>(nullptr);
    streamingtest::TFreeGuard<streamingtest::TSampleForm> guard{form};
    try {
      streamingtest::ReadComponentBytes(bytes, form);
      streamingtest::WriteComponentBytes(form);
    } catch (const rtl::Exception&) {
    }
  }
  // References that wait for roots that never come go with their form; any
  // left would point at freed objects.
  rtl::GlobalFixupReferences();

  std::string text;
  try {
    text = rtl::ObjectBinaryToText(bytes);
  } catch (const rtl::EReadError&) {
    return 0;
  }
  Check(rtl::ObjectBinaryToText(rtl::ObjectTextToBinary(text)) == text);
  return 0;
}

int ObjectText(const uint8_t* data, size_t size) {
  std::string binary;
  try {
    binary = rtl::ObjectTextToBinary(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const rtl::EParserError&) {
    return 0;
  }
  // What the parser makes is canonical: its text converts back to it.
  Check(rtl::ObjectTextToBinary(rtl::ObjectBinaryToText(binary)) == binary);
  return 0;
}

}  // namespace fuzz
