/*
 * Makes, finds, draws and frees icons and cursors, which share one image type holding top-down
 * 0xAARRGGBB pixels. A handle is the address of its image, and it counts as valid only while that
 * address is in the set of live images. Images come from numbered standards, from resources, from
 * bitmaps or from copies; those not standard pass through Register and live until DestroyIcon.
 * Shared images stay for good, because the caches hand the same handle out again. The current
 * cursor, its show count and the clip rectangle are kept alongside.
 */
#include "platform/win/user/Cursors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/display/Display.h"
#include "platform/win/user/MessageBoxIcons.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {

namespace {

// Guards the set of images and both caches. It is not recursive, so code holding it must not call
// Register, IconImage or DestroyIcon, which take it themselves.
std::mutex gLock;
std::set<const TIconImage*> gImages;             // every live handle
std::map<int, std::unique_ptr<TIconImage>> gStandard;  // by IDC_/IDI_ number, cursors and icons apart
std::map<std::pair<std::string, bool>, HICON> gSharedByName;
HCURSOR gCurrent = nullptr;
int gShowCount = 0;
RECT gClip{};
bool gClipped = false;

HICON Handle(const TIconImage* image) { return reinterpret_cast<HICON>(const_cast<TIconImage*>(image)); }

// Takes the image out of its unique_ptr: from here on the live set tracks it, and DestroyIcon is
// what deletes it.
HICON Register(std::unique_ptr<TIconImage> image) {
  TIconImage* raw = image.release();
  std::lock_guard<std::mutex> guard(gLock);
  gImages.insert(raw);
  return Handle(raw);
}

HICON Standard(int id, bool icon) {
  std::lock_guard<std::mutex> guard(gLock);
  // A cursor and an icon may have the same number, as IDC_ARROW and IDI_APPLICATION do (32512), so
  // icons are filed under the negative: -32512.
  const int key = icon ? -id : id;
  auto& slot = gStandard[key];
  if (!slot) {
    slot = std::make_unique<TIconImage>();
    slot->StandardId = id;
    slot->IsIcon = icon;
    // The map owns this image through a unique_ptr; being shared keeps DestroyIcon from deleting
    // it a second time.
    slot->Shared = true;
    slot->Width = icon ? 32 : 32;
    slot->Height = 32;
    // A standard cursor keeps no pixels, only its number, which SetCursor passes to the display.
    if (icon) PaintStandardIcon(id, slot->Pixels);
    // Inserted directly, since Register would take the lock already held here.
    gImages.insert(slot.get());
  }
  return Handle(slot.get());
}

uint16_t Le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const BYTE* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }

// Picks the group entry closest to the wanted size and deepest colour.
int BestEntry(const BYTE* group, DWORD size, bool icon, int cx, int cy) {
  if (size < 6) return -1;
  const int count = Le16(group + 4);
  int best = -1;
  long bestScore = 0;
  for (int i = 0; i < count; ++i) {
    // Entries are 14 bytes after a 6-byte header. A group cut short is used as far as its whole
    // entries go.
    if (DWORD(6 + (i + 1) * 14) > size) break;
    const BYTE* e = group + 6 + i * 14;
    // An icon's size is one byte a side, with 0 standing for 256. A cursor's are words, and its
    // height counts both stacked masks, hence the halving.
    const int w = icon ? (e[0] ? e[0] : 256) : Le16(e);
    const int h = icon ? (e[1] ? e[1] : 256) : Le16(e + 2) / 2;
    const int bits = Le16(e + 6);
    // Each pixel of size difference costs 100, so depth in practice decides only between equally
    // close sizes. For a wanted 32x32, a 32x32 entry scores 4 at 4 bits and 32 at 32 bits, while
    // 48x48 at 32 bits scores -(16+16)*100+32 = -3168. On a tie the earlier entry stays.
    const long score = -(long(std::abs(w - cx)) + std::abs(h - cy)) * 100 + bits;
    if (best < 0 || score > bestScore) {
      // The answer is the resource number of the image, not the entry's position in the group.
      best = Le16(e + 12);
      bestScore = score;
    }
  }
  return best;
}

