// The painters' shared resources: the radio-button glyphs built from the
// system's radio shape, the check-box size, the indicator glyphs, the
// scroll-bar patterns and the pins, kept in step with colour changes.
#include <algorithm>

#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxOffice11.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"

namespace editors {

using namespace gui;
using rtl::Integer;

// Builds the small bitmaps the painters share and hands out pointers to them. The radio glyph is
// measured once from the system's own drawing and turned into a pattern of cell roles; the image
// list then colours that pattern for each combination of state, check mark, kind, designing and
// focus. Start-up loads the indicator, scroll-bar and pin bitmaps, while the radio list waits for
// its first request. A palette notifier recolours the radio images and the scroll-bar patterns.
// The resources are file-level globals, released together by the finalizer.
RTL_IMPLEMENT_CLASS(editors::TcxRadioButtonImageList)

namespace {

// A pixel of a 32-bit DIB: 0x00RRGGBB.
uint32_t DibPixel(TColor Color) {
  // A COLORREF holds red in its lowest byte while the bitmap holds blue there, so the outer bytes
  // change places: 0x00112233 becomes 0x00332211. ColorToRGB comes first because a system colour
  // constant is not itself an RGB value.
  const win::COLORREF c = ColorToRGB(Color);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The caller owns the result. The pixel format is set before the rows are written, since the fill
// treats each row as 32-bit values.
TBitmap* NewBitmap32(Integer W, Integer H, uint32_t Fill) {
  TBitmap* b = rtl::Create<TBitmap>();
  b->SetPixelFormat(pf32bit);
  b->SetSize(W, H);
  for (Integer y = 0; y < H; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(b->ScanLine(y));
    std::fill(row, row + W, Fill);
  }
  return b;
}

void EllipseInRect(TCanvas* Canvas, const TRect& R) {
  // The corner ellipses are as large as the figure itself, less one pixel, so no straight sides
  // remain and the rounded rectangle becomes an ellipse.
  Canvas->RoundRect(R.left, R.top, R.right, R.bottom, R.right - R.left - 1, R.bottom - R.top - 1);
}

// ---------------------------------------------------------- radio metrics

TcxRadioMetrics gMetrics;
// Set once metrics and pattern are both complete, and cleared by the finalizer so that a later
// start measures again.
bool gMeasured = false;

win::SIZE CheckBoxesSheetSize() {
  win::HBITMAP sheet = win::LoadBitmapA(nullptr, win::MAKEINTRESOURCE(win::OBM_CHECKBOXES));
  win::BITMAP info;
  win::GetObject(sheet, sizeof info, &info);
  // The dimensions were copied into info, so the bitmap can be released before they are returned.
  win::DeleteObject(sheet);
  return {info.bmWidth, info.bmHeight};
}

// The flat radio glyph as the system draws it into one check-box cell:
// the outline box from its mask and the dot box from its checked image.
void MeasureRadioGlyph() {
  const win::SIZE sheet = CheckBoxesSheetSize();
  TcxRadioMetrics& m = gMetrics;
  // The sheet holds four cells across and three down; one cell gives the size of the drawing area.
  m.CellWidth = sheet.cx / 4;
  m.CellHeight = sheet.cy / 3;
  const Integer w = m.CellWidth, h = m.CellHeight;
  const rtl::TOwnedPtr<TBitmap> cell(NewBitmap32(w, h, 0));
  TRect r{0, 0, w, h};
  win::DrawFrameControl(cell->Canvas()->Handle(), &r, win::DFC_BUTTON, win::DFCS_BUTTONRADIOMASK | win::DFCS_FLAT);
  const auto black = [&cell](Integer x, Integer y) { return (cell->PixelRGB(x, y) & 0xFFFFFF) == 0; };
  // The value -1 marks a side that has not been found yet.
  m.Outline = {-1, -1, 0, 0};
  Integer width = 0, height = 0;
  // Counts the columns that contain a black pixel, stopping at the first one in each. The shape
  // has no empty columns inside it, so the count is its width: black in columns 0 to 11 gives left
  // 0, width 12 and an exclusive right edge of 12. The next loop does the same for rows.
  for (Integer x = 0; x < w; ++x)
    for (Integer y = 0; y < h; ++y)
      if (black(x, y)) {
        if (m.Outline.left < 0) m.Outline.left = x;
        ++width;
        break;
      }
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      if (black(x, y)) {
        if (m.Outline.top < 0) m.Outline.top = y;
        ++height;
        break;
      }
  m.Outline.right = m.Outline.left + width;
  m.Outline.bottom = m.Outline.top + height;

  // The cell is reused for the second drawing, so the mask is wiped first.
  cell->Canvas()->Brush()->SetColor(clBlack);
  cell->Canvas()->FillRect(r);
  win::DrawFrameControl(cell->Canvas()->Handle(), &r, win::DFC_BUTTON,
                        win::DFCS_BUTTONRADIOIMAGE | win::DFCS_CHECKED | win::DFCS_FLAT);
  // The walks over the dot stop at the cell's edges whatever the system
  // colours are.
  const uint32_t dot = DibPixel(clWindowText);
  const auto isDot = [&](Integer x, Integer y) {
    return x >= 0 && x < w && y >= 0 && y < h && (cell->PixelRGB(x, y) & 0xFFFFFF) == dot;
  };
  // The centre of the outline, from which the dot is searched along one column and one row.
  const Integer cx = m.Outline.left + width / 2, cy = m.Outline.top + height / 2;
  // Walks up to the first row that is not dot, then down again from the top. With cy = 6 and a dot
  // on rows 4 to 7 the walk starts at 4 and stops at 3, so top is 4 and the exclusive bottom is 8.
  // If the first test already fails, the box is still at least one pixel high. The width is found
  // the same way.
  Integer y = cy - 2;
  while (y >= 0 && isDot(cx - 1, y)) --y;
  m.Dot.top = y + 1;
  y = m.Dot.top + 1;
  while (y < h && isDot(cx - 1, y)) ++y;
  m.Dot.bottom = y;
  Integer x = cx - 2;
  while (x >= 0 && isDot(x, cy - 1)) --x;
  m.Dot.left = x + 1;
  x = m.Dot.left + 1;
  while (x < w && isDot(x, cy - 1)) ++x;
  m.Dot.right = x;
}

void SetInnerRingCell(std::vector<std::vector<uint8_t>>& P, Integer W, Integer H, Integer x, Integer y) {
  // The sign tells on which side of the diagonal from top right to bottom left the cell lies. In a
  // 12 by 12 glyph, cell (1, 1) gives 10 * 11 - 11 * 1 = 99 and role 3, and cell (10, 10) gives
  // -99 and role 4. Cells on the diagonal are split by halves: (1, 10) gets 3 and (10, 1) gets 4.
  const Integer d = (W - 1 - x) * (H - 1) - (W - 1) * y;
  P[size_t(y)][size_t(x)] = d > 0 ? 3 : d < 0 ? 4 : (x <= W / 2 - 1 ? 3 : 4);
}

// The glyph's cells by role: outside, the halves of the outer ring, the
// inner ring, the body and the dot.
void BuildRadioPattern() {
  // Needs the boxes from MeasureRadioGlyph. The pattern is indexed by row, then column: 0 is
  // outside, 1 and 2 the outer ring, 3 and 4 the inner ring, 5 the body and 6 the dot. Later steps
  // overwrite earlier ones, so their order matters.
  TcxRadioMetrics& m = gMetrics;
  const Integer W = m.Width(), H = m.Height();
  auto& P = m.Pattern;
  P.assign(size_t(H), std::vector<uint8_t>(size_t(W), 0));

  const rtl::TOwnedPtr<TBitmap> b(NewBitmap32(W, H, 0xFFFFFF));
  TCanvas* c = b->Canvas();
  c->Pen()->SetColor(clBlack);
  // With a clear brush only the outline turns black, which is how the next loop recognises the
  // outer ring. Cells below the diagonal become 2; those above or on it become 1.
  c->Brush()->SetStyle(bsClear);
  EllipseInRect(c, {0, 0, W, H});
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x)
      if ((b->PixelRGB(x, y) & 0xFFFFFF) == 0) P[size_t(y)][size_t(x)] = (H - 1) * (W - 1 - x) < (W - 1) * y ? 2 : 1;

  // Tests for the outer ring alone, because the body and ring cells written so far are no longer 0
  // and must not stop the walks below.
  const auto outline = [&](Integer x, Integer y) {
    const uint8_t v = P[size_t(y)][size_t(x)];
    return v == 1 || v == 2;
  };
  // The body: each row from the middle outwards up to the outline.
  for (Integer y = 1; y <= H - 2; ++y) {
    // The first and last rows are left out, and the walk ends at the first cell already set, so
    // the body stays inside the outline.
    for (Integer x = W / 2 - 1; x >= 0 && P[size_t(y)][size_t(x)] == 0; --x) P[size_t(y)][size_t(x)] = 5;
    for (Integer x = W / 2; x < W && P[size_t(y)][size_t(x)] == 0; ++x) P[size_t(y)][size_t(x)] = 5;
  }
  // The inner ring: the last cell before the outline on every row and
  // column, and every cell of the first and last inner rows and columns.
  for (Integer y = 1; y <= H - 2; ++y) {
    const bool edgeRow = y == 1 || y == H - 2;
    for (const Integer step : {-1, 1}) {
      // The walk goes outwards from the middle, once to each side. If the middle cell is already
      // outline, last stays -1 and nothing is written.
      Integer x = step < 0 ? W / 2 - 1 : W / 2, last = -1;
      for (; x >= 0 && x < W && !outline(x, y); x += step) {
        if (edgeRow) SetInnerRingCell(P, W, H, x, y);
        last = x;
      }
      if (last >= 0) SetInnerRingCell(P, W, H, last, y);
    }
  }
  // The column pass adds the cells directly under or over the flat parts of the outline, which the
  // row walks pass without stopping.
  for (Integer x = 1; x <= W - 2; ++x) {
    const bool edgeColumn = x == 1 || x == W - 2;
    for (const Integer step : {-1, 1}) {
      Integer y = step < 0 ? H / 2 - 1 : H / 2, last = -1;
      for (; y >= 0 && y < H && !outline(x, y); y += step) {
        if (edgeColumn) SetInnerRingCell(P, W, H, x, y);
        last = y;
      }
      if (last >= 0) SetInnerRingCell(P, W, H, x, last);
    }
  }

  // The dot.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->FillRect({0, 0, W, H});
  c->Brush()->SetColor(clBlack);
  // The dot was measured in the check-box cell, so it is shifted to the glyph's own origin. An
  // outline starting at 1 and a dot starting at 5 give 4.
  const TRect dot{m.Dot.left - m.Outline.left, m.Dot.top - m.Outline.top, m.Dot.right - m.Outline.left,
                  m.Dot.bottom - m.Outline.top};
  EllipseInRect(c, dot);
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x)
      if ((b->PixelRGB(x, y) & 0xFFFFFF) == 0) P[size_t(y)][size_t(x)] = 6;
}

// Measures on the first call and returns at once afterwards. The pattern depends on the measured
// boxes, so the two steps cannot change places.
void EnsureRadioMetrics() {
  if (gMeasured) return;
  MeasureRadioGlyph();
  BuildRadioPattern();
  gMeasured = true;
}

// Only the ultra-flat and Office11 kinds tint the body when hot or pressed; the other kinds keep
// the window colour when hot and take the button face when pressed.
TColor RadioBodyColor(TcxLookAndFeelKind AKind, TcxPainterButtonState AState) {
  switch (AState) {
    case pbsHot:
      if (AKind == lfUltraFlat) return GetLightHotColor();
      if (AKind == lfOffice11) return Office11HotColor1;
      return clWindow;
    case pbsPressed:
      if (AKind == lfUltraFlat) return GetLightDownColor();
      if (AKind == lfOffice11) return Office11PressedColor1;
      return clBtnFace;
    case pbsDisabled: return clBtnFace;
    default: return clWindow;
  }
}

// ---------------------------------------------------------------- the rest

TcxRadioButtonImageList* gRadioImages = nullptr;
// Leads from an ImageSlot number to the position in the image list, with -1 where there is no
// image.
std::vector<Integer> gImageIndexMap;
win::SIZE gCheckBoxSize;
TCustomImageList* gIndicatorImages = nullptr;
TBitmap* gScrollBarPatterns[2] = {};
TBitmap* gAutoHideBitmaps[2] = {};


void LoadIndicatorImages() {
  // The order of the names fixes the image index that users of the list refer to, so a new name
  // belongs at the end.
  static constexpr const char* kNames[] = {"CX_ARROWBITMAP",   "CX_EDITBITMAP",       "CX_INSERTBITMAP",
                                           "CX_MULTIDOTBITMAP", "CX_MULTIARROWBITMAP", "CX_FILTERBITMAP"};
  for (const char* name : kNames) {
    const rtl::TOwnedPtr<TBitmap> b(cxLoadBitmapResource(name));
    // The first bitmap sets the cell size of the whole list.
    if (!gIndicatorImages) gIndicatorImages = rtl::Create<TImageList>(nullptr, b->Width(), b->Height());
    gIndicatorImages->AddMasked(b.get(), clWhite);
  }
}

// Checkerboards of face and highlight, and of black and dark shadow.
void FillScrollBarPatterns() {
  // The colours are resolved at each call, so calling this again is enough to follow a palette
  // change. The second pair belongs to the pressed pattern.
  const uint32_t colors[2][2] = {{DibPixel(clBtnFace), DibPixel(clBtnHighlight)},
                                 {DibPixel(clBlack), DibPixel(cl3DDkShadow)}};
  for (int i = 0; i < 2; ++i) {
    TBitmap* b = gScrollBarPatterns[i];
    for (Integer y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(b->ScanLine(y));
      for (Integer x = 0; x < 8; ++x) row[x] = colors[i][(x + y) % 2];
    }
  }
}


// The painters' primary palette notifier: rebuilds the radio glyphs in the
// new colours, in the same list, and repaints the scroll-bar patterns (made
// once at start-up, they would otherwise keep the old colours).
class TSystemPaletteChangedNotifier : public TcxSystemPaletteChangedNotifier {
 public:
  TSystemPaletteChangedNotifier() : TcxSystemPaletteChangedNotifier(true) {}

