// The framework's standard controls over the standard window classes:
// labels (drawn by the framework, no window), edits, push buttons, check
// boxes, radio buttons, list boxes and combo boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/rtl/Strings.h"

namespace gui {

// Declares the controls as thin objects over standard windows: a control keeps its settings in
// fields whose defaults stand here, so most can be set before a window exists. CreateParams and
// CreateWnd are the hooks that carry those fields into a new window, and messages come back
// through the Dispatch overrides. List boxes and combo boxes reach their items through
// TItemWindowStrings, whose descendants name the control, its fallback list and the message
// numbers to use. Where a TCustom base exists, the class without that prefix adds only a class
// identity of its own.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
using TLeftRight = TAlignment;
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
// The order is part of the contract: the values 0, 1 and 2 equal Windows' BST_UNCHECKED,
// BST_CHECKED and BST_INDETERMINATE, and TCustomCheckBox sends its state unconverted as the wParam
// of BM_SETCHECK. Reordering them would show the wrong mark.
enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
// Member n stands for bit n of the ODS_ flags that Windows puts in itemState. For example
// odFocused is 4 and ODS_FOCUS is 0x0010, while odComboBoxEdit is 12 and ODS_COMBOBOXEDIT is
// 0x1000. The two reserved members fill bits 10 and 11; without them odComboBoxEdit would slip to
// bit 10.
enum TOwnerDrawStateItem : uint8_t {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = rtl::Set<TOwnerDrawStateItem>;

// These overloads are chosen by the static type of the argument, so generic code can get the type
// information of an enumeration by passing a value of it. A new enumeration that needs type
// information needs an overload of its own.
const rtl::TTypeInfo* TypeInfoOf(TAlignment);
const rtl::TTypeInfo* TypeInfoOf(TTextLayout);
const rtl::TTypeInfo* TypeInfoOf(TEditCharCase);
const rtl::TTypeInfo* TypeInfoOf(TCheckBoxState);
const rtl::TTypeInfo* TypeInfoOf(TComboBoxStyle);
const rtl::TTypeInfo* TypeInfoOf(TListBoxStyle);
const rtl::TTypeInfo* TypeInfoOf(TOwnerDrawStateItem);
// The set is a different type from its element, so it has its own overload beside the one for
// TOwnerDrawStateItem.
const rtl::TTypeInfo* TypeInfoOf(TOwnerDrawState);
// The owner-draw states of a DRAWITEMSTRUCT's itemState.
TOwnerDrawState OwnerDrawStateOf(win::UINT itemState);

// Scroll bars (their direction is in Controls.h): what a scroll did, and the
// event that may change the position it reached.
enum TScrollCode : uint8_t {
  // The values run from 0 to 8 in the order of Windows' SB_ codes, from SB_LINEUP to SB_ENDSCROLL:
  // scPosition is 4 like SB_THUMBPOSITION and scTrack is 5 like SB_THUMBTRACK. Keep the order if
  // members are ever added.
  scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll
};
using TScrollBarInc = int16_t;  // 1 to 32767
using TScrollEvent = rtl::TMethod<TObject*, TScrollCode, Integer&>;

using TDrawItemEvent = rtl::TMethod<TWinControl*, Integer, TRect, TOwnerDrawState>;
using TMeasureItemEvent = rtl::TMethod<TWinControl*, Integer, Integer&>;

// ------------------------------------------------------------------- labels

class TCustomLabel : public TGraphicControl {
  // As a graphic control the label has no handle to send messages to. What it shows comes from
  // Paint, and measuring and drawing share DoDrawText, so a descendant that overrides that one
  // method changes both alike.
  RTL_DECLARE_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // There is no field for this: it is the inverse of csOpaque in the control style, so the
  // property and the style flag cannot disagree. Code that assigns FControlStyle as a whole
  // therefore also changes Transparent.
  bool Transparent() const { return !FControlStyle.Contains(csOpaque); }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  virtual void AdjustBounds();
  // Draws the caption with DrawText's flags (DT_CALCRECT measures).
  virtual void DoDrawText(TRect& Rect, Integer Flags);
  void Loaded() override;

