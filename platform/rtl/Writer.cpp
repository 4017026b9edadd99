/*
 * Writes a component tree in the binary form of the filer: a signature, then per component its
 * class name, name, property list and child list, the children nested the same way.
 * WriteDescendent starts the run; WriteComponent finds the matching ancestor and hands over to the
 * component's WriteState, and WriteData emits the component and recurses through GetChildren.
 * Properties equal to the ancestor's, or to their default when there is none, are left out.
 * FAncestor, FRootAncestor, FRoot and FPropPath describe the current place in the tree, so whoever
 * changes them for a nested object restores them through a guard, also when an exception passes.
 * Output gathers in FBuffer, which lets WriteData take back a component that turned out unchanged.
 */
#include "platform/rtl/Writer.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/Collection.h"
#include "platform/rtl/FilerFormat.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"

RTL_IMPLEMENT_CLASS(rtl::TWriter)

namespace rtl {

using detail::TFreeGuard;

namespace {

// TDateTime and its kin are told from other floating types by name alone; a date type under
// another name is written as a plain number.
bool IsDateType(const TTypeInfo* type) {
  return detail::SameName(type->Name, "TDateTime") || detail::SameName(type->Name, "TDate") ||
         detail::SameName(type->Name, "TTime");
}

}  // namespace

TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {
  // Starting from the stream's own position makes Position() an absolute offset even when the
  // stream already holds data.
  if (FStream) FFlushedPos = FStream->Position();
}

void TWriter::Destruct() {
  // Last chance for buffered bytes to reach the stream, so it has to come before the inherited
  // teardown.
  FlushBuffer();
  inherited::Destruct();
}

void TWriter::SetRoot(TComponent* Value) {
  inherited::SetRoot(Value);
  // Both roots start out equal. WriteData later points FRoot at an inline component while its
  // children are written, but FLookupRoot stays, so references and handlers are still named from
  // the outer root.
  FLookupRoot = Value;
}

// ------------------------------------------------------------ bytes

void TWriter::FlushBuffer() {
  // Without a stream the bytes simply stay in FBuffer; CollectionsEqual relies on this to read
  // back what its temporary writers produced.
  if (!FStream || FBuffer.empty()) return;
  FStream->WriteBuffer(FBuffer.data(), NativeInt(FBuffer.size()));
  // Counted and cleared only after the write has returned, so if it raises, the buffer and
  // Position() still agree.
  FFlushedPos += Int64(FBuffer.size());
  FBuffer.clear();
}

Int64 TWriter::Position() const { return FFlushedPos + Int64(FBuffer.size()); }

void TWriter::SetPosition(Int64 Value) {
  // Going back inside the unflushed part cuts the buffer and so discards the bytes after Value.
  // With 100 bytes flushed and 50 buffered, position 120 keeps the first 20 of them.
  if (Value >= FFlushedPos && Value <= Position()) {
    FBuffer.resize(size_t(Value - FFlushedPos));
    return;
  }
  FlushBuffer();
  if (FStream) FStream->SetPosition(Value);
  FFlushedPos = Value;
}

// Appends without flushing, however large the buffer grows. WriteData depends on this: a
// component's bytes must still be in the buffer when it decides to drop them.
void TWriter::WriteRaw(const void* Buf, size_t Count) { FBuffer.append(static_cast<const char*>(Buf), Count); }

void TWriter::Write(const void* Buf, Integer Count) {
  if (Count > 0) WriteRaw(Buf, size_t(Count));
}

// ------------------------------------------------------------ values

void TWriter::WriteValue(TValueType Value) { WriteByte(Value); }

void TWriter::WriteListBegin() { WriteValue(vaList); }

void TWriter::WriteListEnd() { WriteValue(vaNull); }

void TWriter::WriteSignature() { WriteRaw(FilerSignature, 4); }

void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
  // No flags means no byte at all: the reader then meets the class name's length byte first. A
  // first byte of 0xF0 or more is what marks a prefix, with the flags in its low three bits.
  if (Flags.Empty()) return;
  WriteByte(uint8_t(0xF0 | (Flags.Bits() & 0x07)));
  if (Flags.Contains(ffChildPos)) WriteInteger(AChildPos);
}

