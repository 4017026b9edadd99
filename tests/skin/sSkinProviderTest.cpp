// The form skin provider on the headless display: construction and its
// refusals, the window method taken over and given back, the skin commands
// (answered, swallowed, and the removal that gives the form its plain look
// back), the frame geometry per border style against the platform's
// metrics, the pixels of the form image, and the skin editor's handshake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sSystemMenu.h"
#include "support/ExternalTool.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinTestSupport.h"
#include "support/FreeOnEvent.h"

namespace {

using skin::TsSkinProvider;

// Colours of the fixture skin, as RGB values (0xRRGGBB on the screen).
// The form's face is the same in both states: an activation repaints the
// frame, not the client area.
constexpr uint32_t FormRGB = 0x00C000, FormHotRGB = FormRGB;
constexpr uint32_t TitleRGB = 0x000080, TitleHotRGB = 0x0000FF;
constexpr uint32_t MenuLineRGB = 0x808080;
constexpr uint32_t BorderRGB = 0x402000, BorderHotRGB = 0x804000;
constexpr uint32_t GripRGB = 0xFF0000;
// The glow of an active caption's text.
constexpr uint32_t GlowRGB = 0xFF8000;

// Framework colours are 0x00BBGGRR.
std::string SkinColor(uint32_t Rgb) {
  return std::to_string(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

// A skin with a form section (two states, a three-pixel border image of one
// frame per state), a title section, a menu line and a grip; its pictures
// drawn by ImageMagick.
class TFormSkin {
 public:
  TFormSkin() {
    const std::string dir = Folder / "Forms/";
    rtl::ForceDirectories(dir);
    // Two 8 x 8 frames: a 3-pixel ring, the middle left transparent.
    testsupport::RunTool("convert", "imagemagick",
                         "-size 16x8 xc:'#FF00FF' -fill '#" + Hex(BorderRGB) + "' -draw 'rectangle 0,0 7,7' -fill "
                         "'#" + Hex(BorderHotRGB) + "' -draw 'rectangle 8,0 15,7' -fill '#FF00FF' -draw "
                         "'rectangle 3,3 4,4' -draw 'rectangle 11,3 12,4' BMP3:" + dir + "BORDER.BMP");
    // A 12 x 12 grip: its bottom-right half square, the rest transparent.
    testsupport::RunTool("convert", "imagemagick",
                         "-size 12x12 xc:'#FF00FF' -fill '#" + Hex(GripRGB) + "' -draw 'rectangle 6,6 11,11' BMP3:" +
                             dir + "GRIP.BMP");
    testsupport::WriteFileBytes(
        dir + "Options.dat",
        "[GLOBALINFO]\nVERSION=7.31\nCOLOR=" + SkinColor(FormRGB) + "\nGRIPIMAGE=!GRIP.BMP!1!0!2\n"
        "[FORM]\nSTATES=2\nCOLOR=" + SkinColor(FormRGB) + "\nHOTCOLOR=" + SkinColor(FormHotRGB) +
            "\nBORDERSMASK=!BORDER.BMP!2!0!0!3!3!3!3!1\n"
            "[FORMTITLE]\nSTATES=2\nCOLOR=" + SkinColor(TitleRGB) + "\nHOTCOLOR=" + SkinColor(TitleHotRGB) +
            "\nFONTCOLOR=16777215\nHOTFONTCOLOR=65535\nHGSIZE=3\nHGCOL=" + SkinColor(GlowRGB) + "\n"
            "[MENULINE]\nSTATES=1\nCOLOR=" + SkinColor(MenuLineRGB) + "\n");
    Manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
    // Only the forms a test gives a provider are skinned: none through
    // the dialog hook.
    Manager->SetSkinningRules(skin::TacSkinningRules{skin::srThirdParty});
    Manager->SetSkinDirectory(Folder.Path());
    Manager->SetSkinName("Forms");
  }
  static std::string Hex(uint32_t Rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", Rgb);
    return text;
  }

  testsupport::ScratchFolder Folder;
  rtl::TOwnedPtr<skin::TsSkinManager> Manager;
};

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

using skintest::TShot;

using TTrace = skintest::TMessageTrace;

gui::TForm* NewForm(gui::TFormBorderStyle Border = gui::bsSizeable) {
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBorderStyle(Border);
  form->SetBounds(100, 80, 400, 300);
  form->SetCaption("Skinned");
  return form;
}

win::LRESULT Command(gui::TCustomForm* Form, skin::TSkinCommand Command, win::LPARAM LParam = 0) {
  return win::SendMessageA(Form->Handle(), skin::SkinCommandMessage, skin::SkinCommandWParam(Command), LParam);
}

// ---------------------------------------------------------------- construction

TEST(SkinProvider, RefusesOwnersThatAreNoForms) {
  auto owner = rtl::CreateOwned<rtl::TComponent>(nullptr);
  try {
    rtl::Create<TsSkinProvider>(owner.get());
    ADD_FAILURE() << "made on a plain component";
  } catch (const rtl::EAbort& e) {
    EXPECT_EQ(e.Message, "TsSkinProvider component may be used with forms only!");
  }
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(SkinProvider, AFormBeingDesignedTakesOneProvider) {
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  form->SetDesigning(true);
  auto* first = rtl::Create<TsSkinProvider>(form);
  // A designed form is never hooked.
  EXPECT_FALSE(form->WindowProc() == win::TWndMethod(first, &TsSkinProvider::FormWindowProc));
  try {
    rtl::Create<TsSkinProvider>(form);
    ADD_FAILURE() << "a second provider was made";
  } catch (const rtl::EAbort& e) {
    EXPECT_EQ(e.Message, "Only one instance of the TsSkinProvider component is allowed!");
  }
  EXPECT_EQ(form->ComponentCount(), 1);
  form->SetDesigning(false);
}

TEST(SkinProvider, ASecondRunTimeProviderStaysInert) {
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  form->HandleNeeded();
  auto* first = rtl::Create<TsSkinProvider>(form);
  auto* second = rtl::Create<TsSkinProvider>(form);
  EXPECT_FALSE(first->Inactive);
  EXPECT_TRUE(second->Inactive);
  EXPECT_TRUE(form->WindowProc() == win::TWndMethod(first, &TsSkinProvider::FormWindowProc));
  EXPECT_EQ(reinterpret_cast<skin::TacProviderLink*>(Command(form, skin::scGetProvider)),
            static_cast<skin::TacProviderLink*>(first));
}

// A value handed to a form goes to its first provider that is not being
// destroyed.
TEST(SkinProvider, AFormHandsAValueToItsFirstLiveProvider) {
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  form->HandleNeeded();
  EXPECT_EQ(skin::NotifySkinProvider(nullptr, 1), nullptr);
  rtl::Create<gui::TButton>(form);
  EXPECT_EQ(skin::NotifySkinProvider(form, 1), nullptr);
  auto* first = rtl::Create<TsSkinProvider>(form);
  auto* second = rtl::Create<TsSkinProvider>(form);
  EXPECT_EQ(skin::NotifySkinProvider(form, 1), static_cast<skin::TacProviderLink*>(first));
  first->Destroying();
  EXPECT_EQ(skin::NotifySkinProvider(form, 1), static_cast<skin::TacProviderLink*>(second));
}

TEST(SkinProvider, AProviderOfTheDialogHookIsReplaced) {
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  form->HandleNeeded();
  const win::TWndMethod own = form->WindowProc();
  TsSkinProvider* hooked = TsSkinProvider::CreateForHook(form);
  EXPECT_TRUE(hooked->InitPending);
  auto* later = rtl::Create<TsSkinProvider>(form);
  EXPECT_FALSE(later->Inactive);
  ASSERT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0), later);
  EXPECT_TRUE(form->WindowProc() == win::TWndMethod(later, &TsSkinProvider::FormWindowProc));
  later->Free();
  EXPECT_TRUE(form->WindowProc() == own);
}

// The program makes its own provider from one of the form's handlers while
// the dialog hook's provider is still waiting to start: the hook's one goes
// from inside its own message, the program's one skins the form.
struct TProviderFromHandler : rtl::TObject {
  explicit TProviderFromHandler(gui::TForm* F) : Form(F) {}
  gui::TForm* Form = nullptr;
  TsSkinProvider* Made = nullptr;
  int Calls = 0;
  void Make(rtl::TObject*) {
    ++Calls;
    if (!Made) Made = rtl::Create<TsSkinProvider>(Form);
  }
};

TEST(SkinProvider, AProviderMadeFromAHandlerReplacesTheHooksOneInItsMessage) {
  for (const char* event : {"resize", "show", "activate"}) {
    SCOPED_TRACE(event);
    TFormSkin skin;
    gui::TForm* form = NewForm();
    rtl::TFinally done([form] { form->Free(); });
    TProviderFromHandler act(form);
    const rtl::TNotifyEvent notify(&act, &TProviderFromHandler::Make);
    const std::string e = event;
    if (e == "resize") form->SetOnResize(notify);
    if (e == "show") form->SetOnShow(notify);
    if (e == "activate") form->SetOnActivate(notify);
    form->HandleNeeded();
    TsSkinProvider::CreateForHook(form);
    form->Show();
    if (e == "resize") form->SetBounds(90, 70, 420, 310);
    Pump();
    ASSERT_NE(act.Made, nullptr);
    // One provider is left working on the form: the program's, or (made
    // once the hook's had started) the hook's with the program's inert.
    TsSkinProvider* working = nullptr;
    for (rtl::Integer i = 0; i < form->ComponentCount(); ++i)
      if (auto* p = dynamic_cast<TsSkinProvider*>(form->Components(i)); p && !p->Inactive) {
        EXPECT_EQ(working, nullptr);
        working = p;
      }
    ASSERT_NE(working, nullptr);
    if (form->ComponentCount() == 1) EXPECT_EQ(working, act.Made);
    EXPECT_TRUE(form->WindowProc() == win::TWndMethod(working, &TsSkinProvider::FormWindowProc));
    form->SetBounds(100, 80, 380, 290);
    Pump();
    EXPECT_EQ(Command(form, skin::scIsSkinned), 1);
    form->SetOnResize({});
    form->SetOnShow({});
    form->SetOnActivate({});
  }
}

// The provider's object properties copied from another provider, and
// given their own values: the values arrive, or stay.
TEST(SkinProvider, ObjectPropertiesCopyFromAnotherProviderAndFromThemselves) {
  TFormSkin skin;
  gui::TForm* from = NewForm();
  gui::TForm* to = NewForm();
  rtl::TFinally done([&] {
    from->Free();
    to->Free();
  });
  auto* a = rtl::Create<TsSkinProvider>(from);
  auto* b = rtl::Create<TsSkinProvider>(to);
  a->AddedTitle()->SetText(" - added");
  a->AddedTitle()->Font()->SetSize(14);
  a->AddedTitle()->SetShowMainCaption(false);
  a->TitleIcon()->Glyph()->SetSize(16, 16);
  a->TitleIcon()->SetWidth(16);
  a->TitleIcon()->SetHeight(18);
  a->TitleButtons()->Add()->SetName("Pin");
  for (TsSkinProvider* target : {b, a}) {
    SCOPED_TRACE(target == a ? "from itself" : "from another");
    target->SetAddedTitle(a->AddedTitle());
    target->SetTitleIcon(a->TitleIcon());
    target->SetTitleButtons(a->TitleButtons());
    EXPECT_EQ(target->AddedTitle()->Text(), " - added");
    EXPECT_EQ(target->AddedTitle()->Font()->Size(), 14);
    EXPECT_FALSE(target->AddedTitle()->ShowMainCaption());
    EXPECT_EQ(target->TitleIcon()->Glyph()->Width(), 16);
    EXPECT_EQ(target->TitleIcon()->Width(), 16);
    EXPECT_EQ(target->TitleIcon()->Height(), 18);
    ASSERT_EQ(target->TitleButtons()->Count(), 1);
    EXPECT_EQ(target->TitleButtons()->Items(0)->Name(), "Pin");
  }
  // Copied, they are the target's own.
  EXPECT_NE(b->TitleIcon()->Glyph(), a->TitleIcon()->Glyph());
  EXPECT_NE(b->AddedTitle()->Font(), a->AddedTitle()->Font());
}

TEST(SkinProvider, FreedBeforeItsFormLeavesTheFormWorking) {
  TFormSkin skin;
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  const win::TWndMethod own = form->WindowProc();
  auto* provider = rtl::Create<TsSkinProvider>(form);
  form->Show();
  Pump();
  EXPECT_EQ(Command(form, skin::scIsSkinned), 1);
  provider->Free();
  EXPECT_TRUE(form->WindowProc() == own);
  EXPECT_EQ(Command(form, skin::scIsSkinned), 0);
  form->SetCaption("Plain again");
  form->SetBounds(120, 90, 300, 200);
  Pump();
  char text[32] = {};
  win::GetWindowTextA(form->Handle(), text, sizeof text);
  EXPECT_STREQ(text, "Plain again");
  EXPECT_EQ(form->ClientWidth(), 300 - 8);
}

// A component the provider owns, told that a control leaves the provider's
// components, may free that control or the provider: neither is read after
// (run it under the sanitizer).
TEST(SkinProvider, AComponentToldThatAControlLeavesMayFreeItOrTheProvider) {
  using testsupport::TFreesOnRemoval;
  TFormSkin skin;
  for (const bool freesProvider : {false, true}) {
    SCOPED_TRACE(freesProvider ? "frees the provider" : "frees the control");
    gui::TForm* form = NewForm();
    rtl::TFinally done([form] { form->Free(); });
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    auto* edit = rtl::Create<gui::TEdit>(provider);
    edit->SetParent(form);
    auto* freer = rtl::Create<TFreesOnRemoval>(provider);
    freer->Victim = freesProvider ? static_cast<rtl::TObject*>(provider) : edit;
    const rtl::TObjectWatch providerAlive(provider), editAlive(edit);
    provider->RemoveComponent(edit);
    EXPECT_FALSE(editAlive.Alive());
    EXPECT_EQ(providerAlive.Alive(), !freesProvider);
    Pump();
    EXPECT_EQ(Command(form, skin::scIsSkinned), freesProvider ? 0 : 1);
  }
}

// ---------------------------------------------------------------- commands

class SkinnedForm : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = NewForm();
    Label = rtl::Create<gui::TLabel>(Form);
    Label->SetParent(Form);
    Label->SetBounds(20, 20, 120, 16);
    Label->SetCaption("A label");
    Trace = rtl::CreateOwned<TTrace>();
    Form->HandleNeeded();
    Trace->Hook(Form);
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
    Trace->Commands.clear();
  }
  void TearDown() override {
    if (Form) Form->Free();
  }

  TFormSkin Skin;
  gui::TForm* Form = nullptr;
  gui::TLabel* Label = nullptr;
  rtl::TOwnedPtr<TTrace> Trace;
  TsSkinProvider* Provider = nullptr;
};

TEST_F(SkinnedForm, AnswersTheProvidersCommands) {
  EXPECT_EQ(Command(Form, skin::scIsSkinned), 1);
  EXPECT_EQ(reinterpret_cast<skin::TacProviderLink*>(Command(Form, skin::scGetProvider)),
            static_cast<skin::TacProviderLink*>(Provider));
  // The client area's place in the form image: frame 4, caption 19.
  EXPECT_EQ(Command(Form, skin::scGetClientOffset), win::LRESULT(win::MAKELONG(4, 23)));
  EXPECT_EQ(Command(Form, skin::scGetApplication), win::LRESULT(gui::Application));
  EXPECT_EQ(Trace->Commands, std::vector<uint16_t>{});
}

TEST_F(SkinnedForm, UnlistedCommandsReachTheFormOnlyWhileItIsNotSkinned) {
  for (uint16_t command : {uint16_t(5), uint16_t(12), uint16_t(55)})
    Command(Form, skin::TSkinCommand(command));
  EXPECT_TRUE(Trace->Commands.empty());
  Skin.Manager->SetActive(false);
  Pump();
  Trace->Commands.clear();
  Command(Form, skin::TSkinCommand(55));
  EXPECT_EQ(Trace->Commands, std::vector<uint16_t>{55});
}

