/*
 * The reading thread fills the ring and the caller drains it; FRead and FConsumed, both guarded by
 * FLock, keep the two on different slots, so line bytes are copied without the lock.
 */
#include "app/LineReader.h"

#include <cstring>

namespace app {

TLineReader::TLineReader(TMondrel& Source, Cardinal Height, size_t LineBytes, size_t Slots)
    : FSource(Source), FHeight(Height), FLineBytes(LineBytes), FSlots(Slots), FRing(new uint8_t[LineBytes * Slots]) {
  // Started in the body because FThread is declared before the lock, conditions and counters that
  // Work uses.
  FThread = std::thread(&TLineReader::Work, this);
}

TLineReader::~TLineReader() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FQuit = true;
  }
  FSpace.notify_one();
  FThread.join();
}

const uint8_t* TLineReader::Line(Cardinal J) {
  std::unique_lock<std::mutex> lock(FLock);
  FConsumed = J;
  if (FWaiting) FSpace.notify_one();
  FReady.wait(lock, [&] { return FRead > J || FFailed; });
  // Tested before the failure, so good lines read ahead of a bad one are still handed out.
  if (FRead > J) return Slot(J);
  if (FError) std::rethrow_exception(FError);
  return nullptr;
}

void TLineReader::Work() {
  for (Cardinal j = 0; j < FHeight; ++j) {
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWaiting = true;
      FSpace.wait(lock, [&] { return FQuit || j - FConsumed < FSlots; });
      FWaiting = false;
      if (FQuit) return;
    }
    bool read = false;
    std::exception_ptr error;
    try {
      // A line cut short is no line: the file ends inside it.
      read = Cardinal(FSource.ReadLine(Integer(j))) == FSource.Info.LineSize && !FSource.IOErrorPending();
      if (read) std::memcpy(Slot(j), FSource.LineBuffer(), FLineBytes);
    } catch (...) {
      error = std::current_exception();
      read = false;
    }
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (read) {
        FRead = j + 1;
      } else {
        FFailed = true;
        FError = error;
      }
    }
    FReady.notify_one();
    if (!read) return;
  }
}

}  // namespace app
