// Push-button adapters on the headless display with the default skin: the
// face per state (the border picture's outline tells the frame painted),
// the caption moved by a press, the focus frame, a disabled face over an
// image background, bit-button glyphs per layout and spacing, a dialog
// button's glyph sized from its bitmap, a glow gone on a press, the caption
// wrapped or not by BS_MULTILINE, a 32-bit glyph's soft rim blended over the
// face, and speed buttons painted through
// their window method.
#include "skin/windows/acButtonWnd.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/framework/Buttons.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/Button.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/Input.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;
using skintest::TBox;

// The outline of BUTTON.PNG's frames (normal, hot, pressed), as RGB.
constexpr uint32_t kOutline[] = {0x707070, 0x3C7FB1, 0x2C628B};

// Adds nothing to its base: Form and Skin, used by the tests below, are inherited, and the class
// only gives the suite its own name.
class ButtonAdapterTest : public skintest::AdapterTest {};

// Each case puts a fresh button into one state by the route that state normally takes (manager
// call, message or control method), then checks both the state the adapter reports and the pixels
// it prints.
TEST_F(ButtonAdapterTest, PushButtonFacePerState) {
  enum TStateCase { Normal, Hot, Pressed, Focused, Default, Disabled };
  struct TCase {
    const char* Name;
    TStateCase Case;
    // Serves twice: as the value GetState must return and as the index into kOutline. Focused and
    // default buttons share frame 1 with the hot one, and a disabled button reports frame 0.
    int Frame;
  } cases[] = {{"normal", Normal, 0},   {"hot", Hot, 1},         {"pressed", Pressed, 2},
               {"focused", Focused, 1}, {"default", Default, 1}, {"disabled", Disabled, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* button = Form.Add<gui::TButton>(nullptr, "", 20, 20, 90, 30);
    button->SetCaption("Split");
    // The adapter is attached before the state changes, so the messages and calls in the switch
    // reach a button that is already skinned.
    skintest::TAdapted<skin::TacBtnWnd> adapted(button);
    const win::HWND wnd = button->Handle();
    switch (c.Case) {
      case Hot:
        Skin->SetActiveControl(wnd);
        break;
      case Pressed:
        win::SendMessageA(wnd, win::BM_SETSTATE, 1, 0);
        break;
      case Focused:
        button->SetFocus();
        break;
      case Default:
        win::SendMessageA(wnd, win::BM_SETSTYLE, win::BS_DEFPUSHBUTTON, 0);
        break;
      case Disabled:
        button->SetEnabled(false);
        break;
      case Normal:
        break;
    }
    EXPECT_EQ(adapted.Adapter->GetState(), c.Frame);
    auto image = skintest::Print(wnd);
    // A disabled face is mixed with what lies beneath it, so its outline is no longer one of the
    // exact colours in kOutline.
    if (c.Case != Disabled) {
      // Columns 0 and 89 are the first and last of the 90-pixel-wide button and row 15 is its
      // middle, so both side borders are sampled away from the corners.
      EXPECT_EQ(At(image.get(), 0, 15) & 0xFFFFFF, kOutline[c.Frame]);
      EXPECT_EQ(At(image.get(), 89, 15) & 0xFFFFFF, kOutline[c.Frame]);
    }
    // The focus frame: dotted, one pixel outside the caption.
    if (c.Case != Disabled) {
      // Dark pixels inside the three-pixel inset show that the caption was drawn; the inset keeps
      // the border out of the search.
      EXPECT_FALSE(skintest::DarkBox(image.get(), {3, 3, 87, 27}, 0x80).Empty());
    }
    // A dotted frame alternates black with the button-face colour, so it counts as present only
    // when both exact colours occur inside the border. One of them alone is not enough.
    const bool dotted = skintest::HasColor(image.get(), {2, 2, 88, 28}, 0x000000) &&
                        skintest::HasColor(image.get(), {2, 2, 88, 28}, skintest::Rgb(gui::clBtnFace));
    EXPECT_EQ(dotted, c.Case == Focused);
    // The manager may still hold this button's handle from the hot case, so it is cleared while
    // the window exists.
    Skin->SetActiveControl(nullptr);
    // The adapter lets go of the button before the button is freed; the next case then starts with
    // a new pair.
    adapted.Release();
    button->Free();
  }
}

TEST_F(ButtonAdapterTest, APressedCaptionMovesOnePixelRightAndDown) {
  auto* button = Form.Add<gui::TButton>(nullptr, "", 20, 20, 90, 30);
  button->SetCaption("Split");
  skintest::TAdapted<skin::TacBtnWnd> adapted(button);
  // The hot and the pressed face write the caption in the same colour.
  Skin->SetActiveControl(button->Handle());
  // The ink box of the hot caption is the reference. Both prints use the same area and the same
  // darkness limit, so a difference between the boxes comes from the caption's position.
  const TBox hot = skintest::DarkBox(skintest::Print(button->Handle()).get(), {3, 3, 87, 27}, 0x80);
  win::SendMessageA(button->Handle(), win::BM_SETSTATE, 1, 0);
  const TBox pressed = skintest::DarkBox(skintest::Print(button->Handle()).get(), {3, 3, 87, 27}, 0x80);
  ASSERT_FALSE(hot.Empty());
  // All four edges must shift by one, which also proves that the caption kept its size and was not
  // clipped or wrapped differently.
  EXPECT_EQ(pressed.Left, hot.Left + 1);
  EXPECT_EQ(pressed.Top, hot.Top + 1);
  EXPECT_EQ(pressed.Right, hot.Right + 1);
  EXPECT_EQ(pressed.Bottom, hot.Bottom + 1);
  Skin->SetActiveControl(nullptr);
}

// Prints the same button enabled and disabled, then checks that each sampled channel is 0.4 of the
// enabled face plus 0.6 of the parent's pixel. A face value of 200 over 100 gives 80 + 60 = 140.
TEST_F(ButtonAdapterTest, ADisabledFaceKeepsFortyPercentOverTheParentsImage) {
  // A panel of a translucent section answers its children with its image,
  // here one of varied pixels.
  auto* panel = Form.Add<skintest::TSkinnedPanel>(nullptr, "PANEL", 10, 10, 200, 100);
  gui::TBitmap* picture = panel->SkinData->CacheBitmap;
  picture->SetSize(200, 100);
  // Red follows x, green follows 2 * y and blue stays at 0x80, so (10, 20) holds 0xFF0A2880. A
  // background read at the wrong offset therefore shows up as a wrong colour. The largest values,
  // 199 and 198, still fit in a byte.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      reinterpret_cast<uint32_t*>(picture->ScanLine(y))[x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(2 * y) << 8 | 0x80;
  // Marks the panel's cache as up to date, so the hand-made picture is used as it stands instead
  // of being drawn anew.
  panel->SkinData->BgChanged = false;
  auto* button = Form.Add<gui::TButton>(panel, "", 20, 20, 90, 30);
  button->SetCaption("Split");
  skintest::TAdapted<skin::TacBtnWnd> adapted(button);
  // Taken before disabling, because this print supplies the face term of the blend for every
  // sample.
  auto enabled = skintest::Print(button->Handle());
  button->SetEnabled(false);
  auto disabled = skintest::Print(button->Handle());
  skin::TParentBgInfo background;
  skin::GetWindowParentBgInfo(button->Handle(), background);
  ASSERT_NE(background.Bmp, nullptr);
  int checked = 0;
  for (int y = 0; y < 30; y += 3) {
    for (int x = 0; x < 90; x += 7) {
      uint32_t under = 0;
      // The button sits at (20, 20) in the panel, so its pixel (x, y) covers the panel's pixel (20
      // + x, 20 + y).
      ASSERT_TRUE(skin::ParentPixel(background, 20 + x, 20 + y, under));
      const uint32_t face = At(enabled.get(), x, y), got = At(disabled.get(), x, y);
      for (int k = 0; k < 3; ++k) {
        const double want = 0.4 * skintest::Channel(face, k) + 0.6 * skintest::Channel(under, k);
        EXPECT_NEAR(skintest::Channel(got, k), want, 1.0) << x << "," << y;
      }
      ++checked;
    }
  }
  // Ten rows (0 to 27 by 3) times thirteen columns (0 to 84 by 7) make 130 samples, so the loops
  // cannot pass by checking next to nothing.
  EXPECT_GT(checked, 100);
}

// A solid 16 x 16 glyph of 32 bits, opaque green.
skintest::TBitmapPtr GreenGlyph() { return skintest::Filled32(16, 16, 0xFF00FF00); }

// Where the glyph landed (its alpha blend may round a step off).
TBox GlyphBox(gui::TBitmap* Image, int W, int H) {
  // Channel 1 is green, 0 blue and 2 red. The limits accept a slightly rounded green yet reject
  // the grey face and the dark caption. The box is empty when no pixel matches.
  return skintest::BoxOf(Image, {0, 0, W, H}, [](uint32_t P) {
    return skintest::Channel(P, 1) >= 0xF0 && skintest::Channel(P, 0) < 0x10 && skintest::Channel(P, 2) < 0x10;
  });
}

// Works out the expected glyph position from the measured text size, since glyph, spacing and
// caption are centred together as one block along the layout's axis.
TEST_F(ButtonAdapterTest, BitButtonGlyphFollowsLayoutAndSpacing) {
  struct TCase {
    gui::TButtonLayout Layout;
    int Spacing;
  } cases[] = {{gui::blGlyphLeft, 4}, {gui::blGlyphLeft, 10}, {gui::blGlyphRight, 4}, {gui::blGlyphTop, 2},
               {gui::blGlyphBottom, 6}};
  const int W = 120, H = 60;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << int(c.Layout) << " spacing " << c.Spacing);
    auto* button = Form.Add<gui::TBitBtn>(nullptr, "", 20, 20, W, H);
    button->SetCaption("Go");
    auto glyph = GreenGlyph();
    button->SetGlyph(glyph.get());
    button->SetLayout(c.Layout);
    button->SetSpacing(c.Spacing);
    skintest::TAdapted<skin::TacBitBtnWnd> adapted(button);
    const win::SIZE text = skintest::TextSize(button->Font(), "Go");
    auto image = skintest::Print(button->Handle());
    const TBox g = GlyphBox(image.get(), W, H);
    // The glyph must appear whole and unscaled. A failure here ends the test, as the positions
    // below would mean nothing for a partial box.
    ASSERT_EQ(g.Right - g.Left, 16);
    ASSERT_EQ(g.Bottom - g.Top, 16);
    // Half the space left over beside the block. With text 14 wide and spacing 4, hx is (120 - 16
    // - 14 - 4) / 2 = 43; with text 13 high and spacing 2, hy is 29 / 2 = 14, rounded down.
    const int hx = (W - 16 - text.cx - c.Spacing) / 2, hy = (H - 16 - text.cy - c.Spacing) / 2;
    switch (c.Layout) {
      case gui::blGlyphLeft:
        EXPECT_EQ(g.Left, hx);
        EXPECT_EQ(g.Top, (H - 16) / 2);
        break;
      case gui::blGlyphRight:
        // The glyph follows text and spacing: with text 14 wide and spacing 4 this is (120 - 16 +
        // 4 + 14) / 2 = 61, the same as hx + 14 + 4.
        EXPECT_EQ(g.Left, (W - 16 + c.Spacing + text.cx) / 2);
        EXPECT_EQ(g.Top, (H - 16) / 2);
        break;
      case gui::blGlyphTop:
        // Across the layout's axis the glyph lands one pixel right of the exact centre, at 52 + 1
        // = 53; the side layouts have no such offset vertically.
        EXPECT_EQ(g.Left, (W - 16) / 2 + 1);
        EXPECT_EQ(g.Top, hy);
        break;
      case gui::blGlyphBottom:
        EXPECT_EQ(g.Left, (W - 16) / 2 + 1);
        // Measured from the lower edge: with text 13 high and spacing 6, hy is 12 and the glyph
        // starts at 60 - 12 - 16 = 32.
        EXPECT_EQ(g.Top, H - hy - 16);
        break;
    }
    // The caption sits on the glyph's far side.
    const TBox caption = skintest::DarkBox(image.get(), {3, 3, W - 3, H - 3}, 0x50);
    ASSERT_FALSE(caption.Empty());
    if (c.Layout == gui::blGlyphLeft) {
      // An inequality rather than an exact distance, because the ink of a letter need not begin at
      // the edge of its text cell.
      EXPECT_GE(caption.Left, g.Right);
    }
    if (c.Layout == gui::blGlyphRight) {
      EXPECT_LE(caption.Right, g.Left);
    }
    if (c.Layout == gui::blGlyphTop) {
      EXPECT_GE(caption.Top, g.Bottom);
    }
    if (c.Layout == gui::blGlyphBottom) {
      EXPECT_LE(caption.Bottom, g.Top);
    }
    // Pressed, the glyph moves one pixel right and down.
    win::SendMessageA(button->Handle(), win::BM_SETSTATE, 1, 0);
    const TBox pressed = GlyphBox(skintest::Print(button->Handle()).get(), W, H);
    EXPECT_EQ(pressed.Left, g.Left + 1);
    EXPECT_EQ(pressed.Top, g.Top + 1);
    adapted.Release();
    button->Free();
  }
}

