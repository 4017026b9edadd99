// The theme layer and the themed painter against a recording theme library:
// what is opened, cached and closed, theme changes, the Office11 schemes,
// the calls each themed operation makes, and the fallbacks when a class
// does not open or an entry point is missing.
#include <gtest/gtest.h>

#include "editors/cxEdit.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "editors/foundation/cxScrollBar.h"
#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"

namespace {

using namespace editors;
using fdtest::RGBOf;
using fdtest::TPixelBitmap;
using themetest::Fake;
using themetest::TThemeCall;

TcxCustomLookAndFeelPainterClass Themed() { return cxPainterClass<TcxWinXPLookAndFeelPainter>(); }
TcxCustomLookAndFeelPainterClass Standard() { return cxPainterClass<TcxStandardLookAndFeelPainter>(); }
TcxCustomLookAndFeelPainterClass Office11() { return cxPainterClass<TcxOffice11LookAndFeelPainter>(); }

void BroadcastThemeChange() { win::SendMessageA(win::HWND_BROADCAST, win::WM_THEMECHANGED, 0, 0); }

class ThemedTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    fdtest::FoundationTest::SetUp();
    // Themes on, blue Luna, every class closed and forgotten.
    Fake().Refused.clear();
    Fake().Active = true;
    Fake().FileName = u"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles";
    Fake().ColorName = u"NormalColor";
    BroadcastThemeChange();
    for (int c = 0; c < dxThemeClassCount; ++c) {
      AcquireThemeHandle(TdxThemeClass(c));
      CloseThemeEntry(TdxThemeClass(c));
    }
    UpdateOffice11Colors();
    Fake().Clear();
  }
  void TearDown() override {
    Fake().Refused.clear();
    fdtest::FoundationTest::TearDown();
  }
  // Makes a class refuse to open from now on.
  static void Refuse(TdxThemeClass AClass, const std::u16string& AName) {
    CloseThemeEntry(AClass);
    Fake().Refused.insert(AName);
    Fake().Clear();
  }
  static std::u16string Class(const TThemeCall& C) { return C.Class; }
};

TEST_F(ThemedTest, TheLibraryIsBoundByNameWithoutItsMissingEntries) {
  EXPECT_TRUE(ThemeLibraryLoaded());
  EXPECT_TRUE(ThemesActive());
  EXPECT_TRUE(ThemesUsable());
  for (int i = 0; i < dxThemeEntryCount; ++i) {
    const std::string name = dxThemeEntryNames[i];
    const bool exported = name == "OpenThemeData" || name == "CloseThemeData" || name == "DrawThemeBackground" ||
                          name == "DrawThemeText" || name == "GetThemeBackgroundContentRect" ||
                          name == "GetThemePartSize" || name == "GetThemeBackgroundRegion" ||
                          name == "DrawThemeEdge" || name == "IsThemeBackgroundPartiallyTransparent" ||
                          name == "GetThemeColor" || name == "IsThemeActive" || name == "GetCurrentThemeName";
    EXPECT_EQ(ThemeEntryPoint(i) != nullptr, exported) << name;
  }
  // The missing entry is never called through: the routine answers failure.
  TPixelBitmap bmp(4, 4);
  win::RECT r{0, 0, 4, 4};
  EXPECT_EQ(DrawThemeParentBackground(nullptr, bmp.Canvas()->Handle(), &r), win::E_FAIL);
}

// A theme library whose parent-background routine leaves another font in
// the DC; bound for one test by starting the binding unit again.
win::HFONT gStrayFont = nullptr;
win::HRESULT StrayParentBackground(win::HWND, win::HDC dc, win::RECT*) {
  win::SelectObject(dc, gStrayFont);
  return 0;
}

TEST_F(ThemedTest, DrawThemeParentBackgroundPutsTheDCsFontBack) {
  const auto rebind = [] {
    FinalizedxUxTheme();
    InitializedxUxTheme();
  };
  gStrayFont = win::CreateFont(-20, 0, 0, 0, win::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  win::RegisterModuleExport("UxTheme.dll", "DrawThemeParentBackground", &StrayParentBackground);
  rebind();
  TPixelBitmap bmp(4, 4);
  win::HDC dc = bmp.Canvas()->Handle();
  const win::HGDIOBJ font = win::GetCurrentObject(dc, win::OBJ_FONT);
  win::RECT r{0, 0, 4, 4};
  EXPECT_EQ(DrawThemeParentBackground(nullptr, dc, &r), 0);
  EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), font);
  // The library as the other tests know it: without the routine.
  win::UnregisterModule("UxTheme.dll");
  themetest::RegisterFakeThemeModule();
  rebind();
  EXPECT_EQ(ThemeEntryPoint(4), nullptr);
  win::DeleteObject(gStrayFont);
}

