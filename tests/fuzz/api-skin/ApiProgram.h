// What the API fuzz targets of the skin engine and the skinned windows
// share: the input read as a program (argument values with the edges
// weighted), a world of watched objects, and the hostile implementation
// behind every callback surface, whose behaviour the input chooses when it
// is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"
#include "tests/fuzz/support/ApiInput.h"

namespace fuzz::api {

// The input, read front to back; past its end every read gives 0.
class TProgram {
 public:
  TProgram(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool Done() const { return FPos >= FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  bool Bool() { return Byte() & 1; }
  uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
  uint32_t Long() { return uint32_t(Word()) | (uint32_t(Word()) << 16); }
  // 0 .. N-1 (0 for N 0).
  size_t Index(size_t N) { return N ? Byte() % N : 0; }
  // An int with the edges weighted: 0, 1, -1, the limits and one inside
  // them, small values, and any.
  int32_t Int() {
    const uint8_t kind = Byte() % 12;
    if (kind < kEdgeIntCount) return kEdgeInts[kind];
    switch (kind) {
      case 7: return int32_t(int8_t(Byte()));
      case 8: return int32_t(Word());
      case 9: return -int32_t(Word());
      case 10: return 65535 + int32_t(Byte());
      default: return int32_t(Long());
    }
  }
  // A coordinate or a length: mostly inside a few hundred pixels.
  int32_t Coord() {
    const uint8_t b = Byte();
    if (b < 200) return int32_t(b) * 2 - 20;
    return Int();
  }
  // A text: empty, short, with line ends, very long, or bytes as they come.
  std::string Text() {
    switch (Byte() % 8) {
      case 0: return "";
      case 1: return "A";
      case 2: return "-";
      case 3: return "line\r\nnext\rlast\n";
      case 4: return std::string(size_t(Byte()) * 4 + 1, 'W');
      case 5: return "&Caption";
      case 6: return "\bRight";
      default: {
        std::string s;
        for (size_t n = Byte() % 24; n && !Done(); --n) s += char(Byte());
        return s;
      }
    }
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// A + B kept within the 32-bit range.
inline int32_t SaturatingAdd(int32_t A, int32_t B) {
  const int64_t sum = int64_t(A) + B;
  return int32_t(sum < std::numeric_limits<int32_t>::min()   ? std::numeric_limits<int32_t>::min()
                 : sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                             : sum);
}

// What a hostile callback does when it is called.
enum THostileAction : uint8_t {
  haNothing,
  haFreeSender,
  haFreeOwner,    // the form or parent the sender sits on
  haFreeSibling,  // another object of the world
  haClear,        // the collection being walked (the sender's parent's children)
  haReenter,      // the routine that called it, again
  haChangeProperty,
  haCapture,      // takes the mouse
  haModalLoop,    // a few messages served
  haRaise,
  haSkinChange,
  haActionCount
};

// The world's hooks into the hostile callbacks: each target fills them.
struct THostileWorld {
  std::function<void(rtl::TObject* Sender)> FreeSender, FreeOwner, FreeSibling, Clear, Reenter, ChangeProperty,
      Capture, ModalLoop, SkinChange;
};

// The hostile implementation: each call reads its action from the program
// (most often nothing, so sequences go on), within a budget of depth and
// of calls per input.
class THostile {
 public:
  THostile(TProgram& Program, THostileWorld& World) : FProgram(Program), FWorld(World) {}

  void Call(rtl::TObject* Sender) {
    if (FDepth >= 3 || FCalls >= 64 || FProgram.Done()) return;
    ++FCalls;
    const uint8_t b = FProgram.Byte();
    // Half the calls do nothing: sequences of calls go on.
    auto action = THostileAction(b < 128 ? haNothing : (b - 128) % haActionCount);
    ++FDepth;
    struct TLeave {
      int& D;
      ~TLeave() { --D; }
    } leave{FDepth};
    const auto run = [&](const std::function<void(rtl::TObject*)>& F) {
      if (F) F(Sender);
    };
    switch (action) {
      case haFreeSender: run(FWorld.FreeSender); break;
      case haFreeOwner: run(FWorld.FreeOwner); break;
      case haFreeSibling: run(FWorld.FreeSibling); break;
      case haClear: run(FWorld.Clear); break;
      case haReenter: run(FWorld.Reenter); break;
      case haChangeProperty: run(FWorld.ChangeProperty); break;
      case haCapture: run(FWorld.Capture); break;
      case haModalLoop: run(FWorld.ModalLoop); break;
      case haSkinChange: run(FWorld.SkinChange); break;
      case haRaise: throw std::runtime_error("hostile callback");
      default: break;
    }
  }
  int Depth() const { return FDepth; }

 private:
  TProgram& FProgram;
  THostileWorld& FWorld;
  int FDepth = 0;
  int FCalls = 0;
};

// Slots of watched objects: a freed object's slot reads empty.
template <class T>
class TSlots {
 public:
  explicit TSlots(size_t N) : FItems(N) {}
  size_t Size() const { return FItems.size(); }
  T* At(size_t I) const {
    const auto& [object, watch] = FItems[I % FItems.size()];
    return watch.Alive() ? object : nullptr;
  }
  // I past the slots: the object is not tracked (one its owner frees).
  void Put(size_t I, T* Object) {
    if (I < FItems.size()) FItems[I] = {Object, rtl::TObjectWatch(Object)};
  }
  // The first empty slot; Size() when all are taken (nothing is made then:
  // an object the world lost track of would outlive it).
  size_t Free(size_t = 0) const {
    for (size_t k = 0; k < FItems.size(); ++k)
      if (!At(k)) return k;
    return FItems.size();
  }
  bool Full() const { return Free() == FItems.size(); }
  template <class F>
  void Each(F&& Fn) const {
    for (size_t k = 0; k < FItems.size(); ++k)
      if (T* o = At(k)) Fn(o);
  }

 private:
  std::vector<std::pair<T*, rtl::TObjectWatch>> FItems;
};

}  // namespace fuzz::api
