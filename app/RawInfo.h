// The raw-size dialog: a headerless RAW file carries no size, so the user
// enters a width, a height and a depth; the dialog derives the other side
// from the one typed and accepts only a size whose pixel count the file
// holds. Created once at start-up and reused for every RAW file.
#pragma once

#include "controls/JvgSpeedButton.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace app {

using rtl::Int64;
using rtl::Integer;

class TFrmRawInfo : public gui::TForm {
  RTL_DECLARE_CLASS(TFrmRawInfo, gui::TForm)
 public:
  explicit TFrmRawInfo(rtl::TComponent* AOwner) : gui::TForm(AOwner) {}

  gui::TPanel* Panel1 = nullptr;
  gui::TLabel* lblSize = nullptr;
  gui::TLabel* Label2 = nullptr;
  gui::TLabel* lbl5 = nullptr;
  gui::TLabel* lbl3 = nullptr;
  gui::TLabel* lbl6 = nullptr;
  gui::TLabel* lbl13 = nullptr;
  controls::TJvgSpeedButton* JvgSButton2 = nullptr;      // cancel
  controls::TJvgSpeedButton* JvgSpeedButton1 = nullptr;  // OK
  gui::TRadioButton* RB8bit = nullptr;
  gui::TRadioButton* RB16bit = nullptr;
  gui::TEdit* edWidth = nullptr;
  gui::TEdit* EdHeight = nullptr;

  // Called before each showing, with the file's size in bytes.
  void PrepareForFile(Int64 FileSize);
  // The pixels the file holds at the selected depth.
  Int64 ComputePixelCount() const;

  // The result: the accepted size (0 after cancel) and the depth.
  rtl::Cardinal RawWidth() const { return FRawWidth; }
  rtl::Cardinal RawHeight() const { return FRawHeight; }
  bool EightBit() const { return RB8bit->Checked(); }
  Int64 PixelCount() const { return FPixelCount; }

  // Handlers, bound by name from the form description.
  void EdWidthChange(rtl::TObject* Sender);
  void EdHeightChange(rtl::TObject* Sender);
  void edWidthEnter(rtl::TObject* Sender);
  void edWidthKeyDown(rtl::TObject* Sender, rtl::Word& Key, gui::TShiftState Shift);
  void RB8bitChange(rtl::TObject* Sender);
  void SpeedButton1Click(rtl::TObject* Sender);
  void SpeedButton2Click(rtl::TObject* Sender);

 private:
  // Fills the other edit when the number typed in From divides the pixel
  // count into a side below the limit.
  void DeriveOther(gui::TEdit* From, gui::TEdit* To);

  rtl::Cardinal FRawWidth = 0;
  rtl::Cardinal FRawHeight = 0;
  Int64 FFileSize = 0;
  Int64 FPixelCount = 0;
};

// Registers the dialog's class, fields and handlers.
void InitializeRawInfo();

}  // namespace app
