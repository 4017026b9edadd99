// The animations of dialogs skinned through the hook, on the headless
// display's virtual clock: showing and hiding (the frames' alphas and times,
// the children in the animated picture, the picture fading after the
// dialog is gone, every animation window freed once whatever ends it), hot
// title buttons fading and glowing, and the dialog fading while dragged.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acSBUtils.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;

uint64_t Now() { return win::display::Headless().NowMs(); }

// A layered update: the window, its constant alpha, when, and the pixel at
// the probe (on the window's surface after the update).
struct TFrame {
  win::HWND Wnd;
  int Alpha;
  uint64_t Time;
  uint32_t Probe;
};
std::vector<TFrame> Frames;
win::POINT Probe{0, 0};
// The constant alphas given to windows (SetLayeredWindowAttributes).
std::vector<std::pair<win::HWND, int>> Attributes;

uint32_t SurfacePixel(win::HWND Wnd, int X, int Y) {
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &w, &h);
  if (X < 0 || Y < 0 || X >= w || Y >= h) return 0;
  return pixels[size_t(Y) * size_t(w) + size_t(X)];
}

win::BOOL RecordUpdate(win::HWND Wnd, win::HDC Screen, win::POINT* Position, win::SIZE* Size, win::HDC Source,
                       win::POINT* SourcePoint, win::COLORREF Key, win::BLENDFUNCTION* Blend, win::DWORD Flags) {
  const win::BOOL done = win::UpdateLayeredWindow(Wnd, Screen, Position, Size, Source, SourcePoint, Key, Blend, Flags);
  Frames.push_back({Wnd, Blend ? Blend->SourceConstantAlpha : 255, Now(), SurfacePixel(Wnd, Probe.x, Probe.y)});
  return done;
}

win::BOOL RecordAttributes(win::HWND Wnd, win::COLORREF Key, win::BYTE Alpha, win::DWORD Flags) {
  Attributes.emplace_back(Wnd, Alpha);
  return win::SetLayeredWindowAttributes(Wnd, Key, Alpha, Flags);
}

std::vector<int> AlphasOf(win::HWND Wnd) {
  std::vector<int> alphas;
  for (const TFrame& f : Frames)
    if (f.Wnd == Wnd) alphas.push_back(f.Alpha);
  return alphas;
}

// Closes on IDCANCEL (hides), refuses IDYES (stays open).
win::INT_PTR TestDialogProc(win::HWND Dlg, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == win::WM_COMMAND && WParam == win::IDCANCEL) {
    win::ShowWindow(Dlg, win::SW_HIDE);
    return win::TRUE;
  }
  if (Msg == win::WM_COMMAND && WParam == win::IDYES) return win::TRUE;
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

// The visible top-level windows.
int VisibleWindows() {
  int n = 0;
  for (win::HWND w = win::GetTopWindow(nullptr); w; w = win::GetWindow(w, win::GW_HWNDNEXT))
    if (win::IsWindowVisible(w)) ++n;
  return n;
}

class DialogAnimation : public ::testing::Test {
 protected:
  DialogAnimation() {
    Skin->SetSkinningRules(TacSkinningRules{srStdDialogs});
    Frames.clear();
    Attributes.clear();
    Probe = {0, 0};
    Prev = UpdateLayeredWindowProc;
    PrevAttributes = SetLayeredWindowAttributesProc;
    UpdateLayeredWindowProc = &RecordUpdate;
    SetLayeredWindowAttributesProc = &RecordAttributes;
  }
  ~DialogAnimation() override {
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
    // A hide animation still running ends with the test.
    if (HideTimer) HideTimer->FreeAnimation();
    UpdateLayeredWindowProc = Prev;
    SetLayeredWindowAttributesProc = PrevAttributes;
    win::display::Headless().SetCursorPos(win::POINT{1200, 1000});
  }
  // A 240 x 120 dialog at (40, 40) with a push button.
  win::HWND Dialog(bool Show = true, win::DWORD Style = 0x80 /*DS_MODALFRAME*/) {
    win::TDialogTemplate t;
    t.Caption = "Animated";
    t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | Style;
    t.X = 40;
    t.Y = 40;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    t.Items = {{"Button", "OK", 1, 0, 0, {20, 20, 120, 60}}};
    win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, TestDialogProc, 0);
    Windows.push_back(h);
    if (Show) win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    return h;
  }
  static TacDialogWnd* Adapter(win::HWND D) { return dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(D)); }
  // The frames of the windows other than the dialog.
  static std::vector<TFrame> AnimationFrames(win::HWND D) {
    std::vector<TFrame> frames;
    for (const TFrame& f : Frames)
      if (f.Wnd != D) frames.push_back(f);
    return frames;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<win::HWND> Windows;
  TUpdateLayeredWindow Prev = nullptr;
  TSetLayeredWindowAttributes PrevAttributes = nullptr;
};

