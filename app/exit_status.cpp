// The status a run ends with, and the check that output not a run's was
// written.
#include <iostream>

#include "app/program_main.h"

namespace app {

int output_status(const Program& program) {
  if (std::cout.flush()) return 0;
  std::cerr << program.name << ": the output could not be written\n";
  return 1;
}

int final_status(int run, int output, bool exported) {
  if (run != 0) return run;
  if (output != 0) return output;
  return exported ? 0 : 2;
}

}  // namespace app
