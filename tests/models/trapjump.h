// A hydraulic jump in a trapezoidal channel, in double: the critical depth
// (Q^2 T = G A^3), the conjugate depth of equal momentum function, and the
// specific energy lost between them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Trapjump {
  double G, Q, B, M, GAM;  // gravity, discharge, bottom width, side slope, specific weight

  // The data items in the order the program reads them, as decimals.
  static Trapjump from(const std::vector<std::string>& lines) {
    Items items(lines);
    return {items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  }

  double area(double y) const { return (M * y + B) * y; }
  // Q^2 T - G A^3: positive below the critical depth.
  double critical_excess(double y) const { return Q * Q * (B + 2 * M * y) - G * std::pow(area(y), 3); }
  // Froude number squared, Q^2 T / (G A^3).
  double froude2(double y) const { return Q * Q * (B + 2 * M * y) / (G * std::pow(area(y), 3)); }
  // First moment of the area about the surface plus Q^2/(G A): equal at the
  // two depths of a jump.
  double momentum(double y) const { return y * y * B / 2 + y * y * y * M / 3 + Q * Q / (G * area(y)); }
  double energy(double y) const { return y + std::pow(Q / area(y), 2) / (2 * G); }
  double velocity(double y) const { return Q / area(y); }

  // The critical depth within the program's bracket [0, 16], to 1e-12 of it.
  double critical_depth() const {
    return find_root([this](double y) { return 1 - froude2(y); }, 1e-3, 16);
  }
  // The depth above the critical depth yc with the momentum function of y1,
  // within the program's bracket [yc, 3 yc].
  double conjugate_depth(double y1, double yc) const {
    return find_root([&](double y) { return momentum(y) - momentum(y1); }, yc, 3 * yc);
  }
};

}  // namespace models
