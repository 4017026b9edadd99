// The suite's radio button on the headless display: the glyph's place and
// colours in each state, the caption's place, embossed when disabled, the
// focus rectangle, the right-hand glyph, the parent's image through a
// transparent button, sibling exclusion, clicks by mouse and keyboard, the
// popup menu property and what is streamed.
#include <gtest/gtest.h>

#include <map>

#include "editors/cxRadioGroup.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Painting.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/support/FreeOnEvent.h"

namespace fdtest {

// A parent painted as a checkerboard of red and yellow pixels, so what it
// shows through a control can be told from anything the control paints.
class TPatternedParent : public fwtest::TTestControl {
  RTL_DECLARE_CLASS(TPatternedParent, fwtest::TTestControl)
 public:
  explicit TPatternedParent(rtl::TComponent* AOwner) : fwtest::TTestControl(AOwner) {}
  static win::COLORREF At(int X, int Y) { return (X + Y) % 2 ? 0x0000FF : 0x00FFFF; }
  // Painted into a child's background, the parent frees itself (and its
  // children) once.
  bool FreeOnCopy = false;

 protected:
  void Paint() override {
    if (FreeOnCopy && ControlState().Contains(gui::csPaintCopy)) {
      FreeOnCopy = false;
      Free();
      return;
    }
    win::HDC dc = Canvas()->Handle();
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) win::SetPixel(dc, x, y, At(x, y));
  }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TPatternedParent)

namespace {

using namespace editors;
using fdtest::TPatternedParent;

struct TClicks : rtl::TObject {
  std::vector<std::string> Of;
  void Clicked(rtl::TObject* Sender) { Of.push_back(static_cast<gui::TControl*>(Sender)->Name()); }
};

class RadioButtonTest : public fdtest::DistinctColoursTest {
 protected:
  void SetUp() override {
    DistinctColoursTest::SetUp();
    FForm = NewForm("RadioForm", {100, 100, 400, 300});
    FParent = rtl::Create<TPatternedParent>(FForm);
    FParent->SetName("Pattern");
    FParent->SetBoundsRect({10, 10, 210, 110});
    FParent->SetParent(FForm);
    FOther = NewControl(FForm, "Other", {10, 120, 210, 160});
    A = Button(FParent, "A", "RAW", {8, 8, 57, 25});
    B = Button(FParent, "B", "JPG", {70, 8, 119, 25});
    C = Button(FOther, "C", "PNG", {8, 8, 57, 25});
    C->SetChecked(true);
    FForm->Show();
    Shoot();
  }
  void TearDown() override {
    FForm->Free();
    DistinctColoursTest::TearDown();
  }

  TcxRadioButton* Button(gui::TWinControl* Parent, const char* Name, const char* Caption, TRect Bounds) {
    auto* b = rtl::Create<TcxRadioButton>(FForm);
    b->SetName(Name);
    b->SetCaption(Caption);
    b->SetBoundsRect(Bounds);
    b->SetTransparent(true);
    b->SetParent(Parent);
    b->SetOnClick(rtl::TNotifyEvent(&FClicks, &TClicks::Clicked));
    return b;
  }

