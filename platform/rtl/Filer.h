// Object streaming: the binary object stream and what reading and writing it
// share. TReader (Reader.h) makes objects from a stream, TWriter (Writer.h)
// writes them; both go through the published-property tables (TypInfo.h).
//
// The stream begins with the four signature bytes. Each object then holds
//   [prefix] class name, object name, its properties, an empty name,
//   its children (objects again), an empty name
// where a name is one length byte and that many bytes, and a property is its
// (possibly dotted) name followed by one value: a TValueType tag byte and
// the bytes that tag implies (integers little-endian):
//   vaNull         ends a list, a property list or a child list
//   vaList         values up to vaNull
//   vaInt8/16/32/64  1, 2, 4 or 8 bytes, two's complement
//   vaExtended     10 bytes: 64-bit mantissa (integer bit explicit), then
//                  15-bit biased exponent and the sign in the top bit
//   vaSingle, vaDouble, vaDate  4, 8, 8 bytes IEEE (a date counts days)
//   vaCurrency     8 bytes, ten-thousandths
//   vaString, vaIdent  1 length byte + bytes (identifiers likewise)
//   vaLString, vaUTF8String  4 length bytes + bytes
//   vaWString      4 bytes count of UTF-16 units + 2 bytes each
//   vaFalse, vaTrue, vaNil  no data
//   vaBinary       4 length bytes + bytes
//   vaSet          names (1 length byte each) up to an empty name
//   vaCollection   items up to vaNull; an item is an optional integer
//                  value (its order), vaList, properties, vaNull
// The prefix, present only when flags are set, is one byte 0xF0 | flags,
// followed by an integer value (the child position) with ffChildPos.
//
// Fix-ups: a property that refers to a component by name ("Button1",
// "Form2.Popup1", "Owner") is set once the whole root is read; a reference to
// a root not yet loaded waits in a process-wide list until
// GlobalFixupReferences finds it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Component.h"

namespace rtl {

class TStream;
class TReader;
class TWriter;
struct TTypeInfo;

enum TValueType : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble
};

enum TFilerFlag : uint8_t { ffInherited, ffChildPos, ffInline };
using TFilerFlags = Set<TFilerFlag>;

// The first four bytes of every object stream.
inline constexpr char FilerSignature[4] = {'T', 'O', 'S', '1'};

// DefineProperty's callbacks: a member function bound to its object
// (TMethod) or a lambda.
using TReaderProc = std::function<void(TReader*)>;
using TWriterProc = std::function<void(TWriter*)>;
using TStreamProc = std::function<void(TStream*)>;

class TFiler : public TObject {
  RTL_DECLARE_CLASS(TFiler, TObject)
 public:
  TFiler(TStream* Stream, Integer BufSize);

  // Streams data that is not a published property under Name: the reader
  // calls ReadData when the stream holds that name, the writer calls
  // WriteData when HasData.
  virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // The same for a block of bytes (vaBinary), handed over as a stream.
  virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;
  virtual void FlushBuffer() = 0;

  TStream* Stream() const noexcept { return FStream; }
  TComponent* Root() const noexcept { return FRoot; }
  virtual void SetRoot(TComponent* Value) { FRoot = Value; }
  // The component whose owned components references are looked up in.
  TComponent* LookupRoot() const noexcept { return FLookupRoot; }
  // While writing a descendant: the ancestor's object matching the one
  // being written (for DefineProperties to tell whether data differs).
  TPersistent* Ancestor() const noexcept { return FAncestor; }
  void SetAncestor(TPersistent* Value) noexcept { FAncestor = Value; }
  bool IgnoreChildren() const noexcept { return FIgnoreChildren; }
  void SetIgnoreChildren(bool Value) noexcept { FIgnoreChildren = Value; }

 protected:
  TStream* FStream;
  Integer FBufSize;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
  bool FIgnoreChildren = false;
};

// ------------------------------------------------------------ integer idents
// Integer types whose values have names (colours, cursors) register the
// conversion both ways; readers accept the names, writers write them.

struct TIdentMapEntry {
  Integer Value;
  const char* Name;
};
using TIdentToInt = bool (*)(std::string_view Ident, Integer& Int);
using TIntToIdent = bool (*)(Integer Int, std::string& Ident);

void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
void UnregisterIntegerConsts(const TTypeInfo* IntegerType);
// The conversions of a type (by identity, else by type name); nullptr when
// none are registered.
TIdentToInt FindIdentToInt(const TTypeInfo* IntegerType);
TIntToIdent FindIntToIdent(const TTypeInfo* IntegerType);
// Helpers for conversions over a table; names compare without case.
bool IdentToInt(std::string_view Ident, Integer& Int, const TIdentMapEntry* Map, size_t Count);
bool IntToIdent(Integer Int, std::string& Ident, const TIdentMapEntry* Map, size_t Count);

// ------------------------------------------------------------ global names
// Roots (forms) that other roots may refer to by name are found through the
// registered procedures, the most recent first.

using TFindGlobalComponent = TComponent* (*)(std::string_view Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(std::string_view Name);

// Follows a dotted path of component names from Root ("Panel1.Button1");
// "Owner" names the component reached so far. nullptr when a name is
// missing.
TComponent* FindNestedComponent(TComponent* Root, std::string_view NamePath);

// ------------------------------------------------------------ fix-ups

// Resolves the references still waiting for the roots they name.
void GlobalFixupReferences();
// The names still unresolved in references read into Root.
void GetFixupReferenceNames(TComponent* Root, std::vector<std::string>& Names);
// Forgets the waiting references read into Root (all of them when RootName
// is empty, otherwise those naming that root).
void RemoveFixupReferences(TComponent* Root, std::string_view RootName);
// Forgets the waiting references of one object's properties.
void RemoveFixups(TPersistent* Instance);

}  // namespace rtl
