// The painter-drawn scroll bar: its geometry over a table of positions,
// the range check that changes nothing, the kind swapping the size, the
// auto-repeat of a held arrow on the virtual clock, the thumb's drag and
// snap-back, and what it paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "editors/foundation/cxScrollBar.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/support/FreeOnEvent.h"

namespace sbtest {

// A bar that keeps the thumb it had each time its enabled state changed,
// and lets a test move the mouse by any amount.
class TWatchedScrollBar : public editors::TcxScrollBar {
  RTL_DECLARE_CLASS(TWatchedScrollBar, editors::TcxScrollBar)
 public:
  explicit TWatchedScrollBar(rtl::TComponent* AOwner) : editors::TcxScrollBar(AOwner) {}
  std::vector<gui::TRect> ThumbsWhenEnabled;
  void MoveMouse(rtl::Integer X, rtl::Integer Y) { MouseMove({}, X, Y); }
  void Dispatch(win::TMessage& Message) override {
    inherited::Dispatch(Message);
    if (Message.Msg == win::CM_ENABLEDCHANGED) ThumbsWhenEnabled.push_back(ThumbRect());
  }
};

}  // namespace sbtest

RTL_IMPLEMENT_CLASS(sbtest::TWatchedScrollBar)

namespace {

using namespace editors;

struct TScrolls : rtl::TObject {
  struct TEvent {
    gui::TScrollCode Code;
    rtl::Integer Pos;
    uint32_t Time;
  };
  std::vector<TEvent> Events;
  int Changes = 0;
  void Scrolled(rtl::TObject*, gui::TScrollCode Code, rtl::Integer& Pos) {
    Events.push_back({Code, Pos, win::GetTickCount()});
  }
  void Changed(rtl::TObject*) { ++Changes; }
  std::vector<uint32_t> TimesOf(gui::TScrollCode Code, uint32_t Since) const {
    std::vector<uint32_t> out;
    for (const TEvent& e : Events)
      if (e.Code == Code) out.push_back(e.Time - Since);
    return out;
  }
};

class ScrollBarTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    FForm = NewForm("ScrollForm", {100, 100, 500, 400});
    Bar = rtl::Create<TcxScrollBar>(FForm);
    Bar->SetParent(FForm);
    Bar->SetKind(gui::sbVertical);
    Bar->SetBounds(10, 10, 17, 200);
    Bar->SetScrollParams(0, 99, 0, 10);
    Bar->SetOnScroll(gui::TScrollEvent(&Scrolls, &TScrolls::Scrolled));
    Bar->SetOnChange(rtl::TNotifyEvent(&Scrolls, &TScrolls::Changed));
    FForm->Show();
    Settle();
  }
  void TearDown() override {
    FForm->Free();
    FoundationTest::TearDown();
  }
  gui::TForm* FForm = nullptr;
  TcxScrollBar* Bar = nullptr;
  TScrolls Scrolls;
};

