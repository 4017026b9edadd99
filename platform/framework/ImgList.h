// Image lists: equal-sized images over a system image list, drawn normally,
// transparently, blended or grayed out (disabled), with change links that
// tell the controls using a list when it changes.
#pragma once

#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/rtl/Component.h"

namespace gui {

class TCustomImageList;

// The link a control holds to an image list: OnChange runs when the list
// changes.
class TChangeLink : public rtl::TObject {
  RTL_DECLARE_CLASS(TChangeLink, rtl::TObject)
 public:
  TChangeLink() = default;
  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }
  virtual void Change();

 protected:
  void Destruct() override;

 private:
  TCustomImageList* FSender = nullptr;
  rtl::TNotifyEvent FOnChange;
};

enum TDrawingStyle : uint8_t { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType : uint8_t { itImage, itMask };
const rtl::TTypeInfo* TypeInfoOf(TDrawingStyle);
const rtl::TTypeInfo* TypeInfoOf(TImageType);

class TCustomImageList : public rtl::TComponent {
  RTL_DECLARE_CLASS(TCustomImageList, rtl::TComponent)
 public:
  explicit TCustomImageList(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  // CreateSize: a list of images of that size.
  TCustomImageList(rtl::TComponent* AOwner, Integer AWidth, Integer AHeight)
      : rtl::TComponent(AOwner), FWidth(AWidth), FHeight(AHeight) {}

  void Assign(rtl::TPersistent* Source) override;

  // Adds as many images as Image is wide (a strip); answers the first
  // index. Mask (monochrome, white where transparent) may be null.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // The mask from the key colour (clDefault: the image's transparent colour).
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  Integer AddIcon(TIcon* Image);
  void AddImages(TCustomImageList* Value);
  void Clear();
  void Delete(Integer Index);
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
  void Move(Integer CurIndex, Integer NewIndex);
  // Draws image Index at (X, Y); a disabled image is drawn as its
  // embossed outline in the 3-D highlight and shadow colours.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  // Copies image Index into Image (resized to the list's size, on the
  // background colour).
  void GetBitmap(Integer Index, TBitmap* Image);

  Integer Count() const;
  win::HIMAGELIST Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Takes over a system image list (the list frees it unless ShareImages).
  void SetHandle(win::HIMAGELIST Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  Integer AllocBy() const { return FAllocBy; }
  void SetAllocBy(Integer Value) { FAllocBy = Value; }
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  TColor BlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value) { FBlendColor = Value; }
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType ImageType() const { return FImageType; }
  void SetImageType(TImageType Value);
  bool Masked() const { return FMasked; }
  void SetMasked(bool Value);
  bool ShareImages() const { return FShareImages; }
  void SetShareImages(bool Value) { FShareImages = Value; }
  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // The images as a form description keeps them ("Bitmap").
  void ReadData(rtl::TStream* Stream);
  void WriteData(rtl::TStream* Stream);

 protected:
  void Destruct() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  virtual void Change();
  virtual void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, win::UINT Style, bool Enabled);

 private:
  void CreateImageList();
  void FreeHandle();
  void CheckIndex(Integer Index) const;

  win::HIMAGELIST FHandle = nullptr;
  Integer FWidth = 16;
  Integer FHeight = 16;
  Integer FAllocBy = 4;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  bool FMasked = true;
  bool FShareImages = false;
  bool FChanged = false;
  Integer FUpdateCount = 0;
  std::vector<TChangeLink*> FClients;
  rtl::TNotifyEvent FOnChange;
};

class TDragImageList : public TCustomImageList {
  RTL_DECLARE_CLASS(TDragImageList, TCustomImageList)
 public:
  using TCustomImageList::TCustomImageList;
  // The image shown while dragging, its hotspot, and whether it shows.
  bool SetDragImage(Integer Index, Integer HotSpotX, Integer HotSpotY);
  Integer DragIndex() const { return FDragIndex; }
  TPoint DragHotspot() const { return FDragHotspot; }
  bool BeginDrag(win::HWND Window, Integer X, Integer Y);
  bool DragMove(Integer X, Integer Y);
  bool EndDrag();
  void ShowDragImage() { FShowing = true; }
  void HideDragImage() { FShowing = false; }
  bool Dragging() const { return FDragging; }

 private:
  Integer FDragIndex = 0;
  TPoint FDragHotspot;
  TPoint FDragPos;
  bool FDragging = false;
  bool FShowing = false;
};

class TImageList : public TDragImageList {
  RTL_DECLARE_CLASS(TImageList, TDragImageList)
 public:
  using TDragImageList::TDragImageList;
};

void InitializeImgList();

}  // namespace gui
