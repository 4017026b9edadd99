// A skinned dialog on the headless display with the default skin, with and
// without extended borders: what it answers to the skin's questions, its
// title buttons' hit codes, the system menu a right click on its caption
// pops up, children that appear
// after it was skinned, its caption renamed, an up-down among its children,
// a close refused while the hide animation waits in the border window, and
// its title in a skin without title sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acSpinWnd.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;

using skintest::RegionHas;
using skintest::WindowRect;

// Hides on IDCANCEL, refuses to close on IDYES.
win::INT_PTR ClosingDialog(win::HWND Dlg, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  if (Msg == win::WM_COMMAND && WParam == win::IDCANCEL) {
    win::ShowWindow(Dlg, win::SW_HIDE);
    return win::TRUE;
  }
  if (Msg == win::WM_COMMAND && WParam == win::IDYES) return win::TRUE;
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

std::vector<uint32_t> Surface(win::HWND Wnd, int& W, int& H) {
  return win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &W, &H);
}

class SkinnedDialogTest : public ::testing::TestWithParam<bool> {
 protected:
  SkinnedDialogTest() {
    Skin->SetSkinningRules(TacSkinningRules{srStdDialogs});
    Skin->SetExtendedBorders(GetParam());
  }
  ~SkinnedDialogTest() override {
    win::display::Headless().SetShowHook(nullptr);
    for (win::HWND w : Windows)
      if (win::IsWindow(w)) win::DestroyWindow(w);
    if (HideTimer) HideTimer->FreeAnimation();
    skintest::Pump();
  }
  // A 240 x 120 (client) dialog at (200, 150) with a push button.
  win::HWND Dialog(const char* Caption = "Skinned", bool Show = true, std::vector<win::TDialogItem> Items = {},
                   win::DWORD Boxes = 0, win::DWORD ExStyle = 0) {
    win::TDialogTemplate t;
    t.Caption = Caption;
    t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/ | Boxes;
    t.ExStyle = ExStyle;
    t.X = 200;
    t.Y = 150;
    t.ClientWidth = 240;
    t.ClientHeight = 120;
    t.Items = {{"Button", "OK", 1, 0, 0, {20, 20, 120, 60}}};
    t.Items.insert(t.Items.end(), Items.begin(), Items.end());
    const win::HWND h = win::CreateDialogIndirectParamA(nullptr, t, nullptr, ClosingDialog, 0);
    Windows.push_back(h);
    if (Show) win::ShowWindow(h, win::SW_SHOW);
    skintest::Pump();
    return h;
  }
  static TacDialogWnd* Adapter(win::HWND D) { return dynamic_cast<TacDialogWnd*>(GetAdapterOfWindow(D)); }
  // The window that shows the dialog's caption: its border window when it
  // has one.
  static win::HWND CaptionWindow(win::HWND D) {
    TacDialogWnd* a = Adapter(D);
    return a && a->BorderForm && a->BorderForm->AForm ? a->BorderForm->AForm->Handle() : D;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<win::HWND> Windows;
};

INSTANTIATE_TEST_SUITE_P(Borders, SkinnedDialogTest, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Extended" : "Plain"; });

// The skin's questions: the colour of its section (the skin's DIALOG
// colour), whether its children repaint with it (the section has a
// gradient), whether it is busy, where its client area lies in the window
// that shows its frame, and its background for a child.
TEST_P(SkinnedDialogTest, ItAnswersTheSkinsQuestions) {
  const win::HWND d = Dialog();
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->BorderForm != nullptr, GetParam());
  EXPECT_EQ(SendSkinCommand(d, scGetColor, 0), 15921906);
  EXPECT_EQ(SendSkinCommand(d, scNeedsChildRepaint, 0), 1);
  EXPECT_EQ(SendSkinCommand(d, scIsBusy, 0), 0);
  win::SendMessageA(d, SkinCommandMessage, SkinCommandWParam(scSetUpdating, 1), 0);
  EXPECT_EQ(SendSkinCommand(d, scIsBusy, 0), 1);
  win::SendMessageA(d, SkinCommandMessage, SkinCommandWParam(scSetUpdating, 0), 0);
  EXPECT_EQ(SendSkinCommand(d, scIsBusy, 0), 0);
  // The client's place in the border window, or none without one.
  const win::LRESULT offset = SendSkinCommand(d, scGetClientOffset, 0);
  const win::RECT shown = WindowRect(CaptionWindow(d));
  win::POINT client{0, 0};
  win::ClientToScreen(d, &client);
  EXPECT_EQ(int(offset & 0xFFFF), client.x - shown.left);
  EXPECT_EQ(int((offset >> 16) & 0xFFFF), client.y - shown.top);
  // Its background for a child: its picture, from its client area's
  // corner, handed over or copied into the child's DC.
  TBgRequest given;
  SendSkinCommand(d, scGetBackground, win::LPARAM(&given));
  ASSERT_EQ(given.Kind, 2);
  ASSERT_NE(given.Bmp, nullptr);
  EXPECT_EQ(given.X, int(offset & 0xFFFF));
  EXPECT_EQ(given.Y, int((offset >> 16) & 0xFFFF));
  auto copy = skintest::Filled32(40, 20, 0xFF123456);
  TBgRequest filled;
  filled.Fill = 1;
  filled.DC = copy->Canvas()->Handle();
  filled.Rect = {0, 0, 40, 20};
  SendSkinCommand(d, scGetBackground, win::LPARAM(&filled));
  EXPECT_EQ(filled.Kind, 2);
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {20, 10}, {0, 19}, {39, 19}})
    EXPECT_EQ(skintest::At(copy.get(), x, y), skintest::At(given.Bmp, given.X + x, given.Y + y)) << x << "," << y;
  // It asks for no keys of its own.
  EXPECT_EQ(win::SendMessageA(d, win::WM_GETDLGCODE, 0, 0), 0);
}

