// The timed animations of a skinned form on the headless display's virtual
// clock: a hot title button fading in on its own window and out again once
// the cursor leaves, its windows freed on every way out; a dragged form
// fading to the manager's blend value; and a minimized form shrinking
// toward the taskbar's edge and growing back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

// What the animations show: each layered update and alpha change.
struct TShown {
  win::HWND Wnd;
  int Alpha;
  win::POINT Position;
  win::SIZE Size;
};
std::vector<TShown> Shown;
std::vector<TShown> Attributes;

win::BOOL RecordUpdate(win::HWND Wnd, win::HDC Screen, win::POINT* Position, win::SIZE* Size, win::HDC Source,
                       win::POINT* SourcePoint, win::COLORREF Key, win::BLENDFUNCTION* Blend, win::DWORD Flags) {
  Shown.push_back(TShown{Wnd, Blend ? Blend->SourceConstantAlpha : 255, Position ? *Position : win::POINT{-1, -1},
                         Size ? *Size : win::SIZE{}});
  return win::UpdateLayeredWindow(Wnd, Screen, Position, Size, Source, SourcePoint, Key, Blend, Flags);
}

win::BOOL RecordAttributes(win::HWND Wnd, win::COLORREF Key, win::BYTE Alpha, win::DWORD Flags) {
  Attributes.push_back(TShown{Wnd, Alpha, {}, {}});
  return win::SetLayeredWindowAttributes(Wnd, Key, Alpha, Flags);
}

std::vector<int> AlphasOf(const std::vector<TShown>& Records, win::HWND Wnd) {
  std::vector<int> alphas;
  for (const TShown& s : Records)
    if (s.Wnd == Wnd) alphas.push_back(s.Alpha);
  return alphas;
}

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

using skintest::RunFor;

// The colour (RGB) of a window's surface at (X, Y).
uint32_t SurfaceAt(win::HWND Wnd, int X, int Y) {
  win::GdiFlushToDisplay();
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &w, &h);
  if (X < 0 || Y < 0 || X >= w || Y >= h) return 0xFFFFFFFF;
  return pixels[size_t(Y) * size_t(w) + size_t(X)] & 0xFFFFFF;
}

// A 400 x 300 form at (100, 80) in the default skin, whose title buttons'
// plates are 0xC45040 (close, normal), 0xE86454 (hot) and 0x96281E
// (pressed).
class AnimatedForm : public ::testing::Test {
 protected:
  void SetUp() override {
    Shown.clear();
    Attributes.clear();
    PrevUpdate = skin::UpdateLayeredWindowProc;
    PrevAttributes = skin::SetLayeredWindowAttributesProc;
    skin::UpdateLayeredWindowProc = &RecordUpdate;
    skin::SetLayeredWindowAttributesProc = &RecordAttributes;
  }
  void TearDown() override {
    if (Form) Form->Free();
    // A form freed with a hide effect fades on after it is gone: it ends
    // here, not in a later test's frames.
    for (int turn = 0; turn < 100 && skin::HideTimer && skin::HideTimer->AnimWindow; ++turn) RunFor(10);
    EXPECT_FALSE(skin::HideTimer && skin::HideTimer->AnimWindow) << "the freed form's hide fade never ended";
    skin::UpdateLayeredWindowProc = PrevUpdate;
    skin::SetLayeredWindowAttributesProc = PrevAttributes;
    win::display::Headless().SetCursorPos(win::POINT{1200, 1000});
  }
  void Make() {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(100, 80, 400, 300);
    Form->SetCaption("Animated");
    Form->HandleNeeded();
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
    win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 1, 0);
    Pump();
  }
  win::POINT Screen(int X, int Y) const { return win::POINT{Form->Left() + X, Form->Top() + Y}; }
  win::POINT Middle(const win::RECT& R) const { return Screen((R.left + R.right) / 2, (R.top + R.bottom) / 2); }
  // The cursor put over P (no message), then the form asked what is there.
  win::LRESULT HoverAt(win::POINT P) {
    win::display::Headless().SetCursorPos(P);
    return win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(P.x, P.y));
  }
  // The manager's blend on moving at 170 over 60 ms.
  void BlendOnMoving() {
    skin::TacBlendOnMoving* blend = Skin->AnimEffects()->BlendOnMoving();
    blend->SetActive(true);
    blend->SetBlendValue(170);
    blend->SetTime(60);
  }
  // Pressed at Grab, dragged by (Dx, Dy), released.
  static void Drag(win::POINT Grab, int Dx = 30, int Dy = 20) {
    auto& display = win::display::Headless();
    display.InjectMouseDown(Grab.x, Grab.y);
    display.InjectAfter(100);
    display.InjectMouseMove(Grab.x + Dx, Grab.y + Dy);
    display.InjectAfter(200);
    display.InjectMouseUp(Grab.x + Dx, Grab.y + Dy);
    display.InjectAfter(0);
    Pump();
  }
  // The fade window's top-left corner on the screen.
  static void ExpectCornerAt(win::HWND Wnd, win::POINT At) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    EXPECT_EQ(r.left, At.x);
    EXPECT_EQ(r.top, At.y);
  }
  win::HWND AnimationWindow(const skin::TacTitleButtonData& Button) const {
    return Button.Animation && Button.Animation->LayeredForm ? Button.Animation->LayeredForm->Handle() : nullptr;
  }
  // With extended borders: the border window, and a point of it (its
  // image's coordinates) on the screen.
  win::HWND BorderWnd() const {
    return Provider && Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle()
                                                                         : nullptr;
  }
  win::POINT OnBorder(int X, int Y) const {
    win::RECT r{};
    win::GetWindowRect(BorderWnd(), &r);
    return win::POINT{r.left + X, r.top + Y};
  }
  // The mouse moved over the middle of a title button, on the border
  // window when there is one.
  void Hover(const win::RECT& R) {
    if (!BorderWnd()) {
      HoverAt(Middle(R));
      return;
    }
    const win::POINT p = OnBorder((R.left + R.right) / 2, (R.top + R.bottom) / 2);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    Pump();
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
  skin::TUpdateLayeredWindow PrevUpdate = nullptr;
  skin::TSetLayeredWindowAttributes PrevAttributes = nullptr;
};

// ---------------------------------------------------------------- title buttons

