#include "app/Main.h"

#include "app/About.h"
#include "app/MondrelUtils.h"
#include "app/RawInfo.h"
#include "controls/JvSupportUtils.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/dialogs/MessageBox.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/kernel/Sync.h"
#include "platform/win/user/Timers.h"

namespace app {

RTL_IMPLEMENT_CLASS(app::TForm1)

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TFrmRawInfo* FrmRawInfo = nullptr;

TForm1::TForm1(rtl::TComponent* AOwner) : gui::TForm(AOwner) {}

namespace {

// A browser may take a while to fail as it starts (one refusing to run as
// root gives up after several seconds); an opener still running after this
// long has shown the page, or stays for the browser's whole life.
constexpr win::DWORD OpenerWatchMs = 30000;
constexpr rtl::Cardinal OpenerPollMs = 250;

}  // namespace

void TForm1::Construct() {
  inherited::Construct();
  FEngine = std::make_unique<TTilingEngine>(*this);
  FOpenerTimer = rtl::Create<gui::TTimer>(this);
  FOpenerTimer->SetEnabled(false);
  FOpenerTimer->SetInterval(OpenerPollMs);
  FOpenerTimer->SetOnTimer(rtl::TNotifyEvent(this, &TForm1::WatchOpener));
}

void TForm1::Destruct() {
  EndOpenerWatch();
  FEngine.reset();
  inherited::Destruct();
}

controls::TJvXPProgressBar* TForm1::ProgressBar(Integer Bar) {
  controls::TJvXPProgressBar* bars[ProgressBarCount] = {PBZL0, PBZL1, PBZL2, PBZL3, PBZL4, PBZL5,
                                          PBZL6, PBZL7, PBZL8, PBZL9, PBZL10};
  return Bar >= 0 && Bar < ProgressBarCount ? bars[Bar] : nullptr;
}

// ------------------------------------------------------------------ states

void TForm1::EnableInput() {
  SpeedButton1->SetEnabled(true);
  btnTile->SetEnabled(true);
}

void TForm1::DisableInput() {
  SpeedButton1->SetEnabled(false);
  btnTile->SetEnabled(false);
  BtnView->SetEnabled(false);
}

void TForm1::ResetProgressBars() {
  for (Integer bar = 0; bar < ProgressBarCount; ++bar) {
    SetProgressVisible(bar, false);
    SetProgressPosition(bar, 0);
  }
}

// ---------------------------------------------------------------- handlers

void TForm1::SpeedButton1Click(rtl::TObject*) {
  if (!OpenDialog1->Execute()) return;
  const std::string path = OpenDialog1->FileName();
  if (!rtl::FileExists(path)) return;
  ChooseInput(path);
}

void TForm1::ChooseInput(const std::string& Path) {
  DisableInput();
  ResetProgressBars();
  if (FEngine->IdentifyInput(Path, Left(), Top())) {
    const TFileInfo& info = FEngine->Source.Info;
    Label3->SetCaption(FormatThousands(info.FileSize));
    Label4->SetCaption(FormatThousands(info.Width));
    Label5->SetCaption(FormatThousands(info.Height));
    Label6->SetCaption(std::to_string(info.Bits));
    SetStatusText("Image is valid");
    cxLabel1->SetHint(Path);
    cxLabel1->SetCaption(rtl::ExtractFileName(Path));
    OutputFolder1->SetDirectory(rtl::ExtractFilePath(Path));
    cxLabel2->SetCaption(OutputFolder1->Directory());
  } else {
    cxLabel1->SetCaption("");
    for (gui::TLabel* label : {Label3, Label4, Label5, Label6}) label->SetCaption("");
    // The message boxes have gone: the status keeps why.
    if (!FEngine->Source.Refusal.empty()) SetStatusText(FEngine->Source.Refusal);
  }
  // "Split" is offered after any existing file; it tells what is wrong.
  EnableInput();
}

void TForm1::btnTileClick(rtl::TObject*) { FEngine->Split(); }

void TForm1::SpeedButton2Click(rtl::TObject*) {
  // A browser that could not be shown is no cancel: the folder stays.
  bool chosen = false;
  try {
    chosen = OutputFolder1->Execute();
  } catch (const rtl::Exception& e) {
    ShowMessage(e.Message);
    return;
  }
  // An empty caption means the input's folder to the run.
  if (!chosen) {
    cxLabel2->SetCaption("");
    return;
  }
  std::string folder = OutputFolder1->Directory();
  if (folder.empty() || folder.back() != '/') folder += '/';
  cxLabel2->SetCaption(folder);
}

std::string TForm1::ViewPage() {
  switch (FEngine->ViewerLayout()) {
    case tlPanoJs: return "PanoJS.html";
    case tlDeepZoom: return "DeepZoom.html";
    case tlOpenZoom: return "OpenZoom.html";
    default: return "";
  }
}

void TForm1::BtnViewClick(rtl::TObject*) {
  // The layout written, not the radio button chosen since: a page of
  // another layout is not in the folder. Without a page, the folder.
  if (FEngine->OutputDir().empty()) return;
  const std::string page = FEngine->OutputDir() + ViewPage();
  EndOpenerWatch();
  win::SHELLEXECUTEINFOA info;
  info.fMask = win::SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = gui::Application->Handle();
  info.lpVerb = "open";
  info.lpFile = page.c_str();
  info.nShow = 0;
  if (!win::ShellExecuteExA(&info)) return NoBrowser(page);
  if (!info.hProcess) return;
  // The opener is watched without holding the window: a browser that
  // fails as it starts makes it end with an error.
  FOpener = info.hProcess;
  FOpenerPage = page;
  FOpenerStart = win::GetTickCount();
  FOpenerTimer->SetEnabled(true);
}

void TForm1::WatchOpener(rtl::TObject*) {
  if (!FOpener) return EndOpenerWatch();
  if (win::WaitForSingleObject(FOpener, 0) == win::WAIT_OBJECT_0) {
    win::DWORD exitCode = 0;
    win::GetExitCodeProcess(FOpener, &exitCode);
    const std::string page = FOpenerPage;
    EndOpenerWatch();
    if (exitCode != 0) NoBrowser(page);
    return;
  }
  if (win::GetTickCount() - FOpenerStart >= OpenerWatchMs) EndOpenerWatch();
}

void TForm1::EndOpenerWatch() {
  if (FOpenerTimer) FOpenerTimer->SetEnabled(false);
  if (FOpener) win::CloseHandle(FOpener);
  FOpener = nullptr;
  FOpenerPage.clear();
}

// Nothing else would show that the browser did not start.
void TForm1::NoBrowser(const std::string& Page) {
  ShowMessage("No browser could be started to show \"" + Page + "\": open it by hand.");
}

void TForm1::btnAboutClick(rtl::TObject*) {
  // Integer halving toward zero, as the window's designer placed it.
  Form2->SetLeft(Left() + (Width() - Form2->Width()) / 2);
  Form2->SetTop(Top() + 45);
  Form2->ShowModal();
}

void TForm1::edtTXChange(rtl::TObject*) {
  const std::string text = edtTX->Text();
  FTileSizeValid = text == "128" || text == "256" || text == "512" || text == "1024";
}

void TForm1::rb2Click(rtl::TObject*) { rbNone->SetChecked(true); }

void TForm1::rbPanoJsClick(rtl::TObject*) {
  rb1->SetChecked(true);
  edtTX->SetDisplayedText("256");
}

void TForm1::btnStopClick(rtl::TObject*) { FStopRequested = true; }

void TForm1::FormCloseQuery(rtl::TObject*, bool& CanClose) {
  // A running Split keeps the window: closing is refused silently.
  FCanClose = !btnStop->Enabled();
  CanClose = FCanClose;
}

void TForm1::cxLabel2DblClick(rtl::TObject*) { cxLabel2->SetCaption(""); }

// ------------------------------------------------------------ host services

// Titled as the window is, so the box tells whose it is.
void TForm1::ShowMessage(const std::string& Text) { gui::Application->MessageBox(Text, Caption(), win::MB_OK); }

bool TForm1::QueryRawSize(Integer Left, Integer Top, Int64 FileSize, TRawSize& Size) {
  FrmRawInfo->SetLeft(Left);
  FrmRawInfo->SetTop(Top);
  FrmRawInfo->PrepareForFile(FileSize);
  if (FrmRawInfo->ShowModal() != gui::mrOk) return false;
  Size.Width = FrmRawInfo->RawWidth();
  Size.Height = FrmRawInfo->RawHeight();
  Size.EightBit = FrmRawInfo->EightBit();
  return true;
}

TTileLayout TForm1::Layout() {
  if (rbPanoJs->Checked()) return tlPanoJs;
  if (rbNone->Checked()) return tlNone;
  if (rbOpenZoom->Checked()) return tlOpenZoom;
  if (rbDeepZoom->Checked()) return tlDeepZoom;
  return tlNone;
}

bool TForm1::RawFormatSelected() { return rb0->Checked(); }
bool TForm1::JpgFormatSelected() { return rb1->Checked(); }
bool TForm1::PngFormatSelected() { return rb2->Checked(); }

std::string TForm1::TileSizeText() { return edtTX->Text(); }

void TForm1::SetTileSizeValue(Integer Value) { edtTX->SetValue(Value); }

// As typed: text still being typed is not bounded yet, the run bounds it.
Integer TForm1::QualityValue() { return edtQuality->Value().AsInteger(); }

Integer TForm1::FilterIndex() { return cbScaling->ItemIndex(); }

std::string TForm1::InputPath() { return cxLabel1->Hint(); }
std::string TForm1::InputName() { return cxLabel1->Caption(); }
std::string TForm1::OutputFolder() { return cxLabel2->Caption(); }

std::string TForm1::StatusText() { return FStatusText; }

void TForm1::SetStatusText(const std::string& Text) {
  FStatusText = Text;
  Stat1->SetSimpleText(FitStatus(Text));
}

namespace {

// Path within MaxWidth as Width measures it: its first folder, as much of
// the folders after it as fits, "..." and its last name whole (which stays
// whole even when the rest alone is wider): the name says what the text is
// about, the folders where.
// The longest start of Text, at least Least characters, that Fits with Tail
// after it: Text's start and Tail.
template <class TWidth>
std::string LongestStartThatFits(const std::string& Text, size_t Least, const std::string& Tail, int MaxWidth,
                                 const TWidth& Width) {
  size_t low = Least, high = Text.size();
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (Width(Text.substr(0, mid) + Tail) <= MaxWidth)
      low = mid;
    else
      high = mid - 1;
  }
  return Text.substr(0, low) + Tail;
}

template <class TWidth>
std::string ShortenPathMiddle(const std::string& Path, int MaxWidth, const TWidth& Width) {
  const size_t slash = Path.find_last_of('/');
  if (slash == std::string::npos || slash == 0 || Width(Path) <= MaxWidth) return Path;
  // The first folder stays, however little room there is ("/tmp/").
  const size_t second = Path.find('/', 1);
  if (second == std::string::npos || second >= slash) return Path;
  return LongestStartThatFits(Path.substr(0, slash), second + 1, "..." + Path.substr(slash), MaxWidth, Width);
}

}  // namespace

