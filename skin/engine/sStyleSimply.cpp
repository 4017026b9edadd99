/*
 * Paints a control's skinned image into a bitmap and finds out what lies behind the control, so
 * that transparent parts can show it. PaintControlItem lays down background, corner images and
 * border in turn, then shifts the colours of the result. For the parent's side, a TBgRequest goes
 * to a window or control, comes back as an image, a colour or painted pixels, and BgRequestToInfo
 * turns it into the TParentBgInfo that the painting and corner routines read. Such a request runs
 * other code, so state read before it has to be checked again afterwards. The remaining routines
 * copy corners and frame strips and clip children on bitmaps or device contexts.
 */
#include "skin/engine/sStyleSimply.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"

namespace skin {

using rtl::Integer;

bool GraphicControlsPaintThemselves = false;

namespace {

Integer RGBOf(gui::TColor Color) { return Integer(gui::ColorToRGB(Color)); }

// Checks neither bounds nor pixel format: callers test Inside and Is32Bit first, since a narrower
// format would make the index run past the row.
uint32_t& PixelAt(gui::TBitmap* Bmp, Integer X, Integer Y) {
  return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y))[X];
}

bool Inside(gui::TBitmap* Bmp, Integer X, Integer Y) {
  return X >= 0 && Y >= 0 && X < Bmp->Width() && Y < Bmp->Height();
}

}  // namespace

void PaintControlBackground(TsCommonData* Data, const TParentBgInfo& BgInfo, Integer State, const win::RECT& R,
                            const win::POINT& Offset, gui::TBitmap* Bmp, Integer, Integer) {
  if (!Data || !Bmp) return;
  TsSkinManager* manager = Data->SkinManager();
  if (!manager || !manager->IsValidSectionIndex(Data->SectionIndex)) return;
  const TsGeneralData& section = manager->gd[size_t(Data->SectionIndex)];
  // Stays 0xFF00FF when the control has no custom colour, or has one but neither a provider form
  // nor an owner to take it from.
  Integer custom = 0xFF00FF;
  if (Data->CustomColor()) {
    if (gui::TCustomForm* form = Data->ProviderForm())
      custom = RGBOf(form->Color());
    else if (Data->OwnerControl)
      custom = RGBOf(Data->OwnerControl->Color());
  }
  // The state is capped at the section's last one: with 3 states a State of 5 paints state 2, and
  // a section with 0 states paints state 0.
  PaintSectionBackground(Data->SectionIndex, Data->SkinSection(), BgInfo,
                         std::min<Integer>(State, std::max<Integer>(section.States - 1, 0)), R, Offset, Bmp, manager,
                         Data->TextureIndex, Data->HotTextureIndex, custom);
}