TEST_F(SkinnedForm, TakesTheSystemMenuStyleWhileSkinned) {
  EXPECT_TRUE(Provider->HasSysMenuStyle);
  EXPECT_EQ(win::GetWindowLongA(Form->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  EXPECT_EQ(gui::ColorToRGB(Form->Color()), gui::ColorToRGB(gui::TColor(std::stoi(SkinColor(FormRGB)))));
}

TEST_F(SkinnedForm, RemovingTheSkinGivesThePlainFormBack) {
  Skin.Manager->SetActive(false);
  Pump();
  EXPECT_EQ(Command(Form, skin::scIsSkinned), 1);  // the provider still answers
  EXPECT_NE(win::GetWindowLongA(Form->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  EXPECT_EQ(Form->Color(), gui::clBtnFace);
  EXPECT_EQ(Label->Font()->Color(), gui::clWindowText);
  win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(win::GetWindowRgn(Form->Handle(), rgn), win::ERROR);
  win::DeleteObject(rgn);
  EXPECT_EQ(Provider->SkinData()->CacheBitmap->Width(), 0);

  // Pixel for pixel what the same form shows without a provider.
  win::RedrawWindow(Form->Handle(), nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  Pump();
  const TShot skinned(Form->Handle());
  Form->Free();
  Form = nullptr;
  gui::TForm* plain = NewForm();
  rtl::TFinally done([plain] { plain->Free(); });
  auto* label = rtl::Create<gui::TLabel>(plain);
  label->SetParent(plain);
  label->SetBounds(20, 20, 120, 16);
  label->SetCaption("A label");
  plain->Show();
  Pump();
  win::RedrawWindow(plain->Handle(), nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  Pump();
  const TShot unskinned(plain->Handle());
  ASSERT_EQ(skinned.Width, unskinned.Width);
  ASSERT_EQ(skinned.Height, unskinned.Height);
  size_t differing = 0;
  for (size_t i = 0; i < skinned.Pixels.size(); ++i) differing += skinned.Pixels[i] != unskinned.Pixels[i];
  EXPECT_EQ(differing, 0u);
}

TEST_F(SkinnedForm, RemovingTheSkinRedrawsThisFormOnly) {
  gui::TForm* other = NewForm();
  rtl::TFinally done([other] { other->Free(); });
  other->SetBounds(520, 80, 200, 150);
  other->Show();
  Pump();
  win::UpdateWindow(other->Handle());
  ASSERT_FALSE(win::GetUpdateRect(other->Handle(), nullptr, win::FALSE));
  Skin.Manager->SetActive(false);
  EXPECT_FALSE(win::GetUpdateRect(other->Handle(), nullptr, win::FALSE));
  EXPECT_TRUE(win::GetUpdateRect(Form->Handle(), nullptr, win::FALSE));
}

namespace changing {

TsSkinProvider* Changing = nullptr;
constexpr win::UINT WM_CHANGE_DONE = win::WM_USER + 1;

win::LRESULT Proc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == WM_CHANGE_DONE && Changing) Changing->ChangingSkin = false;
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace changing

TEST_F(SkinnedForm, HidingWaitsForASkinChangeWithMessagesHandled) {
  Skin.Manager->SetActive(false);
  Pump();
  // A skin change that the next message of the queue ends.
  static const bool registered = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = changing::Proc;
    wc.lpszClassName = "SkinChangeEnd";
    return win::RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  win::HWND helper = win::CreateWindowExA(0, "SkinChangeEnd", "", win::WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          nullptr, nullptr);
  rtl::TFinally done([helper] {
    win::DestroyWindow(helper);
    changing::Changing = nullptr;
  });
  changing::Changing = Provider;
  Provider->ChangingSkin = true;
  win::PostMessageA(helper, changing::WM_CHANGE_DONE, 0, 0);
  Form->Hide();
  EXPECT_FALSE(Provider->ChangingSkin);
  EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));

  // A change that never ends is waited for a bounded time only.
  const rtl::Integer limit = skin::SkinChangeWaitLimit;
  rtl::TFinally restore([limit] { skin::SkinChangeWaitLimit = limit; });
  skin::SkinChangeWaitLimit = 20;
  Form->Show();
  Pump();
  Provider->ChangingSkin = true;
  Form->Hide();
  EXPECT_TRUE(Provider->ChangingSkin);
  EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));
  Provider->ChangingSkin = false;
}

TEST_F(SkinnedForm, TaskbarPreviewRequestsGetNothing) {
  for (win::UINT request : {0x0323u, 0x0326u})
    EXPECT_EQ(win::SendMessageA(Form->Handle(), request, 0, win::MAKELPARAM(120, 90)), 0);
  EXPECT_EQ(Trace->Count(0x0323) + Trace->Count(0x0326), 0u);
}

TEST_F(SkinnedForm, TheRubberBandMovesAndSizesTheFormOnceAtTheEnd) {
  Provider->SetResizeMode(skin::rmBorder);
  rtl::TFinally reset([] { skin::ResizeMoving = skin::ResizeFirstMove = false; });
  // The band is drawn inverted on the screen: it is changed as the mouse
  // changes it, erased where it was and drawn where it goes, or its lines
  // stay on the screen after the end for the tests that follow.
  const auto MoveBand = [&](const auto& Change) {
    const auto draw = [&] {
      if (skin::ResizeMoving)
        Provider->DrawResizeFrame(skin::ResizeRect.left, skin::ResizeRect.top);
      else
        Provider->DrawResizeFrame(0, 0);
    };
    draw();
    Change();
    draw();
  };
  // Moving: the band follows the mouse, the form stays until the end.
  skin::ResizeMoving = true;
  Provider->BeginResizeFrame(150, 90);
  EXPECT_TRUE(skin::ResizeActive);
  MoveBand([] {
    skin::ResizeRect.left = 160;
    skin::ResizeRect.top = 120;
  });
  EXPECT_EQ(Form->Left(), 100);
  Provider->EndResizeFrame(0, 0);
  EXPECT_FALSE(skin::ResizeActive);
  EXPECT_EQ(Form->Left(), 160);
  EXPECT_EQ(Form->Top(), 120);
  EXPECT_EQ(Form->Width(), 400);
  // Sizing released before the band moved leaves the size alone.
  skin::ResizeMoving = false;
  skin::ResizeFirstMove = true;
  Provider->BeginResizeFrame(0, 0);
  MoveBand([] { skin::ResizeRect.right = skin::ResizeRect.left + 500; });
  Provider->EndResizeFrame(0, 0);
  EXPECT_EQ(Form->Width(), 400);
  EXPECT_FALSE(skin::ResizeFirstMove);
  // Otherwise the form takes the band's rectangle.
  Provider->BeginResizeFrame(0, 0);
  MoveBand([] {
    skin::ResizeRect.right = skin::ResizeRect.left + 500;
    skin::ResizeRect.bottom = skin::ResizeRect.top + 350;
  });
  Provider->EndResizeFrame(0, 0);
  EXPECT_EQ(Form->Width(), 500);
  EXPECT_EQ(Form->Height(), 350);
  // Other resize modes draw no band.
  Provider->SetResizeMode(skin::rmStandard);
  Provider->BeginResizeFrame(0, 0);
  EXPECT_FALSE(skin::ResizeActive);
}

// Another window taking the mouse from the band (a popup menu's loop does)
// ends it where it is: the band goes from the screen, the form stays as it
// was, and no later move of the mouse over the form changes it.
TEST_F(SkinnedForm, AnotherWindowTakingTheMouseEndsTheBandLeavingTheForm) {
  Provider->SetResizeMode(skin::rmBorder);
  rtl::TFinally reset([] { skin::ResizeMoving = skin::ResizeFirstMove = false; });
  gui::TForm* other = NewForm();
  other->SetBounds(600, 500, 120, 80);
  other->Show();
  Pump();
  win::display::THeadlessDisplay& display = win::display::Headless();
  const win::RECT before{Form->Left(), Form->Top(), Form->Width(), Form->Height()};
  const std::vector<uint32_t> screen = display.ReadScreen();
  for (const bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "sizing");
    skin::ResizeMoving = moving;
    win::SetCapture(Form->Handle());
    Provider->BeginResizeFrame(150, 90);
    ASSERT_TRUE(skin::ResizeActive);
    win::SetCapture(other->Handle());
    Pump();
    EXPECT_FALSE(skin::ResizeActive);
    EXPECT_EQ(win::GetCapture(), other->Handle());
    win::ReleaseCapture();
    display.InjectMouseMove(300, 200);
    Pump();
    EXPECT_EQ((win::RECT{Form->Left(), Form->Top(), Form->Width(), Form->Height()}), before);
    EXPECT_TRUE(display.ReadScreen() == screen) << "the band stays on the screen";
  }
  other->Free();
}

// ---------------------------------------------------------------- geometry

struct TGeometryCase {
  gui::TFormBorderStyle Border;
  bool Menu;
  int OffsetX, OffsetY, Caption, Header, ItemHeight, Lines;
};

// Frames: sizing 4 (SM_CXFRAME), fixed 3 (SM_CXDLGFRAME); captions 19
// (SM_CYCAPTION) and 16 (SM_CYSMCAPTION); a menu bar is SM_CYMENU 19 high,
// one line drawn as 18 rows. A dialog shows the system's menu bar but draws
// no menu line of its own.
const TGeometryCase GeometryCases[] = {
    {gui::bsSizeable, false, 4, 23, 19, 23, 0, 0},    {gui::bsSizeable, true, 4, 42, 19, 42, 18, 1},
    {gui::bsSingle, false, 3, 22, 19, 22, 0, 0},      {gui::bsSingle, true, 3, 41, 19, 41, 18, 1},
    {gui::bsDialog, false, 3, 22, 19, 22, 0, 0},      {gui::bsDialog, true, 3, 41, 19, 41, 0, 1},
    {gui::bsToolWindow, false, 3, 19, 16, 19, 0, 0},  {gui::bsToolWindow, true, 3, 38, 16, 38, 18, 1},
    {gui::bsSizeToolWin, false, 4, 20, 16, 20, 0, 0}, {gui::bsSizeToolWin, true, 4, 39, 16, 39, 18, 1},
    {gui::bsNone, false, 0, 0, 0, 0, 0, 0},           {gui::bsNone, true, 0, 19, 0, 19, 18, 1},
};

TEST(SkinProviderGeometry, FollowsTheBorderStyleAndTheMenu) {
  TFormSkin skin;
  for (const TGeometryCase& c : GeometryCases) {
    SCOPED_TRACE(testing::Message() << "border style " << int(c.Border) << (c.Menu ? " with" : " without")
                                    << " a menu");
    gui::TForm* form = NewForm(c.Border);
    rtl::TFinally done([form] { form->Free(); });
    if (c.Menu) {
      auto* menu = rtl::Create<gui::TMainMenu>(form);
      auto* item = rtl::Create<gui::TMenuItem>(menu);
      item->SetCaption("&File");
      menu->Items()->Add(item);
      form->SetMenu(menu);
    }
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    EXPECT_EQ(provider->OffsetX(), c.OffsetX);
    EXPECT_EQ(provider->OffsetY(), c.OffsetY);
    EXPECT_EQ(provider->CaptionHeight(), c.Caption);
    EXPECT_EQ(provider->HeaderHeight(), c.Header);
    EXPECT_EQ(provider->FormImageWidth(), 400);
    EXPECT_EQ(provider->MenuItemHeight(), c.ItemHeight);
    EXPECT_EQ(provider->MenuLineCount(), c.Lines);
    EXPECT_EQ(provider->SkinData()->CacheBitmap->Width(), 400);
    EXPECT_EQ(provider->SkinData()->CacheBitmap->Height(), 300);
  }
}

TEST(SkinProviderGeometry, SkinnedScrollBarsLeaveTheClientOffsetsAlone) {
  TFormSkin skin;
  for (const bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "with a menu" : "without a menu");
    gui::TForm* form = NewForm();
    rtl::TFinally done([form] { form->Free(); });
    if (menu) {
      auto* main = rtl::Create<gui::TMainMenu>(form);
      auto* item = rtl::Create<gui::TMenuItem>(main);
      item->SetCaption("&File");
      main->Items()->Add(item);
      form->SetMenu(main);
    }
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    // A form scrolling its contents: both bars, skinned by the provider's
    // scroll adapter.
    const win::HWND wnd = form->Handle();
    win::SetWindowLongA(wnd, win::GWL_STYLE,
                        win::GetWindowLongA(wnd, win::GWL_STYLE) | win::WS_VSCROLL | win::WS_HSCROLL);
    win::SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = win::SIF_RANGE | win::SIF_PAGE;
    info.nMax = 999;
    info.nPage = 100;
    win::SetScrollInfo(wnd, win::SB_VERT, &info, win::FALSE);
    win::SetScrollInfo(wnd, win::SB_HORZ, &info, win::FALSE);
    provider->ScrollAdapter = rtl::Create<skin::TacScrollWnd>(wnd, true, std::string(), skin.Manager.get(),
                                                               provider->SkinData());
    Pump();
    ASSERT_TRUE(provider->ScrollAdapter->VBar->Shown);
    ASSERT_TRUE(provider->ScrollAdapter->HBar->Shown);
    const int bar = win::GetSystemMetrics(win::SM_CXVSCROLL), line = win::GetSystemMetrics(win::SM_CYHSCROLL);
    const int top = menu ? 42 : 23;
    EXPECT_EQ(form->ClientWidth(), 400 - 8 - bar);
    EXPECT_EQ(form->ClientHeight(), 300 - top - 4 - line);
    // The bars lie inside the frame, past the client area: the client
    // still starts where the frame and caption end.
    EXPECT_EQ(provider->OffsetX(), 4);
    EXPECT_EQ(provider->OffsetY(), top);
    EXPECT_EQ(provider->HeaderHeight(), top);
    EXPECT_EQ(provider->MenuLineCount(), menu ? 1 : 0);
  }
}

TEST(SkinProviderGeometry, AnAutoScrollFormGetsTheScrollAdapterAndLosesItWithTheSkin) {
  TFormSkin skin;
  for (const bool autoScroll : {false, true}) {
    SCOPED_TRACE(autoScroll ? "AutoScroll on" : "AutoScroll off");
    gui::TForm* form = NewForm();
    rtl::TFinally done([form] { form->Free(); });
    // A child past the bottom-right corner of the client area.
    auto* far = rtl::Create<gui::TButton>(form);
    far->SetParent(form);
    far->SetBounds(450, 350, 80, 25);
    // Set as a form description would: through the published property.
    rtl::SetOrdProp(form, "AutoScroll", autoScroll ? 1 : 0);
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    if (!autoScroll) {
      EXPECT_EQ(provider->ScrollAdapter, nullptr);
      continue;
    }
    ASSERT_NE(provider->ScrollAdapter, nullptr);
    EXPECT_EQ(provider->ScrollAdapter->WndHandle, form->Handle());
    EXPECT_TRUE(provider->ScrollAdapter->VBar->Shown);
    EXPECT_TRUE(provider->ScrollAdapter->HBar->Shown);
    const int bar = win::GetSystemMetrics(win::SM_CXVSCROLL), line = win::GetSystemMetrics(win::SM_CYHSCROLL);
    EXPECT_EQ(form->ClientWidth(), 400 - 8 - bar);
    EXPECT_EQ(form->ClientHeight(), 300 - 23 - 4 - line);
    // The square between the bars shows the form's face under the grip.
    const TShot shot(form->Handle());
    EXPECT_EQ(shot.At(400 - 4 - bar + 1, 300 - 4 - line + 1), FormRGB);
    // Switching the skin off frees the adapter; the form keeps scrolling
    // with the system's bars.
    skin.Manager->SetActive(false);
    Pump();
    EXPECT_EQ(provider->ScrollAdapter, nullptr);
    EXPECT_NE(win::GetWindowLongA(form->Handle(), win::GWL_STYLE) & win::WS_VSCROLL, 0);
    skin.Manager->SetActive(true);
    Pump();
    EXPECT_NE(provider->ScrollAdapter, nullptr);
  }
}

