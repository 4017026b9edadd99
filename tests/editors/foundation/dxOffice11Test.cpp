// Office11 colours and colour routines, the theme layer without a theme
// library (the default here), and the palette listener's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/MessageLoop.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;
using fdtest::RGBOf;
using fdtest::TPixelBitmap;

class dxOffice11Test : public fdtest::FoundationTest {};

// Band edges lie at multiples of 600 / 256 = 2.34 pixels, rounded to the nearest: band 1 starts at
// 2, band 2 at 4.69, so 5, and band 255 at 597.66, so 598. Truncating instead would move these
// edges and fail the table below.
TEST_F(dxOffice11Test, AHorizontalGradientOf600PixelsIn256Bands) {
  TPixelBitmap bmp(600, 1);
  FillGradientRect(bmp.Canvas()->Handle(), {0, 0, 600, 1}, gui::clBlack, 0x0000FF, true);
  // A COLORREF keeps red in its low byte, so 0x0000FF is pure red and the mask reads that channel.
  const auto red = [&](int x) { return int(bmp.At(x, 0) & 0xFF); };
  const struct {
    int From, To, Red;
  } bands[] = {{0, 1, 0}, {2, 4, 1}, {595, 597, 254}, {598, 599, 255}};
  for (const auto& b : bands)
    for (int x = b.From; x <= b.To; ++x) EXPECT_EQ(red(x), b.Red) << x;
  // The walk over the row checks what the table can't: bands are 2 or 3 pixels wide, red never
  // falls, and green and blue stay 0. The last band isn't measured, as no later change of colour
  // ends it.
  std::set<win::COLORREF> colours;
  int run = 1;
  for (int x = 0; x < 600; ++x) {
    colours.insert(bmp.At(x, 0));
    EXPECT_EQ(bmp.At(x, 0) & 0xFFFF00, 0u) << x;
    if (x > 0 && bmp.At(x, 0) == bmp.At(x - 1, 0)) {
      ++run;
    } else if (x > 0) {
      EXPECT_TRUE(run == 2 || run == 3) << "band ending at " << x - 1 << " is " << run << " wide";
      run = 1;
    }
    if (x > 0) {
      EXPECT_GE(red(x), red(x - 1));
    }
  }
  // Black to full red has 256 levels, one to a band, so no level may be skipped or merged.
  EXPECT_EQ(colours.size(), 256u);
}

// Each case draws in its own column of one bitmap, so an overrun to the right would show in a
// later column.
TEST_F(dxOffice11Test, ShortAndEqualGradients) {
  TPixelBitmap bmp(3, 6);
  // One pixel wide: Color1 only.
  FillGradientRect(bmp.Canvas()->Handle(), {0, 0, 1, 6}, 0x102030, 0xFFFFFF, true);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(bmp.At(0, y), 0x102030u);
  // Vertical, fewer rows than 256: one band per row, first and last exact.
  FillGradientRect(bmp.Canvas()->Handle(), {1, 0, 2, 6}, gui::clBlack, gui::clWhite, false);
  EXPECT_EQ(bmp.At(1, 0), 0u);
  EXPECT_EQ(bmp.At(1, 1), 0x333333u);  // 255 / 5 per band
  EXPECT_EQ(bmp.At(1, 5), 0xFFFFFFu);
  // An empty rectangle draws nothing.
  FillGradientRect(bmp.Canvas()->Handle(), {2, 0, 2, 6}, gui::clBlack, gui::clWhite, true);
  // The sentinel is what an undrawn pixel still holds.
  EXPECT_EQ(bmp.At(2, 0), fdtest::kSentinel);
  // The bottom edge is exclusive: rows 0 and 1 are filled and row 2 keeps the sentinel.
  FillSolidRect(bmp.Canvas()->Handle(), {2, 0, 3, 2}, gui::clBtnFace);
  EXPECT_EQ(bmp.At(2, 1), RGBOf(gui::clBtnFace));
  EXPECT_EQ(bmp.At(2, 2), fdtest::kSentinel);
}

