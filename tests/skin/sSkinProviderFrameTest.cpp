// The extended frame of a skinned form as its border window shows it: a
// skin of "BORDERMODE" 1 (the whole frame, caption band included, from the
// skin's template, the caption bar and text over it) and the default skin's
// "BORDERMODE" 0 (the template's shadow around the form's own frame, whose
// cut corners show the shadow); printing, the cover over the menu line the
// system repaints, the border window repainted when the form's layered
// style changes, and the menu line of a plain form and of an MDI form
// shown whole above the client area under both skins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
}

// A 400 x 300 sizeable form at (200, 150) with extended borders in the
// named packed skin.
class ExtendedFrame : public ::testing::Test {
 protected:
  void Make(const std::string& SkinName, bool WithMenu = false) {
    Skin = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
    Skin->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
    Skin->SetExtendedBorders(true);
    Skin->SetSkinDirectory(skintest::PackedFolder());
    Skin->SetSkinName(SkinName);
    ASSERT_TRUE(Skin->ExtendedBorders());
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBorderStyle(gui::bsSizeable);
    Form->SetBounds(200, 150, 400, 300);
    Form->SetCaption("Framed");
    if (WithMenu) skintest::AddMainMenu(Form, {"&File", "&Edit"});
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
    ASSERT_NE(Provider->ExtBorder, nullptr);
    ASSERT_NE(Provider->ExtBorder->AForm, nullptr);
  }
  void TearDown() override {
    if (Form) Form->Free();
    Pump();
  }
  // The border window's pixels as last shown (0xAARRGGBB).
  uint32_t At(int X, int Y) const {
    const auto* surface = win::display::Headless().Surface(
        win::display::TSurfaceId(Provider->ExtBorder->AForm->Handle()));
    if (!surface || X < 0 || Y < 0 || X >= surface->Width || Y >= surface->Height) return 0;
    return surface->Pixels[size_t(Y) * size_t(surface->Width) + size_t(X)];
  }
  int Width() const {
    return win::display::Headless().Surface(win::display::TSurfaceId(Provider->ExtBorder->AForm->Handle()))->Width;
  }
  static uint32_t Alpha(uint32_t Pixel) { return Pixel >> 24; }
  static uint32_t Rgb(uint32_t Pixel) { return Pixel & 0xFFFFFF; }
  // The template's colour premultiplied by nothing: an opaque pixel's RGB.
  static bool Near(uint32_t Pixel, uint32_t Rgb, int Tolerance = 2) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(skintest::Channel(Pixel, c)) - int(skintest::Channel(Rgb, c))) > Tolerance) return false;
    return true;
  }

  skintest::TManagerPtr Skin;
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

// The test skin's template (skin/skins/BorderMode1): 8 of shadow, an
// outline, a frame of 4 whose top is a caption of 24 shaded from its top
// colour to its bottom one, which is the face of the sides.
constexpr int Shadow = 8, Side = 4, Caption = 24;
constexpr uint32_t ActiveOutline = 0x183468, ActiveFace = 0x3460B0, ActiveTop = 0x6896DE;
constexpr uint32_t InactiveFace = 0xB0B0B8;

TEST_F(ExtendedFrame, BorderModeOneDrawsTheWholeFrameFromTheTemplate) {
  ASSERT_NO_FATAL_FAILURE(Make("BorderMode1"));
  EXPECT_EQ(Provider->OffsetX(), Shadow + Side);
  EXPECT_EQ(Provider->OffsetY(), Shadow + Caption);
  const int w = Width(), mid = 150;
  ASSERT_EQ(w, 400 + 2 * Shadow);
  // The shadow fades out; the outline and the face of the sides are the
  // template's, opaque.
  EXPECT_EQ(Alpha(At(0, mid)), 0u);
  EXPECT_GT(Alpha(At(Shadow - 1, mid)), 0u);
  EXPECT_LT(Alpha(At(Shadow - 1, mid)), 255u);
  EXPECT_EQ(At(Shadow, mid), 0xFF000000 | ActiveOutline);
  EXPECT_EQ(At(Shadow + 2, mid), 0xFF000000 | ActiveFace);
  EXPECT_EQ(At(w - Shadow - 2, mid), 0xFF000000 | ActiveFace);
  EXPECT_EQ(At(200, Shadow + 300 - 2), 0xFF000000 | ActiveFace);
  // The caption band is the template's gradient stretched across, not the
  // title section: its top row near the top colour, its bottom near the
  // face. The rounded top corner lets the shadow through.
  EXPECT_TRUE(Near(At(150, Shadow + 1), ActiveTop, 12)) << std::hex << At(150, Shadow + 1);
  EXPECT_TRUE(Near(At(150, Shadow + Caption - 1), ActiveFace, 4)) << std::hex << At(150, Shadow + Caption - 1);
  EXPECT_LT(Alpha(At(Shadow, Shadow)), 255u);
  EXPECT_EQ(Alpha(At(Shadow + 3, Shadow + 3)), 255u);
  // The caption text over it, in the title's active font colour (white);
  // the client area opaque.
  int white = 0;
  for (int y = Shadow; y < Shadow + Caption; ++y)
    for (int x = Shadow + 20; x < 200; ++x) white += Rgb(At(x, y)) == 0xFFFFFF;
  EXPECT_GT(white, 10);
  EXPECT_EQ(Alpha(At(Provider->OffsetX() + 5, Provider->OffsetY() + 5)), 255u);

  // Inactive, the template's other frame.
  win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 0, 0);
  Pump();
  EXPECT_EQ(At(Shadow + 2, mid), 0xFF000000 | InactiveFace);
}

