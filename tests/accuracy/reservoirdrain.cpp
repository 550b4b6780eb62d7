// reservoirdrain: the level after 300 s of drainage, dy/dt = -Q/A(y) with
// Q = a sqrt(2 g y / K(t)), by RK4 at 0.01 s (checked against 0.005 s),
// beside the same Heun march at the program's 1 s step, run in double.
#include <cmath>
#include <stdexcept>
#include <string>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/reservoirdrain.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

// The report's table row at T = TMAX: T, Y, Q, AREA, K.
std::size_t last_row(const Report& report) {
  for (std::size_t line = 0; line < report.lines().size(); ++line) {
    if (report.lines()[line].rfind("300.000 ", 0) == 0) return line;
  }
  throw std::out_of_range("no row at T = 300");
}

std::vector<Row> rows(const Report& report) {
  std::size_t row = last_row(report);
  models::Items items(support::data_of(programs::reservoirdrain));
  accurate::DrainingReservoir r{};
  for (double* item : {&r.A1, &r.A2, &r.A3, &r.K1, &r.K2, &r.K3, &r.Y, &r.TMAX, &r.PI, &r.H, &r.G, &r.D})
    *item = items.decimal();

  double fine = r.level_at(r.TMAX, accurate::rk4_step, 0.01);
  double halved = r.level_at(r.TMAX, accurate::rk4_step, 0.005);
  double heun = r.level_at(r.TMAX, accurate::heun_step, r.H);
  double q = r.outflow(fine, r.TMAX), q_heun = r.outflow(heun, r.TMAX);

  // Single roundoff. Each of the 300 steps stores the level: half a unit of
  // it, within one single_ulp of the initial level; the increments' own
  // stores and the rounded argument of the second rate add about 1e-9 m.
  // An error in the level grows by exp of the integral of -dR/dy, which is
  // A(y0)/A(y) sqrt(y/y0) since dR/dy = R (1/(2y) - A'/A). The rounded data
  // and C change every rate by a few 2^-24 relative: 8 single_ulp of the drop.
  const double steps = r.TMAX / r.H;
  double growth = std::max(1.0, r.area(r.Y) / r.area(fine) * std::sqrt(fine / r.Y));
  double roundoff = steps * single_ulp(r.Y) * growth + 8 * single_ulp(r.Y - fine);
  // dQ/dy = Q/(2y) carries the level's roundoff into the outflow, whose own
  // rate, area and product are stored: 4 single_ulp more.
  double q_roundoff = roundoff * q / (2 * fine) + 4 * single_ulp(q);

  Row level;
  level.program = "reservoirdrain";
  level.quantity = "level Y at T = 300 s (m)";
  level.printed = report.number(row, 1);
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
  flow.printed = report.number(row, 2);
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
