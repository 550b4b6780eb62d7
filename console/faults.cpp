// The run-time faults: their messages, and the one place that raises them.
#include "console/console.h"

namespace console {

// With no default label, a compiler can warn when a new fault lacks its message; the last return
// serves values outside the enumeration.
const char* fault_message(Fault fault) {
  switch (fault) {
    case Fault::OutOfData: return "Out of DATA";
    case Fault::SyntaxError: return "Syntax error";
    case Fault::DivisionByZero: return "Division by zero";
    case Fault::Overflow: return "Overflow";
    case Fault::IllegalFunctionCall: return "Illegal function call";
    case Fault::SubscriptOutOfRange: return "Subscript out of range";
    case Fault::StepLimit: return "Step limit reached";
  }
  return "Unknown fault";
}

// what() gives the fixed message alone; the detail must be read from its own field.
RunError::RunError(Fault f, std::string d)
    : std::runtime_error(fault_message(f)), fault(f), detail(std::move(d)) {}

// Does not return, so code after a failed check may rely on the checked condition.
void fail(Fault fault, std::string detail) { throw RunError(fault, std::move(detail)); }

}  // namespace console
