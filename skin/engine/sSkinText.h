// Texts of skinned elements in the font colours of their skin section: a
// main colour and up to four contour colours drawn one pixel off the text
// (left, top, right, bottom, in that order) before the main text; the hot
// column for hot elements, a colour faded toward the background for
// disabled ones, and a blurred glow for sections with a glow size. Also a
// few text measuring and shortening routines.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
class TCanvas;
}  // namespace gui

namespace skin {

class TsCommonData;
class TsSkinManager;

// Nothing for a nil text, without a manager or for an invalid section.
void DrawSkinTextBuf(gui::TCanvas* Canvas, const char* Text, bool Enabled, win::RECT R, win::UINT Format,
                     rtl::Integer SectionIndex, rtl::Integer Hot, TsSkinManager* Manager = nullptr);
void DrawSkinText(gui::TCanvas* Canvas, const std::string& Text, bool Enabled, win::RECT R, win::UINT Format,
                  rtl::Integer SectionIndex, rtl::Integer Hot, TsSkinManager* Manager = nullptr);
// A skinned control's text in its section's colours (or its parent's,
// for graphic controls, check boxes, radio buttons and group boxes that
// use their parent's font over a transparent section).
void DrawControlTextBuf(gui::TCanvas* Canvas, const char* Text, bool Enabled, win::RECT R, win::UINT Format,
                        TsCommonData* Data, bool Hot);
void DrawControlText(gui::TCanvas* Canvas, const std::string& Text, bool Enabled, win::RECT R, win::UINT Format,
                     TsCommonData* Data, bool Hot);
// Writes the text into a 32-bit bitmap in the section's colours.
void WriteSkinText(gui::TBitmap* Bmp, const std::string& Text, bool Contour, win::RECT R, win::UINT Format,
                   rtl::Integer SectionIndex, bool Hot, TsSkinManager* Manager = nullptr, uint8_t Unused = 0);
// One colour layer of a text on a 32-bit bitmap (alpha 255 where the text
// covers it).
void WriteTextLayer(gui::TBitmap* Bmp, const std::string& Text, uint8_t Unused, bool Unused2, const win::RECT& R,
                    win::UINT Format, rtl::Integer Color);
// A glow of the text around R: side flags 1 left, 2 up, 4 right, 8 down.
// The 8-bit mask is the caller's and is rebuilt only when its size no
// longer fits.
void DrawTextGlow(gui::TBitmap* Bmp, const std::string& Text, const win::RECT& R, win::UINT Format,
                  rtl::Integer Sides, rtl::Integer GlowSize, rtl::Integer GlowColor, gui::TBitmap*& Mask);
// The text shortened until it fits the width with "..." after it.
void CutTextToWidth(gui::TCanvas* Canvas, const std::string& Text, rtl::Integer Width, std::string& Result);
void DrawTextInRect(win::HDC DC, const std::string& Text, win::RECT R, win::UINT Format);
rtl::Integer CanvasTextWidth(gui::TCanvas* Canvas, const std::string& Text);
void CanvasTextSize(gui::TCanvas* Canvas, const std::string& Text, win::SIZE& Size);
void CanvasTextRect(gui::TCanvas* Canvas, const win::RECT& R, rtl::Integer X, rtl::Integer Y, const std::string& Text);
void DCTextSize(win::HDC DC, const std::string& Text, win::SIZE& Size);

}  // namespace skin