TEST_F(AnimatedForm, AHotButtonFadesInOverTenStepsAndStaysUntilTheCursorLeaves) {
  Make();
  const win::RECT close = Provider->CloseBtn.Rect;
  EXPECT_EQ(HoverAt(Middle(close)), win::HTCLOSE);
  const win::HWND wnd = AnimationWindow(Provider->CloseBtn);
  ASSERT_NE(wnd, nullptr);
  RunFor(400);
  EXPECT_EQ(AlphasOf(Shown, wnd), (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
  // Still up over the button, showing the hot look: the default skin's
  // glow image for the close button, its margin further left and up; the
  // form keeps the normal look under it.
  ASSERT_TRUE(win::IsWindow(wnd));
  EXPECT_TRUE(win::IsWindowVisible(wnd));
  const skin::TsMaskData& face = Skin->ma[size_t(Provider->CloseBtn.ImageIndex)];
  const rtl::Integer glow = Skin->FindMaskIndex("GLOBALINFO", face.PropertyName + "GLOW0");
  ASSERT_TRUE(Skin->IsValidMaskIndex(glow));
  const win::RECT& g = Skin->ma[size_t(glow)].R;
  const int margin = Skin->SkinData->BICloseGlowMargin;
  ExpectCornerAt(wnd, Screen(close.left - margin, close.top - margin));
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  EXPECT_EQ(r.right - r.left, g.right - g.left);
  EXPECT_EQ(r.bottom - r.top, g.bottom - g.top);
  EXPECT_EQ(SurfaceAt(Form->Handle(), close.left + 2, close.top + 2), 0xC45040u);
  // The fade window lets the mouse through to the form.
  EXPECT_EQ(win::WindowFromPoint(Middle(close)), Form->Handle());

  // The cursor leaves without a message: the check on the next step finds
  // it gone, the button cools and its window goes.
  Shown.clear();
  win::display::Headless().SetCursorPos(Screen(200, 150));
  RunFor(300);
  EXPECT_EQ(AlphasOf(Shown, wnd), (std::vector<int>{250, 225, 200, 175, 150, 125, 100, 75, 50, 25}));
  EXPECT_EQ(Provider->CloseBtn.State, 0);
  EXPECT_EQ(Provider->HotHitCode, 0);
  EXPECT_FALSE(win::IsWindow(wnd));
  ASSERT_NE(Provider->CloseBtn.Animation, nullptr);
  EXPECT_EQ(Provider->CloseBtn.Animation->State, -1);
  EXPECT_EQ(Provider->CloseBtn.Animation->Image, nullptr);
}

// A button going back to its normal look with no fade running gets none:
// the frame shows the normal look.
TEST_F(AnimatedForm, ABackToNormalButtonWithoutAFadeGetsNone) {
  Make();
  ASSERT_EQ(Provider->CloseBtn.Animation, nullptr);
  skin::AnimateTitleButton(Provider->CloseBtn, 0, 10, skin::TacButtonOwner{Provider}, false);
  EXPECT_EQ(Provider->CloseBtn.Animation, nullptr);
  RunFor(100);
  EXPECT_TRUE(Shown.empty());
}

TEST_F(AnimatedForm, APressShowsThePressedLookAtOnce) {
  Make();
  const win::RECT close = Provider->CloseBtn.Rect;
  HoverAt(Middle(close));
  RunFor(200);
  win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDOWN, win::HTCLOSE, 0);
  const win::HWND wnd = AnimationWindow(Provider->CloseBtn);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(AlphasOf(Shown, wnd).back(), 255);
  EXPECT_EQ(SurfaceAt(wnd, 2, 2), 0x96281Eu);
}

TEST_F(AnimatedForm, WithoutGlowingButtonsArePaintedDirectly) {
  Skin->Effects()->SetAllowGlowing(false);
  Make();
  const win::RECT close = Provider->CloseBtn.Rect;
  HoverAt(Middle(close));
  EXPECT_EQ(Provider->CloseBtn.Animation, nullptr);
  EXPECT_EQ(SurfaceAt(Form->Handle(), close.left + 2, close.top + 2), 0xE86454u);
}

// Every way a fading button can end frees its window and image once (the
// sanitizer build checks the "once"), on the form and on a border window.
TEST_F(AnimatedForm, FadeWindowsAreFreedOnEveryWayOut) {
  enum TEnd { StopAll, UserButtonDeleted, GlyphChanged, FormFreed, Moved, Sized, BordersOff };
  for (bool bordered : {false, true})
  for (TEnd end : {StopAll, UserButtonDeleted, GlyphChanged, FormFreed, Moved, Sized, BordersOff}) {
    if (!bordered && end == BordersOff) continue;
    SCOPED_TRACE(testing::Message() << int(end) << (bordered ? " with a border window" : ""));
    Skin->SetExtendedBorders(bordered);
    Make();
    ASSERT_EQ(BorderWnd() != nullptr, bordered);
    skin::TsTitleButton* user = Provider->TitleButtons()->Add();
    Provider->RepaintFrame();
    Pump();
    const win::RECT r = user->Data.Rect;
    Hover(r);
    ASSERT_EQ(Provider->HotHitCode, skin::UserButtonHitCode);
    RunFor(50);
    const win::HWND wnd = AnimationWindow(user->Data);
    ASSERT_NE(wnd, nullptr);
    switch (end) {
      case StopAll:
        Provider->StopButtonAnimations();
        EXPECT_EQ(user->Data.Animation, nullptr);
        break;
      case UserButtonDeleted:
        user->Free();
        break;
      case GlyphChanged:
        user->Glyph()->SetSize(8, 8);
        EXPECT_EQ(user->Data.Animation, nullptr);
        break;
      case FormFreed:
        Form->Free();
        Form = nullptr;
        break;
      case Moved:
        Form->SetBounds(Form->Left() + 10, Form->Top(), Form->Width(), Form->Height());
        EXPECT_EQ(user->Data.Animation, nullptr);
        break;
      case Sized:
        // The buttons move with the right edge: the fade would stay behind.
        Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + 60, Form->Height());
        EXPECT_EQ(user->Data.Animation, nullptr);
        break;
      case BordersOff:
        Skin->SetExtendedBorders(false);
        EXPECT_EQ(Provider->ExtBorder, nullptr);
        EXPECT_EQ(user->Data.Animation, nullptr);
        break;
    }
    EXPECT_FALSE(win::IsWindow(wnd));
    RunFor(50);
    if (Form) {
      Form->Free();
      Form = nullptr;
    }
  }
}

