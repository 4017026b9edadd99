// The application object: modal forms opened from running handlers,
// exceptions reaching HandleException, closing, Run and Terminate, timers,
// hints, the mouse entering and leaving controls.
#include "FrameworkTestSupport.h"

#include "platform/framework/ExtCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Timers.h"

namespace fwtest {
namespace {

using namespace gui;

// Forms without descriptions are made with CreateNew.
class TDialogForm : public TForm {
  RTL_DECLARE_CLASS(TDialogForm, TForm)
 public:
  explicit TDialogForm(rtl::TComponent* AOwner) : TForm(AOwner, CreateNew) {}
  TTestControl* Ok = nullptr;
  bool AllowClose = true;
  int Queries = 0;
  void OkClick(rtl::TObject*) { SetModalResult(mrOk); }
  void Query(rtl::TObject*, bool& CanClose) {
    ++Queries;
    CanClose = AllowClose;
  }
};
RTL_IMPLEMENT_CLASS(TDialogForm)

class TMainForm : public TForm {
  RTL_DECLARE_CLASS(TMainForm, TForm)
 public:
  explicit TMainForm(rtl::TComponent* AOwner) : TForm(AOwner, CreateNew) {}
  TDialogForm* Dialog = nullptr;
  TModalResult Result = -1;
  bool MainStillEnabledInside = true;
  int Clicks = 0;
  void OpenDialog(rtl::TObject*) {
    ++Clicks;
    MainStillEnabledInside = true;
    Result = Dialog->ShowModal();
  }
  void Raise(rtl::TObject*) { throw rtl::EConvertError("Bad value"); }
  void RaiseAbort(rtl::TObject*) { rtl::Abort(); }
  void RaiseStd(rtl::TObject*) { throw std::runtime_error("Plain failure!"); }
};
RTL_IMPLEMENT_CLASS(TMainForm)

TEST_F(FrameworkTest, ModalFormOpenedFromARunningHandlerReturnsItsModalResult) {
  TMainForm* main = nullptr;
  Application->CreateForm(main);
  ASSERT_EQ(Application->MainForm(), main);  // the first form made becomes the main form
  main->SetBoundsRect(Bounds(50, 50, 400, 300));
  TTestControl* open = NewControl(main, "Open", Bounds(10, 10, 80, 25));
  open->SetOnClick(rtl::TNotifyEvent(main, &TMainForm::OpenDialog));
  Application->CreateForm(main->Dialog);
  EXPECT_EQ(Application->MainForm(), main);
  main->Dialog->SetBoundsRect(Bounds(0, 0, 200, 120));
  main->Dialog->SetBorderStyle(bsDialog);
  main->Dialog->SetPosition(poMainFormCenter);
  main->Dialog->Ok = NewControl(main->Dialog, "Ok", Bounds(20, 20, 80, 25));
  main->Dialog->Ok->SetOnClick(rtl::TNotifyEvent(main->Dialog, &TDialogForm::OkClick));
  main->Dialog->SetOnCloseQuery(TCloseQueryEvent(main->Dialog, &TDialogForm::Query));
  main->Show();
  Settle();

  // When the dialog shows, the test (as a user would) clicks its button.
  std::vector<std::string> shown;
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
    shown.push_back(cls);
    if (cls != "TDialogForm") return;
    main->MainStillEnabledInside = win::IsWindowEnabled(main->Handle()) != 0;
    Display->InjectAfter(5);
    const win::POINT p = At(main->Dialog->Ok, 5, 5);
    Display->InjectClick(p.x, p.y);
    Display->InjectAfter(0);
    (void)id;
  });
  Click(open);  // the click handler runs inside ProcessMessages and opens the dialog
  EXPECT_EQ(main->Clicks, 1);
  EXPECT_EQ(main->Result, mrOk);
  EXPECT_EQ(shown, std::vector<std::string>{"TDialogForm"});
  EXPECT_FALSE(main->MainStillEnabledInside);  // other windows are disabled while it shows
  EXPECT_TRUE(win::IsWindowEnabled(main->Handle()));
  EXPECT_FALSE(main->Dialog->Visible());
  EXPECT_EQ(main->Dialog->Queries, 1);
  // Centred on the main form.
  EXPECT_EQ(main->Dialog->Left(), 50 + (400 - 200) / 2);
  EXPECT_EQ(main->Dialog->Top(), 50 + (300 - 120) / 2);
  EXPECT_EQ(win::GetActiveWindow(), main->Handle());

