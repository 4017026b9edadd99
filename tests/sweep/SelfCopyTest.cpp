// A source that is its destination, for every routine with both: the
// device-context blits and blends of the platform, the framework's canvas
// copies and draws, an image list adding its own images, a bitmap given
// its own palette, the stream and string-list copies, and the pixel
// routines of the skin engine and the libraries. Each is called with one
// object as source and destination, the rectangles overlapping in every
// direction, and must give what the same call gives from a clone of the
// object taken before it (a window's device context, and a second one of
// the same window, for the blits). The routines left out are rows of
// kLeftOut, each with why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/JclStreams.h"
#include "controls/JvSupportUtils.h"
#include "controls/XPGraphUtil.h"
#include "editors/foundation/cxGraphics.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acButtonWnd.h"
#include "tests/imaging_sweep/ImagingSweepSupport.h"
#include "tests/sweep/Sweep.h"
#include "tests/sweep/Watchdog.h"

namespace sweep {
namespace {

using gui::TBitmap;
using rtl::Integer;
using win::HDC;
using win::RECT;

// The routines with a source and a destination that the sweep does not
// call with one object as both, each with why.
struct TLeftOut {
  const char* Routine;
  const char* Why;
};
// The table is documentation held as data: no test reads it, and the attribute keeps the compiler
// from warning about that.
[[maybe_unused]] const TLeftOut kLeftOut[] = {
    {"ScrollWindow, ScrollWindowEx", "move a window's pixels with a BitBlt of its device context onto itself, which "
                                     "the BitBlt rows cover"},
    {"BlitRect (controls), TcxCanvas::CopyArea (editors)", "pass their arguments to BitBlt and TCanvas::CopyRect, "
                                                            "whose rows cover them"},
    {"CopyChannel (skin)", "takes a 32-bit and an 8-bit bitmap: one bitmap cannot be both"},
    {"StretchDIBits, SetDIBitsToDevice", "copy the bits they are given into a DIB of their own before drawing, so "
                                         "bits of the destination's own DIB section are read whole first"},
    {"PaintSkinMask, DrawMaskGlyph of an entry in the master bitmap (skin)",
     "need a loaded skin; they read the master bitmap as they read an entry's own bitmap, which has rows"},
    {"CopyOutsideMaskCorner (skin)", "copies the parent's pixels under a control's corners: a control's cache is "
                                     "never its own parent"},
    {"TacShowStepper::Frame (skin)", "scales a form's image into a work bitmap of the animation's own"},
    {"ObjectTextToBinary, ObjectBinaryToText and the resource forms (rtl)",
     "read one form and write another: one stream with one position cannot be read as text where its binary form "
     "is written"},
    {"TBitmap::Assign, TStrings::Assign, TCollection::Assign and every other Assign",
     "the sweep AssignFromItself covers them"},
};

// A width of 9 does not end on a byte at 1 or 4 bits per pixel (9 and 36 bits), so those formats
// are swept with a partly used last byte in each row.
constexpr int W = 9, H = 7;

// Deterministic bytes, as the imaging sweep's.
using imaging::sweep::FillPattern;

// Counts the bytes of a row that hold pixels, rounded up, without the padding that aligns rows: 9
// pixels take (9 + 7) / 8 = 2 bytes at 1 bit and (216 + 7) / 8 = 27 at 24 bits. Filling, cloning
// and comparing share this count, so padding is neither set nor compared.
size_t RowBytes(TBitmap* B) {
  // Indexed by the value of the pixel format without a check, so the entries must follow the order
  // of TPixelFormat.
  static const int kBits[] = {32, 1, 4, 8, 16, 16, 24, 32, 32};
  return (size_t(B->Width()) * size_t(kBits[B->PixelFormat()]) + 7) / 8;
}

// A bitmap of the format with patterned rows (and colour table).
rtl::TOwnedPtr<TBitmap> Patterned(gui::TPixelFormat Format, uint32_t Seed, int Width = W, int Height = H) {
  rtl::TOwnedPtr<TBitmap> b = rtl::CreateOwned<TBitmap>();
  // The format comes before the size, so the rows are made in it at once and there are no pixels
  // yet to convert.
  b->SetPixelFormat(Format);
  b->SetSize(Width, Height);
  // Formats without a colour table skip this; the others get as many new colours as their table
  // already holds.
  if (!b->Colors().empty()) {
    std::vector<uint32_t> colors(b->Colors().size());
    FillPattern(colors.data(), colors.size() * 4, Seed + 7);
    // Clears the top byte, which leaves plain 24-bit colours.
    for (uint32_t& c : colors) c &= 0xFFFFFF;
    b->SetColors(colors);
  }
  // Each row has a seed of its own (155 to 161 for the seed 5 and seven rows), so that pixels
  // taken from a wrong row can be told from the right ones. The unused bits of a partly used last
  // byte are patterned too.
  for (int y = 0; y < Height; ++y) FillPattern(b->ScanLine(y), RowBytes(b.get()), Seed * 31 + uint32_t(y));
  return b;
}

// Every byte of the rows, the size, format and colour table.
std::string Contents(TBitmap* B) {
  // The size and format lead the text, so a routine that resizes or converts its destination is
  // compared on those as well, and a difference there is readable in the failure message.
  std::string s = std::to_string(B->Width()) + "x" + std::to_string(B->Height()) + " format " +
                  std::to_string(int(B->PixelFormat())) + ":";
  // The string serves as a byte buffer: append with a length keeps zero bytes, where appending a C
  // string would stop at the first one.
  for (int y = 0; y < B->Height(); ++y) s.append(reinterpret_cast<const char*>(B->ScanLine(y)), RowBytes(B));
  for (uint32_t c : B->Colors()) s.append(reinterpret_cast<const char*>(&c), 4);
  return s;
}

// An independent copy, byte for byte.
rtl::TOwnedPtr<TBitmap> CloneOf(TBitmap* B) {
  // Built from the rows, not through Assign, so the clone does not rest on one of the copying
  // routines of the framework. The format and size must be set before the rows are copied, since
  // the count of RowBytes(B) has to fit the rows of the clone.
  rtl::TOwnedPtr<TBitmap> c = rtl::CreateOwned<TBitmap>();
  c->SetPixelFormat(B->PixelFormat());
  c->SetSize(B->Width(), B->Height());
  if (!B->Colors().empty()) c->SetColors(B->Colors());
  for (int y = 0; y < B->Height(); ++y) std::memcpy(c->ScanLine(y), B->ScanLine(y), RowBytes(B));
  return c;
}

// Where the destination lies against the source: each direction by one
// and two pixels, none, and apart.
const std::pair<int, int> kShifts[] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1}, {1, 1}, {-1, -1},
                                       {1, -1}, {-1, 1}, {2, 1}, {-2, -1}, {0, 0}, {5, 4}};

