/*
 * Rebuilds live components from the binary form of an object stream. ReadRootComponent and
 * ReadComponents set up root, owner and loaded list; ReadComponent finds or makes one component
 * and hands the reader to its ReadState, while ReadData reads properties and then children.
 * References by name queue in FFixups until the read that opened the queue ends, and those still
 * without a target move to a global list. Bytes pass through one buffer, so the stream itself may
 * stand ahead of the logical position. FPropName and FNamePath carry the current property and
 * place, for custom data and for messages.
 */
#include "platform/rtl/Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/FilerFormat.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"

RTL_IMPLEMENT_CLASS(rtl::TReader)

namespace rtl {

using detail::TFreeGuard;

namespace {

// A property error already described ("Error reading ..."): it passes the
// property levels it is nested in unchanged, and OnError hears of it once.
class EPropertyReadError : public EReadError {
 public:
  using EReadError::EReadError;
  // The base class's name is reported, so code that shows ClassName sees no difference between the
  // two types.
  const char* ClassName() const noexcept override { return "EReadError"; }
  // Set before the handler is asked; an enclosing ReadProperty that catches the same error sees it
  // and rethrows without asking again.
  bool Offered = false;
};

[[noreturn]] void StreamReadError() { throw EReadError("Stream read error"); }
[[noreturn]] void InvalidStreamFormat() { throw EReadError("Invalid stream format"); }

// Data read in pieces of this size, so a length in a damaged stream
// allocates no more than the stream really holds.
constexpr size_t kChunk = 64 * 1024;

}  // namespace

// One reference by name that waits for its target. Instance holds the property and may be a nested
// object or a collection item, so the component being read at that moment is kept separately in
// Component.
struct TReader::TFixup {
  TPersistent* Instance;
  const TPropInfo* PropInfo;
  std::string Name;
  // The lookup root at the time of reading. FLookupRoot changes as inline components are entered
  // and left, so it cannot be asked again when the reference is resolved.
  TComponent* Root;
  TComponent* Component;
  std::string Where;  // "Button1.PopupMenu", for messages
};

// Counts how deep values and objects nest; a damaged stream cannot recurse
// the reader into a stack overflow.
class TReader::TNesting {
 public:
  explicit TNesting(TReader* reader) : FReader(reader) {
    // A constructor that throws gets no destructor call, so the count is taken back here by hand;
    // otherwise each refusal would leave the reader one level deeper for good.
    if (++FReader->FNesting > kMaxNesting) {
      --FReader->FNesting;
      throw EReadError("Invalid stream format: objects or values nested too deeply");
    }
  }
  ~TNesting() { --FReader->FNesting; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

 private:
  TReader* FReader;
};

TReader::TReader(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize), FBuffer(size_t(FBufSize)) {}

TReader::~TReader() = default;

void TReader::Destruct() {
  // The stream stands just after what was read, not after the read-ahead.
  if (FStream && FBufEnd > FBufPos) FStream->Seek(Int64(FBufPos) - FBufEnd, soCurrent);
  FBufPos = FBufEnd = 0;
  inherited::Destruct();
}

// ------------------------------------------------------------ bytes

void TReader::ReadBuffer() {
  // Called with the buffer used up, since it overwrites what was there. A short read is fine:
  // FBufEnd is the number of bytes that really came.
  FBufEnd = FStream->Read(FBuffer.data(), FBufSize);
  FBufPos = 0;
  if (FBufEnd <= 0) {
    // A negative result becomes an empty buffer, so a later read tries the stream again and does
    // not take stale bytes.
    FBufEnd = 0;
    StreamReadError();
  }
}

uint8_t TReader::ReadByte() {
  if (FBufPos == FBufEnd) ReadBuffer();
  return uint8_t(FBuffer[size_t(FBufPos++)]);
}

// Leaves FBufPos alone, so the next ReadByte returns the same byte. At the end of the stream it
// raises, which is what stops the EndOfList loops on a truncated stream.
uint8_t TReader::PeekByte() {
  if (FBufPos == FBufEnd) ReadBuffer();
  return uint8_t(FBuffer[size_t(FBufPos)]);
}

// Copies across refills: with 4 bytes left in the buffer and 10 asked for, it takes 4, refills and
// takes 6. A Count of zero touches neither buffer nor stream.
void TReader::Read(void* Buf, Integer Count) {
  auto* out = static_cast<char*>(Buf);
  while (Count > 0) {
    if (FBufPos == FBufEnd) ReadBuffer();
    const Integer n = std::min(Count, FBufEnd - FBufPos);
    std::memcpy(out, FBuffer.data() + FBufPos, size_t(n));
    FBufPos += n;
    out += n;
    Count -= n;
  }
}

// Grows the result one kChunk at a time and fills each piece before the next is allocated. 150000
// bytes come as 65536, 65536 and 18928; a huge length over a short stream fails in the first piece
// that cannot be filled.
std::string TReader::ReadBytes(size_t Count) {
  std::string result;
  while (result.size() < Count) {
    const size_t n = std::min(Count - result.size(), kChunk);
    const size_t old = result.size();
    result.resize(old + n);
    Read(result.data() + old, Integer(n));
  }
  return result;
}

// The stream's position less the bytes buffered but not yet consumed: with the stream at 4096,
// FBufEnd 4096 and FBufPos 100, the answer is 100.
Int64 TReader::Position() { return FStream->Position() - (FBufEnd - FBufPos); }

// The buffer is dropped even when Value lies inside it, because its contents no longer match the
// place where the stream now stands.
void TReader::SetPosition(Int64 Value) {
  FStream->SetPosition(Value);
  FBufPos = FBufEnd = 0;
}

// Gives the read-ahead back so that other code can go on reading the stream directly. With 4096
// bytes buffered and 100 consumed it seeks by 100 - 4096 = -3996.
void TReader::FlushBuffer() {
  if (FBufEnd > FBufPos) FStream->Seek(Int64(FBufPos) - FBufEnd, soCurrent);
  FBufPos = FBufEnd = 0;
}

// ------------------------------------------------------------ values

void TReader::PropValueError() { throw EReadError("Invalid property value"); }

TValueType TReader::NextValue() { return TValueType(PeekByte()); }

TValueType TReader::ReadValue() { return TValueType(ReadByte()); }

// The tag is consumed even when it is the wrong one, so a caller that wants to recover has to
// return to a position it saved earlier.
void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) PropValueError();
}

