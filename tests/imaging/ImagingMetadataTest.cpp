/*
 * Checks the metadata store: items set under a name and an image index, the pixel sizes derived
 * from them, and the separate store of each imaging context. Loaded items and items for saving sit
 * in two lists that are filled, read and cleared apart. Pixel sizes are kept as micrometres a
 * pixel for X and Y, so reading them in dots means dividing a length by the stored value. The
 * fixture's tests use a fresh store that is freed in TearDown, while the context test uses the
 * global store and clears it itself.
 */
#include <gtest/gtest.h>

#include <thread>

#include "imaging/Imaging.h"

namespace imaging {
namespace {

// Each test works on a store of its own; the global one is used where the
// test is about it.
class ImagingMetadata : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the initialiser below makes one store a test and
  // this frees it once.
  void TearDown() override { FMeta->Free(); }
  TMetadata* FMeta = rtl::Create<TMetadata>();
};

TEST_F(ImagingMetadata, ItemsAreKeptUnderTheirKeys) {
  // Index 0 adds nothing to the name, so an item set for image 0 is the one found when no index is
  // given.
  EXPECT_EQ(TMetadata::MetaItemKey("FrameDelay", 0), "FrameDelay");
  EXPECT_EQ(TMetadata::MetaItemKey("FrameDelay", 2), "FrameDelay/2");

  FMeta->SetMetaItem("FrameDelay", 40, 0);
  FMeta->SetMetaItem("FrameDelay", 100, 2);
  FMeta->SetMetaItem("FrameDelay", 70, 2);  // replaces
  FMeta->SetMetaItem("Gamma", 2.2, 0);
  // Four calls but three keys: FrameDelay, FrameDelay/2 and Gamma.
  EXPECT_EQ(FMeta->MetaItemCount(), 3);
  EXPECT_EQ(FMeta->GetMetaItem("FrameDelay").AsInteger(), 40);
  EXPECT_EQ(FMeta->GetMetaItem("FrameDelay", 2).AsInteger(), 70);
  EXPECT_EQ(FMeta->GetMetaItemByKey("framedelay/2").AsInteger(), 70);  // case does not count
  EXPECT_EQ(FMeta->GetMetaItem("FRAMEDELAY").AsInteger(), 40);
  EXPECT_DOUBLE_EQ(FMeta->GetMetaItem("Gamma").AsDouble(), 2.2);
  // A missing item reads as Null and does not throw; image 1 does not fall back to the value of
  // image 0.
  EXPECT_TRUE(FMeta->GetMetaItem("FrameDelay", 1).IsNull());
  EXPECT_TRUE(FMeta->GetMetaItemByKey("Nothing").IsNull());

  // The two lists are apart.
  EXPECT_TRUE(FMeta->GetMetaItemForSaving("FrameDelay").IsNull());
  EXPECT_FALSE(FMeta->HasMetaItemForSaving("FrameDelay"));
  FMeta->SetMetaItemForSaving("AnimationLoops", rtl::Variant("3"));
  EXPECT_EQ(FMeta->GetMetaItemForSavingByKey("AnimationLoops").AsString(), "3");
  EXPECT_TRUE(FMeta->HasMetaItemForSaving("AnimationLoops"));
  // Storing Null does not remove the entry: the count stays 1 while HasMetaItemForSaving says no.
  FMeta->SetMetaItemForSaving("AnimationLoops", rtl::Null());
  EXPECT_FALSE(FMeta->HasMetaItemForSaving("AnimationLoops"));  // present but Null
  EXPECT_EQ(FMeta->MetaItemCountForSaving(), 1);

  FMeta->ClearMetaItems();
  EXPECT_EQ(FMeta->MetaItemCount(), 0);
  EXPECT_TRUE(FMeta->GetMetaItem("Gamma").IsNull());
  EXPECT_EQ(FMeta->MetaItemCountForSaving(), 1);
  FMeta->ClearMetaItemsForSaving();
  EXPECT_EQ(FMeta->MetaItemCountForSaving(), 0);
}

TEST_F(ImagingMetadata, PhysicalPixelSizeInEveryUnit) {
  Single x = 0, y = 0;
  EXPECT_FALSE(FMeta->GetPhysicalPixelSize(ruDpi, x, y));
  // On failure both outputs are overwritten with -1, so a caller cannot go on with the values it
  // passed in.
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);

