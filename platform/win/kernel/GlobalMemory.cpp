/*
 * Hands out zero-filled heap blocks behind opaque handles and counts the locks on each. A handle
 * is the address of its block's record, yet it is looked up in a table before use, so an unknown
 * or already freed one is refused rather than followed. One mutex covers the table and the counts.
 */
#include "platform/win/kernel/GlobalMemory.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace win {

namespace {

struct TBlock {
  std::vector<unsigned char> Bytes;
  int Locks = 0;
};

std::mutex gLock;
// Never destroyed: a block still held at exit (the clipboard's text) stays
// reachable, and is not taken for a leak, however the process ends.
std::unordered_map<HGLOBAL, TBlock*>& Blocks() {
  static auto* blocks = new std::unordered_map<HGLOBAL, TBlock*>;
  return *blocks;
}

TBlock* Find(HGLOBAL h) {
  auto it = Blocks().find(h);
  return it == Blocks().end() ? nullptr : it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* b = new TBlock();
  // A request for zero bytes still gets one, so GlobalSize reports 1 for it.
  b->Bytes.assign(bytes ? bytes : 1, 0);
  std::lock_guard<std::mutex> guard(gLock);
  Blocks()[b] = b;
  return b;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(gLock);
  TBlock* b = Find(block);
  if (!b) return block;
  Blocks().erase(block);
  delete b;
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(gLock);
  TBlock* b = Find(block);
  if (!b) return nullptr;
  ++b->Locks;
  return b->Bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(gLock);
  TBlock* b = Find(block);
  if (!b || b->Locks == 0) return FALSE;
  // After two locks the first unlock returns TRUE and the second FALSE.
  return --b->Locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(gLock);
  TBlock* b = Find(block);
  return b ? b->Bytes.size() : 0;
}

}  // namespace win
