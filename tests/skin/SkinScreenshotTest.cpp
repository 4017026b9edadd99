// Headless screenshots of a skinned form, an MDI form with two children and
// a skinned dialog, with the default skin and with the BORDERMODE 1 test
// skin under extended borders: the window and its border window as the
// screen shows them, compared pixel for pixel with golden pictures
// (tests/skin/golden/screen_*.png; TESSELOR_UPDATE_GOLDENS=1 writes them
// anew). With TESSELOR_SCREENSHOT_DIR set, the pictures taken are also
// saved in that folder, to be compared between two builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/PngWriter.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

// The queued messages, then 100 ms of the virtual clock for what waits on
// a timer, then the queue again; what was painted reaches the surfaces.
void Pump() {
  for (int i = 0; i < 4; ++i) gui::Application->ProcessMessages();
  skintest::RunFor(100);
  for (int i = 0; i < 4; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

// The skins: the default one as it is, and the BORDERMODE 1 one with
// extended borders (its frame and shadow in a layered border window).
struct TSkinCase {
  const char* Name;
  const char* Skin;
  bool ExtendedBorders;
};
constexpr TSkinCase kSkins[] = {{"default", "Default", false}, {"bordermode1", "BorderMode1", true}};
void PrintTo(const TSkinCase& Case, std::ostream* Out) { *Out << Case.Name; }

win::RECT WindowRect(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r;
}

// What the screen shows of the window and its border window, rows
// top-down: their surfaces composed over a plain desktop as the display
// composes the screen (a shape clips, a layered surface blends its
// premultiplied pixels by their alpha and its constant alpha). Other
// windows, and marks left by drawing on the desktop, are no part of it.
struct TShot {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};

uint8_t Channel(uint32_t Pixel, int C) { return uint8_t(Pixel >> (8 * C)); }

uint32_t BlendOnto(uint32_t Dst, uint32_t Src, unsigned Alpha, bool PerPixel) {
  uint32_t out = 0xFF000000u;
  const unsigned sa = PerPixel ? (Channel(Src, 3) * Alpha + 127) / 255 : Alpha;
  for (int c = 0; c < 3; ++c) {
    const unsigned s = Channel(Src, c), d = Channel(Dst, c);
    const unsigned v = PerPixel ? std::min(255u, (s * Alpha + 127) / 255 + (d * (255 - sa) + 127) / 255)
                                : (s * Alpha + d * (255 - Alpha) + 127) / 255;
    out |= uint32_t(v) << (8 * c);
  }
  return out;
}

bool InShape(const std::vector<win::RECT>& Shape, int X, int Y) {
  return Shape.empty() || std::any_of(Shape.begin(), Shape.end(), [&](const win::RECT& R) {
           return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom;
         });
}

TShot ShotOf(win::HWND Wnd, win::HWND Border) {
  auto& display = win::display::Headless();
  std::vector<win::HWND> windows{Wnd};
  win::RECT r = WindowRect(Wnd);
  if (Border && win::IsWindowVisible(Border)) {
    windows.push_back(Border);
    const win::RECT b = WindowRect(Border);
    win::UnionRect(&r, &r, &b);
  }
  TShot shot;
  shot.Width = r.right - r.left;
  shot.Height = r.bottom - r.top;
  shot.Pixels.assign(size_t(shot.Width) * size_t(shot.Height), 0xFF3A6EA5u);
  const std::vector<win::display::TSurfaceId> order = display.StackingOrder();
  for (auto id = order.rbegin(); id != order.rend(); ++id) {
    if (std::find_if(windows.begin(), windows.end(),
                     [&](win::HWND W) { return win::display::TSurfaceId(W) == *id; }) == windows.end())
      continue;
    const auto* s = display.Surface(*id);
    if (!s || !s->Visible) continue;
    for (int y = 0; y < s->Height; ++y)
      for (int x = 0; x < s->Width; ++x) {
        const int sx = s->Params.Bounds.left + x - r.left, sy = s->Params.Bounds.top + y - r.top;
        if (sx < 0 || sy < 0 || sx >= shot.Width || sy >= shot.Height || !InShape(s->Shape, x, y)) continue;
        uint32_t& dst = shot.Pixels[size_t(sy) * size_t(shot.Width) + size_t(sx)];
        const uint32_t src = s->Pixels[size_t(y) * size_t(s->Width) + size_t(x)];
        dst = s->Alpha == 255 && !s->PerPixelAlpha ? src | 0xFF000000u
                                                   : BlendOnto(dst, src, s->Alpha, s->PerPixelAlpha);
      }
  }
  return shot;
}

std::string GoldenPath(const std::string& Name) {
  return TESSELOR_SOURCE_DIR "/tests/skin/golden/screen_" + Name + ".png";
}

void CompareWithGolden(const std::string& Name, const TShot& Shot) {
  ASSERT_GT(Shot.Width, 0);
  if (const char* folder = std::getenv("TESSELOR_SCREENSHOT_DIR")) {
    ASSERT_TRUE(win::display::WritePngFile(std::string(folder) + "/screen_" + Name + ".png", Shot.Pixels.data(),
                                           Shot.Width, Shot.Height, false));
  }
  if (std::getenv("TESSELOR_UPDATE_GOLDENS")) {
    ASSERT_TRUE(win::display::WritePngFile(GoldenPath(Name), Shot.Pixels.data(), Shot.Width, Shot.Height, false));
    return;
  }
  auto golden = rtl::CreateOwned<skin::TPNGGraphic>();
  golden->LoadFromFile(GoldenPath(Name));
  ASSERT_EQ(golden->Width(), Shot.Width);
  ASSERT_EQ(golden->Height(), Shot.Height);
  int differing = 0;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x)
      differing +=
          (skintest::At(golden.get(), x, y) & 0xFFFFFF) != (Shot.Pixels[size_t(y * Shot.Width + x)] & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << Name;
}

class SkinScreenshot : public ::testing::TestWithParam<TSkinCase> {
 protected:
  void SetUp() override {
    Skin = skintest::LoadSkin(skintest::PackedFolder(), GetParam().Skin);
    ASSERT_TRUE(Skin->SkinData->Active);
    Skin->SetExtendedBorders(GetParam().ExtendedBorders);
    // Nothing fades over the windows or after them: no show or hide
    // animation of these, and none left running by others.
    for (skin::TacFormAnimation* effect : {static_cast<skin::TacFormAnimation*>(Skin->AnimEffects()->FormShow()),
                                           static_cast<skin::TacFormAnimation*>(Skin->AnimEffects()->FormHide()),
                                           static_cast<skin::TacFormAnimation*>(Skin->AnimEffects()->DialogShow()),
                                           static_cast<skin::TacFormAnimation*>(Skin->AnimEffects()->DialogHide())})
      effect->SetActive(false);
    if (skin::HideTimer) skin::HideTimer->FreeAnimation();
    // No hot title button: the cursor is far from every window.
    win::display::Headless().SetCursorPos(win::POINT{1270, 1010});
  }
  std::string Name(const char* Kind) const { return std::string(Kind) + "_" + GetParam().Name; }
  static win::HWND BorderOf(TsSkinProvider* Provider) {
    return Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle() : nullptr;
  }

  skintest::TManagerPtr Skin;
};

TEST_P(SkinScreenshot, AForm) {
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(120, 90, 360, 240);
  form->SetCaption("Skinned form");
  skintest::AddMainMenu(form, {"&File", "&Help"});
  auto* provider = rtl::Create<TsSkinProvider>(form);
  auto* panel = rtl::Create<gui::TPanel>(form);
  panel->SetParent(form);
  panel->SetBounds(16, 16, 150, 80);
  panel->SetCaption("Panel");
  auto* button = rtl::Create<gui::TButton>(form);
  button->SetParent(form);
  button->SetBounds(190, 30, 100, 28);
  button->SetCaption("Button");
  auto* label = rtl::Create<gui::TLabel>(form);
  label->SetParent(form);
  label->SetBounds(16, 120, 200, 16);
  label->SetCaption("A label on the form");
  form->Show();
  Pump();
  CompareWithGolden(Name("form"), ShotOf(form->Handle(), BorderOf(provider)));
}

TEST_P(SkinScreenshot, AnMDIFormWithTwoChildren) {
  gui::TForm* parent = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  std::vector<gui::TForm*> children;
  rtl::TFinally freeForms([&] {
    for (gui::TForm* child : children) child->Free();
    parent->Free();
    Pump();
  });
  parent->SetFormStyle(gui::fsMDIForm);
  parent->SetBounds(80, 60, 520, 380);
  parent->SetCaption("Documents");
  skintest::AddMainMenu(parent, {"&File", "&Window"});
  auto* provider = rtl::Create<TsSkinProvider>(parent);
  parent->Show();
  Pump();
  for (int i = 0; i < 2; ++i) {
    auto* child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    child->SetCaption("Document " + std::to_string(i + 1));
    child->SetBounds(10 + 50 * i, 10 + 40 * i, 240, 160);
    rtl::Create<TsSkinProvider>(child);
    child->SetFormStyle(gui::fsMDIChild);
    children.push_back(child);
    Pump();
  }
  CompareWithGolden(Name("mdi"), ShotOf(parent->Handle(), BorderOf(provider)));
}

win::INT_PTR PlainDialog(win::HWND, win::UINT Msg, win::WPARAM, win::LPARAM) {
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

TEST_P(SkinScreenshot, ADialog) {
  Skin->SetSkinningRules(skin::TacSkinningRules{skin::srStdDialogs});
  win::TDialogTemplate t;
  t.Caption = "Skinned dialog";
  t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/;
  t.X = 160;
  t.Y = 120;
  t.ClientWidth = 260;
  t.ClientHeight = 120;
  win::TDialogItem text;
  text.ClassName = "Static";
  text.Text = "Text in a skinned dialog";
  text.Id = 100;
  text.Bounds = win::RECT{16, 16, 216, 32};
  win::TDialogItem ok;
  ok.ClassName = "Button";
  ok.Text = "OK";
  ok.Id = win::IDOK;
  ok.Style = win::WS_TABSTOP | win::BS_DEFPUSHBUTTON;
  ok.Bounds = win::RECT{160, 80, 240, 106};
  t.Items = {text, ok};
  const win::HWND d = win::CreateDialogIndirectParamA(nullptr, t, nullptr, PlainDialog, 0);
  ASSERT_NE(d, nullptr);
  rtl::TFinally destroy([d] {
    win::DestroyWindow(d);
    Pump();
  });
  win::ShowWindow(d, win::SW_SHOW);
  Pump();
  auto* adapter = dynamic_cast<skin::TacDialogWnd*>(skin::GetAdapterOfWindow(d));
  ASSERT_NE(adapter, nullptr);
  const win::HWND border =
      adapter->BorderForm && adapter->BorderForm->AForm ? adapter->BorderForm->AForm->Handle() : nullptr;
  CompareWithGolden(Name("dialog"), ShotOf(d, border));
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinScreenshot, ::testing::ValuesIn(kSkins),
                         [](const ::testing::TestParamInfo<TSkinCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
