// Shared pieces of the control foundation's tests: the framework's headless
// fixture with the editor library's units started for the whole program,
// bitmaps pre-filled with a sentinel colour wrapped in the suite's canvas,
// pixel maps spelled as rows of letters, and system colour changes that are
// put back (with the same broadcast) when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "editors/foundation/cxGraphics.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "tests/platform/framework/FrameworkTestSupport.h"

namespace fdtest {

using gui::TColor;
using gui::TRect;

constexpr win::COLORREF kSentinel = 0xFF00FF;  // magenta: untouched pixels

// A 32-bit bitmap filled with the sentinel and the suite's canvas over it.
class TPixelBitmap {
 public:
  TPixelBitmap(int W, int H, win::COLORREF Fill = kSentinel);
  ~TPixelBitmap();
  TPixelBitmap(const TPixelBitmap&) = delete;
  TPixelBitmap& operator=(const TPixelBitmap&) = delete;

  gui::TBitmap* Bitmap() const { return FBitmap; }
  editors::TcxCanvas* Canvas() const { return FCanvas; }
  int Width() const { return FBitmap->Width(); }
  int Height() const { return FBitmap->Height(); }
  // The pixel as a COLORREF (0x00BBGGRR).
  win::COLORREF At(int X, int Y) const;
  void Fill(win::COLORREF Color);

 private:
  gui::TBitmap* FBitmap;
  editors::TcxCanvas* FCanvas;
};

// The RGB value of a colour (system colours resolved).
win::COLORREF RGBOf(TColor Color);

// Compares a region of the bitmap starting at (X, Y) with rows of letters;
// each letter stands for a colour of the legend, '.' for the sentinel, '?'
// for any colour. Reports every differing pixel.
void ExpectMap(const TPixelBitmap& Bmp, int X, int Y, const std::vector<std::string>& Rows,
               const std::map<char, TColor>& Legend, const std::string& What = "");

// The usual legend: H button highlight, S shadow, F face, D dark shadow,
// L light, T button text, W window, K black, R highlight (selection),
// w white, X window text, M window frame, G grey text.
const std::map<char, TColor>& SystemLegend();

// Changes system colours for the rest of the test and puts the old ones
// back, as the system broadcasts them, when it goes.
class TSysColorScope {
 public:
  TSysColorScope() = default;
  ~TSysColorScope();
  TSysColorScope(const TSysColorScope&) = delete;
  TSysColorScope& operator=(const TSysColorScope&) = delete;
  void Set(int Index, win::COLORREF Color) { Set({{Index, Color}}); }
  // Several at once, told in one broadcast.
  void Set(std::initializer_list<std::pair<int, win::COLORREF>> Colors);

 private:
  std::vector<std::pair<int, win::COLORREF>> FSaved;
};

// Reads what a form description holds for AComponent into ACopy (a fresh
// component of another form); answers the bytes written.
inline std::string ReadInto(rtl::TComponent* AComponent, rtl::TComponent* ACopy) {
  const std::string bytes = fwtest::WrittenComponent(AComponent);
  auto in = rtl::CreateOwned<rtl::TMemoryStream>();
  in->Write(bytes.data(), rtl::Integer(bytes.size()));
  in->SetPosition(0);
  in->ReadComponent(ACopy);
  return bytes;
}

// The framework's headless fixture with the editor library's units.
class FoundationTest : public fwtest::FrameworkTest {};

// The same, with a work area of 1024 x 768 at (0, 0) for popups to be
// placed in; the system's area comes back after.
class WorkAreaTest : public FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &FSavedWorkArea, 0);
    win::RECT area{0, 0, 1024, 768};
    win::SystemParametersInfoA(win::SPI_SETWORKAREA, 0, &area, 0);
  }
  void TearDown() override {
    win::SystemParametersInfoA(win::SPI_SETWORKAREA, 0, &FSavedWorkArea, 0);
    FoundationTest::TearDown();
  }
  win::RECT FSavedWorkArea{};
};

// The same, with every system colour the painters use told apart (in the
// classic scheme several are equal: the face and light colours, button
// text and black, window and white).
class DistinctColoursTest : public FoundationTest {
 protected:
  void SetUp() override;
  TSysColorScope FColors;
};

// A parent that frees itself, its children with it, when it is painted
// into a child's background for the FreeOnCopy-th time (0: never).
class TFreedWhenPaintedForAChild : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TFreedWhenPaintedForAChild, gui::TCustomControl)
 public:
  using gui::TCustomControl::TCustomControl;
  int FreeOnCopy = 0;

 protected:
  void Paint() override {
    if (!ControlState().Contains(gui::csPaintCopy) || FreeOnCopy == 0 || --FreeOnCopy > 0) return;
    Free();
  }
};

}  // namespace fdtest