void PaintControlItem(TsCommonData* Data, const TParentBgInfo& BgInfo, uint8_t, Integer State, const win::RECT& R,
                      const win::POINT& Offset, gui::TBitmap* Bmp, bool FillCorners, Integer, Integer) {
  if (!Bmp || !Data) return;
  TsSkinManager* manager = Data->SkinManager();
  if (!manager || !manager->IsValidSectionIndex(Data->SectionIndex)) return;
  // Rectangles come from skin files and control sizes: paint only what
  // lies inside the bitmap.
  if (R.left < 0 || R.top < 0 || R.right > Bmp->Width() || R.bottom > Bmp->Height() || R.right <= R.left ||
      R.bottom <= R.top)
    return;
  const TsGeneralData& section = manager->gd[size_t(Data->SectionIndex)];
  // Capped here as well as in PaintControlBackground, because the corners, the border and the
  // tests for state 0 below use it too. In a section with one state, a State of 1 becomes 0, so
  // Transparency decides and not HotTransparency.
  State = std::min<Integer>(State, std::max<Integer>(section.States - 1, 0));
  PaintControlBackground(Data, BgInfo, State, R, Offset, Bmp);
  // The border painter takes no separate offset, so the background record is moved by Offset
  // beforehand; PaintControlBackground gets the two apart.
  const TParentBgInfo moved = ShiftedBgInfo(BgInfo, Offset.x, Offset.y);
  PaintSectionCorners(section, R, State, Bmp, manager);
  // Bit 2 of DrawMode leaves the border out in state 0. The transparency test below is reached
  // just when no border was painted, so a transparent section with a border still gets its hue and
  // saturation.
  if (manager->IsValidMaskIndex(Data->BorderIndex) &&
      !(State == 0 && (manager->ma[size_t(Data->BorderIndex)].DrawMode & 2))) {
    PaintSkinMask(Bmp, R, 0, moved, manager->ma[size_t(Data->BorderIndex)], State, FillCorners);
  } else if ((State == 0 ? section.Transparency : section.HotTransparency) != 0) {
    // With no border and a transparent section the hue and saturation steps are skipped.
    return;
  }
  // Only the item's own rectangle: what else the bitmap holds (the other
  // half of a spin button) is done already.
  if (Data->HueOffset != 0) ChangeBitmapHue(Bmp, R, Data->HueOffset);
  if (Data->Saturation != 0) ChangeBitmapSaturation(Bmp, R, Data->Saturation);
}

namespace {

// Paints the window (or control) into the request's DC, moved so that the
// asked area lands on Rect.
template <class Send>
void PaintIntoRequest(TBgRequest& Request, Send SendPaint) {
  // The origin and clip region changed below belong to the requester's DC, so its whole state is
  // put back on leaving.
  const Integer saved = win::SaveDC(Request.DC);
  rtl::TFinally restore([&] { win::RestoreDC(Request.DC, saved); });
  win::POINT old{};
  // Moves logical point (X, Y) onto the old origin: with X = 10 and Rect.left = 0, the receiver's
  // column 10 lands on column 0. The clip rectangle is given in the moved coordinates, which is
  // why Rect is shifted by +X, +Y first.
  win::OffsetViewportOrgEx(Request.DC, -Request.X, -Request.Y, &old);
  win::RECT r = Request.Rect;
  win::OffsetRect(&r, Request.X, Request.Y);
  win::IntersectClipRect(Request.DC, r.left, r.top, r.right, r.bottom);
  // Erasing comes before painting, or the background would cover the content.
  SendPaint(win::WM_ERASEBKGND);
  SendPaint(win::WM_PAINT);
}

}  // namespace

Integer GetWindowBackground(TBgRequest& Request, win::HWND Wnd, uint8_t ReceiverFill) {
  // The caller's Fill is kept aside because the field is overwritten with the value meant for the
  // receiver. Kind 0 marks the request as unanswered, so an old answer in the record can't pass
  // for a new one.
  const uint8_t fill = Request.Fill;
  Request.Kind = 0;
  Request.Fill = ReceiverFill;
  if (Wnd) SendSkinCommand(Wnd, scGetBackground, win::LPARAM(&Request));
  if (Request.Kind != 0) return 1;
  if (fill && Request.DC && Wnd) {
    // Kind remains 0 on this path: the result is the pixels in the DC, not a colour or an image.
    PaintIntoRequest(Request, [&](win::UINT Msg) { win::SendMessageA(Wnd, Msg, win::WPARAM(Request.DC), 0); });
    return 0;
  }
  Request.Color = DefaultManager ? DefaultManager->GetGlobalColor() : RGBOf(gui::clBtnFace);
  Request.Kind = 1;
  return 0;
}

