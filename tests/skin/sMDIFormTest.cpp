// Skinned MDI forms on the headless display: a control's skinned border
// and the client rectangle it leaves, the MDI client adapter put on and
// taken off with the skin, the client showing the skin's MDIAREA (or the
// form's face) with its two-pixel edge, nothing painted behind a maximized
// child, tiling and cascading, the client scrolled once at a thumb's drop,
// a maximized child's buttons in the parent's menu line, the next child
// shown when a maximized one is closed from there, and the cover over a
// child's caption while the system repaints it, and a menu line repainted on
// request matching a form made with its items.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/MDIClient.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acMDIWnd.h"
#include "skin/windows/sMDIForm.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"
#include "support/ExternalTool.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

// The default skin's MDIAREA and PAGECONTROL colours (RGB).
constexpr uint32_t MDIAreaRGB = 0x8C9CB0;
constexpr uint32_t PageRGB = 0xF6F6F6;

void Pump() {
  for (int i = 0; i < 4; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

// ---------------------------------------------------------------- control border

struct TBorderCase {
  const char* Name;
  int Width;
  win::RECT Client;
};

// PAGECONTROL's border mask is two pixels on every side; the rectangle is
// 40 x 30.
TEST(PaintControlBorder, LeavesTheClientInsideTheWidestBorder) {
  skintest::TManagerPtr manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  const TBorderCase cases[] = {
      {"mask only", 0, {2, 2, 38, 28}},
      {"wider than the mask", 5, {5, 5, 35, 25}},
      {"over half the height", 16, {16, 16, 24, 16}},
      {"over half of both", 25, {25, 25, 25, 25}},
  };
  for (const TBorderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto data = rtl::CreateOwned<skin::TsCommonData>(nullptr, false);
    data->SetSkinManager(manager.get());
    data->SetSkinSection("PAGECONTROL");
    data->UpdateIndexes();
    ASSERT_GE(data->BorderIndex, 0);
    skintest::TBitmapPtr dc = skintest::Filled32(40, 30, 0xFF000000);
    win::RECT client{-1, -1, -1, -1};
    skin::PaintControlBorder(dc->Canvas()->Handle(), win::RECT{0, 0, 40, 30}, c.Width, client, 0, data.get());
    EXPECT_EQ(client.left, c.Client.left);
    EXPECT_EQ(client.top, c.Client.top);
    EXPECT_EQ(client.right, c.Client.right);
    EXPECT_EQ(client.bottom, c.Client.bottom);
    EXPECT_GE(client.right, client.left);
    EXPECT_GE(client.bottom, client.top);
    if (c.Width > 2) {
      // The strip between the mask and the width: the state's colour, in
      // the cache and copied onto the DC.
      EXPECT_EQ(skintest::At(data->CacheBitmap, 3, 15) & 0xFFFFFF, PageRGB);
      EXPECT_EQ(skintest::At(dc.get(), 3, 15) & 0xFFFFFF, PageRGB);
    } else {
      EXPECT_EQ(skintest::At(dc.get(), 3, 15), 0xFF000000u);  // the DC is left to the caller
    }
  }
}

// A width no border can have (negative, or near the integer's ends) and a
// rectangle far out: the client rectangle stays inside R and never inverted,
// with and without a border mask.
TEST(PaintControlBorder, OddWidthsAndFarRectanglesLeaveTheClientInsideR) {
  skintest::TManagerPtr manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const struct {
    int Width;
    win::RECT R;
  } cases[] = {
      {-3, {0, 0, 40, 30}},           {kMax, {0, 0, 40, 30}},         {kMin, {0, 0, 40, 30}},
      {kMax / 2 + 1, {0, 0, 40, 30}}, {5, {40, 30, 0, 0}},            {5, {kMin, kMin, kMax, kMax}},
      {kMax, {kMax - 10, 0, kMax, 30}},
  };
  for (const char* section : {"PAGECONTROL", "MDIAREA"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(section) + " width " + std::to_string(c.Width) + " left " + std::to_string(c.R.left));
      auto data = rtl::CreateOwned<skin::TsCommonData>(nullptr, false);
      data->SetSkinManager(manager.get());
      data->SetSkinSection(section);
      data->UpdateIndexes();
      skintest::TBitmapPtr dc = skintest::Filled32(40, 30, 0xFF000000);
      // Left as it is without a mask, or for a rectangle out of reach.
      win::RECT client{c.R.left, c.R.top, c.R.left, c.R.top};
      skin::PaintControlBorder(dc->Canvas()->Handle(), c.R, c.Width, client, 0, data.get());
      EXPECT_LE(client.left, client.right);
      EXPECT_LE(client.top, client.bottom);
      if (c.R.left <= c.R.right && c.R.top <= c.R.bottom) {
        EXPECT_GE(client.left, c.R.left);
        EXPECT_GE(client.top, c.R.top);
        EXPECT_LE(client.right, c.R.right);
        EXPECT_LE(client.bottom, c.R.bottom);
      }
    }
  }
}

TEST(PaintControlBorder, WithoutAMaskFillsTheStripsOnTheDC) {
  skintest::TManagerPtr manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  auto data = rtl::CreateOwned<skin::TsCommonData>(nullptr, false);
  data->SetSkinManager(manager.get());
  data->SetSkinSection("MDIAREA");
  data->UpdateIndexes();
  ASSERT_LT(data->BorderIndex, 0);
  skintest::TBitmapPtr dc = skintest::Filled32(40, 30, 0xFF000000);
  win::RECT client{7, 7, 9, 9};
  skin::PaintControlBorder(dc->Canvas()->Handle(), win::RECT{0, 0, 40, 30}, 3, client, 0, data.get());
  EXPECT_EQ(client.left, 7);
  EXPECT_EQ(client.right, 9);
  EXPECT_EQ(skintest::At(dc.get(), 1, 15) & 0xFFFFFF, MDIAreaRGB);
  EXPECT_EQ(skintest::At(dc.get(), 20, 28) & 0xFFFFFF, MDIAreaRGB);
  EXPECT_EQ(skintest::At(dc.get(), 20, 15), 0xFF000000u);
}

// A control's border over its parent's image, painted into the whole
// cached image and into a part of it: its see-through corners show the
// parent pixel under them, at the control's place and the part's.
TEST(PaintControlBorder, SeeThroughCornersShowTheParentUnderThem) {
  skintest::TManagerPtr manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::TTestForm form;
  auto* parent = form.Add<skintest::TSkinnedPanel>(nullptr, "FORM", 0, 0, 200, 200);
  auto* button = form.Add<skintest::TSkinnedPanel>(parent, "BUTTON", 7, 5, 40, 20);
  parent->SkinData->InitCacheBitmap();
  // Every parent pixel tells where it is.
  auto pattern = skintest::MakeBitmap32(200, 200, [](int x, int y) { return 0xFF000000u | uint32_t(x << 8 | y); });
  parent->SkinData->CacheBitmap->Assign(pattern.get());
  parent->SkinData->BgChanged = false;
  skin::TsCommonData* data = button->SkinData;
  ASSERT_GE(data->BorderIndex, 0);
  const skin::TsMaskData& mask = manager->ma[size_t(data->BorderIndex)];
  gui::TBitmap* source = mask.Bmp ? mask.Bmp.get() : manager->MasterBitmap;
  win::POINT corner{-1, -1};
  for (int y = 0; y < mask.BorderTop && corner.x < 0; ++y)
    for (int x = 0; x < mask.BorderLeft && corner.x < 0; ++x)
      if (skintest::At(source, mask.R.left + x, mask.R.top + y) == 0x00FF00FF) corner = {x, y};
  ASSERT_GE(corner.x, 0) << "no see-through corner pixel";
  for (const win::RECT r : {win::RECT{0, 0, 40, 20}, win::RECT{3, 2, 36, 19}}) {
    win::RECT client{};
    skin::PaintControlBorder(data->CacheBitmap->Canvas()->Handle(), r, 0, client, 0, data);
    const int x = r.left + corner.x, y = r.top + corner.y;
    EXPECT_EQ(skintest::At(data->CacheBitmap, x, y), uint32_t((x + 7) << 8 | (y + 5)) | 0xFF000000u) << r.left;
  }
}

// ---------------------------------------------------------------- MDI forms

using skintest::TShot;

struct TCloser : rtl::TObject {
  void Closed(rtl::TObject*, gui::TCloseAction& Action) { Action = gui::caFree; }
};

// The children's swatches: green and orange (framework colours, BGR).
constexpr gui::TColor SwatchColours[2] = {gui::TColor(0x3CA050), gui::TColor(0x2080E0)};

// Pixels of the colour in the shot.
int CountColour(const TShot& Shot, gui::TColor Colour) {
  const uint32_t rgb = skintest::Rgb(Colour);
  int n = 0;
  for (uint32_t p : Shot.Pixels) n += p == rgb;
  return n;
}

// A 600 x 450 MDI parent with a menu and two children, each form with its
// skin provider.
class SkinnedMDI : public ::testing::Test {
 protected:
  void Make(const std::string& SkinFolder = skintest::SkinsFolder(), const std::string& SkinName = "Default") {
    Skin = skintest::LoadSkin(SkinFolder, SkinName);
    Parent = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Parent->SetFormStyle(gui::fsMDIForm);
    Parent->SetBounds(40, 30, 600, 450);
    Parent->SetCaption("Documents");
    auto* menu = rtl::Create<gui::TMainMenu>(Parent);
    for (const char* caption : {"&File", "&Window"}) AddTopItem(menu, caption);
    for (const std::string& caption : ExtraItems) AddTopItem(menu, caption);
    Parent->SetMenu(menu);
    ParentProvider = rtl::Create<TsSkinProvider>(Parent);
    Parent->Show();
    Pump();
    for (int i = 0; i < 2; ++i) {
      auto* child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
      child->SetCaption("Document " + std::to_string(i + 1));
      child->SetBounds(10 + 40 * i, 10 + 30 * i, 220, 160);
      child->SetOnClose(gui::TCloseEvent(&Closer, &TCloser::Closed));
      // A swatch of the child's own colour tells the children apart on
      // the parent's pixels.
      auto* swatch = rtl::Create<gui::TImage>(child);
      swatch->SetParent(child);
      swatch->SetBounds(12, 36, 24, 24);
      gui::TBitmap* picture = swatch->Picture()->Bitmap();
      picture->SetSize(24, 24);
      picture->Canvas()->Brush()->SetColor(SwatchColours[i]);
      picture->Canvas()->FillRect(gui::TRect{0, 0, 24, 24});
      ChildProviders.push_back(rtl::Create<TsSkinProvider>(child));
      child->SetFormStyle(gui::fsMDIChild);
      Children.push_back(child);
      Pump();
    }
  }
  static void AddTopItem(gui::TMainMenu* Menu, const std::string& Caption) {
    auto* item = rtl::Create<gui::TMenuItem>(Menu);
    item->SetCaption(Caption);
    auto* sub = rtl::Create<gui::TMenuItem>(Menu);
    sub->SetCaption("Item");
    item->Add(sub);
    Menu->Items()->Add(item);
  }
  void TearDown() override { FreeForms(); }
  void FreeForms() {
    for (gui::TForm* child : Children)
      if (child && IsChild(child)) child->Free();
    if (Parent) Parent->Free();
    Parent = nullptr;
    Children.clear();
    ChildProviders.clear();
    Pump();
  }
  bool IsChild(gui::TForm* Form) const {
    for (int i = 0; Parent && i < Parent->MDIChildCount(); ++i)
      if (Parent->MDIChildren(i) == Form) return true;
    return false;
  }
  win::HWND Client() const { return Parent->ClientHandle(); }
  skin::TacMDIWnd* ClientAdapter() const {
    return dynamic_cast<skin::TacMDIWnd*>(skin::GetAdapterOfWindow(Client()));
  }
  // The client window's rectangle in the parent's window.
  win::RECT ClientInForm() const {
    win::RECT c{}, f{};
    win::GetWindowRect(Client(), &c);
    win::GetWindowRect(Parent->Handle(), &f);
    win::OffsetRect(&c, -f.left, -f.top);
    return c;
  }
  void Maximize(gui::TForm* Child) {
    win::SendMessageA(Child->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    Pump();
  }
  win::POINT Screen(const win::RECT& R) const {
    return win::POINT{Parent->Left() + (R.left + R.right) / 2, Parent->Top() + (R.top + R.bottom) / 2};
  }
  void Click(const win::RECT& R) {
    const win::POINT p = Screen(R);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    Pump();
    win::display::Headless().InjectMouseDown(p.x, p.y);
    Pump();
    win::display::Headless().InjectMouseUp(p.x, p.y);
    Pump();
  }

  skintest::TManagerPtr Skin;
  gui::TForm* Parent = nullptr;
  TsSkinProvider* ParentProvider = nullptr;
  std::vector<gui::TForm*> Children;
  std::vector<TsSkinProvider*> ChildProviders;
  TCloser Closer;
  // Top items added after the form's own two.
  std::vector<std::string> ExtraItems;
};

TEST_F(SkinnedMDI, TheClientIsAdaptedWhileTheSkinIsOn) {
  Make();
  ASSERT_NE(ParentProvider->MDIHelper, nullptr);
  EXPECT_EQ(skin::MDIParentProvider, ParentProvider);
  skin::TacMDIWnd* adapter = ClientAdapter();
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->FormProvider, ParentProvider);
  EXPECT_EQ(adapter->FormCommonData, ParentProvider->SkinData());
  EXPECT_EQ(adapter->ParentForm, Parent);
  // The helper names the same three.
  EXPECT_EQ(ParentProvider->MDIHelper->Form(), Parent);
  EXPECT_EQ(ParentProvider->MDIHelper->Provider(), ParentProvider);
  EXPECT_EQ(ParentProvider->MDIHelper->ClientAdapter(), adapter);
  Skin->SetActive(false);
  Pump();
  EXPECT_EQ(ClientAdapter(), nullptr);
  EXPECT_EQ(ParentProvider->MDIHelper, nullptr);
  // Skinned again, the next connection attaches a new one.
  Skin->SetActive(true);
  Pump();
  EXPECT_NE(ClientAdapter(), nullptr);
}

// The active child maximized as the user maximizes it, with a system menu
// and an icon of its own: the answer follows each of the three, and is
// asked of the parent (or of no form) only.
// The parent's menu line refreshed for its children (its companion asks
// for the line to be painted): the parent freed by that painting is not
// touched after.
struct TFreeOnNCPaint : rtl::TObject {
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (Message.Msg == win::WM_NCPAINT && Form) std::exchange(Form, nullptr)->Free();
  }
  win::TWndMethod Prev;
  gui::TForm* Form = nullptr;
};