// A bare name with one length byte and no type tag, hence the limit of 255. The error text quotes
// only the first 64 characters.
void TWriter::WriteStr(const std::string& Value) {
  if (Value.size() > 255) throw EWriteError("Name too long to be written: " + Value.substr(0, 64) + "...");
  WriteByte(uint8_t(Value.size()));
  WriteRaw(Value.data(), Value.size());
}

// Inside an owned object the path comes first: with FPropPath "Font." the name "Size" is written
// as "Font.Size". The 255-byte limit applies to the joined name.
void TWriter::WritePropName(const std::string& PropName) { WriteStr(FPropPath + PropName); }

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteChar(char Value) { WriteString(std::string(1, Value)); }

void TWriter::WriteInteger(Integer Value) { WriteInteger(Int64(Value)); }

void TWriter::WriteInteger(Int64 Value) {
  int bytes = 0;
  // IntegerTag picks the tag from the value and sets bytes to the width that goes with it, so it
  // has to run before PutLE, which writes that many bytes.
  WriteValue(detail::IntegerTag(Value, bytes));
  detail::PutLE(FBuffer, uint64_t(Value), bytes);
}

void TWriter::WriteFloat(Extended Value) {
  unsigned char bytes[10];
  detail::EncodeExtended(Value, bytes);
  WriteValue(vaExtended);
  WriteRaw(bytes, 10);
}

void TWriter::WriteSingle(Single Value) {
  WriteValue(vaSingle);
  detail::PutLE(FBuffer, detail::FloatBits(Value), 4);
}

void TWriter::WriteDouble(Double Value) {
  WriteValue(vaDouble);
  detail::PutLE(FBuffer, detail::DoubleBits(Value), 8);
}

void TWriter::WriteCurrency(Currency Value) {
  WriteValue(vaCurrency);
  // The raw scaled integer goes out, so 1.5 is stored as 15000 and no rounding takes place.
  detail::PutLE(FBuffer, uint64_t(Value), 8);
}

void TWriter::WriteDate(TDateTime Value) {
  WriteValue(vaDate);
  detail::PutLE(FBuffer, detail::DoubleBits(Value), 8);
}