// A glow shown while the mouse is over a button is gone once it is
// pressed.
TEST_F(ButtonAdapterTest, APressTakesTheGlowAway) {
  // The list of glows is global, so it is emptied first; the counts below then belong to this
  // button alone.
  skin::ClearGlowEffects();
  // The default skin has BUTTON's glow picture but no level for it.
  const rtl::Integer section = Skin->GetSectionIndex("BUTTON");
  // The index is used on gd right after this, so an invalid section must stop the test here.
  ASSERT_TRUE(Skin->IsValidSectionIndex(section));
  Skin->gd[size_t(section)].GlowLevel = 100;
  auto* button = Form.Add<gui::TButton>(nullptr, "", 20, 20, 90, 30);
  button->SetCaption("Split");
  skintest::TAdapted<skin::TacBtnWnd> adapted(button);
  const win::HWND wnd = button->Handle();
  const win::RECT r = skintest::WindowRect(wnd);
  win::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Skin->SetActiveControl(wnd);
  // Runs on every way out, including a failed ASSERT. Being declared after the adapter, it is
  // destroyed first, so the active control and the glows are cleared while button and adapter are
  // still attached.
  rtl::TFinally off([this] {
    Skin->SetActiveControl(nullptr);
    skin::ClearGlowEffects();
  });
  win::SendMessageA(wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scMouseEnter), 0);
  // Counts only glows with a visible window; entries that are null or have no window are skipped.
  const auto glows = [] {
    int shown = 0;
    for (skin::TacGlowEffect* glow : skin::GlowEffects)
      shown += glow && glow->Wnd() && win::IsWindowVisible(glow->Wnd()->Handle());
    return shown;
  };
  // Without a glow on show beforehand, the final count of zero would prove nothing.
  ASSERT_GT(glows(), 0);
  win::SendMessageA(wnd, win::BM_SETSTATE, 1, 0);
  // The picture is discarded; printing is done for its effect, so that the pressed face has been
  // painted before the glows are counted.
  skintest::Print(wnd);
  EXPECT_EQ(glows(), 0);
}

