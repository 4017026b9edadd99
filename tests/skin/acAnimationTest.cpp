// The show, hide and skin-change animations of skinned forms on the
// headless display's virtual clock: the frames' alphas and times, atAero's
// geometry, a hide whose frames come after the form is gone, and the skin
// change cross-faded in a plain cover window when the system has no layered
// windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

uint64_t Now() { return win::display::Headless().NowMs(); }

// A layered update as the animation window showed it: its constant alpha,
// when, and the per-pixel alpha at the probes.
struct TFrame {
  win::HWND Wnd;
  int Alpha;
  uint64_t Time;
  std::vector<uint8_t> Probes;
};
std::vector<TFrame> Frames;
std::vector<win::POINT> Probes;

uint8_t SurfaceAlpha(win::HWND Wnd, int X, int Y) {
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &w, &h);
  if (X < 0 || Y < 0 || X >= w || Y >= h) return 0;
  return uint8_t(pixels[size_t(Y) * size_t(w) + size_t(X)] >> 24);
}

win::BOOL RecordUpdate(win::HWND Wnd, win::HDC Screen, win::POINT* Position, win::SIZE* Size, win::HDC Source,
                       win::POINT* SourcePoint, win::COLORREF Key, win::BLENDFUNCTION* Blend, win::DWORD Flags) {
  const win::BOOL done = win::UpdateLayeredWindow(Wnd, Screen, Position, Size, Source, SourcePoint, Key, Blend, Flags);
  TFrame frame{Wnd, Blend ? Blend->SourceConstantAlpha : 255, Now(), {}};
  for (const win::POINT& p : Probes) frame.Probes.push_back(SurfaceAlpha(Wnd, p.x, p.y));
  Frames.push_back(frame);
  return done;
}

// A message by which a window paints or is printed.
bool IsPaintMessage(unsigned Msg) {
  return Msg == win::WM_PAINT || Msg == win::WM_NCPAINT || Msg == win::WM_ERASEBKGND || Msg == win::WM_PRINT ||
         Msg == win::WM_PRINTCLIENT;
}

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

// The frames of windows other than the form (the animation windows).
std::vector<TFrame> AnimationFrames(win::HWND Form) {
  std::vector<TFrame> frames;
  for (const TFrame& f : Frames)
    if (f.Wnd != Form) frames.push_back(f);
  return frames;
}

class AnimatedShow : public ::testing::Test {
 protected:
  void SetUp() override {
    Frames.clear();
    Probes.clear();
    Prev = skin::UpdateLayeredWindowProc;
    skin::UpdateLayeredWindowProc = &RecordUpdate;
  }
  void TearDown() override {
    if (Form) Form->Free();
    // A form freed with a hide animation fades after it is gone.
    skintest::RunFor(300);
    skin::UpdateLayeredWindowProc = Prev;
  }
  void Make() {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(100, 80, 400, 300);
    Form->SetCaption("Animated");
    Form->HandleNeeded();
    Provider = rtl::Create<TsSkinProvider>(Form);
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
  skin::TUpdateLayeredWindow Prev = nullptr;
};

TEST_F(AnimatedShow, AFormFadesInOverTimeDiv12StepsTwelveMillisecondsApart) {
  skin::TacFormShow* show = Skin->AnimEffects()->FormShow();
  show->SetTime(200);
  show->SetMode(skin::atFading);
  Make();
  const uint64_t start = Now();
  Form->Show();
  const std::vector<TFrame> frames = AnimationFrames(Form->Handle());
  // The empty first picture at 0, 17 frames, then the whole image at V.
  ASSERT_EQ(frames.size(), 19u);
  EXPECT_EQ(frames.front().Alpha, 0);
  std::vector<int> alphas;
  for (size_t i = 1; i <= 17; ++i) alphas.push_back(frames[i].Alpha);
  EXPECT_EQ(alphas, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 143, 159, 175, 191, 207, 223, 239, 255, 255}));
  for (size_t i = 2; i <= 17; ++i) EXPECT_EQ(frames[i].Time - frames[i - 1].Time, 12u) << i;
  EXPECT_EQ(frames.back().Alpha, 255);
  EXPECT_GE(Now() - start, 17u * 12u);
  // The form itself is up and opaque, the animation window gone.
  Pump();
  const win::HWND wnd = Form->Handle();
  EXPECT_TRUE(win::IsWindowVisible(wnd));
  EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_FALSE(win::IsWindow(frames.front().Wnd));
  EXPECT_FALSE(Provider->ShowAnimationPending);
  EXPECT_FALSE(Provider->ChangingSkin);
}

// A message served between the frames frees the form's skin provider (the
// form stays): the animation ends without touching the provider.
TEST_F(AnimatedShow, AProviderFreedDuringTheShowFramesIsNotTouchedAfter) {
  Skin->AnimEffects()->FormShow()->SetTime(60);
  Make();
  static TsSkinProvider* victim;
  victim = Provider;
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 12, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    if (victim) std::exchange(victim, nullptr)->Free();
  });
  rtl::TFinally kill([timer] { win::KillTimer(nullptr, timer); });
  Form->Show();
  EXPECT_EQ(victim, nullptr);
  Provider = nullptr;
  Pump();
  EXPECT_TRUE(win::IsWindowVisible(Form->Handle()));
}

