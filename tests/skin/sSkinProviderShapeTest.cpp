// The frame and shape of a skinned form judged by the same form made
// another way: resized while shown against one made at that size,
// maximized and restored against one never maximized, after a skin change
// against one made under the new skin, painted after its canvas was used
// while its drawing was off against one never so, printed at an offset
// against printed at the origin, with controls added while shown against
// one made with them; the window region against the cut pixels of the masks; the
// layered picture of a window at the ends of the constant alpha; and
// handlers that change what is walked: a menu item's drawing freeing other
// items, a control's answer to the adapter's message freeing another
// control, OnSkinItem freeing or moving controls during the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

struct TFormMade {
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

TFormMade MakeForm(int Left, int Top, int Width, int Height, bool WithMenu) {
  TFormMade made;
  made.Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  made.Form->SetBorderStyle(gui::bsSizeable);
  made.Form->SetBounds(Left, Top, Width, Height);
  made.Form->SetCaption("Shaped");
  if (WithMenu) skintest::AddMainMenu(made.Form, {"&File", "&Edit"});
  made.Provider = rtl::Create<TsSkinProvider>(made.Form);
  made.Form->Show();
  Pump();
  return made;
}

// The form's window as the screen shows it after a whole repaint, and its
// region (1 inside, 0 outside) over the window rectangle.
struct TLook {
  std::vector<uint32_t> Pixels, Region, Border;
  int BorderWidth = 0, BorderHeight = 0;
};

TLook LookOf(const TFormMade& Made) {
  const win::HWND wnd = Made.Form->Handle();
  TLook look;
  look.Pixels = skintest::ShownAgain(wnd);
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
  const bool has = win::GetWindowRgn(wnd, rgn) != win::ERROR;
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x) look.Region.push_back(!has || win::PtInRegion(rgn, x, y));
  win::DeleteObject(rgn);
  // The shown part of the pixels only: what the region cuts is no one's.
  for (size_t i = 0; i < look.Pixels.size(); ++i)
    if (!look.Region[i]) look.Pixels[i] = 0;
  if (Made.Provider->ExtBorder && Made.Provider->ExtBorder->AForm) {
    const auto* surface =
        win::display::Headless().Surface(win::display::TSurfaceId(Made.Provider->ExtBorder->AForm->Handle()));
    if (surface) {
      look.Border = surface->Pixels;
      look.BorderWidth = surface->Width;
      look.BorderHeight = surface->Height;
    }
  }
  return look;
}

// The first place two looks differ, or "" when they are the same.
std::string Difference(const TLook& A, const TLook& B, int Width) {
  if (A.Region.size() != B.Region.size()) return "window sizes differ";
  for (size_t i = 0; i < A.Region.size(); ++i)
    if (A.Region[i] != B.Region[i])
      return "region at " + std::to_string(i % size_t(Width)) + ", " + std::to_string(i / size_t(Width));
  for (size_t i = 0; i < A.Pixels.size(); ++i)
    if (A.Pixels[i] != B.Pixels[i])
      return "pixel at " + std::to_string(i % size_t(Width)) + ", " + std::to_string(i / size_t(Width));
  if (A.BorderWidth != B.BorderWidth || A.BorderHeight != B.BorderHeight) return "border window sizes differ";
  for (size_t i = 0; i < A.Border.size(); ++i)
    if (A.Border[i] != B.Border[i])
      return "border pixel at " + std::to_string(i % size_t(A.BorderWidth)) + ", " +
             std::to_string(i / size_t(A.BorderWidth));
  return "";
}

struct TSkinCase {
  const char* Name;
  bool Packed;  // the packed folder (BorderMode1 there), else the sources' Default
  const char* Skin;
  bool Extended;
  bool Menu;
};

skintest::TManagerPtr Manager(const TSkinCase& C) {
  skintest::TManagerPtr manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
  manager->SetExtendedBorders(C.Extended);
  manager->SetSkinDirectory(C.Packed ? skintest::PackedFolder() : skintest::SkinsFolder());
  manager->SetSkinName(C.Skin);
  return manager;
}

const TSkinCase SkinCases[] = {
    {"default", false, "Default", false, false},
    {"default with a menu", false, "Default", false, true},
    {"extended borders", true, "Default", true, false},
    {"extended borders with a menu", true, "Default", true, true},
    {"border mode 1", true, "BorderMode1", true, true},
};

