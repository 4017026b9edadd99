// Helpers that send skin commands and walk children: a child that raises
// while painting, repaints held back during an animation, exact replies,
// and the small control-tree and geometry queries on a small form, also
// with nil and with receivers that free what is asked.
#include "skin/engine/sMessages.h"

#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sStyleSimply.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

// A graphic child that fills itself blue, or raises instead.
class TRaisingSwatch : public gui::TGraphicControl {
 public:
  explicit TRaisingSwatch(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  bool Raise = false;

 protected:
  void Paint() override {
    if (Raise) throw std::runtime_error("paint failed");
    Canvas()->Brush()->SetColor(gui::clBlue);
    Canvas()->FillRect({0, 0, Width(), Height()});
  }
};

TEST(GraphicChildren, AChildThatRaisesWhilePaintingLeavesTheOthersPainted) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  for (int raising : {0, 1, 2}) {
    SCOPED_TRACE(raising);
    auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0, 100, 60);
    TRaisingSwatch* children[3];
    for (int k = 0; k < 3; ++k) {
      children[k] = rtl::Create<TRaisingSwatch>(form.Form);
      children[k]->SetParent(panel);
      children[k]->SetBounds(5 + 30 * k, 10, 20, 20);
    }
    children[raising]->Raise = true;
    auto target = skintest::Filled32(100, 60, 0xFF000000);
    EXPECT_NO_THROW(skin::PaintGraphicControls(target->Canvas()->Handle(), panel, {0, 0}, false));
    for (int k = 0; k < 3; ++k)
      if (k != raising) EXPECT_EQ(skintest::At(target.get(), 15 + 30 * k, 20) & 0xFFFFFF, 0x0000FFu) << k;
    // Painting works again afterwards (the nesting guard was let go).
    children[raising]->Raise = false;
    auto again = skintest::Filled32(100, 60, 0xFF000000);
    skin::PaintGraphicControls(again->Canvas()->Handle(), panel, {0, 0}, false);
    EXPECT_EQ(skintest::At(again.get(), 15 + 30 * raising, 20) & 0xFFFFFF, 0x0000FFu);
    panel->Free();
  }
}

// An opaque graphic child, filled blue, that runs an action when asked
// whether it is skinned (as its colour is looked up for the work image).
class TOpaqueAsker : public gui::TGraphicControl {
 public:
  explicit TOpaqueAsker(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csOpaque});
  }
  std::function<void()> OnAsked;

  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scIsSkinned) {
      Message.Result = 0;
      if (OnAsked) std::exchange(OnAsked, nullptr)();
      return;
    }
    inherited::WndProc(Message);
  }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(gui::clBlue);
    Canvas()->FillRect({0, 0, Width(), Height()});
  }
};

// Asked for its colour, an opaque child frees the control or itself: the
// painting ends, or goes on with the children that remain (the sanitizer
// build sees the reads).
TEST(GraphicChildren, AChildFreeingWhileItsColourIsAskedLeavesNothingFreedTouched) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  for (bool freesControl : {true, false}) {
    SCOPED_TRACE(freesControl);
    auto* panel = rtl::Create<skintest::TSkinnedPanel>(nullptr);
    panel->SetParent(form.Form);
    panel->SetBounds(0, 0, 100, 60);
    TOpaqueAsker* children[2];
    for (int k = 0; k < 2; ++k) {
      children[k] = rtl::Create<TOpaqueAsker>(panel);
      children[k]->SetParent(panel);
      children[k]->SetBounds(10 + 30 * k, 10, 20, 20);
    }
    TOpaqueAsker* first = children[0];
    if (freesControl)
      first->OnAsked = [panel] { panel->Free(); };
    else
      first->OnAsked = [first] { first->Free(); };
    auto target = skintest::Filled32(120, 80, 0xFF000000);
    skin::PaintGraphicControls(target->Canvas()->Handle(), panel, {0, 0}, false);
    if (freesControl) {
      EXPECT_EQ(skintest::At(target.get(), 50, 20) & 0xFFFFFF, 0u);  // nothing painted
    } else {
      EXPECT_EQ(skintest::At(target.get(), 50, 20) & 0xFFFFFF, 0x0000FFu);  // the other child
      panel->Free();
    }
  }
}

