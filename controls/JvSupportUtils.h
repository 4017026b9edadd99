// Support routines of the extended controls: digits in any base, four-digit
// years, lenient number readers, and small drawing and message wrappers.
// Routines that take a canvas come with the framework's canvas; those here
// take its device context (with the canvas's font selected).
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/Guid.h"
#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace controls {

// "0" for 0; otherwise the digits of Value in Base, most significant first,
// digits above 9 as "A" upward; padded on the left with "0" to Digits.
std::string ValueToBase(int digits, int base, uint64_t value);
// Sums digit * Base^position over the upper-cased text, a digit being the
// character code - 48 up to code 64 and - 55 above; nothing is validated.
int64_t BaseToValue(const std::string& text, int base);
// Maps a year below 100 into the hundred years starting at the pivot
// (a pivot below 100 counts from 1900); raises rtl::Exception
// "JvSupportUtils.MakeYear4Digit: Pivot < 0" for a negative pivot, and
// rtl::EIntOverflow when the year would not fit an int.
int MakeYear4Digit(int year, int pivot);

// ---- lenient number readers ----

// Reads a number from whatever the text holds: only signs, digits and the
// current decimal separator are kept. Default when nothing is left or it is
// no number.
rtl::Extended PlainTextToFloat(const std::string& Text, rtl::Extended Default);
// Reads a number with Separator as the decimal separator (a space: the
// system locale's), or "." when the text has a "." and not the separator.
// Only signs, digits, exponent letters and the decimal separator are kept;
// a kept text ending in "-" or in the separator gets a "0". False for an
// empty text, nothing kept, or no number.
bool TextToFloatWithSeparator(const std::string& Text, char Separator, rtl::Extended& Value);
rtl::Extended TextToFloatDef(const std::string& Text, char Separator, rtl::Extended Default);

// ---- drawing and messages ----

win::LRESULT SendMessagePtr(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, const void* LParam);
// DrawTextA without DT_MODIFYSTRING: the text is never written to.
int DrawTextNoModify(win::HDC DC, const std::string& Text, int Count, win::UINT Format, win::RECT& Rect);
// Text with the middle of its path replaced by "..." so that it fits
// MaxWidth; Text when the system cannot measure.
std::string FitPathToWidth(const std::string& Text, win::HDC DC, int MaxWidth);
// Text, or its start followed by "..." wide enough to fit MaxWidth.
std::string ShortenWithEllipsis(const std::string& Text, win::HDC DC, int MaxWidth);
int RectWidth(const win::RECT& R);
int RectHeight(const win::RECT& R);
// Removes one pending Msg of Wnd; a quit message removed that way is
// posted again with its exit code.
void RemovePendingMessage(win::HWND Wnd, win::UINT Msg);
bool BlitRect(win::HDC DestDC, int X, int Y, int Width, int Height, win::HDC SrcDC, int SrcX, int SrcY,
              win::DWORD Rop);
bool SameGuid(const rtl::TGUID& A, const rtl::TGUID& B);
// Raises rtl::EOSError for the thread's last error when Ok is false.
void RaiseIfFalse(bool Ok);

}  // namespace controls