  // A JPEG with 300 x 300 dots per inch stores micrometres per pixel.
  FMeta->SetPhysicalPixelSize(ruDpi, false, 300, 300);
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruSizeInMicroMeters, x, y));
  EXPECT_FLOAT_EQ(x, 84.666664f);
  EXPECT_FLOAT_EQ(y, 84.666664f);
  EXPECT_EQ(FMeta->GetMetaItem(SMetaPhysicalPixelSizeX).VarType(), rtl::varSingle);
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruDpi, x, y));
  EXPECT_FLOAT_EQ(x, 300);
  // The dots come from the stored length: 10,000 / 84.6667 = 118.11 a centimetre and 1,000,000 /
  // 84.6667 = 11,811.02 a metre.
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruDpcm, x, y));
  EXPECT_FLOAT_EQ(x, 118.11024f);
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruDpm, x, y));
  EXPECT_FLOAT_EQ(x, 11811.024f);
  EXPECT_FALSE(FMeta->GetPhysicalPixelSize(ruDpi, x, y, true));  // nothing for saving

  // Saving: 100 micrometres are 100 dots per centimetre; per image.
  FMeta->SetPhysicalPixelSize(ruSizeInMicroMeters, true, 100, 50, 1);
  // Smaller pixels mean more dots: 10,000 / 50 = 200 for Y. The size was set for image 1, so
  // asking for image 0 finds nothing.
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruDpcm, x, y, true, 1));
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_FLOAT_EQ(y, 200);
  EXPECT_FALSE(FMeta->GetPhysicalPixelSize(ruDpcm, x, y, true, 0));
}

TEST_F(ImagingMetadata, OneStoredSizeServesBothAxes) {
  Single x = 0, y = 0;
  FMeta->SetMetaItem(SMetaPhysicalPixelSizeX, 25.4f);
  // Only X is stored and Y takes its value: 25,400 / 25.4 = 1000 for both.
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruDpi, x, y));
  EXPECT_FLOAT_EQ(x, 1000);
  EXPECT_FLOAT_EQ(y, 1000);
  FMeta->ClearMetaItems();
  FMeta->SetMetaItem(SMetaPhysicalPixelSizeY, 2.0);
  ASSERT_TRUE(FMeta->GetPhysicalPixelSize(ruSizeInMicroMeters, x, y));
  EXPECT_FLOAT_EQ(x, 2);

  // Sizes of 0, below 0 or no number at all are no size: nothing divides
  // by zero.
  for (const rtl::Variant& bad : {rtl::Variant(0.0f), rtl::Variant(-3.0), rtl::Variant("big")}) {
    FMeta->ClearMetaItems();
    FMeta->SetMetaItem(SMetaPhysicalPixelSizeX, bad);
    // Both axes get the bad value, because a good size on one axis would serve the other as well.
    FMeta->SetMetaItem(SMetaPhysicalPixelSizeY, bad);
    EXPECT_FALSE(FMeta->GetPhysicalPixelSize(ruDpi, x, y)) << bad.AsString();
  }
}

TEST(ImagingMetadataStore, EachContextHasItsOwnStore) {
  TMetadata* gui = GlobalMetadata();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui, MainImagingContext().Metadata);
  gui->SetMetaItem("Owner", "gui");
  // The copy takes over the IO functions but starts with an empty store, as the checks after the
  // join show.
  std::unique_ptr<TImagingContext> worker = MainImagingContext().CopyForThread();
  std::string seen;
  std::thread thread([&] {
    // From here GlobalMetadata means the worker's store, on this thread only. It is set back to
    // null before the thread ends, so the thread does not keep a pointer to a context it does not
    // own.
    SetThreadImagingContext(worker.get());
    seen = GlobalMetadata()->GetMetaItem("Owner").IsNull() ? "none" : "gui";
    GlobalMetadata()->SetMetaItem("Owner", "worker");
    SetThreadImagingContext(nullptr);
  });
  thread.join();
  // Read after join, so seen and the worker's store need no lock.
  EXPECT_EQ(seen, "none");
  EXPECT_EQ(gui->GetMetaItem("Owner").AsString(), "gui");
  EXPECT_EQ(worker->Metadata->GetMetaItem("Owner").AsString(), "worker");
  EXPECT_EQ(worker->IO.Open, MainImagingContext().IO.Open);
  // The main store outlives this test, so the item must not stay behind for later ones.
  gui->ClearMetaItems();
}

}  // namespace
}  // namespace imaging
