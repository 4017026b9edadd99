// Extended borders of a dialog skinned through the hook, on the headless
// display with the default skin: the layered border window behind the
// dialog (its style, owner, place in the z-order, region, per-pixel alpha),
// its hit testing with the shadow letting the mouse through, the title
// buttons and caption working through it, the show and hide animations
// running in it, and the dialog's whole frame back when the skin goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acSBUtils.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/acPNG.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;

using skintest::RegionHas;
using skintest::WindowRect;

// The system commands the dialog receives; it swallows all but moving and
// sizing.
std::vector<win::WPARAM> gCommands;
win::INT_PTR RecordingDialog(win::HWND, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == win::WM_SYSCOMMAND) {
    gCommands.push_back(WParam & 0xFFF0);
    const win::WPARAM command = WParam & 0xFFF0;
    return command == win::SC_MOVE || command == win::SC_SIZE ? win::FALSE : win::TRUE;
  }
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

// A 240 x 120 (client) dialog at (200, 150) with a minimize box, in the
// default skin with extended borders: a shadow of 10 on every side.
class DialogBorder : public ::testing::Test {
 protected:
  DialogBorder() {
    Skin->SetSkinningRules(TacSkinningRules{srStdDialogs});
    Skin->SetExtendedBorders(true);
    gCommands.clear();
  }
  ~DialogBorder() override {
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
    if (HideTimer) HideTimer->FreeAnimation();
  }
  win::HWND Dialog(bool Show = true, win::DWORD Style = 0x80 /*DS_MODALFRAME*/) {
    win::TDialogTemplate t;
    t.Caption = "Bordered";
    t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX | Style;
    t.X = 200;
    t.Y = 150;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    t.Items = {{"Button", "OK", 1, 0, 0, {20, 20, 120, 60}}};
    win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, RecordingDialog, 0);
    Windows.push_back(h);
    if (Show) win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    return h;
  }
  void SetUp() override {
    ASSERT_TRUE(Skin->ExtendedBorders());
    D = Dialog();
    A = dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(D));
    ASSERT_NE(A, nullptr);
    ASSERT_NE(A->BorderForm, nullptr);
  }
  win::HWND BorderWnd() const { return A->BorderForm && A->BorderForm->AForm ? A->BorderForm->AForm->Handle() : nullptr; }
  // A point of the border window on the screen.
  win::POINT At(int X, int Y) const {
    const win::RECT r = WindowRect(BorderWnd());
    return win::POINT{r.left + X, r.top + Y};
  }
  win::POINT Middle(const win::RECT& R) const { return At((R.left + R.right) / 2, (R.top + R.bottom) / 2); }
  // The same dialog without extended borders; its adapter, nil when it
  // has none or has a border window.
  TacDialogWnd* PlainDialog(win::HWND& Wnd) {
    Skin->SetExtendedBorders(false);
    Wnd = Dialog();
    auto* adapter = dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(Wnd));
    gCommands.clear();
    return adapter && !adapter->BorderForm ? adapter : nullptr;
  }
  // The middle of a rectangle of a window, on the screen.
  static win::POINT MiddleOf(win::HWND Wnd, const win::RECT& R) {
    const win::RECT w = WindowRect(Wnd);
    return win::POINT{w.left + (R.left + R.right) / 2, w.top + (R.top + R.bottom) / 2};
  }
  win::LRESULT HitAt(int X, int Y) const {
    const win::POINT p = At(X, Y);
    return win::SendMessageA(BorderWnd(), win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(p.x), win::WORD(p.y)));
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<win::HWND> Windows;
  win::HWND D = nullptr;
  TacDialogWnd* A = nullptr;
};

