// The skin engine's packed-skin reader and skin loader under fuzzing.
#include <string>

#include "SkinFuzz.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/win/user/Input.h"
#include "skin/engine/acSkinPack.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"

namespace fuzz {

namespace {

// Message forms (a load's error, a version notice) are answered at once;
// what the windows posted meanwhile is handled before the next input.
struct TAnswerBoxes {
  TAnswerBoxes() {
    win::display::Headless().SetShowHook([](win::display::TSurfaceId, const std::string& Class, const std::string&) {
      if (Class == "TMessageForm") win::display::Headless().InjectKey(win::VK_RETURN);
    });
  }
  ~TAnswerBoxes() {
    win::display::Headless().SetShowHook(nullptr);
    if (gui::Application) gui::Application->ProcessMessages();
  }
};

// Paints every section in states 0 and 1 into a small bitmap over a parent.
void PaintSections(skin::TsSkinManager* Manager) {
  rtl::TOwnedPtr<gui::TBitmap> parent(skin::CreateBitmap32(64, 40));
  rtl::TOwnedPtr<gui::TBitmap> bmp(skin::CreateBitmap32(40, 24));
  skin::TParentBgInfo bg;
  skin::MakeParentBgInfo(parent.get(), 7, 5, bg);
  for (size_t i = 0; i < Manager->gd.size() && i < 64; ++i)
    for (rtl::Integer state : {0, 1})
      skin::PaintSectionItem(rtl::Integer(i), Manager->gd[i].ClassName, bg, 0, state, {0, 0, 40, 24}, {3, 2},
                             bmp.get(), Manager);
}

}  // namespace

int LoadPackedSkin(const uint8_t* data, size_t size) {
  TAnswerBoxes boxes;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto* reader = rtl::Create<skin::TacSkinConvertor>();
  auto* source = rtl::Create<rtl::TMemoryStream>();
  reader->Source = source;
  if (size) source->WriteBuffer(data, rtl::NativeInt(size));
  try {
    skin::ReadPackedSkinStream(reader);
  } catch (const rtl::Exception&) {
    rtl::FreeObj(reader);
    return 0;
  }
  rtl::FreeObj(reader);
  // The same bytes as a stored skin, through the whole loader.
  auto manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  manager->SetSkinDirectory("/nonexistent/skins");
  auto* stored = static_cast<skin::TsStoredSkin*>(manager->InternalSkins()->Add());
  stored->SetName("Fuzz");
  stored->Data()->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  manager->SetSkinName("Fuzz");
  PaintSections(manager.get());
  return 0;
}

int LoadSkinDescription(const uint8_t* data, size_t size) {
  TAnswerBoxes boxes;
  const uint8_t choice = size ? data[0] : 0;
  const std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
  auto manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  manager->SetActive(false);
  manager->SetHueOffset((choice & 0x0F) * 30);
  manager->SetSaturation((choice >> 4) * 16 - 100);
  manager->SetSkinDirectory(TESSELOR_SOURCE_DIR "/skin/skins/");
  manager->SetSkinName("Default");
  // The description comes as an outside skin editor's preview would.
  skin::PreviewOptions = rtl::Create<rtl::TStringList>();
  rtl::TFinally done([] { rtl::FreeAndNil(skin::PreviewOptions); });
  skin::PreviewOptions->SetText(text);
  manager->SetActive(true);
  PaintSections(manager.get());
  return 0;
}

}  // namespace fuzz
