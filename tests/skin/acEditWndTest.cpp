// Edit and combo-box adapters on the headless display with the default
// skin: the EDIT border drawn around the edit's own text, the section's
// colours given to the control and its own given back when the skin goes,
// the COMBOBTN button with the arrow, the drop-down list adapted and
// coloured by one brush however often it opens, and an item longer than
// any fixed buffer read whole.
#include "skin/windows/acEditWnd.h"

#include <gtest/gtest.h>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acListWnd.h"
#include "tests/skin/AdapterTestSupport.h"

namespace skintest {
// An edit of another maker that publishes the colour it shows while it has
// the focus.
class TFocusColorEdit : public gui::TEdit {
  RTL_DECLARE_CLASS(TFocusColorEdit, gui::TEdit)
 public:
  using gui::TEdit::TEdit;
  gui::TColor FocusColor() const { return FFocusColor; }
  void SetFocusColor(gui::TColor Value) { FFocusColor = Value; }

 private:
  gui::TColor FFocusColor = gui::clAqua;
};
}  // namespace skintest
RTL_IMPLEMENT_CLASS(skintest::TFocusColorEdit)

namespace {

using skintest::At;
using skintest::TBox;

class EditAdapterTest : public skintest::AdapterTest {};

// The EDIT section's colour (white) and the frame of its border image.
constexpr uint32_t kEditFace = 0xFFFFFF;

uint32_t Pixel(gui::TBitmap* Image, int X, int Y) { return At(Image, X, Y) & 0xFFFFFF; }

// The edit's image shows its enabled state: an edit disabled once shown
// is framed as one made disabled.
TEST_F(EditAdapterTest, DisabledOnceShownItIsFramedAsOneMadeDisabled) {
  std::vector<uint32_t> shown[2];
  for (bool before : {true, false}) {
    auto* edit = Form.Add<gui::TEdit>(nullptr, "", 10, 10, 120, 24);
    edit->SetText("Tiles");
    if (before) edit->SetEnabled(false);
    skintest::TAdapted<skin::TacEditWnd> adapted(edit);
    shown[before] = skintest::ShownAgain(edit->Handle());
    if (!before) {
      edit->SetEnabled(false);
      shown[before] = skintest::ShownAgain(edit->Handle());
    }
    adapted.Release();
    edit->Free();
  }
  EXPECT_TRUE(shown[0] == shown[1]);
}

TEST_F(EditAdapterTest, EditBorderAroundItsOwnTextAndColoursGivenBack) {
  auto* edit = Form.Add<gui::TEdit>(nullptr, "", 10, 10, 120, 24);
  edit->SetText("Tiles");
  edit->SetColor(gui::clYellow);
  edit->Font()->SetColor(gui::clMaroon);
  auto plain = skintest::Print(edit->Handle());
  {
    skintest::TAdapted<skin::TacEditWnd> adapted(edit);
    EXPECT_EQ(adapted.Data->SkinSection(), "EDIT");
    auto image = skintest::Print(edit->Handle());
    // The skin's colours on the control.
    EXPECT_EQ(edit->Color(), gui::TColor(adapted.Data->GetStateColor(0, edit->Handle())));
    EXPECT_EQ(skintest::Rgb(edit->Color()), kEditFace);
    EXPECT_EQ(edit->Font()->Color(), gui::TColor(Skin->gd[size_t(adapted.Data->SectionIndex)].Props[0].FontColor[0]));
    // The border is the cached image's, not the system's edge.
    const int nc = adapted.Adapter->NcLeft;
    ASSERT_GT(nc, 0);
    gui::TBitmap* cache = adapted.Data->CacheBitmap;
    ASSERT_NE(cache, nullptr);
    int differs = 0;
    const int w = edit->Width(), h = edit->Height();
    for (int x = 0; x < w; ++x)
      for (int y : {0, h - 1}) {
        EXPECT_EQ(Pixel(image.get(), x, y), Pixel(cache, x, y)) << x << "," << y;
        differs += Pixel(image.get(), x, y) != Pixel(plain.get(), x, y);
      }
    EXPECT_GT(differs, 0);
    // The edit's own text inside the border, on the section's face.
    const TBox text = skintest::DarkBox(image.get(), {nc, nc, w - nc, h - nc}, 0x60);
    ASSERT_FALSE(text.Empty());
    EXPECT_EQ(Pixel(image.get(), w - 20, h / 2), kEditFace);
    // The skin goes: the control's own colours come back.
    skin::SendSkinCommand(edit->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
    EXPECT_EQ(edit->Color(), gui::clYellow);
    EXPECT_EQ(edit->Font()->Color(), gui::clMaroon);
  }
  EXPECT_EQ(skin::GetAdapterOfWindow(edit->Handle()), nullptr);
}

// An adapter kept while the skin goes and comes back gives the control the
// colours it had when the skin came back, not those of its first use.
TEST_F(EditAdapterTest, ColoursChosenWhileTheSkinWasOffComeBackAfterTheNextSkin) {
  auto* edit = Form.Add<gui::TEdit>(nullptr, "", 10, 10, 120, 24);
  auto* tree = Form.Add<gui::TTreeView>(nullptr, "", 10, 40, 120, 80);
  for (gui::TWinControl* control : {static_cast<gui::TWinControl*>(edit), static_cast<gui::TWinControl*>(tree)}) {
    SCOPED_TRACE(control->ClassName());
    control->SetColor(gui::clYellow);
    control->Font()->SetColor(gui::clMaroon);
    auto* data = rtl::Create<skin::TsCommonData>(control, false);
    rtl::TFinally freeData([&] { data->Free(); });
    skin::TacEditWnd* adapter = control == edit ? rtl::Create<skin::TacEditWnd>(control->Handle(), true, "", nullptr, data)
                                                : rtl::Create<skin::TacTreeViewWnd>(control->Handle(), true, "", nullptr, data);
    rtl::TFinally freeAdapter([&] { adapter->Free(); });
    const auto repaint = [&] {
      win::RedrawWindow(control->Handle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    };
    repaint();
    ASSERT_NE(control->Font()->Color(), gui::clMaroon);
    skin::SendSkinCommand(control->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
    ASSERT_EQ(control->Color(), gui::clYellow);
    ASSERT_EQ(control->Font()->Color(), gui::clMaroon);
    // Chosen while the skin is off; the skin comes back, and goes again.
    control->SetColor(gui::clAqua);
    control->Font()->SetColor(gui::clNavy);
    skin::SendSkinCommand(control->Handle(), skin::scSkinRefresh, win::LPARAM(Skin.get()));
    repaint();
    EXPECT_NE(control->Font()->Color(), gui::clNavy);
    skin::SendSkinCommand(control->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
    EXPECT_EQ(control->Color(), gui::clAqua);
    EXPECT_EQ(control->Font()->Color(), gui::clNavy);
  }
}

constexpr rtl::TPropInfo kFocusColorEditProps[] = {
    rtl::Prop<&skintest::TFocusColorEdit::FocusColor, &skintest::TFocusColorEdit::SetFocusColor>("FocusColor")
        .WithType(&gui::TColorType),
};

// A control's published focus colour follows the skin: the section's
// colour, its hot colour while the control has the focus (as a plain edit
// beside it gets), and the control's own back when the skin goes, whether
// it was ever focused or not.
TEST_F(EditAdapterTest, AFocusColorFollowsTheSkinAndComesBack) {
  static const bool registered = [] {
    rtl::RegisterProperties(skintest::TFocusColorEdit::StaticClass(), kFocusColorEditProps);
    return true;
  }();
  ASSERT_TRUE(registered);
  using skintest::TFocusColorEdit;
  auto* focusing = Form.Add<TFocusColorEdit>(nullptr, "", 10, 10, 120, 24);
  auto* never = Form.Add<TFocusColorEdit>(nullptr, "", 10, 40, 120, 24);
  auto* plain = Form.Add<gui::TEdit>(nullptr, "", 10, 70, 120, 24);
  for (TFocusColorEdit* e : {focusing, never}) {
    e->SetColor(gui::clYellow);
    e->SetFocusColor(gui::clLime);
  }
  plain->SetColor(gui::clYellow);
  ASSERT_TRUE(rtl::HasPublishedProp(focusing, "FocusColor"));
  const auto Paint = [](gui::TWinControl* C) {
    win::RedrawWindow(C->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
  };
  {
    skintest::TAdapted<skin::TacEditWnd> a(focusing), b(never), c(plain);
    const auto normal = gui::TColor(a.Data->GetStateColor(0, focusing->Handle()));
    const auto hot = gui::TColor(a.Data->GetStateColor(1, focusing->Handle()));
    ASSERT_NE(normal, hot);
    for (gui::TWinControl* w : {static_cast<gui::TWinControl*>(focusing), static_cast<gui::TWinControl*>(never),
                                static_cast<gui::TWinControl*>(plain)})
      Paint(w);
    EXPECT_EQ(focusing->Color(), normal);
    EXPECT_EQ(focusing->FocusColor(), normal);
    EXPECT_EQ(never->FocusColor(), normal);
    // Focused: the hot colour, as the plain edit gets when focused.
    win::SetFocus(plain->Handle());
    Paint(plain);
    const gui::TColor plainFocused = plain->Color();
    EXPECT_EQ(plainFocused, hot);
    win::SetFocus(focusing->Handle());
    Paint(focusing);
    Paint(plain);
    EXPECT_EQ(focusing->Color(), plainFocused);
    EXPECT_EQ(focusing->FocusColor(), plainFocused);
    EXPECT_EQ(plain->Color(), normal);
    // Left: the normal colour again.
    win::SetFocus(plain->Handle());
    Paint(focusing);
    EXPECT_EQ(focusing->Color(), normal);
    EXPECT_EQ(focusing->FocusColor(), normal);
    // The skin goes from one; the other's adapter is freed with the skin on.
    skin::SendSkinCommand(focusing->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
    EXPECT_EQ(focusing->Color(), gui::clYellow);
    EXPECT_EQ(focusing->FocusColor(), gui::clLime);
    b.Release();
    EXPECT_EQ(never->Color(), gui::clYellow);
    EXPECT_EQ(never->FocusColor(), gui::clLime);
  }
  EXPECT_EQ(focusing->FocusColor(), gui::clLime);
}

// The windows whose visual style the adapter switched off.
std::vector<win::HWND> gStylesOff;
win::HRESULT RecordTheme(win::HWND Wnd, const wchar_t* App, const wchar_t*) {
  if (App && App[0] == L' ') gStylesOff.push_back(Wnd);
  return 0;
}
win::BOOL gComposed = win::FALSE;
win::HRESULT FakeComposition(win::BOOL* Enabled) {
  *Enabled = gComposed;
  return 0;
}

// Adapting switches the window's visual style off, except in a dialog's
// look, for a grid, for a combo box's list adapted without its frame
// recomputed, and for skin state of kind 10 on a composed desktop.
TEST_F(EditAdapterTest, VisualStyleSwitchedOffExceptWhereItStays) {
  const skin::TSetWindowTheme saved = skin::SetWindowThemeProc;
  skin::SetWindowThemeProc = RecordTheme;
  win::RegisterModuleExport("dwmapi.dll", "DwmIsCompositionEnabled", &FakeComposition);
  rtl::TFinally restore([saved] {
    skin::SetWindowThemeProc = saved;
    win::UnregisterModule("dwmapi.dll");
  });
  auto* edit = Form.Add<gui::TEdit>(nullptr, "", 10, 10, 120, 24);
  const win::HWND wnd = edit->Handle();
  struct TCase {
    const char* Name;
    skin::TacMainWnd* (*Make)(win::HWND, skin::TsCommonData*);
    rtl::Integer Kind;
    bool Composed, Off;
  };
  using skin::TsCommonData;
  const TCase cases[] = {
      {"edit", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacEditWnd>(W, true, "", nullptr, D); }, 0, true, true},
      {"dialog look", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacEditWnd>(W, true, "DIALOG", nullptr, D); }, 0, false, false},
      {"grid", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacGridWnd>(W, true, "", nullptr, D); }, 0, false, false},
      {"grid of its own kind", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacGridEhWnd>(W, true, "", nullptr, D); }, 0, false, false},
      {"list refreshed", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacComboListWnd>(W, true, "", nullptr, D); }, 0, false, true},
      {"list not refreshed", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacComboListWnd>(W, false, "", nullptr, D); }, 0, false, false},
      {"kind 10 composed", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacEditWnd>(W, true, "", nullptr, D); }, 10, true, false},
      {"kind 10 not composed", [](win::HWND W, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacEditWnd>(W, true, "", nullptr, D); }, 10, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gComposed = c.Composed ? win::TRUE : win::FALSE;
    gStylesOff.clear();
    auto* data = rtl::Create<TsCommonData>(edit, false);
    data->KindCode = c.Kind;
    skin::TacMainWnd* adapter = c.Make(wnd, data);
    EXPECT_EQ(gStylesOff, c.Off ? std::vector<win::HWND>{wnd} : std::vector<win::HWND>{});
    adapter->Free();
    data->Free();
  }
}

// Every call of the theme entry point: the window and whether it switched
// the visual style off (" ", " ") or gave it back (nil, nil).
struct TThemeCall {
  win::HWND Wnd;
  bool Off;
  bool operator==(const TThemeCall&) const = default;
};
std::vector<TThemeCall> gThemeCalls;
win::HRESULT RecordThemeCall(win::HWND Wnd, const wchar_t* App, const wchar_t* List) {
  const bool off = App && List && App[0] == L' ' && List[0] == L' ';
  const bool back = !App && !List;
  if (off || back) gThemeCalls.push_back({Wnd, off});
  return 0;
}

// An adapter made switches its window's visual style off; freed while the
// skin is on, it gives it back, once, after the off. A dialog's look never
// switches it off and gives it back all the same.
TEST_F(EditAdapterTest, AVisualStyleSwitchedOffIsGivenBackWhenTheAdapterGoes) {
  const skin::TSetWindowTheme saved = skin::SetWindowThemeProc;
  skin::SetWindowThemeProc = RecordThemeCall;
  rtl::TFinally restore([saved] { skin::SetWindowThemeProc = saved; });
  auto* edit = Form.Add<gui::TEdit>(nullptr, "", 10, 10, 120, 24);
  const win::HWND wnd = edit->Handle();
  using skin::TsCommonData;
  using skin::TsSkinManager;
  struct TCase {
    const char* Name;
    skin::TacMainWnd* (*Make)(win::HWND, TsSkinManager*, TsCommonData*);
    bool Off;
  };
  const TCase cases[] = {
      {"base", [](win::HWND W, TsSkinManager* M, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacMainWnd>(W, true, "EDIT", M, D); }, true},
      {"scroll", [](win::HWND W, TsSkinManager* M, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacScrollWnd>(W, true, "EDIT", M, D); }, true},
      {"edit", [](win::HWND W, TsSkinManager* M, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacEditWnd>(W, true, "", M, D); }, true},
      {"dialog look", [](win::HWND W, TsSkinManager* M, TsCommonData* D) -> skin::TacMainWnd* { return rtl::Create<skin::TacMainWnd>(W, true, "DIALOG", M, D); }, false},
  };
  for (const TCase& c : cases)
    for (const bool ownData : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (ownData ? " own data" : " given data"));
      gThemeCalls.clear();
      TsCommonData* data = ownData ? nullptr : rtl::Create<TsCommonData>(edit, false);
      skin::TacMainWnd* adapter = c.Make(wnd, Skin.get(), data);
      EXPECT_EQ(gThemeCalls, (c.Off ? std::vector<TThemeCall>{{wnd, true}} : std::vector<TThemeCall>{}));
      gThemeCalls.clear();
      adapter->Free();
      EXPECT_EQ(gThemeCalls, (std::vector<TThemeCall>{{wnd, false}}));
      if (data) data->Free();
    }
}

