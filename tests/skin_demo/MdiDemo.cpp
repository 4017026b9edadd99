// The skin demo's MDI form: a skinned parent with a menu and two skinned
// documents in its client. Once shown it writes, one per line,
//
//   MDI <left> <top> <width> <height>            the parent's window
//   CHILD <caption> <left> <top> <width> <height> each document's window
//
// and a document closed (by its own title button or by the close button a
// maximized document shows in the parent's menu line) writes
// "CLOSE <caption>". Each document shows a swatch of its own colour
// (SwatchColours) under its label, so a screenshot tells them apart.
#include <cstdio>
#include <string>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Window.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin_demo/MdiDemo.h"
#include "tests/support/FrameworkDemo.h"

namespace skindemo {

namespace {

struct TDocuments : rtl::TObject {
  void Closed(rtl::TObject* Sender, gui::TCloseAction& Action) {
    std::printf("CLOSE %s\n", static_cast<gui::TForm*>(Sender)->Caption().c_str());
    std::fflush(stdout);
    Action = gui::caFree;
  }
};

void WriteWindow(const char* Kind, const std::string& Name, win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  std::printf("%s%s%s %d %d %d %d\n", Kind, Name.empty() ? "" : " ", Name.c_str(), int(r.left), int(r.top),
              int(r.right - r.left), int(r.bottom - r.top));
}

}  // namespace

void ShowMdiDemo(int Left, int Top) {
  static TDocuments documents;
  auto* parent = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  parent->SetFormStyle(gui::fsMDIForm);
  parent->SetCaption("Documents");
  parent->SetBounds(Left, Top, 560, 400);
  auto* menu = rtl::Create<gui::TMainMenu>(parent);
  for (const char* caption : {"&File", "&Window"}) {
    auto* item = rtl::Create<gui::TMenuItem>(menu);
    item->SetCaption(caption);
    auto* sub = rtl::Create<gui::TMenuItem>(menu);
    sub->SetCaption("New");
    item->Add(sub);
    menu->Items()->Add(item);
  }
  parent->SetMenu(menu);
  // The Window menu lists the documents.
  parent->SetWindowMenu(menu->Items()->Items(1));
  rtl::Create<skin::TsSkinProvider>(parent);
  parent->Show();
  testsupport::TFrameworkDemo::Settle(parent->Handle());
  gui::TForm* children[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto* child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    child->SetCaption("Document" + std::to_string(i + 1));
    auto* label = rtl::Create<gui::TLabel>(child);
    label->SetParent(child);
    label->SetBounds(12, 12, 180, 16);
    label->SetCaption("Document " + std::to_string(i + 1));
    auto* swatch = rtl::Create<gui::TImage>(child);
    swatch->SetParent(child);
    swatch->SetBounds(12, 36, SwatchSize, SwatchSize);
    gui::TBitmap* picture = swatch->Picture()->Bitmap();
    picture->SetSize(SwatchSize, SwatchSize);
    picture->Canvas()->Brush()->SetColor(SwatchColours[i]);
    picture->Canvas()->FillRect(gui::TRect{0, 0, SwatchSize, SwatchSize});
    child->SetOnClose(gui::TCloseEvent(&documents, &TDocuments::Closed));
    rtl::Create<skin::TsSkinProvider>(child);
    child->SetFormStyle(gui::fsMDIChild);
    child->SetBounds(12 + 150 * i, 12 + 40 * i, 220, 170);
    testsupport::TFrameworkDemo::Settle(child->Handle());
    children[i] = child;
  }
  WriteWindow("MDI", "", parent->Handle());
  for (gui::TForm* child : children) WriteWindow("CHILD", child->Caption(), child->Handle());
  std::fflush(stdout);
}

}  // namespace skindemo
