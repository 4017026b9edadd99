// The caret settings and the pixel-width limit.
#include "ExtControlsTestSupport.h"
#include "controls/JvCaret.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Caret.h"
#include "controls/JvValidateEdit.h"
#include "controls/JvCombobox.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"

namespace exttest {
namespace {

using namespace controls;

struct TCount : rtl::TObject {
  int Changes = 0;
  void Changed(rtl::TObject*) { ++Changes; }
};

TEST_F(ExtControlsTest, CaretShapesChangesAndTheSystemCaret) {
  try {
    rtl::Create<TJvCaret>(nullptr);
    FAIL();
  } catch (const EJvLibException& e) {
    EXPECT_STREQ(e.what(), "TJvCaret: cannot be created without a valid Owner");
  }
  auto* form = NewForm("F");
  auto* edit = rtl::Create<gui::TEdit>(form);
  edit->SetParent(form);
  form->Show();
  edit->SetFocus();
  Settle();
  auto* caret = rtl::Create<TJvCaret>(edit);
  TCount count;
  caret->SetOnChanged(rtl::TNotifyEvent(&count, &TCount::Changed));
  // The default shape never touches the system caret.
  EXPECT_TRUE(caret->HasDefaultShape());
  caret->CreateSystemCaret();
  EXPECT_FALSE(caret->SystemCaretMade());
  // Two changes held: one notification.
  caret->HoldChanges();
  caret->SetWidth(3);
  caret->SetHeight(14);
  EXPECT_EQ(count.Changes, 0);
  caret->ReleaseChanges();
  EXPECT_EQ(count.Changes, 1);
  caret->CreateSystemCaret();
  EXPECT_TRUE(caret->SystemCaretMade());
  caret->DestroySystemCaret();
  EXPECT_FALSE(caret->SystemCaretMade());
  // Assigning takes the size; a bitmap resets size and grey.
  auto* other = rtl::Create<TJvCaret>(edit);
  other->Assign(caret);
  EXPECT_EQ(other->Width(), 3);
  EXPECT_EQ(other->Height(), 14);
  auto* shape = rtl::Create<gui::TBitmap>();
  shape->SetSize(2, 10);
  caret->SetGray(true);
  caret->SetBitmap(shape);
  EXPECT_EQ(caret->Width(), 0);
  EXPECT_EQ(caret->Height(), 0);
  EXPECT_FALSE(caret->Gray());
  EXPECT_TRUE(caret->HasBitmapShape());
  shape->Free();
  other->Free();
  caret->Free();
  form->Free();
}

TEST_F(ExtControlsTest, MaxPixelCutsTheTextToItsWidth) {
  auto* form = NewForm("F");
  form->Show();
  Settle();
  auto* limit = rtl::Create<TJvMaxPixel>(form);
  std::string text = "WWWWWWWWWWWW";
  EXPECT_TRUE(limit->FitText(text, form->Font()));
  EXPECT_EQ(text, "WWWWWWWWWWWW");
  limit->SetLength(50);
  EXPECT_TRUE(limit->FitText(text, form->Font()));
  form->Canvas()->SetFont(form->Font());
  EXPECT_LE(form->Canvas()->TextWidth(text), 50);
  EXPECT_GT(form->Canvas()->TextWidth(text + "W"), 50);
  std::string shortText = "i";
  EXPECT_FALSE(limit->FitText(shortText, form->Font()));
  EXPECT_EQ(shortText, "i");
  limit->Free();
  form->Free();
}


// Settings made for a control (to assign from, say) may outlive it: then
// they touch nothing of it, and the limit has nothing to measure with.
TEST_F(ExtControlsTest, SettingsOutliveTheirControl) {
  auto* form = NewForm("F");
  auto* edit = rtl::Create<gui::TEdit>(form);
  edit->SetParent(form);
  form->Show();
  edit->SetFocus();
  Settle();
  auto* caret = rtl::Create<TJvCaret>(edit);
  caret->SetWidth(3);
  caret->SetHeight(14);
  caret->CreateSystemCaret();
  ASSERT_TRUE(caret->SystemCaretMade());
  auto* limit = rtl::Create<TJvMaxPixel>(edit);
  limit->SetLength(5);
  edit->Free();
  EXPECT_EQ(caret->OwnerControl(), nullptr);
  caret->SetWidth(4);
  caret->CreateSystemCaret();
  caret->DestroySystemCaret();
  std::string text = "WWWWW";
  EXPECT_THROW(limit->FitText(text, form->Font()), rtl::EInvalidOperation);
  EXPECT_EQ(text, "WWWWW");
  caret->Free();
  limit->Free();
  form->Free();
}

// The caret's picture travels in the edit's description as CaretBitmap,
// written only when there is one.
TEST_F(ExtControlsTest, TheCaretBitmapIsStreamedWithItsEdit) {
  auto* edit = rtl::Create<TJvValidateEdit>(nullptr);
  edit->SetName("E");
  EXPECT_EQ(rtl::ObjectBinaryToText(fwtest::WrittenComponent(edit)).find("CaretBitmap"), std::string::npos);
  auto* shape = rtl::Create<gui::TBitmap>();
  shape->SetSize(3, 7);
  shape->Canvas()->SetPixels(1, 5, gui::clRed);
  edit->Caret()->SetBitmap(shape);
  shape->Free();
  const std::string bytes = fwtest::WrittenComponent(edit);
  EXPECT_NE(rtl::ObjectBinaryToText(bytes).find("Caret.CaretBitmap = {"), std::string::npos);
  auto* stream = rtl::Create<rtl::TMemoryStream>();
  stream->WriteBuffer(bytes.data(), rtl::Integer(bytes.size()));
  stream->SetPosition(0);
  auto* copy = rtl::Create<TJvValidateEdit>(nullptr);
  stream->ReadComponent(copy);
  stream->Free();
  gui::TBitmap* read = copy->Caret()->Bitmap();
  EXPECT_EQ(read->Width(), 3);
  EXPECT_EQ(read->Height(), 7);
  EXPECT_EQ(read->Canvas()->Pixels(1, 5), gui::clRed);
  EXPECT_TRUE(copy->Caret()->HasBitmapShape());
  copy->Free();
  edit->Free();
}

// A limit set on an edit or a combo box before it has a parent (there is
// no window to measure with yet) is stored, not refused; the edit's text
// is cut to it as it changes once the edit is placed.
TEST_F(ExtControlsTest, ALimitSetBeforeTheControlIsPlacedIsKept) {
  auto* form = NewForm("F");
  form->Show();
  Settle();
  form->Canvas()->SetFont(form->Font());
  const rtl::Integer limit = form->Canvas()->TextWidth("WW");
  auto* edit = rtl::Create<TJvCustomEdit>(form);
  auto* combo = rtl::Create<TJvComboBox>(form);
  edit->SetText("WWWWWW");
  combo->SetText("WWWWWW");
  EXPECT_NO_THROW(edit->MaxPixel()->SetLength(limit));
  EXPECT_NO_THROW(combo->MaxPixel()->SetLength(limit));
  EXPECT_EQ(edit->MaxPixel()->Length(), limit);
  EXPECT_EQ(combo->MaxPixel()->Length(), limit);
  edit->SetParent(form);
  edit->SetText("WWWWWWW");
  EXPECT_EQ(edit->Text(), "WW");
  form->Free();
}

}  // namespace
}  // namespace exttest
