// simpsonsum: the one-sum Simpson integral of G(Y) from 1 to 2 against its
// closed form.
#include <cmath>
#include <cstdio>

#include "tests/accuracy/accuracy.h"
#include "tests/models/simpson.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  const Printed printed = report.number(1, 0);

  const models::SimpsonIntegral integral;
  const auto g = [&](double y) { return integral.g(y); };
  const int n = integral.intervals;
  const double h = integral.h();
  double exact = integral.integral(integral.a, integral.b);
  double bias = models::simpson(g, integral.a, integral.b, n) - exact;

  // The weighted sum V is stored after the two ends and after each of the
  // 19 further nodes (odd nodes first, then the even ones), then once more
  // when it is scaled by h/3: each partial sum's rounding is scaled by h/3.
  double sum = g(integral.a) + g(integral.b);
  double sum_stores = single_ulp(sum);
  for (int j = 1; j <= n; j += 2) sum_stores += single_ulp(sum += 4 * g(integral.a + j * h));
  for (int j = 2; j <= n - 1; j += 2) sum_stores += single_ulp(sum += 2 * g(integral.a + j * h));
  double total_stores = sum_stores * h / 3 + single_ulp(sum * h / 3);
  // The constant 1.57 is stored in single: the integral moves by dI/dk times
  // that rounding, dI/dk being the integral of 40 y cos(k y).
  double dk = std::fabs(models::integrate([&](double y) { return integral.dg_dk(y); }, integral.a, integral.b)) *
              single_rounding(integral.K);
  double stores = simpson_store_bound(g, integral.a, integral.b, n) + total_stores + dk;

  Row row;
  row.program = "simpsonsum";
  row.quantity = "integral of G(Y) from 1 to 2, V";
  row.printed = printed;
  row.accurate = exact;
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
