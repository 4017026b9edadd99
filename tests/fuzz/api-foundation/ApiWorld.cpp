#include "ApiWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

#include "platform/display/headless/HeadlessDisplay.h"
#include "tests/fuzz/support/StandInUser.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/rtl/Variant.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "editors/EditorsUnits.h"
#include "editors/foundation/cxControls.h"
#include "tests/fuzz/LeakCheck.h"
#ifdef TESSELOR_FUZZ_LSAN
#include <sanitizer/common_interface_defs.h>
#endif

// The event types of the editors and the foundation, for their handlers.
#include "editors/cxDropDownEdit.h"
#include "editors/cxEdit.h"
#include "editors/cxRegExpr.h"
#include "editors/cxTextEdit.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"

namespace fuzz::api {

// ------------------------------------------------------------------ input

uint32_t TInput::U32() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
  return v;
}

size_t TInput::Below(size_t N) {
  if (N <= 1) return 0;
  if (N <= 256) return Byte() % N;
  return ((size_t(Byte()) << 8) | Byte()) % N;
}

int32_t TInput::Int() {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  switch (Byte() % 16) {
    case 0: return 0;
    case 1: return 1;
    case 2: return -1;
    case 3: return kMax;
    case 4: return kMin;
    case 5: return kMax - 1;
    case 6: return kMin + 1;
    case 7: return 32767;
    case 8: return -32768;
    case 9: return 65536;
    case 10: return int32_t(U32());
    case 11: return Byte() | Byte() << 8;
    default: return int8_t(Byte());
  }
}

int64_t TInput::Int64() {
  switch (Byte() % 6) {
    case 0: return std::numeric_limits<int64_t>::max();
    case 1: return std::numeric_limits<int64_t>::min();
    case 2: return int64_t(U32()) << 32 | U32();
    default: return Int();
  }
}

// Coordinates stay within 2^27 of the origin (the drawing layer's geometry
// adds widths and offsets to them in int); sizes and counts take Int().
int32_t TInput::Coord() {
  constexpr int32_t kFar = int32_t(1) << 27;
  const uint8_t b = Byte();
  if (b < 0xF0) return b;
  switch (b & 7) {
    case 0: return -1;
    case 1: return -int32_t(Byte());
    case 2: return 32767;
    case 3: return -32768;
    case 4: return kFar;
    case 5: return -kFar;
    default: return Byte() * 4;
  }
}

double TInput::Float() {
  switch (Byte() % 12) {
    case 0: return 0.0;
    case 1: return -0.0;
    case 2: return std::numeric_limits<double>::quiet_NaN();
    case 3: return std::numeric_limits<double>::infinity();
    case 4: return -std::numeric_limits<double>::infinity();
    case 5: return std::numeric_limits<double>::max();
    case 6: return std::numeric_limits<double>::denorm_min();
    case 7: return 1e10;
    case 8: return -1.5;
    default: return double(Int()) / 4;
  }
}

std::string TInput::Text() {
  switch (Byte() % 14) {
    case 0: return "";
    case 1: return std::string(size_t(1) << (10 + Byte() % 4), char('0' + Byte() % 64));
    case 2: return "a\r\nb";
    case 3: return "a\nb\rc";
    case 4: return std::string("a\0b", 3);
    case 5: return "-1.5e3";
    case 6: return "12/31/2026 23:59";
    case 7: return "\\d{3}-(\\w+|[a-z]*)";
    case 8: return "!999;0;_";
    case 9: return "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    case 10: return "Item" + std::to_string(Byte() % 8);
    default: {
      std::string s;
      const size_t n = Byte() % 24;
      for (size_t i = 0; i < n; ++i) s.push_back(char(Byte()));
      return s;
    }
  }
}

gui::TRect TInput::Rect() {
  const int32_t l = Coord(), t = Coord();
  if (Byte() % 8 == 0) return {l, t, Coord(), Coord()};  // any four, inverted ones too
  const auto past = [](int32_t A, int32_t D) {
    return int32_t(std::min<int64_t>(int64_t(A) + D, std::numeric_limits<int32_t>::max()));
  };
  return {l, t, past(l, Byte() % 96), past(t, Byte() % 64)};
}

// ---------------------------------------------------------- hostile handler