TEST_F(ThemedTest, HandlesAreOpenedOncePerClassAndReopenedForAnotherList) {
  win::HTHEME button = AcquireThemeHandle(tcButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(AcquireThemeHandle(tcButton), button);
  EXPECT_TRUE(IsThemeClassUsable(tcButton));
  EXPECT_TRUE(ThemesUsable({tcButton, tcScrollBar}));
  ASSERT_EQ(Fake().Of("OpenThemeData").size(), 2u);
  EXPECT_EQ(Fake().Of("OpenThemeData")[0].Class, u"Button");
  EXPECT_EQ(Fake().Of("OpenThemeData")[1].Class, u"ScrollBar");

  // A class list compares without regard to case.
  Fake().Clear();
  win::HTHEME edit = AcquireThemeHandle(tcEdit, u"Edit");
  EXPECT_EQ(AcquireThemeHandle(tcEdit, u"edit"), edit);
  EXPECT_EQ(Fake().Of("OpenThemeData").size(), 1u);
  // Another list closes and reopens. The class keeps its last list for the
  // life of the process: the tests after this one find its own again.
  const rtl::TFinally ownList([] {
    AcquireThemeHandle(tcEdit, u"Edit");
    CloseThemeEntry(tcEdit);
  });
  win::HTHEME other = AcquireThemeHandle(tcEdit, u"Other;Edit");
  EXPECT_NE(other, edit);
  EXPECT_EQ(Fake().Of("CloseThemeData").size(), 1u);
  EXPECT_EQ(Fake().Of("OpenThemeData").back().Class, u"Other;Edit");
  // After a theme change the class reopens with its last list.
  BroadcastThemeChange();
  Fake().Clear();
  EXPECT_NE(AcquireThemeHandle(tcEdit), nullptr);
  ASSERT_EQ(Fake().Of("OpenThemeData").size(), 1u);
  EXPECT_EQ(Fake().Of("OpenThemeData")[0].Class, u"Other;Edit");

  // A class that does not open answers no handle and is tried again.
  Refuse(tcTab, u"TAB");
  EXPECT_EQ(AcquireThemeHandle(tcTab), nullptr);
  EXPECT_FALSE(IsThemeClassUsable(tcTab));
  EXPECT_FALSE(ThemesUsable({tcButton, tcTab}));
  // A class past the last has no handle, and opens nothing.
  Fake().Clear();
  for (const int past : {dxThemeClassCount, 200}) {
    EXPECT_EQ(AcquireThemeHandle(TdxThemeClass(past), u"Button"), nullptr) << past;
    EXPECT_FALSE(IsThemeClassUsable(TdxThemeClass(past))) << past;
    EXPECT_EQ(CloseThemeEntry(TdxThemeClass(past)), 0) << past;
  }
  EXPECT_TRUE(Fake().Of("OpenThemeData").empty());
}

TEST_F(ThemedTest, AThemeChangeClosesEverythingThenTellsTheNotificatorsInOrder) {
  AcquireThemeHandle(tcButton);
  AcquireThemeHandle(tcHeader);
  struct TLog : rtl::TObject {
    std::vector<int> Order;
    int OpenAtCall = -1;
    void First(rtl::TObject*) { Order.push_back(1), OpenAtCall = Fake().Opened - Fake().Closed; }
    void Second(rtl::TObject*) { Order.push_back(2); }
    void Third(rtl::TObject*) { Order.push_back(3); }
  } log;
  auto* a = rtl::Create<TdxThemeChangedNotificator>();
  auto* b = rtl::Create<TdxThemeChangedNotificator>();
  auto* c = rtl::Create<TdxThemeChangedNotificator>();
  auto* silent = rtl::Create<TdxThemeChangedNotificator>();
  a->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::First);
  b->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Second);
  c->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Third);
  Fake().Clear();
  Fake().Active = false;
  BroadcastThemeChange();
  EXPECT_EQ(Fake().Of("CloseThemeData").size(), 2u);
  EXPECT_EQ(log.Order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log.OpenAtCall, 0);
  // Visual styles were switched off: nothing opens now.
  EXPECT_FALSE(ThemesActive());
  EXPECT_EQ(AcquireThemeHandle(tcButton), nullptr);
  Fake().Active = true;
  b->Free();
  log.Order.clear();
  BroadcastThemeChange();
  EXPECT_EQ(log.Order, (std::vector<int>{1, 3}));
  for (auto* n : {a, c, silent}) n->Free();
}