  // Everything pending painted, then the screen as shown.
  void Shoot() {
    Settle();
    win::RedrawWindow(FForm->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    FScreen = Display->ReadScreen();
  }
  // A control's pixel as a COLORREF.
  win::COLORREF Pixel(gui::TControl* c, int x, int y) const {
    const win::POINT p = At(c, x, y);
    const uint32_t v = FScreen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)];
    return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
  }
  // The columns and rows of a control's area (x0..x1, y0..y1) whose pixels
  // differ from the parent's pattern: the caption's ink.
  TRect InkBox(TcxRadioButton* b, int x0, int y0, int x1, int y1, win::COLORREF Only = win::CLR_INVALID) const {
    TRect box{1000, 1000, -1, -1};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const win::COLORREF c = Pixel(b, x, y);
        const bool ink = Only == win::CLR_INVALID ? c != TPatternedParent::At(b->Left() + x, b->Top() + y) : c == Only;
        if (!ink) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    return box;
  }
  // The glyph's outer ring (left middle) and body colours, expected from
  // the shared glyphs' colour map of the state.
  void ExpectGlyph(TcxRadioButton* b, TcxPainterButtonState State, bool Checked, bool Focused, const char* What) {
    uint32_t map[7];
    TcxRadioButtonImageList::FillRadioColorMap(map, lfUltraFlat, State, Checked, Focused, false);
    const auto rgb = [](uint32_t dib) { return win::COLORREF((dib & 0xFF) << 16 | (dib & 0xFF00) | (dib >> 16 & 0xFF)); };
    const TRect g = b->GlyphRect();
    EXPECT_EQ(Pixel(b, g.left, g.top + 6), rgb(map[1])) << What << ": ring";
    EXPECT_EQ(Pixel(b, g.left + 3, g.top + 6), rgb(map[5])) << What << ": body";
    EXPECT_EQ(Pixel(b, g.left + 6, g.top + 6), rgb(map[Checked ? 6 : 5])) << What << ": middle";
  }

  gui::TForm* FForm = nullptr;
  TPatternedParent* FParent = nullptr;
  fwtest::TTestControl* FOther = nullptr;
  TcxRadioButton *A = nullptr, *B = nullptr, *C = nullptr;
  TClicks FClicks;
  std::vector<uint32_t> FScreen;
};

TEST_F(RadioButtonTest, GlyphAndCaptionSitWhereTheyShould) {
  // A 49 x 17 button: the 13 x 13 glyph at x = 1, top (17 - 13) div 2.
  EXPECT_EQ(A->GlyphRect(), (TRect{1, 2, 14, 15}));
  ExpectGlyph(A, pbsNormal, false, false, "normal");
  // The caption drawn as DrawText draws it 5 pixels right of the glyph in a
  // rectangle lifted by one pixel.
  fdtest::TPixelBitmap expected(49, 17, 0xFFFFFF);
  win::HDC dc = expected.Bitmap()->Canvas()->Handle();
  win::HGDIOBJ old = win::SelectObject(dc, A->Font()->Handle());
  win::SetBkMode(dc, win::TRANSPARENT);
  win::SetTextColor(dc, 0);
  win::RECT r{19, -1, 49, 17};
  win::DrawTextA(dc, "RAW", 3, &r, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
  win::SelectObject(dc, old);
  int differ = 0, ink = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 14; x < 49; ++x) {
      const bool wanted = expected.At(x, y) == 0;
      ink += wanted;
      differ += wanted != (Pixel(A, x, y) == fdtest::RGBOf(A->Font()->Color()));
    }
  EXPECT_GT(ink, 10);
  EXPECT_EQ(differ, 0);
}

TEST_F(RadioButtonTest, TheGlyphFollowsTheButtonsState) {
  const win::POINT over = At(A, 30, 8), away = At(FOther, 150, 30);
  // Hot under the mouse.
  Display->InjectMouseMove(over.x, over.y);
  Shoot();
  EXPECT_EQ(A->ButtonState(), 1);
  ExpectGlyph(A, pbsHot, false, false, "hot");
  // Shift held: the normal glyph.
  Display->InjectKeyDown(win::VK_SHIFT);
  Display->InjectMouseMove(over.x + 1, over.y);
  Shoot();
  EXPECT_EQ(A->ButtonState(), 2);
  ExpectGlyph(A, pbsNormal, false, false, "shift");
  Display->InjectKeyUp(win::VK_SHIFT);
  Display->InjectMouseMove(over.x, over.y);
  Shoot();
  ExpectGlyph(A, pbsHot, false, false, "hot again");
  // Pressed while the button holds the mouse, hot when it is dragged off.
  Display->InjectMouseDown(over.x, over.y);
  Shoot();
  EXPECT_EQ(A->ButtonState(), 3);
  ExpectGlyph(A, pbsPressed, false, true, "pressed");
  Display->InjectMouseMove(away.x, away.y);
  Shoot();
  EXPECT_EQ(A->ButtonState(), 1);
  Display->InjectMouseUp(away.x, away.y);
  Display->AdvanceClock(20);
  Shoot();
  EXPECT_EQ(A->ButtonState(), 2);
  EXPECT_FALSE(A->Checked());  // released elsewhere: no click
  // Left: normal again, and nothing tracks it any more.
  EXPECT_FALSE(IsMouseTracked(A));
  // Disabled.
  A->SetEnabled(false);
  Shoot();
  EXPECT_EQ(A->ButtonState(), 0);
  ExpectGlyph(A, pbsDisabled, false, false, "disabled");
}

