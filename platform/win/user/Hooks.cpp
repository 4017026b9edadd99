/*
 * Keeps hook procedures in one chain per thread and hook id, and runs them. CallHooks starts at
 * the newest live hook, and the older ones run if that procedure passes the call on through
 * CallNextHookEx with its own handle. A handle is the address of the chain's entry, so entries are
 * erased only when no call is walking their chain.
 */
#include "platform/win/user/Hooks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/user/WindowInternal.h"

namespace win {

namespace {

struct THook {
  int Id = 0;
  HOOKPROC Proc = nullptr;
  DWORD ThreadId = 0;
  bool Removed = false;
};

constexpr int kFirstId = -1;
constexpr int kLastId = 14;

// Per thread, per hook id: newest first. Removed hooks stay in the chain
// while a call walks it, so CallNextHookEx always finds its place.
struct TChains {
  // Indexed by id minus kFirstId: id -1 uses slot 0 and id 14 uses slot 15.
  std::vector<std::unique_ptr<THook>> Chain[kLastId - kFirstId + 1];
  // Depth of nested CallFrom calls per chain; above zero, Compact erases nothing.
  int Walking[kLastId - kFirstId + 1] = {};
};

thread_local TChains tChains;

bool ValidId(int id) { return id >= kFirstId && id <= kLastId; }

void Compact(int id) {
  auto& chain = tChains.Chain[id - kFirstId];
  if (tChains.Walking[id - kFirstId] > 0) return;
  chain.erase(std::remove_if(chain.begin(), chain.end(), [](const auto& h) { return h->Removed; }),
              chain.end());
}

struct TWalk {
  explicit TWalk(int id) : Id(id) { ++tChains.Walking[id - kFirstId]; }
  ~TWalk() {
    --tChains.Walking[Id - kFirstId];
    Compact(Id);
  }
  int Id;
};

// Calls the first live hook from position `from` on; 0 when none is left.
LRESULT CallFrom(int id, size_t from, int code, WPARAM wParam, LPARAM lParam) {
  // Keeps the entry alive while its procedure runs, even if that procedure unhooks itself; the
  // outermost walk erases it on return.
  TWalk walk(id);
  auto& chain = tChains.Chain[id - kFirstId];
  for (size_t i = from; i < chain.size(); ++i) {
    if (chain[i]->Removed) continue;
    return chain[i]->Proc(code, wParam, lParam);
  }
  return 0;
}

}  // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!ValidId(idHook) || !proc) return nullptr;
  // The chains are thread-local, so a hook for another thread can't be stored from here.
  if (threadId && threadId != detail::CurrentThread()) return nullptr;
  auto hook = std::make_unique<THook>();
  hook->Id = idHook;
  hook->Proc = proc;
  hook->ThreadId = detail::CurrentThread();
  HHOOK handle = reinterpret_cast<HHOOK>(hook.get());
  auto& chain = tChains.Chain[idHook - kFirstId];
  chain.insert(chain.begin(), std::move(hook));
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  for (int id = kFirstId; id <= kLastId; ++id) {
    for (auto& h : tChains.Chain[id - kFirstId]) {
      if (reinterpret_cast<HHOOK>(h.get()) == hook && !h->Removed) {
        h->Removed = true;
        Compact(id);
        return TRUE;
      }
    }
  }
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  for (int id = kFirstId; id <= kLastId; ++id) {
    auto& chain = tChains.Chain[id - kFirstId];
    // Searched by handle, as a hook installed during the call goes in front and shifts positions.
    // Removed entries match too.
    for (size_t i = 0; i < chain.size(); ++i)
      if (reinterpret_cast<HHOOK>(chain[i].get()) == hook) return CallFrom(id, i + 1, code, wParam, lParam);
  }
  return 0;
}

namespace detail {

bool HasHook(int idHook) {
  if (!ValidId(idHook)) return false;
  for (const auto& h : tChains.Chain[idHook - kFirstId])
    if (!h->Removed) return true;
  return false;
}

LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam) {
  if (!ValidId(idHook)) return 0;
  return CallFrom(idHook, 0, code, wParam, lParam);
}

}  // namespace detail

}  // namespace win
