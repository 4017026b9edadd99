/*
 * Holds the images behind one system handle, FHandle, which Handle() creates on first use and
 * which is dropped when the width, height or mask setting changes, since those are fixed at
 * creation. Methods that alter the images work on that handle and then call Change(), which tells
 * the registered TChangeLink objects first and the list's own OnChange last. Between BeginUpdate()
 * and EndUpdate() such notices are held back and merged into one. Drawing passes from Draw() to
 * the virtual DoDraw(), and form streaming stores the images as one wide strip. The drag class
 * adds only the state of a drag, and InitializeImgList() registers TImageList and its properties.
 */
#include "platform/framework/ImgList.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/gdi/SysColors.h"

RTL_IMPLEMENT_CLASS(gui::TChangeLink)
RTL_IMPLEMENT_CLASS(gui::TCustomImageList)
RTL_IMPLEMENT_CLASS(gui::TDragImageList)
RTL_IMPLEMENT_CLASS(gui::TImageList)

namespace gui {

using namespace win;

const rtl::TTypeInfo* TypeInfoOf(TDrawingStyle) {
  // Indexed by the enum's value, so the names must stay in the order of TDrawingStyle: dsNormal is
  // 2 and finds the third name.
  static constexpr const char* kNames[] = {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TDrawingStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TImageType) {
  static constexpr const char* kNames[] = {"itImage", "itMask"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TImageType", kNames);
  return &kInfo;
}

// --------------------------------------------------------------- TChangeLink

void TChangeLink::Destruct() {
  // Takes this link out of the list's FClients, which holds plain pointers; otherwise the list's
  // next Change() would reach a destroyed link.
  if (FSender) FSender->UnRegisterChanges(this);
  inherited::Destruct();
}

void TChangeLink::Change() {
  // Handlers receive the image list as their sender, not the link.
  if (FOnChange) FOnChange(FSender);
}

// ---------------------------------------------------------- TCustomImageList

void TCustomImageList::Destruct() {
  while (!FClients.empty()) UnRegisterChanges(FClients.back());
  // The links are detached before this point. The loop above ends because UnRegisterChanges()
  // erases the entry it is given, and each link's sender is cleared, so a link that outlives the
  // list does not call back into it.
  FreeHandle();
  inherited::Destruct();
}

void TCustomImageList::FreeHandle() {
  // A shared handle belongs to someone else, so it is only forgotten here. In both cases the next
  // call to Handle() starts a new, empty list.
  if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
  FHandle = nullptr;
}

void TCustomImageList::CreateImageList() {
  // Size and mask support are settled here for the life of the handle. FAllocBy serves as both the
  // initial capacity and the growth step, so a later change to it counts only from the next
  // creation.
  FHandle = ImageList_Create(FWidth, FHeight, ILC_COLOR32 | (FMasked ? ILC_MASK : 0), FAllocBy, FAllocBy);
  if (!FHandle) throw rtl::EInvalidOperation("Invalid image size");
  if (FBkColor != clNone) ImageList_SetBkColor(FHandle, ColorToRGB(FBkColor));
}

HIMAGELIST TCustomImageList::Handle() {
  // Methods that add images come through here, while Count() and the drawing code test FHandle
  // directly and so never create a list just to find it empty.
  if (!FHandle) CreateImageList();
  return FHandle;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
  // Runs before the new value is stored, so FShareImages as it stands now decides whether the old
  // handle is destroyed.
  FreeHandle();
  FHandle = Value;
  if (Value) {
    int w = 0, h = 0;
    // The list takes its size from the handle it is given. A null handle leaves the width and
    // height as they were.
    ImageList_GetIconSize(Value, &w, &h);
    FWidth = w;
    FHeight = h;
  }
  Change();
}

Integer TCustomImageList::Count() const { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

void TCustomImageList::CheckIndex(Integer Index) const {
  // With no handle Count() is 0 and every index is refused, so callers that get past this check
  // may use FHandle directly.
  if (Index < 0 || Index >= Count()) throw rtl::EInvalidOperation("Invalid ImageList Index");
}

void TCustomImageList::SetWidth(Integer Value) {
  // More than a shortcut: going on would drop the handle, and the images with it, for a size that
  // has not changed. A real change of width loses the images; they are not rescaled.
  if (Value == FWidth) return;
  FWidth = Value;
  FreeHandle();
  Change();
}

void TCustomImageList::SetHeight(Integer Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  FreeHandle();
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  FBkColor = Value;
  // The background colour can be changed on a live handle, so the images stay, unlike with a new
  // width, height or mask setting.
  if (FHandle) ImageList_SetBkColor(FHandle, Value == clNone ? CLR_NONE : ColorToRGB(Value));
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == FDrawingStyle) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (Value == FImageType) return;
  FImageType = Value;
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  // The mask is a creation flag of the system list, so switching it means starting again without
  // the images.
  FreeHandle();
  Change();
}

void TCustomImageList::Assign(rtl::TPersistent* Source) {
  if (auto* src = dynamic_cast<TCustomImageList*>(Source)) {
    // From itself it has what it would copy: its images stay its own, or
    // shared as they were.
    if (src == this) return;
    // The images are taken before this list lets go of its own, which may
    // be the source's.
    HIMAGELIST images = src->FHandle ? ImageList_Duplicate(src->FHandle) : nullptr;
    BeginUpdate();
    // Must come before FShareImages is cleared below, or a handle that was only shared would be
    // destroyed as if it were owned.
    FreeHandle();
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    FMasked = src->FMasked;
    FBkColor = src->FBkColor;
    FBlendColor = src->FBlendColor;
    FDrawingStyle = src->FDrawingStyle;
    FImageType = src->FImageType;
    if (images) {
      FHandle = images;
      // The duplicate belongs to this list, whatever the sharing state was before.
      FShareImages = false;
    }
    // Still inside the update, so the links hear of the assignment once, from EndUpdate(), when
    // all the fields are in place.
    Change();
    EndUpdate();
    return;
  }
  inherited::Assign(Source);
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image) return -1;
  const Integer result = ImageList_Add(Handle(), Image->Handle(), Mask ? Mask->Handle() : nullptr);
  Change();
  return result;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image) return -1;
  // The mask in the top byte strips any flag bits and leaves a plain RGB value for the key colour.
  if (MaskColor == clDefault) MaskColor = Image->TransparentColor() & 0xFFFFFF;
  // A list without masks has nowhere to keep transparency, so the key colour is ignored there.
  const Integer result = FMasked ? ImageList_AddMasked(Handle(), Image->Handle(), ColorToRGB(MaskColor))
                                 : ImageList_Add(Handle(), Image->Handle(), nullptr);
  Change();
  return result;
}

Integer TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->Empty()) return -1;
  auto bmp = rtl::CreateOwned<TBitmap>();
  auto mask = rtl::CreateOwned<TBitmap>();
  // The copy loop below writes four bytes per pixel, which this format must match.
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(FWidth, FHeight);
  mask->SetMonochrome(true);
  mask->SetSize(FWidth, FHeight);
  const win::TIconImage* img = nullptr;
  if (Image->Handle()) img = win::IconImage(Image->Handle());
  if (img) {
    // The icon's pixels, scaled by nearest neighbour; alpha 0 is masked.
    for (Integer y = 0; y < FHeight; ++y) {
      uint8_t* row = bmp->ScanLine(y);
      uint8_t* m = mask->ScanLine(y);
      for (Integer x = 0; x < FWidth; ++x) {
        // Scales by integer division: from a 32-pixel icon to a 16-pixel list, x = 5 reads column
        // 5 * 32 / 16 = 10.
        const uint32_t p = img->Pixels[size_t(y * img->Height / FHeight) * size_t(img->Width) +
                                       size_t(x * img->Width / FWidth)];
        std::memcpy(row + x * 4, &p, 4);
        // Monochrome rows hold eight pixels a byte, leftmost in the high bit: x = 10 sets 0x80 >>
        // 2 = 0x20 in byte 1.
        if ((p >> 24) == 0) m[x >> 3] |= uint8_t(0x80 >> (x & 7));
      }
    }
  }
  return Add(bmp.get(), mask.get());
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
  if (!Value) return;
  auto bmp = rtl::CreateOwned<TBitmap>();
  // Counted once: a list adding its own images grows as it reads them.
  const Integer count = Value->Count();
  for (Integer i = 0; i < count; ++i) {
    // The image arrives already painted on the background colour, so its mask is not carried over;
    // AddMasked() derives a new one from the bitmap's transparent colour. Each pass also calls
    // Change(), so callers adding many images may want BeginUpdate() around this.
    Value->GetBitmap(i, bmp.get());
    AddMasked(bmp.get(), clDefault);
  }
}

