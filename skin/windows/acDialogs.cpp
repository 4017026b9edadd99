/*
 * Gives a dialog window a skinned frame and face: messages enter at WndProc, whose handlers answer
 * them or let them through. PaintCache draws the whole dialog, frame and face, into
 * CommonData->CacheBitmap while BgChanged is set, and the frame, background and button painting
 * copy from that image. Title button rectangles are in image coordinates and are filled in by that
 * painting. With a BorderForm a second window shows the frame, and ImageOrigin tells where the
 * dialog lies in the larger image. Bit 0x80 of WndStateBits marks a fading drag and stops
 * PaintCache. A message let through may end the dialog, so many handlers test Destroyed and
 * IsWindow afterwards.
 */
#include "skin/windows/acDialogs.h"
#include "skin/windows/acAdapterPainting.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/SystemMetrics.h"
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
#include "skin/engine/acGlow.h"
#include "skin/engine/acPNG.h"
#include "skin/windows/acAnimTimers.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"

RTL_IMPLEMENT_CLASS(skin::TacSystemMenu)
RTL_IMPLEMENT_CLASS(skin::TacDialogWnd)

namespace skin {

using rtl::Integer;
using rtl::TMessage;

// One flag for the whole program, not one per dialog. SetPressedButton raises it, and a release on
// a title button has its effect only while it is up; a move of the hot button to another code
// lowers it, which cancels the press.
bool DialogButtonPressed = false;
// Raised by UpdateRegion and lowered at the end of PaintNonClient. Setting a window region
// repaints the frame, and the frame's painting would otherwise set the region once more.
bool DialogRegionUpdating = false;

namespace {

constexpr win::LONG kModalFrame = 0x80;  // DS_MODALFRAME

// The skin's text wins when there is one; an empty entry falls back on the default given, so a
// menu item is not left blank.
std::string Caption(TacCaption Which, const char* Default) {
  return SkinCaptions[Which].empty() ? std::string(Default) : SkinCaptions[Which];
}

// Asked of the system at each call rather than kept, so the title's layout follows the metric of
// the moment. PaintTitle, TitleIconRect, HitTest and RepaintTitleButton must all use these same
// two sizes, or the icon and its click area drift apart.
Integer SmallIconWidth() { return win::GetSystemMetrics(win::SM_CXSMICON); }
Integer SmallIconHeight() { return win::GetSystemMetrics(win::SM_CYSMICON); }

}  // namespace

// ---------------------------------------------------------------- system menu

void TacSystemMenu::Construct() {
  inherited::Construct();
  // The tag carries the item's system command, which Send reads back, so one click handler serves
  // all items made here. The separator below is made by hand because it has neither a command nor
  // a handler.
  const auto Make = [&](const char* Name, const std::string& Text, win::UINT Command) {
    auto* item = rtl::Create<gui::TMenuItem>(this);
    item->SetCaption(Text);
    item->SetName(Name);
    item->SetTag(Integer(Command));
    item->SetOnClick(rtl::TNotifyEvent(this, &TacSystemMenu::Send));
    Items()->Add(item);
    return item;
  };
  ItemRestore = Make("miRestore", Caption(capRestore, "Restore"), win::SC_RESTORE);
  ItemMove = Make("miMove", Caption(capMove, "Move"), win::SC_MOVE);
  ItemSize = Make("miSize", Caption(capSize, "Size"), win::SC_SIZE);
  ItemMinimize = Make("miMinimize", Caption(capMinimize, "Minimize"), win::SC_MINIMIZE);
  ItemMaximize = Make("miMaximize", Caption(capMaximize, "Maximize"), win::SC_MAXIMIZE);
  auto* line = rtl::Create<gui::TMenuItem>(this);
  line->SetCaption("-");
  Items()->Add(line);
  ItemClose = Make("miClose", Caption(capClose, "Close"), win::SC_CLOSE);
  ItemClose->SetShortCut(0x8073);  // Alt+F4
}

bool TacSystemMenu::VisibleClose() { return DlgWnd && DlgWnd->HasSystemMenu(); }

// The command goes to the dialog with SendMessage, so the dialog has already reacted when the call
// returns. After Restore and Maximize the items are brought up to date at once, as those change
// which of them may be used.
void TacSystemMenu::Send(rtl::TObject* Sender) {
  auto* item = dynamic_cast<gui::TMenuItem*>(Sender);
  if (!item || !DlgWnd) return;
  // Compared before the command is sent: afterwards the menu may be gone, and the item and the
  // member pointers with it.
  const bool sized = item == ItemRestore || item == ItemMaximize;
  // The dialog's procedure may close the dialog, whose adapter frees this
  // menu with it.
  const rtl::TObjectWatch alive(this), dialog(DlgWnd);
  win::SendMessageA(DlgWnd->WndHandle, win::WM_SYSCOMMAND, win::WPARAM(item->Tag()), 0);
  if (sized && alive.Alive() && dialog.Alive()) UpdateItems();
}

void TacSystemMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // The pointers are compared by address and cleared, so that UpdateItems passes over an item
  // freed from outside instead of touching freed memory. Other operations than a removal need
  // nothing here.
  for (gui::TMenuItem** item : {&ItemRestore, &ItemMove, &ItemSize, &ItemMinimize, &ItemMaximize, &ItemClose})
    if (*item == AComponent) *item = nullptr;
}

// Works from the dialog's state at this moment and keeps nothing, so it has to run again before
// the menu opens and after a change of size or style. For a maximised dialog of kind 3 with both
// boxes and a system menu, Restore, Size, Minimize and Close come out enabled, Move and Maximize
// disabled.
void TacSystemMenu::UpdateItems() {
  if (!DlgWnd) return;
  TacDialogWnd& d = *DlgWnd;
  const bool framed = d.BorderKind == 1 || d.BorderKind == 3;
  const win::HWND wnd = d.WndHandle;
  // An item a handler freed is left out.
  const auto set = [](gui::TMenuItem* Item, bool Visible, bool Enabled) {
    if (!Item) return;
    Item->SetVisible(Visible);
    Item->SetEnabled(Enabled);
  };
  set(ItemRestore, framed && d.HasSystemMenu(), d.CanRestore());
  set(ItemMove, true, !win::IsZoomed(wnd));
  set(ItemSize, framed, d.BorderKind != 1 && !win::IsIconic(wnd));
  set(ItemMinimize, d.HasMinimizeBox(), d.CanMinimize());
  set(ItemMaximize, d.HasMaximizeBox(), d.CanMaximize());
  set(ItemClose, d.HasSystemMenu(), true);
}

// ---------------------------------------------------------------- routines