TEST(SkinProviderGeometry, FreedBehindItsScrollAdapterTheProviderLeavesNothingBehind) {
  TFormSkin skin;
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  form->HandleNeeded();
  const win::TWndMethod own = form->WindowProc();
  auto* provider = rtl::Create<TsSkinProvider>(form);
  form->Show();
  Pump();
  // The adapter puts its method in front of the provider's.
  provider->ScrollAdapter = rtl::Create<skin::TacScrollWnd>(form->Handle(), true, std::string(), skin.Manager.get(),
                                                             provider->SkinData());
  ASSERT_FALSE(form->WindowProc() == win::TWndMethod(provider, &TsSkinProvider::FormWindowProc));
  provider->Free();
  EXPECT_TRUE(form->WindowProc() == own);
  form->SetCaption("Still working");
  form->SetBounds(120, 90, 300, 200);
  Pump();
  EXPECT_EQ(form->ClientWidth(), 300 - 8);
}

TEST(SkinProviderGeometry, PlacesTheGripInTheBottomRightCorner) {
  TFormSkin skin;
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  auto* provider = rtl::Create<TsSkinProvider>(form);
  provider->SetGripMode(skin::gmRightBottom);
  form->Show();
  Pump();
  const rtl::Integer grip = skin.Manager->GetMaskIndex(skin.Manager->CommonIndexes.GlobalInfo, "GLOBALINFO",
                                                       "GRIPIMAGE");
  ASSERT_GE(grip, 0);
  win::POINT p{};
  provider->GripPosition(grip, p);
  // Image 400 x 300, grip 12 x 12, frame 4, and one pixel more.
  EXPECT_EQ(p.x, 400 - 12 - 4 - 1);
  EXPECT_EQ(p.y, 300 - 12 - 4 - 1);
}

// ---------------------------------------------------------------- pixels

// The bounding box of the pixels of one colour in a band of rows.
struct TBox {
  int Left = 1 << 30, Right = -1;
  bool Empty() const { return Right < 0; }
  int Center() const { return (Left + Right) / 2; }
};
TBox FindColor(const TShot& Shot, uint32_t Rgb, int Top, int Bottom, int From = 0, int To = -1) {
  TBox box;
  if (To < 0) To = Shot.Width;
  for (int y = Top; y < Bottom; ++y)
    for (int x = From; x < To; ++x)
      if (Shot.At(x, y) == Rgb) {
        box.Left = std::min(box.Left, x);
        box.Right = std::max(box.Right, x);
      }
  return box;
}

constexpr uint32_t Yellow = 0xFFFF00, White = 0xFFFFFF;

class SkinnedPixels : public ::testing::Test {
 protected:
  TsSkinProvider* Make(gui::TFormBorderStyle Border = gui::bsSizeable) {
    Form = NewForm(Border);
    Provider = rtl::Create<TsSkinProvider>(Form);
    return Provider;
  }
  void ShowIt() {
    Form->Show();
    win::SetForegroundWindow(Form->Handle());
    Pump();
  }
  void TearDown() override {
    if (Form) Form->Free();
  }
  TFormSkin Skin;
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

TEST_F(SkinnedPixels, ActiveAndInactiveFrames) {
  Make();
  // A stock icon with a picture (the application icon has none here).
  Form->Icon()->SetHandle(win::CopyIcon(win::LoadIconA(nullptr, win::IDI_INFORMATION)));
  Provider->SetGripMode(skin::gmRightBottom);
  ShowIt();
  struct TState {
    const char* Name;
    uint32_t Title, Border, Form, Text;
  };
  for (const TState& state : {TState{"active", TitleHotRGB, BorderHotRGB, FormHotRGB, Yellow},
                              TState{"inactive", TitleRGB, BorderRGB, FormRGB, White}}) {
    SCOPED_TRACE(state.Name);
    gui::TForm* other = nullptr;
    if (state.Title == TitleRGB) {
      // Another window takes the activation.
      other = NewForm();
      other->SetBounds(600, 500, 100, 100);
      other->Show();
      Pump();
    }
    rtl::TFinally done([other] {
      if (other) other->Free();
    });
    const TShot shot(Form->Handle());
    ASSERT_EQ(shot.Width, 400);
    // The caption band right of the text, the side, the bottom.
    EXPECT_EQ(shot.At(300, 10), state.Title);
    EXPECT_EQ(shot.At(300, 0), state.Title);
    EXPECT_EQ(shot.At(0, 150), state.Border);
    EXPECT_EQ(shot.At(2, 150), state.Border);
    EXPECT_EQ(shot.At(3, 150), state.Form);
    EXPECT_EQ(shot.At(399, 150), state.Border);
    EXPECT_EQ(shot.At(200, 299), state.Border);
    // The client background comes from the form image.
    EXPECT_EQ(shot.At(200, 150), state.Form);
    // The grip: its glyph's square at the grip position (383, 283) + 6.
    EXPECT_EQ(shot.At(391, 291), GripRGB);
    EXPECT_EQ(shot.At(386, 286), state.Form);
    // The icon at (4, 4), 16 x 16: something other than the band there.
    int iconPixels = 0;
    for (int y = 4; y < 20; ++y)
      for (int x = 4; x < 20; ++x) iconPixels += shot.At(x, y) != state.Title;
    EXPECT_GT(iconPixels, 20);
    // The caption text in the title's font colour, after the icon.
    const TBox text = FindColor(shot, state.Text, 2, 23, 20);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.Left, 24);
    EXPECT_LT(text.Left, 30);
  }
}

TEST_F(SkinnedPixels, CaptionAlignmentAndAddedTitle) {
  Make();
  ShowIt();
  // Right of the icon, which may hold the text's colour too.
  const auto captionText = [this](const TShot& Shot, uint32_t Rgb) { return FindColor(Shot, Rgb, 2, 23, 20); };
  const TBox left = captionText(TShot(Form->Handle()), Yellow);
  ASSERT_FALSE(left.Empty());
  const int width = left.Right - left.Left;

  Provider->SetCaptionAlignment(gui::taRightJustify);
  Pump();
  const TBox right = captionText(TShot(Form->Handle()), Yellow);
  // The text rectangle ends 12 pixels before the title buttons: three of
  // 21 (the skin has no images of its own for them).
  EXPECT_LE(right.Right, 388 - 63);
  EXPECT_GE(right.Right, 380 - 63);
  EXPECT_NEAR(right.Right - right.Left, width, 1);

  Provider->SetCaptionAlignment(gui::taCenter);
  Pump();
  const TBox center = captionText(TShot(Form->Handle()), Yellow);
  // The middle of the text rectangle from 24 to 325.
  EXPECT_NEAR(center.Center(), (24 + 388 - 63) / 2, 4);

  Provider->SetCaptionAlignment(gui::taLeftJustify);
  Provider->AddedTitle()->Font()->SetColor(gui::clRed);
  Provider->AddedTitle()->SetText("extra");
  Pump();
  const TShot shot(Form->Handle());
  const TBox caption = captionText(shot, Yellow);
  const TBox added = captionText(shot, 0xFF0000);
  ASSERT_FALSE(added.Empty());
  EXPECT_GT(added.Left, caption.Right + 4);
  EXPECT_LT(added.Left, caption.Right + 14);

  // Without the main caption the added text stands alone at its place.
  Provider->AddedTitle()->SetShowMainCaption(false);
  Pump();
  const TShot alone(Form->Handle());
  EXPECT_TRUE(captionText(alone, Yellow).Empty());
  const TBox only = captionText(alone, 0xFF0000);
  ASSERT_FALSE(only.Empty());
  EXPECT_LT(only.Left, 36);
}

TEST_F(SkinnedPixels, AnActiveCaptionGlowsAroundItsText) {
  Make();
  ShowIt();
  // Red without much green only comes from the orange glow on the blue
  // band (the texts are yellow and white); the inactive look has none.
  const auto glowing = [this] {
    const TShot shot(Form->Handle());
    int n = 0;
    for (int y = 0; y < 23; ++y)
      for (int x = 22; x < 200; ++x) {
        const uint32_t p = shot.At(x, y);
        n += (p >> 16) > 40 && ((p >> 8) & 0xFF) < 160;
      }
    return n;
  };
  EXPECT_GT(glowing(), 20);
  gui::TForm* other = NewForm();
  rtl::TFinally done([other] { other->Free(); });
  other->SetBounds(600, 500, 100, 100);
  other->Show();
  Pump();
  EXPECT_EQ(glowing(), 0);
}

// Where two pictures first differ ("" when they are the same).
std::string FirstDifference(gui::TBitmap* A, gui::TBitmap* B) {
  if (A->Width() != B->Width() || A->Height() != B->Height()) return "sizes differ";
  for (int y = 0; y < A->Height(); ++y)
    for (int x = 0; x < A->Width(); ++x)
      if ((skintest::At(A, x, y) & 0xFFFFFF) != (skintest::At(B, x, y) & 0xFFFFFF))
        return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// A form shown without being activated, while another window stays the
// active one, hears of no activation: it looks as a form deactivated the
// usual way does, however it came to show (a window that takes no
// activation, shown again after it was hidden while active); activated
// later, it looks active.
TEST_F(SkinnedPixels, ShownWithoutActivationItLooksInactive) {
  Make();
  ShowIt();
  gui::TForm* other = NewForm();
  rtl::TFinally freeOther([other] { other->Free(); });
  other->SetBounds(600, 500, 100, 100);
  other->Show();
  Pump();
  ASSERT_EQ(win::GetActiveWindow(), other->Handle());
  const TShot reference(Form->Handle());
  const auto printed = skintest::Print(Form->Handle());
  ASSERT_EQ(reference.At(300, 10), TitleRGB);
  const auto exStyle = [](gui::TForm* F, win::LONG_PTR Add, win::LONG_PTR Remove) {
    const win::LONG_PTR ex = win::GetWindowLongPtrA(F->Handle(), win::GWL_EXSTYLE);
    win::SetWindowLongPtrA(F->Handle(), win::GWL_EXSTYLE, (ex | Add) & ~Remove);
  };
  struct TWay {
    const char* Name;
    std::function<void(gui::TForm*)> Show;
  };
  const auto againWith = [&](int Show) {
    return [&, Show](gui::TForm* F) {
      F->Show();
      win::SetForegroundWindow(F->Handle());
      Pump();
      ASSERT_EQ(win::GetActiveWindow(), F->Handle());
      win::ShowWindow(F->Handle(), win::SW_HIDE);
      win::SetActiveWindow(other->Handle());
      Pump();
      win::ShowWindow(F->Handle(), Show);
    };
  };
  const TWay ways[] = {
      {"taking no activation",
       [&](gui::TForm* F) {
         F->HandleNeeded();
         exStyle(F, win::WS_EX_NOACTIVATE, 0);
         F->Show();
         Pump();
         exStyle(F, 0, win::WS_EX_NOACTIVATE);
       }},
      {"hidden while active, shown again with SW_SHOWNA", againWith(win::SW_SHOWNA)},
      {"hidden while active, shown again with SW_SHOWNOACTIVATE", againWith(win::SW_SHOWNOACTIVATE)},
      {"hidden by the framework, shown again with SW_SHOWNOACTIVATE",
       [&](gui::TForm* F) {
         F->Show();
         win::SetForegroundWindow(F->Handle());
         Pump();
         F->Hide();
         win::SetActiveWindow(other->Handle());
         Pump();
         win::ShowWindow(F->Handle(), win::SW_SHOWNOACTIVATE);
       }},
      {"never shown, shown with SW_SHOWNOACTIVATE",
       [&](gui::TForm* F) {
         F->HandleNeeded();
         Pump();
         win::ShowWindow(F->Handle(), win::SW_SHOWNOACTIVATE);
       }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    gui::TForm* form = NewForm();
    rtl::TFinally freeForm([form] { form->Free(); });
    auto* provider = rtl::Create<TsSkinProvider>(form);
    way.Show(form);
    Pump();
    ASSERT_EQ(win::GetActiveWindow(), other->Handle());
    ASSERT_TRUE(win::IsWindowVisible(form->Handle()));
    ASSERT_FALSE(win::IsIconic(form->Handle()));
    EXPECT_FALSE(provider->CaptionActive);
    const TShot shot(form->Handle());
    EXPECT_EQ(shot.At(300, 10), TitleRGB);
    EXPECT_EQ(shot.At(0, 150), BorderRGB);
    EXPECT_TRUE(shot.Pixels == reference.Pixels);
    EXPECT_EQ(FirstDifference(skintest::Print(form->Handle()).get(), printed.get()), "");
    win::SetActiveWindow(form->Handle());
    Pump();
    EXPECT_TRUE(provider->CaptionActive);
    EXPECT_EQ(TShot(form->Handle()).At(300, 10), TitleHotRGB);
    win::SetActiveWindow(other->Handle());
    Pump();
  }
}

// A form shown with the window's own show command, behind the framework's
// back, looks as one the framework showed: never shown before, or hidden
// by the framework before; what changes while it is shown (caption
// alignment, the skin's hue, the main menu) is on the screen as a whole
// repaint draws it.
TEST_F(SkinnedPixels, ShownByTheWindowItLooksAsShownByTheForm) {
  Make();
  ShowIt();
  const TShot reference(Form->Handle());
  const auto printed = skintest::Print(Form->Handle());
  ASSERT_EQ(reference.At(300, 10), TitleHotRGB);
  // The last, shown by the framework, is what the others are held to.
  for (const char* kind : {"never shown", "hidden by the framework", "shown by the framework"}) {
    SCOPED_TRACE(kind);
    const std::string how = kind;
    gui::TForm* form = NewForm();
    rtl::TFinally freeForm([form] { form->Free(); });
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->HandleNeeded();
    if (how != "never shown") {
      form->Show();
      Pump();
      if (how == "hidden by the framework") form->Hide();
    }
    Pump();
    if (how != "shown by the framework") win::ShowWindow(form->Handle(), win::SW_SHOW);
    win::SetForegroundWindow(form->Handle());
    Pump();
    ASSERT_EQ(win::GetActiveWindow(), form->Handle());
    const TShot shot(form->Handle());
    EXPECT_TRUE(shot.Pixels == reference.Pixels);
    EXPECT_EQ(FirstDifference(skintest::Print(form->Handle()).get(), printed.get()), "");
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"caption alignment", [&] { provider->SetCaptionAlignment(gui::taRightJustify); }},
        {"hue", [&] { Skin.Manager->SetHueOffset(40); }},
        {"main menu given", [&] { skintest::AddMainMenu(form, {"&File", "&Edit"}); }},
        {"menu item added",
         [&] {
           auto* item = rtl::Create<gui::TMenuItem>(form->Menu());
           item->SetCaption("&View");
           form->Menu()->Items()->Add(item);
         }},
        {"menu item renamed", [&] { form->Menu()->Items()->Items(0)->SetCaption("&Document"); }},
    };
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(name);
      const TShot before(form->Handle());
      change();
      Pump();
      const TShot changed(form->Handle());
      EXPECT_FALSE(changed.Pixels == before.Pixels);
      EXPECT_TRUE(changed.Pixels == skintest::ShownAgain(form->Handle()));
    }
    Skin.Manager->SetHueOffset(0);
    Pump();
  }
}

TEST_F(SkinnedPixels, MenuLine) {
  Form = NewForm();
  skintest::AddMainMenu(Form, {"&File", "&Edit"});
  Provider = rtl::Create<TsSkinProvider>(Form);
  ShowIt();
  const TShot shot(Form->Handle());
  // The line lies under the caption: rows 23 to 23 + 18.
  EXPECT_EQ(shot.At(300, 24), MenuLineRGB);
  EXPECT_EQ(shot.At(300, 40), MenuLineRGB);
  EXPECT_EQ(shot.At(300, 22), TitleHotRGB);
  EXPECT_EQ(shot.At(300, 43), FormHotRGB);
  // The items' captions are written on it.
  int ink = 0;
  for (int y = 24; y < 41; ++y)
    for (int x = 4; x < 80; ++x) ink += shot.At(x, y) != MenuLineRGB;
  EXPECT_GT(ink, 10);
}

