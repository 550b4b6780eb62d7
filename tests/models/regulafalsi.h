// A surge advancing into still-flowing water, in double: the depth behind it
// where continuity and momentum both hold across it; the program's surge
// function, the same physics written from scratch, and the program's
// difference-quotient steps run in double.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Regulafalsi {
  double V1, Y1;  // velocity and depth ahead of the surge
  double Q2;      // discharge per unit width behind it
  double G;       // gravity
  double Y, DYY;  // starting estimate of the depth, offset of the second starting point

  // The data items in the order the program reads them, as decimals.
  static Regulafalsi from(const std::vector<std::string>& lines) {
    Items items(lines);
    return {items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  }

  // The program's surge function at depth y with gravity g:
  // (y^2 - Y1^2) - ((V1 y - Q2)^2 / ((y - Y1) y g)) 2 Y1.
  double surge(double y, double g) const {
    return (y * y - Y1 * Y1) - ((V1 * y - Q2) * (V1 * y - Q2) / ((y - Y1) * y * g)) * 2 * Y1;
  }
  double surge(double y) const { return surge(y, G); }

  // The same physics written from scratch: the surge moves at
  // W = (q2 - q1) / (y - y1) (continuity), and in its frame the momentum flux
  // m^2/y plus the hydrostatic force g y^2 / 2 is the same on both sides,
  // m = y1 (V1 - W).
  double momentum_balance(double y) const {
    double w = (Q2 - V1 * Y1) / (y - Y1);
    double m = Y1 * (V1 - w);
    return (m * m / Y1 + G * Y1 * Y1 / 2) - (m * m / y + G * y * y / 2);
  }
  // The depth behind the surge, between just above Y1 and the starting
  // estimate, to 1e-12 of that range.
  double depth() const {
    return find_root([this](double y) { return momentum_balance(y); }, Y1 + 1e-3, Y);
  }

  // The program's steps in double: the same start, the same test and at
  // most 15 steps; the estimates after each step.
  std::vector<double> steps() const {
    double y = Y, fy = surge(y), yo = y - DYY, fo = surge(yo);
    double df = fy - fo, dy = y - yo, tol = 0.5 * DYY;
    std::vector<double> estimates;
    for (int i = 1; i <= 15 && std::fabs(df) > 0 && std::fabs(dy) >= tol; ++i) {
      double ynew = y - fy * dy / df;
      yo = y;
      y = ynew;
      fo = fy;
      dy = y - yo;
      fy = surge(y);
      df = fy - fo;
      estimates.push_back(y);
    }
    return estimates;
  }
};

}  // namespace models