std::wstring GetWindowTextUnicode(win::HWND Handle) {
  // The length asked for may be larger than the text really is, so the string is cut to what
  // GetWindowTextA reports as copied. The extra one in the buffer size is for the terminating
  // zero, which the string has room for behind its last character.
  const Integer length = win::GetWindowTextLengthA(Handle);
  std::string text(size_t(std::max<Integer>(length, 0)), '\0');
  if (length > 0) text.resize(size_t(win::GetWindowTextA(Handle, text.data(), length + 1)));
  // Through the system code page: 0x80 is the euro sign, not U+0080.
  std::wstring result;
  if (text.empty()) return result;
  // One UTF-16 unit per byte is room enough: a character of several bytes gives no more units than
  // it had bytes. If the conversion fails, n is 0 and the result stays empty.
  std::vector<win::WCHAR> wide(text.size());
  const int n = win::MultiByteToWideChar(win::CP_ACP, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
  for (int i = 0; i < n; ++i) result.push_back(wchar_t(wide[size_t(i)]));
  return result;
}

// The children are listed first and sent to afterwards. A child's handler may destroy or reorder
// its siblings, and a walk with GW_HWNDNEXT from a window that is gone would break off; IsWindow
// skips those that went meanwhile. Windows inside the children are not reached from here.
void SendToChildWindows(win::HWND Handle, TMessage& Message) {
  std::vector<win::HWND> children;
  for (win::HWND c = win::GetTopWindow(Handle); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) children.push_back(c);
  for (win::HWND c : children)
    if (win::IsWindow(c)) win::SendMessageA(c, Message.Msg, Message.WParam, Message.LParam);
}

// Takes the visible children out of the DC's clipping, so that the dialog's face is not painted
// over them. A child skipped here keeps its area open, and the face is painted behind it. The
// clipping stays in the DC, so the caller has to save and restore it.
void ExcludeChildWindows(win::HDC DC, win::HWND Handle, Integer DX, Integer DY) {
  char name[128];
  for (win::HWND c = win::GetTopWindow(Handle); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
    if (!win::IsWindowVisible(c)) continue;
    const win::LONG style = win::GetWindowLongA(c, win::GWL_STYLE);
    name[0] = 0;
    win::GetClassNameA(c, name, sizeof name);
    if ((style & win::WS_TABSTOP) && rtl::SameText(name, "static")) continue;
    if ((style & 7) == 7) continue;  // a group box shows what lies behind it
    win::RECT r{};
    win::GetWindowRect(c, &r);
    win::POINT tl{r.left, r.top}, br{r.right, r.bottom};
    win::ScreenToClient(Handle, &tl);
    win::ScreenToClient(Handle, &br);
    // DX and DY move client coordinates to those of the DC. A child at 10,20 to 60,40 with DX 4
    // and DY 30 takes out 14,50 to 64,70; PaintBackground draws on the client itself and passes 0
    // for both.
    win::ExcludeClipRect(DC, tl.x + DX, tl.y + DY, br.x + DX, br.y + DY);
  }
}

// ---------------------------------------------------------------- adapter

void TacDialogWnd::Construct() {
  inherited::Construct();
  ChildrenMapped = false;
  // Set from the start so that the first non-client painting builds the corner region.
  RegionChanged = true;
  BorderKind = 1;
  Active = true;
  // From major version 6 on, WMPaint only marks the window as painted and does not pass the
  // message on; the face then comes from WM_ERASEBKGND.
  PaintForbidden = OSVersionInfo.dwMajorVersion >= 6;
  // No section until scSkinLoaded looks up CAPTION. While it is -1, PaintTitle draws no band
  // behind the text and takes the text's look from FORMTITLE.
  CaptionSectionIndex = -1;
  // Made without an owner, so Destruct has to free it. DlgWnd must be set before UpdateItems,
  // which does nothing without it; Prepare calls that again once the styles are read.
  SystemMenu = rtl::Create<TacSystemMenu>(nullptr);
  SystemMenu->DlgWnd = this;
  SystemMenu->UpdateItems();
  // The dialog counts as busy until it is first painted: scIsBusy answers 1, and with a border
  // window WMSize merely passes the message on. PaintNonClient and PaintBackground lower it.
  if (CommonData) CommonData->Updating = true;
  if (DefaultManager && DefaultManager->SkinnedPopups())
    if (TsSkinableMenus* menus = SkinableMenusOf(DefaultManager)) menus->AttachToMenu(SystemMenu, true);
}

void TacDialogWnd::Destruct() {
  // The order matters: a button's fade was given CommonData and BorderForm, and the move timer
  // holds BorderForm too, so both go before the border window does.
  StopButtonAnimations();
  rtl::FreeAndNil(MoveTimer);
  rtl::FreeAndNil(BorderForm);
  rtl::FreeAndNil(CoverForm);
  rtl::FreeAndNil(TitleBackground);
  rtl::FreeAndNil(SystemMenu);
  FreeBrush();
  // The hook may be unset, hence the first test. A GlowID of -1 means no glow, and one button that
  // still has one is enough to call it.
  if (GlowSeam.HideAll && (MinimizeBtn.GlowID >= 0 || MaximizeBtn.GlowID >= 0 || CloseBtn.GlowID >= 0 ||
                           HelpBtn.GlowID >= 0))
    GlowSeam.HideAll();
  inherited::Destruct();
}

// Reads what the window is and sets up the frame and title to match. WndStyle is taken before
// TakeSystemMenuStyle removes WS_SYSMENU from the window, so the kept copy still has that bit; it
// must not simply be read again later.
void TacDialogWnd::Prepare() {
  WndStyle = win::GetWindowLongA(WndHandle, win::GWL_STYLE);
  WndExStyle = win::GetWindowLongA(WndHandle, win::GWL_EXSTYLE);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a popup with
  // WS_BORDER alone has no caption and is kind 2. Next a sizing frame gives 3 and a modal frame 0,
  // and anything else counts as 3. Kind 1 is just the value Construct sets before this runs.
  if ((WndStyle & win::WS_POPUP) && (WndStyle & win::WS_CAPTION) != win::WS_CAPTION)
    BorderKind = 2;
  else if (WndStyle & win::WS_THICKFRAME)
    BorderKind = 3;
  else if (WndStyle & kModalFrame)
    BorderKind = 0;
  else
    BorderKind = 3;
  if (Manager) SetExtendedBorders(Manager->ExtendedBorders());
  // The small icon is preferred and the large one stands in for it. With neither, TitleIcon is
  // null and PaintTitle starts the text where the icon would have been. The handle belongs to the
  // window, so it is not destroyed here.
  TitleIcon = reinterpret_cast<win::HICON>(win::SendMessageA(WndHandle, win::WM_GETICON, win::ICON_SMALL, 0));
  if (!TitleIcon) TitleIcon = reinterpret_cast<win::HICON>(win::SendMessageA(WndHandle, win::WM_GETICON, win::ICON_BIG, 0));
  InitTitleButtons();
  TakeSystemMenuStyle();
  if (SystemMenu) SystemMenu->UpdateItems();
}

// Without WS_SYSMENU the system draws no icon and buttons of its own in the caption, where the
// skin's are. The style is written only when the bit is really there, since SetWindowLong sends
// style messages back to this procedure. RestoreStdColors gives the bit back.
void TacDialogWnd::TakeSystemMenuStyle() {
  if (!HasSystemMenu() || !win::IsWindow(WndHandle)) return;
  const win::LONG style = win::GetWindowLongA(WndHandle, win::GWL_STYLE);
  if (style & win::WS_SYSMENU) win::SetWindowLongA(WndHandle, win::GWL_STYLE, style & ~win::LONG(win::WS_SYSMENU));
}

void TacDialogWnd::RestoreStdColors() {
  inherited::RestoreStdColors();
  if (!win::IsWindow(WndHandle)) return;
  // Unskinned, the dialog's frame is whole again (a region of the skin's
  // corners, or of the client alone with extended borders, would cut it).
  if (RegionSet) {
    // Both flags are set before the region is dropped: RegionSet so that this happens once,
    // RegionChanged so that a skin loaded later builds its region anew.
    RegionSet = false;
    RegionChanged = true;
    win::SetWindowRgn(WndHandle, nullptr, win::IsWindowVisible(WndHandle) ? win::TRUE : win::FALSE);
  }
  // Its own frame draws its system menu and close box again; a skin loaded
  // later finds the style as the dialog was made.
  if (!HasSystemMenu()) return;
  const win::LONG style = win::GetWindowLongA(WndHandle, win::GWL_STYLE);
  if (!(style & win::WS_SYSMENU)) win::SetWindowLongA(WndHandle, win::GWL_STYLE, style | win::WS_SYSMENU);
}

// A maximise box alone is not enough: kinds 0 and 2 cannot be maximised. A minimised dialog can,
// since only the zoomed state rules it out.
bool TacDialogWnd::CanMaximize() {
  return HasMaximizeBox() && !win::IsZoomed(WndHandle) && (BorderKind == 1 || BorderKind == 3);
}
bool TacDialogWnd::CanMinimize() { return HasMinimizeBox() && !win::IsIconic(WndHandle); }
bool TacDialogWnd::CanRestore() {
  return HasMaximizeBox() && (win::IsIconic(WndHandle) || win::IsZoomed(WndHandle));
}
// CS_NOCLOSE is a style of the window class, so it disables the close button of each dialog of
// that class. The button is still drawn then, in its inactive look.
bool TacDialogWnd::CloseButtonEnabled() {
  return HasSystemMenu() && !(win::GetClassLongA(WndHandle, win::GCL_STYLE) & win::CS_NOCLOSE);
}

// ---------------------------------------------------------------- geometry

namespace {
// Gives null when the state, its manager or the skin data is missing. The geometry below then
// falls back on the system's metrics.
const TsSkinData* SkinOf(TsCommonData* Data) {
  TsSkinManager* manager = Data ? Data->SkinManager() : nullptr;
  return manager ? manager->SkinData : nullptr;
}
}  // namespace

// Extended asks for the skin's caption height, which needs a border window and a positive
// TitleHeight; otherwise the system's metric is used. UpdateRegion passes false because it
// measures the window's own frame. Without a full caption the height is 0, except when minimised,
// as a minimised window is little more than its caption.
Integer TacDialogWnd::CaptionHeight(bool Extended) {
  if ((WndStyle & win::WS_CAPTION) != win::WS_CAPTION && !win::IsIconic(WndHandle)) return 0;
  if (Extended && BorderForm)
    if (const TsSkinData* skin = SkinOf(CommonData); skin && skin->TitleHeight > 0) return skin->TitleHeight;
  return win::GetSystemMetrics(win::SM_CYCAPTION);
}

Integer TacDialogWnd::FrameWidth(bool Extended) {
  if (Extended && BorderForm)
    if (const TsSkinData* skin = SkinOf(CommonData)) return skin->BorderWidth;
  // The frame the system gives the window, which the skin paints over.
  if (WndStyle & win::WS_THICKFRAME) return win::GetSystemMetrics(win::SM_CXFRAME);
  // The first match counts. A window with WS_CAPTION has both the WS_DLGFRAME and the WS_BORDER
  // bit, so it must be caught here, before the thin border is tried.
  if ((WndStyle & win::WS_DLGFRAME) || (WndExStyle & win::WS_EX_DLGMODALFRAME))
    return win::GetSystemMetrics(win::SM_CXDLGFRAME);
  if (WndStyle & win::WS_BORDER) return win::GetSystemMetrics(win::SM_CXBORDER);
  return 0;
}

// Zero with a border window, whatever Extended says: the skin's title height then covers the frame
// above it as well. The sum FrameHeight() + CaptionHeight() so gives the title's lower edge in
// both cases, before the shadow is added.
Integer TacDialogWnd::FrameHeight(bool Extended) { return BorderForm ? 0 : FrameWidth(Extended); }

// All zero without a border window, so that callers can add and subtract the margins without
// asking which case they are in.
win::RECT TacDialogWnd::GetShadowSize() const {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  return BorderForm && manager ? manager->FormShadowSize : win::RECT{};
}

// Where the dialog's top left corner lies in the cached image. Without a border window image and
// window coordinates are the same; with one, the skin's wider frame, its caption and the shadow
// come first.
win::POINT TacDialogWnd::ImageOrigin() {
  return BorderForm ? win::POINT{BorderForm->LeftOffset(), BorderForm->TopHeightDelta()} : win::POINT{0, 0};
}

// Turns a screen point into image coordinates, in which the title buttons' rectangles are kept.
// With the window at 100,200 and the origin at 14,20, the screen point 110,205 becomes 24,25.
win::POINT TacDialogWnd::ImagePoint(const win::POINT& Screen) {
  win::RECT w{};
  win::GetWindowRect(WndHandle, &w);
  const win::POINT o = ImageOrigin();
  return win::POINT{Screen.x - w.left + o.x, Screen.y - w.top + o.y};
}

Integer TacDialogWnd::OffsetX() {
  win::RECT w{}, c{};
  win::GetWindowRect(WndHandle, &w);
  win::GetClientRect(WndHandle, &c);
  // The frame is taken to be as wide on the left as on the right. A window 400 wide with a client
  // 388 wide gives 6, to which the image's origin is added.
  return ((w.right - w.left) - (c.right - c.left)) / 2 + ImageOrigin().x;
}

Integer TacDialogWnd::OffsetY() {
  win::RECT w{}, c{};
  win::GetWindowRect(WndHandle, &w);
  win::GetClientRect(WndHandle, &c);
  // All of the height that is not client, less the bottom frame when there is a caption, is what
  // lies above the client. For a window 300 high with a client of 262 and a frame of 6 that is 38
  // - 6 = 32, plus the image's origin.
  return (w.bottom - w.top) - (c.bottom - c.top) - (CaptionHeight() > 0 ? FrameWidth(false) : 0) + ImageOrigin().y;
}

Integer TacDialogWnd::TitleButtonWidth(Integer ImageIndex) {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || !manager->IsValidMaskIndex(ImageIndex)) return 21;
  const TsMaskData& mask = manager->ma[size_t(ImageIndex)];
  // The pictures of the states lie side by side, so a bitmap 63 wide with an ImageCount of 3 gives
  // 21. The count is tested first because it is the divisor. Without a skin or a valid mask the
  // size is a fixed 21, so that the layout still gets a usable number.
  if (mask.Bmp && mask.ImageCount > 0) return mask.Bmp->Width() / mask.ImageCount;
  return MaskFrameWidth(mask);
}

Integer TacDialogWnd::TitleButtonHeight(Integer ImageIndex) {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || !manager->IsValidMaskIndex(ImageIndex)) return 21;
  const TsMaskData& mask = manager->ma[size_t(ImageIndex)];
  if (mask.Bmp) return mask.Bmp->Height() / 2;
  return MaskFrameHeight(mask);
}

// The room PaintTitle keeps free at the right of the text. It is 0 without a system menu, in step
// with PaintTitleButtons, which draws no button then.
Integer TacDialogWnd::TitleButtonsWidth() {
  if (!HasSystemMenu()) return 0;
  Integer result = TitleButtonWidth(CloseBtn.ImageIndex);
  if (HasMaximizeBox()) result += TitleButtonWidth(MaximizeBtn.ImageIndex);
  if (HasMinimizeBox()) result += TitleButtonWidth(MinimizeBtn.ImageIndex);
  if (HasHelpButton()) result += TitleButtonWidth(HelpBtn.ImageIndex);
  return result;
}

// True when the skin brings one picture for the whole frame. PaintCache then fills just the face
// from the section and lays that picture over it, and PaintTitle leaves out the FORMTITLE band.
bool TacDialogWnd::ExtendedDrawing() const {
  const TsSkinData* skin = SkinOf(CommonData);
  return BorderForm && skin && skin->BorderMode == 1;
}

// SkinOf cannot be null on the left branch, since ExtendedDrawing has just tested it.
Integer TacDialogWnd::TitleShift() const { return ExtendedDrawing() ? SkinOf(CommonData)->CenterOffset : 0; }

// In image coordinates, centred in the title's height. With a title of 30, an icon of 16, a shadow
// of 10 above and no shift, the top is (30 - 16) / 2 + 10 = 17.
win::RECT TacDialogWnd::TitleIconRect() {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  const win::RECT s = GetShadowSize();
  const Integer left = FrameWidth() + (manager && manager->SkinData ? manager->SkinData->BILeft : 0) + s.left;
  const Integer top = (FrameHeight() + CaptionHeight() - SmallIconHeight()) / 2 + s.top + TitleShift();
  return win::RECT{left, top, left + SmallIconWidth(), top + SmallIconHeight()};
}

// WndRect, in screen coordinates, and WndSize are copies that go stale when the window moves or
// changes size. Hit tests and painting work from them, so handlers call this before they do
// either.
void TacDialogWnd::ReadGeometry() {
  win::GetWindowRect(WndHandle, &WndRect);
  WndSize = {WndRect.right - WndRect.left, WndRect.bottom - WndRect.top};
}

// Refreshes WindowText, from which PaintTitle draws, and returns a copy. It has to run after a new
// text has reached the window, or the title would show the old one.
std::string TacDialogWnd::ReadWindowText() {
  const Integer length = win::GetWindowTextLengthA(WndHandle);
  WindowText.assign(size_t(std::max<Integer>(length, 0)), '\0');
  if (length > 0) WindowText.resize(size_t(win::GetWindowTextA(WndHandle, WindowText.data(), length + 1)));
  return WindowText;
}

// ---------------------------------------------------------------- title buttons

