// The main window: its state after start-up, choosing an input, the option
// rules a Split applies, the run's effect on closing and "View", and the
// about box's place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "AppFixtures.h"
#include "WindowsFixture.h"
#include "platform/rtl/CodePage.h"
#include "app/MondrelManager.h"
#include "app/OutputFiles.h"
#include "support/FileSizeLimit.h"
#include "support/GatedOpener.h"
#include "support/RefuseDialogs.h"
#include "platform/win/dialogs/BrowseFolder.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/dialogs/FileDialog.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Sync.h"
#include "platform/win/user/Painting.h"

namespace apptest {
namespace {

using app::TForm1;

TEST_F(WindowsTest, TheMainWindowStartsIdleWithItsDefaults) {
  EXPECT_EQ(Main->Caption(), "Tesselor 2.0.0");
  EXPECT_EQ(Main->ClientWidth(), 550);
  EXPECT_EQ(Main->ClientHeight(), 281);
  EXPECT_EQ(Main->Color(), 15781306);
  EXPECT_EQ(Main->Font()->Name(), "MS Sans Serif");
  // Centred on the screen.
  EXPECT_EQ(Main->Left(), (gui::Screen->Width() - Main->Width()) / 2);
  EXPECT_EQ(Main->Top(), (gui::Screen->Height() - Main->Height()) / 2);
  EXPECT_EQ(Main->BorderStyle(), gui::bsSingle);
  EXPECT_EQ(Main->BorderIcons(), gui::TBorderIcons({gui::biSystemMenu, gui::biMinimize}));
  EXPECT_EQ(gui::Application->MainForm(), Main);

  // Idle without input: Split, View and Stop disabled, everything else enabled.
  EXPECT_FALSE(Main->btnTile->Enabled());
  EXPECT_FALSE(Main->BtnView->Enabled());
  EXPECT_FALSE(Main->btnStop->Enabled());
  for (gui::TControl* c : std::initializer_list<gui::TControl*>{
           Main->SpeedButton1, Main->SpeedButton2, Main->btnAbout, Main->cbScaling, Main->edtTX,
           Main->edtQuality, Main->rb0, Main->rb1, Main->rb2, Main->rbPanoJs, Main->rbOpenZoom,
           Main->rbDeepZoom, Main->rbNone})
    EXPECT_TRUE(c->Enabled()) << c->Name();

  EXPECT_EQ(Main->btnTile->Caption(), "Split");
  EXPECT_EQ(Main->btnTile->Left(), 368);
  EXPECT_EQ(Main->btnTile->Top(), 24);
  EXPECT_EQ(Main->btnStop->Caption(), "Stop");
  EXPECT_EQ(Main->BtnView->Caption(), "View");
  EXPECT_EQ(Main->btnAbout->Caption(), "About");
  EXPECT_EQ(Main->edtTX->Text(), "256");
  EXPECT_EQ(Main->edtQuality->Text(), "100");
  EXPECT_EQ(Main->cbScaling->ItemIndex(), 0);
  EXPECT_EQ(Main->cbScaling->Items()->Count(), 4);
  EXPECT_EQ(Main->cbScaling->Items()->Strings(0), "Nearest (fastest)");
  EXPECT_EQ(Main->cbScaling->Items()->Strings(3), "Lanczos (slowest)");
  EXPECT_TRUE(Main->rbPanoJs->Checked());
  EXPECT_TRUE(Main->rb1->Checked());
  for (auto* rb : {Main->rb0, Main->rb2, Main->rbOpenZoom, Main->rbDeepZoom, Main->rbNone})
    EXPECT_FALSE(rb->Checked()) << rb->Name();
  EXPECT_EQ(Main->rb0->Caption(), "RAW");
  EXPECT_EQ(Main->rb2->Caption(), "PNG");
  EXPECT_EQ(Main->rbOpenZoom->Caption(), "OpenZoom/Zoomify");
  EXPECT_EQ(Main->rbDeepZoom->Caption(), "Deep Zoom");

  // The labels of the editor suite: empty, framed, on their colour.
  for (auto* label : {Main->cxLabel1, Main->cxLabel2}) {
    EXPECT_EQ(label->Caption(), "");
    EXPECT_EQ(label->Width(), 318);
    EXPECT_EQ(label->Height(), 21);
    EXPECT_FALSE(label->AutoSize());
    EXPECT_EQ(label->Style()->Color(), 16244694);
    EXPECT_EQ(label->Style()->BorderStyle(), editors::ebsSingle);
    EXPECT_EQ(label->Properties()->Alignment()->Vert(), editors::taVCenter);
  }
  EXPECT_TRUE(Main->cxLabel1->ShowHint());
  EXPECT_EQ(Main->cxLabel2->Top(), 72);

  // The level bars: hidden, stacked as a pyramid.
  for (int bar = 0; bar < app::ProgressBarCount; ++bar) {
    gui::TControl* c = Main->ProgressBar(bar);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->Visible()) << bar;
    EXPECT_EQ(c->Left(), 9 + 5 * bar);
    EXPECT_EQ(c->Top(), 108 - 10 * bar);
    EXPECT_EQ(c->Width(), 160 - 10 * bar);
    EXPECT_EQ(c->Height(), 10);
  }

