// Tesselor's three windows skinned on the headless display, as a program
// using the skin library would skin them (the shipped program does not): a
// skin manager on the default skin whose class lists name the window's
// classes that fit an adapter (its edits, combo box, radio buttons, panel,
// status bar and graphic speed buttons), and a form provider per window.
// The frames and the adapted controls take the skin's pixels, labels its
// font colour; the controls that paint their own faces keep them; taking
// the skin away gives the windows their plain pixels back.
#include "SkinnedWindowsFixture.h"
#include "WindowsFixture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"

#include "skin/engine/sCommonData.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acEditWnd.h"

namespace apptest {
namespace {

class SkinnedWindowsTest : public WindowsTest {
 protected:
  void TearDown() override {
    Skin.Remove();
    WindowsTest::TearDown();
  }
  // The screen's pixels of a window, 0xRRGGBB.
  std::vector<uint32_t> Shot(gui::TCustomForm* Form) {
    Settle();
    win::RedrawWindow(Form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    Settle();
    win::GdiFlushToDisplay();
    const std::vector<uint32_t> screen = Display->ReadScreen();
    win::RECT r{};
    win::GetWindowRect(Form->Handle(), &r);
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(screen[size_t(y) * size_t(gui::Screen->Width()) + size_t(x)] & 0xFFFFFF);
    return out;
  }
  static std::string AdapterClass(gui::TWinControl* Control) {
    skin::TacMainWnd* adapter = skin::GetAdapterOfWindow(Control->Handle());
    return adapter ? adapter->ClassName() : "";
  }

  TSkinnedWindows Skin;
};

TEST_F(SkinnedWindowsTest, TheControlsThatFitGetTheirAdapters) {
  Skin.Apply();
  // The raw-size dialog's controls are adapted when it first shows.
  app::FrmRawInfo->Show();
  Settle();
  struct TCase {
    gui::TWinControl* Control;
    const char* Adapter;
  } cases[] = {{Main->edtTX, "TacEditWnd"},           {Main->edtQuality, "TacEditWnd"},
               {Main->cbScaling, "TacComboBoxWnd"},   {Main->rb0, ""},
               {Main->rbDeepZoom, ""},  {Main->Stat1, "TacStatusBarWnd"},
               {Main->btnTile, ""},                   {Main->xpnl1, ""},
               {app::FrmRawInfo->edWidth, "TacEditWnd"},
               {app::FrmRawInfo->RB8bit, "TacCheckBoxWnd"}, {app::FrmRawInfo->Panel1, "TacPanelWnd"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Control->Name());
    c.Control->HandleNeeded();
    EXPECT_EQ(AdapterClass(c.Control), c.Adapter);
  }
  // The raw-size dialog's two graphic speed buttons are painted; the main
  // window's own speed buttons are graphic controls the lists leave out.
  skin::TsSkinProvider* raw = Skin.Providers[2];
  ASSERT_NE(raw->Adapter, nullptr);
  EXPECT_EQ(raw->Adapter->GraphCount(), 2);
  EXPECT_EQ(Skin.Providers[0]->Adapter->GraphCount(), 0);
  // Labels take the skin's font colour.
  for (gui::TLabel* label : {Main->Label1, Main->Label2, Main->lbl4})
    EXPECT_EQ(label->Font()->Color(), gui::TColor(Skin.Manager->GetGlobalFontColor())) << label->Name();
}

TEST_F(SkinnedWindowsTest, FramesAndAdaptedControlsShowTheSkin) {
  const std::vector<uint32_t> plain = Shot(Main);
  Skin.Apply();
  const std::vector<uint32_t> skinned = Shot(Main);
  ASSERT_EQ(plain.size(), skinned.size());
  EXPECT_NE(plain, skinned);
  win::RECT window{};
  win::GetWindowRect(Main->Handle(), &window);
  const int w = window.right - window.left;
  const auto at = [&](const std::vector<uint32_t>& Shot, gui::TControl* C, int X, int Y) {
    const win::POINT p = C->ClientToScreen({X, Y});
    return Shot[size_t(p.y - window.top) * size_t(w) + size_t(p.x - window.left)];
  };
  // The caption bar differs from the plain one.
  int captionDiffers = 0;
  for (int x = 10; x < w - 80; ++x) captionDiffers += plain[size_t(10 * w + x)] != skinned[size_t(10 * w + x)];
  EXPECT_GT(captionDiffers, (w - 90) / 2);
  // An edit: the EDIT section's white face inside the border the adapter
  // drew from its image.
  gui::TWinControl* edit = Main->edtTX;
  auto* adapter = dynamic_cast<skin::TacEditWnd*>(skin::GetAdapterOfWindow(edit->Handle()));
  ASSERT_NE(adapter, nullptr);
  gui::TBitmap* cache = adapter->CommonData->CacheBitmap;
  ASSERT_NE(cache, nullptr);
  win::RECT er{};
  win::GetWindowRect(edit->Handle(), &er);
  for (int x = 0; x < er.right - er.left; ++x) {
    const size_t i = size_t(er.top - window.top) * size_t(w) + size_t(er.left - window.left + x);
    EXPECT_EQ(skinned[i], cache->PixelRGB(x, 0) & 0xFFFFFF) << x;
  }
  EXPECT_EQ(edit->Color(), gui::TColor(adapter->CommonData->GetStateColor(adapter->CommonData->ControlIsHot() ? 1 : 0,
                                                                         edit->Handle())));
  // The XP buttons and the editors' radio buttons keep their own faces.
  for (gui::TControl* own : {static_cast<gui::TControl*>(Main->btnTile), static_cast<gui::TControl*>(Main->btnAbout),
                             static_cast<gui::TControl*>(Main->rb0)})
    for (int y = 2; y < own->Height() - 2; y += 3)
      EXPECT_EQ(at(plain, own, own->Width() / 2, y), at(skinned, own, own->Width() / 2, y)) << own->Name() << y;
}

TEST_F(SkinnedWindowsTest, TheDialogsAreSkinnedToo) {
  for (gui::TCustomForm* form : {static_cast<gui::TCustomForm*>(app::Form2), static_cast<gui::TCustomForm*>(app::FrmRawInfo)}) {
    SCOPED_TRACE(form->Name());
    form->Show();
    const std::vector<uint32_t> plain = Shot(form);
    Skin.Apply();
    const std::vector<uint32_t> skinned = Shot(form);
    EXPECT_NE(plain, skinned);
    Skin.Remove();
    const std::vector<uint32_t> again = Shot(form);
    EXPECT_EQ(again, plain);
    form->Hide();
  }
}

TEST_F(SkinnedWindowsTest, TakingTheSkinAwayGivesThePlainPixelsBack) {
  const std::vector<uint32_t> plain = Shot(Main);
  Skin.Apply();
  ASSERT_NE(Shot(Main), plain);
  Skin.Remove();
  const std::vector<uint32_t> again = Shot(Main);
  ASSERT_EQ(again.size(), plain.size());
  size_t differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != again[i];
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(AdapterClass(Main->edtTX), "");
}

}  // namespace
}  // namespace apptest
