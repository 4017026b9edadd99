// TWriter: writes components and their published properties as an object
// stream (see Filer.h for the format).
//
// Properties are written in table order, skipping those not stored and
// those equal to their default (or, for a descendant, to its ancestor's
// value); so reading a stream and writing it again gives the same bytes.
// What is written is kept in memory until FlushBuffer (called by
// WriteRootComponent, WriteDescendent and when the writer is freed).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Filer.h"

namespace rtl {

class TCollection;
class Variant;
struct TPropInfo;

// OnFindAncestor(Writer, Component, Name, Ancestor, RootAncestor).
using TFindAncestorEvent = TMethod<TWriter*, TComponent*, const std::string&, TComponent*&, TComponent*&>;

class TWriter : public TFiler {
  RTL_DECLARE_CLASS(TWriter, TFiler)
 public:
  TWriter(TStream* Stream, Integer BufSize);

  void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  void FlushBuffer() override;

  // Where the next byte goes. Setting it drops what was written after.
  Int64 Position() const;
  void SetPosition(Int64 Value);
  void Write(const void* Buf, Integer Count);

  void WriteValue(TValueType Value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteSignature();
  void WritePrefix(TFilerFlags Flags, Integer AChildPos);
  // A name: raises EWriteError for names longer than 255 bytes.
  void WriteStr(const std::string& Value);
  // A property name, after the path of the objects it is nested in.
  void WritePropName(const std::string& PropName);

  void WriteBoolean(bool Value);
  void WriteChar(char Value);
  // The smallest integer tag that holds Value.
  void WriteInteger(Integer Value);
  void WriteInteger(Int64 Value);
  void WriteInt64(Int64 Value) { WriteInteger(Value); }
  void WriteFloat(Extended Value);
  void WriteSingle(Single Value);
  void WriteDouble(Double Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  void WriteIdent(const std::string& Ident);
  // System code page text: vaString up to 255 bytes, vaLString beyond.
  void WriteString(const std::string& Value);
  void WriteWideString(const std::u16string& Value);
  void WriteUTF8String(const std::string& Utf8);
  void WriteVariant(const Variant& Value);
  // vaBinary with the bytes WriteData puts into a stream.
  void WriteBinary(const TStreamProc& WriteData);

  void WriteCollection(TCollection* Value);
  void WriteComponent(TComponent* Component);
  void WriteRootComponent(TComponent* Root);
  // Writes Root with only what differs from Ancestor (an instance of Root's
  // ancestor class read from its own stream).
  void WriteDescendent(TComponent* Root, TComponent* AAncestor);
  // Header, properties and children of Instance (TComponent::WriteState).
  void WriteData(TComponent* Instance);
  void WriteProperties(TPersistent* Instance);
  void WriteProperty(TPersistent* Instance, const TPropInfo* PropInfo);

  // The path of nested objects ("Font.") prefixed to property names.
  const std::string& PropPath() const noexcept { return FPropPath; }
  void SetPropPath(const std::string& Value) { FPropPath = Value; }
  TComponent* RootAncestor() const noexcept { return FRootAncestor; }
  void SetRootAncestor(TComponent* Value) noexcept { FRootAncestor = Value; }
  void SetRoot(TComponent* Value) override;

  TFindAncestorEvent OnFindAncestor() const { return FOnFindAncestor; }
  void SetOnFindAncestor(const TFindAncestorEvent& Value) { FOnFindAncestor = Value; }

 protected:
  void Destruct() override;

 private:
  void WriteRaw(const void* Buf, size_t Count);
  void WriteByte(uint8_t Value) { FBuffer.push_back(char(Value)); }
  void WriteOrdProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid);
  void WriteFloatProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid);
  void WriteObjectProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid);
  void WriteMethodProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid);
  void WriteInterfaceProp(TPersistent* Instance, const TPropInfo* PropInfo, bool AncestorValid);
  void WriteSet(const TTypeInfo* SetType, UInt64 Value);
  std::string ComponentRefName(TComponent* Component) const;
  bool SameReference(TComponent* Value, TComponent* AncestorValue) const;
  bool CollectionsEqual(TCollection* C1, TCollection* C2);
  std::string HandlerName(const TRawMethod& Method, TComponent* Root) const;
  void AddAncestor(TComponent* Component);

  std::string FBuffer;  // unflushed bytes, from stream position FFlushedPos
  Int64 FFlushedPos = 0;
  bool FPositioned = false;
  std::string FPropPath;
  TComponent* FRootAncestor = nullptr;
  std::vector<TComponent*>* FAncestorList = nullptr;
  Integer FAncestorPos = 0;
  Integer FChildPos = 0;
  TFindAncestorEvent FOnFindAncestor;
};

}  // namespace rtl