  // The other two windows exist from start-up on, hidden.
  ASSERT_NE(app::Form2, nullptr);
  ASSERT_NE(app::FrmRawInfo, nullptr);
  EXPECT_FALSE(app::Form2->Visible());
  EXPECT_FALSE(app::FrmRawInfo->Visible());
  EXPECT_EQ(app::Form2->Caption(), "About");
  EXPECT_EQ(app::FrmRawInfo->Caption(), "Open file");
}

// "File info" holds four rows of 13-pixel labels below its 16-pixel title
// (and 1-pixel border) in an 89-pixel panel: its client area is 72 pixels
// high, so rows 22 pixels apart from 8 on would put the last one at 74,
// outside it. The rows are 18 pixels apart from 4, and all show.
TEST_F(WindowsTest, EveryRowOfFileInfoLiesInsideItsPanel) {
  ASSERT_EQ(Main->xpnl1->ClientHeight(), 72);
  const gui::TLabel* rows[] = {Main->lbl4, Main->lbl1, Main->lbl2, Main->lblBits,
                               Main->Label3, Main->Label4, Main->Label5, Main->Label6};
  for (const gui::TLabel* label : rows) {
    EXPECT_EQ(label->Parent(), Main->xpnl1) << label->Name();
    EXPECT_GE(label->Top(), 0) << label->Name();
    EXPECT_LE(label->Top() + label->Height(), Main->xpnl1->ClientHeight()) << label->Name();
  }
  EXPECT_EQ(Main->lblBits->Top() - Main->lbl4->Top(), 3 * 18);
}

TEST_F(WindowsTest, ChoosingAnInputShowsItsSizeOrEmptiesTheFields) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 1000, 600);
  Main->ChooseInput(dir / "photo.kro");
  EXPECT_TRUE(gMessages.empty());
  EXPECT_EQ(Main->Label3->Caption(), "2.400.020");
  EXPECT_EQ(Main->Label4->Caption(), "1.000");
  EXPECT_EQ(Main->Label5->Caption(), "600");
  EXPECT_EQ(Main->Label6->Caption(), "8");
  EXPECT_EQ(Main->StatusText(), "Image is valid");
  EXPECT_EQ(Main->cxLabel1->Caption(), "photo.kro");
  EXPECT_EQ(Main->cxLabel1->Hint(), dir / "photo.kro");
  EXPECT_EQ(Main->cxLabel2->Caption(), dir.Path());
  EXPECT_TRUE(Main->btnTile->Enabled());
  EXPECT_TRUE(Main->SpeedButton1->Enabled());
  EXPECT_FALSE(Main->BtnView->Enabled());

  // Invalid inputs empty the fields but keep the hint; the status says why
  // (or stays, for a file refused without a word). Split is offered anyway
  // and tells what is wrong.
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // "" for none
  } cases[] = {
      {"notes.txt", "just text", ""},
      {"wide.kro", KroHeader(1000001, 1), app::SourceText::TooLarge},
      {"deep.kro", KroHeader(10, 10, 16), app::SourceText::Only8Bit},
      {"short.kro", "KRO", app::SourceText::KroHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMessages.clear();
    testsupport::WriteFileBytes(dir / c.name, c.bytes);
    Main->ChooseInput(dir / c.name);
    if (*c.message)
      EXPECT_EQ(gMessages, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(gMessages.empty());
    EXPECT_EQ(Main->cxLabel1->Caption(), "");
    for (gui::TLabel* l : {Main->Label3, Main->Label4, Main->Label5, Main->Label6}) EXPECT_EQ(l->Caption(), "");
    EXPECT_EQ(Main->cxLabel1->Hint(), dir / "photo.kro");
    EXPECT_EQ(Main->StatusText(), *c.message ? c.message : "Image is valid");
    EXPECT_TRUE(Main->btnTile->Enabled());
  }

  // A KRO exactly 1000000 pixels wide passes.
  testsupport::WriteFileBytes(dir / "edge.kro", KroHeader(1000000, 1));
  gMessages.clear();
  Main->ChooseInput(dir / "edge.kro");
  EXPECT_TRUE(gMessages.empty());
  EXPECT_EQ(Main->Label4->Caption(), "1.000.000");

  // Split on the text file: the message, and the status says why no run
  // started (not the "Image is valid" of the last choice), then the
  // elapsed time.
  testsupport::WriteFileBytes(dir / "notes.txt", "just text");
  Main->ChooseInput(dir / "notes.txt");
  Main->cxLabel1->SetHint(dir / "notes.txt");
  gMessages.clear();
  Click(Main->btnTile);
  EXPECT_EQ(gMessages, std::vector<std::string>{"File not found or bad file!"});
  EXPECT_EQ(Main->StatusText(), "Tiling not started: File not found or bad file. Elapsed time : 00:00:00");
  EXPECT_TRUE(Main->btnTile->Enabled());
  EXPECT_FALSE(Main->btnStop->Enabled());
}

// Names are code-page text, the file system's UTF-8: a name typed in the
// file-open dialog that the code page holds opens as any other; one it
// cannot hold is listed as the code page shows it ('?' for each character
// it lacks), and choosing it, typed as shown or in the list, is refused
// with a message that says why, and changes nothing.
TEST_F(WindowsTest, FileNamesOfTheCodePageOpenAndOthersAreNamed) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "\xC3\xA9t\xC3\xA9.kro", 120, 80);     // "été.kro"
  WriteKro(dir / "\xE5\x9B\xBE.kro", 120, 80);          // a Chinese character
  std::vector<std::string> refused, listed;
  std::string typed;
  bool fromList = false;
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
    if (cls != "#32770") return;
    const win::HWND dialog = win::HWND(id);
    if (win::HWND name = win::GetDlgItem(dialog, win::kFileDialogNameId)) {
      const win::HWND list = win::GetDlgItem(dialog, win::kFileDialogListId);
      listed.clear();
      for (win::LRESULT i = 0; i < win::SendMessageA(list, win::LB_GETCOUNT, 0, 0); ++i) {
        char text[256] = {};
        win::SendMessageA(list, win::LB_GETTEXT, win::WPARAM(i), win::LPARAM(text));
        listed.push_back(text);
      }
      win::SetFocus(name);
      Display->InjectAfter(5);
      if (fromList) {
        // The shown name clicked in the list, then Enter.
        const auto at = std::find(listed.begin(), listed.end(), typed);
        win::RECT r{};
        win::SendMessageA(list, win::LB_GETITEMRECT, win::WPARAM(at - listed.begin()), win::LPARAM(&r));
        win::POINT p{10, r.top + 3};
        win::ClientToScreen(list, &p);
        Display->InjectClick(p.x, p.y);
      } else {
        Display->InjectText(typed);
      }
      Display->InjectKey(win::VK_RETURN);
      // After a refusal the dialog stays open: Escape closes it.
      Display->InjectAfter(10);
      Display->InjectKey(win::VK_ESCAPE);
      Display->InjectAfter(0);
    } else {
      char text[512] = {};
      win::GetWindowTextA(win::GetDlgItem(dialog, win::kMessageBoxTextId), text, sizeof text);
      refused.push_back(text);
      win::PostMessageA(dialog, win::WM_COMMAND, win::IDOK, 0);
    }
  });
  typed = dir / "\xC3\xA9t\xC3\xA9.kro";
  Click(Main->SpeedButton1);
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(Main->cxLabel1->Caption(), "\xE9t\xE9.kro");
  EXPECT_EQ(Main->Label4->Caption(), "120");
  EXPECT_TRUE(gMessages.empty());

  const std::string why =
      "\nThis name holds characters outside the Western (Windows-1252) character set, which the program cannot "
      "use.\nRename it and try again.";
  typed = dir / "\xE5\x9B\xBE.kro";  // the edit takes it as the code page has it: "?.kro"
  Click(Main->SpeedButton1);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], dir / "?.kro" + why);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "?.kro"), listed.end());
  EXPECT_EQ(Main->cxLabel1->Caption(), "\xE9t\xE9.kro");

  // The dialog opens in the input's folder: the name chosen in its list.
  typed = "?.kro";
  fromList = true;
  Click(Main->SpeedButton1);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[1], dir / "?.kro" + why);
  EXPECT_EQ(Main->cxLabel1->Caption(), "\xE9t\xE9.kro");
  EXPECT_TRUE(gMessages.empty());
}

TEST_F(WindowsTest, RadioButtonsCoupleTheFormatAndTheLayout) {
  Click(Main->rb0);  // RAW tiles: no viewer layout
  EXPECT_TRUE(Main->rb0->Checked());
  EXPECT_FALSE(Main->rb1->Checked());
  EXPECT_TRUE(Main->rbNone->Checked());
  EXPECT_FALSE(Main->rbPanoJs->Checked());

  Main->edtTX->SetText("1024");
  Click(Main->rbDeepZoom);  // a viewer layout: JPEG tiles of 256
  EXPECT_TRUE(Main->rbDeepZoom->Checked());
  EXPECT_FALSE(Main->rbNone->Checked());
  EXPECT_TRUE(Main->rb1->Checked());
  EXPECT_FALSE(Main->rb0->Checked());
  EXPECT_EQ(Main->edtTX->Text(), "256");

  Click(Main->rb2);  // PNG
  EXPECT_TRUE(Main->rbNone->Checked());
  EXPECT_TRUE(Main->rb2->Checked());

  // The tile size is valid only as one of the four offered sizes.
  for (const char* text : {"128", "256", "512", "1024"}) {
    Main->edtTX->SetText(text);
    EXPECT_TRUE(Main->TileSizeValid()) << text;
  }
  for (const char* text : {"300", "", "2048"}) {
    Main->edtTX->SetText(text);
    EXPECT_FALSE(Main->TileSizeValid()) << text;
  }
}