// Resized while shown, the form looks as one made at that size.
TEST(FormShape, ResizedLooksAsMadeAtThatSize) {
  for (const TSkinCase& c : SkinCases) {
    SCOPED_TRACE(c.Name);
    skintest::TManagerPtr skin = Manager(c);
    TFormMade grown = MakeForm(120, 90, 400, 300, c.Menu);
    grown.Form->SetBounds(120, 90, 470, 345);
    Pump();
    const TLook a = LookOf(grown);
    grown.Form->Free();
    Pump();
    TFormMade fresh = MakeForm(120, 90, 470, 345, c.Menu);
    const TLook b = LookOf(fresh);
    fresh.Form->Free();
    Pump();
    EXPECT_EQ(Difference(a, b, 470), "");
  }
}

// Maximized and restored, the form looks as one never maximized.
TEST(FormShape, RestoredLooksAsNeverMaximized) {
  for (const TSkinCase& c : SkinCases) {
    SCOPED_TRACE(c.Name);
    skintest::TManagerPtr skin = Manager(c);
    TFormMade restored = MakeForm(120, 90, 400, 300, c.Menu);
    restored.Form->SetWindowState(gui::wsMaximized);
    Pump();
    restored.Form->SetWindowState(gui::wsNormal);
    Pump();
    const TLook a = LookOf(restored);
    restored.Form->Free();
    Pump();
    TFormMade fresh = MakeForm(120, 90, 400, 300, c.Menu);
    const TLook b = LookOf(fresh);
    fresh.Form->Free();
    Pump();
    EXPECT_EQ(Difference(a, b, 400), "");
  }
}

// After a change of skin the form looks as one made under the new skin.
TEST(FormShape, AfterASkinChangeLooksAsMadeUnderTheNewSkin) {
  for (const bool extended : {false, true})
    for (const bool menu : {false, true}) {
      SCOPED_TRACE(std::string(extended ? "extended" : "plain") + (menu ? " with a menu" : ""));
      const TSkinCase from{"", true, "BorderMode1", extended, menu};
      skintest::TManagerPtr skin = Manager(from);
      TFormMade changed = MakeForm(120, 90, 400, 300, menu);
      skin->SetSkinName("Default");
      Pump();
      const TLook a = LookOf(changed);
      changed.Form->Free();
      Pump();
      TFormMade fresh = MakeForm(120, 90, 400, 300, menu);
      const TLook b = LookOf(fresh);
      fresh.Form->Free();
      Pump();
      EXPECT_EQ(Difference(a, b, 400), "");
    }
}

// The program measures text on the form's canvas while the form's drawing
// is off: the canvas keeps a DC that showed nothing then, and the form's
// next painting still shows it whole.
TEST(FormShape, ACanvasUsedWhileDrawingWasOffPaintsTheFormLater) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "plain");
    skintest::TManagerPtr skin = Manager(TSkinCase{"", true, "Default", extended, true});
    TFormMade used = MakeForm(120, 90, 400, 300, true);
    const win::HWND wnd = used.Form->Handle();
    win::SendMessageA(wnd, win::WM_SETREDRAW, 0, 0);
    (void)used.Form->Canvas()->TextWidth("measured");
    win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
    const TLook a = LookOf(used);
    used.Form->Free();
    Pump();
    TFormMade fresh = MakeForm(120, 90, 400, 300, true);
    const TLook b = LookOf(fresh);
    fresh.Form->Free();
    Pump();
    EXPECT_EQ(Difference(a, b, 400), "");
  }
}

}  // namespace

namespace {

// The form printed (WM_PRINT, frame, client and children) into a 32-bit
// picture whose window origin is moved to (-Dx, -Dy), as a parent's
// printing hands its children's places over: 0xRRGGBB per pixel.
std::vector<uint32_t> PrintedAt(gui::TForm* Form, int Dx, int Dy, int Width, int Height) {
  auto picture = skintest::Filled32(Width, Height, 0xFF123456);
  const win::HDC dc = picture->Canvas()->Handle();
  const int saved = win::SaveDC(dc);
  win::SetWindowOrgEx(dc, -Dx, -Dy, nullptr);
  win::SendMessageA(Form->Handle(), win::WM_PRINT, win::WPARAM(dc),
                    win::PRF_NONCLIENT | win::PRF_CLIENT | win::PRF_CHILDREN | win::PRF_ERASEBKGND);
  win::RestoreDC(dc, saved);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) pixels.push_back(skintest::At(picture.get(), x, y) & 0xFFFFFF);
  return pixels;
}

