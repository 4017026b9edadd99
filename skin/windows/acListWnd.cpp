/*
 * Puts a skin's colours on list views, tree views, grids and virtual trees, and paints the column
 * headers of list views and virtual trees. The adapters share one cycle: the control's own colours
 * are saved, the section's colours are applied, and the saved or currently set ones go back when
 * the skin leaves. A list view's header is a child window, so it is subclassed through an entry
 * object that sends its messages to the adapter. Grids and virtual trees are reached through
 * published properties looked up by name. A control's own procedure may free the control and its
 * adapter, so several handlers copy the window handle first and test it before touching members
 * again.
 */
#include "skin/windows/acListWnd.h"

#include <algorithm>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/windows/acAdapterPainting.h"

RTL_IMPLEMENT_CLASS(skin::TacListViewWnd)
RTL_IMPLEMENT_CLASS(skin::TacTreeViewWnd)
RTL_IMPLEMENT_CLASS(skin::TacGridWnd)
RTL_IMPLEMENT_CLASS(skin::TacGridEhWnd)
RTL_IMPLEMENT_CLASS(skin::TacVirtualTreeViewWnd)

namespace skin {

using rtl::Integer;

// What a hooked header calls. While the list view's adapter holds it,
// messages go to the adapter's header procedure; once the adapter let go
// of a header that another subclasser chained after, it passes messages
// straight on and frees itself with the header's last message. A new
// header always gets a new entry, so no header is ever handed a procedure
// that was freed.
class TacHeaderEntry : public rtl::TObject {
 public:
  // Decides the route in Handle: set, messages go to the adapter's HeaderWndProc; null, they go
  // straight to PrevProc. UnhookHeader sets it to null when it has to leave the entry in the
  // chain.
  TacListViewWnd* Adapter = nullptr;
  win::HWND Wnd = nullptr;
  // The procedure the header had before Thunk was installed. Handle passes messages to it once the
  // adapter has let go, and UnhookHeader puts it back on the header.
  win::WNDPROC PrevProc = nullptr;
  // The callable address that stands for Handle as a window procedure. UnhookHeader compares it
  // with the header's current procedure to learn whether another subclasser has come on top.
  win::WNDPROC Thunk = nullptr;

  void Handle(rtl::TMessage& Message) {
    if (TacListViewWnd* adapter = Adapter) {
      // The adapter, freed meanwhile, goes once the header's message
      // returns; this entry may go with the header: nothing of it is
      // touched afterwards.
      TacDispatchHold hold(adapter);
      adapter->HeaderWndProc(Message);
      return;
    }
    // A window gets nothing after WM_NCDESTROY, so once PrevProc has seen it no further call can
    // come through Thunk and the entry can go. The members are still needed for the call itself,
    // hence the release after it.
    const bool last = Message.Msg == win::WM_NCDESTROY;
    Message.Result = PrevProc ? win::CallWindowProcA(PrevProc, Wnd, Message.Msg, Message.WParam, Message.LParam) : 0;
    if (last) Release();
  }
  // Thunk is separate memory, freed while the field can still be read; Free then ends this object.
  // A caller must not touch the entry after this call.
  void Release() {
    if (Thunk) win::FreeObjectInstance(Thunk);
    Free();
  }
};

namespace {

using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

// Resolves system colours such as clWindow to plain RGB, because the colour messages of lists and
// trees take RGB values.
Integer RgbOf(Integer Color) { return Integer(gui::ColorToRGB(gui::TColor(Color))); }

// Runs Paint on a print DC of the whole window with its origin moved to
// the client area's corner (Inset across and down) and clipped to it.
template <class TPaint>
void InClientArea(win::HWND Wnd, win::HDC DC, Integer Inset, TPaint Paint) {
  // Saving the DC covers both the origin and the clip region, so one RestoreDC undoes the two
  // changes. The origin moves first because the clip rectangle is given in the moved coordinates:
  // with Inset 2 on an unshifted DC, Paint's point (0, 0) lands on (2, 2) of the window image.
  const int saved = win::SaveDC(DC);
  win::POINT previous{};
  win::OffsetWindowOrgEx(DC, -Inset, -Inset, &previous);
  win::RECT client{};
  win::GetClientRect(Wnd, &client);
  win::IntersectClipRect(DC, 0, 0, client.right, client.bottom);
  Paint();
  win::RestoreDC(DC, saved);
}

}  // namespace

// ---------------------------------------------------------------- list view

void TacListViewWnd::Construct() {
  inherited::Construct();
  // Minus one means no column, as 0 is a real column index. The empty stretch beyond the columns
  // is painted with index -2, so it matches neither member at rest.
  HotColumn = DownColumn = -1;
  if (!Serving()) return;
  // A list may have no header yet; one created later is found by the WM_PARENTNOTIFY branch of
  // WndProc or by the next ApplySkinColors.
  if (const win::HWND header = win::FindWindowExA(WndHandle, nullptr, win::WC_HEADERA, nullptr)) HookHeader(header);
}

// The header window can outlive the adapter, so it is unhooked first; otherwise the entry would
// keep calling into a freed adapter.
void TacListViewWnd::Destruct() {
  UnhookHeader();
  inherited::Destruct();
}

bool TacListViewWnd::HeaderHooked() const { return FHeaderEntry && HeaderHandle; }

// Holds one header at a time: while an entry exists a further call does nothing, so a caller that
// wants another header must unhook first.
void TacListViewWnd::HookHeader(win::HWND Header) {
  if (FHeaderEntry) return;
  FHeaderEntry = rtl::Create<TacHeaderEntry>();
  FHeaderEntry->Adapter = this;
  FHeaderEntry->Wnd = Header;
  FHeaderEntry->PrevProc = reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(Header, win::GWL_WNDPROC));
  FHeaderEntry->Thunk = win::MakeObjectInstance(win::TWndMethod(FHeaderEntry, &TacHeaderEntry::Handle));
  HeaderHandle = Header;
  HeaderPrevProc = FHeaderEntry->PrevProc;
  // Done last, because from here on messages can arrive through Thunk, and both the entry and the
  // adapter's header members must already be complete for them.
  win::SetWindowLongPtrA(Header, win::GWL_WNDPROC, win::LONG_PTR(FHeaderEntry->Thunk));
}

void TacListViewWnd::UnhookHeader() {
  TacHeaderEntry* entry = FHeaderEntry;
  // The members are cleared before the entry is dealt with, so a repeated call finds nothing to
  // do, HeaderHooked answers false and PassToHeader answers 0 without calling anything.
  FHeaderEntry = nullptr;
  const win::HWND header = HeaderHandle;
  HeaderHandle = nullptr;
  HeaderPrevProc = nullptr;
  if (!entry) return;
  // With the window gone there is no procedure to put back, and nothing can call Thunk any more,
  // so the entry is simply released.
  if (!header || !win::IsWindow(header)) {
    entry->Release();
  } else if (reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(header, win::GWL_WNDPROC)) == entry->Thunk) {
    // The entry is on top of the chain here, so the former procedure can go back directly. If
    // another procedure were on top, writing PrevProc would cut that one out, which is why the
    // last branch leaves the chain alone.
    win::SetWindowLongPtrA(header, win::GWL_WNDPROC, win::LONG_PTR(entry->PrevProc));
    entry->Release();
  } else {
    // Somebody chained after the adapter: the entry stays in the chain.
    entry->Adapter = nullptr;
  }
}

// The colours read here serve a list without an owner control. A framework list gets its colours
// back from the owner's Color and Font at the end of RestoreStdColors.
void TacListViewWnd::SaveStdColors() {
  inherited::SaveStdColors();
  // A framework list view keeps its own colours (system colours stay
  // system colours); a foreign one is asked.
  if (CommonData && CommonData->OwnerControl) return;
  SavedColor = gui::TColor(win::SendMessageA(WndHandle, win::LVM_GETBKCOLOR, 0, 0));
  SavedFontColor = gui::TColor(win::SendMessageA(WndHandle, win::LVM_GETTEXTCOLOR, 0, 0));
}

