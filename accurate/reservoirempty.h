// reservoirempty: a reservoir emptying through a long pipe. The head h and
// the pipe velocity v follow (L/G) dv/dt = h - C3 v^2 and dh/dt = -0.01 v,
// with C3 = 1/(2G) + C1 = HF/V0^2 the velocity head and pipe loss per unit
// squared velocity that make V0 steady under HF. The end head 20, the area
// ratio -0.01 and the step 5 s are the program's own constants.
#pragma once

#include "accurate/accurate.h"

namespace accurate {

struct EmptyingReservoir {
  double V0, H, HF, G, L;  // initial velocity, initial head, steady driving head, gravity, pipe length

  static constexpr double kEnd = 20, kRatio = -0.01, kStep = 5;

  double c3() const;
  Rates rates() const;
  // The water column's relaxation time at the steady velocity V0: the time
  // constant of a velocity disturbance, L / (2 G C3 V0) = L V0 / (2 G HF).
  double relaxation_time() const;

  // The time at which the head first falls to 20: RK4 in steps of h, the
  // crossing found as the root of a partial RK4 step within the step that
  // crosses; none if the head does not get there within `max_steps` or the
  // march leaves the finite numbers.
  std::optional<double> rk4_time(double h, long max_steps = 4'000'000) const;
  // The program's method in double: Heun in 5 s steps until the head is below
  // 20, then back along the straight line through the last step's two heads;
  // none if it does not get there within `max_steps`.
  std::optional<double> heun_time(long max_steps = 4'000'000) const;
  // The state {h, v} at time t, by RK4 in whole steps of h and a last part
  // of a step that ends exactly at t; NaN for a march of more than
  // `max_steps`.
  State rk4_state(double t, double h = 0.01, long max_steps = 4'000'000) const;
};

// The time to head 20 by RK4 at a step halved until two results agree to
// well below the printed digits, beside the printed T; the bound is the
// bias of Heun at 5 s run in double, single roundoff and the two printed
// decimals. A step over 1.5 times the water column's relaxation time leaves
// Heun's bias without meaning: the bias is then no part of the bound and
// the row says why. A head that starts at or below 20 has no answer.
std::vector<Row> reservoirempty(const RunView& run);

// A start at or below the end head 20, a velocity, pipe length or gravity
// that is not positive, and a driving head below the velocity head (a
// negative pipe loss).
std::vector<std::string> reservoirempty_data(const RunView& record);

}  // namespace accurate