TEST_F(DialogAnimation, ADialogFadesInReachingItsAlphaOnTheLastFrame) {
  Skin->AnimEffects()->DialogShow()->SetTime(200);  // 16 steps: 17 frames
  Skin->AnimEffects()->DialogShow()->SetMode(atFading);
  win::HWND d = Dialog(false);
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  // The middle of the button, in the animation window.
  a->PaintCache();
  Probe = {a->OffsetX() + 70, a->OffsetY() + 40};
  const uint32_t background = skintest::At(a->CommonData->CacheBitmap, Probe.x, Probe.y);
  const uint64_t start = Now();
  win::ShowWindow(d, win::SW_SHOW);
  const std::vector<TFrame> frames = AnimationFrames(d);
  // The empty picture at 0, 17 frames rising by 255 / 17, the whole picture.
  ASSERT_EQ(frames.size(), 19u);
  EXPECT_EQ(frames.front().Alpha, 0);
  std::vector<int> alphas;
  for (size_t i = 1; i <= 17; ++i) alphas.push_back(frames[i].Alpha);
  EXPECT_EQ(alphas, (std::vector<int>{15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 240, 255}));
  for (size_t i = 2; i <= 17; ++i) EXPECT_EQ(frames[i].Time - frames[i - 1].Time, 12u) << i;
  EXPECT_GE(Now() - start, 17u * 12u);
  // The picture holds the dialog's children, opaque.
  EXPECT_EQ(frames.back().Alpha, 255);
  EXPECT_EQ(frames.back().Probe >> 24, 0xFFu);
  EXPECT_NE(frames.back().Probe & 0xFFFFFF, background & 0xFFFFFF);
  // The dialog is up, the animation window gone.
  skintest::Pump();
  EXPECT_TRUE(win::IsWindowVisible(d));
  EXPECT_FALSE(win::IsWindow(frames.front().Wnd));
  EXPECT_FALSE(AnimationRunning);
}

TEST_F(DialogAnimation, AeroGrowsTheDialogFromThreeQuarters) {
  Skin->AnimEffects()->DialogShow()->SetTime(96);  // 8 steps
  Skin->AnimEffects()->DialogShow()->SetMode(atAero);
  win::HWND d = Dialog(false);
  // The window's left column half way down: empty in the three-quarter
  // picture, covered in the whole one.
  win::RECT r{};
  win::GetWindowRect(d, &r);
  Probe = {1, (r.bottom - r.top) / 2};
  win::ShowWindow(d, win::SW_SHOW);
  const std::vector<TFrame> frames = AnimationFrames(d);
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_EQ(frames[1].Probe >> 24, 0u);
  EXPECT_EQ(frames[9].Probe >> 24, 0xFFu);
  EXPECT_EQ(frames[9].Alpha, 255);
}