// A windowed child that counts the skin commands it hears and, once, runs
// an action first.
class TCountingChild : public gui::TCustomPanel {
 public:
  explicit TCountingChild(rtl::TComponent* AOwner) : gui::TCustomPanel(AOwner) {}
  int Heard = 0;
  std::function<void()> OnCommand;

  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage) {
      ++Heard;
      if (OnCommand) std::exchange(OnCommand, nullptr)();
      return;
    }
    inherited::WndProc(Message);
  }
};

TEST(ChildRepaint, NothingIsToldWhileAnAnimationRuns) {
  skintest::TTestForm form;
  auto* shown = form.Add<TCountingChild>(nullptr, "", 0, 0, 20, 20);
  auto* handleless = rtl::Create<TCountingChild>(form.Form);
  handleless->SetParent(form.Form);
  for (bool animating : {true, false}) {
    SCOPED_TRACE(animating);
    shown->Heard = 0;
    skin::AnimationRunning = animating;
    skin::RepaintChildControls(form.Form);
    skin::AnimationRunning = false;
    EXPECT_EQ(shown->Heard, animating ? 0 : 1);
    EXPECT_EQ(handleless->Heard, 0);  // no handle: nothing reaches it either way
  }
}

// A skinned windowed child that counts the repaints and probes it hears,
// and, once armed, frees itself on hearing one.
constexpr win::UINT kWalkProbe = win::WM_USER + 78;
class TSelfFreeingChild : public gui::TCustomPanel {
 public:
  explicit TSelfFreeingChild(rtl::TComponent* AOwner) : gui::TCustomPanel(AOwner) {}
  int Heard = 0;
  bool Armed = false;

  void WndProc(rtl::TMessage& Message) override {
    const bool command = Message.Msg == skin::SkinCommandMessage;
    if (command && skin::SkinCommandOf(Message.WParam) == skin::scIsSkinned) {
      Message.Result = 1;
      return;
    }
    if ((command && skin::SkinCommandOf(Message.WParam) == skin::scRepaint) || Message.Msg == kWalkProbe) {
      ++Heard;
      if (Armed) Free();
      return;
    }
    inherited::WndProc(Message);
  }
};

// A graphic child that paints itself blue, or, once armed, frees itself
// when told to paint.
class TSelfFreeingSwatch : public gui::TGraphicControl {
 public:
  explicit TSelfFreeingSwatch(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  bool Armed = false;

  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == win::WM_PAINT && Armed) {
      Free();
      return;
    }
    inherited::WndProc(Message);
  }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(gui::clBlue);
    Canvas()->FillRect({0, 0, Width(), Height()});
  }
};

// A child that frees itself while it is told or painted leaves its next
// sibling told, and painted, as if it had not been there.
TEST(ChildWalks, AChildFreeingItselfLeavesItsNextSiblingReached) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  for (const char* walk : {"repaint", "broadcast"}) {
    SCOPED_TRACE(walk);
    auto* panel = form.Add<gui::TPanel>(nullptr, "", 0, 0, 100, 60);
    TSelfFreeingChild* children[3];
    for (int k = 0; k < 3; ++k) children[k] = form.Add<TSelfFreeingChild>(panel, "", 5 + 30 * k, 5, 20, 20);
    children[0]->Armed = true;
    if (walk[0] == 'r') {
      skin::RepaintChildControls(panel);
    } else {
      rtl::TMessage probe{kWalkProbe, 0, 0, 0};
      skin::BroadcastToChildControls(panel, probe);
    }
    ASSERT_EQ(panel->ControlCount(), 2);
    EXPECT_EQ(children[1]->Heard, 1);
    EXPECT_EQ(children[2]->Heard, 1);
    panel->Free();
  }
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0, 100, 60);
  TSelfFreeingSwatch* swatches[3];
  for (int k = 0; k < 3; ++k) {
    swatches[k] = rtl::Create<TSelfFreeingSwatch>(form.Form);
    swatches[k]->SetParent(panel);
    swatches[k]->SetBounds(5 + 30 * k, 10, 20, 20);
  }
  swatches[0]->Armed = true;
  auto target = skintest::Filled32(100, 60, 0xFF000000);
  skin::PaintGraphicControls(target->Canvas()->Handle(), panel, {0, 0}, false);
  ASSERT_EQ(panel->ControlCount(), 2);
  for (int k = 1; k < 3; ++k) EXPECT_EQ(skintest::At(target.get(), 15 + 30 * k, 20) & 0xFFFFFF, 0x0000FFu) << k;
}

