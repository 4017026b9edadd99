// The scan lines of a run's input read ahead of the scan-line loop on a
// thread of their own, into a ring of line copies, so the loop only hands
// each line to the columns while the next ones are read. Nothing else
// touches the input meanwhile. A line that cannot be read ends the reading
// there, and the loop learns of it when it asks for that line, as if it had
// read it itself; lines read ahead of a stop are dropped unused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "app/MondrelManager.h"

namespace app {

class TLineReader {
 public:
  // Reads lines 0 .. Height - 1 of Source, LineBytes of each, at most Slots
  // ahead of the line last asked for.
  TLineReader(TMondrel& Source, Cardinal Height, size_t LineBytes, size_t Slots);
  ~TLineReader();
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // Line J, asked for in order from 0, valid until the next is asked for;
  // nullptr when it could not be read. Raises what reading it raised.
  const uint8_t* Line(Cardinal J);

 private:
  uint8_t* Slot(Cardinal J) const { return FRing.get() + size_t(J % FSlots) * FLineBytes; }
  void Work();

  TMondrel& FSource;
  const Cardinal FHeight;
  const size_t FLineBytes;
  const size_t FSlots;
  std::unique_ptr<uint8_t[]> FRing;
  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FReady;  // a line was read, or reading ended
  std::condition_variable FSpace;  // the loop moved on, or the reader quits
  Cardinal FConsumed = 0;          // lines before this one are free
  Cardinal FRead = 0;              // lines read
  bool FFailed = false;
  bool FWaiting = false;
  bool FQuit = false;
  std::exception_ptr FError;
};

}  // namespace app
