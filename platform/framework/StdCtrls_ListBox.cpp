// The list box of the standard controls (StdCtrls.h) and its items.
#include "platform/framework/StdCtrls.h"

#include <algorithm>

#include "platform/framework/StdCtrlsInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"

// Wraps the system's ListBox window and presents its rows as a string list. The rows live in the
// window while there is one; otherwise they wait in FSaveItems, with the selection and scroll
// position in further saved fields. DestroyWnd copies the window's state out and CreateWnd puts it
// back, which lets setters of creation styles simply recreate the window. The two virtual styles
// store no rows: only FCount is kept, and OnData supplies each text when asked. Messages sent to
// the window can run handlers that free the control, hence the watches around them.
RTL_IMPLEMENT_CLASS(gui::TListBoxStrings)
RTL_IMPLEMENT_CLASS(gui::TCustomListBox)
RTL_IMPLEMENT_CLASS(gui::TListBox)

namespace gui {

using namespace win;
using namespace detail;

// ============================================================== TListBoxStrings

TWinControl* TListBoxStrings::ItemControl() const { return ListBox; }

// Reached through the owner, so the list and the box share one store for the time without a
// window.
rtl::TStringList* TListBoxStrings::SavedItems() const { return ListBox->FSaveItems; }

const TItemMessages& TListBoxStrings::ItemMessages() const {
  // Filled by position: each LB_ message must stand where the combo box's table has its CB_
  // counterpart.
  static constexpr TItemMessages kMessages{LB_GETCOUNT,    LB_GETTEXTLEN,    LB_GETTEXT,
                                           LB_GETITEMDATA, LB_SETITEMDATA,   LB_ADDSTRING,
                                           LB_INSERTSTRING, LB_DELETESTRING, LB_FINDSTRINGEXACT};
  return kMessages;
}

std::string TListBoxStrings::Get(Integer Index) {
  // A virtual box's window holds no strings, so the text has to come from OnData through
  // GetItemText.
  if (HasItemWindow() && (ListBox->Style() == lbVirtual || ListBox->Style() == lbVirtualOwnerDraw))
    return ListBox->GetItemText(Index);
  return inherited::Get(Index);
}

// A list box has no message to change a row's text, so the row is deleted and inserted again with
// its object.
void TListBoxStrings::Put(Integer Index, const std::string& S) {
  TObject* obj = GetObject(Index);
  // Read before the deletion, which drops the selection if this row had it.
  const Integer sel = ListBox->ItemIndex();
  Delete(Index);
  InsertObject(Index, S, obj);
  if (sel == Index) ListBox->SetItemIndex(Index);
}

void TListBoxStrings::Exchange(Integer Index1, Integer Index2) {
  // Texts and objects are all read before the first write. With rows A and B, Put(0) makes it B,
  // B, and only the saved copy still holds A. Put keeps the object already at the index, so each
  // one is set separately afterwards.
  const std::string s1 = Get(Index1), s2 = Get(Index2);
  TObject* o1 = GetObject(Index1);
  TObject* o2 = GetObject(Index2);
  BeginUpdate();
  Put(Index1, s2);
  PutObject(Index1, o2);
  Put(Index2, s1);
  PutObject(Index2, o1);
  EndUpdate();
}

// NewIndex counts in the list after the removal: moving 0 to 2 in A, B, C leaves B, C, and the
// insertion at 2 gives B, C, A.
void TListBoxStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  const std::string s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
  EndUpdate();
}

void TListBoxStrings::Clear() {
  // The window made on demand runs the box's handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  ListBox->Clear();
  // The box frees this list in its Destruct, so if the box is gone no member may be touched and
  // the caller has to be told.
  if (!alive.Alive()) RaiseListFreed();
}

// ============================================================== TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
}

