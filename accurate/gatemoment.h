// gatemoment: the water level at which the pressure moment on a hinged
// vertical circular gate balances a weight on a lever.
#pragma once

#include <cmath>
#include <optional>

#include "accurate/accurate.h"

namespace accurate {

// The gate of one run, the data items as the program holds them (singles). The water level is the
// wetted angle t at the gate's centre, from its lowest point.
struct Gate {
  double R, ZO, GAM;  // gate radius, hinge height above the centre, specific weight
  double B, W;        // lever arm and weight that hold the gate shut
  int II;             // steps of the moment integration

  static constexpr double kTop = 3.1416;  // the program's bracket top and its pi for degrees

  static Gate of(const RunView& run);

  double k() const { return R * R * R * R * 2 * GAM; }
  double zr() const { return ZO / R; }
  double balance() const { return B * W; }  // the moment that holds the gate shut

  // Moment per unit angle of the strip at angle th, the water standing to
  // the angle t: lever arm R (ZR + cos th), depth R (cos th - cos t), area
  // 2 R^2 sin^2 th.
  double strip(double th, double t) const;
  // The moment of the water standing to the angle t, in closed form.
  double moment(double t) const;
  // d moment/dt: the strip vanishes at th = t, so only the depth term moves.
  double moment_slope(double t) const;
  // The program's rule: II trapezoids in the angle from 0 to t.
  double trapezoid_moment(double t) const;
  // The absolute rounding of the program's single-precision trapezoidal
  // moment at t: the bound of a moment near 0 (a gate that balances at a
  // level near its bottom), which no relative one gives.
  double single_noise(double t) const;
  // The depth of water standing to the angle t.
  double depth(double t) const { return R * (1 - std::cos(t)); }
  // The lowest wetted angle in [0, pi] at which `moment` reaches B W; none
  // if it does not.
  std::optional<double> first_balance(double (Gate::*moment)(double) const) const;
};

// The balancing angle and depth of the closed-form moment, and the moment
// at the last trial angle, beside the printed THETAO, DEPTH and last MH;
// the bounds are the last bracket of 17 halvings of [0, 3.1416], the same
// II-step trapezoid's bias in double, single roundings and printed digits.
// A balance above the gate's top has a depth but no wetted angle.
std::vector<Row> gatemoment(const RunView& run);

// A radius, specific weight or step count that is not positive, or a
// negative lever arm or weight.
std::vector<std::string> gatemoment_data(const RunView& record);

}  // namespace accurate