TEST_F(ScrollBarTest, TheThumbAlongTheTrackOverATableOfPositions) {
  // Arrows of 17 leave a track of 166; the thumb is MulDiv(10, 166, 100) long.
  EXPECT_EQ(Bar->FirstArrowRect(), (TRect{0, 0, 17, 17}));
  EXPECT_EQ(Bar->SecondArrowRect(), (TRect{0, 183, 17, 200}));
  const struct {
    rtl::Integer Position;
    TRect Thumb;
  } cases[] = {
      {0, {0, 17, 17, 34}}, {45, {0, 92, 17, 109}}, {90, {0, 166, 17, 183}}, {99, {0, 166, 17, 183}},
  };
  for (const auto& c : cases) {
    Bar->SetPosition(c.Position);
    EXPECT_EQ(Bar->ThumbRect(), c.Thumb) << c.Position;
    EXPECT_EQ(Bar->PageUpRect(), (TRect{0, 17, 17, c.Thumb.top})) << c.Position;
    EXPECT_EQ(Bar->PageDownRect(), (TRect{0, c.Thumb.bottom, 17, 183})) << c.Position;
  }
  // What lies where.
  Bar->SetPosition(45);
  const struct {
    TPoint P;
    TcxScrollBarPart Part;
  } hits[] = {{{8, 5}, sbpLineUp}, {{8, 50}, sbpPageUp}, {{8, 100}, sbpThumb},
              {{8, 150}, sbpPageDown}, {{8, 190}, sbpLineDown}, {{20, 100}, sbpNone}};
  for (const auto& h : hits) EXPECT_EQ(Bar->HitTest(h.P), h.Part) << h.P.y;
  // Too short a track has no thumb; nor has a bar without a range.
  Bar->SetHeight(40);
  EXPECT_TRUE(cxRectIsEmpty(Bar->ThumbRect()));
  EXPECT_EQ(Bar->HitTest({8, 30}), sbpLineDown);
  EXPECT_EQ(Bar->HitTest({8, 20}), sbpNone);
  Bar->SetHeight(200);
  Bar->SetScrollParams(5, 5, 5, 5);
  EXPECT_TRUE(cxRectIsEmpty(Bar->ThumbRect()));
}

TEST_F(ScrollBarTest, AnInvalidRangeRaisesAndChangesNothing) {
  Bar->SetPosition(30);
  const TRect thumb = Bar->ThumbRect();
  for (const auto& set : {std::function<void()>([&] { Bar->SetMax(5); }),  // below the page
                          std::function<void()>([&] { Bar->SetMin(100); }),
                          std::function<void()>([&] { Bar->SetScrollParams(10, 9, 0, 0); })}) {
    try {
      set();
      ADD_FAILURE() << "no error";
    } catch (const rtl::EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), "Scrollbar property out of range");
    }
    EXPECT_EQ(Bar->Min(), 0);
    EXPECT_EQ(Bar->Max(), 99);
    EXPECT_EQ(Bar->PageSize(), 10);
    EXPECT_EQ(Bar->Position(), 30);
    EXPECT_EQ(Bar->ThumbRect(), thumb);
  }
  // Positions are kept in the range; a moved position enables the bar.
  Bar->SetEnabled(false);
  Scrolls.Changes = 0;
  Bar->SetPosition(500);
  EXPECT_EQ(Bar->Position(), 99);
  EXPECT_TRUE(Bar->Enabled());
  EXPECT_EQ(Scrolls.Changes, 1);
  Bar->SetPosition(99);
  EXPECT_EQ(Scrolls.Changes, 1);
}

// A range wholly below 0 holds a page as one from 0 does, counted from
// Min, and is read back from a stream, whose Max comes before its Min.
TEST_F(ScrollBarTest, ARangeBelowZeroHoldsAPageAndIsReadBack) {
  Bar->SetScrollParams(-50, -10, -20, 40);
  EXPECT_EQ(Bar->Position(), -20);
  EXPECT_FALSE(editors::cxRectIsEmpty(Bar->ThumbRect()));
  EXPECT_THROW(Bar->SetScrollParams(-50, -10, -20, 41), rtl::EInvalidOperation);
  EXPECT_EQ(Bar->PageSize(), 40);
  gui::TForm* other = NewForm("Other");
  auto* copy = rtl::Create<TcxScrollBar>(other);
  fdtest::ReadInto(Bar, copy);
  EXPECT_EQ(copy->Min(), -50);
  EXPECT_EQ(copy->Max(), -10);
  EXPECT_EQ(copy->Position(), -20);
  EXPECT_EQ(copy->PageSize(), 40);
  EXPECT_EQ(copy->ThumbRect(), Bar->ThumbRect());
  // A stored range that does not fit raises once read, and the bar keeps
  // the range it had.
  auto* wrong = rtl::Create<TcxScrollBar>(other);
  const std::string text = rtl::ObjectTextToBinary("object Wrong: TcxScrollBar\n  Max = -60\nend\n");
  auto in = rtl::CreateOwned<rtl::TMemoryStream>();
  in->Write(text.data(), rtl::Integer(text.size()));
  in->SetPosition(0);
  EXPECT_THROW(in->ReadComponent(wrong), rtl::EInvalidOperation);
  EXPECT_EQ(wrong->Min(), 0);
  EXPECT_EQ(wrong->Max(), 100);
  other->Free();
}

