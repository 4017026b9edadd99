/*
 * Holds the parts of object streaming that readers and writers share: registries for named integer
 * values and for finding roots by name, the list of references waiting for their target, and the
 * byte and text encodings of values. Each registry is a function-local static with its own mutex.
 * A reference whose target is missing enters through AddGlobalFixup, and GlobalFixupReferences
 * later retries it through ResolveFixup, which searches the reading root and then the global
 * roots. Waiting entries hold raw pointers, so they must be forgotten before the objects they
 * point to are freed.
 */
#include "platform/rtl/Filer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "platform/rtl/FilerFormat.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(rtl::TFiler)

namespace rtl {

// A BufSize of zero or below falls back to 4096, so FBufSize starts out positive.
TFiler::TFiler(TStream* Stream, Integer BufSize) : FStream(Stream), FBufSize(BufSize > 0 ? BufSize : 4096) {}

// ------------------------------------------------------------ integer idents

namespace {

struct TIntConst {
  const TTypeInfo* Type;
  TIdentToInt ToInt;
  TIntToIdent ToIdent;
};

std::mutex& IntConstLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TIntConst>& IntConsts() {
  static std::vector<TIntConst> list;
  return list;
}

// The caller must hold IntConstLock and may use the result only while holding it, since a later
// push_back or erase can move the entries. Both passes run from newest to oldest, so the last
// registration for a type wins, and an exact address match beats any match by name.
const TIntConst* FindIntConst(const TTypeInfo* type) {
  if (!type) return nullptr;
  auto& list = IntConsts();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Type == type) return &*it;
  // Type information made in another translation unit may be a copy.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (type->Name && *type->Name && detail::SameName(it->Type->Name, type->Name)) return &*it;
  return nullptr;
}

}  // namespace

void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
  std::lock_guard guard(IntConstLock());
  IntConsts().push_back({IntegerType, IdentToIntFn, IntToIdentFn});
}

// Removes each entry registered under this exact pointer. Unlike the lookup it doesn't compare
// names, so a copy of the type information removes nothing.
void UnregisterIntegerConsts(const TTypeInfo* IntegerType) {
  std::lock_guard guard(IntConstLock());
  auto& list = IntConsts();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const TIntConst& c) { return c.Type == IntegerType; }),
             list.end());
}

TIdentToInt FindIdentToInt(const TTypeInfo* IntegerType) {
  std::lock_guard guard(IntConstLock());
  const TIntConst* c = FindIntConst(IntegerType);
  return c ? c->ToInt : nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* IntegerType) {
  std::lock_guard guard(IntConstLock());
  const TIntConst* c = FindIntConst(IntegerType);
  return c ? c->ToIdent : nullptr;
}

bool IdentToInt(std::string_view Ident, Integer& Int, const TIdentMapEntry* Map, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (detail::SameName(Map[i].Name, Ident)) {
      Int = Map[i].Value;
      return true;
    }
  return false;
}

bool IntToIdent(Integer Int, std::string& Ident, const TIdentMapEntry* Map, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (Map[i].Value == Int) {
      Ident = Map[i].Name;
      return true;
    }
  return false;
}

// ------------------------------------------------------------ global names

namespace {

std::mutex& GlobalProcLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TFindGlobalComponent>& GlobalProcs() {
  static std::vector<TFindGlobalComponent> list;
  return list;
}

}  // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard guard(GlobalProcLock());
  auto& list = GlobalProcs();
  if (std::find(list.begin(), list.end(), Proc) == list.end()) list.push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard guard(GlobalProcLock());
  auto& list = GlobalProcs();
  list.erase(std::remove(list.begin(), list.end(), Proc), list.end());
}

TComponent* FindGlobalComponent(std::string_view Name) {
  // The procedures run on a copy, outside the lock: GlobalProcLock isn't recursive, and a
  // procedure that registers or removes another would otherwise lock it twice.
  std::vector<TFindGlobalComponent> procs;
  {
    std::lock_guard guard(GlobalProcLock());
    procs = GlobalProcs();
  }
  for (auto it = procs.rbegin(); it != procs.rend(); ++it)
    if (TComponent* c = (*it)(Name)) return c;
  return nullptr;
}