TEST_F(AnimatedShow, AeroGrowsTheImageFromThreeQuartersToFullSize) {
  skin::TacFormShow* show = Skin->AnimEffects()->FormShow();
  show->SetTime(96);  // 8 steps
  show->SetMode(skin::atAero);
  // Just outside and inside the three-quarter picture's left edge (at 50),
  // and the full picture's left column, half way down.
  Probes = {{48, 150}, {52, 150}, {1, 150}};
  Make();
  Form->Show();
  const std::vector<TFrame> frames = AnimationFrames(Form->Handle());
  ASSERT_EQ(frames.size(), 11u);
  const TFrame& first = frames[1];
  EXPECT_EQ(first.Probes, (std::vector<uint8_t>{0, 255, 0}));
  const TFrame& last = frames[9];
  EXPECT_EQ(last.Probes, (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(last.Alpha, 255);
}

TEST_F(AnimatedShow, WithoutFramesTheFormShowsAtOnce) {
  Skin->AnimEffects()->FormShow()->SetTime(11);
  Make();
  const uint64_t start = Now();
  Form->Show();
  EXPECT_TRUE(AnimationFrames(Form->Handle()).empty());
  EXPECT_LT(Now() - start, 12u);
  EXPECT_TRUE(win::IsWindowVisible(Form->Handle()));
}

// Counts the provider's after-animation events.
class TAfterAnimation : public rtl::TObject {
 public:
  std::vector<skin::TacAnimEvent> Events;
  void Heard(skin::TacAnimEvent Event) { Events.push_back(Event); }
};

// A form that blends at a fixed alpha rises to that alpha, not to 255, and
// keeps it; the provider hears of the end once.
TEST_F(AnimatedShow, ABlendedFormRisesToItsOwnAlphaAndTheEndIsToldOnce) {
  skin::TacFormShow* show = Skin->AnimEffects()->FormShow();
  show->SetTime(96);  // 8 steps
  show->SetMode(skin::atFading);
  Make();
  TAfterAnimation after;
  Provider->SetOnAfterAnimation(skin::TacAfterAnimation(&after, &TAfterAnimation::Heard));
  Form->SetAlphaBlend(true);
  Form->SetAlphaBlendValue(128);
  Form->Show();
  const std::vector<TFrame> frames = AnimationFrames(Form->Handle());
  ASSERT_GE(frames.size(), 10u);
  int highest = 0;
  for (const TFrame& f : frames) highest = std::max(highest, f.Alpha);
  EXPECT_EQ(highest, 128);
  EXPECT_EQ(frames[1].Alpha, 16);  // 128 / 8 a step
  EXPECT_EQ(frames.back().Alpha, 128);
  EXPECT_EQ(Form->AlphaBlendValue(), 128);
  EXPECT_EQ(after.Events, std::vector<skin::TacAnimEvent>{skin::aeShowing});
  Pump();
  EXPECT_EQ(after.Events.size(), 1u);
}

// A form freed by its own messages once its show animation's last frame is
// up (a window method of the program's, or OnPaint): put behind the
// animation window, or painted whole after it. Neither the form nor its
// provider is touched after, and nothing is told of the end.
struct TFreeAfterTheFrames : rtl::TObject {
  gui::TForm** Form = nullptr;
  win::TWndMethod Prev;
  win::UINT FreeAt = 0;  // after the form is put behind the animation window
  bool Placed = false;
  void Proc(rtl::TMessage& Message) {
    if (Placed && Message.Msg == FreeAt) {
      Placed = false;
      FreeAt = 0;
      std::exchange(*Form, nullptr)->Free();
      return;
    }
    const bool behind = FreeAt && Message.Msg == win::WM_WINDOWPOSCHANGED && Message.LParam &&
                        IsAnimationWindow(reinterpret_cast<const win::WINDOWPOS*>(Message.LParam)->hwndInsertAfter);
    if (behind && FreeAt == win::WM_WINDOWPOSCHANGED) {
      Placed = true;
      Proc(Message);
      return;
    }
    Prev(Message);
    if (behind) Placed = true;
  }
  bool IsAnimationWindow(win::HWND Wnd) const {
    for (const TFrame& f : AnimationFrames((*Form)->Handle()))
      if (Wnd && f.Wnd == Wnd) return true;
    return false;
  }
};

TEST_F(AnimatedShow, AFormFreedByItsOwnMessagesAsItsShowEndsIsNotTouchedAfter) {
  skin::TacFormShow* show = Skin->AnimEffects()->FormShow();
  show->SetTime(96);
  show->SetMode(skin::atFading);
  for (const win::UINT at : {win::WM_WINDOWPOSCHANGED, win::WM_PAINT}) {
    SCOPED_TRACE(at == win::WM_PAINT ? "painted" : "placed");
    Frames.clear();
    Make();
    TAfterAnimation after;
    Provider->SetOnAfterAnimation(skin::TacAfterAnimation(&after, &TAfterAnimation::Heard));
    TFreeAfterTheFrames hook;
    hook.Form = &Form;
    hook.FreeAt = at;
    hook.Prev = Form->WindowProc();
    Form->SetWindowProc(win::TWndMethod(&hook, &TFreeAfterTheFrames::Proc));
    const rtl::TObjectWatch alive(Form);
    Form->Show();
    Pump();
    EXPECT_FALSE(alive.Alive());
    EXPECT_FALSE(AnimationFrames(nullptr).empty());
    EXPECT_TRUE(after.Events.empty());
    if (Form) {
      Form->SetWindowProc(hook.Prev);
      Form->Free();
      Form = nullptr;
    }
  }
}

// ---------------------------------------------------------------- hiding

TEST_F(AnimatedShow, AHiddenFormsPictureFadesAfterTheFormIsGone) {
  skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
  hide->SetTime(120);  // 10 steps: 11 frames
  hide->SetMode(skin::atFading);
  Make();
  Form->Show();
  Pump();
  Frames.clear();
  Form->Hide();
  // Gone at once; its picture shows on a window of its own.
  EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));
  ASSERT_NE(skin::HideTimer, nullptr);
  ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
  const win::HWND anim = skin::HideTimer->AnimWindow->Handle();
  EXPECT_TRUE(win::IsWindowVisible(anim));
  skintest::RunFor(200);
  std::vector<int> alphas;
  for (const TFrame& f : Frames)
    if (f.Wnd == anim) alphas.push_back(f.Alpha);
  // The cover taken as the form hid, the picture at 255, then the frames
  // down to 0, the last two at 0.
  EXPECT_EQ(alphas, (std::vector<int>{255, 255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0}));
  EXPECT_FALSE(win::IsWindow(anim));
  EXPECT_EQ(skin::HideTimer->AnimWindow, nullptr);
  EXPECT_EQ(skin::HideTimer->SrcImage, nullptr);
  EXPECT_EQ(Provider->HideCover, nullptr);
}

TEST_F(AnimatedShow, AeroHideShrinksTowardTheCentre) {
  skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
  hide->SetTime(96);
  hide->SetMode(skin::atAero);
  Probes = {{1, 150}, {48, 150}, {52, 150}};
  Make();
  Form->Show();
  Pump();
  Frames.clear();
  Form->Hide();
  ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
  const win::HWND anim = skin::HideTimer->AnimWindow->Handle();
  skintest::RunFor(200);
  std::vector<TFrame> frames;
  for (const TFrame& f : Frames)
    if (f.Wnd == anim) frames.push_back(f);
  ASSERT_EQ(frames.size(), 11u);  // the cover, the picture, 9 frames
  EXPECT_EQ(frames[2].Probes, (std::vector<uint8_t>{255, 255, 255}));  // full size
  EXPECT_EQ(frames.back().Probes, (std::vector<uint8_t>{0, 0, 255}));  // three quarters
}

TEST_F(AnimatedShow, ASecondHideEndsTheFirstAtOnce) {
  Skin->AnimEffects()->FormHide()->SetTime(240);
  Make();
  gui::TForm* other = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeOther([other] { other->Free(); });
  other->SetBounds(300, 300, 200, 150);
  rtl::Create<TsSkinProvider>(other);
  Form->Show();
  other->Show();
  Pump();
  Form->Hide();
  const win::HWND first = skin::HideTimer->AnimWindow->Handle();
  skintest::RunFor(30);
  other->Hide();
  EXPECT_FALSE(win::IsWindow(first));
  ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
  const win::HWND second = skin::HideTimer->AnimWindow->Handle();
  EXPECT_NE(second, first);
  skintest::RunFor(400);
  EXPECT_FALSE(win::IsWindow(second));
}

