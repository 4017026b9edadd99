// The extended-border window of a skinned form: see acBorderForm.h.
#include "skin/windows/acBorderForm.h"

#include <algorithm>

#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"

// Keeps a separate layered window that shows a skinned form's frame and shadow around the form
// itself, which lies in a hole cut into the window's region. The form is reached through either
// Provider or Dialog, and the Owner helpers hide which one it is. UpdateBorder has the owner paint
// its cached image, then shapes, places and shows the window from that image. Mouse input takes
// the other way: BorderWndProc drops or passes on what falls in the shadow, hit-tests the rest and
// sends it to the owner's window. Handlers called on either path may free this object, so
// TObjectWatch guards what follows them.
RTL_IMPLEMENT_CLASS(skin::TacBorderForm)

namespace skin {

using rtl::Integer;
using rtl::TMessage;

namespace {

win::LONG Style(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_STYLE); }
win::LONG ExStyle(win::HWND Wnd) { return win::GetWindowLongA(Wnd, win::GWL_EXSTYLE); }

// The 16-bit halves are sign-extended, since a monitor left of or above the primary one has
// negative coordinates: a low word of 0xFFF6 becomes -10, not 65526.
win::POINT MessagePoint(const TMessage& Message) {
  return win::POINT{int16_t(Message.LParam & 0xFFFF), int16_t((Message.LParam >> 16) & 0xFFFF)};
}

// A null component counts as one being destroyed, so callers need no test of their own before it.
bool Destroying(rtl::TComponent* C) { return !C || C->ComponentState().Contains(rtl::csDestroying); }

// SWP_NOSENDCHANGING keeps WM_WINDOWPOSCHANGING away from the window, so a move made with these
// flags never comes to Snap. WM_WINDOWPOSCHANGED still arrives.
constexpr win::UINT SWP_BORDER = win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING;  // 0x610

// The border window being put right behind its stay-on-top form from its
// own WM_WINDOWPOSCHANGED: every SetWindowPos is told, a change or not, so
// the placing's own news must not place it again.
const TacBorderForm* PlacingBehindOwner = nullptr;

}  // namespace

TacBorderForm::TacBorderForm(TsSkinProvider* Owner) : Provider(Owner), Dialog(nullptr) {}
TacBorderForm::TacBorderForm(TacBorderOwner* Owner) : Provider(nullptr), Dialog(Owner) {}

// The owner's button animations are stopped while the border window still exists; only then is the
// window taken down.
void TacBorderForm::Destruct() {
  if (Provider)
    Provider->StopButtonAnimations();
  else if (Dialog)
    Dialog->BorderOwnerStopAnimations();
  DestroyBorderWindow();
  rtl::TPersistent::Destruct();
}

// ---------------------------------------------------------------- the owner

win::HWND TacBorderForm::OwnerHandle() {
  // Null while the form has no window yet. Callers must be ready for that, as UpdateBorder and
  // BorderHitTest are.
  if (Provider) return Provider->HostForm && Provider->HostForm->HandleAllocated() ? Provider->HostForm->Handle() : nullptr;
  return Dialog ? Dialog->BorderOwnerHandle() : nullptr;
}

Integer TacBorderForm::OwnerCaptionHeight(bool Extended) {
  if (Provider) return Provider->CaptionHeight(Extended);
  return Dialog ? Dialog->BorderOwnerCaptionHeight(Extended) : 0;
}

// A dialog owner has no menu line, so in BorderHitTest its menu band adds nothing below the
// caption.
Integer TacBorderForm::OwnerMenuHeight() { return Provider ? Provider->MenuItemHeight() : 0; }

uint32_t TacBorderForm::OwnerFormState() {
  if (Provider) return Provider->StateFlags;
  return Dialog ? Dialog->BorderOwnerState() : 0;
}

bool TacBorderForm::OwnerZoomed() {
  const win::HWND owner = OwnerHandle();
  return owner && win::IsZoomed(owner);
}

bool TacBorderForm::OwnerIconic() {
  const win::HWND owner = OwnerHandle();
  return owner && win::IsIconic(owner);
}

gui::TBitmap* TacBorderForm::Image() { return CommonData ? CommonData->CacheBitmap : nullptr; }

void TacBorderForm::SetHotButton(Integer Code) {
  if (Provider)
    Provider->SetHotButton(Code, true);
  else if (Dialog)
    Dialog->BorderOwnerSetHotButton(Code);
}

// ---------------------------------------------------------------- geometry

win::RECT TacBorderForm::ShadowSize() {
  // Without a skin manager all four sides are 0, and the geometry below works as for a window with
  // no shadow.
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  return manager ? manager->FormShadowSize : win::RECT{};
}

namespace {
Integer SkinBorderWidth(TsCommonData* Data) {
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  return manager && manager->SkinData ? manager->SkinData->BorderWidth : 0;
}
Integer SkinTitleHeight(TsCommonData* Data) {
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  return manager && manager->SkinData ? manager->SkinData->TitleHeight : 0;
}
// The owner window's own frame, as the system draws it.
Integer SystemFrame(win::HWND Wnd) {
  // The sizing style is tested first because a sizable window normally carries WS_BORDER too and
  // would otherwise get the thinner dialog frame.
  if (!Wnd) return 0;
  const win::LONG style = Style(Wnd);
  if (style & win::WS_THICKFRAME) return win::GetSystemMetrics(win::SM_CXFRAME);
  if (style & win::WS_BORDER) return win::GetSystemMetrics(win::SM_CXDLGFRAME);
  return 0;
}
}  // namespace

