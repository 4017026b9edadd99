// The group box editor: child controls inside a frame whose caption sits
// at one of 13 places (on the top or bottom edge, turned along the left or
// right edge, or centred inside an unbroken frame).
#pragma once

#include <string>
#include <vector>

#include "editors/cxEdit.h"
#include "editors/cxTextEdit.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Interfaces.h"

namespace editors {

enum TcxCaptionAlignment : uint8_t {
  alTopLeft,
  alTopCenter,
  alTopRight,
  alBottomLeft,
  alBottomCenter,
  alBottomRight,
  alLeftTop,
  alLeftCenter,
  alLeftBottom,
  alRightTop,
  alRightCenter,
  alRightBottom,
  alCenterCenter
};
const rtl::TTypeInfo* TypeInfoOf(TcxCaptionAlignment);

// The caption runs along the left or right edge.
inline bool IsVerticalCaption(TcxCaptionAlignment A) { return A >= alLeftTop && A <= alRightBottom; }

class TcxCustomGroupBox;

// An item of a button group as its view info holds it.
class TcxGroupBoxButtonViewInfo : public TcxEditButtonViewInfo {
  RTL_DECLARE_CLASS(TcxGroupBoxButtonViewInfo, TcxEditButtonViewInfo)
 public:
  std::string Caption;
  rtl::Integer Column = 0, Row = 0;
  // The glyph centred vertically in the bounds, at their left with
  // taRightJustify (the caption then follows it), else at their right.
  void GlyphRectFor(TcxCanvas* ACanvas, const win::SIZE& AGlyphSize, TRect& R, bool AFlag,
                    gui::TAlignment AAlignment);
};

class TcxGroupBoxViewInfo : public TcxCustomTextEditViewInfo {
  RTL_DECLARE_CLASS(TcxGroupBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  TRect CaptionRect{0, 0, 0, 0};
  bool Designing = false;

  // The frame, the background and the caption.
  void DrawBackground(TcxCanvas* ACanvas) override;

 protected:
  TcxEditButtonViewInfo* CreateButtonViewInfo() override { return rtl::Create<TcxGroupBoxButtonViewInfo>(); }

 private:
  TcxCustomGroupBox* GroupBox() const;
  void DrawFrame(TcxCanvas* ACanvas);
  void DrawThemedFrame(TcxCanvas* ACanvas);
  void DrawCaption(TcxCanvas* ACanvas);
};

class TcxGroupBoxViewData : public TcxCustomEditViewData {
  RTL_DECLARE_CLASS(TcxGroupBoxViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;

  TcxContainerViewState GetViewState(const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                                     gui::TShiftState Shift, bool AIsMouseEvent) override;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  TColor GetBorderColor() override;
  void GetBorderExtent(TRect& R) override;
  void GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) override;
  bool HasShadow() override;
  bool IsNativeStyle(TcxLookAndFeel* ALookAndFeel) override;

 protected:
  TcxCustomGroupBox* GroupBox() const;
  TcxCaptionAlignment CaptionAlignment() const;
  // The text height of "Qq" in the caption font.
  rtl::Integer CaptionHeight() const;
};

class TcxCustomGroupBoxProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TcxCustomGroupBoxProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  using TcxCustomEditProperties::TcxCustomEditProperties;
};

class TcxCustomGroupBox : public TcxCustomEdit {
  RTL_DECLARE_CLASS(TcxCustomGroupBox, TcxCustomEdit)
 public:
  explicit TcxCustomGroupBox(rtl::TComponent* AOwner, bool AIsInplace = false) : TcxCustomEdit(AOwner, AIsInplace) {}

  TcxCaptionAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TcxCaptionAlignment Value);
  // The caption's font, turned for the side positions.
  gui::TFont* CaptionFont() const { return FCaptionFont; }
  // The caption as drawn (without accelerator prefixes on the sides).
  const std::string& ShownCaption() const { return FShownCaption; }
  bool HandlingAccelerator() const { return FHandlingAccelerator; }
  TcxGroupBoxViewInfo* ViewInfo() const { return static_cast<TcxGroupBoxViewInfo*>(TcxCustomEdit::ViewInfo()); }