// BS_MULTILINE keeps a caption on one line; without it the caption wraps
// at the button's width.
TEST_F(ButtonAdapterTest, MultilineStyleDecidesWhetherTheCaptionWraps) {
  // Keyed by whether the style bit was set, so both boxes can be compared after their buttons are
  // gone.
  std::map<bool, TBox> shown;
  for (bool multiline : {false, true}) {
    auto* button = Form.Add<gui::TButton>(nullptr, "", 20, 20, 80, 50);
    button->SetCaption("Split these words");
    skintest::TAdapted<skin::TacBtnWnd> adapted(button);
    const win::LONG style = win::GetWindowLongA(button->Handle(), win::GWL_STYLE);
    win::SetWindowLongA(button->Handle(), win::GWL_STYLE,
                        multiline ? style | win::BS_MULTILINE : style & ~win::LONG(win::BS_MULTILINE));
    // Marks the cached face as stale, so the print below draws the caption under the style just
    // written.
    adapted.Data->BgChanged = true;
    shown[multiline] = skintest::DarkBox(skintest::Print(button->Handle()).get(), {3, 3, 77, 47}, 0x80);
    adapted.Release();
    button->Free();
  }
  // The height of a single text line is the dividing mark: ink on one line fits within it, while
  // two lines must exceed it.
  const win::SIZE line = skintest::TextSize(Form.Form->Font(), "Split these words");
  ASSERT_FALSE(shown[false].Empty());
  // An empty box has no height and would pass the upper limit below without any caption drawn.
  ASSERT_FALSE(shown[true].Empty());
  EXPECT_GT(shown[false].Bottom - shown[false].Top, line.cy);
  EXPECT_LE(shown[true].Bottom - shown[true].Top, line.cy);
}