Integer GetControlBackground(TBgRequest& Request, gui::TControl* Control, uint8_t ReceiverFill) {
  const uint8_t fill = Request.Fill;
  Request.Kind = 0;
  Request.Fill = ReceiverFill;
  auto* windowed = dynamic_cast<gui::TWinControl*>(Control);
  // The control answers with its own code, which may free it: nothing is
  // sent to it, nor read of it, once it is gone.
  const rtl::TObjectWatch alive(Control);
  // Every message to the control goes through here, so one sent after the control is gone yields 0
  // instead of touching it. A control with a window handle gets a real window message; graphic
  // controls and those without a handle get the message dispatched directly.
  auto send = [&](win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) -> win::LRESULT {
    if (!alive.Alive()) return 0;
    if (windowed && windowed->HandleAllocated()) return win::SendMessageA(windowed->Handle(), Msg, WParam, LParam);
    rtl::TMessage message;
    message.Msg = Msg;
    message.WParam = WParam;
    message.LParam = LParam;
    return DispatchToControl(Control, message);
  };
  if (Control) send(SkinCommandMessage, SkinCommandWParam(scGetBackground), win::LPARAM(&Request));
  if (Request.Kind != 0) return 1;
  // The answer is checked before this, so a control that replied and was then freed still counts
  // as answered.
  bool gone = Control && !alive.Alive();
  if (gone) Control = nullptr;
  if (fill && Request.DC && Control) {
    PaintIntoRequest(Request, [&](win::UINT Msg) { send(Msg, win::WPARAM(Request.DC), 0); });
    return 0;
  }
  Request.Kind = 1;
  // A result of 0 counts as no colour given, and the control's own Color is used instead. The
  // watch is tested again before that read, because this message runs the control's code too.
  Integer color = Control ? Integer(send(SkinCommandMessage, SkinCommandWParam(scGetColor), 0)) : 0;
  if (Control && !alive.Alive()) gone = true, Control = nullptr;
  if (color == 0 && Control) color = RGBOf(Control->Color());
  // A control gone without an answer: the colour a window that does not
  // answer gives.
  if (gone && color == 0) color = DefaultManager ? DefaultManager->GetGlobalColor() : RGBOf(gui::clBtnFace);
  Request.Color = color;
  // Fill now holds the receiver's flag, not the caller's, which was dealt with above.
  if (Request.Fill && Request.Bmp && Request.DC) {
    win::HBRUSH brush = win::CreateSolidBrush(win::COLORREF(color));
    win::FillRect(Request.DC, &Request.Rect, brush);
    win::DeleteObject(brush);
  }
  return 0;
}

// Kind 2 is an image answer. Any other kind, an unanswered 0 included, becomes a plain colour
// record with Ready false, which makes FillCornersFromBackground use Color.
void BgRequestToInfo(const TBgRequest& Request, TParentBgInfo& Info) {
  if (Request.Kind == 2) {
    MakeParentBgInfo(Request.Bmp, Request.X, Request.Y, Info);
    return;
  }
  Info.Bmp = nullptr;
  Info.X = Request.X;
  Info.Y = Request.Y;
  Info.Color = RGBOf(gui::TColor(Request.Color));
  Info.Ready = false;
}