// The graphic children painted at an offset the caller gives: within reach
// they land moved by it, as painted at none; an offset at the limits of
// int moves them out of reach, and nothing is painted (nor overflows).
TEST(GraphicChildren, PaintedAtAnOffsetTheyLandMovedByItAndFarOffsetsPaintNothing) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0, 100, 60);
  for (int k = 0; k < 2; ++k) {
    auto* swatch = rtl::Create<TSelfFreeingSwatch>(form.Form);
    swatch->SetParent(panel);
    swatch->SetBounds(5 + 30 * k, 10, 20, 20);
  }
  const auto paint = [&](win::POINT Offset) {
    auto target = skintest::Filled32(160, 100, 0xFF000000);
    skin::PaintGraphicControls(target->Canvas()->Handle(), panel, Offset, false);
    return target;
  };
  const auto home = paint({0, 0});
  const struct {
    win::POINT Offset;
    bool Shows;
  } cases[] = {{{7, 3}, true},          {{40, 30}, true},         {{INT32_MIN, 0}, false},
               {{0, INT32_MAX}, false}, {{INT32_MAX - 5, INT32_MAX - 5}, false}, {{-(1 << 30), 1 << 30}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Offset.x) + "," + std::to_string(c.Offset.y));
    const auto moved = paint(c.Offset);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x) {
        const int hx = x - (c.Shows ? c.Offset.x : 0), hy = y - (c.Shows ? c.Offset.y : 0);
        const bool inHome = c.Shows && hx >= 0 && hy >= 0 && hx < 160 && hy < 100;
        const uint32_t want = inHome ? skintest::At(home.get(), hx, hy) : 0xFF000000u;
        if (skintest::At(moved.get(), x, y) != want) {
          ADD_FAILURE() << "pixel " << x << "," << y;
          return;
        }
      }
  }
}

// The children left out of a painting at a caller's offset: within reach
// their places moved by it are left out of the DC's clip, as are the
// windows' and graphic children's of a cached image copied out; an offset
// at the limits of int moves them out of reach, where nothing is left out
// (and nothing overflows).
TEST(GraphicChildren, LeftOutOfTheClipAtAnOffsetAndNotAtFarOffsets) {
  skintest::TTestSkin skinData;
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0, 100, 60);
  auto* swatch = rtl::Create<TSelfFreeingSwatch>(form.Form);
  swatch->SetParent(panel);
  swatch->SetBounds(5, 10, 20, 20);
  auto* child = form.Add<skintest::TSkinnedPanel>(panel, "PANEL", 50, 10, 20, 20);
  child->HandleNeeded();
  panel->SkinData->InitCacheBitmap();
  const struct {
    win::POINT Offset;
    bool Moved;
  } cases[] = {{{7, 3}, true}, {{INT32_MIN, 0}, false}, {{0, INT32_MAX}, false}, {{INT32_MAX - 5, INT32_MIN + 5}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Offset.x) + "," + std::to_string(c.Offset.y));
    auto target = skintest::Filled32(160, 100, 0xFF000000);
    const win::HDC dc = target->Canvas()->Handle();
    const int saved = win::SaveDC(dc);
    skin::ExcludeGraphicChildren(dc, panel, c.Offset.x, c.Offset.y);
    EXPECT_EQ(win::PtVisible(dc, 10 + 7, 15 + 3), c.Moved ? win::FALSE : win::TRUE);
    EXPECT_EQ(win::PtVisible(dc, 10, 15), win::TRUE);
    win::RestoreDC(dc, saved);
    const win::RECT all{0, 0, 100, 60};
    skin::PaintCacheExcludingControls(panel, panel->SkinData, all, c.Offset.y, c.Offset.x, false, dc, all);
    skin::PaintCacheExcludingWindows(panel->Handle(), panel->SkinData, all, c.Offset.y, c.Offset.x, false, dc, all);
  }
}

