// gatemoment: the angle at which the accurately integrated pressure moment
// about the hinge equals B W, solved to 1e-12, the depth that follows from
// it, and the moment at the program's last trial angle; beside them the
// program's 40-step trapezoid run in double, which measures its bias.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The built-in gate: radius, hinge height above the centre, specific weight,
// lever arm and weight, integration steps.
constexpr double kR = .5, kZO = .65, kGAM = 9806, kB = .5, kW = 5000;
constexpr int kII = 40;
constexpr double kTop = 3.1416;               // the program's bracket top and its pi for degrees
constexpr double kLastWidth = kTop / 131072;  // the bracket after 17 halvings
constexpr double kK = kR * kR * kR * kR * 2 * kGAM, kZR = kZO / kR, kMoment = kB * kW;

// Moment per unit angle of the strip at angle th from the lowest point, the
// water standing to the angle t: lever arm R (ZR + cos th), depth
// R (cos th - cos t), area 2 R^2 sin^2 th.
double strip(double th, double t) {
  double u = std::cos(th);
  return (kZR + u) * (u - std::cos(t)) * (1 - u * u) * kK;
}

double moment(double t) {
  return integrate([&](double th) { return strip(th, t); }, 0, t, 1e-11);
}

// d moment/dt: the strip vanishes at th = t, so only the depth term moves.
double moment_slope(double t) {
  auto lever_area = [](double th) { return (kZR + std::cos(th)) * std::pow(std::sin(th), 2); };
  return kK * std::sin(t) * integrate(lever_area, 0, t);
}

// The program's rule in double: II trapezoids in the angle from 0 to t.
double trapezoid_moment(double t) {
  double h = t / kII, fp = 0, mh = 0;
  for (int j = 1; j <= kII; ++j) {
    double fj = strip(j * h, t);
    mh = (fp + fj) * 0.5 * h + mh;
    fp = fj;
  }
  return mh;
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::gatemoment);
  std::vector<std::string> lines = support::lines_of(run.out);
  std::vector<double> last = support::numbers_in(lines.at(22));    // ITER 16, TU, TL, MH
  std::vector<double> result = support::numbers_in(lines.at(24));  // DEPTH, MOMENT, THETAO

  double theta = find_root([](double t) { return moment(t) - kMoment; }, 1, 3);
  double theta_trapezoid = find_root([](double t) { return trapezoid_moment(t) - kMoment; }, 1, 3);
  double root_bias = std::fabs(theta_trapezoid - theta);
  double slope = moment_slope(theta);
  // The program's moments carry 40 single roundings of the running sum MH and
  // about 15 more through ZR, the cosines CT and CJ, the angles TJ and DTH and
  // the stored integrand; this moves its root by that over the slope.
  const auto moment_rounding = [](double m) { return (kII + 15) * single_ulp(m); };
  double root_rounding = moment_rounding(kMoment) / slope;

  const double to_degrees = 180 / std::numbers::pi, program_degrees = 180 / kTop;
  char reason[256];

  Row angle;
  angle.program = "gatemoment";
  angle.quantity = "balancing angle THETAO, degrees";
  angle.printed = result.at(2);
  angle.accurate = theta * to_degrees;
  angle.tolerance = (root_bias + kLastWidth / 2 + root_rounding) * program_degrees +
                    theta * std::fabs(program_degrees - to_degrees) + single_ulp(angle.printed) + half_unit_decimals(2);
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
  depth.printed = result.at(0);
  depth.accurate = kR * (1 - std::cos(theta));
  depth.tolerance = kR * std::sin(theta) * (root_bias + kLastWidth + root_rounding) + single_ulp(depth.accurate) +
                    half_unit_decimals(4);
  std::snprintf(reason, sizeof reason,
                "R (1 - cos) of the last trial angle, within one last bracket of the trapezoid's root: about "
                "%.0e m; 4 printed decimals",
                kR * std::sin(theta) * (root_bias + kLastWidth));
  depth.reason = reason;
  depth.why =
      "R sin(theta) times (the trapezoid's root bias, the whole last bracket, the root's rounding); one "
      "single rounding; half a unit of the 4th decimal";

  // The last trial angle from the printed bracket: each end carries half a
  // unit of its 7th digit, and the stored midpoint one more rounding.
  double trial = (last.at(1) + last.at(2)) / 2;
  double trial_error = std::max(half_unit_free(last.at(1)), half_unit_free(last.at(2))) + single_ulp(trial);
  Row mh;
  mh.program = "gatemoment";
  mh.quantity = "moment MH at the last trial angle, N m";
  mh.printed = last.at(3);
  mh.accurate = moment(trial);
  double moment_bias = trapezoid_moment(trial) - mh.accurate;
  mh.tolerance = std::fabs(moment_bias) + moment_rounding(mh.printed) + moment_slope(trial) * trial_error +
                 half_unit_free(mh.printed);
  std::snprintf(reason, sizeof reason, "40-step trapezoidal rule in the angle: %.4f%% low, an error of order h^2",
                -100 * moment_bias / mh.accurate);
  mh.reason = reason;
  mh.why =
      "the 40-step trapezoid's bias at the trial angle (same rule in double less the quadrature); 55 single "
      "roundings of the moment; the slope times the trial angle's uncertainty from its printed ends; half a "
      "unit of the 7th printed digit";

  return {angle, depth, mh};
}

}  // namespace

ACCURACY_ROWS(gatemoment, rows);

}  // namespace accuracy
