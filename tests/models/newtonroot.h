// A root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x), in double: the function,
// its derivative, the root within a bracket, and the program's Newton steps
// from X0 run in double.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Newtonroot {
  double A0, A1, A2;  // coefficients of the quadratic
  double A3, OMEGA;   // amplitude and factor (radians) of the sine term
  double X0;          // starting estimate

  // The data items in the order the program reads them, as decimals.
  static Newtonroot from(const std::vector<std::string>& lines) {
    Items items(lines);
    return {items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  }

  double f(double x) const { return A0 + A1 * x + A2 * x * x + A3 * std::sin(OMEGA * x); }
  double fd(double x) const { return A1 + 2 * A2 * x + A3 * OMEGA * std::cos(OMEGA * x); }
  // The root in [lo, hi], to 1e-12 of the bracket.
  double root(double lo, double hi) const {
    return find_root([this](double x) { return f(x); }, lo, hi);
  }
  // The estimates of `count` Newton steps from X0.
  std::vector<double> steps(int count) const {
    std::vector<double> xs;
    double x = X0;
    // Every step once, no test of convergence.
    for (int i = 1; i <= count; ++i) xs.push_back(x -= f(x) / fd(x));
    return xs;
  }
};

}  // namespace models
