/*
 * Supplies painting, font, reference and streaming helpers to the controls. The disabled-image
 * functions share one path: the picture is drawn on a white scratch bitmap, reduced to a 1-bit
 * mask, and a solid brush is blitted through that mask, first one pixel down and right for the
 * highlight if wanted, then in place for the shadow. Painting on a parent's or sibling's behalf
 * works by shifting the origin of the device context and sending that control its own paint
 * messages. TJvPicture reads two stream layouts but writes only the framework's.
 */
#include "controls/JvLibUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/JvSupportUtils.h"
#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvPicture)

namespace controls {

using namespace win;

namespace {
// 0x00RRGGBB (how bitmaps report pixels) as a colour value 0x00BBGGRR.
COLORREF SwapRB(uint32_t rgb) { return COLORREF(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); }
}  // namespace

namespace {

// The letters give the operation in reverse Polish order: D xor (S and (P xor D)). Where the
// source is white the brush is painted, and where it is black the destination stays.
constexpr DWORD kRopDSPDxax = 0x00E20746;

COLORREF RGBOf(TColor c) { return gui::ColorToRGB(c); }
// A colour value holds red in its lowest byte: 0x00112233 gives R 0x33, G 0x22 and B 0x11.
int R(COLORREF c) { return int(c & 0xFF); }
int G(COLORREF c) { return int((c >> 8) & 0xFF); }
int B(COLORREF c) { return int((c >> 16) & 0xFF); }

// Sets and clears the control state flag while a copy is painted.
struct TPaintCopyScope {
  TControl* C;
  // The destructor clears the flag without regard to its earlier state, so scopes on the same
  // control must not be nested.
  explicit TPaintCopyScope(TControl* c) : C(c) {
    C->SetControlState(C->ControlState() + gui::TControlState{gui::csPaintCopy});
  }
  ~TPaintCopyScope() { C->SetControlState(C->ControlState() - gui::TControlState{gui::csPaintCopy}); }
};

// A scratch bitmap of the given size and 32-bit pixels.
rtl::TOwnedPtr<TBitmap> NewBitmap(Integer W, Integer H, TColor Fill) {
  // The owning pointer frees the bitmap if a later drawing step throws; functions that return a
  // bitmap hand it over with release().
  auto b = rtl::CreateOwned<TBitmap>();
  b->SetPixelFormat(gui::pf32bit);
  b->SetSize(W, H);
  b->Canvas()->Brush()->SetColor(Fill);
  b->Canvas()->FillRect(gui::Rect(0, 0, W, H));
  return b;
}

// Paints Brush into Dest wherever Shape (a bitmap whose non-white pixels
// form the shape) has a pixel, moved by (Dx, Dy); the mask blit with
// DSPDxax, text white and background black, as the system does.
void PaintShape(TCanvas* Dest, Integer X, Integer Y, TBitmap* Shape, TColor Brush) {
  HDC dc = Dest->Handle();
  // In a blit from 1-bit to colour, black mask pixels take the text colour and white ones the
  // background colour. These settings therefore turn the black shape into white source pixels, the
  // ones the raster operation paints.
  const COLORREF oldText = SetTextColor(dc, 0xFFFFFF);
  const COLORREF oldBk = SetBkColor(dc, 0x000000);
  Dest->Brush()->SetColor(Brush);
  Dest->Brush()->SetStyle(gui::bsSolid);
  HGDIOBJ oldBrush = SelectObject(dc, Dest->Brush()->Handle());
  BitBlt(dc, X, Y, Shape->Width(), Shape->Height(), Shape->Canvas()->Handle(), 0, 0, kRopDSPDxax);
  // The canvas's brush handle must not stay selected, since the next change to that brush may
  // replace it.
  SelectObject(dc, oldBrush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
}

// A 1-bit copy of Source where pixels of White stay white and every other
// colour turns black.
rtl::TOwnedPtr<TBitmap> MonochromeOf(TBitmap* Source, COLORREF White) {
  auto mono = rtl::CreateOwned<TBitmap>();
  mono->SetPixelFormat(gui::pf1bit);
  mono->SetSize(Source->Width(), Source->Height());
  HDC src = Source->Canvas()->Handle();
  // In a blit from colour to 1-bit, pixels equal to the source's background colour become white
  // and the rest black, so this setting alone chooses the mask.
  const COLORREF oldBk = SetBkColor(src, White);
  BitBlt(mono->Canvas()->Handle(), 0, 0, Source->Width(), Source->Height(), src, 0, 0, SRCCOPY);
  SetBkColor(src, oldBk);
  return mono;
}

}  // namespace

void PaintParentBackground(TControl* Control, TCanvas* Canvas) {
  gui::TWinControl* parent = Control->Parent();
  if (!parent) return;
  HDC dc = Canvas->Handle();
  {
    // Ends with this block, before the siblings are painted under flags of their own.
    TPaintCopyScope flag(parent);
    const int saved = SaveDC(dc);
    rtl::TFinally restore([&] { RestoreDC(dc, saved); });
    POINT old;
    // Shifts the parent's coordinates so that the control's corner falls on the canvas origin: for
    // a control at (30, 20), the parent's point (30, 20) is drawn at (0, 0).
    OffsetViewportOrgEx(dc, -Control->Left(), -Control->Top(), &old);
    const TRect client = parent->ClientRect();
    // Set after the shift, as the client rectangle is in the parent's coordinates. RestoreDC later
    // undoes both.
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    parent->Perform(WM_ERASEBKGND, WPARAM(dc), 0);
    parent->Perform(WM_PAINT, WPARAM(dc), 0);
  }
  const TRect self = Control->BoundsRect();
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    // Controls that come later in the list lie above this one, so the walk ends here.
    if (c == Control) break;
    TRect overlap;
    const TRect other = c->BoundsRect();
    if (!c->Visible() || !IntersectRect(&overlap, &self, &other)) continue;
    TPaintCopyScope flag(c);
    const int saved = SaveDC(dc);
    rtl::TFinally restore([&] { RestoreDC(dc, saved); });
    // A sibling at left 50 beside a control at left 30 is drawn from x = 20.
    OffsetViewportOrgEx(dc, c->Left() - Control->Left(), c->Top() - Control->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, WPARAM(dc), 0);
  }
}

void BlitWithKeyColor(TCanvas* Canvas, Integer DstX, Integer DstY, Integer DstW, Integer DstH, TBitmap* Bitmap,
                      Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, TColor KeyColor) {
  if (!Bitmap || Bitmap->Empty()) return;
  if (DstW < 1) DstW = Bitmap->Width();
  if (DstH < 1) DstH = Bitmap->Height();
  // One missing source size selects the whole bitmap, and the given source corner is dropped with
  // it.
  if (SrcW < 1 || SrcH < 1) {
    SrcX = SrcY = 0;
    SrcW = Bitmap->Width();
    SrcH = Bitmap->Height();
  }
  HDC dst = Canvas->Handle();
  const bool mono = Bitmap->Monochrome();
  // Shrinking in this mode drops lines instead of combining them, which would blend key-coloured
  // pixels into colours that no longer match the key. Monochrome bitmaps keep the mode already
  // set.
  const int oldMode = mono ? 0 : SetStretchBltMode(dst, STRETCH_DELETESCANS);
  gui::TBitmapCanvas* src = Bitmap->Canvas();
  src->Lock();
  const rtl::TNotifyEvent change = Bitmap->OnChange();
  // The handler is detached while the bitmap's canvas is in use, so the blit cannot set off a
  // change event; the restore step puts it back even after an exception.
  Bitmap->SetOnChange(nullptr);
  rtl::TFinally restore([&] {
    Bitmap->SetOnChange(change);
    src->Unlock();
    if (!mono) SetStretchBltMode(dst, oldMode);
  });
  if (KeyColor == gui::clNone) {
    StretchBlt(dst, DstX, DstY, DstW, DstH, src->Handle(), SrcX, SrcY, SrcW, SrcH, DWORD(Canvas->CopyMode()));
  } else {
    COLORREF key;
    // PixelRGB reports red in the high byte, whereas TransparentBlt expects it in the low one,
    // hence the swap for the bottom-left pixel. The other colours are resolved from system colours
    // first and cut to 24 bits.
    if (mono) key = 0xFFFFFF;
    else if (KeyColor == gui::clDefault) key = SwapRB(Bitmap->PixelRGB(0, Bitmap->Height() - 1));
    else key = RGBOf(KeyColor) & 0xFFFFFF;
    TransparentBlt(dst, DstX, DstY, DstW, DstH, src->Handle(), SrcX, SrcY, SrcW, SrcH, key);
  }
}

void DrawWithKeyColor(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap, TColor KeyColor) {
  BlitWithKeyColor(Canvas, X, Y, Bitmap->Width(), Bitmap->Height(), Bitmap, 0, 0, Bitmap->Width(), Bitmap->Height(),
                   KeyColor);
}

TBitmap* MakeEmbossedBitmap(TBitmap* Bitmap, TColor BackColor) {
  const Integer w = Bitmap->Width(), h = Bitmap->Height();
  rtl::TOwnedPtr<TBitmap> result = NewBitmap(w, h, BackColor);
  rtl::TOwnedPtr<TBitmap> scratch = NewBitmap(w, h, gui::clWhite);
  // Pixels of BackColor are skipped and leave the scratch white, so they drop out of the shape, as
  // do pixels that are white in the picture itself.
  DrawWithKeyColor(scratch->Canvas(), 0, 0, Bitmap, BackColor);
  rtl::TOwnedPtr<TBitmap> mono = MonochromeOf(scratch.get(), 0xFFFFFF);
  // The highlight goes first so that the shadow covers it where they overlap, leaving only a lit
  // edge at the lower right.
  PaintShape(result->Canvas(), 1, 1, mono.get(), gui::clBtnHighlight);
  PaintShape(result->Canvas(), 0, 0, mono.get(), gui::clBtnShadow);
  return result.release();
}

TBitmap* MakeOutlineEmbossedBitmap(TBitmap* Bitmap, TColor OutlineColor, TColor BackColor, TColor HighlightColor,
                                   TColor ShadowColor, bool DrawHighlight) {
  const Integer w = Bitmap->Width(), h = Bitmap->Height();
  rtl::TOwnedPtr<TBitmap> scratch = NewBitmap(w, h, gui::clWhite);
  if (Bitmap->Monochrome()) {
    // A monochrome bitmap is made colour first: white font and brush.
    HDC dc = scratch->Canvas()->Handle();
    SetTextColor(dc, 0xFFFFFF);
    SetBkColor(dc, 0xFFFFFF);
  }
  scratch->Canvas()->Draw(0, 0, Bitmap);
  // The outline colour's pixels are the shape: they turn white, then the
  // shape is painted where the monochrome copy is white.
  rtl::TOwnedPtr<TBitmap> mono = MonochromeOf(scratch.get(), RGBOf(OutlineColor) & 0xFFFFFF);
  rtl::TOwnedPtr<TBitmap> result = NewBitmap(w, h, BackColor);
  HDC dc = result->Canvas()->Handle();
  auto paint = [&](Integer x, Integer y, TColor c) {
    // The opposite of PaintShape's colours: here the white mask pixels are the shape, so white
    // must stay white in the source for the brush to reach them.
    const COLORREF oldText = SetTextColor(dc, 0x000000);
    const COLORREF oldBk = SetBkColor(dc, 0xFFFFFF);
    result->Canvas()->Brush()->SetColor(c);
    HGDIOBJ oldBrush = SelectObject(dc, result->Canvas()->Brush()->Handle());
    BitBlt(dc, x, y, w, h, mono->Canvas()->Handle(), 0, 0, kRopDSPDxax);
    SelectObject(dc, oldBrush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
  };
  if (DrawHighlight) paint(1, 1, HighlightColor);
  paint(0, 0, ShadowColor);
  return result.release();
}

TBitmap* MakeClassicDisabledBitmap(TBitmap* Bitmap, TColor OutlineColor) {
  return MakeOutlineEmbossedBitmap(Bitmap, OutlineColor, gui::clBtnFace, gui::clBtnHighlight, gui::clBtnShadow, true);
}

void DrawImageEmbossed(gui::TCustomImageList* Images, TCanvas* Canvas, Integer X, Integer Y, Integer Index,
                       TColor HighlightColor, TColor ShadowColor, bool DrawHighlight) {
  rtl::TOwnedPtr<TBitmap> scratch = NewBitmap(Images->Width(), Images->Height(), gui::clWhite);
  const TColor oldBrush = Canvas->Brush()->Color();
  // PaintShape changes the canvas brush, so the caller's brush colour is put back on every way
  // out.
  rtl::TFinally restore([&] { Canvas->Brush()->SetColor(oldBrush); });
  Images->Draw(scratch->Canvas(), 0, 0, Index, gui::dsNormal, gui::itMask);
  rtl::TOwnedPtr<TBitmap> mono = MonochromeOf(scratch.get(), 0xFFFFFF);
  // Within any window's range, so the highlight's place one pixel on stays
  // inside the integers (far stays far).
  X = win::ClampWindowPosition(X);
  Y = win::ClampWindowPosition(Y);
  if (DrawHighlight) PaintShape(Canvas, X + 1, Y + 1, mono.get(), HighlightColor);
  PaintShape(Canvas, X, Y, mono.get(), ShadowColor);
}

TBitmap* MakeCheckerBitmap(TColor Color1, TColor Color2) {
  // Starts out filled with Color1, so the loop sets only the Color2 pixels: (0, 0) and (1, 1)
  // change, (1, 0) does not. The caller owns the result.
  rtl::TOwnedPtr<TBitmap> b = NewBitmap(8, 8, Color1);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x)
      if ((x & 1) == (y & 1)) b->Canvas()->SetPixels(x, y, Color2);
  return b.release();
}

void FillGradient(TCanvas* Canvas, const TRect& Rect, TColor StartColor, TColor EndColor, Integer Direction,
                  Integer Colors) {
  // Only two missing colours cancel the fill.
  if (StartColor == gui::clNone && EndColor == gui::clNone) return;
  Canvas->Lock();
  rtl::TFinally unlock([&] { Canvas->Unlock(); });
  HDC dc = Canvas->Handle();
  if (IsRectEmpty(&Rect) && GetMapMode(dc) == MM_TEXT) return;
  COLORREF start = RGBOf(StartColor) & 0xFFFFFF, end = RGBOf(EndColor) & 0xFFFFFF;
  // The reversed directions become the forward ones with the colours exchanged, so the code below
  // deals with 0 and 2 only.
  if (Direction == 1 || Direction == 3) {
    std::swap(start, end);
    Direction -= 1;
  }
  Canvas->Brush()->SetStyle(gui::bsSolid);
  if (Colors < 2 || start == end) {
    Canvas->Brush()->SetColor(TColor(start));
    Canvas->FillRect(Rect);
  } else {
    const bool vertical = Direction == 0;
    // In 64 bits: a rectangle from one end of the integers to the other is
    // wider than an int holds.
    const int64_t extent = vertical ? int64_t(Rect.bottom) - Rect.top : int64_t(Rect.right) - Rect.left;
    // At most 255 bands: the count is clamped to that before anything
    // narrower could wrap it (256 would become none).
    const int64_t steps = std::clamp<int64_t>(std::min<int64_t>(Colors, extent), 2, 255);
    // With an extent of 100 and 32 colours, each band is 100 / 32 = 3 wide and together they cover
    // 96.
    const int64_t band = extent / steps;
    auto channel = [&](int a, int b, int64_t i) {
      // Dividing by steps - 1 makes the last band land exactly on the end colour: from 0 to 255 in
      // 4 steps gives 0, 85, 170, 255. There are at least 2 steps, so the divisor is never 0.
      return int(std::lround(double(a) + double(i) * double(b - a) / double(steps - 1)));
    };
    auto fill = [&](int64_t from, int64_t to, COLORREF c) {
      // Every band lies inside the rectangle, so inside the integers.
      const Integer f = Integer(from), t = Integer(to);
      Canvas->Brush()->SetColor(TColor(c));
      Canvas->FillRect(vertical ? gui::Rect(Rect.left, f, Rect.right, t) : gui::Rect(f, Rect.top, t, Rect.bottom));
    };
    const int64_t origin = vertical ? Rect.top : Rect.left;
    // An extent of 1 still counts 2 steps, so the bands have no width and the remainder below does
    // all the painting.
    if (band > 0)
      for (int64_t i = 0; i < steps; ++i) {
        const COLORREF c = COLORREF(channel(R(start), R(end), i)) | COLORREF(channel(G(start), G(end), i)) << 8 |
                           COLORREF(channel(B(start), B(end), i)) << 16;
        fill(origin + i * band, origin + (i + 1) * band, c);
      }
    const int64_t rest = extent % steps;
    // What the whole bands leave over takes the end colour: 4 units in the example of 100 and 32.
    if (rest > 0) fill(origin + extent - rest, origin + extent, end);
  }
}

bool ThreadOwnsActiveWindow() {
  struct TSearch {
    HWND Active;
    bool Found = false;
  } search{GetActiveWindow()};
  if (!search.Active) return false;
  // GetActiveWindow answers for the thread's input queue, which attached threads can share, so the
  // window is looked for among this thread's own. The callback returns FALSE at the match to stop
  // the search.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) {
        auto* s = reinterpret_cast<TSearch*>(p);
        if (h == s->Active) {
          s->Found = true;
          return BOOL(FALSE);
        }
        return BOOL(TRUE);
      },
      LPARAM(&search));
  return search.Found;
}

