// The common controls under the framework: TStatusBar (panels, simple
// mode, size grip, AutoHint), the tab control and the page control with
// its sheets, the up-down and the track bar, thin list and tree views, and
// the tool bar with its buttons and their custom-draw events. Each puts
// its window class ("msctls_statusbar32", "SysTabControl32", ...) under a
// framework control, keeps its state while the window does not exist, and
// turns the window's notifications into events.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Collection.h"

namespace win {
struct TREEITEM;
}

namespace gui {

class TCustomImageList;
class TChangeLink;
class TPopupMenu;

class TStatusBar;

enum TStatusPanelStyle : uint8_t { psText, psOwnerDraw };
enum TStatusPanelBevel : uint8_t { pbNone, pbLowered, pbRaised };
const rtl::TTypeInfo* TypeInfoOf(TStatusPanelStyle);
const rtl::TTypeInfo* TypeInfoOf(TStatusPanelBevel);

// One part of a status bar, held as plain values. It sends nothing itself: a setter that finds a
// new value calls Changed, and the collection then has the bar send its panels to the window
// again. Setting the value already held does nothing.
class TStatusPanel : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TStatusPanel, rtl::TCollectionItem)
 public:
  explicit TStatusPanel(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}
  // Copies the five values of another panel and leaves this one in its own collection; a source of
  // some other class goes to the base class.
  void Assign(rtl::TPersistent* Source) override;
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  // The bar the panel belongs to (nullptr outside one).
  TStatusBar* StatusBar() const;

 protected:
  std::string GetDisplayName() override;

 private:
  std::string FText;
  // In pixels; not used for the last panel, which runs to the end of the bar.
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
};

// The ordered panels of one bar. A change to an item comes to Update, which ignores the item named
// and refreshes the whole bar, because moving one edge shifts those after it.
class TStatusPanels : public rtl::TCollection {
  RTL_DECLARE_CLASS(TStatusPanels, rtl::TCollection)
 public:
  // ItemClass must be TStatusPanel or a class derived from it, since Add and Items cast to
  // TStatusPanel without a check.
  TStatusPanels(TStatusBar* StatusBar, rtl::TCollectionItemClass ItemClass)
      : rtl::TCollection(ItemClass), FStatusBar(StatusBar) {}
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(rtl::TCollection::Add()); }
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(rtl::TCollection::Items(Index)); }
  TStatusBar* StatusBar() const { return FStatusBar; }

 protected:
  rtl::TPersistent* GetOwner() override;
  void Update(rtl::TCollectionItem* Item) override;

 private:
  // The bar owns this collection and frees it in Destruct; the pointer back is set once, and lets
  // Update and TStatusPanel::StatusBar find the bar.
  TStatusBar* FStatusBar;
};

using TStatusPanelClass = const rtl::TClassInfo*;
// Paints an owner-drawn panel (Style psOwnerDraw) on the bar's Canvas.
using TDrawPanelEvent = rtl::TMethod<TStatusBar*, TStatusPanel*, const TRect&>;

// A status bar that shows either its panels or, with SimplePanel, one line of text. The fields are
// the lasting record and the window a copy of them: setters act on the window if there is one, and
// CreateWnd sends the state when it is made.
class TStatusBar : public TWinControl {
  RTL_DECLARE_CLASS(TStatusBar, TWinControl)
 public:
  explicit TStatusBar(rtl::TComponent* AOwner) : TWinControl(AOwner) {}

  TStatusPanels* Panels() const { return FPanels; }
  // Copies into the bar's own collection, which stays the same object; the caller keeps Value.
  void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& Value);
  bool SizeGrip() const { return FSizeGrip; }
  // Remakes an existing window, as the grip is chosen by a creation style, so a window handle
  // noted before the call is no longer good.
  void SetSizeGrip(bool Value);
  bool AutoHint() const { return FAutoHint; }
  // Looked at when a hint action arrives, so there is no window to inform.
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  TNotifyEvent OnHint() const { return FOnHint; }
  void SetOnHint(const TNotifyEvent& Value) { FOnHint = Value; }
  TDrawPanelEvent OnDrawPanel() const { return FOnDrawPanel; }
  void SetOnDrawPanel(const TDrawPanelEvent& Value) { FOnDrawPanel = Value; }
  // Where owner-drawn panels are painted: its handle is the DC of the
  // panel being drawn, and none otherwise.
  TCanvas* Canvas() const { return FCanvas; }

  // A hint action with AutoHint (and no OnHint taking it) shows its hint in
  // the simple text, or in the first panel.
  bool ExecuteAction(TBasicAction* Action) override;
  // Whether OnHint took the hint.
  virtual bool DoHint();
  // Gives the window the panels' parts and texts again.
  void UpdatePanels();
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The class of the bar's panels.
  virtual TStatusPanelClass GetPanelClass();
  // An owner-drawn panel: OnDrawPanel, when assigned.
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

 private:
  void UpdateSimpleText();
  void CNDrawItem(TMessage& Message);
  TCanvas* FCanvas = nullptr;
  TDrawPanelEvent FOnDrawPanel;
  TStatusPanels* FPanels = nullptr;
  bool FSimplePanel = false;
  std::string FSimpleText;
  bool FSizeGrip = true;
  bool FAutoHint = false;
  TNotifyEvent FOnHint;
};