TEST_F(ScrollBarTest, ChangingTheKindSwapsTheSize) {
  auto bar = rtl::CreateOwned<TcxScrollBar>(nullptr);
  EXPECT_EQ(bar->Kind(), gui::sbHorizontal);
  EXPECT_EQ(bar->Width(), 121);
  EXPECT_EQ(bar->Height(), 17);
  bar->SetKind(gui::sbVertical);
  EXPECT_EQ(bar->Width(), 17);
  EXPECT_EQ(bar->Height(), 121);
  EXPECT_EQ(bar->FirstArrowRect(), (TRect{0, 0, 17, 17}));
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfter400MsThenEvery60WhileUnderTheMouse) {
  Display->SetAutoAdvance(false);
  const win::POINT arrow = At(Bar, 8, 190), away = At(Bar, 60, 190);
  const uint32_t start = win::GetTickCount();
  Display->InjectMouseDown(arrow.x, arrow.y);
  Drain();
  EXPECT_EQ(Bar->State(), sbpLineDown);
  const auto run = [&](int ms) {
    for (int t = 0; t < ms; t += 10) {
      Display->AdvanceClock(10);
      Drain();
    }
  };
  run(540);
  EXPECT_EQ(Scrolls.TimesOf(gui::scLineDown, start), (std::vector<uint32_t>{0, 400, 460, 520}));
  EXPECT_EQ(Bar->Position(), 4);
  // Off the arrow the repeat pauses; back on it, it goes on.
  Display->InjectMouseMove(away.x, away.y);
  run(300);
  EXPECT_EQ(Bar->Position(), 4);
  Display->InjectMouseMove(arrow.x, arrow.y);
  run(130);
  EXPECT_EQ(Bar->Position(), 6);
  Display->InjectMouseUp(arrow.x, arrow.y);
  Drain();
  EXPECT_EQ(Bar->State(), sbpNone);
  EXPECT_EQ(Scrolls.Events.back().Code, gui::scEndScroll);
  run(200);
  EXPECT_EQ(Bar->Position(), 6);
}

TEST_F(ScrollBarTest, ADraggedThumbSnapsBackWhenTheMouseGoesTooFar) {
  Bar->SetKind(gui::sbHorizontal);  // 200 x 17
  ASSERT_EQ(Bar->ThumbRect(), (TRect{17, 0, 34, 17}));
  const win::POINT press = At(Bar, 25, 8);
  Display->InjectMouseDown(press.x, press.y);
  Drain();
  EXPECT_EQ(Bar->State(), sbpThumb);
  // 83 pixels right of the press: halfway along the track.
  Display->InjectMouseMove(press.x + 83, press.y);
  Drain();
  EXPECT_EQ(Bar->ThumbRect(), (TRect{100, 0, 117, 17}));
  EXPECT_EQ(Bar->Position(), 50);
  EXPECT_EQ(Scrolls.Events.back().Code, gui::scTrack);
  EXPECT_EQ(Scrolls.Events.back().Pos, 50);
  // Within 136 pixels across it still follows; 200 away it goes back.
  Display->InjectMouseMove(press.x + 83, press.y + 130);
  Drain();
  EXPECT_EQ(Bar->Position(), 50);
  Display->InjectMouseMove(press.x + 83, press.y + 200);
  Drain();
  EXPECT_EQ(Bar->Position(), 0);
  EXPECT_EQ(Bar->ThumbRect(), (TRect{17, 0, 34, 17}));
  EXPECT_EQ(Scrolls.Events.back().Code, gui::scTrack);
  Display->InjectMouseUp(press.x + 83, press.y + 200);
  Drain();
  EXPECT_EQ(Bar->Position(), 0);
  ASSERT_GE(Scrolls.Events.size(), 2u);
  EXPECT_EQ(Scrolls.Events[Scrolls.Events.size() - 2].Code, gui::scPosition);
  EXPECT_EQ(Scrolls.Events.back().Code, gui::scEndScroll);
}