TEST_F(SkinnedPixels, TheImageIsPaintedOnlyWhenTheFrameChanges) {
  Make();
  ShowIt();
  const rtl::Integer painted = Provider->ImagePaintCount;
  ASSERT_GT(painted, 0);
  // A plain repaint copies the image.
  win::RedrawWindow(Form->Handle(), nullptr, nullptr,
                    win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
  Pump();
  EXPECT_EQ(Provider->ImagePaintCount, painted);
  // A new caption repaints it once.
  Form->SetCaption("Retitled");
  Pump();
  EXPECT_EQ(Provider->ImagePaintCount, painted + 1);
  EXPECT_FALSE(FindColor(TShot(Form->Handle()), Yellow, 2, 23, 20).Empty());
  // So does a new size.
  Form->SetBounds(100, 80, 420, 320);
  Pump();
  EXPECT_EQ(Provider->ImagePaintCount, painted + 2);
  const TShot shot(Form->Handle());
  EXPECT_EQ(shot.Width, 420);
  EXPECT_EQ(shot.At(419, 160), BorderHotRGB);
  EXPECT_EQ(shot.At(210, 319), BorderHotRGB);
}

// ---------------------------------------------------------------- skin editor

namespace editor {

std::vector<std::pair<win::WPARAM, win::LPARAM>> Received;

win::LRESULT EditorProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == skin::SM_SKINEDITOR) {
    Received.emplace_back(WParam, LParam);
    return 1;
  }
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// A stand-in for the outside skin editor: a top-level window with its
// title that answers every announcement with 1.
class TFakeEditor {
 public:
  TFakeEditor() {
    static const bool registered = [] {
      win::WNDCLASSA wc{};
      wc.lpfnWndProc = EditorProc;
      wc.lpszClassName = "FakeSkinEditor";
      return win::RegisterClassA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    Received.clear();
    Wnd = win::CreateWindowExA(0, "FakeSkinEditor", skin::SkinEditorTitle, win::WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  }
  ~TFakeEditor() {
    win::DestroyWindow(Wnd);
    skin::EditorPreviewMode = false;
    skin::EditorPreviewHandle = nullptr;
    rtl::SetCommandLine(0, nullptr);
  }
  TFakeEditor(const TFakeEditor&) = delete;
  TFakeEditor& operator=(const TFakeEditor&) = delete;
  win::HWND Wnd;
};

// The main form and one more, each with a provider, the other shown first.
struct TTwoForms {
  TTwoForms() {
    gui::Application->CreateForm(Main);
    Main->SetBounds(100, 80, 400, 300);
    rtl::Create<TsSkinProvider>(Main);
    Other = NewForm();
    rtl::Create<TsSkinProvider>(Other);
    Other->Show();
    Pump();
    Main->Show();
    Pump();
  }
  ~TTwoForms() {
    Other->Free();
    Main->Free();
  }
  TTwoForms(const TTwoForms&) = delete;
  TTwoForms& operator=(const TTwoForms&) = delete;
  gui::TForm* Main = nullptr;
  gui::TForm* Other = nullptr;
};

}  // namespace editor

TEST(SkinEditorHandshake, OnlyTheMainFormAnnouncesItselfOnce) {
  TFormSkin skin;
  editor::TFakeEditor fake;
  const char* const argv[] = {"prog", "/acpreview"};
  rtl::SetCommandLine(2, argv);
  editor::TTwoForms forms;
  forms.Main->Hide();
  forms.Main->Show();
  Pump();
  ASSERT_EQ(editor::Received.size(), 1u);
  EXPECT_EQ(editor::Received[0].first, 3u);
  EXPECT_EQ(editor::Received[0].second, win::LPARAM(forms.Main->Handle()));
  EXPECT_EQ(skin::EditorPreviewHandle, forms.Main->Handle());
}

TEST(SkinEditorHandshake, TheSwitchMustComeFirst) {
  TFormSkin skin;
  editor::TFakeEditor fake;
  const char* const argv[] = {"prog", "/other", "/acpreview"};
  rtl::SetCommandLine(3, argv);
  editor::TTwoForms forms;
  EXPECT_TRUE(editor::Received.empty());
  EXPECT_EQ(skin::EditorPreviewHandle, nullptr);
}

TEST(SkinEditorHandshake, TheEditorReachesOnlyTheAnnouncedForm) {
  TFormSkin skin;
  editor::TFakeEditor fake;
  const char* const argv[] = {"prog", "/acpreview"};
  rtl::SetCommandLine(2, argv);
  // Without a main form the first form shown announces itself.
  gui::TForm* first = NewForm();
  gui::TForm* second = NewForm();
  rtl::TFinally done([&] {
    second->Free();
    first->Free();
  });
  rtl::Create<TsSkinProvider>(first);
  rtl::Create<TsSkinProvider>(second);
  first->Show();
  second->Show();
  Pump();
  ASSERT_EQ(skin::EditorPreviewHandle, first->Handle());
  EXPECT_EQ(editor::Received.size(), 1u);
  EXPECT_EQ(win::SendMessageA(first->Handle(), skin::SM_SKINEDITOR, 4, 0), 1);

  // The editor's preview record: its tag, the skin's name, folder and
  // description in fields of 128, 513 and 30,001 bytes.
  std::string record(skin::EditorPreviewDataSize, '\0');
  record[0] = char(0x00);
  record[1] = char(0xA4);
  const std::string folder = skin.Folder.Path();
  record.replace(4, 5, "Forms");
  record.replace(4 + 128, folder.size(), folder);
  const std::string options = testsupport::ReadFileBytes(skin.Folder / "Forms/Options.dat");
  record.replace(4 + 128 + 513, options.size(), options);
  win::COPYDATASTRUCT data{};
  data.lpData = record.data();
  data.cbData = win::DWORD(record.size());
  rtl::TFinally preview([] { skin::PreviewMode = false; });
  // Refused by any other form, and in any other size.
  win::SendMessageA(second->Handle(), win::WM_COPYDATA, 7, win::LPARAM(&data));
  EXPECT_FALSE(skin::PreviewMode);
  data.cbData = win::DWORD(record.size() - 1);
  win::SendMessageA(first->Handle(), win::WM_COPYDATA, 7, win::LPARAM(&data));
  EXPECT_FALSE(skin::PreviewMode);
  data.cbData = win::DWORD(record.size());
  win::SendMessageA(first->Handle(), win::WM_COPYDATA, 7, win::LPARAM(&data));
  EXPECT_TRUE(skin::PreviewMode);
  EXPECT_EQ(skin.Manager->SkinName(), "Forms");
  EXPECT_TRUE(skin.Manager->Active());

  // Closing is asked of the announced form only.
  win::SendMessageA(second->Handle(), skin::SM_SKINEDITOR, 1, 0);
  Pump();
  EXPECT_TRUE(second->Visible());
  win::SendMessageA(first->Handle(), skin::SM_SKINEDITOR, 1, 0);
  Pump();
  EXPECT_FALSE(first->Visible());
}

// An editor whose answer to the announcement frees the form announced (the
// editor is the program's own window here): the showing ends there.
gui::TForm* gFreedByEditor = nullptr;
win::LRESULT FreeingEditorProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == skin::SM_SKINEDITOR) {
    if (gFreedByEditor) std::exchange(gFreedByEditor, nullptr)->Free();
    return 1;
  }
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

TEST(SkinEditorHandshake, AFormFreedByTheEditorsAnswerEndsItsShowing) {
  TFormSkin skin;
  editor::TFakeEditor fake;
  static const bool registered = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = FreeingEditorProc;
    wc.lpszClassName = "FreeingSkinEditor";
    return win::RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  // The freeing editor is found first: the stand-in goes.
  win::DestroyWindow(fake.Wnd);
  const win::HWND freeing = win::CreateWindowExA(0, "FreeingSkinEditor", skin::SkinEditorTitle, win::WS_POPUP, 0, 0,
                                                 10, 10, nullptr, nullptr, nullptr, nullptr);
  rtl::TFinally gone([&] { win::DestroyWindow(freeing); });
  const char* const argv[] = {"prog", "/acpreview"};
  rtl::SetCommandLine(2, argv);
  gui::TForm* form = NewForm();
  rtl::Create<TsSkinProvider>(form);
  gFreedByEditor = form;
  form->Show();
  Pump();
  EXPECT_EQ(gFreedByEditor, nullptr);
  if (gFreedByEditor) std::exchange(gFreedByEditor, nullptr)->Free();
}

// ---------------------------------------------------------------- the default skin's frame

// A 400 x 300 form at (100, 80) in the default skin: a frame of 4 whose
// corners are rounded off three pixels each, title buttons of 23 x 17
// (BIRIGHT 2, BISPACE 1), a caption of 19.
class DefaultSkinForm : public ::testing::Test {
 protected:
  // The mouse starts where no form's button lies, wherever a test of
  // another suite left it.
  void SetUp() override {
    win::display::Headless().InjectMouseMove(0, 0);
    Pump();
  }
  void Make(gui::TFormBorderStyle Border = gui::bsSizeable, gui::TBorderIcons Icons = {gui::biSystemMenu,
                                                                                        gui::biMinimize,
                                                                                        gui::biMaximize}) {
    Form = NewForm(Border);
    Form->SetBorderIcons(Icons);
    Form->HandleNeeded();
    Trace = rtl::CreateOwned<TTrace>();
    Trace->Hook(Form);
    Provider = rtl::Create<TsSkinProvider>(Form);
  }
  void Show() {
    Form->Show();
    Pump();
  }
  void TearDown() override {
    if (Form) Form->Free();
    // The mouse is left where no later form's button lies.
    win::display::Headless().InjectMouseMove(0, 0);
    Pump();
  }
  // A point of the form image on the screen.
  win::POINT Screen(int X, int Y) const { return win::POINT{Form->Left() + X, Form->Top() + Y}; }
  win::LRESULT HitAt(int X, int Y) {
    const win::POINT p = Screen(X, Y);
    return win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y));
  }
  size_t SysCommands(win::WPARAM Command) const {
    return size_t(std::count(Trace->SysCommands.begin(), Trace->SysCommands.end(), Command));
  }
  void MouseDown(int X, int Y) {
    const win::POINT p = Screen(X, Y);
    win::display::Headless().InjectMouseDown(p.x, p.y);
    Pump();
  }
  void MouseUp(int X, int Y) {
    const win::POINT p = Screen(X, Y);
    win::display::Headless().InjectMouseUp(p.x, p.y);
    Pump();
  }
  void MouseMove(int X, int Y) {
    const win::POINT p = Screen(X, Y);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    Pump();
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  rtl::TOwnedPtr<TTrace> Trace;
  TsSkinProvider* Provider = nullptr;
};

bool RegionHas(win::HWND Wnd, int X, int Y) {
  win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
  const bool has = win::GetWindowRgn(Wnd, r) != win::ERROR && win::PtInRegion(r, X, Y);
  win::DeleteObject(r);
  return has;
}

bool HasRegion(win::HWND Wnd) {
  win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
  const bool has = win::GetWindowRgn(Wnd, r) != win::ERROR;
  win::DeleteObject(r);
  return has;
}

// The default skin's caption band is partly see-through: it shows the title
// bar under itself, whatever the title icon left of it looks like.
TEST_F(DefaultSkinForm, TheCaptionBandShowsTheTitleUnderItselfNotTheIcon) {
  Make();
  Form->SetCaption("A caption");
  const auto shoot = [this](const char* Icon) {
    Form->Icon()->SetHandle(win::CopyIcon(win::LoadIconA(nullptr, Icon)));
    win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    return TShot(Form->Handle());
  };
  Show();
  const TShot information = shoot(win::IDI_INFORMATION);
  const TShot warning = shoot(win::IDI_WARNING);
  win::RECT icon{};
  Provider->TitleIconRect(icon);
  ASSERT_GT(icon.right, icon.left);
  int iconDiffers = 0, restDiffers = 0;
  for (int y = 0; y < Provider->CaptionHeight(); ++y)
    for (int x = 0; x < 300; ++x) {
      const bool differs = information.At(x, y) != warning.At(x, y);
      (x < icon.right ? iconDiffers : restDiffers) += differs;
    }
  EXPECT_GT(iconDiffers, 20);
  EXPECT_EQ(restDiffers, 0);
}

// A title icon of its own replaces the form's icon on the caption,
// stretched to the icon's place; its fuchsia pixels let the caption show.
TEST_F(DefaultSkinForm, ATitleIconGlyphIsDrawnWithFuchsiaSeeThrough) {
  Make();
  Show();
  win::RECT icon{};
  Provider->TitleIconRect(icon);
  ASSERT_GT(icon.right - icon.left, 8);
  const TShot before(Form->Handle());
  gui::TBitmap* glyph = Provider->TitleIcon()->Glyph();
  glyph->SetPixelFormat(gui::pf24bit);
  glyph->SetSize(16, 16);
  glyph->Canvas()->Brush()->SetColor(gui::clFuchsia);
  glyph->Canvas()->FillRect(gui::TRect{0, 0, 16, 16});
  glyph->Canvas()->Brush()->SetColor(gui::clRed);
  glyph->Canvas()->FillRect(gui::TRect{4, 4, 12, 12});
  Provider->SkinData()->BgChanged = true;
  Provider->RepaintFrame();
  Pump();
  const TShot after(Form->Handle());
  const int mx = (icon.left + icon.right) / 2, my = (icon.top + icon.bottom) / 2;
  EXPECT_EQ(after.At(mx, my), 0xFF0000u);
  // Where the glyph is fuchsia the caption shows through.
  EXPECT_NE(after.At(icon.left, icon.top), 0xFF00FFu);
  EXPECT_NE(after.At(icon.right - 1, icon.bottom - 1), 0xFF00FFu);
  // Beside the icon nothing changed.
  EXPECT_EQ(after.At(icon.right + 30, my), before.At(icon.right + 30, my));
}

TEST_F(DefaultSkinForm, TheRegionCutsTheMasksTransparentCorners) {
  Make();
  Show();
  const win::HWND wnd = Form->Handle();
  const struct {
    int X, Y;
    bool In;
  } points[] = {
      {0, 0, false},     {1, 0, false},     {0, 1, false},     {2, 0, true},      {1, 1, true},
      {399, 0, false},   {398, 0, false},   {399, 1, false},   {397, 0, true},    {398, 1, true},
      {0, 299, false},   {1, 299, false},   {0, 298, false},   {2, 299, true},    {399, 299, false},
      {398, 299, false}, {399, 298, false}, {397, 299, true},  {200, 150, true},  {0, 150, true},
  };
  for (const auto& p : points) EXPECT_EQ(RegionHas(wnd, p.X, p.Y), p.In) << p.X << ", " << p.Y;
  // Painting again leaves a region that did not change alone: a resize
  // costs a bounded number of frame paintings, not an endless chain.
  TTrace front;
  front.Hook(Form);
  rtl::TFinally unhook([&] { Form->SetWindowProc(front.Prev); });
  Form->SetBounds(100, 80, 420, 310);
  Pump();
  EXPECT_GE(front.Count(win::WM_NCPAINT), 1u);
  EXPECT_LE(front.Count(win::WM_NCPAINT), 4u);
  EXPECT_FALSE(RegionHas(wnd, 419, 0));
  EXPECT_TRUE(RegionHas(wnd, 417, 0));
  front.Messages.clear();
  win::SendMessageA(wnd, win::WM_NCPAINT, 1, 0);
  Pump();
  EXPECT_EQ(front.Count(win::WM_NCPAINT), 1u);
}