// A right click on the caption pops the system menu up where the mouse is;
// one in the client area does not.
TEST_P(SkinnedDialogTest, ARightClickOnTheCaptionPopsTheSystemMenuUpAtTheMouse) {
  const win::HWND d = Dialog();
  ASSERT_NE(Adapter(d), nullptr);
  static std::vector<win::RECT> shown;
  shown.clear();
  win::display::Headless().SetShowHook([](win::display::TSurfaceId Id, const std::string& Class, const std::string&) {
    if (Class != win::WC_MENU) return;
    shown.push_back(WindowRect(reinterpret_cast<win::HWND>(Id)));
    win::EndMenu();
  });
  const win::RECT r = WindowRect(d);
  const win::POINT client{r.left + 160, r.bottom - 20};
  win::display::Headless().InjectClick(client.x, client.y, win::display::mbRight);
  skintest::Pump();
  EXPECT_TRUE(shown.empty());
  const win::POINT caption{r.left + 100, r.top + 10};
  ASSERT_EQ(win::SendMessageA(d, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(caption.x), win::WORD(caption.y))),
            win::HTCAPTION);
  win::display::Headless().InjectClick(caption.x, caption.y, win::display::mbRight);
  skintest::Pump();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].left, caption.x);
  EXPECT_EQ(shown[0].top, caption.y);
  // Nor one on the close button.
  const win::RECT close = Adapter(d)->CloseBtn.Rect, frame = WindowRect(CaptionWindow(d));
  ASSERT_GT(close.right, close.left);
  win::display::Headless().InjectClick(frame.left + (close.left + close.right) / 2,
                                       frame.top + (close.top + close.bottom) / 2, win::display::mbRight);
  skintest::Pump();
  EXPECT_EQ(shown.size(), 1u);
}