// The four constants have tags of their own and take a single byte; other identifiers are tagged
// vaIdent and followed by the name.
void TWriter::WriteIdent(const std::string& Ident) {
  if (detail::SameName(Ident, "False")) {
    WriteValue(vaFalse);
  } else if (detail::SameName(Ident, "True")) {
    WriteValue(vaTrue);
  } else if (detail::SameName(Ident, "Null")) {
    WriteValue(vaNull);
  } else if (detail::SameName(Ident, "nil")) {
    WriteValue(vaNil);
  } else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

namespace {
void CheckLength(size_t count) {
  // The length fields are four bytes wide; a larger count would be cut off and the reader would
  // lose its place.
  if (count > UINT32_MAX) throw EWriteError("Value too long to be written");
}
}  // namespace

void TWriter::WriteString(const std::string& Value) {
  // 255 bytes still fit the one-byte length; from 256 on the long form with a four-byte length is
  // used.
  if (Value.size() <= 255) {
    WriteValue(vaString);
    WriteByte(uint8_t(Value.size()));
  } else {
    CheckLength(Value.size());
    WriteValue(vaLString);
    detail::PutLE(FBuffer, Value.size(), 4);
  }
  WriteRaw(Value.data(), Value.size());
}

void TWriter::WriteWideString(const std::u16string& Value) {
  CheckLength(Value.size());
  WriteValue(vaWString);
  // The count is in UTF-16 code units, not bytes: three units are followed by six bytes, and a
  // surrogate pair counts as two.
  detail::PutLE(FBuffer, Value.size(), 4);
  for (char16_t c : Value) detail::PutLE(FBuffer, c, 2);
}

void TWriter::WriteUTF8String(const std::string& Utf8) {
  CheckLength(Utf8.size());
  WriteValue(vaUTF8String);
  detail::PutLE(FBuffer, Utf8.size(), 4);
  WriteRaw(Utf8.data(), Utf8.size());
}

void TWriter::WriteBinary(const TStreamProc& WriteData) {
  // The length stands before the data, so the callback writes into a memory stream first. If it
  // raises, nothing of this value has entered the buffer.
  TMemoryStream* data = Create<TMemoryStream>();
  TFreeGuard<TMemoryStream> guard{data};
  WriteData(data);
  const Int64 size = data->Size();
  CheckLength(size_t(size));
  WriteValue(vaBinary);
  detail::PutLE(FBuffer, uint64_t(size), 4);
  WriteRaw(data->Memory(), size_t(size));
}

void TWriter::WriteVariant(const Variant& Value) {
  if (Value.IsArray()) {
    // Only the shape of one array is limited here: an element that is itself a one-dimensional
    // array is written as a nested list by the recursion.
    if (VarArrayDimCount(Value) != 1) throw EWriteError("Cannot write a variant array of more than one dimension");
    WriteListBegin();
    for (Integer i = VarArrayLowBound(Value, 1); i <= VarArrayHighBound(Value, 1); ++i) WriteVariant(Value[i]);
    WriteListEnd();
    return;
  }
  switch (Value.VarType() & varTypeMask) {
    case varEmpty: WriteValue(vaNil); break;
    case varNull: WriteValue(vaNull); break;
    case varOleStr: WriteWideString(Value.WideStringRef()); break;
    case varString: WriteString(Value.StringRef()); break;
    // WriteInteger sizes by value, so the variant's own integer width is not recorded: a
    // varInteger and a varByte holding 5 give the same bytes.
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger: WriteInteger(Value.AsInteger()); break;
    // The upper half of the varLongWord range does not fit an Integer, so these go through Int64.
    case varLongWord:
    case varInt64: WriteInteger(Value.AsInt64()); break;
    case varUInt64: {
      const UInt64 v = Value.AsUInt64();
      // Beyond this limit the cast to Int64 would turn the value negative, so it is refused
      // instead.
      if (v > UInt64(INT64_MAX)) throw EWriteError("Cannot write an unsigned 64-bit variant beyond the Int64 range");
      WriteInteger(Int64(v));
      break;
    }
    case varSingle: WriteSingle(Single(Value.AsDouble())); break;
    case varDouble: WriteDouble(Value.AsDouble()); break;
    case varCurrency: WriteCurrency(Value.AsCurrency()); break;
    case varDate: WriteDate(Value.AsDateTime()); break;
    case varBoolean: WriteBoolean(Value.AsBoolean()); break;
    default: throw EWriteError("Cannot write a variant of type " + VarTypeAsText(Value.VarType()));
  }
}

// The names of the set bits follow the tag, and an empty name ends them: with bits 0 and 2 set
// (value 5) come name 0, name 2, then a zero length byte. An empty set is just the tag and that
// byte.
void TWriter::WriteSet(const TTypeInfo* SetType, UInt64 Value) {
  const TTypeInfo* element = SetType && SetType->CompType ? SetType->CompType() : nullptr;
  WriteValue(vaSet);
  for (int bit = 0; bit < 64; ++bit) {
    if (!((Value >> bit) & 1)) continue;
    const std::string name = element ? GetEnumName(element, bit) : std::string();
    // A nameless element must raise, since writing its empty name would end the list early. A
    // missing element type ends up here too, at the first bit that is set.
    if (name.empty()) throw EWriteError("Set element " + std::to_string(bit) + " has no name");
    WriteStr(name);
  }
  WriteStr("");
}

// ------------------------------------------------------------ properties

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
  // Without data not even the name may be written, because a name has to be followed by its value.
  // After the name the callback supplies that value.
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteBinary(WriteData);
}

