/*
 * Checks the runtime's form streaming in both directions: textual descriptions become binary
 * streams, are read into sample forms and controls, and are written back and compared with
 * expected bytes, text or errors. Form tests go through ReadComponentBytes and
 * WriteComponentBytes, while some drive a TReader or TWriter over a TMemoryStream directly. Class
 * registration, embedded resources, the root lookup function and references waiting for another
 * root live outside the forms, so the fixture registers classes before a test body, and tests that
 * may leave references waiting drop them at the end. Objects made without an owner are mostly held
 * by a TFreeGuard declared right after them, so guards release in reverse order of creation.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/StreamingFixtures.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Resources.h"
#include "support/ExternalTool.h"

using namespace streamingtest;

namespace {

// A form as the writer writes it: every value kind the forms use, nested
// controls, a reference to a control that comes later, handlers, a font,
// a collection, a string list and binary data.
const char* const kFormText =
    "object Form1: TSampleForm\n"
    "  Caption = 'Tiles \xE2\x80\x93 main'\n"
    "  Color = clRed\n"
    "  Font.Name = 'Tahoma'\n"
    "  Font.Style = [fsBold, fsUnderline]\n"
    "  OnClick = FormClick\n"
    "  object Timer1: TSampleTimer\n"
    "    Interval = 250\n"
    "    OnTimer = Timer1Timer\n"
    "  end\n"
    "  object Panel1: TSampleControl\n"
    "    Left = 8\n"
    "    Top = -3\n"
    "    Align = alTop\n"
    "    Columns = <\n"
    "      item\n"
    "        Caption = 'Name'\n"
    "        Width = 120\n"
    "      end\n"
    "      item\n"
    "        Caption = 'Size'\n"
    "      end>\n"
    "    object Button1: TSampleControl\n"
    "      Left = 100000\n"
    "      Caption = 'Tile'\n"
    "      Font.Size = 10\n"
    "      Buddy = List1\n"
    "      OnClick = Button1Click\n"
    "    end\n"
    "  end\n"
    "  object List1: TSampleControl\n"
    "    Caption = 'Caf\xC3\xA9'\n"
    "    Visible = False\n"
    "    Color = 12345\n"
    "    Ratio = 0.1\n"
    "    Zoom = 1.5s\n"
    "    Big = 5000000000\n"
    "    Buddy = Panel1\n"
    "    Items.Strings = (\n"
    "      'One'\n"
    "      'Two'#9'tabbed'\n"
    "      '')\n"
    "    Picture.Data = {\n"
    "      424D0100000000000000000000000000000000000000000000000000000000FF\n"
    "      00}\n"
    "  end\n"
    "end\n";

class StreamingTest : public ::testing::Test {
 protected:
  // Runs again before each test of the fixture, so when several tests share one process
  // RegisterSampleClasses has to accept being called repeatedly.
  void SetUp() override { RegisterSampleClasses(); }
};

// Reads bytes into a fresh form and returns the message of the runtime exception, or "no error" if
// the read went through. className is written only when an exception was caught, so callers set
// its starting value themselves. An exception outside the rtl::Exception family is not caught here
// and fails the calling test.
std::string ReadErrorOf(const std::string& bytes, const char** className = nullptr) {
  TSampleForm* form = rtl::Create<TSampleForm>(nullptr);
  // The form has no owner, so the guard is what frees it, also on the path where the read throws
  // halfway and leaves it partly filled.
  TFreeGuard<TSampleForm> guard{form};
  try {
    ReadComponentBytes(bytes, form);
  } catch (rtl::Exception& e) {
    if (className) *className = e.ClassName();
    return e.Message;
  }
  return "no error";
}

}  // namespace

// Follows one description through the whole cycle: text to binary, binary to live objects, objects
// to binary and binary to text. Between the steps it checks properties, published fields,
// references, handlers and the Loaded calls.
TEST_F(StreamingTest, FormDescriptionReadsIntoObjectsAndWritesBackToTheSameBytes) {
  const std::string binary = rtl::ObjectTextToBinary(kFormText);
  TSampleForm* form = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> guard{form};
  std::vector<std::string> loaded;
  // The log has to be attached before the read, because Loaded runs within it. In the expected log
  // further down the root comes first and Button1 stands before its parent Panel1, while Timer1
  // leaves no entry.
  form->LoadLog = &loaded;
  ReadComponentBytes(binary, form);

  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Tiles \x96 main");  // en dash in the code page
  EXPECT_EQ(form->Color(), clRed);
  EXPECT_EQ(form->Font()->Name(), "Tahoma");
  EXPECT_TRUE(form->Font()->Style() == (TSampleStyles{fsBold, fsUnderline}));
  // The description gives no Font.Size, so this is the font's own default; Button1, which sets 10,
  // shows the contrast.
  EXPECT_EQ(form->Font()->Size(), 8);

  // Published fields point at the components of their names.
  ASSERT_NE(form->Timer1, nullptr);
  ASSERT_NE(form->Panel1, nullptr);
  ASSERT_NE(form->Button1, nullptr);
  ASSERT_NE(form->List1, nullptr);
  EXPECT_EQ(form->Timer1->Interval(), 250);
  EXPECT_EQ(form->Panel1->Parent(), form);
  EXPECT_EQ(form->Button1->Parent(), form->Panel1);
  // Owner and parent differ for nested controls: the root form owns Button1 although Panel1
  // contains it, so freeing the form is enough to free the nested controls.
  EXPECT_EQ(form->Button1->Owner(), form);
  EXPECT_EQ(form->Panel1->Top(), -3);
  EXPECT_EQ(form->Panel1->Align(), alTop);
  ASSERT_EQ(form->Panel1->Columns()->Count(), 2);
  EXPECT_EQ(form->Panel1->Columns()->Column(0)->Width(), 120);
  EXPECT_EQ(form->Panel1->Columns()->Column(1)->Caption(), "Size");
  // The second item has no Width line and keeps the column's default of 64.
  EXPECT_EQ(form->Panel1->Columns()->Column(1)->Width(), 64);
  EXPECT_EQ(form->Button1->Left(), 100000);
  EXPECT_EQ(form->Button1->Font()->Size(), 10);
  // References resolve whichever way round they were written.
  EXPECT_EQ(form->Button1->Buddy(), form->List1);
  EXPECT_EQ(form->List1->Buddy(), form->Panel1);
  EXPECT_EQ(form->List1->Caption(), "Caf\xE9");
  EXPECT_FALSE(form->List1->Visible());
  EXPECT_EQ(form->List1->Color(), 12345);
  EXPECT_EQ(form->List1->Ratio(), 0.1);
  EXPECT_EQ(form->List1->Zoom(), 1.5f);
  // The value lies above 4294967295, so it survives only if it is carried as a 64-bit integer from
  // the text through to the property.
  EXPECT_EQ(form->List1->Big(), 5000000000);
  EXPECT_EQ(Lines(form->List1->Items()), (std::vector<std::string>{"One", "Two\ttabbed", ""}));
  // The first hex line holds 64 digits, which is 32 bytes, and the second adds one more, giving
  // 33. Index 31 is therefore the FF that ends the first line.
  ASSERT_EQ(form->List1->Picture()->Data.size(), 33u);
  EXPECT_EQ(form->List1->Picture()->Data.substr(0, 2), "BM");
  // Plain char may be signed, in which case the byte would compare as -1 instead of 255 without
  // the cast.
  EXPECT_EQ(uint8_t(form->List1->Picture()->Data[31]), 0xFF);

  // Handlers bind by name to the form's methods.
  ASSERT_TRUE(form->OnClick());
  // The handlers are called by hand with their own component as sender. The entry "button Button1"
  // in the expected list shows that the sender reaches the method, not merely that some method was
  // bound.
  form->OnClick()(form);
  form->Button1->OnClick()(form->Button1);
  form->Timer1->OnTimer()(form->Timer1);
  EXPECT_EQ(form->Clicks, (std::vector<std::string>{"form", "button Button1", "timer"}));

  // Loaded ran once for each (children before their parents), after
  // everything was read.
  EXPECT_EQ(loaded, (std::vector<std::string>{"Form1", "Button1", "Panel1", "List1"}));
  EXPECT_FALSE(form->ComponentState().Contains(rtl::csLoading));
  EXPECT_FALSE(form->Button1->ComponentState().Contains(rtl::csLoading));

  // Byte equality holds only while kFormText lists properties in the order the writer emits them
  // and leaves out those at their default. A property added to the text has to follow both rules
  // or this check fails although reading works.
  EXPECT_EQ(WriteComponentBytes(form), binary);
  EXPECT_EQ(rtl::ObjectBinaryToText(binary), kFormText);
}

// A form with nothing but a name must shrink to an empty object, and those few bytes must be
// enough to create the form again through its registered class.
TEST_F(StreamingTest, WriterSkipsDefaultsAndReaderMakesTheRootFromItsClass) {
  TSampleForm* form = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> guard{form};
  form->SetName("Plain");
  const std::string bytes = WriteComponentBytes(form);
  EXPECT_EQ(rtl::ObjectBinaryToText(bytes), "object Plain: TSampleForm\nend\n");

  // Without a root given, the registered class makes one.
  rtl::TComponent* made = ReadComponentBytes(bytes, nullptr);
  // With a null root the reader creates the component and hands it to the caller, so it needs a
  // guard of its own.
  TFreeGuard<rtl::TComponent> madeGuard{made};
  EXPECT_EQ(made->ClassType(), &TSampleForm::StaticClass());
  EXPECT_EQ(made->Name(), "Plain");
}

// Runs small faulty descriptions and compares exception class and message. The path in a message
// starts at the nearest named component, so a fault inside Panel1 reads "Panel1.Font.Stile"
// without the form's name, and collection items appear by index, as in "F.Columns[0].Wide".
TEST_F(StreamingTest, ErrorsNameTheComponentAndProperty) {
  // A row expecting EParserError fails during conversion to binary, and its message is not
  // compared. Rows expecting "no error" must read through even though the reference in them finds
  // no component.
  struct Case {
    const char* text;
    const char* errorClass;
    const char* message;
  } cases[] = {
      {"object F: TSampleForm\n object X: TNoSuchClass\n end\nend\n", "EClassNotFound", "Class TNoSuchClass not found"},
      {"object F: TSampleForm\n Colour = 5\nend\n", "EReadError", "Error reading F.Colour: Property Colour does not exist"},
      {"object F: TSampleForm\n object Panel1: TSampleControl\n  Font.Stile = []\n end\nend\n", "EReadError",
       "Error reading Panel1.Font.Stile: Property Stile does not exist"},
      {"object F: TSampleForm\n Left = 'ten'\nend\n", "EReadError", "Error reading F.Left: Invalid property value"},
      {"object F: TSampleForm\n Align = alSideways\nend\n", "EReadError", "Error reading F.Align: Invalid property value"},
      {"object F: TSampleForm\n Color = clPurple\nend\n", "EReadError", "Error reading F.Color: Invalid property value"},
      {"object F: TSampleForm\n Font.Style = [fsBold, fsShadow]\nend\n", "EReadError",
       "Error reading F.Font.Style: Invalid property value"},
      {"object F: TSampleForm\n OnClick = NoSuchHandler\nend\n", "EReadError",
       "Error reading F.OnClick: Method NoSuchHandler not found"},
      {"object F: TSampleForm\n Columns = <\n  item\n   Wide = 3\n  end>\nend\n", "EReadError",
       "Error reading F.Columns[0].Wide: Property Wide does not exist"},
      {"object F: TSampleForm\n Buddy.Left = 3\nend\n", "EReadError", "Error reading F.Buddy.Left: Invalid property path"},
      {"object F: TSampleForm\n Buddy = Nobody\nend\n", "no error", "no error"},  // waits for a root named so
      {"object F: TSampleForm\n Buddy = Font\nend\n", "no error", "no error"},
      {"object F: TSampleForm\n object Timer1: TSampleControl\n end\nend\n", "EComponentError",
       "Component Timer1 of class TSampleControl does not fit the field of class TSampleTimer"},
      {"object F: TSampleForm\n object a.b: TSampleControl\n end\nend\n", "EParserError", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes;
    try {
      bytes = rtl::ObjectTextToBinary(c.text);
    } catch (rtl::EParserError&) {
      // Conversion failed before there was a stream to read, so the row must be one that expects
      // the parser error; a surprise parser error in another row is reported here.
      EXPECT_STREQ(c.errorClass, "EParserError");
      continue;
    }
    // Reset for each row, since ReadErrorOf leaves the variable alone when nothing is thrown and a
    // class name from the row before would otherwise linger.
    const char* errorClass = "no error";
    EXPECT_EQ(ReadErrorOf(bytes, &errorClass), c.message);
    EXPECT_STREQ(errorClass, c.errorClass);
  }
  // Rows such as "Buddy = Nobody" can leave a reference waiting for a root of that name. Dropping
  // them keeps later tests that load or name roots independent of this one.
  rtl::RemoveFixupReferences(nullptr, "");
}

TEST_F(StreamingTest, DamagedStreamsRaiseReadErrorsAndNeverCrash) {
  const std::string good = rtl::ObjectTextToBinary(kFormText);
  // Replaces the four signature bytes and keeps the rest intact, so the refusal can come only from
  // the signature check.
  EXPECT_EQ(ReadErrorOf("XXXX" + good.substr(4)), "Invalid stream format");
  EXPECT_EQ(ReadErrorOf(""), "Stream read error");

  // Every truncation and every single damaged byte ends in an exception of
  // the runtime or reads through; none may crash or leak (the sanitizer
  // build checks the latter).
  for (size_t n = 0; n < good.size(); ++n) {
    const char* cls = nullptr;
    const std::string message = ReadErrorOf(good.substr(0, n), &cls);
    // Even the longest prefix, which lacks just the final byte, must fail, because the stream's
    // closing list terminator belongs to it.
    ASSERT_NE(message, "no error") << n;
  }
  // Starts behind the four signature bytes, which were covered above. The masks flip the lowest
  // bit, the highest bit and the whole byte: the class name length 0x0B at index 4 becomes 0x0A,
  // 0x8B and 0xF4.
  for (size_t i = 4; i < good.size(); ++i)
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      // A fresh copy for each flip, so the damage stays at one byte and does not add up.
      std::string bad = good;
      bad[i] = char(uint8_t(bad[i]) ^ flip);
      // The result is ignored on purpose: a changed letter inside a caption still gives a valid
      // stream, while a changed length usually does not.
      ReadErrorOf(bad);
    }
  // A damaged Buddy name can turn into a reference to something that does not exist and stay
  // waiting, so the loops clean up after themselves.
  rtl::RemoveFixupReferences(nullptr, "");
}

// Builds streams by hand that no converter would produce, with length fields far beyond the bytes
// that follow and with extreme nesting. The reader has to notice both without reserving the
// claimed memory or running out of stack.
TEST_F(StreamingTest, HostileLengthsAndNestingAreRefusedBeforeAllocating) {
  // After the signature come the class name, with its length 11 written as 0x0B, and the
  // one-letter object name. The literal is split before "F" because F is a hex digit and would
  // otherwise become part of the escape.
  const std::string head = std::string(rtl::FilerSignature, 4) + "\x0BTSampleForm\x01" "F";
  // A long string claiming 2 GiB, a binary claiming 4 GiB, a wide string
  // claiming 4 G characters: each fails on the missing bytes.
  EXPECT_NE(ReadErrorOf(head + "\x07" "Caption" "\x0C\xFF\xFF\xFF\x7F" "abc").find("Stream read error"),
            std::string::npos);
  // The failure surfaces as an invalid property value here, unlike the two string cases, which
  // report the stream read error itself.
  EXPECT_NE(ReadErrorOf(head + "\x0C" "Picture.Data" "\x0A\xFF\xFF\xFF\xFF" "abc").find("Invalid property value"),
            std::string::npos);
  EXPECT_NE(ReadErrorOf(head + "\x07" "Caption" "\x12\xFF\xFF\xFF\xFF" "ab").find("Stream read error"),
            std::string::npos);
  // Objects nested beyond the limit, and lists nested a million deep.
  std::string objects = head + '\0';
  // One level takes 17 bytes: the length 14, the 14 letters of TSampleControl, an empty name and
  // the zero that ends the property list. The next object then counts as a child of this one. The
  // explicit length is needed because construction from a plain literal would stop at the first
  // zero.
  for (int i = 0; i < 1000; ++i) objects += std::string("\x0ETSampleControl\0\0", 17);
  EXPECT_NE(ReadErrorOf(objects).find("nested too deeply"), std::string::npos);
  // Each 0x01 opens another list inside the previous one and none is closed, so the depth limit
  // must trigger long before the million bytes are used up.
  const std::string lists = head + "\x05" "Items" + std::string(1000000, '\x01');
  // This case goes through the text converter instead of the reader, so the converter's own depth
  // limit is what is tested. The inner handler checks the message and rethrows, which lets
  // EXPECT_THROW still see the exception type.
  EXPECT_THROW(
      try { rtl::ObjectBinaryToText(lists); } catch (rtl::EReadError& e) {
        EXPECT_NE(e.Message.find("nested too deeply"), std::string::npos);
        throw;
      },
      rtl::EReadError);
}

// With a handler that accepts errors, the reader must skip exactly the faulty part and stay in
// step with the stream. The readable values after each fault, "kept" and Left = 7, prove that it
// resumed at the right byte.
TEST_F(StreamingTest, OnErrorSkipsWhatCannotBeReadAndReadingGoesOn) {
  struct THandler : rtl::TObject {
    std::vector<std::string> Messages;
    // Setting handled tells the reader to carry on; the messages are kept in the order in which
    // the faults were met.
    void OnError(rtl::TReader*, const std::string& message, bool& handled) {
      Messages.push_back(message);
      handled = true;
    }
  };
  const std::string bytes = rtl::ObjectTextToBinary(
      "object F: TSampleForm\n"
      "  Colour = (1 2 (3))\n"
      "  Align = alSideways\n"
      "  Caption = 'kept'\n"
      "  object X: TNoSuchClass\n"
      "    Left = 1\n"
      "    object Y: TSampleControl\n"
      "    end\n"
      "  end\n"
      "  object Panel1: TSampleControl\n"
      "    Left = 7\n"
      "  end\n"
      "end\n");
  THandler handler;
  TSampleForm* form = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> guard{form};
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  TFreeGuard<rtl::TMemoryStream> streamGuard{stream};
  stream->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  // Writing left the position at the end, and the reader starts from the current position.
  stream->SetPosition(0);
  // The buffer of 16 bytes is much smaller than the stream, so skipping a value or a whole object
  // has to work across refills. The reader's guard comes after the stream's, so the reader goes
  // first and can still reach its stream.
  rtl::TReader* reader = rtl::Create<rtl::TReader>(stream, 16);
  TFreeGuard<rtl::TReader> readerGuard{reader};
  reader->SetOnError(rtl::TReaderError(&handler, &THandler::OnError));
  reader->ReadRootComponent(form);

  // Three messages for three faults: the nested list under Colour is skipped as one value, and Y
  // inside the object of unknown class disappears with it and causes no message.
  EXPECT_EQ(handler.Messages, (std::vector<std::string>{"Error reading F.Colour: Property Colour does not exist",
                                                         "Error reading F.Align: Invalid property value",
                                                         "Class TNoSuchClass not found"}));
  EXPECT_EQ(form->Caption(), "kept");
  ASSERT_NE(form->Panel1, nullptr);
  EXPECT_EQ(form->Panel1->Left(), 7);
  // Panel1 alone is left; neither X nor its child Y was created in the form.
  EXPECT_EQ(form->ComponentCount(), 1);
}

// Loads two forms that refer to each other. References into a root that is not there yet stay
// unset and are listed by name, then resolve once the lookup function finds that root.
TEST_F(StreamingTest, ReferencesToAnotherRootWaitUntilItIsLoaded) {
  // Static because the lookup is registered as a lambda without captures, which can reach this
  // list only if it has static storage. It must be emptied before the test ends, or it would keep
  // pointers to freed forms.
  static std::vector<rtl::TComponent*> roots;
  auto find = [](std::string_view name) -> rtl::TComponent* {
    for (rtl::TComponent* r : roots)
      if (rtl::detail::SameName(r->Name(), name)) return r;
    return nullptr;
  };
  rtl::RegisterFindGlobalComponentProc(find);

  TSampleForm* first = rtl::Create<TSampleForm>(nullptr);
  roots.push_back(first);
  ReadComponentBytes(rtl::ObjectTextToBinary("object First: TSampleForm\n"
                                             "  Buddy = Second.Panel1\n"
                                             "  object Panel1: TSampleControl\n"
                                             "    Buddy = Second\n"
                                             "  end\n"
                                             "end\n"),
                     first);
  // Second cannot be found yet, so the property stays null and the read still succeeds.
  EXPECT_EQ(first->Buddy(), nullptr);
  std::vector<std::string> waiting;
  rtl::GetFixupReferenceNames(first, waiting);
  EXPECT_EQ(waiting, (std::vector<std::string>{"Second.Panel1", "Second"}));

  // Reading the second root resolves the first one's references, and the
  // second root's reference back to the first is written qualified.
  TSampleForm* second = rtl::Create<TSampleForm>(nullptr);
  // Added before the read, so the lookup can already find the form by name when the waiting
  // references are tried again at the end of reading.
  roots.push_back(second);
  const std::string secondBytes = rtl::ObjectTextToBinary(
      "object Second: TSampleForm\n"
      "  Buddy = First.Panel1\n"
      "  object Panel1: TSampleControl\n"
      "  end\n"
      "end\n");
  ReadComponentBytes(secondBytes, second);
  EXPECT_EQ(first->Buddy(), second->Panel1);
  EXPECT_EQ(first->Panel1->Buddy(), second);
  EXPECT_EQ(second->Buddy(), first->Panel1);
  // First.Panel1 lives outside the form being written, so the root's name is part of the
  // reference; without it the bytes would differ.
  EXPECT_EQ(WriteComponentBytes(second), secondBytes);
  waiting.clear();
  rtl::GetFixupReferenceNames(first, waiting);
  EXPECT_TRUE(waiting.empty());

  // A root freed while its references wait takes them along.
  TSampleForm* third = rtl::Create<TSampleForm>(nullptr);
  ReadComponentBytes(rtl::ObjectTextToBinary("object Third: TSampleForm\n"
                                             "  object Panel1: TSampleControl\n"
                                             "    Buddy = Fourth\n"
                                             "  end\n"
                                             "end\n"),
                     third);
  // Freed while Buddy still waits for Fourth. If the entry outlived the form, the resolving pass
  // below would find Fourth and store it into a control that no longer exists.
  third->Free();
  TSampleForm* fourth = rtl::Create<TSampleForm>(nullptr);
  roots.push_back(fourth);
  fourth->SetName("Fourth");
  rtl::GlobalFixupReferences();  // must not touch the freed form

  // The lookup is withdrawn and the list emptied before the forms go, so nothing can find a form
  // that is being freed. These forms have no guards, so the checks above are EXPECT ones that let
  // the test run on to this cleanup.
  rtl::UnregisterFindGlobalComponentProc(find);
  roots.clear();
  fourth->Free();
  second->Free();
  first->Free();
}

// Writes a form against an ancestor instance, so the stream holds only differences, and then shows
// that the ancestor's stream followed by the difference rebuilds the same form.
TEST_F(StreamingTest, DescendantWritesOnlyWhatDiffersFromItsAncestor) {
  // The ancestor form as its own class's stream makes it.
  const char* ancestorText =
      "object Form1: TSampleForm\n"
      "  Caption = 'Base'\n"
      "  OnClick = FormClick\n"
      "  object Panel1: TSampleControl\n"
      "    Left = 8\n"
      "    Items.Strings = (\n"
      "      'a')\n"
      "    object Button1: TSampleControl\n"
      "      Caption = 'Go'\n"
      "    end\n"
      "  end\n"
      "  object List1: TSampleControl\n"
      "  end\n"
      "end\n";
  TSampleForm* ancestor = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> ancestorGuard{ancestor};
  ReadComponentBytes(rtl::ObjectTextToBinary(ancestorText), ancestor);

  // A descendant: read the ancestor's stream, then change a little.
  TSampleForm2* form = rtl::Create<TSampleForm2>(nullptr);
  TFreeGuard<TSampleForm2> formGuard{form};
  // The stream names TSampleForm while the root passed in is a TSampleForm2; with a root given,
  // its own class counts.
  ReadComponentBytes(rtl::ObjectTextToBinary(ancestorText), form);
  form->SetCaption("Derived");
  form->Button1->SetLeft(20);
  // A string list is compared and written as a whole: one added line makes the difference carry
  // both 'a' and 'b'.
  form->Panel1->Items()->Add("b");
  form->SetOnClick(rtl::TNotifyEvent(form, &TSampleForm2::Extra1Click));
  TSampleControl* extra = rtl::Create<TSampleControl>(form);
  extra->SetName("Extra1");
  extra->SetParent(form->Panel1);
  // Moves the new control in front of Button1. The position is what appears as [0] in the text and
  // what puts Extra1 back in front when it is read.
  form->Panel1->SetChildOrder(extra, 0);

  // List1 and Panel1.Left equal the ancestor's and drop out. Panel1 still appears because it has
  // changed content, and objects the ancestor also has are marked inherited.
  const std::string text = rtl::ObjectBinaryToText(WriteComponentBytes(form, ancestor));
  EXPECT_EQ(text,
            "inherited Form1: TSampleForm2\n"
            "  Caption = 'Derived'\n"
            "  OnClick = Extra1Click\n"
            "  inherited Panel1: TSampleControl\n"
            "    Items.Strings = (\n"
            "      'a'\n"
            "      'b')\n"
            "    object Extra1: TSampleControl [0]\n"
            "    end\n"
            "    inherited Button1: TSampleControl\n"
            "      Left = 20\n"
            "    end\n"
            "  end\n"
            "end\n");

  // Reading the ancestor's stream and then the descendant's gives the same
  // form again.
  TSampleForm2* again = rtl::Create<TSampleForm2>(nullptr);
  TFreeGuard<TSampleForm2> againGuard{again};
  ReadComponentBytes(rtl::ObjectTextToBinary(ancestorText), again);
  // The order of the two reads matters: the inherited entries refer to components that the
  // ancestor's stream has just created.
  ReadComponentBytes(rtl::ObjectTextToBinary(text), again);
  EXPECT_EQ(again->Caption(), "Derived");
  ASSERT_NE(again->Extra1, nullptr);
  EXPECT_EQ(again->Panel1->Controls().front(), again->Extra1);
  EXPECT_EQ(again->Button1->Left(), 20);
  EXPECT_EQ(again->Button1->Caption(), "Go");
  // The list is replaced by the second read, not appended to, otherwise it would hold 'a' twice.
  EXPECT_EQ(Lines(again->Panel1->Items()), (std::vector<std::string>{"a", "b"}));
  again->OnClick()(again);
  EXPECT_EQ(again->Clicks, (std::vector<std::string>{"extra"}));
  EXPECT_EQ(WriteComponentBytes(again, ancestor), WriteComponentBytes(form, ancestor));
}

// Reads a stream token by token to check that peeking, jumping back and skipping do not disturb
// the position, although the buffer of 8 bytes holds only part of the data at once.
TEST_F(StreamingTest, PeekAndPositionRestoreLeaveTheReaderWhereItWas) {
  const std::string bytes = rtl::ObjectTextToBinary(
      "object F: TSampleForm\n  Caption = 'x'\n  Left = 5\nend\n");
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  TFreeGuard<rtl::TMemoryStream> streamGuard{stream};
  stream->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
  stream->SetPosition(0);
  rtl::TReader* reader = rtl::Create<rtl::TReader>(stream, 8);
  TFreeGuard<rtl::TReader> readerGuard{reader};
  reader->ReadSignature();
  rtl::TFilerFlags flags;
  rtl::Integer pos = 0;
  reader->ReadPrefix(flags, pos);
  EXPECT_EQ(reader->ReadStr(), "TSampleForm");
  EXPECT_EQ(reader->ReadStr(), "F");
  EXPECT_EQ(reader->ReadStr(), "Caption");
  // Marks the start of Caption's value: 4 bytes of signature, 12 for the class name, 2 for the
  // object name and 8 for the property name make 26.
  const rtl::Int64 mark = reader->Position();
  EXPECT_EQ(reader->NextValue(), rtl::vaString);
  // Works only if the peek before it left the type byte unread, since ReadString needs that byte
  // itself.
  EXPECT_EQ(reader->ReadString(), "x");
  EXPECT_EQ(reader->ReadStr(), "Left");
  EXPECT_EQ(reader->ReadInteger(), 5);
  EXPECT_TRUE(reader->EndOfList());
  reader->SetPosition(mark);
  EXPECT_EQ(reader->ReadValue(), rtl::vaString);
  reader->SetPosition(mark);
  // Skips the type byte, the length and the one letter, so the next read meets the name Left.
  reader->SkipValue();
  EXPECT_EQ(reader->ReadStr(), "Left");
  // Freeing the reader leaves the stream just after what it read.
  const rtl::Int64 logical = reader->Position();
  // The reader may have fetched more than was asked for, so its destruction has to move the stream
  // back to the logical position: 26, plus 3 for the value and 5 for Left, is 34. Clearing the
  // guard's pointer prevents a second free.
  FreeAndNil(readerGuard.Obj);
  EXPECT_EQ(stream->Position(), logical);
}

// PropPath is put in front of the names the writer emits. Nested objects extend it while they are
// written, and it must be back at the caller's value afterwards.
TEST_F(StreamingTest, WriterPropPathIsPrefixedAndRestorable) {
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  TFreeGuard<rtl::TMemoryStream> streamGuard{stream};
  rtl::TWriter* writer = rtl::Create<rtl::TWriter>(stream, 4096);
  TFreeGuard<rtl::TWriter> writerGuard{writer};
  TSampleControl* control = rtl::Create<TSampleControl>(nullptr);
  TFreeGuard<TSampleControl> controlGuard{control};
  // Moves the size off its default of 8, so that it is the one property WriteProperties has to
  // emit.
  control->Font()->SetSize(12);
  writer->SetPropPath("Outer.");
  writer->WriteProperties(control);
  const std::string saved = writer->PropPath();
  // An empty path lets a name be written bare in between, after which the saved path is put back.
  writer->SetPropPath("");
  writer->WritePropName("Plain");
  writer->WriteInteger(1);
  writer->SetPropPath(saved);
  // Everything so far fits into the 4096-byte buffer, so the stream's memory would not yet contain
  // it without the flush.
  writer->FlushBuffer();
  const std::string bytes(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
  // The 26 bytes are the length 15 with "Outer.Font.Size", two bytes for the value 12, the length
  // 5 with "Plain", and two bytes for the value 1.
  EXPECT_EQ(bytes, std::string("\x0FOuter.Font.Size\x02\x0C\x05Plain\x02\x01", 26));
  EXPECT_EQ(writer->PropPath(), "Outer.");
}

// Loads a form of a derived class from two resources, the base class's description first and the
// derived one on top. Extra1 in the second refers to Button1 from the first, so both must end up
// in the same form.
TEST_F(StreamingTest, InheritedFormReadsEveryDescriptionOfItsClassChainFromResources) {
  // Descriptions embedded under their classes' names, as the build does.
  const std::string base = rtl::ObjectTextToBinary(
      "object Form1: TSampleForm\n"
      "  Caption = 'Base'\n"
      "  OnClick = FormClick\n"
      "  object Panel1: TSampleControl\n"
      "    object Button1: TSampleControl\n"
      "      Caption = 'Go'\n"
      "      OnClick = Button1Click\n"
      "    end\n"
      "  end\n"
      "end\n");
  const std::string derived = rtl::ObjectTextToBinary(
      "inherited Form1: TSampleForm2\n"
      "  Caption = 'Derived'\n"
      "  inherited Panel1: TSampleControl\n"
      "    object Extra1: TSampleControl\n"
      "      Buddy = Button1\n"
      "      OnClick = Extra1Click\n"
      "    end\n"
      "  end\n"
      "end\n");
  win::RegisterResource(win::RT_RCDATA, "TSampleForm", base.data(), base.size());
  win::RegisterResource(win::RT_RCDATA, "TSampleForm2", derived.data(), derived.size());

  TSampleForm2* form = rtl::Create<TSampleForm2>(nullptr);
  TFreeGuard<TSampleForm2> guard{form};
  std::vector<std::string> loaded;
  // Attached before loading, so a second round of Loaded between the two descriptions would show
  // up as repeated names.
  form->LoadLog = &loaded;
  // The second argument is the class at which the walk up the parents ends. Both forms'
  // descriptions lie below TSampleControl and are therefore read.
  EXPECT_TRUE(rtl::InitInheritedComponent(form, &TSampleControl::StaticClass()));
  EXPECT_EQ(form->Caption(), "Derived");
  ASSERT_NE(form->Button1, nullptr);
  ASSERT_NE(form->Extra1, nullptr);
  EXPECT_EQ(form->Extra1->Parent(), form->Panel1);
  EXPECT_EQ(form->Extra1->Buddy(), form->Button1);
  form->Button1->OnClick()(form->Button1);
  form->Extra1->OnClick()(form->Extra1);
  EXPECT_EQ(form->Clicks, (std::vector<std::string>{"button Button1", "extra"}));
  // One round of Loaded, after both descriptions.
  EXPECT_EQ(loaded, (std::vector<std::string>{"Form1", "Button1", "Panel1", "Extra1"}));

  // A class without a description of its own, and none on the way.
  TSampleControl* plain = rtl::Create<TSampleControl>(nullptr);
  TFreeGuard<TSampleControl> plainGuard{plain};
  // A missing description is reported as false when the class chain is searched, whereas asking
  // for a resource by name, as in the next check, raises an exception.
  EXPECT_FALSE(rtl::InitInheritedComponent(plain, &rtl::TComponent::StaticClass()));
  EXPECT_THROW(rtl::ReadComponentRes("TNoSuchForm", plain), rtl::EResNotFound);
}

TEST_F(StreamingTest, ResourceHeadersWrapComponentsInStreamsAndFiles) {
  TSampleForm* form = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> guard{form};
  form->SetName("Form1");
  form->SetCaption("Saved");

  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  TFreeGuard<rtl::TMemoryStream> streamGuard{stream};
  stream->WriteComponentRes("TSampleForm", form);
  const std::string bytes(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
  const std::string body = WriteComponentBytes(form);
  // The header is 3 bytes of type, 12 for the upper-cased name with its closing zero, 2 of flags
  // and 4 of size, 21 in total, followed by the plain component stream.
  ASSERT_EQ(bytes.size(), 3 + 12 + 2 + 4 + body.size());
  EXPECT_EQ(bytes.substr(0, 15), std::string("\xFF\x0A\x00TSAMPLEFORM\0", 15));
  // The size is stored with its lowest byte first. Comparing it as one char and three zeros works
  // only while the body stays under 256 bytes, so a larger sample form would need another check.
  EXPECT_EQ(bytes.substr(15, 6), std::string("\x30\x10", 2) + char(body.size()) + std::string(3, '\0'));
  EXPECT_EQ(bytes.substr(21), body);

  stream->SetPosition(0);
  TSampleForm* copy = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> copyGuard{copy};
  stream->ReadComponentRes(copy);
  EXPECT_EQ(copy->Caption(), "Saved");

  // The text form of a resource, and back.
  stream->SetPosition(0);
  rtl::TStringStream* text = rtl::Create<rtl::TStringStream>();
  TFreeGuard<rtl::TStringStream> textGuard{text};
  rtl::ObjectResourceToText(stream, text);
  EXPECT_EQ(text->DataString(), "object Form1: TSampleForm\n  Caption = 'Saved'\nend\n");
  text->SetPosition(0);
  rtl::TMemoryStream* again = rtl::Create<rtl::TMemoryStream>();
  TFreeGuard<rtl::TMemoryStream> againGuard{again};
  rtl::ObjectTextToResource(text, again);
  // The text carries no resource name, so the converter takes it from the class name. The bytes
  // match because the component was stored under "TSampleForm" in the first place.
  EXPECT_EQ(std::string(static_cast<const char*>(again->Memory()), size_t(again->Size())), bytes);

  // Anything else than a resource header is refused.
  rtl::TStringStream* bad = rtl::Create<rtl::TStringStream>(body);
  TFreeGuard<rtl::TStringStream> badGuard{bad};
  // The body begins with the component signature instead of a resource header, so the read is
  // rejected.
  EXPECT_THROW(bad->ReadComponentRes(copy), rtl::EInvalidImage);

  testsupport::ScratchFolder folder;
  rtl::WriteComponentResFile(folder / "form.res", form);
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "form.res"), bytes);
  TSampleForm* fromFile = rtl::Create<TSampleForm>(nullptr);
  TFreeGuard<TSampleForm> fromFileGuard{fromFile};
  rtl::ReadComponentResFile(folder / "form.res", fromFile);
  EXPECT_EQ(fromFile->Caption(), "Saved");
}

namespace platform_tests {
void RegisterStreamingResources();
}

// The build converted tests/platform/rtl/resources/*.form with the form
// converter and embedded the result under the form's class name.
TEST_F(StreamingTest, BuildConvertsAndEmbedsFormDescriptions) {
  // Makes the embedded descriptions known to the resource lookup, so it has to run before the
  // TResourceStream below is created.
  platform_tests::RegisterStreamingResources();
  const std::string source =
      testsupport::ReadFileBytes(TESSELOR_SOURCE_DIR "/tests/platform/rtl/resources/TSampleEmbeddedForm.form");
  // Stops here if the form file yielded nothing, since the comparisons below need its text.
  ASSERT_FALSE(source.empty());
  rtl::TResourceStream* stream =
      rtl::Create<rtl::TResourceStream>(win::MainInstance(), "TSampleEmbeddedForm", win::RT_RCDATA);
  TFreeGuard<rtl::TResourceStream> streamGuard{stream};
  // The converter run by the build and the conversion linked into this test must produce identical
  // bytes from the same file.
  EXPECT_EQ(std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size())),
            rtl::ObjectTextToBinary(source));

  TSampleEmbeddedForm* form = rtl::Create<TSampleEmbeddedForm>(nullptr);
  TFreeGuard<TSampleEmbeddedForm> guard{form};
  ASSERT_TRUE(rtl::InitInheritedComponent(form, &TSampleForm::StaticClass()));
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Caption(), "&Tile");
  EXPECT_EQ(Lines(form->Panel1->Items()),
            (std::vector<std::string>{"Nearest (fastest)", "Bilinear", "Bicubic"}));
  // The file must be written just as the writer would print it, in property order, spacing and
  // omitted defaults. An edit to it that merely reads correctly can still fail here.
  EXPECT_EQ(rtl::ObjectBinaryToText(WriteComponentBytes(form)), source);

  // The converter names the file and line of a mistake and fails the step.
  testsupport::ScratchFolder folder;
  testsupport::WriteFileBytes(folder / "TBad.form", "object Bad: TBad\n  Caption = 'open\nend\n");
  // The slash joins the folder before the plus signs append, and the trailing blanks separate the
  // arguments. The piece "out 2> " holds the output name and a shell redirection, so the
  // converter's error text lands in the file err.
  const std::string command = std::string(TESSELOR_BINARY_DIR "/tools/form_converter ") + folder / "TBad.form " +
                              folder / "out 2> " + folder / "err";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "err"), folder / "TBad.form: Unterminated string on line 2\n");
  // A failed conversion must not leave an output file that a later build step could take for a
  // finished one.
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}
