// Loading a skin: its description ("Options.dat" in INI form) from a skin
// folder, a packed file or a stored skin, then its images, its JPEG
// pictures, its properties with the hue and saturation transforms, and the
// indexes. Everything goes into a TsLoadedSkin apart from the manager,
// which takes it over only when the whole load has succeeded.
#include <algorithm>
#include <functional>
#include <limits>

#include "platform/framework/Dialogs.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/user/SystemMetrics.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/acSkinPack.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"

namespace skin {

using rtl::Integer;

namespace {

// Images and pictures above this many pixels are refused before they are
// decoded: a few bytes of a header must not cost the program gigabytes.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 24;
// JPEG pictures of this many pixels or more stay pictures of the pattern
// list; smaller ones become texture images.
constexpr Integer kPatternPixels = 900000;

// Stops the load by exception. Since the manager takes the new skin over after a complete load, a
// refused image leaves the skin in use as it was.
[[noreturn]] void ImageTooLarge(const std::string& Name) {
  throw rtl::Exception("The skin's image \"" + Name + "\" is too large");
}

// Limits a number to what the 16-bit fields can hold instead of letting it wrap: 40000 becomes
// 32767, where a plain cast would give -25536.
int16_t Small(Integer Value) {
  return int16_t(std::clamp<Integer>(Value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Accepts "1" and "true" in either letter case; other texts, the empty one included, count as
// false.
bool IsTrue(const std::string& Value) {
  const std::string upper = rtl::UpperCase(Value);
  return upper == "1" || upper == "TRUE";
}

// Reads four bytes with the highest first, the byte order of PNG. The casts come before the shifts
// because a byte promoted to a signed int would reach the sign bit when shifted by 24. The bytes
// 00 00 01 00 give 256.
uint32_t Be32(const uint8_t* P) { return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]; }

// The size a PNG or JPEG file announces, read from its header without
// decoding it; false when the header does not say.
bool AnnouncedSize(rtl::TStream* Stream, uint64_t& Pixels) {
  // The caller decodes from the same stream afterwards, so the starting position is put back on
  // each way out, early returns and exceptions included.
  const rtl::Int64 start = Stream->Position();
  rtl::TFinally back([&] { Stream->SetPosition(start); });
  uint8_t head[24];
  if (Stream->Read(head, 24) != 24) return false;
  if (head[0] == 0x89 && head[1] == 'P') {
    // In a PNG the 8-byte signature and the 8 bytes of length and type of the first chunk come
    // before the width at offset 16 and the height at offset 20. That is why 24 bytes are read.
    // The product is taken in 64 bits, where two 32-bit factors cannot overflow.
    Pixels = uint64_t(Be32(head + 16)) * Be32(head + 20);
    return true;
  }
  // Other formats, BMP among them, end here with no size announced, and CheckImageSize then lets
  // the stream through to its decoder.
  if (head[0] != 0xFF || head[1] != 0xD8) return false;
  // JPEG: the markers up to the first start of frame, bytes between them
  // passed over as the decoder passes them.
  Stream->SetPosition(start + 2);
  const auto next = [Stream](uint8_t& Byte) { return Stream->Read(&Byte, 1) == 1; };
  for (;;) {
    uint8_t byte = 0, marker = 0xFF;
    do
      if (!next(byte)) return false;
    while (byte != 0xFF);
    // A marker may be preceded by several 0xFF fill bytes; the first byte that differs is the
    // marker code.
    while (marker == 0xFF)
      if (!next(marker)) return false;
    if (marker == 0) continue;  // a stuffed zero, no marker
    // These markers stand alone. Reading a length after them would take the following bytes for a
    // segment size and lose the place in the file.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a segment
    uint8_t segment[7];
    if (Stream->Read(segment, 2) != 2) return false;
    const Integer length = segment[0] << 8 | segment[1];
    // The codes 0xC0 to 0xCF are starts of frame except three: C4 holds Huffman tables, C8 is
    // reserved and CC holds arithmetic coding conditions. Taking one of those for a frame would
    // read a size out of unrelated data.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (Stream->Read(segment + 2, 5) != 5) return false;
      // After the two length bytes come one byte of sample precision, then height and width, two
      // bytes each. For 02 58 and 03 20 this gives 600 * 800 = 480000.
      Pixels = uint64_t(segment[3] << 8 | segment[4]) * uint64_t(segment[5] << 8 | segment[6]);
      return true;
    }
    // The length counts its own two bytes, which are already read. A length of 16 therefore skips
    // 14 bytes, and one below 2 cannot be right and ends the search.
    if (length < 2) return false;
    Stream->Seek(rtl::Int64(length - 2), rtl::soCurrent);
  }
}

// Must run before the decoder does. The limit itself is still accepted: 4096 by 4096 is exactly
// 16777216 pixels and passes, 4097 by 4096 throws. A stream whose header gives no size passes too.
void CheckImageSize(rtl::TStream* Stream, const std::string& Name) {
  uint64_t pixels = 0;
  if (AnnouncedSize(Stream, pixels) && pixels > kMaxImagePixels) ImageTooLarge(Name);
}

// Makes a loaded image 32-bit: a picture that had no alpha becomes opaque
// but for its fuchsia pixels, which widening left as the transparent key.
void MakeBitmap32(gui::TBitmap* Bmp) {
  // An image that is already 32-bit keeps the alpha it was loaded with; overwriting it would lose
  // the soft edges of a PNG.
  if (Bmp->PixelFormat() != gui::pf32bit) {
    Bmp->SetPixelFormat(gui::pf32bit);
    SetRectAlpha(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255, true);
  }
  Bmp->SetTransparentColor(gui::clFuchsia);
  Bmp->SetTransparent(true);
}

// Brings what a skin says of an image within what can be painted: at least
// one frame, no negative rows or borders, the rectangle inside its bitmap.
void Normalize(TsMaskData& Mask, Integer Width, Integer Height) {
  // Frame widths come from dividing by this count, so zero must not remain.
  Mask.ImageCount = std::max<int16_t>(Mask.ImageCount, 1);
  Mask.MaskRows = std::max<int16_t>(Mask.MaskRows, 0);
  Mask.BorderWidth = std::max<int16_t>(Mask.BorderWidth, 0);
  for (int16_t* border : {&Mask.BorderLeft, &Mask.BorderTop, &Mask.BorderRight, &Mask.BorderBottom})
    *border = std::max<int16_t>(*border, 0);
  win::RECT& r = Mask.R;
  // Left and top go first because they are the lower limits for right and bottom. The result may
  // be empty but never reversed: in a bitmap 100 wide, left 120 and right 50 both become 100.
  // Width and Height must not be negative, or the limits of the clamp would be in the wrong order.
  r.left = std::clamp<Integer>(r.left, 0, Width);
  r.top = std::clamp<Integer>(r.top, 0, Height);
  r.right = std::clamp<Integer>(r.right, r.left, Width);
  r.bottom = std::clamp<Integer>(r.bottom, r.top, Height);
}

// Borders of framed images from the master bitmap: the common width when
// none is given, else a third of a frame.
void SetFramedBorders(TsMaskData& Mask) {
  // Expects an entry that has been through Normalize: with negative borders still present, 3 and
  // -3 would add up to zero and pass for "none given".
  if (Mask.BorderLeft + Mask.BorderTop + Mask.BorderRight + Mask.BorderBottom != 0) return;
  if (Mask.BorderWidth != 0)
    Mask.BorderLeft = Mask.BorderTop = Mask.BorderRight = Mask.BorderBottom = Mask.BorderWidth;
  else
    SetDefaultBorders(Mask);
}

// The columns From..From+Count-1 (counted from 1) of a fixed-column value,
// which must be a number.
Integer Column(const std::string& Value, Integer From, Integer Count) {
  // Text that is not a number raises an exception here and ends the whole load, unlike the "!" and
  // "#" forms, which read such text as 0.
  return rtl::StrToInt(rtl::Copy(Value, From, Count));
}

// Reads one section, each key through the reader given: its own value,
// else an inherited one, else the default.
using TReadInt = std::function<Integer(const std::string& Key, Integer Default)>;
using TReadStr = std::function<std::string(const std::string& Key, const std::string& Default)>;

// One look of a section: the normal look's keys, or the hot look's ("HOT"
// before most of them). COLOR is an RGB value whatever the section says,
// HOTCOLOR as the section says it; the percents are kept within 0..100.
TsGenState ReadLook(bool Hot, const TReadInt& ReadInt, const TReadStr& ReadStr) {
  // Both looks share one list of keys through this prefix, so the hot look reads "HOTCOLOR" where
  // the normal one reads "COLOR". The glow keys are the exception and are spelled out below.
  const std::string hot = Hot ? "HOT" : "";
  TsGenState look;
  const Integer color = ReadInt(hot + "COLOR", 0xFFFFFF);
  look.Color = Hot ? color : Integer(gui::ColorToRGB(color));
  look.FontColor = {ReadInt(hot + "FONTCOLOR", 0), ReadInt(hot + "TCLEFT", -1), ReadInt(hot + "TCTOP", -1),
                    ReadInt(hot + "TCRIGHT", -1), ReadInt(hot + "TCBOTTOM", -1)};
  // Percents beyond 0..100 would only overflow the painters' weights.
  look.Transparency = std::clamp(ReadInt(hot + "TRANSPARENCY", 0), 0, 100);
  // The three percents are limited after inheritance has been resolved, so a value taken from a
  // parent section is held to the same range as the section's own.
  look.GradientPercent = std::clamp(ReadInt(hot + "GRADIENTPERCENT", 0), 0, 100);
  look.ImagePercent = std::clamp(ReadInt(hot + "IMAGEPERCENT", 0), 0, 100);
  look.GradientData = ReadStr(hot + "GRADIENTDATA", Hot ? "" : " ");
  // Text shorter than two characters holds no gradient, and the defaults " " and "" both fall
  // under this. Without the reset a percent given alone would ask for a gradient that has no
  // steps.
  if (look.GradientData.size() < 2) look.GradientPercent = 0;
  ParseGradientData(look.GradientData, look.GradientArray);
  look.GlowColor = Integer(gui::ColorToRGB(ReadInt(Hot ? "HGCOL" : "GCOL", 0xFFFFFF)));
  look.GlowSize = uint8_t(ReadInt(Hot ? "HGSIZE" : "GSIZE", 0));
  return look;
}

// The flat fields of a look.
void SetFlatFields(TsGeneralData& S, bool Hot, const TsGenState& Look) {
  (Hot ? S.HotColor : S.Color) = Look.Color;
  (Hot ? S.HotFontColor : S.FontColor) = Look.FontColor;
  (Hot ? S.HotTransparency : S.Transparency) = Look.Transparency;
  (Hot ? S.HotGradientPercent : S.GradientPercent) = Look.GradientPercent;
  (Hot ? S.HotGradientData : S.GradientData) = Look.GradientData;
  (Hot ? S.HotGradientArray : S.GradientArray) = Look.GradientArray;
  (Hot ? S.HotImagePercent : S.ImagePercent) = Look.ImagePercent;
  (Hot ? S.HotGlowColor : S.GlowColor) = Look.GlowColor;
  (Hot ? S.HotGlowSize : S.GlowSize) = Look.GlowSize;
}

// Builds a complete section from the two readers and knows nothing of where values come from.
// ReadSections and ApplyCommonSections pass different readers, so the keys and their defaults are
// the same for both sources.
TsGeneralData ReadSection(const std::string& Name, const std::string& ParentClass, Integer States,
                          const TReadInt& ReadInt, const TReadStr& ReadStr) {
  TsGeneralData s;
  s.ParentClass = ParentClass;
  s.ClassName = Name;
  s.States = States;
  s.ReservedBoolean = IsTrue(ReadStr("RESERVEDBOOLEAN", "0"));
  s.GiveOwnFont = IsTrue(ReadStr("GIVEOWNFONT", "0"));
  s.ShowFocus = IsTrue(ReadStr("SHOWFOCUS", "0"));
  s.FadingEnabled = IsTrue(ReadStr("FADINGENABLED", "0"));
  s.GlowLevel = ReadInt("GLOW", 0);
  s.GlowMargin = ReadInt("GLOWMARGIN", 0);
  s.FadingIterations = ReadInt("FADINGITERATIONS", 5);
  s.Props[0] = ReadLook(false, ReadInt, ReadStr);
  // One state: the hot look is the normal look, flat fields included.
  s.Props[1] = s.States < 2 ? s.Props[0] : ReadLook(true, ReadInt, ReadStr);
  // The flat fields repeat what Props holds, as separate copies. Code that changes a colour later
  // must change both, as ChangeSectionColors does.
  SetFlatFields(s, false, s.Props[0]);
  SetFlatFields(s, true, s.Props[1]);
  return s;
}

// Colours of the hue and saturation transforms: system colours (the -1 of
// unused contours among them) stay.
template <class Change>
void ChangeColor(Integer& Color, Change&& Transform) {
  // System colours have the top bit set and so are negative as signed numbers. Passing them to the
  // transform would treat an index as red, green and blue.
  if (Color >= 0) Color = Integer(Transform(uint32_t(Color)));
}

// Visits the flat fields as well as Props, because they are independent copies; leaving one out
// would make the two disagree after a hue change. The transform is called many times, so it is
// passed on as an lvalue and not forwarded.
template <class Change>
void ChangeSectionColors(TsGeneralData& S, Change&& Transform) {
  for (Integer* c : {&S.Color, &S.HotColor, &S.GlowColor, &S.HotGlowColor}) ChangeColor(*c, Transform);
  for (auto* fonts : {&S.FontColor, &S.HotFontColor, &S.Props[0].FontColor, &S.Props[1].FontColor})
    for (Integer& c : *fonts) ChangeColor(c, Transform);
  for (TsGenState& state : S.Props) {
    ChangeColor(state.Color, Transform);
    ChangeColor(state.GlowColor, Transform);
  }
  for (auto* steps : {&S.GradientArray, &S.HotGradientArray, &S.Props[0].GradientArray, &S.Props[1].GradientArray})
    for (TsGradItem& step : *steps) {
      ChangeColor(step.Color1, Transform);
      ChangeColor(step.Color2, Transform);
    }
}

// One load: the description and the packed skin it may come from, read
// into Skin.
class TSkinReader {
 public:
  // Keeps a reference to the skin and not a copy, so the skin must outlive the reader. Both
  // loading methods declare it first for that reason.
  TSkinReader(TsSkinManager* Manager, TsLoadedSkin& Skin) : FManager(Manager), FSkin(Skin) {}

  // Takes ownership of the INI object. Without a call the reader runs with no description: the
  // sections then come from the common ones alone.
  void SetDescription(rtl::TMemIniFile* Ini) { FIni.reset(Ini); }
  // Gives out the pointer itself, so that a loader can fill it in. Whatever is stored there is
  // freed by the destructor, also when unpacking throws halfway.
  TacSkinConvertor*& Pack() { return FPack; }
  ~TSkinReader() { rtl::FreeObj(FPack); }

  // The order matters. Images and pictures come before the properties, because the hue and
  // saturation transforms at the end of LoadSkinProperties work on the bitmaps already in the
  // skin. The indexes come last, when no more sections or entries are added.
  void Run() {
    LoadSkinImages();
    LoadJpegImages();
    LoadSkinProperties();
    TsCommonIndexes indexes;
    UpdateIndexes(FSkin.gd, FSkin.ma, indexes);
  }

 private:
  // ------------------------------------------------------------- files

  // Hands the stream of a file the description names to Read: a packed
  // entry, or a file inside the skin's folder found without regard to
  // letter case. False when there is none: absolute names and names with
  // ".." count as missing, as missing files do.
  bool ReadSkinFile(const std::string& Name, bool FilesOnly, const std::function<void(rtl::TStream*)>& Read) {
    // FilesOnly is set for names from the manager's common sections. These are looked up on disk
    // even when the skin itself is packed.
    if (FPack && !FilesOnly) {
      TacImageItem* item = FPack->FindItem(Name);
      if (!item) return false;
      // An entry may be named by several keys and read again, so reading starts from its
      // beginning. The stream stays with the pack; Read must not keep it.
      item->Data->SetPosition(0);
      Read(item->Data.get());
      return true;
    }
    // A skin taken from the stored list has an empty SkinPath, so here its search finds nothing. A
    // packed file has the folder it lies in as SkinPath, and files of the common sections are
    // found there.
    const std::string path = FindSkinFile(FSkin.SkinData->SkinPath, Name);
    if (path.empty()) return false;
    auto stream = rtl::CreateOwned<rtl::TFileStream>(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    Read(stream.get());
    return true;
  }

  // Walks the name part by part and builds the path from the names the disk reports, so
  // "images/btn.bmp" can find "Images/Btn.bmp". Folder must end with a path delimiter, since the
  // first part is appended directly. An empty result means not found.
  static std::string FindSkinFile(const std::string& Folder, const std::string& Name) {
    // A colon would name a drive, and "*" or "?" would act as a wildcard in FindFirst and match
    // some other file.
    if (Folder.empty() || Name.empty() || Name.front() == '/' || Name.front() == '\\' ||
        Name.find_first_of(":*?") != std::string::npos)
      return "";
    std::string path = Folder;
    size_t at = 0;
    // The comparison includes the end of the name, so that a trailing separator yields one more,
    // empty part. For "a/" the second round sees an empty last part and returns "", since a folder
    // is no image.
    while (at <= Name.size()) {
      const size_t end = std::min(Name.find_first_of("/\\", at), Name.size());
      const std::string part = Name.substr(at, end - at);
      const bool last = end == Name.size();
      at = end + 1;
      // Doubled separators and "." change nothing in the middle of a name, but as the last part
      // they leave no file to open.
      if (part.empty() || part == ".") {
        if (last) return "";
        continue;
      }
      if (part == "..") return "";
      rtl::TSearchRec found;
      const Integer result = rtl::FindFirst(path + part, rtl::faAnyFile, found);
      rtl::FindClose(found);
      // The last part has to be a file and the parts before it have to be folders, so a directory
      // flag equal to "last" is a mismatch. The attributes are looked at only after a successful
      // search.
      if (result != 0 || ((found.Attr & rtl::faDirectory) != 0) == last) return "";
      path += found.Name;
      if (!last) path += rtl::PathDelim;
    }
    return path;
  }

  // ------------------------------------------------------------ images

  // Adds the entry, within its bitmap (its own or the master bitmap).
  void AddMask(TsMaskData Mask) {
    // With neither an own bitmap nor a master bitmap both limits are 0, and the rectangle becomes
    // empty instead of pointing outside.
    const gui::TBitmap* source = Mask.Bmp ? Mask.Bmp.get() : FSkin.MasterBitmap.get();
    Mask.Manager = FManager;
    Normalize(Mask, source ? source->Width() : 0, source ? source->Height() : 0);
    FSkin.ma.push_back(std::move(Mask));
  }

  // An image file of the "!" form, a BMP or PNG.
  rtl::TOwnedPtr<gui::TBitmap> LoadImageFile(const std::string& Name, bool Png, bool FilesOnly) {
    // Stays null when the file is missing, and the callers then add no entry. An image that is
    // found but too large throws instead.
    rtl::TOwnedPtr<gui::TBitmap> bmp;
    ReadSkinFile(Name, FilesOnly, [&](rtl::TStream* stream) {
      CheckImageSize(stream, Name);
      if (Png) {
        auto png = rtl::CreateOwned<TPNGGraphic>();
        png->LoadFromStream(stream);
        ClearTransparentWhite(png.get());
        bmp.reset(png.release());
      } else {
        bmp = rtl::CreateOwned<gui::TBitmap>();
        bmp->LoadFromStream(stream);
      }
      MakeBitmap32(bmp.get());
    });
    return bmp;
  }

  // The fields between the "!" signs are name, frame count, mask rows, image kind, the four
  // borders and draw mode. For "!BTN.PNG!3!1!2" there are 4 fields: 3 frames, 1 mask row, kind 2,
  // draw mode 1 and borders from SetDefaultBorders.
  void AddFileImage(const std::string& Section, const std::string& Key, const std::string& Value) {
    const TCharSet bang = CharSetOf("!");
    const Integer fields = CountWords(Value, bang);
    const std::string name = ExtractNthWord(1, Value, bang);
    const bool png = name.find(".PNG") != std::string::npos;
    if (!png && name.find(".BMP") == std::string::npos) return;
    auto bmp = LoadImageFile(name, png, false);
    if (!bmp) return;
    // A field that is absent or not a number gives 0, so a short value is no error.
    const auto field = [&](Integer n) { return rtl::StrToIntDef(ExtractNthWord(n, Value, bang), 0); };
    TsMaskData m;
    m.ClassName = Section;
    m.PropertyName = Key;
    m.R = win::RECT{0, 0, bmp->Width(), bmp->Height()};
    m.ImageCount = Small(field(2));
    m.MaskRows = Small(field(3));
    m.ImageKind = uint8_t(std::clamp(field(4), 0, 4));
    // The draw mode is the ninth field; a value that ends before it gets 1, while a ninth field
    // that is not a number gives 0.
    m.DrawMode = fields < 9 ? 1 : Small(field(9));
    if (fields >= 5) {
      m.BorderLeft = Small(field(5));
      m.BorderTop = Small(field(6));
      m.BorderRight = Small(field(7));
      m.BorderBottom = Small(field(8));
    }
    // Needed here although AddMask normalizes again: negative borders must be zero before they are
    // summed, and the frame count at least 1 before default borders are worked out.
    Normalize(m, bmp->Width(), bmp->Height());
    if (m.BorderLeft + m.BorderTop + m.BorderRight + m.BorderBottom == 0) SetDefaultBorders(m);
    // Ownership moves to the entry only now, after the last use of the bitmap's size above; bmp is
    // null from here on.
    m.Bmp.reset(bmp.release());
    AddMask(std::move(m));
  }

  // An entry named by its section and key in upper case.
  static TsMaskData UpperCaseEntry(const std::string& Section, const std::string& Key) {
    TsMaskData m;
    m.ClassName = rtl::UpperCase(Section);
    m.PropertyName = rtl::UpperCase(Key);
    return m;
  }

  // A stand-alone bitmap file: three frames over one mask row.
  void AddBitmapFile(const std::string& Section, const std::string& Key, const std::string& Value, bool FilesOnly) {
    auto bmp = LoadImageFile(Value, false, FilesOnly);
    if (!bmp) return;
    TsMaskData m = UpperCaseEntry(Section, Key);
    m.R = win::RECT{0, 0, bmp->Width(), bmp->Height()};
    m.ImageCount = 3;
    m.MaskRows = 1;
    // The default borders depend on the rectangle and the frame count, so both are set before this
    // call.
    SetDefaultBorders(m);
    m.Bmp.reset(bmp.release());
    AddMask(std::move(m));
  }

  // The "@", "^" and "~" forms: fixed columns.
  void AddMasterImage(const std::string& Section, const std::string& Key, const std::string& Value) {
    TsMaskData m = UpperCaseEntry(Section, Key);
    m.R = win::RECT{Column(Value, 2, 4), Column(Value, 7, 4), Column(Value, 12, 4), Column(Value, 17, 4)};
    switch (Value[0]) {
      case '@':
        m.ImageKind = ikGlyph;
        // Counts and rows have one column each here, so a skin can state 0 to 9; a 0 count is
        // raised to 1 in AddMask.
        m.ImageCount = Small(Column(Value, 22, 1));
        m.MaskRows = Small(Column(Value, 24, 1));
        break;
      case '^':
        m.ImageKind = ikFramed;
        m.BorderLeft = Small(Column(Value, 22, 4));
        m.BorderTop = Small(Column(Value, 27, 4));
        m.BorderRight = Small(Column(Value, 32, 4));
        m.BorderBottom = Small(Column(Value, 37, 4));
        m.ImageCount = Small(Column(Value, 42, 1));
        m.MaskRows = Small(Column(Value, 44, 1));
        m.DrawMode = Small(Column(Value, 46, 1));
        m.BorderWidth = Small(Column(Value, 48, 1));
        Normalize(m, FSkin.MasterBitmap->Width(), FSkin.MasterBitmap->Height());
        // Comes after the border width is read and the entry normalized, since the width replaces
        // the borders when all four are 0.
        SetFramedBorders(m);
        break;
      default:  // '~'
        m.ImageKind = ikTexture;
        m.ImageCount = 1;
        m.DrawMode = Small(Column(Value, 22, 2));
        // The mask rows are optional in this form. A shorter value has no text in column 25, and
        // Column would be given nothing to convert.
        m.MaskRows = Value.size() >= 25 ? Small(Column(Value, 25, 1)) : 0;
        break;
    }
    AddMask(std::move(m));
  }

  // "#(left,top,right,bottom)(count,rows,border width,draw mode)".
  void AddMasterRect(const std::string& Section, const std::string& Key, const std::string& Value) {
    const TCharSet words = CharSetOf(" ()"), numbers = CharSetOf(", ");
    const std::string rect = ExtractNthWord(2, Value, words), frames = ExtractNthWord(3, Value, words);
    const auto number = [&](const std::string& Text, Integer N, Integer Default) {
      const std::string word = ExtractNthWord(N, Text, numbers);
      // A missing number takes the default and an unreadable one becomes 0. The difference shows
      // in the draw mode: left out it is 1, misspelled it is 0.
      return word.empty() ? Default : rtl::StrToIntDef(word, 0);
    };
    TsMaskData m = UpperCaseEntry(Section, Key);
    m.R = win::RECT{number(rect, 1, 0), number(rect, 2, 0), number(rect, 3, 0), number(rect, 4, 0)};
    m.ImageCount = Small(number(frames, 1, 0));
    m.MaskRows = Small(number(frames, 2, 0));
    m.BorderWidth = Small(number(frames, 3, 0));
    m.DrawMode = Small(number(frames, 4, 1));
    Normalize(m, FSkin.MasterBitmap->Width(), FSkin.MasterBitmap->Height());
    SetFramedBorders(m);
    AddMask(std::move(m));
  }

  // Leaves MasterBitmap null when the description names none or the file is missing.
  // LoadSkinImages then passes over the entries that are rectangles in it.
  void LoadMasterBitmap() {
    const std::string name = FIni ? FIni->ReadString("GLOBALINFO", "MASTERBITMAP", "") : "";
    if (name.empty()) return;
    ReadSkinFile(name, false, [&](rtl::TStream* stream) {
      auto bmp = rtl::CreateOwned<gui::TBitmap>();
      bmp->LoadFromStream(stream);
      MakeBitmap32(bmp.get());
      FSkin.MasterBitmap.reset(bmp.release());
    });
  }

  // Every key of the description's sections, as Visit(section, key, value).
  void ForEachKey(rtl::TMemIniFile* Ini, const std::function<void(const std::string&, const std::string&,
                                                                   const std::string&)>& Visit) {
    auto sections = rtl::CreateOwned<rtl::TStringList>();
    auto keys = rtl::CreateOwned<rtl::TStringList>();
    Ini->ReadSections(sections.get());
    for (Integer s = 0; s < sections->Count(); ++s) {
      const std::string section = sections->Strings(s);
      Ini->ReadSection(section, keys.get());
      for (Integer k = 0; k < keys->Count(); ++k)
        Visit(section, keys->Strings(k), Ini->ReadString(section, keys->Strings(k), ""));
    }
  }

  void LoadSkinImages() {
    // Has to come first: entries that lie in the master bitmap are limited to its size as they are
    // added.
    LoadMasterBitmap();
    const bool master = FSkin.MasterBitmap != nullptr;
    if (FIni)
      ForEachKey(FIni.get(), [&](const std::string& section, const std::string& key, const std::string& value) {
        // The master bitmap's own key holds a file name as well, and without this test it would be
        // added a second time as a stand-alone image.
        if (value.empty() || (section == "GLOBALINFO" && key == "MASTERBITMAP")) return;
        const char first = value[0];
        // The sign is tested before the file name, because a "!" value may also contain ".BMP" and
        // would otherwise be taken for a plain bitmap file.
        if (first == '!') {
          AddFileImage(section, key, value);
        } else if (first == '@' || first == '^' || first == '~') {
          if (master) AddMasterImage(section, key, value);
        } else if (value.find('#') == std::string::npos) {
          if (rtl::UpperCase(value).find(".BMP") != std::string::npos) AddBitmapFile(section, key, value, false);
        } else if (value != "#") {
          if (master) AddMasterRect(section, key, value);
        }
      });
    if (FCommon)
      ForEachKey(FCommon.get(), [&](const std::string& section, const std::string& key, const std::string& value) {
        // Common sections contribute images in two forms, a bitmap file on disk or a rectangle of
        // the skin's own master bitmap. Their GLOBALINFO is left out, as it is for JPEG pictures.
        if (section == "GLOBALINFO" || value.empty()) return;
        if (value.find('#') == std::string::npos) {
          if (rtl::UpperCase(value).find(".BMP") != std::string::npos) AddBitmapFile(section, key, value, true);
        } else if (value != "#" && master) {
          AddMasterRect(section, key, value);
        }
      });
  }

  // ---------------------------------------------------------- pictures

  void AddJpeg(const std::string& Section, const std::string& Key, const std::string& Value, bool FilesOnly) {
    // Remains null when the file is missing, and nothing is added.
    rtl::TOwnedPtr<gui::TJPEGImage> jpeg;
    ReadSkinFile(Value, FilesOnly, [&](rtl::TStream* stream) {
      CheckImageSize(stream, Value);
      jpeg = rtl::CreateOwned<gui::TJPEGImage>();
      jpeg->LoadFromStream(stream);
    });
    if (!jpeg) return;
    TsMaskData m = UpperCaseEntry(Section, Key);
    // Pictures from the common sections stay pictures whatever their size. For the others 1000 by
    // 900 is 900000 and stays a picture, while 1000 by 899 becomes a texture. The product is taken
    // in 64 bits.
    if (FilesOnly || rtl::Int64(jpeg->Width()) * jpeg->Height() >= kPatternPixels) {
      FSkin.pa.push_back(
          TsPatternData{TSkinPicturePtr<gui::TGraphic>(jpeg.release()), m.ClassName, m.PropertyName});
      return;
    }
    m.ImageKind = ikTexture;
    m.R = win::RECT{0, 0, jpeg->Width(), jpeg->Height()};
    // The picture is painted into a 32-bit bitmap because the transforms and painters work on such
    // pixels. A JPEG has no alpha, so the alpha is filled in after the drawing.
    m.Bmp.reset(CreateBitmap32(jpeg->Width(), jpeg->Height()));
    m.Bmp->Canvas()->Draw(0, 0, jpeg.get());
    SetRectAlpha(m.Bmp.get(), m.R, 255, false);
    AddMask(std::move(m));
  }

  void LoadJpegImages() {
    // Looks for the extension anywhere in the value, in either letter case.
    const auto isJpeg = [](const std::string& value) {
      const std::string upper = rtl::UpperCase(value);
      return upper.find(".JPG") != std::string::npos || upper.find(".JPEG") != std::string::npos;
    };
    if (FIni)
      ForEachKey(FIni.get(), [&](const std::string& section, const std::string& key, const std::string& value) {
        if (isJpeg(value)) AddJpeg(section, key, value, false);
      });
    if (FCommon)
      ForEachKey(FCommon.get(), [&](const std::string& section, const std::string& key, const std::string& value) {
        if (section != "GLOBALINFO" && isJpeg(value)) AddJpeg(section, key, value, true);
      });
  }

  // -------------------------------------------------------- properties

  bool SameName(const std::string& A, const std::string& B) const {
    return FIni->CaseSensitive() ? A == B : rtl::SameText(A, B);
  }

  // A key of the description with inheritance: the section's own value as
  // written, else the first value up its PARENTCLASS chain as an RGB
  // value, else Default. A chain that loops ends after as many steps as
  // there are sections.
  Integer DescriptionInt(const std::string& Section, const std::string& Key, Integer Default) {
    const Integer own = FIni->ReadInteger(Section, Key, -1);
    if (own != -1) return own;
    std::string section = Section;
    // Bounds the walk when parents form a circle. With two sections naming each other the loop
    // looks at three parents and then returns the default.
    for (size_t step = 0; step <= FSectionCount; ++step) {
      const std::string parent = FIni->ReadString(section, "PARENTCLASS", "");
      // A section without a parent, or one that names itself, ends the chain.
      if (parent.empty() || parent == "?" || SameName(parent, section)) break;
      const Integer value = FIni->ReadInteger(parent, Key, -1);
      if (value != -1) return Integer(gui::ColorToRGB(value));
      section = parent;
    }
    return Default;
  }

  // Follows the same chain as DescriptionInt with "?" as the mark for "no value". Text is returned
  // as written, and an empty text found for a key counts as a value and stops the search.
  std::string DescriptionStr(const std::string& Section, const std::string& Key, const std::string& Default) {
    const std::string own = FIni->ReadString(Section, Key, "?");
    if (own != "?") return own;
    std::string section = Section;
    for (size_t step = 0; step <= FSectionCount; ++step) {
      const std::string parent = FIni->ReadString(section, "PARENTCLASS", "");
      if (parent.empty() || parent == "?" || SameName(parent, section)) break;
      const std::string value = FIni->ReadString(parent, Key, "?");
      if (value != "?") return value;
      section = parent;
    }
    return Default;
  }

  void ReadGlobalInfo() {
    TsSkinData& d = *FSkin.SkinData;
    // Set before the test for a description, so a skin without one still has the system's frame
    // width. The description's FORMOFFSET falls back to this value further down.
    d.FormOffset = Small(win::GetSystemMetrics(win::SM_CXFRAME));
    if (!FIni) return;
    const std::string g = "GLOBALINFO";
    rtl::TFormatSettings point = rtl::DefaultFormatSettings();
    // Versions are written with a point, so the separator is fixed; under a locale with a decimal
    // comma "7.5" would otherwise fail to convert and count as 0.
    point.DecimalSeparator = '.';
    rtl::Extended version = 0;
    d.Version = rtl::TryStrToFloat(rtl::Trim(FIni->ReadString(g, "VERSION", "0")), version, point) ? double(version) : 0;
    d.Author = FIni->ReadString(g, "AUTHOR", "");
    d.Description = FIni->ReadString(g, "DESCRIPTION", "");
    d.BorderWidth = Small(FIni->ReadInteger(g, "BORDERWIDTH", 4));
    d.TitleHeight = Small(FIni->ReadInteger(g, "TITLEHEIGHT", 30));
    d.MaxTitleHeight = Small(FIni->ReadInteger(g, "MAXHEIGHT", 0));
    // A skin that gives no maximum, or 0, has a title that does not grow: with a title height of
    // 30 the maximum is 30 too.
    if (d.MaxTitleHeight == 0) d.MaxTitleHeight = d.TitleHeight;
    d.FormOffset = Small(FIni->ReadInteger(g, "FORMOFFSET", d.FormOffset));
    d.AlignOffset = Small(FIni->ReadInteger(g, "ALIGNOFFSET", 0));
    d.CenterOffset = Small(FIni->ReadInteger(g, "CENTEROFFSET", 0));
    d.BorderMode = Small(FIni->ReadInteger(g, "BORDERMODE", 0));
    d.Shadow1Color = FIni->ReadInteger(g, "SHADOW1COLOR", 0);
    // Keys read through this must hold a number when present: other text raises an exception and
    // ends the load. ReadInteger, used for the remaining keys, falls back to its default instead.
    const auto strict = [&](const char* Key, const char* Default) {
      return Small(rtl::StrToInt(FIni->ReadString(g, Key, Default)));
    };
    d.Shadow1Offset = strict("SHADOW1OFFSET", "0");
    d.Shadow1Blur = strict("SHADOW1BLUR", "-1");
    d.Shadow1Transparency = strict("SHADOW1TRANSPARENCY", "0");
    d.BISpace = Small(FIni->ReadInteger(g, "BISPACE", 0));
    d.BIVAlign = Small(FIni->ReadInteger(g, "BIVALIGN", 0));
    d.BIRight = Small(FIni->ReadInteger(g, "BIRIGHT", 0));
    d.BILeft = Small(FIni->ReadInteger(g, "BILEFT", 0));
    d.BITop = Small(FIni->ReadInteger(g, "BITOP", 0));
    d.BorderColor = FIni->ReadInteger(g, "BORDERCOLOR", 0);
    d.BIKeepHue = Small(FIni->ReadInteger(g, "BIKEEPHUE", 0));
    d.BICloseGlow = strict("BICONCLOSEGLOW", "0");
    d.BICloseGlowMargin = strict("BICONCLOSEGLOWMARGIN", "0");
    d.BIMaxGlow = strict("BICONMAXGLOW", "0");
    d.BIMaxGlowMargin = strict("BICONMAXGLOWMARGIN", "0");
    d.BIMinGlow = strict("BICONMINGLOW", "0");
    d.BIMinGlowMargin = strict("BICONMINGLOWMARGIN", "0");
  }

  // Version 8 brings a warning, 7 to 7.99 nothing, and 6 a notice that appears only in the
  // designer or with the "/actest" parameter. A version that could not be read counts as 0 and is
  // treated as old. The load goes on afterwards in either case.
  void ShowVersionNotice() {
    const double version = FSkin.SkinData->Version;
    if (version > 7.99) {
      gui::MessageDlg(
          "This version of the skin have not complete support by used ZezodIruvired package release.\r\n"
          "Components must be updated up to latest version for using this skin.",
          gui::mtWarning, {gui::mbOK}, 0);
      return;
    }
    if (version >= 7) return;
    bool asked = FManager->ComponentState().Contains(rtl::csDesigning);
    for (Integer i = 1; i <= rtl::ParamCount() && !asked; ++i) asked = rtl::LowerCase(rtl::ParamStr(i)) == "/actest";
    if (!asked) return;
    gui::MessageDlg("You are using an old version of the \"" + FManager->SkinName() +
                        "\" skin. Please, update a skins to latest or link with the ZezodIruvired support for "
                        "upgrading of existing skin.\r\n\r\n"
                        "This notification occurs in design-time only for your information and will not occur in "
                        "real-time.",
                    gui::mtInformation, {gui::mbOK}, 0);
  }

  void ReadSections() {
    auto sections = rtl::CreateOwned<rtl::TStringList>();
    FIni->ReadSections(sections.get());
    // Must be set before the first key is read, since it bounds the parent walk. Left at 0,
    // inheritance would stop after one parent.
    FSectionCount = size_t(sections->Count());
    for (Integer i = 0; i < sections->Count(); ++i) {
      const std::string name = sections->Strings(i);
      // The readers hold the section name by reference and are used within this round of the loop
      // only.
      const TReadInt readInt = [&](const std::string& key, Integer def) { return DescriptionInt(name, key, def); };
      const TReadStr readStr = [&](const std::string& key, const std::string& def) {
        return DescriptionStr(name, key, def);
      };
      FSkin.gd.push_back(
          ReadSection(name, FIni->ReadString(name, "PARENTCLASS", ""), readInt("STATES", 4), readInt, readStr));
    }
  }

  // The manager's CommonSections, over the description's sections: each
  // key from its own text, else from the loaded section its PARENTCLASS
  // names there, else the defaults.
  void ApplyCommonSections() {
    if (!FCommon) return;
    auto sections = rtl::CreateOwned<rtl::TStringList>();
    FCommon->ReadSections(sections.get());
    for (Integer i = 0; i < sections->Count(); ++i) {
      const std::string name = sections->Strings(i);
      const std::string parentName = FCommon->ReadString(name, "PARENTCLASS", "-1");
      // Takes the spelling of the loaded section, because a case-sensitive description would not
      // find the parent under another one. With PARENTCLASS absent the text is "-1" and normally
      // nothing matches.
      std::string parent;
      for (const TsGeneralData& loaded : FSkin.gd)
        if (rtl::SameText(loaded.ClassName, parentName)) parent = loaded.ClassName;
      // A section may name its own name as parent and so build on the description's version of
      // itself. Without a matching section there is nothing to inherit, and the defaults apply.
      const bool inherit = FIni && !parent.empty();
      const TReadInt readInt = [&](const std::string& key, Integer def) {
        const Integer own = FCommon->ReadInteger(name, key, -1);
        if (own != -1) return own;
        return inherit ? DescriptionInt(parent, key, def) : def;
      };
      const TReadStr readStr = [&](const std::string& key, const std::string& def) {
        const std::string own = FCommon->ReadString(name, key, "?");
        if (own != "?") return own;
        return inherit ? DescriptionStr(parent, key, def) : def;
      };
      // The number of states follows the description's section of the same name; with 1 there, the
      // hot keys of the common section are not read.
      const Integer states = FIni ? DescriptionInt(name, "STATES", 4) : 4;
      TsGeneralData section = ReadSection(name, FCommon->ReadString(name, "PARENTCLASS", ""), states, readInt, readStr);
      // Replaces the loaded section as a whole. Keys the common section leaves out are not kept
      // from the replaced one, unless they come in through its PARENTCLASS.
      const Integer existing = FindSectionIndex(FSkin.gd, name);
      if (existing >= 0)
        FSkin.gd[size_t(existing)] = std::move(section);
      else
        FSkin.gd.push_back(std::move(section));
    }
  }

  void LoadSkinProperties() {
    ReadGlobalInfo();
    if (FIni) {
      ShowVersionNotice();
      ReadSections();
    }
    ApplyCommonSections();
    // The transforms follow the common sections so that those colours change as well. Hue goes
    // before saturation, which then works on the shifted colours.
    if (FManager->HueOffset() != 0) ApplySkinHue(FManager->HueOffset());
    // The remainder keeps the amount within -100 to 100: 100 stays 100, while 150 becomes 49.
    if (FManager->Saturation() != 0) ApplySkinSaturation(FManager->Saturation() % 101);
  }

  // ------------------------------------------------------- transforms

  template <class Change>
  void ChangeAllColors(Change&& Transform) {
    // Run once per transform: a second pass would shift colours that are already shifted.
    for (TsGeneralData& s : FSkin.gd) ChangeSectionColors(s, Transform);
    ChangeColor(FSkin.SkinData->Shadow1Color, Transform);
    ChangeColor(FSkin.SkinData->BorderColor, Transform);
  }

  void ApplySkinHue(Integer Offset) {
    // Title-button images that keep their hue.
    std::vector<std::string> keep;
    // 0 lets all images change, 1 keeps the close, maximize, minimize, restore and help buttons
    // listed here, and any other value keeps the two close buttons alone.
    const Integer keepHue = FSkin.SkinData->BIKeepHue;
    if (keepHue != 0) keep = {"BICONCLOSE", "SICONCLOSE"};
    if (keepHue == 1)
      keep.insert(keep.end(), {"BICONMAX", "BICONMIN", "BICONNORM", "BICONHELP", "SICONMAX", "SICONMIN", "SICONNORM"});
    // Points into the entry list. That is valid because no entry is added or removed in this
    // method; growing the list would leave these pointers dangling.
    std::vector<const TsMaskData*> skipped;
    std::vector<std::pair<win::RECT, rtl::TOwnedPtr<gui::TBitmap>>> saved;
    for (const std::string& name : keep) {
      const Integer i = FindMaskIndex(FSkin.ma, "GLOBALINFO", name);
      if (i < 0) continue;
      const TsMaskData& m = FSkin.ma[size_t(i)];
      // Images with a bitmap of their own can simply be passed over, together with their glow
      // image, such as "BICONCLOSEGLOW0". Images inside the master bitmap cannot, so their pixels
      // are set aside first.
      if (m.Bmp) {
        skipped.push_back(&m);
        const Integer glow = FindMaskIndex(FSkin.ma, "GLOBALINFO", name + "GLOW0");
        if (glow >= 0) skipped.push_back(&FSkin.ma[size_t(glow)]);
      } else if (FSkin.MasterBitmap && m.R.right > m.R.left && m.R.bottom > m.R.top) {
        // The copy must be made before the master bitmap changes. Empty rectangles are left out,
        // as they have no pixels to keep.
        saved.emplace_back(m.R, CopyOut(FSkin.MasterBitmap.get(), m.R));
      }
    }
    if (FSkin.MasterBitmap) ChangeBitmapHue(FSkin.MasterBitmap.get(), Offset);
    // Puts the original pixels back over the shifted ones. Since the copies were all taken
    // beforehand, overlapping rectangles do no harm.
    for (auto& [r, copy] : saved) CopyIn(FSkin.MasterBitmap.get(), r, copy.get());
    for (TsMaskData& m : FSkin.ma)
      if (m.Bmp && std::find(skipped.begin(), skipped.end(), &m) == skipped.end()) ChangeBitmapHue(m.Bmp.get(), Offset);
    ChangeAllColors([Offset](uint32_t c) { return ChangeColorHue(Offset, c); });
  }

  // Unlike the hue, this spares no title-button images: the master bitmap, the entries' own
  // bitmaps and the colours are all changed.
  void ApplySkinSaturation(Integer Amount) {
    if (FSkin.MasterBitmap) ChangeBitmapSaturation(FSkin.MasterBitmap.get(), Amount);
    for (TsMaskData& m : FSkin.ma)
      if (m.Bmp) ChangeBitmapSaturation(m.Bmp.get(), Amount);
    ChangeAllColors([Amount](uint32_t c) { return ApplySaturation(c, Amount); });
  }

  // Copies row by row through ScanLine, because rows of a bitmap may lie in memory from the bottom
  // up. Bmp must be 32-bit, which MakeBitmap32 has seen to, and R must lie inside it, which
  // AddMask has. For a top of 20, row 20 becomes row 0 of the copy.
  static rtl::TOwnedPtr<gui::TBitmap> CopyOut(gui::TBitmap* Bmp, const win::RECT& R) {
    rtl::TOwnedPtr<gui::TBitmap> copy(CreateBitmap32(R.right - R.left, R.bottom - R.top));
    for (Integer y = R.top; y < R.bottom; ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(Bmp->ScanLine(y)) + R.left, R.right - R.left,
                  reinterpret_cast<uint32_t*>(copy->ScanLine(y - R.top)));
    return copy;
  }

  // The reverse of CopyOut. R must be the rectangle the copy was made from, since the copy's size
  // is not checked against it.
  static void CopyIn(gui::TBitmap* Bmp, const win::RECT& R, gui::TBitmap* Copy) {
    for (Integer y = R.top; y < R.bottom; ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(Copy->ScanLine(y - R.top)), R.right - R.left,
                  reinterpret_cast<uint32_t*>(Bmp->ScanLine(y)) + R.left);
  }

 public:
  // The manager's CommonSections as INI text (nil when empty).
  void SetCommonSections(rtl::TStringList* Lines) {
    // With no lines FCommon stays null, and the loading steps take that as "no common sections".
    if (!Lines || Lines->Count() == 0) return;
    FCommon = rtl::CreateOwned<rtl::TMemIniFile>("");
    FCommon->SetStrings(Lines);
  }

 private:
  // Not owned. It supplies the hue, the saturation and the skin name, and is stored in the entries
  // as their manager.
  TsSkinManager* FManager;
  TsLoadedSkin& FSkin;
  rtl::TOwnedPtr<rtl::TMemIniFile> FIni;
  rtl::TOwnedPtr<rtl::TMemIniFile> FCommon;
  // Owned and freed by the destructor. It has to live until Run is over, because image streams are
  // read straight from its items.
  TacSkinConvertor* FPack = nullptr;
  size_t FSectionCount = 0;
};

// The description in the packed skin, as a case-sensitive INI object.
rtl::TMemIniFile* PackedDescription(TacSkinConvertor* Pack) {
  auto lines = rtl::CreateOwned<rtl::TStringList>();
  lines->SetCaseSensitive(true);
  // The stream may stand at its end after unpacking, so it is read from the start.
  Pack->Options->SetPosition(0);
  lines->LoadFromStream(Pack->Options);
  auto* ini = rtl::Create<rtl::TMemIniFile>("");
  ini->SetCaseSensitive(true);
  ini->SetStrings(lines.get());
  return ini;
}

// SkinData has to exist before the reader runs, since the file search and ReadGlobalInfo use it
// without a test.
TsLoadedSkin NewSkin(const std::string& SkinPath) {
  TsLoadedSkin skin;
  skin.SkinData = rtl::CreateOwned<TsSkinData>();
  skin.SkinData->SkinPath = SkinPath;
  return skin;
}

// Sets the flag for the duration of a load.
struct TLoadingFlag {
  TLoadingFlag() { SkinLoading = true; }
  ~TLoadingFlag() { SkinLoading = false; }
};

}  // namespace

// The result ends with a path delimiter, so callers append the skin's name directly. With the
// program in "C:\App\", "..\Skins" gives "C:\Skins\", and both ".\Skins" and "Skins" give
// "C:\App\Skins\". Drive, network and root paths are kept.
std::string ResolveSkinDirectory(const std::string& SkinDirectory) {
  const std::string program = ProgramFolder();
  std::string dir = SkinDirectory;
  if (dir.rfind("..", 0) == 0) {
    // The program folder's parent: the folder path without its last name.
    const std::string parent = rtl::ExtractFilePath(rtl::ExcludeTrailingPathDelimiter(program));
    // Copying from the fourth character drops the two dots and the separator after them. For ".."
    // alone nothing is left, and the result is the parent folder.
    dir = parent + rtl::Copy(dir, 4, std::numeric_limits<Integer>::max());
  } else if (dir.rfind(".\\", 0) == 0 || dir.rfind("./", 0) == 0) {
    dir = program + dir.substr(2);
  } else if (dir.find(':') == std::string::npos && dir.find("\\\\") == std::string::npos &&
             (dir.empty() || dir.front() != '/')) {
    // A root here counts as a drive does.
    dir = program + dir;
  }
  // One trailing separator is removed because one is added at the end; a directory written with or
  // without it gives the same result.
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (dir.size() == 1 && dir != "/") dir += ':';
  return dir + rtl::PathDelim;
}

// Tries three sources in turn: the preview text, "Options.dat" in the skin's folder, then the
// stored skins. An inactive manager loads nothing. If reading throws, TakeOver is not reached and
// the manager keeps its present skin.
void TsSkinManager::LoadSkinFromFolder() {
  if (!FActive) return;
  TLoadingFlag loading;
  const std::string skinPath = ResolveSkinDirectory(FSkinDirectory) + FSkinName + rtl::PathDelim;
  const std::string description = skinPath + "Options.dat";
  TsLoadedSkin skin = NewSkin(skinPath);
  TSkinReader reader(this, skin);
  reader.SetCommonSections(FCommonSections);
  if (PreviewOptions) {
    auto* ini = rtl::Create<rtl::TMemIniFile>(description + "_");
    // The reader is given the object before it is filled, so it is freed even if filling it
    // throws.
    reader.SetDescription(ini);
    ini->SetStrings(PreviewOptions);
  } else if (rtl::FileExists(description)) {
    reader.SetDescription(rtl::Create<rtl::TMemIniFile>(description));
  } else {
    // A stored skin has no folder, so no files are looked for on disk.
    skin.SkinData->SkinPath.clear();
    Integer stored = FInternalSkins->IndexOf(FSkinName);
    // An unknown name falls back to the first stored skin, and FSkinName changes to match what is
    // really loaded.
    if (stored < 0 && FInternalSkins->Count() > 0) {
      stored = 0;
      FSkinName = FInternalSkins->Items(0)->Name();
    }
    // No source is left, so the manager turns inactive and takes nothing over.
    if (stored < 0) {
      FActive = false;
      return;
    }
    rtl::TMemoryStream* data = FInternalSkins->Items(stored)->Data();
    // A stored skin without data sets no description, and the reader then yields defaults and
    // common sections.
    if (data->Size() > 0) {
      // The reader owns its source: it gets a copy of the stored bytes.
      TacSkinConvertor*& pack = reader.Pack();
      pack = rtl::Create<TacSkinConvertor>();
      auto* source = rtl::Create<rtl::TMemoryStream>();
      pack->Source = source;
      data->SaveToStream(source);
      ReadPackedSkinStream(pack);
      // The packed bytes are no longer needed once unpacked; the images and the description are
      // read from the pack itself.
      rtl::FreeAndNil(pack->Source);
      reader.SetDescription(PackedDescription(pack));
      skin.SkinIsPacked = true;
    }
  }
  reader.Run();
  TakeOver(skin);
}

// Loads from a single ".asz" file in the skin directory. Its images come from the pack, while
// files named by the common sections are looked for in that directory.
void TsSkinManager::LoadSkinFromPackedFile() {
  if (!FActive) return;
  TLoadingFlag loading;
  const std::string directory = ResolveSkinDirectory(FSkinDirectory);
  TsLoadedSkin skin = NewSkin(directory);
  skin.SkinIsPacked = true;
  TSkinReader reader(this, skin);
  reader.SetCommonSections(FCommonSections);
  LoadPackedSkinFile(directory + FSkinName + ".asz", reader.Pack(), true);
  // Without a pack the method leaves quietly: the present skin and the active state stay as they
  // are.
  if (!reader.Pack()) return;
  reader.SetDescription(PackedDescription(reader.Pack()));
  reader.Run();
  TakeOver(skin);
}

}  // namespace skin