// Works in two steps: the group resource lists the sizes on offer, and the entry chosen there
// names the resource with the pixels. The size asked for, or the system's when 0, only guides that
// choice; the image keeps its stored size.
HANDLE LoadFromResources(LPCSTR name, bool icon, int cx, int cy, UINT flags) {
  HRSRC group = FindResourceA(nullptr, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
  if (!group) return nullptr;
  const auto* gdata = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
  if (!cx) cx = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
  if (!cy) cy = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
  const int id = BestEntry(gdata, SizeofResource(nullptr, group), icon, cx, cy);
  if (id < 0) return nullptr;
  HRSRC image = FindResourceA(nullptr, MAKEINTRESOURCE(WORD(id)), icon ? RT_ICON : RT_CURSOR);
  if (!image) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, image)));
  HICON h = CreateIconFromResourceEx(data, SizeofResource(nullptr, image), icon ? TRUE : FALSE, 0x00030000, 0, 0, 0);
  if (h && (flags & LR_SHARED)) {
    // The image is already registered and visible to other threads, so its flag is changed under
    // the lock.
    std::lock_guard<std::mutex> guard(gLock);
    reinterpret_cast<TIconImage*>(h)->Shared = true;
  }
  return h;
}

// Makes one key for all spellings of a name: the number 5 becomes "#5", and ASCII letters are
// raised to capitals, so "Hand" and "HAND" share one image.
std::string NameKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(uintptr_t(name));
  std::string s = name;
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

HANDLE LoadShared(LPCSTR name, bool icon) {
  const auto key = std::make_pair(NameKey(name), icon);
  {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gSharedByName.find(key);
    if (it != gSharedByName.end()) return it->second;
  }
  // Loaded with the lock released, because registering the image takes it. A failed load is not
  // remembered, so the next call tries again.
  HICON h = static_cast<HICON>(LoadFromResources(name, icon, 0, 0, LR_SHARED));
  if (h) {
    std::lock_guard<std::mutex> guard(gLock);
    gSharedByName[key] = h;
  }
  return h;
}

}  // namespace

const TIconImage* IconImage(HICON icon) {
  std::lock_guard<std::mutex> guard(gLock);
  auto* image = reinterpret_cast<const TIconImage*>(icon);
  // The handle is only compared as an address, never read, so a stale one gives nullptr. The
  // pointer returned is good until the handle is destroyed, as the lock is released on return.
  return gImages.count(image) ? image : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  // A number without an instance means a standard cursor. With an instance, or with a text name,
  // the resources are searched.
  if (!instance && IS_INTRESOURCE(name)) return Standard(int(uintptr_t(name)), false);
  return static_cast<HCURSOR>(LoadShared(name, false));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance && IS_INTRESOURCE(name)) return Standard(int(uintptr_t(name)), true);
  return static_cast<HICON>(LoadShared(name, true));
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;
  const bool icon = type == IMAGE_ICON;
  if (!instance && IS_INTRESOURCE(name)) return Standard(int(uintptr_t(name)), icon);
  // Shared images are filed by name and kind alone, so the size asked for plays no part here.
  if (flags & LR_SHARED) return LoadShared(name, icon);
  return LoadFromResources(name, icon, cx, cy, flags);
}