namespace {

TWorld* gWorld = nullptr;

// A re-entry budget per input, so a handler that re-enters from every call
// ends.
constexpr int kMaxDepth = 3;
constexpr int kMaxOps = 160;

class THostileHandler : public rtl::TObject {
 public:
  template <class Arg>
  static void Adjust(Arg&& A) {
    using T = std::remove_reference_t<Arg>;
    TWorld* w = gWorld;
    if (!w) return;
    if constexpr (std::is_lvalue_reference_v<Arg> && !std::is_const_v<T>) {
      if constexpr (std::is_same_v<T, bool>) {
        A = w->In.Bool();
      } else if constexpr (std::is_same_v<T, std::string>) {
        if (w->In.Bool()) A = w->In.Text();
      } else if constexpr (std::is_same_v<T, rtl::Integer>) {
        if (w->In.Bool()) A = w->In.Int();
      } else if constexpr (std::is_same_v<T, rtl::Word>) {
        if (w->In.Bool()) A = rtl::Word(w->In.Byte());
      } else if constexpr (std::is_same_v<T, char>) {
        if (w->In.Bool()) A = char(w->In.Byte());
      } else if constexpr (std::is_same_v<T, rtl::Variant>) {
        if (w->In.Bool()) A = w->In.Bool() ? rtl::Variant(w->In.Text()) : rtl::Null();
      }
    }
  }
  template <class Arg>
  static rtl::TObject* AsSender(Arg&& A) {
    using T = std::remove_cvref_t<Arg>;
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<rtl::TObject, std::remove_pointer_t<T>>)
      return A;
    else
      return nullptr;
  }

  template <class R, class... A>
  R Fire(A... Args) {
    rtl::TObject* sender = nullptr;
    ((sender = sender ? sender : AsSender(Args)), ...);
    (Adjust(std::forward<A>(Args)), ...);
    if (TWorld* w = gWorld) w->Hostile(sender);
    if constexpr (!std::is_void_v<R>) {
      TWorld* w = gWorld;
      return R(w ? w->In.Bool() : false);
    }
  }
};

THostileHandler* gHandler = nullptr;

template <class R, class... A>
void Register(std::map<const void*, rtl::TRawMethod>& M, rtl::TMethodOf<R(A...)>*) {
  using TEvent = rtl::TMethodOf<R(A...)>;
  M[rtl::SignatureId<R(A...)>()] = TEvent(gHandler, &THostileHandler::Fire<R, A...>).Raw();
}

template <class... E>
void RegisterAll(std::map<const void*, rtl::TRawMethod>& M) {
  (Register(M, static_cast<E*>(nullptr)), ...);
}

const std::map<const void*, rtl::TRawMethod>& Handlers() {
  static const std::map<const void*, rtl::TRawMethod> handlers = [] {
    gHandler = rtl::Create<THostileHandler>();
    std::map<const void*, rtl::TRawMethod> m;
    using namespace gui;
    using namespace editors;
    RegisterAll<rtl::TNotifyEvent, TMouseEvent, TMouseMoveEvent, TKeyEvent, TKeyPressEvent, TMouseWheelEvent,
                TMouseWheelUpDownEvent, TContextPopupEvent, TDragOverEvent, TDragDropEvent, TStartDragEvent,
                TEndDragEvent, TStartDockEvent, TCanResizeEvent, TConstrainedResizeEvent, TScrollEvent,
                TCloseEvent, TCloseQueryEvent, TShortCutEvent, TActionEvent, TDrawItemEvent, TMeasureItemEvent,
                TcxNewLookupDisplayTextEvent, TcxRegExprLiteralInsertedEvent, TcxRegExprLiteralRemovedEvent,
                TcxEditButtonClickEvent, TcxEditAdjustButtonStateEvent, TcxEditDrawEvent,
                TcxEditDrawButtonBackgroundEvent, TcxEditDrawButtonEvent, TcxEditGetDisplayTextEvent,
                TcxEditEditingEvent, TcxEditAfterKeyDownEvent, TcxEditValidateEvent, TcxLookAndFeelChangedEvent,
                TcxDrawBackgroundEvent, TcxEditDrawItemEvent, rtl::TMethod<rtl::TComponent*>,
                TcxEditGetDefaultButtonWidthEvent>(m);
    return m;
  }();
  return handlers;
}

gui::TForm* NewForm(int I) {
  auto* f = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  f->SetBounds(40 + 420 * I, 40, 400, 300);
  return f;
}

