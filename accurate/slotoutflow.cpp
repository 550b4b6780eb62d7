// slotoutflow: the slot length by RK4 with its step halved until it settles,
// beside Heun at the program's step in double.
#include "accurate/slotoutflow.h"

#include <algorithm>
#include <cmath>

namespace accurate {

Slot Slot::of(const RunView& run) {
  return {run.single("VO"), run.single("HO"), run.single("AR"), run.single("CD"),
          run.single("B"),  run.single("DX"), run.single("G")};
}

Rates Slot::rates() const {
  const double kk = k(), g = G;
  // A head that a partial step takes just below zero has no outflow.
  return [kk, g](double, const State& s) {
    double dv = -kk * std::sqrt(2 * g * std::max(s[1], 0.0));
    return State{dv, -s[0] / g * dv};
  };
}

double Slot::closed_velocity(double x) const { return w() * std::sin(std::asin(VO / w()) - k() * x); }
double Slot::closed_length() const { return std::asin(VO / w()) / k(); }

std::optional<double> Slot::rk4_length(double h, long max_steps) const {
  Rates f = rates();
  State s{VO, HO};
  if (!(VO > 0)) return VO == 0 ? std::optional<double>(0) : std::nullopt;
  // At most max_steps steps, then one root find.
  for (long n = 0; n < max_steps; ++n) {
    State next = rk4_step(f, n * h, s, h);
    if (!std::isfinite(next[0]) || !std::isfinite(next[1])) return std::nullopt;
    if (next[0] <= 0) {
      double part = find_root([&](double dx) { return rk4_step(f, n * h, s, dx)[0]; }, 0, h);
      return n * h + part;
    }
    s = next;
  }
  return std::nullopt;
}

State Slot::rk4_state(double x, double h, long max_steps) const {
  if (!(x >= 0 && h > 0 && x / h <= static_cast<double>(max_steps))) return State{std::nan(""), std::nan("")};
  // Whole steps of h and a last part of a step that ends exactly at x.
  return march(rk4_step, rates(), 0, State{VO, HO}, x, h);
}

std::optional<Slot::March> Slot::heun_march(long max_steps) const {
  Rates f = rates();
  State s{VO, HO};
  double x = 0, before = 0;
  // At most max_steps steps.
  for (long n = 1; n <= max_steps; ++n) {
    before = s[0];
    s = heun_step(f, x, s, DX);
    x += DX;
    if (!std::isfinite(s[0])) return std::nullopt;
    if (s[0] <= 0) return March{x - DX + before / (before - s[0]) * DX, n};
  }
  return std::nullopt;
}

double Slot::heun_velocity(long steps) const {
  Rates f = rates();
  State s{VO, HO};
  // The program's own number of steps.
  for (long n = 0; n < steps; ++n) s = heun_step(f, n * DX, s, DX);
  return s[0];
}

std::vector<Row> slotoutflow(const RunView& run) {
  const Result* printed_length = run.result("LENGTH");
  if (printed_length == nullptr) return {};
  const Result* printed_v = run.result("V");
  const Result* printed_x = run.result("X");
  if (printed_x == nullptr) printed_v = nullptr;
  const Slot s = Slot::of(run);
  const char* length_name = "length of slot";
  // The place the row's steps reach: the program's X sums them in single.
  const Reached reach = printed_x ? reached(printed_x->value, s.DX, run.unit("m or ft")) : Reached{};
  const std::string v_name =
      !printed_x ? ""
      : reach.drifted ? "velocity V at the last row, X = " + reach.label
                      : "velocity V at the last row, X = " + shown(printed_x->printed_value(), "%g") + " " + run.unit("m or ft");
  auto none = [&](const std::string& why) {
    std::vector<Row> rows{row(*printed_length, length_name, std::nullopt, 0, why)};
    if (printed_v) rows.push_back(row(*printed_v, v_name, std::nullopt, 0, why));
    return rows;
  };
  if (!(s.VO >= 0))
    return none("the velocity " + shown(s.VO, "%g") + " " + run.unit("m/s or ft/s") + " runs back up the conduit: no slot lets it out");
  if (!(s.HO > 0 && s.AR > 0 && s.CD > 0 && s.B > 0 && s.DX > 0 && s.G > 0))
    return none("the head, area, discharge coefficient, slot width, step and gravity must be positive for a slot");

  // RK4 at a step well inside the velocity's phase scale 1/k and the length
  // the velocity would take at its first rate of fall; halved until two
  // results agree to well below the printed digits.
  const double kk = s.k(), wv = s.w();
  double first_fall = s.VO > 0 ? s.VO / (kk * std::sqrt(2 * s.G * s.HO)) : 1 / kk;
  double h = std::min({s.DX, 0.01 / kk, first_fall / 100});
  const double digits = printed_length->half_unit();
  std::optional<double> coarse = s.rk4_length(h), fine = s.rk4_length(h / 2);
  // At most 6 halvings of the step.
  for (int halvings = 0; coarse && fine && std::fabs(*fine - *coarse) > 1e-4 * digits * fineness() && halvings < 6; ++halvings) {
    h /= 2;
    coarse = fine;
    fine = s.rk4_length(h / 2);
  }
  if (!coarse || !fine) return none("the velocity does not fall to 0 along the slot");
  const double length = *fine;
  std::optional<Slot::March> heun = s.heun_march();
  const long steps = heun ? heun->steps : std::lround(std::ceil(length / s.DX));

  // Single roundoff. Each step stores V: half a unit of it, within one
  // single_ulp of VO; one more covers the head's stores carried into the
  // velocity's fall and the increments' stores. A velocity error shifts the
  // point of zero velocity by dx/dv = 1/(k W). The rounded data and the
  // stored C scale the whole march by a few 2^-24, and the printed sum is
  // stored: 6 single_ulp of it.
  double v_roundoff = static_cast<double>(steps) * 2 * single_ulp(s.VO);
  double dxdv = 1 / (kk * wv);
  double length_allowed = std::fabs(*fine - *coarse) + v_roundoff * dxdv + 6 * single_ulp(length) + digits;

  std::optional<double> v_accurate;
  double v_allowed = 0, heun_v = 0;
  long row_steps = 0;
  if (printed_v) {
    // The accurate velocity where the row's steps reach, and Heun's after
    // the program's number of steps (its rates do not depend on X, so the
    // program's sum of its steps is no part of its march).
    // The length's step may be tiny beside the velocity's phase scale (a
    // slow start falls to 0 in a short length): the march to X needs no
    // step below a sixteenth of that scale.
    row_steps = std::lround(printed_x->value / s.DX);
    double x = reach.drifted ? reach.at : printed_x->value, hs = std::max(h, std::min(s.DX, 0.01 / kk) / 16);
    v_accurate = s.rk4_state(x, hs / 4)[0];
    heun_v = s.heun_velocity(row_steps);
    v_allowed = std::fabs(s.rk4_state(x, hs / 2)[0] - *v_accurate) + static_cast<double>(row_steps) * 2 *
                    single_ulp(s.VO) + 4 * single_ulp(s.VO) + printed_v->half_unit();
    if (!std::isfinite(*v_accurate + v_allowed)) v_accurate.reset();
  }

  std::string length_reason, v_reason;
  double phase = kk * s.DX;
  // Heun turns the velocity's phase by k DX a step; past 0.5 rad the step
  // no longer follows the sine the velocity falls along.
  if (phase > 0.5 || !heun) {
    length_reason = v_reason = "the step DX = " + shown(s.DX, "%g") + " " + run.unit("m or ft") + " turns the velocity's phase by k DX = " +
                               shown(phase, "%.3g") + " rad (above 0.5): Heun cannot follow the velocity's fall";
    if (heun)
      length_reason += " (" + shown(std::fabs(heun->length - length), "%.3g") +
                       " " + run.unit("m or ft") + (heun->length < length ? " short)" : " long)");
  } else {
    length_allowed += std::fabs(heun->length - length);
    v_allowed += std::fabs(heun_v - v_accurate.value_or(0));
    length_reason = "Heun at " + shown(s.DX, "%g") + " " + run.unit("m or ft") + " steps and a straight line across the last step: " +
                    shown(std::fabs(heun->length - length), "%.1e") +
                    " " + run.unit("m or ft") + (heun->length < length ? " short" : " long") + " of " +
                    shown(length, "%.6g") + " " + run.unit("m or ft");
    if (v_accurate)
      v_reason = "Heun at " + shown(s.DX, "%g") + " " + run.unit("m or ft") + " steps (error of order dx^2) is " +
                 shown(std::fabs(heun_v - *v_accurate), "%.1e") + " " + run.unit("m/s or ft/s") + (heun_v < *v_accurate ? " low" : " high") +
                 "; the table prints 3 decimals";
  }
  if (printed_v && !v_accurate)
    v_reason = "the march to X = " + shown(reach.drifted ? reach.at : printed_x->value, "%g") + " " + run.unit("m or ft") + " takes more than 4e6 steps of RK4";
  std::vector<Row> rows{row(*printed_length, length_name, length, length_allowed, length_reason)};
  if (printed_v) rows.push_back(row(*printed_v, v_name, v_accurate, v_allowed, v_reason));
  return rows;
}

std::vector<std::string> slotoutflow_data(const RunView& record) {
  std::vector<std::string> warnings;
  auto positive = [&](const char* name, const char* what) {
    const Item* item = record.item(name);
    if (item != nullptr && item->decimal <= 0)
      warnings.push_back(std::string(name) + " = " + shown(item->decimal, "%g") + ": " + what);
  };
  positive("VO", "no flow along the conduit to let out");
  positive("HO", "no head to drive the flow out of the slot");
  positive("AR", "the conduit has no area");
  positive("CD", "the slot discharges nothing");
  positive("B", "the slot has no width");
  positive("DX", "the step must be positive");
  positive("G", "gravity must be positive");
  return warnings;
}

}  // namespace accurate
