/*
 * Draws a button's picture, caption and drop arrow, and keeps the pictures it renders for button
 * states in image lists shared by cell size. A draw call first has ComputeLayout shorten the
 * caption and place both parts, then draws the picture, the text and the arrow. Pictures are built
 * on first use and remembered per state under a key of everything they were rendered from; a
 * changed key, bitmap or source list drops them all. The glyph lists belong to one global cache,
 * which comes and goes on demand, so a glyph holds slots in a list and must give them back.
 */
#include "controls/JvButtonGlyph.h"

#include <algorithm>

#include "controls/JvLibUtils.h"
#include "controls/JvSupportUtils.h"
#include "controls/JvThemes.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvGlyphList)
RTL_IMPLEMENT_CLASS(controls::TJvGlyphCache)
RTL_IMPLEMENT_CLASS(controls::TJvxButtonGlyph)

namespace controls {

using namespace win;

namespace {

// Null until a glyph needs it, and null again once a dying glyph leaves it empty, even if other
// glyphs are alive. NeedList therefore checks it again.
TJvGlyphCache* gCache = nullptr;
Integer gGlyphCount = 0;

// Resolves system colours to plain RGB and drops the top byte, so that colours from different
// sources can be compared by value.
COLORREF RGBOf(TColor c) { return gui::ColorToRGB(c) & 0xFFFFFF; }

// The caller owns the result. The button-face fill matters: list pictures are drawn over it, and
// some are then masked by that same colour, so pixels left undrawn become transparent.
TBitmap* NewCell(Integer W, Integer H) {
  auto* b = rtl::Create<TBitmap>();
  b->SetPixelFormat(gui::pf24bit);
  b->SetSize(W, H);
  b->Canvas()->Brush()->SetColor(gui::clBtnFace);
  b->Canvas()->FillRect(gui::Rect(0, 0, W, H));
  return b;
}

}  // namespace

// ---- glyph list and cache ----

Integer TJvGlyphList::TakeSlot() {
  // The first freed slot is used again before the list grows. A new slot gets a blank cell as a
  // placeholder, which the caller replaces at once, and FUsed grows to stay index for index with
  // the list.
  auto it = std::find(FUsed.begin(), FUsed.end(), false);
  Integer index;
  if (it != FUsed.end()) {
    index = Integer(it - FUsed.begin());
  } else {
    rtl::TOwnedPtr<TBitmap> blank(NewCell(Width(), Height()));
    index = Add(blank.get(), nullptr);
    FUsed.resize(size_t(index) + 1, false);
  }
  FUsed[size_t(index)] = true;
  return index;
}

Integer TJvGlyphList::AddImage(TBitmap* Image, TBitmap* Mask) {
  const Integer index = TakeSlot();
  Replace(index, Image, Mask);
  ++FUsedCount;
  return index;
}

Integer TJvGlyphList::AddMaskedImage(TBitmap* Image, TColor MaskColor) {
  const Integer index = TakeSlot();
  ReplaceMasked(index, Image, MaskColor);
  ++FUsedCount;
  return index;
}

// An index out of range or already free is ignored, so FUsedCount can't drop twice for one slot.
// The old picture stays in the list until the slot is taken again.
void TJvGlyphList::FreeSlot(Integer Index) {
  if (Index < 0 || size_t(Index) >= FUsed.size() || !FUsed[size_t(Index)]) return;
  FUsed[size_t(Index)] = false;
  --FUsedCount;
}

// Lists are shared by exact cell size: a 16x16 and a 16x18 picture go to different lists. The
// cache owns what it returns.
TJvGlyphList* TJvGlyphCache::ListFor(Integer Width, Integer Height) {
  for (auto it = FLists.rbegin(); it != FLists.rend(); ++it)
    if ((*it)->Width() == Width && (*it)->Height() == Height) return *it;
  auto* list = rtl::Create<TJvGlyphList>(Width, Height);
  FLists.push_back(list);
  return list;
}

// A list with slots still in use stays, since other glyphs of the same size draw from it. The
// caller must free its own slots first and drop its pointer afterwards.
void TJvGlyphCache::ReleaseList(TJvGlyphList* List) {
  if (!List || List->UsedCount() != 0) return;
  auto it = std::find(FLists.begin(), FLists.end(), List);
  if (it == FLists.end()) return;
  FLists.erase(it);
  List->Free();
}

void TJvGlyphCache::Destruct() {
  for (TJvGlyphList* l : FLists) l->Free();
  FLists.clear();
  inherited::Destruct();
}

TJvGlyphCache* GlyphCache() { return gCache; }

// ---- the glyph ----

void TJvxButtonGlyph::Construct() {
  inherited::Construct();
  if (!gCache) gCache = rtl::Create<TJvGlyphCache>();
  ++gGlyphCount;
  FGlyphBitmap = rtl::Create<TBitmap>();
  FGlyphBitmap->SetOnChange(rtl::TNotifyEvent(this, &TJvxButtonGlyph::GlyphBitmapChanged));
  // Drawing on the glyph in place changes it too: the framework's bitmap
  // does not report what its canvas draws.
  FGlyphBitmap->Canvas()->SetOnChange(rtl::TNotifyEvent(this, &TJvxButtonGlyph::GlyphCanvasChanged));
  FImagesLink = rtl::Create<gui::TChangeLink>();
  FImagesLink->SetOnChange(rtl::TNotifyEvent(this, &TJvxButtonGlyph::ImagesChanged));
}

void TJvxButtonGlyph::Destruct() {
  // The slots go back before the link is freed, because ReleaseStateImages unregisters through
  // that link, and before the cache is tested for being empty.
  FreeAndNil(FGlyphBitmap);
  ReleaseStateImages();
  FreeAndNil(FImagesLink);
  --gGlyphCount;
  if (gCache && gCache->IsEmpty()) FreeAndNil(gCache);
  inherited::Destruct();
}

void TJvxButtonGlyph::SetGlyphBitmap(TBitmap* Value) {
  ReleaseStateImages();
  FGlyphBitmap->Assign(Value);
}

// Zero is ignored and other values are held to 1..5, so 9 becomes 5 and -2 becomes 1. The count
// must not be 0, since cell widths are found by dividing by it.
void TJvxButtonGlyph::SetNumGlyphs(Integer Value) {
  if (Value == FNumGlyphs || Value == 0) return;
  ReleaseStateImages();
  FNumGlyphs = std::clamp<Integer>(Value, 1, 5);
}

void TJvxButtonGlyph::SetGrayNewStyle(bool Value) {
  if (Value == FGrayNewStyle) return;
  ReleaseStateImages();
  FGrayNewStyle = Value;
}

void TJvxButtonGlyph::GlyphBitmapChanged(rtl::TObject* Sender) {
  if (Sender != FGlyphBitmap) return;
  ReleaseStateImages();
  if (FGlyphBitmap && FGlyphBitmap->Height() > 0) {
    // The cleared bit lies above the 24 colour bits, so the RGB value itself is unchanged.
    FTransparentColor = FGlyphBitmap->TransparentColor() & ~0x02000000;
    // The cell count is guessed from square cells: 32x16 gives 2, while 96x16 would give 6, which
    // is over the limit and so counts as 1. A width that is no multiple of the height, such as
    // 40x16, leaves the count alone.
    const Integer w = FGlyphBitmap->Width(), h = FGlyphBitmap->Height();
    // A bitmap with no width yet (its height set first) holds no cell, so
    // its cell count stays.
    if (w > 0 && w % h == 0) FNumGlyphs = w / h > 5 ? 1 : w / h;
  }
  if (FOnChange) FOnChange(this);
}

// The sender here is the canvas, which GlyphBitmapChanged would reject, so the bitmap is passed in
// its place.
void TJvxButtonGlyph::GlyphCanvasChanged(rtl::TObject*) { GlyphBitmapChanged(FGlyphBitmap); }

// Pictures rendered from the image list are stale now. Unlike a change of the bitmap, this doesn't
// raise FOnChange.
void TJvxButtonGlyph::ImagesChanged(rtl::TObject*) { ReleaseStateImages(); }

// Slots are freed before the list is handed to the cache, which keeps any list with used slots.
// Clearing the key makes the next UseKey start afresh and register with the image list again.
// Calling this twice does no harm.
void TJvxButtonGlyph::ReleaseStateImages() {
  for (Integer& index : FIndexes) {
    if (index >= 0 && FGlyphList) FGlyphList->FreeSlot(index);
    index = -1;
  }
  if (FGlyphList) {
    if (gCache) gCache->ReleaseList(FGlyphList);
    else if (FGlyphList->UsedCount() == 0) FGlyphList->Free();
    FGlyphList = nullptr;
  }
  if (FImagesLink && FImagesLink->Sender()) FImagesLink->Sender()->UnRegisterChanges(FImagesLink);
  FKey = {};
}

// Holds each setting and colour the rendering reads. System colours go in as resolved RGB, so a
// new colour scheme gives a different key and the pictures are rebuilt. The bitmap's own pixels
// aren't in it; the change handlers cover those.
TJvxButtonGlyph::TStateKey TJvxButtonGlyph::KeyFor(gui::TCustomImageList* Images, Integer ImageIndex, Integer W,
                                                   Integer H) const {
  return {Images,          ImageIndex,       W, H, FNumGlyphs, FTransparentColor, RGBOf(gui::clBtnFace),
          RGBOf(gui::clBtnHighlight), RGBOf(gui::clBtnShadow), FGrayNewStyle};
}

// Must run before FIndexes is read, as it may empty it. There is one set of indexes, so moving
// between the bitmap and an image list, or between two image indexes, drops the earlier pictures.
void TJvxButtonGlyph::UseKey(const TStateKey& Key) {
  // The list they came from was freed (another may have its address).
  const bool listGone = FKey.Images && FImagesLink->Sender() != FKey.Images;
  if (Key == FKey && !listGone) return;
  // Releasing clears FKey and unregisters the link, so the new key and the new registration have
  // to come after it.
  ReleaseStateImages();
  FKey = Key;
  if (Key.Images) Key.Images->RegisterChanges(FImagesLink);
}

// The size counts only when no list is held. Callers go through UseKey first, which drops a list
// of another size because width and height are part of the key.
TJvGlyphList* TJvxButtonGlyph::NeedList(Integer W, Integer H) {
  if (!FGlyphList) {
    if (!gCache) gCache = rtl::Create<TJvGlyphCache>();
    FGlyphList = gCache->ListFor(W, H);
  }
  return FGlyphList;
}

TColor TJvxButtonGlyph::GrayPixel(TColor Color) const {
  const COLORREF c = RGBOf(Color);
  // Transparent and button-face pixels keep their colour; greyed, they would no longer match the
  // mask colour and would show as a solid background.
  if (c == RGBOf(FTransparentColor) || c == RGBOf(gui::clBtnFace)) return Color;
  // The weights add up to 256, so white stays 255. Pure red gives 77 * 255 / 256 = 76, and the
  // pixel becomes 76 in all three channels.
  const Integer g = (77 * Integer(c & 0xFF) + 150 * Integer((c >> 8) & 0xFF) + 29 * Integer((c >> 16) & 0xFF)) / 256;
  return TColor(COLORREF(g) | COLORREF(g) << 8 | COLORREF(g) << 16);
}

// Returns the slot of the state's picture, rendering it on first use, or -1 when there is nothing
// to draw. A strip of fewer than three cells has no pressed picture, so the up picture and its
// slot serve instead.
Integer TJvxButtonGlyph::BuildStateImage(uint8_t State) {
  if (State == kGlyphDown && FNumGlyphs < 3) State = kGlyphUp;
  if (State > kGlyphInactive) return -1;
  if (!FGlyphBitmap || FGlyphBitmap->Empty()) return -1;
  const Integer w = FGlyphBitmap->Width() / FNumGlyphs, h = FGlyphBitmap->Height();
  // A strip narrower than its cell count has no image to give.
  if (w <= 0 || h <= 0) return -1;
  UseKey(KeyFor(nullptr, -1, w, h));
  if (FIndexes[State] >= 0) return FIndexes[State];
  TJvGlyphList* list = NeedList(w, h);
  rtl::TOwnedPtr<TBitmap> cell(NewCell(w, h));
  rtl::TOwnedPtr<TBitmap> made;
  Integer index = -1;
  auto copyCell = [&](Integer k) {
    const TRect src = gui::Bounds(k * w, 0, w, h);
    cell->Canvas()->CopyRect(gui::Rect(0, 0, w, h), FGlyphBitmap->Canvas(), src);
  };
  // A state takes the cell of its own number if the strip has that many, else the first cell.
  const Integer source = State < FNumGlyphs ? State : 0;
  switch (State) {
    case kGlyphUp:
    case kGlyphDown:
    case kGlyphExclusive:
      copyCell(source);
      index = list->AddMaskedImage(cell.get(), FTransparentColor);
      break;
    case kGlyphDisabled:
      // With fewer than two cells the whole bitmap is the one cell, so the disabled look can be
      // made from it directly. The mask colour differs by style because the two helpers are given
      // different colours to work with.
      if (FNumGlyphs >= 2) {
        copyCell(1);
        index = list->AddMaskedImage(cell.get(), FTransparentColor);
      } else if (FGrayNewStyle) {
        made.reset(MakeEmbossedBitmap(FGlyphBitmap, FTransparentColor));
        index = list->AddMaskedImage(made.get(), FTransparentColor);
      } else {
        made.reset(MakeClassicDisabledBitmap(FGlyphBitmap, gui::clBlack));
        index = list->AddMaskedImage(made.get(), gui::clBtnFace);
      }
      break;
    case kGlyphInactive:
      if (FNumGlyphs == 5) {
        copyCell(4);
      } else {
        // The loops stop at one cell's width, so only the first cell of the strip is greyed.
        for (Integer y = 0; y < h; ++y)
          for (Integer x = 0; x < w; ++x)
            cell->Canvas()->SetPixels(x, y, GrayPixel(FGlyphBitmap->Canvas()->Pixels(x, y)));
      }
      index = list->AddMaskedImage(cell.get(), FTransparentColor);
      break;
  }
  FIndexes[State] = index;
  FGlyphBitmap->Dormant();
  return index;
}

// The image-list counterpart of BuildStateImage. One image index has no separate pressed picture,
// so down shares the up slot. A missing or empty list or an index out of range gives -1 before the
// key is touched.
Integer TJvxButtonGlyph::BuildListStateImage(uint8_t State, gui::TCustomImageList* Images, Integer ImageIndex) {
  if (State == kGlyphDown) State = kGlyphUp;
  if (State > kGlyphInactive) return -1;
  if (!Images || Images->Width() <= 0 || Images->Height() <= 0 || ImageIndex < 0 || ImageIndex >= Images->Count())
    return -1;
  const Integer w = Images->Width(), h = Images->Height();
  UseKey(KeyFor(Images, ImageIndex, w, h));
  if (FIndexes[State] >= 0) return FIndexes[State];
  TJvGlyphList* list = NeedList(w, h);
  rtl::TOwnedPtr<TBitmap> cell(NewCell(w, h));
  rtl::TOwnedPtr<TBitmap> mask;
  Integer index = -1;
  switch (State) {
    case kGlyphDisabled:
      DrawImageEmbossed(Images, cell->Canvas(), 0, 0, ImageIndex, gui::clBtnHighlight, gui::clBtnShadow, true);
      index = list->AddMaskedImage(cell.get(), TColor(RGBOf(gui::clBtnFace)));
      break;
    case kGlyphInactive:
      // The image is drawn over the button face first and greyed after. GrayPixel leaves face
      // pixels alone, so the face colour can still mask them out.
      Images->Draw(cell->Canvas(), 0, 0, ImageIndex);
      for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) cell->Canvas()->SetPixels(x, y, GrayPixel(cell->Canvas()->Pixels(x, y)));
      index = list->AddMaskedImage(cell.get(), gui::clBtnFace);
      break;
    case kGlyphUp:
    case kGlyphExclusive:
      Images->Draw(cell->Canvas(), 0, 0, ImageIndex);
      // A real mask from the image list is used here instead of a mask colour, so image pixels
      // that happen to have the button-face colour stay opaque.
      mask = rtl::CreateOwned<TBitmap>();
      mask->SetMonochrome(true);
      mask->SetSize(w, h);
      Images->Draw(mask->Canvas(), 0, 0, ImageIndex, gui::dsNormal, gui::itMask);
      index = list->AddImage(cell.get(), mask.get());
      break;
    default: break;
  }
  FIndexes[State] = index;
  return index;
}