// How far the border window starts left of the owner window. With a skin border of 4, a left
// shadow of 10 and a system frame of 8 it is 4 + 10 - 8 = 6, and UpdateBorder subtracts that from
// the owner's left edge.
Integer TacBorderForm::LeftOffset() {
  return SkinBorderWidth(CommonData) + ShadowSize().left - SystemFrame(OwnerHandle());
}

// The same for the top, with the skin's title in place of the system caption: shadow 10, title 30,
// frame 8 and caption 22 give 10 + 30 - 8 - 22 = 10. An owner with no caption gets no skin title
// either, so only shadow less frame remains.
Integer TacBorderForm::TopHeightDelta() {
  const Integer plain = OwnerCaptionHeight(false);
  return ShadowSize().top + (plain != 0 ? SkinTitleHeight(CommonData) : 0) - SystemFrame(OwnerHandle()) - plain;
}

win::POINT TacBorderForm::OwnerOffset() {
  const Integer y = Provider && Provider->SystemTitleHeight ? ShadowSize().top + Provider->BorderFormTopOffset() + 4
                                                            : TopHeightDelta();
  return win::POINT{int(LeftOffset()), int(y)};
}

// ---------------------------------------------------------------- the window

void TacBorderForm::CreateBorderWindow() {
  // Calling it again is harmless while a window exists. AForm is set as the last step, so other
  // methods never see a half-prepared window, and the owned pointer frees the form should a step
  // before that throw.
  if (AForm) return;
  auto form = rtl::TOwnedPtr<gui::TForm>(rtl::Create<gui::TForm>(nullptr, gui::CreateNew));
  form->SetTag(-98);
  form->SetBorderStyle(gui::bsNone);
  form->SetControlStyle(form->ControlStyle() - gui::TControlStyle{gui::csCaptureMouse});
  const win::HWND wnd = form->Handle();
  // Replaces the whole extended style. WS_EX_LAYERED is what UpdateLayeredWindow requires,
  // WS_EX_NOACTIVATE keeps a click from activating the frame instead of the form, and
  // WS_EX_TOOLWINDOW keeps it off the taskbar.
  win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::LONG(win::WS_EX_NOACTIVATE | win::WS_EX_LAYERED | win::WS_EX_TOOLWINDOW));
  // For a top-level window this sets the owner window, not a parent. The call returns the previous
  // owner, which DetachWindow puts back.
  ParentHandle = reinterpret_cast<win::HWND>(
      win::SetWindowLongPtrA(wnd, win::GWLP_HWNDPARENT, reinterpret_cast<win::LONG_PTR>(OwnerHandle())));
  // The form's own procedure must be saved before it is replaced: BorderWndProc hands on to it
  // whatever it does not handle itself.
  FSavedProc = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(this, &TacBorderForm::BorderWndProc));
  AForm = form.release();
}

void TacBorderForm::DestroyBorderWindow() {
  // AForm is cleared and the saved procedure restored before the form is freed, so messages sent
  // during its destruction no longer reach BorderWndProc, and code run by them finds no border
  // window.
  if (!AForm) return;
  gui::TForm* form = AForm;
  AForm = nullptr;
  form->SetWindowProc(FSavedProc);
  form->Free();
}

gui::TForm* TacBorderForm::DetachWindow() {
  // Gives the window away: the caller owns the returned form, and this object makes a new one at
  // the next update. The form leaves with its own window procedure, so it no longer depends on
  // this object.
  if (!AForm) CreateBorderWindow();
  gui::TForm* form = AForm;
  AForm = nullptr;
  if (!form) return nullptr;
  // Left to itself, it outlives the owner window.
  win::SetWindowLongPtrA(form->Handle(), win::GWLP_HWNDPARENT, reinterpret_cast<win::LONG_PTR>(ParentHandle));
  form->SetWindowProc(FSavedProc);
  return form;
}