// Each component found becomes the place to look up the next name. "Panel1.Button1" finds Panel1
// in Root and leaves "Button1", which is then looked up in Panel1; the path is now empty and the
// loop ends.
TComponent* FindNestedComponent(TComponent* Root, std::string_view NamePath) {
  if (!Root || NamePath.empty()) return nullptr;
  TComponent* current = Root;
  while (!NamePath.empty()) {
    const size_t dot = NamePath.find('.');
    const std::string_view name = NamePath.substr(0, dot);
    TComponent* found = current->FindComponent(name);
    // A component really called Owner wins; only when the lookup fails does the word stand for the
    // current component.
    if (!found && detail::SameName(name, "Owner")) found = current;
    if (!found) return nullptr;
    current = found;
    NamePath = dot == std::string_view::npos ? std::string_view() : NamePath.substr(dot + 1);
  }
  return current;
}

// ------------------------------------------------------------ fix-ups

namespace detail {

namespace {

// Recursive because GlobalFixupReferences holds it while property setters run, and a setter can
// call back into the fix-up functions on the same thread.
std::recursive_mutex& FixupLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::vector<TPendingFixup>& GlobalFixups() {
  static std::vector<TPendingFixup> list;
  return list;
}

// The component a reference names: within the root first, then among the
// global roots ("Form2.Popup1").
TComponent* FindReferenced(TComponent* root, std::string_view name) {
  if (TComponent* c = FindNestedComponent(root, name)) return c;
  const size_t dot = name.find('.');
  // For "Form2.Popup1" this asks for "Form2", and the rest is followed from there. Without a dot,
  // substr keeps the whole name and the root itself is the target.
  TComponent* global = FindGlobalComponent(name.substr(0, dot));
  if (!global || dot == std::string_view::npos) return global;
  return FindNestedComponent(global, name.substr(dot + 1));
}

}  // namespace

// Returns false only when the target can't be found; an exception from the property setter passes
// to the caller, which has to deal with it.
bool ResolveFixup(const TPendingFixup& fixup) {
  TComponent* target = FindReferenced(fixup.Root, fixup.Name);
  if (!target) return false;
  if (fixup.PropInfo->Kind == tkInterface)
    SetInterfaceProp(fixup.Instance, fixup.PropInfo, IPtr<IInterface>(static_cast<IInterface*>(target)));
  else
    SetObjectProp(fixup.Instance, fixup.PropInfo, target);
  return true;
}

void AddGlobalFixup(TPendingFixup fixup) {
  std::lock_guard guard(FixupLock());
  GlobalFixups().push_back(std::move(fixup));
}

void ForgetFixupsOf(TComponent* Component) {
  std::lock_guard guard(FixupLock());
  auto& list = GlobalFixups();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const TPendingFixup& f) {
                              return f.Root == Component || f.Component == Component ||
                                     f.Instance == static_cast<TPersistent*>(Component);
                            }),
             list.end());
}

}  // namespace detail

