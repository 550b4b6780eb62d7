// A reservoir draining through an outlet, in double: the level falls as
// dy/dt = -Q/A(y), with the surface area A(y) = A1 + A2 y + A3 y^2 and the
// outflow Q = (PI D^2/4) sqrt(2 G y / K(t)), K(t) = K1 + K2 t + K3 t^2.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Reservoirdrain {
  double A1, A2, A3;  // surface area coefficients, m^2
  double K1, K2, K3;  // outlet loss coefficients in time
  double Y, TMAX, PI, H, G, D;  // initial level, end time, the data's pi, time step, gravity, outlet diameter

  // The data items in the order the program reads them, as decimals.
  static Reservoirdrain from(const std::vector<std::string>& lines) {
    Items items(lines);
    Reservoirdrain r{};
    for (double* item : {&r.A1, &r.A2, &r.A3, &r.K1, &r.K2, &r.K3, &r.Y, &r.TMAX, &r.PI, &r.H, &r.G, &r.D})
      *item = items.decimal();
    return r;
  }

  double area(double y) const { return A1 + A2 * y + A3 * y * y; }
  double loss(double t) const { return K1 + K2 * t + K3 * t * t; }
  double outflow(double y, double t) const { return PI * D * D / 4 * std::sqrt(2 * G * y / (K1 + K2 * t + K3 * t * t)); }

  // The level at time t from Y, marched with `step` in steps of h.
  double level_at(double t, Step step, double h) const {
    Rates fall = [this](double time, const State& y) { return State{-outflow(y[0], time) / area(y[0])}; };
    State y{Y};
    long steps = std::lround(t / h);
    for (long n = 0; n < steps; ++n) y = step(fall, n * h, y, h);
    return y[0];
  }
};

}  // namespace models
