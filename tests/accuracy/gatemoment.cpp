// gatemoment: the angle at which the pressure moment about the hinge, in
// closed form, equals B W, solved to 1e-12, the depth that follows from
// it, and the moment at the program's last trial angle; beside them the
// program's 40-step trapezoid run in double, which measures its bias.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "accurate/gatemoment.h"
#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

using Gate = accurate::Gate;
constexpr double kLastWidth = Gate::kTop / 131072;  // the bracket after 17 halvings

std::vector<Row> rows(const Report& report) {
  // Line 22: ITER 16, TU, TL, MH; line 24: DEPTH, MOMENT, THETAO.
  const double last_tu = report.number(22, 1).value, last_tl = report.number(22, 2).value;
  models::Items items(support::data_of(programs::gatemoment));
  const Gate gate{items.decimal(), items.decimal(), items.decimal(),
                  items.decimal(), items.decimal(), static_cast<int>(items.decimal())};
  const double balance = gate.balance();

  double theta = models::find_root([&](double t) { return gate.moment(t) - balance; }, 1, 3);
  double theta_trapezoid = models::find_root([&](double t) { return gate.trapezoid_moment(t) - balance; }, 1, 3);
  double root_bias = std::fabs(theta_trapezoid - theta);
  double slope = gate.moment_slope(theta);
  // The program's moments carry 40 single roundings of the running sum MH and
  // about 15 more through ZR, the cosines CT and CJ, the angles TJ and DTH and
  // the stored integrand; this moves its root by that over the slope.
  const auto moment_rounding = [&](double m) { return (gate.II + 15) * single_ulp(m); };
  double root_rounding = moment_rounding(balance) / slope;

  const double to_degrees = 180 / std::numbers::pi, program_degrees = 180 / Gate::kTop;
  char reason[256];

  Row angle;
  angle.program = "gatemoment";
  angle.quantity = "balancing angle THETAO, degrees";
  angle.printed = report.number(24, 2);
  angle.accurate = theta * to_degrees;
  angle.tolerance = (root_bias + kLastWidth / 2 + root_rounding) * program_degrees +
                    theta * std::fabs(program_degrees - to_degrees) + single_ulp(angle.printed.value) +
                    half_unit_decimals(2);
  std::snprintf(reason, sizeof reason,
                "17 halvings of [0, 3.1416] leave a bracket of %.1e rad; the 40-step trapezoidal moment puts the "
                "root %.4f degrees high, 180/3.1416 for 180/pi takes %.4f off; 2 printed decimals",
                kLastWidth, (theta_trapezoid - theta) * to_degrees, theta * (to_degrees - program_degrees));
  angle.reason = reason;
  angle.why =
      "the trapezoid's root less the accurate root (both to 1e-12), half the last bracket (THETAO is its "
      "midpoint), the moment's single roundings over its slope, all in the program's degrees 180/3.1416; "
      "the gap between 180/3.1416 and 180/pi; one single rounding; half a unit of the 2nd decimal";

  Row depth;
  depth.program = "gatemoment";
  depth.quantity = "water depth DEPTH, m";
  depth.printed = report.number(24, 0);
  depth.accurate = gate.depth(theta);
  depth.tolerance = gate.R * std::sin(theta) * (root_bias + kLastWidth + root_rounding) + single_ulp(depth.accurate) +
                    half_unit_decimals(4);
  std::snprintf(reason, sizeof reason,
                "R (1 - cos) of the last trial angle, within one last bracket of the trapezoid's root: about "
                "%.0e m; 4 printed decimals",
                gate.R * std::sin(theta) * (root_bias + kLastWidth));
  depth.reason = reason;
  depth.why =
      "R sin(theta) times (the trapezoid's root bias, the whole last bracket, the root's rounding); one "
      "single rounding; half a unit of the 4th decimal";

  // The last trial angle from the printed bracket: each end carries half a
  // unit of its 7th digit, and the stored midpoint one more rounding.
  double trial = (last_tu + last_tl) / 2;
  double trial_error = std::max(half_unit_free(last_tu), half_unit_free(last_tl)) + single_ulp(trial);
  Row mh;
  mh.program = "gatemoment";
  mh.quantity = "moment MH at the last trial angle, N m";
  mh.printed = report.number(22, 3);
  mh.accurate = gate.moment(trial);
  double moment_bias = gate.trapezoid_moment(trial) - mh.accurate;
  mh.tolerance = std::fabs(moment_bias) + moment_rounding(mh.printed.value) + gate.moment_slope(trial) * trial_error +
                 half_unit_free(mh.printed.value);
  std::snprintf(reason, sizeof reason, "40-step trapezoidal rule in the angle: %.4f%% low, an error of order h^2",
                -100 * moment_bias / mh.accurate);
  mh.reason = reason;
  mh.why =
      "the 40-step trapezoid's bias at the trial angle (same rule in double less the closed form); 55 single "
      "roundings of the moment; the slope times the trial angle's uncertainty from its printed ends; half a "
      "unit of the 7th printed digit";

  return {angle, depth, mh};
}

}  // namespace

ACCURACY_ROWS(gatemoment, rows);

}  // namespace accuracy