// The part of the border window left open for the owner's client area, in the border window's own
// coordinates. The caller must delete the region. With neither kind of owner it is empty.
win::HRGN TacBorderForm::ClientHoleRegion(Integer NewWidth, Integer NewHeight) {
  win::RECT r{};
  if (Provider) {
    TsSkinProvider* p = Provider;
    const win::HWND wnd = OwnerHandle();
    Integer cw = GetClientWidth(wnd), ch = GetClientHeight(wnd);
    // Shown skin scroll bars are added to the client size, so that the frame does not cover them.
    if (p->ScrollAdapter && p->ScrollAdapter->VBar && p->ScrollAdapter->VBar->Shown)
      cw += win::GetSystemMetrics(win::SM_CXVSCROLL);
    if (p->ScrollAdapter && p->ScrollAdapter->HBar && p->ScrollAdapter->HBar->Shown)
      ch += win::GetSystemMetrics(win::SM_CYHSCROLL);
    r.left = p->OffsetX();
    // Only the top moves up by the menu lines; the bottom is still counted from OffsetY. With an
    // OffsetY of 60, one menu line of 20 and a client height of 300, the hole runs from 40 to 360.
    r.top = p->OffsetY() - p->MenuLineCount() * p->MenuItemHeight();
    Integer right = r.left + cw, bottom = p->OffsetY() + ch;
    if ((p->StateFlags & sfSizing) && !p->HostForm->FormState().Contains(gui::fsShowing)) {
      // A size change in progress: the hole follows the smaller of the old
      // and the new client size, so no part of the border shows through.
      gui::TSizeConstraints* limits = p->HostForm->Constraints();
      // While growing, say from 500 to 600, the old width of 500 is used. Otherwise the coming
      // change is applied: a client width of 500 with the form going from 520 to 480 gives 500 +
      // 480 - 520 = 460. A new width not above the form's minimum is ignored, as the form would
      // not take it. The height follows the same steps.
      if (p->PrevClientRect.right < cw)
        right = r.left + p->PrevClientRect.right;
      else if (NewWidth > 0 && limits->MinWidth() < NewWidth)
        right = r.left + cw + NewWidth - p->HostForm->Width();
      if (p->PrevClientRect.bottom < ch)
        bottom = p->OffsetY() + p->PrevClientRect.bottom;
      else if (NewHeight > 0 && limits->MinHeight() < NewHeight)
        bottom = p->OffsetY() + ch + NewHeight - p->HostForm->Height();
    }
    r.right = right;
    r.bottom = bottom;
  } else if (Dialog) {
    Dialog->BorderOwnerClientHole(r);
  }
  return win::CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

// The shape of the border window for its present size, or for a new size given as positive
// numbers. The caller owns the region until SetWindowRgn takes it over. Null means that no
// clipping is wanted.
win::HRGN TacBorderForm::MakeRegion(Integer NewWidth, Integer NewHeight) {
  if (!AForm) return nullptr;
  const Integer w = NewWidth > 0 ? NewWidth : AForm->Width();
  const Integer h = NewHeight > 0 ? NewHeight : AForm->Height();
  const win::RECT s = ShadowSize();
  win::HRGN region = nullptr;
  if (OwnerZoomed()) {
    // A maximized owner shows neither shadow nor outer frame.
    Integer f = SkinBorderWidth(CommonData);
    if (f == 0) f = SystemFrame(OwnerHandle());
    // With a width of 1000, a frame of 4 and side shadows of 10, the visible part runs from 14 to
    // 986.
    region = win::CreateRectRgn(f + s.left, s.top + 4, w - f - s.right, h - f - s.bottom);
  }
  // In these states no hole is cut. For the cover, minimize and move blend states UpdateBorder
  // copies the form's picture into the image, and a hole would cut that picture out.
  if (OwnerFormState() & (sfSkinChangeCover | sfMinimizing | sfMoveBlend | sfHideImage)) return region;
  if (!region) region = win::CreateRectRgn(0, 0, w, h);
  win::HRGN hole = ClientHoleRegion(NewWidth, NewHeight);
  // XOR removes the hole only where it lies inside the region; a part reaching outside would be
  // added instead. The hole must therefore stay within the window's bounds.
  win::CombineRgn(region, region, hole, win::RGN_XOR);
  win::DeleteObject(hole);
  return region;
}

// Brings the border window in line with the owner: repaints the image if it is stale, then sets
// size, shape, content and place in the Z order. False means that painting was broken off or this
// object is gone, and the caller must stop. True also answers for a skipped update, so it does not
// prove that anything was drawn.
bool TacBorderForm::UpdateBorder(bool Repaint, Integer Alpha) {
  // Painting, sizing and placing below can lead back here through the owner's messages; the nested
  // call ends at once.
  if (Showing) return true;
  const win::HWND owner = OwnerHandle();
  win::RECT ownerRect{};
  if (!owner || !win::GetWindowRect(owner, &ownerRect) || !CommonData || CommonData->PrintDC) return true;
  win::HWND after = nullptr;
  if (Provider) {
    TsSkinProvider* p = Provider;
    if ((p->SkinData()->SkinState & ssUpdating) || p->IsChangingSkin() || CommonData->Updating ||
        !p->DrawNonClientArea())
      return true;
    if (Destroying(p) || Destroying(p->HostForm)) {
      p->UpdateExtBorders(false);  // frees this object: nothing may follow
      return true;
    }
    // A minimized form shows nothing on this display, so neither does its
    // border, unless the minimize animation holds it.
    const bool iconic = win::IsIconic(owner) && !(p->StateFlags & (sfMinimizing | sfRestoring));
    if (iconic || (!win::IsWindowVisible(owner) && (p->StateFlags == 0 || p->StateFlags == sfActivating))) {
      DestroyBorderWindow();
      // The next window starts with no content, so the image is marked stale and gets painted
      // again when the form comes back.
      CommonData->BgChanged = true;
      return true;
    }
    // Passing the owner as the window to insert after puts the border directly behind it. For a
    // dialog `after` stays null here and is settled further down.
    after = ExStyle(owner) & win::WS_EX_TOPMOST ? win::HWND_TOPMOST : owner;
  } else if (!win::IsWindowVisible(owner)) {
    return true;
  }
  if (!AForm) CreateBorderWindow();
  Showing = true;
  // The form image's painting may free the form, its provider and this
  // border with it: nothing is touched after that.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally done([this, &alive] {
    if (alive.Alive()) Showing = false;
  });
  if (after == win::HWND_TOPMOST) {
    // A topmost owner goes to the top of its band first. It hears of that
    // (a change or not) and has its border updated, which this update,
    // under way, holds off; its handlers may free it and this border.
    win::SetWindowPos(owner, win::HWND_TOPMOST, 0, 0, 0, 0, win::SWP_NOSIZE | win::SWP_NOMOVE | SWP_BORDER);
    if (!alive.Alive()) return false;
  }

  // The form's painting (its OnPaint, its menu items' drawing) may also
  // turn extended borders off, freeing this border alone.
  const auto repaintOwner = [this, &alive] {
    if (Provider) return Provider->PaintFormCache() && alive.Alive();
    if (Dialog) Dialog->BorderOwnerRepaint();
    return alive.Alive();
  };
  // In these states the border window stands in for the whole form, so the form's picture is
  // copied into the image even when the frame itself needed no painting.
  if (OwnerFormState() & (sfSkinChangeCover | sfMinimizing | sfMoveBlend)) {
    if (CommonData->BgChanged) {
      Repaint = true;
      if (!repaintOwner()) return false;
    }
    if (Provider && (!CopyFormImage(Image(), Provider) || !alive.Alive())) return false;
  } else if (CommonData->BgChanged) {
    Repaint = true;
    if (!repaintOwner()) return false;
  }
  gui::TBitmap* image = Image();
  // Asked again after painting, because the owner's handlers may have dropped the image or the
  // border window.
  if (!image || image->Width() == 0 || !AForm) return true;

  const win::POINT offset = OwnerOffset();
  const Integer x = offset.x, y = offset.y;
  // Normally the border goes behind the owner. While the owner is minimized or being sized it goes
  // behind the window that precedes the owner, which is directly above the owner, or to the top if
  // nothing precedes it. A topmost placing chosen earlier is kept.
  if (!after || ((OwnerIconic() || (OwnerFormState() & sfSizing)) && after == owner)) {
    const win::HWND above = win::GetWindow(owner, win::GW_HWNDPREV);
    after = OwnerIconic() || (OwnerFormState() & sfSizing) ? (above ? above : win::HWND_TOP) : owner;
  }
  const win::HWND wnd = AForm->Handle();
  // The image sets the window's size, so a difference here forces the full update even without a
  // repaint.
  const bool resized = image->Width() != GetWindowWidth(wnd) || image->Height() != GetWindowHeight(wnd);
  win::UINT flags = Repaint || resized ? SWP_BORDER : SWP_BORDER | win::SWP_NOSIZE;
  if (!Repaint) flags |= win::SWP_NOREDRAW;
  win::POINT pos{ownerRect.left - x, ownerRect.top - y};

  // While PassShadowMouse runs, the window has a one-pixel hole under the mouse. Setting the
  // region here would close it, so during that time the window is only moved and reordered.
  if (LayeredWindowsAvailable() && (Repaint || resized) && !InMouseMessage) {
    // The form's own blend value takes precedence over the caller's Alpha, so frame and form fade
    // alike.
    if (Provider && Provider->HostForm->AlphaBlend()) Alpha = Provider->HostForm->AlphaBlendValue();
    if (resized) {
      // The border window's sizing is heard by its hooks: they may free it.
      AForm->SetBounds(pos.x, pos.y, image->Width(), image->Height());
      if (!alive.Alive()) return false;
    }
    // MakeRegion reads the window's current size, so it must come after SetBounds. From here on
    // the system owns the region.
    win::SetWindowRgn(wnd, MakeRegion(), win::FALSE);
    win::SIZE size{image->Width(), image->Height()};
    win::POINT origin{0, 0};
    // The constant alpha is applied on top of each pixel's own alpha, which is what makes the
    // shadow soft. Without the clamp the cast to a byte would wrap: 256 would turn into 0 and hide
    // the frame.
    win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, win::BYTE(std::clamp<Integer>(Alpha, 0, 255)), win::AC_SRC_ALPHA};
    win::HDC screen = win::GetDC(nullptr);
    UpdateLayeredWindowProc(wnd, screen, &pos, &size, image->Canvas()->Handle(), &origin, 0, &blend, win::ULW_ALPHA);
    win::ReleaseDC(nullptr, screen);
    if (win::IsWindowVisible(wnd)) {
      win::SetWindowPos(wnd, after, 0, 0, 0, 0, flags | win::SWP_NOSIZE | win::SWP_NOMOVE);
    } else {
      // Shown without disturbing the owner: with alpha 0 the owner is not
      // to be repainted on its account.
      const win::LONG style = Style(owner);
      if (Alpha == 0) win::SetWindowLongA(owner, win::GWL_STYLE, style & ~win::LONG(win::WS_VISIBLE));
      win::SetWindowPos(wnd, after, 0, 0, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW |
                            win::SWP_NOOWNERZORDER);
      if (Alpha == 0) win::SetWindowLongA(owner, win::GWL_STYLE, style);
    }
  } else {
    win::SetWindowPos(wnd, after, pos.x, pos.y, 0, 0, flags | win::SWP_NOSIZE);
  }
  return true;
}