 protected:
  void DoChanged() override {
    // The list exists only after its first request; until then there is nothing to rebuild, and it
    // will be made in the current colours. The measured metrics are not renewed here.
    if (gRadioImages) gRadioImages->Rebuild();
    if (gScrollBarPatterns[0]) FillScrollBarPatterns();
    TcxSystemPaletteChangedNotifier::DoChanged();
  }
};
TSystemPaletteChangedNotifier* gNotifier = nullptr;

void LoadAutoHideBitmaps() {
  static constexpr const char* kNames[] = {"CX_AUTOHIDEON", "CX_AUTOHIDEOFF"};
  for (int i = 0; i < 2; ++i) {
    TBitmap* b = rtl::Create<TBitmap>();
    b->SetTransparent(true);
    b->SetSize(16, 16);
    gAutoHideBitmaps[i] = cxLoadBitmapResource(kNames[i], b);
  }
}

void MeasureCheckBoxSize() {
  const win::SIZE sheet = CheckBoxesSheetSize();
  // One cell of the sheet: 52 by 39 pixels would give 13 by 13.
  gCheckBoxSize = {sheet.cx / 4, sheet.cy / 3};
}

}  // namespace

TcxLookAndFeelKind StyleToLookAndFeelKind(TcxPainterStyle AStyle) {
  switch (AStyle) {
    case pstFlat: return lfFlat;
    case pstUltraFlat: return lfUltraFlat;
    case pstOffice11: return lfOffice11;
    // Any other painter style gets the standard radio look.
    default: return lfStandard;
  }
}

