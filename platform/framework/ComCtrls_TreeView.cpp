// The tree view: nodes kept by the framework and mirrored in the window.
#include "platform/framework/ComCtrls.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/ComCtrlsInternal.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/user/MessageLoop.h"

// Keeps a tree of text nodes in memory and mirrors it in a Win32 tree-view control while the view
// has a window. The link runs both ways: a node's FItemId holds its item handle, and the item's
// lParam holds the node pointer. Setters store the value in the node first, then send it on if
// WindowOf finds a window. DestroyWnd saves the open state and the selection and drops the
// handles; CreateWnd builds the items again from the nodes. What the user does comes back through
// Dispatch and CNNotify to the event handlers.
RTL_IMPLEMENT_CLASS(gui::TTreeNode)
RTL_IMPLEMENT_CLASS(gui::TTreeNodes)
RTL_IMPLEMENT_CLASS(gui::TCustomTreeView)
RTL_IMPLEMENT_CLASS(gui::TTreeView)

namespace gui {

using namespace win;

namespace {

// The window of a node's tree, when the node is in it.
HWND WindowOf(const TTreeNode* n) {
  TCustomTreeView* tv = n->TreeView();
  // A node can exist while the view has no window, or before its own item is made, so both are
  // tested. Callers take null as "change the fields only".
  return tv && tv->HandleAllocated() && n->ItemId() ? tv->Handle() : nullptr;
}

}  // namespace

// ================================================================ nodes

TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

void TTreeNode::Destruct() {
  // Freeing a child does not touch its parent's list, so the loop can walk FChildren while the
  // children go. Each child frees its own children in turn, which takes the whole subtree.
  for (TTreeNode* c : FChildren) c->Free();
  FChildren.clear();
  inherited::Destruct();
}

void TTreeNode::UpdateItem(UINT Mask) {
  HWND h = WindowOf(this);
  // Nothing is lost without a window: the setters have already stored the value, and CreateItems
  // reads it when the items are made.
  if (!h) return;
  TVITEMA it;
  // All the fields below are filled in, but the control takes only those named in the mask, so one
  // routine serves every setter. TVIF_HANDLE marks hItem as valid.
  it.mask = Mask | TVIF_HANDLE;
  it.hItem = FItemId;
  it.pszText = const_cast<char*>(FText.c_str());
  it.iImage = FImageIndex;
  it.iSelectedImage = FSelectedIndex;
  it.cChildren = HasChildren() ? 1 : 0;
  SendMessageA(h, TVM_SETITEMA, 0, LPARAM(&it));
}

void TTreeNode::SetText(const std::string& Value) {
  FText = Value;
  UpdateItem(TVIF_TEXT);
}

void TTreeNode::SetImageIndex(Integer Value) {
  FImageIndex = Value;
  UpdateItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(Integer Value) {
  FSelectedIndex = Value;
  UpdateItem(TVIF_SELECTEDIMAGE);
}

// The flag lets a node show an expand button before it has any children, for trees filled on
// demand. Real children count even when the flag is false.
bool TTreeNode::HasChildren() { return FHasChildren || !FChildren.empty(); }

void TTreeNode::SetHasChildren(bool Value) {
  FHasChildren = Value;
  UpdateItem(TVIF_CHILDREN);
}

bool TTreeNode::Expanded() {
  // The user can open and close items with the mouse, which leaves FExpanded untouched, so the
  // window's answer wins while there is one.
  if (HWND h = WindowOf(this)) return SendMessageA(h, TVM_GETITEMSTATE, WPARAM(FItemId), TVIS_EXPANDED) != 0;
  return FExpanded;
}

void TTreeNode::SetExpanded(bool Value) {
  if (Value) Expand(false);
  else Collapse(false);
}

void TTreeNode::Expand(bool Recurse) {
  // With no window this field is the only record, and CreateItems opens the item from it later.
  // Recurse goes on through the whole subtree, the node itself first.
  FExpanded = true;
  if (HWND h = WindowOf(this)) SendMessageA(h, TVM_EXPAND, TVE_EXPAND, LPARAM(FItemId));
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  FExpanded = false;
  if (HWND h = WindowOf(this)) SendMessageA(h, TVM_EXPAND, TVE_COLLAPSE, LPARAM(FItemId));
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Collapse(true);
}

bool TTreeNode::Selected() {
  HWND h = WindowOf(this);
  // The control has a single caret item, so a node is selected when its handle is that one.
  return h && SendMessageA(h, TVM_GETNEXTITEM, TVGN_CARET, 0) == LRESULT(FItemId);
}

void TTreeNode::SetSelected(bool Value) {
  if (HWND h = WindowOf(this)) SendMessageA(h, TVM_SELECTITEM, TVGN_CARET, Value ? LPARAM(FItemId) : 0);
}

TTreeNode* TTreeNode::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FChildren[size_t(Index)];
}

Integer TTreeNode::Index() const {
  // The position is found by a linear search on node identity, within the parent's list or, for a
  // null parent, the top-level one.
  const auto& siblings = FOwner->SiblingsOf(FParent);
  return Integer(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Integer TTreeNode::Level() const {
  // Counts the ancestors: a top-level node is 0, its child 1. DefineProperties writes this many
  // tabs before the text.
  Integer n = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++n;
  return n;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = FOwner->SiblingsOf(FParent);
  const Integer i = Index();
  // The last sibling gives null: with three siblings, index 2 makes 3 < 3 false.
  return i + 1 < Integer(siblings.size()) ? siblings[size_t(i + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const Integer i = Index();
  return i > 0 ? FOwner->SiblingsOf(FParent)[size_t(i - 1)] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  // Walks the tree depth first, parent before children, whether or not nodes are expanded. With
  // top-level A and D, and B and C under A, the order is A, B, C, D. From C there is no child and
  // no next sibling, so the climb reaches A, whose next sibling is D.
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

void TTreeNode::MakeVisible() {
  if (HWND h = WindowOf(this)) SendMessageA(h, TVM_ENSUREVISIBLE, 0, LPARAM(FItemId));
}

TRect TTreeNode::DisplayRect(bool TextOnly) {
  TRect r{};
  if (HWND h = WindowOf(this)) {
    // The message takes the item in the rectangle's first bytes.
    std::memcpy(static_cast<void*>(&r), &FItemId, sizeof FItemId);
    // The message fails for an item that is not visible, such as one under a closed parent. The
    // rectangle would then still hold the bytes of the item handle, so it is zeroed. An empty
    // result also stands for "no window".
    if (!SendMessageA(h, TVM_GETITEMRECT, TextOnly, LPARAM(&r))) r = TRect{};
  }
  return r;
}

// The node is freed by this call, so the caller must not use it afterwards.
void TTreeNode::Delete() { FOwner->Delete(this); }

// ================================================================ the nodes

void TTreeNodes::Destruct() {
  // Only the top-level nodes are freed here, as each one frees its own subtree.
  for (TTreeNode* n : FRoots) n->Free();
  FRoots.clear();
  inherited::Destruct();
}

TTreeNode* TTreeNodes::AddNode(TTreeNode* Parent, Integer Position, const std::string& S) {
  auto& siblings = SiblingsOf(Parent);
  // An out-of-range position is pulled to the nearest end: 9 among three siblings becomes 3, which
  // appends.
  Position = std::clamp<Integer>(Position, 0, Integer(siblings.size()));
  auto* node = rtl::Create<TTreeNode>(this);
  node->FText = S;
  node->FParent = Parent;
  // The node enters the list before the window is told, so siblings[Position - 1] below is its
  // left neighbour in the final order. For Position 2 that is siblings[1].
  siblings.insert(siblings.begin() + Position, node);
  if (FOwner->HandleAllocated()) {
    TVINSERTSTRUCTA ins;
    ins.hParent = Parent ? Parent->FItemId : TVI_ROOT;
    // The control places an item after another one, not at an index. The first place has no
    // neighbour to name and needs TVI_FIRST.
    ins.hInsertAfter = Position == 0 ? TVI_FIRST : siblings[size_t(Position - 1)]->FItemId;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<char*>(S.c_str());
    ins.item.iImage = node->FImageIndex;
    ins.item.iSelectedImage = node->FSelectedIndex;
    // GetNode and CNNotify get from an item back to its node through this pointer, so it must be
    // set on each insertion.
    ins.item.lParam = LPARAM(node);
    node->FItemId = reinterpret_cast<HTREEITEM>(SendMessageA(FOwner->Handle(), TVM_INSERTITEMA, 0, LPARAM(&ins)));
  }
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
  // Sibling only picks the list to append to; a null one means the top level.
  TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
  return AddNode(parent, Integer(SiblingsOf(parent).size()), S);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const std::string& S) {
  return AddNode(Sibling ? Sibling->FParent : nullptr, 0, S);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
  return AddNode(Parent, Integer(SiblingsOf(Parent).size()), S);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& S) { return AddNode(Parent, 0, S); }

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const std::string& S) {
  if (!Sibling) return Add(nullptr, S);
  // The new node takes Sibling's index, which moves Sibling and those after it one place down. A
  // null Sibling appends at the top level instead.
  return AddNode(Sibling->FParent, Sibling->Index(), S);
}

void TTreeNodes::ForgetItems(TTreeNode* Node) {
  // Handles die with the window. Clearing them through the whole subtree makes WindowOf answer
  // null until CreateItems gives new ones.
  Node->FItemId = nullptr;
  for (TTreeNode* c : Node->FChildren) ForgetItems(c);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  // The item goes first, while the node is still alive: the control sends TVN_DELETEITEM for it
  // and for each item below it, and CNNotify hands those node pointers to OnDeletion. Freeing
  // first would give handlers dead nodes.
  if (HWND h = WindowOf(Node)) SendMessageA(h, TVM_DELETEITEM, 0, LPARAM(Node->FItemId));
  auto& siblings = SiblingsOf(Node->FParent);
  // Freeing a node does not take it out of its parent's list, so it is unlinked here first.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), Node), siblings.end());
  Node->Free();
}

void TTreeNodes::Clear() {
  // As in Delete, the items go before the nodes, so that OnDeletion still gets live ones. TVI_ROOT
  // removes every item in one message.
  if (FOwner->HandleAllocated()) SendMessageA(FOwner->Handle(), TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
  for (TTreeNode* n : FRoots) n->Free();
  FRoots.clear();
}

Integer TTreeNodes::Count() const {
  // Counts nodes at all levels by walking the tree, so the cost grows with its size.
  Integer n = 0;
  for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext()) ++n;
  return n;
}

TTreeNode* TTreeNodes::Item(Integer Index) const {
  // The index runs over the whole tree in GetNext order, not over the top level alone. Each call
  // walks from the first node, which makes a loop over all indexes quadratic. A negative index
  // matches nothing and ends in the exception, after a full walk.
  Integer i = 0;
  for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
    if (i++ == Index) return node;
  throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TTreeNode* TTreeNodes::GetNode(TREEITEM* ItemId) const {
  // Callers pass on what the control returned without a test of their own, so "no item" arrives
  // here as null and becomes "no node".
  if (!ItemId || !FOwner->HandleAllocated()) return nullptr;
  TVITEMA it;
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = ItemId;
  if (!SendMessageA(FOwner->Handle(), TVM_GETITEMA, 0, LPARAM(&it))) return nullptr;
  return reinterpret_cast<TTreeNode*>(it.lParam);
}

// Puts the nodes under Parent into the window, as they were.
void TTreeNodes::CreateItems(TTreeNode* Parent) {
  // This is a copy of the list, so an insertion into the original while the messages run does not
  // upset the loop.
  const auto siblings = SiblingsOf(Parent);
  for (TTreeNode* n : siblings) {
    TVINSERTSTRUCTA ins;
    ins.hParent = Parent ? Parent->FItemId : TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    // TVIF_CHILDREN carries over a SetHasChildren made while there was no window.
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    ins.item.pszText = const_cast<char*>(n->FText.c_str());
    ins.item.iImage = n->FImageIndex;
    ins.item.iSelectedImage = n->FSelectedIndex;
    ins.item.cChildren = n->HasChildren() ? 1 : 0;
    ins.item.lParam = LPARAM(n);
    n->FItemId = reinterpret_cast<HTREEITEM>(SendMessageA(FOwner->Handle(), TVM_INSERTITEMA, 0, LPARAM(&ins)));
    // The order matters: the children need this item's handle as their parent, and the control can
    // open an item only once it has children. Hence insert, descend, then expand.
    CreateItems(n);
    if (n->FExpanded) SendMessageA(FOwner->Handle(), TVM_EXPAND, TVE_EXPAND, LPARAM(n->FItemId));
  }
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }
void TTreeNodes::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count cannot go below zero.
  if (FUpdateCount > 0) --FUpdateCount;
}

// ================================================================ the view

void TCustomTreeView::Construct() {
  inherited::Construct();
  // The tab stop, colour and parent colour set here equal the defaults listed in kTreeViewProps;
  // the two places have to be kept in step.
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  FItems = rtl::Create<TTreeNodes>(this);
  FImageChangeLink = rtl::Create<TChangeLink>();
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TCustomTreeView::ImageListChange));
}

void TCustomTreeView::Destruct() {
  // Set before the nodes are freed: items that still stand in the window hold pointers to them,
  // and the flag keeps TVN_DELETEITEM from passing those to OnDeletion.
  FDestroyingWindow = true;
  // The pointer becomes null as well, which CreateWnd and DestroyWnd test to tell that the view is
  // ending.
  rtl::FreeAndNil(FItems);
  rtl::FreeAndNil(FImageChangeLink);
  inherited::Destruct();
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEWA);
  // These options become window styles, which is why their setters make the window again.
  // FHideSelection is reversed, since the style asks for the selection to stay shown when focus is
  // lost.
  if (FShowButtons) Params.Style |= TVS_HASBUTTONS;
  if (FShowLines) Params.Style |= TVS_HASLINES;
  if (FShowRoot) Params.Style |= TVS_LINESATROOT;
  if (!FHideSelection) Params.Style |= TVS_SHOWSELALWAYS;
  if (FRowSelect) Params.Style |= TVS_FULLROWSELECT;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  // Without these class styles a change of size does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  const HWND h = Handle();
  SendMessageA(h, TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(FImages ? FImages->Handle() : nullptr));
  SendMessageA(h, TVM_SETINDENT, WPARAM(FIndent), 0);
  SendMessageA(h, TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
  // A view whose end is under way (its nodes gone) may still be given a
  // window, by a handler making its parent's again: it lists nothing.
  if (FItems) FItems->CreateItems(nullptr);
  if (FSavedSelected) {
    // This has to follow CreateItems, which gives the saved node its new handle. From here on the
    // window holds the selection, so the saved copy is dropped.
    SendMessageA(h, TVM_SELECTITEM, TVGN_CARET, LPARAM(FSavedSelected->FItemId));
    FSavedSelected = nullptr;
  }
}

// The window goes, the nodes stay: their open state and the selection are
// kept for the next window.
void TCustomTreeView::DestroyWnd() {
  if (!FItems) {
    inherited::DestroyWnd();
    return;
  }
  // Selection and open state are read while the window can still answer; afterwards only the
  // fields remain.
  FSavedSelected = Selected();
  for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNext()) n->FExpanded = n->Expanded();
  // The window's last messages run handlers (its parent's too), which may
  // free the view, or make its window again: the nodes are the new one's.
  const rtl::TObjectWatch alive(this);
  // The items are about to go but the nodes stay, so OnDeletion must not be raised for them.
  FDestroyingWindow = true;
  inherited::DestroyWnd();
  if (!alive.Alive()) return;
  FDestroyingWindow = false;
  // A window made again by a handler has already given the nodes new handles through CreateItems;
  // clearing them would cut the nodes off from it.
  if (FHandle) return;
  for (TTreeNode* n : FItems->FRoots) FItems->ForgetItems(n);
}

TTreeNode* TCustomTreeView::Selected() {
  // FSavedSelected stands in for the control's caret while there is no window, for both reading
  // and setting.
  if (!HandleAllocated()) return FSavedSelected;
  return FItems->GetNode(reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (!HandleAllocated()) {
    FSavedSelected = Value;
    return;
  }
  SendMessageA(Handle(), TVM_SELECTITEM, TVGN_CARET, Value ? LPARAM(Value->FItemId) : 0);
}

Integer TCustomTreeView::Indent() {
  // The control may raise a small indent to its own minimum, so the value in use is read back and
  // kept for the next window.
  if (HandleAllocated()) FIndent = Integer(SendMessageA(Handle(), TVM_GETINDENT, 0, 0));
  return FIndent;
}

void TCustomTreeView::SetIndent(Integer Value) {
  FIndent = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TVM_SETINDENT, WPARAM(Value), 0);
}

// Makes setters for properties that CreateParams turns into window styles. The new value is stored
// before the window is made again, so that CreateParams sees it. Setting an equal value returns
// early and spares the rebuild. With no window, the next one picks the value up.
#define RECREATING_SETTER(Name, Type, Field)      \
  void TCustomTreeView::Set##Name(Type Value) {   \
    if (Field == Value) return;                   \
    Field = Value;                                \
    if (HandleAllocated()) RecreateWnd();         \
  }
RECREATING_SETTER(ShowButtons, bool, FShowButtons)
RECREATING_SETTER(ShowLines, bool, FShowLines)
RECREATING_SETTER(ShowRoot, bool, FShowRoot)
RECREATING_SETTER(HideSelection, bool, FHideSelection)
RECREATING_SETTER(RowSelect, bool, FRowSelect)
RECREATING_SETTER(BorderStyle, TBorderStyle, FBorderStyle)
#undef RECREATING_SETTER

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The old list must drop the link before the new one takes it, or its changes would still reach
  // this view. FreeNotification asks to be told when the new list is freed, which Notification
  // answers by letting go of it.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
  ImageListChange(this);
}