  void UpdateCaptionFont();
  void UpdateVisibleCaption();
  win::UINT GetCaptionTextFlags();
  void PrepareCaptionCanvas(TcxCanvas* ACanvas);
  void CalcCaptionRect(TcxCanvas* ACanvas, TRect& R);

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomGroupBoxProperties::StaticPropertiesClass();
  }
  void AdjustClientRect(TRect& Rect) override;
  void ContainerStyleChanged(rtl::TObject* Sender) override;
  bool DefaultParentColor() override { return true; }
  void CalcContentRect(TRect& R) override;
  TcxContainerStyle* StyleForState(TcxContainerViewState AState) override;
  TcxContainerStyleValues HiddenStyleValues() override;
  bool IsLayoutLocked() override { return true; }
  bool CanAutoSize() override { return false; }
  bool IsParentBackgroundUsed() override;
  void Dispatch(win::TMessage& Message) override;

 protected:
  void Initialize() override;
  void Destruct() override;
  // A click on the frame leaves the focus where it is.
  bool CanFocusOnClick() override { return false; }

 private:
  TcxCaptionAlignment FAlignment = alTopLeft;
  gui::TFont* FCaptionFont = nullptr;
  bool FHandlingAccelerator = false;
  std::string FShownCaption;
};

// ------------------------------------------------------------ button group

// Change kinds of the items, as the button group hears them.
enum TcxButtonGroupChangeKind : uint8_t { bgcAdded, bgcDeleted, bgcChanged };

class TcxButtonGroupItems;

class TcxButtonGroupItem : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TcxButtonGroupItem, rtl::TCollectionItem)
 public:
  explicit TcxButtonGroupItem(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}
  void Assign(rtl::TPersistent* Source) override;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  rtl::Integer Tag() const { return FTag; }
  void SetTag(rtl::Integer Value) { FTag = Value; }

 protected:
  void Construct() override;
  void Destruct() override;
  TcxButtonGroupItems* Items() const;

 private:
  std::string FCaption;
  bool FEnabled = true;
  rtl::Integer FTag = 0;
};

// The captions of a button group's items, read by index.
inline constexpr rtl::TGUID IID_IcxButtonGroupItemCaptions =
    rtl::TGUID::Parse("{5BF13228-CF05-4741-9833-F2B8FBFD57ED}");

class IcxButtonGroupItemCaptions : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = IID_IcxButtonGroupItemCaptions;
  virtual std::string GetCaption(rtl::Integer Index) = 0;
  virtual rtl::Integer GetCount() = 0;
};

// The items of a button group, owned by its properties; every change
// reaches the properties' Changed, with the kind and index kept for the
// control while it runs. Their captions are also read through
// IcxButtonGroupItemCaptions, which counts no references.
class TcxButtonGroupItems : public rtl::TOwnedCollection, public IcxButtonGroupItemCaptions {
  RTL_DECLARE_CLASS(TcxButtonGroupItems, rtl::TOwnedCollection)
 public:
  TcxButtonGroupItems(rtl::TPersistent* AOwner, const rtl::TClassInfo* AItemClass)
      : rtl::TOwnedCollection(AOwner, AItemClass) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IcxButtonGroupItemCaptions>(this, IID, Obj) ? rtl::S_OK : rtl::E_NOINTERFACE;
  }
  rtl::Integer AddRef() override { return -1; }
  rtl::Integer Release() override { return -1; }
  // IcxButtonGroupItemCaptions
  std::string GetCaption(rtl::Integer Index) override { return Items(Index)->Caption(); }
  rtl::Integer GetCount() override { return Count(); }

  TcxButtonGroupItem* Items(rtl::Integer Index) const {
    return static_cast<TcxButtonGroupItem*>(rtl::TCollection::Items(Index));
  }
  TcxButtonGroupItem* Add() { return static_cast<TcxButtonGroupItem*>(rtl::TCollection::Add()); }
  rtl::Integer ChangedIndex() const { return FChangedIndex; }
  TcxButtonGroupChangeKind ChangeKind() const { return FChangeKind; }
  bool Notifying() const { return FNotifying; }
  bool Destroying() const { return FDestroying; }
  // AIndex is used for deletions; the item's own index otherwise.
  void ItemChanged(TcxButtonGroupItem* AItem, rtl::Integer AIndex, TcxButtonGroupChangeKind AKind);

 protected:
  void Destruct() override;
  void Update(rtl::TCollectionItem* Item) override;

 private:
  bool FDestroying = false;
  rtl::Integer FChangedIndex = -1;
  TcxButtonGroupChangeKind FChangeKind = bgcChanged;
  bool FNotifying = false;
};