// ---------------------------------------------------------------- hit testing

Integer TacBorderForm::TitleButtonAt(const win::POINT& P) {
  // Returns a running number, not a hit code, and 0 for no button. Only system buttons that are
  // shown are counted, so minimize is 3 beside a maximize button and 2 without one. If the close
  // button is hidden, none of the system buttons is counted or tested.
  if (!Provider) return Dialog ? Dialog->BorderOwnerTitleButtonAt(P) : 0;
  TsSkinProvider* p = Provider;
  Integer n = 0;
  if (p->VisibleClose()) {
    n = 1;
    if (win::PtInRect(&p->CloseBtn.Rect, P)) return 1;
    if (p->VisibleMax()) {
      ++n;
      if (win::PtInRect(&p->MaximizeBtn.Rect, P)) return n;
    }
    if (p->VisibleMin()) {
      ++n;
      if (win::PtInRect(&p->MinimizeBtn.Rect, P)) return n;
    }
    if (p->HostForm->BorderIcons().Contains(gui::biHelp)) {
      ++n;
      if (win::PtInRect(&p->HelpBtn.Rect, P)) return n;
    }
  }
  Integer found = 0;
  // The form's extra buttons are numbered after the system ones, and a hidden one still uses up
  // its number. With close, maximize and minimize shown, the second extra button is 5. Where two
  // overlap, the later one wins.
  for (Integer i = 0; i < p->TitleButtons()->Count(); ++i) {
    ++n;
    TsTitleButton* button = p->TitleButtons()->Items(i);
    if (button->Visible() && win::PtInRect(&button->Data.Rect, P)) found = n;
  }
  return found;
}