// The form's own painting, as its picture is taken for the hide, frees the
// skin manager: nothing of the manager is read after, and nothing fades.
TEST_F(AnimatedShow, AManagerFreedByTheHidingFormsPaintingIsNotReadAfter) {
  struct TFreeManagerOnPaint : rtl::TObject {
    skin::TsSkinManager* Manager = nullptr;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      if (IsPaintMessage(Message.Msg) && Manager) std::exchange(Manager, nullptr)->Free();
    }
  };
  Skin->AnimEffects()->FormHide()->SetTime(120);
  Make();
  Form->Show();
  Pump();
  TFreeManagerOnPaint freer;
  freer.Prev = Form->WindowProc();
  Form->SetWindowProc(win::TWndMethod(&freer, &TFreeManagerOnPaint::Proc));
  freer.Manager = Skin.release();
  Form->Hide();
  EXPECT_EQ(freer.Manager, nullptr);
  EXPECT_FALSE(skin::HideTimer && skin::HideTimer->AnimWindow);
  Form->SetWindowProc(freer.Prev);
}

// ---------------------------------------------------------------- through the border window

std::vector<int> AlphasOn(win::HWND Wnd) {
  std::vector<int> alphas;
  for (const TFrame& f : Frames)
    if (f.Wnd == Wnd) alphas.push_back(f.Alpha);
  return alphas;
}

bool Contains(const std::vector<int>& All, const std::vector<int>& Part) {
  return std::search(All.begin(), All.end(), Part.begin(), Part.end()) != All.end();
}

class BorderedShow : public AnimatedShow {
 protected:
  void SetUp() override {
    AnimatedShow::SetUp();
    Skin->SetExtendedBorders(true);
  }
  win::HWND BorderWnd() const {
    return Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle() : nullptr;
  }
  bool BorderHasHole() const {
    win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
    const bool hole = win::GetWindowRgn(BorderWnd(), region) != win::ERROR &&
                      !win::PtInRegion(region, Provider->OffsetX() + 20, Provider->OffsetY() + 20) &&
                      win::PtInRegion(region, Provider->OffsetX() + 20, 12);
    win::DeleteObject(region);
    return hole;
  }
  // The half-way frame on the border window keeps the shadow's own alpha,
  // the client is opaque.
  // The form made and shown, probed at the left shadow and the client's
  // middle; its border window.
  win::HWND ShowProbed() {
    Probes = {{2, 150}, {200, 150}};
    Make();
    Form->Show();
    Pump();
    return BorderWnd();
  }
  void ExpectShadowKeptClientOpaque(win::HWND Border) const {
    for (const TFrame& f : Frames)
      if (f.Wnd == Border && f.Alpha == 128) {
        EXPECT_LT(f.Probes[0], 255);
        EXPECT_EQ(f.Probes[1], 255);
      }
  }
};

// The hide engine handed what it already holds (the running hide's own
// window or picture) takes it over instead of freeing it under the caller;
// handed a time below one step (a negative one too) it shows nothing and
// frees both at once.
TEST_F(AnimatedShow, TheHideEngineTakesOverItsOwnWindowAndShowsNothingForNoTime) {
  const auto window = [] {
    auto* w = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    w->SetBorderStyle(gui::bsNone);
    w->SetBounds(10, 10, 40, 30);
    w->HandleNeeded();
    return w;
  };
  skin::StartHideAnimation(window(), skin::CreateBitmap32(40, 30), 120, skin::atFading, 255);
  ASSERT_NE(skin::HideTimer, nullptr);
  ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
  gui::TForm* running = skin::HideTimer->AnimWindow;
  const win::HWND anim = running->Handle();
  skin::StartHideAnimation(running, skin::HideTimer->SrcImage, 120, skin::atFading, 255);
  EXPECT_EQ(skin::HideTimer->AnimWindow, running);
  EXPECT_TRUE(win::IsWindowVisible(anim));
  skintest::RunFor(200);
  EXPECT_FALSE(win::IsWindow(anim));
  EXPECT_EQ(AlphasOn(anim).back(), 0);
  for (const int time : {0, -12, -24, -1000}) {
    SCOPED_TRACE(time);
    gui::TForm* w = window();
    const win::HWND wnd = w->Handle();
    Frames.clear();
    skin::StartHideAnimation(w, skin::CreateBitmap32(40, 30), time, skin::atFading, 255);
    EXPECT_TRUE(Frames.empty());
    EXPECT_FALSE(win::IsWindow(wnd));
  }
}

// The border window itself fades in, the whole image with its shadow, and
// then lies behind the form again with its hole over the client.
TEST_F(BorderedShow, TheBorderWindowFadesIn) {
  skin::TacFormShow* show = Skin->AnimEffects()->FormShow();
  show->SetTime(96);  // 8 steps
  show->SetMode(skin::atFading);
  const win::HWND border = ShowProbed();
  ASSERT_NE(border, nullptr);
  const std::vector<int> alphas = AlphasOn(border);
  EXPECT_TRUE(Contains(alphas, {32, 64, 96, 128, 159, 191, 223, 255, 255})) << ::testing::PrintToString(alphas);
  // No window of its own.
  for (const TFrame& f : Frames) EXPECT_TRUE(f.Wnd == border || f.Wnd == Form->Handle());
  ExpectShadowKeptClientOpaque(border);
  EXPECT_FALSE(Provider->ExtBorder->Showing);
  EXPECT_TRUE(win::IsWindowVisible(border));
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), border);
  EXPECT_TRUE(BorderHasHole());
}

// Hidden, the form goes at once and its border window, no longer its own,
// fades its whole picture; shown again, the form gets a new one.
TEST_F(BorderedShow, TheBorderWindowFadesOutAfterTheFormHid) {
  skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
  hide->SetTime(120);
  hide->SetMode(skin::atFading);
  const win::HWND border = ShowProbed();
  ASSERT_NE(border, nullptr);
  Frames.clear();
  Form->Hide();
  EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));
  ASSERT_NE(skin::HideTimer, nullptr);
  ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
  EXPECT_EQ(skin::HideTimer->AnimWindow->Handle(), border);
  EXPECT_EQ(BorderWnd(), nullptr);
  EXPECT_NE(win::GetWindow(border, win::GW_OWNER), Form->Handle());
  // Whole: no hole over the client while it fades.
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  EXPECT_TRUE(win::GetWindowRgn(border, region) == win::ERROR ||
              win::PtInRegion(region, Provider->OffsetX() + 20, Provider->OffsetY() + 20));
  win::DeleteObject(region);
  skintest::RunFor(200);
  const std::vector<int> alphas = AlphasOn(border);
  EXPECT_TRUE(Contains(alphas, {255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0})) << ::testing::PrintToString(alphas);
  ExpectShadowKeptClientOpaque(border);
  EXPECT_FALSE(win::IsWindow(border));
  EXPECT_EQ(Provider->HideCover, nullptr);

  Form->Show();
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), BorderWnd());
  EXPECT_TRUE(BorderHasHole());
}

