// reservoirempty: the time for the head to fall to 20, with
// (L/g) dv/dt = h - (1/(2g) + C1) v^2 and dh/dt = -0.01 v, by RK4 at 0.01 s
// (checked against 0.005 s), the crossing of 20 found by a root of the RK4
// step within the last step. Beside it, the program's own method (Heun at
// 5 s, the last step taken as linear) run in double.
#include <cmath>
#include <string>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The built-in data; the end head 20, the ratio -0.01 and the step 5 s are
// the program's own.
constexpr double kV0 = 8.02, kH0 = 35.52, kHF = 20, kG = 32.2, kL = 1000;
constexpr double kEnd = 20, kRatio = -0.01, kStep = 5;

const double kC3 = 1 / (2 * kG) + (kHF - kV0 * kV0 / (2 * kG)) / (kV0 * kV0);

// The state is {H, V}.
const Rates kRates = [](double, const State& s) {
  return State{kRatio * s[1], (s[0] - kC3 * s[1] * s[1]) * kG / kL};
};

// The time at which the head first falls to 20: RK4 in steps of h, then the
// root of the head after a partial RK4 step within the step that crosses.
double rk4_time(double h) {
  State s{kH0, kV0};
  for (long n = 0;; ++n) {
    State next = rk4_step(kRates, n * h, s, h);
    if (next[0] < kEnd) {
      double tau = find_root([&](double t) { return rk4_step(kRates, n * h, s, t)[0] - kEnd; }, 0, h);
      return n * h + tau;
    }
    s = next;
  }
}

// The program's method in double: Heun in 5 s steps until the head is below
// 20, then back along the straight line through the last step's two heads.
double heun_time() {
  State s{kH0, kV0};
  double t = 0, before = 0;
  do {
    before = s[0];
    s = heun_step(kRates, t, s, kStep);
    t += kStep;
  } while (!(s[0] < kEnd));
  return t - (kEnd - s[0]) / (before - s[0]) * kStep;
}

// The head at time t, by RK4 at 0.01 s.
State rk4_state(double t) {
  State s{kH0, kV0};
  const double h = 0.01;
  long steps = std::lround(t / h);
  for (long n = 0; n < steps; ++n) s = rk4_step(kRates, n * h, s, h);
  return s;
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::reservoirempty);
  std::string line = support::lines_of(run.out).back();
  double printed = support::numbers_in(line.substr(line.find('=') + 1)).at(0);

  double accurate = rk4_time(0.01);
  double halved = rk4_time(0.005);
  double heun = heun_time();

  // The straight line alone: the accurate heads at the ends of the 5 s step
  // that crosses 20, joined by a line.
  double start = std::floor(accurate / kStep) * kStep;
  State a = rk4_state(start), b = rk4_state(start + kStep);
  double line_only = start + kStep - (kEnd - b[0]) / (a[0] - b[0]) * kStep;

  // Single roundoff. Each step stores H: half a unit of it, within one
  // single_ulp of H0; one more covers the velocity's stores carried into the
  // head (0.05 of the velocity's error a step) and the increments' stores.
  // A head error becomes a time error through the rate of fall 0.01 v at
  // the end. The rounded data, C1, C2, C3 and -0.01 scale the march by a
  // few 2^-24, and the time is stored: 8 single_ulp of it.
  const long steps = std::lround(std::ceil(accurate / kStep));
  double fall_rate = -kRatio * rk4_state(accurate)[1];
  double roundoff = steps * 2 * single_ulp(kH0) / fall_rate + 8 * single_ulp(accurate);

  Row row;
  row.program = "reservoirempty";
  row.quantity = "time T for the head to fall to 20 (s)";
  row.printed = printed;
  row.accurate = accurate;
  row.tolerance = std::fabs(heun - accurate) + std::fabs(halved - accurate) + roundoff + half_unit_decimals(2);
  row.reason = "Heun's method at 5 s steps (error of order dt^2) and a straight line across the last step: " +
               shown(std::fabs(heun - accurate), "%.3f") + (heun > accurate ? " s late" : " s early") +
               ", the line " + shown(line_only - accurate, "%+.4f") + " s of it; 2 decimals printed";
  row.why =
      "Heun at 5 s with the linear last step, in double, minus RK4 at 0.01 s; the RK4 step-halving change; " +
      std::to_string(steps) +
      " steps x 2 single_ulp of H0 over the rate of fall 0.01 v; 8 single_ulp of T; half a unit of the 2nd decimal";
  return {row};
}

}  // namespace

ACCURACY_ROWS(reservoirempty, rows);

}  // namespace accuracy
