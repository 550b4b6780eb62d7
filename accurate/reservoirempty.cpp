// reservoirempty: the time for the head to fall to 20, by RK4 with its step
// halved until it settles, beside Heun at 5 s in double.
#include "accurate/reservoirempty.h"

#include <cmath>

namespace accurate {

double EmptyingReservoir::c3() const { return 1 / (2 * G) + (HF - V0 * V0 / (2 * G)) / (V0 * V0); }

Rates EmptyingReservoir::rates() const {
  const double c = c3(), g = G, l = L;
  return [c, g, l](double, const State& s) { return State{kRatio * s[1], (s[0] - c * s[1] * s[1]) * g / l}; };
}

double EmptyingReservoir::relaxation_time() const { return L / (2 * G * c3() * V0); }

std::optional<double> EmptyingReservoir::rk4_time(double h, long max_steps) const {
  Rates f = rates();
  State s{H, V0};
  // At most max_steps steps, then one root find.
  for (long n = 0; n < max_steps; ++n) {
    State next = rk4_step(f, n * h, s, h);
    if (!std::isfinite(next[0]) || !std::isfinite(next[1])) return std::nullopt;
    if (next[0] < kEnd) {
      if (s[0] < kEnd) return std::nullopt;  // the start is already below: no crossing
      double tau = find_root([&](double t) { return rk4_step(f, n * h, s, t)[0] - kEnd; }, 0, h);
      return n * h + tau;
    }
    s = next;
  }
  return std::nullopt;
}

std::optional<double> EmptyingReservoir::heun_time(long max_steps) const {
  Rates f = rates();
  State s{H, V0};
  double t = 0, before = 0;
  // At most max_steps steps.
  for (long n = 0; n < max_steps; ++n) {
    before = s[0];
    s = heun_step(f, t, s, kStep);
    t += kStep;
    if (!std::isfinite(s[0])) return std::nullopt;
    if (s[0] < kEnd) return t - (kEnd - s[0]) / (before - s[0]) * kStep;
  }
  return std::nullopt;
}

State EmptyingReservoir::rk4_state(double t, double h, long max_steps) const {
  if (!(t >= 0 && h > 0 && t / h <= static_cast<double>(max_steps))) return State{std::nan(""), std::nan("")};
  // Whole steps of h and a last part of a step that ends exactly at t.
  return march(rk4_step, rates(), 0, State{H, V0}, t, h);
}

namespace {

EmptyingReservoir of(const RunView& run) {
  return {run.single("V0"), run.single("H"), run.single("HF"), run.single("G"), run.single("L")};
}

}  // namespace

std::vector<Row> reservoirempty(const RunView& run) {
  const Result* printed = run.result("T");
  if (printed == nullptr) return {};
  const EmptyingReservoir r = of(run);
  const char* quantity = "time T for the head to fall to 20";
  auto none = [&](const std::string& why) {
    return std::vector<Row>{row(*printed, quantity, std::nullopt, 0, why)};
  };

  if (!(r.H > EmptyingReservoir::kEnd))
    return none("the head " + shown(r.H, "%g") + " starts at or below the end head 20: it never falls to 20");
  if (!(r.V0 > 0 && r.G > 0 && r.L > 0 && r.HF > 0))
    return none("the velocity, gravity, pipe length and driving head must be positive for the head to fall");

  // RK4 at a step well inside the water column's relaxation time and the
  // time the head takes to fall; halved until two results agree to well
  // below the printed digits.
  double tau = r.relaxation_time();
  double fall = (r.H - EmptyingReservoir::kEnd) / (-EmptyingReservoir::kRatio * r.V0);
  double h = std::min({1.0, tau / 20, fall / 20});
  const double digits = printed->half_unit();
  // The velocity never exceeds V0 or the steady velocity at the start head,
  // V0 sqrt(H/HF): a fall that takes longer than 4e6 of the finer steps even
  // at that speed is not marched.
  const long kSteps = 4'000'000;
  double shortest = fall / std::max(1.0, std::sqrt(r.H / r.HF));
  auto beyond = [&](double step) {
    return none("the head takes at least " + shown(shortest, "%.3g") + " s to fall to 20, more than 4e6 RK4 steps of " +
                shown(step, "%.2g") + " s, which the water column's relaxation time " + shown(tau, "%.2g") +
                " s allows");
  };
  if (shortest / (h / 2) > static_cast<double>(kSteps)) return beyond(h / 2);
  std::optional<double> coarse = r.rk4_time(h, kSteps), fine = r.rk4_time(h / 2, kSteps);
  // RK4 is fourth order: the finer result is off by about a fifteenth of
  // the difference. At most 14 halvings of the step.
  for (int halvings = 0; coarse && fine && std::fabs(*fine - *coarse) / 15 > 1e-3 * digits * fineness() && halvings < 14; ++halvings) {
    h /= 2;
    coarse = fine;
    fine = r.rk4_time(h / 2, kSteps);
  }
  // The head always falls to 20 in the end: what stopped is the march.
  if (!coarse || !fine) return beyond(coarse ? h / 2 : h);
  double accurate = *fine;
  std::optional<double> heun = r.heun_time();

  // Single roundoff, as the program stores it: each step stores H (within
  // one single_ulp of H0, one more for the velocity's stores carried into
  // the head), turned into time by the rate of fall 0.01 v at the end; the
  // rounded data and constants scale the march, and T is stored: 8
  // single_ulp of it.
  const double steps = std::ceil(accurate / EmptyingReservoir::kStep);
  double fall_rate = -EmptyingReservoir::kRatio * r.rk4_state(accurate, h)[1];
  double roundoff = 8 * single_ulp(accurate);
  if (fall_rate > 0) roundoff += steps * 2 * single_ulp(r.H) / fall_rate;
  double allowed = std::fabs(*fine - *coarse) + roundoff + digits;

  std::string reason;
  double ratio = EmptyingReservoir::kStep / tau;
  // Heun damps a velocity disturbance by 1 - z + z^2/2 a step, z = dt over
  // the relaxation time: past z = 1.5 that factor is far from exp(-z), and
  // Heun's bias no longer measures a method that follows the physics.
  if (ratio > 1.5) {
    reason = "the fixed 5 s step is " + shown(ratio, "%.2g") +
             " times (above 1.5) the water column's relaxation time L V0/(2 G HF) = " + shown(tau, "%.3g") +
             " s: Heun cannot follow the velocity";
    if (heun)
      reason += " (" + shown(std::fabs(*heun - accurate), "%.3g") + (*heun > accurate ? " s late)" : " s early)");
  } else if (!heun) {
    reason = "Heun at 5 s steps does not bring the head to 20";
  } else {
    allowed += std::fabs(*heun - accurate);
    reason = "Heun's method at 5 s steps (error of order dt^2) and a straight line across the last step: " +
             shown(std::fabs(*heun - accurate), "%.3f") + (*heun > accurate ? " s late" : " s early") +
             "; 2 decimals printed";
  }
  return {row(*printed, quantity, accurate, allowed, reason)};
}

std::vector<std::string> reservoirempty_data(const RunView& record) {
  std::vector<std::string> warnings;
  const EmptyingReservoir r = of(record);
  if (r.H <= EmptyingReservoir::kEnd)
    warnings.push_back("H = " + shown(r.H, "%g") + ": the head starts at or below the end head 20");
  if (r.V0 <= 0) warnings.push_back("V0 = " + shown(r.V0, "%g") + ": no flow out of the reservoir");
  if (r.L <= 0) warnings.push_back("L = " + shown(r.L, "%g") + ": the pipe has no length");
  if (r.G <= 0)
    warnings.push_back("G = " + shown(r.G, "%g") + ": gravity must be positive");
  else if (r.HF < r.V0 * r.V0 / (2 * r.G))
    warnings.push_back("HF = " + shown(r.HF, "%g") + ": below the velocity head " +
                       shown(r.V0 * r.V0 / (2 * r.G), "%.4g") + " of V0, a negative pipe loss");
  return warnings;
}

}  // namespace accurate
