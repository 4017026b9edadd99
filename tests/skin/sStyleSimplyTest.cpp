// Cached control images: corners refilled from the parent's image at the
// control's own place or with the parent's colour, items painted only
// inside the bitmap, hue applied only to items that are not see-through.
#include "skin/engine/sStyleSimply.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sMaskData.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skintest::At;
using skintest::TSkinnedPanel;

class CachedImageTest : public ::testing::Test {
 protected:
  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::TTestForm Form;

  // A pixel of the BUTTON border's first frame, in its top-left corner,
  // that is transparent.
  win::POINT TransparentCorner() {
    const skin::TsMaskData& mask = Skin->ma[size_t(Skin->gd[size_t(Skin->GetSectionIndex("BUTTON"))].BorderIndex)];
    for (int y = 0; y < skin::MaskBorderTop(mask); ++y)
      for (int x = 0; x < skin::MaskBorderLeft(mask); ++x)
        if (At(mask.Bmp.get(), mask.R.left + x, mask.R.top + y) == 0x00FF00FF) return {x, y};
    ADD_FAILURE() << "no transparent corner pixel";
    return {0, 0};
  }
};

TEST_F(CachedImageTest, CornersComeFromTheParentsImageAtTheControlsPlace) {
  auto* parent = Form.Add<TSkinnedPanel>(nullptr, "FORM", 0, 0, 200, 200);
  auto* button = Form.Add<TSkinnedPanel>(parent, "BUTTON", 7, 5, 40, 20);
  parent->SkinData->InitCacheBitmap();
  // Every parent pixel tells where it is.
  auto pattern = skintest::MakeBitmap32(200, 200, [](int x, int y) { return 0xFF000000u | uint32_t(x << 8 | y); });
  parent->SkinData->CacheBitmap->Assign(pattern.get());
  button->SkinData->InitCacheBitmap();
  auto marker = skintest::Filled32(40, 20, 0xFF00FF00);
  button->SkinData->CacheBitmap->Assign(marker.get());
  parent->SkinData->BgChanged = false;

  const win::POINT p = TransparentCorner();
  skin::FillTransparentCorners(button->SkinData, 0);
  gui::TBitmap* cache = button->SkinData->CacheBitmap;
  EXPECT_EQ(At(cache, p.x, p.y), uint32_t((p.x + 7) << 8 | (p.y + 5)));
  // The mirrored corner at the right bottom, and the middle untouched.
  EXPECT_EQ(At(cache, 39 - p.x, 19 - p.y), uint32_t((39 - p.x + 7) << 8 | (19 - p.y + 5)));
  EXPECT_EQ(At(cache, 20, 10), 0xFF00FF00u);
}

TEST_F(CachedImageTest, CornersTakeTheColourOfAParentThatDoesNotAnswer) {
  auto* parent = Form.Add<gui::TPanel>(nullptr, "", 0, 0, 200, 200);
  parent->SetColor(gui::TColor(0x123456));
  auto* button = Form.Add<TSkinnedPanel>(parent, "BUTTON", 7, 5, 40, 20);
  button->SkinData->InitCacheBitmap();
  auto marker = skintest::Filled32(40, 20, 0xFF00FF00);
  button->SkinData->CacheBitmap->Assign(marker.get());
  const win::POINT p = TransparentCorner();
  skin::FillTransparentCorners(button->SkinData, 0);
  EXPECT_EQ(At(button->SkinData->CacheBitmap, p.x, p.y), 0x00563412u);  // pixel order
}

TEST_F(CachedImageTest, ItemsArePaintedOnlyInsideTheBitmap) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "BUTTON", 0, 0, 40, 20);
  auto bmp = skintest::Filled32(40, 20, 0x11223344);
  for (const win::RECT r : {win::RECT{-1, 0, 40, 20}, win::RECT{0, 0, 41, 20}, win::RECT{0, 0, 40, 21},
                            win::RECT{10, 10, 10, 20}}) {
    skin::PaintControlItem(panel->SkinData, skin::EmptyBgInfo, 0, 0, r, {0, 0}, bmp.get(), true);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(At(bmp.get(), x, y), 0x11223344u) << r.left << "," << r.right;
  }
  skin::PaintControlItem(panel->SkinData, skin::EmptyBgInfo, 0, 0, {0, 0, 40, 20}, {0, 0}, bmp.get(), true);
  EXPECT_NE(At(bmp.get(), 20, 10), 0x11223344u);
}

