// gatemoment: the balancing level of the closed-form moment, in double.
#include "accurate/gatemoment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace accurate {

Gate Gate::of(const RunView& run) {
  double ii = run.single("II");
  return {run.single("R"), run.single("ZO"), run.single("GAM"), run.single("B"), run.single("W"),
          std::isfinite(ii) && std::fabs(ii) < 1e9 ? static_cast<int>(ii) : 0};
}

double Gate::strip(double th, double t) const {
  double u = std::cos(th);
  return (zr() + u) * (u - std::cos(t)) * (1 - u * u) * k();
}

// The integral of the strips over 0..t:
// K ((ZR - cos t) sin^3 t/3 - ZR cos t (t/2 - sin 2t/4) + t/8 - sin 4t/32).
double Gate::moment(double t) const {
  double ct = std::cos(t), st = std::sin(t), z = zr();
  // Near the bottom the closed form's terms, of order t, cancel to a moment
  // of order t^5: there the integral itself, with cos th - cos t written
  // as a product of sines, which keeps its digits.
  if (std::fabs(t) < 0.01) {
    auto strip_at = [&](double th) {
      double s = std::sin(th);
      return (z + std::cos(th)) * 2 * std::sin((t + th) / 2) * std::sin((t - th) / 2) * s * s;
    };
    double size = (std::fabs(z) + 1) * std::pow(std::fabs(t), 5);
    return t == 0 ? 0 : k() * integrate(strip_at, 0, t, size > 0 ? 1e-13 * size : 1e-300);
  }
  return k() * ((z - ct) * st * st * st / 3 - z * ct * (t / 2 - std::sin(2 * t) / 4) + t / 8 - std::sin(4 * t) / 32);
}

// K sin t times the integral of (ZR + cos th) sin^2 th over 0..t.
double Gate::moment_slope(double t) const {
  double z = zr();
  return k() * std::sin(t) * (z * (t / 2 - std::sin(2 * t) / 4) + std::pow(std::sin(t), 3) / 3);
}

double Gate::trapezoid_moment(double t) const {
  double h = t / II, fp = 0, mh = 0;
  // strip(j h, t), with cos t taken once.
  const double ct = std::cos(t);
  // II strips, as the program sums them.
  for (int j = 1; j <= II; ++j) {
    double u = std::cos(j * h);
    double fj = (zr() + u) * (u - ct) * (1 - u * u) * k();
    mh = (fp + fj) * 0.5 * h + mh;
    fp = fj;
  }
  return mh;
}

double Gate::single_noise(double t) const {
  // Each strip's factors (u - cos t) and (1 - u^2) are differences of
  // numbers near 1, rounded in single to 2^-24 of 1 however small the
  // difference: 2 and 3 such roundings, and their product's.
  const double eps = std::ldexp(1.0, -24), h = t / II, ct = std::cos(t);
  double sum = 0;
  // II strips, as the program sums them.
  for (int j = 1; j <= II; ++j) {
    double u = std::cos(j * h);
    sum += std::fabs((zr() + u) * k()) * (2 * std::fabs(1 - u * u) + 3 * std::fabs(u - ct) + 6 * eps);
  }
  return eps * std::fabs(h) * sum;
}

std::optional<double> Gate::first_balance(double (Gate::*m)(double) const) const {
  // A hinge below the centre can make the moment rise and fall again: the
  // gate opens at the first level that reaches B W, found on 64 steps of
  // the half turn and then refined.
  auto excess = [&](double t) { return (this->*m)(t) - balance(); };
  const int steps = 64;
  double lo = 0, f_lo = excess(0);
  if (f_lo >= 0) return 0.0;
  // The 64 steps once each, then one root find.
  for (int i = 1; i <= steps; ++i) {
    double hi = std::numbers::pi * i / steps, f_hi = excess(hi);
    if (!std::isfinite(f_hi)) return std::nullopt;
    if (f_hi >= 0) return find_root(excess, lo, hi);
    lo = hi;
  }
  return std::nullopt;
}

