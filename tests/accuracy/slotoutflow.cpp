// slotoutflow: the slot length in closed form. Along the slot the energy
// E0 = H + V^2/(2g) stays fixed, so dv/dx = -k sqrt(2g E0 - v^2) with
// k = CD B/AR, whose solution is v = W sin(asin(VO/W) - k x), W = sqrt(2g E0):
// the velocity is gone at x = asin(VO/W)/k. Beside it, the program's own
// method (Heun at 0.25 ft, the last step taken as linear) run in double.
#include <cmath>
#include <string>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/slotoutflow.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

using Slot = accurate::Slot;

// The line of the report's last table row: HEAD, VELOCITY, X, Q/FT OUT.
std::size_t last_row(const Report& report) {
  std::size_t row = 0;
  for (std::size_t line = 0; line < report.lines().size(); ++line) {
    const std::string& text = report.lines()[line];
    if (support::numbers_in(text).size() == 4 && text.find('=') == std::string::npos) row = line;
  }
  return row;
}

std::vector<Row> rows(const Report& report) {
  std::size_t row = last_row(report);
  const Printed printed_length = report.after("LENGTH OF SLOT=", 0);
  const Slot conduit = Slot::of(support::run(programs::slotoutflow).record);

  double length = conduit.closed_length();
  Slot::March heun = conduit.heun_march().value();
  long steps = heun.steps;
  const double heun_x = static_cast<double>(steps) * conduit.DX, heun_velocity = conduit.heun_velocity(steps);
  // The last row is the last step (60 is a multiple of N = 4): X = 15.
  double v_last = conduit.closed_velocity(report.number(row, 2).value);

  // The straight line alone: the closed-form velocities at the ends of the
  // last step, joined by a line.
  const double dx = conduit.DX;
  double line_only =
      heun_x - dx + conduit.closed_velocity(heun_x - dx) /
                        (conduit.closed_velocity(heun_x - dx) - conduit.closed_velocity(heun_x)) * dx;

  // Single roundoff. Each step stores V: half a unit of it, within one
  // single_ulp of VO; one more covers the head's stores carried into the
  // velocity's fall (d(DV)/dH = C g/sqrt(2 g H), under 0.008 a step) and the
  // increments' stores. A velocity error shifts the point of zero velocity by
  // dx/dv = 1/(k W). The rounded CD, B, G and the stored C scale the whole
  // march by a few 2^-24, and the printed sum is stored: 6 single_ulp of it.
  double v_roundoff = steps * 2 * single_ulp(conduit.VO);
  double dxdv = 1 / (conduit.k() * conduit.w());

  Row slot;
  slot.program = "slotoutflow";
  slot.quantity = "length of slot (ft)";
  slot.printed = printed_length;
  slot.accurate = length;
  slot.tolerance =
      std::fabs(heun.length - length) + v_roundoff * dxdv + 6 * single_ulp(length) + half_unit_free(printed_length.value);
  slot.reason = "Heun at 0.25 ft steps and a straight line across the last step: " +
                shown(std::fabs(heun.length - length), "%.1e") + (heun.length < length ? " ft short" : " ft long") +
                ", the line only " + shown(line_only - length, "%+.0e") + " ft of it";
  slot.why =
      "Heun at 0.25 ft with the linear last step, in double, minus the closed form; " + std::to_string(steps) +
      " steps x 2 single_ulp of VO times dx/dv = 1/(k W); 6 single_ulp of the length; half a unit of the 7th digit";

  Row velocity;
  velocity.program = "slotoutflow";
  velocity.quantity = "velocity V at the last row, X = 15 ft (ft/s)";
  velocity.printed = report.number(row, 1);
  velocity.accurate = v_last;
  velocity.tolerance = std::fabs(heun_velocity - v_last) + v_roundoff + 4 * single_ulp(conduit.VO) + half_unit_decimals(3);
  velocity.reason = "Heun at 0.25 ft steps (error of order dx^2) is " +
                    shown(std::fabs(heun_velocity - v_last), "%.1e") +
                    (heun_velocity < v_last ? " ft/s low" : " ft/s high") + "; the table prints 3 decimals";
  velocity.why =
      "Heun at 0.25 ft in double minus the closed form at X = 15; " + std::to_string(steps) +
      " steps x 2 single_ulp of VO plus 4 for the rounded data and C; half a unit of the 3rd decimal";
  return {slot, velocity};
}

}  // namespace

ACCURACY_ROWS(slotoutflow, rows);

}  // namespace accuracy