TEST_F(DialogBorder, LiesDirectlyBehindItsDialogAndFollowsIt) {
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(win::GetWindowLongA(border, win::GWL_EXSTYLE), win::LONG(0x08080080));
  EXPECT_EQ(win::GetWindow(border, win::GW_OWNER), D);
  EXPECT_TRUE(win::IsWindowVisible(border));
  EXPECT_EQ(win::GetWindow(D, win::GW_HWNDNEXT), border);
  // The image's client area meets the dialog's.
  const win::RECT d = WindowRect(D), b = WindowRect(border);
  EXPECT_EQ(d.left - b.left, A->ImageOrigin().x);
  EXPECT_EQ(d.top - b.top, A->ImageOrigin().y);
  win::POINT client{0, 0};
  win::ClientToScreen(D, &client);
  EXPECT_EQ(client.x - b.left, A->OffsetX());
  EXPECT_EQ(client.y - b.top, A->OffsetY());
  EXPECT_EQ(b.right - b.left, A->CommonData->CacheBitmap->Width());
  // Shadow (10) and the skin's frame (BORDERWIDTH 4) left of the client.
  EXPECT_EQ(A->OffsetX(), 10 + 4);

  // Moved, it keeps its place behind the dialog.
  win::SetWindowPos(D, nullptr, 260, 190, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
  skintest::Pump();
  const win::RECT d2 = WindowRect(D), b2 = WindowRect(border);
  EXPECT_EQ(d2.left - b2.left, d.left - b.left);
  EXPECT_EQ(d2.top - b2.top, d.top - b.top);
  EXPECT_EQ(win::GetWindow(D, win::GW_HWNDNEXT), border);

  // Hidden with the dialog, back with it.
  win::ShowWindow(D, win::SW_HIDE);
  skintest::Pump();
  EXPECT_FALSE(win::IsWindow(border) && win::IsWindowVisible(border));
  win::ShowWindow(D, win::SW_SHOW);
  skintest::Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(D, win::GW_HWNDNEXT), BorderWnd());
}

TEST_F(DialogBorder, ItsRegionLeavesAHoleOverTheClientAndTheDialogKeepsItsClient) {
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  const int ox = A->OffsetX(), oy = A->OffsetY();
  EXPECT_TRUE(RegionHas(border, 2, 2));        // shadow
  EXPECT_TRUE(RegionHas(border, 11, oy + 20)); // frame
  EXPECT_TRUE(RegionHas(border, 100, 20));     // caption
  EXPECT_FALSE(RegionHas(border, ox, oy));     // client
  EXPECT_FALSE(RegionHas(border, ox + 100, oy + 100));
  EXPECT_TRUE(RegionHas(border, ox - 1, oy + 50));
  win::POINT client{0, 0};
  win::ClientToScreen(D, &client);
  const win::RECT d = WindowRect(D);
  EXPECT_TRUE(RegionHas(D, client.x - d.left, client.y - d.top));
  EXPECT_FALSE(RegionHas(D, client.x - d.left - 1, client.y - d.top));
  EXPECT_FALSE(RegionHas(D, 20, 2));
}

// The skin turned off: the dialog's own frame shows whole again (its
// region kept only the client while the border window drew the frame).
TEST_F(DialogBorder, TheSkinTurnedOffShowsTheDialogsWholeFrame) {
  ASSERT_FALSE(RegionHas(D, 20, 2));
  Skin->SetActive(false);
  skintest::Pump();
  win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(win::GetWindowRgn(D, region), win::ERROR);
  win::DeleteObject(region);
  EXPECT_TRUE(win::GetWindowLongA(D, win::GWL_STYLE) & win::WS_SYSMENU);
}

TEST_F(DialogBorder, TheShadowIsSeeThroughAndLetsTheMouseThrough) {
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  win::GdiFlushToDisplay();
  const auto* surface = win::display::Headless().Surface(win::display::TSurfaceId(border));
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->PerPixelAlpha);
  const int w = surface->Width, mid = surface->Height / 2;
  const auto alpha = [&](int X, int Y) { return surface->Pixels[size_t(Y) * size_t(w) + size_t(X)] >> 24; };
  EXPECT_EQ(alpha(0, mid), 0u);
  EXPECT_GT(alpha(9, mid), 0u);
  EXPECT_LT(alpha(9, mid), 255u);
  EXPECT_EQ(alpha(12, mid), 255u);  // the frame
  EXPECT_EQ(alpha(100, 20), 255u);  // the caption

  const int h = surface->Height;
  for (const win::POINT p : {win::POINT{2, 60}, win::POINT{100, 3}, win::POINT{w - 2, 60}, win::POINT{100, h - 2}})
    EXPECT_EQ(HitAt(p.x, p.y), win::HTTRANSPARENT) << p.x << "," << p.y;
  for (const win::POINT p : {win::POINT{11, 60}, win::POINT{100, 20}})
    EXPECT_EQ(HitAt(p.x, p.y), 19) << p.x << "," << p.y;

  // What the frame means.
  const auto code = [&](win::POINT P) {
    rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(P.x), win::WORD(P.y)), 0};
    return A->BorderForm->BorderHitTest(m);
  };
  EXPECT_EQ(code(Middle(A->CloseBtn.Rect)), win::HTCLOSE);
  EXPECT_EQ(code(Middle(A->MinimizeBtn.Rect)), win::HTMINBUTTON);
  EXPECT_EQ(code(At(120, 20)), win::HTCAPTION);
  // The buttons lie inside the shadow and the frame.
  EXPECT_LE(A->CloseBtn.Rect.right, w - 10 - 4);
  EXPECT_GE(A->CloseBtn.Rect.top, 10);
}