TEST_F(dxOffice11Test, AGradientOverTheWholeTypeIsBandedNotWrapped) {
  // 2^32 - 1 pixels wide: 256 bands, the middle one over the bitmap.
  TPixelBitmap bmp(4, 1);
  // The width doesn't fit a signed 32-bit int, so the band arithmetic needs a wider type. Band 128
  // begins 2^31 - 0.5 pixels from the left edge and x = 0 lies 2^31 from it, which gives red 128,
  // or 0x80.
  FillGradientRect(bmp.Canvas()->Handle(), {INT32_MIN, 0, INT32_MAX, 1}, gui::clBlack, 0x0000FF, true);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(bmp.At(x, 0), 0x80u) << x;
}

TEST_F(dxOffice11Test, MixingByPercent) {
  // The percentage is the weight of the first colour: 255 * 75 / 100 = 191.25, which gives 191.
  EXPECT_EQ(RGBOf(MixColorsByPercent(gui::clWhite, gui::clBlack, 75)), win::RGB(191, 191, 191));
  EXPECT_EQ(RGBOf(MixColorsByPercent(win::RGB(100, 0, 200), win::RGB(0, 100, 0), 50)), win::RGB(50, 50, 100));
  EXPECT_EQ(RGBOf(MixColorsByPercent(gui::clWhite, gui::clWhite, 100)), win::RGB(255, 255, 255));
  // Past either colour a channel stops at 0 or 255.
  EXPECT_EQ(RGBOf(MixColorsByPercent(gui::clBlack, gui::clWhite, 150)), win::RGB(0, 0, 0));
  EXPECT_EQ(RGBOf(MixColorsByPercent(gui::clWhite, gui::clBlack, -50)), win::RGB(0, 0, 0));
  // Channel by channel: red is 200 * 1.5 = 300, cut to 255; green is 150 - 50 = 100; blue is 0 -
  // 100, raised to 0.
  EXPECT_EQ(RGBOf(MixColorsByPercent(win::RGB(200, 100, 0), win::RGB(0, 100, 200), 150)), win::RGB(255, 100, 0));
  // At the limits of int too (100 - Percent stays in range).
  EXPECT_EQ(RGBOf(MixColorsByPercent(win::RGB(200, 100, 0), win::RGB(0, 100, 200), INT32_MIN)), win::RGB(0, 100, 255));
  // Green is 100 in both colours, so the weights, which add up to 100, cancel out and it stays 100
  // however large they get. Red and blue run to opposite limits.
  EXPECT_EQ(RGBOf(MixColorsByPercent(win::RGB(200, 100, 0), win::RGB(0, 100, 200), INT32_MIN + 1)),
            win::RGB(0, 100, 255));
  EXPECT_EQ(RGBOf(MixColorsByPercent(win::RGB(200, 100, 0), win::RGB(0, 100, 200), INT32_MAX)), win::RGB(255, 100, 0));
}

