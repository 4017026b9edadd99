#include "editors/foundation/cxLookAndFeels.h"

#include <vector>

#include "editors/foundation/dxOffice11.h"
#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxSystemPaletteChangedNotifier)

const rtl::TTypeInfo* TypeInfoOf(TcxLookAndFeelKind) {
  static constexpr const char* kNames[] = {"lfFlat", "lfStandard", "lfUltraFlat", "lfOffice11"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxLookAndFeelKind", kNames);
  return &kInfo;
}

// One hidden window for the whole process hears WM_SYSCOLORCHANGE and tells
// the notifiers; the first notifier makes it and the last one frees it.
class TcxSystemPaletteChangedListener : public rtl::TObject {
 public:
  std::vector<TcxSystemPaletteChangedNotifier*> Primary, Others;

  void Add(TcxSystemPaletteChangedNotifier* N) { (N->IsPrimary() ? Primary : Others).push_back(N); }
  void Remove(TcxSystemPaletteChangedNotifier* N) {
    std::erase(Primary, N);
    std::erase(Others, N);
  }

 protected:
  void Construct() override {
    rtl::TObject::Construct();
    AddOffice11ColorsUser();
    FWindow = gui::AllocateHWnd(win::TWndMethod(this, &TcxSystemPaletteChangedListener::WndProc));
  }
  void Destruct() override {
    gui::DeallocateHWnd(FWindow);
    RemoveOffice11ColorsUser();
    rtl::TObject::Destruct();
  }

 private:
  // Every message goes on to the default procedure, also when telling the
  // notifiers fails.
  void WndProc(rtl::TMessage& Message) {
    rtl::TFinally pass(
        [&] { Message.Result = win::DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam); });
    if (Message.Msg == win::WM_SYSCOLORCHANGE) DoChange();
  }
  // The colour set first, then the primary notifiers and then the others,
  // each list from its last member to its first.
  void DoChange() {
    UpdateOffice11Colors();
    for (auto* list : {&Primary, &Others})
      for (size_t i = list->size(); i-- > 0;)
        if (i < list->size()) (*list)[i]->DoChanged();
  }

  win::HWND FWindow = nullptr;
};

namespace {
TcxSystemPaletteChangedListener* gListener = nullptr;
int gListenerUsers = 0;

TcxSystemPaletteChangedListener* AcquirePaletteListener() {
  if (gListenerUsers++ == 0) gListener = rtl::Create<TcxSystemPaletteChangedListener>();
  return gListener;
}

void ReleasePaletteListener() {
  if (--gListenerUsers == 0) rtl::FreeAndNil(gListener);
}
}  // namespace

bool PaletteListenerExists() { return gListener != nullptr; }

void TcxSystemPaletteChangedNotifier::Construct() {
  inherited::Construct();
  AcquirePaletteListener()->Add(this);
}

void TcxSystemPaletteChangedNotifier::Destruct() {
  gListener->Remove(this);
  ReleasePaletteListener();
  inherited::Destruct();
}

void TcxSystemPaletteChangedNotifier::DoChanged() {
  if (OnChanged) OnChanged(this);
}

}  // namespace editors