void GlobalFixupReferences() {
  std::lock_guard guard(detail::FixupLock());
  auto& list = detail::GlobalFixups();
  // A setter may read further streams and add fix-ups; walk by index.
  for (size_t i = 0; i < list.size();) {
    // Copied, because a setter that adds a fix-up can reallocate the vector and leave a reference
    // into it dangling.
    detail::TPendingFixup fixup = list[i];
    bool resolved = false;
    try {
      resolved = detail::ResolveFixup(fixup);
    } catch (...) {
      // A reference its property refuses stays unresolved rather than
      // breaking the resolution of every other root.
    }
    if (resolved) {
      // After an erase the next entry sits at i, so the index advances only when an entry stays.
      list.erase(list.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

// Adds to Names without clearing it and skips names already there. The comparison is exact, so
// spellings that differ in case are listed separately.
void GetFixupReferenceNames(TComponent* Root, std::vector<std::string>& Names) {
  std::lock_guard guard(detail::FixupLock());
  for (const auto& f : detail::GlobalFixups())
    if (f.Root == Root && std::find(Names.begin(), Names.end(), f.Name) == Names.end()) Names.push_back(f.Name);
}

// A null Root matches the fix-ups of every root, so a null Root with an empty RootName clears the
// whole list.
void RemoveFixupReferences(TComponent* Root, std::string_view RootName) {
  std::lock_guard guard(detail::FixupLock());
  auto& list = detail::GlobalFixups();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const detail::TPendingFixup& f) {
                              if (Root && f.Root != Root) return false;
                              if (RootName.empty()) return true;
                              const std::string_view first = std::string_view(f.Name).substr(0, f.Name.find('.'));
                              return detail::SameName(first, RootName);
                            }),
             list.end());
}

void RemoveFixups(TPersistent* Instance) {
  std::lock_guard guard(detail::FixupLock());
  auto& list = detail::GlobalFixups();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const detail::TPendingFixup& f) { return f.Instance == Instance; }),
             list.end());
}

// ------------------------------------------------------------ encodings

namespace detail {

// Rebuilds value as an integer mantissa and a biased exponent. For 1.0, frexp gives 0.5 and e = 1,
// so the mantissa is 0x8000000000000000 and the exponent 1 - 1 + 16383 = 0x3FFF; the bytes are
// seven zeros, 80, FF, 3F. Zero takes none of the branches and keeps only its sign.
void EncodeExtended(Extended value, unsigned char out[10]) {
  uint64_t mantissa = 0;
  int exponent = 0;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    mantissa = 0xC000000000000000ull;
    exponent = 0x7FFF;
  } else if (std::isinf(value)) {
    mantissa = 0x8000000000000000ull;
    exponent = 0x7FFF;
  } else if (value != 0) {
    int e = 0;
    const Extended m = std::frexp(std::fabs(value), &e);  // [0.5, 1)
    mantissa = uint64_t(std::ldexp(m, 64));
    exponent = e - 1 + 16383;
    if (exponent <= 0) {  // denormal: no integer bit
      // Exponent field 0 has the same scale as field 1, so a computed exponent of 0 needs a shift
      // by one, -1 a shift by two, and so on.
      mantissa >>= (1 - exponent);
      exponent = 0;
    }
  }
  for (int i = 0; i < 8; ++i) out[i] = (unsigned char)(mantissa >> (8 * i));
  const unsigned top = unsigned(exponent) | (negative ? 0x8000u : 0u);
  out[8] = (unsigned char)(top & 0xFF);
  out[9] = (unsigned char)(top >> 8);
}