// Printed at an offset, the form's picture is the one printed at the
// origin, moved by the offset: frame, client background, children and the
// form's own painting alike.
TEST(FormShape, PrintedAtAnOffsetIsTheSamePictureMoved) {
  for (const TSkinCase& c : SkinCases) {
    SCOPED_TRACE(c.Name);
    skintest::TManagerPtr skin = Manager(c);
    skintest::AdaptOnly(skin.get(), {{skin::tpButton, "TButton"}});
    TFormMade made = MakeForm(120, 90, 400, 300, c.Menu);
    auto* button = rtl::Create<gui::TButton>(made.Form);
    button->SetParent(made.Form);
    button->SetBounds(40, 50, 90, 26);
    button->SetCaption("Button");
    Pump();
    gui::TBitmap* image = made.Provider->SkinData()->CacheBitmap;
    ASSERT_NE(image, nullptr);
    const int w = image->Width(), h = image->Height(), dx = 30, dy = 20;
    const std::vector<uint32_t> origin = PrintedAt(made.Form, 0, 0, w + dx, h + dy);
    const std::vector<uint32_t> moved = PrintedAt(made.Form, dx, dy, w + dx, h + dy);
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (origin[size_t(y) * size_t(w + dx) + size_t(x)] != moved[size_t(y + dy) * size_t(w + dx) + size_t(x + dx)]) {
          if (!differ++) firstX = x, firstY = y;
        }
    EXPECT_EQ(differ, 0) << "first at " << firstX << ", " << firstY;
    made.Form->Free();
    Pump();
  }
}

}  // namespace

namespace {

// A control's own window method, behind its adapter: at the first skin
// command of the kind armed it frees another control and tells the form
// that a control was loaded, which walks the form's controls again.
class TFreesASibling : public rtl::TObject {
 public:
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == Armed && Victim) {
      rtl::FreeAndNil(Victim);
      win::SendMessageA(Form->Handle(), skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scControlLoaded), 0);
    }
    Prev(Message);
  }
  win::TWndMethod Prev;
  gui::TForm* Form = nullptr;
  gui::TButton* Victim = nullptr;
  skin::TSkinCommand Armed = skin::scSkinRemoved;
};

// What the adapter sends to every adapted window (the skin's removal, a
// refresh) may make one of them free another and walk the form again: the
// walk frees the item of the control gone, and the sending goes on with
// the items still there.
TEST(ControlAdapterBroadcast, AControlFreedAndTheFormWalkedAgainMeanwhile) {
  for (const skin::TSkinCommand command : {skin::scSkinRemoved, skin::scSkinRefresh}) {
    SCOPED_TRACE(int(command));
    skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    skintest::AdaptOnly(skin.get(), {{skin::tpButton, "TButton"}});
    gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBounds(100, 80, 400, 300);
    std::vector<gui::TButton*> buttons;
    for (int i = 0; i < 4; ++i) {
      auto* b = rtl::Create<gui::TButton>(form);
      b->SetParent(form);
      b->SetBounds(20, 20 + 30 * i, 90, 26);
      buttons.push_back(b);
    }
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    ASSERT_NE(provider->Adapter, nullptr);
    ASSERT_EQ(provider->Adapter->Count(), 4);
    // The first adapted control frees one adapted after it.
    gui::TButton* first = static_cast<gui::TButton*>(provider->Adapter->GetItem(0)->Control);
    gui::TButton* later = static_cast<gui::TButton*>(provider->Adapter->GetItem(2)->Control);
    auto hook = rtl::CreateOwned<TFreesASibling>();
    hook->Form = form;
    hook->Victim = later;
    hook->Armed = command;
    hook->Prev = first->WindowProc();
    first->SetWindowProc(win::TWndMethod(hook.get(), &TFreesASibling::Proc));
    if (command == skin::scSkinRemoved)
      skin->SetActive(false);
    else
      skin->RepaintForms();
    Pump();
    EXPECT_EQ(hook->Victim, nullptr);
    first->SetWindowProc(hook->Prev);
    form->Free();
    Pump();
  }
}

}  // namespace

