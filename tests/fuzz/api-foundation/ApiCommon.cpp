// The vocabulary every API target shares: input through the display, focus,
// paints, the clock, the world's objects freed, and published properties.
#include "ApiCall.h"
#include "ApiWorld.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Messages.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

namespace fuzz::api {

// FCanvas is built on the canvas that belongs to FBitmap, so the bitmap has to come first and
// outlive it. Both are owned here.
TScratchCanvas::TScratchCanvas() {
  FBitmap = rtl::Create<gui::TBitmap>();
  FBitmap->SetPixelFormat(gui::pf32bit);
  FBitmap->SetSize(96, 64);
  FCanvas = rtl::Create<editors::TcxCanvas>(FBitmap->Canvas());
}

// Reverse order of construction: FCanvas still refers to the bitmap's canvas until it is freed.
TScratchCanvas::~TScratchCanvas() {
  FCanvas->Free();
  FBitmap->Free();
}

// Built on first use and held by a plain pointer, so no destructor runs at process exit, when the
// framework beneath it may already be torn down. Callers share the one canvas: what a routine
// changes on it stays for the next.
TScratchCanvas& Scratch() {
  static TScratchCanvas* canvas = new TScratchCanvas;
  return *canvas;
}

gui::TFont* ScratchFont() {
  static gui::TFont* font = rtl::Create<gui::TFont>();
  return font;
}

// Choice modulo 5 picks one of four cached bitmaps, or nil for 4. The cached object is reset to
// its format and size on each call, so two arguments of one routine can be the same bitmap:
// choices 2 and 7 both give the 16 by 16 one, and the second call wipes what was drawn for the
// first. The cache keeps ownership; callers must not free the result.
gui::TBitmap* ScratchBitmap(uint8_t Choice) {
  static gui::TBitmap* bitmaps[4] = {};
  const int i = Choice % 5;
  if (i == 4) return nullptr;
  if (!bitmaps[i]) bitmaps[i] = rtl::Create<gui::TBitmap>();
  gui::TBitmap* b = bitmaps[i];
  static constexpr int kSizes[4][2] = {{0, 0}, {1, 1}, {16, 16}, {40, 7}};
  b->SetPixelFormat(i == 3 ? gui::pf24bit : gui::pf32bit);
  b->SetSize(kSizes[i][0], kSizes[i][1]);
  // Bitmap 0 has no pixels to fill; the others get a known colour so that earlier drawing does not
  // show through.
  if (i > 0) {
    b->Canvas()->Brush()->SetColor(gui::TColor(0x00FF00FF));
    b->Canvas()->FillRect({0, 0, kSizes[i][0], kSizes[i][1]});
  }
  return b;
}

// Remainders 4 and 5 both fall to the default, so a control's window comes up twice as often as
// each other kind. HandleAllocated is asked before Handle, so an object without a window yields
// nil here.
win::HWND AWindow(TWorld& W) {
  switch (W.In.Byte() % 6) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<win::HWND>(uintptr_t(0x7FFF0000u + W.In.Byte()));
    case 2: return win::HWND_BROADCAST;
    case 3:
      if (gui::TForm* f = W.Form(W.In.Below(2))) return f->HandleAllocated() ? f->Handle() : nullptr;
      return nullptr;
    default: {
      auto* c = W.Pick<gui::TWinControl>();
      return c && c->HandleAllocated() ? c->Handle() : nullptr;
    }
  }
}

editors::TcxCustomLookAndFeelPainterClass PickPainter(TWorld& W) {
  using namespace editors;
  switch (W.In.Byte() % 6) {
    case 0: return cxPainterClass<TcxCustomLookAndFeelPainter>();
    case 1: return cxPainterClass<TcxStandardLookAndFeelPainter>();
    case 2: return cxPainterClass<TcxFlatLookAndFeelPainter>();
    case 3: return cxPainterClass<TcxUltraFlatLookAndFeelPainter>();
    case 4: return cxPainterClass<TcxOffice11LookAndFeelPainter>();
    default: return cxPainterClass<TcxWinXPLookAndFeelPainter>();
  }
}