void FillCornersFromBackground(TsSkinManager* Manager, Integer MaskIndex, Integer FrameIndex, gui::TBitmap* Cache,
                               Integer Width, Integer Height, const TParentBgInfo& Background) {
  if (!Manager || !Manager->IsValidMaskIndex(MaskIndex) || !Cache || !Is32Bit(Cache)) return;
  const TsMaskData& mask = Manager->ma[size_t(MaskIndex)];
  gui::TBitmap* source = mask.Bmp ? mask.Bmp.get() : Manager->MasterBitmap;
  if (!source || !Is32Bit(source)) return;
  win::RECT r = mask.R;
  Integer imageCount = mask.ImageCount, maskRows = mask.MaskRows;
  // A mask with its own bitmap but no image count is read as three frames side by side above one
  // mask row: a 30 x 40 bitmap gives frames of 10 x 20.
  if (mask.ImageCount == 0 && mask.Bmp) {
    imageCount = 3;
    maskRows = 1;
    r = {0, 0, source->Width(), source->Height()};
  }
  const Integer fw = (r.right - r.left) / std::max<Integer>(imageCount, 1);
  // The picture takes one row and the mask rows lie below it, so the height is shared by maskRows
  // + 1.
  const Integer fh = (r.bottom - r.top) / (maskRows + 1);
  const bool image = Background.Ready && Background.Bmp;
  // An index past the last frame uses the last: with 3 frames, index 5 reads frame 2.
  const Integer frameX = r.left + fw * std::min<Integer>(FrameIndex, imageCount - 1);
  const Integer bl = MaskBorderLeft(mask), bt = MaskBorderTop(mask), br = MaskBorderRight(mask),
                bb = MaskBorderBottom(mask);
  const Integer w = std::min<Integer>(Width, Cache->Width()), h = std::min<Integer>(Height, Cache->Height());
  struct TBlock {
    Integer SrcX, SrcY, DstX, DstY, W, H;
  };
  // Top-left, bottom-left, bottom-right and top-right corner, each the size of the borders that
  // meet there. With a right border of 5, a frame 20 wide at x = 40 is read from 55 and a cache
  // 100 wide is written from 95.
  const TBlock blocks[4] = {{frameX, r.top, 0, 0, bl, bt},
                            {frameX, r.top + fh - bb, 0, h - bb, bl, bb},
                            {frameX + fw - br, r.top + fh - bb, w - br, h - bb, br, bb},
                            {frameX + fw - br, r.top, w - br, 0, br, bt}};
  // Colours keep red in the low byte while bitmap pixels keep blue there, so pure red 0x0000FF has
  // to become 0xFF0000.
  const uint32_t colorPixel = ExchangeRedBlue(uint32_t(Background.Color));
  for (const TBlock& b : blocks)
    for (Integer y = 0; y < b.H; ++y)
      for (Integer x = 0; x < b.W; ++x) {
        const Integer sx = b.SrcX + x, sy = b.SrcY + y, dx = b.DstX + x, dy = b.DstY + y;
        // Borders may be larger than the image or the cache; pixels outside either are passed
        // over.
        if (!Inside(source, sx, sy) || !Inside(Cache, dx, dy)) continue;
        // Compares all 32 bits, so fuchsia with a nonzero high byte doesn't count as transparent
        // here, unlike in CopyOutsideMaskCorner.
        if (PixelAt(source, sx, sy) != 0x00FF00FF) continue;
        uint32_t& target = PixelAt(Cache, dx, dy);
        if (image) {
          const Integer px = dx + Background.X, py = dy + Background.Y;
          if (!Inside(Background.Bmp, px, py)) continue;
          const uint32_t parent = PixelAt(Background.Bmp, px, py);
          // With mask rows the cache pixel keeps its own high byte; without them it is set to 0.
          target = maskRows > 0 ? (target & 0xFF000000) | (parent & 0x00FFFFFF) : parent & 0x00FFFFFF;
        } else if (maskRows > 0 || uint32_t(Background.Color) != 0xFF00FF) {
          // Without mask rows a fuchsia background colour is not written, and the cache pixel
          // stays as it was.
          target = colorPixel;
        }
      }
}

