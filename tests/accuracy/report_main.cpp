// Prints the accuracy report (docs/accuracy.md) on standard output.
#include <iostream>

#include "tests/accuracy/accuracy.h"

int main() {
  std::cout << accuracy::markdown(accuracy::all_rows());
  return std::cout ? 0 : 1;
}
