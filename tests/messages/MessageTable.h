// The messages of the message sweep: every message the libraries define or
// answer, with what each of its parameters carries, and the ranges of
// numbers they live in.
//
// What a parameter carries gives the values it is sent with: a number gets
// 0, 1, -1 and the extremes of the types it may stand for; a pointer gets
// nil and a record (or object) of its kind; a count of the records the
// other parameter points to gets the numbers with no records and small
// counts with them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/kernel/WinTypes.h"

namespace messages {

enum TParam : uint8_t {
  pInt,          // a number, a flag, an index, or a handle the platform looks up
  pRecord,       // a record or buffer the receiver reads or fills, whose first field is a mask, a size or a number
  pZeroed,       // a record whose first field is a pointer: only zeroed
  pText,         // text the receiver reads
  pCount,        // (wParam) how many records lParam points to
  pControl,      // a framework control
  pManager,      // a skin manager
  pMenuItem,     // a menu item
  pFont,         // a framework font
  pAction,       // an action
  pHintInfo,     // the hint record of CM_HINTSHOW
  pSectionInfo,  // the section record of skin commands 15 and 26
  pBgRequest,    // the background request of skin command 34
  pTreeItem,     // a tree view's item: the numbers, and an item it holds
  pItemRecord,   // a record that starts with a tree view's item
  pCompare,      // a compare function of a list view's sort
  pSortRecord,   // a tree view's sort record, with and without its function
  pLayout,       // a header's layout record, with its rectangle and position
  pNotify,       // a notification header: empty, and with each code the libraries answer
};

struct TMessageKind {
  const char* Name;
  win::UINT Msg;
  TParam W = pInt, L = pInt;
  // The standard window class whose own message it is (the receiver of
  // another class gets it with nil and 0 only); nullptr: any window's.
  const char* Class = nullptr;
  // A skin command's number (0xA100 only), -1 for other messages.
  int Command = -1;
};

// Every message the sweep sends with its parameters' values.
const std::vector<TMessageKind>& MessageKinds();

// The ranges of numbers the messages of the libraries and the common
// controls live in, each number sent with wParam and lParam 0 (a number
// no table names is as much a message a control may answer).
struct TRange {
  win::UINT First, Last;
};
const std::vector<TRange>& NumberRanges();

// The notification codes a notification record is sent with.
const std::vector<win::UINT>& NotificationCodes();

}  // namespace messages
