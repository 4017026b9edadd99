// The main window: the user picks an input image, an output folder, the
// tile options and a viewer layout, starts a Split, may stop it, opens the
// result and shows the about box. The Split runs inside the "Split" click
// handler; the window is the tiling engine's host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/TilingEngine.h"
#include "controls/JvBrowseFolder.h"
#include "controls/JvCombobox.h"
#include "controls/JvSpeedButton.h"
#include "controls/JvStatusBar.h"
#include "controls/JvValidateEdit.h"
#include "controls/JvXPButtons.h"
#include "controls/JvXPProgressBar.h"
#include "controls/xpPanel.h"
#include "editors/cxLabel.h"
#include "editors/cxRadioGroup.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace app {

class TForm2;
class TFrmRawInfo;

class TForm1 : public gui::TForm, public ITilingHost {
  RTL_DECLARE_CLASS(TForm1, gui::TForm)
 public:
  explicit TForm1(rtl::TComponent* AOwner);

  // Components, in the order of the form description.
  gui::TLabel* Label1 = nullptr;
  gui::TOpenDialog* OpenDialog1 = nullptr;
  controls::TJvStatusBar* Stat1 = nullptr;
  controls::TJvXPButton* btnTile = nullptr;
  controls::TxpPanel* xpnl1 = nullptr;
  gui::TLabel* lbl4 = nullptr;
  gui::TLabel* lbl1 = nullptr;
  gui::TLabel* lbl2 = nullptr;
  gui::TLabel* lblBits = nullptr;
  controls::TxpPanel* xpnl2 = nullptr;
  gui::TLabel* lbl5 = nullptr;
  controls::TJvValidateEdit* edtTX = nullptr;
  editors::TcxRadioButton* rb0 = nullptr;
  editors::TcxRadioButton* rb1 = nullptr;
  editors::TcxRadioButton* rb2 = nullptr;
  editors::TcxLabel* cxLabel1 = nullptr;
  controls::TJvSpeedButton* SpeedButton1 = nullptr;
  controls::TJvXPButton* btnAbout = nullptr;
  controls::TJvXPButton* BtnView = nullptr;
  editors::TcxLabel* cxLabel2 = nullptr;
  controls::TJvSpeedButton* SpeedButton2 = nullptr;
  gui::TLabel* Label2 = nullptr;
  controls::TJvBrowseForFolderDialog* OutputFolder1 = nullptr;
  gui::TLabel* Label3 = nullptr;
  gui::TLabel* Label4 = nullptr;
  gui::TLabel* Label5 = nullptr;
  gui::TLabel* Label6 = nullptr;
  controls::TxpPanel* xpPanel1 = nullptr;
  editors::TcxRadioButton* rbOpenZoom = nullptr;
  editors::TcxRadioButton* rbPanoJs = nullptr;
  gui::TLabel* Label7 = nullptr;
  controls::TJvValidateEdit* edtQuality = nullptr;
  editors::TcxRadioButton* rbNone = nullptr;
  controls::TxpPanel* xpPanel2 = nullptr;
  controls::TJvXPProgressBar* PBZL0 = nullptr;
  controls::TJvXPProgressBar* PBZL1 = nullptr;
  controls::TJvXPProgressBar* PBZL2 = nullptr;
  controls::TJvXPProgressBar* PBZL3 = nullptr;
  controls::TJvXPProgressBar* PBZL4 = nullptr;
  controls::TJvXPProgressBar* PBZL5 = nullptr;
  controls::TJvXPProgressBar* PBZL6 = nullptr;
  controls::TJvXPProgressBar* PBZL7 = nullptr;
  controls::TJvXPProgressBar* PBZL8 = nullptr;
  controls::TJvXPProgressBar* PBZL9 = nullptr;
  controls::TJvXPProgressBar* PBZL10 = nullptr;
  controls::TJvXPButton* btnStop = nullptr;
  controls::TJvComboBox* cbScaling = nullptr;
  gui::TLabel* Label8 = nullptr;
  editors::TcxRadioButton* rbDeepZoom = nullptr;

