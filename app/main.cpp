// Tesselor's main block.
#include <cstdio>

int main() {
  std::puts("Tesselor is built. Its windows are not yet part of the program.");
  return 0;
}
