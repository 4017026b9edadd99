/*
 * Finds skin entries by exact section and key name and answers with their positions, or -1 for a
 * miss. The inherited lookups share one search, which scans the entries for a section and then
 * climbs to its parent until something matches or the chain ends. UpdateIndexes runs these
 * searches for the sections and the common parts and stores the positions, so it has to run again
 * whenever the arrays are reordered or resized. The remaining functions derive frame sizes and
 * border widths from an entry's rectangle and counts.
 */
#include "skin/engine/sMaskData.h"

#include "platform/framework/Graphics.h"

RTL_IMPLEMENT_CLASS(skin::TsSkinData)

namespace skin {

using rtl::Integer;

void TFreeSkinPicture::operator()(gui::TBitmap* Picture) const { rtl::FreeObj(Picture); }
void TFreeSkinPicture::operator()(gui::TGraphic* Picture) const { rtl::FreeObj(Picture); }

namespace {

// The next section up a PARENTCLASS chain, -1 at its end. Steps stays
// below the number of sections, so a chain that loops ends too.
Integer ParentSection(const TsGeneralDataArray& Sections, Integer Index, const std::string& Section, size_t& Steps) {
  // Steps is raised before the comparison, so three sections allow three moves up and a fourth
  // answers -1. In a skin of just two sections that name each other as parent, the first is
  // searched twice before the walk ends, which cannot change the result.
  if (Index < 0 || size_t(Index) >= Sections.size() || ++Steps > Sections.size()) return -1;
  const std::string& parent = Sections[size_t(Index)].ParentClass;
  // An empty parent is the normal end of a chain. A section that names itself would only search
  // the same entries again, so it ends here as well.
  if (parent.empty() || parent == Section) return -1;
  return FindSectionIndex(Sections, parent);
}

// A nearer section wins over its ancestors, and within one section the first accepted entry in
// array order wins. A SectionIndex below 0 finds nothing, even when entries carry the section's
// name, because the loop never starts. Section is taken by value since the walk overwrites it with
// the parent's name.
template <class Array, class Match>
Integer FindInherited(const TsGeneralDataArray& Sections, const Array& Entries, Integer SectionIndex,
                      std::string Section, const std::string& Property, Match&& Accept) {
  size_t steps = 0;
  while (SectionIndex >= 0 && !Section.empty()) {
    for (size_t i = 0; i < Entries.size(); ++i)
      if (Entries[i].ClassName == Section && Entries[i].PropertyName == Property && Accept(Entries[i]))
        return Integer(i);
    SectionIndex = ParentSection(Sections, SectionIndex, Section, steps);
    if (SectionIndex >= 0) Section = Sections[size_t(SectionIndex)].ClassName;
  }
  return -1;
}

}  // namespace

// Of several sections with the same name the first one answers.
Integer FindSectionIndex(const TsGeneralDataArray& Sections, const std::string& Name) {
  for (size_t i = 0; i < Sections.size(); ++i)
    if (Sections[i].ClassName == Name) return Integer(i);
  return -1;
}

Integer FindMaskIndex(const TsMaskArray& Masks, const std::string& Section, const std::string& Property) {
  // This lookup does not climb to parent sections. An empty name is refused so that it cannot
  // match entries without a class name.
  if (Section.empty()) return -1;
  for (size_t i = 0; i < Masks.size(); ++i)
    if (Masks[i].ClassName == Section && Masks[i].PropertyName == Property) return Integer(i);
  return -1;
}

Integer FindInheritedMaskIndex(const TsGeneralDataArray& Sections, const TsMaskArray& Masks, Integer SectionIndex,
                               const std::string& Section, const std::string& Property, bool TexturesOnly) {
  // An entry of another kind under the same names does not end the search: later entries and then
  // the parents are still tried.
  return FindInherited(Sections, Masks, SectionIndex, Section, Property, [TexturesOnly](const TsMaskData& m) {
    return !TexturesOnly || m.ImageKind == ikTexture;
  });
}

Integer FindInheritedPatternIndex(const TsGeneralDataArray& Sections, const TsPatternArray& Patterns,
                                  Integer SectionIndex, const std::string& Section, const std::string& Property) {
  return FindInherited(Sections, Patterns, SectionIndex, Section, Property, [](const TsPatternData&) { return true; });
}

// Each index is searched afresh in Masks along the parent chain and never taken from the parent's
// stored index, so the order of the sections does not matter.
void UpdateIndexes(TsGeneralDataArray& Sections, const TsMaskArray& Masks, TsCommonIndexes& Indexes) {
  for (size_t i = 0; i < Sections.size(); ++i) {
    TsGeneralData& s = Sections[i];
    if (s.ClassName == "GLOBALINFO") continue;
    const auto mask = [&](const char* Property) {
      return FindInheritedMaskIndex(Sections, Masks, Integer(i), s.ClassName, Property, false);
    };
    s.BorderIndex = mask("BORDERSMASK");
    s.ImgTopLeft = mask("IMGTOPLEFT");
    s.ImgTopRight = mask("IMGTOPRIGHT");
    s.ImgBottomLeft = mask("IMGBTMLEFT");
    s.ImgBottomRight = mask("IMGBTMRIGHT");
  }

  // Cleared first because the check glyphs, ExBorder and the scroll glyphs are written only when
  // their section exists; without this they would keep positions from earlier arrays.
  Indexes = TsCommonIndexes();
  // The common indexes are 16 bits wide, so they can hold positions up to 32767.
  const auto section = [&](const char* Name) { return int16_t(FindSectionIndex(Sections, Name)); };
  const auto mask = [&](int16_t Index, const char* Name, const char* Property) {
    return int16_t(FindInheritedMaskIndex(Sections, Masks, Index, Name, Property, false));
  };
  const auto texture = [&](int16_t Index, const char* Name, const char* Property) {
    return int16_t(FindInheritedMaskIndex(Sections, Masks, Index, Name, Property, true));
  };

  Indexes.GlobalInfo = section("GLOBALINFO");
  if (Indexes.GlobalInfo >= 0) {
    // The order must match TCheckGlyph, as a name's place here is the slot it fills in
    // CheckGlyphs.
    static const char* const kGlyphs[] = {"BOXCHECKED",     "BOXUNCHECKED", "BOXGRAYED",
                                          "RADIOCHECKED",   "RADIOUNCHECKED", "RADIOGRAYED",
                                          "SMALLCHECKED",   "SMALLUNCHECKED", "SMALLGRAYED"};
    for (size_t g = 0; g < Indexes.CheckGlyphs.size(); ++g)
      Indexes.CheckGlyphs[g] = mask(Indexes.GlobalInfo, "GLOBALINFO", kGlyphs[g]);
    Indexes.ExBorder = mask(Indexes.GlobalInfo, "GLOBALINFO", "EXBORDER");
  }

  auto& combo = Indexes.ComboBtn;
  combo.Section = section("COMBOBTN");
  combo.Border = mask(combo.Section, "COMBOBTN", "BORDERSMASK");
  combo.Pattern = texture(combo.Section, "COMBOBTN", "PATTERN");
  combo.HotPattern = texture(combo.Section, "COMBOBTN", "HOTPATTERN");
  // The glyph is looked up under COMBOBOX, not under the button's section, so ComboBtn.Glyph stays
  // -1.
  Indexes.ComboGlyph = mask(section("COMBOBOX"), "COMBOBOX", "GLYPHMASK");

  // Same order as TTab.
  static const char* const kTabs[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
  for (size_t t = 0; t < Indexes.Tabs.size(); ++t) {
    Indexes.Tabs[t].Section = section(kTabs[t]);
    Indexes.Tabs[t].Border = mask(Indexes.Tabs[t].Section, kTabs[t], "BORDERSMASK");
  }

  // Same order as TScrollPart.
  static const char* const kParts[] = {"SCROLLBTNTOP",  "SCROLLBTNBOTTOM", "SCROLLBTNLEFT",
                                       "SCROLLBTNRIGHT", "SCROLLSLIDERV",  "SCROLLSLIDERH"};
  for (size_t p = 0; p < Indexes.ScrollParts.size(); ++p) {
    auto& part = Indexes.ScrollParts[p];
    part.Section = section(kParts[p]);
    part.Border = mask(part.Section, kParts[p], "BORDERSMASK");
    if (part.Section >= 0) part.Glyph = mask(part.Section, kParts[p], "GLYPHMASK");
    part.Pattern = texture(part.Section, kParts[p], "PATTERN");
    part.HotPattern = texture(part.Section, kParts[p], "HOTPATTERN");
  }

  // Same order as TScrollBar.
  static const char* const kBars[] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
  for (size_t b = 0; b < Indexes.ScrollBars.size(); ++b) {
    auto& bar = Indexes.ScrollBars[b];
    bar.Section = section(kBars[b]);
    bar.Border = mask(bar.Section, kBars[b], "BORDERSMASK");
    bar.Pattern = texture(bar.Section, kBars[b], "PATTERN");
    bar.HotPattern = texture(bar.Section, kBars[b], "HOTPATTERN");
  }
}

Integer MaskFrameWidth(const TsMaskData& Mask) {
  if (Mask.ImageCount < 1) return 0;
  // The division drops the remainder: R 100 wide with 3 frames gives 33, and the last column
  // belongs to no frame.
  return (Mask.R.right - Mask.R.left) / Mask.ImageCount;
}

Integer MaskFrameHeight(const TsMaskData& Mask) {
  if (Mask.MaskRows < 0) return 0;
  return (Mask.R.bottom - Mask.R.top) / (Mask.MaskRows + 1);
}

namespace {
// Zero counts as not given: 0, 4 and 20 give 4, while 0, 0 and 20 give the frame's 20.
Integer BorderOr(int16_t Own, int16_t Common, Integer Frame) { return Own > 0 ? Own : Common > 0 ? Common : Frame; }
}  // namespace

Integer MaskBorderLeft(const TsMaskData& Mask) {
  return BorderOr(Mask.BorderLeft, Mask.BorderWidth, MaskFrameWidth(Mask));
}
Integer MaskBorderTop(const TsMaskData& Mask) {
  return BorderOr(Mask.BorderTop, Mask.BorderWidth, MaskFrameHeight(Mask));
}
Integer MaskBorderRight(const TsMaskData& Mask) {
  return BorderOr(Mask.BorderRight, Mask.BorderWidth, MaskFrameWidth(Mask));
}
Integer MaskBorderBottom(const TsMaskData& Mask) {
  return BorderOr(Mask.BorderBottom, Mask.BorderWidth, MaskFrameHeight(Mask));
}

// Counts out of range are treated as one frame or one row, so the divisors stay positive. R 90
// wide with 3 frames gives 90 / 9 = 10 left and right; R 60 high with one mask row gives 60 / 6 =
// 10 top and bottom.
void SetDefaultBorders(TsMaskData& Mask) {
  const Integer count = Mask.ImageCount < 1 ? 1 : Mask.ImageCount;
  const Integer rows = Mask.MaskRows < 0 ? 1 : Mask.MaskRows + 1;
  Mask.BorderLeft = Mask.BorderRight = int16_t((Mask.R.right - Mask.R.left) / (count * 3));
  Mask.BorderTop = Mask.BorderBottom = int16_t((Mask.R.bottom - Mask.R.top) / (rows * 3));
}

}  // namespace skin