// A system colour change repaints the button: its glyph shows the new
// colours without anything else asking for a paint.
TEST_F(RadioButtonTest, ASystemColourChangeRepaintsTheGlyph) {
  ExpectGlyph(A, pbsNormal, false, false, "before");
  {
    fdtest::TSysColorScope colours;
    colours.Set({{win::COLOR_WINDOW, win::RGB(250, 240, 10)}, {win::COLOR_BTNSHADOW, win::RGB(10, 120, 240)}});
    Shoot();
    ExpectGlyph(A, pbsNormal, false, false, "changed");
    ExpectGlyph(C, pbsNormal, true, false, "changed, checked");
  }
  Shoot();
  ExpectGlyph(A, pbsNormal, false, false, "back");
}

// Without the application's own enter and leave (raw dispatching only),
// the mouse-tracking timer alone ends the hot state within its tick.
TEST_F(RadioButtonTest, TheTrackingTimerEndsTheHotStateOnItsOwn) {
  Display->SetAutoAdvance(false);
  const win::POINT over = At(A, 30, 8), away = At(FOther, 150, 30);
  Display->InjectMouseMove(over.x, over.y);
  Drain();
  EXPECT_EQ(A->ButtonState(), 1);
  EXPECT_TRUE(IsMouseTracked(A));
  Display->InjectMouseMove(away.x, away.y);
  Drain();
  EXPECT_EQ(A->ButtonState(), 1);
  Display->AdvanceClock(10);
  Drain();
  EXPECT_EQ(A->ButtonState(), 2);
  EXPECT_FALSE(IsMouseTracked(A));
}

TEST_F(RadioButtonTest, ADisabledCaptionIsEmbossed) {
  const TRect before = InkBox(A, 14, 0, 49, 17);
  A->SetEnabled(false);
  Shoot();
  const TRect highlight = InkBox(A, 14, 0, 49, 17, fdtest::RGBOf(gui::clBtnHighlight));
  const TRect shadow = InkBox(A, 14, 0, 49, 17, fdtest::RGBOf(gui::clBtnShadow));
  EXPECT_EQ(shadow, before);
  EXPECT_EQ(highlight.left, shadow.left + 1);
  EXPECT_EQ(highlight.top, shadow.top + 1);
}

TEST_F(RadioButtonTest, FocusShowsTheRectangleOnlyAroundACaption) {
  A->SetFocus();
  Shoot();
  EXPECT_TRUE(A->Checked());  // entered: checked
  ExpectGlyph(A, pbsNormal, true, true, "focused");
  // The dotted rectangle one pixel around the text's cell, one more below:
  // the cell starts at 19 and, centred in (19, -1, 49, 17), at row 1.
  fdtest::TPixelBitmap probe(1, 1);
  win::HDC dc = probe.Bitmap()->Canvas()->Handle();
  const win::HGDIOBJ old = win::SelectObject(dc, A->Font()->Handle());
  win::SIZE text;
  win::GetTextExtentPoint32A(dc, "RAW", 3, &text);
  win::SelectObject(dc, old);
  const int top = -1 + (18 - text.cy) / 2;
  EXPECT_EQ(InkBox(A, 14, 0, 49, 17), (TRect{18, top - 1, 19 + text.cx + 1, std::min(17, top + text.cy + 2)}));
  // Without a caption nothing but the glyph shows.
  B->SetCaption("");
  B->SetFocus();
  Shoot();
  EXPECT_EQ(InkBox(B, 14, 0, 49, 17), (TRect{1000, 1000, -1, -1}));
  ExpectGlyph(B, pbsNormal, true, true, "focused without caption");
}

