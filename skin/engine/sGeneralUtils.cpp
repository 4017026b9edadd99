/*
 * Gathers the stateless helpers the skin code calls: text and INI parsing, integer and rectangle
 * arithmetic, system settings, message waits, access to published properties by name, paths and
 * file icons. The word routines are the base for the set-property routines, which treat a set's
 * text as comma-delimited words. The INI readers work on the section list that SplitIniSections
 * builds and ClearIniSections frees. The shared state is small: a function pointer looked up in
 * the kernel library, that library's handle if it was loaded here, and one flag.
 * InitializesGeneralUtils fills these and has to run before IsWow64 or the flag means anything;
 * FinalizesGeneralUtils drops the pointer and the handle.
 */
#include "skin/engine/sGeneralUtils.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Version.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/sSkinCommands.h"

namespace skin {

using rtl::Integer;

// Computed once in InitializesGeneralUtils and not refreshed, so it keeps the start-up answer even
// if desktop composition is switched later.
bool Wow64NoComposition = false;

namespace {

using TIsWow64Process = win::BOOL (*)(win::HANDLE, win::BOOL*);

// Stays null when the library was already in the process: a handle from GetModuleHandleA adds no
// reference, so there is nothing to give back.
win::HMODULE gKernelModule = nullptr;  // loaded by this unit, freed by it
// Null before initialization, after finalization and on systems without the function; IsWow64
// answers false in each of these cases.
TIsWow64Process gIsWow64Process = nullptr;

// GetCurrentProcess's pseudo handle.
const win::HANDLE kCurrentProcess = reinterpret_cast<win::HANDLE>(intptr_t(-1));

// Fills the metrics for the two caption font routines; on false the record's contents must not be
// used.
bool ReadNonClientMetrics(win::NONCLIENTMETRICSA& Metrics) {
  // The size of the record before the padded border width was added.
  constexpr win::UINT kClassicSize = 340;
  // The system checks the size to tell which layout the caller expects, and versions that predate
  // the longer record refuse it. The same shorter size therefore goes into both the record and the
  // call.
  Metrics.cbSize = kClassicSize;
  return win::SystemParametersInfoA(win::SPI_GETNONCLIENTMETRICS, kClassicSize, &Metrics, 0) != win::FALSE;
}

// A foreign class's property of that name may be of another kind than the
// caller asks for, or read-only: it counts as missing then.
const rtl::TPropInfo* FindProp(rtl::TObject* Obj, const std::string& PropName, rtl::TTypeKinds Kinds,
                               bool Writing = false) {
  // A null object gives a null property here, so the routines built on this lookup accept null and
  // take their "missing" path.
  const rtl::TPropInfo* prop = Obj ? rtl::GetPropInfo(Obj, PropName) : nullptr;
  if (!prop || !Kinds.Contains(prop->Kind) || (Writing && !prop->IsWritable())) return nullptr;
  return prop;
}

}  // namespace

// ------------------------------------------------------------------ words

TCharSet CharSetOf(std::string_view Chars) {
  TCharSet set;
  for (char c : Chars) {
    // Where char is signed, a byte above 127 would be negative and index outside the eight words;
    // the cast keeps u within 0 to 255. A comma, code 44, lands in word 1 as bit 12.
    const unsigned u = static_cast<unsigned char>(c);
    set.Words[u / 32] |= 1u << (u % 32);
  }
  return set;
}

bool InCharSet(char C, const TCharSet& Set) {
  const unsigned u = static_cast<unsigned char>(C);
  return (Set.Words[u / 32] >> (u % 32)) & 1u;
}

// Each round skips a run of delimiters and then a run of word characters, so adjacent delimiters
// make no empty words. With a comma as delimiter, word 2 of "ab,,cd" is at position 5. The result
// is 0 when there are fewer than N words or N is below 1.
Integer NthWordPos(Integer N, std::string_view Text, const TCharSet& Delimiters) {
  Integer count = 0;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && InCharSet(Text[i], Delimiters)) ++i;
    if (i >= Text.size()) break;
    if (++count == N) return Integer(i + 1);
    while (i < Text.size() && !InCharSet(Text[i], Delimiters)) ++i;
  }
  return 0;
}

// Takes the 1-based start from NthWordPos and runs on to the next delimiter or the end of the
// text. Since a word has at least one character, an empty result means there is no such word.
std::string ExtractNthWord(Integer N, std::string_view Text, const TCharSet& Delimiters) {
  const Integer pos = NthWordPos(N, Text, Delimiters);
  if (pos == 0) return {};
  size_t end = size_t(pos - 1);
  while (end < Text.size() && !InCharSet(Text[end], Delimiters)) ++end;
  return std::string(Text.substr(size_t(pos - 1), end - size_t(pos - 1)));
}

