// The message sweep: every message the libraries define or answer (the skin
// commands and the skin library's other messages, the framework's CM_ and
// CN_ messages, the editors' private messages, each common control's own
// messages, and the standard messages whose records the adapters read) is
// sent to every target of the sequence sweep (every registered control on a
// skinned form and in a skinned dialog, every adapter kind of a skinned
// form, each window class and style a skinned dialog maps), to the hosts
// themselves (a skinned form, an MDI child and its MDI parent's client, a
// skinned dialog) and to the application window the skin manager hooks.
//
// Each message goes with wParam and lParam 0, with the numbers 1, -1 and
// the extremes of the types a number may stand for, and with a record (or
// object) of its kind where it carries a pointer (MessageTable.h); a common
// control's own message goes with all of them to its class only; and every
// number in the ranges of the libraries' and the common controls' messages
// (another class's messages among them) goes with 0 and 0. A pointer goes as nil or
// as a real record, never as another number: a receiver can check nil, not
// an address. Each message starts on a host made afresh.
//
// A crash, a hang (the watchdog), a sanitizer report, an exception out of a
// message, a message box, a receiver gone after a message that does not
// free it, or a receiver that afterwards does not paint or answer as it did
// (its window, its answer to the skin command 7) is a finding, reported
// with the target, the message and its parameters.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/sequence/Sequence.h"

namespace messages {

// Who gets the messages of a case: the target control or window, its host
// (the form or the dialog), the client window of its host's MDI parent, the
// application window, the header of a list view target, a tooltip window
// of the host, the host's popup menu while it shows, or the window of the
// host's extended border (under the skin that has one).
enum TReceiver { rcTarget, rcHost, rcClient, rcApplication, rcHeader, rcTooltip, rcPopupMenu, rcBorder };

struct TTarget {
  sequence::TTarget Case;
  TReceiver Receiver = rcTarget;
  // "Form_TJvXPButton", "Dialog_host", "MDIChild_client", "Application",
  // "Dialog_list_view_header", "Form_popup_menu".
  std::string Name() const;
};

void PrintTo(const TTarget& Target, std::ostream* Out);

std::vector<TTarget> Targets();

struct TFigures {
  int Messages = 0;  // message kinds sent
  int Sends = 0;     // messages sent, every parameter pair counted
};

// Every message to the target; a finding is a failure of the running test.
TFigures SweepTarget(const TTarget& Target);

// One message kind to the target, by its name ("CM_HINTSHOW", "skin
// command 34"); fails when the target has no such kind.
void SweepMessage(const TTarget& Target, const std::string& Message);

// A fault the sweep found, and the case that shows it again.
struct TFinding {
  const char* Target;
  const char* Message;
  const char* Fault;
};
const std::vector<TFinding>& Findings();
void PrintTo(const TFinding& Finding, std::ostream* Out);

}  // namespace messages
