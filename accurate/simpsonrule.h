// simpsonrule: Simpson's rule on 20 intervals of G(Y) = 3.5 Y + ln Y +
// 40 sin(1.57 Y) from 1 to 2, a running total printed after each pair.
#pragma once

#include <cmath>

#include "accurate/accurate.h"

namespace accurate {

// The integrand of the two Simpson programs, G(Y) = 3.5 Y + ln Y +
// 40 sin(K Y) with K = 1.57, from 1 to 2 on 20 intervals (the programs'
// constants, not data); its antiderivative gives the integral in closed form.
struct SimpsonIntegral {
  double K = 1.57;  // the factor inside the sine, as the problem states it
  double a = 1, b = 2;
  int intervals = 20;

  double g(double y) const { return 3.5 * y + std::log(y) + 40 * std::sin(K * y); }
  // The antiderivative of G: 1.75 y^2 + y ln y - y - (40 / K) cos(K y).
  double antiderivative(double y) const { return 1.75 * y * y + y * std::log(y) - y - 40 / K * std::cos(K * y); }
  double integral(double from, double to) const { return antiderivative(to) - antiderivative(from); }
  double h() const { return (b - a) / intervals; }
  // dG/dK, whose integral is how the integral moves with K.
  double dg_dk(double y) const { return 40 * y * std::cos(K * y); }

  // Simpson's own bias on [a, upper] with `n` intervals of h, in double
  // with exact nodes, against the closed form.
  double bias(double upper, int n) const;
  // How far the integral on [a, upper] moves when K = 1.57 is stored in single.
  double constant_store(double upper) const;
  // Bounds for the single stores of h, the abscissas and the node values.
  double node_stores(double upper, int n) const;
};

// The closed-form integral from 1 to 1.5 and from 1 to 2 beside the V
// printed after the fifth and the tenth pair; the bound is Simpson's own
// bias at h = 0.05, the single stores of the nodes, of the running total
// after each pair and of 1.57, and the printed digits.
std::vector<Row> simpsonrule(const RunView& run);

// The stores of the running total after each of `pairs` pairs from 1: one
// single rounding of the total reached so far, per pair.
double running_total_stores(int pairs);

}  // namespace accurate
