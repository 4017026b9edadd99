/*
 * Checks the class registry, which turns a class name, as a form reader meets it, into a class
 * that can make objects. Registering a class brings in ancestors such as TComponent but not
 * TObject, lookups ignore case, and a name belongs to one class at a time. Classes also fall into
 * groups, and a lookup sees the active group along with TPersistent's. The last test goes from
 * name to class another way, through a form's published fields. The registry and the active group
 * outlast a test, so the fixture's TearDown resets both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

// The registry is the process's: the framework's classes may be in it
// already, so these classes have names of their own (the framework has a
// TShape and a TPen), and each test takes out what it registered.

namespace {

class TFigure : public rtl::TComponent {
  RTL_DECLARE_CLASS(TFigure, rtl::TComponent)
 public:
  using TComponent::TComponent;
};

class TCircle : public TFigure {
  RTL_DECLARE_CLASS(TCircle, TFigure)
 public:
  using TFigure::TFigure;
};

class TCanvasLike : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TCanvasLike, rtl::TPersistent)
};

class TTool : public rtl::TComponent {
  RTL_DECLARE_CLASS(TTool, rtl::TComponent)
 public:
  using TComponent::TComponent;
};

class TStylus : public TTool {
  RTL_DECLARE_CLASS(TStylus, TTool)
 public:
  using TTool::TTool;
};

namespace other {
// Another class with a name that is taken.
class TCircle : public rtl::TComponent {
  RTL_DECLARE_CLASS(TCircle, rtl::TComponent)
 public:
  using TComponent::TComponent;
};
}  // namespace other

class TFormWithFields : public rtl::TComponent {
  RTL_DECLARE_CLASS(TFormWithFields, rtl::TComponent)
 public:
  using TComponent::TComponent;
  TCircle* Circle1 = nullptr;
};

// The entry ties the name to the member pointer, whose type, TCircle*, is what lets GetFieldClass
// answer "TCircle" with no registration.
constexpr rtl::TFieldEntry kFormFields[] = {rtl::Field<&TFormWithFields::Circle1>("Circle1")};

}  // namespace

RTL_IMPLEMENT_CLASS(TFigure)
RTL_IMPLEMENT_CLASS(TCircle)
RTL_IMPLEMENT_CLASS(TCanvasLike)
RTL_IMPLEMENT_CLASS(TTool)
RTL_IMPLEMENT_CLASS(TStylus)
RTL_IMPLEMENT_CLASS(other::TCircle)
RTL_IMPLEMENT_CLASS(TFormWithFields)

namespace {

class ClassRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The active group is process state too: a test that ends early would otherwise leave the
    // canvas group active for the next one.
    rtl::ActivateClassGroup(&rtl::TPersistent::StaticClass());
    // One list serves every test, so it names classes the test at hand never registered, and
    // taking those out has to do no harm. TFormWithFields is absent because just its field table
    // is registered, never the class.
    rtl::UnRegisterClasses({&TFigure::StaticClass(), &TCircle::StaticClass(), &other::TCircle::StaticClass(),
                            &TCanvasLike::StaticClass(), &TTool::StaticClass(), &TStylus::StaticClass()});
  }
};

}  // namespace

TEST_F(ClassRegistryTest, RegisteredClassesAndTheirAncestorsAreFoundByName) {
  // A missing name gives null from GetClass and an exception from FindClass.
  EXPECT_EQ(rtl::GetClass("TCircle"), nullptr);
  try {
    rtl::FindClass("TCircle");
    FAIL();
  } catch (const rtl::EClassNotFound& e) {
    EXPECT_EQ(e.Message, "Class TCircle not found");
  }
  rtl::RegisterClasses({&TCircle::StaticClass()});
  EXPECT_EQ(rtl::FindClass("tcircle"), &TCircle::StaticClass());
  // TFigure and TComponent were never passed in; they came along as ancestors of TCircle. TObject
  // did not, and registering it outright throws further down.
  EXPECT_EQ(rtl::GetClass("TFigure"), &TFigure::StaticClass());
  EXPECT_EQ(rtl::GetClass("TComponent"), &rtl::TComponent::StaticClass());
  EXPECT_EQ(rtl::GetClass("TObject"), nullptr);

  // A reader makes the object through the class found.
  rtl::TObject* made = rtl::FindClass("TCircle")->NewInstance(nullptr);
  EXPECT_EQ(made->ClassType(), &TCircle::StaticClass());
  made->Free();

  rtl::RegisterClass(&TCircle::StaticClass());  // again: nothing happens
  try {
    rtl::RegisterClass(&other::TCircle::StaticClass());
    FAIL();
  } catch (const rtl::EFilerError& e) {
    EXPECT_EQ(e.Message, "A class named TCircle already exists");
  }
  EXPECT_THROW(rtl::RegisterClass(&rtl::TObject::StaticClass()), rtl::EFilerError);

  // Takes out TCircle alone: TFigure, which came in with it, stays. The name is then free, so the
  // other TCircle that was refused above can have it.
  rtl::UnRegisterClass(&TCircle::StaticClass());
  EXPECT_EQ(rtl::GetClass("TCircle"), nullptr);
  EXPECT_EQ(rtl::GetClass("TFigure"), &TFigure::StaticClass());
  rtl::RegisterClass(&other::TCircle::StaticClass());
  EXPECT_EQ(rtl::GetClass("TCircle"), &other::TCircle::StaticClass());
}

TEST_F(ClassRegistryTest, GroupsHideTheirClassesUntilActivated) {
  rtl::StartClassGroup(&TCanvasLike::StaticClass());
  rtl::RegisterClass(&TStylus::StaticClass());  // registered before its group is named
  // Moves TTool and its descendants into the canvas group, including TStylus, which is registered
  // already. TFigure is no TTool, so it falls to TPersistent's group.
  rtl::GroupDescendentsWith(&TTool::StaticClass(), &TCanvasLike::StaticClass());
  rtl::RegisterClass(&TFigure::StaticClass());
  EXPECT_EQ(rtl::ClassGroupOf(&TStylus::StaticClass()), &TCanvasLike::StaticClass());
  EXPECT_EQ(rtl::ClassGroupOf(&TFigure::StaticClass()), &rtl::TPersistent::StaticClass());

  // TPersistent's group is active; the canvas group is not.
  EXPECT_EQ(rtl::GetClass("TFigure"), &TFigure::StaticClass());
  EXPECT_EQ(rtl::GetClass("TStylus"), nullptr);
  // The call returns the class of the group that was active before, which is how the switch back
  // below can be checked as well.
  EXPECT_EQ(rtl::ActivateClassGroup(&TCanvasLike::StaticClass()), &rtl::TPersistent::StaticClass());
  EXPECT_EQ(rtl::GetClass("TStylus"), &TStylus::StaticClass());
  // TPersistent's group stays visible while another is active, so activating the canvas group adds
  // TStylus without hiding TFigure.
  EXPECT_EQ(rtl::GetClass("TFigure"), &TFigure::StaticClass());
  EXPECT_EQ(rtl::ActivateClassGroup(&rtl::TPersistent::StaticClass()), &TCanvasLike::StaticClass());
  EXPECT_EQ(rtl::GetClass("TStylus"), nullptr);

  // The whole registry lists the classes of inactive groups too, once each.
  const std::vector<rtl::TClass> all = rtl::GetRegisteredClasses();
  // TTool and TComponent are here as ancestors. TComponent is reached from both TStylus and
  // TFigure, yet must be listed once.
  for (rtl::TClass c : {&TStylus::StaticClass(), &TTool::StaticClass(), &TFigure::StaticClass(),
                        &rtl::TComponent::StaticClass()})
    EXPECT_EQ(std::count(all.begin(), all.end(), c), 1) << c->ClassName();
  rtl::UnRegisterClass(&TStylus::StaticClass());
  const std::vector<rtl::TClass> after = rtl::GetRegisteredClasses();
  EXPECT_EQ(std::count(after.begin(), after.end(), &TStylus::StaticClass()), 0);
}

TEST_F(ClassRegistryTest, FormFieldsNameTheClassesOfTheirComponents) {
  rtl::RegisterFields(TFormWithFields::StaticClass(), kFormFields);
  // Found without registration, as a form reader finds its components'.
  EXPECT_EQ(rtl::GetFieldClass(&TFormWithFields::StaticClass(), "TCIRCLE"), &TCircle::StaticClass());
  // The match is on the field's declared class: TFigure is the base of TCircle, but no field is
  // declared with it.
  EXPECT_EQ(rtl::GetFieldClass(&TFormWithFields::StaticClass(), "TFigure"), nullptr);
  TFormWithFields* form = rtl::Create<TFormWithFields>(nullptr);
  auto* circle = rtl::Create<TCircle>(form);
  EXPECT_TRUE(rtl::SetPublishedField(form, "circle1", circle));
  EXPECT_EQ(rtl::GetPublishedField(form, "Circle1"), circle);
  EXPECT_FALSE(rtl::SetPublishedField(form, "Square1", circle));
  // The form is not a TCircle, so the cast check throws before the field is written and Circle1
  // keeps its value.
  EXPECT_THROW(rtl::SetPublishedField(form, "Circle1", form), rtl::EInvalidCast);
  EXPECT_EQ(form->Circle1, circle);
  // Frees the circle too, since the form was given as its owner.
  form->Free();
}
