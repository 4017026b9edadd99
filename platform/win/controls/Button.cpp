// The "Button" class.
#include "platform/win/controls/Button.h"

#include "platform/win/user/Caret.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"

namespace win {

namespace detail {
// Runs a button window from creation to destruction, with its state kept in one TButtonData per
// window. Mouse and Space presses set the pushed bit and a tracking flag; the release reads that
// bit, ends the tracking and only then performs the click, which updates automatic check and radio
// types before the parent is told. Painting reads the same state and picks one of four painters by
// the style's type bits. Notifications and colour requests reach the parent, which may destroy the
// button, so code after them either checks that it is alive or leaves the data alone.
void NoteDialogFocus(HWND dialog, HWND newFocus);
}

namespace {

using namespace detail;

// Made at WM_NCCREATE and freed at WM_NCDESTROY. Outside that span ButtonProc finds no data and
// hands messages to DefWindowProcA.
struct TButtonData {
  // The low two bits hold the check value 0, 1 or 2; pushed (4) and focus (8) are separate bits
  // above it, so either part can change without the other.
  UINT State = 0;  // BST_* bits
  HFONT Font = nullptr;
  // Set and returned by BM_SETIMAGE. Nothing here deletes it, so it stays the caller's to free.
  HANDLE Image = nullptr;
  bool Tracking = false;  // the mouse button went down on it
  // Space went down here and has not come up; a key-up without it is not a click.
  bool SpaceDown = false;
  // Holds back BM_CLICK only; mouse and keyboard clicks do not look at it.
  bool DontClick = false;
};

// Width and height in pixels of the square that holds a check or radio mark.
constexpr int kCheckSize = 13;

// The type is a number in the low four bits, not a set of flags, so compare it with ==.
// BS_AUTORADIOBUTTON is 9, for instance, which shares a bit with BS_DEFPUSHBUTTON (1).
DWORD TypeOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Accepts a null window and answers false, so callers can pass GetParent's result straight in.
bool IsDialogWindow(HWND h) {
  char name[16];
  return h && GetClassNameA(h, name, sizeof name) && EqualsNoCase(name, WC_DIALOG);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

// Repaints only on a real change, so the stream of mouse moves during a press does not redraw the
// button each time.
void SetPushed(HWND h, TButtonData* b, bool pushed) {
  const bool was = (b->State & BST_PUSHED) != 0;
  if (was == pushed) return;
  if (pushed)
    b->State |= BST_PUSHED;
  else
    b->State &= ~BST_PUSHED;
  Redraw(h);
}

// The text's rectangle and DrawText flags for the button's alignment styles.
UINT TextFormat(DWORD style, DWORD type) {
  UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  // BS_CENTER is BS_LEFT and BS_RIGHT together (0x0100 | 0x0200), so it doubles as the mask. With
  // neither bit set, push buttons centre their text and the other types keep DrawText's left
  // default.
  const DWORD h = style & BS_CENTER;
  if (h == BS_LEFT)
    fmt |= DT_LEFT;
  else if (h == BS_RIGHT)
    fmt |= DT_RIGHT;
  else if (h == BS_CENTER || (h == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ||
                                          (style & BS_PUSHLIKE))))
    fmt |= DT_CENTER;
  const DWORD v = style & BS_VCENTER;
  // DrawText places text vertically only on a single line, so multiline captions get no vertical
  // flag. A single line with no vertical style is centred.
  if (!(style & BS_MULTILINE)) {
    if (v == BS_TOP)
      fmt |= DT_TOP;
    else if (v == BS_BOTTOM)
      fmt |= DT_BOTTOM;
    else
      fmt |= DT_VCENTER;
  }
  return fmt;
}

// Draws the caption, grey when disabled; answers the rectangle it used.
RECT DrawCaption(HWND h, HDC dc, RECT r, UINT fmt, bool enabled) {
  const std::string text = GetWindowTextString(h);
  RECT calc = r;
  // With DT_CALCRECT this only measures: calc shrinks or grows to the text and nothing is drawn.
  DrawText(dc, text.c_str(), int(text.size()), &calc, fmt | DT_CALCRECT);
  // Centre the measured block as DrawText would place it.
  const int w = calc.right - calc.left, ht = calc.bottom - calc.top;
  RECT used = r;
  // In a rectangle from 0 to 100, text 40 wide gets left = 30 and right = 70. Left-aligned text
  // matches neither branch and keeps r's left edge.
  if (fmt & DT_CENTER)
    used.left = r.left + (r.right - r.left - w) / 2;
  else if (fmt & DT_RIGHT)
    used.left = r.right - w;
  used.right = used.left + w;
  if (fmt & DT_VCENTER)
    used.top = r.top + (r.bottom - r.top - ht) / 2;
  else if (fmt & DT_BOTTOM)
    used.top = r.bottom - ht;
  used.bottom = used.top + ht;
  // Disabled text is drawn twice, a highlight copy one pixel right and down and then the grey text
  // over it. The other order would let the highlight cover the grey.
  if (!enabled) {
    const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shadow = RectOffset(r, 1, 1);
    DrawText(dc, text.c_str(), int(text.size()), &shadow, fmt);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), int(text.size()), &r, fmt);
    SetTextColor(dc, old);
  } else {
    DrawText(dc, text.c_str(), int(text.size()), &r, fmt);
  }
  return used;
}