TEST_F(SkinnedMDI, AParentFreedAsItsMenuLineIsRefreshedIsNotTouchedAfter) {
  Make();
  for (gui::TForm* child : Children) child->Free();
  Children.clear();
  ChildProviders.clear();
  Pump();
  ASSERT_EQ(skin::MDIParentProvider, ParentProvider);
  ASSERT_NE(ParentProvider->MDIHelper, nullptr);
  TFreeOnNCPaint freer;
  freer.Prev = Parent->WindowProc();
  freer.Form = Parent;
  Parent->SetWindowProc(win::TWndMethod(&freer, &TFreeOnNCPaint::Proc));
  skin::RefreshMDIParentFrame(true);
  EXPECT_EQ(freer.Form, nullptr);
  EXPECT_EQ(skin::MDIParentProvider, nullptr);
  if (freer.Form) Parent->SetWindowProc(freer.Prev);
  else Parent = nullptr;
}

TEST_F(SkinnedMDI, AMaximizedChildWithAnIconIsToldApart) {
  Make();
  gui::TForm* child = Children[1];
  ASSERT_EQ(Parent->ActiveMDIChild(), child);
  win::ICONINFO info{};
  info.fIcon = win::TRUE;
  info.hbmColor = skintest::Filled32(16, 16, 0xFF20C040)->ReleaseHandle();
  info.hbmMask = win::CreateBitmap(16, 16, 1, 1, nullptr);
  const win::HICON icon = win::CreateIconIndirect(&info);
  win::DeleteObject(info.hbmColor);
  win::DeleteObject(info.hbmMask);
  ASSERT_TRUE(child->Icon()->Empty());
  EXPECT_FALSE(skin::IsMDIChildMaximizedWithIcon(nullptr)) << "not maximized";
  Maximize(child);
  ASSERT_TRUE(win::IsZoomed(child->Handle()));
  EXPECT_FALSE(skin::IsMDIChildMaximizedWithIcon(nullptr)) << "no icon";
  child->Icon()->SetHandle(icon);
  EXPECT_TRUE(skin::IsMDIChildMaximizedWithIcon(nullptr));
  EXPECT_TRUE(skin::IsMDIChildMaximizedWithIcon(Parent));
  EXPECT_FALSE(skin::IsMDIChildMaximizedWithIcon(child)) << "asked of a child";
  // Its window made again without, then with, the system menu: still
  // maximized.
  child->SetBorderIcons(gui::TBorderIcons{gui::biMinimize, gui::biMaximize});
  ASSERT_TRUE(win::IsZoomed(child->Handle()));
  EXPECT_FALSE(skin::IsMDIChildMaximizedWithIcon(nullptr)) << "no system menu";
  child->SetBorderIcons(gui::TBorderIcons{gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
  ASSERT_TRUE(win::IsZoomed(child->Handle()));
  EXPECT_TRUE(skin::IsMDIChildMaximizedWithIcon(nullptr));
  win::SendMessageA(child->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
  Pump();
  ASSERT_FALSE(win::IsZoomed(child->Handle()));
  EXPECT_FALSE(skin::IsMDIChildMaximizedWithIcon(nullptr)) << "restored";
}

TEST_F(SkinnedMDI, TheClientShowsTheFormImageWithItsEdge) {
  Make();
  // Children out of the way of the corner looked at.
  for (gui::TForm* child : Children) win::ShowWindow(child->Handle(), win::SW_MINIMIZE);
  Pump();
  win::RedrawWindow(Client(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
  Pump();
  const win::RECT c = ClientInForm();
  EXPECT_EQ(skin::MDIClientRectInForm(ParentProvider).left, c.left);
  EXPECT_EQ(skin::MDIClientRectInForm(ParentProvider).top, c.top);
  const TShot shot(Parent->Handle());
  gui::TBitmap* image = ParentProvider->SkinData()->CacheBitmap;
  // The edge and the area inside it: the form image there, MDIAREA.
  for (const win::POINT p : {win::POINT{c.left, c.top + 30}, win::POINT{c.left + 1, c.top + 30},
                             win::POINT{c.right - 1, c.top + 30}, win::POINT{c.left + 30, c.top + 20}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(shot.At(p.x, p.y), skintest::At(image, p.x, p.y) & 0xFFFFFF);
    EXPECT_EQ(shot.At(p.x, p.y), MDIAreaRGB);
  }
}

// A see-through MDIAREA shows the form's face under it: the same along a
// row of the form's vertical gradient, not the frame at the image's own
// left edge.
TEST_F(SkinnedMDI, ASeeThroughClientShowsTheFormUnderIt) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"MDIAREA", "TRANSPARENCY=50"}});
  Make(folder.Path());
  for (gui::TForm* child : Children) win::ShowWindow(child->Handle(), win::SW_MINIMIZE);
  win::RedrawWindow(Client(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
  Pump();
  const win::RECT c = ClientInForm();
  gui::TBitmap* image = ParentProvider->SkinData()->CacheBitmap;
  const int y = c.top + 100;
  const uint32_t near = skintest::At(image, c.left + 2, y) & 0xFFFFFF;
  EXPECT_NE(near, MDIAreaRGB);
  EXPECT_EQ(near, skintest::At(image, c.left + 200, y) & 0xFFFFFF);
  EXPECT_EQ(near, skintest::At(image, c.right - 4, y) & 0xFFFFFF);
}

// The client of a parent shown while the skin changes to one with another
// MDIAREA looks as on a parent made under the new skin (above the
// minimized children, which lie where each parent put them).
TEST_F(SkinnedMDI, ASkinChangeGivesTheClientTheNewSkinsArea) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder);
  const std::string other = folder / "Other/";
  rtl::ForceDirectories(other);
  testsupport::RunTool("cp", "coreutils", "-r " + (folder / "Default/") + ". " + other);
  std::string options = testsupport::ReadFileBytes(other + "Options.dat");
  const std::string was = "[MDIAREA]\nSTATES=1\nCOLOR=11574412\n";
  const size_t at = options.find(was);
  ASSERT_NE(at, std::string::npos);
  constexpr uint32_t OtherRGB = 0x30A060;
  options.replace(at, was.size(), "[MDIAREA]\nSTATES=1\nCOLOR=" + std::to_string(0x60A030) + "\n");
  testsupport::WriteFileBytes(other + "Options.dat", options);
  // The client's rows above its minimized children, as shown.
  const auto ClientRows = [this] {
    for (gui::TForm* child : Children) win::ShowWindow(child->Handle(), win::SW_MINIMIZE);
    win::RedrawWindow(Client(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    const win::RECT c = ClientInForm();
    int bottom = c.bottom;
    for (gui::TForm* child : Children) {
      win::RECT r{}, f{};
      win::GetWindowRect(child->Handle(), &r);
      win::GetWindowRect(Parent->Handle(), &f);
      bottom = std::min<int>(bottom, r.top - f.top);
    }
    std::vector<std::vector<uint32_t>> rows;
    const TShot shot(Parent->Handle());
    for (int y = c.top; y < bottom; ++y) {
      rows.emplace_back();
      for (int x = c.left; x < c.right; ++x) rows.back().push_back(shot.At(x, y));
    }
    return rows;
  };
  Make(folder.Path());
  ASSERT_GT(ClientRows().size(), 100u);
  ASSERT_EQ(ClientRows()[20][30], MDIAreaRGB);
  Skin->SetSkinName("Other");
  Pump();
  // What the change shows, before anything else repaints the client.
  {
    const win::RECT c = ClientInForm();
    EXPECT_EQ(TShot(Parent->Handle()).At(c.left + 30, c.top + 20), OtherRGB);
  }
  std::vector<std::vector<uint32_t>> changed = ClientRows();
  TearDown();
  Children.clear();
  ChildProviders.clear();
  Parent = nullptr;
  Skin.reset();
  Make(folder.Path(), "Other");
  std::vector<std::vector<uint32_t>> fresh = ClientRows();
  const size_t n = std::min(changed.size(), fresh.size());
  ASSERT_GT(n, 100u);
  changed.resize(n);
  fresh.resize(n);
  EXPECT_TRUE(changed == fresh);
  EXPECT_EQ(fresh[20][30], OtherRGB);
}

// Without MDIAREA, a form of one colour gives its client that colour, edge
// and all.
TEST_F(SkinnedMDI, WithoutMDIAreaTheClientTakesTheFormsColour) {
  testsupport::ScratchFolder folder;
  const std::string from = skintest::SkinsFolder() + "Default/", to = folder / "Default/";
  rtl::ForceDirectories(to);
  testsupport::RunTool("cp", "coreutils", "-r " + from + ". " + to);
  std::string options = testsupport::ReadFileBytes(to + "Options.dat");
  options = options.substr(0, options.find("[MDIAREA]"));
  testsupport::WriteFileBytes(to + "Options.dat", options);
  Make(folder.Path());
  for (gui::TForm* child : Children) win::ShowWindow(child->Handle(), win::SW_MINIMIZE);
  ParentProvider->SkinData()->SkinState |= skin::ssUniformBg;
  win::RedrawWindow(Client(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
  Pump();
  const win::RECT c = ClientInForm();
  const TShot shot(Parent->Handle());
  const uint32_t rgb = skintest::Rgb(gui::TColor(ParentProvider->FormColor()));
  EXPECT_EQ(shot.At(c.left, c.top + 30), rgb);
  EXPECT_EQ(shot.At(c.left + 1, c.bottom - 10), rgb);
  EXPECT_EQ(shot.At(c.left + 30, c.top + 20), rgb);
}

// While an animation runs (a skin change's frames) the client paints
// nothing, the form being redrawn whole at the end; but its paint is taken:
// left waiting, its WM_PAINT would come before every timer, and the
// animation's pause between frames would never end.
TEST_F(SkinnedMDI, WhileAnAnimationRunsTheClientsPaintIsHeldBackAndTaken) {
  Make();
  bool& running = skin::AnimationFlag();
  running = true;
  rtl::TFinally stop([&running] { running = false; });
  win::InvalidateRect(Client(), nullptr, win::TRUE);
  // A loop as the pause's, a few turns of it: waiting when nothing is
  // there, for a timer at most.
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 10, nullptr);
  win::MSG m;
  for (int turn = 0; turn < 50; ++turn) {
    if (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE))
      win::DispatchMessageA(&m);
    else
      win::WaitMessage();
  }
  win::KillTimer(nullptr, timer);
  win::RECT update{};
  EXPECT_FALSE(win::GetUpdateRect(Client(), &update, win::FALSE));
}

TEST_F(SkinnedMDI, NothingIsPaintedBehindAMaximizedChild) {
  Make();
  Maximize(Children[1]);
  ASSERT_TRUE(win::IsZoomed(Children[1]->Handle()));
  skintest::TBitmapPtr target = skintest::Filled32(50, 50, 0xFF123456);
  EXPECT_EQ(win::SendMessageA(Client(), win::WM_ERASEBKGND, win::WPARAM(target->Canvas()->Handle()), 0), 1);
  EXPECT_EQ(skintest::At(target.get(), 10, 10), 0xFF123456u);
  // Restored, the erase paints the area.
  win::SendMessageA(Children[1]->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
  Pump();
  EXPECT_EQ(win::SendMessageA(Client(), win::WM_ERASEBKGND, win::WPARAM(target->Canvas()->Handle()), 0), 1);
  EXPECT_EQ(skintest::At(target.get(), 10, 10) & 0xFFFFFF, MDIAreaRGB);
}

// An activation of the maximized child repaints the parent's menu line,
// where the child's buttons lie; one of a child shown in its own frame
// leaves the parent's frame alone.
TEST_F(SkinnedMDI, AMaximizedChildsActivationRepaintsTheParentsMenuLine) {
  Make();
  for (const bool maximized : {false, true}) {
    SCOPED_TRACE(maximized ? "maximized" : "in its frame");
    gui::TForm* child = Children[1];
    if (maximized) Maximize(child);
    ASSERT_EQ(Parent->ActiveMDIChild(), child);
    ASSERT_EQ(win::IsZoomed(child->Handle()) != 0, maximized);
    // The parent's frame blacked out on the screen.
    const win::HDC dc = win::GetWindowDC(Parent->Handle());
    win::PatBlt(dc, 0, 0, Parent->Width(), Parent->Height(), win::BLACKNESS);
    win::ReleaseDC(Parent->Handle(), dc);
    win::SendMessageA(child->Handle(), win::WM_CHILDACTIVATE, 0, 0);
    Pump();
    EXPECT_EQ(Parent->ActiveMDIChild(), child);
    const TShot shot(Parent->Handle());
    const win::RECT client = ClientInForm();
    // The row just above the client is the menu line's.
    EXPECT_EQ(shot.At(shot.Width / 2, client.top - 3) != 0, maximized);
  }
}

// A maximized child renamed: the parent's frame shows what it shows once
// painted whole again, with no cover left over it.
TEST_F(SkinnedMDI, AMaximizedChildRenamedLeavesTheParentWhole) {
  Make();
  gui::TForm* child = Children[1];
  Maximize(child);
  ASSERT_TRUE(win::IsZoomed(child->Handle()));
  child->SetCaption("A longer name for the second document");
  Pump();
  char text[64] = {};
  win::GetWindowTextA(child->Handle(), text, sizeof text);
  EXPECT_STREQ(text, "A longer name for the second document");
  if (ParentProvider->CaptionCover) {
    EXPECT_FALSE(win::IsWindowVisible(ParentProvider->CaptionCover->Handle()));
  }
  const TShot renamed(Parent->Handle());
  const std::vector<uint32_t> again = skintest::ShownAgain(Parent->Handle());
  EXPECT_TRUE(renamed.Pixels == again);
}

// Items enough to wrap the bar onto a second line.
const std::vector<std::string> WrappingItems = {"&Edit the document", "&View the pages", "&Insert a picture",
                                                "F&ormat the text", "&Tools and options", "&Help and about"};

// The menu line asked to repaint on its own, with the form's image and
// line count gone stale behind it (items came that wrap the bar onto a
// second line), shows what a form made with those items shows.
TEST_F(SkinnedMDI, ARefreshedMenuLineMatchesAFormMadeWithItsItems) {
  Make();
  for (const std::string& caption : WrappingItems) AddTopItem(Parent->Menu(), caption);
  Pump();
  // What the provider holds and the screen go stale: a scribbled image
  // and frame, one line.
  gui::TBitmap* image = ParentProvider->SkinData()->CacheBitmap;
  ASSERT_NE(image, nullptr);
  image->Canvas()->Brush()->SetColor(gui::TColor(0xC000C0));
  image->Canvas()->FillRect(gui::TRect{0, 0, image->Width(), image->Height()});
  const win::HDC dc = win::GetWindowDC(Parent->Handle());
  win::PatBlt(dc, 0, 0, Parent->Width(), Parent->Height(), win::BLACKNESS);
  win::ReleaseDC(Parent->Handle(), dc);
  ParentProvider->MenuLineCountCache = 1;
  ParentProvider->MDIHelper->RefreshMenuLine();
  Pump();
  const TShot refreshed(Parent->Handle());
  const win::RECT clientRefreshed = ClientInForm();
  FreeForms();
  Skin.reset();
  ExtraItems = WrappingItems;
  Make();
  const TShot made(Parent->Handle());
  const win::RECT clientMade = ClientInForm();
  ASSERT_EQ(ParentProvider->MenuLineCount(), 2);
  EXPECT_EQ(clientRefreshed.top, clientMade.top);
  // The caption, the two lines and the frame beside and under the client.
  ASSERT_EQ(refreshed.Width, made.Width);
  ASSERT_EQ(refreshed.Height, made.Height);
  int differ = 0;
  for (int y = 0; y < made.Height; ++y)
    for (int x = 0; x < made.Width; ++x) {
      const bool inClient = x >= clientMade.left && x < clientMade.right && y >= clientMade.top && y < clientMade.bottom;
      if (!inClient && refreshed.At(x, y) != made.At(x, y)) ++differ;
    }
  EXPECT_EQ(differ, 0);
}

TEST_F(SkinnedMDI, TileAndCascadeRepaintTheParent) {
  Make();
  win::RECT client{};
  win::GetClientRect(Client(), &client);
  ParentProvider->MenuLineCountCache = 5;
  win::SendMessageA(Client(), win::WM_MDITILE, win::MDITILE_VERTICAL, 0);
  Pump();
  win::RECT a{}, b{};
  win::GetWindowRect(Children[0]->Handle(), &a);
  win::GetWindowRect(Children[1]->Handle(), &b);
  // Side by side, together as wide as the client.
  EXPECT_EQ(a.top, b.top);
  EXPECT_NE(a.left, b.left);
  EXPECT_EQ((a.right - a.left) + (b.right - b.left), client.right);
  EXPECT_NE(ParentProvider->MenuLineCountCache, 5);
  // The active child draws its own caption: it loses the system's menu style.
  gui::TForm* active = Parent->ActiveMDIChild();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(win::GetWindowLongA(active->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  win::SendMessageA(Client(), win::WM_MDICASCADE, 0, 0);
  Pump();
  win::GetWindowRect(Children[0]->Handle(), &a);
  win::GetWindowRect(Children[1]->Handle(), &b);
  // Stepped down and right.
  EXPECT_NE(a.left, b.left);
  EXPECT_NE(a.top, b.top);
  EXPECT_EQ(b.left - a.left, b.top - a.top);
}

TEST_F(SkinnedMDI, ADraggedThumbScrollsTheClientOnceAtTheDrop) {
  Make();
  // A child far below the client's bottom gives it a vertical range.
  Children[0]->SetBounds(10, 600, 200, 150);
  Pump();
  win::SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = win::SIF_ALL;
  ASSERT_TRUE(win::GetScrollInfo(Client(), win::SB_VERT, &si));
  ASSERT_GT(si.nMax - si.nMin + 1, int(si.nPage));
  const int before = Children[0]->Top();
  skin::SendScrollMessage(Client(), win::WM_VSCROLL, win::SB_THUMBTRACK, si.nPos + 100);
  Pump();
  EXPECT_EQ(Children[0]->Top(), before);
  skin::SendScrollMessage(Client(), win::WM_VSCROLL, win::SB_THUMBPOSITION, si.nPos + 100);
  Pump();
  EXPECT_EQ(Children[0]->Top(), before - 100);
}

// ---------------------------------------------------------------- the child's buttons

TEST_F(SkinnedMDI, AMaximizedChildsButtonsSitInTheMenuLineAndWork) {
  Make();
  gui::TForm* child = Children[1];
  EXPECT_FALSE(ParentProvider->ShowsMDIChildButtons());
  Maximize(child);
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  const win::RECT close = ParentProvider->MDICloseBtn.Rect, restore = ParentProvider->MDIRestoreBtn.Rect,
                  minimize = ParentProvider->MDIMinimizeBtn.Rect;
  // One pixel apart at the right end of the menu line, right of the frame.
  EXPECT_EQ(close.right, Parent->Width() - ParentProvider->FrameWidth() - 1);
  EXPECT_EQ(restore.right + 1, close.left);
  EXPECT_EQ(minimize.right + 1, restore.left);
  const int captionBottom = ParentProvider->SysFrameWidth() + ParentProvider->CaptionHeight();
  EXPECT_GE(close.top, captionBottom);
  EXPECT_LE(close.bottom, captionBottom + ParentProvider->MenuItemHeight());
  // Painted: the close plate's colour differs from the menu line beside it.
  const TShot shot(Parent->Handle());
  EXPECT_NE(shot.At((close.left + close.right) / 2, (close.top + close.bottom) / 2),
            shot.At(minimize.left - 20, (close.top + close.bottom) / 2));
  // The hit test names them.
  for (const auto& [r, code] : {std::pair{close, skin::HTMDICLOSE}, std::pair{restore, skin::HTMDIRESTORE},
                                std::pair{minimize, skin::HTMDIMINIMIZE}}) {
    const win::POINT p = Screen(r);
    EXPECT_EQ(win::SendMessageA(Parent->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y)), code);
  }
  // Restore, maximize again, minimize, and close.
  Click(restore);
  EXPECT_FALSE(win::IsZoomed(child->Handle()));
  EXPECT_FALSE(ParentProvider->ShowsMDIChildButtons());
  Maximize(child);
  Click(ParentProvider->MDIMinimizeBtn.Rect);
  EXPECT_TRUE(win::IsIconic(child->Handle()));
  // The parent's frame waited for the child, and paints again.
  EXPECT_FALSE(ParentProvider->SkinData()->SkinState & skin::ssUpdating);
  Maximize(Children[0]);
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  const int before = Parent->MDIChildCount();
  Click(ParentProvider->MDICloseBtn.Rect);
  EXPECT_EQ(Parent->MDIChildCount(), before - 1);
  EXPECT_FALSE(IsChild(Children[0]));
}

// A maximized child without a minimize button shows that button in the
// parent's menu line all the same, but a click on it leaves the child as
// it is; the restore button beside it still works.
TEST_F(SkinnedMDI, AMaximizedChildsDisabledMinimizeButtonInTheMenuLineDoesNothing) {
  Make();
  gui::TForm* child = Children[1];
  Maximize(child);
  child->SetBorderIcons({gui::biSystemMenu, gui::biMaximize});
  Pump();
  ASSERT_TRUE(win::IsZoomed(child->Handle()));
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  Click(ParentProvider->MDIMinimizeBtn.Rect);
  EXPECT_TRUE(win::IsZoomed(child->Handle()));
  EXPECT_FALSE(win::IsIconic(child->Handle()));
  EXPECT_EQ(ParentProvider->MDIMinimizeBtn.State, 0);
  Click(ParentProvider->MDIRestoreBtn.Rect);
  EXPECT_FALSE(win::IsZoomed(child->Handle()));
  EXPECT_FALSE(win::IsIconic(child->Handle()));
}

// A size message that leaves the frame's size as it is (the client changed
// under an unchanged window, or a maximized child told again) still
// repaints the parent's frame: a caption and menu line spoilt on the
// screen come back, and the parent paints its image anew for the child.
TEST_F(SkinnedMDI, ASizeKeepingTheFrameStillRepaintsTheParentsFrame) {
  Make();
  const int top = ClientInForm().top;
  const auto head = [&] {
    const TShot shot(Parent->Handle());
    return std::vector<uint32_t>(shot.Pixels.begin(), shot.Pixels.begin() + ptrdiff_t(top) * shot.Width);
  };
  const std::vector<uint32_t> before = head();
  win::HDC dc = win::GetWindowDC(Parent->Handle());
  win::RECT spoilt{0, 0, Parent->Width(), top};
  win::FillRect(dc, &spoilt, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
  win::ReleaseDC(Parent->Handle(), dc);
  ASSERT_NE(head(), before);
  win::RECT client{};
  win::GetClientRect(Parent->Handle(), &client);
  win::SendMessageA(Parent->Handle(), win::WM_SIZE, win::SIZE_RESTORED, win::MAKELPARAM(client.right, client.bottom));
  EXPECT_EQ(head(), before);

  gui::TForm* child = Children[1];
  Maximize(child);
  const rtl::Integer painted = ParentProvider->ImagePaintCount;
  win::GetClientRect(child->Handle(), &client);
  win::SendMessageA(child->Handle(), win::WM_SIZE, win::SIZE_MAXIMIZED, win::MAKELPARAM(client.right, client.bottom));
  Pump();
  win::SendMessageA(Parent->Handle(), win::WM_NCPAINT, 1, 0);
  EXPECT_GT(ParentProvider->ImagePaintCount, painted);
}

// A click on a minimized child opens its system menu where the mouse is.
TEST_F(SkinnedMDI, AMinimizedChildsSystemMenuOpensAtTheCursor) {
  Make();
  Skin->SetSkinnedPopups(false);
  gui::TForm* child = Children[0];
  win::SendMessageA(child->Handle(), win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
  Pump();
  ASSERT_TRUE(win::IsIconic(child->Handle()));
  win::RECT icon{};
  win::GetWindowRect(child->Handle(), &icon);
  const win::POINT at{icon.left + 20, icon.top + 8};
  win::display::Headless().InjectMouseMove(at.x, at.y);
  Pump();
  skintest::TMenusShown menus;
  const win::RECT& shown = menus.First;
  win::SendMessageA(child->Handle(), win::WM_NCLBUTTONUP, win::HTCAPTION, win::MAKELPARAM(at.x, at.y));
  Pump();
  ASSERT_GE(menus.Count, 1);
  EXPECT_EQ(shown.left, at.x);
  EXPECT_EQ(shown.top, at.y);
}

// A press on a child's title icon opens its system menu at its left edge,
// below its caption.
TEST_F(SkinnedMDI, AChildsIconPressedOpensItsSystemMenuBelowItsCaption) {
  Make();
  gui::TForm* child = Children[1];
  win::RECT r{};
  win::GetWindowRect(child->Handle(), &r);
  const win::POINT at{r.left + 12, r.top + 10};
  skintest::TMenusShown menus;
  const win::RECT& shown = menus.First;
  win::SendMessageA(child->Handle(), win::WM_NCLBUTTONDOWN, win::HTSYSMENU, win::MAKELPARAM(at.x, at.y));
  Pump();
  ASSERT_GE(menus.Count, 1);
  EXPECT_EQ(shown.left, r.left);
  EXPECT_EQ(shown.top, r.top + skin::FormCaptionHeight(child) + 4);
}

// A maximized child closed from the parent's menu line: the next child
// takes its place maximized, and the parent shows it, not the one gone.
TEST_F(SkinnedMDI, ClosingAMaximizedChildFromTheMenuLineShowsTheNext) {
  Make();
  Maximize(Children[1]);
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  {
    const TShot shot(Parent->Handle());
    ASSERT_EQ(CountColour(shot, SwatchColours[1]), 24 * 24);
    ASSERT_EQ(CountColour(shot, SwatchColours[0]), 0);
  }
  Click(ParentProvider->MDICloseBtn.Rect);
  ASSERT_FALSE(IsChild(Children[1]));
  Children[1] = nullptr;
  ASSERT_EQ(Parent->ActiveMDIChild(), Children[0]);
  EXPECT_TRUE(win::IsZoomed(Children[0]->Handle()));
  const TShot shot(Parent->Handle());
  EXPECT_EQ(CountColour(shot, SwatchColours[1]), 0);
  EXPECT_EQ(CountColour(shot, SwatchColours[0]), 24 * 24);
  // Its buttons in the menu line stay, for the child now maximized.
  EXPECT_TRUE(ParentProvider->ShowsMDIChildButtons());
}

// Both maximized children closed one after the other from the menu line:
// the second press lands on the same point soon after the first, so it
// arrives as a double click, and it closes the second child all the same.
TEST_F(SkinnedMDI, TwoChildrenClosedOneAfterTheOtherFromTheMenuLine) {
  Make();
  Maximize(Children[1]);
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  const win::RECT close = ParentProvider->MDICloseBtn.Rect;
  Click(close);
  ASSERT_FALSE(IsChild(Children[1]));
  Children[1] = nullptr;
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  ASSERT_EQ(ParentProvider->MDICloseBtn.Rect, close);
  Click(close);
  EXPECT_EQ(Parent->MDIChildCount(), 0);
  EXPECT_FALSE(IsChild(Children[0]));
}

// ---------------------------------------------------------------- window menu

// The window menu lists the children as the menu's own items, after a
// single separator, the active one checked; opened again it lists them once
// more, not twice, and an item brings its child to the front.
TEST_F(SkinnedMDI, TheWindowMenuListsTheChildrenOnceEachTimeItOpens) {
  Make();
  gui::TMenuItem* window = Parent->Menu()->Items()->Items(1);
  Parent->SetWindowMenu(window);
  Pump();
  const win::HMENU popup = window->Handle();
  const auto open = [&] {
    win::SendMessageA(Parent->Handle(), win::WM_INITMENUPOPUP, win::WPARAM(popup), win::MAKELPARAM(1, 0));
  };
  const auto captions = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < window->Count(); ++i)
      out.push_back(window->Items(i)->Caption() + (window->Items(i)->Checked() ? "*" : ""));
    return out;
  };
  // In the form's child order: the active child first.
  const std::vector<std::string> expected{"Item", "-", "Document 2*", "Document 1"};
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    open();
    EXPECT_EQ(captions(), expected);
    // The popup holds these items and nothing the system listed.
    EXPECT_EQ(win::GetMenuItemCount(popup), window->Count());
    EXPECT_EQ(window->Items(2)->Tag(), 0x200);
    EXPECT_EQ(window->Items(3)->Tag(), 0x201);
  }
  window->Items(3)->Click();
  Pump();
  EXPECT_EQ(Parent->ActiveMDIChild(), Children[0]);
  open();
  EXPECT_EQ(captions(), (std::vector<std::string>{"Item", "-", "Document 1*", "Document 2"}));
  // Another popup is left alone.
  const int before = win::GetMenuItemCount(Parent->Menu()->Items()->Items(0)->Handle());
  win::SendMessageA(Parent->Handle(), win::WM_INITMENUPOPUP,
                    win::WPARAM(Parent->Menu()->Items()->Items(0)->Handle()), win::MAKELPARAM(0, 0));
  EXPECT_EQ(win::GetMenuItemCount(Parent->Menu()->Items()->Items(0)->Handle()), before);
  EXPECT_EQ(window->Count(), 4);
}

// The program's own items stay whatever their Tag: only the entries the
// provider listed go when the menu opens again.
TEST_F(SkinnedMDI, TheWindowMenuKeepsTheProgramsItemsWhateverTheirTag) {
  Make();
  gui::TMenuItem* window = Parent->Menu()->Items()->Items(1);
  auto* tile = rtl::Create<gui::TMenuItem>(Parent);
  tile->SetCaption("Tile");
  tile->SetTag(1000);  // bit 0x200 set
  window->Add(tile);
  Parent->SetWindowMenu(window);
  Pump();
  const rtl::TObjectWatch alive(tile);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    win::SendMessageA(Parent->Handle(), win::WM_INITMENUPOPUP, win::WPARAM(window->Handle()), win::MAKELPARAM(1, 0));
    ASSERT_TRUE(alive.Alive());
    std::string captions;
    for (int i = 0; i < window->Count(); ++i) captions += window->Items(i)->Caption() + "|";
    EXPECT_EQ(captions, "Item|Tile|-|Document 2|Document 1|");
    EXPECT_EQ(tile->Tag(), 1000);
  }
}

// A child that frees itself as it is activated from the window menu.
struct TFreeOnActivate : rtl::TObject {
  void Activated(rtl::TObject* Sender) {
    if (!Armed) return;
    Armed = false;
    Sender->Free();
  }
  bool Armed = false;
};

TEST_F(SkinnedMDI, AChildFreedByItsActivationFromTheWindowMenu) {
  Make();
  gui::TMenuItem* window = Parent->Menu()->Items()->Items(1);
  Parent->SetWindowMenu(window);
  Pump();
  const auto open = [&] {
    win::SendMessageA(Parent->Handle(), win::WM_INITMENUPOPUP, win::WPARAM(window->Handle()), win::MAKELPARAM(1, 0));
  };
  open();
  TFreeOnActivate freer;
  Children[0]->SetOnActivate(rtl::TNotifyEvent(&freer, &TFreeOnActivate::Activated));
  freer.Armed = true;
  window->Items(3)->Click();  // "Document 1"
  Pump();
  ASSERT_FALSE(freer.Armed);
  Children[0] = nullptr;
  open();
  ASSERT_EQ(window->Count(), 3);
  EXPECT_EQ(window->Items(2)->Caption(), "Document 2");
}

// ---------------------------------------------------------------- maximized children

// A child restored from maximized leaves no other child maximized behind it.
// A system command of a child other than the ones the skin handles goes
// on to the client: the next window command activates the other child.
TEST_F(SkinnedMDI, AChildsNextWindowCommandActivatesTheOtherChild) {
  Make();
  gui::TForm* active = Parent->ActiveMDIChild();
  ASSERT_NE(active, nullptr);
  win::SendMessageA(active->Handle(), win::WM_SYSCOMMAND, win::SC_NEXTWINDOW, 0);
  Pump();
  ASSERT_NE(Parent->ActiveMDIChild(), nullptr);
  EXPECT_NE(Parent->ActiveMDIChild(), active);
  EXPECT_EQ(Parent->MDIChildCount(), 2);
}

TEST_F(SkinnedMDI, RestoringAMaximizedChildRestoresTheOthers) {
  Make();
  Maximize(Children[1]);
  Children[0]->SetWindowState(gui::wsMaximized);
  Pump();
  win::SendMessageA(Client(), win::WM_MDIACTIVATE, win::WPARAM(Children[1]->Handle()), 0);
  Pump();
  ASSERT_EQ(Parent->ActiveMDIChild(), Children[1]);
  ASSERT_TRUE(win::IsZoomed(Children[1]->Handle()));
  win::SendMessageA(Children[1]->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
  Pump();
  for (gui::TForm* child : Children) {
    SCOPED_TRACE(child->Caption());
    EXPECT_FALSE(win::IsZoomed(child->Handle()));
    EXPECT_EQ(child->WindowState(), gui::wsNormal);
  }
  EXPECT_FALSE(ParentProvider->ShowsMDIChildButtons());
}

// A maximized child made again (its border icons changed) is still
// maximized, and the parent's menu line shows its buttons as for a child
// maximized with those icons from the start.
TEST_F(SkinnedMDI, AMaximizedChildMadeAgainStaysMaximized) {
  Make();
  gui::TForm* child = Children[1];
  Maximize(child);
  ASSERT_TRUE(ParentProvider->ShowsMDIChildButtons());
  child->SetBorderIcons({gui::biSystemMenu, gui::biMinimize, gui::biMaximize, gui::biHelp});
  Pump();
  EXPECT_TRUE(win::IsZoomed(child->Handle()));
  EXPECT_EQ(child->WindowState(), gui::wsMaximized);
  EXPECT_EQ(Parent->ActiveMDIChild(), child);
  EXPECT_TRUE(ParentProvider->ShowsMDIChildButtons());
}

// Counts the parent's image paintings that happen while its active child
// is maximized and still being shown.
struct TShowingWatch : rtl::TObject {
  gui::TForm* Parent = nullptr;
  TsSkinProvider* Provider = nullptr;
  int Paints = 0, WhileShowing = 0;
  void Painted(rtl::TObject*) {
    gui::TBitmap* image = Provider->SkinData()->CacheBitmap;
    if (!image || Parent->Canvas()->Handle() != image->Canvas()->Handle()) return;  // the client, not the image
    ++Paints;
    gui::TForm* active = Parent->ActiveMDIChild();
    if (active && active->WindowState() == gui::wsMaximized && active->FormState().Contains(gui::fsShowing))
      ++WhileShowing;
  }
};

// A child opened while the active one is maximized opens maximized; the
// parent's frame waits until it is shown, then shows its buttons.
TEST_F(SkinnedMDI, TheParentWaitsForAMaximizedChildBeingShown) {
  Make();
  Maximize(Children[1]);
  TShowingWatch watch;
  watch.Parent = Parent;
  watch.Provider = ParentProvider;
  Parent->SetOnPaint(rtl::TNotifyEvent(&watch, &TShowingWatch::Painted));
  auto* child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  child->SetCaption("Document 3");
  child->SetOnClose(gui::TCloseEvent(&Closer, &TCloser::Closed));
  rtl::Create<TsSkinProvider>(child);
  child->SetFormStyle(gui::fsMDIChild);
  Children.push_back(child);
  Pump();
  Parent->SetOnPaint(rtl::TNotifyEvent());
  ASSERT_EQ(Parent->ActiveMDIChild(), child);
  ASSERT_TRUE(win::IsZoomed(child->Handle()));
  EXPECT_EQ(watch.WhileShowing, 0);
  EXPECT_GT(watch.Paints, 0);
  EXPECT_TRUE(ParentProvider->ShowsMDIChildButtons());
  const win::RECT close = ParentProvider->MDICloseBtn.Rect;
  const TShot shot(Parent->Handle());
  EXPECT_NE(shot.At((close.left + close.right) / 2, (close.top + close.bottom) / 2),
            shot.At(ParentProvider->MDIMinimizeBtn.Rect.left - 20, (close.top + close.bottom) / 2));
}

// While a menu is tracked over a maximized child, the right end of the
// menu line is covered by the caption-corner form, which shows the same
// pixels; it goes with the menu loop.
TEST_F(SkinnedMDI, TheCaptionCornerFormCoversTheMenuLinesEndDuringAMenuLoop) {
  Make();
  win::SendMessageA(Parent->Handle(), win::WM_ENTERMENULOOP, 0, 0);
  EXPECT_EQ(skin::MDIIconsForm, nullptr);
  win::SendMessageA(Parent->Handle(), win::WM_EXITMENULOOP, 0, 0);
  Maximize(Children[1]);
  win::SendMessageA(Parent->Handle(), win::WM_ENTERMENULOOP, 0, 0);
  Pump();
  ASSERT_NE(skin::MDIIconsForm, nullptr);
  EXPECT_TRUE(ParentProvider->InMenuLoop);
  gui::TForm* corner = skin::MDIIconsForm;
  EXPECT_EQ(corner->Name(), "acMDIIcons");
  EXPECT_EQ(corner->Tag(), -98);
  ASSERT_TRUE(win::IsWindowVisible(corner->Handle()));
  win::RECT r{};
  win::GetWindowRect(corner->Handle(), &r);
  const int frame = ParentProvider->FrameWidth();
  EXPECT_EQ(r.right, Parent->Left() + Parent->Width() - frame);
  EXPECT_EQ(r.right - r.left, 60);
  EXPECT_EQ(r.top, Parent->Top() + frame + skin::FormCaptionHeight(Parent));
  EXPECT_EQ(r.bottom - r.top, win::GetSystemMetrics(win::SM_CYMENU) + 3);
  // Over the menu line its pixels are the parent's under it, the child's
  // buttons among them (below, it reaches over the top of the client).
  const TShot parent(Parent->Handle()), shown(corner->Handle());
  ASSERT_EQ(shown.Width, 60);
  const int line = ParentProvider->MenuItemHeight() + 1;
  int same = 0, buttons = 0;
  const uint32_t plate = parent.At((ParentProvider->MDICloseBtn.Rect.left + ParentProvider->MDICloseBtn.Rect.right) / 2,
                                   (ParentProvider->MDICloseBtn.Rect.top + ParentProvider->MDICloseBtn.Rect.bottom) / 2);
  for (int y = 0; y < line; ++y)
    for (int x = 0; x < shown.Width; ++x) {
      const uint32_t p = shown.At(x, y);
      same += p == parent.At(r.left - Parent->Left() + x, r.top - Parent->Top() + y);
      buttons += p == plate;
    }
  EXPECT_EQ(same, shown.Width * line);
  EXPECT_GT(buttons, 20);
  win::SendMessageA(Parent->Handle(), win::WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ(skin::MDIIconsForm, nullptr);
  EXPECT_FALSE(ParentProvider->InMenuLoop);
}

// The parent's provider freed while its menu loop runs (the loop's end
// never reaches it): the caption-corner form, which paints by it, goes
// with it, and no process-wide reference names it afterwards.
TEST_F(SkinnedMDI, AProviderFreedDuringAMenuLoopTakesItsCaptionCornerFormAlong) {
  Make();
  Maximize(Children[1]);
  win::SendMessageA(Parent->Handle(), win::WM_ENTERMENULOOP, 0, 0);
  Pump();
  ASSERT_NE(skin::MDIIconsForm, nullptr);
  ASSERT_EQ(skin::MDIParentProvider, ParentProvider);
  ParentProvider->Free();
  ParentProvider = nullptr;
  if (gui::TForm* corner = skin::MDIIconsForm) {
    win::InvalidateRect(corner->Handle(), nullptr, win::FALSE);
    win::UpdateWindow(corner->Handle());
  }
  EXPECT_EQ(skin::MDIIconsForm, nullptr);
  EXPECT_EQ(skin::MDIParentProvider, nullptr);
  win::SendMessageA(Parent->Handle(), win::WM_EXITMENULOOP, 0, 0);
  Pump();
}

// While the system repaints a child's caption, the cover lies over that
// caption on the screen, past the parent's aligned bars, and above the
// parent, inside whose window the child is.
TEST_F(SkinnedMDI, AChildsCaptionCoverLiesOverItsCaption) {
  Make();
  for (gui::TAlign align : {gui::alTop, gui::alLeft}) {
    auto* bar = rtl::Create<gui::TPanel>(Parent);
    bar->SetBounds(0, 0, 30, 30);
    bar->SetAlign(align);
    bar->SetParent(Parent);
  }
  Pump();
  // The first child, under the second.
  gui::TForm* child = Children[0];
  TsSkinProvider* provider = ChildProviders[0];
  ASSERT_EQ(win::GetWindow(child->Handle(), win::GW_HWNDPREV), Children[1]->Handle());
  provider->ShowCaptionCover();
  ASSERT_NE(provider->CaptionCover, nullptr);
  const win::HWND cover = provider->CaptionCover->Handle();
  EXPECT_TRUE(win::IsWindowVisible(cover));
  win::RECT r{}, c{};
  win::GetWindowRect(cover, &r);
  win::GetWindowRect(child->Handle(), &c);
  EXPECT_EQ(r.left, c.left);
  EXPECT_EQ(r.top, c.top);
  EXPECT_EQ(r.right, c.right);
  EXPECT_EQ(r.bottom - r.top, provider->HeaderHeight());
  bool parentBelow = false;
  for (win::HWND w = win::GetWindow(cover, win::GW_HWNDNEXT); w && !parentBelow; w = win::GetWindow(w, win::GW_HWNDNEXT))
    parentBelow = w == Parent->Handle();
  EXPECT_TRUE(parentBelow);
  provider->HideCaptionCover();
  EXPECT_FALSE(win::IsWindow(cover));
}

// ---------------------------------------------------------------- rubber band

// An MDI child moved with the rubber band: the band starts on the child's
// own outline on the screen, inside the parent's client.
TEST_F(SkinnedMDI, TheRubberBandOfAChildLiesOnTheChild) {
  Make();
  gui::TForm* child = Children[0];
  TsSkinProvider* provider = ChildProviders[0];
  provider->SetResizeMode(skin::rmBorder);
  rtl::TFinally reset([] { skin::ResizeMoving = skin::ResizeFirstMove = false; });
  auto& display = win::display::Headless();
  const win::SIZE size = display.ScreenSize();
  win::GdiFlushToDisplay();
  const std::vector<uint32_t> before = display.ReadScreen();
  // Moving, then sizing: both outlines sit on the child's window.
  for (const bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "sizing");
    skin::ResizeMoving = moving;
    provider->BeginResizeFrame(child->Left() + 20, child->Top() + 10);
    win::GdiFlushToDisplay();
    const std::vector<uint32_t> during = display.ReadScreen();
    win::RECT band{size.cx, size.cy, -1, -1};
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x)
        if (during[size_t(y) * size_t(size.cx) + size_t(x)] != before[size_t(y) * size_t(size.cx) + size_t(x)]) {
          band.left = std::min<int>(band.left, x);
          band.top = std::min<int>(band.top, y);
          band.right = std::max<int>(band.right, x + 1);
          band.bottom = std::max<int>(band.bottom, y + 1);
        }
    win::RECT w{};
    win::GetWindowRect(child->Handle(), &w);
    EXPECT_EQ(band.left, w.left);
    EXPECT_EQ(band.top, w.top);
    EXPECT_EQ(band.right, w.right);
    EXPECT_EQ(band.bottom, w.bottom);
    // Released where it started, the child stays where it was.
    provider->EndResizeFrame(0, 0);
    Pump();
    win::RECT after{};
    win::GetWindowRect(child->Handle(), &after);
    EXPECT_EQ(after.left, w.left);
    EXPECT_EQ(after.top, w.top);
  }
}

// A merged item that paints itself as a plate of one colour.
struct TPlateItem : rtl::TObject {
  std::vector<win::RECT> Painted;
  void Measure(rtl::TObject*, gui::TCanvas*, rtl::Integer& W, rtl::Integer& H) { W = 60, H = 18; }
  void Draw(rtl::TObject*, gui::TCanvas* Canvas, gui::TRect R, gui::TOwnerDrawState) {
    Painted.push_back(R);
    Canvas->Brush()->SetColor(gui::TColor(0xC000C0));
    Canvas->FillRect(R);
  }
};

TEST_F(SkinnedMDI, TheActiveChildsMergedItemsArePaintedInTheMenuLine) {
  Make();
  TPlateItem plate;
  gui::TForm* child = Children[1];  // the active one
  auto* menu = rtl::Create<gui::TMainMenu>(child);
  auto* tools = rtl::Create<gui::TMenuItem>(child);
  tools->SetCaption("&Tools");
  tools->SetGroupIndex(1);
  tools->SetOnMeasureItem(gui::TMenuMeasureItemEvent(&plate, &TPlateItem::Measure));
  tools->SetOnAdvancedDrawItem(gui::TAdvancedMenuDrawItemEvent(&plate, &TPlateItem::Draw));
  menu->Items()->Add(tools);
  child->SetMenu(menu);
  Pump();
  win::RedrawWindow(Parent->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  Pump();
  ASSERT_FALSE(plate.Painted.empty());
  const win::RECT r = plate.Painted.back();
  const int captionBottom = ParentProvider->SysFrameWidth() + ParentProvider->CaptionHeight();
  EXPECT_GE(r.top, captionBottom);
  EXPECT_LE(r.bottom, captionBottom + ParentProvider->MenuItemHeight() + 1);
  EXPECT_GT(r.right - r.left, 0);
  const TShot merged(Parent->Handle());
  EXPECT_EQ(merged.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), skintest::Rgb(gui::TColor(0xC000C0)));
  // Another child active: the parent's own line, no plate.
  win::SendMessageA(Client(), win::WM_MDIACTIVATE, win::WPARAM(Children[0]->Handle()), 0);
  Pump();
  win::RedrawWindow(Parent->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  Pump();
  EXPECT_EQ(Parent->Menu()->Items()->Merged(), nullptr);
  EXPECT_EQ(CountColour(TShot(Parent->Handle()), gui::TColor(0xC000C0)), 0);
}


// ---------------------------------------------------------------- handlers that free

// A child's resize handler that frees the parent's provider, or turns the
// skin off, while the client tiles or cascades the children.
struct TProviderFreer : rtl::TObject {
  TsSkinProvider** Provider = nullptr;
  skin::TsSkinManager* Manager = nullptr;
  int Mode = 0, Calls = 0;
  void Fire(rtl::TObject*) {
    ++Calls;
    if (Mode == 0 && *Provider) {
      TsSkinProvider* p = *Provider;
      *Provider = nullptr;
      p->Free();
    } else if (Mode == 1 && Manager && Manager->Active()) {
      Manager->SetActive(false);
    }
  }
};

TEST_F(SkinnedMDI, AChildFreeingTheProviderWhileTheClientTilesIsNoHarm) {
  for (int mode = 0; mode < 2; ++mode)
    for (const win::UINT msg : {win::UINT(win::WM_MDITILE), win::UINT(win::WM_MDICASCADE)}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(msg));
      Make();
      TProviderFreer freer;
      freer.Provider = &ParentProvider;
      freer.Manager = Skin.get();
      freer.Mode = mode;
      for (gui::TForm* c : Children) c->SetOnResize(rtl::TNotifyEvent(&freer, &TProviderFreer::Fire));
      win::SendMessageA(Client(), msg, win::MDITILE_VERTICAL, 0);
      Pump();
      EXPECT_GT(freer.Calls, 0);
      for (gui::TForm* c : Children) c->SetOnResize(rtl::TNotifyEvent());
      TearDown();
      Children.clear();
      ChildProviders.clear();
      Parent = nullptr;
      ParentProvider = nullptr;
      Skin.reset();
    }
}

// The parent form's paint handler frees the provider, or turns the skin
// off, while the client's erase repaints the form image it copies from.
TEST_F(SkinnedMDI, APaintHandlerFreeingTheProviderWhileTheClientErasesIsNoHarm) {
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    Make();
    TProviderFreer freer;
    freer.Provider = &ParentProvider;
    freer.Manager = Skin.get();
    freer.Mode = mode;
    ASSERT_NE(ClientAdapter(), nullptr);
    ASSERT_TRUE(ParentProvider->SkinData()->DrawsOwnBackground());
    Parent->SetOnPaint(rtl::TNotifyEvent(&freer, &TProviderFreer::Fire));
    ParentProvider->SkinData()->BgChanged = true;
    skintest::TBitmapPtr target = skintest::Filled32(50, 50, 0xFF123456);
    EXPECT_EQ(win::SendMessageA(Client(), win::WM_ERASEBKGND, win::WPARAM(target->Canvas()->Handle()), 0), 1);
    Pump();
    EXPECT_EQ(freer.Calls, 1);
    Parent->SetOnPaint(rtl::TNotifyEvent());
    // The form goes on painting without the skin.
    const win::UINT all =
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW;
    win::RedrawWindow(Parent->Handle(), nullptr, nullptr, all);
    Pump();
    TearDown();
    Children.clear();
    ChildProviders.clear();
    Parent = nullptr;
    ParentProvider = nullptr;
    Skin.reset();
  }
}


// A child's caption made active (a parent shown passes it on to its active
// child) refreshes the parent's menu line, whose frame painting runs the
// parent's window method: freed there, the parent's provider (which clears
// the process-wide parent reference) or the parent itself (the children's
// windows with it) ends the child's handling.
struct TParentFreeOnFramePainting : rtl::TObject {
  gui::TForm** Parent = nullptr;
  TsSkinProvider** Provider = nullptr;
  bool FreeTheForm = false, Armed = false;
  int Freed = 0;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (!Armed || Message.Msg != win::WM_NCPAINT) return;
    Armed = false;
    ++Freed;
    rtl::TObject* victim = FreeTheForm ? static_cast<rtl::TObject*>(*Parent) : *Provider;
    *Provider = nullptr;
    if (FreeTheForm) *Parent = nullptr;
    victim->Free();
  }
};

TEST_F(SkinnedMDI, AParentFreedByTheMenuLineItsChildsActivationRefreshesEndsTheChildsHandling) {
  for (const bool freeTheForm : {false, true}) {
    SCOPED_TRACE(freeTheForm ? "the parent freed" : "the parent's provider freed");
    Make();
    std::vector<std::unique_ptr<rtl::TObjectWatch>> alive;
    for (gui::TForm* c : Children) alive.push_back(std::make_unique<rtl::TObjectWatch>(c));
    TParentFreeOnFramePainting freer;
    freer.Parent = &Parent;
    freer.Provider = &ParentProvider;
    freer.FreeTheForm = freeTheForm;
    freer.Prev = Parent->WindowProc();
    Parent->SetWindowProc(win::TWndMethod(&freer, &TParentFreeOnFramePainting::Proc));
    freer.Armed = true;
    win::SendMessageA(Children[1]->Handle(), win::WM_NCACTIVATE, 1, 0);
    freer.Armed = false;
    Pump();
    EXPECT_EQ(freer.Freed, 1);
    // A freed provider gave the parent its own method back.
    if (ParentProvider) Parent->SetWindowProc(freer.Prev);
    if (!Parent) {
      for (size_t i = 0; i < Children.size(); ++i)
        if (alive[i]->Alive()) Children[i]->Free();
      Children.clear();
    }
    TearDown();
    ChildProviders.clear();
    ParentProvider = nullptr;
    Skin.reset();
  }
}

// A child opened while the active one was maximized maximizes itself from
// its first painting; the program's handling of that command frees the
// child: the painting ends there.
struct TChildFreeOnMaximize : rtl::TObject {
  gui::TForm* Child = nullptr;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (Message.Msg == win::WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == win::SC_MAXIMIZE && Child)
      std::exchange(Child, nullptr)->Free();
  }
};

TEST_F(SkinnedMDI, AChildFreedAsItMaximizesItselfFromItsFirstPaintingEndsThePainting) {
  Make();
  gui::TForm* child = Children[0];
  TChildFreeOnMaximize freer;
  freer.Child = child;
  freer.Prev = child->WindowProc();
  child->SetWindowProc(win::TWndMethod(&freer, &TChildFreeOnMaximize::Proc));
  const win::HWND wnd = child->Handle();
  skin::OpenMaximizedPending = true;
  win::InvalidateRect(wnd, nullptr, win::TRUE);
  win::UpdateWindow(wnd);
  skin::OpenMaximizedPending = false;
  EXPECT_EQ(freer.Child, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Children[0] = nullptr;
}

// A parent shown hands its children not yet skinned to the dialog hook;
// a child's painting as it is adopted frees the parent's provider: the
// walk over the children ends there.
struct TProviderFreeOnPaint : rtl::TObject {
  TsSkinProvider** Provider = nullptr;
  int Freed = 0;
  void Painted(rtl::TObject*) {
    if (!Provider || !*Provider) return;
    ++Freed;
    std::exchange(*Provider, nullptr)->Free();
  }
};

TEST_F(SkinnedMDI, AParentsProviderFreedByAChildAdoptedAsTheParentShowsEndsTheWalk) {
  Make();
  Skin->SetSkinningRules({skin::srStdDialogs});
  TProviderFreeOnPaint freer;
  freer.Provider = &ParentProvider;
  for (int i = 0; i < 2; ++i) {
    auto* plain = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    plain->SetCaption("Plain");
    plain->SetOnPaint(rtl::TNotifyEvent(&freer, &TProviderFreeOnPaint::Painted));
    plain->SetFormStyle(gui::fsMDIChild);
    Children.push_back(plain);
    Pump();
    ASSERT_NE(skin::SendSkinCommand(plain->Handle(), skin::scIsSkinned, 0), 1);
  }
  Skin->SetSkinningRules({skin::srStdForms, skin::srStdDialogs});
  win::SendMessageA(Parent->Handle(), win::WM_SHOWWINDOW, 1, 0);
  Pump();
  EXPECT_EQ(freer.Freed, 1);
  EXPECT_EQ(ParentProvider, nullptr);
}

}  // namespace

