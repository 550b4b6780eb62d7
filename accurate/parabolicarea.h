// parabolicarea: a reservoir's surface area at an elevation from a table of
// areas at equally spaced elevations: the polynomial through a run of its
// entries (Lagrange's form), and the parabola the program takes, through
// the entries I - 1, I, I + 1 around the elevation.
#pragma once

#include <array>

#include "accurate/accurate.h"

namespace accurate {

struct AreaTable {
  double Z0 = 0, DZ = 0;       // elevation of A(1), elevation step of the table
  std::array<double, 11> A{};  // A(k): area at Z0 + (k - 1) DZ; A(1) to A(4) are read, the rest are 0
  double Z = 0;                // elevation at which the area is wanted

  static constexpr int kEntries = 4;  // the entries the table reads

  static AreaTable of(const RunView& run);

  double elevation(int k) const { return Z0 + (k - 1) * DZ; }
  // The polynomial through the entries first..last, taken at `at`.
  double through(int first, int last, double at) const;
  // The middle entry of the program's parabola at z: one above the entry
  // just below z.
  int index(double z) const;
  // The parabola through the entries around z, taken at z.
  double parabola(double z) const { return through(index(z) - 1, index(z) + 1, z); }
};

// AREA beside the parabola through the three read entries around Z (the
// bound: single rounding of the data, of T and of AREA, and the printed
// digits), and beside the cubic through all four entries (a comparison: the
// parabola's own interpolation error is its bound). A Z outside the table's
// elevations has no answer from the table; a Z in its last interval makes
// the program's parabola take A(5), never read, as 0.
std::vector<Row> parabolicarea(const RunView& run);

// An elevation step of 0 and a negative area.
std::vector<std::string> parabolicarea_data(const RunView& record);

}  // namespace accurate
