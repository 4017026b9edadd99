// A small program on the X11 display: one framed window with a caption,
// painted shapes and text. It writes one line per message the input becomes
// to standard output, so the X11 display test can drive it with xdotool and
// check it with screenshots:
//
//   READY <window left top right bottom> <client left top right bottom>
//   COLORS <active caption> <its gradient's end> <caption text>
//          <3-D light> <3-D highlight> <3-D shadow> <3-D dark shadow>   (RRGGBB)
//   TEXT <client left top right bottom of "Hello, X11">
//   WM_... <arguments>
//   FOCUSRECT <screen left top right bottom>   (after F9: a focus rectangle
//          drawn on the screen's device context, over the red box and out
//          past the window's right side; F9 again takes it away)
//
// With a file name as its argument it also writes the window's pixels, as
// the window manager drew them, there as a binary PPM once they are shown.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/x11/X11Display.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Window.h"

namespace {

using namespace win;

const char* const kTitle = "Tesselor X11 demo";
RECT gTextRect{};

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int X(LPARAM l) { return int(int16_t(LOWORD(l))); }
int Y(LPARAM l) { return int(int16_t(HIWORD(l))); }

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT box{20, 20, 120, 80};
  FillRect(dc, &box, red);
  DeleteObject(red);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, 150, 20, 250, 100);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(blue);
  HFONT font = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const char* text = "Hello, X11";
  TextOutA(dc, 20, 120, text, int(std::strlen(text)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &extent);
  gTextRect = {20, 120, 20 + extent.cx, 120 + extent.cy};
  SelectObject(dc, oldFont);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
}

// The window's pixels as the window manager holds them, as a PPM.
bool DumpWindow(HWND hwnd, const std::string& path) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = -h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = GetWindowDC(hwnd);
  HDC memDc = CreateCompatibleDC(windowDc);
  HBITMAP dib = CreateDIBSection(windowDc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memDc, dib);
  BitBlt(memDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
  SelectObject(memDc, old);
  DeleteDC(memDc);
  ReleaseDC(hwnd, windowDc);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    const auto* px = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < w * h; ++i) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(px[i] >> 16), static_cast<unsigned char>(px[i] >> 8),
                                    static_cast<unsigned char>(px[i])};
      ok = std::fwrite(rgb, 1, 3, f) == 3 && ok;
    }
    ok = std::fclose(f) == 0 && ok;
  }
  DeleteObject(dib);
  return ok;
}

LRESULT DemoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN: Log("WM_LBUTTONDOWN %d %d", X(lParam), Y(lParam)); break;
    case WM_LBUTTONUP: Log("WM_LBUTTONUP %d %d", X(lParam), Y(lParam)); break;
    case WM_RBUTTONDOWN: Log("WM_RBUTTONDOWN %d %d", X(lParam), Y(lParam)); break;
    case WM_RBUTTONUP: Log("WM_RBUTTONUP %d %d", X(lParam), Y(lParam)); break;
    case WM_MBUTTONDOWN: Log("WM_MBUTTONDOWN %d %d", X(lParam), Y(lParam)); break;
    case WM_MBUTTONUP: Log("WM_MBUTTONUP %d %d", X(lParam), Y(lParam)); break;
    case WM_MOUSEWHEEL: Log("WM_MOUSEWHEEL %d", int(int16_t(HIWORD(wParam)))); break;
    case WM_NCLBUTTONDOWN: Log("WM_NCLBUTTONDOWN %d", int(wParam)); break;
    case WM_KEYDOWN:
      Log("WM_KEYDOWN %02X %d", unsigned(wParam), int((lParam >> 24) & 1));
      if (wParam == VK_F9) {
        POINT p{20, 20};
        ClientToScreen(hwnd, &p);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        const RECT r{p.x, p.y, wr.right + 20, p.y + 60};
        HDC screen = GetDC(nullptr);
        DrawFocusRect(screen, &r);
        ReleaseDC(nullptr, screen);
        Log("FOCUSRECT %ld %ld %ld %ld", long(r.left), long(r.top), long(r.right), long(r.bottom));
      }
      break;
    case WM_KEYUP: Log("WM_KEYUP %02X", unsigned(wParam)); break;
    case WM_CHAR: Log("WM_CHAR %u", unsigned(wParam & 0xFF)); break;
    case WM_SYSKEYDOWN: Log("WM_SYSKEYDOWN %02X", unsigned(wParam)); break;
    case WM_SYSKEYUP: Log("WM_SYSKEYUP %02X", unsigned(wParam)); break;
    case WM_SYSCHAR: Log("WM_SYSCHAR %u", unsigned(wParam & 0xFF)); break;
    case WM_ACTIVATE: Log("WM_ACTIVATE %u", unsigned(LOWORD(wParam))); break;
    case WM_ACTIVATEAPP: Log("WM_ACTIVATEAPP %u", unsigned(wParam)); break;
    case WM_ENTERSIZEMOVE: Log("WM_ENTERSIZEMOVE"); break;
    case WM_EXITSIZEMOVE: Log("WM_EXITSIZEMOVE"); break;
    case WM_MOVE: Log("WM_MOVE %d %d", X(lParam), Y(lParam)); break;
    case WM_SIZE: Log("WM_SIZE %d %d", X(lParam), Y(lParam)); break;
    case WM_SYSCOMMAND: Log("WM_SYSCOMMAND %04X", unsigned(wParam & 0xFFF0)); break;
    case WM_CLOSE: Log("WM_CLOSE"); break;
    case WM_DESTROY:
      Log("WM_DESTROY");
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::string Hex(COLORREF c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    display::UseX11Display();
  } catch (const display::EDisplayUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  WNDCLASSA wc;
  wc.lpfnWndProc = &DemoProc;
  wc.lpszClassName = "TesselorX11Demo";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 60, 50, 360, 260, nullptr,
                              nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);

  bool announced = false;
  MSG m;
  for (;;) {
    // Idle: everything painted has been presented.
    if (!announced && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      announced = true;
      if (argc > 1 && !DumpWindow(hwnd, argv[1])) Log("DUMP FAILED");
      Log("COLORS %s %s %s %s %s %s %s", Hex(GetSysColor(COLOR_ACTIVECAPTION)).c_str(),
          Hex(GetSysColor(COLOR_GRADIENTACTIVECAPTION)).c_str(), Hex(GetSysColor(COLOR_CAPTIONTEXT)).c_str(),
          Hex(GetSysColor(COLOR_3DLIGHT)).c_str(), Hex(GetSysColor(COLOR_3DHILIGHT)).c_str(),
          Hex(GetSysColor(COLOR_3DSHADOW)).c_str(), Hex(GetSysColor(COLOR_3DDKSHADOW)).c_str());
      Log("TEXT %ld %ld %ld %ld", long(gTextRect.left), long(gTextRect.top), long(gTextRect.right),
          long(gTextRect.bottom));
      RECT wr, cr;
      GetWindowRect(hwnd, &wr);
      GetClientRect(hwnd, &cr);
      POINT origin{0, 0};
      ClientToScreen(hwnd, &origin);
      Log("READY %ld %ld %ld %ld %ld %ld %ld %ld", long(wr.left), long(wr.top), long(wr.right), long(wr.bottom),
          long(origin.x), long(origin.y), long(origin.x + cr.right), long(origin.y + cr.bottom));
    }
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) break;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return int(m.wParam);
}
