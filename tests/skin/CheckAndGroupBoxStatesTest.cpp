// Check box and group box adapters in the states their windows go through
// after they were skinned, on the headless display with the default skin:
// a check box disabled and enabled again, a multi-line caption, a group
// box renamed or given another font, the group box's erase answered only
// for its own paint, a control made inside a framework group box told to
// its form, and an owner-drawn button on a skinned dialog erased to the
// dialog's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/acSBUtils.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;

// The glyph's tick (BOXCHECKED.BMP) and the frame's dark line (ETCHED.PNG).
constexpr uint32_t kMark = 0x202020, kFrameLine = 0xA0A8B2;

class CheckAndGroupBoxStates : public skintest::AdapterTest {
 protected:
  win::HWND Button(const char* Caption, win::DWORD Style, int W, int H) {
    return win::CreateWindowExA(0, win::WC_BUTTON, Caption, win::WS_CHILD | win::WS_VISIBLE | Style, 10, 10, W, H,
                                Form.Form->Handle(), nullptr, nullptr, nullptr);
  }
  // What the screen shows of a child of the form, at its points.
  struct TShown {
    TShown(win::HWND Form, win::HWND Child) : Shot((skintest::Pump(), Form)), Child(Child) {
      const win::RECT f = skintest::WindowRect(Form);
      Origin = {-f.left, -f.top};
    }
    uint32_t operator()(int X, int Y) const {
      win::POINT p{X, Y};
      win::ClientToScreen(Child, &p);
      return Shot.At(p.x + Origin.x, p.y + Origin.y);
    }
    skintest::TShot Shot;
    win::HWND Child;
    win::POINT Origin;
  };
  TShown Screen(win::HWND Child) { return TShown(Form.Form->Handle(), Child); }
  uint32_t Shown(win::HWND Child, int X, int Y) { return Screen(Child)(X, Y); }
};