// Off, the system draws the frame and the menu bar; on again, the skin.
TEST_F(DefaultSkinForm, DrawNonClientAreaHandsTheFrameAndMenuBarOverAndBack) {
  Make();
  gui::TMainMenu* menu = skintest::AddMainMenu(Form, {"&File", "&Help"});
  Show();
  ASSERT_TRUE(menu->OwnerDraw());
  ASSERT_TRUE(HasRegion(Form->Handle()));
  Provider->SetDrawNonClientArea(false);
  Pump();
  EXPECT_FALSE(menu->OwnerDraw());
  EXPECT_FALSE(menu->Items()->Items(0)->OnAdvancedDrawItem());
  EXPECT_FALSE(HasRegion(Form->Handle()));
  EXPECT_NE(win::GetWindowLongA(Form->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  Provider->SetDrawNonClientArea(true);
  Pump();
  EXPECT_TRUE(menu->OwnerDraw());
  EXPECT_TRUE(menu->Items()->Items(0)->OnAdvancedDrawItem());
  EXPECT_TRUE(HasRegion(Form->Handle()));
}

TEST_F(DefaultSkinForm, AMaximizedFormLosesTheFrameOffTheScreen) {
  Make();
  Show();
  Form->SetWindowState(gui::wsMaximized);
  Pump();
  const win::HWND wnd = Form->Handle();
  const int w = skin::GetWindowWidth(wnd), h = skin::GetWindowHeight(wnd);
  EXPECT_FALSE(RegionHas(wnd, 3, 10));
  EXPECT_TRUE(RegionHas(wnd, 4, 4));
  EXPECT_FALSE(RegionHas(wnd, 10, 3));
  EXPECT_TRUE(RegionHas(wnd, w - 5, h - 5));
  EXPECT_FALSE(RegionHas(wnd, w - 4, h - 5));
  EXPECT_FALSE(RegionHas(wnd, w - 5, h - 4));
}

// Answers the provider's question whether it keeps its own region.
class TKeepsRegion : public TTrace {
 public:
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == skin::SM_NOREGION && Message.WParam == skin::SM_NOREGION_ANSWER) {
      Message.Result = win::LRESULT(skin::SM_NOREGION_ANSWER);
      return;
    }
    Prev(Message);
  }
};

TEST_F(DefaultSkinForm, AWindowThatKeepsItsRegionGetsNone) {
  Make();
  TKeepsRegion keeper;
  keeper.Prev = Form->WindowProc();
  Form->SetWindowProc(win::TWndMethod(&keeper, &TKeepsRegion::Proc));
  rtl::TFinally unhook([&] { Form->SetWindowProc(keeper.Prev); });
  Show();
  Form->SetBounds(100, 80, 420, 310);
  Pump();
  EXPECT_FALSE(HasRegion(Form->Handle()));
}

TEST(SkinProviderLayered, WithoutLayeredWindowsNothingChanges) {
  gui::TForm* form = NewForm();
  rtl::TFinally done([form] { form->Free(); });
  form->Show();
  Pump();
  const win::HWND wnd = form->Handle();
  const win::LONG style = win::GetWindowLongA(wnd, win::GWL_STYLE), ex = win::GetWindowLongA(wnd, win::GWL_EXSTYLE);
  {
    const auto saved = skin::UpdateLayeredWindowProc;
    skin::UpdateLayeredWindowProc = nullptr;
    rtl::TFinally restore([saved] { skin::UpdateLayeredWindowProc = saved; });
    EXPECT_FALSE(skin::MakeWindowLayered(wnd, true));
    EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_STYLE), style);
    EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_EXSTYLE), ex);
  }
  ASSERT_TRUE(skin::LayeredWindowsAvailable());
  EXPECT_TRUE(skin::MakeWindowLayered(wnd, true));
  EXPECT_NE(win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  // Already layered: nothing more.
  EXPECT_FALSE(skin::MakeWindowLayered(wnd, true));
  EXPECT_FALSE(skin::MakeWindowLayered(wnd, false));
  EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_EQ(win::GetWindowLongA(wnd, win::GWL_STYLE) & win::WS_VISIBLE, 0);
}

TEST_F(DefaultSkinForm, ACoverFormFreezesTheFormsPictureAndShape) {
  Make();
  Show();
  gui::TForm* cover = skin::CreateCoverForm(Form->Handle());
  rtl::TFinally done([cover] { cover->Free(); });
  Pump();
  EXPECT_EQ(cover->Tag(), -98);
  EXPECT_EQ(cover->Left(), Form->Left());
  EXPECT_EQ(cover->Top(), Form->Top());
  EXPECT_EQ(cover->Width(), Form->Width());
  EXPECT_EQ(cover->Height(), Form->Height());
  EXPECT_NE(win::GetWindowLongA(cover->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
  EXPECT_FALSE(RegionHas(cover->Handle(), 0, 0));
  EXPECT_TRUE(RegionHas(cover->Handle(), 200, 10));
  const TShot form(Form->Handle()), frozen(cover->Handle());
  for (const win::POINT p : {win::POINT{200, 10}, win::POINT{2, 150}, win::POINT{380, 10}})
    EXPECT_EQ(frozen.At(p.x, p.y), form.At(p.x, p.y)) << p.x << ", " << p.y;
  // The whole form's image is opaque.
  auto image = rtl::CreateOwned<gui::TBitmap>();
  image->SetPixelFormat(gui::pf32bit);
  skin::CopyFormImage(image.get(), Provider);
  ASSERT_EQ(image->Width(), 400);
  EXPECT_EQ(skintest::At(image.get(), 200, 150) >> 24, 255u);
  EXPECT_EQ(skintest::At(image.get(), 200, 10) & 0xFFFFFF, form.At(200, 10));
}

TEST(SkinProviderComposition, AnswersUnavailableAndKeepsThumbnailsInShape) {
  EXPECT_FALSE(skin::LoadDwmApi());
  EXPECT_EQ(skin::CallDwmSetWindowAttribute(nullptr, 3, nullptr, 0), win::HRESULT(0x80004001L));
  EXPECT_FALSE(skin::SetIconicThumbnail(nullptr, nullptr, 200, 100));
  EXPECT_FALSE(skin::IconicPreviewEnabled);
  rtl::Integer w = 200, h = 100;
  EXPECT_TRUE(skin::IconicThumbnailSize(400, 300, w, h));
  EXPECT_EQ(w, 133);
  EXPECT_EQ(h, 100);
  w = 100, h = 200;
  EXPECT_TRUE(skin::IconicThumbnailSize(400, 300, w, h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 75);
  w = 1, h = 100;
  EXPECT_FALSE(skin::IconicThumbnailSize(400, 1, w, h));
}

// ---------------------------------------------------------------- title buttons

TEST_F(DefaultSkinForm, TitleButtonsSitFromTheRightEdge) {
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biMinimize, gui::biMaximize, gui::biHelp});
  auto* a = Provider->TitleButtons()->Add();
  auto* hidden = Provider->TitleButtons()->Add();
  auto* b = Provider->TitleButtons()->Add();
  hidden->SetVisible(false);
  Show();
  // 400 - BIRIGHT 2 - frame 4 = 394, then 23 wide, 1 apart, centred in
  // the caption: (4 + 19 - 17) / 2 = 3.
  const win::RECT close{371, 3, 394, 20}, max{347, 3, 370, 20}, min{323, 3, 346, 20}, help{299, 3, 322, 20};
  EXPECT_EQ(Provider->CloseBtn.Rect, close);
  EXPECT_EQ(Provider->MaximizeBtn.Rect, max);
  EXPECT_EQ(Provider->MinimizeBtn.Rect, min);
  EXPECT_EQ(Provider->HelpBtn.Rect, help);
  // User buttons 8 further left, 21 wide; the hidden one is not placed.
  EXPECT_EQ(a->Data.Rect, (win::RECT{269, 3, 290, 20}));
  EXPECT_EQ(b->Data.Rect, (win::RECT{247, 3, 268, 20}));
  // ... but keeps its room beside the caption text.
  EXPECT_EQ(Provider->TitleButtonsWidth(), 2 + 23 + 3 * 24 + 8 + 3 * 22);
}


// A user button's glyph drawn anew while the form shows lays the caption
// out as a repaint of the frame does: the wider button and the one beside
// it take clicks where they are drawn.
TEST_F(DefaultSkinForm, AGlyphChangedWhileShownPlacesTheButtonsAgain) {
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
  auto* a = Provider->TitleButtons()->Add();
  auto* b = Provider->TitleButtons()->Add();
  Show();
  a->Glyph()->SetSize(40, 12);
  a->Glyph()->Canvas()->Brush()->SetColor(gui::clRed);
  a->Glyph()->Canvas()->FillRect(win::RECT{0, 0, 40, 12});
  Pump();
  const win::RECT shownA = a->Data.Rect, shownB = b->Data.Rect;
  Provider->SkinData()->BgChanged = true;
  Provider->RepaintFrame();
  Pump();
  EXPECT_EQ(shownA, a->Data.Rect);
  EXPECT_EQ(shownB, b->Data.Rect);
  EXPECT_EQ(shownA.right - shownA.left, 42);
}


// A user button disabled, set to draw without the skin's image, or given
// another button's settings while the form shows looks as it does after
// the frame is painted again.
TEST_F(DefaultSkinForm, AUserButtonChangedWhileShownIsDrawnSo) {
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
  auto* a = Provider->TitleButtons()->Add();
  auto* plain = Provider->TitleButtons()->Add();
  plain->SetVisible(false);
  plain->SetUseSkinData(false);
  Show();
  ASSERT_GE(Provider->UserButtonMaskIndex, 0);
  const struct {
    const char* Name;
    std::function<void()> Change;
  } cases[] = {
      {"disabled", [a] { a->SetEnabled(false); }},
      {"enabled", [a] { a->SetEnabled(true); }},
      {"without the skin's image", [a] { a->SetUseSkinData(false); }},
      {"with it", [a] { a->SetUseSkinData(true); }},
      {"given a plain button's settings", [a, plain] { a->Assign(plain); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change();
    Pump();
    const std::vector<uint32_t> shown = TShot(Form->Handle()).Pixels;
    Provider->SkinData()->BgChanged = true;
    Provider->RepaintFrame();
    Pump();
    EXPECT_TRUE(shown == TShot(Form->Handle()).Pixels);
  }
}

// Given anything but another title button (or nothing), a user button
// refuses with the framework's conversion error and keeps its settings.
TEST_F(DefaultSkinForm, AUserButtonGivenSomethingElseRefusesAndStaysAsItWas) {
  Make();
  auto* user = Provider->TitleButtons()->Add();
  user->SetHint("Pin");
  user->SetEnabled(false);
  rtl::TOwnedPtr<gui::TFont> font = rtl::CreateOwned<gui::TFont>();
  EXPECT_THROW(user->Assign(font.get()), rtl::EConvertError);
  EXPECT_THROW(user->Assign(nullptr), rtl::EConvertError);
  EXPECT_EQ(user->Hint(), "Pin");
  EXPECT_FALSE(user->Enabled());
}

TEST_F(DefaultSkinForm, HitTestTable) {
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biMinimize, gui::biMaximize, gui::biHelp});
  auto* user = Provider->TitleButtons()->Add();
  auto* off = Provider->TitleButtons()->Add();
  off->SetEnabled(false);
  Provider->SetGripMode(skin::gmRightBottom);
  Show();
  const auto center = [](const win::RECT& r) { return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  const struct {
    win::POINT P;
    win::LRESULT Code;
  } cases[] = {
      {center(Provider->CloseBtn.Rect), win::HTCLOSE},
      {center(Provider->MaximizeBtn.Rect), win::HTMAXBUTTON},
      {center(Provider->MinimizeBtn.Rect), win::HTMINBUTTON},
      {center(Provider->HelpBtn.Rect), win::HTHELP},
      {center(user->Data.Rect), skin::UserButtonHitCode + 0},
      {center(off->Data.Rect), win::HTCAPTION},
      {{1, 150}, win::HTLEFT},
      {{398, 150}, win::HTRIGHT},
      {{200, 1}, win::HTTOP},
      {{200, 298}, win::HTBOTTOM},
      {{2, 2}, win::HTTOPLEFT},
      {{397, 2}, win::HTTOPRIGHT},
      {{2, 298}, win::HTBOTTOMLEFT},
      {{397, 298}, win::HTBOTTOMRIGHT},
      {{200, 12}, win::HTCAPTION},
      {{390, 290}, win::HTBOTTOMRIGHT},
      {{200, 150}, win::HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(HitAt(c.P.x, c.P.y), c.Code) << c.P.x << ", " << c.P.y;
}

// With a border window the form's own window shows only its menu line and
// client area: a point above the client is the menu, one in the client the
// client (the border window answers for the frame and its buttons).
TEST_F(DefaultSkinForm, UnderABorderWindowTheFormAnswersMenuAndClient) {
  Skin->SetExtendedBorders(true);
  Make();
  skintest::AddMainMenu(Form, {"&File", "&Edit"});
  Show();
  ASSERT_TRUE(Provider->ExtBorder && Provider->ExtBorder->AForm);
  win::POINT client{0, 0};
  win::ClientToScreen(Form->Handle(), &client);
  ASSERT_GT(client.y, Form->Top());
  const auto hit = [&](int X, int Y) {
    return win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(X, Y));
  };
  EXPECT_EQ(hit(client.x + 60, client.y - 2), win::HTMENU);
  EXPECT_EQ(hit(client.x + 60, client.y + 40), win::HTCLIENT);
  EXPECT_EQ(Provider->TitleButtonAt(win::POINT{0, 0}), 0);
  Skin->SetExtendedBorders(false);
}

// Without a grip of its own a form whose skinned scroll bars both show
// sizes from the square between them; without the bars that spot is client.
TEST_F(DefaultSkinForm, TheSquareBetweenBothScrollBarsIsAGrip) {
  for (bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "both bars" : "no bars");
    if (Form) Form->Free();
    Make();
    auto* far = rtl::Create<gui::TButton>(Form);
    far->SetParent(Form);
    far->SetBounds(bars ? 450 : 50, bars ? 350 : 50, 80, 25);
    Form->SetAutoScroll(true);
    Show();
    ASSERT_EQ(Provider->ScrollAdapter != nullptr && Provider->ScrollAdapter->VBar->Shown &&
                  Provider->ScrollAdapter->HBar->Shown,
              bars);
    EXPECT_EQ(HitAt(395, 295), bars ? win::HTBOTTOMRIGHT : win::HTCLIENT);
    EXPECT_EQ(HitAt(200, 150), win::HTCLIENT);
  }
}

// A system menu whose form cannot be maximized now (an MDI child without
// the maximize box shows its button so).
class TNoMaximize : public skin::TsSystemMenu {
 public:
  using skin::TsSystemMenu::TsSystemMenu;
  bool EnabledMax() override { return false; }
};

TEST_F(DefaultSkinForm, ButtonsThatCannotActReadAsCaption) {
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biMinimize});
  Show();
  // Without the maximize box its button is not shown: minimize moves up.
  EXPECT_EQ(Provider->MinimizeBtn.Rect, (win::RECT{347, 3, 370, 20}));
  EXPECT_EQ(HitAt(358, 10), win::HTMINBUTTON);
  // A maximize button shown but disabled is caption.
  Form->SetBorderIcons({gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
  rtl::FreeAndNil(Provider->SkinnedSysMenu);
  Provider->SkinnedSysMenu = rtl::Create<TNoMaximize>(Provider);
  Provider->SkinData()->BgChanged = true;
  win::SendMessageA(Form->Handle(), win::WM_NCPAINT, 1, 0);
  EXPECT_EQ(Provider->MaximizeBtn.Rect, (win::RECT{347, 3, 370, 20}));
  EXPECT_EQ(HitAt(358, 10), win::HTCAPTION);
  EXPECT_EQ(HitAt(334, 10), win::HTMINBUTTON);
}

TEST_F(DefaultSkinForm, ClicksOnTitleButtons) {
  Make();
  auto* user = Provider->TitleButtons()->Add();
  struct TEvents : rtl::TObject {
    void Down(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { ++Downs; }
    void Up(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { ++Ups; }
    int Downs = 0, Ups = 0;
  } events;
  user->SetOnMouseDown(gui::TMouseEvent(&events, &TEvents::Down));
  user->SetOnMouseUp(gui::TMouseEvent(&events, &TEvents::Up));
  Show();
  // Minimize pressed, moved off and released: nothing.
  MouseDown(334, 10);
  MouseMove(200, 10);
  MouseUp(200, 10);
  EXPECT_EQ(SysCommands(win::SC_MINIMIZE), 0u);
  // Close pressed and released elsewhere: nothing.
  MouseDown(382, 10);
  MouseUp(200, 10);
  EXPECT_EQ(SysCommands(win::SC_CLOSE), 0u);
  // The user button tells of both.
  const win::RECT& u = user->Data.Rect;
  MouseDown((u.left + u.right) / 2, 10);
  MouseUp((u.left + u.right) / 2, 10);
  EXPECT_EQ(events.Downs, 1);
  EXPECT_EQ(events.Ups, 1);
  // Close pressed and released on it: one close.
  MouseDown(382, 10);
  MouseUp(382, 10);
  EXPECT_EQ(SysCommands(win::SC_CLOSE), 1u);
}

// A second press on a title button soon after the first, at the same
// point, arrives as a double click; it is a press all the same.
TEST_F(DefaultSkinForm, AQuickSecondPressOnATitleButtonActs) {
  Make();
  auto* user = Provider->TitleButtons()->Add();
  struct TEvents : rtl::TObject {
    void Up(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { ++Ups; }
    int Ups = 0;
  } events;
  user->SetOnMouseUp(gui::TMouseEvent(&events, &TEvents::Up));
  // On the rectangle a maximized form takes, so that the maximize button
  // stays where it was and becomes the restore button.
  Show();
  win::ShowWindow(Form->Handle(), win::SW_MAXIMIZE);
  Pump();
  win::RECT zoomed{};
  win::GetWindowRect(Form->Handle(), &zoomed);
  win::ShowWindow(Form->Handle(), win::SW_RESTORE);
  Form->SetBounds(zoomed.left, zoomed.top, zoomed.right - zoomed.left, zoomed.bottom - zoomed.top);
  Pump();
  ASSERT_FALSE(win::IsZoomed(Form->Handle()));
  ASSERT_FALSE(win::IsRectEmpty(&user->Data.Rect));
  const auto middle = [](const win::RECT& R) { return win::POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2}; };

  const win::POINT u = middle(user->Data.Rect);
  for (int i = 0; i < 2; ++i) {
    MouseDown(u.x, u.y);
    MouseUp(u.x, u.y);
  }
  EXPECT_EQ(events.Ups, 2);

  const win::POINT max = middle(Provider->MaximizeBtn.Rect);
  MouseDown(max.x, max.y);
  MouseUp(max.x, max.y);
  ASSERT_TRUE(win::IsZoomed(Form->Handle()));
  ASSERT_EQ(middle(Provider->MaximizeBtn.Rect).x, max.x);
  MouseDown(max.x, max.y);
  MouseUp(max.x, max.y);
  EXPECT_FALSE(win::IsZoomed(Form->Handle()));
  EXPECT_EQ(SysCommands(win::SC_MAXIMIZE), 1u);
  EXPECT_EQ(SysCommands(win::SC_RESTORE), 1u);
}

win::RECT WinRect(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r;
}

class TNoClose : public skin::TsSystemMenu {
 public:
  using skin::TsSystemMenu::TsSystemMenu;
  bool VisibleClose() override { return false; }
};

// A caption dragged moves a normal form and leaves a maximized one where
// it is; a caption double-clicked maximizes only a form whose system menu
// shows the close entry and that can be maximized.
TEST_F(DefaultSkinForm, CaptionDragsAndDoubleClicks) {
  const auto drag = [&]() {
    const win::RECT before = WinRect(Form->Handle());
    Trace->SysCommands.clear();
    const win::POINT from = Screen(200, 10), to = Screen(240, 50);
    win::display::Headless().InjectMouseDown(from.x, from.y);
    win::display::Headless().InjectMouseMove(from.x + 5, from.y + 5);
    win::display::Headless().InjectMouseMove(to.x, to.y);
    win::display::Headless().InjectMouseUp(to.x, to.y);
    Pump();
    const win::RECT after = WinRect(Form->Handle());
    return win::POINT{after.left - before.left, after.top - before.top};
  };
  Make();
  Show();
  EXPECT_NE(drag().x, 0);
  win::ShowWindow(Form->Handle(), win::SW_MAXIMIZE);
  Pump();
  const win::POINT moved = drag();
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(moved.y, 0);
  EXPECT_TRUE(win::IsZoomed(Form->Handle()));
  EXPECT_EQ(SysCommands(0xF012), 0u);
  Form->Free();
  Form = nullptr;

  const struct {
    const char* Name;
    gui::TBorderIcons Icons;
    bool NoClose;
    bool Maximizes;
  } table[] = {
      {"plain", {gui::biSystemMenu, gui::biMinimize, gui::biMaximize}, false, true},
      {"no close entry", {gui::biSystemMenu, gui::biMinimize, gui::biMaximize}, true, false},
      {"no maximize box", {gui::biSystemMenu, gui::biMinimize}, false, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.Name);
    Make(gui::bsSizeable, row.Icons);
    if (row.NoClose) {
      rtl::FreeAndNil(Provider->SkinnedSysMenu);
      Provider->SkinnedSysMenu = rtl::Create<TNoClose>(Provider);
    }
    Show();
    const win::POINT at = Screen(150, 10);
    for (int i = 0; i < 2; ++i) win::display::Headless().InjectClick(at.x, at.y);
    Pump();
    EXPECT_EQ(win::IsZoomed(Form->Handle()) != 0, row.Maximizes);
    EXPECT_EQ(SysCommands(win::SC_MAXIMIZE), row.Maximizes ? 1u : 0u);
    Form->Free();
    Form = nullptr;
  }
}

// A double click on the title icon closes the form (not passed on); one on
// the caption of a minimized form whose system menu hides the close entry
// (so the caption cannot maximize) restores it.
TEST_F(DefaultSkinForm, ADoubleClickOnTheIconClosesAndOnAMinimizedCaptionRestores) {
  Make();
  Show();
  win::RECT icon{};
  Provider->TitleIconRect(icon);
  const win::POINT at = Screen((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  ASSERT_EQ(HitAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2), win::HTSYSMENU);
  win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTSYSMENU, win::MAKELPARAM(at.x, at.y));
  Pump();
  EXPECT_EQ(Trace->Count(win::WM_NCLBUTTONDBLCLK), 0u);
  EXPECT_FALSE(Form->Visible());
  Form->Free();

  Make();
  rtl::FreeAndNil(Provider->SkinnedSysMenu);
  Provider->SkinnedSysMenu = rtl::Create<TNoClose>(Provider);
  Show();
  Form->SetWindowState(gui::wsMinimized);
  Pump();
  ASSERT_TRUE(win::IsIconic(Form->Handle()));
  const win::POINT caption = Screen(20, 5);
  win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, win::MAKELPARAM(caption.x, caption.y));
  Pump();
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  EXPECT_FALSE(win::IsZoomed(Form->Handle()));
  EXPECT_EQ(SysCommands(win::SC_RESTORE), 1u);
  EXPECT_EQ(SysCommands(win::SC_MAXIMIZE), 0u);
}

// Releases that do not end a press on the same button run no command and
// go to the form as they came: on the minimize or maximize button when no
// button was pressed, on the minimize code away from its button, and on a
// form whose frame the skin does not draw (a press there goes to the form
// too). An unpressed help button only cools.
TEST_F(DefaultSkinForm, AReleaseThatEndsNoPressOnItsButtonIsPassedOn) {
  const auto middle = [](const win::RECT& R) { return win::POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2}; };
  enum TWay { MinUnpressed, MaxUnpressed, MinOffItsButton, NoSkinnedFrame, HelpUnpressed };
  for (TWay way : {MinUnpressed, MaxUnpressed, MinOffItsButton, NoSkinnedFrame, HelpUnpressed}) {
    SCOPED_TRACE(int(way));
    if (Form) Form->Free();
    Make(gui::bsSizeable, {gui::biSystemMenu, gui::biMinimize, gui::biMaximize, gui::biHelp});
    Show();
    if (way == NoSkinnedFrame) {
      Provider->SetDrawNonClientArea(false);
      const win::POINT at = Screen(200, 150);
      Trace->Messages.clear();
      win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDOWN, win::HTCLIENT, win::MAKELPARAM(at.x, at.y));
      EXPECT_EQ(Trace->Count(win::WM_NCLBUTTONDOWN), 1u);
    }
    const win::RECT& button = way == MaxUnpressed    ? Provider->MaximizeBtn.Rect
                              : way == HelpUnpressed ? Provider->HelpBtn.Rect
                                                     : Provider->MinimizeBtn.Rect;
    const win::POINT p = way == MinOffItsButton ? win::POINT{150, 10} : middle(button);
    const win::WPARAM code = way == MaxUnpressed ? win::HTMAXBUTTON : way == HelpUnpressed ? win::HTHELP : win::HTMINBUTTON;
    if (way == MinOffItsButton) {
      const win::POINT down = Screen(middle(button).x, middle(button).y);
      win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDOWN, code, win::MAKELPARAM(down.x, down.y));
      ASSERT_TRUE(skin::TitleButtonPressed);
    }
    const win::POINT up = Screen(p.x, p.y);
    Trace->Messages.clear();
    win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONUP, code, win::MAKELPARAM(up.x, up.y));
    Pump();
    EXPECT_EQ(Trace->Count(win::WM_NCLBUTTONUP), way == HelpUnpressed ? 0u : 1u);
    EXPECT_TRUE(Trace->SysCommands.empty());
    EXPECT_FALSE(win::IsIconic(Form->Handle()));
    EXPECT_FALSE(win::IsZoomed(Form->Handle()));
  }
}