// The source rectangles: the whole bitmap and a part inside it.
const RECT kSources[] = {{0, 0, W, H}, {1, 1, 6, 5}};

// ---------------------------------------------------------------- bitmaps

// A routine with a source and a destination bitmap, called for one
// source rectangle and shift.
using TRun = std::function<void(TBitmap* Dst, TBitmap* Src, const RECT& From, int DX, int DY)>;
// Run must work with Dst and Src as two bitmaps and as one, because SweepRoutine calls it both
// ways and compares the outcomes. A routine that has no use for the rectangle or the shift leaves
// those parameters unnamed, and its cases then repeat.
struct TBitmapRoutine {
  // Points at a string literal in the rows below, so it outlives the vectors that carry it. Names
  // need not be unique.
  const char* Name;
  // Each format listed gets a full pass over the source rectangles and shifts. Routines that are
  // run on 32-bit pixels alone list k32.
  std::vector<gui::TPixelFormat> Formats;
  TRun Run;
};

// Through device contexts: the bitmaps' canvases.
HDC DC(TBitmap* B) { return B->Canvas()->Handle(); }

const std::vector<gui::TPixelFormat> kAllFormats = {gui::pf32bit, gui::pf24bit, gui::pf16bit, gui::pf8bit,
                                                    gui::pf4bit, gui::pf1bit};
const std::vector<gui::TPixelFormat> k32 = {gui::pf32bit};

// Rectangles here exclude their right and bottom edges, so the difference is the width itself:
// {1,1,6,5} is 5 wide and 4 high.
int Wd(const RECT& R) { return R.right - R.left; }
int Ht(const RECT& R) { return R.bottom - R.top; }
// Nothing is clipped: {0,0,9,7} moved by -1,0 starts at column -1, and {1,1,6,5} moved by 5,4 ends
// at column 11 of 9. The routines therefore also meet destinations that reach outside the bitmap.
RECT Moved(const RECT& R, int DX, int DY) { return {R.left + DX, R.top + DY, R.right + DX, R.bottom + DY}; }

// The blits of the platform, by device context (a bitmap's, or a
// window's), each call named.
struct TDCRoutine {
  const char* Name;
  // Takes device contexts and no bitmaps, so that the same rows serve the sweep over bitmaps and
  // the one over a window's surface.
  std::function<void(HDC Dst, HDC Src, const RECT& From, int DX, int DY)> Run;
};

// A monochrome mask of the bitmaps' size, made once.
win::HBITMAP Mask() {
  // The bitmap is released from its owner and kept by a static pointer for the life of the
  // process, so the handle given out stays valid for every later call. At W by H it is large
  // enough for both source rectangles.
  static TBitmap* mask = [] {
    rtl::TOwnedPtr<TBitmap> b = Patterned(gui::pf1bit, 3);
    return b.release();
  }();
  return mask->Handle();
}

// The one list behind both the bitmap sweep and the window sweep; a row added here joins both. The
// order of the rows gives the numbers in the test names.
std::vector<TDCRoutine> DCRoutines() {
  std::vector<TDCRoutine> rows;
  const std::pair<const char*, win::DWORD> rops[] = {
      {"SRCCOPY", win::SRCCOPY},     {"SRCPAINT", win::SRCPAINT},   {"SRCAND", win::SRCAND},
      {"SRCINVERT", win::SRCINVERT}, {"SRCERASE", win::SRCERASE},   {"NOTSRCCOPY", win::NOTSRCCOPY},
      {"MERGECOPY", win::MERGECOPY}, {"MERGEPAINT", win::MERGEPAINT}, {"DSPDxax", 0x00E20746}};
  // The init-capture copies the raster operation into the lambda, which outlives this loop and the
  // local array.
  for (const auto& [name, rop] : rops)
    rows.push_back({name, [rop = rop](HDC D, HDC S, const RECT& F, int DX, int DY) {
                      // Operations such as MERGECOPY combine the source with the destination's
                      // brush, so a known brush is selected on each call. Without it the result
                      // would hang on whatever brush the device context held before.
                      win::SelectObject(D, win::GetStockObject(win::GRAY_BRUSH));
                      win::BitBlt(D, F.left + DX, F.top + DY, Wd(F), Ht(F), S, F.left, F.top, rop);
                    }});
  const std::pair<const char*, int> modes[] = {
      {"COLORONCOLOR", win::COLORONCOLOR}, {"HALFTONE", win::HALFTONE}, {"BLACKONWHITE", win::BLACKONWHITE}};
  for (const auto& [name, mode] : modes) {
    // The destination is two columns and one row larger than the source: 9 x 7 becomes 11 x 8, and
    // 5 x 4 becomes 7 x 5. The three modes share this name; the index in the test name tells them
    // apart.
    rows.push_back({"StretchBlt growing", [mode = mode](HDC D, HDC S, const RECT& F, int DX, int DY) {
                      win::SetStretchBltMode(D, mode);
                      win::StretchBlt(D, F.left + DX, F.top + DY, Wd(F) + 2, Ht(F) + 1, S, F.left, F.top, Wd(F), Ht(F),
                                      win::SRCCOPY);
                    }});
    rows.push_back({"StretchBlt shrinking", [mode = mode](HDC D, HDC S, const RECT& F, int DX, int DY) {
                      // The mode belongs to the destination's device context and stays set after
                      // the call, which is why the window sweep sets it back between cases.
                      win::SetStretchBltMode(D, mode);
                      // Shrinks 9 x 7 to 5 x 6, and 5 x 4 to 3 x 3. SRCINVERT makes the result
                      // depend on the old destination pixels too, so a pixel changed too early or
                      // twice shows.
                      win::StretchBlt(D, F.left + DX, F.top + DY, Wd(F) / 2 + 1, Ht(F) - 1, S, F.left, F.top, Wd(F),
                                      Ht(F), win::SRCINVERT);
                    }});
  }
  rows.push_back({"StretchBlt mirrored", [](HDC D, HDC S, const RECT& F, int DX, int DY) {
                    // The negative width and height draw left and up from the far corner, which
                    // turns the picture on both axes. Without a shift each half is the source of
                    // the other, so no order of scanning in place would read every pixel before it
                    // is overwritten.
                    win::StretchBlt(D, F.right + DX, F.bottom + DY, -Wd(F), -Ht(F), S, F.left, F.top, Wd(F), Ht(F),
                                    win::SRCCOPY);
                  }});
  rows.push_back({"MaskBlt", [](HDC D, HDC S, const RECT& F, int DX, int DY) {
                    // Where the mask has a set bit the source is copied; elsewhere it is combined
                    // with the destination by exclusive or. Both kinds of pixel thus depend on the
                    // source.
                    win::MaskBlt(D, F.left + DX, F.top + DY, Wd(F), Ht(F), S, F.left, F.top, Mask(), 0, 0,
                                 win::MAKEROP4(win::SRCCOPY, win::SRCINVERT));
                  }});
  rows.push_back({"TransparentBlt", [](HDC D, HDC S, const RECT& F, int DX, int DY) {
                    // One column wider than the source, so the call stretches as well. The
                    // transparent colour is read from the source before the blit starts, hence
                    // from untouched pixels in both runs, and at least that one source pixel
                    // matches it.
                    win::TransparentBlt(D, F.left + DX, F.top + DY, Wd(F) + 1, Ht(F), S, F.left, F.top, Wd(F), Ht(F),
                                        win::GetPixel(S, F.left + 1, F.top));
                  }});
  rows.push_back({"CopyFrameStrips (skin)", [](HDC D, HDC S, const RECT& F, int DX, int DY) {
                    skin::CopyFrameStrips(D, F.left + DX, F.top + DY, Wd(F), Ht(F), S, F.left, F.top, 2);
                  }});
  for (const bool perPixel : {false, true})
    rows.push_back({perPixel ? "AlphaBlend by the source's alpha" : "AlphaBlend by a constant",
                    [perPixel](HDC D, HDC S, const RECT& F, int DX, int DY) {
                      // The constant alpha of 160 applies to both rows; with AC_SRC_ALPHA it is
                      // multiplied with the alpha of each source pixel.
                      win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, 160, win::BYTE(perPixel ? win::AC_SRC_ALPHA : 0)};
                      // The destination is one column narrower than the source, 8 from 9, so the
                      // blend has to scale too.
                      win::AlphaBlend(D, F.left + DX, F.top + DY, Wd(F) - 1, Ht(F), S, F.left, F.top, Wd(F), Ht(F),
                                      blend);
                    }});
  return rows;
}

