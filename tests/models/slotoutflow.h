// Flow out of a slot along a conduit, in double. Along the slot the energy
// E0 = H + V^2/(2G) stays fixed, so dv/dx = -k sqrt(2G E0 - v^2) with
// k = CD B/AR, whose solution is v = W sin(asin(VO/W) - k x), W = sqrt(2G E0):
// the velocity is gone at x = asin(VO/W)/k. Beside it, the program's own
// march (Heun in steps of DX, the last step taken as linear).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Slotoutflow {
  double VO, HO, AR, CD, B, DX, G;  // velocity, head, conduit area, discharge coefficient, slot width, step, gravity
  int N;                            // steps between printed rows

  // The data items in the order the program reads them, as decimals.
  static Slotoutflow from(const std::vector<std::string>& lines) {
    Items items(lines);
    Slotoutflow s{items.decimal(), items.decimal(), items.decimal(), items.decimal(),
                  items.decimal(), items.decimal(), items.decimal(), 0};
    s.N = static_cast<int>(items.decimal());
    return s;
  }

  double k() const { return CD * B / AR; }
  double energy() const { return HO + VO * VO / (2 * G); }  // E0
  double w() const { return std::sqrt(2 * G * energy()); }  // the velocity of the whole energy
  // The closed-form velocity at x, and the length at which it is gone.
  double velocity(double x) const { return w() * std::sin(std::asin(VO / w()) - k() * x); }
  double length() const { return std::asin(VO / w()) / k(); }
  // Outflow per unit length of slot at head h: CD B sqrt(2 G h).
  double outflow(double h) const { return CD * B * std::sqrt(2 * G * h); }

  // The program's march in double with step dx: dv/dx = -k sqrt(2 G h),
  // dh/dx = -(v/G) dv/dx, until the velocity is not positive.
  struct March {
    double length = 0;    // X - DX + XF
    double velocity = 0;  // at the last step
    double x = 0;         // of the last step
  };
  March heun_march(double dx) const {
    const double kk = k(), g = G;
    Rates slope = [kk, g](double, const State& s) {
      double dv = -kk * std::sqrt(2 * g * s[1]);
      return State{dv, -s[0] / g * dv};
    };
    State s{VO, HO};  // V, H
    double x = 0, before = 0;
    do {
      before = s[0];
      s = heun_step(slope, x, s, dx);
      x += dx;
    } while (s[0] > 0);
    return {x - dx + before / (before - s[0]) * dx, s[0], x};
  }
};

}  // namespace models