TEST_F(EditAdapterTest, EmptyListBoxAnswersTopIndexMinusOne) {
  auto* list = Form.Add<gui::TListBox>(nullptr, "", 10, 10, 120, 80);
  skintest::TAdapted<skin::TacEditWnd> adapted(list);
  EXPECT_EQ(win::SendMessageA(list->Handle(), win::LB_GETTOPINDEX, 0, 0), -1);
  list->Items()->Add("one");
  EXPECT_EQ(win::SendMessageA(list->Handle(), win::LB_GETTOPINDEX, 0, 0), 0);
}

gui::TComboBox* AddCombo(skintest::TTestForm& Form, gui::TComboBoxStyle Style) {
  auto* combo = Form.Add<gui::TComboBox>(nullptr, "", 10, 10, 140, 24);
  combo->SetStyle(Style);
  for (const char* item : {"Lanczos", "Bicubic", "Box"}) combo->Items()->Add(item);
  combo->SetItemIndex(1);
  return combo;
}

TEST_F(EditAdapterTest, ComboButtonAtEitherSide) {
  auto* combo = AddCombo(Form, gui::csDropDownList);
  skintest::TAdapted<skin::TacComboBoxWnd> adapted(combo);
  const int w = combo->Width(), h = combo->Height(), sb = win::GetSystemMetrics(win::SM_CXVSCROLL);
  const win::RECT right = adapted.Adapter->ButtonRect();
  EXPECT_EQ(right.left, w - sb - 2);
  EXPECT_EQ(right.right, w - 2);
  EXPECT_EQ(right.bottom, h - 2);
  win::SetWindowLongA(combo->Handle(), win::GWL_EXSTYLE,
                      win::GetWindowLongA(combo->Handle(), win::GWL_EXSTYLE) | win::WS_EX_RTLREADING);
  const win::RECT left = adapted.Adapter->ButtonRect();
  EXPECT_EQ(left.left, 2);
  EXPECT_EQ(left.right, 2 + sb);
}