// A notificator that frees itself while told, or frees the next one, does
// not keep the others from being told.
TEST_F(ThemedTest, ANotificatorFreedWhileToldSkipsNoOther) {
  struct TLog : rtl::TObject {
    std::vector<int> Order;
    TdxThemeChangedNotificator* Doomed = nullptr;
    void FreeSelf(rtl::TObject* Sender) {
      Order.push_back(1);
      static_cast<TdxThemeChangedNotificator*>(Sender)->Free();
    }
    void FreeNext(rtl::TObject*) {
      Order.push_back(2);
      rtl::FreeAndNil(Doomed);
    }
    void Other(rtl::TObject*) { Order.push_back(Order.size() < 3 ? 3 : 4); }
  } log;
  auto* a = rtl::Create<TdxThemeChangedNotificator>();
  auto* b = rtl::Create<TdxThemeChangedNotificator>();
  auto* c = rtl::Create<TdxThemeChangedNotificator>();
  log.Doomed = rtl::Create<TdxThemeChangedNotificator>();
  auto* d = rtl::Create<TdxThemeChangedNotificator>();
  a->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::FreeSelf);
  b->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Other);
  c->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::FreeNext);
  log.Doomed->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Other);
  d->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Other);
  BroadcastThemeChange();
  EXPECT_EQ(log.Order, (std::vector<int>{1, 3, 2, 4}));
  for (auto* n : {b, c, d}) n->Free();
}

// Only a notificator made while the theme library is bound is told; one
// made while it is not never is, and one freed while it is not leaves the
// list all the same, so the next change tells no freed one.
TEST_F(ThemedTest, NotificatorsMadeOrFreedWhileTheLibraryIsUnboundAreNeverToldAfter) {
  struct TLog : rtl::TObject {
    std::vector<int> Told;
    void Bound(rtl::TObject*) { Told.push_back(1); }
    void Unbound(rtl::TObject*) { Told.push_back(2); }
    void Freed(rtl::TObject*) { Told.push_back(3); }
  } log;
  auto* bound = rtl::Create<TdxThemeChangedNotificator>();
  bound->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Bound);
  auto* freed = rtl::Create<TdxThemeChangedNotificator>();
  freed->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Freed);
  FinalizedxUxTheme();
  ASSERT_FALSE(ThemeLibraryLoaded());
  auto* unbound = rtl::Create<TdxThemeChangedNotificator>();
  unbound->OnThemeChanged = rtl::TNotifyEvent(&log, &TLog::Unbound);
  freed->Free();
  InitializedxUxTheme();
  ASSERT_TRUE(ThemeLibraryLoaded());
  BroadcastThemeChange();
  EXPECT_EQ(log.Told, (std::vector<int>{1}));
  unbound->Free();
  bound->Free();
}

// A notificator that fails is reported; the window goes on, and the ones
// after it still hear of the change.
TEST_F(ThemedTest, ANotificatorsFailureIsReportedAndTheWindowGoesOn) {
  struct TThrower : rtl::TObject {
    int Told = 0;
    void Fail(rtl::TObject*) { throw rtl::Exception("Theme listener failed"); }
    void Tell(rtl::TObject*) { ++Told; }
  } thrower;
  auto* n = rtl::Create<TdxThemeChangedNotificator>();
  n->OnThemeChanged = rtl::TNotifyEvent(&thrower, &TThrower::Fail);
  auto* after = rtl::Create<TdxThemeChangedNotificator>();
  after->OnThemeChanged = rtl::TNotifyEvent(&thrower, &TThrower::Tell);
  fwtest::gBoxes.clear();
  BroadcastThemeChange();
  ASSERT_EQ(fwtest::gBoxes.size(), 1u);
  EXPECT_EQ(fwtest::gBoxes[0].Text, "Theme listener failed.");
  EXPECT_EQ(thrower.Told, 1);
  after->Free();
  n->Free();
  BroadcastThemeChange();
  EXPECT_EQ(fwtest::gBoxes.size(), 1u);
}