// Without a time or the effect nothing is animated; a time too short for a
// step shows the picture once, whole, without waiting.
TEST_F(DialogAnimation, WithoutATimeOrTheEffectTheDialogShowsAtOnce) {
  struct TCase {
    int Time;
    bool Active;
    bool Shown;  // through the animation window
  } cases[] = {{0, true, false}, {200, false, false}, {11, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Time);
    Skin->AnimEffects()->DialogShow()->SetTime(uint16_t(c.Time));
    Skin->AnimEffects()->DialogShow()->SetActive(c.Active);
    Frames.clear();
    const uint64_t start = Now();
    win::HWND d = Dialog();
    std::vector<int> alphas;
    for (const TFrame& f : AnimationFrames(d)) alphas.push_back(f.Alpha);
    EXPECT_EQ(!alphas.empty(), c.Shown);
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 255), std::ptrdiff_t(alphas.size()));
    EXPECT_LT(Now() - start, 12u);
    EXPECT_TRUE(win::IsWindowVisible(d));
    // A third visible dialog would stay plain.
    win::DestroyWindow(d);
  }
  // A caller's negative time is no time either (none of its steps divides).
  for (const int time : {-12, -13, -100}) {
    SCOPED_TRACE(time);
    win::HWND d = Dialog();
    ASSERT_NE(Adapter(d), nullptr);
    Frames.clear();
    const uint64_t start = Now();
    AnimateDialogShow(Adapter(d), time, 255, atFading);
    std::vector<int> alphas;
    for (const TFrame& f : AnimationFrames(d)) alphas.push_back(f.Alpha);
    EXPECT_FALSE(alphas.empty());
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 255), std::ptrdiff_t(alphas.size()));
    EXPECT_LT(Now() - start, 12u);
    win::DestroyWindow(d);
  }
}

// ---------------------------------------------------------------- hiding

TEST_F(DialogAnimation, AHiddenDialogsPictureFadesAfterItIsGone) {
  Skin->AnimEffects()->DialogHide()->SetTime(120);  // 10 steps: 11 frames
  Skin->AnimEffects()->DialogHide()->SetMode(atFading);
  win::HWND d = Dialog();
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  Probe = {a->OffsetX() + 70, a->OffsetY() + 40};
  const uint32_t background = skintest::At(a->CommonData->CacheBitmap, Probe.x, Probe.y);
  Frames.clear();
  win::ShowWindow(d, win::SW_HIDE);
  EXPECT_FALSE(win::IsWindowVisible(d));
  ASSERT_NE(HideTimer, nullptr);
  ASSERT_NE(HideTimer->AnimWindow, nullptr);
  const win::HWND anim = HideTimer->AnimWindow->Handle();
  EXPECT_TRUE(win::IsWindowVisible(anim));
  skintest::RunFor(200);
  // The cover taken as the dialog hid, its picture at 255, then down to 0,
  // the last two frames at 0.
  EXPECT_EQ(AlphasOf(anim), (std::vector<int>{255, 255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0}));
  // The picture showed the button.
  ASSERT_GE(Frames.size(), 2u);
  EXPECT_NE(Frames[1].Probe & 0xFFFFFF, background & 0xFFFFFF);
  EXPECT_FALSE(win::IsWindow(anim));
  EXPECT_EQ(HideTimer->AnimWindow, nullptr);
  EXPECT_EQ(HideTimer->SrcImage, nullptr);
}

// A child printed into the hiding dialog's picture frees the skin manager:
// nothing of the manager is read after, and nothing fades.
TEST_F(DialogAnimation, AManagerFreedByAChildPrintedForTheHideIsNotReadAfter) {
  static TsSkinManager* victim;
  static win::WNDPROC prev;
  Skin->AnimEffects()->DialogHide()->SetTime(120);
  win::HWND d = Dialog();
  ASSERT_NE(Adapter(d), nullptr);
  const win::HWND button = win::GetWindow(d, win::GW_CHILD);
  ASSERT_NE(button, nullptr);
  prev = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(button, win::GWL_WNDPROC));
  win::SetWindowLongPtrA(button, win::GWL_WNDPROC,
                         win::LONG_PTR(+[](win::HWND W, win::UINT M, win::WPARAM WP, win::LPARAM LP) -> win::LRESULT {
                           if ((M == win::WM_PRINT || M == win::WM_PRINTCLIENT || M == win::WM_PAINT) && victim)
                             std::exchange(victim, nullptr)->Free();
                           return win::CallWindowProcA(prev, W, M, WP, LP);
                         }));
  victim = Skin.release();
  win::ShowWindow(d, win::SW_HIDE);
  EXPECT_EQ(victim, nullptr);
  EXPECT_FALSE(HideTimer && HideTimer->AnimWindow);
  if (victim) Skin.reset(std::exchange(victim, nullptr));
}