TEST_F(DialogBorder, TitleButtonsAndTheCaptionWorkThroughTheBorderWindow) {
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  // A click on the close button: one close command.
  const win::POINT close = Middle(A->CloseBtn.Rect);
  const win::LPARAM at = win::MAKELPARAM(win::WORD(close.x), win::WORD(close.y));
  win::SendMessageA(border, win::WM_NCLBUTTONDOWN, 19, at);
  win::SendMessageA(border, win::WM_NCLBUTTONUP, 19, at);
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_CLOSE}));

  // The caption dragged: the dialog moves, its border with it.
  const win::RECT d = WindowRect(D), b = WindowRect(border);
  skintest::InjectDrag(At(120, 20), 30, 20, 50);
  const win::RECT d2 = WindowRect(D);
  EXPECT_EQ(d2.left - d.left, 30);
  EXPECT_EQ(d2.top - d.top, 20);
  ASSERT_NE(BorderWnd(), nullptr);
  const win::RECT b2 = WindowRect(BorderWnd());
  EXPECT_EQ(b2.left - b.left, 30);
  EXPECT_EQ(b2.top - b.top, 20);
}

// The left button's release goes the way of a release on the frame: from
// the border window (hit code -1) it is hit-tested there, so a press on
// its close button ends in a close; over the client of a dialog without
// one it ends the press, and a later release on the button closes nothing.
// A press on the dialog's icon pops its system menu up below the icon.
TEST_F(DialogBorder, APressOnTheIconPopsTheSystemMenuUpBelowIt) {
  static win::RECT shown;
  shown = {};
  win::display::Headless().SetShowHook([](win::display::TSurfaceId Id, const std::string& Class, const std::string&) {
    if (Class != win::WC_MENU) return;
    win::GetWindowRect(reinterpret_cast<win::HWND>(Id), &shown);
    win::EndMenu();
  });
  const win::RECT dialog = WindowRect(D);
  win::SendMessageA(D, win::WM_NCLBUTTONDOWN, win::HTSYSMENU, win::MAKELPARAM(dialog.left + 8, dialog.top + 8));
  win::display::Headless().SetShowHook(nullptr);
  EXPECT_GT(shown.right, shown.left);
  EXPECT_GE(shown.left, dialog.left);
  EXPECT_GT(shown.top, dialog.top);
  EXPECT_LT(shown.top, dialog.top + 60);
}

TEST_F(DialogBorder, ALeftButtonReleaseEndsATitleButtonsPress) {
  const win::POINT close = Middle(A->CloseBtn.Rect);
  const win::LPARAM at = win::MAKELPARAM(win::WORD(close.x), win::WORD(close.y));
  win::SendMessageA(BorderWnd(), win::WM_NCLBUTTONDOWN, 19, at);
  win::SendMessageA(D, win::WM_LBUTTONUP, win::WPARAM(-1), at);
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_CLOSE}));

  win::HWND plain = nullptr;
  TacDialogWnd* adapter = PlainDialog(plain);
  ASSERT_NE(adapter, nullptr);
  const win::POINT p = MiddleOf(plain, adapter->CloseBtn.Rect);
  const win::LPARAM onClose = win::MAKELPARAM(win::WORD(p.x), win::WORD(p.y));
  const auto Hit = [&] { return win::WPARAM(win::SendMessageA(plain, win::WM_NCHITTEST, 0, onClose)); };
  win::SendMessageA(plain, win::WM_NCLBUTTONDOWN, Hit(), onClose);
  ASSERT_TRUE(DialogButtonPressed);
  win::SendMessageA(plain, win::WM_LBUTTONUP, 0, win::MAKELPARAM(180, 90));
  EXPECT_FALSE(DialogButtonPressed);
  win::SendMessageA(plain, win::WM_NCLBUTTONUP, Hit(), onClose);
  EXPECT_TRUE(gCommands.empty());
}

