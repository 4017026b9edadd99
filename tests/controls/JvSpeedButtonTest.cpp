// The speed button as the main window has it (23 by 21, classic raised
// frame, a 16 by 16 glyph, no caption): pixels, clicks from real mouse
// input, auto-repeat on the virtual clock, groups and accelerators.
#include <gtest/gtest.h>

#include <functional>

#include "ExtendedControlsFixture.h"
#include "support/FreeOnEvent.h"
#include "controls/JvSpeedButton.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/UxTheme.h"

using namespace controls;

namespace {

class TClicks : public rtl::TObject {
 public:
  int Count = 0;
  void Click(rtl::TObject*) { ++Count; }
};

class SpeedButtonTest : public ectest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Form = rtl::Create<gui::TForm>(gui::Application);
    Form->SetBounds(100, 100, 200, 150);
    Button = NewButton(10, 10);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    ControlTest::TearDown();
  }
  TJvSpeedButton* NewButton(int x, int y) {
    auto* b = rtl::Create<TJvSpeedButton>(Form);
    b->SetParent(Form);
    b->SetBounds(x, y, 23, 21);
    gui::TBitmap* glyph = rtl::Create<gui::TBitmap>();
    glyph->SetPixelFormat(gui::pf32bit);
    glyph->SetSize(16, 16);
    glyph->Canvas()->Brush()->SetColor(gui::clRed);
    glyph->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
    glyph->Canvas()->SetPixels(0, 15, gui::clFuchsia);
    b->SetGlyph(glyph);
    glyph->Free();
    b->SetOnClick(rtl::TNotifyEvent(&Clicks, &TClicks::Click));
    return b;
  }
  // Paints the button into a bitmap of its size; a pixel of that.
  gui::TColor Px(int x, int y) {
    gui::TBitmap* shot = rtl::Create<gui::TBitmap>();
    shot->SetPixelFormat(gui::pf24bit);
    shot->SetSize(23, 21);
    Button->Perform(win::WM_PAINT, win::WPARAM(shot->Canvas()->Handle()), 0);
    const gui::TColor c = shot->Canvas()->Pixels(x, y);
    shot->Free();
    return c;
  }
  // Where the (red) glyph was drawn: the top-left corner of its red pixels.
  gui::TPoint GlyphOrigin() {
    gui::TBitmap* shot = rtl::Create<gui::TBitmap>();
    shot->SetPixelFormat(gui::pf24bit);
    shot->SetSize(Button->Width(), Button->Height());
    Button->Perform(win::WM_PAINT, win::WPARAM(shot->Canvas()->Handle()), 0);
    gui::TPoint origin{-1, -1};
    for (int y = 0; y < shot->Height(); ++y)
      for (int x = 0; x < shot->Width(); ++x)
        if (shot->Canvas()->Pixels(x, y) == gui::clRed) {
          if (origin.x < 0 || x < origin.x) origin.x = x;
          if (origin.y < 0) origin.y = y;
        }
    shot->Free();
    return origin;
  }
  void Press(int x, int y) {
    const win::POINT p = At(Button, x, y);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseDown(p.x, p.y);
    Settle();
  }
  void Release(int x, int y) {
    const win::POINT p = At(Button, x, y);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseUp(p.x, p.y);
    Settle();
  }

  gui::TForm* Form = nullptr;
  TJvSpeedButton* Button = nullptr;
  TClicks Clicks;
};

gui::TColor Channels(gui::TColor c, int delta) {
  const win::COLORREF v = gui::ColorToRGB(c);
  auto ch = [delta](int x) { return std::clamp(x + delta, 0, 255); };
  return gui::TColor(ch(v & 0xFF) | ch((v >> 8) & 0xFF) << 8 | ch((v >> 16) & 0xFF) << 16);
}