void TCustomTreeView::ImageListChange(TObject*) {
  // Serves both a change inside the list and a change of list; a null list takes the images away
  // from the control.
  if (HandleAllocated()) SendMessageA(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(FImages ? FImages->Handle() : nullptr));
}

void TCustomTreeView::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // Compared with FImages only after the inherited call, and only if the view outlived it.
  if (Operation == rtl::opRemove && AComponent == FImages) SetImages(nullptr);
}

TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) {
  TVHITTESTINFO info;
  info.pt = {X, Y};
  SendMessageA(Handle(), TVM_HITTEST, 0, LPARAM(&info));
  // TVHT_ONITEM covers the item's icon and label. A point on the indent, the button or the blank
  // space beside the label gives null.
  return (info.flags & TVHT_ONITEM) ? FItems->GetNode(info.hItem) : nullptr;
}

TTreeNode* TCustomTreeView::TopItem() {
  return FItems->GetNode(reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

void TCustomTreeView::FullExpand() {
  for (TTreeNode* n : FItems->FRoots) n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n : FItems->FRoots) n->Collapse(true);
}

void TCustomTreeView::CNNotify(TMessage& Message) {
  const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(Message.LParam);
  if (!nm) return;
  auto node = [](const TVITEMA& it) { return reinterpret_cast<TTreeNode*>(it.lParam); };
  if (!nm) return;
  switch (nm->hdr.code) {
    case TVN_SELCHANGING: {
      // Handlers start from "allowed" and may veto. The control reads a result of 1 as a refusal,
      // and with no handler the change goes ahead.
      bool allow = true;
      if (FOnChanging) FOnChanging(this, node(nm->itemNew), allow);
      Message.Result = allow ? 0 : 1;
      return;
    }
    case TVN_SELCHANGED:
      if (FOnChange) FOnChange(this, node(nm->itemNew));
      return;
    case TVN_ITEMEXPANDING: {
      bool allow = true;
      // One notification serves both directions, and the action tells them apart: TVE_EXPAND picks
      // the expand event, any other value the collapse one.
      const TTVExpandingEvent& e = nm->action == TVE_EXPAND ? FOnExpanding : FOnCollapsing;
      if (e) e(this, node(nm->itemNew), allow);
      Message.Result = allow ? 0 : 1;
      return;
    }
    case TVN_ITEMEXPANDED: {
      const TTVExpandedEvent& e = nm->action == TVE_EXPAND ? FOnExpanded : FOnCollapsed;
      if (e) e(this, node(nm->itemNew));
      return;
    }
    case TVN_DELETEITEM:
      // For a deletion the control fills in itemOld, not itemNew. The flag keeps this quiet when
      // the window goes but the nodes were not deleted.
      if (!FDestroyingWindow && FOnDeletion) FOnDeletion(this, node(nm->itemOld));
      return;
    // Click notifications carry only the common header, so the item fields of nm must not be read
    // in these two cases.
    case NM_CLICK: Click(); return;
    case NM_DBLCLK: DblClick(); return;
    default: return;
  }
}

void TCustomTreeView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case CM_COLORCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      // The control paints its own background and has to be told the colour. The inherited
      // handling comes first and may run handlers that free the view, hence the watch.
      if (alive.Alive() && HandleAllocated()) SendMessageA(Handle(), TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
      return;
    }
    default: inherited::Dispatch(Message);
  }
}