// ------------------------------------------------------------ tab control

enum TTabPosition : uint8_t { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle : uint8_t { tsTabs, tsButtons, tsFlatButtons };
const rtl::TTypeInfo* TypeInfoOf(TTabPosition);
const rtl::TTypeInfo* TypeInfoOf(TTabStyle);

using TTabChangingEvent = rtl::TMethod<TObject*, bool&>;
using TDrawTabEvent = rtl::TMethod<class TCustomTabControl*, Integer, const TRect&, bool>;
using TTabGetImageEvent = rtl::TMethod<TObject*, Integer, Integer&>;

// The tabs of a tab control: a tab control's labels and their objects.
class TCustomTabControl : public TWinControl {
  // Base of the tab and the page control. TabCaptions and GetImageIndex, both virtual, say what to
  // show, so a descendant decides where labels and images come from while the window handling
  // stays here.
  RTL_DECLARE_CLASS(TCustomTabControl, TWinControl)
 public:
  explicit TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {}

  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  bool RaggedRight() const { return FRaggedRight; }
  void SetRaggedRight(bool Value);
  bool ScrollOpposite() const { return FScrollOpposite; }
  void SetScrollOpposite(bool Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  // Tab sizes are 16-bit, as the native message packs width and height into one value; an Integer
  // above 32767 does not fit.
  rtl::SmallInt TabHeight() const { return FTabHeight; }
  void SetTabHeight(rtl::SmallInt Value);
  rtl::SmallInt TabWidth() const { return FTabWidth; }
  void SetTabWidth(rtl::SmallInt Value);
  // The tab chosen; -1 for none.
  Integer TabIndex();
  void SetTabIndex(Integer Value);
  TTabChangingEvent OnChanging() const { return FOnChanging; }
  void SetOnChanging(const TTabChangingEvent& Value) { FOnChanging = Value; }
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  TDrawTabEvent OnDrawTab() const { return FOnDrawTab; }
  void SetOnDrawTab(const TDrawTabEvent& Value) { FOnDrawTab = Value; }
  TTabGetImageEvent OnGetImageIndex() const { return FOnGetImageIndex; }
  void SetOnGetImageIndex(const TTabGetImageEvent& Value) { FOnGetImageIndex = Value; }

  // The area inside the frame, where the tabs' contents go.
  TRect DisplayRect();
  // The tab at a client point, -1 for none; a tab's rectangle.
  Integer IndexOfTabAt(Integer X, Integer Y);
  TRect TabRect(Integer Index);
  Integer RowCount();
  // Ctrl+Tab: the next tab (the previous one with Shift).
  virtual void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  TCanvas* Canvas() const { return FCanvas; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void AdjustClientRect(TRect& Rect) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  // The labels the window shows; a page control's come from its pages.
  virtual std::vector<std::string> TabCaptions();
  // TabIndex counts the tabs in the window. In a page control with a hidden sheet that need not be
  // the sheet's PageIndex, so an override has to translate it first.
  virtual Integer GetImageIndex(Integer TabIndex);
  virtual bool CanChange();
  virtual void Change();
  virtual void DrawTab(Integer TabIndex, const TRect& Rect, bool Active);
  // Gives the window the labels, images and sizes again.
  void UpdateTabs();
  void TabsChanged();
  Integer FTabIndexSaved = -1;  // while the window does not exist
  // A count, not a flag, so an outer run that noted its value sees a nested run even when that has
  // already ended.
  unsigned FTabUpdates = 0;     // UpdateTabs begun, so one knows another ran inside it

 private:
  void ImageListChange(TObject* Sender);
  void CNNotify(TMessage& Message);
  void CNDrawItem(TMessage& Message);
  void CMDialogKey(TCMDialogKey& Message);
  bool FHotTrack = false, FMultiLine = false, FOwnerDraw = false, FRaggedRight = false, FScrollOpposite = false;
  TTabStyle FStyle = tsTabs;
  TTabPosition FTabPosition = tpTop;
  rtl::SmallInt FTabHeight = 0, FTabWidth = 0;
  // Not owned: the list is a component of its own, and Notification is how the control learns that
  // it is being freed.
  TCustomImageList* FImages = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  TCanvas* FCanvas = nullptr;
  TTabChangingEvent FOnChanging;
  TNotifyEvent FOnChange;
  TDrawTabEvent FOnDrawTab;
  TTabGetImageEvent FOnGetImageIndex;
};

// A tab control whose labels are a string list. It has no pages: what the area inside shows is up
// to the handler of OnChange.
class TTabControl : public TCustomTabControl {
  RTL_DECLARE_CLASS(TTabControl, TCustomTabControl)
 public:
  explicit TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}
  rtl::TStrings* Tabs() const { return FTabs; }
  void SetTabs(rtl::TStrings* Value) { FTabs->Assign(Value); }

 protected:
  void Construct() override;
  void Destruct() override;
  std::vector<std::string> TabCaptions() override;

 private:
  // Edits made through Tabs() go straight to the list and pass no setter of the control, so this
  // handler is what hears of them.
  void TabsListChanged(TObject* Sender);
  rtl::TStrings* FTabs = nullptr;
};

class TPageControl;

// A page of a page control: its label is its Caption; it shows while it
// is the active page.
class TTabSheet : public TWinControl {
  // A sheet and its page control refer to each other, through FPageControl here and FPages there.
  // Joining and leaving have to change both sides, or one keeps a pointer to the other after it is
  // gone.
  RTL_DECLARE_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  bool TabVisible() const { return FTabVisible; }
  // A hidden sheet remains one of the pages and just loses its tab. With three pages and the
  // middle one hidden, PageIndex gives 0, 1, 2 and TabIndex 0, -1, 1.
  void SetTabVisible(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value) { FHighlighted = Value; }
  // Its place among the pages, and among the visible tabs (-1 hidden).
  Integer PageIndex() const;
  void SetPageIndex(Integer Value);
  Integer TabIndex() const;
  TNotifyEvent OnShow() const { return FOnShow; }
  void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }
  TNotifyEvent OnHide() const { return FOnHide; }
  void SetOnHide(const TNotifyEvent& Value) { FOnHide = Value; }
  // Set to a page control (while reading: the parent it is read into), the
  // sheet becomes one of its pages.
  void SetParent(TWinControl* AParent) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  // Virtual points at which a derived sheet can act when it is shown or hidden; the page control
  // can call them as a friend.
  virtual void DoShow();
  virtual void DoHide();