void FollowTrackFont(gui::TFont* TrackFont, gui::TFont* Font, TJvTrackFontOptions Options) {
  // Without hoFollowFont nothing is copied, whatever the preserve options say; with it, each
  // preserve option holds back one attribute.
  if (!Options.Contains(hoFollowFont) || !TrackFont || !Font) return;
  if (!Options.Contains(hoPreserveCharSet)) TrackFont->SetCharset(Font->Charset());
  if (!Options.Contains(hoPreserveColor)) TrackFont->SetColor(Font->Color());
  if (!Options.Contains(hoPreserveHeight)) TrackFont->SetHeight(Font->Height());
  if (!Options.Contains(hoPreserveName)) TrackFont->SetName(Font->Name());
  if (!Options.Contains(hoPreservePitch)) TrackFont->SetPitch(Font->Pitch());
  if (!Options.Contains(hoPreserveStyle)) TrackFont->SetStyle(Font->Style());
}

WNDPROC JvMakeObjectInstance(const TWndMethod& Method) { return MakeObjectInstance(Method); }

// Releases a procedure made by JvMakeObjectInstance. Clearing the caller's variable makes a second
// call do nothing; windows must have stopped using the procedure by then.
void JvFreeObjectInstance(WNDPROC& Proc) {
  if (!Proc) return;
  FreeObjectInstance(Proc);
  Proc = nullptr;
}