namespace {

// Corner masks whose cut pixels differ in every corner: the form's border
// image (12 x 12, borders of 4) and the title's (12 x 12, borders of 4 at
// the top): 'x' cut (fuchsia), '.' drawn.
const char* const FormMask[12] = {
    "xxx......xxx", "x..........x", "x...........", "............", "............", "............",
    "............", "............", "x..........x", "x.........xx", "xx........xx", "xxx......xxx",
};
const char* const TitleMask[12] = {
    "xxxx........", "x...........", "............", "...........x", "............", "............",
    "............", "............", "............", "............", "............", "............",
};

std::string MaskFile(const char* const (&Rows)[12]) {
  return skintest::BitmapFile(12, 12, [&](int X, int Y) { return Rows[Y][X] == 'x' ? 0xFFFF00FFu : 0xFF2060A0u; });
}

// A form of Width x Height: whether its point (X, Y) lies outside the shape
// the two masks cut: the form's corners at the top and bottom, the title's
// at the top.
bool CutByTheMasks(int X, int Y, int Width, int Height) {
  const auto corner = [&](const char* const (&Rows)[12], int Row) {
    if (X < 4) return Rows[Row][X] == 'x';
    if (X >= Width - 4) return Rows[Row][12 - (Width - X)] == 'x';
    return false;
  };
  if (Y < 4 && (corner(FormMask, Y) || corner(TitleMask, Y))) return true;
  if (Y >= Height - 4 && corner(FormMask, 8 + Y - (Height - 4))) return true;
  return false;
}

// The window region is the form's rectangle less exactly the cut corner
// pixels of the masks, made at a size and resized while shown alike.
TEST(FormShape, TheRegionIsTheRectangleLessTheMasksCutPixels) {
  testsupport::ScratchFolder folder;
  const std::string dir = folder / "Cut/";
  rtl::ForceDirectories(dir);
  testsupport::WriteFileBytes(dir + "FORMMASK.BMP", MaskFile(FormMask));
  testsupport::WriteFileBytes(dir + "TITLEMASK.BMP", MaskFile(TitleMask));
  testsupport::WriteFileBytes(dir + "Options.dat",
                              "[GLOBALINFO]\nVERSION=7.31\nCOLOR=12632256\n"
                              "[FORM]\nSTATES=1\nCOLOR=12632256\nBORDERSMASK=!FORMMASK.BMP!1!0!0!4!4!4!4!1\n"
                              "[FORMTITLE]\nSTATES=1\nCOLOR=8421504\nBORDERSMASK=!TITLEMASK.BMP!1!0!0!4!4!4!4!1\n");
  skintest::TManagerPtr skin = skintest::LoadSkin(folder.Path(), "Cut");
  TFormMade made = MakeForm(120, 90, 400, 300, false);
  const auto check = [&](int Width, int Height) {
    const win::HWND wnd = made.Form->Handle();
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(wnd, rgn), win::ERROR);
    int wrong = 0;
    for (int y = -1; y <= Height; ++y)
      for (int x = -1; x <= Width; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < Width && y < Height && !CutByTheMasks(x, y, Width, Height);
        if (bool(win::PtInRegion(rgn, x, y)) != inside && wrong++ < 8)
          ADD_FAILURE() << Width << " x " << Height << ": " << x << ", " << y << " should be "
                        << (inside ? "in" : "out");
      }
    win::DeleteObject(rgn);
  };
  check(400, 300);
  made.Form->SetBounds(120, 90, 333, 211);
  Pump();
  check(333, 211);
  made.Form->Free();
  Pump();
}

}  // namespace

