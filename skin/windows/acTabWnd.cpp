/*
 * Draws skinned tab controls, page controls and the pages inside them. PaintControl, run mostly
 * from the erase message, paints the tab row and then the body into the CommonData cache, copies
 * the cache to the window without the selected tab, and adds that tab last from a bitmap of its
 * own. The geometry functions turn the control's style and reported rectangles into the areas used
 * for this. Page adapters live in one shared list, filled and swept by AttachPageAdapters, and
 * take their background from the parent window. Messages sent to a control can remove the skin or
 * the adapter, so state is tested again after them.
 */
#include "skin/windows/acTabWnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSectionPainting.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinText.h"
#include "skin/engine/sStyleSimply.h"
#include "skin/engine/sVclUtils.h"
#include "skin/windows/acAdapterPainting.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acSpinWnd.h"

RTL_IMPLEMENT_CLASS(skin::TacTabControlWnd)
RTL_IMPLEMENT_CLASS(skin::TacPageControlWnd)
RTL_IMPLEMENT_CLASS(skin::TacPageWnd)

namespace skin {

using rtl::Integer;

namespace {

using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

// The list owns the page adapters of all page controls. It is created on first use, so it does not
// depend on the order in which static objects are built.
std::vector<TacPageWnd*>& PageAdapters() {
  static std::vector<TacPageWnd*> list;
  return list;
}

win::RECT Moved(win::RECT R, const win::POINT& By) {
  win::OffsetRect(&R, By.x, By.y);
  return R;
}

}  // namespace

// ---------------------------------------------------------------- geometry

TacTabPosition TabPositionOf(win::DWORD Style) {
  // TCS_RIGHT and TCS_BOTTOM are the same bit; only TCS_VERTICAL tells which of the two is meant,
  // so it has to be tested first.
  if (Style & win::TCS_VERTICAL) return (Style & win::TCS_RIGHT) ? tabRight : tabLeft;
  return (Style & win::TCS_BOTTOM) ? tabBottom : tabTop;
}

// 0 stands for real tabs, 1 for buttons and 2 for flat buttons. Flat comes first because a flat
// control normally carries TCS_BUTTONS as well.
Integer TabKindOf(win::DWORD Style) {
  if (Style & win::TCS_FLATBUTTONS) return 2;
  return (Style & win::TCS_BUTTONS) ? 1 : 0;
}

// Turns the rectangle the control reports for a tab into the one its skinned face fills. Buttons
// and empty rectangles come back unchanged. The active tab grows over its neighbours; for top tabs
// {2, 2, 62, 20} becomes {0, 0, 64, 22} when active and {2, 2, 61, 24} when not.
win::RECT AdjustTabRect(win::RECT R, TacTabPosition Position, Integer Kind, bool Active) {
  if (Kind != 0 || win::IsRectEmpty(&R)) return R;
  const Integer a = Active ? 1 : 0;
  if (Active) {
    R.bottom -= 1;
  } else {
    R.bottom += 3;
    R.right -= 1;
  }
  switch (Position) {
    case tabTop:
      win::InflateRect(&R, 2 * a, 2 * a);
      R.bottom += 1;
      break;
    case tabBottom:
      // An item {2, 100, 62, 118} becomes {0, 97, 64, 119} when active. Otherwise it becomes {2,
      // 98, 61, 118}: the 3 pixels added to the bottom above are taken off again, and the tab
      // grows only toward the body.
      win::InflateRect(&R, 2 * a, a);
      R.top -= 2;
      R.bottom += Active ? 1 : -3;
      break;
    case tabLeft:
      // An item {2, 2, 22, 62} becomes {1, 0, 25, 63} when active and {2, 1, 25, 62} when not, so
      // both reach 3 pixels further right, toward the body.
      win::InflateRect(&R, 0, 1);
      R.right += 2;
      if (Active) {
        win::InflateRect(&R, 1, 1);
      } else {
        R.bottom -= 4;
        R.right += 2;
      }
      break;
    case tabRight:
      // An item {100, 2, 120, 62} becomes {97, 0, 121, 64} when active and {98, 1, 119, 62} when
      // not. The steps build on each other, so a change to one shifts both results.
      win::InflateRect(&R, 1, 0);
      win::OffsetRect(&R, -1, -1);
      if (Active) {
        win::InflateRect(&R, 1, 1);
        R.bottom += 3;
      } else {
        R.bottom -= 2;
      }
      break;
  }
  return R;
}

namespace {

// The body and the tab row share one edge, 4 pixels above the display
// area for top tabs (1 pixel beside it for the other sides).
win::RECT SplitTabArea(Integer W, Integer H, const win::RECT& P, TacTabPosition Position, bool HasTabs, bool Row) {
  // In a 200 x 100 control with top tabs and P.top at 26 the row is {0, 0, 200, 22} and the body
  // {0, 22, 200, 100}. Without tabs both calls return the whole window.
  win::RECT r{0, 0, W, H};
  if (!HasTabs) return r;
  switch (Position) {
    case tabTop: (Row ? r.bottom : r.top) = P.top - 4; break;
    case tabBottom: (Row ? r.top : r.bottom) = P.bottom + 1; break;
    case tabLeft: (Row ? r.right : r.left) = P.left - 1; break;
    case tabRight: (Row ? r.left : r.right) = P.right + 1; break;
  }
  return r;
}

}  // namespace

win::RECT TabBodyRect(Integer W, Integer H, const win::RECT& P, TacTabPosition Position, bool HasTabs) {
  return SplitTabArea(W, H, P, Position, HasTabs, false);
}

win::RECT TabRowRect(Integer W, Integer H, const win::RECT& P, TacTabPosition Position, bool HasTabs) {
  return SplitTabArea(W, H, P, Position, HasTabs, true);
}

// Numbers the rows so that the one next to the body is the highest and PaintTabRow paints it last.
// With top tabs 18 pixels high, bottoms at 20 and 38 give (9 + 20) / 18 = 1 and (9 + 38) / 18 = 2;
// half a tab is added so that small offsets do not change the row. Bottom and right tabs count
// from the far side, hence the subtraction from Rows.
Integer TabRowOf(const win::RECT& Item, const win::RECT& Row, Integer Rows, TacTabPosition Position) {
  if (Rows < 2) return 1;
  // At least 1, as both sizes are used as divisors.
  const Integer w = std::max<Integer>(Item.right - Item.left, 1), h = std::max<Integer>(Item.bottom - Item.top, 1);
  switch (Position) {
    case tabTop: return (h / 2 + Item.bottom) / h;
    case tabLeft: return (w / 2 + Item.right) / w;
    case tabRight: return Rows - (Item.right + w / 2 - Row.left) / w + 1;
    case tabBottom: return Rows - (Item.bottom + h / 2 - Row.top) / h + 1;
  }
  return 1;
}

// ---------------------------------------------------------------- tab control

TacTabControlWnd::TacTabControlWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section,
                                   TsSkinManager* AManager, TsCommonData* Data)
    : TacMainWnd(Handle, RefreshFrame, Section.empty() ? "PAGECONTROL" : Section, AManager, Data) {}