// A right click on the caption spot of a form without a frame is the
// form's own (its context menu), not the skinned system menu.
TEST_F(DefaultSkinForm, ARightClickOnAFramelessFormIsItsOwn) {
  Make(gui::bsNone);
  Show();
  ASSERT_FALSE(Provider->HasNonClientArea());
  const win::POINT at = Screen(150, 10);
  win::SendMessageA(Form->Handle(), win::WM_NCRBUTTONUP, win::HTCAPTION, win::MAKELPARAM(at.x, at.y));
  EXPECT_EQ(Trace->Count(win::WM_NCRBUTTONUP), 1u);
  EXPECT_EQ(Trace->Count(win::WM_CONTEXTMENU), 1u);
}

// A press on a minimized form's caption starts the system's move, the
// release ending it.
TEST_F(DefaultSkinForm, APressOnAMinimizedFormStartsItsMove) {
  Make();
  Show();
  Form->SetWindowState(gui::wsMinimized);
  Pump();
  ASSERT_TRUE(win::IsIconic(Form->Handle()));
  const win::POINT at = Screen(20, 5);
  win::display::Headless().InjectMouseUp(at.x, at.y);
  win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDOWN, win::HTCAPTION, win::MAKELPARAM(at.x, at.y));
  Pump();
  EXPECT_EQ(SysCommands(win::SC_MOVE | win::HTCAPTION), 1u);
  EXPECT_TRUE(win::IsIconic(Form->Handle()));
  EXPECT_EQ(win::GetCapture(), nullptr);
}

// The help button sends its command when pressed and released on itself,
// not when the mouse leaves it before the release.
TEST_F(DefaultSkinForm, TheHelpButtonActsOnlyWhenReleasedOnItself) {
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biHelp});
  Show();
  const win::RECT h = Provider->HelpBtn.Rect;
  ASSERT_GT(h.right, h.left);
  const int x = (h.left + h.right) / 2, y = (h.top + h.bottom) / 2;
  EXPECT_EQ(HitAt(x, y), win::HTHELP);
  const win::POINT on = Screen(x, y), off = Screen(150, y);
  win::display::Headless().InjectMouseDown(on.x, on.y);
  win::display::Headless().InjectMouseMove(off.x, off.y);
  win::display::Headless().InjectMouseUp(off.x, off.y);
  Pump();
  EXPECT_EQ(SysCommands(win::SC_CONTEXTHELP), 0u);
  win::display::Headless().InjectClick(on.x, on.y);
  Pump();
  EXPECT_EQ(SysCommands(win::SC_CONTEXTHELP), 1u);
}

// A right click on the caption opens the system menu; one in the client
// area does not.
TEST_F(DefaultSkinForm, ARightClickOnTheCaptionOpensTheSystemMenu) {
  struct TPopups : rtl::TObject {
    void Popup(rtl::TObject*) {
      ++Count;
      win::display::Headless().InjectKey(win::VK_ESCAPE);
    }
    int Count = 0;
  } popups;
  Make();
  Show();
  ASSERT_NE(Provider->SkinnedSysMenu, nullptr);
  Provider->SkinnedSysMenu->SetOnPopup(rtl::TNotifyEvent(&popups, &TPopups::Popup));
  const win::POINT caption = Screen(150, 10), client = Screen(150, 150);
  win::display::Headless().InjectClick(client.x, client.y, win::display::mbRight);
  Pump();
  EXPECT_EQ(popups.Count, 0);
  win::display::Headless().InjectClick(caption.x, caption.y, win::display::mbRight);
  Pump();
  EXPECT_EQ(popups.Count, 1);
}

// WM_PRINTCLIENT to a skinned form draws nothing and does not reach the
// form; without its provider the form gets it again.
TEST_F(DefaultSkinForm, PrintClientDrawsNothingWhileSkinned) {
  Make();
  Form->SetColor(gui::clRed);
  Show();
  const auto print = [&]() {
    win::HDC screen = win::GetDC(nullptr);
    win::HDC dc = win::CreateCompatibleDC(screen);
    win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, 50, 50);
    win::ReleaseDC(nullptr, screen);
    win::HGDIOBJ old = win::SelectObject(dc, bmp);
    win::HBRUSH green = win::CreateSolidBrush(0x00FF00);
    const win::RECT all{0, 0, 50, 50};
    win::FillRect(dc, &all, green);
    win::DeleteObject(green);
    win::SendMessageA(Form->Handle(), win::WM_PRINTCLIENT, win::WPARAM(dc), win::PRF_CLIENT | win::PRF_ERASEBKGND);
    const win::COLORREF c = win::GetPixel(dc, 20, 20);
    win::SelectObject(dc, old);
    win::DeleteObject(bmp);
    win::DeleteDC(dc);
    return c;
  };
  EXPECT_EQ(print(), win::COLORREF(0x00FF00));
  EXPECT_EQ(Trace->Count(win::WM_PRINTCLIENT), 0u);
  rtl::FreeAndNil(Provider);
  print();
  EXPECT_EQ(Trace->Count(win::WM_PRINTCLIENT), 1u);
}

// The plate colour of a title button (RGB) at its (2, 2).
uint32_t PlateAt(const TShot& Shot, const win::RECT& R) { return Shot.At(R.left + 2, R.top + 2); }

TEST_F(DefaultSkinForm, TitleButtonsArePaintedByState) {
  // Painted into the frame itself: without glowing no button fades on a
  // window of its own.
  Skin->Effects()->SetAllowGlowing(false);
  Make();
  auto* off = Provider->TitleButtons()->Add();
  off->SetEnabled(false);
  Show();
  win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 1, 0);
  Pump();
  const win::RECT close = Provider->CloseBtn.Rect;
  // Normal, hot and pressed: the three frames of BICONCLOSE.
  EXPECT_EQ(PlateAt(TShot(Form->Handle()), close), 0xC45040u);
  // Hot under the mouse itself: a hit test at a point the mouse is not at
  // is answered by the frame's leave as soon as the button asks for it.
  MouseMove(close.left + 5, 10);
  EXPECT_EQ(PlateAt(TShot(Form->Handle()), close), 0xE86454u);
  win::SendMessageA(Form->Handle(), win::WM_NCLBUTTONDOWN, win::HTCLOSE, 0);
  EXPECT_EQ(PlateAt(TShot(Form->Handle()), close), 0x96281Eu);
  Provider->SetHotButton(0, true);
  EXPECT_EQ(PlateAt(TShot(Form->Handle()), close), 0xC45040u);
  // A disabled user button is drawn faded, as an inactive form's buttons.
  const uint32_t plate = 0x5C88C8, disabled = PlateAt(TShot(Form->Handle()), off->Data.Rect);
  EXPECT_NE(disabled, plate);
  win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 0, 0);
  Pump();
  const uint32_t inactive = PlateAt(TShot(Form->Handle()), close);
  EXPECT_NE(inactive, 0xC45040u);
  EXPECT_NE(inactive, 0xE86454u);
}