rtl::Integer AnswerBox(const std::string&, const std::string&, win::UINT) { return win::IDOK; }

}  // namespace

TWorld* CurrentWorld() { return gWorld; }

rtl::TRawMethod TWorld::HandlerFor(const void* Signature) {
  const auto& m = Handlers();
  const auto it = m.find(Signature);
  return it == m.end() ? rtl::TRawMethod{} : it->second;
}

// ------------------------------------------------------------------- world

TWorld::TWorld(TInput& AIn, const std::vector<TEntry>& AVocabulary) : In(AIn), Vocabulary(AVocabulary) {
  for (int i = 0; i < 2; ++i) {
    FForms[i] = NewForm(i);
    FFormAlive[i] = rtl::TObjectWatch(FForms[i]);
    FEver.push_back({FForms[i], rtl::TObjectWatch(FForms[i])});
  }
  FForms[0]->Show();
  gWorld = this;
}

TWorld::~TWorld() {
  gWorld = nullptr;
  if (win::GetCapture()) win::ReleaseCapture();
  // A free raises what the objects told of it raised (a popup closed as its
  // edit goes cannot hide itself as an MDI child); the object is gone all
  // the same, and a caller goes on.
  const auto free = [](rtl::TObject* Obj) {
    try {
      Obj->Free();
    } catch (const rtl::Exception&) {
    }
  };
  // Objects without an owner go first, then the forms with theirs.
  for (TSlot& s : FEver) {
    if (!s.Alive.Alive()) continue;
    auto* c = dynamic_cast<rtl::TComponent*>(s.Obj);
    if (c && c->Owner()) continue;
    if (dynamic_cast<gui::TForm*>(s.Obj)) continue;
    free(s.Obj);
  }
  for (int i = 0; i < 2; ++i)
    if (FFormAlive[i].Alive()) free(FForms[i]);
  for (TSlot& s : FEver)
    if (s.Alive.Alive()) {
      auto* c = dynamic_cast<rtl::TComponent*>(s.Obj);
      if (!c || !c->Owner()) free(s.Obj);
    }
  Pump(256);
}

void TWorld::Put(rtl::TObject* Obj) {
  if (!Obj) return;
  TSlot& s = FSlots[In.Below(kSlots)];
  s.Obj = Obj;
  s.Alive = rtl::TObjectWatch(Obj);
  FEver.push_back({Obj, rtl::TObjectWatch(Obj)});
}

rtl::TObject* TWorld::AnyObject() {
  const size_t i = In.Below(kSlots + 2);
  if (i >= kSlots) return Form(i - kSlots);
  return FSlots[i].Alive.Alive() ? FSlots[i].Obj : nullptr;
}

bool TWorld::IsWorldObject(const rtl::TObject* Obj) const {
  if (!Obj) return false;
  for (const TSlot& s : FEver)
    if (s.Obj == Obj && s.Alive.Alive()) return true;
  return false;
}

void TWorld::Free(rtl::TObject* Obj) {
  if (IsWorldObject(Obj)) Obj->Free();
}

gui::TWinControl* TWorld::Parent() {
  if (In.Byte() % 3 == 0)
    if (auto* w = Pick<gui::TWinControl>()) return w;
  gui::TForm* f = Form(In.Byte() % 4 == 0 ? 1 : 0);
  return f ? f : Form(0) ? Form(0) : Form(1);
}

rtl::TComponent* TWorld::Owner() {
  const uint8_t b = In.Byte() % 4;
  if (b == 3) return nullptr;
  return Form(b == 2 ? 1 : 0);
}