void TacDialogWnd::InitTitleButtons() {
  // Chooses the picture for each title button and puts all of them back to normal. It depends on
  // the border kind and on the boxes the dialog has, so Prepare calls it after both are known, and
  // scSkinLoaded calls it again because mask indexes belong to one skin.
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || !manager->IsValidSectionIndex(manager->CommonIndexes.GlobalInfo)) return;
  const Integer info = manager->CommonIndexes.GlobalInfo;
  const auto Image = [&](const char* Name) { return manager->GetMaskIndex(info, "GLOBALINFO", Name); };
  MinimizeBtn.HitCode = win::HTMINBUTTON;
  MaximizeBtn.HitCode = win::HTMAXBUTTON;
  CloseBtn.HitCode = win::HTCLOSE;
  HelpBtn.HitCode = win::HTHELP;
  for (TacTitleButtonData* b : {&MinimizeBtn, &MaximizeBtn, &CloseBtn, &HelpBtn}) b->State = 0;
  if (BorderKind != 1 && BorderKind != 3) {
    CloseBtn.ImageIndex = Image("SICONCLOSE");
    MinimizeBtn.ImageIndex = Image("SICONMIN");
    MaximizeBtn.ImageIndex = Image("SICONMAX");
    HelpBtn.ImageIndex = Image("SICONHELP");
    if (!manager->IsValidMaskIndex(HelpBtn.ImageIndex)) HelpBtn.ImageIndex = Image("BICONHELP");
    for (TacTitleButtonData* b : {&MinimizeBtn, &MaximizeBtn, &CloseBtn, &HelpBtn}) b->BigSet = false;
    // The small pictures are used only when the skin has a small close button. Otherwise the code
    // goes on and replaces all four by the big set, so the two sets are not mixed.
    if (manager->IsValidMaskIndex(CloseBtn.ImageIndex)) return;
  }
  const Integer alone = Image("BICLOSEALONE");
  // A close button with no maximise and minimise box beside it may have a picture of its own;
  // without a valid one it gets the usual picture.
  CloseBtn.ImageIndex =
      !HasMaximizeBox() && !HasMinimizeBox() && manager->IsValidMaskIndex(alone) ? alone : Image("BICONCLOSE");
  MinimizeBtn.ImageIndex = Image("BICONMIN");
  MaximizeBtn.ImageIndex = Image("BICONMAX");
  HelpBtn.ImageIndex = Image("BICONHELP");
  for (TacTitleButtonData* b : {&MinimizeBtn, &MaximizeBtn, &CloseBtn, &HelpBtn}) b->BigSet = true;
}

// Null for a code that is no title button and for a minimise, maximise or help button the dialog
// does not have. SetHotButton relies on this for code 0, and WMStyleChanged uses it to find
// buttons that have just gone.
TacTitleButtonData* TacDialogWnd::ButtonByHitCode(Integer Code) {
  switch (Code) {
    case win::HTMINBUTTON: return HasMinimizeBox() ? &MinimizeBtn : nullptr;
    case win::HTMAXBUTTON: return HasMaximizeBox() ? &MaximizeBtn : nullptr;
    case win::HTCLOSE: return &CloseBtn;
    case win::HTHELP: return HasHelpButton() ? &HelpBtn : nullptr;
    default: return nullptr;
  }
}

// The image a button shows now, whether it is enabled, and whether its
// inactive look is forced.
Integer TacDialogWnd::ButtonImage(Integer Code, bool& Enabled, bool& Forced) {
  // Needs a skin manager; PaintCache and RepaintTitleButton make sure of one before they get here.
  // The picture follows the window's state: the maximise button of a maximised dialog and the
  // minimise button of a minimised one both show BICONNORM, while Button.ImageIndex stays as it
  // was.
  TsSkinManager* manager = CommonData->SkinManager();
  const Integer info = manager->CommonIndexes.GlobalInfo;
  // A picture missing from GLOBALINFO is looked for in the dialog's own section. That result may
  // be invalid too, so callers check the index before they draw.
  const auto Global = [&](const char* Name) {
    const Integer i = manager->GetMaskIndex(info, "GLOBALINFO", Name);
    return manager->IsValidMaskIndex(i) ? i : manager->GetMaskIndex(CommonData->SectionIndex, CommonData->SkinSection(), Name);
  };
  Enabled = true;
  Forced = false;
  switch (Code) {
    case win::HTCLOSE:
      Enabled = CloseButtonEnabled();
      return CloseBtn.ImageIndex;
    case win::HTMAXBUTTON:
      if (win::IsZoomed(WndHandle)) {
        Enabled = CanRestore();
        return Global("BICONNORM");
      }
      if (win::IsIconic(WndHandle)) {
        Enabled = CanMaximize();
        Forced = !Enabled;
        return Global("BICONMAX");
      }
      Enabled = CanMaximize();
      return MaximizeBtn.ImageIndex;
    case win::HTMINBUTTON:
      if (win::IsIconic(WndHandle)) {
        Enabled = CanRestore();
        return Global("BICONNORM");
      }
      Enabled = CanMinimize();
      return MinimizeBtn.ImageIndex;
    default:
      return HelpBtn.ImageIndex;
  }
}

// X is the button's right edge. The size comes from Button.ImageIndex and not from the picture
// drawn now, so the buttons keep their places when the maximise button turns into a restore
// button.
void TacDialogWnd::DrawTitleButton(TacTitleButtonData& Button, Integer Code, Integer X) {
  TsSkinManager* manager = CommonData->SkinManager();
  gui::TBitmap* image = CommonData->CacheBitmap;
  bool enabled = true, forced = false;
  const Integer index = ButtonImage(Code, enabled, forced);
  const Integer w = TitleButtonWidth(Button.ImageIndex), h = TitleButtonHeight(Button.ImageIndex);
  Integer top = GetShadowSize().top;
  // A button of the big set sits at the very top when BIVAlign is 1. The others, and the help
  // button in any case, are centred in the title: a title of 30 and a button of 20 leave 5 above
  // it.
  if (!(Button.BigSet && manager->SkinData && manager->SkinData->BIVAlign == 1 && Code != win::HTHELP))
    top += (FrameHeight() + CaptionHeight() - h) / 2 + TitleShift();
  // Stored before the picture's index is checked, as hit tests and the placing of the next button
  // need the rectangle even when nothing is drawn.
  Button.Rect = win::RECT{X - w, top, X, top + h};
  if (!manager->IsValidMaskIndex(index)) return;
  const bool inactive = forced || !Active || !enabled;
  TParentBgInfo bg;
  MakeParentBgInfo(image, 0, 0, bg);
  DrawMaskGlyph(image, win::POINT{Button.Rect.left, Button.Rect.top}, Button.State, inactive ? 2 : 1,
                manager->ma[size_t(index)], bg);
}

void TacDialogWnd::PaintTitleButtons() {
  if (!HasSystemMenu()) return;
  TsSkinManager* manager = CommonData->SkinManager();
  gui::TBitmap* image = CommonData->CacheBitmap;
  const TsSkinData* skin = manager->SkinData;
  // The buttons are placed from right to left. With an image 400 wide, BIRight 4, a frame of 6 and
  // a shadow of 10, the close button ends at 380. If it is 21 wide it starts at 359, and with a
  // gap of 2 the next one ends at 357.
  Integer x = image->Width() - (skin ? skin->BIRight : 0) - FrameWidth() - GetShadowSize().right;
  const Integer bigClose = manager->GetMaskIndex(manager->CommonIndexes.GlobalInfo, "GLOBALINFO", "BICONCLOSE");
  // The skin's gap goes with the big buttons; a dialog with small ones has them side by side.
  const Integer space =
      skin && (BorderKind == 1 || BorderKind == 3 || CloseBtn.ImageIndex == bigClose) ? skin->BISpace : 0;
  const auto Place = [&](TacTitleButtonData& Button, Integer Code) {
    DrawTitleButton(Button, Code, x);
    x = Button.Rect.left - space;
  };
  if (manager->IsValidMaskIndex(CloseBtn.ImageIndex)) Place(CloseBtn, win::HTCLOSE);
  if (HasMaximizeBox()) Place(MaximizeBtn, win::HTMAXBUTTON);
  if (HasMinimizeBox()) Place(MinimizeBtn, win::HTMINBUTTON);
  if (HasHelpButton()) Place(HelpBtn, win::HTHELP);
}

// P is relative to the window. Both callers use this only without a border window, when such a
// point is an image point too and can be compared with the buttons' rectangles. A result of 0
// means that the point is neither in the title's button band nor on the maximised rim. Besides
// answering, it makes the button found the hot one.
Integer TacDialogWnd::HitTest(const win::POINT& P) {
  const Integer closeHeight = TitleButtonHeight(CloseBtn.ImageIndex);
  const Integer top = (FrameHeight() + CaptionHeight() - closeHeight) / 2;
  if (CaptionHeight() > 0 && P.y >= top && P.y < top + closeHeight) {
    Integer code = 0;
    if (P.x >= FrameWidth() && P.x <= FrameWidth() + SmallIconWidth()) {
      code = win::HTSYSMENU;
    } else if (HasSystemMenu()) {
      // The height was tested above for the whole band, so the sides are enough here.
      const auto Within = [&](const TacTitleButtonData& b) { return P.x >= b.Rect.left && P.x <= b.Rect.right; };
      if (Within(CloseBtn))
        code = win::HTCLOSE;
      else if (HasMaximizeBox() && Within(MaximizeBtn))
        code = CanMaximize() || CanRestore() ? win::HTMAXBUTTON : win::HTCAPTION;
      else if (HasMinimizeBox() && Within(MinimizeBtn))
        code = win::IsIconic(WndHandle) || CanMinimize() ? win::HTMINBUTTON : win::HTCAPTION;
      else if (HasHelpButton() && Within(HelpBtn))
        code = win::HTHELP;
    }
    // An empty part of the title returns without touching the hot button, which WMNCHitTest then
    // clears itself. A maximise or minimise button that cannot be used is treated as caption too,
    // but clears the hot button on the next line.
    if (code == 0) return win::HTCAPTION;
    SetHotButton(code == win::HTCAPTION || code == win::HTSYSMENU ? 0 : code, true);
    return code;
  }
  // The outer two pixels of a maximised dialog are not the dialog's: a click there goes to the
  // window below. In one 400 wide these are the columns 0, 1, 398 and 399.
  if (win::IsZoomed(WndHandle) &&
      (P.x < 2 || P.y < 2 || P.x >= WndSize.cx - 2 || P.y >= WndSize.cy - 2)) {
    SetHotButton(0, true);
    return win::HTTRANSPARENT;
  }
  return 0;
}

void TacDialogWnd::SetHotButton(Integer Code, bool Repaint) {
  // This early way out keeps a pressed button pressed while the mouse moves about on it: the code
  // stays the same, so neither the state nor DialogButtonPressed is touched.
  if (Code == HotHitCode) return;
  if (TacTitleButtonData* old = ButtonByHitCode(HotHitCode)) {
    old->State = 0;
    if (Repaint) RepaintTitleButton(HotHitCode);
  }
  // The new code is stored whether or not a button answers to it. Clearing the flag here makes a
  // press count for nothing once the mouse has moved on to another button, even if it comes back
  // before the release.
  HotHitCode = Code;
  DialogButtonPressed = false;
  if (TacTitleButtonData* now = ButtonByHitCode(Code)) {
    now->State = 1;
    // Told when the mouse leaves the frame, so that the button does not
    // stay hot.
    win::TRACKMOUSEEVENT track{};
    track.dwFlags = win::TME_LEAVE | win::TME_NONCLIENT;
    // With a border window the buttons are its.
    track.hwndTrack = BorderForm && BorderForm->AForm ? BorderForm->AForm->Handle() : WndHandle;
    win::TrackMouseEvent(&track);
    if (Repaint) RepaintTitleButton(Code);
  }
}

// Keeps HotHitCode on the pressed button, so that later hit tests on it leave the press alone. A
// button that was hot before is set to normal and repainted first, while its code is still known.
void TacDialogWnd::SetPressedButton(Integer Code) {
  if (Code != HotHitCode)
    if (TacTitleButtonData* old = ButtonByHitCode(HotHitCode)) {
      old->State = 0;
      RepaintTitleButton(HotHitCode);
    }
  HotHitCode = Code;
  // A maximise button that can do nothing does not look pressed. The press is noted below all the
  // same, and WMNCLButtonUp decides what comes of it.
  if (TacTitleButtonData* now = ButtonByHitCode(Code))
    if (Code != win::HTMAXBUTTON || CanMaximize() || (win::IsZoomed(WndHandle) && CanRestore())) now->State = 2;
  DialogButtonPressed = true;
  RepaintTitleButton(Code);
}