// Decodes one image laid out as a bitmap header, a palette, the colour rows and a 1-bit mask. The
// size and version arguments are ignored, and data that is too short or of an unexpected form
// gives nullptr.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD, int, int, UINT) {
  if (!bits) return nullptr;
  auto image = std::make_unique<TIconImage>();
  image->IsIcon = icon != FALSE;
  if (!icon) {
    // Cursor data has its hotspot, two words, in front of the bitmap header; the offsets below
    // count from the header.
    if (size < 4) return nullptr;
    image->Hotspot = {Le16(bits), Le16(bits + 2)};
    bits += 4;
    size -= 4;
  }
  if (size < 40 || Le32(bits) < 40) return nullptr;
  const uint32_t header = Le32(bits);
  const int width = int(int32_t(Le32(bits + 4)));
  const int height = int(int32_t(Le32(bits + 8))) / 2;  // XOR and AND masks stacked
  const int bpp = Le16(bits + 14);
  uint32_t colors = Le32(bits + 32);
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  // A count of 0 means a full palette, such as 16 colours at 4 bits. Deeper images are read
  // without one.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (bpp > 8) colors = 0;
  const size_t paletteOffset = header;
  const size_t xorOffset = paletteOffset + size_t(colors) * 4;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, rounded up to 8 words or 32
  // bytes.
  const size_t xorStride = ((size_t(width) * size_t(bpp) + 31) / 32) * 4;
  const size_t andStride = ((size_t(width) + 31) / 32) * 4;
  const size_t andOffset = xorOffset + xorStride * size_t(height);
  // The mask comes last, so its end is the end of everything read below. A 32x32 image at 4 bits
  // needs 40 + 64 + 512 + 128 = 744 bytes.
  if (andOffset + andStride * size_t(height) > size) return nullptr;
  image->Width = width;
  image->Height = height;
  image->Pixels.resize(size_t(width) * size_t(height));
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + xorOffset + xorStride * size_t(height - 1 - y);  // bottom-up
    const BYTE* mask = bits + andOffset + andStride * size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t px = 0;
      if (bpp == 32) {
        px = Le32(row + x * 4);
        if (px >> 24) anyAlpha = true;
      } else if (bpp == 24) {
        px = uint32_t(row[x * 3]) | (uint32_t(row[x * 3 + 1]) << 8) | (uint32_t(row[x * 3 + 2]) << 16);
      } else {
        const int perByte = 8 / bpp;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = (perByte - 1 - x % perByte) * bpp;
        const unsigned index = (row[x / perByte] >> shift) & ((1u << bpp) - 1);
        // An index past a short palette leaves the pixel black.
        if (index < colors) {
          const BYTE* q = bits + paletteOffset + index * 4;
          px = uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16);
        }
      }
      const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      // Below 32 bits the mask alone decides, giving alpha 0 or 255; a 32-bit pixel keeps its own
      // alpha for now.
      if (bpp != 32) px = (px & 0x00FFFFFF) | (transparent ? 0 : 0xFF000000u);
      image->Pixels[size_t(y) * size_t(width) + size_t(x)] = px;
    }
  }
  // Can be settled only after all rows are read, since a single pixel with alpha keeps the channel
  // in use.
  if (bpp == 32 && !anyAlpha) {
    // No alpha channel in use: the AND mask says what shows.
    for (int y = 0; y < height; ++y) {
      const BYTE* mask = bits + andOffset + andStride * size_t(height - 1 - y);
      for (int x = 0; x < width; ++x) {
        uint32_t& px = image->Pixels[size_t(y) * size_t(width) + size_t(x)];
        const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
        px = (px & 0x00FFFFFF) | (transparent ? 0 : 0xFF000000u);
      }
    }
  }
  return Register(std::move(image));
}

HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL icon, DWORD version) {
  return CreateIconFromResourceEx(bits, size, icon, version, 0, 0, 0);
}

namespace {

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = width;
  // A negative height puts the top row first, the order in which Pixels is kept.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

// The bitmap's pixels as 0xAARRGGBB words, top-down; empty when it is not
// a bitmap.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int& width, int& height) {
  BITMAP bm;
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
  width = bm.bmWidth;
  height = bm.bmHeight;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  BITMAPINFO bi = TopDown32(width, height);
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (rows != height) return {};
  return pixels;
}

}  // namespace

