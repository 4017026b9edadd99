// What the tests of the child window adapters share: the default skin and
// a shown form, an adapter on a framework control with the control's own
// skin state, a window printed into a 32-bit image, and the boxes of the
// pixels of a colour (or of dark pixels, for captions) in such an image.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "tests/skin/SkinControlSupport.h"

namespace skintest {

// The manager's control adapters adapt only these classes, one of each
// kind given (kind, class name); every other kind none.
inline void AdaptOnly(skin::TsSkinManager* Manager,
                      std::initializer_list<std::pair<rtl::Integer, const char*>> Classes) {
  for (rtl::Integer i = 0; i < skin::ThirdPartyKinds; ++i) Manager->ThirdParty()->SetByIndex(i, "-");
  for (const auto& [kind, name] : Classes) Manager->ThirdParty()->SetByIndex(kind, name);
  Manager->UpdateThirdPartyLists(false);
}

class AdapterTest : public ::testing::Test {
 protected:
  AdapterTest() { Form.Form->Show(); }
  TManagerPtr Skin = LoadSkin(SkinsFolder(), "Default");
  TTestForm Form;
};

// An adapter of class T on the control's window, with skin state of its
// own owned by the control (as the control adapter's items give it).
template <class T>
struct TAdapted {
  explicit TAdapted(gui::TWinControl* Control, const std::string& Section = "") {
    Data = rtl::Create<skin::TsCommonData>(Control, false);
    Adapter = rtl::Create<T>(Control->Handle(), true, Section, nullptr, Data);
  }
  ~TAdapted() { Release(); }
  TAdapted(const TAdapted&) = delete;
  TAdapted& operator=(const TAdapted&) = delete;
  void Release() {
    rtl::FreeAndNil(Adapter);
    rtl::FreeAndNil(Data);
  }
  skin::TsCommonData* Data = nullptr;
  T* Adapter = nullptr;
};

// The whole window as WM_PRINT paints it.
// A list view child of Parent at (10, 10) in the given view, with one
// column 90 pixels wide per caption, aligned by Formats where it gives one.
inline win::HWND MakeListView(win::HWND Parent, int Width, int Height, win::DWORD View,
                              std::initializer_list<const char*> Captions, std::initializer_list<int> Formats = {}) {
  const win::HWND wnd = win::CreateWindowExA(win::WS_EX_CLIENTEDGE, win::WC_LISTVIEWA, "",
                                             win::WS_CHILD | win::WS_VISIBLE | View, 10, 10, Width, Height, Parent,
                                             nullptr, nullptr, nullptr);
  int i = 0;
  for (const char* caption : Captions) {
    std::string text = caption;
    win::LVCOLUMNA column{};
    column.mask = win::LVCF_TEXT | win::LVCF_WIDTH;
    if (size_t(i) < Formats.size()) {
      column.mask |= win::LVCF_FMT;
      column.fmt = Formats.begin()[i];
    }
    column.pszText = text.data();
    column.cx = 90;
    win::SendMessageA(wnd, win::LVM_INSERTCOLUMNA, win::WPARAM(i), win::LPARAM(&column));
    ++i;
  }
  return wnd;
}

// Two sheets, "Input" and "Output", with their windows made, in Pages; the
// first is the active one.
inline void AddTwoSheets(gui::TPageControl* Pages, rtl::TComponent* Owner) {
  for (const char* caption : {"Input", "Output"}) {
    auto* sheet = rtl::Create<gui::TTabSheet>(Owner);
    sheet->SetPageControl(Pages);
    sheet->SetCaption(caption);
    sheet->HandleNeeded();
  }
  Pages->SetActivePageIndex(0);
}

inline TBitmapPtr Print(win::HWND Wnd, win::LPARAM Flags = win::PRF_CLIENT | win::PRF_NONCLIENT) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  TBitmapPtr image = Filled32(r.right - r.left, r.bottom - r.top, 0xFF000000);
  win::SendMessageA(Wnd, win::WM_PRINT, win::WPARAM(image->Canvas()->Handle()), Flags);
  return image;
}

