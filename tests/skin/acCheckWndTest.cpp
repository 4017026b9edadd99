// Check box, radio button and group box adapters on the headless display
// with the default skin: the GLOBALINFO glyph per check state and face
// state (told apart by the pictures' pixels), the glyph at the right edge
// with BS_LEFTTEXT, an owner-drawn radio button showing the face its
// application draws, and
// the group box's caption strip over the parent, its frame below the
// caption's middle and a caption wider than the box cut at its edge.
#include "skin/windows/acCheckWnd.h"

#include <gtest/gtest.h>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/win/controls/Button.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acSBUtils.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;

// The glyphs' pixels (make_images.py): the outline per frame (normal,
// hot, pressed), the face of frame 0, the tick, the grey square.
constexpr uint32_t kEdge[] = {0x707C8C, 0x3470BE, 0x2C4A78};
constexpr uint32_t kFace = 0xFFFFFF, kMark = 0x202020, kGrey = 0x808080;

class CheckAdapterTest : public skintest::AdapterTest {};

// The colour the engine gives for the parent's background of a window
// (the unskinned form answers with the skin's global colour).
uint32_t ParentColor(win::HWND Wnd) {
  skin::TParentBgInfo info;
  skin::GetWindowParentBgInfo(Wnd, info);
  return skintest::Rgb(gui::TColor(info.Color));
}

TEST_F(CheckAdapterTest, GlyphPerCheckStateAndFaceState) {
  enum TFace { Plain, Hot, Pushed };
  struct TCase {
    const char* Name;
    bool Radio;
    win::WPARAM Check;
    TFace Face;
    bool LeftText;
    // Pixels of the glyph, from its top-left.
    int X, Y;
    uint32_t Pixel;
    int Frame;
    // Read right to left: the caption ends beside the glyph at the right.
    bool RightToLeft = false;
  } cases[] = {
      {"box unchecked", false, win::BST_UNCHECKED, Plain, false, 6, 6, kFace, 0},
      {"box checked", false, win::BST_CHECKED, Plain, false, 5, 8, kMark, 0},
      {"box grey", false, win::BST_INDETERMINATE, Plain, false, 6, 6, kGrey, 0},
      {"box hot", false, win::BST_UNCHECKED, Hot, false, 0, 6, kEdge[1], 1},
      {"box pushed", false, win::BST_CHECKED, Pushed, false, 0, 6, kEdge[2], 2},
      {"box text left", false, win::BST_CHECKED, Plain, true, 5, 8, kMark, 0},
      {"box right to left", false, win::BST_CHECKED, Plain, true, 5, 8, kMark, 0, true},
      {"radio unchecked", true, win::BST_UNCHECKED, Plain, false, 6, 6, kFace, 0},
      {"radio checked", true, win::BST_CHECKED, Plain, false, 6, 6, kMark, 0},
      {"radio hot", true, win::BST_UNCHECKED, Hot, false, 0, 6, kEdge[1], 1},
  };
  const int W = 120, H = 21;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gui::TButtonControl* control;
    if (c.Radio) {
      auto* radio = Form.Add<gui::TRadioButton>(nullptr, "", 10, 10, W, H);
      if (c.LeftText) radio->SetAlignment(gui::taLeftJustify);
      control = radio;
    } else {
      auto* box = Form.Add<gui::TCheckBox>(nullptr, "", 10, 10, W, H);
      if (c.LeftText) box->SetAlignment(gui::taLeftJustify);
      control = box;
    }
    control->SetCaption("Keep tiles");
    skintest::TAdapted<skin::TacCheckBoxWnd> adapted(control);
    const win::HWND wnd = control->Handle();
    if (c.RightToLeft)
      win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::GetWindowLongA(wnd, win::GWL_EXSTYLE) | win::WS_EX_RTLREADING);
    win::SendMessageA(wnd, win::BM_SETCHECK, c.Check, 0);
    if (c.Face == Hot) Skin->SetActiveControl(wnd);
    if (c.Face == Pushed) win::SendMessageA(wnd, win::BM_SETSTATE, 1, 0);
    EXPECT_EQ(adapted.Adapter->GlyphFrame(), c.Frame);
    // A radio button has no grey glyph of its own: it would show the box's
    // (the radio window itself never takes the grey state).
    EXPECT_EQ(adapted.Adapter->GlyphMask(2),
              Skin->GetMaskIndex(Skin->GetSectionIndex("GLOBALINFO"), "GLOBALINFO", "BOXGRAYED"));
    auto image = skintest::Print(wnd);
    const int left = c.LeftText ? W - 13 : 0, top = (H - 13) / 2;
    EXPECT_EQ(At(image.get(), left + c.X, top + c.Y) & 0xFFFFFF, c.Pixel);
    // The caption lies beside the glyph: after it, or from x = 2 with the
    // glyph at the right.
    const skintest::TBox caption = skintest::DarkBox(image.get(), c.LeftText ? win::RECT{0, 0, W - 14, H}
                                                                             : win::RECT{14, 0, W, H}, 0x80);
    ASSERT_FALSE(caption.Empty());
    EXPECT_GE(caption.Left, c.LeftText ? 2 : 13 + 4);
    if (c.RightToLeft) EXPECT_GE(caption.Right, W - 13 - 10);
    else if (c.LeftText) EXPECT_LT(caption.Right, W - 13 - 10);
    Skin->SetActiveControl(nullptr);
    adapted.Release();
    control->Free();
  }
}