const TcxRadioMetrics& RadioMetrics() {
  EnsureRadioMetrics();
  return gMetrics;
}

// ------------------------------------------------------- radio image list

void TcxRadioButtonImageList::Construct() {
  inherited::Construct();
  // Must come before the sizes are read, because the metrics may not have been measured yet.
  EnsureRadioMetrics();
  const Integer w = gMetrics.Width(), h = gMetrics.Height();
  FGlyphMask = rtl::Create<TBitmap>();
  FGlyphMask->SetMonochrome(true);
  FGlyphMask->SetSize(w, h);
  TCanvas* c = FGlyphMask->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect({0, 0, w, h});
  c->Brush()->SetColor(clBlack);
  c->Pen()->SetColor(clBlack);
  // Black in the mask marks what is drawn and white what stays transparent. The ellipse is made by
  // the same function as the outline in BuildRadioPattern, so mask and outer ring coincide.
  EllipseInRect(c, {0, 0, w, h});
  FImages = rtl::Create<TImageList>(nullptr, w, h);
  FImages->SetMasked(true);
}

void TcxRadioButtonImageList::Destruct() {
  rtl::FreeAndNil(FImages);
  rtl::FreeAndNil(FGlyphMask);
  inherited::Destruct();
}

// Packs the five properties into one number without overlap. State ordinal 2, checked, kind
// ordinal 3, focused and not designing gives 1 + 4 + 24 + 0 + 64 = 93. The default state has no
// images of its own and shares those of the normal state.
Integer TcxRadioButtonImageList::ImageSlot(TcxPainterButtonState AButtonState, bool AChecked, bool AFocused,
                                           TcxLookAndFeelKind AKind, bool AIsDesigning) {
  if (AButtonState == pbsDefault) AButtonState = pbsNormal;
  return (Integer(AButtonState) - 1) + 4 * Integer(AChecked) + 8 * Integer(AKind) + 32 * Integer(AIsDesigning) +
         64 * Integer(AFocused);
}