// Hidden by ShowWindow while the framework still shows it, the form is
// caught as its window starts to hide: its whole picture is taken then
// and held on the window that fades it (its border window, or a cover of
// its own), which fades from that picture after the form is gone. Shown
// again, it looks as before.
TEST_F(AnimatedShow, HiddenByShowWindowItsPictureFadesAsAfterAHide) {
  for (const bool bordered : {false, true}) {
    SCOPED_TRACE(bordered ? "with a border window" : "without");
    Skin->SetExtendedBorders(bordered);
    skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
    hide->SetTime(120);
    hide->SetMode(skin::atFading);
    Make();
    Form->Show();
    Pump();
    const win::HWND wnd = Form->Handle();
    const win::HWND border =
        Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle() : nullptr;
    ASSERT_EQ(border != nullptr, bordered);
    // The window holding the form's picture as its window starts to hide
    // (its border window or a cover), and whether it holds it whole.
    static win::HWND held;
    held = nullptr;
    struct THook : rtl::TObject {
      void Pos(rtl::TMessage& M) {
        Prev(M);
        if (M.Msg != win::WM_WINDOWPOSCHANGING || !M.LParam) return;
        if (!(reinterpret_cast<win::WINDOWPOS*>(M.LParam)->flags & win::SWP_HIDEWINDOW)) return;
        held = Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle()
               : Provider->HideCover                            ? Provider->HideCover->Handle()
                                                                : nullptr;
        Whole = held && (!Provider->ExtBorder || RegionHasClient());
      }
      bool RegionHasClient() const {
        win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
        const bool whole = win::GetWindowRgn(held, region) == win::ERROR ||
                           win::PtInRegion(region, Provider->OffsetX() + 20, Provider->OffsetY() + 20);
        win::DeleteObject(region);
        return whole;
      }
      TsSkinProvider* Provider = nullptr;
      win::TWndMethod Prev;
      bool Whole = false;
    } hook;
    hook.Provider = Provider;
    hook.Prev = Form->WindowProc();
    Form->SetWindowProc(win::TWndMethod(&hook, &THook::Pos));
    Frames.clear();
    win::ShowWindow(wnd, win::SW_HIDE);
    Form->SetWindowProc(hook.Prev);
    EXPECT_FALSE(win::IsWindowVisible(wnd));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(hook.Whole) << "the border window shows the client too";
    if (bordered) EXPECT_EQ(held, border);
    ASSERT_NE(skin::HideTimer, nullptr);
    ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
    EXPECT_EQ(skin::HideTimer->AnimWindow->Handle(), held);
    EXPECT_EQ(Provider->HideCover, nullptr);
    skintest::RunFor(200);
    const std::vector<int> alphas = AlphasOn(held);
    EXPECT_TRUE(Contains(alphas, {255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0}))
        << ::testing::PrintToString(alphas);
    EXPECT_FALSE(win::IsWindow(held));

    win::ShowWindow(wnd, win::SW_SHOW);
    Pump();
    EXPECT_TRUE(win::IsWindowVisible(wnd));
    if (bordered) {
      ASSERT_NE(Provider->ExtBorder, nullptr);
      ASSERT_NE(Provider->ExtBorder->AForm, nullptr);
      EXPECT_TRUE(win::IsWindowVisible(Provider->ExtBorder->AForm->Handle()));
      EXPECT_EQ(win::GetWindow(wnd, win::GW_HWNDNEXT), Provider->ExtBorder->AForm->Handle());
      // Its hole over the client again.
      win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(win::GetWindowRgn(Provider->ExtBorder->AForm->Handle(), region), win::ERROR);
      EXPECT_FALSE(win::PtInRegion(region, Provider->OffsetX() + 20, Provider->OffsetY() + 20));
      EXPECT_TRUE(win::PtInRegion(region, Provider->OffsetX() + 20, 12));
      win::DeleteObject(region);
    }
    Form->Free();
    Form = nullptr;
    skintest::RunFor(300);
  }
}

// A hidden form's picture fades whole, its controls too, as it showed: on a
// cover of its own, or on its border window. Hidden by its own Hide, or by
// the system call behind its back (the form still counts as shown; the
// picture is taken as the change begins, while the window is whole). Shown
// again, it takes a new picture at its next hide. The picture of a Hide was
// the frame and background alone, and every picture of the whole form had
// holes where its child windows were.
TEST_F(AnimatedShow, AHiddenFormsPictureFadesWithItsControls) {
  skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
  hide->SetTime(120);
  hide->SetMode(skin::atFading);
  const auto rect = [](win::HWND Wnd) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    return r;
  };
  const auto surface = [](win::HWND Wnd, int& W) {
    int h = 0;
    return win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &W, &h);
  };
  const auto at = [](const std::vector<uint32_t>& Pixels, int Width, const win::RECT& R, int X, int Y) {
    return Pixels[size_t(Y - R.top) * size_t(Width) + size_t(X - R.left)] & 0xFFFFFF;
  };
  for (bool bordered : {false, true})
  for (bool behind : {false, true}) {
    SCOPED_TRACE(testing::Message() << (bordered ? "with a border window" : "on its own frame")
                                    << (behind ? ", hidden by the system call" : ", hidden by Hide"));
    Skin->SetExtendedBorders(bordered);
    if (Form) Form->Free();
    skintest::RunFor(300);
    Make();
    // A child the form's own painting leaves out, over the client point.
    auto* panel = rtl::Create<gui::TPanel>(Form);
    panel->SetParent(Form);
    panel->SetBounds(150, 100, 100, 80);
    panel->SetParentBackground(false);
    panel->SetColor(gui::clRed);
    Form->Show();
    Pump();
    win::UpdateWindow(Form->Handle());
    const win::HWND border =
        Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle() : nullptr;
    ASSERT_EQ(border != nullptr, bordered);
    const win::RECT f = rect(Form->Handle());
    int fw = 0, bw = 0;
    const std::vector<uint32_t> form = surface(Form->Handle(), fw);
    const std::vector<uint32_t> frame = border ? surface(border, bw) : form;
    if (!border) bw = fw;
    const win::RECT b = border ? rect(border) : f;
    const win::RECT c = rect(panel->Handle());
    Frames.clear();
    if (behind)
      win::ShowWindow(Form->Handle(), win::SW_HIDE);
    else
      Form->Hide();
    EXPECT_EQ(Form->Visible(), behind);
    EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));
    ASSERT_NE(skin::HideTimer, nullptr);
    ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
    const win::HWND anim = skin::HideTimer->AnimWindow->Handle();
    EXPECT_EQ(anim == border, bordered);
    // The fading window shows the caption as the frame showed it and the
    // child as the form did, where they were.
    const win::RECT a = rect(anim);
    int aw = 0;
    const std::vector<uint32_t> shown = surface(anim, aw);
    const int caption = b.top + 12, client = c.top + 40, x = c.left + 50;
    ASSERT_NE(at(form, fw, f, x, client), at(form, fw, f, x, c.bottom + 20)) << "the child shows";
    EXPECT_EQ(at(shown, aw, a, x, caption), at(frame, bw, b, x, caption));
    EXPECT_EQ(at(shown, aw, a, x, client), at(form, fw, f, x, client));
    skintest::RunFor(200);
    EXPECT_TRUE(Contains(AlphasOn(anim), {255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0}))
        << ::testing::PrintToString(AlphasOn(anim));
    EXPECT_FALSE(win::IsWindow(anim));
    EXPECT_EQ(Provider->HideCover, nullptr);
    if (behind)
      win::ShowWindow(Form->Handle(), win::SW_SHOW);
    else
      Form->Show();
    Pump();
    EXPECT_EQ(Provider->StateFlags & skin::sfHideImage, 0u);
  }
  Skin->SetExtendedBorders(false);
}