// A scroll or change handler that frees the bar ends what the bar was
// doing: nothing of it runs, and no handler is called, after it went.
TEST_F(ScrollBarTest, AHandlerThatFreesTheBarEndsItsPress) {
  struct TCase {
    const char* Name;
    rtl::Integer X, Y;             // where the press is, in the bar
    gui::TScrollCode FreeOn;       // the scroll whose handler frees it
    bool Release;                  // the handler runs on the release
  } const cases[] = {
      {"arrow pressed", 8, 190, gui::scLineDown, false},
      {"page pressed", 8, 120, gui::scPageDown, false},
      {"thumb released", 8, 25, gui::scPosition, true},
      {"arrow released", 8, 5, gui::scEndScroll, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* bar = rtl::Create<TcxScrollBar>(FForm);
    bar->SetParent(FForm);
    bar->SetKind(gui::sbVertical);
    bar->SetBounds(200, 10, 17, 200);
    bar->SetScrollParams(0, 99, 5, 10);
    Settle();
    struct TKiller : rtl::TObject {
      gui::TScrollCode FreeOn{};
      bool Freed = false;
      int AfterFree = 0;
      void Scrolled(rtl::TObject* Sender, gui::TScrollCode Code, rtl::Integer&) {
        if (Freed) {
          ++AfterFree;
        } else if (Code == FreeOn) {
          Freed = true;
          static_cast<TcxScrollBar*>(Sender)->Free();
        }
      }
      void Changed(rtl::TObject*) { AfterFree += Freed; }
    } killer;
    killer.FreeOn = c.FreeOn;
    bar->SetOnScroll(gui::TScrollEvent(&killer, &TKiller::Scrolled));
    bar->SetOnChange(rtl::TNotifyEvent(&killer, &TKiller::Changed));
    const win::POINT p = At(bar, c.X, c.Y);
    if (c.FreeOn == gui::scPosition) {
      // The thumb moved a little, so its release sets a new position.
      Display->InjectMouseDown(p.x, p.y);
      Display->InjectMouseMove(p.x, p.y + 40);
    } else {
      Display->InjectMouseDown(p.x, p.y);
    }
    Drain();
    if (c.Release) {
      Display->InjectMouseUp(p.x, p.y + (c.FreeOn == gui::scPosition ? 40 : 0));
      Drain();
    }
    EXPECT_TRUE(killer.Freed);
    EXPECT_EQ(killer.AfterFree, 0);
    Display->AdvanceClock(1000);
    Drain();
    EXPECT_EQ(killer.AfterFree, 0);
    if (!c.Release) {
      Display->InjectMouseUp(p.x, p.y);
      Drain();
    }
  }
}

// A bar its OnMouseEnter or OnMouseLeave frees is not touched after it.
TEST_F(ScrollBarTest, ABarFreedByItsMouseEnterOrLeaveIsLeftAlone) {
  using TFreeing = testsupport::TFreeOnEvent<TcxScrollBar>;
  for (const bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "enter" : "leave");
    auto* bar = rtl::Create<TcxScrollBar>(FForm);
    bar->SetParent(FForm);
    bar->SetKind(gui::sbVertical);
    bar->SetBounds(200, 10, 17, 200);
    TFreeing freeing(bar);
    if (enter)
      bar->SetOnMouseEnter(freeing.Handler<rtl::TNotifyEvent>());
    else
      bar->SetOnMouseLeave(freeing.Handler<rtl::TNotifyEvent>());
    Settle();
    const win::POINT in = At(bar, 8, 100), out = At(FForm, 300, 250);
    Display->InjectMouseMove(in.x, in.y);
    Display->InjectMouseMove(out.x, out.y);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
  }
}