// The skin's transparent pixels (clFuchsia, alpha 0) planted over some of a
// 32-bit bitmap's pixels, the same places each time.
void PlantKeys(TBitmap* B) {
  for (int y = 0; y < B->Height(); ++y) {
    // Reads the row as 32-bit pixels, so the bitmap must be of that format; a narrower format
    // would be written past the end of its rows.
    auto* row = reinterpret_cast<uint32_t*>(B->ScanLine(y));
    // Marks every third pixel, moved from row to row: columns 0, 3 and 6 in row 0, columns 1, 4
    // and 7 in row 1, columns 2, 5 and 8 in row 2. Keys and ordinary pixels are thus neighbours in
    // both directions.
    for (int x = 0; x < B->Width(); ++x)
      if ((x + 2 * y) % 3 == 0) row[x] = skin::clKeyPixel;
  }
}

// A keyed routine, run over bitmaps with keys planted (both, so a clone
// holds the same).
TRun Keyed(TRun Run) {
  // The wrapped routine is moved into the lambda, so the row owns it.
  return [run = std::move(Run)](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
    // When D and S are one bitmap the keys are planted twice, which changes nothing the second
    // time since the places depend on the coordinates alone.
    PlantKeys(D);
    PlantKeys(S);
    run(D, S, F, DX, DY);
  };
}

// A skin entry of Frames frames over the whole of Bmp, which is its own
// bitmap for the time of Paint (the entry owns its bitmap, so it is given
// back after); MaskRows 1 puts the mask in the lower half.
void WithEntry(TBitmap* Bmp, int MaskRows, int DrawMode, const std::function<void(const skin::TsMaskData&)>& Paint,
               int Frames = 1) {
  // Declared before the entry, so that it outlives the entry that holds a plain pointer to it.
  rtl::TOwnedPtr<skin::TsSkinManager> manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  skin::TsMaskData m;
  // The entry covers the bitmap from corner to corner, so its pixels are the very ones that the
  // routine under test may write.
  m.R = RECT{0, 0, Bmp->Width(), Bmp->Height()};
  m.ImageCount = int16_t(Frames);
  m.MaskRows = int16_t(MaskRows);
  m.BorderLeft = m.BorderRight = 2;
  // With a mask the image has only half of the height. For a bitmap of 7 rows that is about 3, and
  // borders of 1 and 1 leave a middle row where 2 and 2 would leave none.
  m.BorderTop = m.BorderBottom = int16_t(MaskRows > 0 ? 1 : 2);
  m.DrawMode = int16_t(DrawMode);
  m.Manager = manager.get();
  m.Bmp.reset(Bmp);
  // Runs when Paint returns and also when it throws. As it is declared after the entry it runs
  // before the entry is destroyed; otherwise the entry would delete a bitmap that the sweep still
  // owns.
  rtl::TFinally giveBack([&] { static_cast<void>(m.Bmp.release()); });
  Paint(m);
}

// ------------------------------------------------------------- the cases