TEST_F(SpeedButtonTest, MainWindowButtonFrameAndGlyphPlace) {
  const gui::TColor face = gui::TColor(gui::ColorToRGB(gui::clBtnFace));
  const gui::TColor frame = gui::TColor(gui::ColorToRGB(gui::clWindowFrame));
  const struct {
    int X, Y;
    gui::TColor Expected;
  } cases[] = {
      {11, 0, Channels(face, 64)}, {0, 10, Channels(face, 64)},  {11, 20, frame}, {22, 10, frame},
      {11, 1, face},               {1, 10, face},                {21, 10, Channels(face, -64)},
      {11, 19, Channels(face, -64)}, {3, 2, gui::clRed},         {18, 17, gui::clRed},
      {3, 17, face},  // the keyed corner of the glyph
  };
  for (const auto& c : cases) EXPECT_EQ(Px(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
  EXPECT_EQ(GlyphOrigin(), (gui::TPoint{3, 2}));
  Press(11, 10);
  EXPECT_EQ(Button->State(), sbsDown);
  EXPECT_EQ(GlyphOrigin(), (gui::TPoint{4, 3}));
  Release(11, 10);
}

TEST_F(SpeedButtonTest, ClicksCountOnlyReleasesOnTheButton) {
  const struct {
    int X, Y, Clicks;
  } cases[] = {{11, 10, 1}, {23, 10, 0}, {11, 21, 1}, {-1, 5, 0}};
  for (const auto& c : cases) {
    Clicks.Count = 0;
    Press(5, 5);
    Release(c.X, c.Y);
    EXPECT_EQ(Clicks.Count, c.Clicks) << c.X << "," << c.Y;
    EXPECT_EQ(Button->State(), sbsUp);
  }
}

TEST_F(SpeedButtonTest, AutoRepeatWhileHeld) {
  Button->SetAllowTimer(true);
  Display->SetAutoAdvance(false);
  Press(5, 5);
  ASSERT_NE(Button->RepeatTimer(), nullptr);
  Display->AdvanceClock(499);
  gui::Application->ProcessMessages();
  EXPECT_EQ(Clicks.Count, 0);
  Display->AdvanceClock(2);
  gui::Application->ProcessMessages();
  EXPECT_EQ(Clicks.Count, 1);
  for (int i = 0; i < 3; ++i) {
    Display->AdvanceClock(100);
    gui::Application->ProcessMessages();
  }
  EXPECT_EQ(Clicks.Count, 4);
  // Off the button the ticks go on without clicks.
  const win::POINT off = At(Button, 40, 5);
  Display->InjectMouseMove(off.x, off.y);
  gui::Application->ProcessMessages();
  Display->AdvanceClock(300);
  gui::Application->ProcessMessages();
  EXPECT_EQ(Clicks.Count, 4);
  EXPECT_TRUE(Button->RepeatTimer()->Enabled());
  Display->InjectMouseUp(off.x, off.y);
  gui::Application->ProcessMessages();
  EXPECT_FALSE(Button->RepeatTimer()->Enabled());
  Display->SetAutoAdvance(true);
}

TEST_F(SpeedButtonTest, GroupsLatchOneButtonDown) {
  TJvSpeedButton* other = NewButton(40, 10);
  Button->SetGroupIndex(1);
  other->SetGroupIndex(1);
  Button->SetDown(true);
  EXPECT_EQ(Button->State(), sbsExclusive);
  other->SetDown(true);
  EXPECT_TRUE(other->Down());
  EXPECT_FALSE(Button->Down());
  other->SetDown(false);  // AllowAllUp is off: stays down
  EXPECT_TRUE(other->Down());
  other->SetAllowAllUp(true);
  EXPECT_TRUE(Button->AllowAllUp());  // the group follows the sender
  other->SetDown(false);
  EXPECT_FALSE(other->Down());

  TJvSpeedButton* plain = NewButton(70, 10);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
}

TEST_F(SpeedButtonTest, AcceleratorNeedsAlt) {
  Button->SetCaption("&Go");
  Button->Perform(win::CM_DIALOGCHAR, 'G', 0);
  EXPECT_EQ(Clicks.Count, 0);
  Button->Perform(win::CM_DIALOGCHAR, 'G', 0x20000000);
  EXPECT_EQ(Clicks.Count, 1);
  // The click hands the button's modal result to the form, 0 included.
  Form->SetModalResult(gui::mrOk);
  Button->Click();
  EXPECT_EQ(Form->ModalResult(), gui::mrNone);
}

TEST_F(SpeedButtonTest, FlatButtonWithoutTheMouseDrawsNoFrame) {
  Button->SetFlat(true);
  const gui::TColor face = gui::TColor(gui::ColorToRGB(Form->Color()));
  EXPECT_EQ(Px(11, 0), face);
  EXPECT_EQ(Px(0, 10), face);
}

TEST_F(SpeedButtonTest, TheDropDownMenuOpensBesideTheButtonByPositionAndAlignment) {
  EXPECT_EQ(Button->DropDownMenuOrigin(), (gui::TPoint{0, 0}));  // no menu
  auto* menu = rtl::Create<gui::TPopupMenu>(Form);
  Button->SetDropDownMenu(menu);
  const struct {
    TJvDropDownMenuPos Position;
    gui::TPopupAlignment Alignment;
    gui::TPoint Origin;
  } cases[] = {
      {dmpBottom, gui::paLeft, {-1, 21}},  {dmpBottom, gui::paRight, {24, 21}}, {dmpBottom, gui::paCenter, {11, 21}},
      {dmpRight, gui::paLeft, {23, -1}},   {dmpRight, gui::paRight, {-1, -1}},  {dmpRight, gui::paCenter, {11, 21}},
  };
  for (const auto& c : cases) {
    Button->SetMenuPosition(c.Position);
    menu->SetAlignment(c.Alignment);
    EXPECT_EQ(Button->DropDownMenuOrigin(), c.Origin) << int(c.Position) << "," << int(c.Alignment);
  }
  // A menu freed goes from the button.
  menu->Free();
  EXPECT_EQ(Button->DropDownMenu(), nullptr);
}

TEST_F(SpeedButtonTest, PressingShowsTheMenuAndTheClickThatClosesItIsSwallowed) {
  auto* menu = rtl::Create<gui::TPopupMenu>(Form);
  auto* item = rtl::Create<gui::TMenuItem>(menu);
  item->SetCaption("&Open");
  menu->Items()->Add(item);
  Button->SetDropDownMenu(menu);
  // The arrow marks the menu: beside the glyph, which moves left for it.
  const gui::TPoint glyph = GlyphOrigin();
  EXPECT_EQ(glyph.x, 1);
  EXPECT_EQ(Px(glyph.x + 16 + 1 + 3, glyph.y + 8 + 2), gui::TColor(gui::ColorToRGB(gui::clBtnText)));

  int shown = 0;
  win::RECT at{};
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
    if (cls != win::WC_MENU) return;
    ++shown;
    win::GetWindowRect(reinterpret_cast<win::HWND>(id), &at);
    // A click on the button closes the menu; it does not press it again.
    const win::POINT p = At(Button, 11, 10);
    Display->InjectClick(p.x, p.y);
  });
  Press(11, 10);
  Display->SetShowHook(nullptr);
  Release(11, 10);
  EXPECT_EQ(shown, 1);
  const win::POINT below = At(Button, -1, 21);
  EXPECT_EQ(at.left, below.x);
  EXPECT_EQ(at.top, below.y);
  EXPECT_EQ(Clicks.Count, 0);  // the press ended while the menu was up
  EXPECT_EQ(Button->State(), sbsUp);
  EXPECT_FALSE(Button->MenuTracking());
  // Without AutoPopup the press is a plain one; asked for by hand, the
  // menu still shows.
  menu->SetAutoPopup(false);
  Press(11, 10);
  Release(11, 10);
  EXPECT_EQ(Clicks.Count, 1);
  EXPECT_EQ(shown, 1);
  Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != win::WC_MENU) return;
    ++shown;
    Display->InjectKey(win::VK_ESCAPE);
  });
  EXPECT_TRUE(Button->PopupDropDownMenu({0, 0}, true));
  EXPECT_EQ(shown, 2);
  Display->SetShowHook(nullptr);
}