void TCustomImageList::Clear() {
  // Empties the system list but keeps the handle, so size, mask setting and sharing are
  // unaffected.
  if (FHandle) ImageList_RemoveAll(FHandle);
  Change();
}

void TCustomImageList::Delete(Integer Index) {
  CheckIndex(Index);
  ImageList_Remove(FHandle, Index);
  Change();
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index);
  // Mask may be null, but Image is used unchecked and must not be.
  ImageList_Replace(FHandle, Index, Image->Handle(), Mask ? Mask->Handle() : nullptr);
  Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index);
  // Add at the end, then move the new image into place.
  BeginUpdate();
  // The system list builds the mask from the key colour as it adds. With five images and Index 2,
  // the new one becomes 5, is copied over 2 and is then removed, leaving five again. A null
  // NewImage gives -1 and replaces nothing.
  const Integer added = AddMasked(NewImage, MaskColor);
  if (added >= 0) {
    auto* bmp = rtl::Create<TBitmap>();
    auto* msk = rtl::Create<TBitmap>();
    IMAGEINFO info;
    ImageList_GetImageInfo(FHandle, added, &info);
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(FWidth, FHeight);
    msk->SetMonochrome(true);
    msk->SetSize(FWidth, FHeight);
    ImageList_Draw(FHandle, added, bmp->Canvas()->Handle(), 0, 0, ILD_IMAGE);
    ImageList_Draw(FHandle, added, msk->Canvas()->Handle(), 0, 0, ILD_MASK);
    ImageList_Replace(FHandle, Index, bmp->Handle(), FMasked ? msk->Handle() : nullptr);
    ImageList_Remove(FHandle, added);
    bmp->Free();
    msk->Free();
  }
  Change();
  EndUpdate();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  const Integer n = Count();
  BeginUpdate();
  // Ends the update on every way out, including an exception while the bitmaps are being made.
  rtl::TFinally updated([this] { EndUpdate(); });
  {
    std::vector<rtl::TOwnedPtr<TBitmap>> images, masks;
    for (Integer i = 0; i < n; ++i) {
      TBitmap* b = images.emplace_back(rtl::Create<TBitmap>()).get();
      TBitmap* m = masks.emplace_back(rtl::Create<TBitmap>()).get();
      b->SetPixelFormat(pf32bit);
      b->SetSize(FWidth, FHeight);
      m->SetMonochrome(true);
      m->SetSize(FWidth, FHeight);
      ImageList_Draw(FHandle, i, b->Canvas()->Handle(), 0, 0, ILD_IMAGE);
      ImageList_Draw(FHandle, i, m->Canvas()->Handle(), 0, 0, ILD_MASK);
    }
    rtl::TOwnedPtr<TBitmap> b = std::move(images[size_t(CurIndex)]);
    rtl::TOwnedPtr<TBitmap> m = std::move(masks[size_t(CurIndex)]);
    images.erase(images.begin() + CurIndex);
    masks.erase(masks.begin() + CurIndex);
    // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B
    // C D, then gives B C A D.
    images.insert(images.begin() + NewIndex, std::move(b));
    masks.insert(masks.begin() + NewIndex, std::move(m));
    // Only now is the system list emptied; all images and masks have been copied out, and are
    // added back in their new order.
    ImageList_RemoveAll(FHandle);
    for (Integer i = 0; i < n; ++i)
      ImageList_Add(FHandle, images[size_t(i)]->Handle(), FMasked ? masks[size_t(i)]->Handle() : nullptr);
  }
  Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  // A bad index draws nothing, whereas the editing methods throw through CheckIndex().
  if (!FHandle || Index < 0 || Index >= Count()) return;
  // Indexed by TDrawingStyle, so the order must follow that enum.
  static constexpr UINT kStyles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
  UINT style = kStyles[ADrawingStyle];
  if (AImageType == itMask) style |= ILD_MASK;
  DoDraw(Index, Canvas, X, Y, style, Enabled);
}