TEST_F(ThemedTest, TheLunaColourNameChoosesTheOffice11Scheme) {
  const struct {
    std::u16string File, Colour;
    TdxOffice11Scheme Scheme;
    win::COLORREF Border, Face;
  } cases[] = {
      {u"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", u"NormalColor", osBlue, win::RGB(0, 45, 150),
       win::RGB(158, 190, 245)},
      {u"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", u"HomeStead", osOlive, win::RGB(117, 141, 94),
       win::RGB(217, 217, 167)},
      {u"luna.msstyles", u"Metallic", osSilver, win::RGB(124, 124, 148), win::RGB(215, 215, 229)},
      {u"C:\\Themes\\Royale.msstyles", u"NormalColor", osNone, RGBOf(gui::clBtnShadow), RGBOf(gui::clBtnFace)},
      {u"luna.msstyles", u"Pink", osNone, RGBOf(gui::clBtnShadow), RGBOf(gui::clBtnFace)},
  };
  for (const auto& c : cases) {
    Fake().FileName = c.File;
    Fake().ColorName = c.Colour;
    UpdateOffice11Colors();
    EXPECT_EQ(GetOffice11Scheme(), c.Scheme);
    EXPECT_EQ(IsOffice11SchemeThemed(), c.Scheme != osNone);
    EXPECT_EQ(RGBOf(Office11BorderColor), c.Border);
    EXPECT_EQ(RGBOf(Office11FaceColor), c.Face);
  }
  // The next system colour change reads the scheme again.
  Fake().FileName = u"luna.msstyles";
  Fake().ColorName = u"HomeStead";
  {
    fdtest::TSysColorScope colours;
    colours.Set(win::COLOR_BTNFACE, win::RGB(1, 2, 3));
    EXPECT_EQ(GetOffice11Scheme(), osOlive);
    EXPECT_EQ(RGBOf(Office11FaceColor), win::RGB(217, 217, 167));
  }
  // Switched-off visual styles: the classic colours.
  Fake().Active = false;
  BroadcastThemeChange();
  UpdateOffice11Colors();
  EXPECT_EQ(GetOffice11Scheme(), osNone);
  EXPECT_EQ(RGBOf(Office11FaceColor), RGBOf(gui::clBtnFace));
}

// The background calls a drawing made: class, part and state.
std::vector<std::tuple<std::u16string, int, int>> Backgrounds() {
  std::vector<std::tuple<std::u16string, int, int>> out;
  for (const TThemeCall& c : Fake().Of("DrawThemeBackground")) out.emplace_back(c.Class, c.Part, c.State);
  return out;
}
using TBg = std::tuple<std::u16string, int, int>;

TEST_F(ThemedTest, ThemedOperationsDrawTheirClassPartAndState) {
  TPixelBitmap bmp(40, 30);
  TcxCanvas* canvas = bmp.Canvas();
  const struct {
    const char* Name;
    std::function<void()> Draw;
    std::vector<TBg> Expected;
  } cases[] = {
      {"hot tool button", [&] { Themed()->PaintToolButton(canvas, {0, 0, 20, 20}, pbsHot); }, {{u"ToolBar", 1, 5}}},
      {"normal tool button", [&] { Themed()->PaintToolButton(canvas, {0, 0, 20, 20}, pbsNormal); },
       {{u"ToolBar", 1, 2}}},
      {"pressed left arrow", [&] { Themed()->PaintScrollBarPart(canvas, true, {0, 0, 17, 17}, sbpLineUp, pbsPressed); },
       {{u"ScrollBar", 1, 11}}},
      {"disabled down arrow",
       [&] { Themed()->PaintScrollBarPart(canvas, false, {0, 0, 17, 17}, sbpLineDown, pbsDisabled); },
       {{u"ScrollBar", 1, 8}}},
      {"hot vertical thumb",
       [&] { Themed()->PaintScrollBarPart(canvas, false, {0, 0, 17, 30}, sbpThumb, pbsHot); },
       {{u"ScrollBar", 3, 2}, {u"ScrollBar", 9, 0}}},
      {"horizontal page right",
       [&] { Themed()->PaintScrollBarPart(canvas, true, {0, 0, 30, 17}, sbpPageDown, pbsPressed); },
       {{u"ScrollBar", 5, 3}}},
      {"vertical page up", [&] { Themed()->PaintScrollBarPart(canvas, false, {0, 0, 17, 30}, sbpPageUp, pbsNormal); },
       {{u"ScrollBar", 6, 1}}},
      {"hot checked check box", [&] { Themed()->PaintCheckBox(canvas, {0, 0, 13, 13}, pbsHot, true); },
       {{u"Button", 3, 6}}},
      {"disabled checked radio",
       [&] { Themed()->PaintRadioButton(canvas, 2, 3, pbsDisabled, true, false, gui::clDefault); },
       {{u"Button", 2, 8}}},
      {"default button face", [&] { Themed()->FillButtonFace(canvas, {0, 0, 20, 20}, pbsDefault); },
       {{u"Button", 1, 5}}},
      {"expanded tree glyph", [&] { Themed()->PaintTreeExpander(canvas, {0, 0, 9, 9}, true, gui::clDefault); },
       {{u"TreeView", 2, 2}}},
      {"collapsed hot group", [&] { Themed()->PaintGroupExpander(canvas, {0, 0, 15, 15}, false, pbsHot); },
       {{u"ExplorerBar", 7, 2}}},
      {"hot filter close button", [&] { Themed()->PaintFilterCloseButton(canvas, {0, 0, 16, 14}, pbsHot); },
       {{u"Window", 19, 2}}},
      {"pressed filter drop-down",
       [&] { Themed()->PaintFilterDropDownButton(canvas, {0, 0, 16, 14}, pbsPressed, false); },
       {{u"ComboBox", 1, 3}}},
      {"frame", [&] { Themed()->PaintFrame(canvas, {0, 0, 20, 20}); }, {{u"ListView", 5, 0}}},
      {"disabled header",
       [&] {
         Themed()->PaintHeader(canvas, {0, 0, 30, 20}, {0, 0, 30, 20}, {}, cxBordersAll, pbsDisabled,
                               gui::taLeftJustify, vaTop, false, false, "", nullptr, gui::clBlack, gui::clWhite,
                               nullptr, false);
       },
       {{u"Header", 1, 1}}},
      {"last header under blue Luna",
       [&] {
         Themed()->PaintHeader(canvas, {0, 0, 30, 20}, {0, 0, 30, 20}, {}, cxBordersAll, pbsNormal,
                               gui::taLeftJustify, vaTop, false, false, "", nullptr, gui::clBlack, gui::clWhite,
                               nullptr, true);
       },
       {{u"Header", 3, 1}}},
      {"footer cell",
       [&] {
         Themed()->PaintFooterCell(canvas, {0, 0, 30, 20}, gui::taLeftJustify, vaTop, false, "", nullptr,
                                   gui::clBlack, gui::clWhite, nullptr);
       },
       {{u"TrackBar", 1, 1}}},
      {"hot tab", [&] { Themed()->PaintTab(canvas, {0, 0, 30, 20}, cxBordersAll, "", pbsHot, false, nullptr,
                                           gui::clBlack, gui::clBtnFace); },
       {{u"Tab", 1, 2}}},
      {"office11 tool button", [&] { Office11()->PaintToolButton(canvas, {0, 0, 20, 20}, pbsHot); },
       {{u"ToolBar", 1, 5}}},
      {"office11 scroll bar",
       [&] { Office11()->PaintScrollBarPart(canvas, false, {0, 0, 17, 17}, sbpLineUp, pbsHot); },
       {{u"ScrollBar", 1, 2}}},
  };
  for (const auto& c : cases) {
    Fake().Clear();
    c.Draw();
    EXPECT_EQ(Backgrounds(), c.Expected) << c.Name;
  }
  // The radio button lies at its point, in the theme's size.
  Fake().Clear();
  Themed()->PaintRadioButton(canvas, 2, 3, pbsNormal, false, false, gui::clDefault);
  ASSERT_EQ(Fake().Of("DrawThemeBackground").size(), 1u);
  EXPECT_EQ(Fake().Of("DrawThemeBackground")[0].Rect,
            (win::RECT{2, 3, 2 + themetest::kFakePartSize.cx, 3 + themetest::kFakePartSize.cy}));
}