// A form shown without being activated next to the active one: its border
// window shows the inactive frame, the active form's keeps the active one.
TEST_F(ExtendedFrame, AFormShownWithoutActivationHasAnInactiveFrame) {
  ASSERT_NO_FATAL_FAILURE(Make("BorderMode1"));
  auto* late = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeLate([late] { late->Free(); });
  late->SetBorderStyle(gui::bsSizeable);
  late->SetBounds(300, 200, 400, 300);
  late->SetCaption("Late");
  auto* provider = rtl::Create<TsSkinProvider>(late);
  late->HandleNeeded();
  const win::LONG ex = win::GetWindowLongA(late->Handle(), win::GWL_EXSTYLE);
  win::SetWindowLongA(late->Handle(), win::GWL_EXSTYLE, ex | win::LONG(win::WS_EX_NOACTIVATE));
  late->Show();
  Pump();
  ASSERT_EQ(win::GetActiveWindow(), Form->Handle());
  ASSERT_NE(provider->ExtBorder, nullptr);
  ASSERT_NE(provider->ExtBorder->AForm, nullptr);
  const auto* surface =
      win::display::Headless().Surface(win::display::TSurfaceId(provider->ExtBorder->AForm->Handle()));
  ASSERT_NE(surface, nullptr);
  const int mid = 150;
  EXPECT_FALSE(provider->CaptionActive);
  EXPECT_EQ(surface->Pixels[size_t(mid) * size_t(surface->Width) + Shadow + 2], 0xFF000000 | InactiveFace);
  EXPECT_EQ(At(Shadow + 2, mid), 0xFF000000 | ActiveFace);
}

// The default skin: 10 of shadow around its frame of 4, whose corners are
// rounded off three pixels each (FRAME.PNG).
TEST_F(ExtendedFrame, BorderModeZeroCornersShowTheShadowWhereTheFrameIsCut) {
  ASSERT_NO_FATAL_FAILURE(Make("Default"));
  const int w = Width(), h = 300 + 20, s = 10;
  const auto corners = {win::POINT{s, s}, win::POINT{w - s - 1, s}, win::POINT{s, h - s - 1},
                        win::POINT{w - s - 1, h - s - 1}};
  for (const win::POINT& c : corners) {
    SCOPED_TRACE(testing::Message() << "corner " << c.x << ", " << c.y);
    // The cut pixel itself: the template's shadow, see-through and dark.
    const uint32_t cut = At(c.x, c.y);
    EXPECT_GT(Alpha(cut), 0u);
    EXPECT_LT(Alpha(cut), 255u);
    EXPECT_EQ(Rgb(cut), 0u);
  }
  // Beside the cuts the frame is the form's own, opaque: its dark outer
  // line on the left side, the frame's rings toward the middle.
  EXPECT_EQ(At(s, 150), 0xFF586476u);
  EXPECT_EQ(Alpha(At(s + 3, s + 3)), 255u);
  EXPECT_EQ(Alpha(At(w / 2, s)), 255u);
  // The shadow between: fading outwards.
  EXPECT_GT(Alpha(At(s - 1, 150)), Alpha(At(2, 150)));
}

struct TPainter : rtl::TObject {
  void Paint(rtl::TObject* Sender) {
    auto* form = static_cast<gui::TForm*>(Sender);
    form->Canvas()->Brush()->SetColor(gui::clRed);
    form->Canvas()->FillRect(gui::TRect{10, 10, 20, 20});
    ++Calls;
  }
  int Calls = 0;
};

