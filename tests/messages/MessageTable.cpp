/*
 * Builds the tables that tell the sweep what to send: message kinds with the sort of value each
 * parameter takes, ranges of bare message numbers, and notification codes. MakeKinds lists the
 * named messages through two row macros, then appends one row for each skin command number, asking
 * SkinCommandParam what that command's lParam carries. No message is sent from here; a row only
 * describes parameters, so a wrong parameter kind shows up later, in the receiver. The three
 * public functions each build their table on first use and then hand out the same constant one.
 */
#include "tests/messages/MessageTable.h"

#include "controls/JvExControls.h"
#include "controls/JvSpeedButton.h"
#include "editors/cxDropDownEdit.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxControls.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Messages.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/MDIClient.h"
#include "platform/win/controls/ScrollBarCtl.h"
#include "platform/win/controls/Static.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/controls/Tooltips.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/user/Messages.h"
#include "skin/engine/sSkinCommands.h"

namespace messages {

namespace {

using namespace win;

// A message and its parameters: M(name, wParam, lParam).
#define M(Name, W, L) TMessageKind{#Name, Name, W, L}
// A standard class's own message.
#define C(Class, Name, W, L) TMessageKind{#Name, Name, W, L, Class}

// These names go into the class field of the rows built with C, which ties a message to one window
// class. Rows built with M leave that field at its default, and the skin command rows pass
// nullptr. Being constexpr, the pointers refer to static storage, so a row can keep one without
// owning it. In the button rows, as in those of other classes, a handle such as the image of
// BM_SETIMAGE counts as a number (pInt), not as a record.
constexpr const char* kButton = WC_BUTTON;
// CB_GETEDITSEL is the combo box row with a record in both parameters, because the control writes
// the start of the selection through wParam and the end through lParam. CB_GETLBTEXT passes an
// item index and a buffer but no buffer size, so the control cannot limit what it copies; the
// buffer must hold the longest item.
constexpr const char* kCombo = WC_COMBOBOX;
// EM_GETSEL writes through both parameters, while EM_SETSEL takes two plain numbers, so the pair
// needs different kinds. EM_GETLINE takes a line number in wParam and reads the size of the buffer
// from the buffer's own first word. That is why its wParam is pInt and not pCount, unlike
// WM_GETTEXT, whose wParam is the size.
constexpr const char* kEdit = WC_EDIT;
// HDM_LAYOUT has a parameter kind of its own because its record holds two further pointers, to a
// rectangle and to a window position, and the header follows both. The two order array messages
// use pCount: the header reads or writes as many integers as wParam says, so that number has to
// fit the array behind lParam.
constexpr const char* kHeader = WC_HEADERA;
// LB_GETSELITEMS and LB_SETTABSTOPS pass an array in lParam and its length in wParam, hence
// pCount. With pInt there, an extreme such as the largest int would go out beside a short array
// and send the list box past its end.
constexpr const char* kList = WC_LISTBOX;
// Set and get forms of one property can need different kinds: LVM_SETITEMPOSITION packs the point
// into lParam as a number, while LVM_GETITEMPOSITION writes it through a pointer. LVM_SORTITEMS is
// pCompare because its lParam is a function the list view calls, so neither a number nor a data
// record may stand there.
constexpr const char* kListView = WC_LISTVIEWA;
// Scroll bar controls answer the SBM_ messages; the SB_ rows further down belong to status bars.
// SBM_SETRANGE takes the two limits as numbers, but SBM_GETRANGE writes them through wParam and
// lParam, so both of its parameters are records.
constexpr const char* kScroll = WC_SCROLLBAR;
constexpr const char* kStatic = WC_STATIC;
// SB_SETPARTS and SB_GETPARTS carry an array of right edges whose length is wParam, so they use
// pCount. In SB_SETTEXTA and SB_GETTEXTA wParam names a part instead, so there it is an ordinary
// number and may be out of range.
constexpr const char* kStatus = STATUSCLASSNAME;
// TCM_SETITEMSIZE and TCM_SETPADDING pack two 16-bit values into lParam, so one number sets both:
// -1 gives 0xFFFF for the width and 0xFFFF for the height. TCM_ADJUSTRECT reads and rewrites the
// rectangle behind lParam, with wParam choosing the direction of the conversion.
constexpr const char* kTab = WC_TABCONTROLA;
// TB_ADDBUTTONSA and TB_INSERTBUTTONA look alike but read wParam differently. The first takes the
// number of button records in the array at lParam, so it is pCount; the second takes a position
// and reads a single record, so any number may go there.
constexpr const char* kToolBar = TOOLBARCLASSNAMEA;
// Several classes number their own messages from WM_USER, so one number has many meanings: 0x0401
// is TTM_ACTIVATE to a tooltip, TB_ENABLEBUTTON to a tool bar, SB_SETTEXTA to a status bar and
// TBM_GETRANGEMIN to a track bar. Without the class in the row, a number meant for one class could
// reach another that reads it as a pointer.
constexpr const char* kTooltip = TOOLTIPS_CLASS;
// The TBM_ messages are the track bar's and the TB_ messages the tool bar's; a row filed under the
// other class would exercise the wrong control. TBM_SETRANGE packs both limits into lParam as
// 16-bit halves, whereas TBM_SETRANGEMIN and TBM_SETRANGEMAX each take one full number.
constexpr const char* kTrack = TRACKBAR_CLASSA;
// A tree item handle counts as a pointer here, so parameters that name an item are pTreeItem, not
// pInt; for TVM_GETITEMSTATE that is wParam. TVM_GETITEMRECT needs pItemRecord because its
// rectangle is also input: the control reads the item handle from the start of it before writing
// the result. TVM_SORTCHILDRENCB needs pSortRecord because its record contains the comparison
// function to call.
constexpr const char* kTree = WC_TREEVIEWA;
// The older UDM_GETRANGE returns both limits packed in its result and takes no pointer, but
// UDM_GETRANGE32 writes them through wParam and lParam. UDM_GETPOS32 returns the position and uses
// lParam just to report an error. The two acceleration messages pass a count and an array, as the
// other pCount rows do.
constexpr const char* kUpDown = UPDOWN_CLASSA;
// These messages lie below WM_USER, yet they have a meaning just for the MDI client, so they are
// tied to its class like a common control's own. WM_MDICREATE takes a record that itself holds
// pointers to a class name and a title, and its row uses pZeroed where most record rows use
// pRecord.
constexpr const char* kMDI = MDICLIENT_CLASSA;
// The DM_ messages also start at WM_USER, so DM_SETDEFID is again 0x0401 and needs its class to be
// told apart from the common controls' messages of that number.
constexpr const char* kDialog = WC_DIALOG;

// The MDI client's messages the headers do not name.
constexpr UINT WM_MDIRESTORE_ = 0x0223, WM_MDINEXT_ = 0x0224, WM_MDIMAXIMIZE_ = 0x0225,
               WM_MDIICONARRANGE_ = 0x0228, WM_MDIGETACTIVE_ = 0x0229;

// What each skin command's lParam carries.
TParam SkinCommandParam(int Command) {
  using namespace skin;
  // Settles lParam alone; MakeKinds gives wParam as pInt for every command. The function is also
  // asked about numbers that name no command, so it must return a kind for any int in the loop's
  // range.
  switch (Command) {
    // These commands share one kind, the mouse ones included: their lParam stands for the manager
    // object, so it must never be sent as an arbitrary number.
    case scSkinLoaded:
    case scSkinRemoved:
    case scSkinRefresh:
    case scSkinChanging:
    case scMouseEnter:
    case scMouseLeave:
      return pManager;
    // Setting the section and asking for its index use the same kind of record, so the two must
    // change together if that record's layout changes.
    case scSetSection:
    case scGetSectionIndex:
      return pSectionInfo;
    case scGetBackground:
      return pBgRequest;
    // This command gets the general record kind, the same as WM_DRAWITEM and other standard
    // messages, instead of one made for it as scGetBackground has.
    case scGetDisabledKind:
      return pRecord;
    // The same kind as in the CM_ rows that carry a control, so lParam is an object and not its
    // window handle.
    case scControlLoaded:
      return pControl;
    // Covers commands with a plain number or nothing in lParam, the gaps in the numbering, and the
    // numbers above scLastCommand. A new command that carries a pointer needs a case above: left
    // here, it would go out with values such as 1 and -1, and its receiver would use them as
    // addresses.
    default:
      return pInt;
  }
}

// Rows are filled by position: name, number, wParam kind, lParam kind, class, command. The macros
// spell the name from the constant itself, so name and number cannot drift apart, and renaming a
// constant also renames its case in reports. Skin command rows all share the name "skin command"
// and the number SM_SKINCOMMAND; the last field alone tells them apart, so a lookup by name or
// number must use it too.
std::vector<TMessageKind> MakeKinds() {
  // To choose a kind for a new row, ask what the receiver does with the value. If it reads or
  // writes through it, use a record, text or object kind; if wParam says how many elements lParam
  // holds, use pCount; otherwise, handles included, use pInt. Where a message has ANSI and wide
  // forms, the row is the ANSI one. A wide form such as LVM_GETITEMW, 0x104B, has no row and is
  // reached just through NumberRanges.
  std::vector<TMessageKind> kinds = {
      // ---- the skin library's other messages
      M(skin::SM_NOREGION, pInt, pInt),
      M(skin::SM_MENUREGION_ITEM, pInt, pMenuItem),
      M(skin::SM_MENUREGION_WINDOW, pInt, pInt),
      M(skin::SM_SKINEDITOR, pInt, pInt),
      // ---- the framework's notifications
      M(CM_ACTIVATE, pInt, pInt), M(CM_DEACTIVATE, pInt, pInt), M(CM_GOTFOCUS, pInt, pInt),
      M(CM_LOSTFOCUS, pInt, pInt), M(CM_CANCELMODE, pInt, pControl), M(CM_DIALOGKEY, pInt, pInt),
      M(CM_DIALOGCHAR, pInt, pInt), M(CM_FOCUSCHANGED, pInt, pControl), M(CM_PARENTFONTCHANGED, pInt, pFont),
      M(CM_PARENTCOLORCHANGED, pInt, pInt), M(CM_HITTEST, pInt, pInt), M(CM_VISIBLECHANGED, pInt, pInt),
      M(CM_ENABLEDCHANGED, pInt, pInt), M(CM_COLORCHANGED, pInt, pInt), M(CM_FONTCHANGED, pInt, pInt),
      M(CM_CURSORCHANGED, pInt, pInt), M(CM_CTL3DCHANGED, pInt, pInt), M(CM_PARENTCTL3DCHANGED, pInt, pInt),
      M(CM_TEXTCHANGED, pInt, pInt), M(CM_MOUSEENTER, pInt, pControl), M(CM_MOUSELEAVE, pInt, pControl),
      M(CM_MENUCHANGED, pInt, pInt), M(CM_APPKEYDOWN, pInt, pInt), M(CM_APPSYSCOMMAND, pInt, pInt),
      M(CM_BUTTONPRESSED, pInt, pControl), M(CM_SHOWINGCHANGED, pInt, pInt), M(CM_ENTER, pInt, pInt),
      M(CM_EXIT, pInt, pInt), M(CM_DESIGNHITTEST, pInt, pInt), M(CM_ICONCHANGED, pInt, pInt),
      M(CM_WANTSPECIALKEY, pInt, pInt), M(CM_INVOKEHELP, pInt, pInt), M(CM_WINDOWHOOK, pInt, pZeroed),
      M(CM_SHOWHINTCHANGED, pInt, pInt), M(CM_PARENTSHOWHINTCHANGED, pInt, pInt),
      M(CM_SYSCOLORCHANGE, pInt, pInt), M(CM_WININICHANGE, pInt, pText), M(CM_FONTCHANGE, pInt, pInt),
      M(CM_TIMECHANGE, pInt, pInt), M(CM_TABSTOPCHANGED, pInt, pInt), M(CM_UIACTIVATE, pInt, pInt),
      M(CM_UIDEACTIVATE, pInt, pInt), M(CM_DOCWINDOWACTIVATE, pInt, pInt), M(CM_CONTROLLISTCHANGE, pControl, pInt),
      M(CM_GETDATALINK, pInt, pInt), M(CM_CHILDKEY, pInt, pControl), M(CM_DRAG, pInt, pZeroed),
      M(CM_HINTSHOW, pInt, pHintInfo), M(CM_DIALOGHANDLE, pInt, pInt), M(CM_ISTOOLCONTROL, pInt, pInt),
      M(CM_RECREATEWND, pInt, pInt), M(CM_INVALIDATE, pInt, pInt), M(CM_SYSFONTCHANGED, pInt, pInt),
      M(CM_CONTROLCHANGE, pControl, pInt), M(CM_CHANGED, pInt, pInt), M(CM_DOCKCLIENT, pInt, pZeroed),
      M(CM_UNDOCKCLIENT, pInt, pControl), M(CM_FLOAT, pInt, pZeroed), M(CM_BORDERCHANGED, pInt, pInt),
      M(CM_BIDIMODECHANGED, pInt, pInt), M(CM_PARENTBIDIMODECHANGED, pInt, pInt),
      M(CM_ALLCHILDRENFLIPPED, pInt, pInt), M(CM_ACTIONUPDATE, pInt, pAction), M(CM_ACTIONEXECUTE, pInt, pAction),
      M(CM_HINTSHOWPAUSE, pInt, pRecord), M(CM_DOCKNOTIFICATION, pControl, pZeroed), M(CM_MOUSEWHEEL, pInt, pInt),
      M(controls::CM_JVBUTTONPRESSED, pInt, pControl), M(controls::CM_NOSUBCLASSQUERY, pInt, pInt),
      M(CM_RELEASE, pInt, pInt),
      // ---- the framework's reflected messages
      M(CN_CHARTOITEM, pInt, pInt), M(CN_COMMAND, pInt, pInt), M(CN_COMPAREITEM, pInt, pRecord),
      M(CN_CTLCOLORBTN, pInt, pInt), M(CN_CTLCOLORDLG, pInt, pInt), M(CN_CTLCOLOREDIT, pInt, pInt),
      M(CN_CTLCOLORLISTBOX, pInt, pInt), M(CN_CTLCOLORMSGBOX, pInt, pInt), M(CN_CTLCOLORSCROLLBAR, pInt, pInt),
      M(CN_CTLCOLORSTATIC, pInt, pInt), M(CN_DELETEITEM, pInt, pRecord), M(CN_DRAWITEM, pInt, pRecord),
      M(CN_HSCROLL, pInt, pInt), M(CN_MEASUREITEM, pInt, pRecord), M(CN_PARENTNOTIFY, pInt, pInt),
      M(CN_VKEYTOITEM, pInt, pInt), M(CN_VSCROLL, pInt, pInt), M(CN_KEYDOWN, pInt, pInt), M(CN_KEYUP, pInt, pInt),
      M(CN_CHAR, pInt, pInt), M(CN_SYSKEYDOWN, pInt, pInt), M(CN_SYSCHAR, pInt, pInt), M(CN_NOTIFY, pInt, pNotify),
      M(gui::CN_DROPDOWNCLOSED, pInt, pInt),
      // ---- the editors' private messages
      M(editors::CXM_POPUPCLOSEUP, pInt, pInt), M(editors::CXM_POPUPSHOW, pInt, pInt),
      M(editors::CXM_SYNCSCROLLBARS, pInt, pInt), M(editors::CXM_SENDCHARTOFOCUSED, pInt, pInt),
      M(editors::CXM_SYNCPOPUPSELECTION, pInt, pInt), M(editors::CXM_SCROLLBARSIZECHANGED, pInt, pInt),
      // ---- standard messages whose records the adapters and the framework read
      M(WM_NCCALCSIZE, pInt, pRecord), M(WM_WINDOWPOSCHANGING, pInt, pRecord),
      M(WM_WINDOWPOSCHANGED, pInt, pRecord), M(WM_STYLECHANGING, pInt, pRecord), M(WM_STYLECHANGED, pInt, pRecord),
      M(WM_GETMINMAXINFO, pInt, pRecord), M(WM_DRAWITEM, pInt, pRecord), M(WM_MEASUREITEM, pInt, pRecord),
      M(WM_NOTIFY, pInt, pNotify), M(WM_COPYDATA, pInt, pRecord), M(WM_SETTEXT, pInt, pText),
      M(WM_GETTEXT, pCount, pRecord), M(WM_PAINT, pInt, pInt), M(WM_PRINT, pInt, pInt),
      M(WM_PRINTCLIENT, pInt, pInt), M(WM_ERASEBKGND, pInt, pInt), M(WM_NCPAINT, pInt, pInt),
      M(WM_SETFONT, pInt, pInt), M(WM_CTLCOLORSTATIC, pInt, pInt),
      // ---- buttons
      C(kButton, BM_GETCHECK, pInt, pInt), C(kButton, BM_SETCHECK, pInt, pInt), C(kButton, BM_GETSTATE, pInt, pInt),
      C(kButton, BM_SETSTATE, pInt, pInt), C(kButton, BM_SETSTYLE, pInt, pInt), C(kButton, BM_CLICK, pInt, pInt),
      C(kButton, BM_GETIMAGE, pInt, pInt), C(kButton, BM_SETIMAGE, pInt, pInt),
      C(kButton, BM_SETDONTCLICK, pInt, pInt),
      // ---- combo boxes
      C(kCombo, CB_GETEDITSEL, pRecord, pRecord), C(kCombo, CB_LIMITTEXT, pInt, pInt),
      C(kCombo, CB_SETEDITSEL, pInt, pInt), C(kCombo, CB_ADDSTRING, pInt, pText),
      C(kCombo, CB_DELETESTRING, pInt, pInt), C(kCombo, CB_DIR, pInt, pText), C(kCombo, CB_GETCOUNT, pInt, pInt),
      C(kCombo, CB_GETCURSEL, pInt, pInt), C(kCombo, CB_GETLBTEXT, pInt, pRecord),
      C(kCombo, CB_GETLBTEXTLEN, pInt, pInt), C(kCombo, CB_INSERTSTRING, pInt, pText),
      C(kCombo, CB_RESETCONTENT, pInt, pInt), C(kCombo, CB_FINDSTRING, pInt, pText),
      C(kCombo, CB_SELECTSTRING, pInt, pText), C(kCombo, CB_SETCURSEL, pInt, pInt),
      C(kCombo, CB_SHOWDROPDOWN, pInt, pInt), C(kCombo, CB_GETITEMDATA, pInt, pInt),
      C(kCombo, CB_SETITEMDATA, pInt, pInt), C(kCombo, CB_GETDROPPEDCONTROLRECT, pInt, pRecord),
      C(kCombo, CB_SETITEMHEIGHT, pInt, pInt), C(kCombo, CB_GETITEMHEIGHT, pInt, pInt),
      C(kCombo, CB_SETEXTENDEDUI, pInt, pInt), C(kCombo, CB_GETEXTENDEDUI, pInt, pInt),
      C(kCombo, CB_GETDROPPEDSTATE, pInt, pInt), C(kCombo, CB_FINDSTRINGEXACT, pInt, pText),
      C(kCombo, CB_SETLOCALE, pInt, pInt), C(kCombo, CB_GETLOCALE, pInt, pInt), C(kCombo, CB_GETTOPINDEX, pInt, pInt),
      C(kCombo, CB_SETTOPINDEX, pInt, pInt), C(kCombo, CB_GETHORIZONTALEXTENT, pInt, pInt),
      C(kCombo, CB_SETHORIZONTALEXTENT, pInt, pInt), C(kCombo, CB_GETDROPPEDWIDTH, pInt, pInt),
      C(kCombo, CB_SETDROPPEDWIDTH, pInt, pInt), C(kCombo, CB_INITSTORAGE, pInt, pInt),
      C(kCombo, CB_GETCOMBOBOXINFO, pInt, pRecord), C(kCombo, CB_SETMINVISIBLE, pInt, pInt),
      C(kCombo, CB_GETMINVISIBLE, pInt, pInt),
      // ---- edits
      C(kEdit, EM_GETSEL, pRecord, pRecord), C(kEdit, EM_SETSEL, pInt, pInt), C(kEdit, EM_GETRECT, pInt, pRecord),
      C(kEdit, EM_SETRECT, pInt, pRecord), C(kEdit, EM_SETRECTNP, pInt, pRecord), C(kEdit, EM_SCROLL, pInt, pInt),
      C(kEdit, EM_LINESCROLL, pInt, pInt), C(kEdit, EM_SCROLLCARET, pInt, pInt), C(kEdit, EM_GETMODIFY, pInt, pInt),
      C(kEdit, EM_SETMODIFY, pInt, pInt), C(kEdit, EM_GETLINECOUNT, pInt, pInt), C(kEdit, EM_LINEINDEX, pInt, pInt),
      C(kEdit, EM_LINELENGTH, pInt, pInt), C(kEdit, EM_REPLACESEL, pInt, pText), C(kEdit, EM_GETLINE, pInt, pRecord),
      C(kEdit, EM_LIMITTEXT, pInt, pInt), C(kEdit, EM_CANUNDO, pInt, pInt), C(kEdit, EM_UNDO, pInt, pInt),
      C(kEdit, EM_LINEFROMCHAR, pInt, pInt), C(kEdit, EM_SETPASSWORDCHAR, pInt, pInt),
      C(kEdit, EM_EMPTYUNDOBUFFER, pInt, pInt), C(kEdit, EM_GETFIRSTVISIBLELINE, pInt, pInt),
      C(kEdit, EM_SETREADONLY, pInt, pInt), C(kEdit, EM_GETPASSWORDCHAR, pInt, pInt),
      C(kEdit, EM_SETMARGINS, pInt, pInt), C(kEdit, EM_GETMARGINS, pInt, pInt), C(kEdit, EM_GETLIMITTEXT, pInt, pInt),
      C(kEdit, EM_POSFROMCHAR, pInt, pInt), C(kEdit, EM_CHARFROMPOS, pInt, pInt),
      // ---- headers
      C(kHeader, HDM_GETITEMCOUNT, pInt, pInt), C(kHeader, HDM_INSERTITEMA, pInt, pRecord),
      C(kHeader, HDM_DELETEITEM, pInt, pInt), C(kHeader, HDM_GETITEMA, pInt, pRecord),
      C(kHeader, HDM_SETITEMA, pInt, pRecord), C(kHeader, HDM_LAYOUT, pInt, pLayout),
      C(kHeader, HDM_HITTEST, pInt, pRecord), C(kHeader, HDM_GETITEMRECT, pInt, pRecord),
      C(kHeader, HDM_SETIMAGELIST, pInt, pInt), C(kHeader, HDM_GETIMAGELIST, pInt, pInt),
      C(kHeader, HDM_ORDERTOINDEX, pInt, pInt), C(kHeader, HDM_GETORDERARRAY, pCount, pRecord),
      C(kHeader, HDM_SETORDERARRAY, pCount, pRecord),
      // ---- list boxes
      C(kList, LB_ADDSTRING, pInt, pText), C(kList, LB_INSERTSTRING, pInt, pText), C(kList, LB_DELETESTRING, pInt, pInt),
      C(kList, LB_SELITEMRANGEEX, pInt, pInt), C(kList, LB_RESETCONTENT, pInt, pInt), C(kList, LB_SETSEL, pInt, pInt),
      C(kList, LB_SETCURSEL, pInt, pInt), C(kList, LB_GETSEL, pInt, pInt), C(kList, LB_GETCURSEL, pInt, pInt),
      C(kList, LB_GETTEXT, pInt, pRecord), C(kList, LB_GETTEXTLEN, pInt, pInt), C(kList, LB_GETCOUNT, pInt, pInt),
      C(kList, LB_SELECTSTRING, pInt, pText), C(kList, LB_DIR, pInt, pText), C(kList, LB_GETTOPINDEX, pInt, pInt),
      C(kList, LB_FINDSTRING, pInt, pText), C(kList, LB_GETSELCOUNT, pInt, pInt),
      C(kList, LB_GETSELITEMS, pCount, pRecord), C(kList, LB_SETTABSTOPS, pCount, pRecord),
      C(kList, LB_GETHORIZONTALEXTENT, pInt, pInt), C(kList, LB_SETHORIZONTALEXTENT, pInt, pInt),
      C(kList, LB_SETCOLUMNWIDTH, pInt, pInt), C(kList, LB_ADDFILE, pInt, pText), C(kList, LB_SETTOPINDEX, pInt, pInt),
      C(kList, LB_GETITEMRECT, pInt, pRecord), C(kList, LB_GETITEMDATA, pInt, pInt),
      C(kList, LB_SETITEMDATA, pInt, pInt), C(kList, LB_SELITEMRANGE, pInt, pInt),
      C(kList, LB_SETANCHORINDEX, pInt, pInt), C(kList, LB_GETANCHORINDEX, pInt, pInt),
      C(kList, LB_SETCARETINDEX, pInt, pInt), C(kList, LB_GETCARETINDEX, pInt, pInt),
      C(kList, LB_SETITEMHEIGHT, pInt, pInt), C(kList, LB_GETITEMHEIGHT, pInt, pInt),
      C(kList, LB_FINDSTRINGEXACT, pInt, pText), C(kList, LB_SETLOCALE, pInt, pInt), C(kList, LB_GETLOCALE, pInt, pInt),
      C(kList, LB_SETCOUNT, pInt, pInt), C(kList, LB_INITSTORAGE, pInt, pInt), C(kList, LB_ITEMFROMPOINT, pInt, pInt),
      // ---- list views
      C(kListView, LVM_GETBKCOLOR, pInt, pInt), C(kListView, LVM_SETBKCOLOR, pInt, pInt),
      C(kListView, LVM_GETIMAGELIST, pInt, pInt), C(kListView, LVM_SETIMAGELIST, pInt, pInt),
      C(kListView, LVM_GETITEMCOUNT, pInt, pInt), C(kListView, LVM_GETITEMA, pInt, pRecord),
      C(kListView, LVM_SETITEMA, pInt, pRecord), C(kListView, LVM_INSERTITEMA, pInt, pRecord),
      C(kListView, LVM_DELETEITEM, pInt, pInt), C(kListView, LVM_DELETEALLITEMS, pInt, pInt),
      C(kListView, LVM_GETCALLBACKMASK, pInt, pInt), C(kListView, LVM_SETCALLBACKMASK, pInt, pInt),
      C(kListView, LVM_GETNEXTITEM, pInt, pInt), C(kListView, LVM_FINDITEMA, pInt, pRecord),
      C(kListView, LVM_GETITEMRECT, pInt, pRecord), C(kListView, LVM_SETITEMPOSITION, pInt, pInt),
      C(kListView, LVM_GETITEMPOSITION, pInt, pRecord), C(kListView, LVM_GETSTRINGWIDTHA, pInt, pText),
      C(kListView, LVM_HITTEST, pInt, pRecord), C(kListView, LVM_ENSUREVISIBLE, pInt, pInt),
      C(kListView, LVM_SCROLL, pInt, pInt), C(kListView, LVM_REDRAWITEMS, pInt, pInt),
      C(kListView, LVM_ARRANGE, pInt, pInt), C(kListView, LVM_EDITLABELA, pInt, pInt),
      C(kListView, LVM_GETEDITCONTROL, pInt, pInt), C(kListView, LVM_GETCOLUMNA, pInt, pRecord),
      C(kListView, LVM_SETCOLUMNA, pInt, pRecord), C(kListView, LVM_INSERTCOLUMNA, pInt, pRecord),
      C(kListView, LVM_DELETECOLUMN, pInt, pInt), C(kListView, LVM_GETCOLUMNWIDTH, pInt, pInt),
      C(kListView, LVM_SETCOLUMNWIDTH, pInt, pInt), C(kListView, LVM_GETHEADER, pInt, pInt),
      C(kListView, LVM_GETVIEWRECT, pInt, pRecord), C(kListView, LVM_GETTEXTCOLOR, pInt, pInt),
      C(kListView, LVM_SETTEXTCOLOR, pInt, pInt), C(kListView, LVM_GETTEXTBKCOLOR, pInt, pInt),
      C(kListView, LVM_SETTEXTBKCOLOR, pInt, pInt), C(kListView, LVM_GETTOPINDEX, pInt, pInt),
      C(kListView, LVM_GETCOUNTPERPAGE, pInt, pInt), C(kListView, LVM_GETORIGIN, pInt, pRecord),
      C(kListView, LVM_UPDATE, pInt, pInt), C(kListView, LVM_SETITEMSTATE, pInt, pRecord),
      C(kListView, LVM_GETITEMSTATE, pInt, pInt), C(kListView, LVM_GETITEMTEXTA, pInt, pRecord),
      C(kListView, LVM_SETITEMTEXTA, pInt, pRecord), C(kListView, LVM_SETITEMCOUNT, pInt, pInt),
      C(kListView, LVM_SORTITEMS, pInt, pCompare), C(kListView, LVM_GETSELECTEDCOUNT, pInt, pInt),
      C(kListView, LVM_GETITEMSPACING, pInt, pInt), C(kListView, LVM_SETEXTENDEDLISTVIEWSTYLE, pInt, pInt),
      C(kListView, LVM_GETEXTENDEDLISTVIEWSTYLE, pInt, pInt), C(kListView, LVM_GETSUBITEMRECT, pInt, pRecord),
      C(kListView, LVM_SUBITEMHITTEST, pInt, pRecord), C(kListView, LVM_SETCOLUMNORDERARRAY, pCount, pRecord),
      C(kListView, LVM_GETCOLUMNORDERARRAY, pCount, pRecord), C(kListView, LVM_GETSELECTIONMARK, pInt, pInt),
      C(kListView, LVM_SETSELECTIONMARK, pInt, pInt), C(kListView, LVM_SETVIEW, pInt, pInt),
      C(kListView, LVM_GETVIEW, pInt, pInt),
      // ---- scroll bars
      C(kScroll, SBM_SETPOS, pInt, pInt), C(kScroll, SBM_GETPOS, pInt, pInt), C(kScroll, SBM_SETRANGE, pInt, pInt),
      C(kScroll, SBM_GETRANGE, pRecord, pRecord), C(kScroll, SBM_ENABLE_ARROWS, pInt, pInt),
      C(kScroll, SBM_SETRANGEREDRAW, pInt, pInt), C(kScroll, SBM_SETSCROLLINFO, pInt, pRecord),
      C(kScroll, SBM_GETSCROLLINFO, pInt, pRecord), C(kScroll, SBM_GETSCROLLBARINFO, pInt, pRecord),
      // ---- statics
      C(kStatic, STM_SETICON, pInt, pInt), C(kStatic, STM_GETICON, pInt, pInt), C(kStatic, STM_SETIMAGE, pInt, pInt),
      C(kStatic, STM_GETIMAGE, pInt, pInt),
      // ---- status bars
      C(kStatus, SB_SETTEXTA, pInt, pText), C(kStatus, SB_GETTEXTA, pInt, pRecord),
      C(kStatus, SB_GETTEXTLENGTHA, pInt, pInt), C(kStatus, SB_SETPARTS, pCount, pRecord),
      C(kStatus, SB_GETPARTS, pCount, pRecord), C(kStatus, SB_GETBORDERS, pInt, pRecord),
      C(kStatus, SB_SETMINHEIGHT, pInt, pInt), C(kStatus, SB_SIMPLE, pInt, pInt), C(kStatus, SB_GETRECT, pInt, pRecord),
      C(kStatus, SB_ISSIMPLE, pInt, pInt), C(kStatus, SB_SETICON, pInt, pInt), C(kStatus, SB_SETTIPTEXTA, pInt, pText),
      C(kStatus, SB_GETTIPTEXTA, pInt, pRecord), C(kStatus, SB_GETICON, pInt, pInt),
      C(kStatus, SB_SETBKCOLOR, pInt, pInt),
      // ---- tab controls
      C(kTab, TCM_GETIMAGELIST, pInt, pInt), C(kTab, TCM_SETIMAGELIST, pInt, pInt), C(kTab, TCM_GETITEMCOUNT, pInt, pInt),
      C(kTab, TCM_GETITEMA, pInt, pRecord), C(kTab, TCM_SETITEMA, pInt, pRecord), C(kTab, TCM_INSERTITEMA, pInt, pRecord),
      C(kTab, TCM_DELETEITEM, pInt, pInt), C(kTab, TCM_DELETEALLITEMS, pInt, pInt),
      C(kTab, TCM_GETITEMRECT, pInt, pRecord), C(kTab, TCM_GETCURSEL, pInt, pInt), C(kTab, TCM_SETCURSEL, pInt, pInt),
      C(kTab, TCM_HITTEST, pInt, pRecord), C(kTab, TCM_ADJUSTRECT, pInt, pRecord), C(kTab, TCM_SETITEMSIZE, pInt, pInt),
      C(kTab, TCM_REMOVEIMAGE, pInt, pInt), C(kTab, TCM_SETPADDING, pInt, pInt), C(kTab, TCM_GETROWCOUNT, pInt, pInt),
      C(kTab, TCM_GETCURFOCUS, pInt, pInt), C(kTab, TCM_SETCURFOCUS, pInt, pInt),
      C(kTab, TCM_SETMINTABWIDTH, pInt, pInt),
      // ---- tool bars
      C(kToolBar, TB_ENABLEBUTTON, pInt, pInt), C(kToolBar, TB_CHECKBUTTON, pInt, pInt),
      C(kToolBar, TB_PRESSBUTTON, pInt, pInt), C(kToolBar, TB_HIDEBUTTON, pInt, pInt),
      C(kToolBar, TB_INDETERMINATE, pInt, pInt), C(kToolBar, TB_MARKBUTTON, pInt, pInt),
      C(kToolBar, TB_ISBUTTONENABLED, pInt, pInt), C(kToolBar, TB_ISBUTTONCHECKED, pInt, pInt),
      C(kToolBar, TB_ISBUTTONPRESSED, pInt, pInt), C(kToolBar, TB_ISBUTTONHIDDEN, pInt, pInt),
      C(kToolBar, TB_ISBUTTONINDETERMINATE, pInt, pInt), C(kToolBar, TB_ISBUTTONHIGHLIGHTED, pInt, pInt),
      C(kToolBar, TB_SETSTATE, pInt, pInt), C(kToolBar, TB_GETSTATE, pInt, pInt),
      C(kToolBar, TB_ADDBUTTONSA, pCount, pRecord), C(kToolBar, TB_INSERTBUTTONA, pInt, pRecord),
      C(kToolBar, TB_DELETEBUTTON, pInt, pInt), C(kToolBar, TB_GETBUTTON, pInt, pRecord),
      C(kToolBar, TB_BUTTONCOUNT, pInt, pInt), C(kToolBar, TB_COMMANDTOINDEX, pInt, pInt),
      C(kToolBar, TB_ADDSTRINGA, pInt, pText), C(kToolBar, TB_GETITEMRECT, pInt, pRecord),
      C(kToolBar, TB_BUTTONSTRUCTSIZE, pInt, pInt), C(kToolBar, TB_SETBUTTONSIZE, pInt, pInt),
      C(kToolBar, TB_SETBITMAPSIZE, pInt, pInt), C(kToolBar, TB_AUTOSIZE, pInt, pInt),
      C(kToolBar, TB_GETROWS, pInt, pInt), C(kToolBar, TB_SETCMDID, pInt, pInt),
      C(kToolBar, TB_CHANGEBITMAP, pInt, pInt), C(kToolBar, TB_GETBITMAP, pInt, pInt),
      C(kToolBar, TB_GETBUTTONTEXTA, pInt, pRecord), C(kToolBar, TB_SETINDENT, pInt, pInt),
      C(kToolBar, TB_SETIMAGELIST, pInt, pInt), C(kToolBar, TB_GETIMAGELIST, pInt, pInt),
      C(kToolBar, TB_GETRECT, pInt, pRecord), C(kToolBar, TB_SETHOTIMAGELIST, pInt, pInt),
      C(kToolBar, TB_GETHOTIMAGELIST, pInt, pInt), C(kToolBar, TB_SETDISABLEDIMAGELIST, pInt, pInt),
      C(kToolBar, TB_GETDISABLEDIMAGELIST, pInt, pInt), C(kToolBar, TB_SETSTYLE, pInt, pInt),
      C(kToolBar, TB_GETSTYLE, pInt, pInt), C(kToolBar, TB_GETBUTTONSIZE, pInt, pInt),
      C(kToolBar, TB_SETMAXTEXTROWS, pInt, pInt), C(kToolBar, TB_GETBUTTONINFOA, pInt, pRecord),
      C(kToolBar, TB_SETBUTTONINFOA, pInt, pRecord), C(kToolBar, TB_HITTEST, pInt, pRecord),
      C(kToolBar, TB_GETHOTITEM, pInt, pInt), C(kToolBar, TB_SETHOTITEM, pInt, pInt),
      C(kToolBar, TB_MOVEBUTTON, pInt, pInt), C(kToolBar, TB_GETMAXSIZE, pInt, pRecord),
      C(kToolBar, TB_SETEXTENDEDSTYLE, pInt, pInt), C(kToolBar, TB_GETEXTENDEDSTYLE, pInt, pInt),
      C(kToolBar, TB_GETPADDING, pInt, pInt), C(kToolBar, TB_SETPADDING, pInt, pInt),
      // ---- tooltips
      C(kTooltip, TTM_ACTIVATE, pInt, pInt), C(kTooltip, TTM_SETDELAYTIME, pInt, pInt),
      C(kTooltip, TTM_ADDTOOLA, pInt, pRecord), C(kTooltip, TTM_DELTOOLA, pInt, pRecord),
      C(kTooltip, TTM_NEWTOOLRECTA, pInt, pRecord), C(kTooltip, TTM_RELAYEVENT, pInt, pRecord),
      C(kTooltip, TTM_GETTOOLINFOA, pInt, pRecord), C(kTooltip, TTM_SETTOOLINFOA, pInt, pRecord),
      C(kTooltip, TTM_GETTEXTA, pInt, pRecord), C(kTooltip, TTM_UPDATETIPTEXTA, pInt, pRecord),
      C(kTooltip, TTM_GETTOOLCOUNT, pInt, pInt), C(kTooltip, TTM_TRACKACTIVATE, pInt, pRecord),
      C(kTooltip, TTM_TRACKPOSITION, pInt, pInt), C(kTooltip, TTM_GETDELAYTIME, pInt, pInt),
      C(kTooltip, TTM_SETMAXTIPWIDTH, pInt, pInt), C(kTooltip, TTM_POP, pInt, pInt), C(kTooltip, TTM_UPDATE, pInt, pInt),
      C(kTooltip, TTM_POPUP, pInt, pInt),
      // ---- track bars
      C(kTrack, TBM_GETPOS, pInt, pInt), C(kTrack, TBM_GETRANGEMIN, pInt, pInt), C(kTrack, TBM_GETRANGEMAX, pInt, pInt),
      C(kTrack, TBM_GETTIC, pInt, pInt), C(kTrack, TBM_SETTIC, pInt, pInt), C(kTrack, TBM_SETPOS, pInt, pInt),
      C(kTrack, TBM_SETRANGE, pInt, pInt), C(kTrack, TBM_SETRANGEMIN, pInt, pInt),
      C(kTrack, TBM_SETRANGEMAX, pInt, pInt), C(kTrack, TBM_CLEARTICS, pInt, pInt), C(kTrack, TBM_SETSEL, pInt, pInt),
      C(kTrack, TBM_SETSELSTART, pInt, pInt), C(kTrack, TBM_SETSELEND, pInt, pInt), C(kTrack, TBM_GETPTICS, pInt, pInt),
      C(kTrack, TBM_GETTICPOS, pInt, pInt), C(kTrack, TBM_GETNUMTICS, pInt, pInt),
      C(kTrack, TBM_GETSELSTART, pInt, pInt), C(kTrack, TBM_GETSELEND, pInt, pInt), C(kTrack, TBM_CLEARSEL, pInt, pInt),
      C(kTrack, TBM_SETTICFREQ, pInt, pInt), C(kTrack, TBM_SETPAGESIZE, pInt, pInt),
      C(kTrack, TBM_GETPAGESIZE, pInt, pInt), C(kTrack, TBM_SETLINESIZE, pInt, pInt),
      C(kTrack, TBM_GETLINESIZE, pInt, pInt), C(kTrack, TBM_GETTHUMBRECT, pInt, pRecord),
      C(kTrack, TBM_GETCHANNELRECT, pInt, pRecord), C(kTrack, TBM_SETTHUMBLENGTH, pInt, pInt),
      C(kTrack, TBM_GETTHUMBLENGTH, pInt, pInt),
      // ---- tree views
      C(kTree, TVM_INSERTITEMA, pInt, pRecord), C(kTree, TVM_DELETEITEM, pInt, pTreeItem),
      C(kTree, TVM_EXPAND, pInt, pTreeItem), C(kTree, TVM_GETITEMRECT, pInt, pItemRecord),
      C(kTree, TVM_GETCOUNT, pInt, pInt), C(kTree, TVM_GETINDENT, pInt, pInt), C(kTree, TVM_SETINDENT, pInt, pInt),
      C(kTree, TVM_GETIMAGELIST, pInt, pInt), C(kTree, TVM_SETIMAGELIST, pInt, pInt),
      C(kTree, TVM_GETNEXTITEM, pInt, pTreeItem), C(kTree, TVM_SELECTITEM, pInt, pTreeItem),
      C(kTree, TVM_GETITEMA, pInt, pRecord), C(kTree, TVM_SETITEMA, pInt, pRecord),
      C(kTree, TVM_EDITLABELA, pInt, pTreeItem), C(kTree, TVM_GETEDITCONTROL, pInt, pInt),
      C(kTree, TVM_GETVISIBLECOUNT, pInt, pInt), C(kTree, TVM_HITTEST, pInt, pRecord),
      C(kTree, TVM_SORTCHILDREN, pInt, pTreeItem), C(kTree, TVM_ENSUREVISIBLE, pInt, pTreeItem),
      C(kTree, TVM_SORTCHILDRENCB, pInt, pSortRecord), C(kTree, TVM_ENDEDITLABELNOW, pInt, pInt),
      C(kTree, TVM_SETITEMHEIGHT, pInt, pInt), C(kTree, TVM_GETITEMHEIGHT, pInt, pInt),
      C(kTree, TVM_SETBKCOLOR, pInt, pInt), C(kTree, TVM_SETTEXTCOLOR, pInt, pInt), C(kTree, TVM_GETBKCOLOR, pInt, pInt),
      C(kTree, TVM_GETTEXTCOLOR, pInt, pInt), C(kTree, TVM_GETITEMSTATE, pTreeItem, pInt),
      C(kTree, TVM_SETLINECOLOR, pInt, pInt), C(kTree, TVM_GETLINECOLOR, pInt, pInt),
      // ---- up-down controls
      C(kUpDown, UDM_SETRANGE, pInt, pInt), C(kUpDown, UDM_GETRANGE, pInt, pInt), C(kUpDown, UDM_SETPOS, pInt, pInt),
      C(kUpDown, UDM_GETPOS, pInt, pInt), C(kUpDown, UDM_SETBUDDY, pInt, pInt), C(kUpDown, UDM_GETBUDDY, pInt, pInt),
      C(kUpDown, UDM_SETACCEL, pCount, pRecord), C(kUpDown, UDM_GETACCEL, pCount, pRecord),
      C(kUpDown, UDM_SETBASE, pInt, pInt), C(kUpDown, UDM_GETBASE, pInt, pInt), C(kUpDown, UDM_SETRANGE32, pInt, pInt),
      C(kUpDown, UDM_GETRANGE32, pRecord, pRecord), C(kUpDown, UDM_SETPOS32, pInt, pInt),
      C(kUpDown, UDM_GETPOS32, pInt, pRecord),
      // ---- the MDI client
      C(kMDI, WM_MDICREATE, pInt, pZeroed), C(kMDI, WM_MDIDESTROY, pInt, pInt), C(kMDI, WM_MDIACTIVATE, pInt, pInt),
      C(kMDI, WM_MDIRESTORE_, pInt, pInt), C(kMDI, WM_MDINEXT_, pInt, pInt), C(kMDI, WM_MDIMAXIMIZE_, pInt, pInt),
      C(kMDI, WM_MDITILE, pInt, pInt), C(kMDI, WM_MDICASCADE, pInt, pInt), C(kMDI, WM_MDIICONARRANGE_, pInt, pInt),
      C(kMDI, WM_MDIGETACTIVE_, pInt, pRecord), C(kMDI, WM_MDISETMENU, pInt, pInt),
      C(kMDI, WM_MDIREFRESHMENU, pInt, pInt),
      // ---- dialogs
      C(kDialog, DM_GETDEFID, pInt, pInt), C(kDialog, DM_SETDEFID, pInt, pInt), C(kDialog, DM_REPOSITION, pInt, pInt),
  };
  // Every skin command number, those without a meaning and one above the
  // last among them.
  for (int command = 0; command <= skin::scLastCommand + 2; ++command)
    kinds.push_back(TMessageKind{"skin command", skin::SM_SKINCOMMAND, pInt, SkinCommandParam(command), nullptr,
                                 command});
  // The loop above runs from 0 to scLastCommand + 2 inclusive, which adds scLastCommand + 3 rows:
  // with a last command of 40 it would add 43, numbered 0 to 42. Appending may move the rows in
  // memory, so no pointer to a row may be taken before the table is complete.
  return kinds;
}

#undef M
#undef C

}  // namespace

// The order is that of the source, with the skin commands at the end. Callers share one table, so
// a reference or pointer to a row stays valid for the rest of the run.
const std::vector<TMessageKind>& MessageKinds() {
  // MakeKinds runs once, on the first call. The language makes this initialization wait if two
  // threads arrive together, and building on demand avoids depending on the order in which other
  // files' globals are set up.
  static const std::vector<TMessageKind> kinds = MakeKinds();
  return kinds;
}

// Numbers to be sent without knowing what they mean, which is why they go with 0 and 0: a receiver
// that takes one for a pointer message then sees nil. Many of them also have a row in MessageKinds
// and are sent from both tables. Standard messages below 0x00B0, such as WM_PAINT, are in no range
// and depend on their rows alone.
const std::vector<TRange>& NumberRanges() {
  // Both ends belong to the range, so {0x1400, 0x1400} is one number and {0x0220, 0x0234} is 21.
  // The ranges rise and do not overlap, so a walk through them meets each number once, 1531 in
  // all. A reflected message is 0xBC00 plus the standard number: WM_COMMAND, 0x0111, becomes
  // 0xBD11, and the last range has room for standard numbers up to 0x01FF. A message added outside
  // these ranges needs an entry here to be covered by number.
  static const std::vector<TRange> ranges = {
      {0x00B0, 0x00FF},  // edits, scroll bars, buttons
      {0x0140, 0x01AF},  // combo boxes, statics, list boxes
      {0x0220, 0x0234},  // the MDI client
      {0x0400, 0x04FF},  // WM_USER and on: tool bars, track bars, status bars, up-downs, tooltips, dialogs
      {0x1000, 0x113F},  // list views, tree views
      {0x1200, 0x121F},  // headers
      {0x1300, 0x133F},  // tab controls
      {0x1400, 0x1400},  // the framework's closed drop-down
      {0x1700, 0x1710},  // combo boxes' common-control messages
      {0x2000, 0x200F},  // every common control's
      {0x8060, 0x806F},  // the editors' private messages
      {0x8131, 0x8131},
      {0xA400, 0xA400},  // the skin editor's
      {0xB000, 0xB04F},  // the framework's notifications
      {0xB201, 0xB201},
      {0xB7D0, 0xB7D0},
      {0xBC00, 0xBDFF},  // the framework's reflected messages and the skin library's in their range
  };
  return ranges;
}

// WM_NOTIFY is a single message number, and what it means depends on the code in the header of its
// record. The rows of MessageKinds cannot tell these cases apart, so the codes have a list of
// their own.
const std::vector<UINT>& NotificationCodes() {
  // The codes count down from zero in unsigned arithmetic: NM_CLICK is 0 - 2, or 0xFFFFFFFE. The
  // element type must therefore stay UINT, since such a value does not fit a signed int and the
  // braces would reject the narrowing. Where a code has two forms, the list holds the ANSI one,
  // matching the ANSI messages in the table; the code also decides which larger record a receiver
  // expects behind the header.
  static const std::vector<UINT> codes = {
      NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK, NM_RETURN, NM_SETFOCUS, NM_KILLFOCUS, NM_CUSTOMDRAW, NM_HOVER,
      LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_COLUMNCLICK,
      LVN_BEGINDRAG, LVN_GETDISPINFOA, LVN_KEYDOWN, LVN_ITEMACTIVATE,
      TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_GETDISPINFOA, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, TVN_DELETEITEMA,
      TVN_KEYDOWN,
      TCN_KEYDOWN, TCN_SELCHANGE, TCN_SELCHANGING,
      TBN_DROPDOWN, TBN_DELETINGBUTTON, TBN_HOTITEMCHANGE,
      UDN_DELTAPOS,
      HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA, HDN_ITEMCLICKA, HDN_ITEMDBLCLICKA, HDN_DIVIDERDBLCLICKA,
      HDN_BEGINTRACKA, HDN_ENDTRACKA, HDN_TRACKA,
      TTN_GETDISPINFOA, TTN_SHOW, TTN_POP,
  };
  return codes;
}

}  // namespace messages