// Disabled, the box and its caption fade towards the background at once;
// enabled again, they come back as they were.
TEST_F(CheckAndGroupBoxStates, ADisabledCheckBoxFadesAtOnceAndComesBack) {
  const int W = 120, H = 21;
  const win::HWND wnd = Button("Keep tiles", win::BS_AUTOCHECKBOX, W, H);
  auto* adapter = rtl::Create<skin::TacCheckBoxWnd>(wnd, true, "", Skin.get(), nullptr);
  win::SendMessageA(wnd, win::BM_SETCHECK, win::BST_CHECKED, 0);
  const int tickX = 5, tickY = (H - 13) / 2 + 8;
  ASSERT_EQ(Shown(wnd, tickX, tickY), kMark);
  const auto darkest = [&](const std::vector<uint32_t>& Row) {
    int d = 255;
    for (uint32_t p : Row) d = std::min(d, int(p & 0xFF));
    return d;
  };
  const auto captionRow = [&] {
    const TShown shown = Screen(wnd);
    std::vector<uint32_t> row;
    for (int y = 2; y < H - 2; ++y)
      for (int x = 20; x < W; ++x) row.push_back(shown(x, y));
    return row;
  };
  const int enabledText = darkest(captionRow());
  ASSERT_LT(enabledText, 0x60);

  win::EnableWindow(wnd, win::FALSE);
  const uint32_t faded = Shown(wnd, tickX, tickY);
  EXPECT_GT(faded & 0xFF, kMark & 0xFF);
  EXPECT_GT(darkest(captionRow()), enabledText);
  // The same as the disabled box painted afresh.
  auto image = skintest::Print(wnd);
  EXPECT_EQ(At(image.get(), tickX, tickY) & 0xFFFFFF, faded);

  win::EnableWindow(wnd, win::TRUE);
  EXPECT_EQ(Shown(wnd, tickX, tickY), kMark);
  EXPECT_EQ(darkest(captionRow()), enabledText);
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A multi-line check box wraps its caption into lines beside the glyph.
TEST_F(CheckAndGroupBoxStates, AMultiLineCaptionWrapsBesideTheGlyph) {
  const int W = 90, H = 48;
  const char* caption = "Keep the tiles of every page apart";
  const win::SIZE line = skintest::TextSize(Form.Form->Font(), caption);
  ASSERT_GT(line.cx, W);
  for (bool multiLine : {false, true}) {
    SCOPED_TRACE(multiLine ? "multi-line" : "single line");
    const win::HWND wnd = Button(caption, win::BS_AUTOCHECKBOX | (multiLine ? win::BS_MULTILINE : 0), W, H);
    auto* adapter = rtl::Create<skin::TacCheckBoxWnd>(wnd, true, "", Skin.get(), nullptr);
    auto image = skintest::Print(wnd);
    const skintest::TBox text = skintest::DarkBox(image.get(), win::RECT{14, 0, W, H}, 0x80);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.Left, 13 + 2);
    if (multiLine)
      EXPECT_GT(text.Bottom - text.Top, line.cy + line.cy / 2);
    else
      EXPECT_LE(text.Bottom - text.Top, line.cy);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// A group box renamed, or given another font, lays out its caption strip
// anew: its width follows the text, its height the font (what it answers
// the controls inside it).
TEST_F(CheckAndGroupBoxStates, AGroupBoxRenamedOrGivenAFontLaysItsCaptionOutAnew) {
  const int W = 260, H = 90;
  const win::HWND wnd = Button("Out", win::BS_GROUPBOX, W, H);
  auto* adapter = rtl::Create<skin::TacGroupBoxWnd>(wnd, true, "", Skin.get(), nullptr);
  const auto captionRight = [&] {
    adapter->ReadWindowGeometry(wnd);
    return int(adapter->CaptionRect().right);
  };
  const int shortRight = captionRight();
  const long strip = long(skin::SendSkinCommand(wnd, skin::scQueryParentInfo, 0));
  const char* longer = "Output of the tiler";
  win::SetWindowTextA(wnd, longer);
  EXPECT_EQ(captionRight(), 6 + int(skintest::TextSize(Form.Form->Font(), longer).cx) + 8);
  EXPECT_GT(captionRight(), shortRight);
  // Painted: the frame's top line starts right of the new caption.
  const int top = int(strip) / 2;
  const auto image = skintest::Print(wnd);
  EXPECT_NE(At(image.get(), shortRight + 6, top) & 0xFFFFFF, kFrameLine);
  EXPECT_EQ(At(image.get(), captionRight() + 6, top) & 0xFFFFFF, kFrameLine);

  gui::TFont* big = rtl::Create<gui::TFont>();
  big->SetSize(24);
  win::SendMessageA(wnd, win::WM_SETFONT, win::WPARAM(big->Handle()), win::TRUE);
  const win::SIZE bigText = skintest::TextSize(big, longer);
  EXPECT_EQ(skin::SendSkinCommand(wnd, skin::scQueryParentInfo, 0), std::max<long>(4, bigText.cy) + 2);
  EXPECT_GT(skin::SendSkinCommand(wnd, skin::scQueryParentInfo, 0), strip);
  adapter->Free();
  win::DestroyWindow(wnd);
  big->Free();
}

// The group box erases only when the framework's own paint asks it (the
// same DC in both parameters), and then paints its whole picture.
TEST_F(CheckAndGroupBoxStates, AGroupBoxErasesOnlyForItsOwnPaint) {
  const int W = 160, H = 80;
  const win::HWND wnd = Button("Options", win::BS_GROUPBOX, W, H);
  auto* adapter = rtl::Create<skin::TacGroupBoxWnd>(wnd, true, "", Skin.get(), nullptr);
  const auto picture = skintest::Print(wnd);
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "its own paint's erase" : "another erase");
    auto image = skintest::Filled32(W, H, 0xFF123456);
    const auto dc = win::WPARAM(image->Canvas()->Handle());
    adapter->CommonData->BgChanged = true;
    EXPECT_EQ(win::SendMessageA(wnd, win::WM_ERASEBKGND, dc, own ? win::LPARAM(dc) : 0), 1);
    for (const auto& [x, y] : {std::pair{0, H / 2}, {W / 2, H - 1}, {W / 2, H / 2}})
      EXPECT_EQ(At(image.get(), x, y) & 0xFFFFFF, own ? At(picture.get(), x, y) & 0xFFFFFF : 0x123456u)
          << x << "," << y;
  }
  adapter->Free();
  win::DestroyWindow(wnd);
}