Integer TcxRadioButtonImageList::ImageIndexOf(TcxPainterButtonState AButtonState, bool AChecked, bool AFocused,
                                              TcxLookAndFeelKind AKind, bool AIsDesigning) const {
  const Integer slot = ImageSlot(AButtonState, AChecked, AFocused, AKind, AIsDesigning);
  // A slot beyond the map, as before the first build, gives -1, which DrawImage takes as nothing
  // to draw.
  return slot < Integer(gImageIndexMap.size()) ? gImageIndexMap[size_t(slot)] : -1;
}

// Fills one colour for each cell role of the pattern, so the indices here and the numbers in
// BuildRadioPattern have to change together.
void TcxRadioButtonImageList::FillRadioColorMap(uint32_t (&AMap)[7], TcxLookAndFeelKind AKind,
                                                TcxPainterButtonState AButtonState, bool AChecked, bool AFocused,
                                                bool AIsDesigning) {
  const bool disabled = AButtonState == pbsDisabled;
  const bool hotOrPressed = AButtonState == pbsHot || AButtonState == pbsPressed;
  const TColor body = RadioBodyColor(AKind, AButtonState);
  TColor rings[4] = {clBtnShadow, clBtnHighlight, body, body};
  switch (AKind) {
    case lfFlat: rings[0] = clBtnShadow, rings[1] = clBtnHighlight, rings[2] = rings[3] = cl3DLight; break;
    case lfStandard:
      rings[0] = clBtnShadow, rings[1] = clBtnHighlight, rings[2] = cl3DDkShadow, rings[3] = cl3DLight;
      break;
    case lfUltraFlat: {
      // Focus lights the ring even when the button is disabled, while designing does not. In the
      // Office11 branch below the disabled colour wins over both.
      const bool lit = AFocused || hotOrPressed || (AIsDesigning && !disabled);
      rings[0] = rings[1] = lit ? clHighlight : clBtnShadow;
      rings[2] = rings[3] = body;
      break;
    }
    case lfOffice11: {
      TColor border = clBtnText;
      if (disabled) border = Office11DisabledColor;
      else if (AFocused || hotOrPressed || AIsDesigning) border = Office11SelectedBorderColor;
      rings[0] = rings[1] = border;
      rings[2] = rings[3] = body;
      break;
    }
  }
  // An unchecked button keeps the dot in the body colour, so the dot cells disappear into the body
  // and one pattern serves both cases.
  TColor dot = body;
  if (AChecked) dot = !disabled ? clWindowText : AKind == lfOffice11 ? Office11DisabledColor : clBtnShadow;
  AMap[0] = 0;
  for (int i = 0; i < 4; ++i) AMap[i + 1] = DibPixel(rings[i]);
  AMap[5] = DibPixel(body);
  AMap[6] = DibPixel(dot);
}

