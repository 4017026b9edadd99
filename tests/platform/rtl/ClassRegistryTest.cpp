#include <gtest/gtest.h>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

// Each test runs in a process of its own, so the registry starts empty.

namespace {

class TShape : public rtl::TComponent {
  RTL_DECLARE_CLASS(TShape, rtl::TComponent)
 public:
  using TComponent::TComponent;
};

class TCircle : public TShape {
  RTL_DECLARE_CLASS(TCircle, TShape)
 public:
  using TShape::TShape;
};

class TCanvasLike : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TCanvasLike, rtl::TPersistent)
};

class TTool : public rtl::TComponent {
  RTL_DECLARE_CLASS(TTool, rtl::TComponent)
 public:
  using TComponent::TComponent;
};

class TPen : public TTool {
  RTL_DECLARE_CLASS(TPen, TTool)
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

constexpr rtl::TFieldEntry kFormFields[] = {rtl::Field<&TFormWithFields::Circle1>("Circle1")};

}  // namespace

RTL_IMPLEMENT_CLASS(TShape)
RTL_IMPLEMENT_CLASS(TCircle)
RTL_IMPLEMENT_CLASS(TCanvasLike)
RTL_IMPLEMENT_CLASS(TTool)
RTL_IMPLEMENT_CLASS(TPen)
RTL_IMPLEMENT_CLASS(other::TCircle)
RTL_IMPLEMENT_CLASS(TFormWithFields)

TEST(ClassRegistryTest, RegisteredClassesAndTheirAncestorsAreFoundByName) {
  EXPECT_EQ(rtl::GetClass("TCircle"), nullptr);
  try {
    rtl::FindClass("TCircle");
    FAIL();
  } catch (const rtl::EClassNotFound& e) {
    EXPECT_EQ(e.Message, "Class TCircle not found");
  }
  rtl::RegisterClasses({&TCircle::StaticClass()});
  EXPECT_EQ(rtl::FindClass("tcircle"), &TCircle::StaticClass());
  EXPECT_EQ(rtl::GetClass("TShape"), &TShape::StaticClass());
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

  rtl::UnRegisterClass(&TCircle::StaticClass());
  EXPECT_EQ(rtl::GetClass("TCircle"), nullptr);
  EXPECT_EQ(rtl::GetClass("TShape"), &TShape::StaticClass());
  rtl::RegisterClass(&other::TCircle::StaticClass());
  EXPECT_EQ(rtl::GetClass("TCircle"), &other::TCircle::StaticClass());
}

TEST(ClassRegistryTest, GroupsHideTheirClassesUntilActivated) {
  rtl::StartClassGroup(&TCanvasLike::StaticClass());
  rtl::RegisterClass(&TPen::StaticClass());  // registered before its group is named
  rtl::GroupDescendentsWith(&TTool::StaticClass(), &TCanvasLike::StaticClass());
  rtl::RegisterClass(&TShape::StaticClass());
  EXPECT_EQ(rtl::ClassGroupOf(&TPen::StaticClass()), &TCanvasLike::StaticClass());
  EXPECT_EQ(rtl::ClassGroupOf(&TShape::StaticClass()), &rtl::TPersistent::StaticClass());

  // TPersistent's group is active; the canvas group is not.
  EXPECT_EQ(rtl::GetClass("TShape"), &TShape::StaticClass());
  EXPECT_EQ(rtl::GetClass("TPen"), nullptr);
  EXPECT_EQ(rtl::ActivateClassGroup(&TCanvasLike::StaticClass()), &rtl::TPersistent::StaticClass());
  EXPECT_EQ(rtl::GetClass("TPen"), &TPen::StaticClass());
  EXPECT_EQ(rtl::GetClass("TShape"), &TShape::StaticClass());
  EXPECT_EQ(rtl::ActivateClassGroup(&rtl::TPersistent::StaticClass()), &TCanvasLike::StaticClass());
  EXPECT_EQ(rtl::GetClass("TPen"), nullptr);
}

TEST(ClassRegistryTest, FormFieldsNameTheClassesOfTheirComponents) {
  rtl::RegisterFields(TFormWithFields::StaticClass(), kFormFields);
  // Found without registration, as a form reader finds its components'.
  EXPECT_EQ(rtl::GetFieldClass(&TFormWithFields::StaticClass(), "TCIRCLE"), &TCircle::StaticClass());
  EXPECT_EQ(rtl::GetFieldClass(&TFormWithFields::StaticClass(), "TShape"), nullptr);
  TFormWithFields* form = rtl::Create<TFormWithFields>(nullptr);
  auto* circle = rtl::Create<TCircle>(form);
  EXPECT_TRUE(rtl::SetPublishedField(form, "circle1", circle));
  EXPECT_EQ(rtl::GetPublishedField(form, "Circle1"), circle);
  EXPECT_FALSE(rtl::SetPublishedField(form, "Square1", circle));
  EXPECT_THROW(rtl::SetPublishedField(form, "Circle1", form), rtl::EInvalidCast);
  EXPECT_EQ(form->Circle1, circle);
  form->Free();
}
