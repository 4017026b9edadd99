// The common controls and MDI forms in form descriptions: a form with a
// tool bar and its buttons, a page control and its sheets, an up-down
// joined to its edit, a track bar, a tab control, a list view's columns
// and items, a tree view's nodes and a bitmap button of a standard kind
// with a caption of its own, and an MDI frame with its window menu; read
// from their descriptions and written back to the same bytes.
#include "FrameworkTestSupport.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/user/Menus.h"

namespace fwtest {

using namespace gui;

// Tests that a form's description, its class and its table of named fields agree, both when read
// and when written back. The fixture registers the field tables and classes once, before a test
// makes a form. CreateForm then builds the class its pointer argument names, reads the description
// stored under that class name and sets the listed members to the components it made. The tests
// look at the result through those members, through the windows once the form is shown, or by
// writing the form out and comparing it with the embedded resource.
class TComCtrlsForm : public TForm {
  RTL_DECLARE_CLASS(TComCtrlsForm, TForm)
 public:
  explicit TComCtrlsForm(rtl::TComponent* o) : TForm(o) {}
  // These null initialisers run after TForm's constructor, so the members can only be filled by
  // reading that happens once construction is over. A member still null after CreateForm had no
  // component matched to it.
  TToolBar* ToolBar = nullptr;
  TToolButton* OpenButton = nullptr;
  TToolButton* BoldButton = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* FirstSheet = nullptr;
  TTabSheet* SecondSheet = nullptr;
  TEdit* Edit = nullptr;
  TUpDown* UpDown = nullptr;
  TTrackBar* TrackBar = nullptr;
  TTabControl* Tabs = nullptr;
  TListView* ListView = nullptr;
  TTreeView* TreeView = nullptr;
  TBitBtn* OkButton = nullptr;
};
RTL_IMPLEMENT_CLASS(fwtest::TComCtrlsForm)

class TMDIFrameForm : public TForm {
  RTL_DECLARE_CLASS(TMDIFrameForm, TForm)
 public:
  explicit TMDIFrameForm(rtl::TComponent* o) : TForm(o) {}
  TMainMenu* MainMenu = nullptr;
  TMenuItem* WindowItem = nullptr;
};
RTL_IMPLEMENT_CLASS(fwtest::TMDIFrameForm)

namespace {

// Each entry ties a component name to the member that receives it, so renaming a component means
// changing its string here as well. The tool bar reads three buttons though two are listed: a
// component needs no entry to be made.
constexpr rtl::TFieldEntry kFields[] = {
    rtl::Field<&TComCtrlsForm::ToolBar>("ToolBar"),         rtl::Field<&TComCtrlsForm::OpenButton>("OpenButton"),
    rtl::Field<&TComCtrlsForm::BoldButton>("BoldButton"),   rtl::Field<&TComCtrlsForm::PageControl>("PageControl"),
    rtl::Field<&TComCtrlsForm::FirstSheet>("FirstSheet"),   rtl::Field<&TComCtrlsForm::SecondSheet>("SecondSheet"),
    rtl::Field<&TComCtrlsForm::Edit>("Edit"),               rtl::Field<&TComCtrlsForm::UpDown>("UpDown"),
    rtl::Field<&TComCtrlsForm::TrackBar>("TrackBar"),       rtl::Field<&TComCtrlsForm::Tabs>("Tabs"),
    rtl::Field<&TComCtrlsForm::ListView>("ListView"),       rtl::Field<&TComCtrlsForm::TreeView>("TreeView"),
    rtl::Field<&TComCtrlsForm::OkButton>("OkButton"),
};
constexpr rtl::TFieldEntry kFrameFields[] = {
    rtl::Field<&TMDIFrameForm::MainMenu>("MainMenu"),
    rtl::Field<&TMDIFrameForm::WindowItem>("WindowItem"),
};

class ComCtrlsStreamingTest : public FrameworkTest {
 protected:
  // Runs before each test, while the registrations last for the whole process; the static flag
  // keeps a second test from repeating them.
  void SetUp() override {
    FrameworkTest::SetUp();
    static bool registered = false;
    if (!registered) {
      registered = true;
      UseFrameworkResources();
      rtl::RegisterFields(TComCtrlsForm::StaticClass(), kFields);
      rtl::RegisterFields(TMDIFrameForm::StaticClass(), kFrameFields);
      rtl::RegisterClasses({&TComCtrlsForm::StaticClass(), &TMDIFrameForm::StaticClass()});
    }
  }
};

TEST_F(ComCtrlsStreamingTest, TheCommonControlsAreReadFromTheirDescription) {
  TComCtrlsForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->ToolBar, nullptr);
  EXPECT_EQ(form->ToolBar->ButtonCount(), 3);
  EXPECT_EQ(form->ToolBar->Buttons(0), form->OpenButton);
  EXPECT_TRUE(form->ToolBar->ShowCaptions());
  EXPECT_EQ(form->BoldButton->Style(), tbsCheck);
  EXPECT_TRUE(form->BoldButton->Down());
  EXPECT_EQ(form->ToolBar->Align(), alTop);
  ASSERT_NE(form->PageControl, nullptr);
  EXPECT_EQ(form->PageControl->PageCount(), 2);
  // A page control shows its first page by default, so the second being active proves that the
  // value came from the description.
  EXPECT_EQ(form->PageControl->ActivePage(), form->SecondSheet);
  EXPECT_EQ(form->FirstSheet->PageControl(), form->PageControl);
  EXPECT_EQ(form->SecondSheet->ImageIndex(), 1);
  EXPECT_EQ(form->Edit->Parent(), form->FirstSheet);
  EXPECT_EQ(form->UpDown->Associate(), form->Edit);
  EXPECT_EQ(form->UpDown->Max(), 20);
  EXPECT_EQ(form->UpDown->Position(), 5);
  EXPECT_EQ(form->TrackBar->Max(), 20);
  EXPECT_EQ(form->TrackBar->Frequency(), 5);
  EXPECT_EQ(form->TrackBar->Position(), 15);
  EXPECT_EQ(form->Tabs->Tabs()->Count(), 3);
  EXPECT_EQ(form->Tabs->TabIndex(), 1);
  ASSERT_EQ(form->ListView->Columns()->Count(), 2);
  EXPECT_EQ(form->ListView->Columns()->Items(1)->Caption(), "Size");
  EXPECT_EQ(form->ListView->Columns()->Items(0)->Width(), 100);
  ASSERT_EQ(form->ListView->Items()->Count(), 2);
  EXPECT_EQ(form->ListView->Items()->Item(1)->Caption(), "photo.jpg");
  // An item's caption fills the first column and its sub-items the following ones, so string 0
  // stands under "Size".
  EXPECT_EQ(form->ListView->Items()->Item(1)->SubItems()->Strings(0), "340 KB");
  EXPECT_EQ(form->ListView->ViewStyle(), vsReport);
  // The tree's own list counts nodes of all levels, depth first: 0 is Pictures, 1 its first child,
  // 2 Beach, 3 its second child and 4 another top-level node. Count and Item on a node see just
  // its direct children, hence 2 for Pictures.
  ASSERT_EQ(form->TreeView->Items()->Count(), 5);
  TTreeNode* pictures = form->TreeView->Items()->Item(0);
  EXPECT_EQ(pictures->Text(), "Pictures");
  EXPECT_EQ(pictures->Count(), 2);
  EXPECT_EQ(pictures->Item(0)->Item(0)->Text(), "Beach");
  EXPECT_EQ(form->TreeView->Items()->Item(4)->Parent(), nullptr);
  EXPECT_EQ(form->OkButton->Kind(), bkOK);
  EXPECT_EQ(form->OkButton->Caption(), "Fine");  // its own, kept
  EXPECT_EQ(form->OkButton->ModalResult(), mrOk);
  EXPECT_TRUE(form->OkButton->Default());