  // A close query that refuses keeps the dialog open until it agrees;
  // Close on a modal form means mrCancel.
  main->Dialog->AllowClose = false;
  int tries = 0;
  Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != "TDialogForm") return;
    Display->InjectAfter(win::GetDoubleClickTime() + 5);  // not a double click with the first
    const win::POINT p = At(main->Dialog->Ok, 5, 5);
    Display->InjectClick(p.x, p.y);
    Display->InjectAfter(0);
  });
  main->Dialog->SetOnShow(rtl::TNotifyEvent(main, &TMainForm::RaiseAbort));  // silent
  TTimer* agree = rtl::Create<TTimer>(main);
  agree->SetInterval(1000);  // after the click
  struct TAgree : rtl::TObject {
    TDialogForm* D;
    int* Tries;
    void Tick(rtl::TObject*) {
      if (++*Tries == 2) {
        D->AllowClose = true;
        D->Close();
      }
    }
  } agreer;
  agreer.D = main->Dialog;
  agreer.Tries = &tries;
  agree->SetOnTimer(rtl::TNotifyEvent(&agreer, &TAgree::Tick));
  EXPECT_EQ(main->Dialog->ShowModal(), mrCancel);
  EXPECT_GE(main->Dialog->Queries, 3);
  EXPECT_TRUE(gBoxes.empty());
  agree->Free();
  main->Free();
}

// A close request that arrives while the modal form is being shown (its
// window appearing, its OnShow) ends the modal showing instead of being lost.
TEST_F(FrameworkTest, ACloseRequestWhileAModalFormShowsEndsIt) {
  auto* main = NewForm<TMainForm>("Main");
  main->Show();
  Settle();
  main->Dialog = NewForm<TDialogForm>("Dialog");
  main->Dialog->SetBoundsRect(Bounds(0, 0, 200, 120));
  main->Dialog->Ok = NewControl(main->Dialog, "Ok", Bounds(20, 20, 80, 25));
  // Were the request lost, a later click finds no result yet and ends the
  // showing with OK.
  struct TProbe : rtl::TObject {
    TDialogForm* D = nullptr;
    bool Lost = false;
    void Click(rtl::TObject*) {
      Lost = D->ModalResult() == mrNone;
      if (Lost) D->SetModalResult(mrOk);
    }
  } probe;
  probe.D = main->Dialog;
  main->Dialog->Ok->SetOnClick(rtl::TNotifyEvent(&probe, &TProbe::Click));
  Display->SetShowHook([&](win::display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != "TDialogForm") return;
    main->Dialog->Close();
    Display->InjectAfter(5);
    const win::POINT p = At(main->Dialog->Ok, 5, 5);
    Display->InjectClick(p.x, p.y);
    Display->InjectAfter(0);
  });
  EXPECT_EQ(main->Dialog->ShowModal(), mrCancel);
  EXPECT_FALSE(probe.Lost);
  EXPECT_FALSE(main->Dialog->Visible());
  Display->SetShowHook(nullptr);
  Settle();
  main->Dialog->Free();
  main->Free();
}

