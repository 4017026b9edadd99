#include "SkinFuzz.h"

#include <vector>

#include "platform/framework/FrameworkUnits.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/SkinUnits.h"
#include "skin/engine/acPNG.h"
#include "tests/fuzz/LeakCheck.h"

namespace fuzz {

namespace {
// Keeps the pixel reads from being optimised away.
volatile uint32_t gSink = 0;
}  // namespace

void StartSkinUnits() {
  static rtl::TUnitRunner* runner = [] {
    std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
    for (const auto* more : {&gui::FrameworkUnits(), &skin::SkinUnits()})
      units.insert(units.end(), more->begin(), more->end());
    TLeakCheckPaused paused;
    auto* r = new rtl::TUnitRunner(units);
    r->Initialize();
    // The font library reads its configuration when the first text is
    // measured and keeps (leaking a few bytes of) it for the process: done
    // here, before any input, rather than inside the first that shows text.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::RECT box{0, 0, 100, 20};
    win::DrawTextA(dc, "A", 1, &box, win::DT_CALCRECT);
    win::DeleteDC(dc);
    return r;
  }();
  (void)runner;
}

int LoadSkinPng(const uint8_t* data, size_t size) {
  // Larger pictures are refused by the decoder's own limit, not passed
  // over here: the run keeps its memory and time.
  const uint64_t limit = skin::PNGPixelLimit();
  skin::SetPNGPixelLimit(uint64_t(1) << 22);
  rtl::TFinally restore([limit] { skin::SetPNGPixelLimit(limit); });
  auto picture = rtl::CreateOwned<skin::TPNGGraphic>();
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  if (size) stream->WriteBuffer(data, rtl::NativeInt(size));
  stream->SetPosition(0);
  try {
    picture->LoadFromStream(stream.get());
  } catch (const rtl::Exception&) {
    return 0;  // the library's own errors (format, stream, colour conversion)
  }
  uint32_t sum = 0;
  for (rtl::Integer y = 0; y < picture->Height(); ++y)
    for (rtl::Integer x = 0; x < picture->Width(); ++x) sum += picture->PixelRGB(x, y);
  auto target = rtl::CreateOwned<gui::TBitmap>();
  target->SetPixelFormat(gui::pf32bit);
  target->SetSize(64, 64);
  target->Canvas()->Draw(0, 0, picture.get());
  target->Canvas()->StretchDraw(gui::Rect(3, 5, 40, 23), picture.get());
  gSink = sum;
  return 0;
}

}  // namespace fuzz
