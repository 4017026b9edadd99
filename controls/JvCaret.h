// Settings objects of the extended edits: a caret of the owner's own shape
// (a bitmap, a size, or the system's grey caret), made and destroyed with
// the system's caret as the owner gains and loses the focus; and a limit
// of a text's width in pixels for a font.
#pragma once

#include <string>

#include "controls/JvTypes.h"
#include "platform/framework/Controls.h"

namespace controls {

class TJvCaret : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TJvCaret, rtl::TPersistent)
 public:
  // Raises EJvLibException "TJvCaret: cannot be created without a valid
  // Owner" for a null owner.
  explicit TJvCaret(gui::TWinControl* Owner) : FOwnerControl(Owner), FOwnerAlive(Owner) {}

  gui::TBitmap* Bitmap() const { return FBitmap; }
  // Takes the picture and resets Width, Height and Gray.
  void SetBitmap(gui::TBitmap* Value);
  rtl::Integer Width() const { return FWidth; }
  void SetWidth(rtl::Integer Value);
  rtl::Integer Height() const { return FHeight; }
  void SetHeight(rtl::Integer Value);
  bool Gray() const { return FGray; }
  void SetGray(bool Value);
  // Nil once the owner is freed.
  gui::TWinControl* OwnerControl() const { return FOwnerAlive.Alive() ? FOwnerControl : nullptr; }
  rtl::TNotifyEvent OnChanged() const { return FOnChanged; }
  void SetOnChanged(const rtl::TNotifyEvent& Value) { FOnChanged = Value; }

  void HoldChanges() { ++FHeldChanges; }
  void ReleaseChanges();
  bool HasDefaultShape() const;
  bool HasBitmapShape() const;
  void CreateSystemCaret();
  void DestroySystemCaret();
  bool SystemCaretMade() const { return FSystemCaretMade; }
  void Assign(rtl::TPersistent* Source) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  virtual void NotifyChanged();

 private:
  bool OwnerFocusedAtRunTime() const;
  gui::TBitmap* FBitmap = nullptr;
  rtl::Integer FWidth = 0;
  rtl::Integer FHeight = 0;
  bool FGray = false;
  gui::TWinControl* FOwnerControl;
  // Settings made for a control may outlive it (a copy to assign from).
  rtl::TObjectWatch FOwnerAlive;
  rtl::Integer FHeldChanges = 0;
  bool FCaretChangePending = false;
  bool FSystemCaretMade = false;
  rtl::TNotifyEvent FOnChanged;
};

class TJvMaxPixel : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TJvMaxPixel, rtl::TPersistent)
 public:
  explicit TJvMaxPixel(gui::TControl* MeasureControl = nullptr)
      : FMeasureControl(MeasureControl), FMeasureAlive(MeasureControl) {}

  rtl::Integer Length() const { return FLength; }
  void SetLength(rtl::Integer Value);
  bool UseControlFont() const { return FUseControlFont; }
  void SetUseControlFont(bool Value);
  gui::TFont* Font() const { return FFont; }
  void SetFont(gui::TFont* Value);
  bool IsFontStored() const { return !FUseControlFont; }
  rtl::TNotifyEvent OnChanged() const { return FOnChanged; }
  void SetOnChanged(const rtl::TNotifyEvent& Value) { FOnChanged = Value; }

  // Cuts characters off the end of Text until it is no wider than Length
  // pixels (0: no limit); true when the text was wider than that.
  bool FitText(std::string& Text, gui::TFont* ControlFont);
  // From another limit: its length, font choice and font.
  void Assign(rtl::TPersistent* Source) override;

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void NotifyChanged();

 private:
  void FontChanged(rtl::TObject* Sender) { (void)Sender, NotifyChanged(); }
  rtl::Integer FLength = 0;
  bool FUseControlFont = true;
  gui::TFont* FFont = nullptr;
  gui::TControl* FMeasureControl;
  // The limit may outlive the control it measures with.
  rtl::TObjectWatch FMeasureAlive;
  rtl::TNotifyEvent FOnChanged;
};

void InitializeJvCaret();
void FinalizeJvCaret();

}  // namespace controls
