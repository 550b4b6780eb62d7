// regulafalsi: the depth behind the surge from continuity and momentum.
#include "accurate/regulafalsi.h"

#include <cmath>

namespace accurate {

Surge Surge::from(const RunView& run) {
  // The values fill the struct by position, so their order must match the field declarations: V1,
  // Y1, Q2, G, Y, DYY.
  return {run.single("V1"), run.single("Y1"), run.single("Q2"), run.single("G"), run.single("Y"),
          run.single("DYY")};
}

// Divides by (y - Y1) y g, so y must differ from both Y1 and 0. Above Y1 it has the same roots as
// momentum_excess: there m equals Y1 (V1 y - Q2) / (y - Y1), and setting m^2 to the hydrostatic
// term gives this expression equal to zero.
double Surge::surge(double y, double g) const {
  return (y * y - Y1 * Y1) - ((V1 * y - Q2) * (V1 * y - Q2) / ((y - Y1) * y * g)) * 2 * Y1;
}

double Surge::momentum_excess(double u) const {
  double y = Y1 + u;
  double m = Y1 * (V1 - (Q2 - V1 * Y1) / u);
  return m * m - G * y * Y1 * (y + Y1) / 2;
}

std::optional<double> Surge::depth(double near) const {
  // Written as a negated test so that a NaN is rejected along with zero and negative values.
  if (!(Y1 > 0 && G > 0)) return std::nullopt;
  double u = near - Y1;
  // The search runs in u, which must start positive because momentum_excess divides by it. An
  // estimate at or below Y1, or one that is not finite, is replaced by u = Y1, a depth of 2 Y1.
  if (!(u > 0) || !std::isfinite(u)) u = Y1;
  // To 1e-12 of the depth's size, however wide the bracket grew: of its
  // lower end, and at least 1e-12.
  std::optional<double> root =
      root_near([this](double v) { return momentum_excess(v); }, u, [](double lo) { return 1e-12 * std::fmax(1, lo); });
  if (!root) return std::nullopt;
  return Y1 + *root;
}

std::vector<double> Surge::steps() const {
  // The first pair is Y and Y - DYY: with Y = 5 and DYY = 0.1 it is 5 and 4.9, and stepping ends
  // once a change is below 0.05. A DYY of 0 makes df zero, so no step is taken and the list stays
  // empty.
  double y = Y, fy = surge(y), yo = y - DYY, fo = surge(yo);
  double df = fy - fo, dy = y - yo, tol = 0.5 * DYY;
  std::vector<double> estimates;
  // At most 15 steps, as the program takes them.
  for (int i = 1; i <= 15 && std::fabs(df) > 0 && std::fabs(dy) >= tol; ++i) {
    double ynew = y - fy * dy / df;
    // The old depth and function value are saved before being overwritten, so that dy and df
    // always span the same two estimates.
    yo = y;
    y = ynew;
    fo = fy;
    dy = y - yo;
    fy = surge(y);
    df = fy - fo;
    estimates.push_back(y);
  }
  return estimates;
}

std::vector<Row> regulafalsi(const RunView& run) {
  const Result* last = run.last_result("Y");
  const Result* y2 = run.result("Y2");
  if (y2 == nullptr) return {};
  const Surge surge = Surge::from(run);
  const char* quantity_last = "surge depth, last estimate";
  const char* quantity_y2 = "surge depth Y2 (3 decimals)";
  std::vector<double> steps = surge.steps();
  // Without any step the starting estimate stands in, both as the start of the root search and as
  // the value whose bias is measured.
  double reached = steps.empty() ? surge.Y : steps.back();
  std::optional<double> depth = surge.depth(reached);
  if (!depth) {
    std::string reason = "no depth above Y1 = " + shown(surge.Y1, "%g") +
                         " balances continuity and momentum across the surge (Y1 and G must be positive)";
    std::vector<Row> rows;
    if (last) rows.push_back(row(*last, quantity_last, std::nullopt, 0, reason));
    rows.push_back(row(*y2, quantity_y2, std::nullopt, 0, reason));
    return rows;
  }
  double bias = std::fabs(reached - *depth);

  // Each datum stored in single moves the depth by dF/dp times its rounding
  // over dF/dy (central differences of the program's surge function).
  double y = *depth, d = 1e-6 * std::fmax(1, y - surge.Y1);
  double slope = std::fabs(surge.surge(y + d) - surge.surge(y - d)) / (2 * d);
  double data = 0;
  if (slope > 0 && std::isfinite(slope)) {
    // The four data once each.
    for (double Surge::*datum : {&Surge::V1, &Surge::Y1, &Surge::Q2, &Surge::G}) {
      double p = surge.*datum, dp = 1e-6 * std::fmax(1, std::fabs(p));
      // Fresh copies for each datum, so one is shifted at a time while the others keep their
      // values.
      Surge up = surge, down = surge;
      up.*datum = p + dp;
      down.*datum = p - dp;
      double dfdp = std::fabs(up.surge(y) - down.surge(y)) / (2 * dp);
      // Magnitudes are added, so opposite effects of two data never cancel in the bound.
      if (std::isfinite(dfdp)) data += dfdp * single_rounding(p) / slope;
    }
  }
  double store = single_ulp(y);

  // Steps that stop farther from the depth than the printed digits reach
  // have not converged: their own bias is then no part of what is allowed.
  const Result& finest = last ? *last : *y2;
  // A bias that is NaN fails this comparison and counts as not converged.
  bool converged = bias <= finest.half_unit();
  double allowed_bias = converged ? bias : 0;
  std::string reason_last, reason_y2;
  if (!converged) {
    reason_last = std::to_string(steps.size()) + " difference-quotient steps from Y = " + shown(surge.Y, "%g") +
                  " stop " + shown(bias, "%.3g") + " from the depth " + shown(y, "%.9g") +
                  ": they have not converged";
    reason_y2 = reason_last;
  } else {
    reason_last = "the difference-quotient steps stop once a change is below " + shown(surge.DYY / 2, "%g") +
                  ", but the last steps converge superlinearly: all 7 printed digits are right";
    reason_y2 = "the template ###.### keeps 3 decimals of a depth that is right to 7 digits";
  }
  std::vector<Row> rows;
  if (last)
    rows.push_back(row(*last, quantity_last, y, allowed_bias + data + store + last->half_unit(), reason_last));
  rows.push_back(row(*y2, quantity_y2, y, allowed_bias + data + store + y2->half_unit(), reason_y2));
  return rows;
}

std::vector<std::string> regulafalsi_data(const RunView& record) {
  const Surge s = Surge::from(record);
  std::vector<std::string> warnings;
  if (s.Y1 <= 0) warnings.push_back("Y1 = " + shown(s.Y1, "%g") + ": the depth ahead of the surge must be positive");
  if (s.G <= 0) warnings.push_back("G = " + shown(s.G, "%g") + ": gravity must be positive");
  // Compared only when Y1 is positive, so a bad Y1 is reported once, by its own warning.
  if (s.Y1 > 0 && s.Y <= s.Y1)
    warnings.push_back("Y = " + shown(s.Y, "%g") + ": the starting estimate must lie above the depth ahead Y1 = " +
                       shown(s.Y1, "%g"));
  if (s.DYY <= 0)
    warnings.push_back("DYY = " + shown(s.DYY, "%g") + ": the second starting point must be offset by a positive amount");
  return warnings;
}

}  // namespace accurate