 private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  // This is a plain pointer to another control, which the label does not own. It must be null or
  // point to a living control, so it has to be cleared before the other control is gone.
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  RTL_DECLARE_CLASS(TLabel, TCustomLabel)
 public:
  using TCustomLabel::TCustomLabel;
};

// -------------------------------------------------------------------- edits

class TCustomEdit : public TWinControl {
  RTL_DECLARE_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* AOwner);

  bool AutoSelect() const { return FAutoSelect; }
  // This only stores the flag and touches no window; the new value counts the next time the flag
  // is read.
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  // Kept and streamed; text is never converted through an OEM code page
  // here.
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value) { FOEMConvert = Value; }
  bool Modified();
  void SetModified(bool Value);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // The selection is given as a start and a length, whereas the Windows edit messages use a start
  // and an end. A start of 3 with a length of 4 covers the characters 3 to 6, which is the pair 3
  // and 7 for EM_SETSEL. These getters are not const, unlike the ones that merely return a field.
  Integer SelStart();
  void SetSelStart(Integer Value);
  Integer SelLength();
  void SetSelLength(Integer Value);
  std::string SelText();
  void SetSelText(const std::string& Value);
  bool CanUndo();

  void Clear();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  void SelectAll();

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void Change();
  void DoEnter() override;
  void AdjustHeight();

 private:
  bool FAutoSelect = true;
  bool FAutoSize = true;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  // Zero is also what EM_LIMITTEXT takes to mean the largest text the edit window can hold, so the
  // default sets no limit of its own.
  Integer FMaxLength = 0;
  bool FOEMConvert = false;
  // An edit window has a modify flag of its own, which is lost when the window is destroyed. This
  // field belongs to the object and so outlives the window.
  bool FModified = false;
  // Zero is the value for which EM_SETPASSWORDCHAR shows the typed characters themselves, so the
  // default masks nothing.
  char FPasswordChar = 0;
  bool FReadOnly = false;
  TAlignment FAlignment = taLeftJustify;
  bool FCreating = false;
  TNotifyEvent FOnChange;
};

class TEdit : public TCustomEdit {
  RTL_DECLARE_CLASS(TEdit, TCustomEdit)
 public:
  using TCustomEdit::TCustomEdit;
};

// ------------------------------------------------------------------ buttons

class TButtonControl : public TWinControl {
  // The public Checked pair is not virtual and leads to the protected virtual GetChecked and
  // SetCheckedValue. Descendants override those two, and callers holding a TButtonControl still
  // reach the right state.
  RTL_DECLARE_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* AOwner);
  bool Checked() { return GetChecked(); }
  void SetChecked(bool Value) { SetCheckedValue(Value); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  void Dispatch(TMessage& Message) override;

 protected:
  // The defaults suit a button without a checked state: it reads as false, and setting it does
  // nothing. TButton keeps them; check boxes and radio buttons override both.
  virtual bool GetChecked() { return false; }
  virtual void SetCheckedValue(bool) {}
  void CreateParams(TCreateParams& Params) override;
  bool ClicksDisabled() const { return FClicksDisabled; }
  void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }

 private:
  // While this is set, TButton ignores BN_CLICKED, and check boxes and radio buttons still change
  // their state but do not run Click. The base Dispatch sets it while a mouse press moves the
  // focus. A descendant can also set it around a state change that should run no OnClick, and must
  // clear it afterwards.
  bool FClicksDisabled = false;
  bool FWordWrap = false;
};

class TButton : public TButtonControl {
  RTL_DECLARE_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* AOwner);
  bool Cancel() const { return FCancel; }
  // No window needs to know this, so it is only stored. Dispatch reads it when an Escape key
  // arrives as CM_DIALOGKEY.
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  Integer ModalResult() const { return FModalResult; }
  void SetModalResult(Integer Value) { FModalResult = Value; }
  void Click() override;
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Shows the button as the form's default one or not; an owner-drawn
  // descendant draws that itself.
  virtual void SetButtonStyle(bool ADefault);

 private:
  bool FCancel = false;
  bool FDefault = false;
  // Tells whether Enter presses this button at the moment, which can differ from FDefault. It is
  // true for the focused TButton; when the focus is on some other kind of control, it falls back
  // to FDefault. CreateWnd and the CM_FOCUSCHANGED handler keep it up to date.
  bool FActive = false;
  // Click hands this to the form as its modal result, and does so for the default 0 as well.
  Integer FModalResult = 0;
};