Integer CountWords(std::string_view Text, const TCharSet& Delimiters) {
  Integer count = 0;
  bool inWord = false;
  for (char c : Text) {
    const bool delimiter = InCharSet(c, Delimiters);
    // A word is counted at its first character, on the change from delimiter to non-delimiter, so
    // ",a,,b" has two words.
    if (!delimiter && !inWord) ++count;
    inWord = !delimiter;
  }
  return count;
}

std::string RemoveChar(std::string_view Text, char C) {
  std::string result;
  result.reserve(Text.size());
  for (char c : Text)
    if (c != C) result += c;
  return result;
}

std::string ReplaceAllText(std::string_view Text, std::string_view Pattern, std::string_view Replacement) {
  // An empty pattern is found at every position without moving the search forward, so the loop
  // below would never end.
  if (Pattern.empty()) return std::string(Text);
  std::string result;
  size_t from = 0;
  for (size_t at = Text.find(Pattern); at != std::string_view::npos; at = Text.find(Pattern, from)) {
    result.append(Text.substr(from, at - from)).append(Replacement);
    // The search goes on behind the match in the source text, so matches cannot overlap: replacing
    // "aa" by "b" in "aaa" gives "ba".
    from = at + Pattern.size();
  }
  result.append(Text.substr(from));
  return result;
}

// --------------------------------------------------------------- INI text

void ClearIniSections(rtl::TStringList* Sections) {
  if (!Sections) return;
  // The string lists are freed while the entries still lead to them; after Clear nothing here
  // could reach them.
  for (Integer i = 0; i < Sections->Count(); ++i) rtl::FreeObj(Sections->Objects(i));
  Sections->Clear();
}

void SplitIniSections(rtl::TStrings* Lines, rtl::TStringList* Sections) {
  if (!Sections) return;
  // Split in place (the lines' own list as the sections): the lines are
  // read before the list is emptied.
  std::vector<std::string> lines;
  for (Integer i = 0; Lines && i < Lines->Count(); ++i) lines.push_back(Lines->Strings(i));
  ClearIniSections(Sections);
  rtl::TStringList* current = nullptr;
  for (const std::string& line : lines) {
    // Nothing is trimmed: a line with a blank before its ";" is not taken for a comment and is
    // kept as a section's line.
    if (line.empty() || line[0] == ';') continue;
    // The brackets must be the very first and last characters, so "[Main] " with a trailing blank
    // starts no section. "[Main]" gives the name "Main", 6 - 2 characters from index 1.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = rtl::Create<rtl::TStringList>();
      Sections->AddObject(line.substr(1, line.size() - 2), current);
    } else if (current) {
      current->Add(line);
    }
  }
}

std::string ReadIniString(rtl::TStringList* Sections, const std::string& Section, const std::string& Default,
                          const std::string& Ident) {
  const Integer s = Sections ? Sections->IndexOf(Section) : -1;
  if (s < 0) return Default;
  auto* lines = dynamic_cast<rtl::TStringList*>(Sections->Objects(s));
  const Integer n = lines ? lines->IndexOfName(Ident) : -1;
  if (n < 0) return Default;
  const std::string line = lines->Strings(n);
  // The value starts behind the name and its "=". For "Size=12" and the name "Size" that is index
  // 5, giving "12". "Size=" has just 5 characters and gives an empty string, not Default: the key
  // exists.
  return Ident.size() + 1 < line.size() ? line.substr(Ident.size() + 1) : std::string();
}

Integer ReadIniInteger(rtl::TStringList* Sections, const std::string& Section, Integer Default,
                       const std::string& Ident) {
  std::string text = ReadIniString(Sections, Section, "", Ident);
  // StrToIntDef knows the Pascal prefix for hexadecimal, so "0x1F" is handed over as "$1F" and
  // read as 31. A bare "0x" has no digits and is left as it is.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  return rtl::StrToIntDef(text, Default);
}

// ------------------------------------------------- numbers and rectangles

Integer LimitToByte(Integer Value) { return Value < 0 ? 0 : Value > 255 ? 255 : Value; }

void MakeCommandMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam, rtl::TMessage& Message,
                        win::LRESULT Result) {
  Message.Msg = Msg;
  Message.WParam = WParam;
  Message.LParam = LParam;
  Message.Result = Result;
}

