// reservoirdrain: a reservoir draining through an outlet. The level falls as
// dy/dt = -Q/A(y), with the surface area A(y) = A1 + A2 y + A3 y^2 and the
// outflow Q = (PI D^2/4) sqrt(2 G y / K(t)), K(t) = K1 + K2 t + K3 t^2.
#pragma once

#include "accurate/accurate.h"

namespace accurate {

struct DrainingReservoir {
  double A1, A2, A3;            // surface area coefficients, m^2
  double K1, K2, K3;            // outlet loss coefficients in time
  double Y, TMAX, PI, H, G, D;  // initial level, end time, the data's pi, time step, gravity, outlet diameter

  static DrainingReservoir of(const Run& run);

  double area(double y) const { return A1 + A2 * y + A3 * y * y; }
  double loss(double t) const { return K1 + K2 * t + K3 * t * t; }
  // The outflow at level y and time t; none below an empty reservoir.
  double outflow(double y, double t) const;

  // The level at time t from Y, marched with `step` in steps of h, the last
  // one ending on t; an empty reservoir stays empty.
  double level_at(double t, Step step, double h) const;
};

// The level and the outflow at the last printed row, by RK4 at a step
// halved until two levels agree to well below the printed digits, beside
// the printed Y and Q; the bound is Heun's bias at the program's step run in
// double, single roundoff and the three printed decimals. A step longer
// than the time the level takes to fall by its own depth leaves Heun's bias
// without meaning, and the rows say so.
std::vector<Row> reservoirdrain(const Run& run);

// A level, step, gravity, outlet diameter or starting loss coefficient that
// is not positive, and a surface area that is not positive at the start.
std::vector<std::string> reservoirdrain_data(const Run& record);

}  // namespace accurate
