// The surface-tension force on a droplet in a conical tube, in closed form,
// in double: the wide end (radius R + X tan a) pulls at cos(TH + a), the
// narrow end (radius R) at cos(TH - a), each along its whole circumference,
// for the cone angle a. Angles are in degrees, converted with the given pi:
// the data's (3.1416) or the true one.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"

namespace models {

struct Dropletforce {
  double R, X;  // tube radius at the narrow end, droplet length along the axis
  double TH;    // contact angle, degrees
  double PI;    // pi as the data give it
  double SIGMA;  // surface tension

  // The data items in the order the program reads them, as decimals.
  static Dropletforce from(const std::vector<std::string>& lines) {
    Items items(lines);
    return {items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  }

  // The net axial force (N) at a cone angle of `degrees`.
  double force(double degrees, double pi) const {
    double a = degrees * pi / 180, th = TH * pi / 180;
    return ((X * std::tan(a) + R) * std::cos(th + a) - std::cos(th - a) * R) * 2 * pi * SIGMA;
  }
  // The pull of the wide end's whole circumference, 2 pi SIGMA (R + X tan a):
  // a bound for either end's term.
  double end_pull(double degrees, double pi) const { return 2 * pi * SIGMA * (R + X * std::tan(degrees * pi / 180)); }
};

}  // namespace models