void TCustomListBox::Construct() {
  inherited::Construct();
  auto* items = rtl::Create<TListBoxStrings>();
  // The list finds its window and saved items through this pointer, so it must be set before the
  // list is used.
  items->ListBox = this;
  FItems = items;
  FSaveItems = rtl::Create<rtl::TStringList>();
  auto* canvas = rtl::Create<TControlCanvas>();
  canvas->SetControl(this);
  FCanvas = canvas;
}

void TCustomListBox::Destruct() {
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] {
    rtl::FreeAndNil(FItems);
    rtl::FreeAndNil(FSaveItems);
    rtl::FreeAndNil(FCanvas);
  });
  // Runs before the guard's release, so handlers called during the teardown still find the items
  // and the canvas.
  inherited::Destruct();
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, "ListBox");
  DWORD style = WS_HSCROLL | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
  switch (FStyle) {
    case lbOwnerDrawFixed: style |= LBS_OWNERDRAWFIXED; break;
    case lbOwnerDrawVariable: style |= LBS_OWNERDRAWVARIABLE; break;
    case lbVirtual:
    // LBS_NODATA needs a fixed owner-drawn box without LBS_HASSTRINGS or LBS_SORT, so even plain
    // lbVirtual is painted through DrawItem and sorting is ignored below.
    case lbVirtualOwnerDraw: style = (style & ~LBS_HASSTRINGS) | LBS_NODATA | LBS_OWNERDRAWFIXED; break;
    default: break;
  }
  if (FSorted && FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw) style |= LBS_SORT;
  // FExtendedSelect counts only together with FMultiSelect.
  if (FMultiSelect) style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) style |= LBS_NOINTEGRALHEIGHT;
  Params.Style |= style;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  HWND h = FHandle;
  // So does each message to the window: the control is read only while it lives.
  const auto send = [&](UINT Msg, WPARAM W, LPARAM L) { return SendMessageA(h, Msg, W, L); };
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
    send(LB_SETCOUNT, WPARAM(FCount), 0);
  } else if (FSaveItems->Count() > 0) {
    // Painting is held back while the rows go in, so a long list is not redrawn for each one.
    send(WM_SETREDRAW, FALSE, 0);
    for (Integer i = 0; alive.Alive() && i < FSaveItems->Count(); ++i) {
      // The window says where the row landed. In a sorted box B, A go in as 0 and 0, so the object
      // and selection must follow this result and not i.
      const LRESULT at = send(LB_ADDSTRING, 0, LPARAM(FSaveItems->Strings(i).c_str()));
      if (!alive.Alive()) return;
      if (at >= 0) send(LB_SETITEMDATA, WPARAM(at), LPARAM(FSaveItems->Objects(i)));
      if (!alive.Alive()) return;
      // The flags were taken from the last window. Rows added since then have none, hence the
      // check of the size.
      if (FMultiSelect && size_t(i) < FSaveSelected.size() && FSaveSelected[size_t(i)]) send(LB_SETSEL, TRUE, at);
    }
    if (!alive.Alive()) return;
    send(WM_SETREDRAW, TRUE, 0);
    if (!alive.Alive()) return;
    FSaveItems->Clear();
  }
  if (!alive.Alive()) return;
  if (FStyle == lbOwnerDrawFixed && FItemHeight > 0) send(LB_SETITEMHEIGHT, 0, FItemHeight);
  if (!alive.Alive()) return;
  // Comes after the rows, as an index means nothing in an empty box, and after the selection
  // flags, since LB_SETSEL can move the caret.
  if (FSaveIndex >= 0) SetItemIndex(FSaveIndex);
  if (!alive.Alive()) return;
  if (FSaveTopIndex > 0) send(LB_SETTOPINDEX, WPARAM(FSaveTopIndex), 0);
  if (!alive.Alive()) return;
  // From here on the window holds this state, and stale copies must not reach a later window.
  FSaveIndex = -1;
  FSaveTopIndex = 0;
  FSaveSelected.clear();
}

