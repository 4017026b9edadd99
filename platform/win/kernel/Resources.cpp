/*
 * Holds resources and strings in one locked table and serves the Win32 resource calls from it.
 * Registration turns each file into entries keyed by type and name: bitmaps lose their file
 * header, icons and cursors are split into images plus a group directory, and string files fill a
 * separate map. An HRSRC is the address of a TResource, and LoadResource hands the same address on
 * as the HGLOBAL that LockResource reads. The module argument plays no part in any lookup.
 */
#include "platform/win/kernel/Resources.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/kernel/TextLines.h"

namespace win {

namespace {

// A type or name: a number, or an upper-cased string.
struct TKey {
  // Zero for a text key, so text keys sort before numbered ones and the two kinds never compare
  // equal.
  WORD Id = 0;
  std::string Name;
  bool operator<(const TKey& o) const { return Id != o.Id ? Id < o.Id : Name < o.Name; }
  bool operator==(const TKey& o) const { return Id == o.Id && Name == o.Name; }
};

TKey KeyOf(LPCSTR s) {
  TKey k;
  if (!s) return k;
  if (IS_INTRESOURCE(s)) {
    k.Id = WORD(uintptr_t(s));
    return k;
  }
  // "#101" gives the number 101, but "#70000" is past 16 bits and "#1a" has a letter, so both stay
  // text.
  if (s[0] == '#' && s[1]) {
    unsigned v = 0;
    bool digits = true;
    for (const char* p = s + 1; *p; ++p) {
      if (*p < '0' || *p > '9') {
        digits = false;
        break;
      }
      v = v * 10 + unsigned(*p - '0');
    }
    if (digits && v <= 0xFFFF) {
      k.Id = WORD(v);
      return k;
    }
  }
  for (const char* p = s; *p; ++p) k.Name += (*p >= 'a' && *p <= 'z') ? char(*p - 'a' + 'A') : *p;
  return k;
}

TKey NameKey(const char* fileStem) {
  // File stems carry no "#", so an all-digit one is made a number here: "101" matches
  // MAKEINTRESOURCE(101), where KeyOf would keep it as text.
  bool digits = *fileStem != 0;
  unsigned v = 0;
  for (const char* p = fileStem; *p; ++p) {
    if (*p < '0' || *p > '9') {
      digits = false;
      break;
    }
    v = v * 10 + unsigned(*p - '0');
  }
  if (digits && v <= 0xFFFF) {
    TKey k;
    k.Id = WORD(v);
    return k;
  }
  return KeyOf(fileStem);
}

struct TResource {
  TKey Type;
  TKey Name;
  // Not owned: points into the caller's embedded array or into a buffer in TTable::Owned.
  const unsigned char* Data = nullptr;
  size_t Size = 0;
  std::string NameText;  // for enumeration
};

struct TTable {
  std::mutex Lock;
  std::map<std::pair<TKey, TKey>, std::unique_ptr<TResource>> Items;
  std::deque<std::vector<unsigned char>> Owned;  // copies made at registration
  std::map<UINT, std::string> Strings;
  WORD NextImageId = 0x7000;  // ids for the images split out of .ico and .cur files
};

TTable& Table() {
  static TTable t;
  return t;
}

// The caller holds the lock. Replacing an entry destroys the old TResource, so an HRSRC found
// earlier under that key ends with it.
void AddLocked(TTable& t, const TKey& type, const TKey& name, const unsigned char* data, size_t size) {
  auto r = std::make_unique<TResource>();
  r->Type = type;
  r->Name = name;
  r->Data = data;
  r->Size = size;
  r->NameText = name.Id ? "#" + std::to_string(name.Id) : name.Name;
  t.Items[{type, name}] = std::move(r);
}

// The returned pointer stays good as Owned grows, until ClearResources; the copy outlives even the
// entry that used it.
const unsigned char* Keep(TTable& t, std::vector<unsigned char> bytes) {
  t.Owned.push_back(std::move(bytes));
  return t.Owned.back().data();
}

uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned first, as shifting it as an int could reach the sign bit.
uint32_t Le32(const unsigned char* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }
void Put16(std::vector<unsigned char>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<unsigned char>& v, uint32_t x) {
  Put16(v, uint16_t(x));
  Put16(v, uint16_t(x >> 16));
}

// An .ico or .cur file becomes a group directory plus one resource per image.
void AddIconFile(TTable& t, const TKey& name, const unsigned char* data, size_t size, bool cursor) {
  if (size < 6 || Le16(data) != 0 || Le16(data + 2) != (cursor ? 2 : 1)) return;
  const unsigned count = Le16(data + 4);
  // The directory is a 6-byte header and 16 bytes per image, so three images need at least 54
  // bytes.
  if (size < 6 + size_t(count) * 16) return;
  std::vector<unsigned char> group;
  Put16(group, 0);
  Put16(group, cursor ? 2 : 1);
  Put16(group, uint16_t(count));
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* e = data + 6 + i * 16;
    const uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
    // Testing the offset first keeps size - offset from going below zero. One bad entry ends the
    // file, and no group is added.
    if (offset > size || bytes > size - offset) return;
    const WORD id = t.NextImageId++;
    const unsigned char* image = data + offset;
    TKey idKey;
    idKey.Id = id;
    if (cursor) {
      // In a .cur file the hotspot sits in the directory entry; an RT_CURSOR resource carries it
      // as 4 bytes ahead of the image, hence bytes + 4 in the group below.
      std::vector<unsigned char> cur;
      Put16(cur, Le16(e + 4));  // hotspot x
      Put16(cur, Le16(e + 6));  // hotspot y
      cur.insert(cur.end(), image, image + bytes);
      // The size is read before the move, which empties the vector; the order in which call
      // arguments are evaluated is not fixed.
      const size_t n = cur.size();
      AddLocked(t, KeyOf(RT_CURSOR), idKey, Keep(t, std::move(cur)), n);
      // A width or height byte of 0 stands for 256.
      const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
      Put16(group, uint16_t(w));
      // The height covers the picture and its mask, so a 32 by 32 cursor is listed as 32 by 64.
      Put16(group, uint16_t(h * 2));
      Put16(group, 1);
      Put16(group, bytes >= 16 ? Le16(image + 14) : 0);  // bit count from the DIB header
      Put32(group, bytes + 4);
      Put16(group, id);
    } else {
      AddLocked(t, KeyOf(RT_ICON), idKey, image, bytes);
      // The 8 bytes copied, the size and the id make a 14-byte entry: the file's 4-byte offset
      // gives way to a 2-byte id.
      group.insert(group.end(), e, e + 8);  // width, height, colours, reserved, planes, bit count
      Put32(group, bytes);
      Put16(group, id);
    }
  }
  const size_t n = group.size();
  AddLocked(t, KeyOf(cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON), name, Keep(t, std::move(group)), n);
}

void AddStrings(TTable& t, const unsigned char* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view line : TextLines(text)) {
    if (line.empty() || line[0] == '#') continue;
    // The first "=" splits the line, so "12=a=b" gives string 12 the text "a=b". A space before it
    // fails the digit test and the line is skipped.
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    unsigned id = 0;
    bool ok = true;
    for (size_t i = 0; i < eq && ok; ++i) {
      ok = line[i] >= '0' && line[i] <= '9';
      if (ok) id = std::min(id * 10 + unsigned(line[i] - '0'), 0x10000u);  // past any id: no wrap
    }
    if (!ok || id > 0xFFFF) continue;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char c = line[++i];
        // Any other escaped character stands for itself, which covers the doubled backslash; a
        // lone backslash at the end of a line is kept.
        value += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
      } else {
        value += line[i];
      }
    }
    t.Strings[id] = value;
  }
}

