/*
 * Drives the imaging option table, in which an id leads to a bound Integer variable, so reads and
 * writes go through a pointer. The tests register variables, set and read options, then save and
 * restore values with PushOptions and PopOptions, and finally repeat this on a worker thread with
 * its own context. Bindings and values live in a context that outlasts a single test, so whatever
 * a test changes must be undone by TearDown or by the test. The closing test covers the
 * nearest-colour search in a palette.
 */
#include <gtest/gtest.h>

#include <thread>

#include "imaging/Imaging.h"

namespace imaging {
namespace {

// Binds two codec-like variables for the test and gives the ids back to
// the JPEG format's fields afterwards, so the options of the start-up stay
// as they were.
class ImagingOptions : public testing::Test {
 protected:
  void SetUp() override {
    // Read before registering, because registration replaces the binding and the old pointer could
    // no longer be fetched.
    FSavedQuality = ImagingOptionVariable(ImagingJpegQuality);
    FSavedProgressive = ImagingOptionVariable(ImagingJpegProgressive);
    ASSERT_TRUE(RegisterImagingOption(ImagingJpegQuality, &FQuality));
    ASSERT_TRUE(RegisterImagingOption(ImagingJpegProgressive, &FProgressive));
  }
  void TearDown() override {
    // Drops levels left behind by a test that stopped early. The test's variables are still bound
    // here, so the restored values land in them and not in the codec's fields.
    while (PopOptions()) {
    }
    RegisterImagingOption(ImagingJpegQuality, FSavedQuality);
    RegisterImagingOption(ImagingJpegProgressive, FSavedProgressive);
    SetImagingOption(ImagingColorReductionMask, 255);
  }

  Integer FQuality = 90;
  Integer FProgressive = 0;
  // Null if the id had no binding; registering null in TearDown then leaves it unbound again.
  Integer* FSavedQuality = nullptr;
  Integer* FSavedProgressive = nullptr;
};

TEST_F(ImagingOptions, ValuesPassThroughTheirVariables) {
  EXPECT_TRUE(SetImagingOption(ImagingJpegQuality, 75));
  EXPECT_EQ(FQuality, 75);
  EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 75);
  // Codec options are accepted unchanged; the codec corrects them itself.
  EXPECT_TRUE(SetImagingOption(ImagingJpegQuality, 0));
  EXPECT_EQ(FQuality, 0);
  // Written behind the setter's back: the getter must read the variable itself, not a remembered
  // value.
  FQuality = 33;
  EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 33);
  EXPECT_EQ(ImagingOptionVariable(ImagingJpegQuality), &FQuality);
}

TEST_F(ImagingOptions, LibraryOptionsAreClamped) {
  struct {
    Integer id, value, stored;
  } const cases[] = {
      {ImagingColorReductionMask, 300, 255}, {ImagingColorReductionMask, -3, 0},
      {ImagingMipMapFilter, -4, 0},          {ImagingMipMapFilter, 12, 9},
      {ImagingLoadOverrideFormat, 87, 87},   {ImagingLoadOverrideFormat, 5, 0},
      {ImagingSaveOverrideFormat, 1, 1},     {ImagingSaveOverrideFormat, 236, 0},
      {ImagingSaveOverrideFormat, -88, 0},   {ImagingBinaryThreshold, 999, 999},
  };
  // The setter returns true even when it stores something else. Numeric ranges clamp to the nearer
  // end (filter 12 gives 9), while a refused override format becomes 0.
  for (const auto& c : cases) {
    EXPECT_TRUE(SetImagingOption(c.id, c.value));
    EXPECT_EQ(GetImagingOption(c.id), c.stored) << c.id << " <- " << c.value;
  }
  // Back to the start-up defaults.
  SetImagingOption(ImagingLoadOverrideFormat, 0);
  SetImagingOption(ImagingSaveOverrideFormat, 0);
  // TearDown resets only the colour mask, so the other options changed above have to be put back
  // here.
  SetImagingOption(ImagingMipMapFilter, 1);
  SetImagingOption(ImagingBinaryThreshold, 128);
}