// Saves the rows before the inherited call destroys the window that holds them. A virtual box
// needs no copy because FCount is enough, and a control being destroyed gets no further window.
void TCustomListBox::DestroyWnd() {
  // The items outlive the window (recreation, leaving the parent).
  if (FHandle && FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw &&
      !FComponentState.Contains(rtl::csDestroying)) {
    FSaveItems->Clear();
    const Integer n = Integer(SendMessageA(FHandle, LB_GETCOUNT, 0, 0));
    // LB_GETCOUNT answers -1 on failure, which as a size_t would be a huge size.
    FSaveSelected.assign(size_t(std::max<Integer>(0, n)), false);
    for (Integer i = 0; i < n; ++i) {
      FSaveItems->AddObject(ListText(FHandle, LB_GETTEXTLEN, LB_GETTEXT, i),
                            reinterpret_cast<TObject*>(SendMessageA(FHandle, LB_GETITEMDATA, WPARAM(i), 0)));
      // Compared with 0 because the error answer, -1, would also count as true.
      if (FMultiSelect) FSaveSelected[size_t(i)] = SendMessageA(FHandle, LB_GETSEL, WPARAM(i), 0) > 0;
    }
    FSaveIndex = ItemIndex();
    FSaveTopIndex = TopIndex();
  }
  inherited::DestroyWnd();
}

std::string TCustomListBox::GetItemText(Integer Index) {
  std::string s;
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
    // Without a handler the text stays empty.
    if (FOnData) FOnData(this, Index, s);
    return s;
  }
  return FItems->Strings(Index);
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  // A row past the end gets only its background.
  if (Index >= Count()) return;
  // OnData may free the list box, and its canvas with it.
  const rtl::TObjectWatch alive(this);
  const std::string text = GetItemText(Index);
  if (alive.Alive()) FCanvas->TextOut(Rect.left + 2, Rect.top, text);
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
  if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

void TCustomListBox::Dispatch(TMessage& Message) {
  if (IsCtlColor(Message.Msg)) {
    AnswerCtlColor(this, Message);
    return;
  }
  switch (Message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        case LBN_SELCHANGE: {
          const rtl::TObjectWatch alive(this);
          Changed();
          // Changed may run a handler that frees the box, so Click needs the check.
          if (alive.Alive()) Click();
          break;
        }
        case LBN_DBLCLK: DblClick(); break;
        default: break;
      }
      return;
    case CN_DRAWITEM:
      DrawOwnerItem(this, FCanvas, Message,
                    [this](Integer i, TRect r, TOwnerDrawState s) { DrawItem(i, r, s); });
      return;
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      if (!mis) return;
      Integer height = FItemHeight;
      // The handler gets FItemHeight as its starting value and may leave it. Only the variable
      // style asks row by row.
      if (FStyle == lbOwnerDrawVariable) MeasureItem(Integer(mis->itemID), height);
      // Keeps a row at least one pixel high; a height of -1 would turn into 4294967295 as a UINT.
      mis->itemHeight = UINT(std::max<Integer>(1, height));
      Message.Result = 1;
      return;
    }
    default:
      break;
  }
  inherited::Dispatch(Message);
}

Integer TCustomListBox::Count() {
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw)
    return HandleAllocated() ? Integer(SendMessageA(FHandle, LB_GETCOUNT, 0, 0)) : FCount;
  return FItems->Count();
}

void TCustomListBox::SetCount(Integer Value) {
  if (FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw)
    throw rtl::EInvalidOperation("Setting the count requires a virtual list box style");
  // Kept even when a window exists, since CreateWnd sizes the next virtual window from it.
  FCount = Value;
  if (HandleAllocated()) SendMessageA(FHandle, LB_SETCOUNT, WPARAM(Value), 0);
}

