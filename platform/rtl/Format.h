// Format with the framework's directives, not printf's:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// type: d (decimal), u (unsigned), x (hexadecimal), e (scientific), f (fixed),
// g (general), n (fixed with thousand separators), m (money), p (pointer),
// s (string); index, width and precision may be "*" (taken from the next
// integer argument); "%%" is a percent sign. The arguments are an array of
// const:  Format("%d of %s", {5, name}).
// A directive that does not fit its argument raises EConvertError
// "Format '%s' invalid or incompatible with argument"; a missing argument
// "No argument for format '%s'".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/SysTypes.h"

namespace rtl {

class TObject;
struct TFormatSettings;

// One argument of an array of const. String arguments are referenced, not
// copied: an argument list lives only for the call it is built for.
struct TVarRec {
  enum TVType : uint8_t {
    vtInteger,
    vtBoolean,
    vtChar,
    vtExtended,
    vtString,
    vtPointer,
    vtObject,
    vtCurrency,
    vtInt64,
    vtUInt64,
  };

  TVType VType;
  union {
    Integer VInteger;
    bool VBoolean;
    char VChar;
    Extended VExtended;
    const void* VPointer;
    TObject* VObject;
    Currency VCurrency;
    Int64 VInt64;
    UInt64 VUInt64;
    struct {
      const char* Data;
      size_t Length;
    } VString;
  };

  // Integers: those that fit Integer are vtInteger, other signed and
  // 32-bit unsigned are vtInt64, 64-bit unsigned vtUInt64.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  TVarRec(T v) noexcept {
    if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      VType = vtInteger, VInteger = Integer(v);
    } else if constexpr (std::is_signed_v<T> || sizeof(T) == 4) {
      VType = vtInt64, VInt64 = Int64(v);
    } else {
      VType = vtUInt64, VUInt64 = UInt64(v);
    }
  }
  template <class T>
    requires std::is_enum_v<T>
  TVarRec(T v) noexcept : TVarRec(std::underlying_type_t<T>(v)) {}
  TVarRec(bool v) noexcept : VType(vtBoolean), VBoolean(v) {}
  TVarRec(char v) noexcept : VType(vtChar), VChar(v) {}
  TVarRec(float v) noexcept : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) noexcept : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) noexcept : VType(vtExtended), VExtended(v) {}
  TVarRec(const char* v) noexcept : VType(vtString) {
    VString.Data = v ? v : "";
    VString.Length = std::char_traits<char>::length(VString.Data);
  }
  TVarRec(const std::string& v) noexcept : VType(vtString) {
    VString.Data = v.data();
    VString.Length = v.size();
  }
  TVarRec(std::string_view v) noexcept : VType(vtString) {
    VString.Data = v.data();
    VString.Length = v.size();
  }
  TVarRec(TObject* v) noexcept : VType(vtObject), VObject(v) {}
  TVarRec(const void* v) noexcept : VType(vtPointer), VPointer(v) {}
  TVarRec(std::nullptr_t) noexcept : VType(vtPointer), VPointer(nullptr) {}
  // Any other object or data pointer is a plain pointer argument (%p).
  template <class T>
    requires(!std::is_base_of_v<TObject, T> && !std::is_same_v<std::remove_cv_t<T>, char>)
  TVarRec(T* v) noexcept : VType(vtPointer), VPointer(v) {}
  template <class T>
    requires std::is_base_of_v<TObject, T>
  TVarRec(T* v) noexcept : VType(vtObject), VObject(const_cast<std::remove_cv_t<T>*>(v)) {}

  std::string_view StringValue() const noexcept { return {VString.Data, VString.Length}; }
};

// A currency argument (the type is an Int64 alias, so it needs a marker).
inline TVarRec CurrArg(Currency value) noexcept {
  TVarRec r(Int64(0));
  r.VType = TVarRec::vtCurrency;
  r.VCurrency = value;
  return r;
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args);
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings);
std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args);
std::string Format(std::string_view Fmt, const TVarRec* Args, size_t Count,
                   const TFormatSettings& Settings);

}  // namespace rtl