void TcxRadioButtonImageList::BuildImages() {
  // A filled list is left as it is, which is why Rebuild clears it first.
  if (FImages->Count() > 0) return;
  const Integer w = gMetrics.Width(), h = gMetrics.Height();
  const rtl::TOwnedPtr<TBitmap> glyph(NewBitmap32(w, h, 0));
  // Makes 2 * 2 * 4 * 2 * 4 = 128 images. One bitmap serves for them all, because each turn
  // rewrites every pixel before the image is added.
  for (int focused = 0; focused <= 1; ++focused)
    for (int designing = 0; designing <= 1; ++designing)
      for (int kind = lfFlat; kind <= lfOffice11; ++kind)
        for (int checked = 0; checked <= 1; ++checked)
          for (int state = pbsNormal; state <= pbsDisabled; ++state) {
            uint32_t map[7];
            FillRadioColorMap(map, TcxLookAndFeelKind(kind), TcxPainterButtonState(state), checked, focused,
                              designing);
            for (Integer y = 0; y < h; ++y) {
              auto* row = reinterpret_cast<uint32_t*>(glyph->ScanLine(y));
              for (Integer x = 0; x < w; ++x) row[x] = map[gMetrics.Pattern[size_t(y)][size_t(x)]];
            }
            const Integer index = FImages->Add(glyph.get(), FGlyphMask);
            const Integer slot = ImageSlot(TcxPainterButtonState(state), checked, focused, TcxLookAndFeelKind(kind),
                                           designing);
            // New entries start as -1, so a slot that was skipped would read as having no image.
            if (slot >= Integer(gImageIndexMap.size())) gImageIndexMap.resize(size_t(slot) + 1, -1);
            gImageIndexMap[size_t(slot)] = index;
          }
}