void TacDialogWnd::RepaintTitleButton(Integer Code) {
  TacTitleButtonData* button = ButtonByHitCode(Code);
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  gui::TBitmap* image = CommonData ? CommonData->CacheBitmap : nullptr;
  if (!button || !manager || !image || image->Width() == 0 || !win::IsWindow(WndHandle)) return;
  const win::RECT r = button->Rect;
  // Nothing is painted for an empty rectangle, nor for one that reaches the icon at the left, as
  // in a very narrow dialog.
  if (r.left <= FrameWidth() + SmallIconWidth() || r.right <= r.left) return;
  bool enabled = true, forced = false;
  const Integer index = ButtonImage(Code, enabled, forced);
  // Hot, pressed and cooling buttons fade on a window of their own, as a
  // form's do, unless the dialog is being dragged.
  if (manager->Effects()->AllowGlowing() && !(WndStateBits & 0x80) && LayeredWindowsAvailable() &&
      (button->State != 0 || button->Animation)) {
    AnimateTitleButton(*button, button->State, button->State == 2 ? 1 : 10,
                       TacButtonOwner{nullptr, WndHandle, CommonData, BorderForm}, button->State != 0);
    UpdateButtonGlow(Code, *button, index);
    return;
  }
  // The clean title is put back first, or the see-through parts of the new picture would show the
  // old one. The widths are compared because the copy fits only an image of the size it was taken
  // from.
  if (TitleBackground && TitleBackground->Width() == image->Width())
    win::BitBlt(image->Canvas()->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                TitleBackground->Canvas()->Handle(), r.left, r.top, win::SRCCOPY);
  if (manager->IsValidMaskIndex(index)) {
    // A hot or pressed button takes its active look even in an inactive dialog. DrawTitleButton,
    // which paints the title as a whole, does not make this exception.
    const bool inactive = forced || (button->State == 0 && (!Active || !enabled));
    TParentBgInfo bg;
    MakeParentBgInfo(image, 0, 0, bg);
    DrawMaskGlyph(image, win::POINT{r.left, r.top}, button->State, inactive ? 2 : 1, manager->ma[size_t(index)], bg);
  }
  if (BorderForm) {
    // The caption is the border window's: it shows the image again.
    BorderForm->UpdateBorder(true, 255);
  } else {
    // Without a border window image and window coordinates agree, so the same rectangle serves as
    // source and target. The button alone is copied, which spares the rest of the frame a repaint.
    win::HDC dc = win::GetWindowDC(WndHandle);
    win::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, image->Canvas()->Handle(), r.left, r.top,
                win::SRCCOPY);
    win::ReleaseDC(WndHandle, dc);
  }
  UpdateButtonGlow(Code, *button, index);
}

void TacDialogWnd::UpdateButtonGlow(Integer Code, TacTitleButtonData& Button, Integer Image) {
  // A glow never changes: a button painted again gets a new one.
  HideGlowEffect(Button.GlowID);
  Button.GlowID = -1;
  // Only a hot button glows, and the help button not even then. Returning here leaves the id at
  // -1, the mark for no glow that Destruct looks for.
  if (Button.State != 1 || Code == win::HTHELP) return;
  // The button on the screen: where the image lies.
  win::HWND owner = WndHandle;
  if (BorderForm && BorderForm->AForm) owner = BorderForm->AForm->Handle();
  win::RECT w{};
  win::GetWindowRect(owner, &w);
  Button.GlowID = ShowTitleButtonGlow(CommonData->SkinManager(), Code, Button.Rect, Image, owner,
                                      win::POINT{w.left, w.top});
}

void TacDialogWnd::StopButtonAnimations() {
  for (TacTitleButtonData* b : {&MinimizeBtn, &MaximizeBtn, &CloseBtn, &HelpBtn}) rtl::FreeAndNil(b->Animation);
}

// X and Y are screen coordinates. The items are refreshed first because the dialog may have been
// minimised or maximised since the menu was last open.
void TacDialogWnd::PopupSystemMenu(Integer X, Integer Y) {
  if (!SystemMenu) return;
  SystemMenu->UpdateItems();
  SystemMenu->Popup(X, Y);
}

void TacDialogWnd::SendSysCommand(win::WPARAM Command) {
  win::SendMessageA(WndHandle, win::WM_SYSCOMMAND, Command, 0);
}

// Expects a hit code that ResolvePressHitCode has settled, and WndRect as that has just read it. A
// press on a title button is only noted, and the command follows on the release; a press elsewhere
// may start a drag or go on to the dialog.
void TacDialogWnd::WMNCLButtonDown(TMessage& Message) {
  const Integer code = Integer(Message.WParam);
  switch (code) {
    case win::HTSYSMENU:
      SetHotButton(0, true);
      PopupSystemMenu(WndRect.left + FrameWidth(), WndRect.top + FrameHeight() + SmallIconHeight());
      return;
    case win::HTMINBUTTON:
    case win::HTMAXBUTTON:
    case win::HTCLOSE:
    case win::HTHELP:
    // No title button answers to these three codes, so nothing is drawn for them; they are just
    // stored as the pressed code and raise DialogButtonPressed.
    case 101:
    case 102:
    case 103:
      SetPressedButton(code);
      return;
    default:
      break;
  }
  if (win::IsIconic(WndHandle)) {
    // This is SC_MOVE with the caption's hit code in its low four bits, which starts a drag with
    // the mouse at once, where plain SC_MOVE would wait for the keyboard.
    SendSysCommand(0xF012);
    return;
  }
  SetHotButton(0, true);
  if (win::IsZoomed(WndHandle)) {
    // A maximised dialog is not dragged by its title: the press gives it the focus if it is not
    // active and ends here. Below the title the press goes on as usual.
    win::POINT p{win::GET_X_LPARAM(Message.LParam) - WndRect.left, win::GET_Y_LPARAM(Message.LParam) - WndRect.top};
    if (p.y < TitleHeight()) {
      if (win::GetActiveWindow() != WndHandle) win::SetFocus(WndHandle);
      return;
    }
  }
  TacBlendOnMoving* blend = Manager ? Manager->AnimEffects()->BlendOnMoving() : nullptr;
  if (code == win::HTCAPTION && blend && blend->Active() && blend->BlendValue() < 255 && LayeredWindowsAvailable()) {
    // The image has to be made in its active look now, for PaintCache does nothing once the drag
    // has set bit 0x80. The press is not passed on, since StartBlendOnMoving runs the whole drag
    // itself.
    CommonData->BgChanged = true;
    Active = true;
    PaintCache();
    StartBlendOnMoving();
    return;
  }
  PassOn(Message);
}

