// The inner list box's container: keys down and up, drags and the wheel
// handed to it first, in its own coordinates; a press on a selected item
// of a multi-select list dragging the container; the search over a
// virtual list's own texts. Container styles in direct access, restored
// to their defaults, and controllers' fonts scaled. The theme routines
// without a theme library (this program registers none). A shown popup
// made again, closed by a posted message, and Escape while it holds the
// mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/framework/Forms.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace foundationreach {

using namespace editors;

// A container that records what it is handed, and may swallow a key.
class TRecordingContainer : public TcxContainer {
  RTL_DECLARE_CLASS(TRecordingContainer, TcxContainer)
 public:
  using TcxContainer::TcxContainer;
  std::vector<std::string> Heard;
  rtl::Word SwallowDown = 0;
  bool Accepts = true;

  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override {
    Heard.push_back("down " + std::to_string(Key));
    if (Key == SwallowDown) Key = 0;
    TcxContainer::KeyDown(Key, Shift);
  }
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override {
    Heard.push_back("up " + std::to_string(Key));
    TcxContainer::KeyUp(Key, Shift);
  }
  void DragOver(rtl::TObject*, rtl::Integer X, rtl::Integer Y, gui::TDragState, bool& Accept) override {
    Heard.push_back("over " + std::to_string(X) + "," + std::to_string(Y));
    Accept = Accepts;
  }
  void DragDrop(rtl::TObject*, rtl::Integer X, rtl::Integer Y) override {
    Heard.push_back("drop " + std::to_string(X) + "," + std::to_string(Y));
  }
};
RTL_IMPLEMENT_CLASS(foundationreach::TRecordingContainer)

class InnerListContainerTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("ReachForm", {100, 100, 400, 400});
    Container = rtl::Create<TRecordingContainer>(Form);
    Container->SetBounds(5, 5, 200, 250);
    Container->SetParent(Form);
    List = rtl::Create<TcxCustomInnerListBox>(Form);
    List->SetBounds(10, 20, 150, 200);
    List->SetParent(Container);
    for (const char* item : {"Alpha", "Beta", "Charlie", "Delta"}) List->Items()->Add(item);
    List->SetContainer(Container);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    List->SetContainer(nullptr);
    Form->Free();
    FoundationTest::TearDown();
  }
  void Key(rtl::Word Vk) {
    win::SendMessageA(List->Handle(), win::WM_KEYDOWN, Vk, 0);
    win::SendMessageA(List->Handle(), win::WM_KEYUP, Vk, 0);
  }
  gui::TForm* Form = nullptr;
  TRecordingContainer* Container = nullptr;
  TcxCustomInnerListBox* List = nullptr;
};

TEST_F(InnerListContainerTest, KeysGoToTheContainerFirstWhichMaySwallowThem) {
  List->SetItemIndex(0);
  Key(win::VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 1);
  Container->SwallowDown = win::VK_DOWN;
  Key(win::VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 1) << "the container took the key";
  // Tab's release is taken from the key before anyone hears it: the dialog
  // has moved the focus on its press.
  Key(win::VK_TAB);
  const std::vector<std::string> heard{"down 40", "up 40", "down 40", "up 40", "down 9", "up 0"};
  EXPECT_EQ(Container->Heard, heard);
}

TEST_F(InnerListContainerTest, DragsReachTheContainerInItsCoordinates) {
  bool accept = false;
  List->DragOver(Form, 3, 4, gui::dsDragMove, accept);
  EXPECT_TRUE(accept);
  Container->Accepts = false;
  List->DragOver(Form, 3, 4, gui::dsDragMove, accept);
  EXPECT_FALSE(accept);
  List->DragDrop(Form, 7, 8);
  const std::vector<std::string> heard{"over 13,24", "over 13,24", "drop 17,28"};
  EXPECT_EQ(Container->Heard, heard);
  // Without a container a drag is nobody's.
  List->SetContainer(nullptr);
  Container->Heard.clear();
  List->DragDrop(Form, 7, 8);
  EXPECT_TRUE(Container->Heard.empty());
}