TEST_F(ThemedTest, ButtonsDrawTheirCaptionAsThemeText) {
  TPixelBitmap bmp(60, 24);
  Themed()->PaintButton(bmp.Canvas(), {0, 0, 60, 24}, "Caf\xE9", pbsHot);
  ASSERT_EQ(Fake().Calls.size(), 3u);  // open, background, text
  EXPECT_EQ(Fake().Calls[1].Name, "DrawThemeBackground");
  EXPECT_EQ(Fake().Calls[1].Part, 1);
  EXPECT_EQ(Fake().Calls[1].State, 2);
  EXPECT_EQ(Fake().Calls[1].Rect, (win::RECT{0, 0, 60, 24}));
  const TThemeCall& text = Fake().Calls[2];
  EXPECT_EQ(text.Name, "DrawThemeText");
  EXPECT_EQ(text.Class, u"Button");
  EXPECT_EQ(text.State, 2);
  EXPECT_EQ(text.Flags, 37u);
  EXPECT_EQ(text.Text, u"Caf\u00E9");  // the system code page's character, widened
  // The text's own form: a count reaches no further than the text.
  Fake().Clear();
  const win::RECT r{0, 0, 60, 24};
  DrawThemeText(AcquireThemeHandle(tcButton), bmp.Canvas()->Handle(), 1, 1, std::string("Caf\xE9"), 40, 0, 0, &r);
  DrawThemeText(AcquireThemeHandle(tcButton), bmp.Canvas()->Handle(), 1, 1, std::string("Caf\xE9"), 2, 0, 0, &r);
  ASSERT_EQ(Fake().Of("DrawThemeText").size(), 2u);
  EXPECT_EQ(Fake().Of("DrawThemeText")[0].Text, u"Caf\u00E9");
  EXPECT_EQ(Fake().Of("DrawThemeText")[1].Text, u"Ca");
  // The footer border is a theme edge, colours come from the theme.
  Fake().Clear();
  Themed()->PaintFooterBorder(bmp.Canvas(), {0, 0, 20, 10});
  ASSERT_EQ(Fake().Of("DrawThemeEdge").size(), 1u);
  EXPECT_EQ(Fake().Of("DrawThemeEdge")[0].Class, u"Edit");
  EXPECT_EQ(Fake().Of("DrawThemeEdge")[0].Edge, 4u);
  EXPECT_EQ(Fake().Of("DrawThemeEdge")[0].Flags, 15u);
  EXPECT_EQ(Themed()->FrameLineColor(), gui::TColor(themetest::kFakeBorderColor));
  EXPECT_EQ(Themed()->ButtonFaceColor(pbsNormal), gui::TColor(themetest::kFakeFaceColor));
  EXPECT_EQ(Themed()->ButtonGlyphColor(pbsDisabled), gui::TColor(themetest::kFakeTextColor));
  EXPECT_EQ(Themed()->ButtonEdgeWidth(pbsNormal), themetest::kFakeMargin);
  EXPECT_EQ(Themed()->HeaderBorderWidth(), themetest::kFakeMargin);
  EXPECT_EQ(Themed()->CheckFrameWidth(), 0);
  EXPECT_EQ(Themed()->TreeExpanderSize(), themetest::kFakePartSize.cx);
  EXPECT_EQ(Themed()->RadioButtonSize(), themetest::kFakePartSize);
  EXPECT_EQ(Themed()->FilterDismissButtonSize(),
            (TPoint{themetest::kFakePartSize.cx + 4, themetest::kFakePartSize.cy + 4}));
  EXPECT_EQ(Themed()->GroupButtonEdgeWidths(2, 0), (TRect{3, 3, 3, 3}));
  EXPECT_EQ(Themed()->TabExtentA(), 1);
  EXPECT_TRUE(Themed()->IsOverGroupExpander({0, 0, 10, 10}, {5, 5}));
  EXPECT_FALSE(Themed()->IsOverGroupExpander({0, 0, 10, 10}, {15, 5}));
}

