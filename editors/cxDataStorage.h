// Value types: for each kind of data, how a value is kept in a field of a
// record buffer, turned into and out of a variant, compared, shown as text
// and streamed. A value type is never instantiated by callers: each class
// has one instance, reached through its class reference
// (TcxValueTypeClass), whose operations stand for the class-level ones.
//
// Fields of types without a fixed size (strings, wide strings, variants)
// and object fields hold a pointer, so they are pointer-sized; 0 means "no
// value" and the holder is created on the first write.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

namespace rtl {
// Streams appear here just as pointers, so a forward declaration is enough; code that calls into a
// stream must include its full definition.
class TStream;
}

namespace editors {

// The alias below needs this name before the class is defined. Because the alias points to a const
// object, a class reference can call const members alone, which is why the operations of the value
// types are declared const.
class TcxValueType;
using TcxValueTypeClass = const TcxValueType*;

// Base of the value types and the interface that storage code calls. Field and data arguments are
// untyped, so the compiler cannot check them: the caller must use the same value type for a field
// from its first write to its release. A derived class replaces just the operations that depend on
// its layout and inherits the others from here.
class TcxValueType : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxValueType, rtl::TObject)
 public:
  // Takes two field addresses, whereas CompareData takes two data pointers. The string and variant
  // types override both, because their fields hold a pointer to the value instead of the value
  // itself.
  virtual rtl::Integer CompareFields(void* AField1, void* AField2) const;
  // Overridden by the types whose fields hold a pointer: string, wide string, variant and object.
  // Copying a record buffer byte by byte duplicates that pointer and not what it points to, so
  // releasing both copies would release one holder twice.
  virtual void ReleaseField(void* AField) const;
  // The text holder operations are separate from the field ones and no value type below overrides
  // them, so display text is held and streamed the same way whatever the type of the value.
  virtual void ReleaseTextHolder(void* AText) const;
  // Bytes the field takes in the record buffer, not the length of the value. A string of 3
  // characters and one of 3000 take the same pointer-sized slot, 8 bytes in a 64-bit build.
  virtual rtl::Integer FieldSize() const;
  // AField is the address of the slot in the buffer. For a pointer-sized field it is therefore the
  // address of a pointer, and one more step is needed to reach the value.
  virtual void FieldToVariant(void* AField, rtl::Variant& V) const;
  virtual void FieldDisplayText(void* AField, std::string& S) const;
  virtual void TextHolderText(void* AText, std::string& S) const;
  // Must read exactly the bytes that SaveField of the same type wrote. Reading one byte more or
  // less would shift every later item in the stream, so change the two together.
  virtual void LoadField(void* AField, rtl::TStream* AStream) const;
  virtual void LoadTextHolder(void* AText, rtl::TStream* AStream) const;
  // For pointer-holding types this is where the holder comes into being, so the slot must be zero
  // before the first write; leftover bytes in a new buffer would be taken for the address of an
  // existing holder.
  virtual void VariantToField(void* AField, const rtl::Variant& V) const;
  virtual void AssignTextHolder(void* AText, const std::string& S) const;
  virtual void SaveField(void* AField, rtl::TStream* AStream) const;
  virtual void SaveTextHolder(void* AText, rtl::TStream* AStream) const;
  // The class name without "Tcx" and "ValueType": "String", "SQLTimeStamp".
  virtual std::string TypeCaption() const;
  virtual rtl::Integer CompareData(void* AData1, void* AData2) const;
  virtual void DataToVariant(void* AData, rtl::Variant& V) const;
  // The type that AcceptsValue casts to. Changing it in a derived class changes which values are
  // accepted and the form in which they come back, so keep it in step with that class's
  // VariantToField.
  virtual rtl::TVarType DataVarType() const;
  // True for Null and for the variant type; otherwise V is cast in place to
  // DataVarType, and a variant conversion error answers False.
  virtual bool AcceptsValue(rtl::Variant& V) const;
  virtual bool IsStringType() const;
  // Takes the pointer by reference so that an override can redirect the caller's own variable. The
  // string and variant types override it, and the wide string type inherits the string version.
  virtual void ResolveDataPointer(void*& AData) const;

  // Convenience forms of the two reads.
  rtl::Variant FieldValue(void* AField) const;
  // Not virtual: to change the text of a type, override FieldDisplayText, as the boolean,
  // date-time and FMTBcd types do.
  std::string DisplayText(void* AField) const;
};

// The class reference (the one instance) of a value type.
template <class T>
TcxValueTypeClass cxValueTypeClass() {
  // Each T has its own static, created on the first call and just once even if threads race for
  // it. Repeated calls return the same address, so two class references can be compared as
  // pointers.
  static T* instance = rtl::Create<T>();  // lives as long as the class
  return instance;
}

class TcxStringValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxStringValueType, TcxValueType)
 public:
  rtl::Integer CompareFields(void* AField1, void* AField2) const override;
  void ReleaseField(void* AField) const override;
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  void DataToVariant(void* AData, rtl::Variant& V) const override;
  rtl::TVarType DataVarType() const override;
  bool IsStringType() const override;
  void ResolveDataPointer(void*& AData) const override;
};

// Shares field size, field comparison, DataToVariant, the string test and pointer resolution with
// the string type, so an edit to those affects both. The release, read, write and stream
// operations are replaced as a group, because the code that creates, reads and frees a holder must
// agree on its type.
class TcxWideStringValueType : public TcxStringValueType {
  RTL_DECLARE_CLASS(TcxWideStringValueType, TcxStringValueType)
 public:
  void ReleaseField(void* AField) const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

// The pattern for fixed-size types: the value sits in the buffer itself, so ReleaseField,
// CompareFields and ResolveDataPointer stay as inherited, while size, conversion, streaming and
// comparison are given for this layout.
class TcxSmallintValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxSmallintValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxIntegerValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxIntegerValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxWordValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxWordValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

// Besides the fixed-size set it overrides FieldDisplayText, so its text can differ from what the
// base would produce.
class TcxBooleanValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxBooleanValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void FieldDisplayText(void* AField, std::string& S) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxFloatValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxFloatValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxCurrencyValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxCurrencyValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxDateTimeValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxDateTimeValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void FieldDisplayText(void* AField, std::string& S) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxLargeIntValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxLargeIntValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

// LoadField and SaveField are not overridden, so streaming such a field runs the base versions.
// The same holds for the SQL timestamp and variant types.
class TcxFMTBcdValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxFMTBcdValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void FieldDisplayText(void* AField, std::string& S) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxSQLTimeStampValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxSQLTimeStampValueType, TcxValueType)
 public:
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

// Overrides the pointer-related operations as the string type does, but keeps the inherited
// DataVarType and IsStringType.
class TcxVariantValueType : public TcxValueType {
  RTL_DECLARE_CLASS(TcxVariantValueType, TcxValueType)
 public:
  rtl::Integer CompareFields(void* AField1, void* AField2) const override;
  void ReleaseField(void* AField) const override;
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  void DataToVariant(void* AData, rtl::Variant& V) const override;
  void ResolveDataPointer(void*& AData) const override;
};

// A reference to an object the field owns. Its value as a variant is the
// address, an Int64 (an Integer cannot hold a 64-bit address).
class TcxObjectValueType : public TcxIntegerValueType {
  // Every operation that the integer type overrides is overridden again here, so none of its
  // 32-bit handling applies. An address such as 0x100000010 would keep just 0x10 in 32 bits.
  RTL_DECLARE_CLASS(TcxObjectValueType, TcxIntegerValueType)
 public:
  // Needed because the field owns its object; the integer parent has nothing to release.
  void ReleaseField(void* AField) const override;
  rtl::Integer FieldSize() const override;
  void FieldToVariant(void* AField, rtl::Variant& V) const override;
  void LoadField(void* AField, rtl::TStream* AStream) const override;
  void VariantToField(void* AField, const rtl::Variant& V) const override;
  void SaveField(void* AField, rtl::TStream* AStream) const override;
  rtl::Integer CompareData(void* AData1, void* AData2) const override;
  rtl::TVarType DataVarType() const override;
};

class TcxValueTypeClassList : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxValueTypeClassList, rtl::TObject)
 public:
  void Register(TcxValueTypeClass AClass);
  // Finds the entry by class reference, so pass the pointer that was registered, as returned by
  // cxValueTypeClass.
  void Unregister(TcxValueTypeClass AClass);
  rtl::Integer Count() const noexcept { return rtl::Integer(FItems.size()); }
  // Valid indexes run from 0 to Count() - 1. With three entries, 3 throws std::out_of_range, and
  // so does -1, which becomes a huge number when cast to size_t.
  TcxValueTypeClass Items(rtl::Integer Index) const { return FItems.at(size_t(Index)); }

 private:
  // Plain pointers, so destroying the vector leaves the value type instances alive; they belong to
  // the statics in cxValueTypeClass. The order of the entries is what Items exposes.
  std::vector<TcxValueTypeClass> FItems;
};

// Made on first use; freed by the unit's finalization.
TcxValueTypeClassList* GetValueTypeClassList();

void InitializecxDataStorage();
// Pointers obtained earlier from GetValueTypeClassList are dangling once the list has been freed,
// so code that still uses the list must finish first.
void FinalizecxDataStorage();

}  // namespace editors
