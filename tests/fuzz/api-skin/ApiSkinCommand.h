// A skin command's lParam as the library's callers give it, shared by the
// skin engine's and the skinned windows' API targets.
#pragma once

#include <string>

#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinCommands.h"
#include "tests/fuzz/api-skin/ApiProgram.h"

namespace fuzz::api {

// The records the commands that take one are given: they live as long as
// the command's call.
struct TSkinCommandRecords {
  skin::TacSectionInfo Section;
  skin::TBgRequest Request;
};

// Nothing, or a number; the commands whose lParam is a record (a section's
// name or index, a background request) get a live one, since a number there
// is no caller's. The bytes read are the same for every command.
inline win::LPARAM SkinCommandLParam(TProgram& P, skin::TSkinCommand Command, TSkinCommandRecords& Records) {
  if (P.Bool()) return 0;
  const int32_t value = P.Int();
  switch (Command) {
    case skin::scSetSection: {
      static const char* const kSections[] = {"BUTTON", "PANEL", "EDIT", "FORM", "NOSUCHSECTION", ""};
      Records.Section.SectionName = kSections[uint32_t(value) % std::size(kSections)];
      return win::LPARAM(&Records.Section);
    }
    case skin::scGetSectionIndex:
      return win::LPARAM(&Records.Section);
    case skin::scGetBackground:
      Records.Request.Fill = uint8_t(value & 1);
      return win::LPARAM(&Records.Request);
    default:
      return win::LPARAM(value);
  }
}

}  // namespace fuzz::api
