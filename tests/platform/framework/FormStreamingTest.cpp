// Form descriptions: a form read by its class name from the description the
// build converted and embedded, with nested controls, a non-visual
// component holding a string list and a collection, a picture's binary
// data and event bindings; written back, it gives the same bytes.
#include "FrameworkTestSupport.h"

#include <cstring>

#include "platform/rtl/Collection.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TypInfo.h"

namespace fwtest {

using namespace gui;

// Test component classes, the tables that publish their members to the streaming code, and two
// tests that use both. The property, field and method tables tie names in a form description to
// getters, setters, component pointers and handlers. The fixture registers them once, and that has
// to happen before CreateForm looks up the description. One test then checks the objects a read
// produces and clicks the button; the other writes an untouched form out again and compares it
// with the embedded resource.
class TTestColumn : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TTestColumn, rtl::TCollectionItem)
 public:
  explicit TTestColumn(rtl::TCollection* c) : rtl::TCollectionItem(c) {}
  std::string Caption;
  // Keep this equal to the default given in kColumnProps: a value left out of a description as the
  // default is right only if a new column already holds it.
  rtl::Integer Width = 64;
};
RTL_IMPLEMENT_CLASS(fwtest::TTestColumn)

class TTestList : public rtl::TComponent {
  RTL_DECLARE_CLASS(TTestList, rtl::TComponent)
 public:
  explicit TTestList(rtl::TComponent* o) : rtl::TComponent(o) {}
  rtl::TStrings* Items() const { return FItems; }
  // Copies the contents of v; FItems stays the same object, and v still belongs to the caller.
  void SetItems(rtl::TStrings* v) { FItems->Assign(v); }
  rtl::TCollection* Columns() const { return FColumns; }
  void SetColumns(rtl::TCollection* v) { FColumns->Assign(v); }

 protected:
  // Both objects exist from construction on, because the getters hand them out and the setters
  // call Assign on them without a null check.
  void Construct() override {
    inherited::Construct();
    FItems = rtl::Create<rtl::TStringList>();
    // The item class passed here is what makes the test's cast of Items(1) to TTestColumn valid.
    FColumns = rtl::Create<rtl::TOwnedCollection>(this, &TTestColumn::StaticClass());
  }
  void Destruct() override {
    rtl::FreeAndNil(FItems);
    rtl::FreeAndNil(FColumns);
    inherited::Destruct();
  }

 private:
  rtl::TStrings* FItems = nullptr;
  rtl::TCollection* FColumns = nullptr;
};
RTL_IMPLEMENT_CLASS(fwtest::TTestList)

class TTestImage : public TGraphicControl {
  RTL_DECLARE_CLASS(TTestImage, TGraphicControl)
 public:
  explicit TTestImage(rtl::TComponent* o) : TGraphicControl(o) {}
  TPicture* Picture() const { return FPicture; }
  void SetPicture(TPicture* v) { FPicture->Assign(v); }

 protected:
  void Construct() override {
    inherited::Construct();
    FPicture = rtl::Create<TPicture>();
  }
  void Destruct() override {
    rtl::FreeAndNil(FPicture);
    inherited::Destruct();
  }
  void Paint() override { Canvas()->StretchDraw(ClientRect(), FPicture->Graphic()); }

 private:
  TPicture* FPicture = nullptr;
};
RTL_IMPLEMENT_CLASS(fwtest::TTestImage)

class TTestPanel : public TCustomControl {
  RTL_DECLARE_CLASS(TTestPanel, TCustomControl)
 public:
  explicit TTestPanel(rtl::TComponent* o) : TCustomControl(o) {
    // Lets the panel hold other controls; the description nests the button in it, and FormCreate
    // checks that parent.
    FControlStyle.Include(csAcceptsControls);
  }
};
RTL_IMPLEMENT_CLASS(fwtest::TTestPanel)

