// What the skin engine's tests share: 32-bit bitmaps filled by formula and
// read back as pixel words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace skintest {

using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

// A 32-bit bitmap whose pixel (x, y) is Pixel(x, y), as 0xAARRGGBB.
inline TBitmapPtr MakeBitmap32(int Width, int Height, const std::function<uint32_t(int, int)>& Pixel) {
  TBitmapPtr bmp = rtl::CreateOwned<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(Width, Height);
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bmp->ScanLine(y));
    for (int x = 0; x < Width; ++x) row[x] = Pixel(x, y);
  }
  return bmp;
}

inline TBitmapPtr Filled32(int Width, int Height, uint32_t Pixel) {
  return MakeBitmap32(Width, Height, [Pixel](int, int) { return Pixel; });
}

// The bytes of a 24-bit BMP file of Width x Height pixels Pixel(x, y).
inline std::string BitmapFile(int Width, int Height, const std::function<uint32_t(int, int)>& Pixel) {
  auto bmp = MakeBitmap32(Width, Height, Pixel);
  bmp->SetPixelFormat(gui::pf24bit);
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  bmp->SaveToStream(stream.get());
  return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
}

// The sections and the images of the default skin (skin/skins/Default).
constexpr size_t DefaultSkinSections = 48, DefaultSkinImages = 59;

inline uint32_t At(gui::TBitmap* Bmp, int X, int Y) {
  return reinterpret_cast<const uint32_t*>(Bmp->ScanLine(Y))[X];
}

inline uint8_t Channel(uint32_t Pixel, int C) { return uint8_t(Pixel >> (8 * C)); }

}  // namespace skintest

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"

namespace skintest {

// The default skin: its folder in the sources, the folder holding only its
// packed files (made by the build beside the tests), and the packed file.
inline std::string SkinsFolder() { return TESSELOR_SOURCE_DIR "/skin/skins/"; }
inline std::string PackedFolder() { return TESSELOR_BINARY_DIR "/tests/"; }
inline std::string PackedDefault() { return PackedFolder() + "Default.asz"; }
// The default skin with "BORDERMODE" 1 (skin/skins/BorderMode1), packed
// beside it: load it as "BorderMode1" from PackedFolder().
inline std::string PackedBorderMode1() { return PackedFolder() + "BorderMode1.asz"; }

using TManagerPtr = rtl::TOwnedPtr<skin::TsSkinManager>;

// A manager with the skin directory set, then the skin named. Its dialog
// hook skins no form or dialog of its own accord: the tests of the hook
// ask for it.
inline TManagerPtr LoadSkin(const std::string& Directory, const std::string& Name) {
  TManagerPtr manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
  manager->SetSkinDirectory(Directory);
  manager->SetSkinName(Name);
  return manager;
}

// The GUI thread's message loop for Ms milliseconds of the virtual clock
// (which moves on whenever the loop waits with nothing to do).
inline void RunFor(uint32_t Ms) {
  static bool done;
  done = false;
  const win::UINT_PTR bound =
      win::SetTimer(nullptr, 0, Ms, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { done = true; });
  win::MSG m;
  while (!done) {
    if (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE))
      win::DispatchMessageA(&m);
    else
      win::WaitMessage();
  }
  win::KillTimer(nullptr, bound);
}

// The texts of the message forms shown while it lives, each answered with
// Return.
class TBoxRecorder {
 public:
  TBoxRecorder() {
    win::display::Headless().SetShowHook([this](win::display::TSurfaceId Id, const std::string& Class,
                                                 const std::string&) {
      if (Class != "TMessageForm") return;
      auto* form = gui::FindControl(reinterpret_cast<win::HWND>(Id));
      auto* label = form ? static_cast<gui::TLabel*>(form->FindComponent("Message")) : nullptr;
      Texts.push_back(label ? label->Caption() : "?");
      win::display::Headless().InjectKey(win::VK_RETURN);
    });
  }
  ~TBoxRecorder() { win::display::Headless().SetShowHook(nullptr); }
  TBoxRecorder(const TBoxRecorder&) = delete;
  TBoxRecorder& operator=(const TBoxRecorder&) = delete;

  std::vector<std::string> Texts;
};

// A main menu of top items with these captions, given to the form.
inline gui::TMainMenu* AddMainMenu(gui::TCustomForm* Form, std::initializer_list<const char*> Captions) {
  auto* menu = rtl::Create<gui::TMainMenu>(Form);
  for (const char* caption : Captions) {
    auto* item = rtl::Create<gui::TMenuItem>(menu);
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  Form->SetMenu(menu);
  return menu;
}

// Records the messages that reach a control's own window method (hooked in
// front of it): every message, the skin commands and the system commands.
class TMessageTrace : public rtl::TObject {
 public:
  void Hook(gui::TControl* Control) {
    Prev = Control->WindowProc();
    Control->SetWindowProc(win::TWndMethod(this, &TMessageTrace::Proc));
  }
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage) Commands.push_back(skin::SkinCommandOf(Message.WParam));
    if (Message.Msg == win::WM_SYSCOMMAND) SysCommands.push_back(Message.WParam);
    Messages.push_back(Message.Msg);
    Prev(Message);
  }
  size_t Count(win::UINT Msg) const { return size_t(std::count(Messages.begin(), Messages.end(), Msg)); }
  win::TWndMethod Prev;
  std::vector<uint16_t> Commands;
  std::vector<win::UINT> Messages;
  std::vector<win::WPARAM> SysCommands;
};

// Every menu window ("#32768") shown while it lives: counted, the first's
// place kept, each closed with Escape so that the modal menu loop that
// showed it ends.
struct TMenusShown {
  TMenusShown() {
    win::display::Headless().SetShowHook([this](win::display::TSurfaceId Id, const std::string& Class,
                                                const std::string&) {
      if (Class != "#32768") return;
      if (Count++ == 0) win::GetWindowRect(reinterpret_cast<win::HWND>(Id), &First);
      win::display::Headless().InjectKey(win::VK_ESCAPE);
    });
  }
  ~TMenusShown() { win::display::Headless().SetShowHook(nullptr); }
  TMenusShown(const TMenusShown&) = delete;
  TMenusShown& operator=(const TMenusShown&) = delete;
  int Count = 0;
  win::RECT First{};
};

}  // namespace skintest
