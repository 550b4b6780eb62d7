// critbisect: the critical depth, Q^2 T = G A^3, solved to 1e-12.
#include "accurate/critbisect.h"

#include <cmath>

namespace accurate {

// Solves for the root of critical_excess, which changes sign at the critical depth. The
// closed-form guess only has to be finite and positive, since root_near grows its own bracket
// around it.
std::optional<double> TrapezoidalChannel::critical_depth() const {
  // Written as a negated conjunction so that a NaN item is turned away too. B + M > 0 keeps the
  // guess below from dividing by zero.
  if (!(Q > 0 && G > 0 && B >= 0 && M >= 0 && B + M > 0)) return std::nullopt;
  // The critical depth of a rectangle of width B (or of a triangle of slope
  // M), where the other term vanishes, is the first guess.
  double guess = B > 0 ? std::cbrt(Q * Q / (G * B * B)) : std::pow(2 * Q * Q / (G * M * M), 0.2);
  return root_near([this](double y) { return critical_excess(y); }, guess);
}

// Works from the stored singles, so the rounding of the data on input is not charged to the
// method.
std::vector<Row> critbisect(const RunView& run) {
  const Result* printed = run.result("YCR");
  if (printed == nullptr) return {};
  TrapezoidalChannel channel{run.single("Q"), run.single("B"), run.single("M"), run.single("G")};
  std::optional<double> depth = channel.critical_depth();
  const char* quantity = "critical depth YCR";
  if (!depth)
    return {row(*printed, quantity, std::nullopt, 0,
                "no critical depth: the discharge, gravity, width and slope must be positive")};
  double yc = *depth;

  const double last_bracket = 100.0 / 16384.0;  // 14 halvings of [0, 100]
  // A midpoint is at most half a bracket from the root, about 0.00305 here.
  double allowed = last_bracket / 2 + printed->half_unit() + 4 * single_ulp(yc);
  std::string reason;
  // These cases choose only the wording; the accurate depth and the bound stay the same in each.
  if (yc > 100 - last_bracket) {
    reason = "the critical depth " + shown(yc, "%.6g") + " lies above the bracket [0, 100]";
  } else if (yc < last_bracket) {
    reason = "the critical depth " + shown(yc, "%.6g") + " lies below the last bracket's width 0.0061";
  } else if (last_bracket > 0.02 * yc) {
    // Reached for depths under about 0.305: at 0.1 the bracket is 6 % of the depth.
    reason = "14 halvings of [0, 100] leave a bracket 0.0061 wide, " + shown(100 * last_bracket / yc, "%.0f") +
             " % of the critical depth " + shown(yc, "%.6g") + ": only 1-2 digits are right";
  } else {
    reason = "14 halvings of [0, 100]: the last bracket is 0.0061 wide, so 2-3 decimals are right";
  }
  return {row(*printed, quantity, yc, allowed, reason)};
}

// A NaN item fails every comparison here and so draws no warning.
std::vector<std::string> critbisect_data(const RunView& record) {
  std::vector<std::string> warnings;
  double Q = record.decimal("Q"), B = record.decimal("B"), M = record.decimal("M"), G = record.decimal("G");
  // B = 0 with M = -1 gives this warning and the side slope's as well.
  if (B <= 0 && M <= 0) warnings.push_back("B = " + shown(B, "%g") + " and M = " + shown(M, "%g") + ": the channel has no width");
  else if (B < 0) warnings.push_back("B = " + shown(B, "%g") + ": a negative bottom width");
  if (M < 0) warnings.push_back("M = " + shown(M, "%g") + ": a negative side slope narrows the channel upward");
  if (Q <= 0) warnings.push_back("Q = " + shown(Q, "%g") + ": no discharge downstream");
  if (G <= 0) warnings.push_back("G = " + shown(G, "%g") + ": gravity must be positive");
  return warnings;
}

}  // namespace accurate
