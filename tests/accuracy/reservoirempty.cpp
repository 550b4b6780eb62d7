// reservoirempty: the time for the head to fall to 20, with
// (L/g) dv/dt = h - (1/(2g) + C1) v^2 and dh/dt = -0.01 v, by RK4 at 0.01 s
// (checked against 0.005 s), the crossing of 20 found by a root of the RK4
// step within the last step. Beside it, the program's own method (Heun at
// 5 s, the last step taken as linear) run in double.
#include <cmath>
#include <string>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/reservoirempty.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

using Reservoir = accurate::EmptyingReservoir;

std::vector<Row> rows(const Report& report) {
  std::size_t last = report.lines().size() - 1;
  const Printed printed = report.number(last, 0, report.lines()[last].find('=') + 1);
  models::Items items(support::data_of(programs::reservoirempty));
  const Reservoir r{items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};

  double accurate = r.rk4_time(0.01).value();
  double halved = r.rk4_time(0.005).value();
  double heun = r.heun_time().value();

  // The straight line alone: the accurate heads at the ends of the 5 s step
  // that crosses 20, joined by a line.
  const double step = Reservoir::kStep, end = Reservoir::kEnd;
  double start = std::floor(accurate / step) * step;
  accurate::State a = r.rk4_state(start), b = r.rk4_state(start + step);
  double line_only = start + step - (end - b[0]) / (a[0] - b[0]) * step;

  // Single roundoff. Each step stores H: half a unit of it, within one
  // single_ulp of H0; one more covers the velocity's stores carried into the
  // head (0.05 of the velocity's error a step) and the increments' stores.
  // A head error becomes a time error through the rate of fall 0.01 v at
  // the end. The rounded data, C1, C2, C3 and -0.01 scale the march by a
  // few 2^-24, and the time is stored: 8 single_ulp of it.
  const long steps = std::lround(std::ceil(accurate / step));
  double fall_rate = -Reservoir::kRatio * r.rk4_state(accurate)[1];
  double roundoff = steps * 2 * single_ulp(r.H) / fall_rate + 8 * single_ulp(accurate);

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