// Writes no end mark: callers that open a list close it themselves, while an owned object's
// properties run on in its holder's list under dotted names. The declared properties come first,
// then whatever DefineProperties adds.
void TWriter::WriteProperties(TPersistent* Instance) {
  for (const TPropInfo* prop : GetPropList(Instance))
    if (IsStoredProp(Instance, prop)) WriteProperty(Instance, prop);
  Instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* PropInfo) {
  // The ancestor may be of another class. Its value is read only if it descends from the class
  // declaring the property; otherwise the property is compared with its default.
  const bool ancestorValid = FAncestor && FAncestor->InheritsFrom(&PropInfo->DeclaringClass());
  switch (PropInfo->Kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
      if (PropInfo->IsWritable()) WriteOrdProp(Instance, PropInfo, ancestorValid);
      break;
    case tkFloat:
      if (PropInfo->IsWritable()) WriteFloatProp(Instance, PropInfo, ancestorValid);
      break;
    case tkString: {
      if (!PropInfo->IsWritable()) break;
      const std::string value = GetStrProp(Instance, PropInfo);
      if (value == (ancestorValid ? GetStrProp(FAncestor, PropInfo) : std::string())) break;
      WritePropName(PropInfo->Name);
      WriteString(value);
      break;
    }
    case tkClass:
      // No test for a setter here, unlike the other kinds: an owned object is written through its
      // own properties, and WriteObjectProp makes the test itself for references.
      WriteObjectProp(Instance, PropInfo, ancestorValid);
      break;
    case tkMethod:
      if (PropInfo->IsWritable()) WriteMethodProp(Instance, PropInfo, ancestorValid);
      break;
    case tkVariant: {
      if (!PropInfo->IsWritable()) break;
      const Variant value = GetVariantProp(Instance, PropInfo);
      const Variant def = ancestorValid ? GetVariantProp(FAncestor, PropInfo) : Variant();
      // The type codes are compared first because VarSameValue equates across types: Integer 1 and
      // the string "1" would count as the same and the change of type would be lost.
      if (value.VarType() == def.VarType() && (value.IsEmpty() || value.IsNull() || VarSameValue(value, def))) break;
      WritePropName(PropInfo->Name);
      WriteVariant(value);
      break;
    }
    case tkInterface:
      if (PropInfo->IsWritable()) WriteInterfaceProp(Instance, PropInfo, ancestorValid);
      break;
    default:
      break;
  }
}

void TWriter::WriteOrdProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid) {
  const Int64 value = GetOrdProp(Instance, PropInfo);
  // A valid ancestor overrides the declared default: a value equal to the default is still written
  // when the ancestor's differs. With neither an ancestor nor a default the property is written
  // even when it is 0.
  const bool isDefault = AncestorValid ? value == GetOrdProp(FAncestor, PropInfo)
                                       : PropInfo->HasDefault && value == PropInfo->Default;
  if (isDefault) return;
  const TTypeInfo* type = PropInfo->PropType();
  WritePropName(PropInfo->Name);
  switch (PropInfo->Kind) {
    case tkInteger: {
      std::string ident;
      const TIntToIdent convert = FindIntToIdent(type);
      // The range test comes before the cast so that a wide value cannot wrap into a number that
      // happens to have an identifier.
      if (convert && value >= INT32_MIN && value <= INT32_MAX && convert(Integer(value), ident))
        WriteIdent(ident);
      else
        WriteInteger(value);
      break;
    }
    case tkChar:
      WriteChar(char(value));
      break;
    case tkEnumeration: {
      const std::string name = GetEnumName(type, value);
      if (name.empty()) throw EWriteError("Property " + std::string(PropInfo->Name) + " holds no value of its type");
      WriteIdent(name);
      break;
    }
    case tkSet:
      WriteSet(type, UInt64(value));
      break;
    default:
      WriteInteger(value);
  }
}