void TacTabControlWnd::Destruct() {
  inherited::Destruct();
  // The scroller's adapter may be inside a click of its own.
  FreeAdapter(SpinAdapter);
}

TacTabPosition TacTabControlWnd::Position() {
  return TabPositionOf(win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE)));
}

Integer TacTabControlWnd::ItemCount() {
  return Integer(win::SendMessageA(WndHandle, win::TCM_GETITEMCOUNT, 0, 0));
}

// The display area the control reports, with its top moved down by 2 pixels. The split between row
// and body is worked out from this moved top, so a change here shifts both areas for top tabs.
// WindowSize must be up to date.
win::RECT TacTabControlWnd::PageRect() {
  win::RECT r{0, 0, WindowSize.cx, WindowSize.cy};
  win::SendMessageA(WndHandle, win::TCM_ADJUSTRECT, win::FALSE, win::LPARAM(&r));
  r.top += 2;
  return r;
}

win::RECT TacTabControlWnd::BodyRect() {
  return TabBodyRect(WindowSize.cx, WindowSize.cy, PageRect(), Position(), ItemCount() > 0);
}

win::RECT TacTabControlWnd::TabRect(Integer Index, bool Active) {
  // No selection arrives here as -1 and yields an empty rectangle, which PaintControl and PaintTab
  // take as nothing to draw.
  if (Index < 0 || Index >= ItemCount()) return {};
  win::RECT r{};
  win::SendMessageA(WndHandle, win::TCM_GETITEMRECT, win::WPARAM(Index), win::LPARAM(&r));
  const win::DWORD style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  r = AdjustTabRect(r, TabPositionOf(style), TabKindOf(style), Active);
  // A tab larger than its whole control (a tab size or font at its
  // extremes) is drawn on the part of the control it covers: its face is
  // made as large as the tab.
  if (r.right - r.left > WindowSize.cx || r.bottom - r.top > WindowSize.cy) {
    const win::RECT window{0, 0, WindowSize.cx, WindowSize.cy};
    win::IntersectRect(&r, &r, &window);
  }
  return r;
}

// The section changes with the tabs' side only while the control has the standard one; a section
// of its own is used for every side. kSides is indexed by the tab position, so its order has to
// follow TacTabPosition.
std::string TacTabControlWnd::BodySection() {
  if (ItemCount() <= 0) return "CHECKBOX";
  if (CommonData->SkinSection() != "PAGECONTROL") return CommonData->SkinSection();
  static const char* const kSides[] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT", "PAGECONTROLRIGHT"};
  return kSides[Position()];
}

// The control creates and destroys its scroller as the tabs stop or start to fit, so the adapter
// is made anew on each call instead of being kept for a window that may be gone. Without a skin or
// a scroller the old adapter is just freed.
void TacTabControlWnd::UpdateSpin() {
  // Unskinned, the scroller keeps its own look.
  const win::HWND spin = CommonData && CommonData->Skinned()
                             ? win::FindWindowExA(WndHandle, nullptr, win::UPDOWN_CLASSA, nullptr)
                             : nullptr;
  FreeAdapter(SpinAdapter);
  if (!spin) return;
  SpinAdapter = rtl::Create<TacSpinWnd>(spin, false, "UPDOWNBTN", Manager, nullptr);
  if (Manager) SpinAdapter->CommonData->SetSkinManager(Manager);
}