TEST_F(ThemedTest, AHeaderSectionPaintsTheFaceUnderTheThemedItem) {
  TPixelBitmap bmp(30, 20);
  Themed()->PaintHeaderSection(bmp.Canvas(), {0, 0, 30, 20}, {0, 0, 30, 20}, {}, cxBordersAll, pbsPressed,
                               gui::taLeftJustify, vaTop, false, false, "", nullptr, gui::clBlack, gui::clWhite);
  EXPECT_EQ(bmp.At(0, 0), RGBOf(gui::clBtnFace));
  EXPECT_EQ(bmp.At(29, 19), RGBOf(gui::clBtnFace));
  EXPECT_EQ(Backgrounds(), (std::vector<TBg>{{u"Header", 1, 3}}));
}

TEST_F(ThemedTest, WithoutItsScrollBarClassTheThemedPainterDrawsTheStandardParts) {
  Refuse(tcScrollBar, u"SCROLLBAR");
  for (const bool horizontal : {false, true})
    for (int part = sbpLineUp; part <= sbpPageDown; ++part)
      for (int state = pbsNormal; state <= pbsDisabled; ++state) {
        TPixelBitmap themed(20, 24), standard(20, 24);
        const TRect r{1, 2, 18, 22};
        Themed()->PaintScrollBarPart(themed.Canvas(), horizontal, r, TcxScrollBarPart(part),
                                     TcxPainterButtonState(state));
        Standard()->PaintScrollBarPart(standard.Canvas(), horizontal, r, TcxScrollBarPart(part),
                                       TcxPainterButtonState(state));
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 20; ++x)
            ASSERT_EQ(themed.At(x, y), standard.At(x, y))
                << "part " << part << " state " << state << " horizontal " << horizontal << " at " << x << "," << y;
      }
  EXPECT_TRUE(Fake().Of("DrawThemeBackground").empty());
  // Office11 scroll bars follow: standard parts too.
  TPixelBitmap office(17, 17), standard(17, 17);
  Office11()->PaintScrollBarPart(office.Canvas(), false, {0, 0, 17, 17}, sbpThumb, pbsNormal);
  Standard()->PaintScrollBarPart(standard.Canvas(), false, {0, 0, 17, 17}, sbpThumb, pbsNormal);
  EXPECT_EQ(office.At(0, 0), standard.At(0, 0));
  EXPECT_EQ(office.At(16, 16), standard.At(16, 16));
}