void TCustomImageList::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style, bool Enabled) {
  HDC dc = Canvas->Handle();
  // Style matters only on this branch; a disabled image looks the same in every drawing style.
  if (Enabled) {
    const COLORREF bk = FBkColor == clNone ? CLR_NONE : ColorToRGB(FBkColor);
    const COLORREF fg = FBlendColor == clNone ? CLR_NONE : ColorToRGB(FBlendColor);
    ImageList_DrawEx(FHandle, Index, dc, X, Y, 0, 0, bk, fg, Style);
    return;
  }
  // Disabled: the image's shape embossed, highlight one pixel down-right
  // and shadow over it.
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  HGDIOBJ oldBitmap = SelectObject(mem, mono);
  RECT all{0, 0, FWidth, FHeight};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The mask marks transparency; the image's dark pixels mark the shape.
  HBITMAP color = nullptr;
  {
    HDC cdc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = FWidth;
    // A negative height makes the rows run from top to bottom.
    bmi.bmiHeader.biHeight = -FHeight;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    color = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(cdc, color);
    FillRect(cdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(FHandle, Index, cdc, 0, 0, ILD_TRANSPARENT);
    // White where the image is light or transparent, black for its shape.
    auto* px = static_cast<uint32_t*>(bits);
    for (Integer i = 0; i < FWidth * FHeight; ++i) {
      const uint32_t p = px[i];
      // Weighted brightness from 0 to 255. Pure red gives 255 * 30 / 100 = 76 and counts as shape;
      // yellow gives 226 and turns white. Grey 192 is still shape, as the test is strictly
      // greater.
      const unsigned lum = ((p >> 16 & 255) * 30 + (p >> 8 & 255) * 59 + (p & 255) * 11) / 100;
      px[i] = lum > 192 ? 0xFFFFFF : 0;
    }
    // GDI turns a colour pixel into monochrome white only if it equals the source's background
    // colour, white by default, hence the reduction to pure black and white above.
    BitBlt(mem, 0, 0, FWidth, FHeight, cdc, 0, 0, SRCCOPY);
    SelectObject(cdc, old);
    DeleteDC(cdc);
  }
  // When a monochrome source meets a colour target, its black bits take the text colour and its
  // white bits the background colour. Black and white here give the raster operation the all-zero
  // and all-one source it needs.
  const COLORREF oldText = SetTextColor(dc, 0);
  // Qualified because the class's own SetBkColor() would otherwise hide the GDI function.
  const COLORREF oldBk = win::SetBkColor(dc, 0xFFFFFF);
  constexpr DWORD kPSDPxax = 0x00B8074A;  // brush where the source is black
  HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldBrush = SelectObject(dc, highlight);
  // One pixel down-right, held within int: a caller's point may be anywhere.
  BitBlt(dc, X == INT_MAX ? X : X + 1, Y == INT_MAX ? Y : Y + 1, FWidth, FHeight, mem, 0, 0, kPSDPxax);
  HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  SelectObject(dc, shadow);
  BitBlt(dc, X, Y, FWidth, FHeight, mem, 0, 0, kPSDPxax);
  // GDI objects must not be deleted while selected, so the old brush goes back first, and likewise
  // the old bitmap before mono is deleted.
  SelectObject(dc, oldBrush);
  DeleteObject(highlight);
  DeleteObject(shadow);
  SetTextColor(dc, oldText);
  win::SetBkColor(dc, oldBk);
  SelectObject(mem, oldBitmap);
  DeleteObject(mono);
  DeleteObject(color);
  DeleteDC(mem);
}

void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || !FHandle || Index < 0 || Index >= Count()) return;
  Image->SetSize(FWidth, FHeight);
  // Transparent parts of the image show this colour, white when the list has no background colour.
  // On a bad index Image is left unchanged.
  Image->Canvas()->Brush()->SetColor(FBkColor == clNone ? clWhite : FBkColor);
  Image->Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
  ImageList_Draw(FHandle, Index, Image->Canvas()->Handle(), 0, 0, ILD_NORMAL);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  // Registering twice has no effect, so a link is notified once per change. The list does not own
  // its links.
  if (std::find(FClients.begin(), FClients.end(), Value) != FClients.end()) return;
  Value->SetSender(this);
  FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FClients.begin(), FClients.end(), Value);
  if (it == FClients.end()) return;
  FClients.erase(it);
  Value->SetSender(nullptr);
}