// Printed, a form with a border window gives the picture that window shows,
// with its client part and what the form paints itself.
TEST_F(ExtendedFrame, PrintingGivesTheWholePictureWithTheFormsOwnPainting) {
  ASSERT_NO_FATAL_FAILURE(Make("Default"));
  TPainter painter;
  Form->SetOnPaint(rtl::TNotifyEvent(&painter, &TPainter::Paint));
  const int w = Width(), h = 300 + 20;
  skintest::TBitmapPtr print = skintest::Filled32(w, h, 0);
  win::SendMessageA(Form->Handle(), win::WM_PRINT, win::WPARAM(print->Canvas()->Handle()),
                    win::PRF_CLIENT | win::PRF_NONCLIENT);
  EXPECT_EQ(painter.Calls, 1);
  for (const win::POINT p : {win::POINT{w / 2, 10 + 12}, win::POINT{12, 150}, win::POINT{w - 12, 150}})
    EXPECT_EQ(Rgb(skintest::At(print.get(), p.x, p.y)), Rgb(At(p.x, p.y))) << p.x << ", " << p.y;
  EXPECT_EQ(Rgb(skintest::At(print.get(), Provider->OffsetX() + 15, Provider->OffsetY() + 15)), 0xFF0000u);
  EXPECT_EQ(Rgb(skintest::At(print.get(), Provider->OffsetX() + 40, Provider->OffsetY() + 40)),
            Rgb(At(Provider->OffsetX() + 40, Provider->OffsetY() + 40)));
}

// While the system repaints the form's own caption (a new text, an
// activation), a cover form hides it. With a border window the caption is
// that window's: only the menu line, which the system paints on the form,
// is covered; a form without a menu gets no cover.
TEST_F(ExtendedFrame, TheCaptionCoverHidesOnlyTheSystemsMenuLine) {
  ASSERT_NO_FATAL_FAILURE(Make("Default", true));
  win::RECT first{}, last{};
  ASSERT_TRUE(win::GetMenuItemRect(Form->Handle(), Form->Menu()->Handle(), 0, &first));
  ASSERT_TRUE(win::GetMenuItemRect(Form->Handle(), Form->Menu()->Handle(), 1, &last));
  Provider->ShowCaptionCover();
  ASSERT_NE(Provider->CaptionCover, nullptr);
  const win::HWND cover = Provider->CaptionCover->Handle();
  EXPECT_TRUE(win::IsWindowVisible(cover));
  win::RECT r{}, form{};
  win::GetWindowRect(cover, &r);
  win::GetWindowRect(Form->Handle(), &form);
  // The bar's rows, from the system's caption down to the client area (at
  // most a row into it), inside the form's sides.
  win::POINT client{0, 0};
  win::ClientToScreen(Form->Handle(), &client);
  EXPECT_EQ(r.top, first.top);
  EXPECT_GE(r.bottom, client.y);
  EXPECT_LE(r.bottom, client.y + 1);
  EXPECT_EQ(r.left, form.left + Provider->FrameWidth());
  EXPECT_EQ(r.right, form.right - Provider->FrameWidth());
  EXPECT_LE(r.left, first.left);
  EXPECT_GE(r.right, last.right);
  // Right above the form.
  EXPECT_EQ(win::GetWindow(cover, win::GW_HWNDNEXT), Form->Handle());
  Provider->HideCaptionCover();
  EXPECT_EQ(Provider->CaptionCover, nullptr);
  EXPECT_FALSE(win::IsWindow(cover));

  Form->Free();
  Form = nullptr;
  Skin.reset();
  ASSERT_NO_FATAL_FAILURE(Make("Default"));
  Provider->ShowCaptionCover();
  EXPECT_EQ(Provider->CaptionCover, nullptr);
}

// The form's image changed behind the border window's back shows there
// once the form's layered style comes or goes, not for other styles.
TEST_F(ExtendedFrame, AChangeOfTheLayeredStyleRepaintsTheBorderWindow) {
  ASSERT_NO_FATAL_FAILURE(Make("Default"));
  const struct {
    win::LONG Toggle;
    bool Shown;
    uint32_t Marker;
  } cases[] = {{win::WS_EX_ACCEPTFILES, false, 0xFF123456},
               {win::WS_EX_LAYERED, true, 0xFF234567},
               {win::WS_EX_LAYERED, true, 0xFF345678}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Toggle << " " << c.Marker);
    const uint32_t Marker = c.Marker;
    gui::TBitmap* image = Provider->SkinData()->CacheBitmap;
    ASSERT_NE(image, nullptr);
    const int x = Provider->OffsetX() + 20, y = Provider->OffsetY() + 20;
    reinterpret_cast<uint32_t*>(image->ScanLine(y))[x] = Marker;
    ASSERT_NE(At(x, y), Marker);
    const win::LONG ex = win::GetWindowLongA(Form->Handle(), win::GWL_EXSTYLE);
    win::SetWindowLongA(Form->Handle(), win::GWL_EXSTYLE, ex ^ c.Toggle);
    EXPECT_EQ(At(x, y) == Marker, c.Shown);
  }
}