TEST_F(SpeedButtonTest, TheActionLinkCarriesCheckedGroupAndImage) {
  auto* list = rtl::Create<gui::TActionList>(Form);
  auto* images = rtl::Create<gui::TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  gui::TBitmap* picture = rtl::Create<gui::TBitmap>();
  picture->SetSize(16, 16);
  picture->Canvas()->Brush()->SetColor(gui::clBlue);
  picture->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
  images->Add(picture, nullptr);
  picture->Free();
  list->SetImages(images);
  auto* action = rtl::Create<gui::TAction>(Form);
  action->SetActionList(list);
  action->SetGroupIndex(3);
  action->SetImageIndex(0);

  TJvSpeedButton* fresh = rtl::Create<TJvSpeedButton>(Form);
  fresh->SetParent(Form);
  fresh->SetBounds(60, 10, 23, 21);
  fresh->SetAction(action);
  EXPECT_EQ(fresh->GroupIndex(), 3);  // taken while the button has none
  EXPECT_EQ(fresh->Glyph()->Width(), 16);  // the action's image, the button having no glyph
  EXPECT_EQ(fresh->Glyph()->Canvas()->Pixels(5, 5), gui::clBlue);

  // Checked drives Down only while the button may come up again.
  action->SetChecked(true);
  EXPECT_FALSE(fresh->Down());
  action->SetChecked(false);
  fresh->SetAllowAllUp(true);
  action->SetChecked(true);
  EXPECT_TRUE(fresh->Down());
  action->SetChecked(false);
  EXPECT_FALSE(fresh->Down());
  // The group follows the action while they agree.
  action->SetGroupIndex(5);
  EXPECT_EQ(fresh->GroupIndex(), 5);
  fresh->SetGroupIndex(7);
  action->SetGroupIndex(6);
  EXPECT_EQ(fresh->GroupIndex(), 7);
}

using TFreeing = testsupport::TFreeOnEvent<TJvSpeedButton>;