// Only peeks. After the loop the terminator is still unread, and ReadListEnd has to take it.
bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, FilerSignature, 4) != 0) InvalidStreamFormat();
}

// A high half of 0xF marks a prefix; any other byte is the length of the class name and stays
// unread. 0xF5 gives the flag bits 5, while 0x06 means no flags and a class name of six
// characters. AChildPos is written only with ffChildPos, so callers set it beforehand.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
  Flags = {};
  if ((PeekByte() & 0xF0) != 0xF0) return;
  const uint8_t prefix = ReadByte();
  // Only the low three bits are flags; a prefix with the fourth set is refused.
  if (prefix & 0x08) InvalidStreamFormat();
  Flags = TFilerFlags::FromBits(prefix & 0x07);
  if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
}

// One length byte and then the characters, with no type tag, so at most 255 of them. Length 0
// gives the empty string, which also ends the names of a set.
std::string TReader::ReadStr() {
  const uint8_t length = ReadByte();
  std::string s(length, '\0');
  Read(s.data(), length);
  return s;
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
  }
}

// The value must be exactly one byte long after any conversion to the system code page; an empty
// string is refused like a longer one.
char TReader::ReadChar() {
  const std::string s = ReadString();
  if (s.size() != 1) PropValueError();
  return s[0];
}

// Takes an integer of any stored width. The casts carry the sign up, so a vaInt8 byte of 0xFF
// gives -1 and not 255.
Integer TReader::ReadInteger() {
  unsigned char b[8];
  switch (ReadValue()) {
    case vaInt8:
      Read(b, 1);
      return int8_t(b[0]);
    case vaInt16:
      Read(b, 2);
      return int16_t(detail::GetLE(b, 2));
    case vaInt32:
      Read(b, 4);
      return int32_t(detail::GetLE(b, 4));
    case vaInt64: {
      Read(b, 8);
      const Int64 v = Int64(detail::GetLE(b, 8));
      // A 64-bit value is accepted if it fits in 32 bits and is refused, not truncated, if it does
      // not.
      if (v < INT32_MIN || v > INT32_MAX) PropValueError();
      return Integer(v);
    }
    default:
      PropValueError();
  }
}

Int64 TReader::ReadInt64() {
  // The narrower tags, and the error for a tag that is no integer, are left to ReadInteger, which
  // reads the tag itself; hence the peek.
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  unsigned char b[8];
  Read(b, 8);
  return Int64(detail::GetLE(b, 8));
}

Extended TReader::ReadFloat() {
  unsigned char b[10];
  // Peeks, because the integer cases pass on to ReadInt64, which expects the tag still unread. The
  // other cases consume it themselves.
  switch (NextValue()) {
    case vaExtended:
      ReadValue();
      Read(b, 10);
      return detail::DecodeExtended(b);
    case vaDouble:
    case vaDate:
      ReadValue();
      Read(b, 8);
      return detail::BitsDouble(detail::GetLE(b, 8));
    case vaSingle:
      ReadValue();
      Read(b, 4);
      return detail::BitsFloat(uint32_t(detail::GetLE(b, 4)));
    case vaCurrency:
      ReadValue();
      Read(b, 8);
      // Currency is stored as a whole number of ten-thousandths: 12345 stands for 1.2345.
      return Extended(Int64(detail::GetLE(b, 8))) / 10000;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      return Extended(ReadInt64());
    default:
      ReadValue();
      PropValueError();
  }
}

Single TReader::ReadSingle() {
  // A stored single is taken straight from its bits; any other number goes through ReadFloat and
  // is narrowed.
  if (NextValue() != vaSingle) return Single(ReadFloat());
  ReadValue();
  unsigned char b[4];
  Read(b, 4);
  return detail::BitsFloat(uint32_t(detail::GetLE(b, 4)));
}

Double TReader::ReadDouble() {
  if (NextValue() != vaDouble) return Double(ReadFloat());
  ReadValue();
  unsigned char b[8];
  Read(b, 8);
  return detail::BitsDouble(detail::GetLE(b, 8));
}

