// Icons, TPicture and its registry of picture classes, the "Data" of
// pictures in form descriptions, and the unit's published properties.
#include <algorithm>
#include <cstring>

#include "platform/framework/Graphics.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/Gdi.h"

// Keeps an icon in two forms, the bytes of an .ico file in FData and a system handle in FHandle,
// and makes the missing one when an operation needs it. A picture owns one graphic of any
// registered class and swaps it for a new object on assignment, loading or a forced type, then
// raises its change event. A shared list of formats maps extensions and class names to graphic
// classes, for loading files and for reading streamed "Data". InitializeGraphics fills that list
// and registers the published properties, so it has to run before pictures are loaded by
// extension.
RTL_IMPLEMENT_CLASS(gui::TIcon)
RTL_IMPLEMENT_CLASS(gui::TPicture)

namespace gui {

namespace {

// Reads byte by byte, so the result depends on neither the alignment of p nor the byte order of
// the machine. The bytes 28 01 00 00 (hex) give 0x128, which is 296. The caller must have checked
// that four bytes are there.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Appends the low byte first, the order Le32 reads: 40 becomes 28 00 00 00 in hex.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}
void Put16(std::string& s, uint16_t v) {
  s += char(v);
  s += char(v >> 8);
}

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic("Icon image is not valid"); }

// One decoded directory entry. Width and Height are real pixel sizes, with the file's 0 already
// turned into 256; Offset counts from the start of the file.
struct TIconEntry {
  Integer Width, Height;
  uint32_t Size, Offset;
};

// The directory of an .ico file, each entry checked against the file.
std::vector<TIconEntry> ReadIconDirectory(const std::string& data) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  if (data.size() < 6 || Le16(p) != 0 || Le16(p + 2) != 1) InvalidIcon();
  const unsigned count = Le16(p + 4);
  // The whole directory must fit before any entry is read: two entries need 6 + 2 * 16 = 38 bytes.
  // A count of zero is refused, so callers may use entries[0] without a test.
  if (count == 0 || 6 + size_t(count) * 16 > data.size()) InvalidIcon();
  std::vector<TIconEntry> entries;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = p + 6 + i * 16;
    // A size takes one byte in the directory, so 256 is stored as 0.
    TIconEntry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, Le32(e + 8), Le32(e + 12)};
    // The offset is tested first because the subtraction is unsigned and would wrap if Offset were
    // past the end. Comparing Size with the remainder also avoids the 32-bit overflow that Offset
    // + Size could cause. The minimum of 40 leaves room for the bitmap header that starts an
    // image.
    if (entry.Offset > data.size() || entry.Size > data.size() - entry.Offset || entry.Size < 40) InvalidIcon();
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

// --------------------------------------------------------------------- TIcon

TIcon::~TIcon() { FreeIconHandle(); }

void TIcon::FreeIconHandle() {
  if (FHandle) win::DestroyIcon(FHandle);
  FHandle = nullptr;
}

