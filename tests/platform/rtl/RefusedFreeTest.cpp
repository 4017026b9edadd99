// A Free refused because the object is still referenced leaves the object
// as it was: nothing of its freeing has begun, the watches on it still find
// it, and its last release frees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"

namespace {

std::vector<std::string> gSteps;

// Does its own teardown before the count is asked, as a class that clears
// its links in BeforeDestruction and calls the inherited one last does.
class TTornDown : public rtl::TInterfacedObject {
  RTL_DECLARE_CLASS(TTornDown, rtl::TInterfacedObject)
 public:
  void BeforeDestruction() override {
    gSteps.push_back("before destruction");
    inherited::BeforeDestruction();
  }

 protected:
  void Destruct() override {
    gSteps.push_back("destruct");
    inherited::Destruct();
  }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TTornDown)

namespace {

TEST(RefusedFreeTest, AReferencedObjectStaysWholeAndWatchedUntilItsLastRelease) {
  gSteps.clear();
  TTornDown* object = rtl::Create<TTornDown>();
  rtl::IPtr<rtl::IInterface> held(static_cast<rtl::IInterface*>(object));
  const rtl::TObjectWatch watch(object);
  // Refused twice: a refusal leaves nothing that a later Free trips on.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(object->Free(), rtl::EInvalidPointer) << attempt;
    EXPECT_TRUE(watch.Alive()) << attempt;
    EXPECT_EQ(object->RefCount(), 1) << attempt;
    EXPECT_TRUE(gSteps.empty()) << attempt << ": " << ::testing::PrintToString(gSteps);
  }
  // A watch taken after the refusal ends with the object like the first.
  const rtl::TObjectWatch later(object);
  held.Reset();
  EXPECT_FALSE(watch.Alive());
  EXPECT_FALSE(later.Alive());
  EXPECT_EQ(gSteps, (std::vector<std::string>{"before destruction", "destruct"}));
}

// An unreferenced object is freed as before: its watches end when its
// freeing begins, so what its teardown runs already sees it gone.
TEST(RefusedFreeTest, AnUnreferencedObjectsWatchesEndBeforeItsTeardown) {
  static bool aliveInTeardown;
  aliveInTeardown = true;
  struct TSeen : rtl::TInterfacedObject {
    const rtl::TObjectWatch* Watch = nullptr;
    void BeforeDestruction() override {
      aliveInTeardown = Watch->Alive();
      rtl::TInterfacedObject::BeforeDestruction();
    }
  };
  auto* object = rtl::Create<TSeen>();
  const rtl::TObjectWatch watch(object);
  object->Watch = &watch;
  object->Free();
  EXPECT_FALSE(aliveInTeardown);
  EXPECT_FALSE(watch.Alive());
}

}  // namespace