// With neither window nor parent the saved index answers, as asking for Handle() would need a
// window. In a multi-select box this is the row with the caret, which need not be selected;
// otherwise -1 means no selection.
Integer TCustomListBox::ItemIndex() {
  if (!HandleAllocated() && !Parent()) return FSaveIndex;
  return Integer(SendMessageA(Handle(), FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer Value) {
  if (!HandleAllocated() && !Parent()) {
    FSaveIndex = Value;
    return;
  }
  if (FMultiSelect)
    SendMessageA(Handle(), LB_SETCARETINDEX, WPARAM(Value), 0);
  else
    SendMessageA(Handle(), LB_SETCURSEL, WPARAM(Value), 0);
}

bool TCustomListBox::Selected(Integer Index) {
  const LRESULT r = SendMessageA(Handle(), LB_GETSEL, WPARAM(Index), 0);
  // LB_GETSEL returns a negative value for an index outside the list.
  if (r < 0) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
  return r != 0;
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (FMultiSelect) {
    if (SendMessageA(Handle(), LB_SETSEL, Value, Index) < 0)
      throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
  } else if (Value) {
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

Integer TCustomListBox::SelCount() {
  // LB_GETSELCOUNT works only on multi-select boxes, so a single-select box derives 0 or 1 from
  // its index.
  if (!FMultiSelect) return ItemIndex() >= 0 ? 1 : 0;
  return Integer(SendMessageA(Handle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::Clear() {
  if (!ItemsInWindow(this)) {
    FSaveItems->Clear();
    return;
  }
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) SetCount(0);
  else SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
}

void TCustomListBox::ClearSelection() {
  // An index of -1 makes LB_SETSEL apply to all rows.
  if (FMultiSelect) SendMessageA(Handle(), LB_SETSEL, FALSE, -1);
  else SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
  if (FMultiSelect) SendMessageA(Handle(), LB_SETSEL, TRUE, -1);
}

// The low word of the answer is the nearest row and the high word tells that the point missed.
// With three rows, a miss nearest to row 2 gives -1 if Existing is set and otherwise 3, the place
// just after the last row.
Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  const LRESULT r = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(WORD(Pos.x), WORD(Pos.y)));
  const Integer index = Integer(LOWORD(uintptr_t(r)));
  if (HIWORD(uintptr_t(r)) && Existing) return -1;
  if (HIWORD(uintptr_t(r)) && index + 1 >= Count()) return Count();
  return index;
}

TRect TCustomListBox::ItemRect(Integer Index) {
  TRect r{};
  const Integer count = Count();
  // Index 0 is let through even for an empty box. An index beyond Count() gives a zero rectangle.
  if (Index == 0 || Index < count) {
    SendMessageA(Handle(), LB_GETITEMRECT, WPARAM(Index), LPARAM(&r));
  } else if (Index == count && count > 0) {
    SendMessageA(Handle(), LB_GETITEMRECT, WPARAM(Index - 1), LPARAM(&r));
    // The place after the last row is that row's rectangle moved down by its own height: 26 to 39
    // becomes 39 to 52.
    OffsetRect(&r, 0, r.bottom - r.top);
  }
  return r;
}

Integer TCustomListBox::ItemHeight() {
  // In the standard style the window sets the height from its font; the other styles report the
  // height asked for.
  if (HandleAllocated() && FStyle == lbStandard) return Integer(SendMessageA(FHandle, LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(Integer Value) {
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

Integer TCustomListBox::TopIndex() { return Integer(SendMessageA(Handle(), LB_GETTOPINDEX, 0, 0)); }
void TCustomListBox::SetTopIndex(Integer Value) { SendMessageA(Handle(), LB_SETTOPINDEX, WPARAM(Value), 0); }

// The selection mode is a creation style, so the window is made anew, with DestroyWnd and
// CreateWnd carrying the rows across.
void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  if (HandleAllocated()) RecreateWnd();
  else if (Value) FSaveItems->Sort();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

// When set, the system trims the box's height to whole rows; CreateParams passes
// LBS_NOINTEGRALHEIGHT when it is not.
void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

}  // namespace gui