TEST_F(DialogAnimation, ClosedByCancelItsLastLookFadesAndARefusedCloseLeavesNoCover) {
  Skin->AnimEffects()->DialogHide()->SetTime(120);
  win::HWND d = Dialog();
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  const int visible = VisibleWindows();
  // Refused: the dialog stays, nothing over it.
  win::SendMessageA(d, win::WM_COMMAND, win::IDYES, 0);
  EXPECT_TRUE(win::IsWindowVisible(d));
  EXPECT_EQ(a->CoverForm, nullptr);
  EXPECT_EQ(VisibleWindows(), visible);
  // Closed: its picture, taken as the button was pressed, fades.
  win::SendMessageA(d, win::WM_COMMAND, win::IDCANCEL, 0);
  EXPECT_FALSE(win::IsWindowVisible(d));
  EXPECT_EQ(a->CoverForm, nullptr);
  ASSERT_NE(HideTimer, nullptr);
  ASSERT_NE(HideTimer->AnimWindow, nullptr);
  const win::HWND anim = HideTimer->AnimWindow->Handle();
  skintest::RunFor(200);
  EXPECT_FALSE(win::IsWindow(anim));
  EXPECT_EQ(VisibleWindows(), visible - 1);
}

// However a dialog animation ends, its window and picture go once: a
// second hide ends the first at once, a dialog destroyed while its picture
// fades or while it fades in, a hide too short for frames.
TEST_F(DialogAnimation, AnimationWindowsAreFreedOnceOnEveryPath) {
  Skin->AnimEffects()->DialogHide()->SetTime(240);
  win::HWND first = Dialog();
  win::HWND second = Dialog();
  win::ShowWindow(first, win::SW_HIDE);
  const win::HWND firstAnim = HideTimer->AnimWindow->Handle();
  skintest::RunFor(30);
  win::ShowWindow(second, win::SW_HIDE);
  EXPECT_FALSE(win::IsWindow(firstAnim));
  const win::HWND secondAnim = HideTimer->AnimWindow->Handle();
  // Its dialog destroyed meanwhile: the picture fades to its end.
  win::DestroyWindow(second);
  win::DestroyWindow(first);
  skintest::RunFor(400);
  EXPECT_FALSE(win::IsWindow(secondAnim));
  EXPECT_EQ(HideTimer->AnimWindow, nullptr);

  // Too short for a frame: nothing stays.
  Skin->AnimEffects()->DialogHide()->SetTime(11);
  const int visible = VisibleWindows();
  win::HWND quick = Dialog();
  win::ShowWindow(quick, win::SW_HIDE);
  EXPECT_EQ(HideTimer->AnimWindow, nullptr);
  EXPECT_EQ(VisibleWindows(), visible);

  // Destroyed while it fades in: the show stops, its window goes.
  Skin->AnimEffects()->DialogShow()->SetTime(240);
  Frames.clear();
  win::HWND doomed = Dialog(false);
  static win::HWND target;
  target = doomed;
  const win::UINT_PTR killer = win::SetTimer(nullptr, 0, 50, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    win::KillTimer(nullptr, Id);
    win::DestroyWindow(target);
  });
  win::ShowWindow(doomed, win::SW_SHOW);
  win::KillTimer(nullptr, killer);
  EXPECT_FALSE(win::IsWindow(doomed));
  skintest::Pump();
  const std::vector<TFrame> frames = AnimationFrames(doomed);
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.size(), 22u);
  EXPECT_FALSE(win::IsWindow(frames.front().Wnd));
  EXPECT_FALSE(AnimationRunning);
  EXPECT_EQ(VisibleWindows(), visible);
}

// ---------------------------------------------------------------- title buttons

// A shown, active, sizeable dialog (its title buttons of the skin's large
// set, which glows).
class DialogButtons : public DialogAnimation {
 protected:
  void SetUp() override {
    D = Sizeable();
    A = Adapter(D);
    ASSERT_NE(A, nullptr);
    win::SendMessageA(D, win::WM_NCACTIVATE, 1, 0);
    skintest::Pump();
  }
  win::POINT Screen(int X, int Y) const {
    win::RECT r{};
    win::GetWindowRect(D, &r);
    return {r.left + X, r.top + Y};
  }
  win::POINT Middle(const win::RECT& R) const { return Screen((R.left + R.right) / 2, (R.top + R.bottom) / 2); }
  // The cursor put over P (no message), then the dialog asked what is there.
  win::LRESULT HoverAt(win::POINT P) {
    win::display::Headless().SetCursorPos(P);
    return win::SendMessageA(D, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(P.x), win::WORD(P.y)));
  }
  static win::HWND FadeWindow(const TacTitleButtonData& Button) {
    return Button.Animation && Button.Animation->LayeredForm ? Button.Animation->LayeredForm->Handle() : nullptr;
  }

  win::HWND Sizeable() { return Dialog(true, win::WS_THICKFRAME | win::WS_MINIMIZEBOX); }

  win::HWND D = nullptr;
  TacDialogWnd* A = nullptr;
};