// Shortens each line by itself to MaxWidth and strips trailing spaces and line breaks. The lines
// are views into Caption, so it may be overwritten only after the loop. Wrapped captions are left
// whole.
void TJvxButtonGlyph::FitCaption(TCanvas* Canvas, std::string& Caption, Integer MaxWidth) {
  if (FWordWrap) return;
  const std::vector<std::string_view> lines = rtl::TextLines(Caption);
  const HDC dc = Canvas->Handle();
  SelectObject(dc, Canvas->Font()->Handle());
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += ShortenWithEllipsis(std::string(lines[i]), dc, MaxWidth);
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r' || out.back() == '\n')) out.pop_back();
  Caption = out;
}

namespace {
// A rectangle and a point a caller gives, their coordinates taken within
// any window's range (far stays far), so that the layout's sums stay in
// range.
TRect WithinWindowRange(const TRect& R) {
  return {win::ClampWindowPosition(R.left), win::ClampWindowPosition(R.top), win::ClampWindowPosition(R.right),
          win::ClampWindowPosition(R.bottom)};
}
TPoint WithinWindowRange(TPoint P) { return {win::ClampWindowPosition(P.x), win::ClampWindowPosition(P.y)}; }
}  // namespace

void TJvxButtonGlyph::ComputeLayout(TCanvas* Canvas, const TRect& AClient, TPoint Offset, std::string& Caption,
                                    uint8_t Layout, Integer Margin, Integer Spacing, bool PopupArrow,
                                    gui::TCustomImageList* Images, Integer ImageIndex, UINT TextFlags,
                                    TPoint& GlyphPos, TRect& TextBounds) {
  const TRect Client = WithinWindowRange(AClient);
  Offset = WithinWindowRange(Offset);
  // A margin or spacing past any window's range is taken at that range (-1
  // stays automatic), so the layout's sums stay in range.
  if (Margin != -1) Margin = win::ClampWindowPosition(Margin);
  if (Spacing != -1) Spacing = win::ClampWindowPosition(Spacing);
  // Worked example, glyph on the left, centred text: client 100 wide, glyph 16, spacing 4,
  // automatic margin. The caption may take 100 - 16 - 4 = 80; if it measures 40, the total is 60,
  // the margin 50 - 30 = 20, and the text starts at 20 + 16 + 4 = 40.
  const Integer cw = Client.right - Client.left, ch = Client.bottom - Client.top;
  Integer gw = 0, gh = 0;
  // This test has to agree with the one in DrawGlyphAndCaptionEx, or the space would be measured
  // for one picture and another drawn.
  if (Images && Images->Width() > 0 && ImageIndex >= 0 && ImageIndex < Images->Count()) {
    gw = Images->Width();
    gh = Images->Height();
  } else if (FGlyphBitmap) {
    gw = FGlyphBitmap->Width() / FNumGlyphs;
    gh = FGlyphBitmap->Height();
  }
  const bool horizontal = Layout == kGlyphLeft || Layout == kGlyphRight;
  Integer mw, mh;
  if (horizontal) {
    mw = cw - gw;
    if (Margin != -1) mw -= Margin;
    if (Spacing != -1) mw -= Spacing;
    if (PopupArrow) mw -= 9;
    mh = ch;
  } else {
    mw = cw;
    mh = ch - gh;
    if (Margin != -1) mh -= Margin;
    if (Spacing != -1) mh -= Spacing;
  }
  mw = std::max<Integer>(0, mw);
  mh = std::max<Integer>(0, mh);
  FitCaption(Canvas, Caption, mw);
  Integer tw = 0, th = 0;
  if (!Caption.empty()) {
    TRect r = gui::Rect(0, 0, mw, 0);
    const HDC dc = Canvas->Handle();
    SelectObject(dc, Canvas->Font()->Handle());
    DrawTextOnDC(dc, Caption, r, TextFlags | DT_CALCRECT | DT_VCENTER | (FWordWrap ? DT_WORDBREAK : 0));
    tw = std::min(r.right - r.left, mw);
    th = std::min(r.bottom - r.top, mh);
  }
  // The arrow's room goes to the part it is drawn beside: the caption when the glyph is on the
  // left or absent, otherwise the glyph.
  if (PopupArrow) {
    if (gw == 0 || gh == 0 || Layout == kGlyphLeft) tw += 9;
    else if (gw > 0) gw += 6;
  }
  Integer gx = 0, gy = 0, tx = 0, ty = 0;
  if (horizontal) {
    gy = (ch - gh) / 2;
    ty = (ch - th) / 2;
  } else {
    gx = (cw - gw) / 2;
    tx = (cw - tw) / 2;
  }
  // Without DT_CENTER the parts move to an edge. In the side layouts the final switch overwrites
  // both values, and gx survives only as a possible automatic margin; above and below, gx and tx
  // stand.
  if (!(TextFlags & DT_CENTER)) {
    if (TextFlags & DT_RIGHT) {
      if (horizontal) gx = cw - gw - tw;
      tx = cw - tw;
    } else {
      if (horizontal) {
        gx = 0;
        tx = gw;
      } else {
        tx = 0;
      }
    }
  }
  // A lone part needs no gap. This also turns an automatic spacing into 0, so a lone 16-pixel
  // glyph in a width of 100 is centred at 50 - 8 = 42.
  if (tw == 0 || gw == 0) Spacing = 0;
  // Both automatic: the free space is split in three. With 100 - (16 + 40) = 44 left, margin and
  // spacing are 14 each and the remaining 16 falls on the far side.
  if (Margin == -1 && Spacing == -1) {
    const Integer total = horizontal ? gw + tw : gh + th;
    Margin = ((horizontal ? cw : ch) - total) / 3;
    Spacing = Margin;
  } else if (Margin == -1) {
    if (horizontal) {
      const Integer total = gw + Spacing + tw;
      if (TextFlags & DT_CENTER) Margin = cw / 2 - total / 2;
      else if (Layout == kGlyphRight) Margin = (TextFlags & DT_RIGHT) ? 0 : cw - tw - gw;
      else Margin = gx;
    } else {
      const Integer total = gh + Spacing + th;
      Margin = ch / 2 - total / 2;
    }
  } else if (Spacing == -1) {
    // Centres the caption in what the glyph leaves. With margin 4, glyph 16 and text 40 in 100,
    // the rest is 80 and the spacing 40 - 20 = 20.
    const Integer restX = cw - (Margin + gw), restY = ch - (Margin + gh);
    Spacing = horizontal ? restX / 2 - tw / 2 : restY / 2 - th / 2;
  }
  switch (Layout) {
    case kGlyphLeft:
      gx = Margin;
      tx = Margin + gw + Spacing;
      break;
    case kGlyphRight:
      gx = cw - Margin - gw;
      tx = gx - Spacing - tw;
      break;
    case kGlyphTop:
      gy = Margin;
      ty = Margin + gh + Spacing;
      break;
    default:
      gy = ch - Margin - gh;
      ty = gy - Spacing - th;
      break;
  }
  GlyphPos = {gx + Client.left + Offset.x, gy + Client.top + Offset.y};
  TextBounds = gui::Bounds(tx + Client.left + Offset.x, ty + Client.top + Offset.y, tw, th);
}