namespace {

// The layered picture of a window at the ends of the constant alpha, with
// and without a picture, kept in place or moved.
TEST(LayeredPicture, ConstantAlphaAtItsEndsAndAnEmptyPicture) {
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBorderStyle(gui::bsNone);
  form->SetBounds(50, 40, 64, 48);
  form->Show();
  Pump();
  const win::HWND wnd = form->Handle();
  const auto surface = [wnd] {
    return win::display::Headless().Surface(win::display::TSurfaceId(wnd));
  };
  auto picture = skintest::MakeBitmap32(64, 48, [](int X, int Y) { return uint32_t(X * 3) << 24 | uint32_t(Y) << 8 | 0x40; });
  for (const rtl::Integer alpha : {0, 1, 254, 255}) {
    SCOPED_TRACE(alpha);
    skin::UpdateLayeredFromBitmap(wnd, picture.get(), alpha, nullptr);
    ASSERT_NE(surface(), nullptr);
    EXPECT_EQ(surface()->Alpha, alpha);
    EXPECT_TRUE(surface()->PerPixelAlpha);
    EXPECT_EQ(surface()->Pixels[size_t(10) * 64 + 20], skintest::At(picture.get(), 20, 10));
    EXPECT_EQ(form->Left(), 50);
  }
  const win::POINT to{70, 55};
  skin::UpdateLayeredFromBitmap(wnd, nullptr, 255, &to);
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.top, 55);
  EXPECT_EQ(r.right - r.left, 64);
  bool clear = true;
  for (uint32_t p : surface()->Pixels) clear = clear && (p >> 24) == 0;
  EXPECT_TRUE(clear);
  // A cover of a window of no size, and of one gone: a form of that size,
  // showing nothing.
  form->SetBounds(70, 55, 0, 0);
  for (const win::HWND target : {wnd, win::HWND(nullptr)}) {
    gui::TForm* cover = skin::CreateCoverForm(target);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->Width() * cover->Height(), 0);
    cover->Free();
  }
  form->Free();
  Pump();
  gui::TForm* cover = skin::CreateCoverForm(wnd);
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->Width() * cover->Height(), 0);
  cover->Free();
  Pump();
}

}  // namespace

namespace {

// The button takes the focus: a focused edit shows so.
void AddControls(gui::TForm* Form) {
  auto* button = rtl::Create<gui::TButton>(Form);
  button->SetParent(Form);
  button->SetBounds(20, 60, 90, 26);
  button->SetCaption("Button");
  auto* check = rtl::Create<gui::TCheckBox>(Form);
  check->SetParent(Form);
  check->SetBounds(20, 100, 120, 20);
  check->SetCaption("Check");
  button->SetName("Button");
}

void FocusButton(gui::TForm* Form) {
  static_cast<gui::TButton*>(Form->FindComponent("Button"))->SetFocus();
  Pump();
}

// Controls added to a shown form look as those the form was made with.
TEST(FormShape, ControlsAddedWhileShownLookAsThoseMadeWithTheForm) {
  for (const TSkinCase& c : {SkinCases[0], SkinCases[3]}) {
    SCOPED_TRACE(c.Name);
    skintest::TManagerPtr skin = Manager(c);
    skintest::AdaptOnly(skin.get(), {{skin::tpEdit, "TEdit"}, {skin::tpButton, "TButton"},
                                     {skin::tpCheckBox, "TCheckBox"}});
    TFormMade late = MakeForm(120, 90, 400, 300, c.Menu);
    AddControls(late.Form);
    Pump();
    FocusButton(late.Form);
    const TLook a = LookOf(late);
    const rtl::Integer lateItems = late.Provider->Adapter ? late.Provider->Adapter->Count() : -1;
    late.Form->Free();
    Pump();
    TFormMade made;
    made.Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    made.Form->SetBorderStyle(gui::bsSizeable);
    made.Form->SetBounds(120, 90, 400, 300);
    made.Form->SetCaption("Shaped");
    if (c.Menu) skintest::AddMainMenu(made.Form, {"&File", "&Edit"});
    AddControls(made.Form);
    made.Provider = rtl::Create<TsSkinProvider>(made.Form);
    made.Form->Show();
    Pump();
    FocusButton(made.Form);
    const TLook b = LookOf(made);
    EXPECT_EQ(lateItems, made.Provider->Adapter ? made.Provider->Adapter->Count() : -1);
    made.Form->Free();
    Pump();
    EXPECT_EQ(Difference(a, b, 400), "");
  }
}

}  // namespace