// What the user leaves in the two number edits is held within their
// bounds; letters never get in, and the quality takes three digits at most.
TEST_F(WindowsTest, TheNumberEditsHoldWhatIsLeftInThemWithinTheirBounds) {
  struct Case {
    controls::TJvValidateEdit* edit;
    const char* typed;
    const char* shown;
  } cases[] = {
      {Main->edtTX, "5", "64"},         {Main->edtTX, "99999", "2048"}, {Main->edtTX, "2048", "2048"},
      {Main->edtTX, "64", "64"},        {Main->edtTX, "5a1x2", "512"},  {Main->edtQuality, "", "5"},
      {Main->edtQuality, "1234", "100"}, {Main->edtQuality, "-40", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit->Name()) + " " + c.typed);
    Click(c.edit);
    ASSERT_TRUE(c.edit->Focused());
    c.edit->SelectAll();
    Display->InjectKey(win::VK_DELETE);
    Display->InjectText(c.typed);
    Settle();
    Display->InjectKey(win::VK_TAB);
    Settle();
    EXPECT_FALSE(c.edit->Focused());
    EXPECT_EQ(c.edit->Text(), c.shown);
  }
  // The tile size is judged on the text as typed: 0256 is not an offered size.
  EXPECT_TRUE(Main->TileSizeValid());
  Click(Main->edtTX);
  Main->edtTX->SelectAll();
  Display->InjectText("0256");
  Settle();
  EXPECT_FALSE(Main->TileSizeValid());

  // A quality typed but not yet left is read as typed; a run holds it
  // within the bounds.
  Click(Main->edtQuality);
  Main->edtQuality->SelectAll();
  Display->InjectText("999");
  Settle();
  EXPECT_EQ(Main->edtQuality->Text(), "999");
  EXPECT_EQ(Main->edtQuality->Value().AsInteger(), 999);
  Main->btnTileClick(Main->btnTile);
  EXPECT_EQ(gMessages, std::vector<std::string>{"File not found or bad file!"});
  EXPECT_EQ(Main->Engine().Options().Quality, 100);
}

// Each filter chosen with the keys shows whole in the list's edit, the
// longest too: nothing scrolled out on either side.
TEST_F(WindowsTest, TheFilterListShowsItsWholeSelectedText) {
  const win::HWND edit = win::GetWindow(Main->cbScaling->Handle(), win::GW_CHILD);
  ASSERT_NE(edit, nullptr);
  Click(Main->cbScaling);
  for (int item = 1; item <= 3; ++item) {
    Display->InjectKey(win::VK_DOWN);
    Settle();
    const std::string text = Main->cbScaling->Text();
    SCOPED_TRACE(text);
    ASSERT_EQ(Main->cbScaling->ItemIndex(), item);
    win::RECT r{};
    win::SendMessageA(edit, win::EM_GETRECT, 0, win::LPARAM(&r));
    const auto x = [&](size_t i) {
      return int(short(win::LOWORD(win::SendMessageA(edit, win::EM_POSFROMCHAR, i, 0))));
    };
    EXPECT_GE(x(0), r.left);
    EXPECT_LE(x(text.size()), r.right);
  }
}

TEST_F(WindowsTest, DoubleClickingTheOutputFolderEmptiesIt) {
  Main->cxLabel2->SetCaption("/tmp/out/");
  DoubleClick(Main->cxLabel2);
  EXPECT_EQ(Main->cxLabel2->Caption(), "");
}

// Every control a run takes its settings from is off while the run goes,
// the output folder's button and field too (a folder browser opened mid-run
// and cancelled would empty the folder), and clicking them then changes
// nothing; they are on again after the run.
TEST_F(WindowsTest, TheSettingsAreOffWhileARunGoes) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 600, 400);
  Main->Engine().SetArchiveFolder(apptest::ArchiveFolder());
  Main->ChooseInput(dir / "photo.kro");
  const std::string folder = Main->cxLabel2->Caption();
  gui::TControl* const settings[] = {Main->edtTX,      Main->rb0,          Main->rb1,       Main->rb2,
                                     Main->edtQuality, Main->cbScaling,    Main->rbOpenZoom, Main->rbPanoJs,
                                     Main->rbNone,     Main->rbDeepZoom,   Main->SpeedButton2, Main->cxLabel2};
  std::vector<std::string> shown, onMidRun;
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string&, const std::string& title) {
    shown.push_back(title);
    win::PostMessageA(win::HWND(id), win::WM_COMMAND, win::IDCANCEL, 0);
  });
  bool clicked = false;
  WatchStatus([&](const std::string& text) {
    if (clicked || text.rfind("Exporting row 1/", 0) != 0) return;
    clicked = true;
    for (gui::TControl* c : settings)
      if (c->Enabled()) onMidRun.push_back(c->Name());
    // A user's clicks, which the run's next round of messages meets.
    for (gui::TControl* c : {static_cast<gui::TControl*>(Main->SpeedButton2), static_cast<gui::TControl*>(Main->rb0),
                             static_cast<gui::TControl*>(Main->rbDeepZoom)}) {
      const win::POINT p = At(c, 5, 5);
      Display->InjectClick(p.x, p.y);
    }
    const win::POINT p = At(Main->cxLabel2, 5, 5);
    Display->InjectClick(p.x, p.y);
    Display->InjectClick(p.x, p.y);
  });
  Click(Main->btnTile);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(onMidRun, std::vector<std::string>{});
  EXPECT_EQ(shown, std::vector<std::string>{});
  EXPECT_EQ(Main->cxLabel2->Caption(), folder);
  EXPECT_TRUE(Main->rbPanoJs->Checked());
  EXPECT_TRUE(Main->rb1->Checked());
  EXPECT_EQ(Main->StatusText().rfind("Tiling completed. ", 0), 0u) << Main->StatusText();
  for (gui::TControl* c : settings) EXPECT_TRUE(c->Enabled()) << c->Name();
}

TEST_F(WindowsTest, SplitAppliesTheTileSizeAndQualityRules) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 40, 30);
  Main->ChooseInput(dir / "img.kro");
  Main->rbNone->SetChecked(true);
  Main->rb0->SetChecked(true);
  struct Case {
    app::TTileLayout layout;
    const char* typed;
    const char* after;
  } cases[] = {
      {app::tlNone, "300", "256"},
      {app::tlNone, "512", "512"},
      {app::tlNone, "abc", "256"},
      {app::tlOpenZoom, "512", "256"},
      {app::tlDeepZoom, "1024", "256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // RAW tiles go with layout None; a viewer layout takes JPEG tiles.
    if (c.layout == app::tlNone)
      Main->rb0->SetChecked(true);
    else
      (c.layout == app::tlOpenZoom ? Main->rbOpenZoom : Main->rbDeepZoom)->SetChecked(true);
    ASSERT_EQ(Main->Layout(), c.layout);
    Main->edtTX->SetText(c.typed);
    Main->btnTileClick(Main->btnTile);
    EXPECT_EQ(Main->edtTX->Text(), c.after);
  }
  // The quality is held within the edit's bounds.
  Main->rb0->SetChecked(true);
  for (auto [typed, used] : {std::pair{"0", 5}, std::pair{"3", 5}, std::pair{"999", 100}, std::pair{"40", 40}}) {
    Main->edtQuality->SetText(typed);
    Main->btnTileClick(Main->btnTile);
    EXPECT_EQ(Main->Engine().Options().Quality, used) << typed;
  }
  // The filter is the list's index.
  Main->cbScaling->SetItemIndex(3);
  Main->btnTileClick(Main->btnTile);
  EXPECT_EQ(Main->Engine().Options().Filter, 3);
}