// Expects screen coordinates in LParam and returns a hit code, or -1 if nothing was hit. The zones
// are tried in order: title buttons, sizing edges, caption, menu line, size grip. It also sets the
// hot button on the way, so it is more than a query.
Integer TacBorderForm::BorderHitTest(TMessage& Message) {
  const win::HWND owner = OwnerHandle();
  if (!owner || !AForm) return -1;
  if (Provider && Provider->OnExtHitTest()) {
    Message.Result = 0;
    // The handler may free the form, its provider and this border form.
    const rtl::TObjectWatch alive(this);
    Provider->OnExtHitTest()(Message);
    // A result set by the handler is final, and it is returned before the check that this object
    // still exists. Callers must therefore watch the object themselves.
    if (Message.Result != 0) return Integer(Message.Result);
    if (!alive.Alive()) return -1;
  }
  // A disabled owner, for instance one behind a modal dialog, answers no hit at all.
  if (!win::IsWindowEnabled(owner)) return -1;
  const win::POINT screen = MessagePoint(Message);
  win::RECT wr{};
  win::GetWindowRect(AForm->Handle(), &wr);
  const win::POINT p{screen.x - wr.left, screen.y - wr.top};
  const bool iconic = OwnerIconic();
  Integer result = -1;

  // The title buttons.
  if (const Integer at = TitleButtonAt(p); at > 0) {
    if (Provider) {
      // Code 0 means the button gives no hit in this state; the point is then tried as edge or
      // caption.
      if (const Integer code = Provider->TitleButtonCode(at, iconic); code != 0) result = code;
    } else {
      result = at;
    }
    if (result != -1) {
      SetHotButton(result);
      return result;
    }
  }

  // The sizing edges.
  const win::RECT s = ShadowSize();
  const Integer W = wr.right - wr.left, H = wr.bottom - wr.top;
  // Edges are measured from the visible frame, inside the shadow. With a size of 800 by 600,
  // shadows of 10 and a frame of 8, the bottom edge covers y from 582 to 590.
  if (!OwnerZoomed() && (Style(owner) & win::WS_THICKFRAME)) {
    const Integer f = SystemFrame(owner);
    Integer code = 0;
    if (p.y >= s.top && p.y <= s.top + 4) code = win::HTTOP;
    if (p.y >= H - f - s.bottom && p.y <= H - s.bottom) code = win::HTBOTTOM;
    // The sides come after top and bottom because they turn an edge found so far into a corner: in
    // the example above, the point (14, 585) is first HTBOTTOM and then HTBOTTOMLEFT.
    if (p.x >= s.left && p.x <= s.left + f)
      code = code == win::HTTOP ? win::HTTOPLEFT : code == win::HTBOTTOM ? win::HTBOTTOMLEFT : win::HTLEFT;
    else if (p.x >= W - f - s.right && p.x <= W - s.right)
      code = code == win::HTTOP ? win::HTTOPRIGHT : code == win::HTBOTTOM ? win::HTBOTTOMRIGHT : win::HTRIGHT;
    if (code != 0) {
      SetHotButton(0);
      return code;
    }
  }

  // The caption and the menu line.
  SetHotButton(0);
  const Integer caption = OwnerCaptionHeight(true);
  if (p.y >= 0 && p.y <= caption + s.top) {
    win::RECT icon{};
    if (Provider)
      Provider->TitleIconRect(icon);
    else if (Dialog)
      Dialog->BorderOwnerIconRect(icon);
    return win::PtInRect(&icon, p) ? win::HTSYSMENU : win::HTCAPTION;
  }
  if (p.y <= caption + s.top + OwnerMenuHeight()) return win::HTMENU;

  // The size grip.
  if (Provider) {
    TsSkinProvider* pr = Provider;
    TsSkinManager* manager = CommonData->SkinManager();
    // The grip counts when it is shown by itself, or when the mouse is in the corner where both
    // skin scroll bars meet. That corner is compared in the owner window's coordinates, while the
    // grip's position is compared in the border window's.
    bool zone = pr->GripVisible();
    if (!zone && pr->ScrollAdapter && pr->ScrollAdapter->HBar && pr->ScrollAdapter->VBar &&
        pr->ScrollAdapter->HBar->Shown && pr->ScrollAdapter->VBar->Shown) {
      win::RECT h = pr->ScrollAdapter->GetHorzBarRect(), v = pr->ScrollAdapter->GetVertBarRect(), w{};
      win::GetWindowRect(owner, &w);
      const win::RECT corner{h.right - w.left, h.top - w.top, v.right - w.left, h.bottom - w.top};
      const win::POINT q{screen.x - w.left, screen.y - w.top};
      zone = win::PtInRect(&corner, q) != 0;
    }
    if (zone && manager) {
      const Integer grip = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "GRIPIMAGE");
      if (manager->IsValidMaskIndex(grip)) {
        win::POINT g{};
        pr->GripPosition(grip, g);
        if (p.x > g.x && p.y > g.y) result = win::HTBOTTOMRIGHT;
      }
    }
  }
  SetHotButton(result == -1 ? 0 : result);
  return result;
}