TEST_F(dxOffice11Test, WithoutTheThemeLibraryEverythingFallsBack) {
  EXPECT_TRUE(IsWinXPOrNewer());
  EXPECT_FALSE(ThemeLibraryLoaded());
  EXPECT_FALSE(ThemesActive());
  EXPECT_FALSE(ThemesUsable());
  EXPECT_FALSE(ThemesUsable({tcButton}));
  EXPECT_FALSE(IsThemeClassUsable(tcEdit));
  for (int c = 0; c < dxThemeClassCount; ++c) EXPECT_EQ(AcquireThemeHandle(TdxThemeClass(c)), nullptr);
  // Closing an entry that was never opened still answers 1.
  EXPECT_EQ(CloseThemeEntry(tcButton), 1);
  // The thin routines call nothing and answer failure.
  EXPECT_EQ(OpenThemeData(nullptr, u"Button"), nullptr);
  EXPECT_FALSE(IsThemeActive());
  win::COLORREF color = 0;
  EXPECT_EQ(GetThemeColor(nullptr, 1, 1, win::TMT_TEXTCOLOR, &color), win::E_FAIL);
  EXPECT_EQ(DrawThemeBackground(nullptr, nullptr, 1, 1, nullptr), win::E_FAIL);
  EXPECT_EQ(ThemeEntryPoint(0), nullptr);
  // A notificator made without the library is never told.
  struct TCounter : rtl::TObject {
    int Calls = 0;
    void Changed(rtl::TObject*) { ++Calls; }
  } counter;
  // The notificator is made while no library is loaded, and the broadcast must then leave the
  // count at 0. It is freed before the local counter its event points to goes out of scope.
  auto* notificator = rtl::Create<TdxThemeChangedNotificator>();
  notificator->OnThemeChanged = rtl::TNotifyEvent(&counter, &TCounter::Changed);
  win::SendMessageA(win::HWND_BROADCAST, win::WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(counter.Calls, 0);
  notificator->Free();

  // With no scheme, the Office11 colours are worked out from the system colours, which the next
  // test relies on.
  EXPECT_EQ(GetOffice11Scheme(), osNone);
  EXPECT_FALSE(IsOffice11SchemeThemed());
}

TEST_F(dxOffice11Test, ClassicColoursComeFromTheSystemColours) {
  // Both sides go through RGBOf, so a system colour constant and a plain RGB value can be
  // compared.
  EXPECT_EQ(RGBOf(Office11FaceColor), RGBOf(gui::clBtnFace));
  EXPECT_EQ(RGBOf(Office11HeaderLeftColor), RGBOf(gui::clWhite));
  EXPECT_EQ(RGBOf(Office11SelectedBorderColor), RGBOf(gui::clHighlight));
  EXPECT_EQ(RGBOf(Office11GradientLight), RGBOf(MixColorsByPercent(gui::clBtnFace, gui::clWindow, 22)));
  EXPECT_EQ(RGBOf(Office11HotColor1), RGBOf(GetNearestSystemColor(SystemLightMix(-2, 30, 72))));
  EXPECT_EQ(Office11HotColor2, Office11HotColor1);
  EXPECT_EQ(RGBOf(Office11SelectionColor), RGBOf(SystemLightMix(41, 11, 48)));
  EXPECT_EQ(RGBOf(Office11DisabledColor), RGBOf(gui::clGrayText));
  EXPECT_EQ(RGBOf(Office11MidShadowColor), RGBOf(MixColorsByPercent(gui::clBtnShadow, gui::clBtnFace, 50)));
  // An assertion that ends the test, because the next line reads through the pointer.
  ASSERT_NE(Office11ExpandMinusBitmap, nullptr);
  EXPECT_EQ(Office11ExpandMinusBitmap->Width(), 11);
  EXPECT_EQ(Office11ExpandPlusBitmap->Height(), 11);
  // The light mix is the highlight colour on a black or white face.
  fdtest::TSysColorScope colours;
  colours.Set(win::COLOR_BTNFACE, 0);
  // The three percentages have no effect here: on a black face the highlight colour comes back
  // unmixed.
  EXPECT_EQ(RGBOf(SystemLightMix(10, 10, 10)), RGBOf(gui::clHighlight));
}

// A notifier that writes down its name, and the face colour of the Office11
// set as it finds it, when told.
struct TRecorder : rtl::TObject {
  std::vector<std::pair<std::string, gui::TColor>> Calls;
};
// Notes the call before passing it on to the base class, so the log keeps the order in which
// notifiers were reached.
class TNamedNotifier : public TcxSystemPaletteChangedNotifier {
 public:
  TNamedNotifier(bool APrimary, std::string AName, TRecorder* ARecorder)
      : TcxSystemPaletteChangedNotifier(APrimary), FName(std::move(AName)), FRecorder(ARecorder) {}

 protected:
  void DoChanged() override {
    FRecorder->Calls.push_back({FName, Office11FaceColor});
    TcxSystemPaletteChangedNotifier::DoChanged();
  }

 private:
  std::string FName;
  // Not owned; it must outlive the notifier, which writes to it on each change.
  TRecorder* FRecorder;
};

TEST_F(dxOffice11Test, AColourChangeRefreshesOffice11ThenPrimariesThenOthersEachFromTheLast) {
  EXPECT_TRUE(PaletteListenerExists());  // the painters' own notifier keeps it
  TRecorder recorder;
  // The unnamed notifier in the middle belongs to the same round but leaves no record, hence four
  // calls from five notifiers.
  std::vector<TcxSystemPaletteChangedNotifier*> notifiers = {
      rtl::Create<TNamedNotifier>(true, "P1", &recorder), rtl::Create<TNamedNotifier>(false, "O1", &recorder),
      rtl::Create<TNamedNotifier>(true, "P2", &recorder), rtl::Create<TcxSystemPaletteChangedNotifier>(false),
      rtl::Create<TNamedNotifier>(false, "O2", &recorder)};
  {
    fdtest::TSysColorScope colours;
    // Set tells the notifiers before it returns, so the log can be checked on the next line.
    colours.Set(win::COLOR_BTNFACE, win::RGB(1, 2, 3));
    ASSERT_EQ(recorder.Calls.size(), 4u);
    // Created as P1, O1, P2, O2: each group is told newest first, and the primaries go ahead of
    // the others whatever the order of creation.
    const char* order[] = {"P2", "P1", "O2", "O1"};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(recorder.Calls[i].first, order[i]);
      // Shows that the Office11 colours were refreshed before the first notifier ran. It is
      // checked inside the scope, while the changed face colour is still in force.
      EXPECT_EQ(RGBOf(recorder.Calls[i].second), win::RGB(1, 2, 3));
    }
  }
  EXPECT_EQ(RGBOf(Office11FaceColor), RGBOf(gui::clBtnFace));  // and back
  for (auto* n : notifiers) n->Free();
  EXPECT_TRUE(PaletteListenerExists());
}