// Every path on which the button fires a handler of its own and then goes
// on: the handler frees the button, which touches itself no more.
TEST_F(SpeedButtonTest, AButtonFreedByItsOwnHandlerIsNotTouchedAfterIt) {
  Button->Free();
  Button = nullptr;
  const auto inside = [this](TJvSpeedButton* b, int x, int y) { return At(b, x, y); };
  struct TCase {
    const char* Name;
    std::function<void(TJvSpeedButton*, TFreeing&)> Arm;
    std::function<void(TJvSpeedButton*)> Drive;
  };
  const auto press = [&](TJvSpeedButton* b) {
    const win::POINT p = inside(b, 5, 5);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseDown(p.x, p.y);
    Settle();
  };
  const auto release = [&](TJvSpeedButton* b, int x) {
    const win::POINT p = inside(b, x, 5);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseUp(p.x, p.y);
    Settle();
  };
  const win::POINT away = At(Form, 150, 80);
  const TCase cases[] = {
      {"a click released on it", [](TJvSpeedButton* b, TFreeing& f) { b->SetOnClick(f.Handler<rtl::TNotifyEvent>()); },
       [&](auto* b) { press(b), release(b, 5); }},
      {"a click of a grouped button",
       [](TJvSpeedButton* b, TFreeing& f) {
         b->SetGroupIndex(4);
         b->SetOnClick(f.Handler<rtl::TNotifyEvent>());
       },
       [&](auto* b) { press(b), release(b, 5); }},
      {"a click repeated while held",
       [](TJvSpeedButton* b, TFreeing& f) {
         b->SetAllowTimer(true);
         b->SetOnClick(f.Handler<rtl::TNotifyEvent>());
       },
       [&](auto* b) {
         const win::POINT p = inside(b, 5, 5);
         press(b);
         Display->AdvanceClock(600);
         Settle();
         Display->InjectMouseUp(p.x, p.y);
         Settle();
       }},
      {"its mouse-down handler",
       [](TJvSpeedButton* b, TFreeing& f) { b->SetOnMouseDown(f.Handler<gui::TMouseEvent>()); },
       [&](auto* b) {
         const win::POINT p = inside(b, 5, 5);
         press(b);
         Display->InjectMouseUp(p.x, p.y);
         Settle();
       }},
      {"its mouse-up handler", [](TJvSpeedButton* b, TFreeing& f) { b->SetOnMouseUp(f.Handler<gui::TMouseEvent>()); },
       [&](auto* b) { press(b), release(b, 5); }},
      {"its right-button-up handler",
       [](TJvSpeedButton* b, TFreeing& f) { b->SetOnMouseUp(f.Handler<gui::TMouseEvent>()); },
       [&](auto* b) {
         const win::POINT p = inside(b, 5, 5);
         Display->InjectMouseMove(p.x, p.y);
         Display->InjectClick(p.x, p.y, win::display::mbRight);
         Settle();
       }},
      {"its mouse-move handler while held",
       [](TJvSpeedButton* b, TFreeing& f) { b->SetOnMouseMove(f.Handler<gui::TMouseMoveEvent>()); },
       [&](auto* b) {
         const win::POINT p = inside(b, 5, 5);
         Display->InjectMouseDown(p.x, p.y);
         Display->InjectMouseMove(p.x + 3, p.y);
         Display->InjectMouseUp(p.x + 3, p.y);
         Settle();
       }},
      {"its mouse-enter handler",
       [](TJvSpeedButton* b, TFreeing& f) { b->SetOnMouseEnter(f.Handler<rtl::TNotifyEvent>()); },
       [&](auto* b) {
         const win::POINT p = inside(b, 5, 5);
         Display->InjectMouseMove(p.x, p.y);
         Settle();
       }},
      {"its mouse-leave handler when a click ends",
       [](TJvSpeedButton* b, TFreeing& f) { b->SetOnMouseLeave(f.Handler<rtl::TNotifyEvent>()); },
       [&](auto* b) { press(b), release(b, 5); }},
      {"its double-click handler",
       [](TJvSpeedButton* b, TFreeing& f) {
         b->SetGroupIndex(5);
         b->SetAllowAllUp(true);
         b->SetOnDblClick(f.Handler<rtl::TNotifyEvent>());
       },
       [&](auto* b) {
         const win::POINT p = inside(b, 5, 5);
         Display->InjectMouseMove(p.x, p.y);
         Display->InjectClick(p.x, p.y);
         Display->InjectClick(p.x, p.y);
         Settle();
       }},
      {"its hot-track options' changing handler as one changes",
       [](TJvSpeedButton* b, TFreeing& f) { b->HotTrackOptions()->OnChanging = f.Handler<rtl::TNotifyEvent>(); },
       [](auto* b) { b->HotTrackOptions()->SetColor(gui::clRed); }},
      {"its hot-track options' changing handler as others are assigned",
       [](TJvSpeedButton* b, TFreeing& f) { b->HotTrackOptions()->OnChanging = f.Handler<rtl::TNotifyEvent>(); },
       [](auto* b) {
         auto* other = rtl::Create<TJvHotTrackOptions>(nullptr);
         other->SetColor(gui::clRed);
         b->SetHotTrackOptions(other);
         other->Free();
       }},
      {"a command of its drop-down menu",
       [this](TJvSpeedButton* b, TFreeing& f) {
         auto* menu = rtl::Create<gui::TPopupMenu>(Form);
         auto* item = rtl::Create<gui::TMenuItem>(menu);
         item->SetCaption("&Open");
         item->SetOnClick(f.Handler<rtl::TNotifyEvent>());
         menu->Items()->Add(item);
         b->SetDropDownMenu(menu);
       },
       [&](auto* b) {
         Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
           if (cls != win::WC_MENU) return;
           Display->InjectKey('O');
         });
         const win::POINT p = inside(b, 5, 5);
         press(b);
         Display->SetShowHook(nullptr);
         Display->InjectMouseUp(p.x, p.y);
         Settle();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Display->InjectMouseMove(away.x, away.y);
    Settle();
    TJvSpeedButton* b = NewButton(10, 10);
    TFreeing freeing(b);
    c.Arm(b, freeing);
    Settle();
    c.Drive(b);
    EXPECT_EQ(freeing.Freed(), 1);
    // The form goes on working.
    Display->InjectMouseMove(away.x, away.y);
    Settle();
    EXPECT_EQ(Form->ControlCount(), 0);
  }
}

gui::TColor Rgb(gui::TColor c) { return gui::TColor(gui::ColorToRGB(c)); }