TEST_F(WindowsTest, ClosingIsRefusedDuringARunAndAcceptedAfterIt) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 64, 64);
  Main->ChooseInput(dir / "img.kro");
  Main->rbNone->SetChecked(true);
  Main->rb0->SetChecked(true);
  // The close box is pressed while the run processes its messages.
  Display->InjectCloseRequest(win::display::TSurfaceId(Main->Handle()));
  Main->btnTileClick(Main->btnTile);
  EXPECT_FALSE(Main->LastCloseAnswer());
  EXPECT_TRUE(Main->Visible());
  EXPECT_TRUE(gMessages.empty());
  EXPECT_EQ(Main->StatusText().rfind("Tiling completed (X = 1 / Y = 1)", 0), 0u) << Main->StatusText();
  EXPECT_FALSE(Main->btnStop->Enabled());
  Main->Close();
  EXPECT_TRUE(Main->LastCloseAnswer());
  EXPECT_TRUE(gui::Application->Terminated());
}

TEST_F(WindowsTest, AFailedRunReturnsTheWindowToIdle) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 64, 64);
  Main->ChooseInput(dir / "img.kro");
  Main->rbNone->SetChecked(true);
  // An output folder that cannot be made.
  testsupport::WriteFileBytes(dir / "file", "x");
  Main->cxLabel2->SetCaption(dir / "file/sub/");
  Click(Main->btnTile);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_FALSE(Main->btnStop->Enabled());
  EXPECT_TRUE(Main->btnTile->Enabled());
  EXPECT_TRUE(Main->SpeedButton1->Enabled());
  EXPECT_EQ(gui::Screen->Cursor(), gui::crDefault);
  Main->Close();
  EXPECT_TRUE(Main->LastCloseAnswer());
}

// A full disk: the first tile that cannot be written ends the run with a
// message naming it; the window is idle again with View off, the status
// does not say the run completed, and no raw file of the run is left.
TEST_F(WindowsTest, ATileThatCannotBeWrittenEndsTheRun) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 1000, 600);
  Main->ChooseInput(dir / "photo.kro");
  {
    testsupport::FileSizeLimit limit(20000);  // a JPEG tile of the pattern needs more
    Click(Main->btnTile);
  }
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0].rfind("Cannot write tile \"" + dir / "img/photo_00000_00000_00000.jpg\"", 0), 0u)
      << gMessages[0];
  EXPECT_EQ(Main->StatusText().find("Tiling completed"), std::string::npos) << Main->StatusText();
  EXPECT_TRUE(Main->btnTile->Enabled());
  EXPECT_TRUE(Main->SpeedButton1->Enabled());
  EXPECT_FALSE(Main->btnStop->Enabled());
  EXPECT_FALSE(Main->BtnView->Enabled());
  for (const std::string& file : ListFiles(dir / "img")) EXPECT_EQ(file.find(".raw"), std::string::npos) << file;
}

// Stop pressed during a PNG run: the tiles converted stay, and neither the
// unconverted rest of the row nor the next row's files, just created, are
// left behind as raw files.
TEST_F(WindowsTest, StopLeavesTheTilesConvertedAndNoRawFile) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 1000, 600);
  Main->ChooseInput(dir / "photo.kro");
  Click(Main->rb2);
  ASSERT_TRUE(Main->rbNone->Checked());
  WatchStatus([&](const std::string& text) {
    if (text != "Converting tile to PNG (X=2/4 Y=2/3)") return;
    const win::POINT p = At(Main->btnStop, 10, 10);
    Display->InjectClick(p.x, p.y);
  });
  Click(Main->btnTile);
  EXPECT_TRUE(gMessages.empty());
  std::set<std::string> expected;
  for (int x = 0; x < 4; ++x) expected.insert("photo_00000_0000" + std::to_string(x) + "_00000.png");
  expected.insert({"photo_00000_00000_00001.png", "photo_00000_00001_00001.png"});
  EXPECT_EQ(ListFiles(dir / "img"), expected);
  EXPECT_EQ(Main->StatusText().rfind("Tiling aborted. Elapsed time : ", 0), 0u) << Main->StatusText();
  EXPECT_FALSE(Main->btnStop->Enabled());
  EXPECT_TRUE(Main->btnTile->Enabled());
  EXPECT_FALSE(Main->BtnView->Enabled());
}

// The window shows a run as it goes: in the middle of a Split the status
// bar shows the run's live text, not the last run's, and "Split", "View",
// the input's and the output folder's buttons and the folder's field look
// disabled and "Stop" enabled, as the screen shows them; once the run has
// ended each looks as it did before it. Time passes as the tiles are
// converted (3 ms each), which also moves the level-0 bar on every turn.
TEST_F(WindowsTest, TheWindowShowsTheRunAsItGoes) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 4000, 600);  // 16 x 3 tiles
  Main->Engine().SetArchiveFolder(apptest::ArchiveFolder());
  // A control as the screen shows it.
  const auto shown = [&](gui::TControl* c) {
    const std::vector<uint32_t> screen = Display->ReadScreen();
    const win::POINT p = At(c, 0, 0);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x)
        pixels.push_back(screen[size_t(p.y + y) * size_t(gui::Screen->Width()) + size_t(p.x + x)]);
    return pixels;
  };
  // At rest: everything painted and shown.
  const auto settled = [&](gui::TControl* c) {
    Settle();
    win::RedrawWindow(Main->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    win::GdiFlushToDisplay();
    return shown(c);
  };
  // With no input, the three are disabled.
  const auto splitOff = settled(Main->btnTile), viewOff = shown(Main->BtnView), stopOff = shown(Main->btnStop);
  Main->ChooseInput(dir / "photo.kro");
  // The controls a run turns off and on again, before any run and in one.
  const std::vector<gui::TControl*> settings = {Main->SpeedButton1, Main->SpeedButton2, Main->cxLabel2};
  std::vector<std::vector<uint32_t>> settingsBefore, settingsMid;
  for (gui::TControl* c : settings) settingsBefore.push_back(settled(c));
  Main->btnTileClick(Main->btnTile);  // the last run, which leaves View on
  ASSERT_EQ(Main->StatusText().rfind("Tiling completed. ", 0), 0u) << Main->StatusText();
  const auto statusBefore = settled(Main->Stat1);
  ASSERT_NE(shown(Main->btnTile), splitOff);
  ASSERT_NE(shown(Main->BtnView), viewOff);
  for (size_t i = 0; i < settings.size(); ++i)
    EXPECT_TRUE(shown(settings[i]) == settingsBefore[i]) << settings[i]->Name() << " looks changed after a run";

  std::vector<std::string> texts;
  std::vector<uint32_t> statusMid, splitMid, viewMid, stopMid;
  WatchStatus([&](const std::string& text) {
    if (text.rfind("Converting tile", 0) == 0) Display->AdvanceClock(3);
    if (text == "Converting tile to JPG (X=12/16 Y=2/3)") {
      statusMid = shown(Main->Stat1);
      splitMid = shown(Main->btnTile);
      viewMid = shown(Main->BtnView);
      stopMid = shown(Main->btnStop);
      for (gui::TControl* c : settings) settingsMid.push_back(shown(c));
    }
    if (statusMid.empty()) texts.push_back(text);
  });
  Main->btnTileClick(Main->btnTile);
  ASSERT_FALSE(statusMid.empty());
  for (size_t i = 0; i < settings.size(); ++i) {
    EXPECT_TRUE(settingsMid[i] != settingsBefore[i]) << settings[i]->Name() << " looks enabled during the run";
    EXPECT_TRUE(settled(settings[i]) == settingsBefore[i]) << settings[i]->Name() << " looks changed after the run";
  }
  EXPECT_TRUE(splitMid == splitOff) << "Split looks enabled during the run";
  EXPECT_TRUE(viewMid == viewOff) << "View looks enabled during the run";
  EXPECT_TRUE(stopMid != stopOff) << "Stop looks disabled during the run";
  EXPECT_TRUE(statusMid != statusBefore) << "the status shows the last run's text";
  // The status bar shows a text this run gave it: drawn again after the
  // run, one of them looks the same.
  WatchStatus(nullptr);
  std::string seen;
  for (auto it = texts.rbegin(); it != texts.rend() && seen.empty(); ++it) {
    Main->Stat1->SetSimpleText(*it);
    Main->Stat1->Repaint();
    win::GdiFlushToDisplay();
    if (shown(Main->Stat1) == statusMid) seen = *it;
  }
  EXPECT_EQ(seen.rfind("Converting tile to JPG (X=", 0), 0u) << seen;
}