// Nodes stream as lines of their text, one tab in for each level.
void TCustomTreeView::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      "Items",
      [this](rtl::TReader* Reader) {
        FItems->Clear();
        // Holds the chain of nodes from the top level down to the last one read; its length is the
        // depth at which a child of that node would go.
        std::vector<TTreeNode*> path;
        Reader->ReadListBegin();
        while (!Reader->EndOfList()) {
          const std::string line = Reader->ReadString();
          // The level is the number of leading tabs. For a line of tabs alone the search finds
          // nothing, and the minimum turns that into the line's length, leaving an empty text.
          const size_t level = std::min(line.find_first_not_of('\t'), line.size());
          // Cuts the chain back to the new node's parent. After "A" and a one-tab "B" the chain is
          // A, B; a one-tab "C" cuts it to A, so C goes under A. A line that jumps too deep, say
          // three tabs straight after "A", is held to the chain's length and also lands under A.
          path.resize(std::min(level, path.size()));
          TTreeNode* node = FItems->AddChild(path.empty() ? nullptr : path.back(), line.substr(level));
          path.push_back(node);
        }
        Reader->ReadListEnd();
      },
      [this](rtl::TWriter* Writer) {
        Writer->WriteListBegin();
        // GetNext gives each parent before its children, the order that the reader's chain relies
        // on.
        for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNext())
          Writer->WriteString(std::string(size_t(n->Level()), '\t') + n->Text());
        Writer->WriteListEnd();
      },
      FItems->GetFirstNode() != nullptr);
}