TEST_F(ImagingOptions, UnboundIdsAreRefused) {
  EXPECT_EQ(GetImagingOption(9), InvalidOption);
  EXPECT_EQ(GetImagingOption(1000), InvalidOption);
  EXPECT_EQ(GetImagingOption(-1), InvalidOption);
  EXPECT_FALSE(SetImagingOption(-1, 0));
  EXPECT_FALSE(SetImagingOption(9, 5));
  EXPECT_FALSE(SetImagingOption(100000, 5));
  EXPECT_FALSE(RegisterImagingOption(-1, &FQuality));
  EXPECT_EQ(ImagingOptionVariable(9), nullptr);
}

TEST_F(ImagingOptions, LaterRegistrationReplacesTheBinding) {
  // Id 56 is the JPEG 2000 codec's: it gets its binding back afterwards.
  struct TRebind {
    Integer* Codec = ImagingOptionVariable(56);
    // Runs even when a failing ASSERT_TRUE leaves the test early, so id 56 never keeps pointing at
    // a dead local.
    ~TRebind() { RegisterImagingOption(56, Codec); }
  } rebind;
  Integer gifLoadAnimated = 1, codeStreamOnly = 0;
  ASSERT_TRUE(RegisterImagingOption(56, &gifLoadAnimated));
  ASSERT_TRUE(RegisterImagingOption(56, &codeStreamOnly));
  EXPECT_TRUE(SetImagingOption(56, 1));
  EXPECT_EQ(codeStreamOnly, 1);
  EXPECT_EQ(gifLoadAnimated, 1);
  // Writing 0 tells the two variables apart, since gifLoadAnimated already held 1 before the first
  // write.
  EXPECT_TRUE(SetImagingOption(56, 0));
  EXPECT_EQ(gifLoadAnimated, 1);  // reachable only through its owner now
  RegisterImagingOption(56, nullptr);
  EXPECT_EQ(GetImagingOption(56), InvalidOption);
}

TEST_F(ImagingOptions, IdsBeyondTheArrayGrowIt) {
  Integer far = 4;
  ASSERT_TRUE(RegisterImagingOption(700, &far));
  EXPECT_GE(ImagingContext().Options.size(), 701u);
  EXPECT_TRUE(SetImagingOption(700, 9));
  EXPECT_EQ(far, 9);
  // Unbinds before the local goes out of scope; the context would otherwise keep a dangling
  // pointer.
  RegisterImagingOption(700, nullptr);
}

// An option bound after a push keeps its binding when the level is popped:
// the pop puts back the values it saved and unbinds nothing.
TEST_F(ImagingOptions, APopKeepsOptionsBoundAfterThePush) {
  Integer far = 4;
  ASSERT_TRUE(PushOptions());
  ASSERT_TRUE(RegisterImagingOption(2000, &far));
  // Gives the pop something to restore: quality must return from 33 to 90 while id 2000 stays
  // bound.
  ASSERT_TRUE(SetImagingOption(ImagingJpegQuality, 33));
  ASSERT_TRUE(PopOptions());
  EXPECT_EQ(FQuality, 90);
  EXPECT_EQ(GetImagingOption(2000), 4);
  EXPECT_TRUE(SetImagingOption(2000, 9));
  EXPECT_EQ(far, 9);
  RegisterImagingOption(2000, nullptr);
}

TEST_F(ImagingOptions, EightLevelStack) {
  // Each push stores the values current at that moment, so level 3 holds quality 13 and mask 3.
  for (Integer level = 0; level < 8; ++level) {
    SetImagingOption(ImagingJpegQuality, 10 + level);
    SetImagingOption(ImagingColorReductionMask, level);
    EXPECT_TRUE(PushOptions()) << level;
  }
  SetImagingOption(ImagingJpegQuality, 99);
  EXPECT_FALSE(PushOptions());  // a ninth level saves nothing
  EXPECT_EQ(ImagingContext().OptionStack->Position(), 7);

  for (Integer level = 7; level >= 0; --level) {
    // Overwritten before each pop, so the value checked next can only come from the saved level:
    // at level 7, 55 becomes 17.
    SetImagingOption(ImagingJpegQuality, 55);
    EXPECT_TRUE(PopOptions()) << level;
    EXPECT_EQ(FQuality, 10 + level);
    EXPECT_EQ(GetImagingOption(ImagingColorReductionMask), level);
  }
  // A pop on an empty stack reports false and leaves the values alone.
  EXPECT_FALSE(PopOptions());
  EXPECT_EQ(FQuality, 10);
}

