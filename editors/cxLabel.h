// The editor suite's label: a windowed control showing its caption inside
// the suite's edit frame, on its style's colour. So far it holds what forms
// set on it: the border style and colour of its style, the alignment of its
// properties, AutoSize, and the hint and double-click of any control.
#pragma once

#include "editors/cxEdit.h"
#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Persistent.h"

namespace editors {

class TcxCustomLabel;

class TcxLabelProperties : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxLabelProperties, rtl::TPersistent)
 public:
  TcxEditAlignment* Alignment() const { return FAlignment; }
  void SetAlignment(TcxEditAlignment* Value) { FAlignment->Assign(Value); }

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  TcxEditAlignment* FAlignment = nullptr;
};

class TcxLabelEditStyle : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxLabelEditStyle, rtl::TPersistent)
 public:
  TcxEditBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TcxEditBorderStyle Value);
  gui::TColor Color() const { return FColor; }
  void SetColor(gui::TColor Value);
  void Assign(rtl::TPersistent* Source) override;
  TcxCustomLabel* Owner = nullptr;

 private:
  TcxEditBorderStyle FBorderStyle = ebsSingle;
  gui::TColor FColor = gui::clWindow;
};

class TcxCustomLabel : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TcxCustomLabel, gui::TCustomControl)
 public:
  explicit TcxCustomLabel(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TcxLabelProperties* Properties() const { return FProperties; }
  void SetProperties(TcxLabelProperties* Value);
  TcxLabelEditStyle* Style() const { return FStyle; }
  void SetStyle(TcxLabelEditStyle* Value) { FStyle->Assign(Value); }
  void Dispatch(gui::TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void Paint() override;

 private:
  void AdjustSize();
  void AlignmentChanged(rtl::TObject*) { Invalidate(); }
  bool FAutoSize = true;
  TcxLabelProperties* FProperties = nullptr;
  TcxLabelEditStyle* FStyle = nullptr;
};

class TcxLabel : public TcxCustomLabel {
  RTL_DECLARE_CLASS(TcxLabel, TcxCustomLabel)
 public:
  using TcxCustomLabel::TcxCustomLabel;
};

// Registers the classes and their properties for form descriptions.
void InitializecxLabel();

}  // namespace editors