// Each title button answers its own hit code where it is drawn: the
// dialog's hit test, or the border window's that a press there is resolved
// by. (A maximize box of a dialog that cannot be sized is caption.)
TEST_P(SkinnedDialogTest, EachTitleButtonAnswersItsHitCode) {
  struct TCase {
    const char* Name;
    win::DWORD Boxes, ExStyle;
    win::LRESULT Maximize;
  } cases[] = {{"maximize and minimize", win::WS_THICKFRAME | win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX, 0,
                win::HTMAXBUTTON},
               {"maximize, not sizeable", win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX, 0, win::HTCAPTION},
               {"minimize and help", win::WS_MINIMIZEBOX, win::WS_EX_CONTEXTHELP, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const win::HWND d = Dialog("Buttons", true, {}, c.Boxes, c.ExStyle);
    TacDialogWnd* a = Adapter(d);
    ASSERT_NE(a, nullptr);
    const win::HWND shown = CaptionWindow(d);
    const win::RECT r = WindowRect(shown);
    const auto HitAt = [&](const win::RECT& B) {
      const int x = r.left + (B.left + B.right) / 2, y = r.top + (B.top + B.bottom) / 2;
      const win::LPARAM at = win::MAKELPARAM(win::WORD(x), win::WORD(y));
      if (!a->BorderForm) return win::SendMessageA(shown, win::WM_NCHITTEST, 0, at);
      rtl::TMessage hit{win::WM_NCHITTEST, 0, at, 0};
      return win::LRESULT(a->BorderForm->BorderHitTest(hit));
    };
    std::vector<std::pair<const TacTitleButtonData*, win::LRESULT>> buttons{{&a->CloseBtn, win::HTCLOSE},
                                                                           {&a->MinimizeBtn, win::HTMINBUTTON}};
    if (c.Boxes & win::WS_MAXIMIZEBOX) buttons.push_back({&a->MaximizeBtn, c.Maximize});
    if (c.ExStyle & win::WS_EX_CONTEXTHELP) buttons.push_back({&a->HelpBtn, win::HTHELP});
    for (const auto& [button, code] : buttons) {
      ASSERT_GT(button->Rect.right, button->Rect.left) << code;
      EXPECT_EQ(HitAt(button->Rect), code);
    }
    // Left of the buttons, the caption.
    const win::RECT left{a->CloseBtn.Rect.left - 120, a->CloseBtn.Rect.top, a->CloseBtn.Rect.left - 100,
                         a->CloseBtn.Rect.bottom};
    EXPECT_EQ(HitAt(left), win::HTCAPTION);
    win::DestroyWindow(d);
    skintest::Pump();
  }
}

// Children made after the dialog was skinned get their adapters when the
// skin asks it to map them again, or when the dialog is told to.
TEST_P(SkinnedDialogTest, ChildrenMadeLaterAreMappedWhenAsked) {
  const win::HWND d = Dialog();
  ASSERT_NE(Adapter(d), nullptr);
  const auto Later = [&](int Id) {
    return win::CreateWindowExA(0, win::WC_BUTTON, "Later", win::WS_CHILD | win::WS_VISIBLE | win::BS_AUTOCHECKBOX, 20,
                                70 + 20 * (Id - 10), 120, 18, d, reinterpret_cast<win::HMENU>(intptr_t(Id)), nullptr,
                                nullptr);
  };
  const win::HWND bySkin = Later(10), byMessage = Later(11);
  EXPECT_EQ(GetAdapterOfWindow(bySkin), nullptr);
  SendSkinCommand(d, scRemapChildren, 0);
  EXPECT_NE(dynamic_cast<TacCheckBoxWnd*>(GetAdapterOfWindow(bySkin)), nullptr);
  const win::HWND third = Later(12);
  win::SendMessageA(d, win::WM_USER + 302, 0, 0);
  EXPECT_NE(dynamic_cast<TacCheckBoxWnd*>(GetAdapterOfWindow(third)), nullptr);
  EXPECT_NE(dynamic_cast<TacCheckBoxWnd*>(GetAdapterOfWindow(byMessage)), nullptr);
  // Mapped once: a second request leaves each child its adapter.
  TacMainWnd* first = GetAdapterOfWindow(bySkin);
  SendSkinCommand(d, scRemapChildren, 0);
  EXPECT_EQ(GetAdapterOfWindow(bySkin), first);
}

// A dialog renamed, shown or hidden meanwhile, shows the caption of a
// dialog made with the new name.
TEST_P(SkinnedDialogTest, ARenamedDialogShowsItsNewCaption) {
  const char* const name = "A caption given later";
  int w = 0, h = 0;
  // Both read active: whatever was active before the test.
  const win::HWND reference = Dialog(name);
  win::SetActiveWindow(reference);
  skintest::Pump();
  const std::vector<uint32_t> expected = Surface(CaptionWindow(reference), w, h);
  // The rows above the client area (whose children paint in their own time).
  const int captionRows = Adapter(reference)->OffsetY();
  win::DestroyWindow(reference);
  skintest::Pump();
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "renamed while hidden" : "renamed while shown");
    const win::HWND d = Dialog("Old", !hidden);
    win::SetWindowTextA(d, name);
    if (hidden) win::ShowWindow(d, win::SW_SHOW);
    win::SetActiveWindow(d);
    skintest::Pump();
    int w2 = 0, h2 = 0;
    const std::vector<uint32_t> got = Surface(CaptionWindow(d), w2, h2);
    ASSERT_EQ(w2, w);
    ASSERT_EQ(h2, h);
    int differing = 0;
    for (int y = 0; y < std::min(captionRows, h); ++y)
      for (int x = 0; x < w; ++x) differing += got[size_t(y * w + x)] != expected[size_t(y * w + x)];
    EXPECT_EQ(differing, 0);
    win::DestroyWindow(d);
    skintest::Pump();
  }
}