// Steps and ranges from the type's extremes are clamped to the range, not
// wrapped around it.
// Another window taking the mouse from a press (a popup menu's loop does)
// ends it as the mouse leaving with the button down and the release away
// end it: the same scrolls, nothing left pressed, no repeat after it, and
// the bar drawn the same.
TEST_F(ScrollBarTest, APressAnotherWindowTakesTheMouseFromEndsAsAReleaseAwayDoes) {
  Display->SetAutoAdvance(false);
  gui::TForm* other = NewForm("Taker", {600, 100, 700, 200});
  other->Show();
  Settle();
  struct TRun {
    std::vector<gui::TScrollCode> Codes;
    rtl::Integer Position;
    TcxScrollBarPart State;
    std::vector<uint32_t> Pixels;
  };
  const auto run = [&](int Y, bool Taken) {
    Bar->SetPosition(50);
    Settle();
    Scrolls.Events.clear();
    const win::POINT p = At(Bar, 8, Y);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectMouseDown(p.x, p.y);
    Drain();
    if (Taken) {
      win::SetCapture(other->Handle());
      Drain();
      win::ReleaseCapture();
    }
    // The button comes up away from the bar, where it leaves no click.
    Display->InjectMouseMove(1270, 1010);
    Display->InjectMouseUp(1270, 1010);
    for (int t = 0; t < 600; t += 10) {
      Display->AdvanceClock(10);
      Drain();
    }
    Bar->Repaint();
    Settle();
    TRun r{{}, Bar->Position(), Bar->State(), {}};
    for (const auto& e : Scrolls.Events) r.Codes.push_back(e.Code);
    const std::vector<uint32_t> screen = Display->ReadScreen();
    for (int y = 0; y < Bar->Height(); ++y)
      for (int x = 0; x < Bar->Width(); ++x) {
        const win::POINT s = At(Bar, x, y);
        r.Pixels.push_back(screen[size_t(s.y) * size_t(gui::Screen->Width()) + size_t(s.x)]);
      }
    return r;
  };
  // The thumb, an arrow and a page area, each pressed.
  Bar->SetPosition(50);
  const int thumb = (Bar->ThumbRect().top + Bar->ThumbRect().bottom) / 2;
  ASSERT_GT(Bar->ThumbRect().top, 40);
  for (const int y : {thumb, 190, 40}) {
    SCOPED_TRACE(y);
    const TRun released = run(y, false);
    const TRun taken = run(y, true);
    EXPECT_EQ(taken.State, sbpNone);
    EXPECT_EQ(taken.Codes, released.Codes);
    EXPECT_EQ(taken.Position, released.Position);
    EXPECT_TRUE(taken.Pixels == released.Pixels) << "the bar draws otherwise than after a release";
  }
  other->Free();
}

TEST_F(ScrollBarTest, ScrollsAtTheTypesExtremesStayInTheRange) {
  Bar->SetScrollParams(INT32_MIN, INT32_MAX, INT32_MIN, 0);
  Bar->SetSmallChange(1);
  Bar->Scroll(gui::scLineUp);
  EXPECT_EQ(Bar->Position(), INT32_MIN);
  Bar->Scroll(gui::scBottom);
  Bar->Scroll(gui::scLineDown);
  EXPECT_EQ(Bar->Position(), INT32_MAX);
  Bar->Scroll(gui::scPageDown);
  EXPECT_EQ(Bar->Position(), INT32_MAX);
  // The thumb dragged to the middle of the track is the middle of the range.
  Bar->SetPosition(INT32_MIN);
  Settle();
  const TRect thumb = Bar->ThumbRect();
  const rtl::Integer track = 200 - 2 * 17, length = thumb.bottom - thumb.top;
  const win::POINT press = At(Bar, 8, thumb.top + 1);
  Display->InjectMouseDown(press.x, press.y);
  Display->InjectMouseMove(press.x, press.y + (track - length) / 2);
  Drain();
  EXPECT_NEAR(double(Bar->Position()), 0.0, 4294967296.0 / (track - length));
  Display->InjectMouseUp(press.x, press.y + (track - length) / 2);
  Drain();
}

