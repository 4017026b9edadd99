#include "app/RawInfo.h"

#include "app/MondrelUtils.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/dialogs/MessageBox.h"

namespace app {

RTL_IMPLEMENT_CLASS(app::TFrmRawInfo)

namespace {

constexpr Int64 MaxSide = 1000000;

// Message boxes carry the main window's title, as the program's others do.
std::string BoxTitle() {
  gui::TCustomForm* main = gui::Application->MainForm();
  return main ? main->Caption() : gui::Application->Title();
}

// The number in an edit; 0 when it holds none.
Int64 NumberIn(gui::TEdit* Edit) { return SafeStrToInt(Edit->Text()); }

bool IsEditingKey(rtl::Word Key) {
  switch (Key) {
    case 8: case 9: case 35: case 36: case 37: case 39: case 46: return true;
    default: return false;
  }
}

}  // namespace

Int64 TFrmRawInfo::ComputePixelCount() const { return FFileSize / (RB8bit->Checked() ? 3 : 6); }

void TFrmRawInfo::PrepareForFile(Int64 FileSize) {
  FFileSize = FileSize;
  lblSize->SetCaption(FormatThousands(FileSize));
  FPixelCount = ComputePixelCount();
  FRawHeight = 0;
  EdHeight->SetText("0");
  // A width left from the previous file is applied to this one.
  EdWidthChange(edWidth);
}

void TFrmRawInfo::DeriveOther(gui::TEdit* From, gui::TEdit* To) {
  Int64 n = NumberIn(From);
  if (n > MaxSide) {
    From->SetText("1000000");
    n = MaxSide;
  }
  if (n < 100 || FPixelCount % n != 0) return;
  const Int64 other = FPixelCount / n;
  if (other < MaxSide) To->SetText(std::to_string(other));
}

void TFrmRawInfo::EdWidthChange(rtl::TObject*) { DeriveOther(edWidth, EdHeight); }

void TFrmRawInfo::EdHeightChange(rtl::TObject*) { DeriveOther(EdHeight, edWidth); }

void TFrmRawInfo::edWidthEnter(rtl::TObject* Sender) {
  if (auto* edit = dynamic_cast<gui::TCustomEdit*>(Sender)) edit->SelectAll();
}

void TFrmRawInfo::edWidthKeyDown(rtl::TObject* Sender, rtl::Word& Key, gui::TShiftState) {
  const bool digit = (Key >= 48 && Key <= 57) || (Key >= 96 && Key <= 105);
  if (!digit && !IsEditingKey(Key)) {
    Key = 0;
    return;
  }
  // Seven digits are enough for any side: further digits only replace a
  // selection.
  auto* edit = dynamic_cast<gui::TCustomEdit*>(Sender);
  if (digit && edit && edit->Text().size() >= 7 && edit->SelLength() == 0) Key = 0;
}

void TFrmRawInfo::RB8bitChange(rtl::TObject*) {
  FPixelCount = ComputePixelCount();
  EdWidthChange(edWidth);
}

void TFrmRawInfo::SpeedButton1Click(rtl::TObject*) {
  const Int64 w = NumberIn(edWidth), h = NumberIn(EdHeight);
  // Sides come from edits of at most seven digits, so the product fits. A
  // file too short for one pixel matches a side of 0: the reader then says
  // "Height or Width = 0" rather than the dialog staying open without a word.
  if (w < 0 || h < 0 || w > MaxSide || h > MaxSide || w * h != FPixelCount) {
    // The dialog stays open; the user learns why.
    const bool eight = RB8bit->Checked();
    gui::Application->MessageBox(FormatThousands(w) + " x " + FormatThousands(h) + " pixels of " +
                                     (eight ? "8" : "16") + " bits per channel take " +
                                     FormatThousands(w * h * (eight ? 3 : 6)) + " bytes, but the file holds " +
                                     FormatThousands(FFileSize) + " bytes",
                                 BoxTitle(), win::MB_OK);
    return;
  }
  FRawWidth = rtl::Cardinal(w);
  FRawHeight = rtl::Cardinal(h);
  SetModalResult(gui::mrOk);
}

void TFrmRawInfo::SpeedButton2Click(rtl::TObject*) {
  FRawWidth = 0;
  FRawHeight = 0;
  SetModalResult(gui::mrCancel);
}

namespace {

constexpr rtl::TFieldEntry kFields[] = {
    rtl::Field<&TFrmRawInfo::Panel1>("Panel1"),
    rtl::Field<&TFrmRawInfo::lblSize>("lblSize"),
    rtl::Field<&TFrmRawInfo::Label2>("Label2"),
    rtl::Field<&TFrmRawInfo::lbl5>("lbl5"),
    rtl::Field<&TFrmRawInfo::lbl3>("lbl3"),
    rtl::Field<&TFrmRawInfo::lbl6>("lbl6"),
    rtl::Field<&TFrmRawInfo::lbl13>("lbl13"),
    rtl::Field<&TFrmRawInfo::JvgSButton2>("JvgSButton2"),
    rtl::Field<&TFrmRawInfo::JvgSpeedButton1>("JvgSpeedButton1"),
    rtl::Field<&TFrmRawInfo::RB8bit>("RB8bit"),
    rtl::Field<&TFrmRawInfo::RB16bit>("RB16bit"),
    rtl::Field<&TFrmRawInfo::edWidth>("edWidth"),
    rtl::Field<&TFrmRawInfo::EdHeight>("EdHeight"),
};

constexpr rtl::TMethodEntry kMethods[] = {
    rtl::Method<&TFrmRawInfo::EdWidthChange>("EdWidthChange"),
    rtl::Method<&TFrmRawInfo::EdHeightChange>("EdHeightChange"),
    rtl::Method<&TFrmRawInfo::edWidthEnter>("edWidthEnter"),
    rtl::Method<&TFrmRawInfo::edWidthKeyDown>("edWidthKeyDown"),
    rtl::Method<&TFrmRawInfo::RB8bitChange>("RB8bitChange"),
    rtl::Method<&TFrmRawInfo::SpeedButton1Click>("SpeedButton1Click"),
    rtl::Method<&TFrmRawInfo::SpeedButton2Click>("SpeedButton2Click"),
};

}  // namespace

void InitializeRawInfo() {
  rtl::RegisterFields(TFrmRawInfo::StaticClass(), kFields);
  rtl::RegisterMethods(TFrmRawInfo::StaticClass(), kMethods);
  rtl::RegisterClass(&TFrmRawInfo::StaticClass());
}

}  // namespace app
