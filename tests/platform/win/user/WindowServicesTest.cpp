// Services around windows: procedures bound to objects, the clipboard, the
// caret, system parameters and metrics.
#include "platform/win/WindowTestSupport.h"

#include "platform/win/user/Caret.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/kernel/GlobalMemory.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"

namespace wintest {
namespace {

// Tests what surrounds the windows themselves: object methods used as window procedures, clipboard
// text, the caret and the system-wide metrics. TReceiver is the object behind the procedures; it
// records each message and answers with a value that identifies it. Clipboard and caret tests
// compare state before and after each call, down to single pixels. Parameter changes outlast the
// call that makes them, so the tests that change them put the old values back.
class TReceiver : public rtl::TObject {
 public:
  void WndProc(TMessage& m) {
    Seen.push_back(m.Msg);
    // The answer is the message number plus the object's offset, so it tells which receiver
    // handled it: WM_USER + 1000 can only come from b below.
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
  // The window gets its old procedure back before pb is freed; otherwise its next message would go
  // to a freed procedure.
  SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(old));
  EXPECT_TRUE(ObjectInstanceMethod(pa) == TWndMethod(&a, &TReceiver::WndProc));
  // Counted while pa and pb are both in use. Freeing pa twice must lower the count by one, not
  // two.
  const size_t used = ObjectInstancesInUse();
  FreeObjectInstance(pa);
  FreeObjectInstance(pa);  // twice is harmless
  EXPECT_EQ(ObjectInstancesInUse(), used - 1);
  FreeObjectInstance(pb);
  EXPECT_FALSE(ObjectInstanceMethod(pb));
}

TEST_F(WindowTest, ClipboardTextRoundTripsAndConvertsToUnicode) {
  HWND h = Top("C", WS_POPUP);
  // The byte 0x80 is the euro sign in the Windows Western code page. It stands at index 5, after
  // "Tile ", where the Unicode form is checked below.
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
  // Emptying the clipboard makes the window that opened it the owner.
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
  // Two pixels wide and ten high, placed at 4, 4, the caret covers columns 4 and 5. So 5, 5 lies
  // inside it and 6, 5 just outside.
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
  SetCaretPos(4, 4);
  EXPECT_EQ(pixel(5, 5), face);  // created hidden
  ShowCaret(h);
  // The exclusive or flips all three colour bytes: a face of 0x00C0C0C0 would read 0x003F3F3F.
  EXPECT_EQ(pixel(5, 5), face ^ 0x00FFFFFF);
  EXPECT_EQ(pixel(6, 5), face);
  HideCaret(h);
  HideCaret(h);
  // Two hides need two shows, so after this one the caret is still hidden.
  ShowCaret(h);
  EXPECT_EQ(pixel(5, 5), face);  // hides nest
  ShowCaret(h);
  // Moving a visible caret restores the pixels at the old place and inverts those at the new one.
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
  // A marker in the one field that lies beyond the 340 bytes asked for; it must survive the call.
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
  // Puts back the value of 3 read above, since the setting is shared by the whole process. Without
  // SPIF_SENDCHANGE no window is told.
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
  // The point lies off the screen, and MONITOR_DEFAULTTONULL asks for no nearest monitor in its
  // place.
  EXPECT_EQ(MonitorFromPoint({-100, -100}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}

// New non-client metrics change the scroll-bar sizes every caller asks for,
// the scroll bars of windows already shown, and are told to every
// top-level window (hidden ones too) after they are in force.
TEST_F(WindowTest, NewScrollBarSizesReachMetricsFramesAndListeners) {
  HWND h = Top("V", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, {0, 0, 200, 100});
  HWND child = Child(h, {10, 10, 110, 60}, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
  HWND hidden = Top("H", WS_POPUP);
  NONCLIENTMETRICSA ncm;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(ncm.iScrollWidth, 17);
  // Restores the metrics in its destructor, so they also come back when a failed ASSERT leaves the
  // test early. It holds a copy made before ncm is changed.
  struct TRestore {
    NONCLIENTMETRICSA Old;
    ~TRestore() { SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof Old, &Old, 0); }
  } restore{ncm};
  int widthSeen = 0;
  gHandlers[hidden] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    // Reads the metric while the message is being handled, which shows that the new size was
    // already in force when the window was told.
    if (m == WM_SETTINGCHANGE && wp == SPI_SETNONCLIENTMETRICS) widthSeen = GetSystemMetrics(SM_CXVSCROLL);
    return false;
  };
  ncm.iScrollWidth = 24;
  ncm.iScrollHeight = 20;
  gLog.clear();
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, SPIF_SENDCHANGE));
  gHandlers.erase(hidden);
  EXPECT_EQ(widthSeen, 24);
  EXPECT_EQ(Count(WM_SETTINGCHANGE, hidden), 1);
  for (const auto& [metric, size] : {std::pair{SM_CXVSCROLL, 24}, {SM_CXHSCROLL, 24}, {SM_CXHTHUMB, 24},
                                     {SM_CYHSCROLL, 20}, {SM_CYVSCROLL, 20}, {SM_CYVTHUMB, 20}})
    EXPECT_EQ(GetSystemMetrics(metric), size) << metric;
  RECT client;
  GetClientRect(h, &client);
  // Both bars take their share of the 200 by 100 window: 200 - 24 = 176 and 100 - 20 = 80.
  EXPECT_EQ(client, (RECT{0, 0, 176, 80}));
  GetClientRect(child, &client);
  // The child is 100 by 50 and has a vertical bar only, so the width drops to 76 and the height
  // stays.
  EXPECT_EQ(client, (RECT{0, 0, 76, 50}));
  SCROLLBARINFO sbi;
  sbi.cbSize = sizeof sbi;
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
  EXPECT_EQ(sbi.rcScrollBar.right - sbi.rcScrollBar.left, 24);

  // Sizes that are not sizes are refused and change nothing.
  ncm.iScrollWidth = 0;
  EXPECT_FALSE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 24);
  EXPECT_FALSE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof ncm, nullptr, 0));
}

}  // namespace
}  // namespace wintest
