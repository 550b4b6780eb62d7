// critbisect: the critical depth, Q^2 T = G A^3, solved to 1e-12.
#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

std::vector<Row> rows() {
  support::Run run = support::run(programs::critbisect);
  double printed = support::numbers_in(support::lines_of(run.out).at(3)).at(0);

  const double q = 8, b = 2, m = 1.2, g = 9.8;
  double yc = find_root(
      [&](double y) {
        double area = (b + m * y) * y;
        return q * q * (b + 2 * m * y) - g * area * area * area;
      },
      1e-6, 100);

  const double last_bracket = 100.0 / 16384.0;  // 14 halvings of [0, 100]
  Row row;
  row.program = "critbisect";
  row.quantity = "critical depth YCR";
  row.printed = printed;
  row.accurate = yc;
  row.tolerance = last_bracket / 2 + half_unit_free(printed) + 4 * single_ulp(yc);
  row.reason = "14 halvings of [0, 100]: the last bracket is 0.0061 wide, so 2-3 decimals are right";
  row.why = "half the last bracket (100/2^15), half a unit of the 7th printed digit, single roundoff";
  return {row};
}

}  // namespace

ACCURACY_ROWS(critbisect, rows);

}  // namespace accuracy
