/*
 * Builds a skinned form of common controls and prints where its parts lie on the screen, so that
 * another program can find them. Class names are registered with the skin manager first, then the
 * controls are made and filled, and the form is shown before the track bar and up-down control get
 * adapters on their window handles. Measuring comes last, once the form has settled. A helper
 * component owned by the form keeps those adapters alive and reports page changes for as long as
 * the form exists.
 */
#include "tests/skin_demo/ControlsDemo.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acSpinWnd.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/support/FrameworkDemo.h"

namespace skindemo {

namespace {

// Owned by the form: the adapters given by hand to the controls no
// adapter list names (track bars and up-down controls, which dialogs get
// through their child mapping), freed with the form; and the page change
// told.
class TControlsDemoForm : public rtl::TComponent {
  RTL_DECLARE_CLASS(TControlsDemoForm, rtl::TComponent)
 public:
  explicit TControlsDemoForm(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  void PageChanged(rtl::TObject* Sender) {
    auto* pages = static_cast<gui::TPageControl*>(Sender);
    // With no active page there is no caption to read, so nothing is written.
    if (pages->ActivePage()) std::printf("PAGE %s\n", pages->ActivePage()->Caption().c_str());
    std::fflush(stdout);
  }
  // Plain pointers that this object owns: whatever is pushed here is freed in Destruct and must
  // not be freed elsewhere.
  std::vector<skin::TacMainWnd*> Adapters;

 protected:
  // Frees the adapters while this object is still whole, and empties the list so no freed pointer
  // stays in it, before the base class tears down the rest.
  void Destruct() override {
    for (skin::TacMainWnd* adapter : Adapters) adapter->Free();
    Adapters.clear();
    inherited::Destruct();
  }
};

// The form owns every control made here, whichever window it sits in; Parent only decides where it
// appears and what its bounds are relative to.
template <class T>
T* Add(gui::TForm* Form, gui::TWinControl* Parent, int Left, int Top, int Width, int Height) {
  T* control = rtl::Create<T>(Form);
  control->SetParent(Parent);
  control->SetBounds(Left, Top, Width, Height);
  return control;
}

void WritePart(const char* Name, win::RECT R) {
  std::printf("PART %s %d %d %d %d\n", Name, int(R.left), int(R.top), int(R.right - R.left), int(R.bottom - R.top));
}

void WriteWindow(const char* Name, win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  WritePart(Name, r);
}

// A rectangle of the window's client area on the screen.
win::RECT OnScreen(win::HWND Wnd, win::RECT R) {
  // ClientToScreen moves one point at a time, so both corners are converted. With the client
  // origin at (1010, 50), {0, 0, 100, 20} becomes {1010, 50, 1110, 70}.
  win::POINT corners[2] = {{R.left, R.top}, {R.right, R.bottom}};
  win::ClientToScreen(Wnd, &corners[0]);
  win::ClientToScreen(Wnd, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

void ShowControlsDemo(skin::TsSkinManager* Manager) {
  // The page control, list and tree views get their adapters from the
  // skin manager's lists.
  Manager->ThirdParty()->SetByIndex(skin::tpPageControl, "TPageControl");
  Manager->ThirdParty()->SetByIndex(skin::tpListView, "TListView");
  Manager->ThirdParty()->SetByIndex(skin::tpTreeView, "TTreeView");
  // One call after all three names are set, and before the form and its controls are made.
  Manager->UpdateThirdPartyLists(false);

  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetCaption("controls");
  form->SetBounds(1000, 16, 560, 460);
  // Owned by the form, so the form's destruction also reaches Destruct and the adapters.
  auto* demo = rtl::Create<TControlsDemoForm>(form);

  auto* pages = Add<gui::TPageControl>(form, form, 8, 8, 536, 300);
  gui::TTabSheet* sheets[2];
  const char* captions[2] = {"List", "Tree"};
  for (int i = 0; i < 2; ++i) {
    sheets[i] = rtl::Create<gui::TTabSheet>(form);
    sheets[i]->SetPageControl(pages);
    sheets[i]->SetCaption(captions[i]);
  }
  auto* list = Add<gui::TListView>(form, sheets[0], 8, 8, 500, 240);
  list->SetViewStyle(gui::vsReport);
  const std::pair<const char*, int> columns[] = {{"File", 220}, {"Size", 120}, {"Level", 100}};
  for (const auto& [caption, width] : columns) {
    gui::TListColumn* column = list->Columns()->Add();
    column->SetCaption(caption);
    column->SetWidth(width);
  }
  const char* rows[][3] = {{"photo.tif", "1 200 MB", "12"}, {"map.kro", "860 MB", "11"}, {"scan.raw", "96 MB", "9"}};
  for (const auto& row : rows) {
    gui::TListItem* item = list->Items()->Add();
    // The caption fills the first column and the subitems the following ones in order: "photo.tif"
    // under File, "1 200 MB" under Size, "12" under Level.
    item->SetCaption(row[0]);
    item->SubItems()->Add(row[1]);
    item->SubItems()->Add(row[2]);
  }
  auto* tree = Add<gui::TTreeView>(form, sheets[1], 8, 8, 500, 240);
  gui::TTreeNode* root = tree->Items()->Add(nullptr, "Pyramid");
  for (const char* level : {"Level 0", "Level 1", "Level 2"}) tree->Items()->AddChild(root, level);
  root->Expand(false);
  pages->SetActivePageIndex(0);
  // Attached after the first page is chosen, so that setup step writes no PAGE line.
  pages->SetOnChange(rtl::TNotifyEvent(demo, &TControlsDemoForm::PageChanged));

  auto* track = Add<gui::TTrackBar>(form, form, 8, 320, 320, 45);
  track->SetMax(10);
  track->SetFrequency(1);
  track->SetPosition(4);
  auto* spin = Add<gui::TUpDown>(form, form, 344, 320, 19, 31);

  rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  // The adapters take window handles, so they are made once the form is shown; storing them in the
  // helper ties their lifetime to the form.
  demo->Adapters.push_back(rtl::Create<skin::TacTrackWnd>(track->Handle(), true, "TRACKBAR", Manager, nullptr));
  demo->Adapters.push_back(rtl::Create<skin::TacSpinWnd>(spin->Handle(), true, "UPDOWNBTN", Manager, nullptr));
  testsupport::TFrameworkDemo::Settle(form->Handle());

  win::RECT r{};
  win::GetWindowRect(form->Handle(), &r);
  std::printf("CONTROLS %d %d %d %d\n", int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
  // The header as much of it as the list shows.
  win::RECT header{}, shown{};
  win::GetWindowRect(reinterpret_cast<win::HWND>(win::SendMessageA(list->Handle(), win::LVM_GETHEADER, 0, 0)), &header);
  win::GetClientRect(list->Handle(), &shown);
  // The header's rectangle is already in screen coordinates, while the client rectangle starts at
  // (0, 0); both must be in the same system before they are intersected.
  shown = OnScreen(list->Handle(), shown);
  win::IntersectRect(&header, &header, &shown);
  WritePart("header", header);
  WriteWindow("body", sheets[0]->Handle());
  win::RECT tab{};
  // Tab indexes start at zero, so 1 is the "Tree" tab. The rectangle comes back relative to the
  // page control's client area and is converted before printing.
  win::SendMessageA(pages->Handle(), win::TCM_GETITEMRECT, 1, win::LPARAM(&tab));
  WritePart("tab1", OnScreen(pages->Handle(), tab));
  WriteWindow("track", track->Handle());
  WriteWindow("spin", spin->Handle());
  // The lines above are only buffered until here, so they go out together.
  std::fflush(stdout);
}

}  // namespace skindemo

// Completes the RTL_DECLARE_CLASS in the class body; it stands outside the namespaces and so names
// the class in full.
RTL_IMPLEMENT_CLASS(skindemo::TControlsDemoForm)
