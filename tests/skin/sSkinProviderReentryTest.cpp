// A skinned form freed by what its provider calls: a user title button's
// handlers, a system command whose handler frees the form, a close that
// the system-icon press pumps through, a system-menu item. The provider
// touches nothing of itself once the form is gone (the sanitizer stage
// reports any read of the freed provider).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sSystemMenu.h"
#include "skin/windows/sTitleButtons.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinManager;
using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
}

// Frees the form it is given from whichever handler it is hooked to: a
// title button's, the form's OnClose (by releasing it), or the form's own
// window method once that has handled the message named (hooked behind
// the provider, as a program's own window method is).
struct TFormFreer : rtl::TObject {
  void Mouse(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) { FreeForm(); }
  void Click(rtl::TObject*) { FreeForm(); }
  void CloseFree(rtl::TObject*, gui::TCloseAction& Action) { Action = gui::caFree; }
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (Message.Msg == FreeOn && (FreeOnWParam == 0 || (Message.WParam & 0xFFF0) == FreeOnWParam)) FreeForm();
  }
  // Frees the skin named instead, where one is.
  void FreeForm() {
    if (SkinInstead) return SkinInstead->reset();
    if (!Form) return;
    gui::TForm* form = Form;
    Form = nullptr;
    form->Free();
  }
  gui::TForm* Form = nullptr;
  skintest::TManagerPtr* SkinInstead = nullptr;
  win::TWndMethod Prev;
  win::UINT FreeOn = 0;
  win::WPARAM FreeOnWParam = 0;
};

class ProviderReentry : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(100, 80, 400, 300);
    Form->SetCaption("Skinned");
    Form->HandleNeeded();
    Freer.Form = Form;
    Freer.FreeOn = 0;
    Freer.Prev = Form->WindowProc();
    Form->SetWindowProc(win::TWndMethod(&Freer, &TFormFreer::Proc));
    Provider = rtl::Create<TsSkinProvider>(Form);
  }
  // The form goes once its own window method has handled the message.
  void FreeAfter(win::UINT Msg, win::WPARAM Command = 0) {
    Freer.FreeOn = Msg;
    Freer.FreeOnWParam = Command;
  }
  void Show() {
    Form->Show();
    Pump();
  }
  void TearDown() override {
    if (Freer.Form) Freer.Form->Free();
  }
  win::HWND Wnd() const { return Form->Handle(); }
  // A press and release of the left button at a point of the form image.
  void Click(const win::RECT& R) {
    const win::POINT p{Form->Left() + (R.left + R.right) / 2, Form->Top() + (R.top + R.bottom) / 2};
    win::display::Headless().InjectMouseDown(p.x, p.y);
    Pump();
    win::display::Headless().InjectMouseUp(p.x, p.y);
    Pump();
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
  TFormFreer Freer;
};