// A 32-bit glyph's see-through rim is blended over the face: where it is
// half opaque, the pixel lies halfway between the glyph's colour and the
// face of the same button without a glyph.
TEST_F(ButtonAdapterTest, ASoftGlyphEdgeIsBlendedOverTheFace) {
  const int W = 120, H = 60;
  // Opaque red inside, red at alpha 128 on the two outer rows and columns.
  auto soft = skintest::MakeBitmap32(16, 16, [](int X, int Y) {
    // Indices 0, 1, 14 and 15 form the rim, leaving 2 to 13, a 12 x 12 opaque core.
    const bool rim = X < 2 || Y < 2 || X > 13 || Y > 13;
    return rim ? 0x80FF0000u : 0xFFFF0000u;
  });
  std::map<bool, skintest::TBitmapPtr> images;
  for (bool withGlyph : {false, true}) {
    auto* button = Form.Add<gui::TBitBtn>(nullptr, "", 20, 20, W, H);
    // With no caption, the glyph is the only difference between the two prints, so the plain one
    // gives the face under each rim pixel.
    button->SetCaption("");
    if (withGlyph) button->SetGlyph(soft.get());
    skintest::TAdapted<skin::TacBitBtnWnd> adapted(button);
    images[withGlyph] = skintest::Print(button->Handle());
    adapted.Release();
    button->Free();
  }
  // The opaque inside (its blend may round a step off).
  const TBox red = skintest::BoxOf(images[true].get(), {0, 0, W, H}, [](uint32_t P) {
    return skintest::Channel(P, 2) >= 0xF0 && skintest::Channel(P, 1) < 0x10 && skintest::Channel(P, 0) < 0x10;
  });
  // Finding the full 12 x 12 core fixes where the rim lies; the sample points below are counted
  // from its edges.
  ASSERT_EQ(red.Right - red.Left, 12);
  ASSERT_EQ(red.Bottom - red.Top, 12);
  // Right and Bottom are exclusive, so red.Bottom is already the first rim row and red.Right + 1
  // the outermost rim column. The points cover both left columns, the lower rim and the right one.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{red.Left - 1, red.Top + 5}, {red.Left - 2, red.Top + 5},
                                                              {red.Left + 5, red.Bottom}, {red.Right + 1, red.Top + 5}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const uint32_t face = At(images[false].get(), x, y), got = At(images[true].get(), x, y);
    for (int c = 0; c < 3; ++c) {
      const int glyph = c == 2 ? 0xFF : 0;
      // Alpha 128 weighs the glyph by 128 and the face by 127 out of 255. Over a face value of
      // 240, red becomes 63120 / 255 = 247 and green and blue 30480 / 255 = 119; the tolerance of
      // 2 absorbs rounding.
      EXPECT_NEAR(int(skintest::Channel(got, c)), (glyph * 128 + int(skintest::Channel(face, c)) * 127) / 255, 2)
          << "channel " << c;
    }
  }
}