// A press on a selected item of a multi-select list drags the container and
// keeps the selection; a press elsewhere selects, then drags too.
TEST_F(InnerListContainerTest, APressOnASelectedItemOfAMultiSelectListDragsTheContainer) {
  List->SetMultiSelect(true);
  Settle();
  List->SetSelected(1, true);
  List->SetSelected(2, true);
  Container->SetDragMode(gui::dmAutomatic);
  const TRect item = List->ItemRect(1);
  const win::LPARAM at = win::MAKELPARAM(win::WORD(5), win::WORD(item.top + 2));
  win::SendMessageA(List->Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
  EXPECT_TRUE(Container->Dragging());
  EXPECT_TRUE(List->Selected(1));
  EXPECT_TRUE(List->Selected(2));
  EXPECT_EQ(List->DragMode(), gui::dmManual) << "the list's own mode, as it was";
  Container->EndDrag(false);
  win::SendMessageA(List->Handle(), win::WM_LBUTTONUP, 0, at);
  Settle();
  EXPECT_FALSE(Container->Dragging());
}

// The search over a virtual list reads its texts from OnData.
TEST_F(InnerListContainerTest, TheSearchOfAVirtualListReadsItsTexts) {
  struct TData : rtl::TObject {
    void Get(gui::TWinControl*, rtl::Integer Index, std::string& Text) {
      static const char* const kTexts[] = {"Oak", "Pine", "Poplar", "Yew"};
      Text = kTexts[Index & 3];
    }
  } data;
  List->SetStyle(gui::lbVirtual);
  List->SetCount(4);
  List->SetOnData(gui::TLBGetDataEvent(&data, &TData::Get));
  Settle();
  for (const auto& [key, index] : std::vector<std::pair<char, int>>{{'p', 1}, {'o', 2}, {'z', 2}}) {
    win::SendMessageA(List->Handle(), win::WM_CHAR, win::WPARAM(win::BYTE(key)), 0);
    EXPECT_EQ(List->ItemIndex(), index) << key;
  }
  List->SetOnData({});
}

// A style in direct access is a plain holder of what it is given: every
// value counts as given, and nothing comes from a controller or parent.
TEST_F(InnerListContainerTest, AStyleInDirectAccessHoldsOnlyWhatItIsGiven) {
  auto* controller = rtl::Create<TcxStyleController>(Form);
  controller->Style()->SetColor(gui::clRed);
  controller->Style()->SetHotTrack(false);
  auto* direct = rtl::Create<TcxContainerStyle>(nullptr, cssNormal, nullptr, true);
  const rtl::TFinally freed([&] { direct->Free(); });
  EXPECT_EQ(direct->AssignedValues().Contains(csvColor), true);
  EXPECT_EQ(direct->AssignedValues().Contains(csvShadow), true);
  EXPECT_EQ(direct->Font(), nullptr);
  EXPECT_EQ(direct->TextStyle(), gui::TFontStyles{});
  EXPECT_EQ(direct->BorderColor(), gui::clDefault);
  EXPECT_EQ(direct->Edges(), TcxBorders{});
  EXPECT_FALSE(direct->Shadow());
  EXPECT_TRUE(direct->TransparentBorder());
  direct->SetColor(gui::clYellow);
  direct->SetTextColor(gui::clNavy);
  direct->SetBorderStyle(cbsFlat);
  EXPECT_EQ(direct->Color(), gui::clYellow);
  EXPECT_EQ(direct->TextColor(), gui::clNavy);
  EXPECT_EQ(direct->BorderStyle(), cbsFlat);
  // A font given is held, not copied: the caller keeps it.
  auto* font = rtl::Create<gui::TFont>();
  const rtl::TFinally fontFreed([&] { font->Free(); });
  font->SetStyle({gui::fsBold});
  direct->SetFont(font);
  EXPECT_EQ(direct->Font(), font);
  EXPECT_EQ(direct->TextStyle(), gui::TFontStyles{gui::fsBold});
  // Taken from a controller's style: its values, its font, its text colour.
  direct->Assign(controller->Style());
  EXPECT_EQ(direct->Color(), gui::clRed);
  EXPECT_EQ(direct->Font(), controller->Style()->Font());
  // And a plain style takes a direct one's text colour into its font.
  auto* plain = rtl::Create<TcxStyleController>(Form);
  plain->Style()->Assign(direct);
  EXPECT_EQ(plain->Style()->Font()->Color(), direct->TextColor());
}

// Defaults restored: nothing given any more, a container's colour and font
// its parent's again, a controller's font the default one.
TEST_F(InnerListContainerTest, RestoredDefaultsGiveTheParentsColourAndFontBack) {
  Container->Style()->SetColor(gui::clRed);
  Container->Style()->Font()->SetSize(30);
  EXPECT_FALSE(Container->ParentColor());
  Container->Style()->RestoreDefaults();
  EXPECT_EQ(Container->Style()->AssignedValues(), TcxContainerStyleValues{});
  EXPECT_TRUE(Container->ParentFont());

  auto* controller = rtl::Create<TcxStyleController>(Form);
  auto* fresh = rtl::Create<TcxStyleController>(Form);
  controller->Style()->Font()->SetSize(31);
  controller->Style()->Font()->SetName("Courier New");
  controller->Style()->RestoreDefaults();
  EXPECT_EQ(controller->Style()->Font()->Size(), fresh->Style()->Font()->Size());
  EXPECT_EQ(controller->Style()->Font()->Name(), fresh->Style()->Font()->Name());
  // A state style restores only what it was given.
  Container->Style()->SetColor(gui::clLime);
  Container->Styles()->HotStyle()->SetColor(gui::clRed);
  Container->Styles()->HotStyle()->RestoreDefaults();
  EXPECT_EQ(Container->Styles()->HotStyle()->AssignedValues(), TcxContainerStyleValues{});
  EXPECT_EQ(Container->Style()->Color(), gui::clLime);
}

// A controller's font is scaled once however many containers ask; one
// without a font of its own passes the scale on to its controller.
TEST_F(InnerListContainerTest, AControllersFontIsScaledOnceAndOnlyWhereItIsGiven) {
  auto* base = rtl::Create<TcxStyleController>(Form);
  auto* linked = rtl::Create<TcxStyleController>(Form);
  base->Style()->Font()->SetSize(10);
  linked->Style()->SetStyleController(base);
  ASSERT_FALSE(linked->Style()->AssignedValues().Contains(csvFont));
  linked->ScaleFont(3, 1);
  EXPECT_EQ(base->Style()->Font()->Size(), 30);
  base->ScaleFont(3, 1);
  linked->ScaleFont(3, 1);
  EXPECT_EQ(base->Style()->Font()->Size(), 30);
}

// Without the theme library every routine answers failure and draws nothing.
TEST(ThemeRoutinesWithoutALibrary, AnswerFailure) {
  ASSERT_FALSE(ThemeLibraryLoaded());
  EXPECT_EQ(ThemeEntryPoint(-1), nullptr);
  EXPECT_EQ(ThemeEntryPoint(dxThemeEntryCount), nullptr);
  for (int i = 0; i < dxThemeEntryCount; ++i) EXPECT_EQ(ThemeEntryPoint(i), nullptr) << i;
  const win::HTHEME theme = reinterpret_cast<win::HTHEME>(uintptr_t(0x10));
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  const rtl::TFinally deleted([&] { win::DeleteDC(dc); });
  win::RECT r{0, 0, 10, 10}, content{1, 2, 3, 4};
  win::SIZE size{5, 6};
  win::HRGN region = nullptr;
  win::WCHAR name[8] = {u'x'};
  EXPECT_EQ(OpenThemeData(nullptr, u"Button"), nullptr);
  EXPECT_EQ(CloseThemeData(theme), win::E_FAIL);
  EXPECT_EQ(DrawThemeBackground(theme, dc, 1, 1, &r), win::E_FAIL);
  EXPECT_EQ(DrawThemeText(theme, dc, 1, 1, std::string("Text"), -1, 0, 0, &r), win::E_FAIL);
  EXPECT_EQ(GetThemeBackgroundContentRect(theme, dc, 1, 1, &r, &content), win::E_FAIL);
  EXPECT_EQ(GetThemePartSize(theme, dc, 1, 1, win::TS_TRUE, &size), win::E_FAIL);
  EXPECT_EQ(GetThemeBackgroundRegion(theme, dc, 1, 1, &r, &region), win::E_FAIL);
  EXPECT_EQ(DrawThemeEdge(theme, dc, 1, 1, &r, 0, 0, nullptr), win::E_FAIL);
  EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(theme, 1, 1));
  win::COLORREF color = 7;
  EXPECT_EQ(GetThemeColor(theme, 1, 1, win::TMT_COLOR, &color), win::E_FAIL);
  EXPECT_FALSE(IsThemeActive());
  EXPECT_EQ(GetCurrentThemeName(name, 8, nullptr, 0, nullptr, 0), win::E_FAIL);
  EXPECT_EQ(DrawThemeParentBackground(nullptr, dc, &r), win::E_FAIL);
  // What the caller handed in is left as it was.
  EXPECT_EQ(content, (win::RECT{1, 2, 3, 4}));
  EXPECT_EQ(size, (win::SIZE{5, 6}));
  EXPECT_EQ(region, nullptr);
  EXPECT_EQ(color, 7u);
  EXPECT_EQ(name[0], u'x');
}