void TcxRadioButtonImageList::Rebuild() {
  FImages->Clear();
  BuildImages();
}

win::SIZE TcxRadioButtonImageList::ImageSize() const { return {FImages->Width(), FImages->Height()}; }

void TcxRadioButtonImageList::DrawImage(TcxCanvas* ACanvas, Integer X, Integer Y, TcxPainterButtonState AButtonState,
                                        bool AChecked, bool AFocused, TColor ABkColor, TcxLookAndFeelKind AKind,
                                        bool AIsDesigning) {
  const Integer index = ImageIndexOf(AButtonState, AChecked, AFocused, AKind, AIsDesigning);
  if (index < 0) return;
  // With clDefault the image goes straight onto the canvas and what lies around the circle stays
  // visible.
  if (ABkColor == clDefault) {
    FImages->Draw(ACanvas->Canvas(), X, Y, index, true);
    return;
  }
  // On a cell of the background colour, copied opaque.
  const Integer w = FImages->Width(), h = FImages->Height();
  const rtl::TOwnedPtr<TBitmap> cell(NewBitmap32(w, h, DibPixel(ABkColor)));
  FImages->Draw(cell->Canvas(), 0, 0, index, true);
  ACanvas->DrawGraphic(X, Y, cell.get());
}

// Creates the list on the first request and fills it through Rebuild, as construction leaves it
// empty. The list stays owned here, so callers must not free it.
TcxRadioButtonImageList* GetRadioButtonImages() {
  if (!gRadioImages) {
    gRadioImages = rtl::Create<TcxRadioButtonImageList>();
    gRadioImages->Rebuild();
  }
  return gRadioImages;
}

// Both dimensions are zero until the initializer has measured them.
win::SIZE CheckBoxSizeOfSystem() { return gCheckBoxSize; }
TCustomImageList* cxIndicatorImages() { return gIndicatorImages; }
TBitmap* cxScrollBarPattern(bool APressed) { return gScrollBarPatterns[APressed ? 1 : 0]; }

// Creates only the bitmaps that do not exist yet but repaints both, so a repeated call keeps
// earlier pointers valid.
void MakeScrollBarPatterns() {
  for (TBitmap*& b : gScrollBarPatterns)
    if (!b) b = NewBitmap32(8, 8, 0);
  FillScrollBarPatterns();
}
// The index follows the order of names in LoadAutoHideBitmaps, where the "on" bitmap comes first.
TBitmap* cxAutoHideBitmap(bool AOn) { return gAutoHideBitmaps[AOn ? 0 : 1]; }

void InitializecxLookAndFeelPainters() {
  LoadIndicatorImages();
  MakeScrollBarPatterns();
  LoadAutoHideBitmaps();
  gNotifier = rtl::Create<TSystemPaletteChangedNotifier>();
  MeasureCheckBoxSize();
}

void FinalizecxLookAndFeelPainters() {
  // The notifier goes first, so that no palette change can reach the resources while they are
  // being released.
  rtl::FreeAndNil(gNotifier);
  for (TBitmap*& b : gAutoHideBitmaps) rtl::FreeAndNil(b);
  for (TBitmap*& b : gScrollBarPatterns) rtl::FreeAndNil(b);
  rtl::FreeAndNil(gIndicatorImages);
  rtl::FreeAndNil(gRadioImages);
  // The stored positions mean nothing without the list they point into, so they are dropped with
  // it.
  gImageIndexMap.clear();
  gMetrics = TcxRadioMetrics{};
  gMeasured = false;
}

}  // namespace editors
