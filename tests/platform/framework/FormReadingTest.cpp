// Form descriptions that went wrong when read or read again: a failure deep
// inside nested panels, sizes and data that did not survive a write and a
// second read.
#include "FrameworkTestSupport.h"

#include <cstdio>
#include <functional>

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
  // three panels deep. Built with TESSELOR_SANITIZE, the reader before its
  // failure clean-up was mended fails this with a heap-use-after-free.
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

// Each component of Root's tree: name, class, owner and parent, depth
// first in the order they were read.
std::string ComponentTree(rtl::TComponent* Root) {
  std::string out;
  std::function<void(rtl::TComponent*, int)> walk = [&](rtl::TComponent* c, int depth) {
    rtl::TComponent* parent = c->GetParentComponent();
    out += std::string(size_t(depth) * 2, ' ') + c->Name() + ": " + c->ClassName() + " owner " +
           (c->Owner() ? c->Owner()->Name() : "-") + " parent " + (parent ? parent->Name() : "-") + "\n";
    for (Integer i = 0; i < c->ComponentCount(); ++i) walk(c->Components(i), depth + 1);
  };
  walk(Root, 0);
  return out;
}

TEST_F(FrameworkTest, AFormDescriptionNestedInAnotherKeepsItsComponentsThroughAWriteAndARead) {
  // The inner form owns what is read inside it, dialogs and controls on its
  // panels alike; the outer form's own dialog stays the outer form's. (The
  // components come in the order a form writes them: controls, then the
  // rest.)
  const std::string text =
      "object Outer: TForm\n"
      "  inline Inner: TForm\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "    object InnerPanel: TPanel\n"
      "      object InnerLabel: TLabel\n"
      "        Caption = 'Nested'\n"
      "      end\n"
      "    end\n"
      "    object InnerDialog: TOpenDialog\n"
      "    end\n"
      "  end\n"
      "  object OuterDialog: TOpenDialog\n"
      "  end\n"
      "end\n";
  auto first = rtl::CreateOwned<TBlankForm>(nullptr);
  ReadInto(first.get(), rtl::ObjectTextToBinary(text));
  auto* inner = first->FindComponent("Inner");
  ASSERT_NE(inner, nullptr);
  for (const char* name : {"InnerDialog", "InnerPanel", "InnerLabel"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(inner->FindComponent(name), nullptr);
    EXPECT_EQ(first->FindComponent(name), nullptr);
  }
  EXPECT_NE(first->FindComponent("OuterDialog"), nullptr);
  const std::string tree = ComponentTree(first.get());

  const std::string written = WrittenComponent(first.get());
  auto second = rtl::CreateOwned<TBlankForm>(nullptr);
  ReadInto(second.get(), written);
  EXPECT_EQ(ComponentTree(second.get()), tree);
  EXPECT_EQ(WrittenComponent(second.get()), written);
}

// An .ico file of one 1 x 1 32-bit image whose header gives Width.
std::string OnePixelIcon(uint32_t Width) {
  std::string f;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f += char(v >> (8 * i));
  };
  put(0, 2), put(1, 2), put(1, 2);                           // directory of one entry
  put(1, 1), put(1, 1), put(0, 2), put(1, 2), put(32, 2);    // 1 x 1, 32 bits
  put(40 + 4 + 4, 4), put(22, 4);                            // its size and offset
  put(40, 4), put(Width, 4), put(2, 4), put(1, 2), put(32, 2);  // the bitmap header
  for (int i = 0; i < 6; ++i) put(0, 4);
  put(0xFF336699, 4), put(0, 4);  // the pixel and its mask row
  return f;
}

TEST_F(FrameworkTest, AFormWithDamagedIconDataOpensAndWritesItBackUnchanged) {
  // The damaged icon's header announces a width its data cannot hold: the
  // form still gets its window (without that icon), and every write gives
  // the data back as read. A sound icon reads and writes the same way.
  for (const uint32_t width : {1u, 0x02000001u}) {
    SCOPED_TRACE(width);
    const std::string icon = OnePixelIcon(width);
    std::string hex;
    for (const char c : icon) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02X", unsigned(uint8_t(c)));
      hex += digits;
    }
    const std::string text = "object F: TForm\n  Icon.Data = {" + hex + "}\nend\n";
    std::string written;
    for (int round = 0; round < 2; ++round) {
      auto form = rtl::CreateOwned<TBlankForm>(nullptr);
      ReadInto(form.get(), round == 0 ? rtl::ObjectTextToBinary(text) : written);
      EXPECT_NO_THROW(form->HandleNeeded());
      EXPECT_EQ(form->Icon()->HandleAllocated(), width == 1);
      if (width != 1) EXPECT_THROW(form->Icon()->Handle(), EInvalidGraphic);
      const std::string again = WrittenComponent(form.get());
      EXPECT_NE(rtl::ObjectBinaryToText(again).find(hex.substr(0, 64)), std::string::npos);
      if (round == 1) EXPECT_EQ(again, written);
      written = again;
    }
  }
}

}  // namespace
}  // namespace fwtest