TEST_F(RadioButtonTest, LeftJustifiedTheGlyphIsFlushRight) {
  A->SetAlignment(gui::taLeftJustify);
  A->SetFocus();
  Shoot();
  EXPECT_EQ(A->GlyphRect(), (TRect{36, 2, 49, 15}));
  ExpectGlyph(A, pbsNormal, true, true, "right-hand glyph");
  // Caption (2 pixels in) and focus rectangle stay left of the glyph.
  EXPECT_EQ(InkBox(A, 0, 0, 36, 17, fdtest::RGBOf(A->Font()->Color())).left, 2);
  const TRect box = InkBox(A, 0, 0, 36, 17);
  EXPECT_EQ(box.left, 1);
  EXPECT_LE(box.right, 36);
  for (int y = 0; y < 17; ++y)
    EXPECT_EQ(Pixel(A, 35, y), TPatternedParent::At(A->Left() + 35, A->Top() + y)) << y;
}

// Wrapped, a left-justified caption keeps 2 pixels from the left and 6 from
// the glyph on its right, and breaks into lines between its words.
TEST_F(RadioButtonTest, AWrappedCaptionLeftOfTheGlyphKeepsItsMargins) {
  A->SetBoundsRect({8, 8, 57, 48});
  A->SetAlignment(gui::taLeftJustify);
  A->SetWordWrap(true);
  A->SetCaption("RAW RAW");
  Shoot();
  const TRect g = A->GlyphRect();
  EXPECT_EQ(g.right, 49 - 0);
  const TRect ink = InkBox(A, 0, 0, g.left, 40, fdtest::RGBOf(A->Font()->Color()));
  EXPECT_EQ(ink.left, 2);
  EXPECT_LE(ink.right, g.left - 6);
  const TRect oneLine = [&] {
    A->SetWordWrap(false);
    A->SetCaption("RAW");
    Shoot();
    return InkBox(A, 0, 0, g.left, 40, fdtest::RGBOf(A->Font()->Color()));
  }();
  EXPECT_GT(ink.bottom - ink.top, 2 * (oneLine.bottom - oneLine.top)) << "two lines";
}

TEST_F(RadioButtonTest, TheParentShowsThroughATransparentButton) {
  // A windowed sibling below the button and partly under it shows too.
  auto* under = NewControl(FForm, "Under", {60, 4, 75, 30});
  under->SetParent(FParent);
  under->SetColor(gui::clLime);
  B->BringToFront();
  Shoot();
  const auto pattern = [&](TcxRadioButton* b, int x, int y) { return TPatternedParent::At(b->Left() + x, b->Top() + y); };
  const TRect g = A->GlyphRect();
  // The glyph's corners, the caption's background and the button's edges.
  for (const auto& [x, y] : {std::pair{g.left, g.top}, {g.right - 1, g.top}, {g.left, g.bottom - 1},
                             {g.right - 1, g.bottom - 1}, {0, 0}, {48, 16}, {47, 1}, {0, 8}})
    EXPECT_EQ(Pixel(A, x, y), pattern(A, x, y)) << x << "," << y;
  EXPECT_EQ(Pixel(B, 0, 0), fdtest::RGBOf(gui::clLime));
  EXPECT_EQ(Pixel(B, 4, 0), fdtest::RGBOf(gui::clLime));
  EXPECT_EQ(Pixel(B, 5, 0), pattern(B, 5, 0));
  // Not transparent: the button's own colour around glyph and caption.
  A->SetTransparent(false);
  A->SetColor(gui::clAqua);
  Shoot();
  EXPECT_EQ(Pixel(A, 0, 0), fdtest::RGBOf(gui::clAqua));
  EXPECT_EQ(Pixel(A, g.left, g.top), fdtest::RGBOf(gui::clAqua));
  EXPECT_EQ(Pixel(A, 48, 16), fdtest::RGBOf(gui::clAqua));
}