// Two quick clicks on one title button, the second arriving as a double
// click: two commands, through the border window and without one.
TEST_F(DialogBorder, AQuickSecondClickOnATitleButtonActs) {
  const auto clickTwice = [](win::POINT P) {
    for (int i = 0; i < 2; ++i) {
      win::display::Headless().InjectMouseMove(P.x, P.y);
      win::display::Headless().InjectMouseDown(P.x, P.y);
      win::display::Headless().InjectMouseUp(P.x, P.y);
      skintest::Pump();
    }
  };
  clickTwice(Middle(A->CloseBtn.Rect));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_CLOSE, win::SC_CLOSE}));

  // The same dialog without extended borders.
  win::HWND plain = nullptr;
  TacDialogWnd* adapter = PlainDialog(plain);
  ASSERT_NE(adapter, nullptr);
  clickTwice(MiddleOf(plain, adapter->MinimizeBtn.Rect));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_MINIMIZE, win::SC_MINIMIZE}));
}

// The mouse over a title button of the border window: the button fades in
// over the border window and stays hot while the cursor is there; a double
// click on the system-menu corner closes the dialog.
TEST_F(DialogBorder, AHoveredButtonFadesOverTheBorderWindowAndStaysHot) {
  const win::POINT close = Middle(A->CloseBtn.Rect);
  win::display::Headless().InjectMouseMove(close.x, close.y);
  win::display::Headless().InjectAfter(0);
  skintest::Pump();
  EXPECT_EQ(A->HotHitCode, win::HTCLOSE);
  skintest::RunFor(300);
  EXPECT_EQ(A->HotHitCode, win::HTCLOSE);
  ASSERT_NE(A->CloseBtn.Animation, nullptr);
  ASSERT_NE(A->CloseBtn.Animation->LayeredForm, nullptr);
  const win::RECT fade = WindowRect(A->CloseBtn.Animation->LayeredForm->Handle());
  // Where the button is on the border window (less the glow's margin).
  EXPECT_LE(fade.left, close.x);
  EXPECT_GE(fade.right, close.x);
  EXPECT_LE(fade.top, close.y);
  EXPECT_GE(fade.bottom, close.y);

  const win::RECT icon = A->TitleIconRect();
  const win::POINT corner = Middle(icon);
  win::SendMessageA(BorderWnd(), win::WM_NCLBUTTONDBLCLK, 19, win::MAKELPARAM(win::WORD(corner.x), win::WORD(corner.y)));
  EXPECT_EQ(gCommands, (std::vector<win::WPARAM>{win::SC_CLOSE}));
}

// A sizeable dialog's left edge dragged on its border window: the dialog
// grows, its border window with it.
TEST_F(DialogBorder, ASizeableDialogIsSizedFromTheBorderWindowsEdge) {
  win::HWND d = Dialog(true, win::WS_THICKFRAME);
  auto* a = dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(d));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->BorderForm, nullptr);
  ASSERT_NE(a->BorderForm->AForm, nullptr);
  const win::HWND border = a->BorderForm->AForm->Handle();
  const win::RECT d1 = WindowRect(d), b1 = WindowRect(border);
  const win::POINT edge{b1.left + 11, (b1.top + b1.bottom) / 2};
  rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(edge.x), win::WORD(edge.y)), 0};
  ASSERT_EQ(a->BorderForm->BorderHitTest(m), win::HTLEFT);
  skintest::InjectDrag(edge, -40, 0, 50);
  const win::RECT d2 = WindowRect(d), b2 = WindowRect(border);
  EXPECT_EQ(d2.left, d1.left - 40);
  EXPECT_EQ(d2.right, d1.right);
  EXPECT_EQ(b2.left - d2.left, b1.left - d1.left);
  EXPECT_EQ(b2.right - b2.left, (b1.right - b1.left) + 40);
  EXPECT_EQ(win::GetWindow(d, win::GW_HWNDNEXT), border);
}