// The whole road a user takes: the input chosen in the file-open dialog,
// the output folder in the folder browser, "Split", then "View"; the output
// folder passes the independent checker.
TEST_F(WindowsTest, AFullSplitThroughTheWindowPassesTheOutputChecker) {
  testsupport::ScratchFolder in, out;
  constexpr uint32_t W = 600, H = 400;
  WriteKro(in / "photo.kro", W, H);
  WritePpm(in / "source.ppm", W, H);
  Main->Engine().SetArchiveFolder(std::string(TESSELOR_BINARY_DIR) + "/app/");
  std::vector<std::string> dialogs;
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string& title) {
    if (cls != "#32770") return;
    dialogs.push_back(title);
    const win::HWND dialog = win::HWND(id);
    if (win::HWND name = win::GetDlgItem(dialog, win::kFileDialogNameId)) {
      win::SetFocus(name);
      win::SetWindowTextA(name, (in / "photo.kro").c_str());
    } else {
      const std::string folder = out.Path();
      win::SendMessageA(dialog, win::BFFM_SETSELECTIONA, win::TRUE, win::LPARAM(folder.c_str()));
    }
    Display->InjectAfter(5);
    Display->InjectKey(win::VK_RETURN);
    Display->InjectAfter(0);
  });
  Click(Main->SpeedButton1);
  ASSERT_EQ(Main->cxLabel1->Caption(), "photo.kro");
  EXPECT_EQ(Main->cxLabel2->Caption(), in.Path());
  Click(Main->SpeedButton2);
  ASSERT_EQ(Main->cxLabel2->Caption(), out.Path());
  EXPECT_EQ(dialogs.size(), 2u);
  Display->SetShowHook(nullptr);

  Click(Main->btnTile);
  ASSERT_TRUE(gMessages.empty()) << gMessages.front();
  EXPECT_EQ(Main->StatusText().rfind("Tiling completed. ", 0), 0u) << Main->StatusText();
  EXPECT_TRUE(Main->StatusText().find(". Elapsed time : ") != std::string::npos);
  EXPECT_FALSE(Main->btnStop->Enabled());
  EXPECT_EQ(Main->ProgressPosition(0), 3 * 2);
  EXPECT_TRUE(CheckOutput("--layout panojs --tile 256 --width " + std::to_string(W) + " --height " +
                              std::to_string(H) + " --name photo.kro --source " + (in / "source.ppm") +
                              " --quality 100 --filter 0",
                          out.Path()));

  ASSERT_TRUE(Main->BtnView->Enabled());
  Click(Main->BtnView);
  EXPECT_EQ(gOpened, std::vector<std::string>{out.Path() + "PanoJS.html"});
}

// Two inputs in one folder meet in Deep Zoom's fixed names: the second
// Split, into the input's folder as the window offers it, replaces the
// first one's pyramid, and the user's other files there stay.
TEST_F(WindowsTest, ASecondInputInTheSameFolderReplacesTheFirstOnesPyramid) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "large.kro", 1500, 1100);
  WriteKro(dir / "small.kro", 700, 500);
  WritePpm(dir / "small.ppm", 700, 500);
  testsupport::WriteFileBytes(dir / "notes.txt", "the user's");
  Main->Engine().SetArchiveFolder(std::string(TESSELOR_BINARY_DIR) + "/app/");
  Click(Main->rbDeepZoom);
  for (const char* input : {"large.kro", "small.kro"}) {
    Main->ChooseInput(dir / input);
    ASSERT_EQ(Main->cxLabel2->Caption(), dir.Path());
    Click(Main->btnTile);
  }
  ASSERT_TRUE(gMessages.empty()) << gMessages.front();
  EXPECT_EQ(Main->StatusText().rfind("Tiling completed. ", 0), 0u) << Main->StatusText();
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "notes.txt"), "the user's");
  EXPECT_TRUE(CheckOutput("--layout deepzoom --width 700 --height 500 --name small.kro --source " +
                              (dir / "small.ppm") + " --quality 100",
                          dir.Path()));
}

TEST_F(WindowsTest, ViewOpensThePageOfTheLayoutTheLastRunWrote) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 64, 64);
  Main->ChooseInput(dir / "img.kro");
  Main->Engine().SetArchiveFolder(std::string(TESSELOR_BINARY_DIR) + "/app/");
  Main->rbDeepZoom->SetChecked(true);
  Click(Main->btnTile);
  ASSERT_TRUE(Main->BtnView->Enabled());
  // Another layout chosen since: its page is not in the folder.
  for (auto* rb : {Main->rbPanoJs, Main->rbOpenZoom, Main->rbNone}) {
    rb->SetChecked(true);
    EXPECT_EQ(Main->ViewPage(), "DeepZoom.html");
  }
  Click(Main->BtnView);
  EXPECT_EQ(gOpened, std::vector<std::string>{dir.Path() + "DeepZoom.html"});

  // None writes no viewer: "View" stays off, and asked all the same it
  // opens the output folder itself.
  gOpened.clear();
  Main->rbNone->SetChecked(true);
  Click(Main->btnTile);
  EXPECT_FALSE(Main->BtnView->Enabled());
  EXPECT_EQ(Main->ViewPage(), "");
  Main->BtnViewClick(Main->BtnView);
  EXPECT_EQ(gOpened, std::vector<std::string>{dir.Path()});

  // A browser that does not start: the user is told which page to open.
  Main->rbDeepZoom->SetChecked(true);
  Click(Main->btnTile);
  win::SetShellLaunchHook([](const std::vector<std::string>&, const std::string&) { return false; });
  Click(Main->BtnView);
  EXPECT_EQ(gMessages, std::vector<std::string>{"No browser could be started to show \"" + dir.Path() +
                                                "DeepZoom.html\": open it by hand."});
}

