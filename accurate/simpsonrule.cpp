// simpsonrule: the running Simpson total against the closed-form integral.
#include "accurate/simpsonrule.h"

#include <cmath>
#include <cstdio>

namespace accurate {

// The result is signed, rule minus closed form, so a caller building a bound takes its absolute
// value. The step is (upper - a) / n: n must grow with upper to keep it at h.
double SimpsonIntegral::bias(double upper, int n) const {
  return simpson([this](double y) { return g(y); }, a, upper, n) - integral(a, upper);
}

// First order in K: the integral's slope in K times the rounding of K.
double SimpsonIntegral::constant_store(double upper) const {
  return std::fabs(integrate([this](double y) { return dg_dk(y); }, a, upper)) * single_rounding(K);
}

double SimpsonIntegral::node_stores(double upper, int n) const {
  return simpson_store_bound([this](double y) { return g(y); }, a, upper, n);
}

double running_total_stores(int pairs) {
  const SimpsonIntegral integral;
  const auto g = [&](double y) { return integral.g(y); };
  // Each total is recomputed in double from a with two intervals per pair, so pair 5 runs over 10
  // intervals to 1 + 10 * 0.05 = 1.5.
  double stores = 0;
  // Every pair once.
  for (int pair = 1; pair <= pairs; ++pair)
    stores += single_ulp(simpson(g, integral.a, integral.a + 2 * pair * integral.h(), 2 * pair));
  return stores;
}

namespace {

Row row_at(const Result& printed, int pairs) {
  const SimpsonIntegral integral;
  const int n = 2 * pairs;
  const double upper = integral.a + n * integral.h();
  // The upper limit matches n steps of h, so bias and node_stores below both work at the program's
  // own step.
  double exact = integral.integral(integral.a, upper);
  double bias = integral.bias(upper, n);
  double stores = integral.node_stores(upper, n) + running_total_stores(pairs) + integral.constant_store(upper);
  char quantity[80];
  // With 20 intervals this holds for pairs = 10; pairs = 5 takes the other label, with 1.5 in it.
  if (pairs == integral.intervals / 2)
    std::snprintf(quantity, sizeof quantity, "integral of G(Y) from 1 to 2, last V");
  else
    std::snprintf(quantity, sizeof quantity, "integral of G(Y) from 1 to %g, V at Y=%g", upper, upper);
  char reason[200];
  std::snprintf(reason, sizeof reason,
                "Simpson's rule at h = 0.05 is off by %.1e (h^4 error); single-precision stores of the nodes and "
                "of the running total may add %.1e",
                bias, stores);
  return row(printed, quantity, exact, std::fabs(bias) + stores + printed.half_unit(), reason);
}

}  // namespace

std::vector<Row> simpsonrule(const RunView& run) {
  // V is printed once per pair, in order: the fifth ends at Y = 1.5, the
  // tenth at the upper limit.
  const std::vector<const Result*> totals = run.results_named("V");
  // Fewer than five totals leave this empty, and five to nine give only the first row.
  std::vector<Row> rows;
  // The two totals the program prints.
  for (int pairs : {5, 10})
    if (totals.size() >= static_cast<std::size_t>(pairs)) rows.push_back(row_at(*totals[pairs - 1], pairs));
  return rows;
}

}  // namespace accurate