class TDescribedForm : public TForm {
  RTL_DECLARE_CLASS(TDescribedForm, TForm)
 public:
  explicit TDescribedForm(rtl::TComponent* o) : TForm(o) {}
  TTestPanel* Panel = nullptr;
  TTestControl* Button = nullptr;
  TTestList* List = nullptr;
  TTestImage* Image = nullptr;
  // Tells how far loading had come when FormCreate ran: a single run leaves 2 if the fields were
  // already set, 1 if they were not, and 0 means the handler was never bound.
  int Created = 0;
  int Clicked = 0;
  void FormCreate(rtl::TObject*) {
    ++Created;
    // By the time OnCreate runs, every field points at its component.
    if (Button && Button->Parent() == Panel && List && Image) ++Created;
  }
  void ButtonClick(rtl::TObject*) { ++Clicked; }
};
RTL_IMPLEMENT_CLASS(fwtest::TDescribedForm)

namespace {

// Each entry takes a getter and a setter; for a plain data member the same member pointer serves
// as both.
constexpr rtl::TPropInfo kColumnProps[] = {
    rtl::Prop<&TTestColumn::Caption, &TTestColumn::Caption>("Caption"),
    rtl::Prop<&TTestColumn::Width, &TTestColumn::Width>("Width", 64),
};
constexpr rtl::TPropInfo kListProps[] = {
    rtl::Prop<&TTestList::Items, &TTestList::SetItems>("Items"),
    rtl::Prop<&TTestList::Columns, &TTestList::SetColumns>("Columns"),
};
constexpr rtl::TPropInfo kImageProps[] = {
    rtl::Prop<&TTestImage::Align, &TTestImage::SetAlign>("Align", alNone),
    rtl::Prop<&TTestImage::Picture, &TTestImage::SetPicture>("Picture"),
};
// StoredIf names a predicate that decides whether the value belongs in a written description, so a
// change to IsCaptionStored or IsColorStored can break the byte comparison below.
constexpr rtl::TPropInfo kPanelProps[] = {
    rtl::Prop<&TTestPanel::Align, &TTestPanel::SetAlign>("Align", alNone),
    rtl::Prop<&TTestPanel::Caption, &TTestPanel::SetCaption>("Caption").StoredIf<&TTestPanel::IsCaptionStored>(),
    rtl::Prop<&TTestPanel::Color, &TTestPanel::SetColor>("Color", clWindow)
        .WithType(&TColorType)
        .StoredIf<&TTestPanel::IsColorStored>(),
    rtl::Prop<&TTestPanel::ParentColor, &TTestPanel::SetParentColor>("ParentColor", true),
};
// OnClick is published like any other property; its value in a description is a handler name,
// looked up among kFormMethods.
constexpr rtl::TPropInfo kControlProps[] = {
    rtl::Prop<&TTestControl::Caption, &TTestControl::SetCaption>("Caption"),
    rtl::Prop<&TTestControl::TabOrder, &TTestControl::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&TTestControl::OnClick, &TTestControl::SetOnClick>("OnClick"),
};
// The strings must match the component names in the description, or the members stay null.
constexpr rtl::TFieldEntry kFormFields[] = {
    rtl::Field<&TDescribedForm::Panel>("Panel"),
    rtl::Field<&TDescribedForm::Button>("Button"),
    rtl::Field<&TDescribedForm::List>("List"),
    rtl::Field<&TDescribedForm::Image>("Image"),
};
constexpr rtl::TMethodEntry kFormMethods[] = {
    rtl::Method<&TDescribedForm::FormCreate>("FormCreate"),
    rtl::Method<&TDescribedForm::ButtonClick>("ButtonClick"),
};

class FormStreamingTest : public FrameworkTest {
 protected:
  void SetUp() override {
    // Has to come first: it starts the runtime and framework units and sets up the forms support.
    FrameworkTest::SetUp();
    // SetUp runs for each test, while the registrations last for the whole process, so a static
    // flag limits them to the first run.
    static bool registered = false;
    if (!registered) {
      registered = true;
      UseFrameworkResources();
      rtl::RegisterProperties(TTestColumn::StaticClass(), kColumnProps);
      rtl::RegisterProperties(TTestList::StaticClass(), kListProps);
      rtl::RegisterProperties(TTestImage::StaticClass(), kImageProps);
      rtl::RegisterProperties(TTestPanel::StaticClass(), kPanelProps);
      rtl::RegisterProperties(TTestControl::StaticClass(), kControlProps);
      rtl::RegisterFields(TDescribedForm::StaticClass(), kFormFields);
      rtl::RegisterMethods(TDescribedForm::StaticClass(), kFormMethods);
      // TTestControl is missing here because FrameworkTest::SetUp registers it. TTestColumn is no
      // component: its collection is given the class directly.
      rtl::RegisterClasses({&TTestList::StaticClass(), &TTestImage::StaticClass(), &TTestPanel::StaticClass(),
                            &TDescribedForm::StaticClass()});
    }
  }
};

TEST_F(FormStreamingTest, CreateFormReadsTheDescriptionIntoTheRightObjects) {
  TDescribedForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Name(), "DescribedForm");
  EXPECT_EQ(form->Caption(), "Described");
  EXPECT_EQ(form->Left(), 120);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_EQ(form->Font()->Name(), "Tahoma");
  EXPECT_EQ(form->Created, 2);  // OnCreate bound by name, after the fields
  ASSERT_NE(form->Panel, nullptr);
  EXPECT_EQ(form->Panel->Parent(), form);
  EXPECT_EQ(form->Panel->Align(), alTop);
  EXPECT_EQ(form->Panel->Color(), clYellow);
  EXPECT_EQ(form->Panel->Width(), form->ClientWidth());  // aligned once loaded
  ASSERT_NE(form->Button, nullptr);
  EXPECT_EQ(form->Button->Caption(), "&Go");
  EXPECT_EQ(form->Button->Owner(), form);
  EXPECT_EQ(form->Button->Color(), clYellow);  // the panel's, by ParentColor
  EXPECT_EQ(form->Button->Font()->Name(), "Tahoma");  // the form's, by ParentFont
  EXPECT_EQ(form->ActiveControl(), form->Button);
  ASSERT_NE(form->List, nullptr);
  // Text ends each line with CR LF, the last one included, so two items give two line ends.
  EXPECT_EQ(form->List->Items()->Text(), "One\r\nTwo\r\n");
  ASSERT_EQ(form->List->Columns()->Count(), 2);
  auto* col = static_cast<TTestColumn*>(form->List->Columns()->Items(1));
  EXPECT_EQ(col->Caption, "Size");
  EXPECT_EQ(col->Width, 120);
  ASSERT_NE(form->Image, nullptr);
  ASSERT_NE(form->Image->Picture()->Graphic(), nullptr);
  // Checked before Bitmap() is called, so a graphic of another kind stops the test here.
  ASSERT_TRUE(form->Image->Picture()->Graphic()->Is<TBitmap>());
  auto* bmp = form->Image->Picture()->Bitmap();
  EXPECT_EQ(bmp->Width(), 2);
  // Two pixels of different colours are compared, so a blank or single-coloured bitmap cannot
  // pass.
  EXPECT_EQ(bmp->PixelRGB(0, 0), 0xFF0000u);
  EXPECT_EQ(bmp->PixelRGB(1, 1), 0x0000FFu);

  // The click goes in at screen coordinates, so the form must be shown and its messages handled
  // first. A count of 1 then proves that the OnClick read from the description reaches
  // ButtonClick.
  form->Show();
  Settle();
  Click(form->Button);
  EXPECT_EQ(form->Clicked, 1);
  form->Free();
}

TEST_F(FormStreamingTest, AFormWrittenBackGivesTheSameBytesAndText) {
  const std::string embedded = EmbeddedResource("TDescribedForm");
  // EmbeddedResource returns an empty string when the resource is not found; stopping here keeps
  // that from showing up as a streaming difference.
  ASSERT_FALSE(embedded.empty());
  TDescribedForm* form = nullptr;
  Application->CreateForm(form);
  // The form is written straight after loading, neither shown nor changed; FormCreate only touches
  // a counter that no table publishes.
  const std::string written = WrittenComponent(form);
  // The text form makes a mismatch readable in the failure message. The exact check on the bytes
  // follows, as a plain truth test that does not print binary data.
  EXPECT_EQ(rtl::ObjectBinaryToText(written), rtl::ObjectBinaryToText(embedded));
  EXPECT_TRUE(written == embedded);
  form->Free();
}

}  // namespace
}  // namespace fwtest
