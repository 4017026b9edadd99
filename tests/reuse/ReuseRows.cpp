// The pairs the reuse sweep does not judge as the others, each with why.
#include "tests/reuse/ReuseSupport.h"

namespace reuse {

const std::vector<TRow>& Rows() {
  // Every pair is judged: none is left out today.
  static const std::vector<TRow> rows;
  return rows;
}

const std::vector<TControlRow>& ControlRows() {
  // Every input of every control is judged: none is left out today.
  static const std::vector<TControlRow> rows;
  return rows;
}

}  // namespace reuse
