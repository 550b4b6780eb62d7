// A reservoir's area table, in double: the polynomial through a run of its
// entries (Lagrange's form), and the parabola the program takes, through
// the entries I - 1, I, I + 1 around an elevation.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"

namespace models {

struct Parabolicarea {
  double Z0 = 0, DZ = 0;       // elevation of A(1), elevation step of the table
  std::array<double, 11> A{};  // A(k): area at Z0 + (k - 1) DZ; A(1) to A(4) are read, the rest are 0
  double Z = 0;                // elevation at which the area is wanted

  // The data items in the order the program reads them, as decimals.
  static Parabolicarea from(const std::vector<std::string>& lines) {
    Items items(lines);
    Parabolicarea p;
    p.Z0 = items.decimal();
    p.DZ = items.decimal();
    for (int k = 1; k <= 4; ++k) p.A[k] = items.decimal();
    p.Z = items.decimal();
    return p;
  }

  // The elevation of entry k.
  double elevation(int k) const { return Z0 + (k - 1) * DZ; }
  // The polynomial through the entries first..last, taken at `at`.
  double through(int first, int last, double at) const {
    double value = 0;
    for (int k = first; k <= last; ++k) {
      double weight = 1;
      for (int m = first; m <= last; ++m)
        if (m != k) weight *= (at - (Z0 + (m - 1) * DZ)) / ((k - m) * DZ);
      value += weight * A[k];
    }
    return value;
  }
  // The middle entry of the program's parabola at elevation z: one above the
  // entry just below z.
  int index(double z) const { return static_cast<int>(std::floor((z - Z0) / DZ + 2)); }
  // The parabola through the entries around z, taken at z.
  double parabola(double z) const { return through(index(z) - 1, index(z) + 1, z); }
};

}  // namespace models
