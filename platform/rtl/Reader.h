// TReader: makes components and their properties from an object stream (see
// Filer.h for the format).
//
// Errors raise EReadError: "Invalid stream format" for a wrong signature or
// value tag, "Stream read error" for a stream that ends early, "Invalid
// property value" for a value of the wrong kind, and for properties
// "Error reading <component>.<property>: <reason>" (reason "Property <name>
// does not exist" for an unknown name). Unknown classes raise EClassNotFound
// "Class <name> not found". Lengths in the stream never allocate more than
// the stream holds, and nesting deeper than kMaxNesting is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Filer.h"

namespace rtl {

class TCollection;
class Variant;
struct TPropInfo;

// OnError(Reader, Message, Handled): Handled skips the offending property
// (or component) and reading goes on.
using TReaderError = TMethod<TReader*, const std::string&, bool&>;
// OnFindMethod(Reader, MethodName, Method, Error): may supply the handler
// the root does not publish; Error starts true when none was found.
using TFindMethodEvent = TMethod<TReader*, const std::string&, TRawMethod&, bool&>;
// OnSetName(Reader, Component, Name): may change a component's name before
// it is set.
using TSetNameEvent = TMethod<TReader*, TComponent*, std::string&>;
// OnReferenceName(Reader, Name): may change a referenced name.
using TReferenceNameEvent = TMethod<TReader*, std::string&>;
// OnFindComponentClass(Reader, ClassName, ComponentClass).
using TFindComponentClassEvent = TMethod<TReader*, const std::string&, TComponentClass&>;
// OnCreateComponent(Reader, ComponentClass, Component): may make the
// component itself.
using TCreateComponentEvent = TMethod<TReader*, TComponentClass, TComponent*&>;

class TReader : public TFiler {
  RTL_DECLARE_CLASS(TReader, TFiler)
 public:
  static constexpr Integer kMaxNesting = 200;

  TReader(TStream* Stream, Integer BufSize);
  ~TReader() override;

  void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  // Gives back what the buffer read ahead: the stream stands at Position.
  void FlushBuffer() override;

  // The position of the next value; setting it drops what is buffered.
  Int64 Position();
  void SetPosition(Int64 Value);

  // Raw bytes; EReadError "Stream read error" when the stream ends first.
  void Read(void* Buf, Integer Count);

  // Values. NextValue peeks at the next tag; ReadValue takes it.
  TValueType NextValue();
  TValueType ReadValue();
  // Takes the next tag; raises "Invalid property value" unless it is Value.
  void CheckValue(TValueType Value);
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  void SkipValue();

  void ReadSignature();
  void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);
  // A name (class, component or property name): one length byte + bytes.
  std::string ReadStr();

  bool ReadBoolean();
  char ReadChar();
  Integer ReadInteger();
  Int64 ReadInt64();
  // Every numeric tag converts to the float types.
  Extended ReadFloat();
  Single ReadSingle();
  Double ReadDouble();
  Currency ReadCurrency();
  TDateTime ReadDate();
  // An identifier; False, True, nil and Null come back under those names.
  std::string ReadIdent();
  // Any string tag, in the system code page.
  std::string ReadString();
  std::u16string ReadWideString();
  Variant ReadVariant();

  void ReadCollection(TCollection* Collection);
  // Reads one object and its children into Component (nullptr: makes it,
  // owned by Owner()).
  TComponent* ReadComponent(TComponent* Component);
  // Reads a whole stream into Root (nullptr: makes it from the registered
  // class); fix-ups are resolved and Loaded runs for every component read.
  TComponent* ReadRootComponent(TComponent* Root);
  // Reads the components of a stream of several roots' children into
  // AOwner/AParent, handing each to Proc.
  void ReadComponents(TComponent* AOwner, TComponent* AParent, const TGetChildProc& Proc);
  // The properties and children of Instance (TComponent::ReadState).
  void ReadData(TComponent* Instance);
  // One property (its name and value) into AInstance.
  void ReadProperty(TPersistent* AInstance);

  // References read so far wait for EndReferences (FixupReferences).
  void BeginReferences();
  void FixupReferences();
  void EndReferences();

  TComponent* Owner() const noexcept { return FOwner; }
  void SetOwner(TComponent* Value) noexcept { FOwner = Value; }
  TComponent* Parent() const noexcept { return FParent; }
  void SetParent(TComponent* Value) noexcept { FParent = Value; }
  // The name of the property being read (cleared once DefineProperties
  // took it).
  const std::string& PropName() const noexcept { return FPropName; }

  TReaderError OnError() const { return FOnError; }
  void SetOnError(const TReaderError& Value) { FOnError = Value; }
  TFindMethodEvent OnFindMethod() const { return FOnFindMethod; }
  void SetOnFindMethod(const TFindMethodEvent& Value) { FOnFindMethod = Value; }
  TSetNameEvent OnSetName() const { return FOnSetName; }
  void SetOnSetName(const TSetNameEvent& Value) { FOnSetName = Value; }
  TReferenceNameEvent OnReferenceName() const { return FOnReferenceName; }
  void SetOnReferenceName(const TReferenceNameEvent& Value) { FOnReferenceName = Value; }
  TFindComponentClassEvent OnFindComponentClass() const { return FOnFindComponentClass; }
  void SetOnFindComponentClass(const TFindComponentClassEvent& Value) { FOnFindComponentClass = Value; }
  TCreateComponentEvent OnCreateComponent() const { return FOnCreateComponent; }
  void SetOnCreateComponent(const TCreateComponentEvent& Value) { FOnCreateComponent = Value; }

 protected:
  void Destruct() override;
  // Asks OnError; true when the error is to be skipped.
  virtual bool Error(const std::string& Message);
  virtual TRawMethod FindMethod(TComponent* ARoot, const std::string& AMethodName);
  virtual void SetName(TComponent* Component, std::string& Name);
  virtual void ReferenceName(std::string& Name);
  virtual TComponentClass FindComponentClass(const std::string& ClassName);

 private:
  struct TFixup;
  class TNesting;

  void ReadBuffer();
  uint8_t ReadByte();
  uint8_t PeekByte();
  std::string ReadBytes(size_t Count);
  void ReadDataInner(TComponent* Instance);
  void ReadPropValue(TPersistent* Instance, const TPropInfo* PropInfo);
  UInt64 ReadSet(const TTypeInfo* SetType);
  void SkipSetBody();
  void SkipProperty();
  void SkipComponent(bool SkipHeader);
  void AddReference(TPersistent* Instance, const TPropInfo* PropInfo, const std::string& Name);
  TComponent* FindAncestorComponent(const std::string& Name, TComponentClass ComponentClass);
  std::string FindUniqueName(const std::string& Name, TComponent* Root);
  [[noreturn]] void PropValueError();

  std::vector<char> FBuffer;
  Integer FBufPos = 0;
  Integer FBufEnd = 0;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  std::string FPropName;
  std::string FNamePath;  // the object whose properties are being read, for messages
  TComponent* FCurrentComponent = nullptr;
  std::vector<TComponent*>* FLoaded = nullptr;
  std::unique_ptr<std::vector<TFixup>> FFixups;
  Integer FNesting = 0;

  TReaderError FOnError;
  TFindMethodEvent FOnFindMethod;
  TSetNameEvent FOnSetName;
  TReferenceNameEvent FOnReferenceName;
  TFindComponentClassEvent FOnFindComponentClass;
  TCreateComponentEvent FOnCreateComponent;
};

}  // namespace rtl