// The close button's picture: a form without minimize and maximize boxes
// shows the skin's close-alone picture (here the help button's), also one
// whose boxes were changed so while shown; a tool window of a skin without
// the small set shows the large close picture.
TEST_F(DefaultSkinForm, TheCloseButtonsPictureFollowsItsBoxesAndTheSkinsSets) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"GLOBALINFO", "BICLOSEALONE=!BICONHELP.BMP!3!1!2"}});
  const std::string options = folder / "Default/Options.dat";
  std::string text = testsupport::ReadFileBytes(options);
  ASSERT_NE(text.find("SICONCLOSE="), std::string::npos);
  text.replace(text.find("SICONCLOSE="), 1, "X");
  testsupport::WriteFileBytes(options, text);
  Skin.reset();
  Skin = skintest::LoadSkin(folder.Path(), "Default");
  Skin->Effects()->SetAllowGlowing(false);
  const rtl::Integer info = Skin->CommonIndexes.GlobalInfo;
  const rtl::Integer alone = Skin->GetMaskIndex(info, "GLOBALINFO", "BICLOSEALONE"),
                     close = Skin->GetMaskIndex(info, "GLOBALINFO", "BICONCLOSE");
  ASSERT_TRUE(Skin->IsValidMaskIndex(alone));
  ASSERT_FALSE(Skin->IsValidMaskIndex(Skin->GetMaskIndex(info, "GLOBALINFO", "SICONCLOSE")));
  const auto Active = [&] {
    win::SendMessageA(Form->Handle(), win::WM_NCACTIVATE, 1, 0);
    Pump();
  };
  const auto Pixels = [&](const win::RECT& R) {
    const TShot shot(Form->Handle());
    std::vector<uint32_t> pixels;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) pixels.push_back(shot.At(x, y));
    return pixels;
  };
  const auto Drop = [&] {
    Form->Free();
    Form = nullptr;
  };
  Make(gui::bsSizeable, {gui::biSystemMenu, gui::biHelp});
  Show();
  Active();
  const win::RECT helpRect = Provider->HelpBtn.Rect;
  const std::vector<uint32_t> help = Pixels(helpRect);
  // The help box is no box that takes the close button's place.
  EXPECT_EQ(Provider->CloseBtn.ImageIndex, alone);
  Drop();
  const auto SameAsHelp = [&] {
    const win::RECT r = Provider->CloseBtn.Rect;
    EXPECT_EQ(Provider->CloseBtn.ImageIndex, alone);
    ASSERT_EQ(r.right - r.left, helpRect.right - helpRect.left);
    ASSERT_EQ(r.bottom - r.top, helpRect.bottom - helpRect.top);
    EXPECT_TRUE(Pixels(r) == help);
  };
  {
    SCOPED_TRACE("made with the system menu's box alone");
    Make(gui::bsSizeable, {gui::biSystemMenu});
    Show();
    Active();
    SameAsHelp();
    Drop();
  }
  {
    SCOPED_TRACE("its boxes taken away while shown");
    Make();
    Show();
    Active();
    EXPECT_EQ(Provider->CloseBtn.ImageIndex, close);
    Form->SetBorderIcons({gui::biSystemMenu});
    Pump();
    Active();
    SameAsHelp();
    Form->SetBorderIcons({gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
    Pump();
    EXPECT_EQ(Provider->CloseBtn.ImageIndex, close);
    Drop();
  }
  {
    SCOPED_TRACE("a tool window without the small set");
    Make(gui::bsToolWindow, {gui::biSystemMenu});
    Show();
    Active();
    EXPECT_EQ(Provider->CloseBtn.ImageIndex, close);
    EXPECT_TRUE(Provider->CloseBtn.BigSet);
    const win::RECT r = Provider->CloseBtn.Rect;
    EXPECT_EQ(r.right - r.left, 23);
    EXPECT_EQ(PlateAt(TShot(Form->Handle()), r), 0xC45040u);
  }
}

TEST_F(DefaultSkinForm, AHotButtonCoolsWhenTheMouseLeavesTheForm) {
  Make();
  Show();
  MouseMove(382, 10);
  EXPECT_EQ(Provider->CloseBtn.State, 1);
  EXPECT_EQ(Provider->HotHitCode, win::HTCLOSE);
  // Off the form altogether: no hit test of the form tells of it.
  const win::POINT away = Screen(-60, -40);
  win::display::Headless().InjectMouseMove(away.x, away.y);
  for (int i = 0; i < 5; ++i) Pump();
  EXPECT_EQ(Provider->CloseBtn.State, 0);
  EXPECT_EQ(PlateAt(TShot(Form->Handle()), Provider->CloseBtn.Rect), 0xC45040u);
}

TEST_F(DefaultSkinForm, AHotUserButtonShowsItsHint) {
  Make();
  auto* user = Provider->TitleButtons()->Add();
  user->SetHint("Pin the form");
  Show();
  const win::RECT r = user->Data.Rect;
  EXPECT_EQ(HitAt((r.left + r.right) / 2, 10), skin::UserButtonHitCode);
  ASSERT_NE(user->HintWnd, nullptr);
  EXPECT_TRUE(win::IsWindowVisible(user->HintWnd->Handle()));
  EXPECT_EQ(user->HintWnd->Caption(), "Pin the form");
  HitAt(200, 150);
  EXPECT_EQ(user->HintWnd, nullptr);
}

// A hint that would leave the work area is kept inside it: against its
// right edge, and above the cursor rather than below it near its bottom.
TEST_F(DefaultSkinForm, AUserButtonsHintStaysInsideTheWorkArea) {
  Make();
  auto* user = Provider->TitleButtons()->Add();
  user->SetHint("Pin the form to the desktop");
  const win::RECT work = skin::MonitorWorkArea(Form);
  Show();
  const auto hintFor = [&](int Left, int Top) {
    Form->SetBounds(Left, Top, 400, 300);
    Pump();
    const win::RECT r = user->Data.Rect;
    MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::RECT hint{};
    if (user->HintWnd) win::GetWindowRect(user->HintWnd->Handle(), &hint);
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    MouseMove(200, 150);
    return std::pair{hint, cursor};
  };
  // In the open: right of and below the cursor.
  const auto [open, at] = hintFor(100, 80);
  ASSERT_GT(open.right, open.left);
  EXPECT_EQ(open.left, at.x + 8);
  EXPECT_EQ(open.top, at.y + 16);
  const int w = open.right - open.left, h = open.bottom - open.top;
  // The button near the work area's bottom-right corner.
  const int left = work.right - (user->Data.Rect.right + 10), top = work.bottom - 30;
  const auto [kept, cursor] = hintFor(left, top);
  ASSERT_GT(kept.right, kept.left);
  EXPECT_GT(cursor.x + 8 + w, work.right);
  EXPECT_EQ(kept.right, work.right);
  EXPECT_EQ(kept.bottom, cursor.y - 2);
  EXPECT_EQ(kept.right - kept.left, w);
  EXPECT_EQ(kept.bottom - kept.top, h);
}

// A hot user button made invisible, disabled or no longer drawn (the
// provider's non-client drawing switched off) lets go at once, and so does
// a pressed one: no hint window, no hot or pressed state, nothing hot on
// the provider; when the mouse then leaves nothing is left either, and
// shown again it is as a fresh button.
TEST_F(DefaultSkinForm, AHotUserButtonLetsGoWhenItStopsShowing) {
  const char* const kWays[] = {"made invisible", "disabled", "drawing switched off"};
  for (const bool pressed : {false, true})
    for (const char* way : kWays) {
      SCOPED_TRACE(std::string(way) + (pressed ? ", pressed" : ", hot"));
      Make();
      auto* user = Provider->TitleButtons()->Add();
      user->SetHint("Pin the form");
      Show();
      const win::RECT r = user->Data.Rect;
      const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
      MouseMove(x, y);
      ASSERT_EQ(Provider->HotHitCode, skin::UserButtonHitCode);
      ASSERT_NE(user->HintWnd, nullptr);
      if (pressed) {
        MouseDown(x, y);
        ASSERT_EQ(user->Data.State, 2);
      }
      if (way == kWays[0]) user->SetVisible(false);
      if (way == kWays[1]) user->SetEnabled(false);
      if (way == kWays[2]) Provider->SetDrawNonClientArea(false);
      Pump();
      EXPECT_EQ(user->HintWnd, nullptr);
      EXPECT_EQ(user->Data.State, 0);
      EXPECT_EQ(Provider->HotHitCode, 0);
      if (pressed) MouseUp(200, 150);
      MouseMove(200, 150);
      const win::POINT away = Screen(-60, -40);
      win::display::Headless().InjectMouseMove(away.x, away.y);
      Pump();
      EXPECT_EQ(user->HintWnd, nullptr);
      EXPECT_EQ(user->Data.State, 0);
      EXPECT_EQ(Provider->HotHitCode, 0);
      user->SetVisible(true);
      user->SetEnabled(true);
      Provider->SetDrawNonClientArea(true);
      Pump();
      EXPECT_EQ(user->Data.State, 0);
      EXPECT_EQ(Provider->HotHitCode, 0);
      Form->Free();
      Form = nullptr;
    }
}

// A system title button taken away with its border icon while it is hot
// or held down: once the mouse left (and the button came up) the frame is
// the one of a form made with the border icons it now has; nothing of the
// button gone shows where the next one now sits.
TEST_F(DefaultSkinForm, ASystemButtonTakenAwayWhileHotLeavesNothingOnTheFrame) {
  struct TCase {
    const char* Name;
    win::LRESULT Code;
    gui::TBorderIcon Icon;
  };
  const TCase kCases[] = {{"maximize", win::HTMAXBUTTON, gui::biMaximize},
                          {"minimize", win::HTMINBUTTON, gui::biMinimize},
                          {"help", win::HTHELP, gui::biHelp}};
  const auto Frame = [this] {
    const std::vector<uint32_t> all = skintest::ShownAgain(Form->Handle());
    // The caption band: where the title buttons are.
    return std::vector<uint32_t>(all.begin(), all.begin() + 400 * 24);
  };
  for (const TCase& c : kCases)
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (held ? ", held" : ", hot"));
      gui::TBorderIcons icons{gui::biSystemMenu, gui::biMinimize, gui::biMaximize};
      if (c.Icon == gui::biHelp) icons.Include(gui::biHelp);
      Make(gui::bsSizeable, icons);
      Show();
      const skin::TacTitleButtonData* button = Provider->ButtonByHitCode(c.Code);
      ASSERT_NE(button, nullptr);
      const win::RECT r = button->Rect;
      MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ASSERT_EQ(Provider->HotHitCode, c.Code);
      if (held) MouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      icons.Exclude(c.Icon);
      Form->SetBorderIcons(icons);
      Pump();
      MouseMove(200, 150);
      if (held) MouseUp(200, 150);
      // A fade the button had runs out.
      for (int i = 0; i < 200 && (Provider->MinimizeBtn.Animation || Provider->MaximizeBtn.Animation ||
                                  Provider->HelpBtn.Animation || Provider->CloseBtn.Animation);
           ++i)
        Pump();
      const std::vector<uint32_t> after = Frame();
      Form->Free();
      Form = nullptr;
      Make(gui::bsSizeable, icons);
      Show();
      MouseMove(200, 150);
      const std::vector<uint32_t> fresh = Frame();
      size_t differ = 0;
      for (size_t i = 0; i < after.size() && i < fresh.size(); ++i) differ += after[i] != fresh[i];
      EXPECT_EQ(differ, 0u) << "pixels of the caption band differ from a form made with the icons it has";
      Form->Free();
      Form = nullptr;
    }
}

// The skin turned off while a title button is hot or held down: once the
// mouse left (and the button came up) the screen shows the form as a form
// that was never skinned, with no fade or glow of the button left over it.
TEST_F(DefaultSkinForm, TheSkinTurnedOffWhileAButtonIsHotLeavesThePlainFrame) {
  const auto Screen = [this] {
    win::RECT r{};
    win::GetWindowRect(Form->Handle(), &r);
    r.bottom = r.top + 40;
    win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    win::GdiFlushToDisplay();
    win::RECT read{};
    return win::display::Headless().ReadScreen(r, &read);
  };
  for (const win::LRESULT code : {win::HTCLOSE, win::HTMAXBUTTON})
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (held ? ", held" : ", hot"));
      Skin->SetActive(true);
      Make();
      Show();
      const skin::TacTitleButtonData* button = Provider->ButtonByHitCode(code);
      ASSERT_NE(button, nullptr);
      const win::RECT r = button->Rect;
      MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ASSERT_EQ(Provider->HotHitCode, code);
      if (held) MouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      Skin->SetActive(false);
      Pump();
      MouseMove(200, 150);
      if (held) MouseUp(200, 150);
      for (int i = 0; i < 20; ++i) Pump();
      for (const skin::TacTitleButtonData* b :
           {&Provider->CloseBtn, &Provider->MaximizeBtn, &Provider->MinimizeBtn, &Provider->HelpBtn}) {
        EXPECT_EQ(b->Animation, nullptr);
        EXPECT_EQ(b->GlowID, -1);
      }
      const std::vector<uint32_t> after = Screen();
      Form->Free();
      Form = nullptr;
      // The judge: a form with no provider at all.
      Form = NewForm();
      Form->SetBorderIcons({gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
      Show();
      MouseMove(200, 150);
      const std::vector<uint32_t> fresh = Screen();
      size_t differ = 0;
      for (size_t i = 0; i < after.size() && i < fresh.size(); ++i) differ += (after[i] & 0xFFFFFF) != (fresh[i] & 0xFFFFFF);
      EXPECT_EQ(differ, 0u) << "pixels of the caption differ from a form never skinned";
      Form->Free();
      Form = nullptr;
    }
  Skin->SetActive(true);
}

