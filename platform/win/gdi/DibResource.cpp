// Bitmaps made from DIBs: CreateDIBitmap and bitmap resources.
#include <cstring>

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/GdiInternal.h"
#include "platform/win/kernel/Resources.h"

namespace win {

using namespace gdi;

// The bitmap is made 32 bits deep whatever depth the header asks for, and a negative (top-down)
// height counts by its size. The caller owns the result.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  const int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bmp = CreateBitmap(header->biWidth, h, 1, 32, nullptr);
  if (!bmp) return nullptr;
  if ((init & CBM_INIT) && bits && bmi) {
    HDC dc = hdc ? hdc : CreateCompatibleDC(nullptr);
    SetDIBits(dc, bmp, 0, UINT(h), bits, bmi, usage);
    if (!hdc) DeleteDC(dc);
  }
  return bmp;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  // A value up to 0xFFFF is an integer resource id rather than a pointer to a name. With no
  // instance, such an id means a system bitmap.
  const bool numbered = uintptr_t(name) <= 0xFFFF;
  if (!instance && numbered) return uintptr_t(name) == OBM_CHECKBOXES ? CreateCheckBoxesBitmap() : nullptr;
  HRSRC res = FindResourceA(instance, name, RT_BITMAP);
  if (!res) return nullptr;
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(instance, res)));
  const DWORD size = SizeofResource(instance, res);
  if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  // The header and colour table are read from an aligned copy.
  std::vector<uint32_t> info((size + 3) / 4);
  std::memcpy(info.data(), data, size);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  const BITMAPINFOHEADER& hdr = bmi->bmiHeader;
  if (hdr.biSize < sizeof(BITMAPINFOHEADER) || hdr.biSize > size) return nullptr;
  size_t colours = 0;
  // biClrUsed of 0 means a full table. With 8 bits, a 40-byte header and no count, 256 entries of
  // 4 bytes put the pixels at 40 + 1024 = 1064.
  if (hdr.biBitCount <= 8) colours = hdr.biClrUsed ? hdr.biClrUsed : size_t(1) << hdr.biBitCount;
  size_t offset = hdr.biSize + colours * 4;
  if (hdr.biCompression == BI_BITFIELDS && hdr.biSize == sizeof(BITMAPINFOHEADER)) offset += 12;
  DibFormat f;
  // offset is held to size before the subtraction, which is unsigned and would otherwise wrap to a
  // huge length.
  if (colours > 256 || offset > size || !DibFormat::Parse(bmi, f) || size - offset < f.ImageSize()) return nullptr;
  // A black-and-white table keeps the bitmap at 1 bit, so blits to a colour DC can apply that DC's
  // text and background colours.
  const bool mono = f.Bpp == 1 && f.Colors.size() == 2 && f.Colors[0] == 0 && f.Colors[1] == 0xFFFFFF;
  HBITMAP bmp = CreateBitmap(f.Width, f.Height, 1, mono ? 1 : 32, nullptr);
  if (!bmp) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  SetDIBits(dc, bmp, 0, UINT(f.Height), reinterpret_cast<const unsigned char*>(info.data()) + offset, bmi,
            DIB_RGB_COLORS);
  DeleteDC(dc);
  return bmp;
}

}  // namespace win