void TWorld::Hostile(rtl::TObject* Sender) {
  if (Ops >= kMaxOps) return;
  const auto act = THostileAct(In.Byte() % uint8_t(THostileAct::Count));
  static const bool trace = std::getenv("TESSELOR_API_FUZZ_TRACE") != nullptr;
  if (trace)
    std::fprintf(stderr, "%*s(hostile act %d from %s)\n", Depth * 2, "", int(act),
                 Sender ? Sender->ClassName().c_str() : "nil");
#ifdef TESSELOR_FUZZ_LSAN
  if (trace && std::getenv("TESSELOR_API_FUZZ_STACKS")) __sanitizer_print_stack_trace();
#endif
  switch (act) {
    case THostileAct::Nothing: break;
    case THostileAct::FreeSender:
      if (IsWorldObject(Sender))
        Sender->Free();
      else
        Free(AnyObject());
      break;
    case THostileAct::FreeOther: Free(AnyObject()); break;
    case THostileAct::FreeForm:
      if (gui::TForm* f = Form(In.Below(2))) f->Free();
      break;
    case THostileAct::Reenter:
      if (Depth < kMaxDepth) RunOne();
      if (UserWaits > 0) win::display::Headless().InjectKey(win::VK_ESCAPE);
      break;
    case THostileAct::Pump:
      if (Depth < kMaxDepth) {
        ++Depth;
        Pump(16);
        --Depth;
      }
      if (UserWaits > 0) win::display::Headless().InjectKey(win::VK_ESCAPE);
      break;
    case THostileAct::TakeMouse:
      if (auto* w = Pick<gui::TWinControl>())
        if (w->HandleAllocated()) win::SetCapture(w->Handle());
      break;
    case THostileAct::Raise: throw rtl::Exception("raised by a handler");
    case THostileAct::Count: break;
  }
}

namespace {

size_t RewriteCount() {
  static const size_t count = [] {
    const char* v = std::getenv("TESSELOR_API_FUZZ_REWRITE");
    return v ? size_t(std::strtoul(v, nullptr, 10)) : size_t(0);
  }();
  return count;
}

std::vector<uint8_t> gRewritten;

void RewriteChoice(size_t At, size_t Width, size_t Pick) {
  // A choice read past the end of the input reads zeros: nothing to write.
  if (At >= gRewritten.size()) return;
  if (Width == 1) {
    gRewritten[At] = uint8_t(Pick);
  } else if (Width == 2) {
    // Its second byte past the end read as 0: written out now.
    if (At + 1 >= gRewritten.size()) gRewritten.resize(At + 2);
    gRewritten[At] = uint8_t(Pick >> 8);
    gRewritten[At + 1] = uint8_t(Pick);
  } else {
    std::fprintf(stderr, "rewrite: a choice of %zu bytes at %zu\n", Width, At);
    std::abort();
  }
}

}  // namespace

void TWorld::RunOne() {
  if (Vocabulary.empty() || Ops >= kMaxOps) return;
  ++Ops;
  // TESSELOR_API_FUZZ_REWRITE=<count> with TESSELOR_API_FUZZ_REWRITE_OUT=<file or folder/>:
  // the input run as the table of its first <count> entries ran it, and
  // written out with each choice of entry taken modulo that count, so that
  // a longer table picks what the shorter one picked.
  const size_t count = RewriteCount() ? std::min(RewriteCount(), Vocabulary.size()) : Vocabulary.size();
  const size_t at = In.Pos();
  const size_t pick = In.Below(count);
  if (RewriteCount()) RewriteChoice(at, count > 256 ? 2 : 1, pick);
  const TEntry& e = Vocabulary[pick];
  // TESSELOR_API_FUZZ_TRACE=1: each operation as it runs, for reading a
  // finding.
  static const bool trace = std::getenv("TESSELOR_API_FUZZ_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "%*s%s\n", Depth * 2, "", e.Name);
  ++Depth;
  try {
    e.Run(*this);
  } catch (const rtl::Exception&) {
    // The library's errors (and the handlers' own) may come out.
  }
  --Depth;
}

void TWorld::Run() {
  while (!In.Done() && Ops < kMaxOps) RunOne();
  Pump(64);
}

void TWorld::Pump(int Max) {
  win::MSG m;
  for (int i = 0; i < Max && win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE); ++i) {
    if (m.message == win::WM_QUIT) continue;
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
}

bool OnAFrame(gui::TPoint Screen) {
  const win::HWND wnd = win::WindowFromPoint(Screen);
  if (!wnd) return false;
  const win::LRESULT hit =
      win::SendMessageA(wnd, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(Screen.x), win::WORD(Screen.y)));
  return hit != win::HTCLIENT && hit != win::HTNOWHERE && hit > 0;
}

void TWorld::Press(gui::TPoint Screen, int Button) {
  auto& d = win::display::Headless();
  d.InjectMouseDown(Screen.x, Screen.y, win::display::TMouseButton(Button));
  // A press on a window's frame or caption starts the system's move or
  // size loop, which runs until the button is released: the release comes
  // with it, as a user's would.
  if (OnAFrame(Screen)) d.InjectMouseUp(Screen.x, Screen.y, win::display::TMouseButton(Button));
}

