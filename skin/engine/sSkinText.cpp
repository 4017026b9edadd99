/*
 * Draws skin-coloured text in two ways: through GDI on a canvas, and by blending pixels straight
 * into a 32-bit bitmap. The canvas functions pick colours from a skin section, or from the
 * control's TsCommonData, and draw the contours before the main text. The bitmap functions first
 * draw black text on a white stencil, then use its grey values as weights for mixing a colour into
 * the target, which also lets them set alpha. DrawTextGlow blurs such a stencil into a mask that
 * its caller owns. The rest cuts text to a width, measures it or passes it to GDI.
 */
#include "skin/engine/sSkinText.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sSkinManager.h"

namespace skin {

using rtl::Integer;

namespace {

// The contour offsets in their drawing order: left, top, right, bottom.
constexpr win::POINT kContourOffsets[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

// R is a copy, since DrawTextA may write to its rectangle under some formats. The length -1 makes
// the text end at its first null character.
void DrawIn(win::HDC DC, const char* Text, win::RECT R, win::UINT Format, Integer Color) {
  win::SetTextColor(DC, gui::ColorToRGB(gui::TColor(Color)));
  win::DrawTextA(DC, Text, -1, &R, Format);
}

// The contours that are set, then the main colour at R.
void DrawWithContours(win::HDC DC, const char* Text, const win::RECT& R, win::UINT Format,
                      const std::array<Integer, 5>& Colors, uint32_t (*Adjust)(const TsCommonData*, Integer),
                      const TsCommonData* Data) {
  // Colors[0] is the main colour and Colors[1] to Colors[4] belong to the offsets in order: side 2
  // takes Colors[3] and moves the text one pixel right.
  for (int side = 0; side < 4; ++side) {
    const Integer color = Colors[size_t(side) + 1];
    // The mark for an unset side, -1, is tested before Adjust, which could turn it into an
    // ordinary colour.
    if (color == -1) continue;
    win::RECT moved = R;
    win::OffsetRect(&moved, kContourOffsets[side].x, kContourOffsets[side].y);
    DrawIn(DC, Text, moved, Format, Integer(Adjust(Data, color)));
  }
  // Drawn last, so that the main text covers the contours where they overlap.
  DrawIn(DC, Text, R, Format, Integer(Adjust(Data, Colors[0])));
}

// Lets DrawSkinTextBuf share the contour loop although it has no TsCommonData; Data may be null
// here, unlike in WithHueAndSaturation.
uint32_t AsIs(const TsCommonData*, Integer Color) { return uint32_t(Color); }

uint32_t WithHueAndSaturation(const TsCommonData* Data, Integer Color) {
  uint32_t c = uint32_t(Color);
  if (Data->HueOffset != 0) c = ChangeColorHue(Data->HueOffset, c);
  if (Data->Saturation != 0) c = ApplySaturation(c, Data->Saturation);
  return c;
}

}  // namespace

void DrawSkinTextBuf(gui::TCanvas* Canvas, const char* Text, bool Enabled, win::RECT R, win::UINT Format,
                     Integer SectionIndex, Integer Hot, TsSkinManager* Manager) {
  if (!Text || !Canvas) return;
  if (!Manager) Manager = DefaultManager;
  if (!Manager || !Manager->IsValidSectionIndex(SectionIndex)) return;
  const TsGeneralData& section = Manager->gd[size_t(SectionIndex)];
  win::HDC dc = Canvas->Handle();
  // With an opaque background each pass of the contour loop would wipe out parts of the one
  // before.
  win::SetBkMode(dc, win::TRANSPARENT);
  if (Enabled) {
    DrawWithContours(dc, Text, R, Format, Hot ? section.HotFontColor : section.FontColor, AsIs, nullptr);
    return;
  }
  // Disabled text is drawn once, without contours, in a mix of the font and section colours. The
  // canvas font keeps this colour after the call, while the enabled path leaves the font alone.
  const auto faded = gui::TColor(MixColors(uint32_t(section.FontColor[0]), uint32_t(section.Color), 0.4));
  Canvas->Font()->SetColor(faded);
  DrawIn(Canvas->Handle(), Text, R, Format, Integer(faded));
}

void DrawSkinText(gui::TCanvas* Canvas, const std::string& Text, bool Enabled, win::RECT R, win::UINT Format,
                  Integer SectionIndex, Integer Hot, TsSkinManager* Manager) {
  DrawSkinTextBuf(Canvas, Text.c_str(), Enabled, R, Format, SectionIndex, Hot, Manager);
}

// Chooses among four looks: section colours for a skinned control, the canvas font's colour for a
// skinned one with a custom font or without a valid section, the same colour for an enabled
// unskinned one, and an embossed pair for a disabled unskinned one.
void DrawControlTextBuf(gui::TCanvas* Canvas, const char* Text, bool Enabled, win::RECT R, win::UINT Format,
                        TsCommonData* Data, bool Hot) {
  if (!Text || !Canvas || !Data) return;
  TsSkinManager* manager = Data->SkinManager();
  // A web button is underlined while hot only: the canvas gets its style
  // back, for whatever it draws next (after the context is restored).
  const gui::TFontStyles style = Canvas->Font()->Style();
  const bool underline = Hot && Data->SkinSection() == "WEBBUTTON" && !style.Contains(gui::fsUnderline);
  if (underline) Canvas->Font()->SetStyle(style + gui::TFontStyles{gui::fsUnderline});
  // Guards run in reverse order of declaration, so this one must stay above the RestoreDC guard.
  // Both also cover the early returns below.
  rtl::TFinally restoreStyle([&] {
    if (underline) Canvas->Font()->SetStyle(style);
  });
  win::HDC dc = Canvas->Handle();
  const Integer saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  // Holds all drawing on dc inside R. DT_NOCLIP, used below, switches off only DrawText's own
  // clipping, so a contour moved past the edge of R is still cut there.
  win::IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
  Canvas->Brush()->SetStyle(gui::bsClear);
  // The handle is asked for again after the brush change, and the background mode is set after
  // that, so the canvas's own state cannot override it.
  dc = Canvas->Handle();
  win::SetBkMode(dc, win::TRANSPARENT);
  const auto fontColor = [&] { return Integer(gui::ColorToRGB(Canvas->Font()->Color())); };
  if (Data->Skinned() && !Data->CustomFont()) {
    Integer index = Data->SectionIndex;
    gui::TControl* owner = Data->OwnerControl;
    // A control that takes its parent's font and is see-through in its current state shows the
    // parent's surface, so its text uses the section found through the parent. Windowed controls
    // qualify only with one of the three kind codes.
    if (owner && owner->Parent() && owner->ParentFont() &&
        (!dynamic_cast<gui::TWinControl*>(owner) || Data->KindCode == 32 || Data->KindCode == 33 ||
         Data->KindCode == 74)) {
      const TsGeneralData& own = manager->gd[size_t(index)];
      if ((Hot ? own.HotTransparency : own.Transparency) > 0) index = FindParentSectionIndex(owner, index, manager);
    }
    // Tested after the possible switch to a parent's section, so a search without a usable result
    // ends in plain text in the font's own colour, enabled or not.
    if (!manager->IsValidSectionIndex(index)) {
      DrawIn(dc, Text, R, Format, fontColor());
      return;
    }
    const TsGeneralData& section = manager->gd[size_t(index)];
    const TsGenState& look = section.Props[Hot ? 1 : 0];
    // The glow goes into CacheBitmap, not to dc, with R taken as coordinates in that bitmap and
    // the font taken from its canvas. It comes before the text and also applies to disabled text.
    // The mask lives for this call only, so it is built anew each time.
    if (Data->CacheBitmap && look.GlowSize != 0) {
      gui::TBitmap* mask = nullptr;
      rtl::TFinally freeMask([&] { rtl::FreeAndNil(mask); });
      DrawTextGlow(Data->CacheBitmap, Text, R, Format, 15, look.GlowSize, look.GlowColor, mask);
    }
    if (!Enabled) {
      // Fades towards the manager's global colour, where DrawSkinTextBuf uses the section's; hue
      // and saturation are applied to the finished mix.
      const uint32_t faded =
          MixColors(uint32_t(section.FontColor[0]), uint32_t(manager->GetGlobalColor()), 0.4);
      DrawIn(dc, Text, R, Format, Integer(WithHueAndSaturation(Data, Integer(faded))));
      return;
    }
    DrawWithContours(dc, Text, R, Format | win::DT_NOCLIP, Hot ? section.HotFontColor : section.FontColor,
                     WithHueAndSaturation, Data);
    return;
  }
  if (Data->Skinned()) {
    DrawIn(dc, Text, R, Format | win::DT_NOCLIP, fontColor());
    return;
  }
  if (Enabled) {
    DrawIn(dc, Text, R, Format, fontColor());
    return;
  }
  // A light copy one pixel right and down, then the dark text over it, gives the embossed look.
  // The reverse order would let the light copy cover the dark one.
  win::RECT moved = R;
  win::OffsetRect(&moved, 1, 1);
  DrawIn(dc, Text, moved, Format, Integer(gui::ColorToRGB(gui::clBtnHighlight)));
  DrawIn(dc, Text, R, Format, Integer(gui::ColorToRGB(gui::clBtnShadow)));
}

void DrawControlText(gui::TCanvas* Canvas, const std::string& Text, bool Enabled, win::RECT R, win::UINT Format,
                     TsCommonData* Data, bool Hot) {
  DrawControlTextBuf(Canvas, Text.c_str(), Enabled, R, Format, Data, Hot);
}

namespace {

// The text in black on white in a new 32-bit bitmap of the rectangle's
// size, in the font of Bmp's canvas.
rtl::TOwnedPtr<gui::TBitmap> TextStencil(gui::TBitmap* Bmp, const std::string& Text, Integer Width, Integer Height,
                                          win::UINT Format, const std::vector<win::POINT>& Offsets,
                                          Integer Margin, win::SIZE Layout = {-1, -1}) {
  rtl::TOwnedPtr<gui::TBitmap> stencil(CreateBitmap32(Width, Height));
  FillBitmapRect(stencil.get(), {0, 0, Width, Height}, 0xFFFFFF);
  gui::TCanvas* canvas = stencil->Canvas();
  canvas->Font()->Assign(Bmp->Canvas()->Font());
  win::HDC dc = canvas->Handle();
  win::SetBkMode(dc, win::TRANSPARENT);
  // Black on white makes each channel the share of background that remains: 255 where there is no
  // text, 0 where a glyph covers fully. The readers of the stencil rely on this.
  win::SetTextColor(dc, 0);
  // The copies add up in one stencil, as the background mode is transparent. A negative Layout
  // size means the stencil less both margins: width 120 with margin 10 leaves 100 for the text.
  for (const win::POINT& offset : Offsets) {
    // The text's rectangle: the stencil less its margins, or Layout in size.
    const Integer lw = Layout.cx >= 0 ? Layout.cx : Width - 2 * Margin;
    const Integer lh = Layout.cy >= 0 ? Layout.cy : Height - 2 * Margin;
    win::RECT r{Margin + offset.x, Margin + offset.y, Margin + offset.x + lw, Margin + offset.y + lh};
    win::DrawTextA(dc, Text.c_str(), -1, &r, Format);
  }
  return stencil;
}

// Checks no bounds and assumes 32-bit pixels, so callers test the format and clip the coordinates
// first.
uint32_t& Pixel(gui::TBitmap* Bmp, Integer X, Integer Y) { return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y))[X]; }

}  // namespace