 private:
  // The friendship runs both ways: TPageControl grants it too, so the two can keep FPageControl
  // and FPages in step without public methods for it.
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  bool FHighlighted = false;
  // -1 is no place in an image list, so a new sheet has no image.
  Integer FImageIndex = -1;
  TNotifyEvent FOnShow, FOnHide;
};

// A tab control whose tabs stand for sheets. FPages holds the order of the sheets, hidden ones
// included, while the window knows just the visible tabs; PageOfTab leads from a tab back to its
// sheet.
class TPageControl : public TCustomTabControl {
  RTL_DECLARE_CLASS(TPageControl, TCustomTabControl)
 public:
  explicit TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}
  Integer PageCount() const { return Integer(FPages.size()); }
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Page);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value);
  // The page after (before) one, going round; visible tabs only.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  // The default for CheckTabVisible repeats the base class's. C++ takes a default from the static
  // type of the caller's pointer, so unequal ones would make the same call behave differently
  // through TCustomTabControl and TPageControl.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true) override;
  // Makes the page holding the control the active one.
  void ShowControl(TControl* AControl);
  // Children are listed and reordered through overrides because the order of the pages lives in
  // FPages, apart from the parent's own list of child controls.
  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

 protected:
  void Destruct() override;
  void Loaded() override;
  std::vector<std::string> TabCaptions() override;
  Integer GetImageIndex(Integer TabIndex) override;
  void Change() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void ChangeActivePage(TTabSheet* Page);
  // Hidden sheets have to be stepped over: with sheets A, B and C and B hidden, tab 1 is C.
  TTabSheet* PageOfTab(Integer TabIndex) const;
  // Bare pointers in page order; erasing one does not free the sheet.
  std::vector<TTabSheet*> FPages;
  // Null while no page is active. Removing the sheet it names has to change it too, as nothing
  // clears a bare pointer by itself.
  TTabSheet* FActivePage = nullptr;
};

// ---------------------------------------------------------------- up-down

enum TUDAlignButton : uint8_t { udLeft, udRight };
enum TUDOrientation : uint8_t { udHorizontal, udVertical };
enum TUDBtnType : uint8_t { btNext, btPrev };
enum TUpDownDirection : uint8_t { updNone, updUp, updDown };
const rtl::TTypeInfo* TypeInfoOf(TUDAlignButton);
const rtl::TTypeInfo* TypeInfoOf(TUDOrientation);

using TUDClickEvent = rtl::TMethod<TObject*, TUDBtnType>;
using TUDChangingEvent = rtl::TMethod<TObject*, bool&>;
using TUDChangingEventEx = rtl::TMethod<TObject*, bool&, rtl::SmallInt, TUpDownDirection>;