void TWorld::Mouse(gui::TControl* C, int Kind, gui::TPoint P) {
  if (!C) return;
  auto* w = dynamic_cast<gui::TWinControl*>(C);
  if (w && !w->HandleAllocated()) return;
  if (!C->Parent() && !w) return;
  const gui::TPoint s = C->ClientToScreen(P);
  auto& d = win::display::Headless();
  const auto button = Kind >= 6 ? win::display::mbRight : Kind >= 4 ? win::display::mbMiddle : win::display::mbLeft;
  switch (Kind % 10) {
    case 0: d.InjectMouseMove(s.x, s.y); break;
    case 1:
    case 4:
    case 6: Press(s, button); break;
    case 2:
    case 5:
    case 7: d.InjectMouseUp(s.x, s.y, button); break;
    case 3: d.InjectClick(s.x, s.y); break;
    case 8: d.InjectWheel(s.x, s.y, In.Bool() ? 120 : -120); break;
    default:
      d.InjectClick(s.x, s.y);
      d.InjectClick(s.x, s.y);  // a double click
      break;
  }
  Pump(32);
}

void TWorld::Key(uint8_t Vk, bool Down, bool Up) {
  auto& d = win::display::Headless();
  if (Down) d.InjectKeyDown(Vk);
  if (Up) d.InjectKeyUp(Vk);
  Pump(32);
}

void TWorld::AdvanceClock(uint32_t Ms) {
  win::display::Headless().AdvanceClock(Ms);
  Pump(32);
}

// ------------------------------------------------ published properties

namespace {

rtl::Variant AVariant(TInput& In) {
  switch (In.Byte() % 6) {
    case 0: return rtl::Null();
    case 1: return rtl::Variant();
    case 2: return rtl::Variant(In.Int());
    case 3: return rtl::Variant(In.Float());
    case 4: return rtl::Variant(In.Bool());
    default: return rtl::Variant(In.Text());
  }
}

// Properties whose change ends the world's own set-up rather than testing
// anything: a component's name (names must be unique, which a set checks)
// is kept to the library's own rule through the property, so it stays in.
bool Skipped(const rtl::TPropInfo* P) {
  const std::string n = P->Name;
  return n == "Tag";
}

}  // namespace

void TWorld::SetPublishedProperty(rtl::TObject* Obj) {
  if (!Obj) return;
  // A step or two into the object's parts (Properties, Style, LookAndFeel).
  for (int step = In.Byte() % 3; step > 0; --step) {
    std::vector<const rtl::TPropInfo*> parts = rtl::GetPropList(Obj, rtl::TTypeKinds{rtl::tkClass});
    if (parts.empty()) break;
    rtl::TObject* part = rtl::GetObjectProp(Obj, parts[In.Below(parts.size())]);
    if (!part) break;
    Obj = part;
  }
  std::vector<const rtl::TPropInfo*> props = rtl::GetPropList(Obj);
  std::erase_if(props, [](const rtl::TPropInfo* p) { return !p->IsWritable() || Skipped(p); });
  if (props.empty()) return;
  const rtl::TPropInfo* p = props[In.Below(props.size())];
  const rtl::TTypeInfo* t = p->PropType();
  switch (p->Kind) {
    case rtl::tkInteger:
    case rtl::tkChar:
    case rtl::tkInt64: {
      int64_t v = p->Kind == rtl::tkInt64 ? In.Int64() : In.Int();
      if (t->MaxValue > t->MinValue && In.Bool()) v = t->MinValue + int64_t(In.Below(size_t(std::min<int64_t>(t->MaxValue - t->MinValue + 1, 65536))));
      if (t->MaxValue > t->MinValue) v = std::clamp<int64_t>(v, t->MinValue, t->MaxValue);
      rtl::SetOrdProp(Obj, p, v);
      break;
    }
    case rtl::tkEnumeration: {
      const int64_t span = t->MaxValue - t->MinValue + 1;
      rtl::SetOrdProp(Obj, p, t->MinValue + int64_t(In.Below(size_t(std::max<int64_t>(span, 1)))));
      break;
    }
    case rtl::tkSet: {
      const rtl::TTypeInfo* e = t->CompType ? t->CompType() : nullptr;
      const int bits = e ? int(std::min<int64_t>(e->MaxValue + 1, 64)) : 8;
      uint64_t v = uint64_t(In.U32()) << 32 | In.U32();
      if (bits < 64) v &= (uint64_t(1) << bits) - 1;
      rtl::SetOrdProp(Obj, p, int64_t(v));
      break;
    }
    case rtl::tkFloat: rtl::SetFloatProp(Obj, p, In.Float()); break;
    case rtl::tkString: rtl::SetStrProp(Obj, p, In.Text()); break;
    case rtl::tkClass: {
      rtl::TObject* v = In.Bool() ? nullptr : AnyObject();
      const rtl::TClass cls = rtl::GetObjectPropClass(p);
      if (v && cls && !v->InheritsFrom(cls)) v = nullptr;
      // A part set to nil is the owner's copy cleared: only objects of the
      // property's class, or nil where the setter takes a reference.
      rtl::SetObjectProp(Obj, p, v);
      break;
    }
    case rtl::tkMethod: rtl::SetMethodProp(Obj, p, In.Bool() ? HandlerFor(t->Signature) : rtl::TRawMethod{}); break;
    case rtl::tkVariant: rtl::SetVariantProp(Obj, p, AVariant(In)); break;
    case rtl::tkInterface: rtl::SetInterfaceProp(Obj, p, nullptr); break;
    default: break;
  }
}