TEST_F(ThemedTest, OtherFallbacksWhenTheirClassesDoNotOpen) {
  Refuse(tcButton, u"BUTTON");
  Refuse(tcToolBar, u"TOOLBAR");
  Refuse(tcHeader, u"HEADER");
  Refuse(tcTreeView, u"TREEVIEW");
  Refuse(tcListView, u"LISTVIEW");
  TPixelBitmap bmp(20, 20);
  TcxCanvas* canvas = bmp.Canvas();
  Themed()->PaintButton(canvas, {0, 0, 20, 20}, "", pbsNormal);
  Themed()->PaintToolButton(canvas, {0, 0, 20, 20}, pbsHot);
  Themed()->PaintCheckBox(canvas, {0, 0, 13, 13}, pbsNormal, true);
  Themed()->PaintRadioButton(canvas, 0, 0, pbsNormal, true, false, gui::clDefault);
  Themed()->PaintTreeExpander(canvas, {0, 0, 9, 9}, true, gui::clDefault);
  Themed()->PaintFrame(canvas, {0, 0, 10, 10});
  Themed()->PaintHeader(canvas, {0, 0, 20, 20}, {0, 0, 20, 20}, {}, cxBordersAll, pbsNormal, gui::taLeftJustify,
                        vaTop, false, false, "", nullptr, gui::clBlack, gui::clWhite, nullptr, false);
  EXPECT_TRUE(Fake().Of("DrawThemeBackground").empty());
  EXPECT_TRUE(Fake().Of("DrawThemeText").empty());
  // The fallback metrics: the standard ones, but no pressed shift and an
  // edge of 2 in every state.
  EXPECT_EQ(Themed()->ButtonEdgeWidth(pbsDefault), 2);
  EXPECT_EQ(Themed()->ButtonCaptionPressShift(), 0);
  EXPECT_EQ(Themed()->CheckFrameWidth(), 2);
  EXPECT_EQ(Themed()->FrameWidth(), 2);
  EXPECT_EQ(Themed()->TreeExpanderSize(), 12);
  EXPECT_EQ(Themed()->RadioButtonSize(), (win::SIZE{13, 13}));
  EXPECT_EQ(Themed()->ButtonFaceColor(pbsNormal), gui::clBtnFace);
  // The radio button without its class: the shared glyph.
  TPixelBitmap radio(13, 13);
  Themed()->PaintRadioButton(radio.Canvas(), 0, 0, pbsNormal, false, false, gui::clDefault);
  EXPECT_EQ(radio.At(0, 6), RGBOf(gui::clBtnShadow));
}

TEST_F(ThemedTest, TheParentBackgroundFallsBackWhenTheThemeRoutineIsMissing) {
  gui::TForm* form = NewForm("Background");
  fwtest::TTestControl* parent = NewControl(form, "Parent", {10, 10, 110, 60});
  parent->SetColor(gui::clRed);
  fwtest::TTestControl* target = NewControl(form, "Target", {15, 15, 45, 35});
  target->SetParent(parent);
  form->Show();
  Settle();
  TPixelBitmap bmp(30, 20);
  DrawParentBackground(target, bmp.Canvas(), {0, 0, 30, 20});
  for (const auto& [x, y] : {std::pair{0, 0}, {29, 19}, {15, 10}}) EXPECT_EQ(bmp.At(x, y), RGBOf(gui::clRed));
  form->Free();
}

TEST_F(ThemedTest, AHotOffice11CaptionCellUnderlinesFromOneHotColourToTheOther) {
  ASSERT_EQ(GetOffice11Scheme(), osBlue);
  TPixelBitmap bmp(60, 40);
  Office11()->DrawCaptionCell(bmp.Canvas(), {10, 10, 50, 30}, {10, 10, 50, 30}, pbsHot, gui::taLeftJustify, vaTop,
                              false, false, "", nullptr, gui::clBlack, gui::clWhite, nullptr, false);
  const win::COLORREF c1 = win::RGB(255, 244, 204), c2 = win::RGB(255, 208, 145);
  EXPECT_EQ(bmp.At(30, 27), win::RGB(221, 236, 254));  // Office11GradientLight, blue
  EXPECT_EQ(bmp.At(9, 28), c1);
  EXPECT_EQ(bmp.At(49, 30), c2);
  // The middle row: per channel C1 + MulDiv(1, C2 - C1, 2).
  EXPECT_EQ(bmp.At(30, 29), win::RGB(255, 244 + gui::MulDiv(1, 208 - 244, 2), 204 + gui::MulDiv(1, 145 - 204, 2)));
  EXPECT_EQ(bmp.At(8, 29), fdtest::kSentinel);
  EXPECT_EQ(bmp.At(30, 31), fdtest::kSentinel);
  // Under Luna a pressed Office11 caption is the symbol colour.
  EXPECT_EQ(Office11()->ButtonGlyphColor(pbsPressed), Office11SymbolColor);
}