// The layered updates of the border window, with their constant alpha.
std::vector<int> gBorderAlphas;
win::HWND gBorder = nullptr;
win::BOOL RecordBorderUpdate(win::HWND Wnd, win::HDC Screen, win::POINT* Position, win::SIZE* Size, win::HDC Source,
                             win::POINT* SourcePoint, win::COLORREF Key, win::BLENDFUNCTION* Blend, win::DWORD Flags) {
  if (Wnd == gBorder) gBorderAlphas.push_back(Blend ? Blend->SourceConstantAlpha : 255);
  return win::UpdateLayeredWindow(Wnd, Screen, Position, Size, Source, SourcePoint, Key, Blend, Flags);
}

// Dragged by its caption with BlendOnMoving, the border window (showing the
// whole dialog) fades to the blend value and is moved; the dialog follows
// where it is dropped.
TEST_F(DialogBorder, ADraggedDialogsBorderWindowFadesAndTheDialogFollows) {
  TacBlendOnMoving* blend = Skin->AnimEffects()->BlendOnMoving();
  blend->SetActive(true);
  blend->SetBlendValue(170);
  blend->SetTime(60);
  gBorder = BorderWnd();
  ASSERT_NE(gBorder, nullptr);
  gBorderAlphas.clear();
  const TUpdateLayeredWindow prev = UpdateLayeredWindowProc;
  UpdateLayeredWindowProc = &RecordBorderUpdate;
  rtl::TFinally restore([prev] { UpdateLayeredWindowProc = prev; });
  const win::RECT d = WindowRect(D), b = WindowRect(gBorder);
  skintest::InjectDrag(At(120, 20), 30, 20, 150);
  ASSERT_GE(gBorderAlphas.size(), 8u);
  const std::vector<int> falling{255, 238, 221, 204, 187, 170};
  EXPECT_TRUE(std::search(gBorderAlphas.begin(), gBorderAlphas.end(), falling.begin(), falling.end()) !=
              gBorderAlphas.end());
  EXPECT_EQ(gBorderAlphas.back(), 255);
  const win::RECT d2 = WindowRect(D), b2 = WindowRect(gBorder);
  EXPECT_EQ(d2.left - d.left, 30);
  EXPECT_EQ(d2.top - d.top, 20);
  EXPECT_EQ(b2.left - d2.left, b.left - d.left);
  EXPECT_EQ(b2.top - d2.top, b.top - d.top);
  EXPECT_EQ(win::GetWindowLongA(D, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_EQ(win::GetWindow(D, win::GW_HWNDNEXT), gBorder);
  EXPECT_EQ(A->MoveTimer, nullptr);
  EXPECT_FALSE(RegionHas(gBorder, A->OffsetX() + 10, A->OffsetY() + 10));
}

// The skin commands a child window hears: the command and its low word.
std::vector<std::pair<uint16_t, uint16_t>> gChildCommands;
win::LRESULT ListeningChild(win::HWND H, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == skin::SkinCommandMessage) gChildCommands.emplace_back(skin::SkinCommandOf(W), uint16_t(W));
  return win::DefWindowProcA(H, Msg, W, L);
}

// Command 18 puts the border window back where the dialog wants it, with
// its image shown again when that changed. Sized, the image and the border
// window follow the dialog, and the children are told when the background
// follows the dialog's height.
TEST_F(DialogBorder, CommandEighteenAndASizeChangeRefreshTheBorderWindow) {
  gBorder = BorderWnd();
  ASSERT_NE(gBorder, nullptr);
  const win::RECT placed = WindowRect(gBorder);
  win::SetWindowPos(gBorder, nullptr, placed.left + 50, placed.top + 50, 0, 0,
                    win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  gBorderAlphas.clear();
  const TUpdateLayeredWindow prev = UpdateLayeredWindowProc;
  UpdateLayeredWindowProc = &RecordBorderUpdate;
  rtl::TFinally restore([prev] { UpdateLayeredWindowProc = prev; });
  skin::SendSkinCommand(D, scUpdateBorderForm, 0);
  const win::RECT back = WindowRect(gBorder);
  EXPECT_EQ(back.left, placed.left);
  EXPECT_EQ(back.top, placed.top);
  EXPECT_TRUE(gBorderAlphas.empty());
  A->CommonData->BgChanged = true;
  skin::SendSkinCommand(D, scUpdateBorderForm, 0);
  EXPECT_EQ(gBorderAlphas, std::vector<int>{255});

  win::WNDCLASSA wc{};
  if (!win::GetClassInfoA(nullptr, "ListeningChild", &wc)) {
    wc.lpfnWndProc = ListeningChild;
    wc.lpszClassName = "ListeningChild";
    win::RegisterClassA(&wc);
  }
  win::CreateWindowExA(0, "ListeningChild", "", win::WS_CHILD | win::WS_VISIBLE, 150, 70, 40, 30, D, nullptr, nullptr,
                       nullptr);
  ASSERT_TRUE(A->CommonData->BgKind & skin::bkHeightVaries);
  gChildCommands.clear();
  const win::RECT d = WindowRect(D), b = WindowRect(gBorder);
  win::SetWindowPos(D, nullptr, 0, 0, d.right - d.left, d.bottom - d.top + 40, win::SWP_NOMOVE | win::SWP_NOZORDER);
  skintest::Pump();
  EXPECT_NE(std::find(gChildCommands.begin(), gChildCommands.end(), std::pair<uint16_t, uint16_t>{scBgChanged, 1}),
            gChildCommands.end());
  ASSERT_NE(BorderWnd(), nullptr);
  const win::RECT b2 = WindowRect(BorderWnd());
  EXPECT_EQ(b2.bottom - b2.top, b.bottom - b.top + 40);
  EXPECT_EQ(A->CommonData->CacheBitmap->Height(), b2.bottom - b2.top);
  EXPECT_EQ(win::GetWindow(D, win::GW_HWNDNEXT), BorderWnd());
  // Sized across only, nothing follows the width: the children hear nothing.
  gChildCommands.clear();
  win::SetWindowPos(D, nullptr, 0, 0, d.right - d.left + 30, d.bottom - d.top + 40, win::SWP_NOMOVE | win::SWP_NOZORDER);
  skintest::Pump();
  EXPECT_EQ(std::count(gChildCommands.begin(), gChildCommands.end(), std::pair<uint16_t, uint16_t>{scBgChanged, 1}),
            0);
  EXPECT_EQ(WindowRect(BorderWnd()).right - WindowRect(BorderWnd()).left, b.right - b.left + 30);
}

// The show animation runs in the border window, which then stays with its
// hole; the hide animation takes the border window over and fades it.
TEST_F(DialogBorder, TheAnimationsRunInTheBorderWindow) {
  Skin->AnimEffects()->DialogShow()->SetTime(60);
  Skin->AnimEffects()->DialogHide()->SetTime(60);
  win::HWND d = Dialog(false);
  win::ShowWindow(d, win::SW_SHOW);
  skintest::Pump();
  auto* a = dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(d));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->BorderForm, nullptr);
  ASSERT_NE(a->BorderForm->AForm, nullptr);
  const win::HWND border = a->BorderForm->AForm->Handle();
  EXPECT_TRUE(win::IsWindowVisible(border));
  EXPECT_FALSE(a->BorderForm->Showing);
  EXPECT_FALSE(RegionHas(border, a->OffsetX() + 10, a->OffsetY() + 10));
  EXPECT_TRUE(RegionHas(border, 2, 2));

  win::ShowWindow(d, win::SW_HIDE);
  ASSERT_NE(HideTimer, nullptr);
  ASSERT_NE(HideTimer->AnimWindow, nullptr);
  EXPECT_EQ(HideTimer->AnimWindow->Handle(), border);
  EXPECT_EQ(a->BorderForm, nullptr);
  skintest::RunFor(200);
  EXPECT_FALSE(win::IsWindow(border));
}

