// Critical depth in a trapezoidal channel, in double: the depth at which
// the Froude number is 1, Q^2 T = G A^3.
#pragma once

#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Critbisect {
  double Q, B, M, G;  // discharge, bottom width, side slope, gravitational acceleration

  // The data items in the order the program reads them, as decimals.
  static Critbisect from(const std::vector<std::string>& lines) {
    Items items(lines);
    return {items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  }

  double area(double y) const { return (B + M * y) * y; }
  // Q^2 T - G A^3 with the top width T = B + 2 M y: positive below the
  // critical depth, negative above it.
  double critical_excess(double y) const {
    double a = area(y);
    return Q * Q * (B + 2 * M * y) - G * a * a * a;
  }
  // 1 - Q^2 T / (G A^3), one minus the Froude number squared.
  double critical_flow(double y) const {
    double a = area(y);
    return 1 - Q * Q * (B + 2 * M * y) / (G * a * a * a);
  }
  // The critical depth within the program's bracket [0, 100], to 1e-12 of it.
  double critical_depth() const {
    return find_root([this](double y) { return critical_excess(y); }, 1e-6, 100);
  }
};

}  // namespace models