  // Shown, the windows say the same.
  form->Show();
  Settle();
  // The window counts tabs from 0 and leaves out hidden ones; with both tabs visible, 1 is
  // SecondSheet.
  EXPECT_EQ(win::SendMessageA(form->PageControl->Handle(), win::TCM_GETCURSEL, 0, 0), 1);
  // The joined up-down puts its position, 5, into the edit, even though the edit's sheet is
  // hidden.
  EXPECT_EQ(form->Edit->Text(), "5");
  EXPECT_TRUE(form->SecondSheet->Visible());
  EXPECT_FALSE(form->FirstSheet->Visible());
  form->Free();
}

TEST_F(ComCtrlsStreamingTest, AFormOfCommonControlsWrittenBackGivesTheSameBytes) {
  for (const char* name : {"TComCtrlsForm", "TMDIFrameForm"}) {
    SCOPED_TRACE(name);
    const std::string embedded = EmbeddedResource(name);
    ASSERT_FALSE(embedded.empty());
    TForm* form = nullptr;
    // CreateForm takes the class from the pointer's type, so each form needs a variable of its own
    // class before it can be held as a TForm.
    if (std::string(name) == "TComCtrlsForm") {
      TComCtrlsForm* f = nullptr;
      Application->CreateForm(f);
      form = f;
    } else {
      TMDIFrameForm* f = nullptr;
      Application->CreateForm(f);
      form = f;
    }
    const std::string written = WrittenComponent(form);
    // The text form comes first because a mismatch in it can be read; the byte comparison below
    // also catches differences that the text would not show, without printing binary data.
    EXPECT_EQ(rtl::ObjectBinaryToText(written), rtl::ObjectBinaryToText(embedded));
    EXPECT_TRUE(written == embedded);
    form->Free();
  }
}

TEST_F(ComCtrlsStreamingTest, AnMDIFrameIsReadWithItsWindowMenu) {
  TMDIFrameForm* frame = nullptr;
  Application->CreateForm(frame);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->FormStyle(), fsMDIForm);
  EXPECT_EQ(frame->TileMode(), tbVertical);
  EXPECT_EQ(frame->WindowMenu(), frame->WindowItem);
  frame->Show();
  Settle();
  ASSERT_NE(frame->ClientHandle(), nullptr);
  TForm* child = NewForm("Child", {0, 0, 200, 120});
  child->SetCaption("Child");
  // No call hands the child to the frame; becoming fsMDIChild is what adds it to the frame's
  // children and to the window menu.
  child->SetFormStyle(fsMDIChild);
  Settle();
  EXPECT_EQ(frame->MDIChildCount(), 1);
  win::HMENU m = frame->WindowItem->Handle();
  // Windows appends a separator and a numbered entry for each child to the window menu: one item
  // of its own, the separator, then the child at position 2. The entry's text is the number,
  // marked as its access key, and the child's caption.
  ASSERT_EQ(win::GetMenuItemCount(m), 3);
  char text[32] = {};
  win::GetMenuStringA(m, 2, text, sizeof text, win::MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 Child");
  child->Free();
  frame->Free();
}

}  // namespace
}  // namespace fwtest
