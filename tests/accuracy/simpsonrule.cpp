// simpsonrule: the running Simpson total of G(Y) against the closed-form
// integral, half way (Y = 1.5) and at the upper limit (Y = 2).
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "accurate/simpsonrule.h"
#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// Sets the printed running total at Y = 1.5 and at Y = 2 against the closed-form integral, one
// report row for each. Both rows take the same path: the printed V is looked up by its Y, then a
// tolerance is built from the rule's own error, the single-precision stores and the printing. They
// share this one constant integral, so the exact value and the error bounds describe the same
// integrand and lower limit.
const accurate::SimpsonIntegral kIntegral;

// The printed V on the line whose Y is `y`.
Printed printed_v(const Report& report, double y) {
  for (std::size_t line = 0; line < report.lines().size(); ++line) {
    const std::string& text = report.lines()[line];
    std::vector<double> n = support::numbers_in(text);
    // Y is compared within 1e-6 because it is read back from decimal text; a line with the prefix
    // but not exactly two numbers is passed over.
    if (text.rfind("  Y=", 0) == 0 && n.size() == 2 && std::fabs(n[0] - y) < 1e-6) return report.number(line, 1);
  }
  throw std::runtime_error("simpsonrule: no line for Y=" + std::to_string(y));
}

Row row_at(const Report& report, double upper, int intervals) {
  const Printed printed = printed_v(report, upper);
  double exact = kIntegral.integral(kIntegral.a, upper);
  double bias = kIntegral.bias(upper, intervals);
  // The total is stored once per pair of intervals, so 10 intervals up to Y = 1.5 count as 5
  // stores.
  double stores = kIntegral.node_stores(upper, intervals) + accurate::running_total_stores(intervals / 2) +
                  kIntegral.constant_store(upper);

  Row row;
  row.program = "simpsonrule";
  row.quantity = upper == 2 ? "integral of G(Y) from 1 to 2, last V" : "integral of G(Y) from 1 to 1.5, V at Y=1.5";
  row.printed = printed;
  row.accurate = exact;
  row.tolerance = std::fabs(bias) + stores + half_unit_free(printed.value);
  char reason[200];
  std::snprintf(reason, sizeof reason,
                "Simpson's rule at h = 0.05 is off by %.1e (h^4 error); single-precision stores of the nodes and "
                "of the running total may add %.1e",
                bias, stores);
  row.reason = reason;
  row.why = "Simpson's bias in double at h = 0.05 against the closed form, bounds for the single stores (h, "
            "abscissas, node values, the total after each pair, the constant 1.57), half a unit of the 7th "
            "printed digit";
  return row;
}

// From 1 to 1.5 at h = 0.05 makes 10 intervals; the count must be even, since Simpson's rule takes
// them in pairs.
std::vector<Row> rows(const Report& report) { return {row_at(report, 1.5, 10), row_at(report, kIntegral.b, kIntegral.intervals)}; }

}  // namespace

ACCURACY_ROWS(simpsonrule, rows);

}  // namespace accuracy