// The lock is released on return, so the result lasts only until its entry is replaced or the
// table cleared.
TResource* Lookup(LPCSTR type, LPCSTR name) {
  TTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.Items.find({KeyOf(type), KeyOf(name)});
  return it == t.Items.end() ? nullptr : it->second.get();
}

}  // namespace

void RegisterEmbeddedResources(const TEmbeddedResource* resources, size_t count) {
  TTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  for (size_t i = 0; i < count; ++i) {
    const TEmbeddedResource& r = resources[i];
    const std::string kind = r.Kind ? r.Kind : "";
    const TKey name = NameKey(r.Name ? r.Name : "");
    if (kind == "BMP") {
      // The 14 bytes are the bitmap file header; the rest is used in place. Data without the "BM"
      // mark is skipped.
      if (r.Size > 14 && r.Data[0] == 'B' && r.Data[1] == 'M')
        AddLocked(t, KeyOf(RT_BITMAP), name, r.Data + 14, r.Size - 14);
    } else if (kind == "ICO") {
      AddIconFile(t, name, r.Data, r.Size, false);
    } else if (kind == "CUR") {
      AddIconFile(t, name, r.Data, r.Size, true);
    } else if (kind == "STRINGS") {
      AddStrings(t, r.Data, r.Size);
    } else {
      AddLocked(t, KeyOf(RT_RCDATA), name, r.Data, r.Size);
    }
  }
}