// A pair of arrows that steps a number between Min and Max by Increment, and can show it in the
// control named by Associate. Two questions can come before a step, CanChange and DoCanChange; the
// second also gets the value and the step.
class TUpDown : public TWinControl {
  RTL_DECLARE_CLASS(TUpDown, TWinControl)
 public:
  explicit TUpDown(TComponent* AOwner) : TWinControl(AOwner) {}
  // The control beside it that shows its position.
  TWinControl* Associate() const { return FAssociate; }
  // Not owned; Notification is where the control hears that its partner is being freed.
  void SetAssociate(TWinControl* Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value);
  Integer Increment() const { return FIncrement; }
  // An Integer while the position is 16-bit, so an increment can be larger than the whole range.
  void SetIncrement(Integer Value);
  // Bounds and position are 16-bit and hold -32768 to 32767; a larger number is narrowed at the
  // call, before the setter sees it.
  rtl::SmallInt Min() const { return FMin; }
  void SetMin(rtl::SmallInt Value);
  rtl::SmallInt Max() const { return FMax; }
  void SetMax(rtl::SmallInt Value);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  // The user's clicks move the position in the window, so this is a method with work to do and not
  // an inline read of FPosition.
  rtl::SmallInt Position();
  void SetPosition(rtl::SmallInt Value);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  TUDClickEvent OnClick() const { return FOnClick; }
  void SetOnClick(const TUDClickEvent& Value) { FOnClick = Value; }
  TUDChangingEvent OnChanging() const { return FOnChanging; }
  void SetOnChanging(const TUDChangingEvent& Value) { FOnChanging = Value; }
  TUDChangingEventEx OnChangingEx() const { return FOnChangingEx; }
  void SetOnChangingEx(const TUDChangingEventEx& Value) { FOnChangingEx = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  virtual bool CanChange();
  // Gets the value the step would lead to and the signed step itself: with the position at 10 and
  // an increment of 1, a step up gives 11 and 1.
  virtual bool DoCanChange(rtl::SmallInt NewVal, rtl::SmallInt Delta);
  virtual void Click(TUDBtnType Button);

 private:
  void UpdateWindow();
  TWinControl* FAssociate = nullptr;
  TUDAlignButton FAlignButton = udRight;
  bool FArrowKeys = true, FThousands = true, FWrap = false;
  Integer FIncrement = 1;
  // A new control runs from 0 to 100 and stands at 0. The window has to be told, as its own
  // starting range is different.
  rtl::SmallInt FMin = 0, FMax = 100, FPosition = 0;
  TUDOrientation FOrientation = udVertical;
  TUDClickEvent FOnClick;
  TUDChangingEvent FOnChanging;
  TUDChangingEventEx FOnChangingEx;
};

// ---------------------------------------------------------------- track bar

enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };
enum TTickMark : uint8_t { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle : uint8_t { tsNone, tsAuto, tsManual };
const rtl::TTypeInfo* TypeInfoOf(TTrackBarOrientation);
const rtl::TTypeInfo* TypeInfoOf(TTickMark);
const rtl::TTypeInfo* TypeInfoOf(TTickStyle);

// A slider over the range Min to Max. Values here are full Integers, unlike the 16-bit ones of
// TUpDown. The fields keep range, ticks and selection while there is no window.
class TTrackBar : public TWinControl {
  RTL_DECLARE_CLASS(TTrackBar, TWinControl)
 public:
  explicit TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {}
  Integer Frequency() const { return FFrequency; }
  void SetFrequency(Integer Value);
  Integer LineSize() const { return FLineSize; }
  void SetLineSize(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer SelEnd() const { return FSelEnd; }
  void SetSelEnd(Integer Value);
  Integer SelStart() const { return FSelStart; }
  void SetSelStart(Integer Value);
  bool SliderVisible() const { return FSliderVisible; }
  void SetSliderVisible(bool Value);
  Integer ThumbLength() const { return FThumbLength; }
  void SetThumbLength(Integer Value);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  // A tick at a value, for TickStyle tsManual.
  void SetTick(Integer Value);
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Changed();

 private:
  void UpdateSelection();
  // With these values a line step goes from 0 to 1 and a page step from 0 to 2, so five page steps
  // cross the range of 0 to 10.
  Integer FFrequency = 1, FLineSize = 1, FMax = 10, FMin = 0, FPageSize = 2, FPosition = 0;
  Integer FSelEnd = 0, FSelStart = 0, FThumbLength = 20;
  bool FSliderVisible = true;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
  // The ticks set by hand are held here, as those in the window go when it is remade.
  std::vector<Integer> FTicks;
  TNotifyEvent FOnChange;
};

// --------------------------------------------------------------- list view

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange : uint8_t { ctText, ctImage, ctState };
const rtl::TTypeInfo* TypeInfoOf(TViewStyle);

class TCustomListView;
class TListItems;

// One column of a report view. It reaches its list view through the collection, keeping no pointer
// of its own.
class TListColumn : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TListColumn, rtl::TCollectionItem)
 public:
  explicit TListColumn(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}
  void Assign(rtl::TPersistent* Source) override;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // Not const and not a plain field read: the user can drag a column's edge, after which the
  // window and not FWidth knows the width.
  Integer Width();
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }

 protected:
  std::string GetDisplayName() override;

 private:
  friend class TCustomListView;
  TCustomListView* ListView() const;
  std::string FCaption;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = false;
};