// Copies the pixels out of both bitmaps, which stay the caller's. A colour bitmap is required;
// without a mask bitmap mw and mh stay 0 and each pixel counts as opaque. The mask is consulted
// only if no colour pixel has alpha.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmColor) return nullptr;
  int width = 0, height = 0, mw = 0, mh = 0;
  std::vector<uint32_t> color = PixelsOf(info->hbmColor, width, height);
  if (color.empty()) return nullptr;
  const std::vector<uint32_t> mask = PixelsOf(info->hbmMask, mw, mh);
  bool anyAlpha = false;
  for (uint32_t p : color) anyAlpha = anyAlpha || (p >> 24) != 0;
  if (!anyAlpha) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // A white mask pixel is transparent; places beyond a smaller mask are opaque.
        const bool transparent = x < mw && y < mh && (mask[size_t(y) * size_t(mw) + size_t(x)] & 0xFFFFFF) != 0;
        uint32_t& p = color[size_t(y) * size_t(width) + size_t(x)];
        p = (p & 0x00FFFFFF) | (transparent ? 0 : 0xFF000000u);
      }
  }
  auto image = std::make_unique<TIconImage>();
  image->IsIcon = info->fIcon != FALSE;
  image->Hotspot = {LONG(info->xHotspot), LONG(info->yHotspot)};
  image->Width = width;
  image->Height = height;
  image->Pixels = std::move(color);
  return Register(std::move(image));
}

// Makes two new bitmaps, which the caller must delete. An image without pixels, such as a standard
// cursor, gets a mask that is transparent throughout.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  const TIconImage* image = IconImage(icon);
  if (!image || !info) return FALSE;
  const int w = std::max(image->Width, 1), h = std::max(image->Height, 1);
  BITMAPINFO bi = TopDown32(w, h);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return FALSE;
  // Mask rows here are padded to 2 bytes, not 4: 17 pixels take 4 bytes.
  const size_t stride = (size_t(w) + 15) / 16 * 2;
  std::vector<uint8_t> maskBits(stride * size_t(h), 0xFF);
  if (image->Pixels.size() == size_t(w) * size_t(h)) {
    std::memcpy(bits, image->Pixels.data(), image->Pixels.size() * 4);
    // The mask starts all ones, transparent, and loses the bit of each pixel with any alpha. For x
    // = 10 that is 0x20 in the row's second byte.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (image->Pixels[size_t(y) * size_t(w) + size_t(x)] >> 24)
          maskBits[size_t(y) * stride + size_t(x) / 8] &= uint8_t(~(0x80 >> (x % 8)));
  }
  info->fIcon = image->IsIcon ? TRUE : FALSE;
  info->xHotspot = DWORD(image->Hotspot.x);
  info->yHotspot = DWORD(image->Hotspot.y);
  info->hbmColor = color;
  info->hbmMask = CreateBitmap(w, h, 1, 1, maskBits.data());
  return TRUE;
}

// Cuts one image's cell out of the list's colour and mask bitmaps into temporary ones and builds
// the icon from those. The icon has its own pixels, so both temporaries can go afterwards.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  IMAGEINFO ii;
  if (!ImageList_GetImageInfo(list, index, &ii)) return nullptr;
  const int w = ii.rcImage.right - ii.rcImage.left, h = ii.rcImage.bottom - ii.rcImage.top;
  ICONINFO info;
  info.hbmColor = CreateBitmap(w, h, 1, 32, nullptr);
  info.hbmMask = CreateBitmap(w, h, 1, 1, nullptr);
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, ii.hbmImage), oldTo = SelectObject(to, info.hbmColor);
  BitBlt(to, 0, 0, w, h, from, ii.rcImage.left, ii.rcImage.top, SRCCOPY);
  SelectObject(to, info.hbmMask);
  if (ii.hbmMask) {
    SelectObject(from, ii.hbmMask);
    BitBlt(to, 0, 0, w, h, from, ii.rcImage.left, ii.rcImage.top, SRCCOPY);
  } else {
    PatBlt(to, 0, 0, w, h, BLACKNESS);  // a list without masks shows every pixel
  }
  // The bitmaps must be out of the device contexts before they are read and deleted.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