// Tells whether a mouse message falls on the shadow, which must not act as part of the form. A
// maximized owner or an inactive skin has no shadow area. A hit also clears the hot button.
bool TacBorderForm::InShadow(const TMessage& Message) {
  if (!AForm || !CommonData || !CommonData->SkinManager() || !CommonData->SkinManager()->Active() || OwnerZoomed())
    return false;
  win::POINT p = MessagePoint(Message);
  // WM_MOUSEMOVE already carries client coordinates, which for this frameless window equal window
  // coordinates. The nonclient messages carry screen coordinates and are converted.
  if (Message.Msg != win::WM_MOUSEMOVE) {
    win::RECT wr{};
    win::GetWindowRect(AForm->Handle(), &wr);
    p.x -= wr.left;
    p.y -= wr.top;
  }
  const win::RECT s = ShadowSize();
  // The right and bottom limits belong to the shadow: with a width of 800 and a right shadow of
  // 10, x = 790 is outside and 789 is still frame.
  const bool outside = p.x < s.left || p.y < s.top || p.x >= AForm->Width() - s.right || p.y >= AForm->Height() - s.bottom;
  if (outside) SetHotButton(0);
  return outside;
}

// WM_SETCURSOR carries no position, so a hit test is made up from the cursor's current place. True
// means that the message is finished.
bool TacBorderForm::SetBorderCursor(TMessage& Message) {
  win::POINT cursor{};
  win::GetCursorPos(&cursor);
  TMessage hit{win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(cursor.x), win::WORD(cursor.y)), 0};
  TMessage probe{win::WM_NCHITTEST, 0, hit.LParam, 0};
  if (InShadow(probe)) return false;
  const rtl::TObjectWatch alive(this);
  const Integer code = BorderHitTest(hit);
  // Freed by the hit-test handler: the cursor is nobody's to set.
  if (!alive.Alive()) {
    Message.Result = 1;
    return true;
  }
  // The window answers WM_NCHITTEST with a plain HTOBJECT, so the real code is put into the
  // message here. When this returns false, the saved procedure picks its cursor by that code.
  Message.LParam = win::MAKELPARAM(win::WORD(int16_t(code)), win::HIWORD(win::DWORD(Message.LParam)));
  const char* name = nullptr;
  switch (code) {
    case win::HTCAPTION:
    case win::HTMENU: name = win::IDC_ARROW; break;
    case win::HTLEFT:
    case win::HTRIGHT: name = win::IDC_SIZEWE; break;
    case win::HTTOP:
    case win::HTBOTTOM: name = win::IDC_SIZENS; break;
    case win::HTTOPLEFT:
    case win::HTBOTTOMRIGHT: name = win::IDC_SIZENWSE; break;
    case win::HTTOPRIGHT:
    case win::HTBOTTOMLEFT: name = win::IDC_SIZENESW; break;
    default: return false;
  }
  win::SetCursor(win::LoadCursorA(nullptr, name));
  Message.Result = 1;
  return true;
}

// ---------------------------------------------------------------- the window procedure

void TacBorderForm::SnapPosition(Integer& X, Integer& Y) {
  TsSkinProvider* p = Provider;
  if (!p || !AForm) return;
  const win::RECT r = MonitorWorkArea(p->HostForm);
  const win::RECT s = ShadowSize();
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  const Integer align = manager && manager->SkinData ? manager->SkinData->AlignOffset : 0;
  // The distances leave the shadow out, so the visible frame and not the transparent rim is lined
  // up with the work area. For a width of 800, a right shadow of 10 and no skin offset, the right
  // side is taken at 790.
  SnapCoordinate(X, r.right, p->SnapBuffer(), AForm->Width() + align - s.right);
  SnapCoordinate(Y, r.bottom, p->SnapBuffer(), AForm->Height() + align - s.bottom);
  SnapCoordinate(X, r.left, p->SnapBuffer(), s.left - align);
  SnapCoordinate(Y, r.top, p->SnapBuffer(), s.top - align);
}

void TacBorderForm::Snap(win::WINDOWPOS& Pos) {
  TsSkinProvider* p = Provider;
  // A maximized owner, a change that does not move the window and a move to exactly (0, 0) are
  // left as they are. Otherwise the pending position is changed in place, before the system
  // applies it.
  if (!p || !p->ScreenSnap() || OwnerZoomed() || (Pos.flags & win::SWP_NOMOVE) || (Pos.x == 0 && Pos.y == 0)) return;
  Integer x = Pos.x, y = Pos.y;
  SnapPosition(x, y);
  Pos.x = int(x);
  Pos.y = int(y);
}