// Lays the parent's background under the whole row, then paints the unselected tabs into the
// cache.
void TacTabControlWnd::PaintTabRow(gui::TBitmap* Cache, const win::RECT& Row) {
  TParentBgInfo background;
  GetWindowParentBgInfo(WndHandle, background);
  if (background.Ready && background.Bmp) {
    // The copy is limited to the size of the parent's bitmap. The source point is the background's
    // offset plus this window's place in its parent plus the row's, so the picture runs on
    // unbroken from the parent.
    const Integer w = std::min<Integer>(Row.right - Row.left, background.Bmp->Width()),
                  h = std::min<Integer>(Row.bottom - Row.top, background.Bmp->Height());
    CopyBitmapRect(Cache, {Row.left, Row.top, Row.left + w, Row.top + h}, background.Bmp,
                   background.X + OriginInParent.x + Row.left, background.Y + OriginInParent.y + Row.top);
  } else {
    FillColorRect(Cache, Row, background.Color);
  }
  const Integer count = ItemCount(), selected = Integer(win::SendMessageA(WndHandle, win::TCM_GETCURSEL, 0, 0));
  const Integer rows = Integer(win::SendMessageA(WndHandle, win::TCM_GETROWCOUNT, 0, 0));
  const TacTabPosition position = Position();
  // Later rows overlap earlier ones.
  for (Integer row = 1; row <= std::max<Integer>(rows, 1); ++row)
    for (Integer i = 0; i < count; ++i) {
      // The selected tab is left to PaintControl, which draws it over its neighbours and the
      // body's edge.
      if (i == selected) continue;
      win::RECT item{};
      // The reported rectangle is used here, not TabRect: the enlarged one would distort the tab
      // height TabRowOf divides by.
      win::SendMessageA(WndHandle, win::TCM_GETITEMRECT, win::WPARAM(i), win::LPARAM(&item));
      if (TabRowOf(item, Row, rows, position) == row) PaintTab(i, 0, {0, 0}, Cache);
    }
}

void TacTabControlWnd::PaintControl(win::HDC Given, bool UseGiven) {
  ReadWindowGeometry(WndHandle);
  if (CommonData->HoldPainting()) return;
  TsSkinManager* manager = CommonData->SkinManager();
  if (!manager) return;
  // The given DC is used only when the caller insists, during an animation or while printing;
  // otherwise the window's own DC is taken.
  const bool own = !(UseGiven || AnimationFlag() || CommonData->PrintDC);
  TOwnDC dc(WndHandle, own ? nullptr : Given);
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });

  CommonData->BgChanged = true;
  const std::string body = BodySection();
  // The index is renewed at each painting, as the section depends on the tab side and on whether
  // there are tabs. PaintTab falls back on it for the label colours.
  CommonData->SectionIndex = manager->GetSectionIndex(body);
  TParentBgInfo background;
  GetWindowParentBgInfo(WndHandle, background);
  CommonData->InitCacheBitmap();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  const bool hasTabs = ItemCount() > 0;
  if (CommonData->BgChanged) {
    if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
    const win::RECT page = PageRect();
    // The row goes in before the body, so the body covers whatever bottom and right tabs extend
    // into it.
    if (hasTabs) PaintTabRow(cache, TabRowRect(w, h, page, Position(), true));
    // The tabs were asked of the control, whose procedures may have freed
    // the skin.
    if (Unhooked || !CommonData || CommonData->SkinManager() != manager || CommonData->CacheBitmap != cache) return;
    const win::RECT bodyRect = TabBodyRect(w, h, page, Position(), hasTabs);
    PaintSectionItem(CommonData->SectionIndex, body, background, 0, 0, bodyRect,
                     {OriginInParent.x + bodyRect.left, OriginInParent.y + bodyRect.top}, cache, manager);
    CommonData->BgChanged = false;
  }
  // Kept for WM_SIZE, which compares it with the new size to see whether the window shrank.
  FLastPaintSize = WindowSize;
  const Integer selected = hasTabs ? Integer(win::SendMessageA(WndHandle, win::TCM_GETCURSEL, 0, 0)) : -1;
  const win::RECT active = selected >= 0 ? TabRect(selected, true) : win::RECT{};
  const int clipped = win::SaveDC(dc);
  // The selected tab's area is left out of the copy and filled once below, so the bare cache never
  // flashes there. The clip is undone before the tab is drawn.
  win::ExcludeClipRect(dc, active.left, active.top, active.right, active.bottom);
  win::BitBlt(dc, 0, 0, w, h, cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  win::RestoreDC(dc, clipped);
  if (!win::IsRectEmpty(&active)) {
    const Integer aw = active.right - active.left, ah = active.bottom - active.top;
    TBitmapPtr tab(CreateBitmap32(aw, ah));
    // The negative offset moves the tab's rectangle to 0, 0 in its own bitmap.
    PaintTab(selected, 2, {-active.left, -active.top}, tab.get());
    win::BitBlt(dc, active.left, active.top, aw, ah, tab->Canvas()->Handle(), 0, 0, win::SRCCOPY);
  }
  // The owner's graphic controls come last, because the copies above would cover them.
  if (auto* owner = CommonData->OwnerWinControl()) PaintGraphicControls(dc, owner, {0, 0}, true);
}

