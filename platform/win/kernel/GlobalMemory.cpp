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
std::unordered_map<HGLOBAL, TBlock*> gBlocks;

TBlock* Find(HGLOBAL h) {
  auto it = gBlocks.find(h);
  return it == gBlocks.end() ? nullptr : it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* b = new TBlock();
  b->Bytes.assign(bytes ? bytes : 1, 0);
  std::lock_guard<std::mutex> guard(gLock);
  gBlocks[b] = b;
  return b;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(gLock);
  TBlock* b = Find(block);
  if (!b) return block;
  gBlocks.erase(block);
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
  return --b->Locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(gLock);
  TBlock* b = Find(block);
  return b ? b->Bytes.size() : 0;
}

}  // namespace win
