// reservoirdrain: the level and outflow at the end of the march, by RK4 with
// its step halved until it settles, beside Heun at the program's step.
#include "accurate/reservoirdrain.h"

#include <algorithm>
#include <cmath>

namespace accurate {

DrainingReservoir DrainingReservoir::of(const RunView& run) {
  return {run.single("A1"), run.single("A2"), run.single("A3"), run.single("K1"),
          run.single("K2"), run.single("K3"), run.single("Y"),  run.single("TMAX"),
          run.single("PI"), run.single("H"),  run.single("G"),  run.single("D")};
}

double DrainingReservoir::outflow(double y, double t) const {
  // The program squares the outlet area (2 g a^2), so the sign of PI is lost.
  return std::fabs(PI) * D * D / 4 * std::sqrt(2 * G * std::max(y, 0.0) / (K1 + K2 * t + K3 * t * t));
}

Rates DrainingReservoir::fall() const {
  return [this](double time, const State& y) { return State{-outflow(y[0], time) / area(y[0])}; };
}

double DrainingReservoir::level_at(double t, Step step, double h) const {
  if (!(t >= 0 && h > 0 && t / h <= kMaxSteps)) return std::nan("");
  // Whole steps of h and a last part of a step that ends exactly at t.
  return march(step, fall(), 0, State{Y}, t, h)[0];
}

double DrainingReservoir::level_after(long steps, Step step, double h, bool single_clock) const {
  if (!(steps >= 0 && steps <= kMaxSteps)) return std::nan("");
  const Rates f = fall();
  State y{Y};
  float clock = 0;
  const float hf = static_cast<float>(h);
  // Exactly `steps` steps of h, at most kMaxSteps.
  for (long n = 0; n < steps; ++n) {
    y = step(f, single_clock ? static_cast<double>(clock) : static_cast<double>(n) * h, y, h);
    clock = clock + hf;
  }
  return y[0];
}

std::vector<Row> reservoirdrain(const RunView& run) {
  const Result* printed_t = run.result("T");
  const Result* printed_y = run.result("Y");
  const Result* printed_q = run.result("Q");
  if (printed_t == nullptr || printed_y == nullptr || printed_q == nullptr) return {};
  const DrainingReservoir r = DrainingReservoir::of(run);
  // The time the row's steps reach: the program's clock sums them in single.
  const Reached reach = reached(printed_t->value, r.H, "s");
  const double t = reach.drifted ? reach.at : printed_t->value, clock = printed_t->value;
  const std::string at = " at T = " + (reach.drifted ? reach.label : shown(t, "%g") + " s");
  const std::string level_name = "level Y" + at, flow_name = "outflow Q" + at;
  auto none = [&](const std::string& why) {
    return std::vector<Row>{row(*printed_y, level_name, std::nullopt, 0, why),
                            row(*printed_q, flow_name, std::nullopt, 0, why)};
  };
  if (!(r.Y > 0 && r.H > 0 && r.G > 0 && r.D > 0 && t > 0))
    return none("the level, step, gravity, outlet diameter and time must be positive for the level to fall");
  // The two ends of the march.
  for (double time : {0.0, t})
    if (!(r.loss(time) > 0))
      return none("the loss coefficient " + shown(r.loss(time), "%g") + " at T = " + shown(time, "%g") +
                  " s is not positive: no outflow");
  if (!(r.area(r.Y) > 0))
    return none("the surface area " + shown(r.area(r.Y), "%g") + " " + run.unit("m^2 or ft^2") + " at the start is not positive");

  // The time the level takes to fall by its own depth at the start rate.
  double rate0 = r.outflow(r.Y, 0) / r.area(r.Y);
  if (!(rate0 > 0)) {
    const std::string why = "PI = " + shown(r.PI, "%g") + " gives the outlet no area: the level stays at Y = " +
                            shown(r.Y, "%g") + " " + run.unit("m or ft");
    return {row(*printed_y, level_name, r.Y, single_ulp(r.Y) + printed_y->half_unit(), why),
            row(*printed_q, flow_name, 0.0, printed_q->half_unit(), why)};
  }
  double scale = r.Y / rate0;
  // RK4 is fourth order: a start at a hundredth of the time scales, halved
  // as needed, settles in a few thousand steps. Each march ends exactly at
  // the row's time, and none is longer than kMaxSteps.
  const double longest = static_cast<double>(DrainingReservoir::kMaxSteps);
  double h = std::max(std::min({1.0, t / 100, scale / 100}), 2 * t / longest);
  const double digits = printed_y->half_unit();
  double coarse = r.level_at(t, rk4_step, h), fine = r.level_at(t, rk4_step, h / 2);
  // At most 14 halvings, and none that would march more than kMaxSteps.
  for (int halvings = 0; std::fabs(fine - coarse) > 1e-3 * digits * fineness() && halvings < 14 && 4 * t / h <= longest;
       ++halvings) {
    h /= 2;
    coarse = fine;
    fine = r.level_at(t, rk4_step, h / 2);
  }
  if (!std::isfinite(fine) || !(r.area(fine) > 0)) return none("the surface area vanishes as the level falls");
  // The program's own march: its steps of H, at the times they reach; and
  // at the times its clock, summed in single, reads, which K(t) sees.
  const long steps_taken = std::lround(t / r.H);
  double heun = r.level_after(steps_taken, heun_step, r.H);
  double q = r.outflow(fine, t), q_heun = r.outflow(heun, t);
  double heun_clock = reach.drifted ? r.level_after(steps_taken, heun_step, r.H, true) : heun;
  double clock_y = std::fabs(heun_clock - heun);
  double clock_q = reach.drifted ? std::fabs(r.outflow(heun_clock, clock) - q_heun) : 0;
  if (!std::isfinite(clock_y + clock_q)) clock_y = clock_q = 0;

  // Single roundoff, as the program stores it: each step stores the level
  // (one single_ulp of the initial level), grown by A(y0)/A(y) sqrt(y/y0);
  // the rounded data and C scale every rate by a few 2^-24: 8 single_ulp of
  // the drop. dQ/dy = Q/(2y) carries it into the outflow, whose own stores
  // add 4 single_ulp.
  const double steps = t / r.H;
  double growth = fine > 0 ? std::max(1.0, r.area(r.Y) / r.area(fine) * std::sqrt(fine / r.Y)) : 1.0;
  double roundoff = steps * single_ulp(r.Y) * growth + 8 * single_ulp(r.Y - fine);
  double q_roundoff = (fine > 0 ? roundoff * q / (2 * fine) : 0) + 4 * single_ulp(q);
  double level_allowed = std::fabs(fine - coarse) + roundoff + clock_y + digits;
  double flow_allowed = q_roundoff + clock_q + printed_q->half_unit();

  std::string level_reason, flow_reason;
  if (r.H > scale || !std::isfinite(heun)) {
    level_reason = flow_reason = "the step " + shown(r.H, "%g") + " s is longer than the " + shown(scale, "%.3g") +
                                 " s the level takes to fall by its own depth: Heun cannot follow it";
  } else {
    level_allowed += std::fabs(heun - fine);
    flow_allowed += std::fabs(q_heun - q);
    level_reason = "Heun's method at " + shown(r.H, "%g") + " s steps (error of order dt^2) ends " +
                   shown(std::fabs(heun - fine), "%.1e") + " " + run.unit("m or ft") + (heun < fine ? " low" : " high") +
                   "; the table prints 3 decimals";
    flow_reason = "the outflow at Heun's level is " + shown(std::fabs(q_heun - q), "%.0e") +
                  " " + run.unit("m^3/s or ft^3/s") + (q_heun < q ? " low" : " high") + "; the table prints only 3 decimals";
    if (reach.drifted) {
      const std::string late = shown(std::fabs(clock - t), "%.2g") + " s " + (clock < t ? "behind" : "ahead");
      level_reason += "; the clock, " + late + ", moves the level by " + shown(clock_y, "%.0e") + " " + run.unit("m or ft");
      flow_reason += "; the clock, " + late + ", moves it by " + shown(clock_q, "%.0e");
    }
  }
  return {row(*printed_y, level_name, fine, level_allowed, level_reason),
          row(*printed_q, flow_name, q, flow_allowed, flow_reason)};
}

std::vector<std::string> reservoirdrain_data(const RunView& record) {
  std::vector<std::string> warnings;
  const DrainingReservoir r = DrainingReservoir::of(record);
  auto positive = [&](const char* name, double value, const char* what) {
    if (value <= 0) warnings.push_back(std::string(name) + " = " + shown(value, "%g") + ": " + what);
  };
  positive("Y", r.Y, "the reservoir starts empty");
  positive("H", r.H, "the time step must be positive");
  positive("G", r.G, "gravity must be positive");
  positive("D", r.D, "the outlet has no diameter");
  positive("PI", r.PI, "the number pi must be positive (3.1416), or the outlet has no area");
  positive("K1", r.K1, "the loss coefficient at time 0 must be positive");
  positive("TMAX", r.TMAX,
           "the end time is not after the start, so no step is taken and the table holds only the start row");
  // The documented stop: Heun's steps, as the program takes them, until its
  // march would end (the first printed row at or past TMAX, within the
  // step counter's 32767 steps), and a level that one of them takes below 0.
  if (r.Y > 0 && r.H > 0 && r.TMAX > 0 && r.area(r.Y) > 0 && r.K1 > 0) {
    const double c = 2 * r.G * std::pow(r.PI * r.D * r.D / 4, 2);
    auto rate = [&](double y, double t) { return std::sqrt(c / r.loss(t) * y) / r.area(y); };
    const double blocks = std::ceil(r.TMAX / (30 * r.H));
    const long steps = blocks < 1093 ? 30 * static_cast<long>(blocks) : 32767;
    if (blocks * 30 > 32767)
      warnings.push_back("TMAX = " + shown(r.TMAX, "%g") + ", H = " + shown(r.H, "%g") + ": the march needs " +
                         shown(blocks * 30, "%.0f") + " steps, and the step counter N stops the run at step 32768 " +
                         "(Overflow)");
    double y = r.Y;
    // At most 32767 steps, each ending once the level or its predictor goes below 0.
    for (long n = 0; n < steps; ++n) {
      const double t = static_cast<double>(n) * r.H;
      if (!(r.loss(t) > 0 && r.loss(t + r.H) > 0 && r.area(y) > 0)) break;
      const double dy1 = -r.H * rate(y, t), predicted = y + dy1;
      const double next = predicted < 0 ? predicted : y + 0.5 * (dy1 - r.H * rate(predicted, t + r.H));
      if (!std::isfinite(next)) break;
      if (predicted < 0 || next < 0) {
        warnings.push_back("Y = " + shown(r.Y, "%g") + ", H = " + shown(r.H, "%g") + ": the reservoir runs dry at step " +
                           std::to_string(n + 1) + " (T = " + shown(t + r.H, "%g") + " s), before the march ends at " +
                           shown(static_cast<double>(steps) * r.H, "%g") +
                           " s: the run stops there (Illegal function call)");
        break;
      }
      y = next;
    }
  }
  if (r.Y > 0 && r.area(r.Y) <= 0)
    warnings.push_back("A1, A2, A3 = " + shown(r.A1, "%g") + ", " + shown(r.A2, "%g") + ", " + shown(r.A3, "%g") +
                       ": no surface area at the level Y = " + shown(r.Y, "%g"));
  return warnings;
}

}  // namespace accurate