// A new skin read for a form with a border window: its picture is taken
// before and shown on the border window while the form is frozen; read
// without animation (a new skin name), the form's border shows the new
// look and the picture goes. A changed hue is animated: a new border
// window fades the new look in while the old one fades out.
TEST_F(BorderedShow, ASkinChangeCrossFadesTheBorderWindows) {
  Skin->AnimEffects()->SkinChanging()->SetTime(48);
  ShowProbed();
  Frames.clear();
  Skin->SetSkinName("Default");
  EXPECT_EQ(Provider->SkinChangeImage, nullptr);
  EXPECT_EQ(Provider->StateFlags & skin::sfSkinChangeCover, 0u);
  const win::HWND oldBorder = BorderWnd();
  ASSERT_NE(oldBorder, nullptr);
  EXPECT_TRUE(win::IsWindowVisible(oldBorder));
  EXPECT_TRUE(BorderHasHole());

  Frames.clear();
  Skin->SetHueOffset(40);
  const win::HWND newBorder = BorderWnd();
  ASSERT_NE(newBorder, nullptr);
  EXPECT_NE(newBorder, oldBorder);
  EXPECT_FALSE(win::IsWindow(oldBorder));
  // The old picture kept until the new one passes V - 85, then gone.
  const std::vector<int> old = AlphasOn(oldBorder);
  ASSERT_FALSE(old.empty());
  EXPECT_TRUE(Contains(old, {255, 255, 192, 0, 0})) << ::testing::PrintToString(old);
  EXPECT_TRUE(Contains(AlphasOn(newBorder), {0, 64, 128, 191, 255, 255}));
  EXPECT_EQ(Provider->SkinChangeImage, nullptr);
  EXPECT_EQ(Provider->StateFlags & skin::sfSkinChangeCover, 0u);
  EXPECT_FALSE(Provider->ExtBorder->Showing);
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), newBorder);
  EXPECT_TRUE(BorderHasHole());
}

// An application that is ending: the hide runs all its frames before it
// returns, and its window is gone. Ended as the main loop ends it (the
// quit message taken), the frames keep their pace; ended with the quit
// message still waiting, the pauses give way to it, so the frames follow
// each other at once, and the quit message still waits for the main loop.
// (In a child process: an ended application stays ended.)
TEST_F(AnimatedShow, AsTheApplicationEndsAHideRunsToItsEndBeforeReturning) {
  const auto endApplication = [](bool QuitTaken) {
    gui::Application->Terminate();
    if (QuitTaken) gui::Application->ProcessMessages();
    auto* window = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    window->SetBorderStyle(gui::bsNone);
    window->SetBounds(10, 10, 40, 30);
    const win::HWND anim = window->Handle();
    gui::TBitmap* image = skin::CreateBitmap32(40, 30);
    const uint64_t start = Now();
    skin::StartHideAnimation(window, image, 60, skin::atFading, 255);  // 5 steps: 6 frames
    const uint64_t took = Now() - start;
    const std::vector<int> alphas = AlphasOn(anim);
    const bool ended = !win::IsWindow(anim) && skin::HideTimer && !skin::HideTimer->AnimWindow &&
                       !skin::HideTimer->SrcImage && !skin::HideTimer->WorkImage;
    const bool faded = alphas == std::vector<int>{255, 204, 153, 102, 51, 0, 0};
    win::MSG m{};
    const bool quitWaits =
        win::PeekMessageA(&m, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_NOREMOVE) != 0 && m.message == win::WM_QUIT;
    const bool paced = QuitTaken ? took >= 6 * 12 && !quitWaits : quitWaits && m.wParam == 0;
    std::_Exit(ended && faded && paced ? 0 : 1);
  };
  EXPECT_EXIT(endApplication(true), ::testing::ExitedWithCode(0), "") << "quit message taken";
  EXPECT_EXIT(endApplication(false), ::testing::ExitedWithCode(0), "") << "quit message waiting";
}

// A form destroyed while shown fades after it is gone, from the picture it
// had, on a window that outlives it: the cover, or its border window.
// Every way the fading window can end frees it once (the sanitizer build
// checks the "once").
TEST_F(AnimatedShow, AFadingWindowIsFreedOnceOnEveryWayOut) {
  enum TEnd { RunsOut, FormDestroyed, SecondHide, TimerFreed };
  for (bool bordered : {false, true})
  for (TEnd end : {RunsOut, FormDestroyed, SecondHide, TimerFreed}) {
    SCOPED_TRACE(testing::Message() << int(end) << (bordered ? " with a border window" : ""));
    Skin->SetExtendedBorders(bordered);
    Skin->AnimEffects()->FormHide()->SetTime(120);
    Make();
    Form->Show();
    Pump();
    const win::HWND border = Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle() : nullptr;
    ASSERT_EQ(border != nullptr, bordered);
    Frames.clear();
    if (end == FormDestroyed) {
      Form->Free();
      Form = nullptr;
    } else {
      Form->Hide();
    }
    ASSERT_NE(skin::HideTimer, nullptr);
    ASSERT_NE(skin::HideTimer->AnimWindow, nullptr);
    const win::HWND anim = skin::HideTimer->AnimWindow->Handle();
    if (bordered) {
      EXPECT_EQ(anim, border);
    }
    skintest::RunFor(30);
    switch (end) {
      case RunsOut:
      case FormDestroyed:
        skintest::RunFor(200);
        break;
      case SecondHide:
        Form->Show();
        Pump();
        Form->Hide();
        EXPECT_FALSE(win::IsWindow(anim));
        skintest::RunFor(200);
        break;
      case TimerFreed:
        rtl::FreeAndNil(skin::HideTimer);
        break;
    }
    EXPECT_FALSE(win::IsWindow(anim));
    if (end == RunsOut || end == FormDestroyed) {
      const std::vector<int> alphas = AlphasOn(anim);
      ASSERT_FALSE(alphas.empty());
      EXPECT_EQ(alphas.back(), 0);
    }
    if (Form) {
      Form->Free();
      Form = nullptr;
    }
    skintest::RunFor(200);
  }
}

// ---------------------------------------------------------------- the skin change

// The system without layered windows: user32 exports no UpdateLayeredWindow.
class TNoLayeredWindows {
 public:
  TNoLayeredWindows() {
    FSaved = win::GetProcAddress(win::GetModuleHandleA("user32.dll"), "UpdateLayeredWindow");
    win::RegisterModuleExport("user32.dll", "UpdateLayeredWindow", win::FARPROC(nullptr));
    Reload();
  }
  ~TNoLayeredWindows() {
    win::RegisterModuleExport("user32.dll", "UpdateLayeredWindow", FSaved);
    Reload();
  }
  TNoLayeredWindows(const TNoLayeredWindows&) = delete;
  TNoLayeredWindows& operator=(const TNoLayeredWindows&) = delete;