namespace {

// A top menu item that draws itself: the first time it is drawn it frees
// another top item (or the whole menu), as a program trimming its menu
// from a drawing handler might.
class TTrimmingItem : public rtl::TObject {
 public:
  void Draw(rtl::TObject*, gui::TCanvas*, gui::TRect, gui::TOwnerDrawState) {
    ++Draws;
    if (Victim && !InPaint) rtl::FreeAndNil(Victim);
  }
  void Measure(rtl::TObject*, gui::TCanvas*, rtl::Integer&, rtl::Integer&) {}
  // As the form's OnPaint, drawn into the form image last.
  void Paint(rtl::TObject*) {
    if (Victim && InPaint) rtl::FreeAndNil(Victim);
  }
  rtl::TComponent* Victim = nullptr;
  bool InPaint = false;  // frees from OnPaint, not from the item's drawing
  int Draws = 0;
};

// The menu line walks the form's top items while each draws itself: an
// item freed meanwhile is not drawn, and the line goes on with the others.
TEST(FormShape, AMenuItemsDrawingMayFreeAnotherItem) {
  for (const bool extended : {false, true})
    for (const bool wholeMenu : {false, true}) {
      SCOPED_TRACE(std::string(extended ? "extended" : "plain") + (wholeMenu ? ", the menu" : ", an item"));
      skintest::TManagerPtr skin = Manager(TSkinCase{"", true, "Default", extended, false});
      gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
      form->SetBounds(120, 90, 400, 300);
      gui::TMainMenu* menu = skintest::AddMainMenu(form, {"&File", "&Edit", "&View", "&Help"});
      auto* provider = rtl::Create<TsSkinProvider>(form);
      form->Show();
      Pump();
      auto trimmer = rtl::CreateOwned<TTrimmingItem>();
      gui::TMenuItem* first = menu->Items()->Items(0);
      first->SetOnAdvancedDrawItem(gui::TAdvancedMenuDrawItemEvent(trimmer.get(), &TTrimmingItem::Draw));
      first->SetOnMeasureItem(gui::TMenuMeasureItemEvent(trimmer.get(), &TTrimmingItem::Measure));
      if (wholeMenu)
        trimmer->Victim = menu;
      else
        trimmer->Victim = menu->Items()->Items(2);
      provider->SkinData()->BgChanged = true;
      provider->PaintFormCache();
      Pump();
      EXPECT_EQ(trimmer->Victim, nullptr);
      form->Free();
      Pump();
    }
}

// The whole form freed by a top item's drawing or by OnPaint, from a
// painting of the form image asked for directly or from the frame's
// repainting: the rest of the painting leaves the provider and form gone
// alone.
TEST(FormShape, AMenuItemsDrawingOrOnPaintMayFreeTheForm) {
  for (const bool extended : {false, true})
    for (const bool fromFrame : {false, true})
      for (const bool inPaint : {false, true}) {
        SCOPED_TRACE(std::string(extended ? "extended" : "plain") + (fromFrame ? ", the frame" : ", the image") +
                     (inPaint ? ", OnPaint" : ", the item"));
        skintest::TManagerPtr skin = Manager(TSkinCase{"", true, "Default", extended, false});
        gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
        form->SetBounds(120, 90, 400, 300);
        gui::TMainMenu* menu = skintest::AddMainMenu(form, {"&File", "&Edit", "&View"});
        auto* provider = rtl::Create<TsSkinProvider>(form);
        auto trimmer = rtl::CreateOwned<TTrimmingItem>();
        // A form painting itself has its painting drawn into the image last.
        form->SetOnPaint(rtl::TNotifyEvent(trimmer.get(), &TTrimmingItem::Paint));
        form->Show();
        Pump();
        gui::TMenuItem* first = menu->Items()->Items(0);
        first->SetOnAdvancedDrawItem(gui::TAdvancedMenuDrawItemEvent(trimmer.get(), &TTrimmingItem::Draw));
        first->SetOnMeasureItem(gui::TMenuMeasureItemEvent(trimmer.get(), &TTrimmingItem::Measure));
        trimmer->Victim = form;
        trimmer->InPaint = inPaint;
        const rtl::TObjectWatch formAlive(form);
        provider->SkinData()->BgChanged = true;
        if (fromFrame)
          win::RedrawWindow(form->Handle(), nullptr, nullptr,
                            win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
        else
          provider->PaintFormCache();
        Pump();
        EXPECT_EQ(trimmer->Draws, 1);
        EXPECT_FALSE(formAlive.Alive());
        if (formAlive.Alive()) form->Free();
        Pump();
      }
}

}  // namespace

namespace {

// OnSkinItem, asked while the form is walked, changes what is walked: at
// the first control it is asked about it frees a control yet to come, the
// panel holding that control, the control asked about, or moves the
// control asked about into the panel.
class THostileSkinItem : public rtl::TObject {
 public:
  enum TAction { FreeLater, FreePanel, FreeSelf, MoveIntoPanel };
  void Call(rtl::TComponent* Control, bool&, std::string&) {
    if (Done || !dynamic_cast<gui::TButton*>(Control)) return;
    Done = true;
    switch (Action) {
      case FreeLater: rtl::FreeAndNil(Later); break;
      case FreePanel: rtl::FreeAndNil(Panel); Later = nullptr; break;
      case FreeSelf: Control->Free(); break;
      case MoveIntoPanel: static_cast<gui::TControl*>(Control)->SetParent(Panel); break;
    }
  }
  TAction Action = FreeLater;
  bool Done = false;
  gui::TButton* Later = nullptr;
  gui::TPanel* Panel = nullptr;
};

TEST(ControlAdapterWalk, OnSkinItemChangingTheControlsWalked) {
  for (const auto action : {THostileSkinItem::FreeLater, THostileSkinItem::FreePanel, THostileSkinItem::FreeSelf,
                            THostileSkinItem::MoveIntoPanel}) {
    SCOPED_TRACE(int(action));
    skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    skintest::AdaptOnly(skin.get(), {{skin::tpButton, "TButton"}, {skin::tpPanel, "TPanel"}});
    gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBounds(100, 80, 400, 300);
    auto* first = rtl::Create<gui::TButton>(form);
    first->SetParent(form);
    first->SetBounds(10, 10, 80, 24);
    auto* panel = rtl::Create<gui::TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(10, 50, 300, 150);
    auto* inside = rtl::Create<gui::TButton>(form);
    inside->SetParent(panel);
    inside->SetBounds(10, 10, 80, 24);
    auto* last = rtl::Create<gui::TButton>(form);
    last->SetParent(form);
    last->SetBounds(10, 220, 80, 24);
    THostileSkinItem hostile;
    hostile.Action = action;
    hostile.Later = action == THostileSkinItem::FreePanel ? inside : last;
    hostile.Panel = panel;
    auto* provider = rtl::Create<TsSkinProvider>(form);
    provider->SetOnSkinItem(skin::TAddItemEvent(&hostile, &THostileSkinItem::Call));
    form->Show();
    Pump();
    ASSERT_TRUE(hostile.Done);
    ASSERT_NE(provider->Adapter, nullptr);
    // Every item serves a live control of the form that a fresh walk would
    // adapt, once.
    std::vector<gui::TControl*> adapted;
    for (rtl::Integer i = 0; i < provider->Adapter->Count(); ++i) {
      skin::TacAdapterItem* item = provider->Adapter->GetItem(i);
      ASSERT_NE(item->ScrollWnd, nullptr);
      EXPECT_FALSE(item->ScrollWnd->Unhooked);
      EXPECT_EQ(std::count(adapted.begin(), adapted.end(), item->Control), 0);
      adapted.push_back(item->Control);
    }
    const rtl::Integer count = provider->Adapter->Count();
    provider->Adapter->AddAllItems(nullptr);
    EXPECT_EQ(provider->Adapter->Count(), count);
    form->Free();
    Pump();
  }
}

// The animations, the border window and the urgent-paint command each paint
// the form image first: OnPaint freeing the form there ends that work too,
// instead of going on with the freed provider, its border and its image.
struct TFreeingPath {
  const char* Name;
  bool Extended;
  void (*Run)(gui::TForm* Form, TsSkinProvider* Provider);
  // Brings the form where Run starts, before OnPaint frees it.
  void (*Prepare)(gui::TForm* Form, TsSkinProvider* Provider) = nullptr;
};

// Minimized as the manager does it, the image shrunk onto the taskbar.
void MinimizeAnimated(gui::TForm* Form, TsSkinProvider* Provider) {
  Provider->StartMinimizeAnimation();
  skin::WithoutSystemAnimation([Form] { win::ShowWindow(Form->Handle(), win::SW_MINIMIZE); });
  skintest::RunFor(400);
}

// ... and its image growing back, the window shown again meanwhile.
void RestoreStarted(gui::TForm* Form, TsSkinProvider* Provider) {
  MinimizeAnimated(Form, Provider);
  ASSERT_TRUE(Provider->StartRestoreAnimation());
  skin::WithoutSystemAnimation([Form] { win::ShowWindow(Form->Handle(), win::SW_RESTORE); });
  Pump();
}

const TFreeingPath FreeingPaths[] = {
    {"showing", false, [](gui::TForm*, TsSkinProvider* P) { skin::AnimateFormShow(P, 0, 255, skin::atFading); }},
    {"showing, extended", true,
     [](gui::TForm*, TsSkinProvider* P) { skin::AnimateFormShow(P, 0, 255, skin::atFading); }},
    {"hiding", false, [](gui::TForm*, TsSkinProvider* P) { skin::AnimateFormHide(P); }},
    {"hiding, extended", true, [](gui::TForm*, TsSkinProvider* P) { skin::AnimateFormHide(P); }},
    {"skin change", false, [](gui::TForm* F, TsSkinProvider*) { skin::AnimateSkinChange(F, 0, 255, 0); }},
    {"skin change, extended", true, [](gui::TForm* F, TsSkinProvider*) { skin::AnimateSkinChange(F, 0, 255, 0); }},
    {"border window", true,
     [](gui::TForm*, TsSkinProvider* P) {
       ASSERT_NE(P->ExtBorder, nullptr);
       P->ExtBorder->UpdateBorder(true, 255);
     }},
    {"urgent paint", false,
     [](gui::TForm* F, TsSkinProvider*) {
       win::SendMessageA(F->Handle(), skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSetUrgentPaint, 1),
                         0);
     }},
    {"minimizing, extended", true, [](gui::TForm*, TsSkinProvider* P) { P->StartMinimizeAnimation(); }},
    {"maximized from the taskbar, extended", true,
     [](gui::TForm* F, TsSkinProvider*) { win::SendMessageA(F->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0); },
     &MinimizeAnimated},
    {"restore ending", false, [](gui::TForm*, TsSkinProvider*) { skintest::RunFor(400); }, &RestoreStarted},
    {"restore ending, extended", true, [](gui::TForm*, TsSkinProvider*) { skintest::RunFor(400); }, &RestoreStarted},
    {"activation, extended", true,
     [](gui::TForm* F, TsSkinProvider*) { win::SendMessageA(F->Handle(), win::WM_NCACTIVATE, 1, 0); }},
    {"skin-change cover ending, extended", true,
     [](gui::TForm*, TsSkinProvider* P) {
       P->SetChanging(true);
       P->SetChanging(false);
     }},
    {"forms released after a skin change, extended", true,
     [](gui::TForm*, TsSkinProvider* P) {
       P->SetChanging(true);
       skin::ReleaseFormsAfterSkinChange(P->SkinData()->SkinManager(), false);
     }},
    {"skin refreshed", false,
     [](gui::TForm* F, TsSkinProvider* P) {
       win::SendMessageA(F->Handle(), skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRefresh),
                         win::LPARAM(P->SkinData()->SkinManager()));
     }},
    {"skin refreshed, border window coming", true,
     [](gui::TForm* F, TsSkinProvider* P) {
       win::SendMessageA(F->Handle(), skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scSkinRefresh),
                         win::LPARAM(P->SkinData()->SkinManager()));
     },
     [](gui::TForm*, TsSkinProvider* P) { P->UpdateExtBorders(false); }},
    {"border window allowed again", true, [](gui::TForm*, TsSkinProvider* P) { P->SetAllowExtBorders(true); },
     [](gui::TForm*, TsSkinProvider* P) { P->SetAllowExtBorders(false); }},
    {"move blending ending, extended", true,
     [](gui::TForm*, TsSkinProvider* P) {
       P->StateFlags |= skin::sfMoveBlend;
       P->EndMoveBlending();
     }},
};

