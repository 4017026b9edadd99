/*
 * Checks the arithmetic behind a tile pyramid: how many levels an image needs, how many tiles each
 * level holds and which path each tile gets. The level table feeds the Zoomify paths, because a
 * tile's group depends on the tiles of all coarser levels; Deep Zoom and PanoJS paths need no
 * table. Folders are made through an opened output folder, so those tests work in a scratch one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/OutputFiles.h"
#include "app/TileLevels.h"
#include "platform/rtl/Exceptions.h"
#include "support/ExternalTool.h"

namespace {

using namespace app;

TEST(TileLevels, LevelCounts) {
  EXPECT_EQ(CountLevels(1000, 600, 256), 2);
  EXPECT_EQ(CountLevels(256, 100, 256), 0);
  // With a side of 0 the halving runs until nothing is left: 1024 takes ten steps to 1 and an
  // eleventh to 0.
  EXPECT_EQ(CountLevels(1024, 1, 0), 11);
  EXPECT_EQ(CountLevels(1000, 600, 0), 10);
  EXPECT_EQ(CountLevels(1000000, 1, 0), 20);
  // Deep Zoom: ceil(log2(larger side)), so a power-of-two side is not
  // counted one level too high.
  const std::pair<uint32_t, int> deep[] = {{1, 0},     {2, 1},     {3, 2},       {100, 7},
                                           {513, 10},  {1000, 10}, {1024, 10},   {1025, 11},
                                           {4096, 12}, {5000, 13}, {1000000, 20}};
  for (const auto& [side, levels] : deep) {
    EXPECT_EQ(DeepZoomLevelCount(side, 1), levels) << side;
    EXPECT_EQ(DeepZoomLevelCount(1, side), levels) << side;
  }
}

TEST(TileLevels, FillLevelTableHalvesTheImageNotTheTileCounts) {
  TLevelTable t{};
  // Level 2 is the full image: 1000 x 600, 500 x 300 and 250 x 150 give 4 x 3, 2 x 2 and 1 x 1
  // tiles, 17 in all.
  FillLevelTable(t, 2, 1000, 600, 256);
  EXPECT_EQ(t[2].Cols, 4u);
  EXPECT_EQ(t[2].Rows, 3u);
  EXPECT_EQ(t[2].Tiles, 12u);
  EXPECT_EQ(t[1].Tiles, 4u);
  EXPECT_EQ(t[0].Tiles, 1u);
  EXPECT_EQ(CountTableTiles(t, 2), 17);
  FillLevelTable(t, 1, 513, 300, 256);
  EXPECT_EQ(t[0].Cols, 1u);  // 256 px one level down, though the builders write 2 columns
  EXPECT_THROW(FillLevelTable(t, 21, 1, 1, 256), rtl::ERangeError);
  EXPECT_THROW(FillLevelTable(t, 1, 1, 1, 0), rtl::ERangeError);
}

TEST(TileLevels, ZoomifyGroupsOf256AcrossThePyramid) {
  testsupport::ScratchFolder dir;
  TOutputFolder out;
  ASSERT_TRUE(out.Open(dir.Path()));
  TLevelTable t{};
  FillLevelTable(t, 2, 1000, 600, 256);
  // Level 2, tile (3, 2): index 1 + 4 + 2 x 4 + 3 = 16.
  EXPECT_EQ(ZoomifyTileFolder(out, t, dir.Path(), 2, 4, 3), dir / "TileGroup0/");
  // The folder call counts columns and rows from 1, this one from 0: (4, 3) and (3, 2) are the
  // same tile.
  EXPECT_EQ(ZoomifyTileBase(out, t, dir.Path(), 2, 3, 2), dir / "TileGroup0/2-3-2");
  // 4000 x 3000: 65 tiles above level 4, 16 columns; (15, 11) is index 256.
  FillLevelTable(t, 4, 4000, 3000, 256);
  // 65 + 11 x 16 + 14 = 255, the last index of group 0; the next column starts group 1.
  EXPECT_EQ(ZoomifyTileFolder(out, t, dir.Path(), 4, 15, 12), dir / "TileGroup0/");
  EXPECT_EQ(ZoomifyTileFolder(out, t, dir.Path(), 4, 16, 12), dir / "TileGroup1/");
  // Asking for the name has also made the folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "TileGroup1"));
  // Asking again creates nothing new and gives the same name.
  EXPECT_EQ(ZoomifyTileFolder(out, t, dir.Path(), 4, 16, 12), dir / "TileGroup1/");
  EXPECT_EQ(DeepZoomLevelFolder(out, dir.Path(), 12), dir / "12/");
  EXPECT_EQ(DeepZoomTileBase(out, dir.Path(), 12, 3, 4), dir / "12/3_4");
  EXPECT_EQ(PanoJsTileBase(dir / "img/photo_", 2, 1, 0), dir / "img/photo_00002_00001_00000");
}

TEST(TileLevels, FolderThatCannotBeCreatedRaises) {
  testsupport::ScratchFolder dir;
  TOutputFolder out;
  ASSERT_TRUE(out.Open(dir.Path()));
  testsupport::WriteFileBytes(dir / "file", "x");
  EXPECT_THROW(EnsureFolder(out, dir / "file"), rtl::EInOutError);
  // A parent that is a file fails as well.
  EXPECT_THROW(EnsureFolder(out, dir / "file/child"), rtl::EInOutError);
  EXPECT_NO_THROW(EnsureFolder(out, dir / "new/"));
  // An existing folder is accepted, with or without the trailing slash.
  EXPECT_NO_THROW(EnsureFolder(out, dir / "new"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));
}

}  // namespace
