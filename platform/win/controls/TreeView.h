// The tree view ("SysTreeView32"): items in a hierarchy, each with a
// label, images for its normal and selected looks, data and a state,
// drawn indented under their parents with dotted lines (TVS_HASLINES,
// TVS_LINESATROOT) and plus/minus buttons (TVS_HASBUTTONS). A click on a
// button, a double click on an item, the keys +, - and *, Left and Right
// expand and collapse items (TVN_ITEMEXPANDING, which may refuse, then
// TVN_ITEMEXPANDED); clicks, the arrows, Home/End and Page Up/Down move
// the selection (TVN_SELCHANGING, which may refuse, then TVN_SELCHANGED).
// The view scrolls by rows and by pixels across with its scroll bars.
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

inline constexpr const char* WC_TREEVIEWA = "SysTreeView32";

// TREEITEM is left incomplete here, so code that sees only this header can hold, compare and pass
// an HTREEITEM but cannot look inside it.
struct TREEITEM;
using HTREEITEM = TREEITEM*;
// Going through intptr_t sign-extends the value, so it is 0xFFFF0000 in a 32-bit build and has all
// upper bits set in a 64-bit one. These four are markers, not item pointers: compare a handle with
// them before following it. They are const and not constexpr because a constant expression may not
// contain a reinterpret_cast.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(intptr_t(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x0001, TVS_HASLINES = 0x0002, TVS_LINESATROOT = 0x0004, TVS_EDITLABELS = 0x0008,
                TVS_DISABLEDRAGDROP = 0x0010, TVS_SHOWSELALWAYS = 0x0020, TVS_RTLREADING = 0x0040,
                TVS_NOTOOLTIPS = 0x0080, TVS_CHECKBOXES = 0x0100, TVS_TRACKSELECT = 0x0200,
                TVS_SINGLEEXPAND = 0x0400, TVS_INFOTIP = 0x0800, TVS_FULLROWSELECT = 0x1000, TVS_NOSCROLL = 0x2000,
                TVS_NONEVENHEIGHT = 0x4000, TVS_NOHSCROLL = 0x8000;

constexpr UINT TV_FIRST = 0x1100;
// The offsets have gaps, for instance at 3 and 18, so each message needs its explicit number;
// TVM_GETITEMA is 0x1100 + 12 = 0x110C.
constexpr UINT TVM_INSERTITEMA = TV_FIRST + 0, TVM_DELETEITEM = TV_FIRST + 1, TVM_EXPAND = TV_FIRST + 2,
               TVM_GETITEMRECT = TV_FIRST + 4, TVM_GETCOUNT = TV_FIRST + 5, TVM_GETINDENT = TV_FIRST + 6,
               TVM_SETINDENT = TV_FIRST + 7, TVM_GETIMAGELIST = TV_FIRST + 8, TVM_SETIMAGELIST = TV_FIRST + 9,
               TVM_GETNEXTITEM = TV_FIRST + 10, TVM_SELECTITEM = TV_FIRST + 11, TVM_GETITEMA = TV_FIRST + 12,
               TVM_SETITEMA = TV_FIRST + 13, TVM_EDITLABELA = TV_FIRST + 14, TVM_GETEDITCONTROL = TV_FIRST + 15,
               TVM_GETVISIBLECOUNT = TV_FIRST + 16, TVM_HITTEST = TV_FIRST + 17, TVM_SORTCHILDREN = TV_FIRST + 19,
               TVM_ENSUREVISIBLE = TV_FIRST + 20, TVM_SORTCHILDRENCB = TV_FIRST + 21,
               TVM_ENDEDITLABELNOW = TV_FIRST + 22, TVM_SETITEMHEIGHT = TV_FIRST + 27,
               TVM_GETITEMHEIGHT = TV_FIRST + 28, TVM_SETBKCOLOR = TV_FIRST + 29, TVM_SETTEXTCOLOR = TV_FIRST + 30,
               TVM_GETBKCOLOR = TV_FIRST + 31, TVM_GETTEXTCOLOR = TV_FIRST + 32, TVM_GETITEMSTATE = TV_FIRST + 39,
               TVM_SETLINECOLOR = TV_FIRST + 40, TVM_GETLINECOLOR = TV_FIRST + 41;
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMA, TVM_GETITEM = TVM_GETITEMA, TVM_SETITEM = TVM_SETITEMA;

// These are consecutive values, not bits: TVGN_PARENT (3) equals TVGN_NEXT | TVGN_PREVIOUS, so
// compare them with ==.
constexpr WPARAM TVGN_ROOT = 0x0000, TVGN_NEXT = 0x0001, TVGN_PREVIOUS = 0x0002, TVGN_PARENT = 0x0003,
                 TVGN_CHILD = 0x0004, TVGN_FIRSTVISIBLE = 0x0005, TVGN_NEXTVISIBLE = 0x0006,
                 TVGN_PREVIOUSVISIBLE = 0x0007, TVGN_DROPHILITE = 0x0008, TVGN_CARET = 0x0009,
                 TVGN_LASTVISIBLE = 0x000A;