void WriteTextLayer(gui::TBitmap* Bmp, const std::string& Text, uint8_t, bool, const win::RECT& R, win::UINT Format,
                    Integer Color) {
  if (!Bmp || !Is32Bit(Bmp)) return;
  if (R.right <= R.left || R.bottom <= R.top) return;
  // Only the part of R inside the bitmap gets a stencil: the text is laid
  // out in the whole of R, shifted by the part left out, so a rectangle far
  // larger than the bitmap costs no more than the bitmap.
  const Integer left = std::max<Integer>(R.left, 0), top = std::max<Integer>(R.top, 0);
  const Integer w = std::min<Integer>(R.right, Bmp->Width()) - left, h = std::min<Integer>(R.bottom, Bmp->Height()) - top;
  if (w <= 0 || h <= 0) return;
  // For R from -50 to 150 across and a bitmap 100 wide, left is 0 and w is 100; the text is laid
  // out 200 wide from -50, so centred or right-aligned text stays where the whole of R puts it.
  auto stencil = TextStencil(Bmp, Text, w, h, Format, {{R.left - left, R.top - top}}, 0,
                             win::SIZE{R.right - R.left, R.bottom - R.top});
  // GDI colours hold red in the low byte and the bitmap's pixels hold blue there.
  const uint32_t c = ExchangeRedBlue(uint32_t(gui::ColorToRGB(gui::TColor(Color))));
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const uint32_t s = Pixel(stencil.get(), x, y);
      if ((s & 0xFFFFFF) == 0xFFFFFF) continue;
      const Integer tx = left + x, ty = top + y;
      // Smoothed text can differ between channels, so their average serves as one weight. With g
      // 128, a target of 200 and a colour of 100 the result is (200 * 128 + 100 * 128) / 256 =
      // 150; with g 0 it is exactly the colour.
      const uint32_t g = (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF)) / 3;
      uint32_t& d = Pixel(Bmp, tx, ty);
      // Every pixel the text touches becomes fully opaque, while the pure white ones skipped above
      // keep their alpha.
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dv = (d >> shift) & 0xFF, cv = (c >> shift) & 0xFF;
        out |= ((dv * g + cv * (256 - g)) / 256) << shift;
      }
      d = out;
    }
}