// Shares of the system colours far past 100 % mix to white or black, not
// wrapping round (the channels' sum overflowed int).
TEST(SystemLightMix, SharesOfAnySizeMixByTheFormula) {
  EXPECT_EQ(SystemLightMix(INT_MAX, INT_MAX, INT_MAX), SystemLightMix(100000, 100000, 100000));
  EXPECT_EQ(gui::ColorToRGB(SystemLightMix(INT_MAX, INT_MAX, INT_MAX)), 0xFFFFFFu);
  EXPECT_EQ(gui::ColorToRGB(SystemLightMix(INT_MIN, INT_MIN, INT_MIN)), 0u);
  // The suite's own mix of the same colours likewise.
  EXPECT_EQ(gui::ColorToRGB(MixSystemColors(INT_MAX, INT_MAX, INT_MAX)), 0xFFFFFFu);
  EXPECT_EQ(gui::ColorToRGB(MixSystemColors(INT_MIN, INT_MIN, INT_MIN)), 0u);
  // Against the formula in floating point (exact at these sizes): shares of
  // opposite signs cancel past +-100000 % as they do within it.
  const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE), highlight = win::GetSysColor(win::COLOR_HIGHLIGHT),
                      window = win::GetSysColor(win::COLOR_WINDOW);
  const auto model = [&](int f, int h, int w) {
    const auto channel = [&](int shift) {
      const auto share = [&](win::COLORREF c, int pct) { return std::round(double((c >> shift) & 0xFF) * pct / 100.0); };
      return win::COLORREF(std::clamp(share(face, f) + share(highlight, h) + share(window, w), 0.0, 255.0)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
  };
  const int shares[][3] = {{-2, 30, 72},         {14, 44, 40},        {200000, -150000, 0}, {-150000, 0, 200000},
                           {INT_MAX, INT_MIN, 0}, {INT_MIN, 0, INT_MAX}, {1000000, -1000000, 1000000}, {50, 50, -33},
                           {150000, -4000000, 0}, {-150000, 4000000, 0}, {0, -150000, 100000000}};
  for (const auto& s : shares) {
    SCOPED_TRACE(testing::Message() << s[0] << ", " << s[1] << ", " << s[2]);
    EXPECT_EQ(gui::ColorToRGB(SystemLightMix(s[0], s[1], s[2])), model(s[0], s[1], s[2]));
    EXPECT_EQ(gui::ColorToRGB(MixSystemColors(s[0], s[1], s[2])), model(s[0], s[1], s[2]));
  }
}

// The radio glyphs' mask: the glyph's size, the round glyph opaque (black)
// and its corners clear (white).
TEST(RadioButtonImages, TheMaskIsTheRoundGlyph) {
  TcxRadioButtonImageList* images = GetRadioButtonImages();
  ASSERT_NE(images, nullptr);
  gui::TBitmap* mask = images->GlyphMask();
  ASSERT_NE(mask, nullptr);
  const win::SIZE size = images->ImageSize();
  ASSERT_EQ(mask->Width(), size.cx);
  ASSERT_EQ(mask->Height(), size.cy);
  EXPECT_TRUE(mask->Monochrome());
  EXPECT_EQ(mask->Canvas()->Pixels(size.cx / 2, size.cy / 2), gui::clBlack);
  EXPECT_EQ(mask->Canvas()->Pixels(0, 0), gui::clWhite);
  EXPECT_EQ(mask->Canvas()->Pixels(size.cx - 1, size.cy - 1), gui::clWhite);
}

class PopupReachTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("PopupReachForm", {100, 100, 500, 400});
    Owner = NewControl(Form, "Owner", {20, 20, 140, 41});
    Form->Show();
    Settle();
    Popup = rtl::Create<TcxCustomPopupWindow>(Owner);
    Popup->SetTakesFocus(false);  // a focus-taking one runs a loop of its own
    Popup->SetAdjustable(false);
    Popup->SetBounds(0, 0, 120, 80);
    Popup->SetAnchorBounds(Owner->BoundsRect());
    Popup->Popup(nullptr);
    Settle();
  }
  void TearDown() override {
    Popup->Free();
    Form->Free();
    FoundationTest::TearDown();
  }
  gui::TForm* Form = nullptr;
  fwtest::TTestControl* Owner = nullptr;
  TcxCustomPopupWindow* Popup = nullptr;
};

