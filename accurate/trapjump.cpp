// trapjump: the critical depth, the conjugate depth from half of it and the
// head loss between them, solved to 1e-12.
#include "accurate/trapjump.h"

#include <cmath>

namespace accurate {

bool JumpChannel::physical() const { return Q > 0 && G > 0 && B >= 0 && M >= 0 && B + M > 0; }

double JumpChannel::froude2(double y) const {
  return Q * Q * (B + 2 * M * y) / (G * std::pow(area(y), 3));
}

double JumpChannel::momentum(double y) const {
  return y * y * B / 2 + y * y * y * M / 3 + Q * Q / (G * area(y));
}

double JumpChannel::energy(double y) const { return y + std::pow(Q / area(y), 2) / (2 * G); }

std::optional<double> JumpChannel::critical_depth() const {
  if (!physical()) return std::nullopt;
  // Q^2 T - G A^3: positive below the critical depth, negative above it.
  auto excess = [this](double y) { return Q * Q * (B + 2 * M * y) - G * std::pow(area(y), 3); };
  double guess = B > 0 ? std::cbrt(Q * Q / (G * B * B)) : std::pow(2 * Q * Q / (G * M * M), 0.2);
  return root_near(excess, guess);
}

std::optional<double> JumpChannel::conjugate_depth(double y1, double yc) const {
  // The momentum function has its minimum at yc and grows without bound
  // above it, so the root lies above yc once it is passed.
  double m1 = momentum(y1);
  auto excess = [&](double y) { return momentum(y) - m1; };
  if (!(y1 > 0 && y1 < yc && excess(yc) < 0)) return std::nullopt;
  double hi = 3 * yc;
  // At most 100 doublings of the bracket's top.
  for (int doublings = 0; excess(hi) <= 0; ++doublings) {
    if (doublings == 100) return std::nullopt;
    hi *= 2;
  }
  return find_root(excess, yc, hi);
}

std::vector<Row> trapjump(const RunView& run) {
  const Result* printed_yc = run.result("YC");
  const Result* printed_y2 = run.result("Y2");
  const Result* printed_loss = run.result("LOSS");
  if (printed_yc == nullptr || printed_y2 == nullptr || printed_loss == nullptr) return {};
  const JumpChannel ch{run.single("G"), run.single("Q"), run.single("B"), run.single("M")};

  std::optional<double> yc = ch.critical_depth();
  if (!yc) {
    const std::string why = "no critical depth: the discharge, gravity, width and slope must be positive";
    return {row(*printed_yc, "critical depth YC", std::nullopt, 0, why),
            row(*printed_y2, "conjugate depth Y2", std::nullopt, 0, why),
            row(*printed_loss, "head loss LOSS", std::nullopt, 0, why)};
  }
  // The conjugate depth always exists above the critical depth; none only
  // if it cannot be bracketed in double.
  std::optional<double> y2 = ch.conjugate_depth(*yc / 2, *yc);
  const double yc_bracket = 16.0 / 32768;
  const double yc_allowed = yc_bracket + printed_yc->half_unit() + 4 * single_ulp(*yc);
  std::vector<Row> out;
  const bool yc_above = *yc > 16 - yc_bracket, yc_below = *yc < yc_bracket;
  {
    std::string reason;
    if (yc_above) {
      reason = "the critical depth " + shown(*yc, "%.6g") + " lies above the bracket [0, 16]";
    } else if (yc_below) {
      reason = "the critical depth " + shown(*yc, "%.6g") + " lies below the last bracket's width 0.00049";
    } else {
      reason = "15 halvings of [0, 16], the last tested depth printed: within 0.00049 of the critical depth " +
               shown(*yc, "%.6g");
    }
    out.push_back(row(*printed_yc, "critical depth YC", *yc, yc_allowed, reason));
  }

  if (!y2) {
    const std::string why = "no conjugate depth above the critical depth " + shown(*yc, "%.6g");
    out.push_back(row(*printed_y2, "conjugate depth Y2", std::nullopt, 0, why));
    out.push_back(row(*printed_loss, "head loss LOSS", std::nullopt, 0, why));
    return out;
  }
  const double y1 = *yc / 2;
  const double loss = ch.energy(y1) - ch.energy(*y2);

  // The printed depths are the 15th tested depths, so the root lies within
  // one full last bracket of them: 16/2^15 for YC, 2 YC/2^15 for Y2.
  const double program_yc = printed_yc->value;
  const double y2_bracket = 2 * program_yc / 32768;
  const double y1_error = yc_bracket / 2;  // Y1 is exactly half of YC
  // How the conjugate depth and the loss move with Y1: dM/dy = A (1 - Fr^2)
  // and dE/dy = 1 - Fr^2, so dY2/dY1 = A1 (1 - Fr1^2) / (A2 (1 - Fr2^2)) and
  // dLOSS/dY1 = (1 - Fr1^2) (1 - A1/A2). Above the critical depth 1 - Fr^2 > 0.
  const double a1 = ch.area(y1), a2 = ch.area(*y2);
  const double rise2 = a2 * (1 - ch.froude2(*y2));
  const double dy2_dy1 = rise2 > 0 ? a1 * (1 - ch.froude2(y1)) / rise2 : 0;
  const double dloss_dy1 = (1 - ch.froude2(y1)) * (1 - a1 / a2);
  // M2 - M1 is decided in single: a few units of M1, over dM/dy at Y2.
  const double y2_roundoff = rise2 > 0 ? 4 * single_ulp(ch.momentum(y1)) / rise2 : 0;

  const std::string y1_off = "Y1 = YC/2 = " + shown(program_yc / 2, "%.6g") + " is not half the critical depth " +
                             shown(*yc, "%.6g");
  {
    std::string reason;
    if (yc_above || yc_below) {
      reason = y1_off;
    } else if (*y2 > 3 * program_yc - y2_bracket) {
      reason = "the conjugate depth " + shown(*y2, "%.6g") + " lies above the bracket [YC, 3 YC] = [" +
               shown(program_yc, "%.6g") + ", " + shown(3 * program_yc, "%.6g") + "]";
    } else {
      reason = "15 halvings of [YC, 3 YC] pin Y2 to " + shown(y2_bracket, "%.2g") +
               ", but Y1 = YC/2 carries YC's bracket error, " + shown(std::fabs(dy2_dy1), "%.2g") +
               "-fold in Y2 (up to " + shown(std::fabs(dy2_dy1) * y1_error, "%.2g") + ")";
    }
    double allowed = y2_bracket + std::fabs(dy2_dy1) * y1_error + printed_y2->half_unit() + y2_roundoff;
    out.push_back(row(*printed_y2, "conjugate depth Y2", *y2, allowed, reason));
  }

  {
    std::string reason;
    if (yc_above || yc_below) {
      reason = y1_off;
    } else {
      reason = "the loss moves " + shown(std::fabs(dloss_dy1), "%.2g") +
               " times as much as Y1 = YC/2: YC's bracket error costs up to " +
               shown(std::fabs(dloss_dy1) * y1_error, "%.2g") + ", and it is printed to " +
               shown(2 * printed_loss->half_unit(), "%g");
    }
    double allowed = std::fabs(dloss_dy1) * y1_error + std::fabs(1 - ch.froude2(*y2)) * (y2_bracket + y2_roundoff) +
                     printed_loss->half_unit() + 10 * single_ulp(std::pow(ch.Q / a1, 2) / (2 * ch.G));
    out.push_back(row(*printed_loss, "head loss LOSS", loss, allowed, reason));
  }
  return out;
}

std::vector<std::string> trapjump_data(const RunView& record) {
  std::vector<std::string> warnings;
  double G = record.decimal("G"), Q = record.decimal("Q"), B = record.decimal("B"), M = record.decimal("M"),
         GAM = record.decimal("GAM");
  if (G <= 0) warnings.push_back("G = " + shown(G, "%g") + ": gravity must be positive");
  if (Q <= 0) warnings.push_back("Q = " + shown(Q, "%g") + ": no discharge downstream");
  if (B <= 0 && M <= 0) warnings.push_back("B = " + shown(B, "%g") + " and M = " + shown(M, "%g") + ": the channel has no width");
  else if (B < 0) warnings.push_back("B = " + shown(B, "%g") + ": a negative bottom width");
  if (M < 0) warnings.push_back("M = " + shown(M, "%g") + ": a negative side slope narrows the channel upward");
  if (GAM <= 0) warnings.push_back("GAM = " + shown(GAM, "%g") + ": the specific weight of water must be positive");
  return warnings;
}

}  // namespace accurate