// The bounds may come in either order: 5 lies between 10 and 3 as well as between 3 and 10.
bool ValueBetween(Integer Value, Integer Bound1, Integer Bound2) {
  return Bound1 <= Bound2 ? Value >= Bound1 && Value <= Bound2 : Value >= Bound2 && Value <= Bound1;
}

void ExchangeInt(Integer& A, Integer& B) {
  const Integer t = A;
  A = B;
  B = t;
}

bool RectsOverlap(const win::RECT& R1, const win::RECT& R2) {
  if (R2.right <= R2.left || R2.bottom <= R2.top) return false;
  // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: one
  // ending at x = 10 and one starting there share no pixel.
  return !(R1.top >= R2.bottom || R1.left >= R2.right || R2.left >= R1.right || R2.top >= R1.bottom);
}

bool MovedWithinReach(const win::RECT& R, int64_t DX, int64_t DY, win::RECT& Moved) {
  constexpr int64_t kReach = int64_t(1) << 29;
  // The sums are made in 64 bits and checked before they are narrowed. All four are complete
  // before Moved is written, so Moved may be the same record as R.
  const int64_t l = R.left + DX, t = R.top + DY, r = R.right + DX, b = R.bottom + DY;
  for (const int64_t v : {l, t, r, b})
    if (v < -kReach || v > kReach) return false;
  Moved = win::RECT{Integer(l), Integer(t), Integer(r), Integer(b)};
  return true;
}

