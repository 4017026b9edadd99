// Form descriptions that went wrong when read or read again: a failure deep
// inside nested panels, sizes and data that did not survive a write and a
// second read.
#include "FrameworkTestSupport.h"

#include "platform/rtl/ObjectText.h"

namespace fwtest {
namespace {

using namespace gui;

class TBlankForm : public TForm {
  RTL_DECLARE_CLASS(TBlankForm, TForm)
 public:
  explicit TBlankForm(rtl::TComponent* o) : TForm(o, CreateNew) {}
};
RTL_IMPLEMENT_CLASS(fwtest::TBlankForm)

// Reads a description's bytes into Form, as a stream reads a component.
void ReadInto(rtl::TComponent* Form, const std::string& Bytes) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
  stream->SetPosition(0);
  stream->ReadComponent(Form);
}

TEST_F(FrameworkTest, AFailureInsideNestedPanelsFreesEachControlOnce) {
  // A label, the form's but placed on the innermost panel, then a class
  // that does not exist: the panels and the label go, each once (the
  // sanitizer build sees a second free or a read after one), one, two and
  // three panels deep.
  for (int depth = 1; depth <= 3; ++depth) {
    SCOPED_TRACE(depth);
    std::string text = "object K: TForm\n";
    for (int i = 0; i < depth; ++i) text += "object P" + std::to_string(i) + ": TPanel\n";
    text += "object L: TLabel\nend\nobject U: TNoSuchClass\nend\n";
    for (int i = 0; i <= depth; ++i) text += "end\n";
    auto form = rtl::CreateOwned<TBlankForm>(nullptr);
    EXPECT_THROW(ReadInto(form.get(), rtl::ObjectTextToBinary(text)), rtl::EClassNotFound);
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_EQ(form->ComponentCount(), 0);
  }
}

TEST_F(FrameworkTest, AFormSmallerThanItsFrameKeepsItsSizeThroughAWriteAndARead) {
  // 4 x 4 is inside the frame: its client size is 0 x 0, which neither
  // gives the size back nor means "no size".
  auto first = rtl::CreateOwned<TBlankForm>(nullptr);
  ReadInto(first.get(), rtl::ObjectTextToBinary("object F: TForm\n  Width = 4\n  Height = 4\nend\n"));
  EXPECT_EQ(first->Width(), 4);
  EXPECT_EQ(first->Height(), 4);
  const std::string written = WrittenComponent(first.get());
  auto second = rtl::CreateOwned<TBlankForm>(nullptr);
  ReadInto(second.get(), written);
  EXPECT_EQ(second->Width(), 4);
  EXPECT_EQ(second->Height(), 4);
  EXPECT_EQ(WrittenComponent(second.get()), written);

  // A form exactly its frame's size: a client size of 0 is stored and read
  // as one.
  auto exact = rtl::CreateOwned<TBlankForm>(nullptr);
  exact->SetClientWidth(0);
  exact->SetClientHeight(0);
  const rtl::Integer frameWidth = exact->Width(), frameHeight = exact->Height();
  ASSERT_GT(frameWidth, 4);
  const std::string exactText = rtl::ObjectBinaryToText(WrittenComponent(exact.get()));
  EXPECT_NE(exactText.find("ClientWidth = 0"), std::string::npos) << exactText;
  auto back = rtl::CreateOwned<TBlankForm>(nullptr);
  ReadInto(back.get(), WrittenComponent(exact.get()));
  EXPECT_EQ(back->Width(), frameWidth);
  EXPECT_EQ(back->Height(), frameHeight);
}

}  // namespace
}  // namespace fwtest