// Space pressed on a focused check box shows the pressed glyph on the
// screen at once, as the box printed in its pressed state shows it; its
// release shows the normal glyph again.
TEST_F(CheckAdapterTest, TheSpaceKeyShowsThePressedGlyph) {
  const int W = 120, H = 21;
  auto* box = Form.Add<gui::TCheckBox>(nullptr, "", 10, 10, W, H);
  box->SetCaption("Keep tiles");
  skintest::TAdapted<skin::TacCheckBoxWnd> adapted(box);
  const win::HWND wnd = box->Handle();
  win::SetFocus(wnd);
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  Skin->SetActiveControl(nullptr);
  const auto onScreen = [&]() {
    for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
    const skintest::TShot shot(Form.Form->Handle());
    win::POINT p{0, (H - 13) / 2 + 6};
    win::MapWindowPoints(wnd, Form.Form->Handle(), &p, 1);
    win::RECT wr{};
    win::GetWindowRect(Form.Form->Handle(), &wr);
    win::POINT origin{0, 0};
    win::ClientToScreen(Form.Form->Handle(), &origin);
    return shot.At(p.x + origin.x - wr.left, p.y + origin.y - wr.top);
  };
  const uint32_t normal = onScreen();
  win::SendMessageA(wnd, win::WM_KEYDOWN, win::VK_SPACE, 0);
  const uint32_t pressed = onScreen();
  win::SendMessageA(wnd, win::BM_SETSTATE, 1, 0);
  auto image = skintest::Print(wnd);
  EXPECT_EQ(pressed, At(image.get(), 0, (H - 13) / 2 + 6) & 0xFFFFFF);
  EXPECT_EQ(pressed, kEdge[2]);
  EXPECT_NE(pressed, normal);
  win::SendMessageA(wnd, win::WM_KEYUP, win::VK_SPACE, 0);
  EXPECT_EQ(onScreen(), normal);
  adapted.Release();
  box->Free();
}

// A skin without the checked-box picture lays the caption out as for a
// 16-pixel box: 3 pixels right of where the default skin's 13-pixel box
// puts it.
TEST_F(CheckAdapterTest, WithoutTheBoxPictureTheCaptionMakesRoomForSixteenPixels) {
  const int W = 120, H = 21;
  const auto captionLeft = [&](skin::TsSkinManager* Manager) {
    auto* box = Form.Add<gui::TCheckBox>(nullptr, "", 10, 10, W, H);
    box->SetCaption("Keep tiles");
    skintest::TAdapted<skin::TacCheckBoxWnd> adapted(box);
    adapted.Data->SetSkinManager(Manager);
    adapted.Adapter->CommonData->BgChanged = true;
    EXPECT_EQ(Manager->IsValidMaskIndex(adapted.Adapter->GlyphMask(1)), Manager == Skin.get());
    auto image = skintest::Print(box->Handle());
    // Right of any box (16 pixels at most) and its gap.
    const skintest::TBox caption = skintest::DarkBox(image.get(), win::RECT{17, 0, W, H}, 0x80);
    adapted.Release();
    box->Free();
    return caption.Empty() ? -1 : int(caption.Left);
  };
  // The default skin less its BOXCHECKED line.
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder);
  const std::string options = folder / "Default/Options.dat";
  std::string text = testsupport::ReadFileBytes(options);
  const size_t at = text.find("BOXCHECKED=");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find('\n', at) + 1 - at);
  testsupport::WriteFileBytes(options, text);
  skintest::TManagerPtr other = skintest::LoadSkin(folder.Path(), "Default");
  const int plain = captionLeft(Skin.get());
  ASSERT_GT(plain, 0);
  EXPECT_EQ(captionLeft(other.get()), plain + 3);
}