// The parent painted under a transparent button may free itself, and the
// button with it: the button's painting ends there.
TEST_F(RadioButtonTest, AButtonFreedWhileItsParentPaintsUnderItIsLeftAlone) {
  const rtl::TObjectWatch alive(A);
  FParent->FreeOnCopy = true;
  win::InvalidateRect(A->Handle(), nullptr, true);
  Shoot();
  EXPECT_FALSE(alive.Alive());
  FParent = nullptr;
  A = B = nullptr;
}

TEST_F(RadioButtonTest, AClickChecksItAndUnchecksItsOwnParentsButtonsOnly) {
  B->SetChecked(true);
  FClicks.Of.clear();
  Click(A, 20, 8);
  Shoot();
  EXPECT_TRUE(A->Checked());
  EXPECT_FALSE(B->Checked());
  EXPECT_TRUE(C->Checked());  // another parent's
  EXPECT_EQ(FClicks.Of, std::vector<std::string>{"A"});
  ExpectGlyph(A, pbsHot, true, true, "clicked");
  ExpectGlyph(B, pbsNormal, false, false, "unchecked");
  // Clicking a checked button again changes nothing and clicks nothing.
  FClicks.Of.clear();
  Click(A, 20, 8);
  EXPECT_TRUE(A->Checked());
  EXPECT_TRUE(FClicks.Of.empty());
}

TEST_F(RadioButtonTest, EnteringByTheKeyboardChecksAndClicksOnce) {
  A->SetChecked(true);
  B->SetTabStop(true);  // as the main window's buttons all are
  A->SetFocus();
  Settle();
  FClicks.Of.clear();
  Display->InjectKey(win::VK_TAB);
  Settle();
  ASSERT_TRUE(B->Focused());
  EXPECT_TRUE(B->Checked());
  EXPECT_FALSE(A->Checked());
  EXPECT_EQ(FClicks.Of, std::vector<std::string>{"B"});
}