TEST_F(EditAdapterTest, ComboPaintsButtonAndSelectedText) {
  auto* combo = AddCombo(Form, gui::csDropDownList);
  auto plain = skintest::Print(combo->Handle());
  skintest::TAdapted<skin::TacComboBoxWnd> adapted(combo);
  auto image = skintest::Print(combo->Handle());
  const win::RECT button = adapted.Adapter->ButtonRect();
  // The button differs from the system's and holds the dark arrow.
  int differs = 0;
  for (int y = button.top; y < button.bottom; ++y)
    for (int x = button.left; x < button.right; ++x) differs += Pixel(image.get(), x, y) != Pixel(plain.get(), x, y);
  EXPECT_GT(differs, 0);
  EXPECT_FALSE(skintest::DarkBox(image.get(), button, 0x60).Empty());
  // "Bicubic" left of the button, a pixel in from the text rectangle.
  const TBox text = skintest::DarkBox(image.get(), {3, 3, button.left, combo->Height() - 3}, 0x60);
  ASSERT_FALSE(text.Empty());
  EXPECT_GE(text.Left, 4);
  EXPECT_EQ(adapted.Adapter->FieldText(), "Bicubic");
}

// A simple combo box's edit part looks like a drop-down combo box of its
// height without the button, in the normal and the focused look, printed
// and on the screen; it has no button.
TEST_F(EditAdapterTest, ASimpleComboLooksLikeADropDownWithoutItsButton) {
  auto* simple = AddCombo(Form, gui::csSimple);
  simple->SetBounds(10, 10, 140, 120);
  auto* drop = AddCombo(Form, gui::csDropDown);
  drop->SetBounds(160, 10, 140, 24);
  auto* elsewhere = Form.Add<gui::TEdit>(nullptr, "", 10, 150, 120, 24);
  skintest::TAdapted<skin::TacComboBoxWnd> a(simple), b(drop);
  const int band = int(win::SendMessageA(simple->Handle(), win::CB_GETITEMHEIGHT, 0, 0)) + 8, w = simple->Width();
  ASSERT_EQ(drop->Height(), band);
  ASSERT_EQ(drop->Width(), w);
  const win::RECT none = a.Adapter->ButtonRect(), button = b.Adapter->ButtonRect();
  EXPECT_EQ(none.right, none.left);
  ASSERT_GT(button.right, button.left);
  skintest::TBitmapPtr normal;
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "normal");
    win::SetFocus(focused ? simple->Handle() : elsewhere->Handle());
    auto si = skintest::Print(simple->Handle());
    if (focused) {
      int differs = 0;
      for (int y = 0; y < band; ++y)
        for (int x = 0; x < w; ++x) differs += Pixel(si.get(), x, y) != Pixel(normal.get(), x, y);
      EXPECT_GT(differs, 0) << "the focused look is the normal one";
    }
    win::SetFocus(focused ? drop->Handle() : elsewhere->Handle());
    auto di = skintest::Print(drop->Handle());
    for (int y = 0; y < band; ++y)
      for (int x = 0; x < w; ++x) {
        if (x >= button.left && x < button.right && y >= button.top && y < button.bottom) continue;
        ASSERT_EQ(Pixel(si.get(), x, y), Pixel(di.get(), x, y)) << x << "," << y;
      }
    if (focused) continue;
    normal = std::move(si);
    si = skintest::Print(simple->Handle());
    // On the screen: the frame of the edit part as printed.
    const std::vector<uint32_t> shown = skintest::ShownAgain(simple->Handle());
    for (int y = 0; y < band; ++y)
      for (int x = 0; x < w; ++x)
        if (x < 3 || x >= w - 3 || y < 3 || y >= band - 3)
          ASSERT_EQ(shown[size_t(y * w + x)], Pixel(si.get(), x, y)) << "shown " << x << "," << y;
  }
}