// Returns the size drawn, or {0, 0} if nothing was; the caller places the drop arrow by it.
TPoint TJvxButtonGlyph::DrawStateImage(TCanvas* Canvas, Integer X, Integer Y, uint8_t State) {
  if (!FGlyphBitmap || FGlyphBitmap->Empty()) return {0, 0};
  const Integer index = BuildStateImage(State);
  if (index < 0 || !FGlyphList) return {0, 0};
  FGlyphList->Draw(Canvas, X, Y, index);
  return {FGlyphList->Width(), FGlyphList->Height()};
}

TPoint TJvxButtonGlyph::DrawListImage(TCanvas* Canvas, Integer X, Integer Y, uint8_t State,
                                      gui::TCustomImageList* Images, Integer ImageIndex) {
  if (!Images || ImageIndex < 0 || ImageIndex >= Images->Count()) return {0, 0};
  // Only the inactive look needs a cached picture; the other states are drawn straight from the
  // image list.
  if (State == kGlyphDisabled) {
    if (FGrayNewStyle) Images->Draw(Canvas, X, Y, ImageIndex, false);
    else DrawImageEmbossed(Images, Canvas, X, Y, ImageIndex, gui::clBtnHighlight, gui::clBtnShadow, true);
  } else if (State == kGlyphInactive) {
    const Integer index = BuildListStateImage(State, Images, ImageIndex);
    if (index >= 0 && FGlyphList) FGlyphList->Draw(Canvas, X, Y, index);
  } else {
    Images->Draw(Canvas, X, Y, ImageIndex);
  }
  return {Images->Width(), Images->Height()};
}

