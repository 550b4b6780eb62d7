// reservoirdrain: the level after 300 s of drainage, dy/dt = -Q/A(y) with
// Q = a sqrt(2 g y / K(t)), by RK4 at 0.01 s (checked against 0.005 s),
// beside the same Heun march at the program's 1 s step, run in double.
#include <cmath>
#include <string>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The built-in data: area and loss coefficients, pi and g as the data give them.
constexpr double kA1 = 4, kA2 = .1, kA3 = .01, kK1 = 1.5, kK2 = .04, kK3 = .0001;
constexpr double kY0 = 20, kTmax = 300, kPi = 3.1416, kStep = 1, kG = 9.806001, kD = .15;

double area(double y) { return kA1 + kA2 * y + kA3 * y * y; }
double outflow(double y, double t) {
  return kPi * kD * kD / 4 * std::sqrt(2 * kG * y / (kK1 + kK2 * t + kK3 * t * t));
}

// The level at kTmax from kY0, marched with `step` in steps of h.
double level_at_end(State (*step)(const Rates&, double, const State&, double), double h) {
  Rates fall = [](double t, const State& y) { return State{-outflow(y[0], t) / area(y[0])}; };
  State y{kY0};
  long steps = std::lround(kTmax / h);
  for (long n = 0; n < steps; ++n) y = step(fall, n * h, y, h);
  return y[0];
}

// The report's table row at T = 300: T, Y, Q, AREA, K.
std::vector<double> last_row(const support::Run& run) {
  for (const std::string& line : support::lines_of(run.out)) {
    if (line.rfind("300.000 ", 0) == 0) return support::numbers_in(line);
  }
  return {};
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::reservoirdrain);
  std::vector<double> row = last_row(run);

  double fine = level_at_end(rk4_step, 0.01);
  double halved = level_at_end(rk4_step, 0.005);
  double heun = level_at_end(heun_step, kStep);
  double q = outflow(fine, kTmax), q_heun = outflow(heun, kTmax);

  // Single roundoff. Each of the 300 steps stores the level: half a unit of
  // it, within one single_ulp of the initial level; the increments' own
  // stores and the rounded argument of the second rate add about 1e-9 m.
  // An error in the level grows by exp of the integral of -dR/dy, which is
  // A(y0)/A(y) sqrt(y/y0) since dR/dy = R (1/(2y) - A'/A). The rounded data
  // and C change every rate by a few 2^-24 relative: 8 single_ulp of the drop.
  const double steps = kTmax / kStep;
  double growth = std::max(1.0, area(kY0) / area(fine) * std::sqrt(fine / kY0));
  double roundoff = steps * single_ulp(kY0) * growth + 8 * single_ulp(kY0 - fine);
  // dQ/dy = Q/(2y) carries the level's roundoff into the outflow, whose own
  // rate, area and product are stored: 4 single_ulp more.
  double q_roundoff = roundoff * q / (2 * fine) + 4 * single_ulp(q);

  Row level;
  level.program = "reservoirdrain";
  level.quantity = "level Y at T = 300 s (m)";
  level.printed = row.at(1);
  level.accurate = fine;
  level.tolerance = std::fabs(heun - fine) + std::fabs(halved - fine) + roundoff + half_unit_decimals(3);
  level.reason = "Heun's method at 1 s steps (error of order dt^2) ends " + shown(std::fabs(heun - fine), "%.1e") +
                 (heun < fine ? " m low" : " m high") + "; the table prints 3 decimals";
  level.why =
      "Heun at 1 s in double minus RK4 at 0.01 s, the RK4 step-halving change, 300 steps x 1 single_ulp of the "
      "level x its growth " + shown(growth, "%.3f") + " plus 8 single_ulp of the drop, half a unit of the 3rd decimal";

  Row flow;
  flow.program = "reservoirdrain";
  flow.quantity = "outflow Q at T = 300 s (m^3/s)";
  flow.printed = row.at(2);
  flow.accurate = q;
  flow.tolerance = std::fabs(q_heun - q) + q_roundoff + half_unit_decimals(3);
  flow.reason = "the outflow at Heun's level is " + shown(std::fabs(q_heun - q), "%.0e") +
                (q_heun < q ? " m^3/s low" : " m^3/s high") + "; the table prints only 3 decimals";
  flow.why =
      "Q of the Heun level minus Q of the RK4 level, the level's roundoff times dQ/dy = Q/(2y) plus 4 "
      "single_ulp, half a unit of the 3rd decimal";
  return {level, flow};
}

}  // namespace

ACCURACY_ROWS(reservoirdrain, rows);

}  // namespace accuracy