// The background painter checks what it is given itself: a section index
// outside the skin's sections, no common data or no bitmap paint nothing.
TEST_F(CachedImageTest, BackgroundsOfNoValidSectionPaintNothing) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "BUTTON", 0, 0, 40, 20);
  auto bmp = skintest::Filled32(40, 20, 0x11223344);
  const win::RECT whole{0, 0, 40, 20};
  for (const rtl::Integer index : {-1, -5, 100000, int(Skin->gd.size())}) {
    panel->SkinData->SectionIndex = index;
    skin::PaintControlBackground(panel->SkinData, skin::EmptyBgInfo, 0, whole, {0, 0}, bmp.get());
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(At(bmp.get(), x, y), 0x11223344u) << index;
  }
  panel->SkinData->SectionIndex = Skin->GetSectionIndex("BUTTON");
  skin::PaintControlBackground(nullptr, skin::EmptyBgInfo, 0, whole, {0, 0}, bmp.get());
  skin::PaintControlBackground(panel->SkinData, skin::EmptyBgInfo, 0, whole, {0, 0}, nullptr);
  EXPECT_EQ(At(bmp.get(), 20, 10), 0x11223344u);
  skin::PaintControlBackground(panel->SkinData, skin::EmptyBgInfo, 0, whole, {0, 0}, bmp.get());
  EXPECT_NE(At(bmp.get(), 20, 10), 0x11223344u);
}

TEST_F(CachedImageTest, HueChangesOnlyItemsThatAreNotSeeThrough) {
  skintest::TTestSkin test;
  // A red section without transparency turns green with a hue of 120; the
  // half-transparent one keeps what it painted.
  struct TCase {
    const char* Section;
    uint32_t Expected;
  } cases[] = {{"SOLID", 0x00FF00}, {"HALF", 0}};
  for (const auto& c : cases) {
    auto* panel = Form.Add<TSkinnedPanel>(nullptr, c.Section, 0, 0, 20, 20);
    panel->SkinData->SetSkinManager(test.get());
    panel->SkinData->HueOffset = 120;
    auto bmp = skintest::Filled32(20, 20, 0xFF000000);
    skin::TParentBgInfo black{nullptr, 0, 0, 0, false};
    skin::PaintControlItem(panel->SkinData, black, 0, 0, {0, 0, 20, 20}, {0, 0}, bmp.get(), true);
    if (c.Expected)
      EXPECT_EQ(At(bmp.get(), 5, 5) & 0xFFFFFF, c.Expected) << c.Section;
    else
      EXPECT_EQ(At(bmp.get(), 5, 5) & 0xFFFFFF, 0x808080u) << c.Section;  // half white over black, no hue
  }
}

// Each pixel of the frame takes the source pixel at its own place in the
// source rectangle, and nothing else changes: also where the strips are as
// thick as half the rectangle or more, which makes them the whole of it.
// A panel that frees a control as it answers a background request.
class TFreeingParent : public TSkinnedPanel {
 public:
  using TSkinnedPanel::TSkinnedPanel;
  gui::TControl* Victim = nullptr;
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scGetBackground &&
        Victim)
      std::exchange(Victim, nullptr)->Free();
    TSkinnedPanel::WndProc(Message);
  }
};

// The parent frees the control while it answers the request for its
// corners, refilled alone or before the cache is copied out: nothing of
// the control is touched afterwards (the sanitizer build and valgrind see
// the reads).
TEST_F(CachedImageTest, AParentThatFreesTheControlAsItAnswersEndsTheRefill) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    auto* parent = Form.Add<TFreeingParent>(nullptr, "PANEL", 0, 0, 200, 100);
    auto* child = Form.Add<TSkinnedPanel>(parent, "PANEL", 10, 10, 60, 40);
    child->SkinData->InitCacheBitmap();
    ASSERT_TRUE(Skin->IsValidMaskIndex(child->SkinData->BorderIndex));
    parent->Victim = child;
    const rtl::TObjectWatch alive(child);
    if (way == 0) {
      skin::FillTransparentCorners(child->SkinData, 0);
    } else {
      auto target = skintest::Filled32(100, 100, 0);
      skin::PaintCacheExcludingControls(child, child->SkinData, {0, 0, 60, 40}, 0, 0, true,
                                        target->Canvas()->Handle(), {0, 0, 60, 40});
    }
    EXPECT_FALSE(alive.Alive());
    parent->Free();
  }
}