// Paints the face and label of one tab onto Target, moved by Offset. State 2 together with the
// current selection makes it the selected tab, which gets the larger rectangle. Target may be the
// cache itself, as in PaintTabRow, or a bitmap as large as the tab.
void TacTabControlWnd::PaintTab(Integer Index, Integer State, const win::POINT& Offset, gui::TBitmap* Target) {
  if (!Target) return;
  // The control's procedures may free the skin when asked: everything is
  // asked before the skin is read.
  const auto font = reinterpret_cast<win::HFONT>(win::SendMessageA(WndHandle, win::WM_GETFONT, 0, 0));
  const Integer selected = Integer(win::SendMessageA(WndHandle, win::TCM_GETCURSEL, 0, 0));
  const bool isSelected = State == 2 && Index == selected;
  win::RECT r = TabRect(Index, isSelected);
  // The buffer starts zeroed, so the label is an empty string if the control writes no text.
  std::vector<char> text(4096, '\0');
  win::TCITEMA item;
  item.mask = win::TCIF_TEXT | win::TCIF_IMAGE | win::TCIF_STATE;
  item.pszText = text.data();
  item.cchTextMax = Integer(text.size());
  win::SendMessageA(WndHandle, win::TCM_GETITEMA, win::WPARAM(Index), win::LPARAM(&item));
  const std::string label(text.data());
  if (Unhooked || !CommonData) return;
  TsSkinManager* manager = CommonData->SkinManager();
  gui::TBitmap* cache = CommonData->CacheBitmap;
  if (!manager || !cache) return;
  const Integer rw = r.right - r.left, rh = r.bottom - r.top;
  if (rw <= 0 || rh <= 0) return;
  gui::TCanvas* canvas = Target->Canvas();
  rtl::TOwnedPtr<gui::TFont> savedFont(rtl::Create<gui::TFont>());
  // Target can be the shared cache, and PaintLabel changes the canvas font; putting it back keeps
  // one tab's font and rotation from reaching the next.
  savedFont->Assign(canvas->Font());
  rtl::TFinally restoreFont([&] { canvas->Font()->Assign(savedFont.get()); });
  if (font) canvas->Font()->SetHandle(font);

  const win::DWORD style = win::DWORD(win::GetWindowLongA(WndHandle, win::GWL_STYLE));
  const TacTabPosition position = TabPositionOf(style);
  const Integer kind = TabKindOf(style);
  Integer section = -1, mask = -1;
  std::string sectionName;
  // Without a section for top tabs no face is looked up for any kind, buttons included; section
  // and mask stay -1 and only the label is drawn.
  if (manager->CommonIndexes.Tabs[TsCommonIndexes::tbTop].Section > 0) {
    if (kind == 1 || kind == 2) {
      sectionName = kind == 1 ? "BUTTON" : "TOOLBUTTON";
      section = manager->GetSectionIndex(sectionName);
      mask = manager->FindMaskIndex(sectionName, "BORDERSMASK");
    } else {
      static const char* const kTabs[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
      sectionName = kTabs[position];
      section = manager->CommonIndexes.Tabs[size_t(position)].Section;
      mask = manager->CommonIndexes.Tabs[size_t(position)].Border;
    }
  }
  if (manager->IsValidSectionIndex(section) && manager->IsValidMaskIndex(mask)) {
    TBitmapPtr face(CreateBitmap32(rw, rh));
    const win::RECT target = Moved(r, Offset);
    if (isSelected) {
      // The selected tab lies partly over the body, so the cache's pixels below it serve as its
      // background. They are put into Target first and also handed over as the background for the
      // section.
      CopyBitmapRect(face.get(), {0, 0, rw, rh}, cache, r.left, r.top);
      CopyBitmapRect(Target, target, face.get(), 0, 0);
      TParentBgInfo under;
      MakeParentBgInfo(face.get(), 0, 0, under);
      PaintSectionItem(section, sectionName, under, 0, 2, target, {0, 0}, Target, manager);
    } else {
      TParentBgInfo under;
      MakeParentBgInfo(cache, r.left, r.top, under);
      // An unselected face is finished in its own bitmap and then copied, so that the clip set on
      // the DC below can hold it back from the body.
      PaintSectionItem(section, sectionName, under, 0, State, {0, 0, rw, rh}, {0, 0}, face.get(), manager);
      const win::HDC dc = canvas->Handle();
      const int saved = win::SaveDC(dc);
      // Unselected tabs above or left of the body never overlap it.
      if (position == tabTop || position == tabLeft) {
        const win::RECT body = Moved(BodyRect(), Offset);
        win::ExcludeClipRect(dc, body.left, body.top, body.right, body.bottom);
      }
      win::BitBlt(dc, target.left, target.top, rw, rh, face->Canvas()->Handle(), 0, 0, win::SRCCOPY);
      win::RestoreDC(dc, saved);
    }
  }
  // Without a tab section the labels take the body's colours.
  const Integer textSection = manager->IsValidSectionIndex(section) ? section : CommonData->SectionIndex;
  PaintLabel(canvas, Index, State, Moved(r, Offset), textSection, label, item.iImage, isSelected);
}

// Top and bottom labels are written horizontally by DrawSkinText; side labels need a rotated font
// and are placed by hand. The canvas font is changed and not put back here, as PaintTab does that.
void TacTabControlWnd::PaintLabel(gui::TCanvas* Canvas, Integer /*Index*/, Integer State, win::RECT R,
                                  Integer Section, const std::string& Text, Integer Image, bool Selected) {
  const auto images = reinterpret_cast<win::HIMAGELIST>(win::SendMessageA(WndHandle, win::TCM_GETIMAGELIST, 0, 0));
  // The control's procedures, asked above, may have freed the skin.
  if (Unhooked || !CommonData) return;
  TsSkinManager* manager = CommonData->SkinManager();
  if (!manager) return;
  // A control with an owner object uses the owner's font, which replaces the window font PaintTab
  // selected.
  if (gui::TControl* owner = CommonData->OwnerControl) Canvas->SetFont(owner->Font());
  int cw = 0, ch = 0;
  const bool withImage = images && Image >= 0 && win::ImageList_GetIconSize(images, &cw, &ch);
  const Integer rw = R.right - R.left, rh = R.bottom - R.top;
  const TacTabPosition position = Position();
  if (position == tabTop || position == tabBottom) {
    win::RECT text = R;
    if (withImage) {
      // Image and text are centred as one block. In a tab 100 wide with a 16-pixel image and 40
      // pixels of text the image starts at (100 - 64) / 2 = 18. The text is centred in the 84
      // pixels right of offset 16 and so starts at 38, 4 pixels after the image.
      const Integer x = R.left + (rw - (Canvas->TextWidth(Text) + cw + 8)) / 2, y = R.top + (rh - cw) / 2;
      win::ImageList_Draw(images, Image, Canvas->Handle(), x, y, win::ILD_NORMAL);
      text.left += cw;
    }
    DrawSkinText(Canvas, Text, true, text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE, Section,
                 State == 2 ? 1 : 0, manager);
    return;
  }
  // Labels of side tabs run upward on the left, downward on the right.
  if (!manager->IsValidSectionIndex(Section)) return;
  const TsGeneralData& data = manager->gd[size_t(Section)];
  Canvas->Brush()->SetStyle(gui::bsClear);
  gui::TFont* font = Canvas->Font();
  win::LOGFONTA lf{};
  lf.lfHeight = font->Height();
  // Angles are in tenths of a degree, counted counter-clockwise. -2700 is therefore the same as a
  // quarter turn counter-clockwise, and -900 is a quarter turn clockwise.
  lf.lfEscapement = lf.lfOrientation = position == tabLeft ? -2700 : -900;
  lf.lfWeight = win::FW_NORMAL;
  lf.lfItalic = font->Style().Contains(gui::fsItalic);
  lf.lfUnderline = font->Style().Contains(gui::fsUnderline);
  lf.lfStrikeOut = font->Style().Contains(gui::fsStrikeOut);
  lf.lfCharSet = font->Charset();
  // MS Sans Serif is a bitmap font, which GDI cannot rotate, so a scalable one takes its place.
  const std::string face = font->Name() == "MS Sans Serif" ? "Arial" : font->Name();
  // The structure was zeroed and the last byte is never written, so a name that is too long is cut
  // but still terminated.
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
  const gui::TColor color =
      gui::TColor(State != 0 && data.States > 1 ? data.HotFontColor[0] : data.FontColor[0]);
  const win::HFONT rotated = win::CreateFontIndirectA(&lf);
  font->SetHandle(rotated);
  win::DeleteObject(rotated);
  font->SetColor(color);
  const win::SIZE size = Canvas->TextExtent(Text);
  const Integer tw = size.cx, th = size.cy;
  if (position == tabLeft) {
    if (withImage) {
      if (Selected) win::OffsetRect(&R, 2, 0);
      // The block is centred along the height and read from the bottom up. With rh 100, a 16-pixel
      // image and 40 pixels of text, y is 100 - 20 - 16 = 64 from the top; the image covers 64 to
      // 80, and the text starts at 60 and runs up to 20.
      const Integer y = R.bottom - (rh - (ch + tw + 4)) / 2 - ch;
      win::ImageList_Draw(images, Image, Canvas->Handle(), R.left + (rw - cw) / 2, y, win::ILD_TRANSPARENT);
      Canvas->TextRect(R, R.left + (rw - th) / 2, y - 4, Text);
    } else {
      // Text 40 pixels long in a tab 100 high starts 30 pixels above the bottom and ends 30 below
      // the top.
      Canvas->TextRect(R, R.left + (rw - th) / 2, R.bottom - (rh - tw) / 2, Text);
    }
    return;
  }
  win::OffsetRect(&R, -2, -1);
  if (withImage) {
    // The mirror case, read downward: with the same sizes the image covers 20 to 36 and the text
    // runs from 40 to 80. Turned clockwise, the text's height extends to the left of its start
    // point, which is why th is added to x here and below.
    const Integer y = R.top + (rh - (ch + tw + 4)) / 2;
    win::ImageList_Draw(images, Image, Canvas->Handle(), R.left + (rw - cw) / 2, y, win::ILD_TRANSPARENT);
    Canvas->TextRect(R, R.left + (rw - th) / 2 + th, y + ch + 4, Text);
  } else {
    Canvas->TextRect(R, R.left + (rw - th) / 2 + th, R.top + (rh - tw) / 2, Text);
  }
}

void TacTabControlWnd::WndProc(rtl::TMessage& Message) {
  // Kept in a local, since handling a message can unhook the adapter while the window handle is
  // still needed.
  const win::HWND handle = WndHandle;
  if (Message.Msg == SkinCommandMessage && CommonData) {
    // A skin command names its manager in LParam. One for another manager changes nothing here but
    // is still passed to the children, which may belong to that manager.
    const bool ours = Message.LParam == win::LPARAM(CommonData->SkinManager());
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinLoaded:
        if (ours) HandleCommonMessage(Message, CommonData);
        BroadcastToChildren(Message);
        return;
      case scSkinRemoved:
        if (ours) {
          HandleCommonMessage(Message, CommonData);
          // UpdateSpin looks at whether the control is skinned, so it must follow
          // HandleCommonMessage, which deals with the removal.
          UpdateSpin();
          BroadcastToChildren(Message);
          win::InvalidateRect(handle, nullptr, win::TRUE);
          win::RedrawWindow(handle, nullptr, nullptr, 0x787);
        } else {
          BroadcastToChildren(Message);
        }
        return;
      case scSkinRefresh:
        if (ours) {
          HandleCommonMessage(Message, CommonData);
          win::InvalidateRect(handle, nullptr, win::TRUE);
          UpdateSpin();
        }
        BroadcastToChildren(Message);
        return;
      case scRepaint:
        if (!CommonData->Skinned()) break;
        CommonData->Updating = false;
        win::InvalidateRect(handle, nullptr, win::TRUE);
        return;
      case scIsSkinned:
        Message.Result = 1;
        return;
      case scIsBusy:
        if (!CommonData->Skinned()) break;
        Message.Result = CommonData->Updating ? 1 : 0;
        return;
      case scQueryParentInfo:
        // AttachPageAdapters sends this command to its own window to learn the manager when there
        // is no page control object to walk.
        Message.Result = win::LRESULT(CommonData->SkinManager());
        return;
      case scGetBackground:
        if (!Message.LParam) return;  // no request to answer
        if (!CommonData->Skinned()) break;
        HandleCommonMessage(Message, CommonData);
        return;
      default:
        break;
    }
    TacMainWnd::WndProc(Message);
    return;
  }
  if (!CommonData || !CommonData->Skinned()) {
    TacMainWnd::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case win::WM_PAINT:
      // The control is drawn during its erase.
      PaintDuringErase(handle);
      return;
    case win::WM_ERASEBKGND:
      if (!win::IsWindowVisible(handle)) break;
      // An LParam of 1 marks an erase whose DC must be used; for others PaintControl chooses the
      // DC itself.
      if (!AnimationFlag()) PaintControl(reinterpret_cast<win::HDC>(Message.WParam), Message.LParam == 1);
      UpdateSpin();
      Message.Result = 0;
      return;
    case win::WM_NCPAINT:
      return;
    case win::WM_PRINT:
      UpdateSpin();
      PaintControl(reinterpret_cast<win::HDC>(Message.WParam), true);
      return;
    case win::TCM_SETCURSEL:
      // Changing the selection makes the control draw its tabs at once in its own look, so it runs
      // with redrawing off.
      WithoutRedraw(handle, [&] { TacMainWnd::WndProc(Message); });
      return;
    default:
      break;
  }
  // Read before the message is passed on, because a painting inside that call would overwrite it
  // with the new size.
  const win::SIZE last = FLastPaintSize;
  TacMainWnd::WndProc(Message);
  if (Unhooked || !win::IsWindow(handle)) return;  // its window went meanwhile
  if (Message.Msg == win::WM_SIZE) {
    UpdateSpin();
    ReadWindowGeometry(handle);
    if (WindowSize.cx < last.cx || WindowSize.cy < last.cy) win::RedrawWindow(handle, nullptr, nullptr, 0x471);
  } else if (Message.Msg == win::CM_CONTROLLISTCHANGE) {
    UpdateSpin();
  }
}