// Keeping a list's adapter in step with its skin state: made once while
// skinned (the window names it), freed when the state is no longer
// skinned, the skin state is gone or the adapter was unhooked (a fresh one
// takes its place), and the control's own colours back each time.
TEST_F(EditAdapterTest, AnEditAdapterKeptInStepWithItsSkinState) {
  auto* list = Form.Add<gui::TListBox>(nullptr, "", 10, 10, 120, 80);
  list->SetColor(gui::clYellow);
  auto* data = rtl::Create<skin::TsCommonData>(list, false);
  rtl::TFinally freeData([&] { data->Free(); });
  data->SetSkinSection("EDIT");
  data->UpdateIndexes();
  ASSERT_TRUE(data->Skinned(false));
  skin::TacEditWnd* adapter = nullptr;
  rtl::TFinally freeAdapter([&] { rtl::FreeAndNil(adapter); });
  skin::SyncEditAdapter(data, adapter);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(list->Handle()), adapter);
  skin::TacEditWnd* const first = adapter;
  skin::SyncEditAdapter(data, adapter);
  EXPECT_EQ(adapter, first);
  win::RedrawWindow(list->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
  EXPECT_NE(list->Color(), gui::clYellow);
  // Another section the skin lacks: no longer skinned.
  data->SetSkinSection("NOSUCHSECTION");
  data->UpdateIndexes();
  ASSERT_FALSE(data->Skinned(false));
  skin::SyncEditAdapter(data, adapter);
  EXPECT_EQ(adapter, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(list->Handle()), nullptr);
  EXPECT_EQ(list->Color(), gui::clYellow);
  // Skinned again; its adapter unhooked by the skin going is replaced.
  data->SetSkinSection("EDIT");
  data->UpdateIndexes();
  skin::SyncEditAdapter(data, adapter);
  ASSERT_NE(adapter, nullptr);
  skin::TacScrollWnd* unhooked = adapter;
  skin::UnhookScrollAdapter(list->Handle(), false, false, unhooked);
  ASSERT_TRUE(adapter->Unhooked);
  EXPECT_EQ(skin::GetAdapterOfWindow(list->Handle()), nullptr);
  skin::SyncEditAdapter(data, adapter);
  ASSERT_NE(adapter, nullptr);
  EXPECT_FALSE(adapter->Unhooked);
  EXPECT_EQ(skin::GetAdapterOfWindow(list->Handle()), adapter);
  // No skin state at all.
  skin::SyncEditAdapter(nullptr, adapter);
  EXPECT_EQ(adapter, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(list->Handle()), nullptr);
  EXPECT_EQ(list->Color(), gui::clYellow);
  // A control without a window gets none.
  auto* unborn = rtl::Create<gui::TListBox>(Form.Form);
  auto* unbornData = rtl::Create<skin::TsCommonData>(unborn, false);
  rtl::TFinally freeUnborn([&] { unbornData->Free(); });
  unbornData->SetSkinSection("EDIT");
  unbornData->UpdateIndexes();
  skin::TacEditWnd* none = nullptr;
  skin::SyncEditAdapter(unbornData, none);
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(unborn->HandleAllocated());
}