TEST(FrameStrips, EachFramePixelFromItsOwnPlace) {
  const struct {
    int W, H, T;
  } cases[] = {{9, 7, 2}, {3, 6, 2}, {6, 3, 2}, {4, 4, 2}, {5, 5, 3}, {2, 3, 4}, {5, 5, 0}, {0, 4, 1}};
  constexpr int X = 1, Y = 2, SrcX = 3, SrcY = 1;
  constexpr uint32_t kBlank = 0xFF101010;
  const auto coded = [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8; };
  for (const auto& c : cases) {
    auto src = skintest::MakeBitmap32(12, 12, coded);
    auto dst = skintest::Filled32(12, 12, kBlank);
    skin::CopyFrameStrips(dst->Canvas()->Handle(), X, Y, c.W, c.H, src->Canvas()->Handle(), SrcX, SrcY, c.T);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const int fx = x - X, fy = y - Y;
        const bool inside = fx >= 0 && fy >= 0 && fx < c.W && fy < c.H;
        const bool frame = inside && (fx < c.T || fy < c.T || fx >= c.W - c.T || fy >= c.H - c.T);
        EXPECT_EQ(At(dst.get(), x, y), frame ? coded(fx + SrcX, fy + SrcY) : kBlank)
            << c.W << "x" << c.H << " by " << c.T << " at " << x << "," << y;
      }
  }
}

}  // namespace