// Returns the scaled integer and not the amount, so callers divide by 10000. A stored currency is
// taken as it is, without a pass through floating point.
Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    unsigned char b[8];
    Read(b, 8);
    return Currency(detail::GetLE(b, 8));
  }
  // Rounds to the nearest ten-thousandth, where a plain cast would cut off: 1.23456 gives 12345.6
  // and so 12346.
  const Extended scaled = std::round(ReadFloat() * 10000);
  // Written as a negated "less than" so that NaN fails too. The bound lies just under 2^63, which
  // keeps the cast below in range.
  if (!(std::fabs(scaled) < 9.2e18L)) PropValueError();
  return Currency(scaled);
}

TDateTime TReader::ReadDate() {
  if (NextValue() != vaDate) return TDateTime(ReadFloat());
  ReadValue();
  unsigned char b[8];
  Read(b, 8);
  return detail::BitsDouble(detail::GetLE(b, 8));
}

// The reserved words have tags of their own and no text in the stream. Giving them their spelling
// lets a Boolean property look up "True" among its type's names like any other enumeration.
std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: PropValueError();
  }
}

namespace {

// The four-byte little-endian count before long strings and binary data. For a wide string it
// counts 16-bit units, so callers double it to get bytes.
uint32_t ReadLength(TReader* reader) {
  unsigned char b[4];
  reader->Read(b, 4);
  return uint32_t(detail::GetLE(b, 4));
}

}  // namespace

// Whatever form the text was stored in, the result is in the system code page. ReadWideString is
// the one that keeps characters outside it.
std::string TReader::ReadString() {
  switch (ReadValue()) {
    case vaString:
      return ReadStr();
    case vaLString:
      return ReadBytes(ReadLength(this));
    case vaUTF8String:
      return Utf8ToAnsi(ReadBytes(ReadLength(this)));
    case vaWString: {
      const std::string bytes = ReadBytes(size_t(ReadLength(this)) * 2);
      std::u16string wide(bytes.size() / 2, u'\0');
      // Units are put together from two little-endian bytes each, so the result does not depend on
      // the byte order of the machine.
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = char16_t(detail::GetLE(bytes.data() + 2 * i, 2));
      return Utf16ToAnsi(wide);
    }
    default:
      PropValueError();
  }
}

std::u16string TReader::ReadWideString() {
  // Wide and UTF-8 text is converted without passing through the system code page. The remaining
  // string forms, and the error for other tags, are left to ReadString.
  switch (NextValue()) {
    case vaWString: {
      ReadValue();
      const std::string bytes = ReadBytes(size_t(ReadLength(this)) * 2);
      std::u16string wide(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = char16_t(detail::GetLE(bytes.data() + 2 * i, 2));
      return wide;
    }
    case vaUTF8String: {
      ReadValue();
      std::u32string cps;
      // Malformed UTF-8 is refused as an invalid value.
      if (!detail::DecodeUtf8(ReadBytes(ReadLength(this)), cps)) PropValueError();
      return detail::CodePointsToUtf16(cps);
    }
    default:
      return AnsiToUtf16(ReadString());
  }
}

// Chooses by the tag without consuming it, as each reader called below takes its own. vaNil gives
// an empty Variant and vaNull gives Null; a list becomes an array, its elements read by recursion.
Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case vaNil:
      ReadValue();
      return Variant();
    case vaNull:
      ReadValue();
      return Null();
    // The casts select the Variant constructor, so the variant is built from the width that was
    // stored: a vaInt8 from an int8_t, not from an Integer.
    case vaInt8: return Variant(int8_t(ReadInteger()));
    case vaInt16: return Variant(int16_t(ReadInteger()));
    case vaInt32: return Variant(int32_t(ReadInteger()));
    case vaInt64: return Variant(static_cast<long long>(ReadInt64()));
    case vaExtended: return Variant(double(ReadFloat()));
    case vaSingle: return Variant(ReadSingle());
    case vaDouble: return Variant(ReadDouble());
    case vaCurrency: return Variant::FromCurrency(ReadCurrency());
    case vaDate: return Variant::FromDateTime(ReadDate());
    case vaString:
    case vaLString: return Variant(ReadString());
    case vaWString:
    case vaUTF8String: return Variant(ReadWideString());
    case vaFalse:
    case vaTrue: return Variant(ReadBoolean());
    case vaList: {
      TNesting nesting(this);
      ReadListBegin();
      std::vector<Variant> items;
      while (!EndOfList()) items.push_back(ReadVariant());
      ReadListEnd();
      return VarArrayOf(items);
    }
    default:
      ReadValue();
      PropValueError();
  }
}

// Element names follow one another until an empty one, and each sets the bit of its ordinal:
// ordinals 0 and 2 give 5. An empty set gives 0.
UInt64 TReader::ReadSet(const TTypeInfo* SetType) {
  if (ReadValue() != vaSet) PropValueError();
  const TTypeInfo* element = SetType && SetType->CompType ? SetType->CompType() : nullptr;
  UInt64 bits = 0;
  for (;;) {
    const std::string name = ReadStr();
    if (name.empty()) break;
    const Int64 v = element ? GetEnumValue(element, name) : -1;
    // Stops unknown names, which come as a negative number, and ordinals that would shift past the
    // 64 bits. With no element type known, any name fails.
    if (v < 0 || v > 63) PropValueError();
    bits |= UInt64(1) << v;
  }
  return bits;
}