// A box of pixels, right and bottom excluded; empty when none matched.
struct TBox {
  int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
  bool Empty() const { return Right < 0; }
  void Add(int X, int Y) {
    Left = std::min(Left, X);
    Top = std::min(Top, Y);
    Right = std::max(Right, X + 1);
    Bottom = std::max(Bottom, Y + 1);
  }
};

template <class TTest>
TBox BoxOf(gui::TBitmap* Image, const win::RECT& Within, TTest Test) {
  TBox box;
  for (int y = std::max<int>(Within.top, 0); y < std::min<int>(Within.bottom, Image->Height()); ++y)
    for (int x = std::max<int>(Within.left, 0); x < std::min<int>(Within.right, Image->Width()); ++x)
      if (Test(At(Image, x, y) & 0xFFFFFF)) box.Add(x, y);
  return box;
}

// Pixels whose channels all lie below Limit.
inline TBox DarkBox(gui::TBitmap* Image, const win::RECT& Within, uint32_t Limit) {
  return BoxOf(Image, Within, [Limit](uint32_t P) {
    return Channel(P, 0) < Limit && Channel(P, 1) < Limit && Channel(P, 2) < Limit;
  });
}

// Pixels of the RGB colour.
inline TBox ColorBox(gui::TBitmap* Image, const win::RECT& Within, uint32_t Rgb) {
  return BoxOf(Image, Within, [Rgb](uint32_t P) { return P == Rgb; });
}

inline bool HasColor(gui::TBitmap* Image, const win::RECT& Within, uint32_t Rgb) {
  return !ColorBox(Image, Within, Rgb).Empty();
}

// The ink of the default skin's arrow and grip glyphs (SCROLLUP.BMP and the
// rest), normal, hot and pressed.
constexpr uint32_t kArrowInk[3] = {0x303846, 0x183C78, 0x102040};

// The pixels of one colour within a rectangle, read as an arrow: their box,
// and which way they point ('U', 'D', 'L', 'R'), when they make a solid
// triangle whose lines grow by two pixels from a one-pixel point; '?' when
// they do not.
struct TArrow {
  TBox Box;
  char Points = '?';
};

inline TArrow FindArrow(gui::TBitmap* Image, const win::RECT& Within, uint32_t Rgb) {
  TArrow arrow;
  arrow.Box = ColorBox(Image, Within, Rgb);
  if (arrow.Box.Empty()) return arrow;
  const TBox& b = arrow.Box;
  std::vector<int> rows(size_t(b.Bottom - b.Top)), columns(size_t(b.Right - b.Left));
  for (int y = b.Top; y < b.Bottom; ++y)
    for (int x = b.Left; x < b.Right; ++x)
      if ((At(Image, x, y) & 0xFFFFFF) == Rgb) ++rows[size_t(y - b.Top)], ++columns[size_t(x - b.Left)];
  // Lines of 1, 3, 5 ... pixels, each centred on the point.
  const auto grows = [](const std::vector<int>& Lines, int Across) {
    for (size_t i = 0; i < Lines.size(); ++i)
      if (Lines[i] != int(2 * i + 1)) return false;
    return Across == int(2 * Lines.size() - 1);
  };
  const auto reversed = [](std::vector<int> Lines) { return std::vector<int>(Lines.rbegin(), Lines.rend()); };
  const int w = b.Right - b.Left, h = b.Bottom - b.Top;
  if (grows(rows, w)) arrow.Points = 'U';
  else if (grows(reversed(rows), w)) arrow.Points = 'D';
  else if (grows(columns, h)) arrow.Points = 'L';
  else if (grows(reversed(columns), h)) arrow.Points = 'R';
  return arrow;
}

// Whether the box lies in the middle of the rectangle (to the pixel, when
// their sizes' halves differ).
inline bool CentredIn(const TBox& Box, const win::RECT& R) {
  return std::abs((Box.Left - R.left) - (R.right - Box.Right)) <= 1 &&
         std::abs((Box.Top - R.top) - (R.bottom - Box.Bottom)) <= 1;
}