void TWorld::HookEvents(rtl::TObject* Obj, int ADepth) {
  if (!Obj) return;
  for (const rtl::TPropInfo* p : rtl::GetPropList(Obj)) {
    if (p->Kind == rtl::tkMethod && p->IsWritable()) {
      const rtl::TRawMethod h = HandlerFor(p->PropType()->Signature);
      if (h) rtl::SetMethodProp(Obj, p, h);
    } else if (p->Kind == rtl::tkClass && ADepth > 0) {
      rtl::TObject* part = rtl::GetObjectProp(Obj, p);
      // Parts only: another component of the world is hooked on its own.
      if (part && !dynamic_cast<rtl::TComponent*>(part)) HookEvents(part, ADepth - 1);
    }
  }
}

// ------------------------------------------------------------------ checks

namespace {

[[noreturn]] void Fail(const std::string& What) {
  std::fprintf(stderr, "API fuzz check failed: %s\n", What.c_str());
  std::abort();
}

}  // namespace

std::vector<uint32_t> PaintPixels(gui::TWinControl* C) {
  if (!C || !C->HandleAllocated() || !win::IsWindowVisible(C->Handle())) return {};
  C->Invalidate();
  C->Update();
  const gui::TPoint tl = C->ClientToScreen({0, 0});
  win::RECT area{tl.x, tl.y, tl.x + C->ClientWidth(), tl.y + C->ClientHeight()}, read{};
  return win::display::Headless().ReadScreen(area, &read);
}

void TWorld::Check() {
  // A freed control is gone from every list and from the capture. Its
  // address tells only under AddressSanitizer, which keeps freed memory out
  // of use for a while; a plain allocator gives it to the next object at
  // once (the normal build's replay), whose parent check then holds.
#ifdef TESSELOR_FUZZ_LSAN
  constexpr bool kAddressesTell = true;
#else
  constexpr bool kAddressesTell = false;
#endif
  std::vector<const rtl::TObject*> freed;
  std::vector<gui::TWinControl*> live;
  for (const TSlot& s : FEver) {
    if (!s.Alive.Alive()) {
      if (kAddressesTell) freed.push_back(s.Obj);
    }
    else if (auto* w = dynamic_cast<gui::TWinControl*>(s.Obj))
      live.push_back(w);
  }
  for (gui::TWinControl* w : live) {
    for (rtl::Integer i = 0; i < w->ControlCount(); ++i) {
      const gui::TControl* c = w->Controls(i);
      for (const rtl::TObject* f : freed)
        if (c == f) Fail("a freed control is still listed by its parent " + w->ClassName());
      if (c->Parent() != w) Fail("a child's parent is not the control that lists it");
    }
    if (auto* cx = dynamic_cast<editors::TcxControl*>(w)) {
      const rtl::TObject* capture = cx->MouseCaptureObject();
      for (const rtl::TObject* f : freed)
        if (capture == f) Fail("a freed object holds a control's mouse capture");
    }
  }
  // Painting twice gives the same pixels.
  if (!live.empty()) {
    gui::TWinControl* w = live[In.Below(live.size())];
    if (!dynamic_cast<gui::TForm*>(w) && !win::GetCapture()) {
      const std::vector<uint32_t> a = PaintPixels(w);
      const rtl::TObjectWatch alive(w);
      if (alive.Alive() && !a.empty()) {
        const std::vector<uint32_t> b = PaintPixels(w);
        if (alive.Alive() && a.size() == b.size() && a != b)
          Fail("painting " + w->ClassName() + " twice gives other pixels");
      }
    }
  }
}