// The hot face: the fill in the hot colour under a frame when one is
// asked for, and for a down button the shared checker of the hot colour
// and clWindow (clWindow where column and row have the same parity).
TEST_F(SpeedButtonTest, TheHotFaceIsFilledUnderItsFrameAndCheckeredWhenDown) {
  constexpr gui::TColor hot = 0x0040C080, frame = 0x00102030;
  Button->SetHotTrack(true);
  Button->HotTrackOptions()->SetEnabled(true);
  Button->HotTrackOptions()->SetColor(hot);
  Button->HotTrackOptions()->SetFrameColor(frame);
  struct TCase {
    const char* Name;
    bool Down, FrameVisible;
    gui::TColor Corner, Even, Odd;  // (0, 0), (20, 10), (21, 10)
  };
  const gui::TColor window = Rgb(gui::clWindow);
  const TCase cases[] = {
      {"hot, framed", false, true, frame, hot, hot},
      {"hot, no frame", false, false, Channels(Rgb(gui::clBtnFace), 64), hot, hot},
      {"down, framed", true, true, frame, window, hot},
      {"down, no frame", true, false, Rgb(gui::clWindowFrame), window, hot},
  };
  const win::POINT over = At(Button, 11, 10);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Button->HotTrackOptions()->SetFrameVisible(c.FrameVisible);
    Button->SetGroupIndex(c.Down ? 1 : 0);
    Button->SetAllowAllUp(true);
    Button->SetDown(c.Down);
    // Down, the face is hot without the mouse; up, the mouse makes it hot.
    Display->InjectMouseMove(c.Down ? over.x + 100 : over.x, over.y);
    Settle();
    EXPECT_EQ(Px(0, 0), c.Corner);
    EXPECT_EQ(Px(20, 10), c.Even);
    EXPECT_EQ(Px(21, 10), c.Odd);
  }
}

// While the mouse makes the button hot, its hot-track glyph is drawn in
// the main glyph's place; once the mouse leaves, the main glyph again.
TEST_F(SpeedButtonTest, WhileHotTheHotTrackGlyphTakesTheGlyphsPlace) {
  gui::TBitmap* hotGlyph = rtl::Create<gui::TBitmap>();
  hotGlyph->SetPixelFormat(gui::pf32bit);
  hotGlyph->SetSize(16, 16);
  hotGlyph->Canvas()->Brush()->SetColor(gui::clBlue);
  hotGlyph->Canvas()->FillRect(gui::Rect(0, 0, 16, 16));
  hotGlyph->Canvas()->SetPixels(0, 15, gui::clFuchsia);
  Button->SetHotTrackGlyph(hotGlyph);
  hotGlyph->Free();
  Button->SetHotTrack(true);
  const gui::TPoint cold = GlyphOrigin();
  ASSERT_GE(cold.x, 0);
  const win::POINT over = At(Button, 11, 10);
  Display->InjectMouseMove(over.x, over.y);
  Settle();
  EXPECT_EQ(GlyphOrigin(), (gui::TPoint{-1, -1}));
  EXPECT_EQ(Px(cold.x, cold.y), gui::clBlue);
  Display->InjectMouseMove(over.x + 100, over.y);
  Settle();
  EXPECT_EQ(GlyphOrigin(), cold);
}

TEST_F(SpeedButtonTest, TheDownPatternIsSharedAndMadeAgainOnlyForOtherColours) {
  gui::TBitmap* first = DownPatternBrush(gui::clRed, gui::clBlue);
  EXPECT_EQ(DownPatternBrush(gui::clRed, gui::clBlue), first);
  EXPECT_EQ(first->Canvas()->Pixels(0, 0), gui::clBlue);
  EXPECT_EQ(first->Canvas()->Pixels(1, 0), gui::clRed);
  gui::TBitmap* other = DownPatternBrush(gui::clRed, gui::clLime);
  EXPECT_EQ(other->Canvas()->Pixels(2, 2), gui::clLime);
  EXPECT_EQ(other->Width(), 8);
}

// Whether the mouse is over the button is looked at again where it may
// have changed unseen: pressed, enabled or shown under a resting mouse, or
// after the right button.
// A button disabled while the mouse is over it is no longer hot: it looks
// as one disabled away from the mouse, and its enter has its leave.
TEST_F(SpeedButtonTest, DisablingAHotButtonEndsItsHotLook) {
  TJvSpeedButton* other = NewButton(40, 10);
  for (TJvSpeedButton* b : {Button, other}) {
    b->SetHotTrack(true);
    b->HotTrackOptions()->SetEnabled(true);
    b->HotTrackOptions()->SetColor(0x0040C080);
  }
  const win::POINT over = At(Button, 11, 10);
  Display->InjectMouseMove(over.x, over.y);
  Settle();
  ASSERT_TRUE(Button->MouseOver());
  int left = 0;
  struct TCount : rtl::TObject {
    int* Count;
    void Leave(rtl::TObject*) { ++*Count; }
  } count;
  count.Count = &left;
  Button->SetOnMouseLeave(rtl::TNotifyEvent(&count, &TCount::Leave));
  Button->SetEnabled(false);
  other->SetEnabled(false);
  Settle();
  EXPECT_FALSE(Button->MouseOver());
  EXPECT_EQ(left, 1);
  auto shot = [&](TJvSpeedButton* b) {
    gui::TBitmap* s = rtl::Create<gui::TBitmap>();
    s->SetPixelFormat(gui::pf24bit);
    s->SetSize(23, 21);
    b->Perform(win::WM_PAINT, win::WPARAM(s->Canvas()->Handle()), 0);
    std::vector<uint32_t> px;
    for (int y = 0; y < 21; ++y) for (int x = 0; x < 23; ++x) px.push_back(uint32_t(s->Canvas()->Pixels(x, y)));
    s->Free();
    return px;
  };
  EXPECT_EQ(exttest::PixelsHash(shot(Button)), exttest::PixelsHash(shot(other)));
}