// The top-level windows that show.
std::vector<win::HWND> ShownWindows() {
  std::vector<win::HWND> shown;
  win::EnumWindows(
      [](win::HWND Wnd, win::LPARAM List) -> win::BOOL {
        if (win::IsWindowVisible(Wnd)) reinterpret_cast<std::vector<win::HWND>*>(List)->push_back(Wnd);
        return win::TRUE;
      },
      win::LPARAM(&shown));
  return shown;
}

// A hot glowing button's fade and glow are windows of their own, owned by
// nobody: once the form no longer shows the button (hidden either way,
// disabled, freed) neither stays on the screen, and the button is not hot.
TEST_F(AnimatedForm, NothingOfAHotButtonStaysWhenTheFormStopsShowingIt) {
  enum TWay { Hidden, WindowHidden, Disabled, Freed };
  const std::vector<win::HWND> before = ShownWindows();
  for (TWay way : {Hidden, WindowHidden, Disabled, Freed})
  for (int code : {win::HTCLOSE, win::HTMAXBUTTON, win::HTMINBUTTON}) {
    SCOPED_TRACE(testing::Message() << "way " << int(way) << ", button " << code);
    Make();
    skin::TacTitleButtonData& button = *Provider->ButtonByHitCode(code);
    const win::POINT p = Middle(button.Rect);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    Pump();
    RunFor(60);
    ASSERT_EQ(Provider->HotHitCode, code);
    ASSERT_GT(ShownWindows().size(), before.size() + 1);  // the form, its fade and its glow
    const win::HWND wnd = Form->Handle();
    switch (way) {
      case Hidden: Form->Hide(); break;
      case WindowHidden: win::ShowWindow(wnd, win::SW_HIDE); break;
      case Disabled: Form->SetEnabled(false); break;
      case Freed: Form->Free(); Form = nullptr; break;
    }
    Pump();
    RunFor(200);
    std::vector<win::HWND> left;
    for (win::HWND shown : ShownWindows())
      if (shown != wnd && std::find(before.begin(), before.end(), shown) == before.end()) left.push_back(shown);
    EXPECT_TRUE(left.empty()) << left.size() << " windows left";
    if (Form) {
      EXPECT_EQ(Provider->HotHitCode, 0);
      EXPECT_EQ(button.Animation, nullptr);
      Form->Free();
      Form = nullptr;
    }
    Pump();
  }
}

// With extended borders the caption is the border window's: the fade lies
// over it, and the border window keeps the normal look under it.
TEST_F(AnimatedForm, WithABorderWindowAHotButtonFadesOverIt) {
  Skin->SetExtendedBorders(true);
  Make();
  ASSERT_NE(BorderWnd(), nullptr);
  const win::RECT close = Provider->CloseBtn.Rect;
  Hover(close);
  EXPECT_EQ(Provider->HotHitCode, win::HTCLOSE);
  const win::HWND wnd = AnimationWindow(Provider->CloseBtn);
  ASSERT_NE(wnd, nullptr);
  RunFor(400);
  EXPECT_EQ(AlphasOf(Shown, wnd), (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
  ASSERT_TRUE(win::IsWindowVisible(wnd));
  const int margin = Skin->SkinData->BICloseGlowMargin;
  ExpectCornerAt(wnd, OnBorder(close.left - margin, close.top - margin));
  EXPECT_EQ(SurfaceAt(BorderWnd(), close.left + 2, close.top + 2), 0xC45040u);
  // Above the form and its border window.
  EXPECT_EQ(win::GetWindow(wnd, win::GW_HWNDNEXT), Form->Handle());

  // The cursor leaves (no message): the fade goes back and its window goes.
  Shown.clear();
  win::display::Headless().SetCursorPos(OnBorder(100, 14));
  RunFor(300);
  EXPECT_EQ(AlphasOf(Shown, wnd), (std::vector<int>{250, 225, 200, 175, 150, 125, 100, 75, 50, 25}));
  EXPECT_EQ(Provider->HotHitCode, 0);
  EXPECT_FALSE(win::IsWindow(wnd));
}

// ---------------------------------------------------------------- blend while moving

TEST(MoveBlendStep, AllAtOnceBelow13MsElseOverTimeDiv12Steps) {
  const struct {
    uint8_t Target;
    int Time;
    uint8_t Step;
  } cases[] = {{170, 0, 85}, {170, 12, 85}, {170, 60, 17}, {170, 1000, 1}, {0, 120, 26}, {255, 500, 0}, {150, 24, 52}};
  for (const auto& c : cases) EXPECT_EQ(skin::MoveBlendStep(c.Target, c.Time), c.Step) << c.Time;
}

TEST_F(AnimatedForm, ADraggedFormFadesToTheBlendValueAndComesBack) {
  BlendOnMoving();
  Make();
  const win::HWND wnd = Form->Handle();
  Drag(Screen(120, 10));
  const std::vector<int> alphas = AlphasOf(Attributes, wnd);
  ASSERT_GE(alphas.size(), 10u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 6), (std::vector<int>{255, 238, 221, 204, 187, 170}));
  EXPECT_TRUE(std::all_of(alphas.begin() + 6, alphas.end(), [](int a) { return a == 170; }));
  // Moved, opaque again, and the timer gone.
  EXPECT_EQ(Form->Left(), 130);
  EXPECT_EQ(Form->Top(), 100);
  EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_EQ(Provider->AnimTimer, nullptr);
  EXPECT_EQ(Provider->StateFlags & skin::sfMoveBlend, 0u);
}

// An inactive form pressed on its caption to be dragged fading shows its
// caption active from the press on, and is the active window.
TEST_F(AnimatedForm, AnInactiveFormDraggedFadingLooksActive) {
  BlendOnMoving();
  Make();
  win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 0, 0);
  Pump();
  ASSERT_FALSE(Provider->CaptionActive);
  Drag(Screen(120, 10));
  EXPECT_TRUE(Provider->CaptionActive);
  EXPECT_EQ(Form->Left(), 130);
  EXPECT_EQ(win::GetActiveWindow(), Form->Handle());
}

