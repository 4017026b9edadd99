// The "Static" class.
#include "platform/win/controls/Static.h"

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"

namespace win {
namespace {

using namespace detail;

// Draws a passive label, picture, rectangle or etched line, chosen by the type number in the
// window style. StaticProc creates the data at WM_NCCREATE and frees it at WM_NCDESTROY; in
// between, messages change the font or image and invalidate the window, and Paint draws it again
// from the style, the window text and this data. The image handle is borrowed: nothing here
// deletes it, and SetImage gives the previous one back to the sender. With SS_NOTIFY, clicks and
// enabling are passed on to the parent.
struct TStaticData {
  HFONT Font = nullptr;
  HANDLE Image = nullptr;
  UINT ImageType = IMAGE_BITMAP;
};

// The low five bits hold one number, not separate flags, so types must be compared whole.
// SS_NOTIFY with SS_CENTER is 0x101 and gives 1.
DWORD TypeOf(DWORD style) { return style & SS_TYPEMASK; }

SIZE ImageSize(HANDLE image, UINT type) {
  SIZE s;
  if (!image) return s;
  if (type == IMAGE_BITMAP) {
    BITMAP bm;
    if (GetObject(image, sizeof bm, &bm)) s = {bm.bmWidth, bm.bmHeight};
  } else {
    // Anything but a bitmap takes the system's icon size, whatever size the handle has; PaintImage
    // then stretches the icon to it.
    s = {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
  }
  return s;
}

// Image statics take the size of their image unless told otherwise.
void FitToImage(HWND h, TStaticData* s) {
  const DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
  if (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) return;
  const SIZE size = ImageSize(s->Image, s->ImageType);
  // Only the size changes; place, stacking order and activation stay. Without a positive width the
  // window keeps the size it has.
  if (size.cx > 0) SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintText(HWND h, HDC dc, TStaticData* s, DWORD style, RECT r) {
  const std::string text = GetWindowTextString(h);
  UINT fmt = DT_EXPANDTABS;
  switch (TypeOf(style)) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt |= DT_SINGLELINE | DT_NOCLIP; break;
    // Long lines run on, but line breaks in the text still count, because DT_SINGLELINE is not
    // set.
    case SS_LEFTNOWORDWRAP: break;
    default: fmt |= DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works only on a single line, so wrapping is taken out again. This has to follow the
  // switch that may have put it in.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // The ellipsis bits are a two-bit number too: SS_WORDELLIPSIS (0xC000) contains both other
  // values, so testing single bits would mistake it for them.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
    default: break;
  }
  if (style & SS_EDITCONTROL) fmt |= DT_EDITCONTROL;
  SelectObject(dc, ControlFont(s->Font));
  SetBkMode(dc, TRANSPARENT);
  // Set after the parent has answered WM_CTLCOLORSTATIC, so grey wins over the parent's text
  // colour while the control is disabled.
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), int(text.size()), &r, fmt);
}

void PaintImage(HDC dc, TStaticData* s, DWORD style, RECT r) {
  if (!s->Image) return;
  const SIZE size = ImageSize(s->Image, s->ImageType);
  int x = r.left, y = r.top;
  if (style & SS_CENTERIMAGE) {
    // A 32 pixel image in a 100 pixel client starts at 34. One of 120 pixels starts at -10 and
    // loses 10 on either side.
    x = (r.left + r.right - size.cx) / 2;
    y = (r.top + r.bottom - size.cy) / 2;
  }
  if (s->ImageType == IMAGE_BITMAP) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s->Image);
    BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    // The image is taken out of the memory DC before that is deleted, leaving the bitmap free for
    // its owner to use.
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    DrawIconEx(dc, x, y, reinterpret_cast<HICON>(s->Image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
  }
}

void Paint(HWND h, HDC dc, TStaticData* s) {
  const DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
  RECT r;
  GetClientRect(h, &r);
  // Font, colours and background mode are changed further down without being put back one by one;
  // each way out restores the DC to this state instead.
  const int saved = SaveDC(dc);
  const DWORD type = TypeOf(style);
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_STATIC;
    dis.CtlID = UINT(ControlId(h));
    dis.itemAction = ODA_DRAWENTIRE;
    if (!IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    (void)ParentDrawsItem(h, dis);
    RestoreDC(dc, saved);
    return;
  }
  auto frame = [&](int color) { FrameRect(dc, &r, GetSysColorBrush(color)); };
  auto fill = [&](int color) { FillRect(dc, &r, GetSysColorBrush(color)); };
  switch (type) {
    // The colours in the style names are only nominal: these rectangles and frames follow the
    // system colours.
    case SS_BLACKRECT: fill(COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: fill(COLOR_BTNSHADOW); break;
    case SS_WHITERECT: fill(COLOR_WINDOW); break;
    case SS_BLACKFRAME: frame(COLOR_WINDOWFRAME); break;
    case SS_GRAYFRAME: frame(COLOR_BTNSHADOW); break;
    case SS_WHITEFRAME: frame(COLOR_WINDOW); break;
    case SS_ETCHEDHORZ: {
      RECT e{r.left, r.top, r.right, r.top + 2};
      DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT e{r.left, r.top, r.left + 2, r.bottom};
      DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ETCHEDFRAME: {
      RECT e = r;
      DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
      break;
    }
    case SS_ICON:
    case SS_BITMAP: {
      // The parent may destroy the control while it answers.
      HBRUSH brush = nullptr;
      // Leaving the switch here touches only the DC, so it holds even when the control is gone.
      if (!ControlColorBrush(h, dc, WM_CTLCOLORSTATIC, &brush)) break;
      FillRect(dc, &r, brush);
      PaintImage(dc, s, style, r);
      break;
    }
    // Takes the text types and also every type number without a case of its own.
    default: {
      HBRUSH brush = nullptr;
      if (!ControlColorBrush(h, dc, WM_CTLCOLORSTATIC, &brush)) break;
      FillRect(dc, &r, brush);
      PaintText(h, dc, s, style, r);
      break;
    }
  }
  RestoreDC(dc, saved);
}

HANDLE SetImage(HWND h, TStaticData* s, UINT type, HANDLE image) {
  HANDLE old = s->Image;
  s->Image = image;
  // Type and handle must both be in place before FitToImage, which measures the image by its type.
  s->ImageType = type;
  FitToImage(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

void FontChanged(HWND h, TStaticData*, bool redraw) {
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TStaticData* s = ControlData<TStaticData>(h);
  if (!s) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    s = CreateControlData<TStaticData>(h);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // Done at WM_NCCREATE, before the client area is first calculated, so the sunken edge is
    // already counted in it.
    if (DWORD(cs->style) & SS_SUNKEN)
      SetWindowLongPtrA(h, GWL_EXSTYLE, LONG_PTR(cs->dwExStyle | WS_EX_STATICEDGE));
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, s, &Paint, &FontChanged)) return *r;
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlData<TStaticData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_NCHITTEST:
      // Mouse input falls through to the window underneath, such as the parent dialog.
      if (!(GetWindowLongPtrA(h, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_SETTEXT: {
      // The default procedure stores the text first; PaintText reads it back from the window.
      const LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      if (GetWindowLongPtrA(h, GWL_STYLE) & SS_NOTIFY) (void)NotifyParent(h, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (GetWindowLongPtrA(h, GWL_STYLE) & SS_NOTIFY) (void)NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongPtrA(h, GWL_STYLE) & SS_NOTIFY) (void)NotifyParent(h, STN_DBLCLK);
      return 0;
    case STM_SETICON:
      return LRESULT(SetImage(h, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
      // An image of the other type is not handed out as an icon; the sender gets 0.
      return s->ImageType == IMAGE_ICON ? LRESULT(s->Image) : 0;
    case STM_SETIMAGE:
      return LRESULT(SetImage(h, s, UINT(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE:
      return s->ImageType == UINT(wParam) ? LRESULT(s->Image) : 0;
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterStaticClass() {
  // STN_DBLCLK depends on CS_DBLCLKS, without which a second click would come as another
  // WM_LBUTTONDOWN.
  RegisterControlClass(WC_STATIC, &StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