class TCustomCheckBox : public TButtonControl {
  RTL_DECLARE_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  // This flag only steers Toggle. SetState(cbGrayed) works without it, and clearing it leaves a
  // box that is already grayed as it is.
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  void Dispatch(TMessage& Message) override;

 protected:
  // A grayed box reads as not checked, so Checked cannot tell it from an unchecked one; use State
  // for that. Setting Checked to false on a grayed box is still a real change to cbUnchecked, and
  // it runs Click.
  bool GetChecked() override { return FState == cbChecked; }
  void SetCheckedValue(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  virtual void Toggle();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  // The side of the caption: only taLeftJustify adds BS_LEFTTEXT. TLeftRight is a mere alias of
  // TAlignment, so the compiler also accepts taCenter, which then gives the same window as
  // taRightJustify.
  TLeftRight FAlignment = taRightJustify;
  bool FAllowGrayed = false;
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  RTL_DECLARE_CLASS(TCheckBox, TCustomCheckBox)
 public:
  using TCustomCheckBox::TCustomCheckBox;
};

// Setting Checked clears the other radio buttons of the same parent; the
// user's click does the same and then runs OnClick.
class TRadioButton : public TButtonControl {
  RTL_DECLARE_CLASS(TRadioButton, TButtonControl)
 public:
  explicit TRadioButton(TComponent* AOwner);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  void Dispatch(TMessage& Message) override;

 protected:
  bool GetChecked() override { return FChecked; }
  void SetCheckedValue(bool Value) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  TLeftRight FAlignment = taRightJustify;
  // The object's own copy of the state, which holds before a window exists and is sent to each new
  // one by CreateWnd. A group is formed by the parent alone, so two independent groups need two
  // parents.
  bool FChecked = false;
};

// ------------------------------------------------- items of list windows

// The message numbers by which a list window's items are counted, read,
// added, removed and found: a list box's LB_* or a combo box's CB_*.
struct TItemMessages {
  // The LB_ and CB_ messages do the same work under different numbers, for example LB_GETCOUNT and
  // CB_GETCOUNT. With the numbers in a table, one implementation serves both controls.
  // SendItemMessage takes a pointer to one of these members and so picks the number from the table
  // of its own control.
  win::UINT GetCount, GetTextLen, GetText, GetItemData, SetItemData, AddString, InsertString, DeleteString,
      FindStringExact;
};

// The items of a list box or a combo box: the control's window's own while
// it exists or can be made, otherwise a list the control keeps for it.
class TItemWindowStrings : public rtl::TStrings {
  // The class holds no items itself. Through the three pure virtual methods a descendant says
  // which control it serves, where the fallback list is and which messages to send, and the common
  // operations are built on these answers.
  RTL_DECLARE_CLASS(TItemWindowStrings, rtl::TStrings)
 public:
  Integer Add(const std::string& S) override;
  void Delete(Integer Index) override;
  Integer IndexOf(const std::string& S) override;
  void Insert(Integer Index, const std::string& S) override;

 protected:
  // The control, the list it keeps while it has no window, and its
  // window's item messages.
  virtual TWinControl* ItemControl() const = 0;
  // The list belongs to the control and not to this object, and it can be null, as the controls'
  // FSaveItems fields start out that way.
  virtual rtl::TStringList* SavedItems() const = 0;
  virtual const TItemMessages& ItemMessages() const = 0;
  bool HasItemWindow() const;
  // One of the item messages to the control's window (made on demand);
  // raises when the control's handlers freed it meanwhile.
  win::LRESULT SendItemMessage(win::UINT TItemMessages::*Msg, win::WPARAM WParam, win::LPARAM LParam);
  std::string Get(Integer Index) override;
  Integer GetCount() override;
  TObject* GetObject(Integer Index) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;
};

// --------------------------------------------------------------- list boxes

class TCustomListBox;

class TListBoxStrings : public TItemWindowStrings {
  RTL_DECLARE_CLASS(TListBoxStrings, TItemWindowStrings)
 public:
  // The link back to the control, null until it is set. ItemControl and SavedItems have nothing
  // else to find the list box by, so it must be set before the items are used.
  TCustomListBox* ListBox = nullptr;
  void Clear() override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;