// With extended borders the border window, showing the whole form, is the
// one that fades and is dragged; the form comes to where it is dropped.
TEST_F(AnimatedForm, ADraggedBorderWindowFadesAndTheFormFollowsIt) {
  BlendOnMoving();
  Skin->SetExtendedBorders(true);
  Make();
  const win::HWND wnd = Form->Handle(), border = BorderWnd();
  ASSERT_NE(border, nullptr);
  win::RECT before{};
  win::GetWindowRect(border, &before);
  const win::POINT grab = OnBorder(120, 22);
  ASSERT_EQ(win::WindowFromPoint(grab), border);
  Shown.clear();
  Drag(grab);
  const std::vector<int> alphas = AlphasOf(Shown, border);
  const std::vector<int> fade{255, 238, 221, 204, 187, 170, 170};
  EXPECT_NE(std::search(alphas.begin(), alphas.end(), fade.begin(), fade.end()), alphas.end());
  ASSERT_FALSE(alphas.empty());
  EXPECT_EQ(alphas.back(), 255);
  // The form shows nothing meanwhile, and nothing of the fade is its own.
  EXPECT_TRUE(AlphasOf(Attributes, wnd).empty() ||
              AlphasOf(Attributes, wnd) == std::vector<int>(AlphasOf(Attributes, wnd).size(), 0));
  // Moved with its border window, which lies behind it again, whole.
  win::RECT after{};
  win::GetWindowRect(border, &after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  EXPECT_EQ(Form->Left(), 130);
  EXPECT_EQ(Form->Top(), 100);
  EXPECT_EQ(win::GetWindow(wnd, win::GW_HWNDNEXT), border);
  EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_FALSE(Provider->ExtBorder->Showing);
  EXPECT_EQ(Provider->AnimTimer, nullptr);
  EXPECT_EQ(Provider->StateFlags & skin::sfMoveBlend, 0u);
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(win::GetWindowRgn(border, region), win::ERROR);
  EXPECT_FALSE(win::PtInRegion(region, Provider->OffsetX() + 20, Provider->OffsetY() + 20));
  win::DeleteObject(region);
}

// With screen snapping, the border window dragged near the work area's
// left edge snaps while it is dragged, so that its frame, not its shadow,
// meets the edge; the form comes to it there. Dragged beyond the snap
// buffer it stays where the mouse puts it.
TEST_F(AnimatedForm, ADraggedBorderWindowSnapsItsFrameToTheWorkAreasEdge) {
  BlendOnMoving();
  Skin->SetExtendedBorders(true);
  Make();
  Provider->SetScreenSnap(true);
  Provider->SetSnapBuffer(20);
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  const auto rectOf = [](win::HWND Wnd) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    return r;
  };
  // Where the border window is put while it is dragged (after its own
  // handling of the change).
  struct TPlaces : rtl::TObject {
    void Proc(rtl::TMessage& M) {
      Prev(M);
      if (M.Msg == win::WM_WINDOWPOSCHANGING && M.LParam && (Provider->StateFlags & skin::sfMoveBlend)) {
        const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(M.LParam);
        if (!(pos->flags & win::SWP_NOMOVE)) Lefts.push_back(pos->x);
      }
    }
    TsSkinProvider* Provider = nullptr;
    win::TWndMethod Prev;
    std::vector<int> Lefts;
  } places;
  places.Provider = Provider;
  gui::TForm* window = Provider->ExtBorder->AForm;
  places.Prev = window->WindowProc();
  window->SetWindowProc(win::TWndMethod(&places, &TPlaces::Proc));
  rtl::TFinally unhook([&] {
    if (Provider->ExtBorder && Provider->ExtBorder->AForm == window) window->SetWindowProc(places.Prev);
  });
  const win::RECT work = skin::MonitorWorkArea(Form);
  const win::RECT shadow = Skin->FormShadowSize;
  ASSERT_GT(shadow.left, 0);
  for (const int miss : {7, 25}) {
    SCOPED_TRACE(miss);
    places.Lefts.clear();
    const win::RECT before = rectOf(border);
    // The frame's left edge dragged this far right of the work area's.
    const int dx = int(work.left) + miss - (int(before.left) + int(shadow.left));
    const win::POINT grab = OnBorder(120, 22);
    auto& display = win::display::Headless();
    display.InjectMouseDown(grab.x, grab.y);
    display.InjectAfter(100);
    display.InjectMouseMove(grab.x + dx, grab.y + 5);
    display.InjectAfter(200);
    display.InjectMouseUp(grab.x + dx, grab.y + 5);
    display.InjectAfter(0);
    Pump();
    ASSERT_EQ(Provider->StateFlags & skin::sfMoveBlend, 0u);
    ASSERT_FALSE(places.Lefts.empty());
    EXPECT_EQ(places.Lefts.back() + shadow.left, miss < 20 ? work.left : work.left + miss);
    const win::RECT after = rectOf(border);
    EXPECT_EQ(after.left, places.Lefts.back());
    EXPECT_EQ(after.top, before.top + 5);
    EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), border);
    // Back where the next drag starts from, the press no longer fresh.
    Form->SetBounds(100, 80, 400, 300);
    Pump();
    RunFor(600);
  }
}

// A form with a border window dragged near the work area's top-left corner
// with screen snapping on comes to lie with its visible frame (the border
// window's, its shadow and the skin's alignment left out) on the work
// area's edges, and its border window with it: dragged fading (the border
// window is the one dragged and snaps, the form placed where it is dropped)
// or plainly (the form is dragged). Without snapping the drag leaves it
// where the mouse let go. The form snapped its own window's edges, not the
// frame seen: dropped where its border window had snapped, it moved again
// and took the border window a pixel off the edge.
TEST_F(AnimatedForm, ABorderedFormDraggedNearTheCornerSnapsItsVisibleFrame) {
  Skin->SetExtendedBorders(true);
  const struct {
    bool Blend, Snap;
  } cases[] = {{true, true}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Blend ? "fading" : "plain") << (c.Snap ? ", snapping" : ", not snapping"));
    Skin->AnimEffects()->BlendOnMoving()->SetActive(false);
    if (c.Blend) BlendOnMoving();
    if (Form) Form->Free();
    Make();
    Provider->SetScreenSnap(c.Snap);
    Provider->SetSnapBuffer(20);
    const win::HWND border = BorderWnd();
    ASSERT_NE(border, nullptr);
    const win::RECT area = skin::MonitorWorkArea(Form), shadow = Provider->ExtBorder->ShadowSize();
    const int align = Skin->SkinData->AlignOffset;
    win::RECT before{};
    win::GetWindowRect(border, &before);
    // The visible frame dropped 8 right of and 5 below the corner.
    const int dx = area.left + 8 - (before.left + shadow.left - align);
    const int dy = area.top + 5 - (before.top + shadow.top - align);
    const win::POINT grab = OnBorder(120, 22);
    ASSERT_EQ(win::WindowFromPoint(grab), border);
    Drag(grab, dx, dy);
    win::RECT after{};
    win::GetWindowRect(border, &after);
    EXPECT_EQ(after.left + shadow.left - align, area.left + (c.Snap ? 0 : 8));
    EXPECT_EQ(after.top + shadow.top - align, area.top + (c.Snap ? 0 : 5));
    const win::POINT offset = Provider->ExtBorder->OwnerOffset();
    EXPECT_EQ(Form->Left(), after.left + offset.x);
    EXPECT_EQ(Form->Top(), after.top + offset.y);
    EXPECT_EQ(Provider->StateFlags & skin::sfMoveBlend, 0u);
  }
}

