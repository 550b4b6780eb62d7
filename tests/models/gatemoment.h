// A hinged circular gate holding back water, in double: the pressure moment
// about the hinge of the water standing to the wetted angle t (measured from
// the gate's lowest point), accurately and by the program's trapezoidal rule
// in the angle, and its slope in t. The moment to balance is B W.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Gatemoment {
  double R, ZO, GAM;  // gate radius, hinge height above the centre, specific weight
  double B, W;        // lever arm and weight that hold the gate shut
  int II;             // steps of the moment integration

  static constexpr double kTop = 3.1416;  // the program's bracket top and its pi for degrees

  // The data items in the order the program reads them, as decimals.
  static Gatemoment from(const std::vector<std::string>& lines) {
    Items items(lines);
    Gatemoment g{items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal(), 0};
    g.II = static_cast<int>(items.decimal());
    return g;
  }

  double k() const { return R * R * R * R * 2 * GAM; }
  double zr() const { return ZO / R; }
  double balance() const { return B * W; }  // the moment that holds the gate shut

  // Moment per unit angle of the strip at angle th, the water standing to
  // the angle t: lever arm R (ZR + cos th), depth R (cos th - cos t), area
  // 2 R^2 sin^2 th.
  double strip(double th, double t) const {
    double u = std::cos(th);
    return (zr() + u) * (u - std::cos(t)) * (1 - u * u) * k();
  }
  // The moment of the water standing to the angle t: the integral of the
  // strips over 0..t in closed form,
  // K ((ZR - cos t) sin^3 t/3 - ZR cos t (t/2 - sin 2t/4) + t/8 - sin 4t/32).
  double moment(double t) const {
    double ct = std::cos(t), st = std::sin(t), z = zr();
    return k() * ((z - ct) * st * st * st / 3 - z * ct * (t / 2 - std::sin(2 * t) / 4) + t / 8 - std::sin(4 * t) / 32);
  }
  // d moment/dt: the strip vanishes at th = t, so only the depth term moves.
  double moment_slope(double t) const {
    double z = zr();
    auto lever_area = [z](double th) { return (z + std::cos(th)) * std::pow(std::sin(th), 2); };
    return k() * std::sin(t) * integrate(lever_area, 0, t);
  }
  // The program's rule: II trapezoids in the angle from 0 to t.
  double trapezoid_moment(double t) const {
    double h = t / II, fp = 0, mh = 0;
    for (int j = 1; j <= II; ++j) {
      double fj = strip(j * h, t);
      mh = (fp + fj) * 0.5 * h + mh;
      fp = fj;
    }
    return mh;
  }
  // The depth of water standing to the angle t.
  double depth(double t) const { return R * (1 - std::cos(t)); }
};

}  // namespace models
