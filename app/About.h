// The about box: the product's name and version, its icon and a link to its
// web page. Created at start-up and shown modally by the main window.
#pragma once

#include <string>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace app {

// The page the about box's link opens.
constexpr const char* ProductPage = "https://tesselor.example/";

// The shell's "open" action on a file, folder or address, owned by the
// application window, without parameters or folder, shown hidden. False
// when no program could be started to open it (or the opener failed).
bool ShellOpen(const std::string& Target);

class TForm2 : public gui::TForm {
  RTL_DECLARE_CLASS(TForm2, gui::TForm)
 public:
  explicit TForm2(rtl::TComponent* AOwner) : gui::TForm(AOwner) {}

  gui::TLabel* Label1 = nullptr;  // product name
  gui::TLabel* lbl1 = nullptr;    // version
  gui::TImage* Image1 = nullptr;  // icon
  gui::TLabel* lbl4 = nullptr;    // link

  void lbl4Click(rtl::TObject* Sender);
  void lbl4MouseEnter(rtl::TObject* Sender);
  void lbl4MouseLeave(rtl::TObject* Sender);
};

void InitializeAbout();

}  // namespace app