namespace {

// A window that never answers the background request: red everywhere and
// a blue 10 x 10 square at (5, 5), drawn in the DC it is given.
win::LRESULT SelfPainter(win::HWND W, win::UINT M, win::WPARAM P, win::LPARAM L) {
  auto fill = [&](win::RECT R, uint32_t Color) {
    win::HBRUSH brush = win::CreateSolidBrush(Color);
    win::FillRect(win::HDC(P), &R, brush);
    win::DeleteObject(brush);
  };
  if (M == win::WM_ERASEBKGND && P) {
    fill({0, 0, 50, 50}, 0x0000FF);
    return 1;
  }
  if (M == win::WM_PAINT && P) {
    fill({5, 5, 15, 15}, 0xFF0000);
    return 0;
  }
  return win::DefWindowProcA(W, M, P, L);
}

win::HWND SelfPaintingWindow() {
  win::WNDCLASSA wc{};
  if (!win::GetClassInfoA(nullptr, "SelfPainter", &wc)) {
    wc.lpfnWndProc = SelfPainter;
    wc.lpszClassName = "SelfPainter";
    win::RegisterClassA(&wc);
  }
  return win::CreateWindowExA(0, "SelfPainter", "", win::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

// Asking a window for its background: one that answers fills the request;
// one that does not is painted into the DC when the caller asked for a
// fill, or gives the default manager's global colour.
TEST_F(CachedImageTest, AWindowThatDoesNotAnswerIsPaintedIntoTheRequestsDC) {
  const win::HWND wnd = SelfPaintingWindow();
  const rtl::TFinally destroy([&] { win::DestroyWindow(wnd); });
  auto target = skintest::Filled32(60, 60, 0xFF000000);
  const win::HDC dc = target->Canvas()->Handle();
  skin::TBgRequest request;
  request.Fill = 1;
  request.DC = dc;
  request.Rect = {20, 20, 40, 40};
  request.X = -15;  // the window's (5, 5) lands at (20, 20)
  request.Y = -15;
  EXPECT_EQ(skin::GetWindowBackground(request, wnd, 0), 0);
  EXPECT_EQ(request.Kind, 0);
  EXPECT_EQ(At(target.get(), 20, 20) & 0xFFFFFF, 0x0000FFu);  // blue, in pixel order
  EXPECT_EQ(At(target.get(), 29, 29) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(At(target.get(), 30, 30) & 0xFFFFFF, 0xFF0000u);  // red
  EXPECT_EQ(At(target.get(), 39, 39) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(At(target.get(), 19, 25) & 0xFFFFFF, 0u);  // outside Rect
  EXPECT_EQ(At(target.get(), 40, 25) & 0xFFFFFF, 0u);
  // The DC is given back as it was: origin and clip.
  win::POINT origin{1, 1};
  win::GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  win::RECT clip{};
  win::GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right - clip.left, 60);

  // Without the fill: the global colour, and the target is not touched.
  auto untouched = skintest::Filled32(60, 60, 0xFF000000);
  skin::TBgRequest plain;
  plain.DC = untouched->Canvas()->Handle();
  plain.Rect = {0, 0, 60, 60};
  EXPECT_EQ(skin::GetWindowBackground(plain, wnd, 0), 0);
  EXPECT_EQ(plain.Kind, 1);
  EXPECT_EQ(uint32_t(plain.Color), uint32_t(Skin->GetGlobalColor()));
  EXPECT_EQ(At(untouched.get(), 25, 25) & 0xFFFFFF, 0u);
  // A nil window answers the same way.
  skin::TBgRequest none;
  none.Fill = 1;
  none.DC = untouched->Canvas()->Handle();
  EXPECT_EQ(skin::GetWindowBackground(none, nullptr, 1), 0);
  EXPECT_EQ(none.Kind, 1);

  // A skinned window answers, filling the DC when the receiver's fill is on.
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "EDIT", 0, 0, 40, 40);
  panel->SkinData->SetCustomColor(true);
  panel->SetColor(gui::TColor(0x123456));
  for (uint8_t receiverFill : {0, 1}) {
    auto answered = skintest::Filled32(10, 10, 0xFF000000);
    skin::TBgRequest request2;
    request2.Fill = 1;
    request2.DC = answered->Canvas()->Handle();
    request2.Rect = {0, 0, 10, 10};
    EXPECT_EQ(skin::GetWindowBackground(request2, panel->Handle(), receiverFill), 1);
    EXPECT_EQ(request2.Kind, 1);
    EXPECT_EQ(uint32_t(request2.Color), 0x123456u);
    EXPECT_EQ(request2.Fill, receiverFill);
  }
}

TEST(WindowBackground, WithoutADefaultManagerANonAnsweringWindowGivesTheFaceColour) {
  ASSERT_EQ(skin::DefaultManager, nullptr);
  const win::HWND wnd = SelfPaintingWindow();
  skin::TBgRequest request;
  EXPECT_EQ(skin::GetWindowBackground(request, wnd, 0), 0);
  EXPECT_EQ(request.Kind, 1);
  EXPECT_EQ(uint32_t(request.Color), uint32_t(gui::ColorToRGB(gui::clBtnFace)));
  win::DestroyWindow(wnd);
}

TEST(WindowBackground, AnswersTurnIntoParentRecords) {
  auto bmp = skintest::Filled32(4, 4, 0);
  struct TCase {
    uint8_t Kind;
    gui::TBitmap* Bmp;
    rtl::Integer Color;
    gui::TBitmap* InfoBmp;
    uint32_t InfoColor;
    bool Ready;
  } cases[] = {
      {2, bmp.get(), 0x123456, bmp.get(), 0xFF00FF, true},
      {1, bmp.get(), 0x123456, nullptr, 0x123456, false},  // a colour with the cache as Bmp
      {1, nullptr, rtl::Integer(gui::clBtnFace), nullptr, uint32_t(gui::ColorToRGB(gui::clBtnFace)), false},
      {0, nullptr, 0x0000FF, nullptr, 0x0000FF, false},
  };
  for (const auto& c : cases) {
    skin::TBgRequest request;
    request.Kind = c.Kind;
    request.Bmp = c.Bmp;
    request.Color = c.Color;
    request.X = 3;
    request.Y = -4;
    skin::TParentBgInfo info;
    info.Ready = !c.Ready;
    skin::BgRequestToInfo(request, info);
    EXPECT_EQ(info.Bmp, c.InfoBmp) << int(c.Kind);
    EXPECT_EQ(uint32_t(info.Color), c.InfoColor) << int(c.Kind);
    EXPECT_EQ(info.Ready, c.Ready) << int(c.Kind);
    EXPECT_EQ(info.X, 3);
    EXPECT_EQ(info.Y, -4);
  }
}

// Graphic children, moved by the offsets, are cut out of the clip; hidden
// ones and windowed ones are not.
TEST(GraphicChildrenClip, VisibleGraphicChildrenAreLeftOutAtTheirOffsetPlace) {
  skintest::TTestForm form;
  auto* parent = form.Add<gui::TPanel>(nullptr, "", 0, 0, 100, 60);
  auto place = [&](gui::TControl* C, int X, int Y) {
    C->SetParent(parent);
    C->SetBounds(X, Y, 10, 10);
  };
  auto* shown = rtl::Create<gui::TLabel>(form.Form);
  place(shown, 10, 10);
  auto* hidden = rtl::Create<gui::TLabel>(form.Form);
  place(hidden, 30, 10);
  hidden->SetVisible(false);
  auto* windowed = rtl::Create<gui::TPanel>(form.Form);
  place(windowed, 50, 10);
  auto target = skintest::Filled32(100, 60, 0xFF000000);
  const win::HDC dc = target->Canvas()->Handle();
  skin::ExcludeGraphicChildren(dc, parent, 3, 4);
  win::HBRUSH brush = win::CreateSolidBrush(0xFFFFFF);
  const win::RECT all{0, 0, 100, 60};
  win::FillRect(dc, &all, brush);
  win::DeleteObject(brush);
  EXPECT_EQ(At(target.get(), 13, 14) & 0xFFFFFF, 0u);  // the shown child, moved
  EXPECT_EQ(At(target.get(), 22, 23) & 0xFFFFFF, 0u);
  EXPECT_EQ(At(target.get(), 12, 12) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(At(target.get(), 23, 24) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(At(target.get(), 35, 16) & 0xFFFFFF, 0xFFFFFFu);  // hidden
  EXPECT_EQ(At(target.get(), 55, 16) & 0xFFFFFF, 0xFFFFFFu);  // windowed
}

// A control freed by its own code as it is asked for its background (or
// as it is painted into the request): the request is answered without it
// and nothing of it is touched again (the sanitizer build sees the reads).
TEST_F(CachedImageTest, AControlFreedAsItIsAskedForItsBackgroundIsLeftAlone) {
  struct TFreeing : TSkinnedPanel {
    using TSkinnedPanel::TSkinnedPanel;
    win::UINT FreeOn = 0;
    void WndProc(rtl::TMessage& Message) override {
      const bool ask = Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scGetBackground;
      if ((ask && FreeOn == skin::SkinCommandMessage) || (FreeOn != skin::SkinCommandMessage && Message.Msg == FreeOn))
        return Free();
      if (ask) return;  // never answers
      TSkinnedPanel::WndProc(Message);
    }
  };
  struct TCase {
    const char* What;
    win::UINT FreeOn;
    bool Fill;
  } cases[] = {{"asked", skin::SkinCommandMessage, false},
               {"asked, to fill", skin::SkinCommandMessage, true},
               {"erasing", win::WM_ERASEBKGND, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto* control = Form.Add<TFreeing>(nullptr, "", 0, 0, 40, 40);
    control->FreeOn = c.FreeOn;
    auto target = skintest::Filled32(40, 40, 0xFF000000);
    skin::TBgRequest request;
    request.Fill = c.Fill;
    request.DC = target->Canvas()->Handle();
    request.Rect = {0, 0, 40, 40};
    const rtl::TObjectWatch alive(control);
    EXPECT_EQ(skin::GetControlBackground(request, control, 0), 0);
    EXPECT_FALSE(alive.Alive());
    if (c.FreeOn == skin::SkinCommandMessage) {
      EXPECT_EQ(request.Kind, 1);
      EXPECT_EQ(uint32_t(request.Color), uint32_t(Skin->GetGlobalColor()));
    }
  }
}

}  // namespace
