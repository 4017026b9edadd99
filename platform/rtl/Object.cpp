#include "platform/rtl/Object.h"

#include <mutex>

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {
// Guards every object's list of watches. Lists change only when a watch is
// taken or dropped and when a watched object goes, so a lock held that
// briefly costs less than one per object would in size.
std::mutex& WatchLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void TObjectWatch::Watch(const TObject* Object) noexcept {
  if (!Object) return;
  std::lock_guard<std::mutex> held(WatchLock());
  TObjectWatch* first = Object->FWatches.load(std::memory_order_relaxed);
  FNext = first;
  if (first) first->FPrev = this;
  FObject.store(Object, std::memory_order_release);
  Object->FWatches.store(this, std::memory_order_release);
}

void TObjectWatch::Unwatch() noexcept {
  if (!FObject.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> held(WatchLock());
  const TObject* object = FObject.load(std::memory_order_relaxed);
  if (!object) return;  // its object went while the lock was waited for
  if (FPrev) FPrev->FNext = FNext;
  else object->FWatches.store(FNext, std::memory_order_release);
  if (FNext) FNext->FPrev = FPrev;
  FPrev = FNext = nullptr;
  FObject.store(nullptr, std::memory_order_release);
}

void detail::EndWatches(const TObject* obj) noexcept {
  std::lock_guard<std::mutex> held(WatchLock());
  TObjectWatch* w = obj->FWatches.exchange(nullptr, std::memory_order_acq_rel);
  while (w) {
    TObjectWatch* next = w->FNext;
    w->FPrev = w->FNext = nullptr;
    w->FObject.store(nullptr, std::memory_order_release);
    w = next;
  }
}

void detail::Lifecycle::DeleteAndRaise(TObject* obj) {
  const std::string name = obj->ClassName();
  Delete(obj);
  throw EInvalidOperation(name + " was freed while it was being made");
}

void TObject::Free() {
  if (FFreeing) return;
  // Before the watches end: a refused object lives on, and those watching
  // it must still find it.
  CheckFree();
  FFreeing = true;
  EndWatches();
  try {
    BeforeDestruction();
  } catch (...) {
    // Refused late (a reference taken while it was being torn down): it
    // lives on, and its last release frees it.
    FFreeing = false;
    throw;
  }
  detail::Lifecycle::Destroy(this);
}

TClassInfo& TObject::StaticClass() noexcept {
  static TClassInfo info("TObject", nullptr, DefaultFactory<TObject>());
  return info;
}

TObject* TClassInfo::NewInstance(TComponent* owner) const {
  return FFactory ? FFactory(owner) : nullptr;
}

}  // namespace rtl