  // Handlers, bound by name from the form description.
  void SpeedButton1Click(rtl::TObject* Sender);
  void btnTileClick(rtl::TObject* Sender);
  void SpeedButton2Click(rtl::TObject* Sender);
  void BtnViewClick(rtl::TObject* Sender);
  void btnAboutClick(rtl::TObject* Sender);
  void edtTXChange(rtl::TObject* Sender);
  void rb2Click(rtl::TObject* Sender);
  void rbPanoJsClick(rtl::TObject* Sender);
  void btnStopClick(rtl::TObject* Sender);
  void FormCloseQuery(rtl::TObject* Sender, bool& CanClose);
  void cxLabel2DblClick(rtl::TObject* Sender);

  // Sets the input as choosing it in the file-open dialog does.
  void ChooseInput(const std::string& Path);
  // The page "View" opens: that of the layout the last run wrote, whatever
  // is selected since; "" (the output folder itself) when it wrote none.
  std::string ViewPage();

  // The opener "View" started, while the window watches whether it fails;
  // null otherwise.
  win::HANDLE ViewOpener() const { return FOpener; }

  TTilingEngine& Engine() { return *FEngine; }
  bool TileSizeValid() const { return FTileSizeValid; }
  bool LastCloseAnswer() const { return FCanClose; }
  std::string StatusText() override;
  Integer ProgressPosition(Integer Bar) override;
  controls::TJvXPProgressBar* ProgressBar(Integer Bar);

  // ISourceHost and ITilingHost: what the reader and the run see of the
  // window.
  void ShowMessage(const std::string& Text) override;
  bool QueryRawSize(Integer Left, Integer Top, Int64 FileSize, TRawSize& Size) override;
  TTileLayout Layout() override;
  bool RawFormatSelected() override;
  bool JpgFormatSelected() override;
  bool PngFormatSelected() override;
  std::string TileSizeText() override;
  void SetTileSizeValue(Integer Value) override;
  Integer QualityValue() override;
  Integer FilterIndex() override;
  std::string InputPath() override;
  std::string InputName() override;
  std::string OutputFolder() override;
  void SetStatusText(const std::string& Text) override;
  void SetProgressMax(Integer Bar, Integer Value) override;
  void SetProgressPosition(Integer Bar, Integer Value) override;
  void SetProgressVisible(Integer Bar, bool Visible) override;
  void SetControlEnabled(TTilingControl Control, bool Enabled) override;
  void SetScreenCursor(TScreenCursor Cursor) override;
  void ProcessMessages() override;
  bool StopRequested() override { return FStopRequested; }
  void SetStopRequested(bool Value) override { FStopRequested = Value; }
  Int64 Milliseconds() override;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  // The controls a run's settings come from, off while it goes.
  std::vector<gui::TControl*> SettingsControls();
  void EnableInput();
  void DisableInput();
  void ResetProgressBars();
  void WatchOpener(rtl::TObject* Sender);
  void EndOpenerWatch();
  void NoBrowser(const std::string& Page);
  std::string FitStatus(const std::string& Text);

 public:
  // The paths quoted in a status or message text: each quote followed by
  // an absolute path (or "./"), to the first quote after it that no name
  // goes on after (a space, a full stop, a colon...), the known Folders
  // taken whole wherever they come first in a path, quotes and all.
  struct TTextSpan {
    size_t At, Size;
  };
  static std::vector<TTextSpan> PathsIn(const std::string& Text, const std::vector<std::string>& Folders);

 private:

  // Pixels kept free at the status bar's right end.
  static constexpr Integer StatusMargin = 4;

  std::unique_ptr<TTilingEngine> FEngine;
  gui::TTimer* FOpenerTimer = nullptr;
  win::HANDLE FOpener = nullptr;
  std::string FOpenerPage;
  std::string FStatusText;  // whole, as the run gave it
  win::DWORD FOpenerStart = 0;
  bool FTileSizeValid = true;
  bool FStopRequested = false;
  bool FCanClose = true;
};

// The three windows, alive from start-up to shutdown.
extern TForm1* Form1;
extern TForm2* Form2;
extern TFrmRawInfo* FrmRawInfo;

void InitializeMain();
void FinalizeMain();

}  // namespace app