void TacBorderForm::PassShadowMouse(TMessage& Message) {
  // A pixel hole under the mouse lets the window below have the message.
  InMouseMessage = true;
  // The window below may free the form, its provider and this border form.
  rtl::TFinally done([this, provided = Provider != nullptr, alive = rtl::TObjectWatch(Provider)] {
    // The border form goes with its provider, so the flag is touched only if the provider
    // survived. A dialog owner has no provider to watch, and there the flag is reset in any case.
    if (!provided || alive.Alive()) InMouseMessage = false;
  });
  const win::HWND wnd = AForm->Handle();
  const win::POINT local = MessagePoint(Message);
  win::HRGN region = MakeRegion();
  if (!region) region = win::CreateRectRgn(0, 0, AForm->Width(), AForm->Height());
  win::HRGN dot = win::CreateRectRgn(local.x, local.y, local.x + 1, local.y + 1);
  win::CombineRgn(region, region, dot, win::RGN_XOR);
  win::DeleteObject(dot);
  // SetWindowRgn takes the region over, so it is deleted only on the path that does not set it.
  // For a modal form the window keeps its shape.
  if (Provider && Provider->HostForm->FormState().Contains(gui::fsModal))
    win::DeleteObject(region);
  else
    win::SetWindowRgn(wnd, region, win::FALSE);
  win::POINT screen = local;
  win::ClientToScreen(wnd, &screen);
  const win::HWND under = win::WindowFromPoint(screen);
  // If the point still leads to this window or to its owner, there is nobody else to pass the
  // message to.
  if (!under || under == wnd || under == OwnerHandle()) return;
  win::LPARAM lParam = Message.LParam;
  // A mouse move is converted to the receiving window's coordinates, counted from its window
  // rectangle; other messages go on with their LParam unchanged.
  if (Message.Msg == win::WM_MOUSEMOVE) {
    win::RECT r{};
    win::GetWindowRect(under, &r);
    lParam = win::MAKELPARAM(win::WORD(screen.x - r.left), win::WORD(screen.y - r.top));
  }
  win::SendMessageA(under, Message.Msg, Message.WParam, lParam);
}

