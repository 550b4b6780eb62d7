// A reservoir emptying through a long pipe, in double: the head h and the
// pipe velocity v follow (L/G) dv/dt = h - (1/(2G) + C1) v^2 and
// dh/dt = -0.01 v, with C1 the pipe loss per unit squared velocity that
// makes V0 steady under HF. The program's end head 20, area ratio -0.01 and
// step 5 s are its own constants, not data.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/models/items.h"
#include "tests/models/numerics.h"

namespace models {

struct Reservoirempty {
  double V0, H, HF, G, L;  // initial velocity, initial head, steady driving head, gravity, pipe length

  static constexpr double kEnd = 20, kRatio = -0.01, kStep = 5;

  // The data items in the order the program reads them, as decimals.
  static Reservoirempty from(const std::vector<std::string>& lines) {
    Items items(lines);
    return {items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  }

  // Velocity head plus pipe loss per unit squared velocity.
  double c3() const { return 1 / (2 * G) + (HF - V0 * V0 / (2 * G)) / (V0 * V0); }
  // The rates of the state {h, v}.
  Rates rates() const {
    const double c = c3(), g = G, l = L;
    return [c, g, l](double, const State& s) { return State{kRatio * s[1], (s[0] - c * s[1] * s[1]) * g / l}; };
  }

  // The time at which the head first falls to 20: RK4 in steps of h, then the
  // root of the head after a partial RK4 step within the step that crosses.
  double rk4_time(double h) const {
    Rates f = rates();
    State s{H, V0};
    for (long n = 0;; ++n) {
      State next = rk4_step(f, n * h, s, h);
      if (next[0] < kEnd) {
        double tau = find_root([&](double t) { return rk4_step(f, n * h, s, t)[0] - kEnd; }, 0, h);
        return n * h + tau;
      }
      s = next;
    }
  }

  // The program's method in double: Heun in 5 s steps until the head is below
  // 20, then back along the straight line through the last step's two heads.
  double heun_time() const {
    Rates f = rates();
    State s{H, V0};
    double t = 0, before = 0;
    do {
      before = s[0];
      s = heun_step(f, t, s, kStep);
      t += kStep;
    } while (!(s[0] < kEnd));
    return t - (kEnd - s[0]) / (before - s[0]) * kStep;
  }

  // The state {h, v} at time t, by RK4 at 0.01 s.
  State rk4_state(double t) const {
    Rates f = rates();
    State s{H, V0};
    const double h = 0.01;
    long steps = std::lround(t / h);
    for (long n = 0; n < steps; ++n) s = rk4_step(f, n * h, s, h);
    return s;
  }
};

}  // namespace models
