// sleeveloss: the mean viscous power of the slider, CV v^2 integrated in
// time by adaptive quadrature, in double.
#include "accurate/sleeveloss.h"

#include <cmath>
#include <numbers>

namespace accurate {

Sleeve Sleeve::of(const RunView& run) {
  double n = run.single("N");
  return {run.single("R"),     run.single("RR"),  run.single("D"),
          run.single("L"),     run.single("MU"),  run.single("DELTA"),
          run.single("RPM"),   std::isfinite(n) && std::fabs(n) < 1e9 ? static_cast<int>(n) : 0,
          run.single("PI")};
}

// The rod's span along the axis line; a crank as long as the rod makes it
// 0 at a quarter turn, where rounding must not take it below.
double Sleeve::span(double t) const { return std::sqrt(std::fmax(0.0, R * R - std::pow(RR * std::sin(t), 2))); }

double Sleeve::position(double t) const { return span(t) - RR * std::cos(t); }

double Sleeve::velocity(double t, double om) const {
  double s = std::sin(t), c = std::cos(t), rod = span(t);
  // Where the span is 0 (a crank as long as the rod, at a quarter turn) the
  // velocity jumps from 0 to 2 om RR: the mean of the two sides.
  if (rod == 0) return om * RR * s;
  return om * RR * s * (1 - RR * c / rod);
}

std::vector<double> Sleeve::kinks(double pi) const {
  // The span R^2 - RR^2 sin^2 t reaches 0 only for a crank as long as the
  // rod (a longer one has no motion), at the true quarter turn.
  const double quarter = std::numbers::pi / 2;
  if (std::fabs(RR) == R && quarter > 0 && quarter < pi) return {quarter};
  return {};
}

double Sleeve::mean_power(double pi) const {
  double om = omega(pi), cv = shear(pi);
  // To 1e-11 of the energy of a harmonic slider, CV (om RR)^2 pi / (2 om);
  // a sleeve without shear or crank has a zero integrand.
  double scale = std::fabs(cv * om * RR * RR * pi / 2);
  // Over each stretch between the points where the integrand is not
  // smooth, which a quadrature would step over.
  auto integrand = [&](double t) { return cv * std::pow(velocity(t, om), 2) / om; };
  double energy = 0, from = 0;
  std::vector<double> ends = kinks(pi);
  ends.push_back(pi);
  // Each stretch once: at most two.
  for (double to : ends) {
    energy += integrate(integrand, from, to, scale > 0 ? 1e-11 * scale / static_cast<double>(ends.size()) : 1e-300);
    from = to;
  }
  return energy / (pi / om);
}

double Sleeve::trapezoid_power(double pi) const {
  double om = omega(pi), cv = shear(pi), energy = 0;
  // N angle steps, as the program takes them.
  for (int i = 1; i <= N; ++i) {
    double a = (i - 1) * pi / N, b = i * pi / N;
    energy += (cv * velocity(b, om) + cv * velocity(a, om)) * (position(b) - position(a)) * 0.5;
  }
  return energy / (pi / om);
}

std::vector<Row> sleeveloss(const RunView& run) {
  const Result* printed = run.result("POWER");
  if (printed == nullptr) return {};
  const Sleeve s = Sleeve::of(run);
  const char* quantity = "mean power POWER";
  if (!(s.PI > 0 && s.R > 0 && std::fabs(s.RR) <= s.R && s.DELTA != 0 && s.RPM != 0))
    return {row(*printed, quantity, std::nullopt, 0,
                "no motion to integrate: the rod, pi, film and crank speed must be positive, the crank no longer "
                "than the rod")};

  // The program's world: pi is the data's for the crank speed, the sliding
  // area and the time, and its angles run from 0 to that pi.
  double accurate = 0;
  try {
    accurate = s.mean_power(s.PI);
  } catch (const NoAnswer& e) {
    return {row(*printed, quantity, std::nullopt, 0, e.what())};  // an integrand the quadrature cannot resolve
  }
  if (!std::isfinite(accurate))
    return {row(*printed, quantity, std::nullopt, 0, "the data give no finite power")};
  if (s.N < 1)
    return {row(*printed, quantity, accurate, printed->half_unit(),
                "N = " + std::to_string(s.N) + " takes no angle step: the power printed is the empty sum")};
  double bias = s.trapezoid_power(s.PI) - accurate;
  // N single roundings of the running sum E and about 20 more through the
  // stored data, OM, CV, T, VP, FA and POWER; the positions, stored near
  // R, enter through their differences: the sum telescopes to the force's
  // steps times the positions, about 4 roundings of R + RR relative to RR.
  double positions = s.RR != 0 ? 4 * single_ulp(s.R + std::fabs(s.RR)) / std::fabs(s.RR) * std::fabs(accurate) : 0;
  double allowed = std::fabs(bias) + (s.N + 20) * single_ulp(std::fabs(accurate)) + positions + printed->half_unit();
  const double off = accurate != 0 ? -100 * bias / accurate : 0;
  const std::string error = shown(std::fabs(off), "%.2f") + (off >= 0 ? "% low" : "% high");
  std::string reason;
  if (s.N == 1) {
    // Both ends of the one step are dead centres, where the velocity and
    // so the force vanish.
    reason = "a 1-step trapezoid of force against displacement takes the force only at the two ends of the half "
             "turn, where the slider stands still: it misses the energy, " + error;
  } else {
    // A harmonic slider, velocity sin(t), gets sin(h)/h of its energy from
    // the rule: 1 - sin(h)/h low, about h^2/6. A crank long beside its rod
    // adds harmonics, and the rule's error grows beyond that.
    const double h = s.PI / s.N;
    reason = shown(s.N, "%.0f") + "-step trapezoid of force against displacement: " + error +
             ", an error of order h^2 for h = pi/" + shown(s.N, "%.0f") + " (a harmonic slider's is 1 - sin(h)/h = " +
             shown(100 * (1 - std::sin(h) / h), "%.2f") + "%)";
  }
  reason += "; with the true pi for " + shown(s.PI, "%g") + " the mean power is " +
            shown(s.mean_power(std::numbers::pi), "%.5f");
  return {row(*printed, quantity, accurate, allowed, reason)};
}

std::vector<std::string> sleeveloss_data(const RunView& record) {
  std::vector<std::string> warnings;
  const Sleeve s = Sleeve::of(record);
  // A NaN (an item that is not a number) fails none of these tests.
  auto positive = [&](double x, const char* name, const char* what) {
    if (x <= 0) warnings.push_back(std::string(name) + " = " + shown(x, "%g") + ": " + what);
  };
  positive(s.R, "R", "the connecting rod has no length");
  positive(s.RR, "RR", "the crank has no radius");
  positive(s.D, "D", "the slider has no diameter");
  positive(s.L, "L", "the slider has no length");
  positive(s.MU, "MU", "the lubricant has no viscosity");
  positive(s.DELTA, "DELTA", "the film has no thickness");
  if (s.R > 0 && s.RR > s.R)
    warnings.push_back("RR = " + shown(s.RR, "%g") + ": the crank is longer than the rod R = " + shown(s.R, "%g"));
  double n = record.decimal("N");
  if (n < 1) warnings.push_back("N = " + shown(n, "%g") + ": no angle steps over the half revolution");
  if (std::fabs(s.PI - std::numbers::pi) > 1e-3 * std::numbers::pi)
    warnings.push_back("PI = " + shown(s.PI, "%g") + ": far from pi, yet it sets the crank speed and the angles");
  return warnings;
}

}  // namespace accurate