 private:
  static void Reload() {
    skin::FinalizesBitmapUtils();
    skin::InitializesBitmapUtils();
  }
  win::FARPROC FSaved = nullptr;
};

TEST(SkinChangeAnimation, WithoutLayeredWindowsTheChangeCrossFadesInAPlainCover) {
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(100, 80, 300, 200);
  form->SetColor(gui::clRed);
  form->Show();
  Pump();
  TNoLayeredWindows noLayers;
  ASSERT_FALSE(skin::LayeredWindowsAvailable());
  // The cover over the form, holding the old look: blue where the form is
  // now red.
  skin::ShowScreenCover(form);
  ASSERT_NE(skin::ScreenCopy, nullptr);
  ASSERT_NE(skin::CoverWindow, nullptr);
  skin::FillBitmapRect(skin::ScreenCopy, win::RECT{0, 0, skin::ScreenCopy->Width(), skin::ScreenCopy->Height()},
                       0xFF0000);
  // The cover's middle, sampled on every frame's pause.
  static std::vector<uint32_t> samples;
  static std::vector<std::string> classes;
  samples.clear();
  classes.clear();
  const win::UINT_PTR sampler = win::SetTimer(nullptr, 0, 12, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    if (!skin::CoverWindow || !skin::CoverWindow->HandleAllocated()) return;
    const win::HWND cover = skin::CoverWindow->Handle();
    char name[64] = {};
    win::GetClassNameA(cover, name, sizeof name);
    classes.push_back(name);
    win::GdiFlushToDisplay();
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels =
        win::display::Headless().ReadSurface(win::display::TSurfaceId(cover), &w, &h);
    if (w > 0 && h > 0) samples.push_back(pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)] & 0xFFFFFF);
  });
  const uint64_t start = Now();
  skin::AnimateSkinChange(form, 60, 255, skin::atFading);  // 6 frames
  win::KillTimer(nullptr, sampler);
  EXPECT_GE(Now() - start, 6u * 12u);
  ASSERT_GE(samples.size(), 4u);
  EXPECT_EQ(classes.front(), "TOutputWindow");
  // From the old blue toward the new red, a step each frame.
  for (size_t i = 1; i < samples.size(); ++i) {
    EXPECT_LT(samples[i] & 0xFF, samples[i - 1] & 0xFF) << i;
    EXPECT_GT(samples[i] >> 16, samples[i - 1] >> 16) << i;
  }
  EXPECT_GT(samples.front() & 0xFF, 0xC0u);
  EXPECT_GT(samples.back() >> 16, 0x80u);
  // Cover and screen copy freed at the end.
  EXPECT_EQ(skin::CoverWindow, nullptr);
  EXPECT_EQ(skin::ScreenCopy, nullptr);
}

TEST(SkinChangeAnimation, WithLayeredWindowsTheNewLookFadesInOverTheForm) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(100, 80, 300, 200);
  rtl::Create<TsSkinProvider>(form);
  form->Show();
  Pump();
  // A form freed before with a hide effect still fades on the timers this
  // loop serves; its frames are not this animation's.
  for (int turn = 0; turn < 100 && skin::HideTimer && skin::HideTimer->AnimWindow; ++turn) skintest::RunFor(10);
  ASSERT_FALSE(skin::HideTimer && skin::HideTimer->AnimWindow) << "an earlier hide fade never ended";
  Frames.clear();
  const auto prev = skin::UpdateLayeredWindowProc;
  skin::UpdateLayeredWindowProc = &RecordUpdate;
  rtl::TFinally restore([prev] { skin::UpdateLayeredWindowProc = prev; });
  skin::AnimateSkinChange(form, 48, 255, skin::atFading);
  std::vector<int> alphas;
  for (const TFrame& f : AnimationFrames(form->Handle())) alphas.push_back(f.Alpha);
  EXPECT_EQ(alphas, (std::vector<int>{0, 64, 128, 191, 255, 255}));
  EXPECT_TRUE(win::IsWindowVisible(form->Handle()));
  for (const TFrame& f : Frames) EXPECT_FALSE(f.Wnd != form->Handle() && win::IsWindow(f.Wnd));
}

// With extended borders a new border window fades the new look in over
// the form while the old one keeps its picture until the new one passes
// V - 85, then fades out; the new one then lies behind the form.
TEST(SkinChangeAnimation, WithExtendedBordersTheOldBorderWindowCrossFadesWithANewOne) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skin->SetExtendedBorders(true);
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(100, 80, 300, 200);
  auto* provider = rtl::Create<TsSkinProvider>(form);
  form->Show();
  Pump();
  ASSERT_NE(provider->ExtBorder, nullptr);
  ASSERT_NE(provider->ExtBorder->AForm, nullptr);
  const win::HWND oldBorder = provider->ExtBorder->AForm->Handle();
  Frames.clear();
  const auto prev = skin::UpdateLayeredWindowProc;
  skin::UpdateLayeredWindowProc = &RecordUpdate;
  rtl::TFinally restore([prev] { skin::UpdateLayeredWindowProc = prev; });
  skin::AnimateSkinChange(form, 48, 255, skin::atFading);
  ASSERT_NE(provider->ExtBorder->AForm, nullptr);
  const win::HWND newBorder = provider->ExtBorder->AForm->Handle();
  EXPECT_NE(newBorder, oldBorder);
  const std::vector<int> fresh = AlphasOn(newBorder);
  EXPECT_TRUE(Contains(fresh, {0, 64, 128, 191, 255, 255})) << ::testing::PrintToString(fresh);
  EXPECT_EQ(AlphasOn(oldBorder), (std::vector<int>{255, 255, 192, 0, 0}));
  EXPECT_FALSE(win::IsWindow(oldBorder));
  EXPECT_FALSE(provider->ExtBorder->Showing);
  EXPECT_EQ(win::GetWindow(form->Handle(), win::GW_HWNDNEXT), newBorder);
  EXPECT_TRUE(win::IsWindowVisible(newBorder));
}

// A form freed by its own painting during a skin change's animation (its
// picture printed, the frames' pauses, the redraw at the end), with and
// without extended borders: the animation stops there and touches nothing
// of the form, its provider or border (the sanitizers tell).
TEST(SkinChangeAnimation, AFormFreedByItsPaintingEndsTheAnimation) {
  struct TFreeOnPaint : rtl::TObject {
    gui::TForm* Form = nullptr;
    win::TWndMethod Prev;
    int Left = 0;  // paint messages until the form goes
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      const bool paint = IsPaintMessage(Message.Msg);
      if (paint && Form && --Left == 0) {
        gui::TForm* form = Form;
        Form = nullptr;
        form->Free();
      }
    }
  };
  int freed = 0;
  for (const bool borders : {false, true}) {
    skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    skin->SetExtendedBorders(borders);
    for (int left = 1; left <= 8; ++left) {
      SCOPED_TRACE(testing::Message() << (borders ? "borders, " : "") << "paint " << left);
      gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
      form->SetBounds(100, 80, 300, 200);
      rtl::Create<TsSkinProvider>(form);
      form->Show();
      Pump();
      TFreeOnPaint freer;
      freer.Form = form;
      freer.Left = left;
      freer.Prev = form->WindowProc();
      form->SetWindowProc(win::TWndMethod(&freer, &TFreeOnPaint::Proc));
      const rtl::TObjectWatch alive(form);
      skin::AnimateSkinChange(form, left % 2 ? 0 : 24, 255, skin::atFading);
      if (alive.Alive()) {
        form->SetWindowProc(freer.Prev);
        form->Free();
      } else {
        ++freed;
      }
    }
  }
  EXPECT_GT(freed, 4);
}

