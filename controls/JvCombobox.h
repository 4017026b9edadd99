// The library's combo box: a flat look, a read-only mode, a placeholder
// shown while it is empty and unfocused, a wider drop-down list, control
// over when owner-drawn items are measured, and a provider mode in which
// the items come from an item data provider through a data consumer.
#pragma once

#include <string>

#include "controls/JvDataProvider.h"
#include "controls/JvExControls.h"

namespace controls {

enum TJvComboBoxMeasureStyle : uint8_t { cmsStandard, cmsAfterCreate, cmsBeforeDraw };
const rtl::TTypeInfo* TypeInfoOf(TJvComboBoxMeasureStyle);

class TJvCustomComboBox;
class TJvMaxPixel;

// The item strings: answer from a private list while the provider mode
// parks the items there, from the window otherwise.
class TJvComboBoxStrings : public gui::TCustomComboBoxStrings {
  RTL_DECLARE_CLASS(TJvComboBoxStrings, gui::TCustomComboBoxStrings)
 public:
  Integer Add(const std::string& S) override;
  void Clear() override;
  void Delete(Integer Index) override;
  Integer IndexOf(const std::string& S) override;
  void Insert(Integer Index, const std::string& S) override;
  virtual void MoveItemsToList();
  virtual void MoveItemsToWindow();
  bool UseInternal() const noexcept { return FUseInternal; }
  Integer DestroyCount = 0;

 protected:
  void Construct() override;
  void Destruct() override;
  std::string Get(Integer Index) override;
  Integer GetCount() override;
  rtl::TObject* GetObject(Integer Index) override;
  void PutObject(Integer Index, rtl::TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

 private:
  TJvCustomComboBox* Combo() const;
  bool Loading() const;
  void LeaveProviderMode();
  rtl::TStringList* FInternalList = nullptr;
  bool FUseInternal = false;
  bool FUpdating = false;
};

class TJvCustomComboBox : public TJvExCustomComboBox {
  RTL_DECLARE_CLASS(TJvCustomComboBox, TJvExCustomComboBox)
 public:
  explicit TJvCustomComboBox(rtl::TComponent* AOwner) : TJvExCustomComboBox(AOwner) {}

  bool Flat() const { return !Ctl3D(); }
  void SetFlat(bool Value) { SetCtl3D(!Value); }
  bool ParentFlat() const { return ParentCtl3D(); }
  void SetParentFlat(bool Value) { SetParentCtl3D(Value); }
  bool IsFlatStored() const { return !ParentCtl3D(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  const std::string& EmptyValue() const { return FEmptyValue; }
  void SetEmptyValue(const std::string& Value);
  gui::TColor EmptyFontColor() const { return FEmptyFontColor; }
  void SetEmptyFontColor(gui::TColor Value) { FEmptyFontColor = Value; }
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer Value);
  TJvComboBoxMeasureStyle MeasureStyle() const { return FMeasureStyle; }
  void SetMeasureStyle(TJvComboBoxMeasureStyle Value);
  void SetItemHeight(Integer Value) override;
  TJvMaxPixel* MaxPixel() const { return FMaxPixel; }
  void SetMaxPixel(TJvMaxPixel* Value);
  TJvDataConsumer* Provider() const { return FConsumer; }
  void SetProvider(TJvDataConsumer*) {}
  bool IsProviderMode() const noexcept { return FProviderMode; }
  bool IsEmptyValueShown() const noexcept { return FIsEmptyValue; }
  // ItemIndex as streamed: kept while loading, applied once the items are.
  Integer StreamedItemIndex() { return ItemIndex(); }
  void SetStreamedItemIndex(Integer Value);

  // Empty while the placeholder shows.
  virtual std::string ReadText();
  virtual void WriteText(const std::string& Value);
  std::string Text() { return ReadText(); }
  void SetText(const std::string& Value) { WriteText(Value); }
  virtual std::string ItemText(Integer Index);
  // The item search of the window's find requests in provider mode: each
  // item once, from Start + 1 on and round; a Start outside the list
  // searches from the first item.
  Integer FindItemText(Integer Start, const std::string& Text, bool Exact);
  void MeasureAllItems();

  void Loaded() override;
  void WndProc(rtl::TMessage& Message) override;
  void Dispatch(rtl::TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  const rtl::TClassInfo* GetItemsClass() override { return &TJvComboBoxStrings::StaticClass(); }
  Integer GetCount() override;
  void CreateParams(gui::TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  void DrawItem(Integer Index, gui::TRect Rect, gui::TOwnerDrawState State) override;
  void MeasureItem(Integer Index, Integer& Height) override;
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(char& Key) override;
  void EditWndProc(rtl::TMessage& Message) override;
  virtual void HideEmptyValue();
  virtual void ShowEmptyValue();
  virtual void MeasureOneItem(Integer Index, Integer& Height);
  std::string GetText() override;

 private:
  friend class TJvComboBoxStrings;
  bool SwallowedWhileReadOnly(rtl::TMessage& Message);
  // The placeholder is no longer shown: the font's colour is given back,
  // the window's text left as it is.
  void DropEmptyValue();
  void ConsumerChanged(TJvDataConsumer* Consumer, TJvConsumerChangeReason Reason);
  void ViewListCreated(TJvDataConsumer* Consumer, TJvDataConsumerAggregatedObject* Extension);
  // A changed pixel limit cuts the typed text (not in a drop-down list).
  void ApplyMaxPixel(rtl::TObject* Sender);
  // The consumer's view, or none. Not counted: the view goes with the
  // consumer, which a handler may free with the box while it is in hand.
  IJvDataConsumerView* View();
  void SyncWindowItemCount();
  IPtr<IJvDataItem> RowItem(Integer Row);

  TJvDataConsumer* FConsumer = nullptr;
  TJvMaxPixel* FMaxPixel = nullptr;
  bool FProviderMode = false, FProviderSwitching = false, FIsFixedHeight = true;
  bool FReadOnly = false;
  std::string FEmptyValue;
  gui::TColor FEmptyFontColor = gui::clGrayText;
  bool FIsEmptyValue = false;
  bool FWritingEmptyValue = false;  // the box writes or clears the placeholder
  gui::TColor FOldFontColor = gui::clWindowText;
  Integer FDropDownWidth = 0;
  TJvComboBoxMeasureStyle FMeasureStyle = cmsStandard;
  Integer FLastSetItemHeight = 0;
  Integer FPendingItemIndex = -2;  // -2: none
  bool FClearOnDestroy = false;
};

class TJvComboBox : public TJvCustomComboBox {
  RTL_DECLARE_CLASS(TJvComboBox, TJvCustomComboBox)
 public:
  using TJvCustomComboBox::TJvCustomComboBox;
};

void InitializeJvCombobox();
void FinalizeJvCombobox();

}  // namespace controls
