// Lookups over skin data: exact names, images found through parent
// sections (chains that loop end), textures only among textures, frame
// sizes and border widths.
#include "skin/engine/sMaskData.h"

#include <gtest/gtest.h>

namespace {

using namespace skin;

TsGeneralData Section(const std::string& Name, const std::string& Parent = "") {
  TsGeneralData s;
  s.ClassName = Name;
  s.ParentClass = Parent;
  return s;
}

// Entries are framed unless a test says otherwise, so the texture-only lookups below can match
// only a mask given ikTexture.
TsMaskData Mask(const std::string& Section, const std::string& Property, uint8_t Kind = ikFramed) {
  TsMaskData m;
  m.ClassName = Section;
  m.PropertyName = Property;
  m.ImageKind = Kind;
  return m;
}

TEST(MaskData, LookupsThroughParentSections) {
  TsGeneralDataArray sections;
  // The order fixes the indexes used below: BUTTON is 0, TOOLBUTTON 2, A 3 and SELF 5.
  for (auto s : {Section("BUTTON"), Section("SPEEDBUTTON", "BUTTON"), Section("TOOLBUTTON", "SPEEDBUTTON"),
                 Section("A", "B"), Section("B", "A"), Section("SELF", "SELF")})
    sections.push_back(s);
  TsMaskArray masks;
  // Found in the table below is a position in this array, so new masks belong at the end.
  masks.push_back(Mask("BUTTON", "BORDERSMASK"));
  masks.push_back(Mask("BUTTON", "PATTERN"));
  masks.push_back(Mask("SPEEDBUTTON", "PATTERN", ikTexture));
  masks.push_back(Mask("B", "GLYPH"));

  EXPECT_EQ(FindSectionIndex(sections, "BUTTON"), 0);
  EXPECT_EQ(FindSectionIndex(sections, "Button"), -1);
  EXPECT_EQ(FindMaskIndex(masks, "BUTTON", "PATTERN"), 1);
  EXPECT_EQ(FindMaskIndex(masks, "", "PATTERN"), -1);
  // Section is the index of the starting section and Name its class name; the last two rows show
  // that a bad index or an empty name alone makes the lookup fail.
  const struct {
    int Section;
    const char* Name;
    const char* Property;
    bool Textures;
    int Found;
  } cases[] = {
      {2, "TOOLBUTTON", "BORDERSMASK", false, 0},  // two parents up
      {2, "TOOLBUTTON", "PATTERN", false, 2},      // the nearest first
      {0, "BUTTON", "PATTERN", true, -1},          // a framed image is no texture
      {2, "TOOLBUTTON", "PATTERN", true, 2},
      {3, "A", "GLYPH", false, 3},
      {3, "A", "NONE", false, -1},  // A and B name each other
      {5, "SELF", "NONE", false, -1},
      {-1, "BUTTON", "BORDERSMASK", false, -1},
      {0, "", "BORDERSMASK", false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindInheritedMaskIndex(sections, masks, c.Section, c.Name, c.Property, c.Textures), c.Found)
        << c.Name << "." << c.Property;

  TsCommonIndexes indexes;
  // Fills BorderIndex in the sections themselves as well as the shared indexes. TOOLBUTTON gets
  // mask 0 from BUTTON, two parents up, while A runs into its loop and stays at -1.
  UpdateIndexes(sections, masks, indexes);
  EXPECT_EQ(sections[2].BorderIndex, 0);
  EXPECT_EQ(sections[3].BorderIndex, -1);
  EXPECT_EQ(indexes.GlobalInfo, -1);
  EXPECT_EQ(indexes.CheckGlyphs[0], -1);
  EXPECT_EQ(indexes.ComboBtn.Section, -1);
}

TEST(MaskData, FramesAndBorders) {
  TsMaskData m;
  m.R = {10, 20, 40, 41};  // 30 x 21
  m.ImageCount = 3;
  const struct {
    int16_t Rows;
    int Height;
  } rows[] = {{-1, 0}, {0, 21}, {1, 10}, {2, 7}};
  // The height is split among MaskRows + 1 rows, rounding down: 21 / 2 is 10. With -1 rows the
  // divisor would be zero, and the result is 0.
  for (const auto& r : rows) {
    m.MaskRows = r.Rows;
    EXPECT_EQ(MaskFrameHeight(m), r.Height) << r.Rows;
  }
  EXPECT_EQ(MaskFrameWidth(m), 10);
  m.ImageCount = 0;
  EXPECT_EQ(MaskFrameWidth(m), 0);
  m.ImageCount = 1;
  EXPECT_EQ(MaskFrameWidth(m), 30);

  m.MaskRows = 1;
  m.ImageCount = 3;
  // Both fallbacks are 10 by different routes: 30 / 3 images across, 21 / 2 rows down.
  EXPECT_EQ(MaskBorderLeft(m), 10);  // nothing given: the frame
  EXPECT_EQ(MaskBorderTop(m), 10);
  // BorderWidth serves the sides that have no value of their own; BorderBottom, once set, wins
  // over it.
  m.BorderWidth = 4;
  EXPECT_EQ(MaskBorderRight(m), 4);
  m.BorderBottom = 2;
  EXPECT_EQ(MaskBorderBottom(m), 2);
  // Replaces the bottom border of 2 set above: 21 / 6 gives 3.
  SetDefaultBorders(m);
  EXPECT_EQ(m.BorderLeft, 30 / 9);
  EXPECT_EQ(m.BorderBottom, 21 / 6);
}

}  // namespace