void TWriter::WriteFloatProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid) {
  const Extended value = GetFloatProp(Instance, PropInfo);
  const Extended def = AncestorValid ? GetFloatProp(FAncestor, PropInfo) : 0;
  // A NaN is unequal even to itself, so it is written each time.
  if (value == def) return;
  const TTypeInfo* type = PropInfo->PropType();
  WritePropName(PropInfo->Name);
  if (type->FloatType == ftSingle) {
    WriteSingle(Single(value));
  } else if (type->FloatType == ftCurr) {
    // Back to ten-thousandths, rounded rather than cut: a product a hair below 12345 still gives
    // 12345.
    WriteCurrency(Currency(std::llround(value * 10000)));
  } else if (IsDateType(type)) {
    WriteDate(TDateTime(value));
  } else if (type->FloatType == ftExtended && Extended(Double(value)) != value) {
    // Only what a double cannot hold needs the ten bytes.
    WriteFloat(value);
  } else {
    WriteDouble(Double(value));
  }
}

// Gives the name by which the root's stream can refer to a component. A component owned by the
// root goes by its own name and the root itself is "Owner"; one of another owner is
// "OwnerName.Name", or "Name.Owner" when that owner is absent or nameless. An empty result means
// it cannot be named, and callers then leave the property out.
std::string TWriter::ComponentRefName(TComponent* Component) const {
  if (Component->Owner() && Component->Owner() == FLookupRoot) return Component->Name();
  if (Component == FLookupRoot) return "Owner";
  if (Component->Owner() && !Component->Owner()->Name().empty() && !Component->Name().empty())
    return Component->Owner()->Name() + "." + Component->Name();
  if (!Component->Name().empty()) return Component->Name() + ".Owner";
  return {};
}

// The arguments are not interchangeable: Value is looked for under FLookupRoot and AncestorValue
// under FRootAncestor. Two nulls count as the same reference.
bool TWriter::SameReference(TComponent* Value, TComponent* AncestorValue) const {
  if (Value == AncestorValue) return true;
  if (!Value || !AncestorValue) return false;
  // The ancestor's component of the same name stands for ours.
  return Value->Owner() == FLookupRoot && AncestorValue->Owner() == FRootAncestor &&
         detail::SameName(Value->Name(), AncestorValue->Name());
}

void TWriter::WriteObjectProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid) {
  TObject* value = GetObjectProp(Instance, PropInfo);
  TObject* ancestorValue = AncestorValid ? GetObjectProp(FAncestor, PropInfo) : nullptr;
  auto* component = dynamic_cast<TComponent*>(value);
  // A component that is not a subcomponent belongs to someone else and is only referred to.
  // Subcomponents, collections and other persistents are written out in place.
  const bool isReference = component && !component->ComponentStyle().Contains(csSubComponent);

  if (isReference || !value) {
    // A reference (or none): written by name, and only through a setter.
    if (!PropInfo->IsWritable()) return;
    auto* ancestorComponent = dynamic_cast<TComponent*>(ancestorValue);
    if (!value) {
      // Nil is worth writing only where the ancestor refers to a component, because then it
      // overrides that reference. If the ancestor holds an owned object or nothing, the property
      // is skipped.
      const bool ancestorRefers =
          ancestorComponent && !ancestorComponent->ComponentStyle().Contains(csSubComponent);
      if (!ancestorRefers) return;
      WritePropName(PropInfo->Name);
      WriteValue(vaNil);
      return;
    }
    if (AncestorValid && SameReference(component, ancestorComponent)) return;
    const std::string name = ComponentRefName(component);
    if (name.empty()) return;
    WritePropName(PropInfo->Name);
    WriteIdent(name);
    return;
  }

  if (value->Is<TCollection>()) {
    auto* collection = static_cast<TCollection*>(value);
    auto* ancestorCollection =
        ancestorValue && ancestorValue->Is<TCollection>() ? static_cast<TCollection*>(ancestorValue) : nullptr;
    // With a valid ancestor an emptied collection is still written if the ancestor's has items, so
    // the removal is not lost. Without one, an empty collection is the default.
    if (AncestorValid ? CollectionsEqual(collection, ancestorCollection) : collection->Count() == 0) return;
    WritePropName(PropInfo->Name);
    WriteCollection(collection);
    return;
  }

  if (!value->Is<TPersistent>()) return;
  // An owned object: its properties follow under "Prop.".
  struct TRestore {
    TWriter* W;
    TPersistent* Ancestor;
    std::string Path;
    ~TRestore() {
      W->FAncestor = Ancestor;
      W->FPropPath = Path;
    }
  } restore{this, FAncestor, FPropPath};
  // The nested object is compared with its counterpart in the ancestor; if there is none, its
  // properties fall back to their defaults. The guard above has already saved both fields, so they
  // may change from here on.
  FAncestor = ancestorValue && ancestorValue->Is<TPersistent>() ? static_cast<TPersistent*>(ancestorValue) : nullptr;
  FPropPath += std::string(PropInfo->Name) + ".";
  WriteProperties(static_cast<TPersistent*>(value));
}

