// The sweep's case label and its two guards: a watchdog thread that ends
// the process, naming the case, when a step does not return within a
// generous time (a hang, not a speed check), and a last word on a crash
// (a signal, or a sanitizer's report) naming the case that was running.
#pragma once

#include <string>

// clang tells of its sanitizers by __has_feature alone.
#if defined(__has_feature)
#define SWEEP_CLANG_ASAN __has_feature(address_sanitizer)
#else
#define SWEEP_CLANG_ASAN 0
#endif

namespace sweep {

// Starts the watchdog thread and the crash handlers once per process.
void InstallGuards();

// What runs now: "TJvXPProgressBar BlockSize=2: paint". The watchdog
// starts the step's time afresh with every call.
void SetCaseLabel(const std::string& Label);
const std::string& CaseLabel();
// No case runs until the next label: the watchdog waits meanwhile (a
// program whose other tests take no labels).
void EndCase();

// The time a step may take before it counts as a hang, in seconds: a
// limit for a step that never returns, not for a slow one, so the
// sanitizer build, many times slower, has ten times as long.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || SWEEP_CLANG_ASAN
constexpr int kHangSeconds = 600;
#else
constexpr int kHangSeconds = 60;
#endif

}  // namespace sweep
