// critbisect: the critical depth of a trapezoidal channel, Q^2 T = G A^3.
#pragma once

#include <optional>

#include "accurate/accurate.h"

namespace accurate {

// A trapezoidal channel carrying Q, in double.
struct TrapezoidalChannel {
  double Q, B, M, G;  // discharge, bottom width, side slope, gravitational acceleration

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
  // The critical depth, bracketed out from that of a rectangle of width B
  // (or a triangle of slope M) and refined to 1e-12 of its bracket; none
  // where the channel has none (a width or slope that is not positive, no
  // discharge or gravity).
  std::optional<double> critical_depth() const;
};

// The critical depth beside the printed YCR; the bound is half the last
// bracket of 14 halvings of [0, 100], the printed digits and single
// roundoff. A root above 100 or below 100/2^14 lies outside what the fixed
// bracket can reach, and the row says so.
std::vector<Row> critbisect(const RunView& run);

// A channel without width, a negative width or side slope, a discharge or
// gravity that is not positive.
std::vector<std::string> critbisect_data(const RunView& record);

}  // namespace accurate