TEST_F(DialogButtons, AHotButtonFadesInGlowsAndStaysUntilTheCursorLeaves) {
  EXPECT_EQ(HoverAt(Middle(A->CloseBtn.Rect)), win::HTCLOSE);
  const win::HWND wnd = FadeWindow(A->CloseBtn);
  ASSERT_NE(wnd, nullptr);
  // The skin gives the close button a glow.
  EXPECT_GE(A->CloseBtn.GlowID, 0);
  skintest::RunFor(400);
  EXPECT_EQ(AlphasOf(wnd), (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
  EXPECT_TRUE(win::IsWindowVisible(wnd));
  // The fade window lets the mouse through to the dialog.
  EXPECT_EQ(win::WindowFromPoint(Middle(A->CloseBtn.Rect)), D);

  // The cursor leaves without a message: the button cools, its window and
  // glow go.
  Frames.clear();
  win::display::Headless().SetCursorPos(Screen(100, 100));
  skintest::RunFor(300);
  EXPECT_EQ(AlphasOf(wnd), (std::vector<int>{250, 225, 200, 175, 150, 125, 100, 75, 50, 25}));
  EXPECT_EQ(A->CloseBtn.State, 0);
  EXPECT_EQ(A->HotHitCode, 0);
  EXPECT_EQ(A->CloseBtn.GlowID, -1);
  EXPECT_FALSE(win::IsWindow(wnd));
}

TEST_F(DialogButtons, APressShowsThePressedLookAtOnceAndWithoutGlowingButtonsArePainted) {
  HoverAt(Middle(A->CloseBtn.Rect));
  skintest::RunFor(200);
  win::SendMessageA(D, win::WM_NCLBUTTONDOWN, win::HTCLOSE, 0);
  const win::HWND wnd = FadeWindow(A->CloseBtn);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(AlphasOf(wnd).back(), 255);
  EXPECT_EQ(A->CloseBtn.State, 2);
  A->SetHotButton(0, true);
  skintest::RunFor(300);

  Skin->Effects()->SetAllowGlowing(false);
  A->StopButtonAnimations();
  HoverAt(Middle(A->CloseBtn.Rect));
  EXPECT_EQ(A->CloseBtn.Animation, nullptr);
  EXPECT_EQ(A->CloseBtn.State, 1);
}

// Every way a fading button of a dialog can end frees its window once: the
// dialog moved, closed by the button, told it is hidden, destroyed.
TEST_F(DialogButtons, FadeWindowsAreFreedOnEveryWayOut) {
  enum TEnd { Moved, Closed, Hidden, Destroyed };
  for (TEnd end : {Moved, Closed, Hidden, Destroyed}) {
    SCOPED_TRACE(int(end));
    if (!win::IsWindow(D) || !win::IsWindowVisible(D)) {
      D = Sizeable();
      A = Adapter(D);
      ASSERT_NE(A, nullptr);
    }
    ASSERT_EQ(HoverAt(Middle(A->CloseBtn.Rect)), win::HTCLOSE);
    skintest::RunFor(50);
    const win::HWND wnd = FadeWindow(A->CloseBtn);
    ASSERT_NE(wnd, nullptr);
    switch (end) {
      case Moved:
        win::SetWindowPos(D, nullptr, 60, 60, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        EXPECT_EQ(A->CloseBtn.Animation, nullptr);
        break;
      case Closed: {
        // The close command: the dialog procedure hides the dialog.
        const win::POINT at = Middle(A->CloseBtn.Rect);
        win::SendMessageA(D, win::WM_NCLBUTTONDOWN, win::HTCLOSE, win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y)));
        win::SendMessageA(D, win::WM_NCLBUTTONUP, win::HTCLOSE, win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y)));
        break;
      }
      case Hidden:
        win::SendMessageA(D, win::CM_VISIBLECHANGED, 0, 0);
        EXPECT_EQ(A->CloseBtn.Animation, nullptr);
        A->SetHotButton(0, true);  // for the next case's hover
        break;
      case Destroyed:
        win::DestroyWindow(D);
        break;
    }
    EXPECT_FALSE(win::IsWindow(wnd));
    skintest::RunFor(50);
  }
}