// TVE_TOGGLE is 3, the same as TVE_COLLAPSE | TVE_EXPAND, so a test for the TVE_EXPAND bit alone
// also matches a toggle. The last two are modifier bits combined with an action, as in
// TVE_COLLAPSE | TVE_COLLAPSERESET = 0x8001.
constexpr WPARAM TVE_COLLAPSE = 0x0001, TVE_EXPAND = 0x0002, TVE_TOGGLE = 0x0003, TVE_EXPANDPARTIAL = 0x4000,
                 TVE_COLLAPSERESET = 0x8000;
constexpr WPARAM TVSIL_NORMAL = 0, TVSIL_STATE = 2;

constexpr UINT TVIF_TEXT = 0x0001, TVIF_IMAGE = 0x0002, TVIF_PARAM = 0x0004, TVIF_STATE = 0x0008,
               TVIF_HANDLE = 0x0010, TVIF_SELECTEDIMAGE = 0x0020, TVIF_CHILDREN = 0x0040;
// The low byte holds single flags, while the two masks cover four-bit numbers. State image 2 is
// stored as 2 << 12 = 0x2000, and an index above 15 does not fit.
constexpr UINT TVIS_SELECTED = 0x0002, TVIS_CUT = 0x0004, TVIS_DROPHILITED = 0x0008, TVIS_BOLD = 0x0010,
               TVIS_EXPANDED = 0x0020, TVIS_EXPANDEDONCE = 0x0040, TVIS_EXPANDPARTIAL = 0x0080,
               TVIS_OVERLAYMASK = 0x0F00, TVIS_STATEIMAGEMASK = 0xF000;
// Goes in cChildren to make the control ask its parent through TVN_GETDISPINFO whether the item
// has children.
constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEMA {
  // TVIF_ bits naming the fields that count; with the default 0, the values in the optional fields
  // are ignored.
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  // Selects the bits of state that a set may change: state 0 with stateMask TVIS_BOLD clears bold
  // and leaves the rest alone.
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  // Size of the caller's buffer at pszText when text is fetched; it plays no part when text is
  // set.
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};
using TVITEM = TVITEMA;

struct TVINSERTSTRUCTA {
  HTREEITEM hParent = nullptr;
  // Takes a sibling's handle or one of TVI_FIRST, TVI_LAST and TVI_SORT.
  HTREEITEM hInsertAfter = nullptr;
  TVITEMA item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTA;

// TVHT_ONITEM combines three bits (0x02 | 0x04 | 0x40 = 0x46), so test it with & and not ==. Hits
// on the indent, the button or the space to the right fall outside it.
constexpr UINT TVHT_NOWHERE = 0x0001, TVHT_ONITEMICON = 0x0002, TVHT_ONITEMLABEL = 0x0004,
               TVHT_ONITEMINDENT = 0x0008, TVHT_ONITEMBUTTON = 0x0010, TVHT_ONITEMRIGHT = 0x0020,
               TVHT_ONITEMSTATEICON = 0x0040, TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON,
               TVHT_ABOVE = 0x0100, TVHT_BELOW = 0x0200, TVHT_TORIGHT = 0x0400, TVHT_TOLEFT = 0x0800;
// The caller fills pt in client coordinates; the control writes flags and hItem back.
struct TVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

// Orders two children by their data; lParamSort is the caller's.
using PFNTVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
struct TVSORTCB {
  HTREEITEM hParent = nullptr;
  PFNTVCOMPARE lpfnCompare = nullptr;
  LPARAM lParam = 0;
};

// The negative number wraps as a UINT: -400 becomes 0xFFFFFE70, and the codes below count down
// from there.
constexpr UINT TVN_FIRST = UINT(-400);
constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1, TVN_SELCHANGEDA = TVN_FIRST - 2, TVN_GETDISPINFOA = TVN_FIRST - 3,
               TVN_ITEMEXPANDINGA = TVN_FIRST - 5, TVN_ITEMEXPANDEDA = TVN_FIRST - 6,
               TVN_DELETEITEMA = TVN_FIRST - 9, TVN_KEYDOWN = TVN_FIRST - 12;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGA, TVN_SELCHANGED = TVN_SELCHANGEDA,
               TVN_GETDISPINFO = TVN_GETDISPINFOA, TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGA,
               TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDA, TVN_DELETEITEM = TVN_DELETEITEMA;
constexpr UINT TVC_UNKNOWN = 0x0000, TVC_BYMOUSE = 0x0001, TVC_BYKEYBOARD = 0x0002;

struct NMTREEVIEWA {
  NMHDR hdr;
  // Its meaning depends on hdr.code: a TVC_ cause for selection changes, a TVE_ action for
  // expansion. The value 1 can thus be TVC_BYMOUSE or TVE_COLLAPSE.
  UINT action = 0;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWA;
struct NMTVDISPINFOA {
  // The header comes first so that a handler can read the LPARAM as an NMHDR, check the code and
  // only then cast to the full structure.
  NMHDR hdr;
  // On TVN_GETDISPINFO, mask says what the control wants, and the handler writes its answers into
  // this same item.
  TVITEMA item;
};
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

}  // namespace win