bool ReplaceReference(rtl::TComponent* Owner, rtl::TComponent* NewComponent, rtl::TComponent*& Field) {
  // Setting the same component again returns before the notification is touched.
  if (Field == NewComponent || !Owner) return false;
  // The old component is deregistered while Field still points to it, and the new one is
  // registered after it is stored. Either may be null.
  if (Field) Field->RemoveFreeNotification(Owner);
  Field = NewComponent;
  if (Field) Field->FreeNotification(Owner);
  return true;
}

// ---- TJvPicture ----

void TJvPicture::DefineProperties(rtl::TFiler* Filer) {
  // A picture without a graphic, or with an empty one, writes no Data at all.
  const bool hasData = Graphic() && !Graphic()->Empty();
  Filer->DefineBinaryProperty("Data", [this](rtl::TStream* s) { ReadJvData(s); },
                              [this](rtl::TStream* s) { WriteData(s); }, hasData);
}

// The framework's form starts with the length of a class name; the older
// one with the 4-byte size of a bitmap, whose first byte is above 0x3F.
void TJvPicture::ReadJvData(rtl::TStream* Stream) {
  const rtl::Int64 start = Stream->Position();
  uint8_t first = 0;
  // A name length such as 7, for TBitmap, goes on to the framework's reader. An empty stream fails
  // the first test and goes there as well.
  if (Stream->Read(&first, 1) == 1 && first > 0x3F) {
    // The byte just examined is part of the size, so reading starts over from the beginning.
    Stream->SetPosition(start);
    uint8_t size[4];
    // The size is only stepped over; the bitmap loader reads on from the data behind it.
    Stream->ReadBuffer(size, 4);
    Bitmap()->LoadFromStream(Stream);
    return;
  }
  // ReadData expects the length byte too, so the peek is undone.
  Stream->SetPosition(start);
  ReadData(Stream);
}

void InitializeJvLibUtils() {
  // Without a screen object there is nowhere to register cursors.
  if (!gui::Screen) return;
  try {
    // The library's numbers are given the framework's existing drag cursors, so controls can use
    // them without cursor resources of their own.
    gui::Screen->SetCursors(crJvMultiDragLink, gui::Screen->Cursors(gui::crMultiDrag));
    gui::Screen->SetCursors(crJvDragLink, gui::Screen->Cursors(gui::crDrag));
    gui::Screen->SetCursors(crJvMultiDragAlt, gui::Screen->Cursors(gui::crMultiDrag));
    gui::Screen->SetCursors(crJvMultiDragLinkAlt, gui::Screen->Cursors(gui::crMultiDrag));
  } catch (const std::exception&) {
    // The cursors are a convenience: start-up goes on without them.
  }
}

void FinalizeJvLibUtils() {}

}  // namespace controls
