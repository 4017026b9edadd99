// An extension asked for an interface itself answers as its owner does,
// and what it hands out counts on the owner; one without an owner answers
// only from its own table (the base's is empty) and counts nothing.
#include <gtest/gtest.h>

#include "controls/JvDataProvider.h"
#include "tests/controls/ExtControlsTestSupport.h"

using namespace controls;

namespace {

TEST(ExtensionAskedDirectlyTest, ItAnswersAsItsOwnerAndCountsOnIt) {
  exttest::StartUnits();
  auto* owner = rtl::Create<TExtensibleInterfacedPersistent>();
  IPtr<rtl::IInterface> held = static_cast<rtl::IInterface*>(owner);
  auto* extension = rtl::Create<TAggregatedPersistentEx>(owner);
  ASSERT_EQ(owner->ExtensionCount(), 1);
  void* got = nullptr;
  ASSERT_EQ(extension->QueryInterface(rtl::IInterface::IID, &got), rtl::S_OK);
  EXPECT_EQ(got, static_cast<void*>(static_cast<rtl::IInterface*>(owner)));
  EXPECT_EQ(owner->RefCount(), 2);
  EXPECT_EQ(static_cast<rtl::IInterface*>(got)->Release(), 1);
  // What the owner does not answer, the extension does not either.
  got = &got;
  EXPECT_EQ(extension->QueryInterface(IJvDataItems::IID, &got), rtl::E_NOINTERFACE);
  EXPECT_EQ(got, nullptr);

  auto* lone = rtl::Create<TAggregatedPersistentEx>(nullptr);
  got = &got;
  EXPECT_EQ(lone->QueryInterface(rtl::IInterface::IID, &got), rtl::E_NOINTERFACE);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(lone->AddRef(), -1);
  lone->Free();
}

}  // namespace