class TcxCustomButtonGroupProperties : public TcxCustomGroupBoxProperties {
  RTL_DECLARE_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomButtonGroupProperties(rtl::TPersistent* AOwner) : TcxCustomGroupBoxProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;
  rtl::Integer Columns() const { return FColumns; }
  void SetColumns(rtl::Integer Value);
  TcxButtonGroupItems* Items() const { return FItems; }
  void SetItems(TcxButtonGroupItems* Value) { FItems->Assign(Value); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

  TcxCustomEditProperties* CreateSameClass() override;
  rtl::Integer GetAdditionalFeatures() override { return inherited::GetAdditionalFeatures() | 4; }
  rtl::Integer GetSpecialFeatures() override { return FItems->Count() == 0 ? 1423 : 1455; }
  virtual TcxButtonGroupItems* CreateItems();
  // Columns balanced over the rows the items need: 7 items in 3 columns
  // take 3, 4 items in 3 only 2.
  virtual rtl::Integer GetColumnCount();
  // 0 without items.
  rtl::Integer GetRowCount();

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  rtl::Integer FColumns = 1;
  TcxButtonGroupItems* FItems = nullptr;
  bool FWordWrap = false;
};

// What a button group's descendant tells the layout and the sizing.
struct TcxButtonGroupMetrics {
  rtl::Integer CaptionIndent = 0;
  rtl::Integer WrapWidthCorrection = 0;
  rtl::Integer CaptionExtra = 0;
  rtl::Integer OuterPadding = 0;
  rtl::Integer LeftIndent = 0;
  rtl::Integer LayoutWidthCorrection = 0;
  rtl::Integer ColumnSpacing = 0;
  rtl::Integer GlyphWidth = 0, GlyphHeight = 0;
};

class TcxButtonGroupViewInfo : public TcxGroupBoxViewInfo {
  RTL_DECLARE_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo)
 public:
  TRect SpareRect{0, 0, 0, 0};
  win::SIZE GlyphSize{0, 0};
  // The glyph's place in an item: taRightJustify puts it left of the caption.
  gui::TAlignment ButtonAlignment = gui::taRightJustify;
  bool PaintingCopy = false;

  // Draws item AIndex: background, glyph and caption.
  void DrawButtonFrame(TcxCanvas* ACanvas, rtl::Integer AIndex) override;
  virtual void DrawButtonCaption(TcxCanvas*, TcxGroupBoxButtonViewInfo*, const TRect&) {}
  virtual void DrawButtonGlyph(TcxCanvas*, TcxGroupBoxButtonViewInfo*, const TRect&) {}
  virtual void GetGlyphSize(win::SIZE& ASize) { ASize = GlyphSize; }
  virtual bool IsButtonGlyphTransparent(TcxGroupBoxButtonViewInfo*) { return false; }
};

class TcxButtonGroupViewData : public TcxGroupBoxViewData {
  RTL_DECLARE_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData)
 public:
  using TcxGroupBoxViewData::TcxGroupBoxViewData;

  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                                gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo,
                                bool AIsMouseEvent) override;
  virtual void CalculateButtonPositions(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo);
  virtual void InitializeButtonInfos(TcxCustomEditViewInfo* AViewInfo);
  virtual TcxDrawTextFlags GetCaptionDrawTextFlags();
  virtual void GetButtonMetrics(bool AWidthGiven, TcxCanvas* ACanvas, TcxButtonGroupMetrics& AMetrics);
  virtual void GetSpareRect(TRect& R) { R = TRect{0, 0, 0, 0}; }
  virtual void CalculateButtonNativeState(TcxCustomEditViewInfo*, TcxGroupBoxButtonViewInfo*) {}
  static bool IsButtonNativeStyle(TcxLookAndFeel* ALookAndFeel);
  // The automatic size: the items' columns and rows, their captions
  // wrapped in a given width.
  void GetEditConstantPartSizeFor(TcxCanvas* ACanvas, const TcxEditSizeProperties& ASizeProperties,
                                  win::SIZE& AMinContentSize, win::SIZE& ASize) override;

 protected:
  TcxCustomButtonGroupProperties* GroupProperties() const {
    return static_cast<TcxCustomButtonGroupProperties*>(Properties);
  }
};