std::vector<TForm1::TTextSpan> TForm1::PathsIn(const std::string& Text, const std::vector<std::string>& Folders) {
  std::vector<TTextSpan> paths;
  for (size_t open = Text.find('"'); open != std::string::npos && open + 1 < Text.size();
       open = Text.find('"', open + 1)) {
    const size_t at = open + 1;
    if (Text[at] != '/' && Text.compare(at, 2, "./") != 0) continue;
    // A folder the program knows (the output folder, the input's) is
    // taken whole, whatever it holds; the path's end is the first quote
    // after it that nothing of a name follows.
    size_t from = at;
    for (const std::string& folder : Folders)
      if (!folder.empty() && Text.compare(at, folder.size(), folder) == 0) from = std::max(from, at + folder.size());
    size_t close = Text.find('"', from);
    while (close != std::string::npos && close + 1 < Text.size() &&
           std::string_view(" .,:;)").find(Text[close + 1]) == std::string_view::npos)
      close = Text.find('"', close + 1);
    if (close == std::string::npos) break;
    paths.push_back({at, close - at});
    open = close;
  }
  return paths;
}

// The bar shows one line: a text wider than it shows with the paths quoted
// in it shortened in their middle ("..."), longest first, as far as that
// takes, so its words, the file names and what follows them all show; what
// is still too wide loses the end of its words before the elapsed time,
// which stays.
std::string TForm1::FitStatus(const std::string& Text) {
  if (!Stat1->HandleAllocated()) return Text;
  const win::HDC dc = win::GetDC(Stat1->Handle());
  const win::HGDIOBJ font = win::SelectObject(dc, Stat1->Font()->Handle());
  const auto width = [dc](const std::string& s) {
    win::SIZE size{};
    win::GetTextExtentPoint32A(dc, s.c_str(), int(s.size()), &size);
    return int(size.cx);
  };
  // The simple part's text lies 2 pixels inside each of its edges.
  const int room = Stat1->ClientWidth() - 4 - StatusMargin;
  std::string fitted = Text;
  if (width(fitted) > room) {
    const std::vector<std::string> folders = {cxLabel2->Caption(), rtl::ExtractFilePath(cxLabel1->Hint()),
                                              FEngine->OutputDir()};
    std::vector<TTextSpan> paths = PathsIn(Text, folders);
    std::sort(paths.begin(), paths.end(), [](const TTextSpan& a, const TTextSpan& b) { return a.Size > b.Size; });
    for (const TTextSpan& span : paths) {
      const int excess = width(fitted) - room;
      if (excess <= 0) break;
      // Found by its text: a longer one shortened before it moved it.
      const std::string path = Text.substr(span.At, span.Size);
      const size_t at = fitted.find('"' + path + '"');
      if (at == std::string::npos) continue;
      const std::string shorter = ShortenPathMiddle(path, std::max(0, width(path) - excess), width);
      fitted.replace(at + 1, path.size(), shorter);
    }
    // Still too wide: the words before the elapsed time give way.
    if (width(fitted) > room) {
      const size_t elapsed = fitted.rfind(". Elapsed time : ");
      const std::string tail = "..." + (elapsed == std::string::npos ? std::string() : fitted.substr(elapsed + 1));
      const std::string head = fitted.substr(0, elapsed == std::string::npos ? fitted.size() : elapsed);
      fitted = LongestStartThatFits(head, 0, tail, room, width);
    }
  }
  win::SelectObject(dc, font);
  win::ReleaseDC(Stat1->Handle(), dc);
  return fitted;
}