// Uses a plain window with no framework control behind it, so the adapter has only the handle to
// learn the glyph from.
TEST_F(ButtonAdapterTest, ADialogButtonsGlyphIsSizedFromItsBitmap) {
  const win::HWND wnd = win::CreateWindowExA(0, win::WC_BUTTON, "OK", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 100,
                                             30, Form.Form->Handle(), nullptr, nullptr, nullptr);
  auto glyph = GreenGlyph();
  // ReleaseHandle detaches the bitmap from the glyph object, so the object's end does not delete
  // an image the window still uses. It is sent before the adapter is created, which must find it
  // there.
  win::SendMessageA(wnd, win::BM_SETIMAGE, 0, win::LPARAM(glyph->ReleaseHandle()));
  auto* adapter = rtl::Create<skin::TacBitBtnWnd>(wnd, true, "", Skin.get(), nullptr);
  EXPECT_EQ(adapter->GlyphSize().cx, 16);
  EXPECT_EQ(adapter->GlyphSize().cy, 16);
  // The glyph's size is known without this call, but its rectangle depends on the window's
  // dimensions, so they are read before GlyphRect is asked. For a height of 30 the top is 7.
  adapter->ReadWindowGeometry(wnd);
  const win::RECT g = adapter->GlyphRect();
  EXPECT_EQ(g.right - g.left, 16);
  EXPECT_EQ(g.top, (30 - 16) / 2);
  // The adapter goes first, while the window it is attached to still exists.
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A speed button has no window handle, so painting and skin commands go to the control itself, and
// the paint message carries the target DC in its first parameter.
TEST_F(ButtonAdapterTest, SpeedButtonsPaintThroughTheirWindowMethod) {
  struct TCase {
    const char* Name;
    gui::TButtonLayout Layout;
    // A margin of -1 centres the content; from 0 up it is the glyph's distance from the edge its
    // layout names.
    int Margin, Spacing;
    bool Glyph;
  } cases[] = {{"centred caption", gui::blGlyphLeft, -1, 4, false},
               {"glyph at the margin", gui::blGlyphLeft, 5, 4, true},
               {"glyph right of the caption", gui::blGlyphRight, 3, 2, true},
               {"glyph above", gui::blGlyphTop, -1, 6, true}};
  const int W = 100, H = 50;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* button = rtl::Create<gui::TSpeedButton>(Form.Form);
    button->SetParent(Form.Form);
    button->SetBounds(10, 10, W, H);
    button->SetCaption("Tile");
    button->SetLayout(c.Layout);
    button->SetMargin(c.Margin);
    button->SetSpacing(c.Spacing);
    auto glyph = GreenGlyph();
    if (c.Glyph) button->SetGlyph(glyph.get());
    // Created here and handed to the handler, but still freed by this test, after the handler.
    auto* data = rtl::Create<skin::TsCommonData>(button, false);
    auto* handler = rtl::Create<skin::TacSpeedButtonHandler>(button, true, "SPEEDBUTTON", Skin.get(), data);
    EXPECT_EQ(skin::ControlSkinCommand(button, skin::scIsSkinned), 1);
    auto image = skintest::Filled32(W, H, 0);
    // Without a DC nothing is painted.
    button->Perform(win::WM_PAINT, 0, 0);
    // No cache bitmap means the paint returned before preparing a face, not merely before copying
    // it.
    EXPECT_EQ(data->CacheBitmap, nullptr);
    button->Perform(win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
    EXPECT_EQ(At(image.get(), 0, H / 2) & 0xFFFFFF, kOutline[0]);
    const win::SIZE text = skintest::TextSize(button->Font(), "Tile");
    const TBox caption = skintest::DarkBox(image.get(), {3, 3, W - 3, H - 3}, 0x50);
    const TBox g = GlyphBox(image.get(), W, H);
    ASSERT_FALSE(caption.Empty());
    if (!c.Glyph) {
      EXPECT_TRUE(g.Empty());
      // Centres are compared with a tolerance of two pixels, because the ink box is not quite the
      // text cell that gets centred.
      EXPECT_NEAR((caption.Left + caption.Right) / 2.0, W / 2.0, 2.0);
    } else if (c.Layout == gui::blGlyphLeft) {
      EXPECT_EQ(g.Left, c.Margin);
      EXPECT_GE(caption.Left, g.Right + c.Spacing);
    } else if (c.Layout == gui::blGlyphRight) {
      EXPECT_EQ(g.Right, W - c.Margin);
      EXPECT_LE(caption.Right, g.Left - c.Spacing);
    } else {
      // Centred as one block: with text 13 high, (50 - 16 - 13 - 6) / 2 = 15 / 2 = 7, rounded
      // down.
      EXPECT_EQ(g.Top, (H - 16 - text.cy - c.Spacing) / 2);
      EXPECT_GE(caption.Top, g.Bottom + c.Spacing);
    }
    // Skin command 2 hands the window method back.
    skin::DispatchSkinCommand(button, skin::scSkinRemoved, win::LPARAM(Skin.get()));
    // Removal only marks the handler as finished; the object stays alive and is freed below.
    EXPECT_TRUE(handler->Destroyed);
    // The button itself now answers the query, so the handler's 1 must no longer come back.
    EXPECT_NE(skin::ControlSkinCommand(button, skin::scIsSkinned), 1);
    handler->Free();
    data->Free();
    button->Free();
  }
}

}  // namespace
