// A property setter's first step, shared by the editors' properties classes.
#pragma once

namespace editors {

// Stores a changed value and says whether it changed, so a setter tells its
// listeners only of real changes.
template <class T>
bool StoreChanged(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}

}  // namespace editors
