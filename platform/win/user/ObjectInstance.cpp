/*
 * Turns object methods into plain window procedures. The compiler makes one Trampoline function
 * per pool index, and kTable lists their addresses in slot order, so a procedure's position in the
 * table is also the index of the slot holding its method. Allocation, release and lookup take
 * gLock, and gInUse follows the Used flags.
 */
#include "platform/win/user/ObjectInstance.h"

#include <array>
#include <mutex>
#include <utility>

#include "platform/rtl/Exceptions.h"

namespace win {

namespace {

constexpr size_t kPoolSize = 2048;

struct TSlot {
  TWndMethod Method;
  bool Used = false;
};

std::array<TSlot, kPoolSize> gSlots;
std::mutex gLock;
size_t gInUse = 0;

template <size_t I>
LRESULT Trampoline(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  // The window handle is dropped, since the method knows its object. Calling a copy lets the
  // method free its own trampoline while it runs.
  const TWndMethod method = gSlots[I].Method;
  if (method) method(m);
  return m.Result;
}

template <size_t... I>
constexpr std::array<WNDPROC, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
  return {&Trampoline<I>...};
}

const std::array<WNDPROC, kPoolSize> kTable = MakeTable(std::make_index_sequence<kPoolSize>());

// A linear search of the table; -1 marks a procedure that did not come from this pool.
long IndexOf(WNDPROC proc) {
  for (size_t i = 0; i < kPoolSize; ++i)
    if (kTable[i] == proc) return long(i);
  return -1;
}

}  // namespace

WNDPROC MakeObjectInstance(TWndMethod method) {
  std::lock_guard<std::mutex> guard(gLock);
  // Takes the lowest free slot, so a freed procedure address is soon handed out again for another
  // object.
  for (size_t i = 0; i < kPoolSize; ++i) {
    if (gSlots[i].Used) continue;
    gSlots[i].Used = true;
    gSlots[i].Method = method;
    ++gInUse;
    return kTable[i];
  }
  throw rtl::Exception("Out of window procedure instances");
}

void FreeObjectInstance(WNDPROC proc) {
  std::lock_guard<std::mutex> guard(gLock);
  const long i = IndexOf(proc);
  // Foreign procedures and slots already freed are ignored, so a second release cannot lower
  // gInUse twice.
  if (i < 0 || !gSlots[size_t(i)].Used) return;
  gSlots[size_t(i)] = TSlot();
  --gInUse;
}

TWndMethod ObjectInstanceMethod(WNDPROC proc) {
  std::lock_guard<std::mutex> guard(gLock);
  const long i = IndexOf(proc);
  return i < 0 ? TWndMethod() : gSlots[size_t(i)].Method;
}

size_t ObjectInstancesInUse() {
  std::lock_guard<std::mutex> guard(gLock);
  return gInUse;
}

size_t ObjectInstanceCapacity() { return kPoolSize; }

}  // namespace win