HICON CopyIcon(HICON icon) {
  const TIconImage* src = IconImage(icon);
  if (!src) return nullptr;
  auto copy = std::make_unique<TIconImage>(*src);
  // Even a copy of a shared image belongs to the caller, and DestroyIcon really frees it.
  copy->Shared = false;
  return Register(std::move(copy));
}

HANDLE CopyImage(HANDLE image, UINT type, int, int, UINT flags) {
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;
  HICON copy = CopyIcon(static_cast<HICON>(image));
  // The original goes only once the copy exists; a shared original stays alive all the same.
  if (copy && (flags & LR_COPYDELETEORG)) DestroyIcon(static_cast<HICON>(image));
  return copy;
}

BOOL DestroyIcon(HICON icon) {
  std::lock_guard<std::mutex> guard(gLock);
  auto* image = reinterpret_cast<TIconImage*>(icon);
  if (!gImages.count(image)) return FALSE;
  // Reports success but keeps the image, since the caches still hold its handle.
  if (image->Shared) return TRUE;
  gImages.erase(image);
  // A later image could be given the same address, and SetCursor would then take it for the cursor
  // already set and do nothing.
  if (gCurrent == icon) gCurrent = nullptr;
  delete image;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT) {
  const TIconImage* image = IconImage(icon);
  if (!dc || !image) return FALSE;
  // Succeeds without drawing, and without filling the background either.
  if (image->Pixels.empty()) return TRUE;
  if (cx <= 0) cx = image->Width;
  if (cy <= 0) cy = image->Height;
  if (background) {
    const RECT r = BoxAt(x, y, cx, cy);
    FillRect(dc, &r, background);
  }
  BITMAPINFO bi;
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = image->Width;
  bi.bmiHeader.biHeight = -image->Height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return FALSE;
  // AlphaBlend takes premultiplied colour.
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < image->Pixels.size(); ++i) {
    const uint32_t p = image->Pixels[i];
    const uint32_t a = p >> 24;
    // Adding 127 rounds to the nearest value: 200 at alpha 128 is (25600 + 127) / 255 = 100.
    const uint32_t r = (((p >> 16) & 0xFF) * a + 127) / 255, g = (((p >> 8) & 0xFF) * a + 127) / 255,
                   b = ((p & 0xFF) * a + 127) / 255;
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, dib);
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  // Also does the scaling, from the image's own size to cx by cy.
  const BOOL ok = AlphaBlend(dc, x, y, cx, cy, mem, 0, 0, image->Width, image->Height, blend);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return ok;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR old = gCurrent;
  if (cursor == old) return old;
  gCurrent = cursor;
  display::TCursorImage shape;
  // A null or unknown handle leaves the shape at its defaults. The new cursor is recorded even
  // while the show count is negative, but its shape is not passed to the display then.
  if (const TIconImage* image = IconImage(cursor)) {
    shape.StandardId = image->StandardId;
    shape.Bits = image->Pixels.empty() ? nullptr : image->Pixels.data();
    shape.Width = image->Width;
    shape.Height = image->Height;
    shape.Hotspot = image->Hotspot;
  }
  if (gShowCount >= 0) display::Current().SetCursorImage(shape);
  return old;
}

HCURSOR GetCursor() { return gCurrent; }

int ShowCursor(BOOL show) {
  gShowCount += show ? 1 : -1;
  return gShowCount;
}

BOOL ClipCursor(const RECT* rect) {
  gClipped = rect != nullptr;
  if (rect) gClip = *rect;
  return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
  if (!rect) return FALSE;
  // With no clip set, the answer is the whole screen as the display reports it.
  if (gClipped) {
    *rect = gClip;
  } else {
    const SIZE s = display::Current().ScreenSize();
    *rect = RECT{0, 0, s.cx, s.cy};
  }
  return TRUE;
}

}  // namespace win