// Copies the file bytes and not the handle, since both objects would otherwise destroy the same
// one; the copy makes its own in Handle(). A null Source empties the icon.
void TIcon::Assign(rtl::TPersistent* Source) {
  if (!Source || Source->Is<TIcon>()) {
    auto* src = static_cast<TIcon*>(Source);
    if (src == this) return;
    FreeIconHandle();
    FData.clear();
    if (src) {
      // A source that has just a handle is given its file form first, which alters the source's
      // FData but not its picture.
      if (src->FData.empty() && src->FHandle) src->MakeFileFromHandle();
      FData = src->FData;
      FWidth = src->FWidth;
      FHeight = src->FHeight;
    }
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// The size is a request that Handle() uses to choose an image, so it can't change once a handle
// exists.
void TIcon::SetWidth(Integer Value) {
  if (FHandle) throw EInvalidGraphicOperation("Cannot change the size of an icon");
  FWidth = Value;
}

void TIcon::SetHeight(Integer Value) {
  if (FHandle) throw EInvalidGraphicOperation("Cannot change the size of an icon");
  FHeight = Value;
}

// The live handle's image comes first, then the requested size, then the first directory entry,
// whose width is byte 6 of the file. An empty icon with no requested size gives 0.
Integer TIcon::GetWidth() const {
  if (FHandle) {
    if (const win::TIconImage* img = win::IconImage(FHandle)) return img->Width;
  }
  if (FWidth) return FWidth;
  if (FData.size() >= 6 + 16) return FData[6] ? uint8_t(FData[6]) : 256;
  return 0;
}

Integer TIcon::GetHeight() const {
  if (FHandle) {
    if (const win::TIconImage* img = win::IconImage(FHandle)) return img->Height;
  }
  if (FHeight) return FHeight;
  if (FData.size() >= 6 + 16) return FData[7] ? uint8_t(FData[7]) : 256;
  return 0;
}

// Creates the handle on first use and keeps it; the icon still owns what is returned. With neither
// handle nor data the result is null. After a load FWidth and FHeight are 0, which no entry
// matches, so the first image is taken unless a size was set in between.
win::HICON TIcon::Handle() {
  if (!FHandle && !FData.empty()) {
    const std::vector<TIconEntry> entries = ReadIconDirectory(FData);
    // The image of the size asked for, else the first.
    const TIconEntry* pick = &entries[0];
    for (const TIconEntry& e : entries)
      if (e.Width == FWidth && e.Height == FHeight) {
        pick = &e;
        break;
      }
    FHandle = win::CreateIconFromResourceEx(reinterpret_cast<const win::BYTE*>(FData.data()) + pick->Offset,
                                            pick->Size, win::TRUE, 0x30000, pick->Width, pick->Height, 0);
    if (!FHandle) InvalidIcon();
  }
  return FHandle;
}

// Takes ownership of Value, which FreeIconHandle will destroy later. The old file bytes and
// requested size are dropped because they describe the previous image.
void TIcon::SetHandle(win::HICON Value) {
  FreeIconHandle();
  FData.clear();
  FHandle = Value;
  FWidth = FHeight = 0;
  Changed();
}

// Passes ownership of the handle to the caller, who must destroy it. The file form is made before
// FHandle is cleared, so the icon keeps its picture and can build a new handle later.
win::HICON TIcon::ReleaseHandle() {
  Handle();
  if (FData.empty()) MakeFileFromHandle();
  win::HICON h = FHandle;
  FHandle = nullptr;
  return h;
}

// An .ico file of one 32-bit image from the icon's pixels.
void TIcon::MakeFileFromHandle() {
  const win::TIconImage* img = win::IconImage(FHandle);
  if (!img) return;
  const Integer w = img->Width, h = img->Height;
  // Mask rows hold one bit per pixel, padded to four bytes: a width of 48 gives (48 + 31) / 32 * 4
  // = 8.
  const size_t maskStride = (size_t(w) + 31) / 32 * 4;
  // Header, colour pixels and mask together: 32 by 32 gives 40 + 4096 + 128 = 4264 bytes.
  const size_t bytes = 40 + size_t(w) * size_t(h) * 4 + maskStride * size_t(h);
  std::string f;
  Put16(f, 0);
  Put16(f, 1);
  Put16(f, 1);
  f += char(w >= 256 ? 0 : w);
  f += char(h >= 256 ? 0 : h);
  f += char(0);
  f += char(0);
  Put16(f, 1);
  Put16(f, 32);
  Put32(f, uint32_t(bytes));
  // The image starts right after the 6-byte file header and the single 16-byte entry.
  Put32(f, 22);
  Put32(f, 40);
  Put32(f, uint32_t(w));
  // The height in an icon's bitmap header counts the colour rows and the mask rows, so 32 is
  // written as 64.
  Put32(f, uint32_t(h * 2));
  Put16(f, 1);
  Put16(f, 32);
  // These 24 zero bytes complete the 40-byte header.
  for (int i = 0; i < 6; ++i) Put32(f, 0);
  // Rows go out bottom first, as a bitmap with a positive height requires, while Pixels starts
  // with the top row.
  for (Integer y = h - 1; y >= 0; --y)
    for (Integer x = 0; x < w; ++x) Put32(f, img->Pixels[size_t(y) * size_t(w) + size_t(x)]);
  for (Integer y = h - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    // A set mask bit marks a fully transparent pixel, with the leftmost pixel in the highest bit.
    // For x = 10 that is byte 1, bit 0x80 >> 2 = 0x20.
    for (Integer x = 0; x < w; ++x)
      if ((img->Pixels[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0) row[size_t(x) >> 3] |= char(0x80 >> (x & 7));
    f += row;
  }
  FData = f;
}

void TIcon::LoadFromStream(rtl::TStream* Stream) {
  // Counts from the current position, so an icon can be read from the middle of a larger stream.
  const rtl::Int64 left = Stream->Size() - Stream->Position();
  if (left < 6 || left > (rtl::Int64(1) << 30)) InvalidIcon();
  std::string data(size_t(left), '\0');
  Stream->ReadBuffer(data.data(), rtl::NativeInt(left));
  const std::vector<TIconEntry> entries = ReadIconDirectory(data);
  // The file may be followed by other data: keep only what it holds.
  size_t end = 6 + entries.size() * 16;
  // The images may be stored in any order, so the end is the furthest one reached, not that of the
  // last entry.
  for (const TIconEntry& e : entries) end = std::max<size_t>(end, size_t(e.Offset) + e.Size);
  if (end < data.size()) {
    // Gives the surplus back to the stream: with 1200 bytes read and an end at 1150, it steps back
    // 50 for the next reader.
    Stream->Seek(rtl::Int64(end) - rtl::Int64(data.size()), rtl::soCurrent);
    data.resize(end);
  }
  // The old icon is dropped only here, after the new data has passed the checks, so a failed load
  // leaves it as it was.
  FreeIconHandle();
  FData = std::move(data);
  FWidth = FHeight = 0;
  Changed();
}

void TIcon::SaveToStream(rtl::TStream* Stream) {
  if (FData.empty() && FHandle) MakeFileFromHandle();
  if (!FData.empty()) Stream->WriteBuffer(FData.data(), rtl::NativeInt(FData.size()));
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& R) {
  const win::TIconImage* img = win::IconImage(Handle());
  if (!img || img->Width <= 0 || img->Height <= 0) return;
  win::BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = img->Width;
  // A negative height makes the rows run from the top down, matching Pixels, so one index serves
  // both arrays.
  bmi.bmiHeader.biHeight = -img->Height;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  win::HBITMAP dib = win::CreateDIBSection(nullptr, &bmi, win::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return;
  auto* out = static_cast<uint32_t*>(bits);
  // AlphaBlend expects colours already multiplied by their alpha: a red of 200 with alpha 128
  // becomes 200 * 128 / 255 = 100.
  for (size_t i = 0; i < img->Pixels.size(); ++i) {
    const uint32_t p = img->Pixels[i], a = p >> 24;
    const uint32_t r = (p >> 16 & 255) * a / 255, g = (p >> 8 & 255) * a / 255, b = (p & 255) * a / 255;
    out[i] = a << 24 | r << 16 | g << 8 | b;
  }
  win::HDC mem = win::CreateCompatibleDC(nullptr);
  win::HGDIOBJ old = win::SelectObject(mem, dib);
  win::BLENDFUNCTION blend;
  blend.AlphaFormat = win::AC_SRC_ALPHA;
  win::AlphaBlend(ACanvas->Handle(), R.left, R.top, R.right - R.left, R.bottom - R.top, mem, 0, 0, img->Width,
                  img->Height, blend);
  // The bitmap must be out of the device context before it can be deleted, so the old object is
  // selected back first.
  win::SelectObject(mem, old);
  win::DeleteDC(mem);
  win::DeleteObject(dib);
}

// ------------------------------------------------------------------ TPicture

namespace {

struct TFileFormat {
  std::string Extension;  // lower case, no dot
  std::string Description;
  TGraphicClass Class;
};

// The list is built on the first call, so formats can be registered during static start-up
// whatever the order of the source files.
std::vector<TFileFormat>& FileFormats() {
  static std::vector<TFileFormat> formats;
  return formats;
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& AExtension, const std::string& ADescription,
                                  TGraphicClass AGraphicClass) {
  std::string ext = rtl::LowerCase(AExtension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // Inserting at the front lets the latest registration win, since lookups take the first match.
  FileFormats().insert(FileFormats().begin(), {ext, ADescription, AGraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass AClass) {
  auto& f = FileFormats();
  // Descendants of AClass go too. Classes known to rtl::GetClass stay there, so FindGraphicClass
  // may still find them by name.
  f.erase(std::remove_if(f.begin(), f.end(), [&](const TFileFormat& e) { return e.Class->InheritsFrom(AClass); }),
          f.end());
}

TGraphicClass TPicture::FindGraphicClass(std::string_view ClassName) {
  for (const TFileFormat& e : FileFormats())
    if (rtl::SameText(e.Class->ClassName(), ClassName)) return e.Class;
  // A class without a file format can still be streamed if it is registered by name, but it must
  // descend from TGraphic because NewGraphic casts to that type.
  TGraphicClass c = rtl::GetClass(ClassName);
  if (c && c->InheritsFrom(&TGraphic::StaticClass())) return c;
  return nullptr;
}

TGraphicClass TPicture::GraphicClassOfExtension(std::string_view Extension) {
  std::string ext = rtl::LowerCase(Extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const TFileFormat& e : FileFormats())
    if (e.Extension == ext) return e.Class;
  return nullptr;
}

TPicture::~TPicture() {
  if (FGraphic) FGraphic->Free();
}

// The handler receives the picture as sender, not the graphic that changed.
void TPicture::Changed(rtl::TObject*) {
  if (FOnChange) FOnChange(this);
}

void TPicture::Assign(rtl::TPersistent* Source) {
  if (!Source) SetGraphic(nullptr);
  else if (Source->Is<TPicture>()) SetGraphic(static_cast<TPicture*>(Source)->FGraphic);
  else if (Source->Is<TGraphic>()) SetGraphic(static_cast<TGraphic*>(Source));
  else inherited::Assign(Source);
}

void TPicture::AssignTo(rtl::TPersistent* Dest) {
  if (FGraphic && Dest && Dest->Is<TGraphic>()) static_cast<TGraphic*>(Dest)->Assign(FGraphic);
  else inherited::AssignTo(Dest);
}

namespace {
// The owning pointer frees the new object if a later load or assignment throws. The cast relies on
// cls being a TGraphic class.
rtl::TOwnedPtr<TGraphic> NewGraphic(TGraphicClass cls) {
  rtl::TObject* obj = cls->NewInstance(nullptr);
  if (!obj) throw EInvalidGraphic(std::string("Cannot create a picture of class ") + cls->ClassName());
  return rtl::TOwnedPtr<TGraphic>(static_cast<TGraphic*>(obj));
}
}  // namespace

// Stores a copy of the same class, so the caller keeps ownership of Value. The copy is complete
// before the old graphic is freed, which allows Value to be FGraphic itself and preserves the old
// picture if Assign throws. The event is attached after Assign, so copying does not raise a change
// of its own through it.
void TPicture::SetGraphic(TGraphic* Value) {
  rtl::TOwnedPtr<TGraphic> copy;
  if (Value) {
    copy = NewGraphic(Value->ClassType());
    copy->Assign(Value);
    copy->SetOnChange(rtl::TNotifyEvent(this, &TPicture::GraphicChanged));
  }
  if (FGraphic) FGraphic->Free();
  FGraphic = copy.release();
  Changed(this);
}

// A graphic of another class is replaced by a new one without converting its contents, so calling
// Bitmap() on a picture holding an icon discards the icon. A descendant of GraphicType is kept.
void TPicture::ForceType(TGraphicClass GraphicType) {
  if (FGraphic && FGraphic->InheritsFrom(GraphicType)) return;
  TGraphic* g = NewGraphic(GraphicType).release();
  g->SetOnChange(rtl::TNotifyEvent(this, &TPicture::GraphicChanged));
  if (FGraphic) FGraphic->Free();
  FGraphic = g;
  Changed(this);
}

TBitmap* TPicture::Bitmap() {
  ForceType(&TBitmap::StaticClass());
  return static_cast<TBitmap*>(FGraphic);
}

TIcon* TPicture::Icon() {
  ForceType(&TIcon::StaticClass());
  return static_cast<TIcon*>(FGraphic);
}

Integer TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
Integer TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

// The class is chosen by extension, not by content. The current graphic is replaced only after
// loading succeeds.
void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string ext = rtl::ExtractFileExt(FileName);
  TGraphicClass cls = GraphicClassOfExtension(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  rtl::TOwnedPtr<TGraphic> g = NewGraphic(cls);
  g->LoadFromFile(FileName);
  g->SetOnChange(rtl::TNotifyEvent(this, &TPicture::GraphicChanged));
  if (FGraphic) FGraphic->Free();
  FGraphic = g.release();
  Changed(this);
}

void TPicture::SaveToFile(const std::string& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

// Reads a length byte, the class name and then the graphic's own data, the layout WriteData
// produces. An unknown class or a failed read throws before FGraphic is touched.
void TPicture::ReadData(rtl::TStream* Stream) {
  uint8_t len = 0;
  Stream->ReadBuffer(&len, 1);
  std::string name(len, '\0');
  if (len) Stream->ReadBuffer(name.data(), len);
  TGraphicClass cls = FindGraphicClass(name);
  if (!cls) throw EInvalidGraphic("Unknown picture class " + name);
  rtl::TOwnedPtr<TGraphic> g = NewGraphic(cls);
  g->ReadData(Stream);
  g->SetOnChange(rtl::TNotifyEvent(this, &TPicture::GraphicChanged));
  if (FGraphic) FGraphic->Free();
  FGraphic = g.release();
  Changed(this);
}

void TPicture::WriteData(rtl::TStream* Stream) {
  const std::string name = FGraphic ? FGraphic->ClassName() : std::string();
  // The length has to fit in one byte. A picture with no graphic writes a single 0 and nothing
  // more.
  const uint8_t len = uint8_t(std::min<size_t>(name.size(), 255));
  Stream->WriteBuffer(&len, 1);
  Stream->WriteBuffer(name.data(), len);
  if (FGraphic) FGraphic->WriteData(Stream);
}

void TPicture::DefineProperties(rtl::TFiler* Filer) {
  bool hasData = FGraphic && !FGraphic->Empty();
  if (auto* ancestor = dynamic_cast<TPicture*>(Filer->Ancestor())) {
    TGraphic* a = ancestor->FGraphic;
    // With an ancestor, data is written only if it differs: the same object, equal graphics, or a
    // missing graphic against an empty one count as no difference.
    hasData = !(a == FGraphic || (a && FGraphic && a->Equals(FGraphic)) ||
                (!FGraphic && a && a->Empty()) || (!a && FGraphic && FGraphic->Empty()));
  }
  Filer->DefineBinaryProperty("Data", [this](rtl::TStream* s) { ReadData(s); },
                              [this](rtl::TStream* s) { WriteData(s); }, hasData);
}

void TGraphic::DefineProperties(rtl::TFiler* Filer) {
  bool hasData = !Empty();
  // An inherited graphic is compared by content, so one that equals its ancestor is not written
  // again.
  if (auto* ancestor = dynamic_cast<TGraphic*>(Filer->Ancestor())) hasData = !ancestor->Equals(this);
  Filer->DefineBinaryProperty("Data", [this](rtl::TStream* s) { ReadData(s); },
                              [this](rtl::TStream* s) { WriteData(s); }, hasData);
}

// ---------------------------------------------------------- unit start-up

namespace {

// The address of kInfo identifies the type, so the Charset property and RegisterIntegerConsts must
// both get it from this function for the names to apply.
const rtl::TTypeInfo* TFontCharsetType() {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeIntegerType("TFontCharset", rtl::otUByte, 0, 255);
  return &kInfo;
}

// One table serves both directions, so a name and its number can't drift apart. Numbers between
// the entries, such as 100, have no name here.
const rtl::TIdentMapEntry kCharsets[] = {
    {0, "ANSI_CHARSET"},     {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},  {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"}, {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"}, {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"}, {178, "ARABIC_CHARSET"},    {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},   {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

bool IdentToCharset(std::string_view Ident, Integer& Value) {
  return rtl::IdentToInt(Ident, Value, kCharsets, std::size(kCharsets));
}
bool CharsetToIdent(Integer Value, std::string& Ident) {
  return rtl::IntToIdent(Value, Ident, kCharsets, std::size(kCharsets));
}

constexpr rtl::TPropInfo kFontProps[] = {
    rtl::Prop<&TFont::Charset, &TFont::SetCharset>("Charset").WithType(&TFontCharsetType),
    rtl::Prop<&TFont::Color, &TFont::SetColor>("Color").WithType(&TColorType),
    rtl::Prop<&TFont::Height, &TFont::SetHeight>("Height"),
    rtl::Prop<&TFont::Name, &TFont::SetName>("Name"),
    rtl::Prop<&TFont::Pitch, &TFont::SetPitch>("Pitch", fpDefault),
    rtl::Prop<&TFont::Size, &TFont::SetSize>("Size").NotStored(),
    rtl::Prop<&TFont::Style, &TFont::SetStyle>("Style"),
};

constexpr rtl::TPropInfo kPenProps[] = {
    rtl::Prop<&TPen::Color, &TPen::SetColor>("Color", clBlack).WithType(&TColorType),
    rtl::Prop<&TPen::Mode, &TPen::SetMode>("Mode", pmCopy),
    rtl::Prop<&TPen::Style, &TPen::SetStyle>("Style", psSolid),
    rtl::Prop<&TPen::Width, &TPen::SetWidth>("Width", 1),
};

constexpr rtl::TPropInfo kBrushProps[] = {
    rtl::Prop<&TBrush::Color, &TBrush::SetColor>("Color", clWhite).WithType(&TColorType),
    rtl::Prop<&TBrush::Style, &TBrush::SetStyle>("Style", bsSolid),
};

}  // namespace

void InitializeGraphics() {
  rtl::RegisterProperties(TFont::StaticClass(), kFontProps);
  rtl::RegisterProperties(TPen::StaticClass(), kPenProps);
  rtl::RegisterProperties(TBrush::StaticClass(), kBrushProps);
  rtl::RegisterIntegerConsts(TColorType(), IdentToColor, ColorToIdent);
  rtl::RegisterIntegerConsts(TFontCharsetType(), IdentToCharset, CharsetToIdent);
  rtl::RegisterClasses({&TFont::StaticClass(), &TPen::StaticClass(), &TBrush::StaticClass(),
                        &TBitmap::StaticClass(), &TIcon::StaticClass(), &TPicture::StaticClass()});
  auto& f = FileFormats();
  // Testing by class keeps a repeated call from adding icons or bitmaps twice, and respects
  // formats registered earlier for these classes.
  auto has = [&](TGraphicClass c) {
    return std::any_of(f.begin(), f.end(), [&](const TFileFormat& e) { return e.Class == c; });
  };
  if (!has(&TIcon::StaticClass())) TPicture::RegisterFileFormat("ico", "Icons", &TIcon::StaticClass());
  if (!has(&TBitmap::StaticClass())) TPicture::RegisterFileFormat("bmp", "Bitmaps", &TBitmap::StaticClass());
}

}  // namespace gui