class OnPaintFreesTheForm : public ::testing::TestWithParam<TFreeingPath> {};

TEST_P(OnPaintFreesTheForm, WhileAnAnimationOrTheBorderPaintsIt) {
  const TFreeingPath& path = GetParam();
  skintest::TManagerPtr skin = Manager(TSkinCase{"", true, "Default", path.Extended, false});
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBounds(120, 90, 400, 300);
  auto* provider = rtl::Create<TsSkinProvider>(form);
  auto trimmer = rtl::CreateOwned<TTrimmingItem>();
  form->SetOnPaint(rtl::TNotifyEvent(trimmer.get(), &TTrimmingItem::Paint));
  form->Show();
  Pump();
  if (path.Prepare) path.Prepare(form, provider);
  trimmer->Victim = form;
  trimmer->InPaint = true;
  const rtl::TObjectWatch formAlive(form);
  provider->SkinData()->BgChanged = true;
  path.Run(form, provider);
  Pump();
  EXPECT_FALSE(formAlive.Alive());
  if (formAlive.Alive()) form->Free();
  Pump();
}

INSTANTIATE_TEST_SUITE_P(FormShape, OnPaintFreesTheForm, ::testing::ValuesIn(FreeingPaths),
                         [](const ::testing::TestParamInfo<TFreeingPath>& Info) {
                           std::string name;
                           for (const char* c = Info.param.Name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
