// The editor suite's stand-alone radio button. So far it is the framework's
// radio button with the suite's published Transparent flag: checking one
// clears the others of the same parent, and a user's click checks it and
// runs OnClick.
#pragma once

#include "platform/framework/StdCtrls.h"

namespace editors {

class TcxRadioButton : public gui::TRadioButton {
  RTL_DECLARE_CLASS(TcxRadioButton, gui::TRadioButton)
 public:
  explicit TcxRadioButton(rtl::TComponent* AOwner) : gui::TRadioButton(AOwner) {}
  // Shows the parent's background around the glyph and caption.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

 private:
  bool FTransparent = false;
};

// Registers the class and its properties for form descriptions.
void InitializecxRadioGroup();

}  // namespace editors