// ---------------------------------------------------------------- page control

void TacPageControlWnd::Construct() {
  // The base comes first: the page adapters are found through WndHandle and CommonData.
  inherited::Construct();
  AttachPageAdapters();
}

// Drops adapters whose windows are gone, then gives each page without an adapter a new one. It can
// be called as often as needed, since pages that answer scIsSkinned with 1 are passed over.
void TacPageControlWnd::AttachPageAdapters() {
  // Adapters of pages that are gone have nothing left to do.
  auto& list = PageAdapters();
  for (auto it = list.begin(); it != list.end();)
    if ((*it)->Unhooked && !win::IsWindow((*it)->WndHandle)) {
      // One whose window went inside a message of its own goes once that
      // message returns.
      TacMainWnd* gone = *it;
      FreeAdapter(gone);
      it = list.erase(it);
    } else {
      ++it;
    }
  auto attach = [&](win::HWND Wnd, TsSkinManager* AManager, gui::TWinControl* Page) {
    auto* adapter = rtl::Create<TacPageWnd>(Wnd, false, "CHECKBOX", AManager, nullptr);
    if (AManager) adapter->CommonData->SetSkinManager(AManager);
    // Set after Create, because TacPageWnd::Construct clears Page.
    adapter->Page = Page;
    list.push_back(adapter);
  };
  if (auto* pages = dynamic_cast<gui::TPageControl*>(CommonData ? CommonData->OwnerControl : nullptr)) {
    for (Integer i = 0; i < pages->PageCount(); ++i) {
      gui::TTabSheet* page = pages->Pages(i);
      // A page whose window does not exist yet is skipped, as asking for its Handle would create
      // it. It gets its adapter in a later call.
      if (!page->HandleAllocated() || SendSkinCommand(page->Handle(), scIsSkinned, 0) == 1) continue;
      attach(page->Handle(), Manager, page);
    }
    return;
  }
  auto* manager = reinterpret_cast<TsSkinManager*>(SendSkinCommand(WndHandle, scQueryParentInfo, 0));
  if (!manager) return;
  std::vector<win::HWND> children;
  struct TWalk {
    win::HWND Parent;
    std::vector<win::HWND>* Found;
  } walk{WndHandle, &children};
  win::EnumChildWindows(
      WndHandle,
      [](win::HWND Child, win::LPARAM Data) -> win::BOOL {
        auto* w = reinterpret_cast<TWalk*>(Data);
        // EnumChildWindows also visits windows nested deeper; only direct children can be pages.
        if (win::GetParent(Child) == w->Parent) w->Found->push_back(Child);
        return win::TRUE;
      },
      win::LPARAM(&walk));
  // Adapters are created after the enumeration has ended, so hooking the windows cannot disturb
  // it.
  for (const win::HWND child : children)
    if (SendSkinCommand(child, scIsSkinned, 0) != 1) attach(child, manager, nullptr);
}