// ---------------------------------------------------------------- minimize and restore

TEST(MinimizeStepCount, TimeDiv15AtLeastOne) {
  EXPECT_EQ(skin::MinimizeStepCount(100), 6);
  EXPECT_EQ(skin::MinimizeStepCount(14), 1);
  EXPECT_EQ(skin::MinimizeStepCount(0), 1);
  EXPECT_EQ(skin::MinimizeStepCount(200), 13);
}

// A window under the shell taskbar's class name, at R.
struct TFakeTaskbar {
  explicit TFakeTaskbar(const win::RECT& R) {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = win::DefWindowProcA;
    wc.lpszClassName = "Shell_TrayWnd";
    win::RegisterClassA(&wc);
    Wnd = win::CreateWindowExA(win::WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", win::WS_POPUP, R.left, R.top,
                               R.right - R.left, R.bottom - R.top, nullptr, nullptr, nullptr, nullptr);
  }
  ~TFakeTaskbar() { win::DestroyWindow(Wnd); }
  win::HWND Wnd = nullptr;
};

class MinimizedForm : public AnimatedForm {
 protected:
  // Minimizes the form as the manager does: the animation first, then the
  // window, with the system's own animation off.
  skin::TacMinTimer* Minimize() {
    Provider->StartMinimizeAnimation();
    skin::WithoutSystemAnimation([this] { win::ShowWindow(Form->Handle(), win::SW_MINIMIZE); });
    return dynamic_cast<skin::TacMinTimer*>(Provider->AnimTimer);
  }
  // The centres of the frames shown on the animation window.
  std::vector<win::POINT> Centres(win::HWND Wnd, int Width, int Height) const {
    std::vector<win::POINT> centres;
    for (const TShown& s : Shown)
      if (s.Wnd == Wnd && s.Position.x != -1) centres.push_back({s.Position.x + Width / 2, s.Position.y + Height / 2});
    return centres;
  }
};

TEST_F(MinimizedForm, ShrinksInTimeDiv15StepsTowardTheScreenCornerWithoutATaskbar) {
  Skin->AnimEffects()->Minimizing()->SetTime(100);
  Make();
  skin::TacMinTimer* timer = Minimize();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->StepCount, 6);
  EXPECT_DOUBLE_EQ(timer->BlendStep, 51.0);
  EXPECT_EQ(timer->ToRect.left, 0);
  EXPECT_EQ(timer->ToRect.right, 0);
  ASSERT_NE(timer->AnimForm, nullptr);
  const win::HWND cover = timer->AnimForm->Handle();
  RunFor(200);
  // The cover first shows the form as it was; then alphas 204 down to 51,
  // the fifth step ending it with nothing shown.
  EXPECT_EQ(AlphasOf(Shown, cover), (std::vector<int>{255, 204, 153, 102, 51}));
  EXPECT_FALSE(timer->Enabled());
  EXPECT_TRUE(timer->Restoring);
  EXPECT_FALSE(win::IsWindowVisible(cover));
  EXPECT_EQ(Provider->StateFlags & skin::sfMinimizing, 0u);
  EXPECT_EQ(win::GetWindowLongA(Form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  // The centre moves toward (0, 0) by a sixth of the way per step.
  const std::vector<win::POINT> centres = Centres(cover, 400, 300);
  ASSERT_EQ(centres.size(), 4u);
  EXPECT_NEAR(centres[0].x, 300 - 300 / 6, 1);
  EXPECT_NEAR(centres[0].y, 230 - 230 / 6, 1);
  EXPECT_NEAR(centres[3].x, 300 - 4 * 300 / 6, 1);
}

TEST_F(MinimizedForm, ALeftTaskbarDrawsTheImageToItsRightEdgeAtTheFormsHeight) {
  TFakeTaskbar taskbar(win::RECT{0, 0, 40, 1024});
  Skin->AnimEffects()->Minimizing()->SetTime(90);
  Make();
  skin::TacMinTimer* timer = Minimize();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->TaskbarSide, 1);
  EXPECT_EQ(timer->ToRect.left, 40);
  EXPECT_EQ(timer->ToRect.top, 80 + 300 / 2);
  EXPECT_TRUE(win::IsRectEmpty(&timer->ToRect));
  RunFor(200);
  const std::vector<win::POINT> centres = Centres(timer->AnimForm->Handle(), 400, 300);
  ASSERT_FALSE(centres.empty());
  for (const win::POINT& c : centres) EXPECT_NEAR(c.y, 230, 1);
  EXPECT_LT(centres.back().x, centres.front().x);
}

TEST(MinimizeTarget, TaskbarSideTable) {
  const struct {
    win::RECT Bar;
    int Side;
    win::POINT Target;  // for a window centred at (300, 230)
  } cases[] = {
      {{0, 984, 1280, 1024}, 8, {300, 984}},    // bottom
      {{-2, 984, 1280, 1024}, 8, {300, 984}},   // bottom, a little off the left edge
      {{0, 0, 1280, 40}, 2, {300, 40}},         // top
      {{0, 0, 40, 1024}, 1, {40, 230}},         // left
      {{1240, 0, 1280, 1024}, 4, {1240, 230}},  // right
      {{1240, 10, 1280, 1024}, 4, {1240, 230}}, // right, not at the top
  };
  for (const auto& c : cases) {
    TFakeTaskbar taskbar(c.Bar);
    auto timer = rtl::CreateOwned<skin::TacMinTimer>(nullptr);
    timer->FromCentreX = 300;
    timer->FromCentreY = 230;
    win::RECT r{};
    timer->TaskbarTarget(r);
    EXPECT_EQ(timer->TaskbarSide, c.Side) << c.Bar.left << "," << c.Bar.top;
    EXPECT_EQ(r.left, c.Target.x);
    EXPECT_EQ(r.top, c.Target.y);
    EXPECT_TRUE(win::IsRectEmpty(&r));
  }
}