// A notifier's handler frees a notifier: one not told yet is not told, and
// none is told twice.
TEST_F(dxOffice11Test, ANotifierFreedByAnothersHandlerIsNotToldAndNoneTwice) {
  struct TLog : rtl::TObject {
    std::vector<int> Told;
    std::vector<TcxSystemPaletteChangedNotifier*> All;
    int Victim = -1;
    // Finds the sender's index in All. When the third notifier is told, it frees the victim and
    // clears its slot, so the clean-up loop can skip it.
    void Changed(rtl::TObject* Sender) {
      const int i = int(std::find(All.begin(), All.end(), Sender) - All.begin());
      Told.push_back(i);
      // The exchange sets Victim to -1 before the notifier is freed, so a later change, such as
      // the one when the colours are restored, frees nothing more.
      if (i == 2 && Victim >= 0) rtl::FreeAndNil(All[size_t(std::exchange(Victim, -1))]);
    }
  };
  // The notifier the third one frees: one listed before it, itself, one
  // listed after it (told already).
  const struct {
    int Victim;
    // The full order is 3, 2, 1, 0. Freeing 0 from within 2 leaves 3, 2, 1; freeing 2 itself or 3
    // comes too late to drop a call, and the round must still go on to 1 and 0.
    std::vector<int> Told;
  } cases[] = {{0, {3, 2, 1}}, {2, {3, 2, 1, 0}}, {3, {3, 2, 1, 0}}};
  for (const auto& c : cases) {
    TLog log;
    for (int i = 0; i < 4; ++i) {
      log.All.push_back(rtl::Create<TcxSystemPaletteChangedNotifier>(false));
      log.All.back()->OnChanged = rtl::TNotifyEvent(&log, &TLog::Changed);
    }
    log.Victim = c.Victim;
    {
      fdtest::TSysColorScope colours;
      colours.Set(win::COLOR_BTNFACE, win::RGB(1, 2, 3));
      // Compared before the scope ends, since restoring the colour is a change of its own and
      // could add to the log.
      EXPECT_EQ(log.Told, c.Told) << c.Victim;
    }
    // The survivors are freed while the log their events point to still exists.
    for (auto* n : log.All)
      if (n) n->Free();
  }
}

}  // namespace