// The thumb over ranges reaching the type's extremes, against the formula
// taken in long double: its length is the page's share of the track (at
// least 8, at most the track), and it lies as far along the rest of the
// track as the position lies along the range less a page.
TEST_F(ScrollBarTest, TheThumbOverRangesAtTheTypesExtremesFollowsTheFormula) {
  constexpr rtl::Integer kLo = INT32_MIN + 1, kHi = INT32_MAX - 1;
  const struct {
    rtl::Integer Min, Max, Position, PageSize;
  } cases[] = {
      {kLo, kHi, kLo, 0},           {kLo, kHi, 0, 0},         {kLo, kHi, kHi, 0},
      {kLo, kHi, kLo, 1},           {kLo, kHi, 0, 1},         {kLo, kHi, kHi, 1},
      {kLo, kHi, kLo, INT32_MAX},   {kLo, kHi, kHi / 3, kHi}, {kLo, kHi, kHi, kHi},
      {INT32_MIN, INT32_MAX, -1, INT32_MAX},
      {0, kHi, kHi / 2, 1000},      {0, kHi, kHi, 1000},
      // A page larger than the range: the thumb fills the track.
      {kHi - 10, kHi, kHi - 5, kHi}, {kHi - 10, kHi, kHi, kHi - 5},
  };
  const long double track = 200 - 2 * 17;
  const long double plainLength = win::GetSystemMetrics(win::SM_CYVTHUMB);
  for (const auto& c : cases) {
    Bar->SetScrollParams(c.Min, c.Max, c.Position, c.PageSize);
    const long double range = (long double)c.Max - c.Min, along = (long double)c.Position - c.Min;
    long double length = plainLength, offset = 0;
    if (c.PageSize != 0) {
      length = std::max<long double>(std::min(track, std::roundl(c.PageSize * track / (range + 1))), 8);
      const long double d = range - c.PageSize + 1;
      if (d > 0) offset = std::roundl((track - length) * std::min(along, d) / d);
    } else {
      offset = std::roundl((track - length) * along / range);
    }
    const TRect thumb = Bar->ThumbRect();
    EXPECT_EQ(thumb, (TRect{0, 17 + int(offset), 17, 17 + int(offset + length)}))
        << c.Min << ".." << c.Max << " at " << c.Position << " page " << c.PageSize;
  }
}

// Enabling the bar to take a new range computes its thumb while the old
// position, outside the new range, is still held: that thumb lies within
// the track too, and the new position's follows.
TEST_F(ScrollBarTest, AnOldPositionOutsideANewRangePutsTheThumbWithinTheTrack) {
  const struct {
    rtl::Integer Min, Max, Position, PageSize;
    rtl::Integer OldPosition;
  } cases[] = {
      {INT32_MIN + 1, INT32_MIN + 2, INT32_MIN + 1, 0, 0},
      {INT32_MAX - 100, INT32_MAX - 1, INT32_MAX - 1, 10, 0},
      {INT32_MIN + 1, INT32_MIN + 200, INT32_MIN + 1, 10, 99},
      {INT32_MAX - 2, INT32_MAX - 1, INT32_MAX - 1, 0, 0},
  };
  for (const auto& c : cases) {
    auto* bar = rtl::Create<sbtest::TWatchedScrollBar>(FForm);
    rtl::TFinally freed([bar] { bar->Free(); });
    bar->SetParent(FForm);
    bar->SetKind(gui::sbVertical);
    bar->SetBounds(40, 10, 17, 200);
    bar->SetScrollParams(0, 99, c.OldPosition, 0);
    bar->SetEnabled(false);
    bar->ThumbsWhenEnabled.clear();
    bar->SetScrollParams(c.Min, c.Max, c.Position, c.PageSize);
    ASSERT_TRUE(bar->Enabled());
    ASSERT_EQ(bar->ThumbsWhenEnabled.size(), 1u);
    const TRect first = bar->ThumbsWhenEnabled[0];
    EXPECT_TRUE(first.top >= 17 && first.top < first.bottom && first.bottom <= 183)
        << c.Min << ".." << c.Max << ": " << first.top << ".." << first.bottom;
    // The position's thumb: at the track's start or end.
    const TRect thumb = bar->ThumbRect();
    EXPECT_EQ(c.Position == c.Min ? thumb.top : thumb.bottom, c.Position == c.Min ? 17 : 183) << c.Min;
  }
}

