// XP-style button and progress bar: what they show in each state, and the
// button's mouse, keyboard and dialog behaviour.
#include <functional>

#include "ExtControlsTestSupport.h"
#include "support/FreeOnEvent.h"
#include "controls/JvXPButtons.h"
#include "controls/JvProgressBar.h"
#include "controls/JvXPProgressBar.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Messages.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/win/user/Input.h"

#include <cstring>

namespace exttest {
namespace {

using namespace controls;
using win::COLORREF;

int Red(COLORREF c) { return int(c & 0xFF); }
int Blue(COLORREF c) { return int((c >> 16) & 0xFF); }

struct TClickSink : rtl::TObject {
  int Clicks = 0;
  void OnClick(rtl::TObject*) { ++Clicks; }
};

class XPButtonTest : public ExtControlsTest {
 protected:
  void SetUp() override {
    ExtControlsTest::SetUp();
    Form = NewForm("F", gui::Rect(100, 100, 400, 300));
    Form->SetColor(gui::clWhite);
    Edit = rtl::Create<gui::TEdit>(Form);
    Edit->SetBounds(10, 100, 80, 20);
    Edit->SetParent(Form);
    Button = rtl::Create<TJvXPButton>(Form);
    Button->SetBounds(10, 10, 73, 21);
    Button->SetCaption("Split");
    Button->SetParent(Form);
    Button->SetOnClick(rtl::TNotifyEvent(&Sink, &TClickSink::OnClick));
    Other = rtl::Create<TJvXPButton>(Form);
    Other->SetBounds(100, 10, 73, 21);
    Other->SetCaption("Other");
    Other->SetParent(Form);
    Form->Show();
    Edit->SetFocus();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    ExtControlsTest::TearDown();
  }
  COLORREF Px(int x, int y) { return ClientPixel(Button, x, y); }
  // An 8 x 8 glyph of maroon on a fuchsia edge (the bottom-left pixel:
  // transparent) given to the button.
  void GiveMaroonGlyph() {
    auto* glyph = rtl::Create<gui::TBitmap>();
    glyph->SetPixelFormat(gui::pf24bit);
    glyph->SetSize(8, 8);
    glyph->Canvas()->Brush()->SetColor(gui::clFuchsia);
    glyph->Canvas()->FillRect(gui::Rect(0, 0, 8, 8));
    glyph->Canvas()->Brush()->SetColor(0x000080);
    glyph->Canvas()->FillRect(gui::Rect(1, 1, 7, 7));
    Button->Glyph()->SetBitmap(glyph);
    glyph->Free();
  }
  // Whether any pixel of the caption's middle band has the colour.
  bool TextHas(COLORREF c) {
    for (int y = 5; y < 16; ++y)
      for (int x = 15; x < 60; ++x)
        if (Px(x, y) == c) return true;
    return false;
  }
  void MouseTo(int x, int y) {
    const win::POINT p = At(Button, x, y);
    Display->InjectMouseMove(p.x, p.y);
    Settle();
  }

