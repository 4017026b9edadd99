/*
 * Checks that classes can publish properties and methods by name and that values can then be read,
 * written and judged for storing without knowing the class. A small widget family and a host
 * declare members of many kinds, constexpr tables describe them, and the fixture registers those
 * tables before it creates a host owning one widget. The tests go through the name-based calls and
 * confirm the effect with the widget's ordinary getters. Further tests cover refused access,
 * inheritance, binding of events, registration errors and the text forms of enumerations and sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"

namespace {

// The ordinals matter: they index the name table below and give the bit numbers in a TSides value.
enum TSide : uint8_t { sdNone, sdLeft, sdTop, sdRight, sdBottom };
using TSides = rtl::Set<TSide>;

// The parameter has no name because its type alone selects this overload. The names must follow
// the ordinals, and the static storage keeps the returned pointer valid.
const rtl::TTypeInfo* TypeInfoOf(TSide) {
  static constexpr const char* kNames[] = {"sdNone", "sdLeft", "sdTop", "sdRight", "sdBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TSide", kNames);
  return &kInfo;
}

class IGreeter : public virtual rtl::IInterface {
 public:
  // Parsed at compile time, so a constant identifies the interface in queries.
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{6C1B6A2E-3F0D-4B55-9A51-0D2C7E0F7A11}");
  virtual std::string Greet() = 0;
};

class TGreeter : public rtl::TInterfacedObject, public IGreeter {
  RTL_DECLARE_CLASS(TGreeter, rtl::TInterfacedObject)
 public:
  // Answers for IGreeter first and leaves other identifiers to the base class. An object that does
  // not offer IGreeter is refused by the Greeter property.
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
    if (rtl::GetInterfaces<IGreeter>(this, iid, obj)) return rtl::S_OK;
    return inherited::QueryInterface(iid, obj);
  }
  std::string Greet() override { return "hello"; }
};

using TSizeEvent = rtl::TMethod<rtl::TObject*, int&>;

// Carries one property for nearly each kind the tables support, with plain getters and setters, so
// a test can compare the access by name with the direct one.
class TWidget : public rtl::TComponent {
  RTL_DECLARE_CLASS(TWidget, rtl::TComponent)
 public:
  using TComponent::TComponent;

  rtl::Integer Width() const { return FWidth; }
  void SetWidth(rtl::Integer v) { FWidth = v; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  TSide Align() const { return FAlign; }
  void SetAlign(TSide v) { FAlign = v; }
  TSides Anchors() const { return FAnchors; }
  void SetAnchors(TSides v) { FAnchors = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  rtl::Int64 Big() const { return FBig; }
  void SetBig(rtl::Int64 v) { FBig = v; }
  char Letter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  rtl::TComponent* Buddy() const { return FBuddy; }
  void SetBuddy(rtl::TComponent* v) { FBuddy = v; }
  rtl::TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(const rtl::TNotifyEvent& v) { FOnClick = v; }
  TSizeEvent OnSize() const { return FOnSize; }
  void SetOnSize(const TSizeEvent& v) { FOnSize = v; }
  rtl::IPtr<IGreeter> Greeter() const { return FGreeter; }
  void SetGreeter(const rtl::IPtr<IGreeter>& v) { FGreeter = v; }
  const rtl::Variant& Value() const { return FValue; }
  void SetValue(const rtl::Variant& v) { FValue = v; }
  // Has no setter, which makes the published property read-only.
  rtl::Integer Count() const { return 3; }
  // Decides whether Caption is to be stored; the property table refers to it, and it looks at the
  // current text at each call.
  bool IsCaptionStored() const { return FCaption != "skip"; }

  rtl::Cardinal Flags = 0;  // published as a field-backed property

  void Click() {
    // An unassigned event is skipped, so clicking without a handler does nothing.
    if (FOnClick) FOnClick(this);
  }

 private:
  // The starting values repeat the defaults given in kWidgetProps. The two are separate numbers,
  // and a fresh widget counts as unchanged just as long as they agree.
  rtl::Integer FWidth = 75;
  std::string FCaption;
  TSide FAlign = sdNone;
  TSides FAnchors{sdLeft, sdTop};
  bool FVisible = true;
  double FRatio = 0;
  rtl::Int64 FBig = 0;
  // Published without a default, so even this starting value counts as changed.
  char FLetter = 'x';
  rtl::TComponent* FBuddy = nullptr;
  rtl::TNotifyEvent FOnClick;
  TSizeEvent FOnSize;
  rtl::IPtr<IGreeter> FGreeter;
  rtl::Variant FValue;
};

// Publishes Width again with another default, and adds one property.
class TWideWidget : public TWidget {
  RTL_DECLARE_CLASS(TWideWidget, TWidget)
 public:
  // Sets the width to the 200 that kWideProps names as default, so a fresh wide widget still
  // counts as unchanged.
  TWideWidget(rtl::TComponent* owner) : TWidget(owner) { SetWidth(200); }
  rtl::Integer Depth() const { return FDepth; }
  void SetDepth(rtl::Integer v) { FDepth = v; }

 private:
  rtl::Integer FDepth = 0;
};

// A form with published handlers.
class THost : public rtl::TComponent {
  RTL_DECLARE_CLASS(THost, rtl::TComponent)
 public:
  using TComponent::TComponent;
  // Records the calls in order, so a test can tell which handler ran and for which sender.
  std::vector<std::string> Clicks;
  // The cast is unchecked: the handler may be bound only to events whose sender is a TWidget.
  void WidgetClick(rtl::TObject* Sender) { Clicks.push_back("click " + static_cast<TWidget*>(Sender)->Name()); }
  void OtherClick(rtl::TObject*) { Clicks.push_back("other"); }
  // Takes a reference, unlike the click handlers, and so has a signature that OnClick and OnSize
  // do not share.
  void WidgetSize(rtl::TObject*, int& size) { size *= 2; }
};

// Each entry names the getter, then the setter if there is one, then the published name and an
// optional default. An entry without a default reports HasDefault as false. The order here is the
// order in which GetPropList lists the properties. Flags passes the field itself for both
// directions, and Caption adds the rule that decides its storing.
constexpr rtl::TPropInfo kWidgetProps[] = {
    rtl::Prop<&TWidget::Width, &TWidget::SetWidth>("Width", 75),
    rtl::Prop<&TWidget::Caption, &TWidget::SetCaption>("Caption").StoredIf<&TWidget::IsCaptionStored>(),
    rtl::Prop<&TWidget::Align, &TWidget::SetAlign>("Align", sdNone),
    rtl::Prop<&TWidget::Anchors, &TWidget::SetAnchors>("Anchors", TSides{sdLeft, sdTop}),
    rtl::Prop<&TWidget::Visible, &TWidget::SetVisible>("Visible", true),
    rtl::Prop<&TWidget::Ratio, &TWidget::SetRatio>("Ratio"),
    rtl::Prop<&TWidget::Big, &TWidget::SetBig>("Big", 0),
    rtl::Prop<&TWidget::Letter, &TWidget::SetLetter>("Letter"),
    rtl::Prop<&TWidget::Buddy, &TWidget::SetBuddy>("Buddy"),
    rtl::Prop<&TWidget::OnClick, &TWidget::SetOnClick>("OnClick"),
    rtl::Prop<&TWidget::OnSize, &TWidget::SetOnSize>("OnSize"),
    rtl::Prop<&TWidget::Greeter, &TWidget::SetGreeter>("Greeter"),
    rtl::Prop<&TWidget::Value, &TWidget::SetValue>("Value"),
    rtl::Prop<&TWidget::Count>("Count"),
    rtl::Prop<&TWidget::Flags, &TWidget::Flags>("Flags", 0u),
};

// Width uses the accessors inherited from TWidget and differs in its default alone. It takes the
// place of the inherited entry, while Depth is new.
constexpr rtl::TPropInfo kWideProps[] = {
    rtl::Prop<&TWideWidget::Width, &TWideWidget::SetWidth>("Width", 200),
    rtl::Prop<&TWideWidget::Depth, &TWideWidget::SetDepth>("Depth", 0),
};

// The names are what MethodAddress looks up and what MethodName returns. The full signature
// travels with each entry, which lets a property refuse a handler of the wrong shape.
constexpr rtl::TMethodEntry kHostMethods[] = {
    rtl::Method<&THost::WidgetClick>("WidgetClick"),
    rtl::Method<&THost::OtherClick>("OtherClick"),
    rtl::Method<&THost::WidgetSize>("WidgetSize"),
};

class TypInfoTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so registering the same tables again has to be accepted.
  // The classes are initialized and described before the first object is created.
  void SetUp() override {
    rtl::InitializeClasses();
    rtl::RegisterProperties(TWidget::StaticClass(), kWidgetProps);
    rtl::RegisterProperties(TWideWidget::StaticClass(), kWideProps);
    rtl::RegisterMethods(THost::StaticClass(), kHostMethods);
    host = rtl::Create<THost>(nullptr);
    // The host is passed as owner, so TearDown frees the host alone and the widget goes with it.
    w = rtl::Create<TWidget>(host);
    // WidgetClick puts this name into its record, which gives "click W".
    w->SetName("W");
  }
  void TearDown() override { host->Free(); }

  THost* host = nullptr;
  TWidget* w = nullptr;
};

std::vector<std::string> Names(const std::vector<const rtl::TPropInfo*>& props) {
  std::vector<std::string> names;
  for (const rtl::TPropInfo* p : props) names.push_back(p->Name);
  return names;
}

}  // namespace

RTL_IMPLEMENT_CLASS(TGreeter)
RTL_IMPLEMENT_CLASS(TWidget)
RTL_IMPLEMENT_CLASS(TWideWidget)
RTL_IMPLEMENT_CLASS(THost)

TEST_F(TypInfoTest, TableCarriesKindsTypesDefaultsAndStoredRules) {
  // One row per property with what its table entry should yield. Ordinal defaults appear as Int64:
  // the set {sdLeft, sdTop} has bits 1 and 2, hence 0b110, and Visible's true is 1. Types without
  // a name of their own, such as the set, the event and the interface, have an empty string.
  struct Row {
    const char* name;
    rtl::TTypeKind kind;
    const char* typeName;
    bool hasDefault;
    rtl::Int64 def;
    bool writable;
  } rows[] = {
      {"Width", rtl::tkInteger, "Integer", true, 75, true},
      {"Caption", rtl::tkString, "string", false, 0, true},
      {"Align", rtl::tkEnumeration, "TSide", true, sdNone, true},
      {"Anchors", rtl::tkSet, "", true, 0b110, true},
      {"Visible", rtl::tkEnumeration, "Boolean", true, 1, true},
      {"Ratio", rtl::tkFloat, "Double", false, 0, true},
      {"Big", rtl::tkInt64, "Int64", true, 0, true},
      {"Letter", rtl::tkChar, "Char", false, 0, true},
      {"Buddy", rtl::tkClass, "TComponent", false, 0, true},
      {"OnClick", rtl::tkMethod, "", false, 0, true},
      {"Greeter", rtl::tkInterface, "", false, 0, true},
      {"Value", rtl::tkVariant, "Variant", false, 0, true},
      {"Count", rtl::tkInteger, "Integer", false, 0, false},
      {"Flags", rtl::tkInteger, "Cardinal", true, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const rtl::TPropInfo* p = rtl::GetPropInfo(w, r.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, r.kind);
    // The kind is held both by the property and by its type, and the two must agree.
    EXPECT_EQ(p->PropType()->Kind, r.kind);
    EXPECT_STREQ(p->PropType()->Name, r.typeName);
    EXPECT_EQ(p->HasDefault, r.hasDefault);
    // Default is looked at only where HasDefault says that it means something.
    if (r.hasDefault) {
      EXPECT_EQ(p->Default, r.def);
    }
    EXPECT_EQ(p->IsWritable(), r.writable);
  }
  const rtl::TTypeInfo* sides = rtl::GetPropInfo(w, "Anchors")->PropType();
  // A set's type leads on to the type of its elements, which supplies the names for its text form.
  EXPECT_STREQ(sides->CompType()->Name, "TSide");
  EXPECT_EQ(rtl::GetObjectPropClass(rtl::GetPropInfo(w, "Buddy")), &rtl::TComponent::StaticClass());

  // A fresh widget holds its defaults; the caption decides its own storing.
  for (const char* name :
       {"Width", "Align", "Anchors", "Visible", "Big", "Flags", "Caption", "Ratio", "Buddy", "Value"})
    EXPECT_TRUE(rtl::IsDefaultPropValue(w, rtl::GetPropInfo(w, name))) << name;
  // Letter has no default and holds 'x'. Caption, Ratio, Buddy and Value have none either, yet
  // passed above because they are empty, zero or null.
  EXPECT_FALSE(rtl::IsDefaultPropValue(w, rtl::GetPropInfo(w, "Letter")));  // no default: always written
  EXPECT_TRUE(rtl::IsStoredProp(w, "Caption"));
  w->SetCaption("skip");
  // The rule was asked again with the new caption, so the answer changed without touching the
  // table.
  EXPECT_FALSE(rtl::IsStoredProp(w, "Caption"));
}

TEST_F(TypInfoTest, PropertiesReadAndWrittenByName) {
  // Property names ignore case, in this call as in the read two lines down.
  rtl::SetOrdProp(w, "width", 120);
  EXPECT_EQ(w->Width(), 120);
  EXPECT_EQ(rtl::GetOrdProp(w, "WIDTH"), 120);

  rtl::SetStrProp(w, "Caption", "Tile");
  EXPECT_EQ(rtl::GetStrProp(w, "Caption"), "Tile");

  rtl::SetEnumProp(w, "Align", "sdRight");
  EXPECT_EQ(w->Align(), sdRight);
  EXPECT_EQ(rtl::GetEnumProp(w, "Align"), "sdRight");
  // The text is matched without regard to case, but reading back gives the spelling of the type's
  // own name table.
  rtl::SetEnumProp(w, "Visible", "false");
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(rtl::GetEnumProp(w, "Visible"), "False");

  // Input may have brackets, blanks and any order. Output follows the ordinals, so sdNone comes
  // first.
  rtl::SetSetProp(w, "Anchors", "[sdRight, sdNone]");
  EXPECT_EQ(w->Anchors(), (TSides{sdNone, sdRight}));
  EXPECT_EQ(rtl::GetSetProp(w, "Anchors"), "sdNone,sdRight");
  EXPECT_EQ(rtl::GetSetProp(w, "Anchors", true), "[sdNone,sdRight]");
  rtl::SetSetProp(w, "Anchors", "[]");
  EXPECT_TRUE(w->Anchors().Empty());

  rtl::SetFloatProp(w, "Ratio", 0.25);
  EXPECT_EQ(w->Ratio(), 0.25);
  // Equality is exact here because 0.25 has an exact binary form in both floating point types.
  EXPECT_EQ(rtl::GetFloatProp(w, "Ratio"), 0.25L);

  rtl::SetInt64Prop(w, "Big", rtl::Int64(1) << 40);
  EXPECT_EQ(rtl::GetInt64Prop(w, "Big"), rtl::Int64(1) << 40);
  rtl::SetOrdProp(w, "Flags", 0xFFFFFFFFll);
  EXPECT_EQ(w->Flags, 0xFFFFFFFFu);
  // Flags is unsigned, so the full 32-bit value must come back positive; passing through a signed
  // 32-bit number would make it -1.
  EXPECT_EQ(rtl::GetOrdProp(w, "Flags"), 0xFFFFFFFFll);
  rtl::SetOrdProp(w, "Letter", 'q');
  EXPECT_EQ(w->Letter(), 'q');

  rtl::SetObjectProp(w, "Buddy", host);
  EXPECT_EQ(w->Buddy(), host);
  EXPECT_EQ(rtl::GetObjectProp(w, "Buddy"), host);
  // The third argument demands a class: the host is not a TWidget, so the result is null rather
  // than an error.
  EXPECT_EQ(rtl::GetObjectProp(w, "Buddy", &TWidget::StaticClass()), nullptr);
  rtl::SetObjectProp(w, "Buddy", nullptr);
  EXPECT_EQ(w->Buddy(), nullptr);

  rtl::IPtr<IGreeter> greeter(rtl::Create<TGreeter>());
  // Passed in as a plain IInterface; the property has to obtain IGreeter from it before storing.
  rtl::SetInterfaceProp(w, "Greeter", rtl::IPtr<rtl::IInterface>(greeter));
  EXPECT_EQ(w->Greeter()->Greet(), "hello");
  EXPECT_EQ(rtl::GetInterfaceProp(w, "Greeter"), rtl::IPtr<rtl::IInterface>(greeter));

  rtl::SetVariantProp(w, "Value", rtl::Variant("42"));
  // The variant keeps the text "42", and the conversion to a number happens on reading.
  EXPECT_EQ(rtl::GetVariantProp(w, "value").AsInteger(), 42);
  EXPECT_FALSE(rtl::IsDefaultPropValue(w, rtl::GetPropInfo(w, "Value")));

  EXPECT_EQ(rtl::GetOrdProp(w, "Count"), 3);
}

TEST_F(TypInfoTest, BadAccessIsRefusedWithClearErrors) {
  // Turns the outcome into one string, class name plus message, so the table can compare both at
  // once. If nothing is thrown the result is "no error", which shows up as an ordinary mismatch.
  auto message = [](auto&& fn) -> std::string {
    try {
      fn();
    } catch (const rtl::Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message;
    }
    return "no error";
  };
  // A TPersistent that is no TComponent, so Buddy must refuse it. It has no owner and is freed at
  // the end of the test.
  rtl::TPersistent* stranger = rtl::Create<rtl::TPersistent>();
  // Each case breaks one rule. Align holds ordinals 0 to 4, so 5 is out of range; WidgetClick
  // exists, but lacks the int& that OnSize passes.
  struct Case {
    const char* what;
    std::function<void()> fn;
    const char* expected;
  } cases[] = {
      {"unknown", [&] { rtl::GetOrdProp(w, "Height"); }, "EPropertyError: Property Height does not exist"},
      {"kind", [&] { rtl::GetStrProp(w, "Width"); }, "EPropertyConvertError: Invalid property type: Integer"},
      {"kind set", [&] { rtl::GetSetProp(w, "Align"); }, "EPropertyConvertError: Invalid property type: TSide"},
      {"read-only", [&] { rtl::SetOrdProp(w, "Count", 1); }, "EPropertyError: Property Count is read-only"},
      {"enum name", [&] { rtl::SetEnumProp(w, "Align", "sdMiddle"); },
       "EPropertyConvertError: Invalid property element: sdMiddle"},
      {"enum range", [&] { rtl::SetOrdProp(w, "Align", 5); }, "EPropertyConvertError: Invalid property value"},
      {"set element", [&] { rtl::SetSetProp(w, "Anchors", "[sdLeft,sdUp]"); },
       "EPropertyConvertError: Invalid property element: sdUp"},
      {"object class", [&] { rtl::SetObjectProp(w, "Buddy", stranger); },
       "EPropertyConvertError: Invalid property value"},
      {"interface", [&] {
         // A bare interfaced object does not offer IGreeter, so the conversion fails.
         rtl::IPtr<rtl::IInterface> plain(rtl::Create<rtl::TInterfacedObject>());
         rtl::SetInterfaceProp(w, "Greeter", plain);
       },
       "EIntfCastError: Interface not supported"},
      {"signature", [&] { rtl::SetMethodProp(w, "OnSize", rtl::MethodAddress(host, "WidgetClick")); },
       "EPropertyConvertError: Invalid property value"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.fn), c.expected) << c.what;
  // Nothing changed on the way.
  EXPECT_EQ(w->Align(), sdNone);
  // "[sdLeft,sdUp]" starts with a valid element, so this shows that the text is checked as a whole
  // before the set is written.
  EXPECT_EQ(w->Anchors(), (TSides{sdLeft, sdTop}));
  EXPECT_EQ(w->Buddy(), nullptr);
  EXPECT_FALSE(w->OnSize());
  stranger->Free();
}

TEST_F(TypInfoTest, DescendantsInheritAndRepublishProperties) {
  // Inherited properties come first, beginning with the component's Name and Tag, and the
  // descendant's new one last. The republished Width keeps its inherited place and is not listed
  // twice.
  EXPECT_EQ(Names(rtl::GetPropList(&TWideWidget::StaticClass())),
            (std::vector<std::string>{"Name", "Tag", "Width", "Caption", "Align", "Anchors", "Visible", "Ratio",
                                      "Big", "Letter", "Buddy", "OnClick", "OnSize", "Greeter", "Value", "Count",
                                      "Flags", "Depth"}));
  // The filter keeps the table's order, not that of the kinds given. Greeter stays out because an
  // interface is a kind of its own.
  EXPECT_EQ(Names(rtl::GetPropList(&TWidget::StaticClass(), {rtl::tkMethod, rtl::tkClass})),
            (std::vector<std::string>{"Buddy", "OnClick", "OnSize"}));
  // The default depends on the class that is asked; republishing leaves the base class's entry as
  // it was.
  EXPECT_EQ(rtl::GetPropInfo(&TWideWidget::StaticClass(), "Width")->Default, 200);
  EXPECT_EQ(rtl::GetPropInfo(&TWidget::StaticClass(), "Width")->Default, 75);
  EXPECT_TRUE(rtl::IsPublishedProp(&TWideWidget::StaticClass(), "caption"));
  EXPECT_FALSE(rtl::IsPublishedProp(&TWidget::StaticClass(), "Depth"));

  // Owned by the host, so TearDown frees it too.
  TWideWidget* wide = rtl::Create<TWideWidget>(host);
  EXPECT_TRUE(rtl::IsDefaultPropValue(wide, rtl::GetPropInfo(wide, "Width")));
  rtl::SetOrdProp(wide, "Depth", 4);
  // Caption is not in the descendant's table; the lookup goes on to the entry of TWidget.
  rtl::SetStrProp(wide, "Caption", "deep");
  EXPECT_EQ(wide->Depth(), 4);
  EXPECT_EQ(wide->Caption(), "deep");
}

TEST_F(TypInfoTest, EventsBindByMethodNameAndNameTheirMethodBack) {
  // As a form reader binds "OnClick = WidgetClick".
  const rtl::TRawMethod bound = rtl::MethodAddress(host, "widgetclick");
  ASSERT_TRUE(bound);
  // An unknown method name gives an empty method instead of an exception, so the caller has to
  // test the result.
  EXPECT_FALSE(rtl::MethodAddress(host, "NoSuchHandler"));
  rtl::SetMethodProp(w, "OnClick", bound);
  // The click goes through OnClick to the host's WidgetClick with the widget as sender.
  w->Click();
  EXPECT_EQ(host->Clicks, (std::vector<std::string>{"click W"}));

  // As a writer names it again.
  const rtl::TRawMethod read = rtl::GetMethodProp(w, "OnClick");
  // Data holds the object on which the method is called, and together with the code it is enough
  // to find the name again.
  EXPECT_EQ(read.Data, host);
  EXPECT_EQ(rtl::MethodName(read), "WidgetClick");
  EXPECT_EQ(rtl::MethodName(rtl::TNotifyEvent(host, &THost::OtherClick).Raw()), "OtherClick");

  rtl::SetMethodProp(w, "OnSize", rtl::MethodAddress(host, "WidgetSize"));
  int size = 21;
  // The size is passed by reference through the bound method, so the handler's doubling, 21 to 42,
  // reaches the caller's variable.
  w->OnSize()(w, size);
  EXPECT_EQ(size, 42);

  // Writing an empty method unbinds the event, and an unbound event counts as the default.
  rtl::SetMethodProp(w, "OnClick", rtl::TRawMethod{});
  EXPECT_FALSE(w->OnClick());
  EXPECT_TRUE(rtl::IsDefaultPropValue(w, rtl::GetPropInfo(w, "OnClick")));
}

TEST(MethodTest, EqualityIsObjectAndFunction) {
  // Two hosts of the same class, so that handlers can differ in the object alone. Neither has an
  // owner, so both are freed below.
  THost* a = rtl::Create<THost>(nullptr);
  THost* b = rtl::Create<THost>(nullptr);
  const rtl::TNotifyEvent aClick(a, &THost::WidgetClick);
  rtl::TNotifyEvent handler = aClick;
  EXPECT_TRUE(handler == aClick);
  EXPECT_FALSE(handler == rtl::TNotifyEvent(b, &THost::WidgetClick));
  EXPECT_FALSE(handler == rtl::TNotifyEvent(a, &THost::OtherClick));
  // An empty event equals no bound one.
  EXPECT_FALSE(handler == rtl::TNotifyEvent());
  // A caller restores the old handler only while its own is installed.
  handler = rtl::TNotifyEvent(b, &THost::OtherClick);
  EXPECT_FALSE(handler == aClick);
  handler = nullptr;
  EXPECT_FALSE(handler);
  // The untyped form keeps the signature: it converts back only to its own.
  EXPECT_TRUE(rtl::TNotifyEvent::FromRaw(aClick.Raw()) == aClick);
  // OnSize's type does not match the signature kept in the raw form, so the result is empty rather
  // than a method called with wrong arguments.
  EXPECT_FALSE(TSizeEvent::FromRaw(aClick.Raw()));
  a->Free();
  b->Free();
}

TEST(TypInfoTableTest, RegistrationRefusesForeignOrDuplicateEntries) {
  // The accessors belong to TWidget, from which THost does not descend, so reading through them
  // would treat a host as a widget.
  static constexpr rtl::TPropInfo foreign[] = {rtl::Prop<&TWidget::Width, &TWidget::SetWidth>("Width")};
  EXPECT_THROW(rtl::RegisterProperties(THost::StaticClass(), foreign), rtl::EPropertyError);
  // The accessors differ, but "Width" and "width" are the same name once case is ignored, and a
  // lookup could not tell them apart.
  static constexpr rtl::TPropInfo twice[] = {rtl::Prop<&TWidget::Width, &TWidget::SetWidth>("Width"),
                                             rtl::Prop<&TWidget::Big, &TWidget::SetBig>("width")};
  EXPECT_THROW(rtl::RegisterProperties(TWideWidget::StaticClass(), twice), rtl::EPropertyError);
  // The same ownership check applies to methods: this handler is THost's, not TWidget's.
  static constexpr rtl::TMethodEntry foreignMethod[] = {rtl::Method<&THost::OtherClick>("OtherClick")};
  EXPECT_THROW(rtl::RegisterMethods(TWidget::StaticClass(), foreignMethod), rtl::EPropertyError);
}

TEST(TypInfoNamesTest, EnumAndSetTextForms) {
  const rtl::TTypeInfo* side = rtl::TypeInfo<TSide>();
  EXPECT_EQ(rtl::GetEnumName(side, sdBottom), "sdBottom");
  // An ordinal without a name gives an empty string, not an exception.
  EXPECT_EQ(rtl::GetEnumName(side, 9), "");
  EXPECT_EQ(rtl::GetEnumValue(side, "SDTOP"), sdTop);
  // The whole name has to match; a mere beginning such as "sdTo" is not found.
  EXPECT_EQ(rtl::GetEnumValue(side, "sdTo"), -1);
  const rtl::TTypeInfo* integer = rtl::TypeInfo<rtl::Integer>();
  // An integer type has no names, so the number itself serves as text in both directions.
  EXPECT_EQ(rtl::GetEnumName(integer, -12), "-12");
  EXPECT_EQ(rtl::GetEnumValue(integer, "-12"), -12);

  const rtl::TTypeInfo* sides = rtl::TypeInfo<TSides>();
  EXPECT_EQ(rtl::SetToString(sides, 0), "");
  // Bits 1 and 4 are set, which are the ordinals of sdLeft and sdBottom.
  EXPECT_EQ(rtl::SetToString(sides, 0b10010, true), "[sdLeft,sdBottom]");
  EXPECT_EQ(rtl::StringToSet(sides, " [ sdbottom ,sdLeft ] "), 0b10010u);
  EXPECT_EQ(rtl::StringToSet(sides, "sdTop"), 0b100u);
  // A gap between two commas is an invalid element, even though a wholly empty set is accepted.
  EXPECT_THROW(rtl::StringToSet(sides, "sdTop,,sdLeft"), rtl::EPropertyConvertError);
}
