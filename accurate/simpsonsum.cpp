// simpsonsum: the one-sum Simpson integral against its closed form.
#include "accurate/simpsonsum.h"

#include <cmath>
#include <cstdio>

namespace accurate {

double weighted_sum_stores() {
  const SimpsonIntegral integral;
  const int n = integral.intervals;
  const double h = integral.h();
  // The two ends carry weight 1 and enter together, so they count as one store.
  double sum = integral.g(integral.a) + integral.g(integral.b);
  // The sum is still unscaled here; h/3 is applied to the collected stores at the end.
  double stores = single_ulp(sum);
  // The odd nodes, then the even inner ones, once each.
  for (int j = 1; j <= n; j += 2) stores += single_ulp(sum += 4 * integral.g(integral.a + j * h));
  // Stops at 18 for n = 20, since node 20 is the upper end already in the sum.
  for (int j = 2; j <= n - 1; j += 2) stores += single_ulp(sum += 2 * integral.g(integral.a + j * h));
  // Errors in the sum shrink with it by h/3, about 0.0167, while the last store acts on the scaled
  // result and is added whole.
  return stores * h / 3 + single_ulp(sum * h / 3);
}

std::vector<Row> simpsonsum(const RunView& run) {
  const Result* printed = run.result("V");
  // Without a printed V there is nothing to compare, so no row is made.
  if (printed == nullptr) return {};
  const SimpsonIntegral integral;
  double exact = integral.integral(integral.a, integral.b);
  double bias = integral.bias(integral.b, integral.intervals);
  double stores = integral.node_stores(integral.b, integral.intervals) + weighted_sum_stores() +
                  integral.constant_store(integral.b);
  char reason[200];
  std::snprintf(reason, sizeof reason,
                "Simpson's rule at h = 0.05 is off by %.1e (h^4 error); single-precision stores of the nodes and "
                "of the growing sum may add %.1e",
                bias, stores);
  return {row(*printed, "integral of G(Y) from 1 to 2, V", exact,
              std::fabs(bias) + stores + printed->half_unit(), reason)};
}

}  // namespace accurate