// The controls the form hears were loaded (skin command 25).
win::WNDPROC gFormProc = nullptr;
std::vector<win::LPARAM> gLoaded;
win::LRESULT LoadedRecorder(win::HWND H, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == skin::SkinCommandMessage && skin::SkinCommandOf(W) == skin::scControlLoaded) gLoaded.push_back(L);
  return win::CallWindowProcA(gFormProc, H, Msg, W, L);
}

// A window made inside a framework control skinned as a group box (a
// panel here, as a control adapter may map a class of another library)
// tells the control's form that the control was loaded (so its new content
// gets skinned); one going away tells it nothing.
TEST_F(CheckAndGroupBoxStates, AControlMadeInsideAGroupBoxIsToldToItsForm) {
  auto* group = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 200, 100);
  skintest::TAdapted<skin::TacGroupBoxWnd> adapted(group);
  const win::HWND form = Form.Form->Handle();
  gLoaded.clear();
  gFormProc = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(form, win::GWL_WNDPROC, win::LONG_PTR(&LoadedRecorder)));
  const rtl::TFinally restore([&] { win::SetWindowLongPtrA(form, win::GWL_WNDPROC, win::LONG_PTR(gFormProc)); });
  const win::HWND inside = win::CreateWindowExA(0, win::WC_BUTTON, "Inside", win::WS_CHILD | win::WS_VISIBLE | win::BS_CHECKBOX,
                                                10, 20, 100, 20, group->Handle(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(win::IsWindow(inside));
  EXPECT_EQ(gLoaded, std::vector<win::LPARAM>{win::LPARAM(static_cast<gui::TControl*>(group))});
  win::DestroyWindow(inside);
  EXPECT_EQ(gLoaded.size(), 1u);
}

win::INT_PTR QuietDialog(win::HWND, win::UINT Msg, win::WPARAM, win::LPARAM) {
  return Msg == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

// An owner-drawn button on a skinned dialog gets the check box adapter,
// which erases it to the dialog's own picture (a gradient) where it lies.
TEST_F(CheckAndGroupBoxStates, AnOwnerDrawnButtonOnASkinnedDialogErasesToTheDialogsPicture) {
  Skin->SetSkinningRules(skin::TacSkinningRules{skin::srStdDialogs});
  win::TDialogTemplate t;
  t.Caption = "Owner drawn";
  t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | 0x80 /*DS_MODALFRAME*/;
  t.X = 200;
  t.Y = 150;
  t.ClientWidth = 240;
  t.ClientHeight = 160;
  t.Items = {{"Button", "", 3, win::BS_OWNERDRAW, 0, {20, 100, 120, 140}}};
  const win::HWND d = win::CreateDialogIndirectParamA(nullptr, t, nullptr, QuietDialog, 0);
  ASSERT_TRUE(win::IsWindow(d));
  win::ShowWindow(d, win::SW_SHOW);
  skintest::Pump();
  const win::HWND owner = win::GetDlgItem(d, 3);
  auto* adapter = dynamic_cast<skin::TacCheckBoxWnd*>(skin::GetAdapterOfWindow(owner));
  ASSERT_NE(adapter, nullptr);
  ASSERT_TRUE(adapter->OwnerDraw);
  // The dialog's picture where the button lies, without the button.
  win::ShowWindow(owner, win::SW_HIDE);
  const auto dialog = skintest::Print(d);
  win::ShowWindow(owner, win::SW_SHOW);
  skintest::Pump();
  auto image = skintest::Filled32(100, 40, 0xFF123456);
  win::SendMessageA(owner, win::WM_ERASEBKGND, win::WPARAM(image->Canvas()->Handle()), 0);
  win::POINT at{0, 0};
  win::MapWindowPoints(owner, d, &at, 1);
  const win::RECT w = skintest::WindowRect(d);
  win::POINT client{0, 0};
  win::ClientToScreen(d, &client);
  const int ox = client.x - w.left, oy = client.y - w.top;
  for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 39}, {50, 20}, {99, 39}})
    EXPECT_EQ(At(image.get(), x, y) & 0xFFFFFF, At(dialog.get(), ox + at.x + x, oy + at.y + y) & 0xFFFFFF)
        << x << "," << y;
  // A gradient: its top and bottom rows differ.
  EXPECT_NE(At(image.get(), 50, 0) & 0xFFFFFF, At(image.get(), 50, 39) & 0xFFFFFF);
  win::DestroyWindow(d);
  skintest::Pump();
}

}  // namespace