// The form's painting during a border cross-fade turns extended borders
// off, freeing the border window the animation holds: it stops there.
TEST(SkinChangeAnimation, ABorderTakenAwayByTheFormsPaintingEndsTheAnimation) {
  struct TBordersOffOnPaint : rtl::TObject {
    skin::TsSkinManager* Manager = nullptr;
    win::TWndMethod Prev;
    int Left = 0;  // paint messages until the borders go
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      const bool paint = IsPaintMessage(Message.Msg);
      if (paint && Left > 0 && --Left == 0) Manager->SetExtendedBorders(false);
    }
  };
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  int taken = 0;
  for (int left = 1; left <= 6; ++left) {
    SCOPED_TRACE(left);
    skin->SetExtendedBorders(true);
    gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    rtl::TFinally freeForm([form] { form->Free(); });
    form->SetBounds(100, 80, 300, 200);
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    ASSERT_NE(provider->ExtBorder, nullptr);
    TBordersOffOnPaint off;
    off.Manager = skin.get();
    off.Left = left;
    off.Prev = form->WindowProc();
    form->SetWindowProc(win::TWndMethod(&off, &TBordersOffOnPaint::Proc));
    skin::AnimateSkinChange(form, 24, 255, skin::atFading);
    form->SetWindowProc(off.Prev);
    if (!skin->ExtendedBorders()) ++taken;
  }
  EXPECT_GT(taken, 0);
}

// Without layered windows, a skin change started by a message the first
// one's pause serves (another form's) shares the cover and the screen copy
// and frees them as it ends: the first one stops there.
TEST(SkinChangeAnimation, ASkinChangeStartedDuringAnotherOnesPauseEndsTheFirst) {
  gui::TForm* forms[2];
  for (int i = 0; i < 2; ++i) {
    forms[i] = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    forms[i]->SetBounds(100 + 50 * i, 80, 300, 200);
    forms[i]->Show();
  }
  rtl::TFinally freeForms([&forms] {
    for (gui::TForm* f : forms) f->Free();
  });
  Pump();
  TNoLayeredWindows noLayers;
  static gui::TForm* second;
  static int started;
  second = forms[1];
  started = 0;
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 12, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    if (started++ == 0) skin::AnimateSkinChange(second, 24, 255, skin::atFading);
  });
  rtl::TFinally kill([timer] { win::KillTimer(nullptr, timer); });
  skin::AnimateSkinChange(forms[0], 60, 255, skin::atFading);
  EXPECT_GE(started, 1);
  EXPECT_EQ(skin::CoverWindow, nullptr);
  EXPECT_EQ(skin::ScreenCopy, nullptr);
  EXPECT_FALSE(skin::AnimationRunning);
}

// Without layered windows, the form's painting as its new look is taken
// frees its skin provider (the form stays): the cover gets no region of it.
TEST(SkinChangeAnimation, AProviderFreedByThePaintingOfAFallbackChangeIsNotTouchedAfter) {
  struct TFreeProviderOnPaint : rtl::TObject {
    TsSkinProvider* Provider = nullptr;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      if (IsPaintMessage(Message.Msg) && Provider) std::exchange(Provider, nullptr)->Free();
    }
  };
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(100, 80, 300, 200);
  auto* provider = rtl::Create<TsSkinProvider>(form);
  form->Show();
  Pump();
  TNoLayeredWindows noLayers;
  TFreeProviderOnPaint freer;
  freer.Prev = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(&freer, &TFreeProviderOnPaint::Proc));
  // A provider freed gives the form its own window method back.
  rtl::TFinally unhook([form, &freer] {
    if (freer.Provider) form->SetWindowProc(freer.Prev);
  });
  freer.Provider = provider;
  skin::AnimateSkinChange(form, 24, 255, skin::atFading);
  EXPECT_EQ(freer.Provider, nullptr);
  EXPECT_EQ(skin::CoverWindow, nullptr);
}

// ---------------------------------------------------------------- painting a form into a bitmap

// A hidden child painted on its own shows what lies behind it at the place
// asked for: the colour of a plain parent, the image of a skinned one.
TEST(PaintFormToBitmap, AHiddenChildShowsItsParentsBackground) {
  for (const bool skinned : {false, true}) {
    SCOPED_TRACE(skinned);
    skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    rtl::TFinally freeForm([form] { form->Free(); });
    form->SetBounds(100, 80, 300, 200);
    form->SetColor(gui::clRed);
    TsSkinProvider* provider = skinned ? rtl::Create<TsSkinProvider>(form) : nullptr;
    auto* panel = rtl::Create<gui::TPanel>(form);
    panel->SetBounds(30, 20, 40, 25);
    panel->SetParent(form);
    panel->SetColor(gui::clLime);
    form->Show();
    Pump();
    panel->SetVisible(false);
    const int x = 5, y = 7;
    skintest::TBitmapPtr bmp = skintest::Filled32(60, 40, 0xFF000000);
    skin::PaintFormToBitmap(bmp.get(), panel, x, nullptr, y);
    // What lies behind the panel's pixel (i, j).
    const auto behind = [&](int i, int j) -> uint32_t {
      if (!provider) return 0xFF0000;
      return skintest::At(provider->SkinData()->CacheBitmap, provider->OffsetX() + 30 + i,
                          provider->OffsetY() + 20 + j) & 0xFFFFFF;
    };
    for (const win::POINT p : {win::POINT{0, 0}, win::POINT{39, 24}, win::POINT{20, 12}, win::POINT{39, 0}})
      EXPECT_EQ(skintest::At(bmp.get(), x + p.x, y + p.y) & 0xFFFFFF, behind(p.x, p.y)) << p.x << "," << p.y;
    if (provider) {
      EXPECT_NE(behind(20, 12), 0xFF0000u);  // the skin's, not the form's own colour
    }
    // Nothing outside the panel's area.
    EXPECT_EQ(skintest::At(bmp.get(), x - 1, y), 0xFF000000u);
    EXPECT_EQ(skintest::At(bmp.get(), x + 40, y + 24), 0xFF000000u);
    EXPECT_EQ(skintest::At(bmp.get(), x, y + 25), 0xFF000000u);
  }
}