namespace {

// Edges further apart than an integer reaches (a caller's rectangle) give
// the nearest size there is, not a wrapped one.
Integer ClampedSize(int64_t Size, bool Clamp) {
  // A right edge of 3 and a left edge of 10 give -7, or 0 with Clamp.
  if (Clamp && Size < 0) return 0;
  return Integer(std::clamp<int64_t>(Size, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

}  // namespace

// One edge is widened before the subtraction; in 32 bits, edges at -2000000000 and 2000000000
// would overflow before ClampedSize could limit the result to 2147483647.
Integer ClampedRectWidth(const win::RECT& R, bool Clamp) { return ClampedSize(int64_t(R.right) - R.left, Clamp); }

Integer ClampedRectHeight(const win::RECT& R, bool Clamp) { return ClampedSize(int64_t(R.bottom) - R.top, Clamp); }

void MakeParentBgInfo(gui::TBitmap* Bmp, Integer X, Integer Y, TParentBgInfo& Info) {
  Info.Bmp = Bmp;
  Info.X = X;
  Info.Y = Y;
  Info.Color = gui::clFuchsia;
  Info.Ready = true;
}

// -------------------------------------------------------- system settings

Integer GetCaptionFontHeight() {
  win::NONCLIENTMETRICSA metrics;
  // A font height may be negative, which in Windows means character height rather than cell
  // height, so callers should test for 0 and not for a positive value.
  return ReadNonClientMetrics(metrics) ? Integer(metrics.lfCaptionFont.lfHeight) : 0;
}

// Each successful call makes a new font object, which the caller has to delete.
win::HFONT CreateCaptionFont() {
  win::NONCLIENTMETRICSA metrics;
  return ReadNonClientMetrics(metrics) ? win::CreateFontIndirect(&metrics.lfCaptionFont) : nullptr;
}

bool GetMinimizeAnimation() {
  win::ANIMATIONINFO info;
  info.cbSize = sizeof info;
  // A failed query reads as "no animation".
  return win::SystemParametersInfoA(win::SPI_GETANIMATION, sizeof info, &info, 0) && info.iMinAnimate != 0;
}

void SetMinimizeAnimation(bool Value) {
  win::ANIMATIONINFO info;
  info.cbSize = sizeof info;
  info.iMinAnimate = Value ? -1 : 0;
  // The last argument of 0 means the change is neither saved in the user's profile nor announced
  // to other windows.
  win::SystemParametersInfoA(win::SPI_SETANIMATION, sizeof info, &info, 0);
}

void ShowErrorMessage(const std::string& Text) { gui::MessageDlg(Text, gui::mtError, {gui::mbOK}, 0); }

bool ServeMessagesFor(win::DWORD Milliseconds) {
  // Elapsed time is taken as an unsigned difference, which stays right when the tick counter
  // wraps: from 0xFFFFFFF0 to 0x10 is 32 ms. Comparing against a precomputed end time would fail
  // there.
  const win::DWORD start = win::GetTickCount();
  // The thread waits for a message or for a timer due at the end instead of
  // spinning: a clock that moves only while its thread waits (the headless
  // display's) would never reach the end of a busy loop.
  const win::UINT_PTR timer = Milliseconds ? win::SetTimer(nullptr, 0, Milliseconds, nullptr) : 0;
  // Killed however the wait ends: a message's handler may raise through it.
  rtl::TFinally kill([timer] {
    if (timer) win::KillTimer(nullptr, timer);
  });
  bool quit = false;
  win::MSG m;
  // The first round skips the time check, so even a wait of 0 ms handles one pending message.
  // Later rounds check before taking another message, so a steady stream of them cannot prolong
  // the wait.
  for (bool first = true;; first = false) {
    if (!first && win::GetTickCount() - start >= Milliseconds) break;
    if (!win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      // With 0 ms no timer was set; this check then leaves the loop before WaitMessage, which
      // could otherwise block with nothing due to wake it.
      if (win::GetTickCount() - start >= Milliseconds) break;
      win::WaitMessage();
      continue;
    }
    // A quit is left for the thread's loop and ends the wait.
    if (m.message == win::WM_QUIT) {
      // PeekMessageA has already removed the quit, so it is posted again with its exit code for
      // the outer loop to find.
      win::PostQuitMessage(int(m.wParam));
      quit = true;
      break;
    }
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
  return !quit;
}

void DelayWithMessages(win::DWORD Milliseconds) {
  if (!gui::Application) {
    (void)ServeMessagesFor(Milliseconds);
    return;
  }
  const win::DWORD start = win::GetTickCount();
  // A timer due at the end wakes the waits between rounds (see above).
  const win::UINT_PTR timer = Milliseconds ? win::SetTimer(nullptr, 0, Milliseconds, nullptr) : 0;
  rtl::TFinally kill([timer] {
    if (timer) win::KillTimer(nullptr, timer);
  });
  for (;;) {
    // Messages are processed before the time is checked, so a delay of 0 ms makes exactly one
    // round and never reaches WaitMessage.
    gui::Application->ProcessMessages();
    if (win::GetTickCount() - start >= Milliseconds) break;
    win::WaitMessage();
  }
}

bool DwmCompositionEnabled() {
  win::OSVERSIONINFOA version;
  if (!win::GetVersionExA(&version) || version.dwMajorVersion < 6) return false;
  // The library is loaded by name at run time, so the program also starts on systems that lack it.
  win::HMODULE dwm = win::LoadLibraryA("dwmapi.dll");
  if (!dwm) return false;
  using TDwmIsCompositionEnabled = win::HRESULT (*)(win::BOOL*);
  auto query = reinterpret_cast<TDwmIsCompositionEnabled>(win::GetProcAddress(dwm, "DwmIsCompositionEnabled"));
  win::BOOL enabled = win::FALSE;
  // Composition counts as on only if the function exists, succeeds (result 0) and reports true.
  // The answer is held in a plain bool before the library, and with it the function's code, is
  // released.
  const bool on = query && query(&enabled) == 0 && enabled;
  win::FreeLibrary(dwm);
  return on;
}

bool IsWow64() {
  win::BOOL wow64 = win::FALSE;
  return gIsWow64Process && gIsWow64Process(kCurrentProcess, &wow64) && wow64;
}

// ----------------------------------------------------- properties by name

bool HasPublishedProp(rtl::TObject* Obj, const std::string& PropName) {
  return Obj && rtl::GetPropInfo(Obj, PropName) != nullptr;
}

rtl::TObject* GetObjectPropByName(rtl::TObject* Obj, const std::string& PropName) {
  const rtl::TPropInfo* prop = FindProp(Obj, PropName, {rtl::tkClass});
  return prop ? rtl::GetObjectProp(Obj, prop) : nullptr;
}

// A property whose own value is -1 cannot be told from a missing one; HasPublishedProp tells
// whether the name exists, though not whether its kind is ordinal.
Integer GetOrdPropByName(rtl::TObject* Obj, const std::string& PropName) {
  const rtl::TPropInfo* prop = FindProp(Obj, PropName, rtl::tkOrdinals);
  return prop ? Integer(rtl::GetOrdProp(Obj, prop)) : -1;
}

void SetOrdPropByName(rtl::TObject* Obj, const std::string& PropName, Integer Value) {
  if (const rtl::TPropInfo* prop = FindProp(Obj, PropName, rtl::tkOrdinals, true)) rtl::SetOrdProp(Obj, prop, Value);
}

bool SetPropContains(rtl::TObject* Obj, const std::string& PropName, const std::string& ElementName) {
  const rtl::TPropInfo* prop = FindProp(Obj, PropName, {rtl::tkSet});
  if (!prop) return false;
  const std::string elements = rtl::GetSetProp(Obj, prop);
  const TCharSet comma = CharSetOf(",");
  // The set's text is compared word by word and not searched as a whole, so an element whose name
  // merely contains ElementName does not match.
  for (Integer i = 1, n = CountWords(elements, comma); i <= n; ++i)
    if (ExtractNthWord(i, elements, comma) == ElementName) return true;
  return false;
}

bool ChangeSetProp(rtl::TObject* Obj, const std::string& PropName, const std::string& ElementName, bool Include) {
  const rtl::TPropInfo* prop = FindProp(Obj, PropName, {rtl::tkSet}, true);
  if (!prop) return false;
  // Whole element names: one named inside another ("toAutoScroll" in
  // "toAutoScrollOnExpand") is neither taken for it nor cut out of it.
  const std::string text = rtl::GetSetProp(Obj, prop);
  const TCharSet comma = CharSetOf(",");
  std::string result;
  bool present = false;
  // Rebuilds the list in its old order, leaving out the element when it is to be removed: taking
  // "b" out of "a,b,c" gives "a,c". An element to be included that is already there is kept in
  // place and not added again.
  for (Integer i = 1, n = CountWords(text, comma); i <= n; ++i) {
    const std::string element = ExtractNthWord(i, text, comma);
    if (element == ElementName) {
      present = true;
      if (!Include) continue;
    }
    result += (result.empty() ? "" : ",") + element;
  }
  // The framework's set text skips empty elements; ours refuses them.
  if (Include && !present && !ElementName.empty()) result += (result.empty() ? "" : ",") + ElementName;
  // The set is written back even when its text has not changed, so a property with a setter may
  // run it on each call.
  rtl::SetSetProp(Obj, prop, result);
  return false;
}

// --------------------------------------------------------- paths and files

std::string PathWithSeparator(const std::string& Path) {
  if (Path.empty() || Path.back() == rtl::PathDelim) return Path;
  // Reached only where the platform's separator is not a backslash. Just the last character is
  // exchanged; backslashes further inside the path stay.
  if (Path.back() == '\\') return Path.substr(0, Path.size() - 1) + rtl::PathDelim;
  return Path + rtl::PathDelim;
}

Integer BeginFileSearch(const std::string& Path, Integer Attr, rtl::TSearchRec& F) {
  return rtl::FindFirst(Path, Attr, F);
}

Integer NextFileSearch(rtl::TSearchRec& F) { return rtl::FindNext(F); }

void CloseFileSearch(rtl::TSearchRec& F) { rtl::FindClose(F); }

std::string ProgramFolder() {
  char path[4096];
  const win::DWORD n = win::GetModuleFileNameA(nullptr, path, sizeof path);
  // The view is built from the returned length, so it needs no terminating zero, and a failed call
  // with length 0 gives an empty path.
  return rtl::ExtractFilePath(std::string_view(path, n));
}

gui::TIcon* GetFileIcon(const std::string& FileName, win::UINT Flags) {
  if (!rtl::FileExists(FileName)) return nullptr;
  win::SHFILEINFOA info;
  if (!win::SHGetFileInfoA(FileName.c_str(), 0, &info, sizeof info, Flags | win::SHGFI_ICON) || !info.hIcon)
    return nullptr;
  auto* icon = rtl::Create<gui::TIcon>();
  icon->SetHandle(info.hIcon);
  // FreeAndNil also clears the pointer, so an icon object that ended up without an image is
  // returned as null.
  if (icon->Empty()) rtl::FreeAndNil(icon);
  return icon;
}

// ------------------------------------------------------------- the unit

void InitializesGeneralUtils() {
  win::HMODULE kernel = win::GetModuleHandleA("kernel32.dll");
  // Only a handle obtained by loading is recorded in gKernelModule, so finalization releases
  // exactly the reference taken here.
  if (!kernel) kernel = gKernelModule = win::LoadLibraryA("kernel32.dll");
  gIsWow64Process = kernel ? reinterpret_cast<TIsWow64Process>(win::GetProcAddress(kernel, "IsWow64Process")) : nullptr;
  // Has to follow the assignment above, because IsWow64 calls through that pointer. The
  // composition query, which loads a library, runs only for a WOW64 process.
  Wow64NoComposition = IsWow64() && !DwmCompositionEnabled();
}

void FinalizesGeneralUtils() {
  // The pointer is cleared before the library may go, so a late IsWow64 call answers false instead
  // of jumping into unloaded code. Clearing the handle as well makes a second call harmless.
  gIsWow64Process = nullptr;
  if (gKernelModule) win::FreeLibrary(gKernelModule);
  gKernelModule = nullptr;
}

}  // namespace skin
