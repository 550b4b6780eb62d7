// simpsonsum: the one-sum Simpson integral of G(Y) from 1 to 2 against its
// closed form.
#include <cmath>
#include <cstdio>

#include "accurate/simpsonsum.h"
#include "tests/accuracy/accuracy.h"

namespace accuracy {
namespace {

// Checks the single printed integral against the closed form over the full range and returns one
// row. The allowed difference adds the rule's error in double, bounds for the single-precision
// stores and half a unit of the last printed digit, so a printed V outside it points to something
// other than step size or rounding.
std::vector<Row> rows(const Report& report) {
  const Printed printed = report.number(1, 0);

  const accurate::SimpsonIntegral integral;
  double exact = integral.integral(integral.a, integral.b);
  double bias = integral.bias(integral.b, integral.intervals);
  double stores = integral.node_stores(integral.b, integral.intervals) + accurate::weighted_sum_stores() +
                  integral.constant_store(integral.b);

  Row row;
  row.program = "simpsonsum";
  row.quantity = "integral of G(Y) from 1 to 2, V";
  row.printed = printed;
  row.accurate = exact;
  // The bias carries a sign, which the reason text shows, so its size is taken here; otherwise a
  // negative bias would narrow the tolerance.
  row.tolerance = std::fabs(bias) + stores + half_unit_free(printed.value);
  char reason[200];
  std::snprintf(reason, sizeof reason,
                "Simpson's rule at h = 0.05 is off by %.1e (h^4 error); single-precision stores of the nodes and "
                "of the growing sum may add %.1e",
                bias, stores);
  row.reason = reason;
  row.why = "Simpson's bias in double at h = 0.05 against the closed form, bounds for the single stores (h, "
            "abscissas, node values, the 21 partial sums scaled by h/3, the result, the constant 1.57), half a "
            "unit of the 7th printed digit";
  return {row};
}

}  // namespace

ACCURACY_ROWS(simpsonsum, rows);

}  // namespace accuracy