// With unlimited tracking the mouse may be anywhere: a drag to the
// coordinates' extremes puts the thumb at the ends of the track.
TEST_F(ScrollBarTest, AThumbDraggedToTheCoordinatesExtremesStopsAtTheTrackEnds) {
  auto* bar = rtl::Create<sbtest::TWatchedScrollBar>(FForm);
  rtl::TFinally freed([bar] { bar->Free(); });
  bar->SetParent(FForm);
  bar->SetKind(gui::sbVertical);
  bar->SetBounds(40, 10, 17, 200);
  bar->SetScrollParams(INT32_MIN, INT32_MAX, 0, 0);
  bar->SetUnlimitedTracking(true);
  FForm->Show();
  Settle();
  const TRect thumb = bar->ThumbRect();
  const win::POINT press = At(bar, 8, thumb.top + 1);
  Display->InjectMouseDown(press.x, press.y);
  Drain();
  ASSERT_EQ(bar->State(), sbpThumb);
  const struct {
    rtl::Integer Y;
    rtl::Integer Top, Position;
  } cases[] = {{INT32_MIN, 17, INT32_MIN}, {INT32_MAX, 183 - (thumb.bottom - thumb.top), INT32_MAX}};
  for (const auto& c : cases) {
    bar->MoveMouse(8, c.Y);
    EXPECT_EQ(bar->ThumbRect().top, c.Top) << c.Y;
    EXPECT_EQ(bar->Position(), c.Position) << c.Y;
  }
  Display->InjectMouseUp(press.x, press.y);
  Drain();
}

TEST_F(ScrollBarTest, ThePainterDrawsThePartsWhereTheyAre) {
  Bar->SetPosition(45);
  Bar->Repaint();
  Settle();
  const std::vector<uint32_t> screen = Display->ReadScreen();
  const auto pixel = [&](int x, int y) {
    const win::POINT p = At(Bar, x, y);
    const uint32_t v = screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)];
    return win::COLORREF((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF));
  };
  // Ultra-flat: the page areas are the face and highlight checkerboard
  // anchored at the bar's origin.
  for (const auto& [x, y] : {std::pair{3, 40}, {4, 40}, {8, 150}, {9, 150}})
    EXPECT_EQ(pixel(x, y), fdtest::RGBOf((x + y) % 2 ? gui::clBtnHighlight : gui::clBtnFace)) << x << "," << y;
  // Every part is the painter's, at its place.
  fdtest::TPixelBitmap parts(17, 200);
  const TcxCustomLookAndFeelPainterClass painter = cxPainterClass<TcxUltraFlatLookAndFeelPainter>();
  EXPECT_EQ(Bar->Painter(), painter);
  painter->PaintScrollBarPart(parts.Canvas(), false, Bar->ThumbRect(), sbpThumb, pbsNormal);
  painter->PaintScrollBarPart(parts.Canvas(), false, Bar->FirstArrowRect(), sbpLineUp, pbsNormal);
  painter->PaintScrollBarPart(parts.Canvas(), false, Bar->SecondArrowRect(), sbpLineDown, pbsNormal);
  painter->PaintScrollBarPart(parts.Canvas(), false, Bar->PageUpRect(), sbpPageUp, pbsNormal);
  painter->PaintScrollBarPart(parts.Canvas(), false, Bar->PageDownRect(), sbpPageDown, pbsNormal);
  int differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 17; ++x) differ += pixel(x, y) != parts.At(x, y);
  EXPECT_EQ(differ, 0);
}

}  // namespace