TEST_F(MinimizedForm, ARestoreGrowsTheImageBackAndShowsTheForm) {
  Skin->AnimEffects()->Minimizing()->SetTime(100);
  Make();
  skin::TacMinTimer* timer = Minimize();
  ASSERT_NE(timer, nullptr);
  RunFor(200);
  const win::HWND cover = timer->AnimForm->Handle();
  Shown.clear();
  ASSERT_TRUE(Provider->StartRestoreAnimation());
  EXPECT_FALSE(Provider->StartRestoreAnimation());  // once
  skin::WithoutSystemAnimation([this] { win::ShowWindow(Form->Handle(), win::SW_RESTORE); });
  RunFor(200);
  const std::vector<int> alphas = AlphasOf(Shown, cover);
  ASSERT_GE(alphas.size(), 2u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.end() - 1), (std::vector<int>{51, 102, 153, 204}));
  EXPECT_EQ(alphas.back(), 255);  // the whole image at the end
  EXPECT_FALSE(win::IsWindow(cover));
  EXPECT_EQ(timer->AnimForm, nullptr);
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  EXPECT_TRUE(win::IsWindowVisible(Form->Handle()));
  EXPECT_EQ(win::GetWindowLongA(Form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_EQ(Provider->StateFlags & skin::sfRestoring, 0u);
  EXPECT_FALSE(Provider->ShowAnimationPending);
  // Without its image on the taskbar the timer grows nothing back.
  EXPECT_FALSE(Provider->StartRestoreAnimation());
}

TEST_F(MinimizedForm, ARestoreMidwayGrowsBackFromTheCurrentSize) {
  Skin->AnimEffects()->Minimizing()->SetTime(150);
  Make();
  skin::TacMinTimer* timer = Minimize();
  ASSERT_NE(timer, nullptr);
  RunFor(40);
  const uint8_t midway = timer->CurrentAlpha;
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 255);
  const double width = timer->CurRight - timer->CurLeft;
  ASSERT_TRUE(Provider->StartRestoreAnimation());
  RunFor(16);
  EXPECT_GT(timer->CurrentAlpha, midway);
  EXPECT_GT(timer->CurRight - timer->CurLeft, width);
}

// And the other way: minimized again midway through a restore, the image
// shrinks from where the restore got to, with no new picture taken.
TEST_F(MinimizedForm, AMinimizeMidwayThroughARestoreShrinksFromTheCurrentSize) {
  Skin->AnimEffects()->Minimizing()->SetTime(150);
  Make();
  skin::TacMinTimer* timer = Minimize();
  ASSERT_NE(timer, nullptr);
  RunFor(300);
  ASSERT_EQ(timer->CurrentAlpha, 0);
  ASSERT_TRUE(Provider->StartRestoreAnimation());
  RunFor(40);
  const uint8_t midway = timer->CurrentAlpha;
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 255);
  ASSERT_TRUE(timer->Restoring);
  const double width = timer->CurRight - timer->CurLeft;
  Provider->StartMinimizeAnimation();
  EXPECT_EQ(Provider->StateFlags & skin::sfRestoring, 0u);
  RunFor(16);
  EXPECT_FALSE(timer->Restoring);
  EXPECT_LT(timer->CurrentAlpha, midway);
  EXPECT_LT(timer->CurRight - timer->CurLeft, width);
}

// ---------------------------------------------------------------- the manager's main-window hook

class TRestores : public rtl::TObject {
 public:
  int Count = 0;
  void Restored(rtl::TObject*) { ++Count; }
};

// The application's main form, minimized and restored through the
// application's window as the system does, which the manager's hook sees.
class MainFormHook : public MinimizedForm {
 protected:
  void MakeMain() {
    gui::Application->CreateForm(Form);
    ASSERT_EQ(gui::Application->MainForm(), Form);
    Form->SetBounds(100, 80, 400, 300);
    Form->SetCaption("Main");
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
    win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 1, 0);
    Pump();
  }
  void Command(win::WPARAM Code) { win::SendMessageA(gui::Application->Handle(), win::WM_SYSCOMMAND, Code, 0); }
  skin::TacMinTimer* Timer() const { return dynamic_cast<skin::TacMinTimer*>(Provider->AnimTimer); }
  win::HWND BorderWnd() const {
    return Provider->ExtBorder && Provider->ExtBorder->AForm ? Provider->ExtBorder->AForm->Handle() : nullptr;
  }
};

