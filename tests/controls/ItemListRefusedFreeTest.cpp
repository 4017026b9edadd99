// An item list whose Free is refused (a provider or a view still holds it)
// lives on whole: its items still know their list and where they stand in
// it, and the last reference frees it with them.
#include <gtest/gtest.h>

#include "controls/JvDataProvider.h"
#include "platform/rtl/Exceptions.h"
#include "tests/controls/ExtControlsTestSupport.h"

using namespace controls;

namespace {

TEST(ItemListRefusedFreeTest, ItsItemsStillAnswerForTheirListUntilTheLastReferenceGoes) {
  exttest::StartUnits();
  auto* list = rtl::Create<TJvDataItemsList>();
  TJvBaseDataItem* items[2];
  for (TJvBaseDataItem*& item : items) {
    item = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(list));
    list->StoreItem(item);
  }
  IPtr<IJvDataItems> held = static_cast<IJvDataItems*>(list);
  const rtl::TObjectWatch first(items[0]);
  EXPECT_THROW(list->Free(), rtl::EInvalidPointer);
  ASSERT_EQ(list->ItemCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(items[i]->OwnerList().Get(), held.Get()) << i;
    EXPECT_EQ(items[i]->PositionInList(), i) << i;
  }
  EXPECT_EQ(held->ItemAt(1).Get(), static_cast<IJvDataItem*>(items[1]));
  held.Reset();  // frees the list, and the items it owns
  EXPECT_FALSE(first.Alive());
}

}  // namespace