namespace {

// Bytes below 0xE0 index the table of 25 keys, so keys that editors react to come up often: 0x1B
// is 27, 27 % 25 is 2, which is VK_TAB. The remaining 32 values read a second byte and use it as
// the key code, which keeps every code from 0 to 255 reachable.
uint8_t AKey(TInput& In) {
  static constexpr uint8_t kKeys[] = {win::VK_RETURN, win::VK_ESCAPE, win::VK_TAB,   win::VK_SPACE, win::VK_BACK,
                                      win::VK_DELETE, win::VK_LEFT,   win::VK_RIGHT, win::VK_UP,    win::VK_DOWN,
                                      win::VK_HOME,   win::VK_END,    win::VK_PRIOR, win::VK_NEXT,  win::VK_F4,
                                      win::VK_SHIFT,  win::VK_CONTROL, win::VK_MENU, win::VK_INSERT, 'A',
                                      'C',            'V',            'X',           'Z',           '1'};
  const uint8_t b = In.Byte();
  return b < 0xE0 ? kKeys[b % (sizeof kKeys)] : uint8_t(In.Byte());
}

// A message a control takes from the system or from the framework, with
// parameters that carry no pointer (or a control of the world where the
// framework puts one): to the control's window, to its first inner window
// (an editor's inner edit), or performed on the control.
void MessageToControl(TWorld& W) {
  auto* c = W.Pick<gui::TWinControl>();
  if (!c) return;
  static constexpr win::UINT kWindowMessages[] = {
      win::WM_CLEAR,      win::WM_CUT,      win::WM_COPY,       win::WM_PASTE,    win::WM_UNDO,
      win::WM_CHAR,       win::WM_IME_CHAR, win::WM_CANCELMODE, win::WM_GETDLGCODE, win::WM_KILLFOCUS,
      win::WM_SETFOCUS,   win::WM_KEYDOWN,  win::WM_KEYUP,      win::WM_SYSKEYDOWN};
  static constexpr win::UINT kControlMessages[] = {
      win::CM_ENABLEDCHANGED, win::CM_FONTCHANGED,   win::CM_COLORCHANGED,      win::CM_TEXTCHANGED,
      win::CM_SYSCOLORCHANGE, win::CM_FONTCHANGE,    win::CM_TIMECHANGE,        win::CM_PARENTFONTCHANGED,
      win::CM_PARENTCOLORCHANGED, win::CM_VISIBLECHANGED, win::CM_SHOWINGCHANGED, win::CM_BORDERCHANGED,
      win::CM_MOUSEENTER,     win::CM_MOUSELEAVE,    win::CM_EXIT,              win::CM_ENTER,
      win::CM_SYSFONTCHANGED, win::CM_CANCELMODE,    win::CM_WANTSPECIALKEY,    win::CM_DIALOGCHAR};
  // Set up before anything is sent, because a handler that runs during the message may free the
  // control. After the send, c must not be used unless the watch says it is alive.
  const rtl::TObjectWatch alive(c);
  if (W.In.Bool()) {
    if (!c->HandleAllocated()) return;
    win::HWND wnd = c->Handle();
    if (W.In.Bool())
      if (win::HWND inner = win::GetWindow(wnd, win::GW_CHILD)) wnd = inner;
    const win::UINT msg = kWindowMessages[W.In.Below(std::size(kWindowMessages))];
    // In the two focus messages WParam is a window handle, so it is zero instead of an arbitrary
    // byte; the others take a byte as character or key code.
    const win::WPARAM wp = msg == win::WM_KILLFOCUS || msg == win::WM_SETFOCUS ? 0 : W.In.Byte();
    win::SendMessageA(wnd, msg, wp, 0);
  } else {
    // Perform goes straight to the control, so unlike the branch above this one needs no window
    // handle.
    const win::UINT msg = kControlMessages[W.In.Below(std::size(kControlMessages))];
    win::LPARAM lp = 0;
    // For these three LParam is read as a control pointer, so it gets a live object of the world
    // or nil, never a number from the input.
    if (msg == win::CM_MOUSEENTER || msg == win::CM_MOUSELEAVE || msg == win::CM_CANCELMODE)
      lp = reinterpret_cast<win::LPARAM>(W.Pick<gui::TControl>());
    // The key messages carry the key in WParam; a pointer in LParam is not
    // theirs to give.
    (void)c->Perform(msg, W.In.Byte(), lp);
  }
  if (alive.Alive()) W.Pump(16);
}

}  // namespace