// A window that answers every skin command with a set reply; a message of
// another number is counted.
win::LRESULT gReply = 0;
std::vector<win::HWND> gHeard;
win::HWND gDestroyOnHear = nullptr;
constexpr win::UINT kProbeMessage = win::WM_USER + 77;
win::LRESULT ReplyingProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  if (m == skin::SkinCommandMessage) return gReply;
  if (m == kProbeMessage) {
    gHeard.push_back(h);
    if (gDestroyOnHear) win::DestroyWindow(std::exchange(gDestroyOnHear, nullptr));
    return 5;
  }
  return win::DefWindowProcA(h, m, w, l);
}

win::HWND MakeReplying(win::HWND Parent, win::DWORD Style, int X = 0) {
  win::WNDCLASSA wc{};
  if (!win::GetClassInfoA(nullptr, "SkinReplying", &wc)) {
    wc.lpfnWndProc = ReplyingProc;
    wc.lpszClassName = "SkinReplying";
    win::RegisterClassA(&wc);
  }
  return win::CreateWindowExA(0, "SkinReplying", "", Style, X, 0, 10, 10, Parent, nullptr, nullptr, nullptr);
}

TEST(SkinCommands, RepliesAreTakenExactly) {
  win::HWND wnd = MakeReplying(nullptr, win::WS_POPUP);
  const struct {
    win::LRESULT reply;
    bool answers;
  } cases[] = {{0, false}, {1, true}, {2, false}, {0x101, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    gReply = c.reply;
    EXPECT_EQ(skin::WindowAnswersSkinCommand(wnd, skin::scIsSkinned), c.answers);
  }
  gReply = 0x123456;
  EXPECT_EQ(skin::GetWindowSkinColor(wnd), 0x123456);
  EXPECT_EQ(skin::GetWindowSkinColor(nullptr), 0xFF00FF);
  win::DestroyWindow(wnd);
}

// A graphic control that answers the skinned question and, when told,
// frees itself while answering.
class TColorAnswering : public gui::TGraphicControl {
 public:
  explicit TColorAnswering(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  win::LRESULT Skinned = 1;
  bool FreeOnAsk = false;

  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage) {
      const auto command = skin::SkinCommandOf(Message.WParam);
      if (command == skin::scIsSkinned) {
        Message.Result = Skinned;
        if (FreeOnAsk) Free();
        return;
      }
      if (command == skin::scGetColor) {
        Message.Result = 0x00345678;
        return;
      }
    }
    inherited::WndProc(Message);
  }
};