// Under a Luna scheme the hot and pressed colour pairs differ, so an Office
// 2003 button with gradients shades its hot or pressed face from the pair's
// first colour at the editor's top to its second at the bottom, as its
// resting face does in the resting pair (the classic colour set gives each
// of the two states a single colour: those faces are flat there).
TEST_F(ThemedTest, AnOffice11GradientButtonShadesInTheColoursOfItsState) {
  ASSERT_EQ(GetOffice11Scheme(), osBlue);
  const TRect inner{0, 0, 14, 40};
  for (const auto& [state, from, to] :
       {std::tuple{ebsNormal, Office11GradientLight, Office11GradientDark},
        std::tuple{ebsHot, Office11HotColor1, Office11HotColor2},
        std::tuple{ebsPressed, Office11PressedColor1, Office11PressedColor2}}) {
    ASSERT_NE(from, to);
    auto vi = rtl::CreateOwned<TcxCustomEditViewInfo>();
    vi->ControlRect = vi->InnerRect = vi->ClientArea = inner;
    vi->FillColor = gui::clWindow;
    vi->SetButtonCount(1);
    TcxEditButtonViewInfo* b = vi->ButtonsInfo[0];
    b->Bounds = b->VisibleBounds = inner;
    b->Data.Style = btsOffice11;
    b->Data.Kind = bkText;
    b->Data.State = state;
    b->Data.Gradient = true;
    TPixelBitmap bmp(14, 40), expected(14, 40);
    vi->DrawButtons(bmp.Canvas());
    // The resting face's gradient leaves a row out at either end.
    const TRect g = state == ebsNormal ? TRect{0, 1, 14, 39} : inner;
    FillGradientRect(expected.Canvas()->Handle(), g, from, to, false);
    for (int y = 2; y < 38; ++y) EXPECT_EQ(bmp.At(7, y), expected.At(7, y)) << int(state) << " row " << y;
    EXPECT_NE(bmp.At(7, 2), bmp.At(7, 37)) << int(state);
  }
}

// A look and feel with NativeStyle takes the themed painter while the theme
// opens its class (or every class of the set), and its Kind's otherwise.
TEST_F(ThemedTest, NativeStyleChoosesTheThemedPainterWhileTheClassOpens) {
  auto l = rtl::CreateOwned<TcxLookAndFeel>(nullptr);
  l->SetKind(lfFlat);
  const TcxCustomLookAndFeelPainterClass flat = cxPainterClass<TcxFlatLookAndFeelPainter>();
  EXPECT_EQ(l->SelectPainter(tcButton), flat);  // not native
  l->SetNativeStyle(true);
  EXPECT_EQ(l->SelectPainter(tcButton), Themed());
  EXPECT_EQ(l->PainterClass(), Themed());
  EXPECT_EQ(l->SelectPainterForClasses({tcButton, tcScrollBar}), Themed());
  Refuse(tcScrollBar, u"SCROLLBAR");
  EXPECT_EQ(l->SelectPainter(tcScrollBar), flat);
  EXPECT_EQ(l->SelectPainterForClasses({tcButton, tcScrollBar}), flat);
  EXPECT_EQ(l->SelectPainter(tcButton), Themed());
  // Visual styles switched off: the Kind's painter everywhere.
  Fake().Active = false;
  BroadcastThemeChange();
  EXPECT_EQ(l->SelectPainter(tcButton), flat);
  EXPECT_EQ(l->PainterClass(), flat);
  Fake().Active = true;
  BroadcastThemeChange();
}

// A themed scroll bar's thumb is never shorter than the theme's gripper
// with its margins (the larger of its least size and its own size plus
// 4), measured along the bar; 8 without the theme.
TEST_F(ThemedTest, AThemedScrollBarsThumbIsAtLeastTheThemesGripper) {
  auto bar = rtl::CreateOwned<TcxScrollBar>(nullptr);
  EXPECT_EQ(bar->MinThumbSize(), 8);
  bar->LookAndFeel()->SetNativeStyle(true);
  EXPECT_EQ(bar->MinThumbSize(), themetest::kFakePartSize.cx + 4);
  bar->SetKind(gui::sbVertical);
  bar->LookAndFeel()->SetNativeStyle(false);
  bar->LookAndFeel()->SetNativeStyle(true);
  EXPECT_EQ(bar->MinThumbSize(), themetest::kFakePartSize.cy + 4);
  Refuse(tcScrollBar, u"SCROLLBAR");
  bar->LookAndFeel()->SetNativeStyle(false);
  bar->LookAndFeel()->SetNativeStyle(true);
  EXPECT_EQ(bar->MinThumbSize(), 8);
}

}  // namespace
