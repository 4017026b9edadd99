#include "SkinFuzz.h"

#include <vector>

#include "platform/framework/FrameworkUnits.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/SkinUnits.h"
#include "skin/engine/acColorManager.h"
#include "skin/engine/acPNG.h"
#include "tests/fuzz/support/FuzzStart.h"

namespace fuzz {

namespace {
// Keeps the pixel reads from being optimised away.
volatile uint32_t gSink = 0;
}  // namespace

void StartSkinUnits() {
  StartUnitsForProcess({rtl::RtlUnits(), gui::FrameworkUnits(), skin::SkinUnits()});
  MeasureTextOnce();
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
  // What the decoder converted from: a scheme a PNG can hold, one to four
  // samples a pixel on both sides.
  if (const skin::TColorManager* colours = picture->ColorManager()) {
    const skin::TColorScheme scheme = colours->SourceScheme();
    if (scheme != skin::csIndexed && scheme != skin::csGray && scheme != skin::csGrayAlpha && scheme != skin::csRGB &&
        scheme != skin::csRGBA)
      __builtin_trap();
    if (colours->SourceSamples() < 1 || colours->SourceSamples() > 4 || colours->TargetSamples() < 1 ||
        colours->TargetSamples() > 4)
      __builtin_trap();
    gSink = uint32_t(colours->TargetScheme()) + uint32_t(colours->SourceOptions().Contains(skin::coAlpha));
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