TEST(SkinCommands, ControlColourAndCommandsToControls) {
  skintest::TTestForm form;
  auto* graphic = rtl::Create<TColorAnswering>(form.Form);
  graphic->SetParent(form.Form);
  graphic->SetColor(gui::TColor(0x00112233));
  EXPECT_EQ(skin::GetControlSkinColor(graphic), 0x345678);
  graphic->Skinned = 2;  // not exactly 1: its own colour
  EXPECT_EQ(skin::GetControlSkinColor(graphic), 0x112233);
  EXPECT_EQ(skin::GetControlSkinColor(nullptr), 0xFF00FF);
  // Freed while answering whether it is skinned: nothing more is asked of it.
  graphic->Skinned = 1;
  graphic->FreeOnAsk = true;
  EXPECT_EQ(skin::GetControlSkinColor(graphic), 0xFF00FF);

  EXPECT_EQ(skin::SendSkinCommandToControl(nullptr, skin::scRepaint, 0), 0);
  auto* windowed = rtl::Create<TCountingChild>(form.Form);
  windowed->SetParent(form.Form);
  EXPECT_EQ(skin::SendSkinCommandToControl(windowed, skin::scRepaint, 0), 0);  // no handle yet
  EXPECT_EQ(windowed->Heard, 0);
  windowed->HandleNeeded();
  skin::SendSkinCommandToControl(windowed, skin::scRepaint, 0);
  EXPECT_EQ(windowed->Heard, 1);
}

TEST(ChildWindows, ABroadcastReachesDirectChildrenOnly) {
  win::HWND parent = MakeReplying(nullptr, win::WS_POPUP);
  std::vector<win::HWND> children;
  for (int k = 0; k < 3; ++k) children.push_back(MakeReplying(parent, win::WS_CHILD, 10 * k));
  win::HWND grandchild = MakeReplying(children[0], win::WS_CHILD);
  rtl::TMessage message{};
  message.Msg = kProbeMessage;
  gHeard.clear();
  skin::BroadcastToChildWindows(parent, message);
  EXPECT_EQ(gHeard.size(), 3u);
  for (win::HWND c : children) EXPECT_NE(std::find(gHeard.begin(), gHeard.end(), c), gHeard.end());
  EXPECT_EQ(std::find(gHeard.begin(), gHeard.end(), grandchild), gHeard.end());
  EXPECT_EQ(message.Result, 5);
  // A receiver that destroys a sibling not yet told: the rest still hear it.
  gHeard.clear();
  win::HWND first = win::GetTopWindow(parent);
  win::HWND last = win::GetWindow(first, win::GW_HWNDLAST);
  gDestroyOnHear = last;
  skin::BroadcastToChildWindows(parent, message);
  gDestroyOnHear = nullptr;
  EXPECT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(std::find(gHeard.begin(), gHeard.end(), last), gHeard.end());
  // No window: nobody hears (not the top-level windows).
  gHeard.clear();
  skin::BroadcastToChildWindows(nullptr, message);
  EXPECT_TRUE(gHeard.empty());
  win::DestroyWindow(parent);
}