// ---------------------------------------------------------------- menu line

// What the screen shows of a form's menu line: the band the system keeps
// for the bar, from the client area's top up by one bar's height, across
// the client's width (0xRRGGBB, rows top-down).
struct TBand {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};

TBand BandAboveTheClient(gui::TForm* Form) {
  auto& screen = win::display::Headless();
  win::GdiFlushToDisplay();
  const std::vector<uint32_t> pixels = screen.ReadScreen();
  const int sw = screen.ScreenSize().cx;
  win::POINT client{0, 0};
  win::ClientToScreen(Form->Handle(), &client);
  TBand band;
  band.Width = Form->ClientWidth();
  band.Height = win::GetSystemMetrics(win::SM_CYMENU);
  for (int y = client.y - band.Height; y < client.y; ++y)
    for (int x = client.x; x < client.x + band.Width; ++x)
      band.Pixels.push_back(pixels[size_t(y) * size_t(sw) + size_t(x)] & 0xFFFFFF);
  return band;
}

// The default skin's MENULINE colour and the text's (RGB).
constexpr uint32_t MenuLineRGB = 0xE8ECF2, MenuTextRGB = 0x000000;

struct TMenuCase {
  const char* Name;
  bool MDI;
  bool Maximized;  // the MDI parent's child maximized: its icon and buttons in the line
};
void PrintTo(const TMenuCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A plain form and an MDI form with a menu, under the default skin and
// under the "BORDERMODE" 1 skin with extended borders: the two skins share
// the menu line, so the screen shows the same line right above the client
// area under both, whatever frame and shadow lie around it.
class MenuLine : public ::testing::TestWithParam<TMenuCase> {
 protected:
  TBand Take(const std::string& SkinName, bool ExtendedBorders) {
    skintest::TManagerPtr skin = skintest::LoadSkin(skintest::PackedFolder(), SkinName);
    skin->SetExtendedBorders(ExtendedBorders);
    win::display::Headless().SetCursorPos(win::POINT{1270, 1010});
    gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    gui::TForm* child = nullptr;
    rtl::TFinally freeForms([&] {
      if (child) child->Free();
      form->Free();
      Pump();
    });
    if (GetParam().MDI) form->SetFormStyle(gui::fsMDIForm);
    form->SetBounds(200, 150, 400, 300);
    form->SetCaption("Menu line");
    skintest::AddMainMenu(form, {"&File", "&Window"});
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    EXPECT_EQ(provider->ExtBorder != nullptr, ExtendedBorders);
    if (GetParam().MDI) {
      child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
      child->SetCaption("Document");
      child->SetBounds(10, 10, 200, 140);
      // A stock icon with a picture, shown at the line's start when the
      // child is maximized.
      child->Icon()->SetHandle(win::CopyIcon(win::LoadIconA(nullptr, win::IDI_INFORMATION)));
      rtl::Create<TsSkinProvider>(child);
      child->SetFormStyle(gui::fsMDIChild);
      Pump();
      if (GetParam().Maximized) {
        win::SendMessageA(child->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
        Pump();
        EXPECT_TRUE(provider->ShowsMDIChildButtons());
      }
    }
    return BandAboveTheClient(form);
  }
};

TEST_P(MenuLine, IsWholeRightAboveTheClientAreaUnderBothSkins) {
  const TBand plain = Take("Default", false), framed = Take("BorderMode1", true);
  ASSERT_EQ(framed.Width, plain.Width);
  ASSERT_EQ(framed.Height, plain.Height);
  // The reference is a menu line: its colour down to the client area's
  // edge, the text of the items in it.
  EXPECT_EQ(plain.At(plain.Width * 3 / 5, plain.Height - 1), MenuLineRGB);
  int text = 0;
  for (uint32_t p : plain.Pixels) text += p == MenuTextRGB;
  EXPECT_GT(text, 20);
  // The framed form's line is that line, row for row.
  for (int y = 0; y < plain.Height; ++y) {
    int differing = 0;
    for (int x = 0; x < plain.Width; ++x) differing += framed.At(x, y) != plain.At(x, y);
    EXPECT_EQ(differing, 0) << "row " << y << " of " << plain.Height << " above the client area";
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, MenuLine,
                         ::testing::Values(TMenuCase{"form", false, false}, TMenuCase{"mdi", true, false},
                                           TMenuCase{"mdi_maximized", true, true}),
                         [](const ::testing::TestParamInfo<TMenuCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
