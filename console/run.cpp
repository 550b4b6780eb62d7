// A run of a program: its march limit, its end, and the one error line of
// a fault.
#include <new>
#include <ostream>

#include "console/console.h"

namespace console {

void Console::march_step() {
  past_end();
  if (++march_steps_ > march_limit_)
    fail(Fault::StepLimit, "(the march did not end within " + std::to_string(march_limit_) + " steps)");
}

int run_method(const char* name, DataLayout layout, void (*run)(Console&), Console& console, std::ostream& err) {
  int status = 0;
  bool lost = false;
  // A value the program cannot work with is refused before the run, rather
  // than found when the work is done.
  console.data().follow(layout);
  if (std::string why = console.data().refused(layout); !why.empty()) {
    console.fault_ = why;
    console.fault_name_ = "refused";
    err << name << ": " << why << '\n' << std::flush;
    return 1;
  }
  try {
    run(console);
  } catch (const ProgramEnd&) {
  } catch (const RunError& e) {
    // Everything printed before the fault stays: it goes out first.
    console.flush();
    console.fault_ = std::string(e.what()) + (e.detail.empty() ? "" : " ") + e.detail;
    console.fault_name_ = e.what();
    err << name << ": " << console.fault_ << '\n';
    status = 1;
  } catch (const OutputLost&) {
    lost = true;
  } catch (const std::bad_alloc&) {
    console.flush();
    console.fault_ = console.fault_name_ = "out of memory";
    err << name << ": out of memory\n";
    status = 1;
  }
  if (!console.flush() || lost) {
    console.fault_ = console.fault_name_ = "the output could not be written";
    err << name << ": the output could not be written\n";
    status = 1;
  }
  err.flush();
  return status;
}

}  // namespace console