TEST(ControlQueries, ReadinessOwnerFormAlignmentAndSizes) {
  skintest::TTestForm form;
  // Ready for paint.
  EXPECT_FALSE(skin::ControlReadyForPaint(nullptr));
  auto* panel = rtl::Create<gui::TCustomPanel>(form.Form);
  EXPECT_FALSE(skin::ControlReadyForPaint(panel));  // no parent, no handle
  panel->SetParent(form.Form);
  EXPECT_FALSE(skin::ControlReadyForPaint(panel));  // no handle yet
  panel->HandleNeeded();
  EXPECT_TRUE(skin::ControlReadyForPaint(panel));
  auto* graphic = rtl::Create<TRaisingSwatch>(form.Form);
  EXPECT_FALSE(skin::ControlReadyForPaint(graphic));
  graphic->SetParent(panel);
  EXPECT_TRUE(skin::ControlReadyForPaint(graphic));
  graphic->SetControlState(graphic->ControlState() + gui::TControlState{gui::csCreating});
  EXPECT_FALSE(skin::ControlReadyForPaint(graphic));
  graphic->SetControlState(graphic->ControlState() - gui::TControlState{gui::csCreating});

  // Owner form: itself, through a chain of owners, none.
  EXPECT_EQ(skin::FindOwnerForm(nullptr), nullptr);
  EXPECT_EQ(skin::FindOwnerForm(form.Form), form.Form);
  auto* owned = rtl::Create<rtl::TComponent>(panel);
  EXPECT_EQ(skin::FindOwnerForm(owned), form.Form);
  auto* lone = rtl::Create<rtl::TComponent>(nullptr);
  EXPECT_EQ(skin::FindOwnerForm(lone), nullptr);
  lone->Free();

  // Alignment flags.
  const win::UINT always = win::DT_EXPANDTABS | win::DT_VCENTER;
  EXPECT_EQ(skin::TextAlignmentFlags(panel, 0), win::DT_LEFT | always);
  EXPECT_EQ(skin::TextAlignmentFlags(panel, 1), win::DT_RIGHT | always);
  EXPECT_EQ(skin::TextAlignmentFlags(panel, 2), win::DT_CENTER | always);
  EXPECT_EQ(skin::TextAlignmentFlags(nullptr, 2), win::DT_CENTER | always);

  // Sizes of aligned children: visible ones of exactly that alignment,
  // graphic ones only when asked.
  auto* host = form.Add<gui::TCustomPanel>(nullptr, "", 0, 0, 200, 150);
  auto add = [&](bool windowedChild, gui::TAlign align, int w, int h, bool visible) {
    gui::TControl* c = windowedChild ? static_cast<gui::TControl*>(rtl::Create<gui::TCustomPanel>(form.Form))
                                     : rtl::Create<TRaisingSwatch>(form.Form);
    c->SetParent(host);
    c->SetBounds(0, 0, w, h);
    c->SetAlign(align);
    c->SetVisible(visible);
  };
  add(true, gui::alTop, 50, 10, true);
  add(true, gui::alTop, 50, 20, true);
  add(true, gui::alTop, 50, 40, false);
  add(false, gui::alTop, 50, 7, true);
  add(true, gui::alBottom, 50, 5, true);
  add(true, gui::alLeft, 15, 30, true);
  add(false, gui::alRight, 9, 30, true);
  add(true, gui::alClient, 10, 10, true);
  add(true, gui::alNone, 10, 10, true);
  const struct {
    gui::TAlign align;
    bool graphic;
    int sum;
  } sizes[] = {{gui::alTop, false, 30},   {gui::alTop, true, 37},   {gui::alBottom, false, 5},
               {gui::alLeft, false, 15},  {gui::alRight, false, 0}, {gui::alRight, true, 9},
               {gui::alClient, true, 0},  {gui::alNone, true, 0}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(int(s.align) * 10 + s.graphic);
    EXPECT_EQ(skin::SumAlignedControlsSize(host, s.align, s.graphic), s.sum);
  }
  EXPECT_EQ(skin::SumAlignedControlsSize(nullptr, gui::alTop, true), 0);
}

// The client area in window coordinates, judged by where the window's
// corner falls in client coordinates.
TEST(ControlQueries, ClientRectInWindowCoordinates) {
  for (win::DWORD style : {win::DWORD(win::WS_POPUP), win::DWORD(win::WS_OVERLAPPEDWINDOW),
                           win::DWORD(win::WS_POPUP | win::WS_BORDER)}) {
    SCOPED_TRACE(style);
    win::HWND wnd = MakeReplying(nullptr, style);
    win::SetWindowPos(wnd, nullptr, 40, 30, 200, 150, win::SWP_NOZORDER);
    win::RECT window{}, client{};
    win::GetWindowRect(wnd, &window);
    win::GetClientRect(wnd, &client);
    win::POINT corner{window.left, window.top};
    win::ScreenToClient(wnd, &corner);
    win::RECT expected = client;
    win::OffsetRect(&expected, -corner.x, -corner.y);
    win::RECT r{};
    skin::GetClientRectInWindow(wnd, r);
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
    if (style != win::WS_POPUP) EXPECT_GT(r.top, 0);
    win::DestroyWindow(wnd);
  }
}

}  // namespace
