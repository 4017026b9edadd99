// What a fuzz target sets up once for its process, and what its inputs
// share while they run (header only: include it and call).
//
//   StartUnitsForProcess({RtlUnits(), ...})  starts the units of the lists,
//       in order, and keeps them until the process ends; the first call
//       starts, later calls do nothing. The leak checker is paused while
//       they start: what they hold until exit is no input's leak.
//   MeasureTextOnce()  measures one text: the font library reads its
//       configuration (and keeps a few bytes of it) the first time, so
//       this is done before any input, the leak checker paused.
//   CloseMessageFormsAsTheyShow(Key)  message forms and dialogs (a raised
//       error shown, a failed load) are sent Key (VK_RETURN, VK_ESCAPE)
//       as soon as they show; Key 0 stops it.
//   AnswerMessageBoxes()  message boxes answer at once (the first button).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/gdi/Gdi.h"
#include "tests/fuzz/LeakCheck.h"

namespace fuzz {

inline void StartUnitsForProcess(std::initializer_list<std::vector<rtl::TUnitEntry>> Lists) {
  static bool started = false;
  if (started) return;
  started = true;
  std::vector<rtl::TUnitEntry> units;
  for (const auto& list : Lists) units.insert(units.end(), list.begin(), list.end());
  TLeakCheckPaused paused;
  auto* runner = new rtl::TUnitRunner(units);  // kept: the units stay started
  runner->Initialize();
}

inline void MeasureTextOnce() {
  TLeakCheckPaused paused;
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  win::RECT box{0, 0, 100, 20};
  win::DrawTextA(dc, "A", 1, &box, win::DT_CALCRECT);
  win::DeleteDC(dc);
}

inline void CloseMessageFormsAsTheyShow(uint8_t Key) {
  auto& display = win::display::Headless();
  if (!Key) {
    display.SetShowHook(nullptr);
    return;
  }
  display.SetShowHook([Key](win::display::TSurfaceId, const std::string& Class, const std::string&) {
    if (Class == "TMessageForm" || Class == "#32770") win::display::Headless().InjectKey(Key);
  });
}

inline void AnswerMessageBoxes() {
  gui::MessageBoxProc = [](const std::string&, const std::string&, win::UINT) -> rtl::Integer { return 1; };
}

}  // namespace fuzz