inline bool SameRect(const win::RECT& A, const win::RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

// The headless surface of a window, 0xRRGGBB per pixel.
struct TShot {
  explicit TShot(win::HWND Wnd) {
    win::GdiFlushToDisplay();
    Pixels = win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &Width, &Height);
    for (uint32_t& p : Pixels) p &= 0xFFFFFF;
  }
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
  std::vector<uint32_t> Pixels;
  int Width = 0, Height = 0;
};

// What the screen shows of a window, its frame included, once it was
// painted whole again (as after it was covered): 0xRRGGBB, row by row.
inline std::vector<uint32_t> ShownAgain(win::HWND Wnd) {
  win::RedrawWindow(Wnd, nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  Pump();
  win::HWND top = Wnd;
  while (win::GetParent(top)) top = win::GetParent(top);
  const TShot shot(top);
  win::RECT r{}, t{};
  win::GetWindowRect(Wnd, &r);
  win::GetWindowRect(top, &t);
  std::vector<uint32_t> pixels;
  for (int y = r.top - t.top; y < r.bottom - t.top; ++y)
    for (int x = r.left - t.left; x < r.right - t.left; ++x) pixels.push_back(shot.At(x, y));
  return pixels;
}

// A framework colour as the 0xRRGGBB of a pixel.
inline uint32_t Rgb(gui::TColor Color) {
  const uint32_t c = gui::ColorToRGB(Color);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A text's size in the font, as DrawText measures it on one line.
inline win::SIZE TextSize(gui::TFont* Font, const std::string& Text) {
  TBitmapPtr bmp = Filled32(1, 1, 0);
  bmp->Canvas()->SetFont(Font);
  win::RECT r{0, 0, 0, 0};
  win::DrawTextA(bmp->Canvas()->Handle(), Text.c_str(), int(Text.size()), &r, win::DT_CALCRECT | win::DT_SINGLELINE);
  return {r.right - r.left, r.bottom - r.top};
}

// Messages whose lParam carries a record, each sent without one (lParam 0),
// then (with BackgroundRequest) skin command 34 without its request; the
// window must still be there, paint, and answer as a skinned one.
struct TRecordMessage {
  const char* Name;
  win::UINT Msg;
  win::WPARAM WParam;
};
inline const TRecordMessage kRecordMessages[] = {
    {"WM_NCCALCSIZE", win::WM_NCCALCSIZE, 0},
    {"WM_NCCALCSIZE (valid rectangles)", win::WM_NCCALCSIZE, 1},
    {"WM_STYLECHANGED (extended)", win::WM_STYLECHANGED, win::WPARAM(win::LONG_PTR(win::GWL_EXSTYLE))},
    {"WM_STYLECHANGED", win::WM_STYLECHANGED, win::WPARAM(win::LONG_PTR(win::GWL_STYLE))},
    {"WM_STYLECHANGING", win::WM_STYLECHANGING, win::WPARAM(win::LONG_PTR(win::GWL_EXSTYLE))},
    {"WM_WINDOWPOSCHANGING", win::WM_WINDOWPOSCHANGING, 0},
    {"WM_WINDOWPOSCHANGED", win::WM_WINDOWPOSCHANGED, 0},
    {"WM_GETMINMAXINFO", win::WM_GETMINMAXINFO, 0},
    {"WM_DRAWITEM", win::WM_DRAWITEM, 0},
    {"WM_MEASUREITEM", win::WM_MEASUREITEM, 0},
    {"WM_NOTIFY", win::WM_NOTIFY, 0},
    {"WM_COPYDATA", win::WM_COPYDATA, 7},
    {"CN_NOTIFY", 0xBC4E, 0},
};

inline void SendWithoutRecords(win::HWND Wnd) {
  for (const TRecordMessage& m : kRecordMessages) {
    SCOPED_TRACE(m.Name);
    ASSERT_TRUE(win::IsWindow(Wnd));
    win::SendMessageA(Wnd, m.Msg, m.WParam, 0);
  }
  win::SendMessageA(Wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scGetBackground), 0);
  ASSERT_TRUE(win::IsWindow(Wnd));
  win::RedrawWindow(Wnd, nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
  EXPECT_NE(win::SendMessageA(Wnd, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scIsSkinned), 0), 0);
}

}  // namespace skintest
