// The form skin provider on the headless display: construction and its
// refusals, the window method taken over and given back, the skin commands
// (answered, swallowed, and the removal that gives the form its plain look
// back), the frame geometry per border style against the platform's
// metrics, the pixels of the form image, and the skin editor's handshake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/sSkinProvider.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

// Colours of the fixture skin, as RGB values (0xRRGGBB on the screen).
constexpr uint32_t FormRGB = 0x00C000, FormHotRGB = 0x00FF00;
constexpr uint32_t TitleRGB = 0x000080, TitleHotRGB = 0x0000FF;
constexpr uint32_t MenuLineRGB = 0x808080;
constexpr uint32_t BorderRGB = 0x402000, BorderHotRGB = 0x804000;
constexpr uint32_t GripRGB = 0xFF0000;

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
            "\nFONTCOLOR=16777215\nHOTFONTCOLOR=65535\n"
            "[MENULINE]\nCOLOR=" + SkinColor(MenuLineRGB) + "\n");
    Manager = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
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

// The surface of a window, 0xRRGGBB per pixel.
struct TShot {
  explicit TShot(win::HWND Wnd) {
    win::GdiFlushToDisplay();
    Pixels = win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &Width, &Height);
    for (uint32_t& p : Pixels) p &= 0xFFFFFF;
  }
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
  std::vector<uint32_t> Pixels;
  int Width = 0, Height = 0;
};

// Records the messages that reach the form's own window method.
class TTrace : public rtl::TObject {
 public:
  void Hook(gui::TControl* Control) {
    Prev = Control->WindowProc();
    Control->SetWindowProc(win::TWndMethod(this, &TTrace::Proc));
  }
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage) Commands.push_back(skin::SkinCommandOf(Message.WParam));
    Prev(Message);
  }
  win::TWndMethod Prev;
  std::vector<uint16_t> Commands;
};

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

  // A preview record of any other size is not the editor's.
  std::string record(skin::EditorPreviewDataSize - 1, '\0');
  win::COPYDATASTRUCT data{};
  data.lpData = record.data();
  data.cbData = win::DWORD(record.size());
  win::SendMessageA(first->Handle(), win::WM_COPYDATA, 7, win::LPARAM(&data));
  EXPECT_EQ(skin.Manager->SkinName(), "Forms");
  EXPECT_FALSE(skin::PreviewMode);

  // Closing is asked of the announced form only.
  win::SendMessageA(second->Handle(), skin::SM_SKINEDITOR, 1, 0);
  Pump();
  EXPECT_TRUE(second->Visible());
  win::SendMessageA(first->Handle(), skin::SM_SKINEDITOR, 1, 0);
  Pump();
  EXPECT_FALSE(first->Visible());
}

}  // namespace