// ---------------------------------------------------------------- blend while moving

TEST_F(DialogButtons, ADraggedDialogFadesToTheBlendValueAndComesBack) {
  TacBlendOnMoving* blend = Skin->AnimEffects()->BlendOnMoving();
  blend->SetActive(true);
  blend->SetBlendValue(170);
  blend->SetTime(60);
  win::RECT before{};
  win::GetWindowRect(D, &before);
  skintest::InjectDrag(Screen(100, A->FrameHeight() + A->CaptionHeight() / 2), 30, 20, 150);
  std::vector<int> alphas;
  for (const auto& [wnd, alpha] : Attributes)
    if (wnd == D) alphas.push_back(alpha);
  ASSERT_GE(alphas.size(), 10u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 6), (std::vector<int>{255, 238, 221, 204, 187, 170}));
  EXPECT_TRUE(std::all_of(alphas.begin() + 6, alphas.end(), [](int a) { return a == 170; }));
  // Moved, opaque again, the timer gone.
  win::RECT after{};
  win::GetWindowRect(D, &after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  EXPECT_EQ(win::GetWindowLongA(D, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_EQ(A->MoveTimer, nullptr);
  EXPECT_EQ(A->WndStateBits & 0x80, 0u);
}

}  // namespace

// A box taken from the dialog's style while its button is hot: the button
// lets go (no fade left), the hit test no longer finds it, and the caption
// is drawn as on a dialog made without that box.
TEST_F(DialogButtons, ABoxTakenAwayWhileHotLeavesTheFrameOfADialogWithoutIt) {
  const auto Caption = [](win::HWND W) {
    win::SendMessageA(W, win::WM_NCACTIVATE, 1, 0);
    win::RedrawWindow(W, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    skintest::Pump();
    const skintest::TShot shot(W);
    return std::vector<uint32_t>(shot.Pixels.begin(), shot.Pixels.begin() + size_t(shot.Width) * 24);
  };
  for (const win::LONG box : {win::LONG(win::WS_MINIMIZEBOX), win::LONG(win::WS_MAXIMIZEBOX)}) {
    SCOPED_TRACE(box);
    D = Dialog(true, win::WS_THICKFRAME | win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX);
    A = Adapter(D);
    ASSERT_NE(A, nullptr);
    const win::LRESULT code = box == win::WS_MINIMIZEBOX ? win::HTMINBUTTON : win::HTMAXBUTTON;
    const TacTitleButtonData& button = box == win::WS_MINIMIZEBOX ? A->MinimizeBtn : A->MaximizeBtn;
    const win::RECT r = button.Rect;
    ASSERT_EQ(HoverAt(Middle(r)), code);
    win::SetWindowLongA(D, win::GWL_STYLE, win::GetWindowLongA(D, win::GWL_STYLE) & ~box);
    win::SetWindowPos(D, nullptr, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
    skintest::Pump();
    EXPECT_EQ(button.Animation, nullptr);
    EXPECT_EQ(button.State, 0);
    EXPECT_NE(HoverAt(Middle(r)), code);
    win::display::Headless().SetCursorPos(Screen(100, 100));
    skintest::RunFor(300);
    const std::vector<uint32_t> after = Caption(D);
    win::DestroyWindow(D);
    const win::HWND fresh = Dialog(true, win::WS_THICKFRAME | ((win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX) & ~box));
    const std::vector<uint32_t> made = Caption(fresh);
    size_t differ = 0;
    for (size_t i = 0; i < after.size() && i < made.size(); ++i) differ += (after[i] & 0xFFFFFF) != (made[i] & 0xFFFFFF);
    EXPECT_EQ(differ, 0u) << "pixels of the caption differ from a dialog made without the box";
    win::DestroyWindow(fresh);
  }
}
