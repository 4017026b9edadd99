// The text form of object streams, as form descriptions are written:
//
//   object Form1: TForm1
//     Caption = 'Tile '#39'n'#39' zoom'
//     Font.Style = [fsBold]
//     OnCreate = FormCreate
//     object ListBox1: TListBox
//       Items.Strings = (
//         'One'
//         'Two')
//     end
//     object Image1: TImage
//       Picture.Data = {
//         0A000000...}
//     end
//   end
//
// `inherited` and `inline` stand for objects of an ancestor or a nested
// root, `object X: T [2]` gives a child position. Values: integers
// (decimal or $hex), floats (no suffix: double; s single, c currency,
// d date, x extended), strings of 'quoted text' (UTF-8, '' for a quote) and
// #n characters joined by +, identifiers (dotted references, False, True,
// nil, Null), [sets], (lists), {hex bytes} and <collections of
// `item ... end`>.
//
// Text is read as UTF-8 and written as ASCII except for printable non-ASCII
// characters, which are written as UTF-8. In a string #n is the character
// with code point n (#8364 is the euro sign, as is the quoted sign); a string
// whose characters all fit the system code page is stored in it, any other
// as a wide string. A property may be named like a keyword (end, object):
// an = or a dot after the name tells them apart.
// Writing the text of a stream and converting that text back gives the same
// bytes for everything our writer produces; converting text our converter
// wrote gives the same text back.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace rtl {

class TStream;

// Text that does not parse: "<what> expected on line <n>" and the like.
RTL_DECLARE_EXCEPTION(EParserError, EConvertError);

enum TStreamOriginalFormat : uint8_t { sofUnknown, sofBinary, sofText };

// Whole descriptions held in memory. Errors: EParserError for text,
// EReadError for binary data ("Invalid stream format", "Stream read error").
std::string ObjectTextToBinary(std::string_view Text);
std::string ObjectBinaryToText(std::string_view Binary);

// One object from Input's position; Input is left just after it.
void ObjectTextToBinary(TStream* Input, TStream* Output);
void ObjectBinaryToText(TStream* Input, TStream* Output);
// The same with a resource header (TStream::ReadResHeader) on the binary
// side; the resource is named after the root's class in capitals.
void ObjectResourceToText(TStream* Input, TStream* Output);
void ObjectTextToResource(TStream* Input, TStream* Output);

// Tells binary from text by the first bytes; the position is kept.
TStreamOriginalFormat TestStreamFormat(TStream* Stream);

}  // namespace rtl