// ------------------------------------------------------------ skipping

void TReader::SkipSetBody() {
  while (!ReadStr().empty()) {
  }
}

// Must consume exactly the bytes that the reading methods would for the same tag. Recovery depends
// on it: one byte too few or too many, and the next property name is read from the wrong place.
void TReader::SkipValue() {
  auto skip = [this](size_t count) {
    char scratch[256];
    while (count > 0) {
      const size_t n = std::min(count, sizeof scratch);
      Read(scratch, Integer(n));
      count -= n;
    }
  };
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList: {
      TNesting nesting(this);
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    }
    case vaInt8: skip(1); break;
    case vaInt16: skip(2); break;
    case vaInt32:
    case vaSingle: skip(4); break;
    case vaInt64:
    case vaDouble:
    case vaDate:
    case vaCurrency: skip(8); break;
    case vaExtended: skip(10); break;
    case vaString:
    case vaIdent: skip(ReadByte()); break;
    case vaLString:
    case vaUTF8String:
    case vaBinary: skip(ReadLength(this)); break;
    case vaWString: skip(size_t(ReadLength(this)) * 2); break;
    case vaSet: SkipSetBody(); break;
    case vaCollection: {
      TNesting nesting(this);
      while (!EndOfList()) {
        const TValueType next = NextValue();
        // An item may carry an integer before its property list; it is passed over here just as
        // ReadCollection does.
        if (next == vaInt8 || next == vaInt16 || next == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      break;
    }
    default:
      InvalidStreamFormat();
  }
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// Passes over a component and everything inside it: the property list, then the child list, each
// with its own terminator. SkipHeader is false when the caller has already read prefix, class and
// name.
void TReader::SkipComponent(bool SkipHeader) {
  TNesting nesting(this);
  if (SkipHeader) {
    TFilerFlags flags;
    Integer position = 0;
    ReadPrefix(flags, position);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

// ------------------------------------------------------------ properties

bool TReader::Error(const std::string& Message) {
  // Without a handler the answer stays false, which callers take as the order to raise the error.
  bool handled = false;
  if (FOnError) FOnError(this, Message, handled);
  return handled;
}

// Called back from a class's DefineProperties while ReadProperty looks for FPropName; names that
// do not match are ignored.
void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (!ReadData || FPropName.empty() || !detail::SameName(Name, FPropName)) return;
  ReadData(this);
  // The empty name tells ReadProperty that the data was found, and makes the remaining
  // DefineProperty calls of the same pass do nothing.
  FPropName.clear();
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (!ReadData || FPropName.empty() || !detail::SameName(Name, FPropName)) return;
  if (ReadValue() != vaBinary) PropValueError();
  const uint32_t size = ReadLength(this);
  if (size > uint32_t(INT32_MAX)) PropValueError();
  // The data is copied into a stream of its own, so ReadData sees just this property's bytes and
  // cannot run on into the next one, whatever it reads. The guard frees the copy, also when
  // ReadData throws.
  TMemoryStream* data = Create<TMemoryStream>();
  TFreeGuard<TMemoryStream> guard{data};
  char chunk[4096];
  for (uint32_t left = size; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, sizeof chunk);
    Read(chunk, Integer(n));
    data->WriteBuffer(chunk, n);
    left -= n;
  }
  data->SetPosition(0);
  ReadData(data);
  FPropName.clear();
}

// Reads one name and its value into AInstance. A dotted name is walked first: for "Font.Style" the
// loop steps into the object in Font and leaves Style as the property to set.
void TReader::ReadProperty(TPersistent* AInstance) {
  FPropName = ReadStr();
  const std::string fullName = FPropName;
  // The place of the value's tag. Reading may fail anywhere inside the value, and recovery returns
  // here to skip it as a whole.
  const Int64 valueStart = Position();
  try {
    try {
      TPersistent* instance = AInstance;
      std::string_view rest = fullName;
      for (size_t dot; (dot = rest.find('.')) != std::string_view::npos;) {
        FPropName = std::string(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
        const TPropInfo* info = GetPropInfo(instance, FPropName);
        if (!info) throw EReadError("Property " + FPropName + " does not exist");
        TObject* value = info->Kind == tkClass ? GetObjectProp(instance, info) : nullptr;
        // Only owned objects are read into: a reference to another
        // component is no path.
        auto* component = dynamic_cast<TComponent*>(value);
        if (!value || !value->Is<TPersistent>() ||
            (component && !component->ComponentStyle().Contains(csSubComponent)))
          throw EReadError("Invalid property path");
        instance = static_cast<TPersistent*>(value);
      }
      FPropName = std::string(rest);
      // Published properties come first. Only a name not found there is offered to
      // DefineProperties, and if FPropName is still set afterwards nobody took it.
      if (const TPropInfo* info = GetPropInfo(instance, FPropName)) {
        ReadPropValue(instance, info);
      } else {
        instance->DefineProperties(this);
        if (!FPropName.empty()) throw EReadError("Property " + FPropName + " does not exist");
      }
    } catch (EPropertyReadError&) {
      // Comes from a property nested in this one, such as one of a collection item; its message
      // already names the exact place.
      throw;
    } catch (Exception& e) {
      // Empty when no ReadData or ReadCollection is under way; the instance's own name or class
      // then stands in.
      std::string where = FNamePath;
      if (where.empty()) {
        auto* component = dynamic_cast<TComponent*>(AInstance);
        where = component && !component->Name().empty() ? component->Name() : AInstance->ClassName();
      }
      throw EPropertyReadError("Error reading " + where + "." + fullName + ": " + e.Message);
    }
  } catch (EPropertyReadError& e) {
    if (e.Offered) throw;
    e.Offered = true;
    // The innermost level asks first, so an error the handler accepts in one collection item loses
    // that single property and the rest of the collection is still read.
    if (!Error(e.Message)) throw;
    // Skipped: go on after the value, wherever reading it stopped.
    SetPosition(valueStart);
    // The tag is looked at afresh, so this works even if the failed read had already consumed it.
    SkipValue();
  }
  FPropName.clear();
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* PropInfo) {
  const TTypeInfo* type = PropInfo->PropType();
  switch (PropInfo->Kind) {
    case tkInteger: {
      Int64 value;
      // A named constant instead of a number: it needs a converter registered for the property's
      // type and is refused without one.
      if (NextValue() == vaIdent) {
        const std::string ident = ReadIdent();
        const TIdentToInt convert = FindIdentToInt(type);
        Integer v = 0;
        if (!convert || !convert(ident, v)) PropValueError();
        value = v;
      } else {
        value = ReadInt64();
      }
      // A type whose two limits are equal carries no range and is not checked.
      if (type->MinValue < type->MaxValue && (value < type->MinValue || value > type->MaxValue)) PropValueError();
      SetOrdProp(Instance, PropInfo, value);
      break;
    }
    case tkChar:
      SetOrdProp(Instance, PropInfo, uint8_t(ReadChar()));
      break;
    case tkEnumeration: {
      const Int64 value = GetEnumValue(type, ReadIdent());
      if (value < 0) PropValueError();
      SetOrdProp(Instance, PropInfo, value);
      break;
    }
    case tkSet:
      SetOrdProp(Instance, PropInfo, Int64(ReadSet(type)));
      break;
    case tkInt64:
      SetInt64Prop(Instance, PropInfo, ReadInt64());
      break;
    case tkFloat:
      // The declared type picks the reader. A currency property is thereby rounded to four
      // decimals even if the stream holds a double.
      if (type->FloatType == ftSingle)
        SetFloatProp(Instance, PropInfo, ReadSingle());
      else if (type->FloatType == ftCurr)
        SetFloatProp(Instance, PropInfo, Extended(ReadCurrency()) / 10000);
      else
        SetFloatProp(Instance, PropInfo, ReadFloat());
      break;
    case tkString:
      SetStrProp(Instance, PropInfo, ReadString());
      break;
    case tkClass:
      switch (NextValue()) {
        case vaNil:
          ReadValue();
          SetObjectProp(Instance, PropInfo, nullptr);
          break;
        case vaCollection: {
          ReadValue();
          TObject* value = GetObjectProp(Instance, PropInfo);
          // A collection is filled in place, never assigned, so the property must already hold
          // one.
          if (!value || !value->Is<TCollection>()) PropValueError();
          ReadCollection(static_cast<TCollection*>(value));
          break;
        }
        default:
          // Checked now, because the assignment itself may happen much later, when the reference
          // is resolved.
          if (!PropInfo->IsWritable()) throw EPropertyError("Property " + std::string(PropInfo->Name) + " is read-only");
          AddReference(Instance, PropInfo, ReadIdent());
      }
      break;
    case tkMethod:
      if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(Instance, PropInfo, TRawMethod{});
      } else {
        // Event handlers are looked up in FRoot, not in the lookup root, so those inside an inline
        // component are sought in the outer root as well.
        SetMethodProp(Instance, PropInfo, FindMethod(FRoot, ReadIdent()));
      }
      break;
    case tkVariant:
      SetVariantProp(Instance, PropInfo, ReadVariant());
      break;
    case tkInterface:
      if (NextValue() == vaNil) {
        ReadValue();
        SetInterfaceProp(Instance, PropInfo, nullptr);
      } else {
        if (!PropInfo->IsWritable()) throw EPropertyError("Property " + std::string(PropInfo->Name) + " is read-only");
        // The stream holds the name of a component here too, so it waits for its target like a
        // class reference.
        AddReference(Instance, PropInfo, ReadIdent());
      }
      break;
    default:
      PropValueError();
  }
}

TRawMethod TReader::FindMethod(TComponent* ARoot, const std::string& AMethodName) {
  TRawMethod method = MethodAddress(ARoot, AMethodName);
  bool error = !method;
  // The handler is asked even if the method was found, and can replace it or change the verdict.
  // If it clears error and leaves method empty, the empty method is returned.
  if (FOnFindMethod) FOnFindMethod(this, AMethodName, method, error);
  if (error) throw EMethodNotFound("Method " + AMethodName + " not found");
  return method;
}

// Expects the vaCollection tag to have been consumed already.
void TReader::ReadCollection(TCollection* Collection) {
  TNesting nesting(this);
  const std::string outerPath = FNamePath;
  // Built before the first item is read, since ReadProperty overwrites FPropName. A property
  // Columns of ListView1 gives paths like "ListView1.Columns[2]".
  const std::string collectionPath = outerPath + (outerPath.empty() ? "" : ".") + FPropName;
  struct TRestore {
    TReader* R;
    std::string Path;
    TCollection* C;
    ~TRestore() {
      R->FNamePath = Path;
      C->EndUpdate();
    }
  };
  // Comes before the guard is made, so that each EndUpdate has its BeginUpdate. The guard also
  // runs when an item fails to read.
  Collection->BeginUpdate();
  TRestore restore{this, outerPath, Collection};
  // An empty list in the stream leaves the items already there; only a list with items replaces
  // them.
  if (!EndOfList()) Collection->Clear();
  for (Integer index = 0; !EndOfList(); ++index) {
    const TValueType next = NextValue();
    // The stored number is read and dropped. Items are added in stream order.
    if (next == vaInt8 || next == vaInt16 || next == vaInt32) ReadInteger();
    TCollectionItem* item = Collection->Add();
    FNamePath = collectionPath + "[" + std::to_string(index) + "]";
    ReadListBegin();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

// ------------------------------------------------------------ references

void TReader::AddReference(TPersistent* Instance, const TPropInfo* PropInfo, const std::string& Name) {
  // A copy, because the handler behind ReferenceName may rewrite it.
  std::string name = Name;
  ReferenceName(name);
  TFixup fixup{Instance, PropInfo, name, FLookupRoot ? FLookupRoot : FRoot, FCurrentComponent,
               (FNamePath.empty() ? Instance->ClassName() : FNamePath) + "." + PropInfo->Name};
  // While a queue is open the reference waits, since its target may come later in the stream.
  // Without one it is resolved at once through a queue of a single entry.
  if (FFixups) {
    FFixups->push_back(std::move(fixup));
    return;
  }
  std::vector<TFixup> one;
  one.push_back(std::move(fixup));
  FFixups = std::make_unique<std::vector<TFixup>>(std::move(one));
  FixupReferences();
  FFixups.reset();
}

void TReader::ReferenceName(std::string& Name) {
  if (FOnReferenceName) FOnReferenceName(this, Name);
}

void TReader::BeginReferences() {
  // An open queue is kept, so references gathered by an enclosing read are not lost.
  if (!FFixups) FFixups = std::make_unique<std::vector<TFixup>>();
}

void TReader::FixupReferences() {
  if (!FFixups) return;
  // The entries move to a local vector first, so the loop does not depend on what happens to
  // FFixups while it runs.
  std::vector<TFixup> fixups = std::move(*FFixups);
  FFixups->clear();
  for (TFixup& f : fixups) {
    detail::TPendingFixup pending{f.Root, f.Component, f.Instance, f.PropInfo, f.Name};
    bool resolved;
    try {
      resolved = detail::ResolveFixup(pending);
    } catch (Exception& e) {
      // The property was read long before, outside any ReadProperty that could describe the error,
      // so the saved place goes into the message.
      throw EReadError("Error reading " + f.Where + ": " + e.Message);
    }
    if (resolved) continue;
    // Perhaps a root not loaded yet: the reference waits for it.
    if (f.Root) f.Root->FComponentState.Include(csFixups);
    if (f.Component) f.Component->FComponentState.Include(csFixups);
    if (auto* c = dynamic_cast<TComponent*>(f.Instance)) c->FComponentState.Include(csFixups);
    // ReadRootComponent tries this list again after each root it loads.
    detail::AddGlobalFixup(std::move(pending));
  }
}

void TReader::EndReferences() {
  FixupReferences();
  FFixups.reset();
}

// ------------------------------------------------------------ components

TComponentClass TReader::FindComponentClass(const std::string& ClassName) {
  // Searches from the nearest to the most general: the classes of the root's fields, those of the
  // lookup root if it is another, the registered classes, then the handler.
  TComponentClass result = nullptr;
  if (FRoot) result = GetFieldClass(FRoot->ClassType(), ClassName);
  if (!result && FLookupRoot && FLookupRoot != FRoot) result = GetFieldClass(FLookupRoot->ClassType(), ClassName);
  if (!result) result = GetClass(ClassName);
  if (!result && FOnFindComponentClass) FOnFindComponentClass(this, ClassName, result);
  // Applies to whatever the search gave, the handler's answer included: a class that is no
  // component counts as not found.
  if (!result || !result->InheritsFrom(&TComponent::StaticClass()))
    throw EClassNotFound("Class " + ClassName + " not found");
  return result;
}

// The handler gets Name by reference and can change it before it is set.
void TReader::SetName(TComponent* Component, std::string& Name) {
  if (FOnSetName) FOnSetName(this, Component, Name);
  Component->SetName(Name);
}

TComponent* TReader::FindAncestorComponent(const std::string& Name, TComponentClass ComponentClass) {
  // The lookup root is asked first and the current owner only if that finds nothing. The component
  // found must also be of the streamed class or a descendant.
  TComponent* result = FLookupRoot ? FLookupRoot->FindComponent(Name) : nullptr;
  if (!result && FOwner && FOwner != FLookupRoot) result = FOwner->FindComponent(Name);
  if (!result) throw EReadError("Ancestor for '" + Name + "' not found");
  if (!result->InheritsFrom(ComponentClass))
    throw EReadError("Ancestor for '" + Name + "' is a " + result->ClassName() + ", not a " +
                     ComponentClass->ClassName());
  return result;
}

void TReader::ReadData(TComponent* Instance) {
  // Inside another read the references join the queue already open. Only the outermost call opens
  // one and resolves it, when all the components they may name exist.
  if (FFixups) {
    ReadDataInner(Instance);
    return;
  }
  BeginReferences();
  // On an error the queue is dropped unresolved, as its entries may point to objects that are
  // being freed.
  TFinally dropFixups([this] { FFixups.reset(); });
  ReadDataInner(Instance);
  dropFixups.Dismiss();
  EndReferences();
}

void TReader::ReadDataInner(TComponent* Instance) {
  // Puts back the state of the enclosing component, also on an exception, so that the next sibling
  // gets the right parent, owner and path.
  struct TRestore {
    TReader* R;
    TComponent* Parent;
    TComponent* Owner;
    std::string Path;
    TComponent* Current;
    ~TRestore() {
      R->FParent = Parent;
      R->FOwner = Owner;
      R->FNamePath = Path;
      R->FCurrentComponent = Current;
    }
  } restore{this, FParent, FOwner, FNamePath, FCurrentComponent};
  FNamePath = Instance->Name().empty() ? Instance->ClassName() : Instance->Name();
  FCurrentComponent = Instance;
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  // Asked for only after the properties are read, so the component answers with them already in
  // place. The children below are created under these two.
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  // A description nested inline in another is a root of its own: what is
  // read inside it is its own, which is where its writer looks for it.
  if (!FOwner) FOwner = FLookupRoot ? FLookupRoot : FRoot;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

namespace {

// Whether Component is freed with Gone: owned or parented by it, however
// deep (a control owned by the form but placed on a panel goes with the
// panel).
bool GoesWith(TComponent* Component, TComponent* Gone) {
  // Walks upwards from Component through both links, and is true once Gone turns up. Component
  // itself is not compared with Gone.
  std::vector<TComponent*> pending{Component};
  std::vector<TComponent*> seen;
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    for (TComponent* up : {c->Owner(), c->GetParentComponent()}) {
      if (!up) continue;
      if (up == Gone) return true;
      // Owner and parent are often the same object, and paths meet again higher up; each object is
      // followed once, so the walk ends.
      if (std::find(seen.begin(), seen.end(), up) != seen.end()) continue;
      seen.push_back(up);
      pending.push_back(up);
    }
  }
  return false;
}

}  // namespace

// Reads one component with its children. With Component given, nothing is looked up or created and
// the streamed class is not used. The result is null if the component was skipped with the
// handler's consent.
TComponent* TReader::ReadComponent(TComponent* Component) {
  TNesting nesting(this);
  TFilerFlags flags;
  Integer childPos = 0;
  ReadPrefix(flags, childPos);
  const std::string compClass = ReadStr();
  const std::string compName = ReadStr();

  struct TRestore {
    TReader* R;
    TComponent* Parent;
    TComponent* LookupRoot;
    ~TRestore() {
      R->FParent = Parent;
      R->FLookupRoot = LookupRoot;
    }
  } restore{this, FParent, FLookupRoot};

  TComponent* result = Component;
  bool created = false;
  // A component that cannot be made or named is skipped when OnError says so.
  auto recover = [&](Exception& e) {
    // Usable only before any property has been read: the stream then stands just after the header,
    // where SkipComponent(false) begins. Clearing result and created keeps dropMade from freeing
    // the object a second time. The skip comes before the question, so the stream is past the
    // component whatever the answer.
    if (created) FreeObj(result);
    result = nullptr;
    created = false;
    SkipComponent(false);
    return Error(e.Message);
  };

  if (!result) {
    if (flags.Contains(ffInherited)) {
      try {
        result = FindAncestorComponent(compName, FindComponentClass(compClass));
        // An inherited component keeps the parent it has; it is needed here only to place it among
        // its siblings.
        FParent = result->GetParentComponent();
        if (!FParent) FParent = FRoot;
      } catch (Exception& e) {
        if (!recover(e)) throw;
        return nullptr;
      }
    } else {
      try {
        const TComponentClass cls = FindComponentClass(compClass);
        // The handler may supply the instance itself; the class's factory is used if it leaves
        // result null.
        if (FOnCreateComponent) FOnCreateComponent(this, cls, result);
        if (!result) {
          if (!cls->Factory()) throw EReadError("Cannot create an instance of " + std::string(cls->ClassName()));
          result = static_cast<TComponent*>(cls->NewInstance(FOwner));
        }
        // Set for an instance from the handler too, so a later failure frees it like one made
        // here.
        created = true;
        if (flags.Contains(ffInline)) result->SetInline(true);
        result->FComponentState.Include(csLoading);
      } catch (Exception& e) {
        if (!recover(e)) throw;
        return nullptr;
      }
    }
  }

  // On failure a component made here goes, and with it every component read
  // inside it that it owns or parents: none of those may stay on the loaded
  // list, where an enclosing component's clean-up would read them.
  const size_t loadedMark = FLoaded ? FLoaded->size() : 0;
  TFinally dropMade([&] {
    if (!created) return;
    if (FLoaded && FLoaded->size() > loadedMark)
      FLoaded->erase(std::remove_if(FLoaded->begin() + std::ptrdiff_t(loadedMark), FLoaded->end(),
                                    [&](TComponent* c) { return GoesWith(c, result); }),
                     FLoaded->end());
    FreeObj(result);
  });
  {
    result->FComponentState.Include(csLoading);
    if (!flags.Contains(ffInherited)) {
      try {
        // An inherited component already has its parent and name, so both are set only for the
        // others.
        if (FParent) result->SetParentComponent(FParent);
        std::string name = compName;
        SetName(result, name);
      } catch (Exception& e) {
        if (!recover(e)) throw;
        return nullptr;
      }
    }
    // Names inside an inline component are resolved against it, not the outer root. The guard
    // above restores the outer one on the way out.
    if (result->FComponentState.Contains(csInline)) FLookupRoot = result;
    result->FComponentState.Include(csReading);
    result->ReadState(this);
    result->FComponentState.Exclude(csReading);
    if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, childPos);
    // Added after its contents, so children stand before their parent in the list. The search
    // keeps a component that is already listed from getting Loaded twice.
    if (FLoaded && std::find(FLoaded->begin(), FLoaded->end(), result) == FLoaded->end()) FLoaded->push_back(result);
  }
  dropMade.Dismiss();
  return result;
}

// Tries Name, then Name_1, Name_2 and so on: with Form1 and Form1_1 taken, the result is Form1_2.
// Root itself does not count as a clash, so reading into it again can keep its name.
std::string TReader::FindUniqueName(const std::string& Name, TComponent* Root) {
  std::string result = Name;
  for (Integer i = 1;; ++i) {
    TComponent* existing = FindGlobalComponent(result);
    if (!existing || existing == Root) return result;
    result = Name + "_" + std::to_string(i);
  }
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  TComponent* result = Root;
  bool created = false;
  std::vector<TComponent*> localLoaded;
  // If an enclosing load has a list, this root and its components join it and their Loaded calls
  // are left to that load.
  std::vector<TComponent*>* global = detail::GlobalLoaded();
  TFinally dropRoot([&] {
    FLoaded = nullptr;
    // References recorded for a root that failed must not be resolved later, least of all after it
    // is freed. A root passed in by the caller is cleaned of them but not freed.
    if (result) RemoveFixupReferences(result, "");
    if (created) FreeObj(result);
  });
  {
    TFilerFlags flags;
    Integer childPos = 0;
    ReadPrefix(flags, childPos);
    if (!Root) {
      const std::string className = ReadStr();
      const TClass cls = FindClass(className);
      if (!cls->InheritsFrom(&TComponent::StaticClass()) || !cls->Factory())
        throw EClassNotFound("Class " + className + " not found");
      result = static_cast<TComponent*>(cls->NewInstance(nullptr));
      created = true;
      result->FComponentState.Include(csLoading);
      result->SetName(ReadStr());
    } else {
      ReadStr();  // the given root's own class is what counts
      // A root being designed keeps its name; the streamed one is still read, to get past it.
      if (result->FComponentState.Contains(csDesigning)) {
        ReadStr();
      } else {
        result->FComponentState.Include(csLoading);
        result->FComponentState.Include(csReading);
        result->SetName(FindUniqueName(ReadStr(), result));
      }
    }
    FRoot = result;
    FLookupRoot = result;
    FOwner = result;
    FLoaded = global ? global : &localLoaded;
    // Unlike the components in ReadComponent, the root is listed before its contents, so its
    // Loaded comes first.
    if (std::find(FLoaded->begin(), FLoaded->end(), result) == FLoaded->end()) FLoaded->push_back(result);
    result->FComponentState.Include(csLoading);
    result->FComponentState.Include(csReading);
    result->ReadState(this);
    result->FComponentState.Exclude(csReading);
    // Reset before the Loaded calls, as the pointer may refer to the local vector, which is gone
    // once this method returns.
    FLoaded = nullptr;
    if (!global)
      for (TComponent* c : localLoaded) c->Loaded();
    // With this root in place, references from roots read earlier may now find their target.
    GlobalFixupReferences();
  }
  dropRoot.Dismiss();
  return result;
}

// Reads a sequence in which each component has its own signature, up to the list terminator.
// Unlike ReadRootComponent it makes no root: AOwner serves as root, lookup root and owner.
void TReader::ReadComponents(TComponent* AOwner, TComponent* AParent, const TGetChildProc& Proc) {
  FRoot = AOwner;
  FLookupRoot = AOwner;
  FOwner = AOwner;
  FParent = AParent;
  std::vector<TComponent*> loaded;
  FLoaded = &loaded;
  // One queue spans the whole sequence, so a component may refer to one that comes later in it.
  BeginReferences();
  TFinally dropList([this] {
    FLoaded = nullptr;
    FFixups.reset();
  });
  while (!EndOfList()) {
    ReadSignature();
    TComponent* component = ReadComponent(nullptr);
    // Runs before references are resolved and before Loaded; a skipped component is null and is
    // not reported.
    if (component && Proc) Proc(component);
  }
  ReadListEnd();
  EndReferences();
  dropList.Dismiss();
  FLoaded = nullptr;
  // Comes last, so each Loaded finds the whole sequence read and the references that could be
  // resolved in place.
  for (TComponent* c : loaded) c->Loaded();
}

}  // namespace rtl