std::vector<TBitmapRoutine> BitmapRoutines() {
  std::vector<TBitmapRoutine> rows;
  // The blits on one bitmap's device context.
  for (const TDCRoutine& dc : DCRoutines())
    rows.push_back({dc.Name, kAllFormats, [run = dc.Run](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                      // The row holds a copy of the device-context routine, since the list it came
                      // from is gone when the loop ends.
                      run(DC(D), DC(S), F, DX, DY);
                    }});
  // The framework's canvas.
  const std::pair<const char*, gui::TCopyMode> modes[] = {{"cmSrcCopy", gui::cmSrcCopy},
                                                          {"cmSrcInvert", gui::cmSrcInvert}};
  for (const auto& [name, mode] : modes)
    rows.push_back({"TCanvas::CopyRect", kAllFormats, [mode = mode](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                      D->Canvas()->SetCopyMode(mode);
                      // The destination rectangle has the size of the source, so this is a copy
                      // without scaling, in the mode set above.
                      D->Canvas()->CopyRect(Moved(F, DX, DY), S->Canvas(), F);
                    }});
  rows.push_back({"TCanvas::Draw", kAllFormats, [](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                    // Draws the whole bitmap with its corner at the shift. The source rectangle
                    // plays no part, so the cases for the two rectangles are alike.
                    D->Canvas()->Draw(DX, DY, S);
                  }});
  rows.push_back({"TCanvas::Draw of a transparent bitmap", kAllFormats,
                  [](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                    // In the run on one bitmap this marks the destination as transparent too, and
                    // the flag is taken off again after the draw.
                    S->SetTransparent(true);
                    D->Canvas()->Draw(DX, DY, S);
                    S->SetTransparent(false);
                  }});
  rows.push_back({"TCanvas::StretchDraw", kAllFormats, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // Fits the whole bitmap into the moved rectangle: {0,0,9,7} keeps its size,
                    // while {1,1,6,5} squeezes 9 x 7 pixels into 5 x 4.
                    D->Canvas()->StretchDraw(Moved(F, DX, DY), S);
                  }});
  // The skin engine's pixel routines.
  rows.push_back({"CopyBitmapRect", kAllFormats, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    skin::CopyBitmapRect(D, Moved(F, DX, DY), S, F.left, F.top);
                  }});
  rows.push_back({"StretchBitmapRect", kAllFormats, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The width becomes that of the source plus DX + 1, so the shift sets the
                    // scale as well: from 9 columns a DX of 1 gives 11, -1 gives 9 and -2 gives 8.
                    // The height stays.
                    skin::StretchBitmapRect(D, RECT{F.left + DX, F.top + DY, F.right + 2 * DX + 1, F.bottom + DY}, S, F);
                  }});
  rows.push_back({"TileBitmapRect", kAllFormats, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // Fills an area of the bitmap's size with a piece 3 wide and 2 high that lies
                    // in the same bitmap. With a shift of 1,0 the first tile already covers part
                    // of the piece that the later tiles repeat.
                    skin::TileBitmapRect(D, RECT{DX, DY, W + DX, H + DY}, S,
                                         RECT{F.left, F.top, F.left + 3, F.top + 2});
                  }});
  for (const skin::TacResampleFilter filter : {skin::rfBox, skin::rfBell, skin::rfMitchell})
    rows.push_back({"ResampleBitmap", {gui::pf32bit, gui::pf24bit},
                    [filter](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                      // The source comes first here, unlike in most rows. The shift serves as a
                      // change of size: 2,1 asks for 13 x 8 and -2,-1 for 5 x 6, and no shift in
                      // the table brings a side down to zero.
                      skin::ResampleBitmap(S, D, W + 2 * DX, H + DY, filter);
                    }});
  rows.push_back({"BlendBitmapAt", k32, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    skin::BlendBitmapAt(D, S, 90, F, win::POINT{F.left + DX, F.top + DY});
                  }});
  rows.push_back({"TacFastSum32", k32, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    const RECT to = Moved(F, DX, DY);
                    // Only rectangles wholly inside the bitmap go on. For the whole bitmap that
                    // leaves the shift 0,0; for {1,1,6,5} it leaves all shifts but -2,-1 and 5,4.
                    if (to.left < 0 || to.top < 0 || to.right > W || to.bottom > H) return;
                    rtl::TOwnedPtr<skin::TacFastSum32> sum = rtl::CreateOwned<skin::TacFastSum32>();
                    if (!sum->Attach(S, D)) return;
                    sum->DstWeight = 70;
                    // These bounds include the last column and row, hence the - 1: {0,0,9,7}
                    // becomes columns 0 to 8 and rows 0 to 6. The destination bounds below follow
                    // the same rule.
                    sum->SrcLeft = F.left, sum->SrcTop = F.top, sum->SrcRight = F.right - 1,
                    sum->SrcBottom = F.bottom - 1;
                    sum->DstLeft = to.left, sum->DstTop = to.top, sum->DstRight = to.right - 1,
                    sum->DstBottom = to.bottom - 1;
                    sum->BlendRect();
                  }});
  rows.push_back({"BlendRectKeyed", k32, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The source rectangle includes its last column and row here, and the key is
                    // the colour of the source pixel at column 2, row 1, without its alpha. That
                    // pixel lies in both source rectangles, so a match occurs in each case.
                    skin::BlendRectKeyed(D, F.left + DX, F.top + DY, S, RECT{F.left, F.top, F.right - 1, F.bottom - 1},
                                         0.3, gui::TColor(reinterpret_cast<const uint32_t*>(S->ScanLine(1))[2] & 0xFFFFFF));
                  }});
  for (const bool fill : {false, true})
    rows.push_back({"BlendRectBySourceAlpha", k32, [fill](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                      skin::BlendRectBySourceAlpha(Moved(F, DX, DY), F, D, S, skin::TParentBgInfo{}, fill);
                    }});
  rows.push_back({"BlendPicture", k32, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    skin::BlendPicture(Moved(F, DX, DY), F, D, S, skin::TParentBgInfo{}, false, 0x204080, 30, true);
                  }});
  // Their parent is the bitmap too: key pixels take the pixel under the
  // source's place (under their own place when not moved).
  rows.push_back({"BlendRectBySourceAlpha over itself as parent", k32,
                  Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The parent's offsets undo the shift: with DX = 1 the destination column 3
                    // looks at column 2 of the parent, the column its source pixel came from.
                    skin::BlendRectBySourceAlpha(Moved(F, DX, DY), F, D, S, skin::TParentBgInfo{S, -DX, -DY, 0, true},
                                                 true);
                  })});
  rows.push_back({"BlendPicture over itself as parent", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    skin::BlendPicture(Moved(F, DX, DY), F, D, S, skin::TParentBgInfo{S, -DX, -DY, 0, true}, true,
                                       skin::clNoTint, 0, false);
                  })});
  rows.push_back({"BlendBitmaps into the first", k32, [](TBitmap* D, TBitmap* S, const RECT&, int, int) {
                    // The second picture is made anew in each call from a fixed seed, so the run
                    // from a clone and the run on one bitmap blend with equal pixels.
                    rtl::TOwnedPtr<TBitmap> second = Patterned(gui::pf32bit, 77);
                    skin::BlendBitmaps(D, S, second.get(), nullptr, 100);
                  }});
  rows.push_back({"BlendBitmaps into the second, by itself as mask", k32, [](TBitmap* D, TBitmap* S, const RECT&, int, int) {
                    // In the run on one bitmap a single object has three parts: the result, the
                    // second picture and the mask.
                    rtl::TOwnedPtr<TBitmap> first = Patterned(gui::pf32bit, 78);
                    skin::BlendBitmaps(D, first.get(), S, S, 100);
                  }});
  rows.push_back({"ApplyMaskColor", k32, [](TBitmap* D, TBitmap* S, const RECT&, int, int) {
                    skin::ApplyMaskColor(D, S, 0x336699);
                  }});
  rows.push_back({"CopyKeyed", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The rectangle includes its last column and row, hence the - 1 on both; the
                    // parent info is left empty.
                    skin::CopyKeyed(D, S, F.left + DX, F.top + DY, RECT{F.left, F.top, F.right - 1, F.bottom - 1},
                                    gui::clFuchsia, skin::TParentBgInfo{});
                  })});
  rows.push_back({"CopyKeyedWithParent", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    skin::CopyKeyedWithParent(D, S, F.left + DX, F.top + DY, RECT{F.left, F.top, F.right - 1, F.bottom - 1},
                                              gui::clFuchsia, skin::TParentBgInfo{}, true);
                  })});
  rows.push_back({"CopyGlyphKeyed", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                    skin::CopyGlyphKeyed(D, S, DX, DY, gui::clFuchsia);
                  })});
  rows.push_back({"CopyGlyphKeyed", {gui::pf24bit}, [](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                    // No keys are planted for this format, because PlantKeys writes 32-bit pixels.
                    skin::CopyGlyphKeyed(D, S, DX, DY, gui::clFuchsia);
                  }});
  // A mask record of the bitmap's height: its mask rows lie half of it
  // below the image rows.
  const auto maskRecord = [] {
    // Shared, because the record is captured by a lambda stored in a std::function, which must be
    // copyable; copies of the row then use one record. Each row calls the helper for a record of
    // its own.
    auto mask = std::make_shared<skin::TsMaskData>();
    mask->R = RECT{0, 0, W, H};
    mask->MaskRows = 1;
    return mask;
  };
  for (const bool fill : {false, true})
    rows.push_back({"CopyThroughMask", k32, Keyed([fill, mask = maskRecord()](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                      skin::CopyThroughMask(Moved(F, DX, DY), F, D, S, skin::TParentBgInfo{}, fill, *mask);
                    })});
  // Its parent is the bitmap too: key pixels take the pixel under the
  // source's place (under their own place when not moved).
  rows.push_back({"CopyThroughMask over itself as parent", k32,
                  Keyed([mask = maskRecord()](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The bitmap is source, destination, mask and parent at once, and the offsets
                    // undo the shift so that the parent is read at the source's place.
                    skin::CopyThroughMask(Moved(F, DX, DY), F, D, S, skin::TParentBgInfo{S, -DX, -DY, 0, true}, true,
                                          *mask);
                  })});
  rows.push_back({"DrawMaskedGlyph", k32, Keyed([mask = maskRecord()](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    skin::DrawMaskedGlyph(Moved(F, DX, DY), F, D, S, gui::clFuchsia, 1, *mask);
                  })});
  // An entry painted into its own bitmap; the masked one's corners over the
  // bitmap as parent three pixels to the left, where pieces laid before them
  // lie.
  rows.push_back({"PaintSkinMask with a mask", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    WithEntry(S, 1, 4, [&](const skin::TsMaskData& M) {
                      // For {1,1,6,5} moved by 2,1 the painted rectangle starts at column 3 and
                      // the parent is read from column 0, so the right corners look at columns
                      // that the left ones were painted on.
                      skin::PaintSkinMask(D, Moved(F, DX, DY), 0, skin::TParentBgInfo{S, F.left + DX - 3, F.top + DY, 0, true}, M, 0,
                                          true);
                    });
                  })});
  for (const int drawMode : {4, 5})
    rows.push_back({drawMode == 4 ? "PaintSkinMask tiled" : "PaintSkinMask stretched", k32,
                    Keyed([drawMode](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                      // With no mask rows the whole bitmap is image, so no parent is given to show
                      // through.
                      WithEntry(S, 0, drawMode, [&](const skin::TsMaskData& M) {
                        skin::PaintSkinMask(D, Moved(F, DX, DY), 0, skin::TParentBgInfo{}, M, 0, true);
                      });
                    })});
  // A masked pattern likewise: one tile, and tiles 3 x 3 over a rectangle
  // (the parent three pixels to the left, where tiles laid before lie;
  // whole tiles over a colour).
  rows.push_back({"PaintPatternTile", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    WithEntry(S, 1, 0, [&](const skin::TsMaskData& M) {
                      // The parent's offsets undo the shift, as in the rows that blend over
                      // themselves.
                      skin::PaintPatternTile(Moved(F, DX, DY), F, D,
                                             skin::TParentBgInfo{S, -DX, -DY, Integer(gui::clFuchsia), true}, M);
                    });
                  })});
  for (const int drawMode : {0, 10})
    rows.push_back({drawMode == 0 ? "PaintPattern tiled" : "PaintPattern in whole tiles", k32,
                    Keyed([drawMode](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                      // The 3 at the end of this call is the number of frames: 9 columns make
                      // frames 3 wide, and the mask in the lower half leaves them about 3 high, so
                      // several tiles fit into the rectangle.
                      WithEntry(S, 1, 0, [&](const skin::TsMaskData& M) {
                        RECT r = Moved(F, DX, DY);
                        // Tiled, the background is the bitmap itself, three columns to the left of
                        // the rectangle, where the tile before was laid. In whole tiles it is a
                        // plain colour with no bitmap behind it.
                        const skin::TParentBgInfo under =
                            drawMode == 0 ? skin::TParentBgInfo{S, r.left - 3, r.top, Integer(gui::clFuchsia), true}
                                          : skin::TParentBgInfo{nullptr, 0, 0, 0x336699, false};
                        skin::PaintPattern(D, r, under, M, drawMode);
                      }, 3);
                    })});
  rows.push_back({"DrawMaskGlyph", k32, Keyed([](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    WithEntry(S, 1, 0, [&](const skin::TsMaskData& M) {
                      skin::DrawMaskGlyph(D, win::POINT{F.left + DX, F.top + DY}, 0, 2, M, skin::TParentBgInfo{});
                    });
                  })});
  rows.push_back({"StretchNinePart", k32, [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The shift moves and widens the target: 2,1 gives {2,1,13,8}, 11 columns for
                    // a bitmap of 9, and -2,-1 gives {-2,-1,5,6}, 7 columns. The height stays at
                    // 7.
                    skin::StretchNinePart(D, S, RECT{DX, DY, W + 2 * DX, H + DY}, F, RECT{2, 2, 2, 2}, RECT{2, 2, 2, 2},
                                          RECT{1, 0, 1, 0}, 1, true);
                  }});
  rows.push_back({"DrawStateGlyph", {gui::pf32bit, gui::pf24bit}, [](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                    // The source comes before the destination in this call and in the next two
                    // rows, so the arguments are swapped against the lambda's own order.
                    skin::DrawStateGlyph(S, D, RECT{DX, DY, W + DX, H + DY}, 1, true, 0, 1, 40, false);
                  }});
  rows.push_back({"DrawButtonGlyph", {gui::pf32bit, gui::pf24bit}, [](TBitmap* D, TBitmap* S, const RECT&, int DX, int DY) {
                    skin::DrawButtonGlyph(S, D, RECT{DX, DY, W + DX, H + DY}, 1, true, 0, false);
                  }});
  // The libraries' own.
  rows.push_back({"CopyBitmap (controls)", kAllFormats, [](TBitmap* D, TBitmap* S, const RECT&, int, int) {
                    controls::CopyBitmap(S, D);
                  }});
  rows.push_back({"TcxCanvas::FillArea with a bitmap (editors)", kAllFormats,
                  [](TBitmap* D, TBitmap* S, const RECT& F, int DX, int DY) {
                    // The editors' canvas only wraps the bitmap's canvas for the time of this
                    // call.
                    editors::TcxCanvas canvas(D->Canvas());
                    // The bitmap is the pattern of the fill and the surface filled, so the pattern
                    // must not change while it is laid.
                    canvas.FillArea(Moved(F, DX, DY), S);
                  }});
  return rows;
}