void TacListViewWnd::ApplySkinColors() {
  inherited::ApplySkinColors();
  // Lets the WM_PARENTNOTIFY branch of WndProc hook a newly created header again.
  FSkinGone = false;
  // A skin back after its removal skins the header again.
  if (!FHeaderEntry && CommonData && CommonData->Skinned())
    if (const win::HWND header = win::FindWindowExA(WndHandle, nullptr, win::WC_HEADERA, nullptr)) HookHeader(header);
  // The dialog look takes the system window colours and needs no skin section, so it is settled
  // before the manager and the section index are checked.
  if (DialogLook) {
    win::SendMessageA(WndHandle, win::LVM_SETBKCOLOR, 0, RgbOf(gui::clWindow));
    win::SendMessageA(WndHandle, win::LVM_SETTEXTBKCOLOR, 0, RgbOf(gui::clWindow));
    win::SendMessageA(WndHandle, win::LVM_SETTEXTCOLOR, 0, RgbOf(gui::clWindowText));
    return;
  }
  TsSkinManager* manager = DefaultManager;
  if (!CommonData || !manager || !manager->IsValidSectionIndex(CommonData->SectionIndex)) return;
  const TsGeneralData& section = manager->gd[size_t(CommonData->SectionIndex)];
  win::SendMessageA(WndHandle, win::LVM_SETBKCOLOR, 0, RgbOf(section.Color));
  // A list view keeps the colour behind its item texts apart from its background; if only one of
  // them were set, the texts would stand on boxes of the other colour.
  win::SendMessageA(WndHandle, win::LVM_SETTEXTBKCOLOR, 0, RgbOf(section.Color));
  win::SendMessageA(WndHandle, win::LVM_SETTEXTCOLOR, 0, RgbOf(section.FontColor[0]));
}

// Works in a fixed order: a foreign list's colours, the header and the flags come first, while the
// members are certain to exist, then the inherited call, which may free everything. What follows
// it runs only after the watches have confirmed that adapter and owner are still there.
void TacListViewWnd::RestoreStdColors() {
  if (win::IsWindow(WndHandle)) {
    // A foreign list gets the text colour it had back, as its background.
    const bool foreign = !(CommonData && CommonData->OwnerControl);
    win::SendMessageA(WndHandle, win::LVM_SETTEXTCOLOR, 0,
                      RgbOf(foreign && SavedFontColor != gui::clNone ? SavedFontColor : gui::clWindowText));
    if (SavedColor != gui::clNone && foreign) {
      win::SendMessageA(WndHandle, win::LVM_SETBKCOLOR, 0, RgbOf(SavedColor));
      win::SendMessageA(WndHandle, win::LVM_SETTEXTBKCOLOR, 0, RgbOf(SavedColor));
    }
  }
  UnhookHeader();
  // With this cleared, the next WM_PAINT that finds the data skinned applies the skin's colours
  // again.
  ColorsApplied = false;
  FSkinGone = true;
  // The frame's change there may free the list (and this adapter with it).
  const rtl::TObjectWatch self(this);
  const rtl::TObjectWatch ownerAlive(CommonData ? CommonData->OwnerControl : nullptr);
  // Noted before the call so that a list which had no owner from the start is not mistaken for one
  // whose owner was freed during it.
  const bool hadOwner = CommonData && CommonData->OwnerControl;
  inherited::RestoreStdColors();
  if (!self.Alive() || (hadOwner && !ownerAlive.Alive())) return;
  // A framework list shows the colours it is set to again (those it kept as
  // its own were painted over all the same).
  gui::TControl* owner = CommonData ? CommonData->OwnerControl : nullptr;
  if (!owner || owner->ComponentState().Contains(rtl::csDestroying) || !win::IsWindow(WndHandle)) return;
  win::SendMessageA(WndHandle, win::LVM_SETBKCOLOR, 0, RgbOf(owner->Color()));
  win::SendMessageA(WndHandle, win::LVM_SETTEXTBKCOLOR, 0, RgbOf(owner->Color()));
  win::SendMessageA(WndHandle, win::LVM_SETTEXTCOLOR, 0, RgbOf(owner->Font()->Color()));
}

// Answers in one numbering for framework and foreign lists: 0 icons, 1 small icons, 2 list, 3
// report. LVM_GETVIEW counts differently, so its values are mapped, and a view without a case of
// its own counts as 2. Callers test for 3 where the header or row scrolling matters and for 2
// where horizontal scrolling goes by item width.
Integer TacListViewWnd::ViewStyle() {
  if (auto* list = dynamic_cast<gui::TCustomListView*>(CommonData ? CommonData->OwnerControl : nullptr))
    return Integer(list->ViewStyle());
  switch (win::SendMessageA(WndHandle, win::LVM_GETVIEW, 0, 0)) {
    case win::LV_VIEW_ICON: return 0;
    case win::LV_VIEW_DETAILS: return 3;
    case win::LV_VIEW_SMALLICON: return 1;
    default: return 2;
  }
}

win::RECT TacListViewWnd::HeaderItemRect(Integer I) {
  win::RECT r{};
  if (!HeaderHandle) return r;
  Integer index = I;
  if (win::GetWindowLongA(HeaderHandle, win::GWL_STYLE) & win::HDS_FULLDRAG) {
    const Integer count = Integer(win::SendMessageA(HeaderHandle, win::HDM_GETITEMCOUNT, 0, 0));
    // The count is -1 when the header fails to answer; taken as a size_t that would be an enormous
    // length, so it is raised to 0.
    std::vector<int> order(size_t(std::max<Integer>(count, 0)));
    if (count > 0 && win::SendMessageA(HeaderHandle, win::HDM_GETORDERARRAY, win::WPARAM(count),
                                       win::LPARAM(order.data())) &&
        I >= 0 && I < count)
      index = order[size_t(I)];
  }
  win::SendMessageA(HeaderHandle, win::HDM_GETITEMRECT, win::WPARAM(index), win::LPARAM(&r));
  return r;
}

// Gives a position in the sense of HeaderItemRect, or -2 where there is no column or no header. It
// is not an item index yet: the caller converts it with HDM_ORDERTOINDEX.
Integer TacListViewWnd::HeaderItemAt(const win::POINT& Screen) {
  if (!HeaderHandle) return -2;
  win::POINT p = Screen;
  if (CommonData && CommonData->OwnerControl) {
    win::ScreenToClient(WndHandle, &p);
  } else {
    win::RECT r{};
    win::GetWindowRect(HeaderHandle, &r);
    p.x -= r.left;
    p.y -= r.top;
  }
  const Integer count = Integer(win::SendMessageA(HeaderHandle, win::HDM_GETITEMCOUNT, 0, 0));
  for (Integer i = 0; i < count; ++i) {
    const win::RECT r = HeaderItemRect(i);
    if (win::PtInRect(&r, p)) return i;
  }
  return -2;
}

