// Running a program: its arguments, its end, and the one error line of a fault.
#include <iostream>
#include <string>

#include "console/console.h"

namespace console {

int run_program(const Program& program, Console& console, std::ostream& err) {
  int status = 0;
  try {
    program.run(console);
  } catch (const ProgramEnd&) {
  } catch (const RunError& e) {
    // Everything printed before the fault stays: it goes out first.
    console.flush();
    err << program.name << ": " << e.what() << (e.detail.empty() ? "" : " ") << e.detail << '\n';
    status = 1;
  }
  if (!console.flush()) {
    err << program.name << ": the output could not be written\n";
    status = 1;
  }
  err.flush();
  return status;
}

int program_main(const Program& program, int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << program.name << ": " << program.summary << "; it takes no arguments.\n";
    return 0;
  }
  if (argc > 1) {
    std::cerr << program.name << ": takes no arguments (try --help)\n";
    return 2;
  }
  Console console(DataList(program.data), std::cout, system_clock_now, wait_key_on_stdin);
  return run_program(program, console, std::cerr);
}

}  // namespace console