void WriteSkinText(gui::TBitmap* Bmp, const std::string& Text, bool Contour, win::RECT R, win::UINT Format,
                   Integer SectionIndex, bool Hot, TsSkinManager* Manager, uint8_t) {
  if (!Bmp) return;
  if (!Manager) Manager = DefaultManager;
  if (!Manager) return;
  // Unlike DrawSkinTextBuf, which draws nothing for an invalid section, this still writes the
  // text, in the bitmap's font colour.
  if (!Manager->IsValidSectionIndex(SectionIndex)) {
    WriteTextLayer(Bmp, Text, 0, false, R, Format, Integer(gui::ColorToRGB(Bmp->Canvas()->Font()->Color())));
    return;
  }
  const TsGeneralData& section = Manager->gd[size_t(SectionIndex)];
  // The hot colours count only if the section has States above 0; otherwise hot text looks like
  // normal text.
  const auto& colors = Hot && section.States > 0 ? section.HotFontColor : section.FontColor;
  if (Contour)
    for (int side = 0; side < 4; ++side) {
      if (colors[size_t(side) + 1] == -1) continue;
      win::RECT moved = R;
      win::OffsetRect(&moved, kContourOffsets[side].x, kContourOffsets[side].y);
      WriteTextLayer(Bmp, Text, 0, false, moved, Format, colors[size_t(side) + 1]);
    }
  WriteTextLayer(Bmp, Text, 0, false, R, Format, colors[0]);
}

