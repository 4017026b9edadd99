// The inner list box's container: keys down and up, drags and the wheel
// handed to it first, in its own coordinates; a press on a selected item
// of a multi-select list dragging the container; the search over a
// virtual list's own texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "platform/framework/Forms.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace foundationreach {

using namespace editors;

// A container that records what it is handed, and may swallow a key.
class TRecordingContainer : public TcxContainer {
  RTL_DECLARE_CLASS(TRecordingContainer, TcxContainer)
 public:
  using TcxContainer::TcxContainer;
  std::vector<std::string> Heard;
  rtl::Word SwallowDown = 0;
  bool Accepts = true;

  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override {
    Heard.push_back("down " + std::to_string(Key));
    if (Key == SwallowDown) Key = 0;
    TcxContainer::KeyDown(Key, Shift);
  }
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override {
    Heard.push_back("up " + std::to_string(Key));
    TcxContainer::KeyUp(Key, Shift);
  }
  void DragOver(rtl::TObject*, rtl::Integer X, rtl::Integer Y, gui::TDragState, bool& Accept) override {
    Heard.push_back("over " + std::to_string(X) + "," + std::to_string(Y));
    Accept = Accepts;
  }
  void DragDrop(rtl::TObject*, rtl::Integer X, rtl::Integer Y) override {
    Heard.push_back("drop " + std::to_string(X) + "," + std::to_string(Y));
  }
};
RTL_IMPLEMENT_CLASS(foundationreach::TRecordingContainer)

class InnerListContainerTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("ReachForm", {100, 100, 400, 400});
    Container = rtl::Create<TRecordingContainer>(Form);
    Container->SetBounds(5, 5, 200, 250);
    Container->SetParent(Form);
    List = rtl::Create<TcxCustomInnerListBox>(Form);
    List->SetBounds(10, 20, 150, 200);
    List->SetParent(Container);
    for (const char* item : {"Alpha", "Beta", "Charlie", "Delta"}) List->Items()->Add(item);
    List->SetContainer(Container);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    List->SetContainer(nullptr);
    Form->Free();
    FoundationTest::TearDown();
  }
  void Key(rtl::Word Vk) {
    win::SendMessageA(List->Handle(), win::WM_KEYDOWN, Vk, 0);
    win::SendMessageA(List->Handle(), win::WM_KEYUP, Vk, 0);
  }
  gui::TForm* Form = nullptr;
  TRecordingContainer* Container = nullptr;
  TcxCustomInnerListBox* List = nullptr;
};

TEST_F(InnerListContainerTest, KeysGoToTheContainerFirstWhichMaySwallowThem) {
  List->SetItemIndex(0);
  Key(win::VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 1);
  Container->SwallowDown = win::VK_DOWN;
  Key(win::VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 1) << "the container took the key";
  // Tab's release is taken from the key before anyone hears it: the dialog
  // has moved the focus on its press.
  Key(win::VK_TAB);
  const std::vector<std::string> heard{"down 40", "up 40", "down 40", "up 40", "down 9", "up 0"};
  EXPECT_EQ(Container->Heard, heard);
}

TEST_F(InnerListContainerTest, DragsReachTheContainerInItsCoordinates) {
  bool accept = false;
  List->DragOver(Form, 3, 4, gui::dsDragMove, accept);
  EXPECT_TRUE(accept);
  Container->Accepts = false;
  List->DragOver(Form, 3, 4, gui::dsDragMove, accept);
  EXPECT_FALSE(accept);
  List->DragDrop(Form, 7, 8);
  const std::vector<std::string> heard{"over 13,24", "over 13,24", "drop 17,28"};
  EXPECT_EQ(Container->Heard, heard);
  // Without a container a drag is nobody's.
  List->SetContainer(nullptr);
  Container->Heard.clear();
  List->DragDrop(Form, 7, 8);
  EXPECT_TRUE(Container->Heard.empty());
}

// A press on a selected item of a multi-select list drags the container and
// keeps the selection; a press elsewhere selects, then drags too.
TEST_F(InnerListContainerTest, APressOnASelectedItemOfAMultiSelectListDragsTheContainer) {
  List->SetMultiSelect(true);
  Settle();
  List->SetSelected(1, true);
  List->SetSelected(2, true);
  Container->SetDragMode(gui::dmAutomatic);
  const TRect item = List->ItemRect(1);
  const win::LPARAM at = win::MAKELPARAM(win::WORD(5), win::WORD(item.top + 2));
  win::SendMessageA(List->Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
  EXPECT_TRUE(Container->Dragging());
  EXPECT_TRUE(List->Selected(1));
  EXPECT_TRUE(List->Selected(2));
  EXPECT_EQ(List->DragMode(), gui::dmManual) << "the list's own mode, as it was";
  Container->EndDrag(false);
  win::SendMessageA(List->Handle(), win::WM_LBUTTONUP, 0, at);
  Settle();
  EXPECT_FALSE(Container->Dragging());
}

// The search over a virtual list reads its texts from OnData.
TEST_F(InnerListContainerTest, TheSearchOfAVirtualListReadsItsTexts) {
  struct TData : rtl::TObject {
    void Get(gui::TWinControl*, rtl::Integer Index, std::string& Text) {
      static const char* const kTexts[] = {"Oak", "Pine", "Poplar", "Yew"};
      Text = kTexts[Index & 3];
    }
  } data;
  List->SetStyle(gui::lbVirtual);
  List->SetCount(4);
  List->SetOnData(gui::TLBGetDataEvent(&data, &TData::Get));
  Settle();
  for (const auto& [key, index] : std::vector<std::pair<char, int>>{{'p', 1}, {'o', 2}, {'z', 2}}) {
    win::SendMessageA(List->Handle(), win::WM_CHAR, win::WPARAM(win::BYTE(key)), 0);
    EXPECT_EQ(List->ItemIndex(), index) << key;
  }
  List->SetOnData({});
}

}  // namespace foundationreach
