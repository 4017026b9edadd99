// Small routines the whole skin library shares: words of delimited text,
// INI-style text already split into lines, rectangles and integers, system
// settings (caption font, minimize animation), published properties of
// foreign controls by name, paths and file searches, and the test for a
// 32-bit process on a 64-bit system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace rtl {
class TStrings;
class TStringList;
}  // namespace rtl
namespace gui {
class TBitmap;
class TIcon;
}  // namespace gui

namespace skin {

struct TParentBgInfo;

// A set of the 256 characters: c is in it when bit (c mod 32) of word
// (c div 32) is set.
struct TCharSet {
  uint32_t Words[8] = {};
};
// The set of the given characters.
TCharSet CharSetOf(std::string_view Chars);
bool InCharSet(char C, const TCharSet& Set);

// Words are maximal runs of characters outside the delimiters; positions
// and word numbers count from 1.
rtl::Integer NthWordPos(rtl::Integer N, std::string_view Text, const TCharSet& Delimiters);
std::string ExtractNthWord(rtl::Integer N, std::string_view Text, const TCharSet& Delimiters);
rtl::Integer CountWords(std::string_view Text, const TCharSet& Delimiters);
std::string RemoveChar(std::string_view Text, char C);
// Every occurrence, left to right, case-sensitive; replaced text is not
// searched again.
std::string ReplaceAllText(std::string_view Text, std::string_view Pattern, std::string_view Replacement);

// INI text split into sections: Sections gets one entry per "[name]" line,
// whose object is a string list (owned by Sections) with the section's
// "name=value" lines. Empty lines and lines starting with ";" are skipped,
// lines before the first section dropped.
void SplitIniSections(rtl::TStrings* Lines, rtl::TStringList* Sections);
// Frees the sections' string lists and empties Sections.
void ClearIniSections(rtl::TStringList* Sections);
std::string ReadIniString(rtl::TStringList* Sections, const std::string& Section, const std::string& Default,
                          const std::string& Ident);
// "0x1F" is read as hexadecimal; text that is no number gives Default.
rtl::Integer ReadIniInteger(rtl::TStringList* Sections, const std::string& Section, rtl::Integer Default,
                            const std::string& Ident);

rtl::Integer LimitToByte(rtl::Integer Value);
void MakeCommandMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam, rtl::TMessage& Message,
                        win::LRESULT Result = 0);
inline std::string ChooseStr(bool Flag, const std::string& A, const std::string& B) { return Flag ? A : B; }
inline rtl::Integer ChooseInt(bool Flag, rtl::Integer A, rtl::Integer B) { return Flag ? A : B; }
// Both bounds included, whichever is larger.
bool ValueBetween(rtl::Integer Value, rtl::Integer Bound1, rtl::Integer Bound2);
inline rtl::Integer LargerOf(rtl::Integer A, rtl::Integer B) { return A > B ? A : B; }
inline rtl::Integer SmallerOf(rtl::Integer A, rtl::Integer B) { return A < B ? A : B; }
void ExchangeInt(rtl::Integer& A, rtl::Integer& B);
bool RectsOverlap(const win::RECT& R1, const win::RECT& R2);
// Right - Left (Bottom - Top); with Clamp a negative size is 0.
// R moved by (DX, DY) into Moved; false (Moved untouched) when an edge
// would lie beyond 2^29 from the origin, where no bitmap or window reaches:
// what lies there shows nowhere, and its coordinates moved would overflow.
bool MovedWithinReach(const win::RECT& R, int64_t DX, int64_t DY, win::RECT& Moved);
rtl::Integer ClampedRectWidth(const win::RECT& R, bool Clamp);
rtl::Integer ClampedRectHeight(const win::RECT& R, bool Clamp);
// The record of a parent's bitmap with the control at (X, Y) in it.
void MakeParentBgInfo(gui::TBitmap* Bmp, rtl::Integer X, rtl::Integer Y, TParentBgInfo& Info);

// The caption font of the non-client metrics: its height (0 when the
// system does not answer) and a new font handle of it (null likewise).
rtl::Integer GetCaptionFontHeight();
win::HFONT CreateCaptionFont();
bool GetMinimizeAnimation();
// Changes the setting for this session only.
void SetMinimizeAnimation(bool Value);

// The framework's message dialog with the error icon and an OK button.
void ShowErrorMessage(const std::string& Text);
// Processes the application's pending messages, at least once, until the
// time has passed.
void DelayWithMessages(win::DWORD Milliseconds);
// Serves the thread's messages (at least one pending) until the time has
// passed, waiting between them; a quit message is left queued and ends the
// wait early (then false).
bool ServeMessagesFor(win::DWORD Milliseconds);
// Whether the desktop composes windows (false before version 6 and without
// its library).
bool DwmCompositionEnabled();
// A 32-bit process on a 64-bit system (false when the system cannot say).
bool IsWow64();
// Set at start-up: a WOW64 process without desktop composition, which
// neither glows nor paints captions the composed way.
extern bool Wow64NoComposition;

// Published properties of foreign objects by name: a missing property
// reads as nil, -1 or false and is not written.
bool HasPublishedProp(rtl::TObject* Obj, const std::string& PropName);
rtl::TObject* GetObjectPropByName(rtl::TObject* Obj, const std::string& PropName);
rtl::Integer GetOrdPropByName(rtl::TObject* Obj, const std::string& PropName);
void SetOrdPropByName(rtl::TObject* Obj, const std::string& PropName, rtl::Integer Value);
// Whether the set property holds the element of that name (case-sensitive).
bool SetPropContains(rtl::TObject* Obj, const std::string& PropName, const std::string& ElementName);
// Adds or removes the element by name through the set's text; always false.
bool ChangeSetProp(rtl::TObject* Obj, const std::string& PropName, const std::string& ElementName, bool Include);

// The path with a trailing separator: empty stays empty, a final "\" turns
// into the separator.
std::string PathWithSeparator(const std::string& Path);
rtl::Integer BeginFileSearch(const std::string& Path, rtl::Integer Attr, rtl::TSearchRec& F);
rtl::Integer NextFileSearch(rtl::TSearchRec& F);
void CloseFileSearch(rtl::TSearchRec& F);
// The folder of the program file, with its final separator.
std::string ProgramFolder();
// The shell's icon of an existing file (SHGFI_ICON added to Flags) as a new
// icon object the caller frees; nil when the file is missing or the shell
// has none.
gui::TIcon* GetFileIcon(const std::string& FileName, win::UINT Flags);

void InitializesGeneralUtils();
void FinalizesGeneralUtils();

}  // namespace skin