void FillTransparentCorners(TsCommonData* Data, Integer FrameIndex) {
  if (!Data || !Data->CacheBitmap || !Data->OwnerControl) return;
  TsSkinManager* manager = Data->SkinManager();
  if (!manager || !manager->IsValidMaskIndex(Data->BorderIndex)) return;
  gui::TControl* owner = Data->OwnerControl;
  TBgRequest request;
  // The parent's answer runs its code, which may free the control and its
  // data with it.
  const rtl::TObjectWatch alive(Data);
  // A control without a parent control is asked for through its window's parent; with neither,
  // nothing is filled.
  if (owner->Parent()) {
    GetControlBackground(request, owner->Parent(), 0);
  } else if (auto* windowed = dynamic_cast<gui::TWinControl*>(owner); windowed && windowed->HandleAllocated()) {
    GetWindowBackground(request, win::GetParent(windowed->Handle()), 0);
  } else {
    return;
  }
  // The answer may also have changed the cached bitmap, the manager or the border index, so the
  // earlier checks are repeated before these are used.
  if (!alive.Alive() || !Data->CacheBitmap || Data->SkinManager() != manager || !manager->IsValidMaskIndex(Data->BorderIndex))
    return;
  TParentBgInfo background;
  BgRequestToInfo(request, background);
  // An image answer places the parent; the control lies at its position.
  if (background.Ready) {
    // With the parent placed at X = 100 and the control at Left = 20, the cache's column 0 reads
    // column 120 of the parent's image.
    background.X += owner->Left();
    background.Y += owner->Top();
  }
  FillCornersFromBackground(manager, Data->BorderIndex, FrameIndex, Data->CacheBitmap, owner->Width(),
                            owner->Height(), background);
}

void CopyOutsideMaskCorner(gui::TBitmap* Dst, gui::TBitmap* Src, const win::RECT& DstRect, const win::POINT& SrcPoint,
                           Integer MaskIndex, TsSkinManager* Manager, Integer Corner) {
  if (!Dst || !Src || !Is32Bit(Dst) || !Is32Bit(Src)) return;
  // Limited to what the source still holds from SrcPoint on; a size of zero or less copies
  // nothing.
  const Integer w = std::min<Integer>(DstRect.right - DstRect.left, Src->Width() - SrcPoint.x);
  const Integer h = std::min<Integer>(DstRect.bottom - DstRect.top, Src->Height() - SrcPoint.y);
  const TsMaskData* mask = nullptr;
  gui::TBitmap* image = nullptr;
  Integer maskX = 0, maskY = 0;
  if (MaskIndex >= 0) {
    // A negative index selects the test on the destination's own pixels, but an index that is
    // merely invalid copies nothing.
    if (!Manager || !Manager->IsValidMaskIndex(MaskIndex)) return;
    mask = &Manager->ma[size_t(MaskIndex)];
    image = mask->Bmp ? mask->Bmp.get() : Manager->MasterBitmap;
    if (!image || !Is32Bit(image)) return;
    const bool right = Corner == win::HTTOPRIGHT || Corner == win::HTBOTTOMRIGHT;
    const bool bottom = Corner == win::HTBOTTOMLEFT || Corner == win::HTBOTTOMRIGHT;
    // Corners are taken from the mask's first frame. With a frame width of 20 and a right border
    // of 6, the right corners start 14 pixels in.
    maskX = mask->R.left + (right ? MaskFrameWidth(*mask) - MaskBorderRight(*mask) : 0);
    maskY = mask->R.top + (bottom ? MaskFrameHeight(*mask) - MaskBorderBottom(*mask) : 0);
  }
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const Integer dx = DstRect.left + x, dy = DstRect.top + y, sx = SrcPoint.x + x, sy = SrcPoint.y + y;
      if (!Inside(Dst, dx, dy) || !Inside(Src, sx, sy)) continue;
      bool transparent;
      if (!mask) {
        transparent = (PixelAt(Dst, dx, dy) & 0xFFFFFF) == 0xFF00FF;
      } else {
        if (!Inside(image, maskX + x, maskY + y)) continue;
        // The high byte is ignored in the comparison, but the copy below takes all 32 bits of the
        // source pixel.
        transparent = (PixelAt(image, maskX + x, maskY + y) & 0xFFFFFF) == 0xFF00FF;
      }
      if (transparent) PixelAt(Dst, dx, dy) = PixelAt(Src, sx, sy);
    }
}