void TCustomImageList::Change() {
  FChanged = true;
  if (FUpdateCount > 0) return;
  // A client's handler may free the list, or links that were to hear of it.
  const rtl::TObjectWatch alive(this);
  // Works on a copy because a handler may register or unregister links, which would upset a walk
  // over FClients. A link added meanwhile waits for the next change; one removed but still alive
  // is still called.
  std::vector<std::pair<TChangeLink*, rtl::TObjectWatch>> clients;
  for (TChangeLink* c : FClients) clients.emplace_back(c, rtl::TObjectWatch(c));
  for (auto& [c, there] : clients) {
    if (!alive.Alive()) return;
    if (there.Alive()) c->Change();
  }
  if (alive.Alive() && FOnChange) FOnChange(this);
}

void TCustomImageList::EndUpdate() {
  // Nested updates count down, and an unmatched call stops at zero. The count drops before
  // Change() is called, as Change() would otherwise hold the notice back again.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && FChanged) {
    FChanged = false;
    Change();
  }
}

// ---------------------------------------------------------- streaming

namespace {
void Put32(rtl::TStream* s, uint32_t v) {
  // Least significant byte first, whatever the machine's own order: 258 is written as 2, 1, 0, 0.
  // Get32() reverses this.
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  s->WriteBuffer(b, 4);
}
uint32_t Get32(rtl::TStream* s) {
  uint8_t b[4];
  s->ReadBuffer(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
}  // namespace

// The data: width, height, count (4 bytes each), then the images side by
// side as one 32-bit bitmap and, for masked lists, their mask as one
// monochrome bitmap (TBitmap's stream data).
void TCustomImageList::WriteData(rtl::TStream* Stream) {
  const Integer n = Count();
  Put32(Stream, uint32_t(FWidth));
  Put32(Stream, uint32_t(FHeight));
  Put32(Stream, uint32_t(n));
  auto strip = rtl::CreateOwned<TBitmap>();
  auto mask = rtl::CreateOwned<TBitmap>();
  strip->SetPixelFormat(pf32bit);
  strip->SetSize(FWidth * n, FHeight);
  mask->SetMonochrome(true);
  mask->SetSize(FWidth * n, FHeight);
  for (Integer i = 0; i < n; ++i) {
    // Image i starts at i * FWidth: three 16-pixel images make a strip 48 wide, with the last at
    // 32.
    ImageList_Draw(FHandle, i, strip->Canvas()->Handle(), i * FWidth, 0, ILD_IMAGE);
    if (FMasked) ImageList_Draw(FHandle, i, mask->Canvas()->Handle(), i * FWidth, 0, ILD_MASK);
  }
  strip->WriteData(Stream);
  // The data does not record whether a mask follows, so the reading list must have the same Masked
  // setting.
  if (FMasked) mask->WriteData(Stream);
}

void TCustomImageList::ReadData(rtl::TStream* Stream) {
  // Each declarator is finished before the next, so the values are read in stream order. Numbers
  // too large for a signed Integer turn negative and fail the check below.
  const Integer w = Integer(Get32(Stream)), h = Integer(Get32(Stream)), n = Integer(Get32(Stream));
  if (w <= 0 || h <= 0 || n < 0 || w > 4096 || h > 4096 || n > 65536)
    throw rtl::EReadError("Invalid image list data");
  auto strip = rtl::CreateOwned<TBitmap>();
  auto mask = rtl::CreateOwned<TBitmap>();
  // Both bitmaps are read before the current images are released, so a read that throws leaves the
  // list as it was.
  strip->ReadData(Stream);
  if (FMasked) mask->ReadData(Stream);
  BeginUpdate();
  FreeHandle();
  FWidth = w;
  FHeight = h;
  CreateImageList();
  if (n > 0) ImageList_Add(FHandle, strip->Handle(), FMasked ? mask->Handle() : nullptr);
  Change();
  EndUpdate();
}

void TCustomImageList::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty("Bitmap", [this](rtl::TStream* s) { ReadData(s); },
                              [this](rtl::TStream* s) { WriteData(s); }, Count() > 0);
}

// --------------------------------------------------------------- drag images

bool TDragImageList::SetDragImage(Integer Index, Integer HotSpotX, Integer HotSpotY) {
  // A refused index leaves the earlier drag image and hotspot in place.
  if (Index < 0 || Index >= Count()) return false;
  FDragIndex = Index;
  FDragHotspot = {HotSpotX, HotSpotY};
  return true;
}

bool TDragImageList::BeginDrag(HWND, Integer X, Integer Y) {
  // One drag at a time: a second start is refused until EndDrag(), and the position of the running
  // drag is kept.
  if (FDragging) return false;
  FDragging = true;
  FShowing = true;
  FDragPos = {X, Y};
  return true;
}

bool TDragImageList::DragMove(Integer X, Integer Y) {
  if (!FDragging) return false;
  FDragPos = {X, Y};
  return true;
}

bool TDragImageList::EndDrag() {
  // The answer tells whether a drag was in progress, so an extra call is harmless and returns
  // false.
  const bool was = FDragging;
  FDragging = false;
  FShowing = false;
  return was;
}

// ---------------------------------------------------------- unit start-up

namespace {

using L = TCustomImageList;

// The defaults repeat the initial values of the class's fields, so the two must be changed
// together. Values are set through the ordinary setters, so a changed Height, Masked or Width
// drops images loaded earlier.
constexpr rtl::TPropInfo kImageListProps[] = {
    rtl::Prop<&L::AllocBy, &L::SetAllocBy>("AllocBy", 4),
    rtl::Prop<&L::BlendColor, &L::SetBlendColor>("BlendColor", clNone).WithType(&TColorType),
    rtl::Prop<&L::BkColor, &L::SetBkColor>("BkColor", clNone).WithType(&TColorType),
    rtl::Prop<&L::DrawingStyle, &L::SetDrawingStyle>("DrawingStyle", dsNormal),
    rtl::Prop<&L::Height, &L::SetHeight>("Height", 16),
    rtl::Prop<&L::ImageType, &L::SetImageType>("ImageType", itImage),
    rtl::Prop<&L::Masked, &L::SetMasked>("Masked", true),
    rtl::Prop<&L::ShareImages, &L::SetShareImages>("ShareImages", false),
    rtl::Prop<&L::Width, &L::SetWidth>("Width", 16),
    rtl::Prop<&L::OnChange, &L::SetOnChange>("OnChange"),
};

}  // namespace

void InitializeImgList() {
  // The property table is written against TCustomImageList but attached only to TImageList.
  rtl::RegisterProperties(TImageList::StaticClass(), kImageListProps);
  rtl::RegisterClasses({&TImageList::StaticClass()});
}

}  // namespace gui