// ---------------------------------------------------------------- BORDERMODE 1

// With a skin of BORDERMODE 1 the skin's frame image (EXBORDER: shadow,
// outline, a caption band 24 high, sides; margins 12, 32, 12, 12) is the
// dialog's whole frame, stretched in nine parts; the icon, the title text
// (written with its contour) and the buttons lie on its caption band, moved
// down by the skin's CENTEROFFSET.
TEST(DialogBorderModeOne, TheSkinsFrameIsTheWholeFrameAndTheTitleLiesOnItsBand) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::PackedFolder(), "BorderMode1");
  skin->SetSkinningRules(TacSkinningRules{srStdDialogs});
  skin->SetExtendedBorders(true);
  ASSERT_TRUE(skin->SkinData->Active);
  ASSERT_EQ(skin->SkinData->BorderMode, 1);
  // The title's text gets a red right contour.
  skin::TsGeneralData& caption = skin->gd[size_t(skin->GetSectionIndex("CAPTION"))];
  for (auto* colors : {&caption.FontColor, &caption.HotFontColor}) (*colors)[3] = 0x0000FF;
  win::TDialogTemplate t;
  t.Caption = "Bordered";
  t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80;
  t.X = 200;
  t.Y = 150;
  t.ClientWidth = 240;
  t.ClientHeight = 120;
  const win::HWND d = win::CreateDialogIndirectParamA(nullptr, t, nullptr, RecordingDialog, 0);
  rtl::TFinally destroy([d] { win::DestroyWindow(d); });
  win::ShowWindow(d, win::SW_SHOW);
  skintest::Pump();
  auto* a = dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(d));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->BorderForm, nullptr);
  EXPECT_TRUE(a->ExtendedDrawing());
  ASSERT_TRUE(a->IsActive());
  gui::TBitmap* image = a->CommonData->CacheBitmap;
  gui::TBitmap* frame = skin->ShadowActive;
  ASSERT_NE(frame, nullptr);
  const int w = image->Width(), h = image->Height(), fw = frame->Width(), fh = frame->Height();
  // The image's corners are the frame image's, alpha and all.
  const auto SameBlock = [&](int X, int Y, int FX, int FY, int BW, int BH) {
    for (int y = 0; y < BH; ++y)
      for (int x = 0; x < BW; ++x)
        if (skintest::At(image, X + x, Y + y) != skintest::At(frame, FX + x, FY + y)) return false;
    return true;
  };
  EXPECT_TRUE(SameBlock(0, 0, 0, 0, 12, 32));
  EXPECT_TRUE(SameBlock(w - 12, 0, fw - 12, 0, 12, 32));
  EXPECT_TRUE(SameBlock(0, h - 12, 0, fh - 12, 12, 12));
  EXPECT_TRUE(SameBlock(w - 12, h - 12, fw - 12, fh - 12, 12, 12));
  // The title text: the active caption's white, with the red contour at
  // its right, on the caption band (rows 8 to 32) between the frame's
  // outline and the buttons.
  const win::RECT band{12, 8, a->CloseBtn.Rect.left, 32};
  const skintest::TBox text = skintest::ColorBox(image, band, 0xFFFFFF);
  ASSERT_FALSE(text.Empty());
  EXPECT_TRUE(skintest::HasColor(image, {text.Left, text.Top, text.Right + 2, text.Bottom}, 0xFF0000));
  // Right of the text the band is the frame image's own, column for
  // column (its gradient runs down).
  const int x = (text.Right + 4 + band.right) / 2;
  ASSERT_LT(text.Right + 4, band.right - 4);
  bool bandKept = true;
  for (int y = 8; y < 32; ++y) bandKept = bandKept && skintest::At(image, x, y) == skintest::At(frame, fw / 2, y);
  EXPECT_TRUE(bandKept);

  // CENTEROFFSET moves the title row down.
  const win::RECT close = a->CloseBtn.Rect, icon = a->TitleIconRect();
  skin->SkinData->CenterOffset = 3;
  a->CommonData->BgChanged = true;
  a->PaintCache();
  const skintest::TBox moved = skintest::ColorBox(image, {12, 8, a->CloseBtn.Rect.left, 40}, 0xFFFFFF);
  EXPECT_EQ(moved.Top, text.Top + 3);
  EXPECT_EQ(moved.Left, text.Left);
  EXPECT_EQ(a->CloseBtn.Rect.top, close.top + 3);
  EXPECT_EQ(a->TitleIconRect().top, icon.top + 3);
  skin->SkinData->CenterOffset = 0;
}

}  // namespace