void TacPageControlWnd::WndProc(rtl::TMessage& Message) {
  if (!CommonData || !CommonData->Skinned() || Message.Msg == SkinCommandMessage) {
    TacTabControlWnd::WndProc(Message);
    return;
  }
  const win::HWND handle = WndHandle;
  switch (Message.Msg) {
    case win::WM_ERASEBKGND:
      if (!win::IsWindowVisible(handle)) break;
      // Like the base's erase, but it leaves the scroller alone and reports the background as
      // erased.
      if (!AnimationFlag()) PaintControl(reinterpret_cast<win::HDC>(Message.WParam), Message.LParam == 1);
      Message.Result = 1;
      return;
    case win::WM_NCPAINT:
      AttachPageAdapters();
      return;
    case win::WM_PARENTNOTIFY: {
      const auto event = win::UINT(Message.WParam & 0xFFFF);
      // The low word of wParam names the event. On WM_DESTROY the page's window still exists, so
      // its adapter is swept out by a later call. The message then goes on to the base.
      if (event == win::WM_CREATE || event == win::WM_DESTROY) AttachPageAdapters();
      break;
    }
    case win::WM_PRINT:
      UpdateSpin();
      AttachPageAdapters();
      PaintControl(reinterpret_cast<win::HDC>(Message.WParam), true);
      return;
    case win::TCM_SETCURSEL:
      if (CommonData->OwnerControl) NotifyParentFormLoaded(CommonData->OwnerControl);
      break;
    default:
      break;
  }
  TacTabControlWnd::WndProc(Message);
}