namespace {

using V = TTreeView;
// Ties each published name to its getter and setter. A value after the name is the property's
// default, and StoredIf names a test that decides whether it is stored.
constexpr rtl::TPropInfo kTreeViewProps[] = {
    rtl::Prop<&V::Align, &V::SetAlign>("Align", alNone),
    rtl::Prop<&V::Anchors, &V::SetAnchors>("Anchors").StoredIf<&V::IsAnchorsStored>(),
    rtl::Prop<&V::BorderStyle, &V::SetBorderStyle>("BorderStyle", bsSingle).WithType(&TBorderStyleType),
    rtl::Prop<&V::Color, &V::SetColor>("Color", clWindow).WithType(&TColorType).StoredIf<&V::IsColorStored>(),
    rtl::Prop<&V::Enabled, &V::SetEnabled>("Enabled", true).StoredIf<&V::IsEnabledStored>(),
    rtl::Prop<&V::Font, &V::SetFont>("Font").StoredIf<&V::IsFontStored>(),
    rtl::Prop<&V::HideSelection, &V::SetHideSelection>("HideSelection", true),
    rtl::Prop<&V::Images, &V::SetImages>("Images"),
    rtl::Prop<&V::Indent, &V::SetIndent>("Indent", 19),
    rtl::Prop<&V::ParentColor, &V::SetParentColor>("ParentColor", false),
    rtl::Prop<&V::ParentFont, &V::SetParentFont>("ParentFont", true),
    rtl::Prop<&V::RowSelect, &V::SetRowSelect>("RowSelect", false),
    rtl::Prop<&V::ShowButtons, &V::SetShowButtons>("ShowButtons", true),
    rtl::Prop<&V::ShowLines, &V::SetShowLines>("ShowLines", true),
    rtl::Prop<&V::ShowRoot, &V::SetShowRoot>("ShowRoot", true),
    rtl::Prop<&V::TabOrder, &V::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&V::TabStop, &V::SetTabStop>("TabStop", true),
    rtl::Prop<&V::Visible, &V::SetVisible>("Visible", true).StoredIf<&V::IsVisibleStored>(),
    rtl::Prop<&V::OnChange, &V::SetOnChange>("OnChange"),
    rtl::Prop<&V::OnChanging, &V::SetOnChanging>("OnChanging"),
    rtl::Prop<&V::OnClick, &V::SetOnClick>("OnClick").StoredIf<&V::IsOnClickStored>(),
    rtl::Prop<&V::OnCollapsed, &V::SetOnCollapsed>("OnCollapsed"),
    rtl::Prop<&V::OnCollapsing, &V::SetOnCollapsing>("OnCollapsing"),
    rtl::Prop<&V::OnDblClick, &V::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&V::OnDeletion, &V::SetOnDeletion>("OnDeletion"),
    rtl::Prop<&V::OnEnter, &V::SetOnEnter>("OnEnter"),
    rtl::Prop<&V::OnExit, &V::SetOnExit>("OnExit"),
    rtl::Prop<&V::OnExpanded, &V::SetOnExpanded>("OnExpanded"),
    rtl::Prop<&V::OnExpanding, &V::SetOnExpanding>("OnExpanding"),
};

}  // namespace

namespace detail {
void InitializeComCtrlsTreeView() {
  // The table is attached to TTreeView, the class that publishes the properties; TCustomTreeView
  // is not registered here.
  rtl::RegisterProperties(TTreeView::StaticClass(), kTreeViewProps);
  rtl::RegisterClasses({&TTreeView::StaticClass()});
}
}  // namespace detail

}  // namespace gui
