// Drawing rates of the software raster: filling, blitting and text, and the
// painting of a window full of controls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Surface.h"
#include "platform/win/gdi/SysColors.h"

using namespace win;

namespace {

struct Window {
  std::vector<uint32_t> Pixels;
  TSurface Surface;
  HDC DC;
  explicit Window(int w = 1024, int h = 768, HRGN visible = nullptr) : Pixels(size_t(w) * h, 0xFFFFFF) {
    Surface = TSurface{Pixels.data(), w, h, w * 4};
    DC = CreateSurfaceDC(&Surface, POINT{0, 0}, visible);
  }
  ~Window() { DeleteSurfaceDC(DC); }
};

struct Dib {
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  Dib(int w, int h, int bpp = 32) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = WORD(bpp);
    void* bits = nullptr;
    Bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<uint32_t*>(bits);
    if (bpp == 32)
      for (int i = 0; i < w * h; ++i) p[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
    DC = CreateCompatibleDC(nullptr);
    Old = SelectObject(DC, Bitmap);
  }
  ~Dib() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
};

void FillRects(benchmark::State& state) {
  Window w;
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  const RECT r{10, 10, 10 + int(state.range(0)), 10 + int(state.range(0))};
  for (auto _ : state) FillRect(w.DC, &r, b);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
  DeleteObject(b);
}
BENCHMARK(FillRects)->Arg(16)->Arg(100)->Arg(500);

void FillRectsThroughComplexClip(benchmark::State& state) {
  // A visible region with 50 holes, as overlapping windows leave it.
  HRGN vis = CreateRectRgn(0, 0, 1024, 768);
  for (int i = 0; i < 50; ++i) {
    HRGN hole = CreateRectRgn(20 * i, 13 * i, 20 * i + 15, 13 * i + 9);
    CombineRgn(vis, vis, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  Window w(1024, 768, vis);
  DeleteObject(vis);
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  const RECT r{0, 0, 500, 500};
  for (auto _ : state) FillRect(w.DC, &r, b);
  state.SetItemsProcessed(state.iterations() * 500 * 500);
  DeleteObject(b);
}
BENCHMARK(FillRectsThroughComplexClip);

void BitBltCopy(benchmark::State& state) {
  Window w;
  Dib src(256, 256);
  for (auto _ : state) BitBlt(w.DC, 5, 5, 256, 256, src.DC, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BitBltCopy);

void BitBltMaskedGlyph(benchmark::State& state) {
  // The embossed-image operation over a 16x16 monochrome mask.
  Window w;
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, mask);
  SelectObject(w.DC, GetSysColorBrush(COLOR_BTNSHADOW));
  for (auto _ : state) BitBlt(w.DC, 20, 20, 16, 16, m, 0, 0, 0x00E20746);
  state.SetItemsProcessed(state.iterations() * 256);
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(mask);
}
BENCHMARK(BitBltMaskedGlyph);

void StretchHalftone(benchmark::State& state) {
  Window w;
  Dib src(512, 512);
  SetStretchBltMode(w.DC, HALFTONE);
  for (auto _ : state) StretchBlt(w.DC, 0, 0, 256, 256, src.DC, 0, 0, 512, 512, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(StretchHalftone);

void AlphaBlendPerPixel(benchmark::State& state) {
  Window w;
  Dib src(256, 256);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) AlphaBlend(w.DC, 0, 0, 256, 256, src.DC, 0, 0, 256, 256, bf);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(AlphaBlendPerPixel);

void TextOutLabel(benchmark::State& state) {
  Window w;
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  const char text[] = "Tile size and overlap (pixels)";
  for (auto _ : state) TextOut(w.DC, 10, 10, text, int(sizeof text - 1));
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof text - 1));
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(TextOutLabel);

void DrawTextWrapped(benchmark::State& state) {
  Window w;
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  const char text[] = "The quick brown fox jumps over the lazy dog, and then &saves the tiles to disk.";
  for (auto _ : state) {
    RECT r{10, 10, 160, 200};
    DrawText(w.DC, text, -1, &r, DT_WORDBREAK | DT_END_ELLIPSIS);
  }
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(DrawTextWrapped);

// A dialog-sized window of 40 controls: each a face fill, a 3-D edge, a
// caption and a check box or a scroll arrow, as a form paint draws them.
void PaintWindowOfControls(benchmark::State& state) {
  Window w(640, 480);
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  for (auto _ : state) {
    RECT all{0, 0, 640, 480};
    FillRect(w.DC, &all, GetSysColorBrush(COLOR_BTNFACE));
    for (int i = 0; i < 40; ++i) {
      const int x = 10 + (i % 4) * 155, y = 10 + (i / 4) * 46;
      SaveDC(w.DC);
      IntersectClipRect(w.DC, x, y, x + 150, y + 40);
      SetWindowOrgEx(w.DC, -x, -y, nullptr);
      RECT r{0, 0, 150, 40};
      FillRect(w.DC, &r, GetSysColorBrush(i % 3 ? COLOR_BTNFACE : COLOR_WINDOW));
      DrawEdge(w.DC, &r, i % 2 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
      RECT box{4, 12, 17, 25};
      if (i % 2) DrawFrameControl(w.DC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (i % 4 == 1 ? DFCS_CHECKED : 0));
      else DrawFrameControl(w.DC, &box, DFC_SCROLL, DFCS_SCROLLDOWN);
      RECT text{22, 2, 146, 38};
      DrawText(w.DC, "&Control caption", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      RestoreDC(w.DC, -1);
    }
  }
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(PaintWindowOfControls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
