// simpsonsum: the one-sum Simpson integral of G(Y) from 1 to 2 against its
// closed form.
#include <cmath>
#include <cstdio>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

const double k = 1.57;  // the factor inside the sine, as the problem states it

double g(double y) { return 3.5 * y + std::log(y) + 40 * std::sin(k * y); }

// The antiderivative of G: 1.75 y^2 + y ln y - y - (40 / k) cos(k y).
double antiderivative(double y) { return 1.75 * y * y + y * std::log(y) - y - 40 / k * std::cos(k * y); }

std::vector<Row> rows() {
  support::Run run = support::run(programs::simpsonsum);
  double printed = support::numbers_in(support::lines_of(run.out).at(1)).at(0);

  const int n = 20;
  const double h = 0.05;
  double exact = antiderivative(2) - antiderivative(1);
  double bias = simpson(g, 1, 2, n) - exact;

  // The weighted sum V is stored after the two ends and after each of the
  // 19 further nodes (odd nodes first, then the even ones), then once more
  // when it is scaled by h/3: each partial sum's rounding is scaled by h/3.
  double sum = g(1) + g(2);
  double sum_stores = single_ulp(sum);
  for (int j = 1; j <= n; j += 2) sum_stores += single_ulp(sum += 4 * g(1 + j * h));
  for (int j = 2; j <= n - 1; j += 2) sum_stores += single_ulp(sum += 2 * g(1 + j * h));
  double total_stores = sum_stores * h / 3 + single_ulp(sum * h / 3);
  // The constant 1.57 is stored in single: the integral moves by dI/dk times
  // that rounding, dI/dk being the integral of 40 y cos(k y).
  double dk = std::fabs(integrate([](double y) { return 40 * y * std::cos(k * y); }, 1, 2)) * single_rounding(k);
  double stores = simpson_store_bound(g, 1, 2, n) + total_stores + dk;

  Row row;
  row.program = "simpsonsum";
  row.quantity = "integral of G(Y) from 1 to 2, V";
  row.printed = printed;
  row.accurate = exact;
  row.tolerance = std::fabs(bias) + stores + half_unit_free(printed);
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