// --------------------------------------------------------------- the run

void StartUnitsOnce() {
  static bool started = [] {
    TLeakCheckPaused paused;
    std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
    const auto& fw = gui::FrameworkUnits();
    units.insert(units.end(), fw.begin(), fw.end());
    const auto& ed = editors::EditorsUnits();
    units.insert(units.end(), ed.begin(), ed.end());
    auto* r = new rtl::TUnitRunner(units);
    r->Initialize();
    gui::InitializeForms();
    // The font library's configuration, read once for the process.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::RECT box{0, 0, 100, 20};
    win::DrawTextA(dc, "A", 1, &box, win::DT_CALCRECT);
    win::DeleteDC(dc);
    Handlers();
    return true;
  }();
  (void)started;
}

int RunProgram(const uint8_t* Data, size_t Size, const std::vector<TEntry>& Vocabulary) {
  // TESSELOR_API_FUZZ_LIST=1: the vocabulary with each entry's number (the
  // bytes that choose it), for writing seeds and seeing what is in it.
  static const bool listed = [&] {
    if (!std::getenv("TESSELOR_API_FUZZ_LIST")) return false;
    for (size_t i = 0; i < Vocabulary.size(); ++i) std::printf("%zu\t%s\n", i, Vocabulary[i].Name);
    std::fflush(stdout);
    std::_Exit(0);
    return true;
  }();
  (void)listed;
  {
    TLeakCheckPaused paused;
    Handlers();
  }
  // Message boxes answered at once; the clock moves only when a program
  // moves it.
  gui::MessageBoxProc = &AnswerBox;
  win::display::Headless().SetAutoAdvance(false);
  win::display::Headless().SetUser(&StandInUser);
  const rtl::TFinally noUser([] { win::display::Headless().SetUser(nullptr); });
  TInput in(Data, Size);
  if (RewriteCount()) gRewritten.assign(Data, Data + Size);
  {
    TWorld world(in, Vocabulary);
    world.Run();
    world.Check();
  }
  if (RewriteCount()) {
    // An output ending in '/' is a folder, so one process rewrites many
    // inputs: each goes to <folder><the 64-bit FNV-1a hash of the input, in
    // hex>, written by the input's first run only (libFuzzer runs an input
    // again when it looks for a leak).
    std::string out = std::getenv("TESSELOR_API_FUZZ_REWRITE_OUT");
    bool write = true;
    if (!out.empty() && out.back() == '/') {
      uint64_t h = 0xcbf29ce484222325u;
      for (size_t i = 0; i < Size; ++i) h = (h ^ Data[i]) * 0x100000001b3u;
      char name[17];
      std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
      out += name;
      if (FILE* seen = std::fopen(out.c_str(), "rb")) {
        std::fclose(seen);
        write = false;
      }
    }
    if (FILE* f = write ? std::fopen(out.c_str(), "wb") : nullptr) {
      std::fwrite(gRewritten.data(), 1, gRewritten.size(), f);
      std::fclose(f);
    }
  }
  // Nothing held over to the next input.
  auto& d = win::display::Headless();
  d.InjectMouseMove(1270, 1010);
  for (uint8_t vk : {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU})
    if (win::GetAsyncKeyState(vk) & 0x8000) d.InjectKeyUp(vk);
  for (auto b : {win::VK_LBUTTON, win::VK_RBUTTON, win::VK_MBUTTON})
    if (win::GetAsyncKeyState(b) & 0x8000)
      d.InjectMouseUp(1270, 1010,
                      b == win::VK_LBUTTON   ? win::display::mbLeft
                      : b == win::VK_RBUTTON ? win::display::mbRight
                                             : win::display::mbMiddle);
  d.AdvanceClock(1000);
  win::MSG m;
  for (int i = 0; i < 512 && win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE); ++i) win::DispatchMessageA(&m);
  const win::BYTE released[256] = {};
  win::SetKeyboardState(released);
  return 0;
}

}  // namespace fuzz::api
