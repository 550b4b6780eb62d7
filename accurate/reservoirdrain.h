// reservoirdrain: a reservoir draining through an outlet. The level falls as
// dy/dt = -Q/A(y), with the surface area A(y) = A1 + A2 y + A3 y^2 and the
// outflow Q = (|PI| D^2/4) sqrt(2 G y / K(t)), K(t) = K1 + K2 t + K3 t^2.
#pragma once

#include "accurate/accurate.h"

namespace accurate {

struct DrainingReservoir {
  double A1, A2, A3;            // surface area coefficients, m^2
  double K1, K2, K3;            // outlet loss coefficients in time
  double Y, TMAX, PI, H, G, D;  // initial level, end time, the data's pi, time step, gravity, outlet diameter

  static DrainingReservoir of(const RunView& run);

  double area(double y) const { return A1 + A2 * y + A3 * y * y; }
  double loss(double t) const { return K1 + K2 * t + K3 * t * t; }
  // The outflow at level y and time t; none below an empty reservoir.
  double outflow(double y, double t) const;

  // The rate of fall of the level, -Q/A(y), at time t; an empty reservoir
  // stays empty.
  Rates fall() const;

  // The longest march a level is taken by: 2^20 steps.
  static constexpr long kMaxSteps = 1L << 20;
  // The level at time t from Y, marched with `step` in whole steps of h and a
  // last part of a step that ends exactly at t; NaN for a march longer
  // than kMaxSteps.
  double level_at(double t, Step step, double h) const;
  // The level after `steps` whole steps of h, as the program marches; NaN
  // beyond kMaxSteps. Each step starts at n h, or with `single_clock` at
  // the program's clock, h summed in single precision.
  double level_after(long steps, Step step, double h, bool single_clock = false) const;
};

// The level and the outflow at the last printed row, by RK4 at a step
// halved until two levels agree to well below the printed digits, beside
// the printed Y and Q; the bound is Heun's bias at the program's step run in
// double, single roundoff and the three printed decimals. A step longer
// than the time the level takes to fall by its own depth leaves Heun's bias
// without meaning, and the rows say so.
std::vector<Row> reservoirdrain(const RunView& run);

// A level, step, gravity, outlet diameter, pi or starting loss coefficient
// that is not positive, an end time that is not after the start (no step is
// taken), and a surface area that is not positive at the start.
std::vector<std::string> reservoirdrain_data(const RunView& record);

}  // namespace accurate
