// The extra combo adapter with the default skin on the headless display:
// the drop-down button (and its arrow) per framework combo style and for
// another maker's combo edit (a test class that drops a list box of its own down), at the
// left with right-to-left reading; that list box given the edit adapter
// as it is made and taken back with the adapter; the list's colour
// requests answered by the control itself; the control adapter's maker
// for the ThirdWWEdits list.
#include "skin/windows/acWWComboWnd.h"

#include <gtest/gtest.h>

#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/windows/acCtrlAdapter.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

// Another maker's combo edit: an edit that makes its list box child when
// it first drops down, and answers its list's colour requests itself.
class TTestWWEdit : public gui::TCustomEdit {
  RTL_DECLARE_CLASS(TTestWWEdit, gui::TCustomEdit)
 public:
  explicit TTestWWEdit(rtl::TComponent* AOwner) : gui::TCustomEdit(AOwner) {}
  void DropDown() {
    if (List) return;
    List = rtl::Create<gui::TListBox>(this);
    List->SetParent(this);
    List->SetBounds(0, 0, 60, 40);
    List->HandleNeeded();
  }
  gui::TListBox* List = nullptr;
  int ListColorRequests = 0;
  static constexpr win::LRESULT OwnBrush = 0x5151;

 protected:
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == win::WM_CTLCOLORLISTBOX) {
      ++ListColorRequests;
      Message.Result = OwnBrush;
      return;
    }
    inherited::WndProc(Message);
  }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TTestWWEdit)