void CopyFrameStrips(win::HDC Dst, Integer X, Integer Y, Integer W, Integer H, win::HDC Src, Integer SrcX,
                     Integer SrcY, Integer T) {
  if (W <= 0 || H <= 0 || T <= 0) return;
  // The sums and offsets are tested in 64 bits, since the strip rectangles are computed in
  // Integer: X = 2147483000 with W = 1000 would overflow there.
  const auto fits = [](rtl::Int64 V) {
    return V >= std::numeric_limits<Integer>::min() && V <= std::numeric_limits<Integer>::max();
  };
  if (!fits(rtl::Int64(X) + W) || !fits(rtl::Int64(Y) + H) || !fits(rtl::Int64(SrcX) + W) ||
      !fits(rtl::Int64(SrcY) + H) || !fits(rtl::Int64(SrcX) - X) || !fits(rtl::Int64(SrcY) - Y))
    return;
  // Strips that meet make the whole rectangle (strips of a negative length
  // would copy from other places).
  if (2 * rtl::Int64(T) >= W || 2 * rtl::Int64(T) >= H) {
    // With W = 10 and T = 5 the left and right strips already meet, so one copy does it.
    win::BitBlt(Dst, X, Y, W, H, Src, SrcX, SrcY, win::SRCCOPY);
    return;
  }
  // Left (full height), top, right and bottom.
  const win::RECT strips[] = {{X, Y, X + T, Y + H},
                              {X + T, Y, X + W, Y + T},
                              {X + W - T, Y + T, X + W, Y + H},
                              {X + T, Y + H - T, X + W - T, Y + H}};
  const Integer dx = SrcX - X, dy = SrcY - Y;
  // On one surface a strip may go where another still has to be read: each
  // goes once no strip left reads where it goes, as memmove orders its
  // bytes. Disjoint rectangles moved by one offset always have such an order.
  bool copied[std::size(strips)] = {};
  // Each pass copies the first strip whose target no other waiting strip reads from. For a 10 x 10
  // frame with T = 2 whose source lies one pixel higher, left goes first; top must wait because
  // right still reads row 1 of columns 8 and 9, so right goes next, then top, then bottom.
  for (size_t n = 0; n < std::size(strips); ++n) {
    size_t next = std::size(strips);
    for (size_t i = 0; i < std::size(strips) && next == std::size(strips); ++i) {
      if (copied[i]) continue;
      bool free = true;
      for (size_t j = 0; j < std::size(strips) && free; ++j) {
        const win::RECT& r = strips[j];
        const win::RECT read{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        win::RECT meet;
        // A strip overlapping its own source is no obstacle, as BitBlt copes with that within one
        // call.
        free = j == i || copied[j] || !win::IntersectRect(&meet, &strips[i], &read);
      }
      if (free) next = i;
    }
    // Keeps the index valid if no strip was found free: the first one still waiting is taken, so
    // each strip is copied once and the loop ends.
    if (next == std::size(strips)) next = size_t(std::find(copied, std::end(copied), false) - copied);
    const win::RECT& r = strips[next];
    win::BitBlt(Dst, r.left, r.top, r.right - r.left, r.bottom - r.top, Src, r.left + dx, r.top + dy, win::SRCCOPY);
    copied[next] = true;
  }
}

void ExcludeGraphicChildren(win::HDC DC, gui::TWinControl* Parent, Integer OffsetX, Integer OffsetY) {
  if (GraphicControlsPaintThemselves || !Parent) return;
  for (Integer i = 0; i < Parent->ControlCount(); ++i) {
    gui::TControl* child = Parent->Controls(i);
    // Hidden children leave their area to be painted, and windowed children are not handled here.
    if (!child->Visible() || dynamic_cast<gui::TWinControl*>(child)) continue;
    win::RECT r{};
    // The child's bounds are relative to Parent; the offsets bring them into the DC's coordinates.
    // A child for which the move fails stays in the clip region.
    if (!MovedWithinReach(child->BoundsRect(), OffsetX, OffsetY, r)) continue;
    win::ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
  }
}

}  // namespace skin