TEST_F(ImagingOptions, PopRestoresWhatASaveChanged) {
  SetImagingOption(ImagingJpegQuality, 90);
  ASSERT_TRUE(PushOptions());
  SetImagingOption(ImagingJpegQuality, 50);
  FProgressive = 1;  // as a codec correcting its own option during a save
  ASSERT_TRUE(PopOptions());
  EXPECT_EQ(FQuality, 90);
  EXPECT_EQ(FProgressive, 0);
}

TEST_F(ImagingOptions, ThreadContextsKeepTheirOwnValues) {
  SetImagingOption(ImagingJpegQuality, 80);
  // Copied after quality is set to 80 and before the thread starts, so the worker begins with 80.
  // The test owns the copy, which must outlive the thread.
  std::unique_ptr<TImagingContext> worker = MainImagingContext().CopyForThread();
  Integer seenByWorker = 0;
  Integer afterPop = 0;
  bool pushed = false;
  std::thread thread([&] {
    SetThreadImagingContext(worker.get());
    seenByWorker = GetImagingOption(ImagingJpegQuality);
    // The push saves mask 100, the 7 is written over it, and the pop brings 100 back. Quality
    // returns to 80 in the same pop and is then set to 30.
    SetImagingOption(ImagingColorReductionMask, 100);
    pushed = PushOptions();
    SetImagingOption(ImagingJpegQuality, 20);
    SetImagingOption(ImagingColorReductionMask, 7);
    PopOptions();
    SetImagingOption(ImagingJpegQuality, 30);
    afterPop = GetImagingOption(ImagingColorReductionMask);
    SetThreadImagingContext(nullptr);
  });
  thread.join();
  EXPECT_EQ(seenByWorker, 80);
  EXPECT_TRUE(pushed);
  EXPECT_EQ(afterPop, 100);
  EXPECT_EQ(FQuality, 80);  // the GUI thread's variables are untouched
  EXPECT_EQ(GetImagingOption(ImagingColorReductionMask), 255);
  EXPECT_EQ(GetImagingOption(ImagingJpegQuality), 80);
  // The copy has a variable of its own for the id, which is why the worker's final 30 never
  // reaches FQuality.
  EXPECT_EQ(worker->Options[ImagingJpegQuality] == &FQuality, false);
  EXPECT_EQ(*worker->Options[ImagingJpegQuality], 30);
  EXPECT_EQ(ImagingContext().OptionStack->Position(), -1);
}

TEST(ImagingPalette, FindPaletteColor) {
  // Entry i is the gray of value i, so an exact match returns the value itself.
  TPixel32 gray[256];
  for (int i = 0; i < 256; ++i) gray[i] = {Byte(i), Byte(i), Byte(i), 255};
  EXPECT_EQ(FindPaletteColor(gray, 256, {7, 7, 7, 255}), 7);

  // Nearest by the sum of channel distances; ties keep the earlier entry.
  const TPixel32 two[2] = {{6, 6, 6, 255}, {9, 9, 9, 255}};
  // Entry 0: 2 + 1 + 1 = 4; entry 1: 1 + 2 + 2 = 5.
  EXPECT_EQ(FindPaletteColor(two, 2, {8, 7, 7, 255}), 0);  // 4 against 5
  EXPECT_EQ(FindPaletteColor(two, 2, {9, 8, 6, 255}), 1);  // 5 against 4
  const TPixel32 tie[2] = {{10, 0, 0, 255}, {0, 0, 0, 255}};
  // Both entries are 5 away, so the first wins.
  EXPECT_EQ(FindPaletteColor(tie, 2, {5, 0, 0, 255}), 0);
  // With a count of 0 there is no entry to choose, and the result is -1.
  EXPECT_EQ(FindPaletteColor(two, 0, {8, 7, 7, 255}), -1);
}

}  // namespace
}  // namespace imaging