// The frame of every look: two rings of the light, dark, face and window
// frame colours (the old pressed one a shadow line inside one ring), and
// the rectangle left inside.
TEST(SpeedButtonFrame, EveryPressedFlatAndStyleLook) {
  exttest::StartUnits();
  constexpr gui::TColor C = 0x00806040, L = 0x00C0A080, D = 0x00402000, M = 0x00123456;
  const gui::TColor WF = Rgb(gui::clWindowFrame), SH = Rgb(gui::clBtnShadow);
  struct TCase {
    bool Pressed, Flat;
    gui::TButtonStyle Style;
    gui::TColor OuterTL, OuterBR, InnerTL, InnerBR;
    int Inset;
  };
  const TCase cases[] = {
      {true, false, gui::bsNew, WF, L, D, C, 3},      {true, true, gui::bsNew, D, L, M, M, 2},
      {true, true, gui::bsWin31, WF, L, M, M, 2},     {true, false, gui::bsWin31, WF, WF, SH, M, 2},
      {false, true, gui::bsAutoDetect, L, D, M, M, 2}, {false, false, gui::bsAutoDetect, L, WF, C, D, 3},
      {false, true, gui::bsWin31, L, WF, M, M, 2},    {false, false, gui::bsWin31, WF, WF, L, D, 3},
  };
  for (const TCase& k : cases) {
    gui::TBitmap* b = rtl::Create<gui::TBitmap>();
    b->SetPixelFormat(gui::pf24bit);
    b->SetSize(20, 16);
    b->Canvas()->Brush()->SetColor(M);
    b->Canvas()->FillRect(gui::Rect(0, 0, 20, 16));
    const gui::TRect r = DrawSpeedButtonFrame(b->Canvas(), gui::Rect(0, 0, 20, 16), k.Pressed, k.Flat, k.Style, C);
    auto px = [&](int x, int y) { return b->Canvas()->Pixels(x, y); };
    const std::string name = std::to_string(k.Pressed) + std::to_string(k.Flat) + std::to_string(int(k.Style));
    EXPECT_EQ(px(10, 0), k.OuterTL) << name;
    EXPECT_EQ(px(0, 8), k.OuterTL) << name;
    EXPECT_EQ(px(10, 15), k.OuterBR) << name;
    EXPECT_EQ(px(19, 8), k.OuterBR) << name;
    EXPECT_EQ(px(10, 1), k.InnerTL) << name;
    EXPECT_EQ(px(1, 8), k.InnerTL) << name;
    EXPECT_EQ(px(10, 14), k.InnerBR) << name;
    EXPECT_EQ(px(18, 8), k.InnerBR) << name;
    EXPECT_EQ(r, gui::Rect(k.Inset, k.Inset, 20 - k.Inset, 16 - k.Inset)) << name;
    b->Free();
  }
}

TEST_F(SpeedButtonTest, WhetherTheMouseIsOverIsRefreshedWhereItMayHaveChangedUnseen) {
  int entered = 0;
  struct TCount : rtl::TObject {
    int* Count;
    void Enter(rtl::TObject*) { ++*Count; }
  } count;
  count.Count = &entered;
  Button->SetOnMouseEnter(rtl::TNotifyEvent(&count, &TCount::Enter));
  const win::POINT over = At(Button, 11, 10), away = At(Form, 150, 80);

  Button->SetEnabled(false);
  Display->InjectMouseMove(over.x, over.y);
  Settle();
  EXPECT_FALSE(Button->MouseOver());
  Button->SetEnabled(true);
  EXPECT_TRUE(Button->MouseOver()) << "enabled under the mouse";
  EXPECT_EQ(entered, 1);

  Display->InjectMouseMove(away.x, away.y);
  Settle();
  Button->SetVisible(false);
  Display->InjectMouseMove(over.x, over.y);
  Settle();
  Button->SetVisible(true);
  EXPECT_TRUE(Button->MouseOver()) << "shown under the mouse";

  // The mouse went away unseen (no move reached the button): the right
  // button's release finds out.
  win::SetCursorPos(away.x, away.y);
  Button->Perform(win::WM_RBUTTONUP, 0, win::MAKELPARAM(11, 10));
  EXPECT_FALSE(Button->MouseOver()) << "after the right button";

  // A press the button heard of without the mouse entering makes it hot.
  Button->Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(11, 10));
  EXPECT_TRUE(Button->MouseOver()) << "pressed";
  Button->Perform(win::WM_LBUTTONUP, 0, win::MAKELPARAM(11, 10));
  EXPECT_FALSE(Button->MouseOver()) << "released with the mouse elsewhere";
}