 protected:
  TWinControl* ItemControl() const override;
  rtl::TStringList* SavedItems() const override;
  const TItemMessages& ItemMessages() const override;
  // Items of the virtual styles have their text from OnData.
  std::string Get(Integer Index) override;
  // Keeps the item's selection.
  void Put(Integer Index, const std::string& S) override;
};

using TLBGetDataEvent = rtl::TMethod<TWinControl*, Integer, std::string&>;

class TCustomListBox : public TWinControl {
  RTL_DECLARE_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* AOwner);

  rtl::TStrings* Items() const { return FItems; }
  // FItems goes on pointing to the same list object; Value is only passed to its Assign. A pointer
  // got earlier from Items() therefore stays good, and the list box does not take over Value.
  void SetItems(rtl::TStrings* Value) { FItems->Assign(Value); }
  Integer ItemIndex();
  void SetItemIndex(Integer Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value);
  bool Selected(Integer Index);
  void SetSelected(Integer Index, bool Value);
  Integer SelCount();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  Integer ItemHeight();
  virtual void SetItemHeight(Integer Value);
  Integer TopIndex();
  void SetTopIndex(Integer Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  // Items of the virtual styles: only a count; OnData gives their text.
  Integer Count();
  void SetCount(Integer Value);
  TCanvas* Canvas() const { return FCanvas; }

  void Clear();
  void ClearSelection();
  void SelectAll();
  Integer ItemAtPos(const TPoint& Pos, bool Existing);
  TRect ItemRect(Integer Index);

  TDrawItemEvent OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TDrawItemEvent& Value) { FOnDrawItem = Value; }
  TMeasureItemEvent OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(const TMeasureItemEvent& Value) { FOnMeasureItem = Value; }
  TLBGetDataEvent OnData() const { return FOnData; }
  void SetOnData(const TLBGetDataEvent& Value) { FOnData = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // The parameters match the draw callback of DrawOwnerItem in StdCtrlsInternal.h, which first
  // puts the canvas on the item's DC in the control's font and colours. An override can thus draw
  // on Canvas() without preparing it.
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  // Height is passed by reference, so it carries a height in and the chosen one out; an override
  // that leaves it alone accepts the height it was given.
  virtual void MeasureItem(Integer Index, Integer& Height);
  std::string GetItemText(Integer Index);
  // Lets the items object reach the private fields here, such as the list kept while there is no
  // window.
  friend class TListBoxStrings;

 private:
  rtl::TStrings* FItems = nullptr;
  rtl::TStringList* FSaveItems = nullptr;  // while the window is gone
  // The value -1 means that no item is selected, as with LB_ERR, the answer of LB_GETCURSEL when
  // nothing is.
  Integer FSaveIndex = -1;
  Integer FSaveTopIndex = 0;
  // A single saved index cannot describe a multiple selection, so that takes a list of flags.
  std::vector<bool> FSaveSelected;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  TListBoxStyle FStyle = lbStandard;
  Integer FItemHeight = 16;
  bool FIntegralHeight = false;
  TBorderStyle FBorderStyle = bsSingle;
  bool FAutoComplete = true;
  Integer FCount = 0;
  TCanvas* FCanvas = nullptr;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
  TLBGetDataEvent FOnData;
};

class TListBox : public TCustomListBox {
  RTL_DECLARE_CLASS(TListBox, TCustomListBox)
 public:
  using TCustomListBox::TCustomListBox;
};

// -------------------------------------------------------------- combo boxes

class TCustomComboBox;

class TCustomComboBoxStrings : public TItemWindowStrings {
  RTL_DECLARE_CLASS(TCustomComboBoxStrings, TItemWindowStrings)
 public:
  TCustomComboBox* ComboBox = nullptr;
  // The edit part keeps what was typed.
  void Clear() override;