// Mask is both input and output: a null one is created here and the caller must free it. One that
// fits in size and format is reused without comparing text, font, Sides or GlowSize, so the caller
// has to drop it when any of these change.
void DrawTextGlow(gui::TBitmap* Bmp, const std::string& Text, const win::RECT& R, win::UINT Format, Integer Sides,
                  Integer GlowSize, Integer GlowColor, gui::TBitmap*& Mask) {
  if (!Bmp || !Is32Bit(Bmp) || GlowSize <= 0) return;
  // The margin gives the blur room to spread beyond R on each side: with GlowSize 6 it is 10, and
  // an R of 100 by 20 needs a mask of 120 by 40.
  const Integer m = GlowSize + 4;
  const Integer w = R.right - R.left + 2 * m, h = R.bottom - R.top + 2 * m;
  if (w <= 0 || h <= 0) return;
  if (!Mask || Mask->Width() != w || Mask->Height() != h || Mask->PixelFormat() != gui::pf8bit) {
    if (!Mask) Mask = rtl::Create<gui::TBitmap>();
    Mask->SetPixelFormat(gui::pf8bit);
    Mask->SetSize(w, h);
    std::vector<win::POINT> offsets;
    // Sides is a bit set in contour order, 1 for left, 2 for top, 4 for right and 8 for bottom, so
    // 5 widens the text to left and right. The unmoved text is always added.
    for (int side = 0; side < 4; ++side)
      if (Sides & (1 << side)) offsets.push_back(kContourOffsets[side]);
    offsets.push_back({0, 0});
    auto stencil = TextStencil(Bmp, Text, w, h, Format, offsets, m);
    for (Integer y = 0; y < h; ++y) {
      uint8_t* row = Mask->ScanLine(y);
      for (Integer x = 0; x < w; ++x) row[x] = uint8_t(Pixel(stencil.get(), x, y) >> 8);
    }
    GaussianBlurMask(Mask, double(GlowSize));
  }
  const uint32_t c = ExchangeRedBlue(uint32_t(gui::ColorToRGB(gui::TColor(GlowColor))));
  for (Integer y = 0; y < h; ++y) {
    const uint8_t* row = Mask->ScanLine(y);
    for (Integer x = 0; x < w; ++x) {
      const Integer v = row[x];
      if (v == 255) continue;
      // Mask pixel (0, 0) lies m pixels left of and above R, which may be outside the bitmap, so
      // each pixel is tested.
      const Integer tx = R.left - m + x, ty = R.top - m + y;
      if (tx < 0 || ty < 0 || tx >= Bmp->Width() || ty >= Bmp->Height()) continue;
      uint32_t& d = Pixel(Bmp, tx, ty);
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        // Signed, because p - cv may be negative. The mask value is the weight of the old pixel:
        // with p 200, cv 100 and v 51 the result is 100 + 100 * 51 / 255 = 120.
        const Integer p = Integer((d >> shift) & 0xFF), cv = Integer((c >> shift) & 0xFF);
        out |= uint32_t(cv + (p - cv) * v / 255) << shift;
      }
      const Integer a = Integer(d >> 24);
      // Alpha can only grow: an empty pixel under v 51 gets 204, and an opaque one stays 255.
      out |= uint32_t(a + (255 - v) * (255 - a) / 255) << 24;
      d = out;
    }
  }
}