// A button its own mouse or context-menu handler frees is not touched after
// it (its look followed the mouse there, its menu would show), and the other
// buttons go on clicking.
TEST_F(RadioButtonTest, AButtonFreedByItsOwnMouseHandlerIsNotTouchedAfterIt) {
  using TFreeing = testsupport::TFreeOnEvent<TcxRadioButton>;
  struct TCase {
    const char* Name;
    void (*Arm)(TcxRadioButton*, TFreeing&);
  };
  const TCase cases[] = {
      {"down", [](TcxRadioButton* b, TFreeing& f) { b->SetOnMouseDown(f.Handler<gui::TMouseEvent>()); }},
      {"up", [](TcxRadioButton* b, TFreeing& f) { b->SetOnMouseUp(f.Handler<gui::TMouseEvent>()); }},
      {"move", [](TcxRadioButton* b, TFreeing& f) { b->SetOnMouseMove(f.Handler<gui::TMouseMoveEvent>()); }},
      {"enter", [](TcxRadioButton* b, TFreeing& f) { b->SetOnMouseEnter(f.Handler<rtl::TNotifyEvent>()); }},
      {"leave", [](TcxRadioButton* b, TFreeing& f) { b->SetOnMouseLeave(f.Handler<rtl::TNotifyEvent>()); }},
      {"context popup",
       [](TcxRadioButton* b, TFreeing& f) { b->SetOnContextPopup(f.Handler<gui::TContextPopupEvent>()); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TcxRadioButton* d = Button(FOther, "D", "TIF", {70, 8, 119, 25});
    TFreeing freeing(d);
    c.Arm(d, freeing);
    Shoot();
    const win::POINT p = At(d, 20, 8);
    const win::POINT away = At(FOther, 150, 30);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseDown(p.x, p.y);
    Display->InjectMouseUp(p.x, p.y);
    Display->InjectClick(p.x, p.y, win::display::mbRight);
    Display->InjectMouseMove(away.x, away.y);
    Shoot();
    EXPECT_EQ(freeing.Freed(), 1);
    FClicks.Of.clear();
    Click(A, 20, 8);
    EXPECT_EQ(FClicks.Of, std::vector<std::string>{"A"});
    A->SetChecked(false);
  }
}

TEST_F(RadioButtonTest, PopupMenuIsAMenuOrNothing) {
  auto* menu = rtl::Create<gui::TPopupMenu>(FForm);
  A->SetPopupMenu(FParent);  // not a menu
  EXPECT_EQ(A->PopupMenu(), nullptr);
  A->SetPopupMenu(menu);
  EXPECT_EQ(A->PopupMenu(), menu);
  menu->Free();
  EXPECT_EQ(A->PopupMenu(), nullptr);
  // A menu of no owner that the framework's own field holds too: cleared
  // here, the link stays for that field, which forgets the menu when it goes.
  auto* shared = rtl::Create<gui::TPopupMenu>(nullptr);
  A->gui::TControl::SetPopupMenu(shared);
  A->SetPopupMenu(shared);
  A->SetPopupMenu(nullptr);
  shared->Free();
  EXPECT_EQ(A->gui::TControl::GetPopupMenu(), nullptr);
}

// A key that is a shortcut of the button's popup menu runs the menu's item
// and is spent there: the focused button is not clicked.
TEST_F(RadioButtonTest, APopupMenuShortcutRunsItsItem) {
  auto* menu = rtl::Create<gui::TPopupMenu>(FForm);
  auto* item = rtl::Create<gui::TMenuItem>(menu);
  item->SetCaption("Mark");
  item->SetName("Mark");
  item->SetShortCut(gui::ShortCut('M', gui::TShiftState{gui::ssCtrl}));
  item->SetOnClick(rtl::TNotifyEvent(&FClicks, &TClicks::Clicked));
  menu->Items()->Add(item);
  A->SetPopupMenu(menu);
  A->SetFocus();
  Settle();
  FClicks.Of.clear();
  Display->InjectKeyDown(win::VK_CONTROL);
  Display->InjectKey('M');
  Display->InjectKeyUp(win::VK_CONTROL);
  Settle();
  EXPECT_EQ(FClicks.Of, std::vector<std::string>{"Mark"});
  EXPECT_TRUE(A->Focused());
}

TEST_F(RadioButtonTest, OnlyWhatIsSetIsStreamed) {
  auto s = rtl::CreateOwned<rtl::TMemoryStream>();
  s->WriteComponent(A);
  std::string text = rtl::ObjectBinaryToText(std::string_view(static_cast<const char*>(s->Memory()), size_t(s->Size())));
  EXPECT_NE(text.find("Transparent = True"), std::string::npos) << text;
  EXPECT_EQ(text.find("LookAndFeel"), std::string::npos) << text;
  EXPECT_EQ(text.find("ParentBackground"), std::string::npos) << text;
  A->LookAndFeel()->SetKind(lfFlat);
  s->Clear();
  s->WriteComponent(A);
  text = rtl::ObjectBinaryToText(std::string_view(static_cast<const char*>(s->Memory()), size_t(s->Size())));
  EXPECT_NE(text.find("LookAndFeel.Kind = lfFlat"), std::string::npos) << text;
  // The flat painter's glyph now.
  Shoot();
  uint32_t map[7];
  TcxRadioButtonImageList::FillRadioColorMap(map, lfFlat, pbsNormal, false, false, false);
  EXPECT_EQ(Pixel(A, A->GlyphRect().left, A->GlyphRect().top + 6),
            win::COLORREF((map[1] & 0xFF) << 16 | (map[1] & 0xFF00) | (map[1] >> 16 & 0xFF)));
}

}  // namespace
