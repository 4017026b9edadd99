// The raw-size dialog: the other side derived from the one typed, the
// depth's effect, the keys the edits take, and what OK, cancel and the close
// box give the reader.
#include "AppFixtures.h"
#include "WindowsFixture.h"

namespace apptest {
namespace {

using app::TFrmRawInfo;

TEST_F(WindowsTest, TheRawDialogDerivesTheOtherSideOfAFileOfKnownSize) {
  TFrmRawInfo* d = app::FrmRawInfo;
  // The edits report changes once they have their windows, as when shown.
  d->edWidth->HandleNeeded();
  d->EdHeight->HandleNeeded();
  // 3000000 bytes hold 1000000 pixels at 8 bits, 500000 at 16.
  struct Case {
    bool sixteen;
    const char* width;  // typed
    const char* widthAfter;
    const char* height;  // derived
    bool okAccepted;
  } cases[] = {
      {false, "1000", "1000", "1000", true},
      {false, "999", "999", "0", false},
      {false, "50", "50", "0", false},  // too narrow to derive from
      {false, "2000000", "1000000", "1", true},
      {false, "abc", "abc", "0", false},
      {true, "1000", "1000", "500", true},
      {true, "250000", "250000", "2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    d->edWidth->SetText("0");
    (c.sixteen ? d->RB16bit : d->RB8bit)->SetChecked(true);
    d->PrepareForFile(3000000);
    EXPECT_EQ(d->lblSize->Caption(), "3.000.000");
    EXPECT_EQ(d->PixelCount(), c.sixteen ? 500000 : 1000000);
    d->edWidth->SetText(c.width);
    EXPECT_EQ(d->edWidth->Text(), c.widthAfter);
    EXPECT_EQ(d->EdHeight->Text(), c.height);
    d->SetModalResult(gui::mrNone);
    gMessages.clear();
    d->SpeedButton1Click(d->JvgSpeedButton1);
    EXPECT_EQ(d->ModalResult(), c.okAccepted ? gui::mrOk : gui::mrNone);
    EXPECT_EQ(gMessages.size(), c.okAccepted ? 0u : 1u);
    if (c.okAccepted) {
      EXPECT_EQ(std::to_string(d->RawWidth()), c.widthAfter);
    }
  }

  // Typing the height derives the width; switching the depth derives again
  // from the width.
  d->RB8bit->SetChecked(true);
  d->PrepareForFile(3000000);
  d->edWidth->SetText("0");
  d->EdHeight->SetText("400");
  EXPECT_EQ(d->edWidth->Text(), "2500");
  d->edWidth->SetText("1000");
  d->RB16bit->SetChecked(true);
  d->RB8bitChange(d->RB16bit);
  EXPECT_EQ(d->EdHeight->Text(), "500");

  // The width survives into the next file.
  d->RB8bit->SetChecked(true);
  d->PrepareForFile(600000);
  EXPECT_EQ(d->edWidth->Text(), "1000");
  EXPECT_EQ(d->EdHeight->Text(), "200");

  // OK with sizes the file does not hold says why; the dialog stays open.
  d->RB8bit->SetChecked(true);
  d->PrepareForFile(1050000);
  d->edWidth->SetText("700");
  d->EdHeight->SetText("800");
  d->SetModalResult(gui::mrNone);
  gMessages.clear();
  gMessageTitles.clear();
  d->SpeedButton1Click(d->JvgSpeedButton1);
  EXPECT_EQ(d->ModalResult(), gui::mrNone);
  EXPECT_EQ(gMessages, std::vector<std::string>{
                           "700 x 800 pixels of 8 bits per channel take 1.680.000 bytes, but the file holds "
                           "1.050.000 bytes"});
  // Titled as the program's window is.
  EXPECT_EQ(gMessageTitles, std::vector<std::string>{"Tesselor 2.0.0"});

  d->SpeedButton2Click(d->JvgSButton2);
  EXPECT_EQ(d->ModalResult(), gui::mrCancel);
  EXPECT_EQ(d->RawWidth(), 0u);
  EXPECT_EQ(d->RawHeight(), 0u);
}

TEST_F(WindowsTest, TheRawDialogsEditsTakeOnlyDigitsAndEditingKeys) {
  TFrmRawInfo* d = app::FrmRawInfo;
  d->edWidth->SetText("12");
  struct Case {
    rtl::Word key;
    bool passes;
  } cases[] = {
      {'0', true}, {'9', true}, {96, true}, {105, true}, {8, true}, {9, true}, {35, true}, {36, true},
      {37, true},  {39, true},  {46, true}, {'A', false}, {38, false}, {40, false}, {13, false}, {190, false},
  };
  for (const Case& c : cases) {
    rtl::Word key = c.key;
    d->edWidthKeyDown(d->edWidth, key, {});
    EXPECT_EQ(key != 0, c.passes) << c.key;
  }
  // Seven characters: only editing keys, unless a selection is replaced.
  d->edWidth->SetText("1234567");
  d->edWidth->SetSelLength(0);
  for (const Case& c : {Case{'5', false}, Case{101, false}, Case{8, true}, Case{46, true}, Case{37, true}}) {
    rtl::Word key = c.key;
    d->edWidthKeyDown(d->edWidth, key, {});
    EXPECT_EQ(key != 0, c.passes) << c.key;
  }
  d->edWidth->SelectAll();
  rtl::Word key = '5';
  d->edWidthKeyDown(d->edWidth, key, {});
  EXPECT_EQ(key, '5');
}

TEST_F(WindowsTest, ARawFileIsSizedThroughTheDialogAsAUserTypesIt) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "scan.raw", std::string(3000000, '\x7f'));
  Main->SetBounds(120, 60, Main->Width(), Main->Height());
  int shown = 0;
  int left = 0, top = 0;
  Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != "TFrmRawInfo") return;
    ++shown;
    left = app::FrmRawInfo->Left();
    top = app::FrmRawInfo->Top();
    Display->InjectAfter(5);
    const win::POINT p = At(app::FrmRawInfo->edWidth, 5, 5);
    Display->InjectClick(p.x, p.y);
    Display->InjectKey(win::VK_END);
    Display->InjectKey(win::VK_BACK);  // the "0" left from before
    // Letters and arrows never reach the edit.
    for (uint8_t vk : {uint8_t('1'), uint8_t('A'), uint8_t(win::VK_UP), uint8_t('0'), uint8_t('0'),
                       uint8_t(win::VK_DOWN), uint8_t('0')})
      Display->InjectKey(vk);
    const win::POINT ok = At(app::FrmRawInfo->JvgSpeedButton1, 5, 5);
    Display->InjectClick(ok.x, ok.y);
    Display->InjectAfter(0);
  });
  app::FrmRawInfo->edWidth->SetText("0");
  Main->ChooseInput(dir / "scan.raw");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(left, 130);
  EXPECT_EQ(top, 70);
  EXPECT_EQ(app::FrmRawInfo->edWidth->Text(), "1000");
  EXPECT_TRUE(gMessages.empty());
  EXPECT_EQ(Main->Label4->Caption(), "1.000");
  EXPECT_EQ(Main->Label5->Caption(), "1.000");
  EXPECT_EQ(Main->Label6->Caption(), "8");
  EXPECT_EQ(Main->Engine().Source.Info.BytesPerPixel, 3);

  // Cancel, or the close box, leaves the image invalid without a message.
  for (bool closeBox : {false, true}) {
    Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
      if (cls != "TFrmRawInfo") return;
      Display->InjectAfter(5);
      if (closeBox) {
        // What the close box sends.
        win::PostMessageA(app::FrmRawInfo->Handle(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
      } else {
        const win::POINT p = At(app::FrmRawInfo->JvgSButton2, 5, 5);
        Display->InjectClick(p.x, p.y);
      }
      Display->InjectAfter(0);
    });
    Main->ChooseInput(dir / "scan.raw");
    EXPECT_FALSE(Main->Engine().Source.Info.Valid) << closeBox;
    EXPECT_EQ(Main->Label4->Caption(), "");
    EXPECT_TRUE(gMessages.empty());
    EXPECT_TRUE(Main->btnTile->Enabled());
  }
}

TEST_F(WindowsTest, ARawFileTooShortForAPixelIsAcceptedAsZeroAndThenRefusedWithAWord) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "tiny.raw", std::string(2, '\x7f'));
  int shown = 0;
  Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != "TFrmRawInfo") return;
    ++shown;
    Display->InjectAfter(5);
    const win::POINT ok = At(app::FrmRawInfo->JvgSpeedButton1, 5, 5);
    Display->InjectClick(ok.x, ok.y);  // 0 x 0 holds the file's 0 pixels
    Display->InjectAfter(0);
  });
  app::FrmRawInfo->edWidth->SetText("0");
  Main->ChooseInput(dir / "tiny.raw");
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(app::FrmRawInfo->Visible());
  EXPECT_EQ(gMessages, std::vector<std::string>{"Height or Width = 0"});
  EXPECT_FALSE(Main->Engine().Source.Info.Valid);
}

}  // namespace
}  // namespace apptest