// A button that paints into its own bitmap first (the default), or
// straight into the message's context; a message without a context paints
// nothing.
class TRecordingButton : public TJvSpeedButton {
 public:
  using TJvSpeedButton::TJvSpeedButton;
  std::vector<win::HDC> PaintedOn;

 protected:
  void PaintGlyphAndCaption(gui::TCanvas* Canvas, gui::TRect Rect, gui::TPoint Offset,
                            TJvSpeedButtonState GlyphState, bool ShowArrow) override {
    PaintedOn.push_back(Canvas->Handle());
    TJvSpeedButton::PaintGlyphAndCaption(Canvas, Rect, Offset, GlyphState, ShowArrow);
  }
};

TEST_F(SpeedButtonTest, DoubleBufferingPaintsThroughABitmapOfItsOwn) {
  auto* b = rtl::Create<TRecordingButton>(Form);
  b->SetParent(Form);
  b->SetBounds(60, 10, 23, 21);
  EXPECT_TRUE(b->DoubleBuffered());
  auto shot = rtl::CreateOwned<gui::TBitmap>();
  shot->SetSize(23, 21);
  const win::HDC dc = shot->Canvas()->Handle();
  for (bool buffered : {true, false}) {
    SCOPED_TRACE(buffered);
    b->SetDoubleBuffered(buffered);
    b->PaintedOn.clear();
    b->Perform(win::WM_PAINT, win::WPARAM(dc), 0);
    ASSERT_EQ(b->PaintedOn.size(), 1u);
    EXPECT_EQ(b->PaintedOn[0] != dc, buffered);
    // Either way the picture is the same: the raised frame's light edge.
    EXPECT_EQ(shot->Canvas()->Pixels(11, 0), Channels(Rgb(gui::clBtnFace), 64));
    b->PaintedOn.clear();
    b->Perform(win::WM_PAINT, 0, 0);
    EXPECT_TRUE(b->PaintedOn.empty());
  }
}

// A transparent button shows its parent's background, also in the bitmap
// it paints through.
TEST_F(SpeedButtonTest, ATransparentButtonShowsItsParentsBackground) {
  Form->SetColor(0x00336699);
  Button->SetTransparent(true);
  auto shot = rtl::CreateOwned<gui::TBitmap>();
  shot->SetSize(23, 21);
  shot->Canvas()->Brush()->SetColor(gui::clBlack);
  shot->Canvas()->FillRect(gui::Rect(0, 0, 23, 21));
  for (bool buffered : {true, false}) {
    SCOPED_TRACE(buffered);
    Button->SetDoubleBuffered(buffered);
    Button->Perform(win::WM_PAINT, win::WPARAM(shot->Canvas()->Handle()), 0);
    EXPECT_EQ(shot->Canvas()->Pixels(20, 10), 0x00336699);
    EXPECT_EQ(shot->Canvas()->Pixels(11, 0), Channels(Rgb(gui::clBtnFace), 64));  // the frame on top
  }
}

// The looks drawn from the glyph: disabled embossed in the system's
// colours (made again when they change), and grey while flat and not hot.
TEST_F(SpeedButtonTest, DisabledAndInactiveGlyphImagesFollowTheSystemColours) {
  Button->SetFlat(true);
  // GrayPixel of red: (77 x 255) / 256 = 76.
  EXPECT_EQ(Px(10, 8), gui::TColor(0x004C4C4C)) << "flat, not hot: grey";
  Button->SetGrayedInactive(false);
  EXPECT_EQ(Px(10, 8), gui::clRed);
  Button->SetFlat(false);
  Button->SetEnabled(false);
  EXPECT_EQ(Px(10, 8), Rgb(gui::clBtnShadow)) << "disabled: embossed";
  const win::COLORREF old = win::GetSysColor(win::COLOR_BTNSHADOW);
  const win::INT index = win::COLOR_BTNSHADOW;
  win::COLORREF changed = 0x00205080;
  win::SetSysColors(1, &index, &changed);
  Settle();
  const gui::TColor after = Px(10, 8);
  win::SetSysColors(1, &index, &old);
  Settle();
  EXPECT_EQ(after, gui::TColor(0x00205080)) << "the system colours changed";
}

// The hot-track settings go from one control to another through their
// interface; the hot font follows Font except where its options keep it.
TEST_F(SpeedButtonTest, HotTrackSettingsPassBetweenButtonsAndTheHotFontKeepsWhatItsOptionsSay) {
  TJvSpeedButton* other = NewButton(40, 10);
  other->SetHotTrack(true);
  other->HotTrackOptions()->SetColor(0x00123456);
  other->HotTrackFont()->SetName("Courier New");
  rtl::IPtr<IJvHotTrackSettings> settings;
  ASSERT_TRUE(rtl::Supports(other, settings));
  Button->AssignHotTrack(settings.Get());
  EXPECT_TRUE(Button->HotTrack());
  EXPECT_EQ(Button->HotTrackOptions()->Color(), 0x00123456);
  EXPECT_EQ(Button->HotTrackFont()->Name(), "Courier New");

  Button->SetHotTrackFontOptions(TJvTrackFontOptions{hoFollowFont, hoPreserveName});
  Button->SetParentFont(false);
  Button->Font()->SetName("Arial");
  Button->Font()->SetSize(14);
  EXPECT_EQ(Button->HotTrackFont()->Name(), "Courier New");
  EXPECT_EQ(Button->HotTrackFont()->Size(), 14);
}