// ---------------------------------------------------------------- page

void TacPageWnd::Construct() {
  inherited::Construct();
  // Plain windows have no page object; AttachPageAdapters fills this in afterwards for those that
  // do.
  Page = nullptr;
  ReadWindowGeometry(WndHandle);
}

// Paints the page with the part of the parent's background it covers, then its graphic controls,
// and at last has the child controls repainted.
void TacPageWnd::PaintPage(win::HDC Given) {
  ReadWindowGeometry(WndHandle);
  // The parent asked for its background, and the page's graphic controls
  // painted, may free the page or take the skin state away.
  const rtl::TObjectWatch pageAlive(Page);
  // An adapter without a page object must not count as gone, so the watch is asked only if there
  // was a page at the start.
  const bool hadPage = Page != nullptr;
  const auto gone = [&] { return Unhooked || !CommonData || (hadPage && !pageAlive.Alive()); };
  TBgRequest request;
  GetWindowBackground(request, ParentHandle, 0);
  if (gone()) return;
  TOwnDC dc(WndHandle, Given);
  const Integer w = WindowSize.cx, h = WindowSize.cy;
  if (request.Kind == 2 && request.Bmp) {
    // A page at 4, 26 in its parent takes its first pixel from that point of the parent's bitmap,
    // moved by the request's own offset.
    win::BitBlt(dc, 0, 0, w, h, request.Bmp->Canvas()->Handle(), OriginInParent.x + request.X,
                OriginInParent.y + request.Y, win::SRCCOPY);
  } else if (auto* sheet = dynamic_cast<gui::TTabSheet*>(Page); sheet && sheet->PageControl()) {
    // The plain colour fills the page first; if there is a bitmap as well, only a 3-pixel strip on
    // the tab side is copied over it.
    FillRectOnDC(dc, {0, 0, w, h}, request.Color);
    gui::TPageControl* pages = sheet->PageControl();
    if (pages->HandleAllocated() && request.Bmp &&
        win::SendMessageA(pages->Handle(), win::TCM_GETITEMCOUNT, 0, 0) > 0) {
      // The body's edge on the tab side runs on along the page.
      const win::HDC source = request.Bmp->Canvas()->Handle();
      const Integer sx = OriginInParent.x + request.X, sy = OriginInParent.y + request.Y;
      switch (TabPositionOf(win::DWORD(win::GetWindowLongA(pages->Handle(), win::GWL_STYLE)))) {
        case tabTop: win::BitBlt(dc, 0, 0, w, 3, source, sx, sy, win::SRCCOPY); break;
        case tabBottom: win::BitBlt(dc, 0, h - 3, w, 3, source, sx, sy + h - 3, win::SRCCOPY); break;
        case tabLeft: win::BitBlt(dc, 0, 0, 3, h, source, sx, sy, win::SRCCOPY); break;
        case tabRight: win::BitBlt(dc, w - 3, 0, 3, h, source, sx + w - 3, sy, win::SRCCOPY); break;
      }
    }
  }
  if (Page) {
    PaintGraphicControls(dc, Page, {0, 0}, true);
    // The controls just painted run their own code, so page and skin state are tested again before
    // Page is used.
    if (gone() || !Page) return;
    RepaintChildControls(Page);
  }
}