// Each entry picks its object afresh and keeps no pointer between runs, since "free an object" may
// have destroyed it meanwhile. Entries are appended, so those already in V keep their positions; a
// second call on the same vector would add the set again.
void AddCommonEntries(std::vector<TEntry>& V) {
  const std::vector<TEntry> common = {
      {"mouse at a control",
       [](TWorld& w) {
         auto* c = w.Pick<gui::TControl>();
         const int kind = w.In.Byte() % 10;
         // The extra 4 lets points fall just past the right and bottom edges: a control 96 wide
         // gives x from 0 to 99.
         w.Mouse(c, kind, c ? gui::TPoint{w.In.Byte() % (c->Width() + 4), w.In.Byte() % (c->Height() + 4)}
                            : gui::TPoint{});
       }},
      {"mouse anywhere",
       [](TWorld& w) {
         auto& d = win::display::Headless();
         // Scaling one byte per axis spreads the points over 0 to 1020 by 0 to 765, in steps of 4
         // and 3.
         const int x = w.In.Byte() * 4, y = w.In.Byte() * 3;
         switch (w.In.Byte() % 3) {
           case 0: d.InjectMouseMove(x, y); break;
           case 1: w.Press({x, y}, win::display::mbLeft); break;
           default: d.InjectMouseUp(x, y); break;
         }
         w.Pump(32);
       }},
      {"key", [](TWorld& w) { w.Key(AKey(w.In), w.In.Byte() % 4 != 1, w.In.Byte() % 4 != 2); }},
      {"typed text",
       [](TWorld& w) {
         // The cut to 16 characters bounds the input events one entry can queue before the pump.
         win::display::Headless().InjectText(w.In.Text().substr(0, 16));
         w.Pump(64);
       }},
      {"focus",
       [](TWorld& w) {
         auto* c = w.Pick<gui::TWinControl>();
         if (c && c->CanFocus()) c->SetFocus();
         w.Pump(16);
       }},
      {"capture taken or released",
       [](TWorld& w) {
         auto* c = w.Pick<gui::TWinControl>();
         // The Bool is read only if the control has a window; otherwise the capture is released
         // without using up that input.
         if (c && c->HandleAllocated() && w.In.Bool())
           win::SetCapture(c->Handle());
         else
           win::ReleaseCapture();
         w.Pump(8);
       }},
      {"clock", [](TWorld& w) { w.AdvanceClock(w.In.Byte() % 4 == 0 ? 1000 : 1 + w.In.Byte() % 64); }},
      {"messages", [](TWorld& w) { w.Pump(1 + w.In.Byte()); }},
      {"paint",
       [](TWorld& w) {
         if (auto* c = w.Pick<gui::TWinControl>()) (void)PaintPixels(c);
       }},
      {"repaint a form",
       [](TWorld& w) {
         if (gui::TForm* f = w.Form(w.In.Below(2))) {
           // Update paints only what is marked invalid, so without Invalidate first it could do
           // nothing.
           f->Invalidate();
           f->Update();
         }
       }},
      {"show, hide, enable",
       [](TWorld& w) {
         auto* c = w.Pick<gui::TControl>();
         if (!c) return;
         switch (w.In.Byte() % 4) {
           case 0: c->SetVisible(w.In.Bool()); break;
           case 1: c->SetEnabled(w.In.Bool()); break;
           case 2: c->SetBounds(w.In.Coord(), w.In.Coord(), w.In.Coord(), w.In.Coord()); break;
           // A nil parent takes the control off its form, and the other choice puts it under the
           // world's parent.
           default: c->SetParent(w.In.Bool() ? w.Parent() : nullptr); break;
         }
       }},
      {"form shown or hidden",
       [](TWorld& w) {
         if (gui::TForm* f = w.Form(w.In.Below(2))) f->SetVisible(w.In.Bool());
       }},
      {"message to a control", MessageToControl},
      {"free an object", [](TWorld& w) { w.Free(w.AnyObject()); }},
      {"published property", [](TWorld& w) { w.SetPublishedProperty(w.AnyObject()); }},
      {"published property of a control",
       [](TWorld& w) { w.SetPublishedProperty(w.Pick<gui::TControl>()); }},
  };
  V.insert(V.end(), common.begin(), common.end());
}

}  // namespace fuzz::api