std::string TWriter::HandlerName(const TRawMethod& Method, TComponent* Root) const {
  // Only a method bound to the root object itself has a name to write; one bound to another object
  // gives "".
  if (!Method || !Root || Method.Data != static_cast<TObject*>(Root)) return {};
  return MethodName(Method);
}

void TWriter::WriteMethodProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid) {
  const TRawMethod value = GetMethodProp(Instance, PropInfo);
  const std::string name = HandlerName(value, FLookupRoot);
  // A handler of some other object than the root cannot be named.
  if (value && name.empty()) return;
  // Handlers are compared by name, each looked up on its own root: the bound objects of the two
  // differ even where the handler is the same.
  const std::string ancestorName =
      AncestorValid ? HandlerName(GetMethodProp(FAncestor, PropInfo), FRootAncestor) : std::string();
  if (detail::SameName(name, ancestorName)) return;
  WritePropName(PropInfo->Name);
  // An empty name gets this far only if the property is unassigned while the ancestor has a
  // handler; nil then records that it was removed.
  if (name.empty())
    WriteValue(vaNil);
  else
    WriteIdent(name);
}

void TWriter::WriteInterfaceProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid) {
  const IPtr<IInterface> value = GetInterfaceProp(Instance, PropInfo);
  const IPtr<IInterface> ancestorValue = AncestorValid ? GetInterfaceProp(FAncestor, PropInfo) : nullptr;
  // The cast goes from the interface to the object behind it and gives null when that is no
  // component.
  auto* component = value ? dynamic_cast<TComponent*>(value.Get()) : nullptr;
  auto* ancestorComponent = ancestorValue ? dynamic_cast<TComponent*>(ancestorValue.Get()) : nullptr;
  if (!value) {
    if (!ancestorValue) return;
    WritePropName(PropInfo->Name);
    WriteValue(vaNil);
    return;
  }
  // Only interfaces of named components can be written as references.
  if (!component) return;
  if (AncestorValid && SameReference(component, ancestorComponent)) return;
  const std::string name = ComponentRefName(component);
  if (name.empty()) return;
  WritePropName(PropInfo->Name);
  WriteIdent(name);
}

// ------------------------------------------------------------ collections