// "View" returns once the opener has started and watches it while the
// window goes on: an opener that ends with an error while watched (a
// browser that fails a few seconds into its start) brings the message
// naming the page; one that ends well, or still runs when the half minute
// of the watch is over (it may stay for the browser's whole life), says
// nothing. The window's clock drives the watch; the opener ends when the
// test lets it.
TEST_F(WindowsTest, ViewTellsOfABrowserThatFailsAsItStarts) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 64, 64);
  Main->ChooseInput(dir / "img.kro");
  Main->Engine().SetArchiveFolder(apptest::ArchiveFolder());
  Main->rbDeepZoom->SetChecked(true);
  Click(Main->btnTile);
  ASSERT_TRUE(Main->BtnView->Enabled());
  testsupport::TGatedOpener opener(dir.Path());
  const std::string told = "No browser could be started to show \"" + dir.Path() + "DeepZoom.html\": open it by hand.";
  struct Case {
    const char* ExitCode;
    int RunsForMs;  // by the window's clock
    bool Told;
  };
  for (const Case& c : {Case{"4", 5000, true}, Case{"0", 5000, false}, Case{"4", 31000, false}}) {
    SCOPED_TRACE(testing::Message() << "exit " << c.ExitCode << " after " << c.RunsForMs << " ms");
    gMessages.clear();
    Click(Main->BtnView);
    ASSERT_NE(Main->ViewOpener(), nullptr);
    // The window is live meanwhile.
    Click(Main->rbNone);
    EXPECT_TRUE(Main->rbNone->Checked());
    Main->rbDeepZoom->SetChecked(true);
    for (int ms = 0; ms < c.RunsForMs; ms += 250) {
      Display->AdvanceClock(250);
      gui::Application->ProcessMessages();
    }
    EXPECT_TRUE(gMessages.empty());
    const bool watched = Main->ViewOpener() != nullptr;
    EXPECT_EQ(watched, c.RunsForMs < 30000);
    if (watched) {
      const win::HANDLE process = Main->ViewOpener();
      ASSERT_TRUE(opener.Release(c.ExitCode));
      ASSERT_EQ(win::WaitForSingleObject(process, 60000), win::WAIT_OBJECT_0);
      Display->AdvanceClock(250);
      gui::Application->ProcessMessages();
      EXPECT_EQ(Main->ViewOpener(), nullptr);
    } else {
      ASSERT_TRUE(opener.Release(c.ExitCode));
    }
    EXPECT_EQ(gMessages, c.Told ? std::vector<std::string>{told} : std::vector<std::string>{});
  }
}

// How wide Text is in the status bar's font.
int StatusTextWidth(app::TForm1* Main, const std::string& Text) {
  const win::HDC dc = win::GetDC(Main->Stat1->Handle());
  const win::HGDIOBJ font = win::SelectObject(dc, Main->Stat1->Font()->Handle());
  win::SIZE size{};
  win::GetTextExtentPoint32A(dc, Text.c_str(), int(Text.size()), &size);
  win::SelectObject(dc, font);
  win::ReleaseDC(Main->Stat1->Handle(), dc);
  return int(size.cx);
}

// The status bar shows its whole text on its one line: a run's outcome
// with a page taken away fits as it is, and a text naming a path too long
// for the bar shows its words, the path's last name whole and the elapsed
// time, the path shortened in its middle (the folders it starts with,
// "...", the last name); the window keeps the whole text. So it is for a
// link deep in folders, a link at a tile of an input with a long name, and
// a folder another Split is writing to.
TEST_F(WindowsTest, TheStatusShowsItsWholeText) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 700, 500);
  Main->Engine().SetArchiveFolder(apptest::ArchiveFolder());
  const auto width = [&](const std::string& text) { return StatusTextWidth(Main, text); };
  const int room = Main->Stat1->ClientWidth() - 4;
  Main->ChooseInput(dir / "photo.kro");
  Main->rbPanoJs->SetChecked(true);
  Click(Main->btnTile);
  Main->rbNone->SetChecked(true);
  Click(Main->btnTile);
  const std::string removed = Main->StatusText();
  ASSERT_EQ(removed.rfind("Tiling completed (X = 3 / Y = 2). The PanoJS page", 0), 0u) << removed;
  EXPECT_EQ(Main->Stat1->SimpleText(), removed);
  EXPECT_LE(width(removed), room) << removed;

  std::string deep = dir.Path();
  for (int i = 0; i < 6; ++i) deep += "a-folder-with-a-rather-long-name-" + std::to_string(i) + "/";
  std::filesystem::create_directories(deep + "img");
  const std::string longName = "long-picture";
  WriteKro(dir / (longName + ".kro"), 300, 200);
  app::TOutputFolder held;
  app::TOutputLock lock;
  struct Case {
    const char* Name;
    std::string Input;
    std::function<void()> Make;
    std::string LastName;  // of the path shortened, shown whole
    std::string After;     // what follows the path
    bool Fits;             // with all the words after the path
  };
  const Case cases[] = {
      {"a link deep in folders", dir / "photo.kro",
       [&] {
         std::filesystem::remove_all(deep + "img");
         std::filesystem::create_symlink(dir.Path(), deep + "img");
       },
       "img", "\" is a link: a Split writes nothing through a link", true},
      {"a link at a tile", dir / (longName + ".kro"),
       [&] {
         std::filesystem::remove(deep + "img");
         std::filesystem::create_directories(deep + "img");
         std::filesystem::create_symlink(dir / "photo.kro", deep + "img/" + longName + "_00000_00000_00000.jpg");
       },
       longName + "_00000_00000_00000.jpg", "\" is a link: a Split writes nothing through a link", false},
      {"a folder another Split holds", dir / "photo.kro",
       [&] {
         std::filesystem::remove_all(deep + "img");
         ASSERT_TRUE(held.Open(deep));
         ASSERT_EQ(lock.Take(held), app::TOutputLock::olTaken);
       },
       "a-folder-with-a-rather-long-name-5", "\"", true},
  };
  Main->cxLabel2->SetCaption(deep);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    Main->ChooseInput(c.Input);
    Main->cxLabel2->SetCaption(deep);
    Click(Main->btnTile);
    const std::string refused = Main->StatusText();
    ASSERT_EQ(refused.rfind("Tiling not started: ", 0), 0u) << refused;
    const std::string shown = Main->Stat1->SimpleText();
    EXPECT_EQ(shown.substr(0, 20), refused.substr(0, 20)) << shown;
    EXPECT_LE(width(shown), room) << shown;
    EXPECT_NE(shown.find("\"" + dir.Path().substr(0, 5)), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 23, 21), "Elapsed time : 00:00:") << shown;
    // Too long a name leaves no room for all the words after it: it stays
    // whole all the same, and they give way before the elapsed time.
    EXPECT_NE(shown.find(".../" + c.LastName + (c.Fits ? c.After + ". Elapsed time : 00:00:" : "\"")),
              std::string::npos)
        << shown;
  }
}

