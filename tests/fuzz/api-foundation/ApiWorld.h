// The machinery the API fuzz targets share: the input read as a program of
// operations over a small world of live objects, edge-weighted arguments, a
// hostile handler behind every event and callback whose behaviour the input
// chooses, published properties and events set through the run-time type
// information, and the checks run after each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypInfo.h"

namespace fuzz::api {

// The bytes as a stream of choices; past the end every choice is 0.
class TInput {
 public:
  TInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool Done() const { return FPos >= FSize; }
  size_t Pos() const { return FPos; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  bool Bool() { return Byte() & 1; }
  uint32_t U32();
  // 0 .. N-1 (0 when N is 0).
  size_t Below(size_t N);
  // An integer with the edges weighted: 0, 1, -1, the limits and one in,
  // 16-bit edges, small values.
  int32_t Int();
  int64_t Int64();
  // Small coordinates and sizes, now and then an edge.
  int32_t Coord();
  double Float();
  // Empty, long, every line end, NUL, digits, masks, bytes.
  std::string Text();
  gui::TRect Rect();
  gui::TPoint Point() { return {Coord(), Coord()}; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

class TWorld;

// One routine, property or event of the vocabulary.
struct TEntry {
  const char* Name;
  void (*Run)(TWorld&);
};

// What a hostile handler does when it is called.
enum class THostileAct : uint8_t {
  Nothing,
  FreeSender,   // the sender when it is an object of the world, else one of them
  FreeOther,    // an object of the world: an owner, a sibling, the item in hand
  FreeForm,     // a form, with everything on it
  Reenter,      // one more operation of the vocabulary (the same routine again, often)
  Pump,         // a modal loop's worth of messages
  TakeMouse,    // the mouse captured by another control
  Raise,        // an exception out of the handler
  Count
};

struct TSlot {
  rtl::TObject* Obj = nullptr;
  rtl::TObjectWatch Alive;
};

class TWorld {
 public:
  TWorld(TInput& In, const std::vector<TEntry>& Vocabulary);
  ~TWorld();
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;

  TInput& In;
  const std::vector<TEntry>& Vocabulary;
  static constexpr size_t kSlots = 12;

  // Runs operations until the input ends or its budget does.
  void Run();
  // One operation chosen by the input (re-entry included).
  void RunOne();

  // The forms (nil once freed).
  gui::TForm* Form(size_t I) const { return FFormAlive[I].Alive() ? FForms[I] : nullptr; }
  // A parent for a new control: a form, or a windowed control of the world.
  gui::TWinControl* Parent();
  // An owner for a new component: a form or nil.
  rtl::TComponent* Owner();
  // Puts a new object in a slot chosen by the input (the one there stays
  // alive, owned by its form, or is freed when it has no owner).
  template <class T>
  T* Add(T* Obj) {
    Put(Obj);
    return Obj;
  }
  void Put(rtl::TObject* Obj);
  // A live object of the world of class T, the input choosing which; nil
  // when there is none (or the input chooses none).
  template <class T>
  T* Pick() {
    const size_t start = In.Below(kSlots);
    for (size_t i = 0; i < kSlots; ++i) {
      TSlot& s = FSlots[(start + i) % kSlots];
      if (!s.Alive.Alive()) continue;
      if (T* t = dynamic_cast<T*>(s.Obj)) return t;
    }
    return nullptr;
  }
  rtl::TObject* AnyObject();
  bool IsWorldObject(const rtl::TObject* Obj) const;
  void Free(rtl::TObject* Obj);

  // The hostile handler's act for the sender.
  void Hostile(rtl::TObject* Sender);
  // A raw handler of the event type's signature, bound to the hostile
  // handler; empty for a signature it does not know.
  static rtl::TRawMethod HandlerFor(const void* Signature);

  // Message loop: the queued messages and input, a few at most.
  void Pump(int Max = 64);
  // Input through the display at a control's client point.
  void Mouse(gui::TControl* C, int Kind, gui::TPoint P);
  void Key(uint8_t Vk, bool Down, bool Up);
  // A press at a screen point (released at once on a window's frame).
  void Press(gui::TPoint Screen, int Button);
  void AdvanceClock(uint32_t Ms);

  // The published properties of an object or of one of its parts (a
  // class-typed property followed a step or two): one set from the input.
  void SetPublishedProperty(rtl::TObject* Obj);
  // Every event of the object and of its parts given the hostile handler.
  void HookEvents(rtl::TObject* Obj, int Depth = 2);

  // The checks after the input; aborts saying which failed.
  void Check();

  int Depth = 0;  // re-entry depth
  // Loops under way that wait for the user's Escape (queued before each
  // starts): a handler's pump or routine run meanwhile may take that key,
  // and the user, still waited for, presses it again.
  int UserWaits = 0;
  int Ops = 0;    // operations run, re-entries included

 private:
  gui::TForm* FForms[2] = {};
  rtl::TObjectWatch FFormAlive[2];
  TSlot FSlots[kSlots];
  // Every object made during the input, for the checks.
  std::vector<TSlot> FEver;
};

// The world running now (for the hostile handlers).
TWorld* CurrentWorld();

// The units, once a process (a test program starts its own).
void StartUnitsOnce();
// Runs the input against the vocabulary; 0 always (failures abort).
int RunProgram(const uint8_t* Data, size_t Size, const std::vector<TEntry>& Vocabulary);

// Shared vocabulary entries: input, focus, paint, timers, the world's
// objects freed, published properties and events.
void AddCommonEntries(std::vector<TEntry>& V);

// A new control placed as the input says: at a coordinate, 8 to
// 7 + MaxWidth wide and 8 to 127 high, on a parent of the world, its events
// hooked when Hookable and the input says so, and put in a slot.
template <class T>
T* PlacedControl(TWorld& W, T* C, int MaxWidth, bool Hookable) {
  // Its hostile handlers may free it while it is sized and placed (its
  // window made): then it is no object of the world, and nil.
  const rtl::TObjectWatch alive(C);
  C->SetBounds(W.In.Coord(), W.In.Coord(), 8 + W.In.Byte() % MaxWidth, 8 + W.In.Byte() % 120);
  if (!alive.Alive()) return nullptr;
  if (gui::TWinControl* p = W.Parent()) C->SetParent(p);
  if (!alive.Alive()) return nullptr;
  if (Hookable && W.In.Byte() % 4) W.HookEvents(C);
  return W.Add(C);
}

// A target's vocabulary, made once: its own entries (what Make gives),
// then the shared ones.
template <std::vector<TEntry> (*Make)()>
const std::vector<TEntry>& VocabularyOf() {
  static const std::vector<TEntry> v = [] {
    std::vector<TEntry> entries = Make();
    AddCommonEntries(entries);
    return entries;
  }();
  return v;
}

// Paints a windowed control into a bitmap: its pixels.
std::vector<uint32_t> PaintPixels(gui::TWinControl* C);

}  // namespace fuzz::api