// Runs a whole drag and returns when it is over. The bit tested here keeps a second drag from
// starting inside the first.
void TacDialogWnd::StartBlendOnMoving() {
  if (WndStateBits & 0x80) return;
  TacMoveTimer* timer = CreateMoveTimer(gui::Application, WndHandle, Manager, 255, true);
  if (!timer) return;
  const win::HWND wnd = WndHandle;
  const win::HWND border = BorderForm && BorderForm->AForm ? BorderForm->AForm->Handle() : nullptr;
  if (border) {
    // The border window shows the whole dialog, children included, and is
    // the one that fades and is dragged; the dialog shows nothing meanwhile.
    PaintCache();
    CopyDialogImage(this, CommonData->CacheBitmap, true);
  }
  // Set after the image is finished, because PaintCache refuses to work while it is up.
  WndStateBits |= 0x80;
  rtl::FreeAndNil(MoveTimer);
  MoveTimer = timer;
  timer->BorderForm = BorderForm;
  // Runs on either way out below, once the move loop has ended, so the dialog gets its normal look
  // back whichever window was dragged.
  rtl::TFinally end([this] { EndBlendOnMoving(); });
  if (border) {
    BorderForm->UpdateBorder(true, 255);
    BorderForm->Showing = true;
    // Order of steps: the border window already shows the full picture when the dialog goes behind
    // it, and only then is the dialog made invisible. The other way round it would vanish for a
    // moment.
    win::SetWindowPos(wnd, border, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
    UpdateLayeredFromBitmap(wnd, nullptr, 0, nullptr);
    timer->SetEnabled(true);
    win::SendMessageA(border, win::WM_SYSCOMMAND, 0xF012, 0);
    return;
  }
  BeginWindowBlend(wnd);
  timer->SetEnabled(true);
  // The system's move loop runs until the button is released.
  win::SendMessageA(wnd, win::WM_SYSCOMMAND, 0xF012, 0);
}

// Undoes StartBlendOnMoving. The bit is tested first, so a second call does nothing.
void TacDialogWnd::EndBlendOnMoving() {
  if (!(WndStateBits & 0x80)) return;
  const win::HWND wnd = WndHandle;
  const win::HWND border = BorderForm && BorderForm->AForm ? BorderForm->AForm->Handle() : nullptr;
  if (border && win::IsWindow(wnd)) {
    // The dialog comes back where its border window was dropped.
    if (MoveTimer) MoveTimer->SetEnabled(false);
    UpdateLayeredFromBitmap(border, CommonData->CacheBitmap, 255, nullptr);
    win::RECT b{};
    win::GetWindowRect(border, &b);
    // The border window was dragged and the dialog stayed behind, so its place is worked out from
    // there: a border window dropped at 86,180 with an origin of 14,20 puts the dialog at 100,200.
    const win::POINT o = ImageOrigin();
    win::SetWindowPos(wnd, nullptr, b.left + o.x, b.top + o.y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
    // The border window, still showing the full picture, goes on top while the dialog below loses
    // its layered style and paints itself. It is put behind the dialog again at the end, so the
    // repainting is not seen.
    win::SetWindowPos(border, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    // Must be cleared before the redraw below, which would otherwise find PaintCache blocked.
    WndStateBits &= ~uint32_t(0x80);
    win::SetWindowLongA(wnd, win::GWL_EXSTYLE, win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & ~win::LONG(win::WS_EX_LAYERED));
    if (win::IsWindowVisible(wnd)) win::SetFocus(wnd);
    win::RedrawWindow(wnd, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    win::SetWindowPos(border, wnd, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
  } else if (win::IsWindow(wnd)) {
    EndWindowBlend(wnd, MoveTimer);
    if (win::IsWindowVisible(wnd)) win::SetFocus(wnd);
  }
  WndStateBits &= ~uint32_t(0x80);
  if (MoveTimer) MoveTimer->CurrentBlend = 255;
  rtl::FreeAndNil(MoveTimer);
  if (BorderForm) {
    // The image's client part held the children for the move.
    BorderForm->Showing = false;
    // The cached image still has the children copied into it, so it is marked as stale before the
    // border window is drawn from it again.
    CommonData->BgChanged = true;
    RefreshBorder(true);
  }
}

// Carries out the command of a title button pressed before. The hot button is mostly cleared
// before the command goes out, because the command may hide the dialog or end it.
void TacDialogWnd::WMNCLButtonUp(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  ReadGeometry();
  ResolveBorderHitCode(Message);
  // wParam is 0 afterwards, while the dialog lives.
  rtl::TFinally cleared([&] {
    if (!Destroyed && win::IsWindow(wnd)) Message.WParam = 0;
  });
  const Integer code = Integer(Message.WParam);
  // A release without a press before it does nothing but take the hot look away, and over the
  // close button not even that.
  const auto NotPressed = [&] {
    if (code != win::HTCLOSE) SetHotButton(0, true);
  };
  switch (code) {
    case win::HTMINBUTTON: {
      if (!DialogButtonPressed) return NotPressed();
      win::POINT at{win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
      // A client message has client coordinates and a non-client one has screen coordinates.
      // ImagePoint wants the latter.
      if (Message.Msg == win::WM_LBUTTONUP) win::ClientToScreen(WndHandle, &at);
      const win::POINT p = ImagePoint(at);
      const win::RECT& r = MinimizeBtn.Rect;
      // Released beside the button, the press is taken back and the message passed on; on it, a
      // minimised dialog is restored and any other is minimised.
      if (HasMinimizeBox() && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y < r.bottom) {
        SetHotButton(0, true);
        SendSysCommand(win::IsIconic(WndHandle) ? win::SC_RESTORE : win::SC_MINIMIZE);
      } else {
        PassOn(Message);
      }
      break;
    }
    case win::HTMAXBUTTON:
      if (!DialogButtonPressed) return NotPressed();
      // A maximise button also restores: a maximised dialog gets SC_RESTORE, any other
      // SC_MAXIMIZE. A minimised one goes on only if it can be maximised.
      if (!win::IsIconic(WndHandle) || CanMaximize()) {
        SetHotButton(0, true);
        SendSysCommand(win::IsZoomed(WndHandle) ? win::SC_RESTORE : win::SC_MAXIMIZE);
        if (SystemMenu) SystemMenu->UpdateItems();
      }
      break;
    case win::HTCLOSE: {
      if (!DialogButtonPressed) return NotPressed();
      CloseBtn.State = 0;
      SetHotButton(0, true);
      // The dialog may be gone when the command returns.
      const win::HWND wnd = WndHandle;
      SendSysCommand(win::SC_CLOSE);
      StopButtonAnimations();
      if (win::IsWindow(wnd) && win::IsWindowVisible(wnd)) SetHotButton(0, true);
      break;
    }
    case win::HTHELP:
      if (!DialogButtonPressed) return NotPressed();
      SendSysCommand(win::SC_CONTEXTHELP);
      SetHotButton(0, true);
      if (SystemMenu) SystemMenu->UpdateItems();
      win::SendMessageA(WndHandle, win::WM_NCPAINT, 1, 0);
      break;
    default:
      // A client release may end a press on a skinned scroll bar.
      if (Message.Msg == win::WM_LBUTTONUP)
        inherited::WndProc(Message);
      else
        PassOn(Message);
      break;
  }
  DialogButtonPressed = false;
}

// ---------------------------------------------------------------- painting

win::SIZE TacDialogWnd::ImageSize() {
  if (!BorderForm) return WndSize;
  // With a border window the image reaches around the window: the skin's
  // wider frame and caption, and the shadow.
  const win::RECT s = GetShadowSize();
  const win::POINT o = ImageOrigin();
  // The part of the skin's frame that sticks out beyond the window. With an origin of 14,20 and a
  // shadow of 10 all round it is 4, and a dialog of 400 by 300 needs an image of 400 + 8 + 20 =
  // 428 by 300 + 20 + 4 + 10 = 334.
  const Integer side = o.x - s.left;
  const bool iconic = win::IsIconic(WndHandle);
  return win::SIZE{WndSize.cx + (iconic ? 0 : 2 * side + s.left + s.right), WndSize.cy + o.y + side + s.bottom};
}

// Brings the cached image up to date, or returns early when it already is. To force a new picture,
// set BgChanged before the call. The layers go on in order: face and frame, title, shadow, a copy
// of the title band, and last the buttons.
void TacDialogWnd::PaintCache() {
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager || (WndStateBits & 0x80)) return;
  ReadGeometry();
  if (WndSize.cx <= 0 || WndSize.cy <= 0) return;
  const win::RECT s = GetShadowSize();
  const bool iconic = win::IsIconic(WndHandle);
  const win::SIZE size = ImageSize();
  const Integer w = size.cx, h = size.cy;
  if (!CommonData->CacheBitmap) CommonData->CacheBitmap = CreateBitmap32(w, h);
  gui::TBitmap* image = CommonData->CacheBitmap;
  // A new size loses the old picture, so the image is painted again even if nobody had marked it.
  if (image->Width() != w || image->Height() != h) {
    image->SetSize(w, h);
    CommonData->BgChanged = true;
  }
  const Integer titleBottom = s.top + FrameHeight() + CaptionHeight();
  win::RECT frame{s.left, s.top, w - s.right, h - s.bottom};
  // Minimised, the frame ends one pixel below the title, as there is no face to show.
  if (iconic) frame.bottom = titleBottom + 1;
  if (!CommonData->BgChanged || !manager->IsValidSectionIndex(CommonData->SectionIndex)) return;
  // A new image may come with other corners or another size, so the next non-client painting
  // builds the region again.
  RegionChanged = true;
  if (BorderForm) {
    // The shadow starts see-through; the template draws it.
    win::PatBlt(image->Canvas()->Handle(), 0, 0, w, h, win::BLACKNESS);
    SetRectAlpha(image, win::RECT{0, 0, w, h}, 0, false);
  }
  TParentBgInfo bg;
  MakeParentBgInfo(image, 0, 0, bg);
  const Integer states = manager->gd[size_t(CommonData->SectionIndex)].States;
  // Keeps the state within what the section has: with a single state an active dialog uses min(1,
  // 0) = 0, and a count of 0 gives 0 as well.
  const Integer state = std::min<Integer>(Active ? 1 : 0, std::max<Integer>(states - 1, 0));
  const bool extended = ExtendedDrawing();
  const bool captioned = CaptionHeight() > 0;
  if (captioned) ReadWindowText();
  if (extended) {
    // The skin's frame image is the whole frame: the section gives only the
    // face, and the title goes over the frame's caption band.
    PaintSectionBackground(CommonData->SectionIndex, CommonData->SkinSection(), bg, state, frame,
                           win::POINT{frame.left, frame.top}, image, manager);
    PaintExtendedFrame();
    if (captioned) PaintTitle(titleBottom, frame);
  } else {
    PaintSectionItem(CommonData->SectionIndex, CommonData->SkinSection(), bg, 0, state, frame,
                     win::POINT{frame.left, frame.top}, image, manager);
    if (captioned) PaintTitle(titleBottom, frame);
    if (BorderForm) {
      PaintExtendedShadow(image, manager, s, Active);
      // Inside the skin's frame the window is opaque.
      const Integer fo = manager->SkinData ? manager->SkinData->FormOffset : 0;
      SetRectAlpha(image, win::RECT{s.left + fo, s.top + fo, w - s.right - fo, h - s.bottom - fo}, 255, false);
    }
  }
  // A clean copy of the title band, which a button's repainting restores.
  if (!TitleBackground) TitleBackground = CreateBitmap32(0, 0);
  // The copy must be taken before the buttons are drawn, or RepaintTitleButton would restore a
  // title with the old buttons in it. The height is kept at 1 or more, as a dialog without a
  // caption has no title band.
  TitleBackground->SetSize(w, std::max<Integer>(titleBottom, 1));
  win::BitBlt(TitleBackground->Canvas()->Handle(), 0, 0, w, titleBottom, image->Canvas()->Handle(), 0, 0,
              win::SRCCOPY);
  if (CaptionHeight() > 0) PaintTitleButtons();
  CommonData->BgChanged = false;
}

// Stretches the frame picture for the active or inactive look over the whole image: corners keep
// their size, sides and middle fill the rest. Without a picture or a valid mask it draws nothing,
// and the face from the section remains.
void TacDialogWnd::PaintExtendedFrame() {
  TsSkinManager* manager = CommonData->SkinManager();
  gui::TBitmap* image = CommonData->CacheBitmap;
  gui::TBitmap* frame = Active ? manager->ShadowActive : manager->ShadowInactive;
  const Integer ex = manager->CommonIndexes.ExBorder;
  if (!frame || frame->Width() == 0 || !manager->IsValidMaskIndex(ex)) return;
  const Integer w = image->Width(), h = image->Height();
  win::RECT margins{manager->MaskBorderLeft(ex), manager->MaskBorderTop(ex), manager->MaskBorderRight(ex),
                    manager->MaskBorderBottom(ex)};
  // A dialog lower than the image's top and bottom margins keeps both.
  margins.top = std::min<Integer>(margins.top, h / 2);
  // Done after the top margin has been cut, so that the two together fit the height. At a height
  // of 50, margins of 40 and 30 become 25 and 25.
  margins.bottom = std::min<Integer>(margins.bottom, h - margins.top);
  const Integer stretch = manager->ma[size_t(ex)].DrawMode & 1;
  StretchNinePart(image, frame, win::RECT{0, 0, w, h}, win::RECT{0, 0, frame->Width(), frame->Height()}, margins,
                  margins, win::RECT{stretch, stretch, stretch, stretch}, -1, false);
}

// Draws band, icon and text into the image, from the WindowText read before. The text gets what is
// left between the icon and the buttons, and if nothing is left it is dropped, while band and icon
// stay.
void TacDialogWnd::PaintTitle(Integer TitleBottom, const win::RECT& Frame) {
  TsSkinManager* manager = CommonData->SkinManager();
  gui::TBitmap* image = CommonData->CacheBitmap;
  const Integer title = manager->GetSectionIndex("FORMTITLE");
  const Integer state = Active ? 1 : 0;
  if (manager->IsValidSectionIndex(title) && !ExtendedDrawing()) {
    TParentBgInfo bg;
    MakeParentBgInfo(image, 0, 0, bg);
    const win::RECT band{Frame.left, Frame.top, Frame.right, win::IsIconic(WndHandle) ? Frame.bottom : TitleBottom};
    PaintSectionItem(title, "FORMTITLE", bg, 0,
                     std::min<Integer>(state, std::max<Integer>(manager->gd[size_t(title)].States - 1, 0)), band,
                     win::POINT{band.left, band.top}, image, manager);
  }
  const win::RECT icon = TitleIconRect();
  if (TitleIcon)
    win::DrawIconEx(image->Canvas()->Handle(), icon.left, icon.top, TitleIcon, SmallIconWidth(), SmallIconHeight(), 0,
                    nullptr, win::DI_NORMAL);
  gui::TCanvas* canvas = image->Canvas();
  canvas->Font()->SetHandle(CreateCaptionFont());
  // The title is ANSI text, and which characters its bytes stand for depends on the font's
  // charset.
  if (gui::Application && gui::Application->MainForm())
    canvas->Font()->SetCharset(gui::Application->MainForm()->Font()->Charset());
  win::RECT r{};
  const win::RECT s = GetShadowSize();
  r.left = s.left + FrameWidth() + (TitleIcon ? SmallIconWidth() : 0) + (manager->SkinData ? manager->SkinData->BILeft : 0) +
           4;
  r.top = s.top + 2;
  r.right = image->Width() - s.right - TitleButtonsWidth() - 6;
  r.bottom = TitleBottom;
  win::OffsetRect(&r, 0, TitleShift());
  if (r.right <= r.left || r.bottom <= r.top) return;
  const std::string text = WindowText;
  win::SIZE size{};
  win::GetTextExtentPoint32A(canvas->Handle(), text.c_str(), int(text.size()), &size);
  // Centres one line in the title by hand and narrows the rectangle to it. In a band of 28 a text
  // 16 high starts 6 below the top.
  r.top += (r.bottom - r.top - size.cy) / 2;
  r.bottom = r.top + size.cy;
  win::UINT flags = win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS;
  if (WndExStyle & (win::WS_EX_RTLREADING | win::WS_EX_LAYOUTRTL)) flags |= win::DT_RIGHT | win::DT_RTLREADING;
  Integer textSection = title;
  // Finds the room the text itself takes, which the band behind it and the glow are sized by.
  // Measuring keeps the left edge, so for text drawn at the right the result has to be moved over
  // to the right edge.
  win::RECT own = r;
  win::DrawTextA(canvas->Handle(), text.c_str(), int(text.size()), &own, flags | win::DT_CALCRECT);
  if (flags & win::DT_RIGHT) win::OffsetRect(&own, r.right - own.right, 0);
  if (manager->IsValidSectionIndex(CaptionSectionIndex)) {
    const Integer states = manager->gd[size_t(CaptionSectionIndex)].States;
    PaintCaptionBand(image, manager, CaptionSectionIndex, own, std::max<Integer>(TitleBottom, 1),
                     std::min<Integer>(state, std::max<Integer>(states - 1, 0)));
    // With a band behind it, the text takes its look from the band's section and no longer from
    // FORMTITLE, so that the two match.
    textSection = CaptionSectionIndex;
  }
  canvas->Brush()->SetStyle(gui::bsClear);
  // The skin has no section for the title text, so the system's caption colour is used.
  if (!manager->IsValidSectionIndex(textSection)) {
    canvas->Font()->SetColor(gui::clCaptionText);
    if (BorderForm)
      WriteSkinText(image, text, false, r, flags, -1, false, manager);
    else
      win::DrawTextA(canvas->Handle(), text.c_str(), int(text.size()), &r, flags);
    return;
  }
  if (!IsWow64()) {
    const TsGenState& look = manager->gd[size_t(textSection)].Props[size_t(state)];
    gui::TBitmap* glowMask = nullptr;
    if (look.GlowSize > 0) DrawTextGlow(image, text, own, flags, 15, look.GlowSize, look.GlowColor, glowMask);
    rtl::FreeAndNil(glowMask);
  }
  // Over a border window the text is written into the pixels, alpha and
  // all, with its contour.
  if (BorderForm)
    WriteSkinText(image, text, true, r, flags, textSection, state != 0, manager);
  else
    DrawSkinText(canvas, text, true, r, flags, textSection, state, manager);
}

// Copies the frame out of the image in four strips and leaves the client alone. It uses WndSize,
// so ReadGeometry has to run before it. The bottom strip starts right of the left one, which
// already reaches down to the corner.
void TacDialogWnd::PaintFrame(win::HDC DC) {
  if (CommonData->BgChanged) {
    PaintCache();
    CommonData->Updating = false;
  }
  gui::TBitmap* image = CommonData->CacheBitmap;
  if (!image || image->Width() == 0) return;
  const win::HDC src = image->Canvas()->Handle();
  const Integer w = WndSize.cx, h = WndSize.cy, f = FrameWidth(), fh = FrameHeight();
  const Integer title = FrameHeight() + CaptionHeight();
  // A minimised dialog has one more row below its title, which the side strips leave out.
  const Integer sideTop = title + (win::IsIconic(WndHandle) ? 1 : 0);
  win::BitBlt(DC, 0, 0, w, title, src, 0, 0, win::SRCCOPY);
  win::BitBlt(DC, 0, sideTop, f, h - sideTop, src, 0, sideTop, win::SRCCOPY);
  win::BitBlt(DC, f, h - fh, w - f, fh, src, f, h - fh, win::SRCCOPY);
  win::BitBlt(DC, w - f, sideTop, f, h - sideTop, src, w - f, sideTop, win::SRCCOPY);
}

void TacDialogWnd::PaintNonClient(win::HDC DC) {
  if (Provider) Provider->MapChildWindows(WndHandle);
  // The flag is lowered before UpdateRegion is called, because setting a region can bring this
  // painting back before the call returns. Kind 2 without a sizing frame keeps its plain rectangle
  // and is left out.
  if (!DialogRegionUpdating && RegionChanged && (BorderKind != 2 || (WndStyle & win::WS_THICKFRAME))) {
    BuildRegionRects();
    RegionChanged = false;
    UpdateRegion(true);
  }
  // With a border window there is no frame to draw here, as that window shows it. A DC fetched
  // here is released here; one passed in is only restored to the state it came in.
  if (!BorderForm) {
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetWindowDC(WndHandle) : DC;
    const Integer saved = win::SaveDC(dc);
    PaintFrame(dc);
    win::RestoreDC(dc, saved);
    if (own) win::ReleaseDC(WndHandle, dc);
  }
  CommonData->Updating = false;
  DialogRegionUpdating = false;
}

// Fills the client from the part of the image that lies behind it, starting at OffsetX and
// OffsetY. The DC may be the caller's, so the clipping that leaves out the children is undone by
// the restore. The children were left out and are therefore asked to repaint themselves at the
// end.
void TacDialogWnd::PaintBackground(win::HDC DC) {
  const bool own = DC == nullptr;
  win::HDC dc = own ? win::GetDC(WndHandle) : DC;
  const Integer saved = win::SaveDC(dc);
  CommonData->Updating = false;
  ExcludeChildWindows(dc, WndHandle, 0, 0);
  if (CommonData->BgChanged) PaintCache();
  if (gui::TBitmap* image = CommonData->CacheBitmap; image && image->Width() > 0)
    win::BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, image->Canvas()->Handle(), OffsetX(), OffsetY(), win::SRCCOPY);
  win::RestoreDC(dc, saved);
  if (own) win::ReleaseDC(WndHandle, dc);
  RepaintChildWindows(WndHandle);
}

void TacDialogWnd::RepaintAll() {
  if (CommonData) CommonData->BgChanged = true;
  win::InvalidateRect(WndHandle, nullptr, win::FALSE);
  win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
  RefreshBorder(true);
}

// Can be called at any time: without a border window, or with the dialog hidden, it does nothing.
void TacDialogWnd::RefreshBorder(bool Repaint) {
  if (BorderForm && win::IsWindowVisible(WndHandle)) BorderForm->UpdateBorder(Repaint, 255);
}

// Makes or drops the border window. Callers use it freely on each show and each skin change, since
// asking for the state it already has changes nothing. A change either way alters the image's size
// and the region, so both are marked as stale.
void TacDialogWnd::SetExtendedBorders(bool Value) {
  if (!Value || !Manager || Manager->ComponentState().Contains(rtl::csDesigning)) {
    if (!BorderForm) return;
    TacBorderForm* border = BorderForm;
    // Cleared before the object is freed, so that messages sent while its window goes do not reach
    // a half-destroyed border window through the member.
    BorderForm = nullptr;
    rtl::FreeObj(border);
    CommonData->BgChanged = true;
    RegionChanged = true;
    // Its own frame shows again.
    if (win::IsWindowVisible(WndHandle))
      win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    return;
  }
  if (BorderForm) return;
  BorderForm = rtl::Create<TacBorderForm>(static_cast<TacBorderOwner*>(this));
  BorderForm->CommonData = CommonData;
  CommonData->BgChanged = true;
  RegionChanged = true;
  RefreshBorder(true);
}

uint32_t TacDialogWnd::BorderOwnerState() { return (WndStateBits & 0x80) ? sfMoveBlend : 0; }

// The border window's counterpart to HitTest. P is in image coordinates, both directions are
// tested, and the hot button is not changed. The result is 0 beside the buttons and on a maximise
// or minimise button that cannot be used.
Integer TacDialogWnd::BorderOwnerTitleButtonAt(const win::POINT& P) {
  if (!HasSystemMenu()) return 0;
  const auto In = [&](const TacTitleButtonData& b) { return win::PtInRect(&b.Rect, P) != 0; };
  if (In(CloseBtn)) return win::HTCLOSE;
  if (HasMaximizeBox() && In(MaximizeBtn)) return CanMaximize() || CanRestore() ? win::HTMAXBUTTON : 0;
  if (HasMinimizeBox() && In(MinimizeBtn)) return win::IsIconic(WndHandle) || CanMinimize() ? win::HTMINBUTTON : 0;
  if (HasHelpButton() && In(HelpBtn)) return win::HTHELP;
  return 0;
}

void TacDialogWnd::BorderOwnerClientHole(win::RECT& R) {
  win::RECT c{};
  win::GetClientRect(WndHandle, &c);
  // The client as a rectangle in the image. A client of 388 by 262 that begins at 20,52 gives
  // 20,52 to 408,314.
  R = win::RECT{OffsetX(), OffsetY(), OffsetX() + c.right, OffsetY() + c.bottom};
}

// ---------------------------------------------------------------- region

void TacDialogWnd::BuildRegionRects() {
  RegionRects.clear();
  TsSkinManager* manager = CommonData ? CommonData->SkinManager() : nullptr;
  if (!manager) return;
  ReadGeometry();
  if (manager->IsValidMaskIndex(CommonData->BorderIndex)) {
    const TsMaskData& mask = manager->ma[size_t(CommonData->BorderIndex)];
    AddMaskCornerRects(RegionRects, WndSize.cx, mask, 0, false);
    AddMaskCornerRects(RegionRects, WndSize.cx, mask, WndSize.cy - MaskBorderBottom(mask), true);
  }
  const Integer title = manager->GetSectionIndex("FORMTITLE");
  if (manager->IsValidSectionIndex(title)) {
    const Integer titleMask = manager->GetMaskIndex(title, "FORMTITLE", "BORDERSMASK");
    if (manager->IsValidMaskIndex(titleMask))
      AddMaskCornerRects(RegionRects, WndSize.cx, manager->ma[size_t(titleMask)], 0, false);
  }
}

// Starts from the full rectangle and takes each collected piece away. The pieces are deleted at
// once, but the result belongs to the caller.
win::HRGN TacDialogWnd::MakeRegion(Integer X, Integer Y) {
  win::HRGN result = win::CreateRectRgn(X, Y, X + WndSize.cx, Y + WndSize.cy);
  for (const win::RECT& r : RegionRects) {
    win::HRGN cut = win::CreateRectRgn(X + r.left, Y + r.top, X + r.right, Y + r.bottom);
    win::CombineRgn(result, result, cut, win::RGN_DIFF);
    win::DeleteObject(cut);
  }
  return result;
}

void TacDialogWnd::UpdateRegion(bool Redraw) {
  if (BorderKind == 2 && !win::IsIconic(WndHandle)) return;
  // The window is asked whether it wants to do without a region; one that gives the agreed answer
  // keeps its shape.
  if (win::SendMessageA(WndHandle, SM_NOREGION, SM_NOREGION_ANSWER, 0) == win::LRESULT(SM_NOREGION_ANSWER)) return;
  DialogRegionUpdating = true;
  win::HRGN region;
  if (BorderForm) {
    // The border window shows the frame: the window keeps its client part.
    ReadGeometry();
    // These are measures of the window's own frame, hence false. At 400 by 300 with a frame of 6
    // and a caption of 26 the region runs from 6,32 to 394,294.
    const Integer f = FrameWidth(false);
    region = win::CreateRectRgn(f, CaptionHeight(false) + f, WndSize.cx - f, WndSize.cy - f);
  } else {
    region = MakeRegion(0, 0);
  }
  // A region equal to the one the window has is left alone: setting it
  // repaints the frame, whose painting would set it again.
  win::HRGN current = win::CreateRectRgn(0, 0, 0, 0);
  // A window without a region gives ERROR, which counts as different. When the two are equal the
  // new region is deleted here; otherwise SetWindowRgn hands it to the system and it must not be
  // deleted.
  const bool same = win::GetWindowRgn(WndHandle, current) != win::ERROR && win::EqualRgn(current, region);
  win::DeleteObject(current);
  if (same)
    win::DeleteObject(region);
  else
    win::SetWindowRgn(WndHandle, region, Redraw ? win::TRUE : win::FALSE);
  RegionSet = true;
}

// ---------------------------------------------------------------- brush

win::HBRUSH TacDialogWnd::DialogBrush() {
  if (!FBrush) {
    const Integer color = Manager ? Manager->GetGlobalColor() : Integer(gui::ColorToRGB(gui::clBtnFace));
    FBrush = win::CreateSolidBrush(win::COLORREF(color));
    ++BrushesMade;
  }
  return FBrush;
}

void TacDialogWnd::FreeBrush() {
  if (FBrush) win::DeleteObject(FBrush);
  FBrush = nullptr;
}

// ---------------------------------------------------------------- the window procedure

void TacDialogWnd::InvalidateClientCorners() {
  InvalidateCornerImages(WndHandle, CommonData->SkinManager(), CommonData->SectionIndex, LastClientRect,
                         !CommonData->DrawsOwnBackground());
}

void TacDialogWnd::WMSize(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  StopButtonAnimations();
  // Without a border window every size change repaints the frame and the background at once, and
  // nothing below is needed.
  if (!BorderForm) {
    CommonData->BgChanged = true;
    RegionChanged = true;
    PassOn(Message);
    if (Destroyed || !win::IsWindow(wnd)) return;
    if (win::IsWindowVisible(wnd) && !AnimationRunning)
      win::RedrawWindow(wnd, nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    win::GetClientRect(wnd, &LastClientRect);
    return;
  }
  // A size message that arrives while an earlier one is still being passed on goes straight
  // through, so that the repainting happens once, at the end of the outer one.
  if (CommonData->Updating) {
    PassOn(Message);
    return;
  }
  win::RECT client{};
  win::GetClientRect(wnd, &client);
  const Integer lastWidth = LastClientRect.right - LastClientRect.left,
                lastHeight = LastClientRect.bottom - LastClientRect.top;
  const Integer width = client.right - client.left, height = client.bottom - client.top;
  // The corner images of the client drawn at the old right edge go with it.
  if (width < lastWidth || height < lastHeight || lastWidth == 0) InvalidateClientCorners();
  CommonData->Updating = true;
  PassOn(Message);
  CommonData->Updating = false;
  if (Destroyed || !win::IsWindow(wnd)) return;
  // Nobody sees the dialog now, so the image is only marked as stale and is made when it is next
  // needed.
  if (AnimationRunning || !win::IsWindowVisible(wnd)) {
    CommonData->BgChanged = true;
    LastClientRect = client;
    return;
  }
  ReadGeometry();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const win::SIZE image = ImageSize();
  // An image that already has the right size needs no repaint, for instance after a size message
  // that changed nothing. A dialog minimised under desktop composition is left alone too.
  if (!(cache && cache->Width() == image.cx && cache->Height() == image.cy) &&
      !(win::IsIconic(wnd) && DwmCompositionEnabled())) {
    RegionChanged = true;
    CommonData->BgChanged = true;
    const bool shrank = cache && CommonData->DrawsOwnBackground() && (width < lastWidth || height < lastHeight);
    const bool noBars = !(HBar && HBar->Shown) && !(VBar && VBar->Shown);
    if (noBars) WndStateBits |= 0x01;
    RefreshBorder(true);
    WndStateBits &= ~uint32_t(0x01);
    win::SendMessageA(wnd, win::WM_NCPAINT, 0, 0);
    if (((CommonData->BgKind & bkHeightVaries) && height != lastHeight) ||
        ((CommonData->BgKind & bkWidthVaries) && width != lastWidth)) {
      // Children whose background follows the dialog's size paint again.
      TMessage changed{SkinCommandMessage, SkinCommandWParam(scBgChanged, 1), 0, 0};
      BroadcastToChildWindows(wnd, changed);
    }
    win::RedrawWindow(wnd, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_UPDATENOW | (noBars ? win::RDW_ERASE : 0));
    // The border window is put directly behind the dialog again, without moving, sizing or
    // activating it.
    if (noBars && BorderForm && BorderForm->AForm)
      win::SetWindowPos(BorderForm->AForm->Handle(), wnd, 0, 0, 0, 0,
                        win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE);
    if (shrank && !DwmCompositionEnabled()) win::InvalidateRect(wnd, nullptr, win::FALSE);
  }
  LastClientRect = client;
}

// Asks the border window what lies at the message's screen position, by way of a hit test message
// made up for it. Without a border window the answer is 0.
Integer TacDialogWnd::BorderHitCode(const TMessage& Message) {
  TMessage hit{win::WM_NCHITTEST, 0, Message.LParam, 0};
  return BorderForm ? BorderForm->BorderHitTest(hit) : 0;
}

void TacDialogWnd::ResolveBorderHitCode(TMessage& Message) {
  // A code of -1 means that the sender left the hit test to the receiver. Other codes stand as
  // they are.
  if (BorderForm && Integer(Message.WParam) == -1) Message.WParam = win::WPARAM(BorderHitCode(Message));
}

bool TacDialogWnd::HidesAnimated() {
  if (!Manager || !LayeredWindowsAvailable()) return false;
  TacFormHide* hide = Manager->AnimEffects()->DialogHide();
  return hide->Active() && hide->Time() > 0;
}

// Handles moves, size changes, showing and hiding in one place. The flags decide: a hide ends in
// the fade and the loss of the border window, anything else just brings the border window along.
void TacDialogWnd::WMWindowPosChanged(TMessage& Message) {
  const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
  const bool hiding = pos && (pos->flags & win::SWP_HIDEWINDOW) && LayeredWindowsAvailable();
  if (hiding) RegionChanged = true;
  // A fading button's window would stay where the button was: the buttons
  // go back to normal.
  if (pos && (hiding || !(pos->flags & win::SWP_NOMOVE) || !(pos->flags & win::SWP_NOSIZE))) {
    StopButtonAnimations();
    SetHotButton(0, !hiding);
  }
  const win::HWND wnd = WndHandle;
  PassOn(Message);
  if (Destroyed || !win::IsWindow(wnd)) return;
  if (!hiding) {
    // Shown without being activated, it hears of no activation: its caption
    // would keep the look it had before (active from creation) next to the
    // window that really is active.
    if (pos && (pos->flags & win::SWP_SHOWWINDOW) && (pos->flags & win::SWP_NOACTIVATE) && Active &&
        win::GetActiveWindow() != wnd) {
      Active = false;
      RepaintAll();
      if (Destroyed || !win::IsWindow(wnd)) return;
    }
    if (!(WndStateBits & 0x80)) RefreshBorder(false);
    return;
  }
  // The dialog is gone at once; its picture fades on a window of its own.
  if (HidesAnimated()) {
    AnimateDialogHide(this);
    win::SetWindowLongA(wnd, win::GWL_EXSTYLE,
                        win::GetWindowLongA(wnd, win::GWL_EXSTYLE) & ~win::LONG(win::WS_EX_LAYERED));
  }
  rtl::FreeAndNil(CoverForm);
  // A hidden dialog has no border window; WMShowWindow makes it again if the skin still asks for
  // one.
  SetExtendedBorders(false);
}

void TacDialogWnd::CloseByButton(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  // Settled before the message is passed on, while the dialog is still visible. The same answer
  // later tells whether there is a picture to clear away.
  const bool animated = HidesAnimated() && win::IsWindowVisible(wnd);
  if (animated) {
    // The dialog's look as it closes, children included, for the hide
    // animation: in the border window, or a cover over the dialog.
    PaintCache();
    CopyDialogImage(this, CommonData->CacheBitmap, true);
    rtl::FreeAndNil(CoverForm);
    if (BorderForm) {
      // Makes sure the window exists before its handle is used. Its region is then removed so that
      // the picture covers the client as well.
      BorderForm->CreateBorderWindow();
      const win::HWND border = BorderForm->AForm->Handle();
      win::SetWindowRgn(border, nullptr, win::FALSE);
      UpdateLayeredFromBitmap(border, CommonData->CacheBitmap, 255, nullptr);
      BorderForm->Showing = true;
    } else {
      CoverForm = CreateCoverForm(wnd);
    }
  }
  inherited::WndProc(Message);
  if (!animated || Destroyed || !win::IsWindow(wnd)) return;
  // The dialog stayed open: its picture must not stay over it, and its
  // background is painted afresh.
  if (win::IsWindowVisible(wnd)) {
    rtl::FreeAndNil(CoverForm);
    CommonData->BgChanged = true;
    if (BorderForm) {
      BorderForm->Showing = false;
      RefreshBorder(true);
    }
  }
}

// Destruction is handled first, skinned or not, so that the adapter lets go in time. Next come
// messages for a dialog without a usable skin, then the skin's own commands, which share one
// message number and carry the command in WParam, and then the window's messages.
void TacDialogWnd::WndProc(TMessage& Message) {
  if (Message.Msg == win::WM_DESTROY || Message.Msg == win::WM_NCDESTROY) {
    HandleDestroy(Message);
    // Destroyed is the mark handlers test after they have passed a message on. From here on they
    // must not touch the window.
    if (Unhooked || Message.Msg == win::WM_NCDESTROY) Destroyed = true;
    return;
  }
  if (Unhooked || !CommonData || !Manager || !Manager->Active() || !CommonData->Skinned()) {
    // An unskinned dialog still listens for its own manager loading a skin. Looking up the section
    // again can make it skinned, so that the next message takes the path below.
    if (Message.Msg == SkinCommandMessage && SkinCommandOf(Message.WParam) == scSkinLoaded && CommonData &&
        Message.LParam == win::LPARAM(CommonData->SkinManager())) {
      FreeBrush();
      CommonData->UpdateIndexes();
    }
    inherited::WndProc(Message);
    return;
  }
  if (Message.Msg == SkinCommandMessage) {
    HandleSkinnedCommand(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_SIZE:
      WMSize(Message);
      return;
    case win::WM_SETFOCUS:
      WMSetFocus(Message);
      return;
    case win::WM_ENABLE:
    case win::WM_SETTEXT:
      WMEnableOrSetText(Message);
      return;
    case win::WM_PAINT:
      WMPaint(Message);
      return;
    case win::WM_ERASEBKGND:
      WMEraseBkgnd(Message);
      return;
    case win::WM_SHOWWINDOW:
      WMShowWindow(Message);
      return;
    case win::WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(Message);
      return;
    case win::WM_COMMAND:
      WMCommand(Message);
      return;
    case win::WM_DRAWITEM:
      WMDrawItem(Message);
      return;
    case win::WM_NCHITTEST:
      WMNCHitTest(Message);
      return;
    case win::WM_NCPAINT:
      WMNCPaint(Message);
      return;
    case win::WM_NCACTIVATE:
      WMNCActivate(Message);
      return;
    case win::WM_GETDLGCODE:
      return;  // swallowed
    case win::WM_NCLBUTTONDOWN:
      // False means that the press has been passed on already and must not be handled twice.
      if (ResolvePressHitCode(Message)) WMNCLButtonDown(Message);
      return;
    case win::WM_NCLBUTTONUP:
    case win::WM_LBUTTONUP:
      WMNCLButtonUp(Message);
      return;
    case win::WM_NCLBUTTONDBLCLK:
      WMNCLButtonDblClk(Message);
      return;
    case win::WM_NCRBUTTONDOWN:
      WMNCRButtonDown(Message);
      return;
    case win::WM_NCRBUTTONUP:
      WMNCRButtonUp(Message);
      return;
    case win::WM_PRINT:
      WMPrint(Message);
      return;
    case win::WM_CTLCOLORDLG:
      Message.Result = win::LRESULT(DialogBrush());
      return;
    case win::WM_MOUSEMOVE:
      WMMouseMove(Message);
      return;
    case win::WM_MOUSELEAVE:
    case win::WM_NCMOUSELEAVE:
      WMMouseLeave(Message);
      return;
    case win::DM_SETDEFID:
      DMSetDefID(Message);
      return;
    case win::WM_USER + 302:
      PassAndRemapChildren(Message);
      return;
    case win::WM_STYLECHANGED:
      WMStyleChanged(Message);
      return;
    case win::CM_VISIBLECHANGED:
      CallInherited(Message);
      // Hidden: a fading title button has nothing left to fade on.
      if (Message.WParam == 0) StopButtonAnimations();
      return;
    default:
      CallInherited(Message);
      return;
  }
}

// ---------------------------------------------------------------- the window procedure's handlers

void TacDialogWnd::CallInherited(TMessage& Message) {
  // The usual way for messages with no special treatment, plus the work that has to follow some of
  // them: after a move, a size change or a restore the border window and the maximise button must
  // catch up.
  const win::HWND wnd = WndHandle;
  inherited::WndProc(Message);
  if (Message.Msg == win::WM_EXITSIZEMOVE && !Destroyed && !(WndStateBits & 0x80)) RefreshBorder(false);
  if (Message.Msg == win::WM_SYSCOMMAND) {
    // The low four bits of a system command are the system's own and are masked off before
    // comparing. For a drag, 0xF012 splits into the command 0xF010 and the 2 tested beside it.
    const win::WPARAM command = Message.WParam & 0xFFF0;
    if (command == 0xF010 && (Message.WParam & 0xF) == 2) {
      if (win::IsWindow(wnd)) win::UpdateWindow(wnd);
      if (!Destroyed && win::IsWindow(wnd)) RefreshBorder(false);
    } else if (command == win::SC_MAXIMIZE || command == win::SC_RESTORE) {
      // A trick to reset the maximise button: SetHotButton does nothing when the code stays the
      // same, so the button is first declared hot. The call with 0 then sets it to normal and
      // repaints it.
      if (HasMaximizeBox()) HotHitCode = win::HTMAXBUTTON;
      SetHotButton(0, true);
    }
  }
}

// A command that ends in break is passed on afterwards; one that returns is finished here. Answers
// go into Message.Result.
void TacDialogWnd::HandleSkinnedCommand(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  switch (SkinCommandOf(Message.WParam)) {
    case scSkinLoaded:
      FreeBrush();
      SetExtendedBorders(Manager->ExtendedBorders());
      // The command may be about another manager. Then only the brush and the border window have
      // been brought up to date, and the message is passed on.
      if (Message.LParam != win::LPARAM(CommonData->SkinManager())) break;
      CommonData->UpdateIndexes();
      CommonData->BgChanged = true;
      CaptionSectionIndex = Manager->GetSectionIndex("CAPTION");
      InitTitleButtons();
      // Given back while the skin was off: the adapter draws the buttons again.
      TakeSystemMenuStyle();
      SendToChildWindows(wnd, Message);
      return;
    case scSkinRemoved:
      FreeBrush();
      break;
    case scSkinRefresh:
      FreeBrush();
      CommonData->UpdateIndexes();
      SetExtendedBorders(Manager->ExtendedBorders());
      CommonData->BgChanged = true;
      RefreshBorder(true);
      return;
    case scUpdateBorderForm:
      RefreshBorder(false);
      break;
    case scSetUpdating:
      CommonData->SetFrameUpdating(SkinCommandFlag(Message.WParam));
      break;
    case scIsBusy:
      Message.Result = CommonData->Updating ? 1 : 0;
      return;
    case scNeedsChildRepaint: {
      const TsGeneralData& s = Manager->gd[size_t(CommonData->SectionIndex)];
      // Children have to repaint when the face is a gradient or an image, as their background then
      // depends on where they are. On a plain colour it does not.
      Message.Result = s.GradientPercent + s.ImagePercent > 0 ? 1 : 0;
      return;
    }
    case scGetColor:
      Message.Result = CommonData->GetStateColor(0, wnd);
      return;
    case scRemapChildren:
      if (Provider) Provider->MapChildWindows(wnd);
      break;
    case scGetBackground:
      AnswerBackground(reinterpret_cast<TBgRequest*>(Message.LParam));
      return;
    case scGetClientOffset:
      // X goes into the low and Y into the high 16 bits: 6 and 32 give 0x00200006.
      Message.Result = win::LRESULT((OffsetX() & 0xFFFF) | (OffsetY() & 0xFFFF) << 16);
      return;
    default:
      break;
  }
  CallInherited(Message);
}

// Tells a child what lies behind it, by colour or by bitmap. The image is brought up to date
// first, since the answer may point into it. For a bitmap answer X and Y say where the client
// begins in the image; the bitmap stays the dialog's and must not be freed by the asker.
void TacDialogWnd::AnswerBackground(TBgRequest* Request) {
  if (!Request) return;
  Request->X = Request->Y = 0;
  if (Request->Fill) {
    Request->X += OffsetX();
    Request->Y += OffsetY();
  }
  if (CommonData->BgChanged) PaintCache();
  CommonData->AnswerBgRequest(*Request, 0, nullptr);
  if (Request->Kind == 2 && !Request->Fill) {
    if (!Request->Bmp) {
      PaintCache();
      Request->Bmp = CommonData->CacheBitmap;
    }
    Request->X = OffsetX();
    Request->Y = OffsetY();
  }
}

void TacDialogWnd::WMSetFocus(TMessage& Message) {
  PassOn(Message);
  win::RedrawWindow(WndHandle, nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
}

void TacDialogWnd::WMEnableOrSetText(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  // A hidden dialog has nothing to repaint.
  if (!win::IsWindowVisible(wnd)) {
    CallInherited(Message);
    return;
  }
  // Passed on first, as the new text or state is in place only afterwards. The image is then
  // marked as stale, because the title is part of it.
  PassOn(Message);
  if (Message.Msg == win::WM_SETTEXT) ReadWindowText();
  CommonData->BgChanged = true;
  if (Message.Msg == win::WM_SETTEXT && BorderForm)
    RefreshBorder(false);
  else
    win::SendMessageA(wnd, win::WM_NCPAINT, 1, 0);
}

void TacDialogWnd::WMPaint(TMessage& Message) {
  if (!PaintForbidden) {
    PassOn(Message);
    return;
  }
  win::PAINTSTRUCT ps{};
  // Beginning and ending the paint marks the area as painted; without that the system would send
  // WM_PAINT over and over. BeginPaint also sends any erase still due, which is what draws the
  // face.
  win::BeginPaint(WndHandle, &ps);
  win::EndPaint(WndHandle, &ps);
  Message.Result = 0;
}

void TacDialogWnd::WMEraseBkgnd(TMessage& Message) {
  ReadGeometry();
  // The children are looked up once, at the first erase, when the dialog has them; later changes
  // are picked up by other messages.
  if (!ChildrenMapped) {
    if (Provider) Provider->MapChildWindows(WndHandle);
    ChildrenMapped = true;
  }
  PaintBackground(reinterpret_cast<win::HDC>(Message.WParam));
  Message.Result = 1;
}

void TacDialogWnd::WMShowWindow(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  PassOn(Message);
  if (Message.WParam && !Destroyed && win::IsWindow(wnd)) SetExtendedBorders(Manager->ExtendedBorders());
  // An LParam other than 0 means that the dialog is not shown by a direct call but, say, along
  // with its owner. No animation runs then, and none for a hide.
  if (!Message.WParam || Message.LParam != 0 || Destroyed || !win::IsWindow(wnd)) return;
  TacFormAnimation* show = Manager->AnimEffects()->DialogShow();
  if (show->Active() && show->Time() > 0 && LayeredWindowsAvailable()) {
    ReadWindowText();
    if (Provider) Provider->MapChildWindows(wnd);
    AnimateDialogShow(this, show->Time(), 255, show->Mode());
  }
}

void TacDialogWnd::WMCommand(TMessage& Message) {
  // The whole WParam is compared, notification code included, so a plain click matches but other
  // notifications from the same buttons take the usual way.
  if (Message.WParam == win::IDCANCEL || Message.WParam == win::IDYES)
    CloseByButton(Message);
  else
    CallInherited(Message);
}

void TacDialogWnd::WMDrawItem(TMessage& Message) {
  const auto* item = reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam);
  // An owner-drawn static control writes its text on the skinned face, so the text must not bring
  // a coloured box along.
  if (item && item->CtlType == win::ODT_STATIC) win::SetBkMode(item->hDC, win::TRANSPARENT);
  CallInherited(Message);
}

void TacDialogWnd::WMNCHitTest(TMessage& Message) {
  // The border window tests the frame; the window keeps its client.
  if (BorderForm) {
    PassOn(Message);
    return;
  }
  ReadGeometry();
  const win::POINT p{win::GET_X_LPARAM(Message.LParam) - WndRect.left,
                     win::GET_Y_LPARAM(Message.LParam) - WndRect.top};
  const Integer code = HitTest(p);
  // Caption and unknown points are passed on, so that the system still finds its sizing edges and
  // its own caption. The hot button is cleared in that case.
  if (code != 0 && code != win::HTCAPTION) {
    Message.Result = code;
    return;
  }
  PassOn(Message);
  SetHotButton(0, true);
}

void TacDialogWnd::WMNCPaint(TMessage& Message) {
  if (!win::IsWindowVisible(WndHandle)) {
    CallInherited(Message);
    return;
  }
  ReadGeometry();
  ReadWindowText();
  // The border window may not be there yet when the frame is first painted. It is brought up here,
  // but not in the middle of an animation or a drag, which show the dialog their own way.
  if (BorderForm && !AnimationRunning && !(WndStateBits & 0x80) &&
      !(BorderForm->AForm && win::IsWindowVisible(BorderForm->AForm->Handle())))
    RefreshBorder(true);
  PaintNonClient(nullptr);
  Message.Result = 1;
}

void TacDialogWnd::WMNCActivate(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  if (!win::IsWindowVisible(wnd)) {
    // Nothing to repaint now, but the caption shown later (without
    // activation) must look as the dialog is: one hidden while active lost
    // it meanwhile, so its image is made again when it next shows.
    const bool active = Message.WParam != 0;
    if (active != Active && CommonData) CommonData->BgChanged = true;
    Active = active;
    CallInherited(Message);
    return;
  }
  // The default handling draws the system's caption at once. With redrawing off that does not
  // show; it must be on again before RepaintAll, which draws the skin's caption in the new state.
  win::SendMessageA(wnd, win::WM_SETREDRAW, 0, 0);
  PassOn(Message);
  Active = Message.WParam != 0;
  win::SendMessageA(wnd, win::WM_SETREDRAW, 1, 0);
  RepaintAll();
}

bool TacDialogWnd::ResolvePressHitCode(TMessage& Message) {
  ReadGeometry();
  if (BorderForm && Integer(Message.WParam) == 19) {
    PassOn(Message);
    return false;
  }
  if (BorderForm) {
    // From the border window: -1 asks its hit test.
    ResolveBorderHitCode(Message);
  } else if (Message.WParam != win::HTBOTTOMRIGHT) {
    const win::POINT p{win::GET_X_LPARAM(Message.LParam) - WndRect.left,
                       win::GET_Y_LPARAM(Message.LParam) - WndRect.top};
    const Integer code = HitTest(p);
    // HitTest knows only the title and the maximised rim. Where it finds nothing, the code the
    // system sent is kept, so sizing by an edge still works. The lower right corner is not tested
    // at all.
    Message.WParam = win::WPARAM(code == 0 ? Integer(Message.WParam) : code);
  }
  return true;
}

void TacDialogWnd::WMNCLButtonDblClk(TMessage& Message) {
  const win::HWND wnd = WndHandle;
  // A quick second press on a title button is a press like the first.
  if (IsTitleButtonHitCode(Integer(Message.WParam))) {
    ReadGeometry();
    WMNCLButtonDown(Message);
    return;
  }
  if (Message.WParam == win::HTCAPTION) {
    if (CanMaximize() || CanRestore()) {
      // A double click brings a maximised or minimised dialog back to its normal size and
      // maximises one that has it.
      SendSysCommand(win::IsZoomed(wnd) || win::IsIconic(wnd) ? win::SC_RESTORE : win::SC_MAXIMIZE);
      if (SystemMenu) SystemMenu->UpdateItems();
    }
    Message.WParam = 0;
  } else if (Message.WParam == win::HTSYSMENU) {
    SendSysCommand(win::SC_CLOSE);
  }
}

void TacDialogWnd::WMNCRButtonDown(TMessage& Message) {
  // Swallowed, so that the system does not react to the press with its own menu; the skinned one
  // opens on the release.
  if (Message.WParam == win::HTCAPTION || Message.WParam == win::HTSYSMENU) return;
  CallInherited(Message);
}

void TacDialogWnd::WMNCRButtonUp(TMessage& Message) {
  ResolveBorderHitCode(Message);
  if (Message.WParam == win::HTCAPTION || Message.WParam == win::HTSYSMENU) {
    SetHotButton(0, true);
    PopupSystemMenu(win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam));
  }
}

void TacDialogWnd::WMPrint(TMessage& Message) {
  // The whole skinned dialog, as the frame and the background show it.
  win::HDC dc = reinterpret_cast<win::HDC>(Message.WParam);
  ReadGeometry();
  ReadWindowText();
  if (Message.LParam & win::PRF_NONCLIENT) PaintFrame(dc);
  if (Message.LParam & (win::PRF_CLIENT | win::PRF_ERASEBKGND)) {
    const Integer saved = win::SaveDC(dc);
    win::POINT old{};
    // When the frame is printed too, the client has to be moved inside it. When the client is
    // printed alone it starts at the DC's origin.
    win::OffsetViewportOrgEx(dc, (Message.LParam & win::PRF_NONCLIENT) ? OffsetX() : 0,
                             (Message.LParam & win::PRF_NONCLIENT) ? OffsetY() : 0, &old);
    PaintBackground(dc);
    win::RestoreDC(dc, saved);
  }
  Message.Result = 0;
}

void TacDialogWnd::WMMouseMove(TMessage& Message) {
  // The mouse is on the dialog's own face, so no control under it can be the active one.
  if (win::IsWindowEnabled(WndHandle) && Manager) Manager->SetActiveControl(nullptr);
  CallInherited(Message);
}

void TacDialogWnd::WMStyleChanged(TMessage& Message) {
  CallInherited(Message);
  const auto* styles = reinterpret_cast<const win::STYLESTRUCT*>(Message.LParam);
  if (Destroyed || !styles || !win::IsWindow(WndHandle)) return;
  // The title buttons follow the boxes and the help flag the window has
  // now; the system menu style stays as it was kept when the dialog was
  // skinned (the adapter takes it itself).
  const win::LONG before = WndStyle, beforeEx = WndExStyle;
  constexpr win::LONG kBoxes = win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX;
  if (Message.WParam == win::WPARAM(win::GWL_STYLE))
    WndStyle = (WndStyle & ~kBoxes) | (win::LONG(styles->styleNew) & kBoxes);
  else if (Message.WParam == win::WPARAM(win::GWL_EXSTYLE))
    WndExStyle = (WndExStyle & ~win::LONG(win::WS_EX_CONTEXTHELP)) |
                 (win::LONG(styles->styleNew) & win::LONG(win::WS_EX_CONTEXTHELP));
  // Taking or giving back WS_SYSMENU also arrives here as a style change. It alters neither of the
  // kept bits and ends at this line, so the adapter does not repaint because of its own work.
  if (WndStyle == before && WndExStyle == beforeEx) return;
  // A button gone while hot or pressed is let go of, its fade and glow
  // with it, and painted nowhere.
  for (const auto& [code, button] : {std::pair{win::HTMINBUTTON, &MinimizeBtn}, std::pair{win::HTMAXBUTTON, &MaximizeBtn},
                                     std::pair{win::HTHELP, &HelpBtn}}) {
    if (ButtonByHitCode(code)) continue;
    button->State = 0;
    rtl::FreeAndNil(button->Animation);
    HideGlowEffect(button->GlowID);
    button->GlowID = -1;
    if (HotHitCode == code) {
      HotHitCode = 0;
      DialogButtonPressed = false;
    }
  }
  if (SystemMenu) SystemMenu->UpdateItems();
  CommonData->BgChanged = true;
  win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
  RefreshBorder(true);
}

void TacDialogWnd::WMMouseLeave(TMessage& Message) {
  SetHotButton(0, true);
  CallInherited(Message);
}

void TacDialogWnd::DMSetDefID(TMessage& Message) {
  CallInherited(Message);
  if (Provider && win::IsWindow(WndHandle)) Provider->MapChildWindows(WndHandle);
}

void TacDialogWnd::PassAndRemapChildren(TMessage& Message) {
  PassOn(Message);
  if (Provider) Provider->MapChildWindows(WndHandle);
  // The children have been looked up again by now, so the redraw, which runs at once, already
  // finds the new ones.
  win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
}

}  // namespace skin