void RegisterResource(LPCSTR type, LPCSTR name, const void* data, size_t size) {
  TTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  const auto* bytes = static_cast<const unsigned char*>(data);
  const unsigned char* kept = Keep(t, std::vector<unsigned char>(bytes, bytes + size));
  AddLocked(t, KeyOf(type), KeyOf(name), kept, size);
}

void RegisterString(UINT id, const std::string& text) {
  TTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  t.Strings[id] = text;
}

void ClearResources() {
  TTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  // Ends every HRSRC, every pointer to copied data and every text pointer LoadStringA gave out.
  // NextImageId keeps counting.
  t.Items.clear();
  t.Strings.clear();
  t.Owned.clear();
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
  return reinterpret_cast<HRSRC>(Lookup(type, name));
}

HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD) {
  return FindResourceA(module, name, type);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource ? HGLOBAL(resource) : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  // The const is cast away only to fit the Win32 signature; the bytes may be static read-only
  // data, so callers must not write to them.
  return const_cast<unsigned char*>(static_cast<TResource*>(data)->Data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? DWORD(reinterpret_cast<TResource*>(resource)->Size) : 0;
}

// Nothing is allocated by LoadResource, so there is nothing to free; zero is also the Win32 result
// for success here.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer) return 0;
  TTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.Strings.find(id);
  if (it == t.Strings.end()) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  const std::string& s = it->second;
  // The buffer must have room for a pointer here, whatever its declared type. The text belongs to
  // the table and lasts until that id is registered again or the table is cleared.
  if (size == 0) {
    *reinterpret_cast<const char**>(buffer) = s.c_str();
    return int(s.size());
  }
  // With size 4, "Hello" is stored as "Hel" and 3 is returned.
  const size_t n = std::min(s.size(), size_t(size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return int(n);
}

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
  if (!proc) return FALSE;
  // Names are copied so that the lock is free while proc runs; a callback that finds or loads a
  // resource would otherwise block on the same mutex.
  std::vector<std::string> names;
  {
    TTable& t = Table();
    std::lock_guard<std::mutex> guard(t.Lock);
    const TKey tk = KeyOf(type);
    for (auto& [key, r] : t.Items)
      if (key.first == tk) names.push_back(r->NameText);
  }
  if (names.empty()) return FALSE;
  // A text name points into the local copy, so proc must not keep it after the enumeration ends.
  // Stopping early still returns TRUE.
  for (std::string& n : names) {
    // Numbered names go as MAKEINTRESOURCE values.
    LPSTR arg = n[0] == '#' ? reinterpret_cast<LPSTR>(uintptr_t(std::stoul(n.substr(1)))) : n.data();
    if (!proc(module, type, arg, param)) break;
  }
  return TRUE;
}

}  // namespace win
