// Level 0's column store: the scan lines of one row of tiles, each tile
// column's part in its own buffer, within a memory budget. When a whole row
// of tiles fits, JPEG tiles are encoded straight from memory (when two rows
// fit, one is filled while the other's tiles are encoded); otherwise, with
// encoder threads, the tiles are compressed a few lines at a time as the
// lines come when a compressor per column fits too; failing that, the
// columns write their lines to the raw files in batches and each tile is
// encoded from its raw file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TilingRun.h"

namespace app {

class TOutputFolder;
class TTileConverter;
class TTileEncoders;
struct TOutputPlan;
struct TTileGrid;

class TColumnStore {
 public:
  // The tiles go to Output with the run's Options; Converter makes the
  // tiles not encoded on the encoders' threads. Host hears of each tile.
  TColumnStore(ITilingHost& Host, const TOutputFolder& Output, const TRunOptions& Options,
               TTileConverter& Converter);
  ~TColumnStore();
  TColumnStore(const TColumnStore&) = delete;
  TColumnStore& operator=(const TColumnStore&) = delete;

  // Memory for the column buffers together.
  void SetBudget(size_t Bytes) { FBudget = Bytes; }
  // How many threads encode the JPEG tiles while the lines are read (1:
  // each on the calling thread).
  void SetEncoderThreadCount(Integer Count) { FEncoderThreads = Count < 1 ? 1 : Count; }
  Integer EncoderThreadCount() const { return FEncoderThreads; }

  // The columns of Grid's rows, and the encoders when they are used.
  void Allocate(const TTileGrid& Grid);
  // True when tiles are encoded on threads of their own.
  bool Threaded() const { return bool(FEncoders); }
  // Row Y (0-based) of the plan's grid takes the lines from now on.
  void OpenRow(const TOutputPlan& Plan, Integer Y);
  // The next scan line, Channels bytes a pixel (a fourth is dropped).
  void AddLine(const uint8_t* Line, Cardinal Channels, const TTileGrid& Grid);
  // Rows too wide for the budget: a bank whose lines are all in goes to the
  // encoders.
  void PostFullBank();
  // A tile row (1-based) is complete: each tile is converted, or kept raw
  // while RAW is selected; once Stop is pressed the rest of the row goes.
  void CloseTileRow(const TTileGrid& Grid, Integer Row);
  // The row still open when the image ended or was stopped. Stopped, its
  // raw files are no tiles but for a RAW run.
  void CloseLastRow(const TTileGrid& Grid, Integer Row, bool Stopped);
  // The row being filled when a line could not be read: no tile.
  void DiscardRow();
  // Every tile posted is written.
  void Finish();
  // The buffers go.
  void Release();
  // After a failure: the tiles still open are no tiles in any format.
  void Abandon() noexcept;
  // Level-0 tiles written since Allocate.
  Int64 TilesWritten() const { return FTilesWritten; }

 private:
  struct TColumn;
  struct TPageBlock;

  void UseBank(Integer Bank);
  void NextBank();
  void PostBankParts();
  void WaitForParts();
  void EndRowBatch();
  void CreateColumnFile(TColumn& Column);
  [[noreturn]] void RaiseColumnError(const TColumn& Column, const std::exception& Error);
  void FlushColumn(TColumn& Column);
  void CloseColumnFile(TColumn& Column);
  void CloseColumn(TColumn& Column);
  void DiscardColumn(TColumn& Column);
  void ConvertColumn(TColumn& Column, Integer TileW, Integer TileH);
  void SetStatus(const std::string& Text) { FHost.SetStatusText(Text); }

  ITilingHost& FHost;
  const TOutputFolder& FOutput;
  const TRunOptions& FOptions;
  TTileConverter& FConverter;
  size_t FBudget;
  Integer FEncoderThreads;
  Int64 FTilesWritten = 0;

  // One column per tile column of the current tile row, each with its
  // slice of one block of line buffers.
  std::vector<TColumn> FColumns;
  std::unique_ptr<TPageBlock> FBuffer;
  size_t FCapacity = 0;
  std::unique_ptr<TTileEncoders> FEncoders;
  Integer FBanks = 1;   // row buffers the columns take in turn
  Integer FRowLag = 1;  // a row waits for the tiles of the row this far back
  std::vector<Integer> FRowBatches;  // the encoders' batch of each row's tiles
  // Rows too wide for the budget, with encoder threads: the columns fill
  // one bank while the encoders write the other's lines to the raw files.
  bool FPartsOnThreads = false;
  bool FStreamed = false;             // the encoders compress them as they come
  bool FHoldRawFiles = false;         // the raw files the encoders write are held open
  Integer FBank = 0;                  // the bank being filled
  Integer FBankBatch[2] = {-1, -1};   // the last batch that reads each bank
  Integer FBankLines = 0;             // lines in the bank being filled
  Integer FBankLineLimit = 0;         // lines a bank holds
  Integer FKeptOpenLimit = 0;
};

}  // namespace app
