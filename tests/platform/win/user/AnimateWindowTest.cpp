// A window shown with a blend fades in on the display's clock while the
// loop runs and ends as it was (its own layering given back); hiding and
// the other animations take effect at once; the calls that Windows refuses
// are refused.
#include "platform/win/WindowTestSupport.h"

#include "platform/win/kernel/Modules.h"
#include "platform/win/user/AnimateWindow.h"

namespace wintest {
namespace {

class AnimateWindowTest : public WindowTest {
 protected:
  // The loop, until the clock has run Ms on.
  void RunFor(UINT Ms) {
    static bool done;
    done = false;
    const UINT_PTR bound = SetTimer(nullptr, 0, Ms, [](HWND, UINT, UINT_PTR, DWORD) { done = true; });
    MSG m;
    while (!done) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
      else
        WaitMessage();
    }
    KillTimer(nullptr, bound);
  }

  BYTE SurfaceAlpha(HWND h) { return Display->Surface(uintptr_t(h))->Alpha; }
  bool Layered(HWND h) { return (GetWindowLongPtrA(h, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }
};

TEST_F(AnimateWindowTest, ABlendFadesInOverItsTimeAndLeavesTheWindowAsItWas) {
  HWND h = Top("Hint", WS_POPUP, {10, 10, 110, 60});
  ASSERT_TRUE(AnimateWindow(h, 200, AW_BLEND));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_NE(h, GetActiveWindow());  // shown without activation
  EXPECT_EQ(0, SurfaceAlpha(h));
  // Steps every 10 ms: at 50 a quarter, at 100 a half.
  RunFor(55);
  EXPECT_EQ(255 * 50 / 200, SurfaceAlpha(h));
  RunFor(50);
  EXPECT_EQ(255 * 100 / 200, SurfaceAlpha(h));
  RunFor(110);
  EXPECT_EQ(255, SurfaceAlpha(h));
  EXPECT_FALSE(Layered(h));

  // A window layered of its own gets its alpha back.
  HWND glass = Top("Glass", WS_POPUP, {10, 10, 110, 60}, WS_EX_LAYERED);
  SetLayeredWindowAttributes(glass, 0, 200, LWA_ALPHA);
  ASSERT_TRUE(AnimateWindow(glass, 100, AW_BLEND | AW_ACTIVATE));
  EXPECT_EQ(glass, GetActiveWindow());
  RunFor(150);
  EXPECT_TRUE(Layered(glass));
  EXPECT_EQ(200, SurfaceAlpha(glass));

  // Hidden, or destroyed, half way: the fade ends there.
  ASSERT_TRUE(AnimateWindow(h, 0, AW_HIDE | AW_BLEND));
  ASSERT_TRUE(AnimateWindow(h, 200, AW_BLEND));
  RunFor(55);
  ShowWindow(h, SW_HIDE);
  RunFor(20);
  EXPECT_FALSE(Layered(h));
  ShowWindow(h, SW_SHOWNA);
  ASSERT_TRUE(AnimateWindow(glass, 0, AW_HIDE));
  ASSERT_TRUE(AnimateWindow(glass, 200, AW_BLEND));
  DestroyWindow(glass);
  RunFor(50);
}

TEST_F(AnimateWindowTest, HidingAndOtherAnimationsActAtOnceAndRefusalsAsWindowsHasThem) {
  HWND h = Top("Top", WS_POPUP, {10, 10, 110, 60});
  HWND child = Child(h, {0, 0, 20, 20}, WS_CHILD);
  struct TCase {
    const char* Name;
    HWND Window;
    DWORD Flags;
    BOOL Result;
    bool VisibleAfter;
  };
  const TCase cases[] = {
      {"slide in", h, AW_SLIDE | AW_VER_POSITIVE, TRUE, true},
      {"shown already", h, AW_BLEND, FALSE, true},
      {"hide with a blend", h, AW_HIDE | AW_BLEND, TRUE, false},
      {"hidden already", h, AW_HIDE | AW_CENTER, FALSE, false},
      {"a child blends not", child, AW_BLEND, FALSE, false},
      {"a child slides", child, AW_SLIDE | AW_HOR_NEGATIVE, TRUE, false},  // its parent is hidden
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Result, AnimateWindow(c.Window, 200, c.Flags));
    EXPECT_EQ(c.VisibleAfter, bool(IsWindowVisible(c.Window)));
    EXPECT_FALSE(Layered(c.Window));
  }
  EXPECT_FALSE(AnimateWindow(nullptr, 200, AW_BLEND));
  // Callers find it among the system's functions.
  EXPECT_EQ(reinterpret_cast<FARPROC>(&AnimateWindow), GetProcAddress(GetModuleHandleA("user32.dll"), "AnimateWindow"));
}

}  // namespace
}  // namespace wintest
