#include "VariantsFuzz.h"

#include <cstdlib>
#include <string>

#include "editors/cxVariants.h"
#include "platform/rtl/Streams.h"

namespace fuzz {

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

struct Stream {
  rtl::TStringStream* S;
  explicit Stream(std::string bytes = std::string()) : S(rtl::Create<rtl::TStringStream>(std::move(bytes))) {}
  ~Stream() { S->Free(); }
};
}  // namespace

int VariantStream(const uint8_t* data, size_t size) {
  Stream in(std::string(reinterpret_cast<const char*>(data), size));
  rtl::Variant v;
  try {
    v = editors::ReadVariantFromStream(in.S);
  } catch (const rtl::EReadError&) {
    return 0;
  }
  // Once written, the tagged form is canonical: it reads back and writes
  // again to the same bytes.
  Stream once;
  editors::WriteVariantToStream(once.S, v);
  once.S->SetPosition(0);
  const rtl::Variant again = editors::ReadVariantFromStream(once.S);
  Stream twice;
  editors::WriteVariantToStream(twice.S, again);
  Check(once.S->DataString() == twice.S->DataString());
  return 0;
}

}  // namespace fuzz