void TWriter::WriteCollection(TCollection* Value) {
  TPersistent* oldAncestor = FAncestor;
  // The items' properties are named from the item, not from the object
  // that holds the collection ("Properties.Items" writes "Caption").
  const std::string oldPath = FPropPath;
  // Items are written in full against their defaults and never against the ancestor's items: the
  // collection is either left out as a whole or stored complete.
  FAncestor = nullptr;
  FPropPath.clear();
  TFinally restore([&] {
    FAncestor = oldAncestor;
    FPropPath = oldPath;
  });
  // Each item is a list of its own and one more end mark closes the collection. Two items give
  // vaCollection, list, end, list, end, end; a null collection gives just the tag and the last end
  // mark.
  WriteValue(vaCollection);
  if (Value)
    for (Integer i = 0; i < Value->Count(); ++i) {
      WriteListBegin();
      WriteProperties(Value->Items(i));
      WriteListEnd();
    }
  WriteListEnd();
}

bool TWriter::CollectionsEqual(TCollection* C1, TCollection* C2) {
  // No collection on the ancestor's side counts as an empty one.
  if (!C2) return C1->Count() == 0;
  if (C1->ClassType() != C2->ClassType() || C1->Count() != C2->Count()) return false;
  // Equal when they write the same bytes, each against its own root.
  auto written = [&](TCollection* c, TComponent* root) {
    // The writer has no stream, so its output stays in FBuffer. The roots are set so that
    // references to equally named components, one in each tree, come out as the same bytes. The
    // result is copied before the guard frees the writer.
    TWriter* writer = Create<TWriter>(nullptr, FBufSize);
    TFreeGuard<TWriter> guard{writer};
    writer->FRoot = root;
    writer->FLookupRoot = root;
    writer->WriteCollection(c);
    return writer->FBuffer;
  };
  return written(C1, FLookupRoot) == written(C2, FRootAncestor);
}

// ------------------------------------------------------------ components

void TWriter::AddAncestor(TComponent* Component) { FAncestorList->push_back(Component); }

void TWriter::WriteComponent(TComponent* Component) {
  struct TRestore {
    TWriter* W;
    TPersistent* Ancestor;
    TComponent* RootAncestor;
    TComponent* Component;
    ~TRestore() {
      W->FAncestor = Ancestor;
      W->FRootAncestor = RootAncestor;
      Component->FComponentState.Exclude(csWriting);
      for (Integer i = 0; i < Component->ComponentCount(); ++i) {
        TComponent* sub = Component->Components(i);
        if (sub->ComponentStyle().Contains(csSubComponent)) sub->FComponentState.Exclude(csWriting);
      }
    }
  } restore{this, FAncestor, FRootAncestor, Component};
  // The component and its direct subcomponents carry csWriting while they are written; the guard
  // takes it off again even if writing raises.
  Component->FComponentState.Include(csWriting);
  for (Integer i = 0; i < Component->ComponentCount(); ++i) {
    TComponent* sub = Component->Components(i);
    if (sub->ComponentStyle().Contains(csSubComponent)) sub->FComponentState.Include(csWriting);
  }
  // With a list the inherited FAncestor belongs to the parent and must go, or a child without a
  // match would be compared with it. Without a list, as for the root, FAncestor stays as the
  // caller set it.
  if (FAncestorList) {
    FAncestor = nullptr;
    for (TComponent* candidate : *FAncestorList)
      if (detail::SameName(candidate->Name(), Component->Name())) {
        FAncestor = candidate;
        break;
      }
  }
  // The handler may replace both the ancestor and its root. The type test makes the static_cast
  // valid, and the guard undoes both changes for the next sibling.
  if (FOnFindAncestor && (!FAncestor || FAncestor->Is<TComponent>())) {
    TComponent* ancestor = static_cast<TComponent*>(FAncestor);
    FOnFindAncestor(this, Component, Component->Name(), ancestor, FRootAncestor);
    FAncestor = ancestor;
  }
  Component->WriteState(this);
}

