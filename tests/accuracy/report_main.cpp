// Prints the accuracy report (docs/accuracy.md) on standard output: every
// program's check on its built-in data.
#include <iostream>

#include "tests/accuracy/checks.h"

int main() {
  std::cout << accuracy::checks_markdown(accuracy::all_checks());
  return std::cout ? 0 : 1;
}