void TForm1::SetProgressMax(Integer Bar, Integer Value) { ProgressBar(Bar)->SetMax(Value); }

void TForm1::SetProgressPosition(Integer Bar, Integer Value) { ProgressBar(Bar)->SetPosition(Value); }

Integer TForm1::ProgressPosition(Integer Bar) { return ProgressBar(Bar)->Position(); }

void TForm1::SetProgressVisible(Integer Bar, bool Visible) {
  if (gui::TControl* bar = ProgressBar(Bar)) bar->SetVisible(Visible);
}

void TForm1::SetControlEnabled(TTilingControl Control, bool Enabled) {
  switch (Control) {
    case tcInput: SpeedButton1->SetEnabled(Enabled); break;
    case tcSplit: btnTile->SetEnabled(Enabled); break;
    case tcStop: btnStop->SetEnabled(Enabled); break;
    case tcView: BtnView->SetEnabled(Enabled); break;
    case tcSettings:
      for (gui::TControl* control : SettingsControls()) control->SetEnabled(Enabled);
      break;
  }
}

// What the run takes its settings from: changed mid-run, they would apply
// to part of it (the output folder's button would even empty the folder on
// a cancel), so they are off while it goes.
std::vector<gui::TControl*> TForm1::SettingsControls() {
  return {edtTX,      rb0,      rb1,    rb2,        edtQuality,   cbScaling,
          rbOpenZoom, rbPanoJs, rbNone, rbDeepZoom, SpeedButton2, cxLabel2};
}