// A radio button whose face the application draws (as the editors' radio
// button does): owner-drawn, its face a square of one colour inside the
// item's rectangle, asked for through CN_DRAWITEM.
class TOwnDrawnRadio : public gui::TRadioButton {
 public:
  using gui::TRadioButton::TRadioButton;
  static constexpr rtl::Integer kFace = 0x563412;  // 0x123456 on the screen
  int Drawn = 0;

 protected:
  void CreateParams(gui::TCreateParams& Params) override {
    gui::TRadioButton::CreateParams(Params);
    Params.Style = (Params.Style & ~win::DWORD(win::BS_TYPEMASK)) | win::BS_OWNERDRAW;
  }
  void Dispatch(win::TMessage& Message) override {
    if (Message.Msg != win::CN_DRAWITEM || !Message.LParam) {
      gui::TRadioButton::Dispatch(Message);
      return;
    }
    const auto& item = *reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam);
    win::RECT face = item.rcItem;
    win::InflateRect(&face, -2, -2);
    skin::FillRectOnDC(item.hDC, face, kFace);
    ++Drawn;
  }
};

// Its face is the application's, painted when the window paints, over the
// parent's background the adapter lays under it.
TEST_F(CheckAdapterTest, AnOwnerDrawnRadioButtonShowsTheFaceItsApplicationDraws) {
  auto* radio = Form.Add<TOwnDrawnRadio>(nullptr, "", 10, 10, 80, 20);
  skintest::TAdapted<skin::TacCheckBoxWnd> adapted(radio);
  const win::HWND wnd = radio->Handle();
  EXPECT_TRUE(adapted.Adapter->OwnerDraw);
  // Into a DC given with the message.
  auto image = skintest::Filled32(80, 20, 0xFFABCDEF);
  win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  EXPECT_EQ(At(image.get(), 40, 10) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(At(image.get(), 0, 0) & 0xFFFFFF, 0xABCDEFu);
  // Its erase gets the parent's background.
  win::SendMessageA(wnd, win::WM_ERASEBKGND, win::WPARAM(image->Canvas()->Handle()), 0);
  EXPECT_EQ(At(image.get(), 0, 0) & 0xFFFFFF, ParentColor(wnd));
  // On the screen, as the system has it painted: the parent's background
  // round the application's face.
  radio->Drawn = 0;
  win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
  EXPECT_GT(radio->Drawn, 0);
  win::GdiFlushToDisplay();
  auto& display = win::display::Headless();
  const std::vector<uint32_t> screen = display.ReadScreen();
  const auto pixel = [&](int X, int Y) {
    const win::POINT p = radio->ClientToScreen({X, Y});
    return screen[size_t(p.y) * size_t(display.ScreenSize().cx) + size_t(p.x)] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(40, 10), 0x123456u);
  EXPECT_EQ(pixel(0, 0), ParentColor(wnd));
}

TEST_F(CheckAdapterTest, GroupBoxCaptionStripFrameAndCut) {
  struct TCase {
    const char* Name;
    const char* Caption;
    int Width;
  } cases[] = {{"short caption", "Output", 200}, {"caption wider than the box", "A caption far too wide for it", 60}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int H = 80;
    const win::HWND wnd =
        win::CreateWindowExA(0, win::WC_BUTTON, c.Caption, win::WS_CHILD | win::WS_VISIBLE | win::BS_GROUPBOX, 10, 10,
                             c.Width, H, Form.Form->Handle(), nullptr, nullptr, nullptr);
    auto* adapter = rtl::Create<skin::TacGroupBoxWnd>(wnd, true, "", Skin.get(), nullptr);
    adapter->ReadWindowGeometry(wnd);
    const win::RECT r = adapter->CaptionRect();
    const win::SIZE text = skintest::TextSize(Form.Form->Font(), c.Caption);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, std::min(6 + int(text.cx) + 8, c.Width - 1));
    EXPECT_EQ(skin::SendSkinCommand(wnd, skin::scQueryParentInfo, 0), r.bottom - r.top);
    auto image = skintest::Print(wnd);
    // Left of the caption the strip is the parent's background; the frame
    // (ETCHED.PNG: a dark line outside a white one) starts at the
    // caption's middle and goes round the rest.
    const uint32_t parent = ParentColor(wnd), dark = 0xA0A8B2, light = 0xFFFFFF;
    const int top = (r.bottom - r.top) / 2;
    EXPECT_EQ(At(image.get(), 2, 1) & 0xFFFFFF, parent);
    EXPECT_EQ(At(image.get(), 0, top - 1) & 0xFFFFFF, parent);
    EXPECT_EQ(At(image.get(), 2, top) & 0xFFFFFF, dark);
    EXPECT_EQ(At(image.get(), 2, top + 1) & 0xFFFFFF, light);
    for (const auto& [x, y] : {std::pair{0, H / 2}, {c.Width - 1, H / 2}, {c.Width / 2, H - 1}})
      EXPECT_EQ(At(image.get(), x, y) & 0xFFFFFF, dark) << x << "," << y;
    // Inside, the parent shows.
    EXPECT_EQ(At(image.get(), c.Width / 2, H / 2) & 0xFFFFFF, parent);
    // The caption's text stays inside its rectangle.
    const skintest::TBox caption = skintest::DarkBox(image.get(), {0, 0, c.Width, r.bottom}, 0x60);
    ASSERT_FALSE(caption.Empty());
    EXPECT_GE(caption.Left, r.left);
    EXPECT_LE(caption.Right, r.right);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// A dialog's group box lies above the controls inside its frame (they are
// its siblings): shown and painted after them it leaves their pixels as
// they were painted alone, and draws its own frame round them.
TEST_F(CheckAdapterTest, AGroupBoxInADialogNeverPaintsOverTheControlsInsideIt) {
  const win::HWND parent = Form.Form->Handle();
  const int W = 220, H = 130;
  const win::HWND box = win::CreateWindowExA(0, win::WC_BUTTON, "Options", win::WS_CHILD | win::BS_GROUPBOX, 10, 10, W,
                                             H, parent, nullptr, nullptr, nullptr);
  skin::DialogLookFlag = true;
  auto* adapter = rtl::Create<skin::TacGroupBoxWnd>(box, true, "", Skin.get(), nullptr);
  skin::DialogLookFlag = false;
  ASSERT_TRUE(adapter->DialogLook);
  const rtl::Integer mask = adapter->CommonData->BorderIndex;
  ASSERT_TRUE(Skin->IsValidMaskIndex(mask));
  const int left = int(Skin->MaskBorderLeft(mask)), right = int(Skin->MaskBorderRight(mask)),
            bottom = int(Skin->MaskBorderBottom(mask));
  adapter->ReadWindowGeometry(box);
  const int top = int(adapter->CaptionRect().bottom);
  // A red panel filling the inside of the frame below the caption strip, a
  // check box in the middle over it.
  const win::RECT inside{10 + left, 10 + top, 10 + W - right, 10 + H - bottom}, middle{40, 50, 150, 70};
  auto* filling = Form.Add<gui::TPanel>(nullptr, "", inside.left, inside.top, inside.right - inside.left,
                                        inside.bottom - inside.top);
  filling->SetParentBackground(false);
  filling->SetColor(gui::clRed);
  filling->SetPanelBevelOuter(gui::bvNone);
  const win::HWND check = win::CreateWindowExA(0, win::WC_BUTTON, "Inside", win::WS_CHILD | win::WS_VISIBLE | win::BS_CHECKBOX,
                                               middle.left, middle.top, middle.right - middle.left,
                                               middle.bottom - middle.top, parent, nullptr, nullptr, nullptr);
  win::SetWindowPos(check, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  const auto Shown = [&](const win::RECT& R) {
    skintest::Pump();
    const skintest::TShot shot(parent);
    win::POINT o{0, 0};
    win::ClientToScreen(parent, &o);
    const win::RECT f = skintest::WindowRect(parent);
    std::vector<uint32_t> pixels;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) pixels.push_back(shot.At(x + o.x - f.left, y + o.y - f.top));
    return pixels;
  };
  for (win::HWND c : {filling->Handle(), check})
    win::RedrawWindow(c, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
  const std::vector<uint32_t> alone = Shown(inside);
  EXPECT_EQ(alone[0], 0xFF0000u);
  // The group box above them all, shown and painted.
  win::SetWindowPos(box, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW);
  win::RedrawWindow(box, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
  win::SendMessageA(box, win::WM_NCPAINT, 1, 0);
  EXPECT_TRUE(Shown(inside) == alone);
  // The frame was drawn: ETCHED.PNG's dark line on the left edge.
  EXPECT_EQ(Shown({10, 10 + H / 2, 11, 11 + H / 2})[0], 0xA0A8B2u);
  adapter->Free();
  win::DestroyWindow(check);
  filling->Free();
  win::DestroyWindow(box);
}

}  // namespace