// The group message names its sender by pointer: one that is not a speed
// button beside the receiver is not read.
TEST_F(SpeedButtonTest, TheGroupMessageTakesOnlyASpeedButtonBesideItAsSender) {
  Button->SetGroupIndex(2);
  Button->SetAllowAllUp(true);
  Button->SetDown(true);
  gui::TControl* label = rtl::Create<gui::TLabel>(Form);
  label->SetParent(Form);
  for (win::LPARAM sender : {win::LPARAM(0), win::LPARAM(Form), win::LPARAM(label), win::LPARAM(0x10)}) {
    Button->Perform(CM_JVBUTTONPRESSED, 2, sender);
    EXPECT_TRUE(Button->Down());
    EXPECT_TRUE(Button->AllowAllUp());
  }
}

// A theme library that draws each element as a solid colour of its part
// and state, with content 4 pixels inside.
namespace fake_theme {
std::vector<std::pair<std::u16string, std::pair<int, int>>> Drawn;
win::BOOL Active() { return win::TRUE; }
win::HTHEME Open(win::HWND, win::LPCWSTR Class) { return reinterpret_cast<win::HTHEME>(new std::u16string(Class)); }
win::HRESULT Close(win::HTHEME Theme) {
  delete reinterpret_cast<std::u16string*>(Theme);
  return 0;
}
win::HRESULT Draw(win::HTHEME Theme, win::HDC DC, int Part, int State, const win::RECT* R, const win::RECT*) {
  Drawn.push_back({*reinterpret_cast<std::u16string*>(Theme), {Part, State}});
  const win::HBRUSH brush = win::CreateSolidBrush(win::COLORREF(0x00101000 + Part * 16 + State));
  win::FillRect(DC, R, brush);
  win::DeleteObject(brush);
  return 0;
}
win::HRESULT Content(win::HTHEME, win::HDC, int, int, const win::RECT* B, win::RECT* C) {
  *C = {B->left + 4, B->top + 4, B->right - 4, B->bottom - 4};
  return 0;
}
}  // namespace fake_theme

TEST_F(SpeedButtonTest, WithAThemeTheButtonIsDrawnAsThePushOrToolBarButtonOfItsState) {
  const char* const module = "UxTheme.dll";
  win::RegisterModuleExport(module, "IsThemeActive", &fake_theme::Active);
  win::RegisterModuleExport(module, "OpenThemeData", &fake_theme::Open);
  win::RegisterModuleExport(module, "CloseThemeData", &fake_theme::Close);
  win::RegisterModuleExport(module, "DrawThemeBackground", &fake_theme::Draw);
  win::RegisterModuleExport(module, "GetThemeBackgroundContentRect", &fake_theme::Content);
  rtl::TFinally unregistered([module] { win::UnregisterModule(module); });
  struct TCase {
    const char* Name;
    bool Flat, Enabled, Hot, Pressed;
    std::u16string Class;
    int Part, State;
  };
  const TCase cases[] = {
      {"normal", false, true, false, false, u"BUTTON", win::BP_PUSHBUTTON, win::PBS_NORMAL},
      {"hot", false, true, true, false, u"BUTTON", win::BP_PUSHBUTTON, win::PBS_HOT},
      {"pressed", false, true, true, true, u"BUTTON", win::BP_PUSHBUTTON, win::PBS_PRESSED},
      {"disabled", false, false, false, false, u"BUTTON", win::BP_PUSHBUTTON, win::PBS_DISABLED},
      {"flat and hot", true, true, true, false, u"TOOLBAR", win::TP_BUTTON, win::PBS_HOT},
  };
  const win::POINT over = At(Button, 11, 10), away = At(Form, 150, 80);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Button->SetFlat(c.Flat);
    Button->SetEnabled(c.Enabled);
    Display->InjectMouseMove(c.Hot ? over.x : away.x, c.Hot ? over.y : away.y);
    if (c.Pressed) Display->InjectMouseDown(over.x, over.y);
    Settle();
    fake_theme::Drawn.clear();
    const gui::TColor face = Px(1, 1);
    const auto drawn = fake_theme::Drawn;
    if (c.Pressed) Release(11, 10);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, c.Class);
    EXPECT_EQ(drawn[0].second, std::make_pair(c.Part, c.State));
    EXPECT_EQ(face, gui::TColor(0x00101000 + c.Part * 16 + c.State));
  }
  // Inside the content rectangle (4, 4, 19, 17) the 16-pixel glyph is
  // centred across (x 4 + (15 - 16) / 2) and placed by the margin worked
  // out for 13 rows (y 4 + 13 / 2 - 16 / 2).
  Button->SetFlat(false);
  Button->SetEnabled(true);
  EXPECT_EQ(GlyphOrigin(), (gui::TPoint{4, 2}));
}

}  // namespace