class TListColumns : public rtl::TCollection {
  RTL_DECLARE_CLASS(TListColumns, rtl::TCollection)
 public:
  explicit TListColumns(TCustomListView* AOwner);
  // Add and Items cast without a check and so rely on the constructor naming TListColumn as the
  // item class.
  TListColumn* Add() { return static_cast<TListColumn*>(rtl::TCollection::Add()); }
  TListColumn* Items(Integer Index) const { return static_cast<TListColumn*>(rtl::TCollection::Items(Index)); }
  TCustomListView* Owner() const { return FOwner; }

 protected:
  rtl::TPersistent* GetOwner() override;
  void Update(rtl::TCollectionItem* Item) override;

 private:
  TCustomListView* FOwner;
};

// A row of the list. Caption, sub-items, image and a free pointer are kept here; selection and
// focus have no field and are states of the window's item.
class TListItem : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TListItem, rtl::TPersistent)
 public:
  explicit TListItem(TListItems* AOwner);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  rtl::TStrings* SubItems() const { return FSubItems; }
  void SetSubItems(rtl::TStrings* Value) { FSubItems->Assign(Value); }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  void* Data() const { return FData; }
  // The pointer carries no type, so the item cannot destroy what it points to; the caller keeps
  // that duty.
  void SetData(void* Value) { FData = Value; }
  bool Selected();
  void SetSelected(bool Value);
  bool Focused();
  void SetFocused(bool Value);
  // Not stored: it is the place in the owner's list, so it shifts when an earlier item is inserted
  // or deleted.
  Integer Index() const;
  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  TRect DisplayRect(Integer Code);
  void MakeVisible(bool PartialOK);
  void Delete();

 protected:
  void Destruct() override;

 private:
  friend class TListItems;
  void SubItemsChanged(TObject* Sender);
  TListItems* FOwner;
  std::string FCaption;
  rtl::TStrings* FSubItems = nullptr;
  Integer FImageIndex = -1;
  void* FData = nullptr;
};

// The rows in order, kept whether or not the window exists. It works closely with its view:
// InsertItemWindow and UpdateItem there bring a row to the window, and the friend declarations
// open them to this class.
class TListItems : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TListItems, rtl::TPersistent)
 public:
  explicit TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}
  TListItem* Add();
  TListItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  Integer Count() const { return Integer(FItems.size()); }
  TListItem* Item(Integer Index) const;
  Integer IndexOf(const TListItem* Value) const;
  TCustomListView* Owner() const { return FOwner; }
  // Calls are counted in FUpdateCount and so can nest: after two BeginUpdate calls the first
  // EndUpdate still leaves one open. A BeginUpdate needs its EndUpdate on an early return too.
  void BeginUpdate();
  void EndUpdate();

 protected:
  void Destruct() override;

 private:
  friend class TCustomListView;
  friend class TListItem;
  TCustomListView* FOwner;
  std::vector<TListItem*> FItems;
  Integer FUpdateCount = 0;
};

using TLVChangeEvent = rtl::TMethod<TObject*, TListItem*, TItemChange>;
using TLVSelectItemEvent = rtl::TMethod<TObject*, TListItem*, bool>;
using TLVColumnClickEvent = rtl::TMethod<TObject*, TListColumn*>;

// The list view itself, tying columns and rows to the native window. When the window is remade the
// states of its items go to FSavedStates, because the rows have no fields for them.
class TCustomListView : public TWinControl {
  RTL_DECLARE_CLASS(TCustomListView, TWinControl)
 public:
  explicit TCustomListView(TComponent* AOwner) : TWinControl(AOwner) {}
  TListColumns* Columns() const { return FColumns; }
  void SetColumns(TListColumns* Value) { FColumns->Assign(Value); }
  TListItems* Items() const { return FItems; }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The first chosen item; choosing one chooses only it.
  TListItem* Selected();
  void SetSelected(TListItem* Value);
  TListItem* ItemFocused();
  void SetItemFocused(TListItem* Value);
  Integer ItemIndex();
  void SetItemIndex(Integer Value);
  Integer SelCount();
  TListItem* GetItemAt(Integer X, Integer Y);
  TListItem* TopItem();
  void Scroll(Integer DX, Integer DY);
  TLVChangeEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TLVChangeEvent& Value) { FOnChange = Value; }
  TLVSelectItemEvent OnSelectItem() const { return FOnSelectItem; }
  void SetOnSelectItem(const TLVSelectItemEvent& Value) { FOnSelectItem = Value; }
  TLVColumnClickEvent OnColumnClick() const { return FOnColumnClick; }
  void SetOnColumnClick(const TLVColumnClickEvent& Value) { FOnColumnClick = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The last moment at which the window can still be asked for the item states kept in
  // FSavedStates.
  void DestroyWnd() override;
  // TListItems is a plain TPersistent and no collection, so the rows do not stream the way Columns
  // can; here a component adds data of its own to the stream.
  void DefineProperties(rtl::TFiler* Filer) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  friend class TListItems;
  friend class TListItem;
  friend class TListColumns;
  friend class TListColumn;
  void ImageListChange(TObject* Sender);
  void CNNotify(TMessage& Message);
  void UpdateColumns();
  void UpdateItem(Integer Index);
  void InsertItemWindow(Integer Index);
  // Mask chooses the bits that are touched and State gives their new values: State 2 with Mask 3
  // selects the item (2) and takes the focus (1) from it, leaving other bits alone.
  void SetItemState(Integer Index, win::UINT State, win::UINT Mask);
  win::UINT ItemState(Integer Index, win::UINT Mask);
  TListColumns* FColumns = nullptr;
  TListItems* FItems = nullptr;
  TViewStyle FViewStyle = vsIcon;
  TCustomImageList* FLargeImages = nullptr;
  TCustomImageList* FSmallImages = nullptr;
  // One link serves both image lists, so a change in either ends in ImageListChange.
  TChangeLink* FImageChangeLink = nullptr;
  bool FMultiSelect = false, FRowSelect = false, FGridLines = false, FShowColumnHeaders = true;
  bool FHideSelection = true;
  TBorderStyle FBorderStyle = bsSingle;
  std::vector<win::UINT> FSavedStates;  // item states while the window is remade
  TLVChangeEvent FOnChange;
  TLVSelectItemEvent FOnSelectItem;
  TLVColumnClickEvent FOnColumnClick;
};