Int64 TForm1::Milliseconds() { return Int64(win::GetTickCount64()); }

void TForm1::SetScreenCursor(TScreenCursor Cursor) {
  gui::Screen->SetCursor(Cursor == scHourGlass ? gui::crHourGlass : gui::crDefault);
}

void TForm1::ProcessMessages() { gui::Application->ProcessMessages(); }

// ---------------------------------------------------------------- the unit

namespace {

constexpr rtl::TFieldEntry kFields[] = {
    rtl::Field<&TForm1::Label1>("Label1"),
    rtl::Field<&TForm1::OpenDialog1>("OpenDialog1"),
    rtl::Field<&TForm1::Stat1>("Stat1"),
    rtl::Field<&TForm1::btnTile>("btnTile"),
    rtl::Field<&TForm1::xpnl1>("xpnl1"),
    rtl::Field<&TForm1::lbl4>("lbl4"),
    rtl::Field<&TForm1::lbl1>("lbl1"),
    rtl::Field<&TForm1::lbl2>("lbl2"),
    rtl::Field<&TForm1::lblBits>("lblBits"),
    rtl::Field<&TForm1::xpnl2>("xpnl2"),
    rtl::Field<&TForm1::lbl5>("lbl5"),
    rtl::Field<&TForm1::edtTX>("edtTX"),
    rtl::Field<&TForm1::rb0>("rb0"),
    rtl::Field<&TForm1::rb1>("rb1"),
    rtl::Field<&TForm1::rb2>("rb2"),
    rtl::Field<&TForm1::cxLabel1>("cxLabel1"),
    rtl::Field<&TForm1::SpeedButton1>("SpeedButton1"),
    rtl::Field<&TForm1::btnAbout>("btnAbout"),
    rtl::Field<&TForm1::BtnView>("BtnView"),
    rtl::Field<&TForm1::cxLabel2>("cxLabel2"),
    rtl::Field<&TForm1::SpeedButton2>("SpeedButton2"),
    rtl::Field<&TForm1::Label2>("Label2"),
    rtl::Field<&TForm1::OutputFolder1>("OutputFolder1"),
    rtl::Field<&TForm1::Label3>("Label3"),
    rtl::Field<&TForm1::Label4>("Label4"),
    rtl::Field<&TForm1::Label5>("Label5"),
    rtl::Field<&TForm1::Label6>("Label6"),
    rtl::Field<&TForm1::xpPanel1>("xpPanel1"),
    rtl::Field<&TForm1::rbOpenZoom>("rbOpenZoom"),
    rtl::Field<&TForm1::rbPanoJs>("rbPanoJs"),
    rtl::Field<&TForm1::Label7>("Label7"),
    rtl::Field<&TForm1::edtQuality>("edtQuality"),
    rtl::Field<&TForm1::rbNone>("rbNone"),
    rtl::Field<&TForm1::xpPanel2>("xpPanel2"),
    rtl::Field<&TForm1::PBZL0>("PBZL0"),
    rtl::Field<&TForm1::PBZL1>("PBZL1"),
    rtl::Field<&TForm1::PBZL2>("PBZL2"),
    rtl::Field<&TForm1::PBZL3>("PBZL3"),
    rtl::Field<&TForm1::PBZL4>("PBZL4"),
    rtl::Field<&TForm1::PBZL5>("PBZL5"),
    rtl::Field<&TForm1::PBZL6>("PBZL6"),
    rtl::Field<&TForm1::PBZL7>("PBZL7"),
    rtl::Field<&TForm1::PBZL8>("PBZL8"),
    rtl::Field<&TForm1::PBZL9>("PBZL9"),
    rtl::Field<&TForm1::PBZL10>("PBZL10"),
    rtl::Field<&TForm1::btnStop>("btnStop"),
    rtl::Field<&TForm1::cbScaling>("cbScaling"),
    rtl::Field<&TForm1::Label8>("Label8"),
    rtl::Field<&TForm1::rbDeepZoom>("rbDeepZoom"),
};

constexpr rtl::TMethodEntry kMethods[] = {
    rtl::Method<&TForm1::SpeedButton1Click>("SpeedButton1Click"),
    rtl::Method<&TForm1::btnTileClick>("btnTileClick"),
    rtl::Method<&TForm1::SpeedButton2Click>("SpeedButton2Click"),
    rtl::Method<&TForm1::BtnViewClick>("BtnViewClick"),
    rtl::Method<&TForm1::btnAboutClick>("btnAboutClick"),
    rtl::Method<&TForm1::edtTXChange>("edtTXChange"),
    rtl::Method<&TForm1::rb2Click>("rb2Click"),
    rtl::Method<&TForm1::rbPanoJsClick>("rbPanoJsClick"),
    rtl::Method<&TForm1::btnStopClick>("btnStopClick"),
    rtl::Method<&TForm1::FormCloseQuery>("FormCloseQuery"),
    rtl::Method<&TForm1::cxLabel2DblClick>("cxLabel2DblClick"),
};

}  // namespace

void InitializeMain() {
  rtl::RegisterFields(TForm1::StaticClass(), kFields);
  rtl::RegisterMethods(TForm1::StaticClass(), kMethods);
  rtl::RegisterClass(&TForm1::StaticClass());
}

void FinalizeMain() {}

}  // namespace app
