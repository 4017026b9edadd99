/*
 * Keeps one colour table that the reads, the changes and the reset all share. Stock brushes are
 * tied to a table index rather than a colour, so a change to the table needs no new brushes.
 * SetSysColors writes its entries first and calls the handler once afterwards; ResetSysColors only
 * restores the table.
 */
#include "platform/win/gdi/SysColors.h"

#include <array>
#include <mutex>
#include <utility>

#include "platform/win/gdi/GdiInternal.h"

namespace win {
namespace {

constexpr std::array<COLORREF, SYS_COLOR_COUNT> kClassic = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(10, 36, 106),   RGB(212, 208, 200)};

std::array<COLORREF, SYS_COLOR_COUNT> gColors = kClassic;
TSysColorChangeHandler gHandler = nullptr;

}  // namespace

DWORD GetSysColor(int index) {
  return index >= 0 && index < SYS_COLOR_COUNT ? gColors[size_t(index)] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= SYS_COLOR_COUNT) return nullptr;
  static std::array<gdi::BrushObj*, SYS_COLOR_COUNT> brushes{};
  static std::once_flag once;
  // All brushes are made on the first valid request, once even if several threads ask together.
  // Each handle is the address of the GdiObject base.
  std::call_once(once, [] {
    for (int i = 0; i < SYS_COLOR_COUNT; ++i) {
      auto* b = new gdi::BrushObj;
      b->SysColor = i;
      b->Stock = true;
      gdi::Register(b);
      brushes[size_t(i)] = b;
    }
  });
  return reinterpret_cast<HBRUSH>(static_cast<gdi::GdiObject*>(brushes[size_t(index)]));
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors) {
  if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
  // Indexes out of range are skipped without failing the call, and the top byte of each colour is
  // dropped.
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] < SYS_COLOR_COUNT) gColors[size_t(indexes[i])] = colors[i] & 0xFFFFFF;
  if (gHandler) gHandler();
  return TRUE;
}

void ResetSysColors() { gColors = kClassic; }

TSysColorChangeHandler SetSysColorChangeHandler(TSysColorChangeHandler handler) {
  return std::exchange(gHandler, handler);
}

}  // namespace win