// Adds no members: a class name of its own for a list view, with the behaviour in the base class.
class TListView : public TCustomListView {
  RTL_DECLARE_CLASS(TListView, TCustomListView)
 public:
  explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};

// --------------------------------------------------------------- tree view

class TCustomTreeView;
class TTreeNodes;

// A node of the tree, held in memory with its own children; the window's item is a second copy,
// tied to it by FItemId. Nodes can therefore exist, and be changed, before the window does.
class TTreeNode : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTreeNode, rtl::TPersistent)
 public:
  explicit TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  // The image while the node is selected; ImageIndex is for the other times.
  Integer SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(Integer Value);
  bool HasChildren();
  // A flag kept apart from the children there are, so a node can show its button before it is
  // filled, say in OnExpanding.
  void SetHasChildren(bool Value);
  bool Expanded();
  void SetExpanded(bool Value);
  bool Selected();
  void SetSelected(bool Value);
  TTreeNode* Parent() const { return FParent; }
  Integer Count() const { return Integer(FChildren.size()); }
  TTreeNode* Item(Integer Index) const;
  // No field holds the index or the level; they follow from the sibling list and the chain of
  // parents, so both cost a walk.
  Integer Index() const;
  Integer Level() const;
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The node after this one in the whole tree, depth first.
  TTreeNode* GetNext() const;
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  void MakeVisible();
  TRect DisplayRect(bool TextOnly);
  void Delete();
  // Null until the node has an item in a window; a handle from an earlier window must not be used
  // on a new one.
  win::TREEITEM* ItemId() const { return FItemId; }
  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;

 protected:
  void Destruct() override;

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  void UpdateItem(win::UINT Mask);
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;
  std::string FText;
  void* FData = nullptr;
  Integer FImageIndex = -1, FSelectedIndex = -1;
  bool FHasChildren = false;
  bool FExpanded = false;  // kept while the window does not exist
  win::TREEITEM* FItemId = nullptr;
};

// Keeper of the tree's top level. Just the roots are listed here; deeper nodes hang in their
// parents' FChildren, which is why the list to change is found through SiblingsOf.
class TTreeNodes : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TTreeNodes, rtl::TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}
  // A node after the last sibling of Sibling (at the top level for null).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
  TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& S);
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S);
  // A node just before Sibling.
  TTreeNode* Insert(TTreeNode* Sibling, const std::string& S);
  void Delete(TTreeNode* Node);
  void Clear();
  // Every node, depth first.
  Integer Count() const;
  // There is no flat list, so Count and Item have to walk the tree. With root A holding A1 and A2,
  // then root B, Item gives A, A1, A2, B for 0 to 3. To visit the whole tree, GetNext avoids
  // starting over for each index.
  TTreeNode* Item(Integer Index) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  TTreeNode* GetNode(win::TREEITEM* ItemId) const;
  TCustomTreeView* Owner() const { return FOwner; }
  void BeginUpdate();
  void EndUpdate();

 protected:
  void Destruct() override;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  // Where the public ways of adding meet: they differ in parent and position. A null Parent means
  // the top level.
  TTreeNode* AddNode(TTreeNode* Parent, Integer Position, const std::string& S);
  // Returns the list itself, so inserting or erasing through the reference changes the tree. Do
  // not hold it past the parent's deletion.
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* Parent) { return Parent ? Parent->FChildren : FRoots; }
  void CreateItems(TTreeNode* Parent);
  void ForgetItems(TTreeNode* Node);
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  Integer FUpdateCount = 0;
};

using TTVChangedEvent = rtl::TMethod<TObject*, TTreeNode*>;
using TTVChangingEvent = rtl::TMethod<TObject*, TTreeNode*, bool&>;
using TTVExpandingEvent = rtl::TMethod<TObject*, TTreeNode*, bool&>;
using TTVExpandedEvent = rtl::TMethod<TObject*, TTreeNode*>;