// Faults the sweep found in routines that other work mends: their cases
// are disabled until then.
struct TOpen {
  const char* Routine;
  const char* Fault;
};
// A row added here takes the routine out of the SelfCopy suite and puts it into the disabled one,
// without a change to the routine's own row. While the table is empty, every routine runs.
const std::vector<TOpen> kOpen = {};

// Matches by the text of the name, so rows that share a name, such as the three of ResampleBitmap,
// are held back together.
bool IsOpen(const TBitmapRoutine& Routine) {
  for (const TOpen& row : kOpen)
    if (std::string_view(row.Routine) == Routine.Name) return true;
  return false;
}

// Called once with false and once with true, it splits the list so that each routine lands in
// exactly one of the two suites.
std::vector<TBitmapRoutine> RoutinesThat(bool Open) {
  std::vector<TBitmapRoutine> rows;
  for (const TBitmapRoutine& r : BitmapRoutines())
    if (IsOpen(r) == Open) rows.push_back(r);
  return rows;
}

std::string RoutineName(const testing::TestParamInfo<TBitmapRoutine>& Info) {
  // The index comes first to keep the names unique where several rows share one. It counts within
  // the suite, so moving a row into kOpen renumbers the rows behind it.
  std::string name = std::to_string(Info.index) + "_";
  // Test names may hold only letters, digits and underscores: "CopyFrameStrips (skin)" becomes
  // "CopyFrameStrips__skin_". The cast is needed because isalnum is undefined for negative
  // characters.
  for (const char* c = Info.param.Name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// output would show the bytes of the struct.
void PrintTo(const TBitmapRoutine& Routine, std::ostream* Out) { *Out << Routine.Name; }

// Runs 24 cases for each format, two source rectangles by twelve shifts. Each case starts from
// fresh bitmaps, so neither pixels nor canvas settings carry over from one case to the next.
void SweepRoutine(const TBitmapRoutine& routine) {
  for (gui::TPixelFormat format : routine.Formats)
    for (const RECT& from : kSources)
      for (const auto& [dx, dy] : kShifts) {
        const std::string what = std::string(routine.Name) + " on format " + std::to_string(int(format)) + " from {" +
                                 std::to_string(from.left) + "," + std::to_string(from.top) + "," +
                                 std::to_string(from.right) + "," + std::to_string(from.bottom) + "} moved by " +
                                 std::to_string(dx) + "," + std::to_string(dy);
        // Set before the calls, so the label names the case while they run.
        SetCaseLabel(what);
        rtl::TOwnedPtr<TBitmap> pristine = Patterned(format, 5);
        // Three separate clones of one pattern. The expected result is painted from a clone and
        // not from the pristine bitmap, because some routines change their source too, as the
        // planting of keys does.
        rtl::TOwnedPtr<TBitmap> itself = CloneOf(pristine.get()), expected = CloneOf(pristine.get()),
                                clone = CloneOf(pristine.get());
        try {
          // Two distinct bitmaps here, one in the next call; everything else is equal, so a
          // difference in the result can come only from source and destination being the same
          // object.
          routine.Run(expected.get(), clone.get(), from, dx, dy);
          routine.Run(itself.get(), itself.get(), from, dx, dy);
        } catch (const std::exception& e) {
          // An exception from either call fails the case, also when both would raise it. The
          // comparison is skipped, as the bitmaps may be half painted, and the sweep goes on with
          // the next shift.
          ADD_FAILURE() << what << ": raised " << e.what();
          continue;
        }
        // An expectation and not an assertion, so one differing case does not hide those after it.
        EXPECT_EQ(Contents(itself.get()), Contents(expected.get()))
            << what << ": differs from the same call from a clone";
      }
}

class SelfCopy : public testing::TestWithParam<TBitmapRoutine> {};
TEST_P(SelfCopy, GivesWhatACopyFromACloneGives) { SweepRoutine(GetParam()); }
INSTANTIATE_TEST_SUITE_P(sweep, SelfCopy, testing::ValuesIn(RoutinesThat(false)), RoutineName);

// (The prefix makes the suite's name begin with DISABLED_, which is what
// both the test program and CTest go by.)
class OpenSelfCopy : public testing::TestWithParam<TBitmapRoutine> {};
TEST_P(OpenSelfCopy, GivesWhatACopyFromACloneGives) { SweepRoutine(GetParam()); }
INSTANTIATE_TEST_SUITE_P(DISABLED_known, OpenSelfCopy, testing::ValuesIn(RoutinesThat(true)), RoutineName);
// With kOpen empty this suite has no parameters, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OpenSelfCopy);

// ------------------------------------------------------ a window's DCs

// The blits on a window's surface: its device context onto itself, and a
// second device context of the window onto the first; against the same
// blit onto the window from a memory copy of what it showed.
class SelfCopyOnAWindow : public testing::TestWithParam<TDCRoutine> {};

TEST_P(SelfCopyOnAWindow, GivesWhatACopyFromACloneGives) {
  win::display::Headless().SetAutoAdvance(true);
  // A popup without a border has a client area as large as the window, so the surface is exactly W
  // by H. It must be visible, or drawing through its device context would be clipped away.
  const win::HWND wnd = win::CreateWindowExA(0, "Static", "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, W, H, nullptr,
                                             nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  // Declared before the guard that releases the device contexts, so it runs after it: the contexts
  // go back while the window still exists.
  rtl::TFinally destroy([&] { win::DestroyWindow(wnd); });
  // Both are held at the same time and reach the same pixels, so the blits must find the overlap
  // by the surface and not by comparing handles.
  const HDC first = win::GetDC(wnd), second = win::GetDC(wnd);
  rtl::TFinally release([&] {
    win::ReleaseDC(wnd, second);
    win::ReleaseDC(wnd, first);
  });
  rtl::TOwnedPtr<TBitmap> pristine = Patterned(gui::pf32bit, 9);
  // What the window shows, read into a 32-bit bitmap.
  const auto shown = [&] {
    rtl::TOwnedPtr<TBitmap> b = rtl::CreateOwned<TBitmap>();
    b->SetPixelFormat(gui::pf32bit);
    b->SetSize(W, H);
    // Always read through the first device context, whichever one was the source of the blit under
    // test.
    win::BitBlt(DC(b.get()), 0, 0, W, H, first, 0, 0, win::SRCCOPY);
    return b;
  };
  const auto reset = [&] {
    // The window's device contexts live through all cases, unlike the bitmaps of the other sweep,
    // so the brush and stretch mode that a routine may have left are put back here. The mode is
    // reset on the first alone, because it is the only destination.
    for (HDC dc : {first, second}) win::SelectObject(dc, win::GetStockObject(win::WHITE_BRUSH));
    win::SetStretchBltMode(first, win::COLORONCOLOR);
    // Paints the pattern over the whole window, which removes what the last case drew.
    win::BitBlt(first, 0, 0, W, H, DC(pristine.get()), 0, 0, win::SRCCOPY);
  };
  const TDCRoutine& routine = GetParam();
  for (const RECT& from : kSources)
    for (const auto& [dx, dy] : kShifts) {
      const std::string what = std::string(routine.Name) + " moved by " + std::to_string(dx) + "," + std::to_string(dy);
      SetCaseLabel(what + " on a window");
      reset();
      // Taken from the window after the reset and not from the pristine bitmap, so that the clone
      // holds the pixels as the window's surface gives them back.
      rtl::TOwnedPtr<TBitmap> clone = shown();
      routine.Run(first, DC(clone.get()), from, dx, dy);
      // The expected content is kept as a string, since the window is painted over for the next
      // run.
      const std::string expected = Contents(shown().get());
      for (const HDC source : {first, second}) {
        // Each source starts from the same pixels and settings; without this the second run would
        // work on the result of the first.
        reset();
        routine.Run(first, source, from, dx, dy);
        EXPECT_EQ(Contents(shown().get()), expected)
            << what << (source == first ? " by the window's DC" : " from a second DC of the window")
            << " differs from the same call from a clone";
      }
    }
}

INSTANTIATE_TEST_SUITE_P(sweep, SelfCopyOnAWindow, testing::ValuesIn(DCRoutines()),
                         [](const testing::TestParamInfo<TDCRoutine>& Info) {
                           // Builds the names by the rule of RoutineName, for the other parameter
                           // type; the index again keeps rows with one name apart.
                           std::string name = std::to_string(Info.index) + "_";
                           for (const char* c = Info.param.Name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// ------------------------------------------------- lists and palettes

// An image list adds its own images as it adds those of a copy of itself.
TEST(SelfCopyOfLists, AnImageListAddsItsOwnImages) {
  const auto make = [] {
    auto* list = rtl::Create<gui::TImageList>(nullptr, 3, 2);
    // The images are 3 x 2, so a strip of 6 x 2 holds two of them.
    rtl::TOwnedPtr<TBitmap> strip = Patterned(gui::pf24bit, 13, 6, 2);
    list->Add(strip.get(), nullptr);
    return rtl::TOwnedPtr<gui::TImageList>(list);
  };
  SetCaseLabel("an image list adding its own images");
  rtl::TOwnedPtr<gui::TImageList> itself = make(), expected = make(), clone = make();
  expected->AddImages(clone.get());
  // The list grows while it is read. A loop that asked for the count anew after each image would
  // never reach the end.
  itself->AddImages(itself.get());
  // Fatal, because the loop below uses one index for both lists and must not run past the shorter
  // one.
  ASSERT_EQ(itself->Count(), expected->Count());
  rtl::TOwnedPtr<TBitmap> a = rtl::CreateOwned<TBitmap>(), b = rtl::CreateOwned<TBitmap>();
  for (Integer i = 0; i < itself->Count(); ++i) {
    itself->GetBitmap(i, a.get());
    expected->GetBitmap(i, b.get());
    EXPECT_EQ(Contents(a.get()), Contents(b.get())) << "image " << i;
  }
}

// A bitmap given its own palette keeps its colours, as one given a copy
// of the palette does.
TEST(SelfCopyOfLists, ABitmapTakesItsOwnPalette) {
  // The formats of up to 8 bits are the ones whose pixels are indexes into a colour table.
  for (gui::TPixelFormat format : {gui::pf1bit, gui::pf4bit, gui::pf8bit}) {
    rtl::TOwnedPtr<TBitmap> itself = Patterned(format, 17), expected = CloneOf(itself.get());
    // The handle still belongs to the bitmap, so the test must not delete it.
    const win::HPALETTE own = itself->Palette();
    ASSERT_NE(own, nullptr);
    std::vector<win::PALETTEENTRY> entries(256);
    const win::UINT n = win::GetPaletteEntries(own, 0, 256, entries.data());
    // LOGPALETTE already contains one entry, so the buffer is one entry longer than needed.
    std::vector<uint8_t> log(sizeof(win::LOGPALETTE) + n * sizeof(win::PALETTEENTRY));
    auto* lp = reinterpret_cast<win::LOGPALETTE*>(log.data());
    // The version number that GDI requires in a logical palette.
    lp->palVersion = 0x300;
    lp->palNumEntries = win::WORD(n);
    std::memcpy(lp->palPalEntry, entries.data(), n * sizeof(win::PALETTEENTRY));
    // A new palette with the same entries under another handle: the counterpart of the clone in
    // the other tests.
    expected->SetPalette(win::CreatePalette(lp));
    // A setter that freed the old palette before taking over the new one would here free the one
    // it is about to use.
    itself->SetPalette(own);
    EXPECT_EQ(Contents(itself.get()), Contents(expected.get())) << "format " << int(format);
    EXPECT_NE(itself->Palette(), nullptr);
  }
}

// A string list adds its own lines as it adds those of a copy of itself.
TEST(SelfCopyOfLists, AStringListAddsItsOwnLines) {
  for (const bool sorted : {false, true})
    for (const rtl::TDuplicates duplicates : {rtl::dupAccept, rtl::dupIgnore}) {
      const auto make = [&] {
        rtl::TOwnedPtr<rtl::TStringList> list = rtl::CreateOwned<rtl::TStringList>();
        // The text is set before the list is sorted, so the lines start out of order and sorting
        // has something to move.
        list->SetText("b\r\na\r\nc");
        list->SetDuplicates(duplicates);
        list->SetSorted(sorted);
        return list;
      };
      rtl::TOwnedPtr<rtl::TStringList> itself = make(), expected = make(), clone = make();
      expected->AddStrings(clone.get());
      // The list grows, and when sorted also reorders itself, while its own lines are being read;
      // the result must still be that of reading an unchanging copy.
      itself->AddStrings(itself.get());
      EXPECT_EQ(itself->Text(), expected->Text()) << "sorted " << sorted << " duplicates " << int(duplicates);
    }
}

// ------------------------------------------------------------- streams

// A stream's bytes and position.
std::pair<std::string, rtl::Int64> StateOf(rtl::TStream* S) {
  // Remembered first, because reading the bytes moves the position; it is put back before
  // returning, so the stream is left as it was found.
  const rtl::Int64 position = S->Position();
  std::string bytes(size_t(S->Size()), '\0');
  S->SetPosition(0);
  // An empty stream has nothing to read, and its string no bytes to read into.
  if (!bytes.empty()) S->ReadBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  S->SetPosition(position);
  return {bytes, position};
}

// A memory stream holding Bytes at Position.
rtl::TOwnedPtr<rtl::TMemoryStream> MemoryWith(const std::string& Bytes, rtl::Int64 Position) {
  rtl::TOwnedPtr<rtl::TMemoryStream> m = rtl::CreateOwned<rtl::TMemoryStream>();
  if (!Bytes.empty()) m->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
  // Writing leaves the position at the end, so it has to be set after the bytes are in.
  m->SetPosition(Position);
  return m;
}

struct TStreamCopy {
  const char* Name;
  std::function<void(rtl::TStream* Dst, rtl::TStream* Src)> Run;
};

std::vector<TStreamCopy> StreamCopies() {
  // The count of the rest is worked out before the copy starts, so it does not grow with the
  // stream. At the end of the stream it is 0, which makes that row the same call as the first.
  return {
      {"CopyFrom all", [](rtl::TStream* D, rtl::TStream* S) { D->CopyFrom(S, 0); }},
      {"CopyFrom 5 bytes", [](rtl::TStream* D, rtl::TStream* S) { D->CopyFrom(S, 5); }},
      {"CopyFrom the rest", [](rtl::TStream* D, rtl::TStream* S) { D->CopyFrom(S, S->Size() - S->Position()); }},
      {"CopyStreamData (controls)", [](rtl::TStream* D, rtl::TStream* S) { controls::CopyStreamData(S, D, 7); }},
  };
}

// Memory streams also copy whole: SaveToStream and LoadFromStream.
std::vector<TStreamCopy> MemoryStreamCopies() {
  std::vector<TStreamCopy> rows = StreamCopies();
  rows.push_back({"SaveToStream", [](rtl::TStream* D, rtl::TStream* S) {
                    // The cast holds only for memory streams, so this list may be used only with a
                    // maker that creates them; file streams are swept with StreamCopies.
                    static_cast<rtl::TMemoryStream*>(S)->SaveToStream(D);
                  }});
  rows.push_back({"LoadFromStream", [](rtl::TStream* D, rtl::TStream* S) {
                    static_cast<rtl::TMemoryStream*>(D)->LoadFromStream(S);
                  }});
  return rows;
}

// Bytes past the copy buffer's size, and a few; read at the start, in the
// middle and at the end.
void SweepStreamCopies(const std::function<rtl::TOwnedPtr<rtl::TStream>(const std::string&, rtl::Int64)>& Make,
                       const std::vector<TStreamCopy>& Copies) {
  for (const size_t size : {size_t(12), size_t(150000)}) {
    std::string bytes(size, '\0');
    FillPattern(bytes.data(), size, uint32_t(size));
    // For 12 bytes the positions are 0, 4 and 12; for 150000 they are 0, 50000 and 150000.
    for (const rtl::Int64 position : {rtl::Int64(0), rtl::Int64(size / 3), rtl::Int64(size)})
      for (const TStreamCopy& copy : Copies) {
        const std::string what = std::string(copy.Name) + " of " + std::to_string(size) + " bytes at " +
                                 std::to_string(position);
        SetCaseLabel(what);
        // Both are memory streams whatever kind Make creates, so a file stream copying itself is
        // measured against the result in memory.
        rtl::TOwnedPtr<rtl::TMemoryStream> expected = MemoryWith(bytes, position), clone = MemoryWith(bytes, position);
        std::string expectedError, error;
        try {
          copy.Run(expected.get(), clone.get());
        } catch (const rtl::Exception& e) {
          // An error is part of the expected behaviour here and not a failure: a copy that raises
          // from a clone must raise the same class from itself. Only the class name is kept, so
          // messages may differ.
          expectedError = e.ClassName();
        }
        // Made only after the expected run and destroyed at the end of each case, so a file stream
        // is closed before the next case creates the same file again.
        rtl::TOwnedPtr<rtl::TStream> itself = Make(bytes, position);
        try {
          copy.Run(itself.get(), itself.get());
        } catch (const rtl::Exception& e) {
          error = e.ClassName();
        }
        EXPECT_EQ(error, expectedError) << what;
        // Compared after an error too, so a copy that stops halfway must leave the same bytes and
        // position in both runs.
        const auto state = StateOf(itself.get()), want = StateOf(expected.get());
        EXPECT_EQ(state.second, want.second) << what << ": the position differs from a copy from a clone";
        // Compared as a plain condition, because EXPECT_EQ would print both strings, up to 150000
        // bytes and more, on a difference. The message gives the sizes instead.
        EXPECT_TRUE(state.first == want.first) << what << ": the bytes differ from a copy from a clone (" << state.first.size()
                                               << " bytes, not " << want.first.size() << ")";
      }
  }
}

TEST(SelfCopyOfStreams, AMemoryStreamCopiesItself) {
  // The return type is written out so that the memory stream's pointer is converted to the base
  // type the sweep expects.
  SweepStreamCopies([](const std::string& Bytes, rtl::Int64 Position) -> rtl::TOwnedPtr<rtl::TStream> {
    return MemoryWith(Bytes, Position);
  }, MemoryStreamCopies());
}

TEST(SelfCopyOfStreams, AFileStreamCopiesItself) {
  // The process id keeps test processes that run at the same time from writing to one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tesselor-selfcopy-" + std::to_string(::getpid()) + ".bin");
  rtl::TFinally remove([&] {
    // The overload with an error code does not throw, which matters in a guard that may run while
    // an exception is passing.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  });
  SweepStreamCopies([&](const std::string& Bytes, rtl::Int64 Position) -> rtl::TOwnedPtr<rtl::TStream> {
    // Creating empties the file of the case before, so each case starts with exactly Bytes. The
    // stream has to be readable as well as writable, since it is its own source and StateOf reads
    // it back.
    rtl::TOwnedPtr<rtl::TFileStream> f = rtl::CreateOwned<rtl::TFileStream>(file.string(), rtl::fmCreate);
    if (!Bytes.empty()) f->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
    f->SetPosition(Position);
    return f;
  }, StreamCopies());
}

}  // namespace
}  // namespace sweep