void TJvxButtonGlyph::DrawCaptionText(TCanvas* Canvas, const std::string& Caption, TRect Rect, uint8_t State,
                                      UINT TextFlags) {
  const HDC dc = Canvas->Handle();
  SelectObject(dc, Canvas->Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  // Word breaking must match ComputeLayout, or the text would wrap differently from the bounds
  // measured for it.
  const UINT flags = TextFlags | DT_VCENTER | (FWordWrap ? DT_WORDBREAK : 0);
  if (State == kGlyphDisabled) {
    // Disabled text is drawn twice: a highlight copy one pixel right and down, then the shadow
    // copy over it at the true place. The transparent background keeps the second from wiping out
    // the first.
    OffsetRect(&Rect, 1, 1);
    SetTextColor(dc, gui::ColorToRGB(gui::clBtnHighlight));
    DrawTextOnDC(dc, Caption, Rect, flags);
    OffsetRect(&Rect, -1, -1);
    SetTextColor(dc, gui::ColorToRGB(gui::clBtnShadow));
  } else {
    SetTextColor(dc, gui::ColorToRGB(Canvas->Font()->Color()));
  }
  DrawTextOnDC(dc, Caption, Rect, flags);
}

void TJvxButtonGlyph::DrawDropArrow(TCanvas* Canvas, Integer X, Integer Y, uint8_t State) {
  X = win::ClampWindowPosition(X);
  Y = win::ClampWindowPosition(Y);
  // Four rows of 7, 5, 3 and 1 pixels, pointing down. For x = 10, y = 20 they run from 10..16 on
  // row 19 to the single pixel 13 on row 22.
  auto arrow = [&](Integer x, Integer y, TColor c) {
    for (Integer i = x; i <= x + 6; ++i) Canvas->SetPixels(i, y - 1, c);
    for (Integer i = x + 1; i <= x + 5; ++i) Canvas->SetPixels(i, y, c);
    for (Integer i = x + 2; i <= x + 4; ++i) Canvas->SetPixels(i, y + 1, c);
    Canvas->SetPixels(x + 3, y + 2, c);
  };
  if (State == kGlyphDisabled) {
    arrow(X + 1, Y + 1, gui::clBtnHighlight);
    arrow(X, Y, gui::clBtnShadow);
  } else {
    arrow(X, Y, gui::clBtnText);
  }
}

TRect TJvxButtonGlyph::DrawGlyphAndCaption(TCanvas* Canvas, const TRect& Client, TPoint Offset,
                                           const std::string& Caption, uint8_t Layout, Integer Margin,
                                           Integer Spacing, bool PopupArrow, uint8_t State, UINT TextFlags) {
  return DrawGlyphAndCaptionEx(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, PopupArrow, nullptr, -1,
                               State, TextFlags);
}

TRect TJvxButtonGlyph::DrawGlyphAndCaptionEx(TCanvas* Canvas, const TRect& Client, TPoint Offset,
                                             const std::string& Caption, uint8_t Layout, Integer Margin,
                                             Integer Spacing, bool PopupArrow, gui::TCustomImageList* Images,
                                             Integer ImageIndex, uint8_t State, UINT TextFlags) {
  // ComputeLayout may shorten the caption, so it works on a copy, and that copy is what gets
  // drawn.
  std::string caption = Caption;
  TPoint glyph;
  TRect text;
  ComputeLayout(Canvas, Client, Offset, caption, Layout, Margin, Spacing, PopupArrow, Images, ImageIndex, TextFlags,
                glyph, text);
  const bool useList = Images && ImageIndex >= 0 && ImageIndex < Images->Count() && Images->Width() > 0;
  const TPoint drawn = useList ? DrawListImage(Canvas, glyph.x, glyph.y, State, Images, ImageIndex)
                               : DrawStateImage(Canvas, glyph.x, glyph.y, State);
  DrawCaptionText(Canvas, caption, text, State, TextFlags);
  if (PopupArrow) {
    const bool hasGlyph = (FGlyphBitmap && FGlyphBitmap->Width() > 0) || drawn.x > 0;
    if (Layout != kGlyphLeft && hasGlyph) {
      DrawDropArrow(Canvas, glyph.x + drawn.x + 1, glyph.y + drawn.y / 2, State);
    } else {
      const TRect client = WithinWindowRange(Client);
      // With no caption the 7-pixel arrow is centred in the client: for 0..21 it starts at (21 -
      // 7) / 2 = 7.
      const Integer x = !caption.empty() ? text.right + 3 : (client.left + client.right - 7) / 2;
      DrawDropArrow(Canvas, x, text.top + (text.bottom - text.top) / 2, State);
    }
  }
  return text;
}

// Nothing to set up, as the cache is made when a glyph first needs it.
void InitializeJvButtonGlyph() {}

void FinalizeJvButtonGlyph() {
  if (gCache) FreeAndNil(gCache);
}

}  // namespace controls