std::vector<Row> gatemoment(const RunView& run) {
  const Result* thetao = run.result("THETAO");
  const Result* depth_printed = run.result("DEPTH");
  // The last printed row of each, the result of the last pass.
  const Result *tu = run.last_result("TU"), *tl = run.last_result("TL"), *mh_printed = run.last_result("MH");
  if (!thetao || !depth_printed || !tu || !tl || !mh_printed) return {};
  const Gate gate = Gate::of(run);
  const double balance = gate.balance();
  const double last_width = Gate::kTop / 131072;  // the bracket after 17 halvings
  const double to_degrees = 180 / std::numbers::pi, program_degrees = 180 / Gate::kTop;
  const char* angle_quantity = "balancing angle THETAO";
  const char* depth_quantity = "water depth DEPTH";
  std::vector<Row> rows;

  if (!(gate.R > 0 && gate.GAM > 0 && gate.II >= 1 && balance >= 0 && std::isfinite(gate.k()))) {
    std::string why = "no balancing level: the radius, specific weight and steps must be positive, B W not negative";
    rows.push_back(row(*thetao, angle_quantity, std::nullopt, 0, why));
    rows.push_back(row(*depth_printed, depth_quantity, std::nullopt, 0, why));
  } else if (std::optional<double> theta = gate.first_balance(&Gate::moment)) {
    // The trapezoid's own root, and the moment's roundings (II sums and
    // about 15 more) over its slope, bound how far the program's root moves.
    std::optional<double> theta_trapezoid = gate.first_balance(&Gate::trapezoid_moment);
    double root_bias = theta_trapezoid ? std::fabs(*theta_trapezoid - *theta) : Gate::kTop;
    double slope = gate.moment_slope(*theta);
    double rounding = (gate.II + 15) * single_ulp(balance);
    double root_rounding = slope > 0 ? std::min(rounding / slope, Gate::kTop) : Gate::kTop;
    // A gate that balances at its bottom (B W = 0): the moment has no slope
    // there, and the program's bisection follows its own rounding noise up
    // to the angle where the moment outgrows it: 60 halvings of [theta, pi].
    if (!(slope > 0) && balance == 0) {
      double lo = *theta, hi = std::numbers::pi;
      // 60 halvings.
      for (int k = 0; k < 60; ++k) {
        double mid = (lo + hi) / 2;
        (gate.moment(mid) <= gate.single_noise(mid) ? lo : hi) = mid;
      }
      root_rounding = hi - *theta;
    }
    double allowed = (root_bias + last_width / 2 + root_rounding) * program_degrees +
                     *theta * std::fabs(program_degrees - to_degrees) + single_ulp(thetao->printed_value()) +
                     thetao->half_unit();
    rows.push_back(row(*thetao, angle_quantity, *theta * to_degrees, allowed,
                       "17 halvings of [0, 3.1416] leave a bracket of " + shown(last_width, "%.1e") + " rad; the " +
                           std::to_string(gate.II) + "-step trapezoidal moment puts the root " +
                           (theta_trapezoid ? shown((*theta_trapezoid - *theta) * to_degrees, "%.4f")
                                            : std::string("out of reach,")) +
                           " degrees high, 180/3.1416 for 180/pi takes " +
                           shown(*theta * (to_degrees - program_degrees), "%.4f") + " off; 2 printed decimals"));
    double depth = gate.depth(*theta);
    // How far the depth moves when the angle moves by up to d either way:
    // R (1 - cos) rises over [0, pi], so the larger of its two chords from
    // the balancing angle (its slope R sin alone misses the curvature).
    auto depth_move = [&](double d) {
      double lo = std::max(*theta - d, 0.0), hi = std::min(*theta + d, std::numbers::pi);
      return std::max(gate.depth(hi) - depth, depth - gate.depth(lo));
    };
    double depth_allowed =
        depth_move(root_bias + last_width + root_rounding) + single_ulp(depth) + depth_printed->half_unit();
    rows.push_back(row(*depth_printed, depth_quantity, depth, depth_allowed,
                       "R (1 - cos) of the last trial angle, within one last bracket of the trapezoid's root: about " +
                           shown(depth_move(root_bias + last_width), "%.0e") + " " + run.unit("m or ft") + "; 4 printed decimals"));
  } else {
    // The gate fully under water, the surface S R above its centre: the
    // moment K (ZR S pi/2 + pi/8) grows with S only for a hinge above the centre.
    double slope = gate.k() * gate.zr() * std::numbers::pi / 2;
    double s = slope > 0 ? (balance - gate.k() * std::numbers::pi / 8) / slope : -1;
    std::string top = shown(2 * gate.R, "%g");
    if (s > 1) {
      double depth = gate.R * (1 + s);
      std::string why = "the balancing level " + shown(depth, "%.6g") + " " + run.unit("m or ft") + " lies above the gate's top " +
                        top + " " + run.unit("m or ft") + ", beyond the bracket [0, 3.1416] of wetted angles";
      rows.push_back(row(*thetao, angle_quantity, std::nullopt, 0, why));
      rows.push_back(row(*depth_printed, depth_quantity, depth, single_ulp(depth) + depth_printed->half_unit(), why));
    } else {
      std::string why = "no water level opens the gate: the moment of the full gate stays below B W = " +
                        shown(balance, "%g") + " however high the water stands";
      rows.push_back(row(*thetao, angle_quantity, std::nullopt, 0, why));
      rows.push_back(row(*depth_printed, depth_quantity, std::nullopt, 0, why));
    }
  }

  // The moment at the program's last trial angle, the midpoint of the last
  // printed bracket, formed in single as the program forms it.
  float trial_single = (static_cast<float>(tl->value) + static_cast<float>(tu->value)) * 0.5f;
  double trial = trial_single;
  if (gate.II >= 1 && std::isfinite(gate.k())) {
    double accurate = gate.moment(trial);
    double bias = gate.trapezoid_moment(trial) - accurate;
    const double noise = gate.single_noise(trial);
    double allowed = std::fabs(bias) + (gate.II + 15) * single_ulp(std::fabs(mh_printed->printed_value())) +
                     noise + mh_printed->half_unit();
    std::string reason = std::to_string(gate.II) + "-step trapezoidal rule in the angle: " +
                         shown(accurate != 0 ? std::fabs(100 * bias / accurate) : 0, "%.4f") + "% " +
                         (bias > 0 ? "high" : "low") + ", an error of order h^2";
    // A moment within its own rounding noise (a gate balancing near its
    // bottom) has no relative size.
    if (std::fabs(accurate) <= noise)
      reason = "the moment " + shown(accurate, "%.2g") + " at the last trial angle lies within the " +
               shown(noise, "%.2g") + " that single precision rounds the strips to: no digit of it is meaningful";
    Row moment = row(*mh_printed, "moment MH at the last trial angle", accurate, allowed, reason);
    moment.noise = noise;
    rows.push_back(moment);
  } else {
    rows.push_back(row(*mh_printed, "moment MH at the last trial angle", gate.moment(trial),
                       mh_printed->half_unit(),
                       "II = " + std::to_string(gate.II) + " takes no integration step: every moment is the empty sum"));
  }
  return rows;
}

std::vector<std::string> gatemoment_data(const RunView& record) {
  std::vector<std::string> warnings;
  double R = record.decimal("R"), GAM = record.decimal("GAM"), B = record.decimal("B"), W = record.decimal("W"),
         II = record.decimal("II");
  // A NaN (an item that is not a number) fails none of these tests.
  if (R <= 0) warnings.push_back("R = " + shown(R, "%g") + ": the gate has no radius");
  if (GAM <= 0) warnings.push_back("GAM = " + shown(GAM, "%g") + ": water without weight presses on nothing");
  if (B < 0) warnings.push_back("B = " + shown(B, "%g") + ": a negative lever arm pushes the gate open");
  if (W < 0) warnings.push_back("W = " + shown(W, "%g") + ": a negative weight pushes the gate open");
  if (II < 1) warnings.push_back("II = " + shown(II, "%g") + ": no integration steps, every moment is 0");
  return warnings;
}

}  // namespace accurate
