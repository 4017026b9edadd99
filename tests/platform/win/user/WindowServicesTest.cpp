// Services around windows: procedures bound to objects, the clipboard, the
// caret, system parameters and metrics.
#include "platform/win/WindowTestSupport.h"

#include "platform/win/user/Caret.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/kernel/GlobalMemory.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/SystemMetrics.h"

namespace wintest {
namespace {

class TReceiver : public rtl::TObject {
 public:
  void WndProc(TMessage& m) {
    Seen.push_back(m.Msg);
    m.Result = LRESULT(m.Msg) + Offset;
  }
  std::vector<UINT> Seen;
  int Offset = 0;
};

TEST_F(WindowTest, ObjectInstancesAreDistinctProceduresBoundToMethods) {
  TReceiver a, b;
  b.Offset = 1000;
  WNDPROC pa = MakeObjectInstance(TWndMethod(&a, &TReceiver::WndProc));
  WNDPROC pb = MakeObjectInstance(TWndMethod(&b, &TReceiver::WndProc));
  EXPECT_NE(pa, pb);
  HWND h = Top("O", WS_POPUP);
  WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(pb)));
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), LRESULT(WM_USER) + 1000);
  EXPECT_EQ(b.Seen, (std::vector<UINT>{WM_USER}));
  EXPECT_TRUE(a.Seen.empty());
  // A subclasser restores only when the procedure is still its own.
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), LONG_PTR(pb));
  SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(old));
  EXPECT_TRUE(ObjectInstanceMethod(pa) == TWndMethod(&a, &TReceiver::WndProc));
  const size_t used = ObjectInstancesInUse();
  FreeObjectInstance(pa);
  FreeObjectInstance(pa);  // twice is harmless
  EXPECT_EQ(ObjectInstancesInUse(), used - 1);
  FreeObjectInstance(pb);
  EXPECT_FALSE(ObjectInstanceMethod(pb));
}

TEST_F(WindowTest, ClipboardTextRoundTripsAndConvertsToUnicode) {
  HWND h = Top("C", WS_POPUP);
  ASSERT_TRUE(SetClipboardText("Tile \x80 5"));
  EXPECT_EQ(GetClipboardText(), "Tile \x80 5");
  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(h));  // one opener at a time
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  auto* wide = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide[5], char16_t(0x20AC));  // the euro sign
  GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), h);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
  EXPECT_EQ(GetClipboardText(), "");
}

TEST_F(WindowTest, CaretInvertsItsRectangleWhileShown) {
  HWND h = Top("K", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  Settle();
  auto pixel = [&](int x, int y) {
    HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  };
  const COLORREF face = pixel(5, 5);
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  SetCaretPos(4, 4);
  EXPECT_EQ(pixel(5, 5), face);  // created hidden
  ShowCaret(h);
  EXPECT_EQ(pixel(5, 5), face ^ 0x00FFFFFF);
  EXPECT_EQ(pixel(6, 5), face);
  HideCaret(h);
  HideCaret(h);
  ShowCaret(h);
  EXPECT_EQ(pixel(5, 5), face);  // hides nest
  ShowCaret(h);
  SetCaretPos(20, 20);
  EXPECT_EQ(pixel(5, 5), face);
  EXPECT_EQ(pixel(21, 21), face ^ 0x00FFFFFF);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p, (POINT{20, 20}));
  DestroyCaret();
  EXPECT_EQ(pixel(21, 21), face);
}

TEST_F(WindowTest, SystemParametersAndMetrics) {
  NONCLIENTMETRICSA ncm;
  ncm.cbSize = 340;  // without the padded border, as older callers ask
  ncm.iPaddedBorderWidth = 77;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &ncm, 0));
  EXPECT_EQ(ncm.iCaptionHeight, 18);
  EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
  EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, "Tahoma");
  EXPECT_EQ(ncm.iPaddedBorderWidth, 77);  // not written past cbSize
  UINT lines = 0;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(lines, 3u);
  HWND h = Top("S", WS_POPUP);
  gLog.clear();
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 5, nullptr, SPIF_SENDCHANGE);
  EXPECT_EQ(Count(WM_SETTINGCHANGE, h), 1);
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
  BOOL full = FALSE;
  SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
  EXPECT_TRUE(full);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(mi.rcWork, work);
  EXPECT_EQ(mi.rcMonitor, (RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  EXPECT_EQ(MonitorFromPoint({-100, -100}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}

}  // namespace
}  // namespace wintest