// Reverses EncodeExtended. The mantissa counts units of 2^-63, hence the extra 63 below:
// 0x8000000000000000 with exponent 0x3FFF gives 2^63 * 2^-63 = 1.
Extended DecodeExtended(const unsigned char in[10]) {
  const uint64_t mantissa = GetLE(in, 8);
  const unsigned top = unsigned(in[8]) | (unsigned(in[9]) << 8);
  const int exponent = int(top & 0x7FFF);
  const bool negative = (top & 0x8000) != 0;
  Extended v;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit integer bit; if anything is left, the value is a NaN.
    v = (mantissa << 1) == 0 ? std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::quiet_NaN();
  } else {
    v = std::ldexp(Extended(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  return negative ? -v : v;
}

bool FloatText(Extended value, TValueType tag, std::string& out) {
  if (!std::isfinite(value)) return false;
  char buf[64];
  std::to_chars_result r;
  if (tag == vaSingle)
    r = std::to_chars(buf, buf + sizeof buf, float(value));
  else if (tag == vaExtended)
    r = std::to_chars(buf, buf + sizeof buf, value);
  else
    r = std::to_chars(buf, buf + sizeof buf, double(value));
  out.assign(buf, r.ptr);
  // "5" becomes "5.0", while "1e+20" already has an exponent and stays.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return true;
}

std::string CurrencyText(Currency value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the lowest value, whose magnitude has no signed
  // form.
  const UInt64 magnitude = negative ? UInt64(0) - UInt64(value) : UInt64(value);
  std::string text = std::to_string(magnitude / 10000);
  UInt64 fraction = magnitude % 10000;
  if (fraction) {
    std::string digits = std::to_string(fraction);
    // Puts back the leading zeros that to_string drops. For 10500 the fraction is 500, padded to
    // "0500" and then trimmed to "05", so the text is "1.05"; without the padding it would be
    // "1.5".
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

bool ParseCurrency(std::string_view text, Currency& value) {
  // Plain decimals convert exactly, to the last ten-thousandth of the range;
  // anything else goes through the float value.
  std::string_view s = text;
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Fifteen whole digits and four decimals make at most 19 digits, which UInt64 holds, so the
  // loops below can't overflow.
  if (!whole.empty() && whole.size() <= 15 && digits(whole) && frac.size() <= 4 && digits(frac)) {
    UInt64 v = 0;
    for (char c : whole) v = v * 10 + UInt64(c - '0');
    // Missing decimals count as zeros: "1.05" runs through 1, 10, 105, 1050, 10500.
    for (size_t i = 0; i < 4; ++i) v = v * 10 + UInt64(i < frac.size() ? frac[i] - '0' : 0);
    const UInt64 limit = negative ? UInt64(INT64_MAX) + 1 : UInt64(INT64_MAX);
    if (v > limit) return false;
    value = negative ? Currency(0 - v) : Currency(v);
    return true;
  }
  Extended f = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  const Extended scaled = std::round(f * 10000);
  // Negated so that NaN, which fails both comparisons, is refused together with infinities and
  // values out of range.
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)) return false;
  value = Currency(scaled);
  return true;
}

// start is set wherever a new identifier must begin, and a dot sets it again. So "Font..Style"
// fails at the second dot, and "Font." fails at the end because start is still set.
bool IsIdentPath(std::string_view s, bool allowDots) {
  if (s.empty()) return false;
  bool start = true;
  for (char c : s) {
    if (start) {
      if (!IsIdentStart(c)) return false;
      start = false;
    } else if (c == '.' && allowDots) {
      start = true;
    } else if (!IsIdentChar(c)) {
      return false;
    }
  }
  return !start;
}

}  // namespace detail

}  // namespace rtl

namespace rtl::detail {

// Validates while decoding, so on failure out keeps the code points read so far. The bytes E2 82
// AC build up 0x2, 0x82 and then 0x20AC.
bool DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    int extra;
    char32_t cp;
    if (c < 0x80) {
      cp = c, extra = 0;
    } else if (c >= 0xC2 && c < 0xE0) {
      cp = c & 0x1F, extra = 1;
    } else if (c >= 0xE0 && c < 0xF0) {
      cp = c & 0x0F, extra = 2;
    } else if (c >= 0xF0 && c < 0xF5) {
      cp = c & 0x07, extra = 3;
    } else {
      // Reached by stray continuation bytes, by C0 and C1, which could only start overlong forms,
      // and by F5 and above, which would pass U+10FFFF.
      return false;
    }
    // Keeps the loop below inside s when the text ends in the middle of a sequence.
    if (extra && i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = (unsigned char)s[i + size_t(k)];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return true;
}

// The caller must pass a valid code point, as cp isn't checked here. U+00E9 becomes C3 A9: 0xE9 >>
// 6 is 3, and the low six bits are 0x29.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::u16string CodePointsToUtf16(std::u32string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits are 0x3D and its lower ten 0x200, which
      // gives the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::u32string Utf16ToCodePoints(std::u16string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
      ++i;
    } else {
      out.push_back(u);  // a lone surrogate stays what it is
    }
  }
  return out;
}

// Returned by reference so that callers can set and reset the pointer itself. It is thread_local,
// so loading on one thread doesn't touch the list of another.
std::vector<TComponent*>*& GlobalLoaded() {
  thread_local std::vector<TComponent*>* list = nullptr;
  return list;
}

}  // namespace rtl::detail