// What the status bar cannot show whole keeps its reason and its elapsed
// time: a path is shortened in its middle whatever its characters (a
// folder named with quotes), keeping its first folder and its last name;
// a reason too long even then loses its end before the elapsed time,
// which stays. The message boxes say whose they are: the window's title.
TEST_F(WindowsTest, TheStatusKeepsItsReasonAndElapsedTime) {
  testsupport::ScratchFolder dir;
  const auto width = [&](const std::string& text) { return StatusTextWidth(Main, text); };
  const int room = Main->Stat1->ClientWidth() - 4;
  // The program's name of the folder, and the file system's.
  std::string deep = dir / "Ordner \"in Anf\xFChrungszeichen\"/";
  for (int i = 0; i < 4; ++i) deep += "a-folder-with-a-rather-long-name-" + std::to_string(i) + "/";
  const std::string sysDeep = rtl::AnsiToUtf8(deep);
  std::filesystem::create_directories(sysDeep);
  WriteKro(dir / "photo.kro", 64, 48);
  const std::string firstFolder = dir.Path().substr(0, dir.Path().find('/', 1) + 1);
  // An input in the deep folder that ends inside its last line.
  WriteKro(sysDeep + "short.kro", 64, 48);
  std::filesystem::resize_file(sysDeep + "short.kro", 20 + 64 * 48 * 4 - 10);
  struct Case {
    const char* Name;
    std::function<void()> Make;
    std::string Input;
    const char* Start;  // of the status
    std::string Path;   // the path the text names, shown with its last name
  };
  const Case cases[] = {
      {"a link below a folder named with quotes",
       [&] { std::filesystem::create_symlink(dir.Path(), sysDeep + "img"); }, dir / "photo.kro",
       "Tiling not started: ", deep + "img"},
      {"a long reason after a path",
       [&] {
         std::filesystem::remove(sysDeep + "img");
         std::filesystem::create_directories(sysDeep + "img");
         ASSERT_EQ(::mkfifo((sysDeep + "img/ImageProperties.xml").c_str(), 0666), 0);
         Main->rbOpenZoom->SetChecked(true);
       },
       dir / "photo.kro", "Tiling not started: ", deep + "img/ImageProperties.xml"},
      {"a failure, the input in a folder named with quotes", [&] { Main->rbNone->SetChecked(true); },
       deep + "short.kro", "Tiling failed: ", deep + "short.kro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    Main->ChooseInput(c.Input);
    Main->cxLabel2->SetCaption(deep);
    gMessages.clear();
    gMessageTitles.clear();
    Click(Main->btnTile);
    const std::string refused = Main->StatusText();
    ASSERT_EQ(refused.rfind(c.Start, 0), 0u) << refused;
    ASSERT_NE(refused.find("\"" + c.Path + "\""), std::string::npos) << refused;
    const std::string shown = Main->Stat1->SimpleText();
    EXPECT_LE(width(shown), room) << shown;
    EXPECT_EQ(shown.substr(0, 20), refused.substr(0, 20)) << shown;
    const size_t elapsed = shown.rfind("Elapsed time : 00:00:");
    EXPECT_NE(elapsed, std::string::npos) << shown;
    EXPECT_EQ(shown.size(), elapsed + 23) << shown;
    EXPECT_NE(shown.find("\"" + firstFolder), std::string::npos) << shown;
    EXPECT_NE(shown.find(".../" + rtl::ExtractFileName(c.Path) + "\""), std::string::npos) << shown;
    EXPECT_EQ(gMessageTitles, std::vector<std::string>(gMessages.size(), "Tesselor 2.0.0"));
    EXPECT_EQ(gMessages.size(), 1u);
  }
}

// A Split that does not start says why in the status, after the message
// box; the last run's text is not taken for this one's, and the elapsed
// time follows once.
TEST_F(WindowsTest, ARunThatDoesNotStartSaysWhyInTheStatus) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 64, 64);
  testsupport::WriteFileBytes(dir / "empty.kro", "");
  Main->ChooseInput(dir / "img.kro");
  Main->rbNone->SetChecked(true);
  Main->rb0->SetChecked(true);
  Click(Main->btnTile);
  ASSERT_EQ(Main->StatusText().rfind("Tiling completed", 0), 0u) << Main->StatusText();
  Main->ChooseInput(dir / "empty.kro");
  Click(Main->btnTile);
  EXPECT_EQ(gMessages, (std::vector<std::string>{"KRO Header error", "File not found or bad file!"}));
  const std::string status = Main->StatusText();
  EXPECT_EQ(status.rfind("Tiling not started: File not found or bad file. Elapsed time : 00:00:", 0), 0u) << status;
  EXPECT_EQ(status.find("Elapsed time"), status.rfind("Elapsed time")) << status;
  EXPECT_TRUE(Main->btnTile->Enabled());
  EXPECT_FALSE(Main->btnStop->Enabled());
}

// Removing the tiles an earlier run left is a step of the run the window
// shows, counting them too however many files the folders hold. The window
// hears of it by the display's clock, not per file: with the clock standing
// still, only as each pass starts and ends; as the clock moves, a status
// and a round of messages every 100 ms. Stop is live and Split is not, and
// Stop pressed then ends the run with the files not yet removed still
// there: all of them while the folders are counted (the page too), the
// rest once the removal has begun (the page goes with the tiles it shows:
// it would show half a pyramid).
TEST_F(WindowsTest, StopEndsTheRemovalOfTheEarlierOutput) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "photo.kro", 1500, 1100);
  Main->Engine().SetArchiveFolder(apptest::ArchiveFolder());
  Main->ChooseInput(dir / "photo.kro");
  Click(Main->rbDeepZoom);
  Click(Main->btnTile);
  ASSERT_EQ(Main->StatusText().rfind("Tiling completed. 52 tiles created", 0), 0u) << Main->StatusText();
  const auto tiles = [&] {
    size_t n = 0;
    for (const std::string& file : ListFiles(dir.Path())) n += file.find(".jpg") != std::string::npos;
    return n;
  };
  // Files of the user's beside the tiles make the folders long to read.
  const std::string level = dir / "ClientBin/GeneratedImages/dzc_output_images/img_files/11/";
  for (int i = 0; i < 1000; ++i) testsupport::WriteFileBytes(level + "note" + std::to_string(i) + ".txt", "mine");
  const auto inStep = [](const std::string& text) {
    return text.rfind("Looking for", 0) == 0 || text.rfind("Removing the", 0) == 0;
  };

  // The clock stands still: the passes' ends alone, not a text per file.
  std::vector<std::string> seen;
  WatchStatus([&](const std::string& text) {
    if (inStep(text)) seen.push_back(text);
  });
  Click(Main->btnTile);
  ASSERT_EQ(Main->StatusText().rfind("Tiling completed. 52 tiles created", 0), 0u) << Main->StatusText();
  EXPECT_EQ(seen, (std::vector<std::string>{"Looking for earlier output: 0 files", "Looking for earlier output: 52 files",
                                            "Removing the earlier output: 0/52 files",
                                            "Removing the earlier output: 52/52 files",
                                            "Removing the Deep Zoom page over these tiles, and its files"}));

  const std::set<std::string> earlier = ListFiles(dir.Path());
  struct Case {
    const char* StopAt;  // the status text Stop is pressed at, by its start
    int Nth;             // and how many of them came
  };
  for (const Case& c : {Case{"Looking for earlier output: ", 2}, Case{"Removing the earlier output: ", 2}}) {
    SCOPED_TRACE(c.StopAt);
    bool stopLive = false, splitOff = false;
    seen.clear();
    // The clock moves 100 ms at each of the step's texts: the next entry
    // brings the next.
    WatchStatus([&](const std::string& text) {
      if (!inStep(text)) return;
      Display->AdvanceClock(100);
      if (text.rfind(c.StopAt, 0) != 0) return;
      seen.push_back(text);
      if (int(seen.size()) != c.Nth) return;
      stopLive = Main->btnStop->Enabled();
      splitOff = !Main->btnTile->Enabled() && !Main->BtnView->Enabled();
      const win::POINT p = At(Main->btnStop, 10, 10);
      Display->InjectClick(p.x, p.y);
    });
    Click(Main->btnTile);
    ASSERT_EQ(int(seen.size()), c.Nth) << "Stop was not heard in that step";
    EXPECT_TRUE(stopLive);
    EXPECT_TRUE(splitOff);
    EXPECT_TRUE(gMessages.empty());
    EXPECT_EQ(Main->StatusText().rfind("Tiling aborted", 0), 0u) << Main->StatusText();
    EXPECT_NE(Main->StatusText().find(". Elapsed time : "), std::string::npos);
    EXPECT_FALSE(Main->btnStop->Enabled());
    EXPECT_TRUE(Main->btnTile->Enabled());
    EXPECT_FALSE(Main->BtnView->Enabled());
    const bool counting = std::string(c.StopAt) == "Looking for earlier output: ";
    EXPECT_EQ(std::filesystem::exists(dir / "DeepZoom.html"), counting);
    // The tiles the last text counted as removed are gone, and no more.
    const size_t gone = counting ? 0 : std::stoul(seen.back().substr(seen.back().find(": ") + 2));
    EXPECT_EQ(tiles(), 52u - gone);
    for (const std::string& file : ListFiles(dir.Path())) EXPECT_TRUE(earlier.count(file)) << file;
  }
}