// Centres the image in r at its own size, without scaling. The icon style is tested first, so it
// wins if both image styles are set.
void DrawImage(HDC dc, HANDLE image, DWORD style, RECT r) {
  if (style & BS_ICON) {
    // The centring assumes a 32 by 32 icon: between 2 and 74 it starts at (76 - 32) / 2 = 22.
    DrawIconEx(dc, (r.left + r.right - 32) / 2, (r.top + r.bottom - 32) / 2, reinterpret_cast<HICON>(image), 0,
               0, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm;
  // A handle that does not describe a bitmap leaves the content empty.
  if (!GetObject(image, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, image);
  BitBlt(dc, (r.left + r.right - bm.bmWidth) / 2, (r.top + r.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight,
         mem, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before that is deleted, as it belongs to the caller and
  // can be selected into only one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Draws nothing itself: it turns the State bits into ODS_* flags and leaves the picture to the
// parent.
void PaintOwnerDraw(HWND h, HDC dc, TButtonData* b, UINT action) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(ControlId(h));
  dis.itemAction = action;
  if (b->State & BST_PUSHED) dis.itemState |= ODS_SELECTED;
  if (b->State & BST_FOCUS) dis.itemState |= ODS_FOCUS;
  if (b->State & BST_CHECKED) dis.itemState |= ODS_CHECKED;
  if (!IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  // The parent paints with its own choice of colours; the background is the
  // one it answers for buttons. It may destroy the button from either.
  HBRUSH brush = nullptr;
  if (ControlColorBrush(h, dc, WM_CTLCOLORBTN, &brush)) (void)ParentDrawsItem(h, dis);
}

void PaintPush(HWND h, HDC dc, TButtonData* b, DWORD style, DWORD type) {
  RECT r;
  GetClientRect(h, &r);
  HBRUSH brush = nullptr;
  // A false answer ends the painting before h or b is used again. The brush itself goes unused,
  // since the face comes from the system colours.
  if (!ControlColorBrush(h, dc, WM_CTLCOLORBTN, &brush)) return;
  // A push-like check box or radio button has no mark to show, so it stays pressed for as long as
  // it is checked.
  const bool pushed = (b->State & BST_PUSHED) || ((style & BS_PUSHLIKE) && (b->State & BST_CHECKED));
  // The default button's extra frame takes one pixel on each side; shrinking r keeps everything
  // drawn later inside it.
  if (type == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    r.left++, r.top++, r.right--, r.bottom--;
  }
  if (pushed && type == BS_DEFPUSHBUTTON) {
    // A pressed default button shows a flat shadow frame.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    RECT fr = r;
    DrawFrameControl(dc, &fr, DFC_BUTTON,
                     DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | ((style & BS_FLAT) ? DFCS_FLAT : 0));
  }
  RECT content = r;
  content.left += 2, content.top += 2, content.right -= 2, content.bottom -= 2;
  // The content moves one pixel right and down with the pressed face.
  if (pushed) content = RectOffset(content, 1, 1);
  // An image style with no image set yet falls through to the caption.
  if ((style & (BS_BITMAP | BS_ICON)) && b->Image) {
    DrawImage(dc, b->Image, style, content);
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawCaption(h, dc, content, TextFormat(style, type), IsWindowEnabled(h));
  }
  if (b->State & BST_FOCUS) {
    RECT fr = r;
    fr.left += 3, fr.top += 3, fr.right -= 3, fr.bottom -= 3;
    DrawFocusRect(dc, &fr);
  }
}

void PaintCheck(HWND h, HDC dc, TButtonData* b, DWORD style, DWORD type) {
  RECT r;
  GetClientRect(h, &r);
  HBRUSH brush = nullptr;
  if (!ControlColorBrush(h, dc, WM_CTLCOLORSTATIC, &brush)) return;
  FillRect(dc, &r, brush);
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  RECT box;
  // In a client area 20 high the box starts at (20 - 13) / 2 = 3 and ends at 16.
  box.top = r.top + (r.bottom - r.top - kCheckSize) / 2;
  box.bottom = box.top + kCheckSize;
  box.left = leftText ? r.right - kCheckSize : r.left;
  box.right = box.left + kCheckSize;
  UINT state = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  const UINT check = b->State & 3;
  // The indeterminate look replaces the state chosen above instead of adding to it, so this must
  // come before the pushed, inactive and flat flags are added.
  if (check == BST_INDETERMINATE) state = DFCS_BUTTON3STATE | DFCS_CHECKED;
  else if (check == BST_CHECKED) state |= DFCS_CHECKED;
  if (b->State & BST_PUSHED) state |= DFCS_PUSHED;
  if (!IsWindowEnabled(h)) state |= DFCS_INACTIVE;
  if (style & BS_FLAT) state |= DFCS_FLAT;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT text = r;
  if (leftText)
    text.right = box.left - 4;
  else
    text.left = box.right + 4;
  const RECT used = DrawCaption(h, dc, text, TextFormat(style, type), IsWindowEnabled(h));
  // The focus rectangle surrounds the text actually measured, so a button without a caption shows
  // none. It is cut to the client area because it reaches one pixel beyond the text.
  if ((b->State & BST_FOCUS) && GetWindowTextLengthA(h) > 0) {
    RECT fr = used;
    fr.left -= 1, fr.right += 1, fr.top -= 1, fr.bottom += 1;
    fr = RectIntersect(fr, r);
    DrawFocusRect(dc, &fr);
  }
}

void PaintGroupBox(HWND h, HDC dc, DWORD style) {
  RECT r;
  GetClientRect(h, &r);
  HBRUSH brush = nullptr;
  if (!ControlColorBrush(h, dc, WM_CTLCOLORSTATIC, &brush)) return;
  const std::string text = GetWindowTextString(h);
  // The prefix marks are stripped before measuring, since they take no room in the drawn caption.
  const SIZE ts = TextExtent(dc, StripPrefix(text));
  RECT frame = r;
  // The frame starts half a text height down, so its top line runs through the middle of the
  // caption: text 13 high puts it at 6.
  frame.top += ts.cy / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  // The gap in the frame starts 8 pixels in and is 4 wider than the text, 2 on each side, but
  // stops 2 short of the right edge when the caption is long.
  RECT tr{r.left + 8, r.top, r.left + 8 + ts.cx + 4, r.top + ts.cy};
  if (tr.right > r.right - 2) tr.right = r.right - 2;
  // Wipes out the piece of frame behind the caption, so it has to come after DrawEdge and before
  // the text.
  FillRect(dc, &tr, brush);
  tr.left += 2;
  DrawCaption(h, dc, tr, DT_SINGLELINE | DT_LEFT | DT_TOP | ((style & BS_MULTILINE) ? 0 : 0), IsWindowEnabled(h));
}

void Paint(HWND h, HDC dc, TButtonData* b) {
  const DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
  const DWORD type = style & BS_TYPEMASK;
  // The painters change font, colours and background mode freely and may return early; the one
  // restore at the end undoes it all.
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(b->Font));
  SetBkMode(dc, TRANSPARENT);
  if (type == BS_OWNERDRAW)
    PaintOwnerDraw(h, dc, b, ODA_DRAWENTIRE);
  else if (type == BS_GROUPBOX)
    PaintGroupBox(h, dc, style);
  else if (IsCheckType(type) && !(style & BS_PUSHLIKE))
    PaintCheck(h, dc, b, style, type);
  else
    PaintPush(h, dc, b, style, type);
  RestoreDC(dc, saved);
}

// The automatic kinds change their own state before telling the parent.
void Click(HWND h, TButtonData* b) {
  const DWORD type = TypeOf(h);
  switch (type) {
    case BS_AUTOCHECKBOX:
      SendMessageA(h, BM_SETCHECK, (b->State & BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE: {
      // The cycle is unchecked, checked, indeterminate and back: 0, 1, 2, 0.
      const UINT c = b->State & 3;
      SendMessageA(h, BM_SETCHECK, c == BST_UNCHECKED ? BST_CHECKED : c == BST_CHECKED ? BST_INDETERMINATE
                                                                                        : BST_UNCHECKED, 0);
      break;
    }
    case BS_AUTORADIOBUTTON: {
      HWND parent = GetParent(h);
      if (parent) {
        // The group is a ring, so the walk ends on coming back to h, or on null. Only automatic
        // radio buttons are cleared; other controls in the group are passed over.
        for (HWND o = GetNextDlgGroupItem(parent, h, FALSE); o && o != h; o = GetNextDlgGroupItem(parent, o, FALSE)) {
          char name[16];
          if (GetClassNameA(o, name, sizeof name) && EqualsNoCase(name, WC_BUTTON) && TypeOf(o) == BS_AUTORADIOBUTTON)
            SendMessageA(o, BM_SETCHECK, BST_UNCHECKED, 0);
        }
      }
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      break;
    }
    // Other types keep their check state, and the parent sets it if it wants a change. The
    // notification comes last because the parent may destroy the button in it.
    default: break;
  }
  (void)NotifyParent(h, BN_CLICKED);
}

// Tells the dialog what kind of button this is, which decides whether it can take or give up the
// default frame and whether arrow keys treat it as a radio button.
LRESULT GetDlgCode(HWND h) {
  switch (TypeOf(h)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

// The flags are cleared before the capture is released, because the release sends
// WM_CAPTURECHANGED and that handler acts only while Tracking is set. Callers that need to know
// whether the button was pushed must read the bit first.
void EndTracking(HWND h, TButtonData* b) {
  b->Tracking = false;
  b->SpaceDown = false;
  SetPushed(h, b, false);
  if (GetCapture() == h) ReleaseCapture();
}

void FontChanged(HWND h, TButtonData*, bool redraw) {
  if (redraw) Redraw(h);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TButtonData* b = ControlData<TButtonData>(h);
  if (!b) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    b = CreateControlData<TButtonData>(h);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, b, &Paint, &FontChanged)) return *r;
  switch (msg) {
    case WM_NCDESTROY:
      // b is dead after this, so the case returns at once.
      FreeControlData<TButtonData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_NCHITTEST:
      // Lets the mouse through to the controls that a group box surrounds.
      if (TypeOf(h) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      Redraw(h);
      return r;
    }
    case WM_ENABLE:
      // Disabling in the middle of a press drops it without a click.
      if (!wParam) EndTracking(h, b);
      Redraw(h);
      return 0;
    case WM_GETDLGCODE:
      return GetDlgCode(h);
    case WM_SETFOCUS: {
      b->State |= BST_FOCUS;
      Redraw(h);
      HWND parent = GetParent(h);
      if (IsDialogWindow(parent)) NoteDialogFocus(parent, h);
      if (GetWindowLongPtrA(h, GWL_STYLE) & BS_NOTIFY) (void)NotifyParent(h, BN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      b->State &= ~BST_FOCUS;
      // Losing the focus cancels a press under way, so a later release does not click.
      if (b->SpaceDown || b->Tracking) EndTracking(h, b);
      Redraw(h);
      HWND parent = GetParent(h);
      HWND next = reinterpret_cast<HWND>(wParam);
      if (IsDialogWindow(parent) && next && IsChild(parent, next)) NoteDialogFocus(parent, next);
      if (GetWindowLongPtrA(h, GWL_STYLE) & BS_NOTIFY) (void)NotifyParent(h, BN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: {
      const DWORD type = TypeOf(h);
      if (type == BS_GROUPBOX) return 0;
      // These types report a double click as such. For the rest the second press is an ordinary
      // one, so a quick double click on a push button gives two clicks.
      if (msg == WM_LBUTTONDBLCLK &&
          (type == BS_OWNERDRAW || IsRadioType(type) || (GetWindowLongPtrA(h, GWL_STYLE) & BS_NOTIFY))) {
        (void)NotifyParent(h, BN_DOUBLECLICKED);
        return 0;
      }
      // Captured before the focus moves, so the later capture check can tell whether another
      // window took the mouse meanwhile.
      SetCapture(h);
      // Whoever hears of the focus moving may destroy the button.
      if (GetFocus() != h && (SetFocus(h), !Alive(h))) return 0;
      // A window the focus change opened took the mouse (a message shown on
      // leaving an edit): the press ended before it began.
      if (GetCapture() != h) return 0;
      b->Tracking = true;
      SetPushed(h, b, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->Tracking && GetCapture() == h) {
        RECT r;
        GetClientRect(h, &r);
        // Sliding off the button lets it up and sliding back presses it again, so at release the
        // pushed bit says whether the mouse is inside.
        SetPushed(h, b, RectHas(r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->Tracking) {
        // Read before EndTracking, which clears the bit.
        const bool inside = (b->State & BST_PUSHED) != 0;
        EndTracking(h, b);
        if (inside) Click(h, b);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture: the press ends with no click.
      if (b->Tracking && reinterpret_cast<HWND>(lParam) != h) {
        b->Tracking = false;
        SetPushed(h, b, false);
      }
      return 0;
    case WM_KEYDOWN:
      // Auto-repeat is ignored, so holding Space presses once and the click comes on release.
      if (wParam == VK_SPACE && !(lParam & KF_REPEAT_BIT) && TypeOf(h) != BS_GROUPBOX) {
        b->SpaceDown = true;
        SetPushed(h, b, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->SpaceDown) {
        const bool pushed = (b->State & BST_PUSHED) != 0;
        EndTracking(h, b);
        if (pushed) Click(h, b);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == ' ') return 0;
      break;
    case BM_GETCHECK:
      return IsCheckType(TypeOf(h)) ? LRESULT(b->State & 3) : 0;
    case BM_SETCHECK: {
      const DWORD type = TypeOf(h);
      if (!IsCheckType(type)) return 0;
      UINT c = UINT(wParam) & 3;
      // A two-state type cannot show the third state, so 2 is stored as 1.
      if (c == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) c = BST_CHECKED;
      if ((b->State & 3) != c) {
        // Replaces the check bits alone: 0x0D (focus, pushed, checked) set to unchecked becomes
        // 0x0C.
        b->State = (b->State & ~3u) | c;
        Redraw(h);
      }
      return 0;
    }
    case BM_GETSTATE:
      return LRESULT(b->State);
    case BM_SETSTATE:
      SetPushed(h, b, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      const DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
      // Only the low word, the button's own styles, is replaced. The high word holds window styles
      // such as visible and disabled, which must survive.
      SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR((style & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFF)));
      if (lParam) Redraw(h);
      return 0;
    }
    case BM_CLICK:
      if (!b->DontClick && IsWindowEnabled(h)) Click(h, b);
      return 0;
    case BM_SETDONTCLICK:
      b->DontClick = wParam != 0;
      return 0;
    case BM_GETIMAGE:
      return LRESULT(b->Image);
    case BM_SETIMAGE: {
      HANDLE old = b->Image;
      b->Image = reinterpret_cast<HANDLE>(lParam);
      Redraw(h);
      return LRESULT(old);
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all, and the two redraw styles repaint the
// whole button on a size change, as its contents are placed relative to its edges.
void RegisterButtonClass() {
  RegisterControlClass(WC_BUTTON, &ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, -1);
}
}  // namespace detail

// FALSE means only that the control is missing. A button that is not a check type ignores the
// message, and the answer is still TRUE.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  SendMessageA(b, BM_SETCHECK, check, 0);
  return TRUE;
}

// A missing control answers 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  return b ? UINT(SendMessageA(b, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends are included and missing ids are skipped: 101 to 103 with 102 leaves 0, 1, 0. A
// checkId outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id)
    if (HWND b = GetDlgItem(dialog, id)) SendMessageA(b, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

}  // namespace win