// A provider given to a form while the skin is off leaves the form's own
// frame alone: its system menu and title buttons stay, as on a form with no
// provider.
TEST_F(DefaultSkinForm, AProviderMadeWhileTheSkinIsOffKeepsTheSystemMenu) {
  Skin->SetActive(false);
  Make();
  Show();
  EXPECT_NE(win::GetWindowLongA(Form->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  // The skin on, the skin's frame draws the buttons; off again, the
  // system's does.
  Skin->SetActive(true);
  Pump();
  EXPECT_EQ(win::GetWindowLongA(Form->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  EXPECT_TRUE(Provider->HasSysMenuStyle);
  Skin->SetActive(false);
  Pump();
  EXPECT_NE(win::GetWindowLongA(Form->Handle(), win::GWL_STYLE) & win::WS_SYSMENU, 0);
  Skin->SetActive(true);
}

// ---------------------------------------------------------------- moving

TEST(SkinProviderSnapping, StrictlyCloserThanTheBufferSnaps) {
  const struct {
    rtl::Integer Value, Edge, Buffer, Delta, Result;
  } cases[] = {
      {10, 0, 10, 0, 10},        {9, 0, 10, 0, 0},          {-9, 0, 10, 0, 0},         {-10, 0, 10, 0, -10},
      {595, 1000, 10, 400, 600}, {590, 1000, 10, 400, 590}, {591, 1000, 10, 400, 600}, {610, 1000, 10, 400, 610},
      // A position at the ends of the integers, from whoever moved the form,
      // lies far from every edge.
      {INT32_MIN, 0, 10, 0, INT32_MIN}, {INT32_MAX - 5, 1000, 10, 400, INT32_MAX - 5},
      {INT32_MIN + 5, 1000, 10, 400, INT32_MIN + 5}, {INT32_MAX, -1000, INT32_MAX, 400, INT32_MAX},
  };
  for (const auto& c : cases) {
    rtl::Integer v = c.Value;
    skin::SnapCoordinate(v, c.Edge, c.Buffer, c.Delta);
    EXPECT_EQ(v, c.Result) << c.Value << " to " << c.Edge;
  }
}

TEST_F(DefaultSkinForm, AMovedFormSnapsToTheWorkAreaLeftAndTopFirst) {
  Make();
  Provider->SetScreenSnap(true);
  Show();
  const win::RECT area = skin::MonitorWorkArea(Form);
  Form->SetBounds(area.left + 7, area.top + 12, 400, 300);
  EXPECT_EQ(Form->Left(), area.left);
  EXPECT_EQ(Form->Top(), area.top + 12);
  Form->SetBounds(area.right - 400 - 3, area.bottom - 300 + 9, 400, 300);
  EXPECT_EQ(Form->Left(), area.right - 400);
  EXPECT_EQ(Form->Top(), area.bottom - 300);
  // Both edges within reach: the left one wins.
  const int wide = area.right - area.left - 6;
  Form->SetBounds(area.left + 50, area.top + 50, wide, 300);
  Form->SetBounds(area.left + 4, area.top + 50, wide, 300);
  EXPECT_EQ(Form->Left(), area.left);
}

TEST_F(DefaultSkinForm, RestoringPutsTheSystemAnimationBack) {
  Make();
  Show();
  win::ANIMATIONINFO before{};
  before.cbSize = sizeof before;
  before.iMinAnimate = 1;
  win::SystemParametersInfoA(win::SPI_SETANIMATION, sizeof before, &before, 0);
  Form->SetWindowState(gui::wsMinimized);
  Pump();
  win::SendMessageA(Form->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
  Pump();
  EXPECT_FALSE(win::IsIconic(Form->Handle()));
  win::ANIMATIONINFO after{};
  after.cbSize = sizeof after;
  win::SystemParametersInfoA(win::SPI_GETANIMATION, sizeof after, &after, 0);
  EXPECT_EQ(after.iMinAnimate, 1);
}

// ---------------------------------------------------------------- system menu

TEST(SkinProviderSystemMenu, AnswersPerBorderStyleAndIcons) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  using I = gui::TBorderIcons;
  const I all{gui::biSystemMenu, gui::biMinimize, gui::biMaximize};
  const struct {
    gui::TFormBorderStyle Border;
    I Icons;
    bool Close, Max, Min, EnMax, EnMin, EnRestore;
  } cases[] = {
      {gui::bsSizeable, all, true, true, true, true, true, false},
      {gui::bsSingle, all, true, true, true, true, true, false},
      {gui::bsSizeable, I{gui::biSystemMenu, gui::biMinimize}, true, false, true, false, true, false},
      {gui::bsDialog, all, true, false, false, false, true, false},
      {gui::bsToolWindow, all, true, false, false, false, true, false},
      {gui::bsSizeToolWin, all, true, false, false, false, true, false},
      {gui::bsSizeable, I{}, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "border style " << int(c.Border));
    gui::TForm* form = NewForm(c.Border);
    rtl::TFinally done([form] { form->Free(); });
    form->SetBorderIcons(c.Icons);
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    ASSERT_NE(provider->SkinnedSysMenu, nullptr);
    skin::TsSystemMenu* m = provider->SkinnedSysMenu;
    EXPECT_EQ(m->VisibleClose(), c.Close);
    EXPECT_EQ(m->VisibleMax(), c.Max);
    EXPECT_EQ(m->VisibleMin(), c.Min);
    EXPECT_EQ(m->EnabledMax(), c.EnMax);
    EXPECT_EQ(m->EnabledMin(), c.EnMin);
    EXPECT_EQ(m->EnabledRestore(), c.EnRestore);
    EXPECT_EQ(m->VisibleSize(), c.Border != gui::bsDialog && c.Border != gui::bsToolWindow);
    if (m->SizeItem) {
      EXPECT_EQ(m->SizeItem->Visible(), m->VisibleSize());
    }
  }
}

// An iconic dialog form shows its maximize and minimize buttons, neither
// enabled; its menu has no restore or size item but moves, however the
// form was made iconic.
TEST(SkinProviderSystemMenu, AnIconicDialogFormsMenu) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(testing::Message() << "made iconic by way " << way);
    gui::TForm* form = NewForm(gui::bsDialog);
    rtl::TFinally done([form] { form->Free(); });
    form->SetBorderIcons({gui::biSystemMenu, gui::biMinimize, gui::biMaximize});
    auto* provider = rtl::Create<TsSkinProvider>(form);
    form->Show();
    Pump();
    if (way == 0) form->SetWindowState(gui::wsMinimized);
    if (way == 1) win::SendMessageA(form->Handle(), win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    if (way == 2) win::ShowWindow(form->Handle(), win::SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(win::IsIconic(form->Handle()));
    skin::TsSystemMenu* m = provider->SkinnedSysMenu;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->VisibleMax());
    EXPECT_TRUE(m->VisibleMin());
    EXPECT_FALSE(m->EnabledMax());
    EXPECT_FALSE(m->EnabledMin());
    EXPECT_TRUE(m->EnabledRestore());
    m->UpdateItems(false);
    const struct {
      gui::TMenuItem* Item;
      bool Visible, Enabled;
    } items[] = {{m->RestoreItem, false, true}, {m->MoveItem, true, true},      {m->SizeItem, false, false},
                 {m->MinimizeItem, true, false}, {m->MaximizeItem, true, false}, {m->CloseItem, true, true}};
    for (const auto& i : items) {
      ASSERT_NE(i.Item, nullptr);
      EXPECT_EQ(i.Item->Visible(), i.Visible) << i.Item->Name();
      EXPECT_EQ(i.Item->Enabled(), i.Enabled) << i.Item->Name();
    }
    // The window's own menu, as shown without skinned popups.
    win::HMENU native = win::GetSystemMenu(form->Handle(), win::FALSE);
    provider->EnableNativeSysMenuItems(native);
    for (const auto& [command, on] : {std::pair{win::SC_RESTORE, false}, {win::SC_MOVE, false}, {win::SC_SIZE, false},
                                      {win::SC_MINIMIZE, false}, {win::SC_MAXIMIZE, false}, {win::SC_CLOSE, true}})
      EXPECT_EQ((win::GetMenuState(native, command, win::MF_BYCOMMAND) & win::MF_GRAYED) == 0, on) << command;
    // Restored, it is a dialog form again.
    win::ShowWindow(form->Handle(), win::SW_RESTORE);
    Pump();
    EXPECT_FALSE(m->VisibleMax());
    EXPECT_FALSE(m->VisibleMin());
    EXPECT_TRUE(m->EnabledMin());
  }
}

TEST_F(DefaultSkinForm, CustomSystemCommandsArePostedStandardOnesSent) {
  Make();
  win::AppendMenuA(win::GetSystemMenu(Form->Handle(), win::FALSE), win::MF_STRING, 1000, "Custom\tCtrl+K");
  Show();
  skin::TsSystemMenu* m = Provider->SkinnedSysMenu;
  m->UpdateItems(true);
  gui::TMenuItem* items = m->Items();
  ASSERT_EQ(m->ExtraItemCount, 1);
  // Restore, Move, Size, Minimize, Maximize, a line, the custom item, a
  // line, Close.
  ASSERT_EQ(items->Count(), 9);
  EXPECT_TRUE(items->Items(5)->IsLine());
  EXPECT_EQ(items->Items(6)->Caption(), "Custom");
  EXPECT_EQ(items->Items(6)->ShortCut(), gui::TextToShortCut("Ctrl+K"));
  EXPECT_TRUE(items->Items(7)->IsLine());
  EXPECT_EQ(items->Items(8)->Name(), "acIC");
  items->Items(6)->Click();
  EXPECT_EQ(SysCommands(1000), 0u);
  Pump();
  EXPECT_EQ(SysCommands(1000), 1u);
  m->MaximizeItem->Click();
  EXPECT_EQ(SysCommands(win::SC_MAXIMIZE), 1u);
  EXPECT_TRUE(win::IsZoomed(Form->Handle()));
  // The window's own menu, when popups are not skinned, follows the same
  // rules: maximized, it moves and sizes no more but restores.
  win::HMENU native = win::GetSystemMenu(Form->Handle(), win::FALSE);
  Provider->EnableNativeSysMenuItems(native);
  EXPECT_NE(win::GetMenuState(native, win::SC_MOVE, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
  EXPECT_NE(win::GetMenuState(native, win::SC_SIZE, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
  EXPECT_EQ(win::GetMenuState(native, win::SC_RESTORE, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
  EXPECT_NE(win::GetMenuState(native, win::SC_MAXIMIZE, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
  EXPECT_EQ(win::GetMenuState(native, win::SC_CLOSE, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
}

// A form's popup menu made after the skin came is drawn by the skin when
// it pops up: its window shows with the skin's cut corners.
TEST_F(DefaultSkinForm, TheFormsPopupMenuIsSkinnedBeforeItShows) {
  Make();
  Show();
  auto* popup = rtl::Create<gui::TPopupMenu>(Form);
  for (const char* caption : {"Cut", "Copy"}) {
    auto* item = rtl::Create<gui::TMenuItem>(popup);
    item->SetCaption(caption);
    popup->Items()->Add(item);
  }
  Form->SetPopupMenu(popup);
  ASSERT_FALSE(popup->OwnerDraw());
  static bool ownerDrawn, cut;
  static gui::TPopupMenu* shown;
  static int tries;
  ownerDrawn = cut = false, shown = popup, tries = 0;
  win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    const win::HWND wnd = win::FindWindowA("#32768", nullptr);
    if ((!wnd || !win::IsWindowVisible(wnd)) && ++tries < 50) return;
    win::KillTimer(nullptr, Id);
    if (wnd) {
      win::UpdateWindow(wnd);
      ownerDrawn = shown->OwnerDraw();
      cut = !RegionHas(wnd, 0, 0) && RegionHas(wnd, 10, 10);
    }
    win::EndMenu();
  });
  const win::POINT p = Screen(200, 150);
  win::SendMessageA(Form->Handle(), win::WM_CONTEXTMENU, win::WPARAM(Form->Handle()), win::MAKELPARAM(p.x, p.y));
  EXPECT_LT(tries, 50) << "no popup window showed";
  EXPECT_TRUE(ownerDrawn);
  EXPECT_TRUE(cut);
}

// With MakeSkinMenu the skinned system menu begins with every skin the
// manager can load, 20 to a column, the current one checked; showing the

// A command the program adds to the window's system menu once the skinned
// menu was shown is listed at the next showing, as one added before.
TEST_F(DefaultSkinForm, ACommandAddedLaterIsListedAtTheNextShowing) {
  Skin->SetSkinnedPopups(true);
  Make();
  Show();
  const auto showMenu = [this] {
    const win::UINT_PTR timer =
        win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::EndMenu(); });
    Provider->ShowSystemMenu(Form->Left() + 20, Form->Top() + 30);
    win::KillTimer(nullptr, timer);
  };
  skin::TsSystemMenu* menu = Provider->SkinnedSysMenu;
  showMenu();
  ASSERT_EQ(menu->Items()->Count(), 7);
  win::AppendMenuA(win::GetSystemMenu(Form->Handle(), win::FALSE), win::MF_STRING, 1000, "Custom");
  showMenu();
  EXPECT_EQ(menu->ExtraItemCount, 1);
  ASSERT_EQ(menu->Items()->Count(), 9);
  EXPECT_EQ(menu->Items()->Items(6)->Caption(), "Custom");
}

// menu again lists them once; choosing one loads it.
TEST_F(DefaultSkinForm, TheSystemMenuListsTheSkinsToChooseFrom) {
  testsupport::ScratchFolder folder;
  std::filesystem::copy_file(skintest::PackedDefault(), folder / "Default.asz");
  std::filesystem::copy_file(skintest::PackedBorderMode1(), folder / "BorderMode1.asz");
  std::vector<std::string> names{"BorderMode1", "Default"};
  for (int i = 0; i < 40; ++i) {
    const std::string name = "Packed" + std::to_string(10 + i);
    testsupport::WriteFileBytes(folder / (name + ".asz"), "");
    names.push_back(name);
  }
  for (const char* name : {"Folder1", "Folder2", "Folder3"}) {
    rtl::ForceDirectories(folder / name);
    testsupport::WriteFileBytes(folder / (std::string(name) + "/Options.dat"), "");
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 45u);
  Skin->SetSkinDirectory(folder.Path());
  Skin->SetSkinnedPopups(true);
  Make();
  Provider->SetMakeSkinMenu(true);
  Show();
  static int shown;
  shown = 0;
  const auto showMenu = [this] {
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
      ++shown;
      win::EndMenu();
    });
    Provider->ShowSystemMenu(Form->Left() + 20, Form->Top() + 30);
    win::KillTimer(nullptr, timer);
  };
  skin::TsSystemMenu* menu = Provider->SkinnedSysMenu;
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(testing::Message() << "showing " << showing);
    showMenu();
    ASSERT_EQ(shown, showing);
    // The list, a line, then the window's commands (five, a line, Close).
    ASSERT_EQ(menu->Items()->Count(), 2 + 7);
    gui::TMenuItem* list = menu->Items()->Items(0);
    EXPECT_EQ(list->Name(), "SkinSelectItem");
    EXPECT_EQ(list->Caption(), "Available skins");
    EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
    EXPECT_EQ(menu->Items()->Items(2)->Name(), "acIR");
    ASSERT_EQ(list->Count(), 45);
    for (int i = 0; i < 45; ++i) {
      gui::TMenuItem* item = list->Items(i);
      EXPECT_EQ(item->Caption(), names[size_t(i)]);
      EXPECT_EQ(item->Name(), "SkinSelectItem" + std::to_string(i));
      EXPECT_TRUE(item->RadioItem());
      EXPECT_EQ(item->Checked(), names[size_t(i)] == "Default") << names[size_t(i)];
      EXPECT_EQ(item->Break(), i == 20 || i == 40 ? gui::mbBreak : gui::mbNone) << i;
    }
  }
  // Chosen, with the mnemonic a menu may give its caption.
  gui::TMenuItem* choice = menu->Items()->Items(0)->Items(0);
  ASSERT_EQ(choice->Caption(), "BorderMode1");
  choice->SetCaption("Border&Mode1");
  choice->Click();
  EXPECT_EQ(Skin->SkinName(), "BorderMode1");
  EXPECT_TRUE(Skin->SkinIsPacked);
  ASSERT_TRUE(Skin->SkinData->Active);
  EXPECT_EQ(Skin->SkinData->BorderMode, 1);
}

// ---------------------------------------------------------------- sizing

// The queue served until every window painted (the display hands out
// paints at most every 30 ms of its clock).
void Settle() {
  Pump();
  skintest::RunFor(40);
  Pump();
}

// The client area of a form as its window shows it, 0xRRGGBB row by row.
std::vector<uint32_t> ClientPixels(gui::TCustomForm* Form) {
  const TShot shot(Form->Handle());
  win::POINT origin{0, 0};
  win::ClientToScreen(Form->Handle(), &origin);
  const int x0 = origin.x - Form->Left(), y0 = origin.y - Form->Top();
  std::vector<uint32_t> pixels;
  for (int y = 0; y < Form->ClientHeight(); ++y)
    for (int x = 0; x < Form->ClientWidth(); ++x) pixels.push_back(shot.At(x0 + x, y0 + y));
  return pixels;
}

// A form whose gradient follows its height, grown while shown, shows in its
// client what a form made in that size shows: a panel whose see-through
// face shows the form's background follows the new gradient too.
TEST(SkinProviderSizing, AGrownFormsPanelShowsTheGradientOfTheNewSize) {
  skintest::TManagerPtr manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::AdaptOnly(manager.get(), {{8, "TPanel"}});
  // Shown at once, without the show animation's frames.
  manager->AnimEffects()->FormShow()->SetActive(false);
  const auto make = [&](int Height) {
    gui::TForm* form = NewForm();
    form->SetBounds(480, 300, 400, Height);
    auto* provider = rtl::Create<TsSkinProvider>(form);
    provider->SkinData()->SetSkinManager(manager.get());
    auto* panel = rtl::Create<gui::TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 120, 80);
    form->Show();
    Settle();
    return form;
  };
  gui::TForm* sized = make(300);
  rtl::TFinally freeSized([sized] { sized->Free(); });
  sized->SetBounds(480, 300, 400, 420);
  Settle();
  const std::vector<uint32_t> after = ClientPixels(sized);
  gui::TForm* made = make(420);
  const std::vector<uint32_t> expected = ClientPixels(made);
  made->Free();
  Pump();
  ASSERT_EQ(after.size(), expected.size());
  size_t differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += after[i] != expected[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
