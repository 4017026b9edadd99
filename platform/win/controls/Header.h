// The header control ("SysHeader32"): a row of column buttons with text,
// images, bitmaps and sort arrows, widths dragged at the dividers (live
// with HDS_FULLDRAG, else along a track line), pressed like buttons with
// HDS_BUTTONS, shown in an order of their own (HDM_SETORDERARRAY). It
// tells its parent of every tracking step and change (HDN_*), and lets
// the parent refuse a change (HDN_ITEMCHANGING, HDN_BEGINTRACK).
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

inline constexpr const char* WC_HEADERA = "SysHeader32";

constexpr DWORD HDS_HORZ = 0x0000, HDS_BUTTONS = 0x0002, HDS_HOTTRACK = 0x0004, HDS_HIDDEN = 0x0008,
                HDS_DRAGDROP = 0x0040, HDS_FULLDRAG = 0x0080, HDS_FILTERBAR = 0x0100, HDS_FLAT = 0x0200;

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0, HDM_INSERTITEMA = HDM_FIRST + 1, HDM_DELETEITEM = HDM_FIRST + 2,
               HDM_GETITEMA = HDM_FIRST + 3, HDM_SETITEMA = HDM_FIRST + 4, HDM_LAYOUT = HDM_FIRST + 5,
               HDM_HITTEST = HDM_FIRST + 6, HDM_GETITEMRECT = HDM_FIRST + 7, HDM_SETIMAGELIST = HDM_FIRST + 8,
               HDM_GETIMAGELIST = HDM_FIRST + 9, HDM_ORDERTOINDEX = HDM_FIRST + 15,
               HDM_GETORDERARRAY = HDM_FIRST + 17, HDM_SETORDERARRAY = HDM_FIRST + 18;
constexpr UINT HDM_INSERTITEM = HDM_INSERTITEMA, HDM_GETITEM = HDM_GETITEMA, HDM_SETITEM = HDM_SETITEMA;

constexpr UINT HDI_WIDTH = 0x0001, HDI_HEIGHT = HDI_WIDTH, HDI_TEXT = 0x0002, HDI_FORMAT = 0x0004,
               HDI_LPARAM = 0x0008, HDI_BITMAP = 0x0010, HDI_IMAGE = 0x0020, HDI_DI_SETITEM = 0x0040,
               HDI_ORDER = 0x0080;

constexpr int HDF_LEFT = 0x0000, HDF_RIGHT = 0x0001, HDF_CENTER = 0x0002, HDF_JUSTIFYMASK = 0x0003,
              HDF_RTLREADING = 0x0004, HDF_SORTDOWN = 0x0200, HDF_SORTUP = 0x0400, HDF_IMAGE = 0x0800,
              HDF_BITMAP_ON_RIGHT = 0x1000, HDF_BITMAP = 0x2000, HDF_STRING = 0x4000, HDF_OWNERDRAW = 0x8000;

struct HDITEMA {
  UINT mask = 0;
  int cxy = 0;
  LPSTR pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  int iOrder = 0;
  UINT type = 0;
  void* pvFilter = nullptr;
  UINT state = 0;
};
using HDITEM = HDITEMA;

struct HDLAYOUT {
  RECT* prc = nullptr;
  WINDOWPOS* pwpos = nullptr;
};

constexpr UINT HHT_NOWHERE = 0x0001, HHT_ONHEADER = 0x0002, HHT_ONDIVIDER = 0x0004, HHT_ONDIVOPEN = 0x0008,
               HHT_ABOVE = 0x0100, HHT_BELOW = 0x0200, HHT_TORIGHT = 0x0400, HHT_TOLEFT = 0x0800;
struct HDHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  int iItem = -1;
};

constexpr UINT HDN_FIRST = UINT(-300);
constexpr UINT HDN_ITEMCHANGINGA = HDN_FIRST - 0, HDN_ITEMCHANGEDA = HDN_FIRST - 1, HDN_ITEMCLICKA = HDN_FIRST - 2,
               HDN_ITEMDBLCLICKA = HDN_FIRST - 3, HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5,
               HDN_BEGINTRACKA = HDN_FIRST - 6, HDN_ENDTRACKA = HDN_FIRST - 7, HDN_TRACKA = HDN_FIRST - 8;
constexpr UINT HDN_ITEMCHANGING = HDN_ITEMCHANGINGA, HDN_ITEMCHANGED = HDN_ITEMCHANGEDA,
               HDN_ITEMCLICK = HDN_ITEMCLICKA, HDN_ITEMDBLCLICK = HDN_ITEMDBLCLICKA,
               HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKA, HDN_BEGINTRACK = HDN_BEGINTRACKA,
               HDN_ENDTRACK = HDN_ENDTRACKA, HDN_TRACK = HDN_TRACKA;

struct NMHEADERA {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  HDITEMA* pitem = nullptr;
};
using NMHEADER = NMHEADERA;

}  // namespace win