// A control painted on its own whose handler frees it: as it is printed
// (a control without a window), or as its parent is asked for what lies
// behind it (a hidden one). Nothing of it is touched after.
TEST(PaintFormToBitmap, AControlFreedWhilePaintedIsNotTouchedAfter) {
  struct TFreedOnPrint : gui::TGraphicControl {
    explicit TFreedOnPrint(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
    win::UINT At = 0;  // 1: the printing command; else the message, dispatched
    void WndProc(rtl::TMessage& Message) override {
      if (At == 1 && Message.Msg == skin::SkinCommandMessage &&
          Message.WParam == skin::SkinCommandWParam(skin::scPrinting))
        return Free();
      gui::TGraphicControl::WndProc(Message);
    }
    void Dispatch(rtl::TMessage& Message) override {
      if (Message.Msg == At) return Free();
      gui::TGraphicControl::Dispatch(Message);
    }
  };
  struct TFreeingParent : gui::TPanel {
    explicit TFreeingParent(rtl::TComponent* AOwner) : gui::TPanel(AOwner) {}
    gui::TControl* Victim = nullptr;
    void WndProc(rtl::TMessage& Message) override {
      if (Message.Msg == skin::SkinCommandMessage && Message.WParam == skin::SkinCommandWParam(skin::scGetBackground) &&
          Victim)
        std::exchange(Victim, nullptr)->Free();
      gui::TPanel::WndProc(Message);
    }
  };
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(100, 80, 300, 200);
  form->Show();
  Pump();
  skintest::TBitmapPtr bmp = skintest::Filled32(60, 40, 0xFF000000);
  // Freed as it is told of the printing, or as it prints.
  for (const win::UINT at : {win::UINT(1), win::UINT(win::WM_PRINT)}) {
    SCOPED_TRACE(at);
    auto* control = rtl::Create<TFreedOnPrint>(form);
    control->SetBounds(5, 5, 20, 20);
    control->SetParent(form);
    control->At = at;
    const rtl::TObjectWatch alive(control);
    skin::PaintFormToBitmap(bmp.get(), control, 0, nullptr, 0);
    EXPECT_FALSE(alive.Alive());
  }
  // Hidden, freed by its parent's answer.
  auto* parent = rtl::Create<TFreeingParent>(form);
  parent->SetBounds(10, 10, 100, 80);
  parent->SetParent(form);
  auto* hidden = rtl::Create<gui::TPanel>(form);
  hidden->SetBounds(5, 5, 30, 20);
  hidden->SetParent(parent);
  hidden->SetVisible(false);
  parent->Victim = hidden;
  const rtl::TObjectWatch alive(hidden);
  skin::PaintFormToBitmap(bmp.get(), hidden, 3, nullptr, 4);
  EXPECT_FALSE(alive.Alive());
}

}  // namespace

// ---------------------------------------------------------------- the pause between frames

// A window whose paint raises every time, in front of the framework (a
// program's hook on a form's window method) or as a plain window class's
// procedure. After FailLimit failures it paints normally, so that a pause
// the failures would hold for ever still ends and the test can count them.
constexpr int FailLimit = 40;
int gFailedPaints = 0;

class TFailingPaint : public rtl::TObject {
 public:
  gui::TForm* Form = nullptr;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == win::WM_PAINT && gFailedPaints < FailLimit) {
      ++gFailedPaints;
      throw rtl::Exception("paint failed");
    }
    Prev(Message);
  }
};

win::LRESULT FailingPaintProc(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == win::WM_PAINT && gFailedPaints < FailLimit) {
    ++gFailedPaints;
    throw rtl::Exception("paint failed");
  }
  return win::DefWindowProcA(Wnd, Msg, W, L);
}

class TSwallow : public rtl::TObject {
 public:
  void OnException(rtl::TObject*, const rtl::Exception&) { ++Count; }
  int Count = 0;
};

// A failed paint is not asked for again: left invalid, its WM_PAINT would
// come before the pause's timer on every turn (a skin change's frames wait
// so) and the program would hang in the pause.
TEST(AnimationPause, AWindowWhosePaintRaisesIsPaintedOnceAndThePauseEnds) {
  static const bool registered = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = FailingPaintProc;
    wc.lpszClassName = "FailingPaintWindow";
    return win::RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  TSwallow swallow;
  gui::Application->SetOnException(gui::TExceptionEvent(&swallow, &TSwallow::OnException));
  rtl::TFinally noCatcher([] { gui::Application->SetOnException(nullptr); });
  for (const bool framework : {true, false}) {
    SCOPED_TRACE(framework ? "a form's window method" : "a plain window procedure");
    gui::TForm* form = nullptr;
    TFailingPaint hook;
    win::HWND wnd = nullptr;
    if (framework) {
      form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
      form->SetBounds(40, 40, 200, 150);
      hook.Prev = form->WindowProc();
      form->SetWindowProc(win::TWndMethod(&hook, &TFailingPaint::Proc));
      form->Show();
      wnd = form->Handle();
    } else {
      wnd = win::CreateWindowExA(0, "FailingPaintWindow", "", win::WS_POPUP | win::WS_VISIBLE, 40, 40, 200, 150, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    ASSERT_TRUE(wnd);
    rtl::TFinally freeWindow([form, wnd] {
      if (form) form->Free();
      else win::DestroyWindow(wnd);
    });
    gFailedPaints = 0;
    win::InvalidateRect(wnd, nullptr, win::TRUE);
    const uint64_t start = Now();
    // The plain window's failure comes out of the pause (no framework
    // catches it there); the pause after it has nothing left to fail.
    for (int k = 0; k < 2; ++k) {
      try {
        skin::AnimationPause(12);
      } catch (const rtl::Exception&) {
        EXPECT_FALSE(framework);
      }
    }
    EXPECT_EQ(gFailedPaints, 1);
    win::RECT update{};
    EXPECT_FALSE(win::GetUpdateRect(wnd, &update, win::FALSE));
    EXPECT_GE(Now() - start, 12u);
    // Invalidated again, it is asked again: the failure dropped one paint,
    // not the window's later ones.
    win::InvalidateRect(wnd, nullptr, win::FALSE);
    try {
      skin::AnimationPause(12);
    } catch (const rtl::Exception&) {
    }
    EXPECT_EQ(gFailedPaints, 2);
  }
  EXPECT_EQ(swallow.Count, 2);  // the form's two failures, told to the application
}

// A pause begun inside another (a message served by the first starts an
// animation) lasts its own time, and the outer one ends after it.
TEST(AnimationPause, APauseInsideAnotherLastsItsOwnTime) {
  static uint64_t innerStart, innerEnd;
  innerStart = innerEnd = 0;
  static win::UINT_PTR starter;
  starter = win::SetTimer(nullptr, 0, 4, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    win::KillTimer(nullptr, starter);
    if (innerStart) return;
    innerStart = Now();
    skin::AnimationPause(100);
    innerEnd = Now();
  });
  const uint64_t start = Now();
  skin::AnimationPause(12);
  win::KillTimer(nullptr, starter);
  ASSERT_NE(innerStart, 0u);
  EXPECT_GE(innerEnd - innerStart, 100u);
  EXPECT_GE(Now() - start, 12u);
}