TEST_F(EditAdapterTest, LongItemReadWhole) {
  auto* combo = AddCombo(Form, gui::csDropDownList);
  const std::string longItem(10000, 'w');
  combo->Items()->Add(longItem);
  combo->SetItemIndex(3);
  skintest::TAdapted<skin::TacComboBoxWnd> adapted(combo);
  EXPECT_EQ(adapted.Adapter->FieldText(), longItem);
  auto image = skintest::Print(combo->Handle());  // paints it without overrunning anything
  EXPECT_FALSE(skintest::DarkBox(image.get(), {3, 3, 60, combo->Height() - 3}, 0x60).Empty());
}

// Opens the list, lets it paint (asking the combo box for its colours)
// and closes it again.
void DropAndPaint(gui::TComboBox* Combo) {
  Combo->SetDroppedDown(true);
  win::RedrawWindow(Combo->ListHandle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
  Combo->SetDroppedDown(false);
}

TEST_F(EditAdapterTest, DropListAdaptedAndOneBrushWhateverTheDropDowns) {
  auto* combo = AddCombo(Form, gui::csDropDownList);
  skintest::TAdapted<skin::TacComboBoxWnd> adapted(combo);
  DropAndPaint(combo);
  skin::TacComboBoxWnd* adapter = adapted.Adapter;
  ASSERT_NE(adapter->DropListHandle, nullptr);
  ASSERT_NE(adapter->ListAdapter, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(adapter->DropListHandle), adapter->ListAdapter);
  ASSERT_NE(adapter->ListBrush, nullptr);
  // The list's face in the EDIT colour.
  win::LOGBRUSH brush{};
  win::GetObjectA(adapter->ListBrush, sizeof brush, &brush);
  EXPECT_EQ(brush.lbColor, win::COLORREF(Skin->gd[size_t(adapted.Data->SectionIndex)].Props[0].Color));
  // A brush a drop-down would leave a thousand objects behind (what others
  // freed meanwhile may make it fewer).
  const win::DWORD before = win::GetGuiResources(nullptr, win::GR_GDIOBJECTS);
  for (int i = 0; i < 1000; ++i) DropAndPaint(combo);
  EXPECT_LE(win::GetGuiResources(nullptr, win::GR_GDIOBJECTS), before);
  // The skin goes: the list is given back and the brush freed.
  const win::HWND list = adapter->DropListHandle;
  const win::HBRUSH used = adapter->ListBrush;
  skin::SendSkinCommand(combo->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
  EXPECT_EQ(adapter->ListAdapter, nullptr);
  EXPECT_EQ(adapter->ListBrush, nullptr);
  EXPECT_EQ(win::GetObjectType(used), 0u);
  EXPECT_EQ(skin::GetAdapterOfWindow(list), nullptr);
}

// A press on the skinned bar of an open list, released there, scrolls the
// list and leaves it open, holding the capture; released over an item
// afterwards, it closes with that item chosen.
TEST_F(EditAdapterTest, AnOpenListKeepsTheCaptureWhenItsBarIsReleased) {
  auto* combo = AddCombo(Form, gui::csDropDownList);
  for (int i = 0; i < 30; ++i) combo->Items()->Add("Item " + std::to_string(i));
  skintest::TAdapted<skin::TacComboBoxWnd> adapted(combo);
  combo->SetDroppedDown(true);
  const win::HWND list = combo->ListHandle();
  win::RedrawWindow(list, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
  skin::TacComboListWnd* lister = adapted.Adapter->ListAdapter;
  ASSERT_NE(lister, nullptr);
  ASSERT_TRUE(lister->VBar && lister->VBar->Shown);
  ASSERT_EQ(win::GetCapture(), list);
  const win::RECT bar = lister->GetVertBarRect();
  const win::POINT arrow{(bar.left + bar.right) / 2, bar.bottom - 3};
  win::POINT inList = arrow;
  win::ScreenToClient(list, &inList);
  win::SendMessageA(list, win::WM_NCLBUTTONDOWN, win::HTVSCROLL, win::MAKELPARAM(uint16_t(arrow.x), uint16_t(arrow.y)));
  win::SendMessageA(list, win::WM_LBUTTONUP, 0, win::MAKELPARAM(uint16_t(inList.x), uint16_t(inList.y)));
  EXPECT_EQ(win::SendMessageA(combo->Handle(), win::CB_GETDROPPEDSTATE, 0, 0), 1);
  EXPECT_EQ(win::GetCapture(), list);
  const auto top = win::SendMessageA(list, win::LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(top, 0);
  win::SendMessageA(list, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(5, 5));
  win::SendMessageA(list, win::WM_LBUTTONUP, win::MK_LBUTTON, win::MAKELPARAM(5, 5));
  EXPECT_EQ(win::SendMessageA(combo->Handle(), win::CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_NE(win::GetCapture(), list);
  EXPECT_EQ(combo->ItemIndex(), top);
}

}  // namespace