void TacPageWnd::WndProc(rtl::TMessage& Message) {
  const win::HWND handle = WndHandle;
  if (Message.Msg == SkinCommandMessage && CommonData) {
    const bool ours = Message.LParam == win::LPARAM(CommonData->SkinManager());
    switch (SkinCommandOf(Message.WParam)) {
      case scSkinLoaded:
        BroadcastToChildren(Message);
        if (ours) HandleCommonMessage(Message, CommonData);
        return;
      case scSkinRemoved:
      case scSkinRefresh:
        if (ours) {
          HandleCommonMessage(Message, CommonData);
          win::InvalidateRect(handle, nullptr, win::TRUE);
        }
        BroadcastToChildren(Message);
        // A refresh is finished here, while a removal goes on to TacMainWnd.
        if (SkinCommandOf(Message.WParam) == scSkinRefresh) return;
        break;
      case scRepaint: {
        bool gone = false;
        // Painting that was not resumed goes to the base, unless gone reports that the state
        // vanished during the call; then nothing more is touched.
        if (!CommonData->ResumePainting(gone) && !gone) break;
        if (!gone) win::InvalidateRect(handle, nullptr, win::TRUE);
        return;
      }
      case scIsSkinned:
        Message.Result = 1;
        return;
      case scIsBusy:
        Message.Result = CommonData->Updating ? 1 : 0;
        return;
      case scGetBackground: {
        auto* request = reinterpret_cast<TBgRequest*>(Message.LParam);
        if (!request) return;
        ReadWindowGeometry(handle);
        // A page has no background of its own to offer, so it passes the request to its parent and
        // adds its place there. If the parent answers with X = 10 and the page lies at 4, the
        // child gets 14 and can count from the page's corner.
        GetWindowBackground(*request, ParentHandle, request->Fill);
        request->X += OriginInParent.x;
        request->Y += OriginInParent.y;
        return;
      }
      default:
        break;
    }
    TacMainWnd::WndProc(Message);
    return;
  }
  if (CommonData && CommonData->Skinned()) {
    switch (Message.Msg) {
      case win::WM_PAINT:
        if (!win::IsWindowVisible(handle)) break;
        {
          win::PAINTSTRUCT ps{};
          // Validates the update region, without which WM_PAINT would return endlessly; PaintPage
          // draws on the DC from wParam and not on the one in ps.
          win::BeginPaint(handle, &ps);
          PaintPage(reinterpret_cast<win::HDC>(Message.WParam));
          win::EndPaint(handle, &ps);
        }
        return;
      case win::WM_ERASEBKGND:
        if (!win::IsWindowVisible(handle)) break;
        PaintPage(reinterpret_cast<win::HDC>(Message.WParam));
        Message.Result = 1;
        return;
      case win::WM_NCPAINT:
        return;
      case win::WM_PRINT:
        PaintPage(reinterpret_cast<win::HDC>(Message.WParam));
        win::SendMessageA(handle, win::WM_PAINT, Message.WParam, Message.LParam);
        Message.Result = 1;
        return;
      default:
        break;
    }
  }
  TacMainWnd::WndProc(Message);
  // A new child window on the page is announced to the top window. Only the saved handle and the
  // message are used after the base call, not the adapter's fields.
  if (Message.Msg == win::WM_PARENTNOTIFY && (Message.WParam & 0xFFFF) == win::WM_CREATE) SendLoadedToTopWindow(handle);
}

// ---------------------------------------------------------------- unit

size_t PageAdapterCount() { return PageAdapters().size(); }

// Frees the adapters from the newest to the oldest and leaves the list empty. Each pointer is
// removed only after its Free, so an adapter must not take itself off the list.
void FinalizesPageAdapters() {
  auto& list = PageAdapters();
  while (!list.empty()) {
    list.back()->Free();
    list.pop_back();
  }
}

}  // namespace skin