namespace {

class WWComboAdapterTest : public skintest::AdapterTest {};

TEST_F(WWComboAdapterTest, DropDownButtonPerControl) {
  const int sb = win::GetSystemMetrics(win::SM_CXVSCROLL);
  struct TCase {
    const char* Name;
    int Combo;  // -1: the other maker's edit; else a framework combo style
    bool RightToLeft;
    int Width;  // of the button
  } cases[] = {
      {"drop-down", gui::csDropDown, false, sb},
      {"drop-down list", gui::csDropDownList, false, sb},
      {"simple", gui::csSimple, false, 0},
      {"owner-drawn", gui::csOwnerDrawFixed, false, 0},
      {"other maker's edit", -1, false, sb},
      {"right to left", -1, true, sb},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gui::TWinControl* control;
    if (c.Combo >= 0) {
      auto* combo = Form.Add<gui::TComboBox>(nullptr, "", 10, 10, 140, 24);
      combo->SetStyle(gui::TComboBoxStyle(c.Combo));
      control = combo;
    } else {
      control = Form.Add<TTestWWEdit>(nullptr, "", 10, 10, 140, 24);
    }
    if (c.RightToLeft)
      win::SetWindowLongA(control->Handle(), win::GWL_EXSTYLE,
                          win::GetWindowLongA(control->Handle(), win::GWL_EXSTYLE) | win::WS_EX_RTLREADING);
    {
      auto* data = rtl::Create<skin::TsCommonData>(control, false);
      auto* adapter = rtl::Create<skin::TacWWComboBoxWnd>(control, true, "", nullptr, data);
      EXPECT_EQ(adapter->ShowButton, c.Width > 0);
      const win::RECT r = adapter->ButtonRect();
      const int w = control->Width(), h = control->Height();
      EXPECT_EQ(r.left, c.RightToLeft ? 2 : w - c.Width - 2);
      EXPECT_EQ(r.right - r.left, c.Width);
      EXPECT_EQ(r.top, 2);
      EXPECT_EQ(r.bottom, h - 2);
      // A button shows the skin's dark arrow.
      if (c.Width > 0) {
        auto image = skintest::Print(control->Handle());
        EXPECT_FALSE(skintest::DarkBox(image.get(), r, 0x60).Empty());
      }
      adapter->Free();
      data->Free();
    }
    control->Free();
  }
}

TEST_F(WWComboAdapterTest, OwnListBoxAdaptedAsItIsMadeAndGivenBack) {
  auto* edit = Form.Add<TTestWWEdit>(nullptr, "", 10, 10, 140, 24);
  struct {
    skin::TsCommonData* Data;
    skin::TacWWComboBoxWnd* Adapter;
    void Release() {
      rtl::FreeAndNil(Adapter);
      rtl::FreeAndNil(Data);
    }
  } adapted{rtl::Create<skin::TsCommonData>(edit, false), nullptr};
  adapted.Adapter = rtl::Create<skin::TacWWComboBoxWnd>(edit, true, "", nullptr, adapted.Data);
  rtl::TFinally release([&] { adapted.Release(); });
  EXPECT_EQ(adapted.Adapter->ListBox, nullptr);
  edit->DropDown();
  ASSERT_EQ(adapted.Adapter->ListBox, edit->List);
  const win::HWND list = edit->List->Handle();
  skin::TacMainWnd* listAdapter = skin::GetAdapterOfWindow(list);
  ASSERT_NE(listAdapter, nullptr);
  EXPECT_EQ(listAdapter, adapted.Adapter->ListBoxAdapter);
  EXPECT_EQ(listAdapter->ClassName(), "TacEditWnd");
  EXPECT_EQ(listAdapter->CommonData, adapted.Adapter->ListBoxData);
  EXPECT_EQ(adapted.Adapter->ListBoxData->SkinSection(), "EDIT");
  EXPECT_EQ(adapted.Adapter->ListBoxData->OwnerControl, edit->List);
  // The list's colours are the control's to give, not the combo adapter's.
  EXPECT_EQ(win::SendMessageA(edit->Handle(), win::WM_CTLCOLORLISTBOX, 0, win::LPARAM(list)),
            TTestWWEdit::OwnBrush);
  EXPECT_EQ(edit->ListColorRequests, 1);
  EXPECT_EQ(adapted.Adapter->ListBrush, nullptr);
  // The skinned list box paints with the skin's EDIT face.
  auto image = skintest::Print(list);
  EXPECT_EQ(skintest::At(image.get(), 30, 20) & 0xFFFFFF, 0xFFFFFFu);
  // The list goes back with the adapter.
  adapted.Release();
  EXPECT_EQ(skin::GetAdapterOfWindow(list), nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(edit->Handle()), nullptr);
}

// The control frees its list box and makes another (or none): the adapter
// forgets the one that went and takes the new one.
TEST_F(WWComboAdapterTest, AListBoxFreedByTheControlAndMadeAgain) {
  for (bool again : {true, false}) {
    SCOPED_TRACE(again ? "made again" : "freed only");
    auto* edit = Form.Add<TTestWWEdit>(nullptr, "", 10, 10, 140, 24);
    auto* data = rtl::Create<skin::TsCommonData>(edit, false);
    auto* adapter = rtl::Create<skin::TacWWComboBoxWnd>(edit, true, "", nullptr, data);
    edit->DropDown();
    ASSERT_EQ(adapter->ListBox, edit->List);
    rtl::FreeAndNil(edit->List);
    if (again) {
      // Another control comes and goes first, so the list box is not
      // found at the old one's place by chance.
      auto* other = Form.Add<gui::TEdit>(nullptr, "", 10, 60, 40, 20);
      edit->DropDown();
      ASSERT_EQ(adapter->ListBox, edit->List);
      EXPECT_NE(skin::GetAdapterOfWindow(edit->List->Handle()), nullptr);
      auto image = skintest::Print(edit->List->Handle());
      EXPECT_EQ(skintest::At(image.get(), 30, 20) & 0xFFFFFF, 0xFFFFFFu);
      other->Free();
    }
    adapter->Free();
    data->Free();
    edit->Free();
  }
}

TEST_F(WWComboAdapterTest, TheControlAdapterMakesItForItsList) {
  auto* edit = Form.Add<TTestWWEdit>(nullptr, "", 10, 10, 140, 24);
  auto* data = rtl::Create<skin::TsCommonData>(edit, false);
  skin::TThirdPartyAdapterMaker make = skin::ThirdPartyAdapterMaker(skin::tpWWEdit);
  ASSERT_NE(make, nullptr);
  skin::TacMainWnd* adapter = make(edit, "", Skin.get(), data);
  EXPECT_EQ(adapter->ClassName(), "TacWWComboBoxWnd");
  EXPECT_EQ(skin::GetAdapterOfWindow(edit->Handle()), adapter);
  adapter->Free();
  data->Free();
}

}  // namespace