 protected:
  // Only the control, the list and the messages differ from the base here. Unlike the list box,
  // the combo box has no virtual styles, so the text of an item needs no override of Get.
  TWinControl* ItemControl() const override;
  rtl::TStringList* SavedItems() const override;
  const TItemMessages& ItemMessages() const override;
};

class TCustomComboBox : public TWinControl {
  RTL_DECLARE_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* AOwner);

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  rtl::TStrings* Items() const { return FItems; }
  void SetItems(rtl::TStrings* Value) { FItems->Assign(Value); }
  Integer ItemIndex();
  void SetItemIndex(Integer Value);
  Integer ItemHeight();
  virtual void SetItemHeight(Integer Value);
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  bool DroppedDown();
  void SetDroppedDown(bool Value);
  // The selection lies in the edit part of the combo box. A Windows drop-down list, as in
  // csDropDownList, has no edit part and so no text selection.
  Integer SelStart();
  void SetSelStart(Integer Value);
  Integer SelLength();
  void SetSelLength(Integer Value);
  // Both handles are null until the combo box has a window with these parts. The parts are
  // destroyed with the combo window, so do not keep a handle across anything that recreates it.
  win::HWND EditHandle() const { return FEditHandle; }
  win::HWND ListHandle() const { return FListHandle; }
  TCanvas* Canvas() const { return FCanvas; }
  void Clear();
  void SelectAll();

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  TNotifyEvent OnSelect() const { return FOnSelect; }
  void SetOnSelect(const TNotifyEvent& Value) { FOnSelect = Value; }
  TNotifyEvent OnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(const TNotifyEvent& Value) { FOnDropDown = Value; }
  TNotifyEvent OnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(const TNotifyEvent& Value) { FOnCloseUp = Value; }
  TDrawItemEvent OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TDrawItemEvent& Value) { FOnDrawItem = Value; }
  TMeasureItemEvent OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(const TMeasureItemEvent& Value) { FOnMeasureItem = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  // A virtual call made in a C++ base constructor does not reach a descendant's override. Work
  // that depends on GetItemsClass therefore belongs in a step like this one and not in the
  // constructor.
  void Construct() override;
  void Destruct() override;
  // The class of the Items list; descendants may keep their items elsewhere.
  virtual const rtl::TClassInfo* GetItemsClass();
  // This reads through FItems, so it must not be called before the list exists. A descendant that
  // keeps its items elsewhere overrides it to give its own count.
  virtual Integer GetCount() { return FItems->Count(); }
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  // The edit child's messages pass here first, so the combo box's key
  // events and its descendants see them.
  virtual void EditWndProc(TMessage& Message);
  friend class TCustomComboBoxStrings;

 private:
  void AutoCompleteText(char Key);

  TComboBoxStyle FStyle = csDropDown;
  rtl::TStrings* FItems = nullptr;
  rtl::TStringList* FSaveItems = nullptr;
  Integer FSaveIndex = -1;
  Integer FItemHeight = 0;
  Integer FDropDownCount = 8;
  bool FSorted = false;
  TEditCharCase FCharCase = ecNormal;
  bool FAutoComplete = true;
  Integer FMaxLength = 0;
  win::HWND FEditHandle = nullptr;
  win::HWND FListHandle = nullptr;
  // Subclassing a window takes two procedures, the one it had and the one put in its place, and
  // both must stay valid as long as the edit window uses them. Messages that the combo box does
  // not consume have to go on to the former one, or the edit part would neither type nor paint.
  win::WNDPROC FDefEditProc = nullptr;
  win::WNDPROC FEditInstance = nullptr;
  TCanvas* FCanvas = nullptr;
  TNotifyEvent FOnChange, FOnSelect, FOnDropDown, FOnCloseUp;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TComboBox : public TCustomComboBox {
  RTL_DECLARE_CLASS(TComboBox, TCustomComboBox)
 public:
  using TCustomComboBox::TCustomComboBox;
};

void InitializeStdCtrls();

}  // namespace gui
