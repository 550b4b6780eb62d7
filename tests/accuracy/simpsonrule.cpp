// simpsonrule: the running Simpson total of G(Y) against the closed-form
// integral, half way (Y = 1.5) and at the upper limit (Y = 2).
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

const double k = 1.57;  // the factor inside the sine, as the problem states it

double g(double y) { return 3.5 * y + std::log(y) + 40 * std::sin(k * y); }

// The antiderivative of G: 1.75 y^2 + y ln y - y - (40 / k) cos(k y).
double antiderivative(double y) { return 1.75 * y * y + y * std::log(y) - y - 40 / k * std::cos(k * y); }

// The printed V on the line whose Y is `y`.
double printed_v(const support::Run& run, double y) {
  for (const std::string& line : support::lines_of(run.out)) {
    std::vector<double> n = support::numbers_in(line);
    if (line.rfind("  Y=", 0) == 0 && n.size() == 2 && std::fabs(n[0] - y) < 1e-6) return n[1];
  }
  throw std::runtime_error("simpsonrule: no line for Y=" + std::to_string(y));
}

Row row_at(const support::Run& run, double upper, int intervals) {
  const double h = 0.05;
  double printed = printed_v(run, upper);
  double exact = antiderivative(upper) - antiderivative(1);
  double bias = simpson(g, 1, upper, intervals) - exact;

  // The running total V is stored after each pair: one single rounding of
  // the total reached so far per pair.
  double total_stores = 0;
  for (int pair = 1; pair <= intervals / 2; ++pair) total_stores += single_ulp(simpson(g, 1, 1 + 2 * pair * h, 2 * pair));
  // The constant 1.57 is stored in single: the integral moves by dI/dk times
  // that rounding, dI/dk being the integral of 40 y cos(k y).
  double dk = std::fabs(integrate([](double y) { return 40 * y * std::cos(k * y); }, 1, upper)) * single_rounding(k);
  double stores = simpson_store_bound(g, 1, upper, intervals) + total_stores + dk;

  Row row;
  row.program = "simpsonrule";
  row.quantity = upper == 2 ? "integral of G(Y) from 1 to 2, last V" : "integral of G(Y) from 1 to 1.5, V at Y=1.5";
  row.printed = printed;
  row.accurate = exact;
  row.tolerance = std::fabs(bias) + stores + half_unit_free(printed);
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

std::vector<Row> rows() {
  support::Run run = support::run(programs::simpsonrule);
  return {row_at(run, 1.5, 10), row_at(run, 2, 20)};
}

}  // namespace

ACCURACY_ROWS(simpsonrule, rows);

}  // namespace accuracy
