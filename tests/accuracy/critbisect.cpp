// critbisect: the critical depth, Q^2 T = G A^3, solved to 1e-12.
#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/critbisect.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  // Lines and numbers both count from 0, so this is the first number on the report's fourth line.
  Printed printed = report.number(3, 0);
  // The channel data are written out here, not read from the program's data, so the two must be
  // kept equal.
  double yc = accurate::TrapezoidalChannel{8, 2, 1.2, 9.8}.critical_depth().value();

  const double last_bracket = 100.0 / 16384.0;  // 14 halvings of [0, 100]
  Row row;
  row.program = "critbisect";
  row.quantity = "critical depth YCR";
  row.printed = printed;
  row.accurate = yc;
  // A midpoint lies at most half the bracket from the root, 0.0061 / 2 = 0.00305, which far
  // outweighs the other two terms.
  row.tolerance = last_bracket / 2 + half_unit_free(printed.value) + 4 * single_ulp(yc);
  row.reason = "14 halvings of [0, 100]: the last bracket is 0.0061 wide, so 2-3 decimals are right";
  row.why = "half the last bracket (100/2^15), half a unit of the 7th printed digit, single roundoff";
  return {row};
}

}  // namespace

ACCURACY_ROWS(critbisect, rows);

}  // namespace accuracy
