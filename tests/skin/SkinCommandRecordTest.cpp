// The skin commands that carry a record in lParam (the section record of
// 15 and 26, the background request of 34), sent with no record to each
// kind of receiver: the common receiver of a control's skin state, the
// adapter base and the adapters that answer a background request from
// their own cache. No record is no question: nothing is written, and the
// receiver answers a real record afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "platform/framework/ComCtrls.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acTabWnd.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

class SkinCommandRecordTest : public skintest::AdapterTest {
 protected:
  // Every record command with no record, then a background request and a
  // section record that the receiver fills.
  void SendEveryRecordCommandWithoutItsRecord(win::HWND Wnd) {
    for (auto command : {skin::scSetSection, skin::scGetSectionIndex, skin::scGetBackground})
      skin::SendSkinCommand(Wnd, command, 0);
    ASSERT_TRUE(win::IsWindow(Wnd));
    skin::TBgRequest request;
    skin::SendSkinCommand(Wnd, skin::scGetBackground, win::LPARAM(&request));
    EXPECT_NE(request.Kind, 0) << "the background request went unanswered";
    skin::TacSectionInfo info;
    skin::SendSkinCommand(Wnd, skin::scGetSectionIndex, win::LPARAM(&info));
    EXPECT_EQ(skin::SendSkinCommand(Wnd, skin::scIsSkinned, 0), 1);
  }
};

TEST_F(SkinCommandRecordTest, TheCommonReceiverTakesNoRecordAsNoQuestion) {
  auto* panel = Form.Add<skintest::TSkinnedPanel>(nullptr, "PANEL", 10, 10, 120, 80);
  ASSERT_TRUE(panel->SkinData->Skinned());
  SendEveryRecordCommandWithoutItsRecord(panel->Handle());
}

TEST_F(SkinCommandRecordTest, AdaptersTakeNoRecordAsNoQuestion) {
  const std::pair<const char*, std::function<skin::TacMainWnd*(gui::TWinControl*, skin::TsCommonData*)>> kinds[] = {
      {"base", [](gui::TWinControl* C, skin::TsCommonData* D) -> skin::TacMainWnd* {
         return rtl::Create<skin::TacMainWnd>(C->Handle(), true, "PANEL", nullptr, D);
       }},
      {"scroll bars", [](gui::TWinControl* C, skin::TsCommonData* D) -> skin::TacMainWnd* {
         return rtl::Create<skin::TacScrollWnd>(C->Handle(), true, "PANEL", nullptr, D);
       }},
      {"tab control", [](gui::TWinControl* C, skin::TsCommonData* D) -> skin::TacMainWnd* {
         return rtl::Create<skin::TacTabControlWnd>(C->Handle(), true, "", nullptr, D);
       }},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 120, 80);
    auto* data = rtl::Create<skin::TsCommonData>(panel, false);
    skin::TacMainWnd* adapter = make(panel, data);
    SendEveryRecordCommandWithoutItsRecord(panel->Handle());
    adapter->Free();
    data->Free();
    panel->Free();
  }
}

TEST_F(SkinCommandRecordTest, ATabPageTakesNoRecordAsNoQuestion) {
  auto* pages = Form.Add<gui::TPageControl>(nullptr, "", 10, 10, 240, 160);
  auto* sheet = rtl::Create<gui::TTabSheet>(Form.Form);
  sheet->SetPageControl(pages);
  sheet->HandleNeeded();
  skintest::TAdapted<skin::TacPageControlWnd> adapted(pages);
  ASSERT_NE(dynamic_cast<skin::TacPageWnd*>(skin::GetAdapterOfWindow(sheet->Handle())), nullptr);
  SendEveryRecordCommandWithoutItsRecord(sheet->Handle());
}

}  // namespace