void TacBorderForm::DoubleClick(TMessage& Message) {
  TsSkinProvider* p = Provider;
  // A border resize still under way is ended at the mouse position before the double click itself
  // is looked at.
  if (p && p->ResizeMode() == rmBorder && ResizeActive) {
    const win::POINT at = MessagePoint(Message);
    const bool alive = p->EndResizeFrame(at.x, at.y);
    win::ReleaseCapture();
    ResizeActive = false;
    if (!alive) return;  // this border form went with the provider
  }
  const rtl::TObjectWatch self(this);
  const Integer code = BorderHitTest(Message);
  if (!self.Alive()) return;  // the hit-test handler freed the form
  if (IsTitleButtonHitCode(code)) {
    // A quick second press on a title button is a press, handled by the
    // owner as the first one was.
    win::SendMessageA(OwnerHandle(), win::WM_NCLBUTTONDOWN, win::WPARAM(-1), Message.LParam);
    return;
  }
  Message.WParam = win::WPARAM(code);
  if (!p) {
    // A dialog acts on a double click of its own frame.
    if (Dialog) win::SendMessageA(OwnerHandle(), win::WM_NCLBUTTONDBLCLK, win::WPARAM(code), Message.LParam);
    return;
  }
  const win::HWND owner = OwnerHandle();
  gui::TCustomForm* form = p->HostForm;
  // The form's handlers may free it, its provider and this border form.
  const rtl::TObjectWatch alive(p);
  switch (code) {
    case win::HTCAPTION: {
      const bool iconic = win::IsIconic(owner);
      // A double click on the caption maximizes, or restores a maximized or minimized form. If the
      // form may not do so, a minimized one is still restored.
      if ((p->VisibleClose() && (p->EnabledMax() || p->EnabledRestore())) || (form->BorderStyle() == gui::bsNone && iconic)) {
        win::SendMessageA(owner, win::WM_SYSCOMMAND, win::IsZoomed(owner) || iconic ? win::SC_RESTORE : win::SC_MAXIMIZE, 0);
        if (alive.Alive() && p->SkinnedSysMenu) p->SkinnedSysMenu->UpdateItems(false);
      } else if (iconic) {
        win::SendMessageA(owner, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
      }
      Message.WParam = 0;
      return;
    }
    case win::HTSYSMENU:
      win::SendMessageA(owner, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
      return;
    default:
      break;
  }
  // Stretching by a double click on an edge is kept for sizable forms.
  if (form->BorderStyle() != gui::bsSizeable) return;
  const win::RECT work = MonitorWorkArea(form);
  const Integer side = p->BorderFormSideOffset();
  if (code == win::HTLEFT || code == win::HTRIGHT) {
    // Stretched to the work area's width, and back again.
    if (p->StateFlags & sfStretchedH) {
      // StretchSaved is not used as a rectangle: left and right hold the form's Left and Width,
      // top and bottom its Top and Height. The flag is changed only after SetBounds, once the
      // provider is known to have survived.
      form->SetBounds(p->StretchSaved.left, form->Top(), p->StretchSaved.right, form->Height());
      if (alive.Alive()) p->StateFlags &= ~sfStretchedH;
    } else {
      p->StretchSaved.left = form->Left();
      p->StretchSaved.right = form->Width();
      form->SetBounds(work.left + side, form->Top(), work.right - work.left - 2 * side, form->Height());
      if (alive.Alive()) p->StateFlags |= sfStretchedH;
    }
  } else if (code == win::HTTOP || code == win::HTBOTTOM) {
    if (p->StateFlags & sfStretchedV) {
      form->SetBounds(form->Left(), p->StretchSaved.top, form->Width(), p->StretchSaved.bottom);
      if (alive.Alive()) p->StateFlags &= ~sfStretchedV;
    } else {
      p->StretchSaved.top = form->Top();
      p->StretchSaved.bottom = form->Height();
      const Integer top = work.top + p->BorderFormTopOffset();
      // The top offset and the side offset keep the frame inside the work area: for a work area
      // from 0 to 1040, a top offset of 6 and a side offset of 5, the form starts at 6 and is 1029
      // high, ending at 1035.
      form->SetBounds(form->Left(), top, form->Width(), work.bottom - side - top);
      if (alive.Alive()) p->StateFlags |= sfStretchedV;
    }
  }
}

void TacBorderForm::BorderWndProc(TMessage& Message) {
  const win::HWND owner = OwnerHandle();
  switch (Message.Msg) {
    // Nothing is painted through messages, since the window's content comes from
    // UpdateLayeredWindow alone.
    case win::WM_ERASEBKGND:
    case win::WM_NCPAINT:
      return;
    case win::CM_RELEASE:
    case win::CM_RECREATEWND:
      // The border window is made, remade and freed by this object alone:
      // a form's own request to free or remake itself does not reach it.
      return;
    case win::WM_SETCURSOR:
      if (!SetBorderCursor(Message)) FSavedProc(Message);
      return;
    case win::WM_MOUSEACTIVATE:
      // The border window never takes the activation; the owner is brought to the foreground in
      // its place, unless it is disabled.
      Message.Result = win::MA_NOACTIVATE;
      if (owner && win::IsWindowEnabled(owner) && (!Provider || Provider->HostForm->Enabled()))
        win::SetForegroundWindow(owner);
      return;
    // During a blended move the position is snapped before the system applies it.
    case win::WM_WINDOWPOSCHANGING:
      if (Provider && (Provider->StateFlags & sfMoveBlend) && Message.LParam)
        Snap(*reinterpret_cast<win::WINDOWPOS*>(Message.LParam));
      FSavedProc(Message);
      return;
    case win::WM_WINDOWPOSCHANGED:
      if (Provider) Provider->StopButtonAnimations();
      else if (Dialog) Dialog->BorderOwnerStopAnimations();
      FSavedProc(Message);
      if (Provider && AForm && PlacingBehindOwner != this && !Destroying(Provider) &&
          !Destroying(Provider->HostForm) && Provider->HostForm->FormStyle() == gui::fsStayOnTop) {
        // The earlier value is restored rather than cleared, so placing one border window may lead
        // to the placing of another without losing the outer guard.
        const TacBorderForm* was = PlacingBehindOwner;
        PlacingBehindOwner = this;
        rtl::TFinally placed([was] { PlacingBehindOwner = was; });
        win::SetWindowPos(AForm->Handle(), owner, 0, 0, 0, 0, 0x65B);
      }
      return;
    case win::WM_NCHITTEST:
      // HTTRANSPARENT makes the system look for another window of this thread under the shadow.
      // HTOBJECT elsewhere makes button presses arrive as nonclient messages, and the real zone is
      // worked out when they are handled.
      if (InShadow(Message)) {
        FSavedProc(Message);
        Message.Result = win::HTTRANSPARENT;
      } else {
        Message.Result = win::HTOBJECT;
      }
      return;
    case win::WM_NCLBUTTONDOWN: {
      if (InShadow(Message)) return;
      // Lifts the guard in UpdateBorder, so the updates that follow from this press are not
      // skipped.
      Showing = false;
      const rtl::TObjectWatch alive(this);
      const Integer code = BorderHitTest(Message);
      if (!alive.Alive()) return;  // the hit-test handler freed the form
      // Everything but the system menu is handled by the owner as a hit of
      // its own frame: -1 makes it ask BorderHitTest (a press on the
      // caption moves it, where blend on moving starts too).
      win::SendMessageA(owner, win::WM_NCLBUTTONDOWN, code == win::HTSYSMENU ? win::HTSYSMENU : win::WPARAM(-1),
                        Message.LParam);
      return;
    }
    case win::WM_NCLBUTTONUP:
    case win::WM_NCRBUTTONUP:
      if (InShadow(Message)) return;
      // The owner gets -1 in place of a hit code, as with a left press on the frame.
      win::SendMessageA(owner, Message.Msg, win::WPARAM(-1), Message.LParam);
      return;
    case win::WM_NCRBUTTONDOWN: {
      if (InShadow(Message)) return;
      const rtl::TObjectWatch alive(this);
      const Integer code = BorderHitTest(Message);
      // Unlike the left button, a right press carries the real hit code to the owner.
      if (alive.Alive()) win::SendMessageA(owner, Message.Msg, win::WPARAM(code), Message.LParam);
      return;
    }
    case win::WM_NCLBUTTONDBLCLK:
      DoubleClick(Message);
      return;
    case win::WM_NCMOUSELEAVE:
    case win::WM_MOUSELEAVE:
      // The mouse left the frame: no title button stays hot.
      SetHotButton(0);
      FSavedProc(Message);
      return;
    default:
      break;
  }
  // Client mouse messages matter only over the shadow, from where they go to the window below; any
  // others in this range end here.
  if (Message.Msg >= win::WM_MOUSEMOVE && Message.Msg <= win::WM_MBUTTONDBLCLK) {
    if (InShadow(Message)) PassShadowMouse(Message);
    return;
  }
  FSavedProc(Message);
}

}  // namespace skin