// Binds TTreeNodes to the native tree. The user's actions come back as notifications through
// CNNotify, where a node is found by its item handle before an event can name it.
class TCustomTreeView : public TWinControl {
  RTL_DECLARE_CLASS(TCustomTreeView, TWinControl)
 public:
  explicit TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner) {}
  TTreeNodes* Items() const { return FItems; }
  TTreeNode* Selected();
  void SetSelected(TTreeNode* Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  Integer Indent();
  void SetIndent(Integer Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TTreeNode* GetNodeAt(Integer X, Integer Y);
  TTreeNode* TopItem();
  void FullExpand();
  void FullCollapse();
  // OnChanging, OnExpanding and OnCollapsing pass a bool& with which the handler can refuse;
  // OnChange, OnExpanded and OnCollapsed carry the node alone and tell of what has happened.
  TTVChangedEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TTVChangedEvent& Value) { FOnChange = Value; }
  TTVChangingEvent OnChanging() const { return FOnChanging; }
  void SetOnChanging(const TTVChangingEvent& Value) { FOnChanging = Value; }
  TTVExpandingEvent OnExpanding() const { return FOnExpanding; }
  void SetOnExpanding(const TTVExpandingEvent& Value) { FOnExpanding = Value; }
  TTVExpandedEvent OnExpanded() const { return FOnExpanded; }
  void SetOnExpanded(const TTVExpandedEvent& Value) { FOnExpanded = Value; }
  TTVExpandingEvent OnCollapsing() const { return FOnCollapsing; }
  void SetOnCollapsing(const TTVExpandingEvent& Value) { FOnCollapsing = Value; }
  TTVExpandedEvent OnCollapsed() const { return FOnCollapsed; }
  void SetOnCollapsed(const TTVExpandedEvent& Value) { FOnCollapsed = Value; }
  TTVExpandedEvent OnDeletion() const { return FOnDeletion; }
  void SetOnDeletion(const TTVExpandedEvent& Value) { FOnDeletion = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Selection and expansion have to be taken from the window before it goes: FSavedSelected and
  // the nodes' FExpanded keep them for the next one.
  void DestroyWnd() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  friend class TTreeNodes;
  friend class TTreeNode;
  void ImageListChange(TObject* Sender);
  void CNNotify(TMessage& Message);
  TTreeNodes* FItems = nullptr;
  TCustomImageList* FImages = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  bool FShowButtons = true, FShowLines = true, FShowRoot = true, FHideSelection = true, FRowSelect = false;
  Integer FIndent = 19;
  TBorderStyle FBorderStyle = bsSingle;
  TTreeNode* FSavedSelected = nullptr;  // while the window is remade
  // The native tree reports its items as deleted when its window is destroyed. The flag tells that
  // apart from the deletion of a node, for which OnDeletion is meant.
  bool FDestroyingWindow = false;
  TTVChangedEvent FOnChange;
  TTVChangingEvent FOnChanging;
  TTVExpandingEvent FOnExpanding, FOnCollapsing;
  TTVExpandedEvent FOnExpanded, FOnCollapsed, FOnDeletion;
};

// Adds no members to the base class, as TListView does for the list.
class TTreeView : public TCustomTreeView {
  RTL_DECLARE_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};

// ---------------------------------------------------------------- tool bar

enum TToolButtonStyle : uint8_t { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
enum TEdgeBorder : uint8_t { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = rtl::Set<TEdgeBorder>;
enum TEdgeStyle : uint8_t { esNone, esRaised, esLowered };
enum TCustomDrawStage : uint8_t { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TCustomDrawStateItem : uint8_t {
  cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, cdsIndeterminate
};
using TCustomDrawState = rtl::Set<TCustomDrawStateItem>;
enum TTBCustomDrawFlag : uint8_t { tbNoEdges, tbHiliteHotTrack, tbNoOffset, tbNoMark, tbNoEtchedEffect };
using TTBCustomDrawFlags = rtl::Set<TTBCustomDrawFlag>;
const rtl::TTypeInfo* TypeInfoOf(TToolButtonStyle);
const rtl::TTypeInfo* TypeInfoOf(TEdgeBorder);
const rtl::TTypeInfo* TypeInfoOf(TEdgeBorders);
const rtl::TTypeInfo* TypeInfoOf(TEdgeStyle);

// The framework's tool bar posts itself this once a drop-down menu closed.
constexpr win::UINT CN_DROPDOWNCLOSED = win::WM_USER + 0x1000;

class TToolBar;

// A button without a window of its own: the tool bar's native window holds a button for it, and a
// change here goes to the bar through Changed and ButtonChanged.
class TToolButton : public TGraphicControl {
  RTL_DECLARE_CLASS(TToolButton, TGraphicControl)
 public:
  explicit TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {}
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Indeterminate() const { return FIndeterminate; }
  void SetIndeterminate(bool Value);
  bool Marked() const { return FMarked; }
  void SetMarked(bool Value);
  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  // The bar sizes its buttons: only a separator's width is its own.
  bool IsWidthStored() const { return FStyle == tbsSeparator || FStyle == tbsDivider; }
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  // Its place among the bar's buttons.
  Integer Index() const;
  // No field names the bar: it follows from the parent set by SetParent.
  TToolBar* ToolBar() const;
  void Click() override;
  // Put on a tool bar (or read into one), it becomes one of its buttons.
  void SetParent(TWinControl* AParent) override;
  // Overridden because the bar sets the size of ordinary buttons, so a size from outside cannot be
  // taken as it comes.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  void Paint() override;

 private:
  friend class TToolBar;
  void Changed();
  bool FAllowAllUp = false, FDown = false, FGrouped = false, FIndeterminate = false, FMarked = false, FWrap = false;
  TPopupMenu* FDropdownMenu = nullptr;
  Integer FImageIndex = -1;
  TToolButtonStyle FStyle = tbsButton;
  bool FPlacing = false;
};

using TTBAdvancedCustomDrawEvent = rtl::TMethod<TToolBar*, const TRect&, TCustomDrawStage, bool&>;
using TTBAdvancedCustomDrawBtnEvent =
    rtl::TMethod<TToolBar*, TToolButton*, TCustomDrawState, TCustomDrawStage, TTBCustomDrawFlags&, bool&>;

// A tool bar that keeps its buttons in FButtons and mirrors them in the native window. A single
// changed button goes through ButtonChanged; RecreateButtons does them all over. The edges lie in
// the non-client area, and custom drawing is passed on to two events.
class TToolBar : public TWinControl {
  RTL_DECLARE_CLASS(TToolBar, TWinControl)
 public:
  explicit TToolBar(TComponent* AOwner) : TWinControl(AOwner) {}
  Integer ButtonCount() const { return Integer(FButtons.size()); }
  TToolButton* Buttons(Integer Index) const;
  Integer ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(Integer Value);
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
  void SetEdgeBorders(TEdgeBorders Value);
  TEdgeStyle EdgeInner() const { return FEdgeInner; }
  void SetEdgeInner(TEdgeStyle Value);
  TEdgeStyle EdgeOuter() const { return FEdgeOuter; }
  void SetEdgeOuter(TEdgeStyle Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  bool List() const { return FList; }
  void SetList(bool Value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool Wrapable() const { return FWrapable; }
  void SetWrapable(bool Value);
  // Bars are not customized by the user here; code that paints over one
  // asks so it can tell.
  bool Customizing() const { return false; }
  // The canvas custom drawing paints on (the DC of the drawing in hand).
  TCanvas* Canvas() const { return FCanvas; }
  TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw() const { return FOnAdvancedCustomDraw; }
  void SetOnAdvancedCustomDraw(const TTBAdvancedCustomDrawEvent& Value);
  TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton() const { return FOnAdvancedCustomDrawButton; }
  void SetOnAdvancedCustomDrawButton(const TTBAdvancedCustomDrawBtnEvent& Value);
  void GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The window lays out the buttons, so their places come from UpdateButtonPositions and not from
  // the usual alignment of children.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;
  virtual bool CustomDraw(const TRect& ARect, TCustomDrawStage Stage);
  // State tells the handler how the button stands; Flags goes in and out, carrying back what the
  // native drawing is to leave out.
  virtual bool CustomDrawButton(TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                                TTBCustomDrawFlags& Flags);

 private:
  friend class TToolButton;
  void InsertButton(TToolButton* Button);
  void RemoveButton(TToolButton* Button);
  void ButtonChanged(TToolButton* Button);
  void RecreateButtons();
  void UpdateButtonPositions();
  void UpdateImages();
  void ImageListChange(TObject* Sender);
  void CNNotify(TMessage& Message);
  void CNCommand(TMessage& Message);
  // This sets the room for the edges and WMNCPaint paints in it, so both must go by the same
  // EdgeBorders, EdgeInner and EdgeOuter.
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  // Untyped, which keeps the native record out of this header; the result is the answer to the
  // window and decides which further stages it asks for.
  win::LRESULT DoCustomDraw(void* Record);
  std::vector<TToolButton*> FButtons;
  Integer FButtonHeight = 22, FButtonWidth = 23, FIndent = 0;
  TEdgeBorders FEdgeBorders{ebTop};
  // A raised inner and a lowered outer edge together make an etched line, which a new bar has
  // along its top.
  TEdgeStyle FEdgeInner = esRaised, FEdgeOuter = esLowered;
  bool FFlat = false, FList = false, FShowCaptions = false, FTransparent = false, FWrapable = true;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FHotImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  // Shared by the three image lists above.
  TChangeLink* FImageChangeLink = nullptr;
  TCanvas* FCanvas = nullptr;
  bool FUpdating = false;
  TTBAdvancedCustomDrawEvent FOnAdvancedCustomDraw;
  TTBAdvancedCustomDrawBtnEvent FOnAdvancedCustomDrawButton;
};

// Registers classes and properties for the controls declared here, so it has to run before a form
// naming them is read.
void InitializeComCtrls();

}  // namespace gui