// A group box with one child control per item, laid out in columns.
class TcxCustomButtonGroup : public TcxCustomGroupBox {
  RTL_DECLARE_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox)
 public:
  explicit TcxCustomButtonGroup(rtl::TComponent* AOwner, bool AIsInplace = false)
      : TcxCustomGroupBox(AOwner, AIsInplace) {}

  TcxCustomButtonGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomButtonGroupProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxButtonGroupViewInfo* ViewInfo() const {
    return static_cast<TcxButtonGroupViewInfo*>(TcxCustomEdit::ViewInfo());
  }
  // The child controls, one per item in item order; each joins and leaves
  // the list itself.
  std::vector<gui::TWinControl*>& InternalButtons() { return FInternalButtons; }
  rtl::Integer ButtonCount() const { return rtl::Integer(FInternalButtons.size()); }
  gui::TWinControl* Buttons(rtl::Integer Index) const { return FInternalButtons.at(size_t(Index)); }
  bool HasNativeButtons();

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomButtonGroupProperties::StaticPropertiesClass();
  }
  void ReadState(rtl::TReader* Reader) override;
  using TcxCustomEdit::PropertiesChanged;
  void PropertiesChanged(rtl::TObject* Sender) override;
  void ContainerStyleChanged(rtl::TObject* Sender) override;
  bool RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift, bool AIsMouseEvent) override;
  bool IsLayoutLocked() override { return HandlingAccelerator(); }
  bool DrawsButtonsItself(win::HDC ADC) override;
  // The container's focus, or a child's.
  bool Focused() override;
  void GetTabOrderList(std::vector<gui::TWinControl*>& List) override;
  void ActivateByMouse(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y,
                       TcxCustomEditData*& AEditData) override;
  void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void Dispatch(win::TMessage& Message) override;

  virtual void ArrangeButtons();
  virtual win::HDC GetButtonDC(rtl::Integer) { return nullptr; }
  // The child control of a new item (joins InternalButtons by AddButton).
  virtual gui::TWinControl* CreateButton() { return nullptr; }
  // A child joins the list in its constructor and leaves it in its
  // destructor.
  void AddButton(gui::TWinControl* AButton);
  void RemoveButton(gui::TWinControl* AButton);
  virtual void InitButton(gui::TWinControl* AButton);
  virtual void SyncButtonCount(rtl::Integer ACount);
  virtual void ApplyStyleToButtons();
  virtual void SynchronizeButtons();
  // The child that has the focus, -1 for none.
  rtl::Integer FocusedButton();

 protected:
  void Initialize() override;
  void Destruct() override;
  void CreateHandle() override;
  // The children follow the group's cursor and enabled state.
  void CursorChanged() override { SynchronizeButtons(); }
  void EnabledChanged() override;

 private:
  void ButtonDragDrop(rtl::TObject* Sender, rtl::TObject* Source, rtl::Integer X, rtl::Integer Y);
  void ButtonDragOver(rtl::TObject* Sender, rtl::TObject* Source, rtl::Integer X, rtl::Integer Y,
                      gui::TDragState State, bool& Accept);
  void ButtonMouseWheel(rtl::TObject*, gui::TShiftState, rtl::Integer, TPoint, bool& Handled) { Handled = false; }
  void ButtonKeyDown(rtl::TObject*, rtl::Word& Key, gui::TShiftState Shift) { KeyDown(Key, Shift); }
  void ButtonKeyPress(rtl::TObject*, char& Key) { KeyPress(Key); }
  void ButtonKeyUp(rtl::TObject*, rtl::Word& Key, gui::TShiftState Shift) { KeyUp(Key, Shift); }
  void ButtonMouseDown(rtl::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X,
                       rtl::Integer Y);
  void ButtonMouseMove(rtl::TObject* Sender, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y);
  void ButtonMouseUp(rtl::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X,
                     rtl::Integer Y);

  std::vector<gui::TWinControl*> FInternalButtons;
  void MakeButton();
  void FreeButton(gui::TWinControl* AButton);
  bool FSynchronizing = false;
};

void InitializecxGroupBox();

}  // namespace editors