// Composes one column in a bitmap of its size and copies it over in one go, so no half-painted
// state shows. Index is an item index; a negative one, as for the stretch beyond the last column,
// gets the background without caption or arrow.
void TacListViewWnd::PaintHeaderItem(const win::RECT& R, Integer Index, win::HDC Given) {
  const Integer w = R.right - R.left, h = R.bottom - R.top;
  if (w <= 0 || h <= 0) return;
  // The list's and the header's procedures may free the skin when asked:
  // everything is asked before the skin is read.
  const auto font = reinterpret_cast<win::HFONT>(win::SendMessageA(WndHandle, win::WM_GETFONT, 0, 0));
  // Room for 128 characters and the closing zero. It starts zeroed, so an item that is not asked,
  // or does not answer, leaves an empty caption.
  char buffer[129] = {};
  win::HDITEMA item{};
  item.mask = win::HDI_TEXT | win::HDI_FORMAT | win::HDI_BITMAP | win::HDI_IMAGE;
  item.pszText = buffer;
  item.cchTextMax = int(sizeof buffer);
  if (Index >= 0 && HeaderHandle)
    win::SendMessageA(HeaderHandle, win::HDM_GETITEMA, win::WPARAM(Index), win::LPARAM(&item));
  TsSkinManager* manager = CommonData && !Unhooked ? CommonData->SkinManager() : nullptr;
  if (!manager) return;
  TBitmapPtr bmp(CreateBitmap32(w, h));
  // A disabled list takes no mouse: no column shows hot or pressed (a press
  // its header still holds shows again if the list is enabled before it ends).
  const bool enabled = win::IsWindowEnabled(WndHandle) && win::IsWindowEnabled(HeaderHandle);
  // The states are 0 normal, 1 hot, 2 pressed. While one column is pressed no other shows hot:
  // with DownColumn 1 and HotColumn 2, item 1 gets 2 and item 2 gets 0.
  const Integer state =
      !enabled ? 0 : DownColumn >= 0 ? (Index == DownColumn ? 2 : 0) : (Index == HotColumn ? 1 : 0);
  gui::TControl* owner = CommonData->OwnerControl;
  const Integer background = RgbOf(owner ? owner->Color() : gui::clWindow);
  const Integer section = PaintSectionByName(bmp.get(), "COLHEADER", "BUTTON", state, manager, R, background);
  gui::TCanvas* canvas = bmp->Canvas();
  if (font) canvas->Font()->SetHandle(font);
  win::RECT text{0, 0, w, h};
  win::InflateRect(&text, -4, -1);
  canvas->Brush()->SetStyle(gui::bsClear);
  if (Index >= 0 && HeaderHandle) {
    const std::string caption(buffer);
    Integer arrowMask = -1, arrowWidth = 0, arrowHeight = 0;
    if (item.fmt & (win::HDF_SORTDOWN | win::HDF_SORTUP)) {
      const char* name = (item.fmt & win::HDF_SORTDOWN) ? "SCROLLBTNBOTTOM" : "SCROLLBTNTOP";
      arrowMask = manager->GetMaskIndex(manager->GetSectionIndex(name), name, "GLYPHMASK");
      if (manager->IsValidMaskIndex(arrowMask)) {
        // The 6 pixels are the gap between caption and arrow, the same 6 by which the arrow is set
        // off from text.right when it is drawn.
        arrowWidth = MaskFrameWidth(manager->ma[size_t(arrowMask)]) + 6;
        arrowHeight = MaskFrameHeight(manager->ma[size_t(arrowMask)]);
      }
    }
    const Integer textWidth = canvas->TextWidth(caption) + 5;
    switch (item.fmt & win::HDF_JUSTIFYMASK) {
      case win::HDF_RIGHT:
        // Keeps the arrow inside the right edge. In a column 100 wide the text area ends at 96; an
        // arrow 8 wide counts as 14, so the caption ends at 82 and the arrow takes 88 to 96.
        text.right = text.right - arrowWidth;
        text.left = text.right - textWidth;
        break;
      case win::HDF_CENTER:
        // Caption and arrow are centred as one block. In a column 100 wide the area is 4 to 96;
        // with textWidth 40 and arrowWidth 14 the caption starts at 4 + (92 - 40 - 14) / 2 = 23
        // and ends at 63.
        text.left = text.left + (text.right - text.left - textWidth - arrowWidth) / 2;
        text.right = text.left + textWidth;
        break;
      default:
        text.right = text.left + textWidth;
        break;
    }
    if (manager->IsValidMaskIndex(arrowMask)) {
      // The bitmap serves as its own background, so the glyph is drawn against the section already
      // painted on it.
      TParentBgInfo self;
      MakeParentBgInfo(bmp.get(), 0, 0, self);
      // Centred on the text rectangle, which starts a pixel down.
      DrawMaskGlyph(bmp.get(), {text.right + 6, text.top + (text.bottom - text.top - arrowHeight) / 2}, state, 1,
                    manager->ma[size_t(arrowMask)], self);
    }
    // A pressed caption sinks by one pixel. This comes after the arrow was placed from the same
    // rectangle, so the arrow's position does not move with it.
    if (state == 2) win::OffsetRect(&text, 1, 1);
    DrawSkinText(canvas, caption, true, text,
                 win::DT_VCENTER | win::DT_SINGLELINE | win::DT_EXPANDTABS | win::DT_END_ELLIPSIS, section,
                 state != 0 ? 1 : 0, manager);
  }
  TOwnDC dc(HeaderHandle, Given);
  win::BitBlt(dc, R.left, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
}

void TacListViewWnd::PaintHeader(win::HDC Given) {
  if (!HeaderHandle || ViewStyle() != 3) return;
  // BeginPaint is needed although its DC is not used: it marks the header's update region as
  // painted, and without it WM_PAINT would keep coming back. The end call sits in a TFinally so
  // that an exception in a column still closes the pair.
  win::PAINTSTRUCT ps{};
  win::BeginPaint(HeaderHandle, &ps);
  rtl::TFinally endPaint([&] { win::EndPaint(HeaderHandle, &ps); });
  const Integer count = Integer(win::SendMessageA(HeaderHandle, win::HDM_GETITEMCOUNT, 0, 0));
  Integer rightmost = 0, height = 0;
  for (Integer i = 0; i < count; ++i) {
    const win::RECT r = HeaderItemRect(i);
    if (win::IsRectEmpty(&r)) continue;
    rightmost = std::max<Integer>(rightmost, r.right);
    height = std::max<Integer>(height, r.bottom);
    // The loop runs over display positions, while HotColumn, DownColumn and HDM_GETITEMA go by
    // item index, hence the conversion. With the order {2, 0, 1}, position 0 paints the rectangle
    // and the caption of item 2.
    PaintHeaderItem(r, Integer(win::SendMessageA(HeaderHandle, win::HDM_ORDERTOINDEX, win::WPARAM(i), 0)), Given);
  }
  win::RECT client{};
  win::GetClientRect(HeaderHandle, &client);
  // Columns that end at 250 in a header 400 wide leave 250 to 400, painted as one empty column of
  // the same height. With no columns at all, both values stay 0 and the whole client area is
  // painted.
  const win::RECT rest{rightmost, 0, client.right, height > 0 ? height : client.bottom};
  if (!win::IsRectEmpty(&rest)) PaintHeaderItem(rest, -2, Given);
}

// Callers must expect the header, and with it both members tested here, to be gone afterwards,
// because the header's procedure can run foreign code.
void TacListViewWnd::PassToHeader(rtl::TMessage& Message) {
  Message.Result = HeaderPrevProc && HeaderHandle
                       ? win::CallWindowProcA(HeaderPrevProc, HeaderHandle, Message.Msg, Message.WParam, Message.LParam)
                       : 0;
}

void TacListViewWnd::HeaderWndProc(rtl::TMessage& Message) {
  if (ViewStyle() != 3) {
    // The last message has to end the hook in the other views too. The header's procedure gets it
    // first, since UnhookHeader clears HeaderPrevProc and nothing could be passed on after that.
    const bool last = Message.Msg == win::WM_NCDESTROY;
    PassToHeader(Message);
    if (last) UnhookHeader();
    return;
  }
  // An exception must not travel through the window procedure into the system code that called it,
  // so it is handed to the application's handler here.
  try {
    switch (Message.Msg) {
      case win::WM_PAINT:
        PaintHeader(nullptr);
        return;
      case win::WM_ERASEBKGND:
        // One tells the system that the background is done. PaintHeader covers the columns and the
        // stretch beyond them, so an erase before it would merely flicker.
        Message.Result = 1;
        return;
      case win::WM_WINDOWPOSCHANGING:
        if (win::IsWindowVisible(WndHandle)) win::SendMessageA(WndHandle, win::WM_NCPAINT, 0, 0);
        break;
      case win::WM_NCDESTROY:
        PassToHeader(Message);
        UnhookHeader();
        return;
      case win::WM_NCHITTEST: {
        PassToHeader(Message);
        if (!HeaderHandle) return;  // the header went meanwhile
        const win::POINT p{win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
        const Integer column = HeaderItemAt(p);
        if (column != HotColumn) {
          // HeaderItemAt gives a display position, but HotColumn must hold an item index, as that
          // is what PaintHeaderItem compares it with.
          HotColumn = column >= 0 ? Integer(win::SendMessageA(HeaderHandle, win::HDM_ORDERTOINDEX, column, 0)) : -1;
          win::InvalidateRect(HeaderHandle, nullptr, win::FALSE);
        }
        return;
      }
      case win::WM_LBUTTONUP:
        // Cleared before the header's own procedure runs, so whatever that repaints, and the
        // capture change it may cause, already finds no column pressed.
        DownColumn = -1;
        break;
      case win::WM_CAPTURECHANGED:
        // A press that ends without a release (the header hidden or
        // disabled) leaves no column pressed.
        if (DownColumn >= 0) {
          DownColumn = -1;
          win::InvalidateRect(HeaderHandle, nullptr, win::FALSE);
        }
        break;
      case win::WM_LBUTTONDOWN: {
        PassToHeader(Message);
        if (!HeaderHandle) return;  // the header went meanwhile
        win::HDHITTESTINFO hit{};
        hit.pt = {win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
        win::SendMessageA(HeaderHandle, win::HDM_HITTEST, 0, win::LPARAM(&hit));
        // A press on a divider starts a change of width rather than a click on a column, so no
        // column is shown pressed for it.
        DownColumn = (hit.flags & (win::HHT_ONDIVIDER | win::HHT_ONDIVOPEN)) ? -1 : hit.iItem;
        win::RedrawWindow(HeaderHandle, nullptr, nullptr, win::RDW_INVALIDATE);
        return;
      }
      default:
        break;
    }
    PassToHeader(Message);
  } catch (...) {
    if (gui::Application) gui::Application->HandleException(nullptr);
  }
}

// LVM_SCROLL takes a distance, not a position, so the difference from the last thumb position is
// sent. The position comes from LParam when that is not zero; otherwise from the high word of
// WParam, which holds no more than 65535.
void TacListViewWnd::ScrollByThumb(rtl::TMessage& Message) {
  const Integer position =
      Message.LParam ? Integer(Message.LParam) : Integer(uint16_t(win::DWORD(Message.WParam) >> 16));
  const Integer last = ScrollTrackState.LastThumbPos;
  if (position == last) return;
  Integer delta = position - last;
  win::RECT item{};
  // LVM_GETITEMRECT reads the kind of rectangle wanted from the left member before it overwrites
  // the structure, so this must be set before the call.
  item.left = win::LVIR_BOUNDS;
  win::SendMessageA(WndHandle, win::LVM_GETITEMRECT, 0, win::LPARAM(&item));
  if (Message.Msg == win::WM_VSCROLL) {
    // In report view the bar counts rows while the message takes pixels: a thumb moved from 10 to
    // 13 with rows 17 high scrolls by 3 * 17 = 51. Elsewhere the difference is passed on unscaled.
    if (ViewStyle() == 3) delta *= item.bottom - item.top;
    win::SendMessageA(WndHandle, win::LVM_SCROLL, 0, delta);
  } else {
    if (ViewStyle() == 2) delta *= item.right - item.left;
    win::SendMessageA(WndHandle, win::LVM_SCROLL, win::WPARAM(delta), 0);
  }
}

void TacListViewWnd::WndProc(rtl::TMessage& Message) {
  // A copy that stays readable when the inherited procedure frees the adapter; the check after
  // that call must not go through a member.
  const win::HWND handle = WndHandle;
  if (Message.Msg == SkinCommandMessage && CommonData) {
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinRefresh:
        // A refresh sent for another skin manager is not handled here: the break lets it fall
        // through to the inherited procedure like an ordinary message.
        if (Message.LParam != win::LPARAM(CommonData->SkinManager())) break;
        inherited::WndProc(Message);
        if (HeaderHooked()) {
          // The header is a window of its own and is not repainted with the list, so its painting
          // is started directly with a made-up WM_PAINT.
          rtl::TMessage paint{};
          MakeCommandMessage(win::WM_PAINT, 0, 0, paint, 0);
          HeaderWndProc(paint);
        }
        return;
      case scGetSectionIndex:
        if (Message.LParam) reinterpret_cast<TacSectionInfo*>(Message.LParam)->SectionIndex = CommonData->SectionIndex;
        return;
      case scBeforeScroll:
        Message.Result = 1;
        return;
      default:
        break;
    }
  }
  switch (Message.Msg) {
    case win::WM_PAINT:
      // Catches a list whose colours were given back, or not yet applied, before its own procedure
      // paints with the wrong ones.
      if (CommonData && CommonData->Skinned() && !ColorsApplied) ApplySkinColors();
      break;
    case win::WM_NCPAINT:
      Message.Result = 0;
      break;
    case win::WM_NCHITTEST:
      // The header receives its own hit tests, so one that arrives here means the mouse is over
      // the list itself and no column may go on looking hot or pressed.
      if (HotColumn >= 0 || DownColumn >= 0) {
        HotColumn = DownColumn = -1;
        if (HeaderHandle) win::InvalidateRect(HeaderHandle, nullptr, win::FALSE);
      }
      break;
    case win::WM_VSCROLL:
    case win::WM_HSCROLL:
      if (uint16_t(Message.WParam) == win::SB_THUMBTRACK) {
        ScrollByThumb(Message);
        return;
      }
      // For a scroll message the control takes a non-zero LParam as the handle of a scroll bar
      // control, whereas here it may carry a thumb position, as ScrollByThumb reads it. Zero makes
      // the list treat the message as coming from its own bar.
      Message.LParam = 0;
      PassOn(Message);
      return;
    default:
      break;
  }
  inherited::WndProc(Message);
  if (!win::IsWindow(handle)) return;
  switch (Message.Msg) {
    case win::WM_STYLECHANGED:
    case win::LVM_INSERTITEMA:
    case win::LVM_ARRANGE:
      // These messages can change how far the list scrolls, so the bars are brought up to date
      // after the list has handled them, unless painting is suspended.
      if (CommonData && !CommonData->PaintingSuspended()) UpdateScrollBars(true);
      break;
    case win::WM_LBUTTONUP:
      win::ReleaseCapture();
      break;
    case win::WM_ENABLE:
      // The header's columns show hot or pressed only while the list is
      // enabled.
      if (HeaderHandle && (HotColumn >= 0 || DownColumn >= 0)) win::InvalidateRect(HeaderHandle, nullptr, win::FALSE);
      break;
    case win::WM_PARENTNOTIFY: {
      // The event has to be checked before LParam is used: for WM_CREATE it is the child's handle,
      // but for a mouse button it holds coordinates.
      if (uint16_t(Message.WParam) != win::WM_CREATE) break;
      const auto child = reinterpret_cast<win::HWND>(Message.LParam);
      char name[97] = {};
      win::GetClassNameA(child, name, int(sizeof name));
      if (std::string(name) != win::WC_HEADERA) break;
      if (HeaderHooked()) {
        UnhookHeader();
      } else if (CommonData && CommonData->Skinned() && !FSkinGone) {
        // A header made after the skin went stays as it is.
        HookHeader(child);
      }
      break;
    }
    case win::WM_PRINT:
      if (ViewStyle() == 3 && HeaderHandle) {
        const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
        // The header's image goes on after the list has printed itself. The list's border has to
        // be added to the origin because PaintHeader works from the client area's corner while the
        // print DC starts at the window's.
        InClientArea(handle, dc, NcLeft, [&] { PaintHeader(dc); });
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- tree view

void TacTreeViewWnd::ApplySkinColors() {
  // The inherited version is not called, so the saving and the flag are handled here. Saving comes
  // first, because once the skin's colour is on the tree its own can no longer be read from it.
  SaveStdColorsAgain();
  ColorsApplied = true;
  Integer color = RgbOf(gui::clWindow);
  if (!DialogLook) {
    TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
    if (!manager || !manager->IsValidSectionIndex(CommonData->SectionIndex)) return;
    const TsGeneralData& section = manager->gd[size_t(CommonData->SectionIndex)];
    // The hot colours count only when the section has more than one state; otherwise the normal
    // ones stay while the mouse is over the tree.
    const bool hot = section.States > 1 && CommonData->ControlIsHot();
    color = RgbOf(hot ? section.HotColor : section.Color);
    if (gui::TControl* owner = CommonData->OwnerControl) {
      if (!CommonData->CustomFont()) {
        const Integer font = hot ? section.HotFontColor[0] : section.FontColor[0];
        if (gui::TColor(font) != owner->Font()->Color()) owner->Font()->SetColor(gui::TColor(font));
      }
      // A tree with a custom colour keeps its own background, though its font may already have
      // been recoloured above. If the owner's colour equals the section's, there is nothing to
      // send.
      if (CommonData->CustomColor() || color == RgbOf(owner->Color())) return;
    }
  }
  win::SendMessageA(WndHandle, win::TVM_SETBKCOLOR, 0, color);
}

void TacTreeViewWnd::SaveStdColors() {
  inherited::SaveStdColors();
  // A tree that uses the system's window colour answers -1, which is no colour to send back;
  // RestoreStdColors puts the window colour in its place.
  if (!(CommonData && CommonData->OwnerControl))
    FSavedBack = win::COLORREF(win::SendMessageA(WndHandle, win::TVM_GETBKCOLOR, 0, 0));
}

void TacTreeViewWnd::RestoreStdColors() {
  inherited::RestoreStdColors();
  ColorsApplied = false;
  // Its own background, hidden or shown: a framework tree the colour it is
  // set to, another one the colour it had.
  if (!win::IsWindow(WndHandle)) return;
  gui::TControl* owner = CommonData ? CommonData->OwnerControl : nullptr;
  if (owner && owner->ComponentState().Contains(rtl::csDestroying)) return;
  win::LPARAM own = win::LPARAM(FSavedBack);
  if (owner)
    own = RgbOf(owner->Color());
  else if (FSavedBack == win::COLORREF(-1))
    own = RgbOf(gui::clWindow);
  win::SendMessageA(WndHandle, win::TVM_SETBKCOLOR, 0, own);
}

void TacTreeViewWnd::WndProc(rtl::TMessage& Message) {
  if (!CommonData || Message.Msg != win::WM_ERASEBKGND) {
    inherited::WndProc(Message);
    if (Message.Msg == win::WM_LBUTTONUP) win::ReleaseCapture();
    return;
  }
  // The tree draws its own rows; its erase shows the section's colour.
  if (CommonData->PaintingSuspended()) return;
  // The cached image must match the present background before anything is painted over the window,
  // so a stale one is rebuilt first.
  if (CommonData->BgChanged) PrepareWindowCache(CommonData, WndHandle, DialogLook);
  TsSkinManager* manager = CommonData->SkinManager();
  Integer color = RgbOf(gui::clWindow);
  if (!DialogLook && manager && manager->IsValidSectionIndex(CommonData->SectionIndex))
    color = RgbOf(manager->gd[size_t(CommonData->SectionIndex)].Color);
  TOwnDC dc(WndHandle, reinterpret_cast<win::HDC>(Message.WParam));
  FillRectOnDC(dc, {0, 0, WindowSize.cx, WindowSize.cy}, color);
  Message.Result = 0;
}

// ---------------------------------------------------------------- grids

namespace {

constexpr Integer kNoGradientColor = 0x1FFFFFFF;

// A bar's scroll information; with Follow its position first becomes the
// thumb's track position (no redraw), for controls that read the position
// while the thumb is dragged.
win::SCROLLINFO TrackedScrollInfo(win::HWND Wnd, int Bar, bool Follow) {
  // The result is filled before the position is moved, so its nPos is still the old one. Its
  // nTrackPos has the full 32 bits, while a scroll message carries just 16 bits of position: a
  // thumb at 70000 is readable here but not from WParam.
  win::SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = win::SIF_ALL;
  win::GetScrollInfo(Wnd, Bar, &info);
  if (Follow) {
    win::SCROLLINFO pos = info;
    pos.fMask = win::SIF_POS;
    pos.nPos = info.nTrackPos;
    win::SetScrollInfo(Wnd, Bar, &pos, win::FALSE);
  }
  return info;
}

// Null comes back for a null object, for a missing property and for one that holds something other
// than a font, so a caller needs a single test.
gui::TFont* FontProp(rtl::TObject* Object, const char* Name) {
  return Object && HasPublishedProp(Object, Name) ? dynamic_cast<gui::TFont*>(GetObjectPropByName(Object, Name))
                                                  : nullptr;
}

// The colour properties of a grid: on the grid or on its "ControlLook";
// those from "GridFixedLineColor" to "SelectionTextColor" only on grids
// that have a "ControlLook".
struct TGridColorProp {
  const char* Name;
  // OnLook picks the object that holds the property, NeedsLook drops the entry when a grid has no
  // "ControlLook". An entry with OnLook must have NeedsLook as well, as all in the table do, or
  // its holder could be null.
  bool OnLook, NeedsLook;
  // A pointer to the member of TacGridColors, through which the same table serves reading into
  // Saved and writing from any set of values.
  Integer TacGridColors::*Field;
};
// An entry added here is saved, skinned and restored without further code, provided that
// TacGridColors has the field and TacGridWnd::ApplySkinColors gives it a value.
constexpr TGridColorProp kGridColorProps[] = {
    {"FixedColor", false, false, &TacGridColors::FixedColor},
    {"GridFixedLineColor", false, true, &TacGridColors::GridFixedLineColor},
    {"GridLineColor", false, true, &TacGridColors::GridLineColor},
    {"FixedGradientFrom", true, true, &TacGridColors::FixedGradientFrom},
    {"FixedGradientTo", true, true, &TacGridColors::FixedGradientTo},
    {"FixedGradientMirrorFrom", true, true, &TacGridColors::FixedGradientMirrorFrom},
    {"FixedGradientMirrorTo", true, true, &TacGridColors::FixedGradientMirrorTo},
    {"SelectionColor", false, true, &TacGridColors::SelectionColor},
    {"SelectionTextColor", false, true, &TacGridColors::SelectionTextColor},
    {"FooterColor", false, false, &TacGridColors::FooterColor},
    {"FooterCellColor", false, false, &TacGridColors::FooterCellColor},
    {"TitleColor", false, false, &TacGridColors::TitleColor},
    {"IndicatorIconColor", false, false, &TacGridColors::IndicatorIconColor},
};

rtl::TObject* LookOf(rtl::TObject* Grid) {
  return HasPublishedProp(Grid, "ControlLook") ? GetObjectPropByName(Grid, "ControlLook") : nullptr;
}

// Each property the grid has, with the object that holds it.
template <class TVisit>
void ForEachGridColor(rtl::TObject* Grid, TVisit Visit) {
  rtl::TObject* look = LookOf(Grid);
  for (const TGridColorProp& p : kGridColorProps) {
    if (p.NeedsLook && !look) continue;
    rtl::TObject* holder = p.OnLook ? look : Grid;
    if (HasPublishedProp(holder, p.Name)) Visit(holder, p);
  }
}

// Writes every colour of a grid from the values given; both title fonts
// take FontColor.
void WriteGridColors(rtl::TObject* Grid, const TacGridColors& C, Integer FontColor) {
  // Serves both applying the skin and giving the colours back, so the two directions touch the
  // same properties.
  ForEachGridColor(Grid, [&](rtl::TObject* Holder, const TGridColorProp& P) {
    SetOrdPropByName(Holder, P.Name, C.*P.Field);
  });
  if (gui::TFont* font = FontProp(Grid, "TitleFont")) font->SetColor(gui::TColor(FontColor));
  if (gui::TFont* font = LookOf(Grid) ? FontProp(Grid, "FixedFont") : nullptr) font->SetColor(gui::TColor(FontColor));
}

}  // namespace

void TacGridWnd::SaveStdColors() {
  // The grid's own colour and font colour first, as any edit's.
  inherited::SaveStdColors();
  rtl::TObject* grid = CommonData ? CommonData->OwnerControl : nullptr;
  if (!grid) return;
  // A field of Saved is filled when the grid has the property. WriteGridColors walks the same
  // table under the same conditions, so properties the grid lacks are passed over in both
  // directions.
  ForEachGridColor(grid, [&](rtl::TObject* Holder, const TGridColorProp& P) {
    const Integer value = GetOrdPropByName(Holder, P.Name);
    // A gradient end of "none" reads as the button face.
    Saved.*P.Field = P.OnLook && value == kNoGradientColor ? RgbOf(gui::clBtnFace) : RgbOf(value);
  });
  // With a fixed font, its colour is the one both fonts get back.
  if (gui::TFont* font = FontProp(grid, "TitleFont")) Saved.TitleFontColor = RgbOf(font->Color());
  if (gui::TFont* font = LookOf(grid) ? FontProp(grid, "FixedFont") : nullptr)
    Saved.TitleFontColor = RgbOf(font->Color());
}

void TacGridWnd::ApplySkinColors() {
  inherited::ApplySkinColors();
  rtl::TObject* grid = CommonData ? CommonData->OwnerControl : nullptr;
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!grid || !manager || !DefaultManager) return;
  const Integer global = manager->GetGlobalColor();
  TacGridColors c;
  c.FixedColor = global;
  c.GridFixedLineColor = manager->SkinData ? RgbOf(manager->SkinData->BorderColor) : global;
  c.GridLineColor = Integer(MixColors(uint32_t(DefaultManager->GetGlobalHotColor()),
                                      uint32_t(DefaultManager->GetEditFontColor()), 0.7));
  c.FixedGradientFrom = Integer(MixColors(uint32_t(global), uint32_t(manager->GetGlobalHotColor()), 0.5));
  c.FixedGradientTo = global;
  // Mixing with 0, which is black, and with 0xFFFFFF, white, makes the two mirror ends a darker
  // and a lighter shade of the global colour.
  c.FixedGradientMirrorFrom = Integer(MixColors(uint32_t(global), 0, 0.95));
  c.FixedGradientMirrorTo = Integer(MixColors(uint32_t(global), 0xFFFFFF, 0.9));
  c.SelectionColor = manager->GetHighlightColor(true);
  c.SelectionTextColor = manager->GetHighlightFontColor(true);
  const Integer info = manager->CommonIndexes.GlobalInfo;
  // Footers and titles share the colour of the information section; a skin without that section
  // gives them the global colour.
  c.FooterColor = c.FooterCellColor = c.TitleColor =
      manager->IsValidSectionIndex(info) ? RgbOf(manager->gd[size_t(info)].Color) : global;
  c.IndicatorIconColor = manager->IsValidSectionIndex(CommonData->SectionIndex)
                             ? RgbOf(manager->gd[size_t(CommonData->SectionIndex)].FontColor[0])
                             : 0;
  WriteGridColors(grid, c, manager->GetGlobalFontColor());
}

void TacGridWnd::RestoreStdColors() {
  // The frame's change there may free the grid (and this adapter with it).
  const rtl::TObjectWatch self(this);
  const rtl::TObjectWatch ownerAlive(CommonData ? CommonData->OwnerControl : nullptr);
  const bool hadOwner = CommonData && CommonData->OwnerControl;
  inherited::RestoreStdColors();
  if (!self.Alive() || (hadOwner && !ownerAlive.Alive())) return;
  gui::TControl* grid = CommonData ? CommonData->OwnerControl : nullptr;
  if (!grid || grid->ComponentState().Contains(rtl::csDestroying)) return;
  WriteGridColors(grid, Saved, Saved.TitleFontColor);
}

void TacGridWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  switch (Message.Msg) {
    case win::WM_ERASEBKGND:
      if (CommonData) CommonData->Updating = CommonData->PaintingSuspended();
      return;
    case win::WM_VSCROLL: {
      rtl::TObject* grid = CommonData ? CommonData->OwnerControl : nullptr;
      // A published "DataSource" marks a grid bound to data; others leave the switch and take the
      // common path below.
      if (!grid || !HasPublishedProp(grid, "DataSource")) break;
      const uint16_t code = uint16_t(Message.WParam);
      // For the two thumb codes the bar's position is moved to the thumb before the grid's handler
      // runs, so a handler that reads the bar sees where the thumb is. The result keeps the track
      // position as it was before that handler could change it.
      const win::SCROLLINFO info = TrackedScrollInfo(handle, win::SB_VERT,
                                                     code == win::SB_THUMBPOSITION || code == win::SB_THUMBTRACK);
      // Decided before the inherited call, because the grid whose class name is asked may be gone
      // after it. When scrolling ends, the grid then gets the thumb's place once more as a final
      // position.
      const bool resend = code == win::SB_ENDSCROLL && grid->ClassName() != "TwwDBGrid";
      inherited::WndProc(Message);
      // The grid's handler may have freed the grid, and this adapter with it.
      if (resend && win::IsWindow(handle))
        SendScrollMessage(handle, win::WM_VSCROLL, win::SB_THUMBPOSITION, info.nTrackPos);
      return;
    }
    case win::WM_PRINT: {
      inherited::WndProc(Message);
      if (!win::IsWindow(handle)) return;
      // The DC travels in WParam of WM_PAINT, so that the grid can draw its cells on the print
      // image instead of the screen. It follows the inherited print, which has already dealt with
      // the window as a whole.
      InClientArea(handle, reinterpret_cast<win::HDC>(Message.WParam), NcLeft,
                   [&] { win::SendMessageA(handle, win::WM_PAINT, Message.WParam, 0); });
      return;
    }
    default:
      break;
  }
  inherited::WndProc(Message);
  if (!win::IsWindow(handle)) return;
  if (Message.Msg == win::WM_PAINT) {
    UpdateScrollBars(true);
  } else if (Message.Msg == win::WM_WINDOWPOSCHANGED && win::IsWindowVisible(handle)) {
    win::SendMessageA(handle, win::WM_NCPAINT, 0, 0);
  }
}

}  // namespace skin

namespace skin {

// ---------------------------------------------------------------- virtual trees

namespace {

// The order is shared with the arrays of saved colours in SaveStdColors and RestoreStdColors,
// which are matched by index; a change here must be made in both.
constexpr const char* kTextColorNames[3] = {"CompressedTextColor", "FileTextColor", "FolderTextColor"};
constexpr const char* kHeaderDrawEvent = "OnAdvancedHeaderDraw";
constexpr const char* kQueryElementsEvent = "OnHeaderDrawQueryElements";

// A null object gives null, so lookups can be chained: asking for the "Font" of a header that does
// not exist simply finds nothing.
rtl::TObject* ObjectProp(rtl::TObject* Object, const char* Name) {
  return Object && HasPublishedProp(Object, Name) ? GetObjectPropByName(Object, Name) : nullptr;
}

// The kind is checked along with the name, because a property of the same name that is no event
// must not reach GetMethodProp or SetMethodProp.
bool IsMethodProp(rtl::TObject* Object, const char* Name) {
  return Object && rtl::HasPublishedProp(Object, Name) && rtl::PropIsType(Object, Name, rtl::tkMethod);
}

}  // namespace

rtl::TObject* TacVirtualTreeViewWnd::Tree() const { return CommonData ? CommonData->OwnerControl : nullptr; }

bool TacVirtualTreeViewWnd::Skinned() { return !Unhooked && CommonData && CommonData->Skinned(false); }

void TacVirtualTreeViewWnd::SaveStdColors() {
  inherited::SaveStdColors();
  rtl::TObject* tree = Tree();
  if (rtl::TObject* colors = ObjectProp(tree, "VETColors")) {
    gui::TColor* saved[3] = {&SavedCompressedTextColor, &SavedFileTextColor, &SavedFolderTextColor};
    for (int i = 0; i < 3; ++i)
      if (HasPublishedProp(colors, kTextColorNames[i]))
        *saved[i] = gui::TColor(GetColorPropRGB(colors, kTextColorNames[i]));
  }
  // Read before ApplySkinColors may switch the option on, so that RestoreStdColors can put back
  // the state the program had chosen. A tree without a header counts as not owner-drawn.
  SavedOwnerDraw = SetPropContains(ObjectProp(tree, "Header"), "Options", "hoOwnerDraw");
}

void TacVirtualTreeViewWnd::ApplySkinColors() {
  inherited::ApplySkinColors();
  rtl::TObject* tree = Tree();
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!tree || !manager || Unhooked) return;
  if (rtl::TObject* colors = ObjectProp(tree, "VETColors");
      colors && manager->IsValidSectionIndex(CommonData->SectionIndex)) {
    const Integer font = manager->gd[size_t(CommonData->SectionIndex)].FontColor[0];
    for (const char* name : kTextColorNames) SetOrdPropIfPresent(colors, name, font);
  }
  rtl::TObject* header = ObjectProp(tree, "Header");
  // The header is the adapter's to paint only when the tree leaves it.
  if (IsMethodProp(tree, kHeaderDrawEvent) && !rtl::GetMethodProp(tree, kHeaderDrawEvent)) {
    // The event carries this adapter as its data, and RestoreStdColors recognises its own handler
    // by that. A handler of the program makes the test above fail, and then neither event nor
    // option is touched.
    rtl::SetMethodProp(tree, kHeaderDrawEvent,
                       TVTAdvancedHeaderPaintEvent(this, &TacVirtualTreeViewWnd::HeaderDraw).Raw());
    // Owner drawing goes on only when the tree has the query event, through which
    // HeaderQueryElements names the parts that HeaderDraw paints. A query handler set by the
    // program is kept.
    if (IsMethodProp(tree, kQueryElementsEvent)) {
      if (!rtl::GetMethodProp(tree, kQueryElementsEvent))
        rtl::SetMethodProp(tree, kQueryElementsEvent,
                           TVTHeaderPaintQueryElementsEvent(this, &TacVirtualTreeViewWnd::HeaderQueryElements).Raw());
      ChangeSetProp(header, "Options", "hoOwnerDraw", true);
    }
  }
  if (rtl::TObject* info = ObjectProp(tree, "PaintInfoColumn")) {
    SetOrdPropIfPresent(info, "Color", manager->GetGlobalColor());
    SetOrdPropIfPresent(info, "Style", 1);
    SetOrdPropIfPresent(tree, "Themed", 0);
    SetOrdPropIfPresent(header, "Color", manager->GetGlobalHotColor());
    if (auto* font = dynamic_cast<gui::TFont*>(ObjectProp(header, "Font")))
      font->SetColor(gui::TColor(manager->GetGlobalFontColor()));
  }
  // RDW_FRAME takes effect only together with RDW_INVALIDATE; it brings the WM_NCPAINT in which
  // the border is painted. RDW_UPDATENOW has the painting done before this call returns.
  if (win::IsWindow(WndHandle))
    win::RedrawWindow(WndHandle, nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ERASE | win::RDW_INVALIDATE);
}

void TacVirtualTreeViewWnd::RestoreStdColors() {
  // The frame's change there may free the tree (and this adapter with it).
  const rtl::TObjectWatch self(this);
  const rtl::TObjectWatch ownerAlive(Tree());
  const bool hadOwner = Tree() != nullptr;
  inherited::RestoreStdColors();
  if (!self.Alive() || (hadOwner && !ownerAlive.Alive())) return;
  rtl::TObject* tree = Tree();
  if (!tree || CommonData->OwnerControl->ComponentState().Contains(rtl::csDestroying)) return;
  if (rtl::TObject* colors = ObjectProp(tree, "VETColors")) {
    const gui::TColor saved[3] = {SavedCompressedTextColor, SavedFileTextColor, SavedFolderTextColor};
    for (int i = 0; i < 3; ++i)
      if (saved[i] != gui::clNone) SetOrdPropIfPresent(colors, kTextColorNames[i], Integer(saved[i]));
  }
  // Only the adapter's own handlers go: a tree's own header painting stays.
  rtl::TObject* header = ObjectProp(tree, "Header");
  // The handler is taken off only if it still belongs to this adapter. Left in place, it would go
  // on calling the adapter after that was freed; taken off blindly, a handler the program set
  // later would be lost.
  if (IsMethodProp(tree, kHeaderDrawEvent) &&
      TVTAdvancedHeaderPaintEvent::FromRaw(rtl::GetMethodProp(tree, kHeaderDrawEvent)).Data() == this)
    rtl::SetMethodProp(tree, kHeaderDrawEvent, {});
  if (IsMethodProp(tree, kQueryElementsEvent) &&
      TVTHeaderPaintQueryElementsEvent::FromRaw(rtl::GetMethodProp(tree, kQueryElementsEvent)).Data() == this)
    rtl::SetMethodProp(tree, kQueryElementsEvent, {});
  ChangeSetProp(header, "Options", "hoOwnerDraw", SavedOwnerDraw);
  if (rtl::TObject* info = ObjectProp(tree, "PaintInfoColumn")) {
    SetOrdPropIfPresent(info, "Color", Integer(gui::clBtnFace));
    SetOrdPropIfPresent(tree, "Themed", 1);
    SetOrdPropIfPresent(header, "Color", Integer(gui::clBtnFace));
    if (auto* font = dynamic_cast<gui::TFont*>(ObjectProp(header, "Font"))) font->SetColor(gui::clBtnText);
  }
}

void TacVirtualTreeViewWnd::HeaderQueryElements(rtl::TObject*, THeaderPaintElements& Elements) {
  // These are the four parts HeaderDraw knows how to paint. The list and the tests in HeaderDraw
  // belong together: a part named here but not painted there would be missing from the header.
  Elements = THeaderPaintElements{hpeBackground, hpeText, hpeSortGlyph, hpeOverlay};
}

void TacVirtualTreeViewWnd::HeaderDraw(rtl::TObject*, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements) {
  if (Busy || !Skinned() || !PaintInfo.TargetCanvas) return;
  TsSkinManager* manager = DefaultManager;
  if (!manager) return;
  Integer section = manager->GetSectionIndex("COLHEADER");
  std::string sectionName = "COLHEADER";
  if (!manager->IsValidSectionIndex(section)) {
    section = manager->GetSectionIndex("BUTTON");
    sectionName = "BUTTON";
  }
  gui::TCanvas* canvas = PaintInfo.TargetCanvas;
  const win::RECT& paint = PaintInfo.PaintRectangle;
  // Without a column there is no caption, state or glyph to paint, so the area just gets the
  // section's plain colour, or is left as it is when the skin has neither section.
  if (!PaintInfo.Column) {
    if (manager->IsValidSectionIndex(section)) {
      canvas->Brush()->SetStyle(gui::bsSolid);
      canvas->Brush()->SetColor(gui::TColor(manager->gd[size_t(section)].Color));
      canvas->FillRect(paint);
    }
    return;
  }
  const Integer w = paint.right - paint.left, h = paint.bottom - paint.top;
  if (w <= 0 || h <= 0 || !manager->IsValidSectionIndex(section)) return;
  const Integer state = PaintInfo.IsDownIndex ? 2 : PaintInfo.IsHoverIndex ? 1 : 0;
  TBitmapPtr bmp(CreateBitmap32(w, h));
  const win::HDC target = canvas->Handle();
  // The background is painted alone: this branch copies its bitmap and returns, even if other
  // parts are in the set. Text and glyph therefore depend on a separate call without
  // hpeBackground.
  if (Elements.Contains(hpeBackground)) {
    TParentBgInfo under;
    if (CommonData->CacheBitmap)
      MakeParentBgInfo(CommonData->CacheBitmap, paint.left, paint.top, under);
    else
      under = EmptyBgInfo;
    // The record already names the image under the column.
    PaintSectionItem(section, sectionName, under, 0, state, {0, 0, w, h}, {0, 0}, bmp.get(), manager);
    win::BitBlt(target, paint.left, paint.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    return;
  }
  // The bitmap starts as a copy of what is on the target, because text and glyph are drawn over
  // the background already there and the whole rectangle is copied back at the end. Without this,
  // the background would be wiped out.
  win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, target, paint.left, paint.top, win::SRCCOPY);
  rtl::TObject* tree = Tree();
  rtl::TObject* header = ObjectProp(tree, "Header");
  gui::TCanvas* c = bmp->Canvas();
  if (auto* font = dynamic_cast<gui::TFont*>(ObjectProp(header, "Font"))) c->Font()->Assign(font);
  c->Brush()->SetStyle(gui::bsClear);
  // A foreign column's "Text" of another kind is no caption.
  const std::string text = PaintInfo.Column && rtl::IsPublishedProp(PaintInfo.Column, "Text") &&
                                   rtl::PropIsType(PaintInfo.Column, "Text", rtl::tkString)
                               ? rtl::GetStrProp(PaintInfo.Column, "Text")
                               : "";
  win::RECT textRect = PaintInfo.TextRectangle;
  // The text rectangle is in the target's coordinates, but the bitmap begins at the column's
  // corner: with paint.left 100, a text from 104 to 180 becomes 4 to 80.
  win::OffsetRect(&textRect, -paint.left, -paint.top);
  if (Elements.Contains(hpeOverlay) && !Elements.Contains(hpeText))
    DrawSkinText(c, text, true, textRect, 0, section, state, manager);
  if (Elements.Contains(hpeSortGlyph) && PaintInfo.ShowSortGlyph) {
    const char* name = header && GetOrdPropByName(header, "SortDirection") != 0 ? "SCROLLBTNTOP" : "SCROLLBTNBOTTOM";
    const Integer glyph = manager->GetMaskIndex(manager->GetSectionIndex(name), name, "GLYPHMASK");
    if (manager->IsValidMaskIndex(glyph)) {
      const TsMaskData& mask = manager->ma[size_t(glyph)];
      TParentBgInfo self;
      MakeParentBgInfo(bmp.get(), 0, 0, self);
      // Across, the tree's own glyph position is moved into the bitmap; down, the glyph is
      // centred: 8 pixels high in a header of 20, it starts at 6.
      DrawMaskGlyph(bmp.get(), {PaintInfo.SortGlyphX - paint.left, (h - MaskFrameHeight(mask)) / 2}, state, 1, mask,
                    self);
    }
  }
  if (Elements.Contains(hpeText)) {
    const bool wrap = SetPropContains(PaintInfo.Column, "Options", "coWrapCaption");
    DrawSkinText(c, text, true, textRect,
                 win::DT_END_ELLIPSIS | win::DT_VCENTER | (wrap ? win::DT_WORDBREAK : win::DT_SINGLELINE), section,
                 state, manager);
  }
  win::BitBlt(target, paint.left, paint.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// CacheBitmap must exist; both callers check it before they call. The corners are filled in the
// cached image first, so that the copied strips already contain them.
void TacVirtualTreeViewWnd::PaintFrame(win::HDC DC) {
  FillWindowTransparentCorners(0);
  CopyFrameStrips(DC, 0, 0, WindowSize.cx, WindowSize.cy, CommonData->CacheBitmap->Canvas()->Handle(), 0, 0, NcLeft);
}

void TacVirtualTreeViewWnd::Print(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  const auto dc = reinterpret_cast<win::HDC>(Message.WParam);
  // This message is handled without asking whether painting is suspended, and the flag is cleared
  // before the cache is checked.
  CommonData->Updating = false;
  if (CommonData->BgChanged) {
    ApplyColorsOnce();
    PrepareWindowCache(CommonData, WndHandle, false);
  }
  {
    // The block matters: the moved origin is undone at its end, before the tree gets the original
    // message, which works from the corner of the whole window.
    TSavedDC saved(dc);
    rtl::TObject* header = ObjectProp(Tree(), "Header");
    // The tree's rows begin below the border and, while it is visible, the header: a border of 2
    // and a header 20 high shift them down by 22, but across by just the 2.
    const Integer down =
        NcLeft + (header && SetPropContains(header, "Options", "hoVisible") ? GetOrdPropByName(header, "Height") : 0);
    win::POINT old{};
    win::OffsetWindowOrgEx(dc, -NcLeft, -down, &old);
    rtl::TMessage client{win::WM_PRINTCLIENT, Message.WParam, 0, 0};
    PassOn(client);
  }
  // The tree's own handlers may free the tree, and this adapter with it.
  if (!win::IsWindow(handle)) return;
  // The tree prints itself before the frame and the scroll bars are painted, so the skinned parts
  // end up on top of whatever it drew there.
  PassOn(Message);
  if (!win::IsWindow(handle) || !CommonData->CacheBitmap) return;
  PaintFrame(dc);
  PaintScrollBars(dc);
}

void TacVirtualTreeViewWnd::WndProc(rtl::TMessage& Message) {
  if (!Skinned()) {
    inherited::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_ERASEBKGND:
      return;
    case win::WM_NCPAINT: {
      if (!win::IsWindowVisible(WndHandle)) break;
      // Read anew before painting, because PaintFrame copies strips by the window's size and
      // border width, and old values would put them in the wrong place.
      ReadWindowGeometry(WndHandle);
      CommonData->Updating = CommonData->PaintingSuspended();
      if (CommonData->Updating) return;
      if (CommonData->BgChanged) {
        ApplyColorsOnce();
        PrepareWindowCache(CommonData, WndHandle, DialogLook);
      }
      if (!CommonData->CacheBitmap) return;
      TOwnDC dc(WndHandle, nullptr, true);
      TSavedDC saved(dc);
      PaintFrame(dc);
      // The tree is asked to draw on the window's DC after the frame is painted, and the scroll
      // bars follow last. The message goes to the tree's own procedure through PassOn, so it does
      // not come back to Print.
      rtl::TMessage print{win::WM_PRINT, win::WPARAM(win::HDC(dc)), 0, 0};
      const win::HWND handle = WndHandle;
      PassOn(print);
      // The tree's own handlers may free the tree, and this adapter with it.
      if (!win::IsWindow(handle)) return;
      PaintScrollBars(dc);
      return;
    }
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      // Called for its side effect alone: the bar's position follows the thumb, and the inherited
      // procedure then handles the message with the position already moved.
      if (uint16_t(Message.WParam) == win::SB_THUMBTRACK)
        TrackedScrollInfo(WndHandle, Message.Msg == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT, true);
      break;
    case win::WM_PRINT:
      Print(Message);
      return;
    default:
      break;
  }
  inherited::WndProc(Message);
}

}  // namespace skin