void CutTextToWidth(gui::TCanvas* Canvas, const std::string& Text, Integer Width, std::string& Result) {
  if (Width <= 0) {
    Result.clear();
    return;
  }
  if (Canvas->TextWidth(Text) <= Width || Text.size() > size_t(INT_MAX)) {
    Result = Text;
    return;
  }
  // Each head's width comes from one measure of the whole text instead of
  // anew (a long text cost the square of its length); "..." holds no break
  // character, so a head with it measures as the two apart.
  std::vector<win::INT> heads(Text.size());
  // Without a pointer for the fitting count the limit of 0 is ignored, and heads[i] receives the
  // width of the first i + 1 characters.
  win::GetTextExtentExPoint(Canvas->Handle(), Text.data(), int(Text.size()), 0, nullptr, heads.data(), nullptr);
  const long long dots = Canvas->TextWidth("...");
  // Tries the longest head first. With head widths 10, 20, 30 and 40, dots of 6 and Width 28, k 3
  // needs 36 and k 2 needs 26, so two characters and the dots remain. Empty text has returned
  // above, so size() - 1 cannot wrap. If not even one character fits beside the dots, the result
  // is empty.
  for (size_t k = Text.size() - 1; k > 0; --k) {
    if (heads[k - 1] + dots <= Width) {
      Result = Text.substr(0, k) + "...";
      return;
    }
  }
  Result.clear();
}

void DrawTextInRect(win::HDC DC, const std::string& Text, win::RECT R, win::UINT Format) {
  // Passes the length, so a null character does not end the text as it does in DrawIn. Colour and
  // background mode are whatever DC holds.
  win::DrawTextA(DC, Text.c_str(), Integer(Text.size()), &R, Format);
}

Integer CanvasTextWidth(gui::TCanvas* Canvas, const std::string& Text) { return Canvas->TextWidth(Text); }

void CanvasTextSize(gui::TCanvas* Canvas, const std::string& Text, win::SIZE& Size) { Size = Canvas->TextExtent(Text); }

void CanvasTextRect(gui::TCanvas* Canvas, const win::RECT& R, Integer X, Integer Y, const std::string& Text) {
  Canvas->TextRect(R, X, Y, Text);
}

void DCTextSize(win::HDC DC, const std::string& Text, win::SIZE& Size) {
  // Measures in the font currently selected into DC, so the caller must select it first.
  win::GetTextExtentPoint32A(DC, Text.c_str(), Integer(Text.size()), &Size);
}

}  // namespace skin