TEST_F(FrameworkTest, HandlerExceptionsReachHandleExceptionWithTitleAndErrorIcon) {
  auto* main = NewForm<TMainForm>("Main");
  TTestControl* a = NewControl(main, "A", Bounds(10, 10, 60, 20));
  Application->SetTitle("Tesselor");
  main->Show();
  Settle();
  a->SetOnClick(rtl::TNotifyEvent(main, &TMainForm::Raise));
  Click(a);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].Text, "Bad value.");
  EXPECT_EQ(gBoxes[0].Caption, "Tesselor");
  EXPECT_EQ(gBoxes[0].Flags, kMessageBoxIconError);
  // The abort exception is silent; an exception of the standard library
  // shows its text (a final '!' gets no full stop).
  a->SetOnClick(rtl::TNotifyEvent(main, &TMainForm::RaiseAbort));
  Click(a);
  EXPECT_EQ(gBoxes.size(), 1u);
  a->SetOnClick(rtl::TNotifyEvent(main, &TMainForm::RaiseStd));
  Click(a);
  ASSERT_EQ(gBoxes.size(), 2u);
  EXPECT_EQ(gBoxes[1].Text, "Plain failure!");
  // With OnException set, the application shows nothing itself.
  struct TCatch : rtl::TObject {
    std::string Seen;
    void OnException(rtl::TObject* Sender, const rtl::Exception& E) {
      Seen = static_cast<TComponent*>(Sender)->Name() + ": " + E.ClassName() + " " + E.Message;
    }
  } catcher;
  Application->SetOnException(TExceptionEvent(&catcher, &TCatch::OnException));
  a->SetOnClick(rtl::TNotifyEvent(main, &TMainForm::Raise));
  Click(a);
  EXPECT_EQ(catcher.Seen, "A: EConvertError Bad value");
  EXPECT_EQ(gBoxes.size(), 2u);
  Application->SetOnException(nullptr);
  // The loop goes on after all of it.
  EXPECT_FALSE(Application->Terminated());
  main->Free();
}

TEST_F(FrameworkTest, RunShowsTheMainFormAndEndsWhenItCloses) {
  TMainForm* main = nullptr;
  Application->CreateForm(main);
  int shows = 0;
  Display->SetShowHook([&](win::display::TSurfaceId id, const std::string&, const std::string&) {
    ++shows;
    win::PostMessageA(win::HWND(id), win::WM_CLOSE, 0, 0);
  });
  Application->Run();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(Application->Terminated());
  // Without a main form Run returns at once.
  main->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
  Application->Run();
}

// A class whose form description is missing cannot be made.
class TUndescribedForm : public TForm {
  RTL_DECLARE_CLASS(TUndescribedForm, TForm)
 public:
  explicit TUndescribedForm(rtl::TComponent* AOwner) : TForm(AOwner) {}
};
RTL_IMPLEMENT_CLASS(TUndescribedForm)

TEST_F(FrameworkTest, CreateFormWithoutADescriptionRaisesAndLeavesNothing) {
  TUndescribedForm* form = reinterpret_cast<TUndescribedForm*>(1);
  try {
    Application->CreateForm(form);
    FAIL() << "no exception";
  } catch (const rtl::EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource TUndescribedForm not found");
  }
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
  EXPECT_EQ(Screen->CustomFormCount(), 0);
}

// A change of the international settings, broadcast to every top-level
// window, reloads the format settings while UpdateFormatSettings is set.
TEST_F(FrameworkTest, IntlSettingsChangeReloadsTheFormatSettings) {
  rtl::TFinally restore([] {
    win::ResetLocaleInfo();
    rtl::ResetFormatSettings();
    Application->SetUpdateFormatSettings(true);
  });
  Application->Handle();
  win::SetLocaleInfoA(win::LOCALE_USER_DEFAULT, win::LOCALE_SDATE, "-");
  char intl[] = "intl", windows[] = "windows";
  struct {
    bool update;
    win::WPARAM wParam;
    char* section;
    char separator;
  } cases[] = {
      {true, 0, windows, '/'},
      {true, 1, intl, '/'},
      {true, 0, nullptr, '/'},
      {false, 0, intl, '/'},
      {true, 0, intl, '-'},
  };
  for (const auto& c : cases) {
    rtl::ResetFormatSettings();
    Application->SetUpdateFormatSettings(c.update);
    win::SendMessageA(win::HWND_BROADCAST, win::WM_WININICHANGE, c.wParam, win::LPARAM(c.section));
    EXPECT_EQ(rtl::FormatSettings.DateSeparator, c.separator) << (c.section ? c.section : "null") << c.update;
  }
}

}  // namespace
}  // namespace fwtest