TEST_F(MainFormHook, MinimizeAndRestoreOfTheApplicationAnimateTheMainForm) {
  Skin->AnimEffects()->Minimizing()->SetTime(100);
  MakeMain();
  TRestores restored;
  gui::Application->SetOnRestore(rtl::TNotifyEvent(&restored, &TRestores::Restored));
  rtl::TFinally unset([] { gui::Application->SetOnRestore(nullptr); });
  Command(win::SC_MINIMIZE);
  EXPECT_EQ(Skin->ShowState, 2);
  skin::TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  ASSERT_NE(timer->AnimForm, nullptr);
  EXPECT_TRUE(win::IsIconic(Form->Handle()));
  const win::HWND cover = timer->AnimForm->Handle();
  RunFor(200);
  EXPECT_EQ(AlphasOf(Shown, cover), (std::vector<int>{255, 204, 153, 102, 51}));
  EXPECT_TRUE(timer->Restoring);

  Shown.clear();
  Command(win::SC_RESTORE);
  EXPECT_EQ(Skin->ShowState, 1);
  RunFor(200);
  const std::vector<int> alphas = AlphasOf(Shown, cover);
  ASSERT_GE(alphas.size(), 2u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.end() - 1), (std::vector<int>{51, 102, 153, 204}));
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  EXPECT_TRUE(win::IsWindowVisible(Form->Handle()));
  EXPECT_EQ(win::GetWindowLongA(Form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_EQ(restored.Count, 1);
}

TEST_F(MainFormHook, WithoutTheMinimizingAnimationTheApplicationMinimizesPlainly) {
  Skin->AnimEffects()->Minimizing()->SetActive(false);
  MakeMain();
  Command(win::SC_MINIMIZE);
  EXPECT_EQ(Skin->ShowState, 2);
  EXPECT_EQ(Timer(), nullptr);
  EXPECT_TRUE(win::IsIconic(Form->Handle()));
  Command(win::SC_RESTORE);
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  EXPECT_TRUE(Shown.empty() || AlphasOf(Shown, Form->Handle()).empty());
}

// With extended borders the border window itself shrinks and grows: it
// shows the frames, goes once the form is minimized, and comes back behind
// the restored form with its hole over the client.
TEST_F(MainFormHook, WithExtendedBordersTheBorderWindowShrinksAndGrows) {
  Skin->SetExtendedBorders(true);
  Skin->AnimEffects()->Minimizing()->SetTime(100);
  MakeMain();
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  win::RECT before{};
  win::GetWindowRect(border, &before);
  Command(win::SC_MINIMIZE);
  Shown.clear();
  skin::TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->AnimForm, nullptr);  // no cover of its own
  EXPECT_EQ(timer->FromRect.left, before.left);
  EXPECT_EQ(timer->FromRect.right, before.right);
  RunFor(200);
  EXPECT_EQ(AlphasOf(Shown, border), (std::vector<int>{204, 153, 102, 51}));
  EXPECT_FALSE(win::IsWindow(border));
  EXPECT_EQ(BorderWnd(), nullptr);
  EXPECT_FALSE(Provider->ExtBorder->Showing);

  Shown.clear();
  Command(win::SC_RESTORE);
  const win::HWND grown = BorderWnd();
  ASSERT_NE(grown, nullptr);
  RunFor(200);
  const std::vector<int> alphas = AlphasOf(Shown, grown);
  ASSERT_GE(alphas.size(), 5u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 5), (std::vector<int>{0, 51, 102, 153, 204}));
  EXPECT_EQ(alphas.back(), 255);
  EXPECT_FALSE(Provider->ExtBorder->Showing);
  ASSERT_EQ(BorderWnd(), grown);
  EXPECT_TRUE(win::IsWindowVisible(grown));
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), grown);
  EXPECT_EQ(win::GetWindowLongA(grown, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST, 0);
  win::RECT after{};
  win::GetWindowRect(grown, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  // The hole over the client is back.
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(win::GetWindowRgn(grown, region), win::ERROR);
  EXPECT_FALSE(win::PtInRegion(region, Provider->OffsetX() + 20, Provider->OffsetY() + 20));
  EXPECT_TRUE(win::PtInRegion(region, Provider->OffsetX() + 20, 12));
  win::DeleteObject(region);
  EXPECT_EQ(win::GetWindowLongA(Form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
}

// A see-through main form shrinks from its own alpha down, grows back up
// to it, and keeps it once restored.
TEST_F(MainFormHook, ASeeThroughFormShrinksFromItsOwnAlphaAndKeepsItRestored) {
  Skin->AnimEffects()->Minimizing()->SetTime(100);
  MakeMain();
  Form->SetAlphaBlendValue(200);
  Form->SetAlphaBlend(true);
  Pump();
  Command(win::SC_MINIMIZE);
  skin::TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  ASSERT_NE(timer->AnimForm, nullptr);
  EXPECT_DOUBLE_EQ(timer->BlendStep, 40.0);
  const win::HWND cover = timer->AnimForm->Handle();
  RunFor(200);
  // After the cover's first showing of the form's picture.
  const std::vector<int> shrinking = AlphasOf(Shown, cover);
  ASSERT_EQ(shrinking.size(), 5u);
  EXPECT_EQ(std::vector<int>(shrinking.begin() + 1, shrinking.end()), (std::vector<int>{160, 120, 80, 40}));

  Shown.clear();
  Command(win::SC_RESTORE);
  RunFor(200);
  const std::vector<int> alphas = AlphasOf(Shown, cover);
  ASSERT_GE(alphas.size(), 2u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.end() - 1), (std::vector<int>{40, 80, 120, 160}));
  EXPECT_EQ(alphas.back(), 200);
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  ASSERT_NE(win::GetWindowLongA(Form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  win::BYTE alpha = 0;
  win::DWORD flags = 0;
  ASSERT_TRUE(win::GetLayeredWindowAttributes(Form->Handle(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 200);
}

// Without the minimizing animation a main form with extended borders lets
// its border window go as it is minimized; restored while it holds the
// image its hide kept, that image is let go and the application restores
// it once.
TEST_F(MainFormHook, WithoutTheAnimationTheBorderWindowGoesAndAKeptHideImageIsClearedOnRestore) {
  Skin->SetExtendedBorders(true);
  Skin->AnimEffects()->Minimizing()->SetActive(false);
  MakeMain();
  TRestores restored;
  gui::Application->SetOnRestore(rtl::TNotifyEvent(&restored, &TRestores::Restored));
  rtl::TFinally unset([] { gui::Application->SetOnRestore(nullptr); });
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  Command(win::SC_MINIMIZE);
  EXPECT_TRUE(win::IsIconic(Form->Handle()));
  EXPECT_FALSE(win::IsWindow(border));
  EXPECT_EQ(BorderWnd(), nullptr);
  EXPECT_FALSE(Provider->ExtBorder->Showing);

  // As a hide of the form leaves it.
  Provider->StateFlags |= skin::sfHideImage;
  Command(win::SC_RESTORE);
  EXPECT_EQ(Provider->StateFlags & skin::sfHideImage, 0u);
  EXPECT_EQ(restored.Count, 1);
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  EXPECT_FALSE(Provider->ExtBorder->Showing);
}

// The application's window hidden as the application ends: the main
// form's hide animation runs to its end before the hook returns. (In a
// child process: an ended application stays ended.)
TEST_F(MainFormHook, AsTheApplicationEndsTheMainFormFadesOutToTheEnd) {
  Skin->AnimEffects()->FormHide()->SetTime(60);
  MakeMain();
  const auto endApplication = [this] {
    Shown.clear();
    gui::Application->Terminate();
    win::WINDOWPOS pos{};
    pos.hwnd = gui::Application->Handle();
    pos.flags = win::SWP_HIDEWINDOW | win::SWP_NOMOVE | win::SWP_NOSIZE;
    rtl::TMessage hidden{win::WM_WINDOWPOSCHANGED, 0, win::LPARAM(&pos), 0};
    Skin->MainWindowHook(hidden);
    const bool ended = !skin::HideTimer || !skin::HideTimer->AnimWindow;
    std::vector<int> alphas;
    for (const TShown& f : Shown) alphas.push_back(f.Alpha);
    const bool faded = alphas.size() >= 6 && alphas.back() == 0 && Provider->NoAnimation;
    std::_Exit(ended && faded ? 0 : 1);
  };
  EXPECT_EXIT(endApplication(), ::testing::ExitedWithCode(0), "");
}

// A taskbar that moves while the form lies minimized: the restore grows
// from where the taskbar is now.
TEST_F(MainFormHook, AMovedTaskbarIsReadAgain) {
  auto taskbar = std::make_unique<TFakeTaskbar>(win::RECT{0, 0, 40, 1024});
  Skin->AnimEffects()->Minimizing()->SetTime(90);
  MakeMain();
  Command(win::SC_MINIMIZE);
  RunFor(200);
  skin::TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->TaskbarSide, 1);
  taskbar = std::make_unique<TFakeTaskbar>(win::RECT{0, 984, 1280, 1024});
  win::SendMessageA(Form->Handle(), win::WM_SETTINGCHANGE, win::SPI_SETWORKAREA, 0);
  EXPECT_EQ(timer->TaskbarSide, 8);
  EXPECT_EQ(timer->ToRect.top, 984);
  EXPECT_EQ(timer->ToRect.left, 300);
  EXPECT_DOUBLE_EQ(timer->CurTop, 984);
  Shown.clear();
  Command(win::SC_RESTORE);
  RunFor(16);
  const std::vector<win::POINT> centres = Centres(timer->AnimForm->Handle(), 400, 300);
  ASSERT_FALSE(centres.empty());
  EXPECT_GT(centres.front().y, 800);
}

// A form whose own messages free it (a handler of the program's in its
// window method) while it is dragged fading or shown again from its
// minimized image: neither it nor its provider is touched after.
struct TFreeFormAt : rtl::TObject {
  gui::TForm** Form = nullptr;
  win::TWndMethod Prev;
  win::UINT ArmAt = 0;  // the message after which the next FreeAt frees; 0: armed at once
  bool ArmOnEntry = false;  // armed as ArmAt comes, not once it is handled
  win::UINT FreeAt = 0;
  win::HWND Behind = nullptr;  // FreeAt (a placing) frees only when it puts the form behind this window
  bool Armed = false;
  void Proc(rtl::TMessage& Message) {
    const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
    if (Armed && Message.Msg == FreeAt && (!Behind || (pos && pos->hwndInsertAfter == Behind))) {
      Armed = false;
      std::exchange(*Form, nullptr)->Free();
      return;
    }
    const bool arm = ArmAt && Message.Msg == ArmAt;
    if (arm && ArmOnEntry) Armed = true;
    Prev(Message);
    if (arm) Armed = true;
  }
};

TEST_F(MinimizedForm, AFormFreedByItsOwnMessagesWhileDraggedFadingOrShownRestoredIsNotTouchedAfter) {
  struct TCase {
    const char* Name;
    bool Minimized;  // minimized with the animation first
    bool Bordered;   // with extended borders
    win::UINT ArmAt, FreeAt;
    std::function<void()> Act;
  };
  const auto drag = [this] { Drag(Screen(120, 10)); };
  const auto dragBorder = [this] { Drag(OnBorder(120, 22)); };
  const TCase cases[] = {
      // The press on the caption focuses the form before the fade starts.
      {"focused as its caption is pressed", false, false, 0, win::WM_SETFOCUS, drag},
      // The fade's start paints the form layered.
      {"painted as its drag starts", false, false, win::WM_NCLBUTTONDOWN, win::WM_PAINT, drag},
      // Put behind its border window, which is the one dragged.
      {"placed behind its border window as its drag starts", false, true, win::WM_NCLBUTTONDOWN,
       win::WM_WINDOWPOSCHANGED, dragBorder},
      // The drag's end paints the form opaque again.
      {"painted as its drag ends", false, false, win::WM_EXITSIZEMOVE, win::WM_PAINT, drag},
      // Put in front of the cover that still shows its image.
      {"placed as it is shown restored", true, false, 0, win::WM_WINDOWPOSCHANGING,
       [this] { Provider->ShowRestored(); }},
  };
  Skin->AnimEffects()->Minimizing()->SetTime(100);
  BlendOnMoving();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Skin->SetExtendedBorders(c.Bordered);
    Make();
    if (c.Minimized) {
      ASSERT_NE(Minimize(), nullptr);
      RunFor(200);
      ASSERT_NE(dynamic_cast<skin::TacMinTimer*>(Provider->AnimTimer)->AnimForm, nullptr);
    } else {
      win::SetFocus(nullptr);
      ASSERT_NE(win::GetFocus(), Form->Handle());
    }
    if (c.Bordered) ASSERT_NE(BorderWnd(), nullptr);
    const rtl::TObjectWatch alive(Form);
    TFreeFormAt hook;
    hook.Form = &Form;
    hook.ArmAt = c.ArmAt;
    hook.ArmOnEntry = c.ArmAt == win::WM_NCLBUTTONDOWN;
    hook.FreeAt = c.FreeAt;
    if (c.FreeAt == win::WM_WINDOWPOSCHANGED) hook.Behind = BorderWnd();
    hook.Armed = c.ArmAt == 0;
    hook.Prev = Form->WindowProc();
    Form->SetWindowProc(win::TWndMethod(&hook, &TFreeFormAt::Proc));
    c.Act();
    Pump();
    EXPECT_FALSE(alive.Alive());
    if (Form) {
      Form->SetWindowProc(hook.Prev);
      Form->Free();
      Form = nullptr;
    }
    // The next press is not taken for the second of a double click.
    RunFor(600);
  }
}

TEST_F(AnimatedForm, TheSystemAnimationComesBackWhenTheCallThrows) {
  win::ANIMATIONINFO on{};
  on.cbSize = sizeof on;
  on.iMinAnimate = 1;
  win::SystemParametersInfoA(win::SPI_SETANIMATION, sizeof on, &on, 0);
  int during = -1;
  try {
    skin::WithoutSystemAnimation([&] {
      win::ANIMATIONINFO now{};
      now.cbSize = sizeof now;
      win::SystemParametersInfoA(win::SPI_GETANIMATION, sizeof now, &now, 0);
      during = now.iMinAnimate;
      throw std::runtime_error("failed");
    });
  } catch (const std::runtime_error&) {
  }
  win::ANIMATIONINFO after{};
  after.cbSize = sizeof after;
  win::SystemParametersInfoA(win::SPI_GETANIMATION, sizeof after, &after, 0);
  EXPECT_EQ(during, 0);
  EXPECT_EQ(after.iMinAnimate, 1);
}

}  // namespace
