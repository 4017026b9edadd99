// The MDI companion of a skinned MDI parent form, and the skinned border of
// a control painted into its cached image.
//
// The companion puts the MDI client adapter on the form's client window
// while the form is skinned and takes it off otherwise; the client adapter
// asks it to have the form's menu line repainted when the arrangement of
// the children changes.
#pragma once

#include "platform/framework/Forms.h"
#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace skin {

class TsCommonData;
class TsSkinProvider;
class TacMDIWnd;

class TsMDIForm : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TsMDIForm, rtl::TPersistent)
 public:
  explicit TsMDIForm(TsSkinProvider* Provider);

  // Attaches the client adapter unless the form is designed or one is on.
  void ConnectClient();
  // A new adapter while the provider is skinned, none otherwise.
  void UpdateClientAdapter();
  void FreeClientAdapter();
  // Has the provider repaint its menu line.
  void RefreshMenuLine();

  gui::TCustomForm* Form() const { return FForm; }
  TacMDIWnd* ClientAdapter() const { return FClientAdapter; }
  TsSkinProvider* Provider() const { return FProvider; }

 protected:
  void Destruct() override;

 private:
  gui::TCustomForm* FForm = nullptr;
  TacMDIWnd* FClientAdapter = nullptr;
  TsSkinProvider* FProvider = nullptr;
};

// Paints the control's border from its section's border mask into R of its
// cached image (with the state), and with Width not 0 fills the strips
// between the mask's border and Width with the state's colour; Client comes
// back as R less the border (less Width when given), never inverted.
// Without a border mask only the strips of Width are filled, directly on
// DC, and Client is left as it was. With Width, a DC other than the
// cache's gets the border strips from the cache.
void PaintControlBorder(win::HDC DC, const win::RECT& R, rtl::Integer Width, win::RECT& Client, rtl::Integer State,
                        TsCommonData* Data);

}  // namespace skin