TEST_F(ProviderReentry, AUserTitleButtonsHandlersMayFreeTheForm) {
  for (const bool onDown : {false, true}) {
    SCOPED_TRACE(onDown ? "OnMouseDown" : "OnMouseUp");
    if (!Form) SetUp();
    skin::TsTitleButton* button = Provider->TitleButtons()->Add();
    const gui::TMouseEvent event(&Freer, &TFormFreer::Mouse);
    if (onDown)
      button->SetOnMouseDown(event);
    else
      button->SetOnMouseUp(event);
    Show();
    const win::HWND wnd = Wnd();
    Click(button->Data.Rect);
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

// Locking and unlocking the form's redrawing tell the form: a form freed
// there (its provider with it) ends them.
TEST_F(ProviderReentry, AFormFreedWhenItsRedrawingIsLockedOrUnlockedEndsThere) {
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock ? "locked" : "unlocked");
    if (!Form) SetUp();
    Show();
    const win::HWND wnd = Wnd();
    if (!lock) Provider->LockRedraw(true);
    FreeAfter(win::WM_SETREDRAW);
    if (lock)
      Provider->LockRedraw(true);
    else
      Provider->UnlockRedraw(true);
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

// A skin refresh told to the forms refreshes a form's main menu, whose
// change its window hears: the form freed there ends the refresh.
TEST_F(ProviderReentry, AFormFreedWhenTheRefreshTellsItOfItsMenuEndsTheRefresh) {
  skintest::AddMainMenu(Form, {"&File"});
  Show();
  const win::HWND wnd = Wnd();
  FreeAfter(win::CM_MENUCHANGED);
  Skin->RepaintForms(false);
  Pump();
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Form = nullptr;
}

// The frame's painting and printing refresh a main menu not yet refreshed,
// whose change the form's window hears: the form freed there ends them.
TEST_F(ProviderReentry, AFormFreedByTheMenusFirstRefreshEndsThePainting) {
  for (const win::UINT msg : {win::UINT(win::WM_NCPAINT), win::UINT(win::WM_PRINT)}) {
    SCOPED_TRACE(msg);
    if (!Form) SetUp();
    skintest::AddMainMenu(Form, {"&File"});
    Show();
    const win::HWND wnd = Wnd();
    Provider->MenusReady = false;
    FreeAfter(win::CM_MENUCHANGED);
    skintest::TBitmapPtr image = skintest::Filled32(400, 300, 0);
    win::SendMessageA(wnd, msg, msg == win::WM_PRINT ? win::WPARAM(image->Canvas()->Handle()) : 1,
                      msg == win::WM_PRINT ? win::PRF_NONCLIENT : 0);
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

// Attaching the skinned menus to the form's main menu, or taking them off
// with the skin, changes the menu, which the form's window hears: the form
// freed there ends the walk over its menus and what follows it.
TEST_F(ProviderReentry, AFormFreedWhileItsMenusAreAttachedEndsTheWalk) {
  for (const bool skinOff : {false, true}) {
    SCOPED_TRACE(skinOff ? "skin taken off" : "skin refreshed");
    if (!Form) SetUp();
    skintest::AddMainMenu(Form, {"&File", "&Edit"});
    Show();
    const win::HWND wnd = Wnd();
    FreeAfter(win::CM_MENUCHANGED);
    if (skinOff)
      Skin->SetActive(false);
    else
      Provider->SkinFormMenus(false);
    Pump();
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
    Skin->SetActive(true);
  }
}

// The form told of the skin's global colour as its provider prepares it
// frees itself there: the preparing ends (it went on attaching the menus
// and asking the manager it held).
TEST_F(ProviderReentry, AFormFreedWhenToldOfTheGlobalColourEndsThePreparing) {
  Show();
  const win::HWND wnd = Wnd();
  Provider->SetUseGlobalColor(true);
  Form->SetColor(gui::clRed);
  FreeAfter(win::CM_COLORCHANGED);
  Provider->PrepareForm();
  Pump();
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Form = nullptr;
}

// So when the skin is switched on and the form takes the skin's colour.
TEST_F(ProviderReentry, AFormFreedWhenToldOfTheGlobalColourEndsTheSkinsLoading) {
  Skin->SetActive(false);
  Show();
  const win::HWND wnd = Wnd();
  Provider->SetUseGlobalColor(true);
  FreeAfter(win::CM_COLORCHANGED);
  Skin->SetActive(true);
  Pump();
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Form = nullptr;
}

// The frame painted again after a caption is set, or after a size that
// kept the form's image (an MDI parent's frame is painted then), refreshes
// a main menu not yet refreshed, whose change the form's window hears: the
// form freed there ends the handling.
TEST_F(ProviderReentry, AFormFreedByItsFramesPaintingAfterACaptionOrASizeEndsThere) {
  struct TCase {
    const char* Name;
    bool MDIParent;
    void (*Drive)(gui::TForm*);
  };
  const TCase cases[] = {
      {"a caption set", false, [](gui::TForm* F) { F->SetCaption("Changed"); }},
      {"an MDI parent's size kept", true,
       [](gui::TForm* F) {
         win::RECT r{};
         win::GetClientRect(F->Handle(), &r);
         win::SendMessageA(F->Handle(), win::WM_SIZE, win::SIZE_RESTORED, win::MAKELPARAM(r.right, r.bottom));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!Form) SetUp();
    if (c.MDIParent) Form->SetFormStyle(gui::fsMDIForm);
    skintest::AddMainMenu(Form, {"&File"});
    Show();
    const win::HWND wnd = Wnd();
    Provider->MenusReady = false;
    FreeAfter(win::CM_MENUCHANGED);
    c.Drive(Form);
    Pump();
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

// The frame painted again runs the form's paint handler, which frees the
// form; a skin refresh refreshes the main menu, whose change the form's
// window hears and frees the skin: the provider touches neither after.
TEST_F(ProviderReentry, AFormOrItsSkinFreedAsTheFrameIsPaintedOrTheSkinRefreshedIsNotTouchedAfter) {
  Show();
  const win::HWND wnd = Wnd();
  Form->SetOnPaint(rtl::TNotifyEvent(&Freer, &TFormFreer::Click));
  Provider->RepaintFrame();
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));

  SetUp();
  skintest::AddMainMenu(Form, {"&File"});
  Show();
  Provider->MenusReady = false;
  Freer.SkinInstead = &Skin;
  FreeAfter(win::CM_MENUCHANGED);
  skin::SendSkinCommand(Wnd(), skin::scSkinRefresh, win::LPARAM(Skin.get()));
  Pump();
  EXPECT_FALSE(Skin);
  ASSERT_TRUE(win::IsWindow(Wnd()));
  EXPECT_EQ(skin::DefaultManager, nullptr);
}

// The skin freed by the program's own handlers as the provider shows the
// form with an animation (a child's window told to hold its drawing), or
// paints its menu line (an item drawing itself, before an item the skinned
// menus take up): the animation's settings, the menus and the form's image
// went with it.
struct TSkinFreer : rtl::TObject {
  skintest::TManagerPtr* Skin = nullptr;
  void Free() {
    if (Skin) std::exchange(Skin, nullptr)->reset();
  }
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == win::WM_SETREDRAW) Free();
    Prev(Message);
  }
  win::TWndMethod Prev;
  void Measure(rtl::TObject*, gui::TCanvas*, rtl::Integer& W, rtl::Integer& H) { W = 40, H = 18; }
  void Draw(rtl::TObject*, gui::TCanvas*, gui::TRect, gui::TOwnerDrawState) { Free(); }
};
TEST_F(ProviderReentry, TheSkinFreedByTheFormsHandlersAsItIsShownOrItsMenuLinePaintedIsNotReadAfter) {
  TSkinFreer freer;
  Skin->AnimEffects()->FormShow()->SetActive(true);
  Skin->AnimEffects()->FormShow()->SetTime(120);
  auto* child = rtl::Create<gui::TPanel>(Form);
  child->SetBounds(10, 10, 100, 50);
  child->SetParent(Form);
  child->HandleNeeded();
  freer.Prev = child->WindowProc();
  child->SetWindowProc(win::TWndMethod(&freer, &TSkinFreer::Proc));
  freer.Skin = &Skin;
  Show();
  EXPECT_FALSE(Skin);
  child->SetWindowProc(freer.Prev);
  EXPECT_TRUE(win::IsWindowVisible(Wnd()));
  Freer.Form->Free();
  Freer.Form = nullptr;

  Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  SetUp();
  gui::TMainMenu* menu = skintest::AddMainMenu(Form, {"&File", "&Edit"});
  Show();
  // Handlers of the program's own given after the skinned menus took the
  // items up; the second item's are taken off, so the line gives it the
  // skinned menus' again.
  gui::TMenuItem* first = menu->Items()->Items(0);
  first->SetOnMeasureItem(gui::TMenuMeasureItemEvent(&freer, &TSkinFreer::Measure));
  first->SetOnAdvancedDrawItem(gui::TAdvancedMenuDrawItemEvent(&freer, &TSkinFreer::Draw));
  menu->Items()->Items(1)->SetOnAdvancedDrawItem(nullptr);
  freer.Skin = &Skin;
  Provider->RepaintFrame();
  EXPECT_FALSE(Skin);
  EXPECT_TRUE(win::IsWindowVisible(Wnd()));
}

// The form's own handling of a command, of the size it brings, frees it.
TEST_F(ProviderReentry, ASystemCommandThatFreesTheFormEndsThere) {
  const struct {
    win::WPARAM Command;
    win::UINT FreedAfter;
  } cases[] = {
      {win::SC_MINIMIZE, win::WM_SYSCOMMAND}, {win::SC_MAXIMIZE, win::WM_SYSCOMMAND},
      {win::SC_RESTORE, win::WM_SYSCOMMAND},  {win::SC_MAXIMIZE, win::WM_SIZE},
      {win::SC_MINIMIZE, win::WM_SIZE},
      // A move begun from the caption paints the frame first.
      {win::SC_MOVE | win::HTCAPTION, win::WM_PAINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Command << " freed after " << c.FreedAfter);
    if (!Form) SetUp();
    Show();
    if (c.Command == win::SC_RESTORE) win::SendMessageA(Wnd(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    // The form's paint handler is called by the provider, which paints the
    // form itself.
    if (c.FreedAfter == win::WM_PAINT)
      Form->SetOnPaint(rtl::TNotifyEvent(&Freer, &TFormFreer::Click));
    else
      FreeAfter(c.FreedAfter, c.FreedAfter == win::WM_SYSCOMMAND ? c.Command : 0);
    const win::HWND wnd = Wnd();
    win::SendMessageA(wnd, win::WM_SYSCOMMAND, c.Command, 0);
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

TEST_F(ProviderReentry, TheTitleButtonsCommandsMayFreeTheForm) {
  const win::WPARAM commands[] = {win::SC_MINIMIZE, win::SC_MAXIMIZE, win::SC_CLOSE};
  for (const win::WPARAM command : commands) {
    SCOPED_TRACE(command);
    if (!Form) SetUp();
    Show();
    FreeAfter(win::WM_SYSCOMMAND, command);
    const win::HWND wnd = Wnd();
    Click(command == win::SC_MINIMIZE   ? Provider->MinimizeBtn.Rect
          : command == win::SC_MAXIMIZE ? Provider->MaximizeBtn.Rect
                                        : Provider->CloseBtn.Rect);
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

// Without skinned popups the system icon's press waits for a double click
// with messages pumped: a close already under way frees the form meanwhile.
TEST_F(ProviderReentry, AFormReleasedWhileItsSystemIconWaitsIsLeftAlone) {
  Skin->SetSkinnedPopups(false);
  Show();
  Form->SetOnClose(gui::TCloseEvent(&Freer, &TFormFreer::CloseFree));
  const win::HWND wnd = Wnd();
  win::PostMessageA(wnd, win::WM_CLOSE, 0, 0);
  win::SendMessageA(wnd, win::WM_NCLBUTTONDOWN, win::HTSYSMENU, 0);
  EXPECT_FALSE(win::IsWindow(wnd));
  Freer.Form = nullptr;
}

// A handler may clear a system menu (the items' own events, an extra line's
// question): the menu names none of the freed items afterwards, and the
// form's menu makes them again when it is next brought up to date.
TEST_F(ProviderReentry, ASystemMenuClearedByAHandlerNamesNoFreedItem) {
  Show();
  skin::TsSystemMenu* menu = Provider->SkinnedSysMenu;
  ASSERT_NE(menu, nullptr);
  menu->UpdateItems(false);
  const auto named = [](skin::TsSystemMenu* M) {
    return std::vector<gui::TMenuItem*>{M->RestoreItem,  M->MoveItem,     M->SizeItem,
                                        M->MinimizeItem, M->MaximizeItem, M->CloseItem};
  };
  for (gui::TMenuItem* item : named(menu)) ASSERT_NE(item, nullptr);
  menu->MoveItem->Free();
  EXPECT_EQ(menu->MoveItem, nullptr);
  menu->Items()->Clear();
  for (gui::TMenuItem* item : named(menu)) EXPECT_EQ(item, nullptr);
  menu->UpdateItems(false);
  for (gui::TMenuItem* item : named(menu)) {
    ASSERT_NE(item, nullptr);
    EXPECT_GE(menu->Items()->IndexOf(item), 0);
  }
  // The dialogs' system menu alike.
  rtl::TOwnedPtr<skin::TacSystemMenu> dialogMenu(rtl::Create<skin::TacSystemMenu>(nullptr));
  dialogMenu->Items()->Clear();
  for (gui::TMenuItem* item : {dialogMenu->ItemRestore, dialogMenu->ItemMove, dialogMenu->ItemSize,
                               dialogMenu->ItemMinimize, dialogMenu->ItemMaximize, dialogMenu->ItemClose})
    EXPECT_EQ(item, nullptr);
}

// A component a system menu owns, told that another leaves the menu, may
// free the menu: the menu is not read after (run it under the sanitizer).
TEST_F(ProviderReentry, ASystemMenuFreedByAComponentItTellsOfAnotherIsNotReadAfter) {
  struct TFreesItsOwner : rtl::TComponent {
    using rtl::TComponent::TComponent;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
      rtl::TComponent::Notification(AComponent, Operation);
      if (Operation == rtl::opRemove && AComponent != this && Owner()) Owner()->Free();  // nothing after
    }
  };
  for (const bool dialogs : {false, true}) {
    SCOPED_TRACE(dialogs ? "the dialogs' menu" : "the forms' menu");
    gui::TPopupMenu* menu = dialogs ? static_cast<gui::TPopupMenu*>(rtl::Create<skin::TacSystemMenu>(nullptr))
                                    : rtl::Create<skin::TsSystemMenu>(nullptr);
    auto* leaving = rtl::Create<rtl::TComponent>(menu);
    (void)rtl::Create<TFreesItsOwner>(menu);
    const rtl::TObjectWatch alive(menu);
    menu->RemoveComponent(leaving);
    EXPECT_FALSE(alive.Alive());
  }
}

// The skinned system menu's items send their commands themselves.
TEST_F(ProviderReentry, ASystemMenuItemMayFreeTheForm) {
  const char* items[] = {"acIN", "acIX", "acIR"};
  for (const char* name : items) {
    SCOPED_TRACE(name);
    if (!Form) SetUp();
    Show();
    if (std::string(name) == "acIR") win::SendMessageA(Wnd(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    ASSERT_NE(Provider->SkinnedSysMenu, nullptr);
    Provider->SkinnedSysMenu->UpdateItems(false);
    gui::TMenuItem* item = nullptr;
    gui::TMenuItem* items = Provider->SkinnedSysMenu->Items();
    for (rtl::Integer i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Name() == name) item = items->Items(i);
    ASSERT_NE(item, nullptr);
    FreeAfter(win::WM_SYSCOMMAND);
    const win::HWND wnd = Wnd();
    item->Click();
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

// A menu's OnClick runs as its popup opens, passed on by the provider.
TEST_F(ProviderReentry, AMenuOpeningMayFreeTheForm) {
  gui::TMainMenu* menu = skintest::AddMainMenu(Form, {"File"});
  gui::TMenuItem* file = menu->Items()->Items(0);
  auto* open = rtl::Create<gui::TMenuItem>(menu);
  open->SetCaption("Open");
  file->Add(open);
  file->SetOnClick(rtl::TNotifyEvent(&Freer, &TFormFreer::Click));
  Show();
  const win::HWND wnd = Wnd();
  win::SendMessageA(wnd, win::WM_INITMENUPOPUP, win::WPARAM(file->Handle()), 0);
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Form = nullptr;
}

}  // namespace

namespace {

// A form used again is as fresh: closed by its close button (hidden) and
// shown again, or unskinned while its close button was hot and skinned
// again, its close button lights under the mouse at once.
TEST_F(ProviderReentry, ACloseButtonLightsAgainOnAFormUsedAgain) {
  const auto hover = [&](const win::RECT& R) {
    const win::POINT p{Form->Left() + (R.left + R.right) / 2, Form->Top() + (R.top + R.bottom) / 2};
    return win::SendMessageA(Wnd(), win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y));
  };
  for (const bool reskinned : {false, true}) {
    SCOPED_TRACE(reskinned ? "skin removed and loaded again" : "closed and shown again");
    Show();
    if (reskinned) {
      ASSERT_EQ(hover(Provider->CloseBtn.Rect), win::HTCLOSE);
      Skin->SetActive(false);
      Skin->SetActive(true);
      Pump();
    } else {
      Click(Provider->CloseBtn.Rect);
      ASSERT_FALSE(Form->Visible());
      Show();
    }
    EXPECT_EQ(hover(Provider->CloseBtn.Rect), win::HTCLOSE);
    EXPECT_EQ(Provider->CloseBtn.State, 1);
    EXPECT_EQ(Provider->HotHitCode, win::HTCLOSE);
    hover(win::RECT{150, 100, 150, 100});
  }
}


// A title button held down on one form is not let go by another form's
// provider: that form hidden or freed meanwhile (a timer's work), the
// button released closes the form it was pressed on.
TEST_F(ProviderReentry, AnotherFormHiddenOrFreedWhileACloseButtonIsHeldLeavesThePress) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "the other form freed" : "the other form hidden");
    Show();
    const win::RECT close = Provider->CloseBtn.Rect;
    const win::POINT p{Form->Left() + (close.left + close.right) / 2, Form->Top() + (close.top + close.bottom) / 2};
    win::display::Headless().InjectMouseDown(p.x, p.y);
    Pump();
    ASSERT_EQ(Provider->CloseBtn.State, 2);
    auto* other = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    other->SetBounds(600, 400, 200, 150);
    rtl::Create<TsSkinProvider>(other);
    other->Show();
    Pump();
    if (freed)
      other->Free();
    else
      other->Hide();
    Pump();
    win::display::Headless().InjectMouseUp(p.x, p.y);
    Pump();
    EXPECT_FALSE(Form->Visible());
    if (!freed) other->Free();
  }
}

// A double click on the border window's caption maximizes the form, whose
// handling of it may free the form.
TEST_F(ProviderReentry, ABorderWindowsDoubleClickMayFreeTheForm) {
  Skin->SetExtendedBorders(true);
  ASSERT_TRUE(Skin->ExtendedBorders());
  Show();
  ASSERT_TRUE(Provider->ExtBorder && Provider->ExtBorder->AForm);
  const win::HWND border = Provider->ExtBorder->AForm->Handle();
  win::RECT r{}, shadow{};
  win::GetWindowRect(border, &r);
  Provider->GetShadowSize(shadow);
  FreeAfter(win::WM_SYSCOMMAND, win::SC_MAXIMIZE);
  const win::HWND wnd = Wnd();
  win::SendMessageA(border, win::WM_NCLBUTTONDBLCLK, win::HTOBJECT,
                    win::MAKELPARAM((r.left + r.right) / 2, r.top + shadow.top + 8));
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Form = nullptr;
}

// The rubber band ends with the form moved, whose handling of the move may
// free the form: a double click ends it.
TEST_F(ProviderReentry, ARubberBandEndedByADoubleClickMayFreeTheForm) {
  Provider->SetResizeMode(skin::rmBorder);
  Show();
  skin::ResizeMoving = true;
  Provider->BeginResizeFrame(Form->Left() + 50, Form->Top() + 10);
  ASSERT_TRUE(skin::ResizeActive);
  skin::ResizeRect.left += 30;
  FreeAfter(win::WM_WINDOWPOSCHANGED);
  const win::HWND wnd = Wnd();
  win::SendMessageA(wnd, win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, win::MAKELPARAM(Form->Left() + 80, Form->Top() + 10));
  EXPECT_EQ(Freer.Form, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  EXPECT_FALSE(skin::ResizeActive);
  Form = nullptr;
}

}  // namespace

namespace {

// A form used again paints as a fresh one: the same form image after its
// skin was removed and loaded again (its menu line measured anew for the
// skin), after it was maximized and restored, after it was hidden and
// shown again.
// A program's window method that frees the form when the provider being
// made asks the form for a provider it may have: the making stops with the
// silent exception, and nothing of the freed form is touched.
// A child window that frees the form when it is printed into the form's
// picture.
TFormFreer* gPrintFreer = nullptr;
win::LRESULT FreesFormWhenPrinted(win::HWND H, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == win::WM_PRINT && gPrintFreer) gPrintFreer->FreeForm();
  return win::DefWindowProcA(H, Msg, W, L);
}

// The whole form's picture a hide fades is printed with its child windows,
// whose printing may free the form: hidden by its Hide, behind its back by
// the system call, or closed, the form goes and nothing of it is touched.
TEST_F(ProviderReentry, AFormFreedByAChildPrintedIntoItsHidePictureEndsThere) {
  win::WNDCLASSA wc{};
  if (!win::GetClassInfoA(nullptr, "FreesFormWhenPrinted", &wc)) {
    wc.lpfnWndProc = FreesFormWhenPrinted;
    wc.lpszClassName = "FreesFormWhenPrinted";
    win::RegisterClassA(&wc);
  }
  skin::TacFormHide* hide = Skin->AnimEffects()->FormHide();
  hide->SetActive(true);
  hide->SetTime(120);
  gPrintFreer = &Freer;
  rtl::TFinally done([] { gPrintFreer = nullptr; });
  enum TWay { ByHide, BySystemCall, ByClose };
  for (TWay way : {ByHide, BySystemCall, ByClose}) {
    SCOPED_TRACE(int(way));
    if (!Form) SetUp();
    Show();
    const win::HWND wnd = Wnd();
    win::CreateWindowExA(0, "FreesFormWhenPrinted", "", win::WS_CHILD | win::WS_VISIBLE, 20, 20, 40, 30, wnd, nullptr,
                         nullptr, nullptr);
    switch (way) {
      case ByHide: Form->Hide(); break;
      case BySystemCall: win::ShowWindow(wnd, win::SW_HIDE); break;
      case ByClose: Form->Close(); break;
    }
    Pump();
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
    skintest::RunFor(300);
  }
}

TEST(ProviderMaking, AFormFreedWhileItsProviderIsMadeStopsTheMaking) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->HandleNeeded();
  TFormFreer freer;
  freer.Form = form;
  freer.Prev = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(&freer, &TFormFreer::Proc));
  freer.FreeOn = skin::SkinCommandMessage;
  const rtl::TObjectWatch alive(form);
  EXPECT_THROW(rtl::Create<TsSkinProvider>(form), rtl::EAbort);
  EXPECT_FALSE(alive.Alive());
  if (freer.Form) freer.Form->Free();
}

// A child whose window method frees the form when the provider asks it
// something, as the provider asks every child when a control is added to
// the shown form and again when that control's window is made: the
// provider stops there, whichever question freed it.
TEST(ProviderMaking, AChildAskedOfAnAddedControlMayFreeTheForm) {
  struct TFreeOnState : rtl::TObject {
    gui::TForm* Form = nullptr;
    win::TWndMethod Prev;
    int Tellings = 0;  // the skin command that frees the form, counted down
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      if (Message.Msg == skin::SkinCommandMessage && Form && --Tellings == 0) {
        gui::TForm* form = Form;
        Form = nullptr;
        form->Free();
      }
    }
  };
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  int freed = 0;
  for (int telling = 1; telling <= 6; ++telling) {
    SCOPED_TRACE(telling);
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBounds(100, 80, 300, 200);
    rtl::Create<TsSkinProvider>(form);
    auto* child = rtl::Create<gui::TPanel>(form);
    child->SetParent(form);
    form->Show();
    Pump();
    auto* added = rtl::Create<gui::TButton>(form);
    TFreeOnState freer;
    freer.Form = form;
    freer.Tellings = telling;
    freer.Prev = child->WindowProc();
    child->SetWindowProc(win::TWndMethod(&freer, &TFreeOnState::Proc));
    const rtl::TObjectWatch alive(form);
    added->SetParent(form);
    if (alive.Alive())
      form->Free();
    else
      ++freed;
  }
  // The questions of the adding and of the window's making (the sanitizers
  // tell what was touched after the form was gone).
  EXPECT_GE(freed, 2);
}

// A control put among the form's components is offered to the program's
// OnSkinItem, which may free it: the provider, told of the control, does
// not look at it again.
TEST_F(ProviderReentry, AControlFreedByOnSkinItemAsTheFormTakesItIsNotReadAfter) {
  struct TFreeOffered : rtl::TObject {
    rtl::TComponent* Victim = nullptr;
    bool Refuse = true;
    void Offered(rtl::TComponent* Item, bool& CanBeAdded, std::string&) {
      if (Refuse) CanBeAdded = false;
      else if (Item == Victim) std::exchange(Victim, nullptr)->Free();
    }
  } freer;
  Show();
  // Refused when it came: offered again as the form takes it.
  Provider->SetOnSkinItem(skin::TAddItemEvent(&freer, &TFreeOffered::Offered));
  auto* button = rtl::Create<gui::TButton>(nullptr);
  button->SetParent(Form);
  Pump();
  freer.Refuse = false;
  freer.Victim = button;
  const rtl::TObjectWatch alive(button);
  Form->InsertComponent(button);
  EXPECT_FALSE(alive.Alive());
  if (alive.Alive()) button->Free();
  Provider->SetOnSkinItem({});
}

// A child that frees the form when told the skin is gone: the provider's
// removal of the skin ends there.
TEST(ProviderMaking, AChildToldTheSkinIsGoneMayFreeTheForm) {
  struct TFreeOnRemoved : rtl::TObject {
    gui::TForm* Form = nullptr;
    win::TWndMethod Prev;
    void Proc(rtl::TMessage& Message) {
      Prev(Message);
      if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scSkinRemoved &&
          Form)
        std::exchange(Form, nullptr)->Free();
    }
  };
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBounds(100, 80, 300, 200);
  rtl::Create<TsSkinProvider>(form);
  auto* child = rtl::Create<gui::TButton>(form);
  child->SetParent(form);
  form->Show();
  Pump();
  TFreeOnRemoved freer;
  freer.Form = form;
  freer.Prev = child->WindowProc();
  child->SetWindowProc(win::TWndMethod(&freer, &TFreeOnRemoved::Proc));
  const rtl::TObjectWatch alive(form);
  skin->SetActive(false);
  Pump();
  EXPECT_FALSE(alive.Alive());
  if (alive.Alive()) {
    child->SetWindowProc(freer.Prev);
    form->Free();
  }
}

TEST(ProviderReuse, AFormUsedAgainPaintsAsAFreshOne) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  const auto make = [] {
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBounds(100, 80, 400, 300);
    form->SetCaption("Skinned");
    skintest::AddMainMenu(form, {"File", "Edit"});
    auto* provider = rtl::Create<TsSkinProvider>(form);
    provider->SetGripMode(skin::gmRightBottom);
    provider->TitleButtons()->Add();
    form->Show();
    Pump();
    return provider;
  };
  const auto image = [](TsSkinProvider* P) {
    P->CaptionActive = true;
    P->SkinData()->BgChanged = true;
    P->PaintFormCache();
    return P->SkinData()->CacheBitmap;
  };
  const struct {
    const char* Name;
    void (*Use)(TsSkinManager*, gui::TForm*);
  } uses[] = {
      {"skin removed and loaded again",
       [](TsSkinManager* Skin, gui::TForm*) {
         Skin->SetActive(false);
         Pump();
         Skin->SetActive(true);
       }},
      {"maximized and restored",
       [](TsSkinManager*, gui::TForm* Form) {
         win::SendMessageA(Form->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
         Pump();
         win::SendMessageA(Form->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
       }},
      {"hidden and shown again",
       [](TsSkinManager*, gui::TForm* Form) {
         Form->Hide();
         Pump();
         Form->Show();
       }},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.Name);
    TsSkinProvider* used = make();
    rtl::TFinally freeUsed([used] { used->HostForm->Free(); });
    use.Use(skin.get(), static_cast<gui::TForm*>(used->HostForm));
    Pump();
    TsSkinProvider* fresh = make();
    rtl::TFinally freeFresh([fresh] { fresh->HostForm->Free(); });
    gui::TBitmap* a = image(used);
    gui::TBitmap* b = image(fresh);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Width(), b->Width());
    ASSERT_EQ(a->Height(), b->Height());
    int differing = 0;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x)
        if (skintest::At(a, x, y) != skintest::At(b, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace

namespace {

// An added title whose change handler frees it while it takes another's
// settings (its font, then the rest, tell of a change): the handler runs
// once and the title is not touched after it.
struct TTitleFreer : rtl::TObject {
  skin::TacAddedTitle* Victim = nullptr;
  int Calls = 0;
  void Changed(rtl::TObject*) {
    ++Calls;
    if (skin::TacAddedTitle* v = std::exchange(Victim, nullptr)) v->Free();
  }
};

TEST(AddedTitle, ATitleFreedByItsChangeHandlerWhileAssignedIsNotTouchedAfter) {
  rtl::TOwnedPtr<skin::TacAddedTitle> source(rtl::Create<skin::TacAddedTitle>());
  source->SetText("Source");
  source->Font()->SetSize(source->Font()->Size() + 5);
  TTitleFreer freer;
  auto* title = rtl::Create<skin::TacAddedTitle>();
  freer.Victim = title;
  title->OnChange = rtl::TNotifyEvent(&freer, &TTitleFreer::Changed);
  title->Assign(source.get());
  EXPECT_EQ(freer.Victim, nullptr);
  EXPECT_EQ(freer.Calls, 1);
}

}  // namespace

namespace {

// The form's own window method frees it as the provider locks or unlocks
// its drawing around a new icon, or around an activation while the form's
// first skinning is pending: the provider passes nothing on after.
TEST_F(ProviderReentry, AFormFreedAsItsDrawingIsHeldAroundAnIconOrAnActivationEndsThere) {
  const struct {
    const char* Name;
    int Nth;  // which WM_SETREDRAW frees the form: the lock or the unlock
    bool Activation;
  } cases[] = {{"icon, lock", 1, false},
               {"icon, unlock", 2, false},
               {"activation, lock", 1, true},
               {"activation, unlock", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!Form) SetUp();
    Show();
    const win::HWND wnd = Wnd();
    struct TCounter : rtl::TObject {
      TFormFreer* Freer = nullptr;
      int Left = 0;
      win::TWndMethod Prev;
      void Proc(rtl::TMessage& Message) {
        Prev(Message);
        if (Message.Msg == win::WM_SETREDRAW && Freer && --Left == 0) std::exchange(Freer, nullptr)->FreeForm();
      }
    } counter;
    counter.Freer = &Freer;
    counter.Left = c.Nth;
    counter.Prev = Freer.Prev;
    Freer.Prev = win::TWndMethod(&counter, &TCounter::Proc);
    if (c.Activation) {
      Provider->InitPending = true;
      win::SendMessageA(wnd, win::WM_NCACTIVATE, 1, 0);
    } else {
      win::SendMessageA(wnd, win::WM_SETICON, win::ICON_SMALL,
                        win::LPARAM(win::LoadIconA(nullptr, win::IDI_APPLICATION)));
    }
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

struct TFreesAtNth : rtl::TObject {
  TFormFreer* Freer = nullptr;
  win::UINT Msg = 0;
  int Left = 0;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (Message.Msg == Msg && Freer && --Left == 0) std::exchange(Freer, nullptr)->FreeForm();
  }
};

// A form of a uniform background validates its client as it paints: the
// erasing that brings, heard by a window method the program put in front
// of the provider, frees the form. The painting ends there.
TEST_F(ProviderReentry, AFormFreedAsItsUniformClientIsValidatedEndsThePainting) {
  Show();
  const win::HWND wnd = Wnd();
  TFreesAtNth freer;
  freer.Freer = &Freer;
  freer.Msg = win::WM_ERASEBKGND;
  freer.Left = 1;
  freer.Prev = Form->WindowProc();
  Form->SetWindowProc(win::TWndMethod(&freer, &TFreesAtNth::Proc));
  Provider->SkinData()->SkinState |= skin::ssUniformBg;
  win::InvalidateRect(wnd, nullptr, win::TRUE);
  win::UpdateWindow(wnd);
  EXPECT_EQ(freer.Freer, nullptr);
  EXPECT_FALSE(win::IsWindow(wnd));
  Form = nullptr;
}

// A child told to hold its drawing while the form is shown with an
// animation, or the form told of its style made layered and back, frees
// the form: the showing ends there.

TEST_F(ProviderReentry, AFormFreedWhileItIsShownWithAnAnimationEndsTheShowing) {
  Skin->AnimEffects()->FormShow()->SetActive(true);
  Skin->AnimEffects()->FormShow()->SetTime(120);
  const struct {
    const char* Name;
    bool ByChild;
    win::UINT Msg;
    int Nth;
  } cases[] = {{"child held", true, win::WM_SETREDRAW, 1},
               {"child let go", true, win::WM_SETREDRAW, 2},
               {"made layered", false, win::WM_STYLECHANGED, 1},
               {"layered no more", false, win::WM_STYLECHANGED, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!Form) SetUp();
    auto* child = rtl::Create<gui::TPanel>(Form);
    child->SetBounds(10, 10, 100, 50);
    child->SetParent(Form);
    child->HandleNeeded();
    TFreesAtNth freer;
    freer.Freer = &Freer;
    freer.Msg = c.Msg;
    freer.Left = c.Nth;
    if (c.ByChild) {
      freer.Prev = child->WindowProc();
      child->SetWindowProc(win::TWndMethod(&freer, &TFreesAtNth::Proc));
    } else {
      freer.Prev = Freer.Prev;
      Freer.Prev = win::TWndMethod(&freer, &TFreesAtNth::Proc);
    }
    const win::HWND wnd = Wnd();
    Form->Show();
    Pump();
    const bool freed = !freer.Freer;
    if (!freed) {
      // Never heard as many times: the form stays, with its methods back.
      if (c.ByChild) child->SetWindowProc(freer.Prev);
      else Freer.Prev = freer.Prev;
      ADD_FAILURE() << "the form was not freed";
      continue;
    }
    EXPECT_EQ(Freer.Form, nullptr);
    EXPECT_FALSE(win::IsWindow(wnd));
    Form = nullptr;
  }
}

}  // namespace