  gui::TForm* Form = nullptr;
  gui::TEdit* Edit = nullptr;
  TJvXPButton* Button = nullptr;
  TJvXPButton* Other = nullptr;
  TClickSink Sink;
};

TEST_F(XPButtonTest, EachStateShowsItsFaceRingAndBorder) {
  const COLORREF border = 0x733800, disabledBorder = 0xBDC7CE;
  // normal: border, white-ish face down to the inner edge, dark caption.
  EXPECT_EQ(Px(36, 0), border);
  EXPECT_GE(Red(Px(36, 1)), 0xFA);
  EXPECT_EQ(Px(2, 10), Px(36, 10)) << "the face reaches the inner edge";
  EXPECT_TRUE(TextHas(0x000000));
  // hot: an orange ring two pixels wide, the face inside it.
  MouseTo(30, 10);
  EXPECT_TRUE(Button->IsHot());
  for (int x : {1, 2}) EXPECT_GT(Red(Px(x, 10)) - Blue(Px(x, 10)), 0x40) << x;
  EXPECT_LT(Red(Px(3, 10)) - Blue(Px(3, 10)), 0x20);
  // pressed: the darker pressed face from the first row on.
  const win::POINT p = At(Button, 30, 10);
  Display->InjectMouseDown(p.x, p.y);
  Settle();
  EXPECT_TRUE(Button->IsPressed());
  EXPECT_LE(Red(Px(36, 1)), 0xDA);
  EXPECT_LT(Red(Px(1, 10)) - Blue(Px(1, 10)), 0x20) << "no ring while pressed";
  Display->InjectMouseUp(p.x, p.y);
  Settle();
  EXPECT_EQ(Sink.Clicks, 1);
  // focused (the press focused it), mouse away: a blue ring.
  MouseTo(150, 80);
  EXPECT_TRUE(Button->Focused());
  EXPECT_FALSE(Button->IsHot());
  EXPECT_GT(Blue(Px(1, 10)) - Red(Px(1, 10)), 0x40);
  // default while an ordinary edit is focused: the same blue ring.
  Edit->SetFocus();
  Settle();
  EXPECT_LT(Blue(Px(1, 10)) - Red(Px(1, 10)), 0x20) << "no ring unfocused";
  Button->SetDefault(true);
  Settle();
  EXPECT_GT(Blue(Px(1, 10)) - Red(Px(1, 10)), 0x40);
  // focusing another XP button takes the default ring away.
  Other->SetFocus();
  Settle();
  EXPECT_LT(Blue(Px(1, 10)) - Red(Px(1, 10)), 0x20);
  // disabled: grey border, embossed caption without black.
  Button->SetEnabled(false);
  Settle();
  EXPECT_EQ(Px(36, 0), disabledBorder);
  EXPECT_TRUE(TextHas(gui::ColorToRGB(gui::clBtnShadow)));
  EXPECT_FALSE(TextHas(0x000000));
}

TEST_F(XPButtonTest, DraggingOffBeforeReleaseNeitherClicksNorStaysHot) {
  const win::POINT in = At(Button, 30, 10);
  Display->InjectMouseMove(in.x, in.y);
  Display->InjectMouseDown(in.x, in.y);
  Settle();
  const win::POINT out = At(Button, 200, 100);
  Display->InjectMouseMove(out.x, out.y);
  Display->InjectMouseUp(out.x, out.y);
  Settle();
  EXPECT_EQ(Sink.Clicks, 0);
  EXPECT_FALSE(Button->IsHot());
  EXPECT_FALSE(Button->IsPressed());
}

// Another window taking the mouse from the press (a popup menu's loop
// does) ends it as dragging off ends it: no click, nothing pressed or hot,
// the same look while the button keeps the focus.
TEST_F(XPButtonTest, APressAnotherWindowTakesEndsAsDraggingOffDoes) {
  const auto run = [&](bool Taken) {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    const win::POINT in = At(Button, 30, 10), out = At(Button, 200, 100);
    Display->InjectMouseMove(in.x, in.y);
    Display->InjectMouseDown(in.x, in.y);
    Settle();
    if (Taken) {
      win::SetCapture(Edit->Handle());
      Settle();
      win::ReleaseCapture();
    }
    Display->InjectMouseMove(out.x, out.y);
    Display->InjectMouseUp(out.x, out.y);
    Settle();
    EXPECT_EQ(Sink.Clicks, 0);
    EXPECT_FALSE(Button->IsHot());
    EXPECT_FALSE(Button->IsPressed());
    std::vector<COLORREF> look;
    for (int y = 0; y < Button->Height(); ++y)
      for (int x = 0; x < Button->Width(); ++x) look.push_back(Px(x, y));
    return look;
  };
  const auto draggedOff = run(false);
  EXPECT_TRUE(run(true) == draggedOff) << "the button draws otherwise than after dragging off";
}

TEST_F(XPButtonTest, KeysClickOnceAsADialogExpects) {
  Button->SetFocus();
  Settle();
  Display->InjectKey(win::VK_SPACE);
  Settle();
  EXPECT_EQ(Sink.Clicks, 1);
  // Escape: only a Cancel button, and not with Shift held.
  Edit->SetFocus();
  Settle();
  Display->InjectKey(win::VK_ESCAPE);
  Settle();
  EXPECT_EQ(Sink.Clicks, 1);
  Button->SetCancel(true);
  Display->InjectKeyDown(win::VK_SHIFT);
  Display->InjectKey(win::VK_ESCAPE);
  Display->InjectKeyUp(win::VK_SHIFT);
  Settle();
  EXPECT_EQ(Sink.Clicks, 1);
  Display->InjectKey(win::VK_ESCAPE);
  Settle();
  EXPECT_EQ(Sink.Clicks, 2);
  // Enter: the default button while an ordinary edit has the focus.
  Display->InjectKey(win::VK_RETURN);
  Settle();
  EXPECT_EQ(Sink.Clicks, 2);
  Button->SetDefault(true);
  Display->InjectKey(win::VK_RETURN);
  Settle();
  EXPECT_EQ(Sink.Clicks, 3);
  // The button's ModalResult reaches the form on a click.
  Button->SetModalResult(gui::mrOk);
  Button->Click();
  EXPECT_EQ(Form->ModalResult(), gui::mrOk);
  Form->SetModalResult(gui::mrNone);
}

using TButtonFreeing = testsupport::TFreeOnEvent<TJvXPButton>;

// A button freed by one of its handlers is not touched after it: its
// mouse-down handler, a click from the space bar, from Enter on the default
// button, or from its accelerator. (A control freed by the framework's own
// events of it, OnEnter or a mouse click, is the framework's matter: it
// reads the control after them, as the one it stands for does.)
TEST_F(XPButtonTest, AButtonFreedByItsOwnHandlerIsNotTouchedAfterIt) {
  Button->Free();
  Button = nullptr;
  struct TCase {
    const char* Name;
    std::function<void(TJvXPButton*, TButtonFreeing&)> Arm;
    std::function<void(TJvXPButton*)> Drive;
  };
  const TCase cases[] = {
      {"its mouse-down handler",
       [](TJvXPButton* b, TButtonFreeing& f) { b->SetOnMouseDown(f.Handler<gui::TMouseEvent>()); },
       [this](auto* b) {
         const win::POINT p = At(b, 30, 10);
         Display->InjectMouseMove(p.x, p.y);
         Display->InjectMouseDown(p.x, p.y);
         Display->InjectMouseUp(p.x, p.y);
       }},
      {"a click of the space bar", [](TJvXPButton* b, TButtonFreeing& f) { b->SetOnClick(f.Handler<rtl::TNotifyEvent>()); },
       [this](auto* b) {
         b->SetFocus();
         Settle();
         Display->InjectKey(win::VK_SPACE);
       }},
      {"a click of Enter on the default button",
       [](TJvXPButton* b, TButtonFreeing& f) {
         b->SetDefault(true);
         b->SetOnClick(f.Handler<rtl::TNotifyEvent>());
       },
       [this](auto*) { Display->InjectKey(win::VK_RETURN); }},
      {"a click of its accelerator",
       [](TJvXPButton* b, TButtonFreeing& f) {
         b->SetCaption("&Go");
         b->SetOnClick(f.Handler<rtl::TNotifyEvent>());
       },
       [this](auto*) {
         Display->InjectKeyDown(win::VK_MENU);
         Display->InjectKey('G');
         Display->InjectKeyUp(win::VK_MENU);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetFocus();
    Settle();
    auto* b = rtl::Create<TJvXPButton>(Form);
    b->SetBounds(10, 40, 73, 21);
    b->SetCaption("Free");
    b->SetParent(Form);
    TButtonFreeing freeing(b);
    c.Arm(b, freeing);
    Settle();
    c.Drive(b);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    // The form goes on working: the other button still clicks.
    Other->SetOnClick(rtl::TNotifyEvent(&Sink, &TClickSink::OnClick));
    const int before = Sink.Clicks;
    Other->Click();
    EXPECT_EQ(Sink.Clicks, before + 1);
  }
}

// A control inside the button that counts the dialog keys it is offered.
class TKeyCounter : public gui::TGraphicControl {
  RTL_DECLARE_CLASS(TKeyCounter, gui::TGraphicControl)
 public:
  explicit TKeyCounter(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}
  int Offered = 0;
  void Dispatch(rtl::TMessage& Message) override {
    if (Message.Msg == win::CM_DIALOGKEY) ++Offered;
    inherited::Dispatch(Message);
  }
};

TEST_F(XPButtonTest, AKeyTheButtonDoesNotTakeGoesThroughTheFrameworkAgain) {
  auto* inner = rtl::Create<TKeyCounter>(Form);
  inner->SetParent(Button);
  Button->Perform(win::CM_DIALOGKEY, win::VK_TAB, 0);
  EXPECT_EQ(inner->Offered, 2);  // before the button's own test and after it
  EXPECT_EQ(Sink.Clicks, 0);
  inner->Offered = 0;
  Button->SetCancel(true);
  EXPECT_EQ(Button->Perform(win::CM_DIALOGKEY, win::VK_ESCAPE, 0), 1);
  EXPECT_EQ(inner->Offered, 1);  // taken: only the first pass
  EXPECT_EQ(Sink.Clicks, 1);
}

TEST_F(XPButtonTest, TheActionLinkShowsTheActionsImageAtOnce) {
  auto* action = rtl::Create<gui::TAction>(Form);
  Button->SetAction(action);
  ASSERT_NE(Button->ActionLink(), nullptr);
  EXPECT_TRUE(Button->ActionLink()->IsImageIndexLinked());
  action->SetImageIndex(2);  // linked even without an image list
  EXPECT_EQ(Button->ImageIndex(), 2);
  Button->SetAction(nullptr);
  EXPECT_EQ(Button->ActionLink(), nullptr);
}

TEST_F(XPButtonTest, UnpairedEndUpdateFails) {
  Button->BeginUpdate();
  Button->EndUpdate();
  try {
    Button->EndUpdate();
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Unpaired call to TJvXPCustomControl.EndUpdate");
  }
}

// A style manager hears of a control registered with it that goes, and a
// theme handler may free the manager.
TEST_F(XPButtonTest, AStyleManagerKeepsNoFreedControlAndMayGoInItsHandler) {
  struct TFreeing : rtl::TObject {
    TJvXPStyleManager* Manager = rtl::Create<TJvXPStyleManager>(nullptr);
    void ThemeChanged(rtl::TObject*) { rtl::FreeAndNil(Manager); }
  } freeing;
  auto* gone = rtl::Create<TJvXPButton>(Form);
  gone->SetParent(Form);
  freeing.Manager->RegisterControls(gone);
  Button->SetStyleManager(freeing.Manager);
  gone->Free();
  EXPECT_EQ(freeing.Manager->Controls(), std::vector<TJvXPCustomControl*>{Button});
  freeing.Manager->SetOnThemeChanged(rtl::TNotifyEvent(&freeing, &TFreeing::ThemeChanged));
  freeing.Manager->SetTheme(OfficeXP);
  EXPECT_EQ(freeing.Manager, nullptr);
  EXPECT_EQ(Button->StyleManager(), nullptr);
  Settle();
}

TEST_F(XPButtonTest, DisabledAutoGrayGlyphTurnsLightGrey) {
  GiveMaroonGlyph();  // maroon's mean 42 turns into 142
  Button->SetCaption("");
  Settle();
  // Centred: (73 - 8) / 2 = 32, (21 - 8) / 2 = 6; the edge is left out.
  EXPECT_EQ(Px(35, 9), COLORREF(0x000080));
  EXPECT_EQ(Px(32, 6), Px(28, 6));
  Button->SetEnabled(false);
  Settle();
  EXPECT_EQ(Px(35, 9), COLORREF(0x8E8E8E));
}

// The glyph goes on the side its layout names, the caption beside it; an
// action's image from its list's images wins over the glyph while its index
// is in the list, and a change of the list is shown.
TEST_F(XPButtonTest, TheGlyphSitsWhereItsLayoutSaysAndAnActionsImageWins) {
  GiveMaroonGlyph();
  Button->SetBounds(10, 10, 90, 60);
  Button->SetCaption("ab");
  Button->Font()->SetColor(gui::clBlue);
  // The bounding box of the pixels of one colour.
  struct TBox {
    int Left = 1000, Top = 1000, Right = -1, Bottom = -1;
  };
  const auto boxOf = [&](COLORREF c) {
    TBox b;
    for (int y = 0; y < Button->Height(); ++y)
      for (int x = 0; x < Button->Width(); ++x)
        if (Px(x, y) == c) {
          b.Left = std::min(b.Left, x);
          b.Top = std::min(b.Top, y);
          b.Right = std::max(b.Right, x);
          b.Bottom = std::max(b.Bottom, y);
        }
    return b;
  };
  const COLORREF text = gui::ColorToRGB(gui::clBlue);
  for (TJvXPLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
    SCOPED_TRACE(int(layout));
    Button->SetLayout(layout);
    Settle();
    const TBox g = boxOf(0x000080), t = boxOf(text);
    ASSERT_EQ(g.Right - g.Left, 5);
    ASSERT_GE(t.Right, 0);
    switch (layout) {
      case blGlyphLeft: EXPECT_LT(g.Right, t.Left); break;
      case blGlyphRight: EXPECT_GT(g.Left, t.Right); break;
      case blGlyphTop: EXPECT_LT(g.Bottom, t.Top); break;
      case blGlyphBottom: EXPECT_GT(g.Top, t.Bottom); break;
    }
    // Both are inside the button.
    EXPECT_GE(std::min(g.Left, t.Left), 0);
    EXPECT_LT(std::max(g.Right, t.Right), Button->Width());
    EXPECT_GE(std::min(g.Top, t.Top), 0);
    EXPECT_LT(std::max(g.Bottom, t.Bottom), Button->Height());
  }

  auto* images = rtl::Create<gui::TImageList>(Form);
  images->SetWidth(8);
  images->SetHeight(8);
  auto* square = rtl::Create<gui::TBitmap>();
  square->SetPixelFormat(gui::pf24bit);
  square->SetSize(8, 8);
  square->Canvas()->Brush()->SetColor(gui::clFuchsia);
  square->Canvas()->FillRect(gui::Rect(0, 0, 8, 8));
  square->Canvas()->Brush()->SetColor(gui::clLime);
  square->Canvas()->FillRect(gui::Rect(1, 1, 7, 7));
  images->Add(square, nullptr);
  auto* list = rtl::Create<gui::TActionList>(Form);
  list->SetImages(images);
  auto* action = rtl::Create<gui::TAction>(Form);
  action->SetActionList(list);
  action->SetCaption("ab");
  action->SetImageIndex(1);  // not in the list yet: the glyph
  Button->SetAction(action);
  Settle();
  EXPECT_EQ(boxOf(0x000080).Right - boxOf(0x000080).Left, 5);
  square->Canvas()->Brush()->SetColor(gui::clRed);
  square->Canvas()->FillRect(gui::Rect(1, 1, 7, 7));
  images->Add(square, nullptr);  // now it is
  Settle();
  EXPECT_EQ(boxOf(gui::ColorToRGB(gui::clRed)).Right - boxOf(gui::ColorToRGB(gui::clRed)).Left, 5);
  EXPECT_EQ(boxOf(0x000080).Right, -1);
  action->SetImageIndex(0);
  Settle();
  EXPECT_EQ(boxOf(gui::ColorToRGB(gui::clLime)).Right - boxOf(gui::ColorToRGB(gui::clLime)).Left, 5);
  square->Free();
  // The button goes before the list it hears from.
  Button->Free();
  Button = nullptr;
}

// A glyph is written in the framework's form and read back from it, and
// from the older form: the bitmap's size in four bytes before its file.
TEST_F(XPButtonTest, AGlyphIsReadFromEitherFormOfItsData) {
  auto* glyph = rtl::Create<gui::TBitmap>();
  glyph->SetPixelFormat(gui::pf24bit);
  glyph->SetSize(6, 5);
  glyph->Canvas()->Brush()->SetColor(gui::clRed);
  glyph->Canvas()->FillRect(gui::Rect(0, 0, 6, 5));
  glyph->Canvas()->SetPixels(2, 3, gui::clBlue);
  Button->Glyph()->SetBitmap(glyph);
  const auto check = [](TJvXPButton* b) {
    gui::TBitmap* read = b->Glyph()->Bitmap();
    ASSERT_EQ(read->Width(), 6);
    ASSERT_EQ(read->Height(), 5);
    EXPECT_EQ(read->Canvas()->Pixels(0, 0), gui::clRed);
    EXPECT_EQ(read->Canvas()->Pixels(2, 3), gui::clBlue);
  };

  auto* stream = rtl::Create<rtl::TMemoryStream>();
  stream->WriteComponent(Button);
  stream->SetPosition(0);
  auto* copy = rtl::Create<TJvXPButton>(nullptr);
  stream->ReadComponent(copy);
  check(copy);
  copy->Free();

  stream->Clear();
  glyph->SaveToStream(stream);
  std::string file(size_t(stream->Size()), '\0');
  std::memcpy(file.data(), stream->Memory(), file.size());
  const uint32_t size = uint32_t(file.size());
  std::string older;
  for (int i = 0; i < 4; ++i) older += char((size >> (8 * i)) & 0xFF);
  older += file;
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : older) hex += std::string{kHex[c >> 4], kHex[c & 15]};
  const std::string binary = rtl::ObjectTextToBinary("object B: TJvXPButton\n  Glyph.Data = {" + hex + "}\nend\n");
  stream->Clear();
  stream->WriteBuffer(binary.data(), rtl::Integer(binary.size()));
  stream->SetPosition(0);
  auto* old = rtl::Create<TJvXPButton>(nullptr);
  stream->ReadComponent(old);
  check(old);
  old->Free();
  stream->Free();
  glyph->Free();
}

// ---- progress bars ----

class XPProgressBarTest : public ExtControlsTest {
 protected:
  void SetUp() override {
    ExtControlsTest::SetUp();
    Form = NewForm("F", gui::Rect(100, 100, 400, 300));
    Form->SetColor(gui::clYellow);
    Bar = rtl::Create<TJvXPProgressBar>(Form);
    Bar->SetBounds(10, 10, 160, 10);
    Bar->SetBarColorFrom(gui::clRed);
    Bar->SetBarColorTo(gui::clBlue);
    Bar->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    ExtControlsTest::TearDown();
  }
  COLORREF Px(int x, int y) { return ClientPixel(Bar, x, y); }
  struct TBlockCase {
    int BlockSize;
    bool Vertical;
    uint64_t Before;  // the pixels as painted before; 0: no block at all
  };
  // Paints Bar at 60 of 0..100 with each block size, 100 long and 14 across
  // from (10, Top); painting must return (a watchdog ends the run if not).
  void CheckBlockSizes(TJvBaseProgressBar* bar, int Top, const std::vector<TBlockCase>& Cases) {
    for (const TBlockCase& k : Cases) {
      bar->SetOrientation(k.Vertical ? pbVertical : pbHorizontal);
      if (k.Vertical) bar->SetBounds(10, Top, 14, 100);
      else bar->SetBounds(10, Top, 100, 14);
      bar->SetBlockSize(10);
      bar->SetPosition(0);
      const std::vector<uint32_t> empty = ClientPixels(bar);
      bar->SetBlockSize(k.BlockSize);
      bar->SetPosition(60);
      std::vector<uint32_t> shown;
      {
        TWatchdog watchdog("Painting a progress bar with BlockSize " + std::to_string(k.BlockSize));
        shown = ClientPixels(bar);
      }
      if (k.Before) EXPECT_EQ(PixelsHash(shown), k.Before) << k.BlockSize << (k.Vertical ? " vertical" : "");
      else EXPECT_EQ(shown, empty) << k.BlockSize << (k.Vertical ? " vertical" : "");
    }
  }
  gui::TForm* Form = nullptr;
  TJvXPProgressBar* Bar = nullptr;
};

TEST_F(XPProgressBarTest, FrameCornersAndBlocksAtSeveralPositions) {
  const COLORREF mid = 12500670, dark = 6842472, light = 15724527, window = gui::ColorToRGB(gui::clWindow);
  // Frame: cut corners show the parent; the bevel's lines.
  EXPECT_EQ(Px(0, 0), COLORREF(0x00FFFF));
  EXPECT_EQ(Px(0, 5), dark);
  EXPECT_EQ(Px(1, 0), mid);
  EXPECT_EQ(Px(1, 1), dark);
  EXPECT_EQ(Px(2, 5), light);
  EXPECT_EQ(Px(50, 0), dark);
  EXPECT_EQ(Px(50, 2), light);
  EXPECT_EQ(Px(5, 4), window) << "position 0 shows no block";
  struct TCase {
    int Max, Position;
    int LastBar;  // last x that belongs to a block in row 4
    int Empty;    // an x after it that shows the bar's colour
  };
  const std::vector<TCase> cases = {
      {100, 50, 81, 84},    // 80 pixels: ten blocks from x 4, 8 apart
      {100, 10, 17, 20},    // 16 pixels: two blocks
      {12, 12, 156, 157},   // full: clipped at W - 3
  };
  for (const TCase& k : cases) {
    Bar->SetMax(k.Max);
    Bar->SetPosition(k.Position);
    Settle();
    EXPECT_NE(Px(k.LastBar, 4), window) << k.Max << " " << k.Position;
    if (k.Empty < 157) {
      EXPECT_EQ(Px(k.Empty, 4), window) << k.Max << " " << k.Position;
    }
  }
  // Blocks are 6 wide with 2-pixel gaps, rows 3 to 6: the upper half runs
  // from the "to" colour down to the "from" colour, the lower half back.
  Bar->SetMax(100);
  Bar->SetPosition(50);
  Settle();
  EXPECT_EQ(Px(5, 3), COLORREF(0xFF0000));
  EXPECT_EQ(Px(5, 4), COLORREF(0x0000FF));
  EXPECT_EQ(Px(5, 5), COLORREF(0x0000FF));
  EXPECT_EQ(Px(5, 6), COLORREF(0xFF0000));
  EXPECT_EQ(Px(9, 4), COLORREF(0x0000FF));
  EXPECT_EQ(Px(10, 4), window);
  EXPECT_EQ(Px(11, 4), window);
  EXPECT_EQ(Px(12, 4), COLORREF(0x0000FF));
  EXPECT_EQ(Px(5, 2), light);
  EXPECT_EQ(Px(5, 7), window);
  // Max equal to Min paints nothing (the old picture stays).
  Bar->SetMin(100);
  EXPECT_EQ(Bar->Position(), 100);
}

// Blocks are BlockSize - 4 pixels long with 2-pixel gaps: a size of 4 or
// less has none to show, and painting returns for every size instead of
// stepping by 0 or less for ever; the sizes that painted before keep their
// pixels, and one past the bar's length paints a single block.
TEST_F(XPProgressBarTest, EveryBlockSizePaintsAndReturns) {
  const uint64_t tenH = 0xb1c34c8272ca139full, tenV = 0x2a5058d643a7046dull;
  const uint64_t threeH = 0x68b34251e33d641full, threeV = 0x06706682002e3f6dull;
  const uint64_t wholeH = 0x7051c7abc08009efull, wholeV = 0xe4ede87b1a76510dull;  // BlockSize 1000
  CheckBlockSizes(Bar, 10,
                  {
                      {-1, false, 0},       {0, false, 0},        {1, false, 0},        {2, false, 0},
                      {3, false, threeH},   {10, false, tenH},    {1000, false, wholeH}, {INT32_MAX, false, wholeH},
                      {INT32_MIN, false, 0}, {-1, true, 0},       {0, true, 0},         {1, true, 0},
                      {2, true, 0},         {3, true, threeV},    {10, true, tenV},     {1000, true, wholeV},
                      {INT32_MAX, true, wholeV}, {INT32_MIN, true, 0},
                  });
}

// The range and the filled part are taken wide: Max - Min of the extreme
// integers wrapped to a negative range, and such a bar painted nothing.
// A step past either end stops there instead of wrapping to the other.
TEST_F(XPProgressBarTest, RangesOfTheWholeIntegersPaintInProportion) {
  auto range = [&](int min, int max, int position) {
    Bar->SetMin(INT32_MIN);
    Bar->SetMax(max);
    Bar->SetMin(min);
    Bar->SetPosition(position);
  };
  struct TPaintCase {
    int Min, Max, Position;
    int Percent;  // the same picture as Position Percent of 0..100
  };
  for (const TPaintCase& k : std::vector<TPaintCase>{{INT32_MIN, INT32_MAX, 0, 50},
                                                     {INT32_MIN, INT32_MAX, INT32_MAX, 100},
                                                     {-10, INT32_MAX, INT32_MAX, 100},
                                                     {INT32_MIN, 0, -1, 100}}) {
    range(0, 100, 0);
    const std::vector<uint32_t> empty = ClientPixels(Bar);
    range(k.Min, k.Max, k.Position);
    const std::vector<uint32_t> shown = ClientPixels(Bar);
    range(0, 100, k.Percent);
    EXPECT_EQ(shown, ClientPixels(Bar)) << k.Min << ".." << k.Max << " at " << k.Position;
    EXPECT_NE(shown, empty);
  }
  struct TStepCase {
    int Min, Max, Position, Delta, After;
  };
  for (const TStepCase& k : std::vector<TStepCase>{{0, 100, 50, 7, 57},
                                                   {0, INT32_MAX, INT32_MAX - 1, 10, INT32_MAX},
                                                   {INT32_MIN, 0, INT32_MIN + 1, -10, INT32_MIN},
                                                   {INT32_MIN, INT32_MAX, -5, INT32_MIN, INT32_MIN}}) {
    range(k.Min, k.Max, k.Position);
    Bar->AdvanceBy(k.Delta);
    EXPECT_EQ(Bar->Position(), k.After) << k.Position << " + " << k.Delta;
  }
}

// The base bar's blocks are BlockSize - 2 pixels long and BlockSize apart:
// sizes of 2 or less show none, one past the bar's length a single block;
// the extreme sizes keep every edge in range (the lowest, upright, made a
// whole block of wrapped edges).
TEST_F(XPProgressBarTest, BaseBarBlocksOfEverySize) {
  auto* bar = rtl::Create<TJvBaseProgressBar>(Form);
  bar->SetParent(Form);
  const uint64_t tenH = 0x3b86dbde08b9ad2aull, tenV = 0x7b570b19e34ca744ull;
  const uint64_t wholeH = 0x005bba673454e7baull, wholeV = 0x4e09fab8137f6ba4ull;  // BlockSize 1000
  CheckBlockSizes(bar, 30,
                  {
                      {-1, false, 0},       {0, false, 0},        {2, false, 0},     {10, false, tenH},
                      {1000, false, wholeH}, {INT32_MAX, false, wholeH}, {INT32_MIN, false, 0},
                      {-1, true, 0},        {0, true, 0},         {2, true, 0},      {10, true, tenV},
                      {1000, true, wholeV}, {INT32_MAX, true, wholeV}, {INT32_MIN, true, 0},
                  });
}

// A bar freed by its OnChange (a position, a minimum or a maximum set) is
// not touched after it.
TEST_F(XPProgressBarTest, ABarFreedByItsOnChangeIsNotTouchedAfterIt) {
  for (int setter = 0; setter < 3; ++setter) {
    SCOPED_TRACE(setter);
    auto* b = rtl::Create<TJvXPProgressBar>(Form);
    b->SetParent(Form);
    b->SetPosition(50);
    testsupport::TFreeOnEvent<TJvXPProgressBar> freeing(b);
    b->SetOnChange(freeing.Handler<rtl::TNotifyEvent>());
    if (setter == 0) b->SetPosition(60);
    else if (setter == 1) b->SetMin(55);
    else b->SetMax(40);
    EXPECT_EQ(freeing.Freed(), 1);
    Settle();
  }
}

// A bar turned while shown looks as one made upright.
TEST_F(XPProgressBarTest, TurnedWhileShownLooksAsMadeSo) {
  auto* upright = rtl::Create<TJvXPProgressBar>(Form);
  upright->SetOrientation(pbVertical);
  upright->SetBarColorFrom(gui::clRed);
  upright->SetBarColorTo(gui::clBlue);
  for (TJvXPProgressBar* bar : {Bar, upright}) {
    bar->SetBounds(bar == Bar ? 10 : 60, 30, 40, 40);
    bar->SetPosition(50);
  }
  upright->SetParent(Form);
  Settle();
  ClientPixels(Bar);
  Bar->SetOrientation(pbVertical);
  EXPECT_EQ(ClientPixels(Bar), ClientPixels(upright));
}

TEST_F(XPProgressBarTest, SettersKeepPositionInRange) {
  struct TSink : rtl::TObject {
    int Changes = 0;
    void Changed(rtl::TObject*) { ++Changes; }
  } sink;
  Bar->SetOnChange(rtl::TNotifyEvent(&sink, &TSink::Changed));
  Bar->SetPosition(70);
  EXPECT_EQ(sink.Changes, 1);
  Bar->SetMax(40);  // Position follows without its own notification
  EXPECT_EQ(Bar->Position(), 40);
  EXPECT_EQ(sink.Changes, 2);
  Bar->SetPosition(500);
  EXPECT_EQ(Bar->Position(), 40);
  Bar->SetMin(30);
  Bar->SetPosition(-5);
  EXPECT_EQ(Bar->Position(), 30);
  Bar->SetMin(60);  // above Max: lowered to Max
  EXPECT_EQ(Bar->Min(), 40);
  EXPECT_EQ(Bar->Position(), 40);
  Bar->SetStep(0);
  EXPECT_EQ(Bar->Step(), 1);
  Bar->SetMin(0);
  Bar->SetPosition(0);
  Bar->SetStep(7);
  Bar->AdvanceStep();
  Bar->AdvanceBy(100);
  EXPECT_EQ(Bar->Position(), 40);
}

}  // namespace
}  // namespace exttest

RTL_IMPLEMENT_CLASS(exttest::TKeyCounter)
