// The file-format framework: the format base class with its load and save
// steps, the registry, detection by name and content, and the whole-file,
// stream and memory entry points.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(imaging::TImageFileFormat)

namespace imaging {

namespace {

std::vector<TImageFileFormat*>& Registry() {
  static std::vector<TImageFileFormat*> formats;
  return formats;
}

constexpr const char* SUnknownFormat = "Unknown and unsupported format";

// Closes a handle on a path that is already failing: a second error would
// only hide the first.
void CloseQuietly(const TIOCallbacks& IO, TImagingHandle Handle) {
  if (!Handle) return;
  try {
    IO.Close(Handle);
  } catch (...) {
  }
}

// A save into a caller's block gives the bytes a save into an empty stream
// gives. Its data end at the furthest byte written, not at the end of the
// block: a codec that seeks to the end to append (as libtiff does) lands
// after what it wrote, reads find nothing past it, bytes a seek skipped
// before a write are zeros (libtiff skips a pad byte to start a directory
// on a word boundary), and the size handed back counts what was written,
// wherever the codec left its position. The caller's bytes never show.
struct TSavingMemoryRec : TMemoryIORec {
  Integer End = 0;
};

TSavingMemoryRec* SavingRec(TImagingHandle Handle) {
  return static_cast<TSavingMemoryRec*>(static_cast<TMemoryIORec*>(Handle));
}

// The memory table refuses to grow its block; a save that does not fit is
// an error, not a cut-off file.
Integer CheckedMemoryWrite(TImagingHandle Handle, const void* Buffer, Integer Count) {
  TSavingMemoryRec* rec = SavingRec(Handle);
  if (Count > 0 && rec->Position > rec->End && rec->Position <= rec->Size)
    std::memset(rec->Data + rec->End, 0, size_t(rec->Position - rec->End));
  const Integer written = MemoryIO().Write(Handle, Buffer, Count);
  if (written < Count) RaiseImagingError("The memory block is too small for the image data.");
  rec->End = std::max(rec->End, rec->Position);
  return written;
}

Integer SavingMemoryRead(TImagingHandle Handle, void* Buffer, Integer Count) {
  TSavingMemoryRec* rec = SavingRec(Handle);
  const Integer left = rec->Position >= 0 && rec->Position < rec->End ? rec->End - rec->Position : 0;
  return MemoryIO().Read(Handle, Buffer, std::clamp(Count, 0, left));
}

Boolean SavingMemoryEof(TImagingHandle Handle) { return SavingRec(Handle)->Position >= SavingRec(Handle)->End; }

Integer SavingMemorySeek(TImagingHandle Handle, Integer Offset, TSeekMode Mode) {
  if (Mode != smFromEnd) return MemoryIO().Seek(Handle, Offset, Mode);
  const TSavingMemoryRec* rec = SavingRec(Handle);
  const Int64 target = std::clamp<Int64>(Int64(rec->End) + Offset, 0, rec->Size);
  return MemoryIO().Seek(Handle, Integer(target), smFromBeginning);
}

TIOCallbacks SavingMemoryIO() {
  TIOCallbacks io = MemoryIO();
  io.Write = CheckedMemoryWrite;
  io.Read = SavingMemoryRead;
  io.Eof = SavingMemoryEof;
  io.Seek = SavingMemorySeek;
  return io;
}

// A save into a caller's stream fails when the stream takes fewer bytes
// than it is given (a file stream on a full disk): a file with bytes
// missing is never reported as saved, whichever codec wrote it.
Integer CheckedStreamWrite(TImagingHandle Handle, const void* Buffer, Integer Count) {
  const Integer written = StreamIO().Write(Handle, Buffer, Count);
  if (Count > 0 && written < Count)
    RaiseImagingError("The stream took %d of %d bytes.", {std::max(written, 0), Count});
  return written;
}

TIOCallbacks SavingStreamIO() {
  TIOCallbacks io = StreamIO();
  io.Write = CheckedStreamWrite;
  return io;
}

// Detection on an open handle: pass 1 (name and content) when FileName is
// given, then pass 2 (content only).
TImageFileFormat* DetectOnHandle(TImagingHandle Handle, const std::string* FileName) {
  if (FileName)
    for (TImageFileFormat* format : Registry())
      if (format->MatchesFileName(*FileName) && format->MatchesContent(Handle)) return format;
  for (TImageFileFormat* format : Registry())
    if (format->MatchesContent(Handle)) return format;
  return nullptr;
}

std::string DetectWith(const TIOCallbacks& IO, const void* Source, const std::string* FileName) {
  ImagingContext().IO = IO;
  TImagingHandle handle = nullptr;
  std::string result;
  try {
    handle = IO.Open(Source, omReadOnly);
    if (TImageFileFormat* format = DetectOnHandle(handle, FileName))
      result = format->FirstExtension();
  } catch (...) {
    result.clear();
  }
  CloseQuietly(IO, handle);
  return result;
}

// Moves the first loaded image into Image and releases the rest.
Boolean TakeFirstImage(Boolean Loaded, TDynImageDataArray& Images, TImageData& Image) {
  const Boolean ok = Loaded && !Images.empty();
  if (ok) {
    Image = Images[0];
    Images.erase(Images.begin());
  }
  FreeImagesInArray(Images);
  return ok;
}

template <class Load>
Boolean ReadFirstImage(TImageFileFormat* Format, TImageData& Image, Load load) {
  if (!Format) return false;
  ReleaseImage(Image);
  TDynImageDataArray images;
  rtl::TFinally dropImages([&] { FreeImagesInArray(images); });
  const Boolean loaded = load(images);
  dropImages.Dismiss();
  return TakeFirstImage(loaded, images, Image);
}

}  // namespace

// ---------------------------------------------------------------------------
// TImageFileFormat

TImageFileFormat::TImageFileFormat(TMetadata* AMetadata) : FMetadata(AMetadata) {}

void TImageFileFormat::Construct() {
  inherited::Construct();
  FExtensions = rtl::Create<rtl::TStringList>();
  FExtensions->SetCaseSensitive(false);
  FMasks = rtl::Create<rtl::TStringList>();
  FMasks->SetCaseSensitive(false);
  FName = SUnknownFormat;
  DescribeFormat();
}

void TImageFileFormat::Destruct() {
  rtl::FreeAndNil(FExtensions);
  rtl::FreeAndNil(FMasks);
  inherited::Destruct();
}

TMetadata* TImageFileFormat::Metadata() const { return FMetadata ? FMetadata : GlobalMetadata(); }

std::string TImageFileFormat::FirstExtension() const {
  return FExtensions->Count() > 0 ? FExtensions->Strings(0) : std::string();
}

void TImageFileFormat::DescribeFormat() {}

TImageFormats TImageFileFormat::SupportedDataFormats() const { return FSupportedFormats; }

Boolean TImageFileFormat::ReadImages(TImagingHandle, TDynImageDataArray&, Boolean) {
  RaiseImagingError("Image Format \"%s\" does not support loading images.", {FName});
}

Boolean TImageFileFormat::WriteImages(TImagingHandle, const TDynImageDataArray&, Integer) {
  RaiseImagingError("Image Format \"%s\" does not support saving images.", {FName});
}

void TImageFileFormat::ConvertForSaving(TImageData&, const TDataFormatInfo&) {}

Boolean TImageFileFormat::IsImageSupported(const TImageData& Image) {
  return Image.Format >= 0 && Image.Format <= 239 && SupportedDataFormats().Contains(Image.Format);
}

Boolean TImageFileFormat::MatchesContent(TImagingHandle) { return false; }

void TImageFileFormat::ValidateOptions() {}

Boolean TImageFileFormat::GetFormatInfo(TImageDataFormat Format, TDataFormatInfo& Info) const {
  return GetDataFormatInfo(Format, Info);
}

void TImageFileFormat::SetMasks(const std::string& MaskList) {
  FExtensions->Clear();
  FMasks->Clear();
  size_t start = 0;
  while (start <= MaskList.size()) {
    size_t comma = MaskList.find(',', start);
    if (comma == std::string::npos) comma = MaskList.size();
    const std::string mask = rtl::Trim(std::string_view(MaskList).substr(start, comma - start));
    FMasks->Add(mask);
    const std::string ext = FileExtNoDot(mask);
    if (!ext.empty() && ext != "*") FExtensions->Add(ext);
    start = comma + 1;
  }
}

Boolean TImageFileFormat::MatchesFileName(const std::string& FileName) {
  const std::string name = rtl::ExtractFileName(FileName);
  for (Integer i = 0; i < FMasks->Count(); ++i)
    if (MatchesWildcard(name, FMasks->Strings(i), false)) return true;
  return false;
}

void TImageFileFormat::RegisterOption(Integer Id, Integer* Field) { RegisterImagingOption(Id, Field); }

Integer& TImageFileFormat::OptionValue(Integer Id, Integer& Field) const {
  TImagingContext& context = ImagingContext();
  const TImagingContext& main = MainImagingContext();
  if (&context == &main || Id < 0 || size_t(Id) >= main.Options.size() || main.Options[size_t(Id)] != &Field)
    return Field;
  if (Integer* variable = ImagingOptionVariable(Id)) return *variable;
  return context.OwnCopyOf(Field);
}

// ---------------------------------------------------------------------------
// Loading

Boolean TImageFileFormat::PrepareLoad(TImagingHandle Handle, TDynImageDataArray& Images,
                                      Boolean) {
  Metadata()->ClearMetaItems();
  FreeImagesInArray(Images);
  return Handle != nullptr;
}

Boolean TImageFileFormat::FinishLoad(TDynImageDataArray& Images, Boolean LoadResult) {
  if (!LoadResult) {
    FreeImagesInArray(Images);
    return false;
  }
  if (!TestImagesInArray(Images)) return false;
  const Integer override = GetImagingOption(ImagingLoadOverrideFormat);
  if (override != InvalidOption && override != 0)
    for (TImageData& image : Images) ChangeImageFormat(image, override);
  return true;
}

Boolean TImageFileFormat::LoadFromHandle(TImagingHandle Handle, TDynImageDataArray& Images,
                                         Boolean OnlyFirst) {
  // The pixels of this load count against the limit from here on; a load
  // inside a load (a codec reading embedded data) shares its count.
  TImagingContext& ctx = ImagingContext();
  if (ctx.LoadDepth++ == 0) ctx.LoadMemoryInUse = 0;
  rtl::TFinally endLoad([&ctx] { --ctx.LoadDepth; });
  const Boolean ok = PrepareLoad(Handle, Images, OnlyFirst) && ReadImages(Handle, Images, OnlyFirst);
  return FinishLoad(Images, ok);
}

Boolean TImageFileFormat::LoadFromFile(const std::string& FileName, TDynImageDataArray& Images,
                                       Boolean OnlyFirst) {
  if (!CanLoad()) return false;
  const TIOCallbacks& io = FileIO();
  ImagingContext().IO = io;
  TImagingHandle handle = nullptr;
  try {
    handle = io.Open(FileName.c_str(), omReadOnly);
    if (!MatchesContent(handle))
      RaiseImagingError("File \"%s\" is not valid image in \"%s\" format.", {FileName, FName});
    const Boolean result = LoadFromHandle(handle, Images, OnlyFirst);
    TImagingHandle done = handle;
    handle = nullptr;
    io.Close(done);
    return result;
  } catch (...) {
    CloseQuietly(io, handle);
    RaiseImagingError("Error while loading images from file \"%s\" (file format: %s).",
                      {FileName, FirstExtension()});
  }
}

Boolean TImageFileFormat::LoadFromStream(rtl::TStream* Stream, TDynImageDataArray& Images,
                                         Boolean OnlyFirst) {
  if (!CanLoad() || !Stream) return false;
  ImagingContext().IO = StreamIO();
  const Int64 position = Stream->Position();
  try {
    TImagingHandle handle = StreamIO().Open(Stream, omReadOnly);
    if (!MatchesContent(handle))
      RaiseImagingError("Stream %p does not contain valid image in \"%s\" format.",
                        {static_cast<const void*>(Stream), FName});
    const Boolean result = LoadFromHandle(handle, Images, OnlyFirst);
    StreamIO().Close(handle);
    // A load that fails puts the stream back; one that succeeds leaves it
    // after what it read, never past the stream's end (a last chunk that
    // announced more than there was).
    if (!result) Stream->SetPosition(position);
    else if (Stream->Position() > Stream->Size()) Stream->SetPosition(Stream->Size());
    return result;
  } catch (...) {
    try {
      Stream->SetPosition(position);
    } catch (...) {
    }
    FreeImagesInArray(Images);
    RaiseImagingError("Error while loading images from stream %p (file format: %s).",
                      {static_cast<const void*>(Stream), FirstExtension()});
  }
}

Boolean TImageFileFormat::LoadFromMemory(const void* Data, Integer Size,
                                         TDynImageDataArray& Images, Boolean OnlyFirst) {
  if (!CanLoad() || !Data || Size <= 0) return false;
  ImagingContext().IO = MemoryIO();
  TMemoryIORec rec{static_cast<Byte*>(const_cast<void*>(Data)), 0, Size};
  try {
    TImagingHandle handle = MemoryIO().Open(&rec, omReadOnly);
    if (!MatchesContent(handle))
      RaiseImagingError("Memory %p (%d Bytes) does not contain valid image in \"%s\" format.",
                        {Data, Size, FName});
    const Boolean result = LoadFromHandle(handle, Images, OnlyFirst);
    MemoryIO().Close(handle);
    return result;
  } catch (...) {
    FreeImagesInArray(Images);
    RaiseImagingError("Error while loading images from memory %p (%d Bytes) (file format: %s).",
                      {Data, Size, FirstExtension()});
  }
}

// ---------------------------------------------------------------------------
// Saving

Boolean TImageFileFormat::MakeSavable(const TImageData& Image, TImageData& Savable,
                                      Boolean& MustFree) {
  ZeroImage(Savable);
  MustFree = false;
  // A record of no image has no pixels to write, whatever its format.
  if (!IsImageValid(Image)) return false;
  auto convertClone = [&] {
    TDataFormatInfo info;
    GetDataFormatInfo(Savable.Format, info);
    ConvertForSaving(Savable, info);
    return IsImageSupported(Savable);
  };
  // A copy that will not be written goes at once.
  rtl::TFinally dropCopy([&] {
    if (Savable.Bits != Image.Bits) ReleaseImage(Savable);
    ZeroImage(Savable);
  });
  Boolean result;
  const Integer override = GetImagingOption(ImagingSaveOverrideFormat);
  if (override != InvalidOption && override != 0) {
    result = CloneImage(Image, Savable) && ChangeImageFormat(Savable, override);
    if (result && !IsImageSupported(Savable)) result = convertClone();
  } else if (IsImageSupported(Image)) {
    // An indexed record without its palette is written from a copy that
    // has one (all black, as its pixels read): the writers take the
    // palette as there.
    const TDataFormatInfo* info = imaging::GetFormatInfo(Image.Format);
    if (info && info->PaletteEntries > 0 && !Image.Palette) {
      result = CloneImage(Image, Savable);
    } else {
      Savable = Image;
      result = true;
    }
  } else {
    result = CloneImage(Image, Savable) && convertClone();
  }
  if (!result) return false;
  dropCopy.Dismiss();
  MustFree = Savable.Bits != Image.Bits;
  return true;
}

Boolean TImageFileFormat::PrepareSave(TImagingHandle, const TDynImageDataArray& Images,
                                      Integer& Index) {
  ValidateOptions();
  if (!CanSave() || Images.empty()) return false;
  const Integer count = Integer(Images.size());
  if (!IsMultiImage()) {
    if (Index < 0 || Index >= count) Index = 0;
    return IsImageValid(Images[size_t(Index)]);
  }
  if (Index >= count) Index = 0;
  if (Index < 0) {
    Index = 0;
    FFirstSaveIndex = 0;
    FLastSaveIndex = count - 1;
  } else {
    FFirstSaveIndex = FLastSaveIndex = Index;
  }
  for (Integer i = FFirstSaveIndex; i <= FLastSaveIndex; ++i)
    if (!IsImageValid(Images[size_t(i)])) return false;
  return true;
}

Boolean TImageFileFormat::SaveOne(const TIOCallbacks& IO, const void* Target,
                                  const TDynImageDataArray& Images, Integer Index) {
  TImagingHandle handle = IO.Open(Target, SaveOpenMode());
  // Closing writes what is buffered: its failure goes on unless an earlier one does.
  rtl::TFinally closed([&] { IO.Close(handle); });
  return PrepareSave(handle, Images, Index) && WriteImages(handle, Images, Index);
}

Boolean TImageFileFormat::SaveAll(const TIOCallbacks& IO, const void* Target,
                                  const TDynImageDataArray& Images, Boolean OnlyFirst) {
  if (IsMultiImage() || OnlyFirst) return SaveOne(IO, Target, Images, OnlyFirst ? 0 : -1);
  TImagingHandle handle = IO.Open(Target, SaveOpenMode());
  // Closing writes what is buffered: its failure goes on unless an earlier one does.
  rtl::TFinally closed([&] { IO.Close(handle); });
  Boolean result = true;
  for (Integer i = 0; result && i < Integer(Images.size()); ++i) {
    Integer index = i;
    result = PrepareSave(handle, Images, index) && WriteImages(handle, Images, index);
  }
  return result;
}

Boolean TImageFileFormat::SaveFileAtomically(const std::string& FileName,
                                             const TDynImageDataArray& Images, Integer Index) {
  const TIOCallbacks& io = FileIO();
  // Appending formats work on the file itself, as their saves expect.
  if (SaveOpenMode() == omReadWrite) return SaveOne(io, FileName.c_str(), Images, Index);

  // Everything else is written anew: a failed save leaves neither a
  // partial file nor a damaged older one, and the file keeps its links,
  // mode and owner.
  rtl::TFileSave save(FileName);
  if (!SaveOne(io, save.WriteName().c_str(), Images, Index)) return false;
  save.Commit();
  return true;
}

Boolean TImageFileFormat::SaveToFile(const std::string& FileName, const TDynImageDataArray& Images,
                                     Boolean OnlyFirst) {
  if (!CanSave() || !TestImagesInArray(Images)) return false;
  ImagingContext().IO = FileIO();
  try {
    if (IsMultiImage() || OnlyFirst || Images.size() == 1)
      return SaveFileAtomically(FileName, Images, OnlyFirst ? 0 : -1);
    // Several images in a single-image format: numbered files a000.bmp,
    // a001.bmp ...; those written before a failure stay.
    const std::string ext = rtl::ExtractFileExt(FileName);
    const std::string base = FileName.substr(0, FileName.size() - ext.size());
    for (Integer i = 0; i < Integer(Images.size()); ++i)
      if (!SaveFileAtomically(base + rtl::Format("%.3d", {i}) + ext, Images, i)) return false;
    return true;
  } catch (...) {
    ReraiseWithMessage("Error while saving images to file \"%s\" (file format: %s).",
                       {FileName, FirstExtension()});
  }
}

Boolean TImageFileFormat::SaveToStream(rtl::TStream* Stream, const TDynImageDataArray& Images,
                                       Boolean OnlyFirst) {
  if (!CanSave() || !Stream || !TestImagesInArray(Images)) return false;
  const TIOCallbacks io = SavingStreamIO();
  ImagingContext().IO = io;
  const Int64 position = Stream->Position();
  try {
    const Boolean result = SaveAll(io, Stream, Images, OnlyFirst);
    // A file stream holds back what it was given: what cannot be written
    // fails the save, not the stream's release later.
    if (result && Stream->Is<rtl::THandleStream>()) static_cast<rtl::THandleStream*>(Stream)->FlushBuffer();
    if (!result) Stream->SetPosition(position);  // as when it fails by raising
    return result;
  } catch (...) {
    try {
      Stream->SetPosition(position);
    } catch (...) {
    }
    ReraiseWithMessage("Error while saving images to stream %p (file format: %s).",
                       {static_cast<const void*>(Stream), FirstExtension()});
  }
}

Boolean TImageFileFormat::SaveToMemory(void* Data, Integer& Size, const TDynImageDataArray& Images,
                                       Boolean OnlyFirst) {
  if (!CanSave() || !Data || Size <= 0 || !TestImagesInArray(Images)) return false;
  const TIOCallbacks io = SavingMemoryIO();
  ImagingContext().IO = io;
  TSavingMemoryRec rec;
  rec.Data = static_cast<Byte*>(Data);
  rec.Size = Size;
  try {
    const Boolean result = SaveAll(io, static_cast<TMemoryIORec*>(&rec), Images, OnlyFirst);
    Size = rec.End;
    return result;
  } catch (...) {
    ReraiseWithMessage("Error while saving images to memory %p (%d Bytes) (file format: %s).",
                       {static_cast<const void*>(Data), Size, FirstExtension()});
  }
}

// ---------------------------------------------------------------------------
// Registry

void RegisterFileFormatClass(rtl::TClass FormatClass) {
  GlobalMetadata();
  if (!FormatClass || !FormatClass->InheritsFrom(&TImageFileFormat::StaticClass()) ||
      !FormatClass->Factory())
    RaiseImagingError("Cannot register \"%s\" as an image file format.",
                      {FormatClass ? FormatClass->ClassName() : "nil"});
  rtl::TOwnedPtr<TImageFileFormat> format(static_cast<TImageFileFormat*>(FormatClass->NewInstance(nullptr)));
  Registry().push_back(format.get());
  format.release();  // the registry holds it now
}

TImageFileFormat* FindFormatByExtension(const std::string& Ext) {
  const auto& formats = Registry();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if ((*it)->Extensions()->IndexOf(Ext) >= 0) return *it;
  return nullptr;
}

TImageFileFormat* FindFormatByFileName(const std::string& FileName) {
  const auto& formats = Registry();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if ((*it)->MatchesFileName(FileName)) return *it;
  return nullptr;
}

TImageFileFormat* FindFormatByClass(rtl::TClass FormatClass) {
  for (TImageFileFormat* format : Registry())
    if (format->InheritsFrom(FormatClass)) return format;
  return nullptr;
}

Integer FileFormatCount() { return Integer(Registry().size()); }

TImageFileFormat* FileFormatAt(Integer Index) {
  const auto& formats = Registry();
  return Index >= 0 && size_t(Index) < formats.size() ? formats[size_t(Index)] : nullptr;
}

void FreeFileFormats() {
  auto& formats = Registry();
  for (TImageFileFormat* format : formats) format->Free();
  formats.clear();
}

const TIOCallbacks& GetCurrentIO() { return ImagingContext().IO; }

// ---------------------------------------------------------------------------
// Detection and whole-file operations

std::string DetectFormatOfFile(const std::string& FileName) {
  return DetectWith(FileIO(), FileName.c_str(), &FileName);
}

std::string DetectFormatOfStream(rtl::TStream* Stream) {
  if (!Stream) return std::string();
  return DetectWith(StreamIO(), Stream, nullptr);
}

std::string DetectFormatOfMemory(const void* Data, Integer Size) {
  if (!Data || Size <= 0) return std::string();
  TMemoryIORec rec{static_cast<Byte*>(const_cast<void*>(Data)), 0, Size};
  return DetectWith(MemoryIO(), &rec, nullptr);
}

Boolean ReadImageFile(const std::string& FileName, TImageData& Image) {
  TImageFileFormat* format = FindFormatByExtension(DetectFormatOfFile(FileName));
  return ReadFirstImage(format, Image, [&](TDynImageDataArray& images) {
    return format->LoadFromFile(FileName, images, true);
  });
}

Boolean ReadImageStream(rtl::TStream* Stream, TImageData& Image) {
  if (!Stream) return false;
  if (Stream->Size() == Stream->Position())
    RaiseImagingError("Input stream has no data. Check Position property.");
  TImageFileFormat* format = FindFormatByExtension(DetectFormatOfStream(Stream));
  return ReadFirstImage(format, Image, [&](TDynImageDataArray& images) {
    return format->LoadFromStream(Stream, images, true);
  });
}

Boolean ReadImageMemory(const void* Data, Integer Size, TImageData& Image) {
  TImageFileFormat* format = FindFormatByExtension(DetectFormatOfMemory(Data, Size));
  return ReadFirstImage(format, Image, [&](TDynImageDataArray& images) {
    return format->LoadFromMemory(Data, Size, images, true);
  });
}

Boolean WriteImageFile(const std::string& FileName, const TImageData& Image) {
  TImageFileFormat* format = FindFormatByFileName(FileName);
  return format && format->SaveToFile(FileName, TDynImageDataArray{Image}, true);
}

Boolean WriteImageStream(const std::string& Ext, rtl::TStream* Stream, const TImageData& Image) {
  TImageFileFormat* format = FindFormatByExtension(Ext);
  return format && format->SaveToStream(Stream, TDynImageDataArray{Image}, true);
}

Boolean WriteImageMemory(const std::string& Ext, void* Data, Integer& Size,
                         const TImageData& Image) {
  TImageFileFormat* format = FindFormatByExtension(Ext);
  return format && format->SaveToMemory(Data, Size, TDynImageDataArray{Image}, true);
}

}  // namespace imaging