TEST_F(WindowsTest, AFolderBrowserThatCannotShowSaysSoAndKeepsTheFolder) {
  testsupport::ScratchFolder dir;
  WriteKro(dir / "img.kro", 64, 64);
  Main->ChooseInput(dir / "img.kro");
  ASSERT_EQ(Main->cxLabel2->Caption(), dir.Path());
  {
    testsupport::TRefuseDialogs refuse;
    ASSERT_TRUE(refuse.Installed());
    Click(Main->SpeedButton2);
  }
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0].rfind("The folder browser could not be shown", 0), 0u) << gMessages[0];
  EXPECT_EQ(Main->cxLabel2->Caption(), dir.Path());
  // A cancel still empties it: the tiles then go next to the input.
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
    if (cls == "#32770") win::PostMessageA(win::HWND(id), win::WM_COMMAND, win::IDCANCEL, 0);
  });
  Click(Main->SpeedButton2);
  EXPECT_EQ(Main->cxLabel2->Caption(), "");
}

// What the screen shows of the windows' pictures: the speed buttons'
// glyphs with their key colour left out, the raw-size dialog's glyphs, the
// about box's picture, and the main window's icon.
TEST_F(WindowsTest, TheWindowsShowTheirPictures) {
  std::vector<uint32_t> screen;
  const auto shoot = [&](gui::TForm* form) {
    form->Repaint();
    for (int i = 0; i < 10; ++i) Settle();
    screen = Display->ReadScreen();
  };
  // 0xRRGGBB of a point of a control.
  const auto pixel = [&](gui::TControl* c, int x, int y) {
    const win::POINT p = At(c, x, y);
    return screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)] & 0xFFFFFF;
  };
  const auto keyShows = [&](gui::TControl* c) {
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x)
        if (pixel(c, x, y) == 0xFF00FF) return true;
    return false;
  };

  // The glyphs stand at (3, 2) of the 23 x 21 buttons: the document's ink
  // corner at its (3, 1) and paper inside it; the folder's ink at (1, 5).
  shoot(Main);
  EXPECT_EQ(pixel(Main->SpeedButton1, 3 + 3, 2 + 1), 0x404040u);
  EXPECT_EQ(pixel(Main->SpeedButton1, 3 + 5, 2 + 3), 0xFFFFFFu);
  EXPECT_EQ(pixel(Main->SpeedButton2, 3 + 1, 2 + 5), 0x785A14u);
  EXPECT_FALSE(keyShows(Main->SpeedButton1));
  EXPECT_FALSE(keyShows(Main->SpeedButton2));
  // The window's icon, for its caption.
  EXPECT_EQ(Main->Icon()->Width(), 16);
  EXPECT_NE(win::SendMessageA(Main->Handle(), win::WM_GETICON, win::ICON_BIG, 0), 0);

  // The raw-size dialog's 16 x 16 glyphs stand at (5, 5) of the 25 x 25
  // buttons: the cross's stroke at its (3, 3), the check's at (2, 8).
  app::FrmRawInfo->Show();
  shoot(app::FrmRawInfo);
  EXPECT_EQ(pixel(app::FrmRawInfo->JvgSButton2, 5 + 3, 5 + 3), 0xC81E1Eu);
  EXPECT_EQ(pixel(app::FrmRawInfo->JvgSpeedButton1, 5 + 2, 5 + 8), 0x28A028u);
  EXPECT_FALSE(keyShows(app::FrmRawInfo->JvgSButton2));
  EXPECT_FALSE(keyShows(app::FrmRawInfo->JvgSpeedButton1));
  app::FrmRawInfo->Hide();

  // The about box shows its picture as the picture holds it.
  app::Form2->Show();
  shoot(app::Form2);
  gui::TImage* image = app::Form2->Image1;
  gui::TGraphic* picture = image->Picture()->Graphic();
  ASSERT_NE(picture, nullptr);
  auto* bitmap = static_cast<gui::TBitmap*>(picture);
  int differ = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const gui::TColor c = bitmap->Canvas()->Pixels(x, y);
      const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
      differ += pixel(image, x, y) != rgb;
    }
  EXPECT_EQ(differ, 0);
  app::Form2->Hide();
}

TEST_F(WindowsTest, TheAboutBoxShowsCentredBelowTheTitle) {
  Main->SetBounds(100, 50, Main->Width(), Main->Height());
  gui::TForm* seen = nullptr;
  int left = 0, top = 0;
  Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != "TForm2") return;
    seen = app::Form2;
    left = app::Form2->Left();
    top = app::Form2->Top();
    win::PostMessageA(app::Form2->Handle(), win::WM_CLOSE, 0, 0);
  });
  Click(Main->btnAbout);
  ASSERT_EQ(seen, app::Form2);
  EXPECT_EQ(left, 100 + (Main->Width() - app::Form2->Width()) / 2);
  EXPECT_EQ(top, 50 + 45);
  EXPECT_FALSE(app::Form2->Visible());

  // Its icon, stored under the PNG picture class, is a 32 x 32 picture.
  gui::TGraphic* icon = app::Form2->Image1->Picture()->Graphic();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->ClassName(), "TPNGGraphic");
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->Height(), 32);
  EXPECT_EQ(app::Form2->ClientWidth(), 261);
  EXPECT_EQ(app::Form2->ClientHeight(), 154);
  EXPECT_EQ(app::Form2->lbl1->Caption(), "Vers. 2.0.0");

  // The link opens the product's page; the cursor shows it is one.
  app::Form2->lbl4MouseEnter(app::Form2->lbl4);
  EXPECT_EQ(app::Form2->Cursor(), gui::crHandPoint);
  app::Form2->lbl4MouseLeave(app::Form2->lbl4);
  EXPECT_EQ(app::Form2->Cursor(), gui::crDefault);
  app::Form2->lbl4Click(app::Form2->lbl4);
  EXPECT_EQ(gOpened, std::vector<std::string>{app::ProductPage});  // one argument, no shell
}

}  // namespace
}  // namespace apptest