void TWriter::WriteData(TComponent* Instance) {
  const Int64 previousPosition = Position();
  TFilerFlags flags;
  // An inline component is ffInherited only if it also exists in the ancestor being compared with;
  // otherwise it is new here and gets ffInline. Other components are ffInherited as soon as they
  // have an ancestor.
  if (Instance->ComponentState().Contains(csInline)) {
    if (FAncestor && Instance->ComponentState().Contains(csAncestor) && FAncestorList)
      flags.Include(ffInherited);
    else
      flags.Include(ffInline);
  } else if (FAncestor) {
    flags.Include(ffInherited);
  }
  // The position is needed only when a child breaks the ancestor's order. With ancestor children
  // A, B and children A, N, B: A matches slot 0, N has no ancestor and is written with position 1,
  // and B then matches slot 1 without one. New children after the last ancestor need none.
  const bool ancestorListLeft = FAncestorList && FAncestorPos < Integer(FAncestorList->size());
  if (ancestorListLeft && (!FAncestor || (*FAncestorList)[size_t(FAncestorPos)] != FAncestor))
    flags.Include(ffChildPos);
  WritePrefix(flags, FChildPos);
  // A longer class name's length byte would read as a prefix.
  if (Instance->ClassName().size() >= 0xF0) throw EWriteError("Class name too long: " + Instance->ClassName());
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  // Two lists follow, properties and children. If both stay empty each is a single end byte, so a
  // position two further on means that nothing was written.
  const Int64 propertiesPosition = Position();
  // Must run before the guard below saves the counters, or the advance would be undone. It counts
  // for a component that is dropped later too, since that one still holds its place among its
  // siblings.
  if (ancestorListLeft) {
    if (FAncestor) ++FAncestorPos;
    ++FChildPos;
  }
  WriteProperties(Instance);
  WriteListEnd();

  {
    struct TRestore {
      TWriter* W;
      std::vector<TComponent*>* AncestorList;
      Integer AncestorPos, ChildPos;
      TComponent* Root;
      TComponent* RootAncestor;
      ~TRestore() {
        W->FAncestorList = AncestorList;
        W->FAncestorPos = AncestorPos;
        W->FChildPos = ChildPos;
        W->FRoot = Root;
        W->FRootAncestor = RootAncestor;
      }
    } restore{this, FAncestorList, FAncestorPos, FChildPos, FRoot, FRootAncestor};
    std::vector<TComponent*> ancestors;
    // The lists and counters belong to one level of the tree, so the children start with fresh
    // ones and the guard brings back this level's for the next sibling.
    FAncestorList = nullptr;
    FAncestorPos = 0;
    FChildPos = 0;
    if (!FIgnoreChildren) {
      if (FAncestor && FAncestor->Is<TComponent>()) {
        auto* ancestor = static_cast<TComponent*>(FAncestor);
        // An inline component acts as root for its own children, in the ancestor here and in the
        // instance below. This has to precede the GetChildren call that is given the root.
        if (ancestor->ComponentState().Contains(csInline)) FRootAncestor = ancestor;
        // AddAncestor appends to FAncestorList, so it must point to the local vector before the
        // ancestor's children are enumerated.
        FAncestorList = &ancestors;
        ancestor->GetChildren(TGetChildProc(this, &TWriter::AddAncestor), FRootAncestor);
      }
      if (Instance->ComponentState().Contains(csInline)) FRoot = Instance;
      Instance->GetChildren(TGetChildProc(this, &TWriter::WriteComponent), FRoot);
    }
  }
  // Written even when children are ignored. The guard has run by now, so FRoot is the outer root
  // again: the root itself is kept even if unchanged, and so is a component whose flags include a
  // position, because its move is a change.
  WriteListEnd();
  // An inherited component that changed nothing is left out.
  if (Instance != FRoot && flags == TFilerFlags{ffInherited} && Position() == propertiesPosition + 2)
    SetPosition(previousPosition);
}

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
  // Set before WriteComponent, which keeps FAncestor as it finds it while there is no ancestor
  // list. A null ancestor makes the stream complete, holding whatever differs from the defaults.
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  SetRoot(Root);
  WriteSignature();
  WriteComponent(Root);
  // Nothing is taken back after this point, so the buffered bytes can go to the stream.
  FlushBuffer();
}

}  // namespace rtl