// An up-down among a dialog's children leaves two pixels at its left to
// what lies beside it (the buddy's edge).
TEST_P(SkinnedDialogTest, AnUpDownInADialogLeavesTwoPixelsAtItsLeft) {
  const win::HWND d = Dialog("Skinned", true, {{win::UPDOWN_CLASSA, "", 5, 0, 0, {150, 20, 167, 50}}});
  const win::HWND spin = win::GetDlgItem(d, 5);
  auto* adapter = dynamic_cast<TacSpinWnd*>(GetAdapterOfWindow(spin));
  ASSERT_NE(adapter, nullptr);
  auto image = skintest::Filled32(17, 30, 0xFF123456);
  win::SendMessageA(spin, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(skintest::At(image.get(), 0, y) & 0xFFFFFF, 0x123456u) << y;
    EXPECT_EQ(skintest::At(image.get(), 1, y) & 0xFFFFFF, 0x123456u) << y;
  }
  int painted = 0;
  for (int y = 0; y < 30; ++y) painted += (skintest::At(image.get(), 2, y) & 0xFFFFFF) != 0x123456u;
  EXPECT_EQ(painted, 30);
}

// The hide animation takes the dialog's whole look into its border window
// when a button closes it; a dialog that refuses to close gets its frame
// back, with the hole over its client, and no picture over it.
TEST_P(SkinnedDialogTest, ACloseRefusedLeavesTheDialogAsItWas) {
  Skin->AnimEffects()->DialogHide()->SetTime(60);
  const win::HWND d = Dialog();
  TacDialogWnd* a = Adapter(d);
  ASSERT_NE(a, nullptr);
  win::SendMessageA(d, win::WM_COMMAND, win::IDYES, 0);
  EXPECT_TRUE(win::IsWindowVisible(d));
  EXPECT_EQ(a->CoverForm, nullptr);
  if (GetParam()) {
    ASSERT_NE(a->BorderForm, nullptr);
    EXPECT_FALSE(a->BorderForm->Showing);
    const win::HWND border = CaptionWindow(d);
    EXPECT_TRUE(win::IsWindowVisible(border));
    EXPECT_FALSE(RegionHas(border, a->OffsetX() + 10, a->OffsetY() + 10));
    EXPECT_TRUE(RegionHas(border, a->OffsetX() + 10, a->OffsetY() - 5));
  }
  // Closed: the picture fades in the border window, or over the dialog.
  win::SendMessageA(d, win::WM_COMMAND, win::IDCANCEL, 0);
  EXPECT_FALSE(win::IsWindowVisible(d));
  ASSERT_NE(HideTimer, nullptr);
  ASSERT_NE(HideTimer->AnimWindow, nullptr);
  const win::HWND anim = HideTimer->AnimWindow->Handle();
  skintest::RunFor(200);
  EXPECT_FALSE(win::IsWindow(anim));
}

// A skin without the title's sections (FORMTITLE, CAPTION) has the title
// written in the system's caption text colour; the default skin writes it
// in its own.
TEST_P(SkinnedDialogTest, WithoutTitleSectionsTheTitleTakesTheSystemsCaptionColour) {
  constexpr uint32_t marker = 0x21C821;
  const win::INT index = win::COLOR_CAPTIONTEXT;
  const win::COLORREF old = win::GetSysColor(index), mark = win::RGB(0x21, 0xC8, 0x21);
  win::SetSysColors(1, &index, &mark);
  const rtl::TFinally restore([&] { win::SetSysColors(1, &index, &old); });
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder);
  const std::string options = folder / "Default/Options.dat";
  std::string text = testsupport::ReadFileBytes(options);
  for (const char* section : {"[FORMTITLE]", "[CAPTION]"}) {
    const size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find("\n[", at) + 1 - at);
  }
  testsupport::WriteFileBytes(options, text);
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "the skin without title sections" : "the default skin");
    skintest::TManagerPtr other;
    if (plain) {
      Skin.reset();
      other = skintest::LoadSkin(folder.Path(), "Default");
      other->SetSkinningRules(TacSkinningRules{srStdDialogs});
      other->SetExtendedBorders(GetParam());
    }
    const win::HWND d = Dialog("A title of its own");
    TacDialogWnd* a = Adapter(d);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->BorderForm != nullptr, GetParam());
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Surface(CaptionWindow(d), w, h);
    int marked = 0;
    for (int y = 0; y < std::min<int>(int(a->OffsetY()), h); ++y)
      for (int x = 0; x < w; ++x) marked += (pixels[size_t(y * w + x)] & 0xFFFFFF) == marker;
    if (plain)
      EXPECT_GT(marked, 20);
    else
      EXPECT_EQ(marked, 0);
    win::DestroyWindow(d);
    skintest::Pump();
  }
}

}  // namespace