// One free notification link serves every field of a popup that holds the
// same control: a focused control or an anchor parent set to the owner and
// then to nothing leaves the owner's link, and the popup still hears the
// owner go (it read the freed owner when it was freed itself).
TEST_F(PopupReachTest, TheOwnerGoneIsForgottenWhateverOtherFieldHeldIt) {
  for (int field = 0; field < 2; ++field) {
    SCOPED_TRACE(field == 0 ? "focused control" : "anchor parent");
    auto* owner = NewControl(Form, field == 0 ? "FocusedOwner" : "AnchorOwner", {20, 60, 140, 81});
    auto* popup = rtl::Create<TcxCustomPopupWindow>(owner);
    if (field == 0) {
      popup->SetPopupFocusedControl(owner);
      popup->SetPopupFocusedControl(nullptr);
    } else {
      popup->SetAnchorParent(owner);
      popup->SetAnchorParent(nullptr);
    }
    owner->Free();
    EXPECT_EQ(popup->OwnerControl(), nullptr);
    popup->Free();
  }
}

// Another kind of window for a shown popup: it closes, is made again and
// opens again.
TEST_F(PopupReachTest, AShownPopupMadeAgainOpensAgain) {
  ASSERT_TRUE(IsShownPopup(Popup));
  Popup->SetFollowTopmost(!Popup->FollowTopmost());
  Settle();
  EXPECT_TRUE(IsShownPopup(Popup));
  EXPECT_TRUE(Popup->HandleAllocated() && win::IsWindowVisible(Popup->Handle()));
}

// A close posted closes when its message comes, not before.
TEST_F(PopupReachTest, APostedCloseClosesWhenItsMessageComes) {
  Popup->PostCloseUp();
  EXPECT_TRUE(IsShownPopup(Popup));
  Settle();
  EXPECT_FALSE(IsShownPopup(Popup));
}

// Escape while the popup holds the mouse only ends the hold.
TEST_F(PopupReachTest, EscapeWhileThePopupHoldsTheMouseEndsOnlyTheHold) {
  gui::SetCaptureControl(Popup);
  ASSERT_EQ(win::GetCapture(), Popup->Handle());
  win::SendMessageA(Popup->Handle(), win::WM_KEYDOWN, win::VK_ESCAPE, 0);
  EXPECT_EQ(win::GetCapture(), nullptr);
  EXPECT_TRUE(IsShownPopup(Popup));
}

}  // namespace foundationreach
