// A skinned control's cached image and its background: painting the image
// from the control's section, asking a parent window or control what lies
// behind a control (skin command 34) and turning the answer into a
// background record, refilling the transparent corners of an image from
// the parent, and the small device-context routines the window layer uses
// around cached images.
#pragma once

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
class TControl;
class TWinControl;
}  // namespace gui

namespace skin {

class TsCommonData;
class TsSkinManager;
struct TBgRequest;
struct TParentBgInfo;

// Paints the control's section item into R of Bmp (normally its cached
// image): background, corner images, border, then the control's hue and
// saturation. Nothing unless R lies inside the bitmap.
void PaintControlItem(TsCommonData* Data, const TParentBgInfo& BgInfo, uint8_t Unused, rtl::Integer State,
                      const win::RECT& R, const win::POINT& Offset, gui::TBitmap* Bmp, bool FillCorners,
                      rtl::Integer Unused2 = 0, rtl::Integer Unused3 = 0);
void PaintControlBackground(TsCommonData* Data, const TParentBgInfo& BgInfo, rtl::Integer State, const win::RECT& R,
                            const win::POINT& Offset, gui::TBitmap* Bmp, rtl::Integer Unused = 0,
                            rtl::Integer Unused2 = 0);
// Asks the window (or control) with command 34; 1 when it answered. An
// unanswered request with Fill paints the window into the request's DC;
// otherwise it gets a colour (kind 1).
rtl::Integer GetWindowBackground(TBgRequest& Request, win::HWND Wnd, uint8_t ReceiverFill);
rtl::Integer GetControlBackground(TBgRequest& Request, gui::TControl* Control, uint8_t ReceiverFill);
void BgRequestToInfo(const TBgRequest& Request, TParentBgInfo& Info);
// Refills the pixels of the cached image under the transparent corners of
// the control's border image (frame FrameIndex) from the parent.
void FillTransparentCorners(TsCommonData* Data, rtl::Integer FrameIndex);
// The same for a cached image of Width x Height with a border image and a
// background record of its own (the image placed so that the cache's
// pixel (x, y) lies at (X + x, Y + y)).
void FillCornersFromBackground(TsSkinManager* Manager, rtl::Integer MaskIndex, rtl::Integer FrameIndex,
                               gui::TBitmap* Cache, rtl::Integer Width, rtl::Integer Height,
                               const TParentBgInfo& Background);
// Copies source pixels into the destination rectangle where the mask's
// corner (HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT or HTBOTTOMRIGHT; others
// count as top-left) is transparent; without a mask where the destination
// holds clFuchsia.
void CopyOutsideMaskCorner(gui::TBitmap* Dst, gui::TBitmap* Src, const win::RECT& DstRect, const win::POINT& SrcPoint,
                           rtl::Integer MaskIndex, TsSkinManager* Manager, rtl::Integer Corner);
// The four edge strips of thickness T of the W x H rectangle at (X, Y),
// each pixel from its own place in the rectangle at (SrcX, SrcY) (which may
// overlap it on one surface); strips as thick as half the rectangle make
// the whole of it, and a rectangle or thickness of no size copies nothing.
void CopyFrameStrips(win::HDC Dst, rtl::Integer X, rtl::Integer Y, rtl::Integer W, rtl::Integer H, win::HDC Src,
                     rtl::Integer SrcX, rtl::Integer SrcY, rtl::Integer T);
// Leaves the visible graphic children of Parent out of the clip region.
void ExcludeGraphicChildren(win::HDC DC, gui::TWinControl* Parent, rtl::Integer OffsetX, rtl::Integer OffsetY);
// When set, graphic children paint themselves and are never excluded.
extern bool GraphicControlsPaintThemselves;

}  // namespace skin
